// The save and load screens: the ten slots with the selected one's picture and information, the description
// box, and the quick save and quick load keys that reuse the last slot.
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/base/message.h"
#include "game/shell/dbox.h"
#include "game/shell/dbox_local.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/shell/loadsave_local.h"
#include "game/shell/options.h"
#include "game/shell/text_object.h"
#include "game/sound/gsound.h"
#include "game/world/cycle.h"
#include "game/world/map.h"
#include "game/world/tile_refresh.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/rect.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "fps_limiter.h"
#include "game/base/game_shared.h"

namespace drovane {

namespace {

// Runs the save and load screens and the quick keys on top of the slot code. A call from the game
// picks a kind of screen; its window, pictures and messages are set up, the slots are scanned, and
// a loop handles keys and clicks until the player leaves or a save or load succeeds. Choosing a
// slot asks what is needed, such as a description, and then saves or loads. The screen and the
// slot code share slot_cursor, LSstatus and LSData. Once a quick save or quick load has gone
// through its screen, the next ones skip it and use the selected slot.
enum ScreenKind { LS_SAVE = 0, LS_QUICK_SAVE = 1, LS_LOAD = 2, LS_LOAD_MENU = 3, LS_QUICK_LOAD = 4 };
enum { ART_BACK, ART_BOX, ART_EMPTY, ART_BUTTON_DOWN, ART_BUTTON_UP, ART_DOWN_UP, ART_DOWN_DOWN, ART_UP_UP, ART_UP_DOWN,
    ART_COUNT };
// In the order of the ART names, since LSGameStart locks entry i into art[i]; a new picture needs
// the same place in both lists.
constexpr int kArtIndex[ART_COUNT] = {237, 238, 239, 9, 8, 181, 182, 199, 200};
// The least time of one pass of the screen's loop, as measured by get_time.
constexpr int kPassTime = 41;
// Counted in passes, not in time: 24 passes of at least 41 each, so 984 or more.
constexpr int kDoubleClick = 24;
constexpr int kListX = 55;
constexpr int kListY = 87;
constexpr int kListWidth = 230;
constexpr int kListHeight = 353;
constexpr int kPictureX = 366;
constexpr int kPictureY = 58;
constexpr int kBoxX = 396;
constexpr int kBoxY = 254;
// One less than LS_DESCRIPTION_SIZE, which leaves room for the terminator.
constexpr int kDescriptionMax = 29;

// Holds what the screen took from the game and gives it back in the destructor. Each flag is set
// only once its resource is held, so run_kind can return at any point of the setup without
// cleaning up by itself.
struct LsScreen {
    int kind = LS_SAVE;
    int window = -1;
    // Read when the object is made, before LSGameStart selects a font of its own.
    int old_font = text_curr();
    MessageList messages;
    bool messages_loaded = false;
    DboxArt art[ART_COUNT];
    // The slot's stored picture, then the current game's.
    std::vector<unsigned char> pictures;
    // True only when the map's processes were running and this screen stopped them; otherwise the
    // destructor must not start them.
    bool bk_ran = false;
    bool cycle_stopped = false;

    ~LsScreen()
    {
        // The window goes before the pictures are unlocked, because its buttons were given
        // pointers into them.
        if (window != -1) {
            win_delete(window);
        }
        text_font(old_font);
        if (messages_loaded) {
            message_exit(&messages);
        }
        for (DboxArt& a : art) {
            dbox_unlock(&a);
        }
        // Both pointers lead into the pictures vector, which ends with this object; the slot code
        // must not find them afterwards.
        ls_slot_picture = nullptr;
        ls_save_picture = nullptr;
        if (bk_ran) {
            map_enable_bk_processes();
        }
        if (cycle_stopped) {
            cycle_enable();
        }
        gmouse_set_cursor(1);
    }

