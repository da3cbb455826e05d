// Input recording and playback (".vcr" files).
#pragma once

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

bool vcr_record(const char* fileName);
bool vcr_play(const char* fileName, int terminationFlags, void (*callback)(int));
void vcr_stop();
uint32_t vcr_status();
int vcr_update();
bool vcr_dump_buffer();

} // namespace drovane
