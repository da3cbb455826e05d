// The animations of violence: attacks, explosions at a tile and damage dealt by scripts.
// Up the layers: attacks run scripts' procedures.
#include "game/rules/actions.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/base/config.h"
#include "game/rules/combat.h"
#include "game/rules/combat_ai.h"
#include "game/rules/combat_local.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/roll.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/scripts/scripts.h"
#include "game/base/game_shared.h"
#include "game/base/game_ui.h"
#include "game/base/game_config.h"
#include "game/base/game_bar.h"
#include "game/sound/gsound.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/path.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"

namespace drovane {

// Raised by action_explode just before it builds its sequence and lowered by the sequence's last
// step, or at once when the sequence cannot start. While it is set a second animated explosion is
// answered with -2; one without animation ignores it. action_explode also reads it after
// register_end to learn whether its attack record still exists.
bool action_in_explode = false;

namespace {

// Codes that critter_fid builds into an art identifier; the death tables below hold the same codes
// as bare numbers. The falls pair with later codes: 20 with the bloody 34 and with getting up by
// 37, 21 with the bloody 35 and with getting up by 36.
constexpr int ANIM_STAND = 0;
constexpr int ANIM_DODGE = 13;
constexpr int ANIM_HIT_FRONT = 14;
constexpr int ANIM_HIT_BACK = 15;
constexpr int ANIM_PUNCH = 16;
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

// This art doubles as a mark: show_damage_to_object recognises an explosion by comparing the
// attacker's fid with the one made from this number, so action_explode and that test have to use
// the same value.
constexpr int MISC_EXPLOSION = 10;
// Art of the script damage source, and the scenery whose kills leave nothing.
constexpr int FID_SCRIPT_DAMAGE = 0x20001F5;
constexpr int PID_BURNING_SCENERY = 0x20001EB;

// Death codes by damage type 0 to 6. table_death takes this row at violence 3 for heavy damage,
// and action_dmg passes an entry of it as the attack animation. Type 2 gives 33 here, which sends
// the victim through running_death.
const int death_3[7] = {25, 28, 33, 32, 30, 20, 31};
// The milder row: for damage above 14 at violence 2, for 15 to 44 at violence 3, and as the
// substitute when the victim has no art for the code of death_3.
const int death_2[7] = {26, 28, 24, 24, 27, 20, 23};

ActionExplodeFunc explode_hook = nullptr;
ActionAttackFunc attack_hook = nullptr;

// A missing setting counts as 3, the fullest level. In this code 0 leaves out the bloody falls, 1
// adds them but keeps weapon kills to plain falls, 2 opens death_2, and 3 opens death_3 and the
// explosion and burning deaths.
int violence_level()
{
    int level;
    if (!config_get_value(&game_config, "preferences", "violence_level", &level)) {
        return 3;
    }
    return level;
}

// Keeps the critter's own art index and replaces the animation and weapon codes. The rotation is
// stored one higher than the object holds it, so rotation 2 becomes 3.
int critter_fid(Object* critter, int anim, int weapon)
{
    return art_id(OBJ_TYPE_CRITTER, fid_index(critter->fid), anim, weapon, (critter->rotation & 7) + 1);
}

// Asks for the art with the weapon the critter holds now, the same identifier action_frame_of
// locks, so the answer can differ for one critter once its weapon code changes.
bool has_art(Object* critter, int anim)
{
    return art_exists(critter_fid(critter, anim, fid_weapon_code(critter->fid))) != 0;
}

// A critter plays only the codes its art has: a missing one is left out of the sequence, not an error.
void animate(Object* critter, int anim, int delay)
{
    if (has_art(critter, anim)) {
        register_object_animate(critter, anim, delay);
    }
}

// The sound builders answer in one shared buffer: a copy keeps a name while the next is built.
struct SoundName {
    // Holds 15 characters and the terminator; a longer name is cut, and a null from a builder
    // becomes an empty text.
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
    // The animation code travels through the sequence as a pointer-sized integer and is turned
    // back here; it is never a real address. show_damage_to_object packs it the same way.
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

// The action frame of the critter's art for the code; `missing` when it has no frame file.
int action_frame_of(Object* critter, int anim, int missing)
{
    CacheEntry* handle;
    // A null answer means nothing was locked, so that path returns without an unlock. The frame
    // number is read before the unlock because the art belongs to the cache.
    Art* art = art_ptr_lock(critter_fid(critter, anim, fid_weapon_code(critter->fid)), &handle);
    if (art == nullptr) {
        return missing;
    }
    int frame = art_frame_action_frame(art);
    art_ptr_unlock(handle);
    return frame;
}

bool is_critter(Object* object)
{
    return object != nullptr && fid_type(object->fid) == OBJ_TYPE_CRITTER;
}

// An explosion or script damage whose sequence has still to report it. Its cause is kept by handle, since
// the sequence outlives the call that made it; the objects the attack names are taken out of it by the one
// destroy path (action_forget_object). No sequence names a victim that does not react (one lying down), so
// the record is the only holder that still does.
struct PendingReport {
    // The pending report owns this record from report_pending until report_done frees it, so code
    // that keeps the pointer across a call that may run the report has to check first that the
    // report has not happened.
    Attack* attack;
    ObjectHandle source;
};

std::vector<PendingReport>& reports_pending()
{
    // A local static is built on first use, so it is ready whenever the first report or the first
    // destroyed object arrives.
    static std::vector<PendingReport> pending;
    return pending;
}

// Keeps the report; an object whose destruction is under way is left out of its attack first, since what the
// actions forget of it was forgotten before its destroy procedure, which may be what makes this report.
void report_pending(Attack* attack, ObjectHandle source)
{
    // The names are copied into a list of their own because combat_attack_forget_object changes
    // the very record they come from; walking the extras directly while removing from them could
    // miss one.
    std::vector<Object*> named{attack->attacker, attack->weapon, attack->defender, attack->oops};
    named.insert(named.end(), attack->extras, attack->extras + std::clamp(attack->extrasLength, 0, EXPLOSION_TARGET_COUNT));
    for (Object* object : named) {
        if (object != nullptr && obj_is_dying(object)) {
            combat_attack_forget_object(attack, object);
        }
    }
    reports_pending().push_back(PendingReport{attack, source});
}

PendingReport* pending_of(const Attack* attack)
{
    // The answer points into the vector and is good only until a report is added or removed, which
    // is why call_report_explosion takes the cause out of it before it starts the report.
    for (PendingReport& report : reports_pending()) {
        if (report.attack == attack) {
            return &report;
        }
    }
    return nullptr;
}

void report_done(Attack* attack)
{
    auto& pending = reports_pending();
    // The entry leaves the list before the memory is freed; otherwise action_forget_object would
    // walk into a freed record at the next destroyed object. After this call the caller must not
    // touch the attack.
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                      [attack](const PendingReport& report) { return report.attack == attack; }),
        pending.end());
    mem_free(attack);
}

int call_report_dmg(void* attack, void* /*unused*/)
{
    return report_dmg(static_cast<Attack*>(attack));
}

// The cause is read from the record: a cause destroyed while the explosion plays is no cause, and the damage
// is still reported.
int call_report_explosion(void* attack, void* /*unused*/)
{
    const PendingReport* report = pending_of(static_cast<Attack*>(attack));
    Object* source = report != nullptr ? obj_from_handle(report->source) : nullptr;
    return report_explosion(static_cast<Attack*>(attack), source);
}

int call_finished_explosion(void* /*first*/, void* /*second*/)
{
    // Runs after the report step, so the flag is still up while the damage procedures run, and an
    // animated explosion they ask for is refused with -2.
    action_in_explode = false;
    return 0;
}

int call_explode_scenery(void* explosion, void* /*unused*/)
{
    return combat_explode_scenery(static_cast<Object*>(explosion), nullptr);
}

// The death of a fall, in the direction of the hit.
int plain_fall(bool front)
{
    // A hit from the front throws the victim on its back (20), one from behind on its face (21).
    return front ? ANIM_FALL_BACK : ANIM_FALL_FRONT;
}

// Knockback and, when violence allows, the bloody fall; the death code.
int knockback_death(Object* victim, int anim, int distance, int rotation, int delay, int violence)
{
    // The code goes in by address since the knockback may turn 21 into 20. The blood is picked
    // from the code that comes back, so it matches the fall that was really queued.
    action_knockback(victim, &anim, distance, rotation, delay);
    if (violence != 0) {
        int bloody = anim == ANIM_FALL_BACK ? ANIM_BLOODY_BACK : ANIM_BLOODY_FRONT;
        if (has_art(victim, bloody)) {
            animate(victim, bloody, -1);
            anim = bloody;
        }
    }
    return anim;
}

// The death animation played where the victim stands; the death code.
int play_death(Object* victim, int anim, int delay, int violence)
{
    play_character(victim, anim, 3, delay);
    // The sound above uses the code as chosen, but the body may fall the other way when there is
    // no room. The new code is kept, for the bloody fall and the returned death both depend on it.
    anim = pick_fall(victim, anim);
    animate(victim, anim, 0);
    if ((anim == ANIM_FALL_BACK || anim == ANIM_FALL_FRONT) && violence != 0) {
        int bloody = anim == ANIM_FALL_BACK ? ANIM_BLOODY_BACK : ANIM_BLOODY_FRONT;
        if (has_art(victim, bloody)) {
            animate(victim, bloody, -1);
            anim = bloody;
        }
    }
    return anim;
}

// Burning victims run a few hexes in a straight line before they collapse; the death code.
int running_death(Object* victim, int delay)
{
    play_character(victim, ANIM_FIRE_DANCE, 0, delay);
    animate(victim, ANIM_FIRE_DANCE, 0);
    int distance = roll_random(2, 5);
    int direction = roll_random(0, 5);
    // Tries the full distance first and shortens it by one until the straight path is free,
    // keeping the same direction. With a distance of 4 and a blocker on the third hex, 4 and 3
    // fail and the victim runs 2. If even one hex is blocked it burns where it stands.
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
    animate(victim, ANIM_COLLAPSE, 0);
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
    // The type indexes both seven-entry tables, so a value outside 0 to 6 is brought to 0 first.
    int type = item_w_damage_type(weapon);
    if (type < 0 || type > 6) {
        type = 0;
    }
    // For the player with trait 8 a kill counts as heavy whatever the damage, which opens the rows
    // otherwise kept for more than 44 points, or for more than 14 at violence 2.
    bool heavy = attacker == obj_dude && trait_level(8) != 0;
    int fall = plain_fall(front);
    int anim;
    // Blows and throws skip the tables: a plain fall, or the big hole at violence 3 for a heavy
    // kill. The damage plays no part here.
    if (attackAnim == ANIM_PUNCH || attackAnim == ANIM_KICK || attackAnim == ANIM_THRUST || attackAnim == ANIM_SWING
        || attackAnim == ANIM_THROW) {
        return heavy && violence == 3 ? ANIM_BIG_HOLE : fall;
    }
    // A single shot of type 0 has its own rule. At violence 3 a hit of 45 gives the big hole and
    // one of 44 a plain fall; at lower levels it is the plain fall.
    if (attackAnim == ANIM_SINGLE && type == 0) {
        return violence == 3 && (damage > 44 || heavy) ? ANIM_BIG_HOLE : fall;
    }
    if (violence <= 1) {
        return fall;
    }
    // The steps for the remaining weapons, shown for type 0: at violence 2 a damage of 14 falls
    // plainly and 15 gives death_2, 26. At violence 3, 10 falls plainly, 20 gives 26, and 50 gives
    // death_3, 25, or 26 when the victim has no art for 25.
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
    // Some table entries are the fall on the back, which suits a hit from the front; from behind
    // it is turned into the fall on the face.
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

void action_set_attack_hook(ActionAttackFunc func)
{
    attack_hook = func;
}

// A falling body needs the two hexes it drops towards. For 21 they lie ahead and for 20 behind,
// and a blocker on either one turns the fall to the other side. That other side is not tested in
// turn, so a critter hemmed in on both sides still falls.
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
        // The opposite of the facing among six directions: 1 becomes 4, and 5 becomes 2.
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
        // The fall on the face depends on its art; without it the critter falls on its back even
        // though the hexes behind are taken.
        return has_art(critter, ANIM_FALL_FRONT) ? ANIM_FALL_FRONT : ANIM_FALL_BACK;
    }
    return anim;
}

