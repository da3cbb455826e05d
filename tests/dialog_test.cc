// Script dialogue state and the say opcodes: the four-deep stack, exit points, media flags, scroll-button images
// and the exact script errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "int/dialog.h"
#include "int/intlib.h"
#include "int/intrpret.h"
#include "support/interp_env.h"
#include "support/intlib_ops.h"
#include "support/script_asm.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Runs small scripts made of say opcodes and compares the resulting script error and dialogue
// state with exact values. Each run assembles a new program, executes it and takes the error text
// from a log cleared beforehand. The dialogue stack, windows, images and flags live in the dialog
// module and not in the program, so they carry over from one run to the next within a test. Tests
// use this to build up state in several steps, and teardown has to drop it.
class Dialog : public ::testing::Test {
protected:
    void SetUp() override { interp_env_start(); }
    void TearDown() override
    {
        // Dialogues a script leaves open outlast its program, so they are closed here, before the
        // interpreter environment stops.
        quit_dialogs();
        interp_env_stop();
    }

    // Runs the body in a program's start code; the text of the script error, "" for none.
    std::string run(const std::function<void(ScriptAsm&)>& body)
    {
        // The error is looked up in the log, so a message from an earlier run must not still be
        // there.
        interp_log().clear();
        ScriptAsm a;
        a.beginInit();
        body(a);
        a.op(L_END_PROG);
        std::vector<uint8_t> bytes = a.build();
        program_ = allocateProgramFromMemory("say.int", bytes.data(), (int)bytes.size());
        runProgram(program_);
        interpret(program_, -1);
        return script_error(interp_log());
    }

    // The program of the latest run, kept so that a test can compare addresses with the program's
    // own data.
    Program* program_ = nullptr;
};

} // namespace

TEST_F(Dialog, StackHoldsFourDialoguesAndQuitKeepsTheExitPoint)
{
    EXPECT_EQ(run([](ScriptAsm& a) {
        // Depth is the index of the top dialogue: -1 with none open, 3 with all four places taken.
        for (int i = 0; i < 4; i++) {
            a.op(L_SAYSTART);
        }
    }), "");
    EXPECT_EQ(dialogGetDialogDepth(), 3);
    // The refused fifth start leaves the four open dialogues as they were.
    EXPECT_EQ(run([](ScriptAsm& a) { a.op(L_SAYSTART); }), "Error starting dialog.");
    EXPECT_EQ(dialogGetDialogDepth(), 3);

    // A restarted dialogue sits at position 0, a fresh one at 1; the exit point is the position shifted by 16.
    EXPECT_EQ(run([](ScriptAsm& a) {
        // Only the top dialogue is restarted, so the first quit records 0 << 16 = 0. The next quit
        // closes a fresh dialogue at position 1 and records 1 << 16 = 0x10000.
        a.op(L_SAYRESTART);
        a.op(L_SAYQUIT);
        a.op(L_SAYGETLASTPOS);
        // The test opcode takes the value from the script's stack and adds it to interp_values,
        // where it is checked after the run.
        a.op(O_TEST_LOG);
        a.op(L_SAYQUIT);
        a.op(L_SAYGETLASTPOS);
        a.op(O_TEST_LOG);
        a.op(L_SAYQUIT);
        a.op(L_SAYQUIT);
        a.op(L_SAYQUIT); // none left: succeeds
    }), "");
    ASSERT_EQ(interp_values().size(), 2u);
    EXPECT_EQ(interp_values()[0].value.integerValue, 0);
    EXPECT_EQ(interp_values()[1].value.integerValue, 0x10000);
    EXPECT_EQ(dialogGetDialogDepth(), -1);
    EXPECT_EQ(run([](ScriptAsm& a) { a.op(L_SAYRESTART); }), "Error restarting option");

    ASSERT_EQ(dialogStart(nullptr), 0);
    // A null target moves the fresh dialogue from position 1 to 0, so quitting gives exit point 0
    // and not 0x10000.
    ASSERT_EQ(dialogGotoReply(nullptr), 0);
    ASSERT_EQ(dialogQuit(), 0);
    EXPECT_EQ(dialogGetExitPoint(), 0);
}

