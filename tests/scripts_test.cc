// Game scripts: instances and lists, local variables, object identifiers, the map's script block, game time,
// timed script events, requests to the game loop and the dialogue message files.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/rules/combat.h"
#include "game/shell/gconfig.h"
#include "game/scripts/scripts.h"
#include "game/scripts/scripts_local.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/sound/gmovie.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/art.h"
#include "game/world/queue.h"
#include "game/world/tile.h"
#include "int/intrpret.h"
#include "plib/vxw/memory.h"
#include "support/db_fixture.h"
#include "support/day_event_watch.h"
#include "support/debug_capture.h"
#include "support/object_world.h"
#include "support/interp_env.h"
#include "support/proto_double.h"
#include "support/script_asm.h"
#include "support/script_writer.h"

using namespace drovane;
using namespace drovane::test;

namespace {

class ScriptsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Before the world opens: the player is made from the prototypes, and an earlier test's player
        // prototype may carry the script the game start gave it.
        protos().clear();
        ASSERT_TRUE(world.open());
        set_game_time(1000);
        queue_init();
        std::memset(&map_data, 0, sizeof(map_data));
        map_local_vars_reset();
        ASSERT_TRUE(world.master.patch("scripts/scripts.lst",
            script_list_text({script_list_line("player"), script_list_line("guard", 3, false, true),
                script_list_line("door", 2, true), "nodot line"})));
        scripts_clear_state();
    }

    void TearDown() override
    {
        scr_remove_all_force();
        map_local_vars_reset();
        queue_exit();
        world.close();
    }

    void map_local_vars_reset()
    {
        // The block is emptied through the module's own path: a slice covering it all.
        while (num_map_local_vars > 0) {
            int sid;
            ASSERT_EQ(scr_new(&sid, SCRIPT_TYPE_TIMED), 0);
            Script* script;
            ASSERT_EQ(scr_ptr(sid, &script), 0);
            script->local_vars_offset = 0;
            script->local_vars_count = num_map_local_vars;
            scr_remove(sid);
        }
    }

    Script* make(int type, int* sidOut = nullptr)
    {
        int sid;
        EXPECT_EQ(scr_new(&sid, type), 0);
        Script* script = nullptr;
        EXPECT_EQ(scr_ptr(sid, &script), 0);
        if (sidOut != nullptr) {
            *sidOut = sid;
        }
        return script;
    }

    std::vector<uint8_t> saved_block()
    {
        DB_FILE* out = db_fopen("block.dat", "wb");
        EXPECT_NE(out, nullptr);
        EXPECT_EQ(scr_save(out), 0);
        db_fclose(out);
        DB_FILE* in = db_fopen("block.dat", "rb");
        std::vector<uint8_t> bytes = read_all(in);
        db_fclose(in);
        return bytes;
    }

    int load_block(const std::vector<uint8_t>& bytes)
    {
        EXPECT_TRUE(world.master.patch("block.dat", bytes));
        DB_FILE* in = db_fopen("block.dat", "rb");
        int result = scr_load(in);
        db_fclose(in);
        return result;
    }

    std::vector<int> sids(int type)
    {
        std::vector<int> out;
        for (int serial = 0; serial < 64; serial++) {
            Script* script;
            if (scr_ptr(type << 24 | serial, &script) == 0) {
                out.push_back(script->sid);
            }
        }
        return out;
    }

    ObjectWorld world;
    DebugCapture log;
};

TEST_F(ScriptsTest, SerialsProbePastLiveScriptsAndNeverRepeat)
{
    // Serials run on for the whole program, so only their differences are checked.
    int first;
    make(SCRIPT_TYPE_ITEM, &first);
    int second;
    make(SCRIPT_TYPE_ITEM, &second);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(static_cast<unsigned>(first) >> 24, 3u);

    // A script read from a block holds the serial that next_serial reaches next: the probe skips it, but the
    // counter advances by one only.
    std::vector<ScriptRec> lists[5];
    std::vector<uint8_t> block;
    EXPECT_EQ(scr_ptr(SCRIPT_SID_UNSET, nullptr), -1);
    EXPECT_NE(log.text().find("\nERROR: scr_ptr called with UN-SET id #!!!!"), std::string::npos);
    int third;
    Script* blocker = make(SCRIPT_TYPE_ITEM, &third);
    blocker->sid = third + 1; // as if a block had brought serial third + 1
    int fourth;
    make(SCRIPT_TYPE_ITEM, &fourth);
    EXPECT_EQ(fourth, third + 2);
    int fifth;
    make(SCRIPT_TYPE_ITEM, &fifth);
    EXPECT_EQ(fifth, third + 3);

    // 40 scripts of a type: three extents, every identifier distinct and found.
    std::vector<int> made;
    for (int i = 0; i < 40; i++) {
        int sid;
        make(SCRIPT_TYPE_CRITTER, &sid);
        made.push_back(sid);
    }
    for (int sid : made) {
        Script* script;
        ASSERT_EQ(scr_ptr(sid, &script), 0);
        EXPECT_EQ(script->sid, sid);
        EXPECT_EQ(script->local_vars_offset, -1);
        EXPECT_EQ(script->built_tile, -1);
    }
    EXPECT_EQ(scr_count(SCRIPT_TYPE_CRITTER), 40);
    EXPECT_EQ(scr_new(&first, 5), -1);
}

