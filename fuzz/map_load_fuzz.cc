// Map files: the input is a whole map file, read as the saved copy or shipped map it claims to be. A
// load either succeeds or leaves the empty map; either way the map draws and saves again. The target reads
// the header, the variables and the squares on its own and knows what the loader must refuse: another
// version, a name that is not a plain one, an entering elevation or tile off the map, counts and squares past
// the file's end, a negative script count, and (behind an empty script block) an object block its own reader
// refuses (object_trees.h). A map it finds whole must load, and hold what the bytes say: the header, the
// variables, the squares, every object with the fields of its kind (a critter's combat and health words, a
// weapon's rounds and ammunition, an exit grid's destination) and its inventory, and the player at the
// entering tile, elevation and rotation (a rotation past 5 is no refusal: the player keeps the way it faced).
// Every bit of the squares is compared: a load shows every roof, then hides the roof over the player where it
// stood before (as the elevation is set) and where it enters, the roof left showing again on the new elevation.
// The saved copy must load back to the same header, variables, squares (an elevation of blank floors and roofs
// with nothing lasting on it comes back without its flags; roofs are hidden over the player's places again)
// and objects, field by field, and save to the same bytes but for those squares.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "game/world/tile_refresh.h"
#include "game/world/tile.h"
#include "object_trees.h"
#include "plib/db/db.h"
#include "support/fuzz_scratch.h"
#include "support/proto_double.h"

using namespace drovane;

namespace {

test::ObjectWorld* world = nullptr;
fuzz_objects::Know know;

constexpr int HEADER_BYTES = 236;
// The map's one weapon prototype, and the ammunition it loads.
constexpr int WEAPON_PID = 0x10;
constexpr int WEAPON_AMMO_PID = 0x11;
constexpr int WEAPON_CAPACITY = 12;

int32_t be32(const uint8_t* p)
{
    return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
        | (static_cast<uint32_t>(p[2]) << 8) | p[3]);
}

// Square words: bits 0-11 the floor's tile, 16-27 the roof's (1 for either: blank); bit 28 a hidden roof, bit
// 29 a roof that stays shown.
constexpr int BLANK_SQUARE = 0x00010001;
constexpr int ROOF_HIDDEN = 0x10000000;
constexpr int ROOF_FIXED = 0x20000000;

bool blank_roof(int word)
{
    return ((word >> 16) & 0xFFF) == 1;
}

// The roof fill from a square of one elevation's grid: hiding sets bit 28 through the squares reached through
// their four neighbours that have a roof neither hidden yet nor one that stays shown; showing clears it through
// the hidden ones.
void fill_roof(int* grid, int column, int row, bool show)
{
    std::vector<std::pair<int, int>> pending{{column, row}};
    while (!pending.empty()) {
        auto [c, r] = pending.back();
        pending.pop_back();
        if (c < 0 || c >= 100 || r < 0 || r >= 100)
            continue;
        int& word = grid[r * 100 + c];
        if (blank_roof(word) || (show ? (word & ROOF_HIDDEN) == 0 : (word & (ROOF_HIDDEN | ROOF_FIXED)) != 0))
            continue;
        word = show ? word & ~ROOF_HIDDEN : word | ROOF_HIDDEN;
        pending.insert(pending.end(), {{c, r + 1}, {c, r - 1}, {c + 1, r}, {c - 1, r}});
    }
}

// The square, elevation and roof the player stood under when last placed; a map's objects being emptied
// forgets them.
struct RoofWatch {
    int column = -1;
    int row = -1;
    int elevation = -1;
    bool empty = true;

    // The player placed on a tile of a square other than the last, or on another elevation: when the roof there
    // or its flags differ from the last, the roof left is shown again on the elevation now stood on and the
    // roof entered is hidden.
    void stand(std::vector<int>& squares, int tile, int at_elevation)
    {
        if (tile < 0 || tile >= 40000 || at_elevation < 0 || at_elevation > 2)
            return;
        int c = (tile % 200) / 2;
        int r = tile / 400;
        if (c == column && r == row && at_elevation == elevation)
            return;
        int* grid = squares.data() + at_elevation * MAP_SQUARES;
        unsigned word = static_cast<unsigned>(grid[r * 100 + c]);
        unsigned last = column != -1 && row != -1 ? static_cast<unsigned>(grid[row * 100 + column]) : 0;
        bool none = blank_roof(static_cast<int>(word));
        if (none != empty || word >> 28 != last >> 28) {
            if (!empty)
                fill_roof(grid, column, row, true);
            if (!none)
                fill_roof(grid, c, r, false);
        }
        *this = RoofWatch{c, r, at_elevation, none};
    }
};

