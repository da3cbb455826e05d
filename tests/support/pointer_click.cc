/*
 * Turns a button id, a code or a screen point into relative pointer motion and a left click. The
 * scripted functions only queue steps: aim() adds one that repeats until the pointer is on its
 * target, and press_release() adds the resting pass, the press and the release. probe_buttons()
 * and pointer_click_now() queue nothing; they drive the InputDriver and run the input passes
 * themselves, collecting the codes those passes return. Both ways measure the pointer again after
 * a move, limit the attempts by kAimPasses, and leave a pass between arriving and pressing.
 */
#include "support/pointer_click.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "plib/vxw/button.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/win_internal.h"
#include "support/input_driver.h"
#include "support/screen_shot.h"

namespace drovane::test {

// Passes the pointer may take to reach a point (motion is scaled by the sensitivity and stopped by the screen).
constexpr int kAimPasses = 20;

// A button's rectangle is relative to its window, so the window's top left corner is added to both
// corners: a window at left 100 with a button from 10 to 29 gives 110 to 129. On false, rect is
// left untouched.
bool button_screen_rect(int button_id, Rect* rect)
{
    Window* w = nullptr;
    Button* b = VXW_find_button(button_id, &w);
    if (b == nullptr || w == nullptr) {
        return false;
    }
    rect->left = w->rect.left + b->rect.left;
    rect->top = w->rect.top + b->rect.top;
    rect->right = w->rect.left + b->rect.right;
    rect->bottom = w->rect.top + b->rect.bottom;
    return true;
}

// Walks the window array from its end, where the topmost window is, and skips hidden windows.
// Within one window the first match in the button list wins. Pass a real code: -1 marks an unset
// one and would match a button lacking either code.
int button_of_code(int code)
{
    for (int i = num_windows - 1; i >= 0; i--) {
        const Window* w = window[i];
        if (w == nullptr || (w->flags & WIN_HIDDEN) != 0) {
            continue;
        }
        for (const Button* b = w->button_list; b != nullptr; b = b->next) {
            if (b->left_up_code == code || b->left_down_code == code) {
                return b->id;
            }
        }
    }
    return -1;
}

// Gives a point in screen coordinates, while the mask is indexed from the button's own top left
// corner, row by row. The rectangle is inclusive, hence the + 1 in width and height: 110 to 129 is
// 20 pixels wide, with its middle at 119.
bool button_hit_point(int button_id, int* x, int* y)
{
    Window* w = nullptr;
    Button* b = VXW_find_button(button_id, &w);
    Rect r;
    if (b == nullptr || !button_screen_rect(button_id, &r)) {
        return false;
    }
    int width = b->rect.right - b->rect.left + 1;
    int height = b->rect.bottom - b->rect.top + 1;
    *x = (r.left + r.right) / 2;
    *y = (r.top + r.bottom) / 2;
    // Without a mask the whole rectangle counts as a hit, so the middle will do.
    if (b->mask == nullptr || b->mask[(*y - r.top) * width + (*x - r.left)] != 0) {
        return true;
    }
    // The mask's hit nearest the middle.
    int best = -1;
    for (int row = 0; row < height; row++) {
        for (int column = 0; column < width; column++) {
            if (b->mask[row * width + column] == 0) {
                continue;
            }
            int dx = r.left + column - *x;
            int dy = r.top + row - *y;
            int distance = dx * dx + dy * dy;
            if (best == -1 || distance < best) {
                best = distance;
                *x = r.left + column;
                *y = r.top + row;
            }
        }
    }
    // best is still -1 only when the mask has no non-zero pixel, so no point of the button can be
    // hit.
    return best != -1;
}

// Compares the button's current image with the display pixel by pixel and returns the matching
// share: 150 matches among 200 opaque pixels give 0.75.
double button_shown(int button_id)
{
    Window* w = nullptr;
    Button* b = VXW_find_button(button_id, &w);
    Rect r;
    if (b == nullptr || b->current == nullptr || !button_screen_rect(button_id, &r)) {
        return 0;
    }
    int width = r.right - r.left + 1;
    int opaque = 0;
    int shown = 0;
    for (int y = r.top; y <= r.bottom; y++) {
        for (int x = r.left; x <= r.right; x++) {
            unsigned char pixel = b->current[(y - r.top) * width + (x - r.left)];
            // Pixels of value 0 are transparent and enter neither count, so what shows through
            // them does not lower the result.
            if (pixel != 0) {
                opaque++;
                shown += shown_pixel(x, y) == pixel ? 1 : 0;
            }
        }
    }
    // An image with no opaque pixel gives 0 instead of a division by zero.
    return opaque > 0 ? static_cast<double>(shown) / opaque : 0;
}

// The target is read when the step first runs; the pointer is moved toward it until it is there.
static void aim(InputScript& script, std::function<bool(int*, int*)> target)
{
    // Held by shared pointers because the step runs after aim() has returned, and each repeat must
    // find the target and the pass count left by the run before.
    auto state = std::make_shared<std::pair<int, int>>(-1, 0);  // target x (-1: not read yet), passes taken
    auto point = std::make_shared<std::pair<int, int>>(0, 0);
    InputDriver& driver = script.driver();
    // The script is captured by reference, so it must outlive its steps.
    script.then([&script, &driver, target, state, point] {
        if (state->first == -1) {
            // A target that cannot be read ends the step without a repeat, so its failure is
            // reported once.
            if (!target(&point->first, &point->second)) {
                return;
            }
            state->first = 0;
        }
        int x = 0;
        int y = 0;
        mouse_get_position(&x, &y);
        if (x == point->first && y == point->second) {
            return;
        }
        // The count rises before the test, so 20 moves are allowed and the failure comes on the
        // 21st run, after the last move has been checked.
        if (++state->second > kAimPasses) {
            ADD_FAILURE() << "the pointer did not reach (" << point->first << ", " << point->second << "): it is at ("
                          << x << ", " << y << ")";
            return;
        }
        driver.mouse_move(point->first - x, point->second - y);
        script.repeat();
    });
}

// Press and release are separate steps, so they do not fall into the same pass.
static void press_release(InputScript& script)
{
    script.idle().press(true).press(false);
}

void pointer_move_to(InputScript& script, int x, int y)
{
    aim(script, [x, y](int* tx, int* ty) {
        *tx = x;
        *ty = y;
        return true;
    });
}

void pointer_click_at(InputScript& script, int x, int y)
{
    pointer_move_to(script, x, y);
    press_release(script);
}

void pointer_click_button(InputScript& script, int button_id)
{
    aim(script, [button_id](int* x, int* y) {
        if (!button_hit_point(button_id, x, y)) {
            ADD_FAILURE() << "no button " << button_id << " with a point the pointer can hit";
            return false;
        }
        return true;
    });
    press_release(script);
}

// find is called once, when the aiming step first runs; later passes steer to the point kept from
// that call. The -1 test comes first, so a missing button is not looked up.
void pointer_click_found(InputScript& script, std::function<int()> find)
{
    aim(script, [find](int* x, int* y) {
        int id = find();
        if (id == -1 || !button_hit_point(id, x, y)) {
            ADD_FAILURE() << "no such button, or none with a point the pointer can hit";
            return false;
        }
        return true;
    });
    press_release(script);
}

// The lookup and the hit point fail with separate messages, which tells a code that no shown
// button gives from a button whose mask is empty.
void pointer_click_code(InputScript& script, int code)
{
    aim(script, [code](int* x, int* y) {
        int id = button_of_code(code);
        if (id == -1) {
            ADD_FAILURE() << "no button gives code " << code;
            return false;
        }
        if (!button_hit_point(id, x, y)) {
            ADD_FAILURE() << "the button of code " << code << " has no point the pointer can hit";
            return false;
        }
        return true;
    });
    press_release(script);
}

// Judges a plain button by exact sequence: with down code 5 and no up code only {5} passes, while
// {5, 5} or an empty list fails.
bool ButtonProbe::answered() const
{
    if (!reached) {
        return false;
    }
    if (toggle) {
        // A toggle gives its press code turning on and its release code turning off, at either edge.
        return !codes.empty() && std::all_of(codes.begin(), codes.end(), [this](int c) {
            return c == down_code || c == up_code;
        });
    }
    std::vector<int> expected;
    if (down_code != -1) {
        expected.push_back(down_code);
    }
    if (up_code != -1) {
        expected.push_back(up_code);
    }
    return codes == expected;
}

// Returns window identifiers, not array positions, in the form probe_buttons() takes.
std::vector<int> shown_windows()
{
    std::vector<int> ids;
    for (int i = num_windows - 1; i >= 0; i--) {
        if (window[i] != nullptr && (window[i]->flags & WIN_HIDDEN) == 0) {
            ids.push_back(window[i]->id);
        }
    }
    return ids;
}

// One input pass run from inside another: its code, unless it is nothing or the mouse's.
static void nested_pass(std::vector<int>* codes)
{
    // The input is read even when codes is null; the caller then only wants the pass to happen.
    int code = get_input();
    if (codes != nullptr && code != -1 && code != -2) {
        codes->push_back(code);
    }
}

// Works in two stages: it first copies what it needs from each eligible button, then clicks them
// one by one. No button list is being walked while input passes run.
std::vector<ButtonProbe> probe_buttons(InputDriver& driver, const std::vector<int>& windows)
{
    std::vector<ButtonProbe> probes;
    for (int win : windows) {
        Window* w = VXW_find(win);
        if (w == nullptr || (w->flags & WIN_HIDDEN) != 0) {
            continue;
        }
        for (const Button* b = w->button_list; b != nullptr; b = b->next) {
            bool callback = b->left_down_func != nullptr || b->left_up_func != nullptr;
            // One code is enough to be probed; only a button with neither is left out.
            bool no_code = b->left_down_code == -1 && b->left_up_code == -1;
            if (callback || no_code || (b->flags & (BUTTON_DRAG | BUTTON_DISABLED)) != 0) {
                continue;
            }
            ButtonProbe probe;
            probe.id = b->id;
            probe.window = win;
            probe.down_code = b->left_down_code;
            probe.up_code = b->left_up_code;
            probe.toggle = (b->flags & BUTTON_TOGGLE) != 0;
            button_screen_rect(b->id, &probe.rect);
            probes.push_back(probe);
        }
    }
    // Must be paired with enable_bk() below. The loop leaves a button with continue, never with
    // return, so background processing is always turned on again.
    disable_bk();
    for (ButtonProbe& probe : probes) {
        int x = 0;
        int y = 0;
        // A button with no hit point stays in the list with reached false, so probe_failures()
        // still reports it.
        if (!button_hit_point(probe.id, &x, &y)) {
            continue;
        }
        // Each try reads the position before moving, so of 20 tries the pointer has 19 moves in
        // which to arrive.
        for (int tries = 0; tries < kAimPasses; tries++) {
            int px = 0;
            int py = 0;
            mouse_get_position(&px, &py);
            if (px == x && py == y) {
                probe.reached = true;
                break;
            }
            driver.mouse_move(x - px, y - py);
            nested_pass(nullptr);
        }
        if (!probe.reached) {
            continue;
        }
        // A pass at rest before the press, like idle() in the scripted click.
        nested_pass(nullptr);
        // Each edge gets its own pass, so the codes are kept in the down, up order that answered()
        // compares.
        driver.mouse_left(true);
        nested_pass(&probe.codes);
        driver.mouse_left(false);
        nested_pass(&probe.codes);
        // Whatever the pass queued behind its code stays out of the screen's loop too.
        for (int extra = 0; extra < 8; extra++) {
            // Stops at the first -1, meaning nothing is left. A -2 is dropped but reading goes on,
            // and the bound of 8 keeps a steady stream of codes from holding the loop.
            int code = get_input();
            if (code == -1) {
                break;
            }
            if (code != -2) {
                probe.codes.push_back(code);
            }
        }
    }
    enable_bk();
    return probes;
}

// Returns an empty string when every probe answered, so a test can compare against that.
std::string probe_failures(const std::vector<ButtonProbe>& probes)
{
    std::ostringstream out;
    for (const ButtonProbe& p : probes) {
        if (p.answered()) {
            continue;
        }
        out << "button " << p.id << " at (" << p.rect.left << ", " << p.rect.top << ")-(" << p.rect.right << ", "
            << p.rect.bottom << ") of window " << p.window << ", codes " << p.down_code << "/" << p.up_code;
        if (!p.reached) {
            out << ": the pointer did not reach it";
        } else {
            out << ": gave";
            for (int c : p.codes) {
                out << " " << c;
            }
            if (p.codes.empty()) {
                out << " nothing";
            }
            // Looks at the middle of the rectangle, which may differ from the point that was
            // clicked when the button has a mask.
            int top = win_get_top_win((p.rect.left + p.rect.right) / 2, (p.rect.top + p.rect.bottom) / 2);
            if (top != p.window) {
                out << " (window " << top << " lies over it)";
            }
        }
        out << "\n";
    }
    return out.str();
}

// The result also holds codes given while the pointer was still travelling, not just those of the
// click.
std::vector<int> pointer_click_now(InputDriver& driver, int x, int y, const std::function<void(int)>& each)
{
    std::vector<int> codes;
    auto pass = [&] {
        int code = driver.step();
        if (code != -1 && code != -2) {
            // The code is stored before each is called, and an empty function is skipped.
            codes.push_back(code);
            if (each) {
                each(code);
            }
        }
    };
    for (int tries = 0;; tries++) {
        int px = 0;
        int py = 0;
        mouse_get_position(&px, &py);
        if (px == x && py == y) {
            break;
        }
        // Tested after the position is read, so the 20th move still counts. On failure the button
        // is not pressed, and the codes so far are returned.
        if (tries == kAimPasses) {
            ADD_FAILURE() << "the pointer did not reach (" << x << ", " << y << "): it is at (" << px << ", " << py
                          << ")";
            return codes;
        }
        driver.mouse_move(x - px, y - py);
        pass();
    }
    pass();
    driver.mouse_left(true);
    pass();
    driver.mouse_left(false);
    pass();
    return codes;
}

} // namespace drovane::test