TEST_F(ScriptsTest, RemovalMovesTheTailRecordAndFreesAnEmptyTail)
{
    std::vector<int> made(17);
    for (int& sid : made) {
        make(SCRIPT_TYPE_ITEM, &sid);
    }
    Script* last;
    ASSERT_EQ(scr_ptr(made[16], &last), 0);
    Script* middle;
    ASSERT_EQ(scr_ptr(made[3], &middle), 0);
    ASSERT_EQ(scr_remove(made[3]), 0);
    // The tail's only record took the removed one's place; the tail extent went.
    Script* moved;
    ASSERT_EQ(scr_ptr(made[16], &moved), 0);
    EXPECT_EQ(moved, middle);
    EXPECT_EQ(scr_ptr(made[3], &moved), -1);
    EXPECT_EQ(scr_count(SCRIPT_TYPE_ITEM), 16);
    EXPECT_EQ(scr_remove(made[3]), -1);
    EXPECT_EQ(scr_remove(-1), -1);

    // A protected script stays, through scr_remove and scr_remove_all; forced clearing takes it.
    Script* kept = make(SCRIPT_TYPE_CRITTER);
    int keptSid = kept->sid;
    kept->flags |= SCRIPT_FLAG_NO_REMOVE;
    EXPECT_EQ(scr_remove(keptSid), 0);
    scr_remove_all();
    EXPECT_EQ(scr_count(SCRIPT_TYPE_ITEM), 0);
    EXPECT_EQ(scr_ptr(keptSid, &kept), 0);
    scr_remove_all_force();
    EXPECT_EQ(scr_ptr(keptSid, &kept), -1);

    // A record whose sid first finds a protected record (or none) cannot be removed by its sid: the clearing
    // leaves it and ends rather than ask for it forever.
    Script* first = make(SCRIPT_TYPE_CRITTER);
    first->flags |= SCRIPT_FLAG_NO_REMOVE;
    int shared = first->sid;
    Script* stray = make(SCRIPT_TYPE_CRITTER);
    stray->sid = shared;
    Script* lost = make(SCRIPT_TYPE_CRITTER);
    // A sid of another type: its own list is searched, and it is not there.
    lost->sid = (SCRIPT_TYPE_ITEM << 24) | 0xFFFFFF;
    scr_remove_all();
    EXPECT_EQ(scr_count(SCRIPT_TYPE_CRITTER), 3);
    scr_remove_all_force();
    EXPECT_EQ(scr_count(SCRIPT_TYPE_CRITTER), 0);

    // Over three extents with protected records spread through them, only the protected ones stay.
    std::vector<int> protectedSids;
    for (int i = 0; i < 40; i++) {
        int sid;
        Script* script = make(SCRIPT_TYPE_ITEM, &sid);
        if (i % 7 == 0) {
            script->flags |= SCRIPT_FLAG_NO_REMOVE;
            protectedSids.push_back(sid);
        }
    }
    scr_remove_all();
    EXPECT_EQ(scr_count(SCRIPT_TYPE_ITEM), static_cast<int>(protectedSids.size()));
    for (int sid : protectedSids) {
        EXPECT_EQ(scr_ptr(sid, &kept), 0);
    }
}

TEST_F(ScriptsTest, LocalVariablesStayInTheirOwnSliceAndSurviveAnotherSliceGoing)
{
    Script* a = make(SCRIPT_TYPE_CRITTER);
    a->index = 1; // three local variables
    int aSid = a->sid;
    Script* b = make(SCRIPT_TYPE_ITEM);
    b->index = 2; // two
    int bSid = b->sid;
    Script* none = make(SCRIPT_TYPE_ITEM);
    none->index = 0; // none
    int noneSid = none->sid;

    ProgramValue value;
    value.opcode = VALUE_TYPE_INT;
    value.integerValue = 11;
    ASSERT_EQ(scr_set_local_var(aSid, 2, value), 0);
    value.integerValue = 21;
    ASSERT_EQ(scr_set_local_var(bSid, 0, value), 0);
    value.opcode = VALUE_TYPE_PTR;
    value.integerValue = interpretPointerToHandle(&world);
    ASSERT_EQ(scr_set_local_var(bSid, 1, value), 0);
    EXPECT_EQ(num_map_local_vars, 5);

    // An index at or past the script's own count reaches nothing, not the next script's slice.
    value.opcode = VALUE_TYPE_INT;
    value.integerValue = 99;
    EXPECT_EQ(scr_set_local_var(aSid, 3, value), -1);
    EXPECT_EQ(scr_set_local_var(aSid, -1, value), -1);
    EXPECT_EQ(scr_get_local_var(aSid, 3, value), -1);
    EXPECT_EQ(value.integerValue, -1);
    EXPECT_EQ(scr_get_local_var(bSid, 0, value), 0);
    EXPECT_EQ(value.integerValue, 21);

    // No "local_vars=": reading leaves the value and gives 0, writing gives -1.
    value.integerValue = 5;
    EXPECT_EQ(scr_get_local_var(noneSid, 0, value), 0);
    EXPECT_EQ(value.integerValue, 5);
    EXPECT_EQ(scr_set_local_var(noneSid, 0, value), -1);
    // Map scripts have none.
    Script* map = make(SCRIPT_TYPE_SYSTEM);
    EXPECT_EQ(scr_get_local_var(map->sid, 0, value), -1);

    // Removing the first slice moves the second down; its values, the pointer too, read back the same.
    ASSERT_EQ(scr_remove(aSid), 0);
    EXPECT_EQ(num_map_local_vars, 2);
    ASSERT_EQ(scr_ptr(bSid, &b), 0);
    EXPECT_EQ(b->local_vars_offset, 0);
    ASSERT_EQ(scr_get_local_var(bSid, 0, value), 0);
    EXPECT_EQ(value.integerValue, 21);
    ASSERT_EQ(scr_get_local_var(bSid, 1, value), 0);
    EXPECT_EQ(value.opcode, VALUE_TYPE_PTR);
    EXPECT_EQ(interpretHandleToPointer(value.integerValue), &world);
}

TEST_F(ScriptsTest, ScriptListLinesGiveNamesAndRunInformation)
{
    char name[16];
    ASSERT_EQ(scr_index_to_name(1, name, sizeof(name)), 0);
    EXPECT_STREQ(name, "guard.int");
    EXPECT_EQ(scr_index_to_name(3, name, sizeof(name)), -1) << "no dot";
    EXPECT_EQ(scr_index_to_name(9, name, sizeof(name)), -1);
    Script* script = make(SCRIPT_TYPE_CRITTER);
    int flags = 0;
    ASSERT_EQ(scr_find_str_run_info(1, &flags, script->sid), 0);
    EXPECT_EQ(flags, SCRIPT_RUN_INFO_MAP_EXIT);
    EXPECT_EQ(script->local_vars_count, 3);
    flags = 0;
    ASSERT_EQ(scr_find_str_run_info(0, &flags, script->sid), 0);
    EXPECT_EQ(flags, 0);
    // A name with a separator never becomes a path.
    EXPECT_EQ(loadProgram("..\\x"), nullptr);
    // With scripts off, nothing runs.
    scr_disable();
    EXPECT_EQ(exec_script_proc(script->sid, SCRIPT_PROC_USE), -1);
}

