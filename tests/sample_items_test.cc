// Every item of the sample set in the player's hands on the sample map: wielded or worn, the hands swapped
// with the 'b' key, a walk taken with it held, and dropped, the player drawn throughout; and the sample
// sword's own numbers and inventory picture.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/screens/inventry.h"
#include "game/shell/game.h"
#include "game/shell/intface.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/cache.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "support/inventory_screen.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kSwordPid = 0x0000001;

class SampleItems : public InventoryScreen {
protected:
    void SetUp() override
    {
        InventoryScreen::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Shown as a new game shows him.
        obj_turn_on(obj_dude, nullptr);
    }

    // Frames until the player's animations are over.
    void settle()
    {
        for (int pass = 0; pass < 400 && anim_busy(obj_dude) != 0; pass++) {
            driver.advance(20);
            get_input();
        }
        driver.advance(20);
        get_input();
    }

    // The player is on the map, shown, and his art names a file of the set.
    static void expect_drawn(const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(obj_dude->flags & OBJECT_HIDDEN, 0u);
        EXPECT_NE(obj_dude->tile, -1);
        EXPECT_EQ(art_exists(obj_dude->fid), 1) << std::hex << obj_dude->fid;
        // The body picture of the inventory screen: standing, facing the viewer, with the same weapon.
        EXPECT_EQ(art_exists(art_id(OBJ_TYPE_CRITTER, fid_index(obj_dude->fid), 0, fid_weapon_code(obj_dude->fid), 0)), 1);
    }

    // A click-walk to the hexagon two steps away in the direction: the player ends there.
    void walk(int direction)
    {
        int goal = tile_num_in_direction(obj_dude->tile, direction, 2);
        int x = 0;
        int y = 0;
        ASSERT_EQ(tile_coord(goal, &x, &y, obj_dude->elevation), 0);
        mouse_set_position(x + 16, y + 8);
        ASSERT_EQ(tile_num(x + 16, y + 8, obj_dude->elevation), goal);
        EXPECT_EQ(dude_move(-1), 0);
        settle();
        EXPECT_EQ(obj_dude->tile, goal);
    }
};

// Each item into the active hand, or worn; 'b' makes the other, empty hand active and back; a walk with
// it held; then dropped on the player's hex. The player keeps art of the set all along, showing the item's
// weapon code while it is in the active hand.
TEST_F(SampleItems, EveryItemIsWieldedSwappedWalkedWithAndDropped)
{
    struct Case {
        int pid;
        int quantity;
        int weapon_code;
    } cases[] = {
        {kSwordPid, 1, 1},
        {WORLD_PISTOL_PID, 1, 5},
        {WORLD_BULLETS_PID, 3, 0},
        {WORLD_VEST_PID, 1, 0},
        {WORLD_TONIC_PID, 2, 0},
        {WORLD_MONEY_PID, 40, 0},
        {WORLD_FLARE_PID, 1, 0},
    };
    int direction = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pid);
        empty(obj_dude);
        Object* item = give(c.pid, c.quantity);
        ASSERT_NE(item, nullptr);
        bool armour = item_get_type(item) == ITEM_TYPE_ARMOR;
        int right = intface_is_item_right_hand();
        if (inven_wield(obj_dude, item, right) != 0) {
            ADD_FAILURE() << "refused";
            continue;
        }
        settle();
        intface_update_items(false);
        EXPECT_EQ(armour ? inven_worn(obj_dude) : right != 0 ? inven_right_hand(obj_dude) : inven_left_hand(obj_dude), item);
        EXPECT_EQ(fid_weapon_code(obj_dude->fid), c.weapon_code);
        expect_drawn("held");

        // 'b': the other, empty hand is active and the weapon is put away; 'b' again takes it out.
        game_handle_input('b', false);
        settle();
        EXPECT_EQ(intface_is_item_right_hand(), 1 - right);
        EXPECT_EQ(fid_weapon_code(obj_dude->fid), 0);
        expect_drawn("other hand active");
        game_handle_input('b', false);
        settle();
        EXPECT_EQ(intface_is_item_right_hand(), right);
        EXPECT_EQ(fid_weapon_code(obj_dude->fid), c.weapon_code);
        expect_drawn("right hand active again");

        walk(direction);
        direction = (direction + 3) % 6 == 0 ? 1 : (direction + 3) % 6;
        expect_drawn("walked");

        ASSERT_EQ(obj_drop(obj_dude, item), 0);
        settle();
        EXPECT_EQ(item->owner, nullptr);
        EXPECT_EQ(item->tile, obj_dude->tile);
        EXPECT_EQ(item->flags & (OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND | OBJECT_WORN), 0u);
        EXPECT_EQ(inven_pid_quantity_carried(obj_dude, c.pid), c.quantity - 1);
        EXPECT_EQ(fid_weapon_code(obj_dude->fid), 0);
        expect_drawn("dropped");
    }
}

