// Input recording and playback (".vcr" files).
#include "plib/vxw/vcr.h"

#include "plib/vxw/kb.h"

namespace drovane {

VcrEntry* vcr_buffer = nullptr;
int vcr_buffer_index = 0;
uint32_t vcr_time = 0;
uint32_t vcr_counter = 0;
int vcr_terminate_flags = 0;
int vcr_terminated_condition = VCR_TERMINATION_CONDITION_DONE;

static uint32_t vcr_state = VCR_STATE_IDLE;

// pending: will open the file through the database, write the start entry and begin recording.
bool vcr_record(const char* fileName)
{
    (void)fileName;
    return false;
}

// pending: will load the first block of the file and begin paced playback.
bool vcr_play(const char* fileName, int terminationFlags, void (*callback)(int))
{
    (void)fileName;
    (void)terminationFlags;
    (void)callback;
    return false;
}

// pending: will request the end of a recording or playback for the next vcr_update.
void vcr_stop()
{
    if ((vcr_state & ~VCR_STATE_STOP_REQUESTED) != VCR_STATE_IDLE) {
        vcr_state |= VCR_STATE_STOP_REQUESTED;
    }
    kb_clear();
}

uint32_t vcr_status()
{
    return vcr_state;
}

// pending: will step recording or playback by one frame; 3 when it replayed mouse input.
int vcr_update()
{
    if ((vcr_state & VCR_STATE_STOP_REQUESTED) != 0) {
        vcr_state = VCR_STATE_IDLE;
    }
    return 0;
}

// pending: will write the buffered entries to the recording file.
bool vcr_dump_buffer()
{
    return false;
}

} // namespace drovane
