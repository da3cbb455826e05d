// Maps: the file format written and read back, untrusted files and names, saved copies when a map is
// left and entered again with their ageing, transitions, elevations, map variables and scrolling, and the
// scripts of a map and its objects started by the load.
#include "game/world/map.h"

#include <gtest/gtest.h>

#include <climits>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/shell/gconfig.h"
#include "game/world/art.h"
#include "game/world/queue.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/shell/game_main.h"
#include "game/shell/loadsave.h"
#include "game/world/object.h"
#include "game/rules/protinst.h"
#include "game/scripts/scripts.h"
#include "support/interp_env.h"
#include "support/script_asm.h"
#include "support/script_writer.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "int/intrpret.h"
#include "plib/db/db.h"
#include "support/debug_capture.h"
#include "platform.h"
#include "plib/vxw/input.h"
#include "support/map_world.h"
#include "support/sample_world.h"
#include "int/export.h"
#include "game/world/proto.h"
#include "support/proto_writer.h"
#include "main/test_main.h"

using namespace drovane;
using namespace drovane::test;

namespace {

int unjam_calls = 0;
std::vector<int> healed_hours;

// Stand-ins for the locks and the critter rules, through their hooks.
const ProtinstTestHooks lock_hooks = {.unjam_all_locks =
                                               [] {
                                                   unjam_calls++;
                                                   return 0;
                                               }, .use_door = nullptr};
const CritterTestHooks critter_hooks = {
    .kill_count_type = [](Object* /*critter*/) { return 0; },
    .heal_hours =
        [](Object* /*critter*/, int hours) {
            healed_hours.push_back(hours);
            return 0;
        },
    .is_pc_flag = nullptr,
    .pc_flag_off = nullptr,
};

const ProgramStandIns stand_ins([] {
    protinst_set_test_hooks(&lock_hooks);
    critter_set_test_hooks(&critter_hooks);
});

} // namespace

namespace {

constexpr int CRITTER_PID = 0x1000002;
constexpr int REMAINS_PID = 0x5000004;
constexpr int ROCK_PID = 0x0000001;

int critter_fid()
{
    return art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0);
}

ObjSpec critter_at(int id, int tile, bool dead)
{
    ObjSpec spec;
    spec.id = id;
    spec.tile = tile;
    spec.fid = critter_fid();
    spec.pid = CRITTER_PID;
    // Damage last turn, maneuver, action points, results (0x80 dead), packet, team, attacker, hit points...
    spec.typeWords = {0, 4, 0, dead ? 0x80 : 0, 0, 0, -1, 10, 0, 0};
    return spec;
}

// The first index where two byte runs differ (the shorter length when one is a prefix), -1 when equal.
template <typename T>
long first_difference(const std::vector<T>& a, const std::vector<T>& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        if (a[i] != b[i]) {
            return static_cast<long>(i);
        }
    }
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

constexpr int kTestMap = 3;
constexpr int kOtherMap = 4;

class MapTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Maps 0 to 2 are never kept when left, like random encounters: the maps left here come after them.
        world.map_names = {"ENC0.MAP", "ENC1.MAP", "ENC2.MAP", "TEST.MAP", "OTHER.MAP"};
        ASSERT_TRUE(world.open());
        // The remains of aged critters are made from their prototype files.
        const DbFixture& db = world.objects.master;
        ProtoFile rock = item_proto(ROCK_PID, 5);
        rock.fid = art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
        ProtoFile critter;
        critter.pid = CRITTER_PID;
        critter.fid = critter_fid();
        ProtoFile remains;
        remains.pid = REMAINS_PID;
        remains.fid = art_id(OBJ_TYPE_MISC, WORLD_MISC_EXIT_GRID, 0, 0, 0);
        std::vector<std::pair<int, std::string>> texts[6];
        ASSERT_TRUE(write_lists(true) && write_proto(db, "rat2.pro", critter) && write_proto(db, "rock.pro", rock)
            && write_proto(db, "remains.pro", remains) && write_proto_messages(db, "english", texts));
        ASSERT_EQ(proto_init(), 0);
        set_game_time(1000);
        unjam_calls = 0;
        healed_hours.clear();
        combat_state = 0;
        game_user_wants_to_quit = 0;
    }

    void TearDown() override
    {
        proto_exit();
        world.close();
    }

    // The prototype lists, with or without the line that names the remains' file.
    bool write_lists(bool remains)
    {
        std::vector<std::string> lists[6];
        lists[0] = {"rock.pro"};
        lists[1] = {"rat.pro", "rat2.pro"};
        lists[5] = {"a.pro", "b.pro", "c.pro"};
        if (remains) {
            lists[5].push_back("remains.pro");
        }
        return write_proto_lists(world.objects.master, lists);
    }

    MapSpec test_map()
    {
        MapSpec spec;
        spec.squares[0] = flat_squares(WORLD_TILE_FLOOR);
        return spec;
    }

    std::vector<uint8_t> saved_bytes()
    {
        DB_FILE* out = db_fopen("out.map", "wb");
        EXPECT_NE(out, nullptr);
        EXPECT_EQ(map_save_file(out), 0);
        db_fclose(out);
        DB_FILE* in = db_fopen("out.map", "rb");
        std::vector<uint8_t> bytes = read_all(in);
        db_fclose(in);
        return bytes;
    }

    void expect_empty_map()
    {
        EXPECT_EQ(map_data.version, 19);
        EXPECT_EQ(map_data.name[0], '\0');
        EXPECT_EQ(tile_center_tile, 20100);
        EXPECT_EQ(square[0][5050], MAP_BLANK_SQUARE);
    }

    MapWorld world;
};

