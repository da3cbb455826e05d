// Object lists: order on insertion, creation from prototypes, destruction with inventories and scripts,
// moves with exit grids, roofs, elevations and light, spatial queries, iteration and rectangles.
#include "game/world/object.h"
#include "game/base/game_shared.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/world/art.h"
#include "game/rules/combat.h"
#include "game/shell/game_main.h"
#include "game/world/light.h"
#include "game/world/map.h"
#include "game/rules/object_behaviour.h"
#include "game/world/object_local.h"
#include "game/rules/party.h"
#include "game/scripts/scripts.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "platform.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/vxw95.h"
#include "support/debug_capture.h"
#include "support/object_place.h"
#include "support/object_world.h"
#include "support/proto_double.h"
#include "main/test_main.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// What the stand-ins below saw.
struct Calls {
    std::vector<MapTransition> transitions;
    std::vector<int> elevations;
    std::vector<int> centers;
    struct Roof {
        int x, y, elevation;
        bool on;
    };
    std::vector<Roof> roofs;
    std::vector<Object*> left_combat;
    bool party_fails = false;
};

Calls calls;

// Stand-ins for the map, the map view, combat and the party, through their hooks.
const MapTestHooks map_hooks = {
    .leave_map =
        [](MapTransition* transition) {
            calls.transitions.push_back(*transition);
            return 0;
        },
    .set_elevation =
        [](int elevation) {
            calls.elevations.push_back(elevation);
            map_elevation = elevation;
            return 0;
        },
};

const TileTestHooks tile_hooks = {
    .set_center =
        [](int tile, int flags) {
            if (flags == 3) {
                calls.centers.push_back(tile);
            }
            return tile_set_reference(tile, 640, 380);
        },
    .refresh_display = nullptr,
    .fill_roof = [](int x, int y, int elevation, bool on) { calls.roofs.push_back({x, y, elevation, on}); },
};

const CombatTestHooks combat_hooks = {
    .delete_critter = [](Object* critter) { calls.left_combat.push_back(critter); },
    .anim_begin = nullptr,
    .anim_finished = nullptr,
    .turn = nullptr,
    .player_input = nullptr,
};

const ProgramStandIns stand_ins([] {
    map_set_test_hooks(&map_hooks);
    tile_set_test_hooks(&tile_hooks);
    combat_set_test_hooks(&combat_hooks);
    party_set_member_add_hook([](Object* /*object*/) { return calls.party_fails ? -1 : 0; });
});

} // namespace

namespace {

constexpr int CENTER = 20100;

int critter_fid()
{
    return art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0);
}

int rock_fid()
{
    return art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
}

class ObjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        calls = Calls{};
        protos().clear();
        combat_state = 0;
        game_user_wants_to_quit = 0;
        map_elevation = 0;
        for (int e = 0; e < 3; e++) {
            std::fill(square[e], square[e] + MAP_SQUARES, 0);
        }
        scr_size = Rect{0, 0, 639, 479};
        ASSERT_TRUE(world.open());
        calls = Calls{};
    }
    void TearDown() override
    {
        world.close();
        scr_remove_all_force();
    }

    std::vector<Object*> list_at(int tile)
    {
        std::vector<Object*> out;
        for (ObjectListNode* node = obj_list_at(tile); node != nullptr; node = node->next) {
            out.push_back(node->object);
        }
        return out;
    }

    int floating_count()
    {
        int n = 0;
        for (ObjectListNode* node = obj_floating_list(); node != nullptr; node = node->next) {
            n++;
        }
        return n;
    }

    ObjectWorld world;
};

TEST_F(ObjectTest, ListsKeepElevationThenFlatThenInsertionOrder)
{
    Object* e2 = place(rock_fid(), 500, 2);
    Object* e0 = place(rock_fid(), 500, 0);
    Object* e1 = place(rock_fid(), 500, 1);
    EXPECT_EQ(list_at(500), (std::vector<Object*>{e0, e1, e2}));

    Object* flat_a = place(rock_fid(), 500, 0, OBJECT_FLAT);
    Object* flat_b = place(rock_fid(), 500, 0, OBJECT_FLAT);
    Object* tall = place(rock_fid(), 500, 0);
    EXPECT_EQ(list_at(500), (std::vector<Object*>{flat_a, flat_b, e0, tall, e1, e2}));

    // A move to its own hexagon sends it to the end of its group.
    ASSERT_EQ(obj_move_to_tile(flat_a, 500, 0, nullptr), 0);
    ASSERT_EQ(obj_move_to_tile(e0, 500, 0, nullptr), 0);
    EXPECT_EQ(list_at(500), (std::vector<Object*>{flat_b, flat_a, tall, e0, e1, e2}));

    // Toggling flat moves it between the groups.
    ASSERT_EQ(obj_toggle_flat(e0, nullptr), 0);
    EXPECT_EQ(list_at(500), (std::vector<Object*>{flat_b, flat_a, e0, tall, e1, e2}));
}

