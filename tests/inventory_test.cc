// The inventory screen on the sample data set: its window, the held items taken out and put back, the
// lists with their labels, the stat panel, dragging between the list, the hands, the armour slot and
// containers, reloading by drop, the quantity and timer windows, and the skill panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/rules/combat.h"
#include "game/base/game_shared.h"
#include "game/rules/combat_local.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/shell/gmouse.h"
#include "game/rules/stat.h"
#include "game/screens/automap.h"
#include "game/screens/devivaru.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/sound/moviefx.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/palette.h"
#include "game/world/proto.h"
#include "plib/color/color.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/art_writer.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/pointer_click.h"
#include "support/inventory_screen.h"
#include "support/scratch.h"
#include "support/shell_game.h"
#include "support/shell_sample.h"
#include "support/sample_world.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

std::vector<std::string> printed;

class Inventory : public InventoryScreen {};

TEST_F(Inventory, OpensAtItsPlaceTakesHeldItemsOutAndPutsThemBack)
{
    Object* pistol = give(WORLD_PISTOL_PID);
    Object* vest = give(WORLD_VEST_PID);
    give(WORLD_TONIC_PID, 2);
    ASSERT_NE(pistol, nullptr);
    pistol->flags |= OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND;
    // Armour marked both worn and right hand is the right-hand item; the pistol, a later item, wins the hand.
    vest->flags |= OBJECT_WORN;
    Rect rect{};
    int length = -1;
    Object* left = nullptr;
    Object* right = nullptr;
    Object* worn = nullptr;
    run([&](InputScript& s) {
        s.idle().then([&] {
             win_get_rect(i_wid, &rect);
             length = obj_dude->inventory.length;
             left = i_lhand;
             right = i_rhand;
             worn = i_worn;
         }).code('i');
    });
    EXPECT_EQ(rect.left, 80);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right - rect.left + 1, 499);
    EXPECT_EQ(rect.bottom - rect.top + 1, 377);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(left, pistol);
    EXPECT_EQ(right, pistol);
    EXPECT_EQ(worn, vest);
    // Back with their marks, once each.
    EXPECT_EQ(obj_dude->inventory.length, 3);
    EXPECT_EQ(pistol->flags & (OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND), OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND);
    EXPECT_NE(vest->flags & OBJECT_WORN, 0u);
    EXPECT_EQ(i_lhand, nullptr);
    EXPECT_EQ(i_wid, -1);
    EXPECT_FALSE(inven_is_initialized);

    // An item marked both left hand and worn (a damaged save) comes out and goes back once.
    pistol->flags &= ~(OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND);
    vest->flags = (vest->flags & ~OBJECT_WORN) | OBJECT_WORN | OBJECT_IN_LEFT_HAND;
    Census before = census();
    run([&](InputScript& s) {
        s.idle().then([&] {
            left = i_lhand;
            worn = i_worn;
            length = obj_dude->inventory.length;
        }).code(27);
    });
    EXPECT_EQ(left, vest);
    EXPECT_EQ(worn, nullptr);
    EXPECT_EQ(length, 2);
    Census after = census();
    EXPECT_EQ(after.units, before.units);
    EXPECT_FALSE(after.duplicate);
}

TEST_F(Inventory, ClosingKeys)
{
    for (int code : {int('I'), int('i'), 27}) {
        SCOPED_TRACE(code);
        bool open = false;
        run([&](InputScript& s) { s.idle().then([&] { open = i_wid != -1; }).code(code); });
        EXPECT_TRUE(open);
        EXPECT_EQ(i_wid, -1);
    }
    // A quit request ends it too.
    {
        InputScript steps(driver);
        steps.idle().then([] { game_user_wants_to_quit = 2; }).idle();
        handle_inventory();
        EXPECT_EQ(i_wid, -1);
        game_user_wants_to_quit = 0;
    }
}

TEST_F(Inventory, CombatCostsFourActionPointsToOpen)
{
    // The player's turn of a running fight.
    combat_state = COMBAT_STATE_RUNNING | COMBAT_STATE_PLAYER_INPUT;
    combat_turn_obj = obj_handle(obj_dude);
    obj_dude->data.critter.combat.ap = 3;
    printed.clear();
    display_set_print_hook([](const char* text) { printed.emplace_back(text); });
    bool opened = false;
    {
        InputScript steps(driver);
        steps.then([&] { opened = i_wid != -1; }).code(27);
        handle_inventory();
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(obj_dude->data.critter.combat.ap, 3);
    EXPECT_FALSE(inven_is_initialized);
    EXPECT_EQ(printed, std::vector<std::string>{"You need 4 action points."});

    obj_dude->data.critter.combat.ap = 4;
    run([&](InputScript& s) { s.idle().then([&] { opened = i_wid != -1; }).code(27); });
    EXPECT_TRUE(opened);
    EXPECT_EQ(obj_dude->data.critter.combat.ap, 0);
    display_set_print_hook(nullptr);
}

// A fight in whose player's turn the inventory is opened and closed: the inventory's own stop and start of the
// map's background work and the fight's end each touch the player's idle fidget, and after it the map's next
// screen must have none of the map's processes running behind it, and the map one of each again.
InputDriver* fight_driver = nullptr;
int fight_turns = 0;
bool fight_inventory_opened = false;
void fight_turn(Object* critter)
{
    if (++fight_turns > 40) {
        ADD_FAILURE() << "the fight does not end";
        combat_end();
        return;
    }
    if (critter != obj_dude) {
        return;
    }
    critter->data.critter.combat.ap = 10;
    {
        InputScript steps(*fight_driver);
        steps.idle().then([] { fight_inventory_opened = i_wid != -1; }).code('i');
        handle_inventory();
    }
    combat_end();
}

TEST_F(Inventory, AFightWithTheInventoryOpenedLeavesNothingOfTheMapRunningBehindTheNextScreen)
{
    obj_turn_on(obj_dude, nullptr);
    ASSERT_TRUE(bk_process_active(dude_fidget));
    ASSERT_TRUE(bk_process_active(object_animate));
    static const CombatTestHooks hooks = {
        .delete_critter = nullptr,
        .anim_begin = nullptr,
        .anim_finished = nullptr,
        .turn = fight_turn,
        .player_input = nullptr,
    };
    fight_driver = &driver;
    fight_turns = 0;
    fight_inventory_opened = false;
    combat_set_test_hooks(&hooks);
    combat(nullptr);
    combat_set_test_hooks(nullptr);
    ASSERT_TRUE(fight_inventory_opened);
    ASSERT_FALSE(combat_running());

    const std::vector<std::pair<const char*, std::function<void()>>> screens = {
        {"inventory", [] { handle_inventory(); }},
        {"automap", [] { automap(true, false); }},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.first);
        const std::function<void()>& open = screen.second;
        bool fidget_behind = true;
        bool animate_behind = true;
        ShellGame::run([&](InputScript& s) {
            s.idle().then([&] {
                fidget_behind = bk_process_active(dude_fidget);
                animate_behind = bk_process_active(object_animate);
            }).code(27);
        }, [&] {
            open();
            return 0;
        });
        EXPECT_FALSE(fidget_behind);
        EXPECT_FALSE(animate_behind);
        EXPECT_TRUE(bk_process_active(dude_fidget));
        EXPECT_TRUE(bk_process_active(object_animate));
    }
}

