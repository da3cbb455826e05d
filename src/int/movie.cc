// Movie player.
#include "int/movie.h"

namespace drovane {

int movieRun(int, const char*)
{
    // pending: opens the movie through the archive database and starts playing it in the window.
    return 1;
}

int movieRunRect(int, const char*, int, int, int, int)
{
    // pending: the same in a rectangle of the window.
    return 1;
}

int movieSetFlags(int)
{
    // pending: stores the scale, direct, centred and subtitle flags for the next movie.
    return 0;
}

int moviePlaying()
{
    // pending: whether a movie runs.
    return 0;
}

void movieStop()
{
    // pending: ends the running movie at the next update.
}

void movieUpdate()
{
    // pending: shows the next frame of the running movie.
}

} // namespace drovane