TEST_F(ScriptsTest, NewObjectIdsSkipEveryIdOfTheWorldAndItsInventories)
{
    int next = new_obj_id();
    Object* holder;
    ASSERT_EQ(obj_new(&holder, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0), -1), 0);
    ASSERT_EQ(obj_move_to_tile(holder, 20100, 0, nullptr), 0);
    holder->id = next + 1;
    Object* item;
    ASSERT_EQ(obj_new(&item, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0), -1), 0);
    item->id = next + 2;
    obj_disconnect(item, nullptr);
    holder->inventory.items = static_cast<InventoryItem*>(mem_malloc(sizeof(InventoryItem)));
    holder->inventory.capacity = 1;
    holder->inventory.length = 1;
    holder->inventory.items[0] = InventoryItem{item, 1};
    item->owner = holder;
    EXPECT_EQ(new_obj_id(), next + 3);
    // Never an identifier of the party's range.
    for (int i = 0; i < 20000; i++) {
        int id = new_obj_id();
        ASSERT_LT(id, 18000);
        ASSERT_NE(id, holder->id);
        ASSERT_NE(id, item->id);
    }
}

TEST_F(ScriptsTest, BlockRoundTripsByteForByteWithRecordSizesByType)
{
    std::vector<ScriptRec> lists[5];
    ScriptRec spatial;
    spatial.sid = 0x1000002;
    spatial.builtTile = builtTileCreate(20100, 1);
    spatial.radius = 2;
    spatial.index = 2;
    spatial.reserved1 = 77;
    spatial.fixedParam = 5;
    // Stored as loaded: the load forgets that, and keeps the other flags.
    spatial.flags = SCRIPT_FLAG_LOADED | SCRIPT_FLAG_INACTIVE | SCRIPT_FLAG_NO_REMOVE;
    lists[1].push_back(spatial);
    ScriptRec timed;
    timed.sid = 0x2000000;
    timed.builtTile = 1234;
    timed.howMuch = 9;
    lists[2].push_back(timed);
    for (int i = 0; i < 17; i++) {
        ScriptRec critter;
        critter.sid = 0x4000000 | (i + 1);
        critter.ownerId = 100 + i;
        critter.localVarsOffset = -1;
        critter.actionNum = i;
        lists[4].push_back(critter);
    }
    std::vector<uint8_t> bytes = script_block_bytes(lists);
    // 5 counts; a 72-byte spatial record, a 68-byte timed one and 17 critter records of 64 bytes, each extent
    // filled with 64-byte blank slots and closed by its length and next words.
    EXPECT_EQ(bytes.size(), 5u * 4 + (72 + 15 * 64 + 8) + (68 + 15 * 64 + 8) + 2 * (16 * 64 + 8));
    ASSERT_EQ(load_block(bytes), 0);
    EXPECT_EQ(scr_count(SCRIPT_TYPE_CRITTER), 17);
    Script* script;
    ASSERT_EQ(scr_ptr(0x1000002, &script), 0);
    EXPECT_EQ(script->radius, 2);
    EXPECT_EQ(script->reserved_1, 77);
    EXPECT_EQ(builtTileGetElevation(script->built_tile), 1);
    EXPECT_EQ(script->program, nullptr);
    EXPECT_EQ(script->flags, SCRIPT_FLAG_INACTIVE | SCRIPT_FLAG_NO_REMOVE);
    std::vector<ScriptRec> stored[5] = {lists[0], lists[1], lists[2], lists[3], lists[4]};
    stored[1][0].flags = SCRIPT_FLAG_INACTIVE | SCRIPT_FLAG_NO_REMOVE;
    EXPECT_EQ(saved_block(), script_block_bytes(stored));

    // Unsaved records go behind the saved ones and are left out: 16 critter records fit one extent.
    ASSERT_EQ(scr_ptr(0x4000001, &script), 0);
    script->flags |= SCRIPT_FLAG_NO_SAVE;
    std::vector<uint8_t> packed = saved_block();
    EXPECT_EQ(packed.size(), bytes.size() - (16 * 64 + 8));
    ASSERT_EQ(scr_ptr(0x4000011, &script), 0);
    EXPECT_EQ(script, &scriptlists[SCRIPT_TYPE_CRITTER].head->scripts[0])
        << "the last record now sits where the unsaved one was";
    // Read back, the packed block is the critters with the last in the first's place, in one full extent.
    std::vector<ScriptRec> expected[5] = {{}, stored[1], lists[2], {}, {lists[4][16]}};
    expected[4].insert(expected[4].end(), lists[4].begin() + 1, lists[4].begin() + 16);
    EXPECT_EQ(packed, script_block_bytes(expected));
    ASSERT_EQ(load_block(packed), 0);
    EXPECT_EQ(scr_count(SCRIPT_TYPE_CRITTER), 16);
    EXPECT_EQ(scr_ptr(0x4000001, &script), -1);
    ASSERT_EQ(scr_ptr(0x4000011, &script), 0);
    EXPECT_EQ(script->owner_id, 116);
    EXPECT_EQ(script->action_num, 16);
    EXPECT_EQ(scriptlists[SCRIPT_TYPE_CRITTER].length, 1);
    EXPECT_EQ(saved_block(), packed);
}

