// The movie player: generated movies played frame by frame in windows, buffered, stretched and
// direct, with subtitles, hooks and the checks on script rectangles.
#include "int/movie.h"

#include "audio_engine.h"
#include "int/sound.h"
#include "int/window.h"
#include "movie_lib.h"
#include "plib/color/color.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "support/debug_capture.h"
#include "support/mve_writer.h"
#include "support/scratch.h"
#include "support/win_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace drovane;
using namespace drovane::test;

namespace {

using Picture = std::function<uint8_t(int frame, int x, int y)>;

// A movie of count frames of width x height pixels, each a whole raw frame.
std::vector<uint8_t> makeMovie(int width, int height, int count, const Picture& picture,
    const std::vector<uint8_t>& palette = {})
{
    // The setup, the frames and the end opcode each go in chunks of their own: a movie of 3 frames
    // has 5 chunks. Sizes are passed in blocks of 8 pixels, so width and height must be multiples
    // of 8, since the division drops any remainder.
    MveWriter w;
    w.beginChunk();
    w.videoSetup(width / 8, height / 8);
    w.endChunk();
    for (int f = 0; f < count; f++) {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                pixels[static_cast<size_t>(y) * width + x] = picture(f, x, y);
            }
        }
        w.beginChunk();
        // The palette travels in the first frame's chunk, ahead of the picture that uses it. It
        // holds three bytes an entry, so 9 bytes make showFrame announce 3 entries; later frames
        // and an empty palette announce 0.
        if (f == 0 && !palette.empty()) {
            w.palette(0, palette);
        }
        w.frame(mve_pack_blocks(mve_frame_blocks(pixels, width, height)), width / 8, height / 8);
        w.showFrame(0, f == 0 ? static_cast<int>(palette.size() / 3) : 0);
        w.endChunk();
    }
    w.beginChunk();
    w.endMovie();
    w.endChunk();
    return w.bytes();
}

// Adding 1 keeps column 0 apart from a window filled with 0, so a test can tell a drawn pixel from
// an untouched one.
uint8_t byColumn(int, int x, int)
{
    return static_cast<uint8_t>(x + 1);
}

struct Grabbed {
    int width, height;
    std::vector<uint8_t> pixels;
};
std::vector<Grabbed> grabbed;

// Copies row by row because the pitch may exceed the width; the stored picture is packed, so pixel
// (x, y) is at y * width + x. The copy also keeps each frame apart from later changes to the
// player's buffer.
void grab(unsigned char* pixels, int width, int height, int pitch)
{
    Grabbed g { width, height, {} };
    for (int y = 0; y < height; y++) {
        g.pixels.insert(g.pixels.end(), pixels + y * pitch, pixels + y * pitch + width);
    }
    grabbed.push_back(g);
}

struct Captured {
    int x, y, w, h;
};
std::vector<Captured> captured;

void capture(unsigned char*, int, int, int, int x, int y, int w, int h)
{
    captured.push_back({ x, y, w, h });
}

// All the hooks write to this one list, so a comparison checks their order among each other as
// well as their arguments.
std::vector<std::string> hookCalls;
void onStart(int win)
{
    hookCalls.push_back("start " + std::to_string(win));
}
void onEnd(int win, Rect* r)
{
    hookCalls.push_back("end " + std::to_string(win) + " " + std::to_string(r->left) + "," + std::to_string(r->top)
        + "," + std::to_string(r->right) + "," + std::to_string(r->bottom));
}
void onPreDraw(int win, Rect* r)
{
    hookCalls.push_back("predraw " + std::to_string(win) + " " + std::to_string(r->left) + ","
        + std::to_string(r->top) + "," + std::to_string(r->right) + "," + std::to_string(r->bottom));
}
// Returning 1 lets the movie go on: the stop test gets its second frame after this has answered
// the first.
int onFrame(int frame)
{
    hookCalls.push_back("frame " + std::to_string(frame));
    return 1;
}

class MovieTest : public testing::Test {
protected:
    // The order of these members matters: cwd is built from dir's path, and in destruction it goes
    // before the directory it points into.
    ScratchDir dir;
    ScopedCwd cwd { dir.path() };
    DebugCapture log;

