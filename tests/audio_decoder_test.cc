// The compressed-audio decoder against streams made by the test writer.
#include "audio_decoder.h"

#include "support/acm_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace drovane;
using namespace drovane::test;

namespace {

struct MemStream {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    int calls = 0;
};

int memRead(void* data, void* buffer, unsigned int size)
{
    auto* s = static_cast<MemStream*>(data);
    s->calls++;
    size_t n = std::min<size_t>(size, s->bytes.size() - s->pos);
    if (n == 0) {
        return 0;
    }
    std::memcpy(buffer, s->bytes.data() + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

struct Decoded {
    bool opened = false;
    int channels = -1, rate = -1, total = -1;
    std::vector<int16_t> samples;
};

// Opens the bytes and reads everything in reads of the given size.
Decoded decodeAll(const std::vector<uint8_t>& bytes, size_t readSize = 4096)
{
    MemStream s{bytes};
    Decoded out;
    AudioDecoder* d = Create_AudioDecoder(memRead, &s, &out.channels, &out.rate, &out.total);
    if (d == nullptr) {
        return out;
    }
    out.opened = true;
    std::vector<uint8_t> buf(readSize);
    for (;;) {
        size_t got = AudioDecoder_Read(d, buf.data(), buf.size());
        for (size_t i = 0; i + 1 < got; i += 2) {
            int16_t v;
            std::memcpy(&v, buf.data() + i, 2);
            out.samples.push_back(v);
        }
        if (got < buf.size()) {
            break;
        }
    }
    AudioDecoder_Close(d);
    return out;
}

std::vector<int16_t> tone(size_t n, double amplitude, double period, int channels = 1)
{
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; i++) {
        size_t frame = i / channels;
        double phase = (i % channels) * 0.7;
        v[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * frame / period + phase)));
    }
    return v;
}

} // namespace

TEST(AudioDecoder, PlainStreamsRoundTripSamplesExactly)
{
    // Mono and stereo, several blocks, a partly used last block, and read sizes that split blocks.
    for (int channels : {1, 2}) {
        for (size_t readSize : {2u, 1000u, 65536u}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, reads of " << readSize);
            std::vector<int16_t> in = tone(3001 * channels, 32000, 41.0, channels);
            auto bytes = acm_encode(in, {0, 256, channels, 44100, -1});
            ASSERT_FALSE(bytes.empty());
            Decoded d = decodeAll(bytes, readSize);
            ASSERT_TRUE(d.opened);
            EXPECT_EQ(d.channels, channels);
            EXPECT_EQ(d.rate, 44100);
            EXPECT_EQ(d.total, static_cast<int>(in.size()));
            EXPECT_EQ(d.samples, in);
        }
    }
}

TEST(AudioDecoder, FilteredStreamsMatchTheWritersForwardFilter)
{
    struct Case {
        int levels, rows, channels;
        uint32_t total;
    };
    const Case cases[] = {
        {1, 20, 1, 777},
        {2, 16, 2, 1500},  // stereo; carries run across blocks
        {3, 8, 1, 333},    // last block only partly used
        {5, 70, 2, 5000},  // step count 62: two chunks of rows per block
        {7, 10, 1, 6000},
        {9, 3, 2, 4000},   // step count 2
        {11, 2, 1, 9000},  // step count 1
        {12, 1, 1, 9000},  // more columns than the carry store's first level spans chunks
    };
    uint32_t seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x7FFF);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "levels " << c.levels << " rows " << c.rows);
        std::vector<int> bands(c.total + (1 << c.levels) * c.rows);
        for (int& v : bands) {
            int kind = rnd() % 4;
            v = kind == 0 ? 0 : kind == 1 ? rnd() % 3 - 1 : kind == 2 ? rnd() % 11 - 5 : rnd() % 2001 - 1000;
        }
        std::vector<int16_t> expected;
        AcmOptions o{c.levels, c.rows, c.channels, 22050, -1};
        auto bytes = acm_encode_bands(bands, c.total, o, &expected);
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(expected.size(), c.total);
        Decoded d = decodeAll(bytes, 999 * 2);
        ASSERT_TRUE(d.opened);
        EXPECT_EQ(d.total, static_cast<int>(c.total));
        EXPECT_EQ(d.samples, expected);
    }
}

