// Associative-array files. The target reads the input itself (four big-endian header words, then each entry's
// length byte, its key of at most that many bytes ending early after a line feed, and its value) and decides
// whether a table without a value reader and one with a 16-byte reader must take it. The file-order load must
// give every key (to its first NUL), value, the count, capacity and value size; sorting must give the keys in
// case-blind order, stable, with the positions they came from, and refuse keys equal but for case. The sorted
// load must take exactly the files that pass both, find each key under other letter case, and save exactly the
// bytes the target expects; an insert and a copy must keep the order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plib/assoc/assoc.h"

using namespace drovane;

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "assoc_load_fuzz: %s\n", what);
    std::abort();
}

struct Entry {
    std::string key;
    std::vector<uint8_t> value;
};

struct File {
    int32_t count = 0;
    int32_t capacity = 0;
    uint32_t value_size = 0;
    std::vector<Entry> entries; // in file order
};

uint32_t be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void put_be32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

// True when the bytes make a table for a reader of value_size bytes (0: raw values of any size). A capacity of
// 0 or less stands for an empty table of capacity 0.
bool read_file(const uint8_t* data, size_t size, uint32_t reader_size, File& file)
{
    if (size < 16) {
        return false;
    }
    file.count = static_cast<int32_t>(be32(data));
    file.capacity = static_cast<int32_t>(be32(data + 4));
    file.value_size = be32(data + 8);
    if ((reader_size != 0 && file.value_size != reader_size) || file.value_size > (1u << 20)) {
        return false;
    }
    if (file.capacity <= 0) {
        file.capacity = 0;
        return file.count == 0;
    }
    if (file.count < 0 || file.count > file.capacity || int64_t(file.capacity) - file.count > (1 << 20)) {
        return false;
    }
    size_t at = 16;
    for (int32_t i = 0; i < file.count; i++) {
        if (at >= size) {
            return false;
        }
        size_t length = data[at++];
        size_t n = 0;
        while (n < length && at + n < size) {
            n++;
            if (data[at + n - 1] == '\n') {
                break;
            }
        }
        if (length > 0 && n == 0) {
            return false;
        }
        Entry entry;
        entry.key.assign(reinterpret_cast<const char*>(data + at), n);
        entry.key.resize(std::strlen(entry.key.c_str()));
        at += n;
        if (size - at < file.value_size) {
            return false;
        }
        entry.value.assign(data + at, data + at + file.value_size);
        at += file.value_size;
        file.entries.push_back(entry);
    }
    return true;
}

