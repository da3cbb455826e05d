// Mouse cursor manager: static and animated cursors, the short way round the frame ring, stepping by the clock,
// the 32-entry cache and refused description files.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "int/datafile.h"
#include "int/memdbg.h"
#include "int/mousemgr.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/mouse.h"
#include "support/debug_capture.h"
#include "support/scratch.h"
#include "support/win_fixture.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The tests tell cursors apart by width, hot spot or load count, so a size and one fill value are
// enough of a picture.
struct Image {
    int width;
    int height;
    unsigned char first; // value of every pixel but the first (0, transparent)
};

// Keys match with case, so a name the manager passed on in capitals would not be found here.
std::map<std::string, Image> images;
// Counts calls of loadImage per name, failed ones included. Reading a name that was never asked
// for gives 0.
std::map<std::string, int> loads;
// Milliseconds. The clock stands still until a test moves it, which makes every animation step
// exact.
unsigned int now = 1000;

// Images named "*.img" come from the table; the palette maps index i to grey i.
unsigned char* loadImage(const char* name, unsigned char* pal, int* width, int* height)
{
    auto it = images.find(name);
    loads[name]++;
    if (it == images.end()) {
        return nullptr;
    }
    for (int i = 0; i < 256; i++) {
        pal[i * 3] = pal[i * 3 + 1] = pal[i * 3 + 2] = (unsigned char)i;
    }
    size_t size = (size_t)it->second.width * it->second.height;
    // The caller takes over this buffer; nothing in the tests frees it.
    unsigned char* pixels = static_cast<unsigned char*>(mymalloc(size, __FILE__, __LINE__));
    memset(pixels, it->second.first, size);
    // Needs an image of at least one pixel. The 0 here lets a test check that the transparent
    // value survives conversion.
    pixels[0] = 0;
    *width = it->second.width;
    *height = it->second.height;
    return pixels;
}

unsigned int fakeTime()
{
    return now;
}

// The tables and the clock are globals shared by all tests, so SetUp resets them. Loader and clock
// are installed before the manager starts and removed only after it has closed.
class Mousemgr : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs without a working window
        // system.
        ASSERT_EQ(sys_.init_result(), 0);
        images.clear();
        loads.clear();
        now = 1000;
        setBitmapLoadFunc(loadImage);
        mousemgrSetTimeCallback(nullptr, fakeTime);
        initMousemgr();
    }
    void TearDown() override
    {
        mousemgrClose();
        mousemgrSetTimeCallback(nullptr, nullptr);
        setBitmapLoadFunc(nullptr);
    }

    // A description file with count frames "f<i>.img" of 4 x 4, each with hot spot (i, 2i).
    void writeAnim(const std::string& name, int count, const std::string& header, int lines = -1)
    {
        std::string text = header + "\n";
        // A negative lines writes one line per frame. Fewer lines than the header's count make a
        // short list. Frame 3 gives "f3.img 3 6" and an image filled with 13.
        for (int i = 0; i < (lines < 0 ? count : lines); i++) {
            std::string frame = "f" + std::to_string(i) + ".img";
            images[frame] = Image{4, 4, (unsigned char)(10 + i)};
            text += frame + " " + std::to_string(i) + " " + std::to_string(2 * i) + "\n";
        }
        write_file(name, text);
    }

    struct Shape {
        unsigned char* buf;
        int width, height, full, hotx, hoty;
        unsigned char trans;
    };
    static Shape shape()
    {
        Shape s{};
        mouse_get_shape(&s.buf, &s.width, &s.height, &s.full, &s.hotx, &s.hoty, &s.trans);
        return s;
    }
    // Holds only for animations from writeAnim, where frame i has its hot spot at x = i.
    static int frameOf(const Shape& s) { return s.hotx; }

    static void state(int* current, int* target, int* direction)
    {
        int count;
        mousemgrGetAnimState(current, target, direction, &count);
    }

    // Built before SetUp and destroyed after TearDown, so the manager closes while the window
    // system still exists.
    WinSystem sys_;
};

} // namespace

TEST_F(Mousemgr, StaticCursorIsConvertedAndTakesTheLatestHotSpotWithoutReloading)
{
    images["arrow.img"] = Image{5, 3, 7};
    ASSERT_EQ(mouseSetMouseShape("arrow.img", 1, 2), 1);
    Shape s = shape();
    EXPECT_EQ(s.width, 5);
    EXPECT_EQ(s.height, 3);
    EXPECT_EQ(s.full, 5);
    EXPECT_EQ(s.hotx, 1);
    EXPECT_EQ(s.hoty, 2);
    EXPECT_EQ(s.trans, 0);
    // The expected bytes go through the same conversion and palette as the cursor, so no converted
    // colour is written down here.
    unsigned char expected[15];
    memset(expected, 7, sizeof(expected));
    expected[0] = 0;
    datafileConvertData(expected, datafileGetPalette(), 5, 3);
    EXPECT_EQ(memcmp(s.buf, expected, sizeof(expected)), 0);
    EXPECT_EQ(s.buf[0], 0);

    // Capitals find the entry stored in lower case: the hot spot changes, the load count does not.
    ASSERT_EQ(mouseSetMouseShape("ARROW.IMG", 3, 4), 1);
    EXPECT_EQ(shape().hotx, 3);
    EXPECT_EQ(shape().hoty, 4);
    EXPECT_EQ(loads["arrow.img"], 1);
    // By name the cursor keeps the hot spot it was first stored with.
    ASSERT_EQ(mouseSetMousePointer("arrow.img"), 1);
    EXPECT_EQ(shape().hotx, 1);

    EXPECT_EQ(mouseSetMouseShape("none.img", 0, 0), 0) << "a missing image is a failure";
    // Each name is given a loadable image, so the failure comes from the name itself, and the zero
    // count shows that the loader was never called.
    for (const char* name : {"@/etc/x.img", "..\\x.img", "/x.img"}) {
        images[name] = Image{2, 2, 1};
        EXPECT_EQ(mouseSetMouseShape(name, 0, 0), 0) << name;
        EXPECT_EQ(loads[name], 0) << name;
    }
}

