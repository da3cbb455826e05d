// The movie decoder stepped record by record: header, chunks, palette, placement, timing and sound,
// with a fake clock and the audio engine's mixing driven by the test.
#include "movie_lib.h"

#include "audio_engine.h"
#include "plib/vxw/vxw95.h"
#include "support/fake_clock.h"
#include "support/mve_writer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace drovane;
using namespace drovane::test;

namespace {

struct Reader {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
};

bool readMem(void* handle, void* buffer, int count)
{
    auto* r = static_cast<Reader*>(handle);
    if (count < 0 || r->bytes.size() - r->pos < static_cast<size_t>(count)) {
        return false;
    }
    std::memcpy(buffer, r->bytes.data() + r->pos, static_cast<size_t>(count));
    r->pos += static_cast<size_t>(count);
    return true;
}

struct Shown {
    int rowBytes, height, left, top, width, regionHeight, x, y;
    std::vector<uint8_t> pixels;
};

std::vector<Shown> shown;
std::vector<std::string> events; // palette and show calls in order

void recordShow(SDL_Surface* s, int rowBytes, int height, int left, int top, int width, int regionHeight, int x,
    int y)
{
    Shown f { rowBytes, height, left, top, width, regionHeight, x, y, {} };
    SDL_LockSurface(s);
    auto* p = static_cast<uint8_t*>(s->pixels);
    f.pixels.assign(p, p + static_cast<size_t>(s->pitch) * s->h);
    SDL_UnlockSurface(s);
    shown.push_back(f);
    events.push_back("show");
}

struct PaletteCall {
    int first, count;
    std::vector<uint8_t> entries;
};
std::vector<PaletteCall> paletteCalls;

void recordPalette(unsigned char* palette, int first, int count)
{
    paletteCalls.push_back({ first, count, std::vector<uint8_t>(palette + first * 3, palette + (first + count) * 3) });
    events.push_back("palette");
}

FakeClock* clock_ = nullptr;

class MovieLibTest : public testing::Test {
protected:
    FakeClock clock { 1000 };

    void SetUp() override
    {
        clock_ = &clock;
        shown.clear();
        events.clear();
        paletteCalls.clear();
        movieLibSetReadProc(readMem);
        movieLibSetPaletteEntriesProc(recordPalette);
        _MVE_sfCallbacks(recordShow);
        _MVE_sfSVGA(640, 480, 0, 0);
        movieLibSetWidthMode(4);
    }

    void TearDown() override
    {
        _MVE_ReleaseMem();
        clock_ = nullptr;
    }

    // Ends the previous movie first, as the player does.
    int prep(const std::vector<uint8_t>& bytes, int dx = 0, int dy = 0, int track = 0)
    {
        _MVE_ReleaseMem();
        reader.bytes = bytes;
        reader.pos = 0;
        return _MVE_rmPrepMovie(&reader, dx, dy, track);
    }

    int frames()
    {
        int f = 0;
        int d = 0;
        _MVE_rmFrameCounts(&f, &d);
        return f;
    }

    int dropped()
    {
        int f = 0;
        int d = 0;
        _MVE_rmFrameCounts(&f, &d);
        return d;
    }