TEST_F(MapTest, SaveWritesOnlyElevationsWithSquaresOrLastingObjects)
{
    MapSpec spec = test_map();
    spec.globals = {7, -8};
    spec.locals = {9};
    spec.squares[0][17] = square_word(WORLD_TILE_FLOOR, 2, 0, 0x1);  // a hidden roof
    spec.squares[1] = flat_squares(1);                              // blank: left out when saved
    ObjSpec marker = critter_at(50, 300, false);
    spec.objects[2].push_back(marker);
    ASSERT_TRUE(world.put_map("TEST.MAP", spec));
    ASSERT_EQ(map_load("test.map"), 0);
    EXPECT_STREQ(map_data.name, "TEST.MAP");
    EXPECT_EQ(map_data.index, kTestMap);
    EXPECT_EQ(square[0][17] & SQUARE_ROOF_HIDDEN, 0);

    // A pointer in a map variable is not written; the integer slot reads 0.
    ProgramValue pointer;
    pointer.opcode = VALUE_TYPE_PTR;
    pointer.integerValue = 12345;
    ASSERT_EQ(map_set_global_var(1, pointer), 0);

    MapSpec expected = test_map();
    expected.globals = {7, 0};
    expected.locals = {9};
    expected.squares[0][17] = square_word(WORLD_TILE_FLOOR, 2);
    expected.squares[2] = flat_squares(1);
    expected.objects[2].push_back(marker);
    expected.index = kTestMap;
    // The object records are the object module's; the map's own part ends where they begin.
    std::vector<uint8_t> expectedBytes = map_bytes(expected);
    std::vector<uint8_t> savedBytes = saved_bytes();
    EXPECT_EQ(savedBytes.size(), expectedBytes.size());
    EXPECT_GE(first_difference(savedBytes, expectedBytes), 236 + 12 + 80000 + 20 + 16);

    // Only temporary objects on elevation 2: its squares (all blank) are left out too.
    Object* critter = obj_find_first_at(2);
    ASSERT_NE(critter, nullptr);
    critter->flags |= OBJECT_TEMPORARY;
    std::vector<uint8_t> bytes = saved_bytes();
    EXPECT_EQ(map_data.flags & 0xE, 0x4 | 0x8);
    EXPECT_EQ(bytes.size(), 236u + 12 + 40000 + 20 + 16);
}

// The save fault seam: counts every step and fails the one numbered fail_at (from 1; 0 fails none).
int save_steps = 0;
int save_fail_at = 0;
std::vector<DbSaveStep> save_step_kinds;

bool fail_nth_save_step(DbSaveStep step)
{
    save_steps++;
    save_step_kinds.push_back(step);
    return save_steps == save_fail_at;
}

std::vector<uint8_t> stored_bytes(const char* name)
{
    DB_FILE* in = db_fopen(name, "rb");
    if (in == nullptr) {
        return {};
    }
    std::vector<uint8_t> bytes = read_all(in);
    db_fclose(in);
    return bytes;
}

TEST_F(MapTest, AFailureAtAnyStepOfASaveKeepsTheOldFile)
{
    MapSpec spec = test_map();
    spec.globals = {7};
    spec.objects[0].push_back(critter_at(60, 20305, false));
    ASSERT_TRUE(world.put_map("TEST.MAP", spec));
    ASSERT_EQ(map_load("TEST.MAP"), 0);
    const std::vector<uint8_t> old = stored_bytes("MAPS\\TEST.MAP");
    ASSERT_FALSE(old.empty());
    // The map in memory differs from the file, so a save that got through would show.
    map_global_vars[0] = 8;

    // A run without faults counts the steps: open, the writes, flush, sync and rename, in that order.
    save_steps = 0;
    save_fail_at = 0;
    save_step_kinds.clear();
    db_set_save_fault(fail_nth_save_step);
    ASSERT_EQ(map_save(), 0);
    const int total = save_steps;
    ASSERT_GE(total, 6);
    EXPECT_EQ(save_step_kinds.front(), DB_SAVE_OPEN);
    EXPECT_EQ(save_step_kinds[total - 3], DB_SAVE_FLUSH);
    EXPECT_EQ(save_step_kinds[total - 2], DB_SAVE_SYNC);
    EXPECT_EQ(save_step_kinds[total - 1], DB_SAVE_RENAME);
    const std::vector<uint8_t> fresh = stored_bytes("MAPS\\TEST.MAP");
    ASSERT_NE(fresh, old);

    for (int n = 1; n <= total; n++) {
        ASSERT_TRUE(world.objects.master.patch("MAPS/TEST.MAP", old));
        save_steps = 0;
        save_fail_at = n;
        // A failed write inside the script or object records shows a message box for each; Escape closes it.
        world.win->input().key_tap(SDL_SCANCODE_ESCAPE);
        world.win->input().key_tap(SDL_SCANCODE_ESCAPE);
        EXPECT_EQ(map_save(), -1) << "step " << n;
        EXPECT_EQ(stored_bytes("MAPS\\TEST.MAP"), old) << "step " << n;
        EXPECT_FALSE(world.exists("TEST.MAP.tmp")) << "step " << n;
        while (world.win->step() != -1 || world.win->input().pending_events() != 0) {
        }
    }
    db_set_save_fault(nullptr);
    ASSERT_EQ(map_save(), 0);
    EXPECT_EQ(stored_bytes("MAPS\\TEST.MAP"), fresh);
}