// Row pictures, the quantity labels and the stat panel's rows, read from the window.
TEST_F(Inventory, ListsLabelsAndStatPanelDraw)
{
    give(WORLD_PISTOL_PID);
    give(WORLD_TONIC_PID, 2);
    Object* bullets = give(WORLD_BULLETS_PID, 3);
    ASSERT_NE(bullets, nullptr);
    bullets->data.ammo.quantity = 7;
    std::vector<unsigned char> window;
    int width = 0;
    int ink_row0 = 0;
    int ink_empty_row = 0;
    run([&](InputScript& s) {
        s.idle().idle().then([&] {
            width = win_width(i_wid);
            window.assign(win_get_buf(i_wid), win_get_buf(i_wid) + width * win_height(i_wid));
            unsigned char well = pixel(46 + 2, 35 + 48 * 5 + 2);
            for (int y = 39; y < 79; y++) {
                for (int x = 50; x < 106; x++) {
                    ink_row0 += pixel(x, y) != well;
                }
            }
            for (int y = 39 + 48 * 4; y < 79 + 48 * 4; y++) {
                for (int x = 50; x < 106; x++) {
                    ink_empty_row += pixel(x, y) != well;
                }
            }
        }).code(27);
    });
    EXPECT_GT(ink_row0, 100);
    EXPECT_EQ(ink_empty_row, 0);
    // The labels: no label on the single pistol, "x2" on the tonics, "x47" on three boxes of 20 with 7 in the top.
    ASSERT_EQ(obj_dude->inventory.length, 3);
    auto white_in_cell = [&](int row) {
        int n = 0;
        for (int y = 39 + 48 * row; y < 39 + 48 * row + text_height(); y++) {
            for (int x = 50; x < 80; x++) {
                n += window[y * width + x] == colorTable[0x7FFF];
            }
        }
        return n;
    };
    EXPECT_EQ(white_in_cell(0), 0);
    EXPECT_GT(white_in_cell(1), 0);
    EXPECT_GT(white_in_cell(2), white_in_cell(1));
}

TEST_F(Inventory, QuantityLabelRule)
{
    std::vector<unsigned char> buf(80 * 20);
    Object* tonic = give(WORLD_TONIC_PID, 2);
    Object* bullets = give(WORLD_BULLETS_PID, 3);
    bullets->data.ammo.quantity = 7;
    Object* money = give(WORLD_MONEY_PID, 100000);
    Object* single = give(WORLD_PISTOL_PID);
    text_font(101);
    // The label as text: the widest text of one glyph row cannot be read back, so compare the inked widths
    // of the drawn labels with the widths of the expected texts.
    auto drawn_width = [&](Object* item, int quantity, bool dragged) {
        std::fill(buf.begin(), buf.end(), 0);
        display_inventory_info(item, quantity, buf.data(), 80, dragged);
        int right = -1;
        for (int y = 0; y < 20; y++) {
            for (int x = 0; x < 80; x++) {
                if (buf[y * 80 + x] != 0) {
                    right = std::max(right, x);
                }
            }
        }
        return right + 1;
    };
    auto width_of = [](const char* text) { return text_width(text) - text_spacing(); };
    EXPECT_EQ(drawn_width(tonic, 2, false), width_of("x2"));
    EXPECT_EQ(drawn_width(tonic, 2, true), width_of("x1"));
    EXPECT_EQ(drawn_width(single, 1, false), 0);
    EXPECT_EQ(drawn_width(bullets, 3, false), width_of("x47"));
    EXPECT_EQ(drawn_width(bullets, 3, true), width_of("x40"));
    EXPECT_EQ(drawn_width(bullets, 1, true), width_of("x0"));
    EXPECT_EQ(drawn_width(money, 100000, false), width_of("x99999"));
}

TEST_F(Inventory, DragWieldsWearsAndDropsIntoTheListAgain)
{
    Object* pistol = give(WORLD_PISTOL_PID);
    Object* vest = give(WORLD_VEST_PID);
    give(WORLD_BULLETS_PID, 3);
    give(WORLD_TONIC_PID, 2);
    give(WORLD_MONEY_PID, 120);
    int ac_before = stat_level(obj_dude, 9);
    int ac_open = -1;
    Object* right = nullptr;
    Object* worn = nullptr;
    run([&](InputScript& s) {
        // Row 0 is the pistol: onto the right hand. Then row 0 (now the vest) onto the armour slot.
        drag(s, 70, 55, 280, 310);
        drag(s, 70, 55, 190, 210);
        // The body view turns on the clock.
        s.then([&] { driver.advance(200); }).idle();
        keep_shot(s, "inventory");
        s.then([&] {
             right = i_rhand;
             worn = i_worn;
             ac_open = stat_level(obj_dude, 9);
         }).code(27);
    });
    EXPECT_EQ(right, pistol);
    EXPECT_EQ(worn, vest);
    EXPECT_EQ(ac_open, ac_before + 8);
    EXPECT_NE(pistol->flags & OBJECT_IN_RIGHT_HAND, 0u);
    EXPECT_NE(vest->flags & OBJECT_WORN, 0u);
    EXPECT_EQ(obj_dude->inventory.length, 5);

    // Back out of the slots into the list: the armour's bonus goes with it.
    run([&](InputScript& s) {
        drag(s, 280, 310, 70, 100);
        drag(s, 190, 210, 70, 100);
        s.then([&] {
             right = i_rhand;
             worn = i_worn;
         }).code(27);
    });
    EXPECT_EQ(right, nullptr);
    EXPECT_EQ(worn, nullptr);
    EXPECT_EQ(stat_level(obj_dude, 9), ac_before);
    EXPECT_EQ(count_marked(OBJECT_IN_RIGHT_HAND) + count_marked(OBJECT_WORN), 0);
}

// A quick flick: the pistol pressed in the list, the pointer moved onto the right hand and let go, the press, the
// motion and the release taken in by one read, two or three. The pistol is picked up where the press was given
// and dropped where the release was, so it lands in the hand each time.
TEST_F(Inventory, AQuickDragInOneReadOrMoreReachesTheHand)
{
    for (int reads : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(reads) + " reads");
        Object* pistol = give(WORLD_PISTOL_PID);
        Object* right = nullptr;
        auto press = [this](bool down) { driver.mouse_left_event(down); };
        auto motion = [this] { driver.mouse_move(280 - 70, 310 - 55); };
        run([&](InputScript& s) {
            s.move(kWinX + 70, kWinY + 55).idle();
            if (reads == 1) {
                s.then([&] {
                    press(true);
                    motion();
                    press(false);
                });
            } else if (reads == 2) {
                s.then([&] {
                    press(true);
                    motion();
                }).then([&] { press(false); });
            } else {
                s.then([&] { press(true); }).then(motion).then([&] { press(false); });
            }
            s.idle().idle().idle().then([&] { right = i_rhand; }).code(27);
        });
        EXPECT_EQ(right, pistol);
        EXPECT_NE(pistol->flags & OBJECT_IN_RIGHT_HAND, 0u);
        empty(obj_dude);
    }
}

