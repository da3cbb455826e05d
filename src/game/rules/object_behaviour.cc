// What object instances do: looking, examining, using, pick-up, dropping, destroying, and their scripts.
// Up the layers: using objects runs their scripts; an explosive's timer is chosen in the inventory screen's window.
#include "game/rules/object_behaviour.h"
#include "game/base/game_shared.h"

#include <cstdio>
#include <cstring>

#include "game/base/message.h"
#include "game/base/message_format.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/perk.h"
#include "game/rules/protinst.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/screens/inventry.h"
#include "game/scripts/scripts.h"
#include "game/base/game_monitor.h"
#include "game/base/game_bar.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/palette.h"
#include "game/world/path.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/color/color.h"
#include "plib/vxw/debug.h"

namespace drovane {

namespace {

// Size of the text buffers here. append takes no size and assumes this one, so any line passed to
// it or to describe_critter must be this large.
constexpr int TEXT_SIZE = 260;

// Books: prototype, skill taught, message.
struct Book {
    int pid;
    int skill;
    int message;
};
// The 0 in the last row is a real skill number, not a blank: it goes to skill_level and
// skill_inc_point like the others.
constexpr Book books[] = {
    {73, SKILL_SCIENCE, 802},
    {76, SKILL_REPAIR, 803},
    {80, SKILL_FIRST_AID, 804},
    {86, SKILL_OUTDOOR_TRAVEL, 806},
    {102, 0, 805},
};

const Book* book_of(int pid)
{
    for (const Book& book : books) {
        if (book.pid == pid)
            return &book;
    }
    return nullptr;
}

// The armed PIDs count as well, so using an explosive that is already ticking still reaches
// arm_explosive, which then answers with message 590.
bool is_explosive(int pid)
{
    return pid == PID_EXPLOSIVE_A || pid == PID_EXPLOSIVE_B || pid == PID_ARMED_EXPLOSIVE_A
        || pid == PID_ARMED_EXPLOSIVE_B;
}

char* proto_text(int number)
{
    return proto_main_message(number);
}

// Prints a message of the prototype message file; false when it is missing.
bool print_proto(int number)
{
    char* text = proto_text(number);
    if (text == nullptr)
        return false;
    game_monitor_print(text);
    return true;
}

// Prints a message of the prototype message file with one name filled in; false when it is missing.
bool print_proto_name(int number, const char* name, ObjectPrintFunc print = game_monitor_print)
{
    char* text = proto_text(number);
    if (text == nullptr)
        return false;
    char line[TEXT_SIZE];
    message_format_text(line, sizeof(line), text, name);
    print(line);
    return true;
}

// Runs one procedure of the object's script with the source and target set; the script's record after it,
// or null when it cannot be had or the procedure destroyed any of the three (the behaviour then gives -1 and
// touches none of them again).
Script* run_proc(Object* object, Object* source, Object* target, int proc)
{
    ProcRun run = scr_run_obj_proc(object, proc, source, target);
    return run.all_live() ? run.script : nullptr;
}

// Ends the life of an item that was used up, wherever it is. The use ran scripts (the item's, the target's, the
// map's update after a skill or a book), and any of them may have destroyed the item already: it is looked up by
// the handle taken before the use, and one that is gone or going is left alone.
void use_up(ObjectHandle handle)
{
    Object* item = obj_from_handle(handle);
    if (item != nullptr && !obj_is_dying(item))
        obj_destroy(item);
}

// Returns 0, never 1, so that obj_use_item does not end the flare as used up: the same object goes
// on burning under another PID.
int light_flare(Object* item)
{
    // A flare already waiting on the queue must not be queued a second time.
    if ((item->flags & OBJECT_QUEUED) != 0) {
        print_proto(588);
        return 0;
    }
    print_proto(587);
    item->pid = PID_FLARE_LIT;
    // The struck flare takes the lit prototype's picture too: keeping the unlit one, it would lie on the
    // ground looking unlit while it burns.
    Proto* lit;
    Rect rect;
    // Only an item without an owner lies on the map, so only then is there a tile area to redraw.
    if (proto_ptr(PID_FLARE_LIT, &lit) != -1 && obj_change_fid(item, lit->item.fid, &rect) == 0
        && item->owner == nullptr)
        tile_refresh_rect(&rect, item->elevation);
    if (obj_set_light(item, 8, 0x10000, &rect) == 0 && item->owner == nullptr)
        tile_refresh_rect(&rect, item->elevation);
    // Struck in the hand, it lights its holder as it would have, wielded lit.
    if ((item->flags & (OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND)) != 0)
        inven_flare_in_hand(item->owner, item);
    // The queue counts tenths of a second, as the conversion in arm_explosive shows: 72000 ticks
    // are 7200 seconds, two hours.
    queue_add(72000, item, nullptr, EVENT_TYPE_FLARE);
    return 0;
}

int arm_explosive(Object* item)
{
    if ((item->flags & OBJECT_QUEUED) != 0) {
        print_proto(590);
        return 0;
    }
    // Asked before anything changes, so cancelling with -1 leaves the explosive unarmed.
    int seconds = inven_set_timer(item);
    if (seconds == -1)
        return 0;
    print_proto(589);
    if (item->pid == PID_EXPLOSIVE_A)
        item->pid = PID_ARMED_EXPLOSIVE_A;
    else if (item->pid == PID_EXPLOSIVE_B)
        item->pid = PID_ARMED_EXPLOSIVE_B;
    int ticks = seconds * 10;
    // The player's traps skill decides when and how it goes off. A timer of 30 seconds is 300
    // ticks: success keeps them, a failure queues the failure event at 150, and a critical failure
    // queues it at once.
    switch (skill_result(obj_dude, SKILL_TRAPS, 0, nullptr)) {
    case ROLL_CRITICAL_FAILURE:
        queue_add(0, item, nullptr, EVENT_TYPE_EXPLOSION_FAILURE);
        break;
    case ROLL_FAILURE:
        queue_add(ticks / 2, item, nullptr, EVENT_TYPE_EXPLOSION_FAILURE);
        break;
    default:
        queue_add(ticks, item, nullptr, EVENT_TYPE_EXPLOSION);
        break;
    }
    return 0;
}

// Returns 1 when the book was read, which makes obj_use_item end it, and 0 when combat forbids
// reading and the book is kept.
int read_book(const Book& book)
{
    if (combat_running()) {
        print_proto(902);
        return 0;
    }
    int message = book.message;
    // The gain shrinks as the skill grows: a level of 47 gives 53 / 10, or 5 points, and from 91
    // upward nothing. The book is spent and the time passes even then, with message 801.
    int points = (100 - skill_level(obj_dude, book.skill)) / 10;
    if (points <= 0) {
        message = 801;
    } else {
        for (int i = 0; i < points; i++) {
            // Each round credits one unspent point and at once asks for an increase of the skill.
            // When the credit is refused, that round asks for none, so the player's own points are
            // not drawn on.
            if (stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS) + 1) == 0)
                skill_inc_point(obj_dude, book.skill);
        }
    }
    palette_fade_to(black_palette);
    // Reading takes 11 minus intelligence hours: 5 hours at intelligence 6, 1 hour at 10. The
    // clock moves and the map scripts run while the screen is black.
    inc_game_time_in_seconds((11 - stat_level(obj_dude, STAT_INTELLIGENCE)) * 3600);
    scr_exec_map_update_scripts();
    palette_fade_to(cmap);
    print_proto(800);
    print_proto(message);
    return 1;
}

} // namespace

