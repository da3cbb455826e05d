// The character selection screen before a new game: three ready-made characters to take, change or
// replace with a new one.
// Up the layers: the character selection opens the character editor.
#include "game/shell/select.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/base/message.h"
#include "game/rules/critter.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/screens/editor.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/options.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/palette.h"
#include "game/world/proto.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Runs a modal screen that shows one premade character at a time and lets the player take it, edit
// it or build a new one. select_character opens the window through select_init, turns input codes
// into a row change, an editor call or a result, and closes through select_exit. Each redraw goes
// through select_update_display, which loads the shown row into the shared player object and then
// paints from that object. premade_loaded carries the outcome of that load back to the key
// handling, and monitor holds the clean panel pixels from which each redraw starts.
const PremadeEntry premade_characters[PREMADE_COUNT] = {
    {"premade\\combat", 201, "Fighter"},
    {"premade\\ranger", 202, "Scout"},
    {"premade\\envoy", 203, "Speaker"},
};

// Indexes premade_characters directly, so it must stay within 0 to PREMADE_COUNT - 1; the wrapping
// in select_character keeps it there.
int premade_index = 0;
// Whether the row shown loaded; the player object is a reset one when it did not.
static bool premade_loaded = false;

// -1 while the screen is closed. Both select_init and select_exit test it, so a second opening is
// refused and a second close does nothing.
static int select_window_id = -1;
static unsigned char* select_window_buffer = nullptr;
// The panel area of the background, kept to clear the panel before each redraw.
static unsigned char* monitor = nullptr;

static constexpr int kWidth = 640;
static constexpr int kHeight = 480;
// In window coordinates the panel spans columns 40 to 599 and rows 30 to 329. The face and text
// positions further down are window coordinates too, not offsets within the panel.
static constexpr int kPanelX = 40;
static constexpr int kPanelY = 30;
static constexpr int kPanelWidth = 560;
static constexpr int kPanelHeight = 300;
static constexpr int kPreviousCode = 500;
static constexpr int kNextCode = 501;

// The order must match the rows of kButtons, and select_init treats everything from TAKE on as a
// small button, so another arrow would have to stand before TAKE.
enum SelectButton { PREVIOUS, NEXT, TAKE, MODIFY, CREATE, BACK, SELECT_BUTTON_COUNT };

struct ButtonSpec {
    int x;
    int y;
    int width;
    int height;
    int up_art;
    int down_art;
    // The small buttons send the same codes as their keys, so a click and a key press end in the
    // same case of select_character.
    int code;
};

static const ButtonSpec kButtons[SELECT_BUTTON_COUNT] = {
    {292, 320, 20, 18, 122, 123, kPreviousCode},
    {318, 320, 20, 18, 124, 125, kNextCode},
    {81, 323, 15, 16, 8, 9, 't'},
    {435, 320, 15, 16, 8, 9, 'm'},
    {80, 425, 15, 16, 8, 9, 'c'},
    {461, 425, 15, 16, 8, 9, KEY_CODE_ESCAPE},
};

// -1 marks a button that is not registered, which lets select_exit clean up after a select_init
// that stopped part way.
static int select_buttons[SELECT_BUTTON_COUNT] = {-1, -1, -1, -1, -1, -1};
static CacheEntry* up_handles[SELECT_BUTTON_COUNT];
static CacheEntry* down_handles[SELECT_BUTTON_COUNT];

// Serves the normal close as well as a failed select_init: buttons and art locks are tested before
// they are released and reset afterwards, so it works with only some of them in place.
void select_exit()
{
    if (select_window_id == -1) {
        return;
    }
    for (int i = 0; i < SELECT_BUTTON_COUNT; i++) {
        if (select_buttons[i] != -1) {
            // The button goes before its pictures are unlocked, because it draws from them.
            win_delete_button(select_buttons[i]);
            select_buttons[i] = -1;
        }
        if (up_handles[i] != nullptr) {
            art_ptr_unlock(up_handles[i]);
            up_handles[i] = nullptr;
        }
        if (down_handles[i] != nullptr) {
            art_ptr_unlock(down_handles[i]);
            down_handles[i] = nullptr;
        }
    }
    mem_free(monitor);
    monitor = nullptr;
    win_delete(select_window_id);
    select_window_id = -1;
    select_window_buffer = nullptr;
}