    // A missing message gives an empty text and never null, so the drawing code can use the result
    // directly.
    const char* text(int number)
    {
        MessageListItem item;
        item.num = number;
        return messages_loaded && message_search(&messages, &item) ? item.text : "";
    }
};

// The colour codes in this code are indexes into colorTable and not palette entries, so they have
// to pass through here before drawing.
int color(int rgb)
{
    return colorTable[rgb];
}

bool load_messages(MessageList* list)
{
    if (!message_init(list)) {
        return false;
    }
    char path[64];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "LSGAME.MSG");
    if (!message_load(list, path)) {
        // On failure the list is already released here, so a caller calls message_exit only after
        // a success.
        message_exit(list);
        return false;
    }
    return true;
}

void print_at(LsScreen& s, const char* text, int x, int y, int rgb)
{
    dbox_print(win_get_buf(s.window), 640, 480, text, x, y, color(rgb));
}

int LSGameStart(LsScreen& s, int kind)
{
    s.kind = kind;
    text_font(103);
    if (!load_messages(&s.messages)) {
        return -1;
    }
    s.messages_loaded = true;
    // Sized once and never again, as the two pointers below would be left dangling by a new
    // allocation. Each half is 224 x 133 = 29792 bytes.
    s.pictures.assign(2 * LS_THUMB_SIZE, 0);
    ls_slot_picture = s.pictures.data();
    ls_save_picture = s.pictures.data() + LS_THUMB_SIZE;
    // The main menu has no running map whose processes need to be held.
    if (kind != LS_LOAD_MENU) {
        s.bk_ran = map_disable_bk_processes() != 0;
    }
    cycle_disable();
    s.cycle_stopped = true;
    gmouse_set_cursor(1);
    // The picture is taken before the screen's own window is laid over the map.
    if (kind == LS_SAVE || kind == LS_QUICK_SAVE) {
        ls_take_picture(ls_save_picture);
    }
    for (int i = 0; i < ART_COUNT; i++) {
        if (!dbox_lock(kArtIndex[i], &s.art[i])) {
            return -1;
        }
    }
    const DboxArt& back = s.art[ART_BACK];
    const DboxArt& button = s.art[ART_BUTTON_UP];
    const DboxArt& up = s.art[ART_UP_UP];
    const DboxArt& down = s.art[ART_DOWN_UP];
    // A button is registered with one size for both of its pictures, so the pressed and the
    // released one must agree. The background must be exactly 640 x 480, because the drawing code
    // steps through it in rows of 640.
    if (back.width != 640 || back.height != 480 || s.art[ART_BUTTON_DOWN].width != button.width
        || s.art[ART_BUTTON_DOWN].height != button.height || s.art[ART_UP_DOWN].width != up.width
        || s.art[ART_UP_DOWN].height != up.height || s.art[ART_DOWN_DOWN].width != down.width
        || s.art[ART_DOWN_DOWN].height != down.height || !dbox_fits(391, 349, button.width, button.height, 640, 480)
        || !dbox_fits(495, 349, button.width, button.height, 640, 480)
        || !dbox_fits(35, 58 + up.height, down.width, down.height, 640, 480)) {
        return -1;
    }
    // Centred on a larger screen: at 800 x 600 the window's corner is at 80, 60.
    s.window = win_add((screenGetWidth() - 640) / 2, (screenGetHeight() - 480) / 2, 640, 480, WIN_COLOR_BACKGROUND,
                       WIN_ON_TOP | WIN_MODAL);
    if (s.window == -1) {
        return -1;
    }
    dbox_blit(back, win_get_buf(s.window), 640, 480, 0, 0, false);
    // Indexed by the kind of screen, so it follows the order of ScreenKind; both ordinary load
    // screens share message 100.
    static const int titles[] = {102, 103, 100, 100, 101};
    print_at(s, s.text(titles[kind]), 48, 27, 0x4A23);
    print_at(s, s.text(104), 410, 348, 0x4A23);
    print_at(s, s.text(105), 515, 348, 0x4A23);

    struct Button {
        int x;
        int y;
        const DboxArt& up;
        const DboxArt& down;
        int press;
        int release;
    };
    // Done and Cancel send a code only on release. The arrows send one on press as well, which
    // starts the scrolling loop in run_screen, and the release code ends it.
    const Button buttons[] = {
        {391, 349, button, s.art[ART_BUTTON_DOWN], -1, 500},
        {495, 349, button, s.art[ART_BUTTON_DOWN], -1, 501},
        {35, 58, up, s.art[ART_UP_DOWN], 506, 505},
        {35, 58 + up.height, down, s.art[ART_DOWN_DOWN], 504, 503},
    };
    for (const Button& b : buttons) {
        int id = win_register_button(s.window, b.x, b.y, b.up.width, b.up.height, -1, -1, b.press, b.release, b.up.data,
                                     b.down.data, nullptr, BUTTON_TRANSPARENT);
        if (id == -1) {
            return -1;
        }
        win_register_button_sound_func(id, gsound_red_butt_press, gsound_red_butt_release);
    }
    // A button without pictures covers the whole list; it only reports the click, and run_screen
    // works out the row from the mouse position.
    if (win_register_button(s.window, kListX, kListY, kListWidth, kListHeight, -1, -1, -1, 502, nullptr, nullptr,
                            nullptr, BUTTON_TRANSPARENT) == -1) {
        return -1;
    }
    // The list is drawn in this font, and the click handling divides by its height, so it must
    // stay selected while the screen runs.
    text_font(101);
    return 0;
}

// The selected slot's picture: its own when it holds a game, else the current game's (save) or the empty
// picture (load).
void draw_picture(LsScreen& s)
{
    unsigned char* buffer = win_get_buf(s.window);
    bool saving = s.kind == LS_SAVE || s.kind == LS_QUICK_SAVE;
    // A picture that cannot be read falls through to the other two cases instead of leaving the
    // old one on the screen.
    if (LSstatus[slot_cursor] == SLOT_VALID && LoadTumbSlot(slot_cursor) == 0) {
        buf_to_buf(ls_slot_picture, LS_THUMB_WIDTH, LS_THUMB_HEIGHT, LS_THUMB_WIDTH,
                   buffer + kPictureY * 640 + kPictureX, 640);
    } else if (saving) {
        buf_to_buf(ls_save_picture, LS_THUMB_WIDTH, LS_THUMB_HEIGHT, LS_THUMB_WIDTH,
                   buffer + kPictureY * 640 + kPictureX, 640);
    } else {
        const DboxArt& empty = s.art[ART_EMPTY];
        const DboxArt& back = s.art[ART_BACK];
        // The background is put back first, so the empty picture is drawn over the same pixels
        // each time, whatever slot was shown before.
        if (dbox_fits(340, 39, empty.width, empty.height, 640, 480)) {
            buf_to_buf(back.data + 39 * 640 + 340, empty.width, empty.height, 640, buffer + 39 * 640 + 340, 640);
        }
        dbox_blit(empty, buffer, 640, 480, 340, 39, false);
    }
}

void ShowSlotList(LsScreen& s)
{
    unsigned char* buffer = win_get_buf(s.window);
    // The fill colour is taken from the pixel just above the list, so the cleared area matches the
    // background picture.
    buf_fill(buffer + kListY * 640 + kListX, kListWidth, kListHeight, 640, buffer[(kListY - 1) * 640 + kListX]);
    int h = text_height();
    int y = kListY;
    bool saving = s.kind == LS_SAVE || s.kind == LS_QUICK_SAVE;
    for (int slot = 0; slot < LS_SLOT_COUNT; slot++) {
        char line[64];
        std::snprintf(line, sizeof(line), "[   %s %.2d:   ]", s.text(saving ? 109 : 110), slot + 1);
        print_at(s, line, kListX, y, slot == slot_cursor ? 0x7FEB : 0x3E0);
        y += h;
        int rgb = slot == slot_cursor ? 0x7FEB : 0x3E0;
        switch (LSstatus[slot]) {
        case SLOT_EMPTY:
            std::snprintf(line, sizeof(line), "       %s", s.text(111));
            print_at(s, line, kListX, y, rgb);
            break;
        case SLOT_VALID:
            print_at(s, LSData[slot].description, kListX, y, rgb);
            break;
        // An unreadable slot keeps its own colour even when selected; the selection then shows
        // only in its heading.
        default:
            print_at(s, s.text(112), kListX, y, 0x7E48);
            break;
        }
        // With the h added above, a slot takes 3 * h + 4 rows, for example 34 with a height of 10.
        // The click handling in run_screen divides by the same amount, so the two must change
        // together.
        y += 2 * h + 4;
    }
}

void DrawInfoBox(LsScreen& s, int slot)
{
    unsigned char* buffer = win_get_buf(s.window);
    const DboxArt& back = s.art[ART_BACK];
    // Copies the clean background over the box, since the new text would otherwise be drawn on top
    // of the last slot's.
    buf_to_buf(back.data + kBoxY * 640 + kBoxX, 164, 60, 640, buffer + kBoxY * 640 + kBoxX, 640);
    int h = text_height();
    if (LSstatus[slot] == SLOT_EMPTY) {
        print_at(s, s.text(114), 404, 262, 0x3E0);
        return;
    }
    if (LSstatus[slot] != SLOT_VALID) {
        print_at(s, s.text(115), 404, 262, 0x7E48);
        return;
    }
    const SaveSlotHeader& header = LSData[slot];
    print_at(s, header.characterName, kBoxX, kBoxY, 0x3E0);
    // The month comes from a file and selects a message, so a value outside 1 to 12 is shown as
    // the first month.
    int month = header.gameMonth >= 1 && header.gameMonth <= 12 ? header.gameMonth : 1;
    // A day has 864000 ticks and a minute 600. A time of 327000 is minute 545 of the day, that is
    // 9 hours and 5 minutes, printed as 9 * 100 + 5 = 0905.
    int ticks = header.gameTime % 864000;
    int minutes = ticks / 600;
    char line[80];
    std::snprintf(line, sizeof(line), "%.2d %s %.4d   %.4d", header.gameDay, s.text(116 + month), header.gameYear,
                  minutes / 60 * 100 + minutes % 60);
    print_at(s, line, 397, 256 + h, 0x3E0);
    const char* name = map_get_short_name(header.map);
    const char* elevation = map_get_elev_idx(header.map, header.elevation);
    std::snprintf(line, sizeof(line), "%s %s", name != nullptr ? name : "", elevation != nullptr ? elevation : "");
    short starts[WORD_WRAP_MAX];
    short count = 0;
    if (word_wrap(line, 164, starts, &count) != 0) {
        return;
    }
    int y = 259 + 2 * h;
    // Line i runs from starts[i] to starts[i + 1], so count entries make count - 1 lines.
    for (int i = 0; i + 1 < count; i++) {
        char part[80];
        int length = starts[i + 1] - starts[i];
        std::snprintf(part, sizeof(part), "%.*s", length, line + starts[i]);
        print_at(s, part, 399, y, 0x3E0);
        y += h + 2;
    }
}

// The three parts are drawn into the window's buffer and shown by one win_draw at the end. A valid
// slot's picture is read from its file again on each call.
void redraw(LsScreen& s)
{
    draw_picture(s);
    ShowSlotList(s);
    DrawInfoBox(s, slot_cursor);
    win_draw(s.window);
}

void finish_pass(uint32_t start, uint32_t length)
{
    uint32_t spent = elapsed_time(start);
    // Waits only for the rest: a pass of 41 that took 15 waits 26. Without the test a pass that
    // ran over would wrap the unsigned subtraction and wait almost without end.
    if (spent < length) {
        block_for_tocks(length - spent);
    }
}

void error_box(LsScreen& s, int title, const char* line)
{
    gmouse_set_cursor(1);
    gsound_play_sfx_file("iisxxxx1");
    const char* body[] = {line};
    dialog_out(s.text(title), body, 1, 169, 116, color(0x7E48), nullptr, color(0x7E48), 1);
}

// The box of a load that failed or was refused: message 134 as its title, then the line `text` and a line naming
// the slot as the list shows it, with its description.
void load_failure_box(MessageList* messages, int slot, int text)
{
    MessageListItem title;
    MessageListItem line;
    MessageListItem label;
    char name[64];
    // Slots count from 0 in the code and from 1 for the player, so slot 2 is shown as 03.
    int length = std::snprintf(name, sizeof(name), "%s %.2d", getmsg(messages, &label, 110), slot + 1);
    const char* description = LSData[slot].description;
    // A cut-off name would make length point past the array, so the description is added only when
    // the first part fitted whole.
    if (description[0] != '\0' && length > 0 && static_cast<size_t>(length) < sizeof(name)) {
        std::snprintf(name + length, sizeof(name) - length, ": %.*s", LS_DESCRIPTION_SIZE - 1, description);
    }
    const char* body[] = {getmsg(messages, &line, text), name};
    gmouse_set_cursor(1);
    gsound_play_sfx_file("iisxxxx1");
    dialog_out(getmsg(messages, &title, 134), body, 2, 169, 116, color(0x7E48), nullptr, color(0x7E48), 1);
}

// The description box: true with the text accepted into the slot's header, false when cancelled.
bool ask_description(LsScreen& s, bool* failed)
{
    *failed = false;
    const DboxArt& art = s.art[ART_BOX];
    int x = screenGetWidth() == 640 ? 169 : (screenGetWidth() - art.width) / 2;
    int y = screenGetHeight() == 480 ? 116 : (screenGetHeight() - art.height) / 2;
    const DboxArt& button = s.art[ART_BUTTON_UP];
    int window = -1;
    // A box picture too small for its two buttons opens no window, which is reported as a failure
    // and not as a cancel.
    if (art.width > 0 && dbox_fits(34, 58, button.width, button.height, art.width, art.height)
        && dbox_fits(160, 58, button.width, button.height, art.width, art.height)) {
        window = win_add(x, y, art.width, art.height, WIN_COLOR_BACKGROUND, WIN_ON_TOP | WIN_MODAL);
    }
    if (window == -1) {
        *failed = true;
        return false;
    }
    unsigned char* buffer = win_get_buf(window);
    dbox_blit(art, buffer, art.width, art.height, 0, 0, false);
    text_font(103);
    dbox_print(buffer, art.width, art.height, s.text(104), 56, 57, color(0x4A23));
    dbox_print(buffer, art.width, art.height, s.text(105), 181, 57, color(0x4A23));
    const char* title = s.text(130);
    dbox_print(buffer, art.width, art.height, title, (art.width - text_width(title)) / 2, 7, color(0x4A23));
    text_font(101);
    int done = win_register_button(window, 34, 58, button.width, button.height, -1, -1, -1, 507, button.data,
                                   s.art[ART_BUTTON_DOWN].data, nullptr, BUTTON_TRANSPARENT);
    int cancel = win_register_button(window, 160, 58, button.width, button.height, -1, -1, -1, 508, button.data,
                                     s.art[ART_BUTTON_DOWN].data, nullptr, BUTTON_TRANSPARENT);
    win_register_button_sound_func(done, gsound_red_butt_press, gsound_red_butt_release);
    win_register_button_sound_func(cancel, gsound_red_butt_press, gsound_red_butt_release);

    char text[LS_DESCRIPTION_SIZE] = "";
    // An occupied slot starts with its old description, so confirming at once keeps it.
    if (LSstatus[slot_cursor] == SLOT_VALID) {
        std::snprintf(text, sizeof(text), "%s", LSData[slot_cursor].description);
    }
    int h = text_height();
    // Sampled before the text is drawn, while this pixel still belongs to the empty field.
    int field_color = buffer[35 * art.width + 24];
    // The text, its cursor and the clearing behind them keep to the field the box's picture draws: the run of
    // the field's colour from where the text starts.
    int field_width = 0;
    while (24 + field_width < art.width && buffer[35 * art.width + 24 + field_width] == field_color) {
        field_width++;
    }
    int cursor_width = text_width("_") - 4;
    bool first_key = true;
    bool accepted = false;
    bool done_loop = false;
    beginTextInput();
    for (int pass = 0; !done_loop; pass++) {
        sharedFpsLimiter.mark();
        int code = get_input();
        switch (code) {
        case 13:
        case 507:
            accepted = true;
            done_loop = true;
            break;
        case 27:
        case 508:
            done_loop = true;
            break;
        case 8:
        case 339:
            // The first key of the entry clears the whole text; later ones take one character.
            if (first_key) {
                text[0] = '\0';
            } else if (text[0] != '\0') {
                text[std::strlen(text) - 1] = '\0';
            }
            break;
        default:
            // Codes outside 32 to 122 are ignored, and so is further typing once 29 characters are
            // in.
            if (code >= 32 && code <= 122 && std::strlen(text) < kDescriptionMax) {
                size_t length = std::strlen(text);
                text[length] = static_cast<char>(code);
                text[length + 1] = '\0';
            }
            break;
        }
        // Passes with the codes -1 and -2 do not use up the first key. A typed character does, so
        // a backspace after it removes only one character.
        if (code != -1 && code != -2) {
            first_key = false;
        }
        if (game_user_wants_to_quit != QUIT_REQUEST_NONE) {
            done_loop = true;
        }
        if (field_width > 0 && 35 + h <= art.height) {
            buf_fill(buffer + 35 * art.width + 24, field_width, h, art.width, field_color);
            text_to_buf(buffer + 35 * art.width + 24, text, field_width, art.width, color(0x3E0));
            int cursor_x = 24 + text_width(text);
            // The cursor shows in two of every three passes, which makes it blink, and is left out
            // when it would reach beyond the field.
            if (pass % 3 != 0 && cursor_width > 0 && cursor_x + cursor_width <= 24 + field_width) {
                buf_fill(buffer + 36 * art.width + cursor_x, cursor_width, h - 2, art.width, color(0x3E0));
            }
        }
        win_draw(window);
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    endTextInput();
    win_delete(window);
    // Drops what is still queued, so that a key meant for this box does not act on the slot list
    // behind it.
    flush_all_input();
    if (accepted) {
        // SaveSlot takes the description from this record. A cancelled entry never gets here, so
        // the record keeps the old text.
        std::snprintf(LSData[slot_cursor].description, sizeof(LSData[slot_cursor].description), "%s", text);
    }
    return accepted;
}

// Done on the selected slot: 1 when the screen is to close with a saved or loaded game, 0 to stay, -1 to close
// with nothing (a load that failed and reset the game).
int choose(LsScreen& s)
{
    bool saving = s.kind == LS_SAVE || s.kind == LS_QUICK_SAVE;
    if (saving) {
        if (LSstatus[slot_cursor] == SLOT_VALID) {
            const char* body[] = {s.text(131)};
            // Overwriting needs a clear yes: any answer other than 1 returns to the list with the
            // slot untouched.
            if (dialog_out(nullptr, body, 1, 169, 131, color(0x7E48), nullptr, color(0x7E48), 0x10) != 1) {
                return 0;
            }
        }
        bool failed = false;
        if (!ask_description(s, &failed)) {
            if (failed) {
                debug_printf("\nLOADSAVE: ** Error getting save file comment **\n");
                error_box(s, 132, s.text(133));
            }
            return 0;
        }
        if (SaveSlot() == 0) {
            return 1;
        }
        error_box(s, 132, s.text(133));
        // The record still holds the description typed for the failed save; scanning again brings
        // it back in line with what the slot holds.
        GetSlotList();
        redraw(s);
        return 0;
    }
    if (LSstatus[slot_cursor] == SLOT_EMPTY) {
        return 0;
    }
    // A slot found unreadable by the scan is refused with its own message, without trying
    // LoadSlot.
    if (LSstatus[slot_cursor] != SLOT_VALID) {
        load_failure_box(&s.messages, slot_cursor, 136);
        return 0;
    }
    if (LoadSlot(slot_cursor) == 0) {
        return 1;
    }
    // A game given back was loaded again, which restarts the map's processes: the screen holds them still.
    if (s.bk_ran) {
        map_disable_bk_processes();
    }
    gmouse_set_cursor(1);
    load_failure_box(&s.messages, slot_cursor, 135);
    // A refused load, or one that gave the running game back, leaves the player where they were; from the main
    // menu there is no game to lose.
    if (!ls_load_lost_game || s.kind == LS_LOAD_MENU) {
        return 0;
    }
    map_new_map();
    // This request is what takes the player to the main menu, because run_screen reports the -1
    // returned here as 0.
    game_user_wants_to_quit = QUIT_REQUEST_MAIN_MENU;
    return -1;
}

void move_to(LsScreen& s, int slot)
{
    // The selection stops at both ends and does not wrap: -1 becomes 0 and 10 becomes 9.
    slot_cursor = slot < 0 ? 0 : slot > LS_SLOT_COUNT - 1 ? LS_SLOT_COUNT - 1 : slot;
    redraw(s);
}

// The screen's loop: 1 saved or loaded, 0 left, -1 a failed load that reset the game.
int run_screen(LsScreen& s)
{
    // The row of the last click, or -1. Moving by key or arrow clears it, so the next click on a
    // row only selects it.
    int last_clicked = -1;
    int double_click = kDoubleClick;
    for (;;) {
        uint32_t start = get_time();
        sharedFpsLimiter.mark();
        int code = convertMouseWheelToArrowKey(get_input());
        int result = 0;
        bool leave = false;
        // Leaving comes before any other key, and result is still 0, so it counts as nothing
        // chosen.
        if (code == 27 || code == 501 || game_user_wants_to_quit != QUIT_REQUEST_NONE) {
            leave = true;
        } else {
            if (code == 13) {
                // Enter becomes the code of the Done button, so both take the same path.
                code = 500;
            }
            if (kb_is_quit_key(code)) {
                game_quit_with_confirm();
                leave = game_user_wants_to_quit != QUIT_REQUEST_NONE;
            }
            switch (code) {
            case 500:
                result = choose(s);
                // A result of 0 keeps the screen open, unless a request to quit came up while one
                // of the boxes was shown.
                leave = result != 0 || game_user_wants_to_quit != QUIT_REQUEST_NONE;
                break;
            case '+':
            case '=':
                IncGamma();
                break;
            case '-':
            case '_':
                DecGamma();
                break;
            case 327:
                move_to(s, 0);
                last_clicked = -1;
                break;
            case 335:
                move_to(s, LS_SLOT_COUNT - 1);
                last_clicked = -1;
                break;
            case 328:
                move_to(s, slot_cursor - 1);
                last_clicked = -1;
                break;
            case 336:
                move_to(s, slot_cursor + 1);
                last_clicked = -1;
                break;
            case 502: {
                int x = 0;
                int y = 0;
                mouse_get_position(&x, &y);
                Rect rect;
                win_get_rect(s.window, &rect);
                // The inverse of the row layout in ShowSlotList. With a text height of 10, a click
                // 160 rows below the window's top gives (160 - 79) / 34 = 2, the third slot. The
                // next line keeps clicks at the edges within the ten slots.
                int slot = (y - rect.top - 79) / (3 * text_height() + 4);
                slot = slot < 0 ? 0 : slot > LS_SLOT_COUNT - 1 ? LS_SLOT_COUNT - 1 : slot;
                move_to(s, slot);
                // A second click on the same row, before the countdown below forgets it, acts like
                // Done.
                if (slot == last_clicked) {
                    gsound_play_sfx_file("ib1p1xx1");
                    result = choose(s);
                    leave = result != 0 || game_user_wants_to_quit != QUIT_REQUEST_NONE;
                }
                last_clicked = slot;
                double_click = kDoubleClick;
                break;
            }
            case 506:
            case 504: {
                int step = code == 506 ? -1 : 1;
                int release = code == 506 ? 505 : 503;
                move_to(s, slot_cursor + step);
                int rate = 5;
                // Holding an arrow moves once at once, then waits through passes 2 to 14. From
                // pass 15 on it moves each time, after waits of 1000 / 5 = 200, then 166, down to
                // 1000 / 24 = 41.
                for (int pass = 2;; pass++) {
                    uint32_t held = get_time();
                    sharedFpsLimiter.mark();
                    // The loop takes all input while the arrow is held, and only the matching
                    // release code or a request to quit ends it.
                    if (get_input() == release || game_user_wants_to_quit != QUIT_REQUEST_NONE) {
                        break;
                    }
                    uint32_t length = kPassTime;
                    if (pass >= 15) {
                        move_to(s, slot_cursor + step);
                        length = 1000 / rate;
                        rate = rate < 24 ? rate + 1 : 24;
                    }
                    renderPresent();
                    finish_pass(held, length);
                }
                last_clicked = -1;
                break;
            }
            default:
                break;
            }
        }
        if (leave) {
            // A load that failed and reset the game closes the screen as if nothing was chosen.
            return result == -1 ? 0 : result;
        }
        // Counts down all the time, but each click sets it back to 24. The pass of the click
        // already takes one off, so a second click has to come within the next 23 passes.
        if (--double_click == 0) {
            double_click = kDoubleClick;
            last_clicked = -1;
        }
        renderPresent();
        sharedFpsLimiter.throttle();
        finish_pass(start, kPassTime);
    }
}

// The slot list failed to scan: the box of message 106 and the screen closes.
void scan_failed(LsScreen& s, bool saving)
{
    gmouse_set_cursor(1);
    // The scan runs before the first redraw, so without this the message box would stand over a
    // window not yet drawn.
    redraw(s);
    gsound_play_sfx_file("iisxxxx1");
    const char* lines[2] = {s.text(107), saving ? s.text(108) : "\"SAVEGAME\\\""};
    dialog_out(s.text(106), lines, 2, 169, 116, color(0x7E48), nullptr, color(0x7E48), 1);
}

int run_kind(int kind)
{
    // Its destructor gives everything back on each of the returns below, after the result is
    // known.
    LsScreen s;
    if (LSGameStart(s, kind) == -1) {
        debug_printf("\nLOADSAVE: ** Error loading save game screen data! **\n");
        return -1;
    }
    bool saving = kind == LS_SAVE || kind == LS_QUICK_SAVE;
    if (GetSlotList() == -1) {
        scan_failed(s, saving);
        return -1;
    }
    redraw(s);
    int result = run_screen(s);
    if (saving) {
        tile_refresh_display();
    }
    // Keys and clicks left over from the screen must not act on the game that continues.
    flush_all_input();
    return result;
}

// The box a failed quick save or quick load shows over the game, without the screen's window.
void quick_failure_box(int title, int text)
{
    MessageList messages;
    // Without the message file no box can be shown; the caller still returns -1, so the failure is
    // not lost.
    if (!load_messages(&messages)) {
        return;
    }
    MessageListItem titleItem;
    MessageListItem line;
    const char* body[] = {getmsg(&messages, &line, text)};
    gsound_play_sfx_file("iisxxxx1");
    dialog_out(getmsg(&messages, &titleItem, title), body, 1, 169, 116, colorTable[0x7E48], nullptr,
               colorTable[0x7E48], 1);
    message_exit(&messages);
}

} // namespace

int SaveGame(int mode)
{
    ls_patches();
    // The flag is shared with LoadGame: a quick load that went through its screen also lets the
    // next quick save write straight to that slot.
    if (mode == 2 && quick_done) {
        // The slot's own description is written again.
        GetSlotList();
        std::vector<unsigned char> picture(LS_THUMB_SIZE);
        ls_take_picture(picture.data());
        ls_save_picture = picture.data();
        int result = SaveSlot();
        // The picture belongs to this block, so the pointer is cleared before the memory goes.
        ls_save_picture = nullptr;
        gmouse_set_cursor(1);
        if (result == 0) {
            return 1;
        }
        quick_failure_box(132, 133);
        return -1;
    }
    // An ordinary save clears the flag too, so the next quick save asks for a slot again. Only a
    // quick save that succeeds sets it.
    quick_done = false;
    int result = run_kind(mode == 2 ? LS_QUICK_SAVE : LS_SAVE);
    if (mode == 2 && result == 1) {
        quick_done = true;
    }
    return result < 0 ? -1 : result;
}

int LoadGame(int mode)
{
    ls_patches();
    if (mode == 2 && quick_done) {
        // Covers the view in black while the slot loads. It is only for show: when no window can
        // be made, the load goes on without it.
        int window = win_add((screenGetWidth() - 640) / 2, (screenGetHeight() - 480) / 2, 640, 480,
                             WIN_COLOR_BACKGROUND, WIN_MODAL | WIN_DONT_RAISE);
        if (window != -1) {
            buf_fill(win_get_buf(window), 640, 480, 640, colorTable[0]);
            win_draw(window);
            renderPresent();
        }
        int result = LoadSlot(slot_cursor);
        // The black window goes whatever happened: a failed load never leaves it over the game.
        if (window != -1) {
            win_delete(window);
        }
        // No screen ends here: the loaded game must not take a key or a held click given before.
        flush_all_input();
        gmouse_set_cursor(1);
        if (result == 0) {
            return 1;
        }
        MessageList messages;
        // The box depends on the message file, but the steps after it do not, so a lost game still
        // leads to the main menu.
        if (load_messages(&messages)) {
            load_failure_box(&messages, slot_cursor, 135);
            message_exit(&messages);
        }
        // A load that was refused, or that brought the running game back, skips this and the
        // player goes on playing.
        if (ls_load_lost_game) {
            map_new_map();
            game_user_wants_to_quit = QUIT_REQUEST_MAIN_MENU;
        }
        return -1;
    }
    quick_done = false;
    static const int kinds[] = {LS_LOAD_MENU, LS_LOAD, LS_QUICK_LOAD};
    // The kinds stand in the order of the modes; a mode outside 0 to 2 opens the ordinary load
    // screen of a running game.
    int result = run_kind(kinds[mode >= 0 && mode <= 2 ? mode : 1]);
    if (mode == 2 && result == 1) {
        quick_done = true;
    }
    return result < 0 ? -1 : result;
}

} // namespace drovane
