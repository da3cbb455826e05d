// The interface bar: start-up state, counters, lights, the item button, the indicator strip and its saved
// state.
#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/base/game_bar.h"
#include "game/base/game_monitor.h"
#include "game/base/game_shared.h"
#include "game/base/message.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/world/art.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "plib/db/db.h"
#include "plib/vxw/button.h"
#include "plib/vxw/win.h"
#include "support/interface_art.h"
#include "support/message_writer.h"
#include "support/shell_world.h"

namespace drovane::test {
namespace {

// The player's prototype: the statistics the bar shows come from here.
Proto dude_proto;

// A usable misc item whose inventory picture is the indicator box art (130 x 21, face 8 framed in 5).
constexpr int TORCH_PID = 0x0000005;
Proto torch_proto;

Proto* lookup(int pid)
{
    if (pid == TORCH_PID) {
        return &torch_proto;
    }
    return pid == obj_dude->pid ? &dude_proto : nullptr;
}

class Bar : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&dude_proto, 0, sizeof(dude_proto));
        std::memset(&torch_proto, 0, sizeof(torch_proto));
        torch_proto.item.pid = TORCH_PID;
        torch_proto.item.fid = art_id(0, 1, 0, 0, 0);
        torch_proto.item.extendedFlags = 0x800;
        torch_proto.item.data.type = 5;
        torch_proto.item.data.inventoryFid = art_id(6, 126, 0, 0, 0);
        dude_proto.critter.pid = 0x1000000;
        set_stats(20, 5);
        ASSERT_TRUE(world.open());
        proto_set_lookup_hook(lookup);
    }
    void TearDown() override
    {
        proto_set_lookup_hook(nullptr);
        world.close();
    }
    static void set_stats(int max_hp, int ac)
    {
        dude_proto.critter.data.baseStats[7] = max_hp;
        dude_proto.critter.data.baseStats[9] = ac;
    }
    static std::string counter(int row, int* color_set)
    {
        return interface_counter_text(intface_buffer(), row, color_set);
    }
    // The bar shown with a torch carried in the right hand, the active one, each action costing 3 points.
    static void hold_torch(Object** torch)
    {
        intface_show();
        ASSERT_EQ(obj_new(torch, art_id(0, 1, 0, 0, 0), TORCH_PID), 0);
        // Carried items leave the world's lists for the owner's inventory.
        ASSERT_EQ(obj_disconnect(*torch, nullptr), 0);
        ASSERT_EQ(item_add_force(obj_dude, *torch, 1), 0);
        (*torch)->flags |= OBJECT_IN_RIGHT_HAND;
        item_set_mp_cost_hook([](Object*, int, bool) { return 3; });
        intface_toggle_items(false);
        intface_update_items(false);
    }
    ShellWorld world;
};

TEST_F(Bar, StartsHiddenAndEnabledAtTheBottomOfTheScreen)
{
    EXPECT_EQ(intface_init(), -1);
    EXPECT_TRUE(intface_is_hidden());
    EXPECT_TRUE(intface_is_enabled());
    EXPECT_EQ(intface_is_item_right_hand(), 0);
    Rect rect;
    ASSERT_EQ(win_get_rect(interfaceWindow, &rect), 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 380);
    EXPECT_EQ(rect.right, 639);
    EXPECT_EQ(rect.bottom, 479);
    EXPECT_EQ(win_pixel(interfaceWindow, 5, 50), BAR_PANEL_COLOR);
    EXPECT_EQ(bar_window, -1);

    intface_show();
    EXPECT_FALSE(intface_is_hidden());
    // Empty hands fight unarmed: a weapon slot punching, primary attack, no picture.
    for (int hand = 0; hand < 2; hand++) {
        const HandSlot* slot = intface_hand(hand);
        EXPECT_EQ(slot->item, OBJ_HANDLE_NONE);
        EXPECT_TRUE(slot->isWeapon);
        EXPECT_EQ(slot->primaryHitMode, 4);
        EXPECT_EQ(slot->secondaryHitMode, 4);
        EXPECT_EQ(slot->action, 1);
        EXPECT_EQ(slot->inventoryFid, -1);
    }
    int hit_mode = -1;
    bool aimed = true;
    ASSERT_EQ(intface_get_attack(&hit_mode, &aimed), 0);
    EXPECT_EQ(hit_mode, 4);
    EXPECT_FALSE(aimed);
    // The item button shows the released blank, not the disabled background, and the cost label.
    EXPECT_EQ(intface_item_button_image(false)[40 * 188 + 100], 18);
    EXPECT_EQ(intface_item_button_image(true)[40 * 188 + 100], 12);
    intface_toggle_items(false);
    EXPECT_EQ(intface_is_item_right_hand(), 1);
}

