// Associative arrays and their big-endian file format (also the archive directory format).
#include "plib/assoc/assoc.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "compat.h"

namespace drovane {

namespace {

// Keeps string keys with optional fixed-size values in one array sorted without regard to case,
// and saves and loads it as big-endian header words followed by length-prefixed keys and their
// values. Look-up is a binary search, so insertion and deletion shift entries to keep the order,
// while a load in file order needs a sort before any search. The table owns its key and value
// copies, which come from the replaceable allocators held here. Initialising sets a magic number
// that later calls check, and freeing the table clears it.
AssocMallocFunc internal_malloc = std::malloc;
AssocReallocFunc internal_realloc = std::realloc;
AssocFreeFunc internal_free = std::free;

// Archive directories hold 16-byte values; anything near this limit is a damaged file.
constexpr uint32_t kMaxValueSize = 1u << 20;
// Spare room beyond the count that a file may ask for.
constexpr int64_t kMaxSpareCapacity = 1 << 20;
// Entries allocated at first from a stream whose size cannot be told; the table grows as entries arrive.
constexpr int32_t kUnseekableFirstEntries = 256;

bool valid(const assoc_array* table)
{
    return table != nullptr && table->magic == ASSOC_MAGIC;
}

// Binary search: the index when found, else -1 with *place set to where the key keeps the order.
int lookup(const assoc_array* table, const char* key, int* place)
{
    int low = 0;
    int high = table->count - 1;
    // Follows the first index whose key sorts after the wanted one. With keys a, c, e and key d,
    // mid 1 compares greater and sets 2, then mid 2 compares less and sets 2 again, so d belongs
    // at 2. An empty table gives 0.
    int insert_at = 0;
    while (low <= high) {
        // Written this way because low + high could overflow in a very large table.
        int mid = low + (high - low) / 2;
        int cmp = compat_stricmp(key, table->entries[mid].key);
        if (cmp == 0) {
            *place = mid;
            return mid;
        }
        if (cmp > 0) {
            low = mid + 1;
            insert_at = mid + 1;
        } else {
            high = mid - 1;
            insert_at = mid;
        }
    }
    *place = insert_at;
    return -1;
}

// Builds the word from single bytes, so the host's byte order does not matter: 00 00 01 02 gives
// 258. A short read leaves *value alone.
bool read_word(FILE* stream, uint32_t* value)
{
    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, stream) != 4) {
        return false;
    }
    *value = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    return true;
}

bool write_word(FILE* stream, uint32_t value)
{
    unsigned char bytes[4] = {
        static_cast<unsigned char>(value >> 24),
        static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value),
    };
    return std::fwrite(bytes, 1, 4, stream) == 4;
}

// Bytes left in a seekable stream, or -1 when it cannot be told.
int64_t bytes_left(FILE* stream)
{
    long position = std::ftell(stream);
    if (position < 0 || std::fseek(stream, 0, SEEK_END) != 0) {
        return -1;
    }
    long end = std::ftell(stream);
    // Goes back to where the caller was, so measuring does not disturb the next read.
    std::fseek(stream, position, SEEK_SET);
    return end < position ? 0 : static_cast<int64_t>(end) - position;
}

// Leaves an empty table that can be filled again: the magic, value size and callbacks stay, unlike
// in assoc_free.
void release_entries(assoc_array* table)
{
    if (table->entries != nullptr) {
        for (int i = 0; i < table->count; i++) {
            internal_free(table->entries[i].key);
            if (table->entries[i].value != nullptr) {
                internal_free(table->entries[i].value);
            }
        }
        internal_free(table->entries);
    }
    table->entries = nullptr;
    table->count = 0;
    table->capacity = 0;
}

