// Opening a file three directories deep through case resolution, against a plain open of the exact spelling.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "compat.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

struct Tree {
    ScratchDir dir;
    std::string exact;
    std::string folded;
    Tree()
    {
        for (int i = 0; i < 1000; i++) {
            write_file(dir.join("Data/Art/Critters/F" + std::to_string(i) + ".frm"), std::string("x"));
        }
        exact = dir.join("Data/Art/Critters/F999.frm");
        folded = dir.path() + "\\DATA\\art\\CRITTERS\\f999.FRM";
    }
};

Tree& tree()
{
    // Destroyed at exit, which removes the scratch tree.
    static Tree t;
    return t;
}

} // namespace

static void BM_CompatFopenResolved(benchmark::State& state)
{
    const std::string& path = tree().folded;
    for (auto _ : state) {
        FILE* f = compat_fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(f);
        if (f != nullptr) {
            std::fclose(f);
        }
    }
}
BENCHMARK(BM_CompatFopenResolved);

static void BM_PlainFopenExact(benchmark::State& state)
{
    const std::string& path = tree().exact;
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(f);
        if (f != nullptr) {
            std::fclose(f);
        }
    }
}
BENCHMARK(BM_PlainFopenExact);
