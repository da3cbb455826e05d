// Attacks: the to-hit chance, damage, the attack roll, bursts and flame, stray shots and explosions.
#include <algorithm>
#include <climits>

#include "game/rules/actions.h"
#include "game/rules/combat_ai.h"
#include "game/rules/combat_local.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/perk.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/base/game_bar.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/path.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "plib/vxw/debug.h"

namespace drovane {

// combat_attack refills this record on every call and hands its address to action_attack, so the
// results of one attack last only until the next one is computed.
Attack main_ctd;

// Indexed by hit location. The same number lowers the hit chance and raises the critical chance:
// -60 takes 60 points off a ranged hit and adds 60 to the critical chance of a single shot.
const int hit_location_penalty[HIT_LOCATION_COUNT] = {-40, -30, -30, 0, -20, -20, -60, -30, 0};

// Perks and traits that change attacks.
static constexpr int PERK_BONUS_RANGED_DAMAGE = 4;
static constexpr int PERK_SHARPSHOOTER = 14;
static constexpr int PERK_SLAYER = 23;
static constexpr int PERK_SNIPER = 24;
static constexpr int PERK_SILENT_DEATH = 25;
static constexpr int WEAPON_PERK_LONG_RANGE = 58;
static constexpr int WEAPON_PERK_ACCURATE = 59;
static constexpr int WEAPON_PERK_PENETRATE = 60;
static constexpr int WEAPON_PERK_KNOCKBACK = 61;
static constexpr int TRAIT_ONE_HANDER = 3;
static constexpr int TRAIT_FINESSE = 4;
static constexpr int TRAIT_JINXED = 9;
static constexpr int DAMAGE_TYPE_EMP = 5;
static constexpr int DAMAGE_TYPE_EXPLOSION = 6;

// Scratch records for the damage of one extra.
static Attack shoot_ctd;
// compute_damage can only write to the attacker or defender of a record. An extra is therefore
// made the defender of a scratch record, and the result is copied into the extras arrays of the
// real attack.
static Attack explosion_ctd;

// Critter combat data may be read only from objects that pass this test; null counts as no
// critter.
static bool is_critter(Object* object)
{
    return object != nullptr && pid_type(object->pid) == OBJ_TYPE_CRITTER;
}

// A location outside the table costs nothing instead of reading past its end.
static int penalty_of(int location)
{
    if (location < 0 || location >= HIT_LOCATION_COUNT)
        return 0;
    return hit_location_penalty[location];
}

// Removes every reference the record holds to one object. The four single roles become null, and
// the extras are packed in place: with extras A, X, B, forgetting X moves B from slot 2 to slot 1
// and leaves a length of 2.
void combat_attack_forget_object(Attack* attack, Object* object)
{
    for (Object** named : {&attack->attacker, &attack->weapon, &attack->defender, &attack->oops}) {
        if (*named == object)
            *named = nullptr;
    }
    // The extras that stay close up in their order, each with its own damage, flags and knockback.
    int count = std::clamp(attack->extrasLength, 0, EXPLOSION_TARGET_COUNT);
    int kept = 0;
    // kept never runs ahead of i, so a slot is always read before it can be overwritten. All five
    // arrays must move together, since they share one index.
    for (int i = 0; i < count; i++) {
        if (attack->extras[i] == object)
            continue;
        attack->extras[kept] = attack->extras[i];
        attack->extrasHitLocation[kept] = attack->extrasHitLocation[i];
        attack->extrasDamage[kept] = attack->extrasDamage[i];
        attack->extrasFlags[kept] = attack->extrasFlags[i];
        attack->extrasKnockback[kept] = attack->extrasKnockback[i];
        kept++;
    }
    // The freed tail gets the same empty values that combat_ctd_init writes, so no stale pointer
    // stays behind the new length.
    for (int i = kept; i < count; i++) {
        attack->extras[i] = nullptr;
        attack->extrasHitLocation[i] = HIT_LOCATION_TORSO;
        attack->extrasDamage[i] = 0;
        attack->extrasFlags[i] = 0;
        attack->extrasKnockback[i] = 0;
    }
    if (kept != count)
        attack->extrasLength = kept;
}

// Resets every field, so nothing of an earlier attack leaks into a reused record. The weapon is
// looked up from the attacker and hit mode, and callers that need another one must set it
// afterwards.
void combat_ctd_init(Attack* attack, Object* attacker, Object* defender, int hit_mode, int location)
{
    attack->attacker = attacker;
    attack->hitMode = hit_mode;
    attack->weapon = item_hit_weapon(attacker, hit_mode);
    attack->attackerHitLocation = HIT_LOCATION_TORSO;
    attack->attackerDamage = 0;
    attack->attackerFlags = 0;
    attack->ammoQuantity = 0;
    attack->criticalMessageId = -1;
    attack->defender = defender;
    // -1 means there is no tile; compute_explosion_on_extras does nothing when its centre is -1.
    attack->tile = defender != nullptr ? defender->tile : -1;
    attack->defenderHitLocation = location;
    attack->defenderDamage = 0;
    attack->defenderFlags = 0;
    attack->defenderKnockback = 0;
    // Keeps the aimed target. A stray shot replaces defender but not this field, which is how
    // shoot_along_path can still recognise the original target.
    attack->oops = defender;
    attack->extrasLength = 0;
    for (int i = 0; i < EXPLOSION_TARGET_COUNT; i++) {
        attack->extras[i] = nullptr;
        attack->extrasHitLocation[i] = HIT_LOCATION_TORSO;
        attack->extrasDamage[i] = 0;
        attack->extrasFlags[i] = 0;
        attack->extrasKnockback[i] = 0;
    }
}

// ---- line walks ----

// Walks the straight line, calling `visit` for every critter met (which returns false to stop there).
// Returns the first non-critter object that ends the walk, or null when the line was walked to its end.
template <typename Visit>
static Object* line_walk(Object* mover, int from, int to, Visit visit)
{
    Object* previous = nullptr;
    // A line crosses at most 200 hexes: the bound keeps a walk from circling on odd geometry.
    for (int guard = 0; guard < 200 && from != to; guard++) {
        // The last critter met goes in as the starting value, so getting it back unchanged means
        // that nothing new lies on the line.
        Object* found = previous;
        make_straight_path(mover, from, to, nullptr, &found, 32);
        if (found == nullptr || found == previous)
            return nullptr;
        if (!is_critter(found))
            return found;
        // A stop asked for by visit also returns null, so the caller must note for itself which
        // critter it stopped at, as check_ranged_miss does.
        if (!visit(found))
            return nullptr;
        previous = found;
        // The next search starts at this critter's tile and covers only the rest of the line.
        from = found->tile;
    }
    return nullptr;
}

// Only a non-critter blocks; critters are merely counted, and only those before the block. With
// two bystanders and the target passed as except, the result is 0 and *count is 2. count may be
// null.
int combat_is_shot_blocked(Object* mover, int from, int to, Object* except, int* count)
{
    int critters = 0;
    Object* wall = line_walk(mover, from, to, [&](Object* critter) {
        if (critter != except)
            critters++;
        return true;
    });
    if (count != nullptr)
        *count = critters;
    return wall != nullptr ? 1 : 0;
}

// Gives the tile one step from the shooter towards the target.
int combat_bullet_start(Object* shooter, Object* target)
{
    return tile_num_in_direction(shooter->tile, tile_dir(shooter->tile, target->tile), 1);
}

// ---- to-hit ----

static int difficulty_setting()
{
    // Both users treat 0 and 2 as special and any other value as neutral.
    return combat_preference("combat_difficulty", 1);
}

// Adds up percentage points from skill, distance, obstacles, armor, light and state. The result is
// capped at 95 but has no lower limit, so callers must expect negative chances; against a roll
// from 1 to 100 these simply never hit.
static int determine_to_hit_func(Object* attacker, Object* defender, int location, int hit_mode, bool use_distance)
{
    Object* weapon = item_hit_weapon(attacker, hit_mode);
    int penalty = penalty_of(location);
    bool player = attacker == obj_dude;
    int chance;
    if (weapon != nullptr) {
        chance = item_w_skill_level(attacker, hit_mode);
        int attack_class = item_w_subtype(weapon, hit_mode);
        bool ranged = attack_class == ATTACK_CLASS_THROWN || attack_class == ATTACK_CLASS_GUN;
        if (ranged) {
            if (use_distance) {
                int factor = item_w_perk(weapon) == WEAPON_PERK_LONG_RANGE ? 4 : 2;
                int perception = stat_level(attacker, STAT_PERCEPTION);
                // Perception 6 and factor 2 cover 12 hexes: a target at 20 leaves 8 and costs 32
                // points, one at 2 leaves -10 and gains 40. The floor of -2 * perception limits
                // the gain at close range, here to 48.
                int distance = obj_dist(attacker, defender) - perception * factor;
                distance = std::max(distance, -2 * perception);
                // Each rank counts as two hexes less, worth 8 points without blindness. It comes
                // after the floor, so it still helps at close range.
                if (player)
                    distance -= 2 * perk_level(PERK_SHARPSHOOTER);
                // Blindness triples the cost of each hex beyond the covered range, but leaves the
                // bonus for near targets alone.
                if (distance >= 0 && (attacker->data.critter.combat.results & DAM_BLIND) != 0)
                    chance += -12 * distance;
                else
                    chance += -4 * distance;
            }
            int critters = 0;
            // Only the count matters here: each critter in the way other than the defender costs
            // 10 points. A wall does not change the chance; combat_check_bad_shot tests for that
            // separately.
            combat_is_shot_blocked(attacker, attacker->tile, defender->tile, defender, &critters);
            chance -= 10 * critters;
        }
        if (player && trait_level(TRAIT_ONE_HANDER) != 0)
            chance += item_w_is_2handed(weapon) ? -40 : 20;
        int minimum = item_w_min_st(weapon);
        int strength = stat_level(attacker, STAT_STRENGTH);
        // Each missing point of strength costs 20: a minimum of 6 with strength 4 takes off 40.
        if (minimum > strength)
            chance -= 20 * (minimum - strength);
        if (item_w_perk(weapon) == WEAPON_PERK_ACCURATE)
            chance += 20;
        chance -= stat_level(defender, STAT_ARMOR_CLASS);
        // Ranged attacks pay the full location penalty, others half: -60 costs 60 with a gun and
        // 30 in melee. Attacks without a weapon are halved in the same way below.
        chance += ranged ? penalty : penalty / 2;
    } else {
        chance = skill_level(attacker, 3) + penalty / 2 - stat_level(defender, STAT_ARMOR_CLASS);
    }
    if ((defender->flags & OBJECT_MULTIHEX) != 0)
        chance += 15;
    // Darkness hampers only the player's own attacks. The light limits are tested from darkest up,
    // so just one of the costs applies.
    if (player) {
        int light = obj_get_visible_light(defender);
        if (light <= 26214)
            chance -= 40;
        else if (light <= 39321)
            chance -= 25;
        else if (light < 52429)
            chance -= 10;
    }
    if (gcsd != nullptr)
        chance += gcsd->accuracyBonus;
    if (is_critter(attacker) && (attacker->data.critter.combat.results & DAM_BLIND) != 0)
        chance -= 25;
    // Being knocked out and knocked down at once still gives the 40 only once.
    if (is_critter(defender) && (defender->data.critter.combat.results & (DAM_KNOCKED_OUT | DAM_KNOCKED_DOWN)) != 0)
        chance += 40;
    // Difficulty shifts only attackers outside the player's team: 20 points worse at setting 0, 20
    // better at setting 2.
    if (combat_team(attacker) != combat_team(obj_dude)) {
        int difficulty = difficulty_setting();
        if (difficulty == 0)
            chance -= 20;
        else if (difficulty == 2)
            chance += 20;
    }
    // The cap comes after every modifier, so large bonuses cannot lift the chance past 95, yet
    // they do offset penalties first.
    if (chance > 95)
        chance = 95;
    // This only logs; the low value is returned unchanged.
    if (chance < -100)
        debug_printf("Whoa! Bad skill value in determine_to_hit!\n");
    return chance;
}

int determine_to_hit(Object* attacker, Object* defender, int location, int hit_mode)
{
    return determine_to_hit_func(attacker, defender, location, hit_mode, true);
}

// Leaves out only the distance term, with its perception, Sharpshooter and per-hex blindness
// parts. Critters in the line, light and the flat cost of blindness still count.
int determine_to_hit_no_range(Object* attacker, Object* defender, int location, int hit_mode)
{
    return determine_to_hit_func(attacker, defender, location, hit_mode, false);
}

// ---- damage ----

void compute_damage(Attack* attack, int rounds, int multiplier)
{
    Object* victim;
    int* damage;
    int* flags;
    int* knockback;
    // DAM_HIT decides who is hurt: with it the defender's fields are written, without it the
    // attacker's own. Callers must therefore set or clear the flag before the call. Earlier damage
    // is overwritten, not added to.
    if ((attack->attackerFlags & DAM_HIT) != 0) {
        victim = attack->defender;
        damage = &attack->defenderDamage;
        flags = &attack->defenderFlags;
        knockback = &attack->defenderKnockback;
    } else {
        victim = attack->attacker;
        damage = &attack->attackerDamage;
        flags = &attack->attackerFlags;
        knockback = nullptr;
    }
    *damage = 0;
    // Objects that are not critters end with damage 0, and their knockback is left as it was.
    if (!is_critter(victim))
        return;
    Object* attacker = attack->attacker;
    Object* weapon = attack->weapon;
    int type = item_w_damage_type(weapon);
    int threshold;
    int resistance;
    // A bypass removes threshold and resistance together, and also skips the extra resistance from
    // Finesse. EMP damage never gets this benefit.
    if ((*flags & DAM_BYPASS) != 0 && type != DAMAGE_TYPE_EMP) {
        threshold = 0;
        resistance = 0;
    } else {
        // Penetrate removes only the threshold; the resistance still applies in full.
        threshold = item_w_perk(weapon) == WEAPON_PERK_PENETRATE ? 0 : stat_level(victim, STAT_DAMAGE_THRESHOLD + type);
        resistance = stat_level(victim, STAT_DAMAGE_RESISTANCE + type);
        if (attacker == obj_dude && trait_level(TRAIT_FINESSE) != 0)
            resistance += 30;
    }
    int attack_class = item_w_subtype(weapon, attack->hitMode);
    int bonus = 0;
    if (attacker == obj_dude && attack_class == ATTACK_CLASS_GUN)
        bonus = 2 * perk_level(PERK_BONUS_RANGED_DAMAGE);
    int difficulty = 100;
    // Scales damage for attackers outside the player's team to 75 or 125 percent, on top of the
    // change in their hit chance.
    if (attacker != nullptr && combat_team(attacker) != combat_team(obj_dude)) {
        int setting = difficulty_setting();
        if (setting == 0)
            difficulty = 75;
        else if (setting == 2)
            difficulty = 125;
    }
    // Each round rolls its own damage and pays the threshold again, so many weak rounds can all
    // come to nothing where one strong round gets through.
    for (int i = 0; i < rounds; i++) {
        int x = item_w_damage(attacker, attack->hitMode);
        // The multiplier counts halves, so 2 is normal damage. A roll of 10 with bonus 4,
        // multiplier 2, difficulty 125, threshold 3 and resistance 20 gives 14, then 17, then 14,
        // and loses 2 to resistance, leaving 12. Every division truncates, so the order of steps
        // matters.
        x = ((x + bonus) * multiplier / 2) * difficulty / 100 - threshold;
        if (x > 0)
            x -= x * resistance / 100;
        // A round fully absorbed adds nothing; without the test it would take away from the damage
        // of earlier rounds.
        if (x > 0)
            *damage += x;
    }
    // knockback is null when the attacker hurts itself. Multihex victims are never given knockback
    // either.
    if (knockback == nullptr || (victim->flags & OBJECT_MULTIHEX) != 0)
        return;
    // Knockback comes only from explosion damage, from attacks without a weapon or from the melee
    // class. 25 damage gives 2, or 5 with the knockback perk.
    if (type != DAMAGE_TYPE_EXPLOSION && weapon != nullptr && attack_class != ATTACK_CLASS_MELEE)
        return;
    *knockback = item_w_perk(weapon) == WEAPON_PERK_KNOCKBACK ? *damage / 5 : *damage / 10;
}

// One round at normal damage on a struck object, as a stray shot deals it.
static void strike(Attack* attack, Object* struck)
{
    // Makes the struck object the defender and sets DAM_HIT, so that compute_damage charges it and
    // not the attacker. oops still names the aimed target.
    attack->defender = struck;
    attack->defenderDamage = 0;
    attack->attackerFlags |= DAM_HIT;
    attack->tile = struck->tile;
    if (is_critter(struck))
        compute_damage(attack, 1, 2);
}

// Only marks deaths by comparing damage with the remaining hits; no hits are taken off here. All
// damage, that of the extras included, must be computed first.
void death_checks(Attack* attack)
{
    auto check = [](Object* critter, int damage, int* flags) {
        if (!is_critter(critter) || critter->pid == PID_CRITICAL_IMMUNE)
            return;
        // Damage equal to the remaining hits kills: 10 damage on 10 hits leaves 0 and sets the
        // flag.
        if (damage > 0 && critter_get_hits(critter) - damage <= 0)
            *flags |= DAM_DEAD;
    };
    check(attack->attacker, attack->attackerDamage, &attack->attackerFlags);
    check(attack->defender, attack->defenderDamage, &attack->defenderFlags);
    for (int i = 0; i < attack->extrasLength; i++)
        check(attack->extras[i], attack->extrasDamage[i], &attack->extrasFlags[i]);
}

// Gives -1 if the critter is not listed yet. Callers use it to keep one entry per critter, even
// when several lines or a blast reach it.
static int find_extra(Attack* attack, Object* critter)
{
    for (int i = 0; i < attack->extrasLength; i++) {
        if (attack->extras[i] == critter)
            return i;
    }
    return -1;
}

// ---- stray shots ----

static int check_ranged_miss(Attack* attack)
{
    // Looks for something else to hit between the attacker and the end of the weapon's range,
    // beyond the defender. Returns 1 after redirecting the attack to the struck object, or 0 when
    // the shot hits nothing that counts.
    Object* attacker = attack->attacker;
    Object* defender = attack->defender;
    if (attacker == nullptr || defender == nullptr)
        return 0;
    int end = tile_num_beyond(attacker->tile, defender->tile, item_w_range(attacker, attack->hitMode));
    Object* struck = nullptr;
    Object* wall = line_walk(attacker, attacker->tile, end, [&](Object* critter) {
        // The roll against the defender has already failed, so the shot passes them without a
        // second try.
        if (critter == defender)
            return true;
        // A living critter gets a third of the normal chance, so 60 becomes 20, and a dead one a
        // flat 5. The location first aimed at still counts in this chance, which is why it is
        // reset to the torso only after the walk.
        int chance = critter_is_dead(critter)
            ? 5
            : determine_to_hit_func(attacker, critter, attack->defenderHitLocation, attack->hitMode, true) / 3;
        if (roll_random(1, 100) <= chance) {
            struck = critter;
            return false;
        }
        return true;
    });
    attack->defenderHitLocation = HIT_LOCATION_TORSO;
    // The wall is taken only if no critter stopped the shot first.
    if (struck == nullptr)
        struck = wall;
    if (struck == nullptr || (struck->flags & OBJECT_SHOOT_THRU) != 0)
        return 0;
    strike(attack, struck);
    return 1;
}

// ---- bursts and flame ----

// Walks one line of a burst or a flame; the hits on the defender (always 0 for flame).
static int shoot_along_path(Attack* attack, int end, int rounds, int anim)
{
    // Follows the line from critter to critter. Hits on the aimed target are only counted, while
    // other critters get their damage at once and are entered as extras.
    Object* attacker = attack->attacker;
    bool flame = anim == ANIM_FIRE_CONTINUOUS;
    int defender_hits = 0;
    Object* previous = nullptr;
    int from = attacker->tile;
    for (int guard = 0; guard < 200 && from != end; guard++) {
        // A burst ends when its rounds are spent, whereas flame has no such limit. Either stops
        // when the extras are full, which also keeps the append below within its arrays.
        if ((!flame && rounds <= 0) || attack->extrasLength >= EXPLOSION_TARGET_COUNT)
            break;
        Object* found = previous;
        make_straight_path(attacker, from, end, nullptr, &found, 32);
        if (found == nullptr || found == previous || !is_critter(found))
            break;
        int chance = determine_to_hit_func(attacker, found, HIT_LOCATION_TORSO, attack->hitMode, true);
        // Flame renews its single try for each critter, so one that is missed or burnt does not
        // shield the next.
        if (flame)
            rounds = 1;
        int hits = 0;
        // Rounds hit one critter until the first miss. The missing round is not used up: with 4
        // rounds and rolls of hit, hit, miss, the critter takes 2 and the other 2 fly on.
        while (rounds > 0 && roll_random(1, 100) <= chance) {
            rounds--;
            hits++;
        }
        if (hits > 0) {
            // Compared with oops because a stray hit may already have replaced defender. Damage
            // for these hits is left to the caller, which gets only their number.
            if (found == attack->oops) {
                defender_hits += hits;
            } else {
                int index = find_extra(attack, found);
                // A critter already listed is burnt no further by a second line of flame, but
                // takes new damage from every burst line that hits it.
                if (index == -1 || !flame) {
                    combat_ctd_init(&shoot_ctd, attacker, found, attack->hitMode, HIT_LOCATION_TORSO);
                    shoot_ctd.attackerFlags = DAM_HIT;
                    compute_damage(&shoot_ctd, hits, 2);
                }
                if (index == -1) {
                    index = attack->extrasLength++;
                    attack->extras[index] = found;
                    attack->extrasHitLocation[index] = HIT_LOCATION_TORSO;
                    attack->extrasDamage[index] = shoot_ctd.defenderDamage;
                    attack->extrasFlags[index] = shoot_ctd.defenderFlags;
                    attack->extrasKnockback[index] = shoot_ctd.defenderKnockback;
                } else if (!flame) {
                    attack->extrasDamage[index] += shoot_ctd.defenderDamage;
                    attack->extrasFlags[index] |= shoot_ctd.defenderFlags;
                    attack->extrasKnockback[index] += shoot_ctd.defenderKnockback;
                }
            }
        }
        previous = found;
        from = found->tile;
    }
    return flame ? 0 : defender_hits;
}

// The rolls of a burst or flame: the first roll's outcome (turned by what the lines struck) and in *hits
// the rounds that hit the defender.
static int burst_roll(Attack* attack, int chance, int anim, int* hits)
{
    Object* attacker = attack->attacker;
    // Read before check_ranged_miss can redirect the attack, so all three lines are still laid out
    // around the aimed target.
    Object* defender = attack->defender;
    Object* weapon = attack->weapon;
    int rounds = std::min(item_w_curr_ammo(weapon), item_w_rounds(weapon));
    rounds = std::max(rounds, 0);
    // Recorded before the roll, so a critical failure carries the burst's ammunition count too.
    // combat_attack leaves this value alone for guns that burst or flame.
    if (item_w_subtype(weapon, attack->hitMode) == ATTACK_CLASS_GUN)
        attack->ammoQuantity = rounds;
    int first = roll_check(chance, stat_level(attacker, STAT_CRITICAL_CHANCE), nullptr);
    *hits = 0;
    // Leaves before any line is walked, with 0 hits and no extras.
    if (first == ROLL_CRITICAL_FAILURE)
        return first;
    // The bonus is added after the cap of 95, so the rolls below may use up to 115.
    if (first == ROLL_CRITICAL_SUCCESS)
        chance += 20;
    // A burst splits its rounds over three lines; some of the centre's are rolled one by one at the
    // defender. Below 3 rounds the rolled one comes out of the right line's share.
    int centre = 0;
    int left = 0;
    int right = 0;
    int rolled = 1;
    if (anim == ANIM_FIRE_BURST) {
        if (rounds < 3) {
            right = std::max(rounds - 1, 0);
        } else {
            // 10 rounds give 3 to the centre, 3 left, 4 right and one rolled at the defender; 12
            // give 4, 4, 4 and two rolled. The right line takes the remainder.
            centre = rounds / 3;
            left = rounds / 3;
            right = rounds - 2 * (rounds / 3);
            rolled = std::max(1, rounds / 6);
        }
    }
    int rolled_hits = 0;
    for (int i = 0; i < rolled; i++) {
        if (roll_check(chance, 0, nullptr) >= ROLL_SUCCESS)
            rolled_hits++;
    }
    // If every rolled round missed, a stray hit counts as one hit, and defender is then whatever
    // was struck.
    if (rolled_hits == 0)
        rolled_hits = check_ranged_miss(attack);
    int range = item_w_range(attacker, attack->hitMode);
    int target = defender->tile;
    int centre_end = tile_num_beyond(attacker->tile, target, range);
    // For targets within 3 hexes the aim point is moved out to 3. One step sideways from an
    // adjacent tile would otherwise spread the outer lines very wide.
    int aim = obj_dist(attacker, defender) <= 3 ? tile_num_beyond(attacker->tile, target, 3) : target;
    // This direction points back at the attacker. Adding 1 or 5 modulo 6 gives the neighbours on
    // either side of it; adding 5 stands for minus 1 without going negative, so direction 0 gives
    // 5.
    int direction = tile_dir(aim, attacker->tile);
    int left_end = tile_num_beyond(attacker->tile, tile_num_in_direction(aim, (direction + 1) % 6, 1), range);
    int right_end = tile_num_beyond(attacker->tile, tile_num_in_direction(aim, (direction + 5) % 6, 1), range);
    int total = rolled_hits;
    // Rounds that already hit come out of the centre's share: 6 rounds give it 2, and one rolled
    // hit leaves 1. With 3 to 5 rounds the centre's single round is the rolled one, so its line
    // gets none.
    int centre_rounds = rounds >= 6 ? centre - rolled_hits : 0;
    total += shoot_along_path(attack, centre_end, centre_rounds, anim);
    total += shoot_along_path(attack, left_end, left, anim);
    total += shoot_along_path(attack, right_end, right, anim);
    *hits = total;
    bool extras = attack->extrasLength > 0;
    // A failed first roll still becomes a success if any line struck someone, and below a success
    // or critical success becomes a failure if nobody was struck.
    if (first == ROLL_FAILURE && (total > 0 || extras))
        return ROLL_SUCCESS;
    if (first >= ROLL_SUCCESS && total == 0 && !extras)
        return ROLL_FAILURE;
    return first;
}

// ---- explosions ----

void compute_explosion_on_extras(Attack* attack, int centred_on_attacker, bool grenade, int without_damage)
{
    // Picks a centre, then walks the rings of hexes around it and lists the critters found there.
    // The centre hex itself is not visited, so its object must already have been dealt with by the
    // caller.
    Object* attacker = attack->attacker;
    int centre;
    Object* centre_object;
    if (centred_on_attacker != 0) {
        if (attacker == nullptr)
            return;
        centre = attacker->tile;
        centre_object = attacker;
    } else if ((attack->attackerFlags & DAM_HIT) != 0 && attack->defender != nullptr) {
        centre = attack->defender->tile;
        centre_object = attack->defender;
    } else {
        // Without a hit the blast sits on the tile where the shot landed, which the caller must
        // have stored in the record.
        centre = attack->tile;
        centre_object = nullptr;
    }
    if (centre == -1)
        return;
    int elevation = attacker != nullptr ? attacker->elevation : map_elevation;
    // Two rings cover 6 + 12 = 18 hexes, three cover 36.
    int rings = grenade ? 2 : 3;

    auto visit = [&](int tile) {
        Object* object = obj_blocking_at(centre_object, tile, elevation);
        if (!is_critter(object) || critter_is_dead(object) || (object->flags & OBJECT_SHOOT_THRU) != 0)
            return;
        // A wall between the critter and the centre shields it, but other critters in between do
        // not.
        if (combat_is_shot_blocked(object, object->tile, centre, nullptr, nullptr) != 0)
            return;
        // The attacker is hurt through its own fields, not as an extra. DAM_HIT is cleared so that
        // compute_damage picks them, then set again with DAM_BACKWASH. The centre was chosen
        // before the walk, so this change of flags cannot move it.
        if (object == attacker) {
            attack->attackerDamage = 0;
            attack->attackerFlags &= ~DAM_HIT;
            compute_damage(attack, 1, 2);
            attack->attackerFlags |= DAM_BACKWASH | DAM_HIT;
            return;
        }
        // Someone already hit, for instance by a burst, keeps that entry and takes no second
        // damage.
        if (find_extra(attack, object) != -1)
            return;
        int index = attack->extrasLength++;
        attack->extras[index] = object;
        attack->extrasHitLocation[index] = HIT_LOCATION_TORSO;
        if (without_damage != 0) {
            attack->extrasDamage[index] = 0;
            attack->extrasFlags[index] = 0;
            attack->extrasKnockback[index] = 0;
            return;
        }
        combat_ctd_init(&explosion_ctd, attacker, object, attack->hitMode, HIT_LOCATION_TORSO);
        // combat_ctd_init looks up a weapon afresh, so the one used in this attack is put back
        // before the damage is computed.
        explosion_ctd.weapon = attack->weapon;
        explosion_ctd.attackerFlags = DAM_HIT;
        compute_damage(&explosion_ctd, 1, 2);
        attack->extrasDamage[index] = explosion_ctd.defenderDamage;
        attack->extrasFlags[index] = explosion_ctd.defenderFlags;
        attack->extrasKnockback[index] = explosion_ctd.defenderKnockback;
    };

    int start = centre;
    for (int ring = 1; ring <= rings; ring++) {
        // start carries over from ring to ring, so each ring begins one hex further out in
        // direction 0.
        start = tile_num_in_direction(start, 0, 1);
        if (start == -1)
            return;
        int tile = start;
        int direction = 2;
        int steps = 0;
        do {
            if (attack->extrasLength >= EXPLOSION_TARGET_COUNT)
                return;
            visit(tile);
            tile = tile_num_in_direction(tile, direction, 1);
            // Each side of a ring is as many steps long as the ring's number: ring 2 turns after
            // every 2 steps and returns to start after 12 hexes.
            if (++steps == ring) {
                direction = (direction + 1) % 6;
                steps = 0;
            }
        } while (tile != -1 && tile != start);
        if (tile == -1)
            return;
    }
}

// ---- the attack ----

int combat_attack(Object* attacker, Object* defender, int hit_mode, int location)
{
    // One punch in four becomes a kick if the attacker has the art for it. This must come before
    // the record is set up, because weapon, range and cost all follow from the hit mode.
    if (hit_mode == HIT_MODE_PUNCH && roll_random(1, 4) == 1) {
        int fid = art_id(OBJ_TYPE_CRITTER, fid_index(attacker->fid), ANIM_KICK, fid_weapon_code(attacker->fid),
            attacker->rotation + 1);
        if (art_exists(fid))
            hit_mode = HIT_MODE_KICK;
    }
    combat_ctd_init(&main_ctd, attacker, defender, hit_mode, location);
    debug_printf("computing attack...\n");
    int distance = obj_dist(attacker, defender);
    // Out of range ends here before any action points are spent, though main_ctd has already been
    // overwritten.
    if (item_w_range(attacker, hit_mode) < distance)
        return -1;

    Object* weapon = main_ctd.weapon;
    int anim = item_w_anim(attacker, hit_mode);
    int chance = determine_to_hit_func(attacker, defender, location, hit_mode, true);
    int damage_type = item_w_damage_type(weapon);
    bool grenade = anim == ANIM_THROW && (damage_type == 3 || damage_type == DAMAGE_TYPE_EMP || damage_type == DAMAGE_TYPE_EXPLOSION);
    // The record needs a real body part, while the location parameter stays as it was and later
    // tells whether the attack was aimed.
    if (location == HIT_LOCATION_UNCALLED)
        main_ctd.defenderHitLocation = HIT_LOCATION_TORSO;
    int attack_class = item_w_subtype(weapon, hit_mode);
    bool ranged = attack_class == ATTACK_CLASS_THROWN || attack_class == ATTACK_CLASS_GUN;
    bool spread = anim == ANIM_FIRE_BURST || anim == ANIM_FIRE_CONTINUOUS;

    int hits = 1;
    int outcome;
    if (spread) {
        outcome = burst_roll(&main_ctd, chance, anim, &hits);
    } else {
        // The penalty is zero or negative, so subtracting it helps: a critical chance of 5 and a
        // penalty of -60 make 65.
        outcome = roll_check(chance, stat_level(attacker, STAT_CRITICAL_CHANCE) - penalty_of(main_ctd.defenderHitLocation), nullptr);
    }

    int multiplier = 2;
    bool player = attacker == obj_dude;
    if (outcome == ROLL_FAILURE) {
        // The player's trait jinxes every attacker's failures, not only the player's own.
        if (trait_level(TRAIT_JINXED) != 0 && roll_random(0, 1) == 1)
            outcome = ROLL_CRITICAL_FAILURE;
    } else if (outcome == ROLL_SUCCESS && player) {
        // Slayer is tested first and makes every such success critical. Otherwise Silent Death
        // doubles the damage, with 4 halves, for a blow not from the front, while player flag 0 is
        // set and whoHitMe does not already name the player.
        if (attack_class == ATTACK_CLASS_UNARMED || attack_class == ATTACK_CLASS_MELEE) {
            if (perk_level(PERK_SLAYER) != 0) {
                outcome = ROLL_CRITICAL_SUCCESS;
            } else if (perk_level(PERK_SILENT_DEATH) != 0 && !is_hit_from_front(obj_dude, defender) && is_pc_flag(0)
                && obj_from_handle(defender->data.critter.combat.whoHitMe) != obj_dude) {
                multiplier = 4;
            }
        } else if (attack_class == ATTACK_CLASS_GUN && perk_level(PERK_SNIPER) != 0) {
            // Luck 7 turns seven in ten plain hits into criticals.
            if (roll_random(1, 10) <= stat_level(obj_dude, STAT_LUCK))
                outcome = ROLL_CRITICAL_SUCCESS;
        }
    }
    if (attack_class == ATTACK_CLASS_GUN) {
        if (!spread)
            main_ctd.ammoQuantity = 1;
    } else {
        main_ctd.ammoQuantity = item_w_max_ammo(weapon) > 0 ? 1 : 0;
    }

    switch (outcome) {
    case ROLL_CRITICAL_SUCCESS:
        // Runs before compute_damage, since its return value replaces any multiplier chosen above.
        multiplier = attack_crit_success(&main_ctd);
        [[fallthrough]];
    case ROLL_SUCCESS:
        main_ctd.attackerFlags |= DAM_HIT;
        compute_damage(&main_ctd, hits, multiplier);
        break;
    case ROLL_CRITICAL_FAILURE:
        attack_crit_failure(&main_ctd);
        break;
    default:
        // A burst's rolls already looked for a stray hit.
        if (ranged && !spread)
            check_ranged_miss(&main_ctd);
        break;
    }

    // Still no hit and no critical, so the shot has to come down somewhere. A stray hit found by
    // check_ranged_miss has set DAM_HIT and skips this.
    if (ranged && (main_ctd.attackerFlags & (DAM_HIT | DAM_CRITICAL)) == 0) {
        int landing;
        if (grenade) {
            // A grenade thrown 8 hexes lands 1 to 4 hexes off in a random direction. At distance 1
            // the upper bound is 0, hence the correction that follows.
            int steps = roll_random(1, distance / 2);
            if (steps == 0)
                steps = 1;
            int direction = roll_random(0, 5);
            landing = tile_num_in_direction(defender->tile, direction, steps);
        } else {
            landing = tile_num_beyond(attacker->tile, defender->tile, item_w_range(attacker, hit_mode));
        }
        main_ctd.tile = landing;
        // Starts as the defender, so getting it back unchanged means that nothing was met on the
        // way; then the landing hex itself is searched.
        Object* struck = defender;
        make_straight_path(defender, defender->tile, landing, nullptr, &struck, 32);
        if (struck != nullptr && struck != defender) {
            main_ctd.tile = struck->tile;
        } else {
            struck = obj_blocking_at(nullptr, landing, defender->elevation);
        }
        if (struck != nullptr && (struck->flags & OBJECT_SHOOT_THRU) == 0) {
            main_ctd.defender = struck;
            main_ctd.defenderDamage = 0;
            main_ctd.attackerFlags |= DAM_HIT;
            if (is_critter(struck))
                compute_damage(&main_ctd, 1, 2);
        }
    }

    // A critical failure that struck nothing takes the explosive past the first branch, so that a failure
    // exploding in the attacker's hands blows up around the attacker as for any other weapon.
    if ((damage_type == DAMAGE_TYPE_EXPLOSION || grenade)
        && (main_ctd.attackerFlags & (DAM_HIT | DAM_CRITICAL)) != DAM_CRITICAL) {
        compute_explosion_on_extras(&main_ctd, 0, grenade, 0);
    } else if ((main_ctd.attackerFlags & DAM_EXPLODE) != 0) {
        compute_explosion_on_extras(&main_ctd, 1, grenade, 0);
    }

    // Must follow the explosion, which adds extras and may hurt the attacker.
    death_checks(&main_ctd);

    if (gcsd != nullptr) {
        // The bonus comes first, then the minimum, then the maximum, which wins last: 10 damage
        // with bonus 5 and maximum 12 gives 12. An override then replaces all the defender's
        // flags, including a DAM_DEAD just set.
        main_ctd.defenderDamage += gcsd->damageBonus;
        main_ctd.defenderDamage = std::max(main_ctd.defenderDamage, gcsd->minDamage);
        main_ctd.defenderDamage = std::min(main_ctd.defenderDamage, gcsd->maxDamage);
        if (gcsd->overrideAttackResults != 0)
            main_ctd.defenderFlags = gcsd->targetResults;
    }

    bool aimed = false;
    // A named location other than the torso is always aimed. For the rest the location cannot
    // tell, so the player's choice is read from the game bar.
    if (location != HIT_LOCATION_TORSO && location != HIT_LOCATION_UNCALLED) {
        aimed = true;
    } else if (player) {
        int interface_mode;
        if (game_bar_get_attack(&interface_mode, &aimed) == -1)
            aimed = false;
    }
    int cost = item_w_mp_cost(attacker, hit_mode, aimed);

    debug_printf("sequencing attack...\n");
    // Starting the attack ends what either side still plays, whose procedures may destroy either.
    const ObjectHandle self = obj_handle(attacker);
    const ObjectHandle aim = obj_handle(defender);
    // If the attack cannot start, no action points are taken.
    if (action_attack(&main_ctd) == -1)
        return -1;
    // The old pointers must not be used after the call. Without an attacker nobody is left to pay
    // the cost, and defender may be null from here on.
    attacker = obj_from_handle(self);
    defender = obj_from_handle(aim);
    if (attacker == nullptr)
        return -1;

    CombatData* data = &attacker->data.critter.combat;
    // A cost of 5 with 3 points left ends at 0, not below.
    data->ap = std::max(0, data->ap - cost);
    if (player) {
        game_bar_update_move_points(data->ap);
        critter_set_who_hit_me(obj_dude, defender);
    }
    combat_call_display = true;
    combat_cleanup_enabled = true;
    debug_printf("running attack...\n");
    return 0;
}

// Returns 0 if the attack may go ahead, else the code of the first test that fails, so their order
// decides the answer: a dead target gives 4 even if the weapon is empty as well.
int combat_check_bad_shot(Object* attacker, Object* target, int hit_mode, bool aimed)
{
    if (target != nullptr && critter_is_dead(target))
        return 4;
    Object* weapon = item_hit_weapon(attacker, hit_mode);
    if (weapon != nullptr) {
        int crippled = attacker->data.critter.combat.results & DAM_CRIP_ARMS;
        // The mask covers both arms: all of its bits mean no weapon can be used, only some of them
        // rule out two-handed ones.
        if (crippled == DAM_CRIP_ARMS)
            return 7;
        if (crippled != 0 && item_w_is_2handed(weapon))
            return 6;
    }
    if (attacker->data.critter.combat.ap < item_w_mp_cost(attacker, hit_mode, aimed))
        return 3;
    if (item_w_range(attacker, hit_mode) < obj_dist(attacker, target))
        return 2;
    if (weapon != nullptr && item_w_max_ammo(weapon) > 0 && item_w_curr_ammo(weapon) == 0)
        return 1;
    int attack_class = item_w_subtype(weapon, hit_mode);
    // Only a non-critter in the line gives 5; critters in the way merely lower the chance. Other
    // attack classes skip this test.
    if ((attack_class == ATTACK_CLASS_THROWN || attack_class == ATTACK_CLASS_GUN)
        && combat_is_shot_blocked(attacker, attacker->tile, target->tile, target, nullptr) != 0)
        return 5;
    return 0;
}

// Returns 1 with the chance for an uncalled shot. On 0, because no attack is selected or the shot
// is not possible, *chance is left untouched.
int combat_to_hit(Object* target, int* chance)
{
    int hit_mode;
    bool aimed;
    if (game_bar_get_attack(&hit_mode, &aimed) == -1)
        return 0;
    if (combat_check_bad_shot(obj_dude, target, hit_mode, aimed) != 0)
        return 0;
    *chance = determine_to_hit_func(obj_dude, target, HIT_LOCATION_UNCALLED, hit_mode, true);
    return 1;
}

} // namespace drovane
