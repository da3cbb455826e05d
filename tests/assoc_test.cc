// Associative arrays: sorted case-insensitive entries, growth, copies and the file format.
#include "plib/assoc/assoc.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "compat.h"
#include "support/assoc_writer.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Checks an associative array library by running it on small tables and on files built byte by
// byte. Table owns one assoc_array and frees it at scope exit if the magic is still set, so a test
// may also free the array itself or never initialise it. Saving and loading go through temporary
// files: saved_bytes turns a table into bytes, load_bytes feeds bytes back, and keys lists the
// entries in stored order for comparison. The value callbacks and the memory hooks report through
// file-level variables, which tests reset or read right around the calls they measure.
struct Table {
    assoc_array a{};
    ~Table()
    {
        if (a.magic == ASSOC_MAGIC) {
            assoc_free(&a);
        }
    }
};

std::vector<std::string> keys(const assoc_array& a)
{
    std::vector<std::string> out;
    for (int i = 0; i < a.count; i++) {
        out.push_back(a.entries[i].key);
    }
    return out;
}

// The caller owns the returned stream and must close it. The rewind matters because writing leaves
// the position at the end, where a load would find no data. An empty vector gives an empty file.
FILE* open_bytes(std::vector<uint8_t>& bytes)
{
    FILE* f = std::tmpfile();
    if (!bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    }
    std::rewind(f);
    return f;
}

// The temporary file starts empty, so the position after the save is also the number of bytes
// written. That length sizes the buffer before the rewind.
std::vector<uint8_t> saved_bytes(assoc_array* a, int flags = 0)
{
    FILE* f = std::tmpfile();
    EXPECT_EQ(assoc_save(f, a, flags), 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(f)));
    std::rewind(f);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    return bytes;
}

// The file is closed before the table is examined, so whatever a test checks afterwards has to
// live in the table itself.
int load_bytes(std::vector<uint8_t> bytes, assoc_array* a, int flags = 0)
{
    FILE* f = open_bytes(bytes);
    int result = assoc_load(f, a, flags);
    std::fclose(f);
    return result;
}

TEST(Assoc, KeysAreSortedAndFoundWithoutRegardToCase)
{
    Table t;
    ASSERT_EQ(assoc_init(&t.a, 0, sizeof(int), nullptr), 0);
    const char* names[] = {"delta", "Alpha", "charlie", "BRAVO", "_under", "echo"};
    for (int i = 0; i < 6; i++) {
        // Each value is the loop counter at the time of insertion. The array has to copy it: had
        // it kept the pointer, the entries would share one changing i and the lookups below would
        // fail.
        ASSERT_EQ(assoc_insert(&t.a, names[i], &i), 0);
    }
    // The place of _under shows which way case is folded: _ is 0x5F, below a (0x61) but above A
    // (0x41), so it comes first when letters compare as lower case.
    EXPECT_EQ(keys(t.a), (std::vector<std::string>{"_under", "Alpha", "BRAVO", "charlie", "delta", "echo"}));
    for (int i = 0; i < 6; i++) {
        std::string upper = names[i];
        for (char& c : upper) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        int index = assoc_search(&t.a, upper.c_str());
        ASSERT_GE(index, 0) << upper;
        EXPECT_EQ(*static_cast<int*>(t.a.entries[index].value), i);
    }
    EXPECT_EQ(assoc_search(&t.a, "foxtrot"), -1);
    EXPECT_EQ(assoc_search(&t.a, ""), -1);

    int other = 99;
    // A key differing only in case counts as a duplicate. The insert is refused and the old value
    // stays: Alpha was names[1], so it still holds 1 and not 99.
    EXPECT_EQ(assoc_insert(&t.a, "ALPHA", &other), -1);
    EXPECT_EQ(t.a.count, 6);
    EXPECT_EQ(*static_cast<int*>(t.a.entries[assoc_search(&t.a, "alpha")].value), 1);

    EXPECT_EQ(assoc_delete(&t.a, "CHARLIE"), 0);
    EXPECT_EQ(assoc_delete(&t.a, "charlie"), -1);
    EXPECT_EQ(keys(t.a), (std::vector<std::string>{"_under", "Alpha", "BRAVO", "delta", "echo"}));
}

