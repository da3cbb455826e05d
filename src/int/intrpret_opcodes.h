// Opcode words of the core instructions, shared by the opcode table, the run loop's inline cases and the
// writers of compiled programs.
#pragma once

#include <cstdint>

namespace drovane {

enum CoreOpcode : uint16_t {
    OP_NOOP = 0x8000,
    OP_CONST = 0x8001,
    OP_CRITICAL_START = 0x8002,
    OP_CRITICAL_DONE = 0x8003,
    OP_JMP = 0x8004,
    OP_CALL = 0x8005,
    OP_CALL_AT = 0x8006,
    OP_CALL_CONDITION = 0x8007,
    OP_CALLSTART = 0x8008,
    OP_EXEC = 0x8009,
    OP_SPAWN = 0x800A,
    OP_FORK = 0x800B,
    OP_A_TO_D = 0x800C,
    OP_D_TO_A = 0x800D,
    OP_EXIT = 0x800E,
    OP_DETACH = 0x800F,
    OP_EXIT_PROG = 0x8010,
    OP_STOP_PROG = 0x8011,
    OP_FETCH_GLOBAL = 0x8012,
    OP_STORE_GLOBAL = 0x8013,
    OP_FETCH_EXTERNAL = 0x8014,
    OP_STORE_EXTERNAL = 0x8015,
    OP_EXPORT_VAR = 0x8016,
    OP_EXPORT_PROC = 0x8017,
    OP_SWAP = 0x8018,
    OP_SWAPA = 0x8019,
    OP_POP = 0x801A,
    OP_DUP = 0x801B,
    OP_POP_RETURN = 0x801C,
    OP_POP_EXIT = 0x801D,
    OP_POP_ADDRESS = 0x801E,
    OP_POP_FLAGS = 0x801F,
    OP_POP_FLAGS_RETURN = 0x8020,
    OP_POP_FLAGS_EXIT = 0x8021,
    OP_POP_FLAGS_RETURN_EXTERN = 0x8022,
    OP_POP_FLAGS_EXIT_EXTERN = 0x8023,
    OP_POP_FLAGS_RETURN_VAL_EXTERN = 0x8024,
    OP_POP_FLAGS_RETURN_VAL_EXIT = 0x8025,
    OP_POP_FLAGS_RETURN_VAL_EXIT_EXTERN = 0x8026,
    OP_CHECK_ARG_COUNT = 0x8027,
    OP_LOOKUP_STRING_PROC = 0x8028,
    OP_POP_BASE = 0x8029,
    OP_POP_TO_BASE = 0x802A,
    OP_PUSH_BASE = 0x802B,
    OP_SET_GLOBAL = 0x802C,
    OP_FETCH_PROC_ADDRESS = 0x802D,
    OP_DUMP = 0x802E,
    OP_IF = 0x802F,
    OP_WHILE = 0x8030,
    OP_STORE = 0x8031,
    OP_FETCH = 0x8032,
    OP_EQUAL = 0x8033,
    OP_NOT_EQUAL = 0x8034,
    OP_LESS_EQUAL = 0x8035,
    OP_GREATER_EQUAL = 0x8036,
    OP_LESS = 0x8037,
    OP_GREATER = 0x8038,
    OP_ADD = 0x8039,
    OP_SUB = 0x803A,
    OP_MUL = 0x803B,
    OP_DIV = 0x803C,
    OP_MOD = 0x803D,
    OP_AND = 0x803E,
    OP_OR = 0x803F,
    OP_BWAND = 0x8040,
    OP_BWOR = 0x8041,
    OP_BWXOR = 0x8042,
    OP_BWNOT = 0x8043,
    OP_FLOOR = 0x8044,
    OP_NOT = 0x8045,
    OP_NEGATE = 0x8046,
    OP_WAIT = 0x8047,
    OP_CANCEL = 0x8048,
    OP_CANCELALL = 0x8049,
    OP_CRITICAL_START_2 = 0x804A,
    OP_CRITICAL_DONE_2 = 0x804B,
};

// Every valid opcode word has this bit set.
constexpr unsigned OPCODE_VALID_BIT = 0x8000;
// The run loop finds an opcode's handler in slot opcode AND this mask (so any word whose low ten bits are 1
// reaches op_const); interpretAddFunc takes the wider mask.
constexpr unsigned OPCODE_SLOT_MASK = 0x3FF;
constexpr unsigned OPCODE_ADD_SLOT_MASK = 0x3FFF;
// The core opcodes fill slots 0 to this one.
constexpr int OPCODE_LAST_CORE_SLOT = OP_CRITICAL_DONE_2 & OPCODE_SLOT_MASK;

} // namespace drovane
