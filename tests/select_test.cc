// The character selection screen on the sample data set, and the game keys that need the game up: the
// rows and their wrap-around, the panel's face and story, the results, and the quit keys.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "compat.h"
#include "game/base/message.h"
#include "game/base/game_shared.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/select.h"
#include "game/sound/moviefx.h"
#include "game/world/cycle.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "support/debug_capture.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/kept_game.h"
#include "support/sample_copy.h"
#include "support/scratch.h"
#include "support/screen_shot.h"
#include "support/shell_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

class GameUp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(KeptGame::enter()); }
    static void TearDownTestSuite() { KeptGame::leave(); }
    ScopedCwd cwd{KeptGame::path()};
    InputDriver driver;
    char arg0[8] = "drovane";
    char* argv[1] = {arg0};

    void SetUp() override
    {
        if (KeptGame::up()) {
            driver.set_time(KeptGame::clock);
            // No character file an earlier test damaged.
            ASSERT_TRUE(KeptGame::fresh_data());
        }
        ASSERT_EQ(KeptGame::start(argv), 0);
        game_user_wants_to_quit = 0;
    }
    void TearDown() override
    {
        game_user_wants_to_quit = 0;
        // The next test's clock starts a minute after this one's stopped.
        KeptGame::clock = driver.now() + 60000;
    }

    // Runs the screen over the scripted passes; the names of the characters the player object took.
    int select(const std::function<void(InputScript&)>& script)
    {
        InputScript steps(driver);
        script(steps);
        int result = select_character();
        EXPECT_EQ(steps.overruns(), 0);
        return result;
    }
};

std::string player_name()
{
    return obj_dude != nullptr ? object_name(obj_dude) : "";
}

// Pixels of the story's column (x 420 on, y 40 to the window's foot) whose ink differs from the lines drawn from
// (420, 40), 220 pixels wide, one text height apart, while a line's top is at most 259.
int story_ink_mismatch(const std::vector<unsigned char>& shot, const std::vector<std::string>& lines)
{
    if (shot.size() != 640u * 480u) {
        return -1;
    }
    int old_font = text_curr();
    text_font(101);
    int ink = colorTable[0x3E0];
    std::vector<unsigned char> drawn(640 * 480, ink == 0 ? 1 : 0);
    int y = 40;
    for (size_t i = 0; i < lines.size() && y <= 259; i++, y += text_height()) {
        text_to_buf(drawn.data() + y * 640 + 420, lines[i].c_str(), 220, 640, ink);
    }
    text_font(old_font);
    int wrong = 0;
    for (int row = 40; row < 480; row++) {
        for (int x = 420; x < 640; x++) {
            wrong += (shot[row * 640 + x] == ink) != (drawn[row * 640 + x] == ink) ? 1 : 0;
        }
    }
    return wrong;
}

TEST_F(GameUp, RowsWrapBothWaysAndTakeKeepsTheShownCharacter)
{
    std::vector<std::string> names;
    auto note = [&] { names.push_back(player_name()); };
    int result = select([&](InputScript& s) {
        s.then(note)
            .code(500).idle().then(note)   // previous from the first row: the third
            .code(501).idle().then(note)   // next: the first again
            .code(KEY_CODE_RIGHT).idle().then(note)
            .code(KEY_CODE_RIGHT).idle().then(note)
            .code(KEY_CODE_RIGHT).idle().then(note)  // next from the third: the first
            .code(KEY_CODE_LEFT).idle().then(note)
            .code('t');
    });
    EXPECT_EQ(result, 2);
    const char* a = SHELL_PREMADES[0].name;
    const char* b = SHELL_PREMADES[1].name;
    const char* c = SHELL_PREMADES[2].name;
    EXPECT_EQ(names, (std::vector<std::string>{a, c, a, b, c, a, c}));
    EXPECT_EQ(player_name(), c);
    EXPECT_EQ(premade_index, 2);
}

