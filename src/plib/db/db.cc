// Archive database: the open databases, their archive directories and patch directories,
// name look-up, the patch-directory bitmap and file lists.
#include "plib/db/db.h"

#include "compat.h"
#include "plib/db/db_internal.h"
#include "plib/db/fpattern.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <sys/stat.h>

namespace drovane {

namespace {

// Opens archives and patch directories as databases and resolves names against them, a patch file
// taking precedence over the archive member of the same name. db_init loads the archive's
// directory into sorted tables and, with hashing on, fills a bitmap of patch file names.
// db_make_name turns a name into a host path and an archive key, which db_open_patch_file and
// db_find_dir_entry then use. db_dir_entry and db_get_file_list work on current_database, set by
// db_init when there is none and changed by db_select. The allocation hooks are fixed from their
// first use on.
DB_DATABASE* database_list[DB_MAX_DATABASES];
DB_DATABASE* current_database;
bool hash_is_on;
// Set by the first db_malloc or db_strdup call, even one that fails. From then on db_register_mem
// does nothing, so a block is freed by the same set of hooks that allocated it.
bool db_used_malloc;

void* db_default_malloc(size_t size)
{
    return malloc(size);
}

char* db_default_strdup(const char* text)
{
    return compat_strdup(text);
}

void db_default_free(void* block)
{
    free(block);
}

db_malloc_func malloc_hook = db_default_malloc;
db_strdup_func strdup_hook = db_default_strdup;
db_free_func free_hook = db_default_free;

// Stands for a patch path of no length. It is static, so db_free recognises it by address and
// leaves it alone.
char empty_patches_path[] = "";

// Deepest patch subdirectory the bitmap fill walks into.
constexpr int HASH_FILL_MAX_DEPTH = 16;
// Longest name a file list slot holds (8.3 names), terminator excluded.
constexpr int FILE_LIST_NAME_MAX = 12;

// Finds a handle by comparing pointers and never reads through it, so passing one that was already
// closed does not touch its memory.
int slot_of(DB_DATABASE* db)
{
    if (db == nullptr || db == DB_INVALID)
        return -1;
    for (int i = 0; i < DB_MAX_DATABASES; i++) {
        if (database_list[i] == db)
            return i;
    }
    return -1;
}

void upper_ascii(char* text)
{
    for (; *text != '\0'; text++) {
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 'a' + 'A');
    }
}

void backslash_to_slash(char* text)
{
    for (; *text != '\0'; text++) {
        if (*text == '\\')
            *text = '/';
    }
}

// The sum must stay below DB_MAX_PATH to leave room for the terminator, which the second copy
// brings along; out needs that many bytes. Nothing is written when the result would not fit.
bool concat(char* out, const char* a, const char* b)
{
    size_t la = strlen(a);
    size_t lb = strlen(b);
    if (la + lb >= DB_MAX_PATH)
        return false;
    memcpy(out, a, la);
    memcpy(out + la, b, lb + 1);
    return true;
}

uint32_t be32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
        (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Looks at the header of the associative-array file about to be loaded and refuses counts and
// sizes that the rest of the archive cannot hold, so that a hostile header cannot make the
// loader allocate without bound.
bool table_header_fits(FILE* stream, long file_size)
{
    long at = ftell(stream);
    if (at < 0)
        return false;
    unsigned char header[16];
    bool read = fread(header, 1, sizeof(header), stream) == sizeof(header);
    if (fseek(stream, at, SEEK_SET) != 0 || !read)
        return false;
    int64_t count = static_cast<int32_t>(be32(header));
    int64_t capacity = static_cast<int32_t>(be32(header + 4));
    int64_t value_size = be32(header + 8);
    int64_t left = static_cast<int64_t>(file_size) - at - 16;
    if (count < 0 || left < 0)
        return false;
    if (capacity <= 0)
        return true;
    // Every entry takes its length byte and its value at least.
    if (count * (1 + value_size) > left)
        return false;
    // Spare capacity is bounded by the number of entries: 100 entries allow a capacity up to 4296,
    // an empty table up to 4096.
    return capacity <= 2 * count + 4096;
}

// Strips the leading "." and ".\" that the prefix and callers put in front of a key.
const char* skip_dot_prefix(const char* key)
{
    // Repeats, so ".\.\ART\X.FRM" becomes "ART\X.FRM" and a lone "." becomes empty. A name such as
    // ".CFG" keeps its dot.
    while (key[0] == '.') {
        if (key[1] == '\\')
            key += 2;
        else if (key[1] == '\0')
            key += 1;
        else
            break;
    }
    return key;
}

bool is_regular_file(FILE* stream)
{
    struct stat st;
    return fstat(fileno(stream), &st) == 0 && S_ISREG(st.st_mode);
}

// Hashes the first half, rounded up, of the part after the last separator, so directories and the
// rest of the name do not count and letter case makes no difference. "AB.TXT" uses A, B and the
// dot: 65 * 66 * 46 = 197340, whose low 15 bits are 732. Different names can share a value, so a
// set bit means only that the file may exist.
uint32_t name_hash(const char* path, int sep)
{
    const char* base = strrchr(path, sep);
    base = base != nullptr ? base + 1 : path;
    size_t len = strlen(base);
    uint32_t h = 1;
    for (size_t i = 0; 2 * i < len; i++) {
        char c = base[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        h = (h * static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)))) & 0x7FFFFFFF;
    }
    return h & 0x7FFF;
}

