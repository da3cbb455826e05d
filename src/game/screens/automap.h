// The automap screen and the flags it keeps in saved games; the database it records into is automap_db.
#pragma once

#include "game/screens/automap_db.h"

namespace drovane {

struct DB_FILE;

// autoflags bits: opened in the game, high detail (scenery shown), scanner on (critters shown).
constexpr int AUTOMAP_IN_GAME = 0x1;
constexpr int AUTOMAP_WTH_HIGH_DETAIL = 0x2;
constexpr int AUTOMAP_WITH_SCANNER = 0x4;

// At start-up and for a new game: clears the flags and creates the database empty (start-up first resolves
// its path from the "master_patches" setting); 0 or -1.
int automap_init();
int automap_reset();
// Deletes the database this run created; the removal's result.
int automap_exit();

// The flags as one big-endian 32-bit integer (the saved game's automap section); 0 or -1. Only high detail
// lasts from one opening to the next.
int automap_save(DB_FILE* stream);
int automap_load(DB_FILE* stream);
int automap_flags();

// The automap screen of the current map; with the scanner it also shows critters. 0, or -1 when its art is
// missing and it does not open.
int automap(bool is_in_game, bool is_using_scanner);
// Draws the plan of an elevation into the 519 x 480 automap window over its background.
void draw_top_down_map(int window, int elevation, const unsigned char* background, int flags);

} // namespace drovane
