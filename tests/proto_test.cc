// Prototypes: start-up from generated lists and messages, loading by PID for every type and item
// subtype, the cache, damaged files, names, interface tests, member queries and new objects' words.
#include "game/world/proto.h"
#include "game/base/game_shared.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "game/world/art.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/world/object.h"
#include "support/art_writer.h"
#include "support/db_fixture.h"
#include "support/debug_capture.h"
#include "support/proto_writer.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// A PID holds its type in the top byte and a number counted from 1 in the low 24 bits. The number
// picks a line of that type's list: SCENERY | 2 is 0x2000002, which is lists[2][1], "sign.pro".
// CRITTER with no number added is the player.
constexpr int ITEM = 0x0000000;
constexpr int CRITTER = 0x1000000;
constexpr int SCENERY = 0x2000000;
constexpr int WALL = 0x3000000;
constexpr int TILE = 0x4000000;
constexpr int MISC = 0x5000000;

// The set-up is split so that a test can step in between. Changes to the lists go before
// write_all, prototype files usually go between write_all and open, and proto_init comes last
// because it reads what the others prepared. init runs all three for tests that need no prototype
// file of their own.
class ProtoTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config_init(&game_config));
        // The language names the folder the messages are read from, so it has to match the
        // "english" that write_all passes when it writes them.
        ASSERT_TRUE(config_set_string(&game_config, "system", "language", "english"));
        std::memset(&dude, 0, sizeof(dude));
        dude.pid = CRITTER;
        dude.tile = -1;
        obj_dude = &dude;
        // Twenty names are enough to overflow one cache extent of sixteen. The lists only name the
        // files: unless a test writes one, its PID is listed but has nothing to load.
        for (int i = 0; i < 20; i++)
            lists[0].push_back("item" + std::to_string(i + 1) + ".pro");
        lists[1] = { "crit1.pro" };
        lists[2] = { "door.pro", "sign.pro", "odd.pro" };
        lists[3] = { "wall1.pro" };
        lists[4] = { "tile1.pro" };
        // The list has to reach number 24, because the test of new objects uses misc prototypes
        // 16, 23 and 24.
        for (int i = 0; i < 24; i++)
            lists[5].push_back("misc" + std::to_string(i + 1) + ".pro");
        // A name sits at the prototype's message number and its description at the number after
        // it. The rat has 200 but no 201, which gives the tests a prototype with a name and no
        // description.
        texts[0] = { { 100, "Sword" }, { 101, "A blade." } };
        texts[1] = { { 200, "Rat" } };
    }

    // This also runs after tests that never called proto_init or that already called proto_exit,
    // so proto_exit has to stand both. The global pointers are reset here because obj_dude points
    // into the fixture, which is destroyed right after.
    void TearDown() override
    {
        proto_exit();
        art_exit();
        obj_dude = nullptr;
        critter_db_handle = DB_INVALID;
        config_exit(&game_config);
    }

    void write_all()
    {
        ASSERT_TRUE(write_art_tree(db, default_art_tree()));
        ASSERT_TRUE(write_proto_lists(db, lists));
        ASSERT_TRUE(write_proto_messages(db, "english", texts));
    }

    // Call this after write_all, since art_init loads from the art tree written there. Files
    // patched in later are still found, and several tests rely on that to change the data under an
    // open database.
    void open()
    {
        DB_DATABASE* handle = db.open();
        ASSERT_NE(handle, DB_INVALID);
        critter_db_handle = handle;
        ASSERT_EQ(art_init(), 0);
    }

    void init()
    {
        write_all();
        open();
        ASSERT_EQ(proto_init(), 0);
    }

    Proto* ptr(int pid)
    {
        // The pointer starts as 1, which is neither null nor a record. If proto_ptr failed without
        // writing null, the result would be nonzero and the pointer non-null, and the expectation
        // below would catch it.
        Proto* proto = reinterpret_cast<Proto*>(1);
        int result = proto_ptr(pid, &proto);
        EXPECT_EQ(result == 0, proto != nullptr) << std::hex << pid;
        return proto;
    }

    // Counts the records over all extents of a type. This differs from protolists[type].length,
    // which counts the extents: twenty items give 20 here and 2 there. Two records of the same PID
    // count twice.
    int cached(int type)
    {
        int n = 0;
        for (ProtoListExtent* e = protolists[type].head; e != nullptr; e = e->next)
            n += e->length;
        return n;
    }

    Object dude;
    std::vector<std::string> lists[6];
    std::vector<std::pair<int, std::string>> texts[6];
    DbFixture db;
    DebugCapture log;
};

