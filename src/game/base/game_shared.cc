// The shared game state: defined here, below every module that reads it.
#include "game/base/game_shared.h"

namespace drovane {

DB_DATABASE* master_db_handle = DB_INVALID;
DB_DATABASE* critter_db_handle = DB_INVALID;
MessageList misc_message_file{};
int game_user_wants_to_quit = QUIT_REQUEST_NONE;

} // namespace drovane
