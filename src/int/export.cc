// Exported variables and procedures: open-addressed tables of 1013 slots with a probe step of 7.
#include "int/export.h"

#include <cctype>
#include <cstring>

#include "compat.h"
#include "int/intlib.h"
#include "int/intrpret_local.h"
#include "int/memdbg.h"

namespace drovane {

// Two fixed global tables let programs share variables and procedures by name. A name is hashed to
// a home slot and probed from there without regard to case, and each table has its own rule for
// when a search may stop. A variable owns heap copies of its exporter's name and of its string
// text, so it does not depend on the exporting program's memory. A procedure row holds a bare
// program pointer and must be emptied when that program is deleted, which initExport arranges
// through a callback. Variables have to be exported before they can be stored or fetched.
static constexpr int PROBE_STEP = 7;

struct ExternalVariable {
    char name[EXPORT_NAME_LENGTH];
    // Heap copy of the exporter's name, freed in exportClearAllVariables. Ownership is compared by
    // this text and not by a program pointer.
    char* programName;
    ProgramValue value;
    // Owned heap text while value has a string opcode, otherwise null. The integer in value
    // carries no meaning for a string.
    char* stringValue;
};

struct ExternalProcedure {
    char name[EXPORT_NAME_LENGTH];
    Program* program;
    int argumentCount;
    int address;
};

static ExternalVariable varHashTable[EXPORT_TABLE_SIZE];
static ExternalProcedure procHashTable[EXPORT_TABLE_SIZE];

unsigned int exportHashName(const char* name)
{
    // Letters are lowered because the look-ups compare without case: "AB" and "ab" must share a
    // home slot. For "ab", h is 97 after the first letter, then 9 * 97 + 98 = 971, which is also
    // the slot. Unsigned arithmetic wraps on long names, and the top three bits are folded back
    // in.
    unsigned int h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != '\0'; p++) {
        h = (h >> 29) + 9 * h + (unsigned)tolower(*p);
    }
    return h;
}

static inline int nextSlot(int index)
{
    // One subtraction is enough, as the step is smaller than the table: 1010 becomes 1017 and
    // wraps to 4. 1013 is prime, so steps of 7 visit every slot before returning home.
    index += PROBE_STEP;
    return index >= EXPORT_TABLE_SIZE ? index - EXPORT_TABLE_SIZE : index;
}

static void copyName(char* dest, const char* name)
{
    strncpy(dest, name, EXPORT_NAME_LENGTH - 1);
    // strncpy writes no terminator when the name fills all 31 characters, so it is set by hand.
    dest[EXPORT_NAME_LENGTH - 1] = '\0';
}

static ExternalVariable* findVariable(const char* name)
{
    int home = (int)(exportHashName(name) % EXPORT_TABLE_SIZE);
    int index = home;
    do {
        ExternalVariable* slot = &varHashTable[index];
        // An empty slot ends the search. This holds because variables are never removed singly, so
        // no chain gets a gap in the middle.
        if (slot->name[0] == '\0') {
            return nullptr;
        }
        if (compat_stricmp(slot->name, name) == 0) {
            return slot;
        }
        index = nextSlot(index);
    } while (index != home);
    return nullptr;
}

int exportVariableSlot(const char* name)
{
    ExternalVariable* slot = name != nullptr ? findVariable(name) : nullptr;
    return slot != nullptr ? (int)(slot - varHashTable) : -1;
}

static ExternalProcedure* findProcedure(const char* name)
{
    int home = (int)(exportHashName(name) % EXPORT_TABLE_SIZE);
    int index = home;
    do {
        ExternalProcedure* slot = &procHashTable[index];
        // An empty slot is passed over, not taken as the end: deleting a program can open gaps
        // inside a chain. A miss therefore walks all 1013 slots.
        if (slot->program != nullptr && compat_stricmp(slot->name, name) == 0) {
            return slot;
        }
        index = nextSlot(index);
    } while (index != home);
    return nullptr;
}

static void freeStringValue(ExternalVariable* slot)
{
    // Looks at the opcode still in the slot, so callers must run this before they overwrite value;
    // otherwise the old text would leak.
    if (valueIsString(slot->value.opcode) && slot->stringValue != nullptr) {
        myfree(slot->stringValue, __FILE__, __LINE__);
    }
    slot->stringValue = nullptr;
}

