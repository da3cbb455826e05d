// The game's state that modules at every level share: the archive databases, "misc.msg" and the quit request.
// The start-up opens and closes the first two; the quit request is the game loop's to clear.
#pragma once

#include "game/base/message.h"
#include "plib/db/db.h"

namespace drovane {

// The two archive databases, open from start-up to shut-down.
extern DB_DATABASE* master_db_handle;
extern DB_DATABASE* critter_db_handle;
// "misc.msg": main menu texts, the quit box and the screenshot messages.
extern MessageList misc_message_file;

// The quit request (QuitRequest); the game loop runs while there is none. Set by the quit box, failed loads,
// a map change during combat and the end-game sequence.
enum QuitRequest {
    QUIT_REQUEST_NONE = 0,
    // Leave combat, because the map changes.
    QUIT_REQUEST_LEAVE_COMBAT = 1,
    // End the game and return to the main menu.
    QUIT_REQUEST_MAIN_MENU = 2,
    // Leave the program from the main menu.
    QUIT_REQUEST_PROGRAM = 3,
};
extern int game_user_wants_to_quit;

} // namespace drovane
