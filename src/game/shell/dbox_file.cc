// The two file pickers: choose a name from a list, or choose or type one.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/base/message.h"
#include "game/base/game_shared.h"
#include "game/shell/dbox.h"
#include "game/shell/dbox_local.h"
#include "game/shell/game_main.h"
#include "game/sound/gsound.h"
#include "plib/color/color.h"
#include "plib/db/fname.h"
#include "plib/vxw/button.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

constexpr int kListX = 55;
constexpr int kListY = 49;
constexpr int kListWidth = 190;
constexpr int kListHeight = 124;
constexpr int kFieldX = 57;
constexpr int kFieldY = 190;
constexpr int kListBackground = 100;
constexpr int kPassTime = 41;
constexpr int kDoubleClickPasses = 32;
// A listed name goes into the name field cut at its first dot or after this many characters.
constexpr int kCutLength = 12;
// The note under the save picker's field that a name was cut at the field's limit (a message of "DBOX.MSG";
// nothing shows when the file lacks it).
constexpr int kCutNote = 120;

struct Picker {
    bool save = false;
    int window = -1;
    unsigned char* buffer = nullptr;
    int width = 0;
    int height = 0;
    DboxArt background;
    DboxArt arrows[4];  // up released, up pressed, down released, down pressed
    DboxArt button_up;
    DboxArt button_down;
    MessageList messages;
    bool messages_loaded = false;
    bool text_input = false;
    int old_font = text_curr();

    char** names = nullptr;
    int count = 0;
    int top = 0;
    int row = 0;
    int remembered = -1;
    char field[DBOX_NAME_MAX + 1] = {};
    int length = 0;
    // The field holds a name the picker offered (the initial or a listed one), not one being typed.
    bool offered = false;
    bool cursor_on = false;
    // A name met the field's limit with file-name characters left over, offered or typed.
    bool cut = false;
    // The row of the note that a name was cut: between the title and the list, clear of the buttons and their
    // labels right under the field; -1 when the fonts leave no room there.
    int note_y = -1;

    ~Picker()
    {
        if (text_input) {
            endTextInput();
        }
        if (window != -1) {
            win_delete(window);
        }
        for (DboxArt& art : arrows) {
            dbox_unlock(&art);
        }
        dbox_unlock(&button_down);
        dbox_unlock(&button_up);
        dbox_unlock(&background);
        if (messages_loaded) {
            message_exit(&messages);
        }
        text_font(old_font);
    }

    // The rows the list area holds: twelve, or fewer when the list's font is too tall for twelve to fit.
    int page = DBOX_LIST_ROWS;

    int rows() const { return count < page ? count : page; }
    int last_top() const { return count > page ? count - page : 0; }
    const char* chosen() const { return names[top + row]; }
};

// The typed-key rule: a file-name character joins a name shorter than the longest.
bool field_accepts(const Picker& p, int code)
{
    return code >= 32 && code <= 122 && p.length < DBOX_NAME_MAX && isdoschar(code) != 0;
}

// The name field from a name cut at its first dot or after 12 characters, each character taken as if typed.
// True when the cut name was whole and plain.
bool field_from(Picker& p, const char* name)
{
    p.length = 0;
    p.field[0] = '\0';
    bool plain = true;
    int i = 0;
    p.cut = false;
    for (; i < kCutLength && name[i] != '\0' && name[i] != '.'; i++) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (field_accepts(p, c)) {
            p.field[p.length++] = name[i];
            p.field[p.length] = '\0';
        } else {
            p.cut = p.cut || (p.length == DBOX_NAME_MAX && isdoschar(c) != 0);
            plain = false;
        }
    }
    if (i == kCutLength && name[i] != '\0' && name[i] != '.') {
        p.cut = true;
        plain = false;
    }
    p.offered = p.length > 0;
    return plain && p.length > 0;
}

// The list's rows in the current font: as many of twelve as the list area holds, at least one.
int page_rows()
{
    int h = text_height();
    int fit = h > 0 ? kListHeight / h : DBOX_LIST_ROWS;
    return fit < 1 ? 1 : fit > DBOX_LIST_ROWS ? DBOX_LIST_ROWS : fit;
}

void draw_list(Picker& p)
{
    // Only the list area: the buttons' labels and the name field lie below it.
    int h = text_height();
    buf_fill(p.buffer + kListY * p.width + kListX, kListWidth, kListHeight, p.width, kListBackground);
    for (int i = 0; i < p.rows(); i++) {
        const char* name = p.names[p.top + i] != nullptr ? p.names[p.top + i] : "";
        int color = i == p.row ? colorTable[0x7FEB] : colorTable[0x3E0];
        int y = kListY + i * h;
        if (y + h <= p.height) {
            text_to_buf(p.buffer + y * p.width + kListX, name, kListWidth, p.width, color);
        }
    }
}

