// LZSS decoder: the one compression format of archive members, blocks and packed game data.
// 4096-byte window starting as blanks with the write index at 4078, flag bits from bit 0
// (1 = literal), references of 3 to 18 bytes at absolute 12-bit window positions.
#pragma once

#include <cstddef>
#include <cstdio>

namespace drovane {

constexpr int LZSS_WINDOW_SIZE = 4096;
constexpr int LZSS_MAX_MATCH = 18;
constexpr int LZSS_START_INDEX = LZSS_WINDOW_SIZE - LZSS_MAX_MATCH;

// Decodes a stream of `length` bytes read from `in` into dest, which holds dest_size bytes;
// output that would pass dest_size is dropped. Returns the number of bytes decoded; bytes of
// dest after them, within dest_size, may have been changed. The file is left just after the
// stream (or at its end when it is shorter).
int lzss_decode_to_buf(FILE* in, unsigned char* dest, unsigned int length, size_t dest_size);

// Decodes a stream of `length` bytes read from `in`, writing the bytes to `out`.
void lzss_decode_to_file(FILE* in, FILE* out, unsigned int length);

// Decode one item (a literal when bit is set, else a reference) from the module's input
// buffer through its window. The buffer form writes no further than out_end; both lower
// *left by the input bytes taken and stop short when it holds fewer than the item needs.
void lzss_decode_chunk_to_buf(int bit, unsigned char** out, unsigned char* out_end, int* left);
void lzss_decode_chunk_to_file(int bit, FILE* out, int* left);

// Memory-to-memory form of the same decoder: decodes in_size bytes of stream into out
// (out_size bytes at most). Returns the number of bytes decoded (bytes after them, within
// out_size, may have been changed); *in_used, when not null, receives the input bytes consumed.
size_t lzss_decode_mem(const unsigned char* in, size_t in_size, unsigned char* out, size_t out_size,
    size_t* in_used);

} // namespace drovane
