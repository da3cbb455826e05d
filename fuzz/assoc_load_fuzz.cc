// Feeds arbitrary bytes to assoc_load, with and without a value reader, then exercises the loaded table.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "plib/assoc/assoc.h"

using namespace drovane;

namespace {

int read_value(FILE* stream, void* value, size_t size, int)
{
    return std::fread(value, 1, size, stream) == size ? 0 : -1;
}

void exercise(const uint8_t* data, size_t size, const assoc_func_list* funcs, size_t value_size)
{
    FILE* f = std::tmpfile();
    if (f == nullptr) {
        return;
    }
    if (size > 0) {
        std::fwrite(data, 1, size, f);
    }
    std::rewind(f);
    assoc_array table{};
    if (assoc_init(&table, 0, value_size, funcs) == 0) {
        if (assoc_load(f, &table, 0) == 0) {
            for (int i = 0; i < table.count; i++) {
                assoc_search(&table, table.entries[i].key);
            }
            assoc_insert(&table, "fuzz", nullptr);
            assoc_array copy{};
            if (assoc_copy(&copy, &table) == 0) {
                assoc_free(&copy);
            }
            FILE* out = std::tmpfile();
            if (out != nullptr) {
                assoc_save(out, &table, 0);
                std::fclose(out);
            }
        }
        assoc_free(&table);
    }
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    exercise(data, size, nullptr, 0);
    assoc_func_list funcs{read_value, nullptr, {}};
    exercise(data, size, &funcs, 16);
    return 0;
}
