// The end-game slideshow and closing movie on the sample data set: the pan's plan and fades for any width,
// subtitle timing, the slides the global variables choose, keys ending a step, the silent time limit, the
// subtitles drawn and capped, the language folder, and the closing movie by gender.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/stat.h"
#include "game/shell/display.h"
#include "game/shell/endgame.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gconfig.h"
#include "game/shell/text_object.h"
#include "game/sound/gmovie.h"
#include "game/sound/gsound.h"
#include "game/scripts/scripts.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/palette.h"
#include "int/movie.h"
#include "platform.h"
#include "plib/color/color.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/art_writer.h"
#include "support/shell_game.h"
#include "support/shell_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

TEST(EndgamePan, PlanAndFadesHoldForAnyWidth)
{
    struct Case {
        int width;
        int speech_ms;
        int distance;
        int fade;
        int delay;
    } cases[] = {
        {1280, 0, 640, 160, 16},
        {1280, 5120, 640, 160, 16},     // not above 8 x D: the plain pace
        {1280, 10000, 640, 160, 23},    // (10000 + 320 x 16) / 640
        {1920, 0, 1280, 320, 16},
        {800, 0, 160, 40, 16},
        {643, 100000, 3, 0, 33338},
        {640, 10000, 0, 0, 16},
        {300, 10000, 0, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EndgamePan pan = endgame_pan_plan(c.width, c.speech_ms);
        EXPECT_EQ(pan.distance, c.distance);
        EXPECT_EQ(pan.fade, c.fade);
        EXPECT_EQ(pan.delay, c.delay);
    }

    // 1280 wide: in over the first 160 steps, out over the last 160.
    EndgamePan pan = endgame_pan_plan(1280, 0);
    const int levels[][2] = {{0, 0}, {80, 80}, {160, 160}, {320, 160}, {480, 160}, {560, 80}, {639, 1}, {640, 0}};
    for (const auto& l : levels) {
        EXPECT_EQ(endgame_pan_level(pan, l[0]), l[1]) << l[0];
    }
    // Wider: full brightness all the way between the fades, never a negative scale.
    EndgamePan wide = endgame_pan_plan(1920, 0);
    for (int position : {320, 640, 960}) {
        EXPECT_EQ(endgame_pan_level(wide, position), 320) << position;
    }
    EXPECT_EQ(endgame_pan_level(wide, 1120), 160);
    EXPECT_EQ(endgame_pan_level(wide, 1280), 0);
    // Narrower: it fades out at its own end.
    EndgamePan narrow = endgame_pan_plan(800, 0);
    EXPECT_EQ(endgame_pan_level(narrow, 140), 20);
    EXPECT_EQ(endgame_pan_level(narrow, 160), 0);
}

TEST(EndgameSubtitles, EndTimesAddUpTruncatedShares)
{
    const int lengths[] = {10, 0, 25, 3};
    uint32_t times[4] = {};
    endgame_subtitle_end_times(lengths, 4, 0.08, times);
    EXPECT_EQ(times[0], 800u);
    EXPECT_EQ(times[1], 800u);
    EXPECT_EQ(times[2], 2800u);
    EXPECT_EQ(times[3], 3040u);
    // Each share is truncated before it is added: 3 x 333.33 ms is 999 each, not 1000 in the sum.
    const int thirds[] = {1, 1, 1};
    endgame_subtitle_end_times(thirds, 3, 1.0 / 3.0, times);
    EXPECT_EQ(times[2], 999u);
}

// Of each line with a colon, the text after the first one; at most 50, each from a line of at most 255
// characters.
TEST(EndgameSubtitles, AFileGivesTheTextAfterEachLinesFirstColon)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> subtitles;
    };
    std::string sixty;
    for (int i = 0; i < 60; i++) {
        sixty += std::to_string(i) + ":" + std::to_string(i) + "\n";
    }
    std::vector<std::string> fifty;
    for (int i = 0; i < 50; i++) {
        fifty.push_back(std::to_string(i));
    }
    const std::string wide(300, 'w');
    const Case cases[] = {
        {"empty", "", {}},
        {"lines without a colon left out", "no colon\n\n1:kept\r\nnone", {"kept"}},
        {"the first colon splits", "1:a:b\n:\n2:", {"a:b", "", ""}},
        {"an overlong line", "3:" + wide + "\n4:next", {wide.substr(0, 253), "next"}},
        {"a colon past the limit", wide + ":lost\n5:next", {"next"}},
        {"the first fifty", sixty, fifty},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(endgame_read_subtitles(reinterpret_cast<const unsigned char*>(c.text.data()), c.text.size()),
                  c.subtitles)
            << c.what;
    }
}