// Builds in a fixed order: window, background, saved panel, buttons, first redraw. Once the window
// exists, every failure leaves through select_exit. A first character that fails to load does not
// make the opening fail, since the player can still step to another row or create a character.
bool select_init()
{
    if (select_window_id != -1) {
        return false;
    }
    // Centred on the screen: at 800 by 600 the window's corner is at (80, 60).
    select_window_id = win_add((screenGetWidth() - kWidth) / 2, (screenGetHeight() - kHeight) / 2, kWidth, kHeight,
                               colorTable[0], 0);
    if (select_window_id == -1) {
        return false;
    }
    select_window_buffer = win_get_buf(select_window_id);

    CacheEntry* handle = nullptr;
    int width = 0;
    int height = 0;
    unsigned char* background = art_lock(art_id(OBJ_TYPE_INTERFACE, 174, 0, 0, 0), &handle, &width, &height);
    if (background == nullptr) {
        select_exit();
        return false;
    }
    // Copies no more than the window holds, but keeps the picture's own width as the source pitch
    // so that the rows stay aligned when it is wider.
    buf_to_buf(background, width < kWidth ? width : kWidth, height < kHeight ? height : kHeight, width,
               select_window_buffer, kWidth);
    art_ptr_unlock(handle);

    monitor = static_cast<unsigned char*>(mem_malloc(kPanelWidth * kPanelHeight));
    if (monitor == nullptr) {
        select_exit();
        return false;
    }
    // Taken before buttons or text exist, so the copy holds bare background. The pitches differ:
    // 640 bytes a row in the window, 560 in the copy.
    buf_to_buf(select_window_buffer + kPanelY * kWidth + kPanelX, kPanelWidth, kPanelHeight, kWidth, monitor,
               kPanelWidth);

    for (int i = 0; i < SELECT_BUTTON_COUNT; i++) {
        const ButtonSpec& spec = kButtons[i];
        unsigned char* up = art_ptr_lock_data(art_id(OBJ_TYPE_INTERFACE, spec.up_art, 0, 0, 0), 0, 0, &up_handles[i]);
        unsigned char* down
            = art_ptr_lock_data(art_id(OBJ_TYPE_INTERFACE, spec.down_art, 0, 0, 0), 0, 0, &down_handles[i]);
        // The handles were stored straight into the arrays, so select_exit can release one lock
        // even if the other failed.
        if (up == nullptr || down == nullptr) {
            select_exit();
            return false;
        }
        // The small buttons take the press and release sounds; the arrows sound from the key handling.
        bool small = i >= TAKE;
        select_buttons[i] = win_register_button(select_window_id, spec.x, spec.y, spec.width, spec.height, -1, -1,
                                                -1, spec.code, up, down, nullptr, small ? BUTTON_TRANSPARENT : 0);
        if (select_buttons[i] == -1) {
            select_exit();
            return false;
        }
        if (small) {
            win_register_button_sound_func(select_buttons[i], gsound_red_butt_press, gsound_red_butt_release);
        }
    }

    premade_index = 0;
    // Draws the whole window once; after this, select_update_display refreshes only the panel's
    // rectangle.
    win_draw(select_window_id);
    select_update_display();
    return true;
}

