// Recognising runs of core instructions for the run loop.
#include "int/intrpret_fuse.h"

#include <cstring>

#include "int/intrpret_local.h"
#include "int/intrpret_opcodes.h"
#include "int/memdbg.h"

namespace drovane {

namespace {

struct Reader {
    const unsigned char* data;
    int dataSize;
    int ip;
    const bool* inlineSlot;

    // The opcode word at ip + offset when it lies inside the image and its slot runs inline, else 0.
    unsigned op(int offset) const
    {
        long long at = (long long)ip + offset;
        if (at > dataSize - 2) {
            return 0;
        }
        unsigned word = interpretReadWord(data + at);
        return (word & OPCODE_VALID_BIT) != 0 && inlineSlot[word & OPCODE_SLOT_MASK] ? word : 0;
    }
    // An integer constant with its payload whole inside the image.
    bool push(int offset) const { return op(offset) == VALUE_TYPE_INT && (long long)ip + offset + 6 <= dataSize; }
    bool fetch(int offset) const
    {
        unsigned word = op(offset);
        return word == OP_FETCH || word == OP_FETCH_GLOBAL;
    }
    bool store(int offset) const
    {
        unsigned word = op(offset);
        return word == OP_STORE || word == OP_STORE_GLOBAL;
    }
    bool compare(int offset) const
    {
        unsigned word = op(offset);
        return word >= OP_EQUAL && word <= OP_GREATER;
    }
    bool branch(int offset) const
    {
        unsigned word = op(offset);
        return word == OP_IF || word == OP_WHILE;
    }
};

} // namespace

// The longest run that starts at ip, ignoring the procedure table.
static FuseKind decodeRun(const unsigned char* data, int dataSize, int ip, const bool* inlineSlot)
{
    Reader r{data, dataSize, ip, inlineSlot};
    if (r.push(0)) {
        if (r.push(6) && r.fetch(12) && r.push(14) && r.compare(20) && r.branch(22)) {
            return FUSE_VAR_TEST_BRANCH;
        }
        if (r.fetch(6) && r.push(8) && r.op(14) == OP_ADD && r.push(16) && r.store(22)) {
            if (r.op(24) != OP_POP) {
                return FUSE_VAR_ADD_STORE;
            }
            return r.push(26) && r.op(32) == OP_JMP ? FUSE_VAR_ADD_STORE_POP_JMP : FUSE_VAR_ADD_STORE_POP;
        }
        if (r.push(6) && r.op(12) == OP_CALL) {
            return FUSE_CALL;
        }
        if (r.fetch(6)) {
            return FUSE_CONST_FETCH;
        }
        if (r.store(6)) {
            if (r.op(8) != OP_POP) {
                return FUSE_CONST_STORE;
            }
            return r.push(10) && r.op(16) == OP_JMP ? FUSE_CONST_STORE_POP_JMP : FUSE_CONST_STORE_POP;
        }
        if (r.compare(6)) {
            return r.branch(8) ? FUSE_CONST_TEST_BRANCH : FUSE_CONST_TEST;
        }
        switch (r.op(6)) {
        case OP_JMP: return FUSE_CONST_JMP;
        case OP_ADD: return FUSE_CONST_ADD;
        case OP_D_TO_A: return FUSE_CONST_D_TO_A;
        default: return FUSE_NONE;
        }
    }
    if (r.op(0) == OP_D_TO_A && r.op(2) == OP_POP_TO_BASE && r.op(4) == OP_A_TO_D && r.op(6) == OP_POP_BASE
        && r.op(8) == OP_POP_RETURN) {
        return FUSE_RETURN_VALUE;
    }
    if (r.op(0) == OP_POP_TO_BASE && r.op(2) == OP_POP_BASE && r.op(4) == OP_POP_RETURN) {
        return FUSE_RETURN;
    }
    return FUSE_NONE;
}

FuseKind interpretFuseDecode(const Program* program, int ip, const bool* inlineSlot)
{
    // The table's entries take new times and flags while the program runs, so code near or over them stays single
    // steps (in a compiled program that is only the start code, run once).
    long long table = program->procedures - program->data;
    long long tableEnd = table + 4 + (long long)program->procedureCount * PROCEDURE_ENTRY_SIZE;
    if (ip < tableEnd && ip + FUSE_MAX_LENGTH > table) {
        return FUSE_NONE;
    }
    return decodeRun(program->data, program->dataSize, ip, inlineSlot);
}

unsigned char* interpretFuseTable(Program* program, unsigned generation)
{
    if (program->dataSize <= 0) {
        return nullptr;
    }
    if (program->fused == nullptr) {
        program->fused = static_cast<unsigned char*>(mycalloc(1, (size_t)program->dataSize, __FILE__, __LINE__));
        program->fusedGeneration = generation;
    } else if (program->fusedGeneration != generation) {
        memset(program->fused, FUSE_UNDECODED, (size_t)program->dataSize);
        program->fusedGeneration = generation;
    }
    return program->fused;
}

void interpretFuseFree(Program* program)
{
    if (program->fused != nullptr) {
        myfree(program->fused, __FILE__, __LINE__);
        program->fused = nullptr;
    }
}

} // namespace drovane
