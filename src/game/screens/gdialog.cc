// The dialogue screen.
#include "game/screens/gdialog.h"

#include "game/shell/game.h"

namespace drovane {

// pending: set from the start to the end of a conversation.
bool dialog_active()
{
    return false;
}

// pending: runs the conversation's screen loop.
int gdialog_enter(Object* /*target*/, int /*flags*/)
{
    return -1;
}

// pending: whether the head shown has art type 8.
bool gdialog_shows_talking_head()
{
    return false;
}

// pending: loads the speech and its lip-sync data for the head.
void gdialog_setup_speech(const char* /*audioFileName*/)
{
}

// pending: runs the requested conversation; until the screen exists the request is dropped.
void dialogue_system_enter()
{
    if (game_state() == 5) {
        game_state_update();
        game_state_request(2);
    }
}

} // namespace drovane