TEST(Assoc, GrowthAndResize)
{
    Table t;
    ASSERT_EQ(assoc_init(&t.a, 0, 0, nullptr), 0);
    // A starting capacity of 0 allocates no entry table; the first insert has to create it.
    EXPECT_EQ(t.a.entries, nullptr);
    std::vector<int> capacities;
    for (int i = 0; i < 7; i++) {
        std::string key = "k" + std::to_string(i);
        ASSERT_EQ(assoc_insert(&t.a, key.c_str(), nullptr), 0);
        capacities.push_back(t.a.capacity);
    }
    // A full table grows to twice its capacity plus two: 0 becomes 2, the third insert makes it 6,
    // and the seventh makes it 14.
    EXPECT_EQ(capacities, (std::vector<int>{2, 2, 6, 6, 6, 6, 14}));
    // Shrinking below the count would drop entries, so 6 is refused for 7 entries, while exactly 7
    // is accepted and keeps the last key at index 6.
    EXPECT_EQ(assoc_resize(&t.a, 6), -1);
    EXPECT_EQ(assoc_resize(&t.a, 7), 0);
    EXPECT_EQ(t.a.capacity, 7);
    EXPECT_EQ(assoc_search(&t.a, "K6"), 6);

    Table single;
    ASSERT_EQ(assoc_init(&single.a, 4, 0, nullptr), 0);
    ASSERT_EQ(assoc_insert(&single.a, "only", nullptr), 0);
    ASSERT_EQ(assoc_delete(&single.a, "only"), 0);
    EXPECT_EQ(single.a.count, 0);
    // Deleting the last remaining entry keeps the entry table allocated, so a search must go by
    // the count and not by a null table.
    EXPECT_NE(single.a.entries, nullptr);
    EXPECT_EQ(assoc_search(&single.a, "only"), -1);
}

TEST(Assoc, NullValuesAndIndependentCopies)
{
    Table src;
    ASSERT_EQ(assoc_init(&src.a, 1, 16, nullptr), 0);
    char value[16] = "sixteen bytes..";
    ASSERT_EQ(assoc_insert(&src.a, "empty", nullptr), 0);
    for (int i = 0; i < 4; i++) {
        // Changing the first byte gives each key its own value: v0 starts with a, v1 with b and v2
        // with c, which is what the copy is checked for below.
        value[0] = static_cast<char>('a' + i);
        std::string key = "v" + std::to_string(i);
        ASSERT_EQ(assoc_insert(&src.a, key.c_str(), value), 0);
    }
    EXPECT_EQ(src.a.entries[assoc_search(&src.a, "empty")].value, nullptr);

    Table dst;
    ASSERT_EQ(assoc_copy(&dst.a, &src.a), 0);
    EXPECT_EQ(dst.a.count, 5);
    // The copy takes over the spare room too, not just the entries in use.
    EXPECT_EQ(dst.a.capacity, src.a.capacity);
    EXPECT_EQ(dst.a.value_size, 16u);
    EXPECT_EQ(keys(dst.a), keys(src.a));
    EXPECT_EQ(dst.a.entries[assoc_search(&dst.a, "empty")].value, nullptr);
    for (int i = 0; i < 5; i++) {
        // Differing pointers show that the key strings were duplicated. Sharing them would make
        // the two destructors free the same memory twice.
        EXPECT_NE(dst.a.entries[i].key, src.a.entries[i].key);
    }
    auto* copied = static_cast<char*>(dst.a.entries[assoc_search(&dst.a, "v2")].value);
    EXPECT_EQ(copied[0], 'c');
    copied[0] = 'X';
    EXPECT_EQ(static_cast<char*>(src.a.entries[assoc_search(&src.a, "v2")].value)[0], 'c');
}

