// The byte reader over a whole file in memory: both byte orders, no read past the end, and text lines.
#include "plib/db/db_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace drovane;

TEST(DbReader, ReadsValuesInBothByteOrders)
{
    // Read in turn, these are four bytes big-endian, two big-endian (0xFFFE, or -2 when signed),
    // four little-endian (80 00 00 01) and a last single byte, 11 in all.
    const unsigned char bytes[] = {0x12, 0x34, 0x56, 0x78, 0xFF, 0xFE, 0x80, 0x00, 0x00, 0x01, 0xAB};
    DbReader r = db_reader(bytes, sizeof(bytes));
    uint32_t be32 = 0;
    int16_t be16s = 0;
    uint32_t le32 = 0;
    uint8_t byte = 0;
    ASSERT_TRUE(db_read_be_uint32(&r, &be32));
    ASSERT_TRUE(db_read_be_int16(&r, &be16s));
    ASSERT_TRUE(db_read_le_uint32(&r, &le32));
    ASSERT_TRUE(db_read_uint8(&r, &byte));
    EXPECT_EQ(be32, 0x12345678u);
    EXPECT_EQ(be16s, -2);
    EXPECT_EQ(le32, 0x01000080u);
    EXPECT_EQ(byte, 0xAB);
    EXPECT_EQ(db_reader_left(&r), 0u);
    EXPECT_FALSE(db_read_uint8(&r, &byte));

    // The failed read above has left the reader unusable, so a fresh one is needed before seeking.
    r = db_reader(bytes, sizeof(bytes));
    uint16_t le16 = 0;
    int32_t be32s = 0;
    int32_t le32s = 0;
    // Seek offsets count from the start of the data. Going back to 4 each time reads the same FF
    // FE 80 00 in different ways: negative as a big-endian int32, positive as a little-endian one.
    ASSERT_TRUE(db_read_seek(&r, 4));
    ASSERT_TRUE(db_read_le_uint16(&r, &le16));
    EXPECT_EQ(le16, 0xFEFFu);
    ASSERT_TRUE(db_read_seek(&r, 4));
    ASSERT_TRUE(db_read_be_int32(&r, &be32s));
    EXPECT_EQ(be32s, static_cast<int32_t>(0xFFFE8000u));
    ASSERT_TRUE(db_read_seek(&r, 4));
    ASSERT_TRUE(db_read_le_int32(&r, &le32s));
    EXPECT_EQ(le32s, static_cast<int32_t>(0x0080FEFFu));
}

TEST(DbReader, AReadPastTheEndFailsReadsNothingAndFailsWhatFollows)
{
    const unsigned char bytes[] = {1, 2, 3, 4, 5};
    // Each read starts at offset 2 of five bytes: three are left.
    struct Case {
        const char* what;
        bool (*read)(DbReader*);
        bool ok;
    };
    // In the rows that preset a value, the lambda returns false only if the read failed and also
    // left that value alone. The SIZE_MAX span catches a bounds check that adds: 2 + SIZE_MAX
    // wraps round to 1. Seeking to 5, the very end, is allowed, but 6 is not. In the last row the
    // first read takes two of the three bytes, leaving too few for the second.
    const Case cases[] = {
        {"be32", [](DbReader* r) { uint32_t v = 7; return db_read_be_uint32(r, &v) || v != 7; }, false},
        {"le32", [](DbReader* r) { int32_t v = 7; return db_read_le_int32(r, &v) || v != 7; }, false},
        {"bytes 4", [](DbReader* r) { unsigned char b[4] = {}; return db_read_bytes(r, b, 4) || b[0] != 0; }, false},
        {"bytes 3", [](DbReader* r) { unsigned char b[3]; return db_read_bytes(r, b, 3); }, true},
        {"skip 4", [](DbReader* r) { return db_read_skip(r, 4); }, false},
        {"skip 3", [](DbReader* r) { return db_read_skip(r, 3); }, true},
        {"span huge", [](DbReader* r) { return db_read_span(r, SIZE_MAX) != nullptr; }, false},
        {"seek 6", [](DbReader* r) { return db_read_seek(r, 6); }, false},
        {"seek 5", [](DbReader* r) { return db_read_seek(r, 5); }, true},
        {"be16 then be16", [](DbReader* r) { uint16_t v; return db_read_be_uint16(r, &v) && db_read_be_uint16(r, &v); },
         false},
    };
    for (const Case& c : cases) {
        DbReader r = db_reader(bytes, sizeof(bytes));
        ASSERT_TRUE(db_read_skip(&r, 2));
        EXPECT_EQ(c.read(&r), c.ok) << c.what;
        if (!c.ok) {
            // Sticky: even a read that would fit now fails, and nothing is left.
            uint8_t v = 9;
            // Offset 0 is in range, so only the earlier failure can make this seek fail; seeking
            // back does not revive a reader.
            EXPECT_FALSE(db_read_seek(&r, 0)) << c.what;
            EXPECT_FALSE(db_read_uint8(&r, &v)) << c.what;
            EXPECT_EQ(v, 9) << c.what;
            EXPECT_EQ(db_reader_left(&r), 0u) << c.what;
        }
    }
    // A null buffer gives nothing to read, whatever size is claimed with it.
    DbReader none = db_reader(nullptr, 10);
    uint8_t v = 0;
    EXPECT_FALSE(db_read_uint8(&none, &v));
}

TEST(DbReader, TextLinesEndAtALineFeedAndKeepAtMostTheirLimit)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // The limit is 5, so "abcdefgh" keeps "abcde" and the next read starts at "ij", not "fgh". The
    // NUL row passes its length, 8, because a string built from the bare literal would end at the
    // NUL.
    const Case cases[] = {
        {"empty", "", {}},
        {"a blank line", "\n", {""}},
        {"the last line without a line feed", "ab\ncd", {"ab", "cd"}},
        {"carriage returns before the line end", "ab\r\n\r\ncd\r\r", {"ab", "", "cd"}},
        {"a carriage return inside", "a\rb\n", {"a\rb"}},
        {"the rest of an overlong line passed over", "abcdefgh\nij\nklmnop", {"abcde", "ij", "klmno"}},
        {"a carriage return just past the limit", "abcde\r\nf", {"abcde", "f"}},
        {"a NUL ends the text", std::string("ab\0cd\nef", 8), {"ab", "ef"}},
    };
    for (const Case& c : cases) {
        DbReader r = db_reader(c.bytes.data(), c.bytes.size());
        std::vector<std::string> lines;
        // A leftover value shows that the reader clears the line itself: for the empty input the
        // loop body never runs, yet the line must end up empty.
        std::string line = "old";
        while (db_read_text_line(&r, &line, 5)) {
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(line, "") << c.what;
        // Running out of lines is the normal end of the loop and must not count as a failed read.
        EXPECT_FALSE(r.failed) << c.what;
    }
}
