// A play-through leg by the pointer alone, as a player clicks: pointer moves and button presses go in through
// the platform's event seam while the program runs (no key codes): the main menu's New Game and the
// selection's Take, the chest used in command mode and its pistol dragged out of the loot screen, the Done
// buttons, the bar's inventory button, the pistol dragged into the right hand and the vest dropped through
// its menu, a save from the options' save screen with its description box, the quit box, and a load from the
// main menu's load screen. Each screen is checked by what its window shows. Every button is found by the
// code it gives when the step runs and clicked at a point of its own picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/base/game_shared.h"
#include "game/rules/item.h"
#include "game/screens/inventry_local.h"
#include "game/screens/inventry.h"
#include "game/shell/dbox.h"
#include "game/shell/display.h"
#include "game/shell/game_main.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "plib/color/color.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/win.h"
#include "support/playthrough.h"
#include "support/playthru_input.h"
#include "support/pointer_click.h"
#include "support/sample_look.h"
#include "support/sample_world.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The player's hand on the mouse: each step runs from the program's waits and acts once per input pass, so a
// press and its release are always read apart.
class Hand {
public:
    explicit Hand(InputDriver& driver) : driver_(driver) {}

    using Step = std::function<bool()>;

    // Steps run in order; one is done when it returns true.
    Hand& then(Step step)
    {
        steps_.push_back(std::move(step));
        return *this;
    }
    // Waits until the condition holds.
    Hand& until(std::function<bool()> condition)
    {
        return then([condition] { return condition(); });
    }
    // A click at a point the function gives when the step starts (false: not yet there).
    Hand& click(std::function<bool(int*, int*)> where, bool right = false)
    {
        auto phase = std::make_shared<int>(0);
        auto tx = std::make_shared<int>(0);
        auto ty = std::make_shared<int>(0);
        return then([this, where, right, phase, tx, ty] {
            switch (*phase) {
            case 0:
                if (!where(tx.get(), ty.get())) {
                    return false;
                }
                *phase = 1;
                return false;
            case 1:
                if (!move_to(*tx, *ty)) {
                    return false;
                }
                *phase = 2;
                return false;
            case 2:
                right ? driver_.mouse_right(true) : driver_.mouse_left(true);
                *phase = 3;
                return false;
            default:
                right ? driver_.mouse_right(false) : driver_.mouse_left(false);
                *phase = 0;
                return true;
            }
        });
    }
    Hand& click_at(int x, int y, bool right = false)
    {
        return click([x, y](int* px, int* py) {
            *px = x;
            *py = y;
            return true;
        }, right);
    }
    // A click on the button of the topmost window that gives `code`, once there is one.
    Hand& click_code(int code)
    {
        return click([code](int* x, int* y) {
            int id = button_of_code(code);
            return id != -1 && button_hit_point(id, x, y);
        });
    }
    // Press at one point, move to another and release there; `hold` passes between press and move.
    Hand& drag(std::function<bool(int*, int*, int*, int*)> where, int hold = 4, int step_y = 0)
    {
        auto phase = std::make_shared<int>(0);
        auto p = std::make_shared<std::vector<int>>(4, 0);
        auto held = std::make_shared<int>(0);
        return then([this, where, hold, step_y, phase, p, held] {
            std::vector<int>& v = *p;
            switch (*phase) {
            case 0:
                if (!where(&v[0], &v[1], &v[2], &v[3])) {
                    return false;
                }
                *phase = 1;
                return false;
            case 1:
                if (move_to(v[0], v[1])) {
                    *phase = 2;
                }
                return false;
            case 2:
                driver_.mouse_left(true);
                *held = 0;
                *phase = 3;
                return false;
            case 3:
                if (++*held < hold) {
                    return false;
                }
                *phase = 4;
                return false;
            case 4:
                // A held button's menu takes relative moves: one step down from where it opened.
                if (step_y != 0) {
                    driver_.mouse_move(0, step_y);
                    *held = 0;
                    *phase = 5;
                    return false;
                }
                if (move_to(v[2], v[3])) {
                    *held = 0;
                    *phase = 5;
                }
                return false;
            case 5:
                // The pointer rests on the drop point a few passes before the release.
                if (++*held < 4) {
                    return false;
                }
                *phase = 6;
                return false;
            case 6:
                driver_.mouse_left(false);
                *phase = 0;
                return true;
            default:
                return true;
            }
        });
    }

