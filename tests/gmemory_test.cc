// Game memory set-up: the associative arrays, the archive database and the interpreter allocate guarded blocks.
#include "game/shell/gmemory.h"

#include <gtest/gtest.h>

#include "int/memdbg.h"
#include "plib/assoc/assoc.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"
#include "support/scratch.h"

using namespace drovane;

namespace {

// The test counts live guarded blocks around each allocator's calls, so memory obtained elsewhere
// would leave the count unchanged and fail an expectation.
TEST(Gmemory, RoutesTheModuleAllocatorsThroughGuardedMemory)
{
    ASSERT_EQ(gmemory_init(), 0);

    // Taken after gmemory_init, so whatever that call allocates is already in the baseline that
    // every later count is measured against.
    MemStats before = mem_get_stats();
    assoc_array table{};
    // The value size of 4 matches the int inserted below.
    ASSERT_EQ(assoc_init(&table, 0, 4, nullptr), 0);
    int value = 1;
    ASSERT_EQ(assoc_insert(&table, "key", &value), 0);
    // Entry table, key and value.
    EXPECT_EQ(mem_get_stats().num_blocks, before.num_blocks + 3);
    assoc_free(&table);
    EXPECT_EQ(mem_get_stats().num_blocks, before.num_blocks);

    void* block = mymalloc(10, __FILE__, __LINE__);
    EXPECT_EQ(mem_get_stats().num_blocks, before.num_blocks + 1);
    myfree(block, __FILE__, __LINE__);

    drovane::test::ScratchDir dir;
    DB_DATABASE* db = db_init(nullptr, nullptr, dir.path().c_str(), 0);
    ASSERT_NE(db, DB_INVALID);
    EXPECT_GT(mem_get_stats().num_blocks, before.num_blocks);
    db_close(db);

    void* g = gmalloc(8);
    g = grealloc(g, 16);
    // One block above the baseline means that grealloc replaced the 8-byte block, and also that
    // db_close gave back everything db_init took.
    EXPECT_EQ(mem_get_stats().num_blocks, before.num_blocks + 1);
    gfree(g);
    EXPECT_EQ(mem_get_stats().num_blocks, before.num_blocks);
}

} // namespace
