// Archive database: databases, look-up, streams over host files and archive members.
#include "plib/db/db.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

using namespace drovane;
using namespace drovane::test;

namespace {

// Every test starts and ends with no database open.
class Db : public ::testing::Test {
protected:
    void TearDown() override { db_exit(); }
    ScratchDir dir;
};

} // namespace

TEST_F(Db, HostOnlyDatabaseReadsPatchFiles)
{
    ASSERT_TRUE(write_file(dir.join("patch/text/a.txt"), std::string("one\ntwo\n")));
    DB_DATABASE* db = db_init(nullptr, nullptr, dir.join("patch").c_str(), 1);
    ASSERT_NE(db, DB_INVALID);
    EXPECT_EQ(db_current(), db);
    DB_FILE* f = db_fopen("TEXT\\A.TXT", "rt");
    ASSERT_NE(f, nullptr);
    char line[16];
    EXPECT_STREQ(db_fgets(line, sizeof(line), f), "one\n");
    EXPECT_STREQ(db_fgets(line, sizeof(line), f), "two\n");
    EXPECT_EQ(db_fgets(line, sizeof(line), f), nullptr);
    EXPECT_EQ(db_fclose(f), 0);
}
