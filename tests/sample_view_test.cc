// What a player sees of the sample data set in a whole run of the program: the splash and the menu's fade,
// the character selection, the way into the map, the pointer and the world cursor in each mode, and the
// pictures of the interface, checked on the program's own screenshots and on the screen at chosen waits.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/rules/stat.h"
#include "game/base/game_shared.h"
#include "game/shell/game_main.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/color/color.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "sample_data/sample_draw.h"
#include "support/interface_art.h"
#include "support/playthrough.h"
#include "support/playthru_input.h"
#include "support/sample_look.h"
#include "support/sample_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int16_t KEY_N = 17;
constexpr int16_t KEY_T = 23;
constexpr int16_t KEY_Q = 20;

// A screenshot the program saved ("scrNNNNN.bmp"), read back.
struct Shot {
    SDL_Surface* surface = nullptr;
    explicit Shot(const std::string& path) : surface(SDL_LoadBMP(path.c_str())) {}
    ~Shot()
    {
        if (surface != nullptr) {
            SDL_FreeSurface(surface);
        }
    }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    bool ok() const { return surface != nullptr && surface->w == 640 && surface->h == 480; }
    int at(int x, int y) const { return static_cast<const uint8_t*>(surface->pixels)[y * surface->pitch + x]; }
    int count(int left, int top, int right, int bottom, int color) const
    {
        int n = 0;
        for (int y = std::max(top, 0); y <= std::min(bottom, 479); y++) {
            for (int x = std::max(left, 0); x <= std::min(right, 639); x++) {
                n += at(x, y) == color ? 1 : 0;
            }
        }
        return n;
    }
};

std::vector<uint8_t> screen()
{
    if (gSdlSurface == nullptr) {
        return {};
    }
    std::vector<uint8_t> pixels;
    for (int y = 0; y < gSdlSurface->h; y++) {
        const uint8_t* row = static_cast<const uint8_t*>(gSdlSurface->pixels) + y * gSdlSurface->pitch;
        pixels.insert(pixels.end(), row, row + gSdlSurface->w);
    }
    return pixels;
}

bool black(const unsigned char* palette)
{
    return std::all_of(palette, palette + 768, [](unsigned char c) { return c == 0; });
}

// Every colour on screen lies between black and the game's palette: a fade between the two, never a flash of
// anything brighter or of another picture's colours.
// Entries from 229 on cycle (water, fire, lights) and are left out.
bool within_game_palette(const unsigned char* palette)
{
    const unsigned char* game = getColorPalette();
    for (int i = 0; i < 229 * 3; i++) {
        if (palette[i] > game[i]) {
            return false;
        }
    }
    return true;
}

// The splash stays until the menu is drawn over it, and the menu then fades in from black, not from the
// splash's colours.
TEST(SampleView, SplashHoldsUntilTheMenuFadesInFromBlack)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.key(40, Playthrough::KEY_ESCAPE);
    std::vector<uint8_t> last;
    int held = 0;
    bool menu_done = false;
    int menu_frames = 0;
    int menu_outside = 0;
    play.observe([&] {
        if (menu_done || gSdlSurface == nullptr) {
            return;
        }
        std::vector<uint8_t> now = screen();
        if (main_menu_window() == -1) {
            held = now == last ? held + 1 : 0;
            last = now;
            return;
        }
        if (now == last) {
            return;
        }
        // The menu is on screen: its colours go from black to the game's palette.
        const unsigned char* on_screen = getSystemPalette();
        menu_frames++;
        menu_outside += within_game_palette(on_screen) ? 0 : 1;
        menu_done = std::memcmp(on_screen, getColorPalette(), 229 * 3) == 0;
    });
    EXPECT_EQ(play.run(), 0);
    // The last picture before the menu is the splash (a picture of many colours), held from its fade on.
    ASSERT_FALSE(last.empty());
    EXPECT_GT(std::set<uint8_t>(last.begin(), last.end()).size(), 8u);
    EXPECT_GT(held, 20);
    EXPECT_TRUE(menu_done);
    EXPECT_GT(menu_frames, 1);
    EXPECT_EQ(menu_outside, 0) << "of " << menu_frames;
}

// A pixel that is one of the ground's colours.
bool ground(int color)
{
    std::vector<uint8_t> colors = look_ground_colors();
    return std::find(colors.begin(), colors.end(), color) != colors.end();
}

