// The movie player: wires the decoder to the archive database and a window, shows frames straight on
// the screen or through the window's buffer, and prints subtitles under the picture.
#include "int/movie.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "int/memdbg.h"
#include "int/sound.h"
#include "int/window.h"
#include "movie_lib.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// movieFlags bits.
constexpr int kMovieError = 0x01;
// Set by movieStop and acted on at the start of the next movieUpdate.
constexpr int kMovieStop = 0x02;
constexpr int kMovieDirect = 0x04;
// Set only together with kMovieDirect; movieSetFlags clears both when playback is buffered.
constexpr int kMovieCentred = 0x08;
constexpr int kMovieSubtitles = 0x10;

// The longest subtitle line read, without its terminator.
constexpr int kSubtitleLineMax = 258;

// One subtitle waiting for its frame. The text comes from strdup and is released with std::free,
// not with movieFree; the vector does not release it, so whoever removes an entry must free it
// first.
struct MovieSubtitle {
    int frame;
    char* text;
};

// True from the moment movieStart has opened the file until endMovie; it keeps a second movie from
// starting.
bool running = false;
int movieWindow = -1;
// Owned by the player. The decoder reads through it, so endMovie closes it only after the decoder
// has ended the movie.
DB_FILE* handle = nullptr;

int movieX = 0;
int movieY = 0;
int movieW = 0;
int movieH = 0;
// The right and bottom edges of movieRect are exclusive (left plus width), while those of winRect
// are inclusive, hence the + 1 and - 1 where sizes or draw rectangles are derived from them.
Rect movieRect = { 0, 0, 0, 0 };
Rect winRect = { 0, 0, 0, 0 };

int movieFlags = 0;
bool movieScaleFlag = false;
bool movieSubRectFlag = false;

// Height and top of the last picture shown, relative to the window. Both frame callbacks write
// them and showSubtitles places its band by them.
int lastMovieH = 0;
int lastMovieY = 0;

// Kept in file order and consumed from the front without sorting, so an entry with a late frame
// number holds back those behind it.
std::vector<MovieSubtitle> subtitleList;
int subtitleW = 0;
int subtitleH = 0;
int subtitleFont = -1;
// Components of a 15-bit colour, packed as r * 1024 + g * 32 + b to index colorTable: the default
// 31, 31, 31 gives 32767.
int subtitleR = 31;
int subtitleG = 31;
int subtitleB = 31;
MovieSubtitleFunc subtitleFilenameFunc = nullptr;

MoviePaletteFunc paletteFunc = setSystemPaletteEntries;
MovieUpdateCallbackFunc updateCallbackFunc = nullptr;
MovieFailedOpenFunc failedOpenFunc = nullptr;
MovieStartFunc startMovieFunc = nullptr;
MovieEndFunc endMovieFunc = nullptr;
MoviePreDrawFunc preDrawFunc = nullptr;
MovieFrameGrabFunc movieFrameGrabFunc = nullptr;
MovieCaptureFrameFunc movieCaptureFrameFunc = nullptr;

void* movieMalloc(size_t size)
{
    return mymalloc(size, __FILE__, __LINE__);
}

void movieFree(void* ptr)
{
    myfree(ptr, __FILE__, __LINE__);
}

// A short read counts as failure. A negative count is refused first, since the cast to size_t
// would turn it into a huge one.
bool movieRead(void* stream, void* buffer, int count)
{
    return count >= 0 && db_fread(buffer, 1, static_cast<size_t>(count), static_cast<DB_FILE*>(stream))
        == static_cast<size_t>(count);
}

void freeSubtitles()
{
    for (MovieSubtitle& s : subtitleList) {
        std::free(s.text);
    }
    subtitleList.clear();
}

