// The combat loop: starting, rounds and turns, the player's turn, ending, and the animation counter.
// Up the layers: turns run scripts.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/base/message_format.h"
#include "game/rules/combat_ai.h"
#include "game/rules/combat_local.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/perk.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/base/game_monitor.h"
#include "game/base/game_ui.h"
#include "game/base/game_mouse.h"
#include "game/base/game_bar.h"
#include "game/sound/gsound.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/obj_render.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "game/world/tile_refresh.h"
#include "int/sound.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/vxw95.h"

namespace drovane {

// Runs a fight from start to finish. combat() puts the two sides of a request at the front of
// combat_list and walks the combatants through combat_turn; end_of_round then lets bystanders
// join, sets aside the dead and those out of the fight, and sorts the rest by speed. A turn that
// returns -1, or combat_should_end, leads to combat_stop. Animations are counted in
// combat_turn_running, and the damage of the attack in main_ctd is applied when
// combat_anim_finished brings that count back to 0. Since scripts and damage can destroy critters,
// objects are looked up again by handle after such calls.
static int (*input_handler)(int code, bool in_combat) = nullptr;

// Null is accepted and leaves codes unhandled: player_turn tests the pointer before each call. The
// handler's return value is ignored there.
void combat_set_input_handler(int (*handler)(int code, bool in_combat))
{
    input_handler = handler;
}

bool combat_input_handler_is_set()
{
    return input_handler != nullptr;
}

static constexpr int PERK_BONUS_MOVE = 3;
static constexpr int WAIT_CURSOR = 26;
static constexpr int STAND_UP_COST = 3;

static void swap_slots(int a, int b)
{
    std::swap(combat_list[a], combat_list[b]);
}

static int list_index(Object* critter)
{
    ObjectHandle handle = obj_handle(critter);
    // Searches the whole list, the dead included, so a found index does not mean a combatant:
    // callers compare it with list_com or with the next free slot. A critter without a handle
    // gives -1 at once.
    for (int i = 0; handle != OBJ_HANDLE_NONE && i < list_total; i++) {
        if (combat_list[i] == handle)
            return i;
    }
    return -1;
}

static void update_player_points()
{
    game_bar_update_move_points(obj_dude->data.critter.combat.ap);
}

// Pays the price of standing up (never below 0) and waits for the animation.
static void stand_up(Object* critter)
{
    CombatData* data = &critter->data.critter.combat;
    // 7 points leave 4, and 2 points leave 0: too few points do not keep a critter from standing
    // up.
    data->ap = data->ap < STAND_UP_COST ? 0 : data->ap - STAND_UP_COST;
    if (critter == obj_dude)
        update_player_points();
    dude_standup(critter);
    combat_turn_run();
}

// Blocks until the animation counter is back at 0, and returns at once when nothing plays.
// Background processing and drawing must go on inside the loop, because the counter can only fall
// if something run from here reaches combat_anim_finished.
void combat_turn_run()
{
    while (combat_turn_running > 0) {
        sharedFpsLimiter.mark();
        process_bk();
        renderPresent();
        sharedFpsLimiter.throttle();
    }
}

void combat_anim_begin()
{
    // A test hook takes the place of the counting altogether: the counter stays untouched, so
    // combat_turn_run has nothing to wait for.
    if (combat_test_hooks != nullptr && combat_test_hooks->anim_begin != nullptr) {
        combat_test_hooks->anim_begin();
        return;
    }
    combat_turn_running++;
    // Just the step from 0 to 1 locks the player's interface, so overlapping animations lock it
    // once. combat_anim_finished unlocks it on the step back to 0, which relies on
    // main_ctd.attacker being the same in both places.
    if (combat_turn_running == 1 && main_ctd.attacker == obj_dude) {
        game_ui_disable(1);
        game_mouse_set_cursor(WAIT_CURSOR);
        if (combat_highlight == 2)
            combat_outline_off();
    }
}

void combat_anim_finished()
{
    if (combat_test_hooks != nullptr && combat_test_hooks->anim_finished != nullptr) {
        combat_test_hooks->anim_finished();
        return;
    }
    // A finish without a matching begin is ignored, which keeps the counter from going negative
    // and upsetting the next wait.
    if (combat_turn_running <= 0)
        return;
    combat_turn_running--;
    // With two animations overlapping the counter goes 1, 2, 1, 0, and the attack is settled on
    // the last step alone.
    if (combat_turn_running != 0)
        return;
    Object* attacker = main_ctd.attacker;
    if (attacker == obj_dude)
        game_ui_enable();
    if (!combat_cleanup_enabled)
        return;
    // Cleared before anything below runs, so that an animation finishing inside the damage, the
    // scripts or stand_up does not charge the ammunition and the damage a second time.
    combat_cleanup_enabled = false;
    Object* weapon = item_hit_weapon(attacker, main_ctd.hitMode);
    if (weapon != nullptr && item_w_max_ammo(weapon) > 0) {
        // A weapon holding 2 rounds after an attack that counts 10 ends at 0, not at -8.
        item_w_set_curr_ammo(weapon, std::max(0, item_w_curr_ammo(weapon) - main_ctd.ammoQuantity));
        if (attacker == obj_dude)
            game_bar_update_ammo_lights();
    }
    if (combat_call_display) {
        combat_display(&main_ctd);
        combat_call_display = false;
    }
    // The damage and the map script's procedure may destroy the attacker: it is found again after each.
    ObjectHandle attacker_handle = obj_handle(attacker);
    apply_damage(&main_ctd, true);
    attacker = obj_from_handle(attacker_handle);
    if (attacker == obj_dude && combat_highlight == 2 && combat_read_highlight() != 0
        && game_mouse_3d_get_mode() == 2)
        combat_outline_on();
    bool ending = scr_end_combat() != 0;
    attacker = obj_from_handle(attacker_handle);
    // A set combat_ending_guy makes combat() stop after the current turn and keeps combat_over
    // from waking the player. When the attacker is on the player's own team, the one who last hit
    // the player is named instead.
    if (ending && (obj_dude->data.critter.combat.results & DAM_KNOCKED_OUT) != 0) {
        if (attacker != nullptr && combat_team(attacker) == combat_team(obj_dude))
            combat_ending_guy = obj_dude->data.critter.combat.whoHitMe;
        else
            combat_ending_guy = obj_handle(attacker);
    }
    // The settled attack is wiped from main_ctd before a possible stand_up below, leaving just the
    // attacker, who may be null by now.
    combat_ctd_init(&main_ctd, attacker, nullptr, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    // The type is tested first because the critter data may only be read from a critter. An
    // attacker knocked down by its own attack gets up at once and pays for it, unless it is also
    // unconscious, dead or losing its turn.
    if (attacker != nullptr && pid_type(attacker->pid) == OBJ_TYPE_CRITTER) {
        int results = attacker->data.critter.combat.results;
        if ((results & DAM_KNOCKED_DOWN) != 0 && (results & (DAM_KNOCKED_OUT | DAM_DEAD | DAM_LOSE_TURN)) == 0)
            stand_up(attacker);
    }
}

// ---- starting ----

static void start_running()
{
    combat_exps = 0;
    std::free(combat_list);
    combat_list = nullptr;
    Object** list = nullptr;
    int count = obj_create_list(-1, combat_elev, OBJ_TYPE_CRITTER, &list);
    if (count < 0)
        count = 0;
    // A copy the module owns, so that slots can be swapped and critters dropped freely.
    combat_list = static_cast<ObjectHandle*>(std::malloc(sizeof(ObjectHandle) * (count > 0 ? count : 1)));
    for (int i = 0; i < count; i++)
        combat_list[i] = obj_handle(list[i]);
    // The handles are copied by now, so the engine's list can go. It is released only when the
    // count was positive.
    if (count > 0)
        obj_delete_list(list);
    list_total = count;
    // Everyone starts as a bystander; combat() then brings the sides forward and moves the
    // boundary between the two counts.
    list_com = 0;
    list_noncom = count;
    for (int i = 0; i < count; i++) {
        CombatData* data = &combat_list_obj(i)->data.critter.combat;
        // Keeps the lowest bit of the maneuver and drops the others, so a disengaging state (2)
        // from earlier does not carry over.
        data->maneuver &= 0x1;
        // The cid is the slot at this moment. Later swaps in the list do not renumber it, so it
        // must not be used as an index into combat_list.
        combat_list_obj(i)->cid = i;
        data->damageLastTurn = 0;
        data->whoHitMe = OBJ_HANDLE_NONE;
        data->whoHitMeCid = -1;
        data->ap = 0;
    }
    combat_state |= COMBAT_STATE_RUNNING;
    tile_refresh_display();
    game_ui_disable(0);
    game_mouse_set_cursor(WAIT_CURSOR);
    combat_ending_guy = OBJ_HANDLE_NONE;
    combat_begin_extra(nullptr);
    game_bar_end_window_open(true);
    game_mouse_enable_scrolling();
}

// Moves the critter (when listed at or after `next`) to slot `next`; the next free slot.
static int bring_forward(Object* critter, int next)
{
    if (critter == nullptr)
        return next;
    int index = list_index(critter);
    // Covers both a critter that is not listed (-1) and one already placed. If attacker and
    // defender are the same critter, the second call finds it at 0 with next at 1 and returns 1,
    // so it is not counted twice.
    if (index < next)
        return next;
    // With A, B, C in the list, bringing C to slot 0 gives C, B, A and returns 1.
    swap_slots(index, next);
    return next + 1;
}

// ---- ending ----

void combat_over()
{
    // The idle fidget is the map's alone to register and remove (it keeps still by itself while combat runs): a
    // registration of combat's own would outlive the map's removal behind the next screen.
    for (int i = 0; i < list_com + list_noncom; i++) {
        combat_list_obj(i)->data.critter.combat.damageLastTurn = 0;
        combat_list_obj(i)->data.critter.combat.maneuver = 0;
    }
    // Goes over the dead as well, whereas the loop above stops at the bystanders.
    for (int i = 0; i < list_total; i++) {
        CombatData* data = &combat_list_obj(i)->data.critter.combat;
        data->ap = 0;
        obj_remove_outline(combat_list_obj(i), nullptr);
        data->whoHitMe = OBJ_HANDLE_NONE;
        data->whoHitMeCid = -1;
    }
    tile_refresh_display();
    game_bar_update_items(false);
    // Must follow the loop above, which set the points of everyone listed to 0.
    obj_dude->data.critter.combat.ap = stat_level(obj_dude, STAT_MAXIMUM_ACTION_POINTS);
    game_bar_update_move_points(0);
    // A pending quit forfeits the experience gathered in the fight; the sum is cleared either way.
    if (game_user_wants_to_quit == QUIT_REQUEST_NONE)
        combat_give_exps(combat_exps);
    combat_exps = 0;
    // The player-input bit is left on outside combat because combat_attack_this refuses to act
    // without it, and that call is how the player opens the next fight.
    combat_state = (combat_state & ~COMBAT_STATE_RUNNING) | COMBAT_STATE_PLAYER_INPUT;
    std::free(combat_list);
    combat_list = nullptr;
    list_total = 0;
    list_com = 0;
    list_noncom = 0;
    combat_ai_over();
    game_ui_enable();
    game_mouse_3d_set_mode(0);
    game_bar_update_ac(true);
    if (critter_is_prone(obj_dude) && !critter_is_dead(obj_dude) && combat_ending_guy == OBJ_HANDLE_NONE) {
        // The queued wake-up is removed before the player is woken here, or it would still come
        // due later.
        queue_remove_this(obj_dude, EVENT_TYPE_KNOCKOUT);
        critter_wake_up(obj_dude, nullptr);
    }
}

// Tears the fight down while combat() may still be on the call stack. The flag makes player_turn
// give up with -1, and tells combat_stop that the list is already gone.
void combat_over_from_load()
{
    combat_over();
    combat_state = 0;
    combat_end_due_to_load = 1;
}

static void combat_stop()
{
    // After a load combat_over has already run, so only the interface is restored. Otherwise the
    // map's update scripts run last, once combat no longer counts as running.
    if (combat_end_due_to_load != 0) {
        game_ui_enable();
        game_mouse_3d_set_mode(0);
    } else {
        game_mouse_disable_scrolling();
        game_bar_end_window_close(true);
        game_mouse_enable_scrolling();
        combat_over();
        scr_exec_map_update_scripts();
    }
    combat_end_due_to_load = 0;
    // A request to leave combat is fulfilled by the fight ending, so it is cleared; other quit
    // requests stay set for the callers.
    if (game_user_wants_to_quit == QUIT_REQUEST_LEAVE_COMBAT)
        game_user_wants_to_quit = QUIT_REQUEST_NONE;
}

// ---- the player's turn ----

// What ends a turn with -1 also tidies the player's side of the interface.
static void end_player_turn_display()
{
    game_ui_disable(1);
    game_mouse_set_cursor(WAIT_CURSOR);
    game_bar_end_buttons_disable();
    combat_outline_off();
    game_bar_update_move_points(-1);
    game_bar_update_ac(true);
}

// The -1 travels through combat_turn to combat(), which then ends the fight.
static int turn_failed()
{
    end_player_turn_display();
    obj_dude->data.critter.combat.damageLastTurn = 0;
    combat_free_move = 0;
    return -1;
}

static int player_turn(bool resuming)
{
    game_ui_enable();
    game_mouse_3d_refresh();
    // gcsd is dropped after the first turn of a fight, so only a player who moves first attacks
    // the named defender straight away. Combat is running by now, so combat_attack_this strikes
    // instead of starting another fight.
    Object* target = gcsd != nullptr ? obj_from_handle(gcsd->defender) : nullptr;
    if (target != nullptr)
        combat_attack_this(target);
    // A resumed turn keeps the input bit as it was loaded; if it is off, the loop below does not
    // run.
    if (!resuming)
        combat_state |= COMBAT_STATE_PLAYER_INPUT;
    game_bar_end_buttons_enable();
    if (combat_highlight != 0)
        combat_outline_on();
    if (combat_test_hooks != nullptr && combat_test_hooks->turn != nullptr) {
        combat_test_hooks->turn(obj_dude);
        combat_state &= ~COMBAT_STATE_PLAYER_INPUT;
    }
    while ((combat_state & COMBAT_STATE_PLAYER_INPUT) != 0) {
        sharedFpsLimiter.mark();
        if ((combat_state & COMBAT_STATE_END_REQUESTED) != 0) {
            combat_state &= ~COMBAT_STATE_END_REQUESTED;
            if (game_user_wants_to_quit == QUIT_REQUEST_LEAVE_COMBAT)
                game_user_wants_to_quit = QUIT_REQUEST_NONE;
            return turn_failed();
        }
        int results = obj_dude->data.critter.combat.results;
        // A player who cannot act or has no points left ends the turn normally with 0, while a
        // quit request ends the whole fight with -1.
        if ((results & (DAM_KNOCKED_OUT | DAM_DEAD | DAM_LOSE_TURN)) != 0 || obj_dude->data.critter.combat.ap <= 0
            || game_user_wants_to_quit != QUIT_REQUEST_NONE) {
            if (game_user_wants_to_quit != QUIT_REQUEST_NONE) {
                if (game_user_wants_to_quit == QUIT_REQUEST_LEAVE_COMBAT)
                    game_user_wants_to_quit = QUIT_REQUEST_NONE;
                return turn_failed();
            }
            // The scripts may load a game, so the load flag is tested after them and not before.
            scripts_check_state_in_combat();
            if (combat_end_due_to_load != 0)
                return turn_failed();
            break;
        }
        if (combat_end_due_to_load != 0)
            return turn_failed();
        int code = combat_test_hooks != nullptr && combat_test_hooks->player_input != nullptr
            ? combat_test_hooks->player_input()
            : get_input();
        if (code == 32) {
            break;
        } else if (code == 13) {
            // combat_end merely raises the end-requested bit, and only if no hostile critter
            // objects; the top of the next pass acts on it.
            combat_end();
        } else {
            scripts_check_state_in_combat();
            if (input_handler != nullptr) {
                input_handler(code, true);
            }
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    // Catches a request raised in the same pass that left the loop; otherwise the bit would stay
    // set and end the player's next turn.
    if ((combat_state & COMBAT_STATE_END_REQUESTED) != 0) {
        combat_state &= ~COMBAT_STATE_END_REQUESTED;
        return turn_failed();
    }
    scripts_check_state_in_combat();
    return 0;
}

// ---- turns ----

// The end of a turn whose critter was destroyed during it: combat goes on unless the player is dead.
static int turn_of_the_gone()
{
    if (critter_is_dead(obj_dude))
        return -1;
    combat_free_move = 0;
    return 0;
}

static int combat_turn(Object* critter, bool resuming)
{
    // The turn's scripts and actions may destroy the critter: past each it is found again by its handle, and
    // a turn whose critter is gone ends there.
    ObjectHandle self = obj_handle(critter);
    combat_turn_obj = self;
    // Names the critter as attacker before anything plays, because the animation counter decides
    // by main_ctd.attacker whether to lock the player's interface.
    combat_ctd_init(&main_ctd, critter, nullptr, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    CombatData* data = &critter->data.critter.combat;
    if ((data->results & (DAM_KNOCKED_OUT | DAM_DEAD | DAM_LOSE_TURN)) != 0) {
        // Losing a turn is used up by the turn it costs; unconscious and dead stay set.
        data->results &= ~DAM_LOSE_TURN;
    } else {
        // A maximum of 8 with a request bonus of 2 gives 10 points on the first turn and 8
        // afterwards, when gcsd is null. A resumed turn keeps the points it was saved with.
        if (!resuming)
            data->ap = stat_level(critter, STAT_MAXIMUM_ACTION_POINTS) + (gcsd != nullptr ? gcsd->actionPointsBonus : 0);
        if (critter == obj_dude) {
            kb_clear();
            game_bar_update_ac(true);
            // Two free moves for each level of the perk, so level 2 gives 4. They are set back to
            // 0 when the turn ends.
            combat_free_move = 2 * perk_level(PERK_BONUS_MOVE);
            update_player_points();
        } else {
            soundUpdate();
        }
        bool skip = false;
        if (critter->sid != -1) {
            scr_set_ext_param(critter->sid, 4);
            ProcRun run = scr_run_obj_proc(critter, SCRIPT_PROC_COMBAT, nullptr, nullptr);
            if (game_user_wants_to_quit == QUIT_REQUEST_LEAVE_COMBAT)
                return -1;
            if (!run.self_lives)
                return turn_of_the_gone();
            // A script that overrides the turn replaces standing up and the player's or the AI's
            // actions, but its animations are still waited for below.
            skip = run.overridden();
        }
        if (!skip) {
            if (!resuming && critter_is_prone(critter)) {
                stand_up(critter);
                critter = obj_from_handle(self);
                if (critter == nullptr)
                    return turn_of_the_gone();
            }
            if (critter == obj_dude) {
                if (player_turn(resuming) == -1)
                    return -1;
            } else {
                // The outline that shows whose turn it is must reach the screen before the turn plays.
                bool wasOff = (critter->outline & OUTLINE_DISABLED) != 0;
                Rect rect;
                if (obj_turn_on_outline(critter, &rect) == 0 && wasOff)
                    tile_refresh_rect(&rect, critter->elevation);
                if (combat_test_hooks != nullptr && combat_test_hooks->turn != nullptr)
                    combat_test_hooks->turn(critter);
                else
                    combat_ai(critter, gcsd != nullptr ? obj_from_handle(gcsd->defender) : nullptr);
            }
        }
        // Damage is applied as the last animation finishes, so the critter can only be looked up
        // reliably after this wait.
        combat_turn_run();
        critter = obj_from_handle(self);
        if (critter == nullptr)
            return turn_of_the_gone();
        if (critter == obj_dude) {
            end_player_turn_display();
        } else {
            obj_turn_off_outline(critter, nullptr);
        }
        data = &critter->data.critter.combat;
    }
    data->damageLastTurn = 0;
    // The fight also stops when the player has left its elevation by the end of the player's own
    // turn.
    if (critter_is_dead(obj_dude) || (critter == obj_dude && critter->elevation != combat_elev))
        return -1;
    combat_free_move = 0;
    return 0;
}

// Higher sequence first, then higher luck.
static bool compare_faster(Object* a, Object* b)
{
    int sa = stat_level(a, STAT_SEQUENCE);
    int sb = stat_level(b, STAT_SEQUENCE);
    if (sa != sb)
        return sa > sb;
    // Equal speed and luck give false both ways, as std::sort requires; the order of such a pair
    // is unspecified.
    return stat_level(a, STAT_LUCK) > stat_level(b, STAT_LUCK);
}

static void end_of_round()
{
    // Joining: the bystander zone is re-read after every change.
    for (int i = list_com; i < list_com + list_noncom; i++) {
        Object* critter = combat_list_obj(i);
        if (!combatai_want_to_join(critter))
            continue;
        // The question ran the background process, which may have taken others out of the list.
        int at = list_index(critter);
        if (at < list_com)
            continue;
        i = at;
        critter->data.critter.combat.maneuver = 0;
        // The slots from list_com up to i hold bystanders already asked. With list_com at 2 and
        // the joiner at 4, the one in slot 2 moves to 4, behind the walk, and is not asked twice.
        swap_slots(i, list_com);
        list_com++;
        list_noncom--;
        if (critter != obj_dude) {
            // Its turn may take others out of the list: the walk goes on from where the bystanders now stand.
            combat_walk_slot = i;
            combat_turn(critter, false);
            i = combat_walk_slot;
            combat_walk_slot = -1;
        }
    }
    // The dead move past the bystanders.
    for (int i = 0; i < list_com;) {
        if ((combat_list_obj(i)->data.critter.combat.results & DAM_DEAD) == 0) {
            i++;
            continue;
        }
        ObjectHandle dead = combat_list[i];
        // Three combatants A, B, C and bystanders D, E, with B dead: C fills B's slot, E fills C's
        // and B goes last, giving A, C, then E, D, then B. list_com drops to 2 and list_noncom
        // stays 2. The index stays put so that the critter moved in is checked too.
        combat_list[i] = combat_list[list_com - 1];
        combat_list[list_com - 1] = combat_list[list_com + list_noncom - 1];
        combat_list[list_com + list_noncom - 1] = dead;
        list_com--;
    }
    // Those knocked out or disengaging become bystanders.
    for (int i = 0; i < list_com;) {
        Object* critter = combat_list_obj(i);
        CombatData* data = &critter->data.critter.combat;
        // The player stays a combatant even when knocked out; combat_should_end ends a fight whose
        // combatants do not include the player.
        if (critter == obj_dude || ((data->results & DAM_KNOCKED_OUT) == 0 && data->maneuver != 2)) {
            i++;
            continue;
        }
        data->maneuver &= ~0x1;
        // With A, B, C fighting and A knocked out, the swap gives C, B, A, and the boundary moves
        // in front of A.
        swap_slots(i, list_com - 1);
        list_com--;
        list_noncom++;
    }
    // Only the combatants are sorted, after the others have left that part of the list; the
    // comparison needs live objects.
    std::sort(combat_list, combat_list + list_com,
        [](ObjectHandle a, ObjectHandle b) { return compare_faster(obj_from_handle(a), obj_from_handle(b)); });
    inc_game_time_in_seconds(5);
}

static bool combat_should_end()
{
    if (list_com <= 1)
        return true;
    int i = 0;
    while (i < list_com && combat_list_obj(i) != obj_dude)
        i++;
    if (i == list_com)
        return true;
    for (i = 0; i < list_com; i++) {
        if (combat_is_hostile(combat_list_obj(i)))
            return false;
    }
    return true;
}

void combat(STRUCT_664980* request)
{
    // The sides as the request names them now; either may be gone (null) by the time it is served.
    Object* attacker = request != nullptr ? obj_from_handle(request->attacker) : nullptr;
    Object* defender = request != nullptr ? obj_from_handle(request->defender) : nullptr;
    if (request != nullptr) {
        // A side that is gone does not count as away, so the request is refused only when both
        // sides exist and both are on other elevations.
        bool attacker_away = attacker != nullptr && attacker->elevation != map_elevation;
        bool defender_away = defender != nullptr && defender->elevation != map_elevation;
        if (attacker_away && defender_away)
            return;
    }
    anim_stop();
    // Stopped sequences apply the damage they carry, whose procedures may destroy either side.
    if (request != nullptr) {
        attacker = obj_from_handle(request->attacker);
        defender = obj_from_handle(request->defender);
    }
    combat_elev = map_elevation;
    int index = 0;
    if (!combat_running()) {
        start_running();
        int next = 0;
        if (request != nullptr) {
            next = bring_forward(attacker, next);
            next = bring_forward(defender, next);
            if (attacker != obj_dude && defender != obj_dude)
                next = bring_forward(obj_dude, next);
            // With six critters and a player who is neither side, attacker, defender and player
            // take slots 0 to 2, leaving 3 combatants and 3 bystanders.
            list_com = next;
            list_noncom -= next;
            if (attacker != nullptr)
                critter_set_who_hit_me(attacker, defender);
            if (defender != nullptr)
                critter_set_who_hit_me(defender, attacker);
            // The pointer is kept, not a copy, so the request must outlive this call's first turn.
            gcsd = request;
        } else {
            // Without a request the player starts alone; others come in when end_of_round asks
            // them to join.
            next = bring_forward(obj_dude, 0);
            list_com = next;
            list_noncom -= next;
            gcsd = nullptr;
        }
    } else {
        // A loaded combat resumes with the player's turn, which may take anyone out of the list: the round goes
        // on with whoever then follows the player.
        int player = list_index(obj_dude);
        gcsd = nullptr;
        if (player == -1) {
            combat_stop();
            return;
        }
        combat_walk_slot = player;
        int result = combat_turn(obj_dude, true);
        index = combat_walk_slot + 1;
        combat_walk_slot = -1;
        if (result == -1) {
            combat_stop();
            return;
        }
    }
    for (;;) {
        while (index < list_com) {
            // The turn may take anyone out of the list, itself included: the walk goes on with whoever follows.
            combat_walk_slot = index;
            int result = combat_turn(combat_list_obj(index), false);
            int next = combat_walk_slot + 1;
            combat_walk_slot = -1;
            if (result == -1 || combat_ending_guy != OBJ_HANDLE_NONE) {
                if (index < list_com) {
                    combat_stop();
                    return;
                }
                break;
            }
            // The request's bonus and its named defender hold for the first turn only.
            gcsd = nullptr;
            index = next;
        }
        end_of_round();
        // Tested after end_of_round, so bystanders who have just joined can keep the fight going.
        if (combat_should_end())
            break;
        index = 0;
    }
    combat_stop();
}

// ---- the player's requests ----

void combat_end()
{
    // On another elevation the player leaves without the hostile critters being asked.
    if (obj_dude->elevation != combat_elev) {
        combat_state |= COMBAT_STATE_END_REQUESTED;
        return;
    }
    for (int i = 0; i < list_com; i++) {
        Object* critter = combat_list_obj(i);
        if (critter == obj_dude || !combat_is_hostile(critter))
            continue;
        // One hostile combatant unwilling to stop is enough to refuse, as is one hostile bystander
        // willing to join in the loop below.
        if (!combatai_want_to_stop(critter)) {
            if (const char* text = combat_message(103))
                game_monitor_print(text);
            return;
        }
    }
    for (int i = list_com; i < list_com + list_noncom; i++) {
        Object* critter = combat_list_obj(i);
        if (combat_is_hostile(critter) && combatai_want_to_join(critter)) {
            if (const char* text = combat_message(103))
                game_monitor_print(text);
            return;
        }
    }
    combat_state |= COMBAT_STATE_END_REQUESTED;
}

void combat_end_turn()
{
    // Ends the input loop of player_turn, and the next combatant follows; the fight itself goes
    // on.
    combat_state &= ~COMBAT_STATE_PLAYER_INPUT;
}

static void print_numbered(int number)
{
    if (const char* text = combat_message(number))
        game_monitor_print(text);
}

// Returns -1 only when the interface bar offers no attack; a refused shot prints its reason and
// returns 0 like a successful one.
int combat_attack_this(Object* target)
{
    if (target == nullptr || (combat_state & COMBAT_STATE_PLAYER_INPUT) == 0)
        return 0;
    int hit_mode;
    bool aimed;
    if (game_bar_get_attack(&hit_mode, &aimed) == -1)
        return -1;
    if (critter_is_dead(target))
        return 0;
    switch (combat_check_bad_shot(obj_dude, target, hit_mode, aimed)) {
    case 1: {
        print_numbered(101);
        Object* weapon = item_hit_with(obj_dude, hit_mode);
        if (char* name = gsnd_build_weapon_sfx_name(2, weapon, hit_mode, nullptr))
            gsound_play_sfx_file(name);
        return 0;
    }
    case 2:
        print_numbered(102);
        return 0;
    case 3: {
        if (const char* text = combat_message(100)) {
            char line[280];
            message_format_int(line, sizeof(line), text, item_w_mp_cost(obj_dude, hit_mode, aimed));
            game_monitor_print(line);
        }
        return 0;
    }
    case 5:
        print_numbered(104);
        return 0;
    case 6:
        print_numbered(106);
        return 0;
    case 7:
        print_numbered(105);
        return 0;
    default:
        break;
    }
    if (!combat_running()) {
        // Static because combat() keeps the pointer in gcsd. No blow is struck here: combat() runs
        // the whole fight before returning, and the player's first turn calls this function again
        // with combat running.
        static STRUCT_664980 request;
        request = {obj_handle(obj_dude), obj_handle(target), 0, 0, 0, 0, INT_MAX, 0, 0, 0};
        combat(&request);
        return 0;
    }
    // An aimed attack goes through the window, which carries out the attack itself once a location
    // is picked and does nothing when cancelled.
    if (aimed)
        combat_called_shot(target, hit_mode);
    else
        combat_attack(obj_dude, target, hit_mode, HIT_LOCATION_UNCALLED);
    return 0;
}

} // namespace drovane
