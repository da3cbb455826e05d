// Combat: module state, start-up, the combat list's upkeep, save section 11, outlines and experience.
// Up the layers: combat runs critters' combat procedures.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "compat.h"
#include "game/base/config.h"
#include "game/base/message.h"
#include "game/base/message_format.h"
#include "game/rules/actions.h"
#include "game/rules/combat_ai.h"
#include "game/rules/combat_local.h"
#include "game/rules/critter.h"
#include "game/rules/perk.h"
#include "game/rules/roll.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/base/game_monitor.h"
#include "game/base/game_config.h"
#include "game/base/game_mouse.h"
#include "game/world/map.h"
#include "game/world/art.h"
#include "game/world/obj_render.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile_refresh.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"

namespace drovane {

unsigned int combat_state = COMBAT_STATE_PLAYER_INPUT;
int combat_free_move = 0;
int combat_exps = 0;
MessageList combat_message_file;

// A malloc'd array of list_total handles in turn order: first list_com combatants, then
// list_noncom others, then the rest. The two zone sizes together never exceed list_total.
ObjectHandle* combat_list = nullptr;
int list_com = 0;
int list_noncom = 0;
int list_total = 0;
int combat_elev = 0;
ObjectHandle combat_turn_obj = OBJ_HANDLE_NONE;
ObjectHandle combat_ending_guy = OBJ_HANDLE_NONE;
int combat_end_due_to_load = 0;
int combat_turn_running = 0;
bool combat_call_display = false;
bool combat_cleanup_enabled = false;
// The target_highlight value last acted on; combat_highlight_change compares the fresh preference
// with it.
int combat_highlight = 2;
STRUCT_664980* gcsd = nullptr;
const CombatTestHooks* combat_test_hooks = nullptr;
// The slot a walk over combat_list has reached, or -1. If the walk is at slot 2 and slot 1 leaves,
// this drops to 1, so the next step reaches the critter that was in slot 3.
int combat_walk_slot = -1;

// The perk that shows the player's team in its own outline colour.
static constexpr int PERK_FRIENDLY_FOE = 36;

void combat_set_test_hooks(const CombatTestHooks* hooks)
{
    combat_test_hooks = hooks;
}

int combat_preference(const char* key, int fallback)
{
    int value;
    if (!config_get_value(&game_config, "preferences", key, &value))
        return fallback;
    return value;
}

int combat_read_highlight()
{
    return combat_preference("target_highlight", 2);
}

int combat_team(Object* critter)
{
    return critter->data.critter.combat.team;
}

// A critter of another team is hostile outright. One of the player's own team is hostile only if
// its last recorded attacker still exists and is also of that team, for example after the player
// hit it.
bool combat_is_hostile(Object* critter)
{
    int team = combat_team(obj_dude);
    if (combat_team(critter) != team)
        return true;
    Object* attacker = obj_from_handle(critter->data.critter.combat.whoHitMe);
    return attacker != nullptr && combat_team(attacker) == team;
}

// Returns null for a number that is not in the message file. combat_print_line reads its argument
// at once, so a caller has to test for null before passing the text on.
const char* combat_message(int number)
{
    MessageListItem item;
    item.num = number;
    if (!message_search(&combat_message_file, &item))
        return nullptr;
    return item.text;
}

void combat_print_line(const char* line)
{
    if (line[0] == '\0')
        return;
    // The buffer holds 286 characters of the line, the full stop and the terminator; longer text
    // is cut by snprintf.
    char text[288];
    std::snprintf(text, sizeof(text), "%s.", line);
    game_monitor_print(text);
}

// Drops the combat_list pointer without freeing it, so combat_reset and combat_load free the list
// first. It also refills the player's action points, if there is a player yet.
static void reset_state()
{
    combat_turn_running = 0;
    combat_list = nullptr;
    list_com = 0;
    list_noncom = 0;
    list_total = 0;
    combat_walk_slot = -1;
    gcsd = nullptr;
    combat_call_display = false;
    combat_state = COMBAT_STATE_PLAYER_INPUT;
    combat_free_move = 0;
    combat_ending_guy = OBJ_HANDLE_NONE;
    if (obj_dude != nullptr)
        obj_dude->data.critter.combat.ap = stat_level(obj_dude, STAT_MAXIMUM_ACTION_POINTS);
}

int combat_init()
{
    reset_state();
    combat_cleanup_enabled = false;
    combat_end_due_to_load = 0;
    if (!message_init(&combat_message_file))
        return -1;
    char path[COMPAT_MAX_PATH];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "combat.msg");
    if (!message_load(&combat_message_file, path))
        return -1;
    return 0;
}