// Reads a key of at most length characters, stopping after a line feed as a line read does.
bool read_key(FILE* stream, char* key, int length)
{
    int n = 0;
    while (n < length) {
        int ch = std::fgetc(stream);
        if (ch == EOF) {
            break;
        }
        key[n++] = static_cast<char>(ch);
        // The line feed is kept as part of the key, which may thus be shorter than its length byte
        // says.
        if (ch == '\n') {
            break;
        }
    }
    // The buffer must hold length + 1 bytes to leave room for this terminator.
    key[n] = '\0';
    return n > 0 || length == 0;
}

} // namespace

// Overwrites the table without freeing anything, so a table already in use must go through
// assoc_free first. Capacity 0 allocates no array; the first insert then does.
int assoc_init(assoc_array* table, int capacity, size_t value_size, const assoc_func_list* funcs)
{
    if (table == nullptr || capacity < 0 || value_size > UINT32_MAX) {
        return -1;
    }
    // Stays zero until everything has succeeded, so a table whose allocation failed is refused by
    // the other calls.
    table->magic = 0;
    table->count = 0;
    table->capacity = capacity;
    table->value_size = static_cast<uint32_t>(value_size);
    if (funcs != nullptr) {
        table->funcs = *funcs;
    } else {
        // Null callbacks mean that values are read and written as raw bytes.
        std::memset(&table->funcs, 0, sizeof(table->funcs));
    }
    table->entries = nullptr;
    if (capacity != 0) {
        table->entries = static_cast<assoc_pair*>(internal_malloc(sizeof(assoc_pair) * static_cast<size_t>(capacity)));
        if (table->entries == nullptr) {
            return -1;
        }
    }
    table->magic = ASSOC_MAGIC;
    return 0;
}

// Changes the room only; a capacity below the count is refused rather than dropping entries.
int assoc_resize(assoc_array* table, int capacity)
{
    if (!valid(table) || capacity < table->count || capacity < 0) {
        return -1;
    }
    // Handled apart because what realloc does with size zero varies between libraries.
    if (capacity == 0) {
        if (table->entries != nullptr) {
            internal_free(table->entries);
            table->entries = nullptr;
        }
        table->capacity = 0;
        return 0;
    }
    auto* entries = static_cast<assoc_pair*>(internal_realloc(table->entries, sizeof(assoc_pair) * static_cast<size_t>(capacity)));
    // On failure the table still has its old array and capacity.
    if (entries == nullptr) {
        return -1;
    }
    table->entries = entries;
    table->capacity = capacity;
    return 0;
}

int assoc_free(assoc_array* table)
{
    if (!valid(table)) {
        return -1;
    }
    release_entries(table);
    // This wipes the magic too, so a second assoc_free returns -1 and reuse needs assoc_init.
    std::memset(table, 0, sizeof(*table));
    return 0;
}

// Returns the entry's index, which holds only until an insert, delete, sort or load moves entries.
int assoc_search(assoc_array* table, const char* key)
{
    if (!valid(table) || key == nullptr || table->count == 0) {
        return -1;
    }
    int place;
    return lookup(table, key, &place);
}

// A key already present, even in other letter case, gives -1 and keeps its old value. Key and
// value are copied, so the caller keeps ownership of its own; a null value makes an entry without
// one.
int assoc_insert(assoc_array* table, const char* key, const void* value)
{
    if (!valid(table) || key == nullptr) {
        return -1;
    }
    int place;
    if (lookup(table, key, &place) != -1) {
        return -1;
    }
    if (table->count == table->capacity) {
        // Keeps the doubled capacity below within the range of int.
        if (table->count > INT_MAX / 2 - 1) {
            return -1;
        }
        // The + 1 lets growth start from zero: capacity goes 0, 2, 6, 14 as entries arrive.
        if (assoc_resize(table, 2 * (table->count + 1)) == -1) {
            return -1;
        }
    }
    size_t key_length = std::strlen(key);
    // Both copies are made before any entry moves, so a failed allocation leaves the existing
    // entries in place.
    auto* key_copy = static_cast<char*>(internal_malloc(key_length + 1));
    if (key_copy == nullptr) {
        return -1;
    }
    std::memcpy(key_copy, key, key_length + 1);

    void* value_copy = nullptr;
    if (value != nullptr && table->value_size != 0) {
        value_copy = internal_malloc(table->value_size);
        if (value_copy == nullptr) {
            internal_free(key_copy);
            return -1;
        }
        std::memcpy(value_copy, value, table->value_size);
    }

    // Opens a gap at place; the ranges overlap, hence memmove. With 5 entries and place 2, entries
    // 2 to 4 move to 3 to 5.
    std::memmove(&table->entries[place + 1], &table->entries[place], sizeof(assoc_pair) * static_cast<size_t>(table->count - place));
    table->entries[place].key = key_copy;
    table->entries[place].value = value_copy;
    table->count++;
    return 0;
}