    // The lists are at file level and outlive a test, so they are emptied here. paletteCalls and
    // openAttempts are not: tests that use them reset them on their own.
    void SetUp() override
    {
        grabbed.clear();
        captured.clear();
        hookCalls.clear();
        write_test_font();
        initWindow(1, 0);
        initMovie();
    }

    void TearDown() override
    {
        // The movie is closed first, while its hooks and its window still exist. The flags and
        // hooks belong to the player, not to the fixture, and would otherwise carry over into the
        // next test.
        movieClose();
        movieSetFlags(0);
        movieSetFrameGrabFunc(nullptr);
        movieSetCaptureFrameFunc(nullptr);
        movieSetFunc(nullptr, nullptr);
        movieSetPreDrawFunc(nullptr);
        movieSetCallback(nullptr);
        movieSetFailedOpenFunc(nullptr);
        movieSetSubtitleFunc(nullptr);
        movieSetPaletteFunc(nullptr);
        windowClose();
    }

    // Updates until the movie ends; the number of updates that showed a frame.
    int playToEnd()
    {
        int updates = 0;
        // The limit keeps a movie that does not end from hanging the test; such a movie gives 999,
        // which fails the comparison with the expected count.
        while (moviePlaying() && updates < 1000) {
            movieUpdate();
            updates++;
        }
        // The last update only finds the end and shows nothing, so it is taken off: 12 frames need
        // 13 updates and give 12. With no movie playing the result is -1.
        return updates - 1;
    }

    static std::vector<uint8_t> row(int win, int y, int x, int width)
    {
        std::vector<uint8_t> out;
        for (int i = 0; i < width; i++) {
            out.push_back(static_cast<uint8_t>(win_pixel(win, x + i, y)));
        }
        return out;
    }
};

TEST_F(MovieTest, GeneratedMoviePlaysFrameByFrameThroughTheGrabHook)
{
    // Each frame shifts the whole picture by 40, so a frame shown twice or skipped fails at the
    // first pixel. The largest value here is 93 + 75 + 80 = 248.
    auto picture = [](int f, int x, int y) { return static_cast<uint8_t>((x * 3 + y * 5 + f * 40) % 251); };
    write_file("clip.mve", makeMovie(32, 16, 3, picture));
    int win = win_add(10, 10, 64, 32, 0, 0);
    movieSetFrameGrabFunc(grab);
    ASSERT_EQ(movieRun(win, "clip.mve"), 0);
    EXPECT_TRUE(moviePlaying());
    for (int f = 0; f < 3; f++) {
        movieUpdate();
        ASSERT_EQ(grabbed.size(), static_cast<size_t>(f + 1));
        const Grabbed& g = grabbed.back();
        ASSERT_EQ(g.width, 32);
        ASSERT_EQ(g.height, 16);
        for (int y = 0; y < 16; y++) {
            for (int x = 0; x < 32; x++) {
                ASSERT_EQ(g.pixels[static_cast<size_t>(y) * 32 + x], picture(f, x, y)) << f << " " << x << "," << y;
            }
        }
    }
    // Showing the last frame does not end the movie; it takes a fourth update to reach the end.
    EXPECT_TRUE(moviePlaying());
    movieUpdate();
    EXPECT_FALSE(moviePlaying());
    // Grabbed frames are not drawn.
    EXPECT_EQ(win_run_of(win, 0, 0, 64, 0), 64);
    EXPECT_NE(log.text().find("Buffered not scaled\n"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("Frames 3, dropped 0\n"), std::string::npos);
    win_delete(win);
}

TEST_F(MovieTest, BufferedFramesAreScaledIntoTheMovieRectangle)
{
    auto picture = [](int, int x, int y) { return static_cast<uint8_t>(1 + x + 32 * y); };
    write_file("clip.mve", makeMovie(32, 16, 1, picture));
    int win = win_add(10, 10, 64, 32, 0, 0);
    movieSetPreDrawFunc(onPreDraw);

    // The whole window: twice the size.
    ASSERT_EQ(movieRun(win, "clip.mve"), 0);
    movieUpdate();
    // Each source pixel covers a 2 x 2 square: window pixel (5, 3) comes from source (2, 1), which
    // is 1 + 2 + 32 = 35.
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 64; x++) {
            ASSERT_EQ(win_pixel(win, x, y), picture(0, x / 2, y / 2)) << x << "," << y;
        }
    }
    movieClose();

    // A rectangle of half the size: every other pixel, nothing outside it.
    win_fill(win, 0, 0, 64, 32, 0);
    // The rectangle is given as position and size. Window pixel (9, 5) is one step inside it and
    // takes source pixel (2, 2), which is 1 + 2 + 64 = 67.
    ASSERT_EQ(movieRunRect(win, "clip.mve", 8, 4, 16, 8), 0);
    movieUpdate();
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 64; x++) {
            bool inside = x >= 8 && x < 24 && y >= 4 && y < 12;
            ASSERT_EQ(win_pixel(win, x, y), inside ? picture(0, (x - 8) * 2, (y - 4) * 2) : 0) << x << "," << y;
        }
    }
    // The hook gets edges rather than a size, with right and bottom just past the picture: 8 + 16
    // = 24 and 4 + 8 = 12.
    EXPECT_EQ(hookCalls,
        (std::vector<std::string> { "predraw " + std::to_string(win) + " 0,0,64,32",
            "predraw " + std::to_string(win) + " 8,4,24,12" }));
    win_delete(win);
}

