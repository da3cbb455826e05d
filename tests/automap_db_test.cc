// The automap database: the fresh file, cells of the image, recording and re-recording with index shifts,
// hostile files refused with the old file kept, failed rewrites, and removal at exit.
#include "game/screens/automap_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/base/game_config.h"
#include "game/screens/automap.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/db/db.h"
#include "support/automap_writer.h"
#include "support/bytes.h"
#include "support/db_fixture.h"
#include "support/debug_capture.h"
#include "support/object_place.h"
#include "support/object_world.h"
#include "support/scratch.h"
#include "main/test_main.h"

using namespace drovane;
using namespace drovane::test;

namespace {

const int kWall = art_id(OBJ_TYPE_WALL, WORLD_WALL, 0, 0, 0);
const int kScenery = art_id(OBJ_TYPE_SCENERY, WORLD_SCENERY_TREE, 0, 0, 0);
const int kItem = art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);

class AutomapDb : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(automap_db_set_path(dir.join("patches").c_str()));
        path = automap_db_path();
        ASSERT_EQ(path, dir.join("patches/MAPS/AUTOMAP.DB"));
        map_data.index = 3;
        map_elevation = 0;
    }
    void TearDown() override
    {
        automap_db_remove();
        db_set_save_fault(nullptr);
        map_data.index = 0;
        map_elevation = 0;
    }

    std::vector<uint8_t> file() const { return read_file(path); }
    void store(const std::vector<uint8_t>& bytes) const { ASSERT_TRUE(write_file(path, bytes)); }
    std::vector<uint8_t> read_image(int map, int elevation) const
    {
        std::vector<uint8_t> image(AUTOMAP_IMAGE_SIZE, 0xEE);
        EXPECT_EQ(AM_ReadEntry(map, elevation, image.data()), 0);
        return image;
    }
    // Checks the file as the game does, then that each index points at an entry header inside it.
    void expect_whole(const std::vector<uint8_t>& bytes) const
    {
        AutomapHeader header;
        ASSERT_EQ(automap_db_parse(bytes.data(), bytes.size(), &header), 0);
        EXPECT_EQ(header.version, 1);
        EXPECT_EQ(static_cast<size_t>(header.dataSize), bytes.size());
    }

    ScratchDir dir;
    std::string path;
};

// A world with objects, for the recordings.
class AutomapRecord : public AutomapDb {
protected:
    void SetUp() override
    {
        AutomapDb::SetUp();
        ASSERT_TRUE(world.open());
        ASSERT_EQ(am_wrx_init(), 0);
    }
    void TearDown() override
    {
        world.close();
        AutomapDb::TearDown();
    }
    // Records the map elevation given, as the map save path does.
    int record(int map, int elevation)
    {
        map_data.index = map;
        map_elevation = elevation;
        return automap_wrx_save();
    }

    ObjectWorld world;
};

TEST_F(AutomapDb, AFreshFileIsTheHeaderWithTheDefaultIndex)
{
    ASSERT_EQ(am_wrx_init(), 0);
    std::vector<uint8_t> bytes = file();
    ASSERT_EQ(bytes.size(), 797u);
    EXPECT_EQ(bytes, automap_db_bytes());
    expect_whole(bytes);
    // Maps 0-2, 19-23, 49-54 and 56-65 are never recorded; the rest wait for their first recording.
    for (int map = 0; map < 66; map++) {
        bool never = map <= 2 || (map >= 19 && map <= 23) || (map >= 49 && map <= 54) || map >= 56;
        EXPECT_EQ(automap_index_of(bytes, map, 2), never ? -1 : 0) << "map " << map;
    }
}

