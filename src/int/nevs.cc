// Named events: a 40-entry table of counted signals.
#include "int/nevs.h"

#include <cstdlib>
#include <cstring>

#include "compat.h"
#include "platform.h"
#include "int/intlib.h"
#include "int/memdbg.h"
#include "plib/vxw/debug.h"

namespace drovane {

// One slot of the table, free when used is 0. A slot fires either handler or procedure proc of
// program; hits counts the signals still to be delivered, and busy is set while the event runs.
struct Nevs {
    unsigned char used;
    char name[NEVS_NAME_LENGTH];
    Program* program;
    int proc;
    int type;
    int hits;
    unsigned char busy;
    NevsHandler handler;
};

static Nevs* nevs = nullptr;
// Lets nevs_update return without a scan when nothing is pending. Clearing an event does not lower
// it, so it can be too high; the next scan corrects that.
static unsigned int anyhits = 0;

// Must run before events are added, cleared or signalled, as those end the program without a
// table. Further calls do nothing.
void nevs_initonce()
{
    if (nevs != nullptr) {
        return;
    }
    // Registered with the table only: a callback registered on every call would run once per call.
    interpretRegisterProgramDeleteCallback(nevs_removeprogramreferences);
    nevs = static_cast<Nevs*>(calloc(NEVS_COUNT, sizeof(Nevs)));
    if (nevs == nullptr) {
        debug_printf("nevs_initonce(): out of memory");
        platform_exit(99);
        return;
    }
    anyhits = 0;
}

void nevs_close()
{
    if (nevs != nullptr) {
        free(nevs);
        nevs = nullptr;
    }
    anyhits = 0;
}

[[noreturn]] static void notInitialised()
{
    debug_printf("nevs_find(): nevs_initonce() not called!");
    platform_exit(99);
    // A test's end that returns cannot resume here.
    std::abort();
}

// Names are compared without regard to case, so "Door" and "door" are the same event.
static Nevs* nevs_find(const char* name)
{
    if (nevs == nullptr) {
        notInitialised();
    }
    for (int index = 0; index < NEVS_COUNT; index++) {
        Nevs* entry = &nevs[index];
        if (entry->used && compat_stricmp(entry->name, name) == 0) {
            return entry;
        }
    }
    return nullptr;
}

// Procedure index 0 counts as no procedure.
static bool canFire(const Nevs* entry)
{
    return entry->handler != nullptr || (entry->program != nullptr && entry->proc != 0);
}

// The entry to (re)register a name in, or null when the table is full or the name too long.
static Nevs* entryFor(const char* name)
{
    if (nevs == nullptr) {
        notInitialised();
    }
    // The callers copy the name with strcpy, so its terminator must fit too.
    if (strlen(name) >= NEVS_NAME_LENGTH) {
        return nullptr;
    }
    Nevs* entry = nevs_find(name);
    if (entry != nullptr) {
        return entry;
    }
    for (int index = 0; index < NEVS_COUNT; index++) {
        if (!nevs[index].used) {
            entry = &nevs[index];
            memset(entry, 0, sizeof(*entry));
            return entry;
        }
    }
    return nullptr;
}

// Registering an existing name replaces its target and type but keeps its pending hits, which then
// go to the new target.
int nevs_addevent(const char* name, Program* program, int procedureIndex, int type)
{
    Nevs* entry = entryFor(name);
    if (entry == nullptr) {
        return 1;
    }
    entry->used = 1;
    strcpy(entry->name, name);
    entry->program = program;
    entry->proc = procedureIndex;
    entry->type = type;
    // Must be null, since nevs_update prefers a handler to the procedure.
    entry->handler = nullptr;
    return 0;
}

int nevs_addCevent(const char* name, NevsHandler handler, int type)
{
    debug_printf("nevs_addCevent( '%s', %p);\n", name, reinterpret_cast<void*>(handler));
    Nevs* entry = entryFor(name);
    if (entry == nullptr) {
        return 1;
    }
    entry->used = 1;
    strcpy(entry->name, name);
    entry->program = nullptr;
    entry->proc = 0;
    entry->type = type;
    entry->handler = handler;
    return 0;
}

int nevs_clearevent(const char* name)
{
    debug_printf("nevs_clearevent( '%s');\n", name);
    Nevs* entry = nevs_find(name);
    if (entry == nullptr) {
        return 1;
    }
    memset(entry, 0, sizeof(*entry));
    return 0;
}

// Only counts the signal; nevs_update delivers it later. An event cannot signal itself while it
// runs, because busy refuses it.
int nevs_signal(const char* name)
{
    debug_printf("nevs_signal( '%s');\n", name);
    Nevs* entry = nevs_find(name);
    if (entry == nullptr) {
        return 1;
    }
    debug_printf("nep: %p,  used = %u, prog = %p, proc = %d", static_cast<void*>(entry), (unsigned)entry->used,
        static_cast<void*>(entry->program), entry->proc);
    if (!canFire(entry) || entry->busy) {
        return 1;
    }
    entry->hits++;
    anyhits++;
    return 0;
}

// Fires each pending event at most once per call. With 3 hits it fires now, and the remaining 2 go
// into anyhits for later updates.
void nevs_update()
{
    if (nevs == nullptr || anyhits == 0) {
        return;
    }
    debug_printf("nevs_update(): we have anyhits = %u\n", anyhits);
    // Reset before the loop, so that signals raised by handlers are kept for the next update.
    anyhits = 0;
    for (int index = 0; index < NEVS_COUNT; index++) {
        Nevs* entry = &nevs[index];
        if (!entry->used || !canFire(entry) || entry->busy || entry->hits <= 0) {
            continue;
        }
        entry->busy = 1;
        entry->hits--;
        anyhits += (unsigned)entry->hits;
        if (entry->handler != nullptr) {
            entry->handler(entry->name);
        } else {
            executeProc(entry->program, entry->proc);
        }
        // The handler may have closed the table or cleared or reused this entry.
        if (nevs == nullptr) {
            return;
        }
        entry->busy = 0;
        // A one-shot event gives up its slot after firing, along with any hits left. The type is
        // read after the call, so a handler that registers its own name again as repeating keeps
        // the slot.
        if (entry->type == 0) {
            memset(entry, 0, sizeof(*entry));
        }
    }
}

// Run by the interpreter when a program is deleted, so that no event later calls into it.
void nevs_removeprogramreferences(Program* program)
{
    if (nevs == nullptr) {
        return;
    }
    for (int index = 0; index < NEVS_COUNT; index++) {
        if (nevs[index].used && nevs[index].program == program) {
            memset(&nevs[index], 0, sizeof(Nevs));
        }
    }
}

} // namespace drovane