TEST_F(ObjectTest, NewObjectsTakeLightFlatnessFlagsAndScriptFromThePrototype)
{
    constexpr unsigned int proto_flags = OBJECT_FLAT | OBJECT_NO_BLOCK | OBJECT_MULTIHEX | OBJECT_TRANS_RED
        | OBJECT_TRANS_GLASS | OBJECT_LIGHT_THRU | OBJECT_SHOOT_THRU | OBJECT_NO_HIGHLIGHT | OBJECT_HIDDEN | 0x400;
    protos().add_lit(0x2000001, art_id(OBJ_TYPE_SCENERY, 0, 0, 0, 0), 12, 30000, static_cast<int>(proto_flags));
    Object* standing = place(rock_fid(), 700);
    Object* object;
    ASSERT_EQ(obj_pid_new(&object, 0x2000001), 0);
    EXPECT_EQ(object->fid, art_id(OBJ_TYPE_SCENERY, 0, 0, 0, 0));
    EXPECT_EQ(object->tile, -1);
    EXPECT_EQ(object->lightIntensity, 30000);
    EXPECT_EQ(object->lightDistance, 8);
    // Only the first translucency bit in order (glass before red) and never hidden or not-removable.
    EXPECT_EQ(object->flags, OBJECT_LIGHTING | OBJECT_FLAT | OBJECT_NO_BLOCK | OBJECT_MULTIHEX | OBJECT_TRANS_GLASS
            | OBJECT_LIGHT_THRU | OBJECT_SHOOT_THRU | OBJECT_NO_HIGHLIGHT);
    EXPECT_EQ(object->sid, -1);
    EXPECT_EQ(object->cid, -1);
    EXPECT_EQ(object->scriptIndex, -1);
    EXPECT_NE(object->id, -1);
    // Nothing reaches the grid until it stands somewhere; then the flat object goes before the rock.
    EXPECT_EQ(light_get_tile_true(0, 700), LIGHT_BASE);
    ASSERT_EQ(obj_move_to_tile(object, 700, 0, nullptr), 0);
    EXPECT_EQ(light_get_tile_true(0, 700), LIGHT_BASE + 30000);
    EXPECT_EQ(list_at(700), (std::vector<Object*>{object, standing}));

    Object* missing = standing;
    EXPECT_EQ(obj_pid_new(&missing, 0x2000002), -1);
    EXPECT_EQ(missing, nullptr);
    // obj_new keeps an object without prototype with its defaults.
    ASSERT_EQ(obj_new(&missing, rock_fid(), 0x2000002), 0);
    EXPECT_EQ(missing->pid, 0x2000002);
    EXPECT_EQ(missing->flags, 0u);
}

TEST_F(ObjectTest, PlayerOnExitGridsRecordsEachGridOfItsElevationInListOrder)
{
    auto grid = [&](int pid, int elevation, int map, int tile, int to_elevation, int rotation) {
        Object* object = place(art_id(OBJ_TYPE_MISC, WORLD_MISC_EXIT_GRID, 0, 0, 0), 20500, elevation, OBJECT_FLAT, pid);
        object->data.exitGrid.map = map;
        object->data.exitGrid.tile = tile;
        object->data.exitGrid.elevation = to_elevation;
        object->data.exitGrid.rotation = rotation;
    };
    grid(0x5000010, 0, 7, 12345, 1, 3);
    grid(0x5000011, 1, 99, 1, 1, 1);     // another elevation: ignored
    grid(0x5000017, 0, 8, 23456, 2, 5);
    grid(0x5000018, 0, 9, 1, 1, 1);     // not an exit grid PID
    place(rock_fid(), 20500, 0, 0, 0x5000012); // exit grid PID with item art: ignored

    ASSERT_EQ(obj_move_to_tile(obj_dude, 20500, 0, nullptr), 0);
    ASSERT_EQ(calls.transitions.size(), 2u);
    EXPECT_EQ(calls.transitions[0].map, 7);
    EXPECT_EQ(calls.transitions[0].tile, 12345);
    EXPECT_EQ(calls.transitions[0].elevation, 1);
    EXPECT_EQ(calls.transitions[0].rotation, 3);
    EXPECT_EQ(calls.transitions[1].map, 8);
    EXPECT_EQ(calls.transitions[1].tile, 23456);
    EXPECT_EQ(calls.transitions[1].elevation, 2);
    EXPECT_EQ(calls.transitions[1].rotation, 5);
    // The mask follows the player, and a critter other than the player never looks for grids.
    EXPECT_EQ(obj_egg->tile, 20500);
    Object* critter = place(critter_fid(), 20400, 0, 0, 0x1000002);
    ASSERT_EQ(obj_move_to_tile(critter, 20500, 0, nullptr), 0);
    EXPECT_EQ(calls.transitions.size(), 2u);
}

