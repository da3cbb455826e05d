// Seeds of the fuzz targets built with the file writers: `fuzz_seeds DIR` writes them under DIR (the
// corpus directory, one folder per target); `fuzz_seeds --check DIR` fails when a seed there differs.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/skill.h"
#include "game/screens/automap.h"
#include "game/screens/editor.h"
#include "game/screens/worldmap_data.h"
#include "game/scripts/scripts.h"
#include "game/shell/loadsave.h"
#include "game/shell/options.h"
#include "game/sound/gmovie.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "plib/db/db.h"
#include "plib/vxw/vcr.h"
#include "int/intextra.h"
#include "sample_data/sample_set.h"
#include "support/game_ops.h"
#include "support/aaf_writer.h"
#include "support/acm_writer.h"
#include "support/ai_writer.h"
#include "support/archive_writer.h"
#include "support/art_writer.h"
#include "support/assoc_writer.h"
#include "support/automap_writer.h"
#include "support/bytes.h"
#include "support/config_writer.h"
#include "support/font_writer.h"
#include "support/lip_writer.h"
#include "support/map_writer.h"
#include "support/message_writer.h"
#include "support/mve_writer.h"
#include "support/object_world.h"
#include "support/palette_writer.h"
#include "support/pcx_writer.h"
#include "support/proto_writer.h"
#include "support/queue_fuzz_world.h"
#include "support/queue_writer.h"
#include "support/rules_writer.h"
#include "support/sample_world.h"
#include "support/save_writer.h"
#include "support/scratch.h"
#include "support/script_asm.h"
#include "support/script_writer.h"
#include "support/shell_sample.h"
#include "support/vcr_writer.h"
#include "support/worldmap_writer.h"

using namespace drovane;
using namespace drovane::test;

