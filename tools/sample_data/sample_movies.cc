// The intro movie, with sound and subtitles: "art\\cuts\\intro.mve" (320 x 240, four frames of three quarters
// of a second, three seconds of 22050 Hz delta-compressed sound) and its subtitles "text\\english\\cuts\\intro.SVE".
// The program plays it at start-up and from the main menu's INTRO: the title over a blue ramp, a bar stepping
// across under it. Few frames keep the start-up short in input passes, so a recorded session's first key
// still reaches the main menu. The same movie in two frames of half a second under other titles is the
// studio's, which start-up plays before the intro ("art\\cuts\\studio.mve"), and the one a new game plays before
// its first map ("art\\cuts\\fail2.mve").
#include <algorithm>
#include <cmath>
#include <string>

#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/mve_writer.h"

namespace drovane::sample {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kRate = 22050;

// Palette: a 64-step blue ramp from 1 on, then the ink and the bar.
constexpr uint8_t kRampFirst = 1;
constexpr uint8_t kInk = 100;
constexpr uint8_t kBar = 101;

std::vector<uint8_t> palette()
{
    std::vector<uint8_t> rgb(static_cast<size_t>(kBar + 1) * 3, 0);
    for (int i = 0; i < 64; i++) {
        rgb[(kRampFirst + i) * 3] = static_cast<uint8_t>(i / 4);
        rgb[(kRampFirst + i) * 3 + 1] = static_cast<uint8_t>(i / 3);
        rgb[(kRampFirst + i) * 3 + 2] = static_cast<uint8_t>(i);
    }
    rgb[kInk * 3] = 63;
    rgb[kInk * 3 + 1] = 62;
    rgb[kInk * 3 + 2] = 56;
    rgb[kBar * 3] = 60;
    rgb[kBar * 3 + 1] = 40;
    rgb[kBar * 3 + 2] = 8;
    return rgb;
}

// Frame f of `frames`: the ramp, a bar sweeping across and the title.
std::vector<uint8_t> frame(int f, int frames, const std::string& title)
{
    Picture picture(kWidth, kHeight, 0);
    // Ramp steps on block rows keep the background in solid blocks, so a frame fits its chunk.
    for (int y = 0; y < kHeight; y++) {
        picture.fill_rect(0, y, kWidth, 1, static_cast<uint8_t>(kRampFirst + (y / 8) * 2));
    }
    int barX = (f * (kWidth - 32) / std::max(frames - 1, 1)) & ~7;
    picture.fill_rect(barX, 176, 32, 16, kBar);
    int width = Picture::text_width(title, 4);
    picture.text((kWidth - width) / 2, 80, title, 4, kInk);
    return picture.pixels;
}

// A soft tone rising over the movie, a frame's worth of samples at a time.
std::vector<int16_t> tone(int f, int samples_per_frame)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < samples_per_frame; i++) {
        double t = static_cast<double>(f * samples_per_frame + i) / kRate;
        samples.push_back(static_cast<int16_t>(4000.0 * std::sin(2.0 * 3.14159265358979 * (220.0 + 40.0 * t) * t)));
    }
    return samples;
}

} // namespace

std::vector<uint8_t> sample_movie(const std::string& title, int frames, int frame_ms)
{
    const int samplesPerFrame = kRate / 1000 * frame_ms + kRate % 1000 * frame_ms / 1000;
    test::MveWriter w;
    w.beginChunk();
    w.timer(frame_ms * 10, 100);
    w.audioSetup(2 | 4, kRate, samplesPerFrame * 2 * 8);
    w.videoSetup(kWidth / 8, kHeight / 8);
    w.endChunk();
    for (int f = 0; f < frames; f++) {
        w.beginChunk();
        w.audioData(f, 1, test::mve_delta_encode(tone(f, samplesPerFrame), 1), samplesPerFrame * 2);
        w.audioStart();
        std::vector<uint8_t> rgb = palette();
        if (f == 0) {
            w.palette(0, rgb);
        }
        w.frame(test::mve_pack_blocks(test::mve_frame_blocks(frame(f, frames, title), kWidth, kHeight)), kWidth / 8,
            kHeight / 8);
        w.showFrame(0, f == 0 ? static_cast<int>(rgb.size() / 3) : 0);
        w.endChunk();
    }
    w.beginChunk();
    w.endMovie();
    w.endChunk();
    return w.bytes();
}

void sample_add_movies(SampleSet& set)
{
    set.master.add("art\\cuts\\intro.mve", sample_movie("drovane"));
    // A second each: a play-through meets them in every start and every new game.
    set.master.add("art\\cuts\\studio.mve", sample_movie("sample studio", 2, 500));
    set.master.add("art\\cuts\\fail2.mve", sample_movie("setting out", 2, 500));
    set.master.add("text\\english\\cuts\\intro.SVE", std::string("1:A movie made in code\n3:with its own sound\n"));
}

} // namespace drovane::sample
