// World map data: the tables file and what it refuses, the start values, the saved section with its checks,
// the known towns and entrances, the sections revealed around the party and the lookups by map index.
#include "game/screens/worldmap_data.h"

#include "game/rules/perk.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/world/map.h"
#include "support/bytes.h"
#include "support/db_fixture.h"
#include "support/debug_capture.h"
#include "support/worldmap_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace drovane;
using namespace drovane::test;

namespace {

// Fixture for the tests that touch the module's global state. It opens a database over a scratch
// folder, where files written under patch/ can be read by name, and puts the game variables, the
// clock, the tables and the world map back to their start both before and after each test, so that
// no test sees what another left behind.
class WorldMapDataTest : public testing::Test {
protected:
    DbFixture db;
    // Indexes 0 to 600: the highest variable the tests set is 600, the second entrance of town 11.
    std::vector<int> globals = std::vector<int>(601, 0);

    void SetUp() override
    {
        ASSERT_TRUE(write_file(db.dir.join("patch/data/.keep"), std::string()));
        ASSERT_NE(db.open(), DB_INVALID);
        // The game only borrows this storage. The pointer goes into the vector of this fixture, so
        // a test may change elements but must not resize it, and TearDown has to clear the pointer
        // before the vector is destroyed.
        game_global_vars = globals.data();
        num_game_global_vars = static_cast<int>(globals.size());
        set_game_time(0);
        // Both resets are needed: init_world_map restores the start values but keeps tables that
        // are already loaded, so without wmap_tables_reset one test's tables would still be there
        // in the next.
        wmap_tables_reset();
        init_world_map();
    }
    void TearDown() override
    {
        game_global_vars = nullptr;
        num_game_global_vars = 0;
        perk_reset();
        set_game_time(0);
        wmap_tables_reset();
        init_world_map();
    }