// Fills subtitleList from lines of the form frame:text; "120:Hello" becomes frame 120 with the
// text "Hello". Needs movieWindow set, because the band takes its width from the window. When the
// file cannot be opened the subtitle flag is dropped and the movie plays on without them.
void readSubtitles(const char* moviePath)
{
    subtitleW = win_width(movieWindow);
    subtitleH = text_height() + 4;
    const char* path = moviePath;
    if (subtitleFilenameFunc != nullptr) {
        path = subtitleFilenameFunc(moviePath);
    }
    debug_printf("Opening subtitle file %s\n", path);
    DB_FILE* stream = path != nullptr ? db_fopen(path, "r") : nullptr;
    if (stream == nullptr) {
        debug_printf("Couldn't open subtitle file %s\n", path != nullptr ? path : "");
        movieFlags &= ~kMovieSubtitles;
        return;
    }
    char line[kSubtitleLineMax + 2];
    // Counts every line read, including those skipped for want of a colon; used only for the debug
    // output.
    int count = 0;
    while (db_fgets(line, kSubtitleLineMax + 1, stream) != nullptr) {
        count++;
        char* cut = std::strchr(line, '\n');
        if (cut != nullptr) {
            *cut = '\0';
        }
        // Files with carriage return and line feed endings would otherwise keep the carriage
        // return in the text.
        cut = std::strchr(line, '\r');
        if (cut != nullptr) {
            *cut = '\0';
        }
        // Only the first colon separates, so the text itself may contain more of them.
        char* colon = std::strchr(line, ':');
        if (colon == nullptr) {
            debug_printf("subtitle: couldn't parse %s\n", line);
            continue;
        }
        *colon = '\0';
        // atoi gives 0 for a prefix that is not a number, which makes such a line due at once.
        subtitleList.push_back({ std::atoi(line), strdup(colon + 1) });
    }
    db_fclose(stream);
    debug_printf("Read %d subtitles\n", count);
}

// Decoder callback for direct playback: blits the 8-bit frame onto the screen surface and presents
// it, bypassing the window's buffer.
void showFrameDirect(SDL_Surface* surface, int rowBytes, int height, int left, int top, int width,
    int regionHeight, int, int)
{
    if (surface->format->BytesPerPixel != 1 || gSdlSurface == nullptr) {
        return;
    }
    int winW = winRect.right - winRect.left + 1;
    int winH = winRect.bottom - winRect.top + 1;
    int x;
    int y;
    if ((movieFlags & kMovieCentred) != 0) {
        // A scaled picture is centred by its 4:3 width: a row of 480 bytes counts as 640, so in a
        // window 640 wide it starts at the left edge.
        int w = movieScaleFlag ? rowBytes * 4 / 3 : width;
        x = winRect.left + (winW - w) / 2;
        y = winRect.top + (winH - regionHeight) / 2;
        // Stored without winRect.top, because showSubtitles draws in window coordinates and not in
        // screen ones.
        lastMovieY = (winH - regionHeight) / 2;
    } else {
        x = winRect.left + movieX;
        y = winRect.top + movieY;
        lastMovieY = movieY;
    }
    lastMovieH = regionHeight;
    // The surface is locked only while the capture function reads its pixels; SDL does not allow a
    // blit from a locked surface.
    if (movieCaptureFrameFunc != nullptr && SDL_LockSurface(surface) == 0) {
        movieCaptureFrameFunc(static_cast<unsigned char*>(surface->pixels), rowBytes, height, surface->pitch, x, y,
            width, regionHeight);
        SDL_UnlockSurface(surface);
    }
    // The frame takes over the screen's palette so that its colour indexes keep their meaning
    // through the blit.
    SDL_SetSurfacePalette(surface, gSdlSurface->format->palette);
    SDL_Rect src = { left, top, rowBytes, height };
    // SDL_BlitSurface ignores the width and height of the destination: the size comes from src,
    // and no stretching happens here.
    SDL_Rect dst = { x, y, 0, 0 };
    SDL_BlitSurface(surface, &src, gSdlSurface, &dst);
    if (gSdlTextureSurface != nullptr) {
        SDL_BlitSurface(gSdlSurface, nullptr, gSdlTextureSurface, nullptr);
    }
    renderPresent();
}

} // namespace

