// Archive database: databases and their slots, name look-up across archive and patch
// directory, file lists, and names that must not leave the patch directory.
#include "plib/db/db.h"
#include "support/db_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace drovane;
using namespace drovane::test;

namespace {

// A test begins with no database open, which some of the tests below check or rely on, so each has
// to open what it needs.
class Db : public ::testing::Test {
protected:
    DbFixture fx;
};

} // namespace

TEST_F(Db, HostOnlyDatabaseReadsPatchFiles)
{
    ASSERT_TRUE(fx.patch("text/a.txt", "one\ntwo\n"));
    // With a null archive the patch directory is the only source. The first database opened
    // becomes the current one, which db_fopen and the other calls by name use without being told.
    DB_DATABASE* db = db_init(nullptr, nullptr, fx.patch_path().c_str(), 1);
    ASSERT_NE(db, DB_INVALID);
    EXPECT_EQ(db_current(), db);
    // The name differs from the file on disk in letter case and separator, and must still be found
    // on a host that tells cases apart.
    DB_FILE* f = db_fopen("TEXT\\A.TXT", "rt");
    ASSERT_NE(f, nullptr);
    char line[16];
    EXPECT_STREQ(db_fgets(line, sizeof(line), f), "one\n");
    EXPECT_STREQ(db_fgets(line, sizeof(line), f), "two\n");
    EXPECT_EQ(db_fgets(line, sizeof(line), f), nullptr);
    EXPECT_EQ(db_fclose(f), 0);
}

TEST_F(Db, SlotsCurrentDatabaseAndClosing)
{
    EXPECT_EQ(db_current(), DB_INVALID);
    // An archive that cannot be opened must not take up a slot, or the loop below would run out
    // one early.
    EXPECT_EQ(db_init(fx.dir.join("missing.dat").c_str(), nullptr, nullptr, 1), DB_INVALID);
    EXPECT_EQ(db_total(), 0);

    std::vector<DB_DATABASE*> dbs;
    for (int i = 0; i < DB_MAX_DATABASES; i++) {
        dbs.push_back(db_init(nullptr, nullptr, "", 1));
        ASSERT_NE(dbs.back(), DB_INVALID);
    }
    // Opening further databases does not change the current one; it stays the first until
    // db_select or db_close changes it.
    EXPECT_EQ(db_current(), dbs[0]);
    EXPECT_EQ(db_total(), 10);
    EXPECT_EQ(db_init(nullptr, nullptr, "", 1), DB_INVALID);

    EXPECT_EQ(db_select(dbs[3]), 0);
    EXPECT_EQ(db_current(), dbs[3]);
    EXPECT_EQ(db_close(dbs[3]), 0);
    // Closing the current database leaves none current, although nine others are still open. No
    // other one is picked in its place.
    EXPECT_EQ(db_current(), DB_INVALID);
    // The pointer now names a free slot, so selecting or closing it again must fail and leave the
    // total at 9.
    EXPECT_EQ(db_select(dbs[3]), -1);
    EXPECT_EQ(db_close(dbs[3]), -1);
    EXPECT_EQ(db_close(DB_INVALID), -1);
    EXPECT_EQ(db_close(nullptr), -1);
    EXPECT_EQ(db_select(DB_INVALID), -1);
    EXPECT_EQ(db_total(), 9);

    DB_DATABASE* again = db_init(nullptr, nullptr, "", 1);
    EXPECT_NE(again, DB_INVALID);
    EXPECT_EQ(db_total(), 10);
    // With none current, the new one becomes current.
    EXPECT_EQ(db_current(), again);
    db_exit();
    EXPECT_EQ(db_total(), 0);
    EXPECT_EQ(db_current(), DB_INVALID);
}