TEST_F(ObjectTest, RoofsHideAndShowAsThePlayerChangesSquare)
{
    // Square (column, row) of tile t: ((t % 200) / 2, t / 400). Square 50,50 has a roof (index 5),
    // square 51,50 the blank roof (index 1).
    square[0][50 * 100 + 50] = 5 << 16;
    square[0][50 * 100 + 51] = 1 << 16;
    int roofed = 50 * 400 + 100;    // column 100, row 50
    int roofed_too = roofed + 1;    // column 101: same square
    int blank = roofed + 2;         // column 102: square 51

    Rect rect;
    ASSERT_EQ(obj_move_to_tile(obj_dude, roofed, 0, &rect), 0);
    ASSERT_EQ(calls.roofs.size(), 1u);
    EXPECT_EQ(calls.roofs[0].x, 50);
    EXPECT_EQ(calls.roofs[0].on, false);
    EXPECT_EQ(rect.left, scr_size.left);
    EXPECT_EQ(rect.bottom, scr_size.bottom);

    ASSERT_EQ(obj_move_to_tile(obj_dude, roofed_too, 0, &rect), 0);
    EXPECT_EQ(calls.roofs.size(), 1u);
    EXPECT_LT(rect.right - rect.left, 600);

    ASSERT_EQ(obj_move_to_tile(obj_dude, blank, 0, &rect), 0);
    ASSERT_EQ(calls.roofs.size(), 2u);
    EXPECT_EQ(calls.roofs[1].x, 50);
    EXPECT_EQ(calls.roofs[1].y, 50);
    EXPECT_EQ(calls.roofs[1].on, true);
    EXPECT_EQ(rect.right, scr_size.right);

    // The roof left behind is shown again by the map code's restore only when it is not blank.
    calls.roofs.clear();
    EXPECT_EQ(obj_reset_roof(), 0);
    EXPECT_TRUE(calls.roofs.empty());
    ASSERT_EQ(obj_move_to_tile(obj_dude, roofed, 0, nullptr), 0);
    calls.roofs.clear();
    EXPECT_EQ(obj_reset_roof(), 0);
    ASSERT_EQ(calls.roofs.size(), 1u);
    EXPECT_TRUE(calls.roofs[0].on);
}

TEST_F(ObjectTest, ElevationChangesOfThePlayerAndOfCritters)
{
    ASSERT_EQ(obj_move_to_tile(obj_dude, CENTER, 0, nullptr), 0);
    EXPECT_TRUE(calls.elevations.empty());

    Object* critter = place(critter_fid(), 20300, 0, 0, 0x1000002);
    EXPECT_TRUE(calls.left_combat.empty());
    ASSERT_EQ(obj_move_to_tile(critter, 20300, 1, nullptr), 0);
    EXPECT_EQ(calls.left_combat, (std::vector<Object*>{critter}));
    Object* item = place(rock_fid(), 20300, 0, 0, 0x0000002);
    ASSERT_EQ(obj_move_to_tile(item, 20300, 2, nullptr), 0);
    EXPECT_EQ(calls.left_combat.size(), 1u);

    combat_state = COMBAT_STATE_RUNNING;
    ASSERT_EQ(obj_move_to_tile(obj_dude, CENTER, 1, nullptr), 0);
    EXPECT_EQ(calls.elevations, (std::vector<int>{1}));
    EXPECT_EQ(calls.centers, (std::vector<int>{CENTER}));
    EXPECT_EQ(game_user_wants_to_quit, 1);
    EXPECT_EQ(obj_egg->elevation, 1);
}