// The last group of a row has no fourth pixel in the row: reading it would run past the row (and past
// the surface on the last row).
void movieStretchWholeWindow(const unsigned char* src, int width, int height, int pitch, unsigned char* dst,
    int dstWidth, int dstHeight)
{
    // Only whole groups are written: 480 source pixels into 640 columns give 160 groups. Columns
    // beyond the last group are left as they were.
    int groups = std::min(width / 3, dstWidth / 4);
    int rows = std::min(height, dstHeight);
    if (groups <= 0) {
        return;
    }
    // The last group that fits is written apart: a fourth pixel beyond it exists only when the row
    // goes on.
    bool lastHasNext = groups * 3 < width;
    int tailBytes = std::min(4, dstWidth - (groups - 1) * 4);
    for (int r = 0; r < rows; r++) {
        const unsigned char* in = src + static_cast<size_t>(r) * pitch;
        unsigned char* out = dst + static_cast<size_t>(r) * dstWidth;
        for (int g = 0; g < groups - 1; g++) {
            // The fourth byte is the first pixel of the next group, which is why this loop stops
            // one group short. A row a b c d e f becomes a b c d, d e f f.
            std::memcpy(out + g * 4, in + g * 3, 4);
        }
        const unsigned char* p = in + (groups - 1) * 3;
        unsigned char quad[4] = { p[0], p[1], p[2], lastHasNext ? p[3] : p[2] };
        std::memcpy(out + (groups - 1) * 4, quad, static_cast<size_t>(tailBytes));
    }
}

