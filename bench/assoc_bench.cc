// Associative-array inserts and look-ups against std::map with a case-insensitive ordering, the
// container a user would pick for a sorted table of names. Both are checked to hold the same keys and
// data, in the same order, and to find the same entries before either is timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <strings.h>

#include "plib/assoc/assoc.h"

using namespace drovane;

namespace {

struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

using Value = std::array<char, 16>;
using NameMap = std::map<std::string, Value, NoCase>;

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

// A distinct value per key, so that a value stored under the wrong key shows.
std::vector<Value> make_values(size_t n)
{
    std::vector<Value> values(n);
    for (size_t i = 0; i < n; i++) {
        std::string text = "v" + std::to_string(i * 7919);
        std::memcpy(values[i].data(), text.c_str(), std::min(text.size() + 1, values[i].size()));
    }
    return values;
}

void fill_assoc(assoc_array* table, const std::vector<std::string>& keys, const std::vector<Value>& values)
{
    assoc_init(table, 0, sizeof(Value), nullptr);
    for (size_t i = 0; i < keys.size(); i++) {
        assoc_insert(table, keys[i].c_str(), values[i].data());
    }
}

void fill_map(NameMap& table, const std::vector<std::string>& keys, const std::vector<Value>& values)
{
    for (size_t i = 0; i < keys.size(); i++) {
        table.emplace(keys[i], values[i]);
    }
}

std::string lower(std::string s)
{
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// Same entries in the same order with the same values, and every look-up (as stored, in another case,
// and of absent names) lands on the same entry or misses on both sides.
bool tables_agree(const std::vector<std::string>& keys, const std::vector<Value>& values)
{
    assoc_array engine;
    fill_assoc(&engine, keys, values);
    NameMap reference;
    fill_map(reference, keys, values);
    bool same = engine.count == static_cast<int>(reference.size());
    int i = 0;
    for (auto it = reference.begin(); same && it != reference.end(); ++it, ++i) {
        const assoc_pair& e = engine.entries[i];
        same = it->first == e.key && std::memcmp(e.value, it->second.data(), sizeof(Value)) == 0;
    }
    for (size_t k = 0; same && k < keys.size(); k++) {
        for (const std::string& name : {keys[k], lower(keys[k]), keys[k] + "X"}) {
            const int at = assoc_search(&engine, name.c_str());
            const auto found = reference.find(name);
            if (found == reference.end()) {
                same = same && at == -1;
            } else {
                same = same && at != -1 && found->first == engine.entries[at].key;
            }
        }
    }
    assoc_free(&engine);
    return same;
}

} // namespace

static void BM_AssocInsertSearch(benchmark::State& state)
{
    std::vector<std::string> keys = make_keys(static_cast<int>(state.range(0)));
    std::vector<Value> values = make_values(keys.size());
    if (!tables_agree(keys, values)) {
        state.SkipWithError("tables differ");
        return;
    }
    for (auto _ : state) {
        assoc_array table;
        fill_assoc(&table, keys, values);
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
    std::vector<Value> values = make_values(keys.size());
    if (!tables_agree(keys, values)) {
        state.SkipWithError("tables differ");
        return;
    }
    for (auto _ : state) {
        NameMap table;
        fill_map(table, keys, values);
        for (const std::string& k : keys) {
            benchmark::DoNotOptimize(table.find(k));
        }
    }
}
BENCHMARK(BM_StdMapInsertSearch)->Arg(1000)->Arg(10000);
