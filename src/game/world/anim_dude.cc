// The player's walks and runs to the hex under the mouse, idle fidgets and standing up.
// Up the layers: the player's moves spend action points and roll perks and stats.
#include "game/world/anim_local.h"

#include "game/world/art.h"
#include "game/rules/combat.h"
#include "game/base/config.h"
#include "game/rules/critter.h"
#include "game/base/game_config.h"
#include "game/base/game_shared.h"
#include "game/sound/gsound.h"
#include "game/base/game_bar.h"
#include "game/rules/item.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/rules/perk.h"
#include "game/rules/roll.h"
#include "game/rules/stat.h"
#include "game/world/tile.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/rect.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/vxw95.h"

namespace drovane {

namespace {

// Turns the mouse position into orders for the player's critter and makes idle critters fidget, by
// registering short sequences that the playbacks then carry out. A walk or run first goes through
// check_move, which picks the hex and, out of combat, may end the sequence the player is in so
// that the new one can take over. Then a sequence is opened, given its step and closed. The last
// walk target decides between walking and running. Fidgets keep their own clock and pick one
// candidate at random.
constexpr int FIDGET_CANDIDATES = 100;

// The hex of the last walk order: a second click there runs. Never reset.
int lastDestination = -2;

// Wait until the next fidget, counted from last_time. Starting at 0, it lets the first one through
// as soon as the background clock has moved.
int next_time = 0;
uint32_t last_time = 0;
Object* fidget_ptr[FIDGET_CANDIDATES];

int mouse_tile()
{
    int x;
    int y;
    mouse_get_position(&x, &y);
    return tile_num(x, y, map_elevation);
}

int run_to(int hex, int ap)
{
    if (perk_level(PERK_SILENT_RUNNING) == 0) {
        pc_flag_off(0);
    }
    register_begin(ANIMATION_REQUEST_RESERVED);
    register_object_run_to_tile(obj_dude, hex, obj_dude->elevation, ap, 0);
    return register_end();
}

} // namespace

int check_move(int* ap)
{
    int hex = mouse_tile();
    if (hex == -1) {
        return -1;
    }

    if (combat_running()) {
        // An *ap of -1 means no limit, so there is nothing to reserve from. Otherwise the attack's
        // cost comes off first and the move may use the rest: 8 points with an attack of 5 leave
        // 3, while 5 with 5 refuses the order.
        if (*ap != -1 && (keys[224] != 0 || keys[228] != 0)) {
            int hit_mode;
            bool aimed;
            // With no attack in the active hand nothing is reserved.
            if (game_bar_get_attack(&hit_mode, &aimed) == 0) {
                *ap -= item_mp_cost(obj_dude, hit_mode, aimed);
                if (*ap <= 0) {
                    return -1;
                }
            }
        }
    } else {
        bool interrupt = true;
        configGetBool(&game_config, "system", "interrupt_walk", &interrupt);
        if (interrupt) {
            for (int slot = 0; slot < ANIMATION_SEQUENCE_LIST_CAPACITY; slot++) {
                AnimationSequence* seq = &anim_set[slot];
                if (seq->currentStep == ANIMATION_STEP_NONE) {
                    continue;
                }
                bool mine = false;
                // Call steps are passed over because their object field holds a callback argument;
                // the player named there does not make it a sequence that moves the player.
                for (int i = 0; i < seq->count && !mine; i++) {
                    mine = anim_arg_object(seq->steps[i].object) == obj_dude && seq->steps[i].kind != ANIM_KIND_CALL;
                }
                if (mine) {
                    if ((seq->flags & ANIM_SEQ_PRIORITY) == 0) {
                        anim_set_end(slot);
                    }
                    break;
                }
            }
        }
    }
    return hex;
}

int dude_move(int ap)
{
    int hex = check_move(&ap);
    if (hex == -1) {
        return -1;
    }
    if (hex == lastDestination) {
        return run_to(hex, ap);
    }
    // Remembered before the registration, so a repeat click on this hex runs even when the walk
    // itself was refused.
    lastDestination = hex;
    if (register_begin(ANIMATION_REQUEST_RESERVED) == -1) {
        return -1;
    }
    register_object_move_to_tile(obj_dude, hex, obj_dude->elevation, ap, 0);
    return register_end();
}

int dude_run(int ap)
{
    int hex = check_move(&ap);
    if (hex == -1) {
        return -1;
    }
    return run_to(hex, ap) == -1 ? -1 : 0;
}

void dude_fidget()
{
    if (game_user_wants_to_quit != QUIT_REQUEST_NONE || combat_running() || vcr_status() != VCR_STATE_IDLE) {
        return;
    }
    if (obj_dude == nullptr || (obj_dude->flags & OBJECT_HIDDEN) != 0) {
        return;
    }
    uint32_t now = get_bk_time();
    if (elapsed_tocks(now, last_time) <= static_cast<uint32_t>(next_time)) {
        return;
    }
    last_time = now;

    int count = 0;
    for (Object* object = obj_find_first_at(obj_dude->elevation); object != nullptr && count < FIDGET_CANDIDATES;
         object = obj_find_next_at()) {
        if ((object->flags & OBJECT_HIDDEN) != 0 || fid_type(object->fid) != OBJ_TYPE_CRITTER || fid_anim_code(object->fid) != 0
            || critter_is_dead(object)) {
            continue;
        }
        Rect bounds;
        Rect visible;
        obj_bound(object, &bounds);
        if (rect_inside_bound(&bounds, &scr_size, &visible) == -1) {
            continue;
        }
        fidget_ptr[count++] = object;
    }

    if (count == 0) {
        next_time = 7000 + roll_random(0, 3000);
        return;
    }

    Object* object = fidget_ptr[roll_random(0, count - 1)];
    if (register_begin(0x201) == 0) {
        bool voiced = object == obj_dude;
        // The player's own fidget has a voice. Another critter needs an art name starting with m
        // and must be nearer than twice the player's stat 1: with a level of 5, at a distance
        // below 10.
        if (!voiced) {
            // Art past the end of the list has no name, and so no voice.
            char name[16];
            voiced = art_get_base_name(OBJ_TYPE_CRITTER, fid_index(object->fid), name) == 0
                && (name[0] == 'm' || name[0] == 'M') && obj_dist(object, obj_dude) < 2 * stat_level(obj_dude, 1);
        }
        if (voiced) {
            register_object_play_sfx(object, gsnd_build_character_sfx_name(object, 0, 0), 0);
        }
        register_object_animate(object, 0, 0);
        register_end();
    }

    // The more candidates, the shorter the wait, before up to 3000 is added at random: 1 critter
    // gives 20, capped to 7 and so 7000; 4 give 5000; 21 or more divide to 0 and get 1000.
    int seconds = 20 / count;
    int base = seconds == 0 ? 1000 : (seconds < 7 ? seconds : 7) * 1000;
    next_time = base + roll_random(0, 3000);
}

void dude_standup(Object* critter)
{
    if (critter == nullptr) {
        return;
    }
    bool opened = false;
    // With a registration already open, the step joins it, and register_end below closes and
    // starts that sequence, so its opener can add nothing after this call.
    if (curr_anim_set == -1) {
        opened = register_begin(ANIMATION_REQUEST_RESERVED) == 0;
    } else {
        opened = true;
    }
    if (opened) {
        int anim = fid_anim_code(critter->fid) == 20 ? 37 : 36;
        register_object_animate(critter, anim, 0);
        register_end();
    }
    critter->data.critter.combat.results &= ~0x02;
}

} // namespace drovane
