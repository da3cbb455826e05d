// Lip-synchronised speech: a speech sample with a marker list that says which mouth shape to draw when.
#pragma once

#include <cstddef>
#include <cstdint>

namespace drovane {

struct Sound;

struct SpeechMarker {
    int type;     // 0 or 1
    int position; // sound position, ascending
};

// The one lip-sync record (ints are 32-bit on disk).
struct LipSyncFile {
    int version;
    int word1;
    int flags; // bit 0: keep going when the sound wraps; bit 1: running
    Sound* sound;
    int word4;
    void* extraBlock;
    unsigned char* phonemes;
    int length;
    int startOffset;
    int phonemeCount;
    int word10;
    int markerCount;
    SpeechMarker* markers;
    int spacing;
    int words14to19[6];
    char name[8];
    char ext1[4];
    char ext2[4];
    char ext3[4];
    char path[260];
};

enum {
    LIPS_FLAG_LOOPING = 0x01,
    LIPS_FLAG_RUNNING = 0x02,
};

constexpr int LIPS_PHONEME_MAX = 41;

extern LipSyncFile lip_info;
// Written here, read and cleared by the dialogue screen's head drawing.
extern int head_marker_current;
extern unsigned char head_phoneme_current;
extern unsigned char head_phoneme_drawn;
extern unsigned char lips_draw_head;
extern uint32_t speechStartTime;
extern char lips_subdir_name[16];

// Loads "SOUND\SPEECH\<head>\<sample>.LIP" and the speech sample beside it; 0, or -1 on a read or
// allocation failure (the arrays are then freed).
int lips_load_file(const char* sampleName, const char* headName);
// Reads the lip-sync bytes of a file into lip_info (phonemes and markers allocated); 0 or -1.
int lips_read_bytes(const unsigned char* bytes, size_t size);
int lips_play_speech();
void lips_bkg_proc();
int lips_free_speech();

} // namespace drovane
