// The script list "scripts.lst": the input becomes the list. Every line asked for gives a program name that
// fits its buffer, ends in ".int" and loads nothing from outside the script folder, and run information
// leaves a local variable count no map block could not hold.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/scripts/scripts.h"
#include "int/intrpret.h"
#include "platform.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

static test::ObjectWorld* world = nullptr;
static int sid = -1;
static uint32_t fuzz_ticks = 0;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    world = &test::fuzz_object_world();
    // A program that does not load shows its error with a frame's fade, which waited a frame of the real clock:
    // most of every input. A clock that moves a second each reading never waits.
    platform_set_clock([] { return fuzz_ticks += 1000; }, [](uint32_t) {});
    if (scr_new(&sid, SCRIPT_TYPE_ITEM) != 0)
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    world->master.patch("scripts/scripts.lst", std::vector<uint8_t>(data, data + size));
    int lines = 1;
    for (size_t i = 0; i < size; i++)
        lines += data[i] == '\n' ? 1 : 0;
    if (lines > 64)
        lines = 64;
    Script* script = nullptr;
    if (scr_ptr(sid, &script) != 0)
        __builtin_trap();
    for (int index = -1; index <= lines; index++) {
        char name[16];
        std::memset(name, 'x', sizeof(name));
        if (scr_index_to_name(index, name, sizeof(name)) == 0) {
            size_t length = strnlen(name, sizeof(name));
            if (length == sizeof(name))
                __builtin_trap();
            // The stem goes to the program loader, which must refuse any name that is not plain.
            std::string stem(name);
            stem = stem.substr(0, stem.rfind('.'));
            Program* program = loadProgram(stem.c_str());
            if (program != nullptr) {
                if (stem.find_first_of("/\\:.") != std::string::npos)
                    __builtin_trap();
                interpretFreeProgram(program);
            }
        }
        char shortName[4];
        if (scr_list_str(index | 0x4000000, shortName, sizeof(shortName)) == 0
            && strnlen(shortName, sizeof(shortName)) == sizeof(shortName))
            __builtin_trap();
        int flags = 0;
        script->local_vars_count = 0;
        scr_find_str_run_info(index, &flags, sid);
        if (script->local_vars_count < 0 || script->local_vars_count > 0x10000)
            __builtin_trap();
        if ((flags & ~(SCRIPT_RUN_INFO_MAP_INIT | SCRIPT_RUN_INFO_MAP_EXIT)) != 0)
            __builtin_trap();
    }
    return 0;
}