TEST_F(ProtoTest, InitFromGeneratedDataOnly)
{
    init();
    // The generated messages read "text" and their number, so each expected string shows where its
    // table starts: entry 6 of the item types is "text 156", hence a start of 150. A table filled
    // from another table's range would show at once.
    EXPECT_STREQ(proto_none_str, "none");
    EXPECT_STREQ(item_pro_material[0], "text 100");
    EXPECT_STREQ(item_pro_material[7], "text 107");
    EXPECT_STREQ(item_pro_type[6], "text 156");
    EXPECT_STREQ(scenery_pro_type[5], "text 205");
    EXPECT_STREQ(damage_code_strs[6], "text 256");
    EXPECT_STREQ(cal_type_strs[13], "text 313");
    EXPECT_STREQ(race_type_strs[1], "text 351");
    EXPECT_STREQ(body_type_strs[2], "text 402");
    // These tables are indexed below zero for the special values, so the pointers must stand past
    // the start of their arrays: two entries in for the stats, one for the perks.
    EXPECT_STREQ(critter_stats_list[-2], "Drug Stat (Special)");
    EXPECT_STREQ(critter_stats_list[-1], "None");
    EXPECT_STREQ(perk_code_strs[-1], "None");
    EXPECT_NE(critter_stats_list[37], nullptr);
    EXPECT_NE(perk_code_strs[63], nullptr);
    // Newlines plus 2.
    const int next_ids[6] = { 22, 3, 5, 3, 3, 26 };
    // The scenery list has three names, each ending in a line break, so its next id is 3 + 2 = 5.
    // The twenty items give 22 in the same way.
    for (int type = 0; type < 6; type++)
        EXPECT_EQ(proto_max_id(type), next_ids[type]) << type;
    // The call returns the id as it was before stepping back: it gives 3, and the next id is 2
    // afterwards.
    EXPECT_EQ(proto_undo_new_id(1), 3);
    EXPECT_EQ(proto_max_id(1), 2);

    EXPECT_EQ(dude.pid, CRITTER);
    EXPECT_EQ(dude.sid, 1);
    EXPECT_EQ(pc_proto.pid, CRITTER);
    EXPECT_EQ(pc_proto.fid, art_id(1, art_shelm_person_nums[0], 0, 0, 0));
    EXPECT_EQ(pc_proto.data.baseStats[29], 100);
    // No character file in the generated set: the reset logs its error and goes on.
    EXPECT_NE(log.text().find("\n ** Error in proto_dude_init()! **\n"), std::string::npos);

    // The player here is in no hex list, so the flat flag is left to the object tests.
    dude.flags = OBJECT_TRANS_GLASS | OBJECT_NO_BLOCK | OBJECT_HIDDEN;
    ptr(ITEM | 1);
    // The missing character file makes proto_reset return -1, while proto_init above returned 0
    // with the same file missing. The failure does not cut the reset short: the checks below find
    // the script id cleared, the glass and no-block flags gone and the hidden flag kept.
    EXPECT_EQ(proto_reset(), -1) << "still no character file";
    EXPECT_EQ(dude.sid, -1);
    EXPECT_EQ(dude.flags, static_cast<unsigned>(OBJECT_HIDDEN));
    EXPECT_EQ(cached(0), 0);
    EXPECT_EQ(pc_proto.extendedFlags, 0x6000);
}

TEST_F(ProtoTest, InitFailsOnMissingMessageFiles)
{
    write_all();
    ASSERT_TRUE(db.patch("text/english/game/pro_scen.msg", std::string()));
    open();
    // The file is removed after the database is opened, so it is proto_init that meets the gap and
    // not the opening.
    std::remove(db.dir.join("patch/text/english/game/pro_scen.msg").c_str());
    log.clear();
    EXPECT_EQ(proto_init(), -1);
    EXPECT_NE(log.text().find("\nError: Loading proto message files!"), std::string::npos);
    // A failed start has to be closed before the next attempt. The scenery messages are then put
    // back, so that the second failure can only come from proto.msg, which has an error text of
    // its own.
    proto_exit();

    ASSERT_TRUE(db.patch("text/english/game/pro_scen.msg", std::string("{1}{}{x}\n")));
    std::remove(db.dir.join("patch/text/english/game/proto.msg").c_str());
    log.clear();
    EXPECT_EQ(proto_init(), -1);
    EXPECT_NE(log.text().find("\nError: Loading main proto message file!"), std::string::npos);
}

TEST_F(ProtoTest, ThePlayersPrototypeIsBuiltIn)
{
    init();
    // The player's PID leads straight to pc_proto. No file is read and no cache record is made,
    // which is why the critter count below stays 0.
    EXPECT_EQ(ptr(CRITTER), reinterpret_cast<Proto*>(&pc_proto));
    // EXPECT_EQ on two char pointers compares addresses, so this checks that the name is the very
    // string critter_name returns and not a copy or a message with equal text.
    EXPECT_EQ(proto_name(CRITTER), critter_name(obj_dude));
    EXPECT_EQ(proto_action_can_talk_to(CRITTER), 1);
    EXPECT_EQ(cached(1), 0);
    ProtoDataMemberValue value;
    EXPECT_EQ(proto_data_member(CRITTER, 0, &value), 1);
    EXPECT_EQ(value.integerValue, CRITTER);
}

