// Inventory, loot and barter screens.
#pragma once

namespace drovane {

struct Object;

// The critter whose inventory the screens show.
extern Object* inven_dude;

void inven_reset_dude();

// The item with that identifier anywhere in the object's inventory, at any depth; null when none.
Object* inven_find_id(Object* object, int id);

} // namespace drovane
