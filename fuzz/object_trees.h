// The fuzz targets' own reader of object records, object trees, a map's object block and the player's record,
// written from the file format and apart from the engine's reader: what a load must refuse, and the fields the
// loaded objects must then hold, the load's fix-ups applied. A loaded or written object and a record read here
// both become a flat list of numbers (the record's words, the inventory counts, the type words by kind, then
// each slot's quantity and object), so that a comparison names the object and the number that differs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "game/world/object.h"

namespace fuzz_objects {

using drovane::Object;

constexpr int UNSET = static_cast<int>(0xCCCCCCCC);
constexpr int CRITTER_TYPE = 1;
// Flags the loader sets or clears.
constexpr int TEMPORARY = 0x4;
constexpr int NO_REMOVE = 0x400;
// The smallest tree a count may ask for: 18 record words and 4 update words.
constexpr long long SMALLEST_TREE = 22 * 4;
constexpr int DEEPEST_INVENTORY = 16;
constexpr int LARGEST_CAPACITY = 65536;
// Prototype types with a cache row.
constexpr int PROTO_TYPES = 11;

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    size_t left() const { return at <= size ? size - at : 0; }
    bool word(int& out)
    {
        if (left() < 4)
            return false;
        const uint8_t* p = data + at;
        out = static_cast<int>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
            | (static_cast<uint32_t>(p[2]) << 8) | p[3]);
        at += 4;
        return true;
    }
};

// Which type words follow the update flags word.
enum class Kind { None, Critter, Weapon, Quantity, SceneryOne, SceneryTwo, ExitGrid, Missing };

inline int words_of(Kind kind)
{
    switch (kind) {
    case Kind::Critter:
        return 10;
    case Kind::Weapon:
        return 2;
    case Kind::Quantity:
    case Kind::SceneryOne:
        return 1;
    case Kind::SceneryTwo:
        return 2;
    case Kind::ExitGrid:
        return 4;
    default:
        return 0;
    }
}

// What the target's world holds: its prototypes' item types and scenery subtypes, the weapon and misc item
// defaults, whether the map read is a saved copy, and which art exists.
struct Know {
    std::map<int, int> itemTypes;
    std::map<int, int> sceneryTypes;
    int weaponCapacity = 0;
    int weaponAmmoPid = 0;
    int miscCharges = 0;
    bool savedCopy = false;
    std::function<bool(int)> artValid;

    Kind kind(int pid) const
    {
        int type = (pid >> 24) & 0xFF;
        if (type == 0) {
            auto it = itemTypes.find(pid);
            if (it == itemTypes.end())
                return Kind::Missing;
            switch (it->second) {
            case 3:
                return Kind::Weapon;
            case 4:
            case 5:
            case 6:
                return Kind::Quantity;
            default:
                return Kind::None;
            }
        }
        if (type == 1)
            return Kind::Critter;
        if (type == 2) {
            auto it = sceneryTypes.find(pid);
            if (it == sceneryTypes.end())
                return Kind::Missing;
            switch (it->second) {
            case 0:
            case 3:
            case 4:
                return Kind::SceneryOne;
            case 1:
            case 2:
                return Kind::SceneryTwo;
            default:
                return Kind::None;
            }
        }
        if (type == 5 && pid >= 0x5000010 && pid <= 0x5000017)
            return Kind::ExitGrid;
        return Kind::None;
    }
};

// Record words by their place on disk.
enum Word { ID, TILE, X, Y, SX, SY, FRAME, ROTATION, FID, FLAGS, ELEVATION, PID, CID, LIGHT_DISTANCE,
    LIGHT_INTENSITY, OUTLINE, SID, SCRIPT_INDEX, RECORD_WORDS };

struct Tree {
    int w[RECORD_WORDS] = {};
    int length = 0;
    int capacity = 0;
    int updateFlags = 0;
    std::vector<int> typeWords;
    // The inventory's slots: each one's quantity and object.
    std::vector<int> quantities;
    std::vector<Tree> items;
};

