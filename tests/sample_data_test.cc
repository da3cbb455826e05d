// The sample data set: the program starts on it and ends cleanly, start-up finds every file it holds,
// and the sample_data program writes the same set.
#include <algorithm>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fps_limiter.h"
#include "game/rules/item.h"
#include "game/rules/stat.h"
#include "game/rules/combat_ai.h"
#include "game/rules/critter.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/protinst.h"
#include "game/rules/party.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_local.h"
#include "game/world/proto.h"
#include "game/screens/worldmap_data.h"
#include "plib/db/db.h"
#include "int/datafile.h"
#include "int/memdbg.h"
#include "int/window.h"
#include "plib/color/color.h"
#include "plib/vxw/input.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/debug_capture.h"
#include "support/fake_clock.h"
#include "support/palette_writer.h"
#include "support/program_run.h"
#include "support/game_start_fixture.h"
#include "support/sample_copy.h"
#include "support/sample_look.h"
#include "support/sample_world.h"
#include "support/world_sample.h"
#include "support/scratch.h"
#include "support/object_place.h"

using namespace drovane;
using namespace drovane::test;

namespace {

TEST(SampleData, ProgramRunsOnItAndEndsCleanlyRunAfterRun)
{
    ScratchDir dir;
    ASSERT_TRUE(sample_copy(dir.path()));

    ProgramRun first = run_built_program("drovane", dir.path(), {}, {QUIT_FROM_MENU});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    // The saved configuration shows the splash picture was found: the next index is stored.
    EXPECT_NE(read_text(dir.join("drovane.cfg")).find("splash=1\n"), std::string::npos);

    // Rebuilding the set keeps what the runs saved; the next run shows the other picture. Built in this
    // process, the set is the one the sample_data tool wrote for the build.
    ASSERT_TRUE(sample::sample_build(dir.path()));
    if (std::string tool = sample_built_dir(); !tool.empty()) {
        for (const char* name : {"master.dat", "critter.dat", "d1_res.ini"}) {
            EXPECT_EQ(read_file(dir.join(name)), read_file(tool + "/" + name)) << name;
        }
    }
    ProgramRun second = run_built_program("drovane", dir.path(), {}, {QUIT_FROM_MENU});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(read_text(dir.join("drovane.cfg")).find("splash=2\n"), std::string::npos);
}

TEST(SampleData, ToolWritesTheSameSetAndWantsOneDirectory)
{
    ScratchDir dir;
    ProgramRun run = run_built_program("sample_data", dir.path(), {"set"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("base"), std::string::npos) << run.out;
    // The same set on every run: the one the build wrote with the tool, or one built here without it.
    std::string built = sample_built_dir();
    ScratchDir here;
    if (built.empty()) {
        ASSERT_TRUE(sample::sample_build(here.path()));
        built = here.path();
    }
    for (const char* name : {"master.dat", "critter.dat", "d1_res.ini"}) {
        EXPECT_FALSE(read_file(built + "/" + name).empty()) << name;
        EXPECT_EQ(read_file(dir.join(std::string("set/") + name)), read_file(built + "/" + name)) << name;
    }

    EXPECT_EQ(run_built_program("sample_data", dir.path()).status, 2);
    EXPECT_EQ(run_built_program("sample_data", dir.path(), {""}).status, 2);
}

class SampleStartUp : public GameStartTest {};

TEST_F(SampleStartUp, FindsTheModeColoursFontsAndSplash)
{
    ASSERT_TRUE(sample_copy(dir.path()));
    std::string started;
    {
        DebugCapture log;
        ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0) << log.text();
        started = log.text();
    }
    // Every step that reads the set's files finds them: the map view with its art, the prototypes.
    EXPECT_EQ(started.find("failed"), std::string::npos) << started;
    EXPECT_EQ(started.find("Failed"), std::string::npos) << started;
    EXPECT_NE(started.find(">iso_init\t"), std::string::npos) << started;
    EXPECT_NE(started.find(">proto_init\t>anim_init\t"), std::string::npos) << started;
    EXPECT_NE(display_win, -1);
    EXPECT_STREQ(proto_none_str, "nothing");
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(screenGetWidth(), 640);
    EXPECT_EQ(screenGetHeight(), 480);

    // The colour table of the sample palette, which never names an entry the colour cycle turns.
    PaletteBytes palette = sample_palette();
    EXPECT_EQ(std::vector<uint8_t>(cmap, cmap + 768), palette);
    EXPECT_EQ(std::vector<uint8_t>(colorTable, colorTable + 32768), steady_color_table(palette));
    EXPECT_LT(*std::max_element(colorTable, colorTable + 32768), kFirstCyclingEntry);

    // The splash picture is on the screen with its own palette: the frame's accent colour.
    int splash = -1;
    ASSERT_TRUE(config_get_value(&game_config, "system", "splash", &splash));
    EXPECT_EQ(splash, 1);
    EXPECT_EQ(getSystemPalette()[202 * 3], 62);

    // Text fonts 0 to 4 and interface fonts 100 to 104, each with its size (line spacing included).
    struct FontCase {
        int font;
        int height;
        int width_of_a;
    } fonts[] = {
        {0, 12, 6}, {1, 6, 3}, {2, 12, 6}, {3, 18, 9}, {4, 12, 6},
        {100, 12, 6}, {101, 9, 6}, {102, 18, 9}, {103, 12, 6}, {104, 18, 9},
    };
    for (const FontCase& c : fonts) {
        text_font(c.font);
        EXPECT_EQ(text_curr(), c.font);
        EXPECT_EQ(text_height(), c.height) << c.font;
        EXPECT_EQ(text_char_width('A'), c.width_of_a) << c.font;
    }
    text_font(0);

    EXPECT_TRUE(game_exit());
    text_remove_manager(100);
}

// The start map, where a new game begins.
TEST_F(SampleStartUp, MapHoldsAClosedDoorAndAChest)
{
    ASSERT_TRUE(sample_copy(dir.path()));
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    char name[] = "s13ent.map";
    ASSERT_EQ(map_load(name), 0);
    Object* door = nullptr;
    Object* chest = nullptr;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object->id == test::WORLD_DOOR_ID)
            door = object;
        else if (object->id == test::WORLD_CHEST_ID)
            chest = object;
    }
    ASSERT_NE(door, nullptr);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(door->pid, 0x2000002);
    EXPECT_EQ(door->tile, test::WORLD_DOOR_TILE);
    EXPECT_EQ(door->data.door.openFlags, 0);
    EXPECT_STREQ(proto_name(door->pid), "Door");
    EXPECT_EQ(chest->pid, 0x0000002);
    // The look layer puts it beside the house's door.
    EXPECT_EQ(chest->tile, test::LOOK_CHEST_TILE);
    EXPECT_STREQ(proto_name(chest->pid), "Chest");
    // The chest holds a vest, three packs of bullets, money and a pistol the map loads full.
    ASSERT_EQ(chest->inventory.length, 4);
    Object* vest = inven_pid_is_carried_ptr(chest, test::WORLD_VEST_PID);
    ASSERT_NE(vest, nullptr);
    EXPECT_STREQ(item_name(vest), "Vest");
    EXPECT_EQ(item_ar_ac(vest), 8);
    EXPECT_EQ(vest->owner, chest);
    EXPECT_EQ(inven_pid_quantity_carried(chest, test::WORLD_BULLETS_PID), 3);
    EXPECT_EQ(item_caps_total(chest), 75);
    Object* pistol = inven_pid_is_carried_ptr(chest, test::WORLD_PISTOL_PID);
    ASSERT_NE(pistol, nullptr);
    EXPECT_EQ(item_w_curr_ammo(pistol), 12);
    // Vest 5, bullets 3 x 1, money 0 and pistol 1 of the chest's size; weights 8 + 3 + 3 with 1 for the
    // pistol's 12 rounds, and costs 300 + 3 x 40 + 75 + 250 with 24 for its rounds.
    EXPECT_EQ(item_c_curr_size(chest), 9);
    EXPECT_EQ(item_total_weight(chest), 15);
    EXPECT_EQ(item_total_cost(chest), 769);

    EXPECT_TRUE(game_exit());
    text_remove_manager(100);
}

