// The audio engine's buffers and mixing callback, driven directly on a paused dummy device.
#include "audio_engine.h"

#include "plib/vxw/vxw95.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace drovane;

namespace {

// Each test gets a freshly opened, paused engine and calls the mixer on its own thread, so cursor
// moves depend only on the bytes asked for. TearDown empties the slots, which lets tests count on
// index 0 for their first buffer.
class AudioEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(audioEngineInit());
        // No callbacks from the device thread: the test drives the mixer itself.
        audioEnginePause();
        // The mixer gives silence and holds the cursors while this flag is false, so the tests
        // that expect sound need it set.
        VXW95_isActive = true;
    }
    void TearDown() override
    {
        // Goes over the whole slot range, whatever the test created. Releasing a free slot just
        // returns false, which is ignored here.
        for (int i = 0; i < AUDIO_ENGINE_SOUND_BUFFERS; i++) {
            audioEngineSoundBufferRelease(i);
        }
        audioEngineExit();
    }

    // A 16-bit mono buffer at the device rate filled with one value.
    int constantBuffer(unsigned int bytes, int16_t value)
    {
        // Taking the rate from the device keeps one buffer frame equal to one output frame, which
        // the frame counts in the tests rely on.
        int index = audioEngineCreateSoundBuffer(bytes, 16, 1, audioEngineSpec().freq);
        void* p1 = nullptr;
        unsigned int n1 = 0;
        // With the entire-buffer flag the zero offset and length don't limit the region: it comes
        // back whole in p1, so no second region is asked for. If creation failed, the lock is
        // skipped and the caller gets the negative index.
        if (index >= 0 && audioEngineSoundBufferLock(index, 0, 0, &p1, &n1, nullptr, nullptr,
                              AUDIO_ENGINE_SOUND_BUFFER_LOCK_ENTIRE_BUFFER)) {
            auto* s = static_cast<int16_t*>(p1);
            for (unsigned int i = 0; i < n1 / 2; i++) {
                s[i] = value;
            }
            audioEngineSoundBufferUnlock(index, p1, n1, nullptr, 0);
        }
        return index;
    }

    std::vector<int16_t> mix(int bytes)
    {
        // The filler is neither silence nor a value the tests mix, so samples the mixer left
        // unwritten would fail the checks. The length is in bytes: 2048 bytes are 1024 samples, or
        // 512 stereo frames.
        std::vector<int16_t> out(bytes / 2, 0x7777);
        audioEngineMix(reinterpret_cast<uint8_t*>(out.data()), bytes);
        return out;
    }

    unsigned int position(int index)
    {
        unsigned int play = 0;
        audioEngineSoundBufferGetCurrentPosition(index, &play, nullptr);
        return play;
    }

    unsigned int status(int index)
    {
        // Starts at a value no test expects, so a failed query can't pass for a stopped buffer's
        // 0.
        unsigned int st = 99;
        audioEngineSoundBufferGetStatus(index, &st);
        return st;
    }
};

} // namespace

// A plain TEST without the fixture, so no device has been opened when these calls run.
TEST(AudioEngineClosed, EveryOperationFailsWithoutADevice)
{
    unsigned int st;
    EXPECT_EQ(audioEngineCreateSoundBuffer(100, 16, 1, 22050), -1);
    EXPECT_FALSE(audioEngineSoundBufferPlay(0, 0));
    EXPECT_FALSE(audioEngineSoundBufferGetStatus(0, &st));
    audioEnginePause(); // no device: nothing to do, no crash
}

