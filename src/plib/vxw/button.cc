// Buttons: registration, images, toggles, groups and the per-window mouse check.
#include "plib/vxw/button.h"

#include <cstring>

#include "plib/vxw/win_internal.h"

namespace drovane {

// Keeps the buttons of a window in a doubly linked list, newest first, paints their images into
// the window's buffer and turns the mouse state into event codes and callbacks. b->current holds
// the image on show, and displayed_form picks its checked or disabled variant. VXW_check_buttons
// takes one window per call and works from its last_over and last_pressed; last_button_winID links
// the calls, so that a window can finish the exit of a button in another. Callbacks may delete
// buttons and windows, so after one has run both are looked up again by identifier or left alone.
static ButtonGroup btn_grp[BUTTON_GROUP_MAX];

static bool enabled(const Button* b)
{
    return (b->flags & BUTTON_DISABLED) == 0;
}

static bool checked(const Button* b)
{
    return (b->flags & BUTTON_CHECKED) != 0;
}

static int button_width(const Button* b)
{
    // Both edges belong to the rectangle: left 10 and right 29 make 20. The result is also the row
    // length of the images and of the mask.
    return b->rect.right - b->rect.left + 1;
}

// Button rectangles are relative to their window, so a moved window needs no change in its
// buttons; the mouse test and the refresh work in screen coordinates.
static Rect screen_rect(const Window* w, const Button* b)
{
    return Rect{w->rect.left + b->rect.left, w->rect.top + b->rect.top, w->rect.left + b->rect.right,
                w->rect.top + b->rect.bottom};
}

static unsigned char* normal_image(const Button* b)
{
    return (b->flags & BUTTON_TOGGLE) != 0 && checked(b) ? b->down : b->up;
}

// The image a button really shows when asked to show `image`, given its checked and disabled state.
static unsigned char* displayed_form(const Button* b, unsigned char* image)
{
    if (image == b->up) {
        if (checked(b)) {
            if (enabled(b)) {
                return b->down;
            }
            return b->up == b->down ? b->dis_up : b->dis_down;
        }
        return enabled(b) ? b->up : b->dis_up;
    }
    // b->current may still name a disabled image after win_enable_button has cleared the flag;
    // turning it back into the live one here lets that call simply redraw current.
    if (enabled(b)) {
        if (image == b->dis_up) {
            return b->up;
        }
        if (image == b->dis_down) {
            return b->down;
        }
        if (image == b->dis_hover) {
            return b->hover;
        }
        return image;
    }
    if (image == b->down) {
        return b->dis_down;
    }
    if (image == b->hover) {
        return b->dis_hover;
    }
    return image;
}

// Copies the part of `image` inside `area` (screen coordinates) into the window buffer. The button's
// rectangle comes from callers and may reach outside the window: only the window's part is written.
static void copy_image(Window* w, Button* b, unsigned char* image, const Rect* area)
{
    if (w->buf == nullptr || image == nullptr) {
        return;
    }
    Rect br = screen_rect(w, b);
    Rect r;
    if (rect_inside_bound(&br, area, &r) == -1 || rect_inside_bound(&r, &w->rect, &r) == -1) {
        return;
    }
    int bw = button_width(b);
    // The clipped-off part of the image is skipped: in a window at x 100, a button 20 wide at x -4
    // starts at screen x 96, so its rows are copied from column 4 on, 16 pixels wide.
    unsigned char* src = image + (r.top - br.top) * bw + (r.left - br.left);
    unsigned char* dst = w->buf + (r.top - w->rect.top) * w->width + (r.left - w->rect.left);
    int width = r.right - r.left + 1;
    int height = r.bottom - r.top + 1;
    if ((b->flags & BUTTON_TRANSPARENT) != 0) {
        trans_buf_to_buf(src, width, height, bw, dst, w->width);
    } else {
        buf_to_buf(src, width, height, bw, dst, w->width);
    }
}

// Records the displayed form in b->current and shows it, through the window refresh or else in the
// window buffer alone. A clip that misses the button, or a null form, returns before current
// changes.
static void button_draw(Button* b, Window* w, unsigned char* image, bool draw_now, const Rect* clip, bool sounds)
{
    Rect r = screen_rect(w, b);
    if (clip != nullptr && rect_inside_bound(&r, clip, &r) == -1) {
        return;
    }
    unsigned char* form = displayed_form(b, image);
    if (form == nullptr) {
        return;
    }
    unsigned char* previous = b->current;
    b->current = form;
    if (draw_now) {
        VXW_win_refresh(w, &r, nullptr);
    } else {
        copy_image(w, b, form, &r);
    }
    // Sounds follow a change of picture, so drawing the same form again is silent. The codes
    // passed are the left ones, whichever mouse button was used.
    if (sounds && previous != form) {
        if (form == b->down) {
            if (b->press_sound_func != nullptr) {
                b->press_sound_func(b->id, b->left_down_code);
            }
        } else if (form == b->up) {
            if (b->release_sound_func != nullptr) {
                b->release_sound_func(b->id, b->left_up_code);
            }
        }
    }
}

Button* VXW_find_button(int id, Window** win_out)
{
    if (!VXW_win_init_flag) {
        return nullptr;
    }
    for (int pos = 0; pos < num_windows; pos++) {
        for (Button* b = window[pos]->button_list; b != nullptr; b = b->next) {
            if (b->id == id) {
                if (win_out != nullptr) {
                    *win_out = window[pos];
                }
                return b;
            }
        }
    }
    return nullptr;
}

static int button_new_id()
{
    int id = 1;
    // Takes the lowest free number: with 1, 2 and 4 in use it gives 3. A deleted button's number
    // can come back, so an identifier must not be kept past its button.
    while (VXW_find_button(id, nullptr) != nullptr) {
        id++;
    }
    return id;
}

static Button* button_create(Window* w, int x, int y, int width, int height, int enter_code, int exit_code,
                             int left_down_code, int left_up_code, unsigned char* up, unsigned char* down,
                             unsigned char* hover, int flags)
{
    Button* b = static_cast<Button*>(mem_malloc(sizeof(Button)));
    if (b == nullptr) {
        return nullptr;
    }
    if ((flags & BUTTON_TOGGLE) == 0) {
        flags &= ~(BUTTON_TOGGLE_ON_PRESS | BUTTON_NO_UNCHECK);
    }
    // Zeroed memory leaves the callbacks, the mask, the group and the disabled images null, which
    // the rest of the code reads as not set.
    std::memset(b, 0, sizeof(*b));
    b->id = button_new_id();
    b->flags = flags;
    b->rect = Rect{x, y, x + width - 1, y + height - 1};
    b->mouse_enter_code = enter_code;
    b->mouse_exit_code = exit_code;
    b->left_down_code = left_down_code;
    b->left_up_code = left_up_code;
    // Here -1 means no code; the 0 left by memset would count as a real one.
    b->right_down_code = -1;
    b->right_up_code = -1;
    b->up = up;
    b->down = down;
    b->hover = hover;

    // The new button's prev stays null, by which win_delete_button knows the head of the list.
    // Searches run from the head, so where buttons overlap the newest is hit first.
    b->next = w->button_list;
    if (b->next != nullptr) {
        b->next->prev = b;
    }
    w->button_list = b;

    if (enabled(b) && up != nullptr) {
        unsigned char* first = checked(b) && down != nullptr ? down : up;
        Rect all = screen_rect(w, b);
        copy_image(w, b, first, &all);
        b->current = first;
    }
    return b;
}

// Window 0 has no buffer to hold buttons.
static Window* button_window(int win)
{
    Window* w = VXW_find(win);
    return w != nullptr && w->buf != nullptr ? w : nullptr;
}

int win_register_button(int win, int x, int y, int width, int height, int enter_code, int exit_code,
                        int left_down_code, int left_up_code, unsigned char* up, unsigned char* down,
                        unsigned char* hover, int flags)
{
    Window* w = button_window(win);
    if (w == nullptr || width <= 0 || height <= 0) {
        return -1;
    }
    // A button without images is allowed and works as an invisible area; down or hover images
    // without an up image are refused.
    if (up == nullptr && (down != nullptr || hover != nullptr)) {
        return -1;
    }
    // The flag records that the images stay the caller's, so VXW_delete_button does not free them;
    // they must live as long as the button uses them.
    Button* b = button_create(w, x, y, width, height, enter_code, exit_code, left_down_code, left_up_code, up,
                              down, hover, flags | BUTTON_CALLER_IMAGES);
    return b != nullptr ? b->id : -1;
}

int win_register_text_button(int win, int x, int y, int enter_code, int exit_code, int left_down_code,
                             int left_up_code, const char* text, int flags)
{
    Window* w = button_window(win);
    if (w == nullptr || text == nullptr) {
        return -1;
    }
    int tw = text_width(text);
    int th = text_height();
    if (tw < 0 || th < 0) {
        return -1;
    }
    // 16 columns and 7 rows surround the text: 40 by 10 pixels of text give a button of 56 by 17.
    // The up text starts at column 8, row 3, and the down text one pixel further right and lower,
    // which makes it move when pressed.
    int bw = tw + 16;
    int bh = th + 7;
    size_t size = static_cast<size_t>(bw) * static_cast<size_t>(bh);
    unsigned char* up = static_cast<unsigned char*>(mem_malloc(size));
    unsigned char* down = static_cast<unsigned char*>(mem_malloc(size));
    if (up == nullptr || down == nullptr) {
        mem_free(up);
        mem_free(down);
        return -1;
    }

    int light = VXW_resolve_color(0x102);
    int dark = VXW_resolve_color(0x103);
    int text_color = VXW_resolve_color(0x104);
    int black = colorTable[0];

    buf_fill(up, bw, bh, bw, w->color);
    lighten_buf(up, bw, bh, bw);
    text_to_buf(up + 3 * bw + 8, text, tw, bw, text_color);
    draw_shaded_box(up, bw, 2, 2, bw - 3, bh - 3, light, dark);
    draw_shaded_box(up, bw, 1, 1, bw - 2, bh - 2, light, dark);
    draw_box(up, bw, 0, 0, bw - 1, bh - 1, black);

    buf_fill(down, bw, bh, bw, w->color);
    text_to_buf(down + 4 * bw + 9, text, tw, bw, text_color);
    // Light and dark are swapped against the up image, so the same frame looks sunken.
    draw_shaded_box(down, bw, 2, 2, bw - 3, bh - 3, dark, light);
    draw_shaded_box(down, bw, 1, 1, bw - 2, bh - 2, dark, light);
    draw_box(down, bw, 0, 0, bw - 1, bh - 1, black);

    // With the flag cleared the two buffers belong to the button and VXW_delete_button frees them.
    // Until button_create succeeds they are still owned here, hence the frees on failure.
    Button* b = button_create(w, x, y, bw, bh, enter_code, exit_code, left_down_code, left_up_code, up, down,
                              nullptr, flags & ~BUTTON_CALLER_IMAGES);
    if (b == nullptr) {
        mem_free(up);
        mem_free(down);
        return -1;
    }
    return b->id;
}

int win_register_button_disable(int id, unsigned char* up, unsigned char* down, unsigned char* hover)
{
    Button* b = VXW_find_button(id, nullptr);
    if (b == nullptr) {
        return -1;
    }
    // Stored without a redraw. On a button that owns its images, such as a text button, these
    // become its own too: VXW_delete_button frees them, so they must come from mem_malloc and not
    // be shared with another button.
    b->dis_up = up;
    b->dis_down = down;
    b->dis_hover = hover;
    return 0;
}

int win_register_button_image(int id, unsigned char* up, unsigned char* down, unsigned char* hover, bool draw)
{
    Window* w = nullptr;
    Button* b = VXW_find_button(id, &w);
    if (b == nullptr || (b->flags & BUTTON_CALLER_IMAGES) == 0) {
        return -1;
    }
    if (up == nullptr && (down != nullptr || hover != nullptr)) {
        return -1;
    }
    // The image on show keeps its role and changes its picture, so current does not go on naming
    // an image the caller may free next. A button registered without images has current and up
    // both null and takes the new up image here.
    if (b->current == b->up) {
        b->current = up;
    } else if (b->current == b->down) {
        b->current = down;
    } else if (b->current == b->hover) {
        b->current = hover;
    }
    b->up = up;
    b->down = down;
    b->hover = hover;
    if (b->current != nullptr) {
        button_draw(b, w, b->current, draw, nullptr, false);
    }
    return 0;
}

int win_register_button_func(int id, ButtonCallback enter, ButtonCallback exit, ButtonCallback left_down,
                             ButtonCallback left_up)
{
    Button* b = VXW_find_button(id, nullptr);
    if (b == nullptr) {
        return -1;
    }
    b->mouse_enter_func = enter;
    b->mouse_exit_func = exit;
    b->left_down_func = left_down;
    b->left_up_func = left_up;
    return 0;
}

int win_register_right_button(int id, int right_down_code, int right_up_code, ButtonCallback right_down,
                              ButtonCallback right_up)
{
    Button* b = VXW_find_button(id, nullptr);
    if (b == nullptr) {
        return -1;
    }
    b->right_down_code = right_down_code;
    b->right_up_code = right_up_code;
    b->right_down_func = right_down;
    b->right_up_func = right_up;
    if (right_down_code != -1 || right_up_code != -1 || right_down != nullptr || right_up != nullptr) {
        b->flags |= BUTTON_RIGHT;
    } else {
        b->flags &= ~BUTTON_RIGHT;
    }
    return 0;
}

int win_register_button_sound_func(int id, ButtonCallback press, ButtonCallback release)
{
    Button* b = VXW_find_button(id, nullptr);
    if (b == nullptr) {
        return -1;
    }
    b->press_sound_func = press;
    b->release_sound_func = release;
    return 0;
}

int win_register_button_mask(int id, unsigned char* mask)
{
    Button* b = VXW_find_button(id, nullptr);
    if (b == nullptr) {
        return -1;
    }
    // One byte per pixel in rows of the button's width, non-zero where hit accepts the pointer.
    // VXW_delete_button does not free it, so the caller keeps it alive and releases it.
    b->mask = mask;
    return 0;
}

int win_enable_button(int id)
{
    Window* w = nullptr;
    Button* b = VXW_find_button(id, &w);
    if (b == nullptr) {
        return -1;
    }
    if (!enabled(b)) {
        b->flags &= ~BUTTON_DISABLED;
        if (b->current != nullptr) {
            button_draw(b, w, b->current, true, nullptr, false);
        }
    }
    return 0;
}

int win_disable_button(int id)
{
    Window* w = nullptr;
    Button* b = VXW_find_button(id, &w);
    if (b == nullptr) {
        return -1;
    }
    if (enabled(b)) {
        b->flags |= BUTTON_DISABLED;
        if (b->current != nullptr) {
            unsigned char* image = b->current;
            if (image == b->up) {
                image = checked(b) && b->up != b->down ? b->dis_down : b->dis_up;
            } else if (image == b->down) {
                image = b->dis_down;
            } else if (image == b->hover) {
                image = b->dis_hover;
            }
            if (image != nullptr) {
                b->current = image;
                Rect r = screen_rect(w, b);
                VXW_win_refresh(w, &r, nullptr);
            }
        }
        // The pointer is on the button: its exit code is queued now and last_over cleared, so
        // VXW_check_buttons does not report the exit a second time.
        if (w->last_over == b && b->mouse_exit_code != -1) {
            VXW_add_input_buffer(b->mouse_exit_code);
            w->last_over = nullptr;
        }
    }
    return 0;
}

// Sets the checked state of a toggle from code; other buttons are left as they are. The group's
// count follows, while keeping to the group's limit is up to the caller.
int win_set_button_rest_state(int id, bool check, int options)
{
    Window* w = nullptr;
    Button* b = VXW_find_button(id, &w);
    if (b == nullptr) {
        return -1;
    }
    if ((b->flags & BUTTON_TOGGLE) == 0) {
        return 0;
    }
    int code = -1;
    bool changed = false;
    if (checked(b) && !check) {
        // Cleared before the draw, since displayed_form shows down for the up image of a checked
        // button.
        b->flags &= ~BUTTON_CHECKED;
        if ((options & BUTTON_REST_NO_DRAW) == 0) {
            button_draw(b, w, b->up, true, nullptr, false);
        }
        if (b->group != nullptr && b->group->checked > 0) {
            b->group->checked--;
        }
        code = b->left_up_code;
        changed = true;
    } else if (!checked(b) && check) {
        b->flags |= BUTTON_CHECKED;
        if ((options & BUTTON_REST_NO_DRAW) == 0) {
            button_draw(b, w, b->down, true, nullptr, false);
        }
        if (b->group != nullptr) {
            b->group->checked++;
        }
        code = b->left_down_code;
        changed = true;
    }
    if (changed && (options & BUTTON_REST_QUEUE_CODE) != 0 && code != -1) {
        VXW_add_input_buffer(code);
    }
    return 0;
}

// Runs a callback of a click without the mouse. The callback may delete the button, so the caller
// looks it up again afterwards.
static void press_release_event(Button* b, ButtonCallback func, int code)
{
    if (func != nullptr && enabled(b)) {
        // Read before the call, as b may be gone after it.
        bool keep = (b->flags & BUTTON_KEEP_CODE) != 0;
        func(b->id, code);
        if (keep && code != -1) {
            VXW_add_input_buffer(code);
        }
    } else if (code != -1) {
        VXW_add_input_buffer(code);
    }
}

// Plays a click without changing the checked state. When the press callback deletes the button,
// the click still counts as done and gives 0.
int win_button_press_and_release(int id)
{
    Window* w = nullptr;
    Button* b = VXW_find_button(id, &w);
    if (b == nullptr) {
        return -1;
    }
    if (b->down != nullptr) {
        button_draw(b, w, b->down, true, nullptr, true);
    }
    press_release_event(b, b->left_down_func, b->left_down_code);

    b = VXW_find_button(id, &w);
    if (b == nullptr) {
        return 0;
    }
    if (b->up != nullptr) {
        button_draw(b, w, normal_image(b), true, nullptr, true);
    }
    press_release_event(b, b->left_up_func, b->left_up_code);
    return 0;
}

// Takes the button out of its group and closes the gap: from A, B, C without B it leaves A, C, a
// count of 2 and a null third slot.
static void group_remove(Button* b)
{
    ButtonGroup* g = b->group;
    if (g == nullptr) {
        return;
    }
    for (int i = 0; i < g->member_count; i++) {
        if (g->members[i] == b) {
            for (int j = i; j < g->member_count - 1; j++) {
                g->members[j] = g->members[j + 1];
            }
            g->member_count--;
            g->members[g->member_count] = nullptr;
            break;
        }
    }
    // A checked member leaving the group takes its check with it.
    if (checked(b) && g->checked > 0) {
        g->checked--;
    }
    // A member count of 0 marks the slot of btn_grp as free, so the checked count is reset for its
    // next use.
    if (g->member_count == 0) {
        g->checked = 0;
    }
    b->group = nullptr;
}

// Frees the button and what it owns but does not unlink it from the window's list;
// win_delete_button does that first.
void VXW_delete_button(Button* b)
{
    if (b == nullptr) {
        return;
    }
    if ((b->flags & BUTTON_CALLER_IMAGES) == 0) {
        // One image may fill several roles and is freed at its first place alone. With up also
        // used as dis_up, i = 3 finds it at j = 0 and skips it.
        unsigned char* images[6] = {b->up, b->down, b->hover, b->dis_up, b->dis_down, b->dis_hover};
        for (int i = 0; i < 6; i++) {
            bool seen = false;
            for (int j = 0; j < i; j++) {
                seen = seen || images[j] == images[i];
            }
            if (!seen) {
                mem_free(images[i]);
            }
        }
    }
    group_remove(b);
    mem_free(b);
}

int win_delete_button(int id)
{
    Window* w = nullptr;
    Button* b = VXW_find_button(id, &w);
    if (b == nullptr) {
        return -1;
    }
    if (b->prev != nullptr) {
        b->prev->next = b->next;
    } else {
        w->button_list = b->next;
    }
    if (b->next != nullptr) {
        b->next->prev = b->prev;
    }
    win_fill(w->id, b->rect.left, b->rect.top, button_width(b), b->rect.bottom - b->rect.top + 1, w->color);
    // The window must not keep a pointer to freed memory, which VXW_check_buttons would follow on
    // its next pass.
    if (w->last_over == b) {
        w->last_over = nullptr;
    }
    if (w->last_pressed == b) {
        w->last_pressed = nullptr;
    }
    VXW_delete_button(b);
    return 0;
}

int win_delete_button_win(int id, int code)
{
    Window* w = nullptr;
    Button* b = VXW_find_button(id, &w);
    if (b == nullptr) {
        return 0;
    }
    win_delete(w->id);
    VXW_add_input_buffer(code);
    return 1;
}

// Puts the buttons into a free group slot with the limit max_checked; func is called when
// group_check refuses one. count must stay below BUTTON_GROUP_SIZE, and an unknown or repeated
// identifier gives -1.
int win_group_check_buttons(int count, const int* ids, int max_checked, RadioButtonCallback func)
{
    if (!VXW_win_init_flag || count < 0 || count >= BUTTON_GROUP_SIZE || (count > 0 && ids == nullptr)) {
        return -1;
    }
    ButtonGroup* g = nullptr;
    for (int i = 0; i < BUTTON_GROUP_MAX; i++) {
        if (btn_grp[i].member_count == 0) {
            g = &btn_grp[i];
            break;
        }
    }
    if (g == nullptr) {
        return -1;
    }

    // Every identifier is checked before anything changes, so a failure leaves no half-made group.
    Button* members[BUTTON_GROUP_SIZE];
    for (int i = 0; i < count; i++) {
        members[i] = VXW_find_button(ids[i], nullptr);
        if (members[i] == nullptr) {
            return -1;
        }
        // A button listed twice would be counted twice, and group_remove, which takes out one
        // entry, would leave a pointer behind.
        for (int j = 0; j < i; j++) {
            if (members[j] == members[i]) {
                return -1;
            }
        }
    }

    g->checked = 0;
    for (int i = 0; i < count; i++) {
        // A button belongs to one group at a time; the old group must not keep a pointer to it.
        group_remove(members[i]);
        members[i]->group = g;
        g->members[i] = members[i];
        if (checked(members[i])) {
            g->checked++;
        }
    }
    g->member_count = count;
    g->max_checked = max_checked;
    g->func = func;
    return 0;
}

int win_group_radio_buttons(int count, const int* ids)
{
    // The limit of 1 works differently for radio buttons: with the flag set below, group_check
    // unchecks the other members instead of refusing the new one.
    if (win_group_check_buttons(count, ids, 1, nullptr) == -1) {
        return -1;
    }
    for (int i = 0; i < count; i++) {
        Button* b = VXW_find_button(ids[i], nullptr);
        b->flags |= BUTTON_RADIO;
    }
    return 0;
}

bool win_button_down(int id)
{
    Button* b = VXW_find_button(id, nullptr);
    // Tells the checked state, not whether the mouse holds the button down; an unknown identifier
    // gives false.
    return b != nullptr && checked(b);
}

int win_button_winID(int id)
{
    Window* w = nullptr;
    Button* b = VXW_find_button(id, &w);
    return b != nullptr ? w->id : -1;
}

void VXW_button_refresh(Window* w, const Rect* rect)
{
    if (w == nullptr) {
        return;
    }
    Button* b = w->button_list;
    if (b == nullptr) {
        return;
    }
    // Walks to the oldest button and paints back towards the head, so the newest ends up on top,
    // in step with the hit search, which starts at the head.
    while (b->next != nullptr) {
        b = b->next;
    }
    for (; b != nullptr; b = b->prev) {
        if (b->current == nullptr) {
            continue;
        }
        Rect r = screen_rect(w, b);
        if (rect != nullptr && rect_inside_bound(&r, rect, &r) == -1) {
            continue;
        }
        unsigned char* form = displayed_form(b, b->current);
        if (form != nullptr) {
            copy_image(w, b, form, &r);
            b->current = form;
        }
    }
}

// --- the mouse check -----------------------------------------------------------------------------

static bool hit(const Window* w, const Button* b)
{
    Rect r = screen_rect(w, b);
    if (!mouse_click_in(r.left, r.top, r.right, r.bottom)) {
        return false;
    }
    if (b->mask == nullptr) {
        return true;
    }
    int x;
    int y;
    mouse_get_position(&x, &y);
    // With a width of 20, a pointer 3 pixels right and 2 down from the corner reads byte 2 * 20 +
    // 3 = 43.
    return b->mask[(y - r.top) * button_width(b) + (x - r.left)] != 0;
}

// Whether a button may become checked; a refusal calls the group's callback. Only a button that really
// becomes checked (`will_check`) is counted, so presses on plain buttons never fill a check group.
static bool group_check(Button* b, bool will_check)
{
    ButtonGroup* g = b->group;
    if (g == nullptr) {
        return true;
    }
    if ((b->flags & BUTTON_RADIO) == 0) {
        if (g->checked >= g->max_checked) {
            if (g->func != nullptr) {
                g->func(b->id);
            }
            return false;
        }
    } else if (g->checked > 0) {
        // The left-up callbacks may delete members, so each is looked up again by its identifier.
        int ids[BUTTON_GROUP_SIZE];
        int count = g->member_count;
        for (int i = 0; i < count; i++) {
            ids[i] = g->members[i]->id;
        }
        int own_id = b->id;
        for (int i = 0; i < count; i++) {
            Window* mw = nullptr;
            Button* m = VXW_find_button(ids[i], &mw);
            // Passed over are members deleted by an earlier callback, the button itself, members
            // that have moved to another group and unchecked ones.
            if (m == nullptr || m->id == own_id || m->group != g || !checked(m)) {
                continue;
            }
            // Flag and count change before the draw, which would show down for a checked button,
            // and before the callback, which then sees the new state.
            m->flags &= ~BUTTON_CHECKED;
            g->checked--;
            button_draw(m, mw, m->up, true, nullptr, true);
            if (m->left_up_func != nullptr && enabled(m)) {
                m->left_up_func(m->id, m->left_up_code);
            }
        }
        b = VXW_find_button(own_id, nullptr);
        if (b == nullptr || b->group != g) {
            return true;
        }
    }
    // The count goes up here, while the flag is set later by VXW_check_buttons; a button already
    // checked is not counted twice.
    if (will_check && !checked(b)) {
        g->checked++;
    }
    return true;
}

// After callbacks of other buttons have run: the button and its window again, false when either is gone.
static bool still_there(int win_id, int button_id, Window** w, Button** b)
{
    Window* found = nullptr;
    Button* button = VXW_find_button(button_id, &found);
    // The window is compared as well, since an identifier can be given out again for a button
    // elsewhere.
    if (button == nullptr || found->id != win_id) {
        return false;
    }
    *w = found;
    *b = button;
    return true;
}

// The group check from the mouse check: 1 allowed, 0 refused, -1 when a callback run by the check
// took the button or its window away.
static int checked_group(Window** w, Button** b, bool will_check)
{
    int win_id = (*w)->id;
    int button_id = (*b)->id;
    bool allowed = group_check(*b, will_check);
    if (!still_there(win_id, button_id, w, b)) {
        return -1;
    }
    return allowed ? 1 : 0;
}

// Hands out the event code and runs the matching callback last, as nothing may touch the button or
// its window once a callback has run (it may delete them).
static int finish(Button* b, ButtonCallback func, int code, int* code_out)
{
    *code_out = code;
    // A callback takes the place of the code: code_out becomes -1 unless BUTTON_KEEP_CODE is set.
    // A disabled button runs no callback but its code is still given out, so a caller that wants
    // silence passes -1.
    if (func != nullptr && enabled(b)) {
        if ((b->flags & BUTTON_KEEP_CODE) == 0) {
            *code_out = -1;
        }
        func(b->id, code);
    }
    return 0;
}

static int background_press(Window* w, int bits)
{
    int id = w->id;
    // Bits 0x3 are a press of either mouse button and 0xC mark a repeat, so the drag starts from a
    // fresh press alone.
    if ((w->flags & WIN_DRAGGABLE) != 0 && (bits & 0x3) != 0 && (bits & 0xC) == 0) {
        win_drag(id);
    }
    last_button_winID = id;
    return 0;
}

// Drags the window of a button with the drag flag and shows the button up again. The background
// processes that run meanwhile may delete either; false then.
static bool drag_by_button(Window** w, Button** b)
{
    int win_id = (*w)->id;
    int button_id = (*b)->id;
    win_drag(win_id);
    Window* found = nullptr;
    Button* button = VXW_find_button(button_id, &found);
    if (button == nullptr || found->id != win_id) {
        return false;
    }
    *w = found;
    *b = button;
    button_draw(button, found, button->up, true, nullptr, true);
    return true;
}

// The exit of a button the pointer left in a pass that goes on to other buttons: its code goes into the queue
// ahead of what they give, as a pass hands out one code, and its callback runs at once.
static void queue_exit(Button* b, int code)
{
    int queued = -1;
    finish(b, b->mouse_exit_func, code, &queued);
    VXW_add_input_buffer(queued);
}

// The exit of a button the pointer left in a pass that goes on to a press: on a slow frame the move and the click
// arrive together, and the click belongs to where the pointer is now. False when the exit's callback took
// `win_id` away; *w is then refound.
static bool exit_and_go_on(Button* b, int code, int win_id, Window** w)
{
    queue_exit(b, code);
    *w = VXW_find(win_id);
    return *w != nullptr;
}

// The exit of a hovered button in the window that last handled the mouse, when the cursor went
// straight from it into this window. True when it took the pass; a fresh press that came with that motion
// keeps the pass.
static bool other_window_exit(Window** w, bool fresh_press, int* code_out)
{
    if (last_button_winID == -1 || last_button_winID == (*w)->id) {
        return false;
    }
    Window* other = VXW_find(last_button_winID);
    if (other == nullptr) {
        return false;
    }
    last_button_winID = -1;
    Button* h = other->last_over;
    if (h == nullptr) {
        return !fresh_press;
    }
    int code = enabled(h) ? h->mouse_exit_code : -1;
    button_draw(h, other, normal_image(h), true, nullptr, true);
    other->last_over = nullptr;
    other->last_pressed = nullptr;
    if (fresh_press) {
        // Gone with its window: nothing is left to press.
        return !exit_and_go_on(h, code, (*w)->id, w);
    }
    finish(h, h->mouse_exit_func, code, code_out);
    return true;
}

// Handles one window's share of a mouse pass. It returns -1 to leave the pass to the windows below
// and 0 when this window took it, with at most one code in code_out. The order matters: exits come
// first, then the return to a held button, then the button under the pointer with press, release
// and hover. After callbacks in between, w and the buttons are fetched again.
int VXW_check_buttons(Window* w, int* code_out)
{
    *code_out = -1;
    if ((w->flags & WIN_HIDDEN) != 0) {
        return -1;
    }
    Button* hovered = w->last_over;
    Button* pressed = w->last_pressed;
    bool inside = mouse_click_in(w->rect.left, w->rect.top, w->rect.right, w->rect.bottom);
    int bits = mouse_get_buttons();
    // True for the first report of a press: 0x1 passes, while 0x5, with a repeat bit set, does
    // not.
    bool fresh_press = (bits & 0x3) != 0 && (bits & 0xC) == 0;
    // A click ends wherever its button is let go: one dragged out of the window is over too.
    if (bits == 0) {
        w->last_pressed = nullptr;
    }

    if (hovered != nullptr && !inside) {
        int code = hovered->mouse_exit_code;
        button_draw(hovered, w, normal_image(hovered), true, nullptr, true);
        w->last_over = nullptr;
        // Without a code, or with a press for a window below, the windows below still get the pass.
        if (code == -1 || fresh_press) {
            queue_exit(hovered, code);
            return -1;
        }
        last_button_winID = w->id;
        return finish(hovered, hovered->mouse_exit_func, code, code_out);
    }
    if (!inside) {
        return -1;
    }

    if ((w->flags & WIN_NO_CLICK_RAISE) == 0 && (bits & 0x1) != 0) {
        win_show(w->id);
    }

    Button* start = nullptr;
    if (hovered != nullptr && !hit(w, hovered)) {
        int code = enabled(hovered) ? hovered->mouse_exit_code : -1;
        button_draw(hovered, w, normal_image(hovered), true, nullptr, true);
        w->last_over = nullptr;
        last_button_winID = w->id;
        // A press that came with the motion off the button is for the one now under the pointer.
        if (!fresh_press) {
            // The exit uses up this pass: a neighbour the pointer has already reached gets its
            // enter event in a later one.
            return finish(hovered, hovered->mouse_exit_func, code, code_out);
        }
        if (!exit_and_go_on(hovered, code, w->id, &w)) {
            return 0;
        }
        hovered = nullptr;
        pressed = w->last_pressed;
    }
    if (hovered != nullptr) {
        if (other_window_exit(&w, fresh_press, code_out)) {
            return 0;
        }
        // The other window's exit callback may have changed this one's buttons.
        hovered = w->last_over;
        pressed = w->last_pressed;
        // Starting at the hovered button skips the newer ones before it in the list, so an
        // overlapping newer button does not take over while the pointer stays.
        start = hovered != nullptr ? hovered : w->button_list;
    } else {
        // The pointer has come back to the button it had pressed: this pass gives the enter event,
        // and as the button is now in last_over, a press still held works on it again in the next.
        if (pressed != nullptr && hit(w, pressed)) {
            int code = enabled(pressed) ? pressed->mouse_enter_code : -1;
            button_draw(pressed, w, normal_image(pressed), true, nullptr, true);
            w->last_over = pressed;
            last_button_winID = w->id;
            return finish(pressed, pressed->mouse_enter_func, code, code_out);
        }
        if (other_window_exit(&w, fresh_press, code_out)) {
            return 0;
        }
        pressed = w->last_pressed;
        start = w->button_list;
    }

    Button* b = start;
    while (b != nullptr && !(enabled(b) && hit(w, b))) {
        b = b->next;
    }
    if (b == nullptr) {
        return background_press(w, bits);
    }

    if ((bits & 0x3) != 0) {
        // A button without BUTTON_RIGHT is background to a right press, which can then drag the
        // window.
        if ((bits & 0x2) != 0 && (b->flags & BUTTON_RIGHT) == 0) {
            return background_press(w, bits);
        }
        // A fresh press may come in the pass whose motion brought the pointer onto the button (a quick move and
        // click, a tap): it enters the button as it presses it. Only a held button's repeated press, dragged
        // over from elsewhere, presses nothing.
        if (b != hovered && b != pressed && !fresh_press) {
            last_button_winID = w->id;
            return 0;
        }

        // Recorded before the group check, so that a callback run by it that deletes the button
        // clears both pointers again. The release further down is accepted just for the button in
        // last_pressed.
        w->last_pressed = b;
        w->last_over = b;
        bool left = (bits & 0x1) != 0;
        int code = -1;
        ButtonCallback func = nullptr;
        if ((b->flags & BUTTON_TOGGLE) == 0) {
            // Passes false, as a plain press checks nothing and must not raise the group's count.
            int allowed = checked_group(&w, &b, false);
            if (allowed <= 0) {
                // A refused press counts as one on the window itself; on -1 the window may be
                // gone, so nothing more is touched.
                return allowed == 0 ? background_press(w, bits) : 0;
            }
            code = left ? b->left_down_code : b->right_down_code;
            func = left ? b->left_down_func : b->right_down_func;
        } else if ((b->flags & BUTTON_TOGGLE_ON_PRESS) == 0) {
            // The toggle changes at the release.
        } else if (!checked(b)) {
            int allowed = checked_group(&w, &b, true);
            if (allowed <= 0) {
                return allowed == 0 ? background_press(w, bits) : 0;
            }
            code = left ? b->left_down_code : b->right_down_code;
            func = left ? b->left_down_func : b->right_down_func;
            // group_check has already raised the group's count, so just the flag is set here.
            b->flags |= BUTTON_CHECKED;
        } else if ((b->flags & BUTTON_NO_UNCHECK) == 0) {
            // Pressing a checked toggle unchecks it and reports the up code; with
            // BUTTON_NO_UNCHECK it stays checked, and no code or callback follows.
            if (b->group != nullptr && b->group->checked > 0) {
                b->group->checked--;
            }
            code = left ? b->left_up_code : b->right_up_code;
            func = left ? b->left_up_func : b->right_up_func;
            b->flags &= ~BUTTON_CHECKED;
        }

        button_draw(b, w, b->down, true, nullptr, true);
        if ((b->flags & BUTTON_DRAG) != 0 && fresh_press) {
            int id = w->id;
            if (!drag_by_button(&w, &b)) {
                last_button_winID = id;
                return 0;
            }
        }
        last_button_winID = w->id;
        return finish(b, func, code, code_out);
    }

    // A release counts on the button that was pressed; let go over another button, the click gives
    // no code.
    if (b == w->last_pressed && (bits & 0x30) != 0) {
        w->last_pressed = nullptr;
        w->last_over = b;
        bool left = (bits & 0x10) != 0;
        int code = -1;
        ButtonCallback func = nullptr;
        if ((b->flags & BUTTON_TOGGLE) == 0) {
            if (checked(b) && b->group != nullptr && b->group->checked > 0) {
                b->group->checked--;
            }
            code = left ? b->left_up_code : b->right_up_code;
            func = left ? b->left_up_func : b->right_up_func;
        } else if ((b->flags & BUTTON_TOGGLE_ON_PRESS) == 0) {
            // Toggles without BUTTON_TOGGLE_ON_PRESS change here, at the release; those with it
            // have changed at the press and give nothing now.
            if (!checked(b)) {
                int allowed = checked_group(&w, &b, true);
                if (allowed == -1) {
                    return 0;
                }
                if (allowed == 0) {
                    button_draw(b, w, b->up, true, nullptr, true);
                    last_button_winID = w->id;
                    return 0;
                }
                code = left ? b->left_down_code : b->right_down_code;
                func = left ? b->left_down_func : b->right_down_func;
                b->flags |= BUTTON_CHECKED;
            } else if ((b->flags & BUTTON_NO_UNCHECK) == 0) {
                if (b->group != nullptr && b->group->checked > 0) {
                    b->group->checked--;
                }
                code = left ? b->left_up_code : b->right_up_code;
                func = left ? b->left_up_func : b->right_up_func;
                b->flags &= ~BUTTON_CHECKED;
            }
        }
        // The pointer is still on the button, so the hover image follows the release. Without one,
        // up is asked for, which displayed_form turns into down when the button is checked.
        button_draw(b, w, b->hover != nullptr ? b->hover : b->up, true, nullptr, true);
        last_button_winID = w->id;
        return finish(b, func, code, code_out);
    }

    // Entering is reported when no button was hovered before and the mouse buttons are idle;
    // otherwise the pass ends here without a code.
    if (w->last_over != nullptr || bits != 0) {
        last_button_winID = w->id;
        return 0;
    }

    w->last_over = b;
    button_draw(b, w, b->hover, true, nullptr, true);
    last_button_winID = w->id;
    return finish(b, b->mouse_enter_func, b->mouse_enter_code, code_out);
}

} // namespace drovane