TEST_F(Bar, CountersShowSignAndThreeDigitsInTheColourOfTheirThird)
{
    struct Case {
        int hp;
        int max_hp;
        const char* text;
        int color_set;
    };
    const Case cases[] = {
        {42, 100, "+042", 120}, {20, 20, "+020", 0},    {1234, 999, "+999", 0},
        {-5, 20, "-005", 240},  {0, 3, "+000", 120},    {1, 3, "+001", 0},
        {-1, 3, "-001", 240},   {24, 100, "+024", 240}, {25, 100, "+025", 120},
    };
    for (const Case& c : cases) {
        set_stats(c.max_hp, 5);
        obj_dude->data.critter.hp = c.hp;
        intface_update_hit_points(false);
        int color_set = -1;
        EXPECT_EQ(counter(40, &color_set), c.text) << c.hp << "/" << c.max_hp;
        EXPECT_EQ(color_set, c.color_set) << c.hp << "/" << c.max_hp;
    }
    set_stats(20, 7);
    intface_update_ac(false);
    int color_set = -1;
    EXPECT_EQ(counter(75, &color_set), "+007");
    EXPECT_EQ(color_set, 0);
}

TEST_F(Bar, RollingPassesZeroAndGrowsOnTheFarSide)
{
    set_stats(3, 5);
    obj_dude->data.critter.hp = 2;
    intface_update_hit_points(false);
    InputDriver& input = world.map.win->input();
    input.clear_waits();
    uint32_t start = input.now();
    obj_dude->data.critter.hp = -2;
    intface_update_hit_points(true);
    int color_set = -1;
    EXPECT_EQ(counter(40, &color_set), "-002");
    EXPECT_EQ(color_set, 240);
    // Four units of 250 / (4 + 1) ms per frame: three frames a unit, two for the step through zero.
    ASSERT_EQ(input.waits().size(), 11u);
    EXPECT_EQ(input.waits().back(), start + 11 * 50);
    // Without a change nothing rolls.
    input.clear_waits();
    intface_update_hit_points(true);
    EXPECT_TRUE(input.waits().empty());
}

// Scripts can leave the points anywhere in the int range: the roll's delay is worked out without overflow
// and the counters show their clamped ends.
TEST_F(Bar, CountersRollToTheEndsOfTheIntRange)
{
    set_stats(20, 5);
    int color_set = -1;
    const struct {
        int from;
        int to;
        const char* text;
    } cases[] = {{2, INT_MIN, "-999"}, {-2, INT_MAX, "+999"}, {INT_MIN, INT_MAX, "+999"}};
    for (const auto& c : cases) {
        obj_dude->data.critter.hp = c.from;
        intface_update_hit_points(false);
        obj_dude->data.critter.hp = c.to;
        intface_update_hit_points(true);
        EXPECT_EQ(counter(40, &color_set), c.text) << c.from << " to " << c.to;
    }
    dude_proto.critter.data.baseStats[9] = INT_MIN;
    intface_update_ac(false);
    dude_proto.critter.data.baseStats[9] = INT_MAX;
    intface_update_ac(true);
    EXPECT_EQ(counter(75, &color_set), "+999");
}

