// Object light: radius and intensity, the wall orientation and shadow rules, critters beside a light,
// adding and removing in balance, the setters and their rectangles, the visible light.
#include "game/world/object.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "game/world/art.h"
#include "game/world/light.h"
#include "game/world/tile.h"
#include "support/object_place.h"
#include "support/light_rebuild.h"
#include "support/object_world.h"
#include "support/proto_double.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int C = 20100;
constexpr int WALL_PID = 0x3000001;

int misc_fid()
{
    return art_id(OBJ_TYPE_MISC, WORLD_MISC_EXIT_GRID, 0, 0, 0);
}

int critter_fid()
{
    return art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0);
}

int wall_fid()
{
    return art_id(OBJ_TYPE_WALL, WORLD_WALL, 0, 0, 0);
}

int item_fid()
{
    return art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
}

// Cell (r, s) of wedge i around c: r steps towards direction i + 1, then s steps towards i.
int cell(int c, int i, int r, int s)
{
    return tile_num_in_direction(tile_num_in_direction(c, (i + 1) % 6, r), i, s);
}

class ObjectLightTest : public testing::Test {
protected:
    void SetUp() override
    {
        protos().clear();
        ASSERT_TRUE(world.open());
    }
    void TearDown() override { world.close(); }

    Object* light(int tile, int distance, int intensity, int elevation = 0)
    {
        Object* lamp = place(misc_fid(), tile, elevation, OBJECT_LIGHT_THRU);
        EXPECT_EQ(obj_set_light(lamp, distance, intensity, nullptr), 0);
        return lamp;
    }

    Object* wall(int tile, int extended_flags, unsigned int flags = 0)
    {
        protos().add(WALL_PID + extended_flags % 97, wall_fid())->wall.extendedFlags = extended_flags;
        return place(wall_fid(), tile, 0, flags, WALL_PID + extended_flags % 97);
    }

    int added(int tile, int elevation = 0) { return light_get_tile_true(elevation, tile) - LIGHT_BASE; }

    std::vector<int> grid()
    {
        std::vector<int> out;
        for (int e = 0; e < 3; e++) {
            for (int t = 0; t < 40000; t++) {
                out.push_back(light_get_tile_true(e, t));
            }
        }
        return out;
    }

    ObjectWorld world;
};

TEST_F(ObjectLightTest, RadiusZeroLightsOnlyItsOwnHexagon)
{
    Object* lamp = place(misc_fid(), C, 0, OBJECT_LIGHT_THRU);
    Rect rect;
    ASSERT_EQ(obj_set_light(lamp, 0, 65536, &rect), 0);
    EXPECT_EQ(added(C), 65536);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(added(tile_num_in_direction(C, i, 1)), 0);
    }
    // The 96 x 42 box around the hexagon joined with the object's own 32 x 16 rectangle.
    int tx;
    int ty;
    ASSERT_EQ(tile_coord(C, &tx, &ty, 0), 0);
    EXPECT_EQ(rect.left, tx + 16 - 48);
    EXPECT_EQ(rect.top, ty + 8 - 21);
    EXPECT_EQ(rect.right, tx + 16 - 48 + 96);
    EXPECT_EQ(rect.bottom, ty + 8 - 21 + 42);
}

TEST_F(ObjectLightTest, IntensityFallsByEqualStepsToTheRadius)
{
    light(C, 8, 65536);
    // Z = (65536 - 655) / 9 = 7209.
    EXPECT_EQ(added(C), 65536);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(added(tile_num_in_direction(C, i, 1)), 58327) << i;
        EXPECT_EQ(added(tile_num_in_direction(C, i, 8)), 7864) << i;
        EXPECT_EQ(added(cell(C, i, 3, 3)), 65536 - 6 * 7209) << i;
        EXPECT_EQ(added(tile_num_in_direction(C, i, 9)), 0) << i;
    }
    // Every hexagon within the radius once: 1 + 3 * 8 * 9 of them.
    int lit = 0;
    for (int t = 0; t < 40000; t++) {
        lit += added(t) != 0;
    }
    EXPECT_EQ(lit, 217);

    Object* small = light(30100, 2, 10000);
    EXPECT_EQ(added(tile_num_in_direction(30100, 3, 1)), 10000 - (10000 - 655) / 3);
    EXPECT_EQ(added(tile_num_in_direction(30100, 3, 3)), 0);
    EXPECT_EQ(small->lightDistance, 2);
}

