// Frame files: layout in memory, shared directions, accessors, hostile files, saving, the art cache.
#include "game/world/art.h"
#include "game/base/game_shared.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "plib/vxw/memory.h"
#include "support/art_writer.h"
#include "support/bytes.h"
#include "support/db_fixture.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Base fixture for the frame tests: each test builds the bytes of a frame file, writes them under
// the patch directory and reads them back through the database. Frames obtained through load()
// belong to the fixture, so a test must not free them itself.
class FrameTest : public testing::Test {
protected:
    // The configuration has to exist before a derived fixture calls art_init(), which looks up its
    // cache size there.
    void SetUp() override { ASSERT_TRUE(config_init(&game_config)); }
    void TearDown() override
    {
        // Frames that load_frame() returns are blocks of their own, outside the art cache, so
        // art_exit() does not account for them and they are released here one by one.
        for (Art* art : loaded)
            mem_free(art);
        art_exit();
        // The handle is a global that outlives the fixture; resetting it keeps the next test from
        // reaching a critter database that belongs to this one.
        critter_db_handle = DB_INVALID;
        config_exit(&game_config);
    }

    // Writes the file under the patch directory and opens the database once.
    Art* load(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The file is written before the database is first opened. Later calls add or replace
        // files under the already open database, which is how one test can load several variants
        // of the same name.
        EXPECT_TRUE(db.patch("art/" + name, bytes));
        if (master == DB_INVALID)
            master = db.open();
        Art* art = load_frame(("art\\" + name).c_str());
        // A refused file yields null and is not recorded, so TearDown() frees real blocks and
        // nothing else.
        if (art != nullptr)
            loaded.push_back(art);
        return art;
    }

    // Reads the file into a block of exactly the given size and returns the loader's result code.
    // The block is dropped on return, so this serves tests that care about acceptance, not
    // content.
    int load_into(const std::string& name, const std::vector<uint8_t>& bytes, int size)
    {
        EXPECT_TRUE(db.patch("art/" + name, bytes));
        if (master == DB_INVALID)
            master = db.open();
        // At least one byte is allocated so that data() is a usable pointer even for a size of
        // zero; the loader is still told the requested size.
        std::vector<unsigned char> buffer(size > 0 ? size : 1);
        return load_frame_into(("art\\" + name).c_str(), buffer.data(), size);
    }

    DbFixture db;
    DB_DATABASE* master = DB_INVALID;
    // Frames to be freed by TearDown(). A test that calls load_frame() directly has to add its
    // result here.
    std::vector<Art*> loaded;
};

// Compares one frame with the specification it was written from: size, hot spot and pixels. The
// ASSERT checks leave this helper only, so the calling test carries on after a failure.
void expect_frame(Art* art, int frame, int direction, const FrameSpec& spec)
{
    ASSERT_NE(frame_ptr(art, frame, direction), nullptr) << frame << "/" << direction;
    EXPECT_EQ(art_frame_width(art, frame, direction), spec.width);
    EXPECT_EQ(art_frame_length(art, frame, direction), spec.height);
    int x, y;
    ASSERT_EQ(art_frame_hot(art, frame, direction, &x, &y), 0);
    EXPECT_EQ(x, spec.x);
    EXPECT_EQ(y, spec.y);
    std::vector<uint8_t> pixels = frame_pixels(spec);
    unsigned char* data = art_frame_data(art, frame, direction);
    ASSERT_NE(data, nullptr);
    // The length comes from the specification, not from the loaded frame.
    EXPECT_EQ(std::vector<uint8_t>(data, data + pixels.size()), pixels) << frame << "/" << direction;
}