TEST_F(MovieTest, StretchFillsTheWholeWindowOrSetsTheErrorBit)
{
    write_file("clip.mve", makeMovie(48, 8, 2, byColumn));
    // The stretch turns 3 columns into 4, so 48 columns fill exactly these 64.
    int win = win_add(0, 0, 64, 16, 0, 0);
    movieSetFlags(MOVIE_FLAG_SCALE);
    ASSERT_EQ(movieRun(win, "clip.mve"), 0);
    movieUpdate();
    std::vector<uint8_t> expected;
    // Group 0 gives 1, 2, 3, 4 and group 15 gives 46, 47, 48, 48, having no next pixel to borrow.
    for (int g = 0; g < 16; g++) {
        // Each group of three is followed by the first pixel of the next; the last repeats its third.
        expected.insert(expected.end(), { static_cast<uint8_t>(3 * g + 1), static_cast<uint8_t>(3 * g + 2),
                                            static_cast<uint8_t>(3 * g + 3),
                                            static_cast<uint8_t>(g < 15 ? 3 * g + 4 : 48) });
    }
    EXPECT_EQ(row(win, 0, 0, 64), expected);
    EXPECT_EQ(row(win, 7, 0, 64), expected);
    // Only the width is stretched: the 8 rows stay 8, and row 8 keeps the background.
    EXPECT_EQ(win_pixel(win, 0, 8), 0);
    movieClose();

    // 48 is not three quarters of 60.
    int narrow = win_add(0, 100, 60, 16, 0, 0);
    // The flags last for one movie, so they must be set again before each run.
    movieSetFlags(MOVIE_FLAG_SCALE);
    // The run itself succeeds. The mismatch shows at the first update, which draws nothing, and
    // the movie ends at the second.
    ASSERT_EQ(movieRun(narrow, "clip.mve"), 0);
    movieUpdate();
    EXPECT_EQ(win_run_of(narrow, 0, 0, 60, 0), 60);
    EXPECT_TRUE(moviePlaying());
    movieUpdate();
    EXPECT_FALSE(moviePlaying());
    EXPECT_NE(log.text().find("Movie error\n"), std::string::npos);
    win_delete(narrow);
    win_delete(win);
}

