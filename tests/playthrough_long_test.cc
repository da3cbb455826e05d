// The long play-through: the sample data set's own recording of a whole game ("long.vcr") replayed from the
// main menu, with the world looked at between its stages, and a second replay with the same seed that must
// end in the same world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules/combat.h"
#include "game/base/game_shared.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/perk.h"
#include "game/rules/protinst.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/scripts/scripts.h"
#include "game/screens/editor_local.h"
#include "game/screens/gdialog.h"
#include "game/screens/gdialog_local.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/screens/worldmap_travel.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/intface.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "int/intrpret.h"
#include "plib/color/color.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/win.h"
#include "support/debug_capture.h"
#include "support/dialog_sample.h"
#include "support/playthrough.h"
#include "support/playthru_long.h"
#include "support/playthru_tail.h"
#include "support/playthru_tail_check.h"
#include "support/sample_world.h"
#include "support/world_sample.h"
#include "support/world_state.h"

using namespace drovane;
using namespace drovane::test;

namespace {

bool on_start_map()
{
    return obj_dude != nullptr && std::strncmp(map_data.name, "S13ENT.", 7) == 0 && game_user_wants_to_quit == 0;
}

int count_on_map(int pid)
{
    int n = 0;
    for (Object* object = obj_find_first_at(0); object != nullptr; object = obj_find_next_at()) {
        n += object->pid == pid && object->owner == nullptr ? 1 : 0;
    }
    return n;
}

int count_carried(int pid)
{
    int n = 0;
    for (int i = 0; i < obj_dude->inventory.length; i++) {
        n += obj_dude->inventory.items[i].item->pid == pid ? obj_dude->inventory.items[i].quantity : 0;
    }
    return n;
}

constexpr int GREEN = 0x3E0;
// The called-shot window on the 640 x 480 screen.
constexpr int CALL_X = (640 - 424) / 2;
constexpr int CALL_Y = 20;
constexpr int CALL_WIDTH = 424;

bool has_line_starting(const std::vector<std::string>& lines, const std::string& start)
{
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) == 0) {
            return true;
        }
    }
    return false;
}

// Pixels of the colour in a window.
int ink(int win, int rgb)
{
    int n = 0;
    const unsigned char* buf = win_get_buf(win);
    for (int i = 0; i < win_width(win) * win_height(win); i++) {
        n += buf[i] == colorTable[rgb] ? 1 : 0;
    }
    return n;
}

// What a critter carries, as units by pid.
std::map<int, int> units(Object* owner)
{
    std::map<int, int> out;
    for (int i = 0; owner != nullptr && i < owner->inventory.length; i++) {
        out[owner->inventory.items[i].item->pid] += owner->inventory.items[i].quantity;
    }
    return out;
}

int local_var(Object* critter, int n)
{
    ProgramValue value;
    if (critter == nullptr || scr_get_local_var(critter->sid, n, value) == -1) {
        return -1;
    }
    return value.integerValue;
}

// What a run saw, stage by stage.
struct LongRun {
    std::vector<std::string> monitor;
    // The main menu and the editor.
    int menu_plate = -1;
    bool editor_shown = false;
    // The character as the game started.
    std::string name;
    int strength = -1;
    int intelligence = -1;
    int charisma = -1;
    int tags[4] = {-1, -1, -1, -1};
    int traits[2] = {-1, -1};
    int arrival = -1;
    // The start map.
    int tile_after_walk = -1;
    int tile_after_door = -1;
    bool door_open = false;
    int swords_on_map = -1;
    int swords_carried = -1;
    int swords_left = -1;
    // The loot screen and what Take All moved.
    int loot_mode = -1;
    int chest_rows = -1;
    int chest_ink = 0;
    int chest_left = -1;
    int vests = -1;
    int bullet_boxes = -1;
    int money = -1;
    int pistols = -1;
    // The pistol unloaded, then loaded from a box.
    int unloaded_rounds = -1;
    int rounds_after_unload = -1;
    int loaded_rounds = -1;
    int rounds_after_load = -1;
    bool inventory_closed = false;
    // The talk with the guard.
    std::string greeting;
    int options = -1;
    int reply_ink = 0;
    int option_ink = 0;
    std::string answer;
    bool review_open = false;
    int reviewed = -1;
    int review_ink = 0;
    bool talk_ended = false;
    int met = -1;
    int reaction = -1;
    // The trade.
    bool bartering = false;
    int guard_offers = -1;
    int price = -1;
    int on_player_table = -1;
    int on_guard_table = -1;
    std::map<int, int> before;
    std::map<int, int> after;
    std::map<int, int> guard_before;
    std::map<int, int> guard_after;
    std::string back_reply;
    bool trade_over = false;
    // The fight.
    bool aimed = false;
    bool in_combat = false;
    bool call_window = false;
    bool raider_dead = false;
    int raider_results = 0;
    int raider_tile = -1;
    bool combat_over = false;
    int hp = -1;
    int max_hp = -1;
    // The level and the perk.
    int experience = -1;
    int level = -1;
    bool perk_dialog = false;
    bool editor_at_level_up = false;
    int perks = -1;
    bool perk_still_owed = true;
    int end_tile = -1;
    // The save, the menu between, the load.
    std::string at_save;
    std::string at_load;
    int saves = 0;
    int loads = 0;
    bool menu_after_quit = false;
    std::string loaded_map;
    // The second half: the world map, the tower, home, the automap, the wrist computer, the options, the quit.
    PlaythruTailSeen tail;
    // The end: the world and the generator's next draws.
    std::string digest;
};

