// The interface bar's registered functions.
#include "game/base/game_bar.h"

namespace drovane {

namespace {

// Passes the bar's calls on to whatever functions are registered, through one shared record that
// starts out all null. Each forwarding function tests its own pointer first, so a partly filled
// record works for the members it has. Calls are not queued: an update made before
// game_bar_register is lost, and the bar has to be brought up to date after it.
GameBar bar{};

} // namespace

int game_bar_init()
{
    // Without a bar this reports success, so a caller that checks the result carries on.
    return bar.init != nullptr ? bar.init() : 0;
}

void game_bar_reset()
{
    if (bar.reset != nullptr) {
        bar.reset();
    }
}

void game_bar_exit()
{
    if (bar.exit != nullptr) {
        bar.exit();
    }
}

void game_bar_show()
{
    if (bar.show != nullptr) {
        bar.show();
    }
}

void game_bar_update_hit_points(bool animate)
{
    if (bar.update_hit_points != nullptr) {
        bar.update_hit_points(animate);
    }
}

void game_bar_update_ac(bool animate)
{
    if (bar.update_ac != nullptr) {
        bar.update_ac(animate);
    }
}

void game_bar_update_move_points(int points)
{
    if (bar.update_move_points != nullptr) {
        bar.update_move_points(points);
    }
}

void game_bar_update_items(bool animate)
{
    if (bar.update_items != nullptr) {
        bar.update_items(animate);
    }
}

void game_bar_update_ammo_lights()
{
    if (bar.update_ammo_lights != nullptr) {
        // The registered function returns an int, which is dropped here.
        bar.update_ammo_lights();
    }
}

void game_bar_refresh_boxes()
{
    if (bar.refresh_boxes != nullptr) {
        bar.refresh_boxes();
    }
}

int game_bar_get_attack(int* hit_mode, bool* aimed)
{
    // The pointers are handed on unchecked, and the fallback writes to neither, so read them only
    // after a result of 0.
    return bar.get_attack != nullptr ? bar.get_attack(hit_mode, aimed) : -1;
}

int game_bar_is_item_right_hand()
{
    return bar.is_item_right_hand != nullptr ? bar.is_item_right_hand() : 0;
}

void game_bar_end_window_open(bool animate)
{
    if (bar.end_window_open != nullptr) {
        bar.end_window_open(animate);
    }
}

void game_bar_end_window_close(bool animate)
{
    if (bar.end_window_close != nullptr) {
        bar.end_window_close(animate);
    }
}

void game_bar_end_buttons_enable()
{
    if (bar.end_buttons_enable != nullptr) {
        bar.end_buttons_enable();
    }
}

void game_bar_end_buttons_disable()
{
    if (bar.end_buttons_disable != nullptr) {
        bar.end_buttons_disable();
    }
}

void game_bar_register(const GameBar* registered)
{
    // The record is copied, so the caller's may be a temporary. It replaces the old one whole: a
    // member left null does not keep its earlier function, and passing null unregisters the bar.
    bar = registered != nullptr ? *registered : GameBar{};
}

bool game_bar_is_registered()
{
    // A member added to the record and not checked here stops the build.
    static_assert(sizeof(GameBar) == 16 * sizeof(void (*)()));
    // Stricter than the calls themselves: with only get_attack missing, the other fifteen still
    // forward, but this answers false.
    return bar.init != nullptr && bar.reset != nullptr && bar.exit != nullptr && bar.show != nullptr
        && bar.update_hit_points != nullptr && bar.update_ac != nullptr && bar.update_move_points != nullptr
        && bar.update_items != nullptr && bar.update_ammo_lights != nullptr && bar.refresh_boxes != nullptr
        && bar.get_attack != nullptr && bar.is_item_right_hand != nullptr && bar.end_window_open != nullptr
        && bar.end_window_close != nullptr && bar.end_buttons_enable != nullptr && bar.end_buttons_disable != nullptr;
}

} // namespace drovane
