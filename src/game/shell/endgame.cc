// The end-game slideshow and closing movie.
#include "game/shell/endgame.h"

namespace drovane {

// pending: the slides of the closing sequence with their narration.
void endgame_slideshow()
{
}

// pending: the closing movie with its narration subtitles, then the credits.
void endgame_movie()
{
}

} // namespace drovane
