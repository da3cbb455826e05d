// The game opcodes that animate, talk, keep time, change maps, drive the screen and name sounds, run by the
// sample map's guard script on a loaded map: what each leaves in the world, the queue, the game loop's requests
// and the dialogue calls, and what it refuses.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/rules/combat.h"
#include "game/rules/reaction.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/screens/gdialog.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gconfig.h"
#include "game/sound/gsound.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "game/world/tile.h"
#include "int/intextra.h"
#include "int/intextra_local.h"
#include "int/intrpret.h"
#include "plib/db/db.h"
#include "platform.h"
#include "support/interp_env.h"
#include "support/map_world.h"
#include "support/proto_writer.h"
#include "support/sample_world.h"
#include "support/script_asm.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// This value has to agree with SetUp: the 1 in its top byte matches lists[1], where the critter
// names go, and the 2 in its low part matches the second name there, rat2.pro, which is the file
// written with this pid.
constexpr int GUARD_PID = 0x1000002;

// Every call the opcodes make of the dialogue screen, as "operation list number text procedure reaction".
std::vector<std::string> dialog_calls;
// Returned by record_dialog for whatever call comes in, so a test picks the outcome of a dialogue
// call before it runs the script. SetUp puts it back to 0; 1 makes the start of a dialogue fail
// and -1 makes the barter call fail.
int dialog_result = 0;

// Installed as the dialogue call hook in SetUp. It flattens a call to one line so that tests can
// compare names, arguments and order at once: a call with no text and all numbers zero reads
// "gDialogGo 0 0 - 0 0".
int record_dialog(const GdialogCall& call)
{
    // The first operand is made a std::string so that the additions join text and not pointers. A
    // null text becomes "-", because building a std::string from a null pointer is undefined.
    std::string line = std::string(call.operation) + " " + std::to_string(call.list) + " "
        + std::to_string(call.number) + " " + (call.text != nullptr ? call.text : "-") + " "
        + std::to_string(call.procedure) + " " + std::to_string(call.reaction);
    dialog_calls.push_back(line);
    return dialog_result;
}

// Times at which events of a stand-in type ran.
std::vector<int> sneak_runs;

int record_sneak(Object*, void*)
{
    // The clock at the moment of the call is stored, not the time the event was due. That
    // difference shows how far an opcode had moved the clock when it let the queue run.
    sneak_runs.push_back(game_time());
    return 0;
}

// Carries just the run handler. It stands at namespace scope because a test hands the queue its
// address, which has to stay valid until TearDown sets the description for this event type to
// null.
const QueueEventTypeDescription sneak_recorder = {record_sneak, nullptr, nullptr, nullptr, false, nullptr};

// Gives each test a freshly loaded map with the guard and its script already looked up. Tests
// drive the opcodes through run, value_of or text_of, then read the game's globals, the log or
// dialog_calls. Much of that state is global, so what a test changes must be undone in TearDown or
// set again in SetUp.
class IntExtraWorldTest : public testing::Test {
protected:
    // The order follows who reads what: prototype files are written before proto_init, scripts and
    // script.msg before scr_game_init, and the map before map_load, after which the guard's script
    // can be found. A failed ASSERT here leaves SetUp, and the test body is then skipped, but
    // TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(world.open());
        // The six slots stand for the object types by index. Only slot 1, the critters, gets
        // names; the others are written as empty lists.
        std::vector<std::string> lists[6];
        lists[1] = {"rat.pro", "rat2.pro"};
        const DbFixture& db = world.objects.master;
        ProtoFile critter;
        critter.pid = GUARD_PID;
        critter.fid = art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0);
        std::vector<std::pair<int, std::string>> texts[6];
        ASSERT_TRUE(write_proto_lists(db, lists) && write_proto(db, "rat2.pro", critter)
            && write_proto_messages(db, "english", texts));
        ASSERT_EQ(proto_init(), 0);
        interp_env_start();
        for (const WorldFile& file : sample_world_scripts()) {
            ASSERT_TRUE(db.patch(file.path, file.bytes));
        }
        ASSERT_TRUE(db.patch("text/english/game/script.msg", "{1}{}{script}\n"));
        obj_dude->sid = -1;
        set_game_time(1000);
        combat_state = 0;
        game_user_wants_to_quit = 0;
        ASSERT_EQ(scr_game_init(), 0);
        ASSERT_TRUE(db.patch("MAPS/TEST.MAP", sample_world_scripted_map()));
        ASSERT_EQ(map_load("TEST.MAP"), 0);
        // This has to follow map_load, since the script comes with the map. Both the script and
        // its owner are borrowed pointers that the fixture does not free.
        ASSERT_EQ(scr_ptr(WORLD_GUARD_SID, &guard_script), 0);
        guard = scr_owner(guard_script);
        ASSERT_NE(guard, nullptr);
        // The world's critter art: standing frames, two a direction.
        guard->fid = art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0);
        // Forty zeroed variables are enough for index 32, which load_map writes. The game gets the
        // vector's own storage through data(), so gvars must not be resized during a test, or
        // game_global_vars would point at freed memory.
        gvars.assign(40, 0);
        num_game_global_vars = static_cast<int>(gvars.size());
        game_global_vars = gvars.data();
        dialog_calls.clear();
        dialog_result = 0;
        gdialog_set_call_hook(record_dialog);
        dialog_target = OBJ_HANDLE_NONE;
        interp_log().clear();
    }

    // Global switches are put back first, then the subsystems stop in the reverse of the order
    // SetUp started them: scripts, interpreter, prototypes, world. The hook and the variable
    // pointer are cleared because they refer to things that belong to the tests.
    void TearDown() override
    {
        gdialog_set_call_hook(nullptr);
        queue_set_type_description(EVENT_TYPE_SNEAK, nullptr);
        // The configuration outlives a fixture, and the violence test leaves its last level, "1",
        // behind.
        config_set_string(&game_config, "preferences", "violence_level", "3");
        num_game_global_vars = 0;
        game_global_vars = nullptr;
        // A state change can take more than one update: the dialogue request shows state 5 and
        // becomes 4 at the next update. The request for state 0 is therefore repeated until the
        // state really is 0.
        while (game_state() != 0) {
            game_state_request(0);
            game_state_update();
        }
        game_ui_enable();
        anim_stop();
        combat_state = 0;
        scr_game_exit();
        interp_env_stop();
        proto_exit();
        world.close();
    }

    // Runs code as the guard's script: the program stands in for the guard's own, so self is the guard. The
    // values the code logs come back in order.
    std::vector<LoggedValue> run(const std::function<void(ScriptAsm&)>& body, int procedures = 0)
    {
        ScriptAsm a;
        // Procedures are declared before the init code and get their bodies after it, under the
        // same index. They are named node_0, node_1 and so on, so a test can refer to one by name
        // or by number.
        for (int i = 0; i < procedures; i++) {
            a.procedure("node_" + std::to_string(i));
        }
        a.beginInit();
        body(a);
        // Ends the program before control could run on into the procedure bodies emitted below.
        a.op(OP_EXIT_PROG);
        for (int i = 0; i < procedures; i++) {
            a.beginProc(i);
            a.ret();
        }
        Program* program = interp_load(a, "guard.int");
        EXPECT_NE(program, nullptr);
        // EXPECT_NE records the failure but carries on, and ASSERT_NE cannot be used in a function
        // that returns a value, so the null program needs its own way out.
        if (program == nullptr) {
            return {};
        }
        // Opcodes such as dialogue_system_enter work out who is running from the program, so the
        // link must be made before interpret. Each run replaces the program of the run before.
        guard_script->program = program;
        // Values are cleared for each run, but interp_log and dialog_calls are not. A test that
        // compares either of them in full has to clear it first, or it will see text from earlier
        // runs.
        interp_values().clear();
        runProgram(program);
        interpret(program, -1);
        // Copied once the program has stopped, so that tests can check that the guard bit was
        // taken down again, also after an opcode that failed.
        last_flags = program->flags;
        return interp_values();
    }

    // The single integer an opcode leaves.
    int value_of(const std::function<void(ScriptAsm&)>& body)
    {
        // The body must leave its answer on top of the stack, where the added log opcode takes it.
        // The value's type is not checked here, so a test that cares about it uses run and looks
        // at the opcode field. INT_MIN comes back when nothing was logged, for instance because
        // the program ended early.
        std::vector<LoggedValue> values = run([&](ScriptAsm& a) {
            body(a);
            a.op(O_TEST_LOG);
        });
        EXPECT_EQ(values.size(), 1u);
        return values.empty() ? INT_MIN : values[0].value.integerValue;
    }

    std::string text_of(const std::function<void(ScriptAsm&)>& body)
    {
        std::vector<LoggedValue> values = run([&](ScriptAsm& a) {
            body(a);
            a.op(O_TEST_LOG);
        });
        EXPECT_EQ(values.size(), 1u);
        return values.empty() ? "<none>" : values[0].text;
    }

    // Pushes the object's handle under the pointer tag. The tag matters: metarule-like opcodes
    // that take any kind can tell this value from the same number pushed with pushInt. A null
    // object is allowed and reaches the opcode as no object.
    static void push_obj(ScriptAsm& a, Object* object)
    {
        a.pushTagged(VALUE_TYPE_PTR, interpretPointerToHandle(object));
    }

    // Searches all text since the log was last cleared, so a match may stem from an earlier run
    // unless the test cleared the log before.
    bool logged(const std::string& text) const { return interp_log().find(text) != std::string::npos; }

    MapWorld world;
    Script* guard_script = nullptr;
    // Owned by the loaded map. A test that lets the script destroy the guard sets this to null, as
    // the address may by then belong to another object.
    Object* guard = nullptr;
    // Backing store for game_global_vars, so tests can read what an opcode wrote by plain index.
    std::vector<int> gvars;
    unsigned last_flags = 0;
};

