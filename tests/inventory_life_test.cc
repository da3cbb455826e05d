// Objects destroyed while an inventory screen holds them: the held and worn items the screen takes out of its
// owner's list are not put back once gone, even when a new object has taken their memory meanwhile; an open
// bag destroyed takes its list back to the level that held it; the loot target or the use-on target destroyed
// ends its screen; a dragged item or the item under the action menu destroyed is placed nowhere.
#include <gtest/gtest.h>

#include <vector>

#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/scripts/scripts.h"
#include "int/intrpret.h"
#include "support/inventory_screen.h"
#include "support/object_free_check.h"
#include "support/opcode_world.h"
#include "support/interp_env.h"
#include "support/script_asm.h"
#include "support/sample_world.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

class InventoryLife : public InventoryScreen {
protected:
    static int count_in(Object* owner, Object* item)
    {
        int count = 0;
        for (int i = 0; i < owner->inventory.length; i++) {
            count += owner->inventory.items[i].item == item ? 1 : 0;
        }
        return count;
    }

    // A container item lying beside the player.
    static Object* box()
    {
        Object* item = nullptr;
        if (obj_pid_new(&item, kChestPid) == -1) {
            return nullptr;
        }
        obj_disconnect(item, nullptr);
        obj_connect(item, obj_dude->tile + 1, obj_dude->elevation, nullptr);
        return item;
    }

    // Into the bag on the row at window x with the menu's use (the examine hand on, then off again).
    void enter(InputScript& s, int x, int row)
    {
        toggle_hand(s);
        menu(s, x, row_y(row), 1);
        toggle_hand(s);
    }

    // The player's list cells as drawn.
    static std::vector<unsigned char> list_cells()
    {
        std::vector<unsigned char> cells;
        for (int y = 35; y < 35 + 48 * inven_cur_disp; y++) {
            for (int x = 46; x < 110; x++) {
                cells.push_back(pixel(x, y));
            }
        }
        return cells;
    }
};

