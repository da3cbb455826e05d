// The files today's start-up reads: the two archives with the colour table, the text and interface
// fonts and the splash pictures, and "d1_res.ini" beside them.
#include <algorithm>
#include <cstdio>
#include <string>

#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/config_writer.h"
#include "support/message_writer.h"
#include "support/palette_writer.h"

namespace drovane::sample {

namespace {

constexpr int kSplashWidth = 640;
constexpr int kSplashHeight = 480;
constexpr int kSplashHeaderSize = 10;

// Splash palette: a 64-step background ramp from 1 on, then the text colours.
constexpr uint8_t kRampFirst = 1;
constexpr int kRampSteps = 64;
constexpr uint8_t kInk = 200;
constexpr uint8_t kShadow = 201;
constexpr uint8_t kAccent = 202;

struct SplashLook {
    uint8_t top[3];     // 6-bit colour of the first row
    uint8_t bottom[3];  // and of the last
    uint8_t accent[3];
};

// A picture in the splash layout: header, 256 six-bit colours, 640 x 480 pixels.
std::vector<uint8_t> splash_file(int index, const SplashLook& look)
{
    test::PaletteBytes palette(768, 0);
    auto set = [&](int entry, int r, int g, int b) {
        palette[entry * 3] = static_cast<uint8_t>(r);
        palette[entry * 3 + 1] = static_cast<uint8_t>(g);
        palette[entry * 3 + 2] = static_cast<uint8_t>(b);
    };
    for (int i = 0; i < kRampSteps; i++) {
        int c[3];
        for (int k = 0; k < 3; k++) {
            c[k] = look.top[k] + (look.bottom[k] - look.top[k]) * i / (kRampSteps - 1);
        }
        set(kRampFirst + i, c[0], c[1], c[2]);
    }
    set(kInk, 60, 60, 56);
    set(kShadow, 4, 4, 6);
    set(kAccent, look.accent[0], look.accent[1], look.accent[2]);

    Picture picture(kSplashWidth, kSplashHeight, 0);
    for (int y = 0; y < kSplashHeight; y++) {
        picture.fill_rect(0, y, kSplashWidth, 1, static_cast<uint8_t>(kRampFirst + y * kRampSteps / kSplashHeight));
    }
    // A frame in the accent colour, inset from the edges.
    picture.fill_rect(16, 16, kSplashWidth - 32, 4, kAccent);
    picture.fill_rect(16, kSplashHeight - 20, kSplashWidth - 32, 4, kAccent);
    picture.fill_rect(16, 16, 4, kSplashHeight - 32, kAccent);
    picture.fill_rect(kSplashWidth - 20, 16, 4, kSplashHeight - 32, kAccent);

    auto centred = [&](const std::string& text, int y, int scale, uint8_t color) {
        int x = (kSplashWidth - Picture::text_width(text, scale)) / 2;
        picture.text(x + scale / 2 + 1, y + scale / 2 + 1, text, scale, kShadow);
        picture.text(x, y, text, scale, color);
    };
    centred("DROVANE", 150, 12, kInk);
    centred("SAMPLE DATA", 250, 4, kAccent);
    char caption[32];
    std::snprintf(caption, sizeof(caption), "SPLASH %d", index);
    centred(caption, 420, 2, kInk);

    std::vector<uint8_t> bytes(kSplashHeaderSize + palette.size() + picture.pixels.size(), 0);
    std::copy(palette.begin(), palette.end(), bytes.begin() + kSplashHeaderSize);
    std::copy(picture.pixels.begin(), picture.pixels.end(), bytes.begin() + kSplashHeaderSize + 768);
    return bytes;
}

} // namespace

void sample_add_base(SampleSet& set)
{
    // The window system's colours; the loader computes the mixing tables of the short form. The table keeps every
    // colour off the entries the colour cycle turns, or a highlight would darken and flicker in play.
    test::PaletteBytes palette = test::sample_palette();
    set.master.add("COLOR.PAL", test::color_table_file(palette, test::steady_color_table(palette)),
                   test::MemberForm::Lzss);

    // Text fonts 0 to 4 and interface fonts 100 to 104, in a few sizes of the same alphabet; font 101, the
    // screens' small print, in the compact form their layouts are drawn for.
    const int text_scales[] = {2, 1, 2, 3, 2};
    const int interface_scales[] = {2, 2, 3, 2, 3};
    for (int i = 0; i < 5; i++) {
        char name[32];
        std::snprintf(name, sizeof(name), "FONT%d.FON", i);
        set.master.add(name, test::font_file(sample_text_font(text_scales[i])));
        std::snprintf(name, sizeof(name), "FONT%d.AAF", i);
        set.master.add(name, test::aaf_file(i == 1 ? sample_small_interface_font(7)
                                                   : sample_interface_font(interface_scales[i], 7)));
    }

    // Two pictures, so the stored splash index visibly moves on from run to run.
    const SplashLook looks[] = {
        {{2, 6, 16}, {6, 30, 34}, {62, 44, 10}},
        {{14, 2, 6}, {34, 12, 30}, {20, 56, 40}},
    };
    for (int i = 0; i < 2; i++) {
        char name[64];
        std::snprintf(name, sizeof(name), "ART\\SPLASH\\SPLASH%d.RIX", i);
        set.master.add(name, splash_file(i, looks[i]), test::MemberForm::Lzss);
    }

    // A short bad-word list for the language filter ("misc.msg" comes with the shell).
    set.master.add("DATA\\BADWORDS.TXT", std::string("darn\nheck\n"));

    // The critter archive must open; the art that goes in it comes with the art layer.
    set.critter.add("README.TXT", std::string("Critter art of the sample data set.\n"));

    // A window the size of the logical screen rather than the whole display.
    sample_add_loose(set, "d1_res.ini",
                     test::config_text({{"MAIN",
                                         {{"SCR_WIDTH", "640"},
                                          {"SCR_HEIGHT", "480"},
                                          {"WINDOWED", "1"},
                                          {"SCALE_2X", "0"}}}}));
}

} // namespace drovane::sample