void combat_reset()
{
    std::free(combat_list);
    reset_state();
}

void combat_exit()
{
    message_exit(&combat_message_file);
}

void combat_data_init(Object* critter)
{
    critter->data.critter.combat.results = 0;
    critter->data.critter.combat.damageLastTurn = 0;
}

Object* combat_whose_turn()
{
    // reset_state leaves combat_turn_obj as it was, so the running test is what keeps a finished
    // combat's critter from being returned.
    return combat_running() ? obj_from_handle(combat_turn_obj) : nullptr;
}

int combat_list_count()
{
    return list_total;
}

Object* combat_list_at(int index)
{
    return combat_list_obj(index);
}

Object* combat_list_obj(int slot)
{
    // Null means either a slot outside the list, including the -1 of an idle walk, or a handle
    // whose object no longer exists.
    return slot >= 0 && slot < list_total ? obj_from_handle(combat_list[slot]) : nullptr;
}

int combat_combatant_count()
{
    return list_com;
}

// Searches from start onwards and returns count when nothing matches, so callers compare the
// result with count. With cids 7, 3, 9 and start 1, looking for 7 gives 3.
int find_cid(int start, int cid, Object** list, int count)
{
    int index = start < 0 ? 0 : start;
    while (index < count && list[index]->cid != cid)
        index++;
    return index;
}

// Only the first list_com slots are measured, and the limit is inclusive: with perception 6, a
// combatant at distance 6 counts and one at 7 does not.
bool combat_in_range(Object* critter)
{
    int perception = stat_level(critter, STAT_PERCEPTION);
    for (int i = 0; i < list_com; i++) {
        if (obj_dist(combat_list_obj(i), critter) <= perception)
            return true;
    }
    return false;
}

int combat_player_knocked_out_by()
{
    // One who has been destroyed since has no team left to tell.
    Object* guy = obj_from_handle(combat_ending_guy);
    if (guy == nullptr || critter_is_dead(obj_dude))
        return -1;
    return combat_team(guy);
}

int combat_explode_scenery(Object* scenery, Object* /*unused*/)
{
    scr_explode_scenery(scenery, scenery->tile, 3, scenery->elevation);
    return 0;
}

static void combat_list_remove(Object* critter);

void combat_delete_critter(Object* critter)
{
    // A test hook replaces the removal entirely: the list stays untouched. combat_forget_object
    // goes round the hook.
    if (combat_test_hooks != nullptr && combat_test_hooks->delete_critter != nullptr) {
        combat_test_hooks->delete_critter(critter);
        return;
    }
    combat_list_remove(critter);
}

void combat_forget_object(Object* object)
{
    // Whatever a test stands in for: the object goes.
    combat_list_remove(object);
    // combat_list_remove returns early outside combat or for an unlisted object, so the AI and
    // main_ctd are told here in every case.
    combatai_delete_critter(object);
    combat_attack_forget_object(&main_ctd, object);
}

static void combat_list_remove(Object* critter)
{
    if (!combat_running() || list_total == 0)
        return;
    int slot = 0;
    ObjectHandle handle = obj_handle(critter);
    while (slot < list_total && combat_list[slot] != handle)
        slot++;
    if (slot == list_total)
        return;
    // The zone the critter stood in loses one place and everyone after it moves up one: each other critter keeps
    // its zone and its place in the turn order, and nothing stays named past the list's end.
    if (slot < list_com)
        list_com--;
    else if (slot < list_com + list_noncom)
        list_noncom--;
    // With 2 combatants, 1 noncombatant and 4 in total, removing slot 1 leaves zones of 1 and 1,
    // moves slots 2 and 3 down to 1 and 2, and empties slot 3. A critter past both zones lowers
    // only the total.
    std::copy(combat_list + slot + 1, combat_list + list_total, combat_list + slot);
    combat_list[list_total - 1] = OBJ_HANDLE_NONE;
    list_total--;
    // A walk over the list goes on with whoever followed the leaver.
    if (slot <= combat_walk_slot)
        combat_walk_slot--;
    critter->data.critter.combat.ap = 0;
    obj_remove_outline(critter, nullptr);
    critter->data.critter.combat.whoHitMe = OBJ_HANDLE_NONE;
    critter->data.critter.combat.whoHitMeCid = -1;
    combatai_delete_critter(critter);
}

// ---- outlines ----

static int outline_colour(Object* critter)
{
    if (perk_level(PERK_FRIENDLY_FOE) != 0 && combat_team(critter) == combat_team(obj_dude))
        return 8;
    return 1;
}

