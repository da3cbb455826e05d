// Prototype lists: the first byte picks the type, the rest becomes that type's list file. Counting the lines
// gives a size the next identifiers can start from; every line asked for gives a plain file name that fits
// its buffer, and looking a prototype up through the list either fails cleanly or gives that PID's record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/world/proto.h"
#include "support/proto_fuzz_world.h"
#include "support/scratch.h"

using namespace drovane;

static const test::ScratchDir* dir = nullptr;
static const char* const* const folders = test::PROTO_FOLDERS;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    dir = &test::proto_fuzz_world_open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int type = data[0] % 6;
    std::string folder = folders[type];
    std::string list = dir->join("proto/" + folder + "/" + folder + ".lst");
    test::write_file(list, std::vector<uint8_t>(data + 1, data + size));
    proto_remove_all();
    int lines = 0;
    for (size_t i = 1; i < size; i++)
        lines += data[i] == '\n' ? 1 : 0;
    if (proto_header_load() != 0 || proto_max_id(type) != lines + 2)
        __builtin_trap();
    int last = lines + 1 < 64 ? lines + 1 : 64;
    for (int n = 0; n <= last; n++) {
        int pid = (type << 24) | n;
        char name[260];
        std::memset(name, 'x', sizeof(name));
        if (proto_list_str(pid, name) == 0) {
            size_t length = strnlen(name, sizeof(name));
            if (length == 0 || length == sizeof(name) || std::strpbrk(name, "/\\:") != nullptr
                || std::strcmp(name, "..") == 0)
                __builtin_trap();
        }
        Proto* proto = nullptr;
        if (n > 0 && proto_ptr(pid, &proto) == 0 && (proto == nullptr || proto->header.pid != pid))
            __builtin_trap();
    }
    proto_remove_all();
    // The next input starts from the list the other types keep.
    test::write_file(list, std::string("in.pro\n"));
    return 0;
}
