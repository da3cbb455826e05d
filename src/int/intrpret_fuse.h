// Runs of core instructions that compiled scripts lay down together (a variable tested against a constant before a
// branch, an assignment of a variable plus a constant, a call, a return), recognised once at each address so that
// an unbudgeted run takes a whole run as one step.
#pragma once

#include "int/intrpret.h"

namespace drovane {

// What starts at an address. Each run keeps every check its instructions have on their own; when one would leave
// its plain path the run does not apply and the first instruction runs alone.
enum FuseKind : unsigned char {
    FUSE_UNDECODED = 0,
    FUSE_NONE, // one instruction
    FUSE_VAR_TEST_BRANCH, // push a, push k, fetch, push c, compare, if/while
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
    FUSE_CONST_TEST_BRANCH, // push c, compare, if/while
    FUSE_CONST_D_TO_A, // push a, d_to_a
    FUSE_CALL, // push n, push f, call (and the callee's push_base)
    FUSE_RETURN_VALUE, // d_to_a, pop_to_base, a_to_d, pop_base, pop_return
    FUSE_RETURN, // pop_to_base, pop_base, pop_return
};

// Bytes the longest run spans.
constexpr int FUSE_MAX_LENGTH = 34;

// The run at ip, an opcode word inside the image, made only of instructions whose slots are marked in inlineSlot. No run
// spans the procedure table, the only bytes of the image a program writes.
FuseKind interpretFuseDecode(const Program* program, int ip, const bool* inlineSlot);

// The program's table of runs, one byte an address, made when first needed and cleared when the core slots changed
// since it was filled; null for an empty image.
unsigned char* interpretFuseTable(Program* program, unsigned generation);

// Releases the table.
void interpretFuseFree(Program* program);

} // namespace drovane
