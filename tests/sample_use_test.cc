// The sample map's objects as the player meets them: the chest used and looked at through the player's own
// actions (its script's lock roll decides whether the use opens it and the loot follows, and only the use runs
// the roll), the door picked by the pointer from right beside the player, through the ring that lets the
// player be seen behind it, the tower's map updates, which run the player's script far from its exports, and
// the flare on the tower's floor, struck by its use, from the bar's item button and dropped at the player's feet.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/rules/actions.h"
#include "game/rules/inven.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/scripts/scripts.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "game/base/game_time.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/light.h"
#include "game/world/map.h"
#include "game/world/obj_render.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "support/debug_capture.h"
#include "support/light_rebuild.h"
#include "support/sample_world.h"
#include "support/world_sample.h"
#include "support/shell_game.h"

using namespace drovane;
using namespace drovane::test;

namespace {

std::vector<std::string> printed;

Object* find_object(int id)
{
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object->id == id) {
            return object;
        }
    }
    return nullptr;
}

class SampleChest : public SampleMapGame {
protected:
    Object* chest = nullptr;

    void SetUp() override
    {
        SampleMapGame::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        chest = find_object(WORLD_CHEST_ID);
        ASSERT_NE(chest, nullptr);
        printed.clear();
        display_set_print_hook([](const char* text) { printed.emplace_back(text); });
    }
    void TearDown() override
    {
        display_set_print_hook(nullptr);
        scripts_clear_state();
        SampleMapGame::TearDown();
    }

    int said(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : printed) {
            count += line == text ? 1 : 0;
        }
        return count;
    }
};