TEST_F(FrameTest, SixEqualOffsetsAreOneSharedDirection)
{
    FrmSpec spec;
    spec.stored = { { frame_of(5, 3, 1, 2, -4), frame_of(7, 1, 2) } };
    // Zero is stored as it stands; the accessor turns it into the default of 10 frames a second,
    // the same value it gives for a null art.
    spec.fps = 0;
    spec.action_frame = 1;
    spec.shift_x[2] = -6;
    spec.shift_y[2] = 9;
    Art* art = load("misc/one.frm", frm_bytes(spec));
    ASSERT_NE(art, nullptr);
    // 88 + data (2 records of 12 + 15 and 12 + 7) + 3 x 2 frames x 1 stored direction.
    EXPECT_EQ(art_memory_size(art), 88 + 27 + 19 + 6);
    EXPECT_EQ(art_frame_fps(art), 10);
    EXPECT_EQ(art_frame_fps(nullptr), 10);
    EXPECT_EQ(art_frame_action_frame(art), 1);
    EXPECT_EQ(art_frame_max_frame(art), 2);
    EXPECT_EQ(art_frame_max_frame(nullptr), -1);
    for (int d = 0; d < 6; d++) {
        expect_frame(art, 0, d, spec.stored[0][0]);
        expect_frame(art, 1, d, spec.stored[0][1]);
        // Equal content is not enough: the six directions must lead to the same record in memory,
        // not to six copies.
        EXPECT_EQ(frame_ptr(art, 1, d), frame_ptr(art, 1, 0));
    }
    int x, y;
    // Offsets stay separate for each direction even though the frames are shared, so direction 2
    // reports its own -6 and 9.
    ASSERT_EQ(art_frame_offset(art, 2, &x, &y), 0);
    EXPECT_EQ(x, -6);
    EXPECT_EQ(y, 9);
    EXPECT_EQ(art_frame_offset(art, 6, &x, &y), -1);
}

// A 3 x 3 frame takes 12 + 9 = 21 bytes, so 3 bytes of padding bring the next record to a multiple
// of four. The padding accumulates over the directions: direction 2 starts at 88 + 42 + 6 = 136.
TEST_F(FrameTest, OddPixelCountsArePaddedPerDirection)
{
    FrmSpec spec = frm_six_directions(1, 3, 3);
    Art* art = load("misc/six.frm", frm_bytes(spec));
    ASSERT_NE(art, nullptr);
    int data_size = 6 * (12 + 9);
    EXPECT_EQ(art->dataSize, data_size);
    // The last term is the padding allowance: 3 bytes for each of the 6 stored frames.
    EXPECT_EQ(art_memory_size(art), 88 + data_size + 18);
    for (int d = 0; d < 6; d++) {
        EXPECT_EQ(art->padding[d], 3 * d);
        // The file's offsets are kept unpadded in dataOffsets, so the address of a frame needs the
        // padding of its direction added on top.
        EXPECT_EQ(reinterpret_cast<unsigned char*>(frame_ptr(art, 0, d)) - reinterpret_cast<unsigned char*>(art),
            88 + art->dataOffsets[d] + 3 * d);
        expect_frame(art, 0, d, spec.stored[d][0]);
    }
}

TEST_F(FrameTest, SharedDirectionsBetweenStoredOnes)
{
    FrmSpec spec;
    spec.stored = { { frame_of(1, 1, 1), frame_of(2, 3, 2) }, { frame_of(3, 1, 3), frame_of(1, 2, 4) } };
    const int source[6] = { 0, 0, 1, 1, 1, 0 };
    std::memcpy(spec.source, source, sizeof(source));
    // Direction 5 goes back to the first set: a third stored direction in the file's eyes, so its data
    // would have to follow; the file does not hold it and is refused.
    EXPECT_EQ(load("misc/back.frm", frm_bytes(spec)), nullptr);

    // With the first set stored a second time at the end, direction 5 has data that follows the
    // others, and the same mapping loads.
    spec.stored.push_back(spec.stored[0]);
    spec.source[5] = 2;
    Art* art = load("misc/shared.frm", frm_bytes(spec));
    ASSERT_NE(art, nullptr);
    for (int d = 0; d < 6; d++) {
        for (int f = 0; f < 2; f++)
            expect_frame(art, f, d, spec.stored[spec.source[d]][f]);
    }
    EXPECT_EQ(frame_ptr(art, 0, 1), frame_ptr(art, 0, 0));
    // A direction that shares its frames must also share their padding, or the sum of offset and
    // padding would miss the record.
    EXPECT_EQ(art->padding[4], art->padding[2]);
}