    // Returns the result of save_world_map. The null check is an EXPECT because gtest's ASSERT
    // macros can only be used in functions returning void. The file ends up under patch/, where
    // the tests read its raw bytes.
    int save_to(const char* name)
    {
        DB_FILE* out = db_fopen(name, "wb");
        EXPECT_NE(out, nullptr);
        int rc = save_world_map(out);
        db_fclose(out);
        return rc;
    }
    int load_from(const char* name)
    {
        DB_FILE* in = db_fopen(name, "rb");
        EXPECT_NE(in, nullptr);
        int rc = load_world_map(in);
        db_fclose(in);
        return rc;
    }
    // Gives the player one perk by way of a perk save: PERK_COUNT big-endian 32-bit ranks, zero
    // except for the wanted one, which perk_load then reads. Any perk set earlier is therefore
    // lost.
    void set_perk(int perk, int rank)
    {
        std::vector<uint8_t> bytes;
        for (int p = 0; p < PERK_COUNT; p++) {
            put_be32(bytes, p == perk ? rank : 0);
        }
        ASSERT_TRUE(db.patch("perk.sav", bytes));
        DB_FILE* in = db_fopen("perk.sav", "rb");
        ASSERT_EQ(perk_load(in), 0);
        db_fclose(in);
    }
};

int read_tables(const std::vector<uint8_t>& bytes, WorldTables* out)
{
    return wmap_tables_read(bytes.data(), bytes.size(), out);
}

// Writes the sample tables as a file image, reads them back and compares table by table, so a
// failure names the table whose place or size in the file is wrong.
TEST(WorldMapTables, TheSampleWorldReadsBackWhole)
{
    WorldTables sample = sample_world_tables();
    std::vector<uint8_t> bytes = worldmap_tables_bytes(sample);
    ASSERT_EQ(bytes.size(), WMAP_TABLES_SIZE);
    WorldTables read;
    ASSERT_EQ(read_tables(bytes, &read), 0);
    EXPECT_EQ(std::memcmp(read.terra, sample.terra, sizeof(read.terra)), 0);
    EXPECT_EQ(std::memcmp(read.chance, sample.chance, sizeof(read.chance)), 0);
    EXPECT_EQ(std::memcmp(read.ecount, sample.ecount, sizeof(read.ecount)), 0);
    EXPECT_EQ(std::memcmp(read.walkmask, sample.walkmask, sizeof(read.walkmask)), 0);
    EXPECT_EQ(std::memcmp(read.hotspots, sample.hotspots, sizeof(read.hotspots)), 0);
    EXPECT_EQ(std::memcmp(read.music, sample.music, sizeof(read.music)), 0);
    EXPECT_EQ(std::memcmp(read.special, sample.special, sizeof(read.special)), 0);
    EXPECT_EQ(std::memcmp(read.rand, sample.rand, sizeof(read.rand)), 0);
    // Town 6 uses slots 0 to 5. Slot 6 stays empty, and its x of 0 is what ends the row.
    EXPECT_STREQ(read.hotspots[6][5].name, "T06E5.MAP");
    EXPECT_EQ(read.hotspots[6][6].x, 0);
    // Row 1499 of the sea mask is water from x 0 to 1048.
    const uint8_t* last = read.walkmask + 1499 * WALKMASK_STRIDE;
    // The mask holds one bit per pixel, the leftmost pixel in the highest bit. Pixel 1048 is byte
    // 131, bit 0x80, and pixel 1049 is bit 0x40 of the same byte, so these two lines pin the exact
    // end of the water.
    EXPECT_EQ(last[1048 / 8] & (0x80 >> (1048 % 8)), 0x80 >> (1048 % 8));
    EXPECT_EQ(last[1049 / 8] & (0x80 >> (1049 % 8)), 0);
}

// Names of exactly 16 characters fill their field and leave no room for a terminator in the file.
// EXPECT_STREQ needs one in memory, so the reader has to supply it without running on into the
// next field.
TEST(WorldMapTables, SixteenCharacterNamesAreReadWithinTheirField)
{
    WorldTables sample = sample_world_tables();
    worldmap_set_name(sample.hotspots[0][0].name, "ABCDEFGHIJKL.MAP");
    worldmap_set_name(sample.special[5], "SPECIAL_LAST.MAP");
    worldmap_set_name(sample.rand[3][2], "RANDOM_LAST1.MAP");
    std::vector<uint8_t> bytes = worldmap_tables_bytes(sample);
    WorldTables read;
    ASSERT_EQ(read_tables(bytes, &read), 0);
    EXPECT_STREQ(read.hotspots[0][0].name, "ABCDEFGHIJKL.MAP");
    EXPECT_EQ(read.hotspots[0][1].x, 360) << "the next entrance starts right after the full name";
    EXPECT_STREQ(read.special[5], "SPECIAL_LAST.MAP");
    // The last name ends the file: a read past its 16 bytes would fail the whole file.
    EXPECT_STREQ(read.rand[3][2], "RANDOM_LAST1.MAP");
}

// Each case makes one change to the sample and states whether the result may still be read. The
// pairs on either side of a limit fix the ranges: encounter types up to 15, button x from 57 to
// 533 and button y from 6 to 461.
TEST(WorldMapTables, RefusesWhatItsUsersCouldNotIndexOrFollow)
{
    // An entrance whose x or y is 0 ends its town's row. That is why clearing either one in slot 0
    // leaves a town with no entrances, why junk behind the end is accepted, and why a used seventh
    // slot, which leaves no end mark, is refused.
    struct Case {
        const char* what;
        std::function<void(WorldTables&)> change;
        bool accepted;
    } cases[] = {
        {"terrain class 4", [](WorldTables& t) { t.terra[29][27] = 4; }, false},
        {"encounter chance class 4", [](WorldTables& t) { t.chance[0][0] = 4; }, false},
        {"encounter type 16", [](WorldTables& t) { t.ecount[12][3] = 16; }, false},
        {"encounter type 15", [](WorldTables& t) { t.ecount[12][3] = 15; }, true},
        {"button at the window's left edge", [](WorldTables& t) { t.hotspots[3][1].x = 57; }, true},
        {"button past the left edge", [](WorldTables& t) { t.hotspots[3][1].x = 56; }, false},
        {"button at the right edge", [](WorldTables& t) { t.hotspots[3][1].x = 533; }, true},
        {"button past the right edge", [](WorldTables& t) { t.hotspots[3][1].x = 534; }, false},
        {"negative x", [](WorldTables& t) { t.hotspots[3][1].x = -100; }, false},
        {"button at the top edge", [](WorldTables& t) { t.hotspots[3][1].y = 6; }, true},
        {"button past the top edge", [](WorldTables& t) { t.hotspots[3][1].y = 5; }, false},
        {"button at the bottom edge", [](WorldTables& t) { t.hotspots[3][1].y = 461; }, true},
        {"button past the bottom edge", [](WorldTables& t) { t.hotspots[3][1].y = 462; }, false},
        {"a town without entrances", [](WorldTables& t) { t.hotspots[4][0].y = 0; }, false},
        {"a crater row without its map", [](WorldTables& t) { t.hotspots[14][0].x = 0; }, false},
        {"a seventh entrance", [](WorldTables& t) { t.hotspots[6][6] = t.hotspots[6][5]; }, false},
        {"junk after a row's end", [](WorldTables& t) { worldmap_set_name(t.hotspots[4][2].name, "../x"); }, true},
        {"an entrance without a map", [](WorldTables& t) { worldmap_set_name(t.hotspots[2][2].name, ""); }, false},
        {"a map in a parent folder", [](WorldTables& t) { worldmap_set_name(t.hotspots[2][2].name, "..\\SAVE.MAP"); },
            false},
        {"a map in a sub-folder", [](WorldTables& t) { worldmap_set_name(t.hotspots[2][2].name, "A/B.MAP"); },
            false},
        {"a map from the root", [](WorldTables& t) { worldmap_set_name(t.hotspots[2][2].name, "C:X.MAP"); }, false},
        {"a hidden map", [](WorldTables& t) { worldmap_set_name(t.hotspots[2][2].name, ".MAP"); }, false},
        {"music with an extension", [](WorldTables& t) { worldmap_set_name(t.music[65], "TRACK.ACM"); }, false},
        {"no music", [](WorldTables& t) { worldmap_set_name(t.music[0], ""); }, false},
        {"no special map", [](WorldTables& t) { worldmap_set_name(t.special[3], ""); }, false},
        {"a terrain with no random map", [](WorldTables& t) { worldmap_set_name(t.rand[2][0], ""); }, false},
        {"a random map after a gap", [](WorldTables& t) {
             // Slot 0 is emptied and a later slot filled: a terrain needs at least one random map,
             // but the map does not have to be in the first slot.
             worldmap_set_name(t.rand[1][0], "");
             worldmap_set_name(t.rand[1][2], "LATE.MAP");
         }, true},
        {"a random map in a folder", [](WorldTables& t) { worldmap_set_name(t.rand[0][1], "..\\R.MAP"); }, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh sample, so changes do not add up and a refusal can only
        // come from the case's own change.
        WorldTables t = sample_world_tables();
        c.change(t);
        WorldTables read;
        EXPECT_EQ(read_tables(worldmap_tables_bytes(t), &read), c.accepted ? 0 : -1) << c.what;
    }

    std::vector<uint8_t> good = worldmap_tables_bytes(sample_world_tables());
    WorldTables read;
    std::vector<uint8_t> bad = good;
    bad[0] = 'X';
    EXPECT_EQ(read_tables(bad, &read), -1) << "magic";
    // Cut files of several lengths, from empty to one byte short. Together with the extra byte
    // below they show that the size must match exactly.
    for (size_t size : {size_t{0}, size_t{4}, good.size() / 2, good.size() - 1}) {
        EXPECT_EQ(wmap_tables_read(good.data(), size, &read), -1) << size;
    }
    bad = good;
    bad.push_back(0);
    EXPECT_EQ(read_tables(bad, &read), -1) << "a byte too many";
}

// Goes through a missing file, two refused ones and a good one in a single run, then fills the
// played state with other values and checks what init_world_map puts back and what it leaves
// alone.
TEST_F(WorldMapDataTest, TheTablesAreReadOnceAndStartValuesClearAPlayedGame)
{
    {
        DebugCapture log;
        EXPECT_EQ(wmap_tables_load(), -1);
        EXPECT_EQ(wmap_tables(), nullptr);
        EXPECT_NE(log.text().find("data\\worldmap.dat"), std::string::npos) << log.text();
    }
    // A refused file must leave wmap_tables null, and it must not be remembered as the final
    // answer: the good file written further down is loaded by the same call.
    WorldTables refused = sample_world_tables();
    refused.terra[0][0] = 9;
    ASSERT_TRUE(db.patch("data/worldmap.dat", worldmap_tables_bytes(refused)));
    EXPECT_EQ(wmap_tables_load(), -1);
    EXPECT_EQ(wmap_tables(), nullptr);
    std::vector<uint8_t> longer = worldmap_tables_bytes(sample_world_tables());
    longer.push_back(0);
    ASSERT_TRUE(db.patch("data/worldmap.dat", longer));
    EXPECT_EQ(wmap_tables_load(), -1);
    ASSERT_TRUE(db.patch("data/worldmap.dat", worldmap_tables_bytes(sample_world_tables())));
    EXPECT_EQ(wmap_tables_load(), 0);
    ASSERT_NE(wmap_tables(), nullptr);
    // Read once: a file changed afterwards is not read again.
    ASSERT_TRUE(db.patch("data/worldmap.dat", worldmap_tables_bytes(refused)));
    // The file on disk is now the refused one, so a result of 0 with the sample's name still in
    // place can only come from the tables in memory.
    EXPECT_EQ(wmap_tables_load(), 0);
    EXPECT_STREQ(wmap_tables()->special[2], "SPECIAL2.MAP");

    // Each value from here to the window flag differs from its start value, so a field that the
    // reset forgets shows up below.
    std::memset(WorldGrid, 2, sizeof(WorldGrid));
    std::memset(TwnSelKnwFlag, 1, sizeof(TwnSelKnwFlag));
    first_visit_flag = 0xFFF;
    encounter_specials = 63;
    our_town = 7;
    our_section = 4;
    world_xpos = 1399;
    world_ypos = 1499;
    world_map_window_created = true;
    ASSERT_EQ(init_world_map(), 0);
    for (int row = 0; row < WORLD_GRID_ROWS; row++) {
        for (int column = 0; column < WORLD_GRID_STRIDE; column++) {
            EXPECT_EQ(WorldGrid[row][column], 0) << row << "," << column;
        }
    }
    for (int row = 0; row < TOWN_ROWS; row++) {
        for (int slot = 0; slot < TOWN_SLOTS; slot++) {
            EXPECT_EQ(TwnSelKnwFlag[row][slot], row == 0 && slot == 0 ? 1 : 0) << row << "," << slot;
        }
    }
    // Bit 0 stands for town 0. Only that town and its first entrance are known at the start.
    EXPECT_EQ(first_visit_flag, 1);
    EXPECT_EQ(encounter_specials, 0);
    EXPECT_EQ(our_town, 0);
    EXPECT_EQ(our_section, 1);
    // Sections are 50 pixels wide and high, so the party starts in the middle of column 16, row 1:
    // 16 x 50 + 25 = 825 and 1 x 50 + 25 = 75.
    EXPECT_EQ(world_xpos, 825);
    EXPECT_EQ(world_ypos, 75);
    EXPECT_FALSE(world_map_window_created);
    EXPECT_NE(wmap_tables(), nullptr) << "a reset keeps the tables";
}

// Checks the layout byte by byte before loading it again. A round trip alone would also pass if
// saving and loading shared the same wrong order.
TEST_F(WorldMapDataTest, TheSavedSectionKeepsEveryFieldAtItsOffset)
{
    for (int row = 0; row < WORLD_GRID_ROWS; row++) {
        for (int column = 0; column < WORLD_GRID_STRIDE; column++) {
            // The pattern uses only the valid states 0, 1 and 2 and changes from one column to the
            // next, so a grid shifted by a byte or written with another stride would not compare
            // equal.
            WorldGrid[row][column] = static_cast<uint8_t>((row * 7 + column) % 3);
        }
    }
    TwnSelKnwFlag[14][6] = 1;
    TwnSelKnwFlag[3][2] = 1;
    first_visit_flag = 0x801;
    encounter_specials = 0x5A;
    our_town = 11;
    our_section = 6;
    world_xpos = 1399;
    world_ypos = 1234;
    // Copies for the comparison, because init_world_map clears the originals before the file is
    // loaded.
    uint8_t grid[WORLD_GRID_ROWS][WORLD_GRID_STRIDE];
    uint8_t known[TOWN_ROWS][TOWN_SLOTS];
    std::memcpy(grid, WorldGrid, sizeof(grid));
    std::memcpy(known, TwnSelKnwFlag, sizeof(known));
    ASSERT_EQ(save_to("world.sav"), 0);

    std::vector<uint8_t> bytes = read_file(db.dir.join("patch/world.sav"));
    ASSERT_EQ(bytes.size(), size_t{WORLD_MAP_SAVE_SIZE});
    // The grid is 31 rows of 29 bytes, 899 in all: 30 rows of 28 sections plus a spare row and a
    // spare column. The 15 x 7 entrance flags follow, which puts the numbers at 899 + 105 = 1004.
    EXPECT_EQ(std::memcmp(bytes.data(), grid, 899), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 899, known, 105), 0);
    // Six big-endian 32-bit numbers end the section, 24 bytes from 1004 to 1028, in the order
    // flags of found towns, specials, town, entrance, x, y.
    std::vector<uint8_t> tail;
    for (uint32_t v : {0x801u, 0x5Au, 11u, 6u, 1399u, 1234u}) {
        put_be32(tail, v);
    }
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 1004, bytes.end()), tail);

    init_world_map();
    ASSERT_EQ(load_from("world.sav"), 0);
    EXPECT_EQ(std::memcmp(WorldGrid, grid, sizeof(grid)), 0);
    EXPECT_EQ(std::memcmp(TwnSelKnwFlag, known, sizeof(known)), 0);
    EXPECT_EQ(first_visit_flag, 0x801);
    EXPECT_EQ(encounter_specials, 0x5A);
    EXPECT_EQ(our_town, 11);
    EXPECT_EQ(our_section, 6);
    EXPECT_EQ(world_xpos, 1399);
    EXPECT_EQ(world_ypos, 1234);
}

