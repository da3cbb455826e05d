// The effect list and the effect cache over a patch directory of generated ".ACM" effects.
#include "game/sound/sfxcache.h"
#include "game/sound/sfxlist.h"

#include "audio_decoder.h"
#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "plib/vxw/memory.h"
#include "support/acm_writer.h"
#include "support/db_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace drovane;
using namespace drovane::test;

namespace {

std::vector<int16_t> ramp(int count, int step)
{
    std::vector<int16_t> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        samples[static_cast<size_t>(i)] = static_cast<int16_t>((i * step) % 20000 - 10000);
    }
    return samples;
}

std::vector<uint8_t> acm(const std::vector<int16_t>& samples)
{
    AcmOptions options;
    options.coding = 16;
    return acm_encode(samples, options);
}

class SfxCacheTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(config_init(&game_config)); }
    void TearDown() override
    {
        sfxc_exit();
        sfxl_exit();
        config_exit(&game_config);
        EXPECT_EQ(AudioDecoder_count(), 0);
    }
    // Adds an effect to the patch directory and remembers its samples.
    void effect(const std::string& name, const std::vector<int16_t>& samples)
    {
        std::vector<uint8_t> bytes = acm(samples);
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(db.patch("sound/sfx/" + name, bytes));
        stored[name] = static_cast<int>(bytes.size());
    }
    DbFixture db;
    std::map<std::string, int> stored;
};

TEST_F(SfxCacheTest, ListSortsWithoutCaseSkipsLongNamesAndNamesTags)
{
    effect("beta.ACM", ramp(300, 3));
    effect("ALPHA.ACM", ramp(100, 5));
    effect("Gamma.acm", ramp(50, 7));
    // Long names are ordinary on the host; they are left out, never copied into a short buffer.
    effect("a_name_far_longer_than_twelve.ACM", ramp(10, 1));
    ASSERT_NE(db.open(), DB_INVALID);
    ASSERT_EQ(sfxl_init("sound\\sfx\\", 1, 1), 0);

    struct Case {
        const char* name;
        int tag;
        int full;
        const char* stored;
    } cases[] = {
        { "SOUND\\SFX\\alpha.acm", 2, 200, "ALPHA.ACM" },
        { "sound\\sfx\\BETA.ACM", 4, 600, "beta.ACM" },
        { "sound\\sfx\\gamma.ACM", 6, 100, "Gamma.acm" },
    };
    for (const Case& c : cases) {
        int tag = 0;
        ASSERT_EQ(sfxl_name_to_tag(c.name, &tag), 0) << c.name;
        EXPECT_EQ(tag, c.tag) << c.name;
        int bytes = 0;
        EXPECT_EQ(sfxl_size_full(tag, &bytes), 0);
        EXPECT_EQ(bytes, c.full) << c.name;
        EXPECT_EQ(sfxl_size_cached(tag, &bytes), 0);
        EXPECT_EQ(bytes, stored[c.stored]) << c.name;
        char* full = nullptr;
        ASSERT_EQ(sfxl_name(tag, &full), 0);
        EXPECT_EQ(std::string(full), std::string("sound\\sfx\\") + c.stored);
        mem_free(full);
    }

    int tag = 0;
    EXPECT_EQ(sfxl_name_to_tag("sound\\music\\alpha.acm", &tag), 1);
    EXPECT_EQ(sfxl_name_to_tag("sound\\sfx\\delta.acm", &tag), 1);
    EXPECT_EQ(sfxl_name_to_tag("sound\\sfx\\a_name_far_longer_than_twelve.ACM", &tag), 1);
    for (int bad : { 0, -2, 3, 8 }) {
        char* full = nullptr;
        EXPECT_EQ(sfxl_name(bad, &full), 2) << bad;
        int bytes = 0;
        EXPECT_EQ(sfxl_size_full(bad, &bytes), 2) << bad;
        EXPECT_FALSE(sfxl_tag_is_legal(bad)) << bad;
    }
    EXPECT_TRUE(sfxl_tag_is_legal(6));
}

TEST_F(SfxCacheTest, StartRefusesSmallCachesEmptyDirectoriesAndBadFiles)
{
    ASSERT_TRUE(db.patch("sound/sfx/readme.txt", std::string("not an effect")));
    ASSERT_NE(db.open(), DB_INVALID);
    EXPECT_EQ(sfxc_init(0x100000, "sound\\sfx\\"), -1) << "no effects";
    EXPECT_FALSE(sfxc_is_initialized());
    EXPECT_EQ(sfxl_init("sound\\sfx\\", 2, 1), 1) << "unknown mode";
}

