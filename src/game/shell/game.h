// Game start-up and shut-down, the screenshot hook and the quit box.
#pragma once

#include "game/base/game_shared.h"
#include "game/base/game_state.h"
#include "game/base/game_ui.h"
#include "game/base/game_vars.h"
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
// Registers what the modules below the shell call up into: what each forgets when a world object is destroyed
// (in their fixed order), what the interface lock does, the monitor, the bar, the mouse, the saves and the floating
// texts, combat's input handler and the inventory screen's held items. game_init does it first; a program that
// runs the modules without starting the game does it before. False when an interface is left out or incomplete
// (game_check_module_hooks).
bool game_register_module_hooks();
// Checks that each interface the modules below call up into is registered whole; each one that is not is logged
// and told to the hook below. False when one is missing.
bool game_check_module_hooks();
// Told the name of each interface the check found missing (the test program fails the test); null for none.
using GameHooksMissing = void (*)(const char* name);
void game_set_missing_hooks_hook(GameHooksMissing missing);

// Turns one input code of the game loop (or of combat's player turn) into an action; 0.
int game_handle_input(int code, bool in_combat);

} // namespace drovane