// ---- looking and examining ----

int obj_look_at(Object* looker, Object* object)
{
    return obj_look_at_func(looker, object, game_monitor_print);
}

// Every path returns -1, so the result does not tell whether a line was printed.
int obj_look_at_func(Object* looker, Object* object, ObjectPrintFunc print)
{
    if (object == nullptr || print == nullptr || critter_is_dead(looker) || fid_type(object->fid) == OBJ_TYPE_TILE)
        return -1;
    Proto* proto;
    if (proto_ptr(object->pid, &proto) == -1)
        return -1;
    if (object->sid != -1) {
        // The script goes first and may replace the standard line. A null record means one of the
        // objects may be gone, so nothing below may touch them.
        Script* script = run_proc(object, looker, object, SCRIPT_PROC_LOOK_AT);
        if (script == nullptr || script->script_overrides != 0)
            return -1;
    }
    // A dead object gets message 491 or 492 at random, anything else 490.
    int number = critter_is_dead(object) ? 491 + roll_random(0, 1) : 490;
    print_proto_name(number, object_name(object), print);
    return -1;
}

int obj_examine(Object* examiner, Object* object)
{
    return obj_examine_func(examiner, object, game_monitor_print);
}

namespace {

// A message the examination cannot do without: its absence is logged and ends the examination.
char* needed_text(int number, bool log = true)
{
    char* text = proto_text(number);
    if (text == nullptr && log)
        debug_printf("\nError: Can't find msg num!");
    return text;
}

void append(char* line, const char* text)
{
    size_t length = std::strlen(line);
    // Text that does not fit is cut at the end of the buffer. The line must already be terminated,
    // since its length decides where to write.
    std::snprintf(line + length, TEXT_SIZE - length, "%s", text);
}

// The health and state of a critter as the player sees them; false when a message is missing or the
// hit points are past telling (the text is then not printed).
bool describe_critter(Object* critter, char* line)
{
    int hp = stat_level(critter, STAT_CURRENT_HIT_POINTS);
    int max_hp = stat_level(critter, STAT_MAXIMUM_HIT_POINTS);
    bool crippled = critter_is_crippled(critter);
    bool dead = critter_is_dead(critter);
    Object* weapon = inven_right_hand(critter);
    if (weapon != nullptr && item_get_type(weapon) != ITEM_TYPE_WEAPON)
        weapon = nullptr;

    // With perk 0 the player sees exact hit points and the weapon of another living critter. The
    // player and the dead get the worded health below.
    if (critter != obj_dude && perk_level(0) != 0 && !dead) {
        char* first = needed_text(critter_body_type(critter) != 0 ? 537 : 535 + stat_level(critter, STAT_GENDER));
        if (first == nullptr)
            return false;
        if (weapon != nullptr) {
            int caliber = item_w_caliber(weapon);
            char* second = needed_text(caliber != 0 ? 547 : 546);
            if (second == nullptr)
                return false;
            char format[80];
            // Both messages are joined into one format so that a single argument list fills them:
            // the first takes the two hit point values, the second the weapon's name and, when a
            // caliber is known, rounds, capacity and ammunition name.
            std::snprintf(format, sizeof(format), "%s%s", first, second);
            MessageArg args[6] = {message_arg(hp), message_arg(max_hp), message_arg(object_name(weapon))};
            size_t count = 3;
            if (caliber != 0) {
                args[3] = message_arg(item_w_curr_ammo(weapon));
                args[4] = message_arg(item_w_max_ammo(weapon));
                args[5] = message_arg(proto_name(item_w_ammo_pid(weapon)));
                count = 6;
            }
            message_format_args(line, TEXT_SIZE, format, args, count);
        } else {
            MessageArg args[2] = {message_arg(hp), message_arg(max_hp)};
            message_format_args(line, TEXT_SIZE, first, args, 2);
            char* state = needed_text(crippled ? 544 : 545);
            if (state == nullptr)
                return false;
            append(line, state);
        }
    } else {
        int health;
        // Death and hit points of 0 or less come first, then full health, so the thirds below deal
        // only with positive hit points that differ from the maximum.
        if (hp <= 0 || dead) {
            health = 500;
        } else if (hp == max_hp) {
            health = 504;
        } else {
            // A maximum of 0 or less cannot be divided by: such hit points count as above it.
            long long part = max_hp > 0 ? static_cast<long long>(hp) * 3 / max_hp : 4;
            // The steps are thirds of the maximum. With a maximum of 30, 10 hit points give part 1
            // and message 502, and 29 give 2 and 503. Slightly above it, 35 gives 3 and the full
            // health text 504, but 40 gives 4 and ends the description.
            if (part > 3) {
                char* text = needed_text(550);
                if (text != nullptr)
                    debug_printf("%s", text);
                return false;
            }
            health = 501 + static_cast<int>(part);
        }
        char* health_text = needed_text(health);
        if (health_text == nullptr)
            return false;
        // The player's sentence has one gap, for the health. Other critters' sentences also take
        // the gender word, and it comes first.
        if (critter == obj_dude) {
            char* text = needed_text(crippled ? 518 : 520);
            if (text == nullptr)
                return false;
            message_format_text(line, TEXT_SIZE, text, health_text);
        } else {
            char* text = needed_text(crippled ? 519 : 521);
            char* gender = needed_text(522 + stat_level(critter, STAT_GENDER));
            if (text == nullptr || gender == nullptr)
                return false;
            MessageArg args[2] = {message_arg(gender), message_arg(health_text)};
            message_format_args(line, TEXT_SIZE, text, args, 2);
        }
    }

    // This remark is added after either form of description. Which one depends on whether it is
    // the player, and on whether the hit points exceed the maximum.
    if (crippled) {
        bool within = max_hp >= hp;
        int number = critter == obj_dude ? (within ? 533 : 532) : (within ? 531 : 530);
        char* remark = needed_text(number);
        if (remark == nullptr)
            return false;
        append(line, remark);
    }
    return true;
}

} // namespace