int assoc_delete(assoc_array* table, const char* key)
{
    if (!valid(table) || key == nullptr || table->count == 0) {
        return -1;
    }
    int place;
    if (lookup(table, key, &place) == -1) {
        return -1;
    }
    internal_free(table->entries[place].key);
    if (table->entries[place].value != nullptr) {
        internal_free(table->entries[place].value);
    }
    // Lowered first, so that count - place is the number of entries behind the removed one: taking
    // index 2 out of 5 leaves 4 - 2 = 2 to move. The capacity does not shrink.
    table->count--;
    std::memmove(&table->entries[place], &table->entries[place + 1], sizeof(assoc_pair) * static_cast<size_t>(table->count - place));
    return 0;
}

// Builds dst through assoc_init, so dst must own nothing beforehand. Values are copied byte for
// byte, so a pointer inside a value ends up shared by both tables.
int assoc_copy(assoc_array* dst, assoc_array* src)
{
    if (dst == nullptr || !valid(src)) {
        return -1;
    }
    if (assoc_init(dst, src->capacity, src->value_size, &src->funcs) == -1) {
        return -1;
    }
    for (int i = 0; i < src->count; i++) {
        if (assoc_insert(dst, src->entries[i].key, src->entries[i].value) == -1) {
            assoc_free(dst);
            return -1;
        }
    }
    return 0;
}

