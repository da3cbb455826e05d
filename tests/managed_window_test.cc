// Managed windows: the sixteen named slots, the hooks, the window stack, getInput, queries of the current
// window and the start of the window system through them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "game/shell/game_main.h"
#include "game/base/game_shared.h"
#include "int/window.h"
#include "platform.h"
#include "plib/vxw/win.h"
#include "support/input_driver.h"
#include "support/managed_win.h"
#include "support/scratch.h"
#include "game/shell/game.h"

using namespace drovane;
using namespace drovane::test;

namespace {

struct HookCall {
    std::string kind;
    int index;
    std::string name;
};
std::vector<HookCall> hooks;

void onCreate(int index, const char* name, int* flags)
{
    hooks.push_back({"create", index, name});
    if (std::string(name) == "hidden") {
        *flags |= WIN_HIDDEN;
    }
}
void onSelect(int index, const char* name)
{
    hooks.push_back({"select", index, name});
}
void onDelete(int index, const char* name)
{
    hooks.push_back({"delete", index, name});
}

class Managed : public ::testing::Test {
protected:
    void SetUp() override
    {
        hooks.clear();
        windowSetWindowFuncs(onCreate, onSelect, onDelete, nullptr);
    }
    int create(const char* name, int width = 50) { return createWindow(name, 10, 10, width, 40, 0, 0); }
    int count(const char* kind)
    {
        int n = 0;
        for (const HookCall& h : hooks) {
            n += h.kind == kind;
        }
        return n;
    }
    ManagedWinSystem m;
};

} // namespace

TEST_F(Managed, StartsInTheModeAsked)
{
    EXPECT_EQ(windowGetXres(), 640);
    EXPECT_EQ(windowGetYres(), 480);
    EXPECT_EQ(windowGetFont(), 100);
    EXPECT_EQ(windowGetTextFlags(), 0x2010000);
    EXPECT_EQ(windowGetID(), -1);

    // A second start finds the window system up: its text in the error box, then status 1.
    static std::vector<std::string> boxes;
    static std::vector<int> exits;
    win_set_system_error_box([](const char* text) { boxes.emplace_back(text); });
    platform_set_exit([](int status) { exits.push_back(status); });
    initWindow(1, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Attempt to initialize window system twice\n"});
    EXPECT_EQ(exits, std::vector<int>{1});
}

TEST_F(Managed, SixteenSlotsAndReuseByName)
{
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(create(("w" + std::to_string(i)).c_str()), i);
    }
    EXPECT_EQ(create("one-too-many"), -1);
    EXPECT_EQ(windowGetID(), -1); // creating selects nothing

    // Recreating the name of slot 3 while 0-2 are in use deletes the old window and reuses its slot, even
    // with every slot taken; names compare without regard to case.
    hooks.clear();
    EXPECT_EQ(create("W3"), 3);
    ASSERT_EQ(hooks.size(), 2u);
    EXPECT_EQ(hooks[0].kind, "delete");
    EXPECT_EQ(hooks[0].index, 3);
    EXPECT_EQ(hooks[1].kind, "create");
    EXPECT_EQ(hooks[1].name, "W3");

    EXPECT_EQ(deleteWindow("w5"), 1);
    EXPECT_EQ(windowGetSpecificVXWID(5), -1);
    EXPECT_EQ(deleteWindow("w5"), 0);
    EXPECT_EQ(windowGetDefined("w5"), 0);
    EXPECT_EQ(windowGetDefined("w6"), 1);
    EXPECT_EQ(create("new"), 5);
    EXPECT_EQ(windowGetSpecificVXWID(16), -1);
    EXPECT_EQ(resizeWindow("new", 0, 0, 10, 10), -1);
    EXPECT_EQ(scaleWindow("new", 0, 0, 10, 10), -1);
}

TEST_F(Managed, CreateHookMayChangeTheFlags)
{
    int index = create("hidden");
    ASSERT_EQ(index, 0);
    Window* w = VXW_find(windowGetSpecificVXWID(index));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->flags & WIN_HIDDEN);
    EXPECT_TRUE(w->flags & WIN_ALIGN4);
    EXPECT_EQ(w->rect.left % 4, 0);
}

// A window the window system refuses leaves its slot free and nameless, so it never shadows a live window
// of the same name.
TEST_F(Managed, FailedCreateKeepsNoName)
{
    ASSERT_EQ(create("x"), 0);
    ASSERT_EQ(create("y"), 1);
    ASSERT_EQ(create("z"), 2);
    ASSERT_EQ(create("a"), 3);
    ASSERT_EQ(deleteWindow("y"), 1);
    EXPECT_EQ(create("a", 0), -1); // slot 1 was first free; width 0 is refused
    EXPECT_EQ(windowGetSpecificVXWID(1), -1);
    EXPECT_EQ(deleteWindow("a"), 1);
    EXPECT_EQ(windowGetSpecificVXWID(3), -1);
    EXPECT_EQ(windowGetDefined("a"), 0);
}