int obj_examine_func(Object* examiner, Object* object, ObjectPrintFunc print)
{
    if (object == nullptr || print == nullptr || critter_is_dead(examiner) || fid_type(object->fid) == OBJ_TYPE_TILE)
        return -1;
    bool overridden = false;
    if (object->sid != -1) {
        Script* script = run_proc(object, examiner, object, SCRIPT_PROC_DESCRIPTION);
        if (script == nullptr)
            return -1;
        // An override silences only the general description. The details for the player further
        // down are still printed.
        overridden = script->script_overrides != 0;
    }
    if (!overridden && !critter_is_dead(object)) {
        char* description = object_description(object);
        // A missing text, an empty one and the prototypes' placeholder for none all count as no
        // description, and message 493 stands in.
        if (description == nullptr || description[0] == '\0'
            || (proto_none_str != nullptr && std::strcmp(description, proto_none_str) == 0)) {
            char* text = proto_text(493);
            if (text == nullptr)
                debug_printf("\nError: Can't find msg num!");
            else
                print(text);
        } else {
            print(description);
        }
    }

    // Only the player gets ammunition and health details. The null test matters while there is no
    // player: a null examiner would then equal obj_dude.
    if (examiner != obj_dude || examiner == nullptr)
        return 0;

    char line[TEXT_SIZE];
    line[0] = '\0';
    switch (fid_type(object->fid)) {
    case OBJ_TYPE_ITEM: {
        // The caliber is that of the loaded type, so a weapon that has none recorded gets no
        // ammunition line, while one shot empty still shows 0 rounds.
        if (item_get_type(object) != ITEM_TYPE_WEAPON || item_w_caliber(object) == 0)
            return 0;
        char* text = needed_text(526, false);
        if (text == nullptr)
            return -1;
        MessageArg args[3] = {message_arg(item_w_curr_ammo(object)), message_arg(item_w_max_ammo(object)),
            message_arg(proto_name(item_w_ammo_pid(object)))};
        message_format_args(line, sizeof(line), text, args, 3);
        print(line);
        return 0;
    }
    case OBJ_TYPE_CRITTER:
        if (!describe_critter(object, line))
            return -1;
        print(line);
        return 0;
    }
    return 0;
}

