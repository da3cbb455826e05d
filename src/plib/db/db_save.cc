// Saving stored files: a temporary file beside the old one, flushed and synced, then renamed over it.
// The rename is the one step that replaces the old file, so a failure anywhere before it keeps the old
// file whole, and a crash leaves either the old file or the new one, never a mix.
#include "plib/db/db.h"
#include "plib/db/db_internal.h"

#include <cstdarg>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "compat.h"

namespace drovane {

// While this is null, step_fails reports no failure and the real calls alone decide each outcome.
static db_save_fault_func save_fault = nullptr;

void db_set_save_fault(db_save_fault_func func)
{
    save_fault = func;
}

static bool step_fails(DbSaveStep step)
{
    return save_fault != nullptr && save_fault(step);
}

bool db_save_begin(DbSaveFile* save, const char* path, bool text)
{
    if (save == nullptr) {
        return false;
    }
    // Cleared before the path is checked, so a refused begin leaves stream null and a later write,
    // commit or abort returns without touching a file.
    std::memset(save, 0, sizeof(*save));
    // snprintf returns the length it needed, so a result at or above the buffer size means the
    // temporary name was cut and must not be used.
    if (path == nullptr || std::strlen(path) >= sizeof(save->path)
        || std::snprintf(save->temp, sizeof(save->temp), "%s.tmp", path) >= static_cast<int>(sizeof(save->temp))) {
        return false;
    }
    std::strcpy(save->path, path);
    if (step_fails(DB_SAVE_OPEN)) {
        return false;
    }
    save->stream = compat_fopen(save->temp, text ? "wt" : "wb");
    return save->stream != nullptr;
}

bool db_save_write(DbSaveFile* save, const void* data, size_t size)
{
    if (save == nullptr || save->stream == nullptr || save->failed) {
        return false;
    }
    // A short write counts as a failure, and the flag sticks: later writes are refused and
    // db_save_commit will not rename.
    if (step_fails(DB_SAVE_WRITE) || std::fwrite(data, 1, size, save->stream) != size) {
        save->failed = true;
        return false;
    }
    return true;
}

bool db_save_printf(DbSaveFile* save, const char* format, ...)
{
    if (save == nullptr || save->stream == nullptr || save->failed || step_fails(DB_SAVE_WRITE)) {
        if (save != nullptr) {
            save->failed = true;
        }
        return false;
    }
    va_list args;
    va_start(args, format);
    int result = std::vfprintf(save->stream, format, args);
    va_end(args);
    if (result < 0) {
        save->failed = true;
    }
    return result >= 0;
}

bool db_save_commit(DbSaveFile* save)
{
    if (save == nullptr || save->stream == nullptr) {
        return false;
    }
    bool ok = !save->failed && std::ferror(save->stream) == 0;
    // The flush hands the C library's buffer to the system before fsync; the other way round,
    // buffered bytes would miss the sync. Once ok is false, the remaining steps are skipped.
    ok = ok && !step_fails(DB_SAVE_FLUSH) && std::fflush(save->stream) == 0;
    // Without the sync, a crash soon after the rename can leave the new name on an empty file.
    ok = ok && !step_fails(DB_SAVE_SYNC) && fsync(fileno(save->stream)) == 0;
    // fclose stands left of && so that it runs even after a failure; its own error also prevents
    // the rename.
    ok = std::fclose(save->stream) == 0 && ok;
    save->stream = nullptr;
    ok = ok && !step_fails(DB_SAVE_RENAME) && compat_rename(save->temp, save->path) == 0;
    if (!ok) {
        compat_remove(save->temp);
        return false;
    }
    // Only after the rename does the new file exist under its real name, so the patch bitmap is
    // marked here.
    db_note_host_file(save->path);
    return true;
}

void db_save_abort(DbSaveFile* save)
{
    if (save == nullptr || save->stream == nullptr) {
        return;
    }
    std::fclose(save->stream);
    save->stream = nullptr;
    compat_remove(save->temp);
}

int db_save_mkdir(const char* path)
{
    if (path == nullptr || step_fails(DB_SAVE_MKDIR)) {
        return -1;
    }
    // EEXIST is also reported when a plain file has the name, so stat must confirm a directory
    // before 0 is returned.
    if (compat_mkdir(path) == 0 || errno == EEXIST) {
        char native[DB_MAX_PATH];
        std::snprintf(native, sizeof(native), "%s", path);
        compat_windows_path_to_native(native);
        compat_resolve_path(native);
        struct stat info;
        return stat(native, &info) == 0 && S_ISDIR(info.st_mode) ? 0 : -1;
    }
    return -1;
}

int db_save_remove(const char* path)
{
    if (path == nullptr || step_fails(DB_SAVE_REMOVE)) {
        return -1;
    }
    return compat_remove(path) == 0 ? 0 : -1;
}

int db_save_move(const char* old_path, const char* new_path)
{
    if (old_path == nullptr || new_path == nullptr || step_fails(DB_SAVE_RENAME)) {
        return -1;
    }
    if (compat_rename(old_path, new_path) != 0) {
        return -1;
    }
    db_note_host_file(new_path);
    return 0;
}

// Syncing a file does not guarantee that its directory entry is on disk; syncing the directory
// after a rename covers the name.
int db_save_sync_dir(const char* path)
{
    if (path == nullptr || step_fails(DB_SAVE_SYNC)) {
        return -1;
    }
    char native[DB_MAX_PATH];
    if (std::snprintf(native, sizeof(native), "%s", path) >= static_cast<int>(sizeof(native))) {
        return -1;
    }
    compat_windows_path_to_native(native);
    compat_resolve_path(native);
    // O_DIRECTORY makes the open fail when the path names something other than a directory.
    int fd = open(native, O_RDONLY | O_DIRECTORY);
    if (fd == -1) {
        return -1;
    }
    int result = fsync(fd);
    close(fd);
    return result == 0 ? 0 : -1;
}

// db_fwrite and its relatives write to the host stream directly, not through db_save_write, so the
// same fault step is asked here.
bool db_write_allowed(DB_FILE* stream)
{
    if (stream->save == nullptr) {
        return true;
    }
    if (!stream->save->failed && step_fails(DB_SAVE_WRITE)) {
        stream->save->failed = true;
    }
    return !stream->save->failed;
}

void db_write_done(DB_FILE* stream, bool ok)
{
    if (!ok && stream->save != nullptr) {
        stream->save->failed = true;
    }
}

void db_save_discard(DB_FILE* stream)
{
    if (stream->save == nullptr) {
        return;
    }
    db_save_abort(stream->save);
    db_free(stream->save);
    stream->save = nullptr;
    // host is the same FILE that db_save_abort just closed; left set, db_fclose would close it a
    // second time.
    stream->host = nullptr;
}

} // namespace drovane
