// The smallest world a map loads and draws in.
#include "support/sample_world.h"

#include "int/intrpret_opcodes.h"
#include "support/art_writer.h"
#include "support/map_writer.h"
#include "support/message_writer.h"
#include "support/object_writer.h"
#include "support/script_asm.h"
#include "support/script_writer.h"
#include "support/world_sample.h"

namespace drovane::test {

namespace {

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
        map.objects[0].push_back(
            ObjSpec().with_id(WORLD_CHEST_ID).with_tile(WORLD_CHEST_TILE).with_fid(0x0000001).with_pid(0x0000002));
    }
    return map;
}

// Logs nothing and changes nothing but the exported variable: start exports it (storing `started` when not 0)
// and the named procedure stores `value` there. Procedure 1, which runs for procedures the program lacks, is
// empty.
std::vector<uint8_t> exporting_program(const char* variable, int started, const char* proc, int value)
{
    ScriptAsm a;
    int idle = a.procedure("talk_p_proc");
    int named = a.procedure(proc);
    int name = a.identifier(variable);
    a.beginInit();
    a.pushInt(name);
    a.op(OP_EXPORT_VAR);
    if (started != 0) {
        a.pushInt(started);
        a.pushInt(name);
        a.op(OP_STORE_EXTERNAL);
    }
    // A script's program stays on the list for its procedures: its start code stops, it does not exit.
    a.op(OP_STOP_PROG);
    a.beginProc(0);
    a.ret();
    a.beginProc(idle);
    a.ret();
    a.beginProc(named);
    a.pushInt(value);
    a.pushInt(name);
    a.op(OP_STORE_EXTERNAL);
    a.ret();
    return a.build();
}

} // namespace

std::vector<WorldFile> sample_world_scripts()
{
    std::string list = script_list_text({script_list_line("town", 0, true), script_list_line("guard", 2)});
    return {
        {false, "scripts/scripts.lst", std::vector<uint8_t>(list.begin(), list.end())},
        {false, "scripts/town.int", exporting_program("town_started", 1, "map_update_p_proc", 2)},
        {false, "scripts/guard.int", exporting_program("guard_entered", 0, "map_enter_p_proc", 1)},
    };
}

std::vector<uint8_t> sample_world_scripted_map(bool furnished)
{
    MapSpec map = sample_map(furnished);
    map.scriptIndex = 1;
    std::vector<ScriptRec> lists[5];
    ScriptRec guard;
    guard.sid = WORLD_GUARD_SID;
    guard.index = 1;
    guard.ownerId = WORLD_GUARD_ID;
    lists[4].push_back(guard);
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
    // Team 1, no attacker, 30 hit points.
    raider.typeWords = {0, 0, 0, 0, 0, 1, -1, 30, 0, 0};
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
    return map_bytes(map);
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
        {"201", "", "Upstairs"}, {"202", "", "Roof"}};
    std::string messages = message_text(entries);
    files.push_back({false, "text/english/game/map.msg", std::vector<uint8_t>(messages.begin(), messages.end())});

    files.push_back({false, "MAPS/TEST.MAP", map_bytes(sample_map(furnished))});
    return files;
}

} // namespace drovane::test
