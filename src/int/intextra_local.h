// What the opcode families share inside the library: each family registers its handlers over the pending one.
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

} // namespace drovane
