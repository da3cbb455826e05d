// Modal message boxes over any screen.
#include "game/shell/dbox.h"

#include <cstdio>
#include <cstring>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/base/message.h"
#include "game/shell/dbox_local.h"
#include "game/shell/game_main.h"
#include "game/shell/text_object.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Index 0 the small box, 1 the large one.
static const int kDbox[2] = {218, 217};
// These tables are indexed by box size, as kDbox is: the first text row, the left margin, the rows
// of text used for centring, and the place of the button plate.
static const int kYTable[2] = {23, 27};
static const int kXTable[2] = {29, 29};
static const int kDbLines[2] = {5, 6};
static const int kDoneX[2] = {51, 37};
static const int kDoneY[2] = {81, 98};

static constexpr int kPlateArt = 209;
static constexpr int kButtonUpArt = 8;
static constexpr int kButtonDownArt = 9;

// The handle stays in the struct until dbox_unlock gives it back, so lock and unlock must be
// passed the same one.
bool dbox_lock(int index, DboxArt* art)
{
    art->data = art_lock(art_id(OBJ_TYPE_INTERFACE, index, 0, 0, 0), &art->handle, &art->width, &art->height);
    return art->data != nullptr;
}

void dbox_unlock(DboxArt* art)
{
    // Art that was never locked has no handle and is passed over. The reset afterwards makes a
    // second unlock harmless.
    if (art->handle != nullptr) {
        art_ptr_unlock(art->handle);
    }
    *art = DboxArt{};
}

// On failure the list has already been released, so the caller owes message_exit only after a true
// result.
bool dbox_load_messages(MessageList* list)
{
    if (!message_init(list)) {
        return false;
    }
    char path[64];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "DBOX.MSG");
    if (!message_load(list, path)) {
        message_exit(list);
        return false;
    }
    return true;
}

// Positions are given for a 640 x 480 layout, which is centred on the real screen: at 800 x 600
// the window moves by 80 and 60.
int dbox_add_window(int x, int y, int width, int height)
{
    return win_add(x + (screenGetWidth() - 640) / 2, y + (screenGetHeight() - 480) / 2, width, height,
                   WIN_COLOR_BACKGROUND, WIN_ON_TOP | WIN_MODAL);
}

// Clips the art to the buffer on all four sides. Art 100 wide at x -10 in a buffer 80 wide gives
// left 10 and right 90, so its columns 10 to 89 land on columns 0 to 79. Nothing is drawn when no
// part of the art is inside.
void dbox_blit(const DboxArt& art, unsigned char* buffer, int width, int height, int x, int y, bool transparent)
{
    int left = x < 0 ? -x : 0;
    int top = y < 0 ? -y : 0;
    int right = x + art.width > width ? width - x : art.width;
    int bottom = y + art.height > height ? height - y : art.height;
    if (art.data == nullptr || right <= left || bottom <= top) {
        return;
    }
    unsigned char* src = art.data + top * art.width + left;
    unsigned char* dst = buffer + (y + top) * width + x + left;
    if (transparent) {
        trans_buf_to_buf(src, right - left, bottom - top, art.width, dst, width);
    } else {
        buf_to_buf(src, right - left, bottom - top, art.width, dst, width);
    }
}

bool dbox_fits(int x, int y, int width, int height, int window_width, int window_height)
{
    return x >= 0 && y >= 0 && width > 0 && height > 0 && x + width <= window_width && y + height <= window_height;
}

// Text that starts outside the buffer or would run below it in the current font is dropped whole.
// The space up to the right edge is passed on as the width limit.
void dbox_print(unsigned char* buffer, int pitch, int height, const char* text, int x, int y, int color)
{
    if (x < 0 || y < 0 || x >= pitch || y + text_height() > height) {
        return;
    }
    text_to_buf(buffer + y * pitch + x, text, pitch - x, pitch, color);
}

namespace {

// Owns what a box acquires, so that dialog_out can return at any point while building. The window
// goes first because its button was given pointers into the up and down art.
struct MessageBox {
    int window = -1;
    unsigned char* buffer = nullptr;
    int width = 0;
    int height = 0;
    DboxArt background;
    DboxArt plate;
    DboxArt up;
    DboxArt down;
    MessageList messages;
    bool messages_loaded = false;