// Where the player stands: a tile and an elevation.
struct Place {
    int tile;
    int elevation;
};

// The squares a load leaves from the words it reads (blank ones for an elevation the file leaves out): every
// roof shown, then the player placed where it stood (as the elevation is set) and then at the entering tile.
std::vector<int> loaded_squares(std::vector<int> words, Place before, Place entering)
{
    for (int& word : words)
        word &= ~ROOF_HIDDEN;
    RoofWatch watch;
    watch.stand(words, before.tile, before.elevation);
    watch.stand(words, entering.tile, entering.elevation);
    return words;
}

Place player_place()
{
    return Place{obj_dude->tile, obj_dude->elevation};
}

// What a load leaves: the header, both variable sets, the squares and the lasting objects' records with
// their inventories, in the world's order.
struct MapState {
    MapHeader header;
    std::vector<int> globals;
    std::vector<int> locals;
    std::vector<int> squares;
    std::vector<int> objects;
    // By elevation: whether a lasting object stands there.
    bool lasting[3] = {};
};

bool is_fixture(const Object* o)
{
    return o == obj_dude || o == obj_egg;
}

// Objects that cannot be removed would outlive the map and stand in the next one.
void release_objects()
{
    for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
        if (!is_fixture(o))
            o->flags &= ~static_cast<unsigned>(OBJECT_NO_REMOVE);
    }
}

// `reread`: the objects as a load of their written records gives them back.
MapState map_state_now(bool reread = false)
{
    MapState state;
    state.header = map_data;
    state.globals.assign(map_global_vars, map_global_vars + num_map_global_vars);
    state.locals.assign(map_local_vars, map_local_vars + num_map_local_vars);
    for (int e = 0; e < 3; e++)
        state.squares.insert(state.squares.end(), square[e], square[e] + MAP_SQUARES);
    // Temporary objects (the player, a map script's holder) are made afresh by each load.
    for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
        if ((o->flags & OBJECT_TEMPORARY) == 0 && !is_fixture(o)) {
            fuzz_objects::flatten(o, know, state.objects, reread);
            if (o->elevation >= 0 && o->elevation <= 2)
                state.lasting[o->elevation] = true;
        }
    }
    return state;
}

// The squares a saved copy of the state reads back: an elevation of blank floors and roofs alone, whatever
// their flags, that holds no lasting object is saved without its squares, and so reads back blank.
std::vector<int> squares_saved(const MapState& state)
{
    std::vector<int> squares = state.squares;
    for (int e = 0; e < 3; e++) {
        auto first = squares.begin() + e * MAP_SQUARES;
        bool blank = std::all_of(
            first, first + MAP_SQUARES, [](int word) { return (word & 0xFFF) == 1 && blank_roof(word); });
        if (blank && !state.lasting[e])
            std::fill(first, first + MAP_SQUARES, BLANK_SQUARE);
    }
    return squares;
}

// The index only when `index` is set: a load takes a shipped map's index from its name.
bool same_header(const MapHeader& a, const MapHeader& b, bool index)
{
    return a.version == b.version && std::strncmp(a.name, b.name, MAP_NAME_SIZE) == 0
        && a.enteringTile == b.enteringTile && a.enteringElevation == b.enteringElevation
        && a.enteringRotation == b.enteringRotation && a.localVariablesCount == b.localVariablesCount
        && a.scriptIndex == b.scriptIndex && a.flags == b.flags && a.field_34 == b.field_34
        && a.globalVariablesCount == b.globalVariablesCount && (!index || a.index == b.index)
        && a.lastVisitTime == b.lastVisitTime && std::memcmp(a.reserved, b.reserved, sizeof(a.reserved)) == 0;
}

void expect_squares(const char* what, const std::vector<int>& want)
{
    for (int e = 0; e < 3; e++) {
        for (int i = 0; i < MAP_SQUARES; i++) {
            unsigned got = static_cast<unsigned>(square[e][i]);
            if (got != static_cast<unsigned>(want[static_cast<size_t>(e * MAP_SQUARES + i)])) {
                std::fprintf(stderr, "%s: square %d of elevation %d: want %#x, got %#x\n", what, i, e,
                    static_cast<unsigned>(want[static_cast<size_t>(e * MAP_SQUARES + i)]), got);
                std::abort();
            }
        }
    }
}