// A weapon whose code names no critter art, put into the active hand on the inventory screen: the body
// picture and, after the screen, the player show him unarmed rather than nothing.
TEST_F(SampleItems, AWeaponCodeWithoutArtLeavesThePlayerDrawnUnarmed)
{
    Proto* proto = nullptr;
    ASSERT_EQ(proto_ptr(kSwordPid, &proto), 0);
    int saved = proto->item.data.weapon.animationCode;
    for (int code : {9, 1000}) {
        SCOPED_TRACE(code);
        empty(obj_dude);
        ASSERT_NE(give(kSwordPid), nullptr);
        proto->item.data.weapon.animationCode = code;
        int body = -1;
        int hand_x = intface_is_item_right_hand() != 0 ? kRightX : kLeftX;
        run([&](InputScript& s) {
            drag(s, kRowX, row_y(0), hand_x, kHandY);
            s.then([&] { body = i_fid; }).code(27);
        });
        settle();
        EXPECT_EQ(art_exists(body), 1) << std::hex << body;
        EXPECT_EQ(fid_weapon_code(body), 0);
        expect_drawn("after the screen");
    }
    proto->item.data.weapon.animationCode = saved;
}

// The sword reads as a blade: its damage, its attack and a picture of few colours, not a pattern.
TEST_F(SampleItems, TheSwordHasItsNumbersAndADrawnPicture)
{
    Object* sword = give(kSwordPid);
    ASSERT_NE(sword, nullptr);
    int low = 0;
    int high = 0;
    ASSERT_EQ(item_w_damage_min_max(sword, &low, &high), 0);
    EXPECT_EQ(low, 3);
    EXPECT_EQ(high, 8);
    EXPECT_EQ(item_w_anim_code(sword), 1);
    EXPECT_EQ(item_w_max_ammo(sword), 0);
    CacheEntry* key = nullptr;
    int width = 0;
    int height = 0;
    unsigned char* pixels = art_lock(item_inv_fid(sword), &key, &width, &height);
    ASSERT_NE(pixels, nullptr);
    std::set<unsigned char> colours(pixels, pixels + width * height);
    art_ptr_unlock(key);
    EXPECT_LE(colours.size(), 8u);
    EXPECT_GT(colours.size(), 1u);
}

// The action menu's icons, plain and lit, are nine different pictures: none is a stand-in shared with
// another action (the drop and unload entries of the item menus among them).
TEST_F(SampleItems, EveryActionIconIsAPictureOfItsOwn)
{
    const int icons[9] = {253, 255, 257, 259, 261, 263, 265, 302, 304};
    for (int lit = 0; lit < 2; lit++) {
        std::set<std::vector<unsigned char>> pictures;
        for (int icon : icons) {
            CacheEntry* key = nullptr;
            int width = 0;
            int height = 0;
            unsigned char* pixels = art_lock(art_id(OBJ_TYPE_INTERFACE, icon - lit, 0, 0, 0), &key, &width, &height);
            ASSERT_NE(pixels, nullptr) << icon - lit;
            pictures.emplace(pixels, pixels + width * height);
            art_ptr_unlock(key);
        }
        EXPECT_EQ(pictures.size(), 9u) << (lit != 0 ? "lit" : "plain");
    }
}

} // namespace
