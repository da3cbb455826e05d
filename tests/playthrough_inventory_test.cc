// The play-through's inventory leg: a new game on the sample map, the chest used in command mode and looted
// through the loot screen (Take All), then the inventory: the bullets dropped on the empty pistol load it,
// the pistol goes into the right hand, the vest is dropped through the item's menu; the stat panel is read in
// the inventory window and the skill panel opened from the map.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rules/item.h"
#include "game/base/game_shared.h"
#include "game/screens/inventry_local.h"
#include "game/screens/inventry.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "plib/color/color.h"
#include "plib/vxw/input.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/win.h"
#include "support/playthrough.h"
#include "support/playthru_input.h"
#include "support/sample_look.h"
#include "support/sample_world.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int16_t KEY_A = 4;
constexpr int16_t KEY_I = 12;
constexpr int16_t KEY_S = 22;
constexpr int16_t KEY_RETURN = 40;

// The inventory window's place on the screen, and points of it: list row k, the right hand.
constexpr int kWinX = 80;
constexpr int kRowX = kWinX + 70;
constexpr int row_y(int k) { return 55 + 48 * k; }
constexpr int kHandX = kWinX + 280;
constexpr int kHandY = 310;

// The passes of the leg.
constexpr uint32_t kUseChest = 150;   // command mode, a click on the chest: the player walks to it
constexpr uint32_t kLootSeen = 1150;  // the loot screen is open
constexpr uint32_t kTakeAll = 1200;
constexpr uint32_t kOpen = 1300;      // 'i' after the loot screen closed
constexpr uint32_t kUnload = 1320;
constexpr uint32_t kReload = 1380;
constexpr uint32_t kReloaded = 1420;
constexpr uint32_t kWield = 1430;
constexpr uint32_t kWielded = 1460;
constexpr uint32_t kDrop = 1480;
constexpr uint32_t kDropped = 1560;
constexpr uint32_t kSkills = 1600;
constexpr uint32_t kQuit = 1700;

// A copy of a rectangle of a window.
std::vector<unsigned char> grab(int win, int left, int top, int width, int height)
{
    std::vector<unsigned char> out;
    const unsigned char* buf = win_get_buf(win);
    int pitch = win_width(win);
    for (int y = top; y < top + height; y++) {
        out.insert(out.end(), buf + y * pitch + left, buf + y * pitch + left + width);
    }
    return out;
}

int differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        n += a[i] != b[i] ? 1 : 0;
    }
    return n;
}

struct Seen {
    // The loot screen.
    int loot_mode = -1;
    int chest_rows = -1;
    int chest_ink = 0;
    // After Take All.
    int chest_left = -1;
    int vests = -1;
    int bullet_boxes = -1;
    int money = -1;
    int pistols = -1;
    // After the unload and the reload.
    int unloaded_rounds = -1;
    int rounds_after_unload = -1;
    int rounds = -1;
    int rounds_after_reload = -1;
    int boxes_after_reload = -1;
    // After wielding: the hand holds the pistol and its slot shows its picture.
    bool wielded = false;
    int hand_changed = 0;
    int stat_ink = 0;
    std::vector<unsigned char> hand_before;
    // After the drop.
    bool vest_carried = true;
    int vest_distance = -1;
    // The skill panel over the map.
    int skill_left = -1;
    int skill_top = -1;
    // At the quit.
    bool pistol_in_hand = false;
};

