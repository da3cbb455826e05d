// Runs random sequences of the script library's opcodes, each with arguments of the kinds it takes (and now and
// then another kind), in a program with a few procedures for handlers, under a run limit, with the managed
// windows up on SDL's dummy video driver. Then drives keys, the window update and the program's removal.
#include <cstddef>
#include <cstdint>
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
     "0123456789012345678901234567890123456789")};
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

void pushValue(ScriptAsm& a, Reader& in, char kind)
{
    uint8_t choice = in.next();
    // One value in eight is of another kind than the one asked for.
    if ((choice & 7) == 7) {
        kind = "isf"[(choice >> 3) % 3];
    } else if (kind == 'v') {
        kind = "isf"[(choice >> 3) % 3];
    }
    uint8_t pick = in.next();
    switch (kind) {
    case 'i':
        a.pushInt(ints[pick % (sizeof(ints) / sizeof(ints[0]))]);
        break;
    case 's':
        a.pushString(strings[pick % (sizeof(strings) / sizeof(strings[0]))]);
        break;
    default:
        a.pushFloat((float)(pick % 5) * 0.5f);
        break;
    }
}

void emitOpcode(ScriptAsm& a, Reader& in)
{
    int index = in.next() % 85;
    const char* signature = signatures[index];
    if (signature[0] == 'R') {
        int points = in.next() % 5;
        a.pushString(strings[in.next() % 4]);
        for (int i = 0; i < points * 2; i++) {
            pushValue(a, in, 'i');
        }
        a.pushInt(points * 2 + (in.next() & 1));
    } else {
        for (const char* kind = signature; *kind != '\0'; kind++) {
            pushValue(a, in, *kind);
        }
    }
    a.op((uint16_t)(0x804C + index));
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

    ScriptAsm a;
    int procs[3];
    for (int i = 0; i < 3; i++) {
        procs[i] = a.procedure("p" + std::to_string(i));
    }
    a.beginInit();
    int count = 0;
    while (in.more() && count < 64) {
        emitOpcode(a, in);
        count++;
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
    // Every slot once at most: the empty name always finds a slot (a free one has no name).
    for (const char* name : strings) {
        for (int i = 0; i < 16 && deleteWindow(name); i++) {
        }
    }
    soundCloseInterpret();
    return 0;
}
