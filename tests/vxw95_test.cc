// Video modes from "d1_res.ini", the 8-bit screen surface, its palette and the converted texture surface.
#include "plib/vxw/vxw95.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plib/vxw/rect.h"
#include "support/scratch.h"
#include "game/shell/game.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Runs each test in its own scratch directory, because the video code is handed no path and finds
// "d1_res.ini" through the working directory. The window, renderer and surfaces are globals, so a
// test has to leave none open for the next one. A test writes its settings with ini() or
// openScreen() before it starts a mode.
class Video : public ::testing::Test {
protected:
    // "d1_res.ini" is read by the game's settings reader, registered as at start-up.
    void SetUp() override
    {
        // Comes first, so that everything a test reads or writes by relative name lands in the
        // scratch directory.
        cwd = std::make_unique<ScopedCwd>(dir.path());
        game_register_platform_hooks();
    }

    void TearDown() override
    {
        // Closes the window even when a failed assertion ended the test early, since the globals
        // outlive the fixture.
        VXW95_close_window();
        cwd.reset();
    }

    // Text lands under [MAIN] unless it opens a section of its own. A failed ASSERT here leaves
    // only this helper, and the calling test runs on with the failure recorded.
    void ini(const std::string& text) { ASSERT_TRUE(write_file(dir.join("d1_res.ini"), "[MAIN]\n" + text)); }

    // Opens 640 x 480 in a window.
    void openScreen()
    {
        // The settings must be written before the mode starts. Without WINDOWED=1 the mode would
        // open full screen.
        ini("WINDOWED=1\n");
        ASSERT_EQ(0, init_mode_640_480());
    }

    // The pitch counts bytes, so the offset is worked out on a byte pointer and only then read as
    // a 32-bit pixel. The caller needs an open screen and a point inside it, as nothing is checked
    // here.
    static Uint32 texturePixel(int x, int y)
    {
        const SDL_Surface* s = gSdlTextureSurface;
        return *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
    }

    // Goes through the surface's own format, so the tests compare red, green and blue without
    // knowing the channel order.
    static SDL_Color textureColor(int x, int y)
    {
        SDL_Color c;
        SDL_GetRGB(texturePixel(x, y), gSdlTextureSurface->format, &c.r, &c.g, &c.b);
        return c;
    }

    // Gives the palette index, one byte per pixel, not a colour. Comparing it with textureColor()
    // tells a failed copy from a failed conversion.
    static Uint8 screenPixel(int x, int y)
    {
        return static_cast<const Uint8*>(gSdlSurface->pixels)[y * gSdlSurface->pitch + x];
    }

    // Declared before cwd, so it is destroyed after it: the directory is still there when the
    // working directory is released.
    ScratchDir dir;
    std::unique_ptr<ScopedCwd> cwd;
};

// SDL starts its driver without a screen when the display drivers fail; only that one, unasked for, is a problem.
TEST(VideoDriver, ADisplayThatDoesNotAnswerIsNamedInPlainWords)
{
    // A null driver means that none started. The text in says is only a part of the expected
    // message, so the wording around it may change.
    struct Case {
        const char* driver;
        const char* requested;
        const char* display;
        const char* wayland;
        const char* says;  // null: no problem
    } cases[] = {
        {"x11", nullptr, ":0", nullptr, nullptr},
        {"wayland", nullptr, nullptr, "wayland-0", nullptr},
        {"KMSDRM", nullptr, nullptr, nullptr, nullptr},
        {"dummy", "dummy", nullptr, nullptr, nullptr},
        {"offscreen", "x11,offscreen", ":0", nullptr, nullptr},
        {"offscreen", nullptr, ":7", nullptr, "the display \":7\" that DISPLAY names does not answer"},
        {"dummy", "", ":7", "wayland-1", "the display \":7\" that DISPLAY names does not answer"},
        {"offscreen", nullptr, "", "wayland-1", "the Wayland display \"wayland-1\" that WAYLAND_DISPLAY names"},
        {"offscreen", "x11", nullptr, nullptr, "there is no display (DISPLAY and WAYLAND_DISPLAY are unset)"},
        {nullptr, nullptr, ":7", nullptr, "the display \":7\" that DISPLAY names does not answer"},
        {nullptr, "x11", ":7", nullptr, "SDL_VIDEODRIVER=x11 asks for could not start (x11 not available)"},
    };
    for (const Case& c : cases) {
        char out[512] = "unchanged";
        // Everything the answer depends on is passed in, so the table covers displays this machine
        // does not have. Where both DISPLAY and WAYLAND_DISPLAY are set, the row with ":7" and
        // "wayland-1" expects the DISPLAY one to be named.
        const char* got = VXW95_display_problem(c.driver, c.requested, c.display, c.wayland, "x11 not available",
                                                out, sizeof(out));
        std::string label = std::string(c.driver ? c.driver : "(none)") + " " + (c.requested ? c.requested : "-");
        if (c.says == nullptr) {
            EXPECT_EQ(got, nullptr) << label << ": " << out;
        } else {
            // Compares addresses, not text: a reported problem must be returned in the caller's
            // own buffer.
            ASSERT_EQ(got, out) << label;
            EXPECT_NE(std::string(out).find(c.says), std::string::npos) << label << ": " << out;
        }
    }
}

