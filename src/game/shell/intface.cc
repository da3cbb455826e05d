// The interface bar: its window and buttons, the two hands and the item button, saving its state.
#include "game/shell/intface.h"

#include <cstring>

#include "game/rules/combat.h"
#include "game/rules/inven.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/shell/game_main.h"
#include "game/shell/display.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface_local.h"
#include "game/sound/gsound.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/obj_render.h"
#include "game/world/proto.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/button.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "fps_limiter.h"
#include "game/base/game_shared.h"

namespace drovane {

// Builds the bar's window and buttons, keeps one slot of state for each hand, and paints the
// active slot into two work images that the item button shows raised and pressed. intface_init has
// to succeed first: many calls return early while interfaceWindow is -1. intface_update_items
// reads the player's hands into the slots, then redraws at once or runs a blocking weapon swap
// that redraws halfway. Toggling, using and attack queries all work from the active slot's action.
// intface_exit copes with a half-built bar, so each failure after the window is requested goes
// through it.
int interfaceWindow = -1;
int bar_window = -1;
unsigned char* interfaceBuffer = nullptr;
bool intfaceEnabled;
bool intfaceHidden;
bool endWindowOpen;
// While set, intface_redraw_items paints the two images but skips the ammo lights, the window
// redraw and the last enabling or disabling of the button.
bool insideInit;
// Index of the active slot: 0 is filled from inven_left_hand, 1 from inven_right_hand.
int itemCurrentItem;
// Slots keep object handles, not pointers, and each use resolves the handle again and allows for a
// null result.
HandSlot itemButtonItems[2];
IntfaceArt numbersArt;
IntfaceArt greenLightArt;
IntfaceArt redLightArt;
// Bare background pixels, 90 wide and 5 high from (316, 14), copied once in intface_init after the
// background art is in the window buffer.
unsigned char movePointBackground[90 * 5];
int last_points = 0;
int last_points_color = 240;
int last_ac;

const Rect movePointRect = {316, 14, 406, 19};
const Rect itemButtonRect = {267, 26, 455, 93};
const Rect endWindowRect = {580, 38, 637, 96};

namespace {

// True from the start of a weapon swap until clear_fid_changing runs as its last step; the wait
// loop in intface_change_fid_animate depends on it.
bool intface_fid_is_changing;

// The plain buttons of the bar, in the order they are made.
struct BarButton {
    int x;
    int y;
    int up;
    int down;
    int mask;  // -1 none
    int code;
    int flags;
    // -1 while the button is not registered, which is how release_bar_button knows there is
    // nothing to delete.
    int id;
    IntfaceArt up_art;
    IntfaceArt down_art;
    IntfaceArt mask_art;
};

enum { INVENTORY, OPTIONS, SKILLS, AUTOMAP, WRISTAL, CHARACTER, BUTTON_COUNT };

BarButton bar_buttons[BUTTON_COUNT] = {
    {211, 41, 47, 46, -1, 'i', 0, -1, {}, {}, {}},
    {210, 62, 18, 17, -1, 'o', 0, -1, {}, {}, {}},
    {523, 7, 6, 7, 6, 's', BUTTON_TRANSPARENT, -1, {}, {}, {}},
    {526, 40, 13, 10, 13, 9, BUTTON_TRANSPARENT, -1, {}, {}, {}},
    {526, 78, 59, 58, 13, 'p', 0, -1, {}, {}, {}},
    {526, 59, 57, 56, 13, 'c', 0, -1, {}, {}, {}},
};
// Kept apart from bar_buttons, so the loops in intface_enable and intface_disable pass it by, and
// it is registered and released by separate calls.
BarButton toggle_button = {218, 6, 6, 7, 6, 'b', BUTTON_TRANSPARENT, -1, {}, {}, {}};

int itemButton = -1;
unsigned char* itemButtonUp;
unsigned char* itemButtonDown;
IntfaceArt itemButtonUpBlank;
IntfaceArt itemButtonDownBlank;
IntfaceArt itemButtonDisabled;

// When set, it answers intface_get_attack in place of the active slot, even with no bar window.
IntfaceGetAttackFunc get_attack_hook = nullptr;

// A failure leaves behind whatever was already locked. The caller then runs intface_exit, where
// release_bar_button clears up the partly filled entry.
bool register_bar_button(BarButton& button)
{
    if (!intface_art_lock(button.up, &button.up_art) || !intface_art_lock(button.down, &button.down_art)) {
        return false;
    }
    if (button.mask != -1 && !intface_art_lock(button.mask, &button.mask_art)) {
        return false;
    }
    button.id = win_register_button(interfaceWindow, button.x, button.y, button.up_art.width, button.up_art.height,
                                    -1, -1, -1, button.code, button.up_art.data, button.down_art.data, nullptr,
                                    button.flags);
    if (button.id == -1) {
        return false;
    }
    if (button.mask != -1) {
        win_register_button_mask(button.id, button.mask_art.data);
    }
    win_register_button_sound_func(button.id, gsound_med_butt_press, gsound_med_butt_release);
    return true;
}

// The button goes before its pictures are unlocked, because it was registered with pointers into
// their pixels. A second call does nothing, as the id is -1 and the keys are null by then.
void release_bar_button(BarButton& button)
{
    if (button.id != -1) {
        win_delete_button(button.id);
        button.id = -1;
    }
    intface_art_unlock(&button.up_art);
    intface_art_unlock(&button.down_art);
    intface_art_unlock(&button.mask_art);
}

// False until the first update reads the hands: that one rebuilds both slots whatever they held.
bool hands_known;

// Copies an art frame into a work image at (x, y), plainly or darkened; clipped to the image.
void draw_into(unsigned char* image, const IntfaceArt& art, int x, int y, int light)
{
    // These shrink with the clipping below, while art.width stays the source pitch throughout.
    int width = art.width;
    int height = art.height;
    unsigned char* src = art.data;
    if (light != 0 && y < 0) {
        // A picture too tall for the pressed image starts at its top row, two rows shorter.
        y = 0;
        height -= 2;
    }
    // Skips the hidden columns in the source: x = -3 moves src on by 3, takes 3 off the width and
    // draws at column 0.
    if (x < 0) {
        src -= x;
        width += x;
        x = 0;
    }
    // Reached with a negative y by the plain pass alone, since the darkened pass has already been
    // moved to row 0.
    if (y < 0) {
        src -= y * art.width;
        height += y;
        y = 0;
    }
    if (x + width > ITEM_BUTTON_WIDTH) {
        width = ITEM_BUTTON_WIDTH - x;
    }
    if (y + height > ITEM_BUTTON_HEIGHT) {
        height = ITEM_BUTTON_HEIGHT - y;
    }
    if (width <= 0 || height <= 0) {
        return;
    }
    // The two blits take their target differently: the plain one a pointer already moved to (x,
    // y), the darkened one the image start plus x and y.
    if (light == 0) {
        trans_buf_to_buf(src, width, height, art.width, image + y * ITEM_BUTTON_WIDTH + x, ITEM_BUTTON_WIDTH);
    } else {
        dark_trans_buf_to_buf(src, width, height, art.width, image, x, y, ITEM_BUTTON_WIDTH, light);
    }
}

void fill_from(unsigned char* image, const IntfaceArt& art)
{
    // The copy reads exactly one button's worth of pixels, so art that is missing or of another
    // size gives a zeroed image instead of a read outside it.
    if (art.data != nullptr && art.width == ITEM_BUTTON_WIDTH && art.height == ITEM_BUTTON_HEIGHT) {
        std::memcpy(image, art.data, ITEM_BUTTON_WIDTH * ITEM_BUTTON_HEIGHT);
    } else {
        std::memset(image, 0, ITEM_BUTTON_WIDTH * ITEM_BUTTON_HEIGHT);
    }
}

constexpr int ICON_LIGHT = 59641;
constexpr int PICTURE_LIGHT = 63571;

// An action icon at the top right of both images.
void draw_action_icon(int num)
{
    IntfaceArt icon;
    if (!intface_art_lock(num, &icon)) {
        return;
    }
    // Right-aligned to column 181: an icon 20 wide starts at 161. The pressed image gets
    // everything one column right and two rows up, an offset that the other drawing helpers
    // repeat.
    draw_into(itemButtonUp, icon, 181 - icon.width, 7, 0);
    draw_into(itemButtonDown, icon, 182 - icon.width, 5, ICON_LIGHT);
    intface_art_unlock(&icon);
}

void draw_aim_icon()
{
    IntfaceArt icon;
    if (!intface_art_lock(288, &icon)) {
        return;
    }
    draw_into(itemButtonUp, icon, 181 - icon.width, 60 - icon.height, 0);
    draw_into(itemButtonDown, icon, 182 - icon.width, 58 - icon.height, ICON_LIGHT);
    intface_art_unlock(&icon);
}

// The action-point label and the digit cell of the cost at the bottom left.
void draw_cost(int cost)
{
    IntfaceArt label;
    if (!intface_art_lock(289, &label)) {
        return;
    }
    draw_into(itemButtonUp, label, 7, 60 - label.height, 0);
    draw_into(itemButtonDown, label, 8, 58 - label.height, ICON_LIGHT);
    IntfaceArt digits;
    if (intface_art_lock(290, &digits)) {
        // The strip holds cells 10 pixels wide: cost 4 starts at column 40 and needs a strip at
        // least 50 wide. A shorter strip leaves the label without a digit.
        if (digits.width >= 10 * (cost + 1)) {
            IntfaceArt cell = digits;
            cell.data = digits.data + 10 * cost;
            cell.width = 10;
            // The cell keeps the strip's pitch: copy it row by row through a small image.
            unsigned char pixels[10 * 64];
            // Capped at 64 rows so that the copy fits the pixels array.
            int rows = digits.height < 64 ? digits.height : 64;
            for (int row = 0; row < rows; row++) {
                std::memcpy(pixels + row * 10, cell.data + row * digits.width, 10);
            }
            // Points at the local array, so cell is good for the two draws below and no longer.
            cell.data = pixels;
            cell.height = rows;
            draw_into(itemButtonUp, cell, label.width + 14, 60 - rows, 0);
            draw_into(itemButtonDown, cell, label.width + 15, 58 - rows, ICON_LIGHT);
        }
        // Released through digits alone: cell holds a copy of the same key, and unlocking both
        // would give up one lock twice.
        intface_art_unlock(&digits);
    }
    intface_art_unlock(&label);
}

// Takes a complete art id, unlike the helpers above that take an interface art number; -1 means an
// empty hand and draws nothing.
void draw_item_picture(int fid)
{
    if (fid == -1) {
        return;
    }
    CacheEntry* key = nullptr;
    Art* art = art_ptr_lock(fid, &key);
    if (art == nullptr) {
        return;
    }
    IntfaceArt picture;
    picture.data = art_frame_data(art, 0, 0);
    picture.width = art_frame_width(art, 0, 0);
    picture.height = art_frame_length(art, 0, 0);
    if (picture.data != nullptr) {
        int x = (ITEM_BUTTON_WIDTH - picture.width) / 2;
        int y = (ITEM_BUTTON_HEIGHT - picture.height) / 2;
        draw_into(itemButtonUp, picture, x, y, 0);
        // A picture as tall as the button has y = 0, so the pressed copy is asked for at -2.
        // draw_into then keeps its top rows and drops the bottom two.
        draw_into(itemButtonDown, picture, x + 1, y - 2, PICTURE_LIGHT);
    }
    art_ptr_unlock(key);
}

// Several animations share an icon; -1 means no icon, and the caller still draws the cost.
int weapon_action_icon(int anim)
{
    switch (anim) {
    case 16:
    case 17:
        return 287;
    case 18:
        return 117;
    case 41:
        return 45;
    case 42:
        return 44;
    case 45:
        return 43;
    case 46:
    case 47:
        return 40;
    default:
        return -1;
    }
}

// Paints the active slot in layers: blank background, icons, cost, then the item picture. If the
// action turns out to be unusable on the way, the disabled art covers what was drawn so far. The
// picture comes last, so it shows in both cases.
void intface_redraw_items()
{
    if (interfaceWindow == -1) {
        return;
    }
    win_enable_button(itemButton);
    HandSlot& slot = itemButtonItems[itemCurrentItem];
    // A local copy: the checks below can switch to the disabled look without touching
    // slot.disabled, which alone decides at the end whether the button takes clicks.
    bool disabled = slot.disabled;
    if (!disabled) {
        fill_from(itemButtonUp, itemButtonUpBlank);
        fill_from(itemButtonDown, itemButtonDownBlank);
        int cost = -1;
        if (slot.isWeapon) {
            int hit_mode = -1;
            bool aimed = false;
            // Actions 1 and 2 are the primary attack, plain and aimed; 3 and 4 are the secondary
            // attack, plain and aimed; 5 is reload.
            switch (slot.action) {
            case 1:
            case 2:
                hit_mode = slot.primaryHitMode;
                aimed = slot.action == 2;
                break;
            case 3:
            case 4:
                hit_mode = slot.secondaryHitMode;
                aimed = slot.action == 4;
                break;
            case 5:
                draw_action_icon(291);
                // Mode 6 or 7 by hand, the same price that intface_use_item charges for a reload.
                cost = item_mp_cost(obj_dude, itemCurrentItem == 0 ? 6 : 7, false);
                break;
            default:
                disabled = true;
                break;
            }
            if (slot.action >= 1 && slot.action <= 4) {
                if (hit_mode == -1) {
                    disabled = true;
                } else {
                    if (aimed) {
                        draw_aim_icon();
                    }
                    cost = item_w_mp_cost(obj_dude, hit_mode, aimed);
                    int icon = weapon_action_icon(item_w_anim(obj_dude, hit_mode));
                    if (icon != -1) {
                        draw_action_icon(icon);
                    }
                }
            }
        } else {
            Object* item = obj_from_handle(slot.item);
            int pid = item != nullptr ? item->pid : -1;
            // Use-on is tested before plain use, in the same order as intface_use_item, so an item
            // that allows both shows the icon of what a click does.
            if (proto_action_can_use_on(pid)) {
                draw_action_icon(294);
            } else if (proto_action_can_use(pid)) {
                draw_action_icon(292);
            } else {
                disabled = true;
            }
            cost = item_mp_cost(obj_dude, slot.primaryHitMode, false);
        }
        if (!disabled) {
            // draw_cost has room for one digit, so a cost of 10 or more, or a negative one, shows
            // the button as disabled.
            if (cost >= 0 && cost <= 9) {
                draw_cost(cost);
            } else {
                disabled = true;
            }
        }
    }
    if (disabled) {
        fill_from(itemButtonUp, itemButtonDisabled);
        fill_from(itemButtonDown, itemButtonDisabled);
    }
    draw_item_picture(slot.inventoryFid);
    if (!insideInit) {
        intface_update_ammo_lights();
        win_draw_rect(interfaceWindow, &itemButtonRect);
        if (slot.disabled) {
            win_disable_button(itemButton);
        } else {
            win_enable_button(itemButton);
        }
    }
}

int clear_fid_changing(void*, void*)
{
    intface_fid_is_changing = false;
    return 0;
}

int redraw_items_step(void*, void*)
{
    intface_redraw_items();
    return 0;
}

// Registers the swap as one sequence (put away, redraw the button, take out) and then blocks until
// it has played. A code of 0 means no weapon in that position: a zero current_code skips the
// putting away, and a zero new_code goes to the bare figure.
void intface_change_fid_animate(int current_code, int new_code)
{
    intface_fid_is_changing = true;
    register_clear(obj_dude);
    register_begin(2);
    // The player's own light, unless a lit flare in either hand shines further: which hand is active changes
    // what he holds ready, not what he holds.
    register_object_light(obj_dude, inven_light_distance(obj_dude), 0);
    if (current_code != 0) {
        const char* sfx = gsnd_build_character_sfx_name(obj_dude, 39, 0);
        register_object_play_sfx(obj_dude, sfx, 0);
        register_object_animate(obj_dude, 39, 0);
    }
    // Placed between the two halves so that the button changes after the old weapon is put away
    // and before the new one comes out.
    register_object_call(nullptr, nullptr, redraw_items_step, -1);
    if (new_code != 0) {
        register_object_take_out(obj_dude, new_code, -1);
    } else {
        // The low 12 bits of the current fid carry the figure's art number over; the zeros drop
        // the weapon and the animation.
        int fid = art_id(1, obj_dude->fid & 0xFFF, 0, 0, obj_dude->rotation + 1);
        register_object_change_fid(obj_dude, fid, -1);
    }
    register_object_call(nullptr, nullptr, clear_fid_changing, -1);
    if (register_end() == -1) {
        // With no sequence to run, its last step would not clear the flag, so it is cleared here,
        // before the bar and mouse have been disabled.
        intface_fid_is_changing = false;
        return;
    }
    // Remembered so that a bar already disabled by someone else stays disabled after the swap.
    bool was_enabled = intfaceEnabled;
    if (was_enabled) {
        intface_disable();
    }
    gmouse_disable(0);
    gmouse_set_cursor(26);
    // A quit request also ends the wait, so leaving the game does not depend on the animation
    // finishing.
    while (intface_fid_is_changing && game_user_wants_to_quit == QUIT_REQUEST_NONE) {
        sharedFpsLimiter.mark();
        get_input();
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    gmouse_set_cursor(0);
    gmouse_enable();
    if (was_enabled) {
        intface_enable();
    }
}

void set_hand(int hand, Object* item)
{
    HandSlot& slot = itemButtonItems[hand];
    // The same item as before: refresh what can change about it and keep the action and hit modes,
    // so the player's chosen attack survives an update. An empty hand does not take this path and
    // is rebuilt each time.
    if (hands_known && item != nullptr && obj_handle(item) == slot.item) {
        slot.disabled = item_grey(item);
        slot.inventoryFid = item_inv_fid(item);
        return;
    }
    if (item != nullptr) {
        slot.item = obj_handle(item);
        slot.disabled = item_grey(item);
        // Hand 0 gets hit modes 0 and 1, hand 1 gets 2 and 3.
        slot.primaryHitMode = hand == 0 ? 0 : 2;
        slot.secondaryHitMode = hand == 0 ? 1 : 3;
        slot.isWeapon = item_get_type(item) == 3;
        slot.action = slot.isWeapon ? 1 : 0;
        slot.inventoryFid = item_inv_fid(item);
    } else {
        slot.item = OBJ_HANDLE_NONE;
        slot.disabled = false;
        // An empty hand counts as a weapon with hit mode 4 for both attacks, so it can still
        // attack. Without an item, intface_toggle_item_state finds no secondary attack or reload
        // for it.
        slot.isWeapon = true;
        slot.primaryHitMode = 4;
        slot.secondaryHitMode = 4;
        slot.action = 1;
        slot.inventoryFid = -1;
    }
}

} // namespace

bool intface_art_lock(int num, IntfaceArt* art)
{
    art->data = art_lock(art_id(6, num, 0, 0, 0), &art->key, &art->width, &art->height);
    if (art->data == nullptr) {
        // A null key makes a later intface_art_unlock harmless, so callers can release everything
        // after a partial failure.
        art->key = nullptr;
        return false;
    }
    return true;
}

void intface_art_unlock(IntfaceArt* art)
{
    // The structure is emptied afterwards, so unlocking twice releases the lock once.
    if (art->key != nullptr) {
        art_ptr_unlock(art->key);
    }
    *art = IntfaceArt{};
}

// Returns -1 and leaves the bar alone if it already exists. Any later failure tears down
// everything built so far through intface_exit.
int intface_init()
{
    if (interfaceWindow != -1) {
        return -1;
    }
    insideInit = true;
    // The screen edges are inclusive, hence the 1: left 0 and right 639 give a width of 640.
    int screen_width = scr_size.right - scr_size.left + 1;
    int screen_height = scr_size.bottom - scr_size.top + 1;
    interfaceWindow = win_add((screen_width - INTFACE_WIDTH) / 2, screen_height - INTFACE_HEIGHT, INTFACE_WIDTH,
                              INTFACE_HEIGHT, colorTable[0], WIN_HIDDEN);
    auto fail = [] {
        intface_exit();
        return -1;
    };
    if (interfaceWindow == -1) {
        return fail();
    }
    interfaceBuffer = win_get_buf(interfaceWindow);
    if (interfaceBuffer == nullptr) {
        return fail();
    }
    IntfaceArt background;
    if (!intface_art_lock(16, &background)) {
        return fail();
    }
    // The copy below assumes exactly the window's size; background art of another size fails the
    // start.
    if (background.width == INTFACE_WIDTH && background.height == INTFACE_HEIGHT) {
        std::memcpy(interfaceBuffer, background.data, INTFACE_WIDTH * INTFACE_HEIGHT);
    } else {
        intface_art_unlock(&background);
        return fail();
    }
    intface_art_unlock(&background);

    for (BarButton& button : bar_buttons) {
        if (!register_bar_button(button)) {
            return fail();
        }
    }

    if (!intface_art_lock(32, &itemButtonUpBlank) || !intface_art_lock(31, &itemButtonDownBlank)
        || !intface_art_lock(73, &itemButtonDisabled)) {
        return fail();
    }
    // Separate work images, because each redraw paints icons and pictures over them while the
    // locked blank arts must stay unmarked.
    itemButtonUp = static_cast<unsigned char*>(mem_malloc(ITEM_BUTTON_WIDTH * ITEM_BUTTON_HEIGHT));
    itemButtonDown = static_cast<unsigned char*>(mem_malloc(ITEM_BUTTON_WIDTH * ITEM_BUTTON_HEIGHT));
    if (itemButtonUp == nullptr || itemButtonDown == nullptr) {
        return fail();
    }
    fill_from(itemButtonUp, itemButtonUpBlank);
    fill_from(itemButtonDown, itemButtonDownBlank);
    itemButton = win_register_button(interfaceWindow, 267, 26, ITEM_BUTTON_WIDTH, ITEM_BUTTON_HEIGHT, -1, -1, -1, -20,
                                     itemButtonUp, itemButtonDown, nullptr, BUTTON_TRANSPARENT);
    if (itemButton == -1) {
        return fail();
    }
    win_register_right_button(itemButton, -1, 'n', nullptr, nullptr);
    win_register_button_sound_func(itemButton, gsound_lrg_butt_press, gsound_lrg_butt_release);
    if (!register_bar_button(toggle_button)) {
        return fail();
    }

    if (!intface_art_lock(82, &numbersArt) || !intface_art_lock(83, &greenLightArt)
        || !intface_art_lock(85, &redLightArt)) {
        return fail();
    }
    // Row 14, column 316 is the corner of movePointRect. It has to follow the background copy, or
    // the saved strip would not hold the bar's pixels.
    buf_to_buf(interfaceBuffer + 14 * INTFACE_WIDTH + 316, 90, 5, INTFACE_WIDTH, movePointBackground, 90);

    if (construct_box_bar_win() == -1) {
        return fail();
    }

    itemCurrentItem = 0;
    // Both slots start as empty hands, so they are usable before there is a player; the cleared
    // flag makes the first intface_update_items rebuild them.
    hands_known = false;
    set_hand(0, nullptr);
    set_hand(1, nullptr);
    if (display_init() == -1) {
        return fail();
    }
    intfaceEnabled = true;
    insideInit = false;
    // Matches WIN_HIDDEN above; intface_show relies on this flag to know that the window still has
    // to be shown.
    intfaceHidden = true;
    return 0;
}

// Keeps the window and its art and returns the state to its start. The hand set here is not drawn
// at once: the bar is hidden by then, and intface_show reads the items again.
void intface_reset()
{
    if (!intfaceEnabled) {
        intface_enable();
    }
    intface_hide();
    display_reset();
    disable_box_bar_win();
    box_status_flag = true;
    itemCurrentItem = 0;
}

// Also the cleanup for a failed intface_init, so window, button and art releases check whether
// they were made. Buttons go before the pictures they were given, and the window goes after its
// buttons.
void intface_exit()
{
    display_exit();
    intface_end_buttons_release();
    endWindowOpen = false;
    intface_art_unlock(&numbersArt);
    intface_art_unlock(&greenLightArt);
    intface_art_unlock(&redLightArt);
    for (BarButton& button : bar_buttons) {
        release_bar_button(button);
    }
    release_bar_button(toggle_button);
    if (itemButton != -1) {
        win_delete_button(itemButton);
        itemButton = -1;
    }
    intface_art_unlock(&itemButtonUpBlank);
    intface_art_unlock(&itemButtonDownBlank);
    intface_art_unlock(&itemButtonDisabled);
    mem_free(itemButtonUp);
    mem_free(itemButtonDown);
    itemButtonUp = nullptr;
    itemButtonDown = nullptr;
    deconstruct_box_bar_win();
    if (interfaceWindow != -1) {
        win_delete(interfaceWindow);
        interfaceWindow = -1;
    }
    interfaceBuffer = nullptr;
    insideInit = false;
    intfaceEnabled = false;
    intfaceHidden = false;
    // Back to the starting values, so that a later intface_init begins from the same state as the
    // first.
    last_points = 0;
    last_points_color = 240;
    last_ac = 0;
}

// Writes enabled, hidden, active hand and end window in the order intface_load reads them. The
// slots are not stored, as they are read again from the player. A failed write stops at that
// point, leaving the earlier values in the stream.
int intface_save(DB_FILE* stream)
{
    if (interfaceWindow == -1) {
        return -1;
    }
    if (db_fwriteBool(stream, intfaceEnabled) == -1 || db_fwriteBool(stream, intfaceHidden) == -1
        || db_fwriteInt32(stream, itemCurrentItem) == -1 || db_fwriteBool(stream, endWindowOpen) == -1) {
        return -1;
    }
    return 0;
}

int intface_load(DB_FILE* stream)
{
    if (interfaceWindow == -1 && intface_init() == -1) {
        return -1;
    }
    bool enabled = false;
    bool hidden = false;
    int32_t hand = 0;
    bool end_window = false;
    // All four values are read into locals before the bar changes, so a short stream leaves the
    // current state in place, apart from a bar just built above.
    if (db_freadBool(stream, &enabled) == -1 || db_freadBool(stream, &hidden) == -1
        || db_freadInt32(stream, &hand) == -1 || db_freadBool(stream, &end_window) == -1) {
        return -1;
    }
    // The bar is enabled for the steps below, and the saved disabled state is applied after them.
    if (!intfaceEnabled) {
        intface_enable();
    }
    if (hidden) {
        intface_hide();
    } else {
        intface_show();
    }
    intface_update_hit_points(false);
    intface_update_ac(false);
    // A saved hand outside 0 and 1 would index past the two slots.
    itemCurrentItem = hand == 1 ? 1 : 0;
    // Needed even after intface_show, which may have drawn the hand that was active before the
    // load.
    intface_update_items(false);
    if (end_window != endWindowOpen) {
        if (end_window) {
            intface_end_window_open(false);
        } else {
            intface_end_window_close(false);
        }
    }
    if (!enabled) {
        intface_disable();
    }
    refresh_box_bar_win();
    win_draw(interfaceWindow);
    return 0;
}

void intface_hide()
{
    if (interfaceWindow != -1 && !intfaceHidden) {
        win_hide(interfaceWindow);
        intfaceHidden = true;
    }
    refresh_box_bar_win();
}

void intface_show()
{
    if (interfaceWindow == -1) {
        refresh_box_bar_win();
        return;
    }
    // The contents are brought up to date before win_show, so that the bar does not appear with
    // old values. A bar already showing is not refreshed here.
    if (intfaceHidden) {
        intface_update_items(false);
        intface_update_hit_points(false);
        intface_update_ac(false);
        win_show(interfaceWindow);
        intfaceHidden = false;
    }
    refresh_box_bar_win();
}

bool intface_is_hidden()
{
    return intfaceHidden;
}

void intface_enable()
{
    if (intfaceEnabled) {
        return;
    }
    for (BarButton& button : bar_buttons) {
        win_enable_button(button.id);
    }
    // An item button whose slot is disabled stays off when the rest of the bar comes back.
    if (!itemButtonItems[itemCurrentItem].disabled) {
        win_enable_button(itemButton);
    }
    intface_end_buttons_enable();
    display_enable();
    intfaceEnabled = true;
}

void intface_disable()
{
    if (!intfaceEnabled) {
        return;
    }
    display_disable();
    for (BarButton& button : bar_buttons) {
        win_disable_button(button.id);
    }
    if (!itemButtonItems[itemCurrentItem].disabled) {
        win_disable_button(itemButton);
    }
    intface_end_buttons_disable();
    intfaceEnabled = false;
}

bool intface_is_enabled()
{
    return intfaceEnabled;
}

void intface_redraw()
{
    if (interfaceWindow == -1) {
        return;
    }
    intface_update_items(false);
    intface_update_hit_points(false);
    intface_update_ac(false);
    refresh_box_bar_win();
    win_draw(interfaceWindow);
    refresh_box_bar_win();
}

// Reads both hands again and shows the active one. With animate, the blocking swap runs if the
// active hand's item changed or the hands were not read before; a change in the other hand alone
// is just a redraw.
void intface_update_items(bool animate)
{
    if (interfaceWindow == -1 || obj_dude == nullptr) {
        return;
    }
    // Taken before set_hand overwrites the slot, as the comparison below needs the earlier item.
    ObjectHandle old_item = itemButtonItems[itemCurrentItem].item;
    bool known = hands_known;
    set_hand(0, inven_left_hand(obj_dude));
    set_hand(1, inven_right_hand(obj_dude));
    hands_known = true;
    Object* new_item = obj_from_handle(itemButtonItems[itemCurrentItem].item);
    if (animate && (!known || old_item != itemButtonItems[itemCurrentItem].item)) {
        // An empty hand and an item that is not a weapon both give code 0, the bare figure.
        int new_code = new_item != nullptr && item_get_type(new_item) == 3 ? item_w_anim_code(new_item) : 0;
        intface_change_fid_animate(fid_weapon_code(obj_dude->fid), new_code);
    } else {
        intface_redraw_items();
    }
}

void intface_toggle_items(bool animate)
{
    if (interfaceWindow == -1) {
        return;
    }
    // Swaps 0 and 1. The slots are used as they stand, without reading the hands again.
    itemCurrentItem = 1 - itemCurrentItem;
    if (animate) {
        Object* item = obj_from_handle(itemButtonItems[itemCurrentItem].item);
        int code = item != nullptr && item_get_type(item) == 3 ? item_w_anim_code(item) : 0;
        intface_change_fid_animate(fid_weapon_code(obj_dude->fid), code);
    } else {
        intface_redraw_items();
    }
    int mode = gmouse_3d_get_mode();
    // These are the modes intface_use_item sets for an attack and for using an item on something.
    // They belonged to the other hand's item, so the mouse goes back to mode 0.
    if (mode == 2 || mode == 3) {
        gmouse_3d_set_mode(0);
    }
}

int intface_toggle_item_state()
{
    if (interfaceWindow == -1) {
        return -1;
    }
    HandSlot& slot = itemButtonItems[itemCurrentItem];
    if (!slot.isWeapon) {
        return 0;
    }
    Object* item = obj_from_handle(slot.item);
    int old_action = slot.action;
    int action = slot.action;
    // Tries the following actions in turn, wrapping from 5 to 1. Action 1 is accepted
    // unconditionally, so the search ends within five steps. A weapon at action 1 with no aimed
    // shot, no secondary attack and full ammo tries 2, 3, 4 and 5, then returns to 1 with no
    // redraw.
    for (int tries = 0; tries < 6; tries++) {
        action = action + 1 > 5 ? 1 : action + 1;
        bool secondary = slot.secondaryHitMode != 4 && slot.secondaryHitMode != 5 && item != nullptr
            && item_w_subtype(item, slot.secondaryHitMode) != 0;
        bool ok = false;
        switch (action) {
        case 1:
            ok = true;
            break;
        case 2:
            ok = item_w_called_shot(obj_dude, slot.primaryHitMode);
            break;
        case 3:
            ok = secondary;
            break;
        case 4:
            ok = secondary && item_w_called_shot(obj_dude, slot.secondaryHitMode);
            break;
        case 5:
            // Reload is offered while the loaded count differs from the maximum, so a full weapon
            // skips it.
            ok = item != nullptr && item_w_curr_ammo(item) != item_w_max_ammo(item);
            break;
        }
        if (ok) {
            break;
        }
    }
    slot.action = action;
    if (action != old_action) {
        intface_redraw_items();
    }
    return 0;
}

void intface_use_item()
{
    if (interfaceWindow == -1) {
        return;
    }
    HandSlot& slot = itemButtonItems[itemCurrentItem];
    Object* item = obj_from_handle(slot.item);
    bool in_combat = combat_running();
    // A reference into the player's own data: assigning to ap below spends the points.
    int& ap = obj_dude->data.critter.combat.ap;
    if (slot.isWeapon) {
        // An attack costs nothing here: the click just prepares the cursor and mouse mode for
        // choosing a target, and starts combat if none is running.
        if (slot.action != 5) {
            gmouse_set_cursor(20);
            gmouse_3d_set_mode(2);
            if (!in_combat) {
                combat(nullptr);
            }
            return;
        }
        int cost = item_mp_cost(obj_dude, itemCurrentItem == 0 ? 6 : 7, false);
        // Action points limit and pay for a reload during combat only.
        if (in_combat && ap < cost) {
            return;
        }
        int loaded = 0;
        // Repeats until the call reports -1, so one click may load several times but is charged
        // once.
        while (item != nullptr && item_w_try_reload(obj_dude, item) != -1) {
            loaded++;
        }
        // From action 5 the next one tried is 1, which is accepted at once, so the button returns
        // to the plain primary attack even if nothing was loaded.
        intface_toggle_item_state();
        intface_update_items(false);
        if (loaded > 0) {
            gsound_play_sfx_file(gsnd_build_weapon_sfx_name(0, item, 2, nullptr));
            if (in_combat) {
                // Stops at 0: with 5 points and a cost of 2 it leaves 3.
                ap = cost > ap ? 0 : ap - cost;
                intface_update_move_points(ap);
            }
        }
        return;
    }
    int pid = item != nullptr ? item->pid : -1;
    // Nothing is used or charged yet; the mouse mode lets the player pick what to use the item on.
    if (proto_action_can_use_on(pid)) {
        gmouse_set_cursor(23);
        gmouse_3d_set_mode(3);
    } else if (proto_action_can_use(pid)) {
        if (in_combat) {
            int cost = item_mp_cost(obj_dude, slot.secondaryHitMode, false);
            if (ap < cost) {
                return;
            }
            obj_use_item(obj_dude, item);
            // The hands are read again because using the item may have changed what is held.
            intface_update_items(false);
            ap = cost > ap ? 0 : ap - cost;
            intface_update_move_points(ap);
        } else {
            obj_use_item(obj_dude, item);
            intface_update_items(false);
        }
    }
}

void intface_set_get_attack_hook(IntfaceGetAttackFunc func)
{
    get_attack_hook = func;
}

// Returns 0 with both outputs set, or -1 with them untouched when the slot's action is not an
// attack, such as reload or an item that is not a weapon. Action 4, for example, gives the
// secondary hit mode with aimed true.
int intface_get_attack(int* hit_mode, bool* aimed)
{
    if (get_attack_hook != nullptr) {
        return get_attack_hook(hit_mode, aimed);
    }
    if (interfaceWindow == -1) {
        return -1;
    }
    const HandSlot& slot = itemButtonItems[itemCurrentItem];
    switch (slot.action) {
    case 1:
    case 2:
        *hit_mode = slot.primaryHitMode;
        *aimed = slot.action == 2;
        return 0;
    case 3:
    case 4:
        *hit_mode = slot.secondaryHitMode;
        *aimed = slot.action == 4;
        return 0;
    default:
        return -1;
    }
}

// The slot index doubles as the answer, since slot 1 is the right hand.
int intface_is_item_right_hand()
{
    return itemCurrentItem;
}

// A return of 0 means that the bar exists, not that the hand holds something, so the object still
// needs checking.
int intface_get_current_item(Object** out)
{
    if (interfaceWindow == -1) {
        return -1;
    }
    *out = obj_from_handle(itemButtonItems[itemCurrentItem].item);
    return 0;
}

// Points at the live slot, whose contents change with the next update or toggle; any other hand
// number gives null.
const HandSlot* intface_hand(int hand)
{
    return hand == 0 || hand == 1 ? &itemButtonItems[hand] : nullptr;
}

unsigned char* intface_buffer()
{
    return interfaceBuffer;
}

// The work image itself, repainted by each redraw; null while there is no bar.
unsigned char* intface_item_button_image(bool pressed)
{
    return pressed ? itemButtonDown : itemButtonUp;
}

int intface_item_button()
{
    return itemButton;
}

} // namespace drovane
