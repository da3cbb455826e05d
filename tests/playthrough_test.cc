// The whole program headless on the sample data set, driven by a replayed input recording: the main menu,
// a new game through the character selection into the sample map, quit back to the menu and leave; and
// the sample data set's own recording of a play-through of the map (walk, open the door, look, pick up,
// fight), replayed twice and recorded again by the program's own recorder.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules/combat.h"
#include "game/base/game_shared.h"
#include "game/rules/critter.h"
#include "game/rules/protinst.h"
#include "game/rules/roll.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/options.h"
#include "game/shell/select.h"
#include "game/shell/text_object.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "plib/color/color.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/win.h"
#include "support/playthrough.h"
#include "support/playthru_input.h"
#include "support/scratch.h"
#include "support/world_sample.h"
#include "support/sample_world.h"
#include "support/shell_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int16_t KEY_N = 17;
constexpr int16_t KEY_T = 23;
constexpr int16_t KEY_Y = 28;
constexpr int16_t KEY_Q = 20;
constexpr int16_t KEY_O = 18;
constexpr int16_t KEY_P = 19;
constexpr int16_t KEY_X = 27;
constexpr int16_t KEY_RIGHT = 79;
constexpr int16_t KEY_LEFT = 80;

// Pixels of the palette index inside the rectangle of a 640-wide buffer.
int count_color(const unsigned char* buffer, int left, int top, int right, int bottom, int color)
{
    int n = 0;
    for (int y = top; y <= bottom; y++) {
        for (int x = left; x <= right; x++) {
            n += buffer[y * 640 + x] == color ? 1 : 0;
        }
    }
    return n;
}

struct MenuLook {
    bool seen = false;
    int plate = -1;
    int version_pixels = 0;
    int line_pixels = 0;
    int label_pixels[MAIN_MENU_BUTTON_COUNT] = {};
};

// A sound lasts its own length of the program's clock, however fast or slow the machine runs the program:
// a sound effect of 0.15 s played at the main menu, and the effect's end seen by the game.
TEST(Playthrough, ASoundEndsByTheProgramsClock)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.key(400, Playthrough::KEY_ESCAPE);
    int64_t started = -1;
    int64_t ended = -1;
    play.observe([&] {
        if (started == -1 && main_menu_is_shown() && vcr_counter > 20) {
            if (gsound_play_sfx_file("ib1p1xx1") == 0 && gsound_active_effect_count() == 1) {
                started = play.input().now();
            }
        } else if (started != -1 && ended == -1 && gsound_active_effect_count() == 0) {
            ended = play.input().now();
        }
    });
    EXPECT_EQ(play.run(), 0);
    ASSERT_NE(started, -1);
    ASSERT_NE(ended, -1);
    // The effect's 150 ms, and the frame or two in which the game sees its end.
    EXPECT_GE(ended - started, 150);
    EXPECT_LE(ended - started, 200);
}