int action_blood(Object* critter, int anim, int delay)
{
    // Codes other than the two falls have no bloody form and come back unchanged, with nothing
    // queued. The same holds when violence is 0 or the art is missing, so the result names an
    // animation that will really be shown.
    if (violence_level() == 0 || (anim != ANIM_FALL_BACK && anim != ANIM_FALL_FRONT)) {
        return anim;
    }
    int bloody = anim == ANIM_FALL_BACK ? ANIM_BLOODY_BACK : ANIM_BLOODY_FRONT;
    if (!has_art(critter, bloody)) {
        return anim;
    }
    animate(critter, bloody, delay);
    return bloody;
}

int action_knockback(Object* critter, int* anim, int distance, int rotation, int delay)
{
    if (*anim == ANIM_FALL_FRONT && !has_art(critter, ANIM_FALL_FRONT)) {
        *anim = ANIM_FALL_BACK;
    }
    // Assumes the whole distance until a blocker shortens it; callers may therefore pass a
    // distance far longer than the map.
    int hexes = distance;
    int tile = critter->tile;
    int previous = critter->tile;
    for (int k = 1; k <= distance; k++) {
        // Goes hex by hex, since an obstacle anywhere on the way must stop the flight and not just
        // one at its end.
        int next = tile_num_in_direction(previous, rotation, 1);
        if (obj_blocking_at(critter, next, critter->elevation) != nullptr) {
            // Stops one hex short of the last free one. With distance 5 and a blocker on the
            // fourth hex the critter moves 2. A blocker on the first or second hex gives -1 or 0,
            // and it falls on the spot.
            hexes = k - 2;
            break;
        }
        // At the edge of the grid every further hex is this one again, and it was free: a knockback as long as
        // a script's damage allows ends here instead of asking for ever.
        if (next == previous) {
            break;
        }
        previous = next;
    }
    if (hexes > 0) {
        tile = tile_num_in_direction(critter->tile, rotation, hexes);
    }
    // The sound carries the whole delay and the movement follows with 0; giving the delay to both
    // would count it twice.
    play_character(critter, *anim, 1, delay);
    if (hexes > 0) {
        register_object_animate_and_move_straight(critter, tile, critter->elevation, *anim, 0);
        return tile;
    }
    animate(critter, *anim, 0);
    return critter->tile;
}