// ---- using ----

int obj_use(Object* user, Object* object)
{
    if (object == nullptr || fid_type(object->fid) != OBJ_TYPE_SCENERY)
        return user == obj_dude ? -1 : 0;
    Proto* proto;
    if (proto_ptr(object->pid, &proto) == -1)
        return -1;
    // Scenery of type 0 is handed to obj_use_door whole, before its script would be run here.
    if (proto->scenery.data.type == 0)
        return obj_use_door(user, object, 0);
    if (object->sid != -1) {
        Script* script = run_proc(object, user, object, SCRIPT_PROC_USE);
        if (script == nullptr)
            return -1;
        // An override replaces the message only; the map scripts are still told of the change.
        if (script->script_overrides != 0) {
            scr_exec_map_update_scripts();
            return 0;
        }
    }
    if (user == obj_dude && !print_proto_name(480, object_name(object)))
        return -1;
    scr_exec_map_update_scripts();
    return 0;
}

// The result is 1 when the item was used up, 0 when the use is finished and the item stays, and -1
// when it could not be used. Ending the item is left to obj_use_item.
int protinst_use_item(Object* user, Object* item)
{
    if (item == nullptr)
        return -1;
    int type = item_get_type(item);
    if (type == ITEM_TYPE_DRUG)
        return -1;
    if (type != ITEM_TYPE_WEAPON && type != ITEM_TYPE_MISC) {
        print_proto(582);
        return -1;
    }
    if (const Book* book = book_of(item->pid))
        return read_book(*book);
    if (item->pid == PID_FLARE)
        return light_flare(item);
    // The order of these tests decides: a book or flare never runs its own script here, while an
    // explosive with a script runs that instead of asking for a timer. The script's source is the
    // player, whoever the user is.
    if (item->sid != -1)
        return run_proc(item, obj_dude, item, SCRIPT_PROC_USE) != nullptr ? 0 : -1;
    if (is_explosive(item->pid))
        return arm_explosive(item);
    // A charged item that cannot be used falls through to the refusal message.
    if (item_m_uses_charges(item) && item_m_use_charged_item(user, item) == 0)
        return 0;
    print_proto(582);
    return -1;
}