TEST_F(MapTest, UntrustedFilesFailTheLoadAndLeaveAnEmptyMap)
{
    struct Case {
        const char* what;
        MapSpec spec;
        const char* log;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, const char* log, auto change) {
        MapSpec spec = test_map();
        change(spec);
        cases.push_back({what, spec, log});
    };
    add("version 18", "Invalid map version while loading map, version = 18", [](MapSpec& s) { s.version = 18; });
    add("version 20", "Invalid map version while loading map, version = 20", [](MapSpec& s) { s.version = 20; });
    add("name without its terminator", "Error reading header", [](MapSpec& s) { s.name = "ABCDEFGHIJKLMNOP"; });
    add("rooted name", "Error reading header", [](MapSpec& s) { s.name = "\\ETC\\X.MAP"; });
    add("huge global count", "Error loading global vars", [](MapSpec& s) { s.globalCount = 0x7FFFFFFF; });
    add("huge local count", "Error loading local vars", [](MapSpec& s) { s.localCount = 0x40000000; });
    add("short square block", "Error reading tiles", [](MapSpec& s) { s.squares[1] = std::vector<int>(9999, 0x10001); });
    add("elevation 3", "Error setting map elevation", [](MapSpec& s) { s.enteringElevation = 3; });
    add("negative elevation", "Error setting map elevation", [](MapSpec& s) { s.enteringElevation = -1; });
    add("script block with scripts", "Error reading scripts", [](MapSpec& s) { s.scripts[3] = 1; });

    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = map_bytes(c.spec);
        if (std::string(c.what) == "short square block") {
            bytes.resize(236 + 40000 + 39996);
        }
        ASSERT_TRUE(world.objects.master.patch("MAPS/BAD.MAP", bytes));
        DebugCapture log;
        EXPECT_EQ(map_load("BAD.MAP"), -1);
        EXPECT_NE(log.text().find(c.log), std::string::npos) << log.text();
        expect_empty_map();
    }

    // A negative variable count reads as none.
    MapSpec negative = test_map();
    negative.globalCount = -5;
    ASSERT_TRUE(world.put_map("NEG.MAP", negative));
    EXPECT_EQ(map_load("NEG.MAP"), 0);
    EXPECT_EQ(num_map_global_vars, 0);
}

