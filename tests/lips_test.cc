// Lip-synchronised speech: lip-sync files of both versions beside a generated speech sample, followed
// through the real mixer (paused dummy device, mixing driven by hand) with a fake clock.
#include "game/sound/lips.h"

#include "audio_engine.h"
#include "int/audio.h"
#include "int/sound.h"
#include "plib/vxw/vxw95.h"
#include "support/acm_writer.h"
#include "support/db_fixture.h"
#include "support/debug_capture.h"
#include "platform.h"
#include "plib/vxw/input.h"
#include "support/lip_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace drovane;
using namespace drovane::test;

namespace {

// Loads lip files from a patched database and checks that the mouth follows the speech beside
// them. In the playing tests step() mixes a chosen number of speech bytes, which moves the sound
// position, then runs lips_bkg_proc, which updates the current phoneme, the current marker and the
// redraw flag. Other tests check the parsed fields, the messages for bad data and the failures.
// They share the global lip_info, whose fields outlive a load, and some tests build on that.
// allCompressed says yes to any name, so the samples are read as ACM.
bool allCompressed(char*)
{
    return true;
}

// The sample value does not matter, the length does: 2000 samples of 16 bits decode to the 4000
// bytes that six_markers() gives as its length.
std::vector<uint8_t> speech(int samples)
{
    std::vector<int16_t> pcm(static_cast<size_t>(samples), 100);
    AcmOptions options;
    options.coding = 16;
    return acm_encode(pcm, options);
}

// Six markers 800 bytes apart (the last at 3900) over 4000 bytes of speech.
LipFile six_markers()
{
    LipFile f;
    f.name = "ab123456";
    f.length = 4000;
    // Phonemes and markers pair up by index: once the speech is past marker 2 at 1600 bytes, the
    // mouth shows entry 2 of the phonemes, which is 7.
    f.phonemes = { 0, 5, 7, 9, 11, 13 };
    f.markers = { { 0, 0 }, { 1, 800 }, { 0, 1600 }, { 1, 2400 }, { 0, 3200 }, { 1, 3900 } };
    return f;
}

class LipsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(soundInit(0, 4, 0, 4096, 22050), 0);
        // With the device paused, the position moves just by what step() mixes, so the checks can
        // rely on exact byte counts.
        audioEnginePause();
        VXW95_isActive = true;
        initAudio(allCompressed);
        // The mouth as at start-up: the one an earlier test last drew would count as a change.
        head_marker_current = 0;
        head_phoneme_current = 0;
        head_phoneme_drawn = 0;
        lips_draw_head = 1;
    }
    void TearDown() override
    {
        // The speech is freed while the audio layer and the sound device it plays through are
        // still open.
        lips_free_speech();
        audioClose();
        soundClose();
    }
    // The patches go in before the database is opened. Both files get the same stem, which is how
    // a load finds the speech beside the lip file. A failed ASSERT here ends this helper, not the
    // test that called it.
    void files(const LipFile& lip, const std::string& stem = "ab123456")
    {
        ASSERT_TRUE(db.patch("SOUND/SPEECH/HEAD/" + stem + ".LIP", lip_bytes(lip)));
        ASSERT_TRUE(db.patch("SOUND/SPEECH/HEAD/" + stem + ".ACM", speech(2000)));
        ASSERT_NE(db.open(), DB_INVALID);
    }
    // Plays the given source bytes of the 16-bit mono speech, then runs one step.
    void step(int sourceBytes)
    {
        // The mixed output takes twice the bytes of the source, so step(500) asks for 1000.
        std::vector<uint8_t> out(static_cast<size_t>(sourceBytes) * 2);
        audioEngineMix(out.data(), static_cast<int>(out.size()));
        lips_bkg_proc();
    }
    DbFixture db;
};

TEST_F(LipsTest, NamesAreCutToEightCharactersAndFindBothFiles)
{
    files(six_markers());
    ASSERT_EQ(lips_load_file("ab12345678.acm", "HEAD"), 0);
    EXPECT_STREQ(lips_subdir_name, "HEAD");
    EXPECT_EQ(std::string(lip_info.name, 8), "ab123456");
    EXPECT_EQ(lip_info.markerCount, 6);
    EXPECT_EQ(lip_info.phonemeCount, 6);
    ASSERT_NE(lip_info.sound, nullptr) << "the speech sample beside it";
    // The division comes first and drops the remainder: 4000 / 6 = 666, times 8 is 5328, not the
    // 5333 that multiplying first would give.
    EXPECT_EQ(lip_info.spacing, 4000 / 6 * 8);
    EXPECT_EQ(std::string(lip_info.ext1, 3), "ACM");
    EXPECT_EQ(lip_info.words14to19[1], 50);
    EXPECT_EQ(head_phoneme_current, 0);
}

