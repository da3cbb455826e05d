// Configuration files: parsing, typed access, lists, saving and the command line.
#include "game/base/config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plib/db/db.h"
#include "plib/vxw/memory.h"
#include "support/config_writer.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Drives the configuration module through its public calls and checks the stored values, the bytes
// written to disk and the returned results. A typical test builds a text, writes it into a scratch
// directory, loads it into a Cfg that lives for one scope and reads the values back as strings.
// Loads share one piece of state beyond the Config they fill, the loader's current section, so
// they all go through one counting wrapper. The counter runs for the whole process and no test
// sets it back.
int loads_in_process = 0;

// Every load of this program goes through here: the loader's section outlives a load, and a test that reads
// the section of a fresh process must know whether any load ran before it, in whatever order the tests run.
bool counted_load(Config* config, const char* path, bool through_db)
{
    // Counted before the call, so a load refused for a null argument counts too: zero means that
    // no load was even attempted.
    loads_in_process++;
    return config_load(config, path, through_db);
}

struct Cfg {
    Config c{};
    // EXPECT and not ASSERT, because a gtest ASSERT returns from the function it stands in, which
    // a constructor does not allow.
    Cfg() { EXPECT_TRUE(config_init(&c)); }
    ~Cfg() { config_exit(&c); }

    // Returns a copy of the stored text. The marker keeps an absent key apart from one stored
    // empty: "empty=" reads back as "", an unknown key as "<missing>".
    std::string get(const char* section, const char* key)
    {
        char* value = nullptr;
        if (!config_get_string(&c, section, key, &value)) {
            return "<missing>";
        }
        return value;
    }

    // Writes the text as a file and loads it straight from disk, not through the database. A
    // failed write is reported here but does not stop the load, whose own result goes back to the
    // caller.
    bool load_text(const ScratchDir& dir, const std::string& text, const char* name = "test.cfg")
    {
        EXPECT_TRUE(write_file(dir.join(name), text));
        return counted_load(&c, dir.join(name).c_str(), false);
    }
};

TEST(Config, LinesBeforeTheFirstHeaderAndBetweenFiles)
{
    ScratchDir dir;
    Cfg cfg;
    // The loader's section lives from one load to the next; a fresh process starts in "unknown".
    bool fresh = loads_in_process == 0;
    // Read before the load below, which moves the loader on to "sound". When another test ran
    // first, this is whatever section that test's last load ended in.
    std::string start = config_current_section();
    ASSERT_TRUE(cfg.load_text(dir, "early=1\n[sound]\nmusic=on\n", "a.cfg"));
    if (fresh) {
        EXPECT_EQ(start, "unknown");
    }
    // "early" stood above any header, so it was filed under the section the loader was already in.
    EXPECT_EQ(cfg.get(start.c_str(), "early"), "1");
    ASSERT_TRUE(cfg.load_text(dir, "late=2\n[ Other ]\n", "b.cfg"));
    // b.cfg opens with a setting and no header, so it continues in the section a.cfg ended with.
    // The blanks inside "[ Other ]" are trimmed from the name.
    EXPECT_EQ(cfg.get("SOUND", "late"), "2");
    EXPECT_EQ(std::string(config_current_section()), "Other");
}

TEST(Config, ParsesSettingsHeadersAndComments)
{
    ScratchDir dir;
    Cfg cfg;
    std::string text =
        "[system]\r\n"
        "  music_volume   =  22000   ; loud enough\r\n"
        "; a whole comment line = not a setting\n"
        "k=[v]\n"
        "name=first\n"
        "after=1\n"
        "[system]\n"
        "name = second\n"
        "empty=\n"
        "=orphan\n"
        "no equals sign here\n"
        "spaced key = a value with spaces \t\n"
        "[v]x\n"
        "in_v=yes\n";
    ASSERT_TRUE(cfg.load_text(dir, text));
    // The value ends at the semicolon, and the blanks and the carriage return around it are
    // dropped.
    EXPECT_EQ(cfg.get("system", "music_volume"), "22000");
    EXPECT_EQ(cfg.get("System", "NAME"), "second");
    // A setting with nothing after the equals sign is stored as an empty text, and one with
    // nothing before it is stored under the empty key.
    EXPECT_EQ(cfg.get("system", "empty"), "");
    EXPECT_EQ(cfg.get("system", ""), "orphan");
    EXPECT_EQ(cfg.get("system", "spaced key"), "a value with spaces");
    EXPECT_EQ(cfg.get("system", "k"), "<missing>");
    // "k=[v]" is a header for section v, so "name=first" and "after" went there.
    EXPECT_EQ(cfg.get("v", "name"), "first");
    // Text after the closing bracket is ignored: "[v]x" reopens section v, which "k=[v]" had
    // already created, and adds to it.
    EXPECT_EQ(cfg.get("v", "in_v"), "yes");
    EXPECT_EQ(cfg.get("v", "after"), "1");
}