// A script run from the screen (an item's use procedure) may destroy what the player holds or wears.
TEST_F(InventoryLife, AHeldItemDestroyedWhileTheScreenIsOpenIsNotPutBack)
{
    struct Case {
        const char* name;
        unsigned int mark;
        int pid;
    } cases[] = {
        {"right hand", OBJECT_IN_RIGHT_HAND, WORLD_PISTOL_PID},
        {"both hands", OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND, WORLD_PISTOL_PID},
        {"worn", OBJECT_WORN, WORLD_VEST_PID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        empty(obj_dude);
        Object* tonic = give(WORLD_TONIC_PID, 2);
        Object* held = give(c.pid);
        ASSERT_NE(held, nullptr);
        held->flags |= c.mark;
        Object* newcomer = nullptr;
        run([&](InputScript& s) {
            s.idle().then([&] {
                 ASSERT_EQ(obj_erase_object(held, nullptr), 0);
                 // The next object of the same size takes the freed memory, out in the world.
                 ASSERT_EQ(obj_pid_new(&newcomer, c.pid), 0);
                 EXPECT_EQ(newcomer, held) << "the newcomer took other memory: the test shows less than it should";
             }).code('i');
        });
        ASSERT_NE(newcomer, nullptr);
        EXPECT_EQ(count_in(obj_dude, newcomer), 0);
        EXPECT_EQ(newcomer->owner, nullptr);
        EXPECT_EQ(newcomer->flags & (OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND | OBJECT_WORN), 0u);
        EXPECT_EQ(obj_dude->inventory.length, 1);
        EXPECT_EQ(count_in(obj_dude, tonic), 1);
        EXPECT_EQ(i_rhand, nullptr);
        EXPECT_EQ(i_lhand, nullptr);
        EXPECT_EQ(i_worn, nullptr);
        obj_erase_object(newcomer, nullptr);
    }
}

// The same under the check that an object's memory goes only by its destruction: freed blocks go back at once,
// poisoned, so a held item put back after it is gone is a read of freed memory.
TEST_F(InventoryLife, TheScreenFreesNoObjectOutsideItsDestruction)
{
    Object* pistol = give(WORLD_PISTOL_PID);
    Object* vest = give(WORLD_VEST_PID);
    ASSERT_NE(vest, nullptr);
    ASSERT_NE(pistol, nullptr);
    pistol->flags |= OBJECT_IN_RIGHT_HAND;
    vest->flags |= OBJECT_WORN;
    {
        ObjectFreeCheck check;
        run([&](InputScript& s) {
            s.idle().then([&] { ASSERT_EQ(obj_erase_object(pistol, nullptr), 0); }).code('i');
        });
        EXPECT_EQ(object_free_check_strays(), 0);
    }
    ASSERT_EQ(obj_dude->inventory.length, 1);
    EXPECT_EQ(obj_dude->inventory.items[0].item, vest);
    EXPECT_NE(vest->flags & OBJECT_WORN, 0u);
}

// A script run from the screen may destroy a bag the player has open. Its level goes with every level under
// it, the list shows the level that held it (drawn again: here an empty list, as the empty inner bag showed
// it), and what follows reads none of it. Freed blocks are poisoned, so a read of one is an error.
TEST_F(InventoryLife, AnOpenBagDestroyedTakesTheListBackToTheLevelThatHeldIt)
{
    struct Case {
        const char* name;
        int open;     // levels entered: 1 the outer bag, 2 the inner one too
        bool outer;   // the bag destroyed
        int level;    // the level shown after
    } cases[] = {
        {"the inner bag, open", 2, false, 1},
        {"the outer bag, both open", 2, true, 0},
        {"the outer bag, open", 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        empty(obj_dude);
        Object* outer = give(kChestPid);
        Object* inner = give(kChestPid, 1, outer);
        ASSERT_NE(inner, nullptr);
        std::vector<unsigned char> empty_list;
        std::vector<unsigned char> after;
        int level = -1;
        Object* owner = nullptr;
        Inventory* shown = nullptr;
        ObjectFreeCheck check;
        run([&](InputScript& s) {
            enter(s, kRowX, 0);
            enter(s, kRowX, 0);
            // The inner bag is empty: its list is the empty list's picture.
            s.then([&] { empty_list = list_cells(); });
            if (c.open == 1) {
                s.click(kWinX + kBodyX, kWinY + kBodyY).idle();
            }
            s.then([&] { ASSERT_EQ(obj_erase_object(c.outer ? outer : inner, nullptr), 0); }).idle();
            s.then([&] {
                level = curr_stack;
                owner = inven_dude;
                shown = pud;
                after = list_cells();
            });
            // The list scrolled, a row dragged onto the body picture, and the body picture clicked (one level up).
            s.code(INVEN_SCROLL_DOWN).idle();
            drag(s, kRowX, row_y(0), kBodyX, kBodyY);
            s.click(kWinX + kBodyX, kWinY + kBodyY).idle().code(27);
        });
        EXPECT_EQ(object_free_check_strays(), 0);
        EXPECT_EQ(level, c.level);
        Object* expected = c.level == 0 ? obj_dude : outer;
        EXPECT_EQ(owner, expected);
        EXPECT_EQ(shown, &expected->inventory);
        EXPECT_FALSE(empty_list.empty());
        EXPECT_TRUE(after == empty_list) << "the list was not drawn again at its new level";
        EXPECT_EQ(inven_dude, obj_dude);
        if (!c.outer) {
            EXPECT_EQ(outer->inventory.length, 0);
            EXPECT_EQ(count_in(obj_dude, outer), 1);
        } else {
            EXPECT_EQ(obj_dude->inventory.length, 0);
        }
    }
}

// A new bag in the destroyed one's memory is not the open bag: the list stays at the level that held the
// old one, and nothing goes into or out of the newcomer.
TEST_F(InventoryLife, ABagInTheMemoryOfAnOpenOneDestroyedIsNotOpen)
{
    Object* outer = give(kChestPid);
    Object* inner = give(kChestPid, 1, outer);
    Object* tonic = give(WORLD_TONIC_PID, 1, outer);
    ASSERT_NE(tonic, nullptr);
    Object* newcomer = nullptr;
    int level = -1;
    Inventory* shown = nullptr;
    run([&](InputScript& s) {
        enter(s, kRowX, 0);
        enter(s, kRowX, 0);
        s.then([&] {
             ASSERT_EQ(obj_erase_object(inner, nullptr), 0);
             ASSERT_EQ(obj_pid_new(&newcomer, kChestPid), 0);
             EXPECT_EQ(newcomer, inner) << "the newcomer took other memory: the test shows less than it should";
             obj_disconnect(newcomer, nullptr);
             give(WORLD_FLARE_PID, 1, newcomer);
         }).idle();
        s.then([&] {
            level = curr_stack;
            shown = pud;
        });
        // The outer bag's tonic onto the body picture: one level up, to the player.
        drag(s, kRowX, row_y(0), kBodyX, kBodyY);
        s.code(27);
    });
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(shown, &outer->inventory);
    EXPECT_EQ(tonic->owner, obj_dude);
    EXPECT_EQ(newcomer->owner, nullptr);
    ASSERT_EQ(newcomer->inventory.length, 1);
    EXPECT_EQ(newcomer->inventory.items[0].item->pid, WORLD_FLARE_PID);
    obj_erase_object(newcomer, nullptr);
}

// The container's pickup procedure, run before the loot screen opens, destroys the container and makes another
// of its kind, which takes the freed memory: the screen does not open on the newcomer.
TEST_F(InventoryLife, ALootTargetReplacedByItsPickupProcedureOpensNoScreen)
{
    Object* chest = box();
    ASSERT_NE(chest, nullptr);
    ASSERT_EQ(scr_new(&chest->sid, SCRIPT_TYPE_ITEM), 0);
    ScriptAsm code;
    int index = code.procedure("pickup_p_proc");
    code.beginInit();
    code.op(OP_STOP_PROG);
    code.beginProc(0);
    code.ret();
    code.beginProc(index);
    push_object(code, chest);
    code.op(0x80F4); // destroy_object
    for (int value : {kChestPid, chest->tile, chest->elevation, -1}) {
        code.pushInt(value);
    }
    code.op(0x80B7); // create_object_sid
    code.op(OP_POP);
    code.ret();
    Program* program = interp_load(code, "replacer.int");
    ASSERT_NE(program, nullptr);
    runProgram(program);
    interpret(program, -1);
    Script* script;
    ASSERT_EQ(scr_ptr(chest->sid, &script), 0);
    script->program = program;
    script->flags |= SCRIPT_FLAG_LOADED;
    script->procs[SCRIPT_PROC_PICKUP] = interpretFindProcedure(program, "pickup_p_proc");
    scr_enable();

    bool opened = false;
    InputScript steps(driver);
    steps.then([&] { opened = true; }).code(27);
    EXPECT_EQ(loot_container(obj_dude, chest), 0);
    ASSERT_TRUE(obj_is_live(chest)) << "the newcomer took other memory: the test shows less than it should";
    EXPECT_EQ(chest->sid, -1) << "the chest's own script did not run";
    EXPECT_FALSE(opened) << "the screen opened on the chest's newcomer";
    scr_disable();
}

// The container looted (or the critter robbed) destroyed while the screen runs: the screen ends as if closed,
// reading nothing of it, and the items a robbed critter had hidden in hand and on its body go with it. A bag
// open in the container's list destroyed takes that list back to the container.
TEST_F(InventoryLife, TheLootTargetDestroyedEndsTheScreen)
{
    struct Case {
        const char* name;
        bool steal;
    } cases[] = {{"loot", false}, {"steal", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* target = nullptr;
        ObjectHandle hidden[2] = {OBJ_HANDLE_NONE, OBJ_HANDLE_NONE};
        if (c.steal) {
            for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
                target = object->id == WORLD_GUARD_ID ? object : target;
            }
            ASSERT_NE(target, nullptr);
            empty(target);
            Object* pistol = give(WORLD_PISTOL_PID, 1, target);
            Object* vest = give(WORLD_VEST_PID, 1, target);
            pistol->flags |= OBJECT_IN_RIGHT_HAND;
            vest->flags |= OBJECT_WORN;
            hidden[0] = obj_handle(pistol);
            hidden[1] = obj_handle(vest);
        } else {
            target = box();
        }
        ASSERT_NE(target, nullptr);
        give(WORLD_TONIC_PID, 2, target);
        Object* tonic = give(WORLD_TONIC_PID);
        bool open_after = false;
        ObjectFreeCheck check;
        InputScript steps(driver);
        steps.idle().then([&] { ASSERT_EQ(obj_erase_object(target, nullptr), 0); }).idle();
        steps.then([&] { open_after = true; });
        drag(steps, 450, 55, 70, 55);
        steps.code('A').idle().code(27);
        int result = c.steal ? inven_steal_container(obj_dude, target) : loot_container(obj_dude, target);
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(open_after) << "the screen stayed open after its target went";
        EXPECT_EQ(object_free_check_strays(), 0);
        EXPECT_EQ(i_wid, -1);
        for (ObjectHandle handle : hidden) {
            EXPECT_EQ(obj_from_handle(handle), nullptr);
        }
        ASSERT_EQ(obj_dude->inventory.length, 1);
        EXPECT_EQ(obj_dude->inventory.items[0].item, tonic);
        empty(obj_dude);
    }

    Object* chest = box();
    Object* bag = give(kChestPid, 1, chest);
    give(WORLD_TONIC_PID, 1, bag);
    Object* flare = give(WORLD_FLARE_PID, 1, chest);
    ASSERT_NE(flare, nullptr);
    int level = -1;
    Inventory* shown = nullptr;
    ObjectFreeCheck check;
    InputScript steps(driver);
    steps.idle();
    enter(steps, 450, 0);
    steps.then([&] { ASSERT_EQ(obj_erase_object(bag, nullptr), 0); }).idle();
    steps.then([&] {
        level = target_curr_stack;
        shown = target_pud;
    });
    // The flare, now the chest's first row, over to the player.
    drag(steps, 450, 55, 70, 55);
    steps.code(27);
    EXPECT_EQ(loot_container(obj_dude, chest), 0);
    EXPECT_EQ(steps.overruns(), 0);
    EXPECT_EQ(object_free_check_strays(), 0);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(shown, &chest->inventory);
    EXPECT_EQ(flare->owner, obj_dude);
    EXPECT_EQ(chest->inventory.length, 0);
}

// A body on the looted hexagon destroyed while another is shown: paging passes over it.
TEST_F(InventoryLife, PagingPassesOverABodyDestroyedMeanwhile)
{
    Object* raider = nullptr;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        raider = object->id == WORLD_RAIDER_ID ? object : raider;
    }
    ASSERT_NE(raider, nullptr);
    Object* others[2] = {nullptr, nullptr};
    for (Object*& critter : others) {
        ASSERT_EQ(obj_pid_new(&critter, raider->pid), 0);
        ASSERT_EQ(obj_move_to_tile(critter, raider->tile, raider->elevation, nullptr), 0);
    }
    for (Object* body : {raider, others[0], others[1]}) {
        empty(body);
        critter_kill(body, -1, false);
    }
    Object* victim = others[0];
    std::vector<Object*> shown;
    ObjectFreeCheck check;
    InputScript steps(driver);
    steps.idle().then([&] { ASSERT_EQ(obj_erase_object(victim, nullptr), 0); }).idle();
    for (int i = 0; i < 2; i++) {
        steps.code(337).idle().then([&] { shown.push_back(target_stack[0]); });
    }
    steps.code(27);
    EXPECT_EQ(loot_container(obj_dude, raider), 0);
    EXPECT_EQ(steps.overruns(), 0);
    EXPECT_EQ(object_free_check_strays(), 0);
    EXPECT_EQ(shown, (std::vector<Object*>{others[1], raider}));
}

// The use-on screen's target destroyed: there is nothing to use an item on, and the screen closes.
TEST_F(InventoryLife, TheUseOnTargetDestroyedClosesTheScreen)
{
    Object* target = box();
    ASSERT_NE(target, nullptr);
    give(WORLD_TONIC_PID);
    bool open_after = false;
    ObjectFreeCheck check;
    InputScript steps(driver);
    steps.idle().then([&] { ASSERT_EQ(obj_erase_object(target, nullptr), 0); }).idle();
    steps.then([&] { open_after = true; }).click(kWinX + kRowX, kWinY + row_y(0)).idle().code(27);
    use_inventory_on(target);
    EXPECT_FALSE(open_after);
    EXPECT_EQ(object_free_check_strays(), 0);
    EXPECT_EQ(i_wid, -1);
    EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_TONIC_PID), 1);
}