TEST_F(LipsTest, MouthFollowsTheSpeechPositionFrameByFrame)
{
    files(six_markers());
    // A clock fixed at 5000 makes the recorded start time predictable. It can go back right after
    // lips_play_speech, as the mouth follows the bytes played.
    platform_set_clock([]() -> uint32_t { return 5000; }, [](uint32_t) {});
    ASSERT_EQ(lips_load_file("ab123456", "HEAD"), 0);
    ASSERT_EQ(lips_play_speech(), 0);
    platform_set_clock(nullptr, nullptr);
    EXPECT_EQ(speechStartTime, 5000u);
    EXPECT_NE(lip_info.flags & LIPS_FLAG_RUNNING, 0);

    struct Frame {
        int bytes;   // played this frame
        int phoneme; // mouth after the step
        bool redraw;
    } frames[] = {
        { 500, 0, false },  // 500: past marker 0 only
        { 500, 5, true },   // 1000: past 800
        { 500, 5, false },  // 1500
        { 500, 7, true },   // 2000: past 1600
        { 1000, 9, true },  // 3000: past 2400
        { 500, 11, true },  // 3500: past 3200, the last marker but one
    };
    for (const Frame& f : frames) {
        // Cleared before each step, so a set flag must come from that step. At 500 the mouth
        // already shows marker 0's phoneme, and at 1500 no new marker is passed, so neither asks
        // for a redraw.
        lips_draw_head = 0;
        step(f.bytes);
        EXPECT_EQ(head_phoneme_current, f.phoneme) << soundGetPosition(lip_info.sound);
        EXPECT_EQ(lips_draw_head != 0, f.redraw) << soundGetPosition(lip_info.sound);
    }
    // This is the index of the marker waited for, not of the last one passed: at 3500 bytes marker
    // 4 at 3200 is behind and marker 5 at 3900 is next.
    EXPECT_EQ(head_marker_current, 5);
    step(500); // the end: back to the closed mouth, stopped
    EXPECT_EQ(head_phoneme_current, 0);
    EXPECT_EQ(head_marker_current, 0);
    EXPECT_EQ(lip_info.flags & (LIPS_FLAG_RUNNING | LIPS_FLAG_LOOPING), 0);
    EXPECT_EQ(lips_free_speech(), 0);
    EXPECT_EQ(lip_info.sound, nullptr);
    EXPECT_EQ(lip_info.markers, nullptr);
}

TEST_F(LipsTest, LoopingSpeechKeepsPlayingAtTheEnd)
{
    LipFile lip = six_markers();
    lip.flags = LIPS_FLAG_LOOPING;
    files(lip);
    ASSERT_EQ(lips_load_file("ab123456", "HEAD"), 0);
    soundLoop(lip_info.sound, 0xFFFF);
    ASSERT_EQ(lips_play_speech(), 0);
    // One step crosses all six markers, the last at 3900. The mouth closes as it does without
    // looping, but the flag from the file keeps the speech running.
    step(3950);
    EXPECT_EQ(head_phoneme_current, 0);
    EXPECT_NE(lip_info.flags & LIPS_FLAG_RUNNING, 0);
    EXPECT_TRUE(soundPlaying(lip_info.sound));
}

TEST_F(LipsTest, FewMarkersAreReportedWhenTheLastIsReached)
{
    LipFile lip;
    lip.name = "ab123456";
    lip.length = 4000;
    lip.phonemes = { 0, 1, 2, 3, 4 };
    lip.markers = { { 0, 0 }, { 0, 400 }, { 0, 800 }, { 0, 1200 }, { 0, 1600 } };
    files(lip);
    ASSERT_EQ(lips_load_file("ab123456", "HEAD"), 0);
    ASSERT_EQ(lips_play_speech(), 0);
    DebugCapture capture;
    // At 1000 the markers at 0, 400 and 800 are passed and marker 3 at 1200 is next, so nothing is
    // reported. At 1500 marker 4 is the next one, and the message comes although its position,
    // 1600, is still ahead.
    step(1000);
    EXPECT_EQ(capture.text().find("Too few markers"), std::string::npos);
    step(500); // 1500: marker 4 is the last
    EXPECT_NE(capture.text().find("Error: Too few markers to stop speech!"), std::string::npos);
}