// SDL takes its audio driver from the environment, so an unknown name there makes opening fail on
// any machine. Two attempts must fail but print only one line between them.
TEST(AudioEngineClosed, NoDeviceIsToldOnceInOneLine)
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string because the pointer from getenv may not survive the setenv below.
    std::string saved = driver != nullptr ? driver : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(audioEngineInit());
    EXPECT_FALSE(audioEngineInit());
    std::string err = testing::internal::GetCapturedStderr();
    // An unset variable and an empty one are both saved as an empty string, and both end up unset.
    // This must be undone before the fixture tests run, since they need a working driver.
    saved.empty() ? unsetenv("SDL_AUDIODRIVER") : setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(err.rfind("drovane: no sound device could be opened (", 0), 0u) << err;
    EXPECT_NE(err.find("running without sound\n"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    audioEngineExit();
    // Standard error is back: later messages reach it.
    testing::internal::CaptureStderr();
    std::fprintf(stderr, "after\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after\n");
}

TEST_F(AudioEngineTest, OpensWithTheWishedFormatOnTheDummyDriver)
{
    EXPECT_EQ(audioEngineSpec().freq, 22050);
    EXPECT_EQ(audioEngineSpec().format, AUDIO_S16LSB);
    EXPECT_EQ(audioEngineSpec().channels, 2);
}

TEST_F(AudioEngineTest, EightSlotsLowestFreeFirstAndBadSizesRefused)
{
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(audioEngineCreateSoundBuffer(64, 16, 2, 22050), i);
    }
    EXPECT_EQ(audioEngineCreateSoundBuffer(64, 16, 2, 22050), -1);
    EXPECT_TRUE(audioEngineSoundBufferRelease(3));
    EXPECT_FALSE(audioEngineSoundBufferRelease(3));
    EXPECT_FALSE(audioEngineSoundBufferPlay(3, 0));
    // Slot 3 is the only free one among the eight, so the new buffer must land there.
    EXPECT_EQ(audioEngineCreateSoundBuffer(64, 16, 2, 22050), 3);
    for (int i = 0; i < 8; i++) {
        audioEngineSoundBufferRelease(i);
    }
    EXPECT_EQ(audioEngineCreateSoundBuffer(0, 16, 1, 22050), -1);   // would divide by zero
    EXPECT_EQ(audioEngineCreateSoundBuffer(63, 16, 1, 22050), -1);  // not whole frames
    // Four 16-bit channels make 8-byte frames, and 66 is not a multiple of 8.
    EXPECT_EQ(audioEngineCreateSoundBuffer(66, 16, 4, 22050), -1);
    EXPECT_EQ(audioEngineCreateSoundBuffer(64, 16, 1, 0), -1);      // no converter for rate 0
    // The size refused above passes at 8 bits mono, where a frame is one byte. Getting index 0
    // also shows that the refused calls used up no slot.
    EXPECT_EQ(audioEngineCreateSoundBuffer(63, 8, 1, 22050), 0);
    EXPECT_FALSE(audioEngineSoundBufferPlay(8, 0));
    EXPECT_FALSE(audioEngineSoundBufferPlay(-1, 0));
}

