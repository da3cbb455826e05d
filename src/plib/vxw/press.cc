// The press log and the gate.
#include "plib/vxw/press.h"

#include "platform.h"

namespace drovane {

namespace {

enum Verdict : uint8_t { UNJUDGED, PASSED, DROPPED };

// The pointer's motion shares the log with the presses, so a read knows which motion came before a button change.
constexpr int PRESS_MOTION = -1;

struct Record {
    uint32_t id;      // the order given: records, releases and motion draw from one count
    int source;
    uint32_t time;
    uint8_t clicks;
    Verdict verdict;
    bool taken;       // a reader took it (or skipped it, dropped); motion: applied
    bool let_go;
    uint32_t let_go_at; // where in the order its release came, 0 not let go
    bool held;        // a button read down when a screen ended: silent until let go
    bool silenced;    // a key read and held when a screen opened: its repeats silent until let go
    uint8_t modifiers; // a button's: PRESS_MOD_* held when it was given
    int dx;           // motion
    int dy;
};

struct Ending {
    uint32_t id;
    int source;
    uint32_t time;
    int clicks;
};

// Far more than a screen leaves unread: the key buffer holds 63 keys, a button has one press down at a time, and
// motion merges up to the next button change.
constexpr int kLogSize = 256;

Record press_log[kLogSize];
int log_count = 0;
uint32_t next_id = 1;
// Where in the order the latest button press or release came: motion before it is not merged with motion after.
uint32_t last_button_change = 0;

// The record each button shows down to readers, 0 none.
uint32_t shown[2];

// The press the last screen ended on; the window is open until the first record judged after it.
Ending ending;
bool window_open = false;
// The latest given of the records a screen read since the last hand-over.
Ending last_read;
bool have_last_read = false;

int screen_depth = 0;
// Button presses given at or before this time are silent (press_silence_buttons_until_now); 0 none.
uint32_t silent_until = 0;
bool replaying = false;
const PressRecorder* recorder = nullptr;
const PressKeyboard* keyboard = nullptr;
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
    if (r.source == PRESS_MOTION) {
        return r.taken;
    }
    if (r.verdict == DROPPED) {
        return r.let_go && (r.taken || is_button(r.source));
    }
    if (!r.taken) {
        return false;
    }
    // A key or button read down is kept until let go: a screen opening silences the key's repeats, the hand-over
    // holds the button, shown or not (a replayed one is never shown).
    return r.let_go && (!is_button(r.source) || shown[r.source - PRESS_MOUSE_LEFT] != r.id);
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
        if (r.clicks > 0) {
            // The platform counts clicks by time and place: the very next click of the ending press's run is its
            // repeat, however long the platform's double-click time; a first click far from it is not.
            repeat = r.clicks >= 2 && r.clicks == (ending.clicks == 0 ? 2 : ending.clicks + 1);
        } else {
            uint32_t limit = double_click_time != nullptr ? double_click_time() : 0;
            repeat = r.time - ending.time < limit;
        }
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

// Takes a record in the log: judged, and noted as the latest a screen read when let through and given after the
// others read.
bool take(Record* r)
{
    judge_through(r->id);
    r->taken = true;
    if (r->verdict != PASSED) {
        return false;
    }
    if (!have_last_read || r->id > last_read.id) {
        last_read = Ending { r->id, r->source, r->time, r->clicks };
        have_last_read = true;
    }
    return true;
}

// Room for one more entry; false when the log is full.
Record* append()
{
    compact();
    if (log_count == kLogSize) {
        return nullptr;
    }
    Record& r = press_log[log_count++];
    r = Record {};
    r.id = next_id++;
    return &r;
}

void let_go(Record& r)
{
    if (!r.let_go) {
        r.let_go = true;
        r.let_go_at = next_id++;
        if (is_button(r.source)) {
            last_button_change = r.let_go_at;
        }
    }
}

} // namespace

void press_reset(uint32_t (*platform_double_click_time)())
{
    double_click_time = platform_double_click_time;
    log_count = 0;
    last_button_change = 0;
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
            let_go(press_log[i]);
        }
    }
    Record* r = append();
    if (r == nullptr) {
        return 0;
    }
    r->source = source;
    r->time = time;
    r->clicks = static_cast<uint8_t>(clicks < 0 ? 0 : clicks > 255 ? 255 : clicks);
    r->verdict = UNJUDGED;
    if (is_button(source)) {
        last_button_change = r->id;
        // The keyboard has taken in every key given before it: a read of the pointer stops at a queued key.
        if (keyboard != nullptr) {
            r->modifiers = static_cast<uint8_t>(keyboard->modifiers());
        }
    }
    if (silent_until != 0 && is_button(source) && !replaying && time <= silent_until) {
        // Judged in its turn all the same: it closes the gate's window as any press given then does.
        judge_through(r->id);
        r->verdict = DROPPED;
    }
    return r->id;
}

void press_let_go(int source)
{
    for (int i = log_count - 1; i >= 0; i--) {
        Record& r = press_log[i];
        if (r.source == source && !r.let_go) {
            let_go(r);
            break;
        }
    }
    compact();
}

void press_move(int dx, int dy)
{
    if (dx == 0 && dy == 0) {
        return;
    }
    // Motion not applied yet takes in what follows it up to the next button change: one entry between two changes.
    Record* last = nullptr;
    for (int i = log_count - 1; i >= 0; i--) {
        if (press_log[i].source == PRESS_MOTION) {
            last = &press_log[i];
            break;
        }
    }
    if (last == nullptr || last->taken || last->id < last_button_change) {
        last = append();
        if (last == nullptr) {
            return;
        }
        last->source = PRESS_MOTION;
        last->verdict = PASSED;
    }
    last->dx += dx;
    last->dy += dy;
}

