// Object records on disk: save then load of blocks and of the player's record, the read fix-ups, the
// violence filter, untrusted blocks, the seen hexagons and display names.
#include "game/world/object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/art.h"
#include "game/rules/combat.h"
#include "game/shell/gconfig.h"
#include "game/world/light.h"
#include "game/world/map.h"
#include "game/scripts/scripts.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"
#include "support/debug_capture.h"
#include "support/object_world.h"
#include "support/object_writer.h"
#include "support/proto_double.h"
#include "main/test_main.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Holds the tile of the last centring request whose flags were 3, or -1 when there has been none
// since SetUp. The player record test compares it with tile_center_tile.
int centers_set = -1;

// Stand-in for the map view's centring, through its hook.
const TileTestHooks tile_hooks = {
    .set_center =
        [](int tile, int flags) {
            // Requests with any other flags still move the view below but leave centers_set alone,
            // so a test sees only this one kind of request.
            if (flags == 3) {
                centers_set = tile;
            }
            // The reference tile is really set, with a fixed view of 640 by 380, so
            // tile_center_tile can be checked after a load.
            return tile_set_reference(tile, 640, 380);
        },
    .refresh_display = nullptr,
    .fill_roof = nullptr,
};

// The table is handed over by address, so it has to live as long as the hook is installed; static
// storage gives it that.
const ProgramStandIns stand_ins([] { tile_set_test_hooks(&tile_hooks); });

} // namespace

namespace {

// The top byte of a prototype number is its type: 0x00 item, 0x01 critter, 0x02 scenery, 0x05
// misc. The refusal cases further down rely on this when they build types 10, 11 and 255.
constexpr int CRITTER_PID = 0x1000002;
constexpr int BAG_PID = 0x0000001;     // container
constexpr int GUN_PID = 0x0000002;     // weapon: magazine 12, ammunition 0x0000004
constexpr int KEY_PID = 0x0000003;     // key
constexpr int AMMO_PID = 0x0000004;    // ammunition
constexpr int CELL_PID = 0x0000005;    // misc item: 40 charges
constexpr int DOOR_PID = 0x2000001;    // scenery subtype 0
constexpr int BENCH_PID = 0x2000002;   // scenery subtype 2: two words
// Unlike the numbers above, this one gets no prototype in SetUp.
constexpr int GRID_PID = 0x5000010;

int item_fid()
{
    return art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
}

int critter_fid(int anim = 0)
{
    return art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, anim, 0, 0);
}

int scenery_fid()
{
    return art_id(OBJ_TYPE_SCENERY, WORLD_SCENERY_TREE, 0, 0, 0);
}

int grid_fid(int index = WORLD_MISC_EXIT_GRID)
{
    return art_id(OBJ_TYPE_MISC, index, 0, 0, 0);
}

// Every test starts from an open world, an empty map header and the same small set of prototypes.
// The tests then build records either by saving live objects or by composing bytes from ObjSpec,
// read them with obj_load or obj_load_dude, and inspect what world_objects returns.
class ObjectIoTest : public testing::Test {
protected:
    void SetUp() override
    {
        protos().clear();
        map_data = MapHeader{};
        // Saved copy is the default because such a load keeps ammunition, charges and exit grid
        // art as stored. Tests of the fix-ups set the flags to 0 themselves.
        map_data.flags = MAP_SAVED_COPY;
        map_elevation = 0;
        centers_set = -1;
        // A fatal failure here makes googletest skip the test body, so no test runs on a world
        // that did not open.
        ASSERT_TRUE(world.open());
        protos().add(CRITTER_PID, critter_fid());
        protos().add(BAG_PID, item_fid())->item.data.type = ITEM_TYPE_CONTAINER;
        Proto* gun = protos().add(GUN_PID, item_fid());
        gun->item.data.type = ITEM_TYPE_WEAPON;
        // The magazine size and the ammunition type below are what a load from a map's own file
        // puts into each gun, whatever the record says.
        gun->item.data.weapon.ammoCapacity = 12;
        gun->item.data.weapon.ammoTypePid = AMMO_PID;
        protos().add(KEY_PID, item_fid())->item.data.type = ITEM_TYPE_KEY;
        protos().add(AMMO_PID, item_fid())->item.data.type = ITEM_TYPE_AMMO;
        Proto* cell = protos().add(CELL_PID, item_fid());
        cell->item.data.type = ITEM_TYPE_MISC;
        cell->item.data.misc.charges = 40;
        protos().add(DOOR_PID, scenery_fid())->scenery.data.type = 0;
        protos().add(BENCH_PID, scenery_fid())->scenery.data.type = 2;
    }
    void TearDown() override { world.close(); }

    // Each call replaces the same patched file, so only one byte image is current at a time. The
    // caller owns the stream and must close it.
    DB_FILE* open_bytes(const std::vector<uint8_t>& bytes)
    {
        EXPECT_TRUE(world.master.patch("objects.dat", bytes));
        return db_fopen("objects.dat", "rb");
    }

    // Loads a block into an emptied world; the result of obj_load.
    int load(const std::vector<uint8_t>& bytes)
    {
        // Objects of an earlier load go here, so pointers taken from world_objects before this
        // call must not be used after it. The player stays.
        obj_remove_all();
        DB_FILE* stream = open_bytes(bytes);
        EXPECT_NE(stream, nullptr);
        int rc = obj_load(stream);
        // Closing must succeed after a refused block as well: obj_load leaves the stream open for
        // its caller on both outcomes.
        EXPECT_EQ(db_fclose(stream), 0);
        return rc;
    }

    // A tile of -1 leaves the object off the map, which is how items meant for an inventory are
    // made before give() hands them over.
    Object* make(int fid, int pid, int tile, int elevation = 0)
    {
        Object* object;
        EXPECT_EQ(obj_new(&object, fid, pid), 0);
        if (tile != -1) {
            EXPECT_EQ(obj_move_to_tile(object, tile, elevation, nullptr), 0);
        }
        return object;
    }

