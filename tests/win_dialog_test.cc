// Message box, string input and list dialogs driven through their own input loops.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plib/color/color.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "plib/vxw/win_dialog.h"
#include "support/input_script.h"
#include "support/palette_writer.h"
#include "support/scratch.h"
#include "support/win_fixture.h"

namespace drovane {
namespace {

using test::InputScript;
using test::WinSystem;
using DialogSystem = test::SchemeWinSystem;
constexpr auto px = test::win_pixel;
constexpr auto run_of = test::win_run_of;

constexpr int ink = 4;  // a plain palette index for caller colours

// The test font is solid ink 6 pixels wide and 8 high.
constexpr int th = 8;

// Resolves one of the interface colours 0x100 + n to the palette index it currently has, so checks
// do not depend on fixed indices.
int scheme(int n)
{
    return VXW_resolve_color(0x100 + n);
}

// The lightened form of a colour, as a selected list row shows it. Both text and background of
// that row change, so tests look for lit(ink) and lit(scheme(1)).
int lit(int color)
{
    return intensityColorTable[color][147];
}

TEST(WinMsg, LayoutButtonAndEscape)
{
    // Scripts are built on ds.sys.input(), so ds is declared before them and, being destroyed
    // last, outlives them.
    DialogSystem ds;
    // The bevel checks compare scheme colours, and would prove little if these two resolved to the
    // same index.
    ASSERT_NE(scheme(1), scheme(2));
    struct Case {
        const char* text;
        int width;
        bool by_button;
    };
    // Twelve characters are 72 pixels, and 16 on either side make 104. "Hi" would need only 12 +
    // 32 = 44, so its 96 is the minimum width.
    const Case cases[] = {{"Hi", 96, true}, {"Hi", 96, false}, {"0123456789AB", 104, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // win_msg does not return until its loop ends, so the whole script, checks included, must
        // be queued before the call.
        InputScript script(ds.sys.input());
        int id = -1;
        script.then([&] {
            // The dialog is placed at (100, 100), so a point one pixel inside finds its window. A
            // failing ASSERT leaves just this lambda; the steps queued after it can still close
            // the dialog.
            id = win_get_top_win(101, 101);
            ASSERT_EQ(win_width(id), c.width);
            ASSERT_EQ(win_height(id), 3 * th + 16);
            int tw = static_cast<int>(std::strlen(c.text)) * 6;
            // Scans one pixel more than the text is wide and still expects tw, so the text must
            // end there. Row 15 below is the last of the 8 rows starting at 8.
            EXPECT_EQ(run_of(id, 16, 8, tw + 1, ink), tw);
            EXPECT_EQ(px(id, 16, 15), ink);
            EXPECT_EQ(px(id, 0, 0), colorTable[0]);
        });
        if (c.by_button) {
            // "Done" sits at (w/2 - 32, 2 th + 2).
            script.click(100 + c.width / 2 - 30, 100 + 2 * th + 4);
        } else {
            script.code(27);
        }
        EXPECT_EQ(win_msg(c.text, 100, 100, ink), 0);
        EXPECT_EQ(script.overruns(), 0);
        // 0 means that no dialog covers the point any more: win_msg has deleted its window before
        // returning.
        EXPECT_EQ(win_get_top_win(101, 101), 0);
    }
    // Too wide for the screen: no window, no loop.
    EXPECT_EQ(win_msg(std::string(120, 'x').c_str(), 0, 0, ink), -1);
}

// No DialogSystem is created here, so each call has to give up with -1 before it opens a window or
// waits for input. The -1 is the same value a cancelled dialog returns.
TEST(WinMsg, RefusedWhileTheSystemIsDown)
{
    char buf[8] = "x";
    char* items[] = {buf};
    EXPECT_EQ(win_msg("x", 0, 0, ink), -1);
    EXPECT_EQ(win_get_str(buf, 5, "p", 0, 0), -1);
    EXPECT_EQ(win_list_select("t", items, 1, nullptr, 0, 0, ink), -1);
}

TEST(WinGetStr, Layout)
{
    DialogSystem ds;
    InputScript script(ds.sys.input());
    script.then([&] {
        int id = win_get_top_win(51, 51);
        // Prompt 4 chars: content 36, raised to nothing by 5 x 6; the window is at least 160 wide.
        ASSERT_EQ(win_width(id), 160);
        // 5 * 8 + 16 = 56 pixels.
        ASSERT_EQ(win_height(id), 5 * th + 16);
        EXPECT_EQ(px(id, 8, 8), scheme(5));
        EXPECT_EQ(px(id, 14, th + 14), scheme(3));
        EXPECT_EQ(px(id, 146, 2 * th + 16), scheme(2));
        EXPECT_EQ(px(id, 140, th + 20), scheme(1));
        // "abc" and the cursor at (16, th + 16).
        EXPECT_EQ(run_of(id, 16, th + 16, 30, scheme(4)), 24);
    });
    // Seven bytes for a maximum of 5: the characters, one for the cursor shown behind them, and
    // the terminator.
    char buf[7] = "abc";
    EXPECT_EQ(win_get_str(buf, 5, "Name", 50, 50), -1);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(win_get_top_win(51, 51), 0);
}

TEST(WinGetStr, EditingAndResults)
{
    DialogSystem ds;
    struct Case {
        const char* name;
        const char* initial;
        std::vector<int> codes;
        int result;
        const char* text;
    };
    // Backspace clears the whole text only as the first key; after 'x' it takes one character at a
    // time, abcx to abc to ab. At the maximum, further letters are dropped but backspace still
    // works: abc, d, e fill it, f is lost, backspace leaves abcd, and z makes abcdz. Escape
    // returns -1 yet leaves the edits in the buffer, so a caller wanting the old text must keep a
    // copy.
    const Case cases[] = {
        {"backspace first erases all", "abc", {8, 'x', 13}, 0, "x"},
        {"typing first appends", "abc", {'x', 13}, 0, "abcx"},
        {"backspace later removes one", "abc", {'x', 8, 8, 13}, 0, "ab"},
        {"full at the maximum", "abc", {'d', 'e', 'f', 'g', 13}, 0, "abcde"},
        {"backspace works at the maximum", "abc", {'d', 'e', 'f', 8, 'z', 13}, 0, "abcdz"},
        {"escape keeps what was typed", "abc", {'x', 27}, -1, "abcx"},
        {"backspace on empty appends nothing", "", {8, 'a', 13}, 0, "a"},
        {"other codes are ignored", "", {0, 256, 328, 'q', 13}, 0, "q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputScript script(ds.sys.input());
        script.codes(c.codes);
        // Exactly the room the caller must give: max + 2.
        std::vector<char> buf(7, '\0');
        std::strcpy(buf.data(), c.initial);
        EXPECT_EQ(win_get_str(buf.data(), 5, "Name", 50, 50), c.result);
        EXPECT_STREQ(buf.data(), c.text);
        EXPECT_EQ(script.overruns(), 0);
    }
}

TEST(WinGetStr, ButtonsAndOverlongText)
{
    DialogSystem ds;
    const int w = 160;
    // 50 + 32 + 4 = 86 on the screen, a row that crosses both buttons.
    const int button_y = 50 + 4 * th + 4;
    {
        InputScript script(ds.sys.input());
        // x is 140, right of the middle at 130, and hits the cancelling button: the result is -1,
        // but the typed x stays in the buffer as it does after Escape.
        script.code('x').click(50 + w / 2 + 10, button_y);
        char buf[7] = "ab";
        EXPECT_EQ(win_get_str(buf, 5, "Name", 50, 50), -1);
        EXPECT_STREQ(buf, "abx");
        EXPECT_EQ(script.overruns(), 0);
    }
    {
        InputScript script(ds.sys.input());
        // x is 60, in the left half, and hits the accepting button.
        script.code('x').click(50 + w / 2 - 70, button_y);
        char buf[7] = "ab";
        EXPECT_EQ(win_get_str(buf, 5, "Name", 50, 50), 0);
        EXPECT_STREQ(buf, "abx");
        EXPECT_EQ(script.overruns(), 0);
    }
    {
        // max + 1 characters in a buffer of max + 2: accepted as it is, no cursor written past the end.
        InputScript script(ds.sys.input());
        // The buffer starts zeroed, so copying six characters leaves its seventh byte as the
        // terminator.
        std::vector<char> buf(7, '\0');
        std::memcpy(buf.data(), "abcdef", 6);
        EXPECT_EQ(win_get_str(buf.data(), 5, "Name", 50, 50), 0);
        EXPECT_STREQ(buf.data(), "abcdef");
        EXPECT_EQ(script.done(), 0u);
    }
    // A field wider than the screen makes no window.
    char buf[7] = "";
    EXPECT_EQ(win_get_str(buf, 1000000, "Name", 0, 0), -1);
    // Neither the maximum plus 2 nor 6 pixels per character fits an int here, and the call must
    // still refuse with -1; a negative maximum is refused too.
    EXPECT_EQ(win_get_str(buf, 0x7FFFFFFF, "Name", 0, 0), -1);
    EXPECT_EQ(win_get_str(buf, -1, "Name", 0, 0), -1);
}

// Items whose drawn width tells them apart: item i is 1 + i % 5 characters, its first letter 'a' + i % 26.
struct Items {
    std::vector<std::string> text;
    // These point into the strings of text, so they hold only while text is neither resized nor
    // copied to another Items.
    std::vector<char*> ptrs;
    explicit Items(int count)
    {
        for (int i = 0; i < count; i++) {
            std::string s(1 + i % 5, 'z');
            s[0] = static_cast<char>('a' + i % 26);
            text.push_back(s);
        }
        // Item 15 would start with 'p'. The capital lets a search for 'p' show that case is
        // ignored; shorter lists have no such item.
        if (count > 15) {
            text[15][0] = 'P';
        }
        // The pointers are taken in a second pass, after the last push_back. Growing the vector
        // moves the strings, and a short string keeps its characters inside the object, so earlier
        // pointers would dangle.
        for (std::string& s : text) {
            ptrs.push_back(s.data());
        }
    }
    char** data() { return ptrs.data(); }
    int count() const { return static_cast<int>(ptrs.size()); }
};

// The list window at (100, 100) with 30 items of at most 30 pixels and the title "Pick".
constexpr int LX = 100;
constexpr int LY = 100;
// 66 pixels: the widest item has five characters, 30 pixels, and the frame and scroll bar add 36.
constexpr int LW = 30 + 16 + 20;
// The y of the first row inside the window, 24; row r starts at Y0 + r * th.
constexpr int Y0 = th + 16;

// The drawn width of each visible row and which row is lightened.
struct Shown {
    // One entry for each row looked at, 0 where the row is blank.
    std::vector<int> widths;
    // Stays -1 if no row is lightened, and thumb likewise if none is found.
    int lit_row = -1;
    int thumb = -1;
};

// Reads the list's state back from its pixels, as the dialog offers no other view of it while it
// runs. lw is the width of the widest item and must match the list, since the scan and the
// background test depend on it.
Shown shown(int id, int rows, int lw = 30)
{
    Shown s;
    for (int r = 0; r < rows; r++) {
        int y = Y0 + r * th;
        int plain = run_of(id, 8, y, lw, ink);
        int bright = run_of(id, 8, y, lw, lit(ink));
        // A selected row has its text in the lightened colour, so the two counts are added to get
        // the width whether or not the row is selected.
        s.widths.push_back(plain + bright);
        // The background at the row's last column is tested as well, so a selected row without
        // text is found too.
        if (bright > 0 || px(id, 8 + lw - 1, y) == lit(scheme(1))) {
            s.lit_row = r;
        }
    }
    for (int y = Y0; y < Y0 + 10 * th; y++) {
        int w = win_width(id);
        // Two neighbouring pixels are compared, the thumb's corner and its lightened face, so that
        // another edge in scheme 2 is not taken for it. The first match from above is its top.
        if (px(id, w - 21, y) == scheme(2) && px(id, w - 20, y + 1) == lit(scheme(1))) {
            s.thumb = y;
            break;
        }
    }
    return s;
}

// Repeats the length rule of Items: from item 20 the widths run 6, 12, 18, 24, 30 and start over.
// Two neighbouring tops therefore give different lists.
std::vector<int> widths_from(int first, int rows)
{
    std::vector<int> w;
    for (int i = first; i < first + rows; i++) {
        w.push_back(6 * (1 + i % 5));
    }
    return w;
}

TEST(WinListSelect, LayoutAtAStartEntry)
{
    DialogSystem ds;
    Items items(30);
    InputScript script(ds.sys.input());
    script.then([&] {
        int id = win_get_top_win(LX + 1, LY + 1);
        ASSERT_EQ(win_width(id), LW);
        // 13 * 8 + 22 = 126 pixels.
        ASSERT_EQ(win_height(id), 13 * th + 22);
        int h = 13 * th + 22;
        EXPECT_EQ(px(id, 0, 0), colorTable[0]);
        // The window's frame has scheme 2 at the top left and 3 at the lower right; the title
        // strip and the list area have them the other way round.
        EXPECT_EQ(px(id, 1, 1), scheme(2));
        EXPECT_EQ(px(id, LW - 2, h - 2), scheme(3));
        // Title strip and the centred title.
        EXPECT_EQ(px(id, 5, 5), scheme(3));
        EXPECT_EQ(px(id, LW - 6, th + 8), scheme(2));
        EXPECT_EQ(run_of(id, 0, 8, LW, scheme(4)), 24);
        EXPECT_EQ(px(id, LW / 2 - 12, 8), scheme(4));
        // Entries 20 to 29, the sixth row selected; the thumb at the bottom of its travel.
        Shown s = shown(id, 10);
        // With 30 items and 10 rows the top can be at most 20, so starting at entry 25 gives top
        // 20 and row 5.
        EXPECT_EQ(s.widths, widths_from(20, 10));
        EXPECT_EQ(s.lit_row, 5);
        // The thumb can travel 80 - 16 - 31 = 33 pixels. At the last top, 20 of 20, it has gone
        // all 33 and stands at 33 + 24 + 8 + 7 = 72; at top 0 it stands at 39.
        EXPECT_EQ(s.thumb, (10 * th - 2 * th - 31) * 20 / 20 + Y0 + th + 7);
        // List bevel and trough bevel.
        EXPECT_EQ(px(id, 5, th + 13), scheme(3));
        EXPECT_EQ(px(id, 30 + 10, Y0 + 5 * th), scheme(2));
        EXPECT_EQ(px(id, 5, Y0 + 5 * th), scheme(3));
        EXPECT_EQ(px(id, LW - 22, Y0 + th + 6), scheme(3));
    });
    script.code(13);
    EXPECT_EQ(win_list_select_at("Pick", items.data(), 30, nullptr, LX, LY, ink, 25), 25);
    EXPECT_EQ(win_get_top_win(LX + 1, LY + 1), 0);
}

TEST(WinListSelect, KeysScrollAndChoose)
{
    DialogSystem ds;
    Items items(30);
    struct Case {
        const char* name;
        int start;
        std::vector<int> codes;
        int result;
        int top;  // the first visible entry just before the last code
        int row;
    };
    // A start up to 20 becomes the top entry with row 0 selected; one outside the list counts as
    // 0. From 0, nine downs reach row 9 and the tenth scrolls, so the result is 1 + 9 = 10. End
    // shows the last page but selects its first row, hence 20 and not 29. After 'd' moves to 3,
    // 'c' finds 2 although item 28 also starts with it, so the search begins at the front. Code
    // 512 + r selects row r, while 1024 + r chooses what is already selected, whatever r is.
    const Case cases[] = {
        {"escape", 3, {27}, -1, 3, 0},
        {"start out of range", 30, {13}, 0, 0, 0},
        {"negative start", -4, {13}, 0, 0, 0},
        {"down stops at the last entry", 25, {336, 336, 336, 336, 336, 336, 13}, 29, 20, 9},
        {"down scrolls at the last row", 0, {336, 336, 336, 336, 336, 336, 336, 336, 336, 336, 13}, 10, 1, 9},
        {"up at row 0 scrolls", 12, {328, 328, 13}, 10, 10, 0},
        {"up at the top does nothing", 0, {328, 13}, 0, 0, 0},
        {"end then home", 0, {335, 327, 13}, 0, 0, 0},
        {"end", 2, {335, 13}, 20, 20, 0},
        {"page down twice stops at count - n", 0, {337, 337, 337, 13}, 20, 20, 0},
        {"page up", 0, {335, 329, 13}, 10, 10, 0},
        {"letter in either case", 0, {'p', 13}, 15, 15, 0},
        {"letter near the end", 0, {'d', 'c', 13}, 2, 2, 0},
        {"row enter then row click", 0, {512 + 3, 1024 + 3}, 3, 0, 3},
        {"row click without entering", 4, {1024 + 7}, 4, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputScript script(ds.sys.input());
        // The last code ends the dialog, so it is held back until the list has been inspected. A
        // case therefore needs at least one code.
        for (size_t i = 0; i + 1 < c.codes.size(); i++) {
            script.code(c.codes[i]);
        }
        script.idle().then([&] {
            Shown s = shown(win_get_top_win(LX + 1, LY + 1), 10);
            EXPECT_EQ(s.widths, widths_from(c.top, 10));
            EXPECT_EQ(s.lit_row, c.row);
            // The division drops the fraction: top 1 gives 33 / 20 = 1 and the thumb at 40, top 10
            // gives 16 and 55.
            EXPECT_EQ(s.thumb, (10 * th - 2 * th - 31) * c.top / 20 + Y0 + th + 7);
        });
        script.code(c.codes.back());
        EXPECT_EQ(win_list_select_at("Pick", items.data(), 30, nullptr, LX, LY, ink, c.start), c.result);
        EXPECT_EQ(script.overruns(), 0);
    }
}

TEST(WinListSelect, ScrollingRefillsTheWholeListArea)
{
    // The list area is (5, y0 - 2) sized (lw + 6) x (n th + 2): the first drawing lays the bevel over its sides,
    // a scroll fills it again, sides included.
    DialogSystem ds;
    Items items(30);
    InputScript script(ds.sys.input());
    // Kept outside the lambdas because the second check uses the window found by the first.
    int id = -1;
    script.then([&] {
        id = win_get_top_win(LX + 1, LY + 1);
        EXPECT_EQ(px(id, 5, Y0), scheme(3));
        EXPECT_EQ(px(id, 30 + 10, Y0), scheme(2));
    });
    // Start 12 puts the selection at row 0, so this up scrolls the list to 11 and does not merely
    // move the selection.
    script.code(328);
    script.idle().then([&] {
        // The area starts at y 22 and is 82 high, so 22 and 103 are its first and last rows; x 5
        // and 40 are its first and last columns.
        EXPECT_EQ(px(id, 5, Y0 - 2), scheme(1));
        EXPECT_EQ(px(id, 5, Y0 + 10 * th - 1), scheme(1));
        EXPECT_EQ(px(id, 30 + 10, Y0), scheme(1));
        EXPECT_EQ(px(id, 5, th + 13), scheme(3)); // above the area the bevel stays
    });
    script.code(27);
    EXPECT_EQ(win_list_select_at("Pick", items.data(), 30, nullptr, LX, LY, ink, 12), -1);
}

TEST(WinListSelect, ShortListDoesNotScroll)
{
    DialogSystem ds;
    Items items(3);
    InputScript script(ds.sys.input());
    // Three items fit in ten rows, so paging, End and Home leave the top at 0. Four downs stop at
    // the last item, and entering the blank row 7 does not select it.
    script.codes({337, 335, 'c', 329, 327, 336, 336, 336, 336, 512 + 7}).idle().then([&] {
        // The widest of the three items is 18 pixels, so the default of 30 would scan past the
        // list.
        Shown s = shown(win_get_top_win(LX + 1, LY + 1), 10, 18);
        EXPECT_EQ(s.widths, (std::vector<int>{6, 12, 18, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(s.thumb, Y0 + th + 7);
        EXPECT_EQ(s.lit_row, 2);
    });
    script.code(13);
    EXPECT_EQ(win_list_select("Pick", items.data(), 3, nullptr, LX, LY, ink), 2);
    EXPECT_EQ(script.overruns(), 0);
}

TEST(WinListSelect, MouseRowsTroughAndDone)
{
    DialogSystem ds;
    Items items(30);
    {
        // Entering row 2 selects it; the press chooses it.
        InputScript script(ds.sys.input());
        // Row 2 covers y 40 to 47 in the window, and the pointer goes to 43. The move alone
        // selects the row, which the press needs, as it chooses the selection.
        script.move(LX + 10, LY + Y0 + 2 * th + 3).idle().press(true);
        EXPECT_EQ(win_list_select("Pick", items.data(), 30, nullptr, LX, LY, ink), 2);
        // The dialog closed on the press with the button still down; releasing it keeps the next
        // script from starting with a held button.
        ds.sys.press(false);
    }
    {
        // Below the thumb the trough pages down; then Enter on the row that stayed selected.
        InputScript script(ds.sys.input());
        // The point is 30 below the top of the thumb at 39. One page moves the top from 0 to 10
        // and the selection stays in row 0, so Enter returns 10.
        script.click(LX + LW - 15, LY + Y0 + th + 7 + 30).code(13);
        EXPECT_EQ(win_list_select("Pick", items.data(), 30, nullptr, LX, LY, ink), 10);
    }
    {
        // The down arrow, then "Done".
        InputScript script(ds.sys.input());
        // One click moves the selection from entry 0 to 1, which code 13 then returns.
        script.click(LX + LW - 22, LY + Y0 + 10 * th - th - 3).code(13);
        EXPECT_EQ(win_list_select("Pick", items.data(), 30, nullptr, LX, LY, ink), 1);
    }
    {
        InputScript script(ds.sys.input());
        // This button closes the list without choosing: the result is -1, as for Escape, though
        // entry 0 is selected.
        script.click(LX + LW / 2 - 30, LY + 12 * th + 10);
        EXPECT_EQ(win_list_select("Pick", items.data(), 30, nullptr, LX, LY, ink), -1);
        EXPECT_EQ(script.overruns(), 0);
    }
}

// Global because the callback is a plain function pointer and its lambda can capture nothing; the
// test clears it first.
std::vector<int> chosen;
char** chosen_items;

TEST(WinListSelect, CallbackKeepsTheListOpen)
{
    DialogSystem ds;
    Items items(30);
    chosen.clear();
    InputScript script(ds.sys.input());
    // With a callback, Enter reports the entry and the loop goes on: 25, then 26 after one down.
    // Escape must end it, so the return value is -1 and the choices are known just through the
    // callback.
    script.codes({13, 336, 13, 27});
    auto callback = [](char** list, int index) {
        chosen_items = list;
        chosen.push_back(index);
    };
    EXPECT_EQ(win_list_select_at("Pick", items.data(), 30, callback, LX, LY, ink, 25), -1);
    EXPECT_EQ(chosen, (std::vector<int>{25, 26}));
    EXPECT_EQ(chosen_items, items.data());
    EXPECT_EQ(script.overruns(), 0);
}

TEST(WinListSelect, FailsWithoutAWindow)
{
    DialogSystem ds;
    Items items(3);
    // 200 characters are 1200 pixels, too wide as an item and as a title.
    std::string wide(200, 'w');
    char* too_wide[] = {wide.data()};
    EXPECT_EQ(win_list_select("Pick", too_wide, 1, nullptr, 0, 0, ink), -1);
    EXPECT_EQ(win_list_select(wide.c_str(), items.data(), 3, nullptr, 0, 0, ink), -1);
    // A null list is refused when the count says it has items; with a count of 0 it opens an empty
    // dialog.
    EXPECT_EQ(win_list_select("Pick", nullptr, 3, nullptr, 0, 0, ink), -1);
    EXPECT_EQ(win_list_select("Pick", items.data(), -1, nullptr, 0, 0, ink), -1);
}

} // namespace
} // namespace drovane

namespace drovane {
namespace {

TEST(WinInputStr, StaysInsideASmallWindow)
{
    DialogSystem ds;
    // The window is 20 by 10, room for three whole characters across and one line of text.
    int id = win_add(10, 10, 20, 10, 0x100, 0);
    ASSERT_NE(id, -1);
    struct Case {
        int x, y;
    };
    // The positions are one where the text runs off the right edge, one before the origin, the
    // last pixel inside, and one far outside. Drawing must be clipped in each, while editing works
    // the same.
    for (const Case& c : {Case{15, 5}, Case{-30, -30}, Case{19, 9}, Case{100000, 100000}}) {
        InputScript script(ds.sys.input());
        // With a maximum of 10, eight characters leave room for a and b; c and d are dropped and
        // backspace removes b, leaving "longtexta".
        script.codes({'a', 'b', 'c', 'd', 8, 13});
        char buf[12] = "longtext";
        EXPECT_EQ(win_input_str(id, buf, 10, c.x, c.y, 0x104, 0x101), 0);
        EXPECT_STREQ(buf, "longtexta");
    }
    char buf[4] = "";
    // No window has the identifier id + 1, so this fails before reading input, as the null buffer
    // below does.
    EXPECT_EQ(win_input_str(id + 1, buf, 2, 0, 0, 0x104, 0x101), -1);
    EXPECT_EQ(win_input_str(id, nullptr, 2, 0, 0, 0x104, 0x101), -1);
    win_delete(id);
}

TEST(WinListSelect, EmptyListsAndMissingItems)
{
    DialogSystem ds;
    {
        InputScript script(ds.sys.input());
        // Enter, down, a letter and both row codes find nothing to select or choose, and the
        // dialog stays open until Escape.
        script.codes({13, 336, 'a', 512, 1024, 27});
        EXPECT_EQ(win_list_select("Empty", nullptr, 0, nullptr, LX, LY, ink), -1);
        EXPECT_EQ(script.overruns(), 0);
    }
    {
        // A missing item reads as an empty one (a separator) and can still be chosen.
        char a[] = "alpha";
        char* items[] = {a, nullptr, a};
        InputScript script(ds.sys.input());
        // One down moves from entry 0 to the null one, which is neither skipped nor refused: Enter
        // returns its index, 1. The title is null here as well.
        script.codes({336, 13});
        EXPECT_EQ(win_list_select(nullptr, items, 3, nullptr, LX, LY, ink), 1);
    }
}

} // namespace
} // namespace drovane
