// Game variable files: "name=value;" lines after a section tag, and the game global variables.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/base/game_vars.h"
#include "platform.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"

namespace drovane {

int num_game_global_vars = 0;
int* game_global_vars = nullptr;

// Room for 257 characters, the line break and the terminator.
static constexpr int kLineSize = 258;

static bool global_var_in_range(int index)
{
    if (index < 0 || index >= num_game_global_vars || game_global_vars == nullptr) {
        debug_printf("ERROR: attempt to reference global var out of range: %d", index);
        return false;
    }
    return true;
}

int game_get_global_var(int index)
{
    return global_var_in_range(index) ? game_global_vars[index] : 0;
}

int game_set_global_var(int index, int value)
{
    if (!global_var_in_range(index)) {
        return -1;
    }
    game_global_vars[index] = value;
    return 0;
}

// The decimal number after the first '=' as "%d" reads it (leading blanks, a sign); 0 without one.
static int value_after_equals(const char* line)
{
    const char* equals = std::strchr(line, '=');
    if (equals == nullptr) {
        return 0;
    }
    long value = std::strtol(equals + 1, nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Reads one line; a line longer than the buffer has its rest dropped, so that it stays one variable and
// every later variable keeps its index.
static char* read_line(char* line, DB_FILE* stream)
{
    if (db_fgets(line, kLineSize, stream) == nullptr) {
        return nullptr;
    }
    if (std::strchr(line, '\n') == nullptr) {
        char rest[kLineSize];
        while (db_fgets(rest, kLineSize, stream) != nullptr && std::strchr(rest, '\n') == nullptr) {
        }
    }
    return line;
}

int game_load_info_vars(const char* path, const char* tag, int* count, int** values)
{
    DB_FILE* stream = db_fopen(path, "rt");
    if (stream == nullptr) {
        return -1;
    }
    if (*count != 0) {
        mem_free(*values);
        *values = nullptr;
        *count = 0;
    }
    char line[kLineSize];
    if (tag != nullptr) {
        while (read_line(line, stream) != nullptr) {
            if (std::strncmp(line, tag, 16) == 0) {
                break;
            }
        }
    }
    // Gathered first and stored in one block: growing the block by one value a line copied it thousands of
    // times over for every new game and every load.
    std::vector<int> read;
    while (read_line(line, stream) != nullptr) {
        if (line[0] == '\n' || (line[0] == '/' && line[1] == '/')) {
            continue;
        }
        char* semicolon = std::strchr(line, ';');
        if (semicolon != nullptr) {
            *semicolon = '\0';
        }
        read.push_back(value_after_equals(line));
    }
    db_fclose(stream);
    if (read.empty()) {
        return 0;
    }
    int* block = static_cast<int*>(mem_malloc(sizeof(int) * read.size()));
    if (block == nullptr) {
        // Out of memory for the game's own variables: nothing sensible can go on.
        platform_exit(1);
        return -1;
    }
    std::copy(read.begin(), read.end(), block);
    *values = block;
    *count = static_cast<int>(read.size());
    return 0;
}

int game_load_info()
{
    return game_load_info_vars("data\\shelm13.gam", "GAME_GLOBAL_VARS:", &num_game_global_vars, &game_global_vars);
}

void game_free_global_vars()
{
    mem_free(game_global_vars);
    game_global_vars = nullptr;
    num_game_global_vars = 0;
}

} // namespace drovane
