// The inventory screens' frame: the window of each mode, the cursor images, taking the owner's held items
// out while a screen is open and putting them back, the owner's art, and the main inventory screen.
#include "game/screens/inventry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/perk.h"
#include "game/rules/stat.h"
#include "game/screens/inventry_local.h"
#include "game/scripts/scripts.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "game/sound/gsound.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/button.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Runs the shared frame around the inventory, use-on, loot and barter windows. A screen calls
// inven_init for messages and cursors, then setup_inventory, which builds the window and lifts the
// owner's held items out of his list into i_rhand, i_lhand and i_worn. exit_inventory puts them
// back and must run before inven_exit, as handle_inventory shows. The lists shown are stacks of
// opened containers, with the owner at level 0. If an object is destroyed meanwhile,
// inven_forget_object trims these pointers and bumps inven_levels_serial, so a running loop knows
// to redraw.
const InventoryWindowDescription iscr_data[6] = {
    {48, 499, 377, 80, 0},
    {113, 292, 376, 80, 0},
    {114, 537, 376, 80, 0},
    {111, 480, 180, 80, 290},
    {305, 259, 162, 140, 80},
    {305, 259, 162, 140, 80},
};

Object* inven_dude = nullptr;
Object* i_rhand = nullptr;
Object* i_lhand = nullptr;
Object* i_worn = nullptr;

int i_wid = -1;
int i_wid_max_x = 0;
int i_wid_max_y = 0;
// Goes together with inven_dude: inven_set_dude changes both, and inven_reset_dude returns both to
// the player and this default.
int inven_pid = 0x1000000;
// The body picture for the owner, worked out by adjust_fid. handle_inventory also gives it to the
// player on the map when the screen closes.
int i_fid = -1;
// Level 0 is the owner of the screen and curr_stack is the level now shown. inven_dude and pud
// follow that level, so code that needs the owner himself must read inven_stack[0].
Object* inven_stack[INVEN_LEVELS];
int inven_stack_offset[INVEN_LEVELS];
int curr_stack = 0;
Inventory* pud = nullptr;
Object* target_stack[INVEN_LEVELS];
int target_stack_offset[INVEN_LEVELS];
int target_curr_stack = 0;
Inventory* target_pud = nullptr;
// Counts changes to the open levels. Compare it for equality with a saved copy; the number itself
// has no meaning.
unsigned inven_levels_serial = 0;
int barter_back_win = -1;
// Visible rows of a list: setup_inventory sets 3 for barter and 6 for the other modes. Scrolling
// and the row buttons both depend on it.
int inven_cur_disp = 6;
int immode = INVEN_CURSOR_ARROW;
int im_value = -1;
void (*display_msg)(const char* text) = display_print;
// Cleared when a screen opens and acted on in exit_inventory, so the reaction to the explosive
// waits until the window is gone.
bool dropped_explosive = false;
bool inven_is_initialized = false;
int inven_window_mode = 0;
MessageList inventry_message_file;