TEST_F(ScriptsTest, UntrustedBlocksAreRefusedAndLeaveTheListsAsTheyWere)
{
    Script* kept = make(SCRIPT_TYPE_ITEM);
    int keptSid = kept->sid;
    std::vector<ScriptRec> lists[5];
    for (int i = 0; i < 3; i++) {
        ScriptRec rec;
        rec.sid = 0x3000000 | i;
        lists[3].push_back(rec);
    }
    std::vector<uint8_t> good = script_block_bytes(lists);
    // Offsets of the item list's count and its extent's length word.
    size_t countAt = 3 * 4;
    size_t lengthAt = countAt + 4 + 16 * 64;
    auto with_word = [&](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
        bytes[at] = static_cast<uint8_t>(value >> 24);
        bytes[at + 1] = static_cast<uint8_t>(value >> 16);
        bytes[at + 2] = static_cast<uint8_t>(value >> 8);
        bytes[at + 3] = static_cast<uint8_t>(value);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut = good;
    cut.resize(good.size() - 10);
    Case cases[] = {
        {"a count larger than the bytes left", with_word(good, countAt, 0x7FFFFFFF)},
        {"a negative count", with_word(good, countAt, 0xFFFFFFFF)},
        {"a length above 16", with_word(good, lengthAt, 17)},
        {"a length that disagrees with the count", with_word(good, lengthAt, 2)},
        {"a type byte outside 0-4 in a used slot", with_word(good, countAt + 4 + 1 * 64, 0x05000000)},
        {"a block that ends early", cut},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load_block(c.bytes), -1) << c.what;
        Script* script;
        EXPECT_EQ(scr_ptr(keptSid, &script), 0) << c.what;
        EXPECT_EQ(scr_count(SCRIPT_TYPE_ITEM), 1) << c.what;
    }

    // Seventeen records whose first extent claims 15 used: a short extent before the last.
    std::vector<ScriptRec> many[5];
    for (int i = 0; i < 17; i++) {
        ScriptRec rec;
        rec.sid = 0x3000000 | i;
        many[3].push_back(rec);
    }
    std::vector<uint8_t> bytes = script_block_bytes(many);
    EXPECT_EQ(load_block(with_word(bytes, countAt + 4 + 16 * 64, 15)), -1);

    // A saved copy's slice outside the map's variable block loads; only that script's own reads and writes
    // fail, and once the block holds the slice they reach it.
    map_data.flags |= MAP_SAVED_COPY;
    lists[3][1].localVarsOffset = 0;
    lists[3][1].localVarsCount = 4;
    ASSERT_EQ(load_block(script_block_bytes(lists)), 0);
    Script* script;
    ASSERT_EQ(scr_ptr(0x3000001, &script), 0);
    EXPECT_EQ(script->local_vars_count, 4);
    EXPECT_EQ(script->local_vars_offset, 0);
    ProgramValue value;
    value.opcode = VALUE_TYPE_INT;
    value.integerValue = 9;
    EXPECT_EQ(scr_set_local_var(0x3000001, 3, value), -1);
    EXPECT_EQ(scr_get_local_var(0x3000001, 3, value), -1);
    EXPECT_EQ(value.integerValue, -1);
    EXPECT_EQ(num_map_local_vars, 0) << "a failed write grows nothing";
    ASSERT_EQ(map_malloc_local_var(4), 0);
    value.integerValue = 9;
    EXPECT_EQ(scr_set_local_var(0x3000001, 3, value), 0);
    EXPECT_EQ(scr_get_local_var(0x3000001, 3, value), 0);
    EXPECT_EQ(value.integerValue, 9);
    // From the game's own maps the counts are cleared.
    map_data.flags = 0;
    EXPECT_EQ(load_block(script_block_bytes(lists)), 0);
    ASSERT_EQ(scr_ptr(0x3000001, &script), 0);
    EXPECT_EQ(script->local_vars_count, 0);
}

TEST_F(ScriptsTest, UnusedSlotsAreReadByTheirOwnTypeWhateverItHolds)
{
    // Leftover bytes past the length: a spatial record (72 bytes), a type byte above 4 (64 bytes) and a timed
    // record (68 bytes); the reader must step over each by its own first field to reach the length word.
    std::vector<uint8_t> bytes;
    auto word = [&](uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v >> 24));
        bytes.push_back(static_cast<uint8_t>(v >> 16));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v));
    };
    for (int type = 0; type < 3; type++) {
        word(0);
    }
    word(2);
    for (int slot = 0; slot < 16; slot++) {
        ScriptRec rec;
        rec.sid = slot < 2 ? 0x3000000 | slot : slot == 2 ? 0x1000007 : slot == 3 ? 0x7F000000 : slot == 4 ? 0x2000001 : 0;
        rec.index = slot;
        append_script_record(bytes, rec);
    }
    word(2);
    word(0);
    word(0);
    EXPECT_EQ(load_block(bytes), 0);
    EXPECT_EQ(scr_count(SCRIPT_TYPE_ITEM), 2);
    Script* script;
    ASSERT_EQ(scr_ptr(0x3000001, &script), 0);
    EXPECT_EQ(script->index, 1);
    EXPECT_EQ(scr_count(SCRIPT_TYPE_SPATIAL), 0);
    EXPECT_EQ(scr_count(SCRIPT_TYPE_CRITTER), 0);
}