TEST_F(ObjectLightTest, AStandingWallShadowsItsRayAndTheCellBehindTwoShadows)
{
    light(C, 8, 65536);
    std::vector<int> open_grid = grid();
    obj_rebuild_all_light();
    ASSERT_EQ(grid(), open_grid);

    Object* w = wall(cell(C, 1, 0, 1), 0);
    obj_rebuild_all_light();
    // Without orientation bits direction 1 reaches the wall's own face.
    EXPECT_EQ(added(w->tile), 58327);
    for (int s = 2; s <= 8; s++) {
        EXPECT_EQ(added(cell(C, 1, 0, s)), 0) << s;
    }
    EXPECT_NE(added(cell(C, 1, 1, 1)), 0);

    // With the neighbouring ray's first cell blocked too (a critter, itself unlit from direction 2),
    // cell (1, 1) of wedge 1 falls in shadow.
    Object* critter = place(critter_fid(), cell(C, 2, 0, 1), 0, 0, 0x1000002);
    obj_rebuild_all_light();
    EXPECT_EQ(added(critter->tile), 0);
    EXPECT_EQ(added(cell(C, 1, 1, 1)), 0);
    EXPECT_EQ(added(cell(C, 2, 0, 2)), 0);
}

TEST_F(ObjectLightTest, WallOrientationDecidesWhichDirectionsLightItsHexagon)
{
    struct Case {
        int extended_flags;
        std::vector<int> lit_from;
    } cases[] = {
        {0, {0, 1}},
        {0x8000000, {0, 4, 5}},
        {0x40000000, {0, 4, 5}},
        {0x10000000, {0, 5}},
        {0x20000000, {0, 1, 4, 5}},
    };
    light(C, 8, 65536);
    for (const Case& c : cases) {
        for (int i = 0; i < 6; i++) {
            Object* w = wall(cell(C, i, 0, 1), c.extended_flags);
            obj_rebuild_all_light();
            EXPECT_EQ(added(w->tile) != 0, std::find(c.lit_from.begin(), c.lit_from.end(), i) != c.lit_from.end())
                << std::hex << c.extended_flags << " direction " << i;
            // A flat wall is always lit but still stops the light.
            w->flags |= OBJECT_FLAT;
            obj_rebuild_all_light();
            EXPECT_NE(added(w->tile), 0);
            EXPECT_EQ(added(cell(C, i, 0, 2)), 0);
            obj_erase_object(w, nullptr);
        }
    }
    // Far cells of a wedge pass more faces: direction 3 lights the second row of oriented walls.
    Object* far = wall(cell(C, 3, 2, 2), 0x20000000);
    obj_rebuild_all_light();
    EXPECT_NE(added(far->tile), 0);
}

TEST_F(ObjectLightTest, CrittersBesideALightAreLitOnlyFromItsFrontDirections)
{
    light(C, 4, 65536);
    for (int i = 0; i < 6; i++) {
        Object* critter = place(critter_fid(), tile_num_in_direction(C, i, 1), 0, 0, 0x1000002);
        obj_rebuild_all_light();
        bool lit = i == 0 || i == 4 || i == 5;
        EXPECT_EQ(added(critter->tile) != 0, lit) << i;
        EXPECT_EQ(added(tile_num_in_direction(C, i, 2)), 0) << i;
        obj_erase_object(critter, nullptr);
    }
}

TEST_F(ObjectLightTest, LightPassingObjectsAndOtherElevations)
{
    light(C, 4, 65536);
    int ray = tile_num_in_direction(C, 2, 1);
    int behind = tile_num_in_direction(C, 2, 2);
    int expected_behind = added(behind);

    Object* glass = place(critter_fid(), ray, 0, OBJECT_LIGHT_THRU, 0x1000002);
    obj_rebuild_all_light();
    EXPECT_NE(added(ray), 0);
    EXPECT_EQ(added(behind), expected_behind);

    // A light-passing wall still keeps its unlit faces, but lets the light on.
    Object* w = wall(behind, 0x10000000, OBJECT_LIGHT_THRU);
    obj_rebuild_all_light();
    EXPECT_EQ(added(behind), 0);
    EXPECT_NE(added(tile_num_in_direction(C, 2, 3)), 0);
    obj_erase_object(w, nullptr);
    obj_erase_object(glass, nullptr);

    // An object a level up ends the walk without shadowing; one a level down is ignored.
    place(critter_fid(), ray, 1, 0, 0x1000002);
    place(critter_fid(), behind, 1, 0, 0x1000002);
    obj_rebuild_all_light();
    EXPECT_NE(added(ray), 0);
    EXPECT_EQ(added(behind), expected_behind);
    EXPECT_EQ(added(ray, 1), 0);

    Object* high = light(C, 2, 30000, 1);
    Object* low = place(critter_fid(), tile_num_in_direction(C, 3, 1), 0, 0, 0x1000002);
    obj_rebuild_all_light();
    EXPECT_NE(added(low->tile, 1), 0);
    EXPECT_NE(added(tile_num_in_direction(C, 3, 2), 1), 0);
    EXPECT_EQ(high->elevation, 1);
}

