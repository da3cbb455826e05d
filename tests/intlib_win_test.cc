// Script window, text, button, region, mouse, movie, event, file and string opcodes, run by assembled programs
// on the managed windows (SDL's dummy video driver).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "int/intlib.h"
#include "int/intrpret.h"
#include "int/nevs.h"
#include "int/window.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "plib/color/color.h"
#include "support/palette_writer.h"
#include "support/interp_env.h"
#include "support/intlib_ops.h"
#include "support/scratch.h"
#include "support/script_asm.h"
#include "support/win_fixture.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Font 50 draws nothing and records what it is asked to print.
std::vector<std::string> printed;

// The font number is ignored because every metric in this table is the same for any font.
void recFont(int)
{
}

// The target buffer is left untouched, so tests read text from printed and not from pixels.
// push_back() builds a std::string from s, so each entry stays valid when the caller reuses its
// buffer.
void recToBuf(unsigned char*, const char* s, int, int, int)
{
    printed.push_back(s);
}

int recHeight()
{
    return 10;
}

// Six pixels for each character with no extra spacing: "text" measures 24, and 100 characters
// measure 600. The text test relies on that second figure.
int recWidth(const char* s)
{
    return 6 * (int)strlen(s);
}

int recCharWidth(int)
{
    return 6;
}

int recZero()
{
    return 0;
}

int recMax()
{
    return 6;
}

// The first two numbers limit this manager to font 50. recWidth fills three of the slots because
// all glyphs here are equally wide.
const FontMgr recordingFont{50, 50, recFont, recToBuf, recHeight, recWidth, recCharWidth, recWidth, recZero, recWidth,
    recMax};

// Names handed to recordMangle, in call order. An empty list after a run shows that the opcode
// gave up before it asked for a file name.
std::vector<std::string> mangled;

// Returns the same pointer it was given, so the hook observes the name without changing which file
// is opened.
const char* recordMangle(const char* name)
{
    mangled.push_back(name);
    return name;
}

// Fixture that gives each test its own directory, window system, palette and recording font. Tests
// assemble a script body, pass it to run(), and then look at the error text, the logged values or
// the window state. Windows, regions and buttons outlive a run() and last until stop(), so later
// bodies in a test can use what earlier ones created, and the order of the runs matters.
class ScriptWin : public ::testing::Test {
protected:
    void SetUp() override { start(1); }
    void TearDown() override { stop(); }

    // The scratch directory must be current before any file is written, as the files are named by
    // relative paths. mode goes straight to initWindow(), so a test can call stop() and start()
    // again to change the resolution.
    void start(int mode)
    {
        dir_ = std::make_unique<ScratchDir>();
        cwd_ = std::make_unique<ScopedCwd>(dir_->path());
        write_test_font();
        interp_env_start();
        initWindow(mode, 0);
        // The dummy window never gains focus; modal loops would wait for it.
        VXW95_isActive = true;
        // The fill test's expected colour index is worked out from this palette's layout, so
        // changing the palette changes that number too.
        write_file("color.pal", color_table_file(test_palette()));
        ASSERT_TRUE(loadColorTable("color.pal"));
        text_add_manager(&recordingFont);
        printed.clear();
        mangled.clear();
    }
    // The file name hook is global state, so it is put back here even though one test alone
    // replaces it. cwd_ is released before dir_, the reverse of their creation, because it was
    // made from that directory's path.
    void stop()
    {
        interpretSetFilenameFunc(defaultFilename);
        interp_env_stop();
        windowClose();
        cwd_.reset();
        dir_.reset();
    }

    // Runs the body in a program's start code (procedure 1, "proc", logs 7); the script error text, "" for none.
    std::string run(const std::function<void(ScriptAsm&)>& body)
    {
        // Only the error log is emptied here. Logged values stay, so a test that counts them over
        // several runs has to clear logged() itself.
        interp_log().clear();
        ScriptAsm a;
        // Declared before the body is assembled so that its number is fixed at 1. Bodies push a
        // plain 1 wherever an opcode wants a procedure.
        int proc = a.procedure("proc");
        a.beginInit();
        body(a);
        // Closes the start code before the bytes of proc follow, so proc runs when something calls
        // it and not by falling through. The 7 it logs is the trace a test counts.
        a.op(L_END_PROG);
        a.beginProc(proc);
        a.pushInt(7);
        a.op(O_TEST_LOG);
        a.ret();
        std::vector<uint8_t> bytes = a.build();
        program_ = allocateProgramFromMemory("win.int", bytes.data(), (int)bytes.size());
        runProgram(program_);
        // One call carries the body to its end, to an error, or to an opcode that stops the run,
        // as L_STOPMOVIE does. program_ is kept so that a test can resume it or read its window.
        interpret(program_, -1);
        return script_error(interp_log());
    }

