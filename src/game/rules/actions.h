// Actions of critters carried out as animations: attacks, explosions, using and picking up.
#pragma once

namespace drovane {

struct Object;

// True when the attacker stands in the three hexes in front of the defender.
bool is_hit_from_front(Object* attacker, Object* defender);

// An explosion at a tile: damage from min to max to everything in range, caused by source. -2 when an
// explosion is already being shown (only when animated), else 0.
int action_explode(int tile, int elevation, int minDamage, int maxDamage, Object* source, bool animated);

// Test seam until explosions land: answers action_explode in place of its pending body; null restores it.
using ActionExplodeFunc = int (*)(int tile, int elevation, int minDamage, int maxDamage, Object* source, bool animated);
void action_set_explode_hook(ActionExplodeFunc func);

// The player uses a skill (as the skill panel and the skill keys pick it); 0 or -1.
int action_skill_use(int skill);

} // namespace drovane
