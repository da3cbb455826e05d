// Decoder of compressed ".ACM" audio: pulls packed bytes through a callback and yields 16-bit samples.
#pragma once

#include <cstddef>

namespace drovane {

// Reads up to size bytes into buffer; returns the count read, 0 (or less) at the end.
using AudioDecoderReadFunc = int (*)(void* data, void* buffer, unsigned int size);

struct AudioDecoder;

// Largest block (rows x columns) accepted, so that a header alone cannot demand a huge buffer.
constexpr int kAudioDecoderMaxBlock = 1 << 20;
// Largest total sample count accepted: twice it must still fit an int byte count.
constexpr unsigned kAudioDecoderMaxSamples = 0x3FFFFFFF;

// Reads the stream header and prepares decoding. Returns null (outputs set to 0) on a wrong magic or
// version, rows of 0, an oversized block or sample count, or exhausted memory.
AudioDecoder* Create_AudioDecoder(AudioDecoderReadFunc readFunc, void* data, int* channels, int* sampleRate,
    int* sampleCount);

// Decodes up to size bytes of whole 16-bit native-order samples into buffer. Returns the bytes written:
// fewer than asked at the end of the stream or when an invalid column coding stops the block.
size_t AudioDecoder_Read(AudioDecoder* decoder, void* buffer, size_t size);

// The most samples a stream of streamBytes bytes (header included) can hold with this decoder's block shape:
// every block spends at least its scale and a coding per column, and one more block may come from the
// zero padding past the end. A header claiming more describes a damaged file.
long long AudioDecoder_MaxSamples(const AudioDecoder* decoder, long long streamBytes);

// Releases the decoder (null is ignored).
void AudioDecoder_Close(AudioDecoder* decoder);

// Number of decoders alive (the shared scale table exists while it is above 0).
int AudioDecoder_count();

} // namespace drovane