    // Pushes the arguments in script order: name, x, y, width, height. The numbers are units of
    // the 640 x 480 script grid and not screen pixels.
    static void createWin(ScriptAsm& a, const char* name, int x, int y, int w, int h)
    {
        a.pushString(name);
        for (int v : {x, y, w, h}) {
            a.pushInt(v);
        }
        a.op(L_CREATEWIN);
    }
    // The selected window is kept in the program, and each run() makes a new one, so many bodies
    // start with this even if an earlier run selected the same window.
    static void selectWin(ScriptAsm& a, const char* name)
    {
        a.pushString(name);
        a.op(L_SELECTWIN);
    }

    // Values logged by O_TEST_LOG, oldest first. Returned by reference so that tests can clear the
    // list between runs.
    std::vector<LoggedValue>& logged() { return interp_values(); }

    std::unique_ptr<ScratchDir> dir_;
    std::unique_ptr<ScopedCwd> cwd_;
    // Program of the latest run(), null before the first. The next run() replaces it.
    Program* program_ = nullptr;
};

} // namespace

TEST_F(ScriptWin, WindowCoordinatesComeFromTheScriptGrid)
{
    // SetUp() has already started mode 1, which must be shut down before another mode is started.
    stop();
    start(11); // 1280 x 1024
    ASSERT_EQ(run([](ScriptAsm& a) {
        createWin(a, "full", 0, 0, 640, 480);
        createWin(a, "tiny", 1, 1, 1, 1);
    }), "");
    // selectWindow() gives back the window's index, and indexes follow creation order: full is 0,
    // tiny is 1, far is 2.
    ASSERT_EQ(selectWindow("full"), 0);
    EXPECT_EQ(windowWidth(), 1280);
    EXPECT_EQ(windowHeight(), 1024);
    ASSERT_EQ(selectWindow("tiny"), 1);
    // Across, one grid unit is 1280 / 640 = 2 pixels exactly. Down, it is 1024 / 480 = 2.13
    // pixels, which is rounded up to 3 for the height and the top edge alike.
    EXPECT_EQ(windowWidth(), 2);
    EXPECT_EQ(windowHeight(), 3);
    Rect rect;
    windowGetRect(&rect);
    EXPECT_EQ(rect.top, 3);

    // Coordinates far past the screen put the window at its edge.
    ASSERT_EQ(run([](ScriptAsm& a) { createWin(a, "far", 0x7FFFFFFF, 0x7FFFFFFF, 10, 10); }), "");
    ASSERT_EQ(selectWindow("far"), 2);
    windowGetRect(&rect);
    // Rect edges are inclusive, so a 1280 pixel wide screen ends at column 1279. The script passed
    // the largest 32-bit int, which scaling to pixels would push out of int range.
    EXPECT_EQ(rect.right, 1279);
    EXPECT_EQ(rect.bottom, 1023);
}

