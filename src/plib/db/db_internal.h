// Records and helpers shared by the archive database's own files; not for other modules.
#pragma once

#include "plib/assoc/assoc.h"
#include "plib/db/db.h"

#include <cstdint>
#include <cstdio>
#include <dirent.h>

namespace drovane {

struct DB_FILE {
    DB_DATABASE* database;
    uint32_t flags;
    int32_t in_use;
    // A host file's stream; for a member, its decoded length.
    FILE* host;
    int32_t length;
    int32_t remaining;
    int32_t start_offset;
    int32_t current_offset;
    unsigned char* buffer;
    unsigned char* cursor;
    // A stored member's bytes read ahead for byte-wise reads: archive offset of buffer[0] and the count
    // held. Keyed by archive offset, so seeks and block reads need not touch it.
    int32_t ahead_offset;
    int32_t ahead_length;
    // A save stream's temporary file (host is its stream), or null.
    DbSaveFile* save;
};

struct DB_DATABASE {
    char* datafile;
    FILE* stream;
    char* datafile_path;
    char* patches_path;
    uint8_t patches_path_owned;
    assoc_array root;
    assoc_array* entries;
    int32_t files_open;
    DB_FILE files[DB_MAX_OPEN_FILES];
    unsigned char* hash_table;
    // Size of the archive file, against which every offset and length is checked.
    long datafile_size;
};

struct DB_FIND_DATA {
    DIR* dir;
    struct dirent* entry;
    char pattern[DB_MAX_PATH];
    // The directory part of the pattern, joined with each entry's name before matching.
    char directory[DB_MAX_PATH];
};

constexpr int DB_HASH_TABLE_SIZE = 4096;
constexpr int DB_HASH_RESERVED = 32767;

// The module's memory hooks (db.cc).
void* db_malloc(size_t size);
char* db_strdup(const char* text);
void db_free(void* block);

// Where a name is found: a host path to try, and an archive key.
struct DbName {
    bool host_form;
    char host_path[DB_MAX_PATH];
    bool has_host_path;
    char key[DB_MAX_PATH];
    bool has_key;
};

// Forms the host path and archive key of a name in the database; false for a name that may
// not be used (too long, or reaching outside the patch directory).
bool db_make_name(DB_DATABASE* db, const char* name, DbName* out);
// Opens a regular host file (a slash path); the path as written first, then with its letter
// case resolved. Null for a directory or a file that cannot be opened.
FILE* db_open_host(const char* path, const char* mode);
// Opens the patch directory's copy of a name, unless the patch bitmap knows there is none; null when
// the name has no host path or no such file exists.
FILE* db_open_patch_file(DB_DATABASE* db, const DbName& name, const char* mode);
int db_find_dir_entry(DB_DATABASE* db, const char* key, dir_entry_s* entry);
int db_get_hash_value(DB_DATABASE* db, const char* path, int sep, int* present);
int db_add_hash_entry_to_database(DB_DATABASE* db, const char* path, int sep);
int db_fill_hash_table(DB_DATABASE* db, const char* path);
// Marks a host file the game wrote (a slash or backslash path) in every open database's patch bitmap, so its
// later reads look in the patch directory; a directory marks the files directly in it. Nothing is ever
// unmarked: a mark whose file is gone only costs one look on the host before the archive is read (db.cc).
void db_note_host_file(const char* path);
int db_findfirst(const char* pattern, DB_FIND_DATA* data);
int db_findnext(DB_FIND_DATA* data);
void db_findclose(DB_FIND_DATA* data);
int db_assoc_load_dir_entry(FILE* stream, void* value, size_t size, int flags);
int db_assoc_save_dir_entry(FILE* stream, void* value, size_t size, int flags);
// Whether a member's entry describes data that lies within the archive and can be decoded.
bool db_entry_is_sane(DB_DATABASE* db, const dir_entry_s* entry);
// Whether a write may go to a host stream: false for a save stream that has already failed or whose
// fault seam fails this write (the save then fails). Always true for other streams (db_save.cc).
bool db_write_allowed(DB_FILE* stream);
// Records the outcome of a write to a host stream: a failed one fails a save stream.
void db_write_done(DB_FILE* stream, bool ok);
// Discards a save stream's temporary file, when the stream has one (db_save.cc).
void db_save_discard(DB_FILE* stream);
// Releases the open file records of a database (db_stream.cc).
void db_close_files(DB_DATABASE* db);

} // namespace drovane