// One record and its update block. `load` applies what a load does to a record and refuses what it refuses;
// without it the words are taken as they are (a file the engine wrote).
inline bool read_record(Bytes& in, Tree& t, const Know& know, bool load)
{
    for (int& word : t.w) {
        if (!in.word(word))
            return false;
    }
    int ignored;
    if (!in.word(t.length) || !in.word(t.capacity) || !in.word(ignored) || !in.word(t.updateFlags))
        return false;
    Kind kind = know.kind(t.w[PID]);
    if (kind == Kind::Missing)
        return false;
    t.typeWords.assign(static_cast<size_t>(words_of(kind)), 0);
    for (int& word : t.typeWords) {
        if (!in.word(word))
            return false;
    }
    if (!load)
        return true;
    int type = (t.w[PID] >> 24) & 0xFF;
    bool badInventory = t.length > 0 && (t.capacity < t.length || t.capacity > LARGEST_CAPACITY);
    if (t.w[TILE] < -1 || t.w[TILE] >= 40000 || t.w[ROTATION] < 0 || (t.w[PID] != -1 && type >= PROTO_TYPES)
        || badInventory)
        return false;
    if (t.length <= 0) {
        t.length = 0;
        t.capacity = 0;
    }
    t.w[OUTLINE] = 0;
    if (type != CRITTER_TYPE && t.updateFlags == UNSET)
        t.updateFlags = 0;
    // A shipped map's exit grid still names the first art of the pair: the load moves it 16 entries on.
    int index = t.w[FID] & 0xFFF;
    if (kind == Kind::ExitGrid && t.typeWords[0] <= 0 && index <= 32 && !know.savedCopy)
        t.w[FID] = (index + 16) | (t.w[FID] & 0xFF0000) | (5 << 24);
    if (type == 0 && !know.savedCopy) {
        int itemType = know.itemTypes.at(t.w[PID]);
        if (itemType == 3) {
            if (t.typeWords[1] == UNSET || t.typeWords[1] == -1)
                t.typeWords[1] = know.weaponAmmoPid;
            t.typeWords[0] = know.weaponCapacity;
        } else if (itemType == 5) {
            t.typeWords[0] = know.miscCharges == UNSET && t.typeWords[0] == UNSET ? 0 : know.miscCharges;
        }
    }
    return true;
}

// The violence filter at the default level: a critter's animation 66 becomes 49, the direction dropped.
inline int violence_filtered(int fid)
{
    if (((fid >> 24) & 0xF) != CRITTER_TYPE || ((fid >> 16) & 0xFF) != 66)
        return fid;
    return (fid & 0xFFFF) | (49 << 16) | (CRITTER_TYPE << 24);
}

// No script exists while these targets load: every script link fails and the object keeps none.
inline void link_script(Tree& t)
{
    t.w[SID] = -1;
}

int load_tree(Bytes& in, Tree& t, int elevation, int depth, const Know& know);

// The slots of a tree whose record is read; an inventory item with missing art is dropped where `drop` says.
inline int load_slots(Bytes& in, Tree& t, int elevation, int depth, bool drop, const Know& know)
{
    int length = t.length;
    if (length <= 0)
        return 0;
    if (depth >= DEEPEST_INVENTORY)
        return -1;
    for (int i = 0; i < length; i++) {
        int quantity;
        if (!in.word(quantity))
            return -1;
        Tree item;
        int rc = load_tree(in, item, elevation, depth + 1, know);
        if (rc == -2 && drop)
            continue;
        if (rc != 0)
            return -1;
        t.quantities.push_back(quantity);
        t.items.push_back(std::move(item));
    }
    t.length = static_cast<int>(t.items.size());
    return 0;
}

// 0, -1 (refused) or -2 (its art does not exist: the tree is read past and left out).
inline int load_tree(Bytes& in, Tree& t, int elevation, int depth, const Know& know)
{
    if (!read_record(in, t, know, true))
        return -1;
    link_script(t);
    t.w[FID] = violence_filtered(t.w[FID]);
    if (!know.artValid(t.w[FID])) {
        Tree scratch = t;
        return load_slots(in, scratch, elevation == -1 ? 0 : elevation, depth, false, know) == 0 ? -2 : -1;
    }
    if (elevation == -1) {
        if (t.w[ELEVATION] < 0 || t.w[ELEVATION] > 2)
            return -1;
        elevation = t.w[ELEVATION];
    } else {
        t.w[ELEVATION] = elevation;
    }
    return load_slots(in, t, elevation, depth, false, know);
}

// A lit object on the grid spreads its light when the block is read, its reach and strength limited first.
inline void limit_light(Tree& t)
{
    constexpr int HIDDEN = 0x1;
    constexpr int LIGHTING = 0x20;
    if (t.w[LIGHT_INTENSITY] <= 0 || (t.w[FLAGS] & HIDDEN) != 0 || (t.w[FLAGS] & LIGHTING) == 0 || t.w[TILE] < 0)
        return;
    t.w[LIGHT_DISTANCE] = std::clamp(t.w[LIGHT_DISTANCE], 0, 8);
    t.w[LIGHT_INTENSITY] = std::min(t.w[LIGHT_INTENSITY], 0x10000);
}

// A map's object block as a load leaves it, by elevation; false when the load must be refused.
inline bool load_block(Bytes& in, std::vector<Tree> (&out)[3], const Know& know)
{
    int total;
    if (!in.word(total) || total < 0 || total * SMALLEST_TREE > static_cast<long long>(in.left()))
        return false;
    for (int e = 0; e < 3; e++) {
        int count;
        if (!in.word(count) || count < 0 || count * SMALLEST_TREE > static_cast<long long>(in.left()))
            return false;
        for (int k = 0; k < count; k++) {
            Tree t;
            if (!read_record(in, t, know, true))
                return false;
            link_script(t);
            t.w[FID] = violence_filtered(t.w[FID]);
            t.w[ELEVATION] = e;
            if (((t.w[PID] >> 24) & 0xFF) == CRITTER_TYPE)
                t.w[FLAGS] &= ~NO_REMOVE;
            if (load_slots(in, t, e, 0, true, know) != 0)
                return false;
            out[e].push_back(std::move(t));
        }
    }
    for (auto& elevation : out) {
        for (Tree& t : elevation)
            limit_light(t);
    }
    return true;
}