TEST_F(MapTest, MapNamesArePlainFileNamesOnly)
{
    ASSERT_TRUE(world.put_map("TEST.MAP", test_map()));
    ASSERT_TRUE(world.objects.master.patch("victim.txt", std::string("keep")));
    for (const char* name : {"..\\TEST.MAP", "../TEST.MAP", "\\MAPS\\TEST.MAP", "@TEST.MAP", "MAPS\\TEST.MAP", "..",
             "A_NAME_TOO_LONG.MAP", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(map_load(name), -1);
        EXPECT_EQ(map_file_path(name), nullptr);
        EXPECT_EQ(MapDirEraseFile("MAPS\\", name), -1);
    }
    EXPECT_EQ(MapDirEraseFile("..\\", "victim.txt"), -1);
    EXPECT_EQ(MapDirEraseFile("MAPS\\..\\", "victim.txt"), -1);
    std::ifstream victim(world.objects.master.patch_path() + "/victim.txt");
    EXPECT_TRUE(victim.good());
    EXPECT_STREQ(map_file_path("TEST.MAP"), "MAPS\\TEST.MAP");

    // A name that became unsafe in memory is never written.
    ASSERT_EQ(map_load("TEST.MAP"), 0);
    std::strcpy(map_data.name, "..\\X.MAP");
    EXPECT_EQ(map_save(), -1);
}

TEST_F(MapTest, LeavingWritesTheSavedCopyAndEnteringAgainPrefersIt)
{
    MapSpec spec = test_map();
    spec.objects[0].push_back(critter_at(60, 20305, false));
    ASSERT_TRUE(world.put_map("TEST.MAP", spec));
    ASSERT_EQ(map_load("TEST.MAP"), 0);
    Object* critter = obj_find_first_at(0);
    while (critter != nullptr && critter->pid != CRITTER_PID) {
        critter = obj_find_next_at();
    }
    ASSERT_NE(critter, nullptr);
    ASSERT_EQ(obj_move_to_tile(critter, 20307, 0, nullptr), 0);

    set_game_time(5000);
    ASSERT_EQ(map_save_in_game(true), 0);
    EXPECT_TRUE(world.exists("TEST.SAV"));
    EXPECT_EQ(map_data.name[0], '\0');
    EXPECT_EQ(obj_find_first_at(0) == nullptr || obj_find_first_at(0)->pid != CRITTER_PID, true);

    ASSERT_EQ(map_load("TEST.MAP"), 0);
    EXPECT_STREQ(map_data.name, "TEST.SAV");
    EXPECT_EQ(map_data.flags & MAP_SAVED_COPY, MAP_SAVED_COPY);
    EXPECT_EQ(map_data.lastVisitTime, 5000);
    EXPECT_EQ(map_data.index, kTestMap);
    bool moved = false;
    for (Object* o = obj_find_first_at(0); o != nullptr; o = obj_find_next_at()) {
        moved = moved || (o->pid == CRITTER_PID && o->tile == 20307);
    }
    EXPECT_TRUE(moved);

    // A map that matches no entry of the map list counts as a random encounter: no copy, and an old one
    // is erased.
    MapSpec random = test_map();
    random.name = "RANDOM.MAP";
    ASSERT_TRUE(world.put_map("RANDOM.MAP", random));
    ASSERT_TRUE(world.objects.master.patch("MAPS/RANDOM.SAV", std::string("old")));
    ASSERT_EQ(map_load("RANDOM.MAP"), 0);
    EXPECT_EQ(map_data.index, -1);
    ASSERT_EQ(map_save_in_game(true), 0);
    EXPECT_FALSE(world.exists("RANDOM.SAV"));

    // Saving the game keeps the map and writes its copy with the saved-copy flag.
    ASSERT_EQ(map_load("OTHER.MAP"), -1);
    MapSpec other = test_map();
    other.name = "OTHER.MAP";
    ASSERT_TRUE(world.put_map("OTHER.MAP", other));
    ASSERT_EQ(map_load("OTHER.MAP"), 0);
    ASSERT_EQ(map_save_in_game(false), 0);
    EXPECT_STREQ(map_data.name, "OTHER.MAP");
    EXPECT_TRUE(world.exists("OTHER.SAV"));
}

TEST_F(MapTest, ScriptsOfTheMapKeepTheirLinksAndStateThroughTheSavedCopy)
{
    // A critter script with its slice of the map's local variables, a spatial trigger and a timed script.
    std::vector<ScriptRec> lists[5];
    ScriptRec critterScript;
    critterScript.sid = 0x4000005;
    critterScript.index = 1;
    critterScript.ownerId = 60;
    critterScript.fixedParam = 17;
    critterScript.reserved1 = 0x1234;
    critterScript.actionNum = 8;
    lists[4].push_back(critterScript);
    ScriptRec spatial;
    spatial.sid = 0x1000003;
    spatial.builtTile = builtTileCreate(20110, 0);
    spatial.radius = 2;
    lists[1].push_back(spatial);
    ScriptRec timed;
    timed.sid = 0x2000001;
    timed.builtTile = 777;
    lists[2].push_back(timed);
    MapSpec spec = test_map();
    spec.locals = {5, 6};
    spec.scripts = script_block_bytes(lists);
    ObjSpec critter = critter_at(60, 20305, false);
    critter.sid = 0x4000005;
    spec.objects[0].push_back(critter);
    ASSERT_TRUE(world.put_map("TEST.MAP", spec));
    ASSERT_EQ(map_load("TEST.MAP"), 0);

    Script* script;
    ASSERT_EQ(scr_ptr(0x4000005, &script), 0);
    ASSERT_NE(scr_owner(script), nullptr);
    EXPECT_EQ(scr_owner(script)->sid, 0x4000005);
    EXPECT_EQ(scr_owner(script)->id, 60);
    // The saved copy keeps a local variable slice behind the map's own two variables.
    ProgramValue value;
    value.opcode = VALUE_TYPE_INT;
    value.integerValue = 0;
    script->local_vars_count = 2;
    script->local_vars_offset = map_malloc_local_var(2);
    ASSERT_EQ(script->local_vars_offset, 2);
    value.integerValue = 41;
    ASSERT_EQ(scr_set_local_var(0x4000005, 1, value), 0);
    ASSERT_EQ(script_q_add(0x4000005, 50, 9), 0);

    ASSERT_EQ(map_save_in_game(true), 0);
    ASSERT_TRUE(world.exists("TEST.SAV"));
    EXPECT_EQ(scr_ptr(0x4000005, &script), -1) << "leaving the map took its scripts";

    ASSERT_EQ(map_load("TEST.MAP"), 0);
    EXPECT_STREQ(map_data.name, "TEST.SAV");
    ASSERT_EQ(scr_ptr(0x4000005, &script), 0);
    ASSERT_NE(scr_owner(script), nullptr);
    EXPECT_EQ(scr_owner(script)->id, 60);
    EXPECT_EQ(script->fixed_param, 17);
    EXPECT_EQ(script->reserved_1, 0x1234);
    EXPECT_EQ(script->action_num, 8);
    EXPECT_EQ(script->local_vars_count, 2);
    ASSERT_EQ(scr_get_local_var(0x4000005, 1, value), 0);
    EXPECT_EQ(value.integerValue, 41);
    ASSERT_EQ(scr_ptr(0x1000003, &script), 0);
    EXPECT_EQ(script->radius, 2);
    EXPECT_EQ(builtTileGetTile(script->built_tile), 20110);
    ASSERT_EQ(scr_ptr(0x2000001, &script), 0);
    EXPECT_EQ(script->built_tile, 777);

    // Saved again unchanged, the copy's bytes are the same.
    std::vector<uint8_t> first = saved_bytes();
    std::vector<uint8_t> second = saved_bytes();
    EXPECT_EQ(first, second);
    scr_remove_all_force();
}

// Two objects of one map file carry one script identifier, and its record names one of them as its owner. The
// record goes to the object it names whatever their order in the file, one carried by the other included: the
// other object goes without, and the log says why.
TEST_F(MapTest, AScriptRecordGoesToTheObjectItNamesWhateverTheirOrderInTheFile)
{
    constexpr int SID = 0x4000005;
    constexpr int NAMED = 61;
    constexpr int OTHER = 60;
    std::vector<ScriptRec> lists[5];
    ScriptRec record;
    record.sid = SID;
    record.index = 3;
    record.ownerId = NAMED;
    lists[4].push_back(record);
    auto critter = [](int id, int tile) { return critter_at(id, tile, false).with_sid(SID); };
    auto rock = [](int id) {
        return ObjSpec().with_id(id).with_tile(-1).with_fid(art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0))
            .with_pid(ROCK_PID).with_typeWords({0}).with_sid(SID);
    };
    struct Case {
        const char* what;
        std::vector<ObjSpec> objects;
    } cases[] = {
        {"the named one second", {critter(OTHER, 20305), critter(NAMED, 20307)}},
        {"the named one first", {critter(NAMED, 20305), critter(OTHER, 20307)}},
        {"the named one carried by the other", {critter(OTHER, 20305).with_items({{1, rock(NAMED)}})}},
        {"the other carried by the named one", {critter(NAMED, 20305).with_items({{1, rock(OTHER)}})}},
    };
    // The object of the identifier on the grid or in an inventory there.
    auto find = [](int id) -> Object* {
        for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
            if (o->id == id) {
                return o;
            }
            for (int i = 0; i < o->inventory.length; i++) {
                if (o->inventory.items[i].item->id == id) {
                    return o->inventory.items[i].item;
                }
            }
        }
        return nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A map the list does not name leaves no saved copy to be found by the next case.
        MapSpec spec = test_map();
        spec.name = "CLAIM.MAP";
        spec.scripts = script_block_bytes(lists);
        spec.objects[0] = c.objects;
        ASSERT_TRUE(world.put_map("CLAIM.MAP", spec));
        DebugCapture log;
        ASSERT_EQ(map_load("CLAIM.MAP"), 0) << log.text();
        Object* named = find(NAMED);
        Object* other = find(OTHER);
        ASSERT_NE(named, nullptr);
        ASSERT_NE(other, nullptr);
        Script* script;
        ASSERT_EQ(scr_ptr(SID, &script), 0);
        EXPECT_EQ(scr_owner(script), named);
        EXPECT_EQ(named->sid, SID);
        EXPECT_EQ(other->sid, -1);
        if (named->owner == nullptr) {
            EXPECT_EQ(named->scriptIndex, 3) << "an object on the grid notes its script's program";
        }
        EXPECT_NE(log.text().find("another object holds it!"), std::string::npos) << log.text();
        scr_remove_all_force();
    }
}

