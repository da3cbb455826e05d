// Writes compiled script programs (".int") for tests: start code, procedure table, identifier and string tables,
// and code with labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "int/intrpret.h"
#include "int/intrpret_opcodes.h"

namespace drovane::test {

// Core opcode words (OP_ADD, ...) and value tags (VALUE_TYPE_INT, ...) come from the interpreter's headers.
using drovane::CoreOpcode;

class ScriptAsm {
public:
    using Label = int;

    // With returnValues, procedures called from outside leave one value that the return sequences drop or keep
    // (20: pop, pop_flags_return; 24: pop_flags_return_val_exit; 28: pop, pop_flags_return_extern;
    // 32: pop_flags_return_val_exit_extern).
    explicit ScriptAsm(bool returnValues = false);

    // Declares a procedure; the index is its place in the table. Index 0 is taken by a placeholder unless the
    // first declaration asks for it, so that callable procedures start at 1.
    int procedure(const std::string& name, int flags = 0, int argCount = 0);
    // Raw table fields, for damaged programs.
    void setProcedureField(int index, int fieldOffset, int32_t value);
    int identifier(const std::string& name);
    // Offset in the static string table; offset 0 holds an empty text, so real texts never sit there.
    int string(const std::string& text);

    Label label();
    void bind(Label label);
    // Procedure body: binds the entry's body offset here and emits the frame prologue (push_base).
    void beginProc(int index);
    // Condition code for a conditional procedure: its entry's condition offset points here.
    void beginCondition(int index);
    // Code run when the program starts; without one, init sets the globals base and ends the program.
    void beginInit();
    // Absolute code offset of a label, known only after build.
    int labelAddress(Label label) const;

    void op(uint16_t opcode);
    void word(uint16_t value);
    void pushInt(int32_t value);
    void pushFloat(float value);
    void pushString(const std::string& text);
    void pushLabel(Label label);
    // A value with any tag (the const opcode word is the tag).
    void pushTagged(uint16_t tag, int32_t payload);

    void fetchLocal(int n);
    void storeLocal(int n); // value on top
    void fetchGlobal(int n);
    void storeGlobal(int n);
    void jump(Label label);
    void ret();
    void retValue();
    // Call sequence: beginCall pushes the return address; push the arguments; endCall emits the call.
    Label beginCall();
    void endCall(Label returnLabel, int procIndex, int argCount);
    void callProc(int procIndex) { endCall(beginCall(), procIndex, 0); }

    // Globals set up by the default init: each initial value in order.
    void global(int32_t initialValue);

    std::vector<uint8_t> build();

private:
    struct Proc {
        int nameOffset;
        int flags;
        int32_t time;
        int condition; // label or -1
        int body; // label or -1
        int argCount;
        std::vector<std::pair<int, int32_t>> rawFields;
    };
    bool returnValues_;
    std::vector<Proc> procs_;
    std::vector<uint8_t> ids_;
    std::vector<uint8_t> strings_;
    std::vector<uint8_t> code_;
    std::vector<int> labels_; // code position or -1
    std::vector<std::pair<int, Label>> fixups_; // code position of a payload, label
    std::vector<int32_t> globals_;
    Label init_ = -1;
    int codeBase_ = 0;
};

} // namespace drovane::test