LongRun* active = nullptr;

void watch(Playthrough& play, LongRun& run)
{
    const PlaythruLongStages& at = playthru_long_stages();
    const PlaythruTailStages tail = playthru_long_tail_stages();
    play.observe([&run, tail] { playthru_tail_observe(tail, &run.tail); });
    play.observe([&run, at] {
        const uint32_t pass = vcr_counter;
        if (run.menu_plate == -1 && main_menu_is_shown()) {
            run.menu_plate = win_get_buf(main_menu_window())[250 * 640 + 420];
        }
        if (pass > at.create && pass < at.walk && edit_win != -1) {
            run.editor_shown = true;
        }
        if (pass > at.quit + 20 && pass < at.load && main_menu_is_shown()) {
            run.menu_after_quit = true;
        }
        if (!on_start_map()) {
            return;
        }
        if (run.arrival == -1) {
            run.arrival = static_cast<int>(pass);
            run.name = critter_name(obj_dude);
            run.strength = pc_proto.data.baseStats[STAT_STRENGTH];
            run.intelligence = pc_proto.data.baseStats[STAT_INTELLIGENCE];
            run.charisma = pc_proto.data.baseStats[STAT_CHARISMA];
            skill_get_tags(run.tags, 4);
            trait_get(&run.traits[0], &run.traits[1]);
            run.swords_on_map = count_on_map(WORLD_LAMP_PID);
        }
        // Looked up only on the passes that read them: a search of the map on every pass was a fifth of the run.
        auto door = [] { return find_map_object(WORLD_DOOR_ID); };
        if (pass + 2 == at.door) {
            run.tile_after_walk = obj_dude->tile;
        }
        if (pass + 2 == at.look) {
            run.tile_after_door = obj_dude->tile;
            run.door_open = door() != nullptr && obj_is_open(door());
        }
        if (pass + 2 == at.loot) {
            run.swords_carried = count_carried(WORLD_LAMP_PID);
            run.swords_left = count_on_map(WORLD_LAMP_PID);
        }
        if (pass + 110 == at.pistol && i_wid != -1) {
            run.loot_mode = inven_window_mode;
            run.chest_rows = target_pud->length;
            // The chest's first row (the right-hand list) shows its item's picture on the dark well.
            const unsigned char* buf = win_get_buf(i_wid);
            int pitch = win_width(i_wid);
            unsigned char well = buf[(35 + 48 * 5 + 2) * pitch + 46 + 2];
            for (int y = 39; y < 79; y++) {
                for (int x = 430; x < 486; x++) {
                    run.chest_ink += buf[y * pitch + x] != well ? 1 : 0;
                }
            }
        }
        Object* pistol = inven_pid_is_carried_ptr(obj_dude, WORLD_PISTOL_PID);
        if (pass + 10 == at.pistol) {
            Object* chest = find_map_object(WORLD_CHEST_ID);
            run.chest_left = chest != nullptr ? chest->inventory.length : -1;
            run.vests = inven_pid_quantity_carried(obj_dude, WORLD_VEST_PID);
            run.bullet_boxes = inven_pid_quantity_carried(obj_dude, WORLD_BULLETS_PID);
            run.money = item_caps_total(obj_dude);
            run.pistols = inven_pid_quantity_carried(obj_dude, WORLD_PISTOL_PID);
        }
        if (pass == at.pistol + 78 && pistol != nullptr) {
            run.unloaded_rounds = item_w_curr_ammo(pistol);
            run.rounds_after_unload = rounds_carried(WORLD_BULLETS_PID);
        }
        if (pass == at.pistol + 125 && pistol != nullptr) {
            run.loaded_rounds = item_w_curr_ammo(pistol);
            run.rounds_after_load = rounds_carried(WORLD_BULLETS_PID);
        }
        if (pass + 2 == at.talk) {
            run.inventory_closed = i_wid == -1;
        }
        auto guard = [] { return find_map_object(WORLD_GUARD_ID); };
        const uint32_t greeting = at.talk + TALK_WALK;
        if (pass == greeting && gReplyWin != -1) {
            run.greeting = dialogBlock.replyText;
            run.options = gdNumOptions;
            run.reply_ink = ink(gReplyWin, GREEN);
            run.option_ink = ink(gOptionWin, GREEN);
        }
        if (pass == greeting + 40 && gReplyWin != -1) {
            run.answer = dialogBlock.replyText;
        }
        if (pass == greeting + 90) {
            int top = win_get_top_win(320, 100);
            run.review_open = top != -1 && top != dialogueBackWindow && top != gReplyWin;
            run.reviewed = curReviewSlot;
            run.review_ink = top != -1 ? ink(top, GREEN) : 0;
        }
        if (pass + 10 == at.trade) {
            run.talk_ended = !dialog_active() && gReplyWin == -1;
            run.reaction = local_var(guard(), 0);
            run.met = local_var(guard(), 2);
            run.before = units(obj_dude);
            run.guard_before = units(guard());
        }
        if (pass == at.trade + 160) {
            run.bartering = i_wid != -1 && inven_window_mode == INVENTORY_WINDOW_TYPE_TRADE;
            run.guard_offers = target_pud != nullptr ? target_pud->length : -1;
        }
        if (pass == at.trade + 280 && ptable != nullptr && btable != nullptr) {
            run.price = barter_compute_value(obj_dude, guard());
            run.on_player_table = item_caps_total(ptable);
            run.on_guard_table = btable->inventory.length;
        }
        if (pass == at.trade + 310) {
            run.after = units(obj_dude);
            run.guard_after = units(guard());
        }
        if (pass == at.trade + 400 && gReplyWin != -1) {
            run.back_reply = dialogBlock.replyText;
        }
        if (pass + 2 == at.approach) {
            run.trade_over = !dialog_active() && i_wid == -1;
        }
        if (pass + 5 == at.fight) {
            int mode = -1;
            intface_get_attack(&mode, &run.aimed);
        }
        if (pass == at.fight + 40) {
            run.in_combat = combat_running();
        }
        if (pass > at.fight && pass < at.level_up) {
            // The called-shot window over the map.
            Rect rect{};
            int top = win_get_top_win(CALL_X + 1, CALL_Y + 1);
            run.call_window = run.call_window
                || (win_get_rect(top, &rect) == 0 && rect.left == CALL_X && rect.top == CALL_Y
                    && rect.right - rect.left + 1 == CALL_WIDTH);
        }
        if (pass + 2 == at.level_up) {
            Object* raider = find_map_object(WORLD_RAIDER_ID);
            if (raider != nullptr) {
                run.raider_dead = critter_is_dead(raider);
                run.raider_results = raider->data.critter.combat.results;
                run.raider_tile = raider->tile;
            }
            run.combat_over = !combat_running();
            run.hp = obj_dude->data.critter.hp;
            run.max_hp = stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS);
            run.experience = stat_pc_get(PC_STAT_EXPERIENCE);
            run.level = stat_pc_get(PC_STAT_LEVEL);
        }
        if (pass == at.level_up + 10) {
            run.editor_at_level_up = edit_win != -1;
            // The perk dialog over the editor.
            run.perk_dialog = edit_win != -1 && win_get_top_win(320, 240) != edit_win;
        }
        if (pass + 2 == at.save) {
            run.perks = 0;
            for (int p = 0; p < PERK_COUNT; p++) {
                run.perks += perk_level(p);
            }
            run.perk_still_owed = free_perk;
            run.end_tile = obj_dude->tile;
        }
        if (pass > at.load && run.loaded_map.empty()) {
            run.loaded_map = map_data.name;
        }
    });
}