// The registration rows of these families: number, name, argument kinds in push order, result, guard.
TEST(IntExtraWorldRows, AnimationDialogueTimeMapScreenAndSoundRows)
{
    // The order of the kinds is part of what is checked: the last letter is the argument popped
    // first. For start_gdialog, "ioiii" means that the object is pushed second and popped fourth.
    // A change to a registration in one of these families has to be made here too.
    const OpcodeInfo rows[] = {
    {0x80A3, "play_sfx", "s", '-', false},
    {0x80A5, "sfx_build_open_name", "oi", 's', false},
    {0x80A8, "set_map_start", "iiii", '-', false},
    {0x80A9, "override_map_start", "iiii", '-', true},
    {0x80CC, "animate_stand_obj", "o", '-', false},
    {0x80CD, "animate_stand_reverse_obj", "o", '-', false},
    {0x80CE, "animate_move_obj_to_tile", "ovi", '-', false},
    {0x80CF, "animate_jump", "", '-', false},
    {0x80D1, "make_daytime", "", '-', false},
    {0x80DE, "start_gdialog", "ioiii", '-', false},
    {0x80DF, "end_dialogue", "", '-', false},
    {0x80E0, "dialogue_reaction", "i", '-', false},
    {0x80E4, "load_map", "vi", '-', false},
    {0x80E5, "barter_offer", "iii", '-', false},
    {0x80E6, "barter_asking", "iii", '-', false},
    {0x80E7, "anim_busy", "o", 'i', false},
    {0x80EA, "game_time", "", 'i', false},
    {0x80EB, "game_time_in_seconds", "", 'i', false},
    {0x80F0, "add_timer_event", "oii", '-', false},
    {0x80F1, "rm_timer_event", "o", '-', false},
    {0x80F2, "game_ticks", "i", 'i', false},
    {0x80F6, "game_time_hour", "", 'i', false},
    {0x80F9, "dialogue_system_enter", "", '-', false},
    {0x80FC, "game_time_advance", "i", '-', false},
    {0x8101, "cur_map_index", "", 'i', false},
    {0x8104, "proto_data", "ii", 'v', false},
    {0x8108, "world_map", "", '-', false},
    {0x8109, "town_map", "", '-', false},
    {0x810B, "metarule", "iv", 'i', false},
    {0x810C, "anim", "oii", '-', false},
    {0x810E, "reg_anim_func", "iv", '-', false},
    {0x810F, "reg_anim_animate", "oii", '-', false},
    {0x8110, "reg_anim_animate_reverse", "oii", '-', false},
    {0x8111, "reg_anim_obj_move_to_obj", "ooi", '-', false},
    {0x8112, "reg_anim_obj_run_to_obj", "ooi", '-', false},
    {0x8113, "reg_anim_obj_move_to_tile", "oii", '-', false},
    {0x8114, "reg_anim_obj_run_to_tile", "oii", '-', false},
    {0x8115, "play_gmovie", "i", '-', true},
    {0x8118, "get_month", "", 'i', false},
    {0x8119, "get_day", "", 'i', false},
    {0x811B, "days_since_visited", "", 'i', false},
    {0x811C, "gsay_start", "", '-', true},
    {0x811D, "gsay_end", "", '-', true},
    {0x811E, "gsay_reply", "iv", '-', true},
    {0x811F, "gsay_option", "ivvi", '-', true},
    {0x8120, "gsay_message", "ivi", '-', true},
    {0x8121, "giq_option", "iivvi", '-', true},
    {0x8124, "party_add", "o", '-', false},
    {0x8125, "party_remove", "o", '-', false},
    {0x8126, "reg_anim_animate_forever", "oi", '-', false},
    {0x8129, "gdialog_barter", "i", '-', false},
    {0x812A, "difficulty_level", "", 'i', false},
    {0x812B, "running_burning_guy", "", 'i', false},
    {0x8133, "game_ui_disable", "", '-', false},
    {0x8134, "game_ui_enable", "", '-', false},
    {0x8135, "game_ui_is_disabled", "", 'i', false},
    {0x8136, "gfade_out", "i", '-', false},
    {0x8137, "gfade_in", "i", '-', false},
    {0x813A, "anim_action_frame", "oi", 'i', false},
    {0x813B, "reg_anim_play_sfx", "osi", '-', false},
    {0x813D, "sfx_build_char_name", "oii", 's', false},
    {0x813E, "sfx_build_ambient_name", "s", 's', false},
    {0x813F, "sfx_build_interface_name", "s", 's', false},
    {0x8140, "sfx_build_item_name", "s", 's', false},
    {0x8141, "sfx_build_weapon_name", "ioio", 's', false},
    {0x8142, "sfx_build_scenery_name", "sii", 's', false},
    {0x8146, "endgame_slideshow", "", '-', true},
    {0x8148, "endgame_movie", "", '-', true},
    {0x814B, "party_member_obj", "i", 'o', false},
    {0x814E, "gdialog_set_barter_mod", "i", '-', false},
    {0x814F, "combat_difficulty", "", 'i', false},
    };
    // Guards the table itself: a row lost in an edit would otherwise just go untested, since the
    // loop checks the rows that are there.
    EXPECT_EQ(sizeof(rows) / sizeof(rows[0]), 71u);
    for (const OpcodeInfo& row : rows) {
        const OpcodeInfo* info = intExtraOpcodeInfo(row.opcode);
        // Stops the test on a missing opcode, because the checks below read through the pointer.
        ASSERT_NE(info, nullptr) << row.name;
        EXPECT_STREQ(info->name, row.name);
        EXPECT_STREQ(info->args, row.args) << row.name;
        EXPECT_EQ(info->result, row.result) << row.name;
        EXPECT_EQ(info->guarded, row.guarded) << row.name;
    }
}

// ---- game time and timers ----