TEST_F(GameUp, ResultsOfTheKeys)
{
    struct Case {
        int code;
        int result;
    } cases[] = {{27, 3}, {'b', 3}, {'B', 3}, {'T', 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(select([&](InputScript& s) { s.code(c.code); }), c.result);
    }
    // A quit request (the quit box's yes) ends the screen with 0.
    EXPECT_EQ(select([&](InputScript& s) { s.then([] { game_user_wants_to_quit = 2; }).idle(); }), 0);
    game_user_wants_to_quit = 0;
    // Cancelling the editor (its first pass reads the Escape) stays on the screen with the shown row's character loaded again.
    std::string after;
    EXPECT_EQ(select([&](InputScript& s) {
        s.code(501).idle().code('c').code(27).idle().then([&] { after = player_name(); }).code(27);
    }), 3);
    EXPECT_EQ(after, SHELL_PREMADES[1].name);
}

// The face with every odd row blanked (the panel shows through), its bottom centre at (150, 240); the story
// from (420, 40) one line a text height.
TEST_F(GameUp, PanelDrawsTheFaceAndTheStory)
{
    int face_row = -1;
    int blank_row = -1;
    int story_pixels = 0;
    int below_story = 0;
    std::vector<unsigned char> shot;
    select([&](InputScript& s) {
        s.idle().then([&] {
            int win = win_get_top_win(320, 240);
            const unsigned char* buffer = win_get_buf(win);
            shot.assign(buffer, buffer + 640 * 480);
            // The sample face's hair covers its rows 6 to 38 at its centre column (x 50 of 100).
            face_row = buffer[(240 - 120 + 20) * 640 + 150];
            blank_row = buffer[(240 - 120 + 21) * 640 + 150];
            for (int y = 40; y < 60; y++) {
                for (int x = 420; x < 600; x++) {
                    story_pixels += buffer[y * 640 + x] == buffer[30 * 640 + 40] ? 0 : 1;
                }
            }
            for (int x = 420; x < 600; x++) {
                below_story += buffer[300 * 640 + x] == buffer[30 * 640 + 40] ? 0 : 1;
            }
        });
        keep_shot(s, "select");
        s.code(27);
    });
    EXPECT_NE(face_row, blank_row);
    EXPECT_EQ(blank_row, 6);  // the panel's own colour
    EXPECT_GT(story_pixels, 50);
    EXPECT_EQ(below_story, 0);

    // Every line of the story in its place, down to the window's foot.
    std::vector<std::string> lines;
    std::string story = shell_biography_text(SHELL_PREMADES[0]);
    for (size_t start = 0; start < story.size();) {
        size_t end = story.find('\n', start);
        lines.push_back(story.substr(start, end - start));
        start = end == std::string::npos ? story.size() : end + 1;
    }
    EXPECT_GT(lines.size(), 3u);
    EXPECT_EQ(story_ink_mismatch(shot, lines), 0);
}

// A story of the patch folder as the screen reads it: pieces of at most 255 bytes, without their line ends, and
// only the lines whose top is at most 259.
TEST_F(GameUp, TheStoryIsReadInPiecesAndStopsAtTheColumnsFoot)
{
    std::string file = std::string(270, 'i') + "\r\na:b\n\n";
    std::vector<std::string> lines = {std::string(255, 'i'), std::string(15, 'i'), "a:b", ""};
    for (int i = 0; i < 40; i++) {
        file += "line " + std::to_string(i) + "\n";
        lines.push_back("line " + std::to_string(i));
    }
    ASSERT_TRUE(write_file("data/premade/combat.bio", std::vector<uint8_t>(file.begin(), file.end())));
    ASSERT_EQ(db_reset_hash_tables(), 0);
    std::vector<unsigned char> shot;
    select([&](InputScript& s) {
        s.idle().then([&] {
            const unsigned char* buffer = win_get_buf(win_get_top_win(320, 240));
            shot.assign(buffer, buffer + 640 * 480);
        });
        s.code(27);
    });
    EXPECT_EQ(story_ink_mismatch(shot, lines), 0);
}

// Each ready-made character's story, as the screen reads it from the set, is its own few sentences of the
// game's world (the post, the tower, the mill, the hills...), naming the character, each line inside the panel's
// column: no stand-in sentence about the map or the drawing.
TEST_F(GameUp, EveryStoryTellsOfTheWorldInLinesThatFit)
{
    const char* const world[] = {"post", "guard", "founder", "tower", "keeper", "mill", "hills", "raiders", "road", "river"};
    const char* const stand_in[] = {"sample", "test", "story", "drawn", "map"};
    std::vector<std::string> stories;
    int old_font = text_curr();
    text_font(101);
    for (const PremadeSpec& premade : SHELL_PREMADES) {
        SCOPED_TRACE(premade.row);
        std::string path = std::string("premade\\") + premade.row + ".bio";
        DB_FILE* stream = db_fopen(path.c_str(), "rt");
        ASSERT_NE(stream, nullptr);
        std::vector<std::string> lines;
        char line[256];
        while (db_fgets(line, sizeof(line), stream) != nullptr) {
            std::string text = line;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
                text.pop_back();
            }
            lines.push_back(text);
        }
        db_fclose(stream);
        ASSERT_GE(lines.size(), 4u);
        // Lines from y 40 to 259, one text height apart.
        EXPECT_LE(static_cast<int>(lines.size()) * text_height(), 259 - 40 + 1);
        std::string story;
        for (const std::string& text : lines) {
            EXPECT_LE(text_width(text.c_str()), 220) << text;
            story += (story.empty() ? "" : " ") + text;
        }
        EXPECT_EQ(story.rfind(premade.name, 0), 0u) << story;
        EXPECT_EQ(story.back(), '.') << story;
        std::string lower = story;
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        int places = 0;
        for (const char* word : world) {
            places += lower.find(word) != std::string::npos ? 1 : 0;
        }
        EXPECT_GE(places, 3) << story;
        for (const char* word : stand_in) {
            EXPECT_EQ(lower.find(word), std::string::npos) << word << " in: " << story;
        }
        for (const std::string& other : stories) {
            EXPECT_NE(story.substr(std::strlen(premade.name)), other.substr(other.find(' '))) << story;
        }
        stories.push_back(story);
    }
    text_font(old_font);
}