// path must be empty or end in a separator, since "*" and the names found are put directly after
// it. A directory that cannot be listed still gives 0; -1 means that there is no bitmap to fill.
int fill_hash_table(DB_DATABASE* db, const char* path, int depth)
{
    if (!hash_is_on || db == nullptr || db->hash_table == nullptr)
        return -1;
    char pattern[DB_MAX_PATH];
    if (snprintf(pattern, sizeof(pattern), "%s%s", path, "*") >= static_cast<int>(sizeof(pattern)))
        return 0;
    backslash_to_slash(pattern);
    DB_FIND_DATA find;
    if (db_findfirst(pattern, &find) != 0)
        return 0;
    do {
        const char* name = find.entry->d_name;
        char full[DB_MAX_PATH];
        bool directory = false;
        if (snprintf(full, sizeof(full), "%s%s", find.directory, name) < static_cast<int>(sizeof(full))) {
            struct stat st;
            // Symbolic links are not followed, so a link cannot lead the walk round in a loop.
            directory = lstat(full, &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (directory) {
            if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || depth >= HASH_FILL_MAX_DEPTH)
                continue;
            char sub[DB_MAX_PATH];
            if (snprintf(sub, sizeof(sub), "%s%s%c", path, name, '/') < static_cast<int>(sizeof(sub)))
                fill_hash_table(db, sub, depth + 1);
        } else {
            // Names are entered without their directory, so one bitmap serves the whole tree below
            // the patch directory.
            db_add_hash_entry_to_database(db, name, '/');
        }
    } while (db_findnext(&find) == 0);
    db_findclose(&find);
    return 0;
}

// Works on a half-built database as well: db_init zeroes the structure, db_free accepts null, and
// assoc_free refuses tables that never got their magic. The entry tables must go before root,
// whose count says how many there are.
void release_database(DB_DATABASE* db)
{
    db_close_files(db);
    if (db->stream != nullptr)
        fclose(db->stream);
    if (db->entries != nullptr) {
        for (int i = 0; i < db->root.count; i++)
            assoc_free(&db->entries[i]);
        db_free(db->entries);
    }
    assoc_free(&db->root);
    db_free(db->datafile);
    db_free(db->datafile_path);
    if (db->patches_path_owned)
        db_free(db->patches_path);
    db_free(db->hash_table);
    db_free(db);
}

// Reads the root table and then one table for each root entry, leaving entries[i] as the files of
// the directory root.entries[i]. On failure the partly loaded tables stay in db for
// release_database.
bool load_directory(DB_DATABASE* db)
{
    if (assoc_init(&db->root, 0, 0, nullptr) != 0)
        return false;
    // The directory tables follow the root in the root's file order, which may not be lookup order.
    if (!table_header_fits(db->stream, db->datafile_size) || assoc_load_file_order(db->stream, &db->root, 0) != 0)
        return false;
    int count = db->root.count;
    if (count <= 0)
        return true;
    db->entries = static_cast<assoc_array*>(db_malloc(sizeof(assoc_array) * static_cast<size_t>(count)));
    if (db->entries == nullptr)
        return false;
    memset(db->entries, 0, sizeof(assoc_array) * static_cast<size_t>(count));
    assoc_func_list funcs = {};
    funcs.load_func = db_assoc_load_dir_entry;
    funcs.save_func = db_assoc_save_dir_entry;
    for (int i = 0; i < count; i++) {
        if (assoc_init(&db->entries[i], 0, sizeof(dir_entry_s), &funcs) != 0)
            return false;
        if (!table_header_fits(db->stream, db->datafile_size) || assoc_load(db->stream, &db->entries[i], 0) != 0)
            return false;
    }
    std::vector<int> order(static_cast<size_t>(count));
    int sorted = assoc_sort(&db->root, order.data());
    // The tables follow the root's new order even when it is refused, so closing frees each once.
    std::vector<assoc_array> tables(db->entries, db->entries + count);
    // order[i] is the old position of the entry now at i. A file order of B, A gives order 1, 0,
    // so entries[0] takes the old table 1. The structures are copied shallowly, and as order is a
    // permutation each keeps a single owner.
    for (int i = 0; i < count; i++)
        db->entries[i] = tables[static_cast<size_t>(order[static_cast<size_t>(i)])];
    return sorted == 0;
}

} // namespace

