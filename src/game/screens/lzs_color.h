// Small colour routines of the game screens: the brightest channel of a colour, and painting a colour
// through a 1-bit mask.
#pragma once

namespace drovane {

// The largest of the red, green and blue 5-bit components of a palette index's colour.
int HighRGB(int colour);

// Paints `colour` into dest wherever a bit of the source mask is set, for the source pixels
// of the inclusive rectangle (ulx, uly)-(lrx, lry). Source rows are width_bits / 8 bytes,
// the most significant bit the leftmost pixel.
void bit1exbit8(int ulx, int uly, int lrx, int lry, int dst_x, int dst_y, const unsigned char* bits,
    unsigned char* dest, int width_bits, int dest_pitch, unsigned char colour);

} // namespace drovane
