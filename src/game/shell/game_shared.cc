// The game's state that modules below the start-up use. Kept apart from the start-up so that a module
// reading an archive handle or "misc.msg" does not link every module the start-up brings up.
#include "game/shell/game.h"
#include "game/shell/game_main.h"

namespace drovane {

DB_DATABASE* master_db_handle = DB_INVALID;
DB_DATABASE* critter_db_handle = DB_INVALID;
MessageList misc_message_file{};
int game_user_wants_to_quit = QUIT_REQUEST_NONE;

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
