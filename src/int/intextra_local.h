// What the opcode families share inside the library: each family registers its own handlers.
#pragma once

#include "int/intextra.h"

namespace drovane {

// Script context, variables and messages.
void intExtraRegisterContext();
// Skills, statistics, traits and chances.
void intExtraRegisterSkill();
// Critter condition, death and combat.
void intExtraRegisterCritter();
// Object queries and map geometry.
void intExtraRegisterQuery();
// Object creation, removal, placement, visibility and light.
void intExtraRegisterCreate();
// Inventories, item use and locks.
void intExtraRegisterInventory();
// Animation.
void intExtraRegisterAnim();
// Dialogue and barter.
void intExtraRegisterDialogue();
// Game time and timers.
void intExtraRegisterTime();
// Maps, the world and the party.
void intExtraRegisterMap();
// Screen, movies and preferences.
void intExtraRegisterScreen();
// Sound names.
void intExtraRegisterSound();

// Shared by the animation, dialogue, map, screen and sound families.
struct Object;
// A sound name a script may hand on as a file name: not empty, no folder part, no "..".
bool intExtraSoundNameIsPlain(const char* name);
// The violence rule for a death animation (51-63): kept when "violence_level" is above 2 and the critter has art
// for it, else 20 with fallback20, else 21 when the critter has art for 21 and 20 when not. Other animations
// come back unchanged.
int correctDeath(Object* critter, int anim, bool fallback20);

} // namespace drovane
