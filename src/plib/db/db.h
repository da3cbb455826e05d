// Archive database: archives joined with patch directories under one name space, and the
// streams, typed big-endian values and whole-file reads that every data file goes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace drovane {

struct DB_DATABASE;
struct DB_FILE;

// The handle value that stands for "no database" in results (all bits set).
inline DB_DATABASE* const DB_INVALID = reinterpret_cast<DB_DATABASE*>(~static_cast<uintptr_t>(0));

// Flags of a directory entry and of an open file.
enum : uint32_t {
    DB_FLAG_BINARY = 0x01,
    DB_FLAG_TEXT = 0x02,
    DB_FLAG_HOST = 0x04,
    DB_FLAG_MEMBER = 0x08,
    DB_FLAG_LZSS = 0x10,
    DB_FLAG_STORED = 0x20,
    DB_FLAG_BLOCKS = 0x40,
};

// Decoded bytes held by every block of a member of blocks but the last.
constexpr int DB_BLOCK_SIZE = 16384;
constexpr int DB_MAX_DATABASES = 10;
constexpr int DB_MAX_OPEN_FILES = 32;
// Longest name or path the module handles, terminator included; longer names are refused.
constexpr int DB_MAX_PATH = 260;

// A file's directory entry: kind flags, data offset, decoded length, packed length.
struct dir_entry_s {
    int32_t flags;
    int32_t offset;
    int32_t length;
    int32_t packed_length;
};

using db_malloc_func = void* (*)(size_t size);
using db_strdup_func = char* (*)(const char* text);
using db_free_func = void (*)(void* block);
using db_read_callback = void (*)();

// --- Databases ---

// Opens a database in the first free slot; the first one opened becomes current.
// Any of the three texts may be null. Returns the handle or DB_INVALID.
DB_DATABASE* db_init(const char* datafile, const char* datafile_path, const char* patches_path, int show_cursor);
// 0, or -1 for DB_INVALID or a handle that is not open.
int db_select(DB_DATABASE* db);
// The current database, or DB_INVALID when none is.
DB_DATABASE* db_current();
int db_total();
// Releases the database; files still open in it are closed first.
int db_close(DB_DATABASE* db);
void db_exit();

// Looks the name up in the current database (patch directory first). 0 when found, else -1.
int db_dir_entry(const char* name, dir_entry_s* entry);
// Sorted, merged list of the names matching "[dir\]*.EXT"; returns the count. The list is one
// block released by db_free_file_list. Names longer than 12 characters are left out.
int db_get_file_list(const char* pattern, char*** list, char*** first_lines, int line_length);
void db_free_file_list(char*** list, char*** first_lines);

void db_register_mem(db_malloc_func malloc_func, db_strdup_func strdup_func, db_free_func free_func);
void db_enable_hash_table();
int db_reset_hash_tables();
int db_add_hash_entry(const char* path, int sep);

// True when a name that came from data, a save, a script or the player may be passed to the
// module: not the at-sign host form, not absolute, no ".." part, and short enough.
bool db_name_is_safe(const char* name);

// --- Streams ---

