// Widgets of the managed windows.
#include "int/widget.h"

namespace drovane {

int update_widgets()
{
    // pending: the refresh walk over the text and update regions.
    return 1;
}

void win_delete_widgets(int)
{
    // pending: deletes the window's text input regions, text regions and update regions.
}

} // namespace drovane