namespace {

struct Seed {
    std::string path;
    std::vector<uint8_t> bytes;
};

// A block of every record size: a spatial trigger, a timed script, two item scripts and enough critter
// scripts for a second extent. A saved copy gives the critters slices of the map's local variables.
std::vector<uint8_t> mixed_block(bool savedCopy)
{
    std::vector<ScriptRec> lists[5];
    ScriptRec spatial;
    spatial.sid = 0x1000002;
    spatial.builtTile = builtTileCreate(20100, 1);
    spatial.radius = 2;
    spatial.index = 2;
    lists[1].push_back(spatial);
    ScriptRec timed;
    timed.sid = 0x2000000;
    timed.builtTile = 1234;
    timed.howMuch = 9;
    lists[2].push_back(timed);
    for (int i = 0; i < 2; i++) {
        ScriptRec item;
        item.sid = 0x3000000 | (i + 1);
        item.index = 3 + i;
        item.ownerId = 50 + i;
        lists[3].push_back(item);
    }
    for (int i = 0; i < 17; i++) {
        ScriptRec critter;
        critter.sid = 0x4000000 | (i + 1);
        critter.ownerId = 100 + i;
        critter.actionNum = i;
        if (savedCopy && i < 4) {
            critter.localVarsOffset = 2 * i;
            critter.localVarsCount = 2;
        }
        lists[4].push_back(critter);
    }
    // The first byte picks a game map (even) or a saved copy (odd).
    std::vector<uint8_t> out{static_cast<uint8_t>(savedCopy ? 1 : 0)};
    std::vector<uint8_t> block = script_block_bytes(lists);
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

// A section of a saved game as the game's own writer stores it, written through a save stream into a scratch
// patch directory; the first byte picks the section in its fuzz target.
std::vector<uint8_t> written_section(uint8_t section, int (*save)(DB_FILE* stream))
{
    static ScratchDir* scratch = nullptr;
    if (scratch == nullptr) {
        scratch = new ScratchDir();
        if (db_init(nullptr, nullptr, scratch->path().c_str(), 0) == DB_INVALID) {
            return {section};
        }
    }
    DB_FILE* stream = db_fopen_save("SECTION.DAT", "wb");
    if (stream == nullptr || save(stream) == -1) {
        db_fclose(stream);
        return {section};
    }
    db_fcommit(stream);
    std::vector<uint8_t> out{section};
    std::vector<uint8_t> bytes = read_file(scratch->join("SECTION.DAT"));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

std::vector<uint8_t> section_words(uint8_t section, const std::vector<int>& words)
{
    std::vector<uint8_t> out{section};
    for (int word : words) {
        put_be32(out, static_cast<uint32_t>(word));
    }
    return out;
}

void add_save_section_seeds(std::vector<Seed>& out)
{
    // The player: not sneaking, then the critter block of a character with some skill points.
    CritterNumbers numbers;
    numbers.primaries = {6, 7, 5, 4, 8, 6, 3};
    numbers.skills[3] = 20;
    std::vector<int> player{0};
    for (int word : critter_block(numbers)) {
        player.push_back(word);
    }
    out.push_back({"save_sections_fuzz/critter.dat", section_words(0, player)});
    // Every base statistic at its highest, then at its lowest, with no skill points: both are taken.
    for (bool high : {true, false}) {
        std::vector<int> edge = player;
        std::array<StatLimits, 35> limits = stat_base_limits();
        for (size_t stat = 0; stat < limits.size(); stat++) {
            edge[2 + stat] = high ? limits[stat].high : limits[stat].low;
        }
        std::fill(edge.begin() + 2 + 2 * 35, edge.begin() + 2 + 2 * 35 + 18, 0);
        out.push_back({high ? "save_sections_fuzz/critter_highest.dat" : "save_sections_fuzz/critter_lowest.dat",
            section_words(0, edge)});
    }
    out.push_back(
        {"save_sections_fuzz/kill_counts.dat", section_words(1, {0, 3, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0})});
    out.push_back({"save_sections_fuzz/roll.dat", {2}});
    combat_state = 0;
    out.push_back({"save_sections_fuzz/combat_over.dat", written_section(3, combat_save)});
    // A combat on the sample map's first elevation: the player and its critters in the map's order, with the
    // combat numbers the map gives them (none).
    test::MapSpec map = sample_world_scripted_spec(true);
    std::vector<int> cids{-1};
    std::vector<int> ids;
    for (const ObjSpec& object : map.objects[0]) {
        if (object.pid >> 24 == 1) {
            cids.push_back(object.cid);
            ids.push_back(object.id);
        }
    }
    int total = static_cast<int>(cids.size());
    std::vector<int> combat{static_cast<int>(COMBAT_STATE_RUNNING), 1, 0, 25, total, 0, total, -1};
    combat.insert(combat.end(), cids.begin(), cids.end());
    out.push_back({"save_sections_fuzz/combat_running.dat", section_words(3, combat)});
    out.push_back({"save_sections_fuzz/combat_ai.dat", {4}});
    out.push_back({"save_sections_fuzz/item.dat", {5}});
    out.push_back({"save_sections_fuzz/automap.dat", section_words(6, {3})});
    // The preferences a player might choose: hard, full violence, subtitles, a slower text delay, quiet music.
    preferences = {2, 1, 3, 2, 1, 1, 1, 0, 0, 1, 1, 25, 4.5, 22281, 8000, 22281, 22281, 1.2, 1.5, 1};
    out.push_back({"save_sections_fuzz/options.dat", written_section(7, save_options)});
    // The three floats not numbers (of either sign), then beyond every number.
    preferences.text_delay = std::numeric_limits<double>::quiet_NaN();
    preferences.gamma_value = -std::numeric_limits<double>::quiet_NaN();
    preferences.mouse_sens = std::numeric_limits<double>::quiet_NaN();
    out.push_back({"save_sections_fuzz/options_not_numbers.dat", written_section(7, save_options)});
    preferences.text_delay = std::numeric_limits<double>::infinity();
    preferences.gamma_value = -std::numeric_limits<double>::infinity();
    preferences.mouse_sens = std::numeric_limits<double>::infinity();
    out.push_back({"save_sections_fuzz/options_infinite.dat", written_section(7, save_options)});
    // Every value its own and off its default, the four volumes among them: one handed on in another's place
    // shows at once.
    preferences = {0, 2, 1, 0, 0, 0, 0, 1, 1, 1, 0, 37, 2.5, 1111, 9999, 17777, 25555, 1.1, 1.25, 1};
    out.push_back({"save_sections_fuzz/options_each_its_own.dat", written_section(7, save_options)});
    editor_reset();
    out.push_back({"save_sections_fuzz/editor.dat", written_section(8, editor_save)});
    init_world_map();
    out.push_back({"save_sections_fuzz/world_map.dat", written_section(9, save_world_map)});
    out.push_back({"save_sections_fuzz/wristal.dat", {10}});
    out.push_back({"save_sections_fuzz/movies.dat", written_section(11, gmovie_save)});
    out.push_back({"save_sections_fuzz/skill_use.dat", written_section(12, skill_use_slot_save)});
    // The player alone, then with the map's first critter.
    out.push_back({"save_sections_fuzz/party_alone.dat", section_words(13, {1, 20000})});
    if (!ids.empty()) {
        out.push_back({"save_sections_fuzz/party_two.dat", section_words(13, {2, 20003, ids[0]})});
    }
    // Enabled, shown, the right hand, no end-of-turn window.
    out.push_back({"save_sections_fuzz/interface.dat", section_words(14, {1, 0, 1, 0})});
    // The player's combat number: none, and one a combat gave.
    out.push_back({"save_sections_fuzz/dude_cid_none.dat", section_words(15, {-1})});
    out.push_back({"save_sections_fuzz/dude_cid.dat", section_words(15, {3})});
    // Map lists over the target's slot (the start map's copy, a fresh automap database): the copy alone, the
    // copy named twice in other cases, and a name that climbs out of the slot.
    auto map_list = [](const std::vector<std::string>& names) {
        std::vector<uint8_t> list{16};
        put_be32(list, static_cast<uint32_t>(names.size()));
        for (const std::string& name : names) {
            list.insert(list.end(), name.begin(), name.end() + 1);
        }
        put_be32(list, static_cast<uint32_t>(automap_db_bytes().size()));
        return list;
    };
    out.push_back({"save_sections_fuzz/map_list.dat", map_list({"S13ENT.SAV"})});
    out.push_back({"save_sections_fuzz/map_list_twice.dat", map_list({"s13ent.sav", "S13ENT.Sav"})});
    out.push_back({"save_sections_fuzz/map_list_climbs.dat", map_list({"..\\S13ENT.SAV"})});
}

// The sample set's effects through the effect cache: the cache's size above 256 KB, the two paddings, the steps
// (a byte picking the step, one picking the handle, then the step's own), then three effects, the first two after
// their 16-bit lengths.
void add_sfx_cache_seeds(std::vector<Seed>& out)
{
    enum { OPEN = 0, CLOSE = 1, READ = 2, SEEK = 3, FLUSH = 4, WRITE = 5, TAG = 6, READ_TO_END = 7 };
    enum { FROM_START = 0, FROM_HERE = 1, FROM_END = 2 };
    enum { FIRST_BYTE = 0, END = 1, HERE = 2 };
    auto read = [](int handle, int count) {
        return std::vector<uint8_t>{READ, static_cast<uint8_t>(handle + 1), static_cast<uint8_t>(count),
            static_cast<uint8_t>(count >> 8)};
    };
    auto seek = [](int handle, int whence, int16_t offset) {
        return std::vector<uint8_t>{SEEK, static_cast<uint8_t>(handle + 1), static_cast<uint8_t>(whence), 0,
            static_cast<uint8_t>(offset), static_cast<uint8_t>(static_cast<uint16_t>(offset) >> 8)};
    };
    // A seek to an edge of the effect and a byte or two either side (-2 to 2), counted from `whence`.
    auto seek_edge = [](int handle, int whence, int edge, int by) {
        return std::vector<uint8_t>{SEEK, static_cast<uint8_t>(handle + 1), static_cast<uint8_t>(whence), 6,
            static_cast<uint8_t>(edge << 4 | (by + 2)), 0};
    };
    auto read_to_end = [](int handle, int by) {
        return std::vector<uint8_t>{READ_TO_END, static_cast<uint8_t>(handle + 1), static_cast<uint8_t>(by + 2)};
    };
    // Pieces of uneven length, from the end, back from the current place, forward from the start; the same
    // effect by another case, both padded effects, a fifth open, the list's tags, a flush; every handle closed.
    std::vector<std::vector<uint8_t>> steps{{OPEN, 0, 0}, read(0, 100), read(0, 1000), read(0, 4095),
        seek(0, FROM_END, -200), read(0, 4096), seek(0, FROM_HERE, -3000), read(0, 777), seek(0, FROM_START, 500),
        read(0, 5000), {OPEN, 0, 2}, read(1, 2000), {OPEN, 0, 3}, read(2, 2001), {OPEN, 0, 1}, {OPEN, 0, 0},
        seek(3, FROM_END, 0), read(3, 10), {TAG, 0, 2}, {TAG, 0, 6}, {TAG, 0, 8}, {TAG, 0, 0xFE}, {WRITE, 1},
        {FLUSH, 0}, {CLOSE, 1}, {CLOSE, 2}, {CLOSE, 3}, {CLOSE, 4}, {CLOSE, 1}};
    // The edges of an effect and of the padded one after it: onto the first byte from the end and from here,
    // the last byte, the end and one past it, and reads that stop short of the end, at it and past it.
    std::vector<std::vector<uint8_t>> edges{{OPEN, 0, 0}, seek_edge(0, FROM_END, FIRST_BYTE, 0), read(0, 2),
        seek_edge(0, FROM_HERE, FIRST_BYTE, 0), seek_edge(0, FROM_HERE, FIRST_BYTE, -1),
        seek_edge(0, FROM_START, END, -1), read_to_end(0, 0), seek_edge(0, FROM_END, END, -2), read_to_end(0, -1),
        read_to_end(0, 2), seek_edge(0, FROM_START, FIRST_BYTE, 0), seek_edge(0, FROM_HERE, END, 0),
        seek_edge(0, FROM_HERE, END, 1), seek_edge(0, FROM_START, END, 0), read(0, 1),
        {OPEN, 0, 2}, seek_edge(1, FROM_START, END, -1), read_to_end(1, 1), seek_edge(1, FROM_END, FIRST_BYTE, -1),
        seek_edge(1, FROM_END, FIRST_BYTE, 1), read_to_end(1, 0), {CLOSE, 1}, {CLOSE, 2}};
    steps.insert(steps.end(), edges.begin(), edges.end());
    std::vector<uint8_t> script;
    for (const std::vector<uint8_t>& step : steps) {
        script.insert(script.end(), step.begin(), step.end());
    }
    auto files = [](std::vector<uint8_t>& seed, const std::vector<std::vector<uint8_t>>& effects) {
        for (size_t i = 0; i + 1 < effects.size(); i++) {
            seed.push_back(static_cast<uint8_t>(effects[i].size()));
            seed.push_back(static_cast<uint8_t>(effects[i].size() >> 8));
        }
        for (const std::vector<uint8_t>& effect : effects) {
            seed.insert(seed.end(), effect.begin(), effect.end());
        }
    };
    // The smallest cache with two padded effects that fit only one at a time, a larger one that holds all, and
    // a padded effect larger than the cache. Each seed has three different tones.
    const uint8_t sizes[][3] = {{0, 80, 80}, {255, 0, 10}, {16, 200, 0}};
    auto effects = sample::sample_effects();
    for (size_t i = 0; i < 3 && i + 2 < effects.size(); i++) {
        std::vector<uint8_t> seed{sizes[i][0], sizes[i][1], sizes[i][2], static_cast<uint8_t>(script.size())};
        seed.insert(seed.end(), script.begin(), script.end());
        files(seed, {effects[i].second, effects[i + 1].second, effects[i + 2].second});
        std::string name = effects[i].first.substr(0, effects[i].first.find('.'));
        out.push_back({"sfx_cache_fuzz/" + name + ".dat", seed});
    }
    // An effect damaged in its middle: a block of silence, a block whose coding does not exist, then zero bits
    // that read as more silence. Read up to the damage, into it, then from past it, where nothing may read.
    std::vector<uint8_t> damaged = acm_damaged_in_middle();
    std::vector<std::vector<uint8_t>> past{{OPEN, 0, 0}, read(0, 32), read(0, 32), seek(0, 0, 96), read(0, 32),
        seek(0, 0, 0), read(0, 32), {CLOSE, 1}};
    // The smallest cache, no padding, then the steps.
    auto small_seed = [](const std::vector<std::vector<uint8_t>>& steps) {
        std::vector<uint8_t> seed{0, 0, 0, 0};
        for (const std::vector<uint8_t>& step : steps) {
            seed.insert(seed.end(), step.begin(), step.end());
        }
        seed[3] = static_cast<uint8_t>(seed.size() - 4);
        return seed;
    };
    std::vector<uint8_t> seed = small_seed(past);
    files(seed, {damaged, effects[0].second, effects[1].second});
    out.push_back({"sfx_cache_fuzz/damaged_middle.dat", seed});

    // An effect of raw 16-bit codings whose samples have unequal bytes and whose last stored byte holds the top
    // bit of its last sample: reads from odd places, near the start and on the last byte, and one to the end.
    std::vector<int16_t> unequal(16);
    for (size_t i = 0; i < unequal.size(); i++) {
        unequal[i] = static_cast<int16_t>(0x1234 + 0x0111 * i);
    }
    AcmOptions raw;
    raw.coding = 16;
    std::vector<std::vector<uint8_t>> odd{{OPEN, 0, 0}, seek(0, FROM_START, 1), read(0, 7), read_to_end(0, 0),
        seek(0, FROM_HERE, -32), seek(0, FROM_START, 31), read(0, 1), seek(0, FROM_HERE, -32), read(0, 3),
        {OPEN, 0, 2}, seek(1, FROM_START, 1001), read(1, 501), {CLOSE, 1}, {CLOSE, 2}};
    std::vector<uint8_t> oddSeed = small_seed(odd);
    files(oddSeed, {acm_encode(unequal, raw), effects[1].second, effects[2].second});
    out.push_back({"sfx_cache_fuzz/odd_places.dat", oddSeed});
}

// A slot's "SAVE.DAT" for the load screen's scan, after the byte that picks the slot and where it lies.
std::vector<uint8_t> slot_header(uint8_t pick, const SaveHeaderSpec& spec)
{
    std::vector<uint8_t> out{pick};
    std::vector<uint8_t> header = save_header_bytes(spec);
    out.insert(out.end(), header.begin(), header.end());
    return out;
}

void add_slot_list_seeds(std::vector<Seed>& out)
{
    SaveHeaderSpec plain;
    plain.thumbnail = 0x40;
    out.push_back({"save_slot_list_fuzz/first_slot.dat", slot_header(0, plain)});
    // A slot moved aside by a stopped save (".OLD"), the last slot, and a half-written new slot (".NEW").
    out.push_back({"save_slot_list_fuzz/moved_aside.dat", slot_header(13, plain)});
    out.push_back({"save_slot_list_fuzz/half_written.dat", slot_header(29, plain)});
    // Every text filling its field, a month and a time past their ranges, another elevation and map.
    SaveHeaderSpec full;
    full.character = std::string(32, 'N');
    full.description = std::string(30, 'D');
    full.game_month = 13;
    full.game_time = -1;
    full.elevation = 2;
    full.map = 40;
    full.map_name = "TEST.sav";
    out.push_back({"save_slot_list_fuzz/full_fields.dat", slot_header(4, full)});
    // A header cut before its thumbnail ends.
    std::vector<uint8_t> cut = slot_header(0, plain);
    cut.resize(1000);
    out.push_back({"save_slot_list_fuzz/cut.dat", cut});
    // Valid slots whose picture has a pattern and whose dates fill the information box's line: the last month
    // at a time past many days, and a month out of range, which shows the first month's name.
    auto patterned = [](uint8_t pick, const SaveHeaderSpec& spec) {
        std::vector<uint8_t> seed = slot_header(pick, spec);
        for (int i = 0; i < LS_THUMB_SIZE; i++) {
            seed[1 + LS_THUMB_OFFSET + i] = static_cast<uint8_t>(i % LS_THUMB_WIDTH * 7 + i / LS_THUMB_WIDTH);
        }
        return seed;
    };
    SaveHeaderSpec dated;
    dated.game_month = 12;
    dated.game_day = 31;
    dated.game_year = 2241;
    dated.game_time = 863999 + 864000 * 40;
    dated.character = std::string(32, 'C');
    dated.description = std::string(29, 'W');
    out.push_back({"save_slot_list_fuzz/dated.dat", patterned(7, dated)});
    SaveHeaderSpec month_zero = dated;
    month_zero.game_month = 0;
    month_zero.game_time = 36000 * 13 + 600 * 7;
    month_zero.elevation = 1;
    out.push_back({"save_slot_list_fuzz/month_zero.dat", patterned(19, month_zero)});
}

// A saved copy that loads whole in the fuzz targets' object world, every header field, variable and object
// record field its own value, so that a field read or written in another's place shows.
void add_map_seeds(std::vector<Seed>& out)
{
    MapSpec map;
    map.name = "FIELDS.SAV";
    map.savedCopy = true;
    map.enteringTile = 20102;
    map.enteringRotation = 3;
    map.index = 5;
    map.lastVisitTime = 1234;
    map.globals = {4, -5};
    map.locals = {6};
    map.squares[0] = flat_squares(WORLD_TILE_FLOOR);
    map.squares[0][17] = square_word(WORLD_TILE_FLOOR, 2, 0x3, 0x1);
    map.squares[1] = flat_squares(1);
    map.squares[1][9999] = square_word(7, 8);
    ObjSpec tree = ObjSpec()
                       .with_id(21)
                       .with_tile(20305)
                       .with_x(3)
                       .with_y(-2)
                       .with_rotation(2)
                       .with_fid(art_id(OBJ_TYPE_SCENERY, WORLD_SCENERY_TREE, 0, 0, 0))
                       .with_flags(0x10)
                       .with_lightDistance(4)
                       .with_lightIntensity(0x8000)
                       .with_outline(0x2);
    ObjSpec wall = ObjSpec()
                       .with_id(22)
                       .with_tile(20710)
                       .with_frame(0)
                       .with_rotation(4)
                       .with_fid(art_id(OBJ_TYPE_WALL, WORLD_WALL, 0, 0, 0))
                       .with_elevation(1);
    map.objects[0].push_back(tree);
    map.objects[1].push_back(wall);
    out.push_back({"map_load_fuzz/fields.map", map_bytes(map)});
}

// Objects of every kind the update block knows, each field its own value, so that a field read or written in
// another's place shows: a critter carrying a weapon and a container with ammunition, the other item kinds,
// scenery of one, two and no update words, an exit grid still naming its first art, and a wall.
std::vector<ObjSpec> objects_of_every_kind(int first_id, int critter_pid, int weapon_pid, int ammo_pid,
    int misc_pid, int container_pid)
{
    int item_fid = art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
    auto item = [&](int id, int pid, std::vector<int> words) {
        return ObjSpec()
            .with_id(id)
            .with_tile(-1)
            .with_x(id % 5)
            .with_frame(id % 3)
            .with_fid(item_fid)
            .with_pid(pid)
            .with_cid(id + 40)
            .with_scriptIndex(id + 60)
            .with_updateFlags(id + 80)
            .with_typeWords(std::move(words));
    };
    ObjSpec container = item(first_id + 1, container_pid, {})
                            .with_items({{3, item(first_id + 2, ammo_pid, {17})}})
                            .with_capacity(4);
    ObjSpec critter = ObjSpec()
                          .with_id(first_id)
                          .with_tile(20305)
                          .with_x(2)
                          .with_y(-3)
                          .with_sx(4)
                          .with_sy(5)
                          .with_frame(1)
                          .with_rotation(3)
                          .with_fid(art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0))
                          .with_flags(0x20000010)
                          .with_pid(critter_pid)
                          .with_cid(6)
                          .with_lightDistance(2)
                          .with_lightIntensity(0x4000)
                          .with_outline(0x5)
                          .with_scriptIndex(8)
                          .with_updateFlags(9)
                          // Damage last turn, maneuver, action points, results, AI packet, team, who hit it
                          // (a combat identifier no critter has), hit points, radiation, poison.
                          .with_typeWords({11, 12, 13, 14, 15, 16, 77, 18, 19, 20})
                          .with_items({{1, item(first_id + 3, weapon_pid, {7, 23})}, {2, container}});
    ObjSpec misc = item(first_id + 4, misc_pid, {4}).with_tile(20306);
    ObjSpec scenery = ObjSpec()
                          .with_id(first_id + 5)
                          .with_tile(20510)
                          .with_rotation(2)
                          .with_fid(art_id(OBJ_TYPE_SCENERY, WORLD_SCENERY_TREE, 0, 0, 0))
                          .with_flags(0x8)
                          .with_pid(-1)
                          .with_lightDistance(4)
                          .with_lightIntensity(0x8000);
    ObjSpec grid = ObjSpec()
                       .with_id(first_id + 6)
                       .with_tile(20710)
                       .with_fid(art_id(OBJ_TYPE_MISC, WORLD_MISC_EXIT_GRID, 0, 0, 0))
                       .with_pid(PID_EXIT_GRID_FIRST + 2)
                       .with_updateFlags(UNSET_WORD)
                       .with_typeWords(exit_grid_words(0, 12345, 2, 4));
    ObjSpec far_grid = ObjSpec(grid).with_id(first_id + 7).with_tile(20711).with_typeWords(exit_grid_words(3, 5432, 1, 5));
    ObjSpec wall = ObjSpec()
                       .with_id(first_id + 8)
                       .with_tile(20910)
                       .with_frame(0)
                       .with_rotation(4)
                       .with_fid(art_id(OBJ_TYPE_WALL, WORLD_WALL, 0, 0, 0))
                       .with_pid(0x3000004);
    return {critter, misc, scenery, grid, far_grid, wall};
}

void add_object_block_seeds(std::vector<Seed>& out)
{
    // The target's prototypes: items 1 to 7 of item types 0 to 6, critter 0x1000002, scenery 0x2000001 to
    // 0x2000006 of subtypes 0 to 5.
    std::vector<ObjSpec> kinds = objects_of_every_kind(30, 0x1000002, 4, 5, 6, 2);
    // Scenery of two update words and of one, and a key.
    kinds.push_back(ObjSpec()
                        .with_id(50)
                        .with_tile(20320)
                        .with_fid(art_id(OBJ_TYPE_SCENERY, WORLD_SCENERY_TREE, 0, 0, 0))
                        .with_pid(0x2000002)
                        .with_typeWords({21, 22}));
    kinds.push_back(ObjSpec(kinds.back()).with_id(51).with_pid(0x2000004).with_typeWords({24}));
    kinds.push_back(ObjSpec()
                        .with_id(52)
                        .with_tile(20321)
                        .with_fid(art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0))
                        .with_pid(7)
                        .with_typeWords({25}));
    std::vector<ObjSpec> elevations[3];
    for (size_t i = 0; i < kinds.size(); i++) {
        elevations[i % 3].push_back(ObjSpec(kinds[i]).with_elevation(static_cast<int>(i % 3)));
    }
    for (uint8_t pick : {0, 1}) {
        std::vector<uint8_t> seed{pick};
        std::vector<uint8_t> block = object_block_bytes(elevations);
        seed.insert(seed.end(), block.begin(), block.end());
        out.push_back({pick == 0 ? "object_block_fuzz/every_kind_shipped" : "object_block_fuzz/every_kind_saved",
            seed});
    }
    // The player's record: at tile 20302 facing 4, carrying what the critter above carries.
    // Once on the elevation the player stands on (its look kept as the record gives it), once on another.
    ObjSpec dude = ObjSpec(kinds[0]).with_pid(PID_PLAYER).with_tile(20302).with_rotation(4);
    for (uint8_t pick : {2, 3}) {
        std::vector<uint8_t> seed{pick};
        std::vector<uint8_t> record = dude_record_bytes(ObjSpec(dude).with_elevation(pick - 2), 20300);
        seed.insert(seed.end(), record.begin(), record.end());
        out.push_back({pick == 2 ? "object_block_fuzz/player_every_kind" : "object_block_fuzz/player_saved", seed});
    }
    // A player put on the grid at elevation 1 first (bits 2 and 3), then a record off the grid at elevation 0:
    // the move is refused, so the player keeps its tile and elevation and takes the record's offsets, which the
    // load of its record written then clears, while its items keep the record's elevation until that load.
    std::vector<uint8_t> off_grid{3 | 4 | 8};
    std::vector<uint8_t> record = dude_record_bytes(ObjSpec(dude).with_tile(-1).with_x(7), 20300);
    off_grid.insert(off_grid.end(), record.begin(), record.end());
    out.push_back({"object_block_fuzz/player_off_grid", off_grid});
    // A player's record of the exit grid among the kinds, which still names its first art, read on a shipped
    // map: the load moves the art on once, and the record written then holds the moved art.
    std::vector<uint8_t> grid{2};
    std::vector<uint8_t> grid_record = dude_record_bytes(kinds[3], 20300);
    grid.insert(grid.end(), grid_record.begin(), grid_record.end());
    out.push_back({"object_block_fuzz/player_exit_grid", grid});
}

// Small maps without squares, so that a change to the header is a large part of the file: entering values
// at the ends of their ranges, and the objects of every kind on a shipped map and its saved copy.
// Elevations that are blank in one half only. Elevation 1 has blank floors under a roof over the entering square
// (20100 lies in square 50, 50), cut by a column of roofs that stay shown, beside a roof apart from it; some of
// its roofs are hidden in the file. Elevation 2 has floors with their flags under blank roofs, some of them
// flagged. Elevation 0 has a roof over the same square, on another elevation than the player's. The player
// enters under the roof, then on the elevation without roofs.
void add_roof_seeds(std::vector<Seed>& out)
{
    constexpr int HIDDEN = 0x1;
    constexpr int FIXED = 0x2;
    MapSpec map;
    map.name = "ROOFS.MAP";
    map.enteringTile = 20100;
    map.enteringElevation = 1;
    map.enteringRotation = 2;
    map.squares[0] = flat_squares(WORLD_TILE_FLOOR);
    map.squares[1] = flat_squares(1);
    map.squares[2] = flat_squares(WORLD_TILE_FLOOR);
    for (int row = 44; row <= 56; row++) {
        for (int column = 44; column <= 58; column++) {
            int roofFlags = column == 53 ? FIXED : (row + column) % 5 == 0 ? HIDDEN : 0;
            map.squares[1][row * 100 + column] = square_word(1, WORLD_TILE_FLOOR, 0, roofFlags);
            map.squares[0][row * 100 + column] = square_word(WORLD_TILE_FLOOR, WORLD_TILE_FLOOR);
        }
    }
    for (int column = 10; column <= 12; column++)
        map.squares[1][1000 + column] = square_word(1, 2, 0, HIDDEN);
    for (int i = 0; i < 10000; i += 7)
        map.squares[2][i] = square_word(WORLD_TILE_FLOOR, 1, 0x1, i % 2 == 0 ? HIDDEN : 0x4);
    out.push_back({"map_load_fuzz/roof_over_blank_floors.map", map_bytes(map)});
    map.name = "NOROOFS.MAP";
    map.enteringElevation = 2;
    out.push_back({"map_load_fuzz/blank_roofs.map", map_bytes(map)});
}

void add_map_load_seeds(std::vector<Seed>& out)
{
    MapSpec map;
    map.name = "KINDS.MAP";
    map.enteringTile = 20304;
    map.enteringElevation = 2;
    map.enteringRotation = 5;
    map.globals = {3};
    // The target's prototypes: a weapon 0x10; the other items come from no prototype and stay out.
    std::vector<ObjSpec> kinds = objects_of_every_kind(30, 0x1000002, 0x10, 0x10, 0x10, 0x10);
    ObjSpec& critter = kinds[0];
    // The critter carries the weapon alone; a map holds no other item prototype.
    critter.items.resize(1);
    critter.items[0].item.typeWords = weapon_words(7, 23);
    kinds[1].with_typeWords(weapon_words(-1, -1));
    for (size_t i = 0; i < kinds.size(); i++) {
        map.objects[i % 3].push_back(ObjSpec(kinds[i]).with_elevation(static_cast<int>(i % 3)));
    }
    out.push_back({"map_load_fuzz/every_kind.map", map_bytes(map)});
    // Just past the ends: both must be refused.
    MapSpec above = map;
    above.enteringElevation = 3;
    out.push_back({"map_load_fuzz/entering_elevation_3.map", map_bytes(above)});
    MapSpec off = map;
    off.enteringTile = 40000;
    out.push_back({"map_load_fuzz/entering_tile_off_grid.map", map_bytes(off)});
    map.name = "KINDS.SAV";
    map.savedCopy = true;
    map.index = 2;
    map.enteringElevation = 0;
    map.enteringRotation = 0;
    map.enteringTile = 20305;
    out.push_back({"map_load_fuzz/every_kind.sav", map_bytes(map)});
    add_roof_seeds(out);
}

// Variable files: blank and comment lines, a lone '/', a line of blanks, a NUL, a carriage return, values
// beyond the int range, a line longer than a read, and the section line without its colon.
void add_map_vars_seeds(std::vector<Seed>& out)
{
    std::string text = "// before\nMAP_GLOBAL_VARS\nA := 1;\n\n// note\n/ single := 2\n   \nB=  -3 ; x=4\nC\r\n"
                       "D := 99999999999;\nE := -99999999999;\n"
                       + std::string(300, 'L') + "=5\nF := +6\nG:=\n";
    text += std::string("H := 7\0= 8\n", 12);
    text += "I = 9";
    out.push_back({"map_vars_fuzz/rough", std::vector<uint8_t>(text.begin(), text.end())});
}

std::vector<uint8_t> string_bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Message files: every kind of number, fields wrapped over lines, braces inside a text, bad words to mask; a text
// of the longest length and one a character longer; each way a file can be damaged, after an entry it keeps.
void add_message_seeds(std::vector<Seed>& out)
{
    out.push_back({"message_load_fuzz/entries.msg",
        string_bytes(message_text({{"300", "", "descending"}, {"200", "voice_01", "Darn! heck, HeCk. darned xheck"},
                       {"-7", "", "negative"}, {"+", "", "a sign alone"}, {"-", "", "a minus alone"},
                       {"+12", "", "plus twelve"}, {"2147483647", "", "top"}, {"-2147483648", "", "bottom"},
                       {"200", "", "replaced darn"}, {"5", "", "line\nfeeds\r\nand {braces"}, {"6", "", ""}}))});
    std::string longest(1023, 'x');
    longest.insert(500, "\n\r\n");
    out.push_back({"message_load_fuzz/longest.msg",
        string_bytes(message_text({{"1", std::string(1023, 'a'), longest}, {"2", "", "after"}}))});
    out.push_back({"message_load_fuzz/too_long.msg",
        string_bytes(message_text({{"1", "", "kept"}, {"2", "", std::string(1024, 'y')}, {"3", "", "lost"}}))});
    out.push_back({"message_load_fuzz/bad_number.msg",
        string_bytes(message_text({{"1", "", "kept"}, {" 5", "", "blank"}, {"6", "", "lost"}}))});
    out.push_back({"message_load_fuzz/overflow.msg",
        string_bytes(message_text({{"1", "", "kept"}, {"2147483648", "", "too big"}}))});
    out.push_back({"message_load_fuzz/stray_between.msg", string_bytes("{1}{}{kept}\n{2}}{}{lost}\n")});
    out.push_back({"message_load_fuzz/cut_short.msg", string_bytes("{1}{}{kept}\n{2}{}{never closed")});
    using namespace std::string_literals;
    std::string nul = "{1}{a\0b}{before\0after}\n{2\0x}{}{two}\n"s;
    out.push_back({"message_load_fuzz/nul.msg", std::vector<uint8_t>(nul.begin(), nul.end())});
}

// Bad-word lists: line ends of both kinds, a line of the longest length and longer ones that come in pieces, an
// empty line, words with blanks at either end, words of symbols and a last line without its line feed; and a list
// without a line.
void add_badword_seeds(std::vector<Seed>& out)
{
    std::string words = "darn\nHeck\r\nz\n\nab cd\noh no \n\tTab\n@#\nx\r\r\n";
    words += std::string(78, 'q') + "\n" + std::string(79, 'r') + "\n" + std::string(100, 's') + "\n";
    words += "last";
    out.push_back({"badwords_fuzz/lines.txt", string_bytes(words)});
    out.push_back({"badwords_fuzz/empty.txt", {}});
}

// Subtitle files of the twelve-frame movie: numbers as atoi reads them, a colon in the text, lines refused, both
// line ends and a carriage return inside a line, an entry that holds back the ones after it, a line longer than
// is read at once, and more subtitles than frames.
void add_subtitle_seeds(std::vector<Seed>& out)
{
    std::string lines = "1:Hello\n3:a:b\n  4:blanks first\n-2:negative\n+5:World\r\nno colon\n\n7:\n8:cut\rhere\n";
    lines += "9x:letters after\n12:Last\r\n13:never\n";
    out.push_back({"movie_subtitles_fuzz/lines.txt", string_bytes(lines)});
    std::string held = "6:late\n2:held back\n" + std::string("10:") + std::string(300, 'w') + ":\n11:" +
        std::string(270, 'v') + "\n";
    out.push_back({"movie_subtitles_fuzz/held_back.txt", string_bytes(held)});
    using namespace std::string_literals;
    out.push_back({"movie_subtitles_fuzz/nul.txt", string_bytes("2:before\0after\n3:next\n\0"s)});
}

// Movies whose frames the decoder target paints by its own reading: a 4x2-block picture of raw blocks, then
// frames of copies with motion up, down, left and right from both frames, of every painting opcode's variants
// and of a skip; palette entries and gradients, a held frame and one not shown, and a set-up of two buffers.
// The second is the same with a last odd byte, which the target plays stretched.
void add_movie_seeds(std::vector<Seed>& out)
{
    MveWriter w;
    w.beginChunk();
    w.videoSetup(4, 2);
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 48; i++) {
        rgb.push_back(static_cast<uint8_t>(i * 5 % 64));
    }
    w.palette(10, rgb);
    std::vector<uint8_t> pixels(32 * 16);
    for (size_t i = 0; i < pixels.size(); i++) {
        pixels[i] = static_cast<uint8_t>(i * 7 % 251);
    }
    w.frame(mve_pack_blocks(mve_frame_blocks(pixels, 32, 16)), 4, 2);
    w.showFrame(10, 16);
    w.endChunk();
    std::vector<uint8_t> colours { 3, 9, 9, 3 };
    std::vector<std::vector<MveBlock>> frames {
        // Copies: up and left from this frame, right and down from it, both ways from the previous one.
        { { 1, {} }, { 2, { 13 } }, { 4, { 0x9F } }, { 5, { 0x02, 0x03 } }, { 3, { 56 } }, { 3, { 13 } },
            { 0, {} }, { 5, { 0xFD, 0xFE } } },
        // Painting, both variants of each.
        { { 7, { 1, 2, 1, 2, 4, 8, 16, 32, 64, 128 } }, { 7, { 2, 1, 0x5A, 0xA5 } },
            { 8, { 1, 2, 3, 4, 3, 4, 5, 6, 5, 6, 7, 8, 7, 8, 9, 10 } },
            { 8, { 2, 1, 1, 2, 3, 4, 5, 6, 0x0F, 0xF0, 0x3C, 0xC3 } },
            { 8, { 2, 1, 1, 2, 3, 4, 6, 5, 0x0F, 0xF0, 0x3C, 0xC3 } },
            { 9, { 1, 2, 3, 4, 0x1B, 0xE4, 0x1B, 0xE4, 0x39, 0x93, 0x39, 0x93, 0x4E, 0xE4, 0x4E, 0xE4, 0x1B, 0x1B,
                     0xC6, 0x6C } },
            { 9, { 1, 2, 4, 3, 0x1B, 0xE4, 0x39, 0x93 } },
            { 9, { 2, 1, 3, 4, 0x1B, 0xE4, 0x39, 0x93, 0x4E, 0xE4, 0xC6, 0x6C } } },
        { { 9, { 2, 1, 4, 3, 0x1B, 0xE4, 0x39, 0x93, 0x4E, 0xE4, 0xC6, 0x6C } },
            { 10, { 1, 2, 3, 4, 0x1B, 0xE4, 0x39, 0x93, 5, 6, 7, 8, 0x4E, 0xE4, 0xC6, 0x6C, 9, 10, 11, 12, 0x1B, 0x1B,
                      0xE4, 0xE4, 13, 14, 15, 16, 0x93, 0x39, 0x6C, 0xC6 } },
            { 10, { 2, 1, 3, 4, 0x1B, 0xE4, 0x39, 0x93, 0x4E, 0xE4, 0xC6, 0x6C, 5, 6, 7, 8, 0x1B, 0x1B, 0xE4, 0xE4,
                      0x93, 0x39, 0x6C, 0xC6 } },
            { 10, { 2, 1, 3, 4, 0x1B, 0xE4, 0x39, 0x93, 0x4E, 0xE4, 0xC6, 0x6C, 6, 5, 7, 8, 0x1B, 0x1B, 0xE4, 0xE4,
                      0x93, 0x39, 0x6C, 0xC6 } },
            { 12, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 } }, { 13, colours }, { 14, { 7 } },
            { 15, { 5, 9 } } },
    };
    for (size_t i = 0; i < frames.size(); i++) {
        w.beginChunk();
        w.frame(mve_pack_blocks(frames[i]), 4, 2, i == 0 ? 1 : 0);
        w.showFrame();
        w.endChunk();
    }
    // A skip of the first pair and the next two, the last pair painted.
    w.beginChunk();
    w.blockMap({ 0x16, 0xEE });
    w.video(0, 0, 4, 2, 0, { 4, 5 });
    w.gradients(200, 4, 3, 240, 5, 1);
    w.showFrame(200, 56);
    w.endChunk();
    w.beginChunk();
    w.holdFrame();
    w.showFrame(0, 4);
    w.endChunk();
    w.beginChunk();
    w.showFrame(0, 0, 1);
    w.endChunk();
    w.beginChunk();
    w.videoSetup(2, 1, 2);
    w.frame(mve_pack_blocks({ { 14, { 1 } }, { 15, { 2, 3 } } }), 2, 1);
    w.showFrame();
    w.endMovie();
    w.endChunk();
    std::vector<uint8_t> movie = w.bytes();
    out.push_back({"mve_decode_fuzz/opcodes", movie});
    movie.push_back(1);
    out.push_back({"mve_decode_fuzz/opcodes_stretched", movie});
}