void combat_begin_extra(Object* critter)
{
    // Each listed critter gets its outline now but hidden, so that in combat combat_outline_on and
    // combat_outline_off only have to switch it. The list and its counts must be filled before
    // this call.
    for (int i = 0; i < list_total; i++) {
        obj_outline_object(combat_list_obj(i), outline_colour(combat_list_obj(i)), nullptr);
        obj_turn_off_outline(combat_list_obj(i), nullptr);
    }
    combat_ctd_init(&main_ctd, critter, nullptr, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    combat_turn_obj = obj_handle(critter);
    // combat_list holds handles while the AI takes object pointers, so the slots are resolved into
    // a temporary array in the same order.
    std::vector<Object*> listed(static_cast<size_t>(list_total));
    for (int i = 0; i < list_total; i++)
        listed[static_cast<size_t>(i)] = combat_list_obj(i);
    combat_ai_begin(list_total, listed.data());
    combat_highlight = combat_read_highlight();
}

// Outlines are shown only with the preference on and the crosshair cursor.
static bool outline_allowed()
{
    return combat_read_highlight() != 0 && game_mouse_3d_get_mode() == 2;
}

// Every living critter of the elevation but the player, for outlines outside combat.
template <typename Each>
static void each_elevation_critter(Each each)
{
    Object** list = nullptr;
    // The walk itself leaves nobody out: combat_outline_on's callback skips the player and the
    // dead, while combat_outline_off's clears everyone.
    int count = obj_create_list(-1, map_elevation, OBJ_TYPE_CRITTER, &list);
    for (int i = 0; i < count; i++)
        each(list[i]);
    if (count > 0)
        obj_delete_list(list);
}

void combat_outline_on()
{
    if (!outline_allowed())
        return;
    if (combat_running()) {
        for (int i = 0; i < list_total; i++) {
            if (combat_list_obj(i) != obj_dude && !critter_is_dead(combat_list_obj(i)))
                obj_turn_on_outline(combat_list_obj(i), nullptr);
        }
    } else {
        // Outside combat no outlines have been prepared, so each is created before it is turned
        // on. combat_outline_off removes them again in this case, but only hides them during
        // combat.
        each_elevation_critter([](Object* critter) {
            if (critter == obj_dude || critter_is_dead(critter))
                return;
            obj_outline_object(critter, outline_colour(critter), nullptr);
            obj_turn_on_outline(critter, nullptr);
        });
    }
    tile_refresh_display();
}

void combat_outline_off()
{
    if (combat_running()) {
        for (int i = 0; i < list_total; i++)
            obj_turn_off_outline(combat_list_obj(i), nullptr);
    } else {
        each_elevation_critter([](Object* critter) {
            obj_turn_off_outline(critter, nullptr);
            obj_remove_outline(critter, nullptr);
        });
    }
    tile_refresh_display();
}

void combat_highlight_change()
{
    int value = combat_read_highlight();
    if (combat_running()) {
        // Only a change between zero and nonzero matters: 2 to 0 hides the outlines, 0 to 1 shows
        // them, 2 to 1 does nothing. combat_outline_on still applies its own cursor test.
        if (value == 0 && combat_highlight != 0)
            combat_outline_off();
        else if (value != 0 && combat_highlight == 0)
            combat_outline_on();
    }
    combat_highlight = value;
}

// ---- experience ----

void combat_give_exps(int experience)
{
    if (experience <= 0 || obj_dude == nullptr || critter_is_dead(obj_dude))
        return;
    // The points are added before any text is looked up, so a missing message costs only the
    // printed line.
    stat_pc_add_experience(experience);
    MessageListItem format;
    format.num = 621;
    if (!message_search(&proto_main_msg_file, &format))
        return;
    MessageListItem adjective;
    // One of messages 622 to 625 is drawn at random. At full hit points, a second roll above 65
    // replaces it with 626.
    adjective.num = 622 + roll_random(0, 3);
    int hits = stat_level(obj_dude, STAT_CURRENT_HIT_POINTS);
    if (hits == stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS) && roll_random(0, 100) > 65)
        adjective.num = 626;
    if (!message_search(&proto_main_msg_file, &adjective))
        return;
    // The format comes from a loose message file: its conversions are filled by kind, never by printf.
    char line[132];
    MessageArg args[] = {message_arg(adjective.text), message_arg(experience)};
    message_format_args(line, sizeof(line), format.text, args, 2);
    game_monitor_print(line);
}

// ---- save section 11 ----