TEST_F(ScriptWin, WindowOpcodesAndTheirErrors)
{
    EXPECT_EQ(run([](ScriptAsm& a) {
        createWin(a, "main", 0, 0, 200, 100);
        createWin(a, "other", 0, 200, 200, 100);
        selectWin(a, "main");
        a.op(L_SHOWWIN);
    }), "");
    // main was created first and so has index 0. Selecting it last is what puts that index in the
    // program.
    EXPECT_EQ(program_->windowId, 0);
    EXPECT_STREQ(windowGetName(), "main");

    // One row per opcode call: a label for failure messages, the body, and the exact error text.
    // An empty text means the script must finish without complaint.
    struct Case {
        const char* what;
        std::function<void(ScriptAsm&)> body;
        const char* error;
    };
    // Texts are compared character for character, trailing newline included. As fill components,
    // the ints 2, -1 and 3 are refused. Names that start with @ or a slash, or that climb with ..,
    // are reported as invalid names, apart from the plain load failure of nope.pcx. A missing
    // picture is an error for the 3x3 fill but not for L_DISPLAY.
    Case cases[] = {
        {"delete", [](ScriptAsm& a) { a.pushString("nope"); a.op(L_DELETEWIN); }, "Error deleting window nope\n"},
        {"select", [](ScriptAsm& a) { selectWin(a, "nope"); }, "Error selecing window nope\n"},
        {"resize", [](ScriptAsm& a) { a.pushString("main"); for (int i = 0; i < 4; i++) a.pushInt(10); a.op(L_RESIZEWIN); },
         "Couldn't resize window."},
        {"scale", [](ScriptAsm& a) { a.pushString("main"); for (int i = 0; i < 4; i++) a.pushInt(10); a.op(L_SCALEWIN); },
         "Couldn't scale window."},
        {"fill red", [](ScriptAsm& a) { a.pushInt(2); a.pushInt(0); a.pushInt(0); a.op(L_FILLWIN); },
         "Invalid red value given to fillwin"},
        {"fill blue", [](ScriptAsm& a) { a.pushInt(0); a.pushInt(0); a.pushInt(-1); a.op(L_FILLWIN); },
         "Invalid blue value given to fillwin"},
        {"rect green", [](ScriptAsm& a) { for (int i = 0; i < 4; i++) a.pushInt(1); a.pushInt(0); a.pushInt(3); a.pushInt(0); a.op(L_FILLRECT); },
         "Invalid green value given to fillrect"},
        {"3x3", [](ScriptAsm& a) { a.pushString("nope.pcx"); a.op(L_FILLWIN3X3); }, "cannot load 3x3 file 'nope.pcx'"},
        {"3x3 host", [](ScriptAsm& a) { a.pushString("@/etc/x.pcx"); a.op(L_FILLWIN3X3); }, "Invalid file name @/etc/x.pcx"},
        {"display", [](ScriptAsm& a) { a.pushString("..\\up.pcx"); a.op(L_DISPLAY); }, "Invalid file name ..\\up.pcx"},
        {"displayraw", [](ScriptAsm& a) { a.pushString("/abs.pcx"); a.op(L_DISPLAYRAW); }, "Invalid file name /abs.pcx"},
        {"displaygfx", [](ScriptAsm& a) { a.pushString("@x.pcx"); for (int i = 0; i < 4; i++) a.pushInt(0); a.op(L_DISPLAYGFX); },
         "Invalid file name @x.pcx"},
        {"display missing", [](ScriptAsm& a) { a.pushString("nope.pcx"); a.op(L_DISPLAY); }, ""},
        {"palette", [](ScriptAsm& a) { a.pushString("@/etc/color.pal"); a.op(L_LOADPALETTETABLE); },
         "Invalid file name @/etc/color.pal"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.body), c.error) << c.what;
    }
    // A missing palette must raise some error, but its wording is left open.
    EXPECT_NE(run([](ScriptAsm& a) { a.pushString("nope.pal"); a.op(L_LOADPALETTETABLE); }), "");

    // A full table refuses the window.
    EXPECT_EQ(run([](ScriptAsm& a) {
        // main and other already hold two places, so these 14 bring the table to 16 and the next
        // window is refused.
        for (int i = 0; i < 14; i++) {
            createWin(a, ("w" + std::to_string(i)).c_str(), 0, 0, 10, 10);
        }
    }), "");
    EXPECT_EQ(run([](ScriptAsm& a) { createWin(a, "last", 0, 0, 10, 10); }), "Couldn't create window.");

    // Deleting the selected window pops the one selected before.
    EXPECT_EQ(run([](ScriptAsm& a) {
        selectWin(a, "main");
        selectWin(a, "other");
        a.pushString("other");
        a.op(L_DELETEWIN);
    }), "");
    // The selection went main (0), other (1). With other deleted, the program must be back on 0.
    EXPECT_EQ(program_->windowId, 0);
}