// Colour table files: the long form with tables of its own (not what the loader would compute), the long form a
// byte short, the short form a byte short and with a broken tag, and a palette of entries just in and out of
// range.
void add_color_table_seeds(std::vector<Seed>& out)
{
    PaletteBytes palette = test_palette();
    std::vector<uint8_t> table = nearest_color_table(palette);
    std::vector<uint8_t> intensity(65536);
    std::vector<uint8_t> add(65536);
    std::vector<uint8_t> mul(65536);
    for (size_t i = 0; i < 65536; i++) {
        intensity[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
        add[i] = static_cast<uint8_t>(i ^ (i >> 8));
        mul[i] = static_cast<uint8_t>((i >> 8) * (i & 0xFF));
    }
    std::vector<uint8_t> tagged = tagged_color_table_file(palette, table, intensity, add, mul);
    out.push_back({"color_table_fuzz/own_tables.pal", tagged});
    tagged.pop_back();
    out.push_back({"color_table_fuzz/own_tables_short.pal", tagged});
    std::vector<uint8_t> plain = color_table_file(palette);
    std::vector<uint8_t> cut(plain.begin(), plain.end() - 1);
    out.push_back({"color_table_fuzz/short_form_short.pal", cut});
    std::vector<uint8_t> broken_tag = plain;
    broken_tag.insert(broken_tag.end(), {0x43, 0x57, 0x45, 0x4F, 1, 2, 3});
    out.push_back({"color_table_fuzz/broken_tag.pal", broken_tag});
    PaletteBytes edges = palette;
    const uint8_t entries[][3] = {{63, 63, 63}, {64, 0, 0}, {0, 64, 0}, {0, 0, 64}, {63, 0, 63}, {255, 255, 255}};
    for (size_t i = 0; i < 6; i++) {
        std::copy(entries[i], entries[i] + 3, edges.begin() + static_cast<std::ptrdiff_t>(3 * (10 + i)));
    }
    out.push_back({"color_table_fuzz/edge_entries.pal", color_table_file(edges, table)});
}

// Configuration files whose white space, letter case and long lines tell a reader that trims, folds or splits
// them otherwise from one that does as the loader must; arguments with spaced and over-long parts.
void add_config_seeds(std::vector<Seed>& out)
{
    auto bytes_of_text = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    std::string spacing = "before = the first header\n"
        + config_text({{"Sound", {{"Music", "1"}, {"b", "2"}}}, {"alpha", {{"Zed", "z"}, {"a_", "x"}, {"aB", "y"}}}})
        + "[ \tsound\r ]\r\n\t key one \v=\f value two \r\n"
        + "MUSIC=3\r\n" + "empty=\n" + "=no key\n" + "  x = [y] ; z=1\n" + "k=[v] tail\n" + "[left open\n"
        + "inner\v\fspace = a \t b\n" + "last = open";
    out.push_back({"config_load_fuzz/spacing.cfg", bytes_of_text(spacing)});
    // A value and a comment past the line buffer whose tails hold a header and a setting; lines just at the
    // buffer's size (254 characters and a line feed fit, 255 do not), a header cut before its bracket.
    std::string long_lines = "[long]\nvalue=" + std::string(300, 'v') + " [hidden]\n"
        + ";" + std::string(280, 'c') + " dropped=1\n"
        + "fits=" + std::string(249, 'f') + "\n"
        + "over=" + std::string(250, 'o') + "\n"
        + "[" + std::string(300, 's') + "]\n"
        + "key" + std::string(260, ' ') + "=tail of spaces\n"
        + "after=1\n";
    out.push_back({"config_load_fuzz/long_lines.cfg", bytes_of_text(long_lines)});
    std::string args = "[ spaced ]\t key = value " + std::string(1, '\0') + "[sec]" + std::string(270, 'k') + "=v"
        + std::string(1, '\0') + "[sec]k=" + std::string(262, 'v') + std::string(1, '\0') + "pre[Sound]Music = 7"
        + std::string(1, '\0') + "[sound]x[y]=z";
    out.push_back({"config_load_fuzz/spaced_args", bytes_of_text(args)});
}

// Associative arrays whose keys are out of order, differ in case across '_' (which sorts between the upper and
// the lower case letters), repeat but for case, or hold a line feed; values of the 16 bytes the target's reader
// takes, distinct in every byte.
void add_assoc_seeds(std::vector<Seed>& out)
{
    auto value = [](int seed) {
        std::vector<uint8_t> v(16);
        for (size_t i = 0; i < v.size(); i++) {
            v[i] = static_cast<uint8_t>(seed * 16 + static_cast<int>(i));
        }
        return v;
    };
    out.push_back({"assoc_load_fuzz/unsorted",
        assoc_file_bytes(5, 9, 16,
            {{"b.frm", value(1)}, {"A.MSG", value(2)}, {"aB", value(3)}, {"a_", value(4)}, {"Zed", value(5)}})});
    out.push_back({"assoc_load_fuzz/twins", assoc_file_bytes(16, {{"Key", value(6)}, {"other", value(7)}, {"KEY", value(8)}})});
    // Twins already in order, which a sort may take for a table with nothing to do.
    out.push_back({"assoc_load_fuzz/sorted_twins", assoc_file_bytes(16, {{"a", value(9)}, {"KEY", value(10)}, {"key", value(11)}})});
    out.push_back({"assoc_load_fuzz/line_feed", assoc_file_bytes(0, {{"ab\ncd", {}}, {"e", {}}, {"ef", {}}})});
}

// Frame files whose header fields all differ (offsets of each direction, x from y, the rate from the action
// frame), with shared directions, and one whose header declares frame data past its frames.
void add_frame_seeds(std::vector<Seed>& out)
{
    FrmSpec spec;
    spec.version = 4;
    spec.fps = 12;
    spec.action_frame = 1;
    for (int d = 0; d < 6; d++) {
        spec.shift_x[d] = d + 1;
        spec.shift_y[d] = -3 * d - 2;
    }
    for (int set = 0; set < 3; set++) {
        spec.stored.push_back({frame_of(3 + set, 2, 10 * set + 1, set, -set), frame_of(1, 5 - set, 10 * set + 2, -1, 2)});
    }
    const int source[6] = {0, 0, 1, 1, 1, 2};
    std::copy(source, source + 6, spec.source);
    std::vector<uint8_t> fields = frm_bytes(spec);
    out.push_back({"frame_load_fuzz/distinct_fields.frm", fields});
    const size_t data_size_at = 58;
    uint32_t declared = (uint32_t(fields[data_size_at]) << 24) | (uint32_t(fields[data_size_at + 1]) << 16)
        | (uint32_t(fields[data_size_at + 2]) << 8) | fields[data_size_at + 3];
    std::vector<uint8_t> trailing = fields;
    trailing.insert(trailing.end(), {9, 8, 7, 6, 5});
    set_be32(trailing, data_size_at, declared + 5);
    out.push_back({"frame_load_fuzz/trailing_data.frm", trailing});
}

// Decoder seeds: movie effects at frames far from any movie's length (and one long fade reaching into it), and
// animated cursors with the most frames a description may hold and with frames of two sizes.
void add_decoder_seeds(std::vector<Seed>& out)
{
    std::string far = config_text({{"info", {{"total_effects", "4"}, {"effect_frames", "-5, 2147483000,7,7 ,9"}}},
        {"-5", {{"fade_type", "Out"}, {"fade_color", "300,-1,63"}, {"fade_steps", "40"}}},
        {"2147483000", {{"fade_type", "in"}, {"fade_color", "1,2,3"}, {"fade_steps", "600"}}},
        {"7", {{"fade_type", "in"}, {"fade_color", "9,9,9"}, {"fade_steps", "1000000"}}}});
    out.push_back({"movie_fx_fuzz/far_frames", std::vector<uint8_t>(far.begin(), far.end())});
    std::string most = "anim 127 2.5\n";
    for (int i = 0; i < 127; i++) {
        most += "x.pcx " + std::to_string(i) + " " + std::to_string(-i) + "\n";
    }
    out.push_back({"cursor_anim_fuzz/most_frames", std::vector<uint8_t>(most.begin(), most.end())});
    std::string sizes = "anim 3 0.25\nx.pcx 1 1\nx.pcx 2 2\nv.pcx 3 3\n";
    out.push_back({"cursor_anim_fuzz/two_sizes", std::vector<uint8_t>(sizes.begin(), sizes.end())});
}

// Archives: every member form in the root and in nested directories, with text of both line ends, blocks
// that end on a block's edge and names a file list matches; one whose members are damaged (data past the
// end, an unknown form, blocks cut short) beside names that may not be used; names in the order of a tool
// that folds to upper case; and two names equal but for case, which must be refused.
void add_db_archive_seeds(std::vector<Seed>& out)
{
    std::string lines;
    for (int i = 0; i < 40; i++) {
        lines += "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    }
    ArchiveWriter forms;
    forms.add("README.TXT", lines);
    forms.add("A.DAT", text_bytes(600, 1), MemberForm::Lzss);
    forms.add("B.DAT", lines, MemberForm::LzssZero);
    forms.add("LONGNAME123.DAT", text_bytes(40, 2));
    forms.add("lower.dat", text_bytes(40, 3));
    forms.add("EMPTY.DAT", std::vector<uint8_t>{});
    forms.add("ART\\PACKED.FRM", text_bytes(20000, 4), MemberForm::Blocks);
    forms.add("ART\\EDGE.FRM", text_bytes(16384, 5), MemberForm::StoredBlocks);
    forms.add("ART\\MIXED.FRM", random_bytes(16384 + 700, 6), MemberForm::MixedBlocks);
    forms.add("Text\\Sub\\NOTE.DAT", lines + "\r", MemberForm::Blocks);
    out.push_back({"db_archive_fuzz/forms.dat", forms.build()});

    ArchiveWriter damaged;
    damaged.add("OK.TXT", lines);
    std::vector<uint8_t> block = pack_blocks(text_bytes(16384, 7), MemberForm::StoredBlocks);
    damaged.add_raw("CUT.FRM", 0x40, 3 * 16384, block, 0);
    damaged.add_raw("PAST.DAT", 0x20, 100000, bytes_of("short"), 0);
    damaged.add_raw("PACKED.DAT", 0x10, 50000, lzss_pack(text_bytes(300, 8)), 40);
    damaged.add_raw("ODD.DAT", 0x30, 5, bytes_of("odd!!"), 5);
    damaged.add("..", lines);
    damaged.add("@HOST.DAT", lines);
    damaged.add("UP\\..", lines);
    out.push_back({"db_archive_fuzz/damaged.dat", damaged.build()});

    ArchiveWriter folded;
    folded.fold_upper_order(true);
    folded.add("A_B.DAT", lines);
    folded.add("AAB.DAT", text_bytes(50, 9), MemberForm::Lzss);
    folded.add("X_Y\\Z.DAT", lines);
    folded.add("XAY\\Z.DAT", lines);
    out.push_back({"db_archive_fuzz/folded.dat", folded.build()});

    ArchiveWriter twins;
    twins.keep_case_twins(true);
    twins.add("SAME.DAT", lines);
    twins.add("same.dat", lines);
    out.push_back({"db_archive_fuzz/twins.dat", twins.build()});

    // Text whose CR is the last byte of a block of 16384 (or of a stored member's read-ahead of 4096): with
    // the LF that begins the next one, before another byte, and ending the member.
    auto cr_at_end_of = [](size_t edge, const std::string& after, uint32_t seed) {
        std::vector<uint8_t> text = text_bytes(edge - 1, seed);
        text.push_back('\r');
        text.insert(text.end(), after.begin(), after.end());
        return text;
    };
    ArchiveWriter edges;
    edges.add("CRLF.TXT", cr_at_end_of(16384, "\nnext block\r\n", 10), MemberForm::Blocks);
    edges.add("CR.TXT", cr_at_end_of(16384, "next block\r", 11), MemberForm::Blocks);
    edges.add("LAST.TXT", cr_at_end_of(16384, "", 12), MemberForm::Blocks);
    edges.add("STORED.TXT", cr_at_end_of(16384, "\nstored block\n", 13), MemberForm::MixedBlocks);
    edges.add("AHEAD.TXT", cr_at_end_of(4096, "\nread ahead\r\n", 14));
    out.push_back({"db_archive_fuzz/block_edges.dat", edges.build()});
}

// Compiled scripts whose init is straight code the fuzz target runs too: arithmetic into globals (the forms the
// run loop joins into one step among them) and a jump over words it must not run. Their procedure tables hold
// names equal but for case, every flag, conditions, times, and name offsets that point outside the identifier
// table, into the middle of a name and at its end.
void add_script_run_seeds(std::vector<Seed>& out)
{
    ScriptAsm a;
    int timed = a.procedure("Timed", PROCEDURE_FLAG_TIMED);
    int cond = a.procedure("cond", PROCEDURE_FLAG_CONDITIONAL, 2);
    int twin = a.procedure("TIMED", PROCEDURE_FLAG_CRITICAL);
    int outside = a.procedure("outside", PROCEDURE_FLAG_IMPORTED);
    a.setProcedureField(timed, PROCEDURE_TIME_OFFSET, 3);
    a.setProcedureField(outside, PROCEDURE_NAME_OFFSET, 4000);
    a.setProcedureField(twin, PROCEDURE_ARG_COUNT_OFFSET, -1);
    a.beginInit();
    a.op(OP_SET_GLOBAL);
    for (int i = 0; i < 4; i++) {
        a.pushInt(0);
    }
    a.pushInt(6);
    a.pushInt(7);
    a.op(OP_MUL);
    a.storeGlobal(0);
    a.fetchGlobal(0);
    a.pushInt(100);
    a.op(OP_ADD);
    a.storeGlobal(1);
    a.fetchGlobal(1);
    a.fetchGlobal(0);
    a.op(OP_SUB);
    a.op(OP_DUP);
    a.storeGlobal(2);
    ScriptAsm::Label over = a.label();
    a.jump(over);
    a.op(OP_DIV);
    a.op(0x7FFF);
    a.bind(over);
    a.fetchGlobal(2);
    a.pushInt(-2147483647);
    a.op(OP_ADD);
    a.storeGlobal(3);
    a.pushString("kept");
    a.op(OP_POP);
    a.op(OP_EXIT_PROG);
    a.beginProc(timed);
    a.ret();
    a.beginCondition(cond);
    a.pushInt(1);
    a.op(OP_POP_FLAGS_RETURN);
    a.beginProc(cond);
    a.ret();
    a.beginProc(twin);
    a.ret();
    out.push_back({"script_run_fuzz/straight.int", a.build()});

    ScriptAsm b;
    int first = b.procedure("alpha");
    int mid = b.procedure("beta");
    b.setProcedureField(mid, PROCEDURE_NAME_OFFSET, 5);
    b.setProcedureField(first, PROCEDURE_NAME_OFFSET, -1);
    b.string("first");
    b.string("");
    b.string("third");
    b.beginInit();
    b.op(OP_SET_GLOBAL);
    b.pushInt(2147483647);
    b.pushInt(1);
    b.op(OP_ADD);
    b.op(OP_EXIT_PROG);
    out.push_back({"script_run_fuzz/overflow.int", b.build()});
}

// A pass of a screen over a replay: the milliseconds the clock moves first (8 ms steps), the keys it reads, and
// whether it hands over after them.
uint8_t vcr_pass(uint32_t ms, int reads, bool hand_over)
{
    return static_cast<uint8_t>((ms / 8) << 3 | (hand_over ? 4 : 0) | reads);
}

// A replay's input: the double-click time (4 ms steps), the screen's script of passes, then the recording.
std::vector<uint8_t> vcr_input(uint32_t double_click, const std::vector<uint8_t>& script, const VcrWriter& file)
{
    std::vector<uint8_t> out = {static_cast<uint8_t>(double_click / 4), static_cast<uint8_t>(script.size())};
    out.insert(out.end(), script.begin(), script.end());
    out.insert(out.end(), file.bytes().begin(), file.bytes().end());
    return out;
}

// Replays, a record counter a pass after the start record's. Keys by number: 4 'a', 5 'b', 41 Escape, 255 the last.
void add_vcr_seeds(std::vector<Seed>& out)
{
    const uint8_t idle = vcr_pass(16, 0, false);
    const uint8_t read = vcr_pass(16, 1, false);
    const uint8_t read2 = vcr_pass(16, 2, false);
    const uint8_t read_end = vcr_pass(16, 1, true);
    const int16_t a = 4;
    const int16_t esc = 41;
    // A key typed, a click with a motion and its release, under the default script; a start alone; a record cut.
    out.push_back({"vcr_load_fuzz/keys_and_mouse",
        vcr_input(500, {}, VcrWriter().start(0, 0, 10, 20).key(16, 1, 30).key(32, 2, 30).mouse(48, 3, 5, -5, 1).mouse(64, 4, 0, 0, 0))});
    out.push_back({"vcr_load_fuzz/start_only", vcr_input(500, {}, VcrWriter().start(0, 0, 320, 240))});
    out.push_back({"vcr_load_fuzz/truncated", vcr_input(500, {}, VcrWriter().start(0, 0, 1, 1).mouse(100, 5, 1, 1, 0).truncate(3))});
    // Escape ends a screen, again and again, with the double-click time 500 ms: a key at the ending's instant and
    // one given before it pass, each followed by an Escape 499 ms after the ending (dropped); Escapes 500 and 501 ms
    // after it pass.
    VcrWriter screens;
    screens.start(0, 0, 50, 50).key(1000, 1, esc).key(1100, 2, esc);
    screens.key(1000, 3, a).key(1499, 3, esc).key(1500, 4, a).key(1500, 4, esc);
    screens.key(2000, 5, esc).key(2100, 6, esc).key(2500, 7, esc).key(2600, 8, esc);
    screens.key(2499, 9, a).key(2999, 9, esc).key(3000, 10, a).key(3000, 10, esc);
    screens.key(3500, 11, esc).key(3600, 12, esc).key(4001, 13, esc).key(4100, 14, esc);
    out.push_back({"vcr_load_fuzz/screens",
        vcr_input(500, {read, read_end, read, read2, read, read_end, read, read_end, read, read2, read, read_end, read, read, read, read},
            screens)});
    // A key given before a click in one pass and read after it: the click, given last, is the ending press, so the
    // same button 180 ms later is dropped and the key after it passes.
    out.push_back({"vcr_load_fuzz/given_order",
        vcr_input(500, {read, read_end, read},
            VcrWriter().start(0, 0, 100, 100).key(100, 1, a).mouse(120, 1, 0, 0, 1).key(130, 2, a).mouse(140, 2, 0, 0, 0)
                .mouse(300, 3, 0, 0, 1).mouse(350, 4, 0, 0, 0).key(400, 5, a).key(410, 6, a))});
    // A held key's repeat (a release and a press in one pass at one time), a key let go and pressed again in one
    // pass a millisecond apart, and one pressed, let go and pressed again within one pass.
    out.push_back({"vcr_load_fuzz/repeats",
        vcr_input(500, {vcr_pass(16, 3, false), vcr_pass(16, 3, true)},
            VcrWriter().start(0, 0, 0, 0).key(16, 1, a).key(48, 3, a).key(48, 3, a).key(64, 4, a).key(80, 5, a)
                .key(96, 6, a).key(97, 6, a).key(144, 9, a).key(150, 9, a).key(150, 9, a).key(150, 9, a).key(160, 10, a))});
    // A second start record: the pointer moves to its place, held keys and buttons are let go, and the records after
    // it with counter 0 replay in the same pass.
    out.push_back({"vcr_load_fuzz/restart",
        vcr_input(300, {read, read_end, read},
            VcrWriter().start(0, 0, 100, 100).key(10, 1, a).mouse(20, 1, 5, 5, 1).start(0, 2, 200, 300).key(5, 0, 5)
                .mouse(6, 0, -10, 4, 0).key(7, 0, a).key(30, 1, a).mouse(31, 1, 0, 0, 2).mouse(40, 2, 0, 0, 0))});
    // The limits: a start beyond the screen, key numbers 0 and 255, the furthest motion, then one a step further,
    // which ends the file before its last record.
    out.push_back({"vcr_load_fuzz/limits",
        vcr_input(500, {read},
            VcrWriter().start(0, 0, VCR_MAX_COORDINATE, -VCR_MAX_COORDINATE).key(5, 1, 255).key(6, 1, 0).key(7, 2, 255)
                .mouse(8, 3, -VCR_MAX_COORDINATE, VCR_MAX_COORDINATE, 3).mouse(9, 4, VCR_MAX_COORDINATE + 1, 0, 0)
                .key(10, 5, a))});
    // No start record: the keys replay from all up.
    out.push_back({"vcr_load_fuzz/no_start",
        vcr_input(500, {read_end}, VcrWriter().key(10, 1, a).key(20, 2, a).mouse(30, 2, 3, 4, 1).mouse(40, 3, 0, 0, 0))});
    // Seventy presses in one pass fill the keyboard's buffer of 63; the rest are forgotten, never judged. A sample
    // that changes nothing keeps the replay going while the screens read the buffer empty.
    VcrWriter full;
    full.start(0, 0, 0, 0);
    for (uint32_t i = 0; i < 70; i++) {
        full.key(2 * i, 1, a).key(2 * i + 1, 1, a);
    }
    full.mouse(1000, 40, 0, 0, 0);
    std::vector<uint8_t> drain = {idle, idle, vcr_pass(16, 3, true)};
    drain.resize(40, vcr_pass(16, 3, false));
    out.push_back({"vcr_load_fuzz/full_buffer", vcr_input(500, drain, full)});
}

// Start-up code over every kind of core instruction, each program leaving its results on the stack for the script
// target to compare: the signs of division and remainder, the six comparisons across every pairing of value
// kinds, conditional jumps taken and not taken on each kind of condition with the loops a compiler lays down,
// and calls with their frames, argument-count checks, exported names, schedules and a wait. Smaller programs
// end in a script error each: division by zero, a remainder of a float, a stack underflow and overflow, jumps
// outside the image, a look-up of procedure 0 by name and a call with the wrong number of arguments.
void add_script_instruction_seeds(std::vector<Seed>& out)
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto binary = [](ScriptAsm& a, const std::vector<std::pair<int32_t, int32_t>>& pairs, uint16_t op) {
        for (const auto& [x, y] : pairs) {
            a.pushInt(x);
            a.pushInt(y);
            a.op(op);
        }
    };

    ScriptAsm arith;
    arith.beginInit();
    const std::vector<std::pair<int32_t, int32_t>> signs = {
        {7, 2}, {-7, 2}, {7, -2}, {-7, -2}, {6, -3}, {-1, 5}, {kMin, -1}, {kMin, 3}, {kMax, -7}};
    binary(arith, signs, OP_DIV);
    binary(arith, signs, OP_MOD);
    binary(arith, {{kMax, 2}, {kMin, 1}, {2147483646, 1}, {-2147483647, -1}, {kMax, 1}, {kMin, -1}}, OP_SUB);
    binary(arith, {{kMax, 2}, {-65536, 65536}}, OP_MUL);
    binary(arith, {{2147483646, 1}, {-2147483647, -1}, {kMax, 1}, {kMin, -1}}, OP_ADD);
    arith.pushFloat(7.0f);
    arith.pushInt(2);
    arith.op(OP_DIV);
    arith.pushInt(7);
    arith.pushFloat(-2.0f);
    arith.op(OP_DIV);
    arith.pushFloat(-7.5f);
    arith.pushFloat(2.0f);
    arith.op(OP_DIV);
    arith.pushFloat(1.5f);
    arith.pushInt(16777217);
    arith.op(OP_ADD);
    arith.pushInt(-3);
    arith.pushFloat(0.25f);
    arith.op(OP_SUB);
    arith.pushFloat(3.0f);
    arith.pushString("ab");
    arith.op(OP_MUL);
    arith.pushString("x");
    arith.pushFloat(1.5f);
    arith.op(OP_ADD);
    arith.pushInt(3);
    arith.pushString("y");
    arith.op(OP_ADD);
    arith.pushInt(-9);
    arith.pushString("three");
    arith.op(OP_MOD);
    arith.pushInt(kMin);
    arith.op(OP_NEGATE);
    arith.pushFloat(-1.5f);
    arith.op(OP_FLOOR);
    arith.pushFloat(-0.0f);
    arith.op(OP_NOT);
    arith.pushFloat(3.7f);
    arith.pushInt(5);
    arith.op(OP_BWAND);
    arith.pushInt(12);
    arith.pushFloat(-2.5f);
    arith.op(OP_BWXOR);
    arith.pushInt(6);
    arith.op(OP_BWNOT);
    arith.pushFloat(-0.0f);
    arith.pushString("s");
    arith.op(OP_AND);
    arith.pushInt(0);
    arith.pushString("");
    arith.op(OP_OR);
    arith.op(OP_EXIT_PROG);
    out.push_back({"script_run_fuzz/arithmetic.int", arith.build()});

    ScriptAsm cmp;
    cmp.beginInit();
    // A dynamic string "ab", kept below the comparisons.
    cmp.pushString("a");
    cmp.pushString("b");
    cmp.op(OP_ADD);
    struct Operand {
        uint16_t tag;
        int32_t payload;
    };
    auto floatOperand = [](float f) {
        int32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return Operand{VALUE_TYPE_FLOAT, bits};
    };
    auto intOperand = [](int32_t v) { return Operand{VALUE_TYPE_INT, v}; };
    auto textOperand = [&cmp](const char* text) { return Operand{VALUE_TYPE_STRING, cmp.string(text)}; };
    const std::vector<std::pair<Operand, Operand>> pairs = {
        {intOperand(1), intOperand(2)},
        {intOperand(2), intOperand(-1)},
        {intOperand(-4), intOperand(-4)},
        {intOperand(16777217), floatOperand(16777216.0f)},
        {floatOperand(16777216.0f), intOperand(16777217)},
        {intOperand(1), floatOperand(1.0f)},
        {floatOperand(-0.5f), intOperand(0)},
        {floatOperand(2.5f), floatOperand(-2.5f)},
        {floatOperand(nan), floatOperand(1.0f)},
        {textOperand("abc"), textOperand("abd")},
        {textOperand("10"), intOperand(9)},
        {floatOperand(1.5f), textOperand("1.50000")},
        {intOperand(3), textOperand("30")},
        {Operand{VALUE_TYPE_PTR, 5}, intOperand(7)},
        {intOperand(5), Operand{VALUE_TYPE_PTR, 5}},
        {Operand{VALUE_TYPE_PTR, 5}, Operand{VALUE_TYPE_PTR, 6}},
        {Operand{VALUE_TYPE_PTR, 5}, floatOperand(5.0f)},
    };
    for (uint16_t op = OP_EQUAL; op <= OP_GREATER; op++) {
        for (const auto& [x, y] : pairs) {
            cmp.pushTagged(x.tag, x.payload);
            cmp.pushTagged(y.tag, y.payload);
            cmp.op(op);
        }
        // The dynamic "ab" against a static one.
        cmp.op(OP_DUP);
        cmp.pushString("ab");
        cmp.op(op);
    }
    cmp.op(OP_EXIT_PROG);
    out.push_back({"script_run_fuzz/comparisons.int", cmp.build()});

    ScriptAsm br;
    br.beginInit();
    br.op(OP_SET_GLOBAL);
    br.pushInt(0); // global 0: a loop's counter
    br.pushInt(0); // global 1: its sum
    br.pushInt(0); // global 2: a dynamic string, which is empty as a condition whatever its text
    br.pushString("d");
    br.pushInt(1);
    br.op(OP_ADD);
    br.storeGlobal(2);
    const std::vector<Operand> conditions = {intOperand(0), intOperand(1), intOperand(-1), floatOperand(0.0f),
        floatOperand(-0.0f), floatOperand(0.5f), floatOperand(nan), Operand{VALUE_TYPE_STRING, 0},
        textOperand("x"), Operand{VALUE_TYPE_PTR, 0}, Operand{VALUE_TYPE_PTR, 9}, Operand{0x8001, 4}};
    int32_t marker = 100;
    for (uint16_t op : {OP_IF, OP_WHILE}) {
        for (const Operand& c : conditions) {
            ScriptAsm::Label over = br.label();
            br.pushLabel(over);
            br.pushTagged(c.tag, c.payload);
            br.op(op);
            br.pushInt(marker++);
            br.bind(over);
        }
        ScriptAsm::Label over = br.label();
        br.pushLabel(over);
        br.fetchGlobal(2);
        br.op(op);
        br.pushInt(marker++);
        br.bind(over);
    }
    // while (g0 < 5) { g1 = g1 + g0; g0 = g0 + 1; } as compiled: the exit address stays under the body.
    ScriptAsm::Label top = br.label();
    ScriptAsm::Label done = br.label();
    br.bind(top);
    br.pushLabel(done);
    br.fetchGlobal(0);
    br.pushInt(5);
    br.op(OP_LESS);
    br.op(OP_WHILE);
    br.fetchGlobal(1);
    br.fetchGlobal(0);
    br.op(OP_ADD);
    br.storeGlobal(1);
    br.fetchGlobal(0);
    br.pushInt(1);
    br.op(OP_ADD);
    br.storeGlobal(0);
    br.op(OP_POP);
    br.jump(top);
    br.bind(done);
    // if (g1 > 9.5) and if (g1 >= 10) with the jump over the taken branch.
    for (Operand limit : {floatOperand(9.5f), intOperand(10), intOperand(11)}) {
        ScriptAsm::Label skip = br.label();
        br.pushLabel(skip);
        br.fetchGlobal(1);
        br.pushTagged(limit.tag, limit.payload);
        br.op(OP_GREATER_EQUAL);
        br.op(OP_IF);
        br.pushInt(marker++);
        br.bind(skip);
    }
    br.op(OP_EXIT_PROG);
    out.push_back({"script_run_fuzz/branches.int", br.build()});

    ScriptAsm calls;
    int sub = calls.procedure("sub2", 0, 2);
    int crit = calls.procedure("crit", PROCEDURE_FLAG_CRITICAL);
    int far = calls.procedure("far", PROCEDURE_FLAG_IMPORTED);
    int later = calls.procedure("later");
    int count = calls.identifier("count");
    calls.beginInit();
    calls.op(OP_SET_GLOBAL);
    calls.pushInt(0);
    calls.pushInt(count);
    calls.op(OP_EXPORT_VAR);
    calls.pushInt(41);
    calls.pushInt(count);
    calls.op(OP_STORE_EXTERNAL);
    calls.pushInt(calls.identifier("COUNT"));
    calls.op(OP_FETCH_EXTERNAL);
    calls.pushString("text");
    calls.pushInt(count);
    calls.op(OP_STORE_EXTERNAL);
    calls.pushInt(calls.identifier("Count"));
    calls.op(OP_FETCH_EXTERNAL);
    calls.pushInt(2);
    calls.pushInt(sub);
    calls.op(OP_EXPORT_PROC);
    calls.pushInt(sub);
    calls.pushInt(2);
    calls.op(OP_CHECK_ARG_COUNT);
    ScriptAsm::Label back = calls.beginCall();
    calls.pushInt(3);
    calls.pushInt(10);
    calls.endCall(back, sub, 2);
    calls.callProc(far);
    calls.op(OP_POP);
    calls.op(OP_POP_ADDRESS);
    calls.pushString("LATER");
    calls.op(OP_LOOKUP_STRING_PROC);
    calls.op(OP_FETCH_PROC_ADDRESS);
    calls.pushInt(3);
    calls.pushInt(later);
    calls.op(OP_CALL_AT);
    calls.pushInt(50);
    calls.pushInt(later);
    calls.op(OP_CALL_CONDITION);
    calls.pushInt(9);
    calls.pushInt(crit);
    calls.op(OP_CALL_CONDITION);
    calls.pushInt(crit);
    calls.op(OP_CANCEL);
    calls.op(OP_CRITICAL_START);
    calls.pushInt(200000);
    calls.op(OP_WAIT);
    calls.op(OP_CRITICAL_DONE);
    calls.pushInt(7);
    calls.pushInt(8);
    calls.op(OP_SWAP);
    calls.op(OP_D_TO_A);
    calls.op(OP_D_TO_A);
    calls.op(OP_SWAPA);
    calls.op(OP_A_TO_D);
    calls.pushInt(2);
    calls.op(OP_DUMP);
    calls.callProc(crit);
    calls.op(OP_EXIT_PROG);
    calls.beginProc(sub);
    calls.pushInt(sub);
    calls.pushInt(2);
    calls.op(OP_CHECK_ARG_COUNT);
    calls.fetchLocal(0);
    calls.fetchLocal(1);
    calls.op(OP_SUB);
    calls.retValue();
    calls.beginProc(crit);
    calls.pushInt(crit);
    calls.pushInt(0);
    calls.op(OP_CHECK_ARG_COUNT);
    calls.ret();
    calls.beginProc(later);
    calls.ret();
    out.push_back({"script_run_fuzz/calls.int", calls.build()});

    // Programs that a script error ends, each after a few values for the stack to show.
    auto refused = [&out](const char* name, auto body) {
        ScriptAsm a;
        int proc = a.procedure("two", 0, 2);
        a.beginInit();
        a.pushInt(5);
        body(a, proc);
        a.op(OP_EXIT_PROG);
        a.beginProc(proc);
        a.pushInt(proc);
        a.pushInt(2);
        a.op(OP_CHECK_ARG_COUNT);
        a.ret();
        out.push_back({std::string("script_run_fuzz/") + name, a.build()});
    };
    refused("divide_by_zero.int", [](ScriptAsm& a, int) {
        a.pushInt(-8);
        a.pushInt(0);
        a.op(OP_DIV);
    });
    refused("float_remainder.int", [](ScriptAsm& a, int) {
        a.pushFloat(7.5f);
        a.pushInt(2);
        a.op(OP_MOD);
    });
    refused("underflow.int", [](ScriptAsm& a, int) {
        a.op(OP_ADD);
        a.op(OP_ADD);
    });
    refused("stack_overflow.int", [](ScriptAsm& a, int) {
        ScriptAsm::Label again = a.label();
        a.bind(again);
        for (int i = 0; i < 8; i++) {
            a.op(OP_DUP);
        }
        a.jump(again);
    });
    refused("jump_before.int", [](ScriptAsm& a, int) {
        a.pushInt(-2);
        a.op(OP_JMP);
    });
    refused("jump_past.int", [](ScriptAsm& a, int) {
        a.pushInt(1);
        a.pushInt(0x7FFFFFF0);
        a.pushInt(0);
        a.op(OP_IF);
    });
    // Procedure 0 is never found by its name.
    refused("lookup_first.int", [](ScriptAsm& a, int) {
        a.pushString("Start");
        a.op(OP_LOOKUP_STRING_PROC);
    });
    refused("arg_count.int", [](ScriptAsm& a, int proc) {
        a.pushInt(proc);
        a.pushInt(3);
        a.op(OP_CHECK_ARG_COUNT);
        ScriptAsm::Label back = a.beginCall();
        a.pushInt(1);
        a.pushInt(2);
        a.pushInt(3);
        a.endCall(back, proc, 3);
    });
}

// Character files: every field distinct from its neighbours, every limit reached from inside, and each limit
// passed by one (which the loader must refuse).
void add_character_seeds(std::vector<Seed>& out)
{
    std::vector<int> block = critter_block(rules_player_numbers());
    std::array<StatLimits, 35> limits = stat_base_limits();
    std::vector<int> distinct = block;
    distinct[0] = 0x01020304;
    for (int i = 0; i < 35; i++) {
        distinct[static_cast<size_t>(36 + i)] = 1000 + i;
    }
    for (int i = 0; i < 18; i++) {
        distinct[static_cast<size_t>(71 + i)] = 10 + 3 * i;
    }
    // Body type, experience and kill type, which loading sets to 0.
    distinct[89] = 2;
    distinct[90] = 4500;
    distinct[91] = 11;
    out.push_back({"character_file_fuzz/distinct",
        character_file_bytes(distinct, "Distinct", {3, 7, 11, 15}, {5, 9}, 12345)});
    for (bool high : {true, false}) {
        std::vector<int> edge = distinct;
        for (size_t stat = 0; stat < limits.size(); stat++) {
            edge[1 + stat] = high ? limits[stat].high : limits[stat].low;
        }
        std::fill(edge.begin() + 71, edge.begin() + 89, high ? INT32_MAX : 0);
        std::vector<uint8_t> bytes = high
            ? character_file_bytes(edge, std::string(32, 'H'), {17, 16, 0, -1}, {15, -1}, INT32_MAX)
            : character_file_bytes(edge, std::string("Lo\0after", 8), {-1, 0, 17, 1}, {-1, 0}, 0);
        if (high) {
            // Bytes past the record are left unread.
            bytes.insert(bytes.end(), {1, 2, 3});
        }
        out.push_back({high ? "character_file_fuzz/highest" : "character_file_fuzz/lowest", bytes});
    }
    // Every base value at its highest, the largest bonuses, and the armour class trait twice: its two terms
    // cancel the base twice, past what int holds.
    {
        std::vector<int> edge = distinct;
        for (size_t stat = 0; stat < limits.size(); stat++) {
            edge[1 + stat] = limits[stat].high;
            edge[36 + stat] = INT32_MAX;
        }
        out.push_back({"character_file_fuzz/stat_sum_overflow",
            character_file_bytes(edge, std::string(32, 'H'), {17, 6, 0, -1}, {5, 5}, 11)});
    }
    struct Over {
        const char* name;
        size_t word; // of the block, or past it: 100 to 103 the tags, 104 and 105 the traits, 106 the points
        int value;
    } overs[] = {
        {"over_strength", 1, 11},
        {"under_strength", 1, 0},
        {"over_age", 1 + 33, 36},
        {"under_stat16", 1 + 16, -61},
        {"negative_skill", 71 + 17, -1},
        {"over_tag", 100 + 3, 18},
        {"under_tag", 100 + 0, -2},
        {"over_trait", 104 + 1, 16},
        {"under_trait", 104 + 0, -2},
        {"negative_points", 106, -1},
    };
    std::vector<uint8_t> good = character_file_bytes(distinct, "Distinct", {3, 7, 11, 15}, {5, 9}, 12345);
    for (const Over& over : overs) {
        std::vector<uint8_t> bytes = good;
        size_t at = over.word < 100 ? 4 * over.word : 400 + 4 * (over.word - 100);
        set_be32(bytes, at, static_cast<uint32_t>(over.value));
        out.push_back({std::string("character_file_fuzz/") + over.name, bytes});
    }
    good.pop_back();
    out.push_back({"character_file_fuzz/cut", good});
}

// Lip-sync files: both versions with every field distinct, counts at the limit of what the file holds and one
// past it, headers cut by a byte, and an unknown version that reads on with the counts its last two bytes give
// the target's second read.
void add_lip_seeds(std::vector<Seed>& out)
{
    LipFile full;
    full.word1 = 0x11121314;
    full.flags = 3;
    full.word4 = 0x21222324;
    full.length = 4000;
    full.word10 = 0x31323334;
    full.name = "ab123456";
    full.startOffset = 0x41424344;
    full.spacing = 0x51525354;
    full.words = {0x61, 0x62, 0x63, 0x64, 0x65, 0x66};
    full.pointers = {0x71, 0x72, 0x73, 0x74};
    full.ext1 = "ac1";
    full.ext2 = "tx2";
    full.ext3 = "lp3";
    full.path = "SOUND\\SPEECH\\HEAD\\AB123456.LIP";
    full.phonemes = {0, 5, 7, 41, 42, 255};
    full.markers = {{0, 0}, {1, 0x320}, {2, 0x10203}, {-1, 0x640}, {0, -5}};
    for (int version : {1, 2}) {
        LipFile lip = full;
        lip.version = version;
        std::vector<uint8_t> bytes = lip_bytes(lip);
        std::string stem = std::string("lips_fuzz/version") + char('0' + version);
        out.push_back({stem + "_full", bytes});
        // Seven bytes past the last marker: too few for another.
        const std::vector<uint8_t> seven{9, 8, 7, 6, 5, 4, 3};
        bytes.insert(bytes.end(), seven.begin(), seven.end());
        out.push_back({stem + "_trailing", bytes});
        lip.markerCount = static_cast<int>(lip.markers.size()) + 1;
        bytes = lip_bytes(lip);
        bytes.insert(bytes.end(), seven.begin(), seven.end());
        out.push_back({stem + "_marker_over", bytes});
        lip.markerCount = LipFile::kLipRealCount;
        lip.markers.clear();
        lip.phonemeCount = static_cast<int>(lip.phonemes.size()) + 1;
        out.push_back({stem + "_phoneme_over", lip_bytes(lip)});
        lip.phonemes.clear();
        lip.phonemeCount = LipFile::kLipRealCount;
        bytes = lip_bytes(lip);
        out.push_back({stem + "_empty", bytes});
        bytes.pop_back();
        out.push_back({stem + "_cut", bytes});
    }
    // Version 7, three phonemes and two markers straight after it; the last position ends in 3, 2.
    std::vector<uint8_t> other{0, 0, 0, 7, 4, 9, 40};
    for (uint32_t word : {1u, 0x100u, 0u, 0x302u}) {
        put_be32(other, word);
    }
    out.push_back({"lips_fuzz/other_version", other});
}

// Prototype files (the first byte picks the type; the file is that type's PID 1), every word and byte distinct so
// that a value read from another's place or left out of the file written back shows: each item kind, a weapon
// whose attack types are 8 (the highest allowed), a critter, scenery of each kind and of none, a wall, a tile and
// a misc record. Extended flags give each interface test once.
void add_proto_load_seeds(std::vector<Seed>& out)
{
    auto seed = [&](const std::string& name, const ProtoFile& proto) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(proto.pid >> 24)};
        std::vector<uint8_t> file = proto_bytes(proto);
        bytes.insert(bytes.end(), file.begin(), file.end());
        out.push_back({"proto_load_fuzz/" + name, bytes});
    };
    // Words from base up, the extended flags and the PID aside.
    auto distinct = [](int pid, int base, int ext_flags) {
        ProtoFile p;
        p.pid = pid;
        p.fid = base + 1;
        p.light_distance = base + 2;
        p.light_intensity = base + 3;
        p.flags = base + 4;
        p.ext_flags = ext_flags;
        p.sid = base + 5;
        p.material = base + 6;
        p.size = base + 7;
        p.weight = base + 8;
        p.cost = base + 9;
        p.inventory_fid = base + 10;
        p.sound_id = 'a' + base / 1000 % 20;
        p.weapon_sound = 'A' + base / 1000 % 20;
        p.head_fid = base + 11;
        p.ai_packet = base + 12;
        p.team = base + 13;
        for (int i = 0; i < 92; i++)
            p.critter_block[i] = base + 100 + i;
        for (int i = 0; i < 4; i++)
            p.tail[i] = base + 20 + i;
        return p;
    };
    const char* const kinds[7] = {"armor", "container", "drug", "weapon", "ammo", "misc_item", "key"};
    const int ext_flags[7] = {0x800, 0x8000, 0x1000, 0x888, 0x4000, 0x1800, 0};
    for (int kind = 0; kind < 7; kind++) {
        ProtoFile item = distinct(1, 1000 * (kind + 1), ext_flags[kind]);
        item.item_type = kind;
        item.subtype = subtype_words(kind, 1000 * (kind + 1) + 50);
        seed(kinds[kind] + std::string(".pro"), item);
    }
    // A container that cannot be picked up, and an item named by the message before the name's.
    ProtoFile fixed = distinct(1, 8000, 0x800);
    fixed.item_type = 1;
    fixed.subtype = subtype_words(1, 8050);
    seed("fixed_container.pro", fixed);
    ProtoFile early = distinct(1, 9000, 0);
    early.message_id = 99;
    early.subtype = subtype_words(5, 9050);
    seed("named_early.pro", early);
    seed("critter.pro", distinct(0x1000001, 10000, 0x4000));
    for (int kind = 0; kind <= 6; kind++) {
        ProtoFile scenery = distinct(0x2000001, 11000 + 1000 * kind, kind == 0 ? 0x800 : 0);
        scenery.scenery_type = kind;
        int words = kind <= 2 ? 2 : (kind <= 5 ? 1 : 0);
        for (int w = 0; w < words; w++)
            scenery.scenery_data.push_back(11000 + 1000 * kind + 50 + w);
        seed("scenery" + std::to_string(kind) + ".pro", scenery);
    }
    seed("wall.pro", distinct(0x3000001, 18000, 0x1000));
    seed("tile.pro", distinct(0x4000001, 19000, 0));
    ProtoFile misc = distinct(0x5000001, 20000, 0);
    misc.message_id = -1;
    misc.tail[3] = 0x4800;
    seed("misc.pro", misc);
}

