// The automap screen and its saved flags: a plan of the current elevation with a dot for every seen wall and
// scenery object, the player, and with a charged motion sensor the living critters around.
#include "game/screens/automap.h"

#include <algorithm>
#include <cstring>

#include "fps_limiter.h"
#include "game/base/config.h"
#include "game/base/game_config.h"
#include "game/base/game_shared.h"
#include "game/base/message.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/screens/inventry.h"
#include "game/shell/dbox.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/button.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// Shows the automap as a modal window and keeps its flags. automap locks the art, opens the window
// and then loops over input, calling draw_top_down_map whenever a flag changes. That function
// repaints the whole plan: it walks the object list of each tile, asks dot_color for a colour and
// lets plot write the dot into the window's buffer. The flags in autoflags steer both the colours
// and the keys, and they are what automap_save and automap_load carry.
constexpr int kWidth = 519;
constexpr int kHeight = 480;
constexpr int kArtCount = 5;
// Same order as the ART_ names below, which index this table and the arrays of AutomapArt.
constexpr int frmIds[kArtCount] = {171, 8, 9, 172, 173};
enum { ART_BACKGROUND, ART_BUTTON_UP, ART_BUTTON_DOWN, ART_SWITCH_UP, ART_SWITCH_DOWN };
constexpr int kMotionSensorPid = 59;
constexpr int kMarkerScenery = (OBJ_TYPE_SCENERY << 24) | 49;
constexpr int kUnmarkedScenery = (OBJ_TYPE_SCENERY << 24) | 344;

// Outlives the screen and goes into saves, but automap keeps only the detail bit from it when the
// screen opens.
int autoflags = 0;

struct AutomapArt {
    unsigned char* data[kArtCount];
    CacheEntry* keys[kArtCount];
    int width[kArtCount];
    int height[kArtCount];
};

// Skips null keys and clears the rest, so it also works on a half-filled set and can be called
// twice.
void release_art(AutomapArt* art)
{
    for (int i = 0; i < kArtCount; i++) {
        if (art->keys[i] != nullptr) {
            art_ptr_unlock(art->keys[i]);
        }
        art->keys[i] = nullptr;
        art->data[i] = nullptr;
    }
}

bool lock_art(AutomapArt* art)
{
    // The zeroed keys let release_art tell which pictures were locked when a later one fails.
    std::memset(art, 0, sizeof(*art));
    for (int i = 0; i < kArtCount; i++) {
        art->data[i] = art_lock(art_id(OBJ_TYPE_INTERFACE, frmIds[i], 0, 0, 0), &art->keys[i], &art->width[i],
                                &art->height[i]);
        if (art->data[i] == nullptr) {
            release_art(art);
            return false;
        }
    }
    return true;
}

// One dot: two pixels, where a wall's green gives way only to a colour other than scenery's.
void plot(unsigned char* buf, int x, int y, unsigned char color)
{
    // A dot is two pixels wide, so x + 1 has to fit as well; a dot that sticks out is dropped
    // whole.
    if (x < 0 || x + 1 >= kWidth || y < 0 || y >= kHeight) {
        return;
    }
    unsigned char green = colorTable[0x3E0];
    unsigned char dark = colorTable[0x1E0];
    for (int dx = 0; dx < 2; dx++) {
        unsigned char& pixel = buf[y * kWidth + x + dx];
        if (pixel != green || color != dark) {
            pixel = color;
        }
    }
}

void set_pixel(unsigned char* buf, int x, int y, unsigned char color)
{
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) {
        buf[y * kWidth + x] = color;
    }
}

// The dot colour of an object, or -1 for none.
int dot_color(Object* object, int flags)
{
    // The order of the tests decides. With the scanner on, living visible critters are marked
    // before the seen flag is looked at, so unseen ones show up too; everything else must have
    // been seen. The marker scenery comes before the type tests and therefore shows without high
    // detail.
    int type = fid_type(object->fid);
    if (type == OBJ_TYPE_CRITTER && (flags & AUTOMAP_WITH_SCANNER) != 0 && (object->flags & OBJECT_HIDDEN) == 0
        && !critter_is_dead(object)) {
        return colorTable[0x7C00];
    }
    if ((object->flags & OBJECT_SEEN) == 0) {
        return -1;
    }
    if (object->pid == kMarkerScenery) {
        return colorTable[0x7E48];
    }
    if (type == OBJ_TYPE_WALL) {
        return colorTable[0x3E0];
    }
    // The excepted scenery falls through and ends at -1, with or without high detail.
    if (type == OBJ_TYPE_SCENERY && object->pid != kUnmarkedScenery) {
        return (flags & AUTOMAP_WTH_HIGH_DETAIL) != 0 ? colorTable[0x1E0] : -1;
    }
    if (object == obj_dude) {
        return colorTable[0x7C00];
    }
    return -1;
}

void print_name(unsigned char* buf, const char* text, int y)
{
    if (text != nullptr && y + text_height() <= kHeight) {
        text_to_buf(buf + y * kWidth + 150, text, 240, kWidth, colorTable[0x3E0]);
    }
}

} // namespace