TEST_F(ObjectTest, BadMovesAreRefusedAndChangeNothing)
{
    Object* rock = place(rock_fid(), 900);
    struct Case {
        int tile;
        int elevation;
    } cases[] = {{-1, 0}, {40000, 0}, {900, 3}, {900, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(obj_move_to_tile(rock, c.tile, c.elevation, nullptr), -1);
        EXPECT_EQ(obj_connect(rock, c.tile, c.elevation, nullptr), -1);
    }
    EXPECT_EQ(obj_move_to_tile(nullptr, 900, 0, nullptr), -1);
    EXPECT_EQ(rock->tile, 900);
    // An object whose tile names a list it is not in.
    rock->tile = 901;
    EXPECT_EQ(obj_move_to_tile(rock, 902, 0, nullptr), -1);
    EXPECT_EQ(obj_disconnect(rock, nullptr), -1);
    EXPECT_EQ(obj_offset(rock, 1, 1, nullptr), -1);
    rock->tile = 900;
    EXPECT_EQ(list_at(900), (std::vector<Object*>{rock}));

    // Detach and connect again.
    ASSERT_EQ(obj_disconnect(rock, nullptr), 0);
    EXPECT_TRUE(list_at(900).empty());
    EXPECT_EQ(rock->tile, -1);
    ASSERT_EQ(obj_connect(rock, 905, 2, nullptr), 0);
    EXPECT_EQ(list_at(905), (std::vector<Object*>{rock}));
    EXPECT_EQ(rock->elevation, 2);
}

TEST_F(ObjectTest, BlockingSightAndScrollQueries)
{
    Object* big = place(critter_fid(), CENTER, 0, OBJECT_MULTIHEX, 0x1000002);
    int beside = tile_num_in_direction(CENTER, 1, 1);
    Object* other_big = place(critter_fid(), beside, 0, OBJECT_MULTIHEX, 0x1000002);
    EXPECT_EQ(obj_dist(big, other_big), 0);
    Object* far = place(critter_fid(), tile_num_in_direction(CENTER, 4, 5), 0, 0, 0x1000002);
    EXPECT_EQ(obj_dist(big, far), 4);
    EXPECT_EQ(obj_dist(far, far), 0);

    int two_away = tile_num_in_direction(CENTER, 4, 2);
    int next = tile_num_in_direction(CENTER, 4, 1);
    // A multi-hex critter blocks the hexagons around it, but not for itself.
    EXPECT_EQ(obj_blocking_at(nullptr, next, 0), big);
    EXPECT_EQ(obj_blocking_at(big, next, 0), nullptr);
    EXPECT_EQ(obj_blocking_at(nullptr, two_away, 0), nullptr);
    EXPECT_EQ(obj_blocking_at(nullptr, next, 1), nullptr);
    big->flags |= OBJECT_NO_BLOCK;
    EXPECT_EQ(obj_blocking_at(nullptr, next, 0), nullptr);
    big->flags = (big->flags & ~OBJECT_NO_BLOCK) | OBJECT_HIDDEN;
    EXPECT_EQ(obj_blocking_at(nullptr, next, 0), nullptr);
    EXPECT_EQ(obj_blocking_at(nullptr, 40000, 0), nullptr);
    // Items never block.
    place(rock_fid(), two_away);
    EXPECT_EQ(obj_blocking_at(nullptr, two_away, 0), nullptr);

    Object* tree = place(art_id(OBJ_TYPE_SCENERY, 0, 0, 0, 0), 30000);
    EXPECT_EQ(obj_sight_blocking_at(nullptr, 30000, 0), tree);
    EXPECT_EQ(obj_sight_blocking_at(tree, 30000, 0), nullptr);
    tree->flags |= OBJECT_LIGHT_THRU;
    EXPECT_EQ(obj_sight_blocking_at(nullptr, 30000, 0), nullptr);
    EXPECT_EQ(obj_sight_blocking_at(nullptr, far->tile, 0), nullptr);

    place(rock_fid(), 0, 0, 0, PID_SCROLL_BLOCKER);
    place(rock_fid(), 5, 1, 0, PID_SCROLL_BLOCKER);
    EXPECT_EQ(obj_scroll_blocking_at(0, 0), -1);
    EXPECT_EQ(obj_scroll_blocking_at(5, 1), 0);
    EXPECT_EQ(obj_scroll_blocking_at(5, 0), -1);
    EXPECT_EQ(obj_scroll_blocking_at(40000, 0), -1);

    EXPECT_EQ(obj_occupied(5, 1), 1);
    EXPECT_EQ(obj_occupied(5, 2), 0);
}

TEST_F(ObjectTest, IterationSkipsDisabledArtAndReturnsEachObjectOnce)
{
    Object* first_item = place(rock_fid(), 10);
    Object* critter = place(critter_fid(), 10, 1, 0, 0x1000002);
    Object* second_item = place(rock_fid(), 11, 1);
    Object* tree = place(art_id(OBJ_TYPE_SCENERY, 0, 0, 0, 0), 39999, 2);
    ASSERT_EQ(obj_move_to_tile(obj_dude, 20, 1, nullptr), 0);

    auto all = [] {
        std::vector<Object*> out;
        for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
            out.push_back(o);
        }
        return out;
    };
    EXPECT_EQ(all(), (std::vector<Object*>{first_item, critter, second_item, obj_dude, obj_egg, tree}));

    art_toggle_disable(OBJ_TYPE_ITEM);
    EXPECT_EQ(all(), (std::vector<Object*>{critter, obj_dude, obj_egg, tree}));
    art_toggle_disable(OBJ_TYPE_ITEM);

    std::vector<Object*> at_one;
    for (Object* o = obj_find_first_at(1); o != nullptr; o = obj_find_next_at()) {
        at_one.push_back(o);
    }
    EXPECT_EQ(at_one, (std::vector<Object*>{critter, second_item, obj_dude, obj_egg}));
    EXPECT_EQ(obj_find_next(), nullptr);

    Object** list = reinterpret_cast<Object**>(&tree);
    EXPECT_EQ(obj_create_list(-1, 1, OBJ_TYPE_WALL, &list), 0);
    EXPECT_EQ(list, reinterpret_cast<Object**>(&tree));
    EXPECT_EQ(obj_create_list(-1, 1, OBJ_TYPE_ITEM, nullptr), -1);
    // The player starts hidden.
    ASSERT_EQ(obj_create_list(-1, 1, OBJ_TYPE_CRITTER, &list), 1);
    obj_delete_list(list);
    ASSERT_EQ(obj_turn_on(obj_dude, nullptr), 0);
    ASSERT_EQ(obj_create_list(-1, 1, OBJ_TYPE_CRITTER, &list), 2);
    EXPECT_EQ(list[0], critter);
    EXPECT_EQ(list[1], obj_dude);
    obj_delete_list(list);
    ASSERT_EQ(obj_create_list(10, 1, OBJ_TYPE_CRITTER, &list), 1);
    EXPECT_EQ(list[0], critter);
    obj_delete_list(list);
    obj_delete_list(nullptr);
}

