// The game's mouse pointer and its modes.
#pragma once

namespace drovane {

// Sets the pointer to that entry of the game's pointer table; nothing before the game mouse is up.
// 0 on success, -1 otherwise.
int gmouse_set_cursor(int index);

} // namespace drovane
