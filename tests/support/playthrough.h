// A headless play-through of the whole program in the test process: the sample data set in a scratch
// directory, the program's own input replay (DROVANE_REPLAY) of a recording built here, the fake input
// platform and a clock that moves only when the program waits. Sound plays by that clock too: the audio
// engine opens no device and is mixed here as the clock moves, and the sound fades' timer ticks with it, so
// a sound lasts its own length of the program's time however loaded the machine is (a speech that ended by
// the real clock let a talking head draw a random number early or not at all, and a replay's fight went
// another way). Observers see the program at every wait (every frame, and every step of a fade), so a test
// checks the world at the moments it chooses.
//
// Extending it: add key presses (or pointer moves and clicks through plan()) at later input passes, and
// observers that check what those passes should have done. A run may instead replay a recording the data
// set holds (replay()), or feed a recording to the program as live input while the program's own recorder
// writes it down (record()).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "audio_engine.h"
#include "game/base/game_shared.h"
#include "game/shell/game_main.h"
#include "game/sound/moviefx.h"
#include "game/rules/item.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "int/sound.h"
#include "platform.h"
#include "plib/vxw/input.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/win.h"
#include "support/input_driver.h"
#include "support/pixel_count.h"
#include "support/playthru_input.h"
#include "support/sample_copy.h"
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
        built_ = sample_copy(dir_.path());
        driver_.set_double_click_time(500);
    }

    bool built() const { return built_; }
    const ScratchDir& dir() const { return dir_; }
    InputDriver& input() { return driver_; }
    VcrWriter& recording() { return plan_.writer(); }
    InputPlan& plan() { return plan_; }

    // A key tapped at input pass `pass` (press there, release on the next pass), optionally with Ctrl held.
    // A replayed key record toggles its key, so the release repeats the key number.
    Playthrough& key(uint32_t pass, int16_t key_number, bool ctrl = false)
    {
        plan_.key(pass, key_number, ctrl);
        return *this;
    }

    // The run replays this file of the patch directory instead of the planned input.
    Playthrough& replay(const std::string& name)
    {
        replay_ = name;
        return *this;
    }

    // The run takes the recording `input` as live input, pass by pass, while the program's own recorder
    // writes what it gets into this file of the patch directory.
    Playthrough& record(const std::string& name, const std::vector<uint8_t>& input)
    {
        record_ = name;
        live_ = read_vcr(input);
        return *this;
    }

    void observe(Observer observer) { observers_.push_back(std::move(observer)); }

    // Runs the program to its end; its status. A run that has not ended after `limit` waits is told to
    // leave (quit request 3 and Escape) and overran() says so.
    int run(int limit = 20000)
    {
        if (record_.empty() && replay_.empty() && !plan_.writer().write(dir_.join("data/test.vcr"))) {
            return -1;
        }
        next_live_ = 0;
        ScopedCwd cwd(dir_.path());
        active_ = this;
        limit_ = limit;
        waits_ = 0;
        platform_set_clock([] { return active_->driver_.now(); }, [](uint32_t ms) { active_->wait(ms); });
        static const AudioEngineTestHooks mixed_here{true};
        audio_engine_set_test_hooks(&mixed_here);
        soundSetTimerFuncs(add_timer, remove_timer);
        timers_.clear();
        sound_ms_ = 0;
        frames_mixed_ = 0;
        if (record_.empty()) {
            setenv("DROVANE_REPLAY", replay_.empty() ? "test.vcr" : replay_.c_str(), 1);
        } else {
            setenv("DROVANE_RECORD", record_.c_str(), 1);
        }
        // The movie effects keep their start across the program's exit; another run here starts them again.
        moviefx_forget();
        // So does the last map's name; a fresh program has loaded none.
        map_data.name[0] = '\0';
        char arg0[] = "drovane";
        char* argv[] = {arg0, nullptr};
        int status = vxw_main(1, argv);
        unsetenv("DROVANE_REPLAY");
        unsetenv("DROVANE_RECORD");
        win_set_system_error_box(nullptr);
        audio_engine_set_test_hooks(nullptr);
        soundSetTimerFuncs(nullptr, nullptr);
        active_ = nullptr;
        return status;
    }

    bool overran() const { return overran_; }
    int waits() const { return waits_; }

