// Prototypes built in memory for object tests: a table of records by PID that the prototype module
// serves through its lookup seam in place of the prototype files, from program start to end.
#pragma once

#include <cstring>
#include <map>
#include <memory>

#include "game/world/object.h"
#include "game/world/proto.h"

namespace drovane::test {

struct ProtoDouble {
    std::map<int, std::unique_ptr<Proto>> records;

    ProtoDouble() { proto_set_lookup_hook(lookup); }
    ~ProtoDouble() { proto_set_lookup_hook(nullptr); }
    ProtoDouble(const ProtoDouble&) = delete;
    ProtoDouble& operator=(const ProtoDouble&) = delete;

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

    static Proto* lookup(int pid);
};

inline ProtoDouble& protos()
{
    static ProtoDouble table;
    return table;
}

inline Proto* ProtoDouble::lookup(int pid)
{
    auto& records = protos().records;
    auto it = records.find(pid);
    return it == records.end() ? nullptr : it->second.get();
}

// Installed before any test runs, as the prototype files would be.
inline ProtoDouble& proto_double_installed = protos();

} // namespace drovane::test