TEST_F(Db, NamesFindArchiveMembersInAnyCaseAndForm)
{
    fx.archive.add("ART\\CRITTERS\\NAME.FRM", "critter");
    fx.archive.add("ROOT.TXT", "root");
    fx.archive.add("TEXT\\ROOT.TXT", "not root");
    ASSERT_NE(fx.open(false), DB_INVALID);

    for (const char* name : { "art\\critters\\Name.frm", ".\\ART\\CRITTERS\\NAME.FRM", "ART\\CRITTERS\\name.FRM" }) {
        dir_entry_s e {};
        ASSERT_EQ(db_dir_entry(name, &e), 0) << name;
        EXPECT_EQ(e.length, 7) << name;
        DB_FILE* f = db_fopen(name, "rb");
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(read_all(f), bytes_of("critter"));
        db_fclose(f);
    }
    dir_entry_s e {};
    // A name without a directory is not searched for in subdirectories, and a partial path does
    // not match a member deeper down.
    EXPECT_EQ(db_dir_entry("NAME.FRM", &e), -1);
    EXPECT_EQ(db_dir_entry("art\\NAME.FRM", &e), -1);
    EXPECT_EQ(db_dir_entry("art\\critters\\other.frm", &e), -1);
    // A bare name is found in the root directory only.
    DB_FILE* f = db_fopen("root.txt", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), bytes_of("root"));
    db_fclose(f);
}

TEST_F(Db, ArchivesSortedByAnotherToolOpenAndFindEveryMember)
{
    // Written in upper-case order: directories and files with a backslash, [ ] ^ _ or ` sort elsewhere than the
    // reader's order, and each directory's table is paired with its name by file position.
    const char* const names[] = {"ART\\A_B\\X.FRM", "ART\\AB\\X.FRM", "ART\\AB\\Y_1.FRM", "ART\\AB\\Y1.FRM",
        "ART\\A[\\Z.FRM", "ART\\X.FRM", "ART_2\\Q.TXT", "ART2\\Q.TXT", "DATA\\^T.TXT", "DATA\\`T.TXT",
        "DATA\\T.TXT", "ROOT_A.TXT", "ROOTA.TXT"};
    // In upper case the underscore sorts after the letters, so AB comes before A_B; in lower case
    // it sorts before them and the order turns round. A reader that trusted the order on file
    // would miss members or pair tables with the wrong directories.
    fx.archive.fold_upper_order(true);
    for (const char* name : names) {
        // The contents repeat the full name. X.FRM lies in several directories and Q.TXT in two,
        // so a table paired with the wrong directory would give the wrong text and not just a
        // missing file.
        fx.archive.add(name, std::string("member ") + name);
    }
    ASSERT_NE(fx.open(false), DB_INVALID);
    for (const char* name : names) {
        DB_FILE* f = db_fopen(name, "rb");
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(read_all(f), bytes_of(std::string("member ") + name)) << name;
        db_fclose(f);
    }
}

TEST_F(Db, ArchiveWithTwoDirectoriesOrTwoMembersEqualButForCaseIsRefused)
{
    // Either of the two could be found for a name; the archive is damaged.
    fx.archive.keep_case_twins(true);
    fx.archive.add("ART\\X.FRM", "upper");
    fx.archive.add("art\\Y.FRM", "lower");
    EXPECT_EQ(fx.open(false), DB_INVALID);
    db_exit();
    // The fresh archive has lost its settings along with its members, so keeping twins has to be
    // switched on again. This time the clash is between two members of one directory.
    fx.archive = {};
    fx.archive.keep_case_twins(true);
    fx.archive.add("ART\\X.FRM", "upper");
    fx.archive.add("ART\\x.frm", "lower");
    EXPECT_EQ(fx.open(false), DB_INVALID);
}