TEST_F(FrameTest, AccessorsRefuseBadFramesAndDirections)
{
    Art* art = load("misc/two.frm", frm_bytes(frm_six_directions(2, 4, 4)));
    ASSERT_NE(art, nullptr);
    int w = 9, h = 9;
    // Frame 2 is one past the end of a two-frame art. The outputs are set to zero on failure and
    // do not keep the 9 they held before.
    EXPECT_EQ(art_frame_width_length(art, 2, 0, &w, &h), -1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // Either size may be left out by passing null; here just the width is wanted.
    EXPECT_EQ(art_frame_width_length(art, 1, 5, &w, nullptr), 0);
    EXPECT_EQ(w, 4);
    struct Case {
        int frame, direction;
    } bad[] = { { -1, 0 }, { 2, 0 }, { 0, -1 }, { 0, 6 } };
    // The cases sit directly outside each end of both ranges: frames 0 to 1 and directions 0 to 5.
    for (const Case& c : bad) {
        EXPECT_EQ(frame_ptr(art, c.frame, c.direction), nullptr);
        EXPECT_EQ(art_frame_data(art, c.frame, c.direction), nullptr);
        EXPECT_EQ(art_frame_width(art, c.frame, c.direction), -1);
        EXPECT_EQ(art_frame_length(art, c.frame, c.direction), -1);
        int x, y;
        EXPECT_EQ(art_frame_hot(art, c.frame, c.direction, &x, &y), -1);
    }
    EXPECT_EQ(frame_ptr(nullptr, 0, 0), nullptr);
    EXPECT_EQ(art_frame_action_frame(nullptr), -1);
}

// Each case damages one thing in a valid file. The result code tells where reading stopped: -3 for
// the header, -5 for the frames, -2 for a file that cannot be opened.
TEST_F(FrameTest, DamagedFilesAreRefused)
{
    std::vector<uint8_t> good = frm_bytes(frm_six_directions(2, 3, 5));
    // The header takes 62 bytes, so the first frame record begins here: width and height of 2
    // bytes each, then the 4-byte pixel count, all big-endian.
    const int first_frame = 62;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int result;
    };
    std::vector<Case> cases;
    cases.push_back({ "short header", std::vector<uint8_t>(good.begin(), good.begin() + 61), -3 });
    cases.push_back({ "short frame", std::vector<uint8_t>(good.begin(), good.end() - 1), -5 });
    // Works on a copy of the valid file, so the damage of one case does not carry over into the
    // next.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> out = good;
        for (size_t i = 0; i < bytes.size(); i++)
            out[at + i] = bytes[i];
        return out;
    };
    cases.push_back({ "negative frame count", patched(8, { 0xFF, 0xFF }), -3 });
    cases.push_back({ "negative data size", patched(58, { 0x80, 0, 0, 0 }), -3 });
    // Direction 3 is sent to offset 4096, while the data is just 12 records of 12 + 15 = 324
    // bytes. Offset 1 in the next case lies within the data, so the header passes and the mismatch
    // shows up when the frames are read.
    cases.push_back({ "offset past the data", patched(34 + 4 * 3, { 0, 0, 0x10, 0 }), -3 });
    cases.push_back({ "offsets out of order", patched(34 + 4 * 1, { 0, 0, 0, 1 }), -5 });
    cases.push_back({ "pixel count not width x height", patched(first_frame + 4, { 0, 0, 0, 16 }), -5 });
    // Width and height are 32767 and the count is 0x3FFF0001, exactly their product, so comparing
    // count and size does not catch it; the file simply holds far fewer pixels.
    cases.push_back({ "pixel count larger than the file", patched(first_frame, { 0x7F, 0xFF, 0x7F, 0xFF, 0x3F, 0xFF, 0x00, 0x01 }), -5 });
    // Width -3 times height 5 is -15, which is also the stored count, so the product agrees here
    // too and the sign itself has to be refused.
    cases.push_back({ "negative width", patched(first_frame, { 0xFF, 0xFD, 0, 5, 0xFF, 0xFF, 0xFF, 0xF1 }), -5 });
    std::vector<uint8_t> small_data = good;
    // The frames take everything after the header; declaring one byte less makes the last frame
    // run over the limit.
    set_be32(small_data, 58, static_cast<uint32_t>(good.size() - 62 - 1));
    cases.push_back({ "frames beyond the declared data size", small_data, -5 });

    for (const Case& c : cases) {
        // The valid file needs 88 + 324 + 36 = 448 bytes, so 4096 is ample and a refusal comes
        // from the damage, not from lack of room.
        EXPECT_EQ(load_into("misc/bad.frm", c.bytes, 4096), c.result) << c.what;
        EXPECT_EQ(load("misc/bad.frm", c.bytes), nullptr) << c.what;
    }
    EXPECT_EQ(load_into("misc/good.frm", good, 4096), 0);
    // A header asking for far more data than the file holds: no block is sized from it, though its
    // frames still read into a block that holds them.
    std::vector<uint8_t> huge = patched(58, { 0x10, 0, 0, 0 });
    EXPECT_EQ(load("misc/huge.frm", huge), nullptr);
    EXPECT_EQ(load_into("misc/huge.frm", huge, 4096), 0);
    EXPECT_EQ(load_frame_into("art\\misc\\none.frm", nullptr, 10), -2);
}