// Bullets dropped on the pistol load it; a weapon listed above the bullets leaves the list while it loads,
// and the next box still comes from the bullets' own stack, never from the row that moved up (the tonic).
TEST_F(Inventory, AmmunitionDroppedOnAWeaponReloadsIt)
{
    Object* pistol = give(WORLD_PISTOL_PID);
    pistol->data.weapon.ammoQuantity = 0;
    // Two boxes: 5 rounds in the top one, a full 20 in the other.
    Object* bullets = give(WORLD_BULLETS_PID, 2);
    bullets->data.ammo.quantity = 5;
    give(WORLD_TONIC_PID, 1);
    run([&](InputScript& s) {
        drag(s, 70, 55 + 48, 70, 55);
        // The quantity window: both boxes.
        s.code(5000).code(13).idle().code(27);
    });
    // 5 from the emptied box, 7 more from the next to fill the magazine of 12.
    EXPECT_EQ(item_w_curr_ammo(pistol), 12);
    EXPECT_EQ(item_count(obj_dude, pistol), 1);
    EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_BULLETS_PID), 1);
    Object* left = inven_pid_is_carried_ptr(obj_dude, WORLD_BULLETS_PID);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->data.ammo.quantity, 13);
    EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_TONIC_PID), 1);

    // Bullets onto the tonic, not a weapon, change nothing.
    run([&](InputScript& s) { drag(s, 70, 55 + 48 * 2, 70, 55 + 48); s.code(27); });
    EXPECT_EQ(left->data.ammo.quantity, 13);
    EXPECT_EQ(item_w_curr_ammo(pistol), 12);
}

// A full weapon still takes a drop of its ammunition: the quantity window asks for boxes as ever, and the
// reload then stops at the first box with nothing moved.
TEST_F(Inventory, AmmunitionDroppedOnAFullWeaponAsksAndLeavesBothAsTheyWere)
{
    Object* pistol = give(WORLD_PISTOL_PID);
    pistol->data.weapon.ammoQuantity = 12;
    Object* bullets = give(WORLD_BULLETS_PID, 3);
    bool asked = false;
    Object* held = nullptr;
    run([&](InputScript& s) {
        drag(s, kRowX, row_y(0), kLeftX, kHandY);
        s.move(kWinX + kRowX, kWinY + row_y(0)).idle().press(true).idle().move(kWinX + kLeftX, kWinY + kHandY).idle();
        s.press(false).idle().then([&] { asked = win_get_top_win(kWinX + kRowX, kWinY + 100) != i_wid; });
        s.code(5000).code(13).idle().then([&] { held = i_lhand; }).code(27);
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(held, pistol);
    EXPECT_EQ(item_w_curr_ammo(pistol), 12);
    EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_BULLETS_PID), 3);
    EXPECT_EQ(bullets->data.ammo.quantity, 20);
}

TEST_F(Inventory, QuantityWindowKeys)
{
    Object* tonic = give(WORLD_TONIC_PID, 5);
    ASSERT_TRUE(inven_init() == 0);
    struct Case {
        std::vector<int> codes;
        int most;
        int result;
    } cases[] = {
        {{13}, 5, 1},
        {{5000, 13}, 5, 5},
        {{'7', 13, 27}, 5, -1},
        {{'1', '2', '3', '4', 13}, 999, 234},
        {{5000, 13}, 1000, 999},
        {{6000, 6000, 7000, 13}, 5, 2},
        {{7000, 7000, 13}, 5, 1},
        {{'4', 8, '3', 13}, 5, 3},
        {{27}, 5, -1},
    };
    for (const Case& c : cases) {
        InputScript steps(driver);
        steps.codes(c.codes);
        EXPECT_EQ(do_move_timer(INVENTORY_WINDOW_TYPE_MOVE_ITEMS, tonic, c.most), c.result);
    }
    inven_exit();
}

// A number above the stack is refused aloud: the monitor says how many there are, and the next digit
// starts a new number.
TEST_F(Inventory, QuantityWindowSaysWhenTheNumberIsTooLarge)
{
    Object* bullets = give(WORLD_BULLETS_PID, 3);
    ASSERT_TRUE(inven_init() == 0);
    std::vector<std::string> said;
    static std::vector<std::string>* sink = nullptr;
    sink = &said;
    display_set_print_hook([](const char* text) { sink->emplace_back(text); });
    struct Case {
        std::vector<int> codes;
        int result;
        size_t lines;
    } cases[] = {
        {{'0', '1', '2', 13, '2', 13}, 2, 1},
        {{'4', 13, 13, 27}, -1, 2},
        {{'3', 13}, 3, 0},
    };
    for (const Case& c : cases) {
        said.clear();
        InputScript steps(driver);
        steps.codes(c.codes);
        EXPECT_EQ(do_move_timer(INVENTORY_WINDOW_TYPE_MOVE_ITEMS, bullets, 3), c.result);
        ASSERT_EQ(said.size(), c.lines);
        for (const std::string& line : said) {
            EXPECT_NE(line.find('3'), std::string::npos) << line;
        }
    }
    display_set_print_hook(nullptr);
    inven_exit();
}

TEST_F(Inventory, TimerWindowKeysAndDigits)
{
    struct Case {
        std::vector<int> codes;
        int result;
    } cases[] = {
        {{13}, 60},
        {{7000, 7000, 7000, 7000, 7000, 13}, 10},
        {{7000, 7000, 7000, 7000, 7000, 7000, 13}, 10},
        {{5000, 6000, 13}, 180},
        {{5000, 7000, 6000, 6000, 13}, 180},
        {{27}, -1},
    };
    for (const Case& c : cases) {
        InputScript steps(driver);
        steps.codes(c.codes);
        EXPECT_EQ(inven_set_timer(nullptr), c.result);
        EXPECT_FALSE(inven_is_initialized);
    }
}

// Both windows stand at (140, 80); Done's button at (98, 128) and Cancel's at (148, 128) in them, 15 by 16.
TEST_F(Inventory, DoneAndCancelButtonsAnswerInBothWindows)
{
    Object* tonic = give(WORLD_TONIC_PID, 5);
    ASSERT_TRUE(inven_init() == 0);
    constexpr int kDoneX = 140 + 98 + 7, kCancelX = 140 + 148 + 7, kButtonY = 80 + 128 + 8;
    struct Case {
        int mode;
        int x;
        int result;
    } cases[] = {
        {INVENTORY_WINDOW_TYPE_MOVE_ITEMS, kDoneX, 5},
        {INVENTORY_WINDOW_TYPE_MOVE_ITEMS, kCancelX, -1},
        {INVENTORY_WINDOW_TYPE_SET_TIMER, kDoneX, 180},
        {INVENTORY_WINDOW_TYPE_SET_TIMER, kCancelX, -1},
    };
    for (const Case& c : cases) {
        InputScript steps(driver);
        // All (or the longest time) first, so Done answers with something other than the start value.
        steps.code(5000).idle().click(c.x, kButtonY).idle();
        int result = c.mode == INVENTORY_WINDOW_TYPE_MOVE_ITEMS ? do_move_timer(c.mode, tonic, 5)
                                                                 : inven_set_timer(nullptr);
        EXPECT_EQ(result, c.result) << c.mode << " " << c.x;
        // Answered by the click, not by the Escape a finished script queues.
        EXPECT_EQ(steps.overruns(), 0) << c.mode << " " << c.x;
    }
    inven_exit();
}

