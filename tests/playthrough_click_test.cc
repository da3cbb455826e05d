// A play-through leg by the pointer alone, as a player clicks: pointer moves and button presses go in through
// the platform's event seam while the program runs (no key codes): the main menu's New Game and the
// selection's Take, the chest used in command mode and its pistol, vest and money dragged out of the loot
// screen, the Done buttons, the bar's inventory button, the pistol dragged into the right hand and the vest
// dropped through its menu; the guard talked to and the dialogue's BARTER button, the tonic and the money
// dragged onto the tables, the money lines read, an offer one short refused and the price taken, the talk
// ended by its options; combat from the item button, a move click beside the raider, attacks on her and the
// end-turn button until she dies; the level it brings read on the monitor and the character screen's perk
// taken; a save from the options' save screen with its description box, the quit box, and a load from the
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
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/perk.h"
#include "game/rules/stat.h"
#include "game/screens/editor_local.h"
#include "game/screens/gdialog.h"
#include "game/screens/gdialog_local.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/screens/inventry.h"
#include "game/shell/dbox.h"
#include "game/shell/display.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse_local.h"
#include "game/shell/intface.h"
#include "game/world/anim.h"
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
#include "support/screen_shot.h"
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
    // What a click's point function says: where to click, not yet, or no click at all.
    enum class Aim { Here, NotYet, Skip };

    // A click at a point the function gives when the step starts (false: not yet there).
    Hand& click(std::function<bool(int*, int*)> where, bool right = false)
    {
        return click_or_skip([where](int* x, int* y) { return where(x, y) ? Aim::Here : Aim::NotYet; }, right);
    }
    Hand& click_or_skip(std::function<Aim(int*, int*)> where, bool right = false)
    {
        auto phase = std::make_shared<int>(0);
        auto tx = std::make_shared<int>(0);
        auto ty = std::make_shared<int>(0);
        InputDriver* d = &driver_;
        std::shared_ptr<uint32_t> last = last_press_;
        return then([d, where, right, phase, tx, ty, last] {
            switch (*phase) {
            case 0:
                switch (where(tx.get(), ty.get())) {
                case Aim::Skip:
                    return true;
                case Aim::NotYet:
                    return false;
                case Aim::Here:
                    break;
                }
                *phase = 1;
                return false;
            case 1:
                if (!move_to(*d, *tx, *ty)) {
                    return false;
                }
                *phase = 2;
                return false;
            case 2:
                // A hand clicks more slowly than a double click: a quicker second click would be the ended
                // screen's, and a press is timed when it is read, a frame after it is made.
                if (d->now() - *last < 600) {
                    return false;
                }
                *last = d->now();
                right ? d->mouse_right(true) : d->mouse_left(true);
                *phase = 3;
                return false;
            default:
                right ? d->mouse_right(false) : d->mouse_left(false);
                *phase = 0;
                return true;
            }
        });
    }
    // Lets `passes` input passes go by.
    Hand& idle(int passes)
    {
        auto left = std::make_shared<int>(passes);
        return then([left] { return (*left)-- <= 0; });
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
        InputDriver* d = &driver_;
        return then([d, where, hold, step_y, phase, p, held] {
            std::vector<int>& v = *p;
            switch (*phase) {
            case 0:
                if (!where(&v[0], &v[1], &v[2], &v[3])) {
                    return false;
                }
                *phase = 1;
                return false;
            case 1:
                if (move_to(*d, v[0], v[1])) {
                    *phase = 2;
                }
                return false;
            case 2:
                d->mouse_left(true);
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
                    d->mouse_move(0, step_y);
                    *held = 0;
                    *phase = 5;
                    return false;
                }
                if (move_to(*d, v[2], v[3])) {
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
                d->mouse_left(false);
                *phase = 0;
                return true;
            default:
                return true;
            }
        });
    }

    // While `more` holds when a round starts, the steps `body` adds run, then the round comes again. A body
    // adds no loop of its own.
    Hand& loop(std::function<bool()> more, std::function<void(Hand&)> body)
    {
        return then(round_step(this, std::move(more), std::move(body)));
    }

    // Runs the step due; call from an observer. Acts at most once per input pass.
    void tick()
    {
        if (index_ >= steps_.size() || vcr_counter == last_pass_) {
            return;
        }
        last_pass_ = vcr_counter;
        // A copy: the step may add steps behind itself.
        Step step = steps_[index_];
        if (step()) {
            index_++;
        }
    }
    size_t done() const { return index_; }
    size_t count() const { return steps_.size(); }