// Sample palette entries of the end-game art (the colour table's cube: 37 + 36r + 6g + b).
constexpr int cube(int r, int g, int b)
{
    return 37 + r * 36 + g * 6 + b;
}
enum Shown { SHOWN_OTHER, SHOWN_PANORAMA, SHOWN_TOWN, SHOWN_GUARD };

std::function<void()> on_frame;
void call_on_frame()
{
    if (on_frame) {
        on_frame();
    }
}
const EndgameTestHooks kHooks = {call_on_frame};

class Endgame : public ShellGame {
protected:
    static void SetUpTestSuite()
    {
        ShellGame::SetUpTestSuite();
        std::filesystem::create_directories(dir->join("data/text/english/cuts"));
        std::ofstream many(dir->join("data/text/english/cuts/nar_6.txt"));
        for (int i = 0; i < 60; i++) {
            many << i << ":line " << i << "\n";
        }
    }
    void SetUp() override
    {
        ShellGame::SetUp();
        endgame_set_test_hooks(&kHooks);
        on_frame = nullptr;
    }
    void TearDown() override
    {
        on_frame = nullptr;
        ShellGame::TearDown();
    }
    static const unsigned char* picture()
    {
        return win_get_buf(win_get_top_win(screenGetWidth() / 2, screenGetHeight() / 2));
    }
    static Shown shown()
    {
        int pixel = picture()[400 * 640 + 5];
        if (pixel == cube(3, 2, 1)) {
            return SHOWN_PANORAMA;
        }
        if (pixel == cube(2, 2, 1)) {
            return SHOWN_TOWN;
        }
        if (pixel == cube(1, 2, 1)) {
            return SHOWN_GUARD;
        }
        return SHOWN_OTHER;
    }
    // White pixels on the picture's bottom 40 rows: the subtitles.
    static int subtitle_ink()
    {
        int ink = 0;
        for (int y = 440; y < 480; y++) {
            for (int x = 0; x < 640; x++) {
                ink += picture()[y * 640 + x] == colorTable[0x7FFF] ? 1 : 0;
            }
        }
        return ink;
    }
    // Runs the slideshow; each step is ended by a key on its frame `stop_at` (0: none) and its frames are
    // recorded in order.
    std::vector<Shown> slideshow(int stop_at, const std::function<void(Shown, int)>& look = nullptr)
    {
        std::vector<Shown> steps;
        int frame = 0;
        on_frame = [&] {
            Shown now = shown();
            if (steps.empty() || steps.back() != now || frame == -1) {
                steps.push_back(now);
                frame = 0;
            }
            frame++;
            if (look) {
                look(now, frame);
            }
            if (frame == stop_at) {
                driver.key_tap(SDL_SCANCODE_SPACE);
                frame = -1;
            }
        };
        endgame_slideshow();
        on_frame = nullptr;
        return steps;
    }
};