// A bag holding a box holding a rock, given to a critter: items are objects of their own in no list.
Object* give(Object* holder, Object* item, int quantity = 1)
{
    Inventory& inventory = holder->inventory;
    if (inventory.length == inventory.capacity) {
        inventory.capacity += 4;
        inventory.items = static_cast<InventoryItem*>(mem_realloc(inventory.items, sizeof(InventoryItem) * inventory.capacity));
    }
    ObjectListNode* node = obj_floating_list();
    (void)node;
    obj_disconnect(item, nullptr);
    item->owner = holder;
    inventory.items[inventory.length++] = InventoryItem{item, quantity};
    return item;
}

TEST_F(ObjectTest, DestructionTakesInventoriesAndScriptsAndRespectsNotRemovable)
{
    Object* critter = place(critter_fid(), 300, 0, 0, 0x1000002);
    ASSERT_EQ(scr_new(&critter->sid, SCRIPT_TYPE_CRITTER), 0);
    Object* bag;
    Object* box;
    Object* rock;
    ASSERT_EQ(obj_new(&bag, rock_fid(), 0x0000003), 0);
    ASSERT_EQ(obj_new(&box, rock_fid(), 0x0000004), 0);
    ASSERT_EQ(obj_new(&rock, rock_fid(), 0x0000005), 0);
    ASSERT_EQ(scr_new(&rock->sid, SCRIPT_TYPE_ITEM), 0);
    rock->flags |= OBJECT_NO_REMOVE; // cleared for items of a destroyed holder
    give(critter, bag);
    give(bag, box);
    give(box, rock, 5);
    EXPECT_EQ(obj_top_environment(rock), critter);
    EXPECT_EQ(obj_top_environment(bag), critter);
    EXPECT_EQ(obj_top_environment(critter), nullptr);

    // An item inside an inventory goes without touching any list.
    Object* loose;
    ASSERT_EQ(obj_new(&loose, rock_fid(), 0x0000006), 0);
    give(box, loose);
    int floating = floating_count();
    box->inventory.length = 1;
    EXPECT_EQ(obj_erase_object(loose, nullptr), 0);
    EXPECT_EQ(floating_count(), floating);

    ASSERT_EQ(obj_erase_object(critter, nullptr), 0);
    EXPECT_TRUE(list_at(300).empty());
    // Both scripts went with their objects.
    EXPECT_EQ(scr_count(SCRIPT_TYPE_CRITTER), 0);
    EXPECT_EQ(scr_count(SCRIPT_TYPE_ITEM), 0);

    Object* kept = place(rock_fid(), 301, 0, OBJECT_NO_REMOVE);
    EXPECT_EQ(obj_erase_object(kept, nullptr), -1);
    EXPECT_EQ(list_at(301), (std::vector<Object*>{kept}));
    EXPECT_EQ(obj_erase_object(nullptr, nullptr), -1);
    kept->flags &= ~OBJECT_NO_REMOVE;
}

