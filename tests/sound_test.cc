// The sound mixer on the real audio engine (paused dummy device, mixing driven by hand) over in-memory files.
#include "int/sound.h"

#include "audio_engine.h"
#include "plib/vxw/input.h"
#include "plib/vxw/vxw95.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace drovane;

namespace {

// In-memory files behind the mixer's seven callbacks, with a few ways to misbehave.
struct MemFile {
    std::vector<uint8_t> data;
    // Kept with the file and not with the handle, so opening the same name again rewinds any
    // earlier handle to it.
    size_t pos = 0;
    bool open = false;
    long claimedSize = -1;   // reported size in place of the real one
    bool readsNothing = false;
};

// A std::map keeps its elements at fixed addresses, which lets gHandles point at the values while
// more files are added.
std::map<std::string, MemFile> gFiles;
// A handle is an index into this list. Closed entries are not removed, so the handles given out
// later keep their meaning.
std::vector<MemFile*> gHandles;
// Goes up on open and down on close; TearDown expects 0, which catches a file left open.
int gOpenCount = 0;

int memOpen(const char* name, int)
{
    // Uses find because operator[] would create an empty file for a missing name, and the
    // not-found path could not be tested.
    auto it = gFiles.find(name);
    if (it == gFiles.end()) {
        return -1;
    }
    it->second.pos = 0;
    it->second.open = true;
    gHandles.push_back(&it->second);
    gOpenCount++;
    return static_cast<int>(gHandles.size() - 1);
}

int memClose(int h)
{
    gHandles.at(h)->open = false;
    gOpenCount--;
    return 0;
}

// Gives what is left when less than the requested size remains, then 0 at the end. A file of 100
// bytes asked for 4096 returns 100, and the next read returns 0.
int memRead(int h, void* buffer, unsigned int size)
{
    MemFile* f = gHandles.at(h);
    EXPECT_TRUE(f->open);
    if (f->readsNothing) {
        return 0;
    }
    // memSeek keeps pos within the data, so this subtraction cannot wrap below zero.
    size_t n = std::min<size_t>(size, f->data.size() - f->pos);
    if (n > 0) {
        std::memcpy(buffer, f->data.data() + f->pos, n);
    }
    f->pos += n;
    return static_cast<int>(n);
}

int memWrite(int, const void*, unsigned int)
{
    ADD_FAILURE() << "the mixer never writes";
    return -1;
}

// The target is clamped to the file, so a seek past either end lands on that end. The return value
// is 0 for success, not the new position; callers get that from memTell.
long memSeek(int h, long offset, int whence)
{
    MemFile* f = gHandles.at(h);
    long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<long>(f->pos) : static_cast<long>(f->data.size());
    f->pos = static_cast<size_t>(std::clamp<long>(base + offset, 0, static_cast<long>(f->data.size())));
    return 0;
}

long memTell(int h)
{
    return static_cast<long>(gHandles.at(h)->pos);
}

long memSize(int h)
{
    MemFile* f = gHandles.at(h);
    return f->claimedSize >= 0 ? f->claimedSize : static_cast<long>(f->data.size());
}

// 16-bit samples counting up, so any byte range shows where in the file it came from.
std::vector<uint8_t> ramp(size_t bytes, int start = 1)
{
    std::vector<uint8_t> v(bytes);
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        // The cast wraps after 32767, which long files such as the 441000-byte one do reach. The
        // streams compared by content are at most 49152 bytes, or 24576 samples, so each sample
        // there is unique.
        auto s = static_cast<int16_t>(start + static_cast<int>(i / 2));
        std::memcpy(&v[i], &s, 2);
    }
    return v;
}

struct CallbackLog {
    std::vector<int> reasons;
};

void logCallback(void* userData, int reason)
{
    static_cast<CallbackLog*>(userData)->reasons.push_back(reason);
}

int gTimerAdds = 0;
int gTimerRemoves = 0;
uint32_t (*gTimerCallback)(uint32_t, void*) = nullptr;