private:
    // Moves the pointer towards (x, y); true once it is there.
    static bool move_to(InputDriver& driver, int x, int y)
    {
        int mx = 0;
        int my = 0;
        mouse_get_position(&mx, &my);
        if (mx == x && my == y) {
            return true;
        }
        driver.mouse_move(x - mx, y - my);
        return false;
    }

    static Step round_step(Hand* owner, std::function<bool()> more, std::function<void(Hand&)> body)
    {
        return [owner, more, body] {
            if (!more()) {
                return true;
            }
            Hand round(owner->driver_);
            body(round);
            round.steps_.push_back(round_step(owner, more, body));
            owner->steps_.insert(owner->steps_.begin() + static_cast<std::ptrdiff_t>(owner->index_) + 1,
                round.steps_.begin(), round.steps_.end());
            return true;
        };
    }

    InputDriver& driver_;
    std::vector<Step> steps_;
    size_t index_ = 0;
    uint32_t last_pass_ = UINT32_MAX;
    std::shared_ptr<uint32_t> last_press_ = std::make_shared<uint32_t>(0);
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

// The screen point of a hex's centre in the view as it is now, `rise` pixels above it.
bool hex_point_now(int tile, int rise, int* x, int* y)
{
    if (tile_coord(tile, x, y, map_elevation) != 0) {
        return false;
    }
    *x += 16;
    *y += 8 - rise;
    return true;
}

// A point of the button of the topmost window that gives `code`.
bool code_point(int code, int* x, int* y)
{
    int id = button_of_code(code);
    return id != -1 && button_hit_point(id, x, y);
}

// The barter window's money line under a table (at its x in the window) shows "$value" and nothing more.
bool money_line_shows(int table_x, int value)
{
    Rect rect{};
    if (i_wid == -1 || win_get_rect(i_wid, &rect) != 0) {
        return false;
    }
    std::string text = "$" + std::to_string(value);
    return text_shown(rect.left + table_x + 4, rect.top + 20 + 4 + INVEN_ROW_HEIGHT * 3, 64, 101, text.c_str(),
        colorTable[0x7FFF]);
}

// The monitor of the interface bar shows a line holding `text` where its lines are drawn.
bool monitor_shows(const char* text)
{
    Rect bar{};
    if (interfaceWindow == -1 || win_get_rect(interfaceWindow, &bar) != 0) {
        return false;
    }
    int old_font = text_curr();
    text_font(101);
    int height = text_height();
    text_font(old_font);
    int lines = display_visible_lines();
    for (int i = 0; i < lines; i++) {
        const char* line = display_line((display_current() + DISPLAY_LINES + i - lines) % DISPLAY_LINES);
        if (std::strstr(line, text) != nullptr
            && text_shown(bar.left + 23 + i, bar.top + 24 + i * height, 167 - i, 101, line, colorTable[0x3E0])) {
            return true;
        }
    }
    return false;
}

Object* guard_object()
{
    return find_map_object(WORLD_GUARD_ID);
}

Object* raider_object()
{
    return find_map_object(WORLD_RAIDER_ID);
}

// The first row of a shown list of the barter window holding the pid, counted from the row shown on top.
int shown_row(const Inventory* inventory, int offset, int pid)
{
    int row = row_of(inventory, pid);
    return row == -1 ? -1 : row - offset;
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
    // The talk and the barter.
    int talk_ink = -1;
    int barter_ink = -1;
    int price = -1;
    bool empty_lines = false;
    bool price_line = false;
    bool short_lines = false;
    bool refused = false;
    bool full_lines = false;
    bool accepted = false;
    int money_before = -1;
    int money_after = -1;
    int guard_money_before = -1;
    int guard_money_after = -1;
    bool talk_over = false;
    // The fight.
    int combat_ink = -1;
    int beside_from = -1;
    int beside = -1;
    int moved_to = -1;
    int attacks = 0;
    int end_turns = 0;
    bool raider_dead = false;
    bool combat_over = false;
    int hp = -1;
    // The level.
    int level_messages = 0;
    bool level_shown = false;
    int level = -1;
    int editor_ink = -1;
    bool perk_dialog = false;
    int perks = -1;
    int save_ink = -1;
    int saves = 0;
    int load_ink = -1;
    int loads = 0;
    bool wielded_after_load = false;
    bool vest_on_ground_after_load = false;
    int level_after_load = -1;
    bool tonic_after_load = false;
    bool raider_dead_after_load = false;
};

Seen* seen_now = nullptr;