// A load has to check the whole section before it stores any of it. Each case overwrites a few
// bytes of a good save at a fixed offset, and after a refusal the state in memory must be as it
// was.
TEST_F(WorldMapDataTest, ALoadChecksEverythingBeforeReplacingAnything)
{
    ASSERT_EQ(save_to("good.sav"), 0);
    std::vector<uint8_t> good = read_file(db.dir.join("patch/good.sav"));
    ASSERT_EQ(good.size(), size_t{WORLD_MAP_SAVE_SIZE});

    // The numbers are big-endian: 0, 0, 0x05, 0x78 is 1400, the first x past the map, and 0, 0,
    // 0x05, 0xDC is 1500, the first y past it. For the found towns, 0x0FFF sets bits 0 to 11, one
    // for each of the twelve towns, and 0x1000 is the first bit beyond them.
    struct Case {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
        bool accepted;
    } cases[] = {
        {"a section seen beyond visited", 0, {3}, false},
        {"the spare row visited", 898, {2}, true},
        {"an entrance flag of 2", 899 + 104, {2}, false},
        {"a found bit past the towns", 1004, {0, 0, 0x10, 0}, false},
        {"every town found", 1004, {0, 0, 0x0F, 0xFF}, true},
        {"a specials mask with bits past its table", 1008, {0x7F, 0xFF, 0xFF, 0xFF}, true},
        {"town 12", 1012, {0, 0, 0, 12}, false},
        {"town -1", 1012, {0xFF, 0xFF, 0xFF, 0xFF}, false},
        {"entrance 7", 1016, {0, 0, 0, 7}, false},
        {"entrance -1", 1016, {0xFF, 0xFF, 0xFF, 0xFF}, false},
        {"x 1400", 1020, {0, 0, 0x05, 0x78}, false},
        {"x 1399", 1020, {0, 0, 0x05, 0x77}, true},
        {"x -1", 1020, {0xFF, 0xFF, 0xFF, 0xFF}, false},
        {"y 1500", 1024, {0, 0, 0x05, 0xDC}, false},
        {"y 1499", 1024, {0, 0, 0x05, 0xDB}, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.offset));
        ASSERT_TRUE(db.patch("case.sav", bytes));
        init_world_map();
        // The good save holds 0 for this section and 1 for our_section, so both markers differ
        // from the file. One is stored at its beginning and the other near its end, so a load that
        // stores as it reads is caught even when the bad value comes late.
        WorldGrid[5][5] = 1;
        our_section = 3;
        EXPECT_EQ(load_from("case.sav"), c.accepted ? 0 : -1) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(WorldGrid[5][5], 1) << c.what;
            EXPECT_EQ(our_section, 3) << c.what;
        }
    }
    // The lengths are nothing at all, then one byte short of the grid (899), of the entrance flags
    // (1004) and of the whole section (1028).
    for (size_t size : {size_t{0}, size_t{898}, size_t{1003}, size_t{1027}}) {
        ASSERT_TRUE(db.patch("short.sav", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(size))));
        init_world_map();
        WorldGrid[5][5] = 1;
        EXPECT_EQ(load_from("short.sav"), -1) << size;
        EXPECT_EQ(WorldGrid[5][5], 1) << size;
    }
}

