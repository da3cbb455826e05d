// The combat AI: the turns of critters other than the player and their judgements about combat.
#pragma once

namespace drovane {

struct Attack;
struct Object;

// Plays the critter's turn; the target it dealt with, or null.
Object* combat_ai(Object* critter, Object* target);
// The AI's own copy of the combat list, made at the start of combat and dropped at its end.
void combat_ai_begin(int count, Object** list);
void combat_ai_over();
void combatai_delete_critter(Object* critter);
bool combatai_want_to_join(Object* critter);
bool combatai_want_to_stop(Object* critter);
void combatai_check_retaliation(Object* critter, Object* attacker);
void combatai_notify_onlookers(Object* victim);
// A random other critter the attacker could shoot at, or null.
Object* combat_ai_random_target(Attack* attack);

} // namespace drovane
