// The map copies of a saved game: the working copies in "MAPS", their list in section 3, the copies and the
// automap copy in the slot directory, and the directory work under the patch directory.
#include "game/shell/loadsave_local.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <dirent.h>
#include <sys/stat.h>

#include "compat.h"
#include "game/base/config.h"
#include "game/base/game_config.h"
#include "game/rules/party.h"
#include "game/screens/automap_db.h"
#include "game/world/map.h"
#include "plib/db/db.h"
#include "plib/db/db_reader.h"
#include "plib/vxw/debug.h"

namespace drovane {

// Moves a game's map copies between the working directory "MAPS" and a slot's directory, and
// erases them. A save has the party and the current map written out, then stores the list of
// copies in the stream, copies each file and closes the list with the length of the automap copy.
// A load uses that same layout twice: one walk only checks it against the slot directory, the
// other replaces the working copies and enters the map. ls_dir must name the slot's directory
// before a copy in either direction, and a load also needs ls_loading_header.
char ls_dir[260] = "";
SaveSlotHeader* ls_loading_header = nullptr;

// More map copies than any world has; a larger count in a slot is damage.
static constexpr int kMaxMapCopies = 1000;
// The largest piece held in memory by a copy: a file of 70000 bytes goes over in two rounds, 65535
// bytes and then 4465.
static constexpr int kCopyChunk = 65535;

const char* ls_patches()
{
    char* patches = nullptr;
    if (!config_get_string(&game_config, "system", "master_patches", &patches) || patches == nullptr) {
        debug_printf("\nLOADSAVE: Error reading patches config variable! Using default.\n");
        // Relative, so that a missing key never sends the slots to the root of the file system.
        return "data";
    }
    return patches;
}

bool ls_host_path(char* out, size_t size, const char* relative)
{
    int length = std::snprintf(out, size, "%s\\%s", ls_patches(), relative);
    // snprintf returns the length the whole path needs, so a length equal to size already means
    // that the last character was lost to the terminator.
    if (length < 0 || static_cast<size_t>(length) >= size) {
        return false;
    }
    // The callers pass names with backslashes; the joined path is converted in place in the
    // caller's buffer, which is why the length is settled first.
    compat_windows_path_to_native(out);
    compat_resolve_path(out);
    return true;
}

// lstat does not follow a symbolic link, so a link counts neither as a directory nor as a file in
// the two tests built on this.
static bool host_stat(const char* relative, struct stat* info)
{
    char path[DB_MAX_PATH];
    return ls_host_path(path, sizeof(path), relative) && lstat(path, info) == 0;
}

bool ls_dir_exists(const char* relative)
{
    struct stat info;
    return host_stat(relative, &info) && S_ISDIR(info.st_mode);
}

bool ls_file_exists(const char* relative)
{
    struct stat info;
    return host_stat(relative, &info) && S_ISREG(info.st_mode);
}

int ls_remove_tree(const char* relative)
{
    char path[DB_MAX_PATH];
    if (!ls_host_path(path, sizeof(path), relative)) {
        return -1;
    }
    DIR* dir = opendir(path);
    if (dir == nullptr) {
        // opendir fails both for a directory that is not there and for one that cannot be opened;
        // only the first counts as already removed.
        return ls_dir_exists(relative) ? -1 : 0;
    }
    // The names are collected before the first removal, because readdir gives no firm promise
    // about entries of a directory that changes while it is read.
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    for (const std::string& name : names) {
        std::string file = std::string(path) + "/" + name;
        // The first entry that cannot be removed ends the work, and the directory then stays with
        // whatever is left in it.
        if (db_save_remove(file.c_str()) == -1) {
            return -1;
        }
    }
    // The directory comes last, as it can only be removed once it is empty.
    return db_save_remove(path);
}

bool ls_copy_name_is_plain(const char* name)
{
    if (name == nullptr) {
        return false;
    }
    // strchr finds the first dot, so the rest must be exactly the extension: "TOWN01.SAV" passes,
    // while "A.B.SAV" leaves ".B.SAV" and fails. The longest name is 8 + 4 = 12 characters, which
    // is also the most that the list readers below take.
    const char* dot = std::strchr(name, '.');
    if (dot == nullptr || dot == name || dot - name > 8 || strcasecmp(dot, ".SAV") != 0) {
        return false;
    }
    for (const char* p = name; p < dot; p++) {
        // isalnum is undefined for a negative value, which a plain char above 127 may have.
        unsigned char c = static_cast<unsigned char>(*p);
        if (!(std::isalnum(c) || c == '_' || c == '-')) {
            return false;
        }
    }
    return true;
}

int MapDirErase(const char* dir, const char* ext)
{
    // Separators, dots and wildcards are refused in the extension, so the pattern cannot match
    // more than the one kind of file in the one directory.
    if (dir == nullptr || ext == nullptr || !db_name_is_safe(dir) || std::strpbrk(ext, "\\/.*?") != nullptr) {
        return -1;
    }
    char pattern[DB_MAX_PATH];
    // The directory brings its own trailing backslash: "MAPS\\" and "SAV" give "MAPS\\*.SAV".
    int length = std::snprintf(pattern, sizeof(pattern), "%s*.%s", dir, ext);
    if (length < 0 || length >= static_cast<int>(sizeof(pattern))) {
        return -1;
    }
    char** list = nullptr;
    int count = db_get_file_list(pattern, &list, nullptr, 0);
    if (count < 0) {
        return -1;
    }
    int result = 0;
    for (int i = count - 1; i >= 0; i--) {
        char relative[DB_MAX_PATH];
        char path[DB_MAX_PATH];
        std::snprintf(relative, sizeof(relative), "%s%s", dir, list[i]);
        if (!ls_host_path(path, sizeof(path), relative) || db_save_remove(path) == -1) {
            result = -1;
            break;
        }
    }
    // Reached after a failed removal too, so the list is released either way; files erased before
    // the failure stay erased.
    db_free_file_list(&list, nullptr);
    return result;
}

int MapDirEraseFile(const char* dir, const char* file)
{
    if (dir == nullptr || strcasecmp(dir, "MAPS\\") != 0 || !map_name_is_plain(file)) {
        return -1;
    }
    char relative[DB_MAX_PATH];
    char path[DB_MAX_PATH];
    std::snprintf(relative, sizeof(relative), "%s%s", dir, file);
    if (!ls_host_path(path, sizeof(path), relative)) {
        return -1;
    }
    return compat_remove(path) == 0 ? 0 : -1;
}

// A patch directory the erasing may work in: relative, without a drive and without a ".." part.
static bool patch_dir_is_contained(const char* dir)
{
    // An empty name is refused as well, since the joined path would then begin with a separator
    // and mean the root. The colon stands for a drive, as in "C:".
    if (dir == nullptr || dir[0] == '\0' || dir[0] == '/' || dir[0] == '\\' || std::strchr(dir, ':') != nullptr) {
        return false;
    }
    const char* part = dir;
    while (*part != '\0') {
        size_t length = std::strcspn(part, "/\\");
        // Only a part that is exactly ".." counts: "data/../x" is refused, while "..data" has a
        // part of six characters and passes.
        if (length == 2 && part[0] == '.' && part[1] == '.') {
            return false;
        }
        part += length;
        if (*part != '\0') {
            part++;
        }
    }
    return true;
}

int KillOldMaps()
{
    const char* patches = ls_patches();
    if (!patch_dir_is_contained(patches)) {
        debug_printf("\nLOADSAVE: not erasing saved maps outside the game's directory: %s\n", patches);
        return -1;
    }
    char dir_path[DB_MAX_PATH];
    if (!ls_host_path(dir_path, sizeof(dir_path), "MAPS")) {
        return -1;
    }
    DIR* dir = opendir(dir_path);
    // Without a "MAPS" directory there is nothing to erase, which is a success.
    if (dir == nullptr) {
        return 0;
    }
    while (struct dirent* entry = readdir(dir)) {
        const char* dot = std::strrchr(entry->d_name, '.');
        if (dot == nullptr || strcasecmp(dot, ".SAV") != 0) {
            continue;
        }
        char path[1024];
        int length = std::snprintf(path, sizeof(path), "%s/%s", dir_path, entry->d_name);
        struct stat info;
        // Directories and links that happen to end in ".SAV" are left alone; only regular files
        // go.
        if (length > 0 && length < static_cast<int>(sizeof(path)) && lstat(path, &info) == 0 && S_ISREG(info.st_mode)) {
            std::remove(path);
        }
    }
    closedir(dir);
    return 0;
}

// copy_file, giving the number of bytes copied.
static int copy_counted(const char* source, const char* destination, long* copied)
{
    DB_FILE* in = db_fopen(source, "rb");
    if (in == nullptr) {
        return -1;
    }
    long length = db_filelength(in);
    // The destination is opened only when the source's length is known, so an unusable source
    // never touches the destination.
    DB_FILE* out = length >= 0 ? db_fopen_save(destination, "wb") : nullptr;
    if (out == nullptr) {
        db_fclose(in);
        return -1;
    }
    std::vector<unsigned char> buffer(kCopyChunk);
    bool ok = true;
    for (long left = length; ok && left > 0;) {
        size_t chunk = static_cast<size_t>(left < kCopyChunk ? left : kCopyChunk);
        // A piece is written only after it was read in full; a source that ends before its stated
        // length makes the copy fail.
        ok = db_fread(buffer.data(), 1, chunk, in) == chunk && db_fwrite(buffer.data(), 1, chunk, out) == chunk;
        left -= static_cast<long>(chunk);
    }
    db_fclose(in);
    if (!ok) {
        db_fclose(out);
        return -1;
    }
    // Only a complete copy gets here, a broken one being closed with db_fclose above. The stream
    // is not used again after this call, whatever its result.
    if (db_fcommit(out) != 0) {
        return -1;
    }
    if (copied != nullptr) {
        *copied = length;
    }
    return 0;
}

int copy_file(const char* source, const char* destination)
{
    return copy_counted(source, destination, nullptr);
}

static std::string in_dir(const char* dir, const char* name)
{
    return std::string(dir) + "\\" + name;
}

bool ls_read_automap_copy(const char* dir, int32_t stored, std::vector<unsigned char>* bytes)
{
    bytes->clear();
    // Checked before the buffer is sized, so a damaged length cannot ask for a huge block of
    // memory.
    if (stored < 0 || static_cast<size_t>(stored) > AUTOMAP_DB_MAX_SIZE) {
        return false;
    }
    DB_FILE* in = db_fopen(in_dir(dir, "AUTOMAP.SAV").c_str(), "rb");
    if (in == nullptr) {
        return false;
    }
    bool ok = db_filelength(in) == stored;
    if (ok) {
        bytes->resize(static_cast<size_t>(stored));
        ok = db_fread(bytes->data(), 1, bytes->size(), in) == bytes->size();
    }
    db_fclose(in);
    return ok;
}

int GameMap2Slot(DB_FILE* stream)
{
    // A missing or damaged automap database is started afresh before the map's plan is recorded into it:
    // the slot then stores one the load accepts rather than none or the damage.
    if (partyMemberPrepSave() == -1 || automap_db_mend() == -1 || map_save_in_game(false) == -1) {
        // The party is put back even when its own preparation was what failed.
        partyMemberUnPrepSave();
        return -1;
    }
    char** list = nullptr;
    int count = db_get_file_list("MAPS\\*.SAV", &list, nullptr, 0);
    // The current map was saved just before, so an empty list means something went wrong and fails
    // the save. Two copies "A.SAV" and "TOWN.SAV" make a section of 4 + 6 + 9 + 4 = 23 bytes, the
    // last four being the automap length.
    bool ok = count > 0 && count <= kMaxMapCopies && db_fwriteInt(stream, count) != -1;
    for (int i = 0; ok && i < count; i++) {
        // A name a load would refuse makes the save fail now rather than the load later.
        ok = ls_copy_name_is_plain(list[i])
            && db_fwrite(list[i], 1, std::strlen(list[i]) + 1, stream) == std::strlen(list[i]) + 1
            && copy_file((std::string("MAPS\\") + list[i]).c_str(), in_dir(ls_dir, list[i]).c_str()) == 0;
    }
    // A negative count means the listing itself failed, and then there is no list to free.
    if (count >= 0) {
        db_free_file_list(&list, nullptr);
    }
    std::vector<unsigned char> automap;
    if (ok) {
        DB_FILE* copy = automap_db_copy(&automap) == 0
            ? db_fopen_save(in_dir(ls_dir, "AUTOMAP.SAV").c_str(), "wb")
            : nullptr;
        ok = copy != nullptr && db_fwrite(automap.data(), 1, automap.size(), copy) == automap.size();
        if (ok) {
            ok = db_fcommit(copy) == 0;
        } else if (copy != nullptr) {
            db_fclose(copy);
        }
    }
    // Written after the copy is complete, so the stream states the length of a file that is there.
    ok = ok && db_fwriteInt(stream, static_cast<int>(automap.size())) != -1;
    partyMemberUnPrepSave();
    return ok ? 0 : -1;
}

int SlotMap2Game(DB_FILE* stream)
{
    int count;
    if (db_freadInt(stream, &count) == -1 || count < 1 || count > kMaxMapCopies) {
        return -1;
    }
    // The whole list is read and checked before a working copy is touched.
    std::vector<std::string> names;
    for (int i = 0; i < count; i++) {
        char name[14];
        int length = 0;
        for (;;) {
            int c = db_fgetc(stream);
            // Thirteen bytes without a terminator are too many: a plain name has at most 12
            // characters, so its terminator is the thirteenth byte at the latest.
            if (c == -1 || length == 13) {
                return -1;
            }
            name[length++] = static_cast<char>(c);
            if (c == '\0') {
                break;
            }
        }
        if (!ls_copy_name_is_plain(name)) {
            return -1;
        }
        names.emplace_back(name);
    }
    int stored;
    if (db_freadInt(stream, &stored) == -1 || stored < 0) {
        return -1;
    }
    // From here on the running game's copies are gone, so a later failure leaves "MAPS" incomplete
    // and the caller must restore it.
    if (MapDirErase("MAPS\\", "SAV") == -1) {
        return -1;
    }
    for (const std::string& name : names) {
        if (copy_file(in_dir(ls_dir, name.c_str()).c_str(), ("MAPS\\" + name).c_str()) == -1) {
            debug_printf("LOADSAVE: returning 7\n");
            return -1;
        }
    }
    // Checked again as it is installed: the copy is only trusted through the automap's own reader.
    std::vector<unsigned char> automap;
    if (!ls_read_automap_copy(ls_dir, stored, &automap)
        || automap_db_install(automap.data(), automap.size()) == -1) {
        return -1;
    }
    // The map is entered last, when the slot's copies and the automap are already in place.
    if (ls_loading_header == nullptr || map_load_in_game(ls_loading_header->mapName) == -1) {
        debug_printf("LOADSAVE: returning 13\n");
        return -1;
    }
    return 0;
}

bool ls_check_map_list(DbReader* reader, const char* dir, const char* map_name)
{
    int32_t count;
    if (!db_read_be_int32(reader, &count) || count < 1 || count > kMaxMapCopies) {
        return false;
    }
    char wanted[16];
    // The header's map name is cut at its last dot, so that it can be compared with copies whose
    // extension differs.
    std::snprintf(wanted, sizeof(wanted), "%s", map_name);
    if (char* dot = std::strrchr(wanted, '.')) {
        *dot = '\0';
    }
    bool map_listed = false;
    for (int i = 0; i < count; i++) {
        char name[14];
        int length = 0;
        for (;;) {
            uint8_t c;
            if (!db_read_uint8(reader, &c) || length == 13) {
                return false;
            }
            name[length++] = static_cast<char>(c);
            if (c == 0) {
                break;
            }
        }
        if (!ls_copy_name_is_plain(name) || !ls_file_exists(in_dir(dir, name).c_str())) {
            return false;
        }
        // The character after the match must be the dot: "TOWN01" matches "TOWN01.SAV" but not
        // "TOWN012.SAV". An empty map name matches nothing, as a plain name never begins with a
        // dot.
        map_listed = map_listed
            || (strncasecmp(name, wanted, std::strlen(wanted)) == 0 && name[std::strlen(wanted)] == '.');
    }
    int32_t stored;
    std::vector<unsigned char> automap;
    if (!db_read_be_int32(reader, &stored) || !ls_read_automap_copy(dir, stored, &automap)
        || (!automap.empty() && automap_db_check(automap.data(), automap.size()) != 0)) {
        return false;
    }
    return map_listed;
}

} // namespace drovane
