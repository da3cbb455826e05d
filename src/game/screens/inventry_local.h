// State and routines the inventory screens share between their files: the open window, the container
// levels of both lists, the cursor modes, and the drawing, dragging and window helpers.
#pragma once

#include "game/base/message.h"
#include "game/world/object.h"

namespace drovane {

struct Inventory;
struct Object;

enum InventoryWindowType {
    INVENTORY_WINDOW_TYPE_NORMAL = 0,
    INVENTORY_WINDOW_TYPE_USE_ITEM_ON = 1,
    INVENTORY_WINDOW_TYPE_LOOT = 2,
    INVENTORY_WINDOW_TYPE_TRADE = 3,
    INVENTORY_WINDOW_TYPE_MOVE_ITEMS = 4,
    INVENTORY_WINDOW_TYPE_SET_TIMER = 5,
};

constexpr int INVEN_LEVELS = 10;
constexpr int INVEN_ROW_HEIGHT = 48;
constexpr int INVEN_BODY_DELAY = 165;

// Button and input codes of the screens.
constexpr int INVEN_PLAYER_ROW = 1000;
constexpr int INVEN_RIGHT_HAND = 1006;
constexpr int INVEN_LEFT_HAND = 1007;
constexpr int INVEN_ARMOUR = 1008;
constexpr int INVEN_TARGET_ROW = 2000;
constexpr int INVEN_PLAYER_TABLE_ROW = 2300;
constexpr int INVEN_MERCHANT_TABLE_ROW = 2400;
constexpr int INVEN_PLAYER_BODY = 2500;
constexpr int INVEN_TARGET_BODY = 2501;
constexpr int INVEN_SCROLL_UP = 328;
constexpr int INVEN_SCROLL_DOWN = 336;
constexpr int INVEN_TARGET_SCROLL_UP = 397;
constexpr int INVEN_TARGET_SCROLL_DOWN = 401;
constexpr int INVEN_QUANTITY_ALL = 5000;
constexpr int INVEN_QUANTITY_PLUS = 6000;
constexpr int INVEN_QUANTITY_MINUS = 7000;

// Cursor modes: the arrow, the examine hand, and the cursor while the action menu is up.
constexpr int INVEN_CURSOR_ARROW = 0;
constexpr int INVEN_CURSOR_HAND = 1;
constexpr int INVEN_CURSOR_MENU = 4;

struct InventoryWindowDescription {
    int art;
    int width;
    int height;
    int x;
    int y;
};

extern const InventoryWindowDescription iscr_data[6];

extern int i_wid;
extern int i_wid_max_x;
extern int i_wid_max_y;
extern int inven_pid;
extern int i_fid;
// The open levels of both lists, raw for the screens' many reads: inven_forget_object cuts a level whose
// object is destroyed, with the levels under it.
extern Object* inven_stack[INVEN_LEVELS];
extern int inven_stack_offset[INVEN_LEVELS];
extern int curr_stack;
extern Inventory* pud;
extern Object* target_stack[INVEN_LEVELS];
extern int target_stack_offset[INVEN_LEVELS];
extern int target_curr_stack;
extern Inventory* target_pud;
// Counts the open bags the destroy path took off either list while a screen was open (each with every level
// under it): a loop that saw another count redraws, and a drag or a menu begun before drops nothing. The loot
// or barter target destroyed leaves target_stack[0] null and the screen ends.
extern unsigned inven_levels_serial;
extern int barter_back_win;
// The barter screen's offer tables and their first visible rows, set while it is open. inven_forget_object
// clears both tables when either is destroyed, and the screen ends.
extern Object* ptable;
extern Object* btable;
extern Inventory* ptable_pud;
extern Inventory* btable_pud;
extern int ptable_offset;
extern int btable_offset;
// The price modifier in force: the dialogue's modifier plus the merchant's reaction.
extern int barter_mod;
extern int inven_cur_disp;
extern int immode;
extern int im_value;
extern void (*display_msg)(const char* text);
extern bool dropped_explosive;
extern bool inven_is_initialized;
extern int inven_window_mode;
extern MessageList inventry_message_file;
extern int inven_display_msg_line;

// What a drag or a menu notes before it runs frames: the item, and the open levels of both lists.
struct InvenHold {
    ObjectHandle item;
    unsigned serial;
};
InvenHold inven_hold(Object* item);
// True when the item is still the same live object and no open level went meanwhile.
bool inven_held(const InvenHold& hold, Object* item);
// Draws the lists again at the levels now open, after the destroy path took some off.
void inven_redraw_levels(int mode);

// The frame.
int inven_init();
void inven_exit();
int setup_inventory(int mode);
void exit_inventory(int bk_was_running);
int adjust_fid();
void inven_set_dude(Object* object, int pid);
// The text of the number in "inventry.msg", null when missing.
const char* inven_message(int num);
// "inventry.msg" 32: the quantity window refused a number above what there is ("%d" the most allowed).
constexpr int INVEN_MSG_ONLY_SO_MANY = 32;

// Lists, hover and the text area.
void display_inventory(int first, int dragged_row, int mode);
void display_target_inventory(int first, int dragged_row, Inventory* inventory, int mode);
void display_inventory_info(Object* item, int quantity, unsigned char* dest, int pitch, bool dragged);
int inven_from_button(int code, Object** item_out, Object*** slot_out, Object** owner_out);
void inven_hover_on(int button, int code);
void inven_hover_off(int button, int code);
void inven_set_mouse(int mode);
// The pointer of a cursor record, and the game mouse's pick image (built into the record of art 282).
void inven_show_cursor_record(int mode);
void inven_show_pick_cursor(int hot_x, int hot_y);
void inven_display_msg(const char* text);
int inventry_msg_load();
// Copies a rectangle of frame 0 of interface art into the open window; false when the art is missing.
bool inven_restore_art(int art, int src_x, int src_y, int width, int height, int dst_x, int dst_y);
// Draws the item's inventory picture centred and scaled into the box of the open window.
void inven_draw_item(Object* item, int x, int y, int width, int height);

// The stat panel and the body view.
void display_stats();
void display_body(int target_fid, int mode);
// A screen that opens draws its figures at once: the turning's pace set by an earlier screen is forgotten.
void display_body_restart();

// Dragging, containers and the quantity and timer windows.
void inven_pickup(int code, int first);
int container_enter(int code, int mode);
void container_exit(int code, int mode);
int do_move_timer(int mode, Object* item, int most);
int setup_move_timer_win(int mode, Object* item);
void draw_amount(int value, int mode);
int drop_into_container(Object* container, Object* item, int row, Object** slot, int count);
int drop_ammo_into_weapon(Object* weapon, Object* ammo, Object** slot, int count, int code);
// Empties a slot the item left: both hands for an item held in both; leaving the armour slot takes the
// armour's bonuses off the player.
void inven_clear_slot(Object** slot);
// The item's picture as the pointer while it is dragged, and the arrow again afterwards.
void inven_drag_cursor_on(Object* item);
void inven_drag_cursor_off();
// Frames until the left button is released (the body view turning when asked).
void inven_wait_for_release(bool turn_body);
// Runs one frame of a modal loop: background work, the body view every 165 ms, and the screen update.
void inven_frame(bool turn_body);

// The barter screen's part of inven_forget_object: the merchant's items it took out.
void barter_forget_object(Object* object);

// Copies the barter panel's pixels under a rectangle of the barter window back into it.
void barter_restore_background(int x, int y, int width, int height);
// Draws three cells of a list or table of the barter screen over the barter panel's background.
void barter_draw_cells(Inventory* inventory, int first, int dragged_row, int x, int y);
// The barter screen's drags between a list and its offer table.
void barter_move_inventory(Object* item, int quantity, int row, int first, Object* merchant, Object* table,
    bool from_player);
void barter_move_from_table_inventory(Object* item, int quantity, int row, Object* merchant, Object* table,
    bool from_player_table);

// The action menu, and the examine text of the main screen.
void inven_action_cursor(int code, int mode);
void inven_obj_examine_func(Object* looker, Object* item);
int move_inventory(Object* item, int row, Object* other, bool from_player);
// The pixels and size of a cursor record's image (the game mouse builds its pick and menu images there).
bool inven_cursor_image(int record, unsigned char** data, int* width, int* height);

} // namespace drovane
