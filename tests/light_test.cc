// Light grid: base level after resets, range checks, limits of the plain read, and the ambient level.
#include "game/world/light.h"

#include <gtest/gtest.h>

#include "game/rules/perk.h"
#include "game/world/tile_refresh.h"
#include "support/bytes.h"
#include "support/db_fixture.h"
#include "main/test_main.h"

using namespace drovane;

namespace {

int display_refreshes = 0;

// Stand-in for the map view's redraw, through its hook.
const TileTestHooks tile_hooks = {.set_center = nullptr, .refresh_display = [] { display_refreshes++; }, .fill_roof = nullptr};

const test::ProgramStandIns stand_ins([] { tile_set_test_hooks(&tile_hooks); });

// The player's rank in the perk that brightens the ambient light, through a loaded perk section.
void set_light_perk(const test::DbFixture& db, int rank)
{
    std::vector<uint8_t> bytes;
    for (int perk = 0; perk < PERK_COUNT; perk++) {
        test::put_be32(bytes, perk == 9 ? rank : 0);
    }
    ASSERT_TRUE(db.patch("perks.sav", bytes));
    DB_FILE* stream = db_fopen("perks.sav", "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(perk_load(stream), 0);
    db_fclose(stream);
}

class LightGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(db.open(), DB_INVALID);
        perk_reset();
        display_refreshes = 0;
        light_init();
        light_set_ambient(LIGHT_AMBIENT_MAX, false);
    }

    void TearDown() override { perk_reset(); }

    test::DbFixture db;
};

TEST_F(LightGrid, EveryResetRestoresTheBaseLevel)
{
    void (*resets[])() = {light_reset, light_exit, light_reset_tiles, [] { light_init(); }};
    for (auto reset : resets) {
        light_set_tile(0, 0, 1);
        light_add_to_tile(2, 39999, 5000);
        light_subtract_from_tile(1, 20100, 600);
        reset();
        for (int e = 0; e < 3; e++) {
            EXPECT_EQ(light_get_tile(e, 0), LIGHT_BASE);
            EXPECT_EQ(light_get_tile(e, 20100), LIGHT_BASE);
            EXPECT_EQ(light_get_tile(e, 39999), LIGHT_BASE);
        }
    }
}

TEST_F(LightGrid, PositionsOutsideTheGridReadZeroAndAreNotWritten)
{
    struct Case {
        int elevation;
        int tile;
    } cases[] = {{3, 0}, {-1, 0}, {0, 40000}, {0, -1}, {2, 40000}};
    for (const Case& c : cases) {
        light_set_tile(c.elevation, c.tile, 9999);
        light_add_to_tile(c.elevation, c.tile, 9999);
        light_subtract_from_tile(c.elevation, c.tile, 9999);
        EXPECT_EQ(light_get_tile(c.elevation, c.tile), 0);
        EXPECT_EQ(light_get_tile_true(c.elevation, c.tile), 0);
    }
    // Neighbours in memory of the refused positions stay untouched.
    EXPECT_EQ(light_get_tile_true(1, 0), LIGHT_BASE);
    EXPECT_EQ(light_get_tile_true(2, 39999), LIGHT_BASE);
    EXPECT_EQ(light_get_tile_true(0, 39999), LIGHT_BASE);
}

TEST_F(LightGrid, OverlappingLightsExceedFullOnlyInTheTrueRead)
{
    light_add_to_tile(1, 500, LIGHT_FULL);
    light_add_to_tile(1, 500, LIGHT_FULL);
    EXPECT_EQ(light_get_tile_true(1, 500), LIGHT_BASE + 2 * LIGHT_FULL);
    EXPECT_EQ(light_get_tile(1, 500), LIGHT_FULL);
    light_subtract_from_tile(1, 500, LIGHT_FULL);
    light_subtract_from_tile(1, 500, LIGHT_FULL);
    EXPECT_EQ(light_get_tile(1, 500), LIGHT_BASE);
    light_set_tile(1, 500, LIGHT_FULL - 1);
    EXPECT_EQ(light_get_tile(1, 500), LIGHT_FULL - 1);
}