int obj_use_item(Object* user, Object* item)
{
    // Taken before the use, because scripts run during it can destroy the item and leave the
    // pointer dangling.
    ObjectHandle handle = obj_handle(item);
    int result = protinst_use_item(user, item);
    if (result == 1) {
        // The 1 is turned into 0 for the caller, and the item is ended before the map scripts run,
        // so they no longer find it.
        use_up(handle);
        result = 0;
    }
    scr_exec_map_update_scripts();
    return result;
}

// Results mean the same as in protinst_use_item, but a script can supply its own. Medical kits are
// settled first and run neither the item's nor the target's script here; for the rest the item's
// script is asked, then the target's, then the default use.
int protinst_use_item_on(Object* user, Object* target, Object* item)
{
    if (item == nullptr)
        return -1;
    if (item->pid == PID_FIRST_AID_KIT || item->pid == PID_DOCTOR_KIT) {
        bool first_aid = item->pid == PID_FIRST_AID_KIT;
        if (combat_running()) {
            if (user == obj_dude)
                print_proto(902);
            return -1;
        }
        ObjectHandle kit = obj_handle(item);
        // The kit passes 20 where obj_use_skill_on passes 0. If the skill reports -1, the kit is
        // kept.
        if (skill_use(user, target, first_aid ? SKILL_FIRST_AID : SKILL_DOCTOR, 20) == -1)
            return 0;
        // The skill ends with the map's update, whose scripts may have taken the kit: then none is used up.
        if (obj_from_handle(kit) == nullptr)
            return 0;
        // A kit has no count of uses: a 1 rolled from 1 to 10 uses it up, otherwise it can be used
        // again.
        if (roll_random(1, 10) != 1)
            return 0;
        if (user == obj_dude)
            print_proto(first_aid ? 901 : 900);
        return 1;
    }
    if (item->sid != -1) {
        Script* script = run_proc(item, user, target, SCRIPT_PROC_USE_OBJ_ON);
        if (script == nullptr)
            return -1;
        // Any value but 0 from the item's script ends the use and is passed on, so a script
        // returning 1 has its item used up.
        if (script->return_value != 0)
            return script->return_value;
    }
    if (target != nullptr && target->sid != -1) {
        // Seen from the target's script, the item takes the place of the target argument. Here the
        // override decides, and the returned value is passed on even when it is 0.
        Script* script = run_proc(target, user, item, SCRIPT_PROC_USE_OBJ_ON);
        if (script == nullptr)
            return -1;
        if (script->script_overrides != 0)
            return script->return_value;
    }
    return protinst_default_use_item(user, target, item);
}

int obj_use_item_on(Object* user, Object* target, Object* item)
{
    ObjectHandle handle = obj_handle(item);
    int result = protinst_use_item_on(user, target, item);
    if (result == 1) {
        use_up(handle);
        result = 0;
    }
    scr_exec_map_update_scripts();
    return result;
}

int protinst_default_use_item(Object* user, Object* target, Object* item)
{
    if (item == nullptr)
        return -1;
    int type = item_get_type(item);
    if (type == ITEM_TYPE_DRUG) {
        // Drugs work only on critters, and the refusal is printed only when the player tried.
        if (target == nullptr || pid_type(target->pid) != OBJ_TYPE_CRITTER) {
            if (user == obj_dude)
                print_proto(582);
            return -1;
        }
        if (critter_is_dead(target)) {
            print_proto(583 + roll_random(0, 3));
            return -1;
        }
        // The result goes back unchanged, so a 1 from here makes obj_use_item_on end the drug.
        // That happens only after this function, which is why the item's name can still be read
        // below.
        int result = item_d_take_drug(target, item);
        if (user == obj_dude && target != obj_dude) {
            char* text = proto_text(581);
            if (text != nullptr) {
                char line[90];
                MessageArg args[2] = {message_arg(object_name(item)), message_arg(object_name(target))};
                message_format_args(line, sizeof(line), text, args, 2);
                game_monitor_print(line);
            }
        }
        if (target == obj_dude)
            game_bar_update_hit_points(true);
        return result;
    }
    // Using a flare on something just lights it; the target plays no part.
    if (item->pid == PID_FLARE && (type == ITEM_TYPE_WEAPON || type == ITEM_TYPE_MISC))
        return light_flare(item);
    print_proto(582);
    return -1;
}