TEST_F(ObjectTest, RefusedEraseLeavesTheLightOnTheGrid)
{
    Object* lamp = place(rock_fid(), CENTER, 0, OBJECT_NO_REMOVE);
    ASSERT_EQ(obj_set_light(lamp, 2, 40000, nullptr), 0);
    int lit = light_get_tile_true(0, CENTER);
    int near = light_get_tile_true(0, tile_num_in_direction(CENTER, 0, 1));
    EXPECT_EQ(obj_erase_object(lamp, nullptr), -1);
    EXPECT_EQ(light_get_tile_true(0, CENTER), lit);
    EXPECT_EQ(light_get_tile_true(0, tile_num_in_direction(CENTER, 0, 1)), near);
    EXPECT_NE(lamp->flags & OBJECT_LIGHTING, 0u);
    // Removing it properly afterwards brings every hexagon back to the base level.
    lamp->flags &= ~OBJECT_NO_REMOVE;
    ASSERT_EQ(obj_erase_object(lamp, nullptr), 0);
    EXPECT_EQ(light_get_tile_true(0, CENTER), LIGHT_BASE);
    EXPECT_EQ(light_get_tile_true(0, tile_num_in_direction(CENTER, 0, 1)), LIGHT_BASE);
}

TEST_F(ObjectTest, RemoveAllKeepsOnlyObjectsThatCannotBeRemoved)
{
    Object* party = place(critter_fid(), 400, 0, OBJECT_NO_REMOVE, 0x1000003);
    place(rock_fid(), 400);
    place(rock_fid(), 400, 1);
    Object* scripted = place(rock_fid(), 401);
    ASSERT_EQ(scr_new(&scripted->sid, SCRIPT_TYPE_ITEM), 0);
    int kept_sid;
    ASSERT_EQ(scr_new(&kept_sid, SCRIPT_TYPE_CRITTER), 0);
    Script* kept_script;
    ASSERT_EQ(scr_ptr(kept_sid, &kept_script), 0);
    kept_script->flags |= SCRIPT_FLAG_NO_REMOVE;
    Object* floating;
    ASSERT_EQ(obj_new(&floating, rock_fid(), -1), 0);
    ASSERT_EQ(obj_move_to_tile(obj_dude, 402, 0, nullptr), 0);

    obj_remove_all();
    // Every unprotected script goes; a protected one stays.
    EXPECT_EQ(scr_count(SCRIPT_TYPE_ITEM), 0);
    EXPECT_EQ(scr_ptr(kept_sid, &kept_script), 0);
    scr_remove_all_force();
    EXPECT_EQ(list_at(400), (std::vector<Object*>{party}));
    EXPECT_TRUE(list_at(401).empty());
    EXPECT_EQ(list_at(402), (std::vector<Object*>{obj_dude, obj_egg}));
    EXPECT_EQ(obj_floating_list(), nullptr);
    party->flags &= ~OBJECT_NO_REMOVE;
}

TEST_F(ObjectTest, RectanglesOnHexagonsAndOffTheMap)
{
    // The critter's frames are 20 x 40 with no shifts: centred on the box, standing on its middle.
    Object* critter = place(critter_fid(), CENTER, 0, 0, 0x1000002);
    int tx;
    int ty;
    ASSERT_EQ(tile_coord(CENTER, &tx, &ty, 0), 0);
    Rect rect;
    obj_bound(critter, &rect);
    EXPECT_EQ(rect.left, tx - 10 + 16);
    EXPECT_EQ(rect.right, tx - 10 + 16 + 19);
    EXPECT_EQ(rect.bottom, ty + 8);
    EXPECT_EQ(rect.top, ty + 8 - 39);
    critter->outline = 1;
    Rect outlined;
    obj_bound(critter, &outlined);
    EXPECT_EQ(outlined.left, rect.left - 1);
    EXPECT_EQ(outlined.bottom, rect.bottom + 1);
    critter->outline = 0;

    Rect moved;
    ASSERT_EQ(obj_offset(critter, 5, -3, &moved), 0);
    EXPECT_EQ(moved.left, rect.left);
    EXPECT_EQ(moved.right, rect.right + 5);
    EXPECT_EQ(moved.top, rect.top - 3);
    EXPECT_EQ(critter->x, 5);
    EXPECT_EQ(critter->y, -3);

    // By screen point: anchored at the frame's bottom centre.
    ASSERT_EQ(obj_move(critter, 100, 200, 0, nullptr), 0);
    EXPECT_EQ(critter->tile, -1);
    EXPECT_EQ(critter->sx, 90);
    EXPECT_EQ(critter->sy, 161);
    obj_bound(critter, &rect);
    EXPECT_EQ(rect.left, 90);
    EXPECT_EQ(rect.top, 161);
    EXPECT_EQ(rect.right, 109);
    EXPECT_EQ(rect.bottom, 200);
    EXPECT_EQ(obj_floating_list()->object, critter);

    // Art that cannot be locked gives an empty rectangle.
    critter->fid = art_id(OBJ_TYPE_ITEM, 0, 0, 0, 0) + 100;
    obj_bound(critter, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 0);
}

