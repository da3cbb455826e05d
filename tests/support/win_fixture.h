// A running window system for tests: a scratch directory with one bitmap font, the 640 x 480 mode,
// blits captured into a screen canvas, and the mouse driven through the input layer's test driver.
#pragma once

#include <memory>
#include <vector>

#include "plib/vxw/rect.h"
#include "support/canvas.h"
#include "support/input_driver.h"
#include "support/scratch.h"

namespace drovane::test {

struct BlitCall {
    int src_pitch;
    int src_height;
    Rect rect;  // on the screen
};

class WinSystem {
public:
    // Starts the window system with the given win_init flags; init_result() tells how it went. The
    // cursor is shown (mouse input is read only then) and parked in the bottom right corner.
    // A start function other than win_init (one that starts more on top of it) may be given; it answers as
    // win_init does.
    using StartFunc = int (*)(int flags);
    explicit WinSystem(int flags = 0, StartFunc start = nullptr);
    ~WinSystem();
    WinSystem(const WinSystem&) = delete;
    WinSystem& operator=(const WinSystem&) = delete;

    int init_result() const { return init_result_; }
    InputDriver& input() { return *input_; }

    // What reached the screen through the window blit hook, and how often the cursor was drawn.
    Canvas& screen() { return screen_; }
    std::vector<BlitCall>& blits() { return blits_; }
    int cursor_draws() const { return cursor_draws_; }
    void count_cursor_draw() { cursor_draws_++; }

    // One input pass each; they answer what get_input returned, with mouse activity (-2) as -1.
    int step();
    int move(int x, int y);
    int press(bool down);
    int right_press(bool down);
    // Move onto (x, y) and give it one more pass (leaving a button and entering the next take one
    // pass each): the codes produced, in order.
    std::vector<int> hover(int x, int y);
    // hover, then press and release the left button: the codes produced, in order.
    std::vector<int> click(int x, int y);

private:
    std::unique_ptr<ScratchDir> dir_;
    std::unique_ptr<ScopedCwd> cwd_;
    std::unique_ptr<InputDriver> input_;
    Canvas screen_;
    std::vector<BlitCall> blits_;
    int cursor_draws_ = 0;
    int init_result_ = -1;
};

// A window system over a palette whose scheme colours are distinct, for checking dialog and menu layouts.
struct SchemeWinSystem {
    SchemeWinSystem();
    WinSystem sys;
};

// The pixel of a window's buffer at (x, y), and how many pixels of `color` lie in its row y from x on.
int win_pixel(int id, int x, int y);
int win_run_of(int id, int x, int y, int width, int color);

// Writes a font with every character 6 pixels wide and 8 high into the current directory as "font0.fon".
void write_test_font();

} // namespace drovane::test
