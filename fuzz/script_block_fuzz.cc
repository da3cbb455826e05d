// Script blocks of map files: the input is a block read as from a game map or, with its first byte odd, from a
// saved copy with a local variable block of 8. The target reads the block itself: five lists of a count and
// extents of 16 records (16 words, 17 for a timed script, 18 for a spatial one, by the type byte of each
// record's own identifier), each extent's length word equal to what the count leaves for it and its used
// records of types 0-4. A refused block leaves the lists as they were. An accepted one holds every used record
// field for field, and saves as the input's bytes except what the load sets: the loaded flag cleared, a game
// map's local variable counts 0, the program and next words 0, unused slots blank, records not to be saved
// packed behind the rest and left out, and any bytes past the block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/scripts/scripts.h"
#include "game/scripts/scripts_local.h"
#include "game/world/map.h"
#include "plib/db/db.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

namespace {

test::ObjectWorld* world = nullptr;

// A record as stored: its 18 possible words by field, absent ones -1.
struct Record {
    int sid = 0, reserved1 = 0, builtTile = -1, radius = -1, flags = 0, index = 0, ownerId = 0, lvOffset = 0,
        lvCount = 0, returnValue = 0, action = 0, fixedParam = 0, actionNum = 0, overrides = 0, reserved18 = 0,
        howMuch = 0, runInfo = 0;
};

struct Reader {
    const uint8_t* p;
    size_t left;
    bool word(int* out)
    {
        if (left < 4)
            return false;
        *out = static_cast<int>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16
                                | static_cast<uint32_t>(p[2]) << 8 | p[3]);
        p += 4;
        left -= 4;
        return true;
    }
};

unsigned type_of(int sid) { return static_cast<uint32_t>(sid) >> 24; }

bool read_record(Reader& r, Record* rec, bool savedCopy)
{
    int ignored = 0;
    bool ok = r.word(&rec->sid) && r.word(&rec->reserved1);
    unsigned type = type_of(rec->sid);
    if (ok && (type == 1 || type == 2))
        ok = r.word(&rec->builtTile);
    if (ok && type == 1)
        ok = r.word(&rec->radius);
    ok = ok && r.word(&rec->flags) && r.word(&rec->index) && r.word(&ignored) && r.word(&rec->ownerId)
        && r.word(&rec->lvOffset) && r.word(&rec->lvCount) && r.word(&rec->returnValue) && r.word(&rec->action)
        && r.word(&rec->fixedParam) && r.word(&rec->actionNum) && r.word(&rec->overrides)
        && r.word(&rec->reserved18) && r.word(&rec->howMuch) && r.word(&rec->runInfo);
    rec->flags &= ~SCRIPT_FLAG_LOADED;
    if (!savedCopy)
        rec->lvCount = 0;
    return ok;
}

// The five lists' used records, or false for a block the reader must refuse.
bool read_block(Reader r, bool savedCopy, std::vector<Record> (&lists)[SCRIPT_TYPE_COUNT])
{
    for (auto& list : lists) {
        int count = 0;
        if (!r.word(&count) || count < 0)
            return false;
        for (int left = count; left > 0; left -= 16) {
            int expected = left < 16 ? left : 16;
            for (int i = 0; i < 16; i++) {
                Record rec;
                if (!read_record(r, &rec, savedCopy) || (i < expected && type_of(rec.sid) >= SCRIPT_TYPE_COUNT))
                    return false;
                if (i < expected)
                    list.push_back(rec);
            }
            int length = 0, next = 0;
            if (!r.word(&length) || !r.word(&next) || length != expected)
                return false;
        }
    }
    return true;
}

bool same(const Script& s, const Record& r)
{
    return s.sid == r.sid && s.reserved_1 == r.reserved1 && s.built_tile == r.builtTile && s.radius == r.radius
        && s.flags == r.flags && s.index == r.index && s.program == nullptr && s.owner_id == r.ownerId
        && s.local_vars_offset == r.lvOffset && s.local_vars_count == r.lvCount
        && s.return_value == r.returnValue && s.action == r.action && s.fixed_param == r.fixedParam
        && s.action_num == r.actionNum && s.script_overrides == r.overrides && s.reserved_18 == r.reserved18
        && s.how_much == r.howMuch && s.run_info_flags == r.runInfo;
}