// The rules reach the bar and the monitor only through what the shell registers: a poison tick takes a hit
// point, tells the bar and prints its message; unregistered, neither the counter nor the monitor hears of it.
TEST_F(Bar, RulesReachTheCountersAndTheMonitorThroughTheRegisteredInterfaces)
{
    ASSERT_TRUE(write_message_file(world.map.objects.master.patch_path(), "english", "game/misc.msg",
                                   message_text({{"3001", "", "You feel the poison"}})));
    ASSERT_TRUE(message_init(&misc_message_file));
    ASSERT_TRUE(message_load(&misc_message_file, "game\\misc.msg"));
    set_stats(30, 5);
    obj_dude->data.critter.hp = 20;
    obj_dude->data.critter.poison = 10;
    intface_update_hit_points(false);
    int color_set = -1;
    const int before = display_start();
    critter_check_poison(obj_dude, nullptr);
    EXPECT_EQ(counter(40, &color_set), "+019");
    EXPECT_EQ((display_start() - before + DISPLAY_LINES) % DISPLAY_LINES, 1);
    const std::string newest = display_line((display_start() + DISPLAY_LINES - 1) % DISPLAY_LINES);
    EXPECT_EQ(newest, "\x95You feel the poison");

    game_bar_register(nullptr);
    game_monitor_register(nullptr);
    const int unheard = display_start();
    critter_check_poison(obj_dude, nullptr);
    game_register_module_hooks();
    EXPECT_EQ(obj_dude->data.critter.hp, 18);
    EXPECT_EQ(counter(40, &color_set), "+019");
    EXPECT_EQ(display_start(), unheard);
    message_exit(&misc_message_file);
}

TEST_F(Bar, ActionPointLights)
{
    auto lit = [](int i) { return static_cast<int>(intface_buffer()[(14 + 2) * 640 + 316 + 9 * i + 2]); };
    struct Case {
        int points;
        int green;
        int red;
    };
    const Case cases[] = {{0, 0, 0}, {3, 3, 0}, {10, 10, 0}, {15, 10, 0}, {-1, 0, 10}};
    for (const Case& c : cases) {
        intface_update_move_points(c.points);
        int green = 0;
        int red = 0;
        for (int i = 0; i < 10; i++) {
            green += lit(i) == BAR_GREEN_LIGHT;
            red += lit(i) == BAR_RED_LIGHT;
        }
        EXPECT_EQ(green, c.green) << c.points;
        EXPECT_EQ(red, c.red) << c.points;
    }
}

TEST_F(Bar, IndicatorStripShowsTheBoxesInTheirOrder)
{
    intface_show();
    pc_flag_on(PC_FLAG_SNEAKING);
    pc_flag_on(PC_FLAG_LEVEL_UP);
    refresh_box_bar_win();
    ASSERT_NE(bar_window, -1);
    Rect rect;
    ASSERT_EQ(win_get_rect(bar_window, &rect), 0);
    EXPECT_EQ(rect.right - rect.left + 1, 254);
    EXPECT_EQ(rect.top, 380 - 21);
    // The first box is shown from its fourth column; the second, whole, starts at x 124 with its frame.
    EXPECT_EQ(win_pixel(bar_window, 0, 18), 8);
    EXPECT_EQ(win_pixel(bar_window, 124, 18), 5);
    EXPECT_EQ(win_pixel(bar_window, 123, 18), 8);

    pc_flag_on(PC_FLAG_ADDICTED);
    refresh_box_bar_win();
    ASSERT_EQ(win_get_rect(bar_window, &rect), 0);
    EXPECT_EQ(rect.right - rect.left + 1, 3 * 127);
    // Each switch answers the wish it replaced.
    EXPECT_TRUE(disable_box_bar_win());
    EXPECT_EQ(bar_window, -1);
    EXPECT_FALSE(enable_box_bar_win());
    EXPECT_NE(bar_window, -1);
    intface_hide();
    EXPECT_EQ(bar_window, -1);
}

