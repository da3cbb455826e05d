// The reader of game and map variable files (".GAM"), with the map section's tag and without one, into an
// array that already holds values. The target reads the bytes on its own as the reader's line reads deliver
// them (pieces of at most 257 bytes ending at a line break; a line that does not end within its piece loses
// its rest), finds the section line by its first 16 characters, skips empty lines and "//" comments, cuts
// each line at its ';' and takes the number after the first '=' (0 without one, beyond the int range clamped).
// The array must then hold exactly those values, in order, the old ones gone.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/shell/game.h"
#include "plib/vxw/memory.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

namespace {

constexpr size_t PIECE = 257;

// The input's line reads: each piece as the C string the reader then sees (cut at a NUL byte).
struct Lines {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool piece(std::string& out)
    {
        if (at >= size)
            return false;
        size_t start = at;
        while (at < size && at - start < PIECE) {
            if (data[at++] == '\n')
                break;
        }
        out.assign(reinterpret_cast<const char*>(data + start), at - start);
        out.resize(std::strlen(out.c_str()));
        return true;
    }

    bool line(std::string& out)
    {
        if (!piece(out))
            return false;
        if (out.find('\n') == std::string::npos) {
            std::string rest;
            while (piece(rest) && rest.find('\n') == std::string::npos) {
            }
        }
        return true;
    }
};

// The decimal number as the C library reads one: leading white space, a sign, digits; clamped to int.
int number_after_equals(const std::string& line)
{
    size_t at = line.find('=');
    if (at == std::string::npos)
        return 0;
    at++;
    while (at < line.size() && (line[at] == ' ' || (line[at] >= '\t' && line[at] <= '\r')))
        at++;
    bool negative = false;
    if (at < line.size() && (line[at] == '+' || line[at] == '-')) {
        negative = line[at] == '-';
        at++;
    }
    long long value = 0;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; at++) {
        value = value * 10 + (line[at] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    value = negative ? -value : value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::vector<int> expected_values(const uint8_t* data, size_t size, const char* tag)
{
    Lines lines{data, size};
    std::string line;
    if (tag != nullptr) {
        while (lines.line(line) && std::strncmp(line.c_str(), tag, 16) != 0) {
        }
    }
    std::vector<int> values;
    while (lines.line(line)) {
        if (!line.empty() && (line[0] == '\n' || line.compare(0, 2, "//") == 0))
            continue;
        size_t semicolon = line.find(';');
        if (semicolon != std::string::npos)
            line.resize(semicolon);
        values.push_back(number_after_equals(line));
    }
    return values;
}

void fail(const char* what, const char* tag)
{
    std::fprintf(stderr, "map_vars_fuzz: %s (tag %s)\n", what, tag != nullptr ? tag : "none");
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = test::fuzz_db_open();
    if (!ready || !test::fuzz_write_input("maps/fuzz.GAM", data, size)) {
        return 0;
    }
    for (const char* tag : { "MAP_GLOBAL_VARS:", static_cast<const char*>(nullptr) }) {
        int count = 2;
        int* values = static_cast<int*>(mem_malloc(sizeof(int) * 2));
        if (values == nullptr) {
            return 0;
        }
        values[0] = values[1] = 7;
        if (game_load_info_vars("maps\\fuzz.GAM", tag, &count, &values) != 0)
            fail("the file was not read", tag);
        std::vector<int> want = expected_values(data, size, tag);
        if (count != static_cast<int>(want.size()))
            fail("another number of values", tag);
        for (int i = 0; i < count; i++) {
            if (values[i] != want[static_cast<size_t>(i)]) {
                std::fprintf(stderr, "value %d: want %d, got %d\n", i, want[static_cast<size_t>(i)], values[i]);
                fail("a value differs", tag);
            }
        }
        mem_free(values);
    }
    return 0;
}