// World map tables as the target takes them: the file without its sea mask.
std::vector<uint8_t> worldmap_fuzz_input(const WorldTables& tables)
{
    std::vector<uint8_t> bytes = worldmap_tables_bytes(tables);
    const size_t mask_at = 4 + 3 * WORLD_ROWS * WORLD_COLUMNS;
    bytes.erase(bytes.begin() + mask_at, bytes.begin() + mask_at + sizeof(tables.walkmask));
    return bytes;
}

// The sample world; one that holds every value at the edge the reader allows (the buttons at the window's four
// edges, classes 3 and type 15, six entrances, names filling their fields, a random map after a gap); and that one
// with a single value a step past its edge each, which the reader refuses.
void add_worldmap_tables_seeds(std::vector<Seed>& out)
{
    auto seed = [&](const std::string& name, const WorldTables& tables) {
        out.push_back({"worldmap_tables_fuzz/" + name, worldmap_fuzz_input(tables)});
    };
    seed("sample.dat", sample_world_tables());
    WorldTables edges = sample_world_tables();
    edges.hotspots[3][0].x = 57;
    edges.hotspots[3][0].y = 6;
    edges.hotspots[3][1].x = 533;
    edges.hotspots[3][1].y = 461;
    worldmap_set_name(edges.hotspots[3][2].name, "TOWN_3-ENTRY.MAP");
    worldmap_set_name(edges.music[65], "TRACK_LONG-NAME1");
    worldmap_set_name(edges.special[5], "SPECIAL_LAST.MAP");
    worldmap_set_name(edges.rand[1][0], "");
    worldmap_set_name(edges.rand[1][2], "RANDOM-LATE.MAP");
    seed("edges.dat", edges);
    struct Past {
        const char* name;
        void (*change)(WorldTables&);
    };
    const Past past[] = {
        {"left.dat", [](WorldTables& t) { t.hotspots[3][0].x = 56; }},
        {"top.dat", [](WorldTables& t) { t.hotspots[3][0].y = 5; }},
        {"right.dat", [](WorldTables& t) { t.hotspots[3][1].x = 534; }},
        {"bottom.dat", [](WorldTables& t) { t.hotspots[3][1].y = 462; }},
        {"terrain4.dat", [](WorldTables& t) { t.terra[29][27] = 4; }},
        {"chance4.dat", [](WorldTables& t) { t.chance[0][0] = 4; }},
        {"type16.dat", [](WorldTables& t) { t.ecount[12][3] = 16; }},
        {"seven_entrances.dat", [](WorldTables& t) { t.hotspots[6][6] = t.hotspots[6][5]; }},
        {"no_entrance.dat", [](WorldTables& t) { t.hotspots[4][0].x = 0; }},
        {"no_random_map.dat", [](WorldTables& t) { worldmap_set_name(t.rand[2][0], ""); }},
    };
    for (const Past& p : past) {
        WorldTables tables = edges;
        p.change(tables);
        seed(p.name, tables);
    }
}