// The other towns' entrances and every encounter lead to the away map, which is never saved: open country
// with scenery of its own, nothing of the start map (its house, door, chest, critters, items) that would make
// home look forgotten, and grids back to the world map. The game names it as open country.
TEST_F(SampleStartUp, TheAwayMapIsOpenCountryWithNothingOfTheStartMap)
{
    ASSERT_TRUE(sample_copy(dir.path()));
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    ASSERT_EQ(map_init(), 0);
    char name[] = "TEST.MAP";
    ASSERT_EQ(map_load(name), 0);
    EXPECT_EQ(map_get_index_number(), 0);
    EXPECT_STREQ(map_get_elev_idx(0, 0), "Open country");
    EXPECT_EQ(obj_dude->tile, map_data.enteringTile);

    int scenery = 0;
    int exits = 0;
    std::string faults;
    for (int elevation = 0; elevation < 3; elevation++) {
        for (Object* object = obj_find_first_at(elevation); object != nullptr; object = obj_find_next_at()) {
            // The player, and the engine's own markers that belong to no prototype.
            if (object == obj_dude || object->pid == -1) {
                continue;
            }
            int type = (object->pid >> 24) & 0xF;
            if (type == OBJ_TYPE_SCENERY && object->pid != 0x2000002) {
                scenery++;
            } else if (type == OBJ_TYPE_MISC && obj_pid_is_exit_grid(object->pid)
                && object->data.exitGrid.map == 0) {
                exits++;
            } else {
                char pid[16];
                std::snprintf(pid, sizeof(pid), "%#x", static_cast<unsigned>(object->pid));
                faults += std::string(pid) + " (" + proto_name(object->pid) + ") at " + std::to_string(object->tile)
                    + "\n";
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
    EXPECT_GE(scenery, 2);
    EXPECT_GE(exits, 1);

    map_exit();
    EXPECT_TRUE(game_exit());
    text_remove_manager(100);
}

// A town's maps keep what happened there: the start map and the tower each left for the other and come back
// to find the raider dead, the lamp still taken, the chest still empty, the door still open and the flare
// still lying where it was dropped. The game shows the start map by its own name.
TEST_F(SampleStartUp, EveryTownMapLeftAndComeBackToKeepsItsChanges)
{
    ASSERT_TRUE(sample_copy(dir.path()));
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    ASSERT_EQ(map_init(), 0);
    FakeClock clock(5000);
    auto load = [](const char* map) {
        char name[32];
        std::snprintf(name, sizeof(name), "%s", map);
        return map_load(name);
    };
    auto find = test::find_object;
    auto by_id = test::find_object_by_id;
    auto lying = [&](int pid) { return find([pid](Object* o) { return o->pid == pid && o->owner == nullptr && o->tile != -1; }); };

    ASSERT_EQ(load("S13ENT.MAP"), 0);
    EXPECT_EQ(map_get_index_number(), sample::SAMPLE_START_INDEX);
    EXPECT_STREQ(map_get_short_name(map_get_index_number()), "S13ENT.MAP");
    Object* raider = by_id(test::WORLD_RAIDER_ID);
    Object* chest = by_id(test::WORLD_CHEST_ID);
    Object* door = by_id(test::WORLD_DOOR_ID);
    Object* lamp = lying(test::WORLD_LAMP_PID);
    ASSERT_NE(raider, nullptr);
    ASSERT_NE(chest, nullptr);
    ASSERT_NE(door, nullptr);
    ASSERT_NE(lamp, nullptr);
    critter_kill(raider, -1, false);
    ASSERT_EQ(obj_pickup(obj_dude, lamp), 0);
    ASSERT_GT(chest->inventory.length, 0);
    item_move_all(chest, obj_dude);
    ASSERT_EQ(obj_open(door), 0);
    for (int passes = 0; anim_busy(door) && passes < 100; passes++) {
        clock.advance(100);
        object_animate();
    }
    ASSERT_TRUE(obj_is_open(door));

    ASSERT_EQ(load("TOWER.MAP"), 0);
    EXPECT_EQ(map_get_index_number(), sample::SAMPLE_TOWER_INDEX);
    Object* flare = inven_pid_is_carried_ptr(obj_dude, test::WORLD_FLARE_PID);
    if (flare == nullptr) {
        ASSERT_EQ(obj_pid_new(&flare, test::WORLD_FLARE_PID), 0);
        obj_disconnect(flare, nullptr);
        ASSERT_EQ(item_add_force(obj_dude, flare, 1), 0);
    }
    ASSERT_EQ(obj_drop(obj_dude, flare), 0);
    const int flare_tile = obj_dude->tile;

    ASSERT_EQ(load("S13ENT.MAP"), 0);
    EXPECT_EQ(map_get_index_number(), sample::SAMPLE_START_INDEX);
    raider = by_id(test::WORLD_RAIDER_ID);
    ASSERT_NE(raider, nullptr);
    EXPECT_TRUE(critter_is_dead(raider));
    EXPECT_EQ(lying(test::WORLD_LAMP_PID), nullptr) << "the lamp was taken";
    chest = by_id(test::WORLD_CHEST_ID);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->inventory.length, 0);
    door = by_id(test::WORLD_DOOR_ID);
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(obj_is_open(door));

    ASSERT_EQ(load("TOWER.MAP"), 0);
    flare = lying(test::WORLD_FLARE_PID);
    ASSERT_NE(flare, nullptr);
    EXPECT_EQ(flare->tile, flare_tile);

    map_exit();
    EXPECT_TRUE(game_exit());
    text_remove_manager(100);
}

// Each item with a prototype of its own lies on the ground in a picture of its own, and so does what the map
// places: money dropped from the chest must not look like the sword. Each lies flat, as what the map places.
TEST_F(SampleStartUp, EveryItemLiesOnTheGroundInItsOwnPicture)
{
    ASSERT_TRUE(sample_copy(dir.path()));
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    char name[] = "S13ENT.MAP";
    ASSERT_EQ(map_load(name), 0);
    std::map<int, int> pictures;
    for (int pid : {test::WORLD_LAMP_PID, 0x0000002, test::WORLD_PISTOL_PID, test::WORLD_BULLETS_PID,
             test::WORLD_VEST_PID, test::WORLD_TONIC_PID, test::WORLD_MONEY_PID, test::WORLD_FLARE_PID,
             test::WORLD_UNLIT_FLARE_PID}) {
        Proto* proto = nullptr;
        ASSERT_EQ(proto_ptr(pid, &proto), 0) << pid;
        int fid = proto->item.fid;
        EXPECT_EQ(fid_type(fid), OBJ_TYPE_ITEM) << pid;
        auto [at, fresh] = pictures.emplace(fid, pid);
        EXPECT_TRUE(fresh) << pid << " lies in the picture of " << at->second;
        CacheEntry* key = nullptr;
        EXPECT_NE(art_ptr_lock(fid, &key), nullptr) << pid;
        if (key != nullptr) {
            art_ptr_unlock(key);
        }
        // Carried things lie flat, under whoever stands on them; the chest stands upright as furniture does.
        EXPECT_EQ((proto->item.flags & OBJECT_FLAT) != 0, pid != 0x0000002) << pid;
    }
    Object* chest = nullptr;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        chest = object->id == test::WORLD_CHEST_ID ? object : chest;
    }
    ASSERT_NE(chest, nullptr);
    ASSERT_GT(chest->inventory.length, 0);
    for (int i = 0; i < chest->inventory.length; i++) {
        Object* item = chest->inventory.items[i].item;
        Proto* proto = nullptr;
        ASSERT_EQ(proto_ptr(item->pid, &proto), 0);
        EXPECT_EQ(item->fid, proto->item.fid) << item->pid;
        EXPECT_NE(item->flags & OBJECT_FLAT, 0) << item->pid;
    }
    EXPECT_TRUE(game_exit());
    text_remove_manager(100);
}

// Whether a letter of the sample alphabet (cells of one pixel) stands anywhere in the pixels: its ink cells of
// one colour, the rest of its box and the ring round the box free of that colour, as written text leaves it.
bool shows_a_letter(const unsigned char* pixels, int width, int height)
{
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[y * width + x]; };
    for (char letter = 'A'; letter <= 'Z'; letter++) {
        for (int top = 0; top + sample::kGlyphRows <= height; top++) {
            for (int left = 0; left + sample::kGlyphColumns <= width; left++) {
                int ink = -1;
                bool match = true;
                for (int row = -1; row <= sample::kGlyphRows && match; row++) {
                    for (int col = -1; col <= sample::kGlyphColumns && match; col++) {
                        bool inside = row >= 0 && col >= 0 && row < sample::kGlyphRows && col < sample::kGlyphColumns;
                        if (inside && sample::sample_glyph_ink(static_cast<unsigned char>(letter), col, row)) {
                            int color = at(left + col, top + row);
                            ink = ink == -1 ? color : ink;
                            match = color != 0 && color == ink;
                        }
                    }
                }
                for (int row = -1; row <= sample::kGlyphRows && match; row++) {
                    for (int col = -1; col <= sample::kGlyphColumns && match; col++) {
                        bool inside = row >= 0 && col >= 0 && row < sample::kGlyphRows && col < sample::kGlyphColumns;
                        if (!inside || !sample::sample_glyph_ink(static_cast<unsigned char>(letter), col, row)) {
                            match = at(left + col, top + row) != ink;
                        }
                    }
                }
                if (match) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The party's plate on the world map is also every known entrance's plate on a town map: it says nothing, and
// above all not "YOU" at every entrance.
TEST_F(SampleStartUp, TheEntrancePlatesOfTheTownMapsCarryNoWords)
{
    ASSERT_TRUE(sample_copy(dir.path()));
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    for (int index : {168, 223}) {
        CacheEntry* key = nullptr;
        Art* art = art_ptr_lock(art_id(OBJ_TYPE_INTERFACE, index, 0, 0, 0), &key);
        ASSERT_NE(art, nullptr) << index;
        int width = art_frame_width(art, 0, 0);
        int height = art_frame_length(art, 0, 0);
        EXPECT_EQ(width, 25) << index;
        EXPECT_EQ(height, 13) << index;
        EXPECT_FALSE(shows_a_letter(art_frame_data(art, 0, 0), width, height)) << index;
        art_ptr_unlock(key);
    }
    // The finder finds the word the plates used to carry.
    sample::Picture word(25, 13, 40);
    word.text(5, 4, "YOU", 1, sample::grey(2));
    EXPECT_TRUE(shows_a_letter(word.pixels.data(), word.width, word.height));
    EXPECT_TRUE(game_exit());
    text_remove_manager(100);
}

TEST_F(SampleStartUp, ThePlayersRecordCarriesAWeaponAmmunitionADrugAndMoney)
{
    ASSERT_TRUE(sample_copy(dir.path()));
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    char name[] = "test.map";
    ASSERT_EQ(map_load(name), 0);
    std::vector<uint8_t> record = test::sample_player_record();
    DB_FILE* out = db_fopen("player.dat", "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(db_fwrite(record.data(), 1, record.size(), out), record.size());
    db_fclose(out);
    DB_FILE* in = db_fopen("player.dat", "rb");
    ASSERT_EQ(obj_load_dude(in), 0);
    db_fclose(in);

    Object* pistol = inven_right_hand(obj_dude);
    ASSERT_NE(pistol, nullptr);
    EXPECT_STREQ(item_name(pistol), "Pistol");
    EXPECT_EQ(item_w_curr_ammo(pistol), 12);
    Object* bullets = inven_find_type(obj_dude, ITEM_TYPE_AMMO, nullptr);
    ASSERT_NE(bullets, nullptr);
    EXPECT_EQ(item_w_can_reload(pistol, bullets), 1);
    EXPECT_EQ(inven_pid_quantity_carried(obj_dude, test::WORLD_TONIC_PID), 2);
    EXPECT_EQ(item_caps_total(obj_dude), 25);
    // The tonic heals the player as its texts say, a wounded one by its few hit points and a hale one not past
    // the most, and nothing else.
    const int most = stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS);
    const int strength = stat_level(obj_dude, STAT_STRENGTH);
    ASSERT_GT(most, 10);
    critter_adjust_hits(obj_dude, most - 10 - critter_get_hits(obj_dude));
    EXPECT_EQ(item_d_take_drug(obj_dude, inven_pid_is_carried_ptr(obj_dude, test::WORLD_TONIC_PID)), 1);
    EXPECT_EQ(critter_get_hits(obj_dude), most - 10 + test::WORLD_TONIC_HEALS);
    critter_adjust_hits(obj_dude, most);
    EXPECT_EQ(item_d_take_drug(obj_dude, inven_pid_is_carried_ptr(obj_dude, test::WORLD_TONIC_PID)), 1);
    EXPECT_EQ(critter_get_hits(obj_dude), most);
    EXPECT_EQ(stat_level(obj_dude, STAT_STRENGTH), strength);

    // The set has the player's art for taking the pistol out: it goes into the other hand, the bar's active
    // one, with its take-out sequence, which is cut short here and leaves no sequence open.
    EXPECT_EQ(inven_wield(obj_dude, pistol, 0), 0);
    EXPECT_NE(pistol->flags & OBJECT_IN_LEFT_HAND, 0u);
    register_clear(obj_dude);
    ASSERT_EQ(register_begin(ANIMATION_REQUEST_RESERVED), 0);
    ASSERT_EQ(register_end(), 0);
    // The vest is worn.
    Object* vest = nullptr;
    ASSERT_EQ(obj_pid_new(&vest, test::WORLD_VEST_PID), 0);
    obj_disconnect(vest, nullptr);
    ASSERT_EQ(item_add_force(obj_dude, vest, 1), 0);
    EXPECT_EQ(inven_wield(obj_dude, vest, 1), 0);
    EXPECT_EQ(inven_worn(obj_dude), vest);
    // A lit flare in a hand lights the player at least as far as the flare; another item in that hand
    // gives the player its own light back.
    ASSERT_EQ(obj_dude->lightDistance, 4);
    Object* flare = nullptr;
    ASSERT_EQ(obj_pid_new(&flare, test::WORLD_FLARE_PID), 0);
    obj_disconnect(flare, nullptr);
    ASSERT_EQ(flare->lightDistance, 8);
    ASSERT_EQ(item_add_force(obj_dude, flare, 1), 0);
    EXPECT_EQ(inven_wield(obj_dude, flare, 0), 0);
    EXPECT_EQ(inven_left_hand(obj_dude), flare);
    EXPECT_EQ(obj_dude->lightDistance, 8);
    EXPECT_EQ(obj_dude->lightIntensity, 0x10000);
    Object* tonic = inven_pid_is_carried_ptr(obj_dude, test::WORLD_TONIC_PID);
    EXPECT_EQ(inven_wield(obj_dude, tonic, 0), 0);
    EXPECT_EQ(inven_left_hand(obj_dude), tonic);
    EXPECT_EQ(flare->flags & OBJECT_IN_LEFT_HAND, 0u);
    EXPECT_EQ(obj_dude->lightDistance, 4);
    EXPECT_EQ(obj_dude->lightIntensity, 0x10000);
    // Out of the hand that the bar does not have active: the mark goes and no sequence is needed.
    EXPECT_EQ(inven_unwield(obj_dude, 0), 0);
    EXPECT_EQ(inven_left_hand(obj_dude), nullptr);

    EXPECT_TRUE(game_exit());
    text_remove_manager(100);
}

TEST_F(SampleStartUp, StartsWithTheAiPacketsAndTaunts)
{
    ASSERT_TRUE(sample_copy(dir.path()));
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    ASSERT_EQ(combat_ai_num(), 3);
    EXPECT_STREQ(combat_ai_name(0), "Guard");
    EXPECT_STREQ(combat_ai_name(1), "Companion");
    // The raider's own packet never runs away for want of hit points.
    EXPECT_STREQ(combat_ai_name(2), "Raider");
    EXPECT_EQ(cap[2].min_hp, 0);
    EXPECT_EQ(cap[0].hurt_too_much, 0x3C);
    EXPECT_EQ(cap[1].hurt_too_much, 0x4C);
    // What critters call out over their heads in a fight reads as words, not as the message's number.
    for (int num = cap[0].run_start; num <= cap[0].last_msg; num++) {
        MessageListItem item;
        item.num = num;
        ASSERT_TRUE(message_search(&ai_message_file, &item)) << num;
        EXPECT_EQ(std::string(item.text).find_first_of("0123456789"), std::string::npos) << num << " " << item.text;
    }
    EXPECT_TRUE(game_exit());
    EXPECT_EQ(combat_ai_num(), 0);
    text_remove_manager(100);
}

TEST_F(SampleStartUp, TheWorldMapTablesLeadHomeToTheStartMap)
{
    ASSERT_TRUE(sample_copy(dir.path()));
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    wmap_tables_reset();
    ASSERT_EQ(wmap_tables_load(), 0);
    EXPECT_STREQ(wmap_tables()->hotspots[0][0].name, "S13ENT.MAP");
    EXPECT_STREQ(wmap_tables()->music[35], "wind2");
    wmap_tables_reset();
    EXPECT_TRUE(game_exit());
    text_remove_manager(100);
}

// Every exit grid of the set leads out to the world map or into a map of the town the party stands in when it
// walks onto the grid, wherever it came in from: a town's entrances, the encounters, a new game's start map and
// the maps grids lead to. A grid into another town's map would walk the party there unseen, days passing.
TEST_F(SampleStartUp, EveryGridLeadsToTheWorldMapOrStaysInTheTownThePartyIsIn)
{
    ASSERT_TRUE(sample_copy(dir.path()));
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    wmap_tables_reset();
    ASSERT_EQ(wmap_tables_load(), 0);
    // The map list names the grids' maps.
    ASSERT_EQ(map_init(), 0);
    const WorldTables& tables = *wmap_tables();
    // A map and the town of the party's place while it is there (-1: open country).
    std::set<std::pair<std::string, int>> todo = {{"S13ENT.MAP", 0}};
    const int crater_towns[TOWN_ROWS - TOWN_COUNT] = {11, 8, 7};
    for (int row = 0; row < TOWN_ROWS; row++) {
        for (const TownHotSpot& spot : tables.hotspots[row]) {
            if (spot.x != 0 && spot.y != 0) {
                todo.insert({spot.name, row < TOWN_COUNT ? row : crater_towns[row - TOWN_COUNT]});
            }
        }
    }
    for (const auto& name : tables.special) {
        todo.insert({name, -1});
    }
    for (const auto& row : tables.rand) {
        for (const auto& name : row) {
            if (name[0] != '\0') {
                todo.insert({name, -1});
            }
        }
    }
    // The maps the grids of each map lead to, read once a map.
    std::map<std::string, std::vector<int>> grids;
    std::set<std::pair<std::string, int>> done;
    std::string faults;
    while (!todo.empty()) {
        std::pair<std::string, int> place = *todo.begin();
        todo.erase(todo.begin());
        if (!done.insert(place).second) {
            continue;
        }
        if (grids.count(place.first) == 0) {
            char name[32];
            std::snprintf(name, sizeof(name), "%s", place.first.c_str());
            ASSERT_EQ(map_load(name), 0) << place.first;
            std::vector<int>& maps = grids[place.first];
            for (int elevation = 0; elevation < 3; elevation++) {
                for (Object* object = obj_find_first_at(elevation); object != nullptr; object = obj_find_next_at()) {
                    // A grid to map 0 leaves for the world map.
                    if (obj_pid_is_exit_grid(object->pid) && object->data.exitGrid.map > 0) {
                        maps.push_back(object->data.exitGrid.map);
                    }
                }
            }
        }
        for (int map : grids[place.first]) {
            char next[32];
            ASSERT_EQ(map_get_name_idx(next, map), 0) << place.first << " leads to map " << map;
            int town = xlate_mapidx_to_town(map);
            if (town != place.second) {
                faults += place.first + " (town " + std::to_string(place.second) + ") leads to " + next + " (town "
                    + std::to_string(town) + ")\n";
            }
            todo.insert({next, town});
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
    EXPECT_TRUE(done.count({"TOWER.MAP", 0})) << "the start map's grid leads to the tower";
    map_exit();
    wmap_tables_reset();
    EXPECT_TRUE(game_exit());
    text_remove_manager(100);
}

// The start map's companion, upstairs in the house.
TEST_F(SampleStartUp, TheCompanionJoinsAndComesBackFromASaveWithItsSword)
{
    ASSERT_TRUE(sample_copy(dir.path()));
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    char name[] = "s13ent.map";
    ASSERT_EQ(map_load(name), 0);
    auto find = [](int id) {
        for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
            if (object->id == id)
                return object;
        }
        return static_cast<Object*>(nullptr);
    };
    Object* companion = find(test::WORLD_COMPANION_ID);
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(companion->data.critter.combat.aiPacket, 1);
    EXPECT_STREQ(combat_ai_name(companion->data.critter.combat.aiPacket), "Companion");
    ASSERT_EQ(partyMemberAdd(companion), 0);
    EXPECT_EQ(companion->id, 18003);
    EXPECT_EQ(getPartyMemberCount(), 2);

    // A saved game: the map with the party in it, then the party block.
    ASSERT_EQ(partyMemberPrepSave(), 0);
    DB_FILE* out = db_fopen("party.map", "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(map_save_file(out), 0);
    db_fclose(out);
    out = db_fopen("party.sav", "wb");
    ASSERT_EQ(partyMemberSave(out), 0);
    db_fclose(out);
    ASSERT_EQ(partyMemberUnPrepSave(), 0);

    // Loading it: the party starts over, the saved map comes back, the block finds the companion.
    partyMemberClear();
    EXPECT_FALSE(isPartyMember(companion));
    DB_FILE* in = db_fopen("party.map", "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(map_load_file(in), 0);
    db_fclose(in);
    in = db_fopen("party.sav", "rb");
    ASSERT_EQ(partyMemberLoad(in), 0);
    db_fclose(in);
    ASSERT_EQ(partyMemberCount, 2);
    Object* back = obj_from_handle(partyMemberList[1].object);
    EXPECT_EQ(back, find(18003));
    EXPECT_EQ(back->pid, 0x1000003);
    EXPECT_EQ(back->flags & 0x404u, 0x404u);
    ASSERT_EQ(back->inventory.length, 1);
    EXPECT_EQ(back->inventory.items[0].item->id, test::WORLD_COMPANION_SWORD_ID);
    EXPECT_EQ(back->inventory.items[0].item->pid, 0x0000001);

    partyMemberClear();
    EXPECT_TRUE(game_exit());
    text_remove_manager(100);
}

TEST_F(SampleStartUp, ScriptPicturesShowInAManagedWindow)
{
    ASSERT_TRUE(sample_copy(dir.path()));
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    ASSERT_EQ(createWindow("sample", 0, 0, 240, 120, 0, 0), 0);
    ASSERT_EQ(selectWindow("sample"), 0);
    auto mapped = [](int r, int g, int b) { return colorTable[(r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)]; };

    EXPECT_EQ(windowDisplay("art\\intrface\\script.pcx", 0, 0, 240, 120), 1);
    unsigned char* buf = windowGetBuffer();
    EXPECT_EQ(buf[0], mapped(200, 120, 40));        // the edge band
    EXPECT_EQ(buf[50 * 240 + 5], mapped(24, 40, 72)); // the background
    EXPECT_EQ(buf[50 * 240 + 220], 0);              // right of the picture: untouched

    int w = 0;
    int h = 0;
    unsigned char* frame = loadDataFile("art\\intrface\\frame3x3.pcx", &w, &h);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(w, 24);
    fillBuf3x3(frame, w, h, buf, 240, 120);
    myfree(frame, __FILE__, __LINE__);
    EXPECT_EQ(buf[0], mapped(250, 200, 80));                  // top left corner
    EXPECT_EQ(buf[119 * 240 + 239], mapped(250, 200, 80));    // bottom right corner
    EXPECT_EQ(buf[0 * 240 + 100], mapped(200, 120, 40));      // top edge
    EXPECT_EQ(buf[60 * 240 + 120], mapped(24, 40, 72));       // centre

    EXPECT_TRUE(game_exit());
    text_remove_manager(100);
}

TEST(SampleAlphabet, EveryCharacterHasAShapeOfItsOwn)
{
    // A mistyped cell row draws the fallback box, which then matches another character (or the box).
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:!?-+'\"()/=_*%<>[]";
    std::set<std::vector<bool>> shapes;
    std::vector<bool> box;
    for (int row = 0; row < sample::kGlyphRows; row++) {
        for (int col = 0; col < sample::kGlyphColumns; col++) {
            box.push_back(sample::sample_glyph_ink(0x7F, col, row));
        }
    }
    for (char c : alphabet) {
        std::vector<bool> shape;
        for (int row = 0; row < sample::kGlyphRows; row++) {
            for (int col = 0; col < sample::kGlyphColumns; col++) {
                shape.push_back(sample::sample_glyph_ink(static_cast<unsigned char>(c), col, row));
            }
        }
        EXPECT_TRUE(shapes.insert(shape).second) << c;
        if (c != '0') {
            EXPECT_NE(shape, box) << c;
        }
        EXPECT_EQ(sample::sample_glyph_ink(static_cast<unsigned char>(std::tolower(c)), 1, 2),
                  sample::sample_glyph_ink(static_cast<unsigned char>(c), 1, 2));
    }
}

} // namespace
