// The program's main flow: start-up, main menu, game loop and shut-down.
#include "game/shell/game_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/shell/game.h"
#include "plib/vxw/win.h"

namespace drovane {

static constexpr int kVersionMajor = 1;
static constexpr int kVersionMinor = 1;

// Without a screen a message box cannot be seen (and may wait for a click nobody gives).
static void print_error_box(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
}

static bool headless()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && std::strcmp(driver, "dummy") == 0;
}

int vxw_main(int argc, char** argv)
{
    if (headless()) {
        win_set_system_error_box(print_error_box);
    }
    if (!autorun_mutex_create()) {
        return 1;
    }
    if (game_init("DROVANE", false, 0, 0, argc, argv) == -1) {
        return 1;
    }

    // pending: the demo list, the logo and intro movies, the main menu and its choices (intro, new game
    // and the game loop, loading, credits and quotes, demos) until the player leaves.

    game_exit();
    autorun_mutex_destroy();
    return 0;
}

bool autorun_mutex_create()
{
    return true;
}

void autorun_mutex_destroy()
{
}

char* getverstr(char* buffer, size_t size)
{
    if (buffer != nullptr && size > 0) {
        std::snprintf(buffer, size, "DROVANE %d.%d", kVersionMajor, kVersionMinor);
    }
    return buffer;
}

} // namespace drovane