TEST_F(SfxCacheTest, CacheSizeMustExceedQuarterMegabyte)
{
    effect("one.ACM", ramp(10, 1));
    ASSERT_NE(db.open(), DB_INVALID);
    EXPECT_EQ(sfxc_init(0x40000, "sound\\sfx\\"), -1);
    EXPECT_EQ(sfxc_init(0x40001, "sound\\sfx\\"), 0);
    EXPECT_TRUE(sfxc_is_initialized());
    int tag = 0;
    EXPECT_EQ(sfxl_name_to_tag("sound\\sfx\\ONE.acm", &tag), 0);
    EXPECT_EQ(tag, 2);
}

TEST_F(SfxCacheTest, ReadsDeliverDecodedSamplesPiecewiseAndAfterSeeks)
{
    std::vector<int16_t> samples = ramp(1000, 13);
    effect("step.ACM", samples);
    ASSERT_NE(db.open(), DB_INVALID);
    ASSERT_EQ(sfxc_init(0x100000, "sound\\sfx\\"), 0);

    int h = sfxc_cached_open("sound\\sfx\\step.acm", 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(sfxc_cached_file_size(h), 2000);

    // Sixteen pieces of odd sizes read what one whole read gives.
    std::vector<int16_t> got(1000);
    unsigned char* out = reinterpret_cast<unsigned char*>(got.data());
    int total = 0;
    for (int i = 0; i < 16; i++) {
        int n = sfxc_cached_read(h, out + total, 126);
        ASSERT_GT(n, 0);
        total += n;
        EXPECT_EQ(sfxc_cached_tell(h), total);
    }
    total += sfxc_cached_read(h, out + total, 4000);
    EXPECT_EQ(total, 2000);
    EXPECT_EQ(got, samples);
    EXPECT_EQ(sfxc_cached_read(h, out, 10), 0) << "nothing remains";
    EXPECT_EQ(sfxc_cached_read(h, out, 0), 0);

    // Back to an earlier point: the decoder starts again and skips to it. From the end, a seek from the start
    // goes no further than what is left (nothing), so the start comes first.
    EXPECT_EQ(sfxc_cached_seek(h, 400, SEEK_SET), 0);
    EXPECT_EQ(sfxc_cached_seek(h, 400, SEEK_SET), 400);
    int16_t two[2] = {};
    EXPECT_EQ(sfxc_cached_read(h, two, 4), 4);
    EXPECT_EQ(two[0], samples[200]);
    EXPECT_EQ(two[1], samples[201]);

    // An odd place stands on the second byte of a sample: reads from there, behind the decoder and ahead of it,
    // deliver the effect's own bytes from that byte on.
    const unsigned char* stream = reinterpret_cast<const unsigned char*>(samples.data());
    for (long from : { 1L, 1999L, 405L, 1001L, 3L }) {
        ASSERT_EQ(sfxc_cached_seek(h, 0, SEEK_SET), 0);
        ASSERT_EQ(sfxc_cached_seek(h, from, SEEK_SET), from);
        unsigned char five[5] = {};
        long expect = std::min(5L, 2000 - from);
        ASSERT_EQ(sfxc_cached_read(h, five, 5), expect) << from;
        EXPECT_EQ(std::vector<unsigned char>(five, five + expect),
            std::vector<unsigned char>(stream + from, stream + from + expect))
            << from;
        EXPECT_EQ(sfxc_cached_tell(h), from + expect);
    }

    struct Seek {
        long from;
        long offset;
        int whence;
        long expect;
    } seeks[] = {
        // Seeks from the start move at most what is left from the current position.
        { 1000, 1500, SEEK_SET, 1000 },
        { 1000, 5000, SEEK_SET, 1000 },
        { 1000, 999, SEEK_SET, 999 },
        { 600, 1500, SEEK_SET, 1400 },
        { 1000, 300, SEEK_CUR, 1300 },
        { 1000, 2000, SEEK_CUR, 2000 },
        { 1000, -300, SEEK_CUR, 700 },
        { 1000, -1000, SEEK_CUR, 0 },
        { 1000, -1001, SEEK_CUR, -1 },
        { 1000, -500, SEEK_END, 1500 },
        { 1000, -2000, SEEK_END, 0 },
        { 1000, -2001, SEEK_END, -1 },
        { 1000, 0, SEEK_END, 2000 },
        // The far ends of a long, from each base: none may overflow on its way to the answer.
        { 1000, LONG_MIN, SEEK_SET, -1 },
        { 1000, LONG_MIN, SEEK_CUR, -1 },
        { 1000, LONG_MIN, SEEK_END, -1 },
        { 1000, LONG_MAX, SEEK_SET, 1000 },
        { 1000, LONG_MAX, SEEK_CUR, 2000 },
        { 1000, LONG_MAX, SEEK_END, 2000 },
    };
    for (const Seek& s : seeks) {
        ASSERT_EQ(sfxc_cached_seek(h, 0, SEEK_SET), 0);
        ASSERT_EQ(sfxc_cached_seek(h, s.from, SEEK_SET), s.from);
        EXPECT_EQ(sfxc_cached_seek(h, s.offset, s.whence), s.expect) << s.offset << " " << s.whence;
    }
    EXPECT_EQ(sfxc_cached_write(h, two, 4), -1);
    EXPECT_EQ(sfxc_cached_close(h), 0);
    for (int bad : { h, -1, 4 }) {
        EXPECT_EQ(sfxc_cached_read(bad, two, 4), -1);
        EXPECT_EQ(sfxc_cached_tell(bad), -1);
        EXPECT_EQ(sfxc_cached_file_size(bad), 0);
        EXPECT_EQ(sfxc_cached_close(bad), -1);
    }
    EXPECT_EQ(sfxc_cached_open("sound\\sfx\\missing.acm", 0), -1);
}

// The decoder is fed every stored byte: here the last one holds the top bit of the last sample alone.
TEST_F(SfxCacheTest, LastStoredByteReachesTheDecoder)
{
    std::vector<int16_t> samples(16);
    for (size_t i = 0; i < samples.size(); i++) {
        samples[i] = static_cast<int16_t>(0x1234 + 0x0111 * i);
    }
    std::vector<uint8_t> bytes = acm(samples);
    ASSERT_EQ(bytes.size(), 50u);
    ASSERT_EQ(bytes.back(), 1) << "one bit of the last sample";
    ASSERT_TRUE(db.patch("sound/sfx/last.ACM", bytes));
    ASSERT_NE(db.open(), DB_INVALID);
    ASSERT_EQ(sfxc_init(0x100000, "sound\\sfx\\"), 0);
    int h = sfxc_cached_open("sound\\sfx\\last.acm", 0);
    ASSERT_GE(h, 0);
    std::vector<int16_t> got(16);
    EXPECT_EQ(sfxc_cached_read(h, got.data(), 32), 32);
    EXPECT_EQ(got, samples);
    EXPECT_EQ(sfxc_cached_close(h), 0);
}

// An effect that decodes short of its header's size reads -1, whole or after a seek, and gives its
// handle back on close.
TEST_F(SfxCacheTest, DamagedEffectReadsFail)
{
    // Long enough to hold the 400 samples its header claims, but the first block's coding does not exist.
    std::vector<uint8_t> bad = acm_invalid_band(400);
    bad.resize(200, 0);
    ASSERT_TRUE(db.patch("sound/sfx/bad.ACM", bad));
    ASSERT_NE(db.open(), DB_INVALID);
    ASSERT_EQ(sfxc_init(0x100000, "sound\\sfx\\"), 0);
    for (long at : { 0L, 100L }) {
        int h = sfxc_cached_open("sound\\sfx\\bad.acm", 0);
        ASSERT_GE(h, 0);
        EXPECT_EQ(sfxc_cached_file_size(h), 800);
        EXPECT_EQ(sfxc_cached_seek(h, at, SEEK_SET), at);
        std::vector<uint8_t> out(800);
        EXPECT_EQ(sfxc_cached_read(h, out.data(), 800), -1) << at;
        EXPECT_EQ(sfxc_cached_tell(h), at);
        EXPECT_EQ(sfxc_cached_close(h), 0);
    }
}

// Past damage in the middle of an effect nothing reads, even where a decoder going on after it would find
// blocks again: those samples would stand at the wrong place.
TEST_F(SfxCacheTest, NothingReadsPastDamageInTheMiddle)
{
    std::vector<uint8_t> bytes = acm_damaged_in_middle();
    ASSERT_TRUE(db.patch("sound/sfx/mid.ACM", bytes));
    ASSERT_NE(db.open(), DB_INVALID);
    ASSERT_EQ(sfxc_init(0x100000, "sound\\sfx\\"), 0);
    int h = sfxc_cached_open("sound\\sfx\\mid.acm", 0);
    ASSERT_GE(h, 0);
    ASSERT_EQ(sfxc_cached_file_size(h), 128);
    std::vector<uint8_t> out(32, 0xAA);
    EXPECT_EQ(sfxc_cached_read(h, out.data(), 32), 32);
    EXPECT_EQ(out, std::vector<uint8_t>(32, 0));
    for (long at : { 32L, 96L, 33L, 97L }) {
        ASSERT_EQ(sfxc_cached_seek(h, 0, SEEK_SET), 0);
        ASSERT_EQ(sfxc_cached_seek(h, at, SEEK_SET), at);
        EXPECT_EQ(sfxc_cached_read(h, out.data(), 16), -1) << at;
        EXPECT_EQ(sfxc_cached_tell(h), at);
    }
    // Before the damage the effect still reads.
    ASSERT_EQ(sfxc_cached_seek(h, 0, SEEK_SET), 0);
    EXPECT_EQ(sfxc_cached_read(h, out.data(), 32), 32);
    EXPECT_EQ(sfxc_cached_close(h), 0);
}

// A damaged header claiming a billion samples: the effect's size stops at what its file can hold (each block
// takes at least 20 bits and 5 a column; one more block may come from padding), so no load decodes silence for
// minutes, and the cache still reads it to that end.
TEST_F(SfxCacheTest, ClaimsBeyondWhatTheFileHoldsAreCutToIt)
{
    struct Claim {
        const char* name;
        int levels;
        int rows;
        int size;
    } claims[] = {
        // 236 bytes: 222 after the header, 1776 bits; 25-bit blocks: 71 + 1 blocks of 16 samples.
        { "narrow.ACM", 0, 16, 72 * 16 * 2 },
        // 1300-bit blocks of 256 x 4095 samples: 1 + 1.
        { "wide.ACM", 8, 4095, 2 * 256 * 4095 * 2 },
    };
    for (const Claim& c : claims) {
        AcmBitWriter w;
        acm_put_header(w, 1000000000u, 1, 22050, c.levels, c.rows);
        std::vector<uint8_t> file = w.bytes();
        file.resize(236, 0);
        ASSERT_TRUE(db.patch(std::string("sound/sfx/") + c.name, file));
    }
    ASSERT_NE(db.open(), DB_INVALID);
    ASSERT_EQ(sfxc_init(0x100000, "sound\\sfx\\"), 0);
    for (const Claim& c : claims) {
        int tag = 0;
        ASSERT_EQ(sfxl_name_to_tag((std::string("sound\\sfx\\") + c.name).c_str(), &tag), 0) << c.name;
        int full = 0;
        EXPECT_EQ(sfxl_size_full(tag, &full), 0);
        EXPECT_EQ(full, c.size) << c.name;
        int h = sfxc_cached_open((std::string("sound\\sfx\\") + c.name).c_str(), 0);
        ASSERT_GE(h, 0);
        EXPECT_EQ(sfxc_cached_seek(h, -10, SEEK_END), c.size - 10);
        std::vector<uint8_t> tail(100, 0xEE);
        EXPECT_EQ(sfxc_cached_read(h, tail.data(), 100), 10) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(tail.begin(), tail.begin() + 10), std::vector<uint8_t>(10, 0)) << c.name;
        EXPECT_EQ(sfxc_cached_close(h), 0);
    }
}