TEST_F(Dialog, ByDesignFailuresEndTheScript)
{
    struct Case {
        const char* what;
        std::function<void(ScriptAsm&)> body;
        // The exact text run returns; an empty string means the script ran without an error.
        const char* error;
    };
    // An option's second argument may be a string or an integer, but the integer 3 fails when the
    // option is set, while a float is already refused as an argument. For a goto, the integer 0
    // means no target: that succeeds in an open dialogue and fails with "(null)" when none is
    // open.
    Case cases[] = {
        {"message", [](ScriptAsm& a) { a.pushString("hi"); a.pushInt(0); a.op(L_SAYMESSAGE); }, "Error setting option."},
        {"option proc", [](ScriptAsm& a) { a.op(L_SAYSTART); a.pushString("x"); a.pushInt(3); a.op(L_SAYOPTION); },
         "Error setting option."},
        {"option reply", [](ScriptAsm& a) { a.op(L_SAYSTART); a.pushString("x"); a.pushString("r"); a.op(L_SAYOPTION); },
         ""},
        {"option float", [](ScriptAsm& a) { a.op(L_SAYSTART); a.pushString("x"); a.pushFloat(1); a.op(L_SAYOPTION); },
         "Invalid arg 2 to sayOption"},
        {"goto", [](ScriptAsm& a) { a.op(L_SAYSTART); a.pushString("Node7"); a.op(L_SAYGOTOREPLY); },
         "Error during goto, couldn't find reply target Node7"},
        {"goto null", [](ScriptAsm& a) { a.op(L_SAYSTART); a.pushInt(0); a.op(L_SAYGOTOREPLY); }, ""},
        {"goto closed", [](ScriptAsm& a) { a.pushInt(0); a.op(L_SAYGOTOREPLY); },
         "Error during goto, couldn't find reply target (null)"},
        {"reply", [](ScriptAsm& a) { a.pushString("t"); a.pushInt(5); a.op(L_SAYREPLY); }, ""},
        {"end", [](ScriptAsm& a) { a.op(L_SAYEND); }, ""},
        {"border", [](ScriptAsm& a) { a.pushInt(1); a.pushInt(2); a.op(L_SAYBORDER); }, ""},
        {"spacing", [](ScriptAsm& a) { a.pushInt(4); a.op(L_SAYSETSPACING); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.body), c.error);
        // Cases leave their dialogues open. Five of them start one and the stack holds four, so
        // without this "goto null" would fail at its start, and "goto closed" would find a
        // dialogue open.
        quit_dialogs();
    }
}

TEST_F(Dialog, ColoursTakeFloatsOrTheIntZero)
{
    struct Case {
        uint16_t opcode;
        std::function<void(ScriptAsm&)> push;
        const char* error;
    };
    // A colour is three values, each a float or the integer 0. The two sets differ only in the
    // middle value, so the integer 1 alone causes the error.
    auto floats = [](ScriptAsm& a) { a.pushFloat(1.0f); a.pushInt(0); a.pushFloat(0.5f); };
    auto intOne = [](ScriptAsm& a) { a.pushFloat(1.0f); a.pushInt(1); a.pushFloat(0.5f); };
    Case cases[] = {
        {L_SAYOPTIONCOLOR, floats, ""},
        {L_SAYOPTIONCOLOR, intOne, "Invalid type given to sayoptioncolor"},
        {L_SAYREPLYCOLOR, floats, ""},
        {L_SAYREPLYCOLOR, intOne, "Invalid type given to sayreplycolor"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run([&](ScriptAsm& a) { c.push(a); a.op(c.opcode); }), c.error) << std::hex << c.opcode;
    }
}

