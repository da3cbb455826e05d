// Input recordings: the records decode, and a replay hands the keyboard and the mouse each one, exactly as this
// target's own reading of the bytes says, and the press gate judges every replayed press as this target's own
// model of the rule does, with screens handed over between the reads.
//
// An input is a screen's script and a recording. Byte 0 is the platform's double-click time in 4 ms steps, byte 1
// the script's length, then the script: a byte a pass, used in turn (bits 0-1 how many keys the screen reads, bit
// 2 a hand-over after them, bits 3-7 the milliseconds the clock moves before the pass, in 8 ms steps). The rest is
// the recording: big-endian records of type, time and counter, a start or mouse record 24 bytes and a key record 14
// whose key number lies in 0..255; the first record that breaks that (or a motion or position further than
// VCR_MAX_COORDINATE) ends the file, and a file whose first record does so is refused.
//
// The replay, as read here: a pass replays, in order, every record whose counter the pass's count has reached; a
// start record counts passes from 0 again, puts the pointer at its place and lets go every key and button. A key record is a
// press when the key is up and a release when it is down; a press is given to the press log at the start's tick
// plus its recorded time, but for a key that gives no code and a held key's repeat (a release and a press written
// in one pass at one time, even in the pass of the key's press). A mouse sample changes the buttons it names: a
// button going down is given at its time and read at once, one going up is let go. What the keyboard and the mouse
// are handed (through the recorder's hooks in the press log) is compared with that, pass by pass, and so are the
// pointer's place, the keys each read gives and, after every step, which keys and buttons the gate keeps silent.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/press.h"
#include "plib/vxw/vcr.h"
#include "support/scratch.h"
#include "support/win_fixture.h"

using namespace drovane;

namespace {

test::WinSystem* sys = nullptr;
uint32_t clock_now = 0;
uint32_t double_click_ms = 0;
uint32_t longest_wait = 0;
int notices = 0;

constexpr int kMaxPasses = 2048;
constexpr int kBlock = VCR_BUFFER_CAPACITY;
// The window system's screen, 640 x 480, holds the pointer's hot spot.
constexpr int64_t kRight = 639;
constexpr int64_t kBottom = 479;
// The keyboard's buffer of 64 entries keeps one free.
constexpr size_t kKeyBuffer = 63;

void fail()
{
    __builtin_trap();
}

uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct Record {
    uint32_t type = 0;
    uint32_t time = 0;
    uint32_t counter = 0;
    int32_t a = 0; // start: x; key: the key number; mouse: dx
    int32_t b = 0; // start: y; mouse: dy
    int32_t c = 0; // start: the keyboard layout; mouse: the buttons
    size_t size = 0;
};

bool within(int32_t v)
{
    return v >= -VCR_MAX_COORDINATE && v <= VCR_MAX_COORDINATE;
}

// One record at the front of the bytes, or false where the format ends the file.
bool read_record(const uint8_t* p, size_t size, Record* out)
{
    if (size < 12) {
        return false;
    }
    Record r;
    r.type = be32(p);
    r.time = be32(p + 4);
    r.counter = be32(p + 8);
    r.size = r.type == 2 ? 14 : r.type == 1 || r.type == 3 ? 24 : 0;
    if (r.size == 0 || size < r.size) {
        return false;
    }
    if (r.type == 2) {
        r.a = static_cast<int16_t>(p[12] << 8 | p[13]);
        if (r.a < 0 || r.a > 255) {
            return false;
        }
    } else {
        r.a = static_cast<int32_t>(be32(p + 12));
        r.b = static_cast<int32_t>(be32(p + 16));
        r.c = static_cast<int32_t>(be32(p + 20));
        if (!within(r.a) || !within(r.b)) {
            return false;
        }
    }
    *out = r;
    return true;
}

// The press log and its gate, as docs/input.md tells them. A hand-over makes the ending press the record given last
// among those the screens read since the previous hand-over (none read: the ending press stays), and holds a button
// still down: silent until let go. The first record judged after the ending press that was given after it, in the
// log's order and in time (at its instant only by the same source), closes the window, and is dropped when it is
// the ending press's repeat: a replayed press carries no count of quick clicks, so that is the same key or button
// given less than the double-click time after it. Records are judged in the order given, each once: as a reader
// takes it (those given before it first), or at a hand-over.
enum Verdict { UNJUDGED, PASSED, DROPPED };

struct Press {
    int source;
    uint32_t time;
    Verdict verdict = UNJUDGED;
    bool let_go = false;
    bool forgotten = false;
};

struct Gate {
    std::vector<Press> log;
    size_t judged = 0; // every record before it is judged or forgotten
    bool open = false;
    size_t ending = 0;
    int ending_source = 0;
    uint32_t ending_time = 0;
    int latest_read = -1;
    int latest[PRESS_MOUSE_RIGHT + 1];