TEST(Playthrough, MenuNewGameIntoTheSampleMapQuitAndLeave)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.key(30, KEY_N)               // main menu: new game
        .key(50, KEY_RIGHT)           // selection: the second character
        .key(60, KEY_LEFT)            // and back to the first
        .key(80, KEY_T)               // take it
        .key(130, KEY_RIGHT)          // in the map: scroll the view right
        .key(160, KEY_Q, true)        // Ctrl-Q
        .key(170, KEY_Y)              // and yes in the quit box
        .key(220, Playthrough::KEY_ESCAPE);  // the menu again: leave

    MenuLook menu;
    int menus_shown = 0;
    bool menu_was_shown = false;
    std::vector<std::string> characters;
    bool in_map = false;
    int map_tile = -1;
    std::string map_player;
    int globals = -1;
    int global_five = -1;
    int first_centre = -1;
    int last_centre = -1;
    bool left_map = false;
    play.observe([&] {
        bool shown = main_menu_is_shown();
        if (shown && !menu_was_shown) {
            menus_shown++;
        }
        menu_was_shown = shown;
        if (shown && !menu.seen) {
            menu.seen = true;
            const unsigned char* buffer = win_get_buf(main_menu_window());
            menu.plate = buffer[250 * 640 + 420];
            menu.version_pixels = count_color(buffer, 480, 456, 615, 475, colorTable[0x52D4]);
            menu.line_pixels = count_color(buffer, 15, 456, 200, 475, colorTable[0x52D4]);
            for (int i = 0; i < MAIN_MENU_BUTTON_COUNT; i++) {
                menu.label_pixels[i] = count_color(buffer, 460, 44 + 41 * i, 580, 70 + 41 * i, colorTable[0x5263]);
            }
        }
        if (obj_dude != nullptr && map_data.name[0] == '\0') {
            std::string name = object_name(obj_dude);
            if (characters.empty() || characters.back() != name) {
                characters.push_back(name);
            }
        }
        if (!in_map && obj_dude != nullptr && std::strcmp(map_data.name, "S13ENT.MAP") == 0) {
            in_map = true;
            map_tile = obj_dude->tile;
            map_player = object_name(obj_dude);
            globals = num_game_global_vars;
            global_five = game_get_global_var(5);
            first_centre = tile_center_tile;
        }
        left_map = left_map || game_user_wants_to_quit == 2;
        if (in_map && !left_map) {
            last_centre = tile_center_tile;
        }
    });

    EXPECT_EQ(play.run(), 0);
    EXPECT_FALSE(play.overran()) << play.waits();

    // The menu: its picture, the line and the version text under it, a label beside every button.
    EXPECT_TRUE(menu.seen);
    EXPECT_EQ(menu.plate, 11);  // the plate behind the buttons
    EXPECT_GT(menu.version_pixels, 20);
    EXPECT_GT(menu.line_pixels, 20);
    for (int i = 0; i < MAIN_MENU_BUTTON_COUNT; i++) {
        EXPECT_GT(menu.label_pixels[i], 10) << i;
    }
    // Shown at the start and again after the game.
    EXPECT_EQ(menus_shown, 2);

    // The selection showed the first row, the second, the first again; the game started with it.
    std::vector<std::string> expected = {SHELL_PREMADES[0].name, SHELL_PREMADES[1].name, SHELL_PREMADES[0].name};
    std::string seen;
    for (const std::string& name : characters) {
        seen += name + " ";
    }
    ASSERT_GE(characters.size(), expected.size()) << seen;
    EXPECT_EQ(std::vector<std::string>(characters.end() - 3, characters.end()), expected);
    EXPECT_TRUE(in_map);
    EXPECT_EQ(map_tile, WORLD_ENTRANCE);
    EXPECT_EQ(map_player, SHELL_PREMADES[0].name);
    // The right arrow moved the view.
    EXPECT_NE(first_centre, -1);
    EXPECT_NE(last_centre, first_centre);
    // The global variable file was read at start-up: 620 values, variable i holding i % 7.
    EXPECT_EQ(globals, 620);
    EXPECT_EQ(global_five, 5);
}

// ---- the sample map's play-through ----

int count_pid_on_map(int pid)
{
    int n = 0;
    for (Object* object = obj_find_first_at(0); object != nullptr; object = obj_find_next_at()) {
        n += object->pid == pid ? 1 : 0;
    }
    return n;
}

// What a play-through run saw: the monitor's lines and the floating texts as they came, the player's tile
// at the end of each stage, and the world just before the quit.
struct PlayRecord {
    std::vector<std::string> monitor;
    std::vector<std::pair<int, std::string>> floats;  // owner id, text
    int tile_after_walk = -1;
    int tile_after_door = -1;
    bool door_open_after_door = false;
    int swords_before = -1;
    bool in_combat_after_fight = false;
    // The world just before the quit.
    bool taken = false;
    int tile = -1;
    int hp = -1;
    int max_hp = -1;
    int raider_tile = -1;
    int raider_hp = -1;
    int raider_results = 0;
    bool raider_dead = false;
    bool door_open = false;
    int swords_carried = 0;
    int swords_left = -1;
    bool combat_over = false;
    std::string digest;
    int game_time = -1;
};

PlayRecord* active_record = nullptr;
const TextObjectTestHooks* float_hooks();

// Notes each floating text and lets the module show it.
int note_float(Object* object, const char* text, int font, int color, int outline_color, Rect* rect)
{
    if (active_record != nullptr && object != nullptr && text != nullptr) {
        active_record->floats.push_back({object->id, text});
    }
    text_object_set_test_hooks(nullptr);
    int result = text_object_create(object, text, font, color, outline_color, rect);
    text_object_set_test_hooks(float_hooks());
    return result;
}