namespace {

// The 4:3 stretch into a rectangle: p0 p1 p2 p2 for each group, the last 1 or 2 pixels as they are.
void stretchSubRect(const unsigned char* src, int width, int height, int pitch, unsigned char* dst,
    int dstPitch, int dstWidth, int dstHeight)
{
    int rows = std::min(height, dstHeight);
    for (int r = 0; r < rows; r++) {
        const unsigned char* in = src + static_cast<size_t>(r) * pitch;
        unsigned char* out = dst + static_cast<size_t>(r) * dstPitch;
        int o = 0;
        int i = 0;
        // Both bounds are checked for a whole group, so neither row is overrun. Eight pixels a to
        // h become a b c c d e f f, and the loop below adds g h.
        for (; i + 3 <= width && o + 4 <= dstWidth; i += 3, o += 4) {
            out[o] = in[i];
            out[o + 1] = in[i + 1];
            out[o + 2] = in[i + 2];
            out[o + 3] = in[i + 2];
        }
        for (; i < width && o < dstWidth; i++, o++) {
            out[o] = in[i];
        }
    }
}

// Decoder callback for buffered playback: puts the frame into the window's buffer and redraws that
// part of the window. A size that does not suit the scaled mode only sets kMovieError, because the
// decoder is still in its step; movieUpdate ends the movie on its next call.
void showFrameBuffered(SDL_Surface* surface, int rowBytes, int height, int, int top, int width, int regionHeight,
    int, int)
{
    unsigned char* winBuf = win_get_buf(movieWindow);
    if (winBuf == nullptr || surface->format->BytesPerPixel != 1) {
        return;
    }
    lastMovieH = regionHeight;
    lastMovieY = top;
    if (SDL_LockSurface(surface) != 0) {
        return;
    }
    auto* pixels = static_cast<unsigned char*>(surface->pixels);
    int pitch = surface->pitch;
    if (movieCaptureFrameFunc != nullptr) {
        movieCaptureFrameFunc(pixels, rowBytes, height, pitch, movieRect.left, movieRect.top, width, regionHeight);
    }
    // A grab function replaces the drawing altogether, including the pre-draw call and the window
    // refresh.
    if (movieFrameGrabFunc != nullptr) {
        movieFrameGrabFunc(pixels, rowBytes, height, pitch);
    } else {
        int winW = win_width(movieWindow);
        int winH = win_height(movieWindow);
        bool drawn = false;
        if (!movieScaleFlag) {
            drawScaled(winBuf + static_cast<size_t>(movieY) * winW + movieX, movieW, movieH, winW, pixels, rowBytes,
                height, pitch);
            drawn = true;
        } else if (!movieSubRectFlag) {
            // The whole-window stretch needs an exact 4:3 fit: a window 640 wide accepts only rows
            // of 480 bytes.
            if (rowBytes == winW * 3 / 4) {
                movieStretchWholeWindow(pixels, rowBytes, height, pitch, winBuf, winW, winH);
                drawn = true;
            } else {
                movieFlags |= kMovieError;
            }
        } else if (movieW >= rowBytes * 4 / 3) {
            // The rectangle must hold the stretched row. For 320 bytes that is 426 columns: 106
            // groups of four and the 2 pixels left over.
            stretchSubRect(pixels, rowBytes, height, pitch, winBuf + static_cast<size_t>(movieY) * winW + movieX,
                winW, movieW, movieH);
            drawn = true;
        } else {
            movieFlags |= kMovieError;
        }
        if (drawn) {
            if (preDrawFunc != nullptr) {
                preDrawFunc(movieWindow, &movieRect);
            }
            // win_draw_rect takes inclusive edges, so the exclusive ones of movieRect are reduced
            // by one.
            Rect r = { movieRect.left, movieRect.top, movieRect.right - 1, movieRect.bottom - 1 };
            win_draw_rect(movieWindow, &r);
        }
    }
    SDL_UnlockSurface(surface);
}

// The single way a running movie ends. The end callback comes first, while movieWindow and
// movieRect still describe the movie; then the decoder is shut down, the file closed and the state
// reset. Callbacks, subtitle font and colour survive, but the flags do not, so movieSetFlags must
// be called again before each movie that needs them.
void endMovie()
{
    if (endMovieFunc != nullptr) {
        endMovieFunc(movieWindow, &movieRect);
    }
    int frames = 0;
    int dropped = 0;
    _MVE_rmFrameCounts(&frames, &dropped);
    debug_printf("Frames %d, dropped %d\n", frames, dropped);
    _MVE_rmEndMovie();
    _MVE_ReleaseMem();
    if (handle != nullptr) {
        db_fclose(handle);
        handle = nullptr;
    }
    freeSubtitles();
    running = false;
    movieSubRectFlag = false;
    movieScaleFlag = false;
    movieFlags = 0;
    movieWindow = -1;
}

void showSubtitles()
{
    int fontH = text_height();
    int y = lastMovieY + lastMovieH + (480 - lastMovieH - lastMovieY - fontH) / 2;
    if (windowGetYres() < y + subtitleH) {
        // The reduced height stays for later subtitles of this movie; readSubtitles sets it afresh
        // for the next.
        subtitleH = windowGetYres() - y;
    }
    int frames = 0;
    _MVE_rmFrameCounts(&frames, nullptr);
    // The band must lie in the window; a band of no height only retires the due entries.
    unsigned char* buf = win_get_buf(movieWindow);
    int winW = win_width(movieWindow);
    int winH = win_height(movieWindow);
    int bandW = std::min(subtitleW, winW);
    int bandH = std::min(subtitleH, winH - y);
    bool visible = buf != nullptr && y >= 0 && bandW > 0 && bandH > 0;
    // Several entries may be due after one step. Each clears the band before it is drawn, so the
    // last one remains visible.
    while (!subtitleList.empty() && subtitleList.front().frame <= frames) {
        if (visible) {
            buf_fill(buf + static_cast<size_t>(y) * winW, bandW, bandH, winW, 0);
            int oldFont = text_curr();
            if (subtitleFont != -1) {
                text_font(subtitleFont);
            }
            int color = colorTable[subtitleR * 1024 + subtitleG * 32 + subtitleB] | 0x2000000;
            windowWrapLine(movieWindow, subtitleList.front().text, bandW, bandH, 0, y, color, 2);
            if (subtitleFont != -1) {
                text_font(oldFont);
            }
            Rect band = { 0, y, bandW - 1, y + bandH - 1 };
            win_draw_rect(movieWindow, &band);
        }
        std::free(subtitleList.front().text);
        subtitleList.erase(subtitleList.begin());
    }
}

// Shared start of movieRun and movieRunRect: 0 when the movie runs, 1 when nothing was started.
// The bounds test subtracts the size from the window's instead of adding it to x or y, so large
// script values cannot overflow. A failed start leaves movieFlags alone, so the same flags serve
// another try.
int movieStart(int win, const char* path, int x, int y, int w, int h, bool subRect)
{
    if (running) {
        return 1;
    }
    // Rectangles come from scripts: they must be non-empty and lie inside an existing window.
    if (path == nullptr || win_get_buf(win) == nullptr || w <= 0 || h <= 0 || x < 0 || y < 0
        || x > win_width(win) - w || y > win_height(win) - h) {
        return 1;
    }
    movieX = x;
    movieY = y;
    movieW = w;
    movieH = h;
    movieSubRectFlag = subRect;
    handle = db_fopen(path, "rb");
    // The callback decides how long to go on: each non-zero answer leads to another attempt, for
    // instance after it has made the file available.
    while (handle == nullptr) {
        if (failedOpenFunc == nullptr) {
            debug_printf("Couldn't find movie file %s\n", path);
            return 1;
        }
        if (failedOpenFunc(path) == 0) {
            return 1;
        }
        handle = db_fopen(path, "rb");
    }
    running = true;
    movieWindow = win;
    movieFlags &= ~kMovieError;
    // Must follow the assignment of movieWindow, which readSubtitles uses.
    if ((movieFlags & kMovieSubtitles) != 0) {
        readSubtitles(path);
    }
    // Stays zero for buffered playback, where the frame callback places the picture inside the
    // window's buffer itself.
    int dx = 0;
    int dy = 0;
    if ((movieFlags & kMovieDirect) != 0) {
        debug_printf("Direct ");
        // Taken once per movie: a window moved during direct playback does not take the picture
        // with it.
        win_get_rect(win, &winRect);
        dx = winRect.left + movieX;
        dy = winRect.top + movieY;
        debug_printf("Playing at (%d, %d)  ", dx, dy);
        _MVE_sfCallbacks(showFrameDirect);
    } else {
        debug_printf("Buffered ");
        _MVE_sfCallbacks(showFrameBuffered);
    }
    // A file the decoder refuses ends at the first update.
    _MVE_rmPrepMovie(handle, dx, dy, 0);
    debug_printf(movieScaleFlag ? "scaled\n" : "not scaled\n");
    if (startMovieFunc != nullptr) {
        startMovieFunc(win);
    }
    movieRect = { movieX, movieY, movieX + movieW, movieY + movieH };
    return 0;
}

} // namespace

