// The smallest world a map loads and draws in: the world model's sample files (art, prototypes) with a
// grass floor and a roof added to the tiles, "map.msg" and "TEST.MAP" with the player's entrance, grass
// everywhere on elevation 0 and a block of roofs. Used by the map tests and the sample data set.
#pragma once

#include <functional>

#include <cstdint>
#include <string>
#include <vector>

#include "support/map_writer.h"
#include "support/object_writer.h"
#include "support/script_asm.h"
#include "support/script_writer.h"

namespace drovane::test {

struct WorldFile {
    // True for members of the critter archive.
    bool critter;
    // '/'-separated, relative to the data root.
    std::string path;
    std::vector<uint8_t> bytes;
};

// Palette indexes the art is drawn in (never a cycling colour).
constexpr uint8_t WORLD_GRASS_COLOR = 60;
constexpr uint8_t WORLD_ROOF_COLOR = 90;
constexpr int WORLD_FLOOR_INDEX = 3;
constexpr int WORLD_ROOF_INDEX = 4;
// The roof block: squares of rows and columns 57 to 59, below the entrance's square (50, 50).
constexpr int WORLD_ROOF_FIRST = 57;
constexpr int WORLD_ROOF_LAST = 59;
constexpr int WORLD_ENTRANCE = 20100;
// The furnished map's door (0x2000002) and chest (0x0000002) on elevation 0, west of the entrance and out of
// the first view.
constexpr int WORLD_DOOR_ID = 100;
constexpr int WORLD_DOOR_TILE = 20088;
constexpr int WORLD_CHEST_ID = 101;
constexpr int WORLD_CHEST_TILE = 20086;
// The player's standing frames: 24 x 48, pattern seed 10 + direction (art_writer's frame_of).
constexpr int WORLD_PLAYER_WIDTH = 24;
constexpr int WORLD_PLAYER_HEIGHT = 48;
constexpr int WORLD_PLAYER_SEED = 10;

// Every file of the world but the colour table. A furnished map also holds a closed door and a chest; its
// objects need the prototypes, which the bare map's readers do without.
std::vector<WorldFile> sample_world_files(bool furnished = false);

// The sample map's scripts. The map script "town.int" exports "town_started" (1 from its start, 2 from its
// map_update_p_proc); its start on the map's first visit (not on a saved copy), unless a game is loading, also
// creates a lamp (a sword lit at full intensity) kept in "town_lamp".
// The guard's "guard.int" exports "guard_entered", "guard_timer" and "guard_difficulty"; looked at, it floats its
// own name over its head and lets the look go on (the monitor names it). Its map_enter_p_proc
// stores 1 in guard_entered, greets the player by name ("Welcome, <name>!" floats over it and goes to the debug
// log when script messages are shown), turns the guard to face direction 2, starts a two-step standing sequence
// of the guard and asks for the guard's timed event in GUARD_TIMER_DELAY ticks; the event stores the game time
// in guard_timer, plays the effect GUARD_SOUND and stores the "game_difficulty" preference in guard_difficulty.
// The chest's "chest.int" rolls the user's lockpick skill, with a bonus of WORLD_CHEST_BONUS, from its use_p_proc
// and exports the roll's code as "chest_roll": a success lets the use open the chest and sets global variable
// WORLD_CHEST_QUEST_VAR to 2 (the wrist computer's quest "Open the chest by the house." done); a failure says
// "The lock holds." and overrides the use, which keeps the chest shut. Its other procedures do nothing.
constexpr int WORLD_GUARD_ID = 60;
constexpr int WORLD_GUARD_TILE = 20305;
constexpr int WORLD_GUARD_SID = 0x4000001;
constexpr int GUARD_TIMER_DELAY = 600;
constexpr const char* GUARD_SOUND = "ib1p1xx1";
constexpr int WORLD_CHEST_SID = 0x3000001;
constexpr int WORLD_CHEST_SKILL = 9;
constexpr int WORLD_CHEST_BONUS = 100;
constexpr int WORLD_CHEST_QUEST_VAR = 15;
constexpr int WORLD_GREETING_COLOR = 9;
constexpr int WORLD_LAMP_PID = 0x0000001;
constexpr int WORLD_LAMP_TILE = 20102;
constexpr int WORLD_LAMP_RADIUS = 4;
// A raider (prototype 0x1000004, team 1) stands a few hexes from the guard, hostile to the player's team.
constexpr int WORLD_RAIDER_ID = 61;
constexpr int WORLD_RAIDER_TILE = 20309;
// The furnished chest's contents: a vest, three packs of bullets, 75 in money and a pistol (a new map
// loads its weapons full).
std::vector<ObjSlot> sample_chest_items();
// The player's record as a saved game holds it (the object tree with its inventory, then the view's
// centre): a loaded pistol in the right hand, a partial pack of bullets, two tonics and 25 in money.
constexpr int WORLD_PLAYER_RECORD_ID = 18000;
std::vector<uint8_t> sample_player_record();
// "scripts/scripts.lst" (whose line 3, "ending", only the sample data set fills), "scripts/town.int",
// "scripts/guard.int", "scripts/chest.int", the script system's messages "text/english/game/script.msg" and
// the critter names by script "text/english/game/scrname.msg".
std::vector<WorldFile> sample_world_scripts();
// The guard's program with a conversation: `declare` adds the procedures it needs before the code, `talk`
// writes the body of talk_p_proc (before its return) and `procedures` the bodies of the declared ones.
struct GuardTalk {
    std::function<void(ScriptAsm&)> declare;
    std::function<void(ScriptAsm&)> talk;
    std::function<void(ScriptAsm&)> procedures;
};
std::vector<uint8_t> sample_world_guard_program(const GuardTalk& talk);
// A furnished scripted map also holds a companion for the party on elevation 1: the trader prototype
// (0x1000003) on the player's team with AI packet 1, carrying a sword.
constexpr int WORLD_COMPANION_ID = 63;
constexpr int WORLD_COMPANION_TILE = 20104;
constexpr int WORLD_COMPANION_SWORD_ID = 64;
// "TEST.MAP" as sample_world_files has it (furnished or not), with the map script (list line 0), the guard
// (prototype 0x1000002) standing at WORLD_GUARD_TILE with its script (list line 1), the raider and, furnished,
// the chest's script (list line 2).
std::vector<uint8_t> sample_world_scripted_map(bool furnished = false);
// The same map before it is written, for callers that add to it; with these area triggers besides.
MapSpec sample_world_scripted_spec(bool furnished = false, const std::vector<ScriptRec>& spatials = {});

} // namespace drovane::test
