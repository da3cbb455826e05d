// The automap and its database of seen maps.
#pragma once

namespace drovane {

struct DB_FILE;

// At start-up and for a new game: clears the flags and creates the database empty; 0.
int automap_init();
int automap_reset();
// Deletes the live database; the removal's result.
int automap_exit();

// Saves the current map's automap entry; 0 or -1.
int automap_wrx_save();
// True when the map and elevation have an automap entry, so the map keeps a saved copy when left.
bool YesWriteIndex(int map, int elevation);

// Saved-game section: the automap flags as one 32-bit value; 0 or -1.
int automap_save(DB_FILE* stream);
int automap_load(DB_FILE* stream);

// The automap screen of the current map; with the scanner it also shows critters. 0.
int automap(bool is_in_game, bool is_using_scanner);

} // namespace drovane