// Gives the decoder its memory, palette and read functions; call it before the first movie is
// started.
void initMovie()
{
    movieLibSetMemoryProcs(movieMalloc, movieFree);
    movieLibSetPaletteEntriesProc(movieSetPalette);
    _MVE_sfSVGA(640, 480, 640, 0);
    movieLibSetReadProc(movieRead);
}

// Translates the public flags into movieFlags bits. The two sets have different values
// (MOVIE_FLAG_DIRECT is 0x02, which is kMovieStop here), so they must not be stored as they come:
// direct with subtitles, 0x0A, becomes 0x14. The stop and error bits are left alone.
int movieSetFlags(int flags)
{
    // Centred wins when both direct flags are given.
    if ((flags & MOVIE_FLAG_DIRECT_CENTRED) != 0) {
        movieFlags |= kMovieDirect | kMovieCentred;
    } else if ((flags & MOVIE_FLAG_DIRECT) != 0) {
        movieFlags = (movieFlags | kMovieDirect) & ~kMovieCentred;
    } else {
        movieFlags &= ~(kMovieDirect | kMovieCentred);
    }
    movieScaleFlag = (flags & MOVIE_FLAG_SCALE) != 0;
    if ((flags & (MOVIE_FLAG_DIRECT | MOVIE_FLAG_DIRECT_CENTRED)) != 0) {
        movieLibSetWidthMode(movieScaleFlag ? 3 : 4);
    }
    if ((flags & MOVIE_FLAG_SUBTITLES) != 0) {
        movieFlags |= kMovieSubtitles;
    } else {
        movieFlags &= ~kMovieSubtitles;
    }
    return 0;
}