TEST_F(MapTest, AMapWhoseScriptsCarryStoredOffsetsComesBackFromItsSavedCopy)
{
    // A map of the game data without local variables whose item script kept the offset it was given: its
    // count comes from the script list on first use, and the saved copy then holds a slice outside the block.
    std::vector<ScriptRec> lists[5];
    ScriptRec item;
    item.sid = 0x3000002;
    item.index = 1;
    item.localVarsOffset = 0;
    item.localVarsCount = 1;
    lists[3].push_back(item);
    MapSpec spec = test_map();
    spec.scripts = script_block_bytes(lists);
    ASSERT_TRUE(world.put_map("TEST.MAP", spec));
    ASSERT_EQ(map_load("TEST.MAP"), 0);
    Script* script;
    ASSERT_EQ(scr_ptr(0x3000002, &script), 0);
    EXPECT_EQ(script->local_vars_count, 0) << "counts from the game's maps are cleared";
    script->local_vars_count = 1;
    EXPECT_EQ(num_map_local_vars, 0);

    ASSERT_EQ(map_save_in_game(true), 0);
    ASSERT_EQ(map_load("TEST.MAP"), 0) << "the saved copy loads";
    EXPECT_STREQ(map_data.name, "TEST.SAV");
    ASSERT_EQ(scr_ptr(0x3000002, &script), 0);
    EXPECT_EQ(script->local_vars_offset, 0);
    EXPECT_EQ(script->local_vars_count, 1);
    // Only the script's own variables fail.
    ProgramValue value;
    EXPECT_EQ(scr_get_local_var(0x3000002, 0, value), -1);
    EXPECT_EQ(value.integerValue, -1);
    // Saved and loaded again, it is the same.
    ASSERT_EQ(map_save_in_game(true), 0);
    ASSERT_EQ(map_load("TEST.MAP"), 0);
    EXPECT_EQ(scr_ptr(0x3000002, &script), 0);
    scr_remove_all_force();
}

TEST_F(MapTest, TheSavedCopysNameIsBuiltOneWayForTheProbeTheLoadAndTheSave)
{
    // A name with two dots: the copy replaces the last extension only, so it is found and loaded.
    // (Saved as for a saved game: a map missing from the map list leaves no copy when it is left.)
    MapSpec spec = test_map();
    spec.name = "A.B.MAP";
    ASSERT_TRUE(world.put_map("A.B.MAP", spec));
    ASSERT_EQ(map_load("A.B.MAP"), 0);
    ASSERT_EQ(map_save_in_game(false), 0);
    EXPECT_TRUE(world.exists("A.B.SAV"));
    EXPECT_FALSE(world.exists("A.SAV"));
    ASSERT_EQ(map_load("A.B.MAP"), 0);
    EXPECT_STREQ(map_data.name, "A.B.SAV");
    EXPECT_EQ(map_data.flags & MAP_SAVED_COPY, MAP_SAVED_COPY);

    // A name whose copy name would not fit: the copy is refused, and says so, rather than cut back to
    // the map's own name and written over it.
    MapSpec full = test_map();
    full.name = "ABCDEFGHIJKLMNO";
    ASSERT_TRUE(world.put_map("ABCDEFGHIJKLMNO", full));
    ASSERT_EQ(map_load("ABCDEFGHIJKLMNO"), 0);
    DebugCapture log;
    EXPECT_EQ(map_save_in_game(false), -1);
    EXPECT_NE(log.text().find("\nError: saved copy name of map ABCDEFGHIJKLMNO refused as unsafe"), std::string::npos)
        << log.text();
    DB_FILE* in = db_fopen("MAPS\\ABCDEFGHIJKLMNO", "rb");
    ASSERT_NE(in, nullptr);
    std::vector<uint8_t> bytes = read_all(in);
    db_fclose(in);
    EXPECT_EQ(bytes, map_bytes(full));

    // A name refused as unsafe when the map is saved says so too.
    std::strcpy(map_data.name, "..\\X.MAP");
    log.clear();
    EXPECT_EQ(map_save(), -1);
    EXPECT_NE(log.text().find("\nError: map name ..\\X.MAP refused as unsafe"), std::string::npos) << log.text();
}

TEST_F(MapTest, EnteringASavedCopyAgesItByTheTimeAway)
{
    // Both times are read from files (the copy's last visit, the saved game's clock): at the ends of their range
    // the span between them is wider than an int, and the copy ages as one left that long ago.
    struct Case {
        int last_visit;
        int now;
        int unjams;
        std::vector<int> heals;
        bool remains;
    };
    const Case cases[] = {
        {1000, 1000 + 35999, 0, {}, false},
        {1000, 1000 + 36000, 0, {1}, false},
        {1000, 1000 + 863999, 0, {23}, false},
        {1000, 1000 + 864000, 1, {24}, false},
        {1000, 1000 + 144 * 36000, 1, {144}, false},
        {1000, 1000 + 145 * 36000, 1, {145}, true},
        {INT_MIN, 1000, 1, {static_cast<int>((1000 - static_cast<long long>(INT_MIN)) / 36000)}, true},
        {INT_MIN, INT_MAX, 1, {static_cast<int>(0xFFFFFFFFLL / 36000)}, true},
        {INT_MAX, INT_MAX, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.last_visit) + " to " + std::to_string(c.now));
        map_new_map();
        MapSpec spec = test_map();
        spec.name = "TEST.SAV";
        spec.savedCopy = true;
        spec.lastVisitTime = c.last_visit;
        spec.objects[0] = {critter_at(70, 20305, false), critter_at(71, 20309, true)};
        ASSERT_TRUE(world.put_map("TEST.SAV", spec));
        unjam_calls = 0;
        healed_hours.clear();
        set_game_time(c.now);
        DebugCapture log;
        ASSERT_EQ(map_load("TEST.MAP"), 0) << log.text();
        EXPECT_EQ(unjam_calls, c.unjams);
        EXPECT_EQ(healed_hours, c.heals);
        int remains = 0;
        int bodies = 0;
        for (Object* o = obj_find_first_at(0); o != nullptr; o = obj_find_next_at()) {
            remains += o->pid == REMAINS_PID && o->tile == 20309;
            bodies += o->pid == CRITTER_PID && o->tile == 20309;
        }
        EXPECT_EQ(remains, c.remains ? 1 : 0);
        EXPECT_EQ(bodies, c.remains ? 0 : 1);
    }

    // A copy from the future is not aged, the furthest one included.
    for (int last_visit : {900000, INT_MAX}) {
        SCOPED_TRACE(last_visit);
        map_new_map();
        MapSpec spec = test_map();
        spec.name = "TEST.SAV";
        spec.savedCopy = true;
        spec.lastVisitTime = last_visit;
        ASSERT_TRUE(world.put_map("TEST.SAV", spec));
        unjam_calls = 0;
        set_game_time(1000);
        ASSERT_EQ(map_load("TEST.MAP"), 0);
        EXPECT_EQ(unjam_calls, 0);
    }
}

