// Test entry: every test runs headless on SDL's dummy drivers, whoever starts the binary, and every test
// starts with the engine's seams as the engine leaves them.
//
// The pattern: a test (or its fixture's SetUp) sets the hooks and seams it needs and need not reset them.
// Before and after each test, pass or fail, reset_seams() below puts every one back to the engine's own,
// so an assertion that ends a test early leaves nothing set for the tests after it. A new
// `*_set_test_hooks` or other seam gets its reset line there. Stand-ins for a whole program go through a
// `ProgramStandIns` (main/test_main.h), which sets them again before each test; never through a static
// object's constructor or SetUpTestSuite. Fixtures still undo what they start (modules, windows, files)
// in TearDown.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main/test_main.h"

#include "game/rules/actions.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/party.h"
#include "game/rules/protinst.h"
#include "game/scripts/scripts.h"
#include "game/screens/editor.h"
#include "game/screens/gdialog.h"
#include "game/screens/inventry.h"
#include "game/screens/worldmap_travel.h"
#include "game/shell/display.h"
#include "game/shell/endgame.h"
#include "game/shell/game.h"
#include "game/shell/intface.h"
#include "game/shell/loadsave.h"
#include "game/shell/text_object.h"
#include "audio_engine.h"
#include "game/sound/gsound.h"
#include "game/sound/moviefx.h"
#include "game/world/cache.h"
#include "game/world/map.h"
#include "game/world/object_listen.h"
#include "game/world/queue.h"
#include "game/world/tile_refresh.h"
#include "int/sound.h"
#include "int/window.h"
#include "platform.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/dxinput.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "support/scratch.h"

namespace {

using namespace drovane;

// Every seam a test may set, back to the engine's own. The prototype lookup is left alone: the prototype
// double (support/proto_double.h) holds it for the whole program, and the one test that sets it by hand
// resets it in its TearDown.
void reset_seams()
{
    platform_set_clock(nullptr, nullptr);
    platform_set_exit(nullptr);
    dxinput_set_platform(nullptr);
    win_set_system_error_box(nullptr);
    mem_set_host_allocator(nullptr, nullptr, nullptr);
    db_set_save_fault(nullptr);
    soundSetTimerFuncs(nullptr, nullptr);
    audio_engine_set_test_hooks(nullptr);
    colorSetFadeBkFunc(nullptr);
    VXW95_set_mode_settings_func(nullptr);
    windowSetQuitFunc(nullptr);
    gsound_set_sfx_test_hooks(nullptr);
    for (int type = 0; type < EVENT_TYPE_COUNT; type++) {
        queue_set_type_description(type, nullptr);
    }
    tile_set_test_hooks(nullptr);
    obj_set_destroy_heard_hook(nullptr);
    // A destruction the shell's steps missed left references standing: the test that did it fails.
    obj_set_destroy_unready_hook(
        [](Object*) { ADD_FAILURE() << "an object was destroyed before the destroy steps were registered"; });
    // An interface the shell left out would leave the modules below calling into nothing: the test fails.
    game_set_missing_hooks_hook([](const char* name) {
        ADD_FAILURE() << "the shell's registration of the " << name << " is missing or incomplete";
    });
    map_set_test_hooks(nullptr);
    cache_set_step_func(nullptr);
    text_object_set_test_hooks(nullptr);
    intface_set_get_attack_hook(nullptr);
    display_set_print_hook(nullptr);
    protinst_set_test_hooks(nullptr);
    action_set_attack_hook(nullptr);
    action_set_explode_hook(nullptr);
    combat_set_test_hooks(nullptr);
    item_set_mp_cost_hook(nullptr);
    critter_set_test_hooks(nullptr);
    party_set_member_add_hook(nullptr);
    gdialog_set_call_hook(nullptr);
    game_set_test_hooks(nullptr);
    endgame_set_test_hooks(nullptr);
    editor_set_test_hooks(nullptr);
    inven_set_test_hooks(nullptr);
    loadsave_set_test_hooks(nullptr);
    scripts_set_elevator_hook(nullptr);
    wmap_set_test_hooks(nullptr);
    // Module state that outlives a game's shut-down, which each test starts afresh.
    moviefx_forget();
    new_obj_id_restart();
}

std::vector<void (*)()>& program_stand_ins()
{
    static std::vector<void (*)()> installs;
    return installs;
}

// Before each test's fixture exists, and after its TearDown and destructor (a fixture's own resets come
// first).
class SeamReset : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        reset_seams();
        for (void (*install)() : program_stand_ins()) {
            install();
        }
    }
    void OnTestEnd(const testing::TestInfo&) override { reset_seams(); }
};

// When DROVANE_TEST_COUNTS names a directory, leaves "PASSED FAILED SKIPPED" in PROGRAM.counts there, so
// that tools/test can count test cases (skipped ones apart) while ctest runs one process per program.
void write_counts(const char* program)
{
    const char* dir = std::getenv("DROVANE_TEST_COUNTS");
    if (dir == nullptr || *dir == '\0') {
        return;
    }
    const char* slash = std::strrchr(program, '/');
    std::string path = std::string(dir) + "/" + (slash != nullptr ? slash + 1 : program) + ".counts";
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        return;
    }
    const testing::UnitTest* unit = testing::UnitTest::GetInstance();
    std::fprintf(out, "%d %d %d\n", unit->successful_test_count(), unit->failed_test_count(),
                 unit->skipped_test_count());
    std::fclose(out);
}

} // namespace

drovane::test::ProgramStandIns::ProgramStandIns(void (*install)())
{
    program_stand_ins().push_back(install);
}

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new SeamReset);
    // What the modules below the shell call up into, as the game registers it at its start. A registration
    // left out fails every test program, before any test runs.
    game_set_missing_hooks_hook([](const char* name) {
        std::fprintf(stderr, "test: the shell's registration of the %s is missing or incomplete\n", name);
    });
    if (!game_register_module_hooks()) {
        std::fprintf(stderr, "test: the shell's registrations for the modules below are incomplete\n");
        return 1;
    }
    // A scratch folder still there when the program ends fails the run (only this process's own).
    drovane::test::scratch_check_at_exit();
    int result = RUN_ALL_TESTS();
    write_counts(argc > 0 ? argv[0] : "test");
    return result;
}
