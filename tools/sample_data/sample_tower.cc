// The tower: a second map with an elevator between its three floors, a keeper who answers questions and a
// flare to strike, reached from the start map by an exit grid and from the town map of the mill; a second grid on the start map,
// and one in the tower's yard, lead out to the world map.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "int/intrpret_opcodes.h"
#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/art_writer.h"
#include "support/dialog_sample.h"
#include "support/game_ops.h"
#include "support/map_writer.h"
#include "support/object_writer.h"
#include "support/proto_writer.h"
#include "support/sample_look.h"
#include "support/sample_world.h"
#include "support/world_sample.h"
#include "support/script_asm.h"
#include "support/script_writer.h"

namespace drovane::sample {

namespace {

// A grid hex: a flat hexagon the size of the floor's hex, rimmed, with an arrow pointing up the screen.
Picture grid_hex(uint8_t fill, uint8_t rim)
{
    Picture p(32, 16, 0);
    for (int y = 0; y < 16; y++) {
        int inset = y < 4 ? 8 - 2 * y : (y >= 12 ? 2 * (y - 11) : 0);
        for (int x = inset; x < 32 - inset; x++) {
            bool edge = x == inset || x == 31 - inset || y == 0 || y == 15;
            p.pixels[static_cast<size_t>(y) * 32 + x] = edge ? rim : fill;
        }
    }
    p.fill_rect(15, 4, 2, 9, rim);
    p.fill_rect(12, 6, 8, 2, rim);
    p.fill_rect(13, 5, 6, 1, rim);
    return p;
}

// The elevator's cabin: a steel box with sliding doors and its call button, "LIFT" over the doors.
Picture lift_cabin()
{
    const uint8_t steel = cube(2, 2, 3);
    const uint8_t dark = cube(1, 1, 1);
    Picture p(44, 78, 0);
    p.fill_rect(0, 0, 44, 78, dark);
    p.fill_rect(2, 2, 40, 74, steel);
    p.fill_rect(6, 18, 15, 56, cube(3, 3, 4));
    p.fill_rect(23, 18, 15, 56, cube(3, 3, 4));
    p.fill_rect(21, 18, 2, 56, dark);
    p.fill_rect(39, 40, 3, 5, cube(5, 1, 0));
    p.text(7, 5, "LIFT", 2, cube(5, 5, 3));
    return p;
}

// "lift.int": its use_p_proc asks for the elevator panel of SAMPLE_LIFT_KIND and does nothing else. A procedure
// the script lacks (looking at the cabin, as the pointer resting on it does) runs the script's first one, so
// that one is an empty procedure of its own.
std::vector<uint8_t> lift_program()
{
    test::ScriptAsm a;
    int rest = a.procedure("lift_rest");
    int use = a.procedure("use_p_proc");
    a.beginInit();
    a.op(OP_STOP_PROG);
    a.beginProc(0);
    a.ret();
    a.beginProc(rest);
    a.ret();
    a.beginProc(use);
    a.pushInt(15); // metarule: the elevator
    a.pushInt(SAMPLE_LIFT_KIND);
    a.op(0x810B);
    a.op(OP_POP);
    a.op(test::OP_SCRIPT_OVERRIDES);
    a.ret();
    return a.build();
}

// "tower.int", the tower's map script: each map update (the first comes as the map is entered) sets the
// ambient light by the hour, full from 6:00 to 19:59 and darkest at night, when only lights such as a struck
// flare show the floor. A procedure the script lacks runs its first one, an empty one of its own.
std::vector<uint8_t> tower_program()
{
    test::ScriptAsm a;
    int rest = a.procedure("tower_rest");
    int update = a.procedure("map_update_p_proc");
    a.beginInit();
    a.op(OP_STOP_PROG);
    a.beginProc(0);
    a.ret();
    a.beginProc(rest);
    a.ret();
    a.beginProc(update);
    // level = SAMPLE_TOWER_NIGHT_LEVEL + (100 - SAMPLE_TOWER_NIGHT_LEVEL) * (600 <= hour < 2000)
    a.op(test::OP_GAME_TIME_HOUR);
    a.pushInt(600);
    a.op(OP_GREATER_EQUAL);
    a.op(test::OP_GAME_TIME_HOUR);
    a.pushInt(2000);
    a.op(OP_LESS);
    a.op(OP_AND);
    a.pushInt(100 - SAMPLE_TOWER_NIGHT_LEVEL);
    a.op(OP_MUL);
    a.pushInt(SAMPLE_TOWER_NIGHT_LEVEL);
    a.op(OP_ADD);
    a.op(test::OP_SET_LIGHT_LEVEL);
    a.ret();
    return a.build();
}

test::ObjSpec exit_grid(int id, int tile, int map, int to_tile, int to_elevation)
{
    test::ObjSpec grid;
    grid.id = id;
    grid.tile = tile;
    // A grid to map 0 has its art moved 16 entries on when it is read; from entry 17 it lands past the entries
    // that move, so a saved copy read again keeps it.
    grid.fid = map == 0 ? 0x5000011 : 0x5000010;
    grid.pid = 0x5000010;
    grid.typeWords = {map, to_tile, to_elevation, 0};
    return grid;
}

std::vector<uint8_t> tower_map()
{
    test::MapSpec map;
    map.name = "TOWER.MAP";
    map.index = SAMPLE_TOWER_INDEX;
    map.enteringTile = SAMPLE_TOWER_ENTRANCE;
    map.scriptIndex = SAMPLE_TOWER_SCRIPT + 1;
    map.squares[0] = test::flat_squares(test::WORLD_FLOOR_INDEX);
    map.squares[1] = test::flat_squares(test::LOOK_PLANKS_INDEX);
    map.squares[2] = test::flat_squares(test::LOOK_PLANKS_INDEX);
    std::vector<test::ScriptRec> lists[5];
    for (int elevation = 0; elevation < 3; elevation++) {
        test::ObjSpec lift;
        lift.id = 700 + elevation;
        lift.tile = sample_lift_tile(elevation);
        lift.elevation = elevation;
        lift.fid = 0x2000002;
        lift.pid = SAMPLE_LIFT_PID;
        lift.sid = 0x3000001 + elevation;
        map.objects[elevation].push_back(lift);
        test::ScriptRec rec;
        rec.sid = lift.sid;
        rec.index = SAMPLE_LIFT_SCRIPT;
        rec.ownerId = lift.id;
        lists[3].push_back(rec);
    }
    test::ObjSpec keeper;
    keeper.id = SAMPLE_KEEPER_ID;
    keeper.tile = SAMPLE_KEEPER_TILE;
    keeper.fid = test::LOOK_TRADER_FID;
    keeper.pid = 0x1000003;
    keeper.sid = SAMPLE_KEEPER_SID;
    keeper.rotation = 2;
    // No AI packet of its own, the player's team, 12 hit points.
    keeper.typeWords = {0, 0, 0, 0, 0, 0, -1, 12, 0, 0};
    map.objects[0].push_back(keeper);
    test::ObjSpec flare;
    flare.id = SAMPLE_FLARE_ID;
    flare.tile = SAMPLE_FLARE_TILE;
    flare.fid = sample_item_fid(test::WORLD_UNLIT_FLARE_PID);
    flare.pid = test::WORLD_UNLIT_FLARE_PID;
    flare.flags = SAMPLE_ITEM_FLAT;
    flare.typeWords = {0};
    map.objects[0].push_back(flare);
    test::ScriptRec talk;
    talk.sid = SAMPLE_KEEPER_SID;
    talk.index = test::KEEPER_SCRIPT;
    talk.ownerId = SAMPLE_KEEPER_ID;
    lists[4].push_back(talk);
    map.scripts = test::script_block_bytes(lists);
    for (int i = 0; i < 2; i++) {
        // Out to the world map, wherever the party came in from: the tower is entered from the home town's
        // start map and from the mill, and a grid into a map of another town would walk the party there
        // unseen, the clock running.
        map.objects[0].push_back(exit_grid(710 + i, SAMPLE_TOWER_YARD_GRID + i, 0, 0, 0));
    }
    return test::map_bytes(map);
}

std::string member(std::string name)
{
    std::replace(name.begin(), name.end(), '/', '\\');
    std::transform(name.begin(), name.end(), name.begin(),
        [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

// A map's lines of "map.msg": its file name (which the load screen and automap show), its description and
// the names of its three elevations.
std::string sample_map_entry(int index, const char* name, const char* description,
    const std::array<const char*, 3>& elevations)
{
    std::string text = "{" + std::to_string(index) + "}{}{" + name + "}\n";
    text += "{" + std::to_string(100 + index) + "}{}{" + description + "}\n";
    for (int e = 0; e < 3; e++) {
        text += "{" + std::to_string(200 + 3 * index + e) + "}{}{" + elevations[e] + "}\n";
    }
    return text;
}

} // namespace

void sample_tower_exits(test::MapSpec& map, bool home)
{
    for (int i = 0; i < 2; i++) {
        if (home) {
            map.objects[0].push_back(exit_grid(720 + i, SAMPLE_TOWER_GRID + i, SAMPLE_TOWER_INDEX,
                SAMPLE_TOWER_ENTRANCE, 0));
        } else {
            map.objects[0].push_back(exit_grid(720 + i, SAMPLE_TOWER_GRID + i, 0, 0, 0));
        }
        // A grid to map 0 leaves for the world map.
        map.objects[0].push_back(exit_grid(722 + i, SAMPLE_WORLD_GRID + i, 0, 0, 0));
    }
}

void sample_add_tower(SampleSet& set)
{
    set.master.add("MAPS\\TOWER.MAP", tower_map());
    set.master.add("SCRIPTS\\LIFT.INT", lift_program());
    set.master.add("SCRIPTS\\TOWER.INT", tower_program());

    // The map list gains the tower and the start map under indexes of the home town.
    for (const test::WorldFile& file : test::sample_world_files(true)) {
        if (file.path == "text/english/game/map.msg") {
            std::string text;
            // Map 0, the away map, keeps its file name (message 0 is also the name the game finds the file
            // by) but is described as the open country it is, not as the tests' map.
            std::string all(file.bytes.begin(), file.bytes.end());
            for (size_t at = 0; at < all.size();) {
                size_t end = std::min(all.find('\n', at), all.size() - 1) + 1;
                std::string line = all.substr(at, end - at);
                bool map0 = false;
                for (const char* number : {"{0}", "{100}", "{200}", "{201}", "{202}"}) {
                    map0 = map0 || line.rfind(number, 0) == 0;
                }
                if (!map0) {
                    text += line;
                }
                at = end;
            }
            text += sample_map_entry(0, "TEST.MAP", "Open country",
                {"Open country", "Open country", "Open country"});
            text += sample_map_entry(SAMPLE_TOWER_INDEX, "TOWER.MAP", "The tower",
                {"Ground floor", "Middle floor", "Top floor"});
            text += sample_map_entry(SAMPLE_START_INDEX, "S13ENT.MAP", "Home", {"Yard", "Upstairs", "Roof"});
            set.master.add(member(file.path), text);
        }
    }

    // The cabin is a scenery object a click uses; its script calls the panel.
    // The rocks are the away map's (sample_away.cc).
    // The blank block under the start map's chest and the sigil of the story's end (sample_set.h) follow them.
    set.master.add("ART\\SCENERY\\SCENERY.LST",
        test::art_list_text({"tree.frm", "door.frm", "lift.frm", "rocks.frm", "block.frm", "sigil.frm"}));
    set.master.add("ART\\SCENERY\\LIFT.FRM", picture_frame(lift_cabin(), 0));
    set.master.add("ART\\SCENERY\\BLOCK.FRM", picture_frame(Picture(1, 1, 0), 0));
    std::vector<std::string> scenery = {"tree.pro", "door.pro", "lift.pro", "rocks.pro", "sigil.pro"};
    scenery.resize((SAMPLE_CHEST_BLOCK_PID & 0xFFFFFF) - 1, "reserved.pro");
    scenery.push_back("block.pro");
    set.master.add("PROTO\\SCENERY\\SCENERY.LST", test::proto_list_text(scenery));
    test::ProtoFile block;
    block.pid = SAMPLE_CHEST_BLOCK_PID;
    block.message_id = 500;
    block.fid = SAMPLE_CHEST_BLOCK_FID;
    block.flags = static_cast<int>(SAMPLE_CHEST_BLOCK_FLAGS);
    block.scenery_type = 5;
    block.scenery_data = {0};
    set.master.add("PROTO\\SCENERY\\BLOCK.PRO", test::proto_bytes(block));
    test::ProtoFile lift;
    lift.pid = SAMPLE_LIFT_PID;
    lift.message_id = 300;
    lift.fid = 0x2000002;
    lift.scenery_type = 5;
    lift.scenery_data = {0};
    lift.ext_flags = 0x800;
    set.master.add("PROTO\\SCENERY\\LIFT.PRO", test::proto_bytes(lift));
    set.master.add(member("text/english/game/" + test::proto_message_name(2)),
        test::proto_type_message_text({{100, "Tree"}, {101, "A dry tree."}, {200, "Door"}, {201, "A plank door."},
            {300, "Elevator"}, {301, "A steel lift between the tower's floors."}, {400, "Rocks"},
            {401, "Grey stones, worn smooth by the wind."}, {500, "Chest"}, {501, "A wooden chest."},
            {600, "Road's end"},
            {601, "A ring of stones round a glowing sigil, where the long road ends. Step into it to end your story."}}));

    // Grid art: amber to another map, blue to the world (entry 33, where a grid to map 0 drawn from 17 goes).
    std::vector<std::string> misc;
    for (int i = 0; i < 16; i++) {
        misc.push_back(i == 12 ? "scrblk.frm" : "misc" + std::to_string(i) + ".frm");
    }
    misc.push_back("exitgrid.frm");
    misc.resize(33, "unused.frm");
    misc.push_back("wrldgrid.frm");
    set.master.add("ART\\MISC\\MISC.LST", test::art_list_text(misc));
    // An object stands on its picture's bottom middle, at the hexagon's centre: a flat grid is moved down half
    // its height so that it lies on its own hexagon, where a click on it lands.
    set.master.add("ART\\MISC\\EXITGRID.FRM", picture_frame(grid_hex(cube(4, 3, 0), cube(5, 5, 2)), 7));
    set.master.add("ART\\MISC\\WRLDGRID.FRM", picture_frame(grid_hex(cube(0, 2, 4), cube(3, 5, 5)), 7));
}

} // namespace drovane::sample