// The screen holds still while the palette's cycled entries turn: no pixel of the window, face or title, of
// any row uses an entry the colour cycle rewrites, so each face keeps its colours from view to view.
TEST_F(GameUp, NoPixelOfTheScreenTakesAColourTheCycleTurns)
{
    int checked = 0;
    select([&](InputScript& s) {
        for (int row = 0; row < 3; row++) {
            s.idle().then([&] {
                // The entries the cycle changes over a few seconds of its timers.
                std::vector<unsigned char> before(getSystemPalette(), getSystemPalette() + 768);
                bool cycled[256] = {};
                for (int i = 0; i < 40; i++) {
                    driver.advance(250);
                    cycle_colors();
                    const unsigned char* now = getSystemPalette();
                    for (int e = 0; e < 256; e++) {
                        cycled[e] = cycled[e] || std::memcmp(&before[e * 3], now + e * 3, 3) != 0;
                    }
                }
                ASSERT_TRUE(cycled[254]) << "the cycle ran";
                int win = win_get_top_win(320, 240);
                const unsigned char* buffer = win_get_buf(win);
                int moving = 0;
                for (int i = 0; i < 640 * 480; i++) {
                    moving += cycled[buffer[i]] ? 1 : 0;
                }
                EXPECT_EQ(moving, 0) << "row " << premade_index;
                checked++;
            });
            s.code(501);
        }
        s.idle().code(27);
    });
    EXPECT_EQ(checked, 3);
}