// "+" counts a click once, however slow the pass that reads its release, and a held "+" still repeats. The
// press comes as the platform takes it in, with its event, while a pass reads the mouse.
TEST_F(Inventory, QuantityPlusCountsAQuickClickOnceOnASlowFrame)
{
    Object* tonic = give(WORLD_TONIC_PID, 5);
    ASSERT_TRUE(inven_init() == 0);
    constexpr int kPlusX = 140 + 200 + 8, kPlusY = 80 + 46 + 6;
    struct Case {
        const char* what;
        std::vector<uint32_t> held; // ms passing in each pass while the button is down
        int result;
    } cases[] = {
        {"a 0.15 s click read across a 0.3 s frame", {300}, 2},
        {"a 0.15 s click over passes of 50 ms", {50, 50, 50}, 2},
        {"a hold of 0.7 s", {100, 100, 100, 100, 100, 100, 100}, 4},
    };
    for (const Case& c : cases) {
        InputScript steps(driver);
        steps.move(kPlusX, kPlusY).idle().then([this] { driver.mouse_left_event(true); });
        for (size_t i = 0; i + 1 < c.held.size(); i++) {
            uint32_t ms = c.held[i];
            steps.then([this, ms] { driver.advance(ms); });
        }
        uint32_t last = c.held.back();
        steps.then([this, last] {
            driver.advance(last / 2);
            driver.mouse_left_event(false);
            driver.advance(last - last / 2);
        });
        steps.idle().idle().code(13);
        EXPECT_EQ(do_move_timer(INVENTORY_WINDOW_TYPE_MOVE_ITEMS, tonic, 5), c.result) << c.what;
        EXPECT_EQ(steps.overruns(), 0) << c.what;
    }
    inven_exit();
}

// Three boxes held in both hands as one stack: the screen takes one box into the hands. Dropping from the
// list drops the others and leaves them unmarked; dropping from a hand or dragging a hand to the list
// empties both hands. Every box is in one place afterwards and at most one object carries the hand marks.
TEST_F(Inventory, AnItemHeldInBothHandsLeavesBothHands)
{
    struct Case {
        const char* what;
        std::function<void(InputScript&)> act;
        int carried;
        int held;
    } cases[] = {
        {"menu drop from the list", [&](InputScript& s) { toggle_hand(s); menu(s, kRowX, row_y(0), 1); s.code(13).idle(); }, 2, 1},
        {"menu drop from the left hand", [&](InputScript& s) { toggle_hand(s); menu(s, kLeftX, kHandY, 1); }, 2, 0},
        {"right hand dragged to the list", [&](InputScript& s) { drag(s, kRightX, kHandY, kRowX, row_y(2)); }, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        empty(obj_dude);
        std::vector<Object*> earlier;
        for (Object* object = obj_find_first_at(obj_dude->elevation); object != nullptr; object = obj_find_next_at()) {
            if (object->pid == WORLD_BULLETS_PID && object->owner == nullptr) {
                earlier.push_back(object);
            }
        }
        for (Object* object : earlier) {
            obj_erase_object(object, nullptr);
        }
        Object* bullets = give(WORLD_BULLETS_PID, 3);
        ASSERT_NE(bullets, nullptr);
        bullets->flags |= OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND;
        Census start = census();
        bool both = false;
        run([&](InputScript& s) {
            s.then([&] { both = i_lhand != nullptr && i_lhand == i_rhand; });
            c.act(s);
            s.code(27);
        });
        EXPECT_TRUE(both);
        EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_BULLETS_PID), c.carried);
        EXPECT_EQ(count_marked(OBJECT_IN_LEFT_HAND) + count_marked(OBJECT_IN_RIGHT_HAND), 2 * c.held);
        EXPECT_EQ(count_marked(OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND), c.held);
        Census now = census();
        EXPECT_EQ(now.units, start.units);
        EXPECT_FALSE(now.duplicate);
        for (Object* object = obj_find_first_at(obj_dude->elevation); object != nullptr; object = obj_find_next_at()) {
            if (object->pid == WORLD_BULLETS_PID && object->owner == nullptr) {
                EXPECT_EQ(object->flags & (OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND), 0u);
                EXPECT_EQ(object->tile, obj_dude->tile);
            }
        }
    }
}

// An item held in both hands, pushed out of one hand by an item dragged from the list, leaves the other too:
// dropped from the list afterwards it lies on the ground only, not also in the hand it seemed to stay in.
TEST_F(Inventory, AnItemPushedOutOfOneHandLeavesBoth)
{
    Object* bullets = give(WORLD_BULLETS_PID);
    ASSERT_NE(bullets, nullptr);
    bullets->flags |= OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND;
    Object* tonic = give(WORLD_TONIC_PID);
    ASSERT_NE(tonic, nullptr);
    Census start = census();
    Object* right = bullets;
    run([&](InputScript& s) {
        // The tonic, alone in the list, onto the left hand; the bullets come back to the list's first row.
        drag(s, kRowX, row_y(0), kLeftX, kHandY);
        s.then([&] { right = i_rhand; });
        toggle_hand(s);
        menu(s, kRowX, row_y(0), 1);
        s.code(27);
    });
    EXPECT_EQ(right, nullptr);
    EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_BULLETS_PID), 0);
    EXPECT_EQ(inven_left_hand(obj_dude), tonic);
    EXPECT_EQ(inven_right_hand(obj_dude), nullptr);
    EXPECT_EQ(bullets->owner, nullptr);
    EXPECT_EQ(bullets->tile, obj_dude->tile);
    EXPECT_EQ(bullets->flags & (OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND), 0u);
    Census now = census();
    EXPECT_EQ(now.units, start.units);
    EXPECT_FALSE(now.duplicate);
}

TEST_F(Inventory, ScreenActionsKeepEveryItemInOnePlace)
{
    give(WORLD_PISTOL_PID);
    give(WORLD_BULLETS_PID, 2);
    give(WORLD_VEST_PID);
    give(WORLD_TONIC_PID, 3);
    Object* chest = give(kChestPid);
    ASSERT_NE(chest, nullptr);
    give(WORLD_MONEY_PID, 1, chest);
    Census start = census();
    std::mt19937 random(47);
    // Drop places: list rows, both hands, the armour slot, the body picture, and empty panel.
    const int places[][2] = {{70, 55}, {70, 103}, {70, 151}, {70, 199}, {200, 310}, {290, 310},
                             {190, 210}, {200, 80}, {400, 300}};
    for (int round = 0; round < 6; round++) {
        run([&](InputScript& s) {
            for (int i = 0; i < 5; i++) {
                const int* from = places[random() % std::size(places)];
                const int* to = places[random() % std::size(places)];
                drag(s, from[0], from[1], to[0], to[1]);
                // A quantity window that opens takes its first answer.
                s.code(13).idle();
                if (random() % 3 == 0) {
                    s.code(336).idle();
                }
            }
            s.code(27);
        });
        Census now = census();
        ASSERT_EQ(now.units, start.units) << "round " << round;
        ASSERT_EQ(now.weight, start.weight) << "round " << round;
        ASSERT_FALSE(now.duplicate);
    }
}


// ---- the loot and steal screen ----

class Loot : public Inventory {
protected:
    // A container item lying beside the player (single-frame art: never closed).
    Object* box()
    {
        Object* item = nullptr;
        if (obj_pid_new(&item, kChestPid) == -1) {
            return nullptr;
        }
        obj_disconnect(item, nullptr);
        obj_connect(item, obj_dude->tile + 1, obj_dude->elevation, nullptr);
        return item;
    }
    Object* find(int id)
    {
        for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
            if (object->id == id) {
                return object;
            }
        }
        return nullptr;
    }
    int loot(Object* target, const std::function<void(InputScript&)>& script, bool steal = false)
    {
        InputScript steps(driver);
        script(steps);
        int result = steal ? inven_steal_container(obj_dude, target) : loot_container(obj_dude, target);
        EXPECT_EQ(steps.overruns(), 0);
        return result;
    }
};

