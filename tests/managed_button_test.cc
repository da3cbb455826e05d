// Managed buttons and regions driven through the input layer: default images, text, procedures and C
// callbacks, disabling, replacement by name, region activation, walks stopped by deletions, and unbinding
// when a program is freed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "int/intrpret.h"
#include "int/region.h"
#include "int/window.h"
#include "int/window_local.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/win.h"
#include "support/column_font.h"
#include "support/interp_env.h"
#include "support/managed_win.h"
#include "support/pcx_writer.h"
#include "support/scratch.h"
#include "support/script_asm.h"

using namespace drovane;
using namespace drovane::test;

namespace {

std::vector<std::pair<void*, int>> calls;

void leftCfunc(void* data, int event)
{
    calls.emplace_back(data, event);
}

void rightCfunc(void* data, int event)
{
    calls.emplace_back(data, 100 + event);
}

// Six procedures 1-6, each logging its own index.
ScriptAsm sixProcedures()
{
    ScriptAsm a;
    int index[6];
    for (int i = 0; i < 6; i++) {
        index[i] = a.procedure("p" + std::to_string(i + 1));
    }
    a.beginInit();
    a.op(OP_EXIT_PROG);
    for (int i = 0; i < 6; i++) {
        a.beginProc(index[i]);
        a.pushInt(index[i]);
        a.op(O_TEST_LOG);
        a.ret();
    }
    return a;
}

class ManagedButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        interp_env_start();
        ScriptAsm a = sixProcedures();
        program = interp_load(a, "buttons.int");
        runProgram(program);
        updatePrograms();
        slot = createWindow("panel", 100, 100, 200, 100, 0, 0);
        ASSERT_EQ(selectWindow("panel"), slot);
    }
    void TearDown() override { interp_env_stop(); }

    // Runs what the last input pass scheduled and gives the logged procedure indices since the last call.
    std::vector<int> ran()
    {
        updatePrograms();
        std::vector<int> out;
        for (const LoggedValue& v : interp_values()) {
            out.push_back(v.value.integerValue);
        }
        interp_values().clear();
        return out;
    }
    ManagedButton* button(int index = 0) { return &windows[slot].buttons[index]; }
    unsigned char* buffer() { return win_get_buf(windowGetVXWID()); }

    ManagedWinSystem m;
    Program* program = nullptr;
    int slot = -1;
};

using Ints = std::vector<int>;

} // namespace

TEST_F(ManagedButtons, DefaultBevelImages)
{
    ASSERT_EQ(windowAddButton("b", 10, 10, 20, 10, 0), 1);
    // In the test palette: black is entry 0; white (31, 31, 31) is the grey 62 of entry 5 + 31; the light shade
    // 31 x 89 / 128 = 21 is the grey 42 of entry 26, the dark one 31 x 44 / 128 = 10 the grey 20 of entry 15.
    const int black = 0;
    const int white = 36;
    const int light = 26;
    const int dark = 15;

    // Up image, 20 x 10. Horizontal lines stop one short of their right end.
    unsigned char* up = button()->up;
    struct Case {
        int x, y, color;
    } up_cases[] = {
        {0, 0, black},  {19, 9, black}, {0, 5, black},  {1, 1, white},  {17, 1, white}, {18, 1, light},
        {2, 2, white},  {16, 2, white}, {17, 2, light}, {1, 2, white},  {1, 7, white},  {2, 3, white},
        {2, 6, white},  {1, 8, light},  {2, 7, light},  {2, 8, dark},   {17, 8, dark},  {3, 7, dark},
        {16, 7, dark},  {18, 2, dark},  {18, 7, dark},  {17, 3, dark},  {17, 6, dark},  {10, 5, light},
        {18, 8, light}, {3, 3, light},
    };
    for (const Case& c : up_cases) {
        EXPECT_EQ(up[c.y * 20 + c.x], c.color) << "up " << c.x << "," << c.y;
    }
    // The window shows the up image at the button's place.
    EXPECT_EQ(buffer()[(10 + 1) * 200 + 10 + 1], white);

    unsigned char* pressed = button()->pressed;
    Case pressed_cases[] = {
        {0, 0, black}, {1, 1, dark}, {17, 1, dark}, {18, 1, light}, {1, 8, dark},
        {1, 5, dark},  {5, 5, light}, {18, 8, light}, {19, 5, black}, {5, 9, black},
    };
    for (const Case& c : pressed_cases) {
        EXPECT_EQ(pressed[c.y * 20 + c.x], c.color) << "pressed " << c.x << "," << c.y;
    }

    // Tiny buttons get what fits of the bevel, and nothing outside their images.
    EXPECT_EQ(windowAddButton("tiny", 50, 50, 1, 2, 0), 1);
    EXPECT_EQ(windowAddButton("none", 60, 50, 0, 5, 0), 0);
}

