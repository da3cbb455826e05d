// Lip-synchronised speech: loading the marker file with its speech sample and following the sound.
#include "game/sound/lips.h"

#include "game/sound/gsound.h"
#include "int/audio.h"
#include "int/sound.h"
#include "plib/db/db.h"
#include "plib/db/db_reader.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/input.h"
#include "plib/vxw/memory.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace drovane {

// Turns a recorded speech sample and its marker list into the mouth shape to draw at each moment.
// One record, lip_info, holds the file's data and the sound, and the other functions work on it.
// Loading fills the arrays and builds the sound, playing starts it and sets the running flag, and
// the background step compares the sound position with the markers to pick the current phoneme.
// Load comes first, then play, then repeated background calls; freeing releases the sound and the
// arrays.
LipSyncFile lip_info = {
    2, 22528, 0, nullptr, -1, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, 0, { 0, 50, 100, 0, 0, 0 },
    { 'T', 'E', 'S', 'T', 0, 0, 0, 0 }, { 'V', 'O', 'C', 0 }, { 'T', 'X', 'T', 0 }, { 'L', 'I', 'P', 0 }, {},
};

// Index of the next marker the sound has yet to pass, not of the one whose phoneme is showing; 0
// when stopped.
int head_marker_current = 0;
unsigned char head_phoneme_current = 0;
// Phoneme of the last redraw request; lips_bkg_proc compares against it so that an unchanged mouth
// raises no new request.
unsigned char head_phoneme_drawn = 0;
unsigned char lips_draw_head = 1;
uint32_t speechStartTime = 0;
char lips_subdir_name[16];

