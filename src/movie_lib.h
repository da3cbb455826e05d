// MVE movie decoder: reads a movie a chunk at a time through a read hook, paces frames by its own timer,
// streams the sound into one audio engine buffer and hands finished frames to a show-frame hook.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_Surface;

namespace drovane {

// Results of _MVE_rmPrepMovie and _MVE_rmStepMovie.
enum {
    MVE_END_OF_MOVIE = -1,
    MVE_READ_FAILED = -2,
    MVE_BAD_HEADER = -8,
    MVE_NOT_PREPARED = -10,
};

// The slowest frame period accepted from a timer record; longer ones are cut to it, so that a damaged
// file cannot hold the game in a wait for minutes.
constexpr int64_t kMveMaxTimerPeriod = 2000000;
// The longest the audio synchronisation waits for the sound to catch up, in milliseconds.
constexpr unsigned int kMveMaxAudioSyncWait = 1000;
// The most one decoder step waits in all, in microseconds: a real step waits one frame period and the audio at
// most, while a damaged chunk of many timer or audio-start records would otherwise wait for each of them.
constexpr int64_t kMveMaxStepWait = 5000000;
// Largest audio buffer created for a movie, in bytes; a larger request plays the movie silently.
constexpr int64_t kMveMaxAudioBuffer = 8 * 1024 * 1024;
// Largest frame side in pixels (per buffer slice).
constexpr int kMveMaxVideoSide = 4096;

using MovieLibMallocFunc = void* (*)(size_t size);
using MovieLibFreeFunc = void (*)(void* ptr);
// True when all count bytes were read.
using MovieLibReadFunc = bool (*)(void* handle, void* buffer, int count);
// The whole 256-entry table (three bytes each, 0 to 63) and the range that changed.
using MovieLibPaletteEntriesFunc = void (*)(unsigned char* palette, int first, int count);
using MovieLibShowFrameFunc = void (*)(SDL_Surface* surface, int rowBytes, int height, int left, int top,
    int width, int regionHeight, int x, int y);

// Asked at every millisecond a step waits: true ends the wait at once (the player wants the movie to stop, and
// the caller's loop should see it now rather than a frame period later). Null asks nothing.
using MovieLibWaitBreakFunc = bool (*)();
void movieLibSetWaitBreakProc(MovieLibWaitBreakFunc proc);

void movieLibSetMemoryProcs(MovieLibMallocFunc mallocProc, MovieLibFreeFunc freeProc);
void movieLibSetReadProc(MovieLibReadFunc proc);
void movieLibSetPaletteEntriesProc(MovieLibPaletteEntriesFunc proc);
void _MVE_sfCallbacks(MovieLibShowFrameFunc proc);
// Accepted and ignored.
void _MVE_rmCallbacks(void* proc);
// The screen size used for centring; paletteFlag sends a shown frame's palette through the main
// table only, before the frame. rowBytes is not used.
void _MVE_sfSVGA(int screenWidth, int screenHeight, int rowBytes, int paletteFlag);
// Width mode 3 (pictures stretched 4:3 by the caller) for 3, mode 4 for any other value.
void movieLibSetWidthMode(int mode);

// Volume 0 to 128: stored, and applied to the movie's buffer when there is one. 0 when applied, -1
// without a buffer or when the engine refuses.
int movieLibSetVolume(int volume);
void movieLibSetPan(int pan);

// 0, MVE_BAD_HEADER or MVE_READ_FAILED.
int _MVE_rmPrepMovie(void* handle, int dx, int dy, int track);
// 0 after a show-frame record (shown, skipped or dropped), MVE_END_OF_MOVIE at the end record,
// MVE_READ_FAILED when the next chunk cannot be read or the chunk is damaged (the movie is stopped),
// MVE_NOT_PREPARED without an active movie.
int _MVE_rmStepMovie();
void _MVE_rmFrameCounts(int* frames, int* dropped);
void _MVE_rmEndMovie();
// Ends the active movie at once, without holding its frame for the rest of the frame's period: the player
// stopped it.
void movieLibAbort();
void _MVE_ReleaseMem();

// Inspection for tests and the player: the engine buffer (-1 for none) and the palette table.
int movieLibSoundBuffer();
const unsigned char* movieLibPalette();

} // namespace drovane