    Reader reader;
};

// The smallest movie: a 2x1-block frame painted solid in two colours.
std::vector<uint8_t> smallest(bool trailer = true)
{
    MveWriter w;
    w.beginChunk();
    w.videoSetup(2, 1, 1, 0);
    w.palette(0, { 1, 2, 3, 4, 5, 6 });
    w.frame(mve_pack_blocks({ { 14, { 0 } }, { 14, { 1 } } }), 2, 1);
    w.showFrame(0, 2, 0, 0);
    w.endMovie();
    w.endChunk();
    return trailer ? w.bytes() : w.bytesWithoutTrailer();
}

TEST_F(MovieLibTest, BadHeadersAreRefused)
{
    struct HeaderCase {
        const char* name;
        size_t at;
        uint8_t value;
    };
    const HeaderCase cases[] = {
        { "first signature byte", 0, 'q' },
        { "signature end byte", 18, 0x1B },
        { "signature terminator", 19, 1 },
        { "header size", 20, 27 },
        { "version", 23, 2 },
        { "check", 24, 0x34 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = smallest();
        b[c.at] = c.value;
        EXPECT_EQ(prep(b), MVE_BAD_HEADER);
        EXPECT_EQ(_MVE_rmStepMovie(), MVE_NOT_PREPARED);
    }
    std::vector<uint8_t> b = smallest();
    b.resize(29);
    EXPECT_EQ(prep(b), MVE_BAD_HEADER);
}

TEST_F(MovieLibTest, ChunksThatCannotBeReadStopTheMovie)
{
    // A file cut after the header and the first chunk header.
    std::vector<uint8_t> b = smallest();
    b.resize(30);
    EXPECT_EQ(prep(b), MVE_READ_FAILED);

    // Every chunk read takes the next chunk's header too.
    EXPECT_EQ(prep(smallest(false)), MVE_READ_FAILED);

    // A second chunk that is cut short ends the movie at the step that reads it.
    MveWriter w;
    w.beginChunk();
    w.endChunk();
    w.beginChunk();
    w.showFrame();
    w.endMovie();
    w.endChunk();
    b = w.bytes();
    b.resize(b.size() - 8);
    ASSERT_EQ(prep(b), 0);
    EXPECT_EQ(_MVE_rmStepMovie(), MVE_READ_FAILED);
    EXPECT_EQ(_MVE_rmStepMovie(), MVE_NOT_PREPARED);
}

TEST_F(MovieLibTest, DamagedChunksStopTheMovie)
{
    // A record longer than its chunk, and a chunk that ends without an end record.
    MveWriter longRecord;
    longRecord.beginChunk();
    longRecord.record(12, 0, { 0, 0, 1, 0, 9, 9, 9 });
    longRecord.endChunk();
    std::vector<uint8_t> b = longRecord.bytes();
    b[30] = 0xF0; // the palette record's length
    MveWriter noEnd;
    noEnd.beginChunk();
    noEnd.showFrame();
    noEnd.endChunk();
    std::vector<uint8_t> c = noEnd.bytes();
    c[26] = static_cast<uint8_t>(c[26] - 4); // the chunk loses its end record
    for (const auto& bytes : { b, c }) {
        ASSERT_EQ(prep(bytes), 0);
        int r = _MVE_rmStepMovie();
        if (r == 0) {
            r = _MVE_rmStepMovie();
        }
        EXPECT_EQ(r, MVE_READ_FAILED);
        EXPECT_EQ(_MVE_rmStepMovie(), MVE_NOT_PREPARED);
    }
}

TEST_F(MovieLibTest, SmallestMovieShowsOneFrameAndEnds)
{
    EXPECT_EQ(_MVE_rmStepMovie(), MVE_NOT_PREPARED);
    ASSERT_EQ(prep(smallest()), 0);
    EXPECT_EQ(_MVE_rmStepMovie(), 0);
    ASSERT_EQ(shown.size(), 1u);
    const Shown& f = shown[0];
    EXPECT_EQ(f.rowBytes, 16);
    EXPECT_EQ(f.height, 8);
    EXPECT_EQ(f.left, 0);
    EXPECT_EQ(f.top, 0);
    EXPECT_EQ(f.width, 16);
    EXPECT_EQ(f.regionHeight, 8);
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 16; x++) {
            ASSERT_EQ(f.pixels[static_cast<size_t>(y) * 16 + x], x < 8 ? 0 : 1);
        }
    }
    EXPECT_EQ(frames(), 1);
    EXPECT_EQ(_MVE_rmStepMovie(), MVE_END_OF_MOVIE);
}

TEST_F(MovieLibTest, PaletteGoesOutBeforeAndAfterTheFrameFromTheFilledTable)
{
    ASSERT_EQ(prep(smallest()), 0);
    ASSERT_EQ(_MVE_rmStepMovie(), 0);
    EXPECT_EQ(events, (std::vector<std::string> { "palette", "show", "palette" }));
    ASSERT_EQ(paletteCalls.size(), 2u);
    for (const auto& call : paletteCalls) {
        EXPECT_EQ(call.first, 0);
        EXPECT_EQ(call.count, 2);
        // Never a black table before the frame is presented.
        EXPECT_EQ(call.entries, (std::vector<uint8_t> { 1, 2, 3, 4, 5, 6 }));
    }

    // With the palette flag only the call before the frame is made.
    _MVE_sfSVGA(640, 480, 0, 1);
    events.clear();
    ASSERT_EQ(prep(smallest()), 0);
    ASSERT_EQ(_MVE_rmStepMovie(), 0);
    EXPECT_EQ(events, (std::vector<std::string> { "palette", "show" }));
}

