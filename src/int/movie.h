// The movie player: one MVE movie at a time inside a window, shown straight on the screen or through the
// window's buffer, with optional subtitles printed under the picture.
#pragma once

#include "plib/vxw/rect.h"

namespace drovane {

// Bits of movieSetFlags.
enum {
    MOVIE_FLAG_SCALE = 0x01,
    MOVIE_FLAG_DIRECT = 0x02,
    MOVIE_FLAG_DIRECT_CENTRED = 0x04,
    MOVIE_FLAG_SUBTITLES = 0x08,
};

// Range setter: entries for first..last inclusive, three bytes each (0 to 63).
using MoviePaletteFunc = void (*)(const unsigned char* entries, int first, int last);
// Called after each frame with the decoder's frame count.
using MovieUpdateCallbackFunc = int (*)(int frame);
// Asked when a movie cannot be opened; non-zero tries again.
using MovieFailedOpenFunc = int (*)(const char* path);
using MovieStartFunc = void (*)(int win);
using MovieEndFunc = void (*)(int win, Rect* rect);
using MoviePreDrawFunc = void (*)(int win, Rect* rect);
// Takes a buffered frame instead of drawing it.
using MovieFrameGrabFunc = void (*)(unsigned char* pixels, int width, int height, int pitch);
using MovieCaptureFrameFunc = void (*)(unsigned char* pixels, int width, int height, int pitch, int x, int y,
    int w, int h);
// Turns a movie path into its subtitle file path (a buffer the function owns).
using MovieSubtitleFunc = char* (*)(const char* moviePath);

void initMovie();
// Always 0. The flags last for one movie.
int movieSetFlags(int flags);
// 0, or 1 when a movie runs already or the file cannot be opened.
int movieRun(int win, const char* path);
// As movieRun in a rectangle of the window; also 1 for an empty rectangle or one outside the window.
int movieRunRect(int win, const char* path, int x, int y, int w, int h);
void movieUpdate();
bool moviePlaying();
void movieStop();
void movieClose();
// Volume 0 to 32767 of the mixer's scale.
void movieSetVolume(int volume);
// Null restores setSystemPaletteEntries.
void movieSetPaletteFunc(MoviePaletteFunc func);
// The decoder's palette hook: entries from first for count entries; a count of 0 does nothing.
void movieSetPalette(unsigned char* palette, int first, int count);
void movieSetCallback(MovieUpdateCallbackFunc func);
void movieSetSubtitleFunc(MovieSubtitleFunc func);
// -1 keeps the current font.
void movieSetSubtitleFont(int font);
// Each component 0.0 to 1.0.
void movieSetSubtitleColor(float r, float g, float b);
void movieSetFailedOpenFunc(MovieFailedOpenFunc func);
void movieSetFunc(MovieStartFunc startFunc, MovieEndFunc endFunc);
void movieSetPreDrawFunc(MoviePreDrawFunc func);
void movieSetFrameGrabFunc(MovieFrameGrabFunc func);
void movieSetCaptureFrameFunc(MovieCaptureFrameFunc func);

// The whole-window 4:3 stretch of buffered playback: each group of 3 source pixels becomes the 4 that
// start there, the last group repeating its third; rows and columns are cut to the destination.
void movieStretchWholeWindow(const unsigned char* src, int width, int height, int pitch, unsigned char* dst,
    int dstWidth, int dstHeight);

} // namespace drovane
