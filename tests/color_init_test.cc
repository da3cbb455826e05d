// Starting the colour module once per run: "color.pal" is loaded and its palette goes on screen.
#include "plib/color/color.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "plib/vxw/vxw95.h"
#include "support/palette_writer.h"
#include "support/scratch.h"
#include "game/shell/game.h"

using namespace drovane;
using namespace drovane::test;

namespace {

std::vector<uint8_t> color_pal;
// While false, open_color acts as if the file did not exist, whatever color_pal holds.
bool have_color_pal = false;
// Counts attempts, failed ones included, so an unchanged value proves the file was not even asked
// for.
int opens = 0;

// Holds only a position, since read_color takes its bytes from color_pal; that vector must not
// change while a handle is open. open_color allocates the cursor and close_color frees it.
struct Cursor {
    size_t position;
};

void* open_color(const char* name)
{
    opens++;
    if (!have_color_pal || strcmp(name, "color.pal") != 0) {
        return nullptr;
    }
    return new Cursor{0};
}

int read_color(void* handle, void* buffer, size_t count)
{
    auto* cursor = static_cast<Cursor*>(handle);
    // Trims the request to what is left, so reading at the end of the file returns 0.
    size_t n = std::min(count, color_pal.size() - cursor->position);
    memcpy(buffer, color_pal.data() + cursor->position, n);
    cursor->position += n;
    return static_cast<int>(n);
}

int close_color(void* handle)
{
    delete static_cast<Cursor*>(handle);
    return 0;
}

// Runs in a fresh process (the program started again for this test alone), where the module has not
// started yet, whatever ran before it here.
TEST(ColorInit, AFailedFirstLoadStaysFailed)
{
    // The fast style may fork the current process, and the child would inherit a colour module
    // that another test had already started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations made in the child would not reach the parent, so the verdict travels as the
    // exit code: 0 only if both calls failed, the second one despite the file being there by then,
    // and the error names the missing table.
    EXPECT_EXIT(
        {
            have_color_pal = false;
            colorInitIO(open_color, read_color, close_color);
            bool first = initColors();
            have_color_pal = true;
            color_pal = color_table_file(test_palette());
            bool second = initColors();
            std::exit(!first && !second && strcmp(colorError(), "color: color table not found\n") == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ColorInit, LoadsOnceAndShowsThePalette)
{
    ScratchDir dir;
    ScopedCwd cwd(dir.path());
    game_register_platform_hooks();
    ASSERT_TRUE(write_file(dir.join("d1_res.ini"), std::string("[MAIN]\nWINDOWED=1\n")));
    ASSERT_EQ(0, init_mode_640_480());

    PaletteBytes palette = test_palette();
    color_pal = color_table_file(palette);
    have_color_pal = true;
    colorInitIO(open_color, read_color, close_color);

    // A gamma set beforehand is put back to 1.0 by the start, which is why the screen palette
    // below equals the file's bytes unmapped.
    colorGamma(2.0);
    ASSERT_TRUE(initColors());
    EXPECT_DOUBLE_EQ(1.0, colorGetGamma());
    EXPECT_EQ(0, memcmp(palette.data(), getColorPalette(), 768));
    EXPECT_EQ(0, memcmp(palette.data(), getSystemPalette(), 768));
    EXPECT_EQ(0, memcmp(palette.data(), VXW95_GetPalette(), 768));

    // Later calls do nothing.
    have_color_pal = false;
    // The file is gone by now, so success with no further open shows that the earlier result is
    // reused.
    int before = opens;
    EXPECT_TRUE(initColors());
    EXPECT_EQ(before, opens);
    colorsClose();
    VXW95_close_window();
}

} // namespace