TEST(AudioDecoder, EveryValidColumnCodingRoundTrips)
{
    struct Case {
        int coding, lo, hi;
    };
    const Case cases[] = {{0, 0, 0}, {3, -4, 3}, {4, -8, 7}, {7, -64, 63}, {12, -2048, 2047},
        {16, -32768, 32767}, {17, -1, 1}, {18, -1, 1}, {19, -1, 1}, {20, -2, 2}, {21, -2, 2}, {22, -2, 2},
        {23, -3, 3}, {24, -3, 3}, {26, -4, 4}, {27, -4, 4}, {29, -5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "coding " << c.coding);
        // Odd row count so the packed codings end on a partial group; runs of zeros for the pairing codes.
        std::vector<int16_t> in;
        for (int i = 0; i < 61; i++) {
            int span = c.hi - c.lo + 1;
            int v = (i % 5 == 1) ? 0 : c.lo + (i * 7919) % span;
            in.push_back(static_cast<int16_t>(i == 2 ? c.lo : i == 3 ? c.hi : v));
        }
        in.push_back(0);
        in.push_back(0);
        auto bytes = acm_encode(in, {0, 21, 1, 22050, c.coding});
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(decodeAll(bytes).samples, in);
    }
}

TEST(AudioDecoder, RejectsBadHeadersWithZeroedOutputs)
{
    auto good = [] {
        AcmBitWriter w;
        acm_put_header(w, 10, 1, 22050, 0, 4);
        return w.bytes();
    };
    std::vector<std::vector<uint8_t>> bad;
    bad.push_back(good());
    bad.back()[0] = 0x98; // magic
    bad.push_back(good());
    bad.back()[3] = 2; // version
    {
        AcmBitWriter w;
        acm_put_header(w, 10, 1, 22050, 3, 0); // no rows: a block would never advance
        bad.push_back(w.bytes());
    }
    {
        AcmBitWriter w;
        acm_put_header(w, 10, 1, 22050, 15, 4095); // 134M-sample block from a header alone
        bad.push_back(w.bytes());
    }
    {
        AcmBitWriter w;
        acm_put_header(w, 0x80000000u, 2, 22050, 0, 4); // byte count would not fit an int
        bad.push_back(w.bytes());
    }
    bad.push_back({});
    for (size_t i = 0; i < bad.size(); i++) {
        SCOPED_TRACE(i);
        MemStream s{bad[i]};
        int ch = 7, rate = 7, total = 7;
        EXPECT_EQ(Create_AudioDecoder(memRead, &s, &ch, &rate, &total), nullptr);
        EXPECT_EQ(ch, 0);
        EXPECT_EQ(rate, 0);
        EXPECT_EQ(total, 0);
        EXPECT_EQ(AudioDecoder_count(), 0);
    }
    EXPECT_TRUE(decodeAll(good()).opened);
}

TEST(AudioDecoder, ReadsStopAtTheDeclaredTotalAndKeepTheRestOfABlock)
{
    std::vector<int16_t> in = tone(1000, 5000, 50);
    auto bytes = acm_encode(in, {0, 2048, 1, 22050, -1}); // block of 2048 samples
    ASSERT_FALSE(bytes.empty());
    MemStream s{bytes};
    int ch, rate, total;
    AudioDecoder* d = Create_AudioDecoder(memRead, &s, &ch, &rate, &total);
    ASSERT_NE(d, nullptr);
    std::vector<int16_t> buf(2048, 0x5555);
    EXPECT_EQ(AudioDecoder_Read(d, buf.data(), 2), 2u);
    EXPECT_EQ(buf[0], in[0]);
    EXPECT_EQ(buf[1], 0x5555);
    EXPECT_EQ(AudioDecoder_Read(d, buf.data(), 3), 2u); // odd count: one byte short
    EXPECT_EQ(buf[0], in[1]);
    EXPECT_EQ(AudioDecoder_Read(d, buf.data(), 4096), 1996u);
    EXPECT_EQ(buf[0], in[2]);
    EXPECT_EQ(buf[997], in[999]);
    EXPECT_EQ(AudioDecoder_Read(d, buf.data(), 4096), 0u);
    AudioDecoder_Close(d);
}

