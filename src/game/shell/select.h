// The character selection screen before a new game.
#pragma once

#include <cstddef>

namespace drovane {

// A ready-made character: its path without extension (".gcd" the character, ".bio" its story), the face
// (interface art number) and the caption under it.
struct PremadeEntry {
    char path[20];
    int face;
    char caption[20];
};

constexpr int PREMADE_COUNT = 3;
extern const PremadeEntry premade_characters[PREMADE_COUNT];
// The row shown, 0 when the screen opens.
extern int premade_index;

// 0 when the screen cannot open or a quit request ended it, 2 to start the game with the player object as
// the screen leaves it, 3 back to the main menu.
int select_character();
// Opens the window and builds the screen; false (nothing left open) when it fails or is already open.
bool select_init();
void select_exit();
// Loads the shown row's character into the player object and redraws the panel; false when the
// character cannot be loaded: the panel then shows the row's face and caption with the load error, and the
// screen will not take or change the reset player left behind.
bool select_update_display();
// What the game says of a data file it cannot load (a ready-made character, a start map, the world map's
// table), as the character editor words it: its words for the failure and the file's name in capitals
// ("... COMBAT.GCD!"), cut to size.
void load_error_text(const char* path, char* text, size_t size);

} // namespace drovane