namespace {

// Leaves the counts as they were but nulls the pointers, which is what lips_phoneme and
// lips_marker_position test before indexing.
void lips_free_arrays()
{
    if (lip_info.phonemes != nullptr) {
        mem_free(lip_info.phonemes);
        lip_info.phonemes = nullptr;
    }
    if (lip_info.markers != nullptr) {
        mem_free(lip_info.markers);
        lip_info.markers = nullptr;
    }
}

void lips_free_extra()
{
    if (lip_info.extraBlock != nullptr) {
        mem_free(lip_info.extraBlock);
        lip_info.extraBlock = nullptr;
    }
}

// Keeps the Sound object for another play. Clearing the running flag makes lips_bkg_proc stop
// asking for its position.
void lips_stop_sound()
{
    head_marker_current = 0;
    if (lip_info.sound != nullptr) {
        soundStop(lip_info.sound);
    }
    lip_info.flags &= ~(LIPS_FLAG_LOOPING | LIPS_FLAG_RUNNING);
}

void lips_release_sound()
{
    lips_stop_sound();
    if (lip_info.sound != nullptr) {
        soundDelete(lip_info.sound);
        lip_info.sound = nullptr;
    }
}

// Reads 20 ints and 280 bytes of text, 360 bytes in all. The four slots read into ignored stand
// where the record has its pointers (sound, extraBlock, phonemes, markers), so values from disk
// never overwrite live pointers.
bool lips_read_v1_header(DbReader* c)
{
    int ignored = 0;
    int* fields[] = {
        &lip_info.version, &lip_info.word1, &lip_info.flags, &ignored, &lip_info.word4, &ignored, &ignored,
        &lip_info.length, &lip_info.startOffset, &lip_info.phonemeCount, &lip_info.word10, &lip_info.markerCount,
        &ignored, &lip_info.spacing, &lip_info.words14to19[0], &lip_info.words14to19[1],
        &lip_info.words14to19[2], &lip_info.words14to19[3], &lip_info.words14to19[4], &lip_info.words14to19[5],
    };
    for (int* field : fields) {
        db_read_be_int32(c, field);
    }
    db_read_bytes(c, lip_info.name, 8);
    db_read_bytes(c, lip_info.ext1, 4);
    db_read_bytes(c, lip_info.ext2, 4);
    db_read_bytes(c, lip_info.ext3, 4);
    return db_read_bytes(c, lip_info.path, sizeof(lip_info.path));
}

// The shorter layout: 8 ints and 12 bytes, 44 in all. startOffset, spacing, words14to19, ext2,
// ext3 and path are not in it and keep their former values until lips_load_file sets most of them.
bool lips_read_v2_header(DbReader* c)
{
    int* fields[] = {
        &lip_info.version, &lip_info.word1, &lip_info.flags, &lip_info.word4,
        &lip_info.length, &lip_info.phonemeCount, &lip_info.word10, &lip_info.markerCount,
    };
    for (int* field : fields) {
        db_read_be_int32(c, field);
    }
    db_read_bytes(c, lip_info.name, 8);
    return db_read_bytes(c, lip_info.ext1, 4);
}

// Arrays for the record's counts; false when a count is negative or memory runs out.
bool lips_allocate_arrays()
{
    if (lip_info.phonemeCount < 0 || lip_info.markerCount < 0) {
        return false;
    }
    // One element more than the count, so a count of 0 still makes a real request and null can be
    // taken as out of memory.
    lip_info.phonemes = static_cast<unsigned char*>(mem_malloc(static_cast<size_t>(lip_info.phonemeCount) + 1));
    lip_info.markers = static_cast<SpeechMarker*>(
        mem_malloc(sizeof(SpeechMarker) * (static_cast<size_t>(lip_info.markerCount) + 1)));
    if (lip_info.phonemes == nullptr || lip_info.markers == nullptr) {
        // One of the two may have succeeded; this frees it and leaves both pointers null.
        lips_free_arrays();
        return false;
    }
    // Unfilled arrays show the closed mouth.
    std::memset(lip_info.phonemes, 0, static_cast<size_t>(lip_info.phonemeCount) + 1);
    std::memset(lip_info.markers, 0, sizeof(SpeechMarker) * (static_cast<size_t>(lip_info.markerCount) + 1));
    return true;
}

// Only logs; the load goes on with the markers as read. Equal neighbours pass: positions 0, 400,
// 400 are accepted, while 0, 400, 300 reports marker 2.
void lips_check_markers()
{
    for (int i = 0; i < lip_info.markerCount; i++) {
        const SpeechMarker& m = lip_info.markers[i];
        if (i == 0) {
            if (m.type > 1) {
                debug_printf("\nLoad error: Speech marker 0 is invalid (%d)!", m.type);
            }
            if (m.position != 0) {
                debug_printf("Load error: Speech marker 0 has invalid position(%d)!", m.position);
            }
        } else {
            if (m.type > 1) {
                debug_printf("\nLoad error: Speech marker %d is invalid (%d)!", i, m.type);
            }
            if (m.position < lip_info.markers[i - 1].position) {
                debug_printf("Load error: Speech marker %d has invalid position(%d)!", i, m.position);
            }
        }
    }
}

// Callers index by marker number, which can run past phonemeCount or one past the last marker;
// such an index gives 0, the closed mouth.
unsigned char lips_phoneme(int index)
{
    if (lip_info.phonemes == nullptr || index < 0 || index >= lip_info.phonemeCount) {
        return 0;
    }
    return lip_info.phonemes[index];
}

int lips_marker_position(int index)
{
    if (lip_info.markers == nullptr || index < 0 || index >= lip_info.markerCount) {
        return 0;
    }
    return lip_info.markers[index].position;
}

// The text before the first '.', at most max characters.
std::string lips_stem(const char* text, size_t max)
{
    // A null name becomes an empty string, since std::string must not be built from a null
    // pointer.
    std::string s(text != nullptr ? text : "");
    size_t dot = s.find('.');
    if (dot != std::string::npos) {
        s.resize(dot);
    }
    if (s.size() > max) {
        s.resize(max);
    }
    return s;
}

// Builds the sample path from lips_subdir_name and lip_info.name. Failing to allocate or load is
// only logged: lip_info.sound ends up null and lips_load_file still returns 0.
void lips_make_speech()
{
    // The record's name may fill all 8 bytes with no terminator; the ninth, zeroed byte ends the
    // string.
    char name[9] = {};
    std::memcpy(name, lip_info.name, 8);
    char path[300];
    std::snprintf(path, sizeof(path), "%s%s\\%s.%s", "SOUND\\SPEECH\\", lips_subdir_name, name, "ACM");

    if (lip_info.sound != nullptr) {
        soundDelete(lip_info.sound);
        lip_info.sound = nullptr;
    }
    lip_info.sound = soundAllocate(SOUND_TYPE_MEMORY, SOUND_16BIT);
    if (lip_info.sound == nullptr) {
        debug_printf("\nsoundAllocate falied in lips_make_speech!");
        return;
    }
    if (soundSetFileIO(lip_info.sound, audioOpen, audioCloseFile, audioRead, nullptr, audioSeek, nullptr,
            audioFileSize)
        != SOUND_NO_ERROR) {
        debug_printf("Ack!");
        debug_printf("Error!");
    }
    if (soundLoad(lip_info.sound, path) != SOUND_NO_ERROR) {
        soundDelete(lip_info.sound);
        lip_info.sound = nullptr;
        debug_printf("lips_make_speech: soundLoad failed with path ");
        debug_printf("%s -- file probably doesn't exist.\n", path);
        return;
    }
    // A file without markers has no spacing to give.
    lip_info.spacing = lip_info.markerCount > 0 ? lip_info.length / lip_info.markerCount * 8 : 0;
}

// Stops the speech at its end: back to the closed mouth, and the sound stops unless it loops.
void lips_reached_end(int* m)
{
    head_phoneme_current = lips_phoneme(0);
    *m = 0;
    // A looping speech keeps both flags, so with the marker index back at 0 the next pass follows
    // the sound from the beginning.
    if ((lip_info.flags & LIPS_FLAG_LOOPING) == 0) {
        if (lip_info.sound != nullptr) {
            soundStop(lip_info.sound);
        }
        lip_info.flags &= ~(LIPS_FLAG_LOOPING | LIPS_FLAG_RUNNING);
    }
}

} // namespace

