// The effect list built over 1000 effects of a patch directory beside a plain listing of the same
// files; and one effect read whole, in sixteen pieces, and by a plain decode of its stored bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "audio_decoder.h"
#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "game/sound/sfxcache.h"
#include "game/sound/sfxlist.h"
#include "plib/db/db.h"
#include "support/acm_writer.h"
#include "support/db_fixture.h"

using namespace drovane;

namespace {

constexpr int kEffects = 1000;
constexpr int kSamples = 22050; // one second

std::vector<uint8_t> effect_bytes(int samples, int seed)
{
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    for (int i = 0; i < samples; i++) {
        pcm[static_cast<size_t>(i)] = static_cast<int16_t>(((i * (seed + 3)) % 4000) - 2000);
    }
    test::AcmOptions options;
    options.coding = 16;
    return test::acm_encode(pcm, options);
}

// A patch directory of 1000 short effects and one long one, opened as the current database.
struct Setup {
    test::DbFixture db;
    std::vector<uint8_t> long_effect = effect_bytes(kSamples, 7);
    Setup()
    {
        config_init(&game_config);
        for (int i = 0; i < kEffects; i++) {
            char name[32];
            std::snprintf(name, sizeof(name), "sound/sfx/E%04d.ACM", i);
            db.patch(name, effect_bytes(64, i));
        }
        db.patch("sound/long/LONG.ACM", long_effect);
        db.open();
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

void BM_EffectListBuild(benchmark::State& state)
{
    setup();
    // The effect cache keeps a list of its own directory: it goes, so this run starts with no list.
    sfxc_exit();
    if (sfxl_init("sound\\sfx\\", 1, 1) != 0) {
        state.SkipWithError("the effect list did not build");
        return;
    }
    int tag = 0;
    bool last = sfxl_name_to_tag("sound\\sfx\\E0999.ACM", &tag) == 0 && tag == 2 * kEffects;
    sfxl_exit();
    char** names = nullptr;
    int count = db_get_file_list("sound\\sfx\\*.ACM", &names, nullptr, 0);
    db_free_file_list(&names, nullptr);
    if (!last || count != kEffects) {
        state.SkipWithError("the list and the listing disagree");
        return;
    }
    for (auto _ : state) {
        sfxl_init("sound\\sfx\\", 1, 1);
        sfxl_exit();
    }
}
BENCHMARK(BM_EffectListBuild)->Unit(benchmark::kMillisecond);

void BM_PlainDirectoryListing(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        char** names = nullptr;
        int count = db_get_file_list("sound\\sfx\\*.ACM", &names, nullptr, 0);
        benchmark::DoNotOptimize(count);
        db_free_file_list(&names, nullptr);
    }
}
BENCHMARK(BM_PlainDirectoryListing)->Unit(benchmark::kMillisecond);

// Reads the long effect through a cache handle in pieces of total / pieces bytes.
std::vector<uint8_t> read_cached(int pieces)
{
    std::vector<uint8_t> out(kSamples * 2);
    int h = sfxc_cached_open("sound\\long\\LONG.ACM", 0);
    if (h < 0) {
        return {};
    }
    int piece = kSamples * 2 / pieces;
    int total = 0;
    for (int i = 0; i < pieces; i++) {
        int want = i == pieces - 1 ? kSamples * 2 - total : piece;
        total += sfxc_cached_read(h, out.data() + total, static_cast<unsigned>(want));
    }
    sfxc_cached_close(h);
    out.resize(static_cast<size_t>(total));
    return out;
}

struct ByteSource {
    const std::vector<uint8_t>* bytes;
    size_t pos;
};

int read_source(void* data, void* buffer, unsigned int size)
{
    ByteSource* s = static_cast<ByteSource*>(data);
    size_t n = std::min<size_t>(size, s->bytes->size() - s->pos);
    std::memcpy(buffer, s->bytes->data() + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

std::vector<uint8_t> decode_plain(const std::vector<uint8_t>& bytes)
{
    ByteSource source { &bytes, 0 };
    int channels = 0;
    int rate = 0;
    int samples = 0;
    AudioDecoder* decoder = Create_AudioDecoder(read_source, &source, &channels, &rate, &samples);
    std::vector<uint8_t> out(static_cast<size_t>(samples) * 2);
    out.resize(AudioDecoder_Read(decoder, out.data(), out.size()));
    AudioDecoder_Close(decoder);
    return out;
}

// A fresh cache over the long effect's directory, whatever an earlier run left.
bool start_cache()
{
    setup();
    sfxc_exit();
    sfxl_exit();
    return sfxc_init(1 << 20, "sound\\long\\") == 0;
}

void BM_EffectReadWhole(benchmark::State& state)
{
    if (!start_cache() || read_cached(1) != decode_plain(setup().long_effect)) {
        state.SkipWithError("the cached read and the plain decode disagree");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_cached(1));
    }
}
BENCHMARK(BM_EffectReadWhole)->Unit(benchmark::kMicrosecond);

void BM_EffectReadSixteenths(benchmark::State& state)
{
    if (!start_cache() || read_cached(16) != decode_plain(setup().long_effect)) {
        state.SkipWithError("the piecewise read and the plain decode disagree");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_cached(16));
    }
}
BENCHMARK(BM_EffectReadSixteenths)->Unit(benchmark::kMicrosecond);

void BM_PlainDecode(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode_plain(setup().long_effect));
    }
}
BENCHMARK(BM_PlainDecode)->Unit(benchmark::kMicrosecond);

} // namespace