namespace {

constexpr int kCursorCount = 5;
// The position in this table is the cursor mode passed to inven_show_cursor_record;
// inven_show_pick_cursor relies on entry 2. Reordering the numbers changes which image each mode
// shows.
constexpr int kCursorArt[kCursorCount] = {286, 250, 282, 283, 266};
// The loot window needs the most locks here: five buttons with an up and a down image each make 10
// of the 12. Raise this when adding buttons, since a full table makes add_button leave the button
// out.
constexpr int kKeyCount = 12;

struct CursorRecord {
    Art* art;
    CacheEntry* key;
    unsigned char* data;
    int width;
    int height;
    int hot_x;
    int hot_y;
};

CursorRecord imdata[kCursorCount];
CacheEntry* ikey[kKeyCount];
int ikey_count = 0;
// Remembers whether inven_init had to enable the interface, so that inven_exit disables it again
// only in that case.
bool inven_ui_was_disabled = false;
// The mode of the open window, or -1. inven_forget_object uses it to tell live stacks from those
// left behind by a closed screen.
int inven_mode_open = -1;

void release_cursors()
{
    for (CursorRecord& record : imdata) {
        // Records that were not reached when inven_init failed have no key, so only art that was
        // really locked is unlocked.
        if (record.key != nullptr) {
            art_ptr_unlock(record.key);
        }
        // Clearing the record also nulls its data pointer, which the cursor functions test before
        // they use an image.
        record = CursorRecord{};
    }
}

// Locks a button image for the open screen; null when the art is missing or the table is full.
unsigned char* lock_button_art(int art)
{
    if (ikey_count >= kKeyCount) {
        return nullptr;
    }
    CacheEntry* key = nullptr;
    unsigned char* data = art_ptr_lock_data(art_id(OBJ_TYPE_INTERFACE, art, 0, 0, 0), 0, 0, &key);
    if (data == nullptr) {
        return nullptr;
    }
    // The lock is held until exit_inventory, because the registered buttons keep pointing at these
    // pixels while the window lives.
    ikey[ikey_count++] = key;
    return data;
}

void add_button(int x, int y, int width, int height, int up_art, int down_art, int press, int release,
                int flags, bool red_sound)
{
    unsigned char* up = lock_button_art(up_art);
    unsigned char* down = lock_button_art(down_art);
    // A button needs both images. If just one was locked, its key is already in ikey and is
    // released with the others on exit.
    if (up == nullptr || down == nullptr) {
        return;
    }
    int button = win_register_button(i_wid, x, y, width, height, -1, -1, press, release, up, down, nullptr, flags);
    if (button != -1 && red_sound) {
        win_register_button_sound_func(button, gsound_red_butt_press, gsound_red_butt_release);
    }
}

void add_hover_button(int x, int y, int width, int height, int code)
{
    // The code is given for the press and also in the first event slot, so receiving it does not
    // prove a click. That is why handle_inventory checks the mouse buttons before acting on a row.
    int button = win_register_button(i_wid, x, y, width, height, code, -1, code, -1, nullptr, nullptr, nullptr, 0);
    if (button != -1) {
        win_register_button_func(button, inven_hover_on, inven_hover_off, nullptr, nullptr);
    }
}

int axis(int table, int screen, int full, int size)
{
    // At the original screen size the table position is used; otherwise the window is centred.
    // With table 80, full 640 and size 499, a 640 screen gives 80 and an 800 screen gives (800 -
    // 499) / 2 = 150.
    return screen == full ? table : (screen - size) / 2;
}

// The held items come out of the owner's list while a screen shows them in their slots. A corrupt list
// may mark one object both left hand and worn: it is taken as the hand item only, so it comes out once.
void take_out_held_items(Object* owner)
{
    i_lhand = nullptr;
    i_rhand = nullptr;
    i_worn = nullptr;
    if (owner == nullptr) {
        return;
    }
    Inventory* inventory = &owner->inventory;
    // This pass only records pointers. The removals come after it, because taking items out
    // changes the list being indexed.
    for (int i = 0; i < inventory->length; i++) {
        Object* item = inventory->items[i].item;
        if ((item->flags & OBJECT_IN_LEFT_HAND) != 0) {
            i_lhand = item;
        }
        if ((item->flags & OBJECT_IN_RIGHT_HAND) != 0) {
            i_rhand = item;
        }
        if ((item->flags & OBJECT_WORN) != 0 && (item->flags & (OBJECT_IN_RIGHT_HAND | OBJECT_IN_LEFT_HAND)) == 0) {
            i_worn = item;
        }
    }
    if (i_worn == i_lhand || i_worn == i_rhand) {
        i_worn = nullptr;
    }
    if (i_lhand != nullptr) {
        item_remove_mult(owner, i_lhand, 1);
    }
    // An item held in both hands is one object, so it is removed once; exit_inventory likewise
    // puts it back once with both marks.
    if (i_rhand != nullptr && i_rhand != i_lhand) {
        item_remove_mult(owner, i_rhand, 1);
    }
    if (i_worn != nullptr) {
        item_remove_mult(owner, i_worn, 1);
    }
}

void put_back(Object* owner, Object* item, unsigned int mark)
{
    // The old marks go first because the item may have changed slots while the screen was open.
    // The slot it ends in decides the mark, not the one it came from.
    item->flags &= ~(OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND | OBJECT_WORN);
    item->flags |= mark;
    item_add_force(owner, item, 1);
}

Object* first_worn(Object* owner)
{
    // While a screen is open the armour is out of the list and only i_worn knows it; otherwise the
    // list is searched. This lets handle_inventory ask the same question before setup and before
    // exit.
    if (i_worn != nullptr) {
        return i_worn;
    }
    Inventory* inventory = &owner->inventory;
    for (int i = 0; i < inventory->length; i++) {
        if ((inventory->items[i].item->flags & OBJECT_WORN) != 0) {
            return inventory->items[i].item;
        }
    }
    return nullptr;
}

void scroll_player_list(int delta)
{
    // A reference, so the steps below change the stored offset of the level shown, and each level
    // keeps its own scroll position.
    int& first = inven_stack_offset[curr_stack];
    if (delta < 0 && first > 0) {
        first--;
    } else if (delta > 0 && first + inven_cur_disp < pud->length) {
        first++;
    } else {
        return;
    }
    display_inventory(first, -1, INVENTORY_WINDOW_TYPE_NORMAL);
}

// The explosive dropped near the player: the first critter of another team that notices starts a fight.
void handle_dropped_explosive()
{
    Attack attack;
    combat_ctd_init(&attack, obj_dude, nullptr, 4, 3);
    attack.attackerFlags = 0x100;
    attack.tile = obj_dude->tile;
    // From here on only the list of extras gathered in the attack is used, to find who might
    // notice.
    compute_explosion_on_extras(&attack, 0, false, 1);
    Object* starter = nullptr;
    for (int i = 0; i < attack.extrasLength; i++) {
        Object* critter = attack.extras[i];
        if (critter == obj_dude || critter->data.critter.combat.team == obj_dude->data.critter.combat.team) {
            continue;
        }
        if (stat_result(critter, 1, 0, nullptr) > 1) {
            // Each critter that notices is set against the player, but only the first becomes the
            // starter, so at most one fight is requested.
            critter_set_who_hit_me(critter, obj_dude);
            if (starter == nullptr) {
                starter = critter;
            }
        }
    }
    // If combat is already running, the marks set above are the only effect and no second fight is
    // requested.
    if (starter != nullptr && !combat_running()) {
        STRUCT_664980 request{};
        request.attacker = obj_handle(starter);
        request.defender = obj_handle(obj_dude);
        request.minDamage = 0;
        request.maxDamage = 2147483647;
        request.overrideAttackResults = 0;
        scripts_request_combat(&request);
    }
}

} // namespace

