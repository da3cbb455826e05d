// Window refresh: copies the parts of a window that are really visible (not under a visible window
// above, not under the cursor) to the screen, the screen buffer or a caller's buffer.
#include "plib/vxw/button.h"
#include "plib/vxw/win.h"
#include "plib/vxw/win_internal.h"

namespace drovane {

// Tells output meant for the display from a copy into a caller's buffer. Only the first kind
// leaves out the cursor's area, is blitted from screen_buffer when buffering, and shows the mouse
// again.
static bool to_screen(const unsigned char* dest)
{
    return dest == nullptr || dest == screen_buffer;
}

// Starts with the part of rect inside the window, cuts away what covers it, then copies each
// remaining piece. rect is in screen coordinates, and a non-null dest receives it with rect's own
// width as the row length.
void VXW_win_refresh(Window* w, const Rect* rect, unsigned char* dest)
{
    if (!VXW_win_init_flag || w == nullptr || rect == nullptr) {
        return;
    }
    if ((w->flags & WIN_HIDDEN) != 0) {
        return;
    }
    // A transparent window is blended over what screen_buffer already holds, so with buffering on
    // it is drawn only in a full refresh, after the windows below it.
    if (buffering && (w->flags & WIN_TRANSPARENT) != 0 && !doing_refresh_all) {
        return;
    }

    rectdata* list = rect_malloc();
    if (list == nullptr) {
        return;
    }
    list->next = nullptr;
    if (rect_inside_bound(&w->rect, rect, &list->rect) == -1) {
        rect_free(list);
        return;
    }

    // Taken from the whole requested rectangle, not the clipped piece: 10 to 29 gives rows of 20.
    int dest_pitch = rect->right - rect->left + 1;

    // Only windows higher in the stack can cover this one. The list becomes null once nothing is
    // left to show, which ends the loop.
    for (int pos = window_index[w->id] + 1; pos < num_windows && list != nullptr; pos++) {
        Window* above = window[pos];
        if ((above->flags & WIN_HIDDEN) != 0) {
            continue;
        }
        // In a buffered full refresh a transparent window hides nothing, so the windows under it
        // must be painted there for it to blend with.
        if (buffering && (above->flags & WIN_TRANSPARENT) != 0 && doing_refresh_all) {
            continue;
        }
        rect_clip_list(&list, &above->rect);
    }

    // The cursor's area is cut out so that the copy does not paint over it. A caller's buffer gets
    // that area too, which win_get_mouse_buf depends on.
    if (list != nullptr && to_screen(dest) && !mouse_hidden()) {
        Rect cursor;
        mouse_get_rect(&cursor);
        rect_clip_list(&list, &cursor);
    }

    int screen_pitch = win_screen_width();

    while (list != nullptr) {
        Rect r = list->rect;
        int width = r.right - r.left + 1;
        int height = r.bottom - r.top + 1;

        // Window 0 is painted as plain bk_color from a temporary block, without reading its
        // buffer. If the block cannot be allocated the piece is skipped, but its list node is
        // still freed below.
        if (w->id == 0) {
            unsigned char* block = static_cast<unsigned char*>(
                mem_malloc(static_cast<size_t>(width) * static_cast<size_t>(height)));
            if (block != nullptr) {
                buf_fill(block, width, height, width, bk_color);
                if (dest != nullptr) {
                    // The piece is placed relative to rect. With rect at left 10, top 20 and 20
                    // wide, a piece at left 12, top 21 starts at offset 1 * 20 + 2 = 22.
                    buf_to_buf(block, width, height, width,
                               dest + (r.top - rect->top) * dest_pitch + (r.left - rect->left), dest_pitch);
                } else if (buffering) {
                    buf_to_buf(block, width, height, width, screen_buffer + r.top * screen_pitch + r.left,
                               screen_pitch);
                } else {
                    scr_blit(block, width, height, 0, 0, width, height, r.left, r.top);
                }
                mem_free(block);
            }
        } else {
            // Runs before the copy, so whatever it changes in the window's buffer goes out with
            // this piece.
            VXW_button_refresh(w, &r);
            unsigned char* src = w->buf + (r.top - w->rect.top) * w->width + (r.left - w->rect.left);
            if (dest != nullptr) {
                buf_to_buf(src, width, height, w->width,
                           dest + (r.top - rect->top) * dest_pitch + (r.left - rect->left), dest_pitch);
            } else if (buffering) {
                unsigned char* dst = screen_buffer + r.top * screen_pitch + r.left;
                if ((w->flags & WIN_TRANSPARENT) != 0) {
                    w->trans_b2b(src, width, height, w->width, dst, screen_pitch);
                } else {
                    buf_to_buf(src, width, height, w->width, dst, screen_pitch);
                }
            } else {
                scr_blit(src, w->width, 1, 0, 0, width, height, r.left, r.top);
            }
        }

        rectdata* next = list->next;
        // With buffering on, the piece has so far reached only screen_buffer; this puts it on the
        // display.
        if (buffering && to_screen(dest)) {
            scr_blit(screen_buffer + r.top * screen_pitch + r.left, screen_pitch, height, 0, 0, width, height,
                     r.left, r.top);
        }
        rect_free(list);
        list = next;
    }

    // Skipped during a full refresh, where win_refresh_all does it once after the last window.
    if (!doing_refresh_all && to_screen(dest) && !mouse_hidden()
        && mouse_in(rect->left, rect->top, rect->right, rect->bottom)) {
        mouse_show();
    }
}

void win_draw(int id)
{
    Window* w = VXW_find(id);
    if (w != nullptr) {
        VXW_win_refresh(w, &w->rect, nullptr);
    }
}

void win_draw_rect(int id, const Rect* r)
{
    Window* w = VXW_find(id);
    if (w == nullptr || r == nullptr) {
        return;
    }
    // r is relative to the window: left 5 in a window at 100 becomes 105 on screen.
    Rect moved{r->left + w->rect.left, r->top + w->rect.top, r->right + w->rect.left, r->bottom + w->rect.top};
    VXW_win_refresh(w, &moved, nullptr);
}

void win_refresh_all(Rect* r)
{
    if (!VXW_win_init_flag || r == nullptr) {
        return;
    }
    // The old value is put back at the end, so a call made inside another full refresh does not
    // end that one early.
    bool outer = doing_refresh_all;
    doing_refresh_all = true;
    // Runs from the bottom of the stack upwards, so transparent windows find the ones below
    // already drawn.
    for (int pos = 0; pos < num_windows; pos++) {
        VXW_win_refresh(window[pos], r, nullptr);
    }
    doing_refresh_all = outer;
    if (!mouse_hidden() && mouse_in(r->left, r->top, r->right, r->bottom)) {
        mouse_show();
    }
}

// Collects what the windows show under the cursor. buf needs room for the cursor's whole
// rectangle, stored with rows of exactly its width.
void win_get_mouse_buf(unsigned char* buf)
{
    if (!VXW_win_init_flag || buf == nullptr) {
        return;
    }
    Rect cursor;
    mouse_get_rect(&cursor);
    bool outer = doing_refresh_all;
    // Lets transparent windows take part while buffering, and keeps each refresh from showing the
    // mouse.
    doing_refresh_all = true;
    for (int pos = 0; pos < num_windows; pos++) {
        VXW_win_refresh(window[pos], &cursor, buf);
    }
    doing_refresh_all = outer;
}

void win_set_bk_color(int index)
{
    if (!VXW_win_init_flag) {
        return;
    }
    bk_color = index;
    win_draw(0);
}

void win_buffering(bool on)
{
    // Buffering cannot be switched on without a screen buffer, because the buffered paths write
    // straight into it.
    if (screen_buffer != nullptr) {
        buffering = on;
    }
}

void win_set_trans_b2b(int id, WinBlitFunc func)
{
    Window* w = VXW_find(id);
    if (w == nullptr || (w->flags & WIN_TRANSPARENT) == 0) {
        return;
    }
    // A null function restores the default blit, so w->trans_b2b is not left null by this call.
    w->trans_b2b = func != nullptr ? func : trans_buf_to_buf;
}

} // namespace drovane