TEST_F(Loot, TakeAllAndDragsBetweenTheLists)
{
    Object* chest = box();
    ASSERT_NE(chest, nullptr);
    give(WORLD_BULLETS_PID, 2, chest);
    give(WORLD_VEST_PID, 1, chest);
    Object* tonic = give(WORLD_TONIC_PID);
    Census before = census();
    Rect rect{};
    loot(chest, [&](InputScript& s) {
        s.idle().then([&] { win_get_rect(i_wid, &rect); });
        // The tonic over to the chest, the vest (row 1) back to the player.
        drag(s, 70, 55, 450, 55);
        drag(s, 450, 55 + 48, 70, 55);
        s.code(27);
    });
    EXPECT_EQ(rect.right - rect.left + 1, 537);
    EXPECT_EQ(item_count(chest, tonic), 1);
    EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_VEST_PID), 1);
    EXPECT_EQ(census().units, before.units);

    // "a" does nothing; "A" takes everything.
    loot(chest, [&](InputScript& s) { s.idle().code('a').idle().code('A').idle().code(27); });
    EXPECT_EQ(chest->inventory.length, 0);
    EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_BULLETS_PID), 2);
    EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_TONIC_PID), 1);
    EXPECT_EQ(census().units, before.units);
}

// The screen draws both figures as it opens, however soon after another screen turned the player's: the pace of
// the turning is no reason to leave a box empty.
TEST_F(Loot, BothFiguresAreDrawnAsTheScreenOpens)
{
    Object* chest = box();
    ASSERT_NE(chest, nullptr);
    // The figure boxes: the player's, then the container's, 60 x 100 each.
    const int boxes[2][2] = {{176, 37}, {297, 37}};
    std::vector<uint8_t> drawn[2][2];
    for (int round = 0; round < 2; round++) {
        loot(chest, [&](InputScript& s) {
            s.then([&] {
                const unsigned char* buf = win_get_buf(i_wid);
                int width = win_width(i_wid);
                for (int b = 0; b < 2; b++) {
                    for (int row = 0; row < 100; row++) {
                        const unsigned char* line = buf + (boxes[b][1] + row) * width + boxes[b][0];
                        drawn[round][b].insert(drawn[round][b].end(), line, line + 60);
                    }
                }
            }).code(27);
        });
    }
    // The first screen drew the figures; the one opened right after it draws the same.
    for (int b = 0; b < 2; b++) {
        SCOPED_TRACE(b);
        EXPECT_GT(std::set<uint8_t>(drawn[0][b].begin(), drawn[0][b].end()).size(), 2u);
        EXPECT_TRUE(drawn[1][b] == drawn[0][b]);
    }
}

TEST_F(Loot, TakeAllRefusedBeyondTheCarryWeight)
{
    Object* chest = box();
    int room = stat_level(obj_dude, 12) - item_total_weight(obj_dude);
    // Vests of weight 8 until the chest holds more than the player can still carry.
    give(WORLD_VEST_PID, room / 8 + 1, chest);
    int boxes = 0;
    loot(chest, [&](InputScript& s) {
        s.idle().code('A').then([&] { boxes = win_get_top_win(169 + 10, 117 + 10) != i_wid; }).code(27).idle()
            .code(27);
    });
    EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_VEST_PID), 0);
    EXPECT_EQ(inven_pid_quantity_carried(chest, WORLD_VEST_PID), room / 8 + 1);
}

// A pickpocket's victim keeps what it holds and wears out of reach; both come back marked.
TEST_F(Loot, StealingHidesHeldAndWornItems)
{
    Object* guard = find(WORLD_GUARD_ID);
    ASSERT_NE(guard, nullptr);
    while (guard->inventory.length > 0) {
        Object* item = guard->inventory.items[0].item;
        item_remove_mult(guard, item, guard->inventory.items[0].quantity);
        obj_erase_object(item, nullptr);
    }
    Object* pistol = give(WORLD_PISTOL_PID, 1, guard);
    Object* vest = give(WORLD_VEST_PID, 1, guard);
    give(WORLD_TONIC_PID, 1, guard);
    pistol->flags |= OBJECT_IN_RIGHT_HAND;
    vest->flags |= OBJECT_WORN;
    int shown = -1;
    loot(guard, [&](InputScript& s) { s.idle().then([&] { shown = target_pud->length; }).code(27); }, true);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(guard->inventory.length, 3);
    EXPECT_NE(pistol->flags & OBJECT_IN_RIGHT_HAND, 0u);
    EXPECT_NE(vest->flags & OBJECT_WORN, 0u);
    EXPECT_EQ(gIsSteal, 0);
    EXPECT_EQ(inven_steal_container(obj_dude, obj_dude), -1);
}

// Each item taken from a live critter is a steal roll. Unseen, every move pays 10 more experience than the one
// before once the screen closes; seen, the screen ends at once and nothing moves or pays. The rolls are fixed by
// the skills: a thief of 95% against a victim who notices nothing, one of 0% against a watchful victim.
TEST_F(Loot, StealingRollsEachMoveAndBeingCaughtEndsTheScreen)
{
    Object* guard = find(WORLD_GUARD_ID);
    ASSERT_NE(guard, nullptr);
    Proto* guard_proto = nullptr;
    ASSERT_EQ(proto_ptr(guard->pid, &guard_proto), 0);
    const int guard_points = guard_proto->critter.data.skills[SKILL_STEAL];
    const int player_points = pc_proto.data.skills[SKILL_STEAL];
    struct Case {
        const char* name;
        int thief_points;
        int victim_points;
        bool caught;
    } cases[] = {{"unseen", 100, -300, false}, {"caught", -300, 150, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (guard->inventory.length > 0) {
            Object* item = guard->inventory.items[0].item;
            item_remove_mult(guard, item, guard->inventory.items[0].quantity);
            obj_erase_object(item, nullptr);
        }
        while (obj_dude->inventory.length > 0) {
            Object* item = obj_dude->inventory.items[0].item;
            item_remove_mult(obj_dude, item, obj_dude->inventory.items[0].quantity);
            obj_erase_object(item, nullptr);
        }
        give(WORLD_TONIC_PID, 1, guard);
        give(WORLD_VEST_PID, 1, guard);
        guard_proto->critter.data.skills[SKILL_STEAL] = c.victim_points;
        pc_proto.data.skills[SKILL_STEAL] = c.thief_points;
        roll_set_seed(4711);
        int experience = stat_pc_get(PC_STAT_EXPERIENCE);
        bool second_drag = false;
        InputScript steps(driver);
        steps.idle();
        drag(steps, 450, 55, 70, 55);
        steps.then([&] { second_drag = true; });
        drag(steps, 450, 55, 70, 55);
        steps.code(27);
        EXPECT_EQ(inven_steal_container(obj_dude, guard), 0);
        EXPECT_EQ(i_wid, -1);
        if (c.caught) {
            EXPECT_FALSE(second_drag) << "the screen stays open after the thief is seen";
            EXPECT_EQ(guard->inventory.length, 2);
            EXPECT_EQ(obj_dude->inventory.length, 0);
            EXPECT_EQ(stat_pc_get(PC_STAT_EXPERIENCE), experience);
        } else {
            EXPECT_EQ(steps.overruns(), 0);
            EXPECT_EQ(guard->inventory.length, 0);
            EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_TONIC_PID), 1);
            EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_VEST_PID), 1);
            EXPECT_EQ(stat_pc_get(PC_STAT_EXPERIENCE), experience + 10 + 20);
        }
    }
    guard_proto->critter.data.skills[SKILL_STEAL] = guard_points;
    pc_proto.data.skills[SKILL_STEAL] = player_points;
}

