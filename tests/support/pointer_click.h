// Clicking buttons as a player does: the pointer is moved onto the button by relative motion through the input
// driver, rests there a pass so the button sees it enter, and the left button is pressed and released, each
// taken by an input pass of whatever loop is running. Nothing here calls a button's code or callback directly:
// a button that is covered, disabled or drawn away from its rectangle is not reached.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plib/vxw/rect.h"
#include "support/input_script.h"

namespace drovane::test {

class InputDriver;

// The screen rectangle (inclusive) of a button; false when there is no such button.
bool button_screen_rect(int button_id, Rect* rect);
// The identifier of the button, in the topmost shown window that has one, whose left press or release gives
// `code`; -1 when none does.
int button_of_code(int code);
// A point of the button that its mask (when it has one) takes as a hit: the middle when it can.
bool button_hit_point(int button_id, int* x, int* y);

// How much of the button's picture the display shows (0 to 1): its current image's opaque pixels that are on
// the screen as they are in the image. 0 for a button without a picture or a missing one. The pointer's
// own picture may hide a few.
double button_shown(int button_id);

// Steps added to a script. A point: moves there (corrected each pass until the pointer is on it), one resting
// pass, left press, left release. A button by identifier or by its code is looked up when the step runs, so a
// script can name a button its screen has not made yet; a button that is not there fails the test.
void pointer_click_at(InputScript& script, int x, int y);
void pointer_click_button(InputScript& script, int button_id);
void pointer_click_code(InputScript& script, int code);
// A button the test finds itself when the step runs (-1: none, which fails the test).
void pointer_click_found(InputScript& script, std::function<int()> find);
// Only the moving, for the pointer resting on a point (hover, or leaving an item).
void pointer_move_to(InputScript& script, int x, int y);

// What a click by the pointer on one button gave, against what the button is made to give.
struct ButtonProbe {
    int id = -1;
    int window = -1;
    Rect rect{};
    int down_code = -1;
    int up_code = -1;
    bool toggle = false;
    bool reached = false;        // the pointer got to the button's point
    std::vector<int> codes;      // the codes the press and the release gave
    bool answered() const;       // the codes are the button's own
};

// The windows shown now, topmost first.
std::vector<int> shown_windows();
// Clicks every button of the windows by the pointer, from inside a step of a script (the screen's loop is
// waiting in its input read): the input passes are run here and their codes kept from the screen, so no
// button acts. Buttons that run a callback, drag their window, or give no code are left out (a callback
// could open a loop of its own); so are disabled ones. Background processes are held meanwhile.
std::vector<ButtonProbe> probe_buttons(InputDriver& driver, const std::vector<int>& windows);
// A readable line for each button that did not answer.
std::string probe_failures(const std::vector<ButtonProbe>& probes);

// The same outside a modal loop: runs the input passes itself and returns every code they gave (neither -1
// nor the mouse's -2), in order; `each` sees every code as it comes, for a loop the caller stands in for.
std::vector<int> pointer_click_now(InputDriver& driver, int x, int y, const std::function<void(int)>& each = nullptr);

} // namespace drovane::test