// A tree as the engine wrote it: records and slots taken as they are.
inline bool read_written_tree(Bytes& in, Tree& t, const Know& know, int depth = 0)
{
    if (depth > DEEPEST_INVENTORY || !read_record(in, t, know, false))
        return false;
    for (int i = 0; i < t.length; i++) {
        int quantity;
        Tree item;
        if (!in.word(quantity) || !read_written_tree(in, item, know, depth + 1))
            return false;
        t.quantities.push_back(quantity);
        t.items.push_back(std::move(item));
    }
    return true;
}

inline void flatten(const Tree& t, std::vector<int>& out)
{
    out.insert(out.end(), t.w, t.w + RECORD_WORDS);
    out.insert(out.end(), {t.length, t.capacity, t.updateFlags});
    out.insert(out.end(), t.typeWords.begin(), t.typeWords.end());
    for (size_t i = 0; i < t.items.size(); i++) {
        out.push_back(t.quantities[i]);
        flatten(t.items[i], out);
    }
}

// The attacker as a file holds it: the number read until it is resolved, else the attacker's own.
inline int who_hit(const Object* o)
{
    const auto& combat = o->data.critter.combat;
    if (combat.whoHitMe == drovane::OBJ_HANDLE_NONE)
        return combat.whoHitMeCid;
    const Object* attacker = drovane::obj_from_handle(combat.whoHitMe);
    return attacker != nullptr ? attacker->cid : -1;
}

// `reread`: as a load of the object's written record gives it back, where an empty inventory has no room and
// every item at any depth takes the elevation of the object that holds them all (`elevation`). A player whose
// move a record refused keeps its old elevation while its items hold the record's.
inline void flatten(const Object* o, const Know& know, std::vector<int>& out, bool reread = false, int depth = 0,
    int elevation = 0)
{
    if (depth == 0)
        elevation = o->elevation;
    int capacity = reread && o->inventory.length <= 0 ? 0 : o->inventory.capacity;
    out.insert(out.end(), {o->id, o->tile, o->x, o->y, o->sx, o->sy, o->frame, o->rotation, o->fid,
        static_cast<int>(o->flags), reread ? elevation : o->elevation, o->pid, o->cid, o->lightDistance,
        o->lightIntensity, static_cast<int>(o->outline), o->sid, o->scriptIndex, o->inventory.length, capacity,
        o->data.flags});
    const auto& d = o->data;
    switch (know.kind(o->pid)) {
    case Kind::Critter:
        out.insert(out.end(), {d.critter.combat.damageLastTurn, d.critter.combat.maneuver, d.critter.combat.ap,
            d.critter.combat.results, d.critter.combat.aiPacket, d.critter.combat.team, who_hit(o), d.critter.hp,
            d.critter.radiation, d.critter.poison});
        break;
    case Kind::Weapon:
        out.insert(out.end(), {d.weapon.ammoQuantity, d.weapon.ammoTypePid});
        break;
    case Kind::Quantity:
        out.push_back(d.ammo.quantity);
        break;
    case Kind::SceneryOne:
        out.push_back(d.scenery.data[0]);
        break;
    case Kind::SceneryTwo:
        out.insert(out.end(), {d.scenery.data[0], d.scenery.data[1]});
        break;
    case Kind::ExitGrid:
        out.insert(out.end(), {d.exitGrid.map, d.exitGrid.tile, d.exitGrid.elevation, d.exitGrid.rotation});
        break;
    default:
        break;
    }
    if (depth > DEEPEST_INVENTORY)
        return;
    for (int i = 0; i < o->inventory.length; i++) {
        out.push_back(o->inventory.items[i].quantity);
        flatten(o->inventory.items[i].item, know, out, reread, depth + 1, elevation);
    }
}

inline std::vector<int> flat(const Tree& t)
{
    std::vector<int> out;
    flatten(t, out);
    return out;
}

inline std::vector<int> flat(const Object* o, const Know& know, bool reread = false)
{
    std::vector<int> out;
    flatten(o, know, out, reread);
    return out;
}

// Names the first number that differs (its place in the flat list) and stops the run.
[[noreturn]] inline void differ(const char* what, const std::vector<int>& want, const std::vector<int>& got)
{
    size_t at = 0;
    while (at < want.size() && at < got.size() && want[at] == got[at])
        at++;
    std::fprintf(stderr, "%s: number %zu of %zu/%zu: want %d, got %d\n", what, at, want.size(), got.size(),
        at < want.size() ? want[at] : 0, at < got.size() ? got[at] : 0);
    std::abort();
}

inline void expect_same(const char* what, const std::vector<int>& want, const std::vector<int>& got)
{
    if (want != got)
        differ(what, want, got);
}

} // namespace fuzz_objects
