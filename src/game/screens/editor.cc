// Character editor (still to come).
#include "game/screens/editor.h"

namespace drovane {

int character_points = 0;

// pending: sets the editor's whole start state; so far only the character points.
void CharEditInit()
{
    character_points = 5;
}

// pending: resets the whole creation state; so far only the character points.
void editor_reset()
{
    character_points = 5;
}

// pending: the character editor; until it exists every edit is cancelled.
int editor_design(bool /*isCreationMode*/)
{
    return 1;
}

} // namespace drovane