TEST_F(ProtoTest, EveryTypeAndItemSubtypeReadsAndWritesBack)
{
    // Scenery of each kind and of none: doors, stairs and elevators (0 to 2) hold two data words, the ladders
    // and generic scenery (3 to 5) one, any other kind none. Each file ends with its last word.
    const int scenery_words[8][2] = { { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 6, 0 }, { -1, 0 } };
    // The usual three names give way to eight, one for each scenery kind in the table above,
    // including 6 and -1, which have no data words.
    lists[2].clear();
    for (int i = 0; i < 8; i++)
        lists[2].push_back("scenery" + std::to_string(i + 1) + ".pro");
    write_all();
    std::vector<ProtoFile> files;
    // Each item kind gets the PID one above its own number, so the weapon, kind 3, is ITEM | 4 in
    // the checks further down. Material and cost move with the kind, so that no two files agree by
    // chance.
    for (int item_type = 0; item_type <= 6; item_type++) {
        ProtoFile item = item_proto(ITEM | (item_type + 1), item_type);
        item.material = 3 + item_type;
        item.cost = 500 + item_type;
        item.sound_id = 'k';
        item.ext_flags = 0x800;
        files.push_back(item);
    }
    ProtoFile critter;
    critter.pid = CRITTER | 1;
    critter.head_fid = 0x8000001;
    critter.ai_packet = 7;
    critter.team = 3;
    // The block is numbered from 2000 so that a field shows its position: word 0 is the flags
    // (2000), word 1 the first base stat (2001) and word 91, the last, the kill type (2091).
    for (int i = 0; i < 92; i++)
        critter.critter_block[i] = 2000 + i;
    files.push_back(critter);
    for (int i = 0; i < 8; i++) {
        ProtoFile scenery;
        scenery.pid = SCENERY | (i + 1);
        scenery.scenery_type = scenery_words[i][0];
        // Each word has its own value: for kind 1, at i = 1, the two are 80 and 81. A word taken
        // from another file or in the wrong order would not match.
        for (int w = 0; w < scenery_words[i][1]; w++)
            scenery.scenery_data.push_back(70 + 10 * i + w);
        files.push_back(scenery);
    }
    ProtoFile wall;
    wall.pid = WALL | 1;
    wall.material = 9;
    files.push_back(wall);
    ProtoFile tile;
    tile.pid = TILE | 1;
    tile.tail = { 1, 2, 0x3000004, 4 };
    files.push_back(tile);
    ProtoFile misc;
    misc.pid = MISC | 1;
    misc.tail = { 5, 65536, 0x20, 0x4000 };
    files.push_back(misc);
    // The words every type shares, each its own in every file, so that one read in another's place shows.
    for (size_t i = 0; i < files.size(); i++) {
        // The first file gets 100001 to 100006 and the second 200001 to 200006, so a wrong value
        // tells both the field and the file it came from.
        int base = 100000 * static_cast<int>(i + 1);
        files[i].message_id = base + 1;
        files[i].fid = base + 2;
        files[i].light_distance = base + 3;
        files[i].light_intensity = base + 4;
        files[i].flags = base + 5;
        files[i].sid = base + 6;
        // Items keep the 0x800 set above, because the item checks below expect it.
        if (files[i].pid >> 24 != 0)
            files[i].ext_flags = base + 7;
    }

    for (const ProtoFile& file : files) {
        int type = file.pid >> 24;
        ASSERT_TRUE(write_proto(db, lists[type][(file.pid & 0xFFFFFF) - 1], file));
    }
    open();
    ASSERT_EQ(proto_init(), 0);

    for (const ProtoFile& file : files) {
        SCOPED_TRACE(file.pid);
        Proto* proto = ptr(file.pid);
        ASSERT_NE(proto, nullptr);
        EXPECT_EQ(proto->header.messageId, file.message_id);
        EXPECT_EQ(proto->header.fid, file.fid);
        // Tiles and misc prototypes lay out their words differently after the header, so only
        // their message number and fid are compared here.
        if (file.pid >> 24 <= 3) {
            // Items, critters, scenery and walls keep the shared words in the same places.
            const ItemProto& common = proto->item;
            EXPECT_EQ(common.lightDistance, file.light_distance);
            EXPECT_EQ(common.lightIntensity, file.light_intensity);
            EXPECT_EQ(common.flags, file.flags);
            EXPECT_EQ(common.extendedFlags, file.ext_flags);
            EXPECT_EQ(common.sid, file.sid);
        }
    }
    for (int item_type = 0; item_type <= 6; item_type++) {
        Proto* proto = ptr(ITEM | (item_type + 1));
        ASSERT_NE(proto, nullptr);
        EXPECT_EQ(proto->item.data.type, item_type);
        EXPECT_EQ(proto->item.data.material, 3 + item_type);
        EXPECT_EQ(proto->item.data.cost, 500 + item_type);
        EXPECT_EQ(proto->item.data.soundId, 'k');
        EXPECT_EQ(proto->item.extendedFlags, 0x800);
        std::vector<int> words(proto->item.data.words, proto->item.data.words + item_subtype_word_count(item_type));
        EXPECT_EQ(words, subtype_words(item_type)) << item_type;
    }
    // The loop above compares the raw words, which would not show a named field lying at the wrong
    // offset. These lines read a few of the same words through their field names.
    EXPECT_EQ(ptr(ITEM | 4)->item.data.weapon.ammoCapacity, 1015);
    EXPECT_EQ(ptr(ITEM | 4)->item.data.weapon.soundId, 'w');
    EXPECT_EQ(ptr(ITEM | 5)->item.data.ammo.quantity, 1001);
    EXPECT_EQ(ptr(ITEM | 1)->item.data.armor.femaleFid, 1017);

    Proto* c = ptr(CRITTER | 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->critter.headFid, 0x8000001);
    EXPECT_EQ(c->critter.aiPacket, 7);
    EXPECT_EQ(c->critter.team, 3);
    EXPECT_EQ(c->critter.data.flags, 2000);
    EXPECT_EQ(c->critter.data.baseStats[0], 2001);
    EXPECT_EQ(c->critter.data.killType, 2091);
    for (int i = 0; i < 8; i++) {
        Proto* scenery = ptr(SCENERY | (i + 1));
        ASSERT_NE(scenery, nullptr) << "scenery kind " << scenery_words[i][0];
        EXPECT_EQ(scenery->scenery.data.type, scenery_words[i][0]);
        for (int w = 0; w < 2; w++) {
            // A word the kind does not store must read as zero. Kind 3, at i = 3, expects 100 and
            // then 0, and kind 6 expects 0 twice.
            EXPECT_EQ(scenery->scenery.data.data[w], w < scenery_words[i][1] ? 70 + 10 * i + w : 0)
                << "scenery kind " << scenery_words[i][0] << ", word " << w;
        }
    }
    EXPECT_EQ(ptr(WALL | 1)->wall.data.material, 9);
    EXPECT_EQ(ptr(TILE | 1)->tile.data.sid, 0x3000004);
    EXPECT_EQ(ptr(MISC | 1)->misc.data.lightIntensity, 65536);
    // Read as another kind, as code choosing by an object's art may, a short record is whole and zero past
    // its own bytes.
    for (int pid : {MISC | 1, TILE | 1, WALL | 1, SCENERY | 1}) {
        EXPECT_EQ(ptr(pid)->critter.team, 0) << std::hex << pid;
        EXPECT_EQ(ptr(pid)->item.data.weapon.soundId, 0) << std::hex << pid;
    }

    // Writing back gives the same bytes.
    for (const ProtoFile& file : files) {
        // Saving writes the loaded record over its own file, so the comparison below covers the
        // whole round trip. The writer has to pick the same number of words by kind as the reader
        // did, or the file would come out longer or shorter.
        ASSERT_EQ(proto_save_pid(file.pid), 0) << std::hex << file.pid;
        int type = file.pid >> 24;
        std::string path = std::string("proto\\") + proto_folders[type] + "\\" + lists[type][(file.pid & 0xFFFFFF) - 1];
        DB_FILE* stream = db_fopen(path.c_str(), "rb");
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(read_all(stream), proto_bytes(file)) << std::hex << file.pid;
        db_fclose(stream);
    }
}