void* db_malloc(size_t size)
{
    db_used_malloc = true;
    return malloc_hook(size);
}

char* db_strdup(const char* text)
{
    db_used_malloc = true;
    return strdup_hook(text);
}

void db_free(void* block)
{
    if (block != nullptr && block != empty_patches_path)
        free_hook(block);
}

void db_register_mem(db_malloc_func malloc_func, db_strdup_func strdup_func, db_free_func free_func)
{
    if (db_used_malloc)
        return;
    if (malloc_func != nullptr && strdup_func != nullptr && free_func != nullptr) {
        malloc_hook = malloc_func;
        strdup_hook = strdup_func;
        free_hook = free_func;
    } else {
        malloc_hook = db_default_malloc;
        strdup_hook = db_default_strdup;
        free_hook = db_default_free;
    }
}

// Takes the first free slot; DB_INVALID means no slot, no memory, or an archive that could not be
// opened or read. A null datafile gives a database of patches alone, and a null patches_path one
// of the archive alone. A failure after the structure exists goes through release_database, which
// undoes whatever was done.
DB_DATABASE* db_init(const char* datafile, const char* datafile_path, const char* patches_path, int /*show_cursor*/)
{
    int slot = -1;
    for (int i = 0; i < DB_MAX_DATABASES; i++) {
        if (database_list[i] == nullptr) {
            slot = i;
            break;
        }
    }
    if (slot < 0)
        return DB_INVALID;

    DB_DATABASE* db = static_cast<DB_DATABASE*>(db_malloc(sizeof(DB_DATABASE)));
    if (db == nullptr)
        return DB_INVALID;
    memset(static_cast<void*>(db), 0, sizeof(DB_DATABASE));
    database_list[slot] = db;

    bool ok = true;
    if (datafile != nullptr) {
        db->datafile = db_strdup(datafile);
        db->stream = db->datafile != nullptr ? compat_fopen(datafile, "rb") : nullptr;
        ok = db->stream != nullptr && is_regular_file(db->stream);
        if (ok) {
            db->datafile_size = getFileSize(db->stream);
            ok = db->datafile_size >= 0 && load_directory(db);
        }
        if (ok) {
            const char* prefix = datafile_path != nullptr && datafile_path[0] != '\0' ? datafile_path : ".\\";
            if (prefix[0] == '/')
                prefix++;
            size_t len = strlen(prefix);
            bool add = len == 0 || prefix[len - 1] != '\\';
            // The two extra bytes are for a backslash that may be added and for the terminator.
            // The prefix always ends in a backslash, so db_make_name can append a name directly.
            db->datafile_path = static_cast<char*>(db_malloc(len + 2));
            ok = db->datafile_path != nullptr;
            if (ok) {
                memcpy(db->datafile_path, prefix, len);
                if (add)
                    db->datafile_path[len++] = '\\';
                db->datafile_path[len] = '\0';
            }
        }
    }
    if (ok && patches_path != nullptr) {
        if (patches_path[0] == '\0') {
            db->patches_path = empty_patches_path;
        } else {
            size_t len = strlen(patches_path);
            bool add = patches_path[len - 1] != '\\';
            db->patches_path = static_cast<char*>(db_malloc(len + 2));
            ok = db->patches_path != nullptr;
            if (ok) {
                db->patches_path_owned = 1;
                memcpy(db->patches_path, patches_path, len);
                if (add)
                    db->patches_path[len++] = '/';
                db->patches_path[len] = '\0';
            }
        }
    }
    if (!ok) {
        release_database(db);
        database_list[slot] = nullptr;
        return DB_INVALID;
    }

    if (current_database == nullptr)
        current_database = db;

    // Without a bitmap db_get_hash_value fails and db_open_patch_file tries the disk instead, so a
    // failed allocation here costs time and not correctness.
    if (hash_is_on) {
        db->hash_table = static_cast<unsigned char*>(db_malloc(DB_HASH_TABLE_SIZE));
        if (db->hash_table != nullptr) {
            bool filled = false;
            if (db->patches_path != nullptr) {
                memset(db->hash_table, 0, DB_HASH_TABLE_SIZE);
                filled = db_fill_hash_table(db, db->patches_path) == 0;
            }
            if (!filled) {
                db_free(db->hash_table);
                db->hash_table = nullptr;
            }
        }
    }
    return db;
}