const char* inven_message(int num)
{
    MessageListItem item;
    item.num = num;
    // Null when the message is missing, so callers test the result before printing it.
    return message_search(&inventry_message_file, &item) ? item.text : nullptr;
}

int inventry_msg_load()
{
    char path[260];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "inventry.msg");
    return message_load(&inventry_message_file, path) ? 0 : -1;
}

int inven_init()
{
    if (!message_init(&inventry_message_file)) {
        return -1;
    }
    if (inventry_msg_load() == -1) {
        message_exit(&inventry_message_file);
        return -1;
    }
    inven_ui_was_disabled = game_ui_is_disabled();
    // The interface must be enabled for the screen to be used. Each failure below this point, like
    // inven_exit, has to restore the disabled state.
    if (inven_ui_was_disabled) {
        game_ui_enable();
    }
    gmouse_3d_off();
    gmouse_set_cursor(1);
    for (int i = 0; i < kCursorCount; i++) {
        CursorRecord& record = imdata[i];
        record.art = art_ptr_lock(art_id(OBJ_TYPE_INTERFACE, kCursorArt[i], 0, 0, 0), &record.key);
        if (record.art == nullptr) {
            // One missing cursor fails the whole start. What was done so far is undone here,
            // because callers return on -1 without calling inven_exit.
            release_cursors();
            if (inven_ui_was_disabled) {
                game_ui_disable(0);
            }
            message_exit(&inventry_message_file);
            return -1;
        }
        record.data = art_frame_data(record.art, 0, 0);
        record.width = art_frame_width(record.art, 0, 0);
        record.height = art_frame_length(record.art, 0, 0);
        // The art's offsets place its hot spot as the game mouse's shapes do: under the bottom centre less
        // the offsets.
        int shift_x = 0;
        int shift_y = 0;
        int frame_x = 0;
        int frame_y = 0;
        art_frame_offset(record.art, 0, &shift_x, &shift_y);
        art_frame_hot(record.art, 0, 0, &frame_x, &frame_y);
        // With a 20 by 10 image and all offsets zero, the hot spot is x 10 and y 9: the middle of
        // the bottom row.
        record.hot_x = record.width / 2 - shift_x - frame_x;
        record.hot_y = record.height - 1 - shift_y - frame_y;
    }
    inven_is_initialized = true;
    im_value = -1;
    return 0;
}

