// Reading a file out of an archive in each member form, beside fopen/fread of the same bytes
// lying loose on disk. Every side is checked to give the file's bytes before it is timed.
#include "plib/db/db.h"
#include "support/archive_writer.h"
#include "support/scratch.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace drovane;
using namespace drovane::test;

namespace {

// One mebibyte, 1,048,576 bytes. The read buffers, the length checks and the throughput figures
// all use it, so a change here keeps them in step.
constexpr size_t kSize = 1 << 20;

struct Setup {
    ScratchDir dir;
    // Initialised before the constructor body runs, which needs these bytes for the archive
    // members and the loose file alike.
    std::vector<uint8_t> data = text_bytes(kSize, 21);
    Setup()
    {
        // The same bytes go in under three forms, so a difference in time comes from the form and
        // not the contents. The names are upper case here and lower case in the benchmarks, so
        // opening them relies on a look-up that ignores case.
        ArchiveWriter archive;
        archive.add("MAPS\\STORED.MAP", data, MemberForm::Stored);
        archive.add("MAPS\\PACKED.MAP", data, MemberForm::Lzss);
        archive.add("MAPS\\BLOCKS.MAP", data, MemberForm::Blocks);
        archive.write(dir.join("master.dat"));
        write_file(dir.join("loose/maps/loose.map"), data);
        // Without the patch-directory hash table every look-up probes the directory first.
        unhashed = db_init(dir.join("master.dat").c_str(), nullptr, dir.join("loose").c_str(), 1);
        // The game's default configuration turns the table on before it opens its archives.
        db_enable_hash_table();
        // Must stay after the enabling call, as the other database must stay before it; otherwise
        // the two would not differ.
        hashed = db_init(dir.join("master.dat").c_str(), nullptr, dir.join("loose").c_str(), 1);
    }
    DB_DATABASE* unhashed;
    DB_DATABASE* hashed;
};

// The static is built on the first call, which each benchmark makes before its timed loop, so no
// measurement includes writing the archive.
Setup& setup()
{
    static Setup s;
    return s;
}

// Opens, reads whole and closes a file through the database; the bytes must be the loose file's.
void read_member(benchmark::State& state, const char* name, bool hashed = true)
{
    Setup& s = setup();
    // db_fopen takes only a name, so the database selected here decides where the look-up goes.
    db_select(hashed ? s.hashed : s.unhashed);
    std::vector<uint8_t> out(kSize);
    DB_FILE* check = db_fopen(name, "rb");
    // A failed open leaves the count at 0, which the length check below rejects.
    size_t got = check != nullptr ? db_fread(out.data(), 1, out.size(), check) : 0;
    db_fclose(check);
    if (got != kSize || out != s.data) {
        state.SkipWithError("contents differ");
        return;
    }
    // Opening and closing are timed along with the read, so look-up cost is part of the result.
    for (auto _ : state) {
        DB_FILE* f = db_fopen(name, "rb");
        size_t n = db_fread(out.data(), 1, out.size(), f);
        db_fclose(f);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_DbStoredMember(benchmark::State& state) { read_member(state, "maps\\stored.map"); }
void BM_DbStoredMemberUnhashed(benchmark::State& state) { read_member(state, "maps\\stored.map", false); }
void BM_DbPackedMember(benchmark::State& state) { read_member(state, "maps\\packed.map"); }
void BM_DbBlocksMember(benchmark::State& state) { read_member(state, "maps\\blocks.map"); }
// This name is not in the archive, so it can only come from the patch directory.
void BM_DbLooseFile(benchmark::State& state) { read_member(state, "maps\\loose.map"); }

// The sum cannot wrap in 32 bits: at most 255 * 1,048,576 = 267,386,880.
unsigned byte_sum(const std::vector<uint8_t>& data)
{
    unsigned sum = 0;
    for (uint8_t c : data)
        sum += c;
    return sum;
}

unsigned db_getc_sum(const char* name)
{
    DB_FILE* f = db_fopen(name, "rb");
    unsigned sum = 0;
    // The value stays an int so that a byte of 255 is distinct from the -1 that ends the loop.
    for (int c = db_fgetc(f); c != -1; c = db_fgetc(f))
        sum += static_cast<unsigned>(c);
    db_fclose(f);
    return sum;
}

unsigned host_getc_sum(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    unsigned sum = 0;
    for (int c = getc(f); c != EOF; c = getc(f))
        sum += static_cast<unsigned>(c);
    fclose(f);
    return sum;
}

// The vector's size is the read limit, so the caller must size it first; with one-byte elements
// the result is a byte count.
size_t host_fread(const std::string& path, std::vector<uint8_t>* out)
{
    FILE* f = fopen(path.c_str(), "rb");
    size_t n = fread(out->data(), 1, out->size(), f);
    fclose(f);
    return n;
}

void BM_DbFgetcBlocks(benchmark::State& state)
{
    Setup& s = setup();
    db_select(s.hashed);
    if (db_getc_sum("maps\\blocks.map") != byte_sum(s.data)) {
        state.SkipWithError("contents differ");
        return;
    }
    // One iteration is a full pass: open, 1,048,576 byte reads plus the one that returns -1, and
    // close.
    for (auto _ : state)
        benchmark::DoNotOptimize(db_getc_sum("maps\\blocks.map"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_HostFread(benchmark::State& state)
{
    Setup& s = setup();
    std::string path = s.dir.join("loose/maps/loose.map");
    std::vector<uint8_t> out(kSize);
    // The read must be the left operand, since it fills the buffer that the right one compares.
    if (host_fread(path, &out) != kSize || out != s.data) {
        state.SkipWithError("contents differ");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(host_fread(path, &out));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_HostGetc(benchmark::State& state)
{
    Setup& s = setup();
    // Built once outside the loop, so joining the path is not timed.
    std::string path = s.dir.join("loose/maps/loose.map");
    if (host_getc_sum(path) != byte_sum(s.data)) {
        state.SkipWithError("contents differ");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(host_getc_sum(path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

} // namespace

BENCHMARK(BM_DbStoredMember)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbStoredMemberUnhashed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbPackedMember)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbBlocksMember)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbLooseFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostFread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbFgetcBlocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostGetc)->Unit(benchmark::kMicrosecond);