TEST_F(Db, DirectoryEntriesReportTheirSourceAndForm)
{
    fx.archive.add("A\\ZERO.BIN", "zero flags", MemberForm::LzssZero);
    fx.archive.add("A\\PACKED.BIN", "packed", MemberForm::Lzss);
    fx.archive.add("A\\STORED.BIN", "stored", MemberForm::Stored);
    fx.archive.add("A\\BLOCKS.BIN", "blocks", MemberForm::Blocks);
    fx.archive.add("A\\BOTH.BIN", "in the archive");
    ASSERT_TRUE(fx.patch("a/both.bin", "loose"));
    ASSERT_NE(fx.open(), DB_INVALID);

    struct Case {
        const char* name;
        int flags;
        int length;
    };
    // Archive members carry 8 beside their form, and a loose file reports 4 alone. A member whose
    // stored form is zero reports 0x18, the same as a packed one. The lengths are those of the
    // unpacked text: "zero flags" is 10.
    for (const Case& c : { Case { "a\\zero.bin", 0x18, 10 }, Case { "a\\packed.bin", 0x18, 6 },
             Case { "a\\stored.bin", 0x28, 6 }, Case { "a\\blocks.bin", 0x48, 6 }, Case { "a\\both.bin", 4, 5 } }) {
        dir_entry_s e {};
        ASSERT_EQ(db_dir_entry(c.name, &e), 0) << c.name;
        EXPECT_EQ(e.flags, c.flags) << c.name;
        EXPECT_EQ(e.length, c.length) << c.name;
    }
    dir_entry_s e {};
    ASSERT_EQ(db_dir_entry("a\\both.bin", &e), 0);
    // A loose file has no place in an archive and no packed size, so both fields are set to 0 and
    // not left over from the member it hides.
    EXPECT_EQ(e.offset, 0);
    EXPECT_EQ(e.packed_length, 0);
    // The loose file overrides the member for reading too.
    DB_FILE* f = db_fopen("A\\BOTH.BIN", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), bytes_of("loose"));
    db_fclose(f);
    // A directory in the patch tree is no file.
    EXPECT_EQ(db_dir_entry("a", &e), -1);
}

TEST_F(Db, PrefixAndPatchPathForms)
{
    fx.archive.add("DATA\\MAPS\\ONE.MAP", "one");
    ASSERT_TRUE(fx.archive.write(fx.archive_path()));
    ASSERT_TRUE(fx.patch("maps/two.map", "two"));
    // The prefix is put in front of every name, with a backslash added.
    DB_DATABASE* db = db_init(fx.archive_path().c_str(), "/data", (fx.patch_path() + "\\").c_str(), 1);
    ASSERT_NE(db, DB_INVALID);
    dir_entry_s e {};
    EXPECT_EQ(db_dir_entry("maps\\one.map", &e), 0);
    // A patch path ending in a backslash is kept as written; the backslash serves as separator.
    EXPECT_EQ(db_dir_entry("maps\\two.map", &e), 0);
    db_exit();

    db = db_init(fx.archive_path().c_str(), "DATA\\", fx.patch_path().c_str(), 1);
    ASSERT_NE(db, DB_INVALID);
    EXPECT_EQ(db_dir_entry("maps\\one.map", &e), 0);
    EXPECT_EQ(db_dir_entry("maps\\two.map", &e), 0);
    // The loose file lies in maps and not in data\maps, so the prefix is applied to archive
    // look-ups and not to the patch directory.
    EXPECT_EQ(e.flags, 4);
}

TEST_F(Db, EmptyPatchPathIsTheCurrentDirectory)
{
    ASSERT_TRUE(write_file(fx.dir.join("here/x.txt"), std::string("x")));
    // The working directory is changed for the rest of the test, so the empty patch path refers to
    // the folder that holds "here". An empty path is a real one, unlike a null one.
    ScopedCwd cwd(fx.dir.path());
    ASSERT_NE(db_init(nullptr, nullptr, "", 1), DB_INVALID);
    dir_entry_s e {};
    EXPECT_EQ(db_dir_entry("HERE\\X.TXT", &e), 0);
    EXPECT_EQ(e.length, 1);
}