TEST(Assoc, TablesWithoutMagicAreRefused)
{
    // A bare assoc_array is used instead of Table because this test checks the result of freeing,
    // both before initialisation and after it.
    assoc_array a{};
    EXPECT_EQ(assoc_search(&a, "x"), -1);
    EXPECT_EQ(assoc_insert(&a, "x", nullptr), -1);
    EXPECT_EQ(assoc_delete(&a, "x"), -1);
    EXPECT_EQ(assoc_resize(&a, 4), -1);
    EXPECT_EQ(assoc_free(&a), -1);
    assoc_array copy{};
    EXPECT_EQ(assoc_copy(&copy, &a), -1);
    FILE* f = std::tmpfile();
    EXPECT_EQ(assoc_save(f, &a, 0), -1);
    EXPECT_EQ(assoc_load(f, &a, 0), -1);
    std::fclose(f);

    ASSERT_EQ(assoc_init(&a, 2, 0, nullptr), 0);
    ASSERT_EQ(assoc_free(&a), 0);
    // Freeing clears the magic, which is what makes later calls on the array fail and keeps the
    // destructor of Table from freeing a second time.
    EXPECT_EQ(a.magic, 0u);
    EXPECT_EQ(a.entries, nullptr);
    EXPECT_EQ(assoc_insert(&a, "x", nullptr), -1);
}

TEST(Assoc, SaveWritesTheFileFormatAndLoadReadsItBack)
{
    Table t;
    ASSERT_EQ(assoc_init(&t.a, 10, 4, nullptr), 0);
    uint32_t one = 0x01020304;
    uint32_t two = 0xA0B0C0D0;
    ASSERT_EQ(assoc_insert(&t.a, "Zed", &one), 0);
    ASSERT_EQ(assoc_insert(&t.a, "ab", &two), 0);
    std::vector<uint8_t> bytes = saved_bytes(&t.a);
    // The header is four big-endian 32-bit words: count 2, capacity 10, value size 4 and a zero.
    // Each entry follows as a length byte, the key without a terminator, and the value. The
    // entries are in sorted order, so ab precedes Zed although it was inserted later.
    std::vector<uint8_t> expected = {0, 0, 0, 2, 0, 0, 0, 10, 0, 0, 0, 4, 0, 0, 0, 0, 2, 'a', 'b'};
    // Without a writer callback, values are stored as they lie in memory. The expected bytes are
    // therefore taken from the variable itself, so they follow the byte order of the machine,
    // unlike the header.
    expected.insert(expected.end(), reinterpret_cast<uint8_t*>(&two), reinterpret_cast<uint8_t*>(&two) + 4);
    expected.insert(expected.end(), {3, 'Z', 'e', 'd'});
    expected.insert(expected.end(), reinterpret_cast<uint8_t*>(&one), reinterpret_cast<uint8_t*>(&one) + 4);
    EXPECT_EQ(bytes, expected);

    // Loading replaces whatever the table held, value size included.
    Table back;
    ASSERT_EQ(assoc_init(&back.a, 0, 0, nullptr), 0);
    ASSERT_EQ(assoc_insert(&back.a, "stale", nullptr), 0);
    ASSERT_EQ(load_bytes(bytes, &back.a), 0);
    EXPECT_EQ(back.a.count, 2);
    EXPECT_EQ(back.a.capacity, 10);
    EXPECT_EQ(back.a.value_size, 4u);
    EXPECT_EQ(keys(back.a), (std::vector<std::string>{"ab", "Zed"}));
    EXPECT_EQ(std::memcmp(back.a.entries[assoc_search(&back.a, "ZED")].value, &one, 4), 0);
    EXPECT_EQ(saved_bytes(&back.a), bytes);
    // The loaded table works as any other.
    ASSERT_EQ(assoc_insert(&back.a, "m", &one), 0);
    EXPECT_EQ(keys(back.a), (std::vector<std::string>{"ab", "m", "Zed"}));

    // An entry without a value saves as a zero value.
    Table holes;
    ASSERT_EQ(assoc_init(&holes.a, 1, 2, nullptr), 0);
    ASSERT_EQ(assoc_insert(&holes.a, "k", nullptr), 0);
    // With a value size of 2, the missing value becomes two zero bytes after the key. The entry
    // carries no mark that sets a null value apart from a zero one.
    EXPECT_EQ(saved_bytes(&holes.a), (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 1, 'k', 0, 0}));
}

