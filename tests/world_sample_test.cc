// The sample world's files, put into two archives as the game opens them, start the art and prototype
// modules, and every frame and prototype in them loads.
#include "support/world_sample.h"
#include "game/base/game_shared.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/world/art.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/rules/perk.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "support/db_fixture.h"
#include "support/interface_art.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// One long test, because the stages build on each other: the archives must be filled and opened
// before art_init and proto_init, and the rules checks at the end need the prototypes loaded by
// then. The modules keep their state in globals, so the closing lines undo the set-up.
TEST(WorldSample, StartsArtAndPrototypesAndEverythingLoads)
{
    ASSERT_TRUE(config_init(&game_config));
    ASSERT_TRUE(config_set_string(&game_config, "system", "language", "english"));
    Object dude;
    std::memset(&dude, 0, sizeof(dude));
    obj_dude = &dude;

    DbFixture master;
    DbFixture critters;
    std::vector<WorldSampleFile> files = world_sample_files();
    // A file's critter flag picks its archive. The critter archive is published through
    // critter_db_handle, while the master archive becomes the current database through db_select
    // below.
    for (const WorldSampleFile& file : files)
        (file.critter ? critters : master).archive.add(file.path, file.bytes, MemberForm::Lzss);
    critter_db_handle = critters.open(false);
    ASSERT_NE(critter_db_handle, DB_INVALID);
    DB_DATABASE* master_db = master.open(false);
    ASSERT_NE(master_db, DB_INVALID);
    ASSERT_EQ(db_select(master_db), 0);

    ASSERT_EQ(art_init(), 0);
    ASSERT_EQ(proto_init(), 0);
    EXPECT_EQ(art_shelm_person_nums[1], 1);
    EXPECT_EQ(art_mapper_blank_tile, 2);

    int frames = 0;
    for (int type = 0; type < OBJ_TYPE_COUNT; type++) {
        for (int index = 0; index < art_total(type); index++) {
            int fid = art_id(type, index, 0, 0, 0);
            // An index below art_total may have no file, so gaps are skipped here instead of
            // failing. The frame total checked after the loop is what notices an image that has
            // gone missing.
            if (!art_exists(fid))
                continue;
            CacheEntry* handle;
            Art* art = art_ptr_lock(fid, &handle);
            ASSERT_NE(art, nullptr) << art_get_name(fid);
            EXPECT_GE(art_frame_max_frame(art), 1);
            art_ptr_unlock(handle);
            frames++;
        }
    }
    // The world's own 14 frames and the game screen's interface art.
    int interface_frames = static_cast<int>(interface_art_files(interface_art_list({ "iface.frm", "cursor.frm", "mask.frm" })).size());
    EXPECT_EQ(frames, 14 + interface_frames);
    CacheEntry* handle;
    Art* walk = art_ptr_lock(art_id(1, 1, 1, 0, 0), &handle);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(art_frame_max_frame(walk), 8);
    art_ptr_unlock(handle);

    // The top byte of a pid gives its kind and the rest its number within that kind: 0x1000002 is
    // number 2 of kind 1. The list has at least one prototype of each kind from 0 to 5.
    const int pids[] = { 0x0000001, 0x0000002, 0x1000001, 0x1000002, 0x1000003, 0x2000001, 0x2000002, 0x3000001, 0x4000001,
        0x5000010 };
    for (int pid : pids) {
        Proto* proto;
        ASSERT_EQ(proto_ptr(pid, &proto), 0) << std::hex << pid;
        EXPECT_STRNE(proto_name(pid), proto_none_str) << std::hex << pid;
        EXPECT_EQ(art_exists(proto->header.fid), 1) << std::hex << pid;
    }
    EXPECT_STREQ(proto_name(0x0000002), "Chest");
    EXPECT_EQ(proto_action_can_use(0x0000002), 1);
    EXPECT_STREQ(proto_name(0x2000002), "Door");
    Proto* door;
    ASSERT_EQ(proto_ptr(0x2000002, &door), 0);
    EXPECT_EQ(door->scenery.data.type, 0);

    // The rules' message files and the two chosen critters: the guard's bundle takes its strength to 11,
    // clamped to 10; the trader's barter is 20 + 2 x 8 + 30.
    ASSERT_EQ(stat_init(), 0);
    ASSERT_EQ(skill_init(), 0);
    ASSERT_EQ(perk_init(), 0);
    // trait_init reports success with 1, whereas the three calls before it return 0.
    ASSERT_EQ(trait_init(), 1);
    EXPECT_STREQ(stat_name(STAT_STRENGTH), "Strength");
    EXPECT_STREQ(skill_name(15), "Barter");
    // Only the pid is filled in; the zeroed object is enough because the values checked below come
    // from the prototype that the pid names.
    Object guard{};
    guard.pid = 0x1000002;
    Object trader{};
    trader.pid = 0x1000003;
    EXPECT_STREQ(proto_name(guard.pid), "Guard");
    EXPECT_EQ(stat_level(&guard, STAT_STRENGTH), 10);
    EXPECT_EQ(stat_level(&guard, STAT_RADIATION_RESISTANCE), 14 + 30);
    EXPECT_EQ(skill_level(&trader, 15), 66);
    EXPECT_EQ(stat_level(&trader, STAT_GENDER), 1);
    // The modules are closed in the reverse order of their start.
    trait_exit();
    perk_exit();
    skill_exit();
    stat_exit();

    proto_exit();
    art_exit();
    // dude is a local of this test, so the global pointer must be cleared before the function
    // returns.
    obj_dude = nullptr;
    critter_db_handle = DB_INVALID;
    config_exit(&game_config);
}

} // namespace