// A dead critter is looted like a container, what it wore included: Take All empties it.
TEST_F(Loot, ADeadCrittersBodyIsLootedWithTakeAll)
{
    Object* raider = find(WORLD_RAIDER_ID);
    ASSERT_NE(raider, nullptr);
    while (raider->inventory.length > 0) {
        Object* item = raider->inventory.items[0].item;
        item_remove_mult(raider, item, raider->inventory.items[0].quantity);
        obj_erase_object(item, nullptr);
    }
    give(WORLD_TONIC_PID, 2, raider);
    Object* vest = give(WORLD_VEST_PID, 1, raider);
    ASSERT_NE(vest, nullptr);
    vest->flags |= OBJECT_WORN;
    critter_kill(raider, -1, false);
    ASSERT_TRUE(critter_is_dead(raider));
    int listed = -1;
    loot(raider, [&](InputScript& s) {
        s.idle().then([&] { listed = target_pud->length; }).code('A').idle().code(27);
    });
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(raider->inventory.length, 0);
    EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_TONIC_PID), 2);
    EXPECT_EQ(item_count(obj_dude, vest), 1);
    EXPECT_EQ(obj_dude->inventory.length, 2);
}

// The bodies on a looted critter's hexagon, dead or knocked out, are paged through with Page Up and Page Down
// (and the two buttons giving those codes), wrapping at both ends; a standing critter there is no body. Each
// body shown becomes the whole target side from its first row, and the target list shows its items.
TEST_F(Loot, PageKeysStepThroughTheBodiesOnTheHexagon)
{
    Object* raider = find(WORLD_RAIDER_ID);
    ASSERT_NE(raider, nullptr);
    std::vector<Object*> critters = {raider};
    for (int i = 0; i < 3; i++) {
        Object* critter = nullptr;
        ASSERT_EQ(obj_pid_new(&critter, raider->pid), 0);
        ASSERT_EQ(obj_move_to_tile(critter, raider->tile, raider->elevation, nullptr), 0);
        critters.push_back(critter);
    }
    // Bodies holding one, two and eight entries (more than the rows, to scroll); the last critter stands.
    const int pids[] = {WORLD_TONIC_PID, WORLD_VEST_PID, WORLD_BULLETS_PID, WORLD_PISTOL_PID, WORLD_MONEY_PID,
                        WORLD_FLARE_PID, kChestPid, WORLD_LAMP_PID};
    const int entries[] = {1, 2, 8, 1};
    for (size_t i = 0; i < critters.size(); i++) {
        empty(critters[i]);
        for (int k = 0; k < entries[i]; k++) {
            ASSERT_NE(give(pids[k], 1, critters[i]), nullptr);
        }
    }
    critter_kill(critters[0], -1, false);
    critter_kill(critters[2], -1, false);
    critters[1]->data.critter.combat.results |= 0x01;
    Object* standing = critters[3];
    // The target list's column as drawn.
    auto column = [] {
        std::vector<unsigned char> pixels;
        for (int y = 35; y < 35 + 48 * inven_cur_disp; y++) {
            for (int x = 424; x < 488; x++) {
                pixels.push_back(pixel(x, y));
            }
        }
        return pixels;
    };
    struct Seen {
        Object* body;
        bool whole_side;
        int first;
        std::vector<unsigned char> list;
    };
    std::vector<Seen> seen;
    auto note = [&] {
        Object* body = target_stack[0];
        seen.push_back({body, target_curr_stack == 0 && target_pud == &body->inventory,
                        target_stack_offset[0], column()});
    };
    auto button = [](int x, int y) {
        return [x, y](InputScript& s) {
            s.then([x, y] {
                Rect rect{};
                win_get_rect(i_wid, &rect);
                mouse_set_position(rect.left + x, rect.top + y);
            });
            s.idle().press(true).press(false).idle();
        };
    };
    auto key = [](int code) { return [code](InputScript& s) { s.code(code).idle(); }; };
    // Steps from the raider, with the index in the screen's order (0 the raider) each should show.
    struct Step {
        const char* what;
        std::function<void(InputScript&)> press;
        int shown;
    } steps[] = {
        {"next", key(337), 1},
        {"next", key(337), 2},
        {"next wraps to the first", key(337), 0},
        {"previous wraps to the last", key(329), 2},
        {"previous button", button(307 + 10, 149 + 9), 1},
        {"next button", button(327 + 10, 149 + 9), 2},
        {"previous", key(329), 1},
    };
    loot(raider, [&](InputScript& s) {
        s.idle().then(note);
        for (const Step& step : steps) {
            step.press(s);
            s.then(note);
        }
        s.code(27);
    });
    ASSERT_EQ(seen.size(), std::size(steps) + 1);
    EXPECT_EQ(seen[0].body, raider);
    // The order is the map's: the bodies met by the first two presses name it.
    std::vector<Object*> order = {raider, seen[1].body, seen[2].body};
    std::vector<Object*> sorted = order;
    std::vector<Object*> bodies = {critters[0], critters[1], critters[2]};
    std::sort(sorted.begin(), sorted.end());
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(sorted, bodies) << "every body once, and no standing critter";
    for (size_t i = 0; i < std::size(steps); i++) {
        SCOPED_TRACE(testing::Message() << "step " << i << ": " << steps[i].what);
        const Seen& now = seen[i + 1];
        EXPECT_EQ(now.body, order[steps[i].shown]);
        EXPECT_NE(now.body, standing);
        EXPECT_TRUE(now.whole_side);
        EXPECT_EQ(now.first, 0);
    }
    // The list drawn is the body's: the same body draws the same column, bodies holding other items another.
    for (size_t i = 0; i < seen.size(); i++) {
        for (size_t j = i + 1; j < seen.size(); j++) {
            EXPECT_EQ(seen[i].list == seen[j].list, seen[i].body == seen[j].body) << i << " and " << j;
        }
    }

    // Scrolled down the eight-entry body, the next body starts from its first row.
    std::vector<int> firsts;
    auto first_row = [&] { firsts.push_back(target_stack_offset[0]); };
    Object* big = critters[2];
    loot(big, [&](InputScript& s) {
        s.idle().code(401).idle().then(first_row).code(337).idle().then(first_row).code(27);
    });
    EXPECT_EQ(firsts, (std::vector<int>{1, 0}));

    // A body alone on its hexagon has nothing to page to.
    Object* alone = critters[1];
    ASSERT_EQ(obj_move_to_tile(alone, raider->tile + 2, raider->elevation, nullptr), 0);
    std::vector<Object*> shown;
    loot(alone, [&](InputScript& s) {
        s.idle().code(337).idle().then([&] { shown.push_back(target_stack[0]); }).code(329).idle().then([&] {
            shown.push_back(target_stack[0]);
        }).code(27);
    });
    EXPECT_EQ(shown, (std::vector<Object*>{alone, alone}));
}

