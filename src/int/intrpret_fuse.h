// Runs of core instructions that compiled scripts lay down together (a variable tested against a constant before a
// branch, an assignment of a variable plus a constant, a call, a return), recognised once at each address so that
// an unbudgeted run takes a whole run as one step.
#pragma once

#include <cstdint>

#include "int/intrpret.h"

namespace drovane {

// What starts at an address. Each run keeps every check its instructions have on their own; when one would leave
// its plain path the run does not apply and the first instruction runs alone. Variable numbers in runs lie between
// 0 and PROGRAM_STACK_LIMIT (others run one instruction at a time), so a variable's slot is one unsigned compare.
enum FuseKind : unsigned char {
    FUSE_UNDECODED = 0,
    FUSE_NONE, // one instruction
    // push a, push k, fetch, push c, compare, if/while: one kind a comparison, in opcode order (equal first), so
    // that the loop's case for each compares in one instruction
    FUSE_VAR_TEST_BRANCH,
    FUSE_VAR_TEST_BRANCH_NE,
    FUSE_VAR_TEST_BRANCH_LE,
    FUSE_VAR_TEST_BRANCH_GE,
    FUSE_VAR_TEST_BRANCH_LT,
    FUSE_VAR_TEST_BRANCH_GT,
    FUSE_VAR_ADD_STORE, // push k, fetch, push c, add, push k2, store
    FUSE_VAR_ADD_STORE_POP, // the same, then pop
    FUSE_VAR_ADD_STORE_POP_JMP, // the same, then push a, jmp (a loop's last statement)
    FUSE_CONST_FETCH, // push k, fetch
    FUSE_CONST_STORE, // push k, store
    FUSE_CONST_STORE_POP, // push k, store, pop
    FUSE_CONST_STORE_POP_JMP, // push k, store, pop, push a, jmp
    FUSE_CONST_JMP, // push a, jmp
    FUSE_CONST_ADD, // push c, add
    FUSE_CONST_TEST, // push c, compare
    FUSE_CONST_TEST_BRANCH, // push c, compare, if/while: one kind a comparison, as above
    FUSE_CONST_TEST_BRANCH_NE,
    FUSE_CONST_TEST_BRANCH_LE,
    FUSE_CONST_TEST_BRANCH_GE,
    FUSE_CONST_TEST_BRANCH_LT,
    FUSE_CONST_TEST_BRANCH_GT,
    FUSE_CONST_D_TO_A, // push a, d_to_a
    FUSE_CALL, // push n, push f, call (and the callee's push_base)
    FUSE_RETURN_VALUE, // d_to_a, pop_to_base, a_to_d, pop_base, pop_return
    FUSE_RETURN, // pop_to_base, pop_base, pop_return
    // A loop's last statement adding a constant to a variable and its jump back onto the loop's test of that same
    // variable, taken as one step: push k, fetch, push c, add, push k, store, pop, push a, jmp, and at a the
    // test before a branch. One kind a comparison, as above.
    // (a the variable, b the constant added, c the test's constant, d where the loop's body begins, e its exit)
    FUSE_VAR_ADD_LOOP,
    FUSE_VAR_ADD_LOOP_NE,
    FUSE_VAR_ADD_LOOP_LE,
    FUSE_VAR_ADD_LOOP_GE,
    FUSE_VAR_ADD_LOOP_LT,
    FUSE_VAR_ADD_LOOP_GT,
};

// Bytes the longest run spans.
constexpr int FUSE_MAX_LENGTH = 34;

// Which variables of a run are globals (the rest are the frame's).
constexpr uint8_t FUSE_FIRST_GLOBAL = 0x01;
constexpr uint8_t FUSE_SECOND_GLOBAL = 0x02;
// A call's body opens with its frame, which the run then takes as well.
constexpr uint8_t FUSE_CALL_OPENS_FRAME = 0x04;
// An assignment stores into the variable it read.
constexpr uint8_t FUSE_SAME_VARIABLE = 0x08;

// A run with its operands read out of the image once: the image never changes under a run (see
// interpretFuseDecode), so the loop need not read and byte-swap them again at every pass.
struct FusedStep {
    uint8_t kind;
    uint8_t flags; // FUSE_FIRST_GLOBAL and the like
    uint8_t accepts; // a lone comparison, as the relations it accepts: 1 less, 2 equal, 4 greater
    uint8_t pad;
    uint16_t last; // the opcode word the flags name once the run is done
    uint16_t length; // bytes the run spans when it goes on to the next instruction
    int32_t a; // the run's first constant
    int32_t b; // its second
    int32_t c; // its third
    int32_t d; // its fourth
    // The steps the run goes on to, once looked up (0 not yet): at the next instruction, and at its constant jump
    // target. The loop follows them from run to run without going back through the address.
    uint16_t next;
    uint16_t target;
    int32_t e; // its fifth (32 bytes in all, so that finding a step is a shift)
};

// A program's decoded runs: one index an address (0 not yet decoded, 1 a single instruction, else the step).
struct FusedTable {
    uint16_t* index;
    FusedStep* steps;
    int count;
    int capacity;
    unsigned generation; // the core-slot generation the table was filled under
};

// Most steps a table holds; later addresses run one instruction at a time.
constexpr int FUSE_MAX_STEPS = 0xFFFF;

// The run at ip, an opcode word inside the image, made only of instructions whose slots are marked in inlineSlot. No run
// spans the procedure table, the only bytes of the image a program writes. Fills step (its kind FUSE_NONE when none
// starts there).
void interpretFuseDecode(const Program* program, int ip, const bool* inlineSlot, FusedStep* step);

// Decodes the run at ip into the table and gives its index (1 for a single instruction).
unsigned interpretFuseAdd(Program* program, int ip, const bool* inlineSlot);

// The program's table of runs, made when first needed and cleared when the core slots changed since it was
// filled; null for an empty image.
FusedTable* interpretFuseTable(Program* program, unsigned generation);

// Releases the table.
void interpretFuseFree(Program* program);

} // namespace drovane
