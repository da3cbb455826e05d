// Game start-up and shut-down, the screenshot hook and the quit box.
#pragma once

#include "game/base/message.h"
#include "plib/db/db.h"

namespace drovane {

// The two archive databases, open from start-up to shut-down.
extern DB_DATABASE* master_db_handle;
extern DB_DATABASE* critter_db_handle;
// "misc.msg": main menu texts, the quit box and the screenshot messages.
extern MessageList misc_message_file;

// Brings the game up in its fixed order; -1 on a failure (steps done stay done).
int game_init(const char* title, bool mapper, int font, int window_flags, int argc, char** argv);
// Returns the modules to their state after start-up, between games; 0 on success.
int game_reset();
// Closes everything game_init opened; the result of saving the configuration.
bool game_exit();
// Shows the next start-up picture "art\\splash\\splash%d.rix" (from the key "splash", ten indices tried,
// 9 followed by 0) centred on the screen and stores the index after it.
void game_splash_screen();
// The screenshot function for F12: 0 and message 3 of "misc.msg", or -1 and message 8.
int game_screendump(int width, int height, unsigned char* pixels, unsigned char* palette);
// Asks whether to quit; sets game_user_wants_to_quit to 2 on a yes. The dialogue's result.
int game_quit_with_confirm();
// Gives the platform layer and the script windows what they ask of the game: the screen settings from
// "d1_res.ini" in the current directory, and the quit question. game_init does it first.
void game_register_platform_hooks();

// Reads the values after the line holding the tag from a "name=value;" file into a new array that replaces
// *values, with their number in *count; 0, or -1 when the file cannot be read.
int game_load_info_vars(const char* path, const char* tag, int* count, int** values);

// The game global variables, indexed by number; loaded from the game's variable file.
extern int num_game_global_vars;
extern int* game_global_vars;
// The variable's value; an index out of range is logged and gives 0.
int game_get_global_var(int index);

// Sets a game global variable; -1 (with nothing changed) for an index outside the table.
int game_set_global_var(int index, int value);
// Disables and enables the game's interface (bar, mouse, keys) around modal steps.
void game_ui_disable(int flags);
void game_ui_enable();
// Handles one input code of the game loop; in_combat during the player's turn. 0, or -1 on a quit.
int game_handle_input(int code, bool in_combat);

// The game-state machine: 0 play, 1 back to 0 pending, 2 play after a dialogue, 3 back to 2 pending,
// 4 in dialogue, 5 dialogue requested.
int game_state();

} // namespace drovane