TEST_F(Bar, DisablingLeavesTheHandSwapButtonAndSavesItsState)
{
    intface_show();
    intface_toggle_items(false);
    intface_disable();
    EXPECT_FALSE(intface_is_enabled());
    Button* item = VXW_find_button(intface_item_button(), nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->flags & BUTTON_DISABLED, 0);

    DB_FILE* out = db_fopen("bar.sav", "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(intface_save(out), 0);
    db_fclose(out);
    DB_FILE* in = db_fopen("bar.sav", "rb");
    ASSERT_NE(in, nullptr);
    std::vector<uint8_t> bytes(17, 0xFF);
    EXPECT_EQ(db_fread(bytes.data(), 1, 17, in), 16u);
    db_fclose(in);
    bytes.resize(16);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));

    // Loading a state taken disabled leaves the bar disabled after redrawing it.
    intface_enable();
    intface_toggle_items(false);
    in = db_fopen("bar.sav", "rb");
    ASSERT_EQ(intface_load(in), 0);
    db_fclose(in);
    EXPECT_FALSE(intface_is_enabled());
    EXPECT_FALSE(intface_is_hidden());
    EXPECT_EQ(intface_is_item_right_hand(), 1);
    // A cut section is refused.
    out = db_fopen("short.sav", "wb");
    db_fwriteInt32(out, 1);
    db_fclose(out);
    in = db_fopen("short.sav", "rb");
    EXPECT_EQ(intface_load(in), -1);
    db_fclose(in);
}

// A loaded bar is hidden or shown with its window, whichever it was before.
TEST_F(Bar, ALoadedBarHidesOrShowsItsWindow)
{
    for (bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "saved hidden" : "saved shown");
        DB_FILE* out = db_fopen("bar.sav", "wb");
        ASSERT_NE(out, nullptr);
        for (int32_t word : {1, hidden ? 1 : 0, 0, 0}) {
            db_fwriteInt32(out, word);
        }
        db_fclose(out);
        if (hidden) {
            intface_show();
        } else {
            intface_hide();
        }
        DB_FILE* in = db_fopen("bar.sav", "rb");
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(intface_load(in), 0);
        db_fclose(in);
        EXPECT_EQ(intface_is_hidden(), hidden);
        const Window* window = VXW_find(interfaceWindow);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ((window->flags & WIN_HIDDEN) != 0, hidden);
    }
}

TEST_F(Bar, EndTurnWindowOpensDisabledAndItsButtonsSendSpaceAndEnter)
{
    intface_show();
    // The end window's place as the bar shows it out of combat.
    auto place = [] {
        std::vector<unsigned char> pixels;
        for (int y = 38; y <= 96; y++) {
            pixels.insert(pixels.end(), intface_buffer() + y * 640 + 580, intface_buffer() + y * 640 + 638);
        }
        return pixels;
    };
    const std::vector<unsigned char> closed = place();
    InputDriver& input = world.map.win->input();
    input.clear_waits();
    intface_end_window_open(true);
    ASSERT_TRUE(intface_end_window_is_open());
    // Four frames at 10 per second: three waits of 100 ms between them.
    ASSERT_EQ(input.waits().size(), 3u);
    EXPECT_EQ(input.waits()[2] - input.waits()[0], 200u);
    auto corner = [] { return static_cast<int>(intface_buffer()[38 * 640 + 580]); };
    EXPECT_EQ(corner(), BAR_RED_LIGHT);
    std::vector<int> codes = world.map.win->click(600, 380 + 50);
    EXPECT_TRUE(std::find(codes.begin(), codes.end(), ' ') == codes.end());

    intface_end_buttons_enable();
    EXPECT_EQ(corner(), BAR_GREEN_LIGHT);
    codes = world.map.win->click(600, 380 + 50);
    EXPECT_TRUE(std::find(codes.begin(), codes.end(), ' ') != codes.end());
    codes = world.map.win->click(600, 380 + 72);
    EXPECT_TRUE(std::find(codes.begin(), codes.end(), 13) != codes.end());
    intface_disable();
    EXPECT_EQ(corner(), BAR_RED_LIGHT);
    intface_enable();
    intface_end_window_close(false);
    EXPECT_FALSE(intface_end_window_is_open());
    intface_end_buttons_enable();
    EXPECT_NE(corner(), BAR_GREEN_LIGHT);
    // Closed, the window leaves the bar as it was: nothing of it stays drawn after combat.
    EXPECT_TRUE(place() == closed);
    intface_end_window_open(false);
    intface_end_window_close(true);
    EXPECT_TRUE(place() == closed);
}

