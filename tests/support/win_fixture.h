// A running window system for tests: a scratch directory with one bitmap font, the 640 x 480 mode,
// blits captured into a screen canvas, and the mouse driven one input pass at a time.
#pragma once

#include <memory>
#include <vector>

#include "plib/vxw/rect.h"
#include "support/canvas.h"
#include "support/scratch.h"

namespace drovane::test {

struct BlitCall {
    int src_pitch;
    int src_height;
    Rect rect;  // on the screen
};

class WinSystem {
public:
    // Starts the window system with the given win_init flags; init_result() tells how it went.
    explicit WinSystem(int flags = 0);
    ~WinSystem();
    WinSystem(const WinSystem&) = delete;
    WinSystem& operator=(const WinSystem&) = delete;

    int init_result() const { return init_result_; }

    // What reached the screen through the blit hook.
    Canvas& screen() { return screen_; }
    std::vector<BlitCall>& blits() { return blits_; }

    // Puts the cursor's hot spot at (x, y) with the given mouse event bits and runs one input pass;
    // returns the code that pass produced (-1 for none).
    int pass(int x, int y, int bits);
    // A full left click at (x, y) from outside any button: move, press, release. The codes in order.
    std::vector<int> click(int x, int y);
    // The codes queued so far, oldest first (emptied).
    std::vector<int> take_queued();

    // Cursor shown or hidden, with its picture's size (the hot spot is its top left corner).
    void set_cursor(bool shown, int width = 8, int height = 8);
    int cursor_shows() const;

private:
    std::unique_ptr<ScratchDir> dir_;
    std::unique_ptr<ScopedCwd> cwd_;
    Canvas screen_;
    std::vector<BlitCall> blits_;
    int init_result_ = -1;
};

// Writes a font with every character 6 pixels wide and 8 high into the current directory as "font0.fon".
void write_test_font();

} // namespace drovane::test
