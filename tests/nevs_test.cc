// Named events: counted signals fired once per update, one-shot and repeating, program and function handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "int/intrpret.h"
#include "int/nevs.h"
#include "support/interp_env.h"
#include "support/script_asm.h"

using namespace drovane;
using namespace drovane::test;

namespace {

std::vector<std::string> fired;

void record(const char* name)
{
    fired.push_back(name);
}

// Signals its own event from inside the handler and expects the refusal, 1.
void signalSelf(const char* name)
{
    fired.push_back(name);
    EXPECT_EQ(nevs_signal(name), 1);
}

class Nevs : public ::testing::Test {
protected:
    void SetUp() override
    {
        interp_env_start();
        fired.clear();
    }
    void TearDown() override { interp_env_stop(); }
};

} // namespace

TEST_F(Nevs, SignalsAreCountedAndFiredOncePerUpdate)
{
    // The last argument makes the event repeating (1) or one-shot (0).
    ASSERT_EQ(nevs_addCevent("door", record, 1), 0);
    ASSERT_EQ(nevs_addCevent("bell", record, 0), 0);
    // Names match whatever their case, so this and the next call give the door two hits.
    EXPECT_EQ(nevs_signal("DOOR"), 0);
    EXPECT_EQ(nevs_signal("door"), 0);
    EXPECT_EQ(nevs_signal("bell"), 0);
    EXPECT_EQ(nevs_signal("bell"), 0);
    nevs_update();
    EXPECT_EQ(fired, (std::vector<std::string>{"door", "bell"}));
    // The repeating event comes back for its pending hit; the one-shot event was emptied with it.
    nevs_update();
    EXPECT_EQ(fired, (std::vector<std::string>{"door", "bell", "door"}));
    nevs_update();
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_EQ(nevs_signal("bell"), 1);
    EXPECT_EQ(nevs_signal("nobody"), 1);
    // Clearing succeeds once; the second call finds no such event and returns 1.
    EXPECT_EQ(nevs_clearevent("door"), 0);
    EXPECT_EQ(nevs_clearevent("door"), 1);
}

TEST_F(Nevs, ProgramHandlersRunThroughExecuteProc)
{
    ScriptAsm a;
    // The procedure logs the value 8 each time it runs, so the number of logged values tells how
    // often the event fired.
    int hit = a.procedure("hit");
    a.beginInit();
    a.op(OP_EXIT_PROG);
    a.beginProc(hit);
    a.pushInt(8);
    a.op(O_TEST_LOG);
    a.ret();
    Program* program = interp_load(a, "events.int");
    runProgram(program);
    updatePrograms();

    // Registration accepts procedure 0; the refusal comes with the signal.
    ASSERT_EQ(nevs_addevent("open", program, 0, 1), 0);
    EXPECT_EQ(nevs_signal("open"), 1); // procedure 0 cannot handle an event
    ASSERT_EQ(nevs_addevent("open", program, hit, 1), 0);
    EXPECT_EQ(nevs_signal("open"), 0);
    EXPECT_EQ(nevs_signal("open"), 0);
    // Re-registering keeps the pending hits.
    ASSERT_EQ(nevs_addevent("Open", program, hit, 1), 0);
    updatePrograms(); // fires once: executeProc queues the procedure
    updatePrograms();
    updatePrograms();
    // Two hits give two runs, even though three updates went by.
    ASSERT_EQ(interp_values().size(), 2u);
    EXPECT_EQ(interp_values()[0].value.integerValue, 8);

    // Freeing the program removes its events.
    ASSERT_EQ(nevs_signal("open"), 0);
    clearPrograms();
    EXPECT_EQ(nevs_signal("open"), 1);
}

TEST_F(Nevs, SignalsDuringTheHandlerAreNotCountedAndTheTableHasFortyEntries)
{
    ASSERT_EQ(nevs_addCevent("echo", signalSelf, 1), 0);
    nevs_signal("echo");
    nevs_update();
    // Had the handler's own signal been counted, this update would fire the repeating event again.
    nevs_update();
    EXPECT_EQ(fired.size(), 1u);

    // The count starts at 1 because "echo" already holds one entry; the loop fills the rest.
    for (int i = 1; i < NEVS_COUNT; i++) {
        ASSERT_EQ(nevs_addCevent(("e" + std::to_string(i)).c_str(), record, 0), 0);
    }
    EXPECT_EQ(nevs_addCevent("one too many", record, 0), 1);
    // Registering a name that is already there reuses its entry, so it works with a full table.
    EXPECT_EQ(nevs_addCevent("echo", record, 0), 0);
    std::string longName(32, 'x');
    // An entry is freed first, so the refusal below is due to the name's length and not to a full
    // table. The limit is 31 characters.
    nevs_clearevent("e1");
    EXPECT_EQ(nevs_addCevent(longName.c_str(), record, 0), 1);
    EXPECT_EQ(nevs_addCevent(longName.substr(0, 31).c_str(), record, 0), 0);
}

TEST(NevsDeathTest, UseBeforeInitialisationEndsTheProcess)
{
    // Closing first makes sure no table is left from an earlier test; the signal then ends the
    // process with code 99.
    nevs_close();
    EXPECT_EXIT(nevs_signal("x"), ::testing::ExitedWithCode(99), "");
}