// The item being dragged, or the one under the action menu, destroyed before the button comes up: it is placed
// nowhere and the menu's action is not taken, and the screen goes on.
TEST_F(InventoryLife, AnItemDestroyedWhileDraggedOrUnderTheMenuIsPlacedNowhere)
{
    struct Case {
        const char* name;
        bool menu;
    } cases[] = {{"dragged onto a bag", false}, {"dropped from the menu", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        empty(obj_dude);
        Object* bag = give(kChestPid);
        Object* tonic = give(WORLD_TONIC_PID);
        Object* pistol = give(WORLD_PISTOL_PID);
        ASSERT_EQ(obj_dude->inventory.items[1].item, tonic);
        auto destroy = [&] { ASSERT_EQ(obj_erase_object(tonic, nullptr), 0); };
        bool open_after = false;
        ObjectFreeCheck check;
        run([&](InputScript& s) {
            if (c.menu) {
                // Held on the tonic until the menu opens, moved down to drop (look, use, drop, cancel).
                toggle_hand(s);
                s.move(kWinX + kRowX, kWinY + row_y(1)).idle().press(true).idle();
                s.then([&] { driver.advance(300); }).idle().idle();
                s.then(destroy);
                for (int i = 1; i <= 2; i++) {
                    s.then([i] { mouse_set_position(kWinX + kRowX, kWinY + row_y(1) + 11 * i); }).idle();
                }
                s.press(false).idle();
                toggle_hand(s);
            } else {
                s.move(kWinX + kRowX, kWinY + row_y(1)).idle().press(true).idle();
                s.then(destroy).move(kWinX + kRowX, kWinY + row_y(0)).idle().press(false).idle().idle();
            }
            s.then([&] { open_after = true; }).code(27);
        });
        EXPECT_TRUE(open_after);
        EXPECT_EQ(object_free_check_strays(), 0);
        EXPECT_EQ(bag->inventory.length, 0);
        EXPECT_EQ(obj_dude->inventory.length, 2);
        EXPECT_EQ(count_in(obj_dude, pistol), 1);
        EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_TONIC_PID), 0);
    }
}

