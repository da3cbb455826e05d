// The audio file readers over archive and host files, and a compressed sound through them into the mixer.
#include "int/audio.h"
#include "int/audiof.h"

#include "audio_engine.h"
#include "int/sound.h"
#include "plib/db/db.h"
#include "plib/vxw/vxw95.h"
#include "support/acm_writer.h"
#include "support/debug_capture.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace drovane;
using namespace drovane::test;

namespace {

// Says yes and leaves the name as it is, so the readers open the named file itself and run it
// through the decoder.
bool alwaysCompressed(char*)
{
    return true;
}

// A sine with a small sawtooth of 0 to 12 on top. The peak stays near 12012, well inside 16 bits,
// and the same call gives the same samples, so decoded bytes can be compared exactly.
std::vector<int16_t> testTone(size_t n)
{
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; i++) {
        v[i] = static_cast<int16_t>(std::lround(12000 * std::sin(i / 7.0)) + static_cast<long>(i % 13));
    }
    return v;
}

// Offset and count are in bytes, not samples. The count is cut to what remains: from 199900 in
// 200000 bytes it gives 100. The offset must not pass the end, or the unsigned subtraction would
// wrap.
std::vector<uint8_t> bytesOf(const std::vector<int16_t>& s, size_t from = 0, size_t count = SIZE_MAX)
{
    std::vector<uint8_t> b(s.size() * 2);
    std::memcpy(b.data(), s.data(), b.size());
    count = std::min(count, b.size() - from);
    return std::vector<uint8_t>(b.begin() + from, b.begin() + from + count);
}

// Shrinks the result to what the reader delivered, so short reads show in the size. An error and
// the end of the file both give an empty vector.
std::vector<uint8_t> readBytes(int (*reader)(int, void*, unsigned int), int handle, int n)
{
    std::vector<uint8_t> out(n);
    int got = reader(handle, out.data(), static_cast<unsigned int>(n));
    out.resize(got > 0 ? got : 0);
    return out;
}

// Sets up a patch directory holding one compressed sound, a raw file of the same base name with
// different content, and a file that is no sound at all. The tests can tell from the bytes which
// one was opened.
class AudioReaders : public testing::Test {
protected:
    void SetUp() override
    {
        samples = testTone(100000);
        acm = acm_encode(samples, {0, 512, 1, 22050, -1});
        ASSERT_FALSE(acm.empty());
        ASSERT_TRUE(write_file(dir.join("patch/sound/music.acm"), acm));
        ASSERT_TRUE(write_file(dir.join("patch/sound/music.raw"), std::string("RAWDATA1")));
        ASSERT_TRUE(write_file(dir.join("patch/sound/bad.acm"), std::string("not an acm file")));
        ASSERT_NE(db_init(nullptr, nullptr, dir.join("patch").c_str(), 1), DB_INVALID);
    }
    void TearDown() override
    {
        // The archive reader works through the db layer, so it is closed before db_exit.
        audioClose();
        audiofClose();
        db_exit();
    }
    ScratchDir dir;
    std::vector<int16_t> samples;
    std::vector<uint8_t> acm;
};

} // namespace

TEST_F(AudioReaders, DefaultQueryOpensTheRawTwinUncompressed)
{
    // The default function answers no and changes the extension, so asking for music.acm ends at
    // music.raw.
    initAudio(defaultCompressionFunc);
    int h = audioOpen("sound\\music.acm", 0x200);
    ASSERT_EQ(h, 1);
    // Eight bytes is the length of RAWDATA1; the decoded sound would have been 200000.
    EXPECT_EQ(audioFileSize(h), 8);
    auto got = readBytes(audioRead, h, 100);
    EXPECT_EQ(std::string(got.begin(), got.end()), "RAWDATA1");
    // An uncompressed seek returns 0 for success, while a compressed one returns the new position.
    // Offset 3 is the D of RAWDATA1.
    EXPECT_EQ(audioSeek(h, 3, SEEK_SET), 0); // passed to the file layer
    EXPECT_EQ(readBytes(audioRead, h, 1), std::vector<uint8_t>{'D'});
    EXPECT_EQ(audioCloseFile(h), 0);

    // The name is rewritten in place, so it needs a writable array. Only the part after the last
    // dot is replaced.
    char name[80] = "a.b.longer";
    EXPECT_FALSE(defaultCompressionFunc(name));
    EXPECT_STREQ(name, "a.b.raw");
}

// Handles count from 1, so 0 is as invalid as a negative one. With 2 closed, the next open fills
// that gap before the table grows to 4.
TEST_F(AudioReaders, HandlesReuseTheFirstFreeRecordAndRejectStrangers)
{
    initAudio(alwaysCompressed);
    EXPECT_EQ(audioOpen("sound\\music.acm", 0x200), 1);
    EXPECT_EQ(audioOpen("sound\\music.acm", 0x200), 2);
    EXPECT_EQ(audioOpen("sound\\music.acm", 0x200), 3);
    EXPECT_EQ(audioCloseFile(2), 0);
    EXPECT_EQ(audioOpen("sound\\music.acm", 0x200), 2);
    EXPECT_EQ(audioOpen("sound\\music.acm", 0x200), 4);
    char buf[4];
    // With four records in the table, 5 is the first handle past its end.
    for (int bad : {0, -1, 5, 99}) {
        EXPECT_EQ(audioRead(bad, buf, 4), -1) << bad;
        EXPECT_EQ(audioSeek(bad, 0, SEEK_SET), -1) << bad;
        EXPECT_EQ(audioCloseFile(bad), -1) << bad;
    }
    EXPECT_EQ(audioCloseFile(2), 0);
    EXPECT_EQ(audioCloseFile(2), -1); // already closed
    for (int h : {1, 3, 4}) {
        audioCloseFile(h);
    }
}