    ~MessageBox()
    {
        if (window != -1) {
            win_delete(window);
        }
        dbox_unlock(&down);
        dbox_unlock(&up);
        dbox_unlock(&plate);
        dbox_unlock(&background);
        if (messages_loaded) {
            message_exit(&messages);
        }
    }
};

// A null body or a negative length counts as no lines, which lets later loops index body without
// checking it.
int line_count(const char** body, int count)
{
    return body != nullptr && count > 0 ? count : 0;
}

// Measured in whatever font is current; null entries are skipped, and 0 comes back when there is
// no text.
int widest(const char* title, const char** body, int count)
{
    int width = title != nullptr ? text_width(title) : 0;
    for (int i = 0; i < count; i++) {
        if (body[i] != nullptr && text_width(body[i]) > width) {
            width = text_width(body[i]);
        }
    }
    return width;
}

// Plate, label and button; false when the button cannot be made.
bool add_button(MessageBox& box, int x, int y, const char* label, int code, bool transparent)
{
    dbox_blit(box.plate, box.buffer, box.width, box.height, x, y, transparent);
    int old_font = text_curr();
    // The label has its own font, and the caller's is put back before any return.
    text_font(103);
    dbox_print(box.buffer, box.width, box.height, label, x + 35, y + 3, colorTable[0x4A23]);
    text_font(old_font);
    if (!dbox_fits(x + 13, y + 4, box.up.width, box.up.height, box.width, box.height)) {
        return false;
    }
    // The code is sent when the button is released; the other events send nothing.
    int button = win_register_button(box.window, x + 13, y + 4, box.up.width, box.up.height, -1, -1, -1, code,
                                     box.up.data, box.down.data, nullptr, BUTTON_TRANSPARENT);
    if (button == -1) {
        return false;
    }
    win_register_button_sound_func(button, gsound_red_butt_press, gsound_red_butt_release);
    return true;
}

// A line at y, centred in the box or at the left margin.
void draw_line(MessageBox& box, const char* text, int y, int color, bool left, int margin)
{
    int x = left ? margin : (box.width - text_width(text)) / 2;
    dbox_print(box.buffer, box.width, box.height, text, x, y, color);
}

} // namespace