void draw_top_down_map(int window, int elevation, const unsigned char* background, int flags)
{
    unsigned char* buf = win_get_buf(window);
    // plot and set_pixel index the buffer with kWidth and clip to the constants, so a window of
    // another size would be written at wrong places.
    if (buf == nullptr || win_width(window) != kWidth || win_height(window) != kHeight) {
        return;
    }
    // Fill and border remain visible when there is no background; a background covers them
    // completely and must hold kWidth times kHeight bytes.
    win_fill(window, 0, 0, kWidth, kHeight, colorTable[0x2108]);
    win_border(window);
    if (background != nullptr) {
        std::memcpy(buf, background, static_cast<size_t>(kWidth) * kHeight);
    }
    unsigned char none = colorTable[0];
    for (int tile = 0; tile < OBJ_GRID_TILES; tile++) {
        for (ObjectListNode* node = obj_list_at(tile); node != nullptr; node = node->next) {
            Object* object = node->object;
            if (object->elevation != elevation) {
                continue;
            }
            int color = dot_color(object, flags);
            if (color == -1 || color == none) {
                continue;
            }
            // A tile is two pixels wide and two rows high, with 200 tiles to a row and columns
            // running from right to left. Tile 20100 is column 100 in row 100 and lands at x 249,
            // y 208. Dots of different tiles do not overlap; plot's colour rule settles objects on
            // the same tile.
            int x = 449 - 2 * (tile % 200);
            int y = 8 + 2 * (tile / 200);
            plot(buf, x, y, static_cast<unsigned char>(color));
            // Adds a pixel to the left, above and below, which makes the player's dot a small
            // cross.
            if (object == obj_dude) {
                set_pixel(buf, x - 1, y, static_cast<unsigned char>(color));
                set_pixel(buf, x, y - 1, static_cast<unsigned char>(color));
                set_pixel(buf, x, y + 1, static_cast<unsigned char>(color));
            }
        }
    }
    int map = map_get_index_number();
    if (map >= 0) {
        print_name(buf, map_get_short_name(map), 380);
        print_name(buf, map_get_elev_idx(map, elevation), 396);
    }
    win_draw(window);
}

int automap_init()
{
    autoflags = 0;
    char* patches = nullptr;
    if (!config_get_string(&game_config, "system", "master_patches", &patches)) {
        patches = nullptr;
    }
    // A game without its automap database still runs: the failures are logged and recording is skipped.
    if (automap_db_set_path(patches)) {
        am_wrx_init();
    }
    return 0;
}

int automap_reset()
{
    autoflags = 0;
    am_wrx_init();
    return 0;
}

int automap_exit()
{
    return automap_db_remove();
}

int automap_save(DB_FILE* stream)
{
    return db_fwriteInt(stream, autoflags) == -1 ? -1 : 0;
}

int automap_load(DB_FILE* stream)
{
    // A failed read leaves autoflags as it was.
    int flags = 0;
    if (db_freadInt(stream, &flags) == -1) {
        return -1;
    }
    autoflags = flags;
    return 0;
}

int automap_flags()
{
    return autoflags;
}

// Turns the scanner on with a charged motion sensor in a hand (the left looked at first); otherwise says why not.
static bool start_scanner()
{
    Object* sensor = nullptr;
    for (Object* item : {inven_left_hand(obj_dude), inven_right_hand(obj_dude)}) {
        if (item != nullptr && item->pid == kMotionSensorPid) {
            sensor = item;
            break;
        }
    }
    if (sensor != nullptr && item_m_curr_charges(sensor) > 0) {
        // One charge is spent each time the scanner is switched on here, not for the redraws that
        // follow.
        item_m_dec_charges(sensor);
        return true;
    }
    gsound_play_sfx_file("iisxxxx1");
    MessageListItem item;
    const char* text = getmsg(&misc_message_file, &item, sensor == nullptr ? 17 : 18);
    dialog_out(text, nullptr, 0, 165, 140, colorTable[0x7E48], nullptr, colorTable[0x7E48], 0);
    return false;
}