TEST_F(AudioReaders, CompressedFilesReadDecodedAndSeekByDecoding)
{
    // Both readers must behave alike, so the same steps run over each through function pointers.
    // Only the name differs: a host path for one, a name inside the archive for the other.
    for (bool host : {false, true}) {
        SCOPED_TRACE(host ? "audiof" : "audio");
        auto open = host ? audiofOpen : audioOpen;
        auto read = host ? audiofRead : audioRead;
        auto seek = host ? audiofSeek : audioSeek;
        auto tell = host ? audiofTell : audioTell;
        auto size = host ? audiofFileSize : audioFileSize;
        auto close = host ? audiofCloseFile : audioCloseFile;
        if (host) {
            initAudiof(alwaysCompressed);
        } else {
            initAudio(alwaysCompressed);
        }
        std::string name = host ? dir.join("patch/sound/music.acm") : "sound\\music.acm";
        int h = open(name.c_str(), 0x200);
        ASSERT_EQ(h, 1);
        EXPECT_EQ(size(h), 200000);
        EXPECT_EQ(readBytes(read, h, 1000), bytesOf(samples, 0, 1000));
        EXPECT_EQ(tell(h), 1000);
        // Seeking forward from 1000 decodes 4000 bytes and throws them away, as a compressed
        // stream can't be entered in the middle.
        EXPECT_EQ(seek(h, 5000, SEEK_SET), 5000);
        EXPECT_EQ(readBytes(read, h, 10), bytesOf(samples, 5000, 10));
        EXPECT_EQ(seek(h, 0, SEEK_SET), 0); // back: the decoder restarts
        EXPECT_EQ(readBytes(read, h, 10), bytesOf(samples, 0, 10));
        EXPECT_EQ(seek(h, -100, SEEK_END), 199900);
        // Asks for 1000 bytes with 100 left, so the read comes back short.
        EXPECT_EQ(readBytes(read, h, 1000), bytesOf(samples, 199900));
        EXPECT_EQ(seek(h, 300, SEEK_SET), 300); // back to a middle
        EXPECT_EQ(seek(h, 20, SEEK_CUR), 320);
        EXPECT_EQ(readBytes(read, h, 4), bytesOf(samples, 320, 4));
        // Past the end the discarding stops where the decoder runs dry.
        EXPECT_EQ(seek(h, 5000, SEEK_END), 200000);
        EXPECT_EQ(seek(h, 7, 9), 0); // unknown whence: the start
        EXPECT_EQ(close(h), 0);
    }
}

// Damaged headers that claim far more samples than their files hold: the size, seeks and reads stop at what
// the file can hold (each block takes at least 20 bits and 5 a column; one more block may come from padding).
TEST_F(AudioReaders, ClaimsBeyondWhatTheFileHoldsAreCutToIt)
{
    struct Claim {
        const char* name;
        int levels;
        int rows;
        long size; // bytes the reader gives
    };
    // The size is blocks times columns times rows times 2 bytes. One column costs 20 + 5 = 25 bits
    // a block, and 1776 / 25 gives 71, plus one: 72 * 16 * 2 = 2304 bytes. With 256 columns a
    // block costs 20 + 5 * 256 = 1300 bits, so one fits, plus one.
    const Claim claims[] = {
        // 236 bytes: 222 after the header, 1776 bits; 25-bit blocks: 71 + 1 blocks of 16 samples.
        { "one column", 0, 16, 72 * 16 * 2 },
        // 1300-bit blocks of 256 x 4095 samples: 1 + 1.
        { "wide blocks", 8, 4095, 2L * 256 * 4095 * 2 },
    };
    for (const Claim& c : claims) {
        for (bool host : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (host ? " audiof" : " audio"));
            AcmBitWriter w;
            // The header claims a thousand million samples, far beyond what 236 bytes can hold.
            acm_put_header(w, 1000000000u, 1, 22050, c.levels, c.rows);
            std::vector<uint8_t> file = w.bytes();
            // The zero bytes that fill the file up decode to silence, which the last read below
            // relies on.
            file.resize(236, 0);
            ASSERT_TRUE(write_file(dir.join("patch/sound/claim.acm"), file));
            auto open = host ? audiofOpen : audioOpen;
            auto read = host ? audiofRead : audioRead;
            auto seek = host ? audiofSeek : audioSeek;
            auto size = host ? audiofFileSize : audioFileSize;
            auto close = host ? audiofCloseFile : audioCloseFile;
            if (host) {
                initAudiof(alwaysCompressed);
            } else {
                initAudio(alwaysCompressed);
            }
            std::string name = host ? dir.join("patch/sound/claim.acm") : "sound\\claim.acm";
            int h = open(name.c_str(), 0x200);
            ASSERT_GE(h, 1);
            EXPECT_EQ(size(h), c.size);
            EXPECT_EQ(seek(h, c.size / 2, SEEK_SET), c.size / 2);
            EXPECT_EQ(seek(h, 1000000000L, SEEK_SET), c.size); // the claimed middle
            EXPECT_EQ(readBytes(read, h, 100).size(), 0u);
            // A seek from the current position shows that the reader stands at the cut size, not
            // at the claimed offset asked for before.
            EXPECT_EQ(seek(h, -10, SEEK_CUR), c.size - 10);
            EXPECT_EQ(readBytes(read, h, 100), std::vector<uint8_t>(10, 0));
            EXPECT_EQ(close(h), 0);
        }
    }
}

