// Writes compiled script programs (".int") for tests: start code, procedure table, identifier and string tables,
// and code with labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drovane::test {

// Core opcode words.
enum ScriptOp : uint16_t {
    O_NOOP = 0x8000,
    O_CRITICAL_START = 0x8002,
    O_CRITICAL_DONE = 0x8003,
    O_JMP = 0x8004,
    O_CALL = 0x8005,
    O_CALL_AT = 0x8006,
    O_CALL_CONDITION = 0x8007,
    O_CALLSTART = 0x8008,
    O_EXEC = 0x8009,
    O_SPAWN = 0x800A,
    O_FORK = 0x800B,
    O_A_TO_D = 0x800C,
    O_D_TO_A = 0x800D,
    O_EXIT = 0x800E,
    O_DETACH = 0x800F,
    O_EXIT_PROG = 0x8010,
    O_STOP_PROG = 0x8011,
    O_FETCH_GLOBAL = 0x8012,
    O_STORE_GLOBAL = 0x8013,
    O_FETCH_EXTERNAL = 0x8014,
    O_STORE_EXTERNAL = 0x8015,
    O_EXPORT_VAR = 0x8016,
    O_EXPORT_PROC = 0x8017,
    O_SWAP = 0x8018,
    O_SWAPA = 0x8019,
    O_POP = 0x801A,
    O_DUP = 0x801B,
    O_POP_RETURN = 0x801C,
    O_POP_EXIT = 0x801D,
    O_POP_ADDRESS = 0x801E,
    O_POP_FLAGS = 0x801F,
    O_POP_FLAGS_RETURN = 0x8020,
    O_POP_FLAGS_EXIT = 0x8021,
    O_POP_FLAGS_RETURN_EXTERN = 0x8022,
    O_POP_FLAGS_EXIT_EXTERN = 0x8023,
    O_POP_FLAGS_RETURN_VAL_EXTERN = 0x8024,
    O_POP_FLAGS_RETURN_VAL_EXIT = 0x8025,
    O_POP_FLAGS_RETURN_VAL_EXIT_EXTERN = 0x8026,
    O_CHECK_ARG_COUNT = 0x8027,
    O_LOOKUP_STRING_PROC = 0x8028,
    O_POP_BASE = 0x8029,
    O_POP_TO_BASE = 0x802A,
    O_PUSH_BASE = 0x802B,
    O_SET_GLOBAL = 0x802C,
    O_FETCH_PROC_ADDRESS = 0x802D,
    O_DUMP = 0x802E,
    O_IF = 0x802F,
    O_WHILE = 0x8030,
    O_STORE = 0x8031,
    O_FETCH = 0x8032,
    O_EQUAL = 0x8033,
    O_NOT_EQUAL = 0x8034,
    O_LESS_EQUAL = 0x8035,
    O_GREATER_EQUAL = 0x8036,
    O_LESS = 0x8037,
    O_GREATER = 0x8038,
    O_ADD = 0x8039,
    O_SUB = 0x803A,
    O_MUL = 0x803B,
    O_DIV = 0x803C,
    O_MOD = 0x803D,
    O_AND = 0x803E,
    O_OR = 0x803F,
    O_BWAND = 0x8040,
    O_BWOR = 0x8041,
    O_BWXOR = 0x8042,
    O_BWNOT = 0x8043,
    O_FLOOR = 0x8044,
    O_NOT = 0x8045,
    O_NEGATE = 0x8046,
    O_WAIT = 0x8047,
    O_CANCEL = 0x8048,
    O_CANCELALL = 0x8049,
    O_INT = 0xC001,
    O_FLOAT = 0xA001,
    O_STRING = 0x9001,
};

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