// A failed roll says so once and keeps the chest shut with no loot; a success opens it and the loot follows.
TEST_F(SampleChest, TheLockRollDecidesTheUseAndTheLoot)
{
    Proto* proto;
    ASSERT_EQ(proto_ptr(obj_dude->pid, &proto), 0);
    struct Case {
        int skill;
        int lock_holds;
        bool opened;
    } cases[] = {
        {-300, 1, false},
        {0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        proto->critter.data.skills[WORLD_CHEST_SKILL] = c.skill;
        printed.clear();
        ASSERT_EQ(action_get_an_object(obj_dude, chest), 0);
        // The walk, the reach and the use, with time to spare.
        for (int pass = 0; pass < 2000; pass++) {
            driver.advance(20);
            get_input();
        }
        EXPECT_LE(obj_dist(obj_dude, chest), 1);
        EXPECT_EQ(said("The lock holds."), c.lock_holds);
        EXPECT_EQ(said("You open the Chest."), c.opened ? 1 : 0);
        EXPECT_EQ((scripts_request_flags() & SCRIPT_REQUEST_LOOT) != 0, c.opened);
        scripts_clear_state();
    }
}

// Looking at and examining the chest run no part of its use.
TEST_F(SampleChest, LookingRunsNoLockRoll)
{
    Proto* proto;
    ASSERT_EQ(proto_ptr(obj_dude->pid, &proto), 0);
    proto->critter.data.skills[WORLD_CHEST_SKILL] = -300;
    obj_look_at(obj_dude, chest);
    obj_examine(obj_dude, chest);
    EXPECT_EQ(said("You see: Chest."), 1);
    EXPECT_EQ(said("The lock holds."), 0);
}

// With the player on each side of the door, every pixel of the door picks an object, and the door itself
// where nothing else is drawn there, though the ring around the player makes it see-through. Where the door
// is drawn over the wall it stands in, the click reaches the door, never the wall behind it.
TEST_F(SampleMapGame, TheDoorBesideThePlayerIsPickedThroughTheRing)
{
    Object* door = find_object(WORLD_DOOR_ID);
    ASSERT_NE(door, nullptr);
    for (int direction = 0; direction < 6; direction++) {
        SCOPED_TRACE(direction);
        ASSERT_EQ(obj_move_to_tile(obj_dude, tile_num_in_direction(door->tile, direction, 1), 0, nullptr), 0);
        tile_set_center(obj_dude->tile, 1);
        CacheEntry* handle;
        Art* art = art_ptr_lock(door->fid, &handle);
        ASSERT_NE(art, nullptr);
        Rect box;
        obj_render_box(door, art, &box);
        art_ptr_unlock(handle);
        int door_pixels = 0;
        int seen_through = 0;
        int walls_picked = 0;
        for (int y = box.top; y <= box.bottom; y++) {
            for (int x = box.left; x <= box.right; x++) {
                if (obj_intersects_with(door, x, y) == 0) {
                    continue;
                }
                ObjectWithFlags* list = nullptr;
                int count = obj_create_intersect_list(x, y, 0, -1, &list);
                ASSERT_GT(count, 0);
                bool door_alone = count == 1;
                bool door_on_top = list[count - 1].object == door;
                seen_through += door_alone && list[0].flags == OBJ_HIT_SEE_THROUGH ? 1 : 0;
                obj_delete_intersect_list(&list);
                mouse_set_position(x, y);
                Object* picked = object_under_mouse(-1, true, 0);
                ASSERT_NE(picked, nullptr) << x << "," << y;
                if (door_alone) {
                    EXPECT_EQ(picked, door) << x << "," << y;
                    door_pixels++;
                }
                if (door_on_top) {
                    walls_picked += fid_type(picked->fid) == OBJ_TYPE_WALL ? 1 : 0;
                }
            }
        }
        EXPECT_GT(door_pixels, 100);
        EXPECT_EQ(walls_picked, 0);
        // Sides where the ring reaches the door at all.
        if (direction != 3 && direction != 4) {
            EXPECT_GT(seen_through, 100);
        }
    }
}

// The sword taken by a click with the pointer resting on it: once the sword leaves the ground, the pointer over
// its place no longer shows the pick-up image, though the mouse never moved.
TEST_F(SampleMapGame, TheSwordTakenFromUnderTheRestingPointerTakesThePickUpImageAlong)
{
    Object* sword = nullptr;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object->pid == WORLD_LAMP_PID && object->tile == WORLD_LAMP_TILE) {
            sword = object;
        }
    }
    ASSERT_NE(sword, nullptr);
    ObjectHandle handle = obj_handle(sword);
    // A point of the sword alone, as far from the player as the sword's pixels go.
    Rect player;
    obj_bound(obj_dude, &player);
    int px = (player.left + player.right) / 2;
    int py = (player.top + player.bottom) / 2;
    Rect box;
    obj_bound(sword, &box);
    int x = -1;
    int y = -1;
    long best = -1;
    for (int sy = box.top; sy <= box.bottom; sy++) {
        for (int sx = box.left; sx <= box.right; sx++) {
            ObjectWithFlags* list = nullptr;
            int count = obj_create_intersect_list(sx, sy, 0, -1, &list);
            bool alone = count == 1 && list[0].object == sword;
            obj_delete_intersect_list(&list);
            long distance = static_cast<long>(sx - px) * (sx - px) + static_cast<long>(sy - py) * (sy - py);
            if (alone && distance > best) {
                best = distance;
                x = sx;
                y = sy;
            }
        }
    }
    ASSERT_NE(x, -1);
    const int pick = art_id(OBJ_TYPE_INTERFACE, 282, 0, 0, 0);
    // The game mouse at work, as the game's loop has it; the map module runs its background process.
    gmouse_enable();
    remove_bk_process(gmouse_bk_process);
    add_bk_process(gmouse_bk_process);
    gmouse_3d_set_mode(1);
    mouse_set_position(x, y);
    for (int pass = 0; pass < 20; pass++) {
        driver.advance(20);
        get_input();
    }
    ASSERT_EQ(obj_mouse_flat->fid, pick) << "the pick-up image over the sword";
    // The click, where the pointer rests, as the game's loop hands it to the game mouse; the walk, the reach and
    // the take, with time to spare.
    gmouse_handle_event(x, y, MOUSE_EVENT_LEFT_BUTTON_UP);
    auto on_the_ground = [handle] {
        Object* left = obj_from_handle(handle);
        return left != nullptr && left->tile != -1;
    };
    for (int pass = 0; pass < 500 && on_the_ground(); pass++) {
        driver.advance(20);
        get_input();
    }
    ASSERT_FALSE(on_the_ground()) << "the player took the sword";
    for (int pass = 0; pass < 30; pass++) {
        driver.advance(20);
        get_input();
    }
    int mx = 0;
    int my = 0;
    mouse_get_position(&mx, &my);
    ASSERT_EQ(mx, x);
    ASSERT_EQ(my, y);
    EXPECT_EQ(object_under_mouse(-1, true, 0), nullptr) << "bare ground under the pointer";
    EXPECT_NE(obj_mouse_flat->fid, pick);
    gmouse_3d_set_mode(0);
    remove_bk_process(gmouse_bk_process);
}

