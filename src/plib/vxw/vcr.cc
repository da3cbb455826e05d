// Input recording and playback (".vcr" files).
#include "plib/vxw/vcr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "plib/db/db.h"
#include "plib/vxw/input.h"
#include "plib/vxw/input_local.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/press.h"

namespace drovane {

VcrEntry* vcr_buffer = nullptr;
int vcr_buffer_index = 0;
uint32_t vcr_time = 0;
uint32_t vcr_counter = 0;
int vcr_terminate_flags = 0;
int vcr_terminated_condition = VCR_TERMINATION_CONDITION_DONE;

static uint32_t vcr_state = VCR_STATE_IDLE;
static int vcr_buffer_end;
static uint32_t vcr_start_time;
static int vcr_temp_terminate_flags;
static VcrNotifyFunc vcr_notify_callback;
static int vcr_old_layout;
static VcrEntry vcr_last_play_event;
static DB_FILE* vcr_file;
static bool vcr_exit_registered;
// Set when a load stopped short of a full block: the file has ended or is damaged from there on.
static bool vcr_file_done;

// Recording: entries before vcr_written are in the file already.
static int vcr_written;
static bool vcr_key_down[256];
// Recording: the pass and the time of each key's last recorded release.
static uint32_t vcr_key_release_pass[256];
static uint32_t vcr_key_release_time[256];
// Replaying: the pass and the recorded time of each key's last replayed release.
static uint32_t vcr_key_released_at[256];
static uint32_t vcr_key_released_time[256];
// Replaying: the tick the recorded times count from (the start record's), and the entry being replayed.
static uint32_t vcr_play_base;
static uint32_t vcr_play_entry_time;

static void vcr_record_sample(int dx, int dy, int buttons);
static bool vcr_live_input(PressLive kind);

// How the keyboard and the mouse reach the recorder while it records or replays.
static const PressRecorder vcr_hooks = {
    vcr_record_key,
    vcr_record_sample,
    vcr_key_is_down,
    vcr_live_input,
    vcr_play_time,
};

// The press log takes no live press while a recording is replayed.
static void vcr_set_state(uint32_t state)
{
    vcr_state = state;
    press_set_replaying((state & ~VCR_STATE_STOP_REQUESTED) == VCR_STATE_PLAYING);
    press_set_recorder(state != VCR_STATE_IDLE ? &vcr_hooks : nullptr);
}

static uint32_t read_u32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

static void write_u32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

static size_t record_size(uint32_t type)
{
    switch (type) {
    case VCR_ENTRY_TYPE_INITIAL_STATE:
    case VCR_ENTRY_TYPE_MOUSE_EVENT:
        return 24;
    case VCR_ENTRY_TYPE_KEYBOARD_EVENT:
        return 14;
    default:
        return 0;
    }
}

// The mouse adds a replayed position or motion to its own: one beyond any screen is damage, and would overflow it.
static bool coordinate_fits(int32_t value)
{
    return value >= -VCR_MAX_COORDINATE && value <= VCR_MAX_COORDINATE;
}

bool vcr_decode_record(const unsigned char* data, size_t size, VcrEntry* entry, size_t* used)
{
    if (data == nullptr || entry == nullptr || size < VCR_RECORD_HEADER_SIZE) {
        return false;
    }
    uint32_t type = read_u32(data);
    size_t need = record_size(type);
    if (need == 0 || size < need) {
        return false;
    }
    VcrEntry e{};
    e.type = type;
    e.time = read_u32(data + 4);
    e.counter = read_u32(data + 8);
    const unsigned char* p = data + VCR_RECORD_HEADER_SIZE;
    switch (type) {
    case VCR_ENTRY_TYPE_INITIAL_STATE:
        e.initial.mouseX = static_cast<int32_t>(read_u32(p));
        e.initial.mouseY = static_cast<int32_t>(read_u32(p + 4));
        e.initial.keyboardLayout = static_cast<int32_t>(read_u32(p + 8));
        if (!coordinate_fits(e.initial.mouseX) || !coordinate_fits(e.initial.mouseY)) {
            return false;
        }
        break;
    case VCR_ENTRY_TYPE_KEYBOARD_EVENT: {
        int16_t key = static_cast<int16_t>((p[0] << 8) | p[1]);
        // The key number indexes the key state: anything outside a key's range is damage.
        if (key > 255 || key < 0) {
            return false;
        }
        e.keyboardEvent.key = key;
        break;
    }
    default:
        e.mouseEvent.dx = static_cast<int32_t>(read_u32(p));
        e.mouseEvent.dy = static_cast<int32_t>(read_u32(p + 4));
        e.mouseEvent.buttons = static_cast<int32_t>(read_u32(p + 8));
        if (!coordinate_fits(e.mouseEvent.dx) || !coordinate_fits(e.mouseEvent.dy)) {
            return false;
        }
        break;
    }
    *entry = e;
    if (used != nullptr) {
        *used = need;
    }
    return true;
}

size_t vcr_encode_record(const VcrEntry* entry, unsigned char* out)
{
    size_t size = entry != nullptr ? record_size(entry->type) : 0;
    if (size == 0 || out == nullptr) {
        return 0;
    }
    write_u32(out, entry->type);
    write_u32(out + 4, entry->time);
    write_u32(out + 8, entry->counter);
    unsigned char* p = out + VCR_RECORD_HEADER_SIZE;
    switch (entry->type) {
    case VCR_ENTRY_TYPE_INITIAL_STATE:
        write_u32(p, static_cast<uint32_t>(entry->initial.mouseX));
        write_u32(p + 4, static_cast<uint32_t>(entry->initial.mouseY));
        write_u32(p + 8, static_cast<uint32_t>(entry->initial.keyboardLayout));
        break;
    case VCR_ENTRY_TYPE_KEYBOARD_EVENT: {
        uint16_t key = static_cast<uint16_t>(entry->keyboardEvent.key);
        p[0] = static_cast<unsigned char>(key >> 8);
        p[1] = static_cast<unsigned char>(key);
        break;
    }
    default:
        write_u32(p, static_cast<uint32_t>(entry->mouseEvent.dx));
        write_u32(p + 4, static_cast<uint32_t>(entry->mouseEvent.dy));
        write_u32(p + 8, static_cast<uint32_t>(entry->mouseEvent.buttons));
        break;
    }
    return size;
}

bool vcr_save_record(const VcrEntry* entry, DB_FILE* file)
{
    unsigned char bytes[VCR_RECORD_MAX_SIZE];
    size_t size = vcr_encode_record(entry, bytes);
    if (size == 0 || file == nullptr) {
        return false;
    }
    return db_fwrite(bytes, 1, size, file) == size;
}

bool vcr_load_record(VcrEntry* entry, DB_FILE* file)
{
    unsigned char bytes[VCR_RECORD_MAX_SIZE];
    if (file == nullptr || db_fread(bytes, 1, VCR_RECORD_HEADER_SIZE, file) != VCR_RECORD_HEADER_SIZE) {
        return false;
    }
    size_t size = record_size(read_u32(bytes));
    if (size == 0) {
        return false;
    }
    size_t rest = size - VCR_RECORD_HEADER_SIZE;
    if (db_fread(bytes + VCR_RECORD_HEADER_SIZE, 1, rest, file) != rest) {
        return false;
    }
    return vcr_decode_record(bytes, size, entry, nullptr);
}

bool vcr_load_buffer()
{
    if (vcr_buffer == nullptr || vcr_file == nullptr) {
        return false;
    }
    int count = 0;
    while (!vcr_file_done && count < VCR_BUFFER_CAPACITY) {
        if (!vcr_load_record(&vcr_buffer[count], vcr_file)) {
            vcr_file_done = true;
            break;
        }
        count++;
    }
    vcr_buffer_end = count;
    vcr_buffer_index = 0;
    return count > 0;
}

// A key record holds only the key number; a replay reads each one as a press when the key is up and as a
// release when it is down. Recording keeps to that: a repeat (a press of a key already down) is written as a
// release and a press, and a release of a key no press was recorded for is left out. vcr_key_down is the key
// state the recorded entries leave behind, and in a replay the state the replayed ones left: the keyboard's
// own state is cleared when a screen opens, so a key held across that would replay its release as a press.
// Records take the frame's time, but for a press the player gave, which takes the time it was given: the input
// gate weighs a press by that time, and a press taken in late (while a load opened files) would otherwise be
// weighed in a replay as given when the frame came. So a replay tells a held key's repeat, a release and a press
// in one pass at one time, from a key let go and pressed again in one pass: such a press is written a
// millisecond after its release when both came in the same millisecond.
void vcr_record_key(int key, bool down, uint32_t given)
{
    if (key < 0 || key > 255 || vcr_status() != VCR_STATE_RECORDING || vcr_buffer == nullptr) {
        return;
    }
    if (!down && !vcr_key_down[key]) {
        return;
    }
    bool pair = down && vcr_key_down[key];
    // The last slot stays free for the mouse, which writes the buffer out first.
    if (vcr_buffer_index + (pair ? 2 : 1) > VCR_BUFFER_CAPACITY - 1) {
        return;
    }
    uint32_t time = vcr_time;
    if (down && given != 0) {
        if (given >= vcr_start_time) {
            time = given - vcr_start_time;
        }
        bool released_now = pair || vcr_key_release_pass[key] == vcr_counter;
        uint32_t released = pair ? vcr_time : vcr_key_release_time[key];
        if (released_now && time == released) {
            time++;
        }
    }
    if (pair) {
        VcrEntry* release = &vcr_buffer[vcr_buffer_index++];
        release->type = VCR_ENTRY_TYPE_KEYBOARD_EVENT;
        release->time = vcr_time;
        release->counter = vcr_counter;
        release->keyboardEvent.key = static_cast<int16_t>(key);
    }
    VcrEntry* entry = &vcr_buffer[vcr_buffer_index++];
    entry->type = VCR_ENTRY_TYPE_KEYBOARD_EVENT;
    entry->time = time;
    entry->counter = vcr_counter;
    entry->keyboardEvent.key = static_cast<int16_t>(key);
    if (!down) {
        vcr_key_release_pass[key] = vcr_counter;
        vcr_key_release_time[key] = time;
    }
    vcr_key_down[key] = down;
}

// A sample the mouse applied, while recording. The pass's count before its playback step, as the keys the event
// pump took in for that read carry: a replay gives a sample and the keys read with it to one pass, in the order
// they came. A full buffer is written out first; one the write could not empty takes no more entries.
static void vcr_record_sample(int dx, int dy, int buttons)
{
    if (vcr_state != VCR_STATE_RECORDING || vcr_buffer == nullptr) {
        return;
    }
    if (vcr_buffer_index == VCR_BUFFER_CAPACITY - 1) {
        vcr_dump_buffer();
    }
    if (vcr_buffer_index < VCR_BUFFER_CAPACITY - 1) {
        VcrEntry* entry = &vcr_buffer[vcr_buffer_index++];
        entry->type = VCR_ENTRY_TYPE_MOUSE_EVENT;
        entry->time = vcr_time;
        entry->counter = vcr_counter - 1;
        entry->mouseEvent.dx = dx;
        entry->mouseEvent.dy = dy;
        entry->mouseEvent.buttons = buttons;
    }
}

// Live input during a replay ends it when the stop flags in force name its kind.
static bool vcr_live_input(PressLive kind)
{
    int flag = kind == PRESS_LIVE_KEY          ? VCR_TERMINATE_ON_KEY
        : kind == PRESS_LIVE_MOTION ? VCR_TERMINATE_ON_MOUSE_MOVE
                                    : VCR_TERMINATE_ON_MOUSE_PRESS;
    if ((vcr_state & ~VCR_STATE_STOP_REQUESTED) != VCR_STATE_PLAYING || (vcr_terminate_flags & flag) == 0) {
        return false;
    }
    vcr_terminated_condition = VCR_TERMINATION_CONDITION_INTERRUPTED;
    vcr_stop();
    return true;
}

bool vcr_key_is_down(int key)
{
    return key >= 0 && key <= 255 && vcr_key_down[key];
}

bool vcr_dump_buffer()
{
    if (vcr_buffer == nullptr || vcr_file == nullptr) {
        return false;
    }
    while (vcr_written < vcr_buffer_index) {
        long start = db_ftell(vcr_file);
        if (!vcr_save_record(&vcr_buffer[vcr_written], vcr_file)) {
            // A half-written record would shift everything after it; the next attempt rewrites it.
            if (start >= 0) {
                db_fseek(vcr_file, start, SEEK_SET);
            }
            return false;
        }
        vcr_written++;
    }
    vcr_buffer_index = 0;
    vcr_written = 0;
    return true;
}

static void vcr_release()
{
    if (vcr_file != nullptr) {
        db_fclose(vcr_file);
        vcr_file = nullptr;
    }
    mem_free(vcr_buffer);
    vcr_buffer = nullptr;
    vcr_buffer_index = 0;
    vcr_buffer_end = 0;
    vcr_written = 0;
}

// The process may end without another frame: a recording is written out here and then.
static void vcr_exit_handler()
{
    uint32_t state = vcr_state & ~VCR_STATE_STOP_REQUESTED;
    if (state == VCR_STATE_RECORDING) {
        vcr_dump_buffer();
    }
    if (state != VCR_STATE_IDLE) {
        vcr_release();
        vcr_set_state(VCR_STATE_IDLE);
    }
}

static bool vcr_allocate()
{
    if (vcr_buffer == nullptr) {
        vcr_buffer = static_cast<VcrEntry*>(mem_malloc(sizeof(VcrEntry) * VCR_BUFFER_CAPACITY));
        if (vcr_buffer == nullptr) {
            return false;
        }
    }
    vcr_buffer_index = 0;
    vcr_buffer_end = 0;
    vcr_written = 0;
    return true;
}

static void vcr_wait_for_buttons_up()
{
    for (;;) {
        // The platform's button state only changes as its events are taken in.
        VXW95_process_message();
        mouse_info();
        int buttons = mouse_get_buttons();
        // A press given during the wait is not read here (it is the next screen's), but its button is held all
        // the same: the wait ends with both hands off.
        if ((buttons & (MOUSE_EVENT_LEFT_BUTTON_DOWN | MOUSE_EVENT_RIGHT_BUTTON_DOWN
                        | MOUSE_EVENT_LEFT_BUTTON_REPEAT | MOUSE_EVENT_RIGHT_BUTTON_REPEAT))
                == 0
            && !press_button_down()) {
            break;
        }
    }
}

bool vcr_record(const char* fileName)
{
    if (fileName == nullptr || vcr_state != VCR_STATE_IDLE || !db_name_is_safe(fileName)) {
        return false;
    }
    if (!vcr_allocate()) {
        return false;
    }
    vcr_file = db_fopen(fileName, "wb");
    if (vcr_file == nullptr) {
        vcr_release();
        return false;
    }
    if (!vcr_exit_registered) {
        std::atexit(vcr_exit_handler);
        vcr_exit_registered = true;
    }

    vcr_wait_for_buttons_up();
    VcrEntry* start = &vcr_buffer[vcr_buffer_index++];
    std::memset(start, 0, sizeof(*start));
    start->type = VCR_ENTRY_TYPE_INITIAL_STATE;
    start->time = 0;
    start->counter = 0;
    start->initial.keyboardLayout = kb_get_layout();
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    start->initial.mouseX = x;
    start->initial.mouseY = y;

    vcr_counter = 1;
    vcr_time = 0;
    vcr_start_time = get_time();
    kb_reset();
    for (int key = 0; key < 256; key++) {
        vcr_key_down[key] = keys[key] != 0;
    }
    std::memset(vcr_key_release_pass, 0, sizeof(vcr_key_release_pass));
    vcr_set_state(VCR_STATE_RECORDING);
    return true;
}

bool vcr_play(const char* fileName, int terminationFlags, VcrNotifyFunc callback)
{
    if (fileName == nullptr || vcr_state != VCR_STATE_IDLE || !db_name_is_safe(fileName)) {
        return false;
    }
    if (!vcr_allocate()) {
        return false;
    }
    vcr_file = db_fopen(fileName, "rb");
    vcr_file_done = false;
    if (vcr_file == nullptr || !vcr_load_buffer()) {
        vcr_release();
        return false;
    }

    vcr_wait_for_buttons_up();
    kb_reset();
    // Keys replay from all up, as the keyboard is now, until a start record: not as the last recording or replay
    // left them.
    std::memset(vcr_key_down, 0, sizeof(vcr_key_down));
    std::memset(vcr_key_released_at, 0, sizeof(vcr_key_released_at));
    std::memset(vcr_key_released_time, 0, sizeof(vcr_key_released_time));

    vcr_terminated_condition = VCR_TERMINATION_CONDITION_DONE;
    vcr_terminate_flags = 0;
    vcr_counter = 0;
    vcr_time = 0;
    vcr_temp_terminate_flags = terminationFlags;
    vcr_notify_callback = callback;
    vcr_start_time = get_time();
    vcr_play_base = vcr_start_time;
    vcr_set_state(VCR_STATE_PLAYING);
    std::memset(&vcr_last_play_event, 0, sizeof(vcr_last_play_event));
    return true;
}

void vcr_stop()
{
    if (vcr_state == VCR_STATE_RECORDING || vcr_state == VCR_STATE_PLAYING) {
        vcr_set_state(vcr_state | VCR_STATE_STOP_REQUESTED);
    }
    kb_reset();
}

uint32_t vcr_status()
{
    return vcr_state;
}

static void vcr_finish()
{
    uint32_t state = vcr_state & ~VCR_STATE_STOP_REQUESTED;
    if (state == VCR_STATE_RECORDING) {
        vcr_dump_buffer();
        vcr_release();
        vcr_set_state(VCR_STATE_IDLE);
        return;
    }
    vcr_release();
    kb_set_layout(vcr_old_layout);
    vcr_set_state(VCR_STATE_IDLE);
    // The callback may start another playback.
    if (vcr_notify_callback != nullptr) {
        vcr_notify_callback(vcr_terminated_condition);
    }
}

// A replayed press the player gave goes to the press log at the time it was given, as the live one did, and is
// judged as it is read. Its record, or 0 for a release or a repeat: the recorder writes a held key's repeat as a
// release and a press in one pass at one time, and a repeat is no press of the player's; a key the player lets go
// and presses again within one pass was written a millisecond or more after its release. A repeat may come in the
// pass of its key's press (a pass that took longer than the repeat delay), and a screen opened by that press keeps
// it back as the live run did.
static uint32_t vcr_replay_key_press(int key, bool down, const VcrEntry* e)
{
    if (!down) {
        vcr_key_released_at[key] = e->counter;
        vcr_key_released_time[key] = e->time;
        return 0;
    }
    bool repeat = vcr_key_released_at[key] == e->counter && e->counter != 0 && vcr_key_released_time[key] == e->time;
    if (repeat || !kb_key_is_press(key)) {
        return 0;
    }
    return press_give(key, vcr_play_time(), 0);
}

uint32_t vcr_play_time()
{
    return vcr_play_base + vcr_play_entry_time;
}

// Frames between two recorded entries are spread evenly over the recorded time between them.
static void vcr_pace()
{
    const VcrEntry* next = &vcr_buffer[vcr_buffer_index];
    uint32_t tp = vcr_last_play_event.time;
    uint32_t cp = vcr_last_play_event.counter;
    if (!(cp < next->counter && tp < next->time) || vcr_counter < cp) {
        return;
    }
    uint64_t offset = uint64_t(vcr_counter - cp) * uint64_t(next->time - tp) / uint64_t(next->counter - cp);
    uint64_t target = uint64_t(tp) + offset;
    uint32_t now = get_time();
    uint64_t since = uint32_t(now - vcr_start_time);
    if (since >= target) {
        return;
    }
    uint64_t wait = target - since;
    if (wait > VCR_MAX_FRAME_WAIT) {
        wait = VCR_MAX_FRAME_WAIT;
    }
    platform_delay(static_cast<uint32_t>(wait));
}

static void vcr_replay_start(const VcrEntry* e)
{
    vcr_set_state(VCR_STATE_IDLE);
    vcr_old_layout = kb_get_layout();
    kb_set_layout(e->initial.keyboardLayout);
    vcr_wait_for_buttons_up();
    vcr_set_state(VCR_STATE_PLAYING);
    mouse_hide();
    mouse_set_position(e->initial.mouseX, e->initial.mouseY);
    mouse_show();
    kb_reset();
    std::memset(vcr_key_down, 0, sizeof(vcr_key_down));
    std::memset(vcr_key_released_at, 0, sizeof(vcr_key_released_at));
    vcr_terminate_flags = vcr_temp_terminate_flags;
    vcr_start_time = get_time();
    vcr_play_base = vcr_start_time;
    vcr_counter = 0;
}

int vcr_update()
{
    if ((vcr_state & VCR_STATE_STOP_REQUESTED) != 0) {
        vcr_finish();
        return 0;
    }

    if (vcr_state == VCR_STATE_RECORDING) {
        vcr_counter++;
        vcr_time = get_time() - vcr_start_time;
        if (vcr_buffer_index >= VCR_BUFFER_CAPACITY - 1) {
            vcr_dump_buffer();
        }
        return 0;
    }

    if (vcr_state != VCR_STATE_PLAYING) {
        return 0;
    }

    if (vcr_buffer_index >= vcr_buffer_end) {
        if (!vcr_load_buffer()) {
            vcr_stop();
            return 0;
        }
    }

    vcr_pace();
    vcr_counter++;

    int result = 0;
    while (vcr_buffer_index < vcr_buffer_end && vcr_buffer[vcr_buffer_index].counter <= vcr_counter) {
        const VcrEntry* e = &vcr_buffer[vcr_buffer_index];
        vcr_play_entry_time = e->time;
        vcr_time = get_time() - vcr_start_time;
        uint32_t drift = vcr_time > e->time ? vcr_time - e->time : e->time - vcr_time;
        if (drift > VCR_MAX_DRIFT) {
            vcr_start_time = get_time() - e->time;
        }
        switch (e->type) {
        case VCR_ENTRY_TYPE_KEYBOARD_EVENT: {
            KeyboardData data;
            data.key = e->keyboardEvent.key;
            data.down = vcr_key_down[data.key] ? 0 : 1;
            vcr_key_down[data.key] = data.down == 1;
            data.press = vcr_replay_key_press(data.key, data.down == 1, e);
            kb_simulate_key(&data);
            break;
        }
        case VCR_ENTRY_TYPE_MOUSE_EVENT:
            mouse_simulate_input(e->mouseEvent.dx, e->mouseEvent.dy, e->mouseEvent.buttons);
            result = 3;
            break;
        case VCR_ENTRY_TYPE_INITIAL_STATE:
            vcr_replay_start(e);
            break;
        }
        vcr_last_play_event = *e;
        vcr_buffer_index++;
    }
    return result;
}

} // namespace drovane