    // Appends a slot by hand, without merging equal items: two calls with the same kind of item
    // give two slots. The holder may itself be an item, such as a bag.
    static void give(Object* holder, Object* item, int quantity)
    {
        // The item must leave the world's lists first; otherwise it would be reachable both from
        // the map and from the inventory.
        obj_disconnect(item, nullptr);
        Inventory& inventory = holder->inventory;
        // Leaves room for the new slot and two spare ones: a first item gives capacity 3, a second
        // gives 1 + 3 = 4. Capacity therefore stays above length, which the reader insists on not
        // being exceeded.
        inventory.capacity = inventory.length + 3;
        size_t bytes = sizeof(InventoryItem) * inventory.capacity;
        inventory.items = static_cast<InventoryItem*>(mem_realloc(inventory.items, bytes));
        inventory.items[inventory.length++] = InventoryItem{item, quantity};
        item->owner = holder;
    }

    // Leaves out the player and the egg, which exist in every world. The order follows tile
    // numbers across elevations, not elevations first: a grid on tile 30000 of elevation 1 comes
    // before a lamp on tile 30003 of elevation 0. Tests index the result on that basis.
    std::vector<Object*> world_objects()
    {
        std::vector<Object*> out;
        for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
            if (o != obj_dude && o != obj_egg) {
                out.push_back(o);
            }
        }
        return out;
    }

    ObjectWorld world;
    // Collects the debug messages that the load tests search; a test that loads in a loop clears
    // it so that an old message cannot satisfy a later check.
    DebugCapture log;
};