TEST_F(IntExtraWorldTest, ClockOpcodesReadAndConvertTheGameTime)
{
    // Day 3, 14:05, plus 7 ticks. The 7 ticks are less than a second, so the division by 10 has to
    // drop them. The hour opcode packs hour and minute as 14 * 100 + 5 = 1405 and ignores the
    // whole days.
    set_game_time(3 * GAME_TIME_TICKS_PER_DAY + 14 * GAME_TIME_TICKS_PER_HOUR + 5 * GAME_TIME_TICKS_PER_MINUTE + 7);
    EXPECT_EQ(value_of([](ScriptAsm& a) { a.op(0x80EA); }), game_time());
    EXPECT_EQ(value_of([](ScriptAsm& a) { a.op(0x80EB); }), game_time() / 10);
    EXPECT_EQ(value_of([](ScriptAsm& a) { a.op(0x80F6); }), 1405);
    int month;
    int day;
    int year;
    // The expected month and day come from the game's own calendar function, so the test does not
    // depend on the date at which the game starts.
    game_time_date(&month, &day, &year);
    EXPECT_EQ(value_of([](ScriptAsm& a) { a.op(0x8118); }), month);
    EXPECT_EQ(value_of([](ScriptAsm& a) { a.op(0x8119); }), day);

    struct Case {
        int seconds;
        int ticks;
    };
    // Seconds become ticks times ten, and a negative or overflowing count gives 0. INT_MAX / 10 is
    // 214748364, whose 2147483640 ticks still fit; one second more would need 2147483650, above
    // INT_MAX of 2147483647.
    for (Case c : {Case{3, 30}, Case{0, 0}, Case{-5, 0}, Case{INT_MAX / 10, INT_MAX / 10 * 10},
             Case{INT_MAX / 10 + 1, 0}}) {
        EXPECT_EQ(value_of([&](ScriptAsm& a) {
            a.pushInt(c.seconds);
            a.op(0x80F2);
        }),
            c.ticks)
            << c.seconds;
    }
}

TEST_F(IntExtraWorldTest, GameTimeAdvanceRunsTheQueueOnceADayAndOnceForTheRest)
{
    queue_set_type_description(EVENT_TYPE_SNEAK, &sneak_recorder);
    int start = game_time();
    const int day = GAME_TIME_TICKS_PER_DAY;
    // Due in the first day, in the second day and in the last minute.
    ASSERT_EQ(queue_add(1, guard, nullptr, EVENT_TYPE_SNEAK), 0);
    ASSERT_EQ(queue_add(day + 1, guard, nullptr, EVENT_TYPE_SNEAK), 0);
    ASSERT_EQ(queue_add(2 * day + 300, guard, nullptr, EVENT_TYPE_SNEAK), 0);
    run([&](ScriptAsm& a) {
        a.pushInt(2 * day + 600);
        a.op(0x80FC);
    });
    EXPECT_EQ(game_time(), start + 2 * day + 600);
    // The clock moves a whole day, the queue runs, and so on, with one last run for the remainder.
    // The event due at start + 1 therefore sees start + day, the one due at start + day + 1 sees
    // start + 2 * day, and the one at 2 * day + 300 sees the final time.
    EXPECT_EQ(sneak_runs, (std::vector<int>{start + day, start + 2 * day, start + 2 * day + 600}));

    sneak_runs.clear();
    // With less than a day to advance there is just the run for the remainder: the event due after
    // 10 ticks sees start + 600, not start + 10.
    ASSERT_EQ(queue_add(10, guard, nullptr, EVENT_TYPE_SNEAK), 0);
    start = game_time();
    run([](ScriptAsm& a) {
        a.pushInt(600);
        a.op(0x80FC);
    });
    EXPECT_EQ(game_time(), start + 600);
    EXPECT_EQ(sneak_runs, (std::vector<int>{start + 600}));

    // A negative count and one past the clock's end are refused: the clock stays and nothing runs.
    sneak_runs.clear();
    // Due at once, so it would show up in sneak_runs if a refused call let the queue run all the
    // same.
    ASSERT_EQ(queue_add(0, guard, nullptr, EVENT_TYPE_SNEAK), 0);
    // The second count is one more than the clock has left before INT_MAX, the smallest that would
    // overflow. It is worked out before the loop starts and stays right because the first count,
    // being refused, does not move the clock.
    for (int ticks : {-600, INT_MAX - game_time() + 1}) {
        start = game_time();
        interp_log().clear();
        run([&](ScriptAsm& a) {
            a.pushInt(ticks);
            a.op(0x80FC);
        });
        EXPECT_EQ(game_time(), start) << ticks;
        EXPECT_TRUE(logged("op_game_time_advance: tick count")) << ticks;
    }
    EXPECT_TRUE(sneak_runs.empty());
}

TEST_F(IntExtraWorldTest, TimerEventsAreQueuedForTheScriptAndRemovedWithoutOtherKinds)
{
    // The pushes follow the row "oii": object, delay, parameter. The delay of 50 is relative,
    // which is why the queue's next time is the present clock plus 50, and the event carries the
    // script's id along with the parameter 7.
    run([&](ScriptAsm& a) {
        push_obj(a, guard);
        a.pushInt(50);
        a.pushInt(7);
        a.op(0x80F0);
    });
    ScriptTimerEvent* timer = static_cast<ScriptTimerEvent*>(queue_find_first(guard, EVENT_TYPE_SCRIPT));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->sid, WORLD_GUARD_SID);
    EXPECT_EQ(timer->fixed_param, 7);
    EXPECT_EQ(queue_next_time(), game_time() + 50);

    // A drug wearing off and a poison tick on the same critter outlive the script's timers.
    ASSERT_EQ(queue_add(100, guard, nullptr, EVENT_TYPE_POISON), 0);
    ASSERT_EQ(queue_add(100, guard, nullptr, EVENT_TYPE_SNEAK), 0);
    run([&](ScriptAsm& a) {
        push_obj(a, guard);
        a.op(0x80F1);
    });
    EXPECT_EQ(queue_find(guard, EVENT_TYPE_SCRIPT), 0);
    EXPECT_EQ(queue_find(guard, EVENT_TYPE_POISON), 1);
    EXPECT_EQ(queue_find(guard, EVENT_TYPE_SNEAK), 1);

    // No object, a negative delay and a delay past the clock's end queue nothing.
    struct Case {
        bool object;
        int delay;
        const char* log;
    };
    // The clock is above zero here, so a delay of INT_MAX overflows when added to it. Its expected
    // text stops before the number, while the row for -1 checks the number as well.
    for (Case c : {Case{false, 5, "\nScript Error: guard.int: op_add_timer_event: pobj is NULL!"},
             Case{true, -1, "op_add_timer_event: tick count -1 out of range"},
             Case{true, INT_MAX, "op_add_timer_event: tick count"}}) {
        interp_log().clear();
        run([&](ScriptAsm& a) {
            push_obj(a, c.object ? guard : nullptr);
            a.pushInt(c.delay);
            a.pushInt(1);
            a.op(0x80F0);
        });
        EXPECT_EQ(queue_find(guard, EVENT_TYPE_SCRIPT), 0) << c.delay;
        EXPECT_TRUE(logged(c.log)) << c.log;
    }
    interp_log().clear();
    run([](ScriptAsm& a) {
        a.pushInt(0);
        a.op(0x80F1);
    });
    EXPECT_TRUE(logged("\nScript Error: guard.int: op_rm_timer_event: pobj is NULL!"));
}