int field_width(const Picker& p)
{
    int width = text_max() * (DBOX_NAME_MAX + 1);
    return kFieldX + width > p.width ? p.width - kFieldX : width;
}

void draw_field(Picker& p)
{
    int h = text_height();
    int width = field_width(p);
    if (width <= 0 || kFieldY + h > p.height) {
        return;
    }
    buf_fill(p.buffer + kFieldY * p.width + kFieldX, width, h, p.width, kListBackground);
    // The note's line, from the background, and the note when the name was cut.
    int note_y = p.note_y;
    int note_w = std::min(kListWidth, p.width - kListX);
    if (note_y >= 0 && note_y + h <= p.height && note_w > 0 && p.background.data != nullptr
        && p.background.width == p.width) {
        buf_to_buf(p.background.data + note_y * p.width + kListX, note_w, h, p.width,
                   p.buffer + note_y * p.width + kListX, p.width);
        MessageListItem note;
        note.num = kCutNote;
        if (p.cut && message_search(&p.messages, &note) && note.text != nullptr) {
            text_to_buf(p.buffer + note_y * p.width + kListX, note.text, note_w, p.width, colorTable[0x7FEB]);
        }
    }
    // An offered name shows in the selection's colour: the first key typed replaces it.
    text_to_buf(p.buffer + kFieldY * p.width + kFieldX, p.field, width, p.width,
                colorTable[p.offered ? 0x7FEB : 0x3E0]);
    if (p.cursor_on) {
        int x = kFieldX + text_width(p.field);
        int cursor = text_width("_") - 4;
        if (cursor > 0 && x + cursor <= kFieldX + width && h > 2) {
            buf_fill(p.buffer + kFieldY * p.width + x, cursor, h - 2, p.width, colorTable[0x3E0]);
        }
    }
}

void step_up(Picker& p)
{
    if (p.top > 0) {
        p.top--;
    } else if (p.row > 0) {
        p.row--;
    }
}

void step_down(Picker& p)
{
    if (p.count <= p.page) {
        if (p.row < p.count - 1) {
            p.row++;
        }
        return;
    }
    p.top++;
    bool at_end = p.save ? p.top >= p.last_top() : p.top > p.last_top();
    if (at_end) {
        p.top = p.last_top();
        if (p.row < p.page - 1) {
            p.row++;
        }
    }
}

void key_moved(Picker& p)
{
    draw_list(p);
    p.remembered = -1;
}

// Waits out the rest of a pass that began at start.
void finish_pass(uint32_t start, uint32_t length)
{
    uint32_t spent = elapsed_time(start);
    if (spent < length) {
        block_for_tocks(length - spent);
    }
}

// Steps while an arrow is held, until its release code: false when a quit request ended it.
bool repeat_arrow(Picker& p, bool up, int release)
{
    up ? step_up(p) : step_down(p);
    key_moved(p);
    win_draw(p.window);
    int rate = 5;
    for (int iteration = 1;; iteration++) {
        uint32_t start = get_time();
        if (get_input() == release) {
            break;
        }
        uint32_t length = kPassTime;
        if (iteration >= 15) {
            up ? step_up(p) : step_down(p);
            key_moved(p);
            win_draw(p.window);
            length = 1000 / rate;
            if (rate < 24) {
                rate++;
            }
        }
        finish_pass(start, length);
        if (game_user_wants_to_quit != QUIT_REQUEST_NONE) {
            return false;
        }
        renderPresent();
    }
    p.remembered = -1;
    return true;
}

// Copies a plain listed name into the out buffer; false for any other entry.
bool take_listed(const char* listed, char* name)
{
    if (listed == nullptr || !dbox_plain_name(listed, true)) {
        gsound_play_sfx_file("iisxxxx1");
        return false;
    }
    std::snprintf(name, DBOX_NAME_SIZE, "%s", listed);
    return true;
}