DB_FILE* db_fopen(const char* name, const char* mode);
int db_fclose(DB_FILE* stream);
size_t db_fread(void* ptr, size_t size, size_t count, DB_FILE* stream);
int db_fgetc(DB_FILE* stream);
int db_ungetc(int ch, DB_FILE* stream);
char* db_fgets(char* string, int size, DB_FILE* stream);
long db_ftell(DB_FILE* stream);
int db_fseek(DB_FILE* stream, long offset, int origin);
void db_rewind(DB_FILE* stream);
int db_feof(DB_FILE* stream);
long db_filelength(DB_FILE* stream);
size_t db_fwrite(const void* buf, size_t size, size_t count, DB_FILE* stream);
int db_fputc(int ch, DB_FILE* stream);
int db_fputs(const char* string, DB_FILE* stream);
int db_fprintf(DB_FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
void db_register_callback(db_read_callback callback, unsigned int threshold);
// Reads the whole file into buf, which holds size bytes; a file that turns out larger than
// size fails with -1 rather than overrun it. 0 on success.
int db_read_to_buf(const char* name, unsigned char* buf, size_t size);
// Reads the whole file, found as db_fopen finds it, into bytes for a loader over memory; false (bytes empty)
// when it does not open or comes short.
bool db_read_file(const char* name, std::vector<unsigned char>* bytes);

// Bytes read since the progress callback last ran (read by tests and loaders).
unsigned int db_read_count();
// The name the last read by db_fopen or db_read_to_buf asked for, found or not (empty before any), with a
// count of such reads so far in *serial when given.
const char* db_last_read_name(unsigned* serial);

// --- Saving: every stored file is written to a temporary name beside it, flushed, synced and renamed
// over the old one, so that a failure at any point leaves the old file as it was ---

// The steps of a save, for the fault seam below.
enum DbSaveStep { DB_SAVE_OPEN, DB_SAVE_WRITE, DB_SAVE_FLUSH, DB_SAVE_SYNC, DB_SAVE_RENAME, DB_SAVE_MKDIR, DB_SAVE_REMOVE };
// Test seam: called before every step of every save; returning true makes that step fail as the system
// call would. Null (the default) lets every step run.
using db_save_fault_func = bool (*)(DbSaveStep step);
void db_set_save_fault(db_save_fault_func func);

// A save of a host file (a slash path). Writes go to `stream`; any failed write leaves `failed` set.
struct DbSaveFile {
    FILE* stream;
    bool failed;
    char path[DB_MAX_PATH];
    char temp[DB_MAX_PATH];
};
// Opens the temporary file beside path ("wb", or "wt" when text); false when it cannot be made.
bool db_save_begin(DbSaveFile* save, const char* path, bool text);
// Writes size bytes; false (and the save failed) when they are not all written.
bool db_save_write(DbSaveFile* save, const void* data, size_t size);
// The same through a format; false (and the save failed) when the write fails.
bool db_save_printf(DbSaveFile* save, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Flushes, syncs and closes the temporary file, then renames it over path. False when any step failed
// (this one or an earlier write); the temporary file is then removed and the old file left untouched.
bool db_save_commit(DbSaveFile* save);
// Closes and removes the temporary file; the old file is left untouched.
void db_save_abort(DbSaveFile* save);

// Directory work of a save on host paths (backslashes allowed, letter case resolved), each a step of the
// fault seam above: 0 or -1. An existing directory satisfies db_save_mkdir; db_save_remove removes a file or an
// empty directory; db_save_move renames (DB_SAVE_RENAME); db_save_sync_dir makes the directory's entries
// durable (DB_SAVE_SYNC), so that a rename survives a crash.
int db_save_mkdir(const char* path);
int db_save_remove(const char* path);
int db_save_move(const char* old_path, const char* new_path);
int db_save_sync_dir(const char* path);

// A stream that writes name in the patch directory ("wb" or "wt"). The file appears, replacing the old
// one, only when db_fcommit succeeds; db_fclose without it discards what was written.
DB_FILE* db_fopen_save(const char* name, const char* mode);
// Commits and closes a save stream: 0 when the new file replaced the old one, -1 when any write or step
// failed (the old file kept). The stream is closed either way.
int db_fcommit(DB_FILE* stream);

// --- Typed big-endian values: 0 on success, -1 on failure ---

int db_freadByte(DB_FILE* stream, unsigned char* c);
int db_freadShort(DB_FILE* stream, unsigned short* s);
int db_freadInt(DB_FILE* stream, int* i);
int db_freadLong(DB_FILE* stream, unsigned long* l);
int db_freadFloat(DB_FILE* stream, float* q);
int db_freadUInt8(DB_FILE* stream, uint8_t* value);
int db_freadInt8(DB_FILE* stream, int8_t* value);
int db_freadUInt16(DB_FILE* stream, uint16_t* value);
int db_freadInt16(DB_FILE* stream, int16_t* value);
int db_freadUInt32(DB_FILE* stream, uint32_t* value);
int db_freadInt32(DB_FILE* stream, int32_t* value);
int db_freadBool(DB_FILE* stream, bool* value);

int db_freadByteCount(DB_FILE* stream, unsigned char* c, int count);
int db_freadShortCount(DB_FILE* stream, unsigned short* s, int count);
int db_freadIntCount(DB_FILE* stream, int* i, int count);
int db_freadLongCount(DB_FILE* stream, unsigned long* l, int count);
int db_freadFloatCount(DB_FILE* stream, float* q, int count);
int db_freadUInt8List(DB_FILE* stream, uint8_t* arr, int count);
int db_freadInt8List(DB_FILE* stream, int8_t* arr, int count);
int db_freadInt16List(DB_FILE* stream, int16_t* arr, int count);
int db_freadInt32List(DB_FILE* stream, int32_t* arr, int count);

int db_fwriteByte(DB_FILE* stream, unsigned char c);
int db_fwriteShort(DB_FILE* stream, unsigned short s);
int db_fwriteInt(DB_FILE* stream, int i);
int db_fwriteLong(DB_FILE* stream, unsigned long l);
int db_fwriteFloat(DB_FILE* stream, float q);
// Unlike the other writes, gives the byte written (0 to 255) on success.
int db_fwriteUInt8(DB_FILE* stream, uint8_t value);
int db_fwriteInt8(DB_FILE* stream, int8_t value);
int db_fwriteUInt16(DB_FILE* stream, uint16_t value);
int db_fwriteInt16(DB_FILE* stream, int16_t value);
int db_fwriteUInt32(DB_FILE* stream, uint32_t value);
int db_fwriteInt32(DB_FILE* stream, int32_t value);
int db_fwriteBool(DB_FILE* stream, bool value);

int db_fwriteByteCount(DB_FILE* stream, const unsigned char* c, int count);
int db_fwriteShortCount(DB_FILE* stream, const unsigned short* s, int count);
int db_fwriteIntCount(DB_FILE* stream, const int* i, int count);
int db_fwriteLongCount(DB_FILE* stream, const unsigned long* l, int count);
int db_fwriteFloatCount(DB_FILE* stream, const float* q, int count);
int db_fwriteUInt8List(DB_FILE* stream, const uint8_t* arr, int count);
int db_fwriteInt8List(DB_FILE* stream, const int8_t* arr, int count);
int db_fwriteInt16List(DB_FILE* stream, const int16_t* arr, int count);
int db_fwriteInt32List(DB_FILE* stream, const int32_t* arr, int count);

} // namespace drovane