TEST(Config, OverlongLinesDoNotSpillIntoSettings)
{
    ScratchDir dir;
    Cfg cfg;
    // The comment line is over 300 characters long. If its tail came back as a line of its own,
    // "tail=leaked" would be taken for a setting.
    std::string long_comment = "[s]\n;" + std::string(300, 'c') + " tail=leaked\nreal=1\n";
    ASSERT_TRUE(cfg.load_text(dir, long_comment));
    EXPECT_EQ(cfg.get("s", "real"), "1");
    EXPECT_EQ(cfg.get("s", "tail"), "<missing>");
    ASSERT_EQ(cfg.c.count, 1);
    // A section's entry holds an array of its keys, so this count shows that "real" is the one key
    // stored, under whatever name a stray one might have.
    EXPECT_EQ(static_cast<assoc_array*>(cfg.c.entries[0].value)->count, 1);
}

TEST(Config, ANulByteEndsItsLineOnlyOnBothReaders)
{
    ScratchDir dir;
    // The length is given because the text holds a NUL, at which the plain constructor would stop:
    // 4 for the header, 7 for "first=1", 1 for the NUL, 5 for "junk" and 7 for "next=2" make 24.
    const std::string text = std::string("[s]\nfirst=1\0junk\nnext=2\n", 24) + "last=3\n";
    {
        Cfg cfg;
        ASSERT_TRUE(cfg.load_text(dir, text));
        EXPECT_EQ(cfg.get("s", "first"), "1");
        EXPECT_EQ(cfg.get("s", "next"), "2");
        EXPECT_EQ(cfg.get("s", "last"), "3");
    }
    DB_DATABASE* db = db_init(nullptr, nullptr, dir.path().c_str(), 0);
    ASSERT_NE(db, DB_INVALID);
    {
        // A new Config, so that the values of the first load cannot satisfy these checks. The file
        // is the one load_text wrote under its default name.
        Cfg cfg;
        ASSERT_TRUE(counted_load(&cfg.c, "test.cfg", true));
        EXPECT_EQ(cfg.get("s", "first"), "1");
        EXPECT_EQ(cfg.get("s", "next"), "2");
        EXPECT_EQ(cfg.get("s", "last"), "3");
    }
    db_close(db);
}

TEST(Config, MissingFileAndNullArguments)
{
    Cfg cfg;
    // A file that does not exist counts as a successful load of nothing; only null arguments make
    // the load fail here.
    EXPECT_TRUE(counted_load(&cfg.c, "/nonexistent/dir/none.cfg", false));
    EXPECT_EQ(cfg.c.count, 0);
    EXPECT_FALSE(counted_load(nullptr, "x", false));
    EXPECT_FALSE(counted_load(&cfg.c, nullptr, false));
    EXPECT_FALSE(config_init(nullptr));
    config_exit(nullptr);

    int untouched = 42;
    char* text = nullptr;
    EXPECT_FALSE(config_get_value(&cfg.c, "none", "key", &untouched));
    EXPECT_FALSE(config_get_string(&cfg.c, "none", "key", &text));
    EXPECT_FALSE(config_set_string(&cfg.c, "s", "k", nullptr));
    EXPECT_FALSE(config_set_string(&cfg.c, nullptr, "k", "v"));
    // Creates the section, so the next lookup fails on the key and not on the section as the
    // earlier ones did.
    ASSERT_TRUE(config_set_string(&cfg.c, "s", "k", "v"));
    EXPECT_FALSE(config_get_value(&cfg.c, "s", "other", &untouched));
    EXPECT_FALSE(config_get_value(&cfg.c, "s", "k", nullptr));
    EXPECT_EQ(untouched, 42);
    EXPECT_EQ(text, nullptr);
    EXPECT_FALSE(config_save(&cfg.c, "/nonexistent/dir/out.cfg", false));
    EXPECT_FALSE(config_save(nullptr, "x", false));
}

