// File-name patterns and the file-name utilities.
#include "plib/db/fpattern.h"

#include <gtest/gtest.h>

#include <string>

#include "plib/db/db.h"
#include "plib/db/db_access.h"
#include "plib/db/fname.h"
#include "support/scratch.h"

using namespace drovane;

namespace {

// Checks file-name pattern matching and validity, the character and extension helpers, and file
// lookup in the database. The pattern and name tests are mostly tables of inputs with expected
// results, run through one loop, so a new case is a new row. The database test is the one that
// touches the disk. This constant holds the special wildcard that stops at a dot: followed by
// ".ACM" it matches "A.ACM" but not "A.B.ACM".
const std::string kDotStar(1, FPAT_DOT_STAR);

// Matching is case-sensitive. An escaped hyphen in a set is a plain member, so "[a\-c]" takes "-"
// but not "b". In "[\!-\-]" the middle hyphen makes a range from 33 to 45, which holds "+" at 43.
TEST(Fpattern, MatchTable)
{
    struct Case {
        std::string pattern;
        const char* name;
        int match;
        int matchn;
    } cases[] = {
        {"*.ACM", "MUSIC.ACM", 1, 1},
        {"*.ACM", "music.acm", 0, 0},
        {"*.ACM", "A.B.ACM", 1, 1},
        {kDotStar + ".ACM", "A.ACM", 1, 1},
        {kDotStar + ".ACM", "A.B.ACM", 0, 0},
        {kDotStar + ".ACM", ".ACM", 1, 1},
        {"[a-c]x", "bx", 1, 1},
        {"[a-c]x", "dx", 0, 0},
        {"[!a-c]x", "bx", 0, 0},
        {"[!a-c]x", "dx", 1, 1},
        {"x[a-c]", "x", 0, 0},
        {"x[!a-c]", "x", 0, 0},
        {"[abc]", "c", 1, 1},
        {"[]", "a", 0, 0},
        {"[\\]]", "]", 1, 1},
        {"[\\!-\\-]", "+", 1, 1},
        {"[a\\-c]", "b", 0, 0},
        {"[a\\-c]", "-", 1, 1},
        {"!*.ACM", "A.WAV", 1, 1},
        {"!*.ACM", "A.ACM", 0, 0},
        {"a!b", "ac", 1, 1},
        {"a!b", "ab", 0, 0},
        {"?", "a", 1, 1},
        {"??", "a", 0, 0},
        {"a?c", "abc", 1, 1},
        {"\\*", "*", 1, 1},
        {"\\*", "a", 0, 0},
        {"*", "", 0, 1},
        {"", "", 1, 1},
        {"", "a", 0, 0},
        {"a*b*c", "aXXbYYc", 1, 1},
        {"a*b*c", "aXXbYY", 0, 0},
        {"*", "anything.at.all", 1, 1},
        // Invalid patterns never match, though the unchecked form may still try them.
        {"abc\\", "abc", 0, 0},
        {"[ab", "a", 0, 0},
        {"a!", "a", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fpattern_match(c.pattern.c_str(), c.name), c.match) << c.pattern << " / " << c.name;
        // The two forms are expected to differ in one row: "*" against an empty name matches here
        // but not in fpattern_match.
        EXPECT_EQ(fpattern_matchn(c.pattern.c_str(), c.name), c.matchn) << c.pattern << " / " << c.name;
    }
    EXPECT_EQ(fpattern_match(nullptr, "a"), 0);
    EXPECT_EQ(fpattern_match("a", nullptr), 0);
    EXPECT_EQ(fpattern_matchn(nullptr, "a"), 0);
}

TEST(Fpattern, Validity)
{
    // Valid does not mean matchable: "[]" is accepted yet matches nothing. In "[a-]" the bracket
    // is taken as the end of the range, which leaves the set unclosed; escaping it, as in
    // "[a-\]]", mends that.
    struct Case {
        const char* pattern;
        int valid;
    } cases[] = {
        {"*.*", 1}, {"", 1}, {"[]", 1}, {"[!]", 1}, {"[a-]", 0}, {"[a-\\]]", 1}, {"[\\", 0},
        {"[a", 0}, {"\\", 0}, {"a\\b", 1}, {"!", 0}, {"!a", 1}, {"[a-z]*", 1}, {"]", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fpattern_isvalid(c.pattern), c.valid) << c.pattern;
    }
    EXPECT_EQ(fpattern_isvalid(nullptr), 0);
}

TEST(FileNames, IsDosChar)
{
    for (char c : std::string("AZaz09#@!$`'~^&()-_=[]{}")) {
        EXPECT_EQ(isdoschar(c), 1) << c;
    }
    for (char c : std::string(" .,;:/\\*?\"<>|+%")) {
        EXPECT_EQ(isdoschar(c), 0) << c;
    }
    // Zero needs its own check, since a string built from a literal stops at the terminator.
    EXPECT_EQ(isdoschar(0), 0);
    EXPECT_EQ(isdoschar(0xE9), 0);
}

TEST(FileNames, Strmfe)
{
    // The name is cut at its first dot, so "a.b.MAP" loses both parts.
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"ARROYO.MAP", "ARROYO.SAV"},
        {"noext", "noext.SAV"},
        {"a.b.MAP", "a.SAV"},
        {".MAP", ".SAV"},
    };
    for (const Case& c : cases) {
        char out[32];
        EXPECT_STREQ(strmfe(out, c.name, "SAV"), c.expected);
    }
    // Six bytes hold five characters and the terminator, so the result is cut before the
    // extension.
    char small[6];
    EXPECT_STREQ(strmfe(small, sizeof(small), "LONGNAME.MAP", "SAV"), "LONGN");
    // Source and destination may be the same buffer.
    char same[16] = "CITY.MAP";
    EXPECT_STREQ(strmfe(same, sizeof(same), same, "SAV"), "CITY.SAV");
}

TEST(FileNames, DbAccess)
{
    drovane::test::ScratchDir dir;
    ASSERT_TRUE(drovane::test::write_file(dir.join("data/Present.txt"), std::string("x")));
    DB_DATABASE* db = db_init(nullptr, nullptr, dir.path().c_str(), 0);
    ASSERT_NE(db, DB_INVALID);
    // Neither spelling equals the name on disk, "Present.txt", so the lookup has to ignore case as
    // well as accept backslashes.
    EXPECT_EQ(db_access("data\\present.txt"), 1);
    EXPECT_EQ(db_access("DATA\\PRESENT.TXT"), 1);
    EXPECT_EQ(db_access("data\\absent.txt"), 0);
    db_close(db);
}

} // namespace
