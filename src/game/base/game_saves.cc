// The loading flag and the saves' registered functions.
#include "game/base/game_saves.h"

namespace drovane {

namespace {

bool loading_game = false;
GameSaves saves{};

} // namespace

bool game_saves_is_loading()
{
    return loading_game;
}

void game_saves_set_loading(bool loading)
{
    loading_game = loading;
}

int game_saves_erase_map_file(const char* dir, const char* file)
{
    return saves.erase_map_file != nullptr ? saves.erase_map_file(dir, file) : -1;
}

void game_saves_register(const GameSaves* registered)
{
    saves = registered != nullptr ? *registered : GameSaves{};
}

bool game_saves_is_registered()
{
    // A member added to the record and not checked here stops the build.
    static_assert(sizeof(GameSaves) == 1 * sizeof(void (*)()));
    return saves.erase_map_file != nullptr;
}

} // namespace drovane