TEST_F(MovieTest, StretchIntoASubRectangle)
{
    write_file("clip.mve", makeMovie(16, 8, 1, byColumn));
    int win = win_add(0, 0, 64, 32, 0, 0);
    movieSetFlags(MOVIE_FLAG_SCALE);
    ASSERT_EQ(movieRunRect(win, "clip.mve", 4, 2, 22, 8), 0);
    movieUpdate();
    // Reading starts one column left of the rectangle to catch a spill. Sixteen columns make five
    // groups of four and a single pixel, 21 in all, so the 22nd column of the rectangle stays 0.
    // Here a group repeats its own third pixel, not the next group's first.
    EXPECT_EQ(row(win, 2, 3, 23),
        (std::vector<uint8_t> { 0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12, 13, 14, 15, 15, 16, 0 }));
    // Row 9 is the last of the 8 rows that start at 2.
    EXPECT_EQ(row(win, 9, 4, 3), (std::vector<uint8_t> { 1, 2, 3 }));
    EXPECT_EQ(win_pixel(win, 4, 10), 0);
    movieClose();

    // 20 columns cannot hold four thirds of 16.
    movieSetFlags(MOVIE_FLAG_SCALE);
    ASSERT_EQ(movieRunRect(win, "clip.mve", 30, 2, 20, 8), 0);
    movieUpdate();
    EXPECT_EQ(win_pixel(win, 30, 2), 0);
    movieUpdate();
    EXPECT_FALSE(moviePlaying());
    EXPECT_NE(log.text().find("Movie error\n"), std::string::npos);
    win_delete(win);
}

TEST_F(MovieTest, ScriptRectanglesMustBeNonEmptyAndInsideTheWindow)
{
    write_file("clip.mve", makeMovie(16, 8, 1, byColumn));
    int win = win_add(0, 0, 64, 32, 0, 0);
    struct RectCase {
        const char* name;
        int x, y, w, h;
    };
    // The two edge cases miss by one: 49 + 16 = 65 against a width of 64, and 25 + 8 = 33 against
    // a height of 32. In the huge case x + w does not fit in an int, so it must be refused without
    // relying on that sum.
    const RectCase cases[] = {
        { "no width", 0, 0, 0, 8 },
        { "no height", 0, 0, 16, 0 },
        { "negative width", 10, 0, -4, 8 },
        { "left of the window", -1, 0, 16, 8 },
        { "above the window", 0, -1, 16, 8 },
        { "past the right edge", 49, 0, 16, 8 },
        { "past the bottom", 0, 25, 16, 8 },
        { "huge", 1, 1, 0x7FFFFFFF, 0x7FFFFFFF },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(movieRunRect(win, "clip.mve", c.x, c.y, c.w, c.h), 1);
        EXPECT_FALSE(moviePlaying());
    }
    // The same size one pixel further in touches both edges, 48 + 16 = 64 and 24 + 8 = 32, and is
    // accepted.
    EXPECT_EQ(movieRunRect(win, "clip.mve", 48, 24, 16, 8), 0);
    movieClose();
    EXPECT_EQ(movieRun(-1, "clip.mve"), 1);
    EXPECT_EQ(movieRun(win + 100, "clip.mve"), 1);
    win_delete(win);
}

int openAttempts = 0;
// A non-zero answer asks the player to try the file again and 0 gives up, so the third call ends
// the attempts.
int refuseTwice(const char*)
{
    return ++openAttempts < 3 ? 1 : 0;
}
// Creates the missing file and asks for another try, which then succeeds without a second call.
int writeThenRetry(const char* path)
{
    openAttempts++;
    write_file(path, makeMovie(16, 8, 1, byColumn));
    return 1;
}

TEST_F(MovieTest, OpeningRules)
{
    int win = win_add(0, 0, 64, 32, 0, 0);
    EXPECT_EQ(movieRun(win, "missing.mve"), 1);
    EXPECT_NE(log.text().find("Couldn't find movie file missing.mve\n"), std::string::npos);
    EXPECT_FALSE(moviePlaying());

    movieSetFailedOpenFunc(refuseTwice);
    openAttempts = 0;
    EXPECT_EQ(movieRun(win, "missing.mve"), 1);
    EXPECT_EQ(openAttempts, 3);

    movieSetFailedOpenFunc(writeThenRetry);
    openAttempts = 0;
    EXPECT_EQ(movieRun(win, "late.mve"), 0);
    EXPECT_EQ(openAttempts, 1);
    EXPECT_TRUE(moviePlaying());

    // One movie at a time.
    EXPECT_EQ(movieRun(win, "late.mve"), 1);
    // The refused run left the first movie untouched: its single frame is still to come.
    EXPECT_EQ(playToEnd(), 1);

    // A file the decoder refuses ends at the first update.
    write_file("junk.mve", std::string("not a movie at all, not even close"));
    EXPECT_EQ(movieRun(win, "junk.mve"), 0);
    movieUpdate();
    EXPECT_FALSE(moviePlaying());
    win_delete(win);
}

