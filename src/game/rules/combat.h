// Turn-based combat: the combat loop and its turns, attack resolution, critical effects, and applying and
// reporting an attack's results.
#pragma once

#include "game/base/message.h"
// Hit modes and attack classes are the weapon rules'.
#include "game/rules/item.h"
#include "game/world/object.h"

namespace drovane {

struct DB_FILE;
struct Object;

// ---- attacks ----

enum HitLocation {
    HIT_LOCATION_HEAD = 0,
    HIT_LOCATION_LEFT_ARM = 1,
    HIT_LOCATION_RIGHT_ARM = 2,
    HIT_LOCATION_TORSO = 3,
    HIT_LOCATION_RIGHT_LEG = 4,
    HIT_LOCATION_LEFT_LEG = 5,
    HIT_LOCATION_EYES = 6,
    HIT_LOCATION_GROIN = 7,
    HIT_LOCATION_UNCALLED = 8,
    HIT_LOCATION_COUNT = 9,
};

// What an attack did to one critter; the attacker's word also carries HIT and CRITICAL for the whole attack.
enum DamageFlags {
    DAM_KNOCKED_OUT = 0x1,
    DAM_KNOCKED_DOWN = 0x2,
    DAM_CRIP_LEG_LEFT = 0x4,
    DAM_CRIP_LEG_RIGHT = 0x8,
    DAM_CRIP_ARM_LEFT = 0x10,
    DAM_CRIP_ARM_RIGHT = 0x20,
    DAM_BLIND = 0x40,
    DAM_DEAD = 0x80,
    DAM_HIT = 0x100,
    DAM_CRITICAL = 0x200,
    DAM_ON_FIRE = 0x400,
    DAM_BYPASS = 0x800,
    DAM_EXPLODE = 0x1000,
    DAM_DESTROY = 0x2000,
    DAM_DROP = 0x4000,
    DAM_LOSE_TURN = 0x8000,
    DAM_HIT_SELF = 0x10000,
    DAM_LOSE_AMMO = 0x20000,
    DAM_DUD = 0x40000,
    DAM_HURT_SELF = 0x80000,
    DAM_RANDOM_HIT = 0x100000,
    DAM_CRIP_RANDOM = 0x200000,
    DAM_BACKWASH = 0x400000,
};
// The bits an attack leaves in a critter's results word.
constexpr int DAM_RESULTS_MASK = 0x80FF;
constexpr int DAM_CRIP_ARMS = DAM_CRIP_ARM_LEFT | DAM_CRIP_ARM_RIGHT;

// Attack animation codes the resolution looks at.
constexpr int ANIM_THROW = 18;
constexpr int ANIM_KICK = 17;
constexpr int ANIM_FIRE_BURST = 46;
constexpr int ANIM_FIRE_CONTINUOUS = 47;

// The one prototype that critical effects and death checks leave alone.
constexpr int PID_CRITICAL_IMMUNE = 0x1000008;

constexpr int EXPLOSION_TARGET_COUNT = 6;

// One attack resolved in full before it is animated.
struct Attack {
    Object* attacker;
    int hitMode;
    Object* weapon;
    int attackerHitLocation;
    int attackerDamage;
    int attackerFlags;
    // Rounds spent, taken from the weapon when the animation ends.
    int ammoQuantity;
    // Message of the critical effect, -1 for none.
    int criticalMessageId;
    Object* defender;
    int tile;
    int defenderHitLocation;
    int defenderDamage;
    int defenderFlags;
    int defenderKnockback;
    // The defender the attack was aimed at; differs from defender when something else was struck.
    Object* oops;
    int extrasLength;
    Object* extras[EXPLOSION_TARGET_COUNT];
    int extrasHitLocation[EXPLOSION_TARGET_COUNT];
    int extrasDamage[EXPLOSION_TARGET_COUNT];
    int extrasFlags[EXPLOSION_TARGET_COUNT];
    int extrasKnockback[EXPLOSION_TARGET_COUNT];
};

// The attack being resolved or animated; the animations and the results read it.
extern Attack main_ctd;

// To-hit penalty of each location.
extern const int hit_location_penalty[HIT_LOCATION_COUNT];

void combat_ctd_init(Attack* attack, Object* attacker, Object* defender, int hit_mode, int location);
// 0 when resolved and its animation started; -1 when the defender is out of range or the animation fails.
int combat_attack(Object* attacker, Object* defender, int hit_mode, int location);
// To-hit chance in percent, at most 95 and without a lower bound; with and without the distance term.
int determine_to_hit(Object* attacker, Object* defender, int location, int hit_mode);
int determine_to_hit_no_range(Object* attacker, Object* defender, int location, int hit_mode);
// 0 possible; 1 no ammunition; 2 out of range; 3 too few action points; 4 target dead; 5 line of fire
// blocked; 6 one arm crippled with a two-handed weapon; 7 both arms crippled.
int combat_check_bad_shot(Object* attacker, Object* target, int hit_mode, bool aimed);
// 1 with the player's chance against the target for the interface's attack; 0 when none is possible.
int combat_to_hit(Object* target, int* chance);
void compute_explosion_on_extras(Attack* attack, int centred_on_attacker, bool grenade, int without_damage);
void death_checks(Attack* attack);
int combat_bullet_start(Object* shooter, Object* target);
// 1 when a non-critter object stands on the straight line; *count (may be null) gets the critters met on
// it other than `except`.
int combat_is_shot_blocked(Object* mover, int from, int to, Object* except, int* count);
// Damage of that many rounds at the multiplier (in halves) to the defender when the attacker flags hold
// HIT, else to the attacker; knockback for the defender.
void compute_damage(Attack* attack, int rounds, int multiplier);

// ---- critical effects ----

// One row of a critical table.
struct CriticalEffect {
    int damageMultiplier;
    int flags;
    int massiveCriticalStat;
    int massiveCriticalStatModifier;
    int massiveCriticalFlags;
    int messageId;
    int massiveCriticalMessageId;
};

constexpr int CRITICAL_BANDS = 6;
constexpr int CRITICAL_FAILURE_ROWS = 7;
constexpr int CRITICAL_FAILURE_BANDS = 5;

extern const CriticalEffect pc_crit_succ_eff[HIT_LOCATION_COUNT][CRITICAL_BANDS];
extern const CriticalEffect crit_succ_eff[15][HIT_LOCATION_COUNT][CRITICAL_BANDS];
extern const int cf_table[CRITICAL_FAILURE_ROWS][CRITICAL_FAILURE_BANDS];

// The critical effect of a critical success on the record's defender; returns the damage multiplier.
int attack_crit_success(Attack* attack);
// The critical failure of the record's attacker; returns the damage multiplier.
int attack_crit_failure(Attack* attack);

// ---- applying and reporting ----

void apply_damage(Attack* attack, bool animated);
void combat_display(Attack* attack);
void set_new_results(Object* critter, int flags);
void damage_object(Object* critter);
void combat_display_hit(char* line, int size, Object* critter, int damage);
void combat_display_flags(char* line, int size, int flags, Object* critter);

// ---- the combat loop ----

// COMBAT_STATE_* bits. Written by combat only.
extern unsigned int combat_state;
// Combat runs; many modules read it to behave differently in combat.
constexpr unsigned int COMBAT_STATE_RUNNING = 0x1;
// The player's input loop may run: set outside combat and at the start of his turn, cleared to end the turn.
constexpr unsigned int COMBAT_STATE_PLAYER_INPUT = 0x2;
// The player asked to end combat and nobody objected; his input loop consumes it.
constexpr unsigned int COMBAT_STATE_END_REQUESTED = 0x8;

inline bool combat_running()
{
    return (combat_state & COMBAT_STATE_RUNNING) != 0;
}
// Hexes the player may walk this turn without paying; read by the animation playback and the game mouse.
extern int combat_free_move;
// Experience earned by the player's team in this combat.
extern int combat_exps;
// "combat.msg".
extern MessageList combat_message_file;

// A combat start request: attacker, defender, bonuses for the first turn, damage limits and result overrides.
// The request outlives the script call that makes it and the turns' procedures that may destroy either side:
// it names them by handle.
struct STRUCT_664980 {
    ObjectHandle attacker;
    ObjectHandle defender;
    int actionPointsBonus;
    int accuracyBonus;
    int damageBonus;
    int minDamage;
    int maxDamage;
    int overrideAttackResults;
    int attackerResults;
    int targetResults;
};

// 0, or -1 when "combat.msg" cannot be loaded.
int combat_init();
void combat_reset();
void combat_exit();
// Save section 11; 0 or -1.
int combat_load(DB_FILE* stream);
int combat_save(DB_FILE* stream);
// Runs a whole combat (or resumes a loaded one) and returns when it is over; null starts one by the player.
void combat(STRUCT_664980* request);
// Runs frames until no combat animation is running.
void combat_turn_run();
void combat_anim_begin();
void combat_anim_finished();
// The player's attack on the target with the interface's hit mode; -1 without an attack.
int combat_attack_this(Object* target);
// The called-shot window over the target: the player picks a body location and attacks it with the hit
// mode. The location attacked, or -1 when cancelled or the window cannot be shown (nothing is attacked).
int combat_called_shot(Object* target, int hit_mode);
void combat_end();
void combat_end_turn();
void combat_over_from_load();
// Takes a critter out of the running combat (it left the elevation or was destroyed).
void combat_delete_critter(Object* critter);
// Before an object is destroyed: out of the combat list and the AI's, and no fighter remembers it as its attacker.
void combat_forget_object(Object* object);
// The critter whose turn it is while combat runs; null otherwise.
Object* combat_whose_turn();
void combat_data_init(Object* critter);
bool combat_in_range(Object* critter);
// The team of the critter that knocked the player out, -1 for nobody.
int combat_player_knocked_out_by();
int combat_explode_scenery(Object* scenery, Object* unused);
void combat_outline_on();
void combat_outline_off();
void combat_highlight_change();
// The first index from `start` whose object has the combat identifier; `count` when none has.
int find_cid(int start, int cid, Object** list, int count);
void combat_give_exps(int experience);

// The combatants of the running combat in turn order (list_com of them), for tests and the AI.
int combat_list_count();
Object* combat_list_at(int index);
int combat_combatant_count();

// Test seam. A non-null member stands in: `turn` plays a critter's whole turn in place of the combat AI
// (and of the player's input loop for the player); `delete_critter`, `anim_begin` and `anim_finished`
// replace those functions; `player_input`, when `turn` is null, gives the player's turn its input codes in place
// of get_input, so that the AI plays its own turns. Tests set it and reset it to null.
struct CombatTestHooks {
    void (*delete_critter)(Object* critter);
    void (*anim_begin)();
    void (*anim_finished)();
    void (*turn)(Object* critter);
    int (*player_input)();
};
void combat_set_test_hooks(const CombatTestHooks* hooks);

// Acts on an input code of the player's turn that is neither the end of the turn nor of combat: the game
// loop's own handler, which the shell registers at start-up. Without one such codes do nothing.
void combat_set_input_handler(int (*handler)(int code, bool in_combat));
// A handler is registered (the shell checks its registrations at start).
bool combat_input_handler_is_set();

// The AI's team switch and perception test (combat_ai.h), which the script opcodes reach through here.
void combatai_switch_team(Object* critter, int team);
bool is_within_perception(Object* looker, Object* target);

} // namespace drovane