// Covers one object of each kind with data of its own, an inventory nested two deep, and a lamp.
// After the reload the fields, the light grid and a second save must all agree with the first
// state.
TEST_F(ObjectIoTest, SaveThenLoadGivesTheSameObjectsAndInventories)
{
    Object* attacker = make(critter_fid(), CRITTER_PID, 20100);
    Object* victim = make(critter_fid(), CRITTER_PID, 20101);
    // The handle kept in memory cannot go to disk, so the victim's record carries this number, 3,
    // in its place.
    attacker->cid = 3;
    victim->cid = 7;
    victim->data.critter.combat.whoHitMe = obj_handle(attacker);
    victim->data.critter.hp = 17;
    victim->data.critter.combat.team = 4;
    victim->data.critter.combat.damageLastTurn = 9;
    victim->rotation = 4;
    victim->frame = 1;
    // No attacker at all must come back as the number -1, the counterpart of the victim's 3.
    attacker->data.critter.combat.whoHitMe = OBJ_HANDLE_NONE;
    Object* bag = make(item_fid(), BAG_PID, -1);
    Object* gun = make(item_fid(), GUN_PID, -1);
    gun->data.weapon.ammoQuantity = 5;
    gun->data.weapon.ammoTypePid = AMMO_PID;
    Object* key = make(item_fid(), KEY_PID, -1);
    key->data.key.quantity = 1234;
    // The victim holds the bag, and the bag holds the gun and two keys, so the reader has to
    // follow an inventory inside an inventory.
    give(victim, bag, 1);
    give(bag, gun, 1);
    give(bag, key, 2);
    Object* grid = make(grid_fid(), GRID_PID, 30000, 1);
    // The values are map 5, tile 100, elevation 2 and rotation 3. They all differ, so two swapped
    // fields would show up after the load.
    grid->data.exitGrid = {5, 100, 2, 3};
    Object* door = make(scenery_fid(), DOOR_PID, 30001, 2);
    door->data.door.openFlags = 0x11;
    Object* bench = make(scenery_fid(), BENCH_PID, 30002, 2);
    bench->data.scenery.data[0] = 6;
    bench->data.scenery.data[1] = 8;
    Object* lamp = make(scenery_fid(), BENCH_PID, 30003, 0);
    ASSERT_EQ(obj_set_light(lamp, 3, 30000, nullptr), 0);
    // The grid as the saved objects light it, taken before the temporary key (never saved) shades the lamp.
    std::vector<int> lit_grid;
    // Samples 200 tiles of elevation 0 around the lamp on tile 30003, to be compared with the same
    // range after the load.
    for (int t = 29900; t < 30100; t++) {
        lit_grid.push_back(light_get_tile_true(0, t));
    }
    // Neither this key nor the one below may reach the file. Eight objects are not held by anyone
    // at this point, and six are expected back.
    make(item_fid(), KEY_PID, 30004)->flags |= OBJECT_TEMPORARY;
    make(item_fid(), KEY_PID, -1); // off the map

    DB_FILE* out = db_fopen("saved.dat", "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(obj_save(out), 0);
    db_fclose(out);
    // Written as a combat identifier, the pointer in memory is left alone.
    EXPECT_EQ(obj_from_handle(victim->data.critter.combat.whoHitMe), attacker);

    // Taken now because the victim does not outlive obj_remove_all.
    int victim_id = victim->id;
    obj_remove_all();
    // With the grid back at its base state, equality with lit_grid can only come from lights that
    // the load applied.
    light_reset_tiles();
    DB_FILE* in = db_fopen("saved.dat", "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(obj_load(in), 0);
    db_fclose(in);

    std::vector<Object*> loaded = world_objects();
    ASSERT_EQ(loaded.size(), 6u);
    Object* a = loaded[0];
    Object* v = loaded[1];
    EXPECT_EQ(a->tile, 20100);
    EXPECT_EQ(a->data.critter.combat.whoHitMeCid, -1);
    EXPECT_EQ(v->data.critter.combat.whoHitMeCid, 3);
    // The load restores only the number. The handle stays empty until combat looks up which
    // critter bears it.
    EXPECT_EQ(v->data.critter.combat.whoHitMe, OBJ_HANDLE_NONE);
    EXPECT_EQ(v->data.critter.hp, 17);
    EXPECT_EQ(v->data.critter.combat.team, 4);
    EXPECT_EQ(v->data.critter.combat.damageLastTurn, 9);
    EXPECT_EQ(v->rotation, 4);
    EXPECT_EQ(v->frame, 1);
    EXPECT_EQ(v->cid, 7);
    EXPECT_EQ(v->id, victim_id);
    ASSERT_EQ(v->inventory.length, 1);
    Object* b = v->inventory.items[0].item;
    EXPECT_EQ(b->pid, BAG_PID);
    EXPECT_EQ(b->owner, v);
    // Things inside an inventory have no place on the map, so their tile reads -1 at every depth.
    EXPECT_EQ(b->tile, -1);
    ASSERT_EQ(b->inventory.length, 2);
    EXPECT_EQ(b->inventory.items[0].item->data.weapon.ammoQuantity, 5);
    EXPECT_EQ(b->inventory.items[0].item->data.weapon.ammoTypePid, AMMO_PID);
    EXPECT_EQ(b->inventory.items[1].quantity, 2);
    EXPECT_EQ(b->inventory.items[1].item->data.key.quantity, 1234);
    EXPECT_EQ(b->inventory.items[1].item->owner, b);

    ASSERT_EQ(loaded[2]->pid, GRID_PID);
    EXPECT_EQ(loaded[2]->elevation, 1);
    EXPECT_EQ(loaded[2]->data.exitGrid.map, 5);
    EXPECT_EQ(loaded[2]->data.exitGrid.tile, 100);
    EXPECT_EQ(loaded[2]->data.exitGrid.elevation, 2);
    EXPECT_EQ(loaded[2]->data.exitGrid.rotation, 3);
    EXPECT_EQ(loaded[3]->data.door.openFlags, 0x11);
    EXPECT_EQ(loaded[4]->data.scenery.data[0], 6);
    EXPECT_EQ(loaded[4]->data.scenery.data[1], 8);
    EXPECT_EQ(loaded[5]->lightIntensity, 30000);
    // The light grid is rebuilt from the loaded lights.
    std::vector<int> relit;
    for (int t = 29900; t < 30100; t++) {
        relit.push_back(light_get_tile_true(0, t));
    }
    EXPECT_EQ(relit, lit_grid);

    // Saving again before combat has resolved the identifiers never turns a number into a pointer, and
    // writes the numbers as they were read: the same bytes as the first save.
    DB_FILE* again = db_fopen("again.dat", "wb");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(obj_save(again), 0);
    db_fclose(again);
    EXPECT_EQ(v->data.critter.combat.whoHitMe, OBJ_HANDLE_NONE);
    // Reads a whole file back, so that the two saves can be compared byte for byte rather than
    // field by field.
    auto bytes_of = [](const char* name) {
        DB_FILE* stream = db_fopen(name, "rb");
        std::vector<uint8_t> bytes = read_all(stream);
        db_fclose(stream);
        return bytes;
    };
    EXPECT_EQ(bytes_of("again.dat"), bytes_of("saved.dat"));
}

// An attacker destroyed after it hit names nothing: its record writes no attacker, whatever number the
// victim read with its own record before.
TEST_F(ObjectIoTest, AnAttackerGoneBeforeTheSaveIsWrittenAsNone)
{
    // The first pass is the control: with the attacker alive its number 3 is written over the
    // stale 5. In the second pass neither the stale 5 nor the newcomer's 4 may appear, only -1.
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "attacker destroyed" : "attacker kept");
        obj_remove_all();
        Object* attacker = make(critter_fid(), CRITTER_PID, 20100);
        Object* victim = make(critter_fid(), CRITTER_PID, 20101);
        attacker->cid = 3;
        // A leftover from an earlier read. The handle takes precedence over it when the record is
        // written, even when the handle no longer leads to an object.
        victim->data.critter.combat.whoHitMeCid = 5;
        victim->data.critter.combat.whoHitMe = obj_handle(attacker);
        if (destroyed) {
            ASSERT_EQ(obj_erase_object(attacker, nullptr), 0);
            // Whatever is made next may take the attacker's memory; it did not hit anyone.
            Object* newcomer = make(critter_fid(), CRITTER_PID, 20102);
            newcomer->cid = 4;
            // The handle names one particular object, not a place in memory, so the newcomer is
            // not mistaken for the attacker.
            EXPECT_EQ(obj_from_handle(victim->data.critter.combat.whoHitMe), nullptr);
        }
        DB_FILE* out = db_fopen("saved.dat", "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(obj_save(out), 0);
        db_fclose(out);
        obj_remove_all();
        DB_FILE* in = db_fopen("saved.dat", "rb");
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(obj_load(in), 0);
        db_fclose(in);
        std::vector<Object*> loaded = world_objects();
        ASSERT_GE(loaded.size(), 2u);
        // The index follows from tile order: with the attacker gone the victim on 20101 comes
        // before the newcomer on 20102, otherwise the attacker on 20100 comes first.
        Object* v = destroyed ? loaded[0] : loaded[1];
        EXPECT_EQ(v->tile, 20101);
        EXPECT_EQ(v->data.critter.combat.whoHitMeCid, destroyed ? -1 : 3);
    }
}

// One block is read twice and only the map's flag differs, so each difference in the results is
// due to that flag.
TEST_F(ObjectIoTest, ShippedMapsGetFullMagazinesAndChargesSavedCopiesKeepTheirs)
{
    // Three rounds and no ammunition type: values that a map's own file has replaced by 12 and
    // AMMO_PID, and that a saved copy keeps.
    ObjSpec gun = ObjSpec().with_tile(100).with_fid(item_fid()).with_pid(GUN_PID).with_typeWords(weapon_words(3, -1));
    ObjSpec gun_unset = ObjSpec().with_tile(101).with_fid(item_fid()).with_pid(GUN_PID)
        .with_typeWords(weapon_words(UNSET_WORD, UNSET_WORD));
    ObjSpec cell = ObjSpec().with_tile(102).with_fid(item_fid()).with_pid(CELL_PID).with_typeWords({UNSET_WORD});
    ObjSpec used_cell = ObjSpec().with_tile(103).with_fid(item_fid()).with_pid(CELL_PID).with_typeWords({7});
    // An unset flags word on a container is replaced by 0, with a note in the log.
    ObjSpec bag = ObjSpec().with_tile(104).with_fid(item_fid()).with_pid(BAG_PID).with_updateFlags(UNSET_WORD);
    // The array has one list for each elevation, and everything here stands on elevation 0.
    std::vector<ObjSpec> block[3] = {{gun, gun_unset, cell, used_cell, bag}, {}, {}};

    map_data.flags = 0;
    ASSERT_EQ(load(object_block_bytes(block)), 0);
    std::vector<Object*> shipped = world_objects();
    ASSERT_EQ(shipped.size(), 5u);
    EXPECT_EQ(shipped[0]->data.weapon.ammoQuantity, 12);
    EXPECT_EQ(shipped[0]->data.weapon.ammoTypePid, AMMO_PID);
    EXPECT_EQ(shipped[1]->data.weapon.ammoQuantity, 12);
    EXPECT_EQ(shipped[1]->data.weapon.ammoTypePid, AMMO_PID);
    EXPECT_EQ(shipped[2]->data.misc.quantity, 40);
    // The stored 7 is overwritten as well: for a map's own file the prototype's 40 charges apply
    // to every cell, not just to those left unset.
    EXPECT_EQ(shipped[3]->data.misc.quantity, 40);
    EXPECT_EQ(shipped[4]->data.flags, 0);
    EXPECT_NE(log.text().find("\nNote: Reading pud: updated_flags was un-Set!"), std::string::npos);

    map_data.flags = MAP_SAVED_COPY;
    ASSERT_EQ(load(object_block_bytes(block)), 0);
    std::vector<Object*> saved = world_objects();
    EXPECT_EQ(saved[0]->data.weapon.ammoQuantity, 3);
    EXPECT_EQ(saved[0]->data.weapon.ammoTypePid, -1);
    EXPECT_EQ(saved[3]->data.misc.quantity, 7);
}

// Read from a map's own file, an exit grid to the world map takes the art 16 entries on; read from a saved
// copy, which holds the art already moved, it keeps the art stored, so reloads never move it again.
TEST_F(ObjectIoTest, ExitGridsToTheWorldMapTakeTheArtSixteenFurtherOnOnce)
{
    // The destinations 0 and -2 count as the world map here, and 5 does not. The art moves by 16
    // up to index 32, giving 48, while 33 stays. Index 16 becoming 32 shows why saved copies are
    // exempt: art already moved would move again at each reload.
    struct Case {
        int map;
        int index;
        int from_map_file;
    } cases[] = {{0, 0, 16}, {-2, 3, 19}, {5, 0, 0}, {0, 33, 33}, {0, 32, 48}, {0, 16, 32}};
    constexpr int count = static_cast<int>(sizeof(cases) / sizeof(cases[0]));
    for (int flags : {0, MAP_SAVED_COPY}) {
        SCOPED_TRACE(flags);
        map_data.flags = flags;
        std::vector<ObjSpec> block[3];
        for (const Case& c : cases) {
            // Each case gets the next tile from 200 on, so the objects come back in the order of
            // the cases and can be matched by index. The 2 shifted by 16 is a further field of the
            // art number, which has to survive the move.
            block[0].push_back(ObjSpec().with_tile(200 + static_cast<int>(block[0].size()))
                .with_fid(grid_fid(c.index) | (2 << 16)).with_pid(GRID_PID)
                .with_typeWords(exit_grid_words(c.map, 1, 0, 0)));
        }
        ASSERT_EQ(load(object_block_bytes(block)), 0);
        std::vector<Object*> grids = world_objects();
        ASSERT_EQ(static_cast<int>(grids.size()), count);
        for (int i = 0; i < count; i++) {
            EXPECT_EQ(fid_index(grids[i]->fid), flags == 0 ? cases[i].from_map_file : cases[i].index) << i;
            EXPECT_EQ(fid_anim_code(grids[i]->fid), 2) << i;
        }
    }
}

TEST_F(ObjectIoTest, ViolenceLevelsReplaceDeathAnimations)
{
    // Each level is tried on animations it replaces and on ones it leaves alone. At level 0, for
    // instance, 62 becomes 48 and 63 becomes 49, while 64 and 50 stay; at level 3 only 66 of the
    // three tried is replaced.
    struct Case {
        int level;
        int anim;
        int expected;
    } cases[] = {
        {0, 62, 48}, {0, 51, 49}, {0, 63, 49}, {0, 64, 64}, {0, 50, 50}, {1, 61, 49}, {1, 62, 62},
        {2, 55, 49}, {2, 57, 57}, {3, 55, 55}, {3, 66, 49}, {3, 62, 62},
    };
    for (const Case& c : cases) {
        config_set_value(&game_config, "preferences", "violence_level", c.level);
        // Type, index 3 and the last two fields, 4 and 2, must come out unchanged; the comparison
        // covers the whole number, so damage to any of them fails.
        int fid = art_id(OBJ_TYPE_CRITTER, 3, c.anim, 4, 2);
        obj_fix_violence_settings(&fid);
        EXPECT_EQ(fid, art_id(OBJ_TYPE_CRITTER, 3, c.expected, 4, 2)) << c.level << " " << c.anim;
    }
    // The same animation value in an item's art is left alone: the filter applies by art type
    // before it looks at the animation.
    int item = art_id(OBJ_TYPE_ITEM, 3, 62, 0, 0);
    obj_fix_violence_settings(&item);
    EXPECT_EQ(item, art_id(OBJ_TYPE_ITEM, 3, 62, 0, 0));

    // The level in force when a map is read applies to the objects of the map.
    config_set_value(&game_config, "preferences", "violence_level", 0);
    // A record stored with animation 62 must come back with 48, the same replacement as in the
    // first case above.
    std::vector<ObjSpec> block[3] = {{ObjSpec().with_tile(5).with_fid(critter_fid(62)).with_pid(CRITTER_PID)
        .with_typeWords(critter_words(0))}, {}, {}};
    ASSERT_EQ(load(object_block_bytes(block)), 0);
    EXPECT_EQ(fid_anim_code(world_objects()[0]->fid), 48);
}

TEST_F(ObjectIoTest, ObjectsTakeTheElevationTheyAreListedUnder)
{
    ObjSpec rock = ObjSpec().with_tile(300).with_fid(item_fid()).with_elevation(2).with_pid(KEY_PID)
        .with_typeWords({1});
    // The rock's own record says elevation 2, but it stands in the list of elevation 1, and the
    // list wins.
    std::vector<ObjSpec> block[3] = {{}, {rock}, {}};
    ASSERT_EQ(load(object_block_bytes(block)), 0);
    ASSERT_EQ(world_objects().size(), 1u);
    EXPECT_EQ(world_objects()[0]->elevation, 1);
    // A block that states a total of 0 with no objects is an empty world.
    std::vector<ObjSpec> empty[3];
    EXPECT_EQ(load(object_block_bytes(empty, 0)), 0);
    EXPECT_TRUE(world_objects().empty());
}

// A temporary object standing on the map is simply left out of a save. Inside an inventory it
// makes the whole save fail, since the holder's slot would refer to something that is not written.
TEST_F(ObjectIoTest, ATemporaryItemInAnInventoryFailsTheSave)
{
    Object* critter = make(critter_fid(), CRITTER_PID, 400);
    Object* key = make(item_fid(), KEY_PID, -1);
    key->flags |= OBJECT_TEMPORARY;
    give(critter, key, 1);
    DB_FILE* out = db_fopen("saved.dat", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(obj_save(out), -1);
    db_fclose(out);
}

TEST_F(ObjectIoTest, InvalidArtDropsATopLevelSlotButFailsADeeperTree)
{
    // Item art 9 is not valid in this world, which is the only thing wrong with this key.
    ObjSpec bad_key = ObjSpec().with_fid(art_id(OBJ_TYPE_ITEM, 9, 0, 0, 0)).with_pid(KEY_PID).with_typeWords({1});
    ObjSpec good_key = ObjSpec().with_fid(item_fid()).with_pid(KEY_PID).with_typeWords({2});
    // Of the two slots only the second survives. The quantity 3 and the key's value 2 checked
    // below show that the good slot moved down to index 0 intact.
    ObjSpec critter = ObjSpec().with_tile(500).with_fid(critter_fid()).with_pid(CRITTER_PID)
        .with_typeWords(critter_words(10)).with_items({{1, bad_key}, {3, good_key}});
    // Proves that the dropped item was read to its end: if the stream were out of step, this
    // record would not come back with its value 5.
    ObjSpec after = ObjSpec().with_tile(501).with_fid(item_fid()).with_pid(KEY_PID).with_typeWords({5});
    std::vector<ObjSpec> block[3] = {{critter, after}, {}, {}};
    ASSERT_EQ(load(object_block_bytes(block)), 0);
    std::vector<Object*> objects = world_objects();
    ASSERT_EQ(objects.size(), 2u);
    ASSERT_EQ(objects[0]->inventory.length, 1);
    EXPECT_EQ(objects[0]->inventory.items[0].quantity, 3);
    EXPECT_EQ(objects[0]->inventory.items[0].item->data.key.quantity, 2);
    EXPECT_EQ(objects[1]->data.key.quantity, 5);
    char text[64];
    // The message prints the art number unsigned, so the expected text is built with the same
    // conversion.
    std::snprintf(text, sizeof(text), "\nError: invalid object art fid: %u\n", static_cast<unsigned>(bad_key.fid));
    EXPECT_NE(log.text().find(text), std::string::npos);

    // The same bad key, now one level further down inside a bag. Here there is no slot to drop
    // without spoiling the tree, and the load returns -1.
    ObjSpec bag = ObjSpec().with_fid(item_fid()).with_pid(BAG_PID).with_items({{1, bad_key}});
    ObjSpec holder = ObjSpec().with_tile(500).with_fid(critter_fid()).with_pid(CRITTER_PID)
        .with_typeWords(critter_words(10)).with_items({{1, bag}});
    std::vector<ObjSpec> deeper[3] = {{holder}, {}, {}};
    EXPECT_EQ(load(object_block_bytes(deeper)), -1);
}

TEST_F(ObjectIoTest, UntrustedBlocksAreRefusedWithoutWritingPastAnything)
{
    ObjSpec key = ObjSpec().with_tile(100).with_fid(item_fid()).with_pid(KEY_PID).with_typeWords({1});
    // Puts an intact key before the changed copy, so a refusal happens with one object already
    // read. Each change works on a fresh copy of the key, and no case affects the next.
    auto with = [&](auto change) {
        ObjSpec spec = key;
        change(spec);
        std::vector<ObjSpec> block[3] = {{key, spec}, {}, {}};
        return object_block_bytes(block);
    };
    ObjSpec nested = key;
    nested.tile = -1;
    // Wraps the key in 40 bags, one inside the other. The loop near the end of this test does the
    // same with 15, which still reads.
    for (int depth = 0; depth < 40; depth++) {
        ObjSpec holder = ObjSpec().with_fid(item_fid()).with_pid(BAG_PID).with_items({{1, nested}});
        nested = holder;
    }
    // The outermost bag is a top-level object and needs a real tile, so that depth is the only
    // reason for the refusal.
    nested.tile = 100;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"length above capacity", with([&](ObjSpec& s) { s.items = {{1, key}, {1, key}}; s.items[0].item.tile = -1;
            s.items[1].item.tile = -1; s.capacity = 1; })},
        {"huge capacity", with([&](ObjSpec& s) { s.items = {{1, key}}; s.items[0].item.tile = -1;
            s.capacity = 0x7FFFFFFF; })},
        {"length the file cannot hold", with([&](ObjSpec& s) { s.length = 1000; s.capacity = 1000; })},
        {"tile past the grid", with([](ObjSpec& s) { s.tile = 40000; })},
        {"tile below -1", with([](ObjSpec& s) { s.tile = -7; })},
        {"rotation -1", with([](ObjSpec& s) { s.rotation = -1; })},
        {"missing prototype", with([](ObjSpec& s) { s.pid = 0x0000077; })},
        {"prototype type 11", with([](ObjSpec& s) { s.pid = 0x0B000001; s.typeWords.clear(); })},
        {"prototype type 255", with([](ObjSpec& s) { s.pid = static_cast<int>(0xFF000001u); s.typeWords.clear(); })},
        {"nesting too deep", [&] { std::vector<ObjSpec> b[3] = {{nested}, {}, {}}; return object_block_bytes(b); }()},
        {"count the file cannot hold", [&] { auto b = with([](ObjSpec&) {}); b[7] = 0x7F; return b; }()},
        {"negative count", [&] { auto b = with([](ObjSpec&) {}); b[4] = 0xFF; return b; }()},
        {"total the file cannot hold", [&] { auto b = with([](ObjSpec&) {}); b[0] = 0x40; return b; }()},
        {"truncated", [&] { auto b = with([](ObjSpec&) {}); b.resize(b.size() - 3); return b; }()},
        {"empty", {}},
    };
    // Each case begins in an emptied world, because load() clears it first, so the order of the
    // cases does not matter.
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.bytes), -1) << c.what;
    }
    // Types 6 to 10 have (empty) cache rows and read; -1 is the object without a prototype.
    EXPECT_EQ(load(with([](ObjSpec& s) { s.pid = 0x0A000001; s.typeWords.clear(); })), 0);
    EXPECT_EQ(load(with([](ObjSpec& s) { s.pid = -1; s.typeWords.clear(); })), 0);
    // What was read before the failure stays in the world, whole.
    EXPECT_EQ(load(with([](ObjSpec& s) { s.tile = 40000; })), -1);
    // The intact first key remains, and the copy with tile 40000 must not be left half read in the
    // world.
    ASSERT_EQ(world_objects().size(), 1u);
    EXPECT_EQ(world_objects()[0]->tile, 100);
    // A nesting at the limit still reads.
    ObjSpec deep = key;
    deep.tile = -1;
    for (int depth = 0; depth < 15; depth++) {
        ObjSpec holder = ObjSpec().with_fid(item_fid()).with_pid(BAG_PID).with_items({{1, deep}});
        deep = holder;
    }
    deep.tile = 100;
    std::vector<ObjSpec> fine[3] = {{deep}, {}, {}};
    EXPECT_EQ(load(object_block_bytes(fine)), 0);
}

