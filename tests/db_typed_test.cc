// Typed big-endian values: the bytes each write puts down, the values each read takes back,
// and what a failure leaves behind.
#include "plib/db/db.h"
#include "support/db_fixture.h"

#include <gtest/gtest.h>

using namespace drovane;
using namespace drovane::test;

namespace {

// Checks the typed read and write calls of the db library through real files instead of its
// internals. Each test starts on a database opened over the fixture's patch directory alone.
// Writers are run on a host file whose raw bytes are then compared, while readers get hand-made
// bytes, so a matching mistake in both directions cannot cancel out. Tests that need archive
// members add them first, close that database and open a second one through the fixture.
class Typed : public ::testing::Test {
protected:
    DbFixture fx;
    void SetUp() override
    {
        // Puts a file in the patch directory before db_init is given its path.
        ASSERT_TRUE(fx.patch(".keep", ""));
        ASSERT_NE(db_init(nullptr, nullptr, fx.patch_path().c_str(), 1), DB_INVALID);
    }

    // Runs a writer on a fresh host file and gives the bytes it left.
    template <typename Write>
    std::vector<uint8_t> written(Write write)
    {
        DB_FILE* f = db_fopen("out.bin", "wb");
        // An ASSERT cannot be used here, since it returns nothing and this function returns a
        // vector.
        EXPECT_NE(f, nullptr);
        write(f);
        // Closed before the host file is read back, so that no written bytes are still waiting in
        // a buffer.
        db_fclose(f);
        return read_file(fx.dir.join("patch/out.bin"));
    }
    // The caller owns the returned handle and closes it.
    DB_FILE* reader(const std::vector<uint8_t>& bytes)
    {
        EXPECT_TRUE(fx.patch("in.bin", bytes));
        return db_fopen("in.bin", "rb");
    }
};

} // namespace

TEST_F(Typed, WritesPutDownBigEndianBytes)
{
    using V = std::vector<uint8_t>;
    EXPECT_EQ(written([](DB_FILE* f) { EXPECT_EQ(db_fwriteInt(f, -2), 0); }), (V { 0xFF, 0xFF, 0xFF, 0xFE }));
    EXPECT_EQ(written([](DB_FILE* f) { EXPECT_EQ(db_fwriteInt16(f, -1), 0); }), (V { 0xFF, 0xFF }));
    // 1.0f is 0x3F800000 in IEEE 754 form, so the sign and exponent come first.
    EXPECT_EQ(written([](DB_FILE* f) { EXPECT_EQ(db_fwriteFloat(f, 1.0f), 0); }), (V { 0x3F, 0x80, 0, 0 }));
    // A bool takes four bytes, like an int, not one.
    EXPECT_EQ(written([](DB_FILE* f) { EXPECT_EQ(db_fwriteBool(f, true), 0); }), (V { 0, 0, 0, 1 }));
    EXPECT_EQ(written([](DB_FILE* f) { EXPECT_EQ(db_fwriteBool(f, false), 0); }), (V { 0, 0, 0, 0 }));
    EXPECT_EQ(written([](DB_FILE* f) {
        EXPECT_EQ(db_fwriteUInt8(f, 0), 0);
        // The 8-bit writers return the byte written as an unsigned value: 200 gives 200 and -1
        // gives 255. db_fwriteByte returns 0 for success instead, so the two results must not be
        // tested alike.
        EXPECT_EQ(db_fwriteUInt8(f, 200), 200);
        EXPECT_EQ(db_fwriteInt8(f, -1), 255);
        EXPECT_EQ(db_fwriteByte(f, 200), 0);
        EXPECT_EQ(db_fwriteShort(f, 0x1234), 0);
        // A long fills four bytes in the file, whatever its size on the host.
        EXPECT_EQ(db_fwriteLong(f, 0x89ABCDEFul), 0);
        EXPECT_EQ(db_fwriteUInt16(f, 0xBEEF), 0);
        EXPECT_EQ(db_fwriteUInt32(f, 0x01020304u), 0);
        EXPECT_EQ(db_fwriteInt32(f, INT32_MIN), 0);
    }),
        (V { 0, 200, 255, 200, 0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF, 0xBE, 0xEF, 1, 2, 3, 4, 0x80, 0, 0, 0 }));
    EXPECT_EQ(written([](DB_FILE* f) {
        const int ints[] = { 1, -1 };
        const int16_t shorts[] = { -2, 3 };
        const float floats[] = { -2.0f };
        const int8_t bytes[] = { -128, 127 };
        EXPECT_EQ(db_fwriteIntCount(f, ints, 2), 0);
        EXPECT_EQ(db_fwriteInt16List(f, shorts, 2), 0);
        EXPECT_EQ(db_fwriteFloatCount(f, floats, 1), 0);
        EXPECT_EQ(db_fwriteInt8List(f, bytes, 2), 0);
        // A count of zero adds nothing: the 18 expected bytes are 8 + 4 + 4 + 2 from the four
        // lists before it.
        EXPECT_EQ(db_fwriteInt32List(f, ints, 0), 0);
    }),
        (V { 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0, 3, 0xC0, 0, 0, 0, 0x80, 0x7F }));
}

