// pending: stand-ins for services of neighbouring modules that have not landed yet.
#include "pending_win.h"

#include <cstring>

namespace drovane {

// pending: archive database.
int db_total()
{
    return 1;
}

int db_init(const char*, const char*, const char*, int)
{
    return 0;
}

// pending: input layer and mouse.
static int mouse_x;
static int mouse_y;
static int mouse_bits;
static bool mouse_shown;
static int cursor_width = 8;
static int cursor_height = 8;
// Counts mouse_show calls; showing does not alter mouse_shown, which pending_mouse_set_cursor
// sets.
static int show_count;
// Codes wait oldest first in indices 0 to queue_len - 1.
static int queue[40];
static int queue_len;

void pending_mouse_set(int x, int y, int buttons)
{
    mouse_x = x;
    mouse_y = y;
    mouse_bits = buttons;
}

void pending_mouse_set_cursor(bool shown, int width, int height)
{
    mouse_shown = shown;
    cursor_width = width;
    cursor_height = height;
}

int pending_mouse_show_count()
{
    return show_count;
}

int pending_input_pop()
{
    // -1 can only mean an empty queue, because VXW_add_input_buffer refuses to store that code.
    if (queue_len == 0) {
        return -1;
    }
    int code = queue[0];
    std::memmove(queue, queue + 1, sizeof(int) * (queue_len - 1));
    queue_len--;
    return code;
}

int VXW_input_init(int)
{
    queue_len = 0;
    return 0;
}

void VXW_input_exit()
{
}

void VXW_add_input_buffer(int code)
{
    // When 40 codes are waiting, the new one is dropped and the older ones stay.
    if (code != -1 && queue_len < 40) {
        queue[queue_len++] = code;
    }
}

void VXW_do_bk_process()
{
}

void mouse_info()
{
}

int mouse_get_buttons()
{
    return mouse_bits;
}

bool mouse_click_in(int left, int top, int right, int bottom)
{
    // Tests the single point of the mouse position, edges included; mouse_in tests the whole
    // cursor box.
    return mouse_x >= left && mouse_x <= right && mouse_y >= top && mouse_y <= bottom;
}

void mouse_get_position(int* x, int* y)
{
    *x = mouse_x;
    *y = mouse_y;
}

bool mouse_hidden()
{
    return !mouse_shown;
}

// The far edges are inclusive, hence the - 1: a cursor 8 wide at x 10 spans 10 to 17.
void mouse_get_rect(Rect* rect)
{
    *rect = Rect{mouse_x, mouse_y, mouse_x + cursor_width - 1, mouse_y + cursor_height - 1};
}

bool mouse_in(int left, int top, int right, int bottom)
{
    // Two inclusive boxes overlap when, on both axes, neither starts after the other ends.
    return mouse_x <= right && mouse_x + cursor_width - 1 >= left && mouse_y <= bottom
        && mouse_y + cursor_height - 1 >= top;
}

void mouse_show()
{
    show_count++;
}

int vcr_update()
{
    return 0;
}

} // namespace drovane