TEST_F(AudioEngineTest, CursorsAndLockRegions)
{
    const unsigned int N = 4000;
    int b = audioEngineCreateSoundBuffer(N, 16, 1, 22050);
    ASSERT_EQ(b, 0);
    void* base = nullptr;
    // The second region's length and pointer start as junk, so the checks below prove that the
    // lock clears them when one region is enough.
    unsigned int n1 = 0, n2 = 7;
    void* p2 = &n2;
    ASSERT_TRUE(audioEngineSoundBufferLock(b, 0, 0, &base, &n1, &p2, &n2,
        AUDIO_ENGINE_SOUND_BUFFER_LOCK_ENTIRE_BUFFER));
    EXPECT_EQ(n1, N);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);

    // 4000 + 4000 - 247 = 7753, which modulo 4000 is 3753, or N - 247.
    ASSERT_TRUE(audioEngineSoundBufferSetCurrentPosition(b, N + N - 247)); // modulo the size
    unsigned int play = 0, write = 0;
    ASSERT_TRUE(audioEngineSoundBufferGetCurrentPosition(b, &play, &write));
    EXPECT_EQ(play, N - 247);
    EXPECT_EQ(write, N - 247); // stopped: the write cursor is the play position

    ASSERT_TRUE(audioEngineSoundBufferPlay(b, 0));
    ASSERT_TRUE(audioEngineSoundBufferGetCurrentPosition(b, &play, &write));
    EXPECT_EQ(write, N - 100); // 147 bytes ahead at 22050 Hz
    void* p1 = nullptr;
    // The write cursor is at 3753 + 147 = 3900, and the zero offset is not used. Of the 1000 bytes
    // asked for, 100 fit before the end and the other 900 continue at the start of the data.
    ASSERT_TRUE(audioEngineSoundBufferLock(b, 0, 1000, &p1, &n1, &p2, &n2,
        AUDIO_ENGINE_SOUND_BUFFER_LOCK_FROM_WRITE_POS));
    EXPECT_EQ(p1, static_cast<uint8_t*>(base) + N - 100);
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(p2, base);
    EXPECT_EQ(n2, 900u);
    EXPECT_TRUE(audioEngineSoundBufferUnlock(b, p1, n1, p2, n2));
    // 3900 + 147 = 4047, which passes the end at 4000 and leaves 47. The null play pointer below
    // shows that either cursor can be asked for alone.
    ASSERT_TRUE(audioEngineSoundBufferSetCurrentPosition(b, N - 100));
    ASSERT_TRUE(audioEngineSoundBufferGetCurrentPosition(b, nullptr, &write));
    EXPECT_EQ(write, 47u); // wraps

    // Ranges that would reach past the data are refused, as is a missing first length.
    EXPECT_FALSE(audioEngineSoundBufferLock(b, 0, N + 1, &p1, &n1, &p2, &n2, 0));
    EXPECT_FALSE(audioEngineSoundBufferLock(b, N, 1, &p1, &n1, &p2, &n2, 0));
    EXPECT_FALSE(audioEngineSoundBufferLock(b, 0, 10, &p1, nullptr, &p2, &n2, 0));
    EXPECT_FALSE(audioEngineSoundBufferLock(5, 0, 10, &p1, &n1, &p2, &n2, 0));
}

TEST_F(AudioEngineTest, StatusLoopFlagAndVolume)
{
    int b = audioEngineCreateSoundBuffer(64, 16, 1, 22050);
    unsigned int st;
    EXPECT_FALSE(audioEngineSoundBufferGetStatus(b, nullptr));
    EXPECT_EQ(status(b), 0u);
    audioEngineSoundBufferPlay(b, AUDIO_ENGINE_SOUND_BUFFER_PLAY_LOOPING);
    // A buffer playing once reports 1, so looping adds 4 to it.
    EXPECT_EQ(status(b), 5u);
    audioEngineSoundBufferStop(b);
    EXPECT_EQ(status(b), 0u);
    audioEngineSoundBufferPlay(b, 0); // only creation clears looping
    EXPECT_EQ(status(b), 5u);
    int vol = -1;
    EXPECT_TRUE(audioEngineSoundBufferGetVolume(b, &vol));
    EXPECT_EQ(vol, 128);
    EXPECT_TRUE(audioEngineSoundBufferSetVolume(b, 40));
    EXPECT_TRUE(audioEngineSoundBufferGetVolume(b, &vol));
    EXPECT_EQ(vol, 40);
    EXPECT_TRUE(audioEngineSoundBufferSetPan(b, -5000));
    EXPECT_FALSE(audioEngineSoundBufferGetStatus(b + 1, &st));
}

TEST_F(AudioEngineTest, MixesAConstantToBothChannelsAndStopsAtTheEnd)
{
    const unsigned int N = 2000; // 1000 mono frames
    int b = constantBuffer(N, 1000);
    ASSERT_GE(b, 0);
    audioEngineSoundBufferPlay(b, 0);
    std::vector<int16_t> out = mix(4096 * 2); // 2048 stereo frames: more than the buffer holds
    // Once the converter has warmed up both channels carry the value (to the float conversion's
    // rounding); after the end, silence.
    int full = 0;
    // Steps by one stereo frame, left sample then right.
    for (size_t i = 0; i < out.size(); i += 2) {
        EXPECT_EQ(out[i], out[i + 1]);
        bool level = out[i] >= 999 && out[i] <= 1000;
        EXPECT_TRUE(out[i] == 0 || level) << i << " " << out[i];
        full += level;
    }
    // The converter may hold back some frames while warming up, but 1000 input frames can't give
    // more than 1000 at the same rate.
    EXPECT_GT(full, 900);
    EXPECT_LE(full, 1000);
    EXPECT_EQ(out.back(), 0);
    EXPECT_EQ(status(b), 0u);
    // A buffer that ran out keeps its cursor at the end instead of wrapping, which is why the
    // replay below has nothing left to read.
    EXPECT_GE(position(b), N);

    // Played again without a new position it must not read past the data.
    audioEngineSoundBufferPlay(b, 0);
    mix(4096);
    EXPECT_EQ(status(b), 0u);
}