int run_watched(Playthrough& play, LongRun& run)
{
    watch(play, run);
    active = &run;
    display_set_print_hook([](const char* text) {
        if (active == nullptr) {
            return;
        }
        active->monitor.push_back(text);
        if (std::strcmp(text, "Game saved.") == 0) {
            active->saves++;
            active->at_save = world_state_digest();
        } else if (std::strcmp(text, "Game loaded.") == 0) {
            active->loads++;
            active->at_load = world_state_digest();
        }
    });
    // The journey across the world map meets no encounter.
    wmap_set_test_hooks(playthru_tail_hooks());
    int status = play.run(40000);
    wmap_set_test_hooks(nullptr);
    display_set_print_hook(nullptr);
    active = nullptr;
    std::ostringstream draws;
    for (int i = 0; i < 4; i++) {
        draws << roll_random(1, 1000000) << ' ';
    }
    // Objects made at run time take numbers from a counter that outlives a run in this process: the ids go.
    run.digest = std::regex_replace(run.at_load, std::regex("(^|\n)(  holds )?[0-9]+ "), "$1$2") + "rolls "
        + draws.str() + "\n" + run.tail.digest;
    for (const std::string& line : run.monitor) {
        run.digest += "\n> " + line;
    }
    return status;
}

bool has_line(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines) {
        if (line == text) {
            return true;
        }
    }
    return false;
}