// The long dead become remains with what they carried lying beside them. Where the data has no remains, the
// body stays as it lay, with its belongings, and the copy is still the map entered: never the map's own file.
TEST_F(MapTest, TheLongDeadBecomeRemainsAndACopyWithoutThemKeepsItsBodies)
{
    // The map's own file has none of the copy's objects.
    ASSERT_TRUE(world.put_map("TEST.MAP", test_map()));
    for (bool remains_known : {true, false}) {
        SCOPED_TRACE(remains_known);
        proto_exit();
        ASSERT_TRUE(write_lists(remains_known));
        ASSERT_EQ(proto_init(), 0);
        map_new_map();
        MapSpec spec = test_map();
        spec.name = "TEST.SAV";
        spec.savedCopy = true;
        spec.lastVisitTime = 1000;
        ObjSpec rocks = ObjSpec().with_tile(-1).with_fid(art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0))
            .with_pid(ROCK_PID).with_typeWords({0});
        ObjSpec body = critter_at(71, 20309, true).with_items({{2, rocks}});
        spec.objects[0] = {critter_at(70, 20305, false), body, critter_at(72, 20311, true)};
        ASSERT_TRUE(world.put_map("TEST.SAV", spec));
        healed_hours.clear();
        set_game_time(1000 + 145 * 36000);
        DebugCapture log;
        ASSERT_EQ(map_load("TEST.MAP"), 0) << log.text();
        EXPECT_STREQ(map_data.name, "TEST.SAV");
        EXPECT_EQ(healed_hours, std::vector<int>{145}) << "the living heal either way";

        int remains = 0;
        int lying = 0;
        int bodies = 0;
        int carried = 0;
        for (Object* o = obj_find_first_at(0); o != nullptr; o = obj_find_next_at()) {
            remains += o->pid == REMAINS_PID && (o->tile == 20309 || o->tile == 20311);
            lying += o->pid == ROCK_PID && o->tile == 20309;
            if (o->pid == CRITTER_PID && (o->tile == 20309 || o->tile == 20311)) {
                bodies++;
                EXPECT_TRUE(critter_is_dead(o));
                for (int i = 0; i < o->inventory.length; i++) {
                    carried += o->inventory.items[i].item->pid == ROCK_PID ? o->inventory.items[i].quantity : 0;
                }
            }
        }
        bool failed = log.text().find("\nError: Critter aging failed on map load!") != std::string::npos;
        EXPECT_EQ(remains, remains_known ? 2 : 0);
        EXPECT_EQ(bodies, remains_known ? 0 : 2);
        EXPECT_EQ(lying, remains_known ? 2 : 0) << "one rock a unit, on the body's hexagon";
        EXPECT_EQ(carried, remains_known ? 0 : 2) << "a body left as it lay keeps what it carried";
        EXPECT_EQ(failed, !remains_known) << log.text();
    }
}

TEST_F(MapTest, TransitionsWaitOutCombatAndPlaceThePlayer)
{
    MapSpec other = test_map();
    other.enteringTile = 20110;
    other.name = "OTHER.MAP";
    ASSERT_TRUE(world.put_map("OTHER.MAP", other));
    ASSERT_TRUE(world.put_map("TEST.MAP", test_map()));
    ASSERT_EQ(map_load("TEST.MAP"), 0);

    EXPECT_EQ(map_leave_map(nullptr), -1);
    MapTransition world_map_request = {0, 0, 0, 0};
    ASSERT_EQ(map_leave_map(&world_map_request), 0);
    EXPECT_EQ(map_state.map, -2);
    map_check_state();
    EXPECT_EQ(map_state.map, 0);

    // Map 1 with tile -1: the player stands at the map's entrance.
    combat_state = COMBAT_STATE_RUNNING;
    MapTransition to_other = {kOtherMap, 0, -1, 2};
    ASSERT_EQ(map_leave_map(&to_other), 0);
    EXPECT_EQ(game_user_wants_to_quit, 1);
    EXPECT_EQ(map_check_state(), 0);
    EXPECT_EQ(map_state.map, kOtherMap);
    EXPECT_STREQ(map_data.name, "TEST.MAP");
    combat_state = 0;
    map_check_state();
    EXPECT_EQ(map_state.map, 0);
    EXPECT_STREQ(map_data.name, "OTHER.MAP");
    EXPECT_EQ(obj_dude->tile, 20110);
    EXPECT_EQ(tile_center_tile, 20110);
    // The map left behind kept its copy.
    EXPECT_TRUE(world.exists("TEST.SAV"));

    // A tile and elevation given: the player goes there.
    MapTransition jump = {kOtherMap, 1, 20500, 3};
    ASSERT_EQ(map_leave_map(&jump), 0);
    map_check_state();
    EXPECT_EQ(obj_dude->tile, 20500);
    EXPECT_EQ(obj_dude->elevation, 1);
    EXPECT_EQ(map_elevation, 1);
    EXPECT_EQ(obj_dude->rotation, 3);
}