// The scripts' saved state: a byte giving the number of game global variables, the section at both positions
// (the second's values differ, and are dropped), then timed script event payloads.
void add_script_state_seeds(std::vector<Seed>& out)
{
    auto state = [](const std::vector<int>& globals, uint8_t firstWarning, const std::vector<int>& secondGlobals,
                     const std::vector<std::pair<int, int>>& timers) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(globals.size())};
        for (const auto& part : {script_state_bytes(globals, firstWarning), script_state_bytes(secondGlobals, 6)}) {
            bytes.insert(bytes.end(), part.begin(), part.end());
        }
        for (auto [sid, param] : timers) {
            std::vector<uint8_t> payload = script_timer_bytes(sid, param);
            bytes.insert(bytes.end(), payload.begin(), payload.end());
        }
        return bytes;
    };
    std::vector<int> globals;
    std::vector<int> others;
    for (int i = 0; i < 12; i++) {
        globals.push_back(i * 0x01020304 - 7);
        others.push_back(-i);
    }
    out.push_back({"script_state_fuzz/globals.dat", state(globals, 2, others, {{0x2000003, -5}, {0x4000001, 7}})});
    // No variables: the sections are their warning bytes alone; the last payload ends after its script.
    std::vector<uint8_t> bare = state({}, 1, {}, {{0x1000002, 0x7FFFFFFF}});
    put_be32(bare, 0x3000004);
    out.push_back({"script_state_fuzz/no_globals.dat", bare});
    // The first section ends before its warning byte: refused, the variables keep what they held.
    std::vector<uint8_t> cut = state(globals, 2, others, {});
    cut.resize(1 + 12 * 4);
    out.push_back({"script_state_fuzz/cut_first.dat", cut});
}