// True colour sends no palette, and only for the movie that set it up: the next movie's palette goes out even
// before (or without) a video set-up of its own.
TEST_F(MovieLibTest, TrueColourKeepsNoPaletteIntoTheNextMovie)
{
    MveWriter truecolor;
    truecolor.beginChunk();
    truecolor.record(5, 2, { 2, 0, 1, 0, 1, 0, 1, 0 });
    truecolor.palette(0, { 1, 2, 3 });
    truecolor.showFrame(0, 1);
    truecolor.endMovie();
    truecolor.endChunk();
    ASSERT_EQ(prep(truecolor.bytes()), 0);
    ASSERT_EQ(_MVE_rmStepMovie(), 0);
    EXPECT_EQ(events, (std::vector<std::string> { "show" }));

    events.clear();
    MveWriter paletteOnly;
    paletteOnly.beginChunk();
    paletteOnly.palette(0, { 4, 5, 6 });
    paletteOnly.showFrame(0, 1);
    paletteOnly.endMovie();
    paletteOnly.endChunk();
    ASSERT_EQ(prep(paletteOnly.bytes()), 0);
    ASSERT_EQ(_MVE_rmStepMovie(), 0);
    EXPECT_EQ(events, (std::vector<std::string> { "palette", "palette" }));
}

TEST_F(MovieLibTest, PaletteRecordsStayInsideTheTable)
{
    MveWriter w;
    w.beginChunk();
    w.palette(10, { 0x41, 0xFF, 7 }); // components above 63 are cut to six bits
    w.palette(254, std::vector<uint8_t>(4 * 3, 9)); // four entries from 254: two fit
    w.record(12, 0, { 0, 1, 2, 0, 5 }); // first 256
    w.record(12, 0, { 20, 0, 200, 0, 8, 8, 8 }); // count beyond the record's data
    w.showFrame(250, 100);
    w.endMovie();
    w.endChunk();
    ASSERT_EQ(prep(w.bytes()), 0);
    ASSERT_EQ(_MVE_rmStepMovie(), 0);
    const unsigned char* pal = movieLibPalette();
    EXPECT_EQ(pal[30], 1);
    EXPECT_EQ(pal[31], 63);
    EXPECT_EQ(pal[32], 7);
    EXPECT_EQ(pal[254 * 3], 9);
    EXPECT_EQ(pal[255 * 3 + 2], 9);
    EXPECT_EQ(pal[20 * 3], 8);
    EXPECT_EQ(pal[21 * 3], 0);
    ASSERT_FALSE(paletteCalls.empty());
    EXPECT_EQ(paletteCalls[0].first, 250);
    EXPECT_EQ(paletteCalls[0].count, 6);
}

TEST_F(MovieLibTest, GradientsWithSingleRowsAndColumns)
{
    MveWriter w;
    w.beginChunk();
    w.gradients(0, 2, 3, 100, 1, 1);
    w.gradients(250, 3, 4, 255, 4, 1); // runs off the table's end
    w.showFrame();
    w.endMovie();
    w.endChunk();
    ASSERT_EQ(prep(w.bytes()), 0);
    ASSERT_EQ(_MVE_rmStepMovie(), 0);
    const unsigned char* pal = movieLibPalette();
    // Row 1, column 2 of the first gradient: full red and blue at 63 x 5 / 8.
    EXPECT_EQ(pal[5 * 3], 63);
    EXPECT_EQ(pal[5 * 3 + 2], 39);
    EXPECT_EQ(pal[0], 0);
    EXPECT_EQ(pal[100 * 3 + 1], 0);
}