// The player's script is the start map's script program too; on the tower, where the start map's copy and its
// exported variables are gone, its map updates run without a script error.
TEST_F(SampleMapGame, TheTowersMapUpdatesRunWithoutAScriptError)
{
    DebugCapture log;
    ASSERT_EQ(map_load("TOWER.MAP"), 0);
    scr_exec_map_update_scripts();
    EXPECT_EQ(log.text().find("does not exist"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("rror"), std::string::npos) << log.text();
}

// A new game's tower holds a flare not yet lit on its ground floor, in its own picture, which gives no light.
// Taken and used, it is struck: it burns as the lit flare with its light and says so; used again, nothing happens.
TEST_F(SampleMapGame, TheTowersFlareBurnsOnceUsed)
{
    printed.clear();
    display_set_print_hook([](const char* text) { printed.emplace_back(text); });
    ASSERT_EQ(map_load("TOWER.MAP"), 0);
    Object* flare = find_object(sample::SAMPLE_FLARE_ID);
    ASSERT_NE(flare, nullptr);
    EXPECT_EQ(flare->pid, WORLD_UNLIT_FLARE_PID);
    EXPECT_EQ(flare->tile, sample::SAMPLE_FLARE_TILE);
    EXPECT_EQ(flare->elevation, 0);
    EXPECT_EQ(flare->fid, sample::sample_item_fid(WORLD_UNLIT_FLARE_PID));
    EXPECT_STREQ(item_name(flare), "Flare");
    EXPECT_EQ(flare->lightDistance, 0);
    // The inventory's menu and the bar offer to use it only where its prototype says it can be.
    EXPECT_TRUE(proto_action_can_use(WORLD_UNLIT_FLARE_PID));
    ASSERT_EQ(obj_disconnect(flare, nullptr), 0);
    ASSERT_EQ(item_add_force(obj_dude, flare, 1), 0);
    EXPECT_EQ(protinst_use_item(obj_dude, flare), 0);
    EXPECT_EQ(flare->pid, WORLD_FLARE_PID);
    EXPECT_EQ(flare->lightDistance, 8);
    EXPECT_STREQ(item_description(flare), "A burning flare.");
    EXPECT_EQ(protinst_use_item(obj_dude, flare), -1);
    EXPECT_EQ(flare->pid, WORLD_FLARE_PID);
    EXPECT_EQ(flare->lightDistance, 8);
    EXPECT_EQ(flare->owner, obj_dude);
    display_set_print_hook(nullptr);
    EXPECT_EQ(printed, std::vector<std::string>({"You strike the flare. It burns bright.", "Nothing happens."}));
}

// The tower is in full light by day and dark at night. Struck at night and dropped on its floor, the flare lights
// the ground around it, fading with the distance, and lies there in the lit flare's picture, not the unlit one.
TEST_F(SampleMapGame, TheStruckFlareLightsTheTowersFloorAtNight)
{
    set_game_time(GAME_TIME_TICKS_PER_DAY + 12 * GAME_TIME_TICKS_PER_HOUR);
    ASSERT_EQ(map_load("TOWER.MAP"), 0);
    EXPECT_EQ(light_get_ambient(), LIGHT_FULL) << "noon";
    set_game_time(2 * GAME_TIME_TICKS_PER_DAY);
    scr_exec_map_update_scripts();
    const int night = light_get_ambient();
    EXPECT_LE(night, LIGHT_FULL / 3) << "midnight";

    const int at = sample::SAMPLE_FLARE_TILE;
    auto seen = [](int tile) { return std::max(light_get_ambient(), light_get_tile(0, tile)); };
    // Hexes 0 to 6 from the flare towards the lift, and one well beyond its reach.
    std::vector<int> ring;
    for (int d = 0; d <= 6; d++) {
        ring.push_back(tile_num_in_direction(at, 0, d));
    }
    const int beyond = tile_num_in_direction(at, 3, 12);
    // The player carries a light of his own: he stands far off while the floor is read.
    const int far_off = tile_num_in_direction(at, 3, 25);
    ASSERT_EQ(obj_move_to_tile(obj_dude, far_off, 0, nullptr), 0);
    for (int tile : ring) {
        EXPECT_EQ(seen(tile), night) << "before, hex " << tile_dist(at, tile);
    }

    Object* flare = find_object(sample::SAMPLE_FLARE_ID);
    ASSERT_NE(flare, nullptr);
    ASSERT_EQ(obj_move_to_tile(obj_dude, at, 0, nullptr), 0);
    ASSERT_EQ(obj_disconnect(flare, nullptr), 0);
    ASSERT_EQ(item_add_force(obj_dude, flare, 1), 0);
    ASSERT_EQ(protinst_use_item(obj_dude, flare), 0);
    ASSERT_EQ(obj_drop(obj_dude, flare), 0);
    ASSERT_EQ(obj_move_to_tile(obj_dude, far_off, 0, nullptr), 0);
    ASSERT_EQ(flare->tile, at);

    int last = LIGHT_FULL + 1;
    for (int tile : ring) {
        SCOPED_TRACE(tile_dist(at, tile));
        EXPECT_GT(seen(tile), night + LIGHT_FULL / 16);
        EXPECT_LT(seen(tile), last);
        last = seen(tile);
    }
    EXPECT_GE(seen(at), LIGHT_FULL * 7 / 8);
    EXPECT_EQ(seen(beyond), night);

    // On the ground, the lit flare's own picture: its art, whose cap burns where the unlit one's is grey.
    EXPECT_EQ(flare->fid, sample::sample_item_fid(WORLD_FLARE_PID));
    Proto* lit;
    ASSERT_EQ(proto_ptr(WORLD_FLARE_PID, &lit), 0);
    EXPECT_EQ(flare->fid, lit->item.fid);
    auto pixels = [](int fid) {
        CacheEntry* handle;
        Art* art = art_ptr_lock(fid, &handle);
        std::vector<unsigned char> out;
        if (art != nullptr) {
            const unsigned char* data = art_frame_data(art, 0, 0);
            out.assign(data, data + art_frame_width(art, 0, 0) * art_frame_length(art, 0, 0));
            art_ptr_unlock(handle);
        }
        return out;
    };
    std::vector<unsigned char> burning = pixels(flare->fid);
    ASSERT_FALSE(burning.empty());
    EXPECT_NE(burning, pixels(sample::sample_item_fid(WORLD_UNLIT_FLARE_PID)));
}

// The first frame of an object's art as it is drawn: its pixels, row by row, and its size.
struct Frame {
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
};

Frame frame_of(int fid, int frame = 0, int rotation = 0)
{
    Frame out;
    CacheEntry* handle;
    Art* art = art_ptr_lock(fid, &handle);
    if (art == nullptr) {
        return out;
    }
    const unsigned char* data = art_frame_data(art, frame, rotation);
    out.width = art_frame_width(art, frame, rotation);
    out.height = art_frame_length(art, frame, rotation);
    if (data != nullptr) {
        out.pixels.assign(data, data + out.width * out.height);
    }
    art_ptr_unlock(handle);
    return out;
}

// The tower's flare, struck while the player holds it.
Object* struck_flare()
{
    Object* flare = find_object(sample::SAMPLE_FLARE_ID);
    if (flare == nullptr || obj_disconnect(flare, nullptr) != 0 || item_add_force(obj_dude, flare, 1) != 0
        || protinst_use_item(obj_dude, flare) != 0) {
        return nullptr;
    }
    return flare;
}

// In full daylight every object shows its art's own colours. The struck flare dropped at the player's feet
// lies under him: the frame that follows shows his whole figure, and the flare around it.
TEST_F(SampleMapGame, TheFlareDroppedAtThePlayersFeetLiesUnderHim)
{
    set_game_time(GAME_TIME_TICKS_PER_DAY + 12 * GAME_TIME_TICKS_PER_HOUR);
    ASSERT_EQ(map_load("TOWER.MAP"), 0);
    ASSERT_EQ(light_get_ambient(), LIGHT_FULL);
    // Shown, whether or not an earlier test's game loop showed him already.
    obj_turn_on(obj_dude, nullptr);
    ASSERT_EQ(obj_dude->flags & OBJECT_HIDDEN, 0u);
    gmouse_3d_off();
    Object* flare = struck_flare();
    ASSERT_NE(flare, nullptr);
    ASSERT_EQ(flare->pid, WORLD_FLARE_PID);
    tile_refresh_display();

    // Counts the pixels of the object's figure the view shows, of those the figure has.
    auto shown = [](Object* object) {
        Frame art = frame_of(object->fid, object->frame, object->rotation);
        Rect box;
        obj_bound(object, &box);
        int count = 0;
        int whole = 0;
        for (int y = 0; y < art.height; y++) {
            for (int x = 0; x < art.width; x++) {
                unsigned char pixel = art.pixels[static_cast<size_t>(y) * art.width + x];
                if (pixel == 0) {
                    continue;
                }
                whole++;
                count += display_buf[(box.top + y) * 640 + box.left + x] == pixel ? 1 : 0;
            }
        }
        return std::pair<int, int>(count, whole);
    };
    auto [before, figure] = shown(obj_dude);
    ASSERT_GT(figure, 0);
    ASSERT_EQ(before, figure);

    ASSERT_EQ(obj_drop(obj_dude, flare), 0);
    ASSERT_EQ(flare->tile, obj_dude->tile);
    EXPECT_EQ(shown(obj_dude).first, figure) << "the player's figure whole";
    EXPECT_GT(shown(flare).first, 0) << "the flare shows beside his feet";
    // The whole view drawn again draws them so too.
    tile_refresh_display();
    EXPECT_EQ(shown(obj_dude).first, figure);
}

// Struck from the bar's item button, the flare burns in the hand: the button shows the lit flare's picture
// and the action the hand offers, on the button's own face, as for any item that can be used.
TEST_F(SampleMapGame, TheFlareStruckFromTheBarShowsLitOnTheItemButton)
{
    set_game_time(2 * GAME_TIME_TICKS_PER_DAY);
    ASSERT_EQ(map_load("TOWER.MAP"), 0);
    Object* flare = find_object(sample::SAMPLE_FLARE_ID);
    ASSERT_NE(flare, nullptr);
    ASSERT_EQ(obj_disconnect(flare, nullptr), 0);
    ASSERT_EQ(item_add_force(obj_dude, flare, 1), 0);
    const int hand = intface_is_item_right_hand();
    flare->flags |= hand == 1 ? OBJECT_IN_RIGHT_HAND : OBJECT_IN_LEFT_HAND;
    intface_update_items(false);
    ASSERT_EQ(obj_from_handle(intface_hand(hand)->item), flare);

    // A click on the button, which the game takes as the hand's use.
    int code = -1;
    run([](InputScript& s) { s.click(267 + 94, 380 + 26 + 33); },
        [&] {
            for (int pass = 0; pass < 50 && code != -20; pass++) {
                driver.advance(20);
                code = get_input();
            }
            return 0;
        });
    ASSERT_EQ(code, -20);
    game_handle_input(code, false);
    ASSERT_EQ(flare->pid, WORLD_FLARE_PID);
    EXPECT_EQ(intface_hand(hand)->inventoryFid, item_inv_fid(flare));

    const unsigned char* up = intface_item_button_image(false);
    constexpr int kWidth = 188;
    constexpr int kHeight = 67;
    // Where the art's opaque pixels lie on the image at (left, top), the image shows them.
    auto drawn = [&](const Frame& art, int left, int top) {
        int count = 0;
        int whole = 0;
        for (int y = 0; y < art.height; y++) {
            for (int x = 0; x < art.width; x++) {
                unsigned char pixel = art.pixels[static_cast<size_t>(y) * art.width + x];
                if (pixel == 0 || left + x < 0 || top + y < 0 || left + x >= kWidth || top + y >= kHeight) {
                    continue;
                }
                whole++;
                count += up[(top + y) * kWidth + left + x] == pixel ? 1 : 0;
            }
        }
        return whole > 0 && count == whole;
    };
    Frame picture = frame_of(item_inv_fid(flare));
    ASSERT_FALSE(picture.pixels.empty());
    EXPECT_TRUE(drawn(picture, (kWidth - picture.width) / 2, (kHeight - picture.height) / 2)) << "the lit flare";
    Proto* unlit;
    ASSERT_EQ(proto_ptr(WORLD_UNLIT_FLARE_PID, &unlit), 0);
    EXPECT_NE(picture.pixels, frame_of(unlit->item.data.inventoryFid).pixels) << "not the unlit one";
    Frame use = frame_of(art_id(OBJ_TYPE_INTERFACE, 292, 0, 0, 0));
    EXPECT_TRUE(drawn(use, 181 - use.width, 7)) << "its use";
    Frame label = frame_of(art_id(OBJ_TYPE_INTERFACE, 289, 0, 0, 0));
    EXPECT_TRUE(drawn(label, 7, 60 - label.height)) << "its cost";
    // The button's own face, not the greyed one of a hand that offers nothing.
    Frame face = frame_of(art_id(OBJ_TYPE_INTERFACE, 32, 0, 0, 0));
    ASSERT_EQ(face.width, kWidth);
    EXPECT_EQ(up[2 * kWidth + 2], face.pixels[2 * kWidth + 2]);
    EXPECT_NE(up[2 * kWidth + 2], frame_of(art_id(OBJ_TYPE_INTERFACE, 73, 0, 0, 0)).pixels[2 * kWidth + 2]);
}

// At night on the tower the player takes the flare from beside it, walks three hexes, strikes it in the inventory
// and drops it, then walks off. The light grid after every step is the one built afresh from the objects as
// they stand: the flare that shaded the player's light while it lay there takes its shadow along.
TEST_F(SampleMapGame, TheFlaresLightStaysWholeFromPickUpToDrop)
{
    set_game_time(2 * GAME_TIME_TICKS_PER_DAY);
    ASSERT_EQ(map_load("TOWER.MAP"), 0);
    scr_exec_map_update_scripts();
    // Shown, whether or not an earlier test's game loop showed him already.
    obj_turn_on(obj_dude, nullptr);
    ASSERT_EQ(obj_dude->flags & OBJECT_HIDDEN, 0u);
    const int at = sample::SAMPLE_FLARE_TILE;
    auto settle = [&] {
        for (int pass = 0; pass < 2000; pass++) {
            driver.advance(20);
            get_input();
        }
    };
    auto walk = [&](int tile) {
        ASSERT_EQ(register_begin(ANIMATION_REQUEST_RESERVED), 0);
        ASSERT_EQ(register_object_move_to_tile(obj_dude, tile, 0, -1, 0), 0);
        ASSERT_EQ(register_end(), 0);
        settle();
        ASSERT_EQ(obj_dude->tile, tile);
    };
    walk(tile_num_in_direction(at, 3, 4));
    EXPECT_EQ(light_drift(), "") << "walked up";

    Object* flare = find_object(sample::SAMPLE_FLARE_ID);
    ASSERT_NE(flare, nullptr);
    ASSERT_EQ(flare->flags & OBJECT_LIGHT_THRU, 0u) << "the flare on the floor shades the player's light";
    ASSERT_EQ(action_get_an_object(obj_dude, flare), 0);
    settle();
    ASSERT_EQ(flare->owner, obj_dude);
    ASSERT_EQ(tile_dist(obj_dude->tile, at), 1);
    EXPECT_EQ(light_drift(), "") << "picked up";

    walk(tile_num_in_direction(obj_dude->tile, 1, 3));
    EXPECT_EQ(light_drift(), "") << "walked three hexes";

    // The inventory's use: out of the list, struck, back in.
    ASSERT_EQ(item_remove_mult(obj_dude, flare, 1), 0);
    ASSERT_EQ(protinst_use_item(obj_dude, flare), 0);
    ASSERT_EQ(item_add_force(obj_dude, flare, 1), 0);
    ASSERT_EQ(flare->pid, WORLD_FLARE_PID);
    EXPECT_EQ(light_drift(), "") << "struck";

    ASSERT_EQ(obj_drop(obj_dude, flare), 0);
    ASSERT_EQ(flare->tile, obj_dude->tile);
    EXPECT_EQ(light_drift(), "") << "dropped";
    EXPECT_GE(light_get_tile(0, flare->tile), LIGHT_FULL);

    walk(tile_num_in_direction(obj_dude->tile, 4, 3));
    EXPECT_EQ(light_drift(), "") << "walked off";
}

} // namespace
