// The grey colour table.
#include "game/shell/grey.h"

#include "plib/color/color.h"

namespace drovane {

// Turns a block of palette pixels grey in place by one table lookup each, so InitGreyTable must
// have covered an index before grey_buf meets it in the picture.
unsigned char GreyTable[256];

void InitGreyTable(int first, int last)
{
    if (first < 0 || last > 255 || first > last) {
        return;
    }
    for (int c = first; c <= last; c++) {
        int rgb = Color2RGB(c);
        int red = (rgb >> 10) & 31;
        int green = (rgb >> 5) & 31;
        int blue = rgb & 31;
        int hi = red > green ? red : green;
        hi = blue > hi ? blue : hi;
        int lo = red < green ? red : green;
        lo = blue < lo ? blue : lo;
        // Lightness on a 0..29 scale: halfway between the strongest and the weakest channel.
        int grey = static_cast<int>(static_cast<double>(hi + lo) * 240.0 / 510.0);
        // The same level goes into all three 5-bit fields. Pure red (31, 0, 0) gives 31 * 240 /
        // 510 = 14 after truncation, and white gives 62 * 240 / 510 = 29.
        GreyTable[c] = colorTable[(grey << 10) | (grey << 5) | grey];
    }
}

void grey_buf(unsigned char* buffer, int width, int height, int pitch)
{
    if (buffer == nullptr || width <= 0 || height <= 0) {
        return;
    }
    for (int y = 0; y < height; y++) {
        unsigned char* row = buffer + y * pitch;
        for (int x = 0; x < width; x++) {
            row[x] = GreyTable[row[x]];
        }
    }
}

} // namespace drovane