    Gate() { std::fill(std::begin(latest), std::end(latest), -1); }

    int give(int source, uint32_t time)
    {
        for (Press& p : log) {
            if (p.source == source) {
                p.let_go = true;
            }
        }
        log.push_back({source, time});
        latest[source] = static_cast<int>(log.size()) - 1;
        return latest[source];
    }

    Verdict judge(size_t i)
    {
        const Press& p = log[i];
        if (!open) {
            return PASSED;
        }
        if (i < ending || p.time < ending_time || (p.time == ending_time && p.source != ending_source)) {
            return PASSED;
        }
        open = false;
        bool repeat = p.source == ending_source && p.time - ending_time < double_click_ms;
        return repeat ? DROPPED : PASSED;
    }

    void judge_through(size_t last)
    {
        for (; judged <= last && judged < log.size(); judged++) {
            Press& p = log[judged];
            if (!p.forgotten && p.verdict == UNJUDGED) {
                p.verdict = judge(judged);
            }
        }
    }

    bool take(int i)
    {
        judge_through(static_cast<size_t>(i));
        if (log[i].verdict != PASSED) {
            return false;
        }
        latest_read = std::max(latest_read, i);
        return true;
    }

    void forget(int i)
    {
        log[i].forgotten = true;
        log[i].let_go = true;
    }

    void let_go(int source)
    {
        if (latest[source] >= 0) {
            log[latest[source]].let_go = true;
        }
    }

    void hand_over()
    {
        if (latest_read >= 0) {
            ending = static_cast<size_t>(latest_read);
            ending_source = log[ending].source;
            ending_time = log[ending].time;
            open = true;
            latest_read = -1;
        }
        // A button read down (a replayed press is read as it is given) is held: silent until let go.
        for (int source : {PRESS_MOUSE_LEFT, PRESS_MOUSE_RIGHT}) {
            int i = latest[source];
            if (i >= 0 && log[i].verdict == PASSED && !log[i].let_go) {
                log[i].verdict = DROPPED;
            }
        }
        judge_through(log.size());
    }