    // Runs the step due; call from an observer. Acts at most once per input pass.
    void tick()
    {
        if (index_ >= steps_.size() || vcr_counter == last_pass_) {
            return;
        }
        last_pass_ = vcr_counter;
        if (steps_[index_]()) {
            index_++;
        }
    }
    size_t done() const { return index_; }
    size_t count() const { return steps_.size(); }

private:
    // Moves the pointer towards (x, y); true once it is there.
    bool move_to(int x, int y)
    {
        int mx = 0;
        int my = 0;
        mouse_get_position(&mx, &my);
        if (mx == x && my == y) {
            return true;
        }
        driver_.mouse_move(x - mx, y - my);
        return false;
    }

    InputDriver& driver_;
    std::vector<Step> steps_;
    size_t index_ = 0;
    uint32_t last_pass_ = UINT32_MAX;
};

bool in_start_map()
{
    return obj_dude != nullptr && std::strcmp(map_data.name, "S13ENT.MAP") == 0 && game_user_wants_to_quit == 0;
}

// The screen point of row `row` of a list at window x `list_x` of the inventory window.
bool inventory_row_point(int list_x, int row, int* x, int* y)
{
    Rect rect{};
    if (i_wid == -1 || win_get_rect(i_wid, &rect) != 0) {
        return false;
    }
    *x = rect.left + list_x + 32;
    *y = rect.top + 35 + INVEN_ROW_HEIGHT * row + INVEN_ROW_HEIGHT / 2;
    return true;
}

int row_of(const Inventory* inventory, int pid)
{
    for (int i = 0; inventory != nullptr && i < inventory->length; i++) {
        if (inventory->items[i].item->pid == pid) {
            return i;
        }
    }
    return -1;
}

// Pixels of a window's rectangle that differ from the colour at its first point.
int ink(int win, int left, int top, int right, int bottom)
{
    const unsigned char* buf = win_get_buf(win);
    int pitch = win_width(win);
    int n = 0;
    unsigned char ground = buf[top * pitch + left];
    for (int y = top; y < bottom; y++) {
        for (int x = left; x < right; x++) {
            n += buf[y * pitch + x] != ground ? 1 : 0;
        }
    }
    return n;
}

struct Seen {
    int menu_ink = -1;
    int select_ink = -1;
    bool map_reached = false;
    int loot_mode = -1;
    int chest_ink = -1;
    bool pistol_taken = false;
    int inventory_ink = -1;
    bool wielded = false;
    int hand_ink = -1;
    bool vest_dropped = false;
    int save_ink = -1;
    int saves = 0;
    int load_ink = -1;
    int loads = 0;
    bool wielded_after_load = false;
    bool vest_on_ground_after_load = false;
};

Seen* seen_now = nullptr;

