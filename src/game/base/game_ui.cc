// The interface lock's flag, and the shell's part of it through the registered lock.
#include "game/base/game_ui.h"

namespace drovane {

namespace {

bool game_ui_disabled = false;
GameUiLock ui_lock{};

} // namespace

void game_ui_disable(int mouse_flags)
{
    if (game_ui_disabled) {
        return;
    }
    if (ui_lock.disable != nullptr) {
        ui_lock.disable(mouse_flags);
    }
    game_ui_disabled = true;
}

void game_ui_enable()
{
    if (!game_ui_disabled) {
        return;
    }
    if (ui_lock.enable != nullptr) {
        ui_lock.enable();
    }
    game_ui_disabled = false;
}

bool game_ui_is_disabled()
{
    return game_ui_disabled;
}

void game_ui_set_lock(const GameUiLock* lock)
{
    ui_lock = lock != nullptr ? *lock : GameUiLock{};
}

bool game_ui_lock_is_set()
{
    // A member added to the record and not checked here stops the build.
    static_assert(sizeof(GameUiLock) == 2 * sizeof(void (*)()));
    return ui_lock.disable != nullptr && ui_lock.enable != nullptr;
}

} // namespace drovane