TEST_F(ObjectIoTest, StoredRotationsAboveFiveAreKeptAndOnlyTheSettersRefuseThem)
{
    ObjSpec key = ObjSpec().with_tile(100).with_fid(item_fid()).with_pid(KEY_PID).with_typeWords({1});
    std::vector<ObjSpec> block[3] = {{key, key, key}, {}, {}};
    block[0][0].rotation = 6;
    block[0][1].rotation = 7;
    // The largest int is included because adding 1 to it would overflow; obj_inc_rotation has to
    // decide on the wrap before it adds.
    block[0][2].rotation = 0x7FFFFFFF;
    ASSERT_EQ(load(object_block_bytes(block)), 0);
    std::vector<Object*> objects = world_objects();
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0]->rotation, 6);
    EXPECT_EQ(objects[1]->rotation, 7);
    EXPECT_EQ(objects[2]->rotation, 0x7FFFFFFF);

    // Saved again as stored.
    DB_FILE* out = db_fopen("rotations.dat", "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(obj_save(out), 0);
    db_fclose(out);
    DB_FILE* in = db_fopen("rotations.dat", "rb");
    // Equal bytes also require that the three keys, all on tile 100, keep their order through the
    // load and the save.
    EXPECT_EQ(read_all(in), object_block_bytes(block));
    db_fclose(in);

    // Stepping down from 7 would give 6: refused. Stepping up wraps to 0, from the largest int too.
    EXPECT_EQ(obj_dec_rotation(objects[1], nullptr), -1);
    EXPECT_EQ(objects[1]->rotation, 7);
    // From 6 the step down gives 5, which is in the range 0 to 5, so this one is accepted while
    // the step from 7 is not.
    EXPECT_EQ(obj_dec_rotation(objects[0], nullptr), 0);
    EXPECT_EQ(objects[0]->rotation, 5);
    EXPECT_EQ(obj_inc_rotation(objects[2], nullptr), 0);
    EXPECT_EQ(objects[2]->rotation, 0);
    EXPECT_EQ(obj_set_rotation(objects[1], 6, nullptr), -1);
}