void inven_exit()
{
    release_cursors();
    if (inven_ui_was_disabled) {
        game_ui_disable(0);
    }
    message_exit(&inventry_message_file);
    inven_is_initialized = false;
}

void inven_set_dude(Object* object, int pid)
{
    inven_dude = object;
    inven_pid = pid;
}

void inven_reset_dude()
{
    inven_dude = obj_dude;
    inven_pid = 0x1000000;
}

// Needs inven_dude to be set and inven_init to have succeeded. For an opened window the result
// tells whether the background processes were running; pass it unchanged to exit_inventory.
int setup_inventory(int mode)
{
    if (mode < 0 || mode > INVENTORY_WINDOW_TYPE_SET_TIMER) {
        return 0;
    }
    // The barter window draws over the dialogue screen's background: without one it cannot open.
    if (mode == INVENTORY_WINDOW_TYPE_TRADE && barter_back_win == -1) {
        return -1;
    }
    inven_window_mode = mode;
    inven_stack[0] = inven_dude;
    inven_stack_offset[0] = 0;
    curr_stack = 0;
    pud = &inven_dude->inventory;
    // Loot and barter keep the target stack as it stands, since they show a second list.
    if (mode != INVENTORY_WINDOW_TYPE_LOOT && mode != INVENTORY_WINDOW_TYPE_TRADE) {
        // No other list: what an earlier screen left there is not this one's.
        target_stack[0] = nullptr;
        target_curr_stack = 0;
        target_pud = nullptr;
    }
    inven_cur_disp = mode == INVENTORY_WINDOW_TYPE_TRADE ? 3 : 6;
    dropped_explosive = false;
    display_body_restart();
    // Drops any other message function that an earlier screen may have installed.
    display_msg = display_print;
    ikey_count = 0;

    const InventoryWindowDescription& d = iscr_data[mode];
    int x;
    int y;
    int flags = WIN_MODAL | WIN_ON_TOP;
    if (mode == INVENTORY_WINDOW_TYPE_TRADE) {
        // The offsets are relative to a 640 by 480 area centred on the screen. At 1024 by 768 that
        // gives x = 192 + 80 = 272 and y = 144 + 290 = 434.
        x = (screenGetWidth() - 640) / 2 + 80;
        y = (screenGetHeight() - 480) / 2 + 290;
        flags = 0;
    } else {
        x = axis(d.x, screenGetWidth(), 640, d.width);
        y = axis(d.y, screenGetHeight(), 480, d.height);
    }
    i_wid = win_add(x, y, d.width, d.height, 257, flags);
    i_wid_max_x = x + d.width;
    i_wid_max_y = y + d.height;
    inven_mode_open = mode;
    // The barter window gets no background of its own here, because it lies over the dialogue
    // panel.
    if (mode != INVENTORY_WINDOW_TYPE_TRADE) {
        inven_restore_art(d.art, 0, 0, d.width, d.height, 0, 0);
    }

    // Only the modes up to loot have these rows and buttons. The bound also keeps mode inside the
    // three-entry kDoneX and kDoneY tables.
    if (mode <= INVENTORY_WINDOW_TYPE_LOOT) {
        for (int r = 0; r < inven_cur_disp; r++) {
            add_hover_button(46, 35 + INVEN_ROW_HEIGHT * r, 64, INVEN_ROW_HEIGHT, INVEN_PLAYER_ROW + r);
        }
        if (mode == INVENTORY_WINDOW_TYPE_LOOT) {
            for (int r = 0; r < inven_cur_disp; r++) {
                add_hover_button(424, 35 + INVEN_ROW_HEIGHT * r, 64, INVEN_ROW_HEIGHT, INVEN_TARGET_ROW + r);
            }
        }
        if (mode == INVENTORY_WINDOW_TYPE_NORMAL) {
            add_hover_button(245, 286, 90, 61, INVEN_RIGHT_HAND);
            add_hover_button(154, 286, 90, 61, INVEN_LEFT_HAND);
            add_hover_button(154, 183, 90, 61, INVEN_ARMOUR);
        }
        static const int kDoneX[3] = {437, 233, 288};
        static const int kDoneY[3] = {329, 328, 328};
        // Releasing this button sends the Escape code, so it closes the screen through the same
        // test as the key.
        add_button(kDoneX[mode], kDoneY[mode], 15, 16, 8, 9, -1, KEY_CODE_ESCAPE, BUTTON_TRANSPARENT, true);
        add_button(128, 39, 22, 23, 49, 50, INVEN_SCROLL_UP, -1, 0, true);
        add_button(128, 62, 22, 23, 51, 52, INVEN_SCROLL_DOWN, -1, 0, true);
        if (mode == INVENTORY_WINDOW_TYPE_LOOT) {
            add_button(379, 39, 22, 23, 49, 50, INVEN_TARGET_SCROLL_UP, -1, 0, true);
            add_button(379, 62, 22, 23, 51, 52, INVEN_TARGET_SCROLL_DOWN, -1, 0, true);
        }
        win_register_button(i_wid, 176, 37, 60, 100, -1, -1, INVEN_PLAYER_BODY, -1, nullptr, nullptr, nullptr, 0);
        if (mode == INVENTORY_WINDOW_TYPE_LOOT) {
            win_register_button(i_wid, 297, 37, 60, 100, -1, -1, INVEN_TARGET_BODY, -1, nullptr, nullptr, nullptr,
                                0);
        }
    }

    // Must come before adjust_fid, which reads the armour and the hand items from the pointers
    // filled here.
    take_out_held_items(inven_dude);
    adjust_fid();
    int bk_was_running = map_disable_bk_processes();
    gmouse_disable(0);
    return bk_was_running;
}

