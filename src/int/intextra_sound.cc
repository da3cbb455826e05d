// Game opcodes: sound names.
#include "int/intextra_args.h"
#include "int/intextra_local.h"

#include <cstdio>
#include <cstring>

#include "game/sound/gsound.h"
#include "plib/vxw/debug.h"

namespace drovane {

namespace {

const char* program_name(Program* program)
{
    return program->name != nullptr ? program->name : "";
}

// Copies the builder's shared buffer before pushing; a builder that found no name gives "".
void push_name(Program* program, const char* built)
{
    char name[16];
    std::snprintf(name, sizeof(name), "%s", built != nullptr ? built : "");
    programStackPushString(program, name);
}

void op_play_sfx(Program* program)
{
    const char* name = programStackPopString(program);
    // The name becomes a file name under the effects folder: a script may not step out of it.
    if (!intExtraSoundNameIsPlain(name)) {
        debug_printf("\nScript Error: %s: op_play_sfx: bad sound name", program_name(program));
        return;
    }
    gsound_play_sfx_file(name);
}

void op_sfx_build_open_name(Program* program)
{
    int action = programStackPopInteger(program);
    Object* who = opPopObject(program);
    if (who == nullptr) {
        dbg_error(program, "sfx_build_open_name", DBG_ERROR_OBJ_NULL);
        programStackPushString(program, "");
        return;
    }
    push_name(program, gsnd_build_open_sfx_name(who, action));
}

void op_sfx_build_char_name(Program* program)
{
    int extra = programStackPopInteger(program);
    int anim = programStackPopInteger(program);
    Object* who = opPopObject(program);
    if (who == nullptr) {
        dbg_error(program, "sfx_build_char_name", DBG_ERROR_OBJ_NULL);
        programStackPushString(program, "");
        return;
    }
    push_name(program, gsnd_build_character_sfx_name(who, anim, extra));
}

void op_sfx_build_ambient_name(Program* program)
{
    const char* name = programStackPopString(program);
    push_name(program, gsnd_build_ambient_sfx_name(name));
}

void op_sfx_build_interface_name(Program* program)
{
    const char* name = programStackPopString(program);
    push_name(program, gsnd_build_interface_sfx_name(name));
}

// Items sound by the interface rule: the same name as sfx_build_interface_name.
void op_sfx_build_item_name(Program* program)
{
    const char* name = programStackPopString(program);
    push_name(program, gsnd_build_interface_sfx_name(name));
}

void op_sfx_build_weapon_name(Program* program)
{
    Object* target = opPopObject(program);
    int hitMode = programStackPopInteger(program);
    Object* weapon = opPopObject(program);
    int kind = programStackPopInteger(program);
    push_name(program, gsnd_build_weapon_sfx_name(kind, weapon, hitMode, target));
}

// The script gives the name first and the kind last; the builder takes them the other way round.
void op_sfx_build_scenery_name(Program* program)
{
    int kind = programStackPopInteger(program);
    int action = programStackPopInteger(program);
    const char* name = programStackPopString(program);
    push_name(program, gsnd_build_scenery_sfx_name(kind, action, name));
}

} // namespace

bool intExtraSoundNameIsPlain(const char* name)
{
    return name != nullptr && name[0] != '\0' && std::strpbrk(name, "/\\:") == nullptr
        && std::strstr(name, "..") == nullptr;
}

void intExtraRegisterSound()
{
    interpretAddFunc(0x80A3, op_play_sfx);
    interpretAddFunc(0x80A5, op_sfx_build_open_name);
    interpretAddFunc(0x813D, op_sfx_build_char_name);
    interpretAddFunc(0x813E, op_sfx_build_ambient_name);
    interpretAddFunc(0x813F, op_sfx_build_interface_name);
    interpretAddFunc(0x8140, op_sfx_build_item_name);
    interpretAddFunc(0x8141, op_sfx_build_weapon_name);
    interpretAddFunc(0x8142, op_sfx_build_scenery_name);
}

} // namespace drovane
