// Demos: recorded input played back from the main menu when it idles, and recording new ones.
#pragma once

namespace drovane {

// A demo description (".sdf"): the recording's file name and the map it starts on.
struct SelfrunData {
    char recordingFileName[13];
    char mapFileName[13];
    int stopKeyCode;
};

// The bytes of a ".sdf" file: the two names and the stop key.
constexpr int SELFRUN_FILE_SIZE = 30;
// Ctrl-R, which ends a recording.
constexpr int SELFRUN_STOP_KEY = 18;
constexpr int SELFRUN_IDLE = 0;
constexpr int SELFRUN_PLAYBACK = 1;
constexpr int SELFRUN_RECORDING = 2;

// What the demo module is doing (written by it alone).
extern int selfrun_state;

// Lists the demo descriptions in "selfrun\\"; 0 with the list and its count (0 when the listing fails), -1
// when a pointer is missing.
int selfrun_get_list(char*** list, int* count);
// Frees a list of selfrun_get_list; 0, or -1 without a list.
int selfrun_free_list(char*** list);
// Reads the description of that file name into data and prepares its playback; 0, or -1 when the recorder or the
// module is busy or the file is missing, short or names anything but plain file names.
int selfrun_prep_playback(const char* fileName, SelfrunData* data);
// Plays the prepared demo's recording through the game's key handling until it ends or the player interrupts it.
// A recording that cannot start leaves the module idle, ready for the next demo.
void selfrun_playback_loop(SelfrunData* data);
// Writes the description of a recording of the name (a plain name of up to 8 characters) on the map and prepares
// the recording; 0 or -1.
int selfrun_prep_recording(const char* recordingName, const char* mapFileName, SelfrunData* data);
// Records until the stop key, then asks the main flow to end the game.
void selfrun_recording_loop(SelfrunData* data);
// The recorder's call when a playback ends: the module goes idle and the game ends.
void selfrun_playback_callback(int reason);
// Forgets a prepared demo or recording whose world could not start, so that the next one is not refused.
void selfrun_cancel();

} // namespace drovane
