// The game's state that modules below the start-up use. Kept apart from the start-up so that a module
// reading an archive handle or "misc.msg" does not link every module the start-up brings up.
#include "game/shell/game.h"
#include "game/shell/game_main.h"

namespace drovane {

DB_DATABASE* master_db_handle = DB_INVALID;
DB_DATABASE* critter_db_handle = DB_INVALID;
MessageList misc_message_file{};
int game_user_wants_to_quit = 0;

static int game_state_cur = 0;

int game_state()
{
    return game_state_cur;
}

int game_state_request(int code)
{
    if (code == 0) {
        game_state_cur = 1;
    } else if (code == 2) {
        game_state_cur = 3;
    } else if (code == 4 || code == 5) {
        if (game_state_cur == 4) {
            return -1;
        }
        game_state_cur = 5;
    } else {
        game_state_cur = code;
    }
    return 0;
}

int game_state_update()
{
    if (game_state_cur == 1) {
        game_state_cur = 0;
    } else if (game_state_cur == 3) {
        game_state_cur = 2;
    } else if (game_state_cur == 5) {
        game_state_cur = 4;
    }
    return game_state_cur;
}

} // namespace drovane