// The global variables choose each picture step's slide; steps 4, 6 and 8 always show one.
TEST_F(Endgame, GlobalVariablesChooseTheSlides)
{
    struct Case {
        int var;
        int value;
        int step;
        int art;
    } cases[] = {
        {0, 0, 2, -1},   {308, 1, 2, 314}, {308, 2, 2, 315}, {308, 3, 2, -1},
        {0, 0, 3, -1},   {315, 7, 3, 316},
        {0, 0, 4, 311},  {322, 1, 4, 317}, {322, 2, 4, 311},
        {0, 0, 5, -1},   {329, 1, 5, 318},
        {0, 0, 6, 312},  {343, 1, 6, 319},
        {350, 2, 7, 320}, {350, 1, 7, -1},
        {0, 0, 8, 313},  {357, 2, 8, 321},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.var << "=" << c.value << " step " << c.step);
        if (c.var != 0) {
            ASSERT_EQ(game_set_global_var(c.var, c.value), 0);
        }
        const char* narration = nullptr;
        EXPECT_EQ(endgame_step_picture(c.step, &narration), c.art);
        EXPECT_EQ(narration != nullptr, c.art != -1);
        if (c.var != 0) {
            game_set_global_var(c.var, 0);
        }
    }
    // The threshold follows the other variable.
    game_set_global_var(329, 3);
    game_set_global_var(336, 3);
    EXPECT_EQ(endgame_step_picture(5, nullptr), -1);
    game_set_global_var(336, 2);
    EXPECT_EQ(endgame_step_picture(5, nullptr), 318);
}

TEST_F(Endgame, TheSampleShowsPanTwoSlidesAndPanBackThenClearsTheEndVariable)
{
    game_set_global_var(299, 5);
    EXPECT_EQ(slideshow(3), (std::vector<Shown>{SHOWN_PANORAMA, SHOWN_TOWN, SHOWN_GUARD, SHOWN_PANORAMA}));
    EXPECT_EQ(game_get_global_var(299), 0);

    // Another variable changes step 6's picture to one the sample set lacks: that step is skipped.
    game_set_global_var(343, 1);
    EXPECT_EQ(slideshow(3), (std::vector<Shown>{SHOWN_PANORAMA, SHOWN_TOWN, SHOWN_PANORAMA}));
}

TEST_F(Endgame, APanFadesInAndOutAndAKeyStopsIt)
{
    gsound_speech_disable();
    std::vector<int> levels;
    int pans = 0;
    int frames_of_second_pan = 0;
    slideshow(0, [&](Shown now, int frame) {
        if (now != SHOWN_PANORAMA) {
            if (pans == 1) {
                pans = 2;
            }
            driver.key_tap(SDL_SCANCODE_SPACE);
            return;
        }
        if (frame == 1) {
            pans++;
        }
        if (pans == 1) {
            levels.push_back(current_palette[3 * 54 + 2]); // the sky's blue
        } else {
            frames_of_second_pan++;
            if (frame == 10) {
                driver.key_tap(SDL_SCANCODE_SPACE);
            }
        }
    });
    // The whole pan: one frame a position, black at both ends, full between the fades.
    ASSERT_EQ(levels.size(), 641u);
    int full = cmap[3 * 54 + 2];
    ASSERT_GT(full, 0);
    EXPECT_EQ(levels[0], 0);
    EXPECT_EQ(levels[80], full * 80 / 160);
    EXPECT_EQ(levels[160], full);
    EXPECT_EQ(levels[320], full);
    EXPECT_EQ(levels[480], full);
    EXPECT_EQ(levels[560], full * 80 / 160);
    EXPECT_EQ(levels[640], 0);
    // The key on the way back ends it at that frame.
    EXPECT_EQ(frames_of_second_pan, 10);
}

TEST_F(Endgame, WithoutNarrationOrSubtitlesASlideShowsForThreeSeconds)
{
    gsound_speech_disable();
    uint32_t first = 0;
    uint32_t last = 0;
    int frames = 0;
    slideshow(0, [&](Shown now, int frame) {
        if (now != SHOWN_TOWN) {
            driver.key_tap(SDL_SCANCODE_SPACE);
            return;
        }
        if (frame == 1) {
            first = driver.now();
        }
        last = driver.now();
        frames++;
    });
    ASSERT_GT(frames, 0);
    EXPECT_GE(last - first, 3000u - 20u);
    EXPECT_LT(last - first, 3000u);
}