TEST_F(ProtoTest, ListLookups)
{
    // A name ends at the first space or tab. The entries ".." and "a\b.pro" are refused because
    // they could lead out of the folder, but they still take up their numbers, so "last.pro" stays
    // number 5.
    lists[2] = { "door.pro  comment", "sign.pro\tx", "..", "a\\b.pro", "last.pro" };
    write_all();
    ASSERT_TRUE(write_proto_lists(db, lists, false));
    open();
    char name[260];
    struct Case {
        int pid;
        const char* name; // null: refused
    } cases[] = {
        { SCENERY | 1, "door.pro" }, { SCENERY | 2, "sign.pro" }, { SCENERY | 3, nullptr }, { SCENERY | 4, nullptr },
        { SCENERY | 5, "last.pro" }, { SCENERY | 6, nullptr }, { SCENERY, nullptr }, { -1, nullptr },
        { 0x6000001, nullptr }, { 0x7F000001, nullptr },
    };
    // The refused PIDs cover a number past the end of the list, the number 0, a negative PID and
    // types above the six that exist.
    for (const Case& c : cases) {
        int result = proto_list_str(c.pid, name);
        if (c.name == nullptr) {
            EXPECT_EQ(result, -1) << std::hex << c.pid;
        } else {
            ASSERT_EQ(result, 0) << std::hex << c.pid;
            EXPECT_STREQ(name, c.name);
        }
    }
    EXPECT_EQ(proto_list_str(SCENERY | 1, nullptr), -1);
    // A last line without a line break counts for the next id too.
    EXPECT_EQ(proto_header_load(), 0);
    // Five names with four line breaks between them give 4 + 2 = 6, one above the last number in
    // the list.
    EXPECT_EQ(proto_max_id(2), 6);
    // Only the folder is written, without the file name. A PID of no valid type leaves just the
    // root "proto\".
    proto_make_path(name, SCENERY | 1);
    EXPECT_STREQ(name, "proto\\scenery");
    proto_make_path(name, -1);
    EXPECT_STREQ(name, "proto\\");
    EXPECT_EQ(proto_size(1), 412);
    EXPECT_EQ(proto_size(6), 0);
    EXPECT_EQ(proto_size(11), 0);
}

TEST_F(ProtoTest, DamagedOrWrongFilesAreRefusedAndNotCached)
{
    write_all();
    ProtoFile weapon = item_proto(ITEM | 1, 3);
    std::vector<uint8_t> bytes = proto_bytes(weapon);
    // Dropping the last five bytes makes the file end before the weapon's record is complete.
    ASSERT_TRUE(db.patch("proto/items/item1.pro", std::vector<uint8_t>(bytes.begin(), bytes.end() - 5)));
    ProtoFile other = item_proto(ITEM | 3, 5); // a different pid in item2's file
    ASSERT_TRUE(write_proto(db, "item2.pro", other));
    ProtoFile critter_in_item;
    critter_in_item.pid = CRITTER | 4;
    // write_proto chooses the folder by the type in the PID, which here is a critter's, so the
    // name steps over into the items folder.
    ASSERT_TRUE(write_proto(db, "../items/item3.pro", critter_in_item));
    ProtoFile high = item_proto(0x6000004, 5);
    // Type 6 has no folder, so the bytes are put in place directly instead of through write_proto.
    ASSERT_TRUE(db.patch("proto/items/item4.pro", proto_bytes(high)));
    open();
    ASSERT_EQ(proto_init(), 0);

    // Items 1 to 4 are the bad files above. Item 5 is named in the list but has no file, and it is
    // the one case whose log text is checked exactly.
    for (int index = 1; index <= 5; index++) {
        log.clear();
        EXPECT_EQ(ptr(ITEM | index), nullptr) << index;
        if (index == 5) {
            EXPECT_EQ(log.text(), "\nError: Can't fopen proto!\n");
        }
    }
    EXPECT_EQ(ptr(ITEM | 21), nullptr); // beyond the list
    EXPECT_EQ(cached(0), 0);
    // This counts extents: a refused file must not leave even an empty one behind.
    EXPECT_EQ(protolists[0].length, 0);
    EXPECT_EQ(ptr(0x6000001), nullptr);
    EXPECT_EQ(ptr(0x0B000001), nullptr);
    EXPECT_EQ(ptr(-1), nullptr);

    // Mended, the same PID loads.
    ASSERT_TRUE(write_proto(db, "item1.pro", weapon));
    // A file refused for its contents is tried again at the next request. A file that is absent is
    // treated differently: that miss is remembered until the cache is emptied, as
    // MissingPrototypesAreRememberedUntilTheCacheIsEmptied checks.
    Proto* proto = ptr(ITEM | 1);
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->item.data.weapon.soundId, 'w');
}

