// Database file streams over every member form: reading, text mode, lines, seeking, the
// read-progress callback, whole-file reads, writes, and archives cut short or forged.
#include "plib/db/db.h"
#include "support/db_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace drovane;
using namespace drovane::test;

namespace {

// The form loops below walk this table, and add_all writes one member per entry. A form added here
// also needs a case in form_name, or its failures are reported as mixed-blocks.
const MemberForm kForms[] = { MemberForm::Stored, MemberForm::Lzss, MemberForm::LzssZero, MemberForm::Blocks,
    MemberForm::StoredBlocks, MemberForm::MixedBlocks };

// The text goes into SCOPED_TRACE, so a failed check inside a loop says which form it belongs to.
// MixedBlocks has no case of its own and takes the default.
const char* form_name(MemberForm form)
{
    switch (form) {
    case MemberForm::Stored:
        return "stored";
    case MemberForm::Lzss:
        return "lzss";
    case MemberForm::LzssZero:
        return "lzss-zero";
    case MemberForm::Blocks:
        return "blocks";
    case MemberForm::StoredBlocks:
        return "stored-blocks";
    default:
        return "mixed-blocks";
    }
}

// Each form holds the same contents under its own name.
class Stream : public ::testing::Test {
protected:
    DbFixture fx;
    // At 16384 bytes a block, 40000 bytes make two full blocks and a last one of 7232, so reads
    // cross two block edges and end in a short block.
    std::vector<uint8_t> big = text_bytes(40000, 11);

    // The form's enum value becomes the extension, so with base "BIG" the members are DATA\BIG.0
    // and so on if the values start at 0. The names must stay in step with name(), which builds
    // the same suffix.
    void add_all(const std::string& base, const std::vector<uint8_t>& data)
    {
        for (MemberForm form : kForms)
            fx.archive.add("DATA\\" + base + "." + std::to_string(static_cast<int>(form)), data, form);
    }
    // The directory is in lower case here and upper case in add_all, and callers pass the base in
    // lower case too, so every look-up through this helper also depends on names matching in any
    // letter case.
    static std::string name(const std::string& base, MemberForm form)
    {
        return "data\\" + base + "." + std::to_string(static_cast<int>(form));
    }
};

// The callback takes no argument, so its count has to live outside the fixture. It carries over
// from test to test, and a test that checks it sets it to zero first.
int progress_calls;
void on_progress()
{
    progress_calls++;
}

} // namespace

