// Loads arbitrary bytes as a compiled script and runs it for a bounded number of instructions: its init, its
// bursts on the program list with timed and conditional procedures, and each procedure called from outside.
//
// Before it runs, the target reads the image on its own (after the start code: the procedure count and table of
// six big-endian words an entry, the identifier table and the static string table, each after its length word)
// and knows what must be refused: a table or length word that does not lie inside the image. A program it
// loads must have the same counts and lengths, every field of every procedure, the names those fields point at
// (none for an offset outside the table or a text not ended inside it), procedure look-up by name without regard
// to case finding the first, and the texts of the static strings. When the code the start code runs is straight
// and of a few plain instructions (constants, jumps, integer arithmetic, globals, exit), the target runs it too:
// the program must end with the same stack and globals base.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "platform.h"
#include "int/export.h"
#include "int/intrpret.h"
#include "int/intrpret_opcodes.h"
#include "plib/vxw/input.h"

using namespace drovane;

namespace {

uint32_t now = 1000;

// Each read moves time on by about a minute: loops that wait for time to pass (palette fades of up to
// INT_MAX ms, timed waits) end after a bounded number of passes instead of spinning on a clock that stands still.
uint32_t fuzzClock()
{
    now += 65536;
    return now;
}

void noDelay(uint32_t)
{
}

void start()
{
    // Script errors restore the palette through the frame limiter; it must not sleep here.
    platform_set_clock(fuzzClock, noDelay);
    initInterpreter();
    // Every run, critical sections and runs without budget included, stops after this many passes.
    interpretSetRunLimit(5000);
}

[[noreturn]] void fail(const char* what, long long a = 0, long long b = 0)
{
    std::fprintf(stderr, "script_run_fuzz: %s (%lld, %lld)\n", what, a, b);
    std::abort();
}

constexpr size_t START_CODE = 42;
constexpr size_t ENTRY = 24;

int32_t be32(const uint8_t* p)
{
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}

struct Image {
    const uint8_t* data;
    long long size;
    long long count = 0;
    long long ids = 0; // offset of the identifier table's length word
    long long idsLength = 0;
    long long strings = 0; // offset of the string table's length word
    long long stringsLength = 0;

    // False when a table or length word lies outside the image.
    bool read()
    {
        if (size < static_cast<long long>(START_CODE) + 4) {
            return false;
        }
        count = be32(data + START_CODE);
        if (count < 0) {
            return false;
        }
        ids = static_cast<long long>(START_CODE) + 4 + count * static_cast<long long>(ENTRY);
        if (ids + 4 > size) {
            return false;
        }
        idsLength = be32(data + ids);
        strings = ids + 4 + idsLength;
        if (idsLength < 0 || strings + 4 > size) {
            return false;
        }
        stringsLength = be32(data + strings);
        return stringsLength >= 0 && strings + 4 + stringsLength <= size;
    }

    int field(long long index, int offset) const
    {
        return be32(data + START_CODE + 4 + index * ENTRY + offset);
    }

    // The identifier at an offset from the table's length word; null unless it starts inside the table and ends
    // there.
    const char* name(long long offset) const
    {
        long long end = 4 + idsLength;
        if (offset < 4 || offset >= end) {
            return nullptr;
        }
        const uint8_t* text = data + ids + offset;
        return std::memchr(text, 0, static_cast<size_t>(end - offset)) != nullptr ? reinterpret_cast<const char*>(text)
                                                                                 : nullptr;
    }

    const char* string(long long offset) const
    {
        if (offset < 0 || offset >= stringsLength) {
            return nullptr;
        }
        const uint8_t* text = data + strings + 4 + offset;
        return std::memchr(text, 0, static_cast<size_t>(stringsLength - offset)) != nullptr
            ? reinterpret_cast<const char*>(text)
            : nullptr;
    }