// Saved timed events, naming the objects of the target's world (support/queue_fuzz_world.h).
void add_queue_seeds(std::vector<Seed>& out)
{
    // An event of every type on an object it may have: the player, the guard, the device the player carries,
    // the charge in the guard's bag, the flare on elevation 1, or none.
    std::vector<QueueEventRec> every = {
        {600, EVENT_TYPE_DRUG, QUEUE_WORLD_PLAYER, {2, 5, -1, 1, -2, 3}},
        {600, EVENT_TYPE_KNOCKOUT, QUEUE_WORLD_GUARD, {}},
        {700, EVENT_TYPE_WITHDRAWAL, QUEUE_WORLD_PLAYER, {1, 106, 56}},
        {710, EVENT_TYPE_SCRIPT, QUEUE_WORLD_GUARD, {0x4000001, -5}},
        {720, EVENT_TYPE_GAME_TIME, -2, {}},
        {730, EVENT_TYPE_POISON, QUEUE_WORLD_PLAYER, {}},
        {740, EVENT_TYPE_RADIATION, QUEUE_WORLD_GUARD, {3, 1}},
        {750, EVENT_TYPE_FLARE, QUEUE_WORLD_FLARE, {}},
        {760, EVENT_TYPE_EXPLOSION, QUEUE_WORLD_CHARGE, {}},
        {770, EVENT_TYPE_ITEM_TRICKLE, QUEUE_WORLD_DEVICE, {}},
        {780, EVENT_TYPE_SNEAK, QUEUE_WORLD_PLAYER, {}},
        {790, EVENT_TYPE_EXPLOSION_FAILURE, QUEUE_WORLD_CHARGE, {}},
        {800, EVENT_TYPE_MAP_UPDATE, -2, {}},
    };
    out.push_back({"queue_load_fuzz/every_type.dat", queue_bytes(every)});
    // Several events of one object and type, whose payloads must stay in order, the bag itself and the egg.
    out.push_back({"queue_load_fuzz/same_object.dat",
        queue_bytes({{100, EVENT_TYPE_DRUG, QUEUE_WORLD_GUARD, {1, 2, 3, 4, 5, 6}},
            {100, EVENT_TYPE_RADIATION, QUEUE_WORLD_BAG, {7, 0}},
            {200, EVENT_TYPE_DRUG, QUEUE_WORLD_GUARD, {-6, -5, -4, -3, -2, -1}},
            {300, EVENT_TYPE_WITHDRAWAL, QUEUE_WORLD_GUARD, {0, 107, 57}},
            {300, EVENT_TYPE_WITHDRAWAL, QUEUE_WORLD_GUARD, {1, 108, 58}},
            {400, EVENT_TYPE_KNOCKOUT, QUEUE_WORLD_EGG, {}}})});
    // Objects the world lacks: those whose handler needs one are dropped, the rest come back without one.
    out.push_back({"queue_load_fuzz/missing_objects.dat",
        queue_bytes({{50, EVENT_TYPE_DRUG, 999, {1, 1, 1, 1, 1, 1}}, {60, EVENT_TYPE_POISON, 2, {}},
            {70, EVENT_TYPE_SCRIPT, 5000, {0x2000001, 9}}, {80, EVENT_TYPE_WITHDRAWAL, -2, {0, 106, 56}},
            {90, EVENT_TYPE_FLARE, 201, {}}, {95, EVENT_TYPE_SNEAK, -1, {}},
            {99, EVENT_TYPE_RADIATION, QUEUE_WORLD_PLAYER, {-4, 0}}})});
    out.push_back({"queue_load_fuzz/empty.dat", queue_bytes({})});
    // A negative count reads as none; bytes after the last event are left.
    std::vector<uint8_t> negative = queue_bytes(-3, {{10, EVENT_TYPE_GAME_TIME, -2, {}}});
    out.push_back({"queue_load_fuzz/negative_count.dat", negative});
    // Refused: a type past the table after a good event; a count of more events than the file holds; a
    // payload cut short.
    out.push_back({"queue_load_fuzz/type_past.dat",
        queue_bytes({{10, EVENT_TYPE_SCRIPT, -2, {0x2000001, 1}}, {20, EVENT_TYPE_COUNT, -2, {}}})});
    out.push_back({"queue_load_fuzz/count_past.dat",
        queue_bytes(3, {{10, EVENT_TYPE_POISON, QUEUE_WORLD_PLAYER, {}}, {20, EVENT_TYPE_SNEAK, -2, {}}})});
    std::vector<uint8_t> cut = queue_bytes({{10, EVENT_TYPE_DRUG, QUEUE_WORLD_PLAYER, {1, 2, 3, 4, 5, 6}}});
    cut.resize(cut.size() - 2);
    out.push_back({"queue_load_fuzz/payload_cut.dat", cut});
}

