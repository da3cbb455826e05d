// Recognising runs of core instructions for the run loop.
#include "int/intrpret_fuse.h"

#include <cstring>

#include "int/intrpret_local.h"
#include "int/intrpret_opcodes.h"
#include "int/memdbg.h"

namespace drovane {

namespace {

// Turns a stretch of core opcodes starting at one address into a single FusedStep and caches it
// per program, so that the run loop can take the stretch as one step. interpretFuseTable comes
// first, since it creates or empties the cache; interpretFuseAdd then decodes an address, stores
// the step and notes its number in an index kept by address. A jump into the middle of a run
// therefore finds an entry of its own. Opcodes are read through Reader, which hides those whose
// slot is not inline, so such an opcode cuts a run short or prevents it.
struct Reader {
    const unsigned char* data;
    int dataSize;
    int ip;
    const bool* inlineSlot;

    // The opcode word at ip + offset when it lies inside the image and its slot runs inline, else 0.
    unsigned op(int offset) const
    {
        // Widened to 64 bits so that an ip near the top of the int range cannot overflow. Only the
        // upper end is tested, so ip must not be negative.
        long long at = (long long)ip + offset;
        if (at > dataSize - 2) {
            return 0;
        }
        unsigned word = interpretReadWord(data + at);
        // The 0 given for a refused word lacks the valid bit, so it matches none of the opcodes
        // the patterns look for.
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

// The comparison opcode as the relations it accepts (1 less, 2 equal, 4 greater), in opcode order.
static uint8_t acceptedRelations(unsigned compare)
{
    // Each entry is a sum of relation bits: 5 is less or greater (not equal), 3 is less or equal.
    // An opcode below OP_EQUAL wraps to a huge unsigned number and gets 0.
    static constexpr uint8_t accepts[6] = {2, 5, 3, 6, 1, 4};
    static_assert(OP_GREATER - OP_EQUAL == 5, "the six comparisons are consecutive opcodes");
    unsigned which = compare - OP_EQUAL;
    return which < 6 ? accepts[which] : 0;
}

static uint8_t globalIf(unsigned word, uint8_t bit)
{
    return word == OP_FETCH_GLOBAL || word == OP_STORE_GLOBAL ? bit : 0;
}

// A variable number a run may name.
static bool runVariable(int n)
{
    return n >= 0 && n <= PROGRAM_STACK_LIMIT;
}

// The longest run that starts at ip, ignoring the procedure table.
static void decodeRun(const Program* program, int ip, const bool* inlineSlot, FusedStep* s)
{
    // Longer patterns are tried before their own prefixes, as a prefix tried first would hide
    // them. A constant takes 6 bytes and a plain opcode 2, which gives the offsets below.
    const unsigned char* data = program->data;
    Reader r{data, program->dataSize, ip, inlineSlot};
    auto constant = [&](int offset) { return interpretReadInt(data + ip + offset + 2); };
    *s = FusedStep{};
    s->kind = FUSE_NONE;
    if (r.push(0)) {
        // Covers 6 + 6 + 2 + 6 + 2 + 2 = 24 bytes: a constant for the branch, a variable number,
        // its fetch, the value to compare with, the comparison and the branch.
        if (r.push(6) && r.fetch(12) && r.push(14) && r.compare(20) && r.branch(22) && runVariable(constant(6))) {
            // The six comparisons have consecutive kinds, so the comparison is carried by the kind
            // itself and needs no field.
            s->kind = (uint8_t)(FUSE_VAR_TEST_BRANCH + (r.op(20) - OP_EQUAL));
            s->a = constant(0);
            s->b = constant(6);
            s->c = constant(14);
            s->flags = globalIf(r.op(12), FUSE_FIRST_GLOBAL);
            s->last = (uint16_t)r.op(22);
            s->length = 24;
            return;
        }
        if (r.fetch(6) && r.push(8) && r.op(14) == OP_ADD && r.push(16) && r.store(22) && runVariable(constant(0))
            && runVariable(constant(16))) {
            s->a = constant(0);
            s->b = constant(8);
            s->c = constant(16);
            s->flags = globalIf(r.op(6), FUSE_FIRST_GLOBAL) | globalIf(r.op(22), FUSE_SECOND_GLOBAL);
            // Equal numbers name one variable only if the fetch and the store are both local or
            // both global; local 3 and global 3 are different variables.
            if (s->a == s->c && (s->flags == 0 || s->flags == (FUSE_FIRST_GLOBAL | FUSE_SECOND_GLOBAL))) {
                s->flags |= FUSE_SAME_VARIABLE;
            }
            if (r.op(24) != OP_POP) {
                s->kind = FUSE_VAR_ADD_STORE;
                s->last = (uint16_t)r.op(22);
                s->length = 24;
            } else if (r.push(26) && r.op(32) == OP_JMP) {
                // No length is set here: the run covers 34 bytes, but control goes on at d and not
                // behind the jump.
                s->kind = FUSE_VAR_ADD_STORE_POP_JMP;
                s->d = constant(26);
                s->last = OP_JMP;
            } else {
                s->kind = FUSE_VAR_ADD_STORE_POP;
                s->last = OP_POP;
                s->length = 26;
            }
            return;
        }
        if (r.push(6) && r.op(12) == OP_CALL) {
            // The table's bodies and its size never change, so only the flags are read at each call.
            int index = constant(6);
            // Checked before the entry is read, since the index is a plain constant of the script.
            // A bad one leaves the kind FUSE_NONE, so the call is executed as single instructions.
            if (index < 0 || index >= program->procedureCount) {
                return;
            }
            // Offset of the entry in the image: 4 skips the procedure count, so index 2 lies 4 +
            // 48 = 52 bytes behind the table's start.
            int entry = (int)(program->procedures - data) + 4 + index * PROCEDURE_ENTRY_SIZE;
            int body = interpretReadInt(data + entry + PROCEDURE_BODY_OFFSET);
            s->kind = FUSE_CALL;
            s->a = constant(0);
            s->b = entry + PROCEDURE_FLAGS_OFFSET;
            s->c = body;
            // A body that opens with its frame (as every compiled one does) takes the argument count straight away.
            if ((unsigned)body <= (unsigned)(program->dataSize - 2) && interpretReadWord(data + body) == OP_PUSH_BASE
                && inlineSlot[OP_PUSH_BASE & OPCODE_SLOT_MASK]) {
                s->flags = FUSE_CALL_OPENS_FRAME;
                s->last = OP_PUSH_BASE;
            } else {
                s->last = OP_CALL;
            }
            return;
        }
        s->a = constant(0);
        // The constant is a variable number only before a fetch or store; before other opcodes it
        // is an operand or address and may have any value.
        if ((r.fetch(6) || r.store(6)) && !runVariable(s->a)) {
            return;
        }
        if (r.fetch(6)) {
            s->kind = FUSE_CONST_FETCH;
            s->flags = globalIf(r.op(6), FUSE_FIRST_GLOBAL);
            s->last = (uint16_t)r.op(6);
            s->length = 8;
            return;
        }
        if (r.store(6)) {
            s->flags = globalIf(r.op(6), FUSE_FIRST_GLOBAL);
            if (r.op(8) != OP_POP) {
                s->kind = FUSE_CONST_STORE;
                s->last = (uint16_t)r.op(6);
                s->length = 8;
            } else if (r.push(10) && r.op(16) == OP_JMP) {
                s->kind = FUSE_CONST_STORE_POP_JMP;
                s->b = constant(10);
                s->last = OP_JMP;
            } else {
                s->kind = FUSE_CONST_STORE_POP;
                s->last = OP_POP;
                s->length = 10;
            }
            return;
        }
        if (r.compare(6)) {
            if (r.branch(8)) {
                // The left operand is already on the stack from earlier code; the constant in a is
                // the right one.
                s->kind = (uint8_t)(FUSE_CONST_TEST_BRANCH + (r.op(6) - OP_EQUAL));
                s->last = (uint16_t)r.op(8);
                s->length = 10;
            } else {
                s->kind = FUSE_CONST_TEST;
                s->accepts = acceptedRelations(r.op(6));
                s->last = (uint16_t)r.op(6);
                s->length = 8;
            }
            return;
        }
        switch (r.op(6)) {
        case OP_JMP: s->kind = FUSE_CONST_JMP; break;
        case OP_ADD: s->kind = FUSE_CONST_ADD; break;
        case OP_D_TO_A: s->kind = FUSE_CONST_D_TO_A; break;
        default: return;
        }
        s->last = (uint16_t)r.op(6);
        s->length = 8;
        return;
    }
    // Five 2-byte opcodes; the first and third carry the return value around the dropping of the
    // frame. The shorter return below is the same without them.
    if (r.op(0) == OP_D_TO_A && r.op(2) == OP_POP_TO_BASE && r.op(4) == OP_A_TO_D && r.op(6) == OP_POP_BASE
        && r.op(8) == OP_POP_RETURN) {
        s->kind = FUSE_RETURN_VALUE;
        s->last = OP_POP_RETURN;
        return;
    }
    if (r.op(0) == OP_POP_TO_BASE && r.op(2) == OP_POP_BASE && r.op(4) == OP_POP_RETURN) {
        s->kind = FUSE_RETURN;
        s->last = OP_POP_RETURN;
    }
}

// True when a run at ip may reach into the procedure table.
static bool nearProcedureTable(const Program* program, int ip)
{
    // The table's entries take new times and flags while the program runs, so code near or over them stays single
    // steps (in a compiled program that is only the start code, run once).
    long long table = program->procedures - program->data;
    long long tableEnd = table + 4 + (long long)program->procedureCount * PROCEDURE_ENTRY_SIZE;
    // Overlap test of two half-open ranges, using the longest possible run. With the table at 42
    // and two procedures it ends at 42 + 4 + 48 = 94, so every ip from 42 to 93 is refused, as are
    // those just before 42.
    return ip < tableEnd && ip + FUSE_MAX_LENGTH > table;
}

void interpretFuseDecode(const Program* program, int ip, const bool* inlineSlot, FusedStep* step)
{
    if (nearProcedureTable(program, ip)) {
        *step = FusedStep{};
        step->kind = FUSE_NONE;
        return;
    }
    decodeRun(program, ip, inlineSlot, step);

    // A loop's last assignment goes on into the test at the loop's top when that test reads the variable it
    // assigned, as every counting loop's does.
    if (step->kind != FUSE_VAR_ADD_STORE_POP_JMP || (step->flags & FUSE_SAME_VARIABLE) == 0) {
        return;
    }
    int top = step->d;
    // The jump target is a script constant, so it must pass the same checks as a starting address
    // before it is decoded.
    if (top < 0 || top > program->dataSize - 2 || nearProcedureTable(program, top)) {
        return;
    }
    FusedStep test;
    decodeRun(program, top, inlineSlot, &test);
    // The test must read the very variable just stored, by number and by local or global kind;
    // otherwise the plain jump run stands.
    if (test.kind < FUSE_VAR_TEST_BRANCH || test.kind > FUSE_VAR_TEST_BRANCH_GT || test.b != step->a
        || (test.flags & FUSE_FIRST_GLOBAL) != (step->flags & FUSE_FIRST_GLOBAL)) {
        return;
    }
    step->kind = (uint8_t)(FUSE_VAR_ADD_LOOP + (test.kind - FUSE_VAR_TEST_BRANCH));
    // Overwriting c loses nothing, since it equals a for a same-variable run; b still holds the
    // amount added.
    step->c = test.c;
    // The address behind the test: a loop top at 100 gives 124. The constant for the test's branch
    // goes to e.
    step->d = top + test.length;
    step->e = test.a;
    step->last = test.last;
}

unsigned interpretFuseAdd(Program* program, int ip, const bool* inlineSlot)
{
    FusedTable* table = program->fused;
    FusedStep step;
    interpretFuseDecode(program, ip, inlineSlot, &step);
    // 1 also stands when the step table is full, so the address is marked as a single instruction
    // and not decoded again until the index is cleared.
    unsigned n = 1;
    if (step.kind != FUSE_NONE && table->count < FUSE_MAX_STEPS) {
        if (table->count == table->capacity) {
            int capacity = table->capacity * 2;
            if (capacity > FUSE_MAX_STEPS) {
                capacity = FUSE_MAX_STEPS;
            }
            // Growing may move the array, so a pointer to a step does not outlast this call; the
            // returned number does.
            table->steps = static_cast<FusedStep*>(
                myrealloc(table->steps, sizeof(FusedStep) * (size_t)capacity, __FILE__, __LINE__));
            table->capacity = capacity;
        }
        n = (unsigned)table->count++;
        table->steps[n] = step;
    }
    table->index[ip] = (uint16_t)n;
    return n;
}

// Indexes 0 and 1 are taken by "not decoded" and "a single instruction".
static constexpr int FIRST_STEP = 2;

FusedTable* interpretFuseTable(Program* program, unsigned generation)
{
    if (program->dataSize <= 0) {
        return nullptr;
    }
    FusedTable* table = program->fused;
    if (table == nullptr) {
        table = static_cast<FusedTable*>(mycalloc(1, sizeof(FusedTable), __FILE__, __LINE__));
        // One entry per byte of the image, as a run may start at any address; zero means not
        // decoded.
        table->index = static_cast<uint16_t*>(mycalloc((size_t)program->dataSize, sizeof(uint16_t), __FILE__, __LINE__));
        table->capacity = 16;
        table->steps = static_cast<FusedStep*>(mymalloc(sizeof(FusedStep) * (size_t)table->capacity, __FILE__, __LINE__));
        table->count = FIRST_STEP;
        table->generation = generation;
        program->fused = table;
    } else if (table->generation != generation) {
        // Clearing the index is enough to forget the old steps; their array is kept and
        // overwritten from FIRST_STEP on.
        memset(table->index, 0, sizeof(uint16_t) * (size_t)program->dataSize);
        table->count = FIRST_STEP;
        table->generation = generation;
    }
    return table;
}

void interpretFuseFree(Program* program)
{
    FusedTable* table = program->fused;
    if (table != nullptr) {
        myfree(table->index, __FILE__, __LINE__);
        myfree(table->steps, __FILE__, __LINE__);
        myfree(table, __FILE__, __LINE__);
        // Makes a second call harmless and lets interpretFuseTable build a new table later.
        program->fused = nullptr;
    }
}

} // namespace drovane
