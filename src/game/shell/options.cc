// The options menu, the preferences screen, the pause window and the brightness keys.
#include "game/shell/options.h"

#include "game/shell/grey.h"

namespace drovane {

// pending: also loads "options.msg" and the preferences; so far only the grey table of the pause window.
int init_options_menu()
{
    InitGreyTable(0, 255);
    return 0;
}

// pending: the options menu (save, load, preferences, quit).
int do_options()
{
    return 0;
}

// pending: the pause window over the greyed game view.
int PauseWindow(bool /*system*/)
{
    return 0;
}

// pending: raises the brightness one step and stores it.
void IncGamma()
{
}

// pending: lowers the brightness one step and stores it.
void DecGamma()
{
}

} // namespace drovane
