// Reactions: how well a critter is disposed towards the player, kept in its script's first local variables.
#pragma once

namespace drovane {

struct Object;

// The reaction value (local 0), worked out first when the critter has not been met; -1 when a local
// variable cannot be read.
int reaction_get(Object* critter);
// Stores the value in local 0; 0, or -1 when it cannot be written.
int reaction_set(Object* critter, int value);
// 0 for 25 or less, 1 for 26 to 75, 2 above 75.
int reaction_to_level(int value);
// Stores 1, 2 or 3 by the same limits in local 1 of the script; 0.
int reaction_to_level_internal(int sid, int value);
// Placeholders that scripts call; always 0.
int level_to_reaction();
int reaction_roll(int a, int b, int c);
int reaction_influence(int a, int b, int c);

} // namespace drovane
