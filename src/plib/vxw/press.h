// Every press the player gives (a key that gives a code, a mouse button, a tap) as one record from the platform's
// event to the screen that reads it, kept in the order given with the pointer's motion, and the gate that judges
// each record once.
//
// The platform layer gives records (press_give, press_let_go) and motion (press_move); the keyboard, the mouse and
// the recorder read them. A screen that ends on a press keeps that press and its one quick repeat: at the hand-over
// (press_hand_over) the latest given of the records a screen read becomes the ending press, and the first record
// given after it, if it is that press's repeat, is dropped: the platform's next click of its run where the platform
// counts clicks, else the same key or button within the double-click time. Any other press given after the ending
// press closes the window. Records are judged in the order given: when a reader takes one (with every record given
// before it), or at the hand-over for all records not read then.
#pragma once

#include <cstdint>

namespace drovane {

// Sources: a key number (0 to 255), or a mouse button.
constexpr int PRESS_MOUSE_LEFT = 512;
constexpr int PRESS_MOUSE_RIGHT = 513;

// The modifiers a button press carries.
constexpr int PRESS_MOD_SHIFT = 0x1;
constexpr int PRESS_MOD_CTRL = 0x2;
constexpr int PRESS_MOD_ALT = 0x4;

// Empties the log and forgets the ending press. double_click_time is the platform's, asked when a press is judged.
void press_reset(uint32_t (*double_click_time)());

// When a live press counts as given: the platform's stamp, or now for a press it did not stamp or stamped by
// another clock.
uint32_t press_time(uint32_t stamp);

// A press as the platform (or a replay) hands it over: a record after every one given before. Its id, or 0 when
// the log is full and the press is lost, as a full key buffer loses a key.
uint32_t press_give(int source, uint32_t time, int clicks);
// The source's release goes with its latest press not let go yet; a press the gate dropped is silent until it.
void press_let_go(int source);
// The pointer's relative motion as the platform hands it over, in order with the button presses and releases.
void press_move(int dx, int dy);
// When the record was given; 0 for none.
uint32_t press_given_at(uint32_t id);
// The modifiers (PRESS_MOD_*) held when a button's press was given, by the keys the keyboard had taken in then; 0
// for a key's record (the keyboard keeps a key's modifiers with it) and for a record not in the log.
int press_modifiers(uint32_t id);

// A reader takes the record: it is judged now unless it was (every record given before it first), and, let
// through, becomes the latest press a screen read. False when the gate drops it, or for a record not in the log.
bool press_take(uint32_t id);
// A record nobody will read (its key was cleared): it leaves the log unjudged.
void press_forget(uint32_t id);

// One read of the pointer: the motion given up to the next button change, and that change, so each press and each
// release is judged where the pointer was when it was given. A button shows at most one change a read: a press is
// shown down in one read and its release in a later one, however quickly it was let go, so a press, a motion and
// a release taken in together are the drag the player made, and a button let go and given again is let go in this
// read and pressed in the next. Changes given at one place (no motion between) share a read, one a button. Outside
// a screen's reads (press_screen_reads) a read shows the release of a press it shows down but takes no new press:
// what the player gives then, and the motion after it, are for the screen's next read, or, after a hand-over, for
// the next screen. Outside a screen's reads a read shows the release of a press it shows down even when that
// release was given after such a press (which it leaves waiting), so a wait for the buttons up ends.
struct ButtonRead {
    bool down;
    bool pressed;  // a press let through, shown for the first time
    bool released;
    uint8_t clicks; // the platform's count of quick clicks of that press, 0 unknown
    uint32_t time;  // when that press was given
    uint8_t modifiers; // PRESS_MOD_* held when that press was given
};
struct PointerRead {
    int dx;
    int dy;
    ButtonRead buttons[2]; // left, right
};
PointerRead press_read_pointer();
// A button the platform holds down without having handed its press over (the window came back with it down) is
// pressed now; one it shows up is let go.
void press_match_button(int source, bool down);
// Whether a button press waits for a screen's read.
bool press_button_waiting();
// Whether a button's latest press, read or not, is not let go: held, as far as the events taken in tell.
bool press_button_down();
// Whether the source's latest press was dropped at the gate, held through a hand-over, or read and held as a
// screen opened, and is not let go: its repeats stay silent, a button's release too.
bool press_silent(int source);

// Whether the source's latest press was read down when a screen ended and is not let go since. A replay, whose
// buttons come as recorded, holds such a button back until the recording lets it go.
bool press_held(int source);

// The reads between on and off are a screen's (depth counted).
void press_screen_reads(bool on);

// A screen's end: the latest given of the records a screen read becomes the ending press (with none read since the
// last hand-over the ending press stays); the records not read are judged, in the order given, as the next
// screen's; a button read down, live or replayed, is silent until let go.
void press_hand_over();

// While a recording is replayed the live mouse and keys give no records; the recorder says so.
void press_set_replaying(bool on);
bool press_replaying();

// Live input during a replay, which may end it.
enum PressLive { PRESS_LIVE_KEY, PRESS_LIVE_MOTION, PRESS_LIVE_BUTTON };

// The recorder as the keyboard and the mouse reach it: installed by the recorder while it records or replays, so
// the readers below it need not know it.
struct PressRecorder {
    // While recording: a key taken in (given: when a press the player gave was given, else 0), a mouse sample read.
    void (*key)(int key, bool down, uint32_t given);
    void (*sample)(int dx, int dy, int buttons);
    // Whether the key is down by the records written, or in a replay by those replayed.
    bool (*key_down)(int key);
    // Live input during a replay: true when it ended the replay.
    bool (*live)(PressLive kind);
    // In a replay, when the entry being replayed was given.
    uint32_t (*play_time)();
};
// Null while nothing is recorded or replayed.
void press_set_recorder(const PressRecorder* recorder);
const PressRecorder* press_recorder();

// The keyboard as the log reaches it: installed by the keyboard while it runs, so the log need not know it.
struct PressKeyboard {
    // The modifiers (PRESS_MOD_*) held by the keys taken in so far, in a replay those replayed.
    int (*modifiers)();
    // A screen opened (press_silence_keys_held): the repeats waiting in its buffer with no press of their key
    // waiting before them are passed over.
    void (*drop_silent_repeats)();
};
// Null while the keyboard is not running.
void press_set_keyboard(const PressKeyboard* keyboard);

// A screen opens: a key held now whose press a reader took before is silent (press_silent) until let go, and the
// keyboard passes over its repeats already waiting, so its repeats stay with the screen that took the press. A key
// whose press still waits is the new screen's, its repeats too. Nothing is judged: the press the screen opened on
// becomes no ending press.
void press_silence_keys_held();

// A screen's first frame is up: every button press given until now that no reader has taken stays silent, its
// release too, until let go, whether the platform handed it over already or hands it over later with an earlier
// stamp. A click given while the screen was being made was not aimed at it. Keys are left alone, and so are
// replayed presses: a recording holds only the presses the program got.
void press_silence_buttons_until_now();

} // namespace drovane