// A critter knocked out has its waking queued; its own script destroys it before it wakes. Advancing time must
// not wake the freed critter, nor anything made in its memory since.
TEST_F(IntExtraWorldTest, AnObjectItsScriptDestroysTakesItsQueuedEventsWithIt)
{
    guard->data.critter.combat.results |= DAM_KNOCKED_OUT;
    ASSERT_EQ(queue_add(10, guard, nullptr, EVENT_TYPE_KNOCKOUT), 0);
    // Taken while the guard still lives. After the script has run, the raw pointer may refer to
    // reused memory, but this handle must go on resolving to null.
    ObjectHandle handle = obj_handle(guard);
    ASSERT_NE(handle, OBJ_HANDLE_NONE);
    run([&](ScriptAsm& a) {
        push_obj(a, guard);
        a.op(0x80F4);
    });
    EXPECT_FALSE(obj_is_live(guard));
    EXPECT_EQ(obj_from_handle(handle), nullptr);

    // A new critter may take the same memory: the old event is not its event.
    Object* newcomer;
    ASSERT_EQ(obj_new(&newcomer, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0), GUARD_PID), 0);
    newcomer->data.critter.combat.results = DAM_KNOCKED_OUT;
    // Moves the clock past the waking time, 10 ticks after it was queued, so a surviving event
    // would now be due. If it ran on a newcomer in the same memory it would clear the knocked-out
    // bit, and the unchanged results field shows that it did not.
    set_game_time(game_time() + 20);
    queue_process();
    EXPECT_EQ(newcomer->data.critter.combat.results, DAM_KNOCKED_OUT);
    EXPECT_EQ(obj_from_handle(handle), nullptr);
    EXPECT_NE(obj_handle(newcomer), handle);
    // The object is gone, so the fixture must not keep its address.
    guard = nullptr;
}

// A stored visit time of 0 means no visit and gives -1. Otherwise the difference is divided down
// to whole days: two and a half days give 2, and one tick less than a day gives 0. The clock is
// first set to day 10 so that the stored times stay above zero.
TEST_F(IntExtraWorldTest, DaysSinceVisitedCountsWholeDaysFromTheStoredVisit)
{
    map_data.lastVisitTime = 0;
    EXPECT_EQ(value_of([](ScriptAsm& a) { a.op(0x811B); }), -1);
    set_game_time(10 * GAME_TIME_TICKS_PER_DAY);
    map_data.lastVisitTime = game_time() - 2 * GAME_TIME_TICKS_PER_DAY - GAME_TIME_TICKS_PER_DAY / 2;
    EXPECT_EQ(value_of([](ScriptAsm& a) { a.op(0x811B); }), 2);
    map_data.lastVisitTime = game_time() - GAME_TIME_TICKS_PER_DAY + 1;
    EXPECT_EQ(value_of([](ScriptAsm& a) { a.op(0x811B); }), 0);
}

// ---- animation ----

TEST_F(IntExtraWorldTest, StepOpcodesBuildOneSequenceAndAreDroppedInCombat)
{
    EXPECT_EQ(value_of([&](ScriptAsm& a) {
        push_obj(a, guard);
        a.op(0x80E7);
    }),
        0);
    // In combat every step goes silently, also with no object.
    combat_state = COMBAT_STATE_RUNNING;
    run([&](ScriptAsm& a) {
        // The first value given to reg_anim_func selects the act: 1 opens a sequence, 3 closes it,
        // and 2 ends the sequences of the object given as second value. For 1 and 3 the second
        // value is just a filler.
        a.pushInt(1);
        a.pushInt(0);
        a.op(0x810E);
        a.pushInt(0);
        a.pushInt(0);
        a.pushInt(0);
        a.op(0x810F);
        push_obj(a, guard);
        a.pushInt(20105);
        a.pushInt(0);
        a.op(0x8114);
        a.pushInt(3);
        a.pushInt(0);
        a.op(0x810E);
    });
    EXPECT_EQ(interp_log(), "");
    EXPECT_EQ(anim_busy(guard), 0);
    combat_state = 0;

    // Open, two steps, close: the guard is busy with them afterwards.
    run([&](ScriptAsm& a) {
        a.pushInt(1);
        a.pushInt(0);
        a.op(0x810E);
        push_obj(a, guard);
        a.pushInt(0);
        a.pushInt(0);
        a.op(0x810F);
        push_obj(a, guard);
        a.pushInt(0);
        a.pushInt(0);
        a.op(0x8110);
        a.pushInt(3);
        a.pushInt(0);
        a.op(0x810E);
    });
    EXPECT_EQ(interp_log(), "");
    // The opcode answers 1 for a busy object where anim_busy itself returns -1, so the script-side
    // and direct checks in this test expect different numbers for the same state.
    EXPECT_EQ(value_of([&](ScriptAsm& a) {
        push_obj(a, guard);
        a.op(0x80E7);
    }),
        1);
    // An integer is never taken for the object whose sequences are to end; the guard's object value is.
    run([&](ScriptAsm& a) {
        a.pushInt(2);
        // The same number is pushed here as push_obj pushes in the next run; the type tag alone
        // differs. The sequence must survive this call and end with the other.
        a.pushInt(interpretPointerToHandle(guard));
        a.op(0x810E);
    });
    EXPECT_EQ(anim_busy(guard), -1);
    run([&](ScriptAsm& a) {
        a.pushInt(2);
        push_obj(a, guard);
        a.op(0x810E);
    });
    EXPECT_EQ(anim_busy(guard), 0);

    // Outside combat a missing object is reported, unlike in the combat run above, where the step
    // was dropped before its object was looked at.
    interp_log().clear();
    run([](ScriptAsm& a) {
        a.pushInt(0);
        a.pushInt(1);
        a.pushInt(0);
        a.op(0x8110);
    });
    EXPECT_EQ(interp_log(), "Script Error: guard.int: op_reg_anim_animate_reverse: obj is NULL");
}

// Code 1000 sets the rotation and 1010 the frame. The cases run in order on the same guard, so a
// refused value must leave what the case before it set: 6 and -1 keep rotation 3, and frame 9
// keeps frame 1 because the art has just two frames a direction.
TEST_F(IntExtraWorldTest, AnimTurnsAndSetsFramesAtOnceAndKeepsTheCrittersOtherResults)
{
    struct Case {
        int anim;
        int param;
        int rotation;
        int frame;
    };
    guard->rotation = 0;
    guard->frame = 0;
    for (Case c : {Case{1000, 3, 3, 0}, Case{1000, 6, 3, 0}, Case{1000, -1, 3, 0}, Case{1010, 1, 3, 1},
             Case{1010, 9, 3, 1}}) {
        run([&](ScriptAsm& a) {
            push_obj(a, guard);
            a.pushInt(c.anim);
            a.pushInt(c.param);
            a.op(0x810C);
        });
        EXPECT_EQ(guard->rotation, c.rotation) << c.anim << " " << c.param;
        EXPECT_EQ(guard->frame, c.frame) << c.anim << " " << c.param;
    }
    EXPECT_EQ(anim_busy(guard), 0) << "turning and framing build no sequence";
    interp_log().clear();
    run([&](ScriptAsm& a) {
        push_obj(a, guard);
        a.pushInt(1020);
        a.pushInt(0);
        a.op(0x810C);
    });
    EXPECT_EQ(interp_log(), "\nScript Error: guard.int: op_anim: anim out of range");

    // Backwards: knocked down at once. Forwards: a dead critter stays dead.
    guard->data.critter.combat.results = 0x80;
    run([&](ScriptAsm& a) {
        push_obj(a, guard);
        a.pushInt(1);
        a.pushInt(1);
        a.op(0x810C);
    });
    // The knocked-down bit 0x02 is added to the 0x80 already there, giving 0x82. Assigning the
    // field instead of setting the bit would lose the 0x80. The forward run further down must
    // leave both bits as they are.
    EXPECT_EQ(guard->data.critter.combat.results, 0x82);
    // Ends anything the backward run may have left going, so the next call starts from an idle
    // guard.
    anim_stop();
    run([&](ScriptAsm& a) {
        push_obj(a, guard);
        a.pushInt(20);
        a.pushInt(0);
        a.op(0x810C);
    });
    EXPECT_EQ(guard->data.critter.combat.results, 0x82);
}