TEST_F(ScriptWin, FillsTakeTheIntsOneAndZeroAsComponents)
{
    EXPECT_EQ(run([](ScriptAsm& a) {
        createWin(a, "a", 0, 0, 40, 40);
        createWin(a, "b", 0, 100, 40, 40);
        selectWin(a, "a");
        a.pushInt(1);
        a.pushInt(0);
        a.pushInt(1);
        a.op(L_FILLWIN);
    }), "");
    ASSERT_EQ(selectWindow("b"), 1);
    // The same colour given as floats through the direct call serves as the reference for the
    // opcode's int components.
    windowFill(1.0f, 0.0f, 1.0f);
    int a = win_pixel(windowGetSpecificVXWID(0), 5, 5);
    int b = win_pixel(windowGetSpecificVXWID(1), 5, 5);
    // Magenta (31, 0, 31) is the test palette's cube entry r 5, g 0, b 5: 37 + 5 x 36 + 5.
    EXPECT_EQ(a, 222);
    EXPECT_EQ(b, 222);

    EXPECT_EQ(run([](ScriptAsm& a) {
        selectWin(a, "a");
        // The rectangle starts at column 2 and is 10 wide, so it covers columns 2 to 11. The
        // pixels read below are its corner (2, 3) and the neighbours just outside it, columns 1
        // and 12.
        for (int v : {2, 3, 10, 10}) {
            a.pushInt(v);
        }
        // A float and two ints in one call show that each component's type is judged separately.
        a.pushFloat(0.0f);
        a.pushInt(0);
        a.pushInt(0);
        a.op(L_FILLRECT);
    }), "");
    int black = win_pixel(windowGetSpecificVXWID(0), 2, 3);
    EXPECT_NE(black, a);
    EXPECT_EQ(win_pixel(windowGetSpecificVXWID(0), 1, 3), a);
    EXPECT_EQ(win_pixel(windowGetSpecificVXWID(0), 12, 3), a);
}

TEST_F(ScriptWin, TextOpcodesFormatTheirValues)
{
    EXPECT_EQ(run([](ScriptAsm& a) {
        createWin(a, "t", 0, 0, 640, 200);
        selectWin(a, "t");
        // Selecting font 50 routes all text below into printed.
        a.pushInt(50);
        a.op(L_SETFONT);
        a.pushInt(0);
        a.pushInt(0);
        a.op(L_GOTOXY);
        a.pushInt(42);
        a.op(L_PRINT);
        a.pushFloat(1.5f);
        a.op(L_PRINT);
        a.pushString("text");
        a.op(L_PRINT);
        a.pushTagged(0x8001, 3); // another kind prints nothing
        a.op(L_PRINT);
        // At 6 pixels each, the 100 characters need 600 pixels, just the width given here. The cut
        // to 79 characters is therefore a limit on length and not on width.
        a.pushString(std::string(100, 'x'));
        a.pushInt(600);
        a.pushInt(0);
        a.op(L_PRINTRECT);
    }), "");
    // Five values were printed but four arrive, as the tagged one adds no entry.
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_EQ(printed[0], "42");
    EXPECT_EQ(printed[1], "1.50000");
    EXPECT_EQ(printed[2], "text");
    EXPECT_EQ(printed[3], std::string(79, 'x'));

    struct Case {
        const char* what;
        std::function<void(ScriptAsm&)> body;
        const char* error;
    };
    // Colours here are stricter than for fills: an int 0 may stand among floats, but an int 1 is
    // refused. The "format" row passes because window t is still there to draw in.
    Case cases[] = {
        {"justification", [](ScriptAsm& a) { a.pushInt(1); a.pushInt(10); a.pushInt(3); a.op(L_PRINTRECT); },
         "Invalid arg 3 given to printrect, expecting int"},
        {"text colour", [](ScriptAsm& a) { a.pushFloat(1); a.pushInt(1); a.pushInt(0); a.op(L_SETTEXTCOLOR); },
         "Invalid type given to settextcolor"},
        {"highlight", [](ScriptAsm& a) { a.pushInt(7); a.pushInt(0); a.pushInt(0); a.op(L_SETHIGHLIGHTCOLOR); },
         "Invalid type given to sethighlightcolor"},
        {"colours", [](ScriptAsm& a) {
             a.pushFloat(1); a.pushInt(0); a.pushFloat(0.5f); a.op(L_SETTEXTCOLOR);
             a.pushFloat(1); a.pushInt(0); a.pushFloat(0.5f); a.op(L_SETHIGHLIGHTCOLOR);
             a.pushInt(0x10000); a.op(L_SETTEXTFLAGS);
         }, ""},
        {"format", [](ScriptAsm& a) { a.pushString("x"); for (int i = 0; i < 5; i++) a.pushInt(0); a.op(L_FORMAT); }, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.body), c.error) << c.what;
    }
    ASSERT_EQ(selectWindowID(-1), 0);
    // Restarting the window system drops window t, so the same body as the "format" row now has to
    // fail.
    windowClose();
    initWindow(1, 0);
    EXPECT_EQ(run([](ScriptAsm& a) { a.pushString("x"); for (int i = 0; i < 5; i++) a.pushInt(0); a.op(L_FORMAT); }),
        "Error formatting message\n") << "no current window";
}