// Operation sequences for the heap and the cache, and art lists.
void add_memory_seeds(std::vector<Seed>& out)
{
    // Heap: five 100-byte blocks (0, request high, low, fill), the second and fourth freed (2, pick) and the
    // third locked (3, pick), then 300 bytes that only compaction of the first run can give, and a request
    // exactly the size of a free block left behind.
    std::vector<uint8_t> heap;
    for (int i = 0; i < 5; i++)
        heap.insert(heap.end(), {0, 0, 100, static_cast<uint8_t>(0x11 * (i + 1))});
    heap.insert(heap.end(), {2, 1, 2, 2, 3, 1, 0, 0x06, 0x40, 0x77, 0, 0, 101, 0x88, 4, 0, 1, 0x0F, 0xA0, 0x99});
    out.push_back({"heap_ops_fuzz/compaction_and_exact_fit", heap});
    // Cache: 32 keys of (size / 16, fail byte), then (op, key) pairs; 0 locks, 2 unlocks the oldest hold.
    // Making room for key 5 of 1840 bytes: the target (1840 + 2320 / 5) is exactly key 2's size.
    auto cache_seed = [](std::vector<std::pair<int, int>> sizes, std::vector<int> touches) {
        std::vector<uint8_t> bytes(64, 1);
        for (auto& [key, units] : sizes) {
            bytes[static_cast<size_t>(2 * key)] = static_cast<uint8_t>(units);
        }
        for (int key : touches) {
            bytes.insert(bytes.end(), {0, static_cast<uint8_t>(key), 2, 0});
        }
        return bytes;
    };
    out.push_back({"cache_ops_fuzz/exact_size", cache_seed({{1, 1}, {2, 144}, {5, 115}}, {1, 2, 5})});
    // Key 3 has a hit; keys 1 and 2 add up to exactly the target 192 + 3920 / 5 before it is reached.
    out.push_back({"cache_ops_fuzz/exact_sum", cache_seed({{1, 1}, {2, 60}, {3, 184}, {5, 12}}, {1, 2, 3, 3, 5})});
    // Art lists: aliases past the list and negative, names cut at 12 and at each separator, a line longer than
    // the reader's buffer, carriage returns, a NUL, names that leave the folder and a last line left open.
    std::string lines = art_list_text({"hmjmps,2", "hfjmps,-1", "abcdefghijklmnop,1", "tab\tx,9,8,7", "cr.frm\r",
        "sp 0,1,2,3", "..", "a\\b", "c:d", "@x", ",5"});
    lines += std::string(230, 'w') + ",4\n" + std::string("nul") + std::string(1, '\0') + "z,1,2\n" + "open,3,2,1";
    out.push_back({"art_list_fuzz/edges.lst", std::vector<uint8_t>(lines.begin(), lines.end())});
}