TEST_F(MovieLibTest, HeldFrameIsCountedButNotShown)
{
    MveWriter w;
    w.beginChunk();
    w.videoSetup(2, 1);
    w.palette(0, { 1, 1, 1 });
    w.holdFrame();
    w.showFrame(0, 1);
    w.endChunk();
    w.beginChunk();
    w.showFrame();
    w.endMovie();
    w.endChunk();
    ASSERT_EQ(prep(w.bytes()), 0);
    EXPECT_EQ(_MVE_rmStepMovie(), 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(events, (std::vector<std::string> { "palette" }));
    EXPECT_EQ(frames(), 1);
    // The mark lasts for its chunk only.
    EXPECT_EQ(_MVE_rmStepMovie(), 0);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(frames(), 2);
}

TEST_F(MovieLibTest, PlacementOnTheScreen)
{
    struct PlaceCase {
        const char* name;
        int widthMode, dx, dy;
        int x, y, left, width;
    };
    // A 320x240 picture on a 640x480 screen; the whole frame changes (region width 320).
    const PlaceCase cases[] = {
        { "given position, rounded to 4", 4, 10, 7, 8, 7, 0, 320 },
        { "centred", 4, -1, -1, 160, 120, 0, 320 },
        { "centred, stretched 4:3", 3, -1, -1, 112, 120, 0, 412 },
    };
    MveWriter w;
    w.beginChunk();
    w.videoSetup(40, 30);
    w.frame(mve_pack_blocks(std::vector<MveBlock>(1200, MveBlock { 14, { 3 } })), 40, 30);
    w.showFrame();
    w.endMovie();
    w.endChunk();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        movieLibSetWidthMode(c.widthMode);
        ASSERT_EQ(prep(w.bytes(), c.dx, c.dy), 0);
        ASSERT_EQ(_MVE_rmStepMovie(), 0);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].x, c.x);
        EXPECT_EQ(shown[0].y, c.y);
        EXPECT_EQ(shown[0].left, c.left);
        EXPECT_EQ(shown[0].width, c.width);
        EXPECT_EQ(shown[0].regionHeight, 240);
    }
}

TEST_F(MovieLibTest, SwapBitAlternatesTheShownSurface)
{
    MveWriter w;
    w.beginChunk();
    w.videoSetup(2, 1);
    w.endChunk();
    for (int i = 0; i < 3; i++) {
        w.beginChunk();
        // Only the first frame paints; the others swap and keep what their surface holds.
        if (i == 0) {
            w.frame(mve_pack_blocks({ { 14, { 5 } }, { 14, { 5 } } }), 2, 1, 1);
        } else {
            w.frame(mve_pack_blocks({ { 1, {} }, { 1, {} } }), 2, 1, 1);
        }
        w.showFrame();
        w.endChunk();
    }
    w.beginChunk();
    w.endMovie();
    w.endChunk();
    ASSERT_EQ(prep(w.bytes()), 0);
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(_MVE_rmStepMovie(), 0);
    }
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].pixels[0], 5);
    EXPECT_EQ(shown[1].pixels[0], 0);
    EXPECT_EQ(shown[2].pixels[0], 5);
}

