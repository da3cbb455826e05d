// Map files: the input is a whole map file, read as the saved copy or shipped map it claims to be. A
// load either succeeds or leaves the empty map; either way the map draws and saves again. The target reads
// the header, the variables and the squares of a map that loaded on its own, and the map must hold what they
// say. The saved copy must load back to the same header, variables, squares and objects, and save to the same
// bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "game/world/tile_refresh.h"
#include "plib/db/db.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

namespace {

test::ObjectWorld* world = nullptr;

constexpr int HEADER_BYTES = 236;

int32_t be32(const uint8_t* p)
{
    return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
        | (static_cast<uint32_t>(p[2]) << 8) | p[3]);
}

// What a load leaves: the header, both variable sets, the squares and the lasting objects' records with
// their inventories, in the world's order.
struct MapState {
    MapHeader header;
    std::vector<int> globals;
    std::vector<int> locals;
    std::vector<int> squares;
    std::vector<int> objects;
};

void add_object(std::vector<int>& out, const Object* o, int depth)
{
    out.insert(out.end(), {o->id, o->tile, o->x, o->y, o->sx, o->sy, o->frame, o->rotation, o->fid,
        static_cast<int>(o->flags), o->elevation, o->pid, o->cid, o->lightDistance, o->lightIntensity,
        static_cast<int>(o->outline), o->sid, o->scriptIndex, o->inventory.length});
    if (depth > 8)
        return;
    for (int i = 0; i < o->inventory.length; i++) {
        out.push_back(o->inventory.items[i].quantity);
        add_object(out, o->inventory.items[i].item, depth + 1);
    }
}

MapState map_state_now()
{
    MapState state;
    state.header = map_data;
    state.globals.assign(map_global_vars, map_global_vars + num_map_global_vars);
    state.locals.assign(map_local_vars, map_local_vars + num_map_local_vars);
    for (int e = 0; e < 3; e++)
        state.squares.insert(state.squares.end(), square[e], square[e] + MAP_SQUARES);
    // Temporary objects (the player, a map script's holder) are made afresh by each load.
    for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
        if ((o->flags & OBJECT_TEMPORARY) == 0)
            add_object(state.objects, o, 0);
    }
    return state;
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

// The map loaded from the input holds the header, variables and squares the input's bytes give.
void check_against_input(const uint8_t* data, size_t size)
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
    for (int e = 0; e < 3; e++) {
        bool absent = (h.flags & map_data_elev_flags[e]) != 0;
        if (!absent && size - at < 4 * MAP_SQUARES)
            __builtin_trap();
        // Roofs over the player's place are hidden again once the player stands on the loaded map.
        for (int i = 0; i < MAP_SQUARES; i++) {
            int want = absent ? MAP_BLANK_SQUARE : be32(data + at + 4 * i) & ~SQUARE_ROOF_HIDDEN;
            if ((square[e][i] & ~SQUARE_ROOF_HIDDEN) != want)
                __builtin_trap();
        }
        if (!absent)
            at += 4 * MAP_SQUARES;
    }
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    world = &test::fuzz_object_world();
    tile_init(square, 100, 100, 200, 200, world->view.data(), 640, 380, 640, nullptr);
    queue_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty name: the previous input's map is not saved first.
    map_new_map();
    world->master.patch("MAPS/FUZZ.MAP", std::vector<uint8_t>(data, data + size));
    DB_FILE* stream = db_fopen("MAPS\\FUZZ.MAP", "rb");
    if (stream == nullptr)
        return 0;
    int result = map_load_file(stream);
    db_fclose(stream);
    if (result == -1 && (map_data.version != 19 || map_data.name[0] != '\0'))
        __builtin_trap();
    if (map_elevation < 0 || map_elevation > 2)
        __builtin_trap();
    if (result == 0)
        check_against_input(data, size);
    tile_refresh_display();

    // The saved copy loads back to the map that was saved, and saves to the same bytes.
    std::vector<unsigned char> saved = save_map("again.map");
    if (saved.empty())
        return 0;
    MapState before = map_state_now();
    // After a failed load the index is what the refused header left.
    bool loaded = result == 0;
    bool index_kept = loaded || strcasestr(map_data.name, ".sav") != nullptr;
    map_new_map();
    stream = db_fopen("again.map", "rb");
    if (stream == nullptr)
        __builtin_trap();
    result = map_load_file(stream);
    db_fclose(stream);
    if (result != 0)
        __builtin_trap();
    MapState after = map_state_now();
    if (!same_header(before.header, after.header, index_kept) || before.globals != after.globals
        || before.locals != after.locals || before.squares != after.squares || before.objects != after.objects)
        __builtin_trap();
    // The empty map left by a refused file keeps the scripts that file brought, which read back differently
    // when its saved-copy bit does not match theirs: only a map that loaded must save to the same bytes.
    std::vector<unsigned char> again = save_map("again.map");
    if (loaded && again != saved)
        __builtin_trap();
    return 0;
}