TEST_F(Endgame, SubtitlesShowInWhiteAtTheBottomAtMostFiftyAndOnlyFromAPlainLanguage)
{
    gsound_speech_disable();
    config_set_value(&game_config, "preferences", "subtitles", 1);
    int town_subtitles = -1;
    int guard_subtitles = -1;
    int town_ink = 0;
    slideshow(2, [&](Shown now, int) {
        if (now == SHOWN_TOWN) {
            town_subtitles = endgame_subtitle_count();
            town_ink += subtitle_ink();
        } else if (now == SHOWN_GUARD) {
            guard_subtitles = endgame_subtitle_count();
        }
    });
    EXPECT_EQ(town_subtitles, 1);
    EXPECT_GT(town_ink, 0);
    EXPECT_EQ(guard_subtitles, 50) << "the 60 lines of the patched file";

    for (const char* language : {"../english", "english/..", "eng\\lish"}) {
        SCOPED_TRACE(language);
        config_set_string(&game_config, "system", "language", language);
        town_subtitles = -1;
        town_ink = 0;
        slideshow(2, [&](Shown now, int) {
            if (now == SHOWN_TOWN) {
                town_subtitles = endgame_subtitle_count();
                town_ink += subtitle_ink();
            }
        });
        EXPECT_EQ(town_subtitles, 0);
        EXPECT_EQ(town_ink, 0);
    }
}

// Each line of a subtitle on a black box as wide as the line without its trailing blank, centred, the lines
// stacked so that the last ends at the picture's foot; nothing drawn elsewhere.
TEST_F(Endgame, SubtitleLinesAreCentredOnTheirOwnWidthsAboveTheFoot)
{
    int old_font = text_curr();
    text_font(101);
    const std::string texts[] = {
        "The road behind you is long.",
        "i",
        "A subtitle far wider than the picture's five hundred and forty pixels for its words, which breaks after a "
        "blank into lines of different widths, and then once more.",
    };
    const unsigned char ground = colorTable[0] == 0x55 ? 0x56 : 0x55;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::vector<unsigned char> picture(640 * 480, ground);
        endgame_draw_subtitle(text.c_str(), picture.data());
        short starts[64];
        short count = 0;
        ASSERT_EQ(word_wrap(text.c_str(), 540, starts, &count), 0);
        int lines = count - 1;
        int h = text_height();
        for (int y = 0; y < 480; y++) {
            int line = lines - (480 - y + h - 1) / h;
            int left = 640;
            int right = -1;
            for (int x = 0; x < 640; x++) {
                if (picture[y * 640 + x] != ground) {
                    left = std::min(left, x);
                    right = x;
                }
            }
            if (line < 0) {
                ASSERT_EQ(right, -1) << "row " << y;
                continue;
            }
            std::string part = text.substr(starts[line], starts[line + 1] - starts[line]);
            part.erase(part.find_last_not_of(' ') + 1);
            int w = text_width(part.c_str());
            ASSERT_EQ(left, (640 - w) / 2) << "row " << y;
            ASSERT_EQ(right, left + w - 1) << "row " << y;
        }
    }
    text_font(old_font);
}

// Subtitles end a slide on their own clock when there is no narration: a fixed 0.08 s a character.
TEST_F(Endgame, SilentSubtitlesEndTheSlideAtTheirOwnPace)
{
    gsound_speech_disable();
    config_set_value(&game_config, "preferences", "subtitles", 1);
    uint32_t first = 0;
    uint32_t last = 0;
    slideshow(0, [&](Shown now, int frame) {
        if (now != SHOWN_TOWN) {
            driver.key_tap(SDL_SCANCODE_SPACE);
            return;
        }
        if (frame == 1) {
            first = driver.now();
        }
        last = driver.now();
    });
    // "The town holds, for now." is 24 characters: 1920 ms, then the frames that notice the end.
    uint32_t expected = 24 * 80;
    EXPECT_GE(last - first, expected - 20);
    EXPECT_LE(last - first, expected + 3 * 16);
}