TEST_F(Bar, ItemButtonShowsTheActiveHandsItemWithItsAction)
{
    Object* torch = nullptr;
    ASSERT_NO_FATAL_FAILURE(hold_torch(&torch));
    const HandSlot* slot = intface_hand(1);
    EXPECT_EQ(obj_from_handle(slot->item), torch);
    EXPECT_FALSE(slot->isWeapon);
    EXPECT_EQ(slot->action, 0);
    EXPECT_EQ(slot->primaryHitMode, 2);
    EXPECT_EQ(slot->inventoryFid, art_id(6, 126, 0, 0, 0));
    // The picture centred on the released image ((188 - 130) / 2, (67 - 21) / 2): its frame, then its face.
    const unsigned char* up = intface_item_button_image(false);
    EXPECT_EQ(up[23 * 188 + 29], 5);
    EXPECT_EQ(up[33 * 188 + 40], 8);
    // The use icon (24 x 14) at the top right, the cost label at the bottom left.
    EXPECT_EQ(up[(7 + 5) * 188 + 181 - 24 + 5], 0 + 37 + 4 * 6);
    EXPECT_EQ(up[(60 - 10) * 188 + 7], 5);
    // A cost above 9 turns both images into the disabled background, the button staying enabled.
    item_set_mp_cost_hook([](Object*, int, bool) { return 10; });
    intface_update_items(false);
    EXPECT_EQ(up[60 * 188 + 100], 9);
    Button* button = VXW_find_button(intface_item_button(), nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->flags & BUTTON_DISABLED, 0);
    item_set_mp_cost_hook(nullptr);
    intface_toggle_items(false);
}

// The bar draws its hands across frames; an item destroyed under a hand (used up, or ended by a script) is
// looked up again at each use, never read from where it was, nor mistaken for what is made next.
TEST_F(Bar, AHandWhoseItemIsDestroyedHoldsNothing)
{
    Object* torch = nullptr;
    ASSERT_NO_FATAL_FAILURE(hold_torch(&torch));
    ASSERT_EQ(obj_from_handle(intface_hand(1)->item), torch);

    ASSERT_EQ(obj_erase_object(torch, nullptr), 0);
    Object* newcomer = nullptr;
    ASSERT_EQ(obj_new(&newcomer, art_id(0, 1, 0, 0, 0), TORCH_PID), 0);
    EXPECT_EQ(obj_from_handle(intface_hand(1)->item), nullptr);
    Object* held = newcomer;
    ASSERT_EQ(intface_get_current_item(&held), 0);
    EXPECT_EQ(held, nullptr);
    // Every use of the hand before the bar reads the player's hands again.
    intface_redraw();
    intface_update_ammo_lights();
    intface_use_item();
    intface_toggle_item_state();
    intface_update_items(false);
    EXPECT_EQ(intface_hand(1)->item, OBJ_HANDLE_NONE);
    item_set_mp_cost_hook(nullptr);
    intface_toggle_items(false);
    ASSERT_EQ(obj_erase_object(newcomer, nullptr), 0);
}

} // namespace
} // namespace drovane::test