void put(std::vector<uint8_t>& out, int value)
{
    uint32_t v = static_cast<uint32_t>(value);
    out.insert(out.end(), {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                           static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
}

void put_record(std::vector<uint8_t>& out, const Record& r)
{
    put(out, r.sid);
    put(out, r.reserved1);
    unsigned type = type_of(r.sid);
    if (type == 1 || type == 2)
        put(out, r.builtTile);
    if (type == 1)
        put(out, r.radius);
    for (int word : {r.flags, r.index, 0, r.ownerId, r.lvOffset, r.lvCount, r.returnValue, r.action, r.fixedParam,
                     r.actionNum, r.overrides, r.reserved18, r.howMuch, r.runInfo})
        put(out, word);
}

// The block a save writes of these lists: each record not to be saved that has one to be saved behind it trades
// places with the last such one, then the count of those to be saved and their extents.
std::vector<uint8_t> saved_block(std::vector<Record> (&lists)[SCRIPT_TYPE_COUNT])
{
    std::vector<uint8_t> out;
    for (auto& list : lists) {
        auto kept = [](const Record& r) { return (r.flags & SCRIPT_FLAG_NO_SAVE) == 0; };
        for (size_t front = 0; front < list.size(); front++) {
            if (kept(list[front]))
                continue;
            size_t back = list.size();
            while (back > front + 1 && !kept(list[back - 1]))
                back--;
            if (back <= front + 1)
                break;
            std::swap(list[front], list[back - 1]);
        }
        int n = 0;
        for (const Record& r : list)
            n += kept(r) ? 1 : 0;
        put(out, n);
        for (int first = 0; first < n; first += 16) {
            for (int i = 0; i < 16; i++) {
                put_record(out, first + i < n ? list[static_cast<size_t>(first + i)] : Record {0, 0, -1, -1, 0, 0, 0,
                                                                                              0, 0, 0, 0, 0, 0, 0,
                                                                                              0, 0, 0});
            }
            put(out, n - first < 16 ? n - first : 16);
            put(out, 0);
        }
    }
    return out;
}

std::vector<uint8_t> read_all(const char* name)
{
    std::vector<uint8_t> bytes;
    DB_FILE* in = db_fopen(name, "rb");
    if (in == nullptr)
        return bytes;
    long length = db_filelength(in);
    bytes.resize(length > 0 ? static_cast<size_t>(length) : 0);
    if (db_fread(bytes.data(), 1, bytes.size(), in) != bytes.size())
        bytes.clear();
    db_fclose(in);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    world = &test::fuzz_object_world();
    map_malloc_local_var(8);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    bool savedCopy = (data[0] & 1) != 0;
    map_data.flags = savedCopy ? MAP_SAVED_COPY : 0;
    world->master.patch("block.dat", std::vector<uint8_t>(data + 1, data + size));
    std::vector<Record> lists[SCRIPT_TYPE_COUNT];
    bool taken = read_block(Reader {data + 1, size - 1}, savedCopy, lists);
    if (!taken) {
        for (auto& list : lists)
            list.clear();
    }
    DB_FILE* stream = db_fopen("block.dat", "rb");
    if (stream == nullptr)
        __builtin_trap();
    int result = scr_load(stream);
    db_fclose(stream);
    if ((result == 0) != taken)
        __builtin_trap();
    for (int type = 0; type < SCRIPT_TYPE_COUNT; type++) {
        const ScriptList& list = scriptlists[type];
        size_t at = 0;
        int extents = 0;
        for (const ScriptListExtent* extent = list.head; extent != nullptr; extent = extent->next, extents++) {
            if (extent->length < 0 || extent->length > 16 || (extent->next == nullptr) != (extent == list.tail))
                __builtin_trap();
            for (int i = 0; i < extent->length; i++, at++) {
                if (at >= lists[type].size() || !same(extent->scripts[i], lists[type][at]))
                    __builtin_trap();
            }
        }
        // A refused block leaves the lists as they were: empty here.
        if (at != lists[type].size() || extents != list.length || extents != (static_cast<int>(at) + 15) / 16)
            __builtin_trap();
    }
    if (result == 0) {
        DB_FILE* out = db_fopen("again.dat", "wb");
        if (out == nullptr || scr_save(out) != 0)
            __builtin_trap();
        db_fclose(out);
        if (read_all("again.dat") != saved_block(lists))
            __builtin_trap();
        DB_FILE* in = db_fopen("again.dat", "rb");
        if (in == nullptr || scr_load(in) != 0)
            __builtin_trap();
        db_fclose(in);
    }
    scr_remove_all_force();
    return 0;
}