    bool silent(int source) const
    {
        int i = latest[source];
        return i >= 0 && !log[i].forgotten && log[i].verdict == DROPPED && !log[i].let_go;
    }
};

// What the recorder's hooks saw the keyboard or the mouse handed, with the silent keys and buttons at that moment.
struct Seen {
    int pass;
    bool key;
    int32_t a, b, c; // key: number, down, when given; mouse: dx, dy, buttons
    uint32_t time;   // mouse: when the entry was given
    std::vector<uint8_t> silent;
    bool operator==(const Seen&) const = default;
};

std::vector<int> watched; // the sources whose silence is compared
std::vector<Seen> seen;
int pass_now = 0;
const PressRecorder* recorder = nullptr;

std::vector<uint8_t> engine_silence()
{
    std::vector<uint8_t> out;
    for (int source : watched) {
        out.push_back(press_silent(source) ? 1 : 0);
    }
    return out;
}

void spy_key(int key, bool down, uint32_t given)
{
    seen.push_back({pass_now, true, key, down ? 1 : 0, static_cast<int32_t>(given), 0, engine_silence()});
    recorder->key(key, down, given);
}

void spy_sample(int dx, int dy, int buttons)
{
    seen.push_back({pass_now, false, dx, dy, buttons, recorder->play_time(), engine_silence()});
    recorder->sample(dx, dy, buttons);
}

bool spy_key_down(int key)
{
    return recorder->key_down(key);
}

bool spy_live(PressLive kind)
{
    return recorder->live(kind);
}

uint32_t spy_play_time()
{
    return recorder->play_time();
}

const PressRecorder spy = {spy_key, spy_sample, spy_key_down, spy_live, spy_play_time};

// The replay as this reading has it, with the keyboard's buffer and the mouse as far as the gate sees them.
struct Model {
    enum State { PLAYING, STOPPING, IDLE };
    const std::vector<Record>& records;
    Gate gate;
    State state = PLAYING;
    size_t next = 0;
    size_t loaded = 0;
    uint32_t counter = 0;
    uint32_t base = 0;
    bool key_down[256] = {};
    uint32_t released_at[256] = {};
    uint32_t released_time[256] = {};
    struct Entry {
        int key;
        int press;
    };
    std::deque<Entry> buffer;
    int32_t last_buttons = 0;
    int64_t x, y;
    int notices = 0;
    std::vector<Seen> expected;

    Model(const std::vector<Record>& r, int64_t px, int64_t py) : records(r), x(px), y(py)
    {
        loaded = std::min<size_t>(records.size(), kBlock);
    }

    std::vector<uint8_t> silence() const
    {
        std::vector<uint8_t> out;
        for (int source : watched) {
            out.push_back(gate.silent(source) ? 1 : 0);
        }
        return out;
    }

    void clear_keyboard()
    {
        for (const Entry& e : buffer) {
            if (e.press >= 0) {
                gate.forget(e.press);
            }
        }
        buffer.clear();
    }

    // Buttons the live mouse shows up (it is read while nothing is replayed) are let go.
    void live_read()
    {
        gate.let_go(PRESS_MOUSE_LEFT);
        gate.let_go(PRESS_MOUSE_RIGHT);
        last_buttons = 0;
    }

    void key(const Record& r, bool spied)
    {
        int k = r.a;
        bool down = !key_down[k];
        key_down[k] = down;
        int press = -1;
        if (!down) {
            released_at[k] = r.counter;
            released_time[k] = r.time;
        } else {
            bool repeat = released_at[k] == r.counter && r.counter != 0 && released_time[k] == r.time;
            if (!repeat && kb_key_is_press(k)) {
                press = gate.give(k, base + r.time);
            }
        }
        if (spied) {
            int32_t given = press >= 0 ? static_cast<int32_t>(gate.log[press].time) : 0;
            expected.push_back({pass_now, true, k, down ? 1 : 0, given, 0, silence()});
        }
        if (!down) {
            return;
        }
        if (buffer.size() == kKeyBuffer) {
            if (press >= 0) {
                gate.forget(press);
            }
            return;
        }
        buffer.push_back({k, press});
    }

    void mouse(const Record& r, bool spied)
    {
        if (r.a == 0 && r.b == 0 && r.c == last_buttons) {
            return;
        }
        uint32_t time = base + r.time;
        if (spied) {
            expected.push_back({pass_now, false, r.a, r.b, r.c, time, silence()});
        }
        const int sources[2] = {PRESS_MOUSE_LEFT, PRESS_MOUSE_RIGHT};
        const int32_t bits[2] = {MOUSE_STATE_LEFT_BUTTON_DOWN, MOUSE_STATE_RIGHT_BUTTON_DOWN};
        for (int i = 0; i < 2; i++) {
            if ((r.c & ~last_buttons & bits[i]) != 0) {
                gate.take(gate.give(sources[i], time));
            } else if ((last_buttons & ~r.c & bits[i]) != 0) {
                gate.let_go(sources[i]);
            }
        }
        last_buttons = r.c;
        x = std::clamp<int64_t>(x + r.a, 0, kRight);
        y = std::clamp<int64_t>(y + r.b, 0, kBottom);
    }