TEST_F(ScriptsTest, SpatialScriptsFireWithinTheirRadiusOnTheirElevation)
{
    // Scripts are off here, so a fired script keeps the mover as its source.
    struct Trigger {
        int tile, elevation, radius;
    };
    const Trigger triggers[] = {{20100, 0, 0}, {25100, 0, 2}, {25100, 1, 2}};
    std::vector<int> spatials;
    for (const Trigger& t : triggers) {
        int sid;
        Script* script = make(SCRIPT_TYPE_SPATIAL, &sid);
        script->built_tile = builtTileCreate(t.tile, t.elevation);
        script->radius = t.radius;
        spatials.push_back(sid);
    }
    Object* mover;
    ASSERT_EQ(obj_new(&mover, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0), -1), 0);
    auto fired = [&](int tile, int elevation) {
        std::vector<bool> out;
        for (int sid : spatials) {
            Script* script;
            EXPECT_EQ(scr_ptr(sid, &script), 0);
            script->source = OBJ_HANDLE_NONE;
        }
        scr_chk_spatials_in(mover, tile, elevation);
        for (int sid : spatials) {
            Script* script;
            EXPECT_EQ(scr_ptr(sid, &script), 0);
            out.push_back(scr_source(script) == mover);
        }
        return out;
    };
    EXPECT_EQ(fired(20100, 0), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(fired(20101, 0), (std::vector<bool>{false, false, false})) << "radius 0: the exact tile only";
    int twoOut = tile_num_in_direction(25100, 1, 2);
    int threeOut = tile_num_in_direction(25100, 1, 3);
    EXPECT_EQ(fired(twoOut, 0), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(fired(twoOut, 1), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(fired(threeOut, 0), (std::vector<bool>{false, false, false})) << "three hexes out";
    EXPECT_TRUE(scr_spatials_enabled());
    // Hidden or flat movers and tiles of 9 or less fire nothing.
    EXPECT_EQ(scr_chk_spatials_in(mover, 9, 0), 0);
    mover->flags |= OBJECT_FLAT;
    EXPECT_EQ(fired(20100, 0), (std::vector<bool>{false, false, false}));
    mover->flags &= ~OBJECT_FLAT;
    scr_spatials_disable();
    EXPECT_EQ(scr_chk_spatials_in(mover, 20100, 0), 0);
    scr_spatials_enable();
    obj_erase_object(mover, nullptr);
}

TEST_F(ScriptsTest, GameGlobalsSaveAtBothPositionsAndOnlyTheFirstCounts)
{
    int globals[3] = {1, -2, 300};
    game_global_vars = globals;
    num_game_global_vars = 3;
    water_movie_play_flag = 0x06;
    DB_FILE* out = db_fopen("globals.dat", "wb");
    ASSERT_EQ(scr_game_save(out), 0);
    globals[0] = 9;
    water_movie_play_flag = 0x02;
    ASSERT_EQ(scr_game_save(out), 0);
    db_fclose(out);
    DB_FILE* in = db_fopen("globals.dat", "rb");
    std::vector<uint8_t> bytes = read_all(in);
    db_fclose(in);
    ASSERT_EQ(bytes.size(), 2u * 13);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 13),
        (std::vector<uint8_t>{0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 1, 0x2C, 0x06}));
    std::fill(globals, globals + 3, 0);
    water_movie_play_flag = 0;
    in = db_fopen("globals.dat", "rb");
    ASSERT_EQ(scr_game_load(in), 0);
    EXPECT_EQ(db_ftell(in), 13);
    ASSERT_EQ(scr_game_load2(in), 0);
    EXPECT_EQ(db_ftell(in), 26) << "the second section is read whole, and no further";
    EXPECT_EQ(scr_game_load2(in), -1) << "nothing left";
    db_fclose(in);
    EXPECT_EQ(globals[0], 1);
    EXPECT_EQ(globals[2], 300);
    EXPECT_EQ(water_movie_play_flag, 0x06);

    // A section that ends part-way, even in its last byte, leaves the variables and the warnings as they were;
    // the second is refused too.
    for (size_t cutAt : {size_t{6}, size_t{12}, size_t{13 + 6}, size_t{13 + 12}}) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(cutAt));
        ASSERT_TRUE(world.master.patch("cut.dat", cut));
        globals[0] = 7;
        globals[2] = 8;
        water_movie_play_flag = 0x02;
        in = db_fopen("cut.dat", "rb");
        if (cutAt > 13) {
            ASSERT_EQ(scr_game_load(in), 0) << cutAt;
            EXPECT_EQ(scr_game_load2(in), -1) << cutAt;
        } else {
            EXPECT_EQ(scr_game_load(in), -1) << cutAt;
        }
        db_fclose(in);
        EXPECT_EQ(globals[0], cutAt > 13 ? 1 : 7) << cutAt;
        EXPECT_EQ(globals[2], cutAt > 13 ? 300 : 8) << cutAt;
        EXPECT_EQ(water_movie_play_flag, cutAt > 13 ? 0x06 : 0x02) << cutAt;
    }
    game_global_vars = nullptr;
    num_game_global_vars = 0;
}

struct DateCase {
    int ticks;
    int month, day, year;
    const char* clock;
};

TEST_F(ScriptsTest, GameTimeCalendarAndClock)
{
    const DateCase cases[] = {
        {1, 12, 5, 2161, "0:00"},
        {264600, 12, 5, 2161, "7:21"},
        {26 * 864000, 12, 31, 2161, "0:00"},
        {27 * 864000, 1, 1, 2162, "0:00"},
        {365 * 864000, 12, 5, 2162, "0:00"},
        {864000 - 300, 12, 5, 2161, "23:59"},
    };
    for (const DateCase& c : cases) {
        set_game_time(c.ticks);
        int month, day, year;
        game_time_date(&month, &day, &year);
        EXPECT_EQ(month, c.month) << c.ticks;
        EXPECT_EQ(day, c.day) << c.ticks;
        EXPECT_EQ(year, c.year) << c.ticks;
        EXPECT_STREQ(game_time_hour_str(), c.clock) << c.ticks;
    }
    set_game_time(264600);
    EXPECT_EQ(game_time_hour(), 721);
    set_game_time(0);
    EXPECT_EQ(game_time(), 1);
    set_game_time_in_seconds(30);
    EXPECT_EQ(game_time(), 300);
    EXPECT_EQ(inc_game_time_in_seconds(2), 20);
    EXPECT_EQ(game_time(), 320);
    // The clock stops at its top instead of wrapping negative.
    set_game_time(0x7FFFFFF0);
    inc_game_time(100);
    EXPECT_EQ(game_time(), 0x7FFFFFFF);

    // At 23:59:30 the midnight event falls due 600 ticks later.
    set_game_time(864000 - 300);
    ASSERT_EQ(gtime_q_add(), 0);
    EXPECT_EQ(queue_next_time(), 864000 - 300 + 600);
}