TEST_F(ManagedButtons, TextIsCentredOnBothImages)
{
    ColumnFont font(9, 0, 8); // one character: 9 wide, 8 high (its last row blank)
    windowSetTextFlags(0);
    ASSERT_EQ(windowAddButton("b", 10, 10, 20, 10, 0), 1);
    ASSERT_EQ(windowAddButtonText("b", "a"), 1);
    unsigned char* up = button()->up;
    unsigned char* pressed = button()->pressed;
    // Box 10 x 9: up at (5, 0), pressed at (7, 2) cut to 10 x 8. The drawn columns are numbered from 1.
    EXPECT_EQ(up[0 * 20 + 5], 1);
    EXPECT_EQ(up[6 * 20 + 13], 9);
    EXPECT_NE(up[0 * 20 + 14], 10);
    EXPECT_EQ(pressed[2 * 20 + 7], 1);
    EXPECT_EQ(pressed[8 * 20 + 15], 9);
    EXPECT_EQ(pressed[9 * 20 + 7], colorTable[0]); // the blank font row keeps the image below

    ASSERT_EQ(windowAddButton("c", 40, 10, 20, 10, 0), 1);
    ASSERT_EQ(windowAddButtonTextWithOffsets("c", "a", 1, 1, -9, 0), 1);
    EXPECT_EQ(button(1)->up[0 * 20 + 0], 1);      // (5 - 9) becomes 0
    EXPECT_EQ(button(1)->pressed[1 * 20 + 6], 1); // (5 + 1, 0 + 1)
    EXPECT_EQ(windowAddButtonText("missing", "a"), 0);
}

TEST_F(ManagedButtons, ClicksRunProceduresAndCallbacks)
{
    ASSERT_EQ(windowAddButton("b", 10, 10, 40, 20, 0), 1);
    ASSERT_EQ(windowAddButtonProc("b", program, 3, 4, 1, 2), 1);
    int data = 0;
    ASSERT_EQ(windowAddButtonCfunc("b", leftCfunc, &data), 1);
    ASSERT_EQ(windowAddButtonRightProc("b", program, 5, 6), 1);

    m.sys.hover(120, 115);
    EXPECT_EQ(ran(), Ints{3});
    m.sys.press(true);
    EXPECT_EQ(ran(), Ints{1});
    m.sys.press(false);
    EXPECT_EQ(ran(), Ints{2});
    // Right presses do nothing until a right callback turns them on.
    m.sys.right_press(true);
    m.sys.right_press(false);
    EXPECT_EQ(ran(), Ints{});
    m.sys.hover(300, 300);
    EXPECT_EQ(ran(), Ints{4});
    EXPECT_EQ(calls, (std::vector<std::pair<void*, int>>{{&data, 2}, {&data, 0}, {&data, 1}, {&data, 3}}));

    calls.clear();
    ASSERT_EQ(windowAddButtonRightCfunc("b", rightCfunc, &data), 1);
    m.sys.hover(120, 115);
    ran();
    m.sys.right_press(true);
    EXPECT_EQ(ran(), Ints{5});
    m.sys.right_press(false);
    EXPECT_EQ(ran(), Ints{6});
    EXPECT_EQ(calls, (std::vector<std::pair<void*, int>>{{&data, 2}, {&data, 100}, {&data, 101}}));
}