void show_damage_to_object(Object* victim, int damage, int flags, Object* weapon, bool front, int knockback, int rotation,
    int attackAnim, Object* attacker, int delay)
{
    int violence = violence_level();
    int fall = plain_fall(front);
    int death = -1;
    bool killed = (flags & 0x80) != 0;
    // A victim already on the ground does not react to a hit, and one already marked dead is not
    // killed again. Both leave before the weapon steps and before show_death is queued. One killed
    // while lying keeps its present pose, or bleeds in it: 20 becomes 34 and 21 becomes 35.
    if (critter_is_prone(victim)) {
        if (!killed || (victim->data.critter.combat.results & 0x80) != 0) {
            return;
        }
        int current = fid_anim_code(victim->fid);
        death = current;
        if (violence != 0 && (current == ANIM_FALL_BACK || current == ANIM_FALL_FRONT)) {
            int bloody = current == ANIM_FALL_BACK ? ANIM_BLOODY_BACK : ANIM_BLOODY_FRONT;
            if (has_art(victim, bloody)) {
                animate(victim, bloody, delay);
                death = bloody;
            }
        }
    } else if (!killed) {
        // Either of these bits leaves the victim lying: it falls and no getting up is queued.
        // Knockback chooses between sliding away while falling and falling in place, where
        // pick_fall looks for room.
        if ((flags & 0x3) != 0) {
            play_character(victim, fall, 0, delay);
            if (knockback > 0) {
                action_knockback(victim, &fall, knockback, rotation, 0);
            } else {
                animate(victim, pick_fall(victim, fall), 0);
            }
        } else if ((flags & 0x400) != 0 && has_art(victim, ANIM_FIRE_DANCE)) {
            // Burning without dying: the dance plays once, then the standing art is put back,
            // since the animation would otherwise leave the victim in its last burning pose.
            animate(victim, ANIM_FIRE_DANCE, delay);
            register_object_change_fid(victim, critter_fid(victim, ANIM_STAND, fid_weapon_code(victim->fid)), -1);
        } else if (knockback > 0) {
            int anim = fall;
            // Knocked back but not knocked out: the victim falls and gets up again. The way it
            // gets up follows the code the knockback returns, so a fall changed from 21 to 20 ends
            // with 37 and not 36.
            action_knockback(victim, &anim, knockback, rotation, delay);
            animate(victim, anim == ANIM_FALL_BACK ? ANIM_STAND_FROM_BACK : ANIM_STAND_FROM_FRONT, -1);
        } else {
            int anim = front || !has_art(victim, ANIM_HIT_BACK) ? ANIM_HIT_FRONT : ANIM_HIT_BACK;
            play_character(victim, anim, 0, delay);
            animate(victim, anim, 0);
        }
    } else {
        // Killed standing: choose the death.
        int anim = -1;
        // Set for deaths whose art was checked already; they play where the victim stands and
        // ignore the knockback. While anim stays -1, as for an explosion at violence 2, the
        // fallback death below is used.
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
            // For script damage the attack animation is itself the death code, handed down from
            // action_dmg through show_damage. Type 1 arrives here as 28; below violence 3 it is
            // dropped and the fallback fall is used.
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
            // The tables and scripts name codes without regard to the victim's art, so a code it
            // cannot play ends in a fall. Further down only the two falls use the knockback; other
            // deaths stay on the spot.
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
        // One fate for the weapon, tried in this order: 0x1000 blows it up, 0x2000 destroys it,
        // 0x4000 drops it. The one that blows up is dropped first, because the explosion art has
        // to play on the map and not in an inventory.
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
        // Queued last so that the body is laid flat after its death animation. Each path that
        // reaches this point with a kill has set the death code, including the one for a victim
        // lying down.
        register_object_must_call(victim, reinterpret_cast<void*>(static_cast<intptr_t>(death)), call_show_death, -1);
    }
}

int show_death(Object* critter, int anim)
{
    // Gathers the area to redraw: the body as it stood, joined with what the calls below report as
    // changed. Those rectangles count only when the call answers 0; otherwise they were not filled
    // in.
    Rect rect;
    obj_bound(critter, &rect);
    // This list of exceptions differs from the one further down: 0x1000008 keeps blocking and
    // stays upright here but can drop its items there, while 0x1000017 is the reverse. The two
    // tests cannot be merged.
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
    // These two deaths leave no body to search, so what the critter carried is put on its tile.
    if ((anim == ANIM_BURNED_TO_NOTHING || anim == ANIM_EXPLODED_TO_NOTHING) && critter->pid != 0x1000031
        && critter->pid != 0x1000032 && critter->pid != 0x1000017) {
        item_drop_all(critter, critter->tile);
    }
    tile_refresh_rect(&rect, critter->elevation);
    return 0;
}

