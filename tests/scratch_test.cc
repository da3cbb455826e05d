// The scratch helpers every other test leans on.
#include "support/scratch.h"

#include <gtest/gtest.h>

using namespace drovane::test;

TEST(Scratch, WritesReadsAndCleansUp)
{
    std::string kept;
    {
        ScratchDir dir;
        ASSERT_FALSE(dir.path().empty());
        kept = dir.path();
        ASSERT_TRUE(write_file(dir.join("a/b/c.txt"), std::string("hello")));
        auto bytes = read_file(dir.join("a/b/c.txt"));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
    }
    EXPECT_FALSE(file_exists(kept));
}
