// Argument and script look-ups of the game opcode handlers.
#include "int/intextra_args.h"

#include "game/scripts/scripts.h"
#include "game/world/object.h"

namespace drovane {

// Turns the values a handler popped into live objects and finds the script and owner of a running
// program. Objects travel as handles or pointers that may outlast the object, so each look-up ends
// with a liveness test and gives null for one that is gone.
Object* OpArgs::obj(int k) const
{
    if (values[k].opcode != VALUE_TYPE_PTR) {
        return nullptr;
    }
    return opObject(values[k].integerValue);
}

bool OpArgs::stale(int k) const
{
    // Tells an object that has since gone from one the script passed as null: both make obj return
    // null, but only the first has a non-zero handle.
    return values[k].opcode == VALUE_TYPE_PTR && values[k].integerValue != 0 && obj(k) == nullptr;
}

OpArgs opArgs(Program* program, int opcode)
{
    // Starts zeroed, so an opcode outside the table pops nothing and yields zero values.
    OpArgs args{};
    const OpcodeInfo* info = intExtraOpcodeInfo(opcode);
    if (info != nullptr) {
        opPopArgs(program, info, args.values);
    }
    return args;
}

Object* opObject(int handle)
{
    Object* object = static_cast<Object*>(interpretHandleToPointer(handle));
    return obj_is_live(object) ? object : nullptr;
}

Object* opPopObject(Program* program)
{
    Object* object = static_cast<Object*>(programStackPopPointer(program));
    return obj_is_live(object) ? object : nullptr;
}

Script* opScript(Program* program)
{
    Script* script = nullptr;
    int sid = scr_find_sid_from_program(program);
    // An sid of -1 means no script was found, and scr_ptr is not asked in that case.
    if (sid == -1 || scr_ptr(sid, &script) == -1) {
        return nullptr;
    }
    return script;
}

Object* opSelf(Program* program)
{
    Object* self = scr_find_obj_from_program(program);
    return obj_is_live(self) ? self : nullptr;
}

} // namespace drovane
