// Managed windows: the start and end of the window system.
#include "int/window.h"

#include <cstdio>
#include <cstdlib>

#include "plib/db/db.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

struct ModeSize {
    int width;
    int height;
    VideoModeFunc mode;
};

const ModeSize sizes[12] = {
    {320, 200, init_mode_320_200},     {640, 480, init_mode_640_480},   {640, 240, init_mode_640_480_16},
    {320, 400, init_mode_320_400},     {640, 200, init_mode_640_480_16}, {640, 400, init_mode_640_400},
    {800, 300, init_mode_640_480_16},  {800, 600, init_mode_800_600},   {1024, 384, init_mode_640_480_16},
    {1024, 768, init_mode_1024_768},   {1280, 512, init_mode_640_480_16}, {1280, 1024, init_mode_1280_1024},
};

int xres;
int yres;

void default_exit(int status)
{
    std::exit(status);
}

WindowExitFunc exit_func = default_exit;

} // namespace

void windowInitErrorText(int result, int x, int y, char* out, int size)
{
    if (out == nullptr || size <= 0) {
        return;
    }
    switch (result) {
    case 0:
    case WIN_ERR_MODE_SPECIAL:
        out[0] = '\0';
        break;
    case 1:
        std::snprintf(out, static_cast<size_t>(size), "Error initializing video mode %dx%d\n", x, y);
        break;
    case 2:
        std::snprintf(out, static_cast<size_t>(size), "Not enough memory to initialize video mode\n");
        break;
    case 3:
        std::snprintf(out, static_cast<size_t>(size), "Couldn't find/load text fonts\n");
        break;
    case 4:
        std::snprintf(out, static_cast<size_t>(size), "Attempt to initialize window system twice\n");
        break;
    case 5:
        std::snprintf(out, static_cast<size_t>(size), "Window system not initialized\n");
        break;
    case 6:
        std::snprintf(out, static_cast<size_t>(size), "Current windows are too big for new resolution\n");
        break;
    case 7:
        std::snprintf(out, static_cast<size_t>(size), "Error initializing default database.\n");
        break;
    case 9:
        std::snprintf(out, static_cast<size_t>(size), "Program already running.\n");
        break;
    case 10:
        std::snprintf(out, static_cast<size_t>(size), "Program title not set.\n");
        break;
    case 11:
        std::snprintf(out, static_cast<size_t>(size), "Failure initializing input devices.\n");
        break;
    default:
        std::snprintf(out, static_cast<size_t>(size), "Unknown error code %d\n", result);
        break;
    }
}

void initWindow(int mode_index, int flags)
{
    // pending: register the program-delete callback that unbinds managed windows, reset the managed
    // window slots and the text colours once the managed windows are built.
    if (mode_index < 0 || mode_index >= 12) {
        mode_index = 1;
    }
    xres = sizes[mode_index].width;
    yres = sizes[mode_index].height;

    int rc = win_init(sizes[mode_index].mode, VXW95_reset_mode, flags);
    if (rc == 0) {
        text_font(100);
        // pending: start the mouse cursor manager with the interpreter's name mangler and build the
        // alpha blend table.
        return;
    }
    if (rc != WIN_ERR_MODE_SPECIAL) {
        char text[260];
        windowInitErrorText(rc, xres, yres, text, sizeof(text));
        VXWSystemError(text);
    }
    exit_func(1);
}

int windowClose()
{
    // pending: delete the managed windows, free the input functions and close the cursor manager.
    db_exit();
    win_exit();
    return 0;
}

int windowGetXres()
{
    return xres;
}

int windowGetYres()
{
    return yres;
}

void windowSetExitFunc(WindowExitFunc func)
{
    exit_func = func != nullptr ? func : default_exit;
}

} // namespace drovane
