// The interface bar as the modules below the shell see it: they tell it what changed and ask it for the
// active hand, and the shell registers its bar at start.
#pragma once

namespace drovane {

// Starting, resetting, ending and showing the bar with the map view; 0 or -1 (0 without a bar).
int game_bar_init();
void game_bar_reset();
void game_bar_exit();
void game_bar_show();

// What the bar shows changed: the player's hit points, armour class, action points (-1 all red), hands and
// ammunition, and the indicator boxes above it.
void game_bar_update_hit_points(bool animate);
void game_bar_update_ac(bool animate);
void game_bar_update_move_points(int points);
void game_bar_update_items(bool animate);
void game_bar_update_ammo_lights();
void game_bar_refresh_boxes();

// The hit mode of the active hand and whether it is aimed; 0, or -1 (nothing stored) without an attack or a bar.
int game_bar_get_attack(int* hit_mode, bool* aimed);
// 1 when the active hand is the right one, 0 for the left (and without a bar).
int game_bar_is_item_right_hand();

// The end-turn window of combat and its buttons.
void game_bar_end_window_open(bool animate);
void game_bar_end_window_close(bool animate);
void game_bar_end_buttons_enable();
void game_bar_end_buttons_disable();

// What the calls above do; registered once by the shell. Null, or a null member, does nothing (the questions
// answer as for a closed bar).
struct GameBar {
    int (*init)();
    void (*reset)();
    void (*exit)();
    void (*show)();
    void (*update_hit_points)(bool animate);
    void (*update_ac)(bool animate);
    void (*update_move_points)(int points);
    void (*update_items)(bool animate);
    int (*update_ammo_lights)();
    void (*refresh_boxes)();
    int (*get_attack)(int* hit_mode, bool* aimed);
    int (*is_item_right_hand)();
    void (*end_window_open)(bool animate);
    void (*end_window_close)(bool animate);
    void (*end_buttons_enable)();
    void (*end_buttons_disable)();
};
void game_bar_register(const GameBar* bar);
// A bar is registered with every member (the shell checks its registrations at start).
bool game_bar_is_registered();

} // namespace drovane