int combat_save(DB_FILE* stream)
{
    if (db_fwriteInt32(stream, static_cast<int32_t>(combat_state)) == -1)
        return -1;
    if (!combat_running())
        return 0;
    // combat_load reads these seven values back by position, so both sides must keep the same
    // order.
    int values[] = {combat_turn_running, combat_free_move, combat_exps, list_com, list_noncom, list_total,
        obj_dude->cid};
    for (int value : values) {
        if (db_fwriteInt32(stream, value) == -1)
            return -1;
    }
    // The cids are written in slot order, which is how the turn order survives: combat_load sorts
    // its own critter list to match.
    for (int i = 0; i < list_total; i++) {
        if (db_fwriteInt32(stream, combat_list_obj(i)->cid) == -1)
            return -1;
    }
    return 0;
}

// Turns a who-hit-it combat identifier kept by map loading into the listed critter, or none.
static void resolve_who_hit_me(Object* critter, Object** list)
{
    CombatData* data = &critter->data.critter.combat;
    if (data->whoHitMe != OBJ_HANDLE_NONE)
        return;
    int cid = data->whoHitMeCid;
    // Cleared before the search, so a cid that matches no listed critter ends as no attacker at
    // all.
    data->whoHitMeCid = -1;
    if (cid == -1)
        return;
    int index = find_cid(0, cid, list, list_total);
    if (index < list_total) {
        data->whoHitMe = obj_handle(list[index]);
        data->whoHitMeCid = cid;
    }
}

int combat_load(DB_FILE* stream)
{
    int32_t state;
    if (db_freadInt32(stream, &state) == -1)
        return -1;
    combat_state = static_cast<unsigned int>(state);
    // Outside combat nothing more is saved: a who-hit-it of -1 already reads as none.
    if (!combat_running())
        return 0;
    // A failed load leaves no half-built combat behind.
    std::free(combat_list);
    reset_state();
    // Entries 3, 4 and 5 are the combatant, noncombatant and total counts. The check below
    // subtracts instead of adding, so huge values cannot overflow: 3, 2 and 4 fail because 3 > 4 -
    // 2.
    int32_t values[7];
    for (int32_t& value : values) {
        if (db_freadInt32(stream, &value) == -1)
            return -1;
    }
    // The zone sizes come from the file: they must fit the list they describe.
    if (values[3] < 0 || values[4] < 0 || values[5] < 0 || values[3] > values[5] - values[4])
        return -1;
    Object** list = nullptr;
    int count = obj_create_list(-1, map_elevation, OBJ_TYPE_CRITTER, &list);
    // The saved order can only be laid over the same number of critters, so a different count on
    // this elevation fails the load.
    if (count != values[5]) {
        if (count > 0)
            obj_delete_list(list);
        return -1;
    }
    combat_turn_running = values[0];
    combat_free_move = values[1];
    combat_exps = values[2];
    list_com = values[3];
    list_noncom = values[4];
    list_total = count;
    // The list is owned here: a copy, so that slots can be swapped freely.
    combat_list = static_cast<ObjectHandle*>(std::malloc(sizeof(ObjectHandle) * (count > 0 ? count : 1)));
    combat_elev = map_elevation;
    // reset_state put the state back to its idle value, so the saved one is set again only now.
    // The early returns above therefore leave combat off.
    combat_state = static_cast<unsigned int>(state);
    // The player's saved cid must be in place before the searches below, which find critters by
    // cid alone.
    obj_dude->cid = values[6];
    for (int i = 0; i < list_total; i++)
        resolve_who_hit_me(list[i], list);
    // Each saved cid is searched for from slot i on and swapped into slot i, so settled slots stay
    // put. With cids 4, 9, 2 and a file order of 2, 4, 9, the list becomes 2, 9, 4 and then 2, 4,
    // 9. A failed read counts as not found.
    for (int i = 0; i < list_total; i++) {
        int32_t cid;
        int found = list_total;
        if (db_freadInt32(stream, &cid) != -1)
            found = find_cid(i, cid, list, list_total);
        if (found == list_total) {
            // A list that does not match the file is dropped: combat does not resume on it.
            if (count > 0)
                obj_delete_list(list);
            std::free(combat_list);
            reset_state();
            return -1;
        }
        std::swap(list[i], list[found]);
    }
    // Cids become slot numbers only after the last search. Done earlier, a new number could be
    // mistaken for a saved cid still to be found.
    for (int i = 0; i < list_total; i++) {
        list[i]->cid = i;
        combat_list[i] = obj_handle(list[i]);
    }
    if (count > 0)
        obj_delete_list(list);
    // The list is complete by now, as this call needs, and the turn is given to the player.
    combat_begin_extra(obj_dude);
    return 0;
}

} // namespace drovane
