// The long play-through's recording.
#include "support/playthru_long.h"

#include "support/sample_look.h"
#include "support/sample_world.h"

namespace drovane::test {

namespace {

constexpr int16_t KEY_A = 4;
constexpr int16_t KEY_C = 6;
constexpr int16_t KEY_L = 15;
constexpr int16_t KEY_M = 16;
constexpr int16_t KEY_R = 21;
constexpr int16_t KEY_RETURN = 40;
constexpr int16_t KEY_F6 = 63;
constexpr int16_t KEY_DOWN = 81;
constexpr int16_t KEY_1 = 30;
constexpr int16_t KEY_2 = 31;
// Digit keys: '1' to '9', then '0'.
constexpr int16_t digit_key(int d) { return d == 0 ? 39 : static_cast<int16_t>(29 + d); }
constexpr int16_t KEY_I = 12;

// Points inside an object's picture, above its hex's centre.
constexpr int CRITTER_RISE = 24;
constexpr int DOOR_RISE = 30;
constexpr int ITEM_RISE = 5;

// The editor at (0, 0): a statistic's plus and minus at (149, row) and (149, row + 11); a skill's tag mark;
// a trait's mark in the left column.
constexpr int STAT_ROWS[7] = {37, 70, 103, 136, 169, 202, 235};
constexpr int TAG_X = 352;
constexpr int tag_y(int skill) { return 26 + skill * 10 + 5; }
constexpr int TRAIT_LEFT_X = 28;
constexpr int trait_y(int row) { return 352 + row * 12 + 5; }

// The chest's picture above its hex, and a point of the view over nothing.
constexpr int CHEST_RISE = 8;
constexpr int AWAY_X = 320;
constexpr int AWAY_Y = 330;

// The inventory window's list rows.
constexpr int INVEN_ROW_X = 80 + 70;
constexpr int inven_row_y(int k) { return 55 + 48 * k; }
// The player's inventory rows after the loot: the sword picked up, then the chest's vest, bullets, money
// and pistol in the order taken.
constexpr int ROW_BULLETS = 2;
constexpr int ROW_MONEY = 3;
constexpr int ROW_PISTOL = 4;

// The conversation's review button; the barter window's cells: the lists' and the tables' first rows.
constexpr int REVIEW_X = 13 + 25;
constexpr int REVIEW_Y = 290 + 154 + 14;
constexpr int BARTER_X = 80;
constexpr int BARTER_Y = 290;
constexpr int BARTER_CELL_Y = BARTER_Y + 30 + 20;
constexpr int BARTER_TABLE_Y = BARTER_Y + 20 + 20;
constexpr int BARTER_PLAYER_LIST_X = BARTER_X + 29 + 30;
constexpr int BARTER_GUARD_LIST_X = BARTER_X + 388 + 30;
constexpr int BARTER_PLAYER_TABLE_X = BARTER_X + 165 + 30;
constexpr int BARTER_GUARD_TABLE_X = BARTER_X + 250 + 30;

// The item button on the interface bar.
constexpr int ITEM_BUTTON_X = 360;
constexpr int ITEM_BUTTON_Y = 440;
// Rounds of the fight: two aimed punches (each a click on the raider and one on the head's button), then
// the end of the turn.
constexpr uint32_t ROUND_PASSES = 300;
constexpr int ROUNDS = 2;

// The called-shot window and the head's button, its first row on the left.
constexpr int CALL_X = (640 - 424) / 2;
constexpr int CALL_Y = 20;

} // namespace

const PlaythruLongStages& playthru_long_stages()
{
    static const PlaythruLongStages stages = [] {
        PlaythruLongStages s{};
        s.menu = 30;
        s.create = 80;
        s.walk = 500;
        s.door = s.walk + 750;
        s.look = s.door + 600;
        s.pick_up = s.look + 100;
        s.loot = s.pick_up + 1150;
        s.pistol = s.loot + 1200;
        s.talk = s.pistol + 200;
        s.trade = s.talk + TALK_WALK + 300;
        s.approach = s.trade + 500;
        s.fight = s.approach + 700;
        s.level_up = s.fight + 60 + ROUNDS * ROUND_PASSES + 200;
        s.save = s.level_up + 100;
        s.quit = s.save + 100;
        s.load = s.quit + 60;
        s.loaded = s.load + 100;
        return s;
    }();
    return stages;
}

void playthru_long_attack_point(int* x, int* y)
{
    playthru_hex_point(WORLD_RAIDER_TILE, WORLD_ENTRANCE, x, y);
    *y -= CRITTER_RISE;
}

void playthru_long_head_point(int* x, int* y)
{
    *x = CALL_X + 43;
    *y = CALL_Y + 122 - 82 + 5;
}

uint32_t playthru_long_first(InputPlan& plan)
{
    const PlaythruLongStages& at = playthru_long_stages();
    int x = 0;
    int y = 0;
    auto hex = [&](int tile, int rise) {
        playthru_hex_point(tile, WORLD_ENTRANCE, &x, &y);
        y -= rise;
    };

    // The menu's new game, and the selection's create: the editor.
    plan.key(at.menu, REC_KEY_N).key(at.create, KEY_C);
    // Its name button, a name typed and taken.
    uint32_t p = at.create + 20;
    plan.key(p, REC_KEY_N).key(p + 10, KEY_M).key(p + 12, KEY_I).key(p + 14, KEY_R).key(p + 16, KEY_A);
    plan.key(p + 20, KEY_RETURN);
    // Strength down one; then luck, intelligence and endurance up one and charisma three: no point left. A
    // click waits a few passes after the pointer moves, so the button under it has seen it arrive.
    plan.point(p + 30, 157, STAT_ROWS[0] + 11 + 6).click(p + 31);
    const int raised[6] = {6, 4, 2, 3, 3, 3};
    for (int i = 0; i < 6; i++) {
        plan.point(p + 36 + 10 * i, 157, STAT_ROWS[raised[i]] + 6).click(p + 40 + 10 * i);
    }
    // Tags on skills 0, 3 and 8, and trait 2.
    const int skills[3] = {0, 3, 8};
    for (int i = 0; i < 3; i++) {
        plan.point(p + 100 + 10 * i, TAG_X, tag_y(skills[i])).click(p + 104 + 10 * i);
    }
    plan.point(p + 130, TRAIT_LEFT_X, trait_y(2)).click(p + 134);
    plan.key(p + 160, KEY_RETURN);

    // Move mode: most of the way to the door; command mode and the door, opened.
    hex(WORLD_DOOR_TILE + 4, 0);
    plan.point(at.walk, x, y).click(at.walk + 4);
    hex(WORLD_DOOR_TILE, DOOR_RISE);
    plan.click(at.door, true).point(at.door + 6, x, y).click(at.door + 10);
    // A look at the guard, and the sword fetched (still in command mode).
    hex(WORLD_GUARD_TILE, CRITTER_RISE);
    plan.point(at.look, x, y);
    hex(WORLD_LAMP_TILE, ITEM_RISE);
    plan.point(at.pick_up, x, y).click(at.pick_up + 4);

    // The chest, and the pointer off it: the player walks up, opens it, and its loot screen shows. Take All,
    // closed.
    hex(LOOK_CHEST_TILE, CHEST_RISE);
    plan.point(at.loot, x, y).click(at.loot + 2).point(at.loot + 6, AWAY_X, AWAY_Y);
    plan.shifted(at.pistol - 100, KEY_A).key(at.pistol - 50, REC_KEY_ESCAPE);

    // The inventory. The right button turns the pointer into the hand; held on the pistol it opens the
    // item's menu (look, unload, drop, cancel) and a step down unloads; the menu gives the pointer back
    // where it opened. Then the arrow again, a box of
    // bullets dropped on the pistol and the quantity window's Enter: one box goes in.
    p = at.pistol;
    plan.key(p, KEY_I);
    plan.click(p + 10, true).point(p + 20, INVEN_ROW_X, inven_row_y(ROW_PISTOL)).press(p + 24)
        .point(p + 56, INVEN_ROW_X, inven_row_y(ROW_PISTOL) + 11).release(p + 62)
        .warped(p + 63, INVEN_ROW_X, inven_row_y(ROW_PISTOL)).click(p + 70, true);
    plan.point(p + 80, INVEN_ROW_X, inven_row_y(ROW_BULLETS)).press(p + 84)
        .point(p + 88, INVEN_ROW_X, inven_row_y(ROW_PISTOL)).release(p + 92);
    plan.key(p + 100, KEY_RETURN).key(p + 130, REC_KEY_ESCAPE);

    // The guard (still in command mode): the player walks up and the conversation opens with its greeting;
    // '2' asks about the tonic, the review button shows the talk so far, Escape, '1' thanks and ends it.
    hex(WORLD_GUARD_TILE, CRITTER_RISE);
    const int guard_x = x;
    const int guard_y = y;
    plan.point(at.talk, guard_x, guard_y).click(at.talk + 4);
    p = at.talk + TALK_WALK;
    plan.key(p + 10, KEY_2);
    plan.point(p + 50, REVIEW_X, REVIEW_Y).click(p + 54);
    plan.key(p + 100, REC_KEY_ESCAPE).key(p + 130, KEY_1);
    // Again: '1' asks for the wares and the barter screen opens. The tonic from the guard's list onto his
    // table, the player's list scrolled down a row (it shows three) and the money onto the player's table
    // with the price typed into the quantity window; 'm' offers, the deal is taken; 't' goes back to the
    // talk and '1' ends it.
    // Each answer comes while the greeting's speech still plays: once it ends, the talking head's fidgets
    // draw random numbers, and the fight's rolls would be others.
    p = at.trade;
    plan.point(p, guard_x, guard_y).click(p + 4);
    plan.key(p + 20, KEY_1);
    plan.point(p + 170, BARTER_GUARD_LIST_X, BARTER_CELL_Y).press(p + 174)
        .point(p + 178, BARTER_GUARD_TABLE_X, BARTER_TABLE_Y).release(p + 182);
    plan.key(p + 195, KEY_DOWN);
    plan.point(p + 210, BARTER_PLAYER_LIST_X, BARTER_CELL_Y + 48 * (ROW_MONEY - 1)).press(p + 214)
        .point(p + 218, BARTER_PLAYER_TABLE_X, BARTER_TABLE_Y).release(p + 222);
    plan.key(p + 240, digit_key(PLAYTHRU_LONG_TONIC_PRICE / 10)).key(p + 244, digit_key(PLAYTHRU_LONG_TONIC_PRICE % 10));
    plan.key(p + 250, KEY_RETURN).key(p + 290, KEY_M).key(p + 340, REC_KEY_T).key(p + 420, KEY_1);

    // Move mode, a walk up to the raider, and 'n': the punch is aimed.
    hex(WORLD_RAIDER_TILE, 0);
    plan.click(at.approach, true).point(at.approach + 6, x, y).click(at.approach + 10);
    plan.key(at.fight - 20, REC_KEY_N);
    // The item button: attack mode and combat. Each round two aimed punches at the head, then the turn
    // ends; a click outside the player's turn, or without the points for a punch, does nothing.
    plan.point(at.fight, ITEM_BUTTON_X, ITEM_BUTTON_Y).click(at.fight + 4);
    int raider_x = 0;
    int raider_y = 0;
    int head_x = 0;
    int head_y = 0;
    playthru_long_attack_point(&raider_x, &raider_y);
    playthru_long_head_point(&head_x, &head_y);
    for (int round = 0; round < ROUNDS; round++) {
        p = at.fight + 60 + round * ROUND_PASSES;
        for (uint32_t punch : {p, p + 100}) {
            plan.point(punch, raider_x, raider_y).click(punch + 4);
            plan.point(punch + 30, head_x, head_y).click(punch + 36);
        }
        plan.key(p + 220, REC_KEY_SPACE);
    }

    // The character screen: the perk dialog opens by itself, Enter takes its first perk, Enter is Done. An Enter
    // within the double-click time of the one that closed a box would be that box's: the second comes later.
    plan.key(at.level_up, KEY_C).key(at.level_up + 20, KEY_RETURN).key(at.level_up + 60, KEY_RETURN);
    // Quick save: its screen on the first slot, Done, the description accepted.
    plan.key(at.save, KEY_F6).key(at.save + 20, KEY_RETURN).key(at.save + 60, KEY_RETURN);
    plan.key(at.quit, REC_KEY_Q, true).key(at.quit + 10, REC_KEY_Y);
    // The menu's load screen, its first slot.
    plan.key(at.load, KEY_L).key(at.load + 30, KEY_RETURN);
    return at.loaded;
}

PlaythruTailStages playthru_long_tail_stages()
{
    InputPlan plan;
    return playthru_tail(plan, playthru_long_stages().loaded, PLAYTHRU_LONG_LOADED_TILE);
}

std::vector<uint8_t> playthru_long_recording()
{
    InputPlan plan;
    uint32_t pass = playthru_long_first(plan);
    playthru_tail(plan, pass, PLAYTHRU_LONG_LOADED_TILE);
    return plan.bytes();
}

} // namespace drovane::test
