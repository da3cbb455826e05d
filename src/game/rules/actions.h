// Actions of critters carried out as animations: attacks, explosions, using and picking up.
#pragma once

namespace drovane {

struct Attack;
struct Object;

// The player's actions on objects: walk up and take, talk, loot, use, use an item on, use a skill on.
// 0, or -1 when refused.
int action_get_an_object(Object* critter, Object* item);
int action_talk_to(Object* critter, Object* target);
int action_loot_container(Object* critter, Object* container);
int action_use_an_object(Object* critter, Object* object);
int action_use_an_item_on_object(Object* critter, Object* target, Object* item);
int action_use_skill_on(Object* critter, Object* target, int skill);

// True when the attacker stands in the three hexes in front of the defender.
bool is_hit_from_front(Object* attacker, Object* defender);

// An explosion at a tile: damage from min to max to everything in range, caused by source. -2 when an
// explosion is already being shown (only when animated), else 0.
int action_explode(int tile, int elevation, int minDamage, int maxDamage, Object* source, bool animated);

// The animations of a resolved attack; 0, or -1 when they cannot start.
int action_attack(Attack* attack);

// Test seam until explosions land: answers action_explode in place of its pending body; null restores it.
using ActionExplodeFunc = int (*)(int tile, int elevation, int minDamage, int maxDamage, Object* source, bool animated);
void action_set_explode_hook(ActionExplodeFunc func);

// The player uses a skill (as the skill panel and the skill keys pick it); 0 or -1.
int action_skill_use(int skill);
// Damage from a script to the critter on a tile: animated through the hit sequence, exact without threshold
// and resistance.
int action_dmg(int tile, int elevation, int minDamage, int maxDamage, int damageType, bool animated, bool exact);

} // namespace drovane
