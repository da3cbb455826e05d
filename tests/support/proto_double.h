// Prototypes built in memory for object tests: a table of records by PID that stands in for the
// prototype files. Include it in exactly one file of a test program; the definitions are weak, so the
// prototype module's own take their place once it is linked in.
#pragma once

#include <cstring>
#include <map>
#include <memory>

#include "game/world/object.h"
#include "game/world/proto.h"

namespace drovane::test {

struct ProtoDouble {
    std::map<int, std::unique_ptr<Proto>> records;
    int talk_calls = 0;

    Proto* add(int pid, int fid)
    {
        auto proto = std::make_unique<Proto>();
        std::memset(proto.get(), 0, sizeof(Proto));
        proto->header.pid = pid;
        proto->header.fid = fid;
        proto->header.messageId = -1;
        if (pid_type(pid) <= 3) {
            proto->item.sid = -1;
        }
        Proto* raw = proto.get();
        records[pid] = std::move(proto);
        return raw;
    }
    // Light and flags live in the same words for items, critters, scenery and walls.
    Proto* add_lit(int pid, int fid, int distance, int intensity, int flags = 0)
    {
        Proto* proto = add(pid, fid);
        if (pid_type(pid) == 5) {
            proto->misc.data.lightDistance = distance;
            proto->misc.data.lightIntensity = intensity;
            proto->misc.data.flags = flags;
        } else {
            proto->item.lightDistance = distance;
            proto->item.lightIntensity = intensity;
            proto->item.flags = flags;
        }
        return proto;
    }
    void clear() { records.clear(); }
};

inline ProtoDouble& protos()
{
    static ProtoDouble table;
    return table;
}

} // namespace drovane::test

namespace drovane {

__attribute__((weak)) int proto_ptr(int pid, Proto** out)
{
    auto& records = test::protos().records;
    auto it = records.find(pid);
    *out = it == records.end() ? nullptr : it->second.get();
    return *out == nullptr ? -1 : 0;
}

// New objects start empty; exit grids point nowhere, as the prototype module sets them.
__attribute__((weak)) int proto_update_init(Object* object)
{
    if (object == nullptr || object->pid == -1) {
        return -1;
    }
    object->inventory = Inventory{0, 0, nullptr};
    std::memset(&object->data, 0, sizeof(object->data));
    if (object->pid >= PID_EXIT_GRID_FIRST && object->pid <= PID_EXIT_GRID_LAST) {
        object->data.exitGrid.map = -1;
        object->data.exitGrid.tile = -1;
    }
    return 0;
}

// The rules' messages of prototypes: an empty list, so that using it does not bring in the prototype module.
__attribute__((weak)) MessageList proto_main_msg_file{};

__attribute__((weak)) char* proto_name(int pid)
{
    static char name[32];
    std::snprintf(name, sizeof(name), "proto %x", static_cast<unsigned>(pid));
    return name;
}

__attribute__((weak)) char* proto_description(int pid)
{
    return proto_name(pid);
}

__attribute__((weak)) int proto_action_can_talk_to(int pid)
{
    test::protos().talk_calls++;
    Proto* proto;
    if (proto_ptr(pid, &proto) == -1) {
        return 0;
    }
    return pid_type(pid) == 1 || (proto->item.extendedFlags & 0x4000) != 0 ? 1 : 0;
}

} // namespace drovane
