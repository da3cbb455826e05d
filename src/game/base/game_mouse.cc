// The game mouse's registered functions.
#include "game/base/game_mouse.h"

#include "plib/vxw/input.h"

namespace drovane {

namespace {

// Passes pointer, cursor-mode and map-object requests to the registered mouse functions, held in
// one shared record that is all null until game_mouse_register fills it. Commands without a
// function do nothing, and questions give a fixed fallback. The background process is the
// exception to plain forwarding: its pointer is handed to the input module to be run from there,
// not called here.
GameMouse mouse{};

} // namespace

int game_mouse_set_cursor(int shape)
{
    // The fallback is -1 because 0 means the shape was set.
    return mouse.set_cursor != nullptr ? mouse.set_cursor(shape) : -1;
}

int game_mouse_3d_get_mode()
{
    // The fallback is also the number of the move mode, so the result does not tell whether a
    // mouse is registered.
    return mouse.get_3d_mode != nullptr ? mouse.get_3d_mode() : 0;
}

void game_mouse_3d_set_mode(int mode)
{
    if (mouse.set_3d_mode != nullptr) {
        mouse.set_3d_mode(mode);
    }
}

void game_mouse_3d_on()
{
    if (mouse.on_3d != nullptr) {
        mouse.on_3d();
    }
}

void game_mouse_3d_off()
{
    if (mouse.off_3d != nullptr) {
        mouse.off_3d();
    }
}

void game_mouse_3d_refresh()
{
    if (mouse.refresh_3d != nullptr) {
        mouse.refresh_3d();
    }
}

void game_mouse_3d_reset_fid()
{
    if (mouse.reset_3d_fid != nullptr) {
        mouse.reset_3d_fid();
    }
}

void game_mouse_enable()
{
    if (mouse.enable != nullptr) {
        mouse.enable();
    }
}

void game_mouse_disable(int flags)
{
    if (mouse.disable != nullptr) {
        // The flags go through unchanged; their meaning rests with the registered function.
        mouse.disable(flags);
    }
}

void game_mouse_enable_scrolling()
{
    if (mouse.enable_scrolling != nullptr) {
        mouse.enable_scrolling();
    }
}

void game_mouse_disable_scrolling()
{
    if (mouse.disable_scrolling != nullptr) {
        mouse.disable_scrolling();
    }
}

void game_mouse_add_bk_process()
{
    if (mouse.bk_process != nullptr) {
        // The function pointer is what identifies the process, so adding and removing must use the
        // same one.
        add_bk_process(mouse.bk_process);
    }
}

void game_mouse_remove_bk_process()
{
    // Uses the pointer registered now. If another record was registered since the process was
    // added, this asks for the removal of the new function, not the old one; remove the process
    // before changing the registration.
    if (mouse.bk_process != nullptr) {
        remove_bk_process(mouse.bk_process);
    }
}

void game_mouse_refresh_immediately()
{
    if (mouse.refresh_immediately != nullptr) {
        mouse.refresh_immediately();
    }
}

Object* game_mouse_object()
{
    return mouse.object != nullptr ? mouse.object() : nullptr;
}

Object* game_mouse_flat_object()
{
    return mouse.flat_object != nullptr ? mouse.flat_object() : nullptr;
}

Object* game_mouse_object_under(int type, bool include_player, int elevation)
{
    // Null stands both for no object found and for no registered mouse.
    return mouse.object_under != nullptr ? mouse.object_under(type, include_player, elevation) : nullptr;
}

void game_mouse_register(const GameMouse* registered)
{
    // Copies the whole record, so the caller need not keep its own. Members left null lose their
    // earlier function, and a null argument clears them all.
    mouse = registered != nullptr ? *registered : GameMouse{};
}

bool game_mouse_is_registered()
{
    // A member added to the record and not checked here stops the build.
    static_assert(sizeof(GameMouse) == 16 * sizeof(void (*)()));
    // One null member makes this false, although the calls whose members are set still go through.
    return mouse.set_cursor != nullptr && mouse.get_3d_mode != nullptr && mouse.set_3d_mode != nullptr
        && mouse.on_3d != nullptr && mouse.off_3d != nullptr && mouse.refresh_3d != nullptr
        && mouse.reset_3d_fid != nullptr && mouse.enable != nullptr && mouse.disable != nullptr
        && mouse.enable_scrolling != nullptr && mouse.disable_scrolling != nullptr && mouse.bk_process != nullptr
        && mouse.refresh_immediately != nullptr && mouse.object != nullptr && mouse.flat_object != nullptr
        && mouse.object_under != nullptr;
}

} // namespace drovane