    void start(const Record& r)
    {
        live_read();
        x = std::clamp<int64_t>(r.a, 0, kRight);
        y = std::clamp<int64_t>(r.b, 0, kBottom);
        clear_keyboard();
        std::fill(std::begin(key_down), std::end(key_down), false);
        std::fill(std::begin(released_at), std::end(released_at), 0);
        base = clock_now;
        counter = 0;
    }

    // One pass of the replay.
    void pass()
    {
        if (state == IDLE) {
            return;
        }
        if (state == STOPPING) {
            state = IDLE;
            notices++;
            live_read();
            return;
        }
        if (next == loaded) {
            if (next == records.size()) {
                state = STOPPING;
                clear_keyboard();
                return;
            }
            loaded = std::min(records.size(), next + kBlock);
        }
        counter++;
        // A start record puts the recorder's own hooks back: what follows it in this pass goes unseen.
        bool spied = true;
        while (next < loaded && records[next].counter <= counter) {
            const Record& r = records[next++];
            if (r.type == 1) {
                start(r);
                spied = false;
            } else if (r.type == 2) {
                key(r, spied);
            } else {
                mouse(r, spied);
            }
        }
    }

    // A read of the keyboard: the entry it gives, or none (-1) when every entry left was dropped at the gate.
    int read()
    {
        while (!buffer.empty()) {
            Entry e = buffer.front();
            buffer.pop_front();
            if (e.press < 0 || gate.take(e.press)) {
                return e.key;
            }
        }
        return -1;
    }

