// Inventory, loot and barter screens.
#pragma once

namespace drovane {

struct Object;

// The critter whose inventory the screens show.
extern Object* inven_dude;

void inven_reset_dude();

} // namespace drovane