TEST_F(Db, NamesCannotLeaveThePatchDirectory)
{
    // The file lies one level above the patch directory, so the first names in the list point at
    // something that exists, and a refusal cannot be put down to a missing file.
    ASSERT_TRUE(write_file(fx.dir.join("secret.txt"), std::string("secret")));
    ASSERT_TRUE(fx.patch("ok.txt", "ok"));
    ASSERT_NE(fx.open(), DB_INVALID);
    const std::string absolute = fx.dir.join("secret.txt");
    const std::string too_long(300, 'a');
    // The same names go through look-up, reading, writing and whole-file reads. They climb
    // directly, climb out by way of a subdirectory, start at the root with either separator, are
    // empty, or are 300 characters long.
    for (const std::string& name : { std::string("..\\secret.txt"), std::string("../secret.txt"),
             std::string("sub\\..\\..\\secret.txt"), std::string("/") + absolute.substr(1), std::string("\\x"),
             std::string(""), too_long }) {
        dir_entry_s e {};
        EXPECT_EQ(db_dir_entry(name.c_str(), &e), -1) << name;
        EXPECT_EQ(db_fopen(name.c_str(), "rb"), nullptr) << name;
        EXPECT_EQ(db_fopen(name.c_str(), "wb"), nullptr) << name;
        unsigned char buf[16];
        EXPECT_EQ(db_read_to_buf(name.c_str(), buf, sizeof(buf)), -1) << name;
        EXPECT_FALSE(db_name_is_safe(name.c_str())) << name;
    }
    // db_name_is_safe refuses the at-sign form although db_fopen accepts it, so a caller that
    // takes names from elsewhere has to ask before opening.
    EXPECT_FALSE(db_name_is_safe(("@" + absolute).c_str()));
    EXPECT_FALSE(db_name_is_safe(nullptr));
    // Two dots inside a file name are not a step to the parent directory and must not be refused.
    EXPECT_TRUE(db_name_is_safe("art\\critters\\x..y.frm"));
    EXPECT_TRUE(db_name_is_safe("ok.txt"));
    // The engine's own at-sign form names a host path as written.
    DB_FILE* f = db_fopen(("@" + absolute).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), bytes_of("secret"));
    db_fclose(f);
    char** list = nullptr;
    EXPECT_EQ(db_get_file_list("..\\*.txt", &list, nullptr, 0), 0);
    EXPECT_EQ(list, nullptr);
}

TEST_F(Db, FileListsMergeBothSourcesSortedOnce)
{
    fx.archive.add("TEXT\\BETA.MSG", "b");
    fx.archive.add("TEXT\\ALPHA.MSG", "a");
    fx.archive.add("TEXT\\OTHER.TXT", "o");
    fx.archive.add("TEXT\\NODOTMSG", "a name without a dot");
    fx.archive.add("ROOT.MSG", "r");
    ASSERT_TRUE(fx.patch("text/gamma.msg", "g"));
    ASSERT_TRUE(fx.patch("text/Alpha.msg", "loose a"));
    ASSERT_TRUE(fx.patch("text/averyverylongname.msg", "skipped"));
    ASSERT_TRUE(fx.patch("text/dir.msg/inner.msg", "a directory is no file"));
    ASSERT_NE(fx.open(), DB_INVALID);

    char** list = nullptr;
    int n = db_get_file_list("text\\*.msg", &list, nullptr, 0);
    ASSERT_EQ(n, 4);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names(list, list + n);
    // ALPHA is in both sources and is listed once, in the archive's spelling. The order ignores
    // letter case, which puts gamma before NODOTMSG. A name without a dot still matches by its
    // last three letters, while the overlong name and the directory are left out.
    EXPECT_EQ(names, (std::vector<std::string> { "ALPHA.MSG", "BETA.MSG", "gamma.msg", "NODOTMSG" }));
    db_free_file_list(&list, nullptr);
    EXPECT_EQ(list, nullptr);

    n = db_get_file_list("*.MSG", &list, nullptr, 0);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(list[0], "ROOT.MSG");
    db_free_file_list(&list, nullptr);

    // A pattern must be a star, a dot and exactly three letters. Two or four letters, text before
    // the star, or no star at all give an empty list.
    for (const char* bad : { "text\\*.ms", "text\\a*.msg", "text\\*.msgs", "text\\x.msg" }) {
        // The list starts as some non-null pointer, so finding null afterwards proves that the
        // call set it even though it found nothing.
        list = reinterpret_cast<char**>(&n);
        EXPECT_EQ(db_get_file_list(bad, &list, nullptr, 0), 0) << bad;
        EXPECT_EQ(list, nullptr) << bad;
    }
    EXPECT_EQ(db_get_file_list("nowhere\\*.msg", &list, nullptr, 0), 0);
    db_free_file_list(nullptr, nullptr);
}