TEST(AudioDecoder, InvalidCodingEndsTheReadAndTheNextReadStartsANewBlock)
{
    AcmBitWriter w;
    acm_put_header(w, 6, 1, 22050, 0, 3);
    // Block 1: valid, 3 values.
    w.put(15, 4);
    w.put(1, 16);
    w.put(4, 5);
    acm_put_column(w, 4, {1, 2, 3});
    // Block 2: coding 1 stops it.
    w.put(15, 4);
    w.put(1, 16);
    w.put(1, 5);
    // Block 3: read from the bits after the invalid coding.
    w.put(15, 4);
    w.put(1, 16);
    w.put(19, 5);
    w.put(26, 5); // three +1
    MemStream s{w.bytes()};
    int ch, rate, total;
    AudioDecoder* d = Create_AudioDecoder(memRead, &s, &ch, &rate, &total);
    ASSERT_NE(d, nullptr);
    int16_t buf[8] = {};
    EXPECT_EQ(AudioDecoder_Read(d, buf, 16), 6u);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[2], 3);
    EXPECT_EQ(AudioDecoder_Read(d, buf, 16), 6u);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[1], 1);
    EXPECT_EQ(buf[2], 1);
    EXPECT_EQ(AudioDecoder_Read(d, buf, 16), 0u);
    AudioDecoder_Close(d);
}

TEST(AudioDecoder, PackedOutOfRangeCodesScaleStepsAndZeroPadding)
{
    AcmBitWriter w;
    acm_put_header(w, 12, 1, 22050, 0, 3);
    w.put(2, 4);     // p = 2: entries -4..3
    w.put(100, 16);  // s = 100
    w.put(19, 5);
    w.put(27, 5);    // out of the base-3 range: three -1
    w.put(2, 4);
    w.put(100, 16);
    w.put(4, 5);     // 4-bit numbers: index v - 8
    acm_put_column(w, 4, {-4, 0, 3});
    // Blocks 3 and 4 are missing: the stream ends early and reads as zero bits (coding 0, zeros).
    Decoded d = decodeAll(w.bytes());
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.samples, (std::vector<int16_t>{-100, -100, -100, -400, 0, 300, 0, 0, 0, 0, 0, 0}));
}

TEST(AudioDecoder, SilentBlocksStillCarryTheFilterOffset)
{
    // Every column coded 0 with levels 2: the output comes only from the added 1 per grid row.
    AcmBitWriter w;
    acm_put_header(w, 8, 1, 22050, 2, 2);
    w.put(0, 4);
    w.put(0, 16);
    for (int c = 0; c < 4; c++) {
        w.put(0, 5);
    }
    Decoded d = decodeAll(w.bytes());
    ASSERT_EQ(d.samples.size(), 8u);
    // Level 1 leaves zeros; the +1 lands on column 0 of each of the 4 rows of 2, i.e. every other value;
    // the second level then runs over those 8 values as one column.
    std::vector<int16_t> expect = {0, 0, 0, 0, 0, 0, 0, 0};
    int32_t raw[8] = {1, 0, 1, 0, 1, 0, 1, 0};
    int32_t a = 0, b = 0;
    for (int i = 0; i < 4; i++) {
        int32_t x = raw[2 * i], y = raw[2 * i + 1];
        raw[2 * i] = a + 2 * b + x;
        raw[2 * i + 1] = 2 * x - b - y;
        a = x;
        b = y;
    }
    for (int i = 0; i < 8; i++) {
        expect[i] = static_cast<int16_t>(raw[i] >> 2);
    }
    EXPECT_EQ(d.samples, expect);
}

