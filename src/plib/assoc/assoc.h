// Associative arrays: tables of entries sorted by a case-insensitive key, each with a value of one fixed size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace drovane {

constexpr uint32_t ASSOC_MAGIC = 0xFEBAFEBA;

// Reads or writes one value of value_size bytes; 0 for success. The flags word comes from assoc_load/assoc_save.
using assoc_load_func = int (*)(FILE* stream, void* value, size_t value_size, int flags);
using assoc_save_func = int (*)(FILE* stream, void* value, size_t value_size, int flags);

struct assoc_func_list {
    assoc_load_func load_func;
    assoc_save_func save_func;
    // Unused; kept zero.
    void* reserved[3];
};

struct assoc_pair {
    char* key;
    // Null when inserted without a value or when the value size is 0.
    void* value;
};

struct assoc_array {
    uint32_t magic;
    int32_t count;
    int32_t capacity;
    uint32_t value_size;
    assoc_func_list funcs;
    assoc_pair* entries;
};

using AssocMallocFunc = void* (*)(size_t size);
using AssocReallocFunc = void* (*)(void* ptr, size_t size);
using AssocFreeFunc = void (*)(void* ptr);

// All operations give 0 for success and -1 for failure; every one but assoc_init and
// assoc_register_mem refuses a table without its magic.
int assoc_init(assoc_array* table, int capacity, size_t value_size, const assoc_func_list* funcs);
int assoc_resize(assoc_array* table, int capacity);
int assoc_free(assoc_array* table);
// Index of the entry whose key equals key without regard to case, or -1.
int assoc_search(assoc_array* table, const char* key);
int assoc_insert(assoc_array* table, const char* key, const void* value);
int assoc_delete(assoc_array* table, const char* key);
// Initialises dst (which must not hold a table) as an independent copy of src.
int assoc_copy(assoc_array* dst, assoc_array* src);
// Replaces the table's contents with the file's; the function list is kept. After a failure the
// table only needs assoc_free. Files written by other tools may hold their keys in another order (folded to
// upper case, say): the entries are put in lookup order. Two keys equal but for case fail the load.
int assoc_load(FILE* stream, assoc_array* table, int flags);
// As assoc_load, but the entries stay in file order and must be sorted with assoc_sort before any lookup;
// for readers that pair entries with data that follows them in the file.
int assoc_load_file_order(FILE* stream, assoc_array* table, int flags);
// Puts the entries in lookup order (stable). When order is given it receives, for each entry, the position it
// had before (count ints). -1 when two keys compare equal: such a table is damaged and must not be searched.
int assoc_sort(assoc_array* table, int* order);
int assoc_save(FILE* stream, assoc_array* table, int flags);
// Installs the allocator hooks; any null restores the C library's three.
void assoc_register_mem(AssocMallocFunc malloc_func, AssocReallocFunc realloc_func, AssocFreeFunc free_func);

} // namespace drovane
