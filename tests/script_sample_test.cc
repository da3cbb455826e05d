// The sample set's library script runs on the started game: its window shows the framed picture, Escape closes
// it, and the sample busy cursor animates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/game.h"
#include "int/intlib.h"
#include "int/intrpret.h"
#include "int/mousemgr.h"
#include "int/window.h"
#include "plib/color/color.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/interp_env.h"
#include "support/intlib_ops.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

std::vector<std::string> boxes;

TEST(ScriptSample, DemoScriptOpensItsFramedWindowAndEscapeClosesIt)
{
    ScratchDir dir;
    ScopedCwd cwd(dir.path());
    boxes.clear();
    win_set_system_error_box([](const char* text) { boxes.emplace_back(text); });
    ASSERT_TRUE(sample::sample_build(dir.path()));
    char arg0[8] = "drovane";
    char* argv[1] = {arg0};
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    interp_env_start();

    Program* program = allocateProgram("scripts\\libdemo.int");
    ASSERT_NE(program, nullptr);
    runProgram(program);
    interpret(program, -1);
    EXPECT_EQ(script_error(interp_log()), "");
    ASSERT_EQ(windowGetDefined("demo"), 1);
    ASSERT_EQ(selectWindow("demo"), 0);
    EXPECT_EQ(windowWidth(), 400);
    auto mapped = [](int r, int g, int b) { return colorTable[(r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)]; };
    EXPECT_EQ(windowGetBuffer()[0], mapped(250, 200, 80)) << "the frame's corner";

    EXPECT_TRUE(intLibDoInput(27));
    updatePrograms();
    EXPECT_EQ(windowGetDefined("demo"), 0);
    EXPECT_FALSE(intLibDoInput(27)) << "the close procedure removed its key";

    EXPECT_EQ(mouseSetMousePointer("art\\intrface\\busy.ani"), 1);
    EXPECT_TRUE(mousemgrAnimating());

    interp_env_stop();
    EXPECT_TRUE(game_exit());
    text_remove_manager(100);
    win_set_system_error_box(nullptr);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