TEST_F(ObjectTest, TheMaskFollowsEveryMoveOfThePlayer)
{
    ASSERT_EQ(obj_move_to_tile(obj_dude, CENTER, 0, nullptr), 0);
    int tx;
    int ty;
    ASSERT_EQ(tile_coord(CENTER, &tx, &ty, 0), 0);
    Rect rect;
    ASSERT_EQ(obj_offset(obj_dude, 4, 2, &rect), 0);
    EXPECT_EQ(obj_egg->x, 4);
    EXPECT_EQ(obj_egg->y, 2);
    // The refreshed area reaches the mask's 32 x 16 frame, centred on the hexagon's box and shifted by (4, 2).
    EXPECT_EQ(rect.right, tx - 16 + 16 + 4 + 31);
    EXPECT_EQ(rect.bottom, ty + 8 + 2);
    Rect egg;

    ASSERT_EQ(obj_move(obj_dude, 200, 100, 2, nullptr), 0);
    EXPECT_EQ(obj_dude->tile, -1);
    EXPECT_EQ(obj_egg->tile, -1);
    EXPECT_EQ(obj_egg->elevation, 2);
    EXPECT_EQ(obj_egg->sx, 200 - 16);
    EXPECT_EQ(obj_egg->sy, 100 - 16 + 1);

    // Shown again, the player's rectangle takes in the mask's.
    obj_dude->flags |= OBJECT_HIDDEN;
    ASSERT_EQ(obj_move_to_tile(obj_dude, CENTER, 0, nullptr), 0);
    obj_egg->x = 300;
    ASSERT_EQ(obj_turn_on(obj_dude, &rect), 0);
    obj_bound(obj_egg, &egg);
    EXPECT_EQ(rect.right, egg.right);
}

TEST_F(ObjectTest, CopiesGetANewIdentityAndAnEmptyInventory)
{
    Object* lamp = place(rock_fid(), 600);
    lamp->sid = 5;
    ASSERT_EQ(obj_set_light(lamp, 1, 20000, nullptr), 0);
    Object* copy;
    ASSERT_EQ(obj_copy(&copy, lamp), 0);
    EXPECT_NE(copy->id, lamp->id);
    EXPECT_EQ(copy->tile, 600);
    EXPECT_EQ(copy->inventory.length, 0);
    EXPECT_EQ(list_at(600), (std::vector<Object*>{lamp, copy}));
    // The copy's light is on the grid like the source's, so removing both restores the base level.
    EXPECT_EQ(light_get_tile_true(0, 600), LIGHT_BASE + 40000);
    lamp->sid = -1;
    ASSERT_EQ(obj_erase_object(copy, nullptr), 0);
    ASSERT_EQ(obj_erase_object(lamp, nullptr), 0);
    EXPECT_EQ(light_get_tile_true(0, 600), LIGHT_BASE);
    EXPECT_EQ(obj_copy(nullptr, nullptr), -1);
}

TEST_F(ObjectTest, TalkingNeedsAnActiveCritterWhosePrototypeAllowsIt)
{
    protos().add(0x1000002, critter_fid());
    protos().add(0x2000001, art_id(OBJ_TYPE_SCENERY, 0, 0, 0, 0))->scenery.extendedFlags = 0x4000;
    Object* critter = place(critter_fid(), 50, 0, 0, 0x1000002);
    Object* talking_tree = place(art_id(OBJ_TYPE_SCENERY, 0, 0, 0, 0), 51, 0, 0, 0x2000001);
    EXPECT_NE(obj_action_can_talk_to(critter), 0);
    EXPECT_EQ(obj_action_can_talk_to(talking_tree), 0);
    critter->data.critter.combat.results = 0x80; // dead
    EXPECT_EQ(obj_action_can_talk_to(critter), 0);
}

