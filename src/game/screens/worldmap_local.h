// State that the world map and town map screens share: the window they both draw in and its buttons.
#pragma once

namespace drovane {

// The world map window (-1 while it does not exist) and its 640 x 480 buffer.
extern int world_win;
extern unsigned char* world_buf;
// The twelve town buttons and the town map button (-1 while not registered).
extern int town_buttons[12];
extern int town_map_button;
// Whether the interface bar's box bar was shown when the world map opened.
extern bool bx_enable;

} // namespace drovane
