// Decoding a 640x480 movie, as frames per second, beside copying the same frame bytes with memcpy; the
// buffered player's 4:3 stretch beside SDL_SoftStretch.
#include "int/movie.h"
#include "movie_lib.h"

#include "support/mve_writer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace drovane;
using namespace drovane::test;

namespace {

// Both sides must stay multiples of 8, because a frame is cut into 8x8 blocks: 80 across and 60
// down, 4800 in all. At one byte per pixel a picture takes 307200 bytes.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 30;

// The two-colour blocks' bit row y of frame f.
int twoColourBits(int y, int f)
{
    // The pattern repeats every four rows and climbs one row per frame: (y + f) % 4 = 0, 1, 2, 3
    // gives 0x5A, 0x2D, 0x16, 0x0B.
    return (0x5A >> ((y + f) % 4)) & 0xFF;
}

// Both members are filled in the same pass over the blocks, so pictures[f] is what frame f of the
// file must decode to.
struct Clip {
    std::vector<uint8_t> file;
    std::vector<std::vector<uint8_t>> pictures; // what each frame shows
};

// Frames in the shape of real movies (a chunk holds at most 64 KB): mostly solid and two-colour blocks,
// some painted in 2x2 squares, some left from the previous frame.
const Clip& clip()
{
    // Built on the first call and kept until exit, so a Reader may hold a pointer to its bytes.
    static Clip c = [] {
        Clip r;
        MveWriter w;
        w.beginChunk();
        w.videoSetup(kWidth / 8, kHeight / 8);
        w.endChunk();
        uint32_t seed = 11;
        // Carried from one frame to the next, so that a block with opcode 1, which paints nothing
        // below, keeps what the frame before showed.
        std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight);
        for (int f = 0; f < kFrames; f++) {
            std::vector<MveBlock> blocks;
            for (int by = 0; by < kHeight / 8; by++) {
                for (int bx = 0; bx < kWidth / 8; bx++) {
                    // The fixed seed gives the same clip on every run. Of the twenty kinds, 0 to 8
                    // become solid blocks, 9 to 15 two-colour, 16 and 17 squares, and 18 and 19
                    // stay unchanged.
                    seed = seed * 1103515245u + 12345u;
                    int kind = static_cast<int>((seed >> 16) % 20);
                    // The first frame has no earlier picture to keep, so its unchanged blocks
                    // become solid ones.
                    if (kind >= 18 && f == 0) {
                        kind = 0;
                    }
                    auto a = static_cast<uint8_t>(bx + by + f);
                    auto b = static_cast<uint8_t>(a + 17);
                    if (a > b) {
                        std::swap(a, b);
                    }
                    MveBlock block { 1, {} };
                    if (kind < 9) {
                        block = { 14, { a } };
                    } else if (kind < 16) {
                        // Ten bytes in the end: the two colours, then one byte of bits for each of
                        // the eight rows.
                        block = { 7, { a, b } };
                        for (int y = 0; y < 8; y++) {
                            block.bytes.push_back(static_cast<uint8_t>(((twoColourBits(y, f)))));
                        }
                    } else if (kind < 18) {
                        block.opcode = 12;
                        for (int k = 0; k < 16; k++) {
                            block.bytes.push_back(static_cast<uint8_t>(a + k));
                        }
                    }
                    for (int y = 0; y < 8; y++) {
                        for (int x = 0; x < 8; x++) {
                            // Block position to pixel index: by = 2, y = 3, bx = 1, x = 4 is row
                            // 19, column 12, so 19 * 640 + 12 = 12172.
                            uint8_t& v = pixels[static_cast<size_t>(by * 8 + y) * kWidth + bx * 8 + x];
                            if (block.opcode == 14) {
                                v = a;
                            } else if (block.opcode == 7) {
                                // The lowest bit is the leftmost pixel and a set bit picks b: 0x5A
                                // paints a b a b b a b a.
                                v = ((twoColourBits(y, f) >> x) & 1) != 0 ? b : a;
                            } else if (block.opcode == 12) {
                                // Must match the order of the sixteen bytes above, four squares to
                                // a row: y = 5, x = 3 gives a + 2 * 4 + 1, the byte with k = 9.
                                v = static_cast<uint8_t>(a + (y / 2) * 4 + x / 2);
                            }
                        }
                    }
                    blocks.push_back(block);
                }
            }
            w.beginChunk();
            w.frame(mve_pack_blocks(blocks), kWidth / 8, kHeight / 8);
            w.showFrame();
            w.endChunk();
            r.pictures.push_back(pixels);
        }
        w.beginChunk();
        w.endMovie();
        w.endChunk();
        r.file = w.bytes();
        return r;
    }();
    return c;
}

struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t pos;
};

bool readClip(void* handle, void* buffer, int count)
{
    auto* r = static_cast<Reader*>(handle);
    // pos never passes the size, so the subtraction cannot wrap. A request for more than is left
    // copies nothing and leaves pos where it was.
    if (r->bytes->size() - r->pos < static_cast<size_t>(count)) {
        return false;
    }
    std::memcpy(buffer, r->bytes->data() + r->pos, static_cast<size_t>(count));
    r->pos += static_cast<size_t>(count);
    return true;
}

// Where keepFrame puts each shown picture; null makes it copy nothing. The vector belongs to the
// benchmark.
std::vector<uint8_t>* lastFrame = nullptr;