TEST_F(ManagedButtons, DisabledButtonsRunNothing)
{
    ASSERT_EQ(windowAddButton("b", 10, 10, 40, 20, 0), 1);
    windowAddButtonProc("b", program, 3, 4, 1, 2);
    windowAddButtonCfunc("b", leftCfunc, nullptr);
    windowEnableButton("b", 0);
    m.sys.click(120, 115);
    EXPECT_EQ(ran(), Ints{});
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(win_button_down(windowGetButtonID("b")));
    windowEnableButton("B", 1);
    m.sys.press(true);
    EXPECT_EQ(ran(), Ints{1});
}

TEST_F(ManagedButtons, SameNameReplacesInPlaceAndDeletes)
{
    ASSERT_EQ(windowAddButton("a", 10, 10, 20, 20, 0), 1);
    ASSERT_EQ(windowAddButton("b", 40, 10, 20, 20, 0), 1);
    int first = windowGetButtonID("a");
    ASSERT_EQ(windowAddButton("A", 70, 10, 20, 20, 0), 1);
    EXPECT_EQ(windows[slot].buttonCount, 2);
    EXPECT_EQ(win_button_winID(first) == -1 || windowGetButtonID("a") == first, true);
    EXPECT_EQ(button(0)->x, 70);
    EXPECT_EQ(windowSetButtonFlag("a", 0x10), 1);
    EXPECT_EQ(button(0)->flags, 0x10);

    EXPECT_EQ(windowDeleteButton("a"), 1);
    EXPECT_EQ(windows[slot].buttonCount, 1);
    EXPECT_STREQ(button(0)->name, "b");
    EXPECT_EQ(windowDeleteButton("a"), 0);
    EXPECT_EQ(windowGetButtonID("a"), -1);
    ASSERT_EQ(windowAddButton("c", 70, 10, 20, 20, 0), 1);
    EXPECT_EQ(windowDeleteButton(nullptr), 1);
    EXPECT_EQ(windows[slot].buttonCount, 0);
    EXPECT_EQ(windows[slot].buttons, nullptr);
}

