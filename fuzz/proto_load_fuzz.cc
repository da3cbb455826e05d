// Prototype files: the first byte picks the type, the rest is the file. A load either fails and
// leaves nothing cached, or gives a record of that PID whose members and new-object words can be read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "support/proto_fuzz_world.h"
#include "support/scratch.h"

using namespace drovane;

static test::ScratchDir* dir = nullptr;
static const char* const* const folders = test::PROTO_FOLDERS;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    dir = test::proto_fuzz_world_open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int type = data[0] % 6;
    std::string folder = folders[type];
    test::write_file(dir->join("proto/" + folder + "/in.pro"), std::vector<uint8_t>(data + 1, data + size));
    proto_remove_all();
    int pid = (type << 24) | 1;
    Proto* proto = nullptr;
    if (proto_ptr(pid, &proto) != 0) {
        if (proto != nullptr || protolists[type].head != nullptr)
            __builtin_trap();
        return 0;
    }
    if (proto == nullptr || proto->header.pid != pid)
        __builtin_trap();
    for (int member = 0; member < 18; member++) {
        ProtoDataMemberValue value;
        value.integerValue = 0;
        if (proto_data_member(pid, member, &value) == 2 && value.stringValue == nullptr)
            __builtin_trap();
    }
    proto_name(pid);
    proto_description(pid);
    proto_action_can_use(pid);
    proto_action_can_use_on(pid);
    proto_action_can_pickup(pid);
    proto_action_can_talk_to(pid);
    Object obj;
    std::memset(&obj, 0, sizeof(obj));
    obj.pid = pid;
    proto_update_init(&obj);
    return 0;
}