// The face: frame 0 with every odd row blanked, its bottom centre at (150, 240).
static void draw_face(int face)
{
    CacheEntry* handle = nullptr;
    int width = 0;
    int height = 0;
    unsigned char* data = art_lock(art_id(OBJ_TYPE_INTERFACE, face, 0, 0, 0), &handle, &width, &height);
    if (data == nullptr) {
        return;
    }
    // The blanked rows hold colour 0, which the transparent copy below skips, so the background
    // shows between the remaining rows.
    for (int y = 1; y < height; y += 2) {
        std::memset(data + y * width, 0, width);
    }
    // A face of 100 by 200 gets x = 100 and y = 40, so it covers columns 100 to 199 and rows 40 to
    // 239.
    int x = 150 - width / 2;
    int y = 240 - height;
    // Cut to the panel, so that a large face never writes outside the window.
    int left = x < 0 ? -x : 0;
    // left and top count the art's columns and rows that fall before the window's edge. A face 320
    // wide gives x = -10 and left = 10, so art column 10 lands on window column 0.
    int top = y < 0 ? -y : 0;
    // right and bottom are in art coordinates and lie one past the last pixel copied; the limits
    // are the window's 640 by 480.
    int right = x + width > kWidth ? kWidth - x : width;
    int bottom = y + height > kHeight ? kHeight - y : height;
    if (right > left && bottom > top) {
        trans_buf_to_buf(data + top * width + left, right - left, bottom - top, width,
                         select_window_buffer + (y + top) * kWidth + x + left, kWidth);
    }
    art_ptr_unlock(handle);
    // The blanked rows stay in the cache: drop the frame so another screen reads it whole.
    art_discard(art_id(OBJ_TYPE_INTERFACE, face, 0, 0, 0));
}

// A width of 0 or less means up to the window's right edge. Text that starts outside the window or
// would cross its bottom is dropped whole, while text that is too wide is cut, so callers can pass
// computed positions unchecked.
static void print_at(const char* text, int x, int y, int width, int color)
{
    if (x < 0 || y < 0 || y + text_height() > kHeight || x >= kWidth) {
        return;
    }
    int limit = width > 0 ? width : kWidth - x;
    // At x = 600 a width of 160 is reduced to 40, because drawing past column 639 would run on
    // into the next row of the buffer.
    if (x + limit > kWidth) {
        limit = kWidth - x;
    }
    text_to_buf(select_window_buffer + y * kWidth + x, text, limit, kWidth, color);
}

// A label right-aligned to x and its value from x.
static void print_pair(const char* label, const char* value, int x, int y, int color)
{
    // Measured with the current font, so the caller must select its font first. The numeric values
    // carry a leading blank in their format, which keeps them clear of the label.
    print_at(label, x - text_width(label), y, 0, color);
    print_at(value, x, y, 0, color);
}

// Prints the story row by row without wrapping, cutting each row at 220 pixels. A missing file
// just leaves the area empty, so the rest of the panel does not depend on it.
static void draw_biography(const char* path, int color)
{
    // An entry's path has at most 19 characters, so the suffix and the terminator bring it to 24
    // bytes at most.
    char name[32];
    std::snprintf(name, sizeof(name), "%s.bio", path);
    DB_FILE* stream = db_fopen(name, "rt");
    if (stream == nullptr) {
        return;
    }
    char line[256];
    int y = 40;
    // Rows start at y = 40 and the last may start at 259: with a text height of 10 that is 40 to
    // 250, or 22 rows. A file line longer than 255 characters arrives in pieces, each of which
    // takes a row.
    while (y <= 259 && db_fgets(line, sizeof(line), stream) != nullptr) {
        size_t length = std::strlen(line);
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) {
            line[--length] = '\0';
        }
        print_at(line, 420, y, 220, color);
        y += text_height();
    }
    db_fclose(stream);
}

