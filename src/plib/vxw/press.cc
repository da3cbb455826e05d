// The press log and the gate.
#include "plib/vxw/press.h"

#include "platform.h"

namespace drovane {

namespace {

enum Verdict : uint8_t { UNJUDGED, PASSED, DROPPED };

struct Record {
    uint32_t id;
    int source;
    uint32_t time;
    uint8_t clicks;
    Verdict verdict;
    bool taken;  // a reader took it (or skipped it, dropped)
    bool let_go;
};

struct Ending {
    int source;
    uint32_t time;
    int clicks;
};

// Far more than a screen leaves unread: the key buffer holds 63 keys, and a button has one press down at a time.
constexpr int kLogSize = 256;

Record press_log[kLogSize];
int log_count = 0;
uint32_t next_id = 1;

// The record each button shows down to readers, 0 none.
uint32_t shown[2];

// The press the last screen ended on; the window is open until the first record judged after it.
Ending ending;
bool window_open = false;
// The latest record a screen read since the last hand-over.
Ending last_read;
bool have_last_read = false;

int screen_depth = 0;
// Button presses given at or before this time are silent (press_silence_buttons_until_now); 0 none.
uint32_t silent_until = 0;
bool replaying = false;
const PressRecorder* recorder = nullptr;
uint32_t (*double_click_time)() = nullptr;

bool is_button(int source)
{
    return source == PRESS_MOUSE_LEFT || source == PRESS_MOUSE_RIGHT;
}

Record* find(uint32_t id)
{
    for (int i = 0; i < log_count; i++) {
        if (press_log[i].id == id) {
            return &press_log[i];
        }
    }
    return nullptr;
}

// A record is done with once nothing can read it nor wait for its release.
bool finished(const Record& r)
{
    if (r.verdict == DROPPED) {
        return r.let_go && (r.taken || is_button(r.source));
    }
    if (!r.taken) {
        return false;
    }
    return !is_button(r.source) || shown[r.source - PRESS_MOUSE_LEFT] != r.id;
}

void compact()
{
    int kept = 0;
    for (int i = 0; i < log_count; i++) {
        if (!finished(press_log[i])) {
            press_log[kept++] = press_log[i];
        }
    }
    log_count = kept;
}

Verdict judge(const Record& r)
{
    if (!window_open) {
        return PASSED;
    }
    // Given before the ending press, or with it by another key or button (taken in at one instant): not its repeat,
    // and the window stays open for that.
    if (r.time < ending.time || (r.time == ending.time && r.source != ending.source)) {
        return PASSED;
    }
    bool repeat = false;
    if (r.source == ending.source) {
        uint32_t limit = double_click_time != nullptr ? double_click_time() : 0;
        bool quick = r.time - ending.time < limit;
        // The platform may count a longer double-click time than it tells: the click it counts as the very next of
        // the ending press's run is that run's.
        bool counted = r.clicks >= 2 && r.clicks == (ending.clicks == 0 ? 2 : ending.clicks + 1);
        repeat = quick || counted;
    }
    window_open = false;
    return repeat ? DROPPED : PASSED;
}

// Judges, in the order given, every record up to this one not judged yet.
void judge_through(uint32_t id)
{
    for (int i = 0; i < log_count && press_log[i].id <= id; i++) {
        if (press_log[i].verdict == UNJUDGED) {
            press_log[i].verdict = judge(press_log[i]);
        }
    }
}

// Takes a record in the log: judged, and noted as the latest a screen read when let through.
bool take(Record* r)
{
    judge_through(r->id);
    r->taken = true;
    if (r->verdict != PASSED) {
        return false;
    }
    last_read = Ending { r->source, r->time, r->clicks };
    have_last_read = true;
    return true;
}

} // namespace

void press_reset(uint32_t (*platform_double_click_time)())
{
    double_click_time = platform_double_click_time;
    log_count = 0;
    shown[0] = 0;
    shown[1] = 0;
    window_open = false;
    have_last_read = false;
    silent_until = 0;
}

uint32_t press_time(uint32_t stamp)
{
    uint32_t now = platform_ticks();
    return stamp == 0 || stamp > now ? now : stamp;
}

uint32_t press_give(int source, uint32_t time, int clicks)
{
    // A key or button is pressed again only once let go: a release the platform never handed over (the window
    // lost the focus meanwhile) is taken as given.
    for (int i = 0; i < log_count; i++) {
        if (press_log[i].source == source) {
            press_log[i].let_go = true;
        }
    }
    compact();
    if (log_count == kLogSize) {
        return 0;
    }
    Record& r = press_log[log_count++];
    r.id = next_id++;
    r.source = source;
    r.time = time;
    r.clicks = static_cast<uint8_t>(clicks < 0 ? 0 : clicks > 255 ? 255 : clicks);
    r.verdict = UNJUDGED;
    r.taken = false;
    r.let_go = false;
    if (silent_until != 0 && is_button(source) && !replaying && time <= silent_until) {
        // Judged in its turn all the same: it closes the gate's window as any press given then does.
        judge_through(r.id);
        r.verdict = DROPPED;
    }
    return r.id;
}

void press_let_go(int source)
{
    for (int i = log_count - 1; i >= 0; i--) {
        Record& r = press_log[i];
        if (r.source == source && !r.let_go) {
            r.let_go = true;
            break;
        }
    }
    compact();
}

uint32_t press_given_at(uint32_t id)
{
    const Record* r = find(id);
    return r != nullptr ? r->time : 0;
}

bool press_take(uint32_t id)
{
    Record* r = find(id);
    if (r == nullptr) {
        return false;
    }
    bool passed = take(r);
    compact();
    return passed;
}

void press_forget(uint32_t id)
{
    Record* r = find(id);
    if (r != nullptr) {
        // Nothing reads it: gone as if never given, not judged.
        r->verdict = PASSED;
        r->taken = true;
        r->let_go = true;
        compact();
    }
}

ButtonRead press_read_button(int source)
{
    ButtonRead out = {};
    uint32_t* shown_id = &shown[source - PRESS_MOUSE_LEFT];
    if (*shown_id != 0) {
        const Record* r = find(*shown_id);
        if (r != nullptr && !r->let_go) {
            out.down = true;
            return out;
        }
        // Let go: this read shows the release, and a press given after it waits for the next read.
        *shown_id = 0;
        out.released = r != nullptr;
        compact();
        return out;
    }
    if (screen_depth > 0) {
        for (int i = 0; i < log_count; i++) {
            Record* r = &press_log[i];
            if (r->source != source || r->taken) {
                continue;
            }
            // A press the gate drops stays silent, its release too.
            if (!take(r)) {
                continue;
            }
            *shown_id = r->id;
            out.down = true;
            out.pressed = true;
            out.clicks = r->clicks;
            out.time = r->time;
            break;
        }
    }
    compact();
    return out;
}

void press_match_button(int source, bool down)
{
    bool known = false;
    for (int i = 0; i < log_count; i++) {
        if (press_log[i].source == source && !press_log[i].let_go) {
            known = true;
        }
    }
    if (down && !known) {
        press_give(source, press_time(0), 0);
    } else if (!down && known) {
        press_let_go(source);
    }
}

bool press_button_waiting()
{
    for (int i = 0; i < log_count; i++) {
        const Record& r = press_log[i];
        if (is_button(r.source) && !r.taken && r.verdict != DROPPED) {
            return true;
        }
    }
    return false;
}

bool press_silent(int source)
{
    for (int i = log_count - 1; i >= 0; i--) {
        const Record& r = press_log[i];
        if (r.source == source) {
            return r.verdict == DROPPED && !r.let_go;
        }
    }
    return false;
}

void press_screen_reads(bool on)
{
    screen_depth += on ? 1 : -1;
}

void press_hand_over()
{
    if (have_last_read) {
        ending = last_read;
        window_open = true;
        have_last_read = false;
    }
    for (uint32_t& id : shown) {
        Record* r = id != 0 ? find(id) : nullptr;
        if (r != nullptr && !r->let_go) {
            r->verdict = DROPPED;
        }
        id = 0;
    }
    judge_through(UINT32_MAX);
    compact();
}

void press_set_replaying(bool on)
{
    replaying = on;
}

bool press_replaying()
{
    return replaying;
}

void press_set_recorder(const PressRecorder* installed)
{
    recorder = installed;
}

const PressRecorder* press_recorder()
{
    return recorder;
}

void press_silence_buttons_until_now()
{
    silent_until = press_time(0);
    for (int i = 0; i < log_count; i++) {
        Record& r = press_log[i];
        if (is_button(r.source) && !r.taken && r.verdict != DROPPED) {
            judge_through(r.id);
            r.verdict = DROPPED;
        }
    }
    compact();
}

} // namespace drovane
