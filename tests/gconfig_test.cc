// The main configuration: defaults, the file beside the program, command-line settings and saving.
#include "game/shell/gconfig.h"

#include "platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plib/vxw/win.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Runs the main configuration through its life: defaults, then the file beside the program, then
// command-line settings, then saving. Each test works in its own scratch directory, builds a
// command line with Args, calls gconfig_init and reads the shared game_config back through get.
// Saved output is checked as text, because what is saved can differ from what is in force.
// gconfig_init refuses to run while a configuration is open, so every successful init needs a
// gconfig_exit before the next. The last test checks fatal_error through replaced platform hooks.
std::string get(const char* section, const char* key)
{
    char* value = nullptr;
    if (!config_get_string(&game_config, section, key, &value)) {
        return "<missing>";
    }
    return value;
}

// Owns the argument strings and the pointer array made from them. The pointers lead into texts, so
// they are taken only once that vector is complete, and texts must not change afterwards. The
// array has no closing null pointer; readers must go by argc.
struct Args {
    std::vector<std::string> texts;
    std::vector<char*> ptrs;
    explicit Args(std::vector<std::string> t) : texts(std::move(t))
    {
        for (std::string& s : texts) {
            ptrs.push_back(s.data());
        }
    }
    int argc() { return static_cast<int>(ptrs.size()); }
    char** argv() { return ptrs.data(); }
};

class GConfig : public ::testing::Test {
protected:
    ScratchDir dir;
    // Built from dir, so it must be declared after it; members are also destroyed in reverse
    // order, which ends cwd before the directory.
    ScopedCwd cwd{dir.path()};
    // Closes whatever a test left open, without saving. Otherwise the next test's gconfig_init
    // would be refused.
    void TearDown() override { gconfig_exit(false); }
};

TEST_F(GConfig, DefaultsAndEveryKeyWrittenAtExit)
{
    Args args({"drovane"});
    ASSERT_TRUE(gconfig_init(false, args.argc(), args.argv()));
    EXPECT_EQ(std::string(gconfig_file_name()), "drovane.cfg");

    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"system", "executable", "game"},       {"system", "master_dat", "master.dat"},
        {"system", "critter_patches", "data"},  {"system", "free_space", "20480"},
        {"system", "scroll_lock", "0"},         {"preferences", "violence_level", "3"},
        {"sound", "master_volume", "22281"},    {"sound", "music_path1", "sound\\music\\"},
        {"debug", "mode", "environment"},       {"sound", "device", "-1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get(c.section, c.key), c.value) << c.section << " " << c.key;
    }
    double delay = 0;
    ASSERT_TRUE(config_get_double(&game_config, "preferences", "text_line_delay", &delay));
    EXPECT_NEAR(delay, 1.399994, 1e-6);
    double brightness = 0;
    ASSERT_TRUE(config_get_double(&game_config, "preferences", "brightness", &brightness));
    EXPECT_EQ(brightness, 1.0);
    // Mapper keys exist only when init is told it runs for the mapper.
    EXPECT_EQ(get("mapper", "rebuild_protos"), "<missing>");

    // Init alone writes nothing; the file appears at the saving exit, with defaults the test never
    // touched.
    EXPECT_FALSE(file_exists(dir.join("drovane.cfg")));
    ASSERT_TRUE(gconfig_exit(true));
    std::string saved = read_text(dir.join("drovane.cfg"));
    for (const char* needle : {"free_space=20480", "scroll_lock=0", "player_speed=0", "[debug]", "dma=-1"}) {
        EXPECT_NE(saved.find(needle), std::string::npos) << needle;
    }
}

TEST_F(GConfig, MapperModeAndSecondInitKeepsTheFirst)
{
    Args args({"drovane"});
    ASSERT_TRUE(gconfig_init(true, args.argc(), args.argv()));
    EXPECT_EQ(get("system", "executable"), "mapper");
    EXPECT_EQ(get("mapper", "default_f8_as_game"), "1");
    // A value changed after the first init shows whether the refused second one reloads anything.
    config_set_value(&game_config, "system", "splash", 4);
    EXPECT_FALSE(gconfig_init(false, args.argc(), args.argv()));
    EXPECT_EQ(get("system", "splash"), "4");
    EXPECT_EQ(get("system", "executable"), "mapper");
}

