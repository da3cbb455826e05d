// Feeds arbitrary bytes to the compressed-audio decoder as its stream, read in uneven pieces.
#include "audio_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

int readInput(void* data, void* buffer, unsigned int size)
{
    auto* in = static_cast<Input*>(data);
    size_t n = in->size - in->pos < size ? in->size - in->pos : size;
    if (n > 0) {
        std::memcpy(buffer, in->data + in->pos, n);
    }
    in->pos += n;
    return static_cast<int>(n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size, 0};
    int channels = 0;
    int rate = 0;
    int samples = 0;
    drovane::AudioDecoder* decoder = drovane::Create_AudioDecoder(readInput, &in, &channels, &rate, &samples);
    if (decoder == nullptr) {
        return 0;
    }
    // A header may claim a billion samples of zero padding: decode a bounded amount.
    static uint8_t out[8192];
    size_t total = 0;
    size_t piece = 1;
    while (total < (1u << 20)) {
        size_t got = drovane::AudioDecoder_Read(decoder, out, piece);
        total += got;
        if (got == 0 && piece > 2) {
            break;
        }
        piece = piece * 3 % sizeof(out) + 1;
    }
    drovane::AudioDecoder_Close(decoder);
    return 0;
}