// The merchant destroyed while the barter screen runs: the screen ends as if closed, reading nothing of him,
// and the pistol it had taken out of his hand goes with him.
TEST_F(InventoryLife, TheMerchantDestroyedEndsTheBarterScreen)
{
    Object* merchant = nullptr;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        merchant = object->id == WORLD_GUARD_ID ? object : merchant;
    }
    ASSERT_NE(merchant, nullptr);
    empty(merchant);
    Object* pistol = give(WORLD_PISTOL_PID, 1, merchant);
    ASSERT_NE(pistol, nullptr);
    pistol->flags |= OBJECT_IN_RIGHT_HAND;
    ObjectHandle pistol_handle = obj_handle(pistol);
    give(WORLD_TONIC_PID, 1, merchant);
    Object* tables[2] = {nullptr, nullptr};
    for (Object*& table : tables) {
        ASSERT_EQ(obj_new(&table, 0, 467), 0);
    }
    int panel = win_add(0, 0, 640, 480, 0, 0);
    ASSERT_NE(panel, -1);
    bool open_after = false;
    {
        ObjectFreeCheck check;
        InputScript steps(driver);
        steps.idle().then([&] { ASSERT_EQ(obj_erase_object(merchant, nullptr), 0); }).idle();
        steps.then([&] { open_after = true; }).code('m').idle().code(27);
        EXPECT_EQ(barter_inventory(panel, merchant, tables[0], tables[1], 0), 0);
        EXPECT_EQ(object_free_check_strays(), 0);
    }
    EXPECT_FALSE(open_after);
    EXPECT_EQ(obj_from_handle(pistol_handle), nullptr);
    EXPECT_EQ(i_wid, -1);
    win_delete(panel);
    for (Object* table : tables) {
        obj_erase_object(table, nullptr);
    }
}