// The map loaded from the input holds the header, variables and squares the input's bytes give.
void check_against_input(const uint8_t* data, size_t size, Place before)
{
    const MapHeader& h = map_data;
    if (size < HEADER_BYTES)
        __builtin_trap();
    int globals = std::max(be32(data + 48), 0);
    int locals = std::max(be32(data + 32), 0);
    bool same = h.version == be32(data) && std::memcmp(h.name, data + 4, MAP_NAME_SIZE) == 0
        && h.enteringTile == be32(data + 20) && h.enteringElevation == be32(data + 24)
        && h.enteringRotation == be32(data + 28) && h.localVariablesCount == locals
        && h.scriptIndex == be32(data + 36) && h.flags == be32(data + 40) && h.field_34 == be32(data + 44)
        && h.globalVariablesCount == globals && h.lastVisitTime == be32(data + 56);
    // A shipped map's index comes from its name; a saved copy keeps the one it holds.
    if (strcasestr(h.name, ".sav") != nullptr && h.index != be32(data + 52))
        same = false;
    for (int i = 0; i < 44; i++)
        same = same && h.reserved[i] == be32(data + 60 + 4 * i);
    if (!same)
        __builtin_trap();

    // The world holds no ".GAM" file to replace a shipped map's globals, so the map keeps those it holds.
    size_t at = HEADER_BYTES;
    if (size - at < 4 * (static_cast<size_t>(globals) + static_cast<size_t>(locals)))
        __builtin_trap();
    if (num_map_global_vars != globals || num_map_local_vars != locals)
        __builtin_trap();
    for (int i = 0; i < globals; i++, at += 4) {
        if (map_global_vars[i] != be32(data + at))
            __builtin_trap();
    }
    for (int i = 0; i < locals; i++, at += 4) {
        if (map_local_vars[i] != be32(data + at))
            __builtin_trap();
    }
    // Every bit of every square, as the load leaves what the file holds.
    std::vector<int> words;
    for (int e = 0; e < 3; e++) {
        bool absent = (h.flags & (2 << e)) != 0;
        if (!absent && size - at < 4 * MAP_SQUARES)
            __builtin_trap();
        for (int i = 0; i < MAP_SQUARES; i++)
            words.push_back(absent ? BLANK_SQUARE : be32(data + at + 4 * i));
        if (!absent)
            at += 4 * MAP_SQUARES;
    }
    std::vector<int> want = loaded_squares(words, before, Place{be32(data + 20), be32(data + 24)});
    expect_squares("map_load_fuzz: a square differs from its file's word", want);
}

// What the target makes of the input before the engine sees it.
struct Reading {
    // A step the loader must fail: the load must be refused.
    const char* refused = nullptr;
    // Everything up to the end was read here and is whole: the load must succeed.
    bool whole = false;
    // The object block, by elevation, when whole.
    std::vector<fuzz_objects::Tree> objects[3];
};