TEST_F(ObjectTest, StartUpBuildsTheDrawingTablesOnceAndMakesThePlayerAndTheMask)
{
    EXPECT_EQ(updateHexWidth, 41);
    EXPECT_EQ(updateHexHeight, 72);
    EXPECT_EQ(updateHexArea, 41 * 72);
    EXPECT_EQ(updateAreaPixelBounds.right, 960);
    EXPECT_EQ(updateAreaPixelBounds.bottom, 620);
    for (int p = 0; p < 2; p++) {
        EXPECT_EQ(offsetTable[p][0], 0) << p;
        std::vector<bool> seen(updateHexArea, false);
        for (int i = 0; i < updateHexArea; i++) {
            ASSERT_FALSE(seen[orderTable[p][i]]);
            seen[orderTable[p][i]] = true;
            if (i > 0) {
                EXPECT_LE(offsetTable[p][orderTable[p][i - 1]], offsetTable[p][orderTable[p][i]]);
            }
        }
    }
    EXPECT_EQ(offsetDivTable[41], 1);
    EXPECT_EQ(offsetModTable[41], 0);
    EXPECT_EQ(offsetDivTable[41 * 72 - 1], 71);
    EXPECT_EQ(offsetModTable[41 * 72 - 1], 40);
    // Palette 0 black, 1 white, 2 pure red.
    EXPECT_EQ(glassGrayTable[0], 0);
    EXPECT_EQ(glassGrayTable[1], 7);
    EXPECT_EQ(commonGrayTable[1], 7);
    EXPECT_EQ(glassGrayTable[2], 0);
    EXPECT_EQ(commonGrayTable[2], 2);

    EXPECT_EQ(obj_dude->pid, PID_PLAYER);
    EXPECT_EQ(obj_dude->flags & 0x20000405u, 0x20000405u);
    EXPECT_EQ(obj_dude->lightDistance, 4);
    EXPECT_EQ(obj_dude->lightIntensity, 65536);
    EXPECT_EQ(obj_egg->pid, -1);
    EXPECT_EQ(obj_egg->fid, art_id(OBJ_TYPE_INTERFACE, 2, 0, 0, 0));
    EXPECT_EQ(obj_egg->flags, 0x20000405u);

    // A second start is refused and leaves the world alone.
    Object* rock = place(rock_fid(), 77);
    EXPECT_EQ(obj_init(world.view.data(), 640, 380, 640), -1);
    EXPECT_EQ(list_at(77), (std::vector<Object*>{rock}));
}

// The offset tables worked from the grid's geometry. The view is 640 x 380 centred on tile 20100 (table 0)
// and then 20101 (table 1); the update area's corner (-320, -240) lies 640 pixels left of and 430 above
// the centre's middle point (320, 190): in the hex 37 rows up whose middle point is (-320, -242), column
// 102 for the first centre and 103 for the second. Cells are 32 pixels apart along a row; odd rows start
// 16 pixels right of that hex's middle and 12 pixels further down each, even rows from 2 on 16 pixels
// left of it, on the left edge of the hex straight below.
TEST_F(ObjectTest, OffsetTablesFollowTheHexStepsFromTheCorner)
{
    // Offsets of a step by column parity: right (+32, 0), down-right (+16, +12), down-left (-16, +12).
    auto right = [](bool odd) { return odd ? -1 : 199; };
    const int down_right = 200;
    auto down_left = [](bool odd) { return odd ? 1 : 201; };
    for (int p = 0; p < 2; p++) {
        SCOPED_TRACE(p);
        bool corner_odd = p == 1;
        int base = 0;
        bool base_odd = corner_odd;
        int mismatches = 0;
        for (int row = 0; row < 72; row++) {
            int offset;
            bool odd;
            if (row % 2 == 0) {
                if (row > 0) {
                    // Straight down two rows: down-right, then down-left from the same column.
                    base += down_right + down_left(base_odd);
                    base_odd = !base_odd;
                }
                offset = base;
                odd = base_odd;
            } else {
                offset = base + down_right;
                odd = base_odd;
            }
            for (int column = 0; column < 41; column++) {
                mismatches += offsetTable[p][row * 41 + column] != offset;
                offset += right(odd);
                odd = !odd;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
    // A few cells by hand: the right neighbour, the row below, the second row, the far corner.
    EXPECT_EQ(offsetTable[0][1], 199);
    EXPECT_EQ(offsetTable[1][1], -1);
    EXPECT_EQ(offsetTable[0][41], 200);
    EXPECT_EQ(offsetTable[0][82], 401);
    EXPECT_EQ(offsetTable[1][82], 201);
    // Row 70 is 35 double rows down (18 from the even column, 17 from the odd: 18 * 401 + 17 * 201), row
    // 71 one more down-right, and column 40 twenty pairs of right steps of 198.
    EXPECT_EQ(offsetTable[0][71 * 41 + 40], 18 * 401 + 17 * 201 + 200 + 20 * 198);
}

TEST_F(ObjectTest, APlayerWhoCannotJoinThePartyEndsTheProgram)
{
    world.close();
    static int exit_status;
    exit_status = -1;
    platform_set_exit([](int status) { exit_status = status; });
    calls.party_fails = true;
    DebugCapture log;
    EXPECT_FALSE(world.open());
    EXPECT_EQ(exit_status, 1);
    EXPECT_NE(log.text().find("\n  Error: Can't add Player into party!"), std::string::npos);
    // The failed start left nothing behind: the next one begins afresh.
    calls.party_fails = false;
    EXPECT_TRUE(world.open());
}

} // namespace
