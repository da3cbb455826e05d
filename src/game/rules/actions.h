// Actions of critters carried out as animation sequences: walking up to objects to use, pick up, loot,
// use skills on and talk to them; attacks, explosions and damage dealt by scripts.
#pragma once

namespace drovane {

struct Attack;
struct Object;

// ---- walk-up actions: 0, or -1 when refused or the sequence cannot start ----
int action_use_an_object(Object* actor, Object* target);
// With no item it is action_use_an_object.
int action_use_an_item_on_object(Object* actor, Object* target, Object* item);
int a_use_obj(Object* actor, Object* target, Object* item);
int use_an_object(Object* target);
// Picks an item up, or opens and loots a fixed container; -1 when the target is not an item.
int action_get_an_object(Object* actor, Object* item);
int get_an_object(Object* item);
// Requests the loot screen of a critter; -1 when the target is not a critter.
int action_loot_container(Object* actor, Object* target);
// The skill panel without a target: only sneaking (8) is handled; -1 for others.
int action_skill_use(int skill);
int action_use_skill_on(Object* actor, Object* target, int skill);
// Message 902 of the prototype messages for the player; -1.
int action_use_skill_in_combat_error(Object* actor);
// Only the player talks, and only to critters; -1 otherwise.
int action_talk_to(Object* talker, Object* target);

// Sequence steps of the walk-ups: 0 lets the sequence go on, -1 ends it (with misc message 2000 for the
// player).
int is_next_to(Object* actor, Object* target);
int can_talk_to(Object* talker, Object* target);
// Queues the dialogue with the target; 0.
int talk_to(Object* talker, Object* target);

// True when the attacker stands in the three hexes in front of the defender.
bool is_hit_from_front(Object* attacker, Object* defender);
// True when the other's hex lies in the three directions the watcher faces.
bool can_see(Object* watcher, Object* other);

// ---- interactive pickers (nothing calls them; kept for debugging) ----
// Waits for a left release over an object and answers object_under_mouse of the type at the map elevation;
// null after a right press or a quit request. Shows the pick cursor meanwhile.
Object* pick_object(int type, bool includePlayer);
// Makes the picked critter the player; nothing when none is picked.
void switch_dude();
// Written by switch_dude: the art and prototype identifiers the new player had before.
extern int obj_fid;
extern int obj_pid_old;
// The tile under a left press in the map view; -1 for other mouse activity or a quit request. Keys 372 and
// 371 turn the hexagon cursor, page up and down change the map elevation meanwhile.
int pick_hex();

// ---- attacks, explosions and script damage ----
// The animations of a resolved attack; 0, or -1 when a critter's animation cannot be stopped or the
// sequence cannot start.
int action_attack(Attack* attack);
// An explosion at a tile: damage from min to max to everything in range, caused by source. -2 when an
// explosion is already being shown (only when animated), -1 on failure, else 0.
int action_explode(int tile, int elevation, int minDamage, int maxDamage, Object* source, bool animated);
// Damage a script deals at a tile.
int action_dmg(int tile, int elevation, int minDamage, int maxDamage, int damageType, bool animated, bool exact);
// The defender's reaction to an attack (and the attacker's own damage), appended to the open sequence; the
// extras' reactions in sequences of their own; the defender's alone (not called).
void show_damage(Attack* attack, int anim, int delay);
void show_damage_extras(Attack* attack);
void show_damage_target(Attack* attack);
// Sequence ends of explosions and script damage: the results applied and the record freed; 0.
int report_explosion(Attack* attack, Object* source);
int report_dmg(Attack* attack);
// A victim's reaction to a hit (flags are its DamageFlags), appended to the open sequence.
void show_damage_to_object(Object* victim, int damage, int flags, Object* weapon, bool front, int knockback, int rotation,
    int attackAnim, Object* attacker, int delay);
// Knocks the critter back up to `distance` hexes in the direction, falling with *anim (21 without its art
// becomes 20); the tile it ends on.
int action_knockback(Object* critter, int* anim, int distance, int rotation, int delay);
// The bloody fall for a fall (20, 21) when violence and art allow; the code used.
int action_blood(Object* critter, int anim, int delay);
// The fall direction by the free room ahead and behind: 20 or 21; other codes unchanged.
int pick_fall(Object* critter, int anim);
// A dead critter lies flat and without outline (a sequence call); 0.
int show_death(Object* critter, int anim);
// Set while an animated explosion is shown.
extern bool action_in_explode;
// Takes an object being destroyed out of the explosions and script damage still to be reported.
void action_forget_object(Object* object);

// Test seam for worlds without art: answers action_attack in place of the rule; null restores it.
using ActionAttackFunc = int (*)(Attack* attack);
void action_set_attack_hook(ActionAttackFunc func);

// Test seam: answers action_explode in place of the rule; null restores it.
using ActionExplodeFunc = int (*)(int tile, int elevation, int minDamage, int maxDamage, Object* source, bool animated);
void action_set_explode_hook(ActionExplodeFunc func);

} // namespace drovane