bool build(Picker& p, const char* title, int x, int y)
{
    if (!dbox_lock(p.save ? 225 : 224, &p.background)) {
        return false;
    }
    p.width = p.background.width;
    p.height = p.background.height;
    static const int kArrowArt[4] = {181, 182, 199, 200};
    for (int i = 0; i < 4; i++) {
        if (!dbox_lock(kArrowArt[i], &p.arrows[i])) {
            return false;
        }
    }
    if (!dbox_lock(8, &p.button_up) || !dbox_lock(9, &p.button_down) || !dbox_load_messages(&p.messages)) {
        return false;
    }
    p.messages_loaded = true;
    p.window = dbox_add_window(x, y, p.width, p.height);
    if (p.window == -1) {
        return false;
    }
    p.buffer = win_get_buf(p.window);
    dbox_blit(p.background, p.buffer, p.width, p.height, 0, 0, false);

    text_font(103);
    int label_row = p.save ? 213 : 187;
    int button_row = p.save ? 214 : 187;
    MessageListItem item;
    dbox_print(p.buffer, p.width, p.height, getmsg(&p.messages, &item, 100), 79, label_row, colorTable[0x4A23]);
    dbox_print(p.buffer, p.width, p.height, getmsg(&p.messages, &item, 103), 182, label_row, colorTable[0x4A23]);
    if (title != nullptr) {
        dbox_print(p.buffer, p.width, p.height, title, 49, 16, colorTable[0x4A23]);
    }
    const int title_bottom = 16 + text_height();

    struct Spec {
        int x;
        int y;
        const DboxArt* up;
        const DboxArt* down;
        int down_code;
        int up_code;
    } specs[] = {
        {58, button_row, &p.button_up, &p.button_down, -1, DBOX_FIRST_BUTTON},
        {163, button_row, &p.button_up, &p.button_down, -1, DBOX_SECOND_BUTTON},
        {36, 44, &p.arrows[0], &p.arrows[1], DBOX_UP_PRESSED, DBOX_UP_RELEASED},
        {36, 44 + p.arrows[0].height, &p.arrows[2], &p.arrows[3], DBOX_DOWN_PRESSED, DBOX_DOWN_RELEASED},
    };
    for (const Spec& spec : specs) {
        if (!dbox_fits(spec.x, spec.y, spec.up->width, spec.up->height, p.width, p.height)) {
            return false;
        }
        int button = win_register_button(p.window, spec.x, spec.y, spec.up->width, spec.up->height, -1, -1,
                                         spec.down_code, spec.up_code, spec.up->data, spec.down->data, nullptr,
                                         BUTTON_TRANSPARENT);
        if (button == -1) {
            return false;
        }
        win_register_button_sound_func(button, gsound_red_butt_press, gsound_red_butt_release);
    }
    if (!dbox_fits(kListX, kListY, kListWidth, kListHeight, p.width, p.height)
        || win_register_button(p.window, kListX, kListY, kListWidth, kListHeight, -1, -1, -1, DBOX_LIST_AREA,
                               nullptr, nullptr, nullptr, 0)
               == -1) {
        return false;
    }

    text_font(101);
    // Centred in the gap above the list; the field's row below has the buttons' labels right under it.
    const int note_h = text_height();
    if (kListY - title_bottom >= note_h + 2) {
        p.note_y = (title_bottom + kListY - note_h) / 2;
    }
    p.page = page_rows();
    draw_list(p);
    if (p.save) {
        draw_field(p);
        beginTextInput();
        p.text_input = true;
    }
    win_draw(p.window);
    return true;
}

// The row under the pointer, kept to the rows in use.
int clicked_row(const Picker& p)
{
    int mouse_x = 0;
    int mouse_y = 0;
    mouse_get_position(&mouse_x, &mouse_y);
    Rect rect;
    win_get_rect(p.window, &rect);
    int h = text_height();
    int row = h > 0 ? (mouse_y - rect.top - kListY) / h : 0;
    if (row > p.rows() - 1) {
        row = p.rows() - 1;
    }
    return row < 0 ? 0 : row;
}