TEST_F(Video, ResolutionFileRules)
{
    // The logical size is what the game draws on, the window size what the user sees. They differ
    // only when a scale is accepted.
    struct Case {
        const char* ini;
        int logical_w, logical_h, window_w, window_h;
        bool fullscreen;
    };
    // The divisor is SCALE_2X plus one: 1 turns 1280 x 960 into 640 x 480, and 2 turns 1920 x 1440
    // into the same. 1024 x 768 would halve to 512 x 384, so its row expects the scale to be
    // dropped. Division is whole, so 1281 x 961 gives 640 x 480 and the window shrinks to 1280 x
    // 960, an exact multiple. With -1 the divisor would be zero, and with 2147483647 the sum would
    // overflow.
    const Case cases[] = {
        {nullptr, 640, 480, 640, 480, true},
        {"SCR_WIDTH=1280\nSCR_HEIGHT=960\nSCALE_2X=1\n", 640, 480, 1280, 960, true},
        {"SCR_WIDTH=1024\nSCR_HEIGHT=768\nSCALE_2X=1\n", 1024, 768, 1024, 768, true},
        {"SCR_WIDTH=1281\nSCR_HEIGHT=961\nSCALE_2X=1\n", 640, 480, 1280, 960, true},
        {"SCR_WIDTH=1920\nSCR_HEIGHT=1440\nSCALE_2X=2\n", 640, 480, 1920, 1440, true},
        {"SCR_WIDTH=1920\nSCR_HEIGHT=1440\nSCALE_2X=0\n", 1920, 1440, 1920, 1440, true},
        {"WINDOWED=1\n", 640, 480, 640, 480, false},
        {"WINDOWED=0\n", 640, 480, 640, 480, true},
        {"WINDOWED=7\nSCR_WIDTH=800\n", 800, 480, 800, 480, false},
        // Values that would divide by zero or make no sense keep the defaults.
        {"SCR_WIDTH=1280\nSCR_HEIGHT=960\nSCALE_2X=-1\n", 1280, 960, 1280, 960, true},
        {"SCR_WIDTH=1280\nSCR_HEIGHT=960\nSCALE_2X=-7\n", 1280, 960, 1280, 960, true},
        {"SCR_WIDTH=1280\nSCR_HEIGHT=960\nSCALE_2X=2147483647\n", 1280, 960, 1280, 960, true},
        {"SCR_WIDTH=0\nSCR_HEIGHT=-480\n", 640, 480, 640, 480, true},
        {"SCR_WIDTH=wide\nSCR_HEIGHT=\n", 640, 480, 640, 480, true},
        {"SCR_WIDTH=100000\nSCR_HEIGHT=2147483647\n", 640, 480, 640, 480, true},
        // Keys outside section MAIN do not count.
        {"[OTHER]\nSCR_WIDTH=800\n", 640, 480, 640, 480, true},
    };
    for (const Case& c : cases) {
        if (c.ini != nullptr) {
            ini(c.ini);
        } else {
            // A row without a file must not see one left by another row. The result is ignored,
            // since there may be nothing to remove.
            std::remove(dir.join("d1_res.ini").c_str());
        }
        // The arguments are the mode's own size, which stands for each dimension the file leaves
        // out or gives badly: SCR_WIDTH=800 alone yields 800 x 480.
        VideoModeRequest r = VXW95_read_mode_request(640, 480);
        std::string what = c.ini != nullptr ? c.ini : "no file";
        EXPECT_EQ(c.logical_w, r.logical_width) << what;
        EXPECT_EQ(c.logical_h, r.logical_height) << what;
        EXPECT_EQ(c.window_w, r.window_width) << what;
        EXPECT_EQ(c.window_h, r.window_height) << what;
        EXPECT_EQ(c.fullscreen, r.fullscreen) << what;
    }
}

