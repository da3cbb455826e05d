// Pixel operations of the managed windows: fills, image and buffer display, nearest-neighbour scaling, the
// 3 x 3 frame fill and the alpha blend through a run-length mask.
#include <cstdint>
#include <cstring>

#include "int/datafile.h"
#include "int/memdbg.h"
#include "int/window_local.h"
#include "plib/color/color.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/win.h"

namespace drovane {

unsigned char alphaBlendTable[64 * 256];

namespace {

// Packs three five-bit components into a 15-bit index, red highest: 31, 0, 0 gives 31 << 10 =
// 31744. Each component has to stay within 0 to 31, or it would spill into its neighbour.
int fillColor(float r, float g, float b)
{
    return colorTable[(windowColorComponent(r) << 10) | (windowColorComponent(g) << 5) | windowColorComponent(b)];
}

// Scales the whole source onto a dw x dh destination, writing only the destination columns [cx0, cx1) and
// rows [cy0, cy1). Destination column i reads source column (i * step) >> 16; a destination row that maps to
// the same source row as the one above it is a copy of that row. The destination's (0, 0) lies at
// dst + oy * dpitch + ox, which may be outside the buffer as long as the clipped range is inside.
void scaleClipped(unsigned char* dst, int64_t ox, int64_t oy, int dw, int dh, int dpitch, const unsigned char* src,
                  int sw, int sh, int spitch, int cx0, int cy0, int cx1, int cy1)
{
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || cx0 >= cx1 || cy0 >= cy1) {
        return;
    }
    int cols = cx1 - cx0;
    if (dw == sw && dh == sh) {
        for (int j = cy0; j < cy1; j++) {
            std::memcpy(dst + ((oy + j) * dpitch + ox + cx0), src + static_cast<ptrdiff_t>(j) * spitch + cx0,
                        static_cast<size_t>(cols));
        }
        return;
    }
    // Steps are 16.16 fixed point, rounded down. For sw = 2 and dw = 4 the step is 32768, so
    // columns 0 to 3 read source columns 0, 0, 1, 1. Rounding down keeps the last column below sw,
    // so no read goes past the source row.
    int64_t sx = (static_cast<int64_t>(sw) << 16) / dw;
    int64_t sy = (static_cast<int64_t>(sh) << 16) / dh;
    // Starting at sy * cy0, and below at sx * cx0, makes a clipped picture show the same pixels as
    // an unclipped one, instead of squeezing the whole source into the visible part.
    int64_t ay = sy * cy0;
    // No source row is -1, so the first row is scaled and previous_row is set before a copy uses
    // it.
    int64_t previous = -1;
    unsigned char* previous_row = nullptr;
    for (int j = cy0; j < cy1; j++, ay += sy) {
        int64_t source_row = ay >> 16;
        unsigned char* d = dst + ((oy + j) * dpitch + ox + cx0);
        if (source_row == previous) {
            std::memcpy(d, previous_row, static_cast<size_t>(cols));
        } else {
            const unsigned char* s = src + static_cast<ptrdiff_t>(source_row) * spitch;
            uint64_t ax = static_cast<uint64_t>(sx * cx0);
            uint64_t step = static_cast<uint64_t>(sx);
            for (int i = 0; i < cols; i++) {
                d[i] = s[ax >> 16];
                ax += step;
            }
            previous = source_row;
        }
        previous_row = d;
    }
}

// Scales src (sw x sh, pitch spitch) into the rectangle (x, y, w, h) of the window, keeping to the window.
void scaleIntoWindow(ManagedWindow* mw, const unsigned char* src, int sw, int sh, int spitch, int x, int y, int w,
                     int h)
{
    unsigned char* buf = win_get_buf(mw->windowId);
    int ww = win_width(mw->windowId);
    int wh = win_height(mw->windowId);
    if (buf == nullptr || w <= 0 || h <= 0) {
        return;
    }
    int64_t left = x;
    int64_t top = y;
    // These limits are counted from the rectangle's own corner, not the window's. For x = -10 and
    // w = 100 in a 640 wide window, cx0 is 10 and right is 100; for x = 600, cx0 is 0 and right is
    // 40. The 64-bit left and top keep the sums from overflowing.
    int cx0 = static_cast<int>(left < 0 ? -left : 0);
    int cy0 = static_cast<int>(top < 0 ? -top : 0);
    int64_t right = left + w < ww ? w : ww - left;
    int64_t bottom = top + h < wh ? h : wh - top;
    if (right <= cx0 || bottom <= cy0) {
        return;
    }
    scaleClipped(buf, left, top, w, h, ww, src, sw, sh, spitch, cx0, cy0, static_cast<int>(right),
                 static_cast<int>(bottom));
}

// Copies a whole-window image: one block when it matches the window, scaled otherwise.
void showWholeWindow(unsigned char* pixels, int width, int height, int pitch)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr || pixels == nullptr || width <= 0 || height <= 0 || pitch < width) {
        return;
    }
    // The hook runs before the window is written and gets the unscaled pixels without their pitch.
    // A change it makes to them reaches the window.
    if (displayFunc != nullptr) {
        displayFunc(currentWindow, mw->name, pixels, width, height);
    }
    unsigned char* buf = win_get_buf(mw->windowId);
    int ww = win_width(mw->windowId);
    int wh = win_height(mw->windowId);
    if (buf == nullptr) {
        return;
    }
    if (pitch == width && width == ww && height == wh) {
        std::memcpy(buf, pixels, static_cast<size_t>(width) * static_cast<size_t>(height));
        return;
    }
    drawScaled(buf, ww, wh, ww, pixels, width, height, pitch);
}

