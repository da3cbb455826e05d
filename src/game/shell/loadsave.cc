// Saving and loading games in slots (only the saved-map eraser so far).
#include "game/shell/loadsave.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "compat.h"
#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "game/world/map.h"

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


// pending: set from the start to the end of LoadGame.
bool isLoadingGame()
{
    return false;
}

} // namespace drovane