TEST_F(FrameTest, ABlockSmallerThanTheFileNeedsIsNeverOverrun)
{
    std::vector<uint8_t> good = frm_bytes(frm_six_directions(2, 3, 5));
    Art* art = load("misc/size.frm", good);
    ASSERT_NE(art, nullptr);
    // The size allows 3 padding bytes a frame; 15-pixel frames use 1, so 12 frames leave 24 spare.
    int needed = art_memory_size(art);
    EXPECT_EQ(load_into("misc/size.frm", good, needed), 0);
    // 448 - 24 = 424 bytes are exactly the header, the 324 bytes of data and 12 of padding; one
    // byte less no longer holds the last frame.
    EXPECT_EQ(load_into("misc/size.frm", good, needed - 24), 0);
    EXPECT_EQ(load_into("misc/size.frm", good, needed - 25), -5);
    // 40 bytes cannot even hold the 88-byte header, which is why the code is -3 and not -5.
    EXPECT_EQ(load_into("misc/size.frm", good, 40), -3);
}

TEST_F(FrameTest, SaveThenLoadIsIdentical)
{
    FrmSpec spec;
    spec.stored = { { frame_of(3, 3, 1, 1, 2), frame_of(1, 1, 2) }, { frame_of(5, 1, 3), frame_of(2, 2, 4, -3, 7) } };
    const int source[6] = { 0, 0, 1, 1, 1, 1 };
    std::memcpy(spec.source, source, sizeof(source));
    // Saving must write the stored zero back, not the 10 that the accessor reports for it; the
    // byte comparison below would show the difference.
    spec.fps = 0;
    spec.version = 7;
    spec.shift_x[4] = 12;
    std::vector<uint8_t> bytes = frm_bytes(spec);
    Art* art = load("misc/orig.frm", bytes);
    ASSERT_NE(art, nullptr);
    ASSERT_EQ(save_frame("art\\misc\\copy.frm", reinterpret_cast<unsigned char*>(art)), 0);
    DB_FILE* stream = db_fopen("art\\misc\\copy.frm", "rb");
    ASSERT_NE(stream, nullptr);
    // Comparing with the original bytes also shows that the padding added in memory does not reach
    // the file.
    EXPECT_EQ(read_all(stream), bytes);
    db_fclose(stream);
    Art* copy = load_frame("art\\misc\\copy.frm");
    ASSERT_NE(copy, nullptr);
    loaded.push_back(copy);
    // The comparison covers the whole block, padding included, so those bytes must come out the
    // same on both loads.
    EXPECT_EQ(std::memcmp(copy, art, art_memory_size(art)), 0);
    EXPECT_EQ(save_frame("art\\misc\\x.frm", nullptr), -1);
}

