/*
 * Plays a list of steps from a background process, one step each time the process runs. The
 * builder calls only append closures; nothing takes effect until the process reaches them. The
 * position moves on before a step is called, so a step that moves it back runs again. The process
 * finds its script through one file-wide pointer, so scripts must not overlap in lifetime.
 */
#include "support/input_script.h"

#include <memory>

#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "support/input_driver.h"

namespace drovane::test {

static InputScript* active;

void input_script_run()
{
    if (active == nullptr) {
        return;
    }
    if (active->next_ < active->steps_.size()) {
        // A step may add steps; take a copy so the vector can grow.
        InputScript::Step step = active->steps_[active->next_++];
        step();
    } else {
        active->overruns_++;
        VXW_add_input_buffer(27);
    }
}

InputScript::InputScript(InputDriver& driver) : driver_(driver)
{
    active = this;
    add_bk_process(input_script_run);
}

InputScript::~InputScript()
{
    remove_bk_process(input_script_run);
    active = nullptr;
}

InputScript& InputScript::then(Step step)
{
    steps_.push_back(std::move(step));
    return *this;
}

InputScript& InputScript::code(int c)
{
    return then([c] { VXW_add_input_buffer(c); });
}

InputScript& InputScript::codes(const std::vector<int>& cs)
{
    for (int c : cs) {
        code(c);
    }
    return *this;
}

InputScript& InputScript::wait_for(std::function<bool()> condition)
{
    // Shared because each run calls a fresh copy of the step; a count held by value would not
    // carry over.
    auto tries = std::make_shared<int>(0);
    return then([this, condition, tries] {
        // The hundredth failed try no longer steps back, so the script goes on.
        if (!condition() && ++*tries < 100) {
            next_--;
        }
    });
}

InputScript& InputScript::idle()
{
    return then([] {});
}

InputScript& InputScript::move(int x, int y)
{
    return then([x, y] { mouse_set_position(x, y); });
}

InputScript& InputScript::press(bool down)
{
    return then([this, down] { driver_.mouse_left(down); });
}

InputScript& InputScript::click(int x, int y)
{
    return move(x, y).idle().press(true).press(false);
}

} // namespace drovane::test
