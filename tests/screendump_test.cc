// Screenshots: the BMP file, its name, and what it will not write over.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/win.h"
#include "support/scratch.h"
#include "support/win_fixture.h"

namespace drovane {
namespace {

using test::read_file;
using test::ScopedCwd;
using test::ScratchDir;
using test::write_file;

// Builds a little-endian 32-bit value, so the bytes 36 B4 04 00 (hex) give 308278. The top byte is
// cast before its shift because it would otherwise promote to a signed int, which a value of 0x80
// or more shifted by 24 overflows. The caller makes sure that at + 3 lies inside the buffer.
uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}

uint16_t le16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// A picture whose every pixel says where it is, and a palette of distinct 6-bit colours.
struct Shot {
    int width;
    int height;
    std::vector<unsigned char> pixels;
    std::vector<unsigned char> palette;

    Shot(int w, int h)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h), palette(768)
    {
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                // Column and row both enter the value, so a flipped or sheared picture shows: (0,
                // 0) holds 0 while (0, 479) holds 1437 & 0xFF = 157. Values do repeat, as (3, 0)
                // and (0, 1) both hold 3.
                pixels[static_cast<size_t>(y) * w + x] = static_cast<unsigned char>((x + 3 * y) & 0xFF);
            }
        }
        // Red carries the low six bits of i and green the upper six, so no two entries match.
        // Entry 5 is 5, 1, 58.
        for (int i = 0; i < 256; i++) {
            palette[i * 3] = i % 64;
            palette[i * 3 + 1] = (i / 4) % 64;
            palette[i * 3 + 2] = 63 - i % 64;
        }
    }

    // Passes no file name: default_screendump picks the number itself and writes to the current
    // directory.
    int save() { return default_screendump(width, height, pixels.data(), palette.data()); }
};

class ScreendumpTest : public ::testing::Test {
protected:
    ScratchDir dir;
    // Must stay declared after dir, whose path it needs; it is also destroyed first, before the
    // directory it points into.
    ScopedCwd cwd { dir.path() };
};

