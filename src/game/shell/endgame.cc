// The end-game slideshow and closing movie.
#include "game/shell/endgame.h"

namespace drovane {

// pending: the slides of the closing sequence with their narration.
void endgame_slideshow()
{
}

} // namespace drovane
