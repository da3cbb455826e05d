// The program's main flow: start-up, main menu, game loop and shut-down.
#pragma once

#include <cstddef>

namespace drovane {

// Cleared at the start of every game and on every pass of the game loop.
extern int main_game_paused;
// True while main_menu_loop runs.
extern bool in_main_menu;

// The main menu's choices.
enum MainMenuChoice {
    MAIN_MENU_INTRO = 0,
    MAIN_MENU_NEW_GAME = 1,
    MAIN_MENU_LOAD_GAME = 2,
    MAIN_MENU_SELFRUN = 3,
    MAIN_MENU_TIMEOUT = 4,
    MAIN_MENU_CREDITS = 5,
    MAIN_MENU_QUOTES = 6,
    MAIN_MENU_EXIT = 7,
    MAIN_MENU_RECORD = 8,
};
constexpr int MAIN_MENU_BUTTON_COUNT = 5;

// Runs the whole program; 0 after a normal end, 1 when start-up failed.
int vxw_main(int argc, char** argv);

// Builds the menu window hidden; 0, or -1 with whatever was built released. Nothing when it exists.
int main_menu_create();
void main_menu_destroy();
void main_menu_hide(bool fade);
void main_menu_show(bool fade);
bool main_menu_is_shown();
bool main_menu_is_enabled();
// The menu's window, -1 when none.
int main_menu_window();
void main_menu_set_timeout(unsigned int minutes);
unsigned int main_menu_get_timeout();
// Waits for the player's choice (MainMenuChoice); the idle time-out counts from entry.
int main_menu_loop();
// Starts the world on a map for a new game or a demo; 0, or -1 when the map cannot be loaded: the player is
// told in a box, and the caller tears the world down again.
int main_load_new(const char* map_name);
// A demo recording's name as the player may type it: 1 to 8 letters, digits, '_' or '-', so that it names a
// file inside "selfrun" (never a separator or "..") with room for its extension.
bool main_recording_name_is_plain(const char* name);
// The death picture with a spoken line, until it ends or any input.
void main_death_scene();

// Stand where a single-instance guard would be: always true, and nothing to release.
bool autorun_mutex_create();
void autorun_mutex_destroy();

// "DROVANE 1.1" into buffer.
char* getverstr(char* buffer, size_t size);

} // namespace drovane
