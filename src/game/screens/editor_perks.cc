// The perk selection dialog over the character editor.
#include "game/screens/editor_local.h"

namespace drovane {

unsigned char* pwin_buf = nullptr;

// pending: the perk dialog; until it exists no perk is chosen and the perk stays owed.
int perks_dialog()
{
    return 0;
}

} // namespace drovane