const TextObjectTestHooks* float_hooks()
{
    static const TextObjectTestHooks hooks = {note_float, nullptr};
    return &hooks;
}

// Everything that should come out the same from the same input and seed: every object of the map with its
// place, art, frame, flags and a critter's hit points and combat state, the player's inventory and the
// monitor's lines (the game time is kept apart).
std::string world_digest(const PlayRecord& record)
{
    std::ostringstream out;
    for (Object* object = obj_find_first_at(0); object != nullptr; object = obj_find_next_at()) {
        // Objects made at run time take numbers from a counter that outlives a run in this process.
        out << object->pid << '@' << object->tile << '/' << object->rotation << " fid "
            << object->fid << " frame " << object->frame << " flags " << object->flags;
        if (fid_type(object->fid) == OBJ_TYPE_CRITTER) {
            out << " hp " << object->data.critter.hp << " ap " << object->data.critter.combat.ap << " results "
                << object->data.critter.combat.results;
        }
        out << '\n';
    }
    for (int i = 0; i < obj_dude->inventory.length; i++) {
        out << "carried " << obj_dude->inventory.items[i].item->pid << " x" << obj_dude->inventory.items[i].quantity
            << '\n';
    }
    for (const std::string& line : record.monitor) {
        out << "> " << line << '\n';
    }
    return out.str();
}

// Observes a run of the play-through: the stage ends, then the world just before the quit.
void watch_playthrough(Playthrough& play, PlayRecord& record)
{
    const PlaythruStages& at = playthru_stages();
    play.observe([&record, at] {
        if (obj_dude == nullptr || std::strcmp(map_data.name, "S13ENT.MAP") != 0 || game_user_wants_to_quit != 0) {
            return;
        }
        // Looked up only on the passes that read it: a search of the map on every pass is slow.
        auto door = [] { return find_map_object(WORLD_DOOR_ID); };
        if (vcr_counter + 2 == at.door) {
            record.tile_after_walk = obj_dude->tile;
            record.swords_before = count_pid_on_map(WORLD_LAMP_PID);
        }
        if (vcr_counter + 2 == at.look) {
            record.tile_after_door = obj_dude->tile;
            record.door_open_after_door = door() != nullptr && obj_is_open(door());
        }
        if (vcr_counter == at.fight + 40) {
            record.in_combat_after_fight = combat_running();
        }
        if (vcr_counter + 2 == at.quit && !record.taken) {
            record.taken = true;
            record.tile = obj_dude->tile;
            record.hp = obj_dude->data.critter.hp;
            record.max_hp = stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS);
            Object* raider = find_map_object(WORLD_RAIDER_ID);
            if (raider != nullptr) {
                record.raider_tile = raider->tile;
                record.raider_hp = raider->data.critter.hp;
                record.raider_results = raider->data.critter.combat.results;
                record.raider_dead = critter_is_dead(raider);
            }
            record.door_open = door() != nullptr && obj_is_open(door());
            for (int i = 0; i < obj_dude->inventory.length; i++) {
                if (obj_dude->inventory.items[i].item->pid == WORLD_LAMP_PID) {
                    record.swords_carried += obj_dude->inventory.items[i].quantity;
                }
            }
            record.swords_left = count_pid_on_map(WORLD_LAMP_PID);
            record.combat_over = !combat_running();
            record.digest = world_digest(record);
            record.game_time = game_time();
        }
    });
}

