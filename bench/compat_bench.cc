// Opening a file three directories deep through compat_fopen, spelled exactly as on disk and in the wrong
// letter case, against a plain fopen of the exact spelling. Every side must open the same file.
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
            const std::string name = std::string("F").append(std::to_string(i));
            write_file(dir.join("Data/Art/Critters/" + name + ".frm"), name);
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

// The contents of an opened file, or "(none)"; the file is closed.
std::string contents(FILE* f)
{
    if (f == nullptr) {
        return "(none)";
    }
    char text[16] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    return std::string(text, n);
}

bool all_open_the_same_file()
{
    const Tree& t = tree();
    const std::string expected = contents(std::fopen(t.exact.c_str(), "rb"));
    return expected == "F999" && contents(compat_fopen(t.exact.c_str(), "rb")) == expected
        && contents(compat_fopen(t.folded.c_str(), "rb")) == expected;
}

void time_open(benchmark::State& state, FILE* (*open)(const char*, const char*), const std::string& path)
{
    if (!all_open_the_same_file()) {
        state.SkipWithError("files differ");
        return;
    }
    for (auto _ : state) {
        FILE* f = open(path.c_str(), "rb");
        benchmark::DoNotOptimize(f);
        if (f != nullptr) {
            std::fclose(f);
        }
    }
}

FILE* plain_fopen(const char* path, const char* mode)
{
    return std::fopen(path, mode);
}

} // namespace

static void BM_CompatFopenResolved(benchmark::State& state)
{
    time_open(state, compat_fopen, tree().folded);
}
BENCHMARK(BM_CompatFopenResolved);

static void BM_CompatFopenExact(benchmark::State& state)
{
    time_open(state, compat_fopen, tree().exact);
}
BENCHMARK(BM_CompatFopenExact);

static void BM_PlainFopenExact(benchmark::State& state)
{
    time_open(state, plain_fopen, tree().exact);
}
BENCHMARK(BM_PlainFopenExact);