// Stands in for a system timer: it keeps the callback and starts nothing, so time passes only when
// a test calls ticks. The id 77 has no meaning beyond being the one fakeRemoveTimer expects back.
int fakeAddTimer(uint32_t interval, uint32_t (*callback)(uint32_t, void*), void*)
{
    EXPECT_EQ(interval, 40u);
    gTimerAdds++;
    gTimerCallback = callback;
    return 77;
}

bool fakeRemoveTimer(int id)
{
    EXPECT_EQ(id, 77);
    gTimerRemoves++;
    return true;
}

// Small sizes keep the arithmetic short: four chunks of 4096 make a ring of 16384 bytes.
constexpr int kChunk = 4096;
constexpr int kChunks = 4;

// Each test gets a newly started mixer with a ring of four chunks at 22050 Hz. Three things that
// normally run by themselves are driven by hand: play moves the engine, ticks stands for the
// timer, and soundUpdate does the mixer's own work.
class SoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        gFiles.clear();
        gHandles.clear();
        gOpenCount = 0;
        gTimerAdds = gTimerRemoves = 0;
        gTimerCallback = nullptr;
        soundSetTimerFuncs(fakeAddTimer, fakeRemoveTimer);
        ASSERT_EQ(soundInit(0, kChunks, 0, kChunk, 22050), 0);
        // With the device paused nothing is mixed in the background, so positions change only
        // through play.
        audioEnginePause();
        VXW95_isActive = true;
        soundSetDefaultFileIO(memOpen, memClose, memRead, memWrite, memSeek, memTell, memSize);
    }
    void TearDown() override
    {
        // Many tests leave their sounds allocated, so closing the mixer has to release them and
        // their files, which the count then confirms.
        soundClose();
        EXPECT_EQ(gOpenCount, 0) << "files left open";
    }

    // Allocates and loads in one step for tests where neither may fail. On failure the message is
    // the text of the mixer's last error, which is what -1 asks soundError for.
    Sound* load(const std::string& name, int type, int flags = SOUND_16BIT)
    {
        Sound* s = soundAllocate(type, flags);
        EXPECT_NE(s, nullptr);
        EXPECT_EQ(soundLoad(s, name.c_str()), 0) << soundError(-1);
        return s;
    }

    // Plays sourceBytes of 16-bit mono through the engine (one stereo output frame per source frame).
    void play(int sourceBytes)
    {
        // A source frame is 2 bytes and an output frame 4, so the output is twice as long:
        // play(1000) mixes 2000 bytes and advances the sound by 500 samples.
        std::vector<uint8_t> out(static_cast<size_t>(sourceBytes) * 2);
        audioEngineMix(out.data(), static_cast<int>(out.size()));
    }

    // Asks the engine directly, so a test can compare it with the position the mixer reports.
    unsigned int enginePosition(Sound* s)
    {
        unsigned int p = 0;
        audioEngineSoundBufferGetCurrentPosition(s->engineBuffer, &p, nullptr);
        return p;
    }

    // Copies the sound's whole engine buffer. The offset and size are passed as 0 because the flag
    // asks for the entire buffer.
    std::vector<uint8_t> ring(Sound* s)
    {
        void* p = nullptr;
        unsigned int n = 0;
        audioEngineSoundBufferLock(s->engineBuffer, 0, 0, &p, &n, nullptr, nullptr,
            AUDIO_ENGINE_SOUND_BUFFER_LOCK_ENTIRE_BUFFER);
        auto* b = static_cast<uint8_t*>(p);
        return std::vector<uint8_t>(b, b + n);
    }

    void ticks(int n)
    {
        ASSERT_NE(gTimerCallback, nullptr);
        for (int i = 0; i < n; i++) {
            // The callback returns the next interval, so 40 means that the timer keeps running.
            EXPECT_EQ(gTimerCallback(40, nullptr), 40u);
        }
    }
};

} // namespace

// A plain TEST, because the fixture would call soundInit first.
TEST(SoundClosed, OperationsBeforeInitReportNotInitialised)
{
    // A function that returns a pointer can only give null, so its reason has to be read from
    // soundErrorno.
    EXPECT_EQ(soundAllocate(SOUND_TYPE_MEMORY, 0), nullptr);
    EXPECT_EQ(soundErrorno, SOUND_NOT_INITIALIZED);
    EXPECT_EQ(soundPlay(nullptr), SOUND_NOT_INITIALIZED);
    EXPECT_EQ(soundFade(nullptr, 100, 0), SOUND_NOT_INITIALIZED);
    EXPECT_EQ(soundFlushAllSounds(), SOUND_NOT_INITIALIZED);
    EXPECT_EQ(soundInit(0, 0, 0, 4096, 22050), SOUND_ERROR); // no chunks: every refill would divide by 0
}