// The empty name is the name of a free slot: deleting by it takes the first slot named so, free or in use.
TEST_F(Managed, DeletingByTheEmptyNameTakesTheFirstSlotWithoutOne)
{
    ASSERT_EQ(create("a"), 0);
    ASSERT_EQ(create(""), 1);
    ASSERT_EQ(create("b"), 2);
    hooks.clear();
    EXPECT_EQ(deleteWindow(""), 1); // the window at slot 1 is the first without a name
    ASSERT_EQ(hooks.size(), 1u);
    EXPECT_EQ(hooks[0].index, 1);
    EXPECT_EQ(windowGetSpecificVXWID(1), -1);

    ASSERT_EQ(create(""), 1);
    ASSERT_EQ(deleteWindow("a"), 1);
    hooks.clear();
    EXPECT_EQ(deleteWindow(""), 1); // now the free slot 0 comes first: nothing but the hook happens
    ASSERT_EQ(hooks.size(), 1u);
    EXPECT_EQ(hooks[0].index, 0);
    EXPECT_EQ(hooks[0].name, "");
    EXPECT_NE(windowGetSpecificVXWID(1), -1);
    EXPECT_NE(windowGetSpecificVXWID(2), -1);
    // Closing deletes every window by its slot, the unnamed one behind a free slot included.
    hooks.clear();
    windowClose();
    EXPECT_EQ(count("delete"), 2);
}

TEST_F(Managed, SelectCallsTheHookOnlyOnAChange)
{
    create("a");
    create("b");
    hooks.clear();
    EXPECT_EQ(selectWindow("B"), 1);
    EXPECT_EQ(selectWindow("b"), 1);
    EXPECT_EQ(count("select"), 1);
    EXPECT_EQ(selectWindow("missing"), -1);
    EXPECT_EQ(windowGetID(), 1);
    EXPECT_EQ(selectWindowID(0), 1);
    EXPECT_EQ(count("select"), 2);
    EXPECT_EQ(selectWindowID(16), 0);
    EXPECT_EQ(selectWindowID(5), 0);
    EXPECT_EQ(windowGetID(), 0);

    // Deleting the current window leaves the selection on a free slot: operations on it do nothing.
    deleteWindow("a");
    EXPECT_EQ(windowGetID(), 0);
    EXPECT_EQ(windowGetVXWID(), -1);
    EXPECT_EQ(windowGetName(), nullptr);
    EXPECT_EQ(windowGetBuffer(), nullptr);
    EXPECT_EQ(windowDraw(), 0);
    EXPECT_EQ(windowFill(1.0f, 1.0f, 1.0f), 0);
    EXPECT_EQ(windowOutput("x"), 0);
    EXPECT_EQ(windowGotoXY(1, 1), 0);
    EXPECT_EQ(windowPrintRect("x", 10, 0), 0);
}

TEST_F(Managed, WindowStack)
{
    create("A");
    create("B");
    create("C");
    selectWindow("B");
    EXPECT_EQ(pushWindow("A"), 0); // saves B
    EXPECT_EQ(pushWindow("C"), 2); // saves A
    EXPECT_EQ(popWindow(), 0);
    EXPECT_STREQ(windowGetName(), "A");
    EXPECT_EQ(popWindow(), 1);
    EXPECT_STREQ(windowGetName(), "B");
    EXPECT_EQ(popWindow(), -1);

    // A push while the current window already stands on the stack moves it to the top.
    selectWindow("A");
    pushWindow("B");  // [A]
    pushWindow("C");  // [A, B]
    pushWindow("A");  // C saved: [A, B, C]
    pushWindow("B");  // A moves to the top: [B, C, A]
    EXPECT_EQ(popWindow(), 0);
    EXPECT_EQ(popWindow(), 2);
    EXPECT_EQ(popWindow(), 1);
    EXPECT_EQ(popWindow(), -1);

    EXPECT_EQ(pushWindow("missing"), -1);
    // Sixteen entries at most: each push saves the window current before it, sixteen different ones here.
    for (int i = 3; i < 16; i++) {
        create(("s" + std::to_string(i)).c_str());
    }
    selectWindow("A");
    EXPECT_NE(pushWindow("B"), -1);
    EXPECT_NE(pushWindow("C"), -1);
    for (int i = 3; i < 16; i++) {
        EXPECT_NE(pushWindow(("s" + std::to_string(i)).c_str()), -1);
    }
    EXPECT_NE(pushWindow("A"), -1); // the sixteenth entry
    EXPECT_EQ(pushWindow("B"), -1);
    EXPECT_STREQ(windowGetName(), "A");
}

