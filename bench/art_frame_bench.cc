// load_frame of a 100-frame art beside fread of the same file and memcpy of its bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/world/art.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"
#include "support/art_writer.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

struct Setup {
    ScratchDir dir;
    std::vector<uint8_t> bytes;
    FrmSpec spec;
    Setup()
    {
        std::vector<FrameSpec> frames;
        for (int f = 0; f < 100; f++)
            frames.push_back(frame_of(41, 63, f + 1, f, -f));
        spec.stored = { frames };
        bytes = frm_bytes(spec);
        write_file(dir.join("walk.frm"), bytes);
        db_init(nullptr, nullptr, dir.path().c_str(), 0);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// The raw reference: the whole file read and copied into a block of the same size.
std::vector<uint8_t> raw_read(std::vector<uint8_t>& copy)
{
    // This vector is allocated and zeroed on every call, while copy keeps its capacity from the
    // caller's earlier passes.
    std::vector<uint8_t> file(setup().bytes.size());
    FILE* stream = std::fopen(setup().dir.join("walk.frm").c_str(), "rb");
    size_t got = std::fread(file.data(), 1, file.size(), stream);
    std::fclose(stream);
    file.resize(got);
    copy.resize(got);
    std::memcpy(copy.data(), file.data(), got);
    return file;
}

void BM_LoadFrame(benchmark::State& state)
{
    // Called for its side effect: the first call writes walk.frm and starts the db on its
    // directory, which load_frame needs to find the bare name.
    setup();
    Art* art = load_frame("walk.frm");
    std::vector<uint8_t> copy;
    std::vector<uint8_t> file = raw_read(copy);
    bool same = art != nullptr && art_frame_max_frame(art) == 100;
    // The frames start after 62 bytes, each with 12 bytes ahead of its pixels. With 41 x 63 =
    // 2,583 bytes of pixels, frame 0's data begin at 74 and frame 1's at 74 + 2,583 + 12 = 2,669.
    size_t at = 62;
    for (int f = 0; same && f < 100; f++) {
        ArtFrame* frame = frame_ptr(art, f, 3);
        at += 12;
        // One frame list is stored, yet the frames are asked for with 3; matching them against the
        // file's first frames shows that 3 resolves to that list.
        same = std::memcmp(art_frame_data(art, f, 3), file.data() + at, frame->size) == 0;
        at += frame->size;
    }
    mem_free(art);
    if (!same) {
        state.SkipWithError("load_frame and the raw bytes disagree");
        return;
    }
    for (auto _ : state) {
        Art* loaded = load_frame("walk.frm");
        benchmark::DoNotOptimize(loaded);
        // Freed inside the loop, so the time covers the release as well as the load.
        mem_free(loaded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(setup().bytes.size()));
}
BENCHMARK(BM_LoadFrame);

void BM_FreadMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> copy;
    for (auto _ : state) {
        std::vector<uint8_t> file = raw_read(copy);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(setup().bytes.size()));
}
BENCHMARK(BM_FreadMemcpy);

} // namespace
