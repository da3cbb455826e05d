// The smallest world a map loads and draws in.
#include "support/sample_world.h"

#include "int/intrpret_opcodes.h"
#include "support/art_writer.h"
#include "support/dialog_sample.h"
#include "support/game_ops.h"
#include "support/map_writer.h"
#include "support/message_writer.h"
#include "support/object_writer.h"
#include "support/script_asm.h"
#include "support/script_writer.h"
#include "support/world_sample.h"

namespace drovane::test {

namespace {

// The game's opcode that sets a global variable (number, value).
constexpr uint16_t OP_SET_GLOBAL_VAR = 0x80C6;

std::vector<uint8_t> solid_frame(int width, int height, uint8_t color)
{
    FrmSpec spec;
    FrameSpec frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<size_t>(width) * height, color);
    spec.stored.push_back({frame});
    return frm_bytes(spec);
}

} // namespace

namespace {

ObjSpec carried(int id, int pid, std::vector<int> words = {})
{
    return ObjSpec().with_id(id).with_tile(-1).with_fid(0x0000000).with_pid(pid).with_typeWords(std::move(words));
}

} // namespace

std::vector<ObjSlot> sample_chest_items()
{
    return {
        { 1, carried(110, WORLD_VEST_PID) },
        { 3, carried(111, WORLD_BULLETS_PID, { 20 }) },
        { 75, carried(112, WORLD_MONEY_PID, { 0 }) },
        { 1, carried(113, WORLD_PISTOL_PID, { 12, WORLD_BULLETS_PID }) },
    };
}

std::vector<uint8_t> sample_player_record()
{
    ObjSpec player = ObjSpec()
                         .with_id(WORLD_PLAYER_RECORD_ID)
                         .with_tile(WORLD_ENTRANCE)
                         .with_fid(0x1000000)
                         .with_pid(0x1000000)
                         .with_rotation(2)
                         .with_lightDistance(4)
                         .with_lightIntensity(0x10000)
                         .with_typeWords(critter_words(30))
                         .with_items({
                             { 1, carried(120, WORLD_PISTOL_PID, { 12, WORLD_BULLETS_PID }).with_flags(0x2000000) },
                             { 1, carried(121, WORLD_BULLETS_PID, { 8 }) },
                             { 2, carried(122, WORLD_TONIC_PID) },
                             { 25, carried(123, WORLD_MONEY_PID, { 0 }) },
                         });
    return dude_record_bytes(player, WORLD_ENTRANCE);
}