TEST_F(Video, EveryModeOpensTheScreen)
{
    struct Case {
        int mode;
        const char* ini;
        int logical_w, logical_h, window_w, window_h;
    };
    // The first number is an index into gfx_init. Sizes in the file replace the mode's own, and a
    // scale also works on the mode's own size: mode 11 with SCALE_2X=1 keeps its 1280 x 1024
    // window but draws on 640 x 512.
    const Case cases[] = {
        {0, "", 320, 200, 320, 200},
        {1, "", 640, 480, 640, 480},
        {3, "", 320, 400, 320, 400},
        {5, "", 640, 400, 640, 400},
        {7, "", 800, 600, 800, 600},
        {9, "", 1024, 768, 1024, 768},
        {11, "", 1280, 1024, 1280, 1024},
        {11, "SCALE_2X=1\n", 640, 512, 1280, 1024},
        {1, "SCR_WIDTH=1280\nSCR_HEIGHT=960\nSCALE_2X=1\n", 640, 480, 1280, 960},
        {1, "SCR_WIDTH=1920\nSCR_HEIGHT=1440\nSCALE_2X=2\n", 640, 480, 1920, 1440},
        {1, "SCR_WIDTH=1281\nSCR_HEIGHT=961\nSCALE_2X=1\n", 640, 480, 1280, 960},
        {1, "SCR_WIDTH=1280\nSCR_HEIGHT=960\nSCALE_2X=-1\n", 1280, 960, 1280, 960},
    };
    for (const Case& c : cases) {
        std::string what = "mode " + std::to_string(c.mode) + " " + c.ini;
        ini(std::string("WINDOWED=1\n") + c.ini);
        // A mode that fails to open ends the whole test, because the checks below read through the
        // global pointers.
        ASSERT_EQ(0, gfx_init[c.mode]()) << what << SDL_GetError();

        ASSERT_NE(nullptr, gSdlWindow) << what;
        int w, h;
        SDL_GetWindowSize(gSdlWindow, &w, &h);
        EXPECT_EQ(c.window_w, w) << what;
        EXPECT_EQ(c.window_h, h) << what;
        // The desktop kind of full screen contains this same bit, so one mask rules out both
        // kinds.
        EXPECT_EQ(0u, SDL_GetWindowFlags(gSdlWindow) & SDL_WINDOW_FULLSCREEN) << what;

        EXPECT_EQ(c.logical_w, screenGetWidth()) << what;
        EXPECT_EQ(c.logical_h, screenGetHeight()) << what;
        // The visible height is 100 rows less than the logical one, for example 380 of 480.
        EXPECT_EQ(c.logical_h - 100, screenGetVisibleHeight()) << what;
        EXPECT_EQ(0, scr_size.left);
        EXPECT_EQ(0, scr_size.top);

        ASSERT_NE(nullptr, gSdlSurface) << what;
        EXPECT_EQ(c.logical_w, gSdlSurface->w) << what;
        EXPECT_EQ(c.logical_h, gSdlSurface->h) << what;
        EXPECT_EQ(SDL_PIXELFORMAT_INDEX8, gSdlSurface->format->format) << what;
        ASSERT_NE(nullptr, gSdlSurface->format->palette);

        ASSERT_NE(nullptr, gSdlTextureSurface) << what;
        EXPECT_EQ(c.logical_w, gSdlTextureSurface->w) << what;
        EXPECT_EQ(c.logical_h, gSdlTextureSurface->h) << what;
        EXPECT_EQ(SDL_PIXELFORMAT_RGB888, gSdlTextureSurface->format->format) << what;

        int rw, rh;
        SDL_RenderGetLogicalSize(gSdlRenderer, &rw, &rh);
        EXPECT_EQ(c.logical_w, rw) << what;
        EXPECT_EQ(c.logical_h, rh) << what;

        // Cast to plain pointers so that the test framework can compare and print the functions.
        EXPECT_EQ(reinterpret_cast<void*>(VXW95_ShowRect), reinterpret_cast<void*>(scr_blit));
        EXPECT_EQ(reinterpret_cast<void*>(VXW95_ShowRect), reinterpret_cast<void*>(mouse_blit));
        EXPECT_EQ(nullptr, mouse_blit_trans);
        renderPresent();
        // Each row has to build its window from nothing instead of reusing the last one.
        VXW95_close_window();
    }
}