int db_select(DB_DATABASE* db)
{
    if (slot_of(db) < 0)
        return -1;
    current_database = db;
    return 0;
}

DB_DATABASE* db_current()
{
    return current_database != nullptr ? current_database : DB_INVALID;
}

int db_total()
{
    int total = 0;
    for (DB_DATABASE* db : database_list) {
        if (db != nullptr)
            total++;
    }
    return total;
}

// If this was the current database, no other is chosen, and look-ups by name fail until db_select
// or another db_init.
int db_close(DB_DATABASE* db)
{
    int slot = slot_of(db);
    if (slot < 0)
        return -1;
    if (current_database == db)
        current_database = nullptr;
    release_database(db);
    database_list[slot] = nullptr;
    return 0;
}

void db_exit()
{
    for (DB_DATABASE* db : database_list) {
        if (db != nullptr)
            db_close(db);
    }
}

// Refuses an empty or overlong name, a leading '@', slash or backslash, and a path part that is
// exactly "..", with either separator. "ART\..\X" fails, while "A..B" passes because its part is
// four characters long.
bool db_name_is_safe(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '@' || name[0] == '/' || name[0] == '\\')
        return false;
    if (strlen(name) >= DB_MAX_PATH)
        return false;
    const char* part = name;
    for (const char* p = name;; p++) {
        if (*p == '/' || *p == '\\' || *p == '\0') {
            if (p - part == 2 && part[0] == '.' && part[1] == '.')
                return false;
            if (*p == '\0')
                break;
            part = p + 1;
        }
    }
    return true;
}

FILE* db_open_host(const char* path, const char* mode)
{
    // compat_fopen tries the path as written before it resolves letter case.
    FILE* stream = compat_fopen(path, mode);
    if (stream == nullptr)
        return nullptr;
    // A directory opens for reading on this host; it is no data file.
    if (!is_regular_file(stream)) {
        fclose(stream);
        return nullptr;
    }
    return stream;
}