TEST_F(Managed, PopOfAPushMadeWithNoWindowCurrent)
{
    create("A");
    EXPECT_EQ(pushWindow("A"), 0);
    EXPECT_EQ(popWindow(), -1);
    EXPECT_EQ(windowGetID(), 0);
}

TEST_F(Managed, QueriesOfTheCurrentWindow)
{
    EXPECT_EQ(windowGetVXWID(), -1);
    EXPECT_EQ(windowWidth(), 0);
    EXPECT_EQ(pointInWindow(20, 20), 0);
    createWindow("q", 100, 50, 60, 40, 0, 0);
    selectWindow("q");
    EXPECT_EQ(windowWidth(), 60);
    EXPECT_EQ(windowHeight(), 40);
    EXPECT_EQ(windowSX(), 100);
    EXPECT_EQ(windowSY(), 50);
    Rect r{};
    EXPECT_EQ(windowGetRect(&r), 1);
    EXPECT_EQ(r.right, 159);
    EXPECT_EQ(r.bottom, 89);
    struct Case {
        int x, y, inside;
    } cases[] = {{100, 50, 1}, {159, 89, 1}, {160, 89, 0}, {99, 60, 0}, {130, 90, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(pointInWindow(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
    EXPECT_EQ(windowGetBuffer(), win_get_buf(windowGetVXWID()));
    EXPECT_EQ(windowHide(), 1);
    EXPECT_EQ(windowShow(), 1);
    EXPECT_EQ(windowDrawRect(0, 0, 10, 10), 1);
    EXPECT_EQ(windowDrawRectID(0, 0, 0, 10, 10), 1);
    EXPECT_EQ(windowPlayMovie("none.mve"), 0);
    EXPECT_EQ(windowMoviePlaying(), 0);
    EXPECT_EQ(windowSetHoldTime(5), 1);
    EXPECT_EQ(updateWindows(), 1);
}

TEST_F(Managed, GetInputQuitsAndInputFunctions)
{
    game_register_platform_hooks();
    game_user_wants_to_quit = 2;
    std::vector<int> codes;
    for (int i = 0; i < 4; i++) {
        codes.push_back(getInput());
    }
    game_user_wants_to_quit = 0;
    EXPECT_EQ(codes, (std::vector<int>{27, -1, 27, -1}));
    // Without the game's question nothing quits.
    windowSetQuitFunc(nullptr);
    game_user_wants_to_quit = 2;
    EXPECT_NE(getInput(), 27);
    game_user_wants_to_quit = 0;

    windowAddInputFunc([](int key) { return key == 'a'; });
    m.sys.input().key_tap(SDL_SCANCODE_A);
    EXPECT_EQ(getInput(), -1);
    m.sys.input().key_tap(SDL_SCANCODE_B);
    EXPECT_EQ(getInput(), 'b');
    EXPECT_EQ(getInput(), -1);
}

// The mode table sets the managed windows' resolution; the modes of the unsupported mode function keep their own
// sizes, which name them in the failure text. A mode outside the table fails the same way, sized 0x0.
TEST(ManagedModes, ResolutionOfEachMode)
{
    static std::vector<std::string> boxes;
    static std::vector<int> exits;
    struct Case {
        int mode, width, height;
        const char* failure;
    } cases[] = {
        {0, 320, 200, nullptr},  {1, 640, 480, nullptr},
        {7, 800, 600, nullptr},
        {12, 0, 0, "Error initializing video mode 0x0\n"},
        {42, 0, 0, "Error initializing video mode 0x0\n"},
        {-1, 0, 0, "Error initializing video mode 0x0\n"},
        {4, 640, 200, "Error initializing video mode 640x200\n"},
        {8, 1024, 384, "Error initializing video mode 1024x384\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        ScopedCwd cwd(dir.path());
        InputDriver input;
        write_test_font();
        boxes.clear();
        win_set_system_error_box([](const char* text) { boxes.emplace_back(text); });
        initWindow(c.mode, 0);
        win_set_system_error_box(nullptr);
        EXPECT_EQ(windowGetXres(), c.width) << c.mode;
        EXPECT_EQ(windowGetYres(), c.height) << c.mode;
        if (c.failure != nullptr) {
            EXPECT_EQ(boxes, std::vector<std::string>{c.failure});
            // The input driver stands in for the process end.
            EXPECT_EQ(input.quit_count(), 1);
            EXPECT_EQ(input.last_exit_status(), 1);
            EXPECT_FALSE(win_active());
        } else {
            EXPECT_EQ(input.quit_count(), 0);
            EXPECT_TRUE(boxes.empty()) << c.mode;
            EXPECT_TRUE(win_active()) << c.mode;
        }
        EXPECT_EQ(windowClose(), 0);
        EXPECT_FALSE(win_active());
    }
}
