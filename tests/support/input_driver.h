// Drives the input layer without a real platform: a fake event queue and mouse, a clock that moves
// only when told, and a quit that is counted instead of ending the process.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <vector>

namespace drovane::test {

// Installs the fake input platform, and the platform clock, waits and process end, for its lifetime and
// restores the real ones afterwards. Only one may exist at a time. It does not start
// the input layer: call VXW_input_init (or win_init) after constructing it.
class InputDriver {
public:
    explicit InputDriver(uint32_t start_time = 10000);
    ~InputDriver();
    InputDriver(const InputDriver&) = delete;
    InputDriver& operator=(const InputDriver&) = delete;

    // The clock.
    uint32_t now() const { return time_; }
    void advance(uint32_t ms) { time_ += ms; }
    void set_time(uint32_t ms) { time_ = ms; }
    // Every read of the clock moves it on by ms, for code that waits on the clock itself.
    void set_tick_step(uint32_t ms) { tick_step_ = ms; }
    // The clock as each wait through the platform ended (waits move the clock on at once).
    const std::vector<uint32_t>& waits() const { return waits_; }
    void clear_waits() { waits_.clear(); }

    // Platform events, queued in order for the next pump. Key arguments are platform scan codes.
    void push(const SDL_Event& event);
    // As the real platform: an event given is stamped when the program takes it in (a pump, a poll, a flush or a
    // read of the mouse), however long before it was given. Off, each is stamped when given.
    void stamp_when_taken_in(bool on) { stamp_when_taken_in_ = on; }
    // The clock as the program last took events in.
    uint32_t last_take_in() const { return last_take_in_; }
    // Runs each time the program takes events in, before it does: input given there reaches the program in the
    // middle of work that shows no frame (a screen being made), where a player's hands can be but a test's waits
    // cannot. Null removes it.
    void on_take_in(std::function<void()> hook) { take_in_hook_ = std::move(hook); }
    void key_down(int scancode, bool platform_repeat = false);
    void key_up(int scancode);
    // A press and a release, both taken by the same pump.
    void key_tap(int scancode);
    void wheel(int x, int y);
    // Finger positions are fractions of the window; the timestamp is the current time.
    void finger_down(int64_t id, float x, float y);
    void finger_move(int64_t id, float x, float y);
    void finger_up(int64_t id, float x, float y);
    void focus_lost();
    void focus_gained();
    void exposed();
    void quit();
    size_t pending_events() const { return events_.size(); }

    // The relative mouse: each motion is an event queued in order with the buttons' (and adds up in the platform's
    // relative state until the next read); buttons stay as set.
    void mouse_move(int dx, int dy);
    void mouse_left(bool down);
    // As the platform takes a button in: the state changes and the button's event is queued with it, with the
    // platform's count of quick clicks (0 unknown).
    void mouse_left_event(bool down, int clicks = 0);
    void mouse_right(bool down);
    // The platform's event of a press or release of a button (SDL_BUTTON_*) with its count of quick clicks;
    // the button's state is set apart by mouse_left and mouse_right.
    void mouse_button_event(int button, bool down, int clicks);

    // The platform's modifier state (platform modifier bits): the lock keys the keyboard reads when it starts.
    // key_down and key_up of Shift, Ctrl and Alt keep their bits as the platform does.
    // A layout that gives a key another modifier's symbol (a Shift on Caps Lock) sets the state to that symbol's
    // bit after the key is given.
    void set_mod_state(uint32_t mod) { mod_state_ = mod; }
    uint32_t mod_state() const { return mod_state_; }
    // The time within which the platform counts a second click as a double click: none unless set, for tests
    // that answer screen after screen on a clock that hardly moves; play-throughs, which keep time as a
    // player does, set the platform's usual 500 ms.
    void set_double_click_time(uint32_t ms) { double_click_time_ = ms; }

    // One get_input pass, and a run of passes keeping every result that is not -1.
    int step();
    std::vector<int> run(int passes);

    // What the quit event and the idle function did.
    int quit_count() const { return quit_count_; }
    int last_exit_status() const { return exit_status_; }
    int idle_calls() const { return idle_calls_; }
    // Events queued here are delivered one per idle sleep while the window is inactive; with none left
    // the idle sleep makes the window active again.
    void on_idle_push(const SDL_Event& event) { idle_events_.push_back(event); }
    bool platform_started() const { return started_; }
    int text_input_calls() const { return text_input_calls_; }
    bool text_input_on() const { return text_input_on_; }

private:
    friend struct InputDriverAccess;
    SDL_Event finger_event(uint32_t type, int64_t id, float x, float y) const;

    uint32_t time_;
    uint32_t tick_step_ = 0;
    std::deque<SDL_Event> events_;
    std::deque<SDL_Event> idle_events_;
    int rel_x_ = 0;
    int rel_y_ = 0;
    uint32_t buttons_ = 0;
    uint32_t mod_state_ = 0;
    std::set<int> held_; // scan codes the platform holds down
    uint32_t double_click_time_ = 0;
    bool stamp_when_taken_in_ = false;
    uint32_t last_take_in_ = 0;
    std::function<void()> take_in_hook_;
    int quit_count_ = 0;
    int exit_status_ = -1;
    int idle_calls_ = 0;
    std::vector<uint32_t> waits_;
    bool started_ = false;
    int text_input_calls_ = 0;
    bool text_input_on_ = false;
    bool saved_active_ = false;
    bool restore_screen_ = false;
};

} // namespace drovane::test