TEST_F(AudioEngineTest, LoopingWrapsAndTwoBuffersAddAndClip)
{
    int a = constantBuffer(200, 20000);
    int b = constantBuffer(200, 20000);
    audioEngineSoundBufferPlay(a, AUDIO_ENGINE_SOUND_BUFFER_PLAY_LOOPING);
    audioEngineSoundBufferPlay(b, AUDIO_ENGINE_SOUND_BUFFER_PLAY_LOOPING);
    // 4096 bytes are 1024 output frames against 100 in each buffer, so both wrap about ten times.
    std::vector<int16_t> out = mix(4096);
    EXPECT_EQ(out.back(), 32767); // about 40000, clipped
    EXPECT_EQ(status(a), 5u);
    EXPECT_LT(position(a), 200u);
}

TEST_F(AudioEngineTest, VolumeZeroAndInactiveWindowGiveSilence)
{
    int b = constantBuffer(4000, 1000);
    audioEngineSoundBufferPlay(b, 0);
    audioEngineSoundBufferSetVolume(b, 0);
    for (int16_t v : mix(2048)) {
        ASSERT_EQ(v, 0);
    }
    audioEngineSoundBufferSetVolume(b, 128);
    unsigned int before = position(b);
    VXW95_isActive = false;
    for (int16_t v : mix(2048)) {
        ASSERT_EQ(v, 0);
    }
    // An inactive window freezes the sound without stopping it: the cursor stays put, the status
    // still says playing, and mixing goes on from there once the flag is set again.
    EXPECT_EQ(position(b), before);
    EXPECT_EQ(status(b), 1u);
    VXW95_isActive = true;
    mix(2048);
    EXPECT_GT(position(b), before);
}

// The mixed samples are not checked. The test is there to bring out crashes, deadlocks and data
// races, the last best seen under a thread sanitizer.
TEST_F(AudioEngineTest, MainThreadOperationsRaceTheMixingThreadSafely)
{
    // The callback takes each slot's lock in turn; main-thread operations take only their slot's.
    std::atomic<bool> stop{false};
    std::thread mixer([&] {
        std::vector<uint8_t> out(4096);
        while (!stop) {
            audioEngineMix(out.data(), static_cast<int>(out.size()));
        }
    });
    for (int round = 0; round < 300; round++) {
        int b = constantBuffer(512, static_cast<int16_t>(round));
        ASSERT_GE(b, 0);
        audioEngineSoundBufferPlay(b, round % 2);
        // Positions run up to 299 * 7 = 2093 in a 512-byte buffer, so they rely on the modulo:
        // round 100 gives 700, which becomes 188.
        audioEngineSoundBufferSetCurrentPosition(b, static_cast<unsigned int>(round * 7));
        unsigned int st;
        audioEngineSoundBufferGetStatus(b, &st);
        if (round % 3 == 0) {
            audioEngineSoundBufferRelease(b);
        }
        // Each round takes a slot and only every third gives it back, so the slots are emptied
        // every eighth round, before creation can run out of them.
        if (round % 8 == 7) {
            for (int i = 0; i < AUDIO_ENGINE_SOUND_BUFFERS; i++) {
                audioEngineSoundBufferRelease(i);
            }
        }
    }
    // The thread uses stop by reference, so it must have ended before this function returns.
    stop = true;
    mixer.join();
}
