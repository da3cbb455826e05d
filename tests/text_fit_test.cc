// Every screen's small print stays inside the panels its background draws for it, on the sample data set:
// the character selection, the editor in both modes, the inventory's stat panel, the save screen's list and
// its description box. One table, one check (tests/support/text_fit.h).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/rules/item.h"
#include "game/screens/editor.h"
#include "game/screens/editor_local.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/shell/loadsave.h"
#include "game/shell/select.h"
#include "game/world/object.h"
#include "plib/color/color.h"
#include "plib/vxw/win.h"
#include "support/input_script.h"
#include "support/inventory_screen.h"
#include "support/text_fit.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// A window's picture at a moment of its screen's script.
struct Shot {
    std::vector<unsigned char> pixels;
    int width = 0;

    void take(const unsigned char* buf, int w, int h)
    {
        pixels.assign(buf, buf + static_cast<size_t>(w) * h);
        width = w;
    }
    void take(int window) { take(win_get_buf(window), win_width(window), win_height(window)); }
};

// A screen, what it draws its text in and where its background lets the text go.
struct Screen {
    const char* name;
    std::vector<int> rgb;          // 15-bit colours of the text
    TextBox area;                  // the part of the window scanned
    std::vector<TextBox> panels;   // the panels' insides
};

std::vector<int> palette_of(const std::vector<int>& rgb)
{
    std::vector<int> colors;
    for (int c : rgb) {
        colors.push_back(colorTable[c]);
    }
    return colors;
}

void expect_fits(const Screen& screen, const Shot& shot)
{
    ASSERT_FALSE(shot.pixels.empty()) << screen.name << ": the screen was not shown";
    StrayText stray = text_outside(shot.pixels.data(), shot.width, screen.area, palette_of(screen.rgb), screen.panels);
    EXPECT_EQ(stray.count, 0) << screen.name << ": " << stray.describe();
}

// The editor's text colours: normal, selected, tagged, tagged and selected, and the two of an absent condition.
const std::vector<int> kEditorText = {992, 32747, 21140, 32767, 15845, 1313};

// The panels both editor modes share: the words beside the statistics, the two derived boxes and the skills;
// and the column of the statistics' plus and minus buttons, whose art has a text colour.
std::vector<TextBox> editor_panels()
{
    std::vector<TextBox> panels = {{191, 41, 122, 114}, {191, 175, 122, 138}, {370, 24, 232, 222}, {148, 30, 20, 232}};
    for (int row : {37, 70, 103, 136, 169, 202, 235}) {
        panels.push_back({100, row + 5, 46, 16});
    }
    return panels;
}

class TextFit : public InventoryScreen {};

TEST_F(TextFit, EditorCreatingACharacter)
{
    Shot shot;
    InputScript s(driver);
    s.idle().then([&] { shot.take(win_buf, 640, 480); }).code(27);
    editor_design(true);
    std::vector<TextBox> panels = editor_panels();
    panels.push_back({45, 351, 249, 104});  // the traits
    expect_fits({"editor", kEditorText, {0, 0, 640, 480}, panels}, shot);
}

TEST_F(TextFit, CharacterScreen)
{
    Shot shot;
    InputScript s(driver);
    s.idle().then([&] { shot.take(win_buf, 640, 480); }).code(27);
    editor_design(false);
    std::vector<TextBox> panels = editor_panels();
    panels.push_back({30, 278, 128, 36});   // the level box
    panels.push_back({30, 358, 286, 114});  // the folder
    panels.push_back({604, 0, 36, 252});    // the skill slider's buttons
    expect_fits({"character screen", kEditorText, {0, 0, 640, 480}, panels}, shot);
}

// Both hands full, the pistol loaded: every line of the stat panel is in use.
TEST_F(TextFit, InventoryStatPanel)
{
    Object* pistol = give(WORLD_PISTOL_PID);
    Object* sword = give(1);
    ASSERT_NE(pistol, nullptr);
    ASSERT_NE(sword, nullptr);
    pistol->flags |= OBJECT_IN_RIGHT_HAND;
    sword->flags |= OBJECT_IN_LEFT_HAND;
    give(WORLD_BULLETS_PID, 2);
    Shot shot;
    run([&](InputScript& s) { s.idle().then([&] { shot.take(i_wid); }).code(27); });
    // Right of the body and above the hands: the panel's green text and nothing else.
    expect_fits({"inventory", {992}, {290, 20, 210, 262}, {{297, 44, 152, 188}}}, shot);
}

// The list of ten slots, then the description box with the longest description it takes.
TEST_F(TextFit, SaveScreenAndDescriptionBox)
{
    Shot list;
    Shot box;
    int field = -1;
    InputScript s(driver);
    s.idle().then([&] { list.take(win_get_top_win(100, 100)); });
    s.code(500).idle();
    for (int i = 0; i < 30; i++) {
        s.code('W');
    }
    // Twice, so the blinking cursor is drawn in one of them.
    for (int pass = 0; pass < 2; pass++) {
        s.idle().then([&, pass] {
            int window = win_get_top_win(169 + 145, 116 + 50);
            const unsigned char* buf = win_get_buf(window);
            field = buf[31 * win_width(window) + 21];
            if (box.pixels.empty() || pass == 1) {
                box.take(window);
            }
        });
    }
    s.code(27).idle().code(27);
    SaveGame(1);
    // The list panel, the picture's frame and the information panel.
    expect_fits({"save list", {0x3E0, 0x7FEB}, {0, 0, 640, 480},
                 {{50, 82, 240, 363}, {360, 52, 236, 145}, {390, 248, 176, 72}}},
                list);
    ASSERT_NE(field, -1);
    // The text, its cursor and the field's own colour behind them stay in the field.
    std::vector<int> colors = {colorTable[0x3E0], field};
    StrayText stray = text_outside(box.pixels.data(), box.width, {0, 0, box.width, 100}, colors, {{20, 30, 250, 20}});
    EXPECT_EQ(stray.count, 0) << "description box: " << stray.describe();
}

// A statistic's word ends a blank letter before the story's column at x 420.
TEST_F(TextFit, CharacterSelection)
{
    Shot shot;
    InputScript s(driver);
    s.idle().then([&] { shot.take(win_get_top_win(320, 240)); }).code(27);
    select_character();
    expect_fits({"selection", {0x3E0}, {40, 30, 560, 300}, {{40, 30, 374, 300}, {420, 30, 180, 240}}}, shot);
}

} // namespace