TEST_F(ScriptsTest, MidnightCountdownShowsEachWarningOnceWhateverTheNumberOfVariables)
{
    // Twenty variables: the stop switch (variable 101) is not among them and reads 0.
    std::vector<int> globals(20, 0);
    game_global_vars = globals.data();
    num_game_global_vars = 20;
    water_movie_play_flag = 0;
    gmovie_reset();
    auto midnight = [&](int days) {
        globals[10] = days;
        log.clear();
        int result = gtime_q_process(nullptr, nullptr);
        std::string text = log.text();
        std::string played;
        for (int movie : {11, 12, 6}) {
            if (text.find(std::string("\nPlaying movie: ") + movie_list[movie]) != std::string::npos)
                played += std::to_string(movie) + " ";
        }
        queue_clear();
        return std::make_pair(result, played);
    };
    EXPECT_EQ(midnight(101).second, "11 ");
    EXPECT_EQ(globals[10], 100);
    EXPECT_EQ(water_movie_play_flag, 0x02);
    EXPECT_EQ(midnight(80).second, "");
    EXPECT_EQ(midnight(51).second, "12 ");
    EXPECT_EQ(water_movie_play_flag, 0x06);
    EXPECT_EQ(midnight(40).second, "") << "the second warning plays once";

    // A second warning whose movie has already been played is recorded and not shown again.
    water_movie_play_flag = 0x02;
    std::vector<uint8_t> playedList(MOVIE_COUNT, 0);
    playedList[12] = 1;
    ASSERT_TRUE(world.master.patch("played.dat", playedList));
    DB_FILE* in = db_fopen("played.dat", "rb");
    ASSERT_EQ(gmovie_load(in), 0);
    db_fclose(in);
    EXPECT_EQ(midnight(30).second, "");
    EXPECT_EQ(water_movie_play_flag, 0x06);

    // Day 0 ends the game back to the main menu.
    game_user_wants_to_quit = 0;
    std::pair<int, std::string> last = midnight(1);
    EXPECT_EQ(last.second, "6 ");
    EXPECT_EQ(last.first, 1);
    EXPECT_EQ(game_user_wants_to_quit, 2);
    game_user_wants_to_quit = 0;

    // With the switch at 2 nothing counts down.
    std::vector<int> many(102, 0);
    many[101] = 2;
    game_global_vars = many.data();
    num_game_global_vars = 102;
    many[10] = 101;
    water_movie_play_flag = 0;
    log.clear();
    gtime_q_process(nullptr, nullptr);
    queue_clear();
    EXPECT_EQ(many[10], 101);
    EXPECT_EQ(water_movie_play_flag, 0);
    gmovie_reset();
    game_global_vars = nullptr;
    num_game_global_vars = 0;
}

// Three days before the clock's end, an hour at a time to past it: midnight strikes on each of the three days
// it can reach, once, and the next, past the end, is dropped with a line in the log instead of wrapping to a
// time already due. The handlers are held to a few runs at one clock, so that a wrapping queue fails here
// rather than hanging (support/day_event_watch.h).
TEST_F(ScriptsTest, MidnightStrikesOnceADayUpToTheClocksEndAndNotAfter)
{
    std::vector<int> globals(102, 0);
    globals[101] = 2;
    game_global_vars = globals.data();
    num_game_global_vars = 102;
    std::snprintf(map_data.name, sizeof(map_data.name), "%s", "END.MAP");
    DayEventWatch watch;
    set_game_time(INT_MAX - 3 * GAME_TIME_TICKS_PER_DAY);
    ASSERT_EQ(gtime_q_add(), 0);
    log.clear();
    for (int hour = 0; hour < 3 * 24 + 6; hour++) {
        inc_game_time(GAME_TIME_TICKS_PER_HOUR);
        queue_process();
    }
    EXPECT_EQ(game_time(), INT_MAX);
    // The last three midnights the clock holds, each struck within the hour (a step) after it.
    const int last_midnight = INT_MAX / GAME_TIME_TICKS_PER_DAY * GAME_TIME_TICKS_PER_DAY;
    ASSERT_EQ(watch.midnights.size(), 3u);
    for (int i = 0; i < 3; i++) {
        int midnight_due = last_midnight - (2 - i) * GAME_TIME_TICKS_PER_DAY;
        EXPECT_GE(watch.midnights[i], midnight_due) << i;
        EXPECT_LT(watch.midnights[i], midnight_due + GAME_TIME_TICKS_PER_HOUR) << i;
    }
    EXPECT_EQ(watch.most_runs_at_one_clock, 1);
    EXPECT_EQ(queue_next_time(), 0) << "nothing is left that the clock could reach";
    EXPECT_NE(log.text().find("event of type 4 due"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("event of type 12 due"), std::string::npos) << log.text();

    game_global_vars = nullptr;
    num_game_global_vars = 0;
}

TEST_F(ScriptsTest, ElevatorPutsThePlayerOnAFreeTileNearTheDestination)
{
    protos().add(0x1000000, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0));
    Object* guard = nullptr;
    ASSERT_EQ(obj_pid_new(&guard, 0x1000000), 0);
    ASSERT_EQ(obj_move_to_tile(guard, 20300, 0, nullptr), 0);
    ASSERT_EQ(obj_move_to_tile(obj_dude, 20100, 0, nullptr), 0);
    map_data.index = 3;
    static int destination;
    static int destinationElevation;
    scripts_set_elevator_hook([](int, int* map, int* elevation, int* tile) {
        *map = 3;
        *elevation = destinationElevation;
        *tile = destination;
        return 0;
    });
    struct Case {
        const char* what;
        int tile;
        int elevation;
        bool occupied;
    } cases[] = {
        {"a free tile on this elevation", 20500, 0, false},
        {"the guard's tile on this elevation", 20300, 0, true},
        {"a free tile on the next elevation", 20500, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        destination = c.tile;
        destinationElevation = c.elevation;
        obj_set_rotation(obj_dude, 0, nullptr);
        scripts_request_elevator(1);
        scripts_check_state();
        EXPECT_EQ(obj_dude->elevation, c.elevation);
        EXPECT_EQ(obj_dude->rotation, 2);
        if (c.occupied) {
            EXPECT_NE(obj_dude->tile, c.tile) << "never on top of a critter";
            EXPECT_LE(tile_dist(obj_dude->tile, c.tile), 2);
            EXPECT_EQ(guard->tile, c.tile);
        } else {
            EXPECT_EQ(obj_dude->tile, c.tile);
        }
        obj_move_to_tile(obj_dude, 20100, 0, nullptr);
    }
    scripts_set_elevator_hook(nullptr);
    obj_erase_object(guard, nullptr);
}

TEST_F(ScriptsTest, RemovingAnOwnerlessScriptTakesOnlyItsOwnTimers)
{
    int a, b;
    make(SCRIPT_TYPE_TIMED, &a);
    make(SCRIPT_TYPE_TIMED, &b);
    ASSERT_EQ(script_q_add(a, 10, 1), 0);
    ASSERT_EQ(script_q_add(b, 20, 2), 0);
    EXPECT_EQ(script_q_add(0x2FFFFFF, 10, 0), -1);
    ASSERT_EQ(scr_remove(a), 0);
    EXPECT_EQ(queue_next_time(), game_time() + 20);
    ASSERT_EQ(queue_find(nullptr, EVENT_TYPE_SCRIPT), 1);

    // The payload's file form: sid then parameter, big-endian.
    ScriptTimerEvent payload{0x2000003, -5};
    DB_FILE* out = db_fopen("timer.dat", "wb");
    ASSERT_EQ(script_q_save(out, &payload), 0);
    db_fclose(out);
    DB_FILE* in = db_fopen("timer.dat", "rb");
    std::vector<uint8_t> bytes = read_all(in);
    db_fclose(in);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x02, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFB}));
    in = db_fopen("timer.dat", "rb");
    void* data = nullptr;
    ASSERT_EQ(script_q_load(in, &data), 0);
    db_fclose(in);
    EXPECT_EQ(static_cast<ScriptTimerEvent*>(data)->fixed_param, -5);
    mem_free(data);
}