namespace {

// Furnished: a closed door and a chest west of the entrance, out of the first view.
MapSpec sample_map(bool furnished)
{
    MapSpec map;
    map.name = "TEST.MAP";
    map.enteringTile = WORLD_ENTRANCE;
    map.index = 0;
    map.squares[0] = flat_squares(WORLD_FLOOR_INDEX);
    for (int row = WORLD_ROOF_FIRST; row <= WORLD_ROOF_LAST; row++) {
        for (int column = WORLD_ROOF_FIRST; column <= WORLD_ROOF_LAST; column++) {
            map.squares[0][row * 100 + column] = square_word(WORLD_FLOOR_INDEX, WORLD_ROOF_INDEX);
        }
    }
    if (furnished) {
        map.objects[0].push_back(ObjSpec()
                .with_id(WORLD_DOOR_ID)
                .with_tile(WORLD_DOOR_TILE)
                .with_fid(0x2000001)
                .with_pid(0x2000002)
                .with_typeWords({0}));
        map.objects[0].push_back(ObjSpec()
                .with_id(WORLD_CHEST_ID)
                .with_tile(WORLD_CHEST_TILE)
                .with_fid(0x0000001)
                .with_pid(0x0000002)
                .with_items(sample_chest_items()));
    }
    return map;
}

// The chest opens for a user whose lockpick roll succeeds; the roll's code goes to "chest_roll". The lock is an
// easy one (a bonus of 100), so the sample player always opens it; a failed roll keeps the chest shut.
std::vector<uint8_t> chest_program()
{
    ScriptAsm a;
    // A procedure the script lacks (looking, picking up) runs its first one: that must not be the use.
    int rest = a.procedure("chest_rest");
    int use = a.procedure("use_p_proc");
    int roll = a.identifier("chest_roll");
    a.beginInit();
    a.pushInt(roll);
    a.op(OP_EXPORT_VAR);
    a.op(OP_STOP_PROG);
    a.beginProc(0);
    a.ret();
    a.beginProc(rest);
    a.ret();
    a.beginProc(use);
    ScriptAsm::Label locked = a.label();
    ScriptAsm::Label done = a.label();
    a.pushLabel(locked);
    a.op(OP_SOURCE_OBJ);
    a.pushInt(WORLD_CHEST_SKILL);
    a.pushInt(WORLD_CHEST_BONUS);
    a.op(OP_ROLL_VS_SKILL);
    a.op(OP_DUP);
    a.pushInt(roll);
    a.op(OP_STORE_EXTERNAL);
    a.op(OP_IS_SUCCESS);
    a.op(OP_IF);
    // Not overridden: the engine opens the chest, and the loot that follows the use goes on. The wrist
    // computer strikes the town's quest to open it.
    a.pushInt(WORLD_CHEST_QUEST_VAR);
    a.pushInt(2);
    a.op(OP_SET_GLOBAL_VAR);
    a.jump(done);
    a.bind(locked);
    a.pushString("The lock holds.");
    a.op(OP_DISPLAY_MSG);
    // Overridden: the engine leaves the chest shut and looting it does not follow.
    a.op(OP_SCRIPT_OVERRIDES);
    a.bind(done);
    a.ret();
    return a.build();
}

// The map script: "town_started" is 1 from its start and 2 from its map_update_p_proc; its start on the map's
// first visit, unless a game is loading, also puts a lamp (a sword lit at full intensity, radius 4) beside the entrance and keeps it in
// "town_lamp" (unless the program runs as the player's script, which has the same list line).
std::vector<uint8_t> town_program()
{
    ScriptAsm a;
    int idle = a.procedure("talk_p_proc");
    int update = a.procedure("map_update_p_proc");
    int started = a.identifier("town_started");
    int lamp = a.identifier("town_lamp");
    a.beginInit();
    // The list's first line is the player's script too: that copy of the program leaves the exports and the
    // lamp to the map's own (a second export of the names would clear them).
    ScriptAsm::Label player = a.label();
    a.pushLabel(player);
    a.op(OP_SELF_OBJ);
    a.op(OP_DUDE_OBJ);
    a.op(OP_NOT_EQUAL);
    a.op(OP_IF);
    for (int name : {started, lamp}) {
        a.pushInt(name);
        a.op(OP_EXPORT_VAR);
    }
    a.pushInt(1);
    a.pushInt(started);
    a.op(OP_STORE_EXTERNAL);
    // Only on a first visit (the map script's fixed parameter is 0 on a saved copy), and not while a game
    // loads: a saved copy holds the lamp already, or no longer when the player took it, and nothing may be
    // created during a load.
    ScriptAsm::Label lit = a.label();
    a.pushLabel(lit);
    a.pushInt(22); // a game loading
    a.pushInt(0);
    a.op(OP_METARULE);
    a.op(OP_NOT);
    a.op(OP_FIXED_PARAM);
    a.op(OP_AND);
    a.op(OP_IF);
    a.pushInt(WORLD_LAMP_PID);
    a.pushInt(WORLD_LAMP_TILE);
    a.pushInt(0);
    a.pushInt(-1);
    a.op(OP_CREATE_OBJECT_SID);
    a.op(OP_DUP);
    a.pushInt(lamp);
    a.op(OP_STORE_EXTERNAL);
    a.pushInt(100);
    a.pushInt(WORLD_LAMP_RADIUS);
    a.op(OP_OBJ_SET_LIGHT_LEVEL);
    a.bind(lit);
    a.bind(player);
    // A script's program stays on the list for its procedures: its start code stops, it does not exit.
    a.op(OP_STOP_PROG);
    a.beginProc(0);
    a.ret();
    a.beginProc(idle);
    a.ret();
    a.beginProc(update);
    // The player's copy runs on every map, where the map's own copy and its exports may be gone.
    ScriptAsm::Label skip = a.label();
    a.pushLabel(skip);
    a.op(OP_SELF_OBJ);
    a.op(OP_DUDE_OBJ);
    a.op(OP_NOT_EQUAL);
    a.op(OP_IF);
    a.pushInt(2);
    a.pushInt(started);
    a.op(OP_STORE_EXTERNAL);
    a.bind(skip);
    a.ret();
    return a.build();
}

// The guard: looked at, its name floats over its head. On entering the map it marks guard_entered, greets the player by name ("Welcome, <name>!" floats
// over its head and goes to the debug log when script messages are shown), turns to face direction 2, plays a
// two-step standing sequence and asks for its timed event a minute of game time later. The event stores the
// game time in guard_timer, plays the effect "ib1p1xx1" and stores the "game_difficulty" preference in
// guard_difficulty.
std::vector<uint8_t> guard_program(const GuardTalk* talk)
{
    constexpr uint16_t SELF_OBJ = 0x80BC;
    ScriptAsm a;
    // A procedure the script lacks runs its first one: with a conversation, that must not be the talk.
    int start = talk != nullptr ? a.procedure("guard_rest") : -1;
    int idle = a.procedure("talk_p_proc");
    int enter = a.procedure("map_enter_p_proc");
    int timed = a.procedure("timed_event_p_proc");
    int look = a.procedure("look_at_p_proc");
    int entered = a.identifier("guard_entered");
    int timer = a.identifier("guard_timer");
    int difficulty = a.identifier("guard_difficulty");
    if (talk != nullptr) {
        talk->declare(a);
    }
    a.beginInit();
    for (int name : {entered, timer, difficulty}) {
        a.pushInt(name);
        a.op(OP_EXPORT_VAR);
    }
    a.op(OP_STOP_PROG);
    a.beginProc(0);
    a.ret();
    if (start != -1) {
        a.beginProc(start);
        a.ret();
    }
    a.beginProc(idle);
    if (talk != nullptr) {
        talk->talk(a);
    }
    a.ret();
    a.beginProc(enter);
    a.pushInt(1);
    a.pushInt(entered);
    a.op(OP_STORE_EXTERNAL);
    a.op(OP_SELF_OBJ); // float_msg(self, "Welcome, " + obj_name(dude_obj) + "!", colour), also to the debug log
    a.pushString("Welcome, ");
    a.op(OP_DUDE_OBJ);
    a.op(OP_OBJ_NAME);
    a.op(OP_ADD);
    a.pushString("!");
    a.op(OP_ADD);
    a.op(OP_DUP);
    a.op(OP_DEBUG_MSG);
    a.pushInt(WORLD_GREETING_COLOR);
    a.op(OP_FLOAT_MSG);
    a.op(SELF_OBJ); // anim(self, 1000, 2): face direction 2 at once
    a.pushInt(1000);
    a.pushInt(2);
    a.op(0x810C);
    a.pushInt(1); // reg_anim_func(1, 0): open a sequence
    a.pushInt(0);
    a.op(0x810E);
    a.op(SELF_OBJ); // reg_anim_animate(self, 0, 0)
    a.pushInt(0);
    a.pushInt(0);
    a.op(0x810F);
    a.op(SELF_OBJ); // reg_anim_animate_reverse(self, 0, 0)
    a.pushInt(0);
    a.pushInt(0);
    a.op(0x8110);
    a.pushInt(3); // reg_anim_func(3, 0): start it
    a.pushInt(0);
    a.op(0x810E);
    a.op(SELF_OBJ); // add_timer_event(self, game_ticks(60), 5)
    a.pushInt(60);
    a.op(0x80F2);
    a.pushInt(5);
    a.op(0x80F0);
    a.ret();
    a.beginProc(look); // float_msg(self, obj_name(self), colour): its name over its head; the look goes on
    a.op(OP_SELF_OBJ);
    a.op(OP_SELF_OBJ);
    a.op(OP_OBJ_NAME);
    a.pushInt(WORLD_GREETING_COLOR);
    a.op(OP_FLOAT_MSG);
    a.ret();
    a.beginProc(timed);
    a.op(0x80EA); // game_time
    a.pushInt(timer);
    a.op(OP_STORE_EXTERNAL);
    a.pushString("ib1p1xx1");
    a.op(0x80A3); // play_sfx
    a.op(0x812A); // difficulty_level
    a.pushInt(difficulty);
    a.op(OP_STORE_EXTERNAL);
    a.ret();
    if (talk != nullptr) {
        talk->procedures(a);
    }
    return a.build();
}

} // namespace

