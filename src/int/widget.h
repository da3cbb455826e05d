// Widgets of the managed windows: text input regions, text regions and update regions.
#pragma once

namespace drovane {

// Redraws the widgets that are due; 1.
int update_widgets();
// Deletes every widget of the window.
void win_delete_widgets(int win);

} // namespace drovane
