// Game variable files: "name=value;" lines after a section tag.
#include <cstdlib>
#include <cstring>

#include "game/shell/game.h"
#include "game/screens/inventry.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"

namespace drovane {

int num_game_global_vars = 0;
int* game_global_vars = nullptr;

int game_get_global_var(int index)
{
    if (index < 0 || index >= num_game_global_vars || game_global_vars == nullptr) {
        debug_printf("ERROR: attempt to reference global var out of range: %d", index);
        return 0;
    }
    return game_global_vars[index];
}

// pending: the shell's reader ends the program when the array cannot grow; this one fails with -1.
int game_load_info_vars(const char* path, const char* tag, int* count, int** values)
{
    inven_reset_dude();
    DB_FILE* stream = db_fopen(path, "rt");
    if (stream == nullptr) {
        return -1;
    }
    if (*count != 0) {
        mem_free(*values);
        *values = nullptr;
        *count = 0;
    }
    char line[260];
    if (tag != nullptr) {
        while (db_fgets(line, 258, stream) != nullptr) {
            if (strncmp(line, tag, 16) == 0) {
                break;
            }
        }
    }
    while (db_fgets(line, 258, stream) != nullptr) {
        if (line[0] == '\n' || (line[0] == '/' && line[1] == '/')) {
            continue;
        }
        char* semicolon = strchr(line, ';');
        if (semicolon != nullptr) {
            *semicolon = '\0';
        }
        int* grown = static_cast<int*>(mem_realloc(*values, sizeof(int) * (*count + 1)));
        if (grown == nullptr) {
            db_fclose(stream);
            return -1;
        }
        *values = grown;
        char* equals = strchr(line, '=');
        (*values)[*count] = equals != nullptr ? atoi(equals + 1) : 0;
        *count += 1;
    }
    db_fclose(stream);
    return 0;
}


int game_set_global_var(int index, int value)
{
    if (index < 0 || index >= num_game_global_vars) {
        return -1;
    }
    game_global_vars[index] = value;
    return 0;
}

static int game_state_cur = 0;
static bool game_ui_disabled = false;

int game_state()
{
    return game_state_cur;
}

int game_state_request(int code)
{
    if (code == 0) {
        code = 1;
    } else if (code == 2) {
        code = 3;
    } else if (code == 4 || code == 5) {
        if (game_state_cur == 4) {
            return -1;
        }
        code = 5;
    }
    game_state_cur = code;
    return 0;
}

int game_state_update()
{
    if (game_state_cur == 1) {
        game_state_cur = 0;
    } else if (game_state_cur == 3) {
        game_state_cur = 2;
    } else if (game_state_cur == 5) {
        game_state_cur = 4;
    }
    return game_state_cur;
}

// pending: also switches off (and back on) the 3D cursor, the game mouse with its scrolling, the keyboard and the
// interface bar; until they land only the switch itself is kept.
void game_ui_disable(int /*mouse_flags*/)
{
    game_ui_disabled = true;
}

void game_ui_enable()
{
    game_ui_disabled = false;
}

bool game_ui_is_disabled()
{
    return game_ui_disabled;
}

} // namespace drovane