TEST_F(LightGrid, AmbientLevelIsLimitedAndTakesThePerkOnEverySet)
{
    struct Case {
        int rank;
        int level;
        int expected;
    } cases[] = {
        {0, 0, 16384},          {0, 16383, 16384},  {0, 16384, 16384}, {0, 40000, 40000},
        {0, 65537, 65536},      {1, 65536, 65536},  {1, 0, 16384},     {1, 20000, 26553},
        {2, 10000, 23106},      {0, -2000000000, 16384}, {3, 2147483647, 65536},
    };
    for (const Case& c : cases) {
        set_light_perk(db, c.rank);
        light_set_ambient(c.level, false);
        EXPECT_EQ(light_get_ambient(), c.expected) << c.rank << " " << c.level;
    }
    set_light_perk(db, 0);
    light_set_ambient(30000, false);
    light_increase_ambient(1000, false);
    EXPECT_EQ(light_get_ambient(), 31000);
    light_decrease_ambient(2000, false);
    EXPECT_EQ(light_get_ambient(), 29000);
    // With the perk, lowering by nothing still raises the level by one rank's worth.
    set_light_perk(db, 1);
    light_decrease_ambient(0, false);
    EXPECT_EQ(light_get_ambient(), 29000 + 6553);
    light_increase_ambient(0, false);
    EXPECT_EQ(light_get_ambient(), 29000 + 2 * 6553);
}

// Renewing takes the level last set with the perk's ranks as they are now, once: a rank read after the map set
// its light (as a loaded game's perks are) shows, and a renewal more adds nothing.
TEST_F(LightGrid, RenewingTheAmbientLevelTakesThePerkAsItIsNow)
{
    set_light_perk(db, 0);
    light_set_ambient(16384, false);
    set_light_perk(db, 1);
    EXPECT_EQ(light_get_ambient(), 16384);
    light_renew_ambient(true);
    EXPECT_EQ(light_get_ambient(), 16384 + 6553);
    EXPECT_EQ(display_refreshes, 1);
    light_renew_ambient(true);
    EXPECT_EQ(light_get_ambient(), 16384 + 6553);
    EXPECT_EQ(display_refreshes, 1);
    set_light_perk(db, 0);
    light_renew_ambient(false);
    EXPECT_EQ(light_get_ambient(), 16384);
    // A raise starts from the level with its bonus; renewed, only the new rank's bonus is on top of that.
    set_light_perk(db, 1);
    light_set_ambient(20000, false);
    light_increase_ambient(1000, false);
    EXPECT_EQ(light_get_ambient(), 20000 + 1000 + 2 * 6553);
    set_light_perk(db, 2);
    light_renew_ambient(false);
    EXPECT_EQ(light_get_ambient(), 20000 + 1000 + 6553 + 2 * 6553);
    light_set_ambient(-2000000000, false);
    light_renew_ambient(false);
    EXPECT_EQ(light_get_ambient(), 16384);
}

TEST_F(LightGrid, MapViewRedrawsOnlyWhenAskedAndTheLevelChanged)
{
    light_set_ambient(30000, true);
    EXPECT_EQ(display_refreshes, 1);
    light_set_ambient(30000, true);
    EXPECT_EQ(display_refreshes, 1);
    light_set_ambient(40000, false);
    EXPECT_EQ(display_refreshes, 1);
    light_increase_ambient(100, true);
    EXPECT_EQ(display_refreshes, 2);
    light_set_ambient(65536, true);
    light_increase_ambient(5000, true);  // already at the top: no change, no redraw
    EXPECT_EQ(display_refreshes, 3);
    light_decrease_ambient(0, true);
    EXPECT_EQ(display_refreshes, 3);
}

} // namespace