// Each block brings its own scale: one block's table must not leak into the next, nor one stream's into another
// read between its blocks, nor a closed stream's into the next one opened.
TEST(AudioDecoder, EachBlockDecodesWithItsOwnScale)
{
    struct Block {
        int bits, step;
        std::vector<int> values;
    };
    auto stream = [](const std::vector<Block>& blocks) {
        AcmBitWriter w;
        acm_put_header(w, static_cast<uint32_t>(3 * blocks.size()), 1, 22050, 0, 3);
        for (const Block& b : blocks) {
            w.put(static_cast<uint32_t>(b.bits), 4);
            w.put(static_cast<uint32_t>(b.step), 16);
            w.put(4, 5);  // 4-bit numbers
            acm_put_column(w, 4, b.values);
        }
        return w.bytes();
    };
    const std::vector<uint8_t> changing =
        stream({{2, 100, {-4, 0, 3}}, {2, 7, {-4, 0, 3}}, {2, 7, {1, -1, 2}}, {3, 7, {-8, 7, 5}}});
    const std::vector<int16_t> expected = {-400, 0, 300, -28, 0, 21, 7, -7, 14, -56, 49, 35};
    EXPECT_EQ(decodeAll(changing).samples, expected);
    EXPECT_EQ(decodeAll(changing).samples, expected) << "a second stream after the first closed";

    // Two streams read a block at a time in turns.
    const std::vector<uint8_t> other = stream({{2, 5, {1, 2, 3}}, {2, 100, {3, 2, 1}}, {2, 5, {-1, -2, -3}}});
    MemStream a{changing}, b{other};
    int channels, rate, total;
    AudioDecoder* da = Create_AudioDecoder(memRead, &a, &channels, &rate, &total);
    AudioDecoder* db = Create_AudioDecoder(memRead, &b, &channels, &rate, &total);
    ASSERT_NE(da, nullptr);
    ASSERT_NE(db, nullptr);
    std::vector<int16_t> from_a, from_b;
    for (int block = 0; block < 4; block++) {
        int16_t samples[3];
        from_a.insert(from_a.end(), samples, samples + AudioDecoder_Read(da, samples, sizeof samples) / 2);
        from_b.insert(from_b.end(), samples, samples + AudioDecoder_Read(db, samples, sizeof samples) / 2);
    }
    AudioDecoder_Close(da);
    AudioDecoder_Close(db);
    EXPECT_EQ(from_a, expected);
    EXPECT_EQ(from_b, (std::vector<int16_t>{5, 10, 15, 300, 200, 100, -5, -10, -15}));

    // A damaged block reading entries past its own scale reads zeros, as from a fresh table, never what a larger
    // scale left there: a stream decodes the same whatever was decoded before it.
    const std::vector<uint8_t> damaged = stream({{1, 9, {-8, 1, 5}}});
    const std::vector<int16_t> alone = {0, 9, 0};
    EXPECT_EQ(decodeAll(damaged).samples, alone);
    EXPECT_EQ(decodeAll(stream({{3, 7, {-8, 7, 5}}, {1, 9, {-8, 1, 5}}})).samples,
        (std::vector<int16_t>{-56, 49, 35, 0, 9, 0}));
    MemStream wide{stream({{3, 7, {-8, 7, 5}}})};
    AudioDecoder* open = Create_AudioDecoder(memRead, &wide, &channels, &rate, &total);
    ASSERT_NE(open, nullptr);
    int16_t samples[3];
    EXPECT_EQ(AudioDecoder_Read(open, samples, sizeof samples), sizeof samples);
    EXPECT_EQ(decodeAll(damaged).samples, alone) << "after a larger scale, its stream still open";
    AudioDecoder_Close(open);
}
