// State shared by the files of the combat module.
#pragma once

#include "game/rules/combat.h"
#include "game/world/object.h"

namespace drovane {

// All critters of the combat elevation, by handle: combatants, then bystanders, then the dead; nothing past
// list_total. The one destruction path takes a critter out; handles keep a reused address from posing as one.
extern ObjectHandle* combat_list;
extern int list_com;
extern int list_noncom;
extern int list_total;
extern int combat_elev;
extern ObjectHandle combat_turn_obj;
extern ObjectHandle combat_ending_guy;
extern int combat_end_due_to_load;
extern int combat_turn_running;
extern bool combat_call_display;
extern bool combat_cleanup_enabled;
extern int combat_highlight;
extern STRUCT_664980* gcsd;
extern const CombatTestHooks* combat_test_hooks;
// The slot a walk over the list that runs turns stands at, -1 outside one: a critter taken out at or before it
// moves it back one, so the walk neither skips nor repeats anyone.
extern int combat_walk_slot;

// Whatever of the attack names the object, gone: the extras after it move up. The attack being played is read
// when its animation ends, and no sequence names a critter it struck that does not react.
void combat_attack_forget_object(Attack* attack, Object* object);
// The critter of the list's slot; null past the list or once destroyed.
Object* combat_list_obj(int slot);
// combat_begin_extra: outlines, the punch record, the turn's critter and the AI's copy of the list.
void combat_begin_extra(Object* critter);
void combat_over();
// "target_highlight" of "preferences", 2 when absent.
int combat_read_highlight();
// The preference's value, or the default when absent.
int combat_preference(const char* key, int fallback);
// Same team, or not: team words of the critters' combat data.
int combat_team(Object* critter);
// Hostile to the player: another team, or last hit by a member of the player's team.
bool combat_is_hostile(Object* critter);
// The message text of the number, null when missing.
const char* combat_message(int number);
// Prints a line of the message display with "." appended.
void combat_print_line(const char* line);

} // namespace drovane