TEST_F(MapTest, ElevationsAndVariableIndexesAreCheckedAtBothEnds)
{
    ASSERT_TRUE(world.put_map("TEST.MAP", test_map()));
    ASSERT_EQ(map_load("TEST.MAP"), 0);
    for (int bad : {3, -1, 1000}) {
        EXPECT_EQ(map_set_elevation(bad), -1);
        EXPECT_EQ(map_is_elevation_empty(bad), 1);
    }
    EXPECT_EQ(map_elevation, 0);
    EXPECT_EQ(map_is_elevation_empty(0), 0);
    EXPECT_EQ(map_is_elevation_empty(1), 1);
    EXPECT_EQ(map_set_elevation(2), 0);
    EXPECT_EQ(map_elevation, 2);

    EXPECT_EQ(is_map_idx_same(0, 0), 1);
    EXPECT_EQ(is_map_idx_same(-1, 0), 0);
    EXPECT_EQ(get_map_idx_same(-1, 0), -1);
    EXPECT_EQ(get_map_idx_same(0, -1), -1);
    EXPECT_EQ(get_map_idx_same(66, 0), -1);
    EXPECT_EQ(map_get_elev_idx(-1, 0), nullptr);
    EXPECT_EQ(map_get_short_name(-1), nullptr);
    EXPECT_EQ(map_match_map_name("other.sav"), kOtherMap);
    char name[16];
    EXPECT_EQ(map_get_name_idx(name, kOtherMap), 0);
    EXPECT_STREQ(name, "OTHER.MAP");
    EXPECT_EQ(map_get_name_idx(name, -2), -1);
    EXPECT_STREQ(name, "");

    EXPECT_EQ(map_malloc_local_var(2), 0);
    ProgramValue value;
    value.opcode = VALUE_TYPE_INT;
    value.integerValue = 41;
    EXPECT_EQ(map_set_local_var(1, value), 0);
    DebugCapture log;
    EXPECT_EQ(map_set_local_var(2, value), -1);
    EXPECT_EQ(map_get_global_var(0, value), -1);
    EXPECT_EQ(map_get_local_var(-1, value), -1);
    EXPECT_NE(log.text().find("ERROR: attempt to reference local var out of range: 2"), std::string::npos);
    EXPECT_NE(log.text().find("ERROR: attempt to reference map var out of range: 0"), std::string::npos);
    ASSERT_EQ(map_get_local_var(1, value), 0);
    EXPECT_EQ(value.opcode, VALUE_TYPE_INT);
    EXPECT_EQ(value.integerValue, 41);
    value.opcode = VALUE_TYPE_PTR;
    value.integerValue = 9;
    EXPECT_EQ(map_set_local_var(0, value), 0);
    ProgramValue back;
    ASSERT_EQ(map_get_local_var(0, back), 0);
    EXPECT_EQ(back.opcode, VALUE_TYPE_PTR);
    EXPECT_EQ(back.integerValue, 9);
}

TEST_F(MapTest, ScrollingMovesThePixelsAndRedrawsOnlyTheUncoveredStrip)
{
    static unsigned int now = 1000;
    platform_set_clock([]() -> uint32_t { return now; }, [](uint32_t) {});
    ASSERT_TRUE(world.put_map("TEST.MAP", test_map()));
    ASSERT_EQ(map_load("TEST.MAP"), 0);
    tile_disable_scroll_limiting();

    MapWorld::blits.clear();
    EXPECT_EQ(map_scroll(0, 0), -1);
    EXPECT_TRUE(MapWorld::blits.empty());

    struct Step {
        int dx;
        int dy;
    };
    tile_refresh_display();
    std::vector<unsigned char> previous(world.view(), world.view() + 640 * 380);
    for (Step step : {Step{1, 0}, Step{0, 1}, Step{-1, -1}}) {
        SCOPED_TRACE(step.dx * 10 + step.dy);
        now += 33;
        int before = tile_center_tile;
        ASSERT_EQ(map_scroll(step.dx, step.dy), 0);
        EXPECT_NE(tile_center_tile, before);
        // The pixels that stay in view moved against the step; the strips were drawn again.
        std::vector<unsigned char> scrolled(world.view(), world.view() + 640 * 380);
        int sx = 32 * step.dx;
        int sy = 24 * step.dy;
        int moved = 0;
        int wrong = 0;
        for (int y = 0; y < 380; y++) {
            for (int x = 0; x < 640; x++) {
                int ox = x + sx;
                int oy = y + sy;
                bool inStrip = (step.dx > 0 && x >= 607) || (step.dx < 0 && x <= 32) || (step.dy > 0 && y >= 355)
                    || (step.dy < 0 && y <= 24);
                if (inStrip || ox < 0 || ox >= 640 || oy < 0 || oy >= 380) {
                    continue;
                }
                moved++;
                wrong += scrolled[y * 640 + x] != previous[oy * 640 + ox];
            }
        }
        EXPECT_GT(moved, 500 * 300);
        EXPECT_EQ(wrong, 0);
        tile_refresh_display();
        std::vector<unsigned char> redrawn(world.view(), world.view() + 640 * 380);
        // The strip's squares are found from its corners, so a square reaching into the seam where the
        // moved pixels meet the strip may be left out there; everywhere else the two must agree.
        int seamX = step.dx > 0 ? 607 : step.dx < 0 ? 32 : -1;
        int seamY = step.dy > 0 ? 355 : step.dy < 0 ? 24 : -1;
        int differ = 0;
        for (size_t i = 0; i < redrawn.size(); i++) {
            int x = static_cast<int>(i % 640);
            int y = static_cast<int>(i / 640);
            differ += redrawn[i] != scrolled[i] && x != seamX && y != seamY;
        }
        EXPECT_EQ(differ, 0);
        previous = redrawn;
        // Too soon after the last one.
        now += 32;
        EXPECT_EQ(map_scroll(step.dx, step.dy), -2);
    }
    tile_enable_scroll_limiting();
}

} // namespace