TEST_F(Typed, ReadsTakeValuesBack)
{
    // The 25 bytes are split by the order of the reads below, 4, 4, 2, 2, 2, 4, 4, 1 and 2, so
    // moving one read shifts every value after it. The bool gets 0, 0, 1, 0, which is 256: it must
    // come out true although its lowest byte is zero.
    DB_FILE* f = reader({ 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x3F, 0x80,
        0, 0, 0, 0, 1, 0, 0x80, 0x12, 0x34 });
    ASSERT_NE(f, nullptr);
    int32_t i32 = 0;
    uint32_t u32 = 0;
    uint16_t u16 = 0;
    int16_t i16 = 0;
    float q = 0;
    bool b = false;
    int8_t i8 = 0;
    unsigned short s = 0;
    EXPECT_EQ(db_freadInt32(f, &i32), 0);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(db_freadUInt32(f, &u32), 0);
    EXPECT_EQ(u32, 4294967294u);
    EXPECT_EQ(db_freadUInt16(f, &u16), 0);
    EXPECT_EQ(u16, 65535);
    EXPECT_EQ(db_freadInt16(f, &i16), 0);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(db_freadInt16(f, &i16), 0);
    EXPECT_EQ(i16, -1);
    EXPECT_EQ(db_freadFloat(f, &q), 0);
    EXPECT_EQ(q, 1.0f);
    EXPECT_EQ(db_freadBool(f, &b), 0);
    EXPECT_TRUE(b);
    EXPECT_EQ(db_freadInt8(f, &i8), 0);
    EXPECT_EQ(i8, -128);
    EXPECT_EQ(db_freadShort(f, &s), 0);
    EXPECT_EQ(s, 0x1234);
    db_fclose(f);
}

TEST_F(Typed, FailuresConsumeWhatTheyReadAndKeepTheDestination)
{
    // Two whole ints and two bytes over, so a third int starts but cannot finish.
    fx.archive.add("TEN.BIN", std::vector<uint8_t> { 0, 0, 0, 1, 0, 0, 0, 2, 9, 9 });
    fx.archive.add("THREE.BIN", std::vector<uint8_t> { 1, 2, 3 });
    // The database from SetUp is closed so that the next open takes in the members just added.
    db_exit();
    ASSERT_NE(fx.open(), DB_INVALID);

    DB_FILE* f = db_fopen("three.bin", "rb");
    int value = 77;
    EXPECT_EQ(db_freadInt(f, &value), -1);
    EXPECT_EQ(value, 77);
    // The failed read still used up all three bytes.
    EXPECT_EQ(db_ftell(f), 3);
    db_fclose(f);

    f = db_fopen("ten.bin", "rb");
    int arr[3] = { 5, 5, 5 };
    EXPECT_EQ(db_freadIntCount(f, arr, 0), 0);
    EXPECT_EQ(db_ftell(f), 0);
    // Ten bytes give 1 and 2; the third int fails the call, yet the first two stay stored and
    // arr[2] keeps its 5.
    EXPECT_EQ(db_freadIntCount(f, arr, 3), -1);
    EXPECT_EQ(arr[0], 1);
    EXPECT_EQ(arr[1], 2);
    EXPECT_EQ(arr[2], 5);
    // Writes to a member change nothing; counted writes of nothing succeed without looking.
    db_rewind(f);
    EXPECT_EQ(db_fwriteInt(f, 1), -1);
    EXPECT_EQ(db_fwriteUInt8(f, 1), -1);
    EXPECT_EQ(db_fwriteIntCount(f, arr, 1), -1);
    EXPECT_EQ(db_fwriteIntCount(f, arr, 0), 0);
    // Reading the first int again shows that the refused writes did not move the position.
    EXPECT_EQ(db_freadInt(f, &value), 0);
    EXPECT_EQ(value, 1);
    db_fclose(f);

    unsigned char byte = 0;
    EXPECT_EQ(db_freadByte(nullptr, &byte), -1);
    EXPECT_EQ(db_fwriteByte(nullptr, 1), -1);
    EXPECT_EQ(db_fwriteByteCount(nullptr, &byte, 0), 0);
}

