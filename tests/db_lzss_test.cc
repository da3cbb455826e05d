// LZSS decoder: the stream's worked examples, bounds on hostile input, and round trips
// through the game's packer.
#include "game/screens/lzs.h"
#include "plib/db/db_lzss.h"
#include "support/archive_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace drovane;
using namespace drovane::test;

namespace {

// A host file holding the bytes, positioned at `lead` bytes of padding before them.
FILE* stream_of(const std::vector<uint8_t>& bytes, size_t lead = 0, size_t trail = 0)
{
    // tmpfile gives a binary stream open for both writing and reading, and the file is deleted
    // once closed, so the caller owns the handle and has to fclose it.
    FILE* f = tmpfile();
    std::vector<uint8_t> all(lead, 0xEE);
    all.insert(all.end(), bytes.begin(), bytes.end());
    all.insert(all.end(), trail, 0xDD);
    // An empty vector may hand out a null data pointer, so nothing is written for an empty stream.
    if (!all.empty())
        fwrite(all.data(), 1, all.size(), f);
    // Besides putting the decoder on the stream's first byte, this seek is the positioning call C
    // requires between writing a stream and reading it.
    fseek(f, static_cast<long>(lead), SEEK_SET);
    return f;
}

// The stream's size goes in as the encoded length and cap as the room for output. The result is
// cut to the returned count, so comparing vectors checks the length as well as the bytes.
std::vector<uint8_t> decode_file(const std::vector<uint8_t>& stream, size_t cap)
{
    FILE* f = stream_of(stream);
    std::vector<uint8_t> out(cap);
    int n = lzss_decode_to_buf(f, out.data(), static_cast<unsigned int>(stream.size()), out.size());
    fclose(f);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::vector<uint8_t> decode_to_file(const std::vector<uint8_t>& stream)
{
    FILE* in = stream_of(stream);
    FILE* out = tmpfile();
    lzss_decode_to_file(in, out, static_cast<unsigned int>(stream.size()));
    // The output file started empty, so its position after decoding is the number of bytes
    // written; it has to be taken before the rewind.
    std::vector<uint8_t> result(static_cast<size_t>(ftell(out)));
    rewind(out);
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not compile
    // in a function returning a vector.
    EXPECT_EQ(fread(result.data(), 1, result.size(), out), result.size());
    fclose(in);
    fclose(out);
    return result;
}

std::vector<uint8_t> decode_mem(const std::vector<uint8_t>& stream, size_t cap)
{
    std::vector<uint8_t> out(cap);
    out.resize(lzss_decode_mem(stream.data(), stream.size(), out.data(), out.size(), nullptr));
    return out;
}

} // namespace

// A flag byte covers up to eight items, lowest bit first: 1 is a literal, 0 a two-byte reference.
// The first byte and the high nibble of the second give the window position, the low nibble the
// length less 3. So 0xEE 0xF2 is position 0xFEE (4078), where output starts, with length 5: after
// 'A' it keeps copying the byte just written and makes six in all.
TEST(LzssDecode, WorkedExamplesAgreeAcrossAllDecoders)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        std::string expected;
    };
    std::vector<Case> cases = {
        { "empty", {}, "" },
        { "lone flag byte", { 0x00 }, "" },
        { "eight literals", { 0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H' }, "ABCDEFGH" },
        { "reference to the initial blanks", { 0x00, 0x00, 0x00 }, "   " },
        { "overlapping copy", { 0x01, 'A', 0xEE, 0xF2 }, "AAAAAA" },
        { "longest reference", { 0x01, 'x', 0xEE, 0xFF }, std::string(19, 'x') },
        { "shortest reference", { 0x01, 'x', 0xEE, 0xF0 }, std::string(4, 'x') },
        // Position 4095 length 3 reads 4095, 0 and 1, each just after the copy wrote it.
        { "wrapping window", { 0xFE, 0x00, 0x00 }, "" },
        { "stream ending inside a reference", { 0x01, 'A', 0xEE }, "A" },
    };
    // 17 literals fill positions 4078..4094, an 18th lands on 4095; then read 4095, 0, 1.
    std::vector<uint8_t> wrap = { 0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xFF, 'i', 'j', 'k', 'l', 'm', 'n',
        'o', 'p', 0x03, 'q', 'r', 0xFF, 0xF0 };
    // Index 7 is the "wrapping window" row, whose table entries are only placeholders. A row
    // inserted above it must move this index too.
    cases[7].stream = wrap;
    cases[7].expected = "abcdefghijklmnopqrrrr";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> want(c.expected.begin(), c.expected.end());
        EXPECT_EQ(decode_file(c.stream, 64), want);
        EXPECT_EQ(decode_mem(c.stream, 64), want);
        EXPECT_EQ(decode_to_file(c.stream), want);
    }
}