TEST_F(Mousemgr, AnimationStepsOneFramePerPeriodTowardItsTarget)
{
    // A turn of 2 seconds over 4 frames gives 500 ms a frame. The keyword is accepted in capitals
    // too.
    writeAnim("spin.ani", 4, "ANIM 4 2.0");
    ASSERT_EQ(mouseSetFrame("spin.ani", 2), 1);
    EXPECT_TRUE(mousemgrAnimating());
    int current, target, direction;
    state(&current, &target, &direction);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(target, 2);
    EXPECT_EQ(direction, -1) << "a target at half the count or above turns backwards";
    EXPECT_EQ(frameOf(shape()), 0);

    mousemgrUpdate(); // due at once: 0 -> 3
    EXPECT_EQ(frameOf(shape()), 3);
    EXPECT_EQ(shape().hoty, 6);
    // The last step was at 1000, so 499 ms have passed and the frame must stay; at 1500 the period
    // is full.
    now = 1499;
    mousemgrUpdate();
    EXPECT_EQ(frameOf(shape()), 3);
    now = 1500;
    mousemgrUpdate();
    EXPECT_EQ(frameOf(shape()), 2);
    now = 2000;
    mousemgrUpdate();
    EXPECT_EQ(frameOf(shape()), 2) << "the target holds";
}

TEST_F(Mousemgr, NewTargetsTurnTheShortWayRound)
{
    // 8 seconds over 8 frames: one step for each 1000 ms.
    writeAnim("ring.ani", 8, "anim 8 8.0");
    // Walks the current frame to c and aims at t; returns the direction chosen.
    auto aim = [](int c, int t) {
        EXPECT_EQ(mouseSetFrame("ring.ani", c), 1);
        // Eight periods are more than enough, since the short way round takes four steps at most.
        for (int i = 0; i < 8; i++) {
            now += 1000;
            mousemgrUpdate();
        }
        EXPECT_EQ(frameOf(shape()), c);
        EXPECT_EQ(mouseSetFrame("ring.ani", t), 1);
        int current, target, direction;
        state(&current, &target, &direction);
        return direction;
    };
    // Going up from 1 to 6 takes five steps, going down through 0 takes three.
    EXPECT_EQ(aim(1, 6), -1);
    EXPECT_EQ(aim(1, 5), -1) << "four steps either way";
    // Also four steps either way, but with the target below the current frame the tie goes
    // forwards, through 7 and 0.
    EXPECT_EQ(aim(5, 1), 1);
    EXPECT_EQ(aim(3, 3), 1);
    EXPECT_EQ(aim(6, 0), 1);
    EXPECT_EQ(aim(0, 7), -1);
    EXPECT_EQ(loads["f0.img"], 1) << "a cached animation is not read again";
}

TEST_F(Mousemgr, PointerByNameStartsAtFrameZeroAndMouNamesAreImages)
{
    writeAnim("busy.ani", 3, "anim 3 1.0");
    ASSERT_EQ(mouseSetMousePointer("busy.ani"), 1);
    EXPECT_TRUE(mousemgrAnimating());
    EXPECT_EQ(frameOf(shape()), 0);

    images["hand.mou"] = Image{3, 3, 2};
    ASSERT_EQ(mouseSetMousePointer("hand.mou"), 1);
    EXPECT_FALSE(mousemgrAnimating());
    EXPECT_EQ(shape().hotx, 0);
    EXPECT_EQ(shape().width, 3);

    // A cached animation by name again: frame 0, animating.
    ASSERT_EQ(mouseSetMousePointer("busy.ani"), 1);
    EXPECT_TRUE(mousemgrAnimating());
}

