// The game-state machine the game loop and the dialogue requests share, kept apart from the start-up so that
// a script opcode asking for a dialogue does not link every module the start-up brings up.
#include "game/base/game_state.h"

namespace drovane {

static int game_state_cur = GAME_STATE_PLAY;

int game_state()
{
    return game_state_cur;
}

int game_state_request(int code)
{
    if (code == GAME_STATE_PLAY) {
        game_state_cur = GAME_STATE_PLAY_PENDING;
    } else if (code == GAME_STATE_AFTER_DIALOG) {
        game_state_cur = GAME_STATE_AFTER_DIALOG_PENDING;
    } else if (code == GAME_STATE_DIALOG || code == GAME_STATE_DIALOG_REQUESTED) {
        if (game_state_cur == GAME_STATE_DIALOG) {
            return -1;
        }
        game_state_cur = GAME_STATE_DIALOG_REQUESTED;
    } else {
        game_state_cur = code;
    }
    return 0;
}

int game_state_update()
{
    if (game_state_cur == GAME_STATE_PLAY_PENDING) {
        game_state_cur = GAME_STATE_PLAY;
    } else if (game_state_cur == GAME_STATE_AFTER_DIALOG_PENDING) {
        game_state_cur = GAME_STATE_AFTER_DIALOG;
    } else if (game_state_cur == GAME_STATE_DIALOG_REQUESTED) {
        game_state_cur = GAME_STATE_DIALOG;
    }
    return game_state_cur;
}

} // namespace drovane