TEST_F(ProtoTest, EachRangedFieldLoadsJustInsideItsRangeAndIsRefusedJustOutside)
{
    // The fields whose values the loader holds to a range, each at the edge of it: the pid the file names (the
    // one asked for), the item type (the seven kinds) and a weapon's two attack types (the low two nibbles of
    // the extended flags, below nine). One file a case, each under its own PID.
    struct Case {
        const char* what;
        void (*change)(ProtoFile&);
        bool loads;
    };
    // The attack types are read one nibble each: 0x88 is 8 and 8 and loads, 0x89 has 9 in the low
    // nibble and 0x98 has 9 in the next, so both are refused. The last case shows that the limit
    // holds for weapons alone. The item type 0x1003 must fail as a whole word, although its low
    // byte is a valid 3.
    const Case cases[] = {
        {"pid asked", [](ProtoFile&) {}, true},
        {"pid one past the one asked", [](ProtoFile& p) { p.pid += 1; }, false},
        {"pid one below the one asked", [](ProtoFile& p) { p.pid -= 1; }, false},
        {"item type 0", [](ProtoFile& p) { p = item_proto(p.pid, 0); }, true},
        {"item type -1", [](ProtoFile& p) { p = item_proto(p.pid, -1); }, false},
        {"item type 6", [](ProtoFile& p) { p = item_proto(p.pid, 6); }, true},
        {"item type 7", [](ProtoFile& p) { p = item_proto(p.pid, 7); }, false},
        {"a weapon's item type with a flipped bit", [](ProtoFile& p) { p = item_proto(p.pid, 3); p.item_type = 0x1003; },
            false},
        {"primary attack type 8", [](ProtoFile& p) { p = item_proto(p.pid, 3); p.ext_flags = 0x88; }, true},
        {"primary attack type 9", [](ProtoFile& p) { p = item_proto(p.pid, 3); p.ext_flags = 0x89; }, false},
        {"secondary attack type 9", [](ProtoFile& p) { p = item_proto(p.pid, 3); p.ext_flags = 0x98; }, false},
        {"attack types 9 on another kind", [](ProtoFile& p) { p = item_proto(p.pid, 4); p.ext_flags = 0x99; },
            true},
    };
    // Each case takes one name from the item list, so a table longer than the list would index
    // past its end.
    ASSERT_LE(std::size(cases), lists[0].size());
    write_all();
    for (size_t i = 0; i < std::size(cases); i++) {
        // The PID is set before the change runs, so a case that rebuilds the file with
        // item_proto(p.pid, ...) keeps its own number, and the PID cases shift from the right one.
        ProtoFile file = item_proto(ITEM | static_cast<int>(i + 1), 5);
        cases[i].change(file);
        ASSERT_TRUE(write_proto(db, lists[0][i], file)) << cases[i].what;
    }
    open();
    ASSERT_EQ(proto_init(), 0);
    int loaded = 0;
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].what);
        Proto* proto = ptr(ITEM | static_cast<int>(i + 1));
        EXPECT_EQ(proto != nullptr, cases[i].loads);
        // This adds up the cases that should load, five of the twelve, and not the loads that
        // happened. The cache count below is therefore checked independently of what ptr returned.
        loaded += cases[i].loads ? 1 : 0;
    }
    // Nothing refused stays cached.
    EXPECT_EQ(cached(0), loaded);
}

TEST_F(ProtoTest, CacheGrowsByExtentsOfSixteen)
{
    write_all();
    for (int i = 1; i <= 20; i++)
        ASSERT_TRUE(write_proto(db, "item" + std::to_string(i) + ".pro", item_proto(ITEM | i, 6)));
    open();
    ASSERT_EQ(proto_init(), 0);
    std::vector<Proto*> first;
    // The pointers are kept from the first load and compared again below, once the second extent
    // exists. Growing the cache must not move a record, since callers hold on to the pointers.
    for (int i = 1; i <= 20; i++)
        first.push_back(ptr(ITEM | i));
    EXPECT_EQ(protolists[0].length, 2);
    EXPECT_EQ(protolists[0].head->length, 16);
    EXPECT_EQ(protolists[0].tail->length, 4);
    for (int i = 1; i <= 20; i++)
        EXPECT_EQ(ptr(ITEM | i), first[i - 1]);
    Proto* fresh;
    // The last extent holds four records, so the free one is its slot 4, and no new extent is
    // needed.
    ASSERT_EQ(proto_find_free_subnode(0, &fresh), 0);
    EXPECT_EQ(protolists[0].tail->proto[4], fresh);
    EXPECT_EQ(proto_find_free_subnode(7, &fresh), -1);
    // This frees the extents, so the pointers in first and fresh must not be used after it.
    proto_remove_all();
    EXPECT_EQ(protolists[0].head, nullptr);
    EXPECT_EQ(cached(0), 0);
}

