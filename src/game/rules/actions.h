// Actions of critters carried out as animations: attacks, explosions, using and picking up.
#pragma once

namespace drovane {

struct Attack;
struct Object;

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

// The actor walks up to the item and picks it up; -1 when the target is not an item.
int action_get_an_object(Object* actor, Object* item);
// The actor walks up to the target and uses it.
int action_use_an_object(Object* actor, Object* target);
// The actor walks up to the target and uses the item on it.
int action_use_an_item_on_object(Object* actor, Object* target, Object* item);
// Damage from a script to the critter on a tile: animated through the hit sequence, exact without threshold
// and resistance.
int action_dmg(int tile, int elevation, int minDamage, int maxDamage, int damageType, bool animated, bool exact);

} // namespace drovane