// Holds the flags from the latest callback, whether reader or writer, so it must be checked before
// the next save or load.
int flags_seen = 0;

int read_be16(FILE* f, void* value, size_t size, int flags)
{
    flags_seen = flags;
    int hi = std::fgetc(f);
    int lo = std::fgetc(f);
    // The low byte is enough to detect a short file, since a read that hits the end on the first
    // byte hits it on the second as well. The size check protects the 4-byte copy below.
    if (size != 4 || lo == EOF) {
        return -1;
    }
    uint32_t v = static_cast<uint32_t>(hi << 8 | lo);
    std::memcpy(value, &v, 4);
    return 0;
}

// Stores just the low 16 bits of a 4-byte value, so 0x1234 becomes 0x12, 0x34. Larger values would
// not survive a round trip.
int write_be16(FILE* f, void* value, size_t, int flags)
{
    flags_seen = flags;
    uint32_t v;
    std::memcpy(&v, value, 4);
    std::fputc(static_cast<int>((v >> 8) & 0xFF), f);
    std::fputc(static_cast<int>(v & 0xFF), f);
    return 0;
}

TEST(Assoc, ValueReaderAndWriterGetTheFlags)
{
    assoc_func_list funcs{read_be16, write_be16, {}};
    Table t;
    ASSERT_EQ(assoc_init(&t.a, 0, 4, &funcs), 0);
    uint32_t v = 0x1234;
    ASSERT_EQ(assoc_insert(&t.a, "x", &v), 0);
    std::vector<uint8_t> bytes = saved_bytes(&t.a, 77);
    EXPECT_EQ(flags_seen, 77);
    // The header still says value size 4, the size in memory, although the writer put two bytes in
    // the file. The capacity of 2 comes from the first growth.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 1, 'x', 0x12, 0x34}));

    Table back;
    ASSERT_EQ(assoc_init(&back.a, 0, 4, &funcs), 0);
    ASSERT_EQ(load_bytes(bytes, &back.a, 5), 0);
    EXPECT_EQ(flags_seen, 5);
    EXPECT_EQ(*static_cast<uint32_t*>(back.a.entries[0].value), 0x1234u);
    // Loading replaces the contents but keeps the callbacks the table was initialised with; the
    // file cannot supply them.
    EXPECT_EQ(back.a.funcs.load_func, read_be16);

    // A reader made for 4-byte values is never handed a block of another size.
    std::vector<uint8_t> wide = assoc_file_bytes(64, {{"x", std::vector<uint8_t>(64, 1)}});
    EXPECT_EQ(load_bytes(wide, &back.a), -1);
}