void exit_inventory(int bk_was_running)
{
    // A bag may still be open, which makes inven_dude the bag. The held items belong to level 0,
    // so the owner is restored before anything is put back.
    inven_dude = inven_stack[0];
    if (i_lhand != nullptr) {
        put_back(inven_dude, i_lhand, i_lhand == i_rhand ? OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND
                                                          : OBJECT_IN_LEFT_HAND);
    }
    if (i_rhand != nullptr && i_rhand != i_lhand) {
        put_back(inven_dude, i_rhand, OBJECT_IN_RIGHT_HAND);
    }
    if (i_worn != nullptr) {
        put_back(inven_dude, i_worn, OBJECT_WORN);
    }
    // Cleared so that inven_screen_held reports nothing once the items are in the list again.
    i_lhand = nullptr;
    i_rhand = nullptr;
    i_worn = nullptr;
    for (int i = 0; i < ikey_count; i++) {
        art_ptr_unlock(ikey[i]);
    }
    ikey_count = 0;
    // Processes that were already stopped before the screen opened stay stopped.
    if (bk_was_running != 0) {
        map_enable_bk_processes();
    }
    if (i_wid != -1) {
        win_delete(i_wid);
        i_wid = -1;
    }
    inven_mode_open = -1;
    gmouse_enable();
    // Handled after the items are back and the window is deleted, because it may request combat.
    if (dropped_explosive) {
        handle_dropped_explosive();
        dropped_explosive = false;
    }
    flush_all_input();
}

int adjust_fid()
{
    // With a bag open the shown object is not a critter, so its own picture is used and equipment
    // does not matter.
    if (fid_type(inven_dude->fid) != OBJ_TYPE_CRITTER) {
        i_fid = inven_dude->fid;
        return i_fid;
    }
    int index = art_shelm_guy_num;
    if (i_worn != nullptr) {
        int armour_fid = stat_level(inven_dude, 34) == 1 ? item_ar_female_fid(i_worn) : item_ar_male_fid(i_worn);
        // Armour without a body picture of its own returns -1, and the default body stays.
        if (armour_fid != -1) {
            index = armour_fid;
        }
    }
    // Only the hand active on the interface bar shapes the picture; a weapon in the other hand is
    // not drawn.
    Object* active = intface_is_item_right_hand() ? i_rhand : i_lhand;
    int weapon_code = 0;
    if (active != nullptr && item_get_type(active) == ITEM_TYPE_WEAPON) {
        weapon_code = item_w_anim_code(active);
    }
    // A weapon code the critter has no standing art for (or one too large for the identifier) would leave the
    // body picture, and the player on the map after the screen, without a picture: he is shown unarmed.
    if (weapon_code != 0
        && (weapon_code < 0 || weapon_code > 10 || art_exists(art_id(OBJ_TYPE_CRITTER, index, 0, weapon_code, 0)) == 0)) {
        weapon_code = 0;
    }
    i_fid = art_id(OBJ_TYPE_CRITTER, index, 0, weapon_code, 0);
    return i_fid;
}