// Picks a size, builds window, buttons and text in that order, then runs its own input loop until
// there is an answer. Failures while building return -1, and the MessageBox destructor clears up.
int dialog_out(const char* title, const char** body, int bodyLength, int x, int y, int titleColor, const char* a8,
               int bodyColor, int flags)
{
    int count = line_count(body, bodyLength);
    int old_font = text_curr();
    // A yes/no box needs both buttons, so the flag that removes the first one is dropped.
    if (flags & DIALOG_BOX_YES_NO) {
        flags &= ~DIALOG_BOX_0x20;
    }
    bool pair = (flags & DIALOG_BOX_YES_NO) != 0 || a8 != nullptr;

    int size;
    // Two buttons fit only the large box, so a second label or a yes/no question overrides a
    // request for the small one.
    if ((flags & (DIALOG_BOX_LARGE | DIALOG_BOX_YES_NO)) != 0 || a8 != nullptr) {
        size = 1;
    } else if (flags & DIALOG_BOX_SMALL) {
        size = 0;
    } else {
        // Without a size flag the box grows for more than 5 rows or text wider than 168: five body
        // lines fit the small box, but with a title they make 6 and take the large one.
        size = count + (title != nullptr ? 1 : 0) > 5 || widest(title, body, count) > 168 ? 1 : 0;
    }

    MessageBox box;
    if (!dbox_lock(kDbox[size], &box.background)) {
        return -1;
    }
    box.width = box.background.width;
    box.height = box.background.height;
    box.window = dbox_add_window(x, y, box.width, box.height);
    if (box.window == -1) {
        return -1;
    }
    box.buffer = win_get_buf(box.window);
    buf_to_buf(box.background.data, box.width, box.height, box.width, box.buffer, box.width);

    bool first = (flags & DIALOG_BOX_0x20) == 0;
    // With the first button turned off, a8 alone still gets a button, placed where the first would
    // be. With neither, the box has no buttons and is answered by keys.
    if (first || (a8 != nullptr && size == 1)) {
        if (!dbox_lock(kPlateArt, &box.plate) || !dbox_lock(kButtonUpArt, &box.up)
            || !dbox_lock(kButtonDownArt, &box.down) || !dbox_load_messages(&box.messages)) {
            return -1;
        }
        box.messages_loaded = true;
        MessageListItem item;
        if (first) {
            // A lone plate is centred; one of a pair takes the fixed left place, and the second
            // follows 24 pixels after its end.
            int plate_x = pair ? kDoneX[size] : (box.width - box.plate.width) / 2;
            const char* label = getmsg(&box.messages, &item, (flags & DIALOG_BOX_YES_NO) ? 101 : 100);
            if (!add_button(box, plate_x, kDoneY[size], label, DBOX_FIRST_BUTTON, false)) {
                return -1;
            }
            if (pair) {
                const char* second = (flags & DIALOG_BOX_YES_NO) ? getmsg(&box.messages, &item, 102) : a8;
                if (!add_button(box, kDoneX[1] + box.plate.width + 24, kDoneY[1], second, DBOX_SECOND_BUTTON,
                                true)) {
                    return -1;
                }
            }
        } else if (!add_button(box, kDoneX[1], kDoneY[1], a8, DBOX_SECOND_BUTTON, true)) {
            return -1;
        }
    }

    // Nothing returns early from here on, so the caller's font is restored once, at the end.
    text_font(101);
    int h = text_height();
    int text_y = kYTable[size];
    if ((flags & DIALOG_BOX_NO_VERTICAL_CENTERING) == 0) {
        // Centres the text by moving up half its height from the middle of the text area. In the
        // small box with a font 10 high and two body lines this gives 23 + 25 - 15 = 33. One row
        // is counted for the title even when there is none.
        text_y = kYTable[size] + kDbLines[size] * h / 2 - h * (count + 1) / 2;
    }
    bool left = (flags & DIALOG_BOX_NO_HORIZONTAL_CENTERING) != 0;
    if (title != nullptr) {
        draw_line(box, title, text_y, titleColor, left, kXTable[size]);
        text_y += h;
    }
    for (int i = 0; i < count; i++) {
        const char* line = body[i] != nullptr ? body[i] : "";
        // Matches the wrap width below: a line of up to width - 26 pixels is drawn whole, and a
        // wider one is split.
        if (text_width(line) < box.width - 25) {
            draw_line(box, line, text_y, bodyColor, left, kXTable[size]);
            text_y += h;
            continue;
        }
        short starts[WORD_WRAP_MAX];
        short entries = 0;
        if (word_wrap(line, box.width - 26, starts, &entries) != 0) {
            // A line that cannot be wrapped is left out and takes up no row.
            debug_printf("\nError: dialog_out");
            continue;
        }
        // Each piece runs from one start to the next, so there is one piece fewer than entries:
        // starts 0, 20 and 33 give pieces of 20 and 13 characters.
        for (int piece = 0; piece + 1 < entries; piece++) {
            char text[260];
            int length = starts[piece + 1] - starts[piece];
            // Leaves the last byte of the buffer for the terminator.
            if (length > 259) {
                length = 259;
            }
            std::memcpy(text, line + starts[piece], static_cast<size_t>(length));
            text[length] = '\0';
            draw_line(box, text, text_y, bodyColor, left, kXTable[size]);
            text_y += h;
        }
    }
    win_draw(box.window);

    bool yes_no = (flags & DIALOG_BOX_YES_NO) != 0;
    int result = -1;
    while (result == -1) {
        sharedFpsLimiter.mark();
        int code = get_input();
        if (code == DBOX_FIRST_BUTTON) {
            result = 1;
        } else if (code == 13) {
            // Enter makes no button press, so the click is played here.
            gsound_play_sfx_file("ib1p1xx1");
            result = 1;
        } else if (code == DBOX_SECOND_BUTTON || code == 27) {
            result = 0;
        } else if (yes_no && (code == 'Y' || code == 'y')) {
            result = 1;
        } else if (yes_no && (code == 'N' || code == 'n')) {
            result = 0;
        }
        // A quit request must not answer a question (an overwrite, a quit) with yes.
        if (game_user_wants_to_quit != QUIT_REQUEST_NONE) {
            result = 0;
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    text_font(old_font);
    // Keys typed during the last pass must not reach the screen below the box.
    flush_all_input();
    return result;
}

} // namespace drovane