// Peeks at the version to choose a header layout, then reads the counts, the phoneme bytes and the
// marker pairs. Header fields go straight into lip_info, so a failed read can leave them changed,
// but the arrays are then null.
int lips_read_bytes(const unsigned char* bytes, size_t size)
{
    lips_free_arrays();
    DbReader reader = db_reader(bytes, size);
    DbReader* c = &reader;
    int version = 0;
    if (!db_read_be_int32(c, &version)) {
        debug_printf("lips_load_file: Error reading phoneme type.\n");
        return -1;
    }
    if (version == 1) {
        debug_printf("\nLoading old save-file version (1)");
        // The version is itself the first header field, so the header reader must start again from
        // byte 0.
        db_read_seek(c, 0);
        if (!lips_read_v1_header(c)) {
            debug_printf("lips_load_file: Error reading phoneme type.\n");
            return -1;
        }
    } else if (version == 2) {
        debug_printf("\nLoading current save-file version (2)");
        db_read_seek(c, 0);
        if (!lips_read_v2_header(c)) {
            debug_printf("lips_load_file: Error reading phoneme type.\n");
            return -1;
        }
    } else {
        lip_info.version = version;
        debug_printf("\nError: Lips file WRONG version!");
    }

    // Counts beyond what the file holds fail as a short read would, before anything is allocated.
    size_t left = db_reader_left(c);
    if (lip_info.phonemeCount < 0 || lip_info.markerCount < 0
        || static_cast<size_t>(lip_info.phonemeCount) > left) {
        debug_printf("lips_load_file: Error reading phoneme type.\n");
        return -1;
    }
    // A marker takes 8 bytes, two 32-bit ints. With 100 bytes left and 20 phonemes, (100 - 20) / 8
    // allows 10 markers and 11 fail. The check above keeps the subtraction from wrapping, and
    // dividing avoids an overflowing product.
    if (static_cast<size_t>(lip_info.markerCount) > (left - static_cast<size_t>(lip_info.phonemeCount)) / 8) {
        debug_printf("lips_load_file: Error reading marker type.");
        return -1;
    }
    if (!lips_allocate_arrays()) {
        debug_printf("Out of memory in lips_load_file.'\n");
        return -1;
    }
    db_read_bytes(c, lip_info.phonemes, static_cast<size_t>(lip_info.phonemeCount));
    for (int i = 0; i < lip_info.phonemeCount; i++) {
        // Out-of-range phonemes are logged but stay in the array, and the load still succeeds.
        if (lip_info.phonemes[i] > LIPS_PHONEME_MAX) {
            debug_printf("\nLoad error: Speech phoneme %d is invalid (%d)!", i, lip_info.phonemes[i]);
        }
    }
    for (int i = 0; i < lip_info.markerCount; i++) {
        db_read_be_int32(c, &lip_info.markers[i].type);
        db_read_be_int32(c, &lip_info.markers[i].position);
    }
    lips_check_markers();
    return 0;
}