TEST(Assoc, DamagedFilesFailAndLeaveAFreeableTable)
{
    std::vector<uint8_t> v4(4, 7);
    // Each case pairs file contents with the load result expected for them. Every case starts from
    // a table that already holds an entry, so a failed load is also tested over existing contents.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int result;
    } cases[] = {
        {"empty file", {}, -1},
        {"header cut short", std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0}, -1},
        {"three entries, file ends after two", assoc_file_bytes(3, 3, 4, {{"a", v4}, {"b", v4}}), -1},
        {"value cut short", assoc_file_bytes(1, 1, 4, {{"a", {1, 2}}}), -1},
        {"key cut short", std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 5, 'a'}, 0},
        {"count above capacity", assoc_file_bytes(2, 1, 0, {{"a", {}}, {"b", {}}}), -1},
        {"entries without an entry table", assoc_file_bytes(2, 0, 0, {{"a", {}}, {"b", {}}}), -1},
        {"negative capacity", assoc_file_bytes(1, 0xFFFFFFFF, 0, {{"a", {}}}), -1},
        {"negative count", assoc_file_bytes(0xFFFFFFFF, 4, 0, {}), -1},
        {"count beyond the file", assoc_file_bytes(0x00FFFFFF, 0x00FFFFFF, 0, {{"a", {}}}), -1},
        {"huge capacity", assoc_file_bytes(1, 0x7FFFFFFF, 0, {{"a", {}}}), -1},
        {"huge value size", assoc_file_bytes(1, 1, 0x7FFFFFFF, {{"a", {}}}), -1},
        {"empty table", assoc_file_bytes(0, 0, 0, {}), 0},
        {"empty table with spare room", assoc_file_bytes(0, 8, 4, {}), 0},
    };
    for (Case& c : cases) {
        Table t;
        ASSERT_EQ(assoc_init(&t.a, 2, 0, nullptr), 0);
        ASSERT_EQ(assoc_insert(&t.a, "old", nullptr), 0);
        // A cut key holds what could be read: it still loads, as the line read would.
        int result = load_bytes(c.bytes, &t.a);
        EXPECT_EQ(result, c.result) << c.what;
        // Whatever the result, the array must stay valid: magic present and count within capacity.
        // Otherwise the explicit free below could not succeed.
        EXPECT_EQ(t.a.magic, ASSOC_MAGIC) << c.what;
        EXPECT_LE(t.a.count, t.a.capacity) << c.what;
        if (result == 0) {
            EXPECT_EQ(assoc_search(&t.a, "old"), -1) << c.what;
        }
        EXPECT_EQ(assoc_free(&t.a), 0) << c.what;
    }
}

TEST(Assoc, KeysInAnotherOrderAreSortedOnLoad)
{
    // Folded to upper case, names holding [ \\ ] ^ _ or ` sort before the letters instead of after them.
    const std::vector<std::string> upper = {"A", "AB", "A[", "A\\B", "A]", "A^", "A_B", "A`", "B", "B_"};
    std::vector<AssocFileEntry> entries;
    for (size_t i = 0; i < upper.size(); i++) {
        // The last value byte records the position in the file, so a lookup after the load can
        // prove that each value moved together with its key.
        entries.push_back({upper[i], {0, 0, 0, static_cast<uint8_t>(i)}});
    }
    Table t;
    ASSERT_EQ(assoc_init(&t.a, 0, 4, nullptr), 0);
    ASSERT_EQ(load_bytes(assoc_file_bytes(4, entries), &t.a), 0);
    for (size_t i = 0; i < upper.size(); i++) {
        std::string lower = upper[i];
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        int index = assoc_search(&t.a, lower.c_str());
        ASSERT_GE(index, 0) << upper[i];
        EXPECT_EQ(static_cast<uint8_t*>(t.a.entries[index].value)[3], i) << upper[i];
    }
    for (int i = 1; i < t.a.count; i++) {
        // The strict comparison rules out equal neighbours as well as wrong order.
        EXPECT_LT(compat_stricmp(t.a.entries[i - 1].key, t.a.entries[i].key), 0);
    }

    // Keys equal but for case are damage, next to each other or apart, in order or not; the file order is
    // kept for readers that ask.
    EXPECT_EQ(load_bytes(assoc_file_bytes(0, {{"b", {}}, {"a", {}}, {"B", {}}}), &t.a), -1);
    EXPECT_EQ(load_bytes(assoc_file_bytes(0, {{"a", {}}, {"b", {}}, {"B", {}}}), &t.a), -1);
    EXPECT_EQ(load_bytes(assoc_file_bytes(0, {{"A", {}}, {"b", {}}, {"a", {}}}), &t.a), -1);
    // Mixed case alone is no damage. These keys are distinct and already ordered when case is
    // ignored, though plain byte order would put B first.
    EXPECT_EQ(load_bytes(assoc_file_bytes(0, {{"a", {}}, {"B", {}}, {"c", {}}}), &t.a), 0);
    std::vector<uint8_t> bytes = assoc_file_bytes(0, {{"b", {}}, {"a", {}}, {"c", {}}});
    FILE* f = open_bytes(bytes);
    ASSERT_EQ(assoc_load_file_order(f, &t.a, 0), 0);
    std::fclose(f);
    EXPECT_EQ(keys(t.a), (std::vector<std::string>{"b", "a", "c"}));
    // The caller provides one slot per entry, three here.
    int order[3];
    ASSERT_EQ(assoc_sort(&t.a, order), 0);
    EXPECT_EQ(keys(t.a), (std::vector<std::string>{"a", "b", "c"}));
    // Sorting b, a, c swaps the first two entries and leaves c in place, which the array records
    // as 1, 0, 2.
    EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{1, 0, 2}));
}

