// Drives modal loops from inside: a background process that runs one scripted step per input pass.
// When the script runs out it queues Escape on every pass, so a loop that ignores its end still stops.
#pragma once

#include <functional>
#include <vector>

namespace drovane::test {

class InputDriver;

class InputScript {
public:
    using Step = std::function<void()>;

    explicit InputScript(InputDriver& driver);
    ~InputScript();
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;

    InputScript& then(Step step);
    // Queues an input code for the next read.
    InputScript& code(int code);
    InputScript& codes(const std::vector<int>& codes);
    // Passes that do nothing until the condition holds (at most 100, then it goes on).
    InputScript& wait_for(std::function<bool()> condition);
    // A pass that does nothing.
    InputScript& idle();
    // Cursor onto (x, y), a pass for the button under it to notice, left press, left release.
    InputScript& move(int x, int y);
    InputScript& press(bool down);
    InputScript& click(int x, int y);
    // From inside a step: the same step runs again on the next pass.
    void repeat() { next_--; }
    InputDriver& driver() { return driver_; }

    // Steps run so far, and passes taken after the end (each queued an Escape).
    size_t done() const { return next_; }
    int overruns() const { return overruns_; }

private:
    friend void input_script_run();
    InputDriver& driver_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    int overruns_ = 0;
};

} // namespace drovane::test