// Drops the previous speech, reads the marker file, resets the playback fields and builds the
// sound. A file that cannot be opened is no failure: zeroed arrays are made for the counts
// lip_info already holds.
int lips_load_file(const char* sampleName, const char* headName)
{
    std::string head = lips_stem(headName, sizeof(lips_subdir_name) - 1);
    std::snprintf(lips_subdir_name, sizeof(lips_subdir_name), "%s", head.c_str());
    std::string sample = lips_stem(sampleName, 15);
    std::memset(lip_info.name, 0, sizeof(lip_info.name));
    // Only 8 characters fit, so "GUARD12345.ACM" becomes "GUARD123". The clearing above pads
    // shorter names with zeros.
    std::memcpy(lip_info.name, sample.data(), std::min<size_t>(sample.size(), 8));
    char name[9] = {};
    std::memcpy(name, lip_info.name, 8);
    std::string path = std::string("SOUND\\SPEECH\\") + lips_subdir_name + "\\" + name + "." + "LIP";

    lips_free_extra();
    lips_release_sound();
    lips_free_arrays();

    // Head and sample names come from the game's data: keep them inside the speech directory.
    DB_FILE* stream = db_name_is_safe(path.c_str()) ? db_fopen(path.c_str(), "rb") : nullptr;
    if (stream != nullptr) {
        long length = db_filelength(stream);
        std::vector<unsigned char> bytes(length > 0 ? static_cast<size_t>(length) : 0);
        size_t got = bytes.empty() ? 0 : db_fread(bytes.data(), 1, bytes.size(), stream);
        db_fclose(stream);
        // Cuts the buffer to what was really read, so a short read meets the parser's length
        // checks instead of passing as zero bytes.
        bytes.resize(got);
        if (lips_read_bytes(bytes.data(), bytes.size()) != 0) {
            lips_free_arrays();
            return -1;
        }
    } else if (!lips_allocate_arrays()) {
        debug_printf("Out of memory in lips_load_file.'\n");
        return -1;
    }

    // These settings replace what a version 1 header supplied and fill in what version 2 lacks, so
    // both start alike. words14to19[3] and [5] are left as they are.
    lip_info.words14to19[4] = 0;
    lip_info.startOffset = 0;
    // Must precede lips_make_speech, which sets the real value once the sample loads: length 1000
    // with 30 markers gives 33 * 8 = 264, as the division drops its remainder.
    lip_info.spacing = 0;
    lip_info.words14to19[0] = 0;
    lip_info.words14to19[1] = 50;
    lip_info.words14to19[2] = 100;
    if (lip_info.version == 1) {
        lip_info.word1 = 0x5800;
    }
    std::memcpy(lip_info.ext1, "ACM", 4);
    std::memcpy(lip_info.ext2, "TXT", 4);
    std::memcpy(lip_info.ext3, "LIP", 4);
    lips_free_extra();

    // When a marker file was read, its header has replaced lip_info.name, so the sample is looked
    // up by that name rather than by the one passed in.
    lips_make_speech();

    head_marker_current = 0;
    head_phoneme_current = lips_phoneme(0);
    return 0;
}