TEST_F(MovieLibTest, VideoRecordsWithoutSurfacesOrOutsideTheFrameDoNothing)
{
    MveWriter w;
    w.beginChunk();
    w.videoSetup(0, 4); // no surfaces
    w.frame(mve_pack_blocks({ { 14, { 5 } }, { 14, { 5 } } }), 2, 1);
    w.showFrame();
    w.endChunk();
    w.beginChunk();
    w.videoSetup(2, 1);
    w.blockMap({ 0xEE, 0xEE });
    w.video(1, 0, 2, 1, 0, { 7, 7 }); // one block past the right edge
    w.showFrame();
    w.endChunk();
    w.beginChunk();
    w.video(0, 0, 2, 1, 0, { 7, 7 }, 2); // before version 3
    w.showFrame();
    w.endMovie();
    w.endChunk();
    ASSERT_EQ(prep(w.bytes()), 0);
    EXPECT_EQ(_MVE_rmStepMovie(), 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(_MVE_rmStepMovie(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].pixels[0], 0);
    EXPECT_EQ(shown[0].width, 0);
    EXPECT_EQ(_MVE_rmStepMovie(), 0);
    EXPECT_EQ(shown[1].pixels[0], 0);
    EXPECT_EQ(_MVE_rmStepMovie(), MVE_END_OF_MOVIE);
}

// Chunks of one audio-start record and one show-frame record each.
std::vector<uint8_t> timedMovie(uint32_t rate, int subdivision, const std::vector<int>& paletteFrames, int count)
{
    MveWriter w;
    w.beginChunk();
    w.timer(rate, subdivision);
    w.videoSetup(2, 1);
    w.endChunk();
    for (int i = 0; i < count; i++) {
        w.beginChunk();
        w.audioStart();
        bool palette = std::find(paletteFrames.begin(), paletteFrames.end(), i) != paletteFrames.end();
        if (palette) {
            w.palette(0, { 1, 1, 1 });
        }
        w.showFrame(0, palette ? 1 : 0);
        w.endChunk();
    }
    w.beginChunk();
    w.endMovie();
    w.endChunk();
    return w.bytes();
}

TEST_F(MovieLibTest, TimerPeriodUsesTheLowSixteenBitsOfTheRateAndIsCapped)
{
    struct TimerCase {
        const char* name;
        uint32_t rate;
        int subdivision;
        unsigned int waitEnds; // ms at which the first frame's wait (a quarter period past the deadline) ends
    };
    const TimerCase cases[] = {
        // 66728 & 0xFFFF = 1192: 100 x 1192 + 50 = 119250 us; 1.25 periods after 1000 ms.
        { "low sixteen bits", 66728, 100, 1150 },
        { "at most two seconds", 65535, 65535, 3500 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _MVE_ReleaseMem(); // waits out the previous timer
        clock.set(1000);
        ASSERT_EQ(prep(timedMovie(c.rate, c.subdivision, {}, 1)), 0);
        ASSERT_EQ(_MVE_rmStepMovie(), 0);
        EXPECT_EQ(clock.now(), c.waitEnds);
    }
}

// A chunk of a few kilobytes holding a thousand records that each wait a period: one step waits no longer
// than its budget, and the next step gets a budget of its own.
TEST_F(MovieLibTest, WaitingOfOneStepIsBounded)
{
    struct Hostile {
        const char* name;
        bool timers; // alternating periods, else audio-start records
    };
    for (Hostile c : { Hostile { "period changes", true }, Hostile { "audio starts", false } }) {
        SCOPED_TRACE(c.name);
        MveWriter w;
        w.beginChunk();
        w.timer(20000, 100); // 2 s
        w.videoSetup(2, 1);
        for (int i = 0; i < 1000; i++) {
            if (c.timers) {
                w.timer(i % 2 == 0 ? 10000 : 20000, 100);
            } else {
                w.audioStart();
            }
        }
        w.showFrame();
        w.endChunk();
        w.beginChunk();
        w.audioStart();
        w.showFrame();
        w.endChunk();
        w.beginChunk();
        w.endMovie();
        w.endChunk();
        ASSERT_LT(w.bytes().size(), 12000u);
        _MVE_ReleaseMem();
        clock.set(1000);
        ASSERT_EQ(prep(w.bytes()), 0);
        ASSERT_EQ(_MVE_rmStepMovie(), 0);
        unsigned int waited = clock.now() - 1000;
        EXPECT_GE(waited, static_cast<unsigned int>(kMveMaxStepWait / 1000));
        EXPECT_LE(waited, static_cast<unsigned int>(kMveMaxStepWait / 1000) + 50);
        // The next frame waits again (its audio start a period at most, its budget its own).
        unsigned int before = clock.now();
        ASSERT_EQ(_MVE_rmStepMovie(), 0);
        EXPECT_GT(clock.now(), before);
        EXPECT_LE(clock.now() - before, 2550u);
    }
}

TEST_F(MovieLibTest, LateFramesAreDroppedButNeverTwiceInARowNorWithAPaletteChange)
{
    // 100 ms frames; frame 3 carries a palette change.
    ASSERT_EQ(prep(timedMovie(1000, 100, { 3 }, 6)), 0);
    std::vector<bool> show;
    for (int i = 0; i < 6; i++) {
        // Far behind the deadline before every frame.
        clock.advance(1000);
        size_t before = shown.size();
        ASSERT_EQ(_MVE_rmStepMovie(), 0);
        show.push_back(shown.size() > before);
    }
    // The first frame starts the timer; frame 2 follows a drop and frame 3 has a new palette.
    EXPECT_EQ(show, (std::vector<bool> { true, false, true, true, false, true }));
    EXPECT_EQ(frames(), 6);
    EXPECT_EQ(dropped(), 2);

    // On time: nothing is dropped.
    ASSERT_EQ(prep(timedMovie(1000, 100, {}, 4)), 0);
    shown.clear();
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(_MVE_rmStepMovie(), 0);
    }
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_EQ(dropped(), 0);
}

TEST_F(MovieLibTest, PalettedLateFrameIsShown)
{
    ASSERT_EQ(prep(timedMovie(1000, 100, { 0 }, 1)), 0);
    clock.advance(5000);
    ASSERT_EQ(_MVE_rmStepMovie(), 0);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(dropped(), 0);
}

// Sound: a paused dummy device whose mixing the test drives.
class MovieLibAudioTest : public MovieLibTest {
protected:
    void SetUp() override
    {
        MovieLibTest::SetUp();
        ASSERT_TRUE(audioEngineInit());
        audioEnginePause();
        VXW95_isActive = true;
        movieLibSetVolume(128);
    }
    void TearDown() override
    {
        MovieLibTest::TearDown();
        audioEngineExit();
    }

    // The whole engine buffer's bytes.
    std::vector<uint8_t> buffer()
    {
        void* p1 = nullptr;
        unsigned int n1 = 0;
        int index = movieLibSoundBuffer();
        if (index < 0
            || !audioEngineSoundBufferLock(index, 0, 0, &p1, &n1, nullptr, nullptr,
                AUDIO_ENGINE_SOUND_BUFFER_LOCK_ENTIRE_BUFFER)) {
            return {};
        }
        std::vector<uint8_t> out(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
        audioEngineSoundBufferUnlock(index, p1, n1, nullptr, 0);
        return out;
    }

    std::vector<int16_t> samples16(size_t count)
    {
        std::vector<uint8_t> b = buffer();
        std::vector<int16_t> out(count);
        std::memcpy(out.data(), b.data(), count * 2);
        return out;
    }
};

// One chunk of audio set-up and the given audio records, then a frame and the end.
template <typename Records>
std::vector<uint8_t> audioMovie(int flags, uint32_t length, Records records, int version = 1)
{
    MveWriter w;
    w.beginChunk();
    w.audioSetup(flags, 22050, length, version);
    records(w);
    w.showFrame();
    w.endMovie();
    w.endChunk();
    return w.bytes();
}

TEST_F(MovieLibAudioTest, BufferIsOneAndAHalfTimesTheRequestInWholeFrames)
{
    struct SizeCase {
        const char* name;
        uint32_t length;
        int version;
        size_t bytes;
    };
    const SizeCase cases[] = {
        { "0x8000", 0x8000, 1, 49152 },
        { "rounded down to 4", 1001, 1, 1500 },
        { "sixteen-bit length before version 1", 0x10000 + 100, 0, 148 },
        { "oversized request plays silently", 0x7FFFFFFF, 1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(prep(audioMovie(2, c.length, [](MveWriter&) {}, c.version)), 0);
        ASSERT_EQ(_MVE_rmStepMovie(), 0);
        EXPECT_EQ(buffer().size(), c.bytes);
        _MVE_ReleaseMem();
        EXPECT_EQ(movieLibSoundBuffer(), -1);
    }
}

TEST_F(MovieLibAudioTest, RawAndSilentRecordsInBothSampleSizes)
{
    // 16-bit: samples as given, silence as zeros.
    std::vector<uint8_t> raw = { 0x10, 0x00, 0xF0, 0xFF, 0x00, 0x80, 0xFF, 0x7F };
    ASSERT_EQ(prep(audioMovie(2, 64, [&](MveWriter& w) {
        w.audioData(0, 1, raw);
        w.audioSilence(1, 1, 4);
        w.audioData(2, 2, raw); // another track
    })),
        0);
    ASSERT_EQ(_MVE_rmStepMovie(), 0);
    std::vector<uint8_t> b = buffer();
    ASSERT_EQ(b.size(), 96u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 8), raw);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 8, b.begin() + 12), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(b[12], 0);

    // 8-bit movie audio is unsigned; the engine's is signed, so 0x80 (silence) becomes 0.
    _MVE_ReleaseMem();
    ASSERT_EQ(prep(audioMovie(0, 64, [&](MveWriter& w) {
        w.audioData(0, 1, { 0x80, 0x00, 0xFF, 0x81 });
        w.audioSilence(1, 1, 2);
    })),
        0);
    ASSERT_EQ(_MVE_rmStepMovie(), 0);
    b = buffer();
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 6), (std::vector<uint8_t> { 0x00, 0x80, 0x7F, 0x01, 0, 0 }));
}