TEST_F(ScriptWin, MovieNamesGetTheirExtensionAndStayBounded)
{
    interpretSetFilenameFunc(recordMangle);
    // The two pointers and texts select three checks. With mangled set, both the name and the
    // error are compared. With only an error, the name must be refused before the hook is asked.
    // With neither, the name's length is acceptable and just the mangled name is compared.
    struct Case {
        std::string name;
        const char* mangled;
        std::string error;
    };
    // The added ".mve" takes 4 characters: 123 + 4 = 127 is accepted, while 124 + 4 = 128 is one
    // too many.
    std::string longName(124, 'm');
    // Any dot counts as an extension, so "a.b" is left alone, and so is the upper-case ".MVE".
    Case cases[] = {
        {"scene", "scene.mve", "Error playing movie"},
        {"intro.MVE", "intro.MVE", "Error playing movie"},
        {"a.b", "a.b", "Error playing movie"},
        {longName.substr(0, 123), nullptr, ""},
        {longName, nullptr, "Movie name too long: " + longName},
        {"@/tmp/scene", nullptr, "Invalid file name @/tmp/scene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint16_t opcode : {L_PLAYMOVIE, L_PLAYMOVIERECT}) {
            // Cleared for each opcode, so that the expected count of one belongs to this run
            // alone.
            mangled.clear();
            std::string error = run([&](ScriptAsm& a) {
                a.pushString(c.name);
                // The rectangle form takes x, y, width and height on top of the name. The name
                // rules are the same for both opcodes.
                if (opcode == L_PLAYMOVIERECT) {
                    for (int v : {0, 0, 100, 100}) {
                        a.pushInt(v);
                    }
                }
                a.op(opcode);
            });
            if (c.mangled != nullptr) {
                EXPECT_EQ(error, c.error);
                ASSERT_EQ(mangled.size(), 1u);
                EXPECT_EQ(mangled[0], c.mangled);
            } else if (!c.error.empty()) {
                EXPECT_EQ(error, c.error);
                EXPECT_TRUE(mangled.empty());
            } else {
                ASSERT_EQ(mangled.size(), 1u);
                EXPECT_EQ(mangled[0], c.name + ".mve") << "127 characters fit";
            }
        }
    }
    // Stopping a movie ends the program's run: what follows waits for the next one.
    EXPECT_EQ(run([](ScriptAsm& a) {
        a.pushInt(1);
        a.op(L_MOVIEFLAGS);
        a.op(L_STOPMOVIE);
        a.pushInt(3);
        a.op(O_TEST_LOG);
    }), "");
    EXPECT_TRUE(logged().empty());
    // Resumes the same program after L_STOPMOVIE, so the one logged value is the 3 pushed behind
    // it.
    interpret(program_, -1);
    EXPECT_EQ(logged().size(), 1u);
}