TEST_F(SoundTest, ErrorCodesAndTexts)
{
    EXPECT_EQ(soundPlay(nullptr), SOUND_NO_SOUND);
    // A null sound gives a different code here than it does in soundPlay.
    EXPECT_EQ(soundSetReadLimit(nullptr, 5), SOUND_NO_DEVICE);
    // Volumes end at 32767, so 40000 is refused and the master volume is not clamped to fit.
    EXPECT_EQ(soundSetMasterVolume(40000), SOUND_ERROR);
    EXPECT_STREQ(soundError(-1), "sound: unknown error");
    EXPECT_STREQ(soundError(99), "sound: unknown error");
    // Only -1 stands for the last error; other negative numbers are treated as unknown codes.
    EXPECT_STREQ(soundError(-2), "sound: unknown error");
    EXPECT_STREQ(soundError(0), "sound: No error");
    EXPECT_STREQ(soundError(8), "sound: SOS detection failure");
    EXPECT_STREQ(soundError(31), "sound: no memory available");

    Sound* s = soundAllocate(SOUND_TYPE_MEMORY, SOUND_16BIT);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(soundLoad(s, "missing"), SOUND_FILE_NOT_FOUND);
    EXPECT_STREQ(soundError(-1), "sound: file not found");
    // A failed load leaves the sound allocated but without an engine buffer. Playing it or asking
    // its length is refused, and it still has to be deleted.
    EXPECT_EQ(s->engineBuffer, -1);
    EXPECT_EQ(soundPlay(s), SOUND_NO_SOUND);
    EXPECT_EQ(soundLength(s), SOUND_NO_SOUND);
    EXPECT_EQ(soundDelete(s), 0);
}

TEST_F(SoundTest, AllocationDefaultsAndLoopFlags)
{
    Sound* s = soundAllocate(SOUND_TYPE_STREAMING | SOUND_TYPE_INFINITE, SOUND_16BIT);
    ASSERT_NE(s, nullptr);
    // The infinite type is stored as a loop count of -1, together with the looping flag.
    EXPECT_EQ(s->loops, -1);
    EXPECT_EQ(s->flags, SOUND_16BIT | SOUND_FLAG_ALLOCATED | SOUND_LOOPING);
    EXPECT_EQ(s->bitsPerSample, 16);
    EXPECT_EQ(s->volume, 32767);
    // By default one update may refill the whole ring, 16384 bytes.
    EXPECT_EQ(s->refillLimit, kChunk * kChunks);
    // A count of 0 turns looping off again, even for a sound allocated as infinite.
    EXPECT_EQ(soundLoop(s, 0), 0);
    EXPECT_EQ(s->flags & SOUND_LOOPING, 0);
    Sound* t = soundAllocate(SOUND_TYPE_MEMORY, SOUND_8BIT);
    EXPECT_EQ(t->bitsPerSample, 8);
    EXPECT_EQ(t->channels, 1);
}