TEST_F(MovieLibAudioTest, DeltaRecordsDecodeSampleBySample)
{
    // Every table entry the rules single out, stepped from a start of 0 in mono.
    const std::vector<std::pair<int, int>> entries = { { 0, 0 }, { 43, 43 }, { 44, 47 }, { 127, -1 }, { 128, 1 },
        { 129, 1 }, { 130, 5481 }, { 200, -133 }, { 237, -18 }, { 238, -19 }, { 255, -1 } };
    std::vector<uint8_t> bytes = { 0, 0 };
    std::vector<int16_t> expected = { 0 };
    int running = 0;
    for (auto [index, delta] : entries) {
        bytes.push_back(static_cast<uint8_t>(index));
        running = static_cast<int16_t>(running + delta);
        expected.push_back(static_cast<int16_t>(running));
    }
    ASSERT_EQ(prep(audioMovie(2 | 4, 256, [&](MveWriter& w) {
        w.audioData(0, 1, bytes, static_cast<int>(expected.size() * 2));
    })),
        0);
    ASSERT_EQ(_MVE_rmStepMovie(), 0);
    EXPECT_EQ(samples16(expected.size()), expected);

    // Stereo: a sweep encoded by the writer decodes to what the table gives, channels apart.
    std::vector<int16_t> wave;
    for (int i = 0; i < 200; i++) {
        wave.push_back(static_cast<int16_t>(i * 300 - 30000));
        wave.push_back(static_cast<int16_t>(20000 - i * 150));
    }
    std::vector<uint8_t> packed = mve_delta_encode(wave, 2);
    _MVE_ReleaseMem();
    ASSERT_EQ(prep(audioMovie(1 | 2 | 4, 2048, [&](MveWriter& w) {
        w.audioData(0, 1, packed, static_cast<int>(wave.size() * 2));
    })),
        0);
    ASSERT_EQ(_MVE_rmStepMovie(), 0);
    std::vector<int16_t> decoded = mve_delta_decode(packed, 2);
    EXPECT_EQ(samples16(decoded.size()), decoded);
    for (size_t i = 0; i < wave.size(); i++) {
        ASSERT_NEAR(decoded[i], wave[i], 300) << i;
    }
}