namespace {

// A program that logs `started` from its start code and `value` from the named procedure, and, when given,
// `timed` from timed_event_p_proc. Its procedure 1, which stands in for procedures the program lacks, is silent.
std::vector<uint8_t> logging_program(int started, const char* proc, int value, int timed = 0)
{
    ScriptAsm a;
    int idle = a.procedure("talk_p_proc");
    int enter = a.procedure(proc);
    int wake = timed != 0 ? a.procedure("timed_event_p_proc") : -1;
    a.beginInit();
    a.pushInt(started);
    a.op(O_TEST_LOG);
    a.op(OP_STOP_PROG);
    a.beginProc(0);
    a.ret();
    a.beginProc(idle);
    a.ret();
    a.beginProc(enter);
    a.pushInt(value);
    a.op(O_TEST_LOG);
    a.ret();
    if (wake != -1) {
        a.beginProc(wake);
        a.pushInt(timed);
        a.op(O_TEST_LOG);
        a.ret();
    }
    return a.build();
}

std::vector<int> logged()
{
    std::vector<int> out;
    for (const LoggedValue& v : interp_values()) {
        out.push_back(v.value.integerValue);
    }
    interp_values().clear();
    return out;
}

TEST_F(MapTest, LoadingAMapStartsItsScriptAndItsObjectsScriptsWhichThenAnswerTheirEvents)
{
    interp_env_start();
    const DbFixture& db = world.objects.master;
    ASSERT_TRUE(db.patch("scripts/scripts.lst",
        script_list_text({script_list_line("town", 0, true), script_list_line("guard", 2)})));
    ASSERT_TRUE(db.patch("scripts/town.int", logging_program(10, "map_update_p_proc", 23)));
    ASSERT_TRUE(db.patch("scripts/guard.int", logging_program(20, "map_enter_p_proc", 25, 22)));
    config_set_string(&game_config, "system", "language", "english");
    ASSERT_TRUE(db.patch("text/english/game/script.msg", "{1}{}{script}\n"));
    obj_dude->sid = -1;
    ASSERT_EQ(scr_game_init(), 0);
    logged();

    // The map names script list line 0 (stored plus one); the critter carries script list line 1.
    std::vector<ScriptRec> lists[5];
    ScriptRec guard;
    guard.sid = 0x4000005;
    guard.index = 1;
    guard.ownerId = 60;
    lists[4].push_back(guard);
    MapSpec spec = test_map();
    spec.scriptIndex = 1;
    spec.scripts = script_block_bytes(lists);
    ObjSpec critter = critter_at(60, 20305, false);
    critter.sid = 0x4000005;
    spec.objects[0].push_back(critter);
    ASSERT_TRUE(world.put_map("TOWN.MAP", spec));
    ASSERT_EQ(map_load("TOWN.MAP"), 0);

    // The map script's first request (its map_enter at the load) starts it; the objects' scripts start and
    // enter the map; then the map script's update runs (the guard has none: its silent procedure 1 stands in).
    // The player's script (list line 0, the same program here) came across the map change with the party,
    // without its program: it starts again and answers the update too.
    EXPECT_EQ(logged(), (std::vector<int>{10, 20, 10, 25, 23, 23}));
    ASSERT_NE(map_script_id, -1);
    Script* town;
    ASSERT_EQ(scr_ptr(map_script_id, &town), 0);
    EXPECT_EQ(town->index, 0);
    Script* script;
    ASSERT_EQ(scr_ptr(0x4000005, &script), 0);
    ASSERT_NE(scr_owner(script), nullptr);
    EXPECT_EQ(scr_owner(script)->id, 60);

    // A timed event of the critter's script wakes its timed procedure with the event's parameter.
    ASSERT_EQ(script_q_add(0x4000005, 5, 3), 0);
    set_game_time(game_time() + 5);
    queue_process();
    EXPECT_EQ(logged(), (std::vector<int>{22}));
    ASSERT_EQ(scr_ptr(0x4000005, &script), 0);
    EXPECT_EQ(script->fixed_param, 3);

    scr_game_exit();
    interp_env_stop();
}

TEST_F(MapTest, TheSampleSetsScriptedMapRunsItsMapAndGuardScripts)
{
    interp_env_start();
    const DbFixture& db = world.objects.master;
    for (const WorldFile& file : sample_world_scripts()) {
        ASSERT_TRUE(db.patch(file.path, file.bytes));
    }
    config_set_string(&game_config, "system", "language", "english");
    ASSERT_TRUE(db.patch("text/english/game/script.msg", "{1}{}{script}\n"));
    obj_dude->sid = -1;
    ASSERT_EQ(scr_game_init(), 0);
    ASSERT_TRUE(db.patch("MAPS/TEST.MAP", sample_world_scripted_map()));
    ASSERT_EQ(map_load("TEST.MAP"), 0);

    // The map script started and then had its update; the guard entered the map with its own script.
    ProgramValue value;
    ASSERT_EQ(exportFetchVariable(nullptr, "town_started", &value), 0);
    EXPECT_EQ(value.integerValue, 2);
    ASSERT_EQ(exportFetchVariable(nullptr, "guard_entered", &value), 0);
    EXPECT_EQ(value.integerValue, 1);
    Script* script;
    ASSERT_EQ(scr_ptr(WORLD_GUARD_SID, &script), 0);
    ASSERT_NE(scr_owner(script), nullptr);
    EXPECT_EQ(scr_owner(script)->id, WORLD_GUARD_ID);
    EXPECT_EQ(scr_owner(script)->tile, WORLD_GUARD_TILE);

    scr_game_exit();
    interp_env_stop();
}

} // namespace
