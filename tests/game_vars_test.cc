// The game global variable file: the section line, what counts as a variable and its value, and the
// range checks of the accessors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/game.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"
#include "support/db_fixture.h"
#include "support/debug_capture.h"
#include "support/shell_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Feeds small variable files, written as text, to game_load_info_vars and compares the resulting
// arrays. The helper load packs the text into a fresh database archive, runs the loader and copies
// its array into a vector before freeing it, so the table-driven tests compare plain values. Later
// tests drive the loader directly, or through game_load_info and the accessors. Those share the
// globals game_global_vars and num_game_global_vars, so a test that fills them also empties them
// before it ends.
struct Loaded {
    int result = 0;
    std::vector<int> values;
};

Loaded load(const std::string& text, const char* tag = "GAME_GLOBAL_VARS:")
{
    DbFixture db;
    db.archive.add("DATA\\VARS.GAM", text);
    Loaded loaded;
    // A code of its own, distinct from the loader's -1 and 0, tells a database that never opened
    // from a load that failed.
    if (db.open() == DB_INVALID) {
        loaded.result = -99;
        return loaded;
    }
    int count = 0;
    int* values = nullptr;
    loaded.result = game_load_info_vars("data\\vars.gam", tag, &count, &values);
    // The copy has to be taken before mem_free. With no variables the range is empty and the
    // vector stays empty.
    loaded.values.assign(values, values + count);
    mem_free(values);
    db_exit();
    return loaded;
}

TEST(GameVarsFile, LinesAndValues)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> values;
    } cases[] = {
        {"name, colon, equals, value, comment", "GAME_GLOBAL_VARS:\nGVAR_A :=5; // five\n", {5}},
        {"a name alone, a line of blanks and a lone '=' give 0", "GAME_GLOBAL_VARS:\nGVAR_A;\n   \nGVAR_B :=;\n", {0, 0, 0}},
        {"signs and leading blanks as %d reads them", "GAME_GLOBAL_VARS:\nA:=  -12;\nB:=+7;\nC:=3x;\n", {-12, 7, 3}},
        {"the first '=' counts and ';' ends the line", "GAME_GLOBAL_VARS:\nA:=4=9;\nB:=1;=8\n", {4, 1}},
        {"empty lines and '//' comments are no variables, a single '/' is",
         "GAME_GLOBAL_VARS:\n\n// note := 3;\n/x := 2;\nA := 1;\n", {2, 1}},
        {"lines before the section never count", "A := 9;\nB := 8;\nGAME_GLOBAL_VARS:\nC := 7;\n", {7}},
        {"the section line without its colon", "GAME_GLOBAL_VARS\nC := 6;\n", {6}},
        {"CR LF lines", "GAME_GLOBAL_VARS:\r\nA := 3;\r\n\r\nB := 4;\r\n", {3, 4}},
        {"no section line: nothing, and success", "A := 1;\nB := 2;\n", {}},
        {"no end marker: every line to the end", "GAME_GLOBAL_VARS:\nA:=1;\nMAP_GLOBAL_VARS:\nB:=2;", {1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded loaded = load(c.text);
        EXPECT_EQ(loaded.result, 0);
        EXPECT_EQ(loaded.values, c.values);
    }
}

TEST(GameVarsFile, MapSectionAndNoTag)
{
    // Read without a tag, the section line is an ordinary line without '=' and so counts as a
    // variable of value 0, which is why the second result is 1, 0, 11.
    std::string text = "ignored := 1;\nMAP_GLOBAL_VARS:\nM := 11;\n";
    EXPECT_EQ(load(text, "MAP_GLOBAL_VARS:").values, std::vector<int>{11});
    // Without a tag the first line is a variable already.
    EXPECT_EQ(load(text, nullptr).values, (std::vector<int>{1, 0, 11}));
}

// A line longer than the reader's 257 characters stays one variable: the ones after it keep their places.
TEST(GameVarsFile, OverlongLineKeepsLaterIndexes)
{
    // The line is 415 characters long. Were its tail read as a line of its own, the ":= 99" there
    // would become variable 1 and push B to index 2.
    std::string text = "GAME_GLOBAL_VARS:\nA := 1; " + std::string(400, 'x') + " := 99;\nB := 2;\nC := 3;\n";
    EXPECT_EQ(load(text).values, (std::vector<int>{1, 2, 3}));
}

TEST(GameVarsFile, MissingFileFailsAndKeepsTheOldValues)
{
    DbFixture db;
    // An unrelated entry lets the database open, so the -1 below comes from the missing file and
    // not from a missing archive.
    db.archive.add("README.TXT", std::string("x"));
    ASSERT_NE(db.open(), DB_INVALID);
    int* values = static_cast<int*>(mem_malloc(sizeof(int)));
    values[0] = 42;
    int count = 1;
    EXPECT_EQ(game_load_info_vars("data\\none.gam", "GAME_GLOBAL_VARS:", &count, &values), -1);
    // This must stop the test before values[0] is read, since a changed count could mean the array
    // was replaced.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(values[0], 42);
    mem_free(values);
    db_exit();
}

TEST(GameVarsFile, TheGameFileReplacesTheVariables)
{
    DbFixture db;
    db.archive.add("DATA\\SHELM13.GAM", shell_global_vars_text(9));
    ASSERT_NE(db.open(), DB_INVALID);
    ASSERT_EQ(game_load_info(), 0);
    EXPECT_EQ(num_game_global_vars, 9);
    EXPECT_EQ(game_get_global_var(8), 1);
    // Read again (as every reset does), the file's values come back.
    ASSERT_EQ(game_set_global_var(8, 500), 0);
    ASSERT_EQ(game_load_info(), 0);
    EXPECT_EQ(num_game_global_vars, 9);
    EXPECT_EQ(game_get_global_var(8), 1);
    game_free_global_vars();
    EXPECT_EQ(num_game_global_vars, 0);
    EXPECT_EQ(game_global_vars, nullptr);
    db_exit();
}

TEST(GameGlobalVars, AccessorsRejectIndexesOutside)
{
    int table[3] = {10, 20, 30};
    // The globals point at a local array here, so they are cleared by hand at the end and
    // game_free_global_vars is not called on them.
    game_global_vars = table;
    num_game_global_vars = 3;
    DebugCapture log;
    EXPECT_EQ(game_get_global_var(0), 10);
    EXPECT_EQ(game_get_global_var(2), 30);
    EXPECT_EQ(game_set_global_var(2, 33), 0);
    EXPECT_EQ(table[2], 33);
    EXPECT_EQ(log.text(), "");
    // The two indexes just outside the valid range 0 to 2.
    for (int index : {-1, 3}) {
        log.clear();
        EXPECT_EQ(game_get_global_var(index), 0);
        EXPECT_EQ(game_set_global_var(index, 7), -1);
        std::string expected = "ERROR: attempt to reference global var out of range: " + std::to_string(index);
        // The read and the write each log the message once, with no line break between, hence the
        // text twice.
        EXPECT_EQ(log.text(), expected + expected);
    }
    EXPECT_EQ(table[0], 10);
    EXPECT_EQ(table[1], 20);
    game_global_vars = nullptr;
    num_game_global_vars = 0;
}

} // namespace
