// proto_ptr with 500 prototypes cached (a linear walk of 16-pointer extents) beside
// std::unordered_map::find of the same PIDs to the same records.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/world/proto.h"
#include "plib/db/db.h"
#include "support/proto_writer.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Setup writes 500 prototype files and the list that names them into a scratch directory, opens
// that directory as the database, and keeps the pointer proto_ptr gives for each PID. Both
// benchmarks reach it through setup(), so they look up the same records, and the first compares
// the pointers before it times anything.
constexpr int kProtos = 500;

struct Setup {
    ScratchDir dir;
    std::unordered_map<int, Proto*> map;
    Setup()
    {
        std::string list;
        for (int i = 1; i <= kProtos; i++) {
            char text[32];
            std::snprintf(text, sizeof(text), "i%d.pro", i);
            std::string name = text;
            list += name + "\n";
            write_file(dir.join("proto/items/" + name), proto_bytes(item_proto(i, i % 7)));
        }
        write_file(dir.join("proto/items/items.lst"), list);
        db_init(nullptr, nullptr, dir.path().c_str(), 0);
        for (int i = 1; i <= kProtos; i++) {
            Proto* proto = nullptr;
            // Asking for each PID once here means the timed loops look up prototypes that have
            // been requested before.
            proto_ptr(i, &proto);
            map[i] = proto;
        }
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

void BM_ProtoPtr(benchmark::State& state)
{
    setup();
    for (int pid = 1; pid <= kProtos; pid++) {
        Proto* proto = nullptr;
        if (proto_ptr(pid, &proto) != 0 || proto == nullptr || proto != setup().map.find(pid)->second) {
            state.SkipWithError("proto_ptr and the map disagree");
            return;
        }
    }
    int i = 0;
    for (auto _ : state) {
        Proto* proto;
        proto_ptr(1 + (i % kProtos), &proto);
        benchmark::DoNotOptimize(proto);
        // 37 shares no factor with 500, so the PIDs run 1, 38, 75 and so on, and all 500 come up
        // before one repeats.
        i += 37;
    }
}
BENCHMARK(BM_ProtoPtr);

void BM_UnorderedMapFind(benchmark::State& state)
{
    setup();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(setup().map.find(1 + (i % kProtos))->second);
        i += 37;
    }
}
BENCHMARK(BM_UnorderedMapFind);

} // namespace