TEST_F(ScreendumpTest, FullScreenShotHasTheFileLayout)
{
    Shot shot(640, 480);
    ASSERT_EQ(shot.save(), 0);
    std::vector<uint8_t> bmp = read_file(dir.join("scr00000.bmp"));
    // 14 + 40 bytes of headers, 256 * 4 of palette and 640 * 480 pixels. The assertion stops the
    // test here on a short file, before the fixed offsets below index past its end.
    ASSERT_EQ(bmp.size(), 308278u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(le32(bmp, 2), 308278u);
    EXPECT_EQ(le32(bmp, 6), 0u);
    EXPECT_EQ(le32(bmp, 10), 1078u);
    EXPECT_EQ(le32(bmp, 14), 40u);
    EXPECT_EQ(le32(bmp, 18), 640u);
    // A positive height in a BMP means rows stored bottom up.
    EXPECT_EQ(le32(bmp, 22), 480u);
    EXPECT_EQ(le16(bmp, 26), 1);
    EXPECT_EQ(le16(bmp, 28), 8);
    // The rest of the 40-byte info header. Zero there means no compression and, at 8 bits, a full
    // palette of 256 colours.
    for (size_t at = 30; at < 54; at++) {
        EXPECT_EQ(bmp[at], 0) << at;
    }
    // Palette entry 5: blue, green, red, 0, each 6-bit component times 4.
    EXPECT_EQ(bmp[54 + 20], (63 - 5) * 4);
    EXPECT_EQ(bmp[54 + 21], 1 * 4);
    EXPECT_EQ(bmp[54 + 22], 5 * 4);
    EXPECT_EQ(bmp[54 + 23], 0);
    // Bottom screen row first.
    EXPECT_EQ(bmp[1078], shot.pixels[479 * 640]);
    // The last stored row is screen row 0, so this is the pixel at (7, 0).
    EXPECT_EQ(bmp[1078 + 640 * 479 + 7], shot.pixels[7]);
}

TEST_F(ScreendumpTest, RowsArePaddedToFourBytes)
{
    // 642 is not a multiple of 4, so each stored row takes 644 bytes, the last two of them zero.
    Shot shot(642, 3);
    ASSERT_EQ(shot.save(), 0);
    std::vector<uint8_t> bmp = read_file(dir.join("scr00000.bmp"));
    ASSERT_EQ(bmp.size(), 1078u + 644 * 3);
    EXPECT_EQ(le32(bmp, 2), 1078u + 644 * 3);
    EXPECT_EQ(bmp[1078 + 644 + 641], shot.pixels[1 * 642 + 641]);
    EXPECT_EQ(bmp[1078 + 644 + 642], 0);
    EXPECT_EQ(bmp[1078 + 644 + 643], 0);
}

TEST_F(ScreendumpTest, ImageLoaderReadsTheColoursBack)
{
    Shot shot(13, 7);
    ASSERT_EQ(shot.save(), 0);
    SDL_Surface* surface = SDL_LoadBMP(dir.join("scr00000.bmp").c_str());
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    EXPECT_EQ(surface->w, 13);
    EXPECT_EQ(surface->h, 7);
    ASSERT_EQ(surface->format->BitsPerPixel, 8);
    ASSERT_NE(surface->format->palette, nullptr);
    for (int y = 0; y < 7; y++) {
        for (int x = 0; x < 13; x++) {
            // Rows are stepped by pitch, not by 13, because the surface pads them too. The loader
            // has already put the top row first.
            unsigned char index = static_cast<unsigned char*>(surface->pixels)[y * surface->pitch + x];
            unsigned char expected = shot.pixels[y * 13 + x];
            ASSERT_EQ(index, expected);
            SDL_Color color = surface->format->palette->colors[index];
            EXPECT_EQ(color.r, shot.palette[expected * 3] * 4);
            EXPECT_EQ(color.g, shot.palette[expected * 3 + 1] * 4);
            EXPECT_EQ(color.b, shot.palette[expected * 3 + 2] * 4);
        }
    }
    SDL_FreeSurface(surface);
}

TEST_F(ScreendumpTest, TakesTheNextFreeNumberWithoutTouchingOthers)
{
    ASSERT_TRUE(write_file(dir.join("scr00000.bmp"), std::string("keep me")));
    Shot shot(4, 4);
    ASSERT_EQ(shot.save(), 0);
    EXPECT_EQ(read_file(dir.join("scr00000.bmp")), std::vector<uint8_t>({ 'k', 'e', 'e', 'p', ' ', 'm', 'e' }));
    EXPECT_EQ(read_file(dir.join("scr00001.bmp")).size(), 1078u + 16);
    ASSERT_EQ(shot.save(), 0);
    EXPECT_TRUE(test::file_exists(dir.join("scr00002.bmp")));
}

TEST_F(ScreendumpTest, NeverWritesThroughALinkOrOverAnUnreadableFile)
{
    ScratchDir outside;
    std::string target = outside.join("victim");
    ASSERT_TRUE(write_file(target, std::string("precious")));
    ASSERT_EQ(symlink(target.c_str(), "scr00000.bmp"), 0);
    // A dangling link: an existence check that follows links would call this name free, and
    // creating the file would then make "absent" outside the directory.
    ASSERT_EQ(symlink(outside.join("absent").c_str(), "scr00001.bmp"), 0);
    ASSERT_TRUE(write_file(dir.join("scr00002.bmp"), std::string("locked")));
    // Mode 0 makes opening for reading fail for an ordinary user, which must not pass for a free
    // name.
    chmod("scr00002.bmp", 0);

    Shot shot(4, 4);
    ASSERT_EQ(shot.save(), 0);
    EXPECT_EQ(read_file(target).size(), 8u);
    EXPECT_FALSE(test::file_exists(outside.join("absent")));
    // Readable again so that the contents can be checked.
    chmod("scr00002.bmp", 0644);
    EXPECT_EQ(read_file(dir.join("scr00002.bmp")).size(), 6u);
    EXPECT_EQ(read_file(dir.join("scr00003.bmp")).size(), 1078u + 16);
}

TEST_F(ScreendumpTest, FailuresReportMinusOne)
{
    Shot shot(4, 4);
    EXPECT_EQ(default_screendump(4, 4, nullptr, shot.palette.data()), -1);
    EXPECT_EQ(default_screendump(4, 4, shot.pixels.data(), nullptr), -1);
    EXPECT_EQ(default_screendump(0, 4, shot.pixels.data(), shot.palette.data()), -1);
    // 70000 * 70000 is 4.9 billion, more than 32 bits hold. The buffer has only 16 pixels, so the
    // size must be refused before any are read.
    EXPECT_EQ(default_screendump(70000, 70000, shot.pixels.data(), shot.palette.data()), -1);

    // Root may write to a directory whatever its mode, so the case proves nothing there.
    if (geteuid() != 0) {
        chmod(dir.path().c_str(), 0555);
        EXPECT_EQ(shot.save(), -1);
        chmod(dir.path().c_str(), 0755);
    }
}

TEST(ScreendumpKeyTest, F12WritesWhatTheWindowsShow)
{
    test::WinSystem system;
    ASSERT_EQ(system.init_result(), 0);
    int win = win_add(10, 20, 30, 40, 5, 0);
    ASSERT_NE(win, -1);
    win_draw(win);
    static unsigned char cursor[] = { 77 };
    ASSERT_EQ(mouse_set_shape(cursor, 1, 1, 1, 0, 0, 0), 0);

    register_screendump(KEY_CODE_F12, nullptr);
    system.input().key_tap(SDL_SCANCODE_F12);
    system.step();
    register_screendump(KEY_CODE_ALT_C, nullptr);

    std::vector<uint8_t> bmp = read_file("scr00000.bmp");
    ASSERT_EQ(bmp.size(), 308278u);
    // The window's colour lies under (10, 20); the row of screen y is stored at 479 - y.
    unsigned char inside = bmp[1078 + (479 - 20) * 640 + 10];
    // Row 19 is just above the window's top edge, in the same column.
    unsigned char outside = bmp[1078 + (479 - 19) * 640 + 10];
    EXPECT_NE(inside, outside);
    // The window's last pixel: 10 + 30 - 1 across and 20 + 40 - 1 down.
    EXPECT_EQ(bmp[1078 + (479 - 59) * 640 + 39], inside);
    // The cursor, parked in the bottom right corner, is in the picture too.
    EXPECT_EQ(bmp[1078 + 0 * 640 + 639], 77);
    mouse_set_shape(nullptr, 0, 0, 0, 0, 0, 0);
}

} // namespace
} // namespace drovane
