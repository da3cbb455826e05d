// The animations of violence: attacks, explosions at a tile and damage dealt by scripts.
#include "game/rules/actions.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/base/config.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/roll.h"
#include "game/rules/trait.h"
#include "game/shell/gconfig.h"
#include "game/sound/gsound.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/path.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"

namespace drovane {

bool action_in_explode = false;

namespace {

constexpr int ANIM_STAND = 0;
constexpr int ANIM_DODGE = 13;
constexpr int ANIM_HIT_FRONT = 14;
constexpr int ANIM_HIT_BACK = 15;
constexpr int ANIM_PUNCH = 16;
constexpr int ANIM_KICK = 17;
constexpr int ANIM_THROW = 18;
constexpr int ANIM_FALL_BACK = 20;
constexpr int ANIM_FALL_FRONT = 21;
constexpr int ANIM_BIG_HOLE = 23;
constexpr int ANIM_COLLAPSE = 29;
constexpr int ANIM_BURNED_TO_NOTHING = 30;
constexpr int ANIM_EXPLODED_TO_NOTHING = 31;
constexpr int ANIM_FIRE_DANCE = 33;
constexpr int ANIM_BLOODY_BACK = 34;
constexpr int ANIM_BLOODY_FRONT = 35;
constexpr int ANIM_STAND_FROM_FRONT = 36;
constexpr int ANIM_STAND_FROM_BACK = 37;
constexpr int ANIM_THRUST = 41;
constexpr int ANIM_SWING = 42;
constexpr int ANIM_POINT = 43;
constexpr int ANIM_UNPOINT = 44;
constexpr int ANIM_SINGLE = 45;
constexpr int ANIM_FLAME = 47;
constexpr int ANIM_WALK = 1;

constexpr int MISC_EXPLOSION = 10;
// Art of the script damage source, and the scenery whose kills leave nothing.
constexpr int FID_SCRIPT_DAMAGE = 0x20001F5;
constexpr int PID_BURNING_SCENERY = 0x20001EB;

const int death_3[7] = {25, 28, 33, 32, 30, 20, 31};
const int death_2[7] = {26, 28, 24, 24, 27, 20, 23};

ActionExplodeFunc explode_hook = nullptr;

int violence_level()
{
    int level;
    if (!config_get_value(&game_config, "preferences", "violence_level", &level)) {
        return 3;
    }
    return level;
}

int critter_fid(Object* critter, int anim, int weapon)
{
    return art_id(OBJ_TYPE_CRITTER, fid_index(critter->fid), anim, weapon, (critter->rotation & 7) + 1);
}

bool has_art(Object* critter, int anim)
{
    return art_exists(critter_fid(critter, anim, fid_weapon_code(critter->fid))) != 0;
}

// The sound builders answer in one shared buffer: a copy keeps a name while the next is built.
struct SoundName {
    char text[16];
    explicit SoundName(const char* name)
    {
        std::snprintf(text, sizeof(text), "%s", name != nullptr ? name : "");
    }
};

void play(Object* object, const SoundName& name, int delay)
{
    register_object_play_sfx(object, name.text, delay);
}

void play_character(Object* critter, int anim, int kind, int delay)
{
    SoundName name(gsnd_build_character_sfx_name(critter, anim, kind));
    play(critter, name, delay);
}

int call_show_death(void* critter, void* anim)
{
    return show_death(static_cast<Object*>(critter), static_cast<int>(reinterpret_cast<intptr_t>(anim)));
}

int call_internal_destroy(void* item, void* /*unused*/)
{
    obj_destroy(static_cast<Object*>(item));
    return 0;
}

int call_obj_drop(void* critter, void* item)
{
    return obj_drop(static_cast<Object*>(critter), static_cast<Object*>(item));
}

// The death of a fall, in the direction of the hit.
int plain_fall(bool front)
{
    return front ? ANIM_FALL_BACK : ANIM_FALL_FRONT;
}

// Knockback and, when violence allows, the bloody fall; the death code.
int knockback_death(Object* victim, int anim, int distance, int rotation, int delay, int violence)
{
    action_knockback(victim, &anim, distance, rotation, delay);
    if (violence != 0) {
        int bloody = anim == ANIM_FALL_BACK ? ANIM_BLOODY_BACK : ANIM_BLOODY_FRONT;
        if (has_art(victim, bloody)) {
            register_object_animate(victim, bloody, -1);
            anim = bloody;
        }
    }
    return anim;
}

// The death animation played where the victim stands; the death code.
int play_death(Object* victim, int anim, int delay, int violence)
{
    play_character(victim, anim, 3, delay);
    anim = pick_fall(victim, anim);
    register_object_animate(victim, anim, 0);
    if ((anim == ANIM_FALL_BACK || anim == ANIM_FALL_FRONT) && violence != 0) {
        int bloody = anim == ANIM_FALL_BACK ? ANIM_BLOODY_BACK : ANIM_BLOODY_FRONT;
        if (has_art(victim, bloody)) {
            register_object_animate(victim, bloody, -1);
            anim = bloody;
        }
    }
    return anim;
}

// Burning victims run a few hexes in a straight line before they collapse; the death code.
int running_death(Object* victim, int delay)
{
    play_character(victim, ANIM_FIRE_DANCE, 0, delay);
    register_object_animate(victim, ANIM_FIRE_DANCE, 0);
    int distance = roll_random(2, 5);
    int direction = roll_random(0, 5);
    for (int n = distance; n > 0; n--) {
        int tile = tile_num_in_direction(victim->tile, direction, n);
        Object* blocker = nullptr;
        make_straight_path(victim, victim->tile, tile, nullptr, &blocker, 4);
        if (blocker == nullptr) {
            register_object_turn_towards(victim, tile);
            register_object_move_straight_to_tile(victim, tile, victim->elevation, ANIM_FIRE_DANCE, 0);
            break;
        }
    }
    play_character(victim, ANIM_COLLAPSE, 0, -1);
    register_object_animate(victim, ANIM_COLLAPSE, 0);
    return ANIM_COLLAPSE;
}

// The fallback death: a plain fall, knocked back when the hit carries the victim.
int fallback_death(Object* victim, bool front, int distance, int rotation, int delay, int violence)
{
    int anim = front || has_art(victim, ANIM_FALL_FRONT) ? ANIM_FALL_BACK : ANIM_FALL_FRONT;
    if (distance > 0) {
        return knockback_death(victim, anim, distance, rotation, delay, violence);
    }
    return play_death(victim, anim, delay, violence);
}

// The death code a weapon's kill chooses from the tables.
int table_death(Object* victim, Object* attacker, Object* weapon, int damage, int attackAnim, bool front, int violence)
{
    int type = item_w_damage_type(weapon);
    if (type < 0 || type > 6) {
        type = 0;
    }
    bool heavy = attacker == obj_dude && trait_level(8) != 0;
    int fall = plain_fall(front);
    int anim;
    if (attackAnim == ANIM_PUNCH || attackAnim == ANIM_KICK || attackAnim == ANIM_THRUST || attackAnim == ANIM_SWING
        || attackAnim == ANIM_THROW) {
        return heavy && violence == 3 ? ANIM_BIG_HOLE : fall;
    }
    if (attackAnim == ANIM_SINGLE && type == 0) {
        return violence == 3 && (damage > 44 || heavy) ? ANIM_BIG_HOLE : fall;
    }
    if (violence <= 1) {
        return fall;
    }
    if (violence == 2) {
        anim = damage > 14 || heavy ? death_2[type] : fall;
    } else if (damage > 44 || heavy) {
        if (has_art(victim, death_3[type])) {
            anim = death_3[type];
        } else {
            anim = death_3[type] == ANIM_FALL_BACK ? fall : death_2[type];
        }
    } else if (damage > 14) {
        anim = death_2[type];
    } else {
        anim = fall;
    }
    if (anim == ANIM_FALL_BACK && !front) {
        anim = ANIM_FALL_FRONT;
    }
    return anim;
}

} // namespace

void action_set_explode_hook(ActionExplodeFunc func)
{
    explode_hook = func;
}

int pick_fall(Object* critter, int anim)
{
    if (anim == ANIM_FALL_FRONT) {
        for (int n = 1; n <= 2; n++) {
            if (obj_blocking_at(critter, tile_num_in_direction(critter->tile, critter->rotation, n), critter->elevation) != nullptr) {
                return ANIM_FALL_BACK;
            }
        }
        return has_art(critter, ANIM_FALL_FRONT) ? ANIM_FALL_FRONT : ANIM_FALL_BACK;
    }
    if (anim == ANIM_FALL_BACK) {
        int behind = (critter->rotation + 3) % 6;
        bool free = true;
        for (int n = 1; n <= 2; n++) {
            if (obj_blocking_at(critter, tile_num_in_direction(critter->tile, behind, n), critter->elevation) != nullptr) {
                free = false;
            }
        }
        if (free) {
            return ANIM_FALL_BACK;
        }
        return has_art(critter, ANIM_FALL_FRONT) ? ANIM_FALL_FRONT : ANIM_FALL_BACK;
    }
    return anim;
}

int action_blood(Object* critter, int anim, int delay)
{
    if (violence_level() == 0 || (anim != ANIM_FALL_BACK && anim != ANIM_FALL_FRONT)) {
        return anim;
    }
    int bloody = anim == ANIM_FALL_BACK ? ANIM_BLOODY_BACK : ANIM_BLOODY_FRONT;
    if (!has_art(critter, bloody)) {
        return anim;
    }
    register_object_animate(critter, bloody, delay);
    return bloody;
}

int action_knockback(Object* critter, int* anim, int distance, int rotation, int delay)
{
    if (*anim == ANIM_FALL_FRONT && !has_art(critter, ANIM_FALL_FRONT)) {
        *anim = ANIM_FALL_BACK;
    }
    int hexes = distance;
    int tile = critter->tile;
    for (int k = 1; k <= distance; k++) {
        int next = tile_num_in_direction(critter->tile, rotation, k);
        if (obj_blocking_at(critter, next, critter->elevation) != nullptr) {
            hexes = k - 2;
            break;
        }
    }
    if (hexes > 0) {
        tile = tile_num_in_direction(critter->tile, rotation, hexes);
    }
    play_character(critter, *anim, 1, delay);
    if (hexes > 0) {
        register_object_animate_and_move_straight(critter, tile, critter->elevation, *anim, 0);
        return tile;
    }
    register_object_animate(critter, *anim, 0);
    return critter->tile;
}

void show_damage_to_object(Object* victim, int damage, int flags, Object* weapon, bool front, int knockback, int rotation,
    int attackAnim, Object* attacker, int delay)
{
    int violence = violence_level();
    int fall = plain_fall(front);
    int death = -1;
    bool killed = (flags & 0x80) != 0;
    if (critter_is_prone(victim)) {
        if (!killed || (victim->data.critter.combat.results & 0x80) != 0) {
            return;
        }
        int current = fid_anim_code(victim->fid);
        death = current;
        if (violence != 0 && (current == ANIM_FALL_BACK || current == ANIM_FALL_FRONT)) {
            int bloody = current == ANIM_FALL_BACK ? ANIM_BLOODY_BACK : ANIM_BLOODY_FRONT;
            if (has_art(victim, bloody)) {
                register_object_animate(victim, bloody, delay);
                death = bloody;
            }
        }
    } else if (!killed) {
        if ((flags & 0x3) != 0) {
            play_character(victim, fall, 0, delay);
            if (knockback > 0) {
                action_knockback(victim, &fall, knockback, rotation, 0);
            } else {
                register_object_animate(victim, pick_fall(victim, fall), 0);
            }
        } else if ((flags & 0x400) != 0 && has_art(victim, ANIM_FIRE_DANCE)) {
            register_object_animate(victim, ANIM_FIRE_DANCE, delay);
            register_object_change_fid(victim, critter_fid(victim, ANIM_STAND, fid_weapon_code(victim->fid)), -1);
        } else if (knockback > 0) {
            int anim = fall;
            action_knockback(victim, &anim, knockback, rotation, delay);
            register_object_animate(victim, anim == ANIM_FALL_BACK ? ANIM_STAND_FROM_BACK : ANIM_STAND_FROM_FRONT, -1);
        } else {
            int anim = front || !has_art(victim, ANIM_HIT_BACK) ? ANIM_HIT_FRONT : ANIM_HIT_BACK;
            play_character(victim, anim, 0, delay);
            register_object_animate(victim, anim, 0);
        }
    } else {
        // Killed standing: choose the death.
        int anim = -1;
        bool direct = false;
        if (attacker != nullptr && attacker->fid == art_id(OBJ_TYPE_MISC, MISC_EXPLOSION, 0, 0, 0)) {
            if (violence > 2 && has_art(victim, ANIM_EXPLODED_TO_NOTHING)) {
                anim = ANIM_EXPLODED_TO_NOTHING;
                direct = true;
            }
        } else if (attacker != nullptr && attacker->pid == PID_BURNING_SCENERY) {
            if (violence > 2 && has_art(victim, ANIM_BURNED_TO_NOTHING)) {
                anim = ANIM_BURNED_TO_NOTHING;
                direct = true;
            }
        } else if (attacker != nullptr && attacker->fid == FID_SCRIPT_DAMAGE) {
            if (violence > 2) {
                anim = attackAnim;
            }
        } else if (victim->pid == 0x1000031 || victim->pid == 0x1000032 || victim->pid == 0x1000017) {
            if (violence > 1 && has_art(victim, ANIM_EXPLODED_TO_NOTHING)) {
                anim = ANIM_EXPLODED_TO_NOTHING;
                direct = true;
            }
        } else {
            anim = table_death(victim, attacker, weapon, damage, attackAnim, front, violence);
        }
        if (direct) {
            death = play_death(victim, anim, delay, violence);
        } else if (anim == -1 || !has_art(victim, anim)) {
            death = fallback_death(victim, front, knockback, rotation, delay, violence);
        } else if (anim == ANIM_FIRE_DANCE) {
            death = running_death(victim, delay);
        } else if ((anim == ANIM_FALL_BACK || anim == ANIM_FALL_FRONT) && knockback > 0) {
            death = knockback_death(victim, anim, knockback, rotation, delay, violence);
        } else {
            death = play_death(victim, anim, delay, violence);
        }
    }

    if (weapon != nullptr) {
        if ((flags & 0x1000) != 0) {
            register_object_must_call(victim, weapon, call_obj_drop, -1);
            register_object_change_fid(weapon, art_id(OBJ_TYPE_MISC, MISC_EXPLOSION, 0, 0, 0), 0);
            register_object_animate_and_hide(weapon, ANIM_STAND, 0);
            SoundName name(gsnd_build_weapon_sfx_name(4, weapon, 2, victim));
            play(weapon, name, 0);
            register_object_must_erase(weapon);
        } else if ((flags & 0x2000) != 0) {
            register_object_must_call(weapon, nullptr, call_internal_destroy, -1);
        } else if ((flags & 0x4000) != 0) {
            register_object_must_call(victim, weapon, call_obj_drop, -1);
        }
    }
    if (killed) {
        register_object_must_call(victim, reinterpret_cast<void*>(static_cast<intptr_t>(death)), call_show_death, -1);
    }
}

int show_death(Object* critter, int anim)
{
    Rect rect;
    obj_bound(critter, &rect);
    if (critter->pid != 0x1000031 && critter->pid != 0x1000032 && critter->pid != 0x1000008) {
        critter->flags |= OBJECT_NO_BLOCK;
        Rect flat;
        if (obj_toggle_flat(critter, &flat) == 0) {
            rect_min_bound(&rect, &flat, &rect);
        }
    }
    Rect outline;
    if (obj_turn_off_outline(critter, &outline) == 0) {
        rect_min_bound(&rect, &outline, &rect);
    }
    if ((anim == ANIM_BURNED_TO_NOTHING || anim == ANIM_EXPLODED_TO_NOTHING) && critter->pid != 0x1000031
        && critter->pid != 0x1000032 && critter->pid != 0x1000017) {
        item_drop_all(critter, critter->tile);
    }
    tile_refresh_rect(&rect, critter->elevation);
    return 0;
}


// pending: damages everything around the tile and plays the explosion when animated.
int action_explode(int tile, int elevation, int minDamage, int maxDamage, Object* source, bool animated)
{
    if (explode_hook != nullptr)
        return explode_hook(tile, elevation, minDamage, maxDamage, source, animated);
    return 0;
}

} // namespace drovane