// Replaces the entries of an initialised table with those of the stream, in stored order;
// assoc_sort must run before keys are searched, inserted or deleted. The old entries are gone even
// when the load fails.
int assoc_load_file_order(FILE* stream, assoc_array* table, int flags)
{
    if (!valid(table) || stream == nullptr) {
        return -1;
    }
    release_entries(table);

    // The header is four words: count, capacity, value size and one that is read but ignored,
    // which assoc_save writes as 0.
    uint32_t count_word;
    uint32_t capacity_word;
    uint32_t value_size;
    uint32_t unused;
    if (!read_word(stream, &count_word) || !read_word(stream, &capacity_word) || !read_word(stream, &value_size)
        || !read_word(stream, &unused)) {
        return -1;
    }
    // A word with its top bit set turns negative here: such a count is refused, and such a
    // capacity means no entry table.
    int32_t count = static_cast<int32_t>(count_word);
    int32_t capacity = static_cast<int32_t>(capacity_word);

    // A reader fills value_size bytes of a block it was written for; a file of another size would overrun it.
    if (table->funcs.load_func != nullptr && table->value_size != 0 && value_size != table->value_size) {
        return -1;
    }
    if (value_size > kMaxValueSize) {
        return -1;
    }
    table->value_size = value_size;

    if (capacity <= 0) {
        // No entry table, so no entries either: a count here would be searched through a null table.
        return count == 0 ? 0 : -1;
    }
    // The spare room is worked out in 64 bits. With a count of 10, a capacity of 1048586 passes
    // and 1048587 fails.
    if (count < 0 || count > capacity || static_cast<int64_t>(capacity) - count > kMaxSpareCapacity) {
        return -1;
    }
    // Every entry takes at least its length byte. Where the size cannot be told (a pipe), the entry table grows
    // with the entries actually read, so a forged count allocates nothing up front.
    int64_t left = bytes_left(stream);
    if (left >= 0 && count > left) {
        return -1;
    }
    int32_t room = left >= 0 ? capacity : std::min(capacity, kUnseekableFirstEntries);

    auto* entries = static_cast<assoc_pair*>(internal_malloc(sizeof(assoc_pair) * static_cast<size_t>(room)));
    if (entries == nullptr) {
        return -1;
    }
    table->entries = entries;
    table->capacity = room;
    // The count covers the null entries too, so assoc_free after a failure releases what was read.
    table->count = std::min(count, room);
    for (int i = 0; i < table->count; i++) {
        entries[i].key = nullptr;
        entries[i].value = nullptr;
    }

    for (int i = 0; i < count; i++) {
        if (i == table->capacity) {
            // Doubles until that would pass the stated capacity, then takes it whole: 256, 512,
            // 1000 for a full table of 1000. Comparing with half of it avoids overflow.
            int32_t grown = table->capacity > capacity / 2 ? capacity : table->capacity * 2;
            auto* more = static_cast<assoc_pair*>(
                internal_realloc(table->entries, sizeof(assoc_pair) * static_cast<size_t>(grown)));
            if (more == nullptr) {
                return -1;
            }
            // Both pointers must follow the block, since realloc may have moved it.
            entries = more;
            table->entries = more;
            table->capacity = grown;
            table->count = std::min(count, grown);
            for (int k = i; k < table->count; k++) {
                entries[k].key = nullptr;
                entries[k].value = nullptr;
            }
        }
        // One byte holds the key length, 0 to 255; the key block gets one more byte for the
        // terminator.
        int length = std::fgetc(stream);
        if (length == EOF) {
            return -1;
        }
        char* key = static_cast<char*>(internal_malloc(static_cast<size_t>(length) + 1));
        if (key == nullptr) {
            return -1;
        }
        // Stored before the key is read, so that the table already owns the block if the read
        // fails. The value below is handled in the same order.
        entries[i].key = key;
        if (!read_key(stream, key, length)) {
            return -1;
        }
        if (value_size != 0) {
            void* value = internal_malloc(value_size);
            if (value == nullptr) {
                return -1;
            }
            entries[i].value = value;
            // A load callback takes the place of the raw read and reports success with 0.
            if (table->funcs.load_func != nullptr) {
                if (table->funcs.load_func(stream, value, value_size, flags) != 0) {
                    return -1;
                }
            } else if (std::fread(value, 1, value_size, stream) != value_size) {
                return -1;
            }
        }
    }
    // After an unseekable stream the table may be smaller than the header asked: 100 entries with
    // capacity 300 were read into 256 slots, which now become 300.
    if (table->capacity < capacity) {
        auto* full = static_cast<assoc_pair*>(
            internal_realloc(table->entries, sizeof(assoc_pair) * static_cast<size_t>(capacity)));
        if (full == nullptr) {
            return -1;
        }
        table->entries = full;
        table->capacity = capacity;
    }
    return 0;
}