bool plain_name(const char* name)
{
    if (name[0] == '\0')
        return true;
    if (name[0] == '@' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strpbrk(name, "\\/:") == nullptr;
}

// The view cannot centre on a tile outside the grid or on the border the view keeps from its edges.
bool centre_allowed(int tile)
{
    if (tile < 0 || tile >= 40000)
        return false;
    int left;
    int right;
    int top;
    int bottom;
    tile_get_border(&left, &right, &top, &bottom);
    int column = 199 - tile % 200;
    int row = tile / 200;
    return column > left && column < right && row > top && row < bottom;
}

Reading read_input(const uint8_t* data, size_t size)
{
    Reading r;
    if (size < HEADER_BYTES) {
        r.refused = "header cut short";
        return r;
    }
    if (be32(data) != 19) {
        r.refused = "version";
        return r;
    }
    char name[MAP_NAME_SIZE + 1] = {};
    std::memcpy(name, data + 4, MAP_NAME_SIZE);
    if (std::memchr(data + 4, 0, MAP_NAME_SIZE) == nullptr || !plain_name(name)) {
        r.refused = "name";
        return r;
    }
    int flags = be32(data + 40);
    long long globals = std::max(be32(data + 48), 0);
    long long locals = std::max(be32(data + 32), 0);
    size_t at = HEADER_BYTES;
    for (long long count : {globals, locals}) {
        if (count * 4 > static_cast<long long>(size - at)) {
            r.refused = "variables past the end";
            return r;
        }
        at += static_cast<size_t>(count) * 4;
    }
    // Bits 1 to 3: the elevation has no squares in the file.
    for (int e = 0; e < 3; e++) {
        if ((flags & (2 << e)) != 0)
            continue;
        if (size - at < 4 * MAP_SQUARES) {
            r.refused = "squares past the end";
            return r;
        }
        at += 4 * MAP_SQUARES;
    }
    // The five script counts: a negative one is refused; any script at all is for the script block's own
    // target to judge, and the rest of the file is left unread here.
    bool scripts = false;
    for (int type = 0; type < 5; type++, at += 4) {
        if (size - at < 4) {
            r.refused = "script block cut short";
            return r;
        }
        int count = be32(data + at);
        if (count < 0) {
            r.refused = "negative script count";
            return r;
        }
        if (count > 0) {
            scripts = true;
            break;
        }
    }
    bool objects_whole = false;
    if (!scripts) {
        fuzz_objects::Bytes in{data + at, size - at};
        know.savedCopy = (flags & MAP_SAVED_COPY) != 0;
        objects_whole = fuzz_objects::load_block(in, r.objects, know);
        if (!objects_whole) {
            r.refused = "object block";
            return r;
        }
    }
    int elevation = be32(data + 24);
    if (elevation < 0 || elevation > 2) {
        r.refused = "entering elevation";
        return r;
    }
    if (!centre_allowed(be32(data + 20))) {
        r.refused = "entering tile";
        return r;
    }
    // A map script runs at the load, and may fail it.
    r.whole = objects_whole && be32(data + 36) <= 0;
    return r;
}

[[noreturn]] void fail(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "map_load_fuzz: %s%s\n", what, detail);
    std::abort();
}

// A drawn object's place on the screen is worked out again at each drawing, and the load draws the map.
std::vector<int> without_screen_place(std::vector<int> flat)
{
    flat[fuzz_objects::SX] = 0;
    flat[fuzz_objects::SY] = 0;
    return flat;
}

// Every object of a whole map is on the grid as its record gives it, and the player stands where the
// header enters.
void check_objects(const Reading& r, const uint8_t* data, int rotation_before)
{
    std::vector<std::vector<int>> want;
    bool grid_underfoot = false;
    int tile = be32(data + 20);
    int elevation = be32(data + 24);
    for (int e = 0; e < 3; e++) {
        for (const auto& t : r.objects[e]) {
            if (t.w[fuzz_objects::TILE] != -1)
                want.push_back(without_screen_place(fuzz_objects::flat(t)));
            if (know.kind(t.w[fuzz_objects::PID]) == fuzz_objects::Kind::ExitGrid && t.w[fuzz_objects::TILE] == tile
                && e == elevation)
                grid_underfoot = true;
        }
    }
    std::vector<std::vector<int>> got;
    for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
        if (!is_fixture(o))
            got.push_back(without_screen_place(fuzz_objects::flat(o, know)));
    }
    if (got.size() != want.size())
        fail("the map holds another number of objects than its file");
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    for (size_t i = 0; i < want.size(); i++)
        fuzz_objects::expect_same("map_load_fuzz: an object differs from its record", want[i], got[i]);

    if (obj_dude->tile != tile || obj_dude->elevation != elevation || map_elevation != elevation)
        fail("the player is not at the entering tile and elevation");
    // An exit grid under the entering tile turns the player to its own rotation.
    int rotation = be32(data + 28);
    if (!grid_underfoot && obj_dude->rotation != (rotation >= 0 && rotation <= 5 ? rotation : rotation_before))
        fail("the player does not face the entering rotation");
}

std::vector<unsigned char> save_map(const char* name)
{
    DB_FILE* out = db_fopen(name, "wb");
    if (out == nullptr)
        return {};
    if (map_save_file(out) != 0)
        __builtin_trap();
    db_fclose(out);
    std::vector<unsigned char> bytes;
    if (!db_read_file(name, &bytes))
        __builtin_trap();
    return bytes;
}