TEST_F(Dialog, ScrollButtonImagesAreCopiesTheModuleOwns)
{
    EXPECT_EQ(run([](ScriptAsm& a) {
        // The arguments are x, y and then four images, each a file name or the integer 0 for none.
        a.pushInt(10);
        a.pushInt(20);
        a.pushString("up.pcx");
        a.pushInt(0);
        a.pushFloat(2.0f); // another kind: no image, silently
        // In the fourth place -1 is accepted too: it gives no image and sets the flag to 1. The
        // down button below has a name there, and its flag is 0.
        a.pushInt(-1);
        a.op(L_SAYSCROLLUP);
    }), "");
    const DialogScrollButton* up = dialogGetScrollUp();
    EXPECT_EQ(up->x, 10);
    EXPECT_EQ(up->y, 20);
    EXPECT_EQ(up->flag, 1);
    ASSERT_NE(up->images[0], nullptr);
    EXPECT_STREQ(up->images[0], "up.pcx");
    EXPECT_EQ(up->images[1], nullptr);
    EXPECT_EQ(up->images[2], nullptr);
    EXPECT_EQ(up->images[3], nullptr);

    // Image 4 given as a string is copied too: closing the dialogue state frees it, never the program's text.
    EXPECT_EQ(run([](ScriptAsm& a) {
        a.pushInt(1);
        a.pushInt(2);
        a.pushInt(0);
        a.pushInt(0);
        a.pushInt(0);
        a.pushString("down4.pcx");
        a.op(L_SAYSCROLLDOWN);
    }), "");
    const DialogScrollButton* down = dialogGetScrollDown();
    EXPECT_EQ(down->flag, 0);
    ASSERT_NE(down->images[3], nullptr);
    EXPECT_STREQ(down->images[3], "down4.pcx");
    // An address outside the program's data block shows that the button holds its own copy of the
    // name.
    EXPECT_FALSE(down->images[3] >= reinterpret_cast<char*>(program_->data)
        && down->images[3] < reinterpret_cast<char*>(program_->data) + program_->dataSize);
    // Closing clears the images of both buttons, but the buttons themselves belong to the module,
    // so the two pointers can still be read afterwards.
    dialogClose();
    EXPECT_EQ(down->images[3], nullptr);
    EXPECT_EQ(up->images[0], nullptr);
}

TEST_F(Dialog, ScrollButtonArgumentErrorsNameTheirOpcodeAndArgument)
{
    struct Case {
        uint16_t opcode;
        // Index of the image argument that gets the value; the other three are 0. The error text
        // counts images from 1 and leaves out x and y, so index 2 is reported as argument 3.
        int bad;
        int value;
        const char* error;
    };
    // The value -1 is refused in the second place although the fourth accepts it, and the fourth
    // still refuses other non-zero integers such as 5 and 1.
    Case cases[] = {
        {L_SAYSCROLLUP, 0, 7, "Invalid arg 1 given to sayscrollup"},
        {L_SAYSCROLLUP, 2, 7, "Invalid arg 3 given to sayscrollup"},
        {L_SAYSCROLLUP, 3, 5, "Invalid arg 4 given to sayscrollup"},
        {L_SAYSCROLLDOWN, 1, -1, "Invalid arg 2 given to sayscrolldown"},
        {L_SAYSCROLLDOWN, 3, 1, "Invalid arg 4 given to sayscrolldown"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run([&](ScriptAsm& a) {
            a.pushInt(0);
            a.pushInt(0);
            for (int i = 0; i < 4; i++) {
                a.pushInt(i == c.bad ? c.value : 0);
            }
            a.op(c.opcode);
        }), c.error);
    }
    EXPECT_EQ(run([](ScriptAsm& a) {
        a.pushInt(0);
        a.pushInt(0);
        // A refused file name ends the script with an error that quotes the whole name, and no
        // image is stored.
        a.pushString("@/etc/passwd");
        a.pushInt(0);
        a.pushInt(0);
        a.pushInt(0);
        a.op(L_SAYSCROLLUP);
    }), "Invalid file name @/etc/passwd");
    EXPECT_EQ(dialogGetScrollUp()->images[0], nullptr);
}