TEST_F(ScriptWin, RegionsNeedANameAndEnoughPoints)
{
    // Pushes the name, then points that zigzag between y 0 and 50: (0, 0), (50, 50), (100, 0).
    // count is passed separately from points so that a case can make the two disagree.
    auto region = [](ScriptAsm& a, int points, int count) {
        a.pushString("reg");
        for (int i = 0; i < points; i++) {
            a.pushInt(i * 50);
            a.pushInt(i % 2 == 0 ? 0 : 50);
        }
        a.pushInt(count);
        a.op(L_ADDREGION);
    };
    EXPECT_EQ(run([&](ScriptAsm& a) {
        createWin(a, "r", 0, 0, 640, 480);
        selectWin(a, "r");
        // The count covers all the values below it: one name and three x, y pairs make 7. An odd
        // count thus means that a name is present.
        region(a, 3, 7);
        a.pushString("reg");
        a.op(L_CHECKREGION);
        a.op(O_TEST_LOG);
        a.pushString("nope");
        a.op(L_CHECKREGION);
        a.op(O_TEST_LOG);
    }), "");
    ASSERT_EQ(logged().size(), 2u);
    EXPECT_EQ(logged()[0].value.integerValue, 1);
    EXPECT_EQ(logged()[1].value.integerValue, 0);

    struct Case {
        const char* what;
        std::function<void(ScriptAsm&)> body;
        const char* error;
    };
    // "even" claims 6 values, which leaves no place for a name. "one" has a name but no points.
    // "huge" is odd and so passes as named, then must end in a stack underflow once the few real
    // values are used up. "procs" needs the region reg from the first run, so it has to come
    // before the deletion below.
    Case cases[] = {
        {"even", [&](ScriptAsm& a) { selectWin(a, "r"); region(a, 3, 6); }, "Unnamed regions not allowed\n"},
        {"one", [&](ScriptAsm& a) { selectWin(a, "r"); region(a, 0, 1); }, "addregion call without enough points!"},
        {"huge", [&](ScriptAsm& a) { selectWin(a, "r"); region(a, 1, 0x7FFFFFFF); }, "programStackPopValue: Stack underflow."},
        {"flag", [](ScriptAsm& a) { a.pushString("nope"); a.pushInt(1); a.op(L_ADDREGIONFLAG); }, "Error setting flag on region nope"},
        {"proc", [](ScriptAsm& a) { a.pushString("nope"); for (int i = 0; i < 4; i++) a.pushInt(1); a.op(L_ADDREGIONPROC); },
         "Error setting procedures to region nope\n"},
        {"right", [](ScriptAsm& a) { a.pushString("nope"); a.pushInt(1); a.pushInt(1); a.op(L_ADDREGIONRIGHTPROC); },
         "ErrorError setting right button procedures to region nope\n"},
        {"procs", [](ScriptAsm& a) {
             selectWin(a, "r");
             a.pushString("reg"); for (int i = 0; i < 4; i++) a.pushInt(1); a.op(L_ADDREGIONPROC);
             a.pushString("reg"); a.pushInt(1); a.pushInt(1); a.op(L_ADDREGIONRIGHTPROC);
             a.pushString("reg"); a.pushInt(0); a.op(L_ACTIVATEREGION);
         }, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.body), c.error) << c.what;
    }

    // The first run left two values behind, which would spoil the count.
    logged().clear();
    EXPECT_EQ(run([](ScriptAsm& a) {
        selectWin(a, "r");
        a.pushString("reg");
        a.op(L_DELETEREGION);
        a.pushString("reg");
        a.op(L_CHECKREGION);
        a.op(O_TEST_LOG);
        // L_DELETEREGION takes the int -1 as well as a name. With reg already gone, this must
        // still pass without an error.
        a.pushInt(-1);
        a.op(L_DELETEREGION);
    }), "");
    ASSERT_EQ(logged().size(), 1u);
    EXPECT_EQ(logged()[0].value.integerValue, 0);
}

TEST_F(ScriptWin, ButtonOpcodesCheckTheirArguments)
{
    EXPECT_EQ(run([](ScriptAsm& a) {
        createWin(a, "b", 0, 0, 640, 480);
        selectWin(a, "b");
        // The button must exist before the text and procedure opcodes, which look it up by name.
        // Each 1 pushed for them is the procedure number of proc.
        a.pushString("ok");
        for (int v : {10, 10, 60, 20}) {
            a.pushInt(v);
        }
        a.op(L_ADDBUTTON);
        a.pushString("ok");
        a.pushString("OK");
        a.op(L_ADDBUTTONTEXT);
        a.pushString("ok");
        for (int i = 0; i < 4; i++) {
            a.pushInt(1);
        }
        a.op(L_ADDBUTTONPROC);
        a.pushString("ok");
        a.pushInt(1);
        a.pushInt(1);
        a.op(L_ADDBUTTONRIGHTPROC);
    }), "");
    struct Case {
        const char* what;
        std::function<void(ScriptAsm&)> body;
        const char* error;
    };
    // The rows share window b and button ok, so "delete" has to stay last. For graphics, an int 0
    // is accepted in place of a picture name, which lets "gfx missing" get as far as the button
    // lookup, while other numbers are refused. Deleting accepts a name, but neither the int 5 nor
    // the float -1.
    Case cases[] = {
        {"text", [](ScriptAsm& a) { a.pushString("nope"); a.pushString("x"); a.op(L_ADDBUTTONTEXT); },
         "Error setting text to button nope\n"},
        {"flag", [](ScriptAsm& a) { a.pushString("nope"); a.pushInt(1); a.op(L_ADDBUTTONFLAG); }, "Error setting flag on button nope"},
        {"gfx kinds", [](ScriptAsm& a) { a.pushString("ok"); a.pushInt(1); a.pushInt(2); a.pushFloat(3); a.op(L_ADDBUTTONGFX); },
         "Invalid filename given to addbuttongfx"},
        {"gfx host", [](ScriptAsm& a) { selectWin(a, "b"); a.pushString("ok"); a.pushString("@/x.pcx"); a.pushInt(0); a.pushInt(0); a.op(L_ADDBUTTONGFX); },
         "Invalid file name @/x.pcx"},
        {"gfx missing", [](ScriptAsm& a) { selectWin(a, "b"); a.pushString("nope"); a.pushInt(0); a.pushInt(0); a.pushInt(0); a.op(L_ADDBUTTONGFX); },
         "Error setting graphics to button nope\n"},
        {"proc", [](ScriptAsm& a) { selectWin(a, "b"); a.pushString("nope"); for (int i = 0; i < 4; i++) a.pushInt(1); a.op(L_ADDBUTTONPROC); },
         "Error setting procedures to button nope\n"},
        {"right", [](ScriptAsm& a) { selectWin(a, "b"); a.pushString("nope"); a.pushInt(1); a.pushInt(1); a.op(L_ADDBUTTONRIGHTPROC); },
         "Error setting right button procedures to button nope\n"},
        {"delete kind", [](ScriptAsm& a) { a.pushInt(5); a.op(L_DELETEBUTTON); }, "Invalid type given to delete button"},
        {"delete float", [](ScriptAsm& a) { a.pushFloat(-1); a.op(L_DELETEBUTTON); }, "Invalid type given to delete button"},
        {"delete missing", [](ScriptAsm& a) { selectWin(a, "b"); a.pushString("nope"); a.op(L_DELETEBUTTON); }, "Error deleting button"},
        {"delete", [](ScriptAsm& a) { selectWin(a, "b"); a.pushString("ok"); a.op(L_DELETEBUTTON); }, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.body), c.error) << c.what;
    }
}

