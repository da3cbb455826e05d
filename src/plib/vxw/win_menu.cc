// Menu bars and pull-downs of windows, and the timed-message settings.
#include "plib/vxw/win_menu.h"

#include "fps_limiter.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/input.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "plib/vxw/win_debug.h"
#include "plib/vxw/win_internal.h"

namespace drovane {

// The bar whose pull-down is open, so a pull-down never opens another from inside its loop.
static MenuBar* curr_menu;

static unsigned int tm_persistence = 3000;
// VXW_intr_init and VXW_intr_exit both set this to 0 and tm_kill to -1, so the pair means that
// nothing is queued.
static int tm_add;
static int tm_kill = -1;
// Holds until VXW_intr_init picks 10 or 16 by screen height.
static int tm_text_y = 10;

// Every check comes before the allocation, so a refused call leaves the window as it was. On
// success the window holds the bar through w->menu, and win_delete_menu_bar frees it.
int win_register_menu_bar(int win, int x, int y, int width, int height, int border_color, int background_color)
{
    if (!VXW_win_init_flag) {
        return -1;
    }
    Window* w = VXW_find(win);
    if (w == nullptr || w->buf == nullptr || w->menu != nullptr) {
        return -1;
    }
    // The size is compared with the room left rather than adding x and width, which could
    // overflow. In a window 640 wide with x 600, a width of 40 passes and 41 is refused.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || width > w->width - x || height > w->height - y) {
        return -1;
    }
    MenuBar* bar = static_cast<MenuBar*>(mem_malloc(sizeof(MenuBar)));
    if (bar == nullptr) {
        return -1;
    }
    *bar = MenuBar{};
    bar->win = win;
    // The edges are inclusive, hence the -1: x 10 with width 100 gives right 109.
    bar->rect = Rect{x, y, x + width - 1, y + height - 1};
    bar->pulldown_count = 0;
    bar->border_color = border_color;
    bar->background_color = background_color;
    w->menu = bar;
    win_fill(win, x, y, width, height, background_color);
    win_box(win, x, y, x + width - 1, y + height - 1, border_color);
    return 0;
}

// Only the items pointer is stored, so the caller's array and strings must outlive the bar. The
// new pull-down's index is the count before the call, and VXW_process_menu takes that index.
int win_register_menu_pulldown(int win, int x, const char* title, int key_code, int item_count, char** items,
                               int foreground_color, int background_color)
{
    if (!VXW_win_init_flag || title == nullptr) {
        return -1;
    }
    Window* w = VXW_find(win);
    if (w == nullptr || w->menu == nullptr) {
        return -1;
    }
    MenuBar* bar = w->menu;
    if (bar->pulldown_count >= MENU_PULLDOWN_MAX) {
        return -1;
    }
    int th = text_height();
    int tw = text_width(title);
    int tx = bar->rect.left + x;
    // Centres the title between the inclusive edges: top 0, bottom 19 and a text height of 10 give
    // row 4.
    int ty = (bar->rect.top + bar->rect.bottom - th) / 2;
    // The button is made before the bar is touched, so a failure here leaves no half-filled entry.
    if (win_register_button(win, tx, ty, tw, th, -1, -1, key_code, -1, nullptr, nullptr, nullptr, 0) == -1) {
        return -1;
    }
    win_print(win, title, 0, tx, ty, bar->border_color | TEXT_NO_FILL);
    MenuPulldown& pd = bar->pulldowns[bar->pulldown_count];
    pd.rect = Rect{tx, ty, tx + tw - 1, ty + th - 1};
    pd.key_code = key_code;
    pd.item_count = item_count;
    pd.items = items;
    pd.foreground_color = foreground_color;
    pd.background_color = background_color;
    // Raised last, once every field of the entry is set.
    bar->pulldown_count++;
    return 0;
}

void win_delete_menu_bar(int win)
{
    if (!VXW_win_init_flag) {
        return;
    }
    Window* w = VXW_find(win);
    if (w == nullptr || w->menu == nullptr) {
        return;
    }
    MenuBar* bar = w->menu;
    // Must run before the bar is freed, since the area comes from its rectangle. The +1 turns
    // inclusive edges back into a size: 10 to 109 is 100 wide.
    win_fill(win, bar->rect.left, bar->rect.top, bar->rect.right - bar->rect.left + 1,
             bar->rect.bottom - bar->rect.top + 1, w->color);
    mem_free(bar);
    // Registration refuses a window that has a bar, so clearing this lets a new one be added.
    w->menu = nullptr;
}

