// The system palette on screen: gamma, ranges and fades, seen through the screen surface's palette.
#include "plib/color/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform.h"
#include "plib/vxw/vxw95.h"
#include "support/scratch.h"
#include "game/shell/game.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Every frame of a fade ends in a throttle, which sleeps on this delay: each call is one frame.
std::vector<std::vector<unsigned char>> frames;
// Lives outside the fixture so that the capture-free callback can reach it.
int fade_callbacks = 0;

// Time stands still, so the throttle sees no time pass after a frame and asks for its delay each
// time; a moving clock could skip a sleep and lose a captured frame.
uint32_t frozenTick()
{
    return 1000;
}

// Copies the palette, because the next fade step overwrites the same buffer.
void captureFrame(uint32_t)
{
    unsigned char* shown = VXW95_GetPalette();
    frames.emplace_back(shown, shown + 768);
}

// Runs the colour module against a real 640x480 windowed screen with a fake clock. The screen and
// the gamma outlive a single test, so both are set up and put back around each one.
class SystemPalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        cwd = std::make_unique<ScopedCwd>(dir.path());
        game_register_platform_hooks();
        ASSERT_TRUE(write_file(dir.join("d1_res.ini"), std::string("[MAIN]\nWINDOWED=1\n")));
        ASSERT_EQ(0, init_mode_640_480());
        // Installed after the platform hooks and the mode start, and the frame list is cleared
        // right after, so a test sees only its own frames.
        platform_set_clock(frozenTick, captureFrame);
        frames.clear();
        fade_callbacks = 0;
        colorGamma(1.0);
    }

    void TearDown() override
    {
        colorGamma(1.0);
        VXW95_close_window();
        // Ends the directory change while the scratch directory still exists.
        cwd.reset();
    }

    static std::vector<unsigned char> filled(unsigned char value) { return std::vector<unsigned char>(768, value); }

    // Entry i is a grey of level i % 64, so for the first 64 entries the index equals the stored
    // component.
    static std::vector<unsigned char> ramp()
    {
        std::vector<unsigned char> p(768);
        for (int i = 0; i < 256; i++) {
            p[i * 3] = p[i * 3 + 1] = p[i * 3 + 2] = static_cast<unsigned char>(i % 64);
        }
        return p;
    }

    static std::vector<unsigned char> shown() { return std::vector<unsigned char>(VXW95_GetPalette(), VXW95_GetPalette() + 768); }

    ScratchDir dir;
    std::unique_ptr<ScopedCwd> cwd;
};

TEST_F(SystemPalette, GammaMapsWhatIsSentNotWhatIsStored)
{
    std::vector<unsigned char> p = ramp();
    setSystemPalette(p.data());
    EXPECT_EQ(p, shown());

    colorGamma(1.1);
    EXPECT_DOUBLE_EQ(1.1, colorGetGamma());
    std::vector<unsigned char> s = shown();
    EXPECT_EQ(0, s[0]);
    EXPECT_EQ(1, s[1 * 3]);
    // A component is raised to the gamma, truncated and capped at 63: 40 to the power 1.1 is about
    // 57.8 and gives 57, 43 gives 62, and 44 is already past the cap.
    EXPECT_EQ(57, s[40 * 3]);
    EXPECT_EQ(62, s[43 * 3 + 1]);
    for (int i = 44; i < 64; i++) {
        EXPECT_EQ(63, s[i * 3 + 2]) << i;
    }
    // The stored palette stays unmapped; otherwise each gamma change would build on the one
    // before.
    EXPECT_EQ(0, memcmp(p.data(), getSystemPalette(), 768));

    colorGamma(2.0);
    // 7 squared is 49 on screen, while the stored entry read back below is still 7.
    EXPECT_EQ(49, shown()[7 * 3]);
    EXPECT_EQ(0, memcmp(p.data(), getSystemPalette(), 768));
    unsigned char r, g, b;
    getSystemPaletteEntry(7, &r, &g, &b);
    EXPECT_EQ(7, r);

    colorGamma(1.0);
    EXPECT_EQ(p, shown());
}

TEST_F(SystemPalette, OddGammaValuesStayInRange)
{
    std::vector<unsigned char> p = ramp();
    setSystemPalette(p.data());
    // NaN leaves the picture as it was at gamma 1.0.
    colorGamma(std::nan(""));
    EXPECT_EQ(p, shown());
    colorGamma(-1.0);
    std::vector<unsigned char> s = shown();
    // With gamma -1, 0 becomes infinite and is capped to 63, 1 stays 1, and 2 becomes 0.5, which
    // truncates to 0.
    EXPECT_EQ(63, s[0]);
    EXPECT_EQ(1, s[3]);
    EXPECT_EQ(0, s[2 * 3]);
    colorGamma(INFINITY);
    EXPECT_EQ(63, shown()[2 * 3]);
    // Stored components above 63 are sent as 63.
    colorGamma(1.0);
    std::vector<unsigned char> bright = filled(200);
    setSystemPalette(bright.data());
    EXPECT_EQ(filled(63), shown());
}