// A damaged save may give an object a script another object already holds: the object goes without one, and
// its saved timers, read after it, run nobody's procedure instead of the holder's.
TEST_F(ScriptsTest, AnObjectRefusedAHeldScriptTakesNoneOfItsTimers)
{
    Object* holder = nullptr;
    Object* other = nullptr;
    ASSERT_EQ(obj_new(&holder, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0), -1), 0);
    ASSERT_EQ(obj_new(&other, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0), -1), 0);
    int sid;
    Script* script = make(SCRIPT_TYPE_ITEM, &sid);
    script->owner = obj_handle(holder);
    script->owner_id = holder->id;
    holder->sid = sid;
    other->sid = sid;

    EXPECT_EQ(scr_claim(other), nullptr);
    EXPECT_EQ(other->sid, -1);
    EXPECT_EQ(scr_owner(script), holder);
    // The queue is read after the objects, as a load reads it.
    for (Object* owner : {holder, other}) {
        ScriptTimerEvent* payload = static_cast<ScriptTimerEvent*>(mem_malloc(sizeof(ScriptTimerEvent)));
        ASSERT_NE(payload, nullptr);
        *payload = ScriptTimerEvent{sid, 0};
        ASSERT_EQ(queue_add(10, owner, payload, EVENT_TYPE_SCRIPT), 0);
    }
    script_q_follow_renames();
    void* mine = queue_find_first(holder, EVENT_TYPE_SCRIPT);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(static_cast<ScriptTimerEvent*>(mine)->sid, sid);
    void* refused = queue_find_first(other, EVENT_TYPE_SCRIPT);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(static_cast<ScriptTimerEvent*>(refused)->sid, -1);
}

TEST_F(ScriptsTest, RequestsAreRecordedReplacedAndDroppedInCombat)
{
    Object* a = nullptr;
    ASSERT_EQ(obj_new(&a, art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0), -1), 0);
    STRUCT_664980 first{};
    first.attacker = obj_handle(a);
    first.accuracyBonus = 1;
    STRUCT_664980 second = first;
    second.accuracyBonus = 2;
    scripts_request_combat(&first);
    scripts_request_combat(&second);
    EXPECT_EQ(scripts_request_combat_record()->accuracyBonus, 2);
    scripts_request_explosion(100, 0, 1, 2);
    scripts_request_loot_container(nullptr, nullptr);
    EXPECT_EQ(scripts_request_flags(), SCRIPT_REQUEST_COMBAT | SCRIPT_REQUEST_EXPLOSION | SCRIPT_REQUEST_LOOT);

    // A script removed while its owner is the pending attacker withdraws the combat request.
    Script* script = make(SCRIPT_TYPE_CRITTER);
    script->owner = obj_handle(a);
    scr_remove(script->sid);
    EXPECT_EQ(scripts_request_flags() & SCRIPT_REQUEST_COMBAT, 0);

    // During combat everything asked for is dropped at the next turn.
    scripts_check_state_in_combat();
    EXPECT_EQ(scripts_request_flags(), 0);

    // A town-map request during combat asks the game loop to leave combat.
    combat_state = COMBAT_STATE_RUNNING;
    game_user_wants_to_quit = 0;
    scripts_request_townmap();
    EXPECT_EQ(game_user_wants_to_quit, 1);
    combat_state = 0;
    game_user_wants_to_quit = 0;
    scripts_request_combat(nullptr);
    EXPECT_EQ(scripts_request_flags(), SCRIPT_REQUEST_TOWN_MAP | SCRIPT_REQUEST_COMBAT | SCRIPT_REQUEST_COMBAT_NO_RECORD);
    scripts_check_state();
    EXPECT_EQ(scripts_request_flags(), 0);
}

TEST_F(ScriptsTest, DialogueMessagesLoadOnceAndAFailedFileLeavesItsSlotEmpty)
{
    config_set_string(&game_config, "system", "language", "english");
    ASSERT_TRUE(world.master.patch("text/english/dialog/guard.msg", "{100}{}{Halt!}\n{101}{g1}{Who goes}\n"));
    ASSERT_TRUE(world.master.patch("text/english/dialog/door.msg", "{100}{}{Open\n"));
    EXPECT_STREQ(scr_get_msg_str(0, 0), "");
    EXPECT_STREQ(scr_get_msg_str(-1, -1), "");
    EXPECT_EQ(scr_get_msg_str(0, 5), nullptr);
    EXPECT_EQ(scr_get_msg_str(1001, 1), nullptr);
    EXPECT_STREQ(scr_get_msg_str(2, 100), "Halt!");
    EXPECT_STREQ(scr_get_msg_str(2, 7), "Error");
    MessageList* file;
    ASSERT_EQ(scr_get_dialog_msg_file(2, &file), 0);
    MessageList* again;
    ASSERT_EQ(scr_get_dialog_msg_file(2, &again), 0);
    EXPECT_EQ(file, again);
    // The broken file fails every time: nothing half-read is served.
    EXPECT_EQ(scr_get_msg_str(3, 100), nullptr);
    EXPECT_EQ(scr_get_msg_str(3, 100), nullptr);
    EXPECT_EQ(scr_message_free(), 0);
}