// Expects a loaded sound. It returns 0 even if playing fails; the cleared running flag is what
// shows the failure.
int lips_play_speech()
{
    head_marker_current = 0;
    lip_info.flags |= LIPS_FLAG_RUNNING;
    if (soundSetPosition(lip_info.sound, lip_info.startOffset) != SOUND_NO_ERROR) {
        debug_printf("Failed set of start_offset!\n");
    }
    int m = head_marker_current;
    // Skips markers before the start and takes the phoneme of the one it stops at: start 500 with
    // markers at 0, 300 and 600 stops at index 2. With the start offset of 0 set at load, a
    // well-formed file skips none.
    while (m < lip_info.markerCount && lips_marker_position(m) < lip_info.startOffset) {
        m++;
        head_phoneme_current = lips_phoneme(m);
    }
    head_marker_current = m;
    soundVolume(lip_info.sound, gsound_speech_mixer_volume(gsound_speech_volume_get()));
    speechStartTime = get_time();
    if (soundPlay(lip_info.sound) != SOUND_NO_ERROR) {
        debug_printf("Failed play!\n");
        head_marker_current = 0;
        soundStop(lip_info.sound);
        lip_info.flags &= ~(LIPS_FLAG_LOOPING | LIPS_FLAG_RUNNING);
    }
    return 0;
}

// Meant to be called repeatedly during play. It catches up with every marker passed since the last
// call and shows only the latest: at position 500 with markers 0, 400 and 900, phoneme 1 shows and
// marker 2 is next.
void lips_bkg_proc()
{
    if ((lip_info.flags & LIPS_FLAG_RUNNING) != 0) {
        int pos = soundGetPosition(lip_info.sound);
        int m = head_marker_current;
        int count = lip_info.markerCount;
        if (count > 0 && pos > lips_marker_position(m)) {
            head_phoneme_current = lips_phoneme(m);
            m++;
            while (m < count && lips_marker_position(m) < pos) {
                head_phoneme_current = lips_phoneme(m);
                m++;
            }
            if (m >= count) {
                lips_reached_end(&m);
            }
        }
        // The sound may wrap to its start before a call sees it pass the last marker. While
        // waiting there, a position below marker 3 is taken as that wrap: with marker 3 at 600, a
        // fall to 120 ends the speech.
        if (count > 0 && m >= count - 1) {
            head_marker_current = m;
            int endMarker = 3;
            if (count <= 5) {
                debug_printf("Error: Too few markers to stop speech!");
                // Marker 0 of a well-formed file sits at 0, which no position from 0 up is below,
                // so short lists end only by passing their last marker.
                endMarker = 0;
            }
            if (lips_marker_position(endMarker) > pos) {
                lips_reached_end(&m);
            }
        }
        head_marker_current = m;
    }
    // Outside the running test, so the closed mouth set when the speech ends, or the first phoneme
    // set by a load, is also drawn.
    if (head_phoneme_current != head_phoneme_drawn) {
        head_phoneme_drawn = head_phoneme_current;
        lips_draw_head = 1;
    }
    soundUpdate();
}

// The sound goes before the arrays. Pointers are nulled on the way, so a second call finds nothing
// to free.
int lips_free_speech()
{
    lips_free_extra();
    lips_release_sound();
    lips_free_arrays();
    return 0;
}

} // namespace drovane
