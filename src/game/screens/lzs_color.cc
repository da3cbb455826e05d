// Colour routines of the game screens.
#include "game/screens/lzs_color.h"

#include "plib/color/color.h"

namespace drovane {

// Finds the strongest 5-bit channel of a palette colour, and stamps a colour through a bit mask,
// leaving pixels under clear bits untouched.
int HighRGB(int colour)
{
    int rgb = Color2RGB(colour);
    int r = (rgb >> 10) & 0x1F;
    int g = (rgb >> 5) & 0x1F;
    int b = rgb & 0x1F;
    int high = r > g ? r : g;
    return high > b ? high : b;
}

void bit1exbit8(int ulx, int uly, int lrx, int lry, int dst_x, int dst_y, const unsigned char* bits,
    unsigned char* dest, int width_bits, int dest_pitch, unsigned char colour)
{
    int row_bytes = width_bits / 8;
    for (int y = uly; y <= lry; y++) {
        const unsigned char* row = bits + static_cast<long>(y) * row_bytes;
        // Subtracting ulx lets the loop index out by source x, so x = ulx lands on dst_x.
        unsigned char* out = dest + static_cast<long>(dst_y + y - uly) * dest_pitch + dst_x - ulx;
        for (int x = ulx; x <= lrx; x++) {
            if (row[x >> 3] & (0x80 >> (x & 7)))
                out[x] = colour;
        }
    }
}

} // namespace drovane