// A container opened in either list (Use in the action menu) is left by that side's body picture: 2500 for the
// player's list, 2501 for the looted one's.
TEST_F(Loot, BodyPicturesLeaveOpenedContainers)
{
    Object* chest = box();
    ASSERT_NE(chest, nullptr);
    Object* inner = give(kChestPid, 1, chest);
    Object* mine = give(kChestPid);
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(give(WORLD_TONIC_PID, 1, inner), nullptr);
    ASSERT_NE(give(WORLD_VEST_PID, 1, mine), nullptr);
    struct Case {
        const char* side;
        int x;
        int leave;
    } cases[] = {{"player", kRowX, INVEN_PLAYER_BODY}, {"target", 450, INVEN_TARGET_BODY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        bool target = c.leave == INVEN_TARGET_BODY;
        Object* opened = target ? inner : mine;
        bool inside = false;
        bool left = false;
        loot(chest, [&](InputScript& s) {
            s.idle();
            toggle_hand(s);
            menu(s, c.x, row_y(0), 1);
            s.then([&] {
                inside = target ? target_curr_stack == 1 && target_pud == &opened->inventory
                                : curr_stack == 1 && pud == &opened->inventory;
            });
            s.code(c.leave).idle().then([&] {
                left = target ? target_curr_stack == 0 && target_pud == &chest->inventory
                              : curr_stack == 0 && pud == &obj_dude->inventory;
            });
            s.code(27);
        });
        EXPECT_TRUE(inside);
        EXPECT_TRUE(left);
    }
}

// ---- the action menu and the use-item-on screen ----

TEST_F(Inventory, ClickWithTheExamineHandWritesTheTextArea)
{
    give(WORLD_PISTOL_PID);
    int ink = 0;
    run([&](InputScript& s) {
        // The right button turns the arrow into the examine hand; a click on row 0 examines the pistol.
        s.then([&] { driver.mouse_right(true); }).idle().then([&] { driver.mouse_right(false); }).idle();
        s.move(kWinX + 70, kWinY + 55).idle().press(true).idle().press(false).idle().idle();
        s.then([&] {
            for (int y = 44; y < 44 + 188; y++) {
                for (int x = 297; x < 297 + 152; x++) {
                    ink += pixel(x, y) == colorTable[992];
                }
            }
        }).code(27);
    });
    EXPECT_GT(ink, 50);
}

TEST_F(Inventory, HeldButtonOpensTheMenuAndDropsFromAStack)
{
    give(WORLD_TONIC_PID, 10);
    int menu_entries = 0;
    run([&](InputScript& s) {
        s.then([&] { driver.mouse_right(true); }).idle().then([&] { driver.mouse_right(false); }).idle();
        s.move(kWinX + 70, kWinY + 55).idle().press(true).idle();
        // Held past the repeat time: the menu opens (look, use, drop, cancel for a drug).
        s.then([&] { driver.advance(300); }).idle().idle();
        s.then([&] { menu_entries = gmouse_3d_menu_count(); });
        // Down two entries (more than 10 pixels each) to drop, and release; the quantity window asks: 3.
        s.then([&] { mouse_set_position(kWinX + 70, kWinY + 55 + 11); }).idle();
        s.then([&] { mouse_set_position(kWinX + 70, kWinY + 55 + 22); }).idle();
        s.press(false).idle().code('3').code(13).idle().code(27);
    });
    EXPECT_EQ(menu_entries, 4);
    EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_TONIC_PID), 7);
    int on_ground = 0;
    for (Object* object = obj_find_first_at(obj_dude->elevation); object != nullptr; object = obj_find_next_at()) {
        on_ground += object->pid == WORLD_TONIC_PID && object->owner == nullptr ? 1 : 0;
    }
    EXPECT_EQ(on_ground, 3);
}

// The wheel scrolls the player's list a row a notch while the pointer is over it, within its ends; elsewhere
// in the window it does nothing.
TEST_F(Inventory, TheWheelScrollsTheListOnlyOverIt)
{
    for (int pid : {WORLD_PISTOL_PID, WORLD_VEST_PID, WORLD_BULLETS_PID, WORLD_TONIC_PID, WORLD_MONEY_PID,
                    WORLD_FLARE_PID, kChestPid, WORLD_LAMP_PID}) {
        ASSERT_NE(give(pid), nullptr) << pid;
    }
    ASSERT_EQ(obj_dude->inventory.length, 8);
    std::vector<int> firsts;
    auto note = [&] { firsts.push_back(inven_stack_offset[curr_stack]); };
    auto notch = [&](int y) { return [this, y] { driver.wheel(0, y); }; };
    run([&](InputScript& s) {
        s.move(kWinX + 70, kWinY + 100).idle();
        s.then(notch(-1)).idle().then(note).then(notch(-1)).idle().then(note);
        // Past the end: 8 entries, 6 rows.
        s.then(notch(-1)).idle().then(note).then(notch(1)).idle().then(note);
        // Over the stat panel.
        s.move(kWinX + 350, kWinY + 100).idle().then(notch(1)).idle().then(note).code(27);
    });
    EXPECT_EQ(firsts, (std::vector<int>{1, 2, 2, 1, 1}));
}

TEST_F(Inventory, UseItemOnScreenScrollsAndClosesAfterOneUse)
{
    for (int i = 0; i < 10; i++) {
        give(i % 2 == 0 ? WORLD_TONIC_PID : WORLD_PISTOL_PID);
    }
    // Ten entries of one each, as separate slots.
    ASSERT_GE(obj_dude->inventory.length, 2);
    int entries = obj_dude->inventory.length;
    std::vector<int> firsts;
    auto note = [&] { firsts.push_back(inven_stack_offset[curr_stack]); };
    InputScript steps(driver);
    steps.idle().code(KEY_CODE_END).idle().then(note).code(KEY_CODE_HOME).idle().then(note).code(KEY_CODE_DOWN)
        .idle().code(KEY_CODE_DOWN).idle().then(note).code(KEY_CODE_PAGE_UP).idle().then(note).code(27);
    use_inventory_on(obj_dude);
    std::vector<int> expected = {std::max(entries - 6, 0), 0, std::min(2, std::max(entries - 6, 0)), 0};
    EXPECT_EQ(firsts, expected);
}

// Up and Down move the player's list one row, within its ends (eight entries, six rows).
TEST_F(Inventory, UpAndDownScrollTheListOneRow)
{
    for (int pid : {WORLD_PISTOL_PID, WORLD_VEST_PID, WORLD_BULLETS_PID, WORLD_TONIC_PID, WORLD_MONEY_PID,
                    WORLD_FLARE_PID, kChestPid, WORLD_LAMP_PID}) {
        ASSERT_NE(give(pid), nullptr) << pid;
    }
    ASSERT_EQ(obj_dude->inventory.length, 8);
    const int keys[] = {336, 336, 336, 328, 328, 328};
    std::vector<int> firsts;
    run([&](InputScript& s) {
        for (int key : keys) {
            s.code(key).idle().then([&] { firsts.push_back(inven_stack_offset[curr_stack]); });
        }
        s.code(27);
    });
    EXPECT_EQ(firsts, (std::vector<int>{1, 2, 2, 1, 0, 0}));
}