// The art cache through FIDs: critter art comes from the critter database.
class ArtCacheTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ArtTree tree = default_art_tree();
        ASSERT_TRUE(write_art_tree(db, tree));
        ASSERT_TRUE(db.patch("art/items/sword.frm", frm_bytes(frm_six_directions(3, 20, 10))));
        // A specification without stored directions gives an art that has a header but no frames,
        // used for the case where locking works and there is no picture to return.
        FrmSpec empty;
        ASSERT_TRUE(db.patch("art/items/rock.frm", frm_bytes(empty)));
        ASSERT_TRUE(critters.patch("art/critters/critters.lst", art_list_text(tree.lists[1])));
        ASSERT_TRUE(critters.patch("art/critters/hmjmpsaa.frm", frm_bytes(frm_six_directions(1, 2, 2))));
        // Set before art_init(), which reads the critter list through this handle and the other
        // lists from the selected master database.
        critter_db_handle = critters.open();
        master = db.open();
        ASSERT_EQ(db_select(master), 0);
        ASSERT_EQ(art_init(), 0);
    }
    DbFixture critters;
};

TEST_F(ArtCacheTest, LockingByFid)
{
    const int sword = art_id(0, 0, 0, 0, 0);
    CacheEntry* handle = nullptr;
    Art* art = art_ptr_lock(sword, &handle);
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art_frame_max_frame(art), 3);
    EXPECT_EQ(handle->size, art_memory_size(art));
    // Discarding fails while a lock is held; it succeeds below, once the last lock is gone.
    EXPECT_EQ(art_discard(sword), -1);

    CacheEntry* second = nullptr;
    unsigned char* pixels = art_ptr_lock_data(sword, 2, 5, &second);
    EXPECT_EQ(pixels, art_frame_data(art, 2, 5));
    // The second lock finds the cached entry and raises its count to 2 instead of loading the file
    // again.
    EXPECT_EQ(second, handle);
    EXPECT_EQ(art_ptr_unlock(second), 1);
    // A frame out of range gives null but keeps the lock for the caller to release.
    EXPECT_EQ(art_ptr_lock_data(sword, 3, 0, &second), nullptr);
    EXPECT_EQ(handle->referenceCount, 2);
    EXPECT_EQ(art_ptr_unlock(second), 1);
    EXPECT_EQ(art_ptr_unlock(handle), 1);
    // The count has already reached zero, so a surplus unlock reports failure.
    EXPECT_EQ(art_ptr_unlock(handle), 0);
    EXPECT_EQ(art_discard(sword), 0);
    EXPECT_EQ(art_discard(sword), -1);

    int w = 0, h = 0;
    pixels = art_lock(sword, &handle, &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);
    art_ptr_unlock(handle);
    // An art without frames: width -1, null, lock held.
    pixels = art_lock(art_id(0, 1, 0, 0, 0), &handle, &w, &h);
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(w, -1);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(art_ptr_unlock(handle), 1);

    EXPECT_EQ(art_ptr_lock(sword, nullptr), nullptr);
    // The list has no entry 5. On failure the handle is set to null, so it no longer refers to the
    // entry from the previous lock.
    EXPECT_EQ(art_ptr_lock(art_id(0, 5, 0, 0, 0), &handle), nullptr);
    EXPECT_EQ(handle, nullptr);

    Art* dude = art_ptr_lock(art_id(1, 0, 0, 0, 0), &handle);
    ASSERT_NE(dude, nullptr);
    EXPECT_EQ(art_frame_width(dude, 0, 3), 2);
    // Critter art is read from the other database, and the master must be current again
    // afterwards.
    EXPECT_EQ(db_current(), master);
    art_ptr_unlock(handle);
    EXPECT_EQ(art_flush(), 0);
    EXPECT_EQ(art_cache.entriesLength, 0);
}

