// The credits and quotes screen on the sample data set: its steps, one a pixel row, the keys that end it and the
// word that does not, the explosion, lines too wide, the fonts of the two styles, and the lines a file gives.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "game/base/config.h"
#include "game/shell/credits.h"
#include "game/shell/gconfig.h"
#include "plib/color/color.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "support/shell_game.h"
#include "support/shell_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

class Credits : public ShellGame {
protected:
    // The files go to the patch directory before the game starts, which lists it once.
    static void SetUpTestSuite()
    {
        ShellGame::SetUpTestSuite();
        std::filesystem::create_directories(dir->join("data/text/english"));
        auto write = [](const char* name, const std::string& text) {
            std::ofstream(dir->join(std::string("data/text/english/") + name)) << text;
        };
        write("comment.txt", "; only a comment\n");
        write("lines.txt", "@TITLE\nNAME\n#OTHER\n");
        write("wide.txt", "@TITLE\n" + std::string(200, 'W') + "\nNAME\n");
        write("short.txt", "@TITLE\nNAME\n");
        write("title.txt", "@TITLE\n");
    }
    // The input passes the credits take (one a scroll step) when the script only waits.
    int steps(const char* file, bool quotes = false, const std::function<void(InputScript&)>& start = nullptr)
    {
        InputScript script(driver);
        if (start) {
            start(script);
        }
        for (int i = 0; i < 5000; i++) {
            script.idle();
        }
        credits(file, -1, quotes);
        EXPECT_EQ(script.overruns(), 0);
        return static_cast<int>(script.done());
    }
    static int line_height()
    {
        text_font(103);
        int h = text_height();
        text_font(104);
        return text_height() > h ? text_height() : h;
    }
};

// A line's first character gives its style and is taken off; comments are left out; a line keeps 255
// characters and the rest of a longer one does not come back as a line of its own.
TEST(CreditsLines, TheFirstCharacterGivesTheStyle)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<CreditsStyle, std::string>> lines;
    };
    const std::string wide(300, 'W');
    const Case cases[] = {
        {"empty", "", {}},
        {"only comments", "; one\r\n;two", {}},
        {"every style",
         "@TITLE\r\nNAME\n#GREY\n\n@\n;note\nLAST",
         {{CREDITS_TITLE, "TITLE"},
          {CREDITS_NAME, "NAME"},
          {CREDITS_GREY, "GREY"},
          {CREDITS_NAME, ""},
          {CREDITS_TITLE, ""},
          {CREDITS_NAME, "LAST"}}},
        {"a marker only at the start", "A@B\n #C", {{CREDITS_NAME, "A@B"}, {CREDITS_NAME, " #C"}}},
        {"an overlong line", "@" + wide + "\nNEXT\n", {{CREDITS_TITLE, wide.substr(0, 254)}, {CREDITS_NAME, "NEXT"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<CreditsStyle, std::string>> got;
        for (const CreditsLine& line :
             credits_read_lines(reinterpret_cast<const unsigned char*>(c.text.data()), c.text.size())) {
            got.emplace_back(line.style, line.text);
        }
        EXPECT_EQ(got, c.lines) << c.what;
    }
}

TEST_F(Credits, EachLineTakesARowAStepThenTheScreenEmpties)
{
    EXPECT_EQ(steps("comment.txt"), screenGetHeight());
    EXPECT_EQ(steps("lines.txt"), 3 * line_height() + screenGetHeight());
    // A line as wide as the screen is left out; the next follows without a gap.
    EXPECT_EQ(steps("wide.txt"), 2 * line_height() + screenGetHeight());
}

TEST_F(Credits, AnyKeyButTheWordEndsThem)
{
    InputScript script(driver);
    script.code('b').code('x');
    credits("short.txt", -1, false);
    EXPECT_EQ(script.done(), 2u);
    EXPECT_EQ(script.overruns(), 0);
    // A missing file shows nothing.
    InputScript none(driver);
    none.idle();
    credits("missing.txt", -1, false);
    EXPECT_EQ(none.done(), 0u);
}

// "boom" neither ends the credits nor, with violence off, shows anything; with violence on an explosion plays at
// the bottom of the screen.
TEST_F(Credits, TheWordSetsOffAnExplosionOnlyWithViolence)
{
    for (int violence : {0, 2}) {
        SCOPED_TRACE(violence);
        config_set_value(&game_config, "preferences", "violence_level", violence);
        int fire = 0;
        auto look = [&] {
            int win = win_get_top_win(screenGetWidth() / 2, screenGetHeight() - 5);
            const unsigned char* buffer = win_get_buf(win);
            int width = win_width(win);
            int bottom = win_height(win) - SHELL_EXPLOSION_SIZE / 2;
            for (int x = 0; x < width; x++) {
                fire += buffer[bottom * width + x] != colorTable[0] ? 1 : 0;
            }
        };
        int taken = steps("short.txt", false, [&](InputScript& s) { s.codes({'b', 'o', 'o', 'm'}).idle().then(look); });
        EXPECT_EQ(taken, 2 * line_height() + screenGetHeight());
        if (violence == 0) {
            EXPECT_EQ(fire, 0);
        } else {
            EXPECT_GT(fire, 0);
        }
    }
}

// The title's rows of ink once it has risen into view: font 103 in the credits, the taller 104 in the quotes.
TEST_F(Credits, QuotesSwapTheFonts)
{
    int rows[2] = {0, 0};
    for (int quotes = 0; quotes < 2; quotes++) {
        int color = colorTable[quotes ? 0x49E5 : 0x3569];
        steps("title.txt", quotes != 0, [&](InputScript& s) {
            for (int i = 0; i < line_height() + 2; i++) {
                s.idle();
            }
            s.then([&] {
                int win = win_get_top_win(screenGetWidth() / 2, screenGetHeight() / 2);
                const unsigned char* buffer = win_get_buf(win);
                int width = win_width(win);
                for (int y = 0; y < win_height(win); y++) {
                    for (int x = 0; x < width; x++) {
                        if (buffer[y * width + x] == color) {
                            rows[quotes]++;
                            break;
                        }
                    }
                }
            });
        });
    }
    text_font(103);
    int credits_rows = text_height();
    EXPECT_GT(rows[0], 0);
    EXPECT_LE(rows[0], credits_rows);
    EXPECT_GT(rows[1], rows[0]);
}

} // namespace
