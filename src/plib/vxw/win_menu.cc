// Menu bars and timed-message settings.
#include "plib/vxw/win_menu.h"

namespace drovane {

// pending: opens the pull-down of the entry as a modal window under the bar.
int VXW_process_menu(MenuBar* /*bar*/, int /*index*/)
{
    return -1;
}

// pending: sets the persistence to 3000 ms and clears the message ring.
void VXW_intr_init()
{
}

// pending: removes the timed-message watcher and deletes pending messages.
void VXW_intr_exit()
{
}

} // namespace drovane