// UpdateTownStatus derives its flags from game variables: 562 onwards for the entrances of town 1,
// and 70, 71 and 72 for finding towns 1, 3 and 5. Finding a town sets its bit, makes its first
// entrance known and marks its section as seen.
TEST_F(WorldMapDataTest, TownsAndEntrancesBecomeKnownFromTheirVariables)
{
    globals[562] = 256; // town 1, entrance 0: only the low 8 bits count
    // 257 is 0x101, whose low byte is 1, so this entrance becomes known, while the 256 above has a
    // low byte of 0 and does not.
    globals[563] = 257;
    globals[564] = 1;
    globals[70] = 2; // town 1 not found: only exactly 1 counts
    globals[71] = 1; // town 3 found
    TwnSelKnwFlag[1][3] = 1; // cleared: variable 565 is 0
    WorldGrid[10][17] = 0;
    globals[72] = 1; // town 5 found on a visited section
    WorldGrid[13][22] = 2;
    UpdateTownStatus();
    EXPECT_EQ(TwnSelKnwFlag[1][0], 0);
    EXPECT_EQ(TwnSelKnwFlag[1][1], 1);
    EXPECT_EQ(TwnSelKnwFlag[1][2], 1);
    EXPECT_EQ(TwnSelKnwFlag[1][3], 0);
    EXPECT_EQ(first_visit_flag & (1 << 1), 0);
    // Town 1's own section stays unseen, because its variable holds 2 and not 1.
    EXPECT_EQ(WorldGrid[1][25], 0);
    EXPECT_EQ(first_visit_flag & (1 << 3), 1 << 3);
    EXPECT_EQ(TwnSelKnwFlag[3][0], 1);
    EXPECT_EQ(WorldGrid[10][17], 1);
    EXPECT_EQ(WorldGrid[13][22], 2) << "never lowered";
    // Bit 0 is there from the start values; towns 3 and 5 add bits 3 and 5, and nothing else may
    // be set.
    EXPECT_EQ(first_visit_flag, 1 | (1 << 3) | (1 << 5));

    // Home: its first entrance alone on day 0, all four from day 1.
    struct Day {
        int ticks;
        uint8_t flags[4];
    } days[] = {{0, {1, 0, 0, 0}}, {863999, {1, 0, 0, 0}}, {864000, {1, 1, 1, 1}}};
    for (const Day& d : days) {
        // A day is 864000 ticks, ten for each of its 86400 seconds, so 863999 is the last tick of
        // day 0.
        set_game_time(d.ticks);
        UpdateTownStatus();
        for (int slot = 0; slot < 4; slot++) {
            EXPECT_EQ(TwnSelKnwFlag[0][slot], d.flags[slot]) << d.ticks << " slot " << slot;
        }
    }
}

