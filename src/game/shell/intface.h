// The interface bar below the map view: hit points, armour class, action points, the two hands, the buttons
// into the game's screens, the end-turn window of combat and the indicator strip above its left edge.
#pragma once

#include "game/world/object.h"

namespace drovane {

struct DB_FILE;

// One hand of the bar. The item is looked up at each use: the bar is drawn across frames, and the item may be
// destroyed between them.
struct HandSlot {
    ObjectHandle item;
    bool disabled;
    bool isWeapon;
    int primaryHitMode;
    int secondaryHitMode;
    int action;  // 0 use, 1 primary, 2 primary aimed, 3 secondary, 4 secondary aimed, 5 reload
    int inventoryFid;
};

// The bar's window, -1 when there is none; written by the bar alone.
extern int interfaceWindow;
// The indicator strip's window, -1 when not shown.
extern int bar_window;

// 0, or -1 when the bar exists already or anything fails (what was made is released).
int intface_init();
void intface_reset();
void intface_exit();
// Save section 25; 0 or -1.
int intface_save(DB_FILE* stream);
int intface_load(DB_FILE* stream);

void intface_hide();
void intface_show();
bool intface_is_hidden();
void intface_enable();
void intface_disable();
bool intface_is_enabled();
void intface_redraw();

// Redraws the player's hit-point counter, rolling the digits when animate is true.
void intface_update_hit_points(bool animate);
void intface_update_ac(bool animate);
// Up to 10 green action-point lights (all red for -1); nothing while the bar is closed.
void intface_update_move_points(int points);
// Re-reads both hands from the player and redraws.
void intface_update_items(bool animate);
void intface_toggle_items(bool animate);
// Steps the active hand's action; -1 without a bar.
int intface_toggle_item_state();
void intface_use_item();
// The hit mode of the active hand and whether it is aimed; 0, or -1 (nothing stored) without an attack.
int intface_get_attack(int* hit_mode, bool* aimed);
// 1 when the bar's active hand is the right one, 0 for the left.
int intface_is_item_right_hand();
// The active hand's item into *out; 0, or -1 without a bar.
int intface_get_current_item(Object** out);
int intface_update_ammo_lights();

void intface_end_window_open(bool animate);
void intface_end_window_close(bool animate);
void intface_end_buttons_enable();
void intface_end_buttons_disable();

// Rebuilds the indicator boxes above the bar (addicted, sneaking, level-up).
void refresh_box_bar_win();
// Set or clear the wish for the strip; the previous wish.
bool enable_box_bar_win();
bool disable_box_bar_win();

// For the screens and tests that read the bar: the hand slot (0 left, 1 right), the window's pixels (640 x 100)
// and the item button's two work images (188 x 67).
const HandSlot* intface_hand(int hand);
unsigned char* intface_buffer();
unsigned char* intface_item_button_image(bool pressed);
int intface_item_button();
bool intface_end_window_is_open();

// Test seam: answers intface_get_attack in place of the bar; null restores it.
using IntfaceGetAttackFunc = int (*)(int* hit_mode, bool* aimed);
void intface_set_get_attack_hook(IntfaceGetAttackFunc func);

} // namespace drovane