// Returns 0 once the screen has closed and -1 when art or window cannot be had; each early exit
// undoes what was set up before it.
int automap(bool is_in_game, bool is_using_scanner)
{
    AutomapArt art;
    if (!lock_art(&art)) {
        return -1;
    }
    // The buttons read their images at the size given: art smaller than that keeps the screen shut.
    if (art.width[ART_BACKGROUND] != kWidth || art.height[ART_BACKGROUND] != kHeight
        || art.width[ART_BUTTON_UP] * art.height[ART_BUTTON_UP] < 15 * 16
        || art.width[ART_BUTTON_DOWN] * art.height[ART_BUTTON_DOWN] < 15 * 16
        || art.width[ART_SWITCH_UP] * art.height[ART_SWITCH_UP] < 42 * 74
        || art.width[ART_SWITCH_DOWN] * art.height[ART_SWITCH_DOWN] < 42 * 74) {
        release_art(&art);
        return -1;
    }
    int color = 0;
    if (is_in_game) {
        // Runs before the first drawing because dot_color relies on the seen flags.
        obj_process_seen();
        color = colorTable[0x2108];
    }
    int font = text_curr();
    text_font(101);
    int window = win_add((screenGetWidth() - kWidth) / 2, (screenGetHeight() - kHeight) / 2, kWidth, kHeight,
                         color, WIN_MODAL | WIN_ON_TOP);
    if (window == -1) {
        text_font(font);
        release_art(&art);
        return -1;
    }
    // The buttons send the same codes as the keys, so mouse and keyboard meet in the one switch
    // below. Their images are used in place, which is why the art stays locked while the window
    // exists.
    int button = win_register_button(window, 111, 454, 15, 16, -1, -1, -1, 's', art.data[ART_BUTTON_UP],
                                     art.data[ART_BUTTON_DOWN], nullptr, BUTTON_TRANSPARENT);
    if (button != -1) {
        win_register_button_sound_func(button, gsound_red_butt_press, gsound_red_butt_release);
    }
    button = win_register_button(window, 277, 454, 15, 16, -1, -1, -1, KEY_CODE_ESCAPE, art.data[ART_BUTTON_UP],
                                 art.data[ART_BUTTON_DOWN], nullptr, BUTTON_TRANSPARENT);
    if (button != -1) {
        win_register_button_sound_func(button, gsound_red_butt_press, gsound_red_butt_release);
    }
    int detail = win_register_button(window, 457, 340, 42, 74, -1, -1, 'l', 'h', art.data[ART_SWITCH_UP],
                                     art.data[ART_SWITCH_DOWN], nullptr, BUTTON_TOGGLE | BUTTON_TRANSPARENT);
    if (detail != -1) {
        win_register_button_sound_func(detail, gsound_toggle_butt_press, gsound_toggle_butt_release);
    }

    // Drops the scanner and in-game bits of the last visit and keeps the chosen detail. The two
    // arguments then set those bits anew.
    autoflags &= AUTOMAP_WTH_HIGH_DETAIL;
    if ((autoflags & AUTOMAP_WTH_HIGH_DETAIL) == 0) {
        win_set_button_rest_state(detail, true, 0);
    }
    if (is_in_game) {
        autoflags |= AUTOMAP_IN_GAME;
    }
    if (is_using_scanner) {
        autoflags |= AUTOMAP_WITH_SCANNER;
    }
    draw_top_down_map(window, map_elevation, art.data[ART_BACKGROUND], autoflags);
    // The answer is kept so that background processes that were already off stay off at the end.
    int bk_was_running = map_disable_bk_processes();
    gmouse_set_cursor(1);

    bool done = false;
    while (!done) {
        sharedFpsLimiter.mark();
        int code = get_input();
        if (game_user_wants_to_quit != 0) {
            // The code just read is still handled and one more frame shown before the loop ends.
            done = true;
        }
        switch (code) {
        case '\t':
        case KEY_CODE_ESCAPE:
        case 'A':
        case 'a':
            done = true;
            break;
        // Alt-X stands here for the other screens' Ctrl-X.
        case KEY_CODE_CTRL_Q:
        case KEY_CODE_ALT_X:
        case KEY_CODE_F10:
            game_quit_with_confirm();
            done = game_user_wants_to_quit != 0;
            break;
        case 'H':
        case 'h':
            if ((autoflags & AUTOMAP_WTH_HIGH_DETAIL) == 0) {
                autoflags |= AUTOMAP_WTH_HIGH_DETAIL;
                // Moves the switch when the change came from the keyboard. Testing the flag first
                // spares a redraw when nothing changes.
                win_set_button_rest_state(detail, false, 0);
                draw_top_down_map(window, map_elevation, art.data[ART_BACKGROUND], autoflags);
            }
            break;
        case 'L':
        case 'l':
            if ((autoflags & AUTOMAP_WTH_HIGH_DETAIL) != 0) {
                autoflags &= ~AUTOMAP_WTH_HIGH_DETAIL;
                win_set_button_rest_state(detail, true, 0);
                draw_top_down_map(window, map_elevation, art.data[ART_BACKGROUND], autoflags);
            }
            break;
        case 'S':
        case 's':
            // With the scanner already on, start_scanner is not reached, so pressing the key again
            // costs no charge.
            if ((autoflags & AUTOMAP_WITH_SCANNER) == 0 && start_scanner()) {
                autoflags |= AUTOMAP_WITH_SCANNER;
                draw_top_down_map(window, map_elevation, art.data[ART_BACKGROUND], autoflags);
            }
            break;
        case KEY_CODE_F12:
            dump_screen();
            break;
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }

    if (bk_was_running != 0) {
        map_enable_bk_processes();
    }
    // The window goes before the art, since its buttons still refer to the locked images.
    win_delete(window);
    text_font(font);
    release_art(&art);
    // Key presses left in the queue would otherwise reach the screen that called this one.
    flush_all_input();
    return 0;
}

} // namespace drovane