TEST_F(ObjectIoTest, PlayerRecordKeepsIdentityAndLeavesClosingToTheCaller)
{
    ASSERT_EQ(obj_move_to_tile(obj_dude, 20100, 0, nullptr), 0);
    obj_dude->pid = PID_PLAYER;
    // Saving must leave this value in memory, while loading the record ends with -1, so the script
    // link does not come back with the player.
    obj_dude->sid = 55;
    obj_dude->data.critter.hp = 31;
    Object* key = make(item_fid(), KEY_PID, -1);
    key->data.key.quantity = 99;
    give(obj_dude, key, 1);
    int id = obj_dude->id;

    DB_FILE* out = db_fopen("player.dat", "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(obj_save_dude(out), 0);
    db_fclose(out);
    EXPECT_EQ(obj_dude->sid, 55);
    // The player bears the flag that makes obj_save pass an object over, which is why it has a
    // record of its own. Writing that record must not leave the flag cleared.
    EXPECT_NE(obj_dude->flags & OBJECT_TEMPORARY, 0u);

    // Move the player away and load the record back.
    obj_inven_free(&obj_dude->inventory);
    ASSERT_EQ(obj_move_to_tile(obj_dude, 20500, 0, nullptr), 0);
    obj_dude->rotation = 0;
    DB_FILE* in = db_fopen("player.dat", "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(obj_load_dude(in), 0);
    EXPECT_EQ(db_fclose(in), 0);
    EXPECT_EQ(obj_dude->id, id);
    EXPECT_EQ(obj_dude->tile, 20100);
    EXPECT_EQ(obj_dude->data.critter.hp, 31);
    EXPECT_NE(obj_dude->flags & OBJECT_TEMPORARY, 0u);
    EXPECT_EQ(obj_dude->sid, -1);
    ASSERT_EQ(obj_dude->inventory.length, 1);
    EXPECT_EQ(obj_dude->inventory.items[0].item->owner, obj_dude);
    EXPECT_EQ(obj_dude->inventory.items[0].item->data.key.quantity, 99);
    // Shows that the load asked for centring with flags 3, and that the tile it asked for became
    // the centre.
    EXPECT_EQ(centers_set, tile_center_tile);
    // The egg has to follow the player to the tile from the record.
    EXPECT_EQ(obj_egg->tile, 20100);

    // A record without its centre tile fails, and the file is still the caller's to close. Its flags
    // lack "not removable", which the player keeps all the same.
    ObjSpec dude = ObjSpec().with_tile(20300).with_fid(critter_fid()).with_pid(PID_PLAYER)
        .with_typeWords(critter_words(5));
    std::vector<uint8_t> bytes = dude_record_bytes(dude, 20300);
    // The centre tile is the last four bytes of the record, so everything about the player itself
    // is still complete.
    bytes.resize(bytes.size() - 4);
    DB_FILE* cut = open_bytes(bytes);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(obj_load_dude(cut), -1);
    EXPECT_EQ(db_fclose(cut), 0);
    // The load returned -1, yet the player already stands on the tile from the record: the centre
    // tile is read after the player's own data has been applied.
    EXPECT_EQ(obj_dude->tile, 20300);
    Object* player = obj_dude;
    // Had the load taken over the record's flags as they were, the player would be removed here
    // and obj_dude would dangle.
    obj_remove_all();
    EXPECT_EQ(obj_dude, player);
    EXPECT_EQ(obj_list_at(20300)->object, player);

    // A record that cannot be read leaves the player as it was.
    ObjSpec broken = dude;
    // Rotation -1 is refused within the object's own record, before anything is applied, unlike
    // the missing centre tile above.
    broken.rotation = -1;
    DB_FILE* bad = open_bytes(dude_record_bytes(broken, 20100));
    EXPECT_EQ(obj_load_dude(bad), -1);
    EXPECT_EQ(db_fclose(bad), 0);
    EXPECT_EQ(obj_dude->tile, 20300);
}

// The player's record in a saved game links what the player carries the same way: of two items of one script
// identifier, the one its record names takes it wherever it is packed, and the other goes without.
TEST_F(ObjectIoTest, TheScriptRecordOfThePlayersPackGoesToTheItemItNames)
{
    constexpr int NAMED = 61;
    constexpr int OTHER = 60;
    // Both orders are tried so that neither first come nor last come can pass for the rule; only
    // the identifier decides.
    for (bool named_first : {false, true}) {
        SCOPED_TRACE(named_first ? "the named item first" : "the named item second");
        int sid;
        ASSERT_EQ(scr_new(&sid, SCRIPT_TYPE_ITEM), 0);
        Script* script;
        ASSERT_EQ(scr_ptr(sid, &script), 0);
        // The script names its owner by object identifier. Both items below carry the script's
        // number, but only the one with identifier 61 matches.
        script->owner_id = NAMED;
        auto key = [sid](int id) {
            return ObjSpec().with_id(id).with_tile(-1).with_fid(item_fid()).with_pid(KEY_PID).with_typeWords({1})
                .with_sid(sid);
        };
        std::vector<ObjSlot> pack = {{1, key(OTHER)}, {1, key(NAMED)}};
        if (named_first) {
            std::swap(pack[0], pack[1]);
        }
        ObjSpec dude = ObjSpec().with_tile(20300).with_fid(critter_fid()).with_pid(PID_PLAYER)
            .with_typeWords(critter_words(5)).with_items(pack);
        // Without this the message from the first pass would satisfy the check in the second.
        log.clear();
        DB_FILE* in = open_bytes(dude_record_bytes(dude, 20300));
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(obj_load_dude(in), 0);
        EXPECT_EQ(db_fclose(in), 0);
        ASSERT_EQ(obj_dude->inventory.length, 2);
        // The pack keeps its stored order through the load, so the index depends on whether the
        // two were swapped.
        Object* named = obj_dude->inventory.items[named_first ? 0 : 1].item;
        Object* other = obj_dude->inventory.items[named_first ? 1 : 0].item;
        ASSERT_EQ(named->id, NAMED);
        ASSERT_EQ(scr_ptr(sid, &script), 0);
        EXPECT_EQ(scr_owner(script), named);
        EXPECT_EQ(named->sid, sid);
        EXPECT_EQ(other->sid, -1);
        EXPECT_NE(log.text().find("another object holds it!"), std::string::npos) << log.text();
        // Empties the pack and removes the script, so that the second pass starts without anything
        // from the first.
        obj_inven_free(&obj_dude->inventory);
        scr_remove_all_force();
    }
}

TEST_F(ObjectIoTest, SeenHexagonsMarkObjectsAroundThemOnThePlayersElevation)
{
    Object* near = make(item_fid(), KEY_PID, 5);
    // With 200 tiles to a row this is row 15, column 10, still within reach of tile 0. The tile
    // used for far is the start of row 16, just beyond it.
    Object* below = make(item_fid(), KEY_PID, 200 * 15 + 10);
    // Only one tile away from near but on elevation 1, so distance cannot be what keeps it
    // unmarked.
    Object* other_level = make(item_fid(), KEY_PID, 6, 1);
    Object* far = make(item_fid(), KEY_PID, 200 * 16);
    obj_set_seen(0);
    obj_process_seen();
    EXPECT_NE(near->flags & OBJECT_SEEN, 0u);
    EXPECT_NE(below->flags & OBJECT_SEEN, 0u);
    EXPECT_EQ(other_level->flags & OBJECT_SEEN, 0u);
    EXPECT_EQ(far->flags & OBJECT_SEEN, 0u);
    // The seen hexagons are used up.
    near->flags &= ~OBJECT_SEEN;
    obj_process_seen();
    EXPECT_EQ(near->flags & OBJECT_SEEN, 0u);
}

} // namespace

namespace {

TEST_F(ObjectIoTest, NamesComeFromTheOwnerOfTheArtType)
{
    Object* key = make(item_fid(), KEY_PID, 10);
    Object* critter = make(critter_fid(), CRITTER_PID, 11);
    Object* door = make(scenery_fid(), DOOR_PID, 12);
    EXPECT_STREQ(object_name(door), proto_name(DOOR_PID));
    EXPECT_STREQ(object_description(door), proto_description(DOOR_PID));
    EXPECT_STREQ(object_name(key), proto_name(KEY_PID));
    EXPECT_STREQ(object_description(key), proto_description(KEY_PID));
    // The critter's name is only required to exist; it is not compared with the prototype's name
    // as for items and scenery.
    EXPECT_NE(object_name(critter), nullptr);
}

TEST_F(ObjectIoTest, PreloadUsesTheListOfTheLastLoadOnce)
{
    // The same critter art is listed twice with a wall in between, so the preload has to cope with
    // repeated art and with more than one type.
    std::vector<ObjSpec> block[3] = {{ObjSpec().with_tile(5).with_fid(critter_fid()).with_pid(CRITTER_PID)
        .with_typeWords(critter_words(1)), ObjSpec().with_tile(6).with_fid(art_id(OBJ_TYPE_WALL, 0, 0, 0, 0))
        .with_pid(0x3000001),
        ObjSpec().with_tile(7).with_fid(critter_fid()).with_pid(CRITTER_PID).with_typeWords(critter_words(1))}, {}, {}};
    ASSERT_EQ(load(object_block_bytes(block)), 0);
    // The load may have brought art into the cache; flushing it means that the hits below come
    // from the preload.
    art_flush();
    for (int e = 0; e < 3; e++) {
        std::fill(square[e], square[e] + MAP_SQUARES, 0);
    }
    // The high half of the word is the roof tile and the low half the floor, so this needs tile
    // art 1 and tile art 0, both checked below.
    square[0][0] = (1 << 16) | 0; // blank roof over the floor tile
    square[1][0] = 2;             // elevation 1 is marked empty: its tiles are not loaded
    obj_preload_art_cache(4 | 8);
    EXPECT_TRUE(cache_query(&art_cache, critter_fid()));
    EXPECT_TRUE(cache_query(&art_cache, art_id(OBJ_TYPE_WALL, 0, 0, 0, 0)));
    EXPECT_TRUE(cache_query(&art_cache, art_id(OBJ_TYPE_TILE, 0, 0, 0, 0)));
    EXPECT_TRUE(cache_query(&art_cache, art_id(OBJ_TYPE_TILE, 1, 0, 0, 0)));
    EXPECT_FALSE(cache_query(&art_cache, art_id(OBJ_TYPE_TILE, 2, 0, 0, 0)));
    // The list is used up: a second call has nothing to load.
    art_flush();
    obj_preload_art_cache(0);
    EXPECT_FALSE(cache_query(&art_cache, critter_fid()));
}

} // namespace

namespace {

TEST_F(ObjectIoTest, RepairModeReadsTopLevelItemsAsBareRecords)
{
    config_set_value(&game_config, "mapper", "fix_map_inventory", 1);
    // Art that is not valid is kept: bare records skip the checks of a tree.
    ObjSpec odd_key = ObjSpec().with_fid(art_id(OBJ_TYPE_ITEM, 9, 0, 0, 0)).with_pid(KEY_PID).with_typeWords({4});
    ObjSpec critter = ObjSpec().with_tile(600).with_fid(critter_fid()).with_pid(CRITTER_PID)
        .with_typeWords(critter_words(3)).with_items({{2, odd_key}});
    std::vector<ObjSpec> block[3] = {{critter}, {}, {}};
    ASSERT_EQ(load(object_block_bytes(block)), 0);
    std::vector<Object*> objects = world_objects();
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_EQ(objects[0]->inventory.length, 1);
    Object* key = objects[0]->inventory.items[0].item;
    EXPECT_EQ(key->fid, odd_key.fid);
    EXPECT_EQ(key->data.key.quantity, 4);
    // In this mode the item sits in the holder's slot without a link back to the holder, unlike
    // items read as a tree.
    EXPECT_EQ(key->owner, nullptr);
    EXPECT_EQ(key->inventory.length, 0);
    // game_config outlives the test, and later loads must not read in this mode.
    config_set_value(&game_config, "mapper", "fix_map_inventory", 0);
}

} // namespace

namespace {

TEST_F(ObjectIoTest, ObjectsAreLinkedToTheirScriptsOrLoseThem)
{
    // The one script that exists.
    int sid;
    ASSERT_EQ(scr_new(&sid, SCRIPT_TYPE_ITEM), 0);
    Script* script;
    ASSERT_EQ(scr_ptr(sid, &script), 0);
    // The item's record stores script index 3. After linking, the script's own 42 replaces it, so
    // the script is the authority for this value.
    script->index = 42;
    // Protected, so that the load's clearing of the map leaves it.
    script->flags |= SCRIPT_FLAG_NO_REMOVE;
    ObjSpec scripted = ObjSpec().with_tile(700).with_fid(item_fid()).with_pid(KEY_PID).with_typeWords({1})
        .with_sid(sid).with_scriptIndex(3);
    // No script has the identifier 99, so the load clears the item's link and logs an error, but
    // keeps the item and succeeds.
    ObjSpec orphan = ObjSpec().with_tile(701).with_fid(item_fid()).with_pid(KEY_PID).with_typeWords({1}).with_sid(99);
    std::vector<ObjSpec> block[3] = {{scripted, orphan}, {}, {}};
    ASSERT_EQ(load(object_block_bytes(block)), 0);
    std::vector<Object*> objects = world_objects();
    ASSERT_EQ(objects.size(), 2u);
    ASSERT_EQ(scr_ptr(sid, &script), 0);
    EXPECT_EQ(scr_owner(script), objects[0]);
    EXPECT_EQ(objects[0]->scriptIndex, 42);
    EXPECT_EQ(objects[1]->sid, -1);
    EXPECT_NE(log.text().find("\nError connecting object to script!"), std::string::npos);
    obj_remove_all();
    // The forced removal is needed because the script was marked as protected above; it would
    // otherwise stay for later tests.
    scr_remove_all_force();
}

} // namespace