TEST_F(LipsTest, VersionOneAndBadMarkersLoadWithMessages)
{
    LipFile lip = six_markers();
    lip.version = 1;
    lip.phonemes[2] = 42;
    lip.markers[0] = { 2, 0 };
    // Marker 1 stands at 800, so 50 runs backwards and is reported. Marker 3 at 2400 lies above
    // its neighbour again, which is why the log must not mention it.
    lip.markers[2].position = 50;
    files(lip);
    DebugCapture capture;
    ASSERT_EQ(lips_load_file("ab123456", "HEAD"), 0);
    EXPECT_EQ(lip_info.version, 1);
    EXPECT_EQ(lip_info.word1, 0x5800);
    EXPECT_EQ(lip_info.markers[2].position, 50) << "kept";
    EXPECT_EQ(lip_info.phonemes[2], 42) << "kept";
    const std::string& log = capture.text();
    EXPECT_NE(log.find("Loading old save-file version (1)"), std::string::npos);
    EXPECT_NE(log.find("Speech phoneme 2 is invalid (42)!"), std::string::npos);
    EXPECT_NE(log.find("Speech marker 0 is invalid (2)!"), std::string::npos);
    EXPECT_NE(log.find("Speech marker 2 has invalid position(50)!"), std::string::npos);
    EXPECT_EQ(log.find("marker 3 has invalid"), std::string::npos);
}