bool inven_restore_art(int art, int src_x, int src_y, int width, int height, int dst_x, int dst_y)
{
    if (i_wid == -1) {
        return false;
    }
    CacheEntry* key = nullptr;
    int art_width = 0;
    int art_height = 0;
    unsigned char* data = art_lock(art_id(OBJ_TYPE_INTERFACE, art, 0, 0, 0), &key, &art_width, &art_height);
    if (data == nullptr) {
        return false;
    }
    int win_w = win_width(i_wid);
    int win_h = win_height(i_wid);
    // Cut to both the art and the window, so a small or odd background never reads or writes outside.
    if (src_x < 0 || src_y < 0 || dst_x < 0 || dst_y < 0) {
        art_ptr_unlock(key);
        return false;
    }
    int w = width;
    int h = height;
    // Takes the smallest of the requested size, what is left of the art and what is left of the
    // window. Asking for 100 columns from column 450 of a 499 wide image copies at most 49.
    w = std::min({w, art_width - src_x, win_w - dst_x});
    h = std::min({h, art_height - src_y, win_h - dst_y});
    if (w > 0 && h > 0) {
        buf_to_buf(data + src_y * art_width + src_x, w, h, art_width, win_get_buf(i_wid) + dst_y * win_w + dst_x,
                   win_w);
    }
    art_ptr_unlock(key);
    return true;
}

void inven_show_cursor_record(int mode)
{
    if (mode < 0 || mode >= kCursorCount || imdata[mode].data == nullptr) {
        return;
    }
    const CursorRecord& r = imdata[mode];
    mouse_set_shape(r.data, r.width, r.height, r.width, r.hot_x, r.hot_y, 0);
}

bool inven_cursor_image(int record, unsigned char** data, int* width, int* height)
{
    if (record < 0 || record >= kCursorCount || imdata[record].data == nullptr) {
        return false;
    }
    *data = imdata[record].data;
    *width = imdata[record].width;
    *height = imdata[record].height;
    return true;
}

void inven_show_pick_cursor(int hot_x, int hot_y)
{
    const CursorRecord& r = imdata[2];
    if (r.data != nullptr) {
        mouse_set_shape(r.data, r.width, r.height, r.width, hot_x, hot_y, 0);
    }
}

void inven_frame(bool turn_body)
{
    if (turn_body) {
        display_body(-1, INVENTORY_WINDOW_TYPE_NORMAL);
    }
    renderPresent();
}

