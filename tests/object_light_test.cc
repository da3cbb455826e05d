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

} // namespace
