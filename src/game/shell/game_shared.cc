// The game's state that modules below the start-up use. Kept apart from the start-up so that a module
// reading an archive handle or "misc.msg" does not link every module the start-up brings up.
#include "game/shell/game.h"
#include "game/shell/game_main.h"

namespace drovane {

DB_DATABASE* master_db_handle = DB_INVALID;
DB_DATABASE* critter_db_handle = DB_INVALID;
MessageList misc_message_file{};
int game_user_wants_to_quit = 0;

int game_quit_with_confirm()
{
    // pending: the modal quit box; a yes sets game_user_wants_to_quit to 2 and gives 1.
    return 0;
}

} // namespace drovane