TEST_F(AudioReaders, OpenFailuresAndWritesLogOnlyWhereTheyShould)
{
    DebugCapture capture;
    initAudio(alwaysCompressed);
    initAudiof(alwaysCompressed);
    EXPECT_EQ(audioOpen("sound\\missing.acm", 0x200), -1);
    EXPECT_EQ(capture.text(), "AudioOpen: Couldn't open sound\\missing.acm for read\n");
    capture.clear();
    // The host reader fails as the archive reader does, but without a message.
    EXPECT_EQ(audiofOpen(dir.join("missing.acm").c_str(), 0x200), -1);
    EXPECT_EQ(capture.text(), "");
    // A file that is not a compressed stream fails the open and leaves no record in use.
    EXPECT_EQ(audioOpen("sound\\bad.acm", 0x200), -1);
    EXPECT_EQ(audiofOpen(dir.join("patch/sound/bad.acm").c_str(), 0x200), -1);
    // The streams were refused after their files had been opened, so this checks that no decoder
    // is left behind by a failed open.
    EXPECT_EQ(AudioDecoder_count(), 0);
    capture.clear();
    // No file is open here: a write does nothing with its handle but log the message and report 0
    // bytes written.
    EXPECT_EQ(audioWrite(1, "x", 1), 0);
    EXPECT_EQ(audiofWrite(1, "x", 1), 0);
    EXPECT_EQ(capture.text(), "AudioWrite shouldn't be ever called\nAudiofWrite shouldn't be ever called\n");
}

TEST_F(AudioReaders, ACompressedSoundPlaysThroughTheMixer)
{
    ASSERT_EQ(soundInit(0, 4, 0, 0x2000, 22050), 0);
    // Paused straight after soundInit, so that only the test's own mixing call moves the streamed
    // sound.
    audioEnginePause();
    VXW95_isActive = true;
    initAudio(alwaysCompressed);

    Sound* mem = soundAllocate(SOUND_TYPE_MEMORY, SOUND_16BIT);
    ASSERT_EQ(soundLoad(mem, "sound\\music.acm"), 0);
    // 200000 / 44100 is about 4.5 seconds, which rounds up to 5.
    EXPECT_EQ(soundLength(mem), 5); // 200000 bytes at 44100 bytes a second, rounded up
    void* p = nullptr;
    unsigned int n = 0;
    ASSERT_TRUE(audioEngineSoundBufferLock(mem->engineBuffer, 0, 0, &p, &n, nullptr, nullptr,
        AUDIO_ENGINE_SOUND_BUFFER_LOCK_ENTIRE_BUFFER));
    ASSERT_EQ(n, 200000u);
    // A memory sound is decoded in full on loading, so its buffer must equal the source samples
    // byte for byte.
    EXPECT_EQ(std::memcmp(p, bytesOf(samples).data(), n), 0);

    // Streamed and rewound: the reader restarts its decoder for the seek to 0.
    Sound* st = soundAllocate(SOUND_TYPE_STREAMING, SOUND_16BIT);
    ASSERT_EQ(soundLoad(st, "sound\\music.acm"), 0);
    soundPlay(st);
    // 0x2000 * 2 + 400 = 16784 bytes are 4196 stereo frames. The mono source gives 2 bytes for
    // each, 8392 in all, so the play position ends 200 bytes past the first 0x2000.
    std::vector<uint8_t> out(0x2000 * 2 + 400);
    audioEngineMix(out.data(), static_cast<int>(out.size()));
    // Gives the stream its chance to refill from further on in the file, so the rewind has
    // something to undo.
    soundUpdate();
    EXPECT_EQ(soundRewind(st), 0);
    ASSERT_TRUE(audioEngineSoundBufferLock(st->engineBuffer, 0, 0, &p, &n, nullptr, nullptr,
        AUDIO_ENGINE_SOUND_BUFFER_LOCK_ENTIRE_BUFFER));
    // After the rewind the whole streaming buffer must hold the start of the sound again; data
    // left from the later part would differ.
    EXPECT_EQ(std::memcmp(p, bytesOf(samples).data(), n), 0);
    soundClose();
}