// Fills a host path, an archive key or both, depending on what the database has. With patches in
// "data/" and the default archive prefix, the name "art\x.frm" becomes "data/art/x.frm" and
// ".\ART\X.FRM"; after '@' the name is used without either prefix. Use out only when the result is
// true, since the key can fail after the host path was filled.
bool db_make_name(DB_DATABASE* db, const char* name, DbName* out)
{
    memset(out, 0, sizeof(*out));
    if (db == nullptr || name == nullptr)
        return false;
    if (name[0] == '@') {
        // The engine's own host paths, used as written.
        const char* rest = name + 1;
        if (rest[0] == '\0' || strlen(rest) >= DB_MAX_PATH)
            return false;
        out->host_form = true;
        if (db->patches_path != nullptr) {
            strcpy(out->host_path, rest);
            backslash_to_slash(out->host_path);
            out->has_host_path = true;
        }
        if (db->stream != nullptr) {
            strcpy(out->key, rest);
            upper_ascii(out->key);
            out->has_key = true;
        }
        return true;
    }
    if (!db_name_is_safe(name))
        return false;
    if (db->patches_path != nullptr) {
        if (!concat(out->host_path, db->patches_path, name))
            return false;
        backslash_to_slash(out->host_path);
        out->has_host_path = true;
    }
    if (db->stream != nullptr) {
        if (!concat(out->key, db->datafile_path != nullptr ? db->datafile_path : "", name))
            return false;
        upper_ascii(out->key);
        out->has_key = true;
    }
    return true;
}

// Splits the key at its last backslash: the part before it is found in root, and the same index
// picks the table in entries. A key without a directory uses table 0. The entry is copied out, so
// the caller keeps no pointer into the table.
int db_find_dir_entry(DB_DATABASE* db, const char* key, dir_entry_s* entry)
{
    if (db == nullptr || key == nullptr || db->entries == nullptr)
        return -1;
    key = skip_dot_prefix(key);
    const char* last = strrchr(key, '\\');
    int dir = 0;
    const char* file = key;
    if (last != nullptr) {
        char dir_name[DB_MAX_PATH];
        size_t len = static_cast<size_t>(last - key);
        if (len >= sizeof(dir_name))
            return -1;
        memcpy(dir_name, key, len);
        dir_name[len] = '\0';
        dir = assoc_search(&db->root, dir_name);
        if (dir < 0)
            return -1;
        file = last + 1;
    }
    if (dir >= db->root.count)
        return -1;
    assoc_array* table = &db->entries[dir];
    int index = assoc_search(table, file);
    if (index < 0 || table->entries[index].value == nullptr)
        return -1;
    memcpy(entry, table->entries[index].value, sizeof(*entry));
    return 0;
}

// Checks an entry against the archive's size. Once offset is known to lie from 0 to size, size -
// offset cannot be negative in the cases below. Flags without a case here pass after those first
// checks.
bool db_entry_is_sane(DB_DATABASE* db, const dir_entry_s* entry)
{
    int64_t size = db->datafile_size;
    if (entry->offset < 0 || entry->length < 0 || entry->offset > size)
        return false;
    // For LZSS, 17 packed bytes allow a length up to 17 * 9 + 144 = 297. For blocks of 16384
    // bytes, 10 bytes left in the archive allow 5 * 16384 = 81920.
    switch (entry->flags) {
    case 0:
    case DB_FLAG_LZSS:
        // A stream of n bytes decodes to at most 144 bytes for every 17 it holds.
        return entry->packed_length >= 0 && entry->packed_length <= size - entry->offset &&
            static_cast<int64_t>(entry->length) <= static_cast<int64_t>(entry->packed_length) * 9 + 144;
    case DB_FLAG_STORED:
        return entry->length <= size - entry->offset;
    case DB_FLAG_BLOCKS:
        // Every block of 16384 bytes needs its 2-byte header in the archive.
        return static_cast<int64_t>(entry->length) <= (size - entry->offset) / 2 * DB_BLOCK_SIZE;
    default:
        return true;
    }
}

FILE* db_open_patch_file(DB_DATABASE* db, const DbName& name, const char* mode)
{
    if (!name.has_host_path)
        return nullptr;
    // present starts at 1, so when there is no bitmap or the name has the reserved hash the file
    // is tried on disk. A clear bit skips the disk; after a set one the open itself decides.
    int present = 1;
    if (db_get_hash_value(db, name.host_path, '/', &present) == 0 && !present)
        return nullptr;
    return db_open_host(name.host_path, mode);
}