// A compiled script whose procedure 1 ("talk_p_proc") logs 1 and "use_p_proc" logs 6; no other procedure.
std::vector<uint8_t> guard_program()
{
    ScriptAsm a;
    // "start" sits at index 0 of the table, "talk_p_proc" at 1.
    int talk = a.procedure("talk_p_proc");
    int use = a.procedure("use_p_proc");
    a.beginInit();
    a.pushInt(100);
    a.op(O_TEST_LOG);
    // A script's program stays on the list for its procedures: its start code stops, it does not exit.
    a.op(OP_STOP_PROG);
    a.beginProc(0);
    a.ret();
    a.beginProc(talk);
    a.pushInt(1);
    a.op(O_TEST_LOG);
    a.ret();
    a.beginProc(use);
    a.pushInt(6);
    a.op(O_TEST_LOG);
    a.ret();
    return a.build();
}

class ScriptRunTest : public ScriptsTest {
protected:
    void SetUp() override
    {
        ScriptsTest::SetUp();
        interp_env_start();
        ASSERT_TRUE(world.master.patch("scripts/guard.int", guard_program()));
        config_set_string(&game_config, "system", "language", "english");
        ASSERT_TRUE(world.master.patch("text/english/game/script.msg", "{1}{}{script}\n"));
        protos().add(0x1000000, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0));
        obj_dude->sid = -1;
        ASSERT_EQ(scr_game_init(), 0);
    }

    void TearDown() override
    {
        scr_game_exit();
        interp_env_stop();
        ScriptsTest::TearDown();
    }

    std::vector<int> logged()
    {
        std::vector<int> out;
        for (const LoggedValue& v : interp_values()) {
            out.push_back(v.value.integerValue);
        }
        interp_values().clear();
        return out;
    }
};

TEST_F(ScriptRunTest, FirstRequestStartsTheProgramLaterOnesRunTheirProcedure)
{
    // The game start gave the player a protected script that is not saved.
    Script* dude;
    ASSERT_EQ(scr_ptr(obj_dude->sid, &dude), 0);
    EXPECT_EQ(dude->flags & (SCRIPT_FLAG_NO_SAVE | SCRIPT_FLAG_NO_REMOVE), SCRIPT_FLAG_NO_SAVE | SCRIPT_FLAG_NO_REMOVE);
    EXPECT_EQ(game_time(), GAME_TIME_START);

    int sid;
    Script* script = make(SCRIPT_TYPE_ITEM, &sid);
    script->index = 1;
    ASSERT_EQ(exec_script_proc(sid, SCRIPT_PROC_USE), 0);
    EXPECT_EQ(logged(), (std::vector<int>{100})) << "only the start code ran";
    ASSERT_EQ(scr_ptr(sid, &script), 0);
    EXPECT_NE(script->flags & SCRIPT_FLAG_LOADED, 0);
    EXPECT_GT(script->procs[SCRIPT_PROC_USE], 0);
    EXPECT_EQ(script->procs[SCRIPT_PROC_LOOK_AT], 0);
    ASSERT_EQ(exec_script_proc(sid, SCRIPT_PROC_USE), 0);
    EXPECT_EQ(logged(), (std::vector<int>{6}));
    // A procedure the program lacks runs its procedure 1.
    ASSERT_EQ(exec_script_proc(sid, SCRIPT_PROC_LOOK_AT), 0);
    EXPECT_EQ(logged(), (std::vector<int>{1}));
    EXPECT_EQ(scr_find_sid_from_program(script->program), sid);

    // A timed event wakes the script's timed procedure (here its procedure 1) with its parameter.
    ASSERT_EQ(script_q_add(sid, 5, 42), 0);
    set_game_time(game_time() + 5);
    queue_process();
    EXPECT_EQ(logged(), (std::vector<int>{1}));
    ASSERT_EQ(scr_ptr(sid, &script), 0);
    EXPECT_EQ(script->fixed_param, 42);

    // Scripts off: nothing runs.
    scr_disable();
    EXPECT_EQ(exec_script_proc(sid, SCRIPT_PROC_USE), -1);
    EXPECT_TRUE(logged().empty());
    EXPECT_EQ(scr_enable(), 0);

    // A line without a dot names no program.
    Script* broken = make(SCRIPT_TYPE_ITEM, &sid);
    broken->index = 3;
    EXPECT_EQ(exec_script_proc(sid, SCRIPT_PROC_USE), -1);
}

TEST_F(ScriptRunTest, CritterTurnsGoRoundTheListOnePerPass)
{
    std::vector<int> critters(3);
    for (int& sid : critters) {
        Script* script = make(SCRIPT_TYPE_CRITTER, &sid);
        script->index = 1;
        exec_script_proc(sid, SCRIPT_PROC_START); // loads it
    }
    logged();
    ASSERT_EQ(scr_enable(), 0);
    for (int sid : critters) {
        Script* script;
        ASSERT_EQ(scr_ptr(sid, &script), 0);
        script->flags &= ~SCRIPT_FLAG_EXECUTED;
    }
    // One critter script a pass, round the list (the player's among them): four passes reach all three.
    for (int pass = 0; pass < 4; pass++) {
        doBkProcesses();
        EXPECT_LE(logged().size(), 1u);
    }
    for (int sid : critters) {
        Script* script;
        ASSERT_EQ(scr_ptr(sid, &script), 0);
        EXPECT_NE(script->flags & SCRIPT_FLAG_EXECUTED, 0) << sid;
    }
    // Outside a game's switches nothing runs.
    scr_disable_critters();
    doBkProcesses();
    EXPECT_TRUE(logged().empty());
}

} // namespace