namespace {

// Kept at namespace scope because the callback is a lambda without captures and cannot reach a
// local.
unsigned int progress_calls = 0;

} // namespace

// Lists longer than a read chunk, in every member form and from a loose file: the same values, the same
// position after, the same progress calls as reading each byte, and a list cut short keeps its whole values.
TEST_F(Typed, LongListsReadAlikeInEveryForm)
{
    const int count = 3001; // 12004 bytes: past the chunk, and not a whole number of chunks
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; i++) {
        // The product wraps at 32 bits, for example 1013904226 for i = 2. The multiplier is odd,
        // so no two entries are equal and a skipped or repeated chunk shows up.
        uint32_t v = static_cast<uint32_t>(i) * 2654435761u;
        for (int b = 3; b >= 0; b--)
            bytes.push_back(static_cast<uint8_t>(v >> (b * 8)));
    }
    bytes.push_back(0xAB); // a value's first bytes only
    bytes.push_back(0xCD);
    const struct {
        const char* name;
        MemberForm form;
    } forms[] = {
        { "STORED.BIN", MemberForm::Stored },
        { "LZSS.BIN", MemberForm::Lzss },
        { "BLOCKS.BIN", MemberForm::Blocks },
        { "MIXED.BIN", MemberForm::MixedBlocks },
    };
    for (const auto& f : forms)
        fx.archive.add(f.name, bytes, f.form);
    ASSERT_TRUE(fx.patch("LOOSE.BIN", bytes));
    db_exit();
    ASSERT_NE(fx.open(), DB_INVALID);

    std::vector<std::string> names = { "loose.bin" };
    for (const auto& f : forms)
        names.push_back(f.name);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        progress_calls = 0;
        db_register_callback([] { progress_calls++; }, 1000);
        DB_FILE* f = db_fopen(name.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        int first = 0;
        // One single read first, so the list starts at offset 4 instead of at the beginning of the
        // data.
        ASSERT_EQ(db_freadInt(f, &first), 0);
        std::vector<int> values(count, 7);
        values[0] = first;
        ASSERT_EQ(db_freadIntCount(f, values.data() + 1, count - 1), 0);
        for (int i = 0; i < count; i++)
            ASSERT_EQ(static_cast<uint32_t>(values[i]), static_cast<uint32_t>(i) * 2654435761u) << i;
        EXPECT_EQ(db_ftell(f), count * 4);
        // 12004 bytes at one call per 1000 make 12 calls; the last 4 bytes do not earn another.
        EXPECT_EQ(progress_calls, 12u);

        db_rewind(f);
        std::vector<int> more(count + 1, 7);
        // 3002 ints need 12008 bytes and 12006 are there, so 3001 values arrive, the last slot
        // keeps its 7 and the two spare bytes are consumed.
        EXPECT_EQ(db_freadIntCount(f, more.data(), count + 1), -1);
        EXPECT_EQ(static_cast<uint32_t>(more[count - 1]), static_cast<uint32_t>(count - 1) * 2654435761u);
        EXPECT_EQ(more[count], 7);
        EXPECT_EQ(db_ftell(f), count * 4 + 2);
        db_fclose(f);
        db_register_callback(nullptr, 0);
    }
}

// A text member joins CR LF, so a list read from one sees the joined bytes, as single reads do.
TEST_F(Typed, ListsFromTextMembersJoinLineEnds)
{
    // Joining turns these eight bytes into 0, 10, 1, 2, 3, 4, 5. Three shorts take the first six
    // and leave the 5 unread; unjoined, the first would be 0x000D.
    fx.archive.add("CRLF.TXT", std::vector<uint8_t> { 0, '\r', '\n', 1, 2, 3, 4, 5 });
    db_exit();
    ASSERT_NE(fx.open(), DB_INVALID);
    DB_FILE* f = db_fopen("crlf.txt", "rt");
    ASSERT_NE(f, nullptr);
    unsigned short values[3] = {};
    EXPECT_EQ(db_freadShortCount(f, values, 3), 0);
    EXPECT_EQ(values[0], 0x000A);
    EXPECT_EQ(values[1], 0x0102);
    EXPECT_EQ(values[2], 0x0304);
    db_fclose(f);
}