TEST_F(ScriptWin, MouseAndNamedEventOpcodes)
{
    EXPECT_EQ(run([](ScriptAsm& a) { a.op(L_HIDEMOUSE); }), "");
    EXPECT_TRUE(mouse_hidden());
    EXPECT_EQ(run([](ScriptAsm& a) { a.op(L_SHOWMOUSE); }), "");
    EXPECT_FALSE(mouse_hidden());
    EXPECT_EQ(run([](ScriptAsm& a) { a.op(L_SETGLOBALMOUSEFUNC); }), "setglobalmousefunc not defined");
    EXPECT_EQ(run([](ScriptAsm& a) { a.pushString("nope.pcx"); a.pushInt(0); a.pushInt(0); a.op(L_MOUSESHAPE); }),
        "Error loading mouse shape.");
    EXPECT_EQ(run([](ScriptAsm& a) { a.pushString("@/x.pcx"); a.pushInt(0); a.pushInt(0); a.op(L_MOUSESHAPE); }),
        "Invalid file name @/x.pcx");

    logged().clear();
    EXPECT_EQ(run([](ScriptAsm& a) {
        a.pushString("ding");
        a.pushInt(1);
        a.op(L_ADDNAMEDHANDLER);
        a.pushString("ding");
        a.op(L_SIGNALNAMED);
    }), "");
    // Two steps lie between the signal and the result: the named events are processed, then the
    // programs get their turn. The single value expected afterwards is the 7 logged by proc.
    nevs_update();
    updatePrograms();
    EXPECT_EQ(logged().size(), 1u);
    EXPECT_EQ(run([](ScriptAsm& a) {
        a.pushString("ding");
        a.pushInt(1);
        a.op(L_ADDNAMEDEVENT);
        a.pushString("ding");
        a.op(L_CLEARNAMED);
        a.pushString("ding");
        a.op(L_SIGNALNAMED);
    }), "");
    // Emptied after the run and before the updates, so whatever turned up now would come from the
    // signal. The event was cleared before it was signalled, so nothing may.
    logged().clear();
    nevs_update();
    updatePrograms();
    EXPECT_TRUE(logged().empty());

    // With no region under the cursor the refresh reports nothing and the procedure runs.
    EXPECT_EQ(run([](ScriptAsm& a) {
        a.pushInt(1);
        a.op(L_REFRESHMOUSE);
    }), "");
    updatePrograms();
    // The expectation asks windowRefreshRegions() itself, so it follows the actual cursor position
    // and does not assume one.
    EXPECT_EQ(logged().size(), windowRefreshRegions() ? 0u : 1u);
}