void keepFrame(SDL_Surface* s, int, int, int, int, int, int, int, int)
{
    if (lastFrame != nullptr) {
        SDL_LockSurface(s);
        auto* p = static_cast<uint8_t*>(s->pixels);
        // Copies whole rows, pitch included, so the comparison with a clip picture holds only if
        // the surface is 640 bytes wide per row and 480 rows high.
        lastFrame->assign(p, p + static_cast<size_t>(s->pitch) * s->h);
        SDL_UnlockSurface(s);
    }
}

void noShow(SDL_Surface*, int, int, int, int, int, int, int, int)
{
}

// Has to outlive restart(), because the later steps go on reading through its address.
Reader reader;

// Starts the clip again; false when it cannot be prepared.
bool restart()
{
    _MVE_ReleaseMem();
    // Rewound before the prepare call, which is given this reader and so must find the start of
    // the file.
    reader = { &clip().file, 0 };
    return _MVE_rmPrepMovie(&reader, 0, 0, 0) == 0;
}

void BM_MovieDecode(benchmark::State& state)
{
    movieLibSetReadProc(readClip);
    // Same output first: every decoded frame is the picture it encodes.
    std::vector<uint8_t> frame;
    lastFrame = &frame;
    _MVE_sfCallbacks(keepFrame);
    if (!restart()) {
        state.SkipWithError("movie refused");
        return;
    }
    // Each step must show its frame through keepFrame before it returns, since the copy is
    // compared straight away.
    for (int f = 0; f < kFrames; f++) {
        if (_MVE_rmStepMovie() != 0 || frame != clip().pictures[static_cast<size_t>(f)]) {
            state.SkipWithError("decoded frame differs");
            return;
        }
    }
    lastFrame = nullptr;
    // From here on showing a frame costs only an empty call, so the timing leaves out the copy and
    // the comparison.
    _MVE_sfCallbacks(noShow);
    restart();
    int64_t frames = 0;
    for (auto _ : state) {
        // At the end of the clip the rewind is not timed, and this iteration adds no frame. The
        // rate therefore comes from the frame count and not from the iterations.
        if (_MVE_rmStepMovie() != 0) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
            continue;
        }
        frames++;
    }
    _MVE_ReleaseMem();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(frames * kWidth * kHeight);
}
BENCHMARK(BM_MovieDecode)->Unit(benchmark::kMillisecond);

void BM_MovieFrameMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight);
    const auto& pictures = clip().pictures;
    std::memcpy(out.data(), pictures[0].data(), out.size());
    if (out != pictures[0]) {
        state.SkipWithError("copy differs");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        // Cycles through all thirty pictures, so the source changes from copy to copy as it does
        // between movie frames.
        std::memcpy(out.data(), pictures[static_cast<size_t>(frames % kFrames)].data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        frames++;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(frames * kWidth * kHeight);
}
BENCHMARK(BM_MovieFrameMemcpy)->Unit(benchmark::kMillisecond);

// A 480x480 frame stretched to 640x480. Rows of one colour each, where both stretches must agree.
std::vector<uint8_t> stretchSource()
{
    std::vector<uint8_t> src(480 * 480);
    for (int y = 0; y < 480; y++) {
        // memset keeps the low byte, so the colour wraps: row 36 gets 253 and row 37 gets 260 -
        // 256 = 4. Neighbouring rows still differ, which would expose a row taken from the wrong
        // place.
        std::memset(src.data() + y * 480, y * 7 + 1, 480);
    }
    return src;
}

void BM_MovieStretch(benchmark::State& state)
{
    std::vector<uint8_t> src = stretchSource();
    std::vector<uint8_t> dst(640 * 480);
    for (auto _ : state) {
        movieStretchWholeWindow(src.data(), 480, 480, 480, dst.data(), 640, 480);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MovieStretch)->Unit(benchmark::kMicrosecond);

void BM_SdlSoftStretch(benchmark::State& state)
{
    std::vector<uint8_t> src = stretchSource();
    // This surface borrows the pixels of src, which must stay alive and unresized until the
    // surface is freed; freeing it leaves them alone.
    SDL_Surface* in = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), 480, 480, 8, 480, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 8, SDL_PIXELFORMAT_INDEX8);
    std::vector<uint8_t> ours(640 * 480);
    movieStretchWholeWindow(src.data(), 480, 480, 480, ours.data(), 640, 480);
    bool same = in != nullptr && out != nullptr && SDL_SoftStretch(in, nullptr, out, nullptr) == 0;
    for (int y = 0; same && y < 480; y++) {
        // Compared row by row because SDL may pad the rows of its surface, while ours are packed
        // at 640 bytes. A surface that could not be created has already made same false.
        same = std::memcmp(static_cast<uint8_t*>(out->pixels) + y * out->pitch, ours.data() + y * 640, 640) == 0;
    }
    if (!same) {
        state.SkipWithError("stretches differ");
    } else {
        for (auto _ : state) {
            SDL_SoftStretch(in, nullptr, out, nullptr);
            benchmark::DoNotOptimize(out->pixels);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations());
    }
    SDL_FreeSurface(in);
    SDL_FreeSurface(out);
}
BENCHMARK(BM_SdlSoftStretch)->Unit(benchmark::kMicrosecond);

} // namespace
