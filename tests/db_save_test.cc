// Saving stored files: a save replaces the old file only when it is committed whole; a failure at any
// step, or a close without commit, leaves the old file and no temporary file behind.
#include "plib/db/db.h"
#include "support/db_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace drovane;
using namespace drovane::test;

namespace {

int steps = 0;
int fail_at = 0;

bool fail_nth(DbSaveStep /*step*/)
{
    return ++steps == fail_at;
}

class DbSave : public ::testing::Test {
protected:
    DbFixture fx;
    const std::vector<uint8_t> old{'o', 'l', 'd'};

    void SetUp() override
    {
        ASSERT_TRUE(fx.patch("data/out.bin", old));
        ASSERT_NE(db_init(nullptr, nullptr, fx.patch_path().c_str(), 1), DB_INVALID);
    }
    void TearDown() override
    {
        db_exit();
    }
    std::vector<uint8_t> stored() { return read_file(fx.dir.join("patch/data/out.bin")); }
    bool temp_left() { return file_exists(fx.dir.join("patch/data/out.bin.tmp")); }

    // Opens a save of data\out.bin, writes "new" a byte, a short and text at a time, and commits.
    int save_new()
    {
        DB_FILE* f = db_fopen_save("DATA\\OUT.BIN", "wb");
        if (f == nullptr) {
            return -1;
        }
        db_fwriteUInt8(f, 'n');
        db_fwriteUInt16(f, ('e' << 8) | 'w');
        db_fputs("!", f);
        return db_fcommit(f);
    }
};

} // namespace

TEST_F(DbSave, CommitReplacesTheFileAndACloseWithoutItDiscardsTheWrites)
{
    DB_FILE* f = db_fopen_save("data\\out.bin", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(db_fwrite("half", 1, 4, f), 4u);
    EXPECT_EQ(db_fclose(f), 0);
    EXPECT_EQ(stored(), old);
    EXPECT_FALSE(temp_left());

    ASSERT_EQ(save_new(), 0);
    EXPECT_EQ(stored(), (std::vector<uint8_t>{'n', 'e', 'w', '!'}));
    EXPECT_FALSE(temp_left());

    // Only writing modes, only names inside the patch directory; a plain stream cannot be committed.
    EXPECT_EQ(db_fopen_save("data\\out.bin", "rb"), nullptr);
    EXPECT_EQ(db_fopen_save("data\\out.bin", "ab"), nullptr);
    EXPECT_EQ(db_fopen_save("..\\out.bin", "wb"), nullptr);
    DB_FILE* plain = db_fopen("data\\out.bin", "rb");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(db_fcommit(plain), -1);
}

TEST_F(DbSave, AFailureAtAnyStepKeepsTheOldFile)
{
    // open, three writes, flush, sync, rename
    steps = 0;
    fail_at = 0;
    db_set_save_fault(fail_nth);
    ASSERT_EQ(save_new(), 0);
    ASSERT_EQ(steps, 7);
    for (int n = 1; n <= 7; n++) {
        ASSERT_TRUE(fx.patch("data/out.bin", old));
        steps = 0;
        fail_at = n;
        EXPECT_EQ(save_new(), -1) << "step " << n;
        EXPECT_EQ(stored(), old) << "step " << n;
        EXPECT_FALSE(temp_left()) << "step " << n;
    }

    // A failed write fails every later one too, and the commit.
    steps = 0;
    fail_at = 2;
    DB_FILE* f = db_fopen_save("data\\out.bin", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(db_fwriteInt32(f, 1), -1);
    EXPECT_EQ(db_fwriteInt32(f, 2), -1);
    EXPECT_EQ(db_fprintf(f, "%d", 3), -1);
    EXPECT_EQ(db_fcommit(f), -1);
    EXPECT_EQ(stored(), old);
}

TEST_F(DbSave, HostSavesReplaceOnlyOnCommit)
{
    std::string path = fx.dir.join("patch/data/out.bin");
    DbSaveFile save;
    ASSERT_TRUE(db_save_begin(&save, path.c_str(), false));
    ASSERT_TRUE(db_save_write(&save, "ab", 2));
    db_save_abort(&save);
    EXPECT_EQ(stored(), old);
    EXPECT_FALSE(temp_left());

    steps = 0;
    fail_at = 3;  // the printf
    db_set_save_fault(fail_nth);
    ASSERT_TRUE(db_save_begin(&save, path.c_str(), true));
    EXPECT_TRUE(db_save_write(&save, "ab", 2));
    EXPECT_FALSE(db_save_printf(&save, "%s", "cd"));
    EXPECT_FALSE(db_save_write(&save, "ef", 2));
    EXPECT_FALSE(db_save_commit(&save));
    EXPECT_EQ(stored(), old);
    EXPECT_FALSE(temp_left());

    db_set_save_fault(nullptr);
    ASSERT_TRUE(db_save_begin(&save, path.c_str(), true));
    EXPECT_TRUE(db_save_printf(&save, "%s=%d", "x", 1));
    EXPECT_TRUE(db_save_commit(&save));
    EXPECT_EQ(stored(), (std::vector<uint8_t>{'x', '=', '1'}));
}