TEST_F(Video, FullScreenByDefault)
{
    std::remove(dir.join("d1_res.ini").c_str());
    ASSERT_EQ(0, init_mode_640_480()) << SDL_GetError();
    // The desktop flag is made of two bits, so a non-zero result accepts either kind of full
    // screen.
    EXPECT_NE(0u, SDL_GetWindowFlags(gSdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_EQ(640, screenGetWidth());
    EXPECT_EQ(480, screenGetHeight());
    EXPECT_EQ(380, screenGetVisibleHeight());
}

TEST_F(Video, ModesThatAlwaysFail)
{
    ini("WINDOWED=1\n");
    for (int mode : {2, 4, 6, 8, 10}) {
        EXPECT_EQ(-1, gfx_init[mode]()) << mode;
    }
    EXPECT_EQ(-1, init_mode_640_480_16());
    // The size is good here, so the last argument alone causes the refusal; the next call has a
    // zero width instead.
    EXPECT_EQ(-1, init_vesa_mode(0, 640, 480, 1));
    EXPECT_EQ(-1, init_vesa_mode(0, 0, 480, 0));
    EXPECT_EQ(-1, get_start_mode());
    // Must stay ahead of the call that succeeds: it shows that the refused modes left no window
    // behind.
    EXPECT_EQ(nullptr, gSdlWindow);
    // A first argument of 99 is no obstacle; the width passed in is the one the screen gets.
    EXPECT_EQ(0, init_vesa_mode(99, 800, 600, 0));
    EXPECT_EQ(800, screenGetWidth());
}

TEST_F(Video, ShowRectCopiesAndConvertsOnlyTheRectangle)
{
    openScreen();
    // 256 entries of three components, each from 0 to 63. They are multiplied by four on the way
    // to the surface, so 63 shows as 252.
    unsigned char palette[768] = {};
    palette[7 * 3] = 63;      // index 7: red
    palette[9 * 3 + 2] = 32;  // index 9: mid blue
    VXW95_SetPalette(palette);

    // A 10-wide source with a 4 x 3 block of 7 at (2, 1), 9 elsewhere.
    std::vector<unsigned char> src(10 * 6, 9);
    for (int y = 1; y < 4; y++) {
        for (int x = 2; x < 6; x++) {
            src[y * 10 + x] = 7;
        }
    }
    // The arguments run: source, its pitch and height, the corner and size of the block, then the
    // place on screen. The block covers columns 100 to 103 and rows 50 to 52.
    VXW95_ShowRect(src.data(), 10, 6, 2, 1, 4, 3, 100, 50);
    // Looks one pixel beyond the block on every side, so a copy that is too large or shifted by
    // one is caught.
    for (int y = 49; y <= 53; y++) {
        for (int x = 99; x <= 104; x++) {
            bool inside = x >= 100 && x < 104 && y >= 50 && y < 53;
            ASSERT_EQ(inside ? 7 : 0, screenPixel(x, y)) << x << "," << y;
            SDL_Color c = textureColor(x, y);
            ASSERT_EQ(inside ? 252 : 0, c.r) << x << "," << y;
            // Index 9 is the only blue entry, so any blue would mean that pixels around the source
            // block were copied as well.
            ASSERT_EQ(0, c.b) << x << "," << y;
        }
    }

    // A palette change reaches the pixels already on screen.
    palette[7 * 3 + 1] = 63;
    // The pointer goes to the entry's own three bytes, not to the start of the palette. Nothing is
    // drawn again before the check, so the new green must come from reconverting the indexes
    // already on the surface.
    VXW95_SetPaletteEntries(palette + 7 * 3, 7, 1);
    EXPECT_EQ(252, textureColor(101, 51).g);
    renderPresent();
}

TEST_F(Video, ShowRectClipsAtTheScreenEdges)
{
    openScreen();
    std::vector<unsigned char> src(8 * 8, 5);
    // Starting at column -3, source columns 3 to 7 land on 0 to 4. Starting at row 476, only four
    // of the eight rows fit, so (4, 479) is the last pixel written.
    VXW95_ShowRect(src.data(), 8, 8, 0, 0, 8, 8, -3, 476);
    EXPECT_EQ(5, screenPixel(0, 476));
    EXPECT_EQ(5, screenPixel(4, 479));
    EXPECT_EQ(0, screenPixel(5, 479));
    EXPECT_EQ(0, screenPixel(0, 475));
    // Here the left four columns land on 636 to 639, and only source rows 6 and 7 remain, on rows
    // 0 and 1.
    VXW95_ShowRect(src.data(), 8, 8, 0, 0, 8, 8, 636, -6);
    EXPECT_EQ(5, screenPixel(639, 0));
    EXPECT_EQ(5, screenPixel(636, 1));
    EXPECT_EQ(0, screenPixel(636, 2));
    // Entirely off screen, or empty: nothing happens.
    VXW95_ShowRect(src.data(), 8, 8, 0, 0, 8, 8, 640, 0);
    // Eight columns starting at -8 end at column -1, just short of the screen.
    VXW95_ShowRect(src.data(), 8, 8, 0, 0, 8, 8, -8, 0);
    VXW95_ShowRect(src.data(), 8, 8, 0, 0, 0, 8, 10, 10);
    EXPECT_EQ(0, screenPixel(10, 10));
    // Has no check after it: the call only has to return when the source is null.
    VXW95_ShowRect(nullptr, 8, 8, 0, 0, 8, 8, 10, 10);
}

TEST_F(Video, PaletteInSixBitComponents)
{
    openScreen();
    // A fresh surface starts as a grey ramp.
    EXPECT_EQ(200, gSdlSurface->format->palette->colors[200].g);

    unsigned char palette[768];
    // The values wrap at 64, so entry 21 starts at byte 63 and gets 63, 0, 1: its red is the
    // largest value and its green the smallest.
    for (int i = 0; i < 768; i++) {
        palette[i] = static_cast<unsigned char>(i % 64);
    }
    VXW95_SetPalette(palette);
    // Held across the palette calls below, which change the entries in place. It would dangle once
    // the surface is replaced.
    const SDL_Color* colors = gSdlSurface->format->palette->colors;
    EXPECT_EQ(63 * 4, colors[21].r);
    EXPECT_EQ(0, colors[21].g);
    EXPECT_EQ(255, colors[21].a);
    // The palette reads back in the six-bit values that were set, not in the multiplied ones.
    EXPECT_EQ(0, memcmp(palette, VXW95_GetPalette(), 768));

    // Ranges are cut at the end of the palette.
    unsigned char entries[30];
    memset(entries, 1, sizeof(entries));
    // Entries 250 to 259 are asked for and 250 to 255 are set; the last one takes 1, shown as 4.
    VXW95_SetPaletteEntries(entries, 250, 10);
    EXPECT_EQ(4, colors[255].b);
    // A start outside 0 to 255 drops the whole call. If the entry after -1 were still written,
    // index 0 would have red 4 instead of 0.
    VXW95_SetPaletteEntries(entries, -1, 2);
    VXW95_SetPaletteEntries(entries, 256, 1);
    EXPECT_EQ(0, colors[0].r);
}

TEST_F(Video, PaletteWithoutSurfaceChangesNothing)
{
    // A copy, taken because the palette may hold values from an earlier test and must be compared
    // with its state before the calls.
    std::vector<unsigned char> before(VXW95_GetPalette(), VXW95_GetPalette() + 768);
    unsigned char palette[768];
    memset(palette, 20, sizeof(palette));
    VXW95_SetPalette(palette);
    VXW95_SetPaletteEntries(palette, 0, 3);
    EXPECT_EQ(0, memcmp(before.data(), VXW95_GetPalette(), 768));
}

TEST_F(Video, RestartKeepsWindowAndCarriesThePalette)
{
    openScreen();
    SDL_Window* window = gSdlWindow;
    unsigned char palette[768];
    for (int i = 0; i < 768; i++) {
        palette[i] = static_cast<unsigned char>((i * 7) % 64);
    }
    VXW95_SetPalette(palette);

    // Drops the surface but keeps the window, which the next mode start has to pick up again.
    VXW95_reset_mode();
    EXPECT_EQ(nullptr, gSdlSurface);
    // No surface: setting a palette does nothing and fails nothing.
    unsigned char other[768] = {};
    // All zeros, so if this call did take effect the comparison after the restart would fail.
    VXW95_SetPalette(other);

    ASSERT_EQ(0, init_mode_640_480());
    EXPECT_EQ(window, gSdlWindow);
    EXPECT_EQ(0, memcmp(palette, VXW95_GetPalette(), 768));

    // A mode start over a live surface carries its palette too, and reconverts the screen.
    unsigned char pixel = 3;
    // Marks the corner with a non-zero index, so that the zero read after the mode start proves
    // that the new surface is blank.
    VXW95_ShowRect(&pixel, 1, 1, 0, 0, 1, 1, 0, 0);
    ASSERT_EQ(0, VXW95_init_DirectDraw(640, 480, 8));
    EXPECT_EQ(0, memcmp(palette, VXW95_GetPalette(), 768));
    EXPECT_EQ(0, screenPixel(0, 0));
}

TEST_F(Video, ResizeRebuildsRendererAndPresentSurvivesMissingHandles)
{
    openScreen();
    unsigned char palette[768] = {};
    palette[4 * 3] = 63;
    VXW95_SetPalette(palette);
    unsigned char pixel = 4;
    VXW95_ShowRect(&pixel, 1, 1, 0, 0, 1, 1, 5, 5);

    // Called directly, without changing the window's size. The red pixel is not drawn again, so
    // finding it afterwards shows that the new texture surface was filled from the 8-bit one.
    handleWindowSizeChanged();
    ASSERT_NE(nullptr, gSdlRenderer);
    ASSERT_NE(nullptr, gSdlTexture);
    ASSERT_NE(nullptr, gSdlTextureSurface);
    EXPECT_EQ(252, textureColor(5, 5).r);
    renderPresent();

    destroyRenderer();
    EXPECT_EQ(nullptr, gSdlRenderer);
    // With no renderer this must simply return, and drawing below must still reach the 8-bit
    // surface.
    renderPresent();
    VXW95_ShowRect(&pixel, 1, 1, 0, 0, 1, 1, 6, 6);
    EXPECT_EQ(4, screenPixel(6, 6));
}

// The colour of every pixel the renderer's target shows, in window pixels.
static std::vector<SDL_Color> shownPixels(int* w, int* h)
{
    SDL_GetRendererOutputSize(gSdlRenderer, w, h);
    std::vector<Uint32> raw(static_cast<size_t>(*w) * *h);
    // Logical scaling is switched off so that the rectangle read is in output pixels and includes
    // the borders; it is put back after the read, or later frames would be placed differently.
    SDL_RenderSetLogicalSize(gSdlRenderer, 0, 0);
    SDL_Rect all{0, 0, *w, *h};
    SDL_RenderReadPixels(gSdlRenderer, &all, SDL_PIXELFORMAT_RGB888, raw.data(), *w * 4);
    SDL_RenderSetLogicalSize(gSdlRenderer, screenGetWidth(), screenGetHeight());
    std::vector<SDL_Color> out(raw.size());
    for (size_t i = 0; i < raw.size(); i++) {
        // Each pixel is 0x00RRGGBB; the cast to a byte drops the higher channels after the shift.
        out[i] = SDL_Color{static_cast<Uint8>(raw[i] >> 16), static_cast<Uint8>(raw[i] >> 8),
                           static_cast<Uint8>(raw[i]), 255};
    }
    return out;
}

TEST_F(Video, PresentShowsEachFrameAndBlackBordersAroundAnUnscaledPicture)
{
    openScreen();
    unsigned char palette[768] = {};
    palette[4 * 3] = 63;     // 4: red
    palette[9 * 3 + 1] = 40; // 9: green 160
    VXW95_SetPalette(palette);
    std::vector<unsigned char> frame(640 * 480, 4);
    // The right half of each row, from column 320, becomes green and the left half stays red, so a
    // point on either side tells the halves apart.
    for (int y = 0; y < 480; y++) {
        std::memset(frame.data() + y * 640 + 320, 9, 320);
    }
    VXW95_ShowRect(frame.data(), 640, 480, 0, 0, 640, 480, 0, 0);
    renderPresent();
    int w = 0, h = 0;
    std::vector<SDL_Color> shown = shownPixels(&w, &h);
    ASSERT_EQ(640, w);
    ASSERT_EQ(480, h);
    EXPECT_EQ(252, shown[10 * w + 10].r);
    EXPECT_EQ(160, shown[470 * w + 630].g);

    // Only a corner changes: the next frame shows it over the rest of the last one.
    unsigned char green[4] = {9, 9, 9, 9};
    VXW95_ShowRect(green, 2, 2, 0, 0, 2, 2, 0, 0);
    renderPresent();
    shown = shownPixels(&w, &h);
    EXPECT_EQ(160, shown[0].g);
    EXPECT_EQ(0, shown[0].r);
    EXPECT_EQ(252, shown[10 * w + 10].r);

    // A wider window leaves bars beside the 640 x 480 picture; whatever the target held there before
    // is cleared to black.
    SDL_SetWindowSize(gSdlWindow, 700, 480);
    // Called by hand, as the test runs no event loop that would report the new size.
    handleWindowSizeChanged();
    ASSERT_NE(nullptr, gSdlRenderer);
    // With the logical size off, the white fill covers the bars too. The draw colour is renderer
    // state that SDL also uses for clearing, so it is set back to black before presenting.
    SDL_RenderSetLogicalSize(gSdlRenderer, 0, 0);
    SDL_SetRenderDrawColor(gSdlRenderer, 255, 255, 255, 255);
    SDL_RenderFillRect(gSdlRenderer, nullptr);
    SDL_SetRenderDrawColor(gSdlRenderer, 0, 0, 0, 255);
    SDL_RenderSetLogicalSize(gSdlRenderer, 640, 480);
    renderPresent();
    shown = shownPixels(&w, &h);
    ASSERT_EQ(700, w);
    // The height still allows no enlargement, so 700 - 640 leaves 60 columns, 30 on each side.
    // Columns 2 and 698 are in the bars, while 100 and 600 are picture columns 70 and 570, in the
    // red and green halves.
    const SDL_Color bar = shown[240 * w + 2];
    // The channels cannot be negative, so a sum of zero means that all three are zero.
    EXPECT_EQ(0, bar.r + bar.g + bar.b);
    const SDL_Color right_bar = shown[240 * w + 698];
    EXPECT_EQ(0, right_bar.r + right_bar.g + right_bar.b);
    EXPECT_EQ(252, shown[240 * w + 100].r);
    EXPECT_EQ(160, shown[240 * w + 600].g);
}

} // namespace
