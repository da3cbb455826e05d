// The sample map with the game started for the game opcodes.
#include "support/opcode_world.h"

#include "game/base/config.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "int/intrpret.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "support/interp_env.h"

namespace drovane::test {

namespace {

bool game_started = false;
bool entered = false;
bool scripts_started = false;
bool was_active = false;

} // namespace

bool opcode_world_enter()
{
    // As for a player at the window: an inactive window waits in the input pump for focus that never comes here.
    was_active = VXW95_isActive;
    VXW95_isActive = true;
    interp_env_start();
    entered = true;
    config_set_string(&game_config, "system", "language", "english");
    obj_dude->sid = -1;
    // Start-up ran the game's scripts already; they start again here without the player's script.
    scr_game_exit();
    if (scr_game_init() != 0) {
        return false;
    }
    scripts_started = true;
    scr_enable();
    // The start map: the house, its door and chest, the guard and the raider.
    char name[] = "s13ent.map";
    return map_load(name) == 0;
}

void opcode_world_leave()
{
    if (scripts_started) {
        scr_game_exit();
        scripts_started = false;
    }
    if (entered) {
        interp_env_stop();
        VXW95_isActive = was_active;
        entered = false;
    }
}

bool opcode_world_open(char** argv)
{
    if (game_init("DROVANE", false, 0, 0, 1, argv) != 0) {
        return false;
    }
    game_started = true;
    return opcode_world_enter();
}

void opcode_world_close()
{
    opcode_world_leave();
    if (game_started) {
        game_exit();
        text_remove_manager(100);
        game_started = false;
    }
}

Object* opcode_world_object(int id)
{
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object->id == id) {
            return object;
        }
    }
    return nullptr;
}

Program* run_as_script(int sid, ScriptAsm& code)
{
    Script* script;
    if (scr_ptr(sid, &script) == -1) {
        return nullptr;
    }
    Program* program = interp_load(code, "probe.int");
    if (program == nullptr) {
        return nullptr;
    }
    Program* own = script->program;
    script->program = program;
    runProgram(program);
    interpret(program, -1);
    // The script gets its own program back, unless the run ended the script.
    if (scr_ptr(sid, &script) == 0 && script->program == program) {
        script->program = own;
    }
    return program;
}

void push_object(ScriptAsm& code, Object* object)
{
    if (object == nullptr) {
        code.pushInt(0);
        return;
    }
    code.pushTagged(VALUE_TYPE_PTR, interpretPointerToHandle(object));
}

} // namespace drovane::test
