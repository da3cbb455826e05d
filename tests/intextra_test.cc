// The game's opcode library frame: every opcode 0x80A1-0x8155 is registered, takes its arguments by kind, last
// pushed first, leaves exactly its one result, holds no guard afterwards, and a wrong kind ends only the program.
#include <gtest/gtest.h>

#include <string>

#include "int/intextra.h"
#include "int/intrpret.h"
#include "support/debug_capture.h"
#include "support/interp_env.h"
#include "support/script_asm.h"

using namespace drovane;
using namespace drovane::test;

namespace {

class IntExtraTest : public testing::Test {
protected:
    void SetUp() override { interp_env_start(); }
    void TearDown() override { interp_env_stop(); }
};

// Pushes one argument of a kind: well typed, or a float where it never fits.
void push_arg(ScriptAsm& a, char kind, bool wrong)
{
    if (wrong) {
        a.pushFloat(1.5f);
        return;
    }
    switch (kind) {
    case 'i':
        a.pushInt(7);
        break;
    case 'o':
        a.pushInt(0); // an integer 0 passes as no object
        break;
    case 's':
        a.pushString("text");
        break;
    default:
        a.pushInt(3);
        break;
    }
}

// A program that pushes a marker, the opcode's arguments and runs it, then logs the stack's top value twice
// (the result, if any, then the marker).
Program* program_for(const OpcodeInfo& info, int wrongArg)
{
    ScriptAsm a;
    a.beginInit();
    a.pushInt(12345);
    int count = static_cast<int>(std::string(info.args).size());
    for (int i = 0; i < count; i++) {
        push_arg(a, info.args[i], i == wrongArg);
    }
    a.op(static_cast<uint16_t>(info.opcode));
    if (info.result != '-') {
        a.op(O_TEST_LOG);
    }
    a.op(O_TEST_LOG);
    a.op(OP_EXIT_PROG);
    return interp_run(a, "frame.int");
}

TEST_F(IntExtraTest, EveryOpcodeIsRegisteredInOrderWithItsKinds)
{
    int attack = 0;
    for (int opcode = INT_EXTRA_FIRST_OPCODE; opcode <= INT_EXTRA_LAST_OPCODE; opcode++) {
        const OpcodeInfo* info = intExtraOpcodeInfo(opcode);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->opcode, opcode);
        for (const char* k = info->args; *k != '\0'; k++) {
            EXPECT_NE(std::string("iosv").find(*k), std::string::npos) << info->name;
        }
        EXPECT_NE(std::string("-iosv").find(info->result), std::string::npos) << info->name;
        if (std::string(info->name) == "attack") {
            attack++;
            EXPECT_STREQ(info->args, "oiiiiiii");
            EXPECT_TRUE(info->guarded);
        }
    }
    EXPECT_EQ(attack, 2) << "0x80D0 and 0x80DD are one behaviour";
    EXPECT_EQ(intExtraOpcodeInfo(0x80A0), nullptr);
    EXPECT_EQ(intExtraOpcodeInfo(0x8156), nullptr);
    EXPECT_STREQ(intExtraOpcodeInfo(0x80F0)->args, "oii") << "add_timer_event: who, delay, param";
    EXPECT_STREQ(intExtraOpcodeInfo(0x80F3)->args, "ioi") << "has_trait: type, who, trait";
}

TEST_F(IntExtraTest, EachOpcodeLeavesItsArgumentsTakenAndOneResult)
{
    for (int opcode = INT_EXTRA_FIRST_OPCODE; opcode <= INT_EXTRA_LAST_OPCODE; opcode++) {
        const OpcodeInfo* info = intExtraOpcodeInfo(opcode);
        interp_values().clear();
        Program* program = program_for(*info, -1);
        ASSERT_NE(program, nullptr) << info->name;
        // The marker comes last: every argument was popped and exactly the result (if any) was pushed above it.
        size_t expected = info->result == '-' ? 1 : 2;
        ASSERT_EQ(interp_values().size(), expected) << info->name;
        EXPECT_EQ(interp_values().back().value.integerValue, 12345) << info->name;
        EXPECT_EQ(program->flags & (OPCODE_GUARD_FLAG | PROGRAM_FLAG_ERROR), 0u) << info->name;
        clearPrograms();
    }
}

TEST_F(IntExtraTest, AWronglyTypedArgumentEndsOnlyTheProgram)
{
    for (int opcode = INT_EXTRA_FIRST_OPCODE; opcode <= INT_EXTRA_LAST_OPCODE; opcode++) {
        const OpcodeInfo* info = intExtraOpcodeInfo(opcode);
        int count = static_cast<int>(std::string(info->args).size());
        for (int wrong = 0; wrong < count; wrong++) {
            if (info->args[wrong] == 'v') {
                continue; // any value fits
            }
            interp_values().clear();
            interp_log().clear();
            Program* program = program_for(*info, wrong);
            ASSERT_NE(program, nullptr) << info->name;
            // Nothing after the failing pop ran: no result, no marker logged.
            EXPECT_TRUE(interp_values().empty()) << info->name << " argument " << wrong;
            std::string expected = info->args[wrong] == 'i' ? "integer expected, got a001"
                : info->args[wrong] == 'o'                  ? "pointer expected, got a001"
                                                            : "string expected, got a001";
            EXPECT_NE(interp_log().find(expected), std::string::npos) << info->name << " argument " << wrong;
            clearPrograms();
        }
    }
}

TEST_F(IntExtraTest, ErrorReportersFormatTheirTexts)
{
    DebugCapture log;
    Program program{};
    char name[] = "guard.int";
    program.name = name;
    dbg_error(&program, "roll_dice", DBG_ERROR_UNIMPED);
    EXPECT_EQ(log.text(), "Script Error: guard.int: op_roll_dice: unimped");
    log.clear();
    dbg_error(&program, "get_critter_stat");
    EXPECT_EQ(log.text(), "Script Error: guard.int: op_get_critter_stat: obj is NULL");
    log.clear();
    dbg_error(&program, "self_obj", DBG_ERROR_NO_SID);
    EXPECT_EQ(log.text(), "Script Error: guard.int: op_self_obj: can't match program to sid");
    log.clear();
    int_debug("\nScript Error: %s: op_add_timer_event: pobj is NULL!", "guard.int");
    EXPECT_EQ(log.text(), "\nScript Error: guard.int: op_add_timer_event: pobj is NULL!");
    log.clear();
    std::string longText(400, 'x');
    int_debug("%s", longText.c_str());
    EXPECT_EQ(log.text().size(), 259u) << "cut to the 260-byte buffer";

    opGuardBegin(&program);
    EXPECT_EQ(program.flags & OPCODE_GUARD_FLAG, OPCODE_GUARD_FLAG);
    opGuardEnd(&program);
    opHalt(&program);
    EXPECT_EQ(program.flags, OPCODE_HALT_FLAG);
    EXPECT_FALSE(opRefuseWhileLoading(&program, "destroy_object"));
}

} // namespace
