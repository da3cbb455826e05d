// The movie player.
#include "int/movie.h"

namespace drovane {

// pending: installs the decoder's memory, palette, screen and read hooks.
void initMovie() { }

// pending: sets the playback mode, scaling and subtitles for the next movie.
int movieSetFlags(int) { return 0; }

// pending: opens the movie through the database and starts it in the whole window.
int movieRun(int, const char*) { return 1; }

// pending: as movieRun in a rectangle of the window.
int movieRunRect(int, const char*, int, int, int, int) { return 1; }

// pending: steps the decoder one frame, prints due subtitles, ends the movie on stop, error or end.
void movieUpdate() { }

// pending: whether a movie runs.
bool moviePlaying() { return false; }

// pending: asks the next update to end the movie.
void movieStop() { }

// pending: ends a running movie.
void movieClose() { }

// pending: converts the volume and hands it to the decoder.
void movieSetVolume(int) { }

// pending: installs the palette range setter.
void movieSetPaletteFunc(MoviePaletteFunc) { }

// pending: passes a palette range to the setter.
void movieSetPalette(unsigned char*, int, int) { }

// pending: installs the per-frame callback.
void movieSetCallback(MovieUpdateCallbackFunc) { }

// pending: installs the subtitle path function.
void movieSetSubtitleFunc(MovieSubtitleFunc) { }

// pending: stores the subtitle font.
void movieSetSubtitleFont(int) { }

// pending: stores the subtitle colour.
void movieSetSubtitleColor(float, float, float) { }

// pending: installs the failed-open hook.
void movieSetFailedOpenFunc(MovieFailedOpenFunc) { }

// pending: installs the start and end hooks.
void movieSetFunc(MovieStartFunc, MovieEndFunc) { }

// pending: installs the pre-draw hook.
void movieSetPreDrawFunc(MoviePreDrawFunc) { }

// pending: installs the frame-grab hook.
void movieSetFrameGrabFunc(MovieFrameGrabFunc) { }

// pending: installs the capture hook.
void movieSetCaptureFrameFunc(MovieCaptureFrameFunc) { }

} // namespace drovane