TEST_F(SfxCacheTest, FourHandlesAndLockedEffectsSurviveFlush)
{
    effect("hit.ACM", ramp(200, 3));
    ASSERT_NE(db.open(), DB_INVALID);
    ASSERT_EQ(sfxc_init(0x100000, "sound\\sfx\\"), 0);

    int handles[4];
    for (int i = 0; i < 4; i++) {
        handles[i] = sfxc_cached_open("sound\\sfx\\HIT.ACM", 0);
        EXPECT_EQ(handles[i], i);
    }
    EXPECT_EQ(sfxc_cached_open("sound\\sfx\\HIT.ACM", 0), -1) << "a fifth handle";

    // With the file gone, only the cached copy can serve: locked entries stay through a flush.
    ASSERT_EQ(std::remove(db.dir.join("patch/sound/sfx/hit.ACM").c_str()), 0);
    sfxc_flush();
    EXPECT_EQ(sfxc_cached_close(handles[3]), 0);
    EXPECT_EQ(sfxc_cached_open("sound\\sfx\\hit.acm", 0), 3);
    for (int h : handles) {
        EXPECT_EQ(sfxc_cached_close(h), 0);
    }
    // Every lock was returned (the fifth open's too), so the flush drops the effect and it cannot reload.
    sfxc_flush();
    EXPECT_EQ(sfxc_cached_open("sound\\sfx\\hit.acm", 0), -1);
}

} // namespace