// A patch file hides the archive member of the same name and is reported with DB_FLAG_HOST and
// offset 0. For a member the stored flags are kept and DB_FLAG_MEMBER is added; stored flags of 0
// are reported as LZSS.
int db_dir_entry(const char* name, dir_entry_s* entry)
{
    DB_DATABASE* db = current_database;
    if (db == nullptr || entry == nullptr)
        return -1;
    DbName n;
    if (!db_make_name(db, name, &n))
        return -1;
    if (FILE* stream = db_open_patch_file(db, n, "rb")) {
        long size = getFileSize(stream);
        fclose(stream);
        entry->flags = DB_FLAG_HOST;
        entry->offset = 0;
        entry->length = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
        entry->packed_length = 0;
        return 0;
    }
    if (!n.has_key || db_find_dir_entry(db, n.key, entry) != 0)
        return -1;
    if (entry->flags == 0)
        entry->flags = DB_FLAG_MEMBER | DB_FLAG_LZSS;
    else
        entry->flags |= DB_FLAG_MEMBER;
    return 0;
}

// Sets present and gives 0 only when the bitmap can answer; on -1 present is untouched. Hash 732
// is bit 4 of byte 91.
int db_get_hash_value(DB_DATABASE* db, const char* path, int sep, int* present)
{
    if (!hash_is_on || db == nullptr || db->hash_table == nullptr || path == nullptr)
        return -1;
    uint32_t hash = name_hash(path, sep);
    if (hash == DB_HASH_RESERVED)
        return -1;
    *present = (db->hash_table[hash >> 3] >> (hash & 7)) & 1;
    return 0;
}

int db_add_hash_entry_to_database(DB_DATABASE* db, const char* path, int sep)
{
    if (!hash_is_on || db == nullptr || db->hash_table == nullptr || path == nullptr)
        return -1;
    uint32_t hash = name_hash(path, sep);
    if (hash == DB_HASH_RESERVED)
        return -1;
    db->hash_table[hash >> 3] |= static_cast<unsigned char>(1 << (hash & 7));
    return 0;
}

int db_add_hash_entry(const char* path, int sep)
{
    return db_add_hash_entry_to_database(current_database, path, sep);
}

// Turns hashing on for databases opened later; those already open get their bitmap from
// db_reset_hash_tables.
void db_enable_hash_table()
{
    hash_is_on = true;
}

int db_reset_hash_tables()
{
    if (!hash_is_on)
        return -1;
    for (DB_DATABASE* db : database_list) {
        if (db == nullptr || db->patches_path == nullptr)
            continue;
        if (db->hash_table == nullptr) {
            db->hash_table = static_cast<unsigned char*>(db_malloc(DB_HASH_TABLE_SIZE));
            if (db->hash_table == nullptr)
                continue;
        }
        // Rebuilding from zero is what drops the names of files that have since been deleted.
        memset(db->hash_table, 0, DB_HASH_TABLE_SIZE);
        db_fill_hash_table(db, db->patches_path);
    }
    return 0;
}

int db_fill_hash_table(DB_DATABASE* db, const char* path)
{
    return fill_hash_table(db, path, 0);
}

// Call this after a host file or directory has appeared, or a clear bit keeps db_open_patch_file
// from trying it. The name goes to each open database because the path is not matched to a patch
// directory; a needless bit costs one failed open. For a directory the entries directly in it are
// added, except names with a leading dot.
void db_note_host_file(const char* path)
{
    if (!hash_is_on || path == nullptr)
        return;
    char native[DB_MAX_PATH];
    if (snprintf(native, sizeof(native), "%s", path) >= static_cast<int>(sizeof(native)))
        return;
    compat_windows_path_to_native(native);
    compat_resolve_path(native);
    struct stat st;
    if (stat(native, &st) == 0 && S_ISDIR(st.st_mode)) {
        DIR* dir = opendir(native);
        if (dir == nullptr)
            return;
        while (struct dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') {
                for (DB_DATABASE* db : database_list)
                    db_add_hash_entry_to_database(db, entry->d_name, '/');
            }
        }
        closedir(dir);
        return;
    }
    for (DB_DATABASE* db : database_list)
        db_add_hash_entry_to_database(db, native, '/');
}

