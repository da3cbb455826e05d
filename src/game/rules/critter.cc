// Critters: names, hit points and death, kill counts, healing, state tests, the player flags with the
// sneak roll, waking from a knockout, who hit whom, the rest rule, walking costs and save sections 6 and 7.
// Up the layers: a critter's death runs its script, towns are the world map's.
#include "game/rules/critter.h"
#include "game/base/game_shared.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <cstring>

#include "game/base/message.h"
#include "game/rules/combat.h"
#include "game/rules/party.h"
#include "game/rules/reaction.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/screens/worldmap.h"
#include "game/scripts/scripts.h"
#include "game/base/game_bar.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/rect.h"

namespace drovane {

// Changes and tests the condition of critters, and keeps the player's name, kill counts and last
// sneak roll in module variables. Hit points pass through critter_adjust_hits, which calls
// critter_kill when a living critter falls to zero; that sets the death pose, drops the script and
// sets the dead bit the state tests read. The player's flags live in his proto, and sneaking keeps
// a queue event that rolls again when it fires. critter_init must succeed before names can come
// from the script name file, which critter_exit closes.
char pc_name[PC_NAME_SIZE + 1] = "None";

namespace {

int pc_kill_counts[KILL_TYPE_COUNT];
// Outcome of the last roll, nonzero for success. It is left as it was when sneaking ends, so it
// means something only together with the sneaking flag.
int sneak_working = 0;
MessageList critter_scrmsg_file;
// True between a successful critter_init and critter_exit; guards both the searches in the list
// and its release.
bool scrmsg_open = false;
// Borrowed, not owned: the hooks must outlive their use, and null brings back the usual answers.
const CritterTestHooks* test_hooks = nullptr;

// Bits of combat.results. set_new_results stores its DAM_ flags in the same field, so the two sets
// must agree.
constexpr int RESULT_KNOCKED_OUT = 0x1;
constexpr int RESULT_KNOCKED_DOWN = 0x2;
constexpr int RESULT_CRIPPLED_LEFT_LEG = 0x4;
constexpr int RESULT_CRIPPLED_RIGHT_LEG = 0x8;
constexpr int RESULT_DEAD = 0x80;
constexpr int RESULT_LOSE_TURN = 0x8000;

bool is_critter(Object* object)
{
    return object != nullptr && pid_type(object->pid) == OBJ_TYPE_CRITTER;
}

// Gives a pointer into the proto itself, which is found by pid, so a write through it reaches
// other critters of that pid.
CritterProtoData* critter_data_of(Object* critter)
{
    Proto* proto;
    // An object drawn as a critter may still be made from another kind's smaller proto.
    if (!is_critter(critter) || proto_ptr(critter->pid, &proto) == -1)
        return nullptr;
    return &proto->critter.data;
}

CritterProtoData* pc_data()
{
    Proto* proto;
    if (proto_ptr(PROTO_PLAYER_PID, &proto) == -1)
        return nullptr;
    return &proto->critter.data;
}

void refresh_boxes()
{
    game_bar_refresh_boxes();
}

} // namespace

// ---- module ----

int critter_init()
{
    critter_pc_reset_name();
    std::fill(std::begin(pc_kill_counts), std::end(pc_kill_counts), 0);
    if (!message_init(&critter_scrmsg_file)) {
        debug_printf("\nError: Initing critter name message file!");
        return -1;
    }
    char path[260];
    std::snprintf(path, sizeof(path), "%sscrname.msg", msg_path);
    if (!message_load(&critter_scrmsg_file, path)) {
        debug_printf("\nError: Loading critter name message file!");
        // Released here because scrmsg_open is still false, and critter_exit would pass the list
        // by.
        message_exit(&critter_scrmsg_file);
        return -1;
    }
    scrmsg_open = true;
    return 0;
}

int critter_reset()
{
    critter_pc_reset_name();
    std::fill(std::begin(pc_kill_counts), std::end(pc_kill_counts), 0);
    return 0;
}

void critter_exit()
{
    if (scrmsg_open) {
        message_exit(&critter_scrmsg_file);
        scrmsg_open = false;
    }
}

int critter_save(DB_FILE* stream)
{
    // The roll comes first and the player's data after it; critter_load reads them in the same
    // order, so the two must change together.
    if (db_fwriteInt(stream, sneak_working) == -1)
        return -1;
    CritterProtoData* data = pc_data();
    if (data == nullptr)
        return -1;
    return critter_write_data(stream, data);
}

int critter_load(DB_FILE* stream)
{
    int working;
    if (db_freadInt(stream, &working) == -1)
        return -1;
    CritterProtoData* data = pc_data();
    if (data == nullptr)
        return -1;
    // Read aside first: a short section leaves the player as he was.
    CritterProtoData loaded;
    // Data that reads whole but breaks the limits is refused like a short section, before the roll
    // or the proto is touched.
    if (critter_read_data(stream, &loaded) == -1 || !critter_data_in_limits(loaded))
        return -1;
    sneak_working = working;
    *data = loaded;
    return 0;
}

int critter_kill_count_save(DB_FILE* stream)
{
    return db_fwriteIntCount(stream, pc_kill_counts, KILL_TYPE_COUNT) == -1 ? -1 : 0;
}

int critter_kill_count_load(DB_FILE* stream)
{
    // Read aside, so that a short section leaves the present counts alone.
    int counts[KILL_TYPE_COUNT];
    if (db_freadIntCount(stream, counts, KILL_TYPE_COUNT) == -1)
        return -1;
    std::copy(std::begin(counts), std::end(counts), pc_kill_counts);
    return 0;
}

// ---- names ----

char* critter_name(Object* critter)
{
    // Three sources are tried in turn: the player's own name, the text for the critter's script,
    // then the proto's name. The pointer can lead into pc_name itself, so a later rename shows
    // through it.
    if (critter == obj_dude)
        return pc_name;
    if (critter == nullptr)
        return proto_name(-1);
    // The index is kept on the critter, so the name still holds after critter_kill has removed the
    // script.
    if (critter->scriptIndex == -1 && critter->sid != -1) {
        Script* script;
        if (scr_ptr(critter->sid, &script) != -1)
            critter->scriptIndex = script->index;
    }
    if (critter->scriptIndex != -1 && scrmsg_open) {
        MessageListItem item;
        // Script index 0 has text 101 and index 12 has text 113. An empty text falls through to
        // the proto's name.
        item.num = critter->scriptIndex + 101;
        if (message_search(&critter_scrmsg_file, &item) && item.text != nullptr && item.text[0] != '\0')
            return item.text;
    }
    return proto_name(critter->pid);
}

int critter_pc_set_name(const char* name)
{
    // A name too long is refused, not cut, and the old one stays.
    if (name == nullptr || std::strlen(name) > PC_NAME_SIZE)
        return -1;
    // Zeroing the buffer wipes the rest of a longer old name and supplies the terminator, which
    // the copy leaves out.
    std::memset(pc_name, 0, sizeof(pc_name));
    std::memcpy(pc_name, name, std::strlen(name));
    return 0;
}

void critter_pc_reset_name()
{
    std::memset(pc_name, 0, sizeof(pc_name));
    std::memcpy(pc_name, "None", 4);
}

// ---- hit points and death ----

int critter_get_hits(Object* critter)
{
    return critter != nullptr ? critter->data.critter.hp : 0;
}

int critter_get_poison(Object* critter)
{
    return critter != nullptr ? critter->data.critter.poison : 0;
}

int critter_get_rads(Object* critter)
{
    return critter != nullptr ? critter->data.critter.radiation : 0;
}

// Adds amount, negative for damage, and returns 0 on every path. With 20 hits of 30, +15 stops at
// 30, while -25 gives -5 and calls critter_kill, which sets the hits to 0.
int critter_adjust_hits(Object* critter, int amount)
{
    if (critter == nullptr)
        return 0;
    // Summed in a wider type, so a large amount cannot overflow before the limits are applied.
    long long hits = static_cast<long long>(critter->data.critter.hp) + amount;
    int maximum = stat_level(critter, STAT_MAXIMUM_HIT_POINTS);
    if (hits > maximum) {
        critter->data.critter.hp = maximum;
        return 0;
    }
    // Asked before the hits are written; afterwards the critter would look dead already and
    // critter_kill would be skipped.
    bool was_dead = critter_is_dead(critter);
    critter->data.critter.hp = static_cast<int>(std::max<long long>(hits, INT_MIN));
    if (hits <= 0 && !was_dead)
        critter_kill(critter, -1, true);
    return 0;
}

// Lays the critter down and takes away its party place, light, hits and script. A negative
// death_anim asks for pose 63. Experience and kill counts are settled in damage_object, not here.
void critter_kill(Object* critter, int death_anim, bool refresh)
{
    if (critter == nullptr)
        return;
    int elevation = critter->elevation;
    partyMemberRemove(critter);

    Rect area{};
    bool have_area = false;
    // Joins the changed rectangles into one area, so the screen is redrawn once at the end. The
    // first is copied, because joining it to the zeroed area would stretch it to the origin.
    auto collect = [&](const Rect& rect) {
        if (have_area)
            rect_min_bound(&area, &rect, &area);
        else
            area = rect;
        have_area = true;
    };

    bool change_fid = false;
    int fid = critter->fid;
    int code = fid_anim_code(critter->fid);
    int results = critter->data.critter.combat.results;
    bool falling = (results & (RESULT_KNOCKED_OUT | RESULT_KNOCKED_DOWN)) != 0 || (code >= 20 && code <= 35);
    if (is_critter(critter) && falling) {
        // Of the falling poses only 20 and 21 are swapped, for 48 and 49; another stays as drawn.
        // Where 49 has no art, 48 is used.
        if (code == 20 || code == 21) {
            int next = code == 20 ? 48 : 49;
            fid = art_id(OBJ_TYPE_CRITTER, fid_index(critter->fid), next, fid_weapon_code(critter->fid),
                critter->rotation + 1);
            if (code == 21 && !art_exists(fid))
                fid = art_id(OBJ_TYPE_CRITTER, fid_index(critter->fid), 48, fid_weapon_code(critter->fid),
                    critter->rotation + 1);
            change_fid = true;
        }
    } else if (!(is_critter(critter) && code >= 48 && code <= 63)) {
        if (death_anim < 0)
            death_anim = 63;
        if (death_anim > 63) {
            debug_printf("\nError: Critter Kill: death_frame out of range!");
            death_anim = 63;
        }
        fid = art_id(OBJ_TYPE_CRITTER, fid_index(critter->fid), death_anim, fid_weapon_code(critter->fid),
            critter->rotation + 1);
        // The settings may change the fid, so the art is looked for after them. Pose 62 is the
        // fallback and goes through them too.
        obj_fix_violence_settings(&fid);
        if (!art_exists(fid)) {
            debug_printf("\nError: Critter Kill: Can't match fid!");
            fid = art_id(OBJ_TYPE_CRITTER, fid_index(critter->fid), 62, fid_weapon_code(critter->fid),
                critter->rotation + 1);
            obj_fix_violence_settings(&fid);
        }
        change_fid = true;
    }

    Rect rect;
    if (change_fid) {
        // Back to frame 0 first, since the old frame number need not exist in the new art.
        if (obj_set_frame(critter, 0, &rect) == 0)
            collect(rect);
        if (obj_change_fid(critter, fid, &rect) == 0)
            collect(rect);
    }
    // These three pids go on blocking the way and are not made flat here.
    if (critter->pid != 0x1000008 && critter->pid != 0x1000031 && critter->pid != 0x1000032) {
        critter->flags |= OBJECT_NO_BLOCK;
        // This is a toggle, so a critter that is flat already must be passed by or it would lose
        // the flag.
        if ((critter->flags & OBJECT_FLAT) == 0 && obj_toggle_flat(critter, &rect) == 0)
            collect(rect);
    }
    if (obj_turn_off_light(critter, &rect) == 0)
        collect(rect);

    // Hits below zero come back to 0, and the dead bit keeps the critter dead even if hits are
    // added later.
    critter->data.critter.hp = 0;
    critter->data.critter.combat.results |= RESULT_DEAD;
    if (critter->sid != -1) {
        scr_remove(critter->sid);
        critter->sid = -1;
    }
    if (refresh && have_area)
        tile_refresh_rect(&area, elevation);
    if (critter == obj_dude)
        game_user_wants_to_quit = QUIT_REQUEST_MAIN_MENU;
}

int critter_kill_exps(Object* critter)
{
    CritterProtoData* data = critter_data_of(critter);
    return data != nullptr ? data->experience : 0;
}

int critter_kill_count_inc(int type)
{
    // Only the fifteen counted types; -1 (not a critter) and anything else is refused.
    if (type < 0 || type >= KILL_TYPE_COUNT)
        return -1;
    // Stops at INT_MAX instead of wrapping, and the call still succeeds.
    if (pc_kill_counts[type] < INT_MAX)
        pc_kill_counts[type]++;
    return 0;
}

int critter_kill_count(int type)
{
    if (type < 0 || type >= KILL_TYPE_COUNT)
        return 0;
    return pc_kill_counts[type];
}

void critter_set_test_hooks(const CritterTestHooks* hooks)
{
    test_hooks = hooks;
}

// The player's type comes from his gender, 1 or 0, not from his proto. -1 means no type, which
// critter_kill_count_inc refuses.
int critter_kill_count_type(Object* critter)
{
    if (test_hooks != nullptr && test_hooks->kill_count_type != nullptr)
        return test_hooks->kill_count_type(critter);
    if (critter == obj_dude && critter != nullptr)
        return stat_level(critter, STAT_GENDER) == 1 ? 1 : 0;
    if (!is_critter(critter))
        return -1;
    CritterProtoData* data = critter_data_of(critter);
    return data != nullptr ? data->killType : -1;
}

namespace {

char* proto_message(int number)
{
    MessageListItem item;
    item.num = number;
    return message_search(&proto_main_msg_file, &item) ? item.text : nullptr;
}

} // namespace

// Names and descriptions sit in two runs, 450 and 465 onwards: type 3 has texts 453 and 468.
char* critter_kill_name(int type)
{
    if (type < 0 || type >= KILL_TYPE_COUNT)
        return nullptr;
    return proto_message(450 + type);
}

char* critter_kill_info(int type)
{
    if (type < 0 || type >= KILL_TYPE_COUNT)
        return nullptr;
    return proto_message(465 + type);
}

int critter_heal_hours(Object* critter, int hours)
{
    if (test_hooks != nullptr && test_hooks->heal_hours != nullptr)
        return test_hooks->heal_hours(critter, hours);
    if (!is_critter(critter))
        return -1;
    int maximum = stat_level(critter, STAT_MAXIMUM_HIT_POINTS);
    // Only whole spans of three hours heal: 8 hours give 8 / 3 = 2 times the healing rate, and 2
    // hours give nothing.
    if (critter->data.critter.hp < maximum)
        critter_adjust_hits(critter, (hours / 3) * stat_level(critter, STAT_HEALING_RATE));
    return 0;
}

// ---- state tests ----

int critter_is_active(Object* critter)
{
    if (!is_critter(critter))
        return 0;
    // A critter that is knocked down but awake still counts as active.
    return (critter->data.critter.combat.results & (RESULT_DEAD | RESULT_KNOCKED_OUT | RESULT_LOSE_TURN)) == 0 ? 1 : 0;
}

bool critter_is_dead(Object* critter)
{
    if (!is_critter(critter))
        return false;
    // Either sign is enough, as a critter can be marked dead by set_new_results while it still has
    // hits.
    return stat_level(critter, STAT_CURRENT_HIT_POINTS) <= 0 || (critter->data.critter.combat.results & RESULT_DEAD) != 0;
}

bool critter_is_crippled(Object* critter)
{
    constexpr int crippled = 0x4 | 0x8 | 0x10 | 0x20 | 0x40;
    return is_critter(critter) && (critter->data.critter.combat.results & crippled) != 0;
}

bool critter_is_prone(Object* critter)
{
    if (!is_critter(critter))
        return false;
    int code = fid_anim_code(critter->fid);
    // The pose is asked as well, so a critter still drawn falling or lying counts as prone without
    // either bit.
    return (critter->data.critter.combat.results & (RESULT_KNOCKED_OUT | RESULT_KNOCKED_DOWN)) != 0
        || (code >= 20 && code <= 35) || (code >= 48 && code <= 63);
}

int critter_body_type(Object* critter)
{
    CritterProtoData* data = critter_data_of(critter);
    return data != nullptr ? data->bodyType : 0;
}

int critter_compute_ap_from_distance(Object* critter, int distance)
{
    if (critter == nullptr)
        return distance;
    // One crippled leg makes the distance cost four times as much, both eight times: 3 becomes 12
    // or 24.
    int legs = critter->data.critter.combat.results & (RESULT_CRIPPLED_LEFT_LEG | RESULT_CRIPPLED_RIGHT_LEG);
    if (legs == (RESULT_CRIPPLED_LEFT_LEG | RESULT_CRIPPLED_RIGHT_LEG))
        return distance * 8;
    if (legs != 0)
        return distance * 4;
    return distance;
}

// ---- the player's flags and sneaking ----

namespace {

void sneak_roll()
{
    sneak_working = skill_result(obj_dude, SKILL_SNEAK, 0, nullptr) > ROLL_FAILURE ? 1 : 0;
}

} // namespace

void pc_flag_on(int flag)
{
    CritterProtoData* data = pc_data();
    // The cast turns a negative flag into a large number, so one test keeps the shift within 0 to
    // 31.
    if (data == nullptr || static_cast<unsigned>(flag) >= 32)
        return;
    data->flags |= 1 << flag;
    // The first roll is made at once, so is_pc_sneak_working has a fresh answer before the event
    // is due.
    if (flag == PC_FLAG_SNEAKING) {
        sneak_roll();
        queue_add(600, obj_dude, nullptr, EVENT_TYPE_SNEAK);
    }
    refresh_boxes();
}

void pc_flag_off(int flag)
{
    if (test_hooks != nullptr && test_hooks->pc_flag_off != nullptr) {
        test_hooks->pc_flag_off(flag);
        return;
    }
    CritterProtoData* data = pc_data();
    if (data == nullptr || static_cast<unsigned>(flag) >= 32)
        return;
    data->flags &= ~(1 << flag);
    // Left in the queue, the event would go on rolling and queueing itself with the flag off.
    if (flag == PC_FLAG_SNEAKING)
        queue_remove_this(obj_dude, EVENT_TYPE_SNEAK);
    refresh_boxes();
}

void pc_flag_toggle(int flag)
{
    // A flag out of range reads as off, and pc_flag_on then refuses it.
    if (is_pc_flag(flag))
        pc_flag_off(flag);
    else
        pc_flag_on(flag);
}

bool is_pc_flag(int flag)
{
    if (test_hooks != nullptr && test_hooks->is_pc_flag != nullptr)
        return test_hooks->is_pc_flag(flag);
    CritterProtoData* data = pc_data();
    if (data == nullptr || static_cast<unsigned>(flag) >= 32)
        return false;
    return (data->flags & (1 << flag)) != 0;
}

int is_pc_sneak_working()
{
    return is_pc_flag(PC_FLAG_SNEAKING) && sneak_working != 0 ? 1 : 0;
}

// Rolls and queues its own successor, so the rolls go on at intervals of 600 until the event is
// removed. It works on the player, whatever it is passed.
int critter_sneak_check(Object* /*critter*/, void* /*data*/)
{
    sneak_roll();
    queue_add(600, obj_dude, nullptr, EVENT_TYPE_SNEAK);
    return 0;
}

// Clears the bit in the proto directly, past pc_flag_off and its test hook, and takes out the
// pending event so that no further roll follows.
int critter_sneak_clear(Object* /*critter*/, void* /*data*/)
{
    CritterProtoData* data = pc_data();
    if (data != nullptr)
        data->flags &= ~(1 << PC_FLAG_SNEAKING);
    queue_remove_this(obj_dude, EVENT_TYPE_SNEAK);
    refresh_boxes();
    return 1;
}

// ---- knockouts ----

int critter_wake_up(Object* critter, void* /*data*/)
{
    if (critter == nullptr || critter_is_dead(critter))
        return 0;
    // Waking leaves the critter on the ground: knocked out becomes knocked down, not upright.
    critter->data.critter.combat.results &= ~RESULT_KNOCKED_OUT;
    critter->data.critter.combat.results |= RESULT_KNOCKED_DOWN;
    // In combat this just sets a bit in maneuver and starts no standing up; outside it
    // dude_standup is called at once.
    if (combat_running())
        critter->data.critter.combat.maneuver |= 1;
    else
        dude_standup(critter);
    return 0;
}

// Ends a knockout without the getting up of critter_wake_up: both bits go, and the art is set
// straight to animation code 0.
int critter_wake_clear(Object* critter, void* /*data*/)
{
    if (critter == nullptr || critter_is_dead(critter))
        return 0;
    critter->data.critter.combat.results &= ~(RESULT_KNOCKED_OUT | RESULT_KNOCKED_DOWN);
    int fid = art_id(fid_type(critter->fid), fid_index(critter->fid), 0, fid_weapon_code(critter->fid),
        critter->rotation + 1);
    obj_change_fid(critter, fid, nullptr);
    return 0;
}

// ---- who hit whom, resting ----

int critter_set_who_hit_me(Object* critter, Object* attacker)
{
    if (critter == nullptr)
        return -1;
    // A null attacker passes and clears the old record; one drawn as anything but a critter is
    // refused and the old record stays.
    if (attacker != nullptr && fid_type(attacker->fid) != OBJ_TYPE_CRITTER)
        return -1;
    // Kept as a handle, so whoever reads it later can find out that the attacker was destroyed.
    critter->data.critter.combat.whoHitMe = obj_handle(attacker);
    // Without the null test, a null attacker would match obj_dude while there is no player.
    if (attacker == obj_dude && attacker != nullptr)
        reaction_set(critter, 1);
    return 0;
}

// Picks a rule for the map, then walks the living critters of this elevation. Under either rule
// one whose recorded attacker is the player forbids rest; under the strict rule so does any
// critter outside his team.
bool critter_can_obj_dude_rest()
{
    bool strict;
    int index = map_get_index_number();
    switch (index) {
    case 35:
    case 39:
    case 40:
    case 45:
    case 46:
        strict = true;
        break;
    case 17:
        strict = false;
        break;
    default:
        // Map 3 is lenient away from elevation 0; on elevation 0 it goes by its town, as other
        // unlisted maps do.
        if (index == 3 && map_elevation != 0) {
            strict = false;
            break;
        }
        switch (xlate_mapidx_to_town(index)) {
        case 0:
        case 2:
        case 3:
        case 6:
        case 7:
        case 10:
            strict = false;
            break;
        default:
            strict = true;
            break;
        }
        break;
    }

    Object** critters;
    int count = obj_create_list(-1, map_elevation, OBJ_TYPE_CRITTER, &critters);
    bool allowed = true;
    // Ends through allowed rather than by returning, so the list is still deleted below.
    for (int i = 0; i < count && allowed; i++) {
        Object* critter = critters[i];
        if (critter == obj_dude || critter_is_dead(critter))
            continue;
        if (obj_from_handle(critter->data.critter.combat.whoHitMe) == obj_dude
            || (strict && critter->data.critter.combat.team != obj_dude->data.critter.combat.team))
            allowed = false;
    }
    if (count > 0)
        obj_delete_list(critters);
    return allowed;
}

} // namespace drovane