TEST_F(ManagedButtons, TransparentButtonsReactOnlyToDrawnPixels)
{
    ASSERT_EQ(windowAddButton("t", 10, 10, 40, 20, BUTTON_TRANSPARENT), 1);
    windowAddButtonCfunc("t", leftCfunc, nullptr);
    m.sys.click(120, 115);
    EXPECT_TRUE(calls.empty());

    std::vector<unsigned char> image(4 * 2, 7);
    ASSERT_EQ(windowAddButtonBuf("t", image.data(), image.data(), nullptr, 4, 2, 4), 1);
    EXPECT_EQ(button()->up[0], 7);
    EXPECT_EQ(button()->up[40 * 20 - 1], 7);
    m.sys.hover(300, 300);
    m.sys.click(120, 115);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(ManagedButtons, ImagesFromFilesAreScaledToTheButton)
{
    // Two 2 x 1 pictures: entries 1 and 2, and 3 and 4 of their palette, greys of 8 x 3, 7, 12 and 20: the
    // test palette's greys 2i of entries 5 + i.
    PcxImage pressed_file;
    pressed_file.width = 2;
    pressed_file.height = 1;
    pressed_file.pixels = {1, 2};
    pressed_file.palette = pcx_test_palette();
    const int grey[5] = {0, 3, 7, 12, 20};
    for (int i = 1; i <= 4; i++) {
        for (int c = 0; c < 3; c++) {
            pressed_file.palette[static_cast<size_t>(i * 3 + c)] = static_cast<uint8_t>(8 * grey[i]);
        }
    }
    PcxImage up_file = pressed_file;
    up_file.pixels = {3, 4};
    ASSERT_TRUE(write_file("pressed.pcx", pcx_file(pressed_file)));
    ASSERT_TRUE(write_file("up.pcx", pcx_file(up_file)));
    auto mapped = [&](int i) { return 5 + grey[i]; };

    ASSERT_EQ(windowAddButton("b", 10, 10, 4, 2, 0), 1);
    // The pressed image comes first in this call.
    ASSERT_EQ(windowAddButtonGfx("b", "pressed.pcx", "up.pcx", nullptr), 1);
    EXPECT_EQ(button()->pressed[0], mapped(1));
    EXPECT_EQ(button()->pressed[1], mapped(1));
    EXPECT_EQ(button()->pressed[2], mapped(2));
    EXPECT_EQ(button()->pressed[7], mapped(2));
    EXPECT_EQ(button()->up[0], mapped(3));
    EXPECT_EQ(button()->up[7], mapped(4));
    EXPECT_EQ(button()->hover, nullptr);
    // The window shows the new up image.
    EXPECT_EQ(buffer()[10 * 200 + 10], mapped(3));

    // A missing file leaves its image as it was; a hover picture gets an image of its own.
    ASSERT_EQ(windowAddButtonGfx("b", "none.pcx", nullptr, "up.pcx"), 1);
    EXPECT_EQ(button()->pressed[0], mapped(1));
    ASSERT_NE(button()->hover, nullptr);
    EXPECT_EQ(button()->hover[3], mapped(4));
    EXPECT_EQ(windowAddButtonGfx("missing", "up.pcx", nullptr, nullptr), 0);
}

TEST_F(ManagedButtons, FreedProgramsRunNoProceduresButCallbacksStay)
{
    ScriptAsm a = sixProcedures();
    Program* other = interp_load(a, "other.int");
    ASSERT_EQ(windowAddButton("b", 10, 10, 40, 20, 0), 1);
    windowAddButtonProc("b", other, 3, 4, 1, 2);
    windowAddButtonCfunc("b", leftCfunc, nullptr);
    windowStartRegion(0);
    windowAddRegionRect(0, 0, 10, 10, false);
    windowEndRegion();
    windowAddRegionName("r");
    windowAddRegionProc("r", other, 3, 4, 1, 2);
    interpretFreeProgram(other);

    EXPECT_EQ(button()->program, nullptr);
    EXPECT_EQ(windows[slot].regions[0]->program, nullptr);
    m.sys.click(120, 115);
    EXPECT_EQ(ran(), Ints{});
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(windowActivateRegion("r", 0), 1);
    EXPECT_EQ(ran(), Ints{});
}

TEST_F(ManagedButtons, RegionRectAndNames)
{
    EXPECT_EQ(windowStartRegion(0), 1);
    EXPECT_EQ(windowAddRegionName("early"), 0); // nothing built yet
    EXPECT_EQ(windowAddRegionRect(0, 0, 10, 5, false), 1);
    windowEndRegion();
    Region* r = windows[slot].regions[0];
    ASSERT_EQ(r->count, 5);
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i < r->count; i++) {
        points.emplace_back(r->points[i].x, r->points[i].y);
    }
    EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}));
    EXPECT_EQ(r->minX, 0);
    EXPECT_EQ(r->maxX, 10);
    EXPECT_EQ(r->maxY, 5);
    EXPECT_EQ(windowAddRegionName("one"), 1);

    // A second region of the same name replaces the first; its slot is reused by the next region.
    windowStartRegion(2);
    windowAddRegionPoint(1, 1, true);
    windowAddRegionPoint(2, 2, true);
    EXPECT_EQ(windowAddRegionName("ONE"), 1);
    EXPECT_EQ(windows[slot].regions[0], nullptr);
    EXPECT_EQ(windows[slot].regionChanged, 1);
    EXPECT_EQ(windowCheckRegionExists("one"), 1);
    windowStartRegion(0);
    EXPECT_EQ(windows[slot].currentRegion, 0);

    int data = 5;
    EXPECT_EQ(windowRegionSetUserData("one", &data), 1);
    EXPECT_EQ(windowRegionGetUserData("one"), &data);
    EXPECT_EQ(windowRegionSetUserData("none", &data), 0);
    EXPECT_EQ(windowSetRegionFlag("one", 2), 1);
    EXPECT_EQ(windowDeleteRegion("one"), 1);
    EXPECT_EQ(windowDeleteRegion("one"), 0);
    EXPECT_EQ(windowCheckRegionExists("one"), 0);
    EXPECT_EQ(windowDeleteRegion(nullptr), 1);
    EXPECT_EQ(windows[slot].regionCount, 0);
}