// The use-item-on screen's list keys over eight entries and six rows, each row a key and the first row after
// it; then a container opened from the action menu is left by its body picture's code.
TEST_F(Inventory, UseItemOnScreenListKeysAndLeavingAContainer)
{
    Object* box = nullptr;
    for (int pid : {kChestPid, WORLD_PISTOL_PID, WORLD_VEST_PID, WORLD_BULLETS_PID, WORLD_TONIC_PID,
                    WORLD_MONEY_PID, WORLD_FLARE_PID, WORLD_LAMP_PID}) {
        Object* item = give(pid);
        ASSERT_NE(item, nullptr) << pid;
        if (pid == kChestPid) {
            box = item;
        }
    }
    ASSERT_NE(give(WORLD_TONIC_PID, 1, box), nullptr);
    ASSERT_EQ(obj_dude->inventory.length, 8);
    struct Case {
        int key;
        int first;
    } cases[] = {
        {337, 2},  // Page Down: six on, held at the last first row
        {337, 2},
        {328, 1},  // Up
        {328, 0},
        {328, 0},
        {336, 1},  // Down
        {337, 2},  // Page Down from row 1
        {329, 0},  // Page Up
        {335, 2},  // End
        {327, 0},  // Home
    };
    std::vector<int> firsts;
    bool inside = false;
    bool left = false;
    int rows = 0;
    InputScript steps(driver);
    steps.idle().then([&] { rows = inven_cur_disp; });
    for (const Case& c : cases) {
        steps.code(c.key).idle().then([&] { firsts.push_back(inven_stack_offset[curr_stack]); });
    }
    int row = -1;
    for (int i = 0; i < obj_dude->inventory.length; i++) {
        if (obj_dude->inventory.items[i].item == box) {
            row = i;
        }
    }
    ASSERT_GE(row, 0);
    ASSERT_LT(row, 6);
    // Use (the menu's second entry) opens the box as a level of the list; 2500 leaves it.
    toggle_hand(steps);
    menu(steps, kRowX, row_y(row), 1);
    steps.then([&] { inside = curr_stack == 1 && pud == &box->inventory; });
    steps.code(INVEN_PLAYER_BODY).idle().then([&] { left = curr_stack == 0 && pud == &obj_dude->inventory; });
    steps.code(27);
    use_inventory_on(obj_dude);
    EXPECT_EQ(steps.overruns(), 0);
    EXPECT_EQ(rows, 6);
    ASSERT_EQ(firsts.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); i++) {
        EXPECT_EQ(firsts[i], cases[i].first) << "step " << i << ", key " << cases[i].key;
    }
    EXPECT_TRUE(inside);
    EXPECT_TRUE(left);
}

class SkillPanel : public Inventory {};

TEST_F(SkillPanel, CodesChooseOrClose)
{
    struct Case {
        int code;
        int result;
    } cases[] = {{'S', 0}, {'s', 0}, {27, 0}, {500, 0}, {13, 0}, {501, 1}, {503, 3}, {508, 8}, {509, -2}, {'1', 1},
        {'3', 3}, {'8', 8}, {'9', -2}, {'0', -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        InputScript steps(driver);
        steps.code(c.code);
        if (c.result == -2) {
            steps.idle().code(27);
        }
        driver.clear_waits();
        int result = devivaru_select();
        EXPECT_EQ(result, c.result == -2 ? 0 : c.result);
        if ((c.code >= 501 && c.code <= 508) || (c.code >= '1' && c.code <= '8')) {
            ASSERT_EQ(driver.waits().size(), 1u);
        }
    }
}

// Every button by the pointer: skill button i gives i + 1, Cancel 0.
TEST_F(SkillPanel, EveryButtonAnswersThePointer)
{
    for (int code = 500; code <= 508; code++) {
        SCOPED_TRACE(code);
        InputScript steps(driver);
        steps.idle();
        pointer_click_code(steps, code);
        EXPECT_EQ(devivaru_select(), code - 500);
        EXPECT_EQ(steps.overruns(), 0);
    }
}

// Each button image is a copy of its own art at that art's size: a released art larger than the pressed one
// (which a fixed allowance over the pressed size would overflow) leaves the skill buttons out, and a larger
// pressed art keeps them working.
TEST_F(SkillPanel, ButtonImagesAreSizedFromTheirOwnArt)
{
    struct Case {
        int art;
        int width;
        int height;
        int result;
    } cases[] = {{120, 160, 60, 0}, {119, 160, 60, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.art);
        // The patch directory's frame takes the archive's place in a game started after it is written.
        game_exit();
        text_remove_manager(100);
        FrmSpec spec;
        spec.stored = {{frame_of(c.width, c.height, 7)}};
        std::vector<uint8_t> bytes = frm_bytes(spec);
        std::string path = dir->join("data/" + interface_art_path(c.art));
        ASSERT_TRUE(write_file(path, bytes));
        moviefx_forget();
        driver.set_tick_step(1);
        int started = game_init("DROVANE", false, 0, 0, 1, argv);
        driver.set_tick_step(0);
        ASSERT_EQ(started, 0);
        mouse_show();
        int result = -1;
        {
            InputScript steps(driver);
            // A click where the third skill button sits: (15, 45 + 72) of the panel.
            steps.click(636 - 185 + 15 + 5, 480 - 368 - 107 + 45 + 72 + 5).idle().code(27);
            result = devivaru_select();
        }
        std::remove(path.c_str());
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(SkillPanel, PlacedAboveTheBarWithItsDigitsAndButtons)
{
    const int skills[8] = {8, 9, 10, 11, 6, 7, 12, 13};
    Rect rect{};
    int wrong_cells = -1;
    InputScript steps(driver);
    steps.idle().then([&] {
        int win = win_get_top_win(600, 200);
        win_get_rect(win, &rect);
        // Each value in three cells of the digit strip, hundreds first, at (110 + 14k, 48 + 36i).
        CacheEntry* key = nullptr;
        int strip_width = 0;
        int strip_height = 0;
        unsigned char* strip = art_lock(art_id(OBJ_TYPE_INTERFACE, 170, 0, 0, 0), &key, &strip_width, &strip_height);
        ASSERT_NE(strip, nullptr);
        const unsigned char* buf = win_get_buf(win);
        int pitch = win_width(win);
        wrong_cells = 0;
        for (int i = 0; i < 8; i++) {
            int value = std::clamp(skill_level(obj_dude, skills[i]), 0, 999);
            int digits[3] = {value / 100, value / 10 % 10, value % 10};
            for (int k = 0; k < 3; k++) {
                bool same = true;
                for (int y = 0; y < 24; y++) {
                    for (int x = 0; x < 14; x++) {
                        same = same && buf[(48 + 36 * i + y) * pitch + 110 + 14 * k + x]
                                           == strip[y * strip_width + 14 * digits[k] + x];
                    }
                }
                wrong_cells += same ? 0 : 1;
            }
        }
        art_ptr_unlock(key);
    });
    keep_shot(steps, "skills");
    steps.code(27);
    EXPECT_EQ(devivaru_select(), 0);
    // 640 x 480: x = 636 - 185, y = 480 - 368 - 107.
    EXPECT_EQ(rect.left, 636 - 185);
    EXPECT_EQ(rect.top, 480 - 368 - 107);
    EXPECT_EQ(wrong_cells, 0);
}

} // namespace
