// Reading a file out of an archive in each member form, beside fopen/fread of the same bytes
// lying loose on disk.
#include "plib/db/db.h"
#include "support/archive_writer.h"
#include "support/scratch.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr size_t kSize = 1 << 20;

struct Setup {
    ScratchDir dir;
    std::vector<uint8_t> data = text_bytes(kSize, 21);
    Setup()
    {
        ArchiveWriter archive;
        archive.add("MAPS\\STORED.MAP", data, MemberForm::Stored);
        archive.add("MAPS\\PACKED.MAP", data, MemberForm::Lzss);
        archive.add("MAPS\\BLOCKS.MAP", data, MemberForm::Blocks);
        archive.write(dir.join("master.dat"));
        write_file(dir.join("loose/maps/loose.map"), data);
        db_init(dir.join("master.dat").c_str(), nullptr, dir.join("loose").c_str(), 1);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

void read_member(benchmark::State& state, const char* name)
{
    Setup& s = setup();
    std::vector<uint8_t> out(kSize);
    for (auto _ : state) {
        DB_FILE* f = db_fopen(name, "rb");
        size_t n = db_fread(out.data(), 1, out.size(), f);
        db_fclose(f);
        benchmark::DoNotOptimize(n);
    }
    if (out != s.data)
        state.SkipWithError("contents differ");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_DbStoredMember(benchmark::State& state) { read_member(state, "maps\\stored.map"); }
void BM_DbPackedMember(benchmark::State& state) { read_member(state, "maps\\packed.map"); }
void BM_DbBlocksMember(benchmark::State& state) { read_member(state, "maps\\blocks.map"); }
void BM_DbLooseFile(benchmark::State& state) { read_member(state, "maps\\loose.map"); }

void BM_DbFgetcBlocks(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        DB_FILE* f = db_fopen("maps\\blocks.map", "rb");
        unsigned sum = 0;
        for (int c = db_fgetc(f); c != -1; c = db_fgetc(f))
            sum += static_cast<unsigned>(c);
        db_fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_HostFread(benchmark::State& state)
{
    Setup& s = setup();
    std::string path = s.dir.join("loose/maps/loose.map");
    std::vector<uint8_t> out(kSize);
    for (auto _ : state) {
        FILE* f = fopen(path.c_str(), "rb");
        size_t n = fread(out.data(), 1, out.size(), f);
        fclose(f);
        benchmark::DoNotOptimize(n);
    }
    if (out != s.data)
        state.SkipWithError("contents differ");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_HostGetc(benchmark::State& state)
{
    Setup& s = setup();
    std::string path = s.dir.join("loose/maps/loose.map");
    for (auto _ : state) {
        FILE* f = fopen(path.c_str(), "rb");
        unsigned sum = 0;
        for (int c = getc(f); c != EOF; c = getc(f))
            sum += static_cast<unsigned>(c);
        fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

} // namespace

BENCHMARK(BM_DbStoredMember)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbPackedMember)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbBlocksMember)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbLooseFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostFread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbFgetcBlocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostGetc)->Unit(benchmark::kMicrosecond);