// Host directory search. The pattern's directory part names the directory to list (its letter
// case resolved like every other host path); only its last part is matched, against each
// entry's name and without regard to case, so that characters of the directory's own name
// are never taken as pattern syntax.
int db_findfirst(const char* pattern, DB_FIND_DATA* data)
{
    memset(data, 0, sizeof(*data));
    if (pattern == nullptr || strlen(pattern) >= sizeof(data->pattern))
        return -1;
    strcpy(data->pattern, pattern);
    backslash_to_slash(data->pattern);
    char* slash = strrchr(data->pattern, '/');
    // "data/art/x*.frm" splits into the directory "data/art/", its separator kept so that names
    // can be appended, and the pattern "X*.FRM". memmove is needed as the pattern moves within its
    // own buffer.
    size_t dir_len = slash != nullptr ? static_cast<size_t>(slash - data->pattern) + 1 : 0;
    memcpy(data->directory, data->pattern, dir_len);
    data->directory[dir_len] = '\0';
    memmove(data->pattern, data->pattern + dir_len, strlen(data->pattern + dir_len) + 1);
    upper_ascii(data->pattern);
    compat_resolve_path(data->directory);
    data->dir = opendir(dir_len > 0 ? data->directory : ".");
    if (data->dir == nullptr)
        return -1;
    // On failure the directory is already closed here; after success the caller must call
    // db_findclose.
    if (db_findnext(data) != 0) {
        db_findclose(data);
        return -1;
    }
    return 0;
}

// Compares an upper-case copy but leaves the name as found in data->entry, which holds until the
// next call or db_findclose. Names too long for the buffer are passed over.
int db_findnext(DB_FIND_DATA* data)
{
    if (data->dir == nullptr)
        return -1;
    while ((data->entry = readdir(data->dir)) != nullptr) {
        char name[DB_MAX_PATH];
        if (strlen(data->entry->d_name) >= sizeof(name))
            continue;
        strcpy(name, data->entry->d_name);
        upper_ascii(name);
        if (fpattern_match(data->pattern, name))
            return 0;
    }
    return -1;
}

void db_findclose(DB_FIND_DATA* data)
{
    if (data->dir != nullptr)
        closedir(data->dir);
    data->dir = nullptr;
    data->entry = nullptr;
}

// Merges archive members and patch files that fit a pattern ending in "*." and three characters
// into one list. Both go into one table keyed without regard to case, which also puts the list in
// order. Names over 12 characters are left out, as each list slot has 13 bytes. first_lines only
// ever receives null, and the list is released with db_free_file_list.
int db_get_file_list(const char* pattern, char*** list, char*** first_lines, int line_length)
{
    DB_DATABASE* db = current_database;
    if (first_lines != nullptr)
        *first_lines = nullptr;
    if (db == nullptr || list == nullptr || pattern == nullptr)
        return 0;
    *list = nullptr;
    if (strlen(pattern) >= DB_MAX_PATH)
        return 0;
    char p[DB_MAX_PATH];
    strcpy(p, pattern);
    bool host_form = p[0] == '@';
    if (host_form)
        memmove(p, p + 1, strlen(p));
    else if (!db_name_is_safe(p))
        return 0;
    const char* last = strrchr(p, '\\');
    const char* last_part = last != nullptr ? last + 1 : p;
    if (strlen(last_part) != 5 || last_part[0] != '*' || last_part[1] != '.')
        return 0;

    assoc_array names;
    if (assoc_init(&names, 10, static_cast<size_t>(line_length > 0 ? line_length : 0), nullptr) != 0)
        return 0;

    if (db->stream != nullptr) {
        char key[DB_MAX_PATH];
        if (concat(key, host_form || db->datafile_path == nullptr ? "" : db->datafile_path, p)) {
            upper_ascii(key);
            const char* ext = key + strlen(key) - 3;
            char* split = strrchr(key, '\\');
            int dir = 0;
            if (split != nullptr) {
                *split = '\0';
                const char* dir_name = skip_dot_prefix(key);
                if (dir_name[0] != '\0')
                    dir = assoc_search(&db->root, dir_name);
                ext = split + 1 + 2;
            }
            // Also excludes an archive with an empty root, for which entries is null.
            if (dir >= 0 && dir < db->root.count) {
                assoc_array* table = &db->entries[dir];
                for (int i = 0; i < table->count; i++) {
                    const char* name = table->entries[i].key;
                    size_t len = strlen(name);
                    if (len > 4 && len <= FILE_LIST_NAME_MAX && strcmp(name + len - 3, ext) == 0)
                        assoc_insert(&names, name, nullptr);
                }
            }
        }
    }

    if (db->patches_path != nullptr) {
        char path[DB_MAX_PATH];
        if (concat(path, host_form ? "" : db->patches_path, p)) {
            DB_FIND_DATA find;
            if (db_findfirst(path, &find) == 0) {
                do {
                    const char* name = find.entry->d_name;
                    if (strlen(name) > FILE_LIST_NAME_MAX)
                        continue;
                    char full[DB_MAX_PATH];
                    struct stat st;
                    if (snprintf(full, sizeof(full), "%s%s", find.directory, name) < static_cast<int>(sizeof(full)) &&
                        stat(full, &st) == 0 && S_ISDIR(st.st_mode))
                        continue;
                    // A name the list offers must open: a file put in after the bitmap was filled would
                    // otherwise be listed here and then passed over by the read that follows.
                    db_add_hash_entry_to_database(db, name, '/');
                    assoc_insert(&names, name, nullptr);
                } while (db_findnext(&find) == 0);
                db_findclose(&find);
            }
        }
    }

    int count = names.count;
    if (count > 0) {
        constexpr size_t slot = FILE_LIST_NAME_MAX + 1;
        // One block holds the pointers and then the names, so one db_free releases both: 3 names
        // with 8-byte pointers take 24 + 39 = 63 bytes.
        char** block = static_cast<char**>(db_malloc(static_cast<size_t>(count) * (sizeof(char*) + slot)));
        if (block != nullptr) {
            char* slots = reinterpret_cast<char*>(block + count);
            for (int i = 0; i < count; i++) {
                block[i] = slots + static_cast<size_t>(i) * slot;
                strcpy(block[i], names.entries[i].key);
            }
            *list = block;
        }
    }
    assoc_free(&names);
    return count;
}