std::vector<uint8_t> sample_world_guard_program(const GuardTalk& talk)
{
    return guard_program(&talk);
}

std::vector<WorldFile> sample_world_scripts()
{
    std::string list = script_list_text(
        {script_list_line("town", 0, true), script_list_line("guard", 2), script_list_line("chest"),
         script_list_line("ending"), script_list_line("lift")});
    // The script system's own messages: it starts only with them.
    std::string messages = "{1}{}{script}\n";
    // Critter names by script, message 101 + the list line: the guard and the tower's keeper are the critters
    // with scripts. The critter module does not start without the file.
    std::string names =
        message_text({{"102", "", "Guard"}, {std::to_string(101 + KEEPER_SCRIPT), "", KEEPER_NAME}});
    return {
        {false, "scripts/scripts.lst", std::vector<uint8_t>(list.begin(), list.end())},
        {false, "scripts/town.int", town_program()},
        {false, "scripts/guard.int", guard_program(nullptr)},
        {false, "scripts/chest.int", chest_program()},
        {false, "text/english/game/script.msg", std::vector<uint8_t>(messages.begin(), messages.end())},
        {false, "text/english/game/scrname.msg", std::vector<uint8_t>(names.begin(), names.end())},
    };
}

std::vector<uint8_t> sample_world_scripted_map(bool furnished)
{
    return map_bytes(sample_world_scripted_spec(furnished));
}