TEST_F(SoundTest, MemorySoundPlaysPausesEndsAndReplaysFromTheStart)
{
    gFiles["a"].data = ramp(3000);
    CallbackLog log;
    Sound* s = load("a", SOUND_TYPE_MEMORY);
    EXPECT_EQ(gOpenCount, 0); // read whole at load and closed
    soundSetCallback(s, logCallback, &log);
    // The buffer is exactly as long as the file, 3000 bytes, and is not rounded up to whole
    // chunks.
    EXPECT_EQ(ring(s), gFiles["a"].data);

    EXPECT_EQ(soundStop(s), SOUND_NOT_PLAYING);
    EXPECT_EQ(soundPlay(s), 0);
    EXPECT_EQ(numSoundsPlaying(), 1);
    EXPECT_EQ(soundUnpause(s), SOUND_NOT_PAUSED);
    play(1000);
    unsigned int at = enginePosition(s);
    // A lower bound and not exactly 1000, which leaves the engine a little slack in how far it has
    // read.
    EXPECT_GT(at, 900u);
    EXPECT_EQ(soundPause(s), 0);
    EXPECT_EQ(soundPause(s), SOUND_ALREADY_PAUSED);
    EXPECT_TRUE(soundPaused(s));
    EXPECT_FALSE(soundPlaying(s));
    // A paused sound reports the position it stopped at, and resuming continues from there without
    // going back to the start.
    EXPECT_EQ(soundGetPosition(s), static_cast<int>(at));
    play(1000); // a paused sound does not move
    EXPECT_EQ(enginePosition(s), at);
    EXPECT_EQ(soundUnpause(s), 0);
    EXPECT_EQ(enginePosition(s), at);

    // More than the 2000 bytes that remain. The engine stops at the end, but the mixer notices and
    // calls back only in soundUpdate.
    play(4000);
    soundUpdate();
    EXPECT_EQ(log.reasons, std::vector<int>{SOUND_CALLBACK_ENDED});
    EXPECT_TRUE(soundDone(s));
    EXPECT_FALSE(soundPlaying(s));
    // A second update must not report the same end again.
    soundUpdate();
    EXPECT_EQ(log.reasons.size(), 1u);

    EXPECT_EQ(soundPlay(s), 0); // done: rewound first
    EXPECT_FALSE(soundDone(s));
    EXPECT_EQ(enginePosition(s), 0u);
}

TEST_F(SoundTest, FireAndForgetSoundIsDeletedAtItsEndAndFreesItsBuffer)
{
    gFiles["a"].data = ramp(1000);
    CallbackLog log;
    Sound* s = load("a", SOUND_TYPE_MEMORY | SOUND_TYPE_FIRE_AND_FORGET);
    soundSetCallback(s, logCallback, &log);
    soundPlay(s);
    play(2000);
    soundUpdate();
    // The log outlives the sound. After this update s points to a deleted sound, so the test looks
    // only at the log and the count.
    EXPECT_EQ(log.reasons, std::vector<int>{SOUND_CALLBACK_ENDED});
    EXPECT_EQ(numSoundsPlaying(), 0);
    // All eight engine buffers are free again.
    for (int i = 0; i < 8; i++) {
        // An allocated sound without data takes no engine buffer: these eight stay allocated while
        // the eight loads below still find one each.
        EXPECT_NE(soundAllocate(SOUND_TYPE_MEMORY, SOUND_16BIT), nullptr);
    }
    std::vector<Sound*> all;
    for (int i = 0; i < 8; i++) {
        all.push_back(load("a", SOUND_TYPE_MEMORY));
    }
    Sound* ninth = soundAllocate(SOUND_TYPE_MEMORY, SOUND_16BIT);
    // Allocation succeeds for the ninth sound too; it is the load that fails, because no engine
    // buffer is left.
    EXPECT_EQ(soundLoad(ninth, "a"), SOUND_ERROR);
    EXPECT_EQ(gOpenCount, 1); // the failed load leaves its file for the delete to close
    soundDelete(ninth);
}

TEST_F(SoundTest, StreamRefillsPlayedChunksFromTheFile)
{
    const int ringBytes = kChunk * kChunks;
    gFiles["big"].data = ramp(ringBytes * 3);
    Sound* s = load("big", SOUND_TYPE_STREAMING);
    const auto& file = gFiles["big"].data;
    // Loading fills the whole ring in advance, and the file stays open for the refills.
    EXPECT_EQ(ring(s), std::vector<uint8_t>(file.begin(), file.begin() + ringBytes));
    EXPECT_EQ(gOpenCount, 1);
    soundPlay(s);
    // This passes the end of chunk 0 and stops inside chunk 1, so only chunk 0 may be overwritten.
    play(kChunk + 100);
    soundUpdate();
    // Chunk 0 has been played and now holds the data that follows the ring.
    auto r = ring(s);
    EXPECT_TRUE(std::equal(r.begin(), r.begin() + kChunk, file.begin() + ringBytes));
    EXPECT_TRUE(std::equal(r.begin() + kChunk, r.end(), file.begin() + kChunk));
    // The position is counted in the file and not in the ring, with 64 bytes of tolerance.
    EXPECT_NEAR(soundGetPosition(s), kChunk + 100, 64);

    // A refill limit of one chunk refills one of the three chunks played.
    soundSetReadLimit(s, kChunk);
    // The play position goes from 4196 to 16484, once around the ring to byte 100, so chunks 1, 2
    // and 3 have been played. Only chunk 1 gets new data, from file byte 20480; chunk 2 still
    // holds its old bytes.
    play(3 * kChunk);
    soundUpdate();
    r = ring(s);
    EXPECT_TRUE(std::equal(r.begin() + kChunk, r.begin() + 2 * kChunk, file.begin() + ringBytes + kChunk));
    EXPECT_TRUE(std::equal(r.begin() + 2 * kChunk, r.begin() + 3 * kChunk, file.begin() + 2 * kChunk));
}