int exportExportVariable(Program* program, const char* name)
{
    ExternalVariable* slot = findVariable(name);
    if (slot != nullptr) {
        // A program of the same name may export again, which resets the variable to integer 0.
        // Another program's export is refused and leaves the value alone.
        if (compat_stricmp(slot->programName, program->name) != 0) {
            return 1;
        }
        freeStringValue(slot);
        slot->value = makeValue(VALUE_TYPE_INT, 0);
        return 0;
    }

    int home = (int)(exportHashName(name) % EXPORT_TABLE_SIZE);
    int index = home;
    // The name is known to be absent here, so the first empty slot on its chain can take it.
    do {
        slot = &varHashTable[index];
        if (slot->name[0] == '\0') {
            copyName(slot->name, name);
            slot->programName = mystrdup(program->name, __FILE__, __LINE__);
            slot->value = makeValue(VALUE_TYPE_INT, 0);
            slot->stringValue = nullptr;
            return 0;
        }
        index = nextSlot(index);
    } while (index != home);
    return 1;
}

int exportStoreVariable(Program* program, const char* name, ProgramValue value)
{
    ExternalVariable* slot = findVariable(name);
    if (slot == nullptr) {
        return 1;
    }
    if (valueIsString(value.opcode)) {
        const char* text = program != nullptr ? interpretGetString(program, value.opcode, value.integerValue) : "";
        // Copied before the old text goes: the value may be the one this slot handed out.
        char* copy = mystrdup(text != nullptr ? text : "", __FILE__, __LINE__);
        freeStringValue(slot);
        slot->stringValue = copy;
        slot->value = makeValue(VALUE_TYPE_DYNAMIC_STRING, 0);
        return 0;
    }
    // The old text goes first, while the slot's opcode still tells that there is one.
    freeStringValue(slot);
    slot->value = value;
    return 0;
}

int exportFetchVariable(Program* program, const char* name, ProgramValue* value)
{
    ExternalVariable* slot = findVariable(name);
    if (slot == nullptr) {
        return 1;
    }
    // The stored text is added to the fetching program's own strings, since a string value has
    // meaning only within one program.
    if (valueIsString(slot->value.opcode)) {
        *value = makeValue(VALUE_TYPE_DYNAMIC_STRING, interpretAddString(program, slot->stringValue));
    } else {
        *value = slot->value;
    }
    return 0;
}

void exportClearAllVariables()
{
    // All names go in one pass, which keeps the rule that findVariable may stop at an empty slot.
    for (ExternalVariable& slot : varHashTable) {
        if (slot.name[0] != '\0') {
            freeStringValue(&slot);
            if (slot.programName != nullptr) {
                myfree(slot.programName, __FILE__, __LINE__);
                slot.programName = nullptr;
            }
            slot.name[0] = '\0';
            slot.value.opcode = 0;
        }
    }
}

int exportExportProcedure(Program* program, const char* name, int address, int argumentCount)
{
    ExternalProcedure* slot = findProcedure(name);
    if (slot != nullptr) {
        // Procedures are owned by program pointer, unlike variables. The same program may export
        // again to change the address and argument count.
        if (slot->program != program) {
            return 1;
        }
        slot->address = address;
        slot->argumentCount = argumentCount;
        return 0;
    }

    int home = (int)(exportHashName(name) % EXPORT_TABLE_SIZE);
    int index = home;
    do {
        slot = &procHashTable[index];
        // This also reuses slots freed by exportRemoveProgramReferences; findProcedure has already
        // searched the whole table for a duplicate.
        if (slot->name[0] == '\0') {
            copyName(slot->name, name);
            slot->program = program;
            slot->argumentCount = argumentCount;
            slot->address = address;
            return 0;
        }
        index = nextSlot(index);
    } while (index != home);
    return 1;
}

Program* exportFindProcedure(const char* name, int* address, int* argumentCount)
{
    ExternalProcedure* slot = findProcedure(name);
    // On a miss the two outputs are left unwritten, so callers must test the result before using
    // them.
    if (slot == nullptr) {
        return nullptr;
    }
    *address = slot->address;
    *argumentCount = slot->argumentCount;
    return slot->program;
}

void exportRemoveProgramReferences(Program* program)
{
    for (ExternalProcedure& slot : procHashTable) {
        if (slot.program == program) {
            // Both fields are cleared: the empty name lets an export reuse the slot, and the null
            // program makes findProcedure skip it.
            slot.name[0] = '\0';
            slot.program = nullptr;
        }
    }
}

void initExport()
{
    // Without this hook, rows would keep pointers to deleted programs, and exportFindProcedure
    // could hand one out.
    interpretRegisterProgramDeleteCallback(exportRemoveProgramReferences);
}

void exportClose()
{
    // The slots are emptied as well, so that a later clear or close does not free the copies again.
    exportClearAllVariables();
}

} // namespace drovane