// Loads from a pipe, which cannot tell how many bytes are left.
int load_from_pipe(const std::vector<uint8_t>& bytes, assoc_array* a)
{
    int fds[2];
    // Set-up failures return -2 so that they cannot be mistaken for the -1 of a failed load.
    if (pipe(fds) != 0) {
        return -2;
    }
    // The test files are far below the pipe's buffer, so one write before reading does not block.
    if (write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        return -2;
    }
    // The write end must be closed before the load. While it stays open, a reader that wants more
    // bytes waits instead of seeing the end of the stream.
    close(fds[1]);
    FILE* f = fdopen(fds[0], "rb");
    int result = assoc_load(f, a, 0);
    std::fclose(f);
    return result;
}

TEST(Assoc, StreamsThatCannotSeekAllocateOnlyWhatTheyRead)
{
    Table t;
    ASSERT_EQ(assoc_init(&t.a, 0, 0, nullptr), 0);
    // A count of two thousand million: allocating its entry table up front would ask for 32 GB.
    EXPECT_EQ(load_from_pipe(assoc_file_bytes(0x7FFFFFF0, 0x7FFFFFF0, 0, {{"a", {}}, {"b", {}}}), &t.a), -1);
    // The count left behind must reflect what was read, not the huge number the header claims.
    EXPECT_LE(t.a.count, 256);
    // Past the first allocation, with spare room asked for.
    std::vector<AssocFileEntry> entries;
    for (int i = 0; i < 700; i++) {
        // Starting at 1000 keeps the keys equally long, so text order matches number order and
        // k1699 ends up at index 699.
        entries.push_back({"k" + std::to_string(1000 + i), {}});
    }
    ASSERT_EQ(load_from_pipe(assoc_file_bytes(700, 710, 0, entries), &t.a), 0);
    EXPECT_EQ(t.a.count, 700);
    EXPECT_EQ(t.a.capacity, 710);
    EXPECT_EQ(assoc_search(&t.a, "K1699"), 699);
    EXPECT_EQ(assoc_insert(&t.a, "zz", nullptr), 0);
}

int hook_calls = 0;
void* counting_malloc(size_t size)
{
    hook_calls++;
    return std::malloc(size);
}
void* counting_realloc(void* p, size_t size)
{
    hook_calls++;
    return std::realloc(p, size);
}
void counting_free(void* p)
{
    hook_calls++;
    std::free(p);
}

TEST(Assoc, MemoryHooks)
{
    assoc_register_mem(counting_malloc, counting_realloc, counting_free);
    hook_calls = 0;
    {
        // The inner scope makes the destructor run before the counter is checked, so the releases
        // are included.
        Table t;
        ASSERT_EQ(assoc_init(&t.a, 0, 4, nullptr), 0);
        int v = 1;
        ASSERT_EQ(assoc_insert(&t.a, "k", &v), 0);
    }
    // Grow, key, value, then key, value and table released.
    EXPECT_EQ(hook_calls, 6);

    // One null hook rejects the whole set. The count of 0 below also shows that the counting hooks
    // registered earlier are no longer in use, as keeping them would have given 6 again.
    assoc_register_mem(counting_malloc, nullptr, counting_free);
    hook_calls = 0;
    {
        Table t;
        ASSERT_EQ(assoc_init(&t.a, 0, 4, nullptr), 0);
        int v = 1;
        ASSERT_EQ(assoc_insert(&t.a, "k", &v), 0);
    }
    EXPECT_EQ(hook_calls, 0);
}

} // namespace
