// The end-game slideshow and closing movie.
#pragma once

namespace drovane {

void endgame_slideshow();

} // namespace drovane