TEST_F(Endgame, TheClosingMovieGoesByGenderThenTheMainMenu)
{
    for (int gender : {0, 1}) {
        SCOPED_TRACE(gender);
        gmovie_reset();
        ASSERT_NE(obj_dude, nullptr);
        stat_set_base(obj_dude, STAT_GENDER, gender);
        game_user_wants_to_quit = 0;
        // One key ends the movie, the next the credits.
        driver.key_tap(SDL_SCANCODE_SPACE);
        driver.key_tap(SDL_SCANCODE_SPACE);
        endgame_movie();
        EXPECT_EQ(gmovie_has_been_played(8), gender == 0);
        EXPECT_EQ(gmovie_has_been_played(9), gender == 1);
        EXPECT_EQ(game_user_wants_to_quit, QUIT_REQUEST_MAIN_MENU);
    }
}

// The sample map's area trigger asks for the slideshow when the player steps on it, and only the player; the
// game loop's request service then plays it, and the closing movie after it ends the game.
TEST_F(Endgame, TheSampleMapsTriggerStartsTheSlideshow)
{
    char name[] = "S13ENT.MAP";
    ASSERT_EQ(map_load(name), 0);
    scr_enable(); // as the game loop runs them
    obj_turn_on(obj_dude, nullptr); // shown, as a new game does
    gsound_speech_disable();
    int frames = 0;
    on_frame = [&] {
        frames++;
        driver.key_tap(SDL_SCANCODE_SPACE);
    };
    Object* guard = nullptr;
    for (Object* o = obj_find_first_at(0); o != nullptr; o = obj_find_next_at()) {
        if (o->pid == 0x1000002) {
            guard = o;
        }
    }
    ASSERT_NE(guard, nullptr);
    scr_chk_spatials_in(guard, sample::SAMPLE_ENDGAME_TILE, 0);
    scripts_check_state();
    EXPECT_EQ(frames, 0);
    scr_chk_spatials_in(obj_dude, sample::SAMPLE_ENDGAME_TILE - 1, 0);
    scripts_check_state();
    EXPECT_EQ(frames, 0);
    game_user_wants_to_quit = 0;
    gmovie_reset();
    scr_chk_spatials_in(obj_dude, sample::SAMPLE_ENDGAME_TILE, 0);
    scripts_check_state();
    EXPECT_GT(frames, 0);
    // Then the closing movie and the credits, and the game ends for the main menu.
    EXPECT_TRUE(gmovie_has_been_played(8));
    EXPECT_EQ(game_user_wants_to_quit, QUIT_REQUEST_MAIN_MENU);
    game_user_wants_to_quit = 0;
}

// The trigger's hexagon is marked by the sigil lying on it: flat, in nobody's way, and named and described
// when looked at and examined, so a player knows what stepping into it does.
TEST_F(Endgame, TheSampleMapsSigilMarksTheTriggerAndBlocksNoStep)
{
    char name[] = "S13ENT.MAP";
    ASSERT_EQ(map_load(name), 0);
    Object* sigil = nullptr;
    for (Object* o = obj_find_first_at(0); o != nullptr; o = obj_find_next_at()) {
        if (o->id == sample::SAMPLE_ENDGAME_SIGIL_ID) {
            sigil = o;
        }
    }
    ASSERT_NE(sigil, nullptr);
    EXPECT_EQ(sigil->tile, sample::SAMPLE_ENDGAME_TILE);
    EXPECT_NE(sigil->flags & OBJECT_FLAT, 0u);
    EXPECT_EQ(obj_blocking_at(obj_dude, sample::SAMPLE_ENDGAME_TILE, 0), nullptr);
    static std::vector<std::string> printed;
    printed.clear();
    display_set_print_hook([](const char* text) { printed.emplace_back(text); });
    obj_look_at(obj_dude, sigil);
    obj_examine(obj_dude, sigil);
    display_set_print_hook(nullptr);
    const std::vector<std::string> expected = {"You see: Road's end.",
        "A ring of stones round a glowing sigil, where the long road ends. Step into it to end your story."};
    EXPECT_EQ(printed, expected);
}