TEST_F(LipsTest, HeadersOfBothVersionsReadFieldByField)
{
    // Every field differs from its neighbours, the words that held pointers included.
    LipFile lip;
    lip.version = 1;
    lip.word1 = 0x11121314;
    lip.flags = 3;
    lip.word4 = 0x21222324;
    lip.length = 4000;
    lip.word10 = 0x31323334;
    lip.startOffset = 0x41424344;
    lip.spacing = 0x51525354;
    lip.words = {0x61, 0x62, 0x63, 0x64, 0x65, 0x66};
    lip.pointers = {0x71, 0x72, 0x73, 0x74};
    lip.name = "ab123456";
    lip.ext1 = "ac1";
    lip.ext2 = "tx2";
    lip.ext3 = "lp3";
    lip.path = "SOUND\\SPEECH";
    lip.phonemes = {0, 5, 41, 255};
    // 0x10203 has a different value in each byte, so a wrong byte order would show in the
    // position.
    lip.markers = {{0, 0}, {1, 0x320}, {2, 0x10203}};
    std::vector<uint8_t> bytes = lip_bytes(lip);
    ASSERT_EQ(lips_read_bytes(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(lip_info.version, 1);
    EXPECT_EQ(lip_info.word1, 0x11121314);
    EXPECT_EQ(lip_info.flags, 3);
    EXPECT_EQ(lip_info.word4, 0x21222324);
    EXPECT_EQ(lip_info.length, 4000);
    EXPECT_EQ(lip_info.startOffset, 0x41424344);
    EXPECT_EQ(lip_info.phonemeCount, 4);
    EXPECT_EQ(lip_info.word10, 0x31323334);
    EXPECT_EQ(lip_info.markerCount, 3);
    EXPECT_EQ(lip_info.spacing, 0x51525354);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(lip_info.words14to19[i], 0x61 + i) << i;
    EXPECT_EQ(lip_info.sound, nullptr) << "a pointer's word is passed over";
    EXPECT_EQ(lip_info.extraBlock, nullptr);
    EXPECT_EQ(std::string(lip_info.name, 8), "ab123456");
    EXPECT_STREQ(lip_info.ext1, "ac1");
    EXPECT_STREQ(lip_info.ext2, "tx2");
    EXPECT_STREQ(lip_info.ext3, "lp3");
    EXPECT_STREQ(lip_info.path, "SOUND\\SPEECH");
    EXPECT_EQ(std::vector<uint8_t>(lip_info.phonemes, lip_info.phonemes + 4), lip.phonemes);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(lip_info.markers[i].type, lip.markers[static_cast<size_t>(i)].type) << i;
        EXPECT_EQ(lip_info.markers[i].position, lip.markers[static_cast<size_t>(i)].position) << i;
    }

    // Version 2 gives its eight words, the name and the first extension; the rest stay as version 1 left them.
    lip.version = 2;
    lip.word1 = 0x12131415;
    lip.flags = 1;
    lip.word4 = 0x22232425;
    lip.length = 3000;
    lip.word10 = 0x32333435;
    lip.name = "cd654321";
    lip.ext1 = "xyz";
    lip.markers.pop_back();
    bytes = lip_bytes(lip);
    // 44 is the version 2 header: eight words of 4 bytes, the version among them, 8 for the name
    // and 4 for the extension. Four phoneme bytes and two markers of 8 bytes bring the total to
    // 64.
    ASSERT_EQ(bytes.size(), 44u + 4u + 2u * 8u);
    ASSERT_EQ(lips_read_bytes(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(lip_info.version, 2);
    EXPECT_EQ(lip_info.word1, 0x12131415);
    EXPECT_EQ(lip_info.flags, 1);
    EXPECT_EQ(lip_info.word4, 0x22232425);
    EXPECT_EQ(lip_info.length, 3000);
    EXPECT_EQ(lip_info.phonemeCount, 4);
    EXPECT_EQ(lip_info.word10, 0x32333435);
    EXPECT_EQ(lip_info.markerCount, 2);
    EXPECT_EQ(std::string(lip_info.name, 8), "cd654321");
    EXPECT_STREQ(lip_info.ext1, "xyz");
    EXPECT_EQ(lip_info.startOffset, 0x41424344);
    EXPECT_EQ(lip_info.spacing, 0x51525354);
    EXPECT_STREQ(lip_info.ext2, "tx2");
    EXPECT_EQ(lip_info.markers[1].position, 0x320);
}

TEST_F(LipsTest, UnknownVersionReadsWithThePreviousCounts)
{
    LipFile first;
    first.phonemes = { 3, 4 };
    first.markers = { { 0, 0 }, { 1, 10 } };
    ASSERT_TRUE(db.patch("SOUND/SPEECH/HEAD/one.LIP", lip_bytes(first)));
    // Version 3, then two phoneme bytes and two markers straight after the version.
    std::vector<uint8_t> odd = { 0, 0, 0, 3, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 9 };
    ASSERT_TRUE(db.patch("SOUND/SPEECH/HEAD/two.LIP", odd));
    ASSERT_NE(db.open(), DB_INVALID);
    // This load leaves counts of two phonemes and two markers in lip_info. The next file supplies
    // no counts the reader takes, so these decide how its bytes are split: 4 + 2 + 2 * 8 = 22,
    // exactly what it holds.
    ASSERT_EQ(lips_load_file("one", "HEAD"), 0);
    DebugCapture capture;
    ASSERT_EQ(lips_load_file("two", "HEAD"), 0);
    EXPECT_NE(capture.text().find("Lips file WRONG version!"), std::string::npos);
    EXPECT_EQ(lip_info.version, 3);
    EXPECT_EQ(lip_info.phonemes[0], 6);
    EXPECT_EQ(lip_info.phonemes[1], 7);
    EXPECT_EQ(lip_info.markers[1].position, 9);
    EXPECT_EQ(lip_info.sound, nullptr) << "no speech beside it";
}

TEST_F(LipsTest, ShortFilesFailWithTheArraysFreed)
{
    struct Case {
        const char* name;
        int phonemeCount;
        int markerCount;
        size_t cut; // bytes dropped from the end
    } cases[] = {
        { "cut", LipFile::kLipRealCount, LipFile::kLipRealCount, 3 },
        { "huge", 0x7FFFFFFF, LipFile::kLipRealCount, 0 },
        { "many", LipFile::kLipRealCount, 0x10000000, 0 },
        { "neg", -5, LipFile::kLipRealCount, 0 },
    };
    for (const Case& c : cases) {
        LipFile lip = six_markers();
        // The header's counts change while the arrays written stay at six entries, so the file is
        // far shorter than the large counts claim. 0x10000000 markers of 8 bytes come to
        // 0x80000000, one more than a signed 32-bit size can hold.
        lip.phonemeCount = c.phonemeCount;
        lip.markerCount = c.markerCount;
        std::vector<uint8_t> bytes = lip_bytes(lip);
        // Dropping 3 bytes leaves the last marker incomplete.
        bytes.resize(bytes.size() - c.cut);
        ASSERT_TRUE(db.patch(std::string("SOUND/SPEECH/HEAD/") + c.name + ".LIP", bytes));
    }
    ASSERT_NE(db.open(), DB_INVALID);
    for (const Case& c : cases) {
        EXPECT_EQ(lips_load_file(c.name, "HEAD"), -1) << c.name;
        EXPECT_EQ(lip_info.phonemes, nullptr) << c.name;
        EXPECT_EQ(lip_info.markers, nullptr) << c.name;
    }
    // A missing file leaves empty arrays of the counts already held.
    lip_info.phonemeCount = 0;
    lip_info.markerCount = 0;
    EXPECT_EQ(lips_load_file("absent", "HEAD"), 0);
    EXPECT_EQ(head_phoneme_current, 0);
    // With empty arrays there is no marker to follow, and playing and a background step still have
    // to get through.
    EXPECT_EQ(lips_play_speech(), 0);
    lips_bkg_proc();
}

} // namespace
