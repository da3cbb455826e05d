// Game start-up and shut-down, the screenshot hook and the quit box.
#pragma once

#include "game/base/game_shared.h"
#include "game/base/message.h"
#include "plib/db/db.h"

namespace drovane {

// The mapper-mode flag given to game_init (always false in this program).
extern bool game_in_mapper;

// Brings the game up in its fixed order; -1 on a failure, with every step done before it closed again and
// nothing saved. Fails when the game is already up.
int game_init(const char* title, bool mapper, int font, int window_flags, int argc, char** argv);
// Test seam: sees the result of each checked start-up step, under the name the progress log gives it, and
// returns the result start-up goes on with; a null table or member restores the steps' own results.
struct GameTestHooks {
    int (*step_result)(const char* step, int result);
};
void game_set_test_hooks(const GameTestHooks* hooks);
// Returns the modules to their state after start-up, between games; 0 on success.
int game_reset();
// Closes everything game_init opened; the result of saving the configuration (false, doing nothing, when
// the game is not up).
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
// Registers what each module forgets when a world object is destroyed, in their fixed order; game_init does it
// first, and any program that makes objects without starting the game does it before the first.
void game_register_destroy_listeners();

// Locks the interface bar, the keyboard and the game mouse (with the mouse flags) during animations and
// scripted scenes; calls do not nest, so one enable undoes any number of disables.
void game_ui_disable(int mouse_flags);
void game_ui_enable();
bool game_ui_is_disabled();

// Turns one input code of the game loop (or of combat's player turn) into an action; 0.
int game_handle_input(int code, bool in_combat);

// Reads the values after the line holding the tag from a "name=value;" file into a new array that replaces
// *values, with their number in *count; 0, or -1 when the file cannot be read.
int game_load_info_vars(const char* path, const char* tag, int* count, int** values);

// The game global variables from "data\\shelm13.gam"; 0 or -1.
int game_load_info();
// Frees the game global variables (count 0).
void game_free_global_vars();

// The game global variables, indexed by number; loaded from the game's variable file.
extern int num_game_global_vars;
extern int* game_global_vars;
// The variable's value; an index out of range is logged and gives 0.
int game_get_global_var(int index);

// Sets a game global variable; -1 (logged, nothing changed) for an index outside the table.
int game_set_global_var(int index, int value);
// Handles one input code of the game loop; in_combat during the player's turn. 0, or -1 on a quit.
int game_handle_input(int code, bool in_combat);

// The game-state machine's codes; a dialogue is asked for with GAME_STATE_DIALOG, which the next pass of the
// game loop enters.
enum GameStateCode {
    GAME_STATE_PLAY = 0,
    GAME_STATE_PLAY_PENDING = 1,
    GAME_STATE_AFTER_DIALOG = 2,
    GAME_STATE_AFTER_DIALOG_PENDING = 3,
    GAME_STATE_DIALOG = 4,
    GAME_STATE_DIALOG_REQUESTED = 5,
};
// The current GameStateCode.
int game_state();
// 0 becomes 1, 2 becomes 3, 4 and 5 become 5 (refused with -1 while in dialogue), others are stored.
int game_state_request(int code);
// Moves a pending state on (1 to 0, 3 to 2, 5 to 4); the new state.
int game_state_update();

} // namespace drovane