TEST(PlaythroughInventory, LootTheChestLoadAndWieldThePistolDropTheVestAndOpenThePanels)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    InputPlan& plan = play.plan();
    int x = 0;
    int y = 0;
    playthru_hex_point(LOOK_CHEST_TILE, WORLD_ENTRANCE, &x, &y);
    play.key(30, REC_KEY_N).key(80, REC_KEY_T);
    plan.click(kUseChest, true).point(kUseChest + 6, x, y - 8).click(kUseChest + 10);
    plan.shifted(kTakeAll, KEY_A);
    play.key(kTakeAll + 50, REC_KEY_ESCAPE).key(kOpen, KEY_I);
    // List rows: the vest, the bullets, the money, the pistol (in the order taken). The right button turns
    // the pointer into the hand; held on the pistol it opens the menu (look, unload, drop, cancel), and a
    // step down picks unload. The rounds join the bullets' stack as its top box.
    plan.click(kUnload - 10, true).point(kUnload, kRowX, row_y(3)).press(kUnload + 4)
        .point(kUnload + 36, kRowX, row_y(3) + 11).release(kUnload + 42).click(kUnload + 50, true);
    // The arrow again: the bullets dropped on the pistol; the quantity window's Enter gives one box.
    plan.point(kReload, kRowX, row_y(1)).press(kReload + 4).point(kReload + 8, kRowX, row_y(3)).release(kReload + 12);
    play.key(kReload + 20, KEY_RETURN);
    // The pistol into the right hand.
    plan.point(kWield, kRowX, row_y(3)).press(kWield + 4).point(kWield + 8, kHandX, kHandY).release(kWield + 12);
    // The hand again, held on the vest: its menu (look, drop, cancel) and a step down drops it.
    plan.click(kDrop - 6, true).point(kDrop, kRowX, row_y(0)).press(kDrop + 4).point(kDrop + 36, kRowX, row_y(0) + 11)
        .release(kDrop + 42);
    play.key(kDropped + 10, REC_KEY_ESCAPE).key(kSkills, KEY_S).key(kSkills + 60, REC_KEY_ESCAPE);
    play.key(kQuit, REC_KEY_Q, true).key(kQuit + 10, REC_KEY_Y).key(kQuit + 60, REC_KEY_ESCAPE);

    Seen seen;
    Object* pistol = nullptr;
    play.observe([&] {
        if (obj_dude == nullptr || std::strcmp(map_data.name, "S13ENT.MAP") != 0 || game_user_wants_to_quit != 0) {
            return;
        }
        Object* chest = find_map_object(WORLD_CHEST_ID);
        if (chest == nullptr) {
            return;
        }
        if (vcr_counter == kReload - 4 && pistol != nullptr) {
            seen.unloaded_rounds = item_w_curr_ammo(pistol);
            seen.rounds_after_unload = rounds_carried(WORLD_BULLETS_PID);
        }
        if (vcr_counter == kLootSeen && i_wid != -1) {
            seen.loot_mode = inven_window_mode;
            seen.chest_rows = target_pud->length;
            // The chest's first row (the right-hand list) shows its item's picture on the dark well.
            const unsigned char* buf = win_get_buf(i_wid);
            int pitch = win_width(i_wid);
            unsigned char well = buf[(35 + 48 * 5 + 2) * pitch + 46 + 2];
            for (int yy = 39; yy < 79; yy++) {
                for (int xx = 430; xx < 486; xx++) {
                    seen.chest_ink += buf[yy * pitch + xx] != well ? 1 : 0;
                }
            }
        }
        if (vcr_counter == kOpen - 10) {
            seen.chest_left = chest->inventory.length;
            seen.vests = inven_pid_quantity_carried(obj_dude, WORLD_VEST_PID);
            seen.bullet_boxes = inven_pid_quantity_carried(obj_dude, WORLD_BULLETS_PID);
            seen.money = item_caps_total(obj_dude);
            seen.pistols = inven_pid_quantity_carried(obj_dude, WORLD_PISTOL_PID);
            pistol = inven_pid_is_carried_ptr(obj_dude, WORLD_PISTOL_PID);
        }
        if (vcr_counter == kReloaded && pistol != nullptr && i_wid != -1) {
            seen.rounds = item_w_curr_ammo(pistol);
            seen.rounds_after_reload = rounds_carried(WORLD_BULLETS_PID);
            seen.boxes_after_reload = inven_pid_quantity_carried(obj_dude, WORLD_BULLETS_PID);
            seen.hand_before = grab(i_wid, 250, 280, 60, 60);
        }
        if (vcr_counter == kWielded && i_wid != -1) {
            seen.wielded = i_rhand == pistol && pistol != nullptr;
            seen.hand_changed = differing(seen.hand_before, grab(i_wid, 250, 280, 60, 60));
            // The stat panel's text, in the window's own text colour.
            for (unsigned char c : grab(i_wid, 297, 44, 152, 188)) {
                seen.stat_ink += c == colorTable[992] ? 1 : 0;
            }
        }
        if (vcr_counter == kDropped) {
            seen.vest_carried = inven_pid_quantity_carried(obj_dude, WORLD_VEST_PID) != 0;
            for (Object* object = obj_find_first_at(0); object != nullptr; object = obj_find_next_at()) {
                if (object->pid == WORLD_VEST_PID && object->owner == nullptr) {
                    seen.vest_distance = tile_dist(object->tile, obj_dude->tile);
                }
            }
        }
        if (vcr_counter == kSkills + 30) {
            Rect rect{};
            int win = win_get_top_win(600, 200);
            if (win != -1 && win_get_rect(win, &rect) == 0) {
                seen.skill_left = rect.left;
                seen.skill_top = rect.top;
            }
        }
        if (vcr_counter + 2 == kQuit) {
            seen.pistol_in_hand = pistol != nullptr && (pistol->flags & OBJECT_IN_RIGHT_HAND) != 0
                && pistol->owner == obj_dude;
        }
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_FALSE(play.overran()) << play.waits();

    // The loot screen showed the chest's four entries.
    EXPECT_EQ(seen.loot_mode, INVENTORY_WINDOW_TYPE_LOOT);
    EXPECT_EQ(seen.chest_rows, 4);
    EXPECT_GT(seen.chest_ink, 100);
    // Take All emptied it into the player's inventory.
    EXPECT_EQ(seen.chest_left, 0);
    EXPECT_EQ(seen.vests, 1);
    EXPECT_EQ(seen.bullet_boxes, 3);
    EXPECT_EQ(seen.money, 75);
    EXPECT_EQ(seen.pistols, 1);
    // The map loaded the pistol full (12); unloaded, its rounds topped a fourth box: 3 x 20 + 12. The top box
    // dropped back filled the magazine again and went; no round was made or lost.
    EXPECT_EQ(seen.unloaded_rounds, 0);
    EXPECT_EQ(seen.rounds_after_unload, 72);
    EXPECT_EQ(seen.rounds, 12);
    EXPECT_EQ(seen.boxes_after_reload, 3);
    EXPECT_EQ(seen.rounds_after_reload, 60);
    // Wielded, drawn in its slot, with the stat panel beside it.
    EXPECT_TRUE(seen.wielded);
    EXPECT_GT(seen.hand_changed, 100);
    EXPECT_GT(seen.stat_ink, 50);
    // The vest lies beside the player.
    EXPECT_FALSE(seen.vest_carried);
    EXPECT_GE(seen.vest_distance, 0);
    EXPECT_LE(seen.vest_distance, 1);
    // The skill panel stands above the bar at the right.
    EXPECT_EQ(seen.skill_left, 636 - 185);
    EXPECT_EQ(seen.skill_top, 480 - 368 - 107);
    EXPECT_TRUE(seen.pistol_in_hand);
}

// The chest used from across the start map: the player runs the eleven hexes, and once beside it the reach and
// the lid take a moment before the loot screen opens. Walking the whole way took a quarter of a minute.
TEST(PlaythroughInventory, TheChestFromAfarOpensSoonAfterTheRun)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    int x = 0;
    int y = 0;
    playthru_hex_point(LOOK_CHEST_TILE, WORLD_ENTRANCE, &x, &y);
    play.key(30, REC_KEY_N).key(80, REC_KEY_T);
    play.plan().click(kUseChest, true).point(kUseChest + 6, x, y - 8).click(kUseChest + 10);
    play.key(kLootSeen, REC_KEY_ESCAPE);
    play.key(kQuit, REC_KEY_Q, true).key(kQuit + 10, REC_KEY_Y).key(kQuit + 60, REC_KEY_ESCAPE);

    struct Moments {
        bool ran = false;
        uint32_t moved = 0;    // the approach begins
        uint32_t arrived = 0;  // the player stands beside the chest
        uint32_t looted = 0;   // the loot screen is open
    } at;
    play.observe([&] {
        if (obj_dude == nullptr || std::strcmp(map_data.name, "S13ENT.MAP") != 0 || game_user_wants_to_quit != 0
            || vcr_counter < kUseChest) {
            return;
        }
        Object* chest = find_map_object(WORLD_CHEST_ID);
        if (chest == nullptr) {
            return;
        }
        int anim = fid_anim_code(obj_dude->fid);
        at.ran = at.ran || anim == 19;
        if (at.moved == 0 && (anim == 1 || anim == 19)) {
            at.moved = get_time();
        }
        if (at.moved != 0 && at.arrived == 0 && obj_dist(obj_dude, chest) <= 1) {
            at.arrived = get_time();
        }
        if (at.looted == 0 && i_wid != -1) {
            at.looted = get_time();
        }
    });
    EXPECT_EQ(play.run(), 0);
    ASSERT_NE(at.moved, 0u);
    ASSERT_NE(at.arrived, 0u);
    ASSERT_NE(at.looted, 0u);
    EXPECT_TRUE(at.ran);
    // The reach art's three frames and the lid: a third of a second.
    EXPECT_LE(at.looted - at.arrived, 1000u);
    EXPECT_LE(at.looted - at.moved, 6000u);
}

} // namespace
