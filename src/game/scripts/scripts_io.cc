// Game scripts: the script block of map files and the scripts' sections of a saved game.
#include <algorithm>
#include <cstring>
#include <vector>

#include "game/scripts/scripts_local.h"
#include "game/base/game_shared.h"
#include "game/base/game_vars.h"
#include "game/world/map.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"

namespace drovane {

namespace {

// Record sizes in int32 words by type: spatial scripts carry the trigger and radius, timed ones the time word.
int script_record_words(int type)
{
    return type == SCRIPT_TYPE_SPATIAL ? 18 : type == SCRIPT_TYPE_TIMED ? 17 : 16;
}

// The smallest extent on disk: 16 of the shortest records, the length and the next word.
constexpr long MIN_EXTENT_BYTES = (16L * 16 + 2) * 4;

int scr_write_record(const Script& script, DB_FILE* stream)
{
    int type = static_cast<int>(static_cast<unsigned>(script.sid) >> 24);
    int words[18];
    int n = 0;
    words[n++] = script.sid;
    words[n++] = script.reserved_1;
    if (type == SCRIPT_TYPE_SPATIAL || type == SCRIPT_TYPE_TIMED) {
        words[n++] = script.built_tile;
    }
    if (type == SCRIPT_TYPE_SPATIAL) {
        words[n++] = script.radius;
    }
    words[n++] = script.flags;
    words[n++] = script.index;
    words[n++] = 0; // the program pointer
    words[n++] = script.owner_id;
    words[n++] = script.local_vars_offset;
    words[n++] = script.local_vars_count;
    words[n++] = script.return_value;
    words[n++] = script.action;
    words[n++] = script.fixed_param;
    words[n++] = script.action_num;
    words[n++] = script.script_overrides;
    words[n++] = script.reserved_18;
    words[n++] = script.how_much;
    words[n++] = script.run_info_flags;
    return db_fwriteIntCount(stream, words, n);
}

// Reads one record, its length decided by its own type byte. A type byte outside 0-4 reads as the shortest
// record and sets `badType`: an unused slot may hold any leftover bytes, a used one may not.
int scr_read_record(Script* script, DB_FILE* stream, bool savedCopy, bool* badType)
{
    std::memset(script, 0, sizeof(*script));
    if (db_freadInt(stream, &script->sid) == -1) {
        return -1;
    }
    unsigned type = static_cast<unsigned>(script->sid) >> 24;
    *badType = type >= SCRIPT_TYPE_COUNT;
    int words[17];
    int n = script_record_words(static_cast<int>(type)) - 1;
    if (db_freadIntCount(stream, words, n) == -1) {
        return -1;
    }
    int i = 0;
    script->reserved_1 = words[i++];
    script->built_tile = type == SCRIPT_TYPE_SPATIAL || type == SCRIPT_TYPE_TIMED ? words[i++] : -1;
    script->radius = type == SCRIPT_TYPE_SPATIAL ? words[i++] : -1;
    script->flags = words[i++];
    script->index = words[i++];
    i++; // the program pointer
    script->owner_id = words[i++];
    script->local_vars_offset = words[i++];
    script->local_vars_count = words[i++];
    script->return_value = words[i++];
    script->action = words[i++];
    script->fixed_param = words[i++];
    script->action_num = words[i++];
    script->script_overrides = words[i++];
    script->reserved_18 = words[i++];
    script->how_much = words[i++];
    script->run_info_flags = words[i++];
    script->flags &= ~SCRIPT_FLAG_LOADED;
    if (!savedCopy) {
        script->local_vars_count = 0;
    }
    return 0;
}

int scr_write_ScriptNode(ScriptListExtent* extent, DB_FILE* stream)
{
    for (int i = 0; i < SCRIPT_LIST_EXTENT_SIZE; i++) {
        // Slots past the length are written as blank records, so a block's bytes depend only on its scripts.
        Script blank;
        std::memset(&blank, 0, sizeof(blank));
        if (scr_write_record(i < extent->length ? extent->scripts[i] : blank, stream) == -1) {
            return -1;
        }
    }
    if (db_fwriteInt(stream, extent->length) == -1 || db_fwriteInt(stream, 0) == -1) {
        return -1;
    }
    return 0;
}

int scr_read_ScriptNode(ScriptListExtent* extent, DB_FILE* stream, bool savedCopy)
{
    bool badType[SCRIPT_LIST_EXTENT_SIZE];
    for (int i = 0; i < SCRIPT_LIST_EXTENT_SIZE; i++) {
        if (scr_read_record(&extent->scripts[i], stream, savedCopy, &badType[i]) == -1) {
            return -1;
        }
    }
    int next;
    if (db_freadInt(stream, &extent->length) == -1 || db_freadInt(stream, &next) == -1) {
        return -1;
    }
    extent->next = nullptr;
    if (extent->length < 0 || extent->length > SCRIPT_LIST_EXTENT_SIZE) {
        return -1;
    }
    // Only the used slots must be scripts; the rest were read only to reach the length word.
    for (int i = 0; i < extent->length; i++) {
        if (badType[i]) {
            return -1;
        }
    }
    return 0;
}

// Reads one list into `list`; -1 with everything it allocated freed. A script's local variable slice is kept as
// stored even when it lies outside the map's block: maps keep the offsets their scripts were given, and such a
// slice only fails that script's own reads and writes, which check it.
int scr_read_list(ScriptList* list, DB_FILE* stream, bool savedCopy)
{
    int count;
    if (db_freadInt(stream, &count) == -1 || count < 0) {
        return -1;
    }
    if (count == 0) {
        return 0;
    }
    long extents = (static_cast<long>(count) + SCRIPT_LIST_EXTENT_SIZE - 1) / SCRIPT_LIST_EXTENT_SIZE;
    long left = db_filelength(stream) - db_ftell(stream);
    if (left < 0 || extents > left / MIN_EXTENT_BYTES) {
        return -1;
    }
    int remaining = count;
    for (long e = 0; e < extents; e++) {
        ScriptListExtent* extent = static_cast<ScriptListExtent*>(mem_malloc(sizeof(ScriptListExtent)));
        if (extent == nullptr) {
            scr_list_free(list);
            return -1;
        }
        if (list->tail == nullptr) {
            list->head = extent;
        } else {
            list->tail->next = extent;
        }
        extent->next = nullptr;
        extent->length = 0;
        list->tail = extent;
        list->length++;
        int expected = remaining < SCRIPT_LIST_EXTENT_SIZE ? remaining : SCRIPT_LIST_EXTENT_SIZE;
        // Lengths outside 0-16, a short extent before the last, or lengths that disagree with the count refuse
        // the block.
        if (scr_read_ScriptNode(extent, stream, savedCopy) == -1 || extent->length != expected) {
            extent->length = 0;
            scr_list_free(list);
            return -1;
        }
        remaining -= expected;
    }
    return 0;
}

} // namespace

int scr_save(DB_FILE* stream)
{
    for (ScriptList& list : scriptlists) {
        // Pack: every record to be saved before every record that is not.
        std::vector<Script*> records;
        for (ScriptListExtent* extent = list.head; extent != nullptr; extent = extent->next) {
            for (int i = 0; i < extent->length; i++) {
                records.push_back(&extent->scripts[i]);
            }
        }
        size_t back = records.size();
        for (size_t front = 0; front < records.size(); front++) {
            if ((records[front]->flags & SCRIPT_FLAG_NO_SAVE) == 0) {
                continue;
            }
            while (back > front + 1 && (records[back - 1]->flags & SCRIPT_FLAG_NO_SAVE) != 0) {
                back--;
            }
            if (back <= front + 1) {
                break;
            }
            back--;
            Script swap = *records[front];
            *records[front] = *records[back];
            *records[back] = swap;
        }
        int count = 0;
        for (Script* script : records) {
            if ((script->flags & SCRIPT_FLAG_NO_SAVE) == 0) {
                count++;
            }
        }
        if (db_fwriteInt(stream, count) == -1) {
            return -1;
        }
        int left = count;
        for (ScriptListExtent* extent = list.head; extent != nullptr && left > 0; extent = extent->next) {
            int length = extent->length;
            extent->length = left < SCRIPT_LIST_EXTENT_SIZE ? left : SCRIPT_LIST_EXTENT_SIZE;
            int rc = scr_write_ScriptNode(extent, stream);
            extent->length = length;
            if (rc == -1) {
                return -1;
            }
            left -= SCRIPT_LIST_EXTENT_SIZE;
        }
    }
    return 0;
}

int scr_load(DB_FILE* stream)
{
    bool savedCopy = (map_data.flags & MAP_SAVED_COPY) != 0;
    // Built aside and swapped in only when the whole block has been read.
    ScriptList read[SCRIPT_TYPE_COUNT];
    std::memset(read, 0, sizeof(read));
    for (int type = 0; type < SCRIPT_TYPE_COUNT; type++) {
        if (scr_read_list(&read[type], stream, savedCopy) == -1) {
            for (ScriptList& list : read) {
                scr_list_free(&list);
            }
            return -1;
        }
    }
    for (int type = 0; type < SCRIPT_TYPE_COUNT; type++) {
        scr_list_free(&scriptlists[type]);
        scriptlists[type].head = read[type].head;
        scriptlists[type].tail = read[type].tail;
        scriptlists[type].length = read[type].length;
    }
    script_q_forget_renames();
    scr_find_first_at(0);
    return 0;
}

int scr_game_save(DB_FILE* stream)
{
    if (num_game_global_vars > 0 && db_fwriteIntCount(stream, game_global_vars, num_game_global_vars) == -1) {
        return -1;
    }
    return db_fwriteByte(stream, water_movie_play_flag);
}

int scr_game_load(DB_FILE* stream)
{
    // Read into a copy: a section that ends part-way leaves the running game's variables as they were.
    std::vector<int> vars(static_cast<size_t>(num_game_global_vars > 0 ? num_game_global_vars : 0));
    if (!vars.empty() && db_freadIntCount(stream, vars.data(), static_cast<int>(vars.size())) == -1) {
        return -1;
    }
    unsigned char flag;
    if (db_freadByte(stream, &flag) == -1) {
        return -1;
    }
    std::copy(vars.begin(), vars.end(), game_global_vars);
    water_movie_play_flag = flag;
    return 0;
}

int scr_game_load2(DB_FILE* stream)
{
    std::vector<int> scratch(static_cast<size_t>(num_game_global_vars > 0 ? num_game_global_vars : 0));
    if (!scratch.empty() && db_freadIntCount(stream, scratch.data(), static_cast<int>(scratch.size())) == -1) {
        return -1;
    }
    unsigned char flag;
    return db_freadByte(stream, &flag);
}

} // namespace drovane