TEST_F(MovieTest, DirectFramesArePlacedOnTheScreen)
{
    struct DirectCase {
        const char* name;
        int flags;
        int winX, winY, winW, winH;
        int movieW, movieH;
        int x, y;
    };
    // Centring adds half the spare room to the window's position: 100 + (200 - 64) / 2 = 168 and
    // 50 + (100 - 32) / 2 = 84.
    const DirectCase cases[] = {
        { "centred, full size", MOVIE_FLAG_DIRECT_CENTRED, 0, 0, 640, 480, 640, 480, 0, 0 },
        { "centred, quarter size", MOVIE_FLAG_DIRECT_CENTRED, 0, 0, 640, 480, 320, 240, 160, 120 },
        { "centred in a window", MOVIE_FLAG_DIRECT_CENTRED, 100, 50, 200, 100, 64, 32, 168, 84 },
        { "at the window's position", MOVIE_FLAG_DIRECT, 100, 50, 200, 100, 64, 32, 100, 50 },
    };
    movieSetCaptureFrameFunc(capture);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("clip.mve", makeMovie(c.movieW, c.movieH, 1, [](int, int, int) { return uint8_t { 9 }; }));
        int win = win_add(c.winX, c.winY, c.winW, c.winH, 0, 0);
        // The screen keeps the previous case's picture, so it is blanked; otherwise old pixels of
        // value 9 could pass for new ones.
        SDL_FillRect(gSdlSurface, nullptr, 0);
        captured.clear();
        movieSetFlags(c.flags);
        ASSERT_EQ(movieRun(win, "clip.mve"), 0);
        movieUpdate();
        ASSERT_EQ(captured.size(), 1u);
        EXPECT_EQ(captured[0].x, c.x);
        EXPECT_EQ(captured[0].y, c.y);
        // Rows are stepped by the surface's pitch, which may be larger than its visible width.
        auto pixel = [](int x, int y) { return static_cast<const uint8_t*>(gSdlSurface->pixels)[y * gSdlSurface->pitch + x]; };
        EXPECT_EQ(pixel(c.x, c.y), 9);
        EXPECT_EQ(pixel(c.x + c.movieW - 1, c.y + c.movieH - 1), 9);
        // A picture at column 0 has no pixel to its left to check.
        if (c.x > 0) {
            EXPECT_EQ(pixel(c.x - 1, c.y), 0);
        }
        movieClose();
        win_delete(win);
    }
    EXPECT_NE(log.text().find("Direct Playing at (100, 50)  not scaled\n"), std::string::npos) << log.text();
}

// The path is the same whatever movie is asked about. The array is static because the caller uses
// the pointer after the return.
char* subtitlePath(const char*)
{
    static char path[] = "clip.txt";
    return path;
}

// Counts the pixels that are not 0 in the given rows, assuming a window 640 wide with a background
// of 0.
int subtitlePixels(int win, int y, int height)
{
    int n = 0;
    for (int r = y; r < y + height; r++) {
        n += 640 - win_run_of(win, 0, r, 640, 0);
    }
    return n;
}