TEST_F(SoundTest, OneShotStreamSmallerThanTheRingEndsOnce)
{
    gFiles["s"].data = ramp(10000);
    CallbackLog log;
    Sound* s = load("s", SOUND_TYPE_STREAMING);
    soundSetCallback(s, logCallback, &log);
    // 10000 bytes need three chunks of 4096, 12288 in all.
    EXPECT_EQ(s->numChunks, 3); // the ring shrinks to the file, in whole chunks
    // The engine loops the ring although the sound plays once. The second flag marks that, and the
    // mixer decides when the sound is over.
    EXPECT_EQ(s->flags & (SOUND_LOOPING | SOUND_FLAG_ONE_SHOT), SOUND_LOOPING | SOUND_FLAG_ONE_SHOT);
    soundPlay(s);
    int updates = 0;
    // The limit of 20 turns a sound that does not end into a failed test instead of a hang.
    while (!soundDone(s) && updates < 20) {
        play(2000);
        soundUpdate();
        updates++;
    }
    EXPECT_TRUE(soundDone(s));
    // Five updates play 10000 bytes, so an end reported sooner would have cut the file short.
    EXPECT_GE(updates, 5);
    EXPECT_EQ(log.reasons, std::vector<int>{SOUND_CALLBACK_ENDED});
    soundUpdate();
    EXPECT_EQ(log.reasons.size(), 1u);

    // Played again it starts over from the file's start.
    EXPECT_EQ(soundPlay(s), 0);
    EXPECT_EQ(soundGetPosition(s), 0);
    EXPECT_EQ(ring(s)[0], gFiles["s"].data[0]);
}

TEST_F(SoundTest, LoopingStreamRestartsItsFileAndStopsWhenTheLoopsRunOut)
{
    gFiles["l"].data = ramp(3 * kChunk + 500);
    CallbackLog log;
    Sound* s = soundAllocate(SOUND_TYPE_STREAMING, SOUND_16BIT);
    // A loop count of 2 means two repeats after the first pass, three in all. It is set before the
    // load so that the preload already knows to continue from the file's start.
    soundLoop(s, 2);
    ASSERT_EQ(soundLoad(s, "l"), 0);
    soundSetCallback(s, logCallback, &log);
    soundPlay(s);
    int updates = 0;
    while (!soundDone(s) && updates < 100) {
        play(1500);
        soundUpdate();
        updates++;
    }
    EXPECT_TRUE(soundDone(s));
    // One restart is reported for each repeat and a single end after the last pass.
    std::vector<int> expect = {SOUND_CALLBACK_RESTARTED, SOUND_CALLBACK_RESTARTED, SOUND_CALLBACK_ENDED};
    EXPECT_EQ(log.reasons, expect);
    EXPECT_EQ(s->flags & SOUND_LOOPING, 0);
    // Three passes of the file were played, plus the start of the file that the preload repeats to fill
    // the ring, give or take the last partial update.
    int pass = static_cast<int>(gFiles["l"].data.size());
    // One pass is 12788 bytes and the preload repeats 16384 - 12788 = 3596, so the total is 41960.
    // At 1500 bytes an update, 28 updates are the least that cover it.
    EXPECT_GE(updates * 1500, 3 * pass + (4 * kChunk - pass));
    EXPECT_LE(updates * 1500, 3 * pass + (4 * kChunk - pass) + 2 * 1500);
}

