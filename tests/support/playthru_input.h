// The sample map's play-through as an input recording: a new game from the main menu, a walk to the door
// and opening it, a look at the guard, picking up the lamp's sword, a fight with the raider to its death
// and the way out. The pointer positions come from the map's own hex geometry with the view where a new
// game puts it, so each click lands on the hex or object it means; the sample data set stores the result
// as "playthru.vcr" in its patch directory, and the play-through test replays it.
#pragma once

#include <cstdint>
#include <vector>

#include "support/vcr_writer.h"

namespace drovane::test {

// Key numbers of a recording (platform scan codes).
constexpr int16_t REC_KEY_B = 5;
constexpr int16_t REC_KEY_L = 15;
constexpr int16_t REC_KEY_N = 17;
constexpr int16_t REC_KEY_Q = 20;
constexpr int16_t REC_KEY_T = 23;
constexpr int16_t REC_KEY_Y = 28;
constexpr int16_t REC_KEY_RETURN = 40;
constexpr int16_t REC_KEY_ESCAPE = 41;
constexpr int16_t REC_KEY_SPACE = 44;
constexpr int16_t REC_KEY_F6 = 63;
constexpr int16_t REC_KEY_HOME = 74;
constexpr int16_t REC_KEY_RIGHT = 79;
constexpr int16_t REC_KEY_LEFT = 80;
constexpr int16_t REC_KEY_LCTRL = 224;
constexpr int16_t REC_KEY_LSHIFT = 225;

// A recording built by input pass: key taps, pointer moves and clicks. The pointer's place is kept here,
// so a move to a point is written as the relative motion the recorder stores. Each pass is 16 ms of
// recorded time. The records are written in pass order whatever the order of the calls (a replay holds
// back every record behind one of a later pass); records of one pass keep the order they were planned in,
// and a click happens where the pointer was planned to be when the click was.
class InputPlan {
public:
    explicit InputPlan(int x = 320, int y = 240);

    // A key tapped at `pass` (pressed there, released on the next pass), optionally with Ctrl held.
    InputPlan& key(uint32_t pass, int16_t key, bool ctrl = false);
    // A key pressed at `pass` and held until `release`, while other input goes on.
    InputPlan& hold(uint32_t pass, uint32_t release, int16_t key);
    // The pointer moved to (x, y) at `pass`.
    InputPlan& point(uint32_t pass, int x, int y);
    // A button pressed at `pass` and released two passes later where the pointer is.
    InputPlan& click(uint32_t pass, bool right = false);
    // The left button pressed or released at `pass`; pointer moves while it is down drag.
    InputPlan& press(uint32_t pass);
    InputPlan& release(uint32_t pass);
    // The program itself put the pointer back at (x, y) at `pass` (an item's menu does, where it opened):
    // nothing is recorded, and later moves start from there.
    InputPlan& warped(uint32_t pass, int x, int y);
    // A key tapped with Shift held.
    InputPlan& shifted(uint32_t pass, int16_t key);
    // The pointer pushed against the screen's top left corner, which stops it at (0, 0): from here the plan
    // knows where it is again, whatever a screen or the screen's edge did to the moves before.
    InputPlan& corner(uint32_t pass);

    int x() const { return x_; }
    int y() const { return y_; }
    // The recording of everything planned so far.
    VcrWriter& writer();
    const std::vector<uint8_t>& bytes();

private:
    // A key record, or the pointer at (x, y) with the buttons held.
    struct Planned {
        uint32_t pass;
        bool mouse;
        int16_t key;
        int x;
        int y;
        int buttons;
        bool corner;
        bool warp = false;
    };
    void add_key(uint32_t pass, int16_t key);
    void add_mouse(uint32_t pass);

    std::vector<Planned> planned_;
    VcrWriter writer_;
    int start_x_;
    int start_y_;
    int x_;
    int y_;
    int buttons_ = 0;
};

// The screen point of a hex's centre with the map view centred on `centre` (the view is the screen above
// the 100-pixel interface bar). Sets the tile geometry's view reference as the game does.
void playthru_hex_point(int tile, int centre, int* x, int* y);

// The passes of the recording where each stage of the play-through starts, for tests that look at the
// world between them.
struct PlaythruStages {
    uint32_t walk;         // a move click near the door
    uint32_t door;         // command mode, a click on the door: the player goes to it and opens it
    uint32_t look;         // the pointer rests on the guard
    uint32_t pick_up;      // a click on the sword
    uint32_t approach;     // move mode, a click beside the raider
    uint32_t fight;        // the item button: attack mode, combat starts; then rounds of two punches
    uint32_t quit;         // Ctrl-Q once the raider is dead
};

const PlaythruStages& playthru_stages();

// Where the pointer attacks the raider: a point of its body, above its hex.
void playthru_attack_point(int* x, int* y);

// The play-through's recording.
std::vector<uint8_t> playthru_recording();

} // namespace drovane::test
