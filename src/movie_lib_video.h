// Block video of MVE movies: 8x8 blocks painted by 4-bit opcodes from a map and a data stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace drovane {

// The two frames the opcodes work on: the one being built and the previous one, of equal size.
struct MveVideoBuffers {
    uint8_t* current;
    uint8_t* previous;
    size_t size; // bytes in each buffer
    int pitch; // bytes from one pixel row to the next
    int widthBlocks;
    int heightBlocks; // per buffer-count slice
    int bufferCount;
};

// Decodes the blocks of the region (x, y, w, h in blocks) into buffers.current. The map holds two
// opcodes a byte (low half-byte first); an odd last block of a row is not decoded. Returns false,
// leaving the remaining blocks as they were, when the region lies outside the frame, the map or the
// stream runs out, or a copy would read outside its frame.
bool mveDecodeBlocks(const MveVideoBuffers& buffers, const uint8_t* map, size_t mapLength, const uint8_t* data,
    size_t dataLength, int x, int y, int w, int h);

} // namespace drovane
