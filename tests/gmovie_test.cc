// Game movies and movie palette effects: the movie table played in a running window system from a
// scratch directory, effect files beside the movies, subtitles by entry and preference, played flags.
#include "game/sound/gmovie.h"
#include "game/sound/moviefx.h"

#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/shell/game_main.h"
#include "game/shell/gconfig.h"
#include "game/sound/gsound.h"
#include "game/world/palette.h"
#include "int/movie.h"
#include "int/sound.h"
#include "plib/color/color.h"
#include "support/acm_writer.h"
#include "int/window.h"
#include "plib/db/db.h"
#include "plib/vxw/mouse.h"
#include "support/debug_capture.h"
#include "support/mve_writer.h"
#include "support/scratch.h"
#include "support/managed_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace drovane;
using namespace drovane::test;

namespace {

// A small movie of count frames with a palette on its first.
std::vector<uint8_t> small_movie(int count)
{
    std::vector<uint8_t> palette(768);
    for (size_t i = 0; i < palette.size(); i++) {
        palette[i] = static_cast<uint8_t>(i % 64);
    }
    MveWriter w;
    w.beginChunk();
    w.videoSetup(2, 2);
    w.endChunk();
    for (int f = 0; f < count; f++) {
        std::vector<uint8_t> pixels(16 * 16, static_cast<uint8_t>(f + 1));
        w.beginChunk();
        if (f == 0) {
            w.palette(0, palette);
        }
        w.frame(mve_pack_blocks(mve_frame_blocks(pixels, 16, 16)), 2, 2);
        w.showFrame(0, f == 0 ? 256 : 0);
        w.endChunk();
    }
    w.beginChunk();
    w.endMovie();
    w.endChunk();
    return w.bytes();
}

std::vector<unsigned char> source_colours()
{
    std::vector<unsigned char> p(768);
    for (size_t i = 0; i < p.size(); i++) {
        p[i] = static_cast<unsigned char>((i * 7) % 64);
    }
    return p;
}

class GMovieTest : public testing::Test {
protected:
    std::unique_ptr<ManagedWinSystem> win;

