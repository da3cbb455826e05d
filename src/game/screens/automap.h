// The automap and its database of seen maps.
#pragma once

namespace drovane {

// Saves the current map's automap entry; 0 or -1.
int automap_wrx_save();
// True when the map and elevation have an automap entry, so the map keeps a saved copy when left.
bool YesWriteIndex(int map, int elevation);

// The automap screen of the current map; with the scanner it also shows critters. 0.
int automap(bool is_in_game, bool is_using_scanner);

} // namespace drovane
