// What a screen shows and takes as it opens and closes, in the whole program on the sample data set, driven live
// through the platform's event pump: a click the player gives while the world map is being made, before it was
// ever shown, sets off no journey, and one given while the town map is made enters no map; and a game loaded
// from the options menu is never shown under that menu.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/base/game_time.h"
#include "game/screens/worldmap_data.h"
#include "game/shell/display.h"
#include "game/shell/game_main.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "support/handover_steps.h"
#include "support/playthrough.h"
#include "support/playthru_hands.h"
#include "support/playthru_input.h"
#include "support/pointer_click.h"
#include "support/sample_tower.h"
#include "support/sample_world.h"
#include "support/shell_sample.h"
#include "support/worldmap_writer.h"

using namespace drovane;
using namespace drovane::test;
using namespace drovane::sample;

namespace {

// When the second click's press and release come, against the first frame of the screen it opens.
enum class Given {
    WhileMade,        // both while the screen is made
    HeldIntoIt,       // the press while it is made, the release ten passes after it shows
    AfterItShows,     // both ten passes after it shows: a click the player aimed at it
};

struct OpenCase {
    const char* what;
    Given given;
    bool travels;
};
// The second click as a screen that acts on a click opens: only the one given once it shows acts.
const OpenCase open_cases[] = {
    {"a click while it is made", Given::WhileMade, false},
    {"a press while it is made, let go once it shows", Given::HeldIntoIt, false},
    {"a click once it shows", Given::AfterItShows, true},
};

// The game's date as one number.
int date_now()
{
    int month = 0;
    int day = 0;
    int year = 0;
    game_time_date(&month, &day, &year);
    return (year * 100 + month) * 100 + day;
}

// The home map's exit grid clicked once, the player walks onto it, and the left button clicked again at the same
// place as the world map opens: the party stays at HOME and the date stands, whether the release came while the
// world map was made or once it showed. The click given once it shows is the world map's: the party sets out.
TEST(PlaythroughScreens, AClickGivenWhileTheWorldMapOpensSetsOffNoJourney)
{
    for (const OpenCase& c : open_cases) {
        SCOPED_TRACE(c.what);
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.record("hands.vcr", InputPlan().bytes());
        int grid_x = 0;
        int grid_y = 0;
        playthru_hex_point(SAMPLE_WORLD_GRID, WORLD_ENTRANCE, &grid_x, &grid_y);
        int home_x = -1;
        int home_y = -1;
        int home_date = -1;
        int later_x = -1;
        int later_y = -1;
        int later_date = -1;
        bool given_while_made = false;
        Hands hands(play);
        new_game(hands)
            .point(grid_x, grid_y).passes(2).click()
            .then([&] {
                home_x = world_xpos;
                home_y = world_ypos;
                home_date = date_now();
                if (c.given != Given::AfterItShows) {
                    play.input().on_take_in([&] {
                        if (world_map_up()) {
                            play.input().mouse_left_event(true);
                            if (c.given == Given::WhileMade) {
                                play.input().mouse_left_event(false);
                            }
                            given_while_made = true;
                            play.input().on_take_in(nullptr);
                        }
                    });
                }
                return true;
            })
            .until(world_map_up).passes(10);
        if (c.given == Given::HeldIntoIt) {
            hands.left(false);
        } else if (c.given == Given::AfterItShows) {
            hands.click();
        }
        hands.passes(200)
            .then([&] {
                later_x = world_xpos;
                later_y = world_ypos;
                later_date = date_now();
                return true;
            });
        leave(hands);
        play.observe([&] { hands.tick(); });
        EXPECT_EQ(play.run(40000), 0);
        play.input().on_take_in(nullptr);
        EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
        EXPECT_TRUE(hands.done()) << hands.at();
        EXPECT_EQ(given_while_made, c.given != Given::AfterItShows);
        ASSERT_NE(later_x, -1);
        if (c.travels) {
            EXPECT_NE(later_x, home_x) << "the click on the world map set off no journey";
        } else {
            EXPECT_EQ(later_x, home_x) << "the party set out";
            EXPECT_EQ(later_y, home_y);
            EXPECT_EQ(later_date, home_date) << "a journey's day passed";
        }
    }
}

// The town map's code of its first hot spot button; its hot spots exist only while it is up.
constexpr int kFirstHotSpot = 514;

bool town_map_up()
{
    return world_map_up() && button_of_code(kFirstHotSpot) != -1;
}

// The world map's view (the world's point at its top left), as it centres on the standing party.
void world_view(int* vx, int* vy)
{
    *vx = std::clamp(world_xpos - 247, 0, WORLD_WIDTH - 450);
    *vy = std::clamp(world_ypos - 242, 0, WORLD_HEIGHT - 442);
}

// Out to the world map, the party's marker clicked at the home town opens its town map; a second click, given
// with a quick move onto the place where the town map will draw the start map's plate (the platform counts it a
// first click there), comes as the world map has read the first click's release. Given before the town map shows, it enters no map, whether let go then or
// once the town map shows; given once it shows, it enters the start map.
TEST(PlaythroughScreens, AClickGivenWhileTheTownMapOpensEntersNoMap)
{
    const TownHotSpot spot = sample_world_tables().hotspots[0][0];
    const int plate_x = spot.x - 57 + 82;
    const int plate_y = spot.y - 6 + 18;
    for (const OpenCase& c : open_cases) {
        SCOPED_TRACE(c.what);
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.record("hands.vcr", InputPlan().bytes());
        int grid_x = 0;
        int grid_y = 0;
        playthru_hex_point(SAMPLE_WORLD_GRID, WORLD_ENTRANCE, &grid_x, &grid_y);
        bool given_before = false;
        bool town_shown = false;
        bool town_later = true;
        bool map_later = false;
        Hands hands(play);
        new_game(hands)
            .point(grid_x, grid_y).passes(2).click()
            .until(world_map_up).passes(10)
            .point_to([](int* x, int* y) {
                int vx = 0;
                int vy = 0;
                world_view(&vx, &vy);
                *x = world_xpos - vx + 22;
                *y = world_ypos - vy + 20;
                return true;
            })
            .passes(2).counted_click(1);
        if (c.given != Given::AfterItShows) {
            // The first wait once the world map has read the release: it closes toward the town map.
            hands.then([&] {
                if ((mouse_get_buttons() & (MOUSE_EVENT_LEFT_BUTTON_DOWN | MOUSE_EVENT_LEFT_BUTTON_REPEAT)) != 0) {
                    return false;
                }
                given_before = !town_map_up();
                int mx = 0;
                int my = 0;
                mouse_get_position(&mx, &my);
                play.input().mouse_move(plate_x - mx, plate_y - my);
                // Far from the first click: the platform counts it as a first click, no quick repeat of that.
                play.input().mouse_left_event(true, 1);
                if (c.given == Given::WhileMade) {
                    play.input().mouse_left_event(false, 1);
                }
                return true;
            });
        }
        hands.until(town_map_up).passes(10).then([&] {
            town_shown = true;
            return true;
        });
        if (c.given == Given::HeldIntoIt) {
            hands.left(false);
        } else if (c.given == Given::AfterItShows) {
            hands.point(plate_x, plate_y).passes(2).counted_click(1);
        }
        hands.passes(200).then([&] {
            town_later = town_map_up();
            map_later = map_alone();
            return true;
        });
        leave(hands);
        play.observe([&] { hands.tick(); });
        EXPECT_EQ(play.run(40000), 0);
        EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
        EXPECT_TRUE(hands.done()) << hands.at();
        EXPECT_EQ(given_before, c.given != Given::AfterItShows);
        EXPECT_TRUE(town_shown);
        if (c.travels) {
            EXPECT_FALSE(town_later) << "the click on the plate entered no map";
            EXPECT_TRUE(map_later);
        } else {
            EXPECT_TRUE(town_later) << "a map was entered";
            EXPECT_FALSE(map_later);
        }
    }
}

// The options menu's window, where open_menu puts it.
constexpr int kMenuX = (640 - SHELL_OPTIONS_WIDTH) / 2;
constexpr int kMenuY = (480 - SHELL_OPTIONS_HEIGHT) / 2 - 60;

// The screen's pixels where the options menu stands.
std::vector<unsigned char> menu_area()
{
    std::vector<unsigned char> pixels;
    for (int y = kMenuY; y < kMenuY + SHELL_OPTIONS_HEIGHT; y++) {
        for (int x = kMenuX; x < kMenuX + SHELL_OPTIONS_WIDTH; x++) {
            pixels.push_back(static_cast<const unsigned char*>(gSdlSurface->pixels)[y * gSdlSurface->pitch + x]);
        }
    }
    return pixels;
}

// Every frame presented after a load, against the options menu as it was shown before it.
struct FramesAfterLoad {
    std::vector<unsigned char> menu;
    bool loaded = false;
    bool watch = true;
    int frames = 0;
    int with_menu = 0;
};
FramesAfterLoad after_load;

void look_at_frame()
{
    if (!after_load.loaded || !after_load.watch || after_load.menu.empty()) {
        return;
    }
    std::vector<unsigned char> shown = menu_area();
    size_t same = 0;
    for (size_t i = 0; i < shown.size(); i++) {
        same += shown[i] == after_load.menu[i] ? 1 : 0;
    }
    after_load.frames++;
    // The pointer and a few pixels of the map may differ; a menu shown keeps nearly every pixel of it.
    after_load.with_menu += same * 10 > shown.size() * 9 ? 1 : 0;
}

// A game saved from the options menu, then loaded from it (OPT, LOAD GAME, the slot, DONE by Return): no frame
// presented once the game is loaded shows the options menu over the loaded map.
TEST(PlaythroughScreens, AGameLoadedFromTheOptionsMenuIsNeverShownUnderIt)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.record("hands.vcr", InputPlan().bytes());
    after_load = FramesAfterLoad {};
    static int loads = 0;
    static int saves = 0;
    loads = 0;
    saves = 0;
    display_set_print_hook([](const char* text) {
        saves += std::strcmp(text, "Game saved.") == 0 ? 1 : 0;
        if (std::strcmp(text, "Game loaded.") == 0) {
            loads++;
            after_load.loaded = true;
        }
    });
    VXW95_set_present_hook(look_at_frame);
    auto options_up = [] { return top_width() == SHELL_OPTIONS_WIDTH; };
    // The map with nothing over it (a loaded map is named as its saved copy).
    auto alone = [] {
        return obj_dude != nullptr && win_get_top_win(320, 240) == display_win
            && win_get_top_win(600, 360) == display_win;
    };
    Hands hands(play);
    new_game(hands)
        .tap(SDL_SCANCODE_O).until(options_up).passes(5).tap(SDL_SCANCODE_S)
        .until([] { return top_width() == 640; }).passes(10).tap(SDL_SCANCODE_RETURN)
        .until([] { return win_width(win_get_top_win(180, 140)) != 640; }).passes(5).tap(SDL_SCANCODE_RETURN)
        .until([] { return saves == 1; })
        .until(alone).passes(20)
        .tap(SDL_SCANCODE_O).until(options_up).passes(5)
        .then([] {
            after_load.menu = menu_area();
            return true;
        })
        .tap(SDL_SCANCODE_L)
        .until([] { return top_width() == 640; }).passes(10).tap(SDL_SCANCODE_RETURN)
        .until([] { return loads == 1; })
        .until(alone).passes(60)
        .then([] {
            after_load.watch = false;
            return true;
        });
    leave(hands);
    play.observe([&] { hands.tick(); });
    EXPECT_EQ(play.run(40000), 0);
    VXW95_set_present_hook(nullptr);
    display_set_print_hook(nullptr);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    EXPECT_EQ(loads, 1);
    EXPECT_GT(after_load.frames, 60);
    EXPECT_EQ(after_load.with_menu, 0) << "frames after the load showed the options menu";
}

} // namespace
