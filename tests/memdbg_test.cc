// Interpreter memory layer: zeroed and copied blocks, hooks, and the fatal paths.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "int/memdbg.h"

using namespace drovane;

namespace {
int hookCalls = 0;
void* countingMalloc(size_t size)
{
    hookCalls++;
    return malloc(size);
}
void* failingMalloc(size_t)
{
    return nullptr;
}
} // namespace

TEST(Memdbg, BlocksAndHooks)
{
    unsigned char* block = static_cast<unsigned char*>(mycalloc(3, 4, __FILE__, __LINE__));
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(block[i], 0);
    }
    block = static_cast<unsigned char*>(myrealloc(block, 100, __FILE__, __LINE__));
    myfree(block, __FILE__, __LINE__);

    char* copy = mystrdup("", __FILE__, __LINE__);
    EXPECT_STREQ(copy, "");
    myfree(copy, __FILE__, __LINE__);

    memoryRegisterAlloc(countingMalloc, defaultRealloc, defaultFree);
    hookCalls = 0;
    myfree(mymalloc(8, __FILE__, __LINE__), __FILE__, __LINE__);
    myfree(mystrdup("abc", __FILE__, __LINE__), __FILE__, __LINE__);
    EXPECT_EQ(hookCalls, 2);
    memoryRegisterAlloc(defaultMalloc, defaultRealloc, defaultFree);
    EXPECT_EQ(my_check_all(), 0);
}

TEST(MemdbgDeathTest, FailuresEndTheProcessNamingTheCallSite)
{
    // The messages go to standard error here, where the death test can read them.
    auto toStderr = [](const char* text) { fputs(text, stderr); };
    EXPECT_EXIT(
        {
            memoryRegisterDebug(toStderr);
            myfree(nullptr, "here.cc", 12);
        },
        ::testing::ExitedWithCode(1), "free: free of a null ptr, here\\.cc 12");
    EXPECT_EXIT(
        {
            memoryRegisterDebug(toStderr);
            memoryRegisterAlloc(failingMalloc, defaultRealloc, defaultFree);
            mymalloc(16, "alloc.cc", 7);
        },
        ::testing::ExitedWithCode(1), "malloc: Error allocating block of size 16 \\(10\\), alloc\\.cc 7");
    // A count and size whose product does not fit is exhaustion, not a short block.
    EXPECT_EXIT(
        {
            memoryRegisterDebug(toStderr);
            mycalloc(SIZE_MAX / 2, 4, "calloc.cc", 3);
        },
        ::testing::ExitedWithCode(1), "calloc: Error allocating block of size .*, calloc\\.cc 3");
}
