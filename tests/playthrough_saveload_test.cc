// The play-through's saving leg: a new game on the sample map, a quick save through its screen, the game goes
// on and is left for the main menu, the menu's load screen loads the slot, and the world is the one saved. Then
// new games after a loaded game was left: each starts as the first did. And a night in the tower, saved and
// loaded from the map and from the menu, looks on the screen as it did when saved.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/base/game_time.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/perk.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/shell/display.h"
#include "game/base/game_shared.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/shell/gmouse_local.h"
#include "game/shell/loadsave.h"
#include "game/shell/text_object.h"
#include "game/world/light.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile_refresh.h"
#include "plib/color/color.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "support/playthrough.h"
#include "support/playthru_hands.h"
#include "support/playthru_input.h"
#include "support/sample_tower.h"
#include "support/sample_world.h"
#include "support/world_sample.h"
#include "support/world_state.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int16_t KEY_N = 17;
constexpr int16_t KEY_T = 23;
constexpr int16_t KEY_Y = 28;
constexpr int16_t KEY_Q = 20;
constexpr int16_t KEY_L = 15;
constexpr int16_t KEY_RETURN = 40;
constexpr int16_t KEY_F6 = 63;
constexpr int16_t KEY_RIGHT = 79;

std::string at_save;
std::string at_load;
int saves = 0;
int loads = 0;
std::vector<std::string> monitor;

TEST(PlaythroughSaveLoad, SaveGoOnQuitToTheMenuAndLoadGivesTheWorldAsSaved)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.key(30, KEY_N).key(80, KEY_T)     // a new game with the first character
        .key(140, KEY_F6)                  // quick save: its screen, the first slot
        .key(160, KEY_RETURN)              // Done: the description box
        .key(180, KEY_RETURN)              // accepted as it is
        .key(220, KEY_RIGHT)               // the game goes on: the view moves
        .key(240, KEY_Q, true).key(250, KEY_Y)   // back to the menu
        .key(300, KEY_L)                   // the menu's load screen
        .key(330, KEY_RETURN)              // the first slot
        .key(380, KEY_Q, true).key(390, KEY_Y)
        .key(440, Playthrough::KEY_ESCAPE);
    at_save.clear();
    at_load.clear();
    saves = 0;
    loads = 0;
    monitor.clear();
    display_set_print_hook([](const char* text) {
        monitor.push_back(text);
        if (std::strcmp(text, "Game saved.") == 0) {
            saves++;
            at_save = world_state_digest();
        } else if (std::strcmp(text, "Game loaded.") == 0) {
            loads++;
            at_load = world_state_digest();
        }
    });
    bool moved_after_save = false;
    play.observe([&] {
        if (saves == 1 && loads == 0 && obj_dude != nullptr && map_data.name[0] != '\0'
            && game_user_wants_to_quit == 0 && world_state_digest() != at_save) {
            moved_after_save = true;
        }
    });
    EXPECT_EQ(play.run(), 0);
    display_set_print_hook(nullptr);
    EXPECT_FALSE(play.overran()) << play.waits();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(moved_after_save);
    EXPECT_FALSE(at_save.empty());
    EXPECT_EQ(at_load, at_save);
    // The save itself reports the saved game, and the quick-save key then says it was a quick save.
    auto saved = std::find(monitor.begin(), monitor.end(), "Game saved.");
    ASSERT_NE(saved, monitor.end());
    ASSERT_NE(saved + 1, monitor.end());
    EXPECT_EQ(saved[1], "Quick save done.");
}

// ---- new games after a loaded game ----

// How a new game started: the guard's greeting, and the sword by the entrance taken by the pointer.
struct NewGameSeen {
    std::vector<std::string> greetings;  // what floated over the guard as the game began
    int texts_shown = -1;                // floating texts on the map once it is shown
    bool action_pointer = false;         // command mode, the pointer resting on the sword: its action image
    int swords_carried = -1;             // after the click on the sword
    int swords_left = -1;
};

struct NewGames {
    std::vector<uint32_t> starts;
    std::vector<NewGameSeen> seen;
};
NewGames* new_games = nullptr;

