// Decoding a long compressed-audio track, as times real time, beside zlib inflating the same samples.
#include "audio_decoder.h"

#include "support/acm_writer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

using namespace drovane;

namespace {

constexpr int kRate = 22050;
constexpr int kChannels = 2;
constexpr int kSeconds = 60;

struct Track {
    std::vector<uint8_t> acm;
    std::vector<int16_t> pcm;
    std::vector<uint8_t> deflated;
};

// A minute of stereo in the shape of real files: 128 columns, small band values, occasional larger ones.
const Track& track()
{
    // Built by the first call and shared by both benchmarks. Each calls it before its timed loop,
    // so encoding and deflating are not measured.
    static Track t = [] {
        Track r;
        const uint32_t total = kRate * kChannels * kSeconds;
        // The spare 128 x 64 values leave room to round up to whole blocks: 2,646,000 samples make
        // 322 blocks of 8,192 with 8,176 over, so a 323rd block needs 16 values past the total.
        std::vector<int> bands(total + 128 * 64);
        uint32_t seed = 7;
        for (int& v : bands) {
            // The fixed seed and wrapping unsigned arithmetic give the same values on every run.
            // From 7 the first x is 19564, not a multiple of 8, so v is 19564 % 5 - 2 = 2; a
            // multiple of 8 such as 800 gives 800 % 301 - 150 = 48.
            seed = seed * 1103515245u + 12345u;
            int x = static_cast<int>((seed >> 16) & 0x7FFF);
            v = x % 8 == 0 ? x % 301 - 150 : x % 5 - 2;
        }
        r.acm = test::acm_encode_bands(bands, total, {7, 64, kChannels, kRate, -1}, &r.pcm);
        uLongf bound = compressBound(r.pcm.size() * 2);
        r.deflated.resize(bound);
        // compress2 takes the buffer's capacity in bound and leaves the compressed length there,
        // to which the next resize trims.
        compress2(r.deflated.data(), &bound, reinterpret_cast<const Bytef*>(r.pcm.data()), r.pcm.size() * 2, 6);
        r.deflated.resize(bound);
        return r;
    }();
    return t;
}

struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t pos;
};

int readTrack(void* data, void* buffer, unsigned int size)
{
    auto* r = static_cast<Reader*>(data);
    // Clamping to what is left keeps pos within the vector; once everything is read, n is 0 and so
    // is the result.
    size_t n = std::min<size_t>(size, r->bytes->size() - r->pos);
    std::memcpy(buffer, r->bytes->data() + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
}

// Decodes the whole track; with `all` the samples are kept, otherwise only counted.
size_t decode_track(const Track& t, std::vector<uint8_t>* all)
{
    std::vector<uint8_t> out(0x8000);
    // The decoder is given a pointer to this local, so it must be closed before the function
    // returns.
    Reader r{&t.acm, 0};
    int ch, rate, samples;
    AudioDecoder* d = Create_AudioDecoder(readTrack, &r, &ch, &rate, &samples);
    size_t total = 0;
    while (size_t got = AudioDecoder_Read(d, out.data(), out.size())) {
        if (all != nullptr) {
            all->insert(all->end(), out.begin(), out.begin() + static_cast<long>(got));
        }
        total += got;
    }
    AudioDecoder_Close(d);
    return total;
}

bool same_samples(const std::vector<uint8_t>& bytes, const std::vector<int16_t>& pcm)
{
    // The size test comes first, so a short decode fails and memcmp stays inside both buffers. Raw
    // bytes are compared, so the decoder must give samples in the machine's byte order.
    return bytes.size() == pcm.size() * 2 && std::memcmp(bytes.data(), pcm.data(), bytes.size()) == 0;
}

std::vector<uint8_t> inflate_track(const Track& t)
{
    std::vector<uint8_t> out(t.pcm.size() * 2);
    uLongf n = out.size();
    if (uncompress(out.data(), &n, t.deflated.data(), t.deflated.size()) != Z_OK) {
        out.clear();
    }
    out.resize(n);
    return out;
}

// Both sides must give the encoder's samples before either is timed.
bool sides_agree(const Track& t)
{
    std::vector<uint8_t> decoded;
    decode_track(t, &decoded);
    return same_samples(decoded, t.pcm) && same_samples(inflate_track(t), t.pcm);
}

void BM_AcmDecode(benchmark::State& state)
{
    const Track& t = track();
    if (t.acm.empty()) {
        state.SkipWithError("track did not encode");
        return;
    }
    if (!sides_agree(t)) {
        state.SkipWithError("samples differ");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode_track(t, nullptr));
    }
    // Each pass counts as 60 seconds of audio, multiplied by the passes and divided by the
    // measured time: 10 ms a pass shows as 6000.
    state.counters["x_realtime"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.pcm.size() * 2));
}
BENCHMARK(BM_AcmDecode)->Unit(benchmark::kMillisecond);

// Reference: a general-purpose decompressor producing the same samples.
void BM_ZlibInflateSameSamples(benchmark::State& state)
{
    const Track& t = track();
    if (t.acm.empty() || !sides_agree(t)) {
        state.SkipWithError("samples differ");
        return;
    }
    std::vector<uint8_t> out(t.pcm.size() * 2);
    for (auto _ : state) {
        // uncompress overwrites n with the length it produced, so the capacity is set again for
        // each pass.
        uLongf n = out.size();
        uncompress(out.data(), &n, t.deflated.data(), t.deflated.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_ZlibInflateSameSamples)->Unit(benchmark::kMillisecond);

} // namespace