TEST_F(AutomapDb, OnlyRecordableMapElevationsMayHoldAnImage)
{
    struct Case {
        int map, elevation;
        bool yes;
    } cases[] = {{3, 0, true}, {18, 2, true}, {55, 1, true}, {48, 0, true}, {2, 0, false}, {19, 0, false},
        {54, 2, false}, {56, 0, false}, {65, 0, false}, {66, 0, false}, {-1, 0, false}, {3, 3, false},
        {3, -1, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(YesWriteIndex(c.map, c.elevation), c.yes) << c.map << "/" << c.elevation;
    }
}

TEST_F(AutomapDb, EachHexagonHasItsCellAndTheLastOneNone)
{
    struct Case {
        int tile;
        bool has;
        int byte, shift;
    } cases[] = {
        {0 * 200 + 1, true, 49, 0},        // column 1: last byte of its row, low bits
        {5 * 200 + 4, true, 5 * 50 + 49, 6},
        {5 * 200 + 5, true, 5 * 50 + 48, 0},
        {5 * 200 + 199, true, 5 * 50 + 0, 4},
        {5 * 200 + 0, true, 6 * 50, 6},     // column 0: top bits of the next row's first byte
        {199 * 200 + 1, true, 9999, 0},
        {199 * 200 + 0, false, 0, 0},       // would be byte 10000
        {40000, false, 0, 0},
        {-1, false, 0, 0},
    };
    for (const Case& c : cases) {
        int byte = -1;
        int shift = -1;
        ASSERT_EQ(automap_image_cell(c.tile, &byte, &shift), c.has) << c.tile;
        if (c.has) {
            EXPECT_EQ(byte, c.byte) << c.tile;
            EXPECT_EQ(shift, c.shift) << c.tile;
        }
    }
}

TEST_F(AutomapRecord, TheFirstRecordingIsAppendedAndReadsBackAsBuilt)
{
    place(kWall, 10 * 200 + 7, 0, OBJECT_SEEN);
    place(kScenery, 10 * 200 + 9, 0, OBJECT_SEEN);
    place(kScenery, 11 * 200 + 9, 0, 0);                   // not seen
    place(kWall, 12 * 200 + 9, 1, OBJECT_SEEN);            // another elevation
    place(kItem, 13 * 200 + 9, 0, OBJECT_SEEN);            // neither wall nor scenery
    Object* hidden = place(kScenery, 14 * 200 + 9, 0, OBJECT_SEEN);
    hidden->pid = (2 << 24) | 344;                         // the scenery never marked
    place(kWall, 20 * 200 + 0, 0, OBJECT_SEEN);            // column 0
    place(kWall, 199 * 200 + 0, 0, OBJECT_SEEN);           // has no cell
    // The later object on a hexagon decides its cell.
    place(kWall, 30 * 200 + 30, 0, OBJECT_SEEN);
    place(kScenery, 30 * 200 + 30, 0, OBJECT_SEEN);

    std::vector<uint8_t> expected = automap_blank_image();
    automap_set_cell(expected, 10, 7, 1);
    automap_set_cell(expected, 10, 9, 2);
    expected[21 * 50] = 1 << 6;
    automap_set_cell(expected, 30, 30, 2);

    DebugCapture log;
    ASSERT_EQ(record(3, 0), 1);
    EXPECT_NE(log.text().find("\nAUTOMAP: Saving AutoMap DB index 3, level 0\n"), std::string::npos);
    std::vector<uint8_t> bytes = file();
    expect_whole(bytes);
    EXPECT_EQ(automap_index_of(bytes, 3, 0), 797);
    uint32_t size = static_cast<uint32_t>(bytes[797]) << 24 | bytes[798] << 16 | bytes[799] << 8 | bytes[800];
    EXPECT_EQ(bytes[801], 1);
    EXPECT_EQ(bytes.size(), 802 + size);
    EXPECT_EQ(read_image(3, 0), expected);
}

TEST_F(AutomapRecord, MapsNeverRecordedAreLeftAlone)
{
    place(kWall, 500, 0, OBJECT_SEEN);
    std::vector<uint8_t> before = file();
    struct Case {
        int map, elevation;
    } cases[] = {{0, 0}, {20, 1}, {60, 2}, {66, 0}, {-1, 0}, {3, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(record(c.map, c.elevation), 0) << c.map;
    }
    // A slot the file says is never recorded stays so, whatever the default table says.
    std::vector<uint8_t> marked = automap_db_bytes();
    set_be32(marked, automap_index_at(4, 0), 0xFFFFFFFF);
    store(marked);
    EXPECT_EQ(record(4, 0), 0);
    EXPECT_EQ(file(), marked);
    store(before);
    EXPECT_EQ(file(), automap_db_bytes());
}

TEST_F(AutomapRecord, ReRecordingShiftsOnlyTheLaterEntries)
{
    place(kWall, 1000, 0, OBJECT_SEEN);
    ASSERT_EQ(record(3, 0), 1);
    ASSERT_EQ(record(4, 0), 1);
    ASSERT_EQ(record(5, 0), 1);
    std::vector<uint8_t> before = file();
    int32_t first = automap_index_of(before, 3, 0);
    int32_t middle = automap_index_of(before, 4, 0);
    int32_t last = automap_index_of(before, 5, 0);
    ASSERT_LT(first, middle);
    ASSERT_LT(middle, last);
    std::vector<uint8_t> small = read_image(4, 0);

    // Map 4 now holds many more walls, so its entry grows.
    for (int i = 0; i < 60; i++) {
        place(kWall, 3000 + 211 * i, 0, OBJECT_SEEN);
    }
    std::vector<uint8_t> grown = automap_blank_image();
    automap_set_cell(grown, 1000 / 200, 1000 % 200, 1);
    for (int i = 0; i < 60; i++) {
        int tile = 3000 + 211 * i;
        automap_set_cell(grown, tile / 200, tile % 200, 1);
    }
    ASSERT_EQ(record(4, 0), 1);
    std::vector<uint8_t> after = file();
    expect_whole(after);
    int delta = static_cast<int>(after.size()) - static_cast<int>(before.size());
    EXPECT_GT(delta, 0);
    EXPECT_EQ(automap_index_of(after, 3, 0), first);
    EXPECT_EQ(automap_index_of(after, 4, 0), middle);
    EXPECT_EQ(automap_index_of(after, 5, 0), last + delta);
    EXPECT_EQ(read_image(4, 0), grown);
    EXPECT_EQ(read_image(3, 0), small);
    EXPECT_EQ(read_image(5, 0), small);
    // The bytes of the later entry moved unchanged.
    EXPECT_TRUE(std::equal(before.begin() + last, before.end(), after.begin() + last + delta));
}

TEST_F(AutomapDb, AnImageThatDoesNotPackIsStoredRaw)
{
    // Cells without repeats that LZSS could use.
    std::vector<uint8_t> image = automap_blank_image();
    uint32_t seed = 12345;
    for (uint8_t& byte : image) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    std::vector<uint8_t> packed(AUTOMAP_IMAGE_SIZE);
    AutomapEntryHeader entry;
    EXPECT_EQ(automap_entry_pack(image.data(), packed.data(), &entry), image.data());
    EXPECT_EQ(entry.dataSize, 10000);
    EXPECT_EQ(entry.isCompressed, 0);
    // A sparse image packs.
    std::vector<uint8_t> sparse = automap_blank_image();
    automap_set_cell(sparse, 100, 100, 1);
    EXPECT_EQ(automap_entry_pack(sparse.data(), packed.data(), &entry), packed.data());
    EXPECT_EQ(entry.isCompressed, 1);
    EXPECT_GT(entry.dataSize, 0);
    EXPECT_LT(entry.dataSize, 1500);
}

TEST_F(AutomapRecord, AFailedRewriteKeepsTheOldFile)
{
    place(kWall, 1000, 0, OBJECT_SEEN);
    ASSERT_EQ(record(3, 0), 1);
    std::vector<uint8_t> before = file();
    for (DbSaveStep step : {DB_SAVE_OPEN, DB_SAVE_WRITE, DB_SAVE_SYNC, DB_SAVE_RENAME}) {
        static DbSaveStep failing;
        failing = step;
        db_set_save_fault([](DbSaveStep s) { return s == failing; });
        place(kWall, 2000 + step, 0, OBJECT_SEEN);
        DebugCapture log;
        EXPECT_EQ(record(step % 2 == 0 ? 3 : 4, 0), -1) << step;
        EXPECT_NE(log.text().find("\nAUTOMAP: Error writing automap database entry data!\n"), std::string::npos);
        EXPECT_EQ(file(), before) << step;
        EXPECT_FALSE(file_exists(path + ".tmp")) << step;
    }
}

// A hostile or damaged file (it can come back from a save slot): every reader refuses it, and a recording
// leaves it as it was.
TEST_F(AutomapRecord, DamagedFilesAreRefusedByEveryReader)
{
    std::vector<uint8_t> image = automap_blank_image();
    automap_set_cell(image, 3, 3, 1);
    AutomapEntrySpec packed = automap_entry(3, 0, image);
    ASSERT_EQ(packed.kind, 1);
    AutomapEntrySpec other = automap_entry(4, 1, image);
    std::vector<uint8_t> good = automap_db_bytes({packed, other});
    size_t first = 797;
    size_t second = 797 + 5 + packed.data.size();

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, auto change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        cases.push_back({what, bytes});
    };
    with("version 2", [](auto& b) { b[0] = 2; });
    with("cut header", [](auto& b) { b.resize(796); });
    with("length one short", [&](auto& b) { set_be32(b, 1, static_cast<uint32_t>(b.size() - 1)); });
    with("length one long", [&](auto& b) { set_be32(b, 1, static_cast<uint32_t>(b.size() + 1)); });
    with("file cut after its length field", [&](auto& b) { b.resize(b.size() - 1); });
    with("packed size above the buffer", [&](auto& b) { set_be32(b, first, 11025); });
    with("packed size past the file", [&](auto& b) { set_be32(b, second, static_cast<uint32_t>(other.data.size() + 1)); });
    with("packed size 0", [&](auto& b) { set_be32(b, first, 0); });
    with("negative size", [&](auto& b) { set_be32(b, first, 0xFFFFFFF0); });
    with("raw entry not 10000 bytes", [&](auto& b) { b[first + 4] = 0; });
    with("unknown kind", [&](auto& b) { b[first + 4] = 2; });
    with("index past the end", [&](auto& b) { set_be32(b, automap_index_at(4, 1), static_cast<uint32_t>(b.size())); });
    with("index inside the header", [&](auto& b) { set_be32(b, automap_index_at(4, 1), 5); });
    with("index below -1", [&](auto& b) { set_be32(b, automap_index_at(4, 1), 0xFFFFFFFE); });
    with("two indices on one entry", [&](auto& b) { set_be32(b, automap_index_at(4, 1), static_cast<uint32_t>(first)); });
    with("entry inside another", [&](auto& b) {
        // The second entry's index moved back into the first entry's data, where a header is forged.
        size_t inside = first + 5;
        set_be32(b, inside, 1);
        b[inside + 4] = 1;
        set_be32(b, automap_index_at(4, 1), static_cast<uint32_t>(inside));
    });

    for (const Case& c : cases) {
        store(c.bytes);
        AutomapHeader header;
        EXPECT_EQ(automap_db_parse(c.bytes.data(), c.bytes.size(), &header), -1) << c.what;
        AutomapHeader* list = nullptr;
        std::vector<uint8_t> out(AUTOMAP_IMAGE_SIZE);
        DebugCapture log;
        EXPECT_EQ(ReadAMList(&list), -1) << c.what;
        EXPECT_EQ(AM_ReadEntry(3, 0, out.data()), -1) << c.what;
        EXPECT_EQ(record(3, 0), -1) << c.what;
        EXPECT_EQ(file(), c.bytes) << c.what;
        EXPECT_NE(log.text().find("\nAUTOMAP: Error reading automap database header!\n"), std::string::npos)
            << c.what;
    }
    store(good);
    AutomapHeader* list = nullptr;
    ASSERT_EQ(ReadAMList(&list), 0);
    EXPECT_EQ(list->offsets[4][1], static_cast<int32_t>(second));
    EXPECT_EQ(read_image(4, 1), image);
}

TEST_F(AutomapDb, AStreamThatEndsEarlyDoesNotUnpack)
{
    std::vector<uint8_t> image = automap_blank_image();
    for (int row = 0; row < 200; row += 3) {
        automap_set_cell(image, row, row % 199 + 1, 2);
    }
    AutomapEntrySpec entry = automap_entry(3, 0, image);
    ASSERT_EQ(entry.kind, 1);
    entry.data.resize(entry.data.size() / 2);
    store(automap_db_bytes({entry}));
    std::vector<uint8_t> out(AUTOMAP_IMAGE_SIZE);
    DebugCapture log;
    EXPECT_EQ(AM_ReadEntry(3, 0, out.data()), -1);
    EXPECT_NE(log.text().find("\nAUTOMAP: Error decompressing DB entry!\n"), std::string::npos);
    // An elevation without an entry has no image either.
    EXPECT_EQ(AM_ReadEntry(4, 0, out.data()), -1);
    EXPECT_EQ(AM_ReadEntry(0, 0, out.data()), -1);
}

// A game without its database (an older slot stored an empty copy) records again at once: the recording
// creates the file rather than failing this and every later one.
TEST_F(AutomapRecord, ARecordingWithoutADatabaseCreatesIt)
{
    place(kWall, 10 * 200 + 7, 0, OBJECT_SEEN);
    ASSERT_EQ(std::remove(path.c_str()), 0);
    std::vector<uint8_t> expected = automap_blank_image();
    automap_set_cell(expected, 10, 7, 1);
    ASSERT_EQ(record(3, 0), 1);
    expect_whole(file());
    EXPECT_EQ(automap_index_of(file(), 3, 0), 797);
    EXPECT_EQ(read_image(3, 0), expected);
}

// What a save slot stores and what a load installs: only a database every reader accepts. An entry whose
// stream ends early passes the header's checks but not the reader's, so it counts as damage too.
TEST_F(AutomapDb, OnlyAWholeDatabaseIsStoredOrInstalled)
{
    std::vector<uint8_t> image = automap_blank_image();
    for (int row = 0; row < 200; row += 3) {
        automap_set_cell(image, row, row % 199 + 1, 2);
    }
    AutomapEntrySpec entry = automap_entry(3, 0, image);
    ASSERT_EQ(entry.kind, 1);
    const std::vector<uint8_t> good = automap_db_bytes({entry});
    AutomapEntrySpec cut = entry;
    cut.data.resize(cut.data.size() / 2);
    std::vector<uint8_t> flipped = good;
    flipped[0] ^= 0x03;
    const std::vector<uint8_t> fresh = automap_db_bytes();

    struct Case {
        const char* what;
        bool present;
        std::vector<uint8_t> bytes;
        bool whole;
    } cases[] = {
        {"whole", true, good, true},
        {"missing", false, {}, false},
        {"version flipped", true, flipped, false},
        {"cut short", true, std::vector<uint8_t>(good.begin(), good.begin() + 600), false},
        {"stream ends early", true, automap_db_bytes({cut}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutomapHeader header;
        if (c.present) {
            EXPECT_EQ(automap_db_check(c.bytes.data(), c.bytes.size()), c.whole ? 0 : -1);
        }

        // The save's copy: a damaged or missing database is never handed out, and mending puts a fresh one
        // in its place; a whole one is left alone.
        std::remove(path.c_str());
        if (c.present) {
            store(c.bytes);
        }
        std::vector<uint8_t> copy;
        EXPECT_EQ(automap_db_copy(&copy), c.whole ? 0 : -1);
        DebugCapture log;
        ASSERT_EQ(automap_db_mend(), 0);
        EXPECT_EQ(file(), c.whole ? good : fresh);
        if (c.present && !c.whole) {
            EXPECT_NE(log.text().find("\nAUTOMAP: Damaged automap database replaced by a fresh one.\n"),
                std::string::npos);
        }
        ASSERT_EQ(automap_db_copy(&copy), 0);
        EXPECT_EQ(copy, file());
        EXPECT_EQ(automap_db_parse(copy.data(), copy.size(), &header), 0);

        // The load's install: refused damage leaves the live database as it was.
        store(good);
        if (c.present) {
            EXPECT_EQ(automap_db_install(c.bytes.data(), c.bytes.size()), c.whole ? 0 : -1);
            EXPECT_EQ(file(), good);
        }
    }
    // An empty copy starts a fresh database, as a new game does.
    store(good);
    ASSERT_EQ(automap_db_install(nullptr, 0), 0);
    EXPECT_EQ(file(), fresh);
}

TEST_F(AutomapDb, RawEntriesReadBack)
{
    std::vector<uint8_t> image(AUTOMAP_IMAGE_SIZE);
    for (size_t i = 0; i < image.size(); i++) {
        image[i] = static_cast<uint8_t>(i * 7);
    }
    store(automap_db_bytes({{18, 2, 0, image}}));
    EXPECT_EQ(read_image(18, 2), image);

    // A file read in more than one piece: the last entries lie past the first 64 KiB.
    std::vector<AutomapEntrySpec> entries;
    for (int map = 3; map <= 10; map++) {
        std::vector<uint8_t> own = image;
        own[0] = static_cast<uint8_t>(map);
        entries.push_back({map, 0, 0, own});
    }
    store(automap_db_bytes(entries));
    ASSERT_GT(file().size(), 65536u + AUTOMAP_IMAGE_SIZE);
    for (int map : {3, 9, 10}) {
        std::vector<uint8_t> got = read_image(map, 0);
        EXPECT_EQ(got[0], map);
        EXPECT_TRUE(std::equal(got.begin() + 1, got.end(), image.begin() + 1)) << map;
    }
}

TEST_F(AutomapDb, ExitRemovesOnlyTheFileThisRunMade)
{
    // Nothing made yet: a file already there is not ours.
    store(automap_db_bytes());
    EXPECT_EQ(automap_db_remove(), 0);
    EXPECT_TRUE(file_exists(path));

    // Start-up resolves the path once; a later change of the setting does not move the removal.
    ASSERT_TRUE(config_init(&game_config));
    config_set_string(&game_config, "system", "master_patches", dir.join("first").c_str());
    ASSERT_EQ(automap_init(), 0);
    std::string made = automap_db_path();
    EXPECT_EQ(made, dir.join("first/MAPS/AUTOMAP.DB"));
    EXPECT_EQ(read_file(made), automap_db_bytes());
    config_set_string(&game_config, "system", "master_patches", dir.join("patches").c_str());
    EXPECT_EQ(automap_exit(), 0);
    EXPECT_FALSE(file_exists(made));
    EXPECT_TRUE(file_exists(path));
    EXPECT_EQ(automap_exit(), 0);
    config_exit(&game_config);

    // A start-up that could not make the file removes nothing at exit.
    ASSERT_TRUE(automap_db_set_path(dir.join("patches").c_str()));
    db_set_save_fault([](DbSaveStep) { return true; });
    DebugCapture log;
    EXPECT_EQ(am_wrx_init(), -1);
    EXPECT_NE(log.text().find("\nAUTOMAP: Error creating automap database file!\n"), std::string::npos);
    EXPECT_EQ(automap_exit(), 0);
    EXPECT_TRUE(file_exists(path));
}

// A reset finds the file it made still fresh and leaves it be; a file recorded into or damaged since, or
// one an earlier run left, is written fresh again.
TEST_F(AutomapRecord, AResetRewritesOnlyAFileThatChanged)
{
    const std::vector<uint8_t> fresh = file();
    db_set_save_fault([](DbSaveStep) { return true; });
    EXPECT_EQ(am_wrx_init(), 0);
    EXPECT_EQ(file(), fresh);

    db_set_save_fault(nullptr);
    place(kWall, 2000, 0, OBJECT_SEEN);
    ASSERT_EQ(record(3, 0), 1);
    ASSERT_NE(file(), fresh);
    db_set_save_fault([](DbSaveStep) { return true; });
    EXPECT_EQ(am_wrx_init(), -1);
    db_set_save_fault(nullptr);
    EXPECT_EQ(am_wrx_init(), 0);
    EXPECT_EQ(file(), fresh);

    std::vector<uint8_t> damaged = fresh;
    damaged[100] ^= 1;
    store(damaged);
    EXPECT_EQ(am_wrx_init(), 0);
    EXPECT_EQ(file(), fresh);

    // After a new path, the file there is not this run's: it is written, so that exit removes it.
    ASSERT_TRUE(automap_db_set_path(dir.join("patches").c_str()));
    db_set_save_fault([](DbSaveStep) { return true; });
    EXPECT_EQ(am_wrx_init(), -1);
}

TEST_F(AutomapDb, TheFlagsRoundTripAsOneBigEndianInteger)
{
    DbFixture db;
    ASSERT_NE(db.open(), DB_INVALID);
    ASSERT_TRUE(db.patch("flags.sav", std::vector<uint8_t>{0, 0, 0, 6, 0, 0}));
    DB_FILE* in = db_fopen("flags.sav", "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(automap_load(in), 0);
    EXPECT_EQ(automap_flags(), 0x6);
    // A cut section fails and keeps the flags.
    EXPECT_EQ(automap_load(in), -1);
    db_fclose(in);
    EXPECT_EQ(automap_flags(), 0x6);
    DB_FILE* out = db_fopen("again.sav", "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(automap_save(out), 0);
    db_fclose(out);
    EXPECT_EQ(read_file(db.dir.join("patch/again.sav")), (std::vector<uint8_t>{0, 0, 0, 6}));
}

} // namespace