TEST_F(MovieLibAudioTest, RecordsThatDoNotHoldTheirLengthAreNotWritten)
{
    ASSERT_EQ(prep(audioMovie(2, 64, [&](MveWriter& w) {
        w.audioData(0, 1, { 1, 1, 1, 1 }, 8); // raw, four bytes short
        w.audioData(0, 1, std::vector<uint8_t>(200, 2), 200); // longer than the buffer
        w.audioData(0, 1, { 3, 3, 3 }, 3); // part of a sample
    })),
        0);
    ASSERT_EQ(_MVE_rmStepMovie(), 0);
    EXPECT_EQ(buffer(), std::vector<uint8_t>(96, 0));

    _MVE_ReleaseMem();
    ASSERT_EQ(prep(audioMovie(1 | 2 | 4, 64, [&](MveWriter& w) {
        w.audioData(0, 1, { 5, 0, 6, 0, 1 }, 12); // compressed: two deltas short
    })),
        0);
    ASSERT_EQ(_MVE_rmStepMovie(), 0);
    EXPECT_EQ(buffer(), std::vector<uint8_t>(96, 0));
}

TEST_F(MovieLibAudioTest, FullRingOfPositionsStopsWriting)
{
    // 60 records of 4 bytes each without a start record: the ring holds 59 positions.
    ASSERT_EQ(prep(audioMovie(2, 400, [&](MveWriter& w) {
        for (int i = 0; i < 60; i++) {
            w.audioData(i, 1, { static_cast<uint8_t>(i + 1), 0, 0, 0 });
        }
    })),
        0);
    ASSERT_EQ(_MVE_rmStepMovie(), 0);
    std::vector<uint8_t> b = buffer();
    EXPECT_EQ(b[58 * 4], 59);
    EXPECT_EQ(b[59 * 4], 0);
}

