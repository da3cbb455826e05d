// The game screens' packer and small colour routines: LZSS packing and unpacking of screen
// data in the archive's stream format, the brightest channel of a colour, and painting a
// colour through a 1-bit mask.
#pragma once

#include <cstddef>

namespace drovane {

// Packs `limit` bytes of source into dest, which must hold `limit` bytes. Returns the bytes
// written, or -1 when the packed form would be longer than the source (store it unpacked) or
// the work buffers cannot be allocated.
int CompLZS(const unsigned char* source, unsigned char* dest, int limit);

// Unpacks until `count` bytes are written to dest, reading no more than source_size bytes of
// source. 0 when count bytes were produced; -1 when the source ran out first or the window
// cannot be allocated.
int DecodeLZS(const unsigned char* source, unsigned char* dest, int count, size_t source_size);

// Inserts the string at ring position r into the search tree of its first byte, leaving the
// longest match found. Works on the tree of the CompLZS call in progress.
void InsertNode(int r);

// The largest of the red, green and blue 5-bit components of a palette index's colour.
int HighRGB(int colour);

// Paints `colour` into dest wherever a bit of the source mask is set, for the source pixels
// of the inclusive rectangle (ulx, uly)-(lrx, lry). Source rows are width_bits / 8 bytes,
// the most significant bit the leftmost pixel.
void bit1exbit8(int ulx, int uly, int lrx, int lry, int dst_x, int dst_y, const unsigned char* bits,
    unsigned char* dest, int width_bits, int dest_pitch, unsigned char colour);

} // namespace drovane
