// Demos: playback from the main menu and recording.
#include "game/shell/selfrun.h"

#include <cstddef>

namespace drovane {

// pending: lists "selfrun\\*.sdf" through the archive database.
int selfrun_get_list(char*** list, int* count)
{
    if (list != nullptr) {
        *list = nullptr;
    }
    if (count != nullptr) {
        *count = 0;
    }
    return -1;
}

// pending: frees the list of selfrun_get_list.
int selfrun_free_list(char*** list)
{
    if (list != nullptr) {
        *list = nullptr;
    }
    return 0;
}

// pending: reads the ".sdf" description and checks its recording.
int selfrun_prep_playback(const char* /*fileName*/, SelfrunData* /*data*/)
{
    return -1;
}

// pending: plays the recording through the game loop.
void selfrun_playback_loop(SelfrunData* /*data*/)
{
}

// pending: writes the ".sdf" description of a new recording.
int selfrun_prep_recording(const char* /*recordingName*/, const char* /*mapFileName*/, SelfrunData* /*data*/)
{
    return -1;
}

// pending: records the player's input through the game loop.
void selfrun_recording_loop(SelfrunData* /*data*/)
{
}

} // namespace drovane
