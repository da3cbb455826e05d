// The end-game slideshow and closing movie.
#pragma once

namespace drovane {

void endgame_slideshow();
// Plays the closing movie and the credits at once.
void endgame_movie();

} // namespace drovane