TEST(PlaythroughClick, ANewGameLootWieldDropBarterFightLevelSaveAndLoadByThePointerAlone)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    // Live input the program records as it takes it; nothing is planned beyond the first pass.
    play.record("click.vcr", play.plan().bytes());
    Seen seen;
    seen_now = &seen;
    display_set_print_hook([](const char* text) {
        if (std::strcmp(text, "You gained a level!") == 0) {
            seen_now->level_messages++;
        } else if (std::strcmp(text, "Game saved.") == 0) {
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
    // And the money, a stack: the quantity window's All, Done.
    hand.drag([](int* x0, int* y0, int* x1, int* y1) {
        int row = row_of(target_pud, WORLD_MONEY_PID);
        return row != -1 && inventory_row_point(424, row, x0, y0) && inventory_row_point(46, 0, x1, y1);
    });
    hand.click_code(INVEN_QUANTITY_ALL).click_code(13);
    hand.until([] { return item_caps_total(obj_dude) == 75; });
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
    // Command mode (a right click turns the modes round), and the guard clicked: the player walks up and
    // the talk opens; the panel's BARTER button.
    hand.until([&] { return i_wid == -1 && top() == display_win; });
    hand.loop([] { return gmouse_3d_current_mode != 1; }, [](Hand& h) { h.click_at(320, 330, true); });
    hand.click([](int* x, int* y) { return hex_point_now(WORLD_GUARD_TILE, 24, x, y); });
    hand.until([] { return dialog_active() && gReplyWin != -1 && button_of_code('1') != -1; })
        .then([&] {
            seen.talk_ink = ink(gReplyWin, 0, 0, win_width(gReplyWin), win_height(gReplyWin));
            return true;
        })
        .click([](int* x, int* y) {
            Rect rect{};
            if (dialogueWindow == -1 || win_get_rect(dialogueWindow, &rect) != 0) {
                return false;
            }
            *x = rect.left + 593 + 7;
            *y = rect.top + 41 + 7;
            return true;
        });
    // The tonic dragged from the guard's list onto his table: its price shows under it, and nothing is
    // worth anything on the player's.
    hand.until([] { return i_wid != -1 && inven_window_mode == INVENTORY_WINDOW_TYPE_TRADE; })
        .then([&] {
            seen.barter_ink = ink(i_wid, 29, 30, 29 + 64, 30 + INVEN_ROW_HEIGHT * 3);
            seen.money_before = item_caps_total(obj_dude);
            seen.guard_money_before = item_caps_total(guard_object());
            return true;
        });
    hand.drag([](int* x0, int* y0, int* x1, int* y1) {
        int row = shown_row(target_pud, target_stack_offset[target_curr_stack], WORLD_TONIC_PID);
        return row >= 0 && row < 3 && code_point(INVEN_TARGET_ROW + row, x0, y0)
            && code_point(INVEN_MERCHANT_TABLE_ROW, x1, y1);
    });
    hand.until([] { return btable != nullptr && row_of(&btable->inventory, WORLD_TONIC_PID) != -1; })
        .idle(2)
        .then([&] {
            seen.price = barter_compute_value(obj_dude, guard_object());
            seen.empty_lines = money_line_shows(165, 0);
            seen.price_line = seen.price > 1 && money_line_shows(250, seen.price);
            return true;
        });
    // The money dragged onto the player's table (the list scrolled to it first); the quantity window's
    // plus button raises the count to one short of the price, Done. The offer is refused.
    auto money_onto_table = [](Hand& h) {
        h.loop([] { return shown_row(pud, inven_stack_offset[curr_stack], WORLD_MONEY_PID) >= 3; },
            [](Hand& round) { round.click_code(INVEN_SCROLL_DOWN).idle(2); });
        h.drag([](int* x0, int* y0, int* x1, int* y1) {
            int row = shown_row(pud, inven_stack_offset[curr_stack], WORLD_MONEY_PID);
            return row >= 0 && row < 3 && code_point(INVEN_PLAYER_ROW + row, x0, y0)
                && code_point(INVEN_PLAYER_TABLE_ROW, x1, y1);
        });
        h.until([] { return button_of_code(INVEN_QUANTITY_PLUS) != -1; });
    };
    money_onto_table(hand);
    auto raised = std::make_shared<int>(1);
    hand.loop([&seen, raised] { return (*raised)++ < seen.price - 1; },
        [](Hand& round) { round.click_code(INVEN_QUANTITY_PLUS); });
    hand.click_code(13);
    hand.until([&] { return ptable != nullptr && item_caps_total(ptable) == seen.price - 1; })
        .idle(2)
        .then([&] {
            seen.short_lines = money_line_shows(165, seen.price - 1) && money_line_shows(250, seen.price);
            return true;
        })
        .click_code('m')
        .idle(20)
        .then([&] {
            seen.refused = inven_pid_quantity_carried(obj_dude, WORLD_TONIC_PID) == 0 && btable != nullptr
                && row_of(&btable->inventory, WORLD_TONIC_PID) != -1 && item_caps_total(ptable) == seen.price - 1;
            return true;
        });
    // One more coin: the table holds the price, and the offer is taken.
    money_onto_table(hand);
    hand.click_code(13);
    hand.until([&] { return ptable != nullptr && item_caps_total(ptable) == seen.price; })
        .idle(2)
        .then([&] {
            seen.full_lines = money_line_shows(165, seen.price) && money_line_shows(250, seen.price);
            return true;
        })
        .click_code('m');
    hand.until([&] {
        seen.accepted = inven_pid_quantity_carried(obj_dude, WORLD_TONIC_PID) == 1;
        return seen.accepted;
    })
        .then([&] {
            seen.money_after = item_caps_total(obj_dude);
            seen.guard_money_after = item_caps_total(guard_object());
            return true;
        });
    // Back to the talk by its button, at the greeting again; its third option says goodbye.
    hand.click_code('t');
    hand.until([] { return dialogue_state == GDIALOG_STATE_TALK && dialogue_switch_mode == GDIALOG_SWITCH_NONE; })
        .idle(10)
        .click_code('3');
    hand.until([&] {
        seen.talk_over = !dialog_active() && gReplyWin == -1 && top() == display_win;
        return seen.talk_over;
    });

    // The fight: the item button starts combat. In the player's turn, move mode and a click on a hex beside
    // the raider; the item button again, and clicks on her while the points last, the turn ended by its
    // button, until she is dead and combat is over.
    hand.click_code(-20);
    hand.until([] { return (combat_state & COMBAT_STATE_PLAYER_INPUT) != 0 && anim_busy(obj_dude) == 0; })
        .then([&] {
            seen.combat_ink = ink(interfaceWindow, 580, 38, 640, 96);
            return true;
        });
    hand.loop([] { return gmouse_3d_current_mode != 0; }, [](Hand& h) { h.click_at(320, 330, true); });
    hand.click([&](int* x, int* y) {
        Object* raider = raider_object();
        if (raider == nullptr) {
            return false;
        }
        int best = -1;
        for (int direction = 0; direction < 6; direction++) {
            int tile = tile_num_in_direction(raider->tile, direction, 1);
            if (tile == -1 || tile == obj_dude->tile
                || obj_blocking_at(obj_dude, tile, obj_dude->elevation) != nullptr) {
                continue;
            }
            if (best == -1 || tile_dist(obj_dude->tile, tile) < tile_dist(obj_dude->tile, best)) {
                best = tile;
            }
        }
        seen.beside_from = obj_dude->tile;
        seen.beside = best;
        return best != -1 && hex_point_now(best, 0, x, y);
    });
    hand.until([&] { return obj_dude->tile != seen.beside_from || anim_busy(obj_dude) != 0; })
        .until([] { return anim_busy(obj_dude) == 0; })
        .then([&] {
            seen.moved_to = obj_dude->tile;
            return true;
        });
    hand.loop([] { return combat_running(); }, [&seen](Hand& round) {
        round.click_or_skip([&seen](int* x, int* y) {
            if (!combat_running()) {
                return Hand::Aim::Skip;
            }
            Object* raider = raider_object();
            if ((combat_state & COMBAT_STATE_PLAYER_INPUT) == 0 || anim_busy(obj_dude) != 0
                || (raider != nullptr && anim_busy(raider) != 0)) {
                return Hand::Aim::NotYet;
            }
            if (raider != nullptr && !critter_is_dead(raider)) {
                if (gmouse_3d_current_mode != 2) {
                    return code_point(-20, x, y) ? Hand::Aim::Here : Hand::Aim::NotYet;
                }
                int mode = 0;
                bool aimed = false;
                if (intface_get_attack(&mode, &aimed) == 0
                    && obj_dude->data.critter.combat.ap >= item_mp_cost(obj_dude, mode, aimed)) {
                    seen.attacks++;
                    return hex_point_now(raider->tile, 24, x, y) ? Hand::Aim::Here : Hand::Aim::NotYet;
                }
            }
            seen.end_turns++;
            return code_point(' ', x, y) ? Hand::Aim::Here : Hand::Aim::NotYet;
        });
        round.idle(4);
    });
    hand.then([&] {
        Object* raider = raider_object();
        seen.raider_dead = raider != nullptr && critter_is_dead(raider);
        seen.combat_over = !combat_running();
        seen.hp = obj_dude->data.critter.hp;
        seen.level = stat_pc_get(PC_STAT_LEVEL);
        return true;
    });
    // The kill's experience raised the level: the monitor says so. The bar's character button opens the
    // character screen with the perk the level owes; its Done takes the first, the screen's Done closes it.
    hand.until([&] { return seen.level_messages > 0 && top() == display_win; })
        .then([&] {
            seen.level_shown = monitor_shows("You gained a level!");
            return true;
        })
        .click_code('c');
    // The perk dialog is the window over the character screen's middle.
    auto perk_dialog = [] { return edit_win != -1 && win_get_top_win(320, 240) != edit_win; };
    hand.until(perk_dialog)
        .idle(4)
        .then([&] {
            seen.editor_ink = ink(edit_win, 0, 0, win_width(edit_win), win_height(edit_win));
            seen.perk_dialog = perk_dialog();
            return true;
        })
        .click_code(500);
    hand.until([&] { return edit_win != -1 && !perk_dialog(); })
        .then([&] {
            seen.perks = 0;
            for (int perk = 0; perk < PERK_COUNT; perk++) {
                seen.perks += perk_level(perk);
            }
            return true;
        })
        .click_code(500);
    hand.until([&] { return edit_win == -1 && top() == display_win; });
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
            seen.level_after_load = stat_pc_get(PC_STAT_LEVEL);
            seen.tonic_after_load = inven_pid_quantity_carried(obj_dude, WORLD_TONIC_PID) == 1;
            Object* raider = raider_object();
            seen.raider_dead_after_load = raider != nullptr && critter_is_dead(raider);
            return true;
        });
    // Leave: the options' Exit, yes, and the main menu's Exit.
    hand.click_code('o').click_code(503).click_code(DBOX_FIRST_BUTTON);
    hand.until([] { return button_of_code('e') != -1; })
        .click_code('e');

    play.observe([&] { hand.tick(); });
    EXPECT_EQ(play.run(80000), 0);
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
    // The talk, and the barter by its prices: the guard's table shows what he asks, the player's what it
    // holds; one short is refused, the price is taken.
    EXPECT_GT(seen.talk_ink, 100);
    EXPECT_GT(seen.barter_ink, 100);
    EXPECT_GT(seen.price, 1);
    EXPECT_TRUE(seen.empty_lines) << "the empty table shows $0";
    EXPECT_TRUE(seen.price_line) << "the guard's table shows $" << seen.price;
    EXPECT_TRUE(seen.short_lines);
    EXPECT_TRUE(seen.refused);
    EXPECT_TRUE(seen.full_lines);
    EXPECT_TRUE(seen.accepted);
    EXPECT_EQ(seen.money_after, seen.money_before - seen.price);
    EXPECT_EQ(seen.guard_money_after, seen.guard_money_before + seen.price);
    EXPECT_TRUE(seen.talk_over);
    // The fight: the move click beside the raider ended on the hex clicked; she died of the clicks.
    EXPECT_GT(seen.combat_ink, 100) << "the bar shows the combat buttons";
    EXPECT_NE(seen.beside, -1);
    EXPECT_NE(seen.beside, seen.beside_from);
    EXPECT_EQ(seen.moved_to, seen.beside);
    EXPECT_GT(seen.attacks, 1);
    EXPECT_GT(seen.end_turns, 0);
    EXPECT_TRUE(seen.raider_dead);
    EXPECT_TRUE(seen.combat_over);
    EXPECT_GT(seen.hp, 0);
    // Her kill took the character to level 3, said on the monitor; the character screen took the perk owed.
    EXPECT_EQ(seen.level, 3);
    EXPECT_EQ(seen.level_messages, 2);
    EXPECT_TRUE(seen.level_shown);
    EXPECT_GT(seen.editor_ink, 1000);
    EXPECT_TRUE(seen.perk_dialog);
    EXPECT_EQ(seen.perks, 1);
    EXPECT_GT(seen.save_ink, 0);
    EXPECT_EQ(seen.saves, 1);
    EXPECT_GT(seen.load_ink, 0) << "the load screen lists the save";
    EXPECT_EQ(seen.loads, 1);
    EXPECT_TRUE(seen.wielded_after_load);
    EXPECT_EQ(seen.level_after_load, 3);
    EXPECT_TRUE(seen.tonic_after_load);
    EXPECT_TRUE(seen.raider_dead_after_load);
    EXPECT_TRUE(seen.vest_on_ground_after_load);
}

} // namespace
