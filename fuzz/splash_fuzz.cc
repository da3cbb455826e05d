// Feeds arbitrary bytes to the start-up splash as its picture file, shown through a blit that reads every pixel
// it is given. The header's first two bytes, which the splash skips, choose the index the configuration starts
// from and the index the picture is stored under, and its third the screen's size. The target reads the picture
// on its own: the tries must find the file exactly when it lies within ten indices of the start, going from 9
// to 0, and store the index after it; the blit must get the 640 x 480 pixels the file holds (black past its
// end), cut to the screen and centred; the palette must end as the file's, six bits a colour.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/world/palette.h"
#include "platform.h"
#include "plib/db/db.h"
#include "plib/vxw/rect.h"
#include "plib/vxw/vxw95.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr size_t kPaletteAt = 10;
constexpr size_t kPixelsAt = kPaletteAt + 768;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "splash: %s differs\n", what);
    std::abort();
}

struct Blit {
    int calls = 0;
    std::vector<unsigned char> pixels;
    int pitch = 0;
    int rows = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int dx = 0;
    int dy = 0;
} blit;

uint32_t ticks = 0;

// Each row given is copied out whole, so that the sanitizer checks every pixel read; a loop of single reads
// cost a fifth of every input in its instrumented compares.
std::vector<unsigned char> row_copy;

void reading_blit(unsigned char* src, int pitch, int rows, int x, int y, int width, int height, int dx, int dy)
{
    if (width > 0) {
        row_copy.resize(static_cast<size_t>(width));
        for (int row = 0; row < height; row++) {
            std::memcpy(row_copy.data(), src + static_cast<ptrdiff_t>(y + row) * pitch + x, row_copy.size());
        }
    }
    blit.calls++;
    blit.pixels.assign(src, src + static_cast<size_t>(kWidth) * kHeight);
    blit.pitch = pitch;
    blit.rows = rows;
    blit.x = x;
    blit.y = y;
    blit.width = width;
    blit.height = height;
    blit.dx = dx;
    blit.dy = dy;
}

bool set_up()
{
    if (!config_init(&game_config)) {
        return false;
    }
    scr_blit = reading_blit;
    // The fade in waits out its frames on the clock; a clock that moves a second each reading never waits, and
    // the fade's steps are counted, not timed.
    platform_set_clock([] { return ticks += 1000; }, [](uint32_t) {});
    return test::fuzz_db_open();
}

std::string picture_path(int index)
{
    return test::fuzz_dir().join("art/splash/splash" + std::to_string(index) + ".rix");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = set_up();
    if (!ready) {
        return 0;
    }
    const int start = size > 0 ? data[0] % 14 - 2 : -2;
    const int stored = size > 1 ? data[1] % 10 : 0;
    static const int screens[][2] = {{640, 480}, {800, 600}, {320, 200}, {1, 1}, {641, 479}};
    const int* screen = screens[size > 2 ? data[2] % 5 : 0];
    for (int i = 0; i < 10; i++) {
        std::remove(picture_path(i).c_str());
    }
    if (!test::fuzz_write_input("art/splash/splash" + std::to_string(stored) + ".rix", data, size)) {
        return 0;
    }
    scr_size = {0, 0, screen[0] - 1, screen[1] - 1};

    bool found = false;
    for (int tries = 0, index = start; tries < 10 && !found; tries++) {
        found = index == stored;
        index = index >= 9 ? 0 : index + 1;
    }
    unsigned char palette[768];
    // Kept between inputs: a fresh picture-sized block each time costs its pages' first touch.
    static std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight);
    std::fill(pixels.begin(), pixels.end(), 0);
    for (size_t i = 0; i < 768; i++) {
        unsigned char c = kPaletteAt + i < size ? data[kPaletteAt + i] : 0;
        palette[i] = c > 63 ? 63 : c;
    }
    if (size > kPixelsAt) {
        std::memcpy(pixels.data(), data + kPixelsAt, std::min(size - kPixelsAt, pixels.size()));
    }
    for (int i = 0; i < 768; i++) {
        current_palette[i] = static_cast<unsigned char>(i * 3 + 7);
    }
    unsigned char before[768];
    std::memcpy(before, current_palette, sizeof(before));

    config_set_value(&game_config, "system", "splash", start);
    blit.calls = 0;
    game_splash_screen();

    int key = 0;
    if (!config_get_value(&game_config, "system", "splash", &key) || key != (found ? stored + 1 : start)) {
        fail("stored index");
    }
    if (!found) {
        if (blit.calls != 0 || std::memcmp(current_palette, before, sizeof(before)) != 0) {
            fail("missing picture shown");
        }
        return 0;
    }
    if (std::memcmp(current_palette, palette, sizeof(palette)) != 0) {
        fail("palette");
    }
    const int width = std::min(screen[0], kWidth);
    const int height = std::min(screen[1], kHeight);
    if (blit.calls != 1 || blit.pitch != kWidth || blit.rows != kHeight || blit.width != width
        || blit.height != height || blit.x != (kWidth - width) / 2 || blit.y != (kHeight - height) / 2
        || blit.dx != (screen[0] - width) / 2 || blit.dy != (screen[1] - height) / 2) {
        fail("blit");
    }
    if (blit.pixels != pixels) {
        fail("pixels");
    }
    return 0;
}