private:
    // Planned input due at the next pass goes to the fake platform, which the next pump takes in; a key
    // record toggles its key as a replay does.
    void feed_live()
    {
        if (vcr_status() != VCR_STATE_RECORDING) {
            return;
        }
        while (next_live_ < live_.size() && live_[next_live_].counter <= vcr_counter + 1) {
            const VcrRecord& r = live_[next_live_++];
            if (r.type == 2) {
                bool down = !live_keys_[r.a & 0xFF];
                live_keys_[r.a & 0xFF] = down;
                if (down) {
                    driver_.key_down(r.a);
                } else {
                    driver_.key_up(r.a);
                }
            } else if (r.type == 3) {
                driver_.mouse_move(r.a, r.b);
                driver_.mouse_left((r.c & 1) != 0);
                driver_.mouse_right((r.c & 2) != 0);
            }
        }
    }

    // The sound timers due by the clock, then the sound the time waited plays.
    void play_sound(uint32_t ms)
    {
        for (Timer& timer : timers_) {
            while (timer.interval != 0 && timer.due <= driver_.now()) {
                timer.interval = timer.callback(timer.interval, timer.param);
                timer.due += timer.interval;
            }
        }
        const SDL_AudioSpec& spec = audioEngineSpec();
        int frame = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
        sound_ms_ += ms;
        uint64_t due = sound_ms_ * static_cast<uint64_t>(spec.freq) / 1000;
        uint8_t block[4096];
        while (frame > 0 && frames_mixed_ < due) {
            uint64_t frames = std::min<uint64_t>(due - frames_mixed_, sizeof(block) / frame);
            audioEngineMix(block, static_cast<int>(frames) * frame);
            frames_mixed_ += frames;
        }
    }

    static int add_timer(uint32_t interval, uint32_t (*callback)(uint32_t, void*), void* param)
    {
        active_->timers_.push_back({interval, callback, param, active_->driver_.now() + interval});
        return static_cast<int>(active_->timers_.size());
    }

    static bool remove_timer(int id)
    {
        if (active_ == nullptr || id < 1 || id > static_cast<int>(active_->timers_.size())) {
            return false;
        }
        active_->timers_[id - 1].interval = 0;
        return true;
    }

    void wait(uint32_t ms)
    {
        driver_.advance(ms);
        play_sound(ms);
        waits_++;
        feed_live();
        for (Observer& observer : observers_) {
            observer();
        }
        if (waits_ > limit_) {
            overran_ = true;
            game_user_wants_to_quit = QUIT_REQUEST_PROGRAM;
            VXW_add_input_buffer(27);
        }
    }

    struct Timer {
        uint32_t interval;  // 0: removed
        uint32_t (*callback)(uint32_t, void*);
        void* param;
        uint32_t due;
    };

    ScratchDir dir_;
    InputDriver driver_;
    std::vector<Timer> timers_;
    uint64_t sound_ms_ = 0;
    uint64_t frames_mixed_ = 0;
    InputPlan plan_;
    std::string replay_;
    std::string record_;
    std::vector<VcrRecord> live_;
    size_t next_live_ = 0;
    bool live_keys_[256] = {};
    std::vector<Observer> observers_;
    bool built_ = false;
    bool overran_ = false;
    int limit_ = 0;
    int waits_ = 0;
    static inline Playthrough* active_ = nullptr;
};

// The object of the identifier on the map's first elevation, or null.
inline Object* find_map_object(int id)
{
    for (Object* object = obj_find_first_at(0); object != nullptr; object = obj_find_next_at()) {
        if (object->id == id) {
            return object;
        }
    }
    return nullptr;
}

// The rounds in the player's bullets: a stack's top box holds its own count, the others are full.
inline int rounds_carried(int ammo_pid)
{
    int rounds = 0;
    for (int i = 0; i < obj_dude->inventory.length; i++) {
        const InventoryItem& slot = obj_dude->inventory.items[i];
        if (slot.item->pid == ammo_pid) {
            rounds += slot.item->data.ammo.quantity + (slot.quantity - 1) * item_w_max_ammo(slot.item);
        }
    }
    return rounds;
}

} // namespace drovane::test
