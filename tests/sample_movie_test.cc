// The sample data set's intro movie, under the name the main menu plays, shows every frame to its end through
// the player, subtitles and sound set-up included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/game.h"
#include "game/sound/gmovie.h"
#include "int/movie.h"
#include "int/window.h"
#include "movie_lib.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "support/debug_capture.h"
#include "support/fake_clock.h"
#include "support/sample_copy.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {


int framesGrabbed = 0;
// Frames with more than a few colours in them: a picture, not a blank.
int framesLit = 0;
void countFrame(unsigned char* pixels, int width, int height, int pitch)
{
    if (width == 320 && height == 240) {
        framesGrabbed++;
        bool seen[256] = {};
        int colours = 0;
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                unsigned char c = pixels[y * pitch + x];
                colours += seen[c] ? 0 : 1;
                seen[c] = true;
            }
        }
        framesLit += colours > 8 ? 1 : 0;
    }
}

char* sveName(const char*)
{
    static char path[] = "text\\english\\cuts\\intro.SVE";
    return path;
}

TEST(SampleMovie, PlaysToItsEndWithSubtitles)
{
    ScratchDir dir;
    ScopedCwd cwd { dir.path() };
    ASSERT_TRUE(sample_copy(dir.path()));
    char arg0[8] = "drovane";
    char* argv[1] = { arg0 };
    win_set_system_error_box([](const char*) {});
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    initMovie();

    FakeClock clock(1000);
    DebugCapture log;
    int win = win_add(0, 0, 640, 480, 0, 0);
    movieSetFrameGrabFunc(countFrame);
    movieSetSubtitleFunc(sveName);
    movieSetFlags(MOVIE_FLAG_SUBTITLES);
    // The game movie table's entry that the main menu's INTRO and the start-up play.
    const std::string intro = std::string("art\\cuts\\") + movie_list[2];
    ASSERT_EQ(movieRun(win, intro.c_str()), 0) << intro;
    int updates = 0;
    while (moviePlaying() && updates < 100) {
        movieUpdate();
        updates++;
    }
    EXPECT_FALSE(moviePlaying());
    EXPECT_EQ(framesGrabbed, 4);
    EXPECT_NE(log.text().find("Read 2 subtitles\n"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("Frames 4, dropped 0\n"), std::string::npos) << log.text();
    // Three seconds of movie on the fake clock, paced frame by frame, with something to see in every frame.
    EXPECT_GE(clock.now(), 1000u + 3 * 750);
    EXPECT_EQ(framesLit, 4);

    movieSetFrameGrabFunc(nullptr);
    movieSetSubtitleFunc(nullptr);
    win_delete(win);
    EXPECT_TRUE(game_exit());
    text_remove_manager(100);
    win_set_system_error_box(nullptr);
}

} // namespace