void show_damage(Attack* attack, int anim, int delay)
{
    int pingDelay = delay;
    // One ping for each critter among the extras, by the same test show_damage_extras uses when it
    // opens a sequence for each. The first ping carries the delay and the others follow with 0.
    for (int i = 0; i < attack->extrasLength; i++) {
        if (is_critter(attack->extras[i])) {
            register_ping(2, pingDelay);
            pingDelay = 0;
        }
    }
    Object* attacker = attack->attacker;
    Object* defender = attack->defender;
    // The source of script damage holds no weapon to ask for an animation, so the caller's code is
    // used as it is; for other attackers the hit mode decides.
    int code = attacker->fid == FID_SCRIPT_DAMAGE ? anim : item_w_anim(attacker, attack->hitMode);
    bool hit = (attack->attackerFlags & 0x100) != 0;
    if (hit && is_critter(defender)) {
        // The knockback direction runs from the attacker to the defender, so the victim is pushed
        // away from the blow.
        show_damage_to_object(defender, attack->defenderDamage, attack->defenderFlags, attack->weapon,
            is_hit_from_front(attacker, defender), attack->defenderKnockback, tile_dir(attacker->tile, defender->tile),
            code, attacker, delay);
    }
    // The attacker suffers in two cases: a hit that carries 0x40000, or a miss that carries 0x200
    // or 0x400000. It is shown as struck from the front without knockback, after the steps queued
    // so far.
    if ((hit && (attack->attackerFlags & 0x40000) != 0) || (!hit && (attack->attackerFlags & 0x400200) != 0)) {
        show_damage_to_object(attacker, attack->attackerDamage, attack->attackerFlags, attack->weapon, true, 0, 0, code,
            attacker, -1);
    }
}

void show_damage_extras(Attack* attack)
{
    Object* attacker = attack->attacker;
    for (int i = 0; i < attack->extrasLength; i++) {
        Object* extra = attack->extras[i];
        if (!is_critter(extra)) {
            continue;
        }
        // Each extra gets its own sequence, so the victims react side by side and not one after
        // another. This must be called after the main sequence is closed, as action_attack and
        // action_explode do.
        register_begin(ANIMATION_REQUEST_RESERVED);
        register_priority(1);
        show_damage_to_object(extra, attack->extrasDamage[i], attack->extrasFlags[i], attack->weapon,
            is_hit_from_front(attacker, extra), attack->extrasKnockback[i], tile_dir(attacker->tile, extra->tile),
            item_w_anim(attacker, attack->hitMode), attacker, 0);
        register_end();
    }
}

void show_damage_target(Attack* attack)
{
    Object* attacker = attack->attacker;
    Object* defender = attack->defender;
    if (!is_critter(defender)) {
        return;
    }
    register_begin(ANIMATION_REQUEST_RESERVED);
    register_priority(1);
    show_damage_to_object(defender, attack->defenderDamage, attack->defenderFlags, attack->weapon,
        is_hit_from_front(attacker, defender), attack->defenderKnockback, tile_dir(attacker->tile, defender->tile),
        item_w_anim(attacker, attack->hitMode), attacker, 0);
    register_end();
}