// Repeats the tile (tw x th at `tile`, pitch tile_pitch) over the rectangle (rx, ry, rw, rh) starting at its
// top left; only destination pixels inside both the rectangle and dw x dh are written.
void tileRect(unsigned char* dst, int dw, int dh, const unsigned char* tile, int tile_pitch, int tw, int th, int rx,
              int ry, int rw, int rh)
{
    // The tile stays anchored at (rx, ry) even when clipped: with rx = -4 and tw = 10, destination
    // column 0 reads tile column 4. As x and y start no lower than rx and ry, the remainders below
    // are not negative. The destination's pitch is dw.
    int x0 = rx < 0 ? 0 : rx;
    int y0 = ry < 0 ? 0 : ry;
    int x1 = rx + rw > dw ? dw : rx + rw;
    int y1 = ry + rh > dh ? dh : ry + rh;
    for (int y = y0; y < y1; y++) {
        const unsigned char* tile_row = tile + static_cast<ptrdiff_t>((y - ry) % th) * tile_pitch;
        unsigned char* d = dst + static_cast<ptrdiff_t>(y) * dw;
        for (int x = x0; x < x1; x++) {
            d[x] = tile_row[(x - rx) % tw];
        }
    }
}

} // namespace

// Has to run before alphaBltBuf blends: until then the table is all zero and each blended pixel
// comes out as colorTable[0]. The shift by 9 applies the alpha and also drops one bit, turning a
// six-bit component into five: 63 at alpha 255 gives 16065 >> 9 = 31.
void windowBuildAlphaBlendTable()
{
    for (int c = 0; c < 64; c++) {
        for (int a = 0; a < 256; a++) {
            alphaBlendTable[c * 256 + a] = static_cast<unsigned char>((c * a) >> 9);
        }
    }
}

void windowBlitClipped(ManagedWindow* mw, const unsigned char* src, int src_width, int src_height, int src_pitch,
                       int x, int y, int width, int height, bool transparent)
{
    unsigned char* buf = win_get_buf(mw->windowId);
    int ww = win_width(mw->windowId);
    int wh = win_height(mw->windowId);
    if (buf == nullptr || src == nullptr) {
        return;
    }
    // Cutting to the source comes first, so that the left and top cuts below keep sx + width
    // within src_width. With a source 100 wide, x = -10 and width = 50, sx becomes 10 and width
    // 40.
    if (width > src_width) {
        width = src_width;
    }
    if (height > src_height) {
        height = src_height;
    }
    int sx = 0;
    int sy = 0;
    if (x < 0) {
        sx = -x;
        width += x;
        x = 0;
    }
    if (y < 0) {
        sy = -y;
        height += y;
        y = 0;
    }
    if (x >= ww || y >= wh || width <= 0 || height <= 0) {
        return;
    }
    if (width > ww - x) {
        width = ww - x;
    }
    if (height > wh - y) {
        height = wh - y;
    }
    unsigned char* s = const_cast<unsigned char*>(src) + static_cast<ptrdiff_t>(sy) * src_pitch + sx;
    unsigned char* d = buf + static_cast<ptrdiff_t>(y) * ww + x;
    if (transparent) {
        trans_buf_to_buf(s, width, height, src_pitch, d, ww);
    } else {
        buf_to_buf(s, width, height, src_pitch, d, ww);
    }
}

int windowFill(float r, float g, float b)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    win_fill(mw->windowId, 0, 0, mw->width, mw->height, fillColor(r, g, b));
    return 1;
}

