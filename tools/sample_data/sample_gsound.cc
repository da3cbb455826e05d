// Sound for the game sound layer: interface and critter effects under "sound\\sfx\\", a speech sample
// with its lip-sync file, the map music "wind2" as a host file of the first music directory, and a fade
// in from black over the intro movie's first frames ("art\\cuts\\intro.cfg").
#include <cmath>
#include <string>
#include <vector>

#include "sample_data/sample_set.h"
#include "support/acm_writer.h"
#include "support/lip_writer.h"

namespace drovane::sample {

namespace {

constexpr int kRate = 22050;

} // namespace

std::vector<uint8_t> sample_tone(double hertz, double seconds, int channels)
{
    int frames = static_cast<int>(kRate * seconds);
    std::vector<int16_t> pcm;
    pcm.reserve(static_cast<size_t>(frames * channels));
    for (int i = 0; i < frames; i++) {
        double envelope = 1.0 - static_cast<double>(i) / frames;
        auto v = static_cast<int16_t>(6000.0 * envelope * std::sin(2.0 * M_PI * hertz * i / kRate));
        for (int c = 0; c < channels; c++) {
            pcm.push_back(v);
        }
    }
    test::AcmOptions options;
    options.coding = 16;
    options.channels = channels;
    return test::acm_encode(pcm, options);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> sample_effects()
{
    const struct {
        const char* name;
        double hertz;
    } effects[] = {
        { "ib1p1xx1", 880 }, { "ib1lu1x1", 660 }, { "ib2p1xx1", 990 }, { "ib2lu1x1", 740 },
        { "ib3p1xx1", 1100 }, { "ib3lu1x1", 820 }, { "toggle", 1320 }, { "hmxxxx01", 220 },
        { "icsxxxx1", 520 },
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    for (const auto& e : effects) {
        out.emplace_back(std::string(e.name) + ".ACM", sample_tone(e.hertz, 0.15));
    }
    return out;
}

void sample_add_gsound(SampleSet& set)
{
    for (const auto& [name, bytes] : sample_effects()) {
        set.master.add("sound\\sfx\\" + name, bytes);
    }

    set.master.add("sound\\speech\\elder\\greet.ACM", sample_tone(180, 0.5));
    test::LipFile lip;
    lip.name = "greet";
    lip.length = kRate;
    lip.phonemes = { 0, 4, 9, 4, 12, 0 };
    for (int i = 0; i < 6; i++) {
        lip.markers.push_back({ i & 1, i * kRate / 6 });
    }
    set.master.add("sound\\speech\\elder\\greet.LIP", test::lip_bytes(lip));

    sample_add_loose(set, "sound/music/wind2.ACM", sample_tone(110, 1.0, 2));

    set.master.add("art\\cuts\\intro.cfg",
        std::string("[info]\ntotal_effects=1\neffect_frames=1\n\n[1]\nfade_type=in\nfade_color=0,0,0\nfade_steps=2\n"));
}

} // namespace drovane::sample