    void hand_over()
    {
        gate.hand_over();
        // Shift, Ctrl, Alt and the lock keys give no code: their state stands for them in the next screen.
        std::erase_if(buffer, [](const Entry& e) { return kb_is_modifier_or_lock(e.key); });
    }
};

// Whether a read that took the key could give the code: the letters, Enter, Escape, Backspace, Tab and the space give
// one in any state of Shift, Ctrl, Alt and the locks, and one of a few.
bool code_fits(int key, int code)
{
    if (key >= 4 && key <= 29) {
        int i = key - 4;
        return code == 'a' + i || code == 'A' + i || code == 1 + i || code >= 256;
    }
    switch (key) {
    case 40:
        return code == 13 || code == 10;
    case 41:
        return code == 27;
    case 42:
        return code == 8 || code == 127;
    case 43:
        return code == 9;
    case 44:
        return code == 32;
    default:
        return true;
    }
}

uint32_t fuzz_ticks()
{
    return clock_now;
}

// A paced frame's wait leaves the clock alone: the script alone moves it.
void fuzz_wait(uint32_t ms)
{
    longest_wait = std::max(longest_wait, ms);
}

void note_end(int condition)
{
    if (condition != VCR_TERMINATION_CONDITION_DONE) {
        fail();
    }
    notices++;
}

void check_silence(const Model& model)
{
    if (engine_silence() != model.silence()) {
        fail();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sys = new test::WinSystem();
    if (sys->init_result() != 0) {
        fail();
    }
    platform_set_clock(fuzz_ticks, fuzz_wait);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    double_click_ms = size > 0 ? data[0] * 4u : 0;
    size_t script_size = size > 1 ? std::min<size_t>(data[1], size - 2) : 0;
    const uint8_t* file = data + std::min<size_t>(size, 2 + script_size);
    size_t file_size = size - static_cast<size_t>(file - data);
    // Without a script, the screen reads a key a pass and hands over every second pass.
    static const uint8_t kDefaultScript[] = {0x81, 0x85};
    const uint8_t* script = data + 2;
    if (script_size == 0) {
        script = kDefaultScript;
        script_size = sizeof(kDefaultScript);
    }

    // The records as read here, and as the engine decodes them one by one.
    std::vector<Record> records;
    for (size_t from = 0;;) {
        Record r;
        bool mine = read_record(file + from, file_size - from, &r);
        VcrEntry entry;
        size_t used = 0;
        bool theirs = vcr_decode_record(file + from, file_size - from, &entry, &used);
        if (mine != theirs) {
            fail();
        }
        if (!mine) {
            break;
        }
        if (used != r.size || entry.type != r.type || entry.time != r.time || entry.counter != r.counter) {
            fail();
        }
        bool same = r.type == 1 ? entry.initial.mouseX == r.a && entry.initial.mouseY == r.b
                && entry.initial.keyboardLayout == r.c
            : r.type == 2 ? entry.keyboardEvent.key == r.a
                          : entry.mouseEvent.dx == r.a && entry.mouseEvent.dy == r.b && entry.mouseEvent.buttons == r.c;
        if (!same) {
            fail();
        }
        records.push_back(r);
        from += r.size;
    }

    watched = {PRESS_MOUSE_LEFT, PRESS_MOUSE_RIGHT};
    for (const Record& r : records) {
        if (r.type == 2 && kb_key_is_press(r.a) && std::find(watched.begin(), watched.end(), r.a) == watched.end()) {
            watched.push_back(r.a);
        }
    }

    // Each input starts from an empty log, an empty keyboard and the pointer at a known place.
    clock_now = 100000;
    kb_reset();
    press_reset([] { return double_click_ms; });
    mouse_set_position(320, 240);
    seen.clear();
    notices = 0;
    longest_wait = 0;

    test::write_file("fuzz.vcr", std::vector<uint8_t>(file, file + file_size));
    bool played = vcr_play("fuzz.vcr", 0, note_end);
    if (played != !records.empty()) {
        fail();
    }
    if (!played) {
        return 0;
    }
    Model model(records, 320, 240);
    model.base = clock_now;

    for (int pass = 0; pass < kMaxPasses && model.state != Model::IDLE; pass++) {
        // Passes that replay nothing more before the last one give the gate nothing to judge.
        if (model.state == Model::PLAYING && model.next < records.size()) {
            uint32_t due = records[model.next].counter;
            if (due > model.counter && due - model.counter > static_cast<uint32_t>(kMaxPasses - pass)) {
                break;
            }
        }
        uint8_t step = script[pass % script_size];
        clock_now += (step >> 3) * 8u;
        pass_now = pass;
        if (press_recorder() != nullptr && press_recorder() != &spy) {
            recorder = press_recorder();
            press_set_recorder(&spy);
        }

        // The engine's pass as a screen's read makes it, then the model's.
        size_t seen_before = seen.size();
        press_screen_reads(true);
        if (vcr_update() != 3) {
            mouse_info();
        }
        size_t expected_before = model.expected.size();
        model.pass();
        if (!std::equal(seen.begin() + static_cast<std::ptrdiff_t>(seen_before), seen.end(),
                model.expected.begin() + static_cast<std::ptrdiff_t>(expected_before), model.expected.end())) {
            fail();
        }
        bool idle = vcr_status() == VCR_STATE_IDLE;
        if (idle != (model.state == Model::IDLE) || notices != model.notices) {
            fail();
        }
        int x = 0;
        int y = 0;
        mouse_get_position(&x, &y);
        if (x != model.x || y != model.y) {
            fail();
        }
        check_silence(model);

        for (int read = 0; read < (step & 3); read++) {
            int code = kb_getch();
            int key = model.read();
            if ((key < 0 && code != -1) || (key >= 0 && !code_fits(key, code))
                || kb_has_key() != !model.buffer.empty()) {
                fail();
            }
            check_silence(model);
        }
        press_screen_reads(false);
        if ((step & 4) != 0) {
            flush_all_input();
            model.hand_over();
            if (kb_has_key() != !model.buffer.empty()) {
                fail();
            }
            check_silence(model);
        }
    }
    if (longest_wait > VCR_MAX_FRAME_WAIT) {
        fail();
    }

    vcr_stop();
    vcr_update();
    return 0;
}