// The passes of a new game from 'n' in the main menu: 't' takes the first character, then command mode, the
// pointer onto the sword, a rest there and a click.
constexpr uint32_t kTake = 50;
constexpr uint32_t kShown = kTake + 10;
constexpr uint32_t kCommand = kTake + 15;
constexpr uint32_t kOnSword = kTake + 25;
constexpr uint32_t kRested = kTake + 50;
constexpr uint32_t kClick = kTake + 60;
constexpr uint32_t kTaken = kTake + 200;

int note_greeting(Object* object, const char* text, int font, int color, int outline_color, Rect* rect);

const TextObjectTestHooks* greeting_hooks()
{
    static const TextObjectTestHooks hooks = {note_greeting, nullptr};
    return &hooks;
}

// The game whose start the pass falls in, or -1.
int new_game_at(uint32_t pass)
{
    for (size_t i = 0; new_games != nullptr && i < new_games->starts.size(); i++) {
        if (pass >= new_games->starts[i] && pass <= new_games->starts[i] + kTaken) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int note_greeting(Object* object, const char* text, int font, int color, int outline_color, Rect* rect)
{
    int game = new_game_at(vcr_counter);
    if (game != -1 && object != nullptr && object->id == WORLD_GUARD_ID && text != nullptr) {
        new_games->seen[game].greetings.push_back(text);
    }
    text_object_set_test_hooks(nullptr);
    int result = text_object_create(object, text, font, color, outline_color, rect);
    text_object_set_test_hooks(greeting_hooks());
    return result;
}

int count_swords(bool carried)
{
    int n = 0;
    if (carried) {
        for (int i = 0; i < obj_dude->inventory.length; i++) {
            n += obj_dude->inventory.items[i].item->pid == WORLD_LAMP_PID ? obj_dude->inventory.items[i].quantity : 0;
        }
        return n;
    }
    for (Object* object = obj_find_first_at(0); object != nullptr; object = obj_find_next_at()) {
        n += object->pid == WORLD_LAMP_PID ? 1 : 0;
    }
    return n;
}

// A first new game that takes the sword and is saved, left for the menu, loaded from it and left again; then a
// second and a third new game. Each new world is the sample's fresh one: the guard greets the player as the map
// opens, and the sword lies by the entrance for the pointer to take.
TEST(PlaythroughSaveLoad, NewGamesAfterALoadedGameStartLikeTheFirst)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    int sword_x = 0;
    int sword_y = 0;
    playthru_hex_point(WORLD_LAMP_TILE, WORLD_ENTRANCE, &sword_x, &sword_y);
    sword_y -= 5;
    NewGames games;
    auto new_game = [&](uint32_t at) {
        games.starts.push_back(at);
        play.key(at, KEY_N).key(at + kTake, KEY_T);
        play.plan().point(at + kCommand - 2, 320, 240).click(at + kCommand, true);
        play.plan().point(at + kOnSword, sword_x, sword_y).click(at + kClick);
    };
    new_game(30);
    play.key(330, KEY_F6).key(350, KEY_RETURN).key(370, KEY_RETURN)   // saved with the sword carried
        .key(430, KEY_Q, true).key(440, KEY_Y)
        .key(490, KEY_L).key(520, KEY_RETURN)                          // loaded from the menu
        .key(600, KEY_Q, true).key(610, KEY_Y);                        // and left
    new_game(660);
    play.key(960, KEY_Q, true).key(970, KEY_Y);
    new_game(1010);
    play.key(1310, KEY_Q, true).key(1320, KEY_Y).key(1370, Playthrough::KEY_ESCAPE);
    games.seen.resize(games.starts.size());

    int loads_seen = 0;
    play.observe([&] {
        int game = new_game_at(vcr_counter);
        if (obj_dude == nullptr || game_user_wants_to_quit != 0) {
            return;
        }
        loads_seen += std::strncmp(map_data.name, "S13ENT.SAV", 10) == 0 && vcr_counter == 580 ? 1 : 0;
        if (game == -1 || std::strcmp(map_data.name, "S13ENT.MAP") != 0) {
            return;
        }
        NewGameSeen& seen = games.seen[game];
        uint32_t pass = vcr_counter - games.starts[game];
        if (pass == kShown) {
            seen.texts_shown = text_object_count();
        }
        if (pass == kRested) {
            seen.action_pointer = gmouse_3d_get_mode() == 1 && obj_mouse_flat != nullptr
                && obj_mouse_flat->fid == gmouse_art(282);
        }
        if (pass == kTaken) {
            seen.swords_carried = count_swords(true);
            seen.swords_left = count_swords(false);
        }
    });
    new_games = &games;
    text_object_set_test_hooks(greeting_hooks());
    EXPECT_EQ(play.run(), 0);
    text_object_set_test_hooks(nullptr);
    new_games = nullptr;
    EXPECT_FALSE(play.overran()) << play.waits();
    EXPECT_EQ(loads_seen, 1) << "the saved game was loaded";

    ASSERT_EQ(games.seen.size(), 3u);
    const NewGameSeen& first = games.seen[0];
    ASSERT_EQ(first.greetings.size(), 1u);
    EXPECT_EQ(first.greetings[0].rfind("Welcome, ", 0), 0u) << first.greetings[0];
    for (size_t i = 0; i < games.seen.size(); i++) {
        const NewGameSeen& seen = games.seen[i];
        SCOPED_TRACE("new game " + std::to_string(i + 1));
        EXPECT_EQ(seen.greetings, first.greetings);
        EXPECT_EQ(seen.texts_shown, 1) << "the greeting floats once the map shows";
        EXPECT_TRUE(seen.action_pointer);
        EXPECT_EQ(seen.swords_carried, 1);
        EXPECT_EQ(seen.swords_left, 0);
    }
}

// ---- the look of a loaded night ----

// The perk whose ranks lighten the ambient light.
constexpr int kNightPerk = 9;
// The map view: the screen above the interface bar.
constexpr int kViewWidth = 640;
constexpr int kViewHeight = 380;
// The palette entries from here on are the colour cycle's: they move on by the clock.
constexpr int kCycledEntries = 229;

// What the display shows of the map view: its palette indices, the pointer's pixels as 0, and the colours of
// the entries the cycle leaves alone.
struct ViewFrame {
    std::vector<unsigned char> pixels;
    std::vector<unsigned char> colours;
    bool operator==(const ViewFrame&) const = default;
};

ViewFrame shown_view()
{
    ViewFrame frame;
    if (gSdlSurface == nullptr || gSdlSurface->w < kViewWidth || gSdlSurface->h < kViewHeight) {
        return frame;
    }
    const auto* pixels = static_cast<const unsigned char*>(gSdlSurface->pixels);
    frame.pixels.resize(static_cast<size_t>(kViewWidth) * kViewHeight);
    for (int y = 0; y < kViewHeight; y++) {
        std::memcpy(&frame.pixels[static_cast<size_t>(y) * kViewWidth], pixels + y * gSdlSurface->pitch, kViewWidth);
    }
    if (!mouse_hidden()) {
        Rect pointer = {};
        mouse_get_rect(&pointer);
        for (int y = std::max(pointer.top, 0); y <= std::min(pointer.bottom, kViewHeight - 1); y++) {
            for (int x = std::max(pointer.left, 0); x <= std::min(pointer.right, kViewWidth - 1); x++) {
                frame.pixels[static_cast<size_t>(y) * kViewWidth + x] = 0;
            }
        }
    }
    const unsigned char* palette = getSystemPalette();
    frame.colours.assign(palette, palette + kCycledEntries * 3);
    return frame;
}

// The view's pixels that differ between two frames, or -1 when their colours differ (or one was not taken).
int pixels_apart(const ViewFrame& a, const ViewFrame& b)
{
    if (a.pixels.empty() || a.pixels.size() != b.pixels.size() || a.colours != b.colours) {
        return -1;
    }
    int apart = 0;
    for (size_t i = 0; i < a.pixels.size(); i++) {
        apart += a.pixels[i] != b.pixels[i] ? 1 : 0;
    }
    return apart;
}

// The map view redrawn part by part, in squares of `size` pixels tiling it, against the view redrawn whole: the
// pixels that differ. The view is left redrawn whole.
int parts_unlike_whole(int size)
{
    unsigned char* buf = win_get_buf(display_win);
    if (buf == nullptr) {
        return -1;
    }
    tile_refresh_display();
    const std::vector<unsigned char> whole(buf, buf + kViewWidth * kViewHeight);
    int apart = 0;
    for (int top = 0; top < kViewHeight; top += size) {
        for (int left = 0; left < kViewWidth; left += size) {
            Rect part = {left, top, std::min(left + size, kViewWidth) - 1, std::min(top + size, kViewHeight) - 1};
            tile_refresh_rect(&part, map_elevation);
            for (int y = part.top; y <= part.bottom; y++) {
                for (int x = part.left; x <= part.right; x++) {
                    apart += buf[y * kViewWidth + x] != whole[y * kViewWidth + x] ? 1 : 0;
                }
            }
        }
    }
    tile_refresh_display();
    return apart;
}

bool map_alone()
{
    return obj_dude != nullptr && win_get_top_win(320, 190) == display_win && win_get_top_win(600, 360) == display_win;
}

bool screen_up()
{
    return win_width(win_get_top_win(320, 240)) == 640 && win_get_top_win(320, 190) != display_win;
}

struct NightLoadCase {
    const char* what;
    bool from_menu;
};

// A player with the night-sight perk walks into the tower at midnight, strikes the keeper's flare and drops it,
// and saves from the save screen; the game is loaded from the map or from the main menu. The first
// frame the map shows after the load is the one shown when it was saved (the pointer and the colour cycle
// aside), and for the next 30 seconds of the program's clock nothing changes it: the light the map's scripts
// set at the load holds the perk's share as it did when saved. Nor does the view at the save change with the
// parts of it that are redrawn: each part redrawn is that part of the view redrawn whole.
TEST(PlaythroughSaveLoad, ANightInTheTowerLoadedLooksAsSaved)
{
    const NightLoadCase cases[] = {{"loaded from the map", false}, {"loaded from the main menu", true}};
    for (const NightLoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.record("hands.vcr", InputPlan().bytes());
        static int saves = 0;
        static int loads = 0;
        saves = 0;
        loads = 0;
        display_set_print_hook([](const char* text) {
            saves += std::strcmp(text, "Game saved.") == 0 ? 1 : 0;
            loads += std::strcmp(text, "Game loaded.") == 0 ? 1 : 0;
        });
        int grid_x = 0;
        int grid_y = 0;
        playthru_hex_point(sample::SAMPLE_TOWER_GRID, WORLD_ENTRANCE, &grid_x, &grid_y);
        bool lit_night = false;
        int ambient_saved = -1;
        int ambient_loaded = -1;
        int parts_apart = -1;
        ViewFrame at_save;
        ViewFrame first_loaded;
        int frames_watched = 0;
        int frames_unlike_saved = 0;
        int most_apart = 0;
        int changes = 0;
        ViewFrame last;
        bool watch = false;
        Hands hands(play);
        hands.until([] { return in_main_menu && main_menu_is_shown(); }).passes(5).tap(SDL_SCANCODE_N)
            .until([] { return !in_main_menu && !main_menu_is_shown() && screen_up(); })
            .passes(20).tap(SDL_SCANCODE_T)
            .until([] { return obj_dude != nullptr && std::strcmp(map_data.name, "S13ENT.MAP") == 0; })
            .passes(40)
            .point(grid_x, grid_y).passes(2).click()
            .until([] { return std::strcmp(map_data.name, "TOWER.MAP") == 0 && map_alone(); })
            .passes(40)
            .then([&] {
                // As a player comes there: the perk taken at the level the raider's kill gives, the keeper's
                // flare taken, struck and dropped at the player's feet, and the clock on to midnight, when the
                // tower's script darkens it.
                stat_pc_add_experience(WORLD_RAIDER_EXPERIENCE);
                Object* flare = find_map_object(sample::SAMPLE_FLARE_ID);
                lit_night = perk_add(kNightPerk) == 0 && flare != nullptr && obj_pickup(obj_dude, flare) == 0
                    && protinst_use_item(obj_dude, flare) == 0 && flare->pid == WORLD_FLARE_PID
                    && obj_drop(obj_dude, flare) == 0;
                set_game_time((game_time() / GAME_TIME_TICKS_PER_DAY + 1) * GAME_TIME_TICKS_PER_DAY);
                scr_exec_map_update_scripts();
                return true;
            })
            // The pointer rests on the interface bar, off the view.
            .point(320, 440).passes(40)
            .then([&] {
                at_save = shown_view();
                ambient_saved = light_get_ambient();
                // Squares of 7 pixels: one ends on the row where a floor square's art reaches one pixel into the
                // next square's area, just outside the flare's pool.
                parts_apart = parts_unlike_whole(7) + parts_unlike_whole(33);
                return true;
            })
            .ctrl_tap(SDL_SCANCODE_S)
            .until(screen_up).passes(10).tap(SDL_SCANCODE_RETURN)
            .until([] { return win_width(win_get_top_win(180, 140)) != 640; }).passes(5).tap(SDL_SCANCODE_RETURN)
            .until([] { return saves == 1; })
            .until(map_alone).passes(20);
        if (c.from_menu) {
            hands.ctrl_tap(SDL_SCANCODE_Q).passes(20).tap(SDL_SCANCODE_Y)
                .until([] { return in_main_menu && main_menu_is_shown(); }).passes(5).tap(SDL_SCANCODE_L);
        } else {
            hands.ctrl_tap(SDL_SCANCODE_L);
        }
        hands.until(screen_up).passes(10).tap(SDL_SCANCODE_RETURN)
            .until([] { return loads == 1; })
            .until(map_alone)
            .then([&] {
                first_loaded = shown_view();
                ambient_loaded = light_get_ambient();
                return watch = true;
            })
            .mark().since_mark(30000)
            .then([&] {
                watch = false;
                return true;
            })
            .ctrl_tap(SDL_SCANCODE_Q).passes(20).tap(SDL_SCANCODE_Y)
            .until([] { return in_main_menu && main_menu_is_shown(); }).passes(5).tap(SDL_SCANCODE_ESCAPE);
        bool ticking = false;
        play.observe([&] {
            // The seams' step waits inside the game's own code; its waits do not run the steps again.
            if (!ticking) {
                ticking = true;
                hands.tick();
                ticking = false;
            }
            if (watch && map_alone()) {
                ViewFrame now = shown_view();
                frames_watched++;
                if (!(now == at_save)) {
                    frames_unlike_saved++;
                    int apart = pixels_apart(at_save, now);
                    most_apart = apart == -1 || most_apart == -1 ? -1 : std::max(most_apart, apart);
                }
                changes += !last.pixels.empty() && !(now == last) ? 1 : 0;
                last = std::move(now);
            }
        });
        EXPECT_EQ(play.run(60000), 0);
        display_set_print_hook(nullptr);
        EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
        EXPECT_TRUE(hands.done()) << hands.at();
        ASSERT_TRUE(lit_night);
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(loads, 1);
        // Night in the tower, lightened by the perk's one rank.
        EXPECT_EQ(ambient_saved, LIGHT_AMBIENT_MIN + 6553);
        EXPECT_EQ(ambient_loaded, ambient_saved);
        EXPECT_EQ(parts_apart, 0) << "the view redrawn part by part differs from the view redrawn whole";
        ASSERT_FALSE(at_save.pixels.empty());
        EXPECT_EQ(pixels_apart(at_save, first_loaded), 0);
        EXPECT_GT(frames_watched, 100);
        EXPECT_EQ(changes, 0) << "the view changed on its own after the load";
        EXPECT_EQ(frames_unlike_saved, 0) << "most pixels apart " << most_apart << " (-1: the colours)";
    }
}

} // namespace
