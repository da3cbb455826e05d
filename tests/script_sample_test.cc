// The sample set's scripts run on the started game: the library script's window shows the framed picture, Escape
// closes it, and the sample busy cursor animates; on the sample map the guard's script animates the guard, starts
// a timer that fires on the game clock, plays a sound by name and reads a preference the player changed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/sound/gsound.h"
#include "game/world/anim.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "int/export.h"
#include "int/intlib.h"
#include "int/intrpret.h"
#include "int/mousemgr.h"
#include "int/window.h"
#include "plib/color/color.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "support/interp_env.h"
#include "support/intlib_ops.h"
#include "support/kept_game.h"
#include "support/game_start_fixture.h"
#include "support/sample_copy.h"
#include "support/sample_world.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

class ScriptSample : public KeptGameTest {};

TEST_F(ScriptSample, DemoScriptOpensItsFramedWindowAndEscapeClosesIt)
{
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
    EXPECT_TRUE(boxes.empty());
}

int exported(const char* name)
{
    ProgramValue value;
    value.integerValue = -1;
    EXPECT_EQ(exportFetchVariable(nullptr, name, &value), 0) << name;
    return value.integerValue;
}

TEST_F(ScriptSample, GuardAnimatesStartsATimerThatFiresPlaysASoundAndReadsThePreference)
{
    interp_env_start();
    config_set_value(&game_config, "preferences", "game_difficulty", 2);
    // The start map: the house, its door and chest, the guard and the raider.
    char name[] = "s13ent.map";
    ASSERT_EQ(map_load(name), 0);

    // Entering the map: the guard turned at once and plays its standing sequence; its timer waits a minute.
    EXPECT_EQ(exported("guard_entered"), 1);
    Script* script;
    ASSERT_EQ(scr_ptr(test::WORLD_GUARD_SID, &script), 0);
    Object* guard = scr_owner(script);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->rotation, 2);
    EXPECT_EQ(anim_busy(guard), -1);
    EXPECT_EQ(queue_find(guard, EVENT_TYPE_SCRIPT), 1);
    EXPECT_EQ(exported("guard_timer"), 0);
    int entered = game_time();

    // The player changes the preference before the timer fires.
    config_set_value(&game_config, "preferences", "game_difficulty", 0);
    int effects = gsound_active_effect_count();
    inc_game_time(test::GUARD_TIMER_DELAY - 1);
    queue_process();
    EXPECT_EQ(exported("guard_timer"), 0) << "a tick early";
    inc_game_time(1);
    queue_process();
    EXPECT_EQ(exported("guard_timer"), entered + test::GUARD_TIMER_DELAY);
    EXPECT_EQ(exported("guard_difficulty"), 0);
    EXPECT_EQ(gsound_active_effect_count(), effects + 1) << "the effect by its name";
    EXPECT_EQ(queue_find(guard, EVENT_TYPE_SCRIPT), 0);
    EXPECT_EQ(script_error(interp_log()), "");

    anim_stop();
    scr_game_exit();
    interp_env_stop();
}

} // namespace