TEST_F(SystemPalette, EntriesSendOnlyTheirRange)
{
    std::vector<unsigned char> ten = filled(10);
    // Written straight to the screen, past the colour module. Were more than the requested range
    // sent, these tens would be overwritten.
    VXW95_SetPalette(ten.data());
    unsigned char entry[3] = {1, 2, 3};
    setSystemPaletteEntries(entry, 5, 5);
    std::vector<unsigned char> s = shown();
    std::vector<unsigned char> expected = ten;
    // Entry 5 starts at byte 5 * 3 = 15.
    expected[15] = 1;
    expected[16] = 2;
    expected[17] = 3;
    EXPECT_EQ(expected, s);
    EXPECT_EQ(2, getSystemPalette()[16]);

    std::vector<unsigned char> last(6, 33);
    // The end index is inclusive, so two entries take six bytes and byte 767 is the last one of
    // entry 255.
    setSystemPaletteEntries(last.data(), 254, 255);
    EXPECT_EQ(33, shown()[767]);

    // Backwards or out-of-range ranges are refused.
    std::vector<unsigned char> big = filled(50);
    setSystemPaletteEntries(big.data(), 9, 8);
    setSystemPaletteEntries(big.data(), 250, 256);
    setSystemPaletteEntries(big.data(), -1, 3);
    EXPECT_EQ(33, shown()[767]);
    EXPECT_EQ(10, shown()[0]);
}

TEST_F(SystemPalette, FadesShowEachStepThenTheTarget)
{
    struct Case {
        unsigned char from, to;
        int steps;
        std::vector<unsigned char> expected;
    };
    // A fade of n steps shows n + 1 frames, from the start palette to the exact target. The change
    // is truncated, not the result: 63 to 0 at half way is 63 - 31 = 32. With zero or negative
    // steps only the target is shown.
    const Case cases[] = {
        {0, 63, 2, {0, 31, 63}},
        {63, 0, 2, {63, 32, 0}},
        {63, 0, 4, {63, 48, 32, 16, 0}},
        {10, 40, 0, {40}},
        {10, 40, -3, {40}},
        {20, 20, 3, {20, 20, 20, 20}},
    };
    for (const Case& c : cases) {
        frames.clear();
        std::vector<unsigned char> from = filled(c.from), to = filled(c.to);
        fadeSystemPalette(from.data(), to.data(), c.steps);
        ASSERT_EQ(c.expected.size(), frames.size()) << int(c.from) << "->" << int(c.to) << " in " << c.steps;
        for (size_t i = 0; i < frames.size(); i++) {
            EXPECT_EQ(filled(c.expected[i]), frames[i]) << "frame " << i << " of " << c.steps;
        }
        // The target also becomes the stored system palette, not just the picture.
        EXPECT_EQ(to, std::vector<unsigned char>(getSystemPalette(), getSystemPalette() + 768));
    }
}

TEST_F(SystemPalette, FadeFromTheSystemPaletteItself)
{
    std::vector<unsigned char> white = filled(63), black = filled(0);
    setSystemPalette(white.data());
    // The start palette is the very buffer the fade updates. If it were read again after each
    // step, frame 2 would come from 48 and show 24 instead of 32.
    fadeSystemPalette(getSystemPalette(), black.data(), 4);
    ASSERT_EQ(5u, frames.size());
    EXPECT_EQ(filled(32), frames[2]);
    EXPECT_EQ(filled(16), frames[3]);
}

TEST_F(SystemPalette, FadeCallbackEvery128Steps)
{
    colorSetFadeBkFunc([] { fade_callbacks++; });
    std::vector<unsigned char> a = filled(0), b = filled(63);
    fadeSystemPalette(a.data(), b.data(), 200);
    // Consistent with a call at step 0 and one at step 128. 129 steps also reach step 128, while a
    // fade without steps makes no call.
    EXPECT_EQ(2, fade_callbacks);
    EXPECT_EQ(201u, frames.size());
    fade_callbacks = 0;
    fadeSystemPalette(a.data(), b.data(), 129);
    EXPECT_EQ(2, fade_callbacks);
    fade_callbacks = 0;
    fadeSystemPalette(a.data(), b.data(), 0);
    EXPECT_EQ(0, fade_callbacks);
}

TEST_F(SystemPalette, BlackAndAGammaFadeThroughTheTable)
{
    std::vector<unsigned char> p = ramp();
    setSystemPalette(p.data());
    setBlackSystemPalette();
    EXPECT_EQ(filled(0), shown());
    EXPECT_EQ(filled(0), std::vector<unsigned char>(getSystemPalette(), getSystemPalette() + 768));

    colorGamma(2.0);
    std::vector<unsigned char> seven = filled(7);
    fadeSystemPalette(seven.data(), seven.data(), 1);
    ASSERT_EQ(2u, frames.size());
    // The fade stays at 7 throughout, so the 49 comes from the gamma mapping, which applies to
    // fade frames as well.
    EXPECT_EQ(filled(49), frames[0]);
}

} // namespace