// The end of the story goes from the last slide to the closing movie in the dark: no wait on the way shows the
// map (the window on top at the screen's centre) in any colour but black.
InputDriver* map_watch = nullptr;
bool slides_began = false;
bool closing_started = false;
int map_waits_lit = 0;
int map_waits_dark = 0;

TEST_F(Endgame, TheMapStaysDarkBetweenTheLastSlideAndTheClosingMovie)
{
    char name[] = "S13ENT.MAP";
    ASSERT_EQ(map_load(name), 0);
    obj_turn_on(obj_dude, nullptr);
    gsound_speech_disable();
    // The map fading out before the first slide is the slideshow's start, not what this watches.
    on_frame = [&] {
        slides_began = true;
        driver.key_tap(SDL_SCANCODE_SPACE);
    };
    map_watch = &driver;
    slides_began = false;
    closing_started = false;
    map_waits_lit = 0;
    map_waits_dark = 0;
    movieSetFunc([](int) { closing_started = true; }, nullptr);
    platform_set_clock([] { return map_watch->now(); }, [](uint32_t ms) {
        map_watch->advance(ms);
        bool map_on_top = win_get_top_win(screenGetWidth() / 2, screenGetHeight() / 2) == display_win;
        if (!slides_began || closing_started || !map_on_top) {
            return;
        }
        const unsigned char* shown = getSystemPalette();
        bool black = std::all_of(shown, shown + 768, [](unsigned char c) { return c == 0; });
        (black ? map_waits_dark : map_waits_lit)++;
    });
    gmovie_reset();
    scripts_request_endgame_slideshow();
    scripts_check_state();
    movieSetFunc(nullptr, nullptr);
    map_watch = nullptr;
    EXPECT_TRUE(closing_started);
    EXPECT_TRUE(gmovie_has_been_played(8));
    EXPECT_EQ(map_waits_lit, 0);
    // The closing sequence's pause before the movie passes over the dark map.
    EXPECT_GT(map_waits_dark, 0);
    game_user_wants_to_quit = 0;
}

// A panorama no wider than the screen shows as a still picture; nothing divides by its pan's length.
class EndgameNarrow : public Endgame {
protected:
    static void SetUpTestSuite()
    {
        Endgame::SetUpTestSuite();
        std::filesystem::create_directories(dir->join("data/art/intrface"));
        FrmSpec spec;
        FrameSpec frame;
        frame.width = 300;
        frame.height = 200;
        frame.pixels.assign(300 * 200, static_cast<uint8_t>(cube(3, 2, 1)));
        spec.stored.push_back({frame});
        std::vector<uint8_t> bytes = frm_bytes(spec);
        std::ofstream(dir->join("data/" + interface_art_path(327)), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(EndgameNarrow, ANarrowPanoramaShowsCentredAsAPicture)
{
    gsound_speech_disable();
    int centre = -1;
    int corner = -1;
    std::vector<Shown> steps = slideshow(2, [&](Shown now, int) {
        if (now == SHOWN_OTHER) {
            centre = picture()[240 * 640 + 320];
            corner = picture()[10 * 640 + 10];
        }
    });
    EXPECT_EQ(steps, (std::vector<Shown>{SHOWN_OTHER, SHOWN_TOWN, SHOWN_GUARD, SHOWN_OTHER}));
    EXPECT_EQ(centre, cube(3, 2, 1));
    EXPECT_EQ(corner, colorTable[0]);
}

} // namespace
