// The called-shot window: the player picks the body location of an aimed attack, seeing the chance of each.
#include <algorithm>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/rules/combat_local.h"
#include "game/base/game_ui.h"
#include "game/base/game_mouse.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

static constexpr int CALL_WIDTH = 424;
static constexpr int CALL_HEIGHT = 309;
static constexpr int CALL_PICTURE_X = 128;
static constexpr int CALL_PICTURE_Y = 31;
static constexpr int CALL_PICTURE_WIDTH = 170;
static constexpr int CALL_PICTURE_HEIGHT = 225;
static constexpr int ANIM_CALLED_SHOT_PICTURE = 64;
static constexpr int CALL_BACKGROUND_ART = 118;
static constexpr int NUMBERS_ART = 82;
static constexpr int RED_BUTTON_UP_ART = 8;
static constexpr int RED_BUTTON_DOWN_ART = 9;
static constexpr int ARROW_CURSOR = 1;
static constexpr int CANCEL_CODE = 27;
static constexpr int CANCEL_WIDTH = 15;
static constexpr int CANCEL_HEIGHT = 16;

static const int call_ty[4] = {122, 188, 252, 316};
static const int hit_loc_left[4] = {HIT_LOCATION_HEAD, HIT_LOCATION_EYES, HIT_LOCATION_RIGHT_ARM,
    HIT_LOCATION_RIGHT_LEG};
static const int hit_loc_right[4] = {HIT_LOCATION_TORSO, HIT_LOCATION_GROIN, HIT_LOCATION_LEFT_ARM,
    HIT_LOCATION_LEFT_LEG};

static int call_win = -1;
// Held across the window's loop, where a script or an event may destroy the target.
static ObjectHandle call_target = OBJ_HANDLE_NONE;

// The location of a window input code 0 to 7: the left column, then the right.
static int code_location(int code)
{
    return code < 4 ? hit_loc_left[code] : hit_loc_right[code - 4];
}

// The target's name for the location, from the block of its art alias; null when missing.
static const char* location_name(int location)
{
    Object* target = obj_from_handle(call_target);
    if (target == nullptr)
        return nullptr;
    int alias = art_alias_num(fid_index(target->fid));
    if (alias < 0)
        return nullptr;
    return combat_message(1000 + 10 * alias + location);
}

// Two digits of the number strip (9-pixel glyphs), or its minus sign twice for a negative chance.
static void print_tohit(unsigned char* dest, int pitch, int chance)
{
    CacheEntry* handle = nullptr;
    Art* art = art_ptr_lock(art_id(OBJ_TYPE_INTERFACE, NUMBERS_ART, 0, 0, 0), &handle);
    if (art == nullptr)
        return;
    int width = 0;
    int height = 0;
    unsigned char* strip = art_frame_data(art, 0, 0);
    // A strip narrower than its glyphs is left undrawn rather than read past its end.
    if (strip != nullptr && art_frame_width_length(art, 0, 0, &width, &height) == 0 && width >= 114) {
        height = std::min(height, 17);
        if (chance < 0) {
            buf_to_buf(strip + 108, 6, height, width, dest, pitch);
            buf_to_buf(strip + 108, 6, height, width, dest + 9, pitch);
        } else {
            chance = std::min(chance, 99);
            buf_to_buf(strip + 9 * (chance / 10), 9, height, width, dest, pitch);
            buf_to_buf(strip + 9 * (chance % 10), 9, height, width, dest + 9, pitch);
        }
    }
    art_ptr_unlock(handle);
}

// The name of the location under input code `code` in the colour; missing names draw nothing.
static void draw_loc(int code, int color)
{
    if (call_win == -1 || code < 0 || code > 7)
        return;
    const char* name = location_name(code_location(code));
    if (name == nullptr)
        return;
    int y = call_ty[code % 4] - 86;
    int x = code < 4 ? 74 : 351 - text_width(name);
    win_print(call_win, name, 0, x, y, color | TEXT_REFRESH | TEXT_NO_FILL);
}

static void draw_loc_on(int /*button*/, int code)
{
    draw_loc(code, colorTable[0x7C00]);
}

static void draw_loc_off(int /*button*/, int code)
{
    draw_loc(code, colorTable[992]);
}

// Copies the frame of the art into the window at (x, y), cut to width x height.
static bool draw_art(unsigned char* buffer, int fid, int x, int y, int width, int height)
{
    CacheEntry* handle = nullptr;
    int art_width = 0;
    int art_height = 0;
    unsigned char* data = art_lock(fid, &handle, &art_width, &art_height);
    if (data == nullptr)
        return false;
    buf_to_buf(data, std::min(art_width, width), std::min(art_height, height), art_width,
        buffer + y * CALL_WIDTH + x, CALL_WIDTH);
    art_ptr_unlock(handle);
    return true;
}

// The cancel button's images stay locked while the window shows them.
static CacheEntry* cancel_up_handle = nullptr;
static CacheEntry* cancel_down_handle = nullptr;