// A damaged ready-made character file: the row shows its face and caption and the load error in the name's place
// and no statistics; TAKE and MODIFY refuse the reset player left behind, and the next row is taken as usual.
TEST_F(GameUp, ADamagedCharacterFileIsNamedAndCannotBeTaken)
{
    DB_FILE* in = db_fopen("premade\\combat.gcd", "rb");
    ASSERT_NE(in, nullptr);
    std::vector<uint8_t> good(static_cast<size_t>(db_filelength(in)));
    ASSERT_EQ(db_fread(good.data(), 1, good.size(), in), good.size());
    db_fclose(in);
    std::vector<uint8_t> strong = good;
    strong[4 + 3] = 11;  // strength 11, past its limit of 10
    std::vector<uint8_t> cut(good.begin(), good.begin() + 200);
    for (const std::vector<uint8_t>& damaged : {strong, cut}) {
        SCOPED_TRACE(damaged.size());
        ASSERT_TRUE(write_file("data/premade/combat.gcd", damaged));
        ASSERT_EQ(db_reset_hash_tables(), 0);
        int name_pixels = 0;
        int stat_pixels = 0;
        std::string first;
        int result = select([&](InputScript& s) {
            s.idle().then([&] {
                first = player_name();
                const unsigned char* buffer = win_get_buf(win_get_top_win(320, 240));
                const unsigned char panel = buffer[30 * 640 + 40];
                for (int y = 40; y < 50; y++) {
                    for (int x = 160; x < 480; x++) {
                        name_pixels += buffer[y * 640 + x] != panel ? 1 : 0;
                    }
                }
                for (int y = 70; y < 200; y++) {
                    for (int x = 200; x < 400; x++) {
                        stat_pixels += buffer[y * 640 + x] != panel ? 1 : 0;
                    }
                }
            });
            keep_shot(s, "select_damaged");
            s.code('t').idle().code('m').idle().code(501).idle().code('t');
        });
        EXPECT_EQ(result, 2);
        EXPECT_GT(name_pixels, 20) << "the load error";
        EXPECT_EQ(stat_pixels, 0) << "no statistics of a reset player";
        EXPECT_NE(first, SHELL_PREMADES[0].name);
        EXPECT_EQ(player_name(), SHELL_PREMADES[1].name) << "TAKE and MODIFY did nothing on the damaged row";
        EXPECT_EQ(premade_index, 1);
    }
}

// A character file that fails to load is reported once, in the words the selection screen and the demo show; the
// next file that loads reports nothing left over from it.
TEST_F(GameUp, AFailedCharacterLoadIsReportedOnceAndNamedInTheGamesWords)
{
    ASSERT_TRUE(write_file("data/premade/combat.gcd", std::vector<uint8_t>(40, 0xFF)));
    ASSERT_EQ(db_reset_hash_tables(), 0);
    DebugCapture log;
    EXPECT_EQ(proto_dude_init("premade\\combat.gcd"), -1);
    EXPECT_NE(log.text().find("Error in proto_dude_init()"), std::string::npos) << log.text();
    log.clear();
    EXPECT_EQ(proto_dude_init("premade\\ranger.gcd"), 0);
    EXPECT_EQ(log.text().find("Error in proto_dude_init()"), std::string::npos) << log.text();
    EXPECT_EQ(player_name(), SHELL_PREMADES[1].name);

    char text[300];
    load_error_text("premade\\combat.gcd", text, sizeof(text));
    EXPECT_STREQ(text, "Could not load COMBAT.GCD!");
    // Cut to the room given, still ending in its '!'.
    char small[8];
    load_error_text("premade\\combat.gcd", small, sizeof(small));
    EXPECT_STREQ(small, "Could !");
}

// The quit keys open the quit box, and its yes ends the game; a no leaves it running.
// Without the question in "misc.msg" there is no box and no quit.
TEST_F(GameUp, QuitKeysAskAndEndTheGame)
{
    for (int code : {17, 24, 324}) {
        SCOPED_TRACE(code);
        game_user_wants_to_quit = 0;
        InputScript answer(driver);
        answer.code('y');
        EXPECT_EQ(game_handle_input(code, false), 0);
        EXPECT_EQ(game_user_wants_to_quit, 2);
        EXPECT_EQ(answer.overruns(), 0);
    }
    game_user_wants_to_quit = 0;
    {
        InputScript answer(driver);
        answer.code('n');
        EXPECT_EQ(game_quit_with_confirm(), 0);
        EXPECT_EQ(game_user_wants_to_quit, 0);
    }
    game_user_wants_to_quit = 0;
    // Without its messages the quit box is refused. The suite's game gets them back, whatever ends this test.
    struct Reload {
        ~Reload()
        {
            char path[COMPAT_MAX_PATH];
            std::snprintf(path, sizeof(path), "%s%s", msg_path, "misc.msg");
            message_load(&misc_message_file, path);
        }
    } reload;
    message_exit(&misc_message_file);
    message_init(&misc_message_file);
    EXPECT_EQ(game_quit_with_confirm(), -1);
    EXPECT_EQ(game_user_wants_to_quit, 0);
    // Keys of no binding do nothing.
    for (int code : {int('x'), int('q'), 1000}) {
        EXPECT_EQ(game_handle_input(code, false), 0);
    }
    EXPECT_EQ(game_user_wants_to_quit, 0);
}

} // namespace
