// Window refresh: only visible pieces reach the screen, never over a window above nor over the cursor.
#include <gtest/gtest.h>

#include <vector>

#include "plib/vxw/mouse.h"
#include "plib/vxw/win.h"
#include "support/win_fixture.h"

namespace drovane {
namespace {

using test::WinSystem;

// Rect edges are inclusive, so a window 100 pixels wide at 100 ends at 199; the expected
// rectangles below are written that way.
bool same(const Rect& a, const Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(WinRefresh, ACoveredWindowCopiesNothing)
{
    WinSystem sys;
    // Columns and rows 100 to 149 lie wholly inside the 90 to 169 of the window above, so no piece
    // remains to be copied.
    int lower = win_add(100, 100, 50, 50, 3, 0);
    win_add(90, 90, 80, 80, 4, 0);
    // Clearing the log after the set-up leaves only the copies that the next call makes.
    sys.blits().clear();
    win_draw(lower);
    EXPECT_TRUE(sys.blits().empty());
}

TEST(WinRefresh, PiecesAroundAWindowAboveComeTopBottomLeftRight)
{
    WinSystem sys;
    int lower = win_add(100, 100, 100, 100, 3, 0);
    win_add(130, 130, 40, 40, 4, 0);
    sys.blits().clear();
    win_draw(lower);
    // The upper window covers 130 to 169 both ways. The strips above and below it take the full
    // width, and the side pieces only its rows, so no pixel is copied twice.
    const Rect expected[] = {
        {100, 100, 199, 129},
        {100, 170, 199, 199},
        {100, 130, 129, 169},
        {170, 130, 199, 169},
    };
    ASSERT_EQ(sys.blits().size(), 4u);
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(same(sys.blits()[i].rect, expected[i])) << i;
        // The pitch is the width of the lower window's buffer, not of the piece: the third piece
        // is 30 wide and still has 100.
        EXPECT_EQ(sys.blits()[i].src_pitch, 100);
        EXPECT_EQ(sys.blits()[i].src_height, 1);
    }
    EXPECT_EQ(sys.screen().get(100, 100), 3);
    // Still 0, because the upper window was never drawn and the lower one must not write there.
    EXPECT_EQ(sys.screen().get(150, 150), 0);

    // A hidden window above does not count.
    win_hide(win_get_top_win(150, 150));
    // Hiding a window repaints what lay under it, so those copies are dropped before counting.
    sys.blits().clear();
    win_draw(lower);
    ASSERT_EQ(sys.blits().size(), 1u);
    EXPECT_TRUE(same(sys.blits()[0].rect, Rect{100, 100, 199, 199}));
}

TEST(WinRefresh, DrawRectTakesWindowCoordinatesAndStaysInTheWindow)
{
    WinSystem sys;
    int w = win_add(100, 100, 50, 50, 3, 0);
    sys.blits().clear();
    // Shifted by the window's origin this is 110, 120, 300, 129; the right edge is then cut to the
    // window's last column, 149.
    Rect r{10, 20, 200, 29};
    win_draw_rect(w, &r);
    ASSERT_EQ(sys.blits().size(), 1u);
    EXPECT_TRUE(same(sys.blits()[0].rect, Rect{110, 120, 149, 129}));
}

TEST(WinRefresh, TheScreenWindowIsPaintedInTheBackgroundColour)
{
    WinSystem sys;
    // Covers rows 0 to 239, which leaves window 0 visible only from row 240 down.
    win_add(0, 0, 640, 240, 3, 0);
    sys.blits().clear();
    win_set_bk_color(9);
    // An empty log would let the loop below pass without checking anything.
    ASSERT_FALSE(sys.blits().empty());
    for (const test::BlitCall& call : sys.blits()) {
        EXPECT_GE(call.rect.top, 240);
        // Here the source height matches the rows of the piece, whereas the copies of an ordinary
        // window above report 1.
        EXPECT_EQ(call.src_height, call.rect.bottom - call.rect.top + 1);
    }
    EXPECT_EQ(sys.screen().get(10, 300), 9);
    EXPECT_EQ(sys.screen().get(10, 10), 0);
}

TEST(WinRefresh, TheCursorIsNeverPaintedOver)
{
    WinSystem sys;
    int w = win_add(100, 100, 100, 100, 3, 0);
    sys.move(150, 150);
    Rect cursor;
    mouse_get_rect(&cursor);
    int draws = sys.cursor_draws();
    // 200 differs from the window's colour 3, so a pixel that the draw left alone can be
    // recognised.
    for (auto& p : sys.screen().pixels) {
        p = 200;
    }
    win_draw(w);
    EXPECT_EQ(sys.screen().get(cursor.left, cursor.top), 200);
    EXPECT_EQ(sys.screen().get(cursor.right, cursor.bottom), 200);
    // One pixel outside the cursor's rectangle the window is painted, so the gap is no larger than
    // the cursor.
    EXPECT_EQ(sys.screen().get(cursor.left - 1, cursor.top), 3);
    EXPECT_EQ(sys.screen().get(cursor.right + 1, cursor.bottom), 3);
    EXPECT_GT(sys.cursor_draws(), draws);  // and the cursor was drawn again on top

    // Away from the cursor, nothing redraws it.
    sys.move(400, 400);
    // The count is taken again after the move, so that drawing the cursor at its new place is not
    // blamed on win_draw.
    draws = sys.cursor_draws();
    win_draw(w);
    EXPECT_EQ(sys.cursor_draws(), draws);
}

TEST(WinRefresh, ComposingIntoABufferIgnoresTheCursor)
{
    WinSystem sys;
    int w = win_add(100, 100, 20, 20, 3, 0);
    sys.move(110, 110);
    // 30 x 30 pixels, five more than the window on each side. Element (x, y) of the buffer is
    // screen point (95 + x, 95 + y), so index 15 * 30 + 15 is (110, 110).
    Rect r{95, 95, 124, 124};
    std::vector<unsigned char> out(30 * 30, 200);
    VXW_win_refresh(VXW_find(w), &r, out.data());
    EXPECT_EQ(out[15 * 30 + 15], 3);  // under the cursor
    EXPECT_EQ(out[0], 200);           // outside the window
}

TEST(WinRefresh, MouseBufferShowsTheWindowsUnderTheCursor)
{
    WinSystem sys;
    win_set_bk_color(9);
    win_add(100, 100, 20, 20, 3, 0);
    // The window ends at 119, so the cursor's rectangle straddles its corner and both colours must
    // appear in the buffer.
    sys.move(118, 118);
    Rect cursor;
    mouse_get_rect(&cursor);
    int width = cursor.right - cursor.left + 1;
    std::vector<unsigned char> under(static_cast<size_t>(width) * (cursor.bottom - cursor.top + 1), 200);
    win_get_mouse_buf(under.data());
    EXPECT_EQ(under[0], 3);                     // (117, 117): the window
    EXPECT_EQ(under[4 * width + 4], 9);         // (121, 121): nothing but window 0
}

TEST(WinRefresh, ScreenBufferModeComposesTransparentWindows)
{
    {
        // Without a screen buffer the mode cannot be switched on: a transparent window draws plainly.
        WinSystem sys;
        win_buffering(true);
        int t = win_add(10, 10, 10, 10, 0, WIN_TRANSPARENT);
        // Columns 0 to 4 get colour 4 and the rest stay 0. On the screen, x = 12 is column 2 and x
        // = 17 is column 7.
        win_fill(t, 0, 0, 5, 10, 4);
        win_draw(t);
        EXPECT_EQ(sys.screen().get(17, 15), 0);
        EXPECT_EQ(sys.screen().get(12, 15), 4);
        sys.blits().clear();
    }
    WinSystem sys(0x1);
    ASSERT_EQ(sys.init_result(), 0);
    win_buffering(true);
    int below = win_add(10, 10, 10, 10, 6, 0);
    int t = win_add(10, 10, 10, 10, 0, WIN_TRANSPARENT);
    win_fill(t, 0, 0, 5, 10, 4);
    win_draw(below);
    sys.blits().clear();
    win_draw(t);
    // With buffering on, drawing a transparent window by itself copies nothing to the screen; the
    // refresh of its area below does.
    EXPECT_TRUE(sys.blits().empty());

    Rect r;
    win_get_rect(t, &r);
    win_refresh_all(&r);
    EXPECT_EQ(sys.screen().get(12, 15), 4);
    // Column 7 of the transparent window holds 0, so the 6 of the window below shows through.
    EXPECT_EQ(sys.screen().get(17, 15), 6);
}

// Kept outside the test so that the lambda can count without capturing anything.
static int custom_copies;

TEST(WinRefresh, TransparentCopyFunctionsOnlyForTransparentWindows)
{
    WinSystem sys(0x1);
    win_buffering(true);
    auto custom = [](unsigned char*, int, int, int, unsigned char*, int) { custom_copies++; };
    int plain = win_add(10, 10, 10, 10, 6, 0);
    int t = win_add(30, 30, 10, 10, 0, WIN_TRANSPARENT);
    win_set_trans_b2b(plain, custom);
    win_set_trans_b2b(t, custom);
    custom_copies = 0;
    Rect all{0, 0, 639, 479};
    win_refresh_all(&all);
    // A call for the plain window as well would make this 2.
    EXPECT_EQ(custom_copies, 1);
    // The custom function writes no pixels, so this 6 shows that the plain window went through the
    // ordinary copy.
    EXPECT_EQ(sys.screen().get(15, 15), 6);

    // Passing null takes the custom function out of use again.
    win_set_trans_b2b(t, nullptr);
    custom_copies = 0;
    win_refresh_all(&all);
    EXPECT_EQ(custom_copies, 0);
}

} // namespace
} // namespace drovane