// Runs a prepared play-through with the monitor and the floating texts watched; the run's status.
int run_watched(Playthrough& play, PlayRecord& record)
{
    watch_playthrough(play, record);
    active_record = &record;
    display_set_print_hook([](const char* text) {
        if (active_record != nullptr) {
            active_record->monitor.push_back(text);
        }
    });
    text_object_set_test_hooks(float_hooks());
    int status = play.run();
    text_object_set_test_hooks(nullptr);
    display_set_print_hook(nullptr);
    active_record = nullptr;
    // The generator's state at the end, as the draws it gives next.
    std::ostringstream draws;
    for (int i = 0; i < 4; i++) {
        draws << roll_random(1, 1000000) << ' ';
    }
    record.digest += "rolls " + draws.str() + '\n';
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

TEST(Playthrough, SampleRecordingWalksOpensLooksPicksUpAndFightsTheRaiderToItsDeath)
{
    PlayRecord record;
    {
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.replay("playthru.vcr");
    EXPECT_EQ(run_watched(play, record), 0);
    EXPECT_FALSE(play.overran()) << play.waits();
    }
    ASSERT_TRUE(record.taken) << "the run never reached the quit in the map";

    // The move click walked the player to the hex it was on, four short of the door.
    EXPECT_EQ(record.tile_after_walk, WORLD_DOOR_TILE + 4);
    // The command click on the door took the player up to it and opened it.
    EXPECT_EQ(tile_dist(record.tile_after_door, WORLD_DOOR_TILE), 1) << record.tile_after_door;
    EXPECT_TRUE(record.door_open_after_door);
    EXPECT_TRUE(record.door_open);

    // Looking: the hover names the door, the guard and the sword in the monitor, in that order and first;
    // the guard floats its name over its head.
    ASSERT_GE(record.monitor.size(), 3u);
    EXPECT_EQ(record.monitor[0], "You see: Door.");
    EXPECT_EQ(record.monitor[1], "You see: Guard.");
    EXPECT_EQ(record.monitor[2], "You see: Sword.");
    bool guard_named = false;
    for (const auto& [owner, text] : record.floats) {
        guard_named = guard_named || (owner == WORLD_GUARD_ID && text == "Guard");
    }
    EXPECT_TRUE(guard_named);

    // The sword went from the ground into the player's inventory.
    EXPECT_EQ(record.swords_carried, 1);
    EXPECT_EQ(record.swords_left, record.swords_before - 1);

    // The item button started combat in attack mode; the raider died where it stood and combat ended.
    EXPECT_TRUE(record.in_combat_after_fight);
    EXPECT_TRUE(record.raider_dead);
    EXPECT_NE(record.raider_results & DAM_DEAD, 0);
    EXPECT_LE(record.raider_hp, 0);
    EXPECT_EQ(record.raider_tile, WORLD_RAIDER_TILE);
    EXPECT_TRUE(record.combat_over);
    EXPECT_TRUE(has_line(record.monitor, "You were hit for 1 hit point.")
        || has_line(record.monitor, "You were hit for 2 hit points."));
    // The fight's last line tells of the death; the kill's experience then brings two levels, and the line
    // that tells of it (after a cheer of its own) follows them.
    ASSERT_GE(record.monitor.size(), 4u);
    const std::string& last = record.monitor[record.monitor.size() - 4];
    EXPECT_EQ(last.rfind("Raider was hit for ", 0), 0u) << last;
    EXPECT_NE(last.find("and was killed."), std::string::npos) << last;
    EXPECT_EQ(record.monitor[record.monitor.size() - 3], "You gained a level!");
    EXPECT_EQ(record.monitor[record.monitor.size() - 2], "You gained a level!");
    const std::string earned = " You earn " + std::to_string(WORLD_RAIDER_EXPERIENCE) + " experience points.";
    const std::string& experience = record.monitor.back();
    ASSERT_GT(experience.size(), earned.size());
    EXPECT_EQ(experience.substr(experience.size() - earned.size()), earned) << experience;
    // Hurt but alive.
    EXPECT_GT(record.hp, 0);
    EXPECT_LT(record.hp, record.max_hp);
    // Clicks left over after the death are move clicks: the player ends on the hex under the pointer.
    int x = 0;
    int y = 0;
    playthru_attack_point(&x, &y);
    EXPECT_EQ(record.tile, tile_num(x, y, 0));

    // The same recording and seed again: the same world, monitor and generator state at the end.
    Playthrough again;
    ASSERT_TRUE(again.built());
    again.replay("playthru.vcr");
    PlayRecord second;
    EXPECT_EQ(run_watched(again, second), 0);
    EXPECT_EQ(second.digest, record.digest);
    EXPECT_EQ(second.game_time, record.game_time);
}

TEST(Playthrough, RecorderWritesWhatReplaysTheSameGame)
{
    // Live input through the platform, as a player gives it, with the program's recorder on.
    PlayRecord recorded;
    std::vector<uint8_t> bytes;
    {
        Playthrough live;
        ASSERT_TRUE(live.built());
        live.record("mine.vcr", playthru_recording());
        EXPECT_EQ(run_watched(live, recorded), 0);
        bytes = read_file(live.dir().join("data/mine.vcr"));
    }
    ASSERT_TRUE(recorded.taken);
    EXPECT_TRUE(recorded.raider_dead);
    std::vector<VcrRecord> records = read_vcr(bytes);
    ASSERT_GT(records.size(), 10u);
    EXPECT_EQ(records[0].type, 1u);
    int clicks = 0;
    for (const VcrRecord& r : records) {
        clicks += r.type == 3 && (r.c & 1) != 0 ? 1 : 0;
    }
    EXPECT_GT(clicks, 5);

    // Its file replayed in a fresh data set ends the game the same way (the game time may differ by the
    // replay's pacing of the recorded times).
    Playthrough replayed;
    ASSERT_TRUE(replayed.built());
    ASSERT_TRUE(write_file(replayed.dir().join("data/mine.vcr"), bytes));
    replayed.replay("mine.vcr");
    PlayRecord second;
    EXPECT_EQ(run_watched(replayed, second), 0);
    EXPECT_EQ(second.digest, recorded.digest);
}

// In the map: the options menu, the preferences screen where the game difficulty knob steps up, Done and the
// menu closed; Ctrl-P's pause window ended by a key; the quit box answered no, then yes. A second start of the
// program finds the preference kept in "drovane.cfg".
TEST(Playthrough, OptionsKeepAPreferenceAcrossARestartPauseAndTheQuitBox)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.key(30, KEY_N).key(80, KEY_T)
        .key(130, KEY_O)                     // the options menu
        .key(140, KEY_P);                    // its preferences
    play.plan().point(150, 76 + 23, 71 + 21).click(154);  // the game difficulty knob
    play.key(170, KEY_P)                     // Done
        .key(180, Playthrough::KEY_ESCAPE)   // and out of the menu
        .key(200, KEY_P, true)               // Ctrl-P: the pause window
        .key(220, KEY_X)                     // any key ends it
        .key(240, KEY_Q, true).key(250, KEY_N)   // the quit box: no
        .key(270, KEY_Q, true).key(280, KEY_Y)   // yes: back to the menu
        .key(340, Playthrough::KEY_ESCAPE);

    int start_difficulty = -1;
    std::set<int> shown;  // widths of the window over the screen's centre in the map
    bool in_map_after_no = false;
    int difficulty_in_map = -1;
    play.observe([&] {
        if (start_difficulty == -1 && main_menu_is_shown()) {
            start_difficulty = preferences.game_difficulty;
        }
        if (obj_dude == nullptr || std::strcmp(map_data.name, "S13ENT.MAP") != 0) {
            return;
        }
        shown.insert(win_width(win_get_top_win(320, 200)));
        if (vcr_counter == 190) {
            difficulty_in_map = preferences.game_difficulty;
        }
        if (vcr_counter == 262) {
            in_map_after_no = game_user_wants_to_quit == 0;
        }
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_FALSE(play.overran()) << play.waits();
    EXPECT_EQ(start_difficulty, 1);
    EXPECT_EQ(difficulty_in_map, 2);
    EXPECT_TRUE(shown.count(SHELL_OPTIONS_WIDTH));
    EXPECT_TRUE(shown.count(640));  // the preferences screen
    EXPECT_TRUE(shown.count(SHELL_PAUSE_WIDTH));
    EXPECT_TRUE(shown.count(SHELL_LARGE_BOX_WIDTH));  // the quit box
    EXPECT_TRUE(in_map_after_no);
    std::ifstream config(play.dir().join("drovane.cfg"));
    std::stringstream text;
    text << config.rdbuf();
    EXPECT_NE(text.str().find("game_difficulty=2"), std::string::npos);

    // The next start reads it back.
    int restarted = -1;
    play.replay(SHELL_MENU_QUIT_RECORDING);
    play.observe([&] {
        if (restarted == -1 && main_menu_is_shown()) {
            restarted = preferences.game_difficulty;
        }
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_EQ(restarted, 2);
}

} // namespace