TEST_F(ObjectLightTest, RemovingRightAfterAddingRestoresEveryHexagon)
{
    std::mt19937 random(7);
    std::vector<int> before = grid();
    std::vector<Object*> lamps;
    for (int n = 0; n < 30; n++) {
        int tile = 18000 + static_cast<int>(random() % 4000);
        if (n % 2 == 0) {
            wall(tile, (random() % 2) ? 0x10000000 : 0);
        } else {
            place(critter_fid(), tile, 0, 0, 0x1000002);
        }
    }
    for (int n = 0; n < 30; n++) {
        int tile = 18000 + static_cast<int>(random() % 4000);
        lamps.push_back(light(tile, static_cast<int>(random() % 9), 1000 + static_cast<int>(random() % 70000)));
    }
    ASSERT_NE(grid(), before);
    std::shuffle(lamps.begin(), lamps.end(), random);
    for (Object* lamp : lamps) {
        ASSERT_EQ(obj_turn_off_light(lamp, nullptr), 0);
    }
    EXPECT_EQ(grid(), before);
}

TEST_F(ObjectLightTest, OverBrightAndNegativeRadiusLightsStayInBalance)
{
    // Read from a file, such values reach the spread unlimited.
    Object* lamp = place(misc_fid(), C, 0, OBJECT_LIGHT_THRU);
    lamp->lightIntensity = 90000;
    lamp->lightDistance = -1;
    ASSERT_EQ(obj_turn_on_light(lamp, nullptr), 0);
    EXPECT_EQ(added(C), 65536);
    EXPECT_EQ(lamp->lightDistance, 0);
    ASSERT_EQ(obj_turn_off_light(lamp, nullptr), 0);
    EXPECT_EQ(added(C), 0);

    ASSERT_EQ(obj_set_light(lamp, 3, 80000, nullptr), 0);
    ASSERT_EQ(obj_move_to_tile(lamp, C + 5, 0, nullptr), 0);
    ASSERT_EQ(obj_erase_object(lamp, nullptr), 0);
    for (int t = 19000; t < 21000; t++) {
        ASSERT_EQ(added(t), 0) << t;
    }
}

TEST_F(ObjectLightTest, SettersOfLightAndVisibility)
{
    Object* lamp = place(misc_fid(), C, 0, OBJECT_LIGHT_THRU);
    EXPECT_EQ(obj_set_light(lamp, 3, 0, nullptr), -1);
    EXPECT_EQ(lamp->lightDistance, 0);
    EXPECT_EQ(lamp->lightIntensity, 0);
    EXPECT_EQ(obj_turn_on_light(lamp, nullptr), -1);
    EXPECT_EQ(obj_turn_off_light(lamp, nullptr), -1);

    ASSERT_EQ(obj_set_light(lamp, 12, 20000, nullptr), 0);
    EXPECT_EQ(lamp->lightDistance, 8);
    EXPECT_EQ(obj_turn_on_light(lamp, nullptr), 0);
    EXPECT_EQ(added(C), 20000);
    EXPECT_EQ(obj_set_light(lamp, 1, 0, nullptr), 0);
    EXPECT_EQ(added(C), 0);
    EXPECT_EQ(lamp->flags & OBJECT_LIGHTING, 0u);

    ASSERT_EQ(obj_set_light(lamp, 1, 20000, nullptr), 0);
    Rect off;
    ASSERT_EQ(obj_turn_off(lamp, &off), 0);
    EXPECT_EQ(added(C), 0);
    EXPECT_EQ(off.right - off.left, 160);
    EXPECT_EQ(obj_turn_off(lamp, nullptr), -1);
    ASSERT_EQ(obj_turn_on(lamp, nullptr), 0);
    EXPECT_EQ(added(C), 20000);
    EXPECT_EQ(obj_turn_on(lamp, nullptr), -1);

    // An outline is suspended while hidden and drawn again when shown.
    lamp->outline = 3;
    ASSERT_EQ(obj_turn_off(lamp, nullptr), 0);
    EXPECT_EQ(lamp->outline, 3u | OUTLINE_DISABLED);
    ASSERT_EQ(obj_turn_on(lamp, nullptr), 0);
    EXPECT_EQ(lamp->outline, 3u);
    ASSERT_EQ(obj_turn_off_outline(lamp, nullptr), 0);
    EXPECT_EQ(lamp->outline, 3u | OUTLINE_DISABLED);
    ASSERT_EQ(obj_turn_on_outline(lamp, nullptr), 0);
    EXPECT_EQ(lamp->outline, 3u);
    lamp->outline = 0;
    ASSERT_EQ(obj_turn_off_outline(lamp, nullptr), 0);
    EXPECT_EQ(lamp->outline, 0u);

    // Hidden objects neither cast light nor shadow.
    Object* hidden = place(critter_fid(), tile_num_in_direction(C, 2, 1), 0, OBJECT_HIDDEN, 0x1000002);
    obj_rebuild_all_light();
    EXPECT_NE(added(hidden->tile), 0);
    EXPECT_EQ(obj_set_light(nullptr, 1, 1, nullptr), -1);
}

