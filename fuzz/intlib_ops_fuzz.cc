// Runs random sequences of the script library's opcodes, each with arguments of the kinds it takes (and now and
// then another kind), in a program with a few procedures for handlers, under a run limit, with the managed
// windows up on SDL's dummy video driver. Then drives keys, the window update and the program's removal.
//
// Beyond "no crash": after each opcode the program counts its steps in a global, so the target knows which
// opcodes ran and which one failed. It keeps its own sixteen window slots through the steps that make and delete
// windows (a name is kept to 31 characters and matched without regard to case; making a window of a name takes
// that name's slot, else the first free one; a failed make leaves that slot free; deleting takes the first slot
// of the name, free ones included). A window must not be made with every slot taken, a delete must fail exactly
// when no slot has the name, a selected window must exist; after the run each slot must be in use exactly when
// the target's is, each name defined exactly when one of its slots holds it, and selecting each name must give
// the slot the target's say, showing the name as that slot kept it. The names include some about the length
// kept, so that those matched in full and those cut short meet. Deleting every name at the end must find what
// the target's slots hold, and leaves no window but one named "" behind a free slot.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform.h"
#include "int/dialog.h"
#include "int/intlib.h"
#include "int/intrpret.h"
#include "int/nevs.h"
#include "int/widget.h"
#include "int/window.h"
#include "plib/vxw/input.h"
#include "plib/vxw/vxw95.h"
#include "support/font_writer.h"
#include "support/fuzz_scratch.h"
#include "support/intlib_ops.h"
#include "support/palette_writer.h"
#include "support/pcx_writer.h"
#include "support/scratch.h"
#include "support/script_asm.h"

using namespace drovane;
using namespace drovane::test;