TEST_F(ManagedButtons, ActivatingRegionsByEvent)
{
    windowStartRegion(4);
    windowAddRegionRect(0, 0, 50, 50, false);
    windowEndRegion();
    windowAddRegionName("r");
    ASSERT_EQ(windowAddRegionProc("r", program, 1, 2, 3, 4), 1);
    ASSERT_EQ(windowAddRegionRightProc("r", program, 5, 6), 1);
    static std::vector<int> events;
    events.clear();
    windowAddRegionCfunc("r", [](Region*, void*, int e) { events.push_back(e); }, nullptr);
    windowAddRegionRightCfunc("r", [](Region*, void*, int e) { events.push_back(100 + e); }, nullptr);

    struct Case {
        int event;
        Ints procedures;
        Ints callbacks;
    } cases[] = {
        {0, {3}, {0}},     {1, {4}, {1}},     {2, {1}, {2}},   {3, {2}, {3}},
        {4, {}, {4}},      {5, {5}, {100}},   {6, {6}, {101}}, {7, {}, {102}},
        {8, {}, {103}},
    };
    for (const Case& c : cases) {
        events.clear();
        EXPECT_EQ(windowActivateRegion("r", c.event), 1);
        EXPECT_EQ(ran(), c.procedures) << c.event;
        EXPECT_EQ(events, c.callbacks) << c.event;
    }
    EXPECT_EQ(windowActivateRegion("missing", 0), 0);

    // The mouse alone fires nothing: no operation marks regions as entered.
    m.sys.hover(120, 120);
    updateWindows();
    EXPECT_EQ(ran(), Ints{});
}

TEST_F(ManagedButtons, DeletingARegionFromItsCallbackStopsTheWalk)
{
    static std::vector<std::string> seen;
    seen.clear();
    auto deleter = [](Region* region, void*, int) {
        seen.push_back(regionGetName(region));
        windowDeleteRegion("first");
    };
    auto watcher = [](Region* region, void*, int) { seen.push_back(regionGetName(region)); };
    for (const char* name : {"first", "second"}) {
        windowStartRegion(0);
        windowAddRegionRect(0, 0, 10, 10, false);
        windowEndRegion();
        windowAddRegionName(name);
        windowAddRegionProc(name, program, 1, 2, 3, 4);
    }
    windowAddRegionCfunc("first", deleter, nullptr);
    windowAddRegionRightCfunc("first", watcher, nullptr);
    windowAddRegionCfunc("second", watcher, nullptr);

    // Activation: the right callback and the procedure do not follow a deletion.
    EXPECT_EQ(windowActivateRegion("first", 2), 1);
    EXPECT_EQ(seen, std::vector<std::string>{"first"});
    EXPECT_EQ(ran(), Ints{});
    EXPECT_EQ(windowCheckRegionExists("first"), 0);

    // The pending walk of the region pass stops at a deletion too: "second" is not reached.
    windowStartRegion(0);
    windowAddRegionRect(0, 0, 10, 10, false);
    windowEndRegion();
    windowAddRegionName("first");
    windowAddRegionCfunc("first", deleter, nullptr);
    for (int i = 0; i < windows[slot].regionCount; i++) {
        windows[slot].regions[i]->state[REGION_STATE_PENDING] = 1;
    }
    seen.clear();
    EXPECT_EQ(windowCheckRegion(slot, 0, 0, 0), 1);
    EXPECT_EQ(seen, std::vector<std::string>{"first"});
    EXPECT_EQ(windows[slot].regions[1]->state[REGION_STATE_PENDING], 1);
    // Without deletions every pending region gets its on event once.
    seen.clear();
    EXPECT_EQ(windowCheckRegion(slot, 0, 0, 0), 1);
    EXPECT_EQ(seen, std::vector<std::string>{"second"});
    EXPECT_EQ(ran(), Ints{1});
    EXPECT_EQ(windowCheckRegion(slot, 0, 0, 0), 0);
}