// In these rows 55 becomes 20 at levels 2 and 3 alike, while 50 at level 3 and 64 at level 0 come
// back unchanged. With the last argument false, 51 at level 2 becomes 20, and 20 stays 20.
TEST_F(IntExtraWorldTest, ViolenceRuleReplacesDeathAnimationsBelowLevelThree)
{
    struct Case {
        const char* violence;
        int anim;
        bool fallback20;
        int expected;
    };
    // The guard's art has no death animations: at any level they fall back.
    for (Case c : {Case{"2", 55, true, 20}, Case{"3", 55, true, 20}, Case{"3", 50, true, 50}, Case{"0", 64, true, 64},
             Case{"2", 51, false, 20}, Case{"1", 20, false, 20}}) {
        // The level is read from the configuration when correctDeath is called, so setting it here
        // is enough to affect the next line.
        config_set_string(&game_config, "preferences", "violence_level", c.violence);
        EXPECT_EQ(correctDeath(guard, c.anim, c.fallback20), c.expected) << c.violence << " " << c.anim;
    }
}

TEST_F(IntExtraWorldTest, MoveToTileChecksItsArgumentsAndClearsWithFlag0x10)
{
    struct Case {
        bool object;
        bool stringTile;
        int tile;
        const char* log;
    };
    for (Case c : {Case{false, false, 20105, "Script Error: guard.int: op_animate_move_obj_to_tile: obj is NULL"},
             Case{true, true, 0, "Script Error: guard.int: op_animate_move_obj_to_tile: follows Invalid tile type."},
             Case{true, false, -4, ""}}) {
        interp_log().clear();
        run([&](ScriptAsm& a) {
            push_obj(a, c.object ? guard : nullptr);
            if (c.stringTile) {
                // The text would read as a valid tile number, yet it is refused for its kind: the
                // opcode does not convert strings. A negative tile such as -4 is of the right kind
                // and is passed over without a message.
                a.pushString("20105");
            } else {
                a.pushInt(c.tile);
            }
            a.pushInt(0);
            a.op(0x80CE);
        });
        EXPECT_EQ(interp_log(), c.log);
        EXPECT_EQ(anim_busy(guard), 0);
    }
    // Flag 0x10 ends the guard's running sequence first (the world has no walking art, so no new one starts).
    struct FlagCase {
        int flags;
        int busy;
    };
    // 0x11 is 0x1 with 0x10 added. With 0x1 alone the sequence registered below goes on and the
    // guard stays busy; with 0x10 it is ended first and the guard is idle afterwards.
    for (FlagCase c : {FlagCase{0x1, -1}, FlagCase{0x11, 0}}) {
        ASSERT_EQ(register_begin(1), 0);
        ASSERT_EQ(register_object_animate(guard, 0, 0), 0);
        ASSERT_EQ(register_object_animate_reverse(guard, 0, 0), 0);
        ASSERT_EQ(register_end(), 0);
        ASSERT_EQ(anim_busy(guard), -1);
        run([&](ScriptAsm& a) {
            push_obj(a, guard);
            a.pushInt(WORLD_GUARD_TILE + 2);
            a.pushInt(c.flags);
            a.op(0x80CE);
        });
        EXPECT_EQ(anim_busy(guard), c.busy) << c.flags;
        // In the 0x1 case the sequence is still running. It has to stop here, because the next
        // round begins by registering a new one and expects to start from an idle guard.
        anim_stop();
    }
    interp_log().clear();
    run([](ScriptAsm& a) { a.op(0x80CF); });
    EXPECT_EQ(interp_log(), "\nScript Error: guard.int: op_animate_jump: INVALID ACTION!");
}

// ---- dialogue ----

TEST_F(IntExtraWorldTest, OptionsTakeTheirMessageAndProcedureKindsAndCheckTheProcedureIndex)
{
    struct Case {
        bool stringMsg;
        bool stringProc;
        int proc;
        const char* call;
    };
    // The kinds of message and procedure together select one of four calls. With a numbered
    // message the text field holds the procedure's name, as in "3 105 node_1"; with a text message
    // it holds that text, and a procedure name is then not recorded. The program declares three
    // procedures, so the indices 4 and -1 must be refused before any dialogue call is made.
    for (Case c : {Case{false, true, 0, "gDialogOption 3 105 node_1 0 51"},
             Case{true, false, 2, "gDialogOptionProcStr 3 0 Hello 2 51"},
             Case{false, false, 1, "gDialogOptionProc 3 105 - 1 51"},
             Case{true, true, 0, "gDialogOptionStr 3 0 Hello 0 51"}, Case{false, false, 4, nullptr},
             Case{false, false, -1, nullptr}}) {
        dialog_calls.clear();
        interp_log().clear();
        run(
            [&](ScriptAsm& a) {
                a.pushInt(3);
                if (c.stringMsg) {
                    a.pushString("Hello");
                } else {
                    a.pushInt(105);
                }
                if (c.stringProc) {
                    a.pushString("node_1");
                } else {
                    a.pushInt(c.proc);
                }
                a.pushInt(51);
                a.op(0x811F);
            },
            3);
        if (c.call != nullptr) {
            EXPECT_EQ(dialog_calls, std::vector<std::string>{c.call});
        } else {
            EXPECT_TRUE(dialog_calls.empty()) << c.proc;
            EXPECT_TRUE(logged("op_gsay_option: no procedure " + std::to_string(c.proc)));
        }
        // Checked for accepted and refused options alike: the refusal must also take the guard
        // down.
        EXPECT_EQ(last_flags & OPCODE_GUARD_FLAG, 0u);
    }
}

TEST_F(IntExtraWorldTest, IqOptionsAreOfferedByIntelligenceAndPerk)
{
    struct Case {
        int intelligence;
        int iq;
        bool offered;
    };
    // A threshold of zero or more asks for at least that intelligence, a negative one for at most
    // its absolute value. So 3 fails against 4 but passes against -3, 4 fails against -3, and even
    // 2 passes against 0.
    for (Case c : {Case{4, 4, true}, Case{3, 4, false}, Case{3, -3, true}, Case{4, -3, false}, Case{2, 0, true}}) {
        ASSERT_EQ(stat_set_base(obj_dude, STAT_INTELLIGENCE, c.intelligence), 0);
        dialog_calls.clear();
        run([&](ScriptAsm& a) {
            a.pushInt(c.iq);
            a.pushInt(3);
            a.pushInt(200);
            // The program declares no procedure of this name or any other, and the option is still
            // offered: a procedure given by name is passed on without the check that an index
            // gets.
            a.pushString("none");
            a.pushInt(50);
            a.op(0x8121);
        });
        EXPECT_EQ(dialog_calls.size(), c.offered ? 1u : 0u) << c.intelligence << " " << c.iq;
    }
}

