// The long play-through: the sample data set's own recording of a whole game ("long.vcr") replayed from the
// main menu, with the world looked at between its stages, and a second replay with the same seed that must
// end in the same world.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules/protinst.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/screens/editor_local.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/win.h"
#include "support/playthrough.h"
#include "support/playthru_long.h"
#include "support/sample_world.h"
#include "support/world_state.h"

using namespace drovane;
using namespace drovane::test;

namespace {

bool on_start_map()
{
    return obj_dude != nullptr && std::strncmp(map_data.name, "S13ENT.", 7) == 0 && game_user_wants_to_quit == 0;
}

Object* find_object(int id)
{
    for (Object* object = obj_find_first_at(0); object != nullptr; object = obj_find_next_at()) {
        if (object->id == id) {
            return object;
        }
    }
    return nullptr;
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
    // The save, the menu between, the load.
    std::string at_save;
    std::string at_load;
    int saves = 0;
    int loads = 0;
    bool menu_after_quit = false;
    std::string loaded_map;
    // The end: the world and the generator's next draws.
    std::string digest;
};

LongRun* active = nullptr;

void watch(Playthrough& play, LongRun& run)
{
    const PlaythruLongStages& at = playthru_long_stages();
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
        Object* door = find_object(WORLD_DOOR_ID);
        if (pass + 2 == at.door) {
            run.tile_after_walk = obj_dude->tile;
        }
        if (pass + 2 == at.look) {
            run.tile_after_door = obj_dude->tile;
            run.door_open = door != nullptr && obj_is_open(door);
        }
        if (pass + 2 == at.loot) {
            run.swords_carried = count_carried(WORLD_LAMP_PID);
            run.swords_left = count_on_map(WORLD_LAMP_PID);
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
    int status = play.run(40000);
    display_set_print_hook(nullptr);
    active = nullptr;
    std::ostringstream draws;
    for (int i = 0; i < 4; i++) {
        draws << roll_random(1, 1000000) << ' ';
    }
    // Objects made at run time take numbers from a counter that outlives a run in this process: the ids go.
    run.digest = std::regex_replace(run.at_load, std::regex("(^|\n)(  holds )?[0-9]+ "), "$1$2") + "rolls "
        + draws.str();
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

TEST(PlaythroughLong, TheWholeGameFromTheMenuTwiceToTheSameWorld)
{
    LongRun run;
    {
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.replay("long.vcr");
        EXPECT_EQ(run_watched(play, run), 0);
        EXPECT_FALSE(play.overran()) << play.waits();
    }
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

    // Saved, quit to the menu, loaded from it: the world is the one saved.
    EXPECT_EQ(run.saves, 1);
    EXPECT_EQ(run.loads, 1);
    EXPECT_TRUE(run.menu_after_quit);
    EXPECT_EQ(run.loaded_map.substr(0, 7), "S13ENT.");
    EXPECT_FALSE(run.at_save.empty());
    EXPECT_EQ(run.at_load, run.at_save);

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