int win_width_needed(char** items, int count)
{
    int widest = 0;
    if (items == nullptr) {
        return 0;
    }
    for (int i = 0; i < count; i++) {
        // Null entries are skipped and add no width, though create_pull_down still reserves a row
        // for them.
        if (items[i] != nullptr) {
            int w = text_width(items[i]);
            if (w > widest) {
                widest = w;
            }
        }
    }
    return widest;
}

int create_pull_down(char** items, int count, int x, int y, int foreground_color, int background_color, Rect* out)
{
    if (count < 0 || (items == nullptr && count > 0)) {
        return -1;
    }
    int th = text_height();
    int w = win_width_needed(items, count);
    // Worked out in 64 bits so a huge count cannot overflow before the limit is tested. The 16 is
    // 8 pixels above and 8 below the rows: 5 items of height 10 need 66.
    long long height = static_cast<long long>(count) * th + 16;
    if (height > 0x7FFF) {
        return -1;
    }
    // The 4 extra columns leave two on each side of the text for the two frames.
    int id = win_add(x, y, w + 4, static_cast<int>(height), background_color, WIN_MODAL | WIN_ON_TOP);
    if (id == -1) {
        return -1;
    }
    win_text(id, items, count, w, 2, 8, foreground_color);
    // The outer frame lies on the window's last column and row, w + 3 and count * th + 15. The
    // second frame sits one pixel inside it.
    win_box(id, 0, 0, w + 3, count * th + 15, colorTable[0]);
    win_box(id, 1, 1, w + 2, count * th + 14, foreground_color);
    win_draw(id);
    if (out != nullptr) {
        win_get_rect(id, out);
    }
    return id;
}

// A modal window that nothing closed would stop all dispatch below it: the pull-down stays until
// Escape, Enter or the next press of the left button, then goes.
static void run_pull_down(int id)
{
    for (;;) {
        sharedFpsLimiter.mark();
        int code = get_input();
        renderPresent();
        sharedFpsLimiter.throttle();
        // The buttons are looked at only when the code reports a mouse event, so a button already
        // held down does not close the pull-down by itself.
        bool pressed = code == INPUT_MOUSE && (mouse_get_buttons() & MOUSE_EVENT_LEFT_BUTTON_DOWN) != 0;
        if (code == 27 || code == 13 || pressed) {
            break;
        }
    }
    // The window goes first, then the waiting input is dropped so that leftovers from the closing
    // key or press do not reach the next reader.
    win_delete(id);
    flush_all_input();
}

int VXW_process_menu(MenuBar* bar, int index)
{
    if (curr_menu != nullptr || bar == nullptr || index < 0 || index >= bar->pulldown_count) {
        return -1;
    }
    Rect wr;
    if (win_get_rect(bar->win, &wr) == -1) {
        return -1;
    }
    curr_menu = bar;
    const MenuPulldown& pd = bar->pulldowns[index];
    // Title and bar rectangles are relative to the window, so its screen corner is added. The
    // pull-down starts on the row under the bar: window top 100 and bar bottom 19 give 120.
    int id = create_pull_down(pd.items, pd.item_count, wr.left + pd.rect.left, wr.top + bar->rect.bottom + 1,
                              pd.foreground_color, pd.background_color, nullptr);
    if (id != -1) {
        run_pull_down(id);
    }
    // Cleared even when the window could not be created, otherwise every later call would be
    // refused.
    curr_menu = nullptr;
    return -1;
}

int win_pull_down(char** items, int count, int x, int y, int color)
{
    if (!VXW_win_init_flag) {
        return -1;
    }
    int id = create_pull_down(items, count, x, y, color, 0x101, nullptr);
    if (id != -1) {
        run_pull_down(id);
    }
    return -1;
}

// No operation posts a timed message, so the watcher has nothing to expire.
static void tm_watch_msgs()
{
}

void VXW_intr_init()
{
    VXW_debug_win_forget();
    tm_persistence = 3000;
    tm_add = 0;
    tm_kill = -1;
    // A screen 480 or more high gives 16, since 479 > 478; one of 479 gives 10.
    tm_text_y = win_screen_height() - 1 > 478 ? 16 : 10;
}

void VXW_intr_exit()
{
    VXW_debug_win_forget();
    remove_bk_process(tm_watch_msgs);
    // No message is ever posted, so none is pending.
    tm_kill = -1;
    tm_add = 0;
}

void win_timed_msg_defaults(unsigned int milliseconds)
{
    // Lasts until the next VXW_intr_init, which puts 3000 back.
    tm_persistence = milliseconds;
}

unsigned int win_timed_msg_persistence()
{
    return tm_persistence;
}

int win_timed_msg_text_y()
{
    return tm_text_y;
}

} // namespace drovane