std::vector<Seed> seeds()
{
    std::vector<Seed> out;
    std::vector<uint8_t> empty{0};
    std::vector<uint8_t> block = empty_script_block();
    empty.insert(empty.end(), block.begin(), block.end());
    out.push_back({"script_block_fuzz/empty.dat", empty});
    out.push_back({"script_block_fuzz/mixed.dat", mixed_block(false)});
    out.push_back({"script_block_fuzz/saved_copy.dat", mixed_block(true)});
    // Records stored with flags: loaded (which the load clears), others it keeps, and records not to be saved
    // ahead of ones to be saved, which a save packs behind them and leaves out.
    {
        std::vector<ScriptRec> lists[5];
        const int flags[] = {SCRIPT_FLAG_LOADED | SCRIPT_FLAG_INACTIVE, SCRIPT_FLAG_NO_SAVE, SCRIPT_FLAG_NO_SAVE | 1,
            SCRIPT_FLAG_EXECUTED | SCRIPT_FLAG_NO_REMOVE, SCRIPT_FLAG_LOADED};
        for (int i = 0; i < 5; i++) {
            ScriptRec item;
            item.sid = 0x3000000 | (i + 1);
            item.flags = flags[i];
            item.ownerId = 60 + i;
            lists[3].push_back(item);
        }
        std::vector<uint8_t> seed{0};
        std::vector<uint8_t> block = script_block_bytes(lists);
        seed.insert(seed.end(), block.begin(), block.end());
        out.push_back({"script_block_fuzz/flags.dat", seed});
    }

    // Steps over the world opcodes (a byte choosing the opcode, then a choice byte per argument): each opcode
    // once with choices that cycle through the values and objects, then a sword created at 20102, lit, named,
    // and the script's owner destroyed.
    std::vector<uint8_t> steps;
    auto step = [](int opcode) {
        int k = 0;
        while (WORLD_OPCODES[k] != opcode) {
            k++;
        }
        return static_cast<uint8_t>(k);
    };
    for (int opcode : WORLD_OPCODES) {
        steps.push_back(step(opcode));
        for (size_t k = 0; k < std::strlen(intExtraOpcodeInfo(opcode)->args); k++) {
            steps.push_back(static_cast<uint8_t>(opcode + k));
        }
    }
    out.push_back({"intextra_ops_fuzz/every_opcode.dat", steps});
    out.push_back({"intextra_ops_fuzz/create_light_destroy.dat",
        {step(0x80B7), 37, 24, 0, 4, step(0x8107), 6, 18, 8, step(0x80A4), 6, step(0x80F4), 5, step(0x80A4), 6}});
    // The player and then the script's owner put into the door, which is destroyed with all it holds.
    out.push_back({"intextra_ops_fuzz/holder_destroyed.dat",
        {step(0x80D8), 3, 1, step(0x80D8), 3, 5, step(0x80F4), 3, step(0x80A4), 1}});
    // The chest given to the guard, then offered to the player too, and the guard destroyed.
    out.push_back({"intextra_ops_fuzz/held_twice.dat",
        {step(0x80D8), 2, 4, step(0x8116), 1, 4, 3, step(0x80F4), 2, step(0x80A4), 4}});
    // The chest given to the player, who is then killed and so loses its script: the reload after the input
    // leaves the map with the chest carried by a player without a script, and the next reload leaves it again.
    out.push_back({"intextra_ops_fuzz/carried_chest_player_killed.dat",
        {0, step(0x8116), 1, 4, 1, step(0x80ED), 1, 0}});
    // A first byte of 2k picks the engine path k that runs the steps as a procedure: the guard's damage
    // procedure destroying the guard, then its attacker; its combat turn ending it; the door's use, the talk.
    // Steps whose results the target reads: the getters of the player, the guard, the door, the chest, no
    // object and the owner, before anything changes; then the tile in each kind of direction and distance,
    // the roll tests, an art identifier's animation code and a random number. Argument bytes index the
    // target's values: 1 is 1, 2 is 2, 4 is -1, 6 is 5, 19 is 200, 23 is 20100, 25 is 20305 (an odd column),
    // 28 is 39999 (the last row), 32 is INT_MIN, 55 is 864000.
    out.push_back({"intextra_ops_fuzz/results.dat",
        {0, step(0x8100), 1, step(0x8100), 2, step(0x80EC), 2, step(0x80D4), 1, step(0x8149), 3, step(0x80C8), 4,
            step(0x80C8), 0, step(0x8100), 5, step(0x80D4), 0, step(0x80A6), 1, step(0x80A6), 4, step(0x80F8), 23,
            step(0x80D5), 23, 6, 2, step(0x80D5), 23, 0, 1, step(0x80D5), 25, 0, 1, step(0x80D5), 28, 3, 19,
            step(0x80D5), 23, 2, 19, step(0x80D5), 4, 1, 1, step(0x80D5), 23, 4, 1, step(0x80D5), 23, 1, 4,
            step(0x80D5), 32, 1, 4, step(0x80AF), 2, step(0x80AF), 3, step(0x80AF), 4, step(0x80B0), 0,
            step(0x80B0), 1, step(0x80B0), 19, step(0x814A), 55, step(0x80B4), 6, 11}});
    // Steps the model follows past the first: an object's rotation, visibility, AI packet, team and a trait of no
    // meaning; distances and directions between tiles (20305 on an odd column, 39999 on the last row, -1) and
    // between the player, the guard, the door and no object; statistics of the guard, the player and the door;
    // what the chest carries of pids 41, 4 and 5 (75, 3 and 1 units) and the guard of pid 2; a global and a map variable read, set
    // (to 666, then to 2, then a map variable to a text) and read again, a variable past the last; and the
    // opcodes of one answer. Argument bytes: 11 is 10, 20 is 666, 21 is 669, 38 is pid 2, 58 is 4, 59 is 41.
    out.push_back({"intextra_ops_fuzz/model.dat",
        {0, step(0x80F3), 1, 2, 11, step(0x80F3), 1, 1, 11, step(0x80F3), 1, 3, 11, step(0x80F3), 1, 2, 20,
            step(0x80F3), 1, 2, 6, step(0x80F3), 1, 2, 7, step(0x80F3), 1, 4, 21, step(0x80F3), 1, 2, 3,
            step(0x80D2), 23, 25, step(0x80D2), 23, 24, step(0x80D2), 26, 28, step(0x80D2), 4, 23,
            step(0x80D2), 28, 0, step(0x80D3), 1, 2, step(0x80D3), 2, 3, step(0x80D3), 2, 0, step(0x814C), 23, 25,
            step(0x814C), 25, 23, step(0x814C), 23, 26, step(0x814C), 28, 0, step(0x80CA), 2, 0, step(0x80CA), 1, 7,
            step(0x80CA), 3, 1, step(0x80BA), 4, 59, step(0x80BA), 4, 58, step(0x80BA), 4, 6, step(0x80BA), 2, 38, step(0x80C5), 0,
            step(0x80C6), 0, 20, step(0x80C5), 0, step(0x80C3), 0, step(0x80C4), 0, 2, step(0x80C3), 0,
            step(0x80C4), 1, 20, step(0x80C3), 1, step(0x80C4), 2, 3, step(0x80C3), 2, step(0x80C5), 29,
            step(0x80AD), 1, 2, 3, step(0x80B5), 1, 2, step(0x8128), step(0x8102), 2, 1, 11, 2}});
    // Locks read, set and cleared on the door, the chest and the guard (who has none), whether the door and the
    // chest are open, and a critter's poison, flight and skills (byte 9 is skill 8).
    out.push_back({"intextra_ops_fuzz/model_locks.dat",
        {0, step(0x812D), 3, step(0x812E), 3, step(0x812D), 3, step(0x812F), 3, step(0x812D), 3, step(0x812E), 4,
            step(0x812D), 4, step(0x812E), 2, step(0x812D), 2, step(0x812D), 0, step(0x8130), 3, step(0x8130), 4,
            step(0x8130), 0, step(0x8123), 2, step(0x8123), 3, step(0x8151), 2, step(0x8151), 1, step(0x80AA), 2, 1,
            step(0x80AA), 1, 9, step(0x80AA), 3, 1, step(0x80AA), 0, 1}});
    out.push_back({"intextra_ops_fuzz/damage_destroys_self.dat", {2, step(0x80F4), 5}});
    out.push_back({"intextra_ops_fuzz/damage_destroys_attacker.dat", {2, step(0x80BD), step(0x80F4), 6}});
    out.push_back({"intextra_ops_fuzz/turn_destroys_self.dat", {4, step(0x80F4), 5, step(0x80A4), 5}});
    out.push_back({"intextra_ops_fuzz/door_use_destroys_door.dat", {10, step(0x80F4), 5}});
    out.push_back({"intextra_ops_fuzz/talk_destroys_speaker.dat", {12, step(0x80F4), 5}});
    AiPacketSpec guard;
    guard.name = "Guard";
    guard.hurt_too_much = "BLIND, crippled_legs,crippled ,wounded";
    AiPacketSpec archer = guard;
    archer.name = "Archer";
    archer.packet_num = 3;
    archer.attack_start = 90;
    std::string two = ai_packets_text({guard, archer});
    out.push_back({"ai_packets_fuzz/two.txt", std::vector<uint8_t>(two.begin(), two.end())});
    archer.omit = {"last_msg"};
    std::string broken = ai_packets_text({guard, archer});
    out.push_back({"ai_packets_fuzz/missing_key.txt", std::vector<uint8_t>(broken.begin(), broken.end())});
    // A packet whose number equals the count of packets, which the name look-up does not answer.
    archer.omit = {};
    archer.packet_num = 2;
    std::string at_count = ai_packets_text({guard, archer});
    out.push_back({"ai_packets_fuzz/number_at_count.txt", std::vector<uint8_t>(at_count.begin(), at_count.end())});
    // Save sections of the rules (the first byte picks the section): player statistics at their highest with a
    // level past the last, and at their lowest; the last trait with an empty slot; the last tags.
    auto section = [](uint8_t which, const std::vector<int>& words) {
        std::vector<uint8_t> bytes{which};
        for (int word : words) {
            put_be32(bytes, static_cast<uint32_t>(word));
        }
        return bytes;
    };
    constexpr int most = std::numeric_limits<int>::max();
    out.push_back({"rules_sections_fuzz/stat_highest.dat", section(0, {most, 500, most, 20, most})});
    out.push_back({"rules_sections_fuzz/stat_lowest.dat", section(0, {0, 1, 0, -20, 0})});
    out.push_back({"rules_sections_fuzz/traits_last.dat", section(4, {-1, 15})});
    out.push_back({"rules_sections_fuzz/tags_last.dat", section(1, {17, -1, 0, 16})});
    add_worldmap_tables_seeds(out);

    // Script lists: lines with and without run information, one with no dot, and a name that tries to leave
    // the script folder.
    auto bytes_of_text = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    out.push_back({"script_list_fuzz/lines.lst",
        bytes_of_text(script_list_text({script_list_line("player"), script_list_line("guard", 3, false, true),
            script_list_line("door", 2, true), "nodot line", script_list_line("..\\up", 1)}))});
    // Prototype lists (the first byte picks the type): items with a name that is not plain, and critters
    // whose last line is left open.
    std::vector<uint8_t> items{0};
    std::vector<uint8_t> itemList = bytes_of_text(proto_list_text({"00000001.pro", "sword.pro", "..", "a\\b.pro"}));
    items.insert(items.end(), itemList.begin(), itemList.end());
    out.push_back({"proto_list_fuzz/items.lst", items});
    std::vector<uint8_t> critters{1};
    std::vector<uint8_t> critterList = bytes_of_text(proto_list_text({"00000001.pro", "00000002.pro"}, false));
    critters.insert(critters.end(), critterList.begin(), critterList.end());
    out.push_back({"proto_list_fuzz/critters.lst", critters});
    add_proto_load_seeds(out);
    // Biographies: the sample's own, and one whose lines are longer than the panel and the reader's buffer.
    out.push_back({"biography_fuzz/sample.bio", bytes_of_text(shell_biography_text(SHELL_PREMADES[0]))});
    out.push_back({"biography_fuzz/long_lines.bio",
        bytes_of_text(std::string(300, 'W') + "\r\n" + std::string(40, 'i') + "\n\n" + shell_biography_text(SHELL_PREMADES[1]))});
    // Credits and quotes: the sample's two files, and one with carriage returns, a title wider than the screen,
    // a line longer than the reader keeps, a NUL and a last line left open.
    out.push_back({"credits_text_fuzz/credits.txt", bytes_of_text(shell_credits_text())});
    out.push_back({"credits_text_fuzz/quotes.txt", bytes_of_text(shell_quotes_text())});
    out.push_back({"credits_text_fuzz/rough.txt",
        bytes_of_text("@" + std::string(80, 'W') + "\r\n#" + std::string(300, 'm') + "\n;\n" + std::string("a\0b\n", 4)
            + "@\n#\nLAST")});
    // Narration subtitles: the sample's, and one with lines without a colon, a subtitle too long for one line of
    // the picture, a word wider than it, and more subtitles than are read.
    out.push_back({"endgame_subtitles_fuzz/sample.txt",
        bytes_of_text(shell_narration_subtitles({"The road behind you is long.", "The desert keeps its own counsel."}))});
    std::vector<std::string> rough{"", ":", "a:b:c", std::string(240, 'x'),
        "a long subtitle that the picture wraps over several lines, " + std::string(40, 'w') + " and more words"};
    for (int i = 0; i < 55; i++) {
        rough.push_back("line " + std::to_string(i));
    }
    out.push_back({"endgame_subtitles_fuzz/rough.txt",
        bytes_of_text("no colon here\r\n\n" + shell_narration_subtitles(rough))});
    // Demo descriptions: the sample's, one whose recording name fills its field without a terminator, one
    // that names a parent folder, and one a byte short.
    std::vector<uint8_t> demo = shell_demo_description();
    out.push_back({"selfrun_sdf_fuzz/demo1.sdf", demo});
    std::vector<uint8_t> unterminated = demo;
    std::fill(unterminated.begin(), unterminated.begin() + 13, 'A');
    out.push_back({"selfrun_sdf_fuzz/unterminated.sdf", unterminated});
    std::vector<uint8_t> parent = demo;
    const char up[] = "..\\DEMO1.VCR";
    std::copy(up, up + sizeof(up), parent.begin());
    out.push_back({"selfrun_sdf_fuzz/parent.sdf", parent});
    out.push_back({"selfrun_sdf_fuzz/short.sdf", std::vector<uint8_t>(demo.begin(), demo.end() - 1)});
    // Names at the field's limit (12 characters and the terminator) with a stop key past 16 bits, and names one
    // past the rule: nine characters before the dot, four after it, a dot with nothing after it.
    auto named = [&](const char* recording, const char* map, uint32_t stop) {
        std::vector<uint8_t> bytes(30, 0);
        std::memcpy(bytes.data(), recording, std::strlen(recording));
        std::memcpy(bytes.data() + 13, map, std::strlen(map));
        for (int i = 0; i < 4; i++) {
            bytes[26 + i] = static_cast<uint8_t>(stop >> (24 - 8 * i));
        }
        return bytes;
    };
    out.push_back({"selfrun_sdf_fuzz/twelve.sdf", named("ABCDEFGH.VCR", "{}_-$~@!.MAP", 0x80010203u)});
    out.push_back({"selfrun_sdf_fuzz/nine_before_dot.sdf", named("ABCDEFGHI.VC", "TEST.MAP", 18)});
    out.push_back({"selfrun_sdf_fuzz/four_after_dot.sdf", named("DEMO1.VCR", "TEST.MAPX", 18)});
    out.push_back({"selfrun_sdf_fuzz/bare_dot.sdf", named("DEMO1.", "TEST.MAP", 18)});
    // Automap databases: fresh, one packed entry, and a packed entry before a raw one.
    std::vector<uint8_t> image = automap_blank_image();
    for (int row = 10; row < 60; row++) {
        automap_set_cell(image, row, 40, 1);
        automap_set_cell(image, row, 90, row % 2 + 1);
    }
    out.push_back({"automap_db_fuzz/fresh.db", automap_db_bytes()});
    out.push_back({"automap_db_fuzz/one.db", automap_db_bytes({automap_entry(3, 0, image)})});
    std::vector<uint8_t> raw(10000);
    for (size_t i = 0; i < raw.size(); i++) {
        raw[i] = static_cast<uint8_t>(i * 37 + i / 100);
    }
    out.push_back({"automap_db_fuzz/two.db", automap_db_bytes({automap_entry(4, 1, image), {18, 2, 0, raw}})});
    // Three entries out of index order, the first re-recorded with both later ones moved; a packed stream that
    // goes on past the image, which the reader cuts at 10000 bytes.
    out.push_back({"automap_db_fuzz/three.db",
        automap_db_bytes({automap_entry(10, 0, image), {5, 2, 0, raw}, automap_entry(3, 1, automap_blank_image())})});
    AutomapEntrySpec longer = automap_entry(3, 0, image);
    longer.data.insert(longer.data.end(), {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
    out.push_back({"automap_db_fuzz/longer_stream.db", automap_db_bytes({longer})});
    // Damages to a saved slot (kind, file, offset, length, bytes): none; "SAVE.DAT" cut in its sections; a map
    // name in the list that climbs out; the automap copy removed.
    out.push_back({"save_slot_fuzz/whole.dat", {}});
    out.push_back({"save_slot_fuzz/cut.dat", {1, 2, 0, 0, 0x7F, 0x40, 0}});
    out.push_back({"save_slot_fuzz/climb.dat", {0, 2, 0, 0, 0x7F, 0x1C, 3, '.', '.', '\\'}});
    out.push_back({"save_slot_fuzz/no_automap.dat", {3, 0, 0, 0, 0, 0, 0}});
    // The same cut and removal loaded over the running sample map (the first byte's top bit), which the load
    // keeps first and brings back.
    out.push_back({"save_slot_fuzz/kept_cut.dat", {0x81, 2, 0, 0, 0x7F, 0x40, 0}});
    out.push_back({"save_slot_fuzz/kept_no_automap.dat", {0x83, 0, 0, 0, 0, 0, 0}});
    // Values no reader refuses written into the header of "SAVE.DAT" (file 2): the slot must load as saved with
    // them. The game time at 0 and at the clock's end (from the main menu and over the running map); another
    // name, description, real and game dates, elevation, map number and picture.
    auto header_at = [](uint8_t kind, uint32_t offset, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> damage{kind, 2, static_cast<uint8_t>(offset >> 24), static_cast<uint8_t>(offset >> 16),
            static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset), static_cast<uint8_t>(bytes.size())};
        damage.insert(damage.end(), bytes.begin(), bytes.end());
        return damage;
    };
    out.push_back({"save_slot_fuzz/time_zero.dat", header_at(0, 107, {0, 0, 0, 0})});
    out.push_back({"save_slot_fuzz/kept_time_zero.dat", header_at(0x80, 107, {0, 0, 0, 0})});
    out.push_back({"save_slot_fuzz/time_end.dat", header_at(0, 107, {0x7F, 0xFF, 0xFF, 0xFF})});
    std::vector<uint8_t> fields = header_at(0, 29, {'A', 'd', 'a', 0});
    for (const std::vector<uint8_t>& more : {header_at(0, 61, {'n', 'o', 'o', 'n', '!'}),
             header_at(0, 91, std::vector<uint8_t>(16, 0xFF)), header_at(0, 111, {0, 2}),
             header_at(0, 113, {0x12, 0x34}), header_at(0, 5131, {1, 2, 3})}) {
        fields.insert(fields.end(), more.begin(), more.end());
    }
    out.push_back({"save_slot_fuzz/header_fields.dat", fields});
    // The name's edges: none, and all 32 characters with no terminator (a description of 30 without one too).
    out.push_back({"save_slot_fuzz/name_empty.dat", header_at(0, 29, {0})});
    std::vector<uint8_t> full = header_at(0, 29, std::vector<uint8_t>(32, 'N'));
    std::vector<uint8_t> description = header_at(0, 61, std::vector<uint8_t>(30, 'D'));
    full.insert(full.end(), description.begin(), description.end());
    out.push_back({"save_slot_fuzz/name_full.dat", full});
    // Four bytes of ones at points spread over the sections behind the header of "SAVE.DAT" (file 2), and over
    // the map copy (file 1): damages that the header check passes and the sections' own readers must refuse.
    auto ones_at = [](uint8_t file, uint32_t offset) {
        return std::vector<uint8_t>{0, file, static_cast<uint8_t>(offset >> 24), static_cast<uint8_t>(offset >> 16),
            static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset), 4, 0xFF, 0xFF, 0xFF, 0xFF};
    };
    for (uint32_t k = 0; k < 7400; k += 128) {
        char name[64];
        std::snprintf(name, sizeof(name), "save_slot_fuzz/sections_%04u.dat", static_cast<unsigned>(k));
        out.push_back({name, ones_at(2, static_cast<uint32_t>(LS_HEADER_SIZE) + k)});
    }
    for (uint32_t k = 0; k < 40000; k += 2500) {
        char name[64];
        std::snprintf(name, sizeof(name), "save_slot_fuzz/map_copy_%05u.dat", static_cast<unsigned>(k));
        out.push_back({name, ones_at(1, k)});
    }
    // A text font whose spacing (3) moves its glyphs within their fixed-width cells: widths of both parities below
    // the widest (10, two bytes a row), ink at every glyph's edges, and an empty glyph.
    FontArt spaced;
    spaced.height = 3;
    spaced.spacing = 3;
    spaced.glyphs.resize(6);
    spaced.glyphs[1] = {1, {"#", ".", "#"}};
    spaced.glyphs[2] = {2, {"#.", ".#", "##"}};
    spaced.glyphs[3] = {5, {"#...#", ".#.#.", "..#.."}};
    spaced.glyphs[4] = {10, {"#........#", ".#......#.", "##########"}};
    out.push_back({"font_load_fuzz/mono_spaced", font_file(spaced)});
    // An interface font whose glyphs hold every coverage level, those above the top one included, glyphs shorter
    // than the font, and a space drawn with a glyph of its own.
    AafFont levels;
    levels.height = 6;
    levels.letter_spacing = 1;
    levels.space_width = 3;
    levels.line_spacing = 2;
    AafGlyph& big = levels.glyphs[static_cast<unsigned char>('A')];
    big = {4, 4, {}};
    for (uint8_t level = 0; level < 16; level++) {
        big.pixels.push_back(level);
    }
    levels.glyphs[static_cast<unsigned char>('g')] = {3, 5, {0, 7, 13, 1, 0, 12, 2, 8, 0, 9, 3, 0, 10, 11, 255}};
    levels.glyphs[static_cast<unsigned char>(' ')] = {2, 1, {5, 6}};
    out.push_back({"aaf_load_fuzz/every_level", aaf_file(levels)});
    // A picture of odd width with padded lines whose file ends halfway through: the rows past the end keep what
    // the padding of the rows before them left.
    PcxOptions padded;
    padded.bytes_per_line = 8;
    padded.pad_value = 0x55;
    padded.with_palette = false;
    std::vector<uint8_t> cut = pcx_file(pcx_test_image(5, 6), padded);
    cut.resize(128 + (cut.size() - 128) / 2);
    out.push_back({"pcx_fuzz/cut_short", cut});
    add_save_section_seeds(out);
    add_slot_list_seeds(out);
    add_sfx_cache_seeds(out);
    add_map_seeds(out);
    add_object_block_seeds(out);
    add_map_load_seeds(out);
    add_map_vars_seeds(out);
    add_message_seeds(out);
    add_badword_seeds(out);
    add_subtitle_seeds(out);
    add_movie_seeds(out);
    add_color_table_seeds(out);
    add_config_seeds(out);
    add_assoc_seeds(out);
    add_frame_seeds(out);
    add_decoder_seeds(out);
    add_db_archive_seeds(out);
    add_script_run_seeds(out);
    add_script_instruction_seeds(out);
    add_character_seeds(out);
    add_lip_seeds(out);
    add_script_state_seeds(out);
    add_queue_seeds(out);
    add_vcr_seeds(out);
    add_memory_seeds(out);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: fuzz_seeds [--check] CORPUS_DIR\n");
        return 2;
    }
    std::string dir = argv[argc - 1];
    int failures = 0;
    for (const Seed& seed : seeds()) {
        std::string path = dir + "/" + seed.path;
        if (check) {
            // A missing file reads as empty and so differs.
            if (read_file(path) != seed.bytes) {
                std::fprintf(stderr, "%s differs from its writer's output; run fuzz_seeds %s\n", path.c_str(),
                    dir.c_str());
                failures++;
            }
            continue;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            failures++;
        }
    }
    return failures == 0 ? 0 : 1;
}
