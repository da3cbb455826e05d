// The interface bar; pending until it lands.
#include "game/shell/intface.h"

namespace drovane {

// pending: builds the bar window, its buttons and the indicators.
int intface_init()
{
    return 0;
}

// pending: shows the bar again with its default state.
void intface_reset()
{
}

// pending: deletes the bar window.
void intface_exit()
{
}

// pending: shows the bar window and redraws it.
void intface_show()
{
}

// pending: lights the action-point lights of the bar.
void intface_update_move_points(int /*points*/)
{
}

// pending: redraws the hit-point counter of the bar.
void intface_update_hit_points(bool /*animate*/)
{
}

static IntfaceGetAttackFunc get_attack_hook = nullptr;

void intface_set_get_attack_hook(IntfaceGetAttackFunc func)
{
    get_attack_hook = func;
}

// pending: the hit mode of the bar's active hand.
int intface_get_attack(int* hit_mode, bool* aimed)
{
    if (get_attack_hook != nullptr)
        return get_attack_hook(hit_mode, aimed);
    return -1;
}

// pending: rebuilds the indicator boxes from the player flags while the bar is shown.
void refresh_box_bar_win()
{
}

// pending: the bar's active hand.
int intface_is_item_right_hand()
{
    return 0;
}

// pending: redraws the hand buttons from the player's hands.
void intface_update_items(bool /*animate*/)
{
}

// pending: slides the combat panel open beside the bar.
void intface_end_window_open(bool /*animate*/)
{
}

// pending: slides the combat panel closed.
void intface_end_window_close(bool /*animate*/)
{
}

// pending: enables the combat panel's buttons.
void intface_end_buttons_enable()
{
}

// pending: disables the combat panel's buttons.
void intface_end_buttons_disable()
{
}

// pending: redraws the armour class counter.
void intface_update_ac(bool /*animate*/)
{
}

// pending: redraws the ammunition bar of the active hand.
void intface_update_ammo_lights()
{
}

} // namespace drovane