// Sizing and loading are separate steps. 18 frames of 20 x 10 are sized at 88 + 3816 + 54 = 3958
// bytes; with 11 rows the data alone takes 4176, so the load must fail and not write past the
// block.
TEST_F(ArtCacheTest, AFileThatGrowsAfterSizingIsRefused)
{
    const int sword = art_id(0, 0, 0, 0, 0);
    int size = 0;
    ASSERT_EQ(art_data_size(sword, &size), 0);
    ASSERT_TRUE(db.patch("art/items/sword.frm", frm_bytes(frm_six_directions(3, 20, 11))));
    std::vector<unsigned char> block(size);
    int in_out = size;
    EXPECT_EQ(art_data_load(sword, &in_out, block.data()), -1);
    EXPECT_EQ(art_data_size(art_id(0, 9, 0, 0, 0), &size), -1);
}

// Art smaller than the box keeps its size and is centred: 20 x 10 in 40 x 40 starts at (10, 15).
// Larger art shrinks in proportion: 100 x 50 becomes 40 x 20 and starts at row 10.
TEST_F(ArtCacheTest, ScaledIntoABox)
{
    struct Case {
        int fw, fh, box_w, box_h;
        int left, top, width, height;
    } cases[] = {
        { 20, 10, 40, 40, 10, 15, 20, 10 },
        { 100, 50, 40, 40, 0, 10, 40, 20 },
        { 50, 100, 40, 40, 10, 0, 20, 40 },
    };
    for (const Case& c : cases) {
        FrmSpec spec;
        spec.stored = { { frame_of(c.fw, c.fh, 1) } };
        ASSERT_TRUE(db.patch("art/items/sword.frm", frm_bytes(spec)));
        // The same FID is used for each case, so the cached art has to go or the previous file
        // would be drawn again.
        art_flush();
        std::vector<unsigned char> box(c.box_w * c.box_h, 0);
        EXPECT_EQ(scale_art(art_id(0, 0, 0, 0, 0), box.data(), c.box_w, c.box_h, c.box_w), 1);
        // The limits start inverted so that the first drawn pixel sets all four; pixels still zero
        // count as untouched background.
        int left = c.box_w, top = c.box_h, right = -1, bottom = -1;
        for (int y = 0; y < c.box_h; y++) {
            for (int x = 0; x < c.box_w; x++) {
                if (box[y * c.box_w + x] != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        EXPECT_EQ(left, c.left) << c.fw << "x" << c.fh;
        EXPECT_EQ(top, c.top) << c.fw << "x" << c.fh;
        // Scaling may leave the last row or column of the target unwritten.
        EXPECT_LE(right - left + 1, c.width) << c.fw << "x" << c.fh;
        EXPECT_GE(right - left + 1, c.width - 1) << c.fw << "x" << c.fh;
        EXPECT_LE(bottom - top + 1, c.height) << c.fw << "x" << c.fh;
        EXPECT_GE(bottom - top + 1, c.height - 1) << c.fw << "x" << c.fh;
    }
    EXPECT_EQ(scale_art(art_id(0, 7, 0, 0, 0), nullptr, 1, 1, 1), 0);
}

} // namespace