// The cancel button's image of the interface art, locked; null (nothing locked) when the art is missing or too
// small for the button, which reads 15 x 16 pixels from it.
static unsigned char* lock_button_image(int num, CacheEntry** handle)
{
    *handle = nullptr;
    Art* art = art_ptr_lock(art_id(OBJ_TYPE_INTERFACE, num, 0, 0, 0), handle);
    if (art == nullptr)
        return nullptr;
    int width = 0;
    int height = 0;
    unsigned char* data = art_frame_data(art, 0, 0);
    if (data == nullptr || art_frame_width_length(art, 0, 0, &width, &height) != 0 || width != CANCEL_WIDTH
        || height < CANCEL_HEIGHT) {
        art_ptr_unlock(*handle);
        *handle = nullptr;
        return nullptr;
    }
    return data;
}

// Takes the window down with what it holds: the cancel button's images and the font it selected.
static void delete_window(int old_font)
{
    text_font(old_font);
    if (cancel_up_handle != nullptr)
        art_ptr_unlock(cancel_up_handle);
    if (cancel_down_handle != nullptr)
        art_ptr_unlock(cancel_down_handle);
    cancel_up_handle = nullptr;
    cancel_down_handle = nullptr;
    if (call_win != -1)
        win_delete(call_win);
    call_win = -1;
    call_target = OBJ_HANDLE_NONE;
}

// Builds every part of the window but the loop; false (the window gone) when it cannot be shown.
static bool build_window(Object* target, int hit_mode)
{
    int height = screenGetHeight();
    int y = height == 480 ? 20 : (height - 410) / 2;
    call_win = win_add((screenGetWidth() - CALL_WIDTH) / 2, y, CALL_WIDTH, CALL_HEIGHT, colorTable[0], WIN_MODAL);
    if (call_win == -1)
        return false;
    unsigned char* buffer = win_get_buf(call_win);
    if (!draw_art(buffer, art_id(OBJ_TYPE_INTERFACE, CALL_BACKGROUND_ART, 0, 0, 0), 0, 0, CALL_WIDTH, CALL_HEIGHT))
        return false;
    // A critter without the picture shows the background there.
    draw_art(buffer, art_id(OBJ_TYPE_CRITTER, fid_index(target->fid), ANIM_CALLED_SHOT_PICTURE, 0, 0),
        CALL_PICTURE_X, CALL_PICTURE_Y, CALL_PICTURE_WIDTH, CALL_PICTURE_HEIGHT);

    unsigned char* up = lock_button_image(RED_BUTTON_UP_ART, &cancel_up_handle);
    unsigned char* down = lock_button_image(RED_BUTTON_DOWN_ART, &cancel_down_handle);
    if (up == nullptr || down == nullptr)
        return false;
    int cancel = win_register_button(call_win, 170, 268, CANCEL_WIDTH, CANCEL_HEIGHT, -1, -1, -1, CANCEL_CODE, up, down,
        nullptr, 0);
    if (cancel == -1)
        return false;
    win_register_button_sound_func(cancel, gsound_red_butt_press, gsound_red_butt_release);

    for (int row = 0; row < 4; row++) {
        int text_y = call_ty[row] - 86;
        int button_y = call_ty[row] - 82;

        int left = hit_loc_left[row];
        print_tohit(buffer + text_y * CALL_WIDTH + 33, CALL_WIDTH, determine_to_hit(obj_dude, target, left, hit_mode));
        int button = win_register_button(call_win, 33, button_y, 88, 10, row, row, -1, row, nullptr, nullptr,
            nullptr, 0);
        win_register_button_func(button, draw_loc_on, draw_loc_off, nullptr, nullptr);
        draw_loc_off(button, row);

        int right = hit_loc_right[row];
        print_tohit(buffer + text_y * CALL_WIDTH + 373, CALL_WIDTH,
            determine_to_hit(obj_dude, target, right, hit_mode));
        const char* name = location_name(right);
        int width = name != nullptr ? text_width(name) : 10;
        button = win_register_button(call_win, 351 - width, button_y, 88, 10, row + 4, row + 4, -1, row + 4,
            nullptr, nullptr, nullptr, 0);
        win_register_button_func(button, draw_loc_on, draw_loc_off, nullptr, nullptr);
        draw_loc_off(button, row + 4);
    }
    return true;
}

int combat_called_shot(Object* target, int hit_mode)
{
    if (target == nullptr || call_win != -1)
        return -1;
    ObjectHandle kept = obj_handle(target);
    call_target = kept;
    int old_font = text_curr();
    text_font(101);
    if (!build_window(target, hit_mode)) {
        delete_window(old_font);
        return -1;
    }
    win_draw(call_win);
    bool ui_was_disabled = game_ui_is_disabled();
    if (ui_was_disabled)
        game_ui_enable();
    game_mouse_disable(0);
    game_mouse_set_cursor(ARROW_CURSOR);

    int choice = -1;
    for (;;) {
        sharedFpsLimiter.mark();
        int code = get_input();
        // Backspace and a quit request have no location: they cancel, so that a quit goes through.
        if (code == CANCEL_CODE || code == 8 || game_user_wants_to_quit != QUIT_REQUEST_NONE)
            break;
        if (code >= 0 && code <= 7) {
            choice = code;
            break;
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    game_mouse_enable();
    if (ui_was_disabled)
        game_ui_disable(0);
    delete_window(old_font);
    flush_all_input();
    // A target destroyed while the window waited is not attacked, nor whatever took its memory.
    target = obj_from_handle(kept);
    if (choice == -1 || target == nullptr)
        return -1;
    int location = code_location(choice);
    gsound_play_sfx_file("icsxxxx1");
    combat_attack(obj_dude, target, hit_mode, location);
    return location;
}

} // namespace drovane