// A saved map's bytes with the words of the elevations it holds replaced by those of `squares`: the roofs a
// load hides are those over the player's places, which differ between a load and the load of its copy.
std::vector<unsigned char> with_squares(std::vector<unsigned char> bytes, const std::vector<int>& squares)
{
    if (bytes.size() < HEADER_BYTES)
        return bytes;
    int flags = be32(&bytes[40]);
    size_t at = HEADER_BYTES + 4 * (static_cast<size_t>(std::max(be32(&bytes[48]), 0))
        + static_cast<size_t>(std::max(be32(&bytes[32]), 0)));
    for (int e = 0; e < 3; e++) {
        if ((flags & (2 << e)) != 0)
            continue;
        for (int i = 0; i < MAP_SQUARES && at + 4 <= bytes.size(); i++, at += 4) {
            auto word = static_cast<uint32_t>(squares[static_cast<size_t>(e * MAP_SQUARES + i)]);
            for (int b = 0; b < 4; b++)
                bytes[at + static_cast<size_t>(b)] = static_cast<unsigned char>(word >> (24 - 8 * b));
        }
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    world = &test::fuzz_object_world();
    Proto* weapon = test::protos().add(WEAPON_PID, art_id(OBJ_TYPE_ITEM, test::WORLD_ITEM_ROCK, 0, 0, 0));
    weapon->item.data.type = ITEM_TYPE_WEAPON;
    weapon->item.data.weapon.ammoCapacity = WEAPON_CAPACITY;
    weapon->item.data.weapon.ammoTypePid = WEAPON_AMMO_PID;
    know.itemTypes[WEAPON_PID] = ITEM_TYPE_WEAPON;
    know.weaponCapacity = WEAPON_CAPACITY;
    know.weaponAmmoPid = WEAPON_AMMO_PID;
    know.artValid = [](int fid) { return art_fid_valid(fid) != 0; };
    tile_init(square, 100, 100, 200, 200, world->view.data(), 640, 380, 640, nullptr);
    queue_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty name: the previous input's map is not saved first.
    release_objects();
    map_new_map();
    world->master.patch("MAPS/FUZZ.MAP", std::vector<uint8_t>(data, data + size));
    DB_FILE* stream = db_fopen("MAPS\\FUZZ.MAP", "rb");
    if (stream == nullptr)
        return 0;
    Reading reading = read_input(data, size);
    int rotation_before = obj_dude->rotation;
    Place place_before = player_place();
    int result = map_load_file(stream);
    db_fclose(stream);
    if (result == 0 && reading.refused != nullptr)
        fail("the loader took a map it must refuse: ", reading.refused);
    if (result != 0 && reading.whole)
        fail("the loader refused a whole map");
    if (result == -1 && (map_data.version != 19 || map_data.name[0] != '\0'))
        __builtin_trap();
    if (map_elevation < 0 || map_elevation > 2)
        __builtin_trap();
    if (result == 0)
        check_against_input(data, size, place_before);
    if (result == 0 && reading.whole)
        check_objects(reading, data, rotation_before);
    tile_refresh_display();

    // The saved copy loads back to the map that was saved, and saves to the same bytes. It is saved as the game
    // saves a map it leaves, marked a saved copy: the fix-ups of a shipped map's objects are not made twice.
    map_data.flags |= MAP_SAVED_COPY;
    std::vector<unsigned char> saved = save_map("again.map");
    if (saved.empty())
        return 0;
    MapState before = map_state_now(true);
    // An empty inventory's room is written but not read back: such a map saves the second time without it.
    bool rewrites_same = map_state_now().objects == before.objects;
    // After a failed load the index is what the refused header left.
    bool loaded = result == 0;
    bool index_kept = loaded || strcasestr(map_data.name, ".sav") != nullptr;
    release_objects();
    map_new_map();
    stream = db_fopen("again.map", "rb");
    if (stream == nullptr)
        __builtin_trap();
    place_before = player_place();
    result = map_load_file(stream);
    db_fclose(stream);
    if (result != 0)
        fail("the saved copy did not load");
    MapState after = map_state_now();
    if (!same_header(before.header, after.header, index_kept) || before.globals != after.globals
        || before.locals != after.locals)
        fail("the saved copy loads another header or variables");
    expect_squares("map_load_fuzz: the saved copy loads another square",
        loaded_squares(squares_saved(before), place_before,
            Place{before.header.enteringTile, before.header.enteringElevation}));
    fuzz_objects::expect_same("map_load_fuzz: the saved copy loads other objects", before.objects, after.objects);
    // The empty map left by a refused file keeps the scripts that file brought, which read back differently
    // when its saved-copy bit does not match theirs: only a map that loaded must save to the same bytes.
    std::vector<unsigned char> again = save_map("again.map");
    if (loaded && rewrites_same && again != with_squares(saved, after.squares))
        fail("the saved copy saves to other bytes");
    return 0;
}