namespace {

// Close combat: the swing, the hit or the defender's dodge timed by the two action frames.
void close_combat(Attack* attack, int anim, int actionFrame)
{
    Object* attacker = attack->attacker;
    Object* defender = attack->defender;
    // Fists and feet take the attacker's own sound, other attacks that of the weapon. The name is
    // copied at once because the impact name is built later in the same buffer.
    SoundName swing(anim == ANIM_PUNCH || anim == ANIM_KICK
            ? gsnd_build_character_sfx_name(attacker, anim, 0)
            : gsnd_build_weapon_sfx_name(1, attack->weapon, attack->hitMode, defender));
    combatai_msg(attacker, attack, AI_MESSAGE_TYPE_ATTACK, 0);
    // Also true for 0x200 without 0x100. Such a failure must reach show_damage, which then skips
    // the defender and shows the attacker's own damage.
    bool hit = (attack->attackerFlags & 0x300) != 0;
    if (hit) {
        play(attacker, swing, 0);
        SoundName impact(anim == ANIM_PUNCH || anim == ANIM_KICK
                ? gsnd_build_character_sfx_name(attacker, anim, 4)
                : gsnd_build_weapon_sfx_name(4, attack->weapon, attack->hitMode, defender));
        animate(attacker, anim, 0);
        play(attacker, impact, actionFrame);
        // The impact sound above already waits for the action frame, so the reaction is added with
        // no delay of its own.
        show_damage(attack, anim, 0);
    } else if ((defender->data.critter.combat.results & 0x3) != 0) {
        play(attacker, swing, -1);
        animate(attacker, anim, 0);
    } else if (has_art(defender, ANIM_DODGE)) {
        int dodgeFrame = action_frame_of(defender, ANIM_DODGE, 0);
        // The two animations are shifted so that their action frames meet. With the swing's at 3
        // and the dodge's at 5 the defender starts and the swing waits 2, so both reach it at 5.
        // With 6 and 2 the swing starts and the dodge waits 4.
        if (actionFrame < dodgeFrame) {
            play_character(defender, ANIM_DODGE, 0, -1);
            animate(defender, ANIM_DODGE, 0);
            play(attacker, swing, dodgeFrame - actionFrame);
            animate(attacker, anim, 0);
        } else {
            play(attacker, swing, -1);
            animate(attacker, anim, 0);
            play_character(defender, ANIM_DODGE, 0, actionFrame - dodgeFrame);
            animate(defender, ANIM_DODGE, 0);
        }
    }
    if (!hit) {
        combatai_msg(defender, attack, AI_MESSAGE_TYPE_MISS, -1);
    } else if ((attack->defenderFlags & 0x80) == 0) {
        combatai_msg(defender, attack, AI_MESSAGE_TYPE_HIT, -1);
    }
}

// Erases the objects an attack made for its projectile when the sequence cannot start.
void erase_all(Object** objects, int count)
{
    // Null entries are skipped, so an array that was never filled, or only in part, can be passed.
    for (int i = 0; i < count; i++) {
        if (objects[i] != nullptr) {
            obj_erase_object(objects[i], nullptr);
        }
    }
}

// Six hidden copies of the explosion art on the tiles around the impact; false when one cannot be made
// (the ones made are erased again).
bool make_rings(Object** rings, int fid, int tile, int elevation)
{
    // Cleared before the first object is made, so the caller never sees stale pointers, whichever
    // copy fails.
    for (int direction = 0; direction < 6; direction++) {
        rings[direction] = nullptr;
    }
    for (int direction = 0; direction < 6; direction++) {
        if (obj_new(&rings[direction], fid, -1) == -1) {
            erase_all(rings, direction);
            for (int k = 0; k < 6; k++) {
                rings[k] = nullptr;
            }
            return false;
        }
        // Hidden until the blast reaches them: the sequence unhides each ring with its own step.
        obj_turn_off(rings[direction], nullptr);
        obj_move_to_tile(rings[direction], tile_num_in_direction(tile, direction, 1), elevation, nullptr);
    }
    return true;
}

int ranged_attack(Attack* attack, int anim, int actionFrame)
{
    Object* attacker = attack->attacker;
    Object* defender = attack->defender;
    Object* weapon = attack->weapon;
    int damageType = item_w_damage_type(weapon);
    bool thrown = anim == ANIM_THROW;
    // Only thrown weapons of damage types 3, 5 and 6 burst on landing; one of another type flies
    // and then lies on the ground.
    bool explosiveThrow = thrown && (damageType == 3 || damageType == 5 || damageType == 6);
    Object* projectile = nullptr;
    Object* replacement = nullptr;
    int thrownFid = -1;
    Object* rings[6] = {};
    bool exploding = false;

    if (!thrown) {
        animate(attacker, ANIM_POINT, -1);
    }
    combatai_msg(attacker, attack, AI_MESSAGE_TYPE_ATTACK, 0);
    // The sound follows the weapon code in the attacker's art and not the weapon pointer: code 0
    // means nothing is shown in the hands.
    SoundName fire(fid_weapon_code(attacker->fid) == 0 ? gsnd_build_character_sfx_name(attacker, anim, 0)
                                                       : gsnd_build_weapon_sfx_name(1, weapon, attack->hitMode, defender));
    play(attacker, fire, -1);
    animate(attacker, anim, 0);

    bool criticalFailure = (attack->attackerFlags & 0x300) == 0x200;
    Proto* projectileProto = nullptr;
    // A flame, a failed attack or a missing weapon sends nothing flying. The order matters: the
    // weapon is tested before its projectile prototype is looked up, and the prototype must be
    // found before its art is read.
    bool canProject = anim != ANIM_FLAME && !criticalFailure && weapon != nullptr
        && proto_ptr(item_w_proj_pid(weapon), &projectileProto) != -1 && projectileProto->header.fid != -1;
    bool hit = (attack->attackerFlags & 0x100) != 0;
    if (canProject && !thrown && obj_new(&projectile, projectileProto->header.fid, -1) == -1) {
        // No object for the bullet: the shot is shown without one.
        projectile = nullptr;
        canProject = false;
    }
    if (canProject) {
        if (thrown) {
            // A thrown weapon is its own projectile. The hand flags are read before it leaves the
            // inventory, so that the replacement goes to the same hand, and its own art is saved
            // because the flight may borrow the projectile's.
            projectile = weapon;
            int hands = static_cast<int>(weapon->flags & (OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND));
            item_remove_mult(attacker, weapon, 1);
            replacement = item_replace(attacker, weapon, hands);
            thrownFid = weapon->fid;
            obj_change_fid(projectile, projectileProto->header.fid, nullptr);
            if (attacker == obj_dude) {
                game_bar_update_items(false);
            }
            obj_connect(weapon, attacker->tile, attacker->elevation, nullptr);
        }
        // Placed on the map hidden and shown only at the action frame, so it does not appear
        // before the throw or shot has got that far.
        obj_turn_off(projectile, nullptr);
        obj_set_light(projectile, 9, projectile->lightIntensity, nullptr);
        int start = combat_bullet_start(attacker, defender);
        obj_move_to_tile(projectile, start, attacker->elevation, nullptr);
        obj_set_rotation(projectile, tile_dir(attacker->tile, defender->tile), nullptr);
        register_object_funset(projectile, OBJECT_HIDDEN, actionFrame);
        SoundName flying(gsnd_build_weapon_sfx_name(3, weapon, attack->hitMode, defender));
        play(projectile, flying, 0);

        int impactTile;
        int impactDelay;
        if (hit) {
            // On a hit it flies to the defender, and the sound waits for the length of the path
            // less one: 8 steps give a delay of 7. On a miss it goes to the tile the attack
            // recorded, with no wait.
            impactTile = defender->tile;
            impactDelay = make_straight_path(projectile, start, defender->tile, nullptr, nullptr, 32) - 1;
        } else {
            impactTile = attack->tile;
            impactDelay = 0;
        }
        register_object_move_straight_to_tile(projectile, impactTile, attacker->elevation, ANIM_WALK, 0);

        SoundName impact(gsnd_build_weapon_sfx_name(4, weapon, attack->hitMode, defender));
        if (damageType == 6 || explosiveThrow) {
            // With 0x4000, the flag that makes show_damage_to_object drop a weapon, an explosive
            // does not burst: only the impact sound is played and no rings are made.
            if ((attack->attackerFlags & 0x4000) != 0) {
                play(weapon, impact, impactDelay);
            } else {
                exploding = true;
                int art = MISC_EXPLOSION;
                if (explosiveThrow) {
                    // Explosion art for thrown weapons: 31 for type 3, 2 for type 5, 29 for type
                    // 6. A weapon fired with type 6 keeps art 10. The thrown object gets its own
                    // art back at once, so it flies as itself and turns into the blast on arrival.
                    art = damageType == 3 ? 31 : damageType == 5 ? 2 : 29;
                    obj_change_fid(projectile, thrownFid, nullptr);
                }
                int fid = art_id(OBJ_TYPE_MISC, art, 0, 0, 0);
                register_object_change_fid(projectile, fid, -1);
                play(weapon, impact, 0);
                register_object_animate_and_hide(projectile, ANIM_STAND, 0);
                // If the rings cannot be made the blast is shown by its centre alone, and the
                // attack goes on.
                if (make_rings(rings, fid, impactTile, attacker->elevation)) {
                    for (int i = 0; i < 6; i++) {
                        int first = damageType == 3 ? 4 : 2;
                        // Only the first ring waits, 4 for type 3 and 2 for others; the rest
                        // follow with 0, so the six open together after the centre.
                        register_object_funset(rings[i], OBJECT_HIDDEN, i == 0 ? first : 0);
                        register_object_animate_and_hide(rings[i], ANIM_STAND, 0);
                    }
                }
            }
        } else {
            // A bullet disappears when it arrives. A thrown item must not be erased here, since it
            // is the weapon itself and stays on the ground.
            if (!thrown) {
                register_object_must_erase(projectile);
            }
            play(weapon, impact, impactDelay);
        }
    } else if (!hit && (defender->data.critter.combat.results & 0x3) == 0) {
        animate(defender, ANIM_DODGE, actionFrame);
    }

    // With a projectile the flight already puts the reaction at its arrival; without one the
    // reaction has to wait for the attacker's action frame.
    show_damage(attack, anim, projectile != nullptr ? 0 : actionFrame);
    if (!hit) {
        combatai_msg(defender, attack, AI_MESSAGE_TYPE_MISS, -1);
    } else if ((attack->defenderFlags & 0x80) == 0) {
        combatai_msg(defender, attack, AI_MESSAGE_TYPE_HIT, -1);
    }
    if (projectile != nullptr) {
        // An exploded object is removed even when it was the thrown weapon itself. One that did
        // not explode gets its own art back, since it may have flown in the projectile's.
        if (exploding) {
            register_object_must_erase(projectile);
        } else if (thrown) {
            register_object_change_fid(projectile, thrownFid, -1);
        }
    }
    for (Object* ring : rings) {
        if (ring != nullptr) {
            register_object_must_erase(ring);
        }
    }
    // None of these bits means the attacker is still on its feet; one knocked down or killed by
    // its own attack must not be brought back to a standing pose. After a throw it draws the
    // replacement, or stands with empty hands when there is none.
    if ((attack->attackerFlags & 0x83) == 0) {
        if (thrown) {
            int code = replacement != nullptr ? item_w_anim_code(replacement) : 0;
            if (code != 0) {
                register_object_take_out(attacker, code, -1);
            } else {
                register_object_change_fid(attacker, critter_fid(attacker, ANIM_STAND, 0), -1);
            }
        } else {
            animate(attacker, ANIM_UNPOINT, -1);
        }
    }
    if (register_end() == -1) {
        debug_printf("Something went wrong with a ranged attack sequence!\n");
        if (projectile != nullptr && (!thrown || exploding)) {
            obj_erase_object(projectile, nullptr);
        } else if (projectile != nullptr) {
            // The thrown item already left the hand: it stays where the thrower stands, as itself and in sight,
            // instead of lying there hidden in the projectile's art.
            obj_change_fid(projectile, thrownFid, nullptr);
            Rect rect;
            if (obj_turn_on(projectile, &rect) == 0) {
                tile_refresh_rect(&rect, projectile->elevation);
            }
        }
        erase_all(rings, 6);
        return -1;
    }
    return 0;
}

} // namespace

