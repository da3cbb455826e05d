// Character editor (still to come).
#include "game/screens/editor.h"

namespace drovane {

int character_points = 0;

// pending: resets the whole creation state; so far only the character points.
void editor_reset()
{
    character_points = 5;
}

} // namespace drovane
