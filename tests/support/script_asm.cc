// Writes compiled script programs for tests.
#include "support/script_asm.h"

#include <cstring>

#include "support/bytes.h"

namespace drovane::test {

// Assembles a script program in pieces that build joins. Names, strings and opcodes grow in
// separate buffers, and code positions stay symbolic as labels, because the code's file address
// depends on the size of the tables before it. build fixes that address, writes start code,
// procedure table, names, strings and code, and resolves the labels, which must be bound by then.
ScriptAsm::ScriptAsm(bool returnValues)
    : returnValues_(returnValues)
{
    // Identifier offsets count from the table's length word: the first name sits at 4.
    ids_ = {};
    strings_.push_back(0);
}

int ScriptAsm::identifier(const std::string& name)
{
    int offset = 4 + (int)ids_.size();
    ids_.insert(ids_.end(), name.begin(), name.end());
    ids_.push_back(0);
    return offset;
}

int ScriptAsm::string(const std::string& text)
{
    // Unlike identifiers, these offsets leave out the length word. The constructor's zero byte
    // takes offset 0, so the first text sits at 1.
    int offset = (int)strings_.size();
    strings_.insert(strings_.end(), text.begin(), text.end());
    strings_.push_back(0);
    return offset;
}

int ScriptAsm::procedure(const std::string& name, int flags, int argCount)
{
    // Entry 0 is kept for "start": if the first procedure has another name, a bodiless "start"
    // goes in ahead of it and that procedure gets index 1.
    if (procs_.empty() && name != "start") {
        procs_.push_back(Proc{identifier("start"), 0, 0, -1, -1, 0, {}});
    }
    procs_.push_back(Proc{identifier(name), flags, 0, -1, -1, argCount, {}});
    return (int)procs_.size() - 1;
}

void ScriptAsm::setProcedureField(int index, int fieldOffset, int32_t value)
{
    // build writes this over the finished record, so it wins over the normal value; fieldOffset
    // counts bytes, for example 4 for the flags.
    procs_[index].rawFields.emplace_back(fieldOffset, value);
}

ScriptAsm::Label ScriptAsm::label()
{
    labels_.push_back(-1);
    return (Label)labels_.size() - 1;
}

void ScriptAsm::bind(Label l)
{
    labels_[l] = (int)code_.size();
}

void ScriptAsm::beginProc(int index)
{
    Label l = label();
    bind(l);
    procs_[index].body = l;
    op(0x802B);
}

void ScriptAsm::beginCondition(int index)
{
    Label l = label();
    bind(l);
    procs_[index].condition = l;
}

void ScriptAsm::beginInit()
{
    // With init_ set, build adds no initial code of its own, so the values given to global are not
    // pushed; the caller writes that code.
    init_ = label();
    bind(init_);
}

int ScriptAsm::labelAddress(Label l) const
{
    return codeBase_ + labels_[l];
}

void ScriptAsm::word(uint16_t value)
{
    put_be16(code_, value);
}

void ScriptAsm::op(uint16_t opcode)
{
    put_be16(code_, opcode);
}

void ScriptAsm::pushTagged(uint16_t tag, int32_t payload)
{
    put_be16(code_, tag);
    put_be32(code_, payload);
}

void ScriptAsm::pushInt(int32_t value)
{
    pushTagged(VALUE_TYPE_INT, value);
}

void ScriptAsm::pushFloat(float value)
{
    int32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    pushTagged(VALUE_TYPE_FLOAT, bits);
}

void ScriptAsm::pushString(const std::string& text)
{
    pushTagged(VALUE_TYPE_STRING, string(text));
}

void ScriptAsm::pushLabel(Label l)
{
    put_be16(code_, VALUE_TYPE_INT);
    // Remembers where the payload starts, just past the two-byte tag; build replaces the zero, so
    // a label may be bound after its use.
    fixups_.emplace_back((int)code_.size(), l);
    put_be32(code_, 0);
}

void ScriptAsm::fetchLocal(int n)
{
    pushInt(n);
    op(OP_FETCH);
}

void ScriptAsm::storeLocal(int n)
{
    pushInt(n);
    op(OP_STORE);
}

void ScriptAsm::fetchGlobal(int n)
{
    pushInt(n);
    op(OP_FETCH_GLOBAL);
}

void ScriptAsm::storeGlobal(int n)
{
    pushInt(n);
    op(OP_STORE_GLOBAL);
}

void ScriptAsm::jump(Label l)
{
    pushLabel(l);
    op(OP_JMP);
}

void ScriptAsm::ret()
{
    op(OP_POP_TO_BASE);
    op(OP_POP_BASE);
    op(OP_POP_RETURN);
}

void ScriptAsm::retValue()
{
    // Parks the result on the other stack, since popping to the base would discard it.
    op(OP_D_TO_A);
    op(OP_POP_TO_BASE);
    op(OP_A_TO_D);
    op(OP_POP_BASE);
    op(OP_POP_RETURN);
}

// Arguments are pushed between beginCall and endCall. The return address goes first, and endCall
// binds its label right after OP_CALL, so the procedure comes back there.
ScriptAsm::Label ScriptAsm::beginCall()
{
    Label back = label();
    pushLabel(back);
    op(OP_D_TO_A);
    return back;
}

void ScriptAsm::endCall(Label returnLabel, int procIndex, int argCount)
{
    pushInt(argCount);
    pushInt(procIndex);
    op(OP_CALL);
    bind(returnLabel);
}

void ScriptAsm::global(int32_t initialValue)
{
    globals_.push_back(initialValue);
}

std::vector<uint8_t> ScriptAsm::build()
{
    if (init_ < 0) {
        beginInit();
        op(OP_SET_GLOBAL);
        for (int32_t value : globals_) {
            pushInt(value);
        }
        op(OP_EXIT_PROG);
    }

    int n = (int)procs_.size();
    // For a lone "start" and no strings this is 42 + 4 + 24 + 4 + 6 + 4 + 1 = 85.
    codeBase_ = 42 + 4 + 24 * n + 4 + (int)ids_.size() + 4 + (int)strings_.size();

    std::vector<uint8_t> out;
    // Start code: jump to init, then the return sequences at 20, 24, 28 and 32.
    put_be16(out, VALUE_TYPE_INT);
    put_be32(out, labelAddress(init_));
    put_be16(out, OP_JMP);
    while (out.size() < 20) {
        put_be16(out, OP_NOOP);
    }
    // Both branches write sixteen bytes, four for each return sequence, which keeps the offsets
    // fixed.
    if (returnValues_) {
        put_be16(out, OP_POP);
        put_be16(out, OP_POP_FLAGS_RETURN);
        put_be16(out, OP_POP_FLAGS_RETURN_VAL_EXIT);
        put_be16(out, OP_NOOP);
        put_be16(out, OP_POP);
        put_be16(out, OP_POP_FLAGS_RETURN_EXTERN);
        put_be16(out, OP_POP_FLAGS_RETURN_VAL_EXIT_EXTERN);
        put_be16(out, OP_NOOP);
    } else {
        put_be16(out, OP_POP_FLAGS_RETURN);
        put_be16(out, OP_NOOP);
        put_be16(out, OP_POP_FLAGS_EXIT);
        put_be16(out, OP_NOOP);
        put_be16(out, OP_POP_FLAGS_RETURN_EXTERN);
        put_be16(out, OP_NOOP);
        put_be16(out, OP_POP_FLAGS_EXIT_EXTERN);
        put_be16(out, OP_NOOP);
    }
    while (out.size() < 42) {
        put_be16(out, OP_NOOP);
    }

    put_be32(out, n);
    for (const Proc& proc : procs_) {
        size_t at = out.size();
        put_be32(out, proc.nameOffset);
        put_be32(out, proc.flags);
        put_be32(out, proc.time);
        put_be32(out, proc.condition >= 0 ? labelAddress(proc.condition) : 0);
        put_be32(out, proc.body >= 0 ? labelAddress(proc.body) : 0);
        put_be32(out, proc.argCount);
        for (const auto& [field, value] : proc.rawFields) {
            set_be32(out, at + (size_t)field, value);
        }
    }
    put_be32(out, (int32_t)ids_.size());
    out.insert(out.end(), ids_.begin(), ids_.end());
    put_be32(out, (int32_t)strings_.size());
    out.insert(out.end(), strings_.begin(), strings_.end());

    // Patched in a copy, so code_ keeps its placeholders and a later build with larger tables can
    // resolve them afresh.
    std::vector<uint8_t> code = code_;
    for (const auto& [position, l] : fixups_) {
        set_be32(code, (size_t)position, labelAddress(l));
    }
    out.insert(out.end(), code.begin(), code.end());
    return out;
}

} // namespace drovane::test