TEST_F(SoundTest, FilesThatGiveNothingNeverHangALoad)
{
    gFiles["empty"].data = {};
    gFiles["liar"].data = ramp(100);
    gFiles["liar"].claimedSize = 2000000000; // a header claiming ~2 GB
    gFiles["mute"].data = ramp(2000);
    gFiles["mute"].readsNothing = true;

    Sound* e = soundAllocate(SOUND_TYPE_MEMORY, SOUND_16BIT);
    // An empty file is refused at load and leaves no engine buffer behind.
    EXPECT_EQ(soundLoad(e, "empty"), SOUND_ERROR);
    EXPECT_EQ(e->engineBuffer, -1);
    Sound* l = soundAllocate(SOUND_TYPE_MEMORY, SOUND_16BIT);
    // The size the file reports is used for the allocation, so a claim that cannot be met must end
    // in an error code and not in a crash.
    EXPECT_EQ(soundLoad(l, "liar"), SOUND_NO_MEMORY);

    // Looping sounds whose reads give nothing: silence instead of repeating nothing for ever.
    Sound* m = soundAllocate(SOUND_TYPE_MEMORY | SOUND_TYPE_INFINITE, SOUND_16BIT);
    EXPECT_EQ(soundLoad(m, "mute"), 0);
    // The file reports 2000 bytes but delivers none, so the buffer has that length and holds only
    // zeros.
    EXPECT_EQ(ring(m), std::vector<uint8_t>(2000, 0));
    Sound* ms = soundAllocate(SOUND_TYPE_STREAMING | SOUND_TYPE_INFINITE, SOUND_16BIT);
    EXPECT_EQ(soundLoad(ms, "mute"), 0);
    soundPlay(ms);
    play(kChunk + 10);
    soundUpdate(); // the refill meets a file that restarts to nothing
    EXPECT_TRUE(soundPlaying(ms));
    soundFlushAllSounds();
}

TEST_F(SoundTest, FadeOutCountsTicksOnTheTimerAndStepsOnTheUpdate)
{
    gFiles["a"].data = ramp(4000);
    Sound* s = load("a", SOUND_TYPE_MEMORY | SOUND_TYPE_INFINITE);
    soundVolume(s, 32000);
    soundPlay(s);
    // The step for one tick is 32000 x 1000 / (2000 x 40) = 400, so silence is reached after 80
    // ticks.
    EXPECT_EQ(soundFade(s, 2000, 0), 0);
    EXPECT_EQ(gTimerAdds, 1);
    EXPECT_TRUE(soundFading(s));

    ticks(10);
    EXPECT_EQ(s->volume, 32000); // the timer thread only counts
    soundUpdate();
    // One update applies all the ticks counted since the last, here ten steps at once, giving
    // 28000.
    EXPECT_EQ(s->volume, 32000 - 10 * 400);
    // This brings the count to 79, one step before the end: the volume is 400 and the sound is
    // still playing.
    ticks(69);
    soundUpdate();
    EXPECT_EQ(s->volume, 400);
    EXPECT_TRUE(soundPlaying(s));
    ticks(1);
    soundUpdate();
    // The step that reaches 0 also stops the sound and takes it off the fade list. As it was the
    // last one fading, the timer is removed and its id goes back to 0.
    EXPECT_FALSE(soundPlaying(s));
    EXPECT_FALSE(soundFading(s));
    EXPECT_EQ(s->volume, 0);
    EXPECT_EQ(gTimerRemoves, 1);
    EXPECT_EQ(soundFadeTimerId(), 0);
    ticks(3); // late ticks find nothing to do
    soundUpdate();
}