// Either offer table destroyed while the barter screen runs (a script ending it): the screen ends as if
// closed, reading nothing of the table, and the other table and the merchant stay.
TEST_F(InventoryLife, AnOfferTableDestroyedEndsTheBarterScreen)
{
    Object* merchant = nullptr;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        merchant = object->id == WORLD_GUARD_ID ? object : merchant;
    }
    ASSERT_NE(merchant, nullptr);
    for (int which = 0; which < 2; which++) {
        SCOPED_TRACE(which == 0 ? "the player's table" : "the merchant's table");
        Object* tables[2] = {nullptr, nullptr};
        for (Object*& table : tables) {
            ASSERT_EQ(obj_new(&table, 0, 467), 0);
        }
        ObjectHandle kept = obj_handle(tables[1 - which]);
        int panel = win_add(0, 0, 640, 480, 0, 0);
        ASSERT_NE(panel, -1);
        bool open_after = false;
        {
            ObjectFreeCheck check;
            InputScript steps(driver);
            steps.idle().then([&] { ASSERT_EQ(obj_erase_object(tables[which], nullptr), 0); }).idle();
            steps.then([&] { open_after = true; }).code('m').idle().code(27);
            EXPECT_EQ(barter_inventory(panel, merchant, tables[0], tables[1], 0), 0);
            EXPECT_EQ(object_free_check_strays(), 0);
        }
        EXPECT_FALSE(open_after);
        EXPECT_EQ(i_wid, -1);
        EXPECT_TRUE(obj_is_live(merchant));
        win_delete(panel);
        ASSERT_NE(obj_from_handle(kept), nullptr);
        obj_erase_object(obj_from_handle(kept), nullptr);
    }
}

} // namespace