TEST_F(MovieLibAudioTest, StartRecordPlaysTheBufferAndTheSyncWaitIsBounded)
{
    MveWriter w;
    w.beginChunk();
    w.timer(1000, 10); // 10 ms frames
    w.audioSetup(2, 22050, 4000);
    w.audioData(0, 1, std::vector<uint8_t>(400, 1));
    w.audioStart();
    w.showFrame();
    w.endChunk();
    for (int i = 0; i < 3; i++) {
        w.beginChunk();
        w.audioData(i + 1, 1, std::vector<uint8_t>(400, 2));
        w.audioStart();
        w.showFrame();
        w.endChunk();
    }
    w.beginChunk();
    w.endMovie();
    w.endChunk();
    ASSERT_EQ(prep(w.bytes()), 0);
    ASSERT_EQ(_MVE_rmStepMovie(), 0);
    unsigned int status = 0;
    ASSERT_TRUE(audioEngineSoundBufferGetStatus(movieLibSoundBuffer(), &status));
    EXPECT_EQ(status, AUDIO_ENGINE_SOUND_BUFFER_STATUS_PLAYING | AUDIO_ENGINE_SOUND_BUFFER_STATUS_LOOPING);

    // The device never mixes, so the sound never catches up: each frame's wait gives up after a second.
    unsigned int before = clock.now();
    ASSERT_EQ(_MVE_rmStepMovie(), 0);
    unsigned int waited = clock.now() - before;
    EXPECT_GE(waited, kMveMaxAudioSyncWait);
    EXPECT_LE(waited, kMveMaxAudioSyncWait + 50);

    // Volume reaches the movie's buffer.
    EXPECT_EQ(movieLibSetVolume(77), 0);
    int volume = 0;
    ASSERT_TRUE(audioEngineSoundBufferGetVolume(movieLibSoundBuffer(), &volume));
    EXPECT_EQ(volume, 77);
    _MVE_rmEndMovie();
    EXPECT_EQ(movieLibSoundBuffer(), -1);
    EXPECT_EQ(movieLibSetVolume(100), -1);
}

} // namespace

namespace {

// With DROVANE_MVE_SEEDS set to a folder, writes the fuzzer's seed movies there.
TEST(MovieLibSeeds, WriteWhenAsked)
{
    const char* dir = std::getenv("DROVANE_MVE_SEEDS");
    if (dir == nullptr) {
        GTEST_SKIP();
    }
    auto save = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::string path = std::string(dir) + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    save("smallest", smallest());
    save("timed", timedMovie(1000, 10, { 1 }, 3));
    // Every opcode and variant in one frame, over a frame of a different picture.
    MveWriter w;
    w.beginChunk();
    w.timer(1000, 5);
    w.audioSetup(1 | 2 | 4, 22050, 2000);
    w.videoSetup(8, 4);
    w.gradients(0, 4, 4, 16, 4, 1);
    w.palette(32, { 63, 0, 0, 0, 63, 0 });
    std::vector<uint8_t> pixels(64 * 32);
    for (size_t i = 0; i < pixels.size(); i++) {
        pixels[i] = static_cast<uint8_t>(i * 7);
    }
    w.frame(mve_pack_blocks(mve_frame_blocks(pixels, 64, 32)), 8, 4);
    w.audioData(0, 1, mve_delta_encode(std::vector<int16_t>(100, 1000), 2), 200);
    w.audioStart();
    w.showFrame(0, 34);
    w.endChunk();
    w.beginChunk();
    std::vector<MveBlock> blocks = { { 0, {} }, { 1, {} }, { 2, { 3 } }, { 3, { 60 } }, { 4, { 0x87 } },
        { 5, { 0xF8, 0 } }, { 7, { 1, 2, 1, 2, 3, 4, 5, 6, 7, 8 } }, { 7, { 2, 1, 0x55, 0xAA } },
        { 8, { 1, 2, 1, 2, 3, 4, 3, 4, 5, 6, 5, 6, 7, 8, 7, 8 } }, { 8, { 2, 1, 1, 2, 3, 4, 3, 4, 5, 6, 7, 8 } },
        { 8, { 2, 1, 1, 2, 3, 4, 4, 3, 5, 6, 7, 8 } }, { 9, std::vector<uint8_t>(20, 1) },
        { 9, { 1, 2, 4, 3, 9, 9, 9, 9 } }, { 9, { 2, 1, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8 } },
        { 9, { 2, 1, 4, 3, 1, 2, 3, 4, 5, 6, 7, 8 } }, { 10, std::vector<uint8_t>(32, 3) },
        { 10, { 2, 1, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8 } },
        { 10, { 2, 1, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 6, 5, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8 } },
        { 11, std::vector<uint8_t>(64, 9) }, { 12, std::vector<uint8_t>(16, 10) }, { 13, { 1, 2, 3, 4 } },
        { 14, { 5 } }, { 15, { 6, 7 } }, { 6, {} } };
    blocks.resize(32, MveBlock { 1, {} });
    w.frame(mve_pack_blocks(blocks), 8, 4, 1);
    w.audioSilence(1, 1, 200);
    w.audioStart();
    w.showFrame();
    w.endChunk();
    w.beginChunk();
    w.endMovie();
    w.endChunk();
    save("every_opcode", w.bytes());
}

} // namespace