TEST_F(ProtoTest, MissingPrototypesAreRememberedUntilTheCacheIsEmptied)
{
    write_all();
    ASSERT_TRUE(write_proto(db, "item1.pro", item_proto(ITEM | 1, 6)));
    open();
    ASSERT_EQ(proto_init(), 0);
    // Two different misses are set up: a number the list does not have, and a listed name without
    // a file. Both have to be remembered.
    EXPECT_EQ(ptr(ITEM | 21), nullptr); // beyond the list
    EXPECT_EQ(ptr(ITEM | 2), nullptr); // named, no file
    Proto* first = ptr(ITEM | 1);
    ASSERT_NE(first, nullptr);

    // The list and the files appear afterwards: the misses stand, and a found record stays the one.
    std::vector<std::string> longer = lists[0];
    longer.push_back("item21.pro");
    ASSERT_TRUE(db.patch("proto/items/items.lst", [&] {
        std::string text;
        for (const std::string& line : longer)
            text += line + "\n";
        return text;
    }()));
    ASSERT_TRUE(write_proto(db, "item21.pro", item_proto(ITEM | 21, 6)));
    ASSERT_TRUE(write_proto(db, "item2.pro", item_proto(ITEM | 2, 6)));
    EXPECT_EQ(ptr(ITEM | 21), nullptr);
    EXPECT_EQ(ptr(ITEM | 2), nullptr);
    EXPECT_EQ(ptr(ITEM | 1), first);
    EXPECT_EQ(cached(0), 1);

    // A second record of the same PID goes behind the first, which look-ups keep finding.
    Proto* again = nullptr;
    // proto_load_pid reads the file again without looking in the cache first, so it adds a second
    // record of the same PID.
    ASSERT_EQ(proto_load_pid(ITEM | 1, &again), 0);
    EXPECT_NE(again, first);
    EXPECT_EQ(ptr(ITEM | 1), first);

    // A record whose pid word a caller rewrites is found by the walk, not by what was indexed.
    first->header.pid = ITEM | 7;
    EXPECT_EQ(ptr(ITEM | 7), first);
    EXPECT_EQ(ptr(ITEM | 1), again);

    // A free record takes a pid after the fact, ahead of a file with the same pid.
    Proto* fresh;
    ASSERT_EQ(proto_find_free_subnode(0, &fresh), 0);
    // ITEM | 2 was remembered as missing above and has a file by now. The record in the cache wins
    // over both.
    fresh->header.pid = ITEM | 2;
    EXPECT_EQ(ptr(ITEM | 2), fresh);

    // Emptying the cache forgets the misses too, so the longer list and the new files are read at
    // last. The record pointers taken earlier are invalid from here on.
    proto_remove_all();
    Proto* found = ptr(ITEM | 21);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->header.pid, ITEM | 21);
    ASSERT_NE(ptr(ITEM | 2), nullptr);
}

TEST_F(ProtoTest, NamesAndDescriptions)
{
    write_all();
    ProtoFile sword = item_proto(ITEM | 1, 3);
    ProtoFile nameless = item_proto(ITEM | 2, 5);
    // The two ways to have no text: -1 means no message at all, while 900 is a number the message
    // file does not contain.
    nameless.message_id = -1;
    ProtoFile unknown = item_proto(ITEM | 3, 5);
    unknown.message_id = 900;
    ASSERT_TRUE(write_proto(db, "item1.pro", sword));
    ASSERT_TRUE(write_proto(db, "item2.pro", nameless));
    ASSERT_TRUE(write_proto(db, "item3.pro", unknown));
    ProtoFile rat;
    rat.pid = CRITTER | 1;
    rat.message_id = 200;
    ASSERT_TRUE(write_proto(db, "crit1.pro", rat));
    open();
    ASSERT_EQ(proto_init(), 0);
    EXPECT_STREQ(proto_name(ITEM | 1), "Sword");
    EXPECT_STREQ(proto_description(ITEM | 1), "A blade.");
    EXPECT_STREQ(proto_name(CRITTER | 1), "Rat");
    EXPECT_STREQ(proto_description(CRITTER | 1), "none");
    // The player's description is the message of the player prototype's own number (here the rat's
    // name), not the one after it.
    Proto* player = reinterpret_cast<Proto*>(&pc_proto);
    player->header.messageId = 200;
    EXPECT_STREQ(proto_description(CRITTER), "Rat");
    player->header.messageId = -1;
    EXPECT_STREQ(proto_description(CRITTER), "none");
    // Whatever the reason for the failure, the caller gets the string "none" and never a null: no
    // message number, an unknown number, no prototype file and an invalid PID.
    for (int pid : { ITEM | 2, ITEM | 3, ITEM | 9, -1 }) {
        EXPECT_STREQ(proto_name(pid), "none") << pid;
        EXPECT_STREQ(proto_description(pid), "none") << pid;
    }
    // A message number at the top of the range has no description number after it.
    Proto* loaded = nullptr;
    ASSERT_EQ(proto_ptr(ITEM | 1, &loaded), 0);
    // The description would be at INT_MAX + 1, which overflows a signed int, so the range has to
    // be tested before the addition.
    loaded->header.messageId = INT_MAX;
    EXPECT_STREQ(proto_description(ITEM | 1), "none");
}