MapSpec sample_world_scripted_spec(bool furnished, const std::vector<ScriptRec>& spatials)
{
    MapSpec map = sample_map(furnished);
    map.scriptIndex = 1;
    std::vector<ScriptRec> lists[5];
    lists[1] = spatials;
    ScriptRec guard;
    guard.sid = WORLD_GUARD_SID;
    guard.index = 1;
    guard.ownerId = WORLD_GUARD_ID;
    lists[4].push_back(guard);
    if (furnished) {
        ScriptRec chest;
        chest.sid = WORLD_CHEST_SID;
        chest.index = 2;
        chest.ownerId = WORLD_CHEST_ID;
        lists[3].push_back(chest);
        for (ObjSpec& object : map.objects[0]) {
            if (object.id == WORLD_CHEST_ID) {
                object.sid = WORLD_CHEST_SID;
            }
        }
    }
    map.scripts = script_block_bytes(lists);
    ObjSpec critter;
    critter.id = WORLD_GUARD_ID;
    critter.tile = WORLD_GUARD_TILE;
    critter.fid = 0x1000002;
    critter.pid = 0x1000002;
    critter.sid = WORLD_GUARD_SID;
    // Damage last turn, maneuver, action points, results, packet, team, attacker, hit points...
    critter.typeWords = {0, 4, 0, 0, 0, 0, -1, 10, 0, 0};
    map.objects[0].push_back(critter);
    ObjSpec raider;
    raider.id = WORLD_RAIDER_ID;
    raider.tile = WORLD_RAIDER_TILE;
    raider.fid = 0x1000001;
    raider.pid = 0x1000004;
    // AI packet 2 (the raider's own in the sample data set, the guard's where there is none), team 1, no
    // attacker, 15 hit points.
    raider.typeWords = {0, 0, 0, 0, 2, 1, -1, 15, 0, 0};
    map.objects[0].push_back(raider);
    if (furnished) {
        ObjSpec companion;
        companion.id = WORLD_COMPANION_ID;
        companion.tile = WORLD_COMPANION_TILE;
        companion.fid = 0x1000002;
        companion.pid = 0x1000003;
        companion.typeWords = critter_words(10, -1, 0, 1);
        ObjSpec sword;
        sword.id = WORLD_COMPANION_SWORD_ID;
        sword.fid = 0x0000000;
        sword.pid = 0x0000001;
        sword.tile = -1;
        sword.typeWords = {0, -1};
        companion.items.push_back({1, sword});
        // Upstairs, out of the fights on the ground floor.
        companion.elevation = 1;
        map.objects[1].push_back(companion);
    }
    return map;
}

std::vector<WorldFile> sample_world_files(bool furnished)
{
    std::vector<WorldFile> files;
    // The world model's sample files, with a grass floor and a roof added to the tile list.
    for (const WorldSampleFile& file : world_sample_files()) {
        std::string path = file.path;
        for (char& c : path) {
            if (c == '\\') {
                c = '/';
            }
        }
        if (path == "art/tiles/tiles.lst") {
            std::string text = art_list_text({"floor.frm", "blank.frm", "grid001.frm", "grass.frm", "roof.frm"});
            files.push_back({false, path, std::vector<uint8_t>(text.begin(), text.end())});
        } else {
            files.push_back({file.critter, path, file.bytes});
        }
    }
    files.push_back({false, "art/tiles/grass.frm", solid_frame(80, 36, WORLD_GRASS_COLOR)});
    files.push_back({false, "art/tiles/roof.frm", solid_frame(80, 36, WORLD_ROOF_COLOR)});

    std::vector<MessageEntry> entries = {{"0", "", "TEST.MAP"}, {"100", "", "A test map"}, {"200", "", "Ground"},
        {"201", "", "Upstairs"}, {"202", "", "Roof"}, {"1000", "", "The map could not be saved."}};
    // The towns' names on the world map.
    const char* const towns[12] = {"HOME", "NORTHGATE", "RIDGE", "MILL", "STONEWELL", "FORD", "DUSTBOWL",
        "OLDTOWN", "WESTHAVEN", "SOUTHEND", "REDROCK", "LOWMARSH"};
    for (int t = 0; t < 12; t++) {
        entries.push_back({std::to_string(500 + t), "", towns[t]});
    }
    std::string messages = message_text(entries);
    files.push_back({false, "text/english/game/map.msg", std::vector<uint8_t>(messages.begin(), messages.end())});

    files.push_back({false, "MAPS/TEST.MAP", map_bytes(sample_map(furnished))});
    return files;
}

} // namespace drovane::test