TEST_F(Mousemgr, BadDescriptionsAreRefusedAndReported)
{
    struct Case {
        const char* what;
        int count;
        std::string header;
        int lines;
        const char* log;
    };
    // The log texts are searched for as substrings, so the leading digits of a turn time are
    // enough.
    Case cases[] = {
        {"no frames", 0, "anim 0 1.0", 0, "Bad frame count 0"},
        {"too many", 128, "anim 128 1.0", 1, "Bad frame count 128"},
        {"negative", -3, "anim -3 1.0", 0, "Bad frame count -3"},
        {"a turn of ages", 1, "anim 1 20444444444444000", 1, "Bad turn time 2044444"},
        {"a turn just past an hour", 1, "anim 1 3600.5", 1, "Bad turn time 3600"},
        {"short list", 3, "anim 3 1.0", 2, "Not enough frames in bad.ani, got 2, needed 3"},
        {"no blank", 2, "anim", 2, ""},
        {"not anim", 2, "stat 2 1.0", 2, ""},
    };
    // Two pixels wide, while the frames of writeAnim are four, so the width shows which cursor is
    // on screen.
    images["keep.img"] = Image{2, 2, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(mouseSetMouseShape("keep.img", 1, 1), 1);
        // Every case rewrites the same file name, so a refused description must not stay in the
        // cache and answer for the next one.
        writeAnim("bad.ani", c.count, c.header, c.lines);
        DebugCapture capture;
        EXPECT_EQ(mouseSetFrame("bad.ani", 0), 0);
        EXPECT_EQ(mouseSetMousePointer("bad.ani"), 0);
        EXPECT_NE(capture.text().find(c.log), std::string::npos) << capture.text();
        EXPECT_FALSE(mousemgrAnimating());
        EXPECT_EQ(shape().width, 2) << "the cursor shown stays";
    }

    // A frame that does not load, an unsafe frame name, or frames of two sizes refuse the cursor.
    write_file("gone.ani", std::string("anim 2 1.0\nf0.img 0 0\nmissing.img 0 0\n"));
    images["f0.img"] = Image{4, 4, 1};
    EXPECT_EQ(mouseSetFrame("gone.ani", 0), 0);
    // The image could be loaded under this name, so the zero count below proves that the name was
    // refused first.
    images["@/tmp/f1.img"] = Image{4, 4, 1};
    write_file("host.ani", std::string("anim 2 1.0\nf0.img 0 0\n@/tmp/f1.img 0 0\n"));
    EXPECT_EQ(mouseSetFrame("host.ani", 0), 0);
    EXPECT_EQ(loads["@/tmp/f1.img"], 0);
    images["big.img"] = Image{8, 8, 1};
    write_file("mixed.ani", std::string("anim 2 1.0\nf0.img 0 0\nbig.img 0 0\n"));
    EXPECT_EQ(mouseSetFrame("mixed.ani", 0), 0);

    DebugCapture capture;
    EXPECT_EQ(mouseSetMousePointer("nothing.ani"), 0);
    EXPECT_EQ(mouseSetFrame("nothing.ani", 0), 0);
    EXPECT_NE(capture.text().find("Can't find nothing.ani\n"), std::string::npos);
    EXPECT_NE(capture.text().find("mouseSetFrame: couldn't find nothing.ani\n"), std::string::npos);
}

TEST_F(Mousemgr, TheThirtyThirdCursorReplacesTheFirstInsertedEvenIfJustUsed)
{
    // One image more than the cache holds: c0 to c32.
    for (int i = 0; i <= MOUSEMGR_CACHE_SIZE; i++) {
        images["c" + std::to_string(i) + ".img"] = Image{2, 2, (unsigned char)i};
    }
    for (int i = 0; i < MOUSEMGR_CACHE_SIZE; i++) {
        ASSERT_EQ(mouseSetMouseShape(("c" + std::to_string(i) + ".img").c_str(), 0, 0), 1);
    }
    // Uses c0 once more. A cache that dropped the least recently used entry would now give up c1
    // instead.
    ASSERT_EQ(mouseSetMouseShape("c0.img", 0, 0), 1);
    EXPECT_EQ(loads["c0.img"], 1);
    ASSERT_EQ(mouseSetMouseShape("c32.img", 0, 0), 1);
    // c1 has to be checked before c0: loading c0 again needs a place, and c1 is by then the oldest
    // entry.
    ASSERT_EQ(mouseSetMouseShape("c1.img", 0, 0), 1);
    EXPECT_EQ(loads["c1.img"], 1) << "the second inserted is still cached";
    ASSERT_EQ(mouseSetMouseShape("c0.img", 0, 0), 1);
    EXPECT_EQ(loads["c0.img"], 2) << "the first inserted was dropped";
}

TEST_F(Mousemgr, ClosingRestoresTheDefaultCursor)
{
    writeAnim("spin.ani", 2, "anim 2 1.0");
    ASSERT_EQ(mouseSetFrame("spin.ani", 1), 1);
    mousemgrClose();
    EXPECT_FALSE(mousemgrAnimating());
    Shape s = shape();
    // The animation's frames are 4 wide, so a width of 8 can't be left over from them.
    EXPECT_EQ(s.width, 8);
    EXPECT_EQ(s.hotx, 1);
    mousemgrUpdate(); // nothing current: no step, no crash
    // Works without another initMousemgr. The frame images are loaded a second time, and TearDown
    // then closes the manager again.
    EXPECT_EQ(mouseSetFrame("spin.ani", 0), 1) << "the cache was emptied: read again";
    EXPECT_EQ(loads["f0.img"], 2);
}