TEST_F(ProtoTest, InterfaceTests)
{
    write_all();
    struct Item {
        int index, item_type, ext;
    } items[] = { { 1, 5, 0 }, { 2, 1, 0 }, { 3, 1, 0x8000 }, { 4, 2, 0 }, { 5, 3, 0x800 }, { 6, 0, 0x1000 } };
    // Some actions come from the kind and others from a flag. Kind 1 can be used without any flag
    // but picked up only with 0x8000, as items 2 and 3 show. Kind 2 can be used on something by
    // itself, 0x800 adds use and 0x1000 adds use on. The door below can be talked to only through
    // its 0x4000.
    for (const Item& i : items) {
        ProtoFile file = item_proto(ITEM | i.index, i.item_type);
        file.ext_flags = i.ext;
        ASSERT_TRUE(write_proto(db, "item" + std::to_string(i.index) + ".pro", file));
    }
    ProtoFile rat;
    rat.pid = CRITTER | 1;
    ASSERT_TRUE(write_proto(db, "crit1.pro", rat));
    ProtoFile door;
    door.pid = SCENERY | 1;
    door.scenery_data = { 1, 2 };
    door.ext_flags = 0x4000;
    ASSERT_TRUE(write_proto(db, "door.pro", door));
    ProtoFile sign;
    sign.pid = SCENERY | 2;
    sign.scenery_type = 5;
    sign.scenery_data = { 1 };
    ASSERT_TRUE(write_proto(db, "sign.pro", sign));
    ProtoFile grid;
    grid.pid = MISC | 1;
    grid.tail = { 0, 0, 0, 0x800 };
    ASSERT_TRUE(write_proto(db, "misc1.pro", grid));
    open();
    ASSERT_EQ(proto_init(), 0);

    struct Case {
        int pid, pickup, use, use_on, talk;
    } cases[] = {
        { ITEM | 1, 1, 0, 0, 0 },
        { ITEM | 2, 0, 1, 0, 0 },
        { ITEM | 3, 1, 1, 0, 0 },
        { ITEM | 4, 1, 0, 1, 0 },
        { ITEM | 5, 1, 1, 0, 0 },
        { ITEM | 6, 1, 0, 1, 0 },
        { CRITTER | 1, 0, 0, 0, 1 },
        { SCENERY | 1, 0, 0, 0, 1 },
        { SCENERY | 2, 0, 0, 0, 0 },
        { MISC | 1, 0, 1, 0, 0 },
        { ITEM | 9, 0, 0, 0, 0 },
        { -1, 0, 0, 0, 0 },
    };
    // A PID without a prototype answers 0 to the four questions rather than an error, so callers
    // can use the result as a plain yes or no. Looking is allowed for every PID here, even -1.
    for (const Case& c : cases) {
        EXPECT_EQ(proto_action_can_pickup(c.pid), c.pickup) << std::hex << c.pid;
        EXPECT_EQ(proto_action_can_use(c.pid), c.use) << std::hex << c.pid;
        EXPECT_EQ(proto_action_can_use_on(c.pid), c.use_on) << std::hex << c.pid;
        EXPECT_EQ(proto_action_can_talk_to(c.pid), c.talk) << std::hex << c.pid;
        EXPECT_EQ(proto_action_can_look_at(c.pid), 1);
    }
    // The player's answers come from pc_proto as it stands at the moment, so a changed flag counts
    // at once.
    pc_proto.extendedFlags = 0x800;
    EXPECT_EQ(proto_action_can_use(CRITTER), 1);
    EXPECT_EQ(proto_action_can_use_on(CRITTER), 0);
    EXPECT_EQ(proto_action_can_pickup(CRITTER), 0);
}

TEST_F(ProtoTest, DataMembers)
{
    write_all();
    ProtoFile sword = item_proto(ITEM | 1, 3);
    sword.weight = 12;
    sword.inventory_fid = 0x7000005;
    ASSERT_TRUE(write_proto(db, "item1.pro", sword));
    ProtoFile rat;
    rat.pid = CRITTER | 1;
    rat.message_id = 200;
    rat.head_fid = 0x8000002;
    ASSERT_TRUE(write_proto(db, "crit1.pro", rat));
    ProtoFile door;
    door.pid = SCENERY | 1;
    door.material = 4;
    door.scenery_data = { 1, 2 };
    ASSERT_TRUE(write_proto(db, "door.pro", door));
    ProtoFile wall;
    wall.pid = WALL | 1;
    wall.material = 6;
    wall.sid = 0x3000009;
    ASSERT_TRUE(write_proto(db, "wall1.pro", wall));
    ProtoFile tile;
    tile.pid = TILE | 1;
    ASSERT_TRUE(write_proto(db, "tile1.pro", tile));
    ProtoFile misc;
    misc.pid = MISC | 1;
    misc.tail = { 3, 4, 5, 6 };
    ASSERT_TRUE(write_proto(db, "misc1.pro", misc));
    open();
    ASSERT_EQ(proto_init(), 0);

    // The value is loaded with this number before each call. If it is still there afterwards, the
    // query wrote nothing, which the return value alone does not tell.
    const int unset = 0x5EED;
    struct Case {
        int pid, member, result, value; // value unset: the caller's value stays
    } cases[] = {
        { ITEM | 1, 0, 1, ITEM | 1 }, { ITEM | 1, 9, 1, 3 }, { ITEM | 1, 10, 1, unset }, { ITEM | 1, 13, 1, 12 },
        { ITEM | 1, 15, 1, 0x7000005 }, { ITEM | 1, 16, 1, unset }, { CRITTER | 1, 9, 1, unset },
        { CRITTER | 1, 10, 1, 0x8000002 }, { CRITTER | 1, 11, 1, unset }, { SCENERY | 1, 9, 1, 0 },
        { SCENERY | 1, 11, 1, 4 }, { SCENERY | 1, 12, 1, unset }, { WALL | 1, 8, 1, 0x3000009 },
        { WALL | 1, 9, 1, 6 }, { WALL | 1, 11, 1, unset }, { MISC | 1, 4, 1, 3 }, { MISC | 1, 7, 1, 6 },
        { MISC | 1, 8, 1, unset }, { TILE | 1, 0, 1, unset }, { TILE | 1, 3, 1, unset },
        { 0x6000001, 0, 1, unset }, { ITEM | 9, 0, -1, unset }, { -1, 0, -1, unset },
    };
    // A member number means something different for each type: 9 is the item kind of the sword (3)
    // but the material of the wall (6). A member that is not supported still returns 1 and only
    // logs an error, and -1 is kept for a PID whose prototype cannot be had.
    for (const Case& c : cases) {
        ProtoDataMemberValue value;
        value.integerValue = unset;
        log.clear();
        EXPECT_EQ(proto_data_member(c.pid, c.member, &value), c.result) << std::hex << c.pid << " " << std::dec << c.member;
        EXPECT_EQ(value.integerValue, c.value) << std::hex << c.pid << " " << std::dec << c.member;
        // A PID of type 6 also returns 1 and leaves the value alone, but logs nothing, so it is
        // taken out of the cases that expect the message.
        bool unimplemented = c.value == unset && c.result == 1 && c.pid != 0x6000001;
        EXPECT_EQ(log.text() == "\n\tError: Unimp'd data member in member in proto_data_member!", unimplemented)
            << std::hex << c.pid << " " << std::dec << c.member;
    }
    ProtoDataMemberValue text;
    // The result tells the caller which field was set: 2 stands for stringValue, where 1 stands
    // for integerValue.
    EXPECT_EQ(proto_data_member(CRITTER | 1, 1, &text), 2);
    EXPECT_STREQ(text.stringValue, "Rat");
    EXPECT_EQ(proto_data_member(ITEM | 1, 2, &text), 2);
}