namespace {

uint32_t now = 1000;

// Every reading of the clock moves it on a long way, so fades and waits of any length end within a few hundred
// passes.
uint32_t fuzzClock()
{
    now += 1u << 22;
    return now;
}

void noDelay(uint32_t)
{
}

// Modal loops (the file list) end on the Escape that every background pass queues.
void queueEscape()
{
    VXW_add_input_buffer(27);
}

const char* const strings[] = {"win", "WIN2", "btn", "reg", "a,b,c", "a", "", "scene", "x.pcx", "busy.ani",
    "*.fon", "@/etc/passwd", "..\\up.pcx", "\\root.pcx", "color.pal", "font0.fon", "hand.mou",
    ("0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
     "0123456789012345678901234567890123456789"),
    // Names about the 31 characters a window keeps: one short of them, exactly them, one past them, the same
    // in other case with more past them, another last kept character, and the long name above kept whole
    // with something else past it.
    "abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwxyz01234", "abcdefghijklmnopqrstuvwxyz012345",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234tail", "abcdefghijklmnopqrstuvwxyz0123X", "0123456789012345678901234567890-"};
const int32_t ints[] = {0, 1, 2, 3, -1, -2, 5, 10, 100, 255, 256, 320, 640, 480, 1000, 1025, 0x7FFFFFFF,
    (int32_t)0x80000000, (int32_t)0xA0000000, (int32_t)0xA0000001, 8, 0x10000};

// Argument kinds in script order: i int, s string, v any value.
const char* const signatures[85] = {
    "", "", "", "i", "v", "v", "vv", "vv", "vv", "iiiiv", "iiiiv", "ii", "iivvvv", "iivvvv", "i", "vvv", "vvv", "", "",
    "i", "i", "v", // say
    "siiii", "s", "s", "siiii", "siiii", "", "vvv", "iiiivvv", "s", "s", "siiii", "s", "s", "i", "i", "ii", "v",
    "siiiii", "vii", "i", "i", "vvv", "vvv", // windows, text
    "", "s", "i", "siiii", "", "", // movies, empty slots
    "R", "si", "siiii", "sii", "v", "si", "s", "siiii", "ss", "si", "svvv", "siiii", "sii", "v", // regions, buttons
    "", "", "sii", "i", "", "si", "si", "s", "s", // mouse, events
    "ii", "i", "si", "i", "i", "i", "i", "i", // keys, sounds
    "i", "ss", "svi", // misc
};

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool more() const { return pos < size; }
    uint8_t next() { return pos < size ? data[pos++] : 0; }
};

// One opcode as emitted: its index, whether every argument has the kind asked for, the first argument's text
// when it is a string, and the label just after the opcode word.
struct Step {
    int index;
    bool kindsRight = true;
    const char* name = nullptr;
    ScriptAsm::Label end;
};

// The first argument, when it is a string, is the step's name.
void pushValue(ScriptAsm& a, Reader& in, char kind, Step* step, bool first)
{
    char asked = kind;
    uint8_t choice = in.next();
    // One value in eight is of another kind than the one asked for.
    if ((choice & 7) == 7) {
        kind = "isf"[(choice >> 3) % 3];
    } else if (kind == 'v') {
        kind = "isf"[(choice >> 3) % 3];
    }
    if (asked != 'v' && asked != kind) {
        step->kindsRight = false;
    }
    uint8_t pick = in.next();
    switch (kind) {
    case 'i':
        a.pushInt(ints[pick % (sizeof(ints) / sizeof(ints[0]))]);
        break;
    case 's': {
        const char* text = strings[pick % (sizeof(strings) / sizeof(strings[0]))];
        if (first) {
            step->name = text;
        }
        a.pushString(text);
        break;
    }
    default:
        a.pushFloat((float)(pick % 5) * 0.5f);
        break;
    }
}

Step emitOpcode(ScriptAsm& a, Reader& in)
{
    Step step;
    step.index = in.next() % 85;
    const char* signature = signatures[step.index];
    if (signature[0] == 'R') {
        int points = in.next() % 5;
        a.pushString(strings[in.next() % 4]);
        for (int i = 0; i < points * 2; i++) {
            pushValue(a, in, 'i', &step, false);
        }
        a.pushInt(points * 2 + (in.next() & 1));
    } else {
        for (const char* kind = signature; *kind != '\0'; kind++) {
            pushValue(a, in, *kind, &step, kind == signature);
        }
    }
    a.op((uint16_t)(0x804C + step.index));
    step.end = a.label();
    a.bind(step.end);
    return step;
}

[[noreturn]] void fail(const char* what, const char* name = "")
{
    std::fprintf(stderr, "intlib_ops_fuzz: %s \"%s\"\n", what, name);
    std::abort();
}

constexpr int CREATEWIN = 0x8062 - 0x804C;
constexpr int DELETEWIN = 0x8063 - 0x804C;
constexpr int SELECTWIN = 0x8064 - 0x804C;
// The step counter's values: a tag over the count, so that a value some opcode left there is not read as one.
constexpr int32_t STEP_MARK = 0x5E000000;

// The target's own window slots: a name for a slot in use, "" for a free one.
struct Slots {
    std::string names[MANAGED_WINDOW_MAX];
    bool used[MANAGED_WINDOW_MAX] = {};

    // A name as a window keeps it: its first 31 characters; case does not count when names are matched.
    static std::string kept(const char* name)
    {
        return std::string(name).substr(0, 31);
    }

    static std::string folded(const char* name)
    {
        std::string key = kept(name);
        for (char& c : key) {
            c = (char)std::tolower((unsigned char)c);
        }
        return key;
    }

    static bool same(const std::string& stored, const char* name)
    {
        return folded(stored.c_str()) == folded(name);
    }

    // The slot a window of the name goes into: the first free one, or the name's own when that comes first.
    int place(const char* name) const
    {
        for (int i = 0; i < MANAGED_WINDOW_MAX; i++) {
            if (!used[i] || same(names[i], name)) {
                return i;
            }
        }
        return -1;
    }

    // The first slot of the name, free slots (whose name is "") included.
    int find(const char* name) const
    {
        for (int i = 0; i < MANAGED_WINDOW_MAX; i++) {
            if (same(names[i], name)) {
                return i;
            }
        }
        return -1;
    }

    bool defined(const char* name) const
    {
        for (int i = 0; i < MANAGED_WINDOW_MAX; i++) {
            if (used[i] && same(names[i], name)) {
                return true;
            }
        }
        return false;
    }

    void release(int i)
    {
        used[i] = false;
        names[i].clear();
    }