// Joins the words, the name in capitals and '!' within size bytes. A long name is cut but the '!'
// is kept; a size of 1 or 2 gives an empty text, and a size of 0 writes nothing.
void load_error_text(const char* path, char* text, size_t size)
{
    if (size < 3) {
        if (size > 0) {
            text[0] = '\0';
        }
        return;
    }
    MessageList messages;
    char file[260];
    std::snprintf(file, sizeof(file), "%s%s", msg_path, "editor.msg");
    MessageListItem item;
    const char* words = "";
    bool loaded = message_init(&messages) && message_load(&messages, file);
    if (loaded) {
        words = getmsg(&messages, &item, 612);
    }
    // The file's own name, in capitals as the editor names files.
    const char* name = std::strrchr(path, '\\');
    name = name != nullptr ? name + 1 : path;
    // Reserves the last two bytes. With size 10, last is 8: words and name fill indexes 0 to 7,
    // the '!' comes at 8 at the latest and the terminator at 9.
    int last = static_cast<int>(size) - 2;
    int length = std::snprintf(text, size - 1, "%s", words);
    // snprintf returns the length it wanted, not the length it wrote, so without this limit long
    // words would push the index past the buffer.
    length = length < 0 ? 0 : std::min(length, last);
    for (const char* c = name; *c != '\0' && length < last; c++) {
        text[length++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    text[length++] = '!';
    text[length] = '\0';
    // Released only now because the words came from this list and had to be copied first.
    message_exit(&messages);
}

// In the name's place, the words the character editor uses for a file it cannot load, with the file's name.
static void draw_load_error(const char* path, int color)
{
    char text[300];
    load_error_text(path, text, sizeof(text));
    print_at(text, 318 - text_width(text) / 2, 40, 0, color);
}

// The character is loaded again on each call, not only when the row changes, which also throws
// away edits that a cancelled editor left in the player object. Both ways out restore the caller's
// font.
bool select_update_display()
{
    const PremadeEntry& entry = premade_characters[premade_index];
    char path[32];
    std::snprintf(path, sizeof(path), "%s.gcd", entry.path);
    premade_loaded = proto_dude_init(path) != -1;
    if (!premade_loaded) {
        debug_printf("\n ** Error in dude init! **\n");
    }

    // Wipes the previous face and text, as the drawing below only adds pixels on top.
    buf_to_buf(monitor, kPanelWidth, kPanelHeight, kPanelWidth, select_window_buffer + kPanelY * kWidth + kPanelX,
               kWidth);
    draw_face(entry.face);

    int old_font = text_curr();
    text_font(101);
    int color = colorTable[0x3E0];
    print_at(entry.caption, 150 - text_width(entry.caption) / 2, 252, 0, color);
    // A damaged file shows no character: only what the row itself names, and why.
    if (!premade_loaded) {
        draw_load_error(path, color);
        text_font(old_font);
        // Rect edges are inclusive, hence the - 1: the area is (40, 30) to (599, 329).
        Rect panel = {kPanelX, kPanelY, kPanelX + kPanelWidth - 1, kPanelY + kPanelHeight - 1};
        win_draw_rect(select_window_id, &panel);
        return false;
    }
    const char* name = object_name(obj_dude);
    int name_width = text_width(name);
    // Limits the width used for centring to the 160 pixels that print_at will draw, so a long name
    // starts at 318 - 80 = 238.
    if (name_width > 160) {
        name_width = 160;
    }
    print_at(name, 318 - name_width / 2, 40, 160, color);

    int h = text_height();
    char text[64];
    // Rows are counted in text heights from y = 40. Stats 0 to 6 take rows 3 to 9, the pairs below
    // take 11 to 14, tagged skills 16 to 18 and traits 19 and 20, which leaves rows 10 and 15
    // blank as separators.
    for (int stat = 0; stat < 7; stat++) {
        int value = stat_level(obj_dude, stat);
        std::snprintf(text, sizeof(text), "%s %02d", stat_name(stat), value);
        int y = 40 + (3 + stat) * h;
        print_at(text, 348 - text_width(text), y, 0, color);
        std::snprintf(text, sizeof(text), "  %s", stat_level_description(value));
        print_at(text, 348, y, 0, color);
    }

    MessageListItem item;
    char value[32];
    std::snprintf(value, sizeof(value), " %d/%d", critter_get_hits(obj_dude), stat_level(obj_dude, 7));
    print_pair(getmsg(&misc_message_file, &item, 16), value, 365, 40 + 11 * h, color);
    std::snprintf(value, sizeof(value), " %d", stat_level(obj_dude, 9));
    print_pair(stat_name(9), value, 365, 40 + 12 * h, color);
    std::snprintf(value, sizeof(value), " %d", stat_level(obj_dude, 8));
    print_pair(getmsg(&misc_message_file, &item, 15), value, 365, 40 + 13 * h, color);
    std::snprintf(value, sizeof(value), " %d", stat_level(obj_dude, 11));
    print_pair(stat_name(11), value, 365, 40 + 14 * h, color);

    int tags[3] = {-1, -1, -1};
    skill_get_tags(tags, 3);
    for (int i = 0; i < 3; i++) {
        // An empty slot is skipped but keeps its row, so the second tag stands on row 17 even
        // without a first.
        if (tags[i] == -1) {
            continue;
        }
        std::snprintf(value, sizeof(value), " %d%%", skill_level(obj_dude, tags[i]));
        print_pair(skill_name(tags[i]), value, 365, 40 + (16 + i) * h, color);
    }
    int traits[2] = {-1, -1};
    trait_get(&traits[0], &traits[1]);
    for (int i = 0; i < 2; i++) {
        if (traits[i] != -1) {
            print_pair(trait_name(traits[i]), "", 365, 40 + (19 + i) * h, color);
        }
    }

    draw_biography(entry.path, color);
    text_font(old_font);

    Rect panel = {kPanelX, kPanelY, kPanelX + kPanelWidth - 1, kPanelY + kPanelHeight - 1};
    win_draw_rect(select_window_id, &panel);
    return true;
}

// result stays -1 while the screen is open. The ways out only set it, so that the fade, the close
// and the restoring of the pointer happen in one place below the loop.
int select_character()
{
    if (!select_init()) {
        return 0;
    }
    bool was_hidden = mouse_hidden();
    if (was_hidden) {
        mouse_show();
    }
    loadColorTable("color.pal");
    palette_fade_to(cmap);

    int result = -1;
    while (result == -1) {
        sharedFpsLimiter.mark();
        // Looked at before input is read, so a quit confirmed through F10 ends the loop on the
        // next pass.
        if (game_user_wants_to_quit != QUIT_REQUEST_NONE) {
            result = 0;
            break;
        }
        int code = get_input();
        switch (code) {
        case KEY_CODE_ESCAPE:
        case 'B':
        case 'b':
            result = 3;
            break;
        case 'T':
        case 't':
            // Only a character that loaded can be taken or changed.
            if (premade_loaded) {
                result = 2;
            } else {
                gsound_play_sfx_file("iisxxxx1");
            }
            break;
        case 'C':
        case 'c':
            // The editor starts from a reset player here. If it is cancelled, the redraw loads the
            // shown row again, as the player object would otherwise stay reset.
            ResetPlayer();
            if (editor_design(true) == 0) {
                result = 2;
            } else {
                select_update_display();
            }
            break;
        case 'M':
        case 'm':
            if (!premade_loaded) {
                gsound_play_sfx_file("iisxxxx1");
            } else if (editor_design(true) == 0) {
                result = 2;
            } else {
                // The editor works on the player object itself, so after a cancel the character is
                // reloaded from its file.
                select_update_display();
            }
            break;
        case KEY_CODE_LEFT:
            gsound_play_sfx_file("ib2p1xx1");
            [[fallthrough]];
        case kPreviousCode:
            // Wraps from row 0 to row 2; the next case wraps from 2 to 0.
            premade_index = premade_index == 0 ? PREMADE_COUNT - 1 : premade_index - 1;
            select_update_display();
            break;
        case KEY_CODE_RIGHT:
            gsound_play_sfx_file("ib2p1xx1");
            [[fallthrough]];
        case kNextCode:
            premade_index = premade_index == PREMADE_COUNT - 1 ? 0 : premade_index + 1;
            select_update_display();
            break;
        case '+':
        case '=':
            IncGamma();
            break;
        case '-':
        case '_':
            DecGamma();
            break;
        case KEY_CODE_F10:
            game_quit_with_confirm();
            break;
        default:
            break;
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }

    palette_fade_to(black_palette);
    select_exit();
    if (was_hidden) {
        mouse_hide();
    }
    // Drops leftover input so that it does not act on whatever the caller shows next.
    flush_all_input();
    return result;
}

} // namespace drovane
