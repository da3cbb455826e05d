// The inventory screens on the sample map: a player who starts with nothing, items given in code, the screen
// run over an input script, drags and the action menu as a player makes them, and a census of where every
// unit of every item is.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "game/rules/item.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/palette.h"
#include "plib/color/color.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/win.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/screen_shot.h"
#include "support/shell_game.h"

namespace drovane::test {

class InventoryScreen : public SampleMapGame {
protected:
    static constexpr int kChestPid = 0x0000002;
    // The inventory window on a 640 x 480 screen.
    static constexpr int kWinX = 80;
    static constexpr int kWinY = 0;
    // Window points of the main screen: a list row's middle, the hands, the armour slot, the body picture.
    static constexpr int kRowX = 70;
    static constexpr int row_y(int row) { return 55 + 48 * row; }
    static constexpr int kLeftX = 200;
    static constexpr int kRightX = 290;
    static constexpr int kHandY = 316;
    static constexpr int kArmourX = 200;
    static constexpr int kArmourY = 213;
    static constexpr int kBodyX = 206;
    static constexpr int kBodyY = 87;

    void SetUp() override
    {
        SampleMapGame::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The player starts with nothing of his own.
        empty(obj_dude);
    }

    static void empty(Object* owner)
    {
        while (owner->inventory.length > 0) {
            Object* item = owner->inventory.items[0].item;
            item_remove_mult(owner, item, owner->inventory.items[0].quantity);
            obj_erase_object(item, nullptr);
        }
    }

    // A new item of the prototype in the owner's inventory (the player's by default).
    static Object* give(int pid, int quantity = 1, Object* owner = nullptr)
    {
        Object* item = nullptr;
        if (obj_pid_new(&item, pid) == -1) {
            return nullptr;
        }
        obj_disconnect(item, nullptr);
        if (item_add_force(owner != nullptr ? owner : obj_dude, item, quantity) == -1) {
            obj_erase_object(item, nullptr);
            return nullptr;
        }
        return item;
    }

    // Runs the inventory screen over the scripted passes.
    void run(const std::function<void(InputScript&)>& script)
    {
        // The screen an earlier test closed dropped what was given after it: a pass of its own takes that up,
        // so that none of this script's input is taken for a press made during that hand-over.
        get_input();
        InputScript steps(driver);
        script(steps);
        handle_inventory();
        EXPECT_EQ(steps.overruns(), 0) << "the screen stayed open past its script";
    }

    // A drag with the left button from one window point to another.
    static void drag(InputScript& s, int x0, int y0, int x1, int y1)
    {
        s.move(kWinX + x0, kWinY + y0).idle().press(true).idle().move(kWinX + x1, kWinY + y1).idle().press(false)
            .idle().idle();
    }

    // The right button: the arrow becomes the examine hand, or the hand the arrow again.
    void toggle_hand(InputScript& s)
    {
        s.then([this] { driver.mouse_right(true); }).idle().then([this] { driver.mouse_right(false); }).idle();
    }

    // With the examine hand: the button held on a window point until the action menu opens, the highlight
    // moved down `entries` times (11 pixels each), and the button released on it.
    void menu(InputScript& s, int x, int y, int entries)
    {
        s.move(kWinX + x, kWinY + y).idle().press(true).idle();
        s.then([this] { driver.advance(300); }).idle().idle();
        for (int i = 1; i <= entries; i++) {
            s.then([x, y, i] { mouse_set_position(kWinX + x, kWinY + y + 11 * i); }).idle();
        }
        s.press(false).idle();
    }

    static unsigned char pixel(int x, int y)
    {
        return win_get_buf(i_wid)[y * win_width(i_wid) + x];
    }
};

// Where each unit of every item is: units per prototype over the player (hand and armour slots included
// once the screen has closed), containers within, and the map; every object is listed once and names as
// its owner the object whose inventory holds it.
struct Census {
    std::map<int, long long> units;
    int weight = 0;
    bool duplicate = false;
    bool wrong_owner = false;

    void walk(Object* owner, std::set<Object*>& seen)
    {
        for (int i = 0; i < owner->inventory.length; i++) {
            InventoryItem& slot = owner->inventory.items[i];
            if (!seen.insert(slot.item).second) {
                duplicate = true;
            }
            if (slot.item->owner != owner) {
                wrong_owner = true;
            }
            units[slot.item->pid] += slot.quantity;
            walk(slot.item, seen);
        }
    }
};

// The map's own furniture (a chest, the sword lying about) counts by what it holds; `holder` may name more.
inline Census census(const std::function<bool(Object*)>& holder = nullptr)
{
    Census c;
    std::set<Object*> seen;
    c.walk(obj_dude, seen);
    c.weight = item_total_weight(obj_dude);
    for (Object* object = obj_find_first_at(obj_dude->elevation); object != nullptr; object = obj_find_next_at()) {
        if (object->owner != nullptr || fid_type(object->fid) != OBJ_TYPE_ITEM || object->tile == -1) {
            continue;
        }
        bool furniture = holder ? holder(object) : object->pid == 0x0000002 || object->pid == 1;
        if (furniture) {
            c.walk(object, seen);
            c.weight += item_total_weight(object);
            continue;
        }
        if (!seen.insert(object).second) {
            c.duplicate = true;
        }
        c.units[object->pid] += 1;
        c.walk(object, seen);
        c.weight += item_weight(object);
    }
    return c;
}

inline int count_marked(unsigned int mark)
{
    int n = 0;
    for (int i = 0; i < obj_dude->inventory.length; i++) {
        if ((obj_dude->inventory.items[i].item->flags & mark) == mark) {
            n++;
        }
    }
    return n;
}

} // namespace drovane::test