TEST_F(GConfig, FileBesideTheProgramUnderEitherSeparator)
{
    ASSERT_TRUE(write_file(dir.join("bin/drovane.cfg"), "[sound]\nmusic=0\n"));
    // A decoy in the working directory: reading 5 instead of 0 would mean the program's own
    // directory was ignored.
    ASSERT_TRUE(write_file(dir.join("drovane.cfg"), "[sound]\nmusic=5\n"));
    for (std::string program : {dir.join("bin/drovane"), std::string("bin\\drovane")}) {
        Args args({program});
        ASSERT_TRUE(gconfig_init(false, args.argc(), args.argv()));
        EXPECT_EQ(get("sound", "music"), "0") << program;
        // The file does not name this key, so the default shows through.
        EXPECT_EQ(get("sound", "sounds"), "1");
        gconfig_exit(false);
    }
}

TEST_F(GConfig, CommandLineBeatsFileAndDefaultButIsNotSaved)
{
    ASSERT_TRUE(write_file(dir.join("drovane.cfg"), "[sound]\nmusic=0\nspeech=0\n"));
    Args args({"drovane", "[sound]music=7", "[system]hashing=0", "[preferences]running=1"});
    ASSERT_TRUE(gconfig_init(false, args.argc(), args.argv()));
    EXPECT_EQ(get("sound", "music"), "7");
    EXPECT_EQ(get("sound", "speech"), "0");
    EXPECT_EQ(get("system", "hashing"), "0");

    // A setting the game changes itself is kept; one-off settings go out as they were.
    config_set_value(&game_config, "preferences", "running", 0);
    ASSERT_TRUE(gconfig_save());
    // Saving puts the old values into the file only; the one-off setting stays in force in memory.
    EXPECT_EQ(get("sound", "music"), "7");
    std::string saved = read_text(dir.join("drovane.cfg"));
    EXPECT_NE(saved.find("music=0"), std::string::npos);
    EXPECT_NE(saved.find("hashing=1"), std::string::npos);
    EXPECT_NE(saved.find("running=0"), std::string::npos);
    EXPECT_EQ(saved.find("music=7"), std::string::npos);
}

TEST_F(GConfig, KeyOnlyOnTheCommandLineIsNotSaved)
{
    // This key has no earlier value to go back to, so it is left out of the saved file altogether.
    Args args({"drovane", "[sound]debug=1"});
    ASSERT_TRUE(gconfig_init(false, args.argc(), args.argv()));
    EXPECT_EQ(get("sound", "debug"), "1");
    ASSERT_TRUE(gconfig_exit(true));
    EXPECT_EQ(read_text(dir.join("drovane.cfg")).find("debug=1"), std::string::npos);
}

TEST_F(GConfig, DirectoriesOutsideTheGameFallBack)
{
    // Both sources are checked: an absolute path and a climbing one come from the file, others
    // from the command line, with backslashes too. Each rejected value falls back to its default,
    // while music\alt\, which stays inside, is kept.
    ASSERT_TRUE(write_file(dir.join("drovane.cfg"), "[system]\nmaster_patches=/etc\nlanguage=../../x\n"));
    Args args({"drovane", "[system]critter_patches=data\\..\\..", "[sound]music_path1=@/tmp/", "[sound]music_path2=music\\alt\\"});
    ASSERT_TRUE(gconfig_init(false, args.argc(), args.argv()));
    EXPECT_EQ(get("system", "master_patches"), "data");
    EXPECT_EQ(get("system", "critter_patches"), "data");
    EXPECT_EQ(get("system", "language"), "english");
    EXPECT_EQ(get("sound", "music_path1"), "sound\\music\\");
    EXPECT_EQ(get("sound", "music_path2"), "music\\alt\\");
}

TEST_F(GConfig, NothingBeforeInit)
{
    EXPECT_FALSE(gconfig_save());
    EXPECT_FALSE(gconfig_exit(true));
    EXPECT_FALSE(file_exists(dir.join("drovane.cfg")));
}

} // namespace

namespace {

// The hooks below are lambdas without captures, so what they record has to live outside the test.
std::vector<std::string> shown;
std::vector<int> ended;

TEST(FatalError, ShowsTheFormattedMessageAndEndsWithOne)
{
    win_set_system_error_box([](const char* text) { shown.emplace_back(text); });
    // The replacement returns instead of ending the process, so fatal_error comes back and the
    // expectations can run.
    platform_set_exit([](int status) { ended.push_back(status); });
    fatal_error("%s missing from %s (%d)", "art", "master.dat", 7);
    EXPECT_EQ(shown, std::vector<std::string>{"art missing from master.dat (7)"});
    EXPECT_EQ(ended, std::vector<int>{1});
}

} // namespace
