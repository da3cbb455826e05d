// Saving and loading games in slots (only the saved-map eraser so far).
#include "game/shell/loadsave.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include <dirent.h>
#include <sys/stat.h>

#include "compat.h"
#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "game/world/map.h"
#include "plib/vxw/debug.h"

namespace drovane {

int MapDirEraseFile(const char* dir, const char* file)
{
    if (dir == nullptr || strcasecmp(dir, "MAPS\\") != 0 || !map_name_is_plain(file)) {
        return -1;
    }
    char* patches = nullptr;
    if (!config_get_string(&game_config, "system", "master_patches", &patches) || patches == nullptr) {
        patches = const_cast<char*>("DATA");
    }
    char path[512];
    int length = std::snprintf(path, sizeof(path), "%s\\%s%s", patches, dir, file);
    if (length < 0 || length >= static_cast<int>(sizeof(path))) {
        return -1;
    }
    for (char* p = path; *p != '\0'; p++) {
        if (*p == '\\') {
            *p = '/';
        }
    }
    return compat_remove(path) == 0 ? 0 : -1;
}

// A patch directory the erasing may work in: relative, without a drive and without a ".." part.
static bool patch_dir_is_contained(const char* dir)
{
    if (dir == nullptr || dir[0] == '\0' || dir[0] == '/' || dir[0] == '\\' || std::strchr(dir, ':') != nullptr) {
        return false;
    }
    const char* part = dir;
    while (*part != '\0') {
        size_t length = std::strcspn(part, "/\\");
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
    char* patches = nullptr;
    if (!config_get_string(&game_config, "system", "master_patches", &patches) || patches == nullptr) {
        patches = const_cast<char*>("DATA");
    }
    if (!patch_dir_is_contained(patches)) {
        debug_printf("\nLOADSAVE: not erasing saved maps outside the game's directory: %s\n", patches);
        return -1;
    }
    char dir_path[512];
    int length = std::snprintf(dir_path, sizeof(dir_path), "%s\\MAPS", patches);
    if (length < 0 || length >= static_cast<int>(sizeof(dir_path))) {
        return -1;
    }
    compat_windows_path_to_native(dir_path);
    compat_resolve_path(dir_path);
    DIR* dir = opendir(dir_path);
    if (dir == nullptr) {
        return 0;
    }
    while (struct dirent* entry = readdir(dir)) {
        const char* dot = std::strrchr(entry->d_name, '.');
        if (dot == nullptr || strcasecmp(dot, ".SAV") != 0) {
            continue;
        }
        char path[1024];
        length = std::snprintf(path, sizeof(path), "%s/%s", dir_path, entry->d_name);
        struct stat info;
        if (length > 0 && length < static_cast<int>(sizeof(path)) && lstat(path, &info) == 0 && S_ISREG(info.st_mode)) {
            std::remove(path);
        }
    }
    closedir(dir);
    return 0;
}

// pending: clears the quick-save memory and the slot cursor and erases the working map copies; start-up has
// erased the copies just before.
void InitLoadSave()
{
}

// pending: erases the working map copies; the game reset has erased them just before.
void ResetLoadSave()
{
}

// pending: the load screen and the quick load; nothing is loaded yet.
int LoadGame(int /*mode*/)
{
    return 0;
}

// pending: the save screen and the quick save; nothing is saved yet.
int SaveGame(int /*mode*/)
{
    return 0;
}

// pending: set from the start to the end of LoadGame.
bool isLoadingGame()
{
    return false;
}

} // namespace drovane