TEST(Config, TypedValues)
{
    Cfg cfg;
    // Reading skips leading blanks and stops at the first character that is no digit, so "  -7x"
    // is -7 and "abc" is 0, still with a successful result. Numbers too large for an int stop at
    // its limits, and the flag is true for a value other than 0.
    struct Case {
        const char* text;
        int value;
        bool flag;
    } cases[] = {
        {"42", 42, true}, {"  -7x", -7, true}, {"+3", 3, true}, {"abc", 0, false}, {"0", 0, false},
        {"", 0, false}, {"99999999999", 2147483647, true}, {"-99999999999", -2147483647 - 1, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(config_set_string(&cfg.c, "t", "k", c.text));
        // Both start from a value the case does not expect, so a getter that reports success
        // without writing is caught.
        int value = -1;
        bool flag = !c.flag;
        EXPECT_TRUE(config_get_value(&cfg.c, "t", "k", &value));
        EXPECT_TRUE(configGetBool(&cfg.c, "t", "k", &flag));
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(flag, c.flag) << c.text;
    }
    ASSERT_TRUE(config_set_value(&cfg.c, "t", "n", -15));
    EXPECT_EQ(cfg.get("t", "n"), "-15");
    ASSERT_TRUE(config_set_double(&cfg.c, "t", "d", 0.5));
    EXPECT_EQ(cfg.get("t", "d"), "0.500000");
    // Written out with six decimals like 0.5 above, this takes 301 digits, a point and six zeros,
    // 308 characters in all.
    ASSERT_TRUE(config_set_double(&cfg.c, "t", "d", 1e300));
    double d = 0;
    EXPECT_TRUE(config_get_double(&cfg.c, "t", "d", &d));
    EXPECT_DOUBLE_EQ(d, 1e300);
    ASSERT_TRUE(config_set_string(&cfg.c, "t", "d", "2.25e1"));
    EXPECT_TRUE(config_get_double(&cfg.c, "t", "d", &d));
    EXPECT_DOUBLE_EQ(d, 22.5);
    ASSERT_TRUE(configSetBool(&cfg.c, "t", "b", true));
    EXPECT_EQ(cfg.get("t", "b"), "1");
    ASSERT_TRUE(configSetBool(&cfg.c, "t", "b", false));
    EXPECT_EQ(cfg.get("t", "b"), "0");
}

TEST(Config, ValueListsOfIntegers)
{
    Cfg cfg;
    struct Case {
        const char* text;
        int count;
        bool result;
        std::vector<int> stored;
    } cases[] = {
        {"1, 2,3", 3, true, {1, 2, 3}},
        {"1, 2,3", 4, false, {1, 2, -1, -1}},
        {"1,2,3,4", 3, true, {1, 2, 3}},
        {"5,x", 2, true, {5, 0}},
        {"7", 2, false, {-1, -1}},
        {"1,2", 1, false, {-1}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(config_set_string(&cfg.c, "l", "k", c.text));
        // Slots still at -1 show what a call left alone. Asked for four, "1, 2,3" stores 1 and 2
        // and then fails at the last number, while surplus numbers, as in "1,2,3,4" for three, are
        // ignored.
        std::vector<int> values(static_cast<size_t>(c.count), -1);
        EXPECT_EQ(config_get_values(&cfg.c, "l", "k", values.data(), c.count), c.result) << c.text;
        EXPECT_EQ(values, c.stored) << c.text;
    }
    int values[2];
    EXPECT_FALSE(config_get_values(&cfg.c, "l", "missing", values, 2));
}

TEST(Config, SaveWritesSectionsAndKeysInNameOrderAndReloads)
{
    ScratchDir dir;
    std::string path = dir.join("out.cfg");
    ASSERT_TRUE(write_file(path, std::string("previous contents\n")));
    {
        Cfg cfg;
        // Added neither in section order nor in key order, so the sorted result below cannot come
        // from the order of insertion.
        ASSERT_TRUE(config_set_string(&cfg.c, "sound", "music_volume", "22000"));
        ASSERT_TRUE(config_set_string(&cfg.c, "preferences", "combat_speed", "50"));
        ASSERT_TRUE(config_set_string(&cfg.c, "sound", "Master_Volume", "100"));
        ASSERT_TRUE(config_set_string(&cfg.c, "Debug", "mode", "off"));
        ASSERT_TRUE(config_save(&cfg.c, path.c_str(), false));
    }
    auto bytes = read_file(path);
    std::string expected = config_text({
        {"Debug", {{"mode", "off"}}},
        {"preferences", {{"combat_speed", "50"}}},
        {"sound", {{"Master_Volume", "100"}, {"music_volume", "22000"}}},
    });
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    EXPECT_FALSE(file_exists(path + ".tmp"));

    Cfg back;
    ASSERT_TRUE(back.load_text(dir, expected, "again.cfg"));
    EXPECT_EQ(back.get("SOUND", "master_volume"), "100");
    EXPECT_EQ(back.get("debug", "MODE"), "off");
}

TEST(Config, SaveAndLoadThroughTheDatabase)
{
    ScratchDir dir;
    // Gives the scratch directory its data folder before the database opens on it, so the save
    // below has a place to go.
    ASSERT_TRUE(write_file(dir.join("data/other.txt"), std::string("")));
    DB_DATABASE* db = db_init(nullptr, nullptr, dir.path().c_str(), 0);
    ASSERT_NE(db, DB_INVALID);
    {
        Cfg cfg;
        ASSERT_TRUE(config_set_string(&cfg.c, "ai", "packet", "3"));
        ASSERT_TRUE(config_save(&cfg.c, "data\\AI.txt", true));
    }
    EXPECT_TRUE(file_exists(dir.join("data/AI.txt")));
    Cfg back;
    ASSERT_TRUE(counted_load(&back.c, "DATA\\ai.TXT", true));
    EXPECT_EQ(back.get("ai", "packet"), "3");

    // Names that would leave the patch directory are neither read nor written.
    ASSERT_TRUE(write_file(dir.path() + "/../outside.cfg", std::string("[ai]\nleaked=1\n")));
    Cfg outside;
    // The file exists one level up, so an empty Config proves that it was not read. The load still
    // returns true, as it does for an absent file.
    EXPECT_TRUE(counted_load(&outside.c, "..\\outside.cfg", true));
    EXPECT_TRUE(counted_load(&outside.c, ("@" + dir.path() + "/../outside.cfg").c_str(), true));
    EXPECT_EQ(outside.c.count, 0);
    EXPECT_FALSE(config_save(&back.c, "..\\written.cfg", true));
    EXPECT_FALSE(config_save(&back.c, "data\\..\\..\\written.cfg", true));
    EXPECT_FALSE(file_exists(dir.path() + "/../written.cfg"));
    // The file lies beside the scratch directory and not inside it, so the test removes it itself.
    std::remove((dir.path() + "/../outside.cfg").c_str());
    db_close(db);
}

TEST(Config, CommandLineOverrides)
{
    Cfg cfg;
    ASSERT_TRUE(config_set_string(&cfg.c, "sound", "music_volume", "1"));
    // One character over the longest value accepted: 260 is refused, 259 is kept whole.
    std::string long_value = "[sound]k=" + std::string(260, 'v');
    std::string longest_value = "[sound]m=" + std::string(259, 'v');
    std::vector<std::string> args = {
        "drovane",
        "xx[sound] music_volume = 22000 ",
        "[ spaced ]key=value",
        "[video]no_equals",
        "no_brackets=1",
        "=[late]",
        "[video]]k=v=w",
        long_value,
        longest_value,
    };
    // The parser wants writable C strings. These point into the strings of args, so args must not
    // grow or change while argv is in use.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    ASSERT_TRUE(config_cmd_line_parse(&cfg.c, static_cast<int>(argv.size()), argv.data()));
    EXPECT_EQ(cfg.get("sound", "music_volume"), "22000");
    // Unlike a header in a file, a bracketed name on the command line keeps its inner blanks.
    EXPECT_EQ(cfg.get(" spaced ", "key"), "value");
    EXPECT_EQ(cfg.get("spaced", "key"), "<missing>");
    // The first closing bracket ends the section and the first equals sign after it splits the
    // rest, so "[video]]k=v=w" gives key "]k" and value "v=w".
    EXPECT_EQ(cfg.get("video", "]k"), "v=w");
    EXPECT_EQ(cfg.get("sound", "k"), "<missing>");
    EXPECT_EQ(cfg.get("sound", "m"), std::string(259, 'v'));
    EXPECT_EQ(cfg.c.count, 3);
    // The arguments are left as they were.
    EXPECT_EQ(args[1], "xx[sound] music_volume = 22000 ");
    EXPECT_TRUE(config_cmd_line_parse(&cfg.c, 0, nullptr));
    // The test the game reports ignored arguments by agrees with the parse, argument by argument.
    const bool applied[] = {false, true, true, false, false, false, true, false, true};
    ASSERT_EQ(std::size(applied), args.size());
    for (size_t i = 0; i < args.size(); i++) {
        EXPECT_EQ(config_cmd_line_is_setting(args[i].c_str()), applied[i]) << args[i];
    }
    EXPECT_FALSE(config_cmd_line_is_setting(nullptr));
}

TEST(Config, ReleasesEveryValueText)
{
    MemStats before = mem_get_stats();
    {
        Cfg cfg;
        for (int i = 0; i < 50; i++) {
            std::string section = "s" + std::to_string(i % 7);
            std::string key = "k" + std::to_string(i);
            ASSERT_TRUE(config_set_value(&cfg.c, section.c_str(), key.c_str(), i));
            // Setting the key again replaces its text, so the old one has to be released here and
            // not only when the Config ends.
            ASSERT_TRUE(config_set_value(&cfg.c, section.c_str(), key.c_str(), i + 1));
        }
        // Shows that these allocations are counted at all; otherwise the equality after the scope
        // would prove nothing.
        EXPECT_GT(mem_get_stats().num_blocks, before.num_blocks);
    }
    EXPECT_EQ(mem_get_stats().num_blocks, before.num_blocks);
}

} // namespace