int run(Picker& p, char* name)
{
    for (int pass = 0;; pass++) {
        uint32_t start = get_time();
        int code = convertMouseWheelToArrowKey(get_input());
        int result = -1;
        switch (code) {
        case 13:
            // Both pickers show Done: Enter answers as it does.
            gsound_play_sfx_file("ib1p1xx1");
            [[fallthrough]];
        case DBOX_FIRST_BUTTON:
            if (p.save) {
                if (p.length > 0) {
                    std::snprintf(name, DBOX_NAME_SIZE, "%s", p.field);
                    result = 0;
                } else {
                    result = 1;
                }
            } else if (p.count == 0) {
                result = 1;
            } else if (take_listed(p.chosen(), name)) {
                result = 0;
            }
            break;
        case DBOX_SECOND_BUTTON:
        case 27:
            result = 1;
            break;
        case DBOX_LIST_AREA: {
            if (p.count == 0) {
                break;
            }
            int row = clicked_row(p);
            if (row == p.remembered) {
                gsound_play_sfx_file("ib1p1xx1");
                const char* listed = p.names[p.top + row];
                if (!p.save) {
                    if (take_listed(listed, name)) {
                        result = 0;
                    }
                } else if (listed != nullptr && field_from(p, listed)) {
                    std::snprintf(name, DBOX_NAME_SIZE, "%s", p.field);
                    result = 0;
                } else {
                    gsound_play_sfx_file("iisxxxx1");
                }
                break;
            }
            p.row = row;
            draw_list(p);
            p.remembered = row;
            if (p.save && p.chosen() != nullptr) {
                field_from(p, p.chosen());
                draw_field(p);
            }
            break;
        }
        case KEY_CODE_UP:
            step_up(p);
            key_moved(p);
            break;
        case KEY_CODE_DOWN:
            step_down(p);
            key_moved(p);
            break;
        case KEY_CODE_HOME:
            p.top = 0;
            p.row = 0;
            key_moved(p);
            break;
        case KEY_CODE_END:
            if (p.count <= p.page) {
                p.row = p.count > 0 ? p.count - 1 : 0;
            } else {
                p.top = p.last_top();
                p.row = p.page - 1;
            }
            key_moved(p);
            break;
        case DBOX_UP_PRESSED:
        case DBOX_DOWN_PRESSED:
            if (!repeat_arrow(p, code == DBOX_UP_PRESSED,
                              code == DBOX_UP_PRESSED ? DBOX_UP_RELEASED : DBOX_DOWN_RELEASED)) {
                return 1;
            }
            break;
        default:
            if (!p.save) {
                break;
            }
            if (code == 8 || code == 339) {
                p.offered = false;
                p.cut = false;
                if (p.length > 0) {
                    p.field[--p.length] = '\0';
                }
            } else if (code >= 32 && code <= 122 && isdoschar(code) != 0) {
                if (p.offered) {
                    p.offered = false;
                    p.cut = false;
                    p.length = 0;
                    p.field[0] = '\0';
                }
                if (!field_accepts(p, code)) {
                    p.cut = true;
                    break;
                }
                p.field[p.length++] = static_cast<char>(code);
                p.field[p.length] = '\0';
            }
            break;
        }
        if (result != -1) {
            return result;
        }
        if (p.save) {
            if (pass % 3 == 0) {
                p.cursor_on = !p.cursor_on;
            }
            draw_field(p);
        }
        win_draw(p.window);
        if (pass % kDoubleClickPasses == kDoubleClickPasses - 1) {
            p.remembered = -1;
        }
        finish_pass(start, kPassTime);
        if (game_user_wants_to_quit != QUIT_REQUEST_NONE) {
            return 1;
        }
        renderPresent();
    }
}

int open_picker(bool save, const char* title, char** names, char* name, int count, int x, int y)
{
    if (name == nullptr) {
        return -1;
    }
    Picker p;
    p.save = save;
    p.names = names;
    p.count = names != nullptr && count > 0 ? count : 0;
    if (save) {
        // A start name that begins with a dot, as a list of extensions does, leaves the field empty.
        char start[DBOX_NAME_SIZE];
        std::snprintf(start, sizeof(start), "%s", name);
        if (start[0] != '.') {
            field_from(p, start);
        }
    }
    if (!build(p, title, x, y)) {
        return -1;
    }
    int result = run(p, name);
    flush_all_input();
    return result;
}

} // namespace

bool dbox_plain_name(const char* name, bool extension_allowed)
{
    int i = 0;
    while (name[i] != '\0' && name[i] != '.' && isdoschar(static_cast<unsigned char>(name[i]))) {
        i++;
    }
    if (i == 0 || i > DBOX_NAME_MAX) {
        return false;
    }
    if (name[i] == '\0') {
        return true;
    }
    if (name[i] != '.' || !extension_allowed) {
        return false;
    }
    int j = i + 1;
    while (name[j] != '\0' && isdoschar(static_cast<unsigned char>(name[j]))) {
        j++;
    }
    return name[j] == '\0' && j - i - 1 >= 1 && j - i - 1 <= 3;
}

int file_dialog(const char* title, char** fileList, char* name, int fileListLength, int x, int y, int /*flags*/)
{
    return open_picker(false, title, fileList, name, fileListLength, x, y);
}

int save_file_dialog(const char* title, char** fileList, char* name, int fileListLength, int x, int y,
                     int /*flags*/)
{
    return open_picker(true, title, fileList, name, fileListLength, x, y);
}

} // namespace drovane