    // Follows one step that ran (ok) or failed; false when what it did cannot be told.
    bool follow(const Step& step, bool ok)
    {
        if (step.index != CREATEWIN && step.index != DELETEWIN && step.index != SELECTWIN) {
            return true;
        }
        if (ok && step.name == nullptr) {
            return false;
        }
        if (!ok && !step.kindsRight) {
            // The failure may have come from an argument, before the window was touched.
            return step.index != CREATEWIN;
        }
        if (step.index == CREATEWIN) {
            int i = place(step.name);
            if (ok) {
                if (i < 0) {
                    fail("window made with every slot taken", step.name);
                }
                used[i] = true;
                names[i] = kept(step.name);
            } else if (i >= 0) {
                release(i);
            }
        } else if (step.index == DELETEWIN) {
            int i = find(step.name);
            if (ok != (i >= 0)) {
                fail(ok ? "deleted a window that was not there" : "window not deleted", step.name);
            }
            if (ok) {
                release(i);
            }
        } else if (ok && !defined(step.name)) {
            fail("selected a window that was not there", step.name);
        }
        return true;
    }
};

// Each name selects the window the target's slots give: the current one when it has the name, else the first
// slot in use that has it, else none. The window selected shows the name its slot kept, case and all.
void checkSelect(const Slots& slots)
{
    int current = windowGetID();
    for (const char* name : strings) {
        int want = -1;
        if (current >= 0 && current < MANAGED_WINDOW_MAX && slots.used[current]
            && Slots::same(slots.names[current], name)) {
            want = current;
        } else {
            for (int i = 0; i < MANAGED_WINDOW_MAX && want < 0; i++) {
                if (slots.used[i] && Slots::same(slots.names[i], name)) {
                    want = i;
                }
            }
        }
        int got = selectWindow(name);
        if (got != want) {
            fail("another window selected for", name);
        }
        if (got >= 0) {
            const char* shown = windowGetName();
            if (shown == nullptr || slots.names[got] != shown) {
                fail("the window selected keeps another name than", name);
            }
            current = got;
        }
    }
}

// Follows the steps the program ran and compares the window slots with the engine's. False, with nothing
// compared, when the run ended where the target cannot tell what the last step did.
bool checkWindows(Program* program, const std::vector<Step>& steps, ScriptAsm& a, Slots& slots)
{
    const ProgramStack& stack = program->stack;
    if (program->basePointer != 0 || stack.count < 1 || stack.values[0].opcode != VALUE_TYPE_INT
        || (stack.values[0].integerValue & ~0xFFFF) != STEP_MARK) {
        return false;
    }
    size_t done = (size_t)(stack.values[0].integerValue & 0xFFFF);
    if (done > steps.size()) {
        fail("step count");
    }
    bool error = (program->flags & PROGRAM_FLAG_ERROR) != 0;
    bool failed = error && done < steps.size() && program->instructionPointer == a.labelAddress(steps[done].end);
    bool finished = !error && (program->flags & PROGRAM_FLAG_EXITED) != 0 && done == steps.size();
    if (!failed && !finished) {
        return false;
    }
    for (size_t k = 0; k < done; k++) {
        if (!slots.follow(steps[k], true)) {
            return false;
        }
    }
    if (failed && !slots.follow(steps[done], false)) {
        return false;
    }
    for (int i = 0; i < MANAGED_WINDOW_MAX; i++) {
        if ((windowGetSpecificVXWID(i) != -1) != slots.used[i]) {
            fail("window slot in use", slots.names[i].c_str());
        }
    }
    for (const char* name : strings) {
        if ((windowGetDefined(name) != 0) != slots.defined(name)) {
            fail("window defined", name);
        }
    }
    checkSelect(slots);
    return true;
}

// A window named "" is left when a free slot comes before it, as deleting "" takes the first slot without a
// name: each free slot before it is taken for the while by a window of a name of its own.
void deleteUnnamedWindows()
{
    for (int window = 0; window < MANAGED_WINDOW_MAX; window++) {
        if (windowGetSpecificVXWID(window) == -1) {
            continue;
        }
        std::vector<std::string> fillers;
        for (int i = 0; i < window; i++) {
            if (windowGetSpecificVXWID(i) == -1) {
                fillers.push_back("filler" + std::to_string(i));
                if (createWindow(fillers.back().c_str(), 0, 0, 8, 8, 0, 0) != i) {
                    fail("filler window not made", fillers.back().c_str());
                }
            }
        }
        if (!deleteWindow("") || windowGetSpecificVXWID(window) != -1) {
            fail("window left", "");
        }
        for (const std::string& filler : fillers) {
            deleteWindow(filler.c_str());
        }
    }
}

void checkNoWindows(const char* when)
{
    for (int i = 0; i < MANAGED_WINDOW_MAX; i++) {
        if (windowGetSpecificVXWID(i) != -1) {
            fail("window left", when);
        }
    }
}

// Every picture, palette, font and cursor description the strings name, in the scratch patch directory (the
// working directory stays where libFuzzer was started, so relative corpus paths keep working). The cursor
// description names its frames with hot spots of every sort, far ones included.
bool writeFiles()
{
    const ScratchDir& dir = fuzz_dir();
    std::vector<std::pair<int, int>> widths;
    for (int c = 0; c < 256; c++) {
        widths.emplace_back(c, 6);
    }
    PcxImage picture = pcx_test_image(12, 9);
    std::vector<uint8_t> pcx = pcx_file(picture);
    return write_file(dir.join("font0.fon"), font_file(solid_font(256, 8, 0, widths)))
        && write_file(dir.join("x.pcx"), pcx) && write_file(dir.join("hand.mou"), pcx)
        && write_file(dir.join("color.pal"), color_table_file(test_palette()))
        && write_file(dir.join("busy.ani"),
            std::string("anim 3 1.0\nx.pcx 0 0\nhand.mou 11 8\nx.pcx 2147483647 -2147483648\n"));
}

void start()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!writeFiles() || !fuzz_db_open()) {
        std::abort();
    }
    platform_set_clock(fuzzClock, noDelay);
    initWindow(1, 0);
    // The dummy window never gains focus; the input loop would wait for it.
    VXW95_isActive = true;
    initInterpreter();
    interpretSetRunLimit(3000);
    add_bk_process(queueEscape);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (start(), true);
    (void)started;
    if (size > 4096) {
        return 0;
    }
    Reader in{data, size};

    checkNoWindows("before the run");
    ScriptAsm a;
    int procs[3];
    for (int i = 0; i < 3; i++) {
        procs[i] = a.procedure("p" + std::to_string(i));
    }
    a.beginInit();
    a.op(OP_SET_GLOBAL);
    a.pushInt(STEP_MARK);
    std::vector<Step> steps;
    while (in.more() && steps.size() < 64) {
        steps.push_back(emitOpcode(a, in));
        a.pushInt(STEP_MARK + (int32_t)steps.size());
        a.storeGlobal(0);
    }
    a.op(L_END_PROG);
    // Handlers: each prints and draws a little.
    for (int i = 0; i < 3; i++) {
        a.beginProc(procs[i]);
        a.pushInt(i);
        a.op(0x8072);
        a.op(0x8067);
        a.ret();
    }
    std::vector<uint8_t> bytes = a.build();
    Program* program = allocateProgramFromMemory("fuzz.int", bytes.data(), (int)bytes.size());
    if (program == nullptr) {
        return 0;
    }
    runProgram(program);
    interpret(program, -1);
    Slots slots;
    bool known = checkWindows(program, steps, a, slots);
    for (int key : {-1, 0, 1, 27, 65, 255, 256}) {
        intLibDoInput(key);
    }
    nevs_signal("reg");
    for (int pass = 0; pass < 3; pass++) {
        updatePrograms();
        updateWindows();
    }
    clearPrograms();
    quit_dialogs();
    // Every slot once at most: the empty name always finds a slot (a free one has no name). The handlers, keys and
    // updates make and delete no window, so each delete finds what the target's slots say.
    for (const char* name : strings) {
        for (int i = 0; i < 16; i++) {
            int deleted = deleteWindow(name);
            if (known) {
                int at = slots.find(name);
                if ((deleted != 0) != (at >= 0)) {
                    fail(deleted ? "deleted a window that was not there" : "window not deleted", name);
                }
                if (at >= 0) {
                    slots.release(at);
                }
            }
            if (!deleted) {
                break;
            }
        }
    }
    if (known) {
        for (int i = 0; i < MANAGED_WINDOW_MAX; i++) {
            if ((windowGetSpecificVXWID(i) != -1) != slots.used[i]) {
                fail("window slot in use after the deletes", slots.names[i].c_str());
            }
        }
    }
    deleteUnnamedWindows();
    checkNoWindows("after every name was deleted");
    soundCloseInterpret();
    return 0;
}