TEST_F(MovieTest, FlagsTwelveGiveDirectCentredSubtitledPlaybackForOneMovie)
{
    write_file("clip.mve", makeMovie(16, 8, 45, [](int, int, int) { return uint8_t { 3 }; }));
    // The three lines cover a CRLF ending, a line without a frame number and a plain one.
    write_file("clip.txt", std::string("10:Hi\r\noops\n40:World\n"));
    movieSetSubtitleFunc(subtitlePath);
    // No colour file is loaded: give white (the default subtitle colour) an index of its own.
    colorTable[0x7FFF] = 15;
    int win = win_add(0, 0, 640, 480, 0, 0);
    movieSetFlags(MOVIE_FLAG_DIRECT_CENTRED | MOVIE_FLAG_SUBTITLES);
    ASSERT_EQ(movieRun(win, "clip.mve"), 0);
    EXPECT_NE(log.text().find("Opening subtitle file clip.txt\n"), std::string::npos);
    EXPECT_NE(log.text().find("subtitle: couldn't parse oops\n"), std::string::npos);
    // The line that could not be parsed is still included in this count.
    EXPECT_NE(log.text().find("Read 3 subtitles\n"), std::string::npos);
    EXPECT_NE(log.text().find("Direct Playing at (0, 0)  not scaled\n"), std::string::npos);

    // The picture is 8 rows high in the middle of the window (top 236); the band starts midway below it:
    // 244 + (480 - 8 - 236 - 8) / 2 = 358, and is the font height + 4 high.
    const int band = 358;
    std::vector<int> widths;
    for (int f = 1; f <= 45; f++) {
        movieUpdate();
        // Characters are 8 rows high, so dividing by 8 turns the pixel count into a text width:
        // "Hi" gives 96 / 8 = 12. Index i holds the state after frame i + 1.
        widths.push_back(subtitlePixels(win, band, 12) / 8);
    }
    EXPECT_EQ(widths[8], 0); // frame 9
    EXPECT_EQ(widths[9], 12); // frame 10: "Hi", 6 pixels a character
    // Frame 39: a subtitle stays up until the next one is due.
    EXPECT_EQ(widths[38], 12);
    EXPECT_EQ(widths[39], 30); // frame 40: "World"
    EXPECT_EQ(widths[44], 30);
    // Centred across the window.
    EXPECT_EQ(win_pixel(win, 304, band), 0);
    EXPECT_NE(win_pixel(win, 305, band), 0);
    EXPECT_NE(win_pixel(win, 334, band), 0);
    EXPECT_EQ(win_pixel(win, 335, band), 0);
    playToEnd();

    // The flags went with the movie: the next one is buffered and unsubtitled.
    log.clear();
    movieSetFrameGrabFunc(grab);
    ASSERT_EQ(movieRun(win, "clip.mve"), 0);
    EXPECT_NE(log.text().find("Buffered not scaled\n"), std::string::npos) << log.text();
    // The subtitle hook is still set, so it is the missing flag alone that keeps the file closed.
    // The log was cleared above so that the first movie's line cannot match.
    EXPECT_EQ(log.text().find("Opening subtitle file"), std::string::npos);
    win_delete(win);
}

TEST_F(MovieTest, MissingSubtitlesAndBandsBelowTheScreen)
{
    write_file("clip.mve", makeMovie(16, 8, 12, [](int, int, int) { return uint8_t { 3 }; }));
    int win = win_add(0, 0, 640, 480, 0, 0);
    movieSetSubtitleFunc(subtitlePath);
    movieSetFlags(MOVIE_FLAG_SUBTITLES);
    movieSetFrameGrabFunc(grab);
    // A missing subtitle file is logged but does not stop the movie from running.
    ASSERT_EQ(movieRun(win, "clip.mve"), 0);
    EXPECT_NE(log.text().find("Couldn't open subtitle file clip.txt\n"), std::string::npos);
    EXPECT_EQ(playToEnd(), 12);

    // A picture reaching the bottom leaves the band no height: nothing is drawn and the entry retires.
    write_file("tall.mve", makeMovie(16, 480, 2, [](int, int, int) { return uint8_t { 3 }; }));
    write_file("clip.txt", std::string("1:Hi\n"));
    movieSetFlags(MOVIE_FLAG_SUBTITLES);
    ASSERT_EQ(movieRun(win, "tall.mve"), 0);
    EXPECT_EQ(playToEnd(), 2);
    // The frames go to the grab hook, so a text drawn at the bottom would be the one thing to mark
    // this row.
    EXPECT_EQ(win_run_of(win, 0, 479, 640, 0), 640);
    win_delete(win);
}