int action_attack(Attack* attack)
{
    if (attack_hook != nullptr) {
        return attack_hook(attack);
    }
    // -2 means a running animation that may not be interrupted. The attack is refused before
    // anything is queued, and the extras are asked too, because each will need a sequence of its
    // own.
    if (register_clear(attack->attacker) == -2 || register_clear(attack->defender) == -2) {
        return -1;
    }
    for (int i = 0; i < attack->extrasLength; i++) {
        if (register_clear(attack->extras[i]) == -2) {
            return -1;
        }
    }
    // The sequences just ended may have carried damage whose procedures destroyed a side, which the record
    // no longer names then.
    if (attack->attacker == nullptr || attack->defender == nullptr) {
        return -1;
    }
    Object* attacker = attack->attacker;
    int anim = item_w_anim(attacker, attack->hitMode);
    register_begin(ANIMATION_REQUEST_RESERVED);
    register_priority(1);
    int actionFrame = action_frame_of(attacker, anim, 0);
    register_object_turn_towards(attacker, attack->defender->tile);
    // Codes below 45 are fought hand to hand, except the throw, which sends its weapon through
    // ranged_attack. Both need the attacker turned to the defender first, as queued above.
    if (anim != ANIM_THROW && anim < ANIM_SINGLE) {
        close_combat(attack, anim, actionFrame);
        if (register_end() == -1) {
            return -1;
        }
    } else if (ranged_attack(attack, anim, actionFrame) == -1) {
        return -1;
    }
    // Reached only when the main sequence has started; if it could not, the extras show no
    // reaction either.
    show_damage_extras(attack);
    return 0;
}

namespace {

// Damage of an explosion or a script to a critter: the roll less its threshold, less its resistance of
// what remains, never below 0; a knockback of a tenth of it for critters of one hex.
void explosion_damage(Object* critter, int minDamage, int maxDamage, int type, int* damage, int* knockback, bool knocks)
{
    // Worked out wide: a script may ask for any amount.
    long long value = static_cast<long long>(roll_random(minDamage, maxDamage))
        - stat_level(critter, STAT_DAMAGE_THRESHOLD + type);
    if (value > 0) {
        // The resistance works on what the threshold left, rounding down. A roll of 50 with
        // threshold 10 and resistance 25 leaves 40, loses 10, and deals 30 with a knockback of 3.
        // A remainder of 9 loses 2 and deals 7.
        value -= value * stat_level(critter, STAT_DAMAGE_RESISTANCE + type) / 100;
    }
    // Brought back into the range of an int before it is stored; a roll below the threshold
    // becomes 0 here, and with it the knockback.
    value = std::clamp<long long>(value, 0, INT_MAX);
    *damage = static_cast<int>(value);
    *knockback = knocks && (critter->flags & OBJECT_MULTIHEX) == 0 ? *damage / 10 : 0;
}

// The explosion object and its rings, by handle: what the blast runs may destroy any of them first.
struct BlastPieces {
    ObjectHandle explosion;
    ObjectHandle rings[6];
};

BlastPieces blast_pieces(Object* explosion, Object** rings)
{
    BlastPieces pieces{obj_handle(explosion), {}};
    for (int i = 0; i < 6; i++) {
        pieces.rings[i] = obj_handle(rings[i]);
    }
    return pieces;
}

// The pieces still there, or null for those gone.
Object* blast_explosion(const BlastPieces& pieces, Object** rings)
{
    // Refills the caller's array from the handles, so pointers kept from before the damage
    // procedures are replaced; entries can be null afterwards and have to be tested.
    for (int i = 0; i < 6; i++) {
        rings[i] = obj_from_handle(pieces.rings[i]);
    }
    return obj_from_handle(pieces.explosion);
}

void erase_explosion(const BlastPieces& pieces)
{
    Object* rings[6];
    Object* explosion = blast_explosion(pieces, rings);
    erase_all(rings, 6);
    if (explosion != nullptr) {
        obj_erase_object(explosion, nullptr);
    }
}

// The index of the extra in the attack, or -1.
int extra_index(const Attack* attack, const Object* extra)
{
    // Needed because an extra's place may change when another is taken out of the record; its
    // damage and knockback must be written at the place it has now.
    for (int i = 0; i < attack->extrasLength && i < EXPLOSION_TARGET_COUNT; i++) {
        if (attack->extras[i] == extra) {
            return i;
        }
    }
    return -1;
}

} // namespace