int windowFillRect(int x, int y, int width, int height, float r, float g, float b)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    // The rectangle is scaled by the window's factors here, whereas the display functions below
    // take their positions and sizes as window pixels.
    x = static_cast<int>(static_cast<float>(x) * mw->scaleX);
    y = static_cast<int>(static_cast<float>(y) * mw->scaleY);
    width = static_cast<int>(static_cast<float>(width) * mw->scaleX);
    height = static_cast<int>(static_cast<float>(height) * mw->scaleY);
    win_fill(mw->windowId, x, y, width, height, fillColor(r, g, b));
    return 1;
}

// Loads a picture and shows it in the given area of the current window, clipped to it or scaled to fill it.
static int displayFileIn(const char* name, int x, int y, int width, int height, bool scaled)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    int iw = 0;
    int ih = 0;
    unsigned char* image = loadDataFile(name, &iw, &ih);
    if (image == nullptr) {
        return 0;
    }
    if (scaled) {
        scaleIntoWindow(mw, image, iw, ih, iw, x, y, width, height);
    } else {
        windowBlitClipped(mw, image, iw, ih, iw, x, y, width, height, false);
    }
    myfree(image, __FILE__, __LINE__);
    return 1;
}

int windowDisplay(const char* name, int x, int y, int width, int height)
{
    return displayFileIn(name, x, y, width, height, false);
}

// Blits a buffer `pitch` pixels wide into the current window, its see-through pixels left out when trans is set.
static int displayBuf(unsigned char* pixels, int pitch, int source_height, int x, int y, int width, int height,
    bool trans)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    // The pitch serves as the source width too, so the blit cannot reach past the end of a row.
    // Null pixels draw nothing, yet the result is still 1.
    windowBlitClipped(mw, pixels, pitch, source_height, pitch, x, y, width, height, trans);
    return 1;
}

int windowDisplayBuf(unsigned char* pixels, int pitch, int source_height, int x, int y, int width, int height)
{
    return displayBuf(pixels, pitch, source_height, x, y, width, height, false);
}

int windowDisplayTransBuf(unsigned char* pixels, int pitch, int source_height, int x, int y, int width, int height)
{
    return displayBuf(pixels, pitch, source_height, x, y, width, height, true);
}

int windowDisplayScaled(const char* name, int x, int y, int width, int height)
{
    return displayFileIn(name, x, y, width, height, true);
}

int windowDisplayBufScaled(unsigned char* pixels, int width_in, int height_in, int x, int y, int width, int height)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    if (pixels != nullptr) {
        scaleIntoWindow(mw, pixels, width_in, height_in, width_in, x, y, width, height);
    }
    return 1;
}

// Loads a picture with `load` and shows it over the whole current window; 0 when it does not load.
static int displayWholeFile(unsigned char* (*load)(const char*, int*, int*), const char* name)
{
    int w = 0;
    int h = 0;
    unsigned char* image = load(name, &w, &h);
    if (image == nullptr) {
        return 0;
    }
    showWholeWindow(image, w, h, w);
    myfree(image, __FILE__, __LINE__);
    return 1;
}

void displayFile(const char* name)
{
    displayWholeFile(loadDataFile, name);
}

void displayFileRaw(const char* name)
{
    displayWholeFile(loadRawDataFile, name);
}

int windowDisplayRaw(const char* name)
{
    return displayWholeFile(loadDataFile, name);
}

void displayInWindow(unsigned char* pixels, int width, int height, int pitch)
{
    showWholeWindow(pixels, width, height, pitch);
}

void drawScaled(unsigned char* dst, int dst_width, int dst_height, int dst_pitch, unsigned char* src, int src_width,
                int src_height, int src_pitch)
{
    if (dst == nullptr || src == nullptr) {
        return;
    }
    scaleClipped(dst, 0, 0, dst_width, dst_height, dst_pitch, src, src_width, src_height, src_pitch, 0, 0, dst_width,
                 dst_height);
}

void drawScaledBuf(unsigned char* dst, int dst_width, int dst_height, unsigned char* src, int src_width,
                   int src_height)
{
    if (dst == nullptr || src == nullptr || dst_width <= 0 || dst_height <= 0) {
        return;
    }
    if (dst_width == src_width && dst_height == src_height) {
        std::memcpy(dst, src, static_cast<size_t>(dst_width) * static_cast<size_t>(dst_height));
        return;
    }
    drawScaled(dst, dst_width, dst_height, dst_width, src, src_width, src_height, src_width);
}