TEST(PlaythroughClick, ANewGameLootWieldDropSaveAndLoadByThePointerAlone)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    // Live input the program records as it takes it; nothing is planned beyond the first pass.
    play.record("click.vcr", play.plan().bytes());
    Seen seen;
    seen_now = &seen;
    display_set_print_hook([](const char* text) {
        if (std::strcmp(text, "Game saved.") == 0) {
            seen_now->saves++;
        } else if (std::strcmp(text, "Game loaded.") == 0) {
            seen_now->loads++;
        }
    });
    Hand hand(play.input());
    auto top = [] { return win_get_top_win(320, 240); };

    // The main menu: New Game ('n').
    hand.until([&] { return button_of_code('n') != -1; })
        .then([&] {
            seen.menu_ink = ink(top(), 0, 0, 640, 480);
            return true;
        })
        .click_code('n');
    // The selection: Take ('t').
    hand.until([&] { return button_of_code('t') != -1; })
        .then([&] {
            seen.select_ink = ink(top(), 40, 30, 600, 330);
            return true;
        })
        .click_code('t');
    // The map: command mode, then a click on the chest; the loot screen opens.
    hand.until([&] { return in_start_map() && button_of_code('i') != -1 && top() == display_win; })
        .then([&] {
            seen.map_reached = true;
            return true;
        });
    int chest_x = 0;
    int chest_y = 0;
    playthru_hex_point(LOOK_CHEST_TILE, WORLD_ENTRANCE, &chest_x, &chest_y);
    hand.click_at(chest_x, chest_y - 8, true).click_at(chest_x, chest_y - 8);
    hand.until([] { return i_wid != -1 && inven_window_mode == INVENTORY_WINDOW_TYPE_LOOT; })
        .then([&] {
            seen.loot_mode = inven_window_mode;
            seen.chest_ink = ink(i_wid, 424, 35, 488, 35 + INVEN_ROW_HEIGHT * 4);
            return true;
        });
    // The pistol dragged from the chest's list onto the player's.
    hand.drag([](int* x0, int* y0, int* x1, int* y1) {
        int row = row_of(target_pud, WORLD_PISTOL_PID);
        return row != -1 && inventory_row_point(424, row, x0, y0) && inventory_row_point(46, 0, x1, y1);
    });
    hand.until([&] {
        seen.pistol_taken = inven_pid_is_carried_ptr(obj_dude, WORLD_PISTOL_PID) != nullptr;
        return seen.pistol_taken;
    });
    // And the vest.
    hand.drag([](int* x0, int* y0, int* x1, int* y1) {
        int row = row_of(target_pud, WORLD_VEST_PID);
        return row != -1 && inventory_row_point(424, row, x0, y0) && inventory_row_point(46, 0, x1, y1);
    });
    hand.until([] { return inven_pid_quantity_carried(obj_dude, WORLD_VEST_PID) == 1; });
    hand.click_code(KEY_CODE_ESCAPE);
    // The bar's inventory button; the pistol into the right hand.
    hand.until([&] { return i_wid == -1 && top() == display_win; }).click_code('i');
    hand.until([] { return i_wid != -1 && inven_window_mode == INVENTORY_WINDOW_TYPE_NORMAL; })
        .then([&] {
            seen.inventory_ink = ink(i_wid, 46, 35, 110, 35 + INVEN_ROW_HEIGHT * 3);
            seen.hand_ink = ink(i_wid, 245, 286, 335, 347);
            return true;
        });
    hand.drag([](int* x0, int* y0, int* x1, int* y1) {
        int row = row_of(&obj_dude->inventory, WORLD_PISTOL_PID);
        Rect rect{};
        if (row == -1 || !inventory_row_point(46, row, x0, y0) || win_get_rect(i_wid, &rect) != 0) {
            return false;
        }
        *x1 = rect.left + 290;
        *y1 = rect.top + 316;
        return true;
    });
    hand.until([&] {
        seen.wielded = i_rhand != nullptr && i_rhand->pid == WORLD_PISTOL_PID;
        if (!seen.wielded) {
            return false;
        }
        seen.hand_ink = ink(i_wid, 245, 286, 335, 347) - seen.hand_ink;
        return true;
    });
    // The vest dropped through its menu: the right button turns the pointer into the hand, held on the vest
    // the menu opens, one step down and a release pick drop.
    hand.click([](int* x, int* y) { return inventory_row_point(46, 0, x, y); }, true);
    hand.drag([](int* x0, int* y0, int* x1, int* y1) {
        int row = row_of(&obj_dude->inventory, WORLD_VEST_PID);
        if (row == -1 || !inventory_row_point(46, row, x0, y0)) {
            return false;
        }
        *x1 = *x0;
        *y1 = *y0;
        return true;
    }, 30, 11);
    hand.until([&] {
        seen.vest_dropped = inven_pid_quantity_carried(obj_dude, WORLD_VEST_PID) == 0;
        return seen.vest_dropped;
    });
    hand.click([](int* x, int* y) { return inventory_row_point(46, 0, x, y); }, true);
    hand.click_code(KEY_CODE_ESCAPE);
    // The options, Save Game, the first slot's Done and the description box's Done.
    hand.until([&] { return i_wid == -1 && top() == display_win; }).click_code('o');
    hand.click_code(500);
    hand.until([] { return button_of_code(501) != -1 && button_of_code(502) != -1; })
        .then([&] {
            seen.save_ink = ink(top(), 55, 87, 285, 440);
            return true;
        })
        .click_code(500)
        .click_code(507);
    hand.until([&] { return seen.saves == 1; });
    // The save closed the options; they open again for Exit and the quit box's yes.
    hand.until([&] { return top() == display_win; }).click_code('o').click_code(503).click_code(DBOX_FIRST_BUTTON);
    // The main menu's Load Game and the load screen's Done on the first slot.
    hand.until([] { return button_of_code('l') != -1; })
        .click_code('l');
    hand.until([] { return button_of_code(501) != -1 && button_of_code(502) != -1; })
        .then([&] {
            seen.load_ink = ink(top(), 55, 87, 285, 440);
            return true;
        })
        .click_code(500);
    // The loaded map goes by its saved copy's name.
    hand.until([&] {
        return seen.loads == 1 && obj_dude != nullptr && std::strncmp(map_data.name, "S13ENT.", 7) == 0
            && game_user_wants_to_quit == 0 && top() == display_win;
    })
        .then([&] {
            Object* pistol = inven_pid_is_carried_ptr(obj_dude, WORLD_PISTOL_PID);
            seen.wielded_after_load = pistol != nullptr && (pistol->flags & OBJECT_IN_RIGHT_HAND) != 0;
            for (Object* object = obj_find_first_at(0); object != nullptr; object = obj_find_next_at()) {
                if (object->pid == WORLD_VEST_PID && object->owner == nullptr) {
                    seen.vest_on_ground_after_load = true;
                }
            }
            return true;
        });
    // Leave: the options' Exit, yes, and the main menu's Exit.
    hand.click_code('o').click_code(503).click_code(DBOX_FIRST_BUTTON);
    hand.until([] { return button_of_code('e') != -1; })
        .click_code('e');

    play.observe([&] { hand.tick(); });
    EXPECT_EQ(play.run(40000), 0);
    display_set_print_hook(nullptr);
    seen_now = nullptr;
    EXPECT_FALSE(play.overran()) << "stopped at step " << hand.done() << " of " << hand.count();
    EXPECT_EQ(hand.done(), hand.count());

    EXPECT_GT(seen.menu_ink, 1000);
    EXPECT_GT(seen.select_ink, 1000);
    EXPECT_TRUE(seen.map_reached);
    EXPECT_EQ(seen.loot_mode, INVENTORY_WINDOW_TYPE_LOOT);
    EXPECT_GT(seen.chest_ink, 100);
    EXPECT_TRUE(seen.pistol_taken);
    EXPECT_GT(seen.inventory_ink, 100);
    EXPECT_TRUE(seen.wielded);
    EXPECT_GT(seen.hand_ink, 100) << "the hand's slot shows the pistol";
    EXPECT_TRUE(seen.vest_dropped);
    EXPECT_GT(seen.save_ink, 0);
    EXPECT_EQ(seen.saves, 1);
    EXPECT_GT(seen.load_ink, 0) << "the load screen lists the save";
    EXPECT_EQ(seen.loads, 1);
    EXPECT_TRUE(seen.wielded_after_load);
    EXPECT_TRUE(seen.vest_on_ground_after_load);
}

} // namespace