int obj_use_skill_on(Object* user, Object* target, int skill)
{
    if (target == nullptr)
        return -1;
    // A jammed lock is refused before the target's script gets to run, with a message for the
    // player only.
    if (obj_lock_is_jammed(target)) {
        if (user == obj_dude) {
            MessageListItem entry;
            entry.num = 2001;
            if (message_search(&misc_message_file, &entry))
                game_monitor_print(entry.text);
        }
        return -1;
    }
    Proto* proto;
    // The prototype itself is not needed: the call only turns away objects whose PID has none.
    if (proto_ptr(target->pid, &proto) == -1)
        return -1;
    if (target->sid != -1) {
        // Stored before the procedure runs, so that the script can find out which skill is being
        // used.
        scr_set_action_num(target->sid, skill);
        Script* script = run_proc(target, user, target, SCRIPT_PROC_USE_SKILL_ON);
        if (script == nullptr)
            return -1;
        if (script->script_overrides != 0)
            return 0;
    }
    skill_use(user, target, skill, 0);
    return 0;
}

// ---- picking up and dropping ----

int obj_pickup(Object* critter, Object* item)
{
    if (critter == nullptr || item == nullptr)
        return -1;
    if (item->sid != -1) {
        Script* script = run_proc(item, critter, item, SCRIPT_PROC_PICKUP);
        if (script == nullptr)
            return -1;
        if (script->script_overrides != 0)
            return 0;
    }
    // Noted while the item still lies on the map, for the redraw after it has been taken off.
    int elevation = item->elevation;
    int result;
    if (item->pid == PID_MONEY) {
        int amount = item_caps_get_amount(item);
        // Money goes into the inventory with its amount as the count, 250 coins as 250, and at
        // least 1. The item's own amount is then cleared, so the sum is not held in both places.
        result = item_add_mult(critter, item, amount < 1 ? 1 : amount);
        if (result == 0)
            item_caps_set_amount(item, 0);
    } else {
        result = item_add_mult(critter, item, 1);
    }
    // Nothing has left the map yet, so an item that could not be taken stays where it lies. This
    // still returns 0; the player learns of it from message 905.
    if (result != 0) {
        print_proto(905);
        return 0;
    }
    Rect rect;
    // Taken off the map only once the inventory has accepted it; the other way round, a refusal
    // would leave it in neither place.
    if (obj_disconnect(item, &rect) == 0)
        tile_refresh_rect(&rect, elevation);
    return 0;
}

// The item's script may forbid the drop, which returns 0 with the item still held.
int obj_drop(Object* critter, Object* item)
{
    if (critter == nullptr || item == nullptr)
        return -1;
    if (item->sid != -1) {
        Script* script = run_proc(item, critter, item, SCRIPT_PROC_DROP);
        if (script == nullptr)
            return -1;
        if (script->script_overrides != 0)
            return 0;
    }
    // An item the inventory does not give up stays there, and the caller learns of it.
    if (obj_remove_from_inven(critter, item) != 0)
        return -1;
    // A critter or container may itself be inside something. The item lands where the outermost
    // holder stands, or at the critter when nothing encloses it.
    Object* holder = obj_top_environment(critter);
    if (holder == nullptr)
        holder = critter;
    Rect rect;
    if (obj_connect(item, holder->tile, holder->elevation, &rect) == 0)
        tile_refresh_rect(&rect, holder->elevation);
    return 0;
}

// ---- placement ----