// The crater rows 12 to 14 follow other variables than their own, and unlike ordinary entrance
// flags they are not cleared when the variable goes back to 0. Each case sets one variable,
// updates, clears it and updates again.
TEST_F(WorldMapDataTest, CraterRowsAreOnlyEverSet)
{
    struct Case {
        const char* what;
        int variable;
        int row;
        int slot;
        int crater;
    } cases[] = {
        {"variable 18", 18, -1, 0, 12},
        {"town 11 entrance 1", 600, 11, 1, 12},
        {"variable 17", 17, -1, 0, 13},
        {"town 8 entrance 4", 591, 8, 4, 13},
        {"town 7 entrance 1", 583, 7, 1, 14},
        {"town 7 entrance 4", 586, 7, 4, 14},
    };
    for (const Case& c : cases) {
        // Both resets are needed for each case: a crater flag outlives its variable, so only
        // init_world_map removes the one set by the case before.
        std::fill(globals.begin(), globals.end(), 0);
        init_world_map();
        UpdateTownStatus();
        EXPECT_EQ(TwnSelKnwFlag[c.crater][0], 0) << c.what;
        globals[c.variable] = 1;
        UpdateTownStatus();
        EXPECT_EQ(TwnSelKnwFlag[c.crater][0], 1) << c.what;
        globals[c.variable] = 0;
        UpdateTownStatus();
        EXPECT_EQ(TwnSelKnwFlag[c.crater][0], 1) << c.what << ": kept";
    }
    std::fill(globals.begin(), globals.end(), 0);
    init_world_map();
    // 582 is the first of town 7's variables; 583 and 586 in the table above do reveal row 14.
    globals[582] = 1; // town 7's first entrance does not reveal its crater
    UpdateTownStatus();
    EXPECT_EQ(TwnSelKnwFlag[7][0], 1);
    EXPECT_EQ(TwnSelKnwFlag[14][0], 0);
}