TEST_F(IntExtraWorldTest, RepliesMessagesAndWrongKindsEndTheProgramWithTheirTexts)
{
    run([](ScriptAsm& a) {
        a.op(0x811C);
        a.pushInt(3);
        a.pushInt(101);
        a.op(0x811E);
        a.pushInt(3);
        a.pushString("Go on.");
        a.pushInt(49);
        a.op(0x8120);
        a.op(0x811D);
    });
    // One gsay_message turns into three calls: a reply with the text, an option numbered -2 -2,
    // and the call that shows it. The 49 pushed by the script does not appear in them; the option
    // is recorded with reaction 50. gsay_end shows up as gDialogGo.
    EXPECT_EQ(dialog_calls, (std::vector<std::string>{"gDialogStart 0 0 - 0 0", "gDialogReply 3 101 - 0 0",
                                "gDialogReplyStr 3 0 Go on. 0 0", "gDialogOption -2 -2 - 0 50",
                                "gDialogSayMessage 0 0 - 0 0", "gDialogGo 0 0 - 0 0"}));
    EXPECT_EQ(last_flags & OPCODE_GUARD_FLAG, 0u);

    struct Case {
        std::function<void(ScriptAsm&)> body;
        const char* error;
    };
    // Each body puts a float where a number or a text has to be. These arguments are registered as
    // taking any kind, so the opcode itself must reject the float, with its own message.
    std::vector<Case> cases = {
        {[](ScriptAsm& a) {
             a.pushInt(3);
             a.pushFloat(1.5f);
             a.op(0x811E);
         },
            "script error: guard.int: invalid arg 0 to gsay_reply"},
        {[](ScriptAsm& a) {
             a.pushInt(3);
             a.pushFloat(1.5f);
             a.pushInt(50);
             a.op(0x8120);
         },
            "script error: guard.int: invalid arg 1 to gsay_message"},
        {[](ScriptAsm& a) {
             a.pushInt(3);
             a.pushInt(100);
             a.pushFloat(1.5f);
             a.pushInt(50);
             a.op(0x811F);
         },
            "Invalid arg 3 to sayOption"},
        {[](ScriptAsm& a) {
             a.pushInt(3);
             a.pushFloat(1.5f);
             a.pushString("x");
             a.pushInt(50);
             a.op(0x811F);
         },
            "script error: guard.int: invalid arg 1 to gsay_option"},
        {[](ScriptAsm& a) {
             a.pushInt(0);
             a.pushInt(3);
             a.pushInt(100);
             a.pushFloat(1.5f);
             a.pushInt(50);
             a.op(0x8121);
         },
            "script error: guard.int: invalid arg 3 to giq_option"},
    };
    for (const Case& c : cases) {
        interp_log().clear();
        std::vector<LoggedValue> values = run([&](ScriptAsm& a) {
            c.body(a);
            // Proof that the program ended: had it gone on after the bad argument, this value
            // would have been logged.
            a.pushInt(1);
            a.op(O_TEST_LOG);
        });
        EXPECT_TRUE(values.empty()) << c.error;
        EXPECT_TRUE(logged(c.error)) << c.error << "\n" << interp_log();
    }
    // Makes the hook report failure for the start call, which must lead to the message and still
    // release the guard.
    dialog_result = 1;
    interp_log().clear();
    run([](ScriptAsm& a) { a.op(0x811C); });
    EXPECT_TRUE(logged("Error starting dialog."));
    EXPECT_EQ(last_flags & OPCODE_GUARD_FLAG, 0u);
}

TEST_F(IntExtraWorldTest, StartGdialogTakesTheMoodFromTheTargetsReactionWithAHead)
{
    dialogue_mood = 0;
    combat_state = COMBAT_STATE_RUNNING;
    run([&](ScriptAsm& a) {
        // The pushes are a number, the object, the mood, the head and the background. In combat
        // the opcode leaves without a call or a message, so nothing may be recorded.
        a.pushInt(0);
        push_obj(a, guard);
        a.pushInt(4);
        a.pushInt(-1);
        a.pushInt(-1);
        a.op(0x80DE);
    });
    EXPECT_TRUE(dialog_calls.empty());
    EXPECT_EQ(interp_log(), "");
    combat_state = 0;

    run([&](ScriptAsm& a) {
        a.pushInt(0);
        push_obj(a, guard);
        a.pushInt(7);
        a.pushInt(-1);
        a.pushInt(2);
        a.op(0x80DE);
    });
    EXPECT_EQ(dialogue_head, -1);
    EXPECT_EQ(dialogue_mood, 7) << "no head: the argument stands";
    EXPECT_EQ(dialog_target, obj_handle(guard));
    EXPECT_EQ(dialog_calls,
        (std::vector<std::string>{"gdialog_set_background 2 0 - 0 0", "scr_dialogue_init -1 7 - 0 0"}));

    // With a head, the reaction of the one talked to gives the mood in place of the argument.
    dialog_calls.clear();
    // Worked out through the game's own reaction functions, so the test holds whatever reaction
    // the guard has: level 0 must give mood 7, level 1 mood 4 and any other level mood 1.
    int level = reaction_to_level(reaction_get(guard));
    run([&](ScriptAsm& a) {
        a.pushInt(0);
        push_obj(a, guard);
        a.pushInt(2);
        a.pushInt(5);
        a.pushInt(-1);
        a.op(0x80DE);
    });
    EXPECT_EQ(dialogue_head, art_id(8, 5, 0, 0, 0));
    EXPECT_EQ(dialogue_mood, level == 0 ? 7 : level == 1 ? 4 : 1);

    // A target destroyed since it was named gives no mood: the argument stands.
    Object* gone;
    ASSERT_EQ(obj_new(&gone, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0), GUARD_PID), 0);
    ObjectHandle gone_handle = obj_handle(gone);
    ASSERT_EQ(obj_erase_object(gone, nullptr), 0);
    // The reaction is read from the target stored before the call, which the opcode then replaces
    // with the new object. In the run above that was the guard, left there by the first dialogue.
    // Here it is a dead handle, and the expected mood 2 can come from the argument alone, since a
    // reaction gives 7, 4 or 1.
    dialog_target = gone_handle;
    run([&](ScriptAsm& a) {
        a.pushInt(0);
        push_obj(a, guard);
        a.pushInt(2);
        a.pushInt(5);
        a.pushInt(-1);
        a.op(0x80DE);
    });
    EXPECT_EQ(dialogue_mood, 2);
    EXPECT_EQ(dialog_target, obj_handle(guard));

    // A destroyed object is no object to the animation opcodes either.
    ASSERT_EQ(obj_new(&gone, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0), GUARD_PID), 0);
    // The handle must be taken before the object is erased. Pushed afterwards, it still carries
    // the pointer tag but no longer resolves, and the opcode treats it like no object.
    int handle = interpretPointerToHandle(gone);
    ASSERT_EQ(obj_erase_object(gone, nullptr), 0);
    interp_log().clear();
    run([&](ScriptAsm& a) {
        a.pushTagged(VALUE_TYPE_PTR, handle);
        a.pushInt(1000);
        a.pushInt(3);
        a.op(0x810C);
    });
    EXPECT_EQ(interp_log(), "Script Error: guard.int: op_anim: obj is NULL");

    run([](ScriptAsm& a) { a.op(0x80DF); });
    EXPECT_EQ(dialog_target, OBJ_HANDLE_NONE);
    run([](ScriptAsm& a) {
        a.pushInt(1);
        a.op(0x80E0);
    });
    EXPECT_EQ(dialogue_mood, 1);
    EXPECT_EQ(dialog_calls.back(), "talk_to_critter_reacts 1 0 - 0 0");
}

TEST_F(IntExtraWorldTest, DialogueSystemEnterRequestsTheDialogueStateOnce)
{
    run([](ScriptAsm& a) { a.op(0x80F9); });
    EXPECT_EQ(game_state(), 5);
    EXPECT_EQ(dialog_target, obj_handle(guard));
    // The request shows as state 5 until the game loop's update turns it into 4, the running
    // dialogue. The opcode asks for the change and sets the target but does not enter the dialogue
    // itself.
    EXPECT_EQ(game_state_update(), 4);
    // In dialogue a second request is refused and the target stays.
    dialog_target = OBJ_HANDLE_NONE;
    run([](ScriptAsm& a) { a.op(0x80F9); });
    EXPECT_EQ(game_state(), 4);
    EXPECT_EQ(dialog_target, OBJ_HANDLE_NONE);

    // barter_offer and barter_asking take their three arguments and leave no trace, neither a call
    // nor a log line. Just the barter modifier and the barter start reach the dialogue hook.
    run([](ScriptAsm& a) {
        a.pushInt(1);
        a.pushInt(2);
        a.pushInt(3);
        a.op(0x80E5);
        a.pushInt(1);
        a.pushInt(2);
        a.pushInt(3);
        a.op(0x80E6);
        a.pushInt(-20);
        a.op(0x814E);
        a.pushInt(10);
        a.op(0x8129);
    });
    EXPECT_EQ(dialog_calls, (std::vector<std::string>{"gdialogSetBarterMod -20 0 - 0 0", "gdActivateBarter 10 0 - 0 0"}));
    EXPECT_EQ(interp_log(), "");
    dialog_result = -1;
    run([](ScriptAsm& a) {
        a.pushInt(10);
        a.op(0x8129);
    });
    EXPECT_EQ(interp_log(), "\nScript Error: gdialog_barter: failed");
}