TEST_F(ScriptWin, FileListsAreChosenFromOrGiveZero)
{
    write_file("b.txt", std::string("b"));
    // Written after b.txt and yet expected as the first choice below, so the list does not simply
    // follow the order in which the files were created.
    write_file("A.txt", std::string("a"));
    auto choose = [](ScriptAsm& a, const char* pattern) {
        a.pushString("Pick");
        a.pushString(pattern);
        a.op(L_SELECTFILELIST);
        a.op(O_TEST_LOG);
    };
    // No key is queued for this run: with no matching file, the opcode has to give 0 without
    // waiting for input.
    EXPECT_EQ(run([&](ScriptAsm& a) { choose(a, "*.zzz"); }), "");
    ASSERT_EQ(logged().size(), 1u);
    EXPECT_EQ(logged()[0].value.opcode, VALUE_TYPE_INT);
    EXPECT_EQ(logged()[0].value.integerValue, 0);

    logged().clear();
    // Escape is queued before the run because the list reads its keys while the opcode is still
    // executing.
    VXW_add_input_buffer(27);
    EXPECT_EQ(run([&](ScriptAsm& a) { choose(a, "*.txt"); }), "");
    ASSERT_EQ(logged().size(), 1u);
    EXPECT_EQ(logged()[0].value.integerValue, 0) << "cancelled";

    logged().clear();
    // Enter accepts the entry selected when the list opens.
    VXW_add_input_buffer(13);
    EXPECT_EQ(run([&](ScriptAsm& a) { choose(a, "*.txt"); }), "");
    ASSERT_EQ(logged().size(), 1u);
    EXPECT_EQ(logged()[0].text, "A.txt");
    // The program must not stay marked as waiting once the list has closed.
    EXPECT_EQ(program_->flags & PROGRAM_FLAG_WAITING_FOR_OTHER, 0u);

    EXPECT_EQ(run([&](ScriptAsm& a) { choose(a, "@/etc/*.txt"); }), "Invalid file name @/etc/*.txt");
}

TEST_F(ScriptWin, TokenizeWalksTheDelimitedParts)
{
    // previousInt is pushed when previous is null, and 0 asks for the first part. Otherwise
    // previous is the part returned last time, and the one after it is wanted.
    struct Case {
        const char* text;
        int previousInt;
        const char* previous;
        const char* token; // null: int 0
    };
    // The place is found by the text of the previous part: after "b" in "a,b,c" comes "c". Both
    // the last part and an unknown one give int 0. An empty part, as between the commas of "a,,c",
    // is an empty string, which a script can tell apart from the end.
    Case cases[] = {
        {"a,b,c", 0, nullptr, "a"},
        {"a,b,c", 0, "a", "b"},
        {"a,b,c", 0, "b", "c"},
        {"a,b,c", 0, "c", nullptr},
        {"a,,c", 0, "a", ""},
        {",x", 0, nullptr, ""},
        {"a,b", 0, "zz", nullptr},
        {"", 0, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + (c.previous != nullptr ? c.previous : "0"));
        logged().clear();
        EXPECT_EQ(run([&](ScriptAsm& a) {
            a.pushString(c.text);
            if (c.previous != nullptr) {
                a.pushString(c.previous);
            } else {
                a.pushInt(c.previousInt);
            }
            // The delimiter is passed as a character code and not as a string.
            a.pushInt(',');
            a.op(L_TOKENIZE);
            a.op(O_TEST_LOG);
        }), "");
        ASSERT_EQ(logged().size(), 1u);
        // The value's type is checked as well, since it is what separates "no more parts" from an
        // empty part.
        if (c.token == nullptr) {
            EXPECT_EQ(logged()[0].value.opcode, VALUE_TYPE_INT);
            EXPECT_EQ(logged()[0].value.integerValue, 0);
        } else {
            EXPECT_EQ(logged()[0].value.opcode, VALUE_TYPE_DYNAMIC_STRING);
            EXPECT_EQ(logged()[0].text, c.token);
        }
    }
    // 0 is the one int allowed as the previous part. The next check shows that a float is refused
    // even when its value is 0.
    EXPECT_EQ(run([](ScriptAsm& a) { a.pushString("a"); a.pushInt(1); a.pushInt(','); a.op(L_TOKENIZE); }),
        "Error, invalid arg 2 to tokenize. (only accept 0 for int value)");
    EXPECT_EQ(run([](ScriptAsm& a) { a.pushString("a"); a.pushFloat(0); a.pushInt(','); a.op(L_TOKENIZE); }),
        "Error, invalid arg 2 to tokenize. (string)");
}