TEST_F(ManagedButtons, RegionPassLeavingAWindowAndRefresh)
{
    static std::vector<int> events;
    events.clear();
    windowStartRegion(0);
    windowAddRegionRect(0, 0, 50, 50, false);
    windowEndRegion();
    windowAddRegionName("r");
    windowAddRegionProc("r", program, 1, 2, 3, 4);
    windowAddRegionCfunc("r", [](Region*, void*, int e) { events.push_back(e); }, nullptr);
    Region* r = windows[slot].regions[0];
    ASSERT_EQ(createWindow("other", 400, 100, 100, 100, 0, 0), 1);

    // Over the panel: the pass remembers it. The region was entered (as only other code could mark it).
    m.sys.move(120, 120);
    updateWindows();
    r->state[REGION_STATE_INSIDE] = 1;
    // Over the other window: the panel's entered regions get their off event, once.
    m.sys.move(450, 150);
    updateWindows();
    EXPECT_EQ(events, Ints{3});
    EXPECT_EQ(ran(), Ints{2});
    EXPECT_EQ(r->state[REGION_STATE_INSIDE], 0);
    updateWindows();
    updateWindows();
    EXPECT_EQ(events, Ints{3});

    // Refresh: the regions under the mouse lose their entered mark and pending ones get their on event.
    windowDisableCheckRegion();
    m.sys.move(120, 120);
    r->state[REGION_STATE_INSIDE] = 1;
    r->state[REGION_STATE_PENDING] = 1;
    EXPECT_EQ(windowRefreshRegions(), 1);
    EXPECT_EQ(r->state[REGION_STATE_INSIDE], 0);
    EXPECT_EQ(events, (Ints{3, 2}));
    EXPECT_EQ(ran(), Ints{1});
    EXPECT_EQ(windowRefreshRegions(), 0);
    m.sys.move(5, 400);
    EXPECT_EQ(windowRefreshRegions(), 0);
    windowEnableCheckRegion();
}

TEST_F(ManagedButtons, DeletingTheWindowFreesButtonsAndRegions)
{
    windowAddButton("b", 10, 10, 40, 20, 0);
    std::vector<unsigned char> mask(40 * 20, 1);
    EXPECT_EQ(windowAddButtonMask("b", mask.data()), 1);
    windowStartRegion(3);
    windowAddRegionPoint(0, 0, false);
    windowEndRegion();
    windowAddRegionName("r");
    EXPECT_EQ(deleteWindow("panel"), 1);
    EXPECT_EQ(windows[slot].buttons, nullptr);
    EXPECT_EQ(windows[slot].regions, nullptr);
    // The selection stays on the freed slot: nothing is added.
    EXPECT_EQ(windowAddButton("b", 10, 10, 40, 20, 0), 0);
    EXPECT_EQ(windowStartRegion(0), 0);
}
