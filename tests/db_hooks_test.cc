// The database module's process-wide switches, each checked before anything in the process turns it:
// the memory hooks, which freeze at the module's first allocation, and the patch bitmap, off until
// enabled. Neither test allocates through the module before its check, so they hold in any order.
#include "plib/db/db.h"
#include "support/db_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace drovane;
using namespace drovane::test;

namespace {

int hook_allocations;

void* counting_malloc(size_t size)
{
    hook_allocations++;
    return malloc(size);
}

char* counting_strdup(const char* text)
{
    hook_allocations++;
    return strdup(text);
}

void plain_free(void* block)
{
    free(block);
}

} // namespace

// The hooks can be replaced only before the module allocates: nothing else in this program allocates
// through the module.
TEST(DbHooks, MemoryHooksFreezeAtTheFirstAllocation)
{
    DbFixture fx;
    db_register_mem(counting_malloc, counting_strdup, plain_free);
    ASSERT_NE(db_init(nullptr, nullptr, fx.patch_path().c_str(), 1), DB_INVALID);
    int after_first = hook_allocations;
    EXPECT_GT(after_first, 0);
    db_exit();
    // Ignored now: the module keeps its hooks.
    db_register_mem(nullptr, nullptr, nullptr);
    ASSERT_NE(db_init(nullptr, nullptr, fx.patch_path().c_str(), 1), DB_INVALID);
    EXPECT_GT(hook_allocations, after_first);
}

// The bitmap's switch, before anything in this program turns it on.
TEST(DbHash, OffUntilEnabled)
{
    EXPECT_EQ(db_reset_hash_tables(), -1);
    EXPECT_EQ(db_add_hash_entry("X.FRM", '/'), -1);
}