int compare_keys(const std::string& a, const std::string& b)
{
    auto fold = [](char ch) {
        unsigned char c = static_cast<unsigned char>(ch);
        return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    };
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        if (fold(a[i]) != fold(b[i])) {
            return fold(a[i]) - fold(b[i]);
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string other_case(std::string text)
{
    for (char& ch : text) {
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        } else if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return text;
}

// Positions in file order of the entries in lookup order.
std::vector<int> lookup_order(const File& file)
{
    std::vector<int> order(file.entries.size());
    for (size_t i = 0; i < order.size(); i++) {
        order[i] = static_cast<int>(i);
    }
    std::stable_sort(order.begin(), order.end(),
        [&](int a, int b) { return compare_keys(file.entries[size_t(a)].key, file.entries[size_t(b)].key) < 0; });
    return order;
}

bool has_twins(const File& file, const std::vector<int>& order)
{
    for (size_t i = 1; i < order.size(); i++) {
        if (compare_keys(file.entries[size_t(order[i - 1])].key, file.entries[size_t(order[i])].key) == 0) {
            return true;
        }
    }
    return false;
}

void compare_entry(const assoc_array& table, int index, const Entry& want, uint32_t value_size)
{
    const assoc_pair& got = table.entries[index];
    if (got.key == nullptr || want.key != got.key) {
        fail("key");
    }
    if (value_size == 0) {
        if (got.value != nullptr) {
            fail("value of a table without values");
        }
    } else if (got.value == nullptr || std::memcmp(got.value, want.value.data(), value_size) != 0) {
        fail("value");
    }
}

void compare_header(const assoc_array& table, const File& file)
{
    if (table.count != file.count) {
        fail("count");
    }
    if (table.capacity != file.capacity) {
        fail("capacity");
    }
    if (table.value_size != file.value_size) {
        fail("value size");
    }
}

FILE* file_of(const uint8_t* data, size_t size)
{
    // A stream over the bytes themselves: seekable like a file, and no file made for every input.
    if (size == 0) {
        static const uint8_t nothing = 0;
        return fmemopen(const_cast<uint8_t*>(&nothing), 0, "rb");
    }
    return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

std::vector<uint8_t> saved_bytes(assoc_array* table)
{
    FILE* out = std::tmpfile();
    if (out == nullptr) {
        return {};
    }
    if (assoc_save(out, table, 0) != 0) {
        fail("save refused");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(out)));
    std::rewind(out);
    if (std::fread(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        fail("saved file unreadable");
    }
    std::fclose(out);
    return bytes;
}

// Loads the input into a fresh table with `load`, which must take it exactly when `whole`; false (and no table to
// free) when the file or the table cannot be had at all.
bool load_table(const uint8_t* data, size_t size, const assoc_func_list* funcs, uint32_t value_size,
    int (*load)(FILE*, assoc_array*, int), bool whole, const char* what, assoc_array* table)
{
    FILE* f = file_of(data, size);
    if (f == nullptr) {
        return false;
    }
    if (assoc_init(table, 0, value_size, funcs) != 0) {
        std::fclose(f);
        return false;
    }
    if ((load(f, table, 0) == 0) != whole) {
        fail((std::string(what) + (whole ? " refused a whole file" : " took a damaged file")).c_str());
    }
    std::fclose(f);
    return true;
}

void check_file_order(const uint8_t* data, size_t size, const assoc_func_list* funcs, uint32_t value_size,
    const File& file, bool readable, const std::vector<int>& order, bool twins)
{
    assoc_array table{};
    if (!load_table(data, size, funcs, value_size, assoc_load_file_order, readable, "file-order load", &table)) {
        return;
    }
    if (readable) {
        compare_header(table, file);
        for (int i = 0; i < file.count; i++) {
            compare_entry(table, i, file.entries[size_t(i)], file.value_size);
        }
        std::vector<int> got(size_t(file.count) + 1, -1);
        if ((assoc_sort(&table, got.data()) == 0) == twins) {
            fail(twins ? "sort took keys equal but for case" : "sort refused distinct keys");
        }
        for (int i = 0; i < file.count && !twins; i++) {
            if (got[size_t(i)] != order[size_t(i)]) {
                fail("sort order");
            }
            compare_entry(table, i, file.entries[size_t(order[size_t(i)])], file.value_size);
        }
    }
    assoc_free(&table);
}

void check_sorted(const uint8_t* data, size_t size, const assoc_func_list* funcs, uint32_t value_size,
    const File& file, bool whole, const std::vector<int>& order)
{
    assoc_array table{};
    if (!load_table(data, size, funcs, value_size, assoc_load, whole, "load", &table)) {
        return;
    }
    if (!whole) {
        assoc_free(&table);
        return;
    }
    compare_header(table, file);
    std::vector<uint8_t> expected;
    put_be32(expected, uint32_t(file.count));
    put_be32(expected, uint32_t(file.capacity));
    put_be32(expected, file.value_size);
    put_be32(expected, 0);
    for (int i = 0; i < file.count; i++) {
        const Entry& want = file.entries[size_t(order[size_t(i)])];
        compare_entry(table, i, want, file.value_size);
        if (assoc_search(&table, other_case(want.key).c_str()) != i) {
            fail("search under other letter case");
        }
        expected.push_back(static_cast<uint8_t>(want.key.size()));
        expected.insert(expected.end(), want.key.begin(), want.key.end());
        expected.insert(expected.end(), want.value.begin(), want.value.end());
    }
    if (saved_bytes(&table) != expected) {
        fail("saved bytes");
    }

    // A new key goes to its place in the order; one equal but for case is refused.
    int before = 0;
    bool present = false;
    for (const Entry& entry : file.entries) {
        int c = compare_keys(entry.key, "fuzz");
        before += c < 0;
        present = present || c == 0;
    }
    if ((assoc_insert(&table, "fuzz", nullptr) == 0) == present) {
        fail("insert");
    }
    if (assoc_search(&table, "FUZZ") != before) {
        fail("search after insert");
    }
    assoc_array copy{};
    if (assoc_copy(&copy, &table) == 0) {
        if (copy.count != table.count) {
            fail("copy count");
        }
        for (int i = 0; i < copy.count; i++) {
            if (std::strcmp(copy.entries[i].key, table.entries[i].key) != 0) {
                fail("copy key");
            }
        }
        assoc_free(&copy);
    }
    assoc_free(&table);
}

int read_value(FILE* stream, void* value, size_t size, int)
{
    return std::fread(value, 1, size, stream) == size ? 0 : -1;
}

void exercise(const uint8_t* data, size_t size, const assoc_func_list* funcs, uint32_t value_size)
{
    File file;
    bool readable = read_file(data, size, funcs != nullptr ? value_size : 0, file);
    std::vector<int> order = lookup_order(file);
    bool twins = has_twins(file, order);
    check_file_order(data, size, funcs, value_size, file, readable, order, twins);
    check_sorted(data, size, funcs, value_size, file, readable && !twins, order);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    exercise(data, size, nullptr, 0);
    assoc_func_list funcs{read_value, nullptr, {}};
    exercise(data, size, &funcs, 16);
    return 0;
}