uint32_t press_given_at(uint32_t id)
{
    const Record* r = find(id);
    return r != nullptr ? r->time : 0;
}

int press_modifiers(uint32_t id)
{
    const Record* r = find(id);
    return r != nullptr ? r->modifiers : 0;
}

bool press_take(uint32_t id)
{
    Record* r = find(id);
    if (r == nullptr || r->source == PRESS_MOTION) {
        return false;
    }
    bool passed = take(r);
    compact();
    return passed;
}

void press_forget(uint32_t id)
{
    Record* r = find(id);
    if (r != nullptr && r->source != PRESS_MOTION) {
        // Nothing reads it: gone as if never given, not judged.
        r->verdict = PASSED;
        r->taken = true;
        let_go(*r);
        compact();
    }
}

PointerRead press_read_pointer()
{
    PointerRead out = {};
    bool changed[2] = { false, false };
    bool any_change = false;
    // Shows the release of the press shown down.
    auto release = [&](int b) {
        const Record* r = find(shown[b]);
        shown[b] = 0;
        out.buttons[b].released = r != nullptr;
        changed[b] = true;
        any_change = true;
    };
    // A release stands in the order where it was given; a release of a press shown down ends the read's motion
    // like a press does.
    for (;;) {
        // The earliest entry still to show: motion, a press not taken, or the release of a press shown down.
        uint32_t at = UINT32_MAX;
        Record* next = nullptr;
        int released = -1;
        for (int b = 0; b < 2; b++) {
            const Record* r = shown[b] != 0 ? find(shown[b]) : nullptr;
            if (shown[b] != 0 && (r == nullptr || r->let_go)) {
                uint32_t when = r != nullptr ? r->let_go_at : 0;
                if (when < at) {
                    at = when;
                    released = b;
                }
            }
        }
        for (int i = 0; i < log_count; i++) {
            Record* r = &press_log[i];
            if (r->id >= at) {
                break;
            }
            if (!r->taken && (r->source == PRESS_MOTION || is_button(r->source))) {
                next = r;
                released = -1;
                break;
            }
        }
        if (next == nullptr && released < 0) {
            break;
        }
        if (next == nullptr) {
            // The release of the press shown down: this read shows it, and a press given after it waits.
            if (changed[released]) {
                break;
            }
            release(released);
            continue;
        }
        if (next->source == PRESS_MOTION) {
            // Motion after a change is for the next read, so the change is judged where it was given.
            if (any_change) {
                break;
            }
            out.dx += next->dx;
            out.dy += next->dy;
            next->taken = true;
            continue;
        }
        int b = next->source - PRESS_MOUSE_LEFT;
        // One change a button a read.
        if (changed[b] || shown[b] != 0) {
            break;
        }
        if (screen_depth == 0) {
            // A read outside a screen's takes no new press, nor the motion after it; but the release of a press
            // shown down shows, given after that press or not, so a wait for the buttons up ends with the
            // player's hands.
            for (int o = 0; o < 2; o++) {
                const Record* r = shown[o] != 0 ? find(shown[o]) : nullptr;
                if (shown[o] != 0 && !changed[o] && (r == nullptr || r->let_go)) {
                    release(o);
                }
            }
            break;
        }
        // A press the gate drops stays silent, its release too.
        if (!take(next)) {
            continue;
        }
        shown[b] = next->id;
        changed[b] = true;
        any_change = true;
        out.buttons[b].pressed = true;
        out.buttons[b].clicks = next->clicks;
        out.buttons[b].time = next->time;
        out.buttons[b].modifiers = next->modifiers;
    }
    for (int b = 0; b < 2; b++) {
        out.buttons[b].down = shown[b] != 0;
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

bool press_button_down()
{
    for (int source = PRESS_MOUSE_LEFT; source <= PRESS_MOUSE_RIGHT; source++) {
        for (int i = log_count - 1; i >= 0; i--) {
            if (press_log[i].source == source) {
                if (!press_log[i].let_go) {
                    return true;
                }
                break;
            }
        }
    }
    return false;
}

bool press_silent(int source)
{
    for (int i = log_count - 1; i >= 0; i--) {
        const Record& r = press_log[i];
        if (r.source == source) {
            return (r.verdict == DROPPED || r.silenced) && !r.let_go;
        }
    }
    return false;
}

bool press_held(int source)
{
    for (int i = log_count - 1; i >= 0; i--) {
        const Record& r = press_log[i];
        if (r.source == source) {
            return r.held && !r.let_go;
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
    // A button read down, shown live or replayed, is silent until let go: its release reaches nobody.
    for (int i = 0; i < log_count; i++) {
        Record& r = press_log[i];
        if (is_button(r.source) && r.taken && r.verdict == PASSED && !r.let_go) {
            r.verdict = DROPPED;
            r.held = true;
        }
    }
    shown[0] = 0;
    shown[1] = 0;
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

void press_set_keyboard(const PressKeyboard* installed)
{
    keyboard = installed;
}

void press_silence_keys_held()
{
    // Nothing is judged: the press the screen opened on becomes no ending press.
    for (int i = 0; i < log_count; i++) {
        Record& r = press_log[i];
        if (!is_button(r.source) && r.source != PRESS_MOTION && r.taken && !r.let_go) {
            r.silenced = true;
        }
    }
    if (keyboard != nullptr) {
        keyboard->drop_silent_repeats();
    }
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