// With subRect false, scaled playback demands rows of exactly three quarters of the window's
// width; movieRunRect only demands enough room.
int movieRun(int win, const char* path)
{
    return movieStart(win, path, 0, 0, win_width(win), win_height(win), false);
}

int movieRunRect(int win, const char* path, int x, int y, int w, int h)
{
    return movieStart(win, path, x, y, w, h, true);
}

// Advances the movie by one decoder step; the caller must keep calling it, since stops, errors and
// the end of the file are handled only here.
void movieUpdate()
{
    if (!running) {
        return;
    }
    if ((movieFlags & kMovieStop) != 0) {
        debug_printf("Movie aborted\n");
        movieLibAbort();
        endMovie();
        return;
    }
    // Raised by the buffered frame callback during an earlier step.
    if ((movieFlags & kMovieError) != 0) {
        debug_printf("Movie error\n");
        endMovie();
        return;
    }
    int result = _MVE_rmStepMovie();
    if (result == MVE_END_OF_MOVIE || result == MVE_READ_FAILED || result == MVE_NOT_PREPARED) {
        endMovie();
        return;
    }
    // Runs after the step, so that the frame count and the picture's position are those of the
    // latest frame.
    if ((movieFlags & kMovieSubtitles) != 0 && !subtitleList.empty()) {
        showSubtitles();
    }
    if (updateCallbackFunc != nullptr) {
        int frames = 0;
        _MVE_rmFrameCounts(&frames, nullptr);
        updateCallbackFunc(frames);
    }
}

bool moviePlaying()
{
    return running;
}

// Only marks the movie; moviePlaying stays true until the next movieUpdate. The check matters
// because movieStart does not clear the stop bit: set while idle, it would abort the next movie.
void movieStop()
{
    if (running) {
        movieFlags |= kMovieStop;
    }
}

// Ends the movie at once, without waiting for an update.
void movieClose()
{
    if (running) {
        endMovie();
    }
}

void movieSetVolume(int volume)
{
    movieLibSetVolume(soundVolumeHMItoDirectSound(volume));
}

// paletteFunc is thus never null, and movieSetPalette calls it unchecked.
void movieSetPaletteFunc(MoviePaletteFunc func)
{
    paletteFunc = func != nullptr ? func : setSystemPaletteEntries;
}

void movieSetPalette(unsigned char* palette, int first, int count)
{
    // Turns a start and count into an inclusive range: first 16 and count 32 pass palette + 48
    // with 16 and 47. A count of 0 would give a last entry below the first.
    if (count != 0) {
        paletteFunc(palette + first * 3, first, first + count - 1);
    }
}

void movieSetCallback(MovieUpdateCallbackFunc func)
{
    updateCallbackFunc = func;
}

void movieSetSubtitleFunc(MovieSubtitleFunc func)
{
    subtitleFilenameFunc = func;
}

void movieSetSubtitleFont(int font)
{
    subtitleFont = font;
}

// Takes effect with the next subtitle drawn, as the colour is looked up for each one.
void movieSetSubtitleColor(float r, float g, float b)
{
    subtitleR = windowColorComponent(r);
    subtitleG = windowColorComponent(g);
    subtitleB = windowColorComponent(b);
}

void movieSetFailedOpenFunc(MovieFailedOpenFunc func)
{
    failedOpenFunc = func;
}

void movieSetFunc(MovieStartFunc startFunc, MovieEndFunc endFunc)
{
    startMovieFunc = startFunc;
    endMovieFunc = endFunc;
}

void movieSetPreDrawFunc(MoviePreDrawFunc func)
{
    preDrawFunc = func;
}

void movieSetFrameGrabFunc(MovieFrameGrabFunc func)
{
    movieFrameGrabFunc = func;
}

// Used in both modes, but x and y differ: screen coordinates in direct playback, window
// coordinates in buffered playback.
void movieSetCaptureFrameFunc(MovieCaptureFrameFunc func)
{
    movieCaptureFrameFunc = func;
}

} // namespace drovane
