// Character biographies (".bio"): the input becomes the story of the first ready-made character, and the
// selection screen draws it beside the character's statistics on the sample data set. The game starts and the
// screen opens once, before the first input; each input redraws the panel.
//
// The target reads the story itself: pieces of at most 255 bytes up to and with a line feed, each kept up to a
// NUL and without the line feeds and carriage returns that end it, drawn from (420, 40) at most 220 pixels wide
// in font 101, one text height lower each, while the line's top is at most 259. The panel must equal, pixel for
// pixel, the panel drawn with an empty story and those lines drawn over it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/shell/game.h"
#include "game/shell/select.h"
#include "platform.h"
#include "plib/color/color.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "support/sample_copy.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

ScratchDir* data_dir = nullptr;
bool started = false;
uint32_t tick = 0;
// The window with the panel drawn for an empty story.
std::vector<unsigned char> blank;

const std::string story = "data/premade/combat.bio";

unsigned char* window_buffer()
{
    return win_get_buf(win_get_top_win(320, 240));
}

bool redraw(const uint8_t* data, size_t size)
{
    if (!write_file(data_dir->join(story), std::vector<uint8_t>(data, data + size))) {
        return false;
    }
    premade_index = 0;
    return select_update_display();
}

std::vector<unsigned char> expected_window(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> window = blank;
    int old_font = text_curr();
    text_font(101);
    int h = text_height();
    size_t pos = 0;
    for (int y = 40; y <= 259 && pos < size; y += h) {
        size_t end = pos;
        while (end < size && end - pos < 255 && data[end++] != '\n') {
        }
        std::string line(reinterpret_cast<const char*>(data + pos), end - pos);
        pos = end;
        line = line.substr(0, line.find('\0'));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        if (y + h <= kHeight) {
            text_to_buf(window.data() + y * kWidth + 420, line.c_str(), 220, kWidth, colorTable[0x3E0]);
        }
    }
    text_font(old_font);
    return window;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform_set_exit([](int) {});
    win_set_system_error_box([](const char* text) { std::fprintf(stderr, "error box: %s\n", text); });
    // Fades and waits advance a fake clock instead of sleeping.
    platform_set_clock([] { return tick; }, [](uint32_t ms) { tick += ms; });
    data_dir = new ScratchDir();
    // The game finds its files in the working directory, but only while it runs: between inputs the fuzzer
    // reads and writes corpus files by the paths it was given, which may be relative.
    ScopedCwd cwd(data_dir->path());
    static char arg0[] = "drovane";
    static char* argv[] = {arg0, nullptr};
    // The story is in the patch folder before the game starts, so the database's table of the folder's names
    // holds it and every input written there later is the one read.
    started = sample_copy(data_dir->path()) && write_file(data_dir->join(story), std::vector<uint8_t>())
        && game_init("DROVANE", false, 0, 0, 1, argv) == 0 && select_init() && redraw(nullptr, 0);
    if (!started) {
        std::fprintf(stderr, "the sample game did not start\n");
        return 0;
    }
    const unsigned char* buffer = window_buffer();
    blank.assign(buffer, buffer + kWidth * kHeight);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!started || size > 8192)
        return 0;
    ScopedCwd cwd(data_dir->path());
    // A line wider than 180 pixels runs past the panel's right edge, where a redraw does not clear: each input
    // starts from the window as the empty story left it.
    std::memcpy(window_buffer(), blank.data(), blank.size());
    if (!redraw(data, size))
        __builtin_trap();
    const unsigned char* buffer = window_buffer();
    if (std::memcmp(buffer, expected_window(data, size).data(), blank.size()) != 0)
        __builtin_trap();
    return 0;
}