    long long find(const char* wanted) const
    {
        for (long long i = 0; i < count; i++) {
            const char* text = name(field(i, PROCEDURE_NAME_OFFSET));
            if (text != nullptr && strcasecmp(text, wanted) == 0) {
                return i;
            }
        }
        return -1;
    }
};

void checkTables(Program* program, const Image& image, size_t size)
{
    if (program->procedureCount != image.count || program->identifiersLength != image.idsLength
        || program->staticStringsLength != image.stringsLength || program->dataSize != static_cast<int>(size)) {
        fail("table sizes", program->procedureCount, image.count);
    }
    long long shown = image.count < 512 ? image.count : 512;
    for (long long i = 0; i < shown; i++) {
        for (int offset = 0; offset < static_cast<int>(ENTRY); offset += 4) {
            if (programGetProcedureField(program, static_cast<int>(i), offset) != image.field(i, offset)) {
                fail("procedure field", i, offset);
            }
        }
        int nameOffset = image.field(i, PROCEDURE_NAME_OFFSET);
        const char* name = image.name(nameOffset);
        if (std::strcmp(interpretGetName(program, nameOffset), name != nullptr ? name : "") != 0) {
            fail("procedure name", i, nameOffset);
        }
        if (name != nullptr && interpretFindProcedure(program, name) != image.find(name)) {
            fail("procedure look-up", i, image.find(name));
        }
    }
    if (interpretFindProcedure(program, "\x7f") != image.find("\x7f")) {
        fail("look-up of an absent name");
    }
    // The texts of the string table, and the offset just past it.
    long long offset = 0;
    for (int n = 0; n < 64 && offset <= image.stringsLength; n++) {
        const char* text = image.string(offset);
        const char* got = interpretGetString(program, VALUE_TYPE_STRING, static_cast<int>(offset));
        if (got == nullptr || std::strcmp(got, text != nullptr ? text : "") != 0) {
            fail("static string", offset);
        }
        if (text == nullptr) {
            break;
        }
        offset += static_cast<long long>(std::strlen(text)) + 1;
    }
}

struct Value {
    uint16_t tag;
    int32_t payload;
};

// The stack and globals base the init leaves, when its code is straight and of the plain instructions below;
// false otherwise.
bool predictInit(const Image& image, std::vector<Value>* stack, int* base)
{
    long long ip = 0;
    *base = -1;
    auto popInt = [&](long long* out) {
        if (stack->empty() || stack->back().tag != VALUE_TYPE_INT) {
            return false;
        }
        *out = stack->back().payload;
        stack->pop_back();
        return true;
    };
    for (int step = 0; step < 400; step++) {
        if (ip < 0 || ip + 2 > image.size || stack->size() >= 2000) {
            return false;
        }
        unsigned op = (unsigned(image.data[ip]) << 8) | image.data[ip + 1];
        ip += 2;
        // A constant carries its instruction word as its tag.
        if (op == VALUE_TYPE_INT || op == VALUE_TYPE_FLOAT || op == VALUE_TYPE_STRING) {
            if (ip + 4 > image.size) {
                return false;
            }
            stack->push_back(Value{static_cast<uint16_t>(op), be32(image.data + ip)});
            ip += 4;
            continue;
        }
        long long a, b;
        switch (op) {
        case OP_NOOP:
            break;
        case OP_JMP:
            if (!popInt(&ip)) {
                return false;
            }
            break;
        case OP_ADD:
        case OP_SUB:
        case OP_MUL: {
            if (!popInt(&b) || !popInt(&a)) {
                return false;
            }
            long long r = op == OP_ADD ? a + b : op == OP_SUB ? a - b : a * b;
            if (r != static_cast<int32_t>(r)) {
                return false;
            }
            stack->push_back(Value{VALUE_TYPE_INT, static_cast<int32_t>(r)});
            break;
        }
        case OP_SET_GLOBAL:
            *base = static_cast<int>(stack->size());
            break;
        case OP_STORE_GLOBAL:
        case OP_FETCH_GLOBAL: {
            if (!popInt(&a)) {
                return false;
            }
            Value value{};
            if (op == OP_STORE_GLOBAL) {
                if (stack->empty()) {
                    return false;
                }
                value = stack->back();
                stack->pop_back();
            }
            long long at = *base + a;
            if (at < 0 || at >= static_cast<long long>(stack->size())) {
                return false;
            }
            if (op == OP_STORE_GLOBAL) {
                (*stack)[static_cast<size_t>(at)] = value;
            } else {
                stack->push_back((*stack)[static_cast<size_t>(at)]);
            }
            break;
        }
        case OP_POP:
            if (stack->empty()) {
                return false;
            }
            stack->pop_back();
            break;
        case OP_DUP:
            if (stack->empty()) {
                return false;
            }
            stack->push_back(stack->back());
            break;
        case OP_EXIT_PROG:
            return true;
        default:
            return false;
        }
    }
    return false;
}

void checkInit(Program* program, const std::vector<Value>& stack, int base)
{
    interpret(program, -1);
    if ((program->flags & (PROGRAM_FLAG_EXITED | PROGRAM_FLAG_ERROR)) != PROGRAM_FLAG_EXITED) {
        fail("init did not end", program->flags);
    }
    if (program->basePointer != base || program->stack.count != static_cast<int>(stack.size())) {
        fail("init stack", program->stack.count, static_cast<long long>(stack.size()));
    }
    for (size_t i = 0; i < stack.size(); i++) {
        const ProgramValue& value = program->stack.values[i];
        if (value.opcode != stack[i].tag || value.integerValue != stack[i].payload) {
            fail("init value", static_cast<long long>(i), value.integerValue);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (start(), true);
    (void)started;
    if (size > (1u << 20)) {
        return 0;
    }

    Image image{data, static_cast<long long>(size)};
    bool whole = image.read();
    Program* program = allocateProgramFromMemory("fuzz.int", data, (int)size);
    if ((program != nullptr) != whole) {
        fail(whole ? "program refused" : "damaged program loaded", static_cast<long long>(size));
    }
    if (program == nullptr) {
        return 0;
    }
    checkTables(program, image, size);
    std::vector<Value> stack;
    int base;
    bool predicted = predictInit(image, &stack, &base);
    runProgram(program);
    if (predicted) {
        checkInit(program, stack, base);
    }
    for (int i = 0; i < 8; i++) {
        now += 700;
        updatePrograms();
    }
    for (int index = 0; index < 8; index++) {
        if (!interpretIsProgram(program) || index >= program->procedureCount) {
            break;
        }
        executeProc(program, index);
        updatePrograms();
        if (interpretIsProgram(program)) {
            executeProcedure(program, index);
        }
    }
    clearPrograms();
    exportClearAllVariables();
    return 0;
}