// Cuts the source into nine equal tiles and rebuilds it at dw x dh, repeating the centre and edge
// tiles. A size that does not divide by 3 leaves a remainder unused: 32 x 32 gives tiles of 10 x
// 10 and ignores the last two rows and columns. A source under 3 pixels either way draws nothing.
void fillBuf3x3(unsigned char* src, int sw, int sh, unsigned char* dst, int dw, int dh)
{
    int tw = sw / 3;
    int th = sh / 3;
    if (src == nullptr || dst == nullptr || tw <= 0 || th <= 0 || dw <= 0 || dh <= 0) {
        return;
    }
    auto tile = [&](int c, int r) { return src + static_cast<ptrdiff_t>(r) * th * sw + c * tw; };
    int band_h = th < dh ? th : dh;
    int band_w = tw < dw ? tw : dw;
    // The order matters because later calls overwrite earlier ones: the centre covers everything,
    // then come the edges, then the corners over the ends of the edges.
    tileRect(dst, dw, dh, tile(1, 1), sw, tw, th, 0, 0, dw, dh);
    tileRect(dst, dw, dh, tile(1, 0), sw, tw, th, 0, 0, dw, band_h);
    tileRect(dst, dw, dh, tile(1, 2), sw, tw, th, 0, dh - th, dw, th);
    tileRect(dst, dw, dh, tile(0, 1), sw, tw, th, 0, 0, band_w, dh);
    // If the destination is narrower than a tile, dw - tw is negative and tileRect shows the
    // right-hand part of the tile, which keeps the outer border visible.
    tileRect(dst, dw, dh, tile(2, 1), sw, tw, th, dw - tw, 0, tw, dh);
    tileRect(dst, dw, dh, tile(0, 0), sw, tw, th, 0, 0, band_w, band_h);
    tileRect(dst, dw, dh, tile(2, 0), sw, tw, th, dw - tw, 0, tw, band_h);
    tileRect(dst, dw, dh, tile(0, 2), sw, tw, th, 0, dh - th, band_w, th);
    tileRect(dst, dw, dh, tile(2, 2), sw, tw, th, dw - tw, dh - th, tw, th);
}

// Walks a mask of 16-bit words, high byte first, whose runs cover each row from left to right. Bit
// 15 skips pixels, bit 14 copies src unchanged, and with neither set that many alpha bytes follow:
// 0x8005 skips 5 pixels, 0x4003 copies 3 and 0x0002 blends 2. Runs are cut at the end of the row,
// so a new row begins with a new word.
void alphaBltBuf(unsigned char* src, int width, int height, int src_pitch, unsigned char* background,
                 unsigned char* mask, unsigned char* dst, int dst_pitch)
{
    if (src == nullptr || background == nullptr || mask == nullptr || dst == nullptr) {
        return;
    }
    for (int row = 0; row < height; row++) {
        int done = 0;
        while (done < width) {
            int word = (mask[0] << 8) | mask[1];
            mask += 2;
            int left = width - done;
            if (word & 0x8000) {
                int n = word & 0x7FFF;
                n = n < left ? n : left;
                src += n;
                background += n;
                dst += n;
                done += n;
            } else if (word & 0x4000) {
                int n = word & 0x3FFF;
                n = n < left ? n : left;
                std::memcpy(dst, src, static_cast<size_t>(n));
                src += n;
                background += n;
                dst += n;
                done += n;
            } else {
                int n = word;
                // A run longer than the row keeps its alpha bytes in the stream but writes only the row.
                int used = n < left ? n : left;
                for (int i = 0; i < used; i++) {
                    int a = mask[i];
                    const unsigned char* s = &cmap[src[i] * 3];
                    const unsigned char* b = &cmap[background[i] * 3];
                    // Each palette colour takes three bytes in cmap, of which the low six bits are
                    // used. The table returns each share in five bits, and because a and 255 - a
                    // add up to 255, the sum stays at or below 31 and fits the colorTable index.
                    // At a = 128, 63 over 63 gives 15 + 15 = 30.
                    int r = alphaBlendTable[(s[0] & 63) * 256 + a] + alphaBlendTable[(b[0] & 63) * 256 + 255 - a];
                    int g = alphaBlendTable[(s[1] & 63) * 256 + a] + alphaBlendTable[(b[1] & 63) * 256 + 255 - a];
                    int bl = alphaBlendTable[(s[2] & 63) * 256 + a] + alphaBlendTable[(b[2] & 63) * 256 + 255 - a];
                    dst[i] = colorTable[(r << 10) | (g << 5) | bl];
                }
                // Alpha bytes are padded to an even count, so n = 3 takes 4 bytes. The mask moves
                // by n and not by used, or the alpha bytes left over from a cut run would be read
                // as run words.
                mask += n + (n & 1);
                src += used;
                background += used;
                dst += used;
                done += used;
            }
        }
        // The background gets no such correction: its rows lie exactly width bytes apart, while
        // src and dst have pitches of their own.
        src += src_pitch - width;
        dst += dst_pitch - width;
    }
}

} // namespace drovane
