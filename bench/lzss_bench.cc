// LZSS decoding beside zlib's inflate of the same data, in MB/s of decoded output.
#include "plib/db/db_lzss.h"
#include "support/archive_writer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

using namespace drovane;
using namespace drovane::test;

namespace {

// Measures how fast packed data is turned back into its plain bytes by the project's decoder, from
// memory and through a FILE, and by zlib, with a bare memcpy of the plain bytes as the ceiling.
// The benchmarks share one cached set of inputs, built by the first that asks for it and only read
// afterwards. Packing happens before the timed loop, and the decoders' output is compared with the
// plain bytes after it.
struct Corpus {
    std::vector<uint8_t> plain;
    std::vector<uint8_t> lzss;
    std::vector<uint8_t> deflated;
};

// Text-like data and sparse screen-like data, each packed both ways once.
const Corpus& corpus(int kind)
{
    static Corpus corpora[2];
    Corpus& c = corpora[kind];
    // An empty plain vector marks a corpus not built yet. The kind indexes the array directly, so
    // it must be 0 or 1.
    if (c.plain.empty()) {
        if (kind == 0) {
            c.plain = text_bytes(4 << 20, 17);
        } else {
            c.plain.assign(4 << 20, 0);
            std::vector<uint8_t> noise = random_bytes(c.plain.size() / 16, 3);
            // One write per 16 bytes, moved ahead by 0 to 255, leaves long runs of zeros. The
            // modulo wraps the last writes: i = 262143 with noise 20 gives 4194308, which lands at
            // 4.
            for (size_t i = 0; i < noise.size(); i++)
                c.plain[(i * 16 + noise[i]) % c.plain.size()] = static_cast<uint8_t>(noise[i] & 7);
        }
        c.lzss = lzss_pack(c.plain);
        // compress2 takes the buffer's capacity in size and replaces it with the packed length, so
        // the second resize drops the unused tail.
        uLongf size = compressBound(static_cast<uLong>(c.plain.size()));
        c.deflated.resize(size);
        compress2(c.deflated.data(), &size, c.plain.data(), static_cast<uLong>(c.plain.size()), 6);
        c.deflated.resize(size);
    }
    return c;
}

void BM_LzssDecodeMemory(benchmark::State& state)
{
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
    std::vector<uint8_t> out(c.plain.size());
    for (auto _ : state) {
        size_t n = lzss_decode_mem(c.lzss.data(), c.lzss.size(), out.data(), out.size(), nullptr);
        benchmark::DoNotOptimize(n);
    }
    // Checks what the last iteration left in the buffer, outside the timing.
    if (out != c.plain)
        state.SkipWithError("round trip failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plain.size()));
    // Packed size over plain size, so lower means tighter packing.
    state.counters["ratio"] = static_cast<double>(c.lzss.size()) / static_cast<double>(c.plain.size());
}

// The archive's path: the stream read from a host file in 1024-byte pieces.
void BM_LzssDecodeFile(benchmark::State& state)
{
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
    std::vector<uint8_t> out(c.plain.size());
    FILE* in = fmemopen(const_cast<uint8_t*>(c.lzss.data()), c.lzss.size(), "rb");
    for (auto _ : state) {
        // Each pass reads the stream to its end; without the rewind the next one would find no
        // input.
        rewind(in);
        int n = lzss_decode_to_buf(in, out.data(), static_cast<unsigned int>(c.lzss.size()), out.size());
        benchmark::DoNotOptimize(n);
    }
    fclose(in);
    if (out != c.plain)
        state.SkipWithError("round trip failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plain.size()));
}

void BM_ZlibInflate(benchmark::State& state)
{
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
    std::vector<uint8_t> out(c.plain.size());
    for (auto _ : state) {
        // uncompress overwrites size with the decoded length, so the capacity is set again on each
        // pass.
        uLongf size = static_cast<uLongf>(out.size());
        int rc = uncompress(out.data(), &size, c.deflated.data(), static_cast<uLong>(c.deflated.size()));
        benchmark::DoNotOptimize(rc);
    }
    if (out != c.plain)
        state.SkipWithError("round trip failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plain.size()));
    state.counters["ratio"] = static_cast<double>(c.deflated.size()) / static_cast<double>(c.plain.size());
}

void BM_Memcpy(benchmark::State& state)
{
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
    std::vector<uint8_t> out(c.plain.size());
    for (auto _ : state) {
        memcpy(out.data(), c.plain.data(), c.plain.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plain.size()));
}

} // namespace

// Argument 0: text; 1: sparse screen-like bytes.
BENCHMARK(BM_LzssDecodeMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzssDecodeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// A copy costs the same whatever the bytes hold, so one corpus is enough.
BENCHMARK(BM_Memcpy)->Arg(0)->Unit(benchmark::kMillisecond);
