// Loads arbitrary bytes as a compiled script and runs it for a bounded number of instructions: its init, its
// bursts on the program list with timed and conditional procedures, and each procedure called from outside.
//
// Before it runs, the target reads the image on its own (after the start code: the procedure count and table of
// six big-endian words an entry, the identifier table and the static string table, each after its length word)
// and knows what must be refused: a table or length word that does not lie inside the image. A program it
// loads must have the same counts and lengths, every field of every procedure, the names those fields point at
// (none for an offset outside the table or a text not ended inside it), procedure look-up by name without regard
// to case finding the first, and the texts of the static strings. The target also runs the start-up code itself
// (script_model.h), every core instruction with its errors, until the code reaches a library opcode or an
// object reference: the interpreter's run must then stop where the model's does, refused for the same inputs,
// and leave the same stacks, flags, image, strings and exported names.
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
#include "script_model.h"

using namespace drovane;

namespace {

uint32_t now = 1000;
constexpr uint32_t CLOCK_STEP = 65536;

// Each read moves time on by about a minute: loops that wait for time to pass (palette fades of up to
// INT_MAX ms, timed waits) end after a bounded number of passes instead of spinning on a clock that stands still.
uint32_t fuzzClock()
{
    now += CLOCK_STEP;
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

// The state the start-up code leaves, as the model foretells it: the stacks and their bases, the flags with the
// last opcode in their high half, where the run stopped, the saved window and wait, the image with the procedure
// fields the code wrote, the dynamic string heap and the exported names.
void checkInit(Program* program, const fuzzmodel::ScriptModel& model)
{
    interpret(program, -1);
    uint32_t flags = model.flags | (model.lastOpcode << 16);
    if (program->flags != flags || (program->exited != 0) != model.finished) {
        fail("init flags", program->flags, flags);
    }
    if (program->instructionPointer != model.ip) {
        fail("init stopped at", program->instructionPointer, model.ip);
    }
    if (program->basePointer != model.gp || program->framePointer != model.fp) {
        fail("init bases", program->basePointer, model.gp);
    }
    auto sameStack = [](const ProgramStack& got, const std::vector<fuzzmodel::ScriptValue>& want, const char* what) {
        if (got.count != static_cast<int>(want.size())) {
            fail(what, got.count, static_cast<long long>(want.size()));
        }
        for (size_t i = 0; i < want.size(); i++) {
            if (got.values[i].opcode != want[i].tag || got.values[i].integerValue != want[i].payload) {
                fail(what, static_cast<long long>(i), got.values[i].integerValue);
            }
        }
    };
    sameStack(program->stack, model.stack, "init stack");
    sameStack(program->returnStack, model.returns, "init return stack");
    if (program->windowId != model.window) {
        fail("init window", program->windowId, model.window);
    }
    if ((program->checkWaitFunc == checkWait) != model.waitClock
        || (program->checkWaitFunc != nullptr && program->checkWaitFunc != checkWait)
        || program->waitEnd != model.waitEnd) {
        fail("init wait", program->waitEnd, model.waitEnd);
    }
    if (std::memcmp(program->data, model.image.data(), model.image.size()) != 0) {
        fail("init procedure fields");
    }
    long long heap = static_cast<long long>(model.heap.size());
    if ((program->dynamicStrings == nullptr ? 0 : program->dynamicStringsCapacity) != heap
        || (heap > 0 && std::memcmp(program->dynamicStrings, model.heap.data(), model.heap.size()) != 0)) {
        fail("init strings", program->dynamicStringsCapacity, heap);
    }
    for (const fuzzmodel::ScriptModel::Variable& var : model.variables) {
        if (var.name.empty()) {
            continue;
        }
        ProgramValue value{};
        if (exportVariableSlot(var.name.c_str()) != model.findVariable(var.name)
            || exportFetchVariable(nullptr, var.name.c_str(), &value) != 0 || value.opcode != var.value.tag
            || value.integerValue != var.value.payload) {
            fail("exported variable", exportVariableSlot(var.name.c_str()), model.findVariable(var.name));
        }
    }
    for (const fuzzmodel::ScriptModel::Procedure& proc : model.procedures) {
        if (!proc.used) {
            continue;
        }
        int at = model.findProcedure(proc.name);
        int address = 0;
        int args = 0;
        if (exportFindProcedure(proc.name.c_str(), &address, &args) != program
            || address != model.procedures[at].address || args != model.procedures[at].argCount) {
            fail("exported procedure", address, model.procedures[at].address);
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
    fuzzmodel::ScriptModel model(data, size, image.count, image.ids, image.idsLength, image.strings,
        image.stringsLength, now, CLOCK_STEP, "fuzz.int");
    // The interpreter stops a run after 5000 passes; the model foretells shorter ones.
    bool foreseen = model.run(4000);
    runProgram(program);
    if (foreseen) {
        checkInit(program, model);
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