int obj_attempt_placement(Object* object, int tile, int elevation, int radius)
{
    if (object == nullptr || tile == -1)
        return -1;
    int chosen = tile;
    // A free tile is taken as it is. The search runs only for a blocked one, and a radius above 6
    // skips it and keeps the tile asked for.
    if (obj_blocking_at(nullptr, tile, elevation) != nullptr && radius <= 6) {
        int ring = radius < 1 ? 1 : radius;
        bool found = false;
        for (; ring <= 6 && !found; ring++) {
            for (int direction = 0; direction < 6; direction++) {
                chosen = tile_num_in_direction(tile, direction, ring);
                // Six tiles are tried per ring, one straight out in each direction. Ring 1 is
                // never accepted here, and a candidate must be unblocked and reachable on foot by
                // the player.
                if (ring != 1 && obj_blocking_at(nullptr, chosen, elevation) == nullptr && obj_dude != nullptr
                    && make_path(obj_dude, obj_dude->tile, chosen, nullptr, 0) != 0) {
                    found = true;
                    break;
                }
            }
        }
        // The loop stepped past the ring it found in; nothing found counts as ring 7.
        int reached = found ? ring - 1 : 7;
        // A find too far out is given up for an unblocked neighbour. With radius 0 a find in ring
        // 2 stands, but one in ring 3 exceeds the limit of 2. The neighbour is not tested for a
        // path, and without a free one the earlier choice stays. Radius 1 never falls back.
        if (radius != 1 && reached > radius + 2) {
            for (int direction = 0; direction < 6; direction++) {
                int near = tile_num_in_direction(tile, direction, 1);
                if (obj_blocking_at(nullptr, near, elevation) == nullptr) {
                    chosen = near;
                    break;
                }
            }
        }
    }
    obj_change_flags(object, 0, OBJECT_HIDDEN, nullptr);
    Rect rect;
    // Only the elevation on view needs drawing.
    if (obj_move_to_tile(object, chosen, elevation, &rect) == 0 && elevation == map_elevation)
        tile_refresh_rect(&rect, elevation);
    return 0;
}

// ---- scripts ----

namespace {

// The script field of an object's prototype: script type << 24 | script list line; -1 for none.
int proto_script(int pid)
{
    Proto* proto;
    if (proto_ptr(pid, &proto) == -1)
        return -1;
    // The PID's type tells which member of the prototype is filled in, so the field must be read
    // through that one.
    switch (pid_type(pid)) {
    case OBJ_TYPE_ITEM:
        return proto->item.sid;
    case OBJ_TYPE_CRITTER:
        return proto->critter.sid;
    case OBJ_TYPE_SCENERY:
        return proto->scenery.sid;
    case OBJ_TYPE_WALL:
        return proto->wall.sid;
    case OBJ_TYPE_TILE:
        return proto->tile.data.sid;
    }
    return -1;
}

// Creates a script of the type for the object, running the index's line; its identifier, or -1.
int bind_script(Object* object, int type, int index, bool new_id)
{
    int sid;
    if (scr_new(&sid, type) == -1)
        return -1;
    Script* script;
    if (scr_ptr(sid, &script) == -1)
        return -1;
    script->index = index;
    // Only critters keep the script's line on the object as well.
    if (pid_type(object->pid) == OBJ_TYPE_CRITTER)
        object->scriptIndex = index;
    if (type == SCRIPT_TYPE_SPATIAL) {
        script->built_tile = builtTileCreate(object->tile, object->elevation);
        script->radius = 3;
    }
    // An identifier is given before it is copied to the script as its owner's. Without new_id, an
    // object that already has one keeps it.
    if (new_id || object->id == -1)
        object->id = new_obj_id();
    script->owner_id = object->id;
    script->owner = obj_handle(object);
    scr_find_str_run_info(index, &script->run_info_flags, sid);
    // The object's own sid is not set here: obj_new_sid_inst stores it, while obj_new_sid leaves
    // that to its caller.
    return sid;
}

} // namespace

// Returns -1 both for a bad call and for an object without a script, so 0 means that the written
// identifier is a real one.
int obj_sid(Object* object, int* sid)
{
    if (sid == nullptr)
        return -1;
    *sid = object != nullptr ? object->sid : -1;
    return *sid == -1 ? -1 : 0;
}

int obj_new_sid(Object* object, int* sid)
{
    if (sid == nullptr)
        return -1;
    *sid = -1;
    if (object == nullptr)
        return -1;
    int field = proto_script(object->pid);
    if (field == -1)
        return -1;
    int created = bind_script(object, static_cast<int>(static_cast<unsigned>(field) >> 24), field & 0xFFFFFF, false);
    if (created == -1)
        return -1;
    *sid = created;
    return 0;
}

