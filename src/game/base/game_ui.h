// The interface lock that animations, combat and scripted scenes take: the rules and the opcodes lock it, and
// the shell, which owns the mouse modes and the interface bar, registers what locking does.
#pragma once

namespace drovane {

// Locks the interface bar, the keyboard and the game mouse (with the mouse flags) during animations and
// scripted scenes; calls do not nest, so one enable undoes any number of disables.
void game_ui_disable(int mouse_flags);
void game_ui_enable();
bool game_ui_is_disabled();

// What locking and unlocking do; registered once by the shell. Without it only the flag changes.
struct GameUiLock {
    void (*disable)(int mouse_flags);
    void (*enable)();
};
void game_ui_set_lock(const GameUiLock* lock);
// A lock is registered with both members (the shell checks its registrations at start).
bool game_ui_lock_is_set();

} // namespace drovane