    void SetUp() override
    {
        ASSERT_TRUE(config_init(&game_config));
        config_set_string(&game_config, "system", "language", "english");
        configSetBool(&game_config, "preferences", "subtitles", false);
        win = std::make_unique<ManagedWinSystem>();
        initMovie();
        moviefx_init();
        ASSERT_EQ(gmovie_init(), 0);
        game_user_wants_to_quit = 0;
    }
    void TearDown() override
    {
        moviefx_reset();
        movieClose();
        movieSetSubtitleFunc(nullptr);
        win.reset();
        config_exit(&game_config);
        game_user_wants_to_quit = 0;
    }
    // Files are written relative to the window system's scratch directory, the working directory.
    void file(const std::string& relative, const std::string& text) { ASSERT_TRUE(write_file(relative, text)); }
    void file(const std::string& relative, const std::vector<uint8_t>& bytes) { ASSERT_TRUE(write_file(relative, bytes)); }
};

TEST_F(GMovieTest, FadesFollowTheirFramesAndTheLaterListedEffectWins)
{
    file("art/cuts/fx.cfg",
        "[info]\ntotal_effects=3\neffect_frames=20,40,45\n"
        "[20]\nfade_type=IN\nfade_color=0,0,0\nfade_steps=10\n"
        "[40]\nfade_type=out\nfade_color=63,63,63\nfade_steps=10\n"
        "[45]\nfade_type=in\nfade_color=10,20,30\nfade_steps=2\n");
    ASSERT_EQ(moviefx_start("art\\cuts\\fx.mve"), 0);
    std::vector<unsigned char> s = source_colours();
    moviefx_palette_func(s.data(), 0, 255);
    EXPECT_EQ(std::memcmp(current_palette, s.data(), 768), 0) << "outside effects the movie's palette shows";

    struct Case {
        int frame;
        int (*expect)(int s, int i);
    } cases[] = {
        { 20, [](int s, int) { return s / 10; } },                   // 0 - (0 - S) x 1 / 10
        { 29, [](int s, int) { return s; } },
        { 40, [](int s, int) { return s - (s - 63) / 10; } },
        { 49, [](int, int) { return 63; } },
        { 45, [](int s, int i) { int c = 10 + 10 * (i % 3); return c - (c - s) / 2; } },
    };
    for (const Case& c : cases) {
        ASSERT_EQ(moviefx_callback_func(c.frame), 1) << c.frame;
        for (int i = 0; i < 768; i++) {
            ASSERT_EQ(current_palette[i], c.expect(s[static_cast<size_t>(i)], i)) << c.frame << " " << i;
        }
    }
    // Inside a fade the movie's own palette changes are held back; after it they show again.
    std::vector<unsigned char> other(768, 33);
    moviefx_palette_func(other.data(), 0, 255);
    EXPECT_NE(current_palette[0], 33);
    EXPECT_EQ(moviefx_callback_func(30), 0);
    moviefx_palette_func(other.data(), 0, 255);
    EXPECT_EQ(current_palette[0], 33);
    EXPECT_EQ(moviefx_stop(), 0);
}

TEST_F(GMovieTest, EffectFilesThatGiveNoEffectPlayWithout)
{
    file("art/cuts/first.cfg", "[info]\ntotal_effects=1\neffect_frames=1\n[1]\nfade_type=in\nfade_color=0,0,0\nfade_steps=4\n");
    file("art/cuts/odd.cfg", "[info]\ntotal_effects=2\neffect_frames=3,4\n[3]\nfade_type=sideways\nfade_color=0,0,0\n"
                             "fade_steps=4\n[4]\nfade_type=in\nfade_steps=4\n");
    file("art/cuts/huge.cfg", "[info]\ntotal_effects=2000000000\neffect_frames=3,4\n");
    EXPECT_EQ(moviefx_start("art\\cuts\\none.mve"), -1);
    EXPECT_EQ(moviefx_start("art\\cuts\\odd.mve"), -1) << "an unknown type and a missing colour";
    EXPECT_EQ(moviefx_start("art\\cuts\\huge.mve"), -1);
    EXPECT_EQ(moviefx_start(nullptr), -1);

    // An effect from frame 1 produces the first palette itself.
    std::memset(current_palette, 9, 768);
    ASSERT_EQ(moviefx_start("art\\cuts\\first.mve"), 0);
    std::vector<unsigned char> s = source_colours();
    moviefx_palette_func(s.data(), 0, 255);
    EXPECT_EQ(current_palette[3], 9);
    EXPECT_EQ(moviefx_callback_func(1), 1);
    EXPECT_EQ(current_palette[3], s[3] / 4);
    EXPECT_EQ(moviefx_init(), -1) << "once";
}

// Frame numbers and steps come from the file: effects at the ends of the int range and fades of millions of
// steps stay well defined.
TEST_F(GMovieTest, EffectsAtTheEndsOfTheFrameNumbersAndLongFades)
{
    file("art/cuts/edges.cfg",
        "[info]\ntotal_effects=3\neffect_frames=2147483640,-2147483648,-1000000000\n"
        "[2147483640]\nfade_type=in\nfade_color=0,0,0\nfade_steps=100\n"
        "[-2147483648]\nfade_type=out\nfade_color=63,63,63\nfade_steps=0\n"
        "[-1000000000]\nfade_type=out\nfade_color=63,63,63\nfade_steps=2000000000\n");
    ASSERT_EQ(moviefx_start("art\\cuts\\edges.mve"), 0);
    std::vector<unsigned char> s(768, 13);
    moviefx_palette_func(s.data(), 0, 255);

    EXPECT_EQ(moviefx_callback_func(2147483639), 0);
    ASSERT_EQ(moviefx_callback_func(2147483647), 1) << "the fade runs on to the last frame number";
    EXPECT_EQ(current_palette[0], 13 * 8 / 100);
    EXPECT_EQ(moviefx_callback_func(-2147483647 - 1), 0) << "no steps, no frames";
    // Halfway through two thousand million steps: 13 + 50 x 1000000001 / 2000000000.
    ASSERT_EQ(moviefx_callback_func(0), 1);
    EXPECT_EQ(current_palette[0], 13 + 25);
    ASSERT_EQ(moviefx_callback_func(999999999), 1);
    EXPECT_EQ(current_palette[0], 63);
    EXPECT_EQ(moviefx_callback_func(1000000000), 0);
}

TEST_F(GMovieTest, PlayedFlagsSubtitlePathsAndSaving)
{
    EXPECT_STREQ(gmovie_subtitle_func("art\\cuts\\intro.mve"), "text\\english\\cuts\\intro.SVE");
    EXPECT_STREQ(gmovie_subtitle_func("plain"), "text\\english\\cuts\\plain.SVE");
    config_set_string(&game_config, "system", "language", "german");
    EXPECT_STREQ(gmovie_subtitle_func("a.b\\c.d.mve"), "text\\german\\cuts\\c.d.SVE");

    EXPECT_EQ(gmovie_play(2, 0), -1) << "missing movie";
    EXPECT_FALSE(gmovie_has_been_played(2));
    file("art/cuts/intro.mve", small_movie(2));
    game_user_wants_to_quit = 1; // cut short at once: still counts as played
    EXPECT_EQ(gmovie_play(2, 0), 0);
    EXPECT_TRUE(gmovie_has_been_played(2));
    EXPECT_FALSE(gmovie_has_been_played(3));
    EXPECT_FALSE(gmovie_has_been_played(14));

    DB_FILE* out = db_fopen("flags.sav", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(gmovie_save(out), 0);
    db_fclose(out);
    gmovie_reset();
    EXPECT_FALSE(gmovie_has_been_played(2));
    DB_FILE* in = db_fopen("flags.sav", "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(gmovie_load(in), 0);
    db_fclose(in);
    EXPECT_TRUE(gmovie_has_been_played(2));

    file("short.sav", std::vector<uint8_t>(13, 1));
    in = db_fopen("short.sav", "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(gmovie_load(in), -1);
    db_fclose(in);
}

TEST_F(GMovieTest, MoviesPlayToTheirEndWithSubtitlesByEntry)
{
    struct Case {
        int index;
        const char* name;
        bool subtitles;
    } cases[] = {
        { 11, "rig", true },     // always subtitled when its file exists
        { 3, "waking", false },  // only with the preference on
    };
    for (const Case& c : cases) {
        file(std::string("art/cuts/") + c.name + ".mve", small_movie(3));
        file(std::string("text/english/cuts/") + c.name + ".SVE", std::string("1:Hello\n"));
        DebugCapture log;
        EXPECT_EQ(gmovie_play(c.index, 0), 0);
        EXPECT_NE(log.text().find("Frames 3"), std::string::npos) << c.name << log.text();
        EXPECT_EQ(log.text().find("Read 1 subtitles") != std::string::npos, c.subtitles) << c.name;
        EXPECT_TRUE(gmovie_has_been_played(c.index));
        EXPECT_FALSE(moviePlaying());
    }
    configSetBool(&game_config, "preferences", "subtitles", true);
    DebugCapture log;
    EXPECT_EQ(gmovie_play(3, 0), 0);
    EXPECT_NE(log.text().find("Read 1 subtitles"), std::string::npos);
}

// Frames the movie has shown (counted by the capture hook) and what to do at each.
int shownFrames = 0;
std::function<void(int)> atFrame;

void countFrame(unsigned char*, int, int, int, int, int, int, int)
{
    shownFrames++;
    if (atFrame) {
        atFrame(shownFrames);
    }
}

// A key, a mouse press (its release stays silent after the hand-over) or a finger lifted ends the movie at the
// next pass; a movie nobody touches plays all its 30 frames, also after the click that started it.
TEST_F(GMovieTest, AKeyAClickOrATouchEndsTheMovie)
{
    file("art/cuts/intro.mve", small_movie(30));
    InputDriver& input = win->sys.input();
    struct Case {
        const char* name;
        std::function<void(int)> act;
        int frames;
    };
    const Case cases[] = {
        { "untouched", nullptr, 30 },
        { "key", [&](int f) { if (f == 3) input.key_tap(SDL_SCANCODE_SPACE); }, 3 },
        { "click", [&](int f) { if (f == 3) input.mouse_left(true); if (f == 5) input.mouse_left(false); }, 3 },
        { "press held", [&](int f) { if (f == 3) input.mouse_left(true); }, 3 },
        { "touch", [&](int f) { if (f == 3) input.finger_down(1, 0.5f, 0.5f); if (f == 4) input.finger_up(1, 0.5f, 0.5f); }, 4 },
    };
    movieSetCaptureFrameFunc(countFrame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shownFrames = 0;
        atFrame = c.act;
        EXPECT_EQ(gmovie_play(2, 0), 0);
        EXPECT_EQ(shownFrames, c.frames);
        EXPECT_FALSE(moviePlaying());
        input.mouse_left(false);
        input.run(2);
    }
    // The release of the click that chose the movie is still in the mouse's state when the movie hides the
    // pointer; it is no input of the movie's time, which plays to its end.
    SCOPED_TRACE("a click before");
    mouse_show();
    input.mouse_left(true);
    input.step();
    input.mouse_left(false);
    input.step();
    shownFrames = 0;
    atFrame = nullptr;
    EXPECT_EQ(gmovie_play(2, 0), 0);
    EXPECT_EQ(shownFrames, 30);
    movieSetCaptureFrameFunc(nullptr);
}

std::vector<unsigned char> paletteAtStart;
void recordStartPalette(int)
{
    unsigned char* p = getSystemPalette();
    paletteAtStart.assign(p, p + 768);
}

// Fading in goes to black before the movie's window appears, fading out back to the game's colours after it;
// the music stops, or pauses for the movie and plays on after it.
TEST_F(GMovieTest, FlagsFadeAroundTheMovieAndStopOrPauseTheMusic)
{
    config_set_string(&game_config, "sound", "initialize", "1");
    config_set_string(&game_config, "sound", "music", "1");
    config_set_string(&game_config, "sound", "music_path1", "sound\\music\\");
    config_set_string(&game_config, "sound", "music_path2", "sound\\music\\");
    std::vector<int16_t> pcm(4000, 300);
    AcmOptions options;
    options.coding = 16;
    file("sound/music/tune.ACM", acm_encode(pcm, options));
    file("art/cuts/intro.mve", small_movie(3));
    ASSERT_EQ(gsound_init(), 0);
    gsound_background_fade_set(0);

    const std::vector<unsigned char> game = source_colours();
    std::vector<unsigned char> black(768, 0);
    std::vector<unsigned char> colours(cmap, cmap + 768);
    ASSERT_NE(colours, black);
    struct Case {
        int flags;
        bool black_at_start;
        bool colours_after;
        const char* music_during; // "playing", "paused" or "none"
    };
    const Case cases[] = {
        { 0, false, false, "playing" },
        { GAME_MOVIE_FADE_IN, true, false, "playing" },
        { GAME_MOVIE_FADE_OUT, false, true, "playing" },
        { GAME_MOVIE_PAUSE_MUSIC, false, false, "paused" },
        { GAME_MOVIE_STOP_MUSIC | GAME_MOVIE_PAUSE_MUSIC, false, false, "none" },
    };
    movieSetFunc(recordStartPalette, nullptr);
    movieSetCaptureFrameFunc(countFrame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_EQ(gsound_background_play("tune", 12, 13, 16), 0);
        ASSERT_NE(gsound_background_sound(), nullptr);
        palette_set_to(game.data());
        shownFrames = 0;
        std::string during;
        atFrame = [&](int f) {
            if (f == 1) {
                Sound* music = gsound_background_sound();
                during = music == nullptr ? "none" : soundPaused(music) ? "paused" : "playing";
            }
        };
        ASSERT_EQ(gmovie_play(2, c.flags), 0);
        EXPECT_EQ(paletteAtStart, c.black_at_start ? black : game);
        std::vector<unsigned char> after(getSystemPalette(), getSystemPalette() + 768);
        EXPECT_EQ(after, c.colours_after ? colours : black);
        EXPECT_EQ(during, c.music_during);
        Sound* music = gsound_background_sound();
        if (std::string(c.music_during) == "none") {
            EXPECT_EQ(music, nullptr);
        } else {
            ASSERT_NE(music, nullptr);
            EXPECT_FALSE(soundPaused(music));
        }
        gsound_background_stop();
    }
    atFrame = nullptr;
    movieSetFunc(nullptr, nullptr);
    movieSetCaptureFrameFunc(nullptr);
    gsound_exit();
}

} // namespace
