// Associative-array inserts and look-ups against std::map with a case-insensitive ordering.
#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include <strings.h>

#include "plib/assoc/assoc.h"

using namespace drovane;

namespace {

std::vector<std::string> make_keys(int n)
{
    std::vector<std::string> keys;
    unsigned int x = 12345;
    for (int i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        keys.push_back("ART\\CRITTERS\\K" + std::to_string(x % 1000003u) + "_" + std::to_string(i) + ".FRM");
    }
    return keys;
}

struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

} // namespace

static void BM_AssocInsertSearch(benchmark::State& state)
{
    std::vector<std::string> keys = make_keys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        assoc_array table;
        assoc_init(&table, 0, 16, nullptr);
        char value[16] = {};
        for (const std::string& k : keys) {
            assoc_insert(&table, k.c_str(), value);
        }
        for (const std::string& k : keys) {
            benchmark::DoNotOptimize(assoc_search(&table, k.c_str()));
        }
        assoc_free(&table);
    }
}
BENCHMARK(BM_AssocInsertSearch)->Arg(1000)->Arg(10000);

static void BM_StdMapInsertSearch(benchmark::State& state)
{
    std::vector<std::string> keys = make_keys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::map<std::string, std::array<char, 16>, NoCase> table;
        for (const std::string& k : keys) {
            table.emplace(k, std::array<char, 16>{});
        }
        for (const std::string& k : keys) {
            benchmark::DoNotOptimize(table.find(k));
        }
    }
}
BENCHMARK(BM_StdMapInsertSearch)->Arg(1000)->Arg(10000);
