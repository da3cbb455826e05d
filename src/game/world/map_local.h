// State and helpers the map module's files share; nothing outside the module includes this.
#pragma once

#include "game/world/map.h"

namespace drovane {

// Sizes the global or local variables to count zeroed slots; false when memory runs out.
bool map_alloc_vars(bool globals, int count);
// A new pointer array for the global variables after their values were replaced.
bool map_match_global_pointers();
void map_free_all_vars();
// Picks the scroll redraw and loads "map.msg" (map_init's own steps).
void map_list_init();

} // namespace drovane
