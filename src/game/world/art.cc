// Art identifiers, the art type table with its list files, critter aliases, head fidgets and the
// file names of FIDs; starts the art cache.
#include "game/world/art.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "game/base/game_config.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"
#include "compat.h"
#include "game/base/game_shared.h"

namespace drovane {

namespace {

// One record per line of the head list, holding the three numbers that follow the name.
// art_head_fidgets picks among them by animation code 1, 4 or 7.
struct HeadDescription {
    int goodFidgetCount;
    int neutralFidgetCount;
    int badFidgetCount;
};

const char* const cd_path_base = "";
const char* const art_path_base = "art\\";
constexpr int ART_CACHE_DEFAULT_MB = 8;
// Largest "art_cache_size" whose byte count still fits the cache's int sizes.
constexpr int ART_CACHE_MAX_MB = 2000;
// The name, alias and head readers must all use this size. A line too long for it is split into
// several reads, and entry numbers match between the tables because each reader splits at the same
// place.
constexpr int ART_LIST_LINE = 200;
// A name ends at the first of these. The comma matters most: the alias and fidget numbers stand
// behind it.
const char* const ART_NAME_SEPARATORS = " ,;\t\n";

// One alias per critter list entry, with the same indexes as that list. It is null until the lists
// are read, so readers test it first.
int* anon_alias = nullptr;
HeadDescription* head_info = nullptr;
// Shared result buffer of art_get_name. Each name built there overwrites the last, so a caller
// that needs two names must copy the first.
char art_name[260];

// The path of a type's list file, "<type>\<type>.lst" under the art directory.
void art_list_path(char (&path)[DB_MAX_PATH], const char* type_name)
{
    std::snprintf(path, sizeof(path), "%s%s%s\\%s.lst", cd_path_base, art_path_base, type_name, type_name);
}

// These critter animations take their art from another critter. art_get_name and art_alias_fid
// both ask here, so the file name and the alias fid follow the same set.
bool critter_anim_aliased(int anim)
{
    switch (anim) {
    case 27:
    case 29:
    case 30:
    case 33:
    case 55:
    case 57:
    case 58:
    case 64:
        return true;
    }
    return false;
}

// A list entry names a file inside its type's folder: no separators, no drive, no parent.
bool art_entry_is_plain(const char* name)
{
    // A blank list line leaves an empty slot, which is refused here as well, so art_get_name gives
    // null for it instead of a path without a file name.
    if (name[0] == '\0' || name[0] == '@' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strpbrk(name, "\\/:") == nullptr;
}

// Names lie in one block of fixed-size slots. There is no range check, so callers must have
// checked type and index. The pointer dies with the block when the lists are freed or read again.
const char* art_entry(int type, int index)
{
    return art_list_descriptions[type].fileNames + index * ART_NAME_SLOT;
}

// Selects the critter archive for critter art and gives back the database to restore.
DB_DATABASE* art_select_for(int type)
{
    DB_DATABASE* previous = db_current();
    // Without a usable critter archive the current database stays selected, and critter art is
    // looked for there.
    if (type == OBJ_TYPE_CRITTER && critter_db_handle != nullptr && critter_db_handle != DB_INVALID)
        db_select(critter_db_handle);
    return previous;
}

void art_restore(DB_DATABASE* previous)
{
    // An invalid previous database means there was nothing to go back to, so the selection is left
    // as it is.
    if (previous != DB_INVALID)
        db_select(previous);
}

// The lengths go to 0 together with the pointers, so later index checks fail before a freed list
// is touched.
void art_free_lists()
{
    mem_free(anon_alias);
    anon_alias = nullptr;
    for (int type = 0; type < OBJ_TYPE_COUNT; type++) {
        mem_free(art_list_descriptions[type].fileNames);
        art_list_descriptions[type].fileNames = nullptr;
        art_list_descriptions[type].fileNamesLength = 0;
    }
    mem_free(head_info);
    head_info = nullptr;
}

// Reads a decimal number at text; the end is left in *end.
int art_read_number(const char* text, const char** end)
{
    char* stop;
    // Text without digits gives 0 and leaves the end at the start of the text. Values beyond int
    // are clamped, which matters where long is wider: 3000000000 becomes 2147483647.
    long value = std::strtol(text, &stop, 10);
    *end = stop;
    if (value > 0x7FFFFFFF)
        return 0x7FFFFFFF;
    if (value < -0x7FFFFFFF)
        return -0x7FFFFFFF;
    return static_cast<int>(value);
}

// Reads the critter list file a second time, now for the number after the name. It must run after
// the critter names are loaded, because it takes their count for the table size and searches them
// for two special entries.
int art_read_aliases()
{
    ArtListDescription* critters = &art_list_descriptions[OBJ_TYPE_CRITTER];
    anon_alias = static_cast<int*>(mem_malloc(sizeof(int) * critters->fileNamesLength));
    if (anon_alias == nullptr) {
        // With no table, the critter list is emptied as well, so no index can pass the range check
        // and reach a null alias table.
        critters->fileNamesLength = 0;
        debug_printf("Out of memory for anon_alias in art_init\n");
        return -1;
    }

    char path[DB_MAX_PATH];
    art_list_path(path, critters->name);
    // The same archive selection as for the names, so both passes read the same file. Each exit
    // after this point has to restore the previous database.
    DB_DATABASE* previous = art_select_for(OBJ_TYPE_CRITTER);
    DB_FILE* stream = db_fopen(path, "rt");
    if (stream == nullptr) {
        debug_printf("Unable to open %s in art_init\n", path);
        art_restore(previous);
        return -1;
    }

    for (int i = 0; i < critters->fileNamesLength; i++) {
        // Case does not matter, and with duplicates the last match wins because the loop runs on.
        // If a name is missing, its number keeps the value it had.
        const char* name = art_entry(OBJ_TYPE_CRITTER, i);
        if (compat_stricmp(name, "hmjmps") == 0)
            art_shelm_person_nums[0] = i;
        if (compat_stricmp(name, "hfjmps") == 0)
            art_shelm_person_nums[1] = i;
    }

    // A list that ends early (a failed read) leaves the rest on the default, not on whatever the block held.
    std::fill(anon_alias, anon_alias + critters->fileNamesLength, art_shelm_guy_num);
    char line[ART_LIST_LINE];
    for (int i = 0; i < critters->fileNamesLength && db_fgets(line, sizeof(line), stream) != nullptr; i++) {
        const char* comma = std::strchr(line, ',');
        if (comma != nullptr) {
            const char* end;
            // For a line such as "name,21,1" this stores 21 and ignores the rest. A comma with no
            // number behind it stores 0, whereas a line without a comma gets the default critter.
            anon_alias[i] = art_read_number(comma + 1, &end);
        } else {
            anon_alias[i] = art_shelm_guy_num;
        }
    }
    db_fclose(stream);
    art_restore(previous);
    return 0;
}

// Reads the head list again for up to three numbers per line, and needs the head names loaded
// first for the count.
int art_read_heads()
{
    ArtListDescription* heads = &art_list_descriptions[OBJ_TYPE_HEAD];
    head_info = static_cast<HeadDescription*>(mem_malloc(sizeof(HeadDescription) * heads->fileNamesLength));
    if (head_info == nullptr) {
        heads->fileNamesLength = 0;
        debug_printf("Out of memory for head_info in art_init\n");
        return -1;
    }
    // Heads beyond an early end of the file keep three zero counts.
    std::memset(head_info, 0, sizeof(HeadDescription) * heads->fileNamesLength);

    char path[DB_MAX_PATH];
    art_list_path(path, heads->name);
    DB_FILE* stream = db_fopen(path, "rt");
    if (stream == nullptr) {
        debug_printf("Unable to open %s in art_init\n", path);
        return -1;
    }
    char line[ART_LIST_LINE];
    for (int i = 0; i < heads->fileNamesLength && db_fgets(line, sizeof(line), stream) != nullptr; i++) {
        // Missing numbers stay 0: "name,3,2,4" gives 3, 2, 4, while "name,3" gives 3, 0, 0. Each
        // search for the next comma starts where the previous number ended.
        int values[3] = { 0, 0, 0 };
        const char* p = std::strchr(line, ',');
        for (int k = 0; k < 3 && p != nullptr; k++) {
            const char* end;
            values[k] = art_read_number(p + 1, &end);
            p = k < 2 ? std::strchr(end, ',') : nullptr;
        }
        head_info[i].goodFidgetCount = values[0];
        head_info[i].neutralFidgetCount = values[1];
        head_info[i].badFidgetCount = values[2];
    }
    db_fclose(stream);
    return 0;
}

} // namespace

// Indexed by object type, so the order must follow the OBJ_TYPE constants. The name serves as both
// the directory and the base of the list file. Bit 0 of flags marks a type as disabled.
ArtListDescription art_list_descriptions[OBJ_TYPE_COUNT] = {
    { 0, "items", nullptr, 0 },
    { 0, "critters", nullptr, 0 },
    { 0, "scenery", nullptr, 0 },
    { 0, "walls", nullptr, 0 },
    { 0, "tiles", nullptr, 0 },
    { 0, "misc", nullptr, 0 },
    { 0, "intrface", nullptr, 0 },
    { 0, "inven", nullptr, 0 },
    { 0, "heads", nullptr, 0 },
    { 0, "backgrnd", nullptr, 0 },
    { 0, "devivaru", nullptr, 0 },
};

Cache art_cache;
// Critter list positions of "hmjmps" and "hfjmps", in that order, filled in while the aliases are
// read.
int art_shelm_person_nums[2] = { 0, 0 };
// The alias given to critters whose list line names none.
int art_shelm_guy_num = 0;
// Stays at 1 when the tile list has no "grid001.frm".
int art_mapper_blank_tile = 1;

// Starts the cache, then loads the lists, the aliases and the head counts, in that order because
// the later steps use the lists. A failure after the cache has started shuts it down again before
// returning -1.
int art_init()
{
    int megabytes;
    // A missing, zero, negative or oversized setting falls back to the default and is not clamped
    // to the nearest limit.
    if (!config_get_value(&game_config, "system", "art_cache_size", &megabytes) || megabytes <= 0
        || megabytes > ART_CACHE_MAX_MB)
        megabytes = ART_CACHE_DEFAULT_MB;
    // The shift turns megabytes into bytes. The largest accepted value, 2000, gives 2097152000,
    // which still fits an int, while 2048 would not.
    if (!cache_init(&art_cache, art_data_size, art_data_load, art_data_free, megabytes << 20)) {
        debug_printf("cache_init failed in art_init\n");
        return -1;
    }

    for (int type = 0; type < OBJ_TYPE_COUNT; type++) {
        ArtListDescription* description = &art_list_descriptions[type];
        // A repeated call starts clean: types that were switched off are enabled again, and the
        // earlier name block is released before a new one is read.
        description->flags = 0;
        mem_free(description->fileNames);
        description->fileNames = nullptr;
        description->fileNamesLength = 0;

        char path[DB_MAX_PATH];
        art_list_path(path, description->name);
        DB_DATABASE* previous = art_select_for(type);
        // The pointer and count are written on success alone, so a type whose list fails keeps the
        // null and 0 set above.
        int result = art_read_lst(path, &description->fileNames, &description->fileNamesLength);
        art_restore(previous);
        if (result != 0) {
            debug_printf("art_read_lst failed in art_init\n");
            cache_exit(&art_cache);
            return -1;
        }
    }

    mem_free(anon_alias);
    anon_alias = nullptr;
    // Depends on the critter list from the loop above.
    if (art_read_aliases() != 0) {
        cache_exit(&art_cache);
        return -1;
    }

    ArtListDescription* tiles = &art_list_descriptions[OBJ_TYPE_TILE];
    for (int i = 0; i < tiles->fileNamesLength; i++) {
        // The first match is taken. Tile entries keep their extension in the list, so the
        // comparison includes ".frm".
        if (compat_stricmp(art_entry(OBJ_TYPE_TILE, i), "grid001.frm") == 0) {
            art_mapper_blank_tile = i;
            break;
        }
    }

    mem_free(head_info);
    head_info = nullptr;
    if (art_read_heads() != 0) {
        cache_exit(&art_cache);
        return -1;
    }
    return 0;
}

void art_reset()
{
}

void art_exit()
{
    cache_exit(&art_cache);
    art_free_lists();
}

// Reads the file twice: once to count the lines and once to fill as many slots. On success the
// caller owns the block and releases it with mem_free. On failure neither output is touched.
int art_read_lst(const char* path, char** names, int* count)
{
    DB_FILE* stream = db_fopen(path, "rt");
    if (stream == nullptr)
        return -1;
    char line[ART_LIST_LINE];
    int lines = 0;
    while (db_fgets(line, sizeof(line), stream) != nullptr)
        lines++;
    // Back to the start for the second pass, which would otherwise find the end of the file at
    // once.
    db_fseek(stream, 0, SEEK_SET);

    char* slots = static_cast<char*>(mem_malloc(static_cast<size_t>(lines) * ART_NAME_SLOT));
    if (slots == nullptr) {
        db_fclose(stream);
        return -1;
    }
    // The zero fill supplies the terminators, since the copy below writes characters only and at
    // most ART_NAME_SLOT - 1 of them. It also leaves unread slots as empty names.
    std::memset(slots, 0, static_cast<size_t>(lines) * ART_NAME_SLOT);
    for (int i = 0; i < lines && db_fgets(line, sizeof(line), stream) != nullptr; i++) {
        // For "hmjmps,21" the length is 6, so the alias number is left out of the name.
        size_t length = std::strcspn(line, ART_NAME_SEPARATORS);
        if (length > ART_NAME_SLOT - 1)
            length = ART_NAME_SLOT - 1;
        std::memcpy(slots + i * ART_NAME_SLOT, line, length);
    }
    db_fclose(stream);
    *names = slots;
    *count = lines;
    return 0;
}

const char* art_dir(int type)
{
    // The cast makes one comparison cover both ends, as a negative type becomes a very large
    // unsigned number.
    if (static_cast<unsigned>(type) >= OBJ_TYPE_COUNT)
        return nullptr;
    return art_list_descriptions[type].name;
}

int art_get_disable(int type)
{
    if (static_cast<unsigned>(type) >= OBJ_TYPE_COUNT)
        return 0;
    return art_list_descriptions[type].flags & 1;
}

void art_toggle_disable(int type)
{
    if (static_cast<unsigned>(type) >= OBJ_TYPE_COUNT)
        return;
    art_list_descriptions[type].flags ^= 1;
}

int art_total(int type)
{
    if (static_cast<unsigned>(type) >= OBJ_TYPE_COUNT)
        return 0;
    return art_list_descriptions[type].fileNamesLength;
}

// The buffer must have room for ART_NAME_SLOT bytes, because the copy has no limit of its own and
// a stored name can fill its slot up to the terminator.
int art_get_base_name(int type, int index, char* buffer)
{
    if (static_cast<unsigned>(type) >= OBJ_TYPE_COUNT || index < 0 || index >= art_list_descriptions[type].fileNamesLength)
        return -1;
    std::strcpy(buffer, art_entry(type, index));
    return 0;
}

// Turns an animation and weapon code into the two letters that follow a critter's base name.
// Animation 0 with weapon 1 gives "da", and animation 38 with weapon 4 gives "gc". Animation 64
// has its own branch ahead of the general one from 48 up, which would give it "rq". On -1 the
// letters are not set.
int art_get_code(int anim, int weapon, char* first, char* second)
{
    // Weapon codes run from 0 to 10, so the letters counted from 'c' end at 'm'.
    if (static_cast<unsigned>(weapon) > 10)
        return -1;
    if (anim == 0 || anim == 1) {
        *first = weapon > 0 ? static_cast<char>('c' + weapon) : 'a';
        *second = static_cast<char>('a' + anim);
    } else if ((anim >= 2 && anim <= 12) || (anim >= 14 && anim <= 17) || anim == 19) {
        *first = 'a';
        *second = static_cast<char>('a' + anim);
    } else if (anim == 13) {
        *first = weapon != 0 ? static_cast<char>('c' + weapon) : 'a';
        *second = weapon != 0 ? 'e' : 'n';
    } else if (anim == 18) {
        *first = weapon == 1 ? 'd' : (weapon == 4 ? 'g' : 'a');
        *second = (weapon == 1 || weapon == 4) ? 'm' : 's';
    } else if (anim >= 20 && anim <= 35) {
        *first = 'b';
        *second = static_cast<char>('a' + (anim - 20));
    } else if (anim == 36) {
        *first = 'c';
        *second = 'h';
    } else if (anim == 37) {
        *first = 'c';
        *second = 'j';
    } else if (anim >= 38 && anim <= 47) {
        // These animations need a weapon: code 0 has no letter here, so there is no such file.
        if (weapon == 0)
            return -1;
        *first = static_cast<char>('c' + weapon);
        *second = static_cast<char>('c' + (anim - 38));
    } else if (anim == 64) {
        *first = 'n';
        *second = 'a';
    } else if (anim >= 48 && anim - 48 <= 'z' - 'a') {
        *first = 'r';
        *second = static_cast<char>('a' + (anim - 48));
    } else {
        // Past 'z' the letters would be punctuation or path characters.
        return -1;
    }
    return 0;
}

// Builds the path for a fid in the shared buffer, or gives null when the fid names nothing usable.
// It does not check that the file exists. That is left to art_exists and art_id.
char* art_get_name(int fid)
{
    int type = fid_type(fid);
    int index = fid_index(fid);
    int anim = fid_anim_code(fid);
    int weapon = fid_weapon_code(fid);
    int direction = fid_direction(fid);
    if (type >= OBJ_TYPE_COUNT || index >= art_list_descriptions[type].fileNamesLength)
        return nullptr;

    if (type == OBJ_TYPE_CRITTER) {
        if (critter_anim_aliased(anim)) {
            if (anon_alias == nullptr)
                return nullptr;
            // Only the critter is swapped. The letters below still come from the animation and
            // weapon of the original fid.
            index = anon_alias[index];
            // The alias comes from the list file: it must name a critter too.
            if (index < 0 || index >= art_list_descriptions[OBJ_TYPE_CRITTER].fileNamesLength)
                return nullptr;
        }
        char first, second;
        if (art_get_code(anim, weapon, &first, &second) == -1)
            return nullptr;
        const char* base = art_entry(type, index);
        if (!art_entry_is_plain(base))
            return nullptr;
        // Direction 0 stands for a single ".frm" file. The others count from one in the fid and
        // from zero in the file name, so direction 1 gives ".fr0" and direction 6 gives ".fr5".
        if (direction == 0)
            std::snprintf(art_name, sizeof(art_name), "%s%s%.15s\\%.12s%c%c.frm", cd_path_base, art_path_base,
                art_list_descriptions[type].name, base, first, second);
        else
            std::snprintf(art_name, sizeof(art_name), "%s%s%.15s\\%.12s%c%c.fr%c", cd_path_base, art_path_base,
                art_list_descriptions[type].name, base, first, second, '0' + direction - 1);
        return art_name;
    }

    const char* base = art_entry(type, index);
    if (!art_entry_is_plain(base))
        return nullptr;
    if (type == OBJ_TYPE_HEAD) {
        // The two strings are read in parallel by animation code: 1 gives "gf", 4 gives "nf" and 7
        // gives "bf".
        static const char head_first[] = "gggnnnbbbgnb";
        static const char head_second[] = "vfngfbnfvppp";
        // Only codes 0 to 11 have letters.
        if (anim > 11)
            return nullptr;
        // For the codes with 'f', the weapon field of the fid holds a number that becomes part of
        // the name: code 4 with 2 ends in "nf2.frm". The other codes ignore that field.
        if (head_second[anim] == 'f')
            std::snprintf(art_name, sizeof(art_name), "%s%s%.15s\\%.12s%c%c%d.frm", cd_path_base, art_path_base,
                art_list_descriptions[type].name, base, head_first[anim], head_second[anim], weapon);
        else
            std::snprintf(art_name, sizeof(art_name), "%s%s%.15s\\%.12s%c%c.frm", cd_path_base, art_path_base,
                art_list_descriptions[type].name, base, head_first[anim], head_second[anim]);
        return art_name;
    }

    // The remaining types store complete file names in their lists, so no letters or extension are
    // added.
    std::snprintf(art_name, sizeof(art_name), "%s%s%.15s\\%.12s", cd_path_base, art_path_base, art_list_descriptions[type].name, base);
    return art_name;
}

// Packs the fields into one number: index in bits 0 to 11, weapon from 12, animation from 16, type
// from 24 and direction from 28. Index 5 with animation 20 and type 1 gives 0x01140005. Values too
// large for their field are cut off by the masks.
int art_id(int type, int index, int anim, int weapon, int direction)
{
    int fid = (index & 0xFFF) | ((weapon & 0xF) << 12) | ((anim & 0xFF) << 16) | ((type & 0xF) << 24);
    // Outside critter animations 20 to 35, and for 33, the direction argument is dropped and its
    // bits stay 0.
    if (type != OBJ_TYPE_CRITTER || anim < 20 || anim > 35 || anim == 33)
        return fid;

    DB_DATABASE* previous = art_select_for(OBJ_TYPE_CRITTER);
    int wanted = direction & 7;
    int result = fid;
    dir_entry_s entry;
    // The wanted direction is tried first, then direction 1. If neither file exists, the fid
    // without a direction is returned, whether or not its file exists.
    int candidate = fid | (wanted << 28);
    char* name = art_get_name(candidate);
    if (name != nullptr && db_dir_entry(name, &entry) == 0) {
        result = candidate;
    } else if (wanted != 1) {
        candidate = fid | (1 << 28);
        name = art_get_name(candidate);
        if (name != nullptr && db_dir_entry(name, &entry) == 0)
            result = candidate;
    }
    art_restore(previous);
    return result;
}

// Looks up the directory entry without loading the art. A fid that yields no name counts as not
// existing. The critter archive is selected for the lookup and the previous database put back
// afterwards.
int art_exists(int fid)
{
    int type = fid_type(fid);
    DB_DATABASE* previous = art_select_for(type);
    int result = 0;
    char* name = art_get_name(fid);
    dir_entry_s entry;
    if (name != nullptr && db_dir_entry(name, &entry) == 0)
        result = 1;
    art_restore(previous);
    return result;
}

int art_fid_valid(int fid)
{
    return art_exists(fid);
}

// The alias is returned as the list file gave it, so it may lie outside the critter list.
// art_alias_fid checks it before use.
int art_alias_num(int index)
{
    if (anon_alias == nullptr || index < 0 || index >= art_list_descriptions[OBJ_TYPE_CRITTER].fileNamesLength)
        return -1;
    return anon_alias[index];
}

int art_alias_fid(int fid)
{
    // Gives -1 for a fid that uses its own art, so -1 is not necessarily an error to the caller.
    if (fid_type(fid) != OBJ_TYPE_CRITTER || !critter_anim_aliased(fid_anim_code(fid)))
        return -1;
    int alias = art_alias_num(fid_index(fid));
    if (alias < 0 || alias >= art_list_descriptions[OBJ_TYPE_CRITTER].fileNamesLength)
        return -1;
    // The mask keeps direction, animation and weapon and clears type and index, which are then set
    // anew. With alias 12, fid 0x011B0005 becomes 0x011B000C.
    return (fid & 0x70FFF000) | (OBJ_TYPE_CRITTER << 24) | (alias & 0xFFF);
}

int art_head_fidgets(int fid)
{
    if (fid_type(fid) != OBJ_TYPE_HEAD || head_info == nullptr)
        return 0;
    int index = fid_index(fid);
    if (index >= art_list_descriptions[OBJ_TYPE_HEAD].fileNamesLength)
        return 0;
    // The same three codes whose file names carry a number in art_get_name. Other head codes
    // report 0.
    switch (fid_anim_code(fid)) {
    case 1:
        return head_info[index].goodFidgetCount;
    case 4:
        return head_info[index].neutralFidgetCount;
    case 7:
        return head_info[index].badFidgetCount;
    }
    return 0;
}

} // namespace drovane
