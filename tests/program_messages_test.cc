// What the program tells the player on standard error when something around it is not as expected: arguments it
// ignores, no sound device, no display. Each runs the built program on the sample data set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/sample_copy.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        n++;
    }
    return n;
}

TEST(ProgramMessages, ArgumentsThatAreNoSettingAreReportedAndIgnored)
{
    ScratchDir dir;
    ASSERT_TRUE(sample_copy(dir.path()));
    ProgramRun run = run_built_program("drovane", dir.path(),
        {"--help", "[sound]music=0", "[sound]music", "sound]music=0", "[sound]music_volume = 9"}, {QUIT_FROM_MENU});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(count(run.err, "drovane: ignoring the argument"), 3) << run.err;
    EXPECT_EQ(count(run.err, "\"--help\""), 1) << run.err;
    EXPECT_EQ(count(run.err, "\"[sound]music\""), 1) << run.err;
    EXPECT_EQ(count(run.err, "\"sound]music=0\""), 1) << run.err;
    EXPECT_NE(run.err.find("[section]key=value"), std::string::npos) << run.err;
    // The program's own name is no setting either, but it is no argument the player gave.
    EXPECT_EQ(run.err.find("\"drovane\""), std::string::npos) << run.err;
}

TEST(ProgramMessages, NoSoundDeviceIsOneLineAndTheGameRunsOn)
{
    ScratchDir dir;
    ASSERT_TRUE(sample_copy(dir.path()));
    ProgramRun run = run_built_program("drovane", dir.path(), {}, {"SDL_AUDIODRIVER=no_such_driver", QUIT_FROM_MENU});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(count(run.err, "running without sound"), 1) << run.err;
    EXPECT_EQ(count(run.err, "\n"), 1) << run.err;
}

// SDL falls back on its driver without a screen when the display does not answer; the program says so instead
// of running unseen (or failing later with a text about input devices).
TEST(ProgramMessages, AnUnreachableDisplayIsReportedInPlainWords)
{
    ScratchDir dir;
    ASSERT_TRUE(sample_copy(dir.path()));
    ScratchDir runtime;  // no Wayland socket in it
    struct Case {
        std::vector<std::string> env;
        const char* says;
    } cases[] = {
        {{"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=:4093", "XDG_RUNTIME_DIR=" + runtime.path()},
         "drovane: cannot open a window: the display \":4093\" that DISPLAY names does not answer"},
        {{"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY", "XDG_RUNTIME_DIR=" + runtime.path()},
         "drovane: cannot open a window: there is no display (DISPLAY and WAYLAND_DISPLAY are unset)"},
    };
    for (const Case& c : cases) {
        ProgramRun run = run_built_program("drovane", dir.path(), {}, c.env);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(count(run.err, c.says), 1) << run.err;
        // The drivers' own complaints stay out of it.
        EXPECT_EQ(run.err.find("XDG_RUNTIME_DIR"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("input devices"), std::string::npos) << run.err;
    }
}

} // namespace
