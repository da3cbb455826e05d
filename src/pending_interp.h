// pending: stand-ins for the input layer's clock and mouse until their owner lands on main.
#pragma once

namespace drovane {

// pending: the platform tick counter of the input layer, in milliseconds.
unsigned int get_time();
// pending: test seam for get_time; null restores the platform tick.
void pending_interp_set_time_func(unsigned int (*func)());
// pending: shows the mouse cursor.
void mouse_show();

} // namespace drovane