int action_explode(int tile, int elevation, int minDamage, int maxDamage, Object* source, bool animated)
{
    if (explode_hook != nullptr) {
        return explode_hook(tile, elevation, minDamage, maxDamage, source, animated);
    }
    // Tested before anything is made or the interface is disabled, so the refusal has nothing to
    // undo.
    if (animated && action_in_explode) {
        return -2;
    }
    Attack* attack = static_cast<Attack*>(mem_malloc(sizeof(Attack)));
    if (attack == nullptr) {
        return -1;
    }
    int fid = art_id(OBJ_TYPE_MISC, MISC_EXPLOSION, 0, 0, 0);
    Object* explosion = nullptr;
    if (obj_new(&explosion, fid, -1) == -1) {
        mem_free(attack);
        return -1;
    }
    // Hidden until the sequence shows it, and in a blast without animation it is never shown. It
    // still has to stand on the tile, because as the attacker it gives the distances and
    // directions to the victims.
    obj_turn_off(explosion, nullptr);
    explosion->flags |= OBJECT_TEMPORARY;
    obj_move_to_tile(explosion, tile, elevation, nullptr);
    Object* rings[6];
    if (!make_rings(rings, fid, tile, elevation)) {
        obj_erase_object(explosion, nullptr);
        mem_free(attack);
        return -1;
    }
    for (Object* ring : rings) {
        ring->flags |= OBJECT_TEMPORARY;
    }

    // Clearing a victim's animation ends its sequence, and what that sequence still had to report runs damage
    // procedures, which may destroy any object here. The record joins the pending reports first, so the one
    // destroy path takes such an object out of it; the cause and the blast's own objects are held by handle.
    ObjectHandle cause = obj_handle(source);
    BlastPieces pieces = blast_pieces(explosion, rings);
    Object* defender = obj_blocking_at(nullptr, tile, elevation);
    // Only a living critter becomes the defender. A wall or a body on the tile leaves the defender
    // null, and the blast then works on the extras alone.
    bool living = defender != nullptr && is_critter(defender) && !critter_is_dead(defender);
    combat_ctd_init(attack, explosion, living ? defender : nullptr, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    attack->tile = tile;
    attack->attackerFlags = 0x100;
    // From here on every way out must enable the interface again: report_explosion does so when
    // the damage is reported, and the failed sequence does so itself.
    game_ui_disable(1);
    report_pending(attack, cause);
    if (living) {
        if (register_clear(defender) == -2) {
            debug_printf("Cannot clear target's animation for action_explode!\n");
        }
        // Read from the record and not from the local pointer, which may name an object destroyed
        // while its animation was cleared.
        if (attack->defender != nullptr) {
            explosion_damage(attack->defender, minDamage, maxDamage, 6, &attack->defenderDamage,
                &attack->defenderKnockback, true);
        }
    }
    compute_explosion_on_extras(attack, 0, 0, 1);
    ObjectHandle extras[EXPLOSION_TARGET_COUNT];
    int extraCount = std::clamp(attack->extrasLength, 0, EXPLOSION_TARGET_COUNT);
    // The handles are taken before any extra is cleared, since clearing one may destroy another
    // that is still to come in this list.
    for (int i = 0; i < extraCount; i++) {
        extras[i] = obj_handle(attack->extras[i]);
    }
    for (int i = 0; i < extraCount; i++) {
        Object* extra = obj_from_handle(extras[i]);
        if (extra == nullptr) {
            continue;
        }
        if (register_clear(extra) == -2) {
            debug_printf("Cannot clear extra's animation for action_explode!\n");
        }
        extra = obj_from_handle(extras[i]);
        int index = extra != nullptr ? extra_index(attack, extra) : -1;
        if (index != -1) {
            explosion_damage(attack->extras[index], minDamage, maxDamage, 6, &attack->extrasDamage[index],
                &attack->extrasKnockback[index], true);
        }
    }
    death_checks(attack);

    // Without its object there is no blast to show, only its damage to report.
    explosion = blast_explosion(pieces, rings);
    if (!animated || explosion == nullptr) {
        if (attack->defender != nullptr && (attack->defenderFlags & 0x80) != 0) {
            critter_kill(attack->defender, -1, false);
        }
        for (int i = 0; i < attack->extrasLength; i++) {
            if ((attack->extrasFlags[i] & 0x80) != 0) {
                critter_kill(attack->extras[i], -1, false);
            }
        }
        report_explosion(attack, obj_from_handle(cause));
        // Without its object (a damage procedure destroyed it) the blast still reaches the scenery at its tile.
        if (Object* left = obj_from_handle(pieces.explosion)) {
            combat_explode_scenery(left, nullptr);
        } else {
            scr_explode_scenery(nullptr, tile, 3, elevation);
        }
        erase_explosion(pieces);
        return 0;
    }

    // Set before register_end, which may run the whole sequence to its end; set afterwards, it
    // would stay up with nothing left to lower it.
    action_in_explode = true;
    register_begin(ANIMATION_REQUEST_RESERVED);
    register_priority(1);
    register_object_play_sfx(explosion, "whn1xxx1", 0);
    register_object_funset(explosion, OBJECT_HIDDEN, 0);
    register_object_animate_and_hide(explosion, ANIM_STAND, 0);
    show_damage(attack, 0, 1);
    for (Object* ring : rings) {
        if (ring != nullptr) {
            register_object_funset(ring, OBJECT_HIDDEN, 0);
            register_object_animate_and_hide(ring, ANIM_STAND, 0);
        }
    }
    // The scenery step needs the explosion object, so it comes before the erase. The report comes
    // before the step that lowers the flag, which lets the test after register_end tell whether
    // the record is still there.
    register_object_must_call(explosion, nullptr, call_explode_scenery, -1);
    register_object_must_erase(explosion);
    for (Object* ring : rings) {
        if (ring != nullptr) {
            register_object_must_erase(ring);
        }
    }
    register_object_must_call(attack, nullptr, call_report_explosion, -1);
    register_object_must_call(nullptr, nullptr, call_finished_explosion, -1);
    if (register_end() == -1) {
        action_in_explode = false;
        // The steps that would have erased the objects, freed the record and enabled the interface
        // will not run, so all three are done here.
        erase_explosion(pieces);
        report_done(attack);
        game_ui_enable();
        return -1;
    }
    // Starting the sequence runs its first steps: one that cannot start ends it at once, and the report at its
    // end frees the record.
    if (action_in_explode) {
        show_damage_extras(attack);
    }
    return 0;
}

int report_explosion(Attack* attack, Object* source)
{
    // The damage runs scripts, which may destroy the cause or a victim: both are read again by handle.
    ObjectHandle cause = obj_handle(source);
    // Who was dead before the damage is applied. Only victims that die in between earn experience,
    // so an old body caught in the blast counts for nothing.
    bool wasDead[1 + EXPLOSION_TARGET_COUNT];
    ObjectHandle victims[1 + EXPLOSION_TARGET_COUNT];
    int count = 0;
    if (attack->defender != nullptr) {
        victims[count] = obj_handle(attack->defender);
        wasDead[count++] = (attack->defender->data.critter.combat.results & 0x80) != 0;
    }
    for (int i = 0; i < attack->extrasLength && i < EXPLOSION_TARGET_COUNT; i++) {
        victims[count] = obj_handle(attack->extras[i]);
        wasDead[count++] = (attack->extras[i]->data.critter.combat.results & 0x80) != 0;
    }
    death_checks(attack);
    combat_display(attack);
    apply_damage(attack, false);
    source = obj_from_handle(cause);
    // Worked out after the damage, when a destroyed cause reads as null and earns nothing.
    bool byPlayer = source != nullptr && source == obj_dude;
    int experience = 0;
    if (source != nullptr) {
        Object* first = nullptr;
        for (int i = 0; i < count; i++) {
            Object* victim = obj_from_handle(victims[i]);
            if (victim == nullptr || victim == source || critter_is_dead(victim)) {
                continue;
            }
            // Each surviving victim remembers who caused the blast, except the cause itself. Only
            // the first of them starts a fight with it, and only when no combat is running.
            critter_set_who_hit_me(victim, source);
            if (first == nullptr) {
                first = victim;
            }
        }
        if (first != nullptr && !combat_running()) {
            STRUCT_664980 request{};
            request.attacker = obj_handle(first);
            request.defender = obj_handle(source);
            request.maxDamage = 0x7FFFFFFF;
            scripts_request_combat(&request);
        }
        if (byPlayer) {
            for (int i = 0; i < count; i++) {
                Object* victim = obj_from_handle(victims[i]);
                if (victim != nullptr && !wasDead[i] && critter_is_dead(victim)) {
                    experience += critter_kill_exps(victim);
                }
            }
        }
    }
    // The last use of the record. Experience is given after it from the sum alone, so nothing
    // below depends on the attack or its victims.
    report_done(attack);
    game_ui_enable();
    if (byPlayer) {
        combat_give_exps(experience);
    }
    return 0;
}

int action_dmg(int tile, int elevation, int minDamage, int maxDamage, int damageType, bool animated, bool exact)
{
    Attack* attack = static_cast<Attack*>(mem_malloc(sizeof(Attack)));
    if (attack == nullptr) {
        return -1;
    }
    Object* source = nullptr;
    if (obj_new(&source, FID_SCRIPT_DAMAGE, -1) == -1) {
        mem_free(attack);
        return -1;
    }
    obj_turn_off(source, nullptr);
    source->flags |= OBJECT_TEMPORARY;
    obj_move_to_tile(source, tile, elevation, nullptr);
    // The type selects the victim's threshold and resistance and an entry of death_3, so a value
    // outside 0 to 6 is treated as 0 before either is read.
    if (damageType < 0 || damageType > 6) {
        damageType = 0;
    }
    Object* target = obj_blocking_at(nullptr, tile, elevation);
    combat_ctd_init(attack, source, target, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    // Marks the attack as a hit; without it show_damage would leave out the target's reaction.
    attack->attackerFlags = 0x100;
    attack->tile = tile;
    game_ui_disable(1);
    // Clearing the target's animation may report damage still pending, whose procedures may destroy the target
    // or the source: the record is pending from here, so the one destroy path takes either out of it.
    ObjectHandle cause = obj_handle(source);
    // No cause is kept, for report_dmg blames nobody: it neither records who hit the victim nor
    // gives experience.
    report_pending(attack, OBJ_HANDLE_NONE);
    if (target != nullptr) {
        register_clear(target);
        target = attack->defender;
    }
    source = obj_from_handle(cause);
    if (target != nullptr) {
        // An exact amount is maxDamage as it stands: no roll, threshold, resistance or knockback,
        // and minDamage is ignored. Otherwise explosion_damage works it out, with no knockback for
        // type 4.
        if (exact) {
            attack->defenderDamage = maxDamage;
            attack->defenderKnockback = 0;
        } else {
            explosion_damage(target, minDamage, maxDamage, damageType, &attack->defenderDamage,
                &attack->defenderKnockback, damageType != 4);
        }
    }
    death_checks(attack);
    // Without its source there is nothing to show the damage from: it is reported at once.
    if (!animated || source == nullptr) {
        if (target != nullptr && (attack->defenderFlags & 0x80) != 0) {
            critter_kill(target, -1, true);
        }
        combat_display(attack);
        // The victim's damage procedure sees the source and may destroy it.
        apply_damage(attack, false);
        report_done(attack);
        game_ui_enable();
        if (Object* left = obj_from_handle(cause))
            obj_erase_object(left, nullptr);
        game_ui_enable();
        return 0;
    }
    register_begin(ANIMATION_REQUEST_RESERVED);
    register_object_play_sfx(source, "whc1xxx1", 0);
    // The death code travels as the attack animation: show_damage hands it on because the attacker
    // carries the script damage art, and a killed victim plays it at violence 3 if its art has it.
    // Type 6 gives 31.
    show_damage(attack, death_3[damageType], 0);
    // Reported before the source is erased, so the victim's damage procedure still finds an
    // attacker in the record.
    register_object_must_call(attack, nullptr, call_report_dmg, 0);
    register_object_must_erase(source);
    if (register_end() == -1) {
        if (Object* left = obj_from_handle(cause))
            obj_erase_object(left, nullptr);
        report_done(attack);
        game_ui_enable();
        return -1;
    }
    game_ui_enable();
    return 0;
}

int report_dmg(Attack* attack)
{
    combat_display(attack);
    // Called as the sequence's report step. The record is freed right after the damage is applied,
    // so it has to be used once and not read again.
    apply_damage(attack, false);
    report_done(attack);
    game_ui_enable();
    return 0;
}

void action_forget_object(Object* object)
{
    // Called for an object on its way out, so that no later report reads a dead pointer. Records
    // stay in the list even when they lose their attacker or defender, which is why the code above
    // tests those for null.
    for (PendingReport& report : reports_pending()) {
        combat_attack_forget_object(report.attack, object);
    }
}

} // namespace drovane