TEST_F(SoundTest, FadeOutOfAFireAndForgetSoundDeletesItWithOneCallback)
{
    gFiles["a"].data = ramp(4000);
    CallbackLog log;
    Sound* s = load("a", SOUND_TYPE_MEMORY | SOUND_TYPE_INFINITE | SOUND_TYPE_FIRE_AND_FORGET);
    soundSetCallback(s, logCallback, &log);
    soundVolume(s, 32000);
    soundPlay(s);
    soundFade(s, 2000, 0);
    // All 80 steps fall into one update, so the fade ends and the sound is deleted within the same
    // call. Both could report an end, but the log must hold just one.
    ticks(80);
    soundUpdate();
    EXPECT_EQ(log.reasons, std::vector<int>{SOUND_CALLBACK_ENDED});
    EXPECT_EQ(numSoundsPlaying(), 0);
}

TEST_F(SoundTest, FadeInStartsTheSoundAndShortFadesStillEnd)
{
    gFiles["a"].data = ramp(4000);
    Sound* s = load("a", SOUND_TYPE_MEMORY | SOUND_TYPE_INFINITE);
    soundVolume(s, 1);
    // The sound was not playing, so the fade itself has to start it.
    EXPECT_EQ(soundFade(s, 2000, 30000), 0);
    EXPECT_TRUE(soundPlaying(s));
    ticks(1);
    soundUpdate();
    // The step is 29999 x 1000 / 80000 = 374.98, cut to 374.
    EXPECT_EQ(s->volume, 1 + 374);

    // 50 to 0 over 2 s truncates to a step of 0: it must still end, one unit a step at worst.
    Sound* quiet = load("a", SOUND_TYPE_MEMORY | SOUND_TYPE_INFINITE);
    soundVolume(quiet, 50);
    soundPlay(quiet);
    soundFade(quiet, 2000, 0);
    // A zero duration must not divide by zero.
    Sound* now = load("a", SOUND_TYPE_MEMORY | SOUND_TYPE_INFINITE);
    soundPlay(now);
    EXPECT_EQ(soundFade(now, 0, 0), 0);
    // A single tick is enough to finish the fade with no duration, while the other two go on.
    ticks(1);
    soundUpdate();
    EXPECT_FALSE(soundPlaying(now));
    // With the tick above this makes 49, so the quiet sound has gone from 50 to 1 and still plays.
    // The 50th tick ends it.
    ticks(48);
    soundUpdate();
    EXPECT_TRUE(soundPlaying(quiet));
    ticks(1);
    soundUpdate();
    EXPECT_FALSE(soundPlaying(quiet));
    EXPECT_TRUE(soundFading(s));
    soundStop(s);
    EXPECT_EQ(soundDelete(s), 0); // a fading sound leaves the fade list when deleted
    // No fade is left, and the next update lets the timer go.
    ticks(1);
    soundUpdate();
    EXPECT_EQ(soundFadeTimerId(), 0);
}

TEST_F(SoundTest, VolumesLengthsAndPositions)
{
    gFiles["a"].data = ramp(441000);
    Sound* s = load("a", SOUND_TYPE_MEMORY);
    int vol = -1;
    audioEngineSoundBufferGetVolume(s->engineBuffer, &vol);
    EXPECT_EQ(vol, 128);
    EXPECT_EQ(soundSetMasterVolume(16384), 0);
    audioEngineSoundBufferGetVolume(s->engineBuffer, &vol);
    // A new master volume reaches a sound that is already loaded: half of 32767 gives 64 of the
    // engine's 128.
    EXPECT_EQ(vol, 64);
    soundVolume(s, 0);
    audioEngineSoundBufferGetVolume(s->engineBuffer, &vol);
    EXPECT_EQ(vol, 0);
    EXPECT_EQ(soundGetVolume(s), 0);
    // One second of mono 16-bit sound is 22050 x 2 = 44100 bytes, so 441000 bytes last 10 seconds.
    EXPECT_EQ(soundLength(s), 10);

    Sound* st = soundAllocate(SOUND_TYPE_MEMORY, SOUND_16BIT);
    soundSetChannel(st, 3);
    // A request for three channels is stored as two.
    EXPECT_EQ(st->channels, 2);
    EXPECT_EQ(soundLoad(st, "a"), 0);
    EXPECT_EQ(soundLength(st), 10);
    EXPECT_EQ(soundSetPosition(st, 1000), 0);
    EXPECT_EQ(soundGetPosition(st), 1000);

    EXPECT_EQ(soundVolumeHMItoDirectSound(32767), 128);
    // The result is cut, not rounded: 16383 x 128 / 32767 is just under 64 and gives 63. Values
    // outside 0 to 32767 are held to the ends of the scale.
    EXPECT_EQ(soundVolumeHMItoDirectSound(16383), 63);
    EXPECT_EQ(soundVolumeHMItoDirectSound(40000), 128);
    EXPECT_EQ(soundVolumeHMItoDirectSound(-5), 0);
}