TEST_F(ObjectLightTest, VisibleLightNeverFallsBelowTheAmbientAndLeavesOutThePlayersOwn)
{
    light_set_ambient(20000, false);
    ASSERT_EQ(obj_move_to_tile(obj_dude, C, 0, nullptr), 0);
    ASSERT_EQ(obj_turn_on(obj_dude, nullptr), 0);
    EXPECT_EQ(obj_dude->lightDistance, 4);
    EXPECT_EQ(added(C), 65536);
    EXPECT_EQ(obj_get_visible_light(obj_dude), 20000);
    Object* lamp = light(tile_num_in_direction(C, 0, 1), 0, 65536);
    (void)lamp;
    Object* torch = light(C, 0, 30000);
    EXPECT_EQ(obj_get_visible_light(obj_dude), LIGHT_BASE + 30000);
    Object* other = place(critter_fid(), C, 0, 0, 0x1000002);
    EXPECT_EQ(obj_get_visible_light(other), 65536);
    ASSERT_EQ(obj_turn_off_light(torch, nullptr), 0);
    EXPECT_EQ(obj_get_visible_light(obj_dude), 20000);
    light_set_ambient(65536, false);
}

TEST_F(ObjectLightTest, FramesAndRotations)
{
    Object* critter = place(critter_fid(), C, 0, 0, 0x1000002);
    struct Case {
        int (*step)(Object*, Rect*);
        int from;
        int to;
    } rotations[] = {
        {obj_dec_rotation, 0, 5}, {obj_inc_rotation, 5, 0}, {obj_inc_rotation, 2, 3}, {obj_dec_rotation, 3, 2},
    };
    for (const Case& c : rotations) {
        critter->rotation = c.from;
        ASSERT_EQ(c.step(critter, nullptr), 0);
        EXPECT_EQ(critter->rotation, c.to);
    }
    critter->rotation = 7;
    EXPECT_EQ(obj_dec_rotation(critter, nullptr), -1);
    EXPECT_EQ(obj_set_rotation(critter, 6, nullptr), -1);
    EXPECT_EQ(obj_set_rotation(critter, -1, nullptr), -1);
    EXPECT_EQ(critter->rotation, 7);
    ASSERT_EQ(obj_set_rotation(critter, 4, nullptr), 0);

    // Two frames a direction.
    EXPECT_EQ(obj_set_frame(critter, 2, nullptr), -1);
    EXPECT_EQ(obj_set_frame(critter, -1, nullptr), -1);
    ASSERT_EQ(obj_set_frame(critter, 1, nullptr), 0);
    ASSERT_EQ(obj_inc_frame(critter, nullptr), 0);
    EXPECT_EQ(critter->frame, 0);
    ASSERT_EQ(obj_dec_frame(critter, nullptr), 0);
    EXPECT_EQ(critter->frame, 1);

    // Art that cannot be locked: frame setters refuse, the others still set the field.
    Rect rect;
    ASSERT_EQ(obj_change_fid(critter, art_id(OBJ_TYPE_ITEM, 0, 0, 0, 0) + 100, &rect), 0);
    EXPECT_EQ(obj_set_frame(critter, 0, nullptr), -1);
    EXPECT_EQ(obj_inc_frame(critter, nullptr), -1);
    ASSERT_EQ(obj_set_rotation(critter, 1, &rect), 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(critter->rotation, 1);
}

// Where two casters share a hexagon the first in its list decides the shade: a critter ahead of a light-passing
// wall is lit from the wall's blind side, one behind it is not. Moved within its hexagon or laid flat, the
// critter changes its place in the list, and the lights reaching the hexagon are spread again.
TEST_F(ObjectLightTest, ReorderingAHexagonsCastersRedoesTheShade)
{
    light(C, 4, 65536);
    const int h = cell(C, 4, 0, 2);
    Object* critter = place(critter_fid(), h, 0, 0, 0x1000002);
    wall(h, 0x10000000, OBJECT_LIGHT_THRU);
    obj_rebuild_all_light();
    ASSERT_NE(added(h), 0) << "the critter comes first";

    ASSERT_EQ(obj_offset(critter, 2, 1, nullptr), 0);
    EXPECT_EQ(light_drift(), "");
    EXPECT_EQ(added(h), 0) << "now the wall comes first";

    ASSERT_EQ(obj_toggle_flat(critter, nullptr), 0);
    EXPECT_EQ(light_drift(), "");
    EXPECT_NE(added(h), 0) << "flat objects come first";
}

// A lit lamp goes from the floor into a critter's hands, along on its walk and down again, past a stone that
// shades it and a wall; its holder's light follows the holder. After every step the grid is the one built
// afresh: each light comes off as it went on, whoever shaded it since.
TEST_F(ObjectLightTest, ALightCarriedBetweenHexagonsAndHoldersLeavesNoHole)
{
    ASSERT_EQ(obj_move_to_tile(obj_dude, C, 0, nullptr), 0);
    ASSERT_EQ(obj_turn_on(obj_dude, nullptr), 0);
    Object* stone = place(item_fid(), tile_num_in_direction(C, 1, 1));
    wall(tile_num_in_direction(C, 4, 3), 0x10000000);
    Object* lamp = place(item_fid(), tile_num_in_direction(C, 0, 2));
    ASSERT_EQ(obj_set_light(lamp, 8, 65536, nullptr), 0);
    Object* holder = place(critter_fid(), tile_num_in_direction(C, 0, 3), 0, 0, 0x1000002);
    ASSERT_EQ(obj_set_light(holder, 2, 20000, nullptr), 0);
    ASSERT_EQ(light_drift(), "");

    auto step = [&](Object* walker, int direction) {
        Rect rect;
        ASSERT_EQ(obj_move_to_tile(walker, tile_num_in_direction(walker->tile, direction, 1), 0, &rect), 0);
    };
    // The player picks up the stone beside him and carries it off.
    ASSERT_EQ(obj_disconnect(stone, nullptr), 0);
    EXPECT_EQ(light_drift(), "") << "stone picked up";
    for (int n = 0; n < 3; n++) {
        step(obj_dude, 2);
        EXPECT_EQ(light_drift(), "") << "player's step " << n;
    }
    // The critter takes up the lamp and carries it three hexes, past the player's light.
    ASSERT_EQ(obj_disconnect(lamp, nullptr), 0);
    lamp->owner = holder;
    ASSERT_EQ(obj_set_light(holder, 8, 65536, nullptr), 0);
    EXPECT_EQ(light_drift(), "") << "lamp taken up";
    for (int n = 0; n < 3; n++) {
        step(holder, 3);
        EXPECT_EQ(light_drift(), "") << "holder's step " << n;
    }
    // Down again, and the holder's own light back; then the stone goes down in the lamp's light.
    ASSERT_EQ(obj_set_light(holder, 2, 20000, nullptr), 0);
    ASSERT_EQ(obj_connect(lamp, holder->tile, 0, nullptr), 0);
    EXPECT_EQ(light_drift(), "") << "lamp dropped";
    step(holder, 4);
    EXPECT_EQ(light_drift(), "") << "holder walked off";
    ASSERT_EQ(obj_connect(stone, tile_num_in_direction(lamp->tile, 5, 2), 0, nullptr), 0);
    EXPECT_EQ(light_drift(), "") << "stone dropped";
    ASSERT_EQ(obj_move_to_tile(lamp, tile_num_in_direction(lamp->tile, 5, 4), 0, nullptr), 0);
    EXPECT_EQ(light_drift(), "") << "lamp moved across the stone";
    ASSERT_EQ(obj_erase_object(stone, nullptr), 0);
    EXPECT_EQ(light_drift(), "") << "stone gone";
}

// Every way an object changes its place or its shadow, again and again among lights, walls and critters, near
// the middle of the grid and at its left edge (where a light's cells run on into the row before): the grid
// never drifts from the one built afresh.
TEST_F(ObjectLightTest, EveryChangeOfPlaceOrShadowKeepsTheGridWhole)
{
    std::mt19937 random(11);
    const int middle = C;
    const int edge = 20002;
    std::vector<Object*> objects;
    auto near = [&](int centre) {
        int tile = centre;
        for (int n = static_cast<int>(random() % 6); n > 0; n--) {
            tile = tile_num_in_direction(tile, static_cast<int>(random() % 6), 1);
        }
        return tile;
    };
    const unsigned int through = OBJECT_LIGHT_THRU;
    for (int centre : {middle, edge}) {
        for (int n = 0; n < 6; n++) {
            Object* lamp = place(n % 2 ? critter_fid() : item_fid(), near(centre), 0, n % 3 ? 0u : through);
            ASSERT_EQ(obj_set_light(lamp, 1 + static_cast<int>(random() % 8), 20000 + static_cast<int>(random() % 40000), nullptr), 0);
            objects.push_back(lamp);
            objects.push_back(place(critter_fid(), near(centre), 0, 0, 0x1000002));
            objects.push_back(wall(near(centre), n % 2 ? 0x20000000 : 0, n % 3 ? 0u : through));
        }
    }
    obj_rebuild_all_light();

    struct Change {
        const char* name;
        void (*apply)(Object* object, int tile);
    } changes[] = {
        {"move", [](Object* o, int tile) { obj_move_to_tile(o, tile, 0, nullptr); }},
        {"move in place", [](Object* o, int) { obj_move_to_tile(o, o->tile, 0, nullptr); }},
        {"take up and put down", [](Object* o, int tile) {
             Rect rect;
             if (obj_disconnect(o, &rect) == 0) {
                 EXPECT_EQ(light_drift(), "") << "taken up";
                 obj_connect(o, tile, 0, &rect);
             }
         }},
        {"hide and show", [](Object* o, int) {
             if (obj_turn_off(o, nullptr) == 0) {
                 EXPECT_EQ(light_drift(), "") << "hidden";
                 obj_turn_on(o, nullptr);
             }
         }},
        {"flat", [](Object* o, int) { obj_toggle_flat(o, nullptr); }},
        {"offset", [](Object* o, int) { obj_offset(o, 3, -2, nullptr); }},
        {"light through", [](Object* o, int) {
             obj_change_flags(o, OBJECT_LIGHT_THRU & ~o->flags, OBJECT_LIGHT_THRU & o->flags, nullptr);
         }},
        {"hidden flag", [](Object* o, int) {
             obj_change_flags(o, OBJECT_HIDDEN, 0, nullptr);
             EXPECT_EQ(light_drift(), "") << "hidden";
             obj_change_flags(o, 0, OBJECT_HIDDEN, nullptr);
         }},
        {"into a wall and back", [](Object* o, int) {
             int fid = o->fid;
             if (obj_change_fid(o, wall_fid(), nullptr) == 0) {
                 EXPECT_EQ(light_drift(), "") << "a wall";
                 obj_change_fid(o, fid, nullptr);
             }
         }},
        {"new light", [](Object* o, int) { obj_set_light(o, o->lightDistance % 8 + 1, 30000, nullptr); }},
        {"off the screen point", [](Object* o, int) { obj_move(o, 300, 200, 0, nullptr); }},
    };
    for (int n = 0; n < 300; n++) {
        Object* object = objects[random() % objects.size()];
        const Change& change = changes[random() % std::size(changes)];
        int centre = object->tile != -1 && object->tile % 200 < 100 ? edge : middle;
        change.apply(object, near(centre));
        ASSERT_EQ(light_drift(), "") << change.name << " at step " << n;
        if (object->tile == -1) {
            ASSERT_EQ(obj_move_to_tile(object, near(middle), 0, nullptr), 0);
        }
    }
    // Copies and destruction.
    for (Object* object : objects) {
        Object* copy;
        ASSERT_EQ(obj_copy(&copy, object), 0);
        ASSERT_EQ(light_drift(), "") << "copied";
        ASSERT_EQ(obj_erase_object(object, nullptr), 0);
        ASSERT_EQ(light_drift(), "") << "erased";
    }
}

} // namespace