TEST_F(ProtoTest, NewObjectsTakeTheirWordsFromThePrototype)
{
    write_all();
    ASSERT_TRUE(write_proto(db, "item1.pro", item_proto(ITEM | 1, 3)));
    ASSERT_TRUE(write_proto(db, "item2.pro", item_proto(ITEM | 2, 4)));
    ASSERT_TRUE(write_proto(db, "item3.pro", item_proto(ITEM | 3, 5)));
    ASSERT_TRUE(write_proto(db, "item4.pro", item_proto(ITEM | 4, 6)));
    ASSERT_TRUE(write_proto(db, "item5.pro", item_proto(ITEM | 5, 1)));
    ProtoFile rat;
    rat.pid = CRITTER | 1;
    rat.ai_packet = 9;
    rat.team = 2;
    ASSERT_TRUE(write_proto(db, "crit1.pro", rat));
    const int scenery[3][3] = { { 0, 71, 0 }, { 2, 72, 73 }, { 5, 74, 0 } };
    for (int i = 0; i < 3; i++) {
        ProtoFile file;
        file.pid = SCENERY | (i + 1);
        file.scenery_type = scenery[i][0];
        // The file must carry as many words as its kind stores: one for kind 5, two for kinds 0
        // and 2. The zero in the third column is a real second word for kind 0 and a mere filler
        // for kind 5.
        file.scenery_data = scenery[i][0] == 5 ? std::vector<int> { scenery[i][1] } : std::vector<int> { scenery[i][1], scenery[i][2] };
        ASSERT_TRUE(write_proto(db, lists[2][i], file));
    }
    // Numbers 16 and 23 get the exit grid words and 24 does not, so the last two stand on either
    // side of the upper limit.
    for (int index : { 16, 23, 24 }) {
        ProtoFile grid;
        grid.pid = MISC | index;
        ASSERT_TRUE(write_proto(db, "misc" + std::to_string(index) + ".pro", grid));
    }
    open();

    Object obj;
    std::memset(&obj, 0, sizeof(obj));
    obj.pid = ITEM | 1;
    EXPECT_EQ(proto_update_init(&obj), -1); // before proto_init
    ASSERT_EQ(proto_init(), 0);

    struct Case {
        int pid;
        int words[4];
    } cases[] = {
        { ITEM | 1, { 1015, 1014, 0, 0 } }, // rounds = magazine, loaded ammunition pid
        { ITEM | 2, { 1001, 0, 0, 0 } },
        { ITEM | 3, { 1002, 0, 0, 0 } },
        { ITEM | 4, { 1000, 0, 0, 0 } },
        { ITEM | 5, { 0, 0, 0, 0 } },
        { SCENERY | 1, { 71, 0, 0, 0 } },
        { SCENERY | 2, { 72, 73, 0, 0 } },
        { SCENERY | 3, { 0, 0, 0, 0 } },
        { MISC | 16, { -1, -1, 0, 0 } },
        { MISC | 23, { -1, -1, 0, 0 } },
        { MISC | 24, { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        // The words are filled with 0x55 and the inventory is given a length, so that every zero
        // expected below must have been written by the call and cannot be left over.
        std::memset(&obj.data, 0x55, sizeof(obj.data));
        obj.inventory.length = 3;
        obj.pid = c.pid;
        ASSERT_EQ(proto_update_init(&obj), 0) << std::hex << c.pid;
        int words[4];
        // exitGrid begins right after the flags word, so copying from there gives the first four
        // type-specific words, whatever the kind of object.
        std::memcpy(words, &obj.data.exitGrid, sizeof(words)); // the words after the flags word
        EXPECT_EQ(std::vector<int>(words, words + 4), std::vector<int>(c.words, c.words + 4)) << std::hex << c.pid;
        EXPECT_EQ(obj.data.flags, 0);
        EXPECT_EQ(obj.inventory.length, 0);
    }
    obj.pid = CRITTER | 1;
    ASSERT_EQ(proto_update_init(&obj), 0);
    EXPECT_EQ(obj.data.critter.combat.aiPacket, 9);
    EXPECT_EQ(obj.data.critter.combat.team, 2);
    EXPECT_EQ(obj.data.critter.combat.whoHitMe, OBJ_HANDLE_NONE);
    obj.pid = CRITTER | 5; // no such prototype: still 0, the words left 0
    // The object still holds the rat's packet 9 from the call before. Finding 0 now shows that the
    // words are cleared before the prototype is looked up. A missing item prototype, just below,
    // returns -1 instead.
    ASSERT_EQ(proto_update_init(&obj), 0);
    EXPECT_EQ(obj.data.critter.combat.aiPacket, 0);
    obj.pid = ITEM | 9;
    EXPECT_EQ(proto_update_init(&obj), -1);
    obj.pid = -1;
    EXPECT_EQ(proto_update_init(&obj), -1);
    EXPECT_EQ(proto_update_init(nullptr), -1);

    // The general form keeps the words it does not set.
    obj.pid = ITEM | 2;
    std::memset(&obj.data, 0, sizeof(obj.data));
    obj.data.flags = 77;
    // proto_update_init set the flags to 0 in the cases above. Here 77 must survive while the
    // quantity is still filled in from the prototype.
    ASSERT_EQ(proto_update_gen(&obj), 0);
    EXPECT_EQ(obj.data.flags, 77);
    EXPECT_EQ(obj.data.ammo.quantity, 1001);
}

} // namespace
