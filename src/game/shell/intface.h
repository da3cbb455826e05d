// The interface bar below the map view.
#pragma once

namespace drovane {

int intface_init();
void intface_reset();
void intface_exit();
void intface_show();

// Up to 10 green action-point lights (all red for -1); nothing while the bar is closed.
void intface_update_move_points(int points);
// Redraws the player's hit-point counter, rolling the digits when animate is true.
void intface_update_hit_points(bool animate);
// The hit mode of the active hand and whether it is aimed; 0, or -1 (nothing stored) without an attack.
int intface_get_attack(int* hit_mode, bool* aimed);
// Rebuilds the indicator boxes above the bar (sneaking, level-up, addicted).
void refresh_box_bar_win();
// 1 when the bar's active hand is the right one, 0 for the left.
int intface_is_item_right_hand();
// Redraws the items of the bar's hands.
void intface_update_items(bool animate);

// The combat panel of the bar, its end-turn and end-combat buttons, and the armour class and ammunition
// displays.
void intface_end_window_open(bool animate);
void intface_end_window_close(bool animate);
void intface_end_buttons_enable();
void intface_end_buttons_disable();
void intface_update_ac(bool animate);
void intface_update_ammo_lights();

// Test seam until the bar lands: answers intface_get_attack in place of its pending body; null restores it.
using IntfaceGetAttackFunc = int (*)(int* hit_mode, bool* aimed);
void intface_set_get_attack_hook(IntfaceGetAttackFunc func);

} // namespace drovane
