// Demos on the sample data set: the list, the descriptions a playback accepts, a playback that cannot start
// leaving the module ready for the next, a whole playback and a recording ended by its stop key.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/shell/game_main.h"
#include "game/base/game_shared.h"
#include "game/shell/selfrun.h"
#include "plib/vxw/input.h"
#include "plib/vxw/vcr.h"
#include "support/shell_game.h"
#include "support/vcr_writer.h"

using namespace drovane;
using namespace drovane::test;

namespace {

std::string sdf(const std::string& recording, const std::string& map, int stop = SELFRUN_STOP_KEY)
{
    std::string bytes = recording;
    bytes.resize(13, '\0');
    std::string second = map;
    second.resize(13, '\0');
    bytes += second;
    bytes += static_cast<char>((stop >> 24) & 0xFF);
    bytes += static_cast<char>((stop >> 16) & 0xFF);
    bytes += static_cast<char>((stop >> 8) & 0xFF);
    bytes += static_cast<char>(stop & 0xFF);
    return bytes;
}

class Selfrun : public ShellGame {
protected:
    // The demos go to the patch directory before the game starts, which lists it once.
    static void SetUpTestSuite()
    {
        ShellGame::SetUpTestSuite();
        std::filesystem::create_directories(dir->join("data/selfrun"));
        auto write = [](const char* name, const std::string& bytes) {
            std::ofstream(dir->join(std::string("data/selfrun/") + name), std::ios::binary) << bytes;
        };
        write("GOOD.SDF", sdf("GOOD.VCR", "TEST.MAP"));
        write("NOREC.SDF", sdf("NOREC.VCR", "TEST.MAP"));
        write("SHORT.SDF", sdf("GOOD.VCR", "TEST.MAP").substr(0, 29));
        write("NOEND.SDF", std::string(13, 'A') + sdf("", "TEST.MAP").substr(13));
        write("CLIMB.SDF", sdf("..\\..\\X.VCR", "TEST.MAP"));
        write("MAPDIR.SDF", sdf("GOOD.VCR", "..\\X.MAP"));
        // Names at the field's limit: 12 characters and the terminator; and one past the rule on each side of the dot.
        write("TWELVE.SDF", sdf("ABCDEFGH.VCR", "{}_-$~@!.MAP", -65538));
        write("NINE.SDF", sdf("ABCDEFGHI.VC", "TEST.MAP"));
        write("FOURX.SDF", sdf("GOOD.VCR", "TEST.MAPX"));
        // The recording: 'x' pressed and released, then the recording ends.
        std::vector<uint8_t> vcr = VcrWriter().start(0, 0, 320, 240).key(80, 5, 27).key(96, 6, 27).bytes();
        write("GOOD.VCR", std::string(vcr.begin(), vcr.end()));
    }
    void TearDown() override
    {
        selfrun_state = SELFRUN_IDLE;
        std::remove("data/selfrun/DEMO1.SDF");
        std::remove("data/selfrun/DEMO1.sdf");
        std::remove("data/selfrun/DEMO1.vcr");
        std::remove("data/selfrun/ABCDEFGH.sdf");
        ShellGame::TearDown();
    }
};

TEST_F(Selfrun, ListsTheDescriptions)
{
    char** list = nullptr;
    int count = -1;
    ASSERT_EQ(selfrun_get_list(&list, &count), 0);
    // The nine here and the sample set's demo.
    ASSERT_EQ(count, 10);
    std::vector<std::string> names(list, list + count);
    for (const char* name : {"GOOD.SDF", "CLIMB.SDF", "DEMO1.SDF"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    EXPECT_EQ(selfrun_free_list(&list), 0);
    EXPECT_EQ(selfrun_get_list(nullptr, &count), -1);
    EXPECT_EQ(selfrun_free_list(nullptr), -1);
}

TEST_F(Selfrun, PlaybackTakesOnlyWholeDescriptionsOfPlainNames)
{
    for (const char* bad : {"SHORT.SDF", "NOEND.SDF", "CLIMB.SDF", "MAPDIR.SDF", "NINE.SDF", "FOURX.SDF", "MISSING.SDF",
             "..\\GOOD.SDF"}) {
        SCOPED_TRACE(bad);
        SelfrunData data {};
        EXPECT_EQ(selfrun_prep_playback(bad, &data), -1);
        EXPECT_EQ(selfrun_state, SELFRUN_IDLE);
    }
    SelfrunData data {};
    ASSERT_EQ(selfrun_prep_playback("GOOD.SDF", &data), 0);
    EXPECT_STREQ(data.recordingFileName, "GOOD.VCR");
    EXPECT_STREQ(data.mapFileName, "TEST.MAP");
    EXPECT_EQ(data.stopKeyCode, SELFRUN_STOP_KEY);
    EXPECT_EQ(selfrun_state, SELFRUN_PLAYBACK);
    // Prepared, the module takes no second demo.
    SelfrunData second {};
    EXPECT_EQ(selfrun_prep_playback("GOOD.SDF", &second), -1);
}

TEST_F(Selfrun, PlaybackTakesNamesThatFillTheirFields)
{
    SelfrunData data {};
    ASSERT_EQ(selfrun_prep_playback("TWELVE.SDF", &data), 0);
    EXPECT_STREQ(data.recordingFileName, "ABCDEFGH.VCR");
    EXPECT_STREQ(data.mapFileName, "{}_-$~@!.MAP");
    EXPECT_EQ(data.stopKeyCode, -65538);
}

// A demo whose recording is missing cannot start; the next one still can.
TEST_F(Selfrun, PlaybackThatCannotStartLeavesTheModuleReady)
{
    SelfrunData data {};
    ASSERT_EQ(selfrun_prep_playback("NOREC.SDF", &data), 0);
    selfrun_playback_loop(&data);
    EXPECT_EQ(selfrun_state, SELFRUN_IDLE);
    EXPECT_EQ(selfrun_prep_playback("GOOD.SDF", &data), 0);
}

TEST_F(Selfrun, PlaybackRunsToTheRecordingsEndThenEndsTheGame)
{
    for (const char* demo : {"GOOD.SDF", "DEMO1.SDF"}) {
        SCOPED_TRACE(demo);
        game_user_wants_to_quit = 0;
        SelfrunData data {};
        ASSERT_EQ(selfrun_prep_playback(demo, &data), 0);
        selfrun_playback_loop(&data);
        EXPECT_EQ(selfrun_state, SELFRUN_IDLE);
        EXPECT_EQ(game_user_wants_to_quit, 2);
        EXPECT_EQ(vcr_status(), VCR_STATE_IDLE);
    }
}

TEST_F(Selfrun, RecordingWritesItsDescriptionAndStopsOnItsKey)
{
    SelfrunData data {};
    for (const char* bad : {"..\\UP", "NINECHARS", "", "A.B"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(selfrun_prep_recording(bad, "TEST.MAP", &data), -1);
    }
    EXPECT_EQ(selfrun_prep_recording("DEMO1", "..\\TEST.MAP", &data), -1);
    // A plain name too long for the description's field, with the map's suffix.
    EXPECT_EQ(selfrun_prep_recording("DEMO1", "ABCDEFGHI.MAP", &data), -1);
    ASSERT_EQ(selfrun_prep_recording("DEMO1", "TEST.MAP", &data), 0);
    EXPECT_EQ(selfrun_state, SELFRUN_RECORDING);
    std::ifstream in("data/selfrun/DEMO1.sdf", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, sdf("DEMO1.vcr", "TEST.MAP"));

    InputScript script(driver);
    script.code('x').idle().code(SELFRUN_STOP_KEY);
    selfrun_recording_loop(&data);
    EXPECT_EQ(script.overruns(), 0);
    EXPECT_EQ(selfrun_state, SELFRUN_IDLE);
    EXPECT_EQ(game_user_wants_to_quit, 2);
    // The recorder stops at the next input pass, as the main flow's next loop takes it.
    EXPECT_NE(vcr_status() & VCR_STATE_STOP_REQUESTED, 0u);
    get_input();
    EXPECT_EQ(vcr_status(), VCR_STATE_IDLE);
    EXPECT_TRUE(std::ifstream("data/selfrun/DEMO1.vcr").good());
}

// The longest names a description holds: eight characters with ".vcr", and a map name of twelve.
TEST_F(Selfrun, RecordingTakesNamesThatFillTheFields)
{
    SelfrunData data {};
    ASSERT_EQ(selfrun_prep_recording("ABCDEFGH", "ABCDEFGH.MAP", &data), 0);
    EXPECT_STREQ(data.recordingFileName, "ABCDEFGH.vcr");
    EXPECT_STREQ(data.mapFileName, "ABCDEFGH.MAP");
    std::ifstream in("data/selfrun/ABCDEFGH.sdf", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, sdf("ABCDEFGH.vcr", "ABCDEFGH.MAP"));
}

} // namespace
