// Input recording and playback (".vcr" files).
#pragma once

#include <cstddef>
#include <cstdint>

namespace drovane {

constexpr uint32_t VCR_STATE_RECORDING = 0;
constexpr uint32_t VCR_STATE_PLAYING = 1;
constexpr uint32_t VCR_STATE_IDLE = 2;
constexpr uint32_t VCR_STATE_STOP_REQUESTED = 0x80000000;

constexpr int VCR_TERMINATE_ON_KEY = 0x01;
constexpr int VCR_TERMINATE_ON_MOUSE_MOVE = 0x02;
constexpr int VCR_TERMINATE_ON_MOUSE_PRESS = 0x04;

constexpr int VCR_TERMINATION_CONDITION_DONE = 1;
constexpr int VCR_TERMINATION_CONDITION_INTERRUPTED = 2;

constexpr int VCR_BUFFER_CAPACITY = 4096;

// Record sizes in the file: start and mouse records 24 bytes, key records 14.
constexpr size_t VCR_RECORD_HEADER_SIZE = 12;
constexpr size_t VCR_RECORD_MAX_SIZE = 24;

// The longest wait of one paced frame: a damaged time in a recording cannot freeze the program.
constexpr uint32_t VCR_MAX_FRAME_WAIT = 1000;
// The furthest a recorded position or motion may reach from the origin: the mouse adds them to its place.
constexpr int32_t VCR_MAX_COORDINATE = 0x10000;
// Drift between the recorded and the replayed time that moves the start time.
constexpr uint32_t VCR_MAX_DRIFT = 5;

enum VcrEntryType {
    VCR_ENTRY_TYPE_INITIAL_STATE = 1,
    VCR_ENTRY_TYPE_KEYBOARD_EVENT = 2,
    VCR_ENTRY_TYPE_MOUSE_EVENT = 3,
};

struct VcrEntry {
    uint32_t type;
    uint32_t time;
    uint32_t counter;
    union {
        struct {
            int32_t mouseX;
            int32_t mouseY;
            int32_t keyboardLayout;
        } initial;
        struct {
            // A press or repeat of key k is k; a release is ~k (negative), so a replay knows which.
            int16_t key;
        } keyboardEvent;
        struct {
            int32_t dx;
            int32_t dy;
            int32_t buttons;
        } mouseEvent;
    };
};

// Recorder state the keyboard and the mouse consult while recording or playing back; written by this
// module, except that live input ending a playback sets vcr_terminated_condition before vcr_stop.
extern VcrEntry* vcr_buffer;
extern int vcr_buffer_index;
extern uint32_t vcr_time;
extern uint32_t vcr_counter;
extern int vcr_terminate_flags;
extern int vcr_terminated_condition;

using VcrNotifyFunc = void (*)(int condition);

// Names must be plain names inside the patch directory (no at-sign host form, no root, no "..").
// False for such a name, a null name, when not idle, without memory or when the file does not open.
bool vcr_record(const char* fileName);
// Called by the keyboard for every press, repeat and release while recording. given is when a press the player
// gave was given (as the input gate counts it), 0 for a repeat, a release or a key the player did not give: the
// record of such a press holds that time, so a replay weighs it as the live run did.
void vcr_record_key(int key, bool down, uint32_t given);
// Whether the key is down by the records written so far, or in a replay by those replayed.
bool vcr_key_is_down(int key);
// Stop flags VCR_TERMINATE_*; the callback receives VCR_TERMINATION_CONDITION_* when playback ends.
bool vcr_play(const char* fileName, int terminationFlags, VcrNotifyFunc callback);
// Requests the end at the next vcr_update and clears the keyboard.
void vcr_stop();
// The whole state word, bit 31 included.
uint32_t vcr_status();
// One frame step; 3 when it replayed mouse input.
int vcr_update();
// In a replay, when the entry being replayed was given, on the clock the input gate counts replayed presses by:
// the replay's start plus the recorded time.
uint32_t vcr_play_time();
// Writes the entries not yet written; true and the buffer empty when all went out. A failure keeps
// the unwritten ones (only those) for the next attempt.
bool vcr_dump_buffer();

struct DB_FILE;
bool vcr_save_record(const VcrEntry* entry, DB_FILE* file);
// False at the end of the file, for a short record, a type other than 1 to 3, a key number that no key has, or a
// position or motion beyond VCR_MAX_COORDINATE.
bool vcr_load_record(VcrEntry* entry, DB_FILE* file);
bool vcr_load_buffer();

// Decodes one record from bytes; *used gets its size. False as vcr_load_record.
bool vcr_decode_record(const unsigned char* data, size_t size, VcrEntry* entry, size_t* used);
// Encodes one record into out (VCR_RECORD_MAX_SIZE bytes); its size, or 0 for a bad type.
size_t vcr_encode_record(const VcrEntry* entry, unsigned char* out);

} // namespace drovane
