// A headless play-through of the whole program in the test process: the sample data set in a scratch
// directory, the program's own input replay (DROVANE_REPLAY) of a recording built here, the fake input
// platform and a clock that moves only when the program waits. Observers see the program at every wait
// (every frame, and every step of a fade), so a test checks the world at the moments it chooses.
//
// Extending it: add key presses (or mouse records through recording()) at later input passes, and
// observers that check what those passes should have done.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/shell/game_main.h"
#include "platform.h"
#include "plib/vxw/input.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/input_driver.h"
#include "support/scratch.h"
#include "support/vcr_writer.h"

namespace drovane::test {

class Playthrough {
public:
    using Observer = std::function<void()>;

    // Key numbers of the recording (platform scan codes).
    static constexpr int16_t KEY_ESCAPE = 41;
    static constexpr int16_t KEY_LCTRL = 224;

    Playthrough()
    {
        built_ = sample::sample_build(dir_.path());
        recording_.start(0, 0, 320, 240);
    }

    bool built() const { return built_; }
    const ScratchDir& dir() const { return dir_; }
    InputDriver& input() { return driver_; }
    VcrWriter& recording() { return recording_; }

    // A key tapped at input pass `pass` (press there, release on the next pass), optionally with Ctrl held.
    // A replayed key record toggles its key, so the release repeats the key number.
    Playthrough& key(uint32_t pass, int16_t key_number, bool ctrl = false)
    {
        if (ctrl) {
            recording_.key(pass * 16, pass, KEY_LCTRL);
        }
        recording_.key(pass * 16, pass, key_number);
        recording_.key((pass + 1) * 16, pass + 1, key_number);
        if (ctrl) {
            recording_.key((pass + 1) * 16, pass + 1, KEY_LCTRL);
        }
        return *this;
    }

    void observe(Observer observer) { observers_.push_back(std::move(observer)); }

    // Runs the program to its end; its status. A run that has not ended after `limit` waits is told to
    // leave (quit request 3 and Escape) and overran() says so.
    int run(int limit = 20000)
    {
        if (!recording_.write(dir_.join("data/playthru.vcr"))) {
            return -1;
        }
        ScopedCwd cwd(dir_.path());
        active_ = this;
        limit_ = limit;
        waits_ = 0;
        platform_set_clock([] { return active_->driver_.now(); }, [](uint32_t ms) { active_->wait(ms); });
        setenv("DROVANE_REPLAY", "playthru.vcr", 1);
        char arg0[] = "drovane";
        char* argv[] = {arg0, nullptr};
        int status = vxw_main(1, argv);
        unsetenv("DROVANE_REPLAY");
        win_set_system_error_box(nullptr);
        active_ = nullptr;
        return status;
    }

    bool overran() const { return overran_; }
    int waits() const { return waits_; }

private:
    void wait(uint32_t ms)
    {
        driver_.advance(ms);
        waits_++;
        for (Observer& observer : observers_) {
            observer();
        }
        if (waits_ > limit_) {
            overran_ = true;
            game_user_wants_to_quit = 3;
            VXW_add_input_buffer(27);
        }
    }

    ScratchDir dir_;
    InputDriver driver_;
    VcrWriter recording_;
    std::vector<Observer> observers_;
    bool built_ = false;
    bool overran_ = false;
    int limit_ = 0;
    int waits_ = 0;
    static inline Playthrough* active_ = nullptr;
};

} // namespace drovane::test