// The debug output's lines that report a fault or a file the program could not open.
std::string faults_logged(const std::string& debug)
{
    std::string faults;
    std::istringstream lines(debug);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Error") != std::string::npos || line.find("Unable to open") != std::string::npos) {
            faults += line + "\n";
        }
    }
    return faults;
}

TEST(PlaythroughLong, TheWholeGameFromTheMenuTwiceToTheSameWorld)
{
    LongRun run;
    std::string debug;
    {
        DebugCapture log;
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.replay("long.vcr");
        EXPECT_EQ(run_watched(play, run), 0);
        EXPECT_FALSE(play.overran()) << play.waits();
        debug = log.text();
    }
    // The sample set holds every file the run reads, and nothing went wrong on the way.
    EXPECT_EQ(faults_logged(debug), "");
    const PlaythruLongStages& at = playthru_long_stages();

    // The main menu, then the editor; the game started with the character made there.
    EXPECT_EQ(run.menu_plate, 11);
    EXPECT_TRUE(run.editor_shown);
    ASSERT_GT(run.arrival, 0);
    EXPECT_LT(run.arrival, static_cast<int>(at.walk));
    EXPECT_EQ(run.name, "mira");
    EXPECT_EQ(run.strength, 4);
    EXPECT_EQ(run.intelligence, 6);
    EXPECT_EQ(run.charisma, 8);
    EXPECT_EQ(run.tags[0], 0);
    EXPECT_EQ(run.tags[1], 3);
    EXPECT_EQ(run.tags[2], 8);
    EXPECT_EQ(run.traits[0], 2);
    EXPECT_EQ(run.traits[1], -1);

    // The start map: the walk, the door opened from beside it, the guard and the sword named on the monitor,
    // the sword taken from the ground.
    EXPECT_EQ(run.tile_after_walk, WORLD_DOOR_TILE + 4);
    EXPECT_EQ(tile_dist(run.tile_after_door, WORLD_DOOR_TILE), 1) << run.tile_after_door;
    EXPECT_TRUE(run.door_open);
    EXPECT_TRUE(has_line(run.monitor, "You see: Guard."));
    EXPECT_TRUE(has_line(run.monitor, "You see: Sword."));
    EXPECT_EQ(run.swords_carried, 1);
    EXPECT_EQ(run.swords_left, run.swords_on_map - 1);

    // The chest's loot screen with its four entries, emptied by Take All into the player's inventory.
    EXPECT_EQ(run.loot_mode, INVENTORY_WINDOW_TYPE_LOOT);
    EXPECT_EQ(run.chest_rows, 4);
    EXPECT_GT(run.chest_ink, 100);
    EXPECT_EQ(run.chest_left, 0);
    EXPECT_EQ(run.vests, 1);
    EXPECT_EQ(run.bullet_boxes, 3);
    EXPECT_EQ(run.money, 75);
    EXPECT_EQ(run.pistols, 1);
    // The pistol came full (12); unloaded, its rounds topped a fourth box: 3 x 20 + 12. The top box dropped
    // back on it filled the magazine again and went; no round was made or lost.
    EXPECT_EQ(run.unloaded_rounds, 0);
    EXPECT_EQ(run.rounds_after_unload, 72);
    EXPECT_EQ(run.loaded_rounds, 12);
    EXPECT_EQ(run.rounds_after_load, 60);
    EXPECT_TRUE(run.inventory_closed);

    // The greeting in green with its three options, the answer about the tonic, and the review of both; the
    // guard's script kept what the talk did: met, and a good reaction.
    EXPECT_EQ(run.greeting, dialog_guard_text(DIALOG_GREETING));
    EXPECT_EQ(run.options, 3);
    EXPECT_GT(run.reply_ink, 50);
    EXPECT_GT(run.option_ink, 50);
    EXPECT_EQ(run.answer, dialog_guard_text(DIALOG_TONIC));
    EXPECT_TRUE(run.review_open);
    EXPECT_EQ(run.reviewed, 2);
    EXPECT_GT(run.review_ink, 50);
    EXPECT_TRUE(run.talk_ended);
    EXPECT_EQ(run.met, 1);
    EXPECT_EQ(run.reaction, 60);
    // The barter screen offered the tonic at the rules' price; the tonic and the money changed hands and
    // nothing else; back in the talk at the wares' reply, then its end.
    EXPECT_TRUE(run.bartering);
    EXPECT_EQ(run.guard_offers, 1);
    EXPECT_EQ(run.price, PLAYTHRU_LONG_TONIC_PRICE);
    EXPECT_EQ(run.on_player_table, PLAYTHRU_LONG_TONIC_PRICE);
    EXPECT_EQ(run.on_guard_table, 1);
    EXPECT_EQ(run.before[WORLD_TONIC_PID], 0);
    EXPECT_EQ(run.after[WORLD_MONEY_PID], 75 - PLAYTHRU_LONG_TONIC_PRICE);
    EXPECT_EQ(run.after[WORLD_TONIC_PID], 1);
    EXPECT_EQ(run.guard_before[WORLD_TONIC_PID], 1);
    EXPECT_EQ(run.guard_after[WORLD_TONIC_PID], 0);
    EXPECT_EQ(run.guard_after[WORLD_MONEY_PID], run.guard_before[WORLD_MONEY_PID] + PLAYTHRU_LONG_TONIC_PRICE);
    for (int pid : {WORLD_VEST_PID, WORLD_BULLETS_PID, WORLD_PISTOL_PID, WORLD_LAMP_PID}) {
        EXPECT_EQ(run.after[pid], run.before[pid]) << pid;
    }
    EXPECT_EQ(run.back_reply, dialog_guard_text(DIALOG_WARES));
    EXPECT_TRUE(run.trade_over);

    // The punch aimed before combat; combat started from the item button; the called-shot window showed
    // and the aimed punch struck the head. The raider died where she stood; combat ended with the player
    // hurt but alive.
    EXPECT_TRUE(run.aimed);
    EXPECT_TRUE(run.in_combat);
    EXPECT_TRUE(run.call_window);
    EXPECT_TRUE(has_line_starting(run.monitor, "Raider was hit in the head for "));
    EXPECT_TRUE(run.raider_dead);
    EXPECT_NE(run.raider_results & DAM_DEAD, 0);
    EXPECT_EQ(run.raider_tile, WORLD_RAIDER_TILE);
    EXPECT_TRUE(run.combat_over);
    EXPECT_GT(run.hp, 0);
    EXPECT_LT(run.hp, run.max_hp);
    // Her kill's experience took the character to level 3, where a perk is owed; the character screen
    // opened its perk dialog by itself, and the first perk was taken.
    EXPECT_EQ(run.experience, WORLD_RAIDER_EXPERIENCE);
    EXPECT_EQ(run.level, 3);
    EXPECT_EQ(std::count(run.monitor.begin(), run.monitor.end(), "You gained a level!"), 2);
    EXPECT_TRUE(run.editor_at_level_up);
    EXPECT_TRUE(run.perk_dialog);
    EXPECT_EQ(run.perks, 1);
    EXPECT_FALSE(run.perk_still_owed);
    EXPECT_EQ(run.end_tile, PLAYTHRU_LONG_END_TILE);

    // Saved, quit to the menu, loaded from it: the world is the one saved.
    EXPECT_EQ(run.saves, 1);
    EXPECT_EQ(run.loads, 1);
    EXPECT_TRUE(run.menu_after_quit);
    EXPECT_EQ(run.loaded_map.substr(0, 7), "S13ENT.");
    EXPECT_FALSE(run.at_save.empty());
    // The map's entry script turns the guard to face direction 2 again; he had turned to the fight.
    std::string expected = std::regex_replace(run.at_save,
        std::regex("(\n" + std::to_string(WORLD_GUARD_ID) + " [0-9]+@[0-9]+/[0-9]+/)[0-9]+"), "$012");
    EXPECT_EQ(run.at_load, expected);

    // From the loaded game on: out to the world map and the mill's tower, its elevator, a rest, home, the
    // automap, the wrist computer, the options and the quit to the menu, which is left.
    expect_playthru_tail(run.tail, PLAYTHRU_LONG_LOADED_TILE, false);

    // The same recording and seed again: the same world, monitor and generator.
    LongRun again;
    {
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.replay("long.vcr");
        EXPECT_EQ(run_watched(play, again), 0);
    }
    EXPECT_EQ(again.digest, run.digest);
}

} // namespace