TEST_F(MovieTest, SubtitleColourComponentsAreKeptInRange)
{
    write_file("clip.mve", makeMovie(16, 8, 2, [](int, int, int) { return uint8_t { 3 }; }));
    write_file("clip.txt", std::string("1:Hi\n"));
    movieSetSubtitleFunc(subtitlePath);
    // Red above 1, green below 0 and a blue that is not a number give pure red, not an index past
    // the colour table.
    colorTable[31 * 1024] = 12;
    movieSetSubtitleColor(5.0f, -3.0f, std::nanf(""));
    int win = win_add(0, 0, 640, 480, 0, 0);
    movieSetFlags(MOVIE_FLAG_SUBTITLES);
    movieSetFrameGrabFunc(grab);
    ASSERT_EQ(movieRun(win, "clip.mve"), 0);
    movieUpdate();
    // Buffered: the picture's region is at the top, so the band starts at 8 + (480 - 8 - 8) / 2.
    EXPECT_EQ(win_pixel(win, 314, 240), 12);
    // TearDown does not reset the subtitle colour, so white is put back here for the tests that
    // follow.
    movieSetSubtitleColor(1.0f, 1.0f, 1.0f);
    win_delete(win);
}

TEST_F(MovieTest, StopEndsTheMovieThroughTheHooks)
{
    write_file("clip.mve", makeMovie(16, 8, 5, byColumn));
    int win = win_add(0, 0, 64, 32, 0, 0);
    movieSetFunc(onStart, onEnd);
    movieSetCallback(onFrame);
    movieSetFrameGrabFunc(grab);
    movieStop(); // nothing runs: no effect on the next movie
    ASSERT_EQ(movieRun(win, "clip.mve"), 0);
    movieUpdate();
    movieUpdate();
    // The update after the stop shows no third frame; it reports the end, and the count stays at
    // 2.
    movieStop();
    movieUpdate();
    EXPECT_FALSE(moviePlaying());
    std::string id = std::to_string(win);
    EXPECT_EQ(hookCalls,
        (std::vector<std::string> { "start " + id, "frame 1", "frame 2", "end " + id + " 0,0,64,32" }));
    EXPECT_NE(log.text().find("Movie aborted\nFrames 2, dropped 0\n"), std::string::npos) << log.text();
    win_delete(win);
}

std::vector<std::vector<int>> paletteCalls;
// Both first and last are included, and entries begins at first. For 0 to 2 the last byte is at 2
// * 3 + 2 = 8, which holds 9.
void paletteHook(const unsigned char* entries, int first, int last)
{
    paletteCalls.push_back({ first, last, entries[0], entries[(last - first) * 3 + 2] });
}

TEST_F(MovieTest, PaletteAndVolumeReachTheirTargets)
{
    write_file("clip.mve", makeMovie(16, 8, 1, byColumn, { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    int win = win_add(0, 0, 64, 32, 0, 0);
    movieSetPaletteFunc(paletteHook);
    paletteCalls.clear();
    movieSetFrameGrabFunc(grab);
    ASSERT_EQ(movieRun(win, "clip.mve"), 0);
    movieUpdate();
    ASSERT_FALSE(paletteCalls.empty());
    EXPECT_EQ(paletteCalls[0], (std::vector<int> { 0, 2, 1, 9 }));
    unsigned char table[768] = { 0 };
    size_t before = paletteCalls.size();
    // A call that selects no entries must not reach the hook.
    movieSetPalette(table, 5, 0);
    EXPECT_EQ(paletteCalls.size(), before);
    movieClose();

    // The mixer's volume scale, converted for the movie's engine buffer.
    ASSERT_TRUE(audioEngineInit());
    audioEnginePause();
    MveWriter w;
    w.beginChunk();
    w.audioSetup(2, 22050, 1000);
    w.showFrame();
    w.endMovie();
    w.endChunk();
    write_file("sound.mve", w.bytes());
    ASSERT_EQ(movieRun(win, "sound.mve"), 0);
    movieUpdate();
    // The buffer is asked for after an update, since that is when the audio setup in the file is
    // decoded.
    ASSERT_NE(movieLibSoundBuffer(), -1);
    movieSetVolume(16383);
    int volume = -1;
    ASSERT_TRUE(audioEngineSoundBufferGetVolume(movieLibSoundBuffer(), &volume));
    // Half the mixer's scale is half the decoder's 0 to 128: 16383 x 128 / 32767, truncated.
    EXPECT_EQ(volume, 63);
    // Closing the movie releases its buffer while the engine is still up; the engine is shut down
    // after that.
    movieClose();
    EXPECT_EQ(movieLibSoundBuffer(), -1);
    audioEngineExit();
    win_delete(win);
}

} // namespace
