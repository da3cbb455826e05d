// Block video of MVE movies.
#include "movie_lib_video.h"

#include <cstring>

namespace drovane {

namespace {

// Motion of opcodes 2 and 3 (negated for 3) and of opcode 4, by the offset byte.
struct MveMotion {
    int8_t dx;
    int8_t dy;
};

// Near offsets point to a block right of or below the current one, previous offsets to anywhere
// within 8 pixels. Components run from -14 to 14, so they fit int8_t and can be negated for opcode
// 3.
struct MveMotionTables {
    MveMotion near[256];
    MveMotion previous[256];

    MveMotionTables()
    {
        for (int b = 0; b < 256; b++) {
            // The first 56 bytes give dx 8 to 14 and dy 0 to 7, past the block's right edge. Byte
            // 10 gives (11, 1).
            if (b < 56) {
                near[b] = { static_cast<int8_t>(8 + b % 7), static_cast<int8_t>(b / 7) };
            } else {
                // The other 200 bytes start at least 8 rows down, so dx may run from -14 to 14.
                // Byte 56 gives (-14, 8) and byte 255 gives (11, 14).
                near[b] = { static_cast<int8_t>(-14 + (b - 56) % 29), static_cast<int8_t>(8 + (b - 56) / 29) };
            }
            // The low half-byte is the column and the high one the row, each less 8: 0x88 means no
            // motion, 0x00 means (-8, -8).
            previous[b] = { static_cast<int8_t>((b & 15) - 8), static_cast<int8_t>((b >> 4) - 8) };
        }
    }
};

// Filled once during static initialisation and only read afterwards.
const MveMotionTables kMotion;

// A cursor over the block stream. How many bytes a block takes depends on its opcode and often on
// its colours, so blocks must be decoded in map order or the later ones start at the wrong byte.
struct BlockDecoder {
    const MveVideoBuffers& buf;
    const uint8_t* data;
    size_t length;
    size_t pos;

    // The subtraction is unsigned and relies on pos never passing length, so each run of next()
    // calls has to be covered by an earlier need().
    bool need(size_t n) const { return length - pos >= n; }
    uint8_t next() { return data[pos++]; }

    // Copies an 8x8 block from src, moved by (dx, dy) from the block at off; refuses a source
    // outside the frame's memory.
    bool copy(const uint8_t* src, size_t off, int dx, int dy)
    {
        // Signed arithmetic keeps a source before the buffer negative, so the test below can
        // refuse it: off 0 with dx -8 and dy 0 gives -8.
        long long from = static_cast<long long>(off) + static_cast<long long>(dy) * buf.pitch + dx;
        // One past the last byte of the eighth source row. Only the whole memory is tested, so a
        // source that crosses the side of the picture reads on into the neighbouring row.
        long long last = from + 7LL * buf.pitch + 8;
        if (from < 0 || last > static_cast<long long>(buf.size)) {
            return false;
        }
        for (int row = 0; row < 8; row++) {
            std::memmove(buf.current + off + static_cast<size_t>(row) * buf.pitch,
                src + from + static_cast<long long>(row) * buf.pitch, 8);
        }
        return true;
    }

    // No bounds test here: mveDecodeBlocks checks the region and the buffer size before any block
    // is written.
    uint8_t* at(size_t off, int col, int row) const { return buf.current + off + static_cast<size_t>(row) * buf.pitch + col; }

    void fill(size_t off, int col, int row, int w, int h, uint8_t c) const
    {
        for (int r = 0; r < h; r++) {
            std::memset(at(off, col, row + r), c, static_cast<size_t>(w));
        }
    }

    // A 4-wide, 4-tall area with one bit a pixel, half-byte a row.
    void twoColourQuadrant(size_t off, int col, int row, const uint8_t* c, const uint8_t* bits)
    {
        for (int r = 0; r < 4; r++) {
            // Even rows use the low half-byte and odd rows the high one, lowest bit leftmost. With
            // bits[0] = 0xA1, row 0 has c[1] in column 0 only, and row 1 in columns 1 and 3.
            int nibble = (bits[r / 2] >> ((r & 1) * 4)) & 15;
            uint8_t* p = at(off, col, row + r);
            for (int i = 0; i < 4; i++) {
                p[i] = c[(nibble >> i) & 1];
            }
        }
    }