// Sorts by key without regard to case. A non-null order must have room for count ints; order[i]
// receives the former index of the entry now at i, so keys b, c, a give 2, 0, 1. Duplicate keys
// return -1, with the entries already sorted.
int assoc_sort(assoc_array* table, int* order)
{
    if (!valid(table)) {
        return -1;
    }
    int count = table->count;
    auto before = [](const assoc_pair& a, const assoc_pair& b) { return compat_stricmp(a.key, b.key) < 0; };
    // Entries already in order skip the temporary arrays below; the check stops at the first pair
    // out of order.
    bool sorted = true;
    for (int i = 1; i < count && sorted; i++) {
        sorted = !before(table->entries[i], table->entries[i - 1]);
    }
    if (order != nullptr) {
        // The identity order is the final answer when nothing has to move.
        std::iota(order, order + count, 0);
    }
    // Two keys equal but for case are damage: look-up would find either, and insert and delete disagree.
    auto has_twins = [&] {
        // Comparing neighbours is enough only because the entries are sorted whenever this runs.
        for (int i = 1; i < count; i++) {
            if (compat_stricmp(table->entries[i - 1].key, table->entries[i].key) == 0) {
                return true;
            }
        }
        return false;
    };
    if (sorted) {
        return has_twins() ? -1 : 0;
    }
    std::vector<int> index(static_cast<size_t>(count));
    std::iota(index.begin(), index.end(), 0);
    // Sorts indices instead of entries, so that the former positions can be reported.
    std::stable_sort(index.begin(), index.end(),
        [&](int a, int b) { return before(table->entries[a], table->entries[b]); });
    // A snapshot of the old layout, since writing in place would overwrite pairs still to be
    // moved. Only the pointers move; keys and values stay where they were allocated.
    std::vector<assoc_pair> moved(table->entries, table->entries + count);
    for (int i = 0; i < count; i++) {
        table->entries[i] = moved[static_cast<size_t>(index[static_cast<size_t>(i)])];
        if (order != nullptr) {
            order[i] = index[static_cast<size_t>(i)];
        }
    }
    return has_twins() ? -1 : 0;
}

// A failure can leave entries in the table, so the caller still has to call assoc_free.
int assoc_load(FILE* stream, assoc_array* table, int flags)
{
    if (assoc_load_file_order(stream, table, flags) != 0) {
        return -1;
    }
    return assoc_sort(table, nullptr);
}

// Writes the layout that assoc_load reads, in table order. A failure partway leaves what was
// already written in the stream.
int assoc_save(FILE* stream, assoc_array* table, int flags)
{
    if (!valid(table) || stream == nullptr) {
        return -1;
    }
    if (!write_word(stream, static_cast<uint32_t>(table->count)) || !write_word(stream, static_cast<uint32_t>(table->capacity))
        || !write_word(stream, table->value_size) || !write_word(stream, 0)) {
        return -1;
    }
    void* zeros = nullptr;
    int result = 0;
    for (int i = 0; i < table->count && result == 0; i++) {
        const char* key = table->entries[i].key;
        size_t length = std::strlen(key);
        if (length > 255) {
            // The length byte cannot say more; a cut key would no longer be the same key.
            result = -1;
            break;
        }
        // The key goes out without its terminator: "abc" becomes the byte 3 and three characters.
        if (std::fputc(static_cast<int>(length), stream) == EOF || std::fwrite(key, 1, length, stream) != length) {
            result = -1;
            break;
        }
        if (table->value_size == 0) {
            continue;
        }
        void* value = table->entries[i].value;
        if (value == nullptr) {
            // An entry without a value is saved as a zero value.
            if (zeros == nullptr) {
                // Allocated at the first entry that needs it and shared by the later ones.
                zeros = internal_malloc(table->value_size);
                if (zeros == nullptr) {
                    result = -1;
                    break;
                }
                std::memset(zeros, 0, table->value_size);
            }
            value = zeros;
        }
        if (table->funcs.save_func != nullptr) {
            if (table->funcs.save_func(stream, value, table->value_size, flags) != 0) {
                result = -1;
            }
        } else if (std::fwrite(value, 1, table->value_size, stream) != table->value_size) {
            result = -1;
        }
    }
    // Failures inside the loop break out instead of returning, so that this block is still freed.
    if (zeros != nullptr) {
        internal_free(zeros);
    }
    return result;
}

// The three are switched as a set, because a block must be freed by the family that allocated it.
// Switch only while no table holds blocks; a single null brings back all three defaults.
void assoc_register_mem(AssocMallocFunc malloc_func, AssocReallocFunc realloc_func, AssocFreeFunc free_func)
{
    if (malloc_func == nullptr || realloc_func == nullptr || free_func == nullptr) {
        internal_malloc = std::malloc;
        internal_realloc = std::realloc;
        internal_free = std::free;
        return;
    }
    internal_malloc = malloc_func;
    internal_realloc = realloc_func;
    internal_free = free_func;
}

} // namespace drovane