// UpdVisualArea marks the party's own section as visited (2) and the sections around it as seen
// (1), one step in each direction or two with perk 45. In row 20 it can also mark the sea sections
// as visited.
TEST_F(WorldMapDataTest, ThePartyRevealsItsSquareAndTheSeaRow)
{
    // first and last are the columns of the square after it is cut to the map, both included.
    // seaThrough is the column after the last sea section, so 14 means columns 0 to 13 and 0 means
    // no sea.
    struct Case {
        const char* what;
        int column;
        int row;
        int perk;
        int first;
        int last;
        int seaThrough;
    } cases[] = {
        // Row 20 reveals its 14 sea sections from column 14 westwards, not from 15.
        {"sea row from column 8", 8, 20, 0, 7, 9, 14},
        {"sea row from column 14", 14, 20, 0, 13, 15, 14},
        {"sea row not from column 15", 15, 20, 0, 14, 16, 0},
        {"a row without sea", 0, 3, 0, 0, 1, 0},
        {"perk 45 at the east edge", 27, 10, 1, 25, 27, 0},
        {"no perk at the east edge", 27, 10, 0, 26, 27, 0},
        {"perk 45 in the north-west corner", 0, 0, 1, 0, 2, 0},
    };
    for (const Case& c : cases) {
        // The grid and the perks are reset separately, since sections only ever gain here and the
        // perk of an earlier case would widen the square.
        init_world_map();
        perk_reset();
        if (c.perk != 0) {
            set_perk(45, c.perk);
        }
        // x is the last pixel of its section and y the first of its own, so a division that rounds
        // the wrong way would land in a neighbour. Column 27 gives 1399, the largest x on the map.
        world_xpos = c.column * 50 + 49;
        world_ypos = c.row * 50;
        UpdVisualArea();
        int reach = c.perk != 0 ? 2 : 1;
        // The loop includes the spare row and the spare column, so a square that spills over the
        // map's edge is noticed. At column 27 with the perk, columns 25 to 27 are seen and column
        // 28 must stay 0.
        for (int row = 0; row < WORLD_GRID_ROWS; row++) {
            for (int column = 0; column < WORLD_GRID_STRIDE; column++) {
                int expected = 0;
                if (row >= c.row - reach && row <= c.row + reach && column >= c.first && column <= c.last) {
                    expected = 1;
                }
                // Decided after the square, because visited wins over seen, and the sea sections
                // count even where they lie outside the square.
                if ((row == c.row && column == c.column) || (row == c.row && column < c.seaThrough)) {
                    expected = 2;
                }
                ASSERT_EQ(WorldGrid[row][column], expected) << c.what << " at " << row << "," << column;
            }
        }
    }
    // Visited sections stay visited inside the square.
    init_world_map();
    perk_reset();
    // The party stands in column 6, row 5, so this section is its upper left neighbour and lies
    // inside the square. The section beside it starts at 0 and does become seen.
    WorldGrid[4][5] = 2;
    world_xpos = 6 * 50;
    world_ypos = 5 * 50;
    UpdVisualArea();
    EXPECT_EQ(WorldGrid[4][5], 2);
    EXPECT_EQ(WorldGrid[4][6], 1);
}

// Maps 0 to 65 belong to towns; the indexes on either side of that range, -1 and 66, give -1.
TEST_F(WorldMapDataTest, MapIndexesGiveTownsAndMusic)
{
    struct Case {
        int map;
        int town;
    } cases[] = {{-1, -1}, {66, -1}, {0, 1}, {6, 0}, {17, 11}, {55, 7}, {56, 1}, {62, 1}, {63, 0}, {65, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(xlate_mapidx_to_town(c.map), c.town) << c.map;
    }

    // map_data is a global that the fixture does not reset, so its index is kept here and put back
    // at the end.
    int index = map_data.index;
    map_data.index = -1;
    {
        DebugCapture log;
        EXPECT_EQ(PlayCityMapMusic(), -1);
        EXPECT_EQ(log.text(), "\nMAP: Failed to find map ID for music!");
    }
    // With the tables loaded, the failure below comes from the index and not from missing tables.
    ASSERT_TRUE(db.patch("data/worldmap.dat", worldmap_tables_bytes(sample_world_tables())));
    ASSERT_EQ(wmap_tables_load(), 0);
    map_data.index = 66; // maps past the music table have none
    EXPECT_EQ(PlayCityMapMusic(), -1);
    map_data.index = index;
}

} // namespace