TEST_F(Dialog, WindowsFlagsTitleTimeoutAndOneOptionPause)
{
    EXPECT_EQ(run([](ScriptAsm& a) {
        for (int v : {1, 2, 3, 4}) {
            a.pushInt(v);
        }
        a.pushString("opt.pcx");
        a.op(L_SAYOPTIONWINDOW);
        for (int v : {1, 2, 3, 4}) {
            a.pushInt(v);
        }
        // The integer 0 stands for no background image. Any other integer, like the 9 further
        // down, is an error in argument 5.
        a.pushInt(0);
        a.op(L_SAYREPLYWINDOW);
        a.pushInt(0x40);
        a.op(L_SAYOPTIONFLAGS);
        a.pushInt(0x21);
        a.op(L_SAYREPLYFLAGS);
        a.pushString("Title");
        a.op(L_SAYREPLYTITLE);
        a.pushInt(1234);
        a.op(L_SAYMESSAGETIMEOUT);
    }), "");
    int x, y, w, h;
    const char* image;
    dialogGetOptionWindow(&x, &y, &w, &h, &image);
    // One decimal digit for each value, 1 + 20 + 300 + 4000 = 4321, so two swapped values would
    // change the sum.
    EXPECT_EQ(x + y * 10 + w * 100 + h * 1000, 4321);
    EXPECT_STREQ(image, "opt.pcx");
    // This getter returns the value set by the reply flags opcode, not the 0x40 given to the
    // option flags opcode.
    EXPECT_EQ(dialogGetDefaultOption(), 0x21);
    EXPECT_STREQ(dialogGetTitle(), "Title");
    EXPECT_EQ(getTimeOut(), 1234);

    for (uint16_t opcode : {L_SAYOPTIONWINDOW, L_SAYREPLYWINDOW}) {
        std::string expected = opcode == L_SAYOPTIONWINDOW ? "Invalid arg 5 given to sayoptionwindow"
                                                           : "Invalid arg 5 given to sayreplywindow";
        EXPECT_EQ(run([&](ScriptAsm& a) {
            for (int v : {1, 2, 3, 4}) {
                a.pushInt(v);
            }
            a.pushInt(9);
            a.op(opcode);
        }), expected);
    }

    int start = dialogGetMediaFlag();
    EXPECT_EQ(start & 8, 0);
    // The argument works in reverse: 0 sets bit 8 and 1 clears it.
    EXPECT_EQ(run([](ScriptAsm& a) { a.pushInt(0); a.op(L_SETONEOPTPAUSE); }), "");
    EXPECT_EQ(dialogGetMediaFlag() & 8, 8);
    // The second 1 finds the bit already clear and must leave it so; an opcode that flipped the
    // bit each time would set it again.
    EXPECT_EQ(run([](ScriptAsm& a) { a.pushInt(1); a.op(L_SETONEOPTPAUSE); a.pushInt(1); a.op(L_SETONEOPTPAUSE); }), "");
    EXPECT_EQ(dialogGetMediaFlag(), start);
    // Bit 2 is set at the start and bit 8 is not, so the first call sets both. The second finds
    // both set and clears both.
    EXPECT_EQ(dialogToggleMediaFlag(2 | 8), start | 8) << "not all bits set: they are set";
    EXPECT_EQ(dialogToggleMediaFlag(2 | 8), start & ~(2 | 8));
    // Bit 2 was cleared by the last call; toggling it alone brings the flag back to its starting
    // value.
    dialogToggleMediaFlag(2);
    dialogClose();
}
