// Temporary stand-ins for neighbours of the input layer; weak so the real definitions win as they land.
#include "pending_input.h"

#include "plib/vxw/text.h"

#define PENDING __attribute__((weak))

namespace drovane {

// pending: will redraw the windows under the rectangle.
PENDING void win_refresh_all(Rect* rect)
{
    (void)rect;
}

// pending: will compose the windows under the cursor.
PENDING void win_get_mouse_buf(unsigned char* buffer)
{
    (void)buffer;
}

// pending: will run the button checks of every window.
PENDING int win_check_all_buttons()
{
    return -1;
}

// pending: will run a menu bar's pull-down for its key.
PENDING int VXW_check_menu_bars(int code)
{
    return code;
}

// pending: the window's screen rectangle.
PENDING int win_get_rect(int id, Rect* rect)
{
    (void)id;
    (void)rect;
    return -1;
}

// pending: will create a window.
PENDING int win_add(int x, int y, int width, int height, int color, int flags)
{
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    (void)color;
    (void)flags;
    return -1;
}

// pending: will delete a window.
PENDING void win_delete(int id)
{
    (void)id;
}

// pending: will frame a window.
PENDING void win_border(int id)
{
    (void)id;
}

// pending: will print a line into a window.
PENDING void win_print(int id, const char* text, int width, int x, int y, int flags)
{
    (void)id;
    (void)text;
    (void)width;
    (void)x;
    (void)y;
    (void)flags;
}

// pending: will add a text button to a window.
PENDING int win_register_text_button(int id, int x, int y, int mouseEnterEventCode, int mouseExitEventCode,
                                     int mouseDownEventCode, int mouseUpEventCode, const char* text, int flags)
{
    (void)id;
    (void)x;
    (void)y;
    (void)mouseEnterEventCode;
    (void)mouseExitEventCode;
    (void)mouseDownEventCode;
    (void)mouseUpEventCode;
    (void)text;
    (void)flags;
    return -1;
}

// pending: will show a window.
PENDING void win_draw(int id)
{
    (void)id;
}

static int pending_text_height()
{
    return 0;
}

static int pending_text_width(const char* s)
{
    (void)s;
    return 0;
}

// pending: the current-font dispatch.
PENDING TextHeightFunc* text_height = pending_text_height;
PENDING TextWidthFunc* text_width = pending_text_width;

// pending: will pause the audio device.
PENDING void audioEnginePause()
{
}

// pending: will resume the audio device.
PENDING void audioEngineResume()
{
}

} // namespace drovane