// ---- maps, world and party ----

TEST_F(IntExtraWorldTest, MetaruleAnswersItsCodesAndRequestsTheGameLoopsWork)
{
    struct Case {
        int code;
        int result;
    };
    map_data.flags &= ~MAP_SAVED_COPY;
    // Code 14 answers 1 while MAP_SAVED_COPY is clear and 0 once it is set, which is tried further
    // down. Codes without a rule here, such as -1, give 0 and do not end the program, as value_of
    // still gets its single value.
    for (Case c : {Case{14, 1}, Case{16, 1}, Case{22, 0}, Case{17, 0}, Case{-1, 0}}) {
        EXPECT_EQ(value_of([&](ScriptAsm& a) {
            a.pushInt(c.code);
            a.pushInt(0);
            a.op(0x810B);
        }),
            c.result)
            << c.code;
    }
    map_data.flags |= MAP_SAVED_COPY;
    EXPECT_EQ(value_of([](ScriptAsm& a) {
        a.pushInt(14);
        a.pushInt(0);
        a.op(0x810B);
    }),
        0);
    EXPECT_EQ(game_user_wants_to_quit, 0);
    EXPECT_EQ(value_of([](ScriptAsm& a) {
        a.pushInt(13);
        a.pushString("any");
        a.op(0x810B);
    }),
        0);
    EXPECT_EQ(game_user_wants_to_quit, 2);
    // Put back at once so that the quit request does not reach the rest of the test.
    game_user_wants_to_quit = 0;

    // Cleared first because the flags are compared for equality. The three opcodes merely set
    // request bits, which add up here without displacing one another, and leave the work to the
    // game loop.
    scripts_clear_state();
    run([](ScriptAsm& a) {
        a.op(0x8108);
        a.op(0x8109);
        a.op(0x8146);
    });
    EXPECT_EQ(scripts_request_flags(), SCRIPT_REQUEST_WORLD_MAP | SCRIPT_REQUEST_TOWN_MAP | SCRIPT_REQUEST_ENDGAME);
    EXPECT_EQ(value_of([](ScriptAsm& a) { a.op(0x8101); }), map_data.index);
    EXPECT_EQ(value_of([](ScriptAsm& a) {
        a.pushInt(PID_PLAYER);
        a.op(0x814B);
    }),
        interpretPointerToHandle(obj_dude));
}

TEST_F(IntExtraWorldTest, LoadMapRecordsTheTransitionAndTheEntrance)
{
    struct Case {
        bool byName;
        int map;
        const char* name;
        int entrance;
        int gvar;
        int transition;
    };
    // The entrance goes to global variable 32. A map given by number is checked first, so -1 and
    // MAP_COUNT leave the variable at 0. A map given by name stores the entrance even if the name
    // is unknown: "nosuch.map" leaves 2 there but no transition.
    for (Case c : {Case{false, 1, nullptr, 5, 5, 1}, Case{true, 0, "other.map", 3, 3, 1},
             Case{true, 0, "nosuch.map", 2, 2, 0}, Case{false, -1, nullptr, 2, 0, 0},
             Case{false, MAP_COUNT, nullptr, 2, 0, 0}}) {
        gvars[32] = 0;
        map_state = MapTransition{};
        run([&](ScriptAsm& a) {
            if (c.byName) {
                a.pushString(c.name);
            } else {
                a.pushInt(c.map);
            }
            a.pushInt(c.entrance);
            a.op(0x80E4);
        });
        EXPECT_EQ(gvars[32], c.gvar) << c.map << " " << (c.name != nullptr ? c.name : "");
        EXPECT_EQ(map_state.map, c.transition) << c.map;
        if (c.transition != 0) {
            // The opcode names a map but no place on it, so all three are -1. The entrance travels
            // separately, through the global variable.
            EXPECT_EQ(map_state.elevation, -1);
            EXPECT_EQ(map_state.tile, -1);
            EXPECT_EQ(map_state.rotation, -1);
        }
    }
    interp_log().clear();
    run([](ScriptAsm& a) {
        a.pushFloat(1.0f);
        a.pushInt(1);
        a.op(0x80E4);
    });
    EXPECT_TRUE(logged("script error: guard.int: invalid arg 1 to load_map"));
    // Takes back the recorded transition so that no map change stays pending after the test.
    map_state = MapTransition{};
}

TEST_F(IntExtraWorldTest, MapStartSetsTheEntranceAndOverridePlacesThePlayer)
{
    run([](ScriptAsm& a) {
        a.pushInt(100);
        a.pushInt(100);
        a.pushInt(0);
        a.pushInt(3);
        a.op(0x80A8);
    });
    // The tile is y * 200 + x, so 100 and 100 give 20100. The view is centred on the same tile.
    EXPECT_EQ(map_data.enteringTile, 20100);
    EXPECT_EQ(map_data.enteringElevation, 0);
    EXPECT_EQ(map_data.enteringRotation, 3);
    EXPECT_EQ(tile_center_tile, 20100);
    struct Case {
        int x;
        int y;
        int elevation;
        const char* log;
    };
    // A failed step must leave the entrance stored above as it was. The second case shows why x
    // needs care: 100 * 200 + 200 is 20200, which is also the number of x 0, y 101, yet x 200 is
    // refused. In the last case y -1 would give -195.
    for (Case c : {Case{100, 100, 5, "op_set_map_start: map_set_elevation failed"},
             Case{200, 100, 0, "op_set_map_start: tile_set_center failed"},
             Case{5, -1, 0, "op_set_map_start: tile_set_center failed"}}) {
        interp_log().clear();
        run([&](ScriptAsm& a) {
            a.pushInt(c.x);
            a.pushInt(c.y);
            a.pushInt(c.elevation);
            a.pushInt(1);
            a.op(0x80A8);
        });
        EXPECT_EQ(map_data.enteringTile, 20100) << c.x;
        EXPECT_TRUE(logged(c.log)) << c.x;
    }

    interp_log().clear();
    run([](ScriptAsm& a) {
        a.pushInt(90);
        a.pushInt(101);
        a.pushInt(0);
        a.pushInt(2);
        a.op(0x80A9);
    });
    // With x 90 and y 101 this is tile 20290. Unlike set_map_start, this opcode moves the player
    // and turns him to the given rotation, and the view follows.
    EXPECT_EQ(obj_dude->tile, 101 * 200 + 90);
    EXPECT_EQ(obj_dude->rotation, 2);
    EXPECT_EQ(tile_center_tile, 101 * 200 + 90);
    EXPECT_TRUE(logged("OVERRIDE_MAP_START: x: 90, y: 101"));
    EXPECT_EQ(last_flags & OPCODE_GUARD_FLAG, 0u);
}

TEST_F(IntExtraWorldTest, OverrideMapStartEndsTheProcessWhenThePlayerFitsNowhere)
{
    // Static because the exit handler is a lambda without captures, which can still use a static
    // variable. It is emptied first since it keeps its contents if the test is repeated in one
    // process.
    static std::vector<int> exits;
    exits.clear();
    platform_set_exit([](int status) { exits.push_back(status); });
    int tile = obj_dude->tile;
    run([](ScriptAsm& a) {
        a.pushInt(90);
        a.pushInt(101);
        a.pushInt(5); // no such elevation: neither the hexagon nor the old centre takes the player
        a.pushInt(1);
        a.op(0x80A9);
    });
    // The handler returns instead of ending the process, so the test can go on to check that the
    // exit was asked for once, with status 1, and that the player did not move.
    EXPECT_EQ(exits, std::vector<int>{1});
    EXPECT_EQ(obj_dude->tile, tile);
    EXPECT_TRUE(logged("\nError: guard.int: obj_move_to_tile failed in override_map_start!"));
    EXPECT_TRUE(logged("\nError: guard.int: obj_move_to_tile RECOVERY Also failed!"));
}