void db_free_file_list(char*** list, char*** first_lines)
{
    if (list != nullptr && *list != nullptr) {
        db_free(*list);
        *list = nullptr;
    }
    if (first_lines != nullptr && *first_lines != nullptr) {
        db_free(*first_lines);
        *first_lines = nullptr;
    }
}

// Reads 16 big-endian bytes: flags, offset, length, packed length. The size test refuses a table
// whose values are not dir_entry_s. A stored value with its top bit set becomes negative, which
// db_entry_is_sane refuses for offset and length.
int db_assoc_load_dir_entry(FILE* stream, void* value, size_t size, int /*flags*/)
{
    if (size != sizeof(dir_entry_s) || stream == nullptr || value == nullptr)
        return -1;
    unsigned char bytes[16];
    if (fread(bytes, 1, sizeof(bytes), stream) != sizeof(bytes))
        return -1;
    dir_entry_s* entry = static_cast<dir_entry_s*>(value);
    entry->flags = static_cast<int32_t>(be32(bytes));
    entry->offset = static_cast<int32_t>(be32(bytes + 4));
    entry->length = static_cast<int32_t>(be32(bytes + 8));
    entry->packed_length = static_cast<int32_t>(be32(bytes + 12));
    return 0;
}

// Writes the same layout as db_assoc_load_dir_entry reads, byte by byte so that the host's byte
// order does not matter.
int db_assoc_save_dir_entry(FILE* stream, void* value, size_t size, int /*flags*/)
{
    if (size != sizeof(dir_entry_s) || stream == nullptr || value == nullptr)
        return -1;
    const dir_entry_s* entry = static_cast<const dir_entry_s*>(value);
    const int32_t fields[4] = { entry->flags, entry->offset, entry->length, entry->packed_length };
    unsigned char bytes[16];
    for (int i = 0; i < 4; i++) {
        uint32_t v = static_cast<uint32_t>(fields[i]);
        bytes[i * 4] = static_cast<unsigned char>(v >> 24);
        bytes[i * 4 + 1] = static_cast<unsigned char>(v >> 16);
        bytes[i * 4 + 2] = static_cast<unsigned char>(v >> 8);
        bytes[i * 4 + 3] = static_cast<unsigned char>(v);
    }
    return fwrite(bytes, 1, sizeof(bytes), stream) == sizeof(bytes) ? 0 : -1;
}

} // namespace drovane