TEST(LzssDecode, ReferenceAFullWindowBack)
{
    // 4096 literals bring the window index back to 4078; a reference to 4078 then reads the first literal
    // written (4096 bytes back, not the byte just written), and the two after it.
    std::vector<uint8_t> literals(4096);
    // 251 does not divide 4096, so the pattern is out of step after a full window: the literals at
    // 4078 to 4080 are 1, 8, 15, while the last one written is 52. A wrong position therefore
    // shows in the output.
    for (size_t i = 0; i < literals.size(); i++)
        literals[i] = static_cast<uint8_t>((i * 7 + 1) % 251);
    std::vector<uint8_t> stream;
    // 4096 is a multiple of 8, so the groups come out whole and the slice never runs past the
    // literals.
    for (size_t i = 0; i < literals.size(); i += 8) {
        stream.push_back(0xFF);
        stream.insert(stream.end(), literals.begin() + static_cast<long>(i), literals.begin() + static_cast<long>(i + 8));
    }
    stream.insert(stream.end(), { 0x00, 0xEE, 0xF0 });
    std::vector<uint8_t> want = literals;
    want.insert(want.end(), literals.begin(), literals.begin() + 3);
    EXPECT_EQ(decode_file(stream, 5000), want);
    EXPECT_EQ(decode_mem(stream, 5000), want);
    EXPECT_EQ(decode_to_file(stream), want);
}

TEST(LzssDecode, LeavesTheFileJustAfterTheStream)
{
    std::vector<uint8_t> stream = lzss_pack(text_bytes(5000, 3));
    // The file position must come out the same whether the output fits, is cut short at 100 bytes
    // or has no room at all, so input left over once the buffer is full still has to be passed.
    for (size_t cap : { size_t(5000), size_t(100), size_t(0) }) {
        FILE* f = stream_of(stream, 7, 9);
        std::vector<uint8_t> out(cap + 1);
        lzss_decode_to_buf(f, out.data(), static_cast<unsigned int>(stream.size()), cap);
        EXPECT_EQ(ftell(f), static_cast<long>(7 + stream.size())) << "cap " << cap;
        fclose(f);
    }
}

TEST(LzssDecode, OutputNeverPassesTheCapacity)
{
    // Every reference of 18 bytes: far more output than the buffer holds.
    std::vector<uint8_t> stream;
    // Each group is a flag byte and eight references of 18 bytes, 144 bytes of output, so the
    // whole stream stands for 14400.
    for (int g = 0; g < 100; g++) {
        stream.push_back(0x00);
        for (int i = 0; i < 8; i++) {
            stream.push_back(0x00);
            stream.push_back(0x0F);
        }
    }
    // 17 is one byte short of a reference and 143 one short of a group; 1000 falls 10 bytes into
    // the 56th reference. Output thus has to stop inside a copy, not just between items.
    for (size_t cap : { size_t(0), size_t(1), size_t(17), size_t(143), size_t(1000) }) {
        std::vector<uint8_t> out(cap);
        FILE* f = stream_of(stream);
        int n = lzss_decode_to_buf(f, cap ? out.data() : nullptr, static_cast<unsigned int>(stream.size()), cap);
        fclose(f);
        EXPECT_EQ(static_cast<size_t>(n), cap);
        EXPECT_EQ(lzss_decode_mem(stream.data(), stream.size(), out.data(), cap, nullptr), cap);
    }
}

TEST(LzssDecode, FileShorterThanTheStatedLengthStops)
{
    std::vector<uint8_t> data = text_bytes(3000, 9);
    std::vector<uint8_t> stream = lzss_pack(data);
    // Only 500 bytes exist while the full packed length is still claimed below, so the decoder
    // meets the end of the file first.
    FILE* f = stream_of(std::vector<uint8_t>(stream.begin(), stream.begin() + 500));
    std::vector<uint8_t> out(4000);
    int n = lzss_decode_to_buf(f, out.data(), static_cast<unsigned int>(stream.size()), out.size());
    fclose(f);
    // Checked before the casts and iterator arithmetic below, which need a positive count no
    // larger than the data.
    ASSERT_GT(n, 0);
    ASSERT_LT(static_cast<size_t>(n), data.size());
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + n, data.begin()));
}

TEST(LzssDecode, ConsecutiveDecodesAreIndependent)
{
    std::vector<uint8_t> a = lzss_pack(random_bytes(3000, 1));
    // One reference to position 16, length 3, which reads the window's initial blanks. Decoding
    // the 3000 bytes of a writes over that position, from the 35th byte on, so a window carried
    // over between calls would change the result.
    std::vector<uint8_t> b = { 0x00, 0x10, 0x00 };
    std::vector<uint8_t> first = decode_file(b, 16);
    decode_file(a, 4000);
    decode_to_file(a);
    EXPECT_EQ(decode_file(b, 16), first);
    EXPECT_EQ(decode_to_file(b), first);
}