    // A w-wide area of rows, 2 bits a pixel, taking bytes in row order.
    void fourColourArea(size_t off, int col, int row, int w, int h, const uint8_t* c, const uint8_t* bits)
    {
        int index = 0;
        for (int r = 0; r < h; r++) {
            uint8_t* p = at(off, col, row + r);
            for (int i = 0; i < w; i++, index++) {
                // The index runs on across rows, lowest bits first: byte 0xE4 paints colours 0, 1,
                // 2, 3 from left to right. An area uses w * h / 4 bytes.
                p[i] = c[(bits[index / 4] >> ((index % 4) * 2)) & 3];
            }
        }
    }

    // Decodes one 8x8 block at off and moves pos past its bytes. False means too few bytes or a
    // copy source outside the memory. Several opcodes have no mode field: the order of two colours
    // selects the layout, so swapping them changes how the following bytes are read.
    bool block(int op, size_t off)
    {
        uint8_t c[4];
        uint8_t bits[16];
        switch (op) {
        case 0:
            return copy(buf.previous, off, 0, 0);
        case 1:
            // The block keeps the pixels already in the current buffer.
            return true;
        case 2:
        case 3: {
            if (!need(1)) {
                return false;
            }
            MveMotion m = kMotion.near[next()];
            return op == 2 ? copy(buf.current, off, m.dx, m.dy) : copy(buf.current, off, -m.dx, -m.dy);
        }
        case 4: {
            if (!need(1)) {
                return false;
            }
            MveMotion m = kMotion.previous[next()];
            return copy(buf.previous, off, m.dx, m.dy);
        }
        case 5: {
            if (!need(2)) {
                return false;
            }
            // Here the motion is sent in full as two signed bytes, column first, reaching -128 to
            // 127 pixels.
            int dx = static_cast<int8_t>(next());
            int dy = static_cast<int8_t>(next());
            return copy(buf.previous, off, dx, dy);
        }
        case 7: {
            // Four bytes is the whole of the shorter layout; the longer one asks for its 8 mask
            // bytes once the colours are known.
            if (!need(4)) {
                return false;
            }
            c[0] = next();
            c[1] = next();
            if (c[0] <= c[1]) {
                if (!need(8)) {
                    return false;
                }
                for (int r = 0; r < 8; r++) {
                    uint8_t b = next();
                    uint8_t* p = at(off, 0, r);
                    for (int i = 0; i < 8; i++) {
                        p[i] = c[(b >> i) & 1];
                    }
                }
            } else {
                // One bit for each 2x2 square, row by row. Bytes 9, 3, 0x01, 0x80 give pattern
                // 0x8001: the top left and bottom right squares get colour 3, the rest colour 9.
                unsigned pattern = next();
                pattern |= static_cast<unsigned>(next()) << 8;
                for (int k = 0; k < 16; k++) {
                    fill(off, (k % 4) * 2, (k / 4) * 2, 2, 2, c[(pattern >> k) & 1]);
                }
            }
            return true;
        }
        case 8: {
            if (!need(12)) {
                return false;
            }
            // Looks at the first two colours without consuming them, since the four-quadrant
            // layout reads them again in its loop. It takes 16 bytes, the two-half layouts 12.
            if (data[pos] <= data[pos + 1]) {
                if (!need(16)) {
                    return false;
                }
                // Quadrants go down the left side first, then down the right, unlike opcode 13,
                // which goes across.
                static const int kCol[4] = { 0, 0, 4, 4 };
                static const int kRow[4] = { 0, 4, 0, 4 };
                for (int q = 0; q < 4; q++) {
                    c[0] = next();
                    c[1] = next();
                    bits[0] = next();
                    bits[1] = next();
                    twoColourQuadrant(off, kCol[q], kRow[q], c, bits);
                }
                return true;
            }
            uint8_t c2[2];
            uint8_t bits2[4];
            c[0] = next();
            c[1] = next();
            for (int i = 0; i < 4; i++) {
                bits[i] = next();
            }
            c2[0] = next();
            c2[1] = next();
            for (int i = 0; i < 4; i++) {
                bits2[i] = next();
            }
            // The second half's colour order picks the split: ascending or equal for left and
            // right, descending for top and bottom.
            if (c2[0] <= c2[1]) {
                // Left and right halves: a byte covers two rows of four, low half-byte the upper.
                twoColourQuadrant(off, 0, 0, c, bits);
                twoColourQuadrant(off, 0, 4, c, bits + 2);
                twoColourQuadrant(off, 4, 0, c2, bits2);
                twoColourQuadrant(off, 4, 4, c2, bits2 + 2);
            } else {
                // In the top and bottom split a mask byte covers a full row of eight pixels.
                for (int r = 0; r < 4; r++) {
                    uint8_t* top = at(off, 0, r);
                    uint8_t* bottom = at(off, 0, r + 4);
                    for (int i = 0; i < 8; i++) {
                        top[i] = c[(bits[r] >> i) & 1];
                        bottom[i] = c2[(bits2[r] >> i) & 1];
                    }
                }
            }
            return true;
        }
        case 9: {
            if (!need(8)) {
                return false;
            }
            // Two comparisons, c[0] with c[1] and c[2] with c[3], choose among four layouts.
            // Colours 5, 9, 7, 2 pass the first and fail the second, so 4 bytes follow, one for
            // each row of 2x2 squares.
            for (int i = 0; i < 4; i++) {
                c[i] = next();
            }
            // After the colours: 16 bytes of values a pixel, 4 a square, or 8 a pixel pair.
            if (!need(c[0] <= c[1] ? (c[2] <= c[3] ? 16 : 4) : 8)) {
                return false;
            }
            if (c[0] <= c[1] && c[2] <= c[3]) {
                std::memcpy(bits, data + pos, 16);
                pos += 16;
                fourColourArea(off, 0, 0, 8, 8, c, bits);
            } else if (c[0] <= c[1]) {
                for (int k = 0; k < 16; k++) {
                    if (k % 4 == 0) {
                        bits[0] = next();
                    }
                    fill(off, (k % 4) * 2, (k / 4) * 2, 2, 2, c[(bits[0] >> ((k % 4) * 2)) & 3]);
                }
            } else if (c[2] <= c[3]) {
                // Each two-bit value is doubled sideways, so a byte fills one row.
                for (int r = 0; r < 8; r++) {
                    uint8_t b = next();
                    uint8_t* p = at(off, 0, r);
                    for (int i = 0; i < 4; i++) {
                        p[2 * i] = p[2 * i + 1] = c[(b >> (i * 2)) & 3];
                    }
                }
            } else {
                // Each two-bit value is doubled downwards, so 16 bits fill two rows.
                for (int band = 0; band < 4; band++) {
                    unsigned v = next();
                    v |= static_cast<unsigned>(next()) << 8;
                    uint8_t* upper = at(off, 0, band * 2);
                    uint8_t* lower = at(off, 0, band * 2 + 1);
                    for (int i = 0; i < 8; i++) {
                        upper[i] = lower[i] = c[(v >> (i * 2)) & 3];
                    }
                }
            }
            return true;
        }
        case 10: {
            if (!need(24)) {
                return false;
            }
            // Four quadrants take 4 colours and 4 index bytes each, 32 in all; two halves take 4
            // colours and 8 index bytes each, 24 in all.
            if (data[pos] <= data[pos + 1]) {
                if (!need(32)) {
                    return false;
                }
                static const int kCol[4] = { 0, 0, 4, 4 };
                static const int kRow[4] = { 0, 4, 0, 4 };
                for (int q = 0; q < 4; q++) {
                    for (int i = 0; i < 4; i++) {
                        c[i] = next();
                    }
                    fourColourArea(off, kCol[q], kRow[q], 4, 4, c, data + pos);
                    pos += 4;
                }
                return true;
            }
            const uint8_t* first = data + pos;
            const uint8_t* second = data + pos + 12;
            pos += 24;
            // As in opcode 8, the second half's first two colours decide between side by side and
            // stacked halves.
            if (second[0] <= second[1]) {
                fourColourArea(off, 0, 0, 4, 8, first, first + 4);
                fourColourArea(off, 4, 0, 4, 8, second, second + 4);
            } else {
                fourColourArea(off, 0, 0, 8, 4, first, first + 4);
                fourColourArea(off, 0, 4, 8, 4, second, second + 4);
            }
            return true;
        }
        case 11:
            if (!need(64)) {
                return false;
            }
            for (int r = 0; r < 8; r++) {
                std::memcpy(at(off, 0, r), data + pos, 8);
                pos += 8;
            }
            return true;
        case 12:
            if (!need(16)) {
                return false;
            }
            for (int k = 0; k < 16; k++) {
                fill(off, (k % 4) * 2, (k / 4) * 2, 2, 2, next());
            }
            return true;
        case 13:
            if (!need(4)) {
                return false;
            }
            for (int q = 0; q < 4; q++) {
                fill(off, (q % 2) * 4, (q / 2) * 4, 4, 4, next());
            }
            return true;
        case 14:
            if (!need(1)) {
                return false;
            }
            fill(off, 0, 0, 8, 8, next());
            return true;
        case 15: {
            if (!need(2)) {
                return false;
            }
            c[0] = next();
            c[1] = next();
            for (int r = 0; r < 8; r++) {
                uint8_t* p = at(off, 0, r);
                for (int i = 0; i < 8; i++) {
                    // A one-pixel checkerboard with c[0] in the top left corner.
                    p[i] = c[(i + r) & 1];
                }
            }
            return true;
        }
        }
        // Only opcode 6 has no case, and the caller handles it before calling here.
        return true;
    }
};

} // namespace

// Decodes a region given in blocks into the current buffer, reading opcodes from map and block
// bytes from data. On false, blocks already decoded stay written. Unused bytes at the end of
// either stream are not an error.
bool mveDecodeBlocks(const MveVideoBuffers& buffers, const uint8_t* map, size_t mapLength, const uint8_t* data,
    size_t dataLength, int x, int y, int w, int h)
{
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > buffers.widthBlocks || y + h > buffers.heightBlocks) {
        return false;
    }
    // The frame's memory must hold every block the region names.
    size_t rows = static_cast<size_t>(buffers.heightBlocks) * 8 * buffers.bufferCount;
    // The block writers do no checks of their own, so a row must hold the full width and the
    // memory all the rows.
    if (buffers.pitch < buffers.widthBlocks * 8 || rows * static_cast<size_t>(buffers.pitch) > buffers.size) {
        return false;
    }
    BlockDecoder dec { buffers, data, dataLength, 0 };
    size_t mapPos = 0;
    // Lives outside the row loop, so a run of skipped pairs carries on into the next row of
    // blocks. Skipped pairs take no map byte.
    int skipPairs = 0;
    int pairs = w / 2;
    // Bytes from one row of blocks to the next. With pitch 320 and one buffer it is 2560, so the
    // block at x 2, y 1 starts at 2576.
    size_t bandSpan = static_cast<size_t>(8) * buffers.bufferCount * buffers.pitch;
    for (int by = 0; by < h; by++) {
        size_t rowOff = static_cast<size_t>(y + by) * bandSpan + static_cast<size_t>(x) * 8;
        for (int pair = 0; pair < pairs; pair++) {
            if (skipPairs > 0) {
                skipPairs--;
                continue;
            }
            if (mapPos >= mapLength) {
                return false;
            }
            uint8_t m = map[mapPos++];
            for (int half = 0; half < 2; half++) {
                // The low half-byte is the left block, the high one the right.
                int op = half == 0 ? (m & 15) : (m >> 4);
                // Map byte 0x63 decodes the left block with opcode 3, keeps the right one and
                // skips 4 pairs. 0xE6 keeps the left, fills the right with opcode 14 and skips 7.
                if (op == 6) {
                    // This block and the next (low half-byte + 1) pairs stay as they are; the other block of the
                    // pair still takes its own opcode and stream bytes when it comes after.
                    skipPairs = (m & 15) + 1;
                    continue;
                }
                if (!dec.block(op, rowOff + static_cast<size_t>(pair * 2 + half) * 8)) {
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace drovane
