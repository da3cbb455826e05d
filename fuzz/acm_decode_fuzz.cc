// Feeds arbitrary bytes to the compressed-audio decoder as its stream, read in uneven pieces. The target decodes
// the bytes on its own too (acm_reference.h): the decoder must refuse exactly the headers it refuses (with its
// outputs 0), report the header's channels, rate and sample count, and give every read the same bytes, so the
// same number of samples, as its own decoding does, up to the stream's end or an invalid coding.
#include "audio_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "acm_reference.h"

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

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "acm_decode: %s differs\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    acm_ref::Decoder expected(data, size);
    const acm_ref::Header& header = expected.header();

    Input in{data, size, 0};
    int channels = -1;
    int rate = -1;
    int samples = -1;
    drovane::AudioDecoder* decoder = drovane::Create_AudioDecoder(readInput, &in, &channels, &rate, &samples);
    if ((decoder != nullptr) != header.ok) {
        fail("refusal");
    }
    if (decoder == nullptr) {
        if (channels != 0 || rate != 0 || samples != 0 || drovane::AudioDecoder_count() != 0) {
            fail("refused header's outputs");
        }
        return 0;
    }
    if (channels != header.channels || rate != header.rate || samples != static_cast<int>(header.total)) {
        fail("header");
    }
    // A header may claim a billion samples of zero padding: decode a bounded amount.
    static uint8_t out[8192];
    size_t total = 0;
    size_t piece = 1;
    while (total < (1u << 20)) {
        size_t got = drovane::AudioDecoder_Read(decoder, out, piece);
        std::vector<uint8_t> want = expected.read(piece);
        if (got != want.size()) {
            fail("read size");
        }
        if (got > 0 && std::memcmp(out, want.data(), got) != 0) {
            fail("samples");
        }
        total += got;
        if (got == 0 && piece > 2) {
            break;
        }
        piece = piece * 3 % sizeof(out) + 1;
    }
    drovane::AudioDecoder_Close(decoder);
    if (drovane::AudioDecoder_count() != 0) {
        fail("count of decoders");
    }
    return 0;
}