void handle_inventory()
{
    // In combat the screen opens only on the turn of the critter whose inventory it is.
    if (combat_running() && combat_whose_turn() != inven_dude) {
        return;
    }
    if (inven_init() == -1) {
        return;
    }
    if (combat_running() && inven_dude == obj_dude) {
        // Each rank of the perk takes one point off the price of 4. With rank 2 the cost is 2, so
        // a player with 5 points keeps 3; at rank 4 opening is free.
        int cost = 4 - perk_level(48);
        if (cost > 0 && obj_dude->data.critter.combat.ap < cost) {
            const char* text = inven_message(19);
            if (text != nullptr) {
                display_print(text);
            }
            inven_exit();
            return;
        }
        if (cost > 0) {
            obj_dude->data.critter.combat.ap -= cost;
            intface_update_move_points(obj_dude->data.critter.combat.ap);
        }
    }

    // A handle: the armour may be destroyed while the screen is open and a new object take its memory.
    ObjectHandle armour_before = obj_handle(first_worn(inven_dude));
    int bk_was_running = setup_inventory(INVENTORY_WINDOW_TYPE_NORMAL);
    register_clear(inven_dude);
    display_stats();
    display_inventory(inven_stack_offset[curr_stack], -1, INVENTORY_WINDOW_TYPE_NORMAL);
    inven_set_mouse(INVEN_CURSOR_ARROW);

    unsigned levels_seen = inven_levels_serial;
    while (true) {
        sharedFpsLimiter.mark();
        int code = get_input();
        // Checked before the code is handled, so that a row click is not matched against a level
        // that has gone since the last pass.
        if (levels_seen != inven_levels_serial) {
            levels_seen = inven_levels_serial;
            inven_redraw_levels(INVENTORY_WINDOW_TYPE_NORMAL);
        }
        if (code == 'I' || code == 'i' || code == KEY_CODE_ESCAPE || game_user_wants_to_quit != 0) {
            break;
        }
        display_body(-1, INVENTORY_WINDOW_TYPE_NORMAL);
        if (game_state() == 5) {
            break;
        }
        // F10 does not quit here.
        if (code == KEY_CODE_CTRL_Q || code == KEY_CODE_CTRL_X) {
            game_quit_with_confirm();
        } else if (code == INVEN_SCROLL_UP) {
            scroll_player_list(-1);
        } else if (code == INVEN_SCROLL_DOWN) {
            scroll_player_list(1);
        } else if (code == INVEN_PLAYER_BODY) {
            container_exit(code, INVENTORY_WINDOW_TYPE_NORMAL);
        } else {
            int buttons = mouse_get_buttons();
            if ((buttons & MOUSE_EVENT_RIGHT_BUTTON_DOWN) != 0) {
                if (immode == INVEN_CURSOR_ARROW) {
                    inven_set_mouse(INVEN_CURSOR_HAND);
                } else {
                    inven_set_mouse(INVEN_CURSOR_ARROW);
                    display_stats();
                    win_draw(i_wid);
                }
            } else if ((buttons & MOUSE_EVENT_LEFT_BUTTON_DOWN) != 0) {
                // Rows and the three equipment slots share one range of codes. In hand mode a
                // press opens the action cursor, in arrow mode it picks the item up.
                if (code >= INVEN_PLAYER_ROW && code <= INVEN_ARMOUR) {
                    if (immode == INVEN_CURSOR_HAND) {
                        inven_action_cursor(code, INVENTORY_WINDOW_TYPE_NORMAL);
                    } else {
                        inven_pickup(code, inven_stack_offset[curr_stack]);
                    }
                }
            } else if ((buttons & MOUSE_EVENT_WHEEL) != 0) {
                // The area matches the column of row buttons: x from 46 to 46 + 64 = 110, starting
                // at y 35. The wheel is ignored elsewhere.
                if (mouseHitTestInWindow(i_wid, 46, 35, 110, 35 + INVEN_ROW_HEIGHT * inven_cur_disp)) {
                    int wheel_x = 0;
                    int wheel_y = 0;
                    mouseGetWheel(&wheel_x, &wheel_y);
                    if (wheel_y > 0) {
                        scroll_player_list(-1);
                    } else if (wheel_y < 0) {
                        scroll_player_list(1);
                    }
                }
            }
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }

    // The order matters: adjust_fid needs the owner rather than an open bag, and it needs the held
    // pointers that exit_inventory clears.
    inven_dude = inven_stack[0];
    adjust_fid();
    if (inven_dude == obj_dude) {
        Rect rect;
        obj_change_fid(obj_dude, i_fid, &rect);
        tile_refresh_rect(&rect, obj_dude->elevation);
        // Compared while i_worn is still set. Armour class is refreshed only if other armour, or
        // none, is now worn.
        if (obj_handle(first_worn(inven_dude)) != armour_before) {
            intface_update_ac(true);
        }
    }
    Object* owner = inven_dude;
    exit_inventory(bk_was_running);
    inven_exit();
    if (owner == obj_dude) {
        // Comes after exit_inventory, when the hand marks are back on the items in the player's
        // list.
        intface_update_items(false);
    }
}

InvenHold inven_hold(Object* item)
{
    // Saves the item's identity and the state of the levels before something that might destroy
    // objects; inven_held then tells whether the pointer may still be used.
    return InvenHold{obj_handle(item), inven_levels_serial};
}

bool inven_held(const InvenHold& hold, Object* item)
{
    // The handle guards against a new object at the same address. The serial also rejects an item
    // that survived while the open levels changed around it.
    return hold.item != OBJ_HANDLE_NONE && obj_from_handle(hold.item) == item && hold.serial == inven_levels_serial;
}

void inven_redraw_levels(int mode)
{
    if (i_wid == -1) {
        return;
    }
    // The level shown may now be a different object, or a held item may be gone, so the picture is
    // worked out again before drawing.
    adjust_fid();
    display_inventory(inven_stack_offset[curr_stack], -1, mode);
    if (mode == INVENTORY_WINDOW_TYPE_NORMAL) {
        display_stats();
    }
    // Null when the target itself was destroyed; its list and body are then left out.
    Object* target = target_stack[target_curr_stack];
    if ((mode == INVENTORY_WINDOW_TYPE_LOOT || mode == INVENTORY_WINDOW_TYPE_TRADE) && target != nullptr) {
        display_target_inventory(target_stack_offset[target_curr_stack], -1, target_pud, mode);
        if (mode == INVENTORY_WINDOW_TYPE_LOOT) {
            display_body(target->fid, mode);
        }
    }
    win_draw(i_wid);
}

namespace {

// An open bag destroyed goes off its list's stack with every level under it (its items, bags among them,
// went first), so nothing reads it again and the list shows the level that held it. The player, level 0 of
// his own list, cannot be destroyed; the target at level 0 of the other list leaves it empty.
void forget_level(Object* object)
{
    for (int k = 1; k <= curr_stack && k < INVEN_LEVELS; k++) {
        if (inven_stack[k] == object) {
            // Suppose levels 0 to 3 are open and the bag at level 1 is destroyed: entries 1 to 3
            // are cleared, curr_stack becomes 0, and inven_dude and pud go back to the owner.
            std::fill(inven_stack + k, inven_stack + curr_stack + 1, nullptr);
            curr_stack = k - 1;
            inven_dude = inven_stack[curr_stack];
            pud = &inven_dude->inventory;
            inven_levels_serial++;
            break;
        }
    }
    for (int k = 0; k <= target_curr_stack && k < INVEN_LEVELS; k++) {
        if (target_stack[k] == object) {
            std::fill(target_stack + k, target_stack + target_curr_stack + 1, nullptr);
            target_curr_stack = k > 0 ? k - 1 : 0;
            // No level is left below the target at level 0, so the list pointer becomes null and
            // users of target_pud must allow for that.
            target_pud = k > 0 ? &target_stack[k - 1]->inventory : nullptr;
            inven_levels_serial++;
            break;
        }
    }
    if (object == ptable || object == btable) {
        // The dialogue's offer tables: the barter screen ends without them.
        ptable = nullptr;
        btable = nullptr;
        ptable_pud = nullptr;
        btable_pud = nullptr;
        inven_levels_serial++;
    }
}

} // namespace

Object* inven_screen_held(Object* critter, unsigned int flag)
{
    // The screen holds the items of its owner; while a container in the owner's list is open (and is the
    // owner shown), they are still those of the owner at the foot of the list, and weigh on him.
    if (critter == nullptr || (critter != inven_dude && critter != inven_stack[0])) {
        return nullptr;
    }
    // Expects exactly one mark; a combination of marks gives null. An item held in both hands is
    // returned for either hand.
    switch (flag) {
    case OBJECT_IN_RIGHT_HAND:
        return i_rhand;
    case OBJECT_IN_LEFT_HAND:
        return i_lhand;
    case OBJECT_WORN:
        return i_worn;
    default:
        return nullptr;
    }
}

void inven_forget_object(Object* object)
{
    // All three are checked without stopping at the first match, because one item may be in both
    // hands. A cleared pointer makes exit_inventory skip that slot.
    for (Object** held : {&i_rhand, &i_lhand, &i_worn}) {
        if (*held == object) {
            *held = nullptr;
        }
    }
    // The stacks are stale once a screen has closed; only an open screen's levels are its own.
    if (inven_mode_open != -1) {
        forget_level(object);
    }
    barter_forget_object(object);
}

} // namespace drovane
