// Combat.
#pragma once

namespace drovane {

struct Object;

void combat_data_init(Object* critter);

// Bit 0x1: combat is running. Written by combat only.
extern int combat_state;
// The critter whose turn it is while combat runs; null otherwise.
Object* combat_whose_turn();
// Takes a critter out of the running combat (it left the elevation or was destroyed).
void combat_delete_critter(Object* critter);
// The first index from `start` whose object has the combat identifier; `count` when none has.
int find_cid(int start, int cid, Object** list, int count);

// Action points of the current turn's free move; walking spends them first. Written by combat and walks.
extern int combat_free_move;
// A sequence closed in combat starts (begin) and has ended (finished): the turn waits for the count to fall.
void combat_anim_begin();
void combat_anim_finished();

// A combat start request: attacker, defender, bonuses for the first turn, damage limits and result overrides.
struct STRUCT_664980 {
    Object* attacker;
    Object* defender;
    int actionPointsBonus;
    int accuracyBonus;
    int damageBonus;
    int minDamage;
    int maxDamage;
    int overrideAttackResults;
    int attackerResults;
    int targetResults;
};

// Runs a combat to its end; null starts one with the player as attacker.
void combat(STRUCT_664980* attack);
// The team of the critter that knocked the player out in the last combat, -1 for nobody.
int combat_player_knocked_out_by();

// Test seam until combat lands: the pending bodies above report to these (null members, or a null
// table, leave them doing nothing). Tests set it and reset it to null.
struct CombatTestHooks {
    void (*delete_critter)(Object* critter);
    void (*anim_begin)();
    void (*anim_finished)();
};
void combat_set_test_hooks(const CombatTestHooks* hooks);

// 1 when a non-critter object stands on the straight line between the tiles, else 0; *count (may be null)
// receives the critters met on it other than `target`.
int combat_is_shot_blocked(Object* mover, int from, int to, Object* target, int* count);

} // namespace drovane