// Along a new game: the fade into the map, and screenshots of the selection screen, the map in move mode,
// command mode resting on the guard and then on bare ground, and the pointer over the interface bar. (One
// run into the map a program: the screenshot key of a second such run in the same process saves nothing.)
TEST(SampleView, ScreenshotsShowOnePointerWhereItPoints)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    InputPlan& plan = play.plan();
    plan.key(30, KEY_N).key(70, LOOK_KEY_F12).key(80, KEY_T);
    int open_x = 0;
    int open_y = 0;
    playthru_hex_point(WORLD_ENTRANCE + 400, WORLD_ENTRANCE, &open_x, &open_y);
    plan.point(150, open_x, open_y).key(170, LOOK_KEY_F12);
    int guard_x = 0;
    int guard_y = 0;
    playthru_hex_point(WORLD_GUARD_TILE, WORLD_ENTRANCE, &guard_x, &guard_y);
    guard_y -= 24;
    plan.click(200, true).point(210, guard_x, guard_y).key(260, LOOK_KEY_F12);
    plan.point(300, open_x, open_y).key(330, LOOK_KEY_F12);
    const int bar_x = 300;
    const int bar_y = 430;
    plan.point(360, bar_x, bar_y).key(380, LOOK_KEY_F12);
    plan.key(420, KEY_Q, true).key(480, Playthrough::KEY_ESCAPE);
    // From the character selection into the map: black, then the map fades in, with no grey or white between.
    int map_frames = 0;
    int map_fading = 0;
    int map_outside = 0;
    bool menu = false;
    bool left = false;
    play.observe([&] {
        // The map of an earlier run in this process counts only once this run's menu has shown.
        menu = menu || main_menu_is_shown();
        if (!menu || left || obj_dude == nullptr || std::strcmp(map_data.name, "S13ENT.MAP") != 0) {
            return;
        }
        // Leaving the map fades to white as the game loop ends; that is not the way in.
        left = game_user_wants_to_quit != 0;
        if (left) {
            return;
        }
        const unsigned char* on_screen = getSystemPalette();
        map_frames++;
        map_fading += !black(on_screen) && std::memcmp(on_screen, getColorPalette(), 229 * 3) != 0 ? 1 : 0;
        map_outside += within_game_palette(on_screen) ? 0 : 1;
    });
    int widest_description = -1;
    play.observe([&] {
        if (widest_description != -1 || obj_dude == nullptr || std::strcmp(map_data.name, "S13ENT.MAP") != 0) {
            return;
        }
        int font = text_curr();
        text_font(101);
        for (int value = 1; value <= 10; value++) {
            std::string text = std::string("  ") + stat_level_description(value);
            widest_description = std::max(widest_description, text_width(text.c_str()));
        }
        text_font(font);
    });
    // The action icons of the world cursor, while the art is there to read.
    std::vector<std::vector<bool>> icons;
    play.observe([&] {
        if (!icons.empty() || obj_dude == nullptr || std::strcmp(map_data.name, "S13ENT.MAP") != 0) {
            return;
        }
        for (int num : {253, 257, 259, 261, 263, 265, 304}) {
            CacheEntry* handle = nullptr;
            int width = 0;
            int height = 0;
            unsigned char* data = art_lock(art_id(OBJ_TYPE_INTERFACE, num, 0, 0, 0), &handle, &width, &height);
            std::vector<bool> shape;
            if (data != nullptr) {
                // The picture on the icon's tile: what differs from the tile's plain middle ground.
                unsigned char tile = data[2 * width + 2];
                for (int i = 0; i < width * height; i++) {
                    shape.push_back(data[i] != tile);
                }
                art_ptr_unlock(handle);
            }
            icons.push_back(shape);
        }
    });
    EXPECT_EQ(play.run(), 0);

    EXPECT_GT(map_frames, 0);
    EXPECT_GT(map_fading, 0);
    EXPECT_EQ(map_outside, 0) << "of " << map_frames;

    // Each action has a picture of its own shape, not only a colour of its own.
    ASSERT_EQ(icons.size(), 7u);
    for (size_t a = 0; a < icons.size(); a++) {
        EXPECT_FALSE(icons[a].empty()) << a;
        for (size_t b = a + 1; b < icons.size(); b++) {
            EXPECT_NE(icons[a], icons[b]) << a << " and " << b;
        }
    }

    // The selection: every statistic's description, drawn from x 348, ends before the story's column at x 420;
    // both columns show.
    EXPECT_LE(widest_description, 420 - 348);
    Shot select(play.dir().join("scr00000.bmp"));
    ASSERT_TRUE(select.ok());
    int green = colorTable[0x3E0];
    EXPECT_GT(select.count(420, 40, 639, 259, green), 100);
    EXPECT_GT(select.count(348, 70, 419, 160, green), 100);

    // Move mode: the world cursor's hexagon, and no arrow of the pointer over the map.
    Shot move(play.dir().join("scr00001.bmp"));
    ASSERT_TRUE(move.ok());
    EXPECT_EQ(move.count(open_x - 30, open_y - 30, open_x + 30, open_y + 30, CURSOR_COLOR), 0);
    EXPECT_GT(move.count(open_x - 30, open_y - 20, open_x + 30, open_y + 20, BAR_GREEN_LIGHT), 20);

    // The pointer over the bar: the arrow's tip is the point, the arrow below and right of it.
    Shot bar(play.dir().join("scr00004.bmp"));
    ASSERT_TRUE(bar.ok());
    auto arrow_below = [](const Shot& shot, int x, int y) { return shot.count(x, y, x + 11, y + 15, CURSOR_COLOR); };
    auto arrow_above = [](const Shot& shot, int x, int y) { return shot.count(x - 6, y - 15, x - 1, y - 1, CURSOR_COLOR); };
    int arrow_ink = arrow_below(bar, bar_x, bar_y);
    EXPECT_GT(arrow_ink, 20);
    EXPECT_EQ(bar.at(bar_x, bar_y), 5);
    EXPECT_EQ(arrow_above(bar, bar_x, bar_y), 0);

    // Command mode on the guard: one arrow, its tip on the point, with the talk icon beside it.
    Shot pick(play.dir().join("scr00002.bmp"));
    ASSERT_TRUE(pick.ok());
    EXPECT_EQ(pick.at(guard_x, guard_y), 5);
    EXPECT_EQ(arrow_below(pick, guard_x, guard_y), arrow_ink);
    EXPECT_EQ(arrow_above(pick, guard_x, guard_y), 0);

    // Command mode moved on to bare ground: one arrow there, and where the icon was nothing but the map.
    Shot away(play.dir().join("scr00003.bmp"));
    ASSERT_TRUE(away.ok());
    EXPECT_EQ(away.at(open_x, open_y), 5);
    EXPECT_EQ(arrow_below(away, open_x, open_y), arrow_ink);
    EXPECT_EQ(arrow_above(away, open_x, open_y), 0);
    int left_behind = 0;
    int stray = 0;
    for (int y = guard_y; y < guard_y + ACTION_ICON_SIZE; y++) {
        for (int x = guard_x + 12; x < guard_x + 12 + ACTION_ICON_SIZE; x++) {
            left_behind += away.at(x, y) != move.at(x, y) ? 1 : 0;
        }
    }
    for (int y = open_y; y < open_y + ACTION_ICON_SIZE; y++) {
        for (int x = open_x + 14; x < open_x + 12 + ACTION_ICON_SIZE; x++) {
            stray += ground(away.at(x, y)) ? 0 : 1;
            // Over the bar the world cursor is gone, and nothing of it stays on the map.
            stray += ground(bar.at(x, y)) ? 0 : 1;
        }
    }
    EXPECT_EQ(left_behind, 0);
    EXPECT_EQ(stray, 0);
}

// The message monitor starts each message with character 149: the sample font draws it as a filled dot
// in the middle of the cell, not as the outline box of a character the alphabet lacks.
TEST(SampleView, FontDrawsTheMonitorsBullet)
{
    for (int column = 0; column < sample::kGlyphColumns; column++) {
        for (int row = 0; row < sample::kGlyphRows; row++) {
            bool middle = row >= 1 && row <= 3;
            EXPECT_EQ(sample::sample_glyph_ink(149, column, row), middle) << column << "," << row;
        }
    }
    test::AafFont font = sample::sample_interface_font(2, 7);
    EXPECT_NE(font.glyphs[149].pixels, font.glyphs[0xA4].pixels);
}

} // namespace
