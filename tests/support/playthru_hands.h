// The player's hands for a play-through: key taps, clicks, taps and pointer moves given through the platform's
// event queue from the program's own waits, as a person gives them while the program runs.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "plib/vxw/mouse.h"
#include "plib/vxw/vcr.h"
#include "support/input_driver.h"
#include "support/playthrough.h"

namespace drovane::test {

// The player's hands: steps run from the program's waits (every frame and every step of a fade), each as soon
// as the one before is done; a step that is not done yet is tried again at the next wait.
class Hands {
public:
    using Step = std::function<bool()>;
    explicit Hands(Playthrough& play) : input_(play.input()) {}

    Hands& then(Step step)
    {
        steps_.push_back(std::move(step));
        return *this;
    }
    Hands& until(std::function<bool()> condition) { return then(std::move(condition)); }
    // A key pressed and let go, taken by the next pump.
    Hands& tap(int scancode)
    {
        return then([this, scancode] {
            input_.key_tap(scancode);
            return true;
        });
    }
    Hands& ctrl_tap(int scancode)
    {
        return then([this, scancode] {
            input_.key_down(SDL_SCANCODE_LCTRL);
            input_.key_tap(scancode);
            input_.key_up(SDL_SCANCODE_LCTRL);
            return true;
        });
    }
    // Until the program has made `count` more input passes: one pass is the read of what was given before.
    Hands& passes(uint32_t count)
    {
        auto from = std::make_shared<int64_t>(-1);
        return then([from, count] {
            if (*from == -1) {
                *from = vcr_counter;
            }
            return vcr_counter >= *from + count;
        });
    }
    // The pointer moved onto (x, y) by relative motion.
    Hands& point(int x, int y)
    {
        return point_to([x, y](int* px, int* py) {
            *px = x;
            *py = y;
            return true;
        });
    }
    // The pointer moved onto a point found when the step runs; not done while `where` finds none.
    Hands& point_to(std::function<bool(int*, int*)> where)
    {
        return then([this, where] { return move_toward(where, false); });
    }
    // The same by one motion, read by the next two passes: for a loop that waits more than once a pass, where
    // point_to would give the motion again before the loop read it.
    Hands& move_to(std::function<bool(int*, int*)> where)
    {
        return then([this, where] { return move_toward(where, true); }).passes(2);
    }
    // The left button pressed or let go as the platform gives it: its state with its event.
    Hands& left(bool down)
    {
        return then([this, down] {
            input_.mouse_left_event(down);
            return true;
        });
    }
    Hands& key_down(int scancode)
    {
        return then([this, scancode] {
            input_.key_down(scancode);
            return true;
        });
    }
    Hands& key_up(int scancode)
    {
        return then([this, scancode] {
            input_.key_up(scancode);
            return true;
        });
    }
    // The clock now, for since_mark.
    Hands& mark()
    {
        return then([this] {
            mark_ = input_.now();
            return true;
        });
    }
    // Until `ms` have passed on the clock since the last mark.
    Hands& since_mark(uint32_t ms)
    {
        return then([this, ms] { return input_.now() - mark_ >= ms; });
    }
    // A click where the pointer is: pressed (the clock marked there) and let go two passes later.
    Hands& click() { return left(true).mark().passes(2).left(false); }
    // A click where the pointer is as the platform gives it: the button's state with its press and release
    // events, the press counted as the `clicks`th quick click at that place; pressed (the clock marked there)
    // and let go two passes later.
    Hands& counted_click(int clicks)
    {
        auto press = [this, clicks](bool down) {
            return [this, clicks, down] {
                input_.mouse_left_event(down, clicks);
                return true;
            };
        };
        return then(press(true)).mark().passes(2).then(press(false));
    }
    // A click quicker than a frame: its press and release come in one pump, and the button is never seen down.
    Hands& quick_click()
    {
        return then([this] {
            input_.mouse_button_event(SDL_BUTTON_LEFT, true, 1);
            input_.mouse_button_event(SDL_BUTTON_LEFT, false, 1);
            return true;
        });
    }
    // A one-finger tap (down and up within a pump), the clock marked there; taps press where the pointer is.
    Hands& touch_tap()
    {
        return then([this] {
            input_.finger_down(1, 0.5f, 0.5f);
            input_.finger_up(1, 0.5f, 0.5f);
            return true;
        }).mark();
    }

    void tick()
    {
        if (vcr_status() != VCR_STATE_RECORDING) {
            return;
        }
        while (index_ < steps_.size() && steps_[index_]()) {
            index_++;
        }
    }
    bool done() const { return index_ == steps_.size(); }
    size_t at() const { return index_; }

private:
    // Gives the motion from the pointer to the point `where` finds: true when the pointer is there, or with `once`
    // as soon as the motion is given; false while `where` finds none.
    bool move_toward(const std::function<bool(int*, int*)>& where, bool once)
    {
        int x = 0;
        int y = 0;
        if (!where(&x, &y)) {
            return false;
        }
        int mx = 0;
        int my = 0;
        mouse_get_position(&mx, &my);
        if (mx == x && my == y) {
            return true;
        }
        input_.mouse_move(x - mx, y - my);
        return once;
    }

    InputDriver& input_;
    std::vector<Step> steps_;
    size_t index_ = 0;
    uint32_t mark_ = 0;
};

} // namespace drovane::test
