// Demos: recorded input played back from the main menu when it idles, and recording new ones.
#pragma once

namespace drovane {

// A demo description (".sdf"): the recording's file name and the map it starts on.
struct SelfrunData {
    char recordingFileName[13];
    char mapFileName[13];
};

// Lists the demo descriptions in "selfrun\\"; 0 with the list and its count, -1 when there is none.
int selfrun_get_list(char*** list, int* count);
// Frees a list of selfrun_get_list; 0.
int selfrun_free_list(char*** list);
// Reads the description of that file name into data; 0 or -1.
int selfrun_prep_playback(const char* fileName, SelfrunData* data);
// Plays the demo's recording until it ends or the player interrupts it.
void selfrun_playback_loop(SelfrunData* data);
// Prepares a recording of the name on the map; 0 or -1.
int selfrun_prep_recording(const char* recordingName, const char* mapFileName, SelfrunData* data);
// Records until the player stops.
void selfrun_recording_loop(SelfrunData* data);

} // namespace drovane