TEST_F(Stream, EveryFormReadsItsContents)
{
    add_all("BIG", big);
    add_all("EMPTY", {});
    ASSERT_NE(fx.open(), DB_INVALID);
    for (MemberForm form : kForms) {
        SCOPED_TRACE(form_name(form));
        DB_FILE* f = db_fopen(name("big", form).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(db_filelength(f), 40000);
        std::vector<uint8_t> got(40000);
        EXPECT_EQ(db_fread(got.data(), 1, 12345, f), 12345u);
        EXPECT_EQ(db_fgetc(f), big[12345]);
        // The first two reads leave the position at 12346, with 27654 bytes to go. That is 6913
        // whole items of 4 bytes, or 27652 bytes, which puts the position at 39998.
        EXPECT_EQ(db_fread(got.data() + 12346, 4, 20000, f), 6913u);
        EXPECT_EQ(db_ftell(f), 39998);
        // Two bytes are left, too few for one item of 4. The call returns 0 and must not consume
        // them, because the next read asks for single bytes and still gets both.
        EXPECT_EQ(db_fread(got.data() + 39998, 4, 1, f), 0u);
        EXPECT_EQ(db_fread(got.data() + 39998, 1, 5, f), 2u);
        // This byte was taken by db_fgetc and compared there, so it has to be put into the buffer
        // by hand before the whole contents are compared.
        got[12345] = big[12345];
        EXPECT_EQ(got, big);
        EXPECT_EQ(db_feof(f), 1);
        EXPECT_EQ(db_fgetc(f), -1);
        db_rewind(f);
        EXPECT_EQ(db_ftell(f), 0);
        EXPECT_EQ(read_all(f), big);
        db_fclose(f);

        f = db_fopen(name("empty", form).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // End of file is reported straight after opening, before any read has failed. It follows
        // from the position having reached the length, here 0, unlike the C library's feof, which
        // needs a failed read first.
        EXPECT_EQ(db_feof(f), 1);
        EXPECT_EQ(db_fgetc(f), -1);
        db_rewind(f);
        EXPECT_EQ(db_fseek(f, 0, SEEK_END), 0);
        db_fclose(f);
    }
}

TEST_F(Stream, OpenMembersInterleaveReadsOnOneArchive)
{
    // Every member shares the archive's one open file: each stream keeps its own place in it.
    add_all("BIG", big);
    ASSERT_NE(fx.open(), DB_INVALID);
    for (MemberForm form : kForms) {
        SCOPED_TRACE(form_name(form));
        DB_FILE* a = db_fopen(name("big", form).c_str(), "rb");
        DB_FILE* b = db_fopen(name("big", MemberForm::Stored).c_str(), "rb");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        std::vector<uint8_t> got_a(40000), got_b(40000);
        size_t at_a = 0, at_b = 0;
        // The steps add up to 40000, so stream a ends exactly at the end of its member. Stream b
        // takes one character and then half the step: 501, 2, 8501, 1, 4501 and 6499 bytes, 20005
        // in all. At step 1 the half is 0, and a read of no bytes must return 0 without moving b.
        for (size_t step : {1000u, 3u, 17000u, 1u, 9000u, 12996u}) {
            ASSERT_EQ(db_fread(got_a.data() + at_a, 1, step, a), step);
            at_a += step;
            const int c = db_fgetc(b);
            ASSERT_NE(c, -1);
            got_b[at_b++] = static_cast<uint8_t>(c);
            ASSERT_EQ(db_fread(got_b.data() + at_b, 1, step / 2, b), step / 2);
            at_b += step / 2;
        }
        EXPECT_EQ(at_a, 40000u);
        EXPECT_TRUE(std::equal(got_a.begin(), got_a.end(), big.begin()));
        // Stream b stops at 20005, so the comparison covers that much of its buffer; the rest is
        // still the zeros it was created with.
        EXPECT_TRUE(std::equal(got_b.begin(), got_b.begin() + static_cast<long>(at_b), big.begin()));
        EXPECT_EQ(db_ftell(b), static_cast<long>(at_b));
        db_fclose(a);
        db_fclose(b);
    }
}

TEST_F(Stream, TextModeJoinsCrLfOfMembersOnly)
{
    // The three texts cover a pair that is joined, a CR with nothing after it, and a CR followed
    // by another character. The last two must come through unchanged, so the reader has to look
    // one byte past a CR before it decides.
    add_all("CRLF", bytes_of("A\r\nB"));
    add_all("ENDCR", bytes_of("AB\r"));
    add_all("LONECR", bytes_of("A\rB"));
    ASSERT_TRUE(fx.patch("host.txt", "A\r\nB"));
    // A CR closing the first block and an LF opening the second.
    std::vector<uint8_t> edge(16384 + 10, 'x');
    // Index 16383 is the last byte of the first 16384-byte block and 16384 the first of the
    // second. The pair can be joined only if the reader fetches the next block while it still
    // holds the CR.
    edge[16383] = '\r';
    edge[16384] = '\n';
    fx.archive.add("EDGE.TXT", edge, MemberForm::MixedBlocks);
    // The same across the bytes a stored member's character reads take ahead at once.
    std::vector<uint8_t> ahead(4096 + 10, 'y');
    ahead[4095] = '\r';
    ahead[4096] = '\n';
    fx.archive.add("AHEAD.TXT", ahead, MemberForm::Stored);
    ASSERT_NE(fx.open(), DB_INVALID);
    for (MemberForm form : kForms) {
        SCOPED_TRACE(form_name(form));
        DB_FILE* f = db_fopen(name("crlf", form).c_str(), "rt");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(db_fgetc(f), 'A');
        EXPECT_EQ(db_fgetc(f), '\n');
        // The position counts the member's own bytes, not the characters handed out: two
        // characters have been returned, but A, CR and LF make 3.
        EXPECT_EQ(db_ftell(f), 3);
        EXPECT_EQ(db_fgetc(f), 'B');
        EXPECT_EQ(db_fgetc(f), -1);
        db_fclose(f);
        f = db_fopen(name("crlf", form).c_str(), "rb");
        EXPECT_EQ(read_all(f), bytes_of("A\r\nB"));
        db_fclose(f);
        f = db_fopen(name("endcr", form).c_str(), "r");
        EXPECT_EQ(read_all(f), bytes_of("AB\r"));
        db_fclose(f);
        f = db_fopen(name("lonecr", form).c_str(), "r");
        EXPECT_EQ(read_all(f), bytes_of("A\rB"));
        db_fclose(f);
    }
    // A loose host file opened with the same mode keeps its CR, so the joining belongs to archive
    // members and not to text mode as such.
    DB_FILE* f = db_fopen("host.txt", "rt");
    EXPECT_EQ(read_all(f), bytes_of("A\r\nB"));
    db_fclose(f);

    f = db_fopen("edge.txt", "rt");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> got = read_all(f);
    // One pair becomes one character, so 16394 bytes give 16393, and the line feed takes the place
    // the CR had at index 16383.
    EXPECT_EQ(got.size(), edge.size() - 1);
    EXPECT_EQ(got[16383], '\n');
    db_fclose(f);

    f = db_fopen("ahead.txt", "rt");
    ASSERT_NE(f, nullptr);
    got.clear();
    // The loop calls db_fgetc for each byte so that the pair at 4095 and 4096 is met by character
    // reads. The 'y' found at index 4096 shows that the byte after the pair was not swallowed with
    // it.
    for (int c = db_fgetc(f); c != -1; c = db_fgetc(f))
        got.push_back(static_cast<uint8_t>(c));
    EXPECT_EQ(got.size(), ahead.size() - 1);
    EXPECT_EQ(got[4095], '\n');
    EXPECT_EQ(got[4096], 'y');
    db_fclose(f);
}

// Character reads mixed with seeks and block reads give the member's bytes wherever they land, on both sides
// of the bytes read ahead, and a second stream of the same member keeps its own place.
TEST_F(Stream, CharacterReadsFollowSeeksAndBlockReads)
{
    add_all("BIG", big);
    ASSERT_NE(fx.open(), DB_INVALID);
    for (MemberForm form : kForms) {
        SCOPED_TRACE(form_name(form));
        DB_FILE* f = db_fopen(name("big", form).c_str(), "rb");
        DB_FILE* other = db_fopen(name("big", form).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(db_fgetc(other), big[0]);
        // The offsets fall on both sides of byte 4096, on the last byte, back near the start after
        // the end was reached, and on the byte before 8192. Bytes read ahead for one offset must
        // therefore be dropped or reused correctly at the next.
        for (long at : { 0L, 4095L, 4096L, 39999L, 100L, 8191L }) {
            SCOPED_TRACE(at);
            ASSERT_EQ(db_fseek(f, at, SEEK_SET), 0);
            EXPECT_EQ(db_fgetc(f), big[at]);
            // The first branch reads five bytes in all: one character, a block of three, one
            // character. From 4095 these are 4095, then 4096 to 4098, then 4099. At 39999 only the
            // one byte exists, so the next character must be -1.
            if (at + 4 < static_cast<long>(big.size())) {
                uint8_t three[3];
                ASSERT_EQ(db_fread(three, 1, 3, f), 3u);
                EXPECT_EQ(three[2], big[at + 3]);
                EXPECT_EQ(db_fgetc(f), big[at + 4]);
            } else {
                EXPECT_EQ(db_fgetc(f), -1);
            }
        }
        // This stream read one character before the loop, so its next byte is still the second,
        // however far the other stream has moved in the same member.
        EXPECT_EQ(db_fgetc(other), big[1]);
        db_fclose(other);
        db_fclose(f);
    }
}

TEST_F(Stream, LinesAndPushBack)
{
    add_all("LINE", bytes_of("ABCDEFG\nH"));
    ASSERT_NE(fx.open(), DB_INVALID);
    for (MemberForm form : kForms) {
        SCOPED_TRACE(form_name(form));
        DB_FILE* f = db_fopen(name("line", form).c_str(), "rt");
        ASSERT_NE(f, nullptr);
        char buf[8];
        memset(buf, 'z', sizeof(buf));
        // A buffer of one byte has room for the terminator alone. The call stores it, returns null
        // and consumes nothing, since the next line still begins with A.
        EXPECT_EQ(db_fgets(buf, 1, f), nullptr);
        EXPECT_STREQ(buf, "");
        // A size of 5 gives at most 4 characters and the terminator, so the line arrives as "ABCD"
        // and then "EFG\n", the second ended by both the size and the line feed.
        EXPECT_STREQ(db_fgets(buf, 5, f), "ABCD");
        EXPECT_STREQ(db_fgets(buf, 5, f), "EFG\n");
        // The character passed in is returned but not kept: pushing back moves the position one
        // byte back, so the next read gives the member's own line feed and not Q.
        EXPECT_EQ(db_ungetc('Q', f), 'Q');
        EXPECT_EQ(db_fgetc(f), '\n');
        EXPECT_STREQ(db_fgets(buf, 5, f), "H");
        EXPECT_EQ(db_fgets(buf, 5, f), nullptr);
        EXPECT_STREQ(buf, "");
        db_rewind(f);
        // At position 0 there is nothing to step back over. The call still returns its argument,
        // and the next read gives the first byte.
        EXPECT_EQ(db_ungetc('Q', f), 'Q');
        EXPECT_EQ(db_fgetc(f), 'A');
        db_fclose(f);
    }
}

// Lines read whole give what reading one character at a time gives, in every form: across the bytes read
// ahead and the block edges, with CR LF split by those edges, lone CRs, lines longer than the buffer, and
// the progress callback run at the same bytes.
TEST_F(Stream, LinesAgreeWithCharacterReads)
{
    std::vector<uint8_t> text;
    // Line i is i * 37 % 150 letters long, so i = 1 gives 37 and i = 4 gives 148, more than a
    // 100-byte buffer takes. The endings go by i % 5: two line feeds at 0, CR LF at 1 to 3, and a
    // lone CR at 4, which does not end a line.
    for (int i = 0; text.size() < 40000; i++) {
        text.insert(text.end(), static_cast<size_t>(i * 37 % 150), static_cast<uint8_t>('a' + i % 26));
        text.push_back(i % 5 == 0 ? '\n' : '\r');
        if (i % 5 != 4)
            text.push_back('\n');
    }
    // Each pair is placed with its CR as the last byte before the edge and its LF as the first
    // after it. 4096 and 8192 are edges of the bytes read ahead, 16384 and 32768 edges of blocks
    // as well.
    for (size_t edge : { size_t { 4096 }, size_t { 8192 }, size_t { 16384 }, size_t { 32768 } }) {
        text[edge - 1] = '\r';
        text[edge] = '\n';
    }
    // Both ways then meet the end once, with the one read that finds nothing.
    text.push_back('\n');
    add_all("LINES", text);
    ASSERT_NE(fx.open(), DB_INVALID);
    for (MemberForm form : kForms) {
        SCOPED_TRACE(form_name(form));
        // size 0 stands for the reference: one character at a time, cut the way lines of 100 bytes are.
        std::vector<std::string> lines[2];
        long counted[2];
        // Pass 0 builds the reference with db_fgetc and pass 1 reads the same member with
        // db_fgets; the results are compared once both have run.
        for (int pass = 0; pass < 2; pass++) {
            db_register_callback(nullptr, 0);
            db_register_callback(on_progress, 1000);
            // A count an earlier reader left above the threshold fires at the first byte read: one byte first
            // brings it below, so both ways count from the same footing whatever ran before.
            if (db_read_count() >= 1000) {
                DB_FILE* settle = db_fopen(name("lines", form).c_str(), "rt");
                ASSERT_NE(settle, nullptr);
                db_fgetc(settle);
                db_fclose(settle);
            }
            progress_calls = 0;
            long before = db_read_count();
            DB_FILE* f = db_fopen(name("lines", form).c_str(), "rt");
            ASSERT_NE(f, nullptr);
            char buf[100];
            if (pass == 0) {
                std::string line;
                for (int c = db_fgetc(f); c != -1; c = db_fgetc(f)) {
                    line.push_back(static_cast<char>(c));
                    // A line is cut at 99 characters, because db_fgets keeps the last of its 100
                    // bytes for the terminator. With another limit here the two lists would differ
                    // on the long lines.
                    if (c == '\n' || line.size() == sizeof(buf) - 1) {
                        lines[pass].push_back(line);
                        line.clear();
                    }
                }
                if (!line.empty())
                    lines[pass].push_back(line);
            } else {
                while (db_fgets(buf, sizeof(buf), f) != nullptr)
                    lines[pass].push_back(buf);
            }
            // The position includes both bytes of every joined pair, so it equals the size of the
            // text although fewer characters were returned.
            EXPECT_EQ(db_ftell(f), static_cast<long>(text.size()));
            // The count falls by 1000 each time the callback runs, so calls times 1000 plus the
            // change in the count gives the bytes counted. With 200 before, 3 calls and 450 after,
            // that is 3250.
            counted[pass] = progress_calls * 1000L + db_read_count() - before;
            db_fclose(f);
        }
        db_register_callback(nullptr, 0);
        // Two empty lists would also be equal; this makes sure the comparison below has real lines
        // to work on.
        EXPECT_GT(lines[0].size(), 500u);
        EXPECT_EQ(lines[1], lines[0]);
        EXPECT_EQ(counted[1], counted[0]);
    }
}

TEST_F(Stream, SeekingByDecodedPosition)
{
    add_all("BIG", big);
    ASSERT_NE(fx.open(), DB_INVALID);
    for (MemberForm form : kForms) {
        SCOPED_TRACE(form_name(form));
        DB_FILE* f = db_fopen(name("big", form).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // expect_pos is where the character after the seek is read from. That read moves the
        // position on by one, so a following SEEK_CUR step starts from expect_pos + 1.
        struct Step {
            long offset;
            int origin;
            long expect_pos;
        };
        // After the read at 100 the position is 101, which a move of 0 keeps. After the read at
        // 16383 it is 16384, so a move of 1 gives 16385; that read leaves 16386, and a move of -2
        // lands on 16384, the first byte of the second block.
        const Step steps[] = { { 20000, SEEK_SET, 20000 }, { 100, SEEK_SET, 100 }, { 0, SEEK_CUR, 101 },
            { 16383, SEEK_SET, 16383 }, { 1, SEEK_CUR, 16385 }, { -2, SEEK_CUR, 16384 }, { -1, SEEK_END, 39999 },
            { 32768, SEEK_SET, 32768 }, { 0, SEEK_SET, 0 }, { 39000, SEEK_SET, 39000 } };
        for (const Step& s : steps) {
            ASSERT_EQ(db_fseek(f, s.offset, s.origin), 0) << s.offset;
            int c = db_fgetc(f);
            ASSERT_EQ(c, big[static_cast<size_t>(s.expect_pos)]) << s.offset;
        }
        long pos = db_ftell(f);
        // A refused seek must leave the position alone. The refusals are one byte past the length,
        // a negative position, one past the end counted from SEEK_END, and an unknown origin; the
        // length itself, 40000, is a valid target.
        EXPECT_EQ(db_fseek(f, 40001, SEEK_SET), -1);
        EXPECT_EQ(db_fseek(f, -1, SEEK_SET), -1);
        EXPECT_EQ(db_fseek(f, 1, SEEK_END), -1);
        EXPECT_EQ(db_fseek(f, 0, 7), -1);
        EXPECT_EQ(db_ftell(f), pos);
        EXPECT_EQ(db_fseek(f, 0, SEEK_END), 0);
        EXPECT_EQ(db_feof(f), 1);
        EXPECT_EQ(db_fgetc(f), -1);
        // The failed read at the end did not move the position, so 3 back from 40000 is 39997 and
        // the last three bytes can be read again.
        EXPECT_EQ(db_fseek(f, -3, SEEK_CUR), 0);
        std::vector<uint8_t> tail(3);
        EXPECT_EQ(db_fread(tail.data(), 1, 3, f), 3u);
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), big.end() - 3));
        db_fclose(f);
    }
}

TEST_F(Stream, SeekToTheEndOfAMemberOfWholeBlocks)
{
    // 32768 is exactly two blocks, so the end falls on a block edge where no third block begins. A
    // seek there must not try to load one.
    std::vector<uint8_t> two = text_bytes(32768, 4);
    fx.archive.add("TWO.BIN", two, MemberForm::Blocks);
    ASSERT_NE(fx.open(), DB_INVALID);
    DB_FILE* f = db_fopen("two.bin", "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(db_fseek(f, 32768, SEEK_SET), 0);
    EXPECT_EQ(db_fgetc(f), -1);
    // Pushing back works from the end too: the position goes from 32768 to 32767, back inside the
    // second block, and the next read gives its last byte. A pushed character of 0 is returned as
    // 0 and is no failure.
    EXPECT_EQ(db_ungetc(0, f), 0);
    EXPECT_EQ(db_fgetc(f), two.back());
    ASSERT_EQ(db_fseek(f, 16384, SEEK_SET), 0);
    EXPECT_EQ(db_fgetc(f), two[16384]);
    db_fclose(f);
}

TEST_F(Stream, ItemsAreWholeOrNotAtAll)
{
    add_all("NINE", bytes_of("123456789"));
    ASSERT_NE(fx.open(), DB_INVALID);
    for (MemberForm form : kForms) {
        SCOPED_TRACE(form_name(form));
        DB_FILE* f = db_fopen(name("nine", form).c_str(), "rb");
        char buf[40] = {};
        // Nine bytes hold two items of 4. The ninth byte stays unread and the position is 8, not
        // 9.
        EXPECT_EQ(db_fread(buf, 4, 10, f), 2u);
        EXPECT_EQ(db_ftell(f), 8);
        // An item size of 0 and a null buffer both give 0 and leave the position at 8, which the
        // '9' read next confirms.
        EXPECT_EQ(db_fread(buf, 0, 10, f), 0u);
        EXPECT_EQ(db_fread(nullptr, 1, 1, f), 0u);
        EXPECT_EQ(db_fgetc(f), '9');
        db_fclose(f);
    }
}

TEST_F(Stream, WritesToMembersAndNullFilesFail)
{
    fx.archive.add("M.BIN", "member");
    ASSERT_NE(fx.open(), DB_INVALID);
    DB_FILE* f = db_fopen("m.bin", "rb");
    ASSERT_NE(f, nullptr);
    // A refused write returns the item count minus one: 2 for 3 items, and for 0 items the largest
    // size_t value, since the subtraction wraps. Callers must compare the result with the count
    // they passed; testing it against 0 would take the failure for success.
    EXPECT_EQ(db_fwrite("abc", 1, 3, f), 2u);
    EXPECT_EQ(db_fwrite("abc", 1, 0, f), static_cast<size_t>(-1));
    EXPECT_EQ(db_fputc('a', f), -1);
    EXPECT_EQ(db_fputs("a", f), -1);
    EXPECT_EQ(db_fprintf(f, "%d", 1), -1);
    // The whole member still comes back from its first byte, so the refused writes moved nothing.
    EXPECT_EQ(read_all(f), bytes_of("member"));
    db_fclose(f);
    EXPECT_EQ(db_fwrite("abc", 1, 3, nullptr), 2u);
    EXPECT_EQ(db_fclose(nullptr), -1);
    EXPECT_EQ(db_ftell(nullptr), -1);
    EXPECT_EQ(db_feof(nullptr), -1);
    EXPECT_EQ(db_filelength(nullptr), -1);
    EXPECT_EQ(db_fseek(nullptr, 0, SEEK_SET), -1);
    EXPECT_EQ(db_fgets(nullptr, 4, nullptr), nullptr);
    // There is no result to check here; the call has to return without touching the null file.
    db_rewind(nullptr);
}

TEST_F(Stream, HostFilesWriteAndReadBack)
{
    ASSERT_NE(fx.open(), DB_INVALID);
    // The placeholder file puts the out directory in place, so that opening a file for writing has
    // somewhere to create it.
    ASSERT_TRUE(write_file(fx.dir.join("patch/out/.keep"), std::string()));
    DB_FILE* f = db_fopen("out\\log.txt", "wt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(db_fprintf(f, "%s=%d\r\n", "x", 5), 5);
    EXPECT_GE(db_fputc('!', f), 0);
    EXPECT_EQ(db_fwrite("ab", 1, 2, f), 2u);
    db_fclose(f);
    f = db_fopen("OUT\\LOG.TXT", "rt");
    ASSERT_NE(f, nullptr);
    // The formatted text is 5 bytes, the character 1 and the block 2, which makes 8. The CR LF is
    // stored and read back as written.
    EXPECT_EQ(db_filelength(f), 8);
    EXPECT_EQ(read_all(f), bytes_of("x=5\r\n!ab"));
    // A host file's end is checked as non-zero and not as 1, since the C library promises no
    // particular value.
    EXPECT_NE(db_feof(f), 0);
    db_fclose(f);
}

TEST_F(Stream, ProgressCallbackRunsAtItsThreshold)
{
    add_all("BIG", big);
    ASSERT_NE(fx.open(), DB_INVALID);
    for (MemberForm form : { MemberForm::Stored, MemberForm::Lzss }) {
        SCOPED_TRACE(form_name(form));
        db_register_callback(nullptr, 0);
        db_register_callback(on_progress, 8192);
        progress_calls = 0;
        // Reading from the start with the count where the previous form left it.
        unsigned int before = db_read_count();
        DB_FILE* f = db_fopen(name("big", form).c_str(), "rb");
        std::vector<uint8_t> buf(20000);
        EXPECT_EQ(db_fread(buf.data(), 1, 20000, f), 20000u);
        // The callback runs once for every 8192 bytes counted, and the remainder stays for the
        // next read. Starting from 0, 20000 bytes give 2 calls and leave 3616; the next form then
        // reaches 23616, which is 2 calls and 7232 left.
        EXPECT_EQ(progress_calls, static_cast<int>((before + 20000) / 8192));
        EXPECT_EQ(db_read_count(), (before + 20000) % 8192);
        db_fclose(f);
    }
    db_register_callback(on_progress, 10);
    progress_calls = 0;
    unsigned int before = db_read_count();
    // A character read counts one byte even when there is no file.
    EXPECT_EQ(db_fgetc(nullptr), -1);
    // When that byte reaches the threshold the count goes back to 0 and not to a remainder: from
    // 7232 with a threshold of 10 the result is 0, where a remainder would be 3.
    EXPECT_EQ(db_read_count(), before + 1 >= 10 ? 0u : before + 1);
}

TEST_F(Stream, ProgressCallbackOnBlocksAndWholeReads)
{
    fx.archive.add("BLK.BIN", big, MemberForm::Blocks);
    ASSERT_NE(fx.open(), DB_INVALID);
    db_register_callback(on_progress, 8192);
    progress_calls = 0;
    DB_FILE* f = db_fopen("blk.bin", "rb");
    std::vector<uint8_t> buf(40000);
    unsigned int before = db_read_count();
    EXPECT_EQ(db_fread(buf.data(), 1, 40000, f), 40000u);
    EXPECT_EQ(buf, big);
    // The threshold falls inside the 16384-byte blocks as well as at their edges. Starting from 0,
    // 40000 bytes give 4 calls, the same sum as for a member without blocks.
    EXPECT_EQ(progress_calls, static_cast<int>((before + 40000) / 8192));
    db_fclose(f);

    std::vector<uint8_t> whole(40000);
    EXPECT_EQ(db_read_to_buf("blk.bin", whole.data(), whole.size()), 0);
    EXPECT_EQ(whole, big);
}

TEST_F(Stream, WholeFileReadsRespectTheBuffer)
{
    add_all("BIG", big);
    ASSERT_TRUE(fx.patch("loose.bin", "loose bytes"));
    ASSERT_NE(fx.open(), DB_INVALID);
    for (MemberForm form : kForms) {
        SCOPED_TRACE(form_name(form));
        std::vector<uint8_t> buf(40000);
        EXPECT_EQ(db_read_to_buf(name("big", form).c_str(), buf.data(), buf.size()), 0);
        EXPECT_EQ(buf, big);
        // One byte short is refused outright; the call does not fill what there is room for.
        std::vector<uint8_t> small(39999);
        EXPECT_EQ(db_read_to_buf(name("big", form).c_str(), small.data(), small.size()), -1);
    }
    // Eleven bytes are the exact length of the loose file, so an exact fit succeeds and a stated
    // size of 10 fails, as it does for members.
    std::vector<uint8_t> buf(11);
    EXPECT_EQ(db_read_to_buf("loose.bin", buf.data(), buf.size()), 0);
    EXPECT_EQ(buf, bytes_of("loose bytes"));
    EXPECT_EQ(db_read_to_buf("loose.bin", buf.data(), 10), -1);
    EXPECT_EQ(db_read_to_buf("missing.bin", buf.data(), buf.size()), -1);
    EXPECT_EQ(db_read_to_buf("loose.bin", nullptr, 10), -1);
}

TEST_F(Stream, TruncatedArchiveFailsReadsNotTheProcess)
{
    add_all("BIG", big);
    std::vector<uint8_t> bytes = fx.archive.build();
    // Cut the archive in the middle of the data: every form loses its tail.
    bytes.resize(bytes.size() - 100000);
    ASSERT_TRUE(write_file(fx.archive_path(), bytes));
    // The opening still succeeds, because the directory survives the cut and the data alone is
    // shortened. The damage has to be noticed later, when a member is opened or read.
    ASSERT_NE(db_init(fx.archive_path().c_str(), nullptr, nullptr, 1), DB_INVALID);
    for (MemberForm form : kForms) {
        SCOPED_TRACE(form_name(form));
        DB_FILE* f = db_fopen(name("big", form).c_str(), "rb");
        // Refusing to open a member whose data is gone is as good an answer as failing its reads,
        // so either is accepted.
        if (f == nullptr)
            continue;
        std::vector<uint8_t> buf(40000);
        // The results of these reads and seeks are left unchecked; they have to return and stay
        // within the buffer. The whole-file read below is the one that must report failure.
        db_fread(buf.data(), 1, buf.size(), f);
        read_all(f);
        db_fseek(f, 39000, SEEK_SET);
        db_fgetc(f);
        db_fseek(f, 10, SEEK_SET);
        db_fgetc(f);
        db_fclose(f);
        EXPECT_NE(db_read_to_buf(name("big", form).c_str(), buf.data(), buf.size()), 0);
    }
}

TEST_F(Stream, ForgedEntriesAreRefused)
{
    fx.archive.add("GOOD.BIN", "good", MemberForm::Stored);
    std::vector<uint8_t> bytes = fx.archive.build();
    // The entry's fields follow its name in the root table; forge each in turn.
    auto at = std::search(bytes.begin(), bytes.end(), std::begin("GOOD.BIN"), std::end("GOOD.BIN") - 1);
    ASSERT_NE(at, bytes.end());
    // The name is 8 characters long and its fields follow directly. The search above leaves out
    // the literal's terminating zero, which is not part of the stored name.
    size_t fields = static_cast<size_t>(at - bytes.begin()) + 8;
    struct Forge {
        const char* what;
        int field;
        uint32_t value;
    };
    // Field 0 is the form, 1 the offset, 2 the length, and 3 the packed length, each 4 bytes wide.
    for (const Forge& forge : { Forge { "negative length", 2, 0xFFFFFFF0u }, Forge { "huge length", 2, 0x7FFFFFF0u },
             Forge { "offset past the end", 1, 0x7FFFFFF0u }, Forge { "negative offset", 1, 0x80000000u },
             Forge { "unknown form", 0, 0x80u }, Forge { "packed huge", 0, 0x10u } }) {
        SCOPED_TRACE(forge.what);
        std::vector<uint8_t> copy = bytes;
        size_t p = fields + static_cast<size_t>(forge.field) * 4;
        // The fields are stored with the highest byte first, so 0x7FFFFFF0 is written as 7F FF FF
        // F0. Field 2 begins 8 bytes after the first.
        copy[p] = static_cast<uint8_t>(forge.value >> 24);
        copy[p + 1] = static_cast<uint8_t>(forge.value >> 16);
        copy[p + 2] = static_cast<uint8_t>(forge.value >> 8);
        copy[p + 3] = static_cast<uint8_t>(forge.value);
        // Setting the form alone would leave a small entry, so the length's top byte is raised as
        // well: 4 becomes 0x7F000004, while the packed length keeps a zero top byte.
        if (std::string(forge.what) == "packed huge") {
            copy[fields + 8] = 0x7F;
            copy[fields + 12] = 0x00;
        }
        ASSERT_TRUE(write_file(fx.archive_path(), copy));
        ASSERT_NE(db_init(fx.archive_path().c_str(), nullptr, nullptr, 1), DB_INVALID);
        EXPECT_EQ(db_fopen("good.bin", "rb"), nullptr);
        unsigned char buf[8];
        EXPECT_EQ(db_read_to_buf("good.bin", buf, sizeof(buf)), -1);
        // The next round rewrites the archive under the same path, so the database opened on this
        // one is closed first.
        db_exit();
    }
}

TEST_F(Stream, DirectoryThatCannotBeReadFailsTheOpening)
{
    fx.archive.add("A\\B.BIN", "b");
    std::vector<uint8_t> bytes = fx.archive.build();
    for (size_t cut : { size_t(0), size_t(3), size_t(16), size_t(20), size_t(40), size_t(60) }) {
        ASSERT_TRUE(write_file(fx.archive_path(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut))));
        EXPECT_EQ(db_init(fx.archive_path().c_str(), nullptr, nullptr, 1), DB_INVALID) << cut;
        // A failed opening must not leave a slot in use, whichever part of the directory was cut
        // off.
        EXPECT_EQ(db_total(), 0);
    }
    // Entry tables must hold 16-byte values; a header claiming more entries than the file holds
    // is refused before anything is allocated for them.
    std::vector<uint8_t> bad = bytes;
    bad[3] = 0xFF;
    bad[2] = 0xFF;
    ASSERT_TRUE(write_file(fx.archive_path(), bad));
    EXPECT_EQ(db_init(fx.archive_path().c_str(), nullptr, nullptr, 1), DB_INVALID);
    // The second forgery starts again from the bytes as built, so its refusal cannot be owed to
    // the first one.
    bad = bytes;
    bad[5] = 0x7F;
    ASSERT_TRUE(write_file(fx.archive_path(), bad));
    EXPECT_EQ(db_init(fx.archive_path().c_str(), nullptr, nullptr, 1), DB_INVALID);
}

TEST_F(Stream, WholeReadsAndStreamsAgreeOnDamagedMembers)
{
    // Each member read both ways: db_read_to_buf and db_fopen with one db_fread of the whole length give the
    // same answer, success with the same bytes (a short part reads as zeros, where the stream puts it) or failure.
    std::vector<uint8_t> text = text_bytes(20000, 5);
    std::vector<uint8_t> packed = lzss_pack(text);
    // Half of the packed data is kept and its own size is declared as the packed length, so the
    // entry agrees with its data and the shortage shows up during decoding, against the claimed
    // 20000 bytes.
    std::vector<uint8_t> short_lzss(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2));
    // A block begins with two bytes, highest first: the top bit marks a stored block and the other
    // 15 bits give its size, so 80 64 is 100 stored bytes. A block before the last should give
    // 16384, which leaves this one 16284 short.
    std::vector<uint8_t> short_block = { 0x80, 0x64 };           // a stored first block of 100 bytes
    short_block.insert(short_block.end(), text.begin(), text.begin() + 100);
    short_block.insert(short_block.end(), { 0x80, 0x0A });       // then the last, of 10
    short_block.insert(short_block.end(), text.begin(), text.begin() + 10);
    std::vector<uint8_t> packed_first = lzss_pack(std::vector<uint8_t>(text.begin(), text.begin() + 50));
    // With the top bit clear the header gives the size of packed data. These bytes decode to 50,
    // again far fewer than the 16384 due from a first block.
    std::vector<uint8_t> short_packed_block = { static_cast<uint8_t>(packed_first.size() >> 8),
        static_cast<uint8_t>(packed_first.size()) };
    short_packed_block.insert(short_packed_block.end(), packed_first.begin(), packed_first.end());
    short_packed_block.insert(short_packed_block.end(), { 0x80, 0x05, 'a', 'b', 'c', 'd', 'e' });
    // One block of five bytes stands where a length of 16384 + 5 calls for two, so the member's
    // own data ends where the second header is due.
    std::vector<uint8_t> missing_header = { 0x80, 0x05, 'a', 'b', 'c', 'd', 'e' };

    fx.archive.add_raw("SHORT.LZ", 0x10, 20000, short_lzss, static_cast<uint32_t>(short_lzss.size()));
    fx.archive.add_raw("SHORT.BLK", 0x40, 16384 + 10, short_block, 0);
    fx.archive.add_raw("SHORTLZ.BLK", 0x40, 16384 + 5, short_packed_block, 0);
    fx.archive.add_raw("NOHEAD.BLK", 0x40, 16384 + 5, missing_header, 0);
    fx.archive.add("PAD.BIN", random_bytes(70000, 7));
    ASSERT_NE(fx.open(false), DB_INVALID);

    for (const char* name : { "short.lz", "short.blk", "shortlz.blk", "nohead.blk" }) {
        SCOPED_TRACE(name);
        dir_entry_s e {};
        ASSERT_EQ(db_dir_entry(name, &e), 0);
        size_t length = static_cast<size_t>(e.length);
        // Both buffers start out as 0xAA, so a byte that one way sets to zero and the other leaves
        // untouched shows up as a difference.
        std::vector<uint8_t> whole(length, 0xAA);
        int whole_result = db_read_to_buf(name, whole.data(), whole.size());
        std::vector<uint8_t> streamed(length, 0xAA);
        DB_FILE* f = db_fopen(name, "rb");
        // A stream that could not be opened counts as 0 bytes read. The lengths here are above 0,
        // so a refused opening is a failure and must be matched by a failed whole read.
        size_t got = f != nullptr ? db_fread(streamed.data(), 1, length, f) : 0;
        if (f != nullptr)
            db_fclose(f);
        bool stream_ok = got == length;
        EXPECT_EQ(whole_result == 0, stream_ok) << "whole " << whole_result << ", streamed " << got;
        if (whole_result == 0 && stream_ok) {
            EXPECT_EQ(whole, streamed);
        }
    }
}

TEST_F(Stream, HostileBlocksStayInsideTheBlockBuffer)
{
    // A stored block claiming 32767 bytes, a packed block decoding far past 16384 bytes, an
    // empty block, and a header cut in half: none may write past the block buffer or hang.
    std::vector<uint8_t> stored_big = { 0xFF, 0xFF };
    std::vector<uint8_t> fill = random_bytes(32767, 6);
    stored_big.insert(stored_big.end(), fill.begin(), fill.end());
    std::vector<uint8_t> packed_big;
    std::vector<uint8_t> refs;
    // Each of the 200 groups is a flag byte and eight two-byte references, 17 bytes, so 3400 bytes
    // carry 1600 references. At more than about ten bytes of output per reference the block passes
    // 16384.
    for (int g = 0; g < 200; g++) {
        refs.push_back(0x00);
        for (int i = 0; i < 8; i++) {
            refs.push_back(0x00);
            refs.push_back(0x0F);
        }
    }
    packed_big.push_back(static_cast<uint8_t>(refs.size() >> 8));
    packed_big.push_back(static_cast<uint8_t>(refs.size()));
    packed_big.insert(packed_big.end(), refs.begin(), refs.end());
    // These are three headers of size 0, one for each block that a length of 40000 needs.
    std::vector<uint8_t> empty_blocks = { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };
    // A whole stored block of two bytes is followed by a single byte, half of the next header. The
    // claimed 20000 bytes make the reader go looking for that second block.
    std::vector<uint8_t> cut = { 0x80, 0x02, 'a', 'b', 0x80 };

    fx.archive.add_raw("STORED.BLK", 0x40, 40000, stored_big, 0);
    fx.archive.add_raw("PACKED.BLK", 0x40, 40000, packed_big, 0);
    fx.archive.add_raw("EMPTY.BLK", 0x40, 40000, empty_blocks, 0);
    fx.archive.add_raw("CUT.BLK", 0x40, 20000, cut, 0);
    // Padding so that the forged lengths pass the archive size checks.
    fx.archive.add("PAD.BIN", random_bytes(70000, 7));
    ASSERT_NE(fx.open(false), DB_INVALID);

    for (const char* name : { "stored.blk", "packed.blk", "empty.blk", "cut.blk" }) {
        SCOPED_TRACE(name);
        // The forged blocks are not noticed on opening. Text mode sends them through the joining
        // of CR LF as well, which looks ahead across block edges.
        DB_FILE* f = db_fopen(name, "rt");
        ASSERT_NE(f, nullptr);
        std::vector<uint8_t> buf(40000);
        size_t got = db_fread(buf.data(), 1, buf.size(), f);
        EXPECT_LE(got, buf.size());
        read_all(f);
        // The seeks go forward into the second block and then back into the first, so forged
        // headers are met again out of order. For cut.blk 30000 lies past the length; the results
        // are not checked.
        db_fseek(f, 30000, SEEK_SET);
        db_fgetc(f);
        db_fseek(f, 5, SEEK_SET);
        db_fgetc(f);
        db_rewind(f);
        db_fgetc(f);
        db_fclose(f);
        // What the bytes after a forged block decode to is open; staying in bounds is not.
        db_read_to_buf(name, buf.data(), buf.size());
    }
    // Empty blocks read as zeros and a header cut short ends the member, the same both ways.
    for (const char* name : { "empty.blk", "cut.blk" }) {
        SCOPED_TRACE(name);
        dir_entry_s e {};
        ASSERT_EQ(db_dir_entry(name, &e), 0);
        std::vector<uint8_t> whole(static_cast<size_t>(e.length));
        int result = db_read_to_buf(name, whole.data(), whole.size());
        DB_FILE* s = db_fopen(name, "rb");
        std::vector<uint8_t> streamed(whole.size());
        // The stream's answer is reduced to whether the full length came back, to match the
        // success or failure that db_read_to_buf reports.
        bool streamed_whole = db_fread(streamed.data(), 1, streamed.size(), s) == streamed.size();
        db_fclose(s);
        EXPECT_EQ(result == 0, streamed_whole);
        if (result == 0) {
            EXPECT_EQ(whole, streamed);
        }
    }
    // The first block of the stored one holds its first 16384 bytes; the rest of its claim is dropped.
    DB_FILE* f = db_fopen("stored.blk", "rb");
    std::vector<uint8_t> first(16384);
    EXPECT_EQ(db_fread(first.data(), 1, first.size(), f), first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), fill.begin()));
    db_fclose(f);
}
