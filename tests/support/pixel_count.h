// Counting a colour's pixels in a window's buffer: the play-throughs' check of what a screen shows.
#pragma once

namespace drovane::test {

// Pixels of the palette index inside the rectangle (right and bottom excluded) of a buffer.
inline int count_color(const unsigned char* buf, int pitch, int x0, int y0, int x1, int y1, int color)
{
    int count = 0;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            count += buf[y * pitch + x] == color ? 1 : 0;
        }
    }
    return count;
}

} // namespace drovane::test