int obj_new_sid_inst(Object* object, int type, int index)
{
    if (object == nullptr || index == -1)
        return -1;
    // The true gives the object a fresh identifier even if it had one. Its sid changes only when
    // the script was made.
    int created = bind_script(object, type, index, true);
    if (created == -1)
        return -1;
    object->sid = created;
    return 0;
}

int obj_use_radio(Object* object)
{
    if (object == nullptr || object->sid == -1)
        return -1;
    return run_proc(object, obj_dude, object, SCRIPT_PROC_USE) != nullptr ? 0 : -1;
}

// ---- leaving inventories and ending ----

int obj_remove_from_inven(Object* critter, Object* item)
{
    if (critter == nullptr || item == nullptr)
        return -1;
    Rect rect;
    bool armour = false;
    bool right = (item->flags & OBJECT_IN_RIGHT_HAND) != 0;
    bool left = (item->flags & OBJECT_IN_LEFT_HAND) != 0;
    bool active_right = critter == obj_dude && game_bar_is_item_right_hand() == 1;
    // The picture shows one weapon: for the player the one in the active hand, for other critters
    // the right one. Letting go of any other item leaves the picture alone.
    if (fid_type(critter->fid) == OBJ_TYPE_CRITTER
        && ((right && (critter != obj_dude || active_right)) || (left && critter == obj_dude && !active_right))) {
        // The hand that shows the weapon lets it go.
        int fid = art_id(OBJ_TYPE_CRITTER, fid_index(critter->fid), fid_anim_code(critter->fid), 0,
            critter->rotation + 1);
        obj_change_fid(critter, fid, &rect);
    } else if (critter == obj_dude && (item->flags & OBJECT_WORN) != 0) {
        armour = true;
        Proto* proto;
        // Without armour the player goes back to the body in the player prototype, or to index 1
        // if that cannot be read. The weapon code is kept, since the hands do not change.
        int index = proto_ptr(PROTO_PLAYER_PID, &proto) == -1 ? 1 : fid_index(proto->critter.fid);
        int fid = art_id(OBJ_TYPE_CRITTER, index, fid_anim_code(critter->fid), fid_weapon_code(critter->fid),
            critter->rotation + 1);
        obj_change_fid(critter, fid, &rect);
    }
    int result = item_remove_mult(critter, item, 1);
    // A holder on tile -1 is not on the map, so there is nothing to redraw.
    if (critter->tile != -1) {
        obj_bound(critter, &rect);
        tile_refresh_rect(&rect, critter->elevation);
    }
    if (critter == obj_dude && !armour)
        game_bar_update_items(false);
    return result;
}

// The item leaves its holder first, then the queue, and is erased last, so that neither an
// inventory nor a waiting event is left pointing at a freed object.
int obj_destroy(Object* object)
{
    if (object == nullptr)
        return -1;
    Object* owner = object->owner;
    if (owner != nullptr) {
        // An item still listed in its holder's inventory must never be freed.
        if (obj_remove_from_inven(owner, object) == -1)
            return -1;
        queue_remove(object);
        Rect rect;
        obj_erase_object(object, &rect);
        return 0;
    }
    queue_remove(object);
    // Read now, because the object can no longer be asked once it is erased.
    int elevation = object->elevation;
    Rect rect;
    if (obj_erase_object(object, &rect) == 0)
        tile_refresh_rect(&rect, elevation);
    return 0;
}

// This charges as well as checks: each successful call in combat takes 3 action points, so it must
// be called once per use. Outside combat it costs nothing.
int check_scenery_ap_cost(Object* user, Object* /*object*/)
{
    if (!combat_running() || user == nullptr)
        return 0;
    // The price is 3, so 2 or fewer points refuse the use and none are taken. With 5 points the
    // use goes ahead and leaves 2.
    if (user->data.critter.combat.ap <= 2) {
        if (user == obj_dude) {
            MessageListItem item;
            item.num = 700;
            if (message_search(&proto_main_msg_file, &item))
                game_monitor_print(item.text);
        }
        return -1;
    }
    user->data.critter.combat.ap -= 3;
    if (user == obj_dude)
        game_bar_update_move_points(obj_dude->data.critter.combat.ap);
    return 0;
}

} // namespace drovane
