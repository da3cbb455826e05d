// The game-state machine the game loop and the dialogue requests share: a script asks for a dialogue, and the
// next pass of the game loop enters it.
#pragma once

namespace drovane {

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