TEST_F(Db, FileListOfThePatchDirectoryIgnoresLetterCase)
{
    ASSERT_TRUE(fx.patch("Sound/Music/one.acm", "1"));
    ASSERT_TRUE(fx.patch("Sound/Music/TWO.ACM", "2"));
    ASSERT_NE(db_init(nullptr, nullptr, fx.patch_path().c_str(), 1), DB_INVALID);
    char** list = nullptr;
    ASSERT_EQ(db_get_file_list("sound\\music\\*.ACM", &list, nullptr, 0), 2);
    // Names keep their spelling on disk. Compared byte by byte TWO.ACM would come first, so this
    // order shows that case is ignored in sorting too.
    EXPECT_STREQ(list[0], "one.acm");
    EXPECT_STREQ(list[1], "TWO.ACM");
    db_free_file_list(&list, nullptr);
}

TEST_F(Db, WritesGoToThePatchDirectory)
{
    fx.archive.add("SAVE\\SLOT.DAT", "old");
    ASSERT_NE(fx.open(), DB_INVALID);
    ASSERT_TRUE(write_file(fx.dir.join("patch/save/.keep"), std::string()));
    DB_FILE* f = db_fopen("SAVE\\slot.dat", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_GE(db_fputs("new", f), 0);
    EXPECT_EQ(db_fclose(f), 0);
    // The existing save directory is used for SAVE, and the new file takes its name as the caller
    // spelled it. From then on the loose file hides the archive's old member.
    EXPECT_EQ(read_file(fx.dir.join("patch/save/slot.dat")), bytes_of("new"));
    f = db_fopen("save\\SLOT.DAT", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), bytes_of("new"));
    db_fclose(f);

    db_exit();
    // The archive alone offers nowhere to write, so opening for writing must fail and not fall
    // back on the archive.
    ASSERT_NE(fx.open(false), DB_INVALID);
    EXPECT_EQ(db_fopen("SAVE\\OTHER.DAT", "wb"), nullptr);
}

TEST_F(Db, OpenFilesAreLimitedPerDatabase)
{
    fx.archive.add("A.TXT", "a");
    ASSERT_NE(fx.open(false), DB_INVALID);
    std::vector<DB_FILE*> files;
    for (int i = 0; i < DB_MAX_OPEN_FILES; i++) {
        files.push_back(db_fopen("a.txt", "rb"));
        ASSERT_NE(files.back(), nullptr);
    }
    EXPECT_EQ(db_fopen("a.txt", "rb"), nullptr);
    EXPECT_EQ(db_fclose(files[5]), 0);
    // A second close of the same pointer is refused while its slot is free. Once the slot is given
    // out again the old pointer equals the new stream's, so closing through it then would close
    // the new one.
    EXPECT_EQ(db_fclose(files[5]), -1);
    DB_FILE* again = db_fopen("a.txt", "rb");
    EXPECT_EQ(again, files[5]);
    // Closing the database releases whatever is still open.
}

TEST_F(Db, OpeningNeedsAModeAndADatabase)
{
    // No database is open yet, so the calls that take a name must fail and not reach for a missing
    // current one.
    EXPECT_EQ(db_fopen("a.txt", "rb"), nullptr);
    unsigned char buf[4];
    EXPECT_EQ(db_read_to_buf("a.txt", buf, sizeof(buf)), -1);
    dir_entry_s e {};
    EXPECT_EQ(db_dir_entry("a.txt", &e), -1);
    ASSERT_TRUE(fx.patch("a.txt", "a"));
    ASSERT_NE(db_init(nullptr, nullptr, fx.patch_path().c_str(), 1), DB_INVALID);
    EXPECT_EQ(db_fopen("a.txt", ""), nullptr);
    // A mode needs a letter that says how to open the file; b and t merely qualify it. The letters
    // may come in any order, as "br" shows below.
    EXPECT_EQ(db_fopen("a.txt", "bt"), nullptr);
    EXPECT_EQ(db_fopen("a.txt", nullptr), nullptr);
    EXPECT_EQ(db_fopen(nullptr, "rb"), nullptr);
    EXPECT_EQ(db_fopen("missing.txt", "rb"), nullptr);
    DB_FILE* f = db_fopen("a.txt", "br");
    EXPECT_NE(f, nullptr);
}
