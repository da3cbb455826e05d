// Demos: playback from the main menu and recording.
#include "game/shell/selfrun.h"

#include <cstdio>
#include <cstring>

#include "compat.h"
#include "fps_limiter.h"
#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/shell/dbox.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gconfig.h"
#include "plib/db/db.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/vxw95.h"

namespace drovane {

// Records and plays back demos, each made of a small description file and a recorder file in the
// selfrun directory. A prep function checks its input, reads or writes the description and moves
// selfrun_state from idle to playback or recording; the matching loop runs only in that state and
// leaves it idle again. Both loops pass input codes to the game's own key handling, and a demo
// that ran ends by setting game_user_wants_to_quit. selfrun_cancel takes back a prep that is not
// followed by its loop.
int selfrun_state = SELFRUN_IDLE;

// The recorder ends a playback on a key press and on a mouse press.
static constexpr int kPlaybackTermination = 5;
// Size of a name field with its terminator, so a name has at most 12 characters. Two fields and a
// four-byte stop key make up the 30 bytes of a description.
static constexpr int kNameBytes = 13;

int selfrun_get_list(char*** list, int* count)
{
    if (list == nullptr || count == nullptr) {
        return -1;
    }
    *list = nullptr;
    *count = db_get_file_list("selfrun\\*.sdf", list, nullptr, 0);
    // A failed listing counts as none, so the menu never walks a list that is not there.
    if (*count < 0) {
        *count = 0;
    }
    return 0;
}

int selfrun_free_list(char*** list)
{
    if (list == nullptr) {
        return -1;
    }
    db_free_file_list(list, nullptr);
    return 0;
}

// A name field of a description: terminated within its bytes and a plain file name.
static bool plain_field(const char* field)
{
    // The terminator is looked for first, because dbox_plain_name takes a C string and would read
    // past a field whose 13 bytes are all non-zero.
    return std::memchr(field, '\0', kNameBytes) != nullptr && dbox_plain_name(field, true);
}

// Whether a name with its suffix fits a description's name field whole: a plain name may be longer than the
// field, and a cut name would record under one file and play back another.
static bool fits_field(const char* name, const char* suffix)
{
    // Strictly less, to leave room for the terminator: 8 letters and \".vcr\" make 12 and fit, 9
    // letters make 13 and are refused.
    return std::strlen(name) + std::strlen(suffix) < static_cast<size_t>(kNameBytes);
}

// Reads into a local copy and sets data and selfrun_state only after every check has passed, so a
// refused file leaves both as they were.
int selfrun_prep_playback(const char* fileName, SelfrunData* data)
{
    if (fileName == nullptr || data == nullptr || vcr_status() != VCR_STATE_IDLE || selfrun_state != SELFRUN_IDLE
        || !dbox_plain_name(fileName, true)) {
        return -1;
    }
    char path[64];
    std::snprintf(path, sizeof(path), "selfrun\\%s", fileName);
    DB_FILE* stream = db_fopen(path, "rb");
    if (stream == nullptr) {
        return -1;
    }
    SelfrunData read {};
    int32_t stop = 0;
    // The reads follow the file's layout and stop at the first that fails. The names are checked
    // afterwards, since the recording's name goes into a path later.
    bool ok = db_freadByteCount(stream, reinterpret_cast<unsigned char*>(read.recordingFileName), kNameBytes) == 0
              && db_freadByteCount(stream, reinterpret_cast<unsigned char*>(read.mapFileName), kNameBytes) == 0
              && db_freadInt32(stream, &stop) == 0;
    db_fclose(stream);
    if (!ok || !plain_field(read.recordingFileName) || !plain_field(read.mapFileName)) {
        return -1;
    }
    read.stopKeyCode = stop;
    *data = read;
    selfrun_state = SELFRUN_PLAYBACK;
    return 0;
}

// Going idle is what ends the loop in selfrun_playback_loop. The reason is ignored, so an
// interrupted playback ends the same way as one that ran out.
void selfrun_playback_callback(int /*reason*/)
{
    selfrun_state = SELFRUN_IDLE;
    game_user_wants_to_quit = 2;
}

void selfrun_cancel()
{
    // While the recorder runs, the state belongs to the running loop; clearing it then would end a
    // playback loop with the recorder still going.
    if (vcr_status() == VCR_STATE_IDLE) {
        selfrun_state = SELFRUN_IDLE;
    }
}

void selfrun_playback_loop(SelfrunData* data)
{
    if (data == nullptr || selfrun_state != SELFRUN_PLAYBACK) {
        return;
    }
    char path[64];
    std::snprintf(path, sizeof(path), "selfrun\\%s", data->recordingFileName);
    if (!vcr_play(path, kPlaybackTermination, selfrun_playback_callback)) {
        // Left prepared, the module would refuse every later demo.
        selfrun_state = SELFRUN_IDLE;
        return;
    }
    bool showed_pointer = mouse_hidden();
    if (showed_pointer) {
        mouse_show();
    }
    while (selfrun_state == SELFRUN_PLAYBACK) {
        sharedFpsLimiter.mark();
        int code = get_input();
        // The recording loop stops on this key before handing it to the game, so playback must
        // keep it from the game too.
        if (code != data->stopKeyCode) {
            game_handle_input(code, false);
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    // Waits for the mouse buttons to be released, so that the press which interrupted the demo is
    // not taken as a click by what follows. Input is still read, which keeps the button state
    // current.
    while ((mouse_get_buttons() & (MOUSE_EVENT_LEFT_BUTTON_DOWN | MOUSE_EVENT_RIGHT_BUTTON_DOWN
                                   | MOUSE_EVENT_LEFT_BUTTON_REPEAT | MOUSE_EVENT_RIGHT_BUTTON_REPEAT))
           != 0) {
        sharedFpsLimiter.mark();
        get_input();
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    if (showed_pointer) {
        mouse_hide();
    }
}

// Writes and commits the description before it sets data and the state, so a failure on the way
// leaves the module idle.
int selfrun_prep_recording(const char* recordingName, const char* mapFileName, SelfrunData* data)
{
    if (recordingName == nullptr || mapFileName == nullptr || data == nullptr || vcr_status() != VCR_STATE_IDLE
        || selfrun_state != SELFRUN_IDLE || !dbox_plain_name(recordingName, false)
        || !dbox_plain_name(mapFileName, true) || !fits_field(recordingName, ".vcr")
        || !fits_field(mapFileName, "")) {
        return -1;
    }
    // Zero-filled, because both name fields are written at full length and the bytes after a short
    // name would otherwise be undefined.
    SelfrunData fill {};
    std::snprintf(fill.recordingFileName, sizeof(fill.recordingFileName), "%s.vcr", recordingName);
    std::snprintf(fill.mapFileName, sizeof(fill.mapFileName), "%s", mapFileName);
    fill.stopKeyCode = SELFRUN_STOP_KEY;

    char* patches = nullptr;
    // Makes the target directory ahead of the save. The result is not checked: the directory may
    // exist already, and if it cannot be used, opening the file fails below.
    if (config_get_string(&game_config, "system", "master_patches", &patches) && patches != nullptr) {
        char dir[300];
        std::snprintf(dir, sizeof(dir), "%s\\selfrun\\", patches);
        compat_mkdir(dir);
    }
    char path[64];
    std::snprintf(path, sizeof(path), "selfrun\\%s.sdf", recordingName);
    DB_FILE* stream = db_fopen_save(path, "wb");
    if (stream == nullptr) {
        return -1;
    }
    bool ok = db_fwriteByteCount(stream, reinterpret_cast<const unsigned char*>(fill.recordingFileName), kNameBytes)
                  == 0
              && db_fwriteByteCount(stream, reinterpret_cast<const unsigned char*>(fill.mapFileName), kNameBytes)
                     == 0
              && db_fwriteInt32(stream, fill.stopKeyCode) == 0;
    // A stream with a failed write is closed without being committed.
    if (!ok) {
        db_fclose(stream);
        return -1;
    }
    if (db_fcommit(stream) != 0) {
        return -1;
    }
    *data = fill;
    selfrun_state = SELFRUN_RECORDING;
    return 0;
}

void selfrun_recording_loop(SelfrunData* data)
{
    if (data == nullptr || selfrun_state != SELFRUN_RECORDING) {
        return;
    }
    char path[64];
    std::snprintf(path, sizeof(path), "selfrun\\%s", data->recordingFileName);
    if (!vcr_record(path)) {
        selfrun_state = SELFRUN_IDLE;
        return;
    }
    bool showed_pointer = mouse_hidden();
    if (showed_pointer) {
        mouse_show();
    }
    while (true) {
        sharedFpsLimiter.mark();
        int code = get_input();
        if (code == data->stopKeyCode) {
            break;
        }
        game_handle_input(code, false);
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    // The recorder is stopped before the state goes idle, as both prep functions need the two to
    // be idle.
    vcr_stop();
    game_user_wants_to_quit = 2;
    renderPresent();
    sharedFpsLimiter.throttle();
    selfrun_state = SELFRUN_IDLE;
    if (showed_pointer) {
        mouse_hide();
    }
}

} // namespace drovane