TEST(LzsPack, RoundTripsThroughEveryDecoder)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    std::vector<Case> cases = {
        { "empty", {} },
        { "one byte", { 'z' } },
        { "tiny", bytes_of("abcabcabc") },
        { "blanks like the window", std::vector<uint8_t>(100, ' ') },
        { "zeros", std::vector<uint8_t>(10000, 0) },
        { "text", text_bytes(70000, 5) },
        { "random", random_bytes(20000, 2) },
        { "period 4095", [] {
             // Repeats lie 4095 bytes apart, one less than the window's size, so a match has to
             // reach almost a full window back.
             std::vector<uint8_t> v = random_bytes(4095, 8);
             std::vector<uint8_t> r;
             for (int i = 0; i < 5; i++)
                 r.insert(r.end(), v.begin(), v.end());
             return r;
         }() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> packed(c.data.size() * 9 / 8 + 32);
        // A limit past the input's end lets incompressible data pack too; the packer reads
        // only `limit` bytes, so give it a copy of that size.
        std::vector<uint8_t> src = c.data;
        int n = CompLZS(src.data(), packed.data(), static_cast<int>(src.size()));
        std::vector<uint8_t> stream;
        // A negative count means the packer refused the data, so lzss_literals supplies the stream
        // and the decoders are still exercised.
        if (n >= 0) {
            stream.assign(packed.begin(), packed.begin() + n);
        } else {
            stream = lzss_literals(c.data);
        }
        EXPECT_EQ(decode_file(stream, c.data.size() + 64), c.data);
        EXPECT_EQ(decode_mem(stream, c.data.size() + 64), c.data);
        EXPECT_EQ(decode_to_file(stream), c.data);
        // Told the exact size, as the automap reader is.
        std::vector<uint8_t> out(c.data.size() + 1, 0xAB);
        EXPECT_EQ(lzss_decode_mem(stream.data(), stream.size(), out.data(), c.data.size(), nullptr), c.data.size());
        // The one spare byte keeps its 0xAB only if the decoder stops at the count it was given;
        // it is dropped before the contents are compared.
        EXPECT_EQ(out.back(), 0xAB);
        out.pop_back();
        EXPECT_EQ(out, c.data);
    }
}

TEST(LzsPack, ZerosPackSmallAndNoiseIsRefused)
{
    std::vector<uint8_t> zeros(10000, 0);
    std::vector<uint8_t> out(10000);
    int n = CompLZS(zeros.data(), out.data(), 10000);
    EXPECT_GT(n, 0);
    // At 18 zeros a reference, 10000 take about 556 references: 1112 bytes plus some 70 flag
    // bytes, near 1182.
    EXPECT_LT(n, 1500);
    std::vector<uint8_t> noise = random_bytes(10000, 4);
    // Stored as literals alone, 10000 bytes need 1250 flag bytes more, which is over the limit of
    // 10000.
    EXPECT_EQ(CompLZS(noise.data(), out.data(), 10000), -1);
}

TEST(LzsPack, ReadsNoSourceBytePastTheLimit)
{
    // Exactly-sized heap copies: the sanitizer reports any read past their end.
    for (size_t size : { 1, 5, 17, 18, 19, 100 }) {
        std::vector<uint8_t> src = text_bytes(size, static_cast<uint32_t>(size));
        std::unique_ptr<uint8_t[]> exact(new uint8_t[size]);
        std::copy(src.begin(), src.end(), exact.get());
        std::vector<uint8_t> out(size + 64);
        int n = CompLZS(exact.get(), out.data(), static_cast<int>(size));
        // A refused input has nothing to decode, but the packer has still read the source, which
        // is what the exact allocation checks.
        if (n >= 0) {
            out.resize(static_cast<size_t>(n));
            EXPECT_EQ(decode_mem(out, size), src);
        }
    }
}

TEST(LzssDecode, MemoryFormStopsAtTheCountAndAtTheSourceEnd)
{
    std::vector<uint8_t> stream = { 0x01, 'A', 0xEE, 0xF2 };
    std::vector<uint8_t> out(8, 0);
    // Inside the pair: exactly three bytes, nothing after them.
    EXPECT_EQ(lzss_decode_mem(stream.data(), stream.size(), out.data(), 3, nullptr), 3u);
    EXPECT_EQ(out, (std::vector<uint8_t> { 'A', 'A', 'A', 0, 0, 0, 0, 0 }));
    EXPECT_EQ(lzss_decode_mem(stream.data(), stream.size(), out.data(), 0, nullptr), 0u);
    // A source shorter than the count asked for gives fewer bytes, and reads nothing past its end.
    std::vector<uint8_t> big(64);
    size_t used = 0;
    // The stream yields only 'A' and a copy of five, so the count is 6 although 64 were asked for,
    // and used reports source bytes, not output.
    EXPECT_EQ(lzss_decode_mem(stream.data(), stream.size(), big.data(), 64, &used), 6u);
    EXPECT_EQ(used, stream.size());
    // The cut falls between the two bytes of the reference. Only the literal comes out, yet the
    // stray first byte counts as used.
    std::unique_ptr<uint8_t[]> cut(new uint8_t[3] { 0x01, 'A', 0xEE });
    EXPECT_EQ(lzss_decode_mem(cut.get(), 3, big.data(), 10, &used), 1u);
    EXPECT_EQ(used, 3u);
}