TEST_F(IntExtraWorldTest, ProtoDataGivesIntegersTextsOrZero)
{
    EXPECT_EQ(value_of([](ScriptAsm& a) {
        a.pushInt(GUARD_PID);
        a.pushInt(0);
        a.op(0x8104);
    }),
        GUARD_PID);
    // Member 3 is the art number, which must equal the fid SetUp wrote to rat2.pro. Member 1,
    // asked for below, is the name and comes back as a string, so the kind of the result depends
    // on the member.
    EXPECT_EQ(value_of([](ScriptAsm& a) {
        a.pushInt(GUARD_PID);
        a.pushInt(3);
        a.op(0x8104);
    }),
        art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0));
    EXPECT_EQ(text_of([](ScriptAsm& a) {
        a.pushInt(GUARD_PID);
        a.pushInt(1);
        a.op(0x8104);
    }),
        proto_name(GUARD_PID));
    // Uses run instead of value_of because the type matters: an unknown prototype must give the
    // integer 0 even for the name, which is otherwise a string.
    std::vector<LoggedValue> values = run([](ScriptAsm& a) {
        a.pushInt(-1);
        a.pushInt(1);
        a.op(0x8104);
        a.op(O_TEST_LOG);
    });
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].value.opcode, VALUE_TYPE_INT);
    EXPECT_EQ(values[0].value.integerValue, 0);
}

// ---- screen, movies and preferences ----

TEST_F(IntExtraWorldTest, PreferencesScreenSwitchesAndFades)
{
    struct Case {
        uint16_t opcode;
        const char* key;
        // The answer expected while the preference is not set at all. It differs by opcode: 1 for
        // game difficulty and the burning guy, 0 for combat difficulty.
        int absent;
    };
    for (Case c : {Case{0x812A, "game_difficulty", 1}, Case{0x812B, "running_burning_guy", 1},
             Case{0x814F, "combat_difficulty", 0}}) {
        char* text;
        // Makes sure that the key really is absent, or the next check would test a stored value
        // and not the default.
        ASSERT_FALSE(config_get_string(&game_config, "preferences", c.key, &text)) << c.key;
        EXPECT_EQ(value_of([&](ScriptAsm& a) { a.op(c.opcode); }), c.absent) << c.key;
        config_set_value(&game_config, "preferences", c.key, 2);
        EXPECT_EQ(value_of([&](ScriptAsm& a) { a.op(c.opcode); }), 2) << c.key;
    }

    // Calls do not nest: one enable undoes two disables.
    EXPECT_EQ(value_of([](ScriptAsm& a) {
        a.op(0x8133);
        a.op(0x8133);
        a.op(0x8135);
    }),
        1);
    // The disabled state is kept by the game and not by the program, so it carries over from the
    // run above into this new one.
    EXPECT_EQ(value_of([](ScriptAsm& a) {
        a.op(0x8134);
        a.op(0x8135);
    }),
        0);

    interp_log().clear();
    run([](ScriptAsm& a) {
        a.pushInt(0);
        a.op(0x8136);
        a.pushInt(0);
        a.op(0x8137);
    });
    EXPECT_EQ(interp_log(), "Script Error: guard.int: op_gfade_out: obj is NULLScript Error: guard.int: op_gfade_in: obj is NULL");
}

TEST_F(IntExtraWorldTest, MoviesOutsideTheTableAndMissingMoviesOnlyLog)
{
    // The loop needs the background work switched on at the start, because it checks that the
    // opcode leaves it that way.
    map_enable_bk_processes();
    // 14 and -1 lie outside the movie table; 0 is inside it, but there is no such movie here. All
    // three end in the same message.
    for (int movie : {14, -1, 0}) {
        interp_log().clear();
        run([&](ScriptAsm& a) {
            a.pushInt(movie);
            a.op(0x8115);
        });
        EXPECT_TRUE(logged("\nError playing movie " + std::to_string(movie) + "!")) << movie;
        EXPECT_EQ(last_flags & OPCODE_GUARD_FLAG, 0u);
        // The map's background work runs again afterwards.
        EXPECT_EQ(map_disable_bk_processes(), 1) << movie;
        map_enable_bk_processes();
    }
}

// ---- sound names ----

TEST_F(IntExtraWorldTest, SoundNamesFollowTheBuildersWithTheScriptsArgumentOrder)
{
    auto build = [&](const std::function<void(ScriptAsm&)>& body) { return text_of(body); };
    std::string item = build([](ScriptAsm& a) {
        a.pushString("click");
        a.op(0x8140);
    });
    std::string interface = build([](ScriptAsm& a) {
        a.pushString("click");
        a.op(0x813F);
    });
    EXPECT_EQ(item, interface);
    EXPECT_EQ(item, gsnd_build_interface_sfx_name("click"));
    EXPECT_EQ(build([](ScriptAsm& a) {
        a.pushString("wind");
        a.op(0x813E);
    }),
        gsnd_build_ambient_sfx_name("wind"));

    std::string portal = build([](ScriptAsm& a) {
        a.pushString("door");
        a.pushInt(0);
        a.pushInt(1);
        a.op(0x8142);
    });
    std::string scenery = build([](ScriptAsm& a) {
        a.pushString("door");
        a.pushInt(0);
        a.pushInt(0);
        a.op(0x8142);
    });
    ASSERT_EQ(portal.size(), scenery.size());
    // The script pushes the name first and the two numbers after it, while the builder takes the
    // last pushed number first and the name last. Pushing "door", 0, 1 therefore matches the call
    // with 1, 0, "door".
    EXPECT_EQ(portal, gsnd_build_scenery_sfx_name(1, 0, "door"));
    // The two names were built from arguments that differ in the last number alone, so they may
    // differ in one character. The equal length was asserted above, as the loop indexes both
    // strings together.
    int differences = 0;
    for (size_t i = 0; i < portal.size(); i++) {
        differences += portal[i] != scenery[i] ? 1 : 0;
    }
    EXPECT_EQ(differences, 1);

    // No object: code 1 and an empty name.
    interp_log().clear();
    EXPECT_EQ(build([](ScriptAsm& a) {
        a.pushInt(0);
        a.pushInt(1);
        a.op(0x80A5);
    }),
        "");
    EXPECT_EQ(interp_log(), "Script Error: guard.int: op_sfx_build_open_name: obj is NULL");
    EXPECT_EQ(build([&](ScriptAsm& a) {
        push_obj(a, guard);
        a.pushInt(0);
        a.pushInt(0);
        a.op(0x813D);
    }),
        std::string(gsnd_build_character_sfx_name(guard, 0, 0) != nullptr ? gsnd_build_character_sfx_name(guard, 0, 0) : ""));
}

TEST_F(IntExtraWorldTest, SoundNamesThatLeaveTheEffectsFolderAreRefused)
{
    // One name for each refused form: a backslash with a parent folder, a forward slash, a drive
    // colon and an empty string. The immediate opcode and the one that adds a sound to an
    // animation must both refuse them.
    for (const char* name : {"..\\secret", "a/b", "c:x", ""}) {
        interp_log().clear();
        run([&](ScriptAsm& a) {
            a.pushString(name);
            a.op(0x80A3);
        });
        EXPECT_TRUE(logged("op_play_sfx: bad sound name")) << name;
        interp_log().clear();
        run([&](ScriptAsm& a) {
            push_obj(a, guard);
            a.pushString(name);
            a.pushInt(0);
            a.op(0x813B);
        });
        EXPECT_TRUE(logged("op_reg_anim_play_sfx: bad sound name")) << name;
    }
    // The opposite case, so that the check cannot pass by refusing everything: a name of letters
    // and digits is accepted.
    EXPECT_TRUE(intExtraSoundNameIsPlain("NAXXXXX1"));
}

} // namespace