TEST_F(SoundTest, SetDataAndStreamRepositioning)
{
    Sound* d = soundAllocate(SOUND_TYPE_MEMORY, SOUND_16BIT);
    std::vector<uint8_t> bytes = ramp(800);
    // The first call creates the buffer with the size of its data, 800 bytes, which then limits
    // what later calls may put in.
    EXPECT_EQ(soundSetData(d, bytes.data(), 800), 0);
    EXPECT_EQ(ring(d), bytes);
    std::vector<uint8_t> more = ramp(900);
    EXPECT_EQ(soundSetData(d, more.data(), 900), SOUND_ERROR); // longer than its buffer

    gFiles["big"].data = ramp(kChunk * kChunks * 2);
    Sound* s = load("big", SOUND_TYPE_STREAMING);
    // Byte 20490 is 10 bytes into the file's chunk 5. 5 modulo the 4 ring chunks is 1, so the
    // engine is placed at 4096 + 10 = 4106.
    EXPECT_EQ(soundSetPosition(s, 5 * kChunk + 10), 0);
    EXPECT_EQ(soundGetPosition(s), 5 * kChunk + 10);
    // The chunk holding that position sits at ring chunk 1, followed by the file data after it.
    auto r = ring(s);
    const auto& f = gFiles["big"].data;
    EXPECT_TRUE(std::equal(r.begin() + kChunk, r.begin() + 2 * kChunk, f.begin() + 5 * kChunk));
    EXPECT_EQ(enginePosition(s), static_cast<unsigned int>(kChunk + 10));
}

namespace {

Sound* gVictim = nullptr;

// Deletes another sound from inside an end callback. The global is cleared before the delete, so a
// callback arriving during it would find nothing left to delete.
void deleteVictim(void*, int reason)
{
    if (reason == SOUND_CALLBACK_ENDED && gVictim != nullptr) {
        Sound* v = gVictim;
        gVictim = nullptr;
        soundDelete(v);
    }
}

} // namespace

TEST_F(SoundTest, EndCallbackMayDeleteOtherSoundsDuringTheUpdate)
{
    gFiles["a"].data = ramp(1000);
    gFiles["b"].data = ramp(100000);
    Sound* b = load("b", SOUND_TYPE_MEMORY); // older: later in the list
    Sound* a = load("a", SOUND_TYPE_MEMORY);
    soundSetCallback(a, deleteVictim, nullptr);
    gVictim = b;
    soundPlay(a);
    soundPlay(b);
    // Long enough for the 1000 bytes of a, far too short for b, so only a ends by itself. Its
    // callback then deletes b, the next sound that the update would visit, so the update must not
    // hold on to a pointer to it.
    play(2000);
    soundUpdate();
    EXPECT_EQ(gVictim, nullptr);
    EXPECT_TRUE(soundDone(a));
    EXPECT_EQ(numSoundsPlaying(), 0);
}

TEST_F(SoundTest, UpdateRunsAsABackgroundProcess)
{
    gFiles["a"].data = ramp(4000);
    Sound* s = load("a", SOUND_TYPE_MEMORY | SOUND_TYPE_INFINITE);
    soundPlay(s);
    soundFade(s, 1000, 0); // step 32767000 / 40000 = 819
    // Registers the update as a background process, so the general input loop runs it without a
    // direct call.
    add_bk_process(soundUpdate);
    enable_bk();
    ticks(2);
    VXW_do_bk_process();
    // Ticks only count, so the change from 32767 to 31129 proves that soundUpdate ran inside
    // VXW_do_bk_process.
    EXPECT_EQ(s->volume, 32767 - 2 * 819);
    // Taken off the list before TearDown closes the mixer, so no later background pass calls it.
    remove_bk_process(soundUpdate);
    VXW_do_bk_process();
}
