// Block video opcodes decoded on plain buffers.
#include "movie_lib_video.h"

#include "support/mve_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace drovane;
using namespace drovane::test;

namespace {

// A frame of widthBlocks x heightBlocks blocks; current pixels start as 0xEE, previous as 0xDD.
struct Frame {
    int wb;
    int hb;
    std::vector<uint8_t> cur;
    std::vector<uint8_t> prev;

    Frame(int widthBlocks, int heightBlocks)
        : wb(widthBlocks)
        , hb(heightBlocks)
        , cur(static_cast<size_t>(wb) * hb * 64, 0xEE)
        , prev(static_cast<size_t>(wb) * hb * 64, 0xDD)
    {
    }

    int pitch() const { return wb * 8; }
    uint8_t& at(int x, int y) { return cur[static_cast<size_t>(y) * pitch() + x]; }

    MveVideoBuffers buffers()
    {
        return MveVideoBuffers { cur.data(), prev.data(), cur.size(), pitch(), wb, hb, 1 };
    }

    bool decode(const MveVideoStream& s, int x, int y, int w, int h)
    {
        return mveDecodeBlocks(buffers(), s.map.data(), s.map.size(), s.data.data(), s.data.size(), x, y, w, h);
    }

    // The 8x8 block at block (bx, by) as rows of hex digits (values above 15 show as '?').
    std::vector<std::string> block(int bx, int by)
    {
        std::vector<std::string> rows;
        for (int r = 0; r < 8; r++) {
            std::string row;
            for (int c = 0; c < 8; c++) {
                uint8_t v = at(bx * 8 + c, by * 8 + r);
                row += v < 16 ? "0123456789ABCDEF"[v] : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Gives every pixel of both frames its own value: current x + 32y (low byte), previous that + 128.
    void numbered()
    {
        for (int y = 0; y < hb * 8; y++) {
            for (int x = 0; x < pitch(); x++) {
                cur[static_cast<size_t>(y) * pitch() + x] = static_cast<uint8_t>(x + 32 * y);
                prev[static_cast<size_t>(y) * pitch() + x] = static_cast<uint8_t>(x + 32 * y + 128);
            }
        }
    }
};

std::vector<std::string> rows(std::initializer_list<const char*> r)
{
    return std::vector<std::string>(r.begin(), r.end());
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

std::vector<uint8_t> zeros(size_t n)
{
    return std::vector<uint8_t>(n, 0);
}

struct PaintCase {
    const char* name;
    int opcode;
    std::vector<uint8_t> bytes;
    std::vector<std::string> expected;
};

// Each painting opcode and variant, followed by a solid block that shows the stream stayed aligned.
TEST(MovieVideo, PaintingOpcodesAndTheirVariants)
{
    std::vector<PaintCase> cases = {
        { "7 one bit a pixel", 7, { 1, 2, 1, 1, 1, 1, 1, 1, 1, 1 },
            rows({ "21111111", "21111111", "21111111", "21111111", "21111111", "21111111", "21111111",
                "21111111" }) },
        { "7 one bit a square", 7, { 2, 1, 0x01, 0x80 },
            rows({ "11222222", "11222222", "22222222", "22222222", "22222222", "22222222", "22222211",
                "22222211" }) },
        { "8 quadrants", 8, { 1, 2, 0x01, 0x00, 3, 4, 0x00, 0x00, 5, 6, 0xF0, 0x00, 7, 8, 0xFF, 0xFF },
            rows({ "21115555", "11116666", "11115555", "11115555", "33338888", "33338888", "33338888",
                "33338888" }) },
        { "8 left and right", 8, { 2, 1, 0x01, 0x10, 0x00, 0x00, 3, 4, 0xFF, 0x00, 0x00, 0x0F },
            rows({ "12224444", "22224444", "22223333", "12223333", "22223333", "22223333", "22224444",
                "22223333" }) },
        { "8 top and bottom", 8, { 2, 1, 0x01, 0, 0, 0x80, 4, 3, 0xFF, 0, 0, 0 },
            rows({ "12222222", "22222222", "22222222", "22222221", "33333333", "44444444", "44444444",
                "44444444" }) },
        { "9 a value a pixel", 9, cat({ { 1, 2, 3, 4, 0xE4, 0x1B }, zeros(12), { 0xFF, 0xFF } }),
            rows({ "12344321", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111",
                "44444444" }) },
        { "9 a value a square", 9, { 1, 2, 4, 3, 0xE4, 0, 0, 0 },
            rows({ "11224433", "11224433", "11111111", "11111111", "11111111", "11111111", "11111111",
                "11111111" }) },
        { "9 a value a row pair", 9, cat({ { 2, 1, 3, 4, 0xE4 }, zeros(7) }),
            rows({ "22113344", "22222222", "22222222", "22222222", "22222222", "22222222", "22222222",
                "22222222" }) },
        { "9 a value a column pair", 9, cat({ { 2, 1, 4, 3, 0xE4, 0x1B }, zeros(6) }),
            rows({ "21433412", "21433412", "22222222", "22222222", "22222222", "22222222", "22222222",
                "22222222" }) },
        { "10 quadrants", 10,
            cat({ { 1, 2, 3, 4, 0xE4, 0, 0, 0 }, { 5, 6, 7, 8, 0, 0, 0, 0 }, { 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF },
                { 9, 10, 11, 12, 0x1B, 0, 0, 0 } }),
            rows({ "12344444", "11114444", "11114444", "11114444", "5555CBA9", "55559999", "55559999",
                "55559999" }) },
        { "10 left and right", 10, cat({ { 2, 1, 3, 4, 0xE4 }, zeros(7), { 5, 6, 7, 8 }, zeros(7), { 0xFF } }),
            rows({ "21345555", "22225555", "22225555", "22225555", "22225555", "22225555", "22225555",
                "22228888" }) },
        { "10 top and bottom", 10, cat({ { 2, 1, 3, 4, 0xE4, 0xE4 }, zeros(6), { 6, 5, 7, 8 }, zeros(6), { 0xFF, 0xFF } }),
            rows({ "21342134", "22222222", "22222222", "22222222", "66666666", "66666666", "66666666",
                "88888888" }) },
        { "12 squares", 12, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 },
            rows({ "00112233", "00112233", "44556677", "44556677", "8899AABB", "8899AABB", "CCDDEEFF",
                "CCDDEEFF" }) },
        { "13 quadrants", 13, { 1, 2, 3, 4 },
            rows({ "11112222", "11112222", "11112222", "11112222", "33334444", "33334444", "33334444",
                "33334444" }) },
        { "14 solid", 14, { 7 },
            rows({ "77777777", "77777777", "77777777", "77777777", "77777777", "77777777", "77777777",
                "77777777" }) },
        { "15 checkerboard", 15, { 5, 9 },
            rows({ "59595959", "95959595", "59595959", "95959595", "59595959", "95959595", "59595959",
                "95959595" }) },
    };
    std::vector<uint8_t> raw;
    for (int i = 0; i < 64; i++) {
        raw.push_back(static_cast<uint8_t>(i % 16));
    }
    cases.push_back({ "11 raw", 11, raw,
        rows({ "01234567", "89ABCDEF", "01234567", "89ABCDEF", "01234567", "89ABCDEF", "01234567",
            "89ABCDEF" }) });

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f(2, 1);
        MveVideoStream s = mve_pack_blocks({ { c.opcode, c.bytes }, { 14, { 0x0C } } });
        EXPECT_TRUE(f.decode(s, 0, 0, 2, 1));
        EXPECT_EQ(f.block(0, 0), c.expected);
        EXPECT_EQ(f.block(1, 0), std::vector<std::string>(8, "CCCCCCCC"));
    }
}

TEST(MovieVideo, CopiesFromTheCurrentAndPreviousFrame)
{
    struct CopyCase {
        const char* name;
        int opcode;
        std::vector<uint8_t> bytes;
        int bx, by; // destination block
        int sx, sy; // source pixel of the block's corner
        bool previous;
    };
    const CopyCase cases[] = {
        { "0 same place in the previous frame", 0, {}, 1, 1, 8, 8, true },
        { "2 with 0: eight to the right", 2, { 0 }, 0, 0, 8, 0, false },
        { "2 with 13: fourteen right, one down", 2, { 13 }, 0, 0, 14, 1, false },
        { "2 with 56: fourteen left, eight down", 2, { 56 }, 2, 0, 2, 8, false },
        { "3 with 0: eight to the left", 3, { 0 }, 1, 0, 0, 0, false },
        { "3 with 13: fourteen left, one up", 3, { 13 }, 2, 1, 2, 7, false },
        { "3 with 56: fourteen right, eight up", 3, { 56 }, 0, 1, 14, 0, false },
        { "4 with 0x9F: seven right, one down", 4, { 0x9F }, 0, 0, 7, 1, true },
        { "4 with 0x88: no motion", 4, { 0x88 }, 2, 1, 16, 8, true },
        { "4 with 0x00: eight left and up", 4, { 0x00 }, 1, 1, 0, 0, true },
        { "5 signed offsets", 5, { 0xFD, 0xFE }, 3, 1, 21, 6, true },
        { "5 right and down", 5, { 0x02, 0x03 }, 1, 0, 10, 3, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f(4, 2);
        f.numbered();
        Frame original = f;
        std::vector<MveBlock> blocks(8, MveBlock { 1, {} });
        blocks[static_cast<size_t>(c.by * 4 + c.bx)] = { c.opcode, c.bytes };
        ASSERT_TRUE(f.decode(mve_pack_blocks(blocks), 0, 0, 4, 2));
        const std::vector<uint8_t>& src = c.previous ? original.prev : original.cur;
        for (int r = 0; r < 8; r++) {
            for (int i = 0; i < 8; i++) {
                EXPECT_EQ(f.at(c.bx * 8 + i, c.by * 8 + r), src[static_cast<size_t>(c.sy + r) * 32 + c.sx + i])
                    << "pixel " << i << "," << r;
            }
        }
        // Every other block is left as it was.
        for (int y = 0; y < 16; y++) {
            for (int x = 0; x < 32; x++) {
                if (x / 8 != c.bx || y / 8 != c.by) {
                    ASSERT_EQ(f.at(x, y), original.at(x, y));
                }
            }
        }
    }
}

TEST(MovieVideo, OpcodeOneLeavesTheFrameAndTheRegionIsWhereTheRecordSays)
{
    Frame f(4, 2);
    f.numbered();
    Frame original = f;
    EXPECT_TRUE(f.decode(mve_pack_blocks(std::vector<MveBlock>(8, MveBlock { 1, {} })), 0, 0, 4, 2));
    EXPECT_EQ(f.cur, original.cur);

    // A 2x1 region at block (2, 1) touches only those two blocks.
    EXPECT_TRUE(f.decode(mve_pack_blocks({ { 14, { 3 } }, { 14, { 4 } } }), 2, 1, 2, 1));
    EXPECT_EQ(f.block(2, 1), std::vector<std::string>(8, "33333333"));
    EXPECT_EQ(f.block(3, 1), std::vector<std::string>(8, "44444444"));
    EXPECT_EQ(f.at(15, 15), original.at(15, 15));
}

TEST(MovieVideo, SkipLeavesPairsAcrossRowsWithoutReadingTheMap)
{
    // Low half-byte 6 gives 8 pairs counting its own: its block and the next 7 pairs stay, without using the
    // other map bytes, while the high half-byte's block takes its own opcode (0: the previous frame's block).
    Frame f(4, 3);
    std::vector<uint8_t> map = { 0x06, 0xEE, 0xEE };
    std::vector<uint8_t> data = { 1, 2, 3, 4 };
    EXPECT_TRUE(mveDecodeBlocks(f.buffers(), map.data(), map.size(), data.data(), data.size(), 0, 0, 4, 3));
    EXPECT_EQ(f.at(8, 0), 0xDD);
    EXPECT_EQ(f.at(15, 7), 0xDD);
    EXPECT_EQ(f.at(0, 0), 0xEE);
    EXPECT_EQ(f.at(31, 23), 0xEE);

    // A high half-byte that reads the stream takes its bytes before the skip, so the blocks after it are
    // painted from the right bytes: pairs 1 to 7 stay, pairs 8 and 9 (the last block row) are painted.
    Frame e(4, 5);
    map = { 0xE6, 0xEE, 0xEE };
    data = { 5, 6, 7, 8, 9 };
    EXPECT_TRUE(mveDecodeBlocks(e.buffers(), map.data(), map.size(), data.data(), data.size(), 0, 0, 4, 5));
    EXPECT_EQ(e.block(0, 0)[0], "????????");
    EXPECT_EQ(e.block(1, 0)[0], "55555555");
    EXPECT_EQ(e.block(3, 3)[0], "????????");
    EXPECT_EQ(e.block(0, 4)[0], "66666666");
    EXPECT_EQ(e.block(3, 4)[0], "99999999");

    // Opcode 6 in the high half-byte with a low half-byte of 14: the left block is painted, then the
    // right block and the next 14 + 1 pairs stay. A 4x9 frame has 18 pairs: the last block row is painted.
    Frame g(4, 9);
    map = { 0x6E, 0xEE, 0xEE };
    data = { 5, 6, 7, 8, 9 };
    EXPECT_TRUE(mveDecodeBlocks(g.buffers(), map.data(), map.size(), data.data(), data.size(), 0, 0, 4, 9));
    EXPECT_EQ(g.block(0, 0)[0], "55555555");
    EXPECT_EQ(g.block(1, 0)[0], "????????");
    EXPECT_EQ(g.block(3, 7)[0], "????????");
    EXPECT_EQ(g.block(0, 8)[0], "66666666");
    EXPECT_EQ(g.block(3, 8)[0], "99999999");
}

// Each opcode in each of its forms decodes from a stream of exactly its size, on exact-size buffers so the
// sanitizer sees any read past them, and one byte less is refused.
TEST(MovieVideo, EveryOpcodeFormReadsExactlyItsBytes)
{
    struct Form {
        const char* name;
        int op;
        std::vector<uint8_t> head; // the bytes that choose the form; the rest of the stream is filler
        size_t size;
    };
    const Form forms[] = {
        { "0 previous", 0, {}, 0 },
        { "1 keep", 1, {}, 0 },
        { "2 near copy", 2, { 0 }, 1 },
        { "3 near copy back", 3, { 0 }, 1 },
        { "4 previous moved", 4, { 0x88 }, 1 },
        { "5 previous moved far", 5, { 0, 0 }, 2 },
        { "7 rows", 7, { 1, 2 }, 10 },
        { "7 squares", 7, { 2, 1 }, 4 },
        { "8 quadrants", 8, { 1, 2 }, 16 },
        { "8 left and right", 8, { 2, 1, 0, 0, 0, 0, 1, 2 }, 12 },
        { "8 top and bottom", 8, { 2, 1, 0, 0, 0, 0, 2, 1 }, 12 },
        { "9 pixels", 9, { 1, 2, 3, 4 }, 20 },
        { "9 squares", 9, { 1, 2, 4, 3 }, 8 },
        { "9 pairs across", 9, { 2, 1, 3, 4 }, 12 },
        { "9 pairs down", 9, { 2, 1, 4, 3 }, 12 },
        { "10 quadrants", 10, { 1, 2 }, 32 },
        { "10 left and right", 10, { 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2 }, 24 },
        { "10 top and bottom", 10, { 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1 }, 24 },
        { "11 pixels", 11, {}, 64 },
        { "12 squares", 12, {}, 16 },
        { "13 quadrants", 13, {}, 4 },
        { "14 one colour", 14, {}, 1 },
        { "15 checkerboard", 15, {}, 2 },
    };
    for (const Form& form : forms) {
        for (size_t size : { form.size, form.size - 1 }) {
            if (size > form.size) {
                continue; // no shorter stream for an opcode that reads none
            }
            SCOPED_TRACE(std::string(form.name) + (size == form.size ? " exact" : " short"));
            // The block sits at (2, 1) of a 4x2 frame so every copy has its source inside.
            Frame f(4, 2);
            auto* cur = new uint8_t[f.cur.size()];
            auto* prev = new uint8_t[f.prev.size()];
            std::fill(cur, cur + f.cur.size(), 0xEE);
            std::fill(prev, prev + f.prev.size(), 0xDD);
            // The second block of the pair keeps itself (opcode 1) and reads nothing.
            uint8_t* map = new uint8_t[1] { static_cast<uint8_t>(0x10 | form.op) };
            auto* data = new uint8_t[size == 0 ? 1 : size];
            for (size_t i = 0; i < size; i++) {
                data[i] = i < form.head.size() ? form.head[i] : 0x5A;
            }
            MveVideoBuffers b { cur, prev, f.cur.size(), 32, 4, 2, 1 };
            EXPECT_EQ(mveDecodeBlocks(b, map, 1, data, size, 2, 1, 2, 1), size == form.size);
            delete[] cur;
            delete[] prev;
            delete[] map;
            delete[] data;
        }
    }
}

TEST(MovieVideo, HostileRecordsStayInsideTheirBuffers)
{
    struct Hostile {
        const char* name;
        int x, y, w, h;
        std::vector<uint8_t> map;
        std::vector<uint8_t> data;
    };
    const Hostile cases[] = {
        { "region past the right edge", 3, 0, 2, 1, { 0xEE }, { 1, 1 } },
        { "region past the bottom", 0, 2, 2, 1, { 0xEE }, { 1, 1 } },
        { "map runs out", 0, 0, 4, 2, { 0xEE }, { 1, 1, 1, 1 } },
        { "stream runs out in a raw block", 0, 0, 2, 1, { 0x1B }, std::vector<uint8_t>(63, 1) },
        { "copy from above the frame", 0, 0, 2, 1, { 0x14 }, { 0x00 } },
        { "copy from past the end", 2, 1, 2, 1, { 0x15 }, { 0x10, 0x08 } },
        { "current-frame copy past the end", 2, 1, 2, 1, { 0x12 }, { 200 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f(4, 2);
        // Exact-size copies, so that the sanitizer sees any read or write past them.
        auto* cur = new uint8_t[f.cur.size()];
        auto* prev = new uint8_t[f.prev.size()];
        std::fill(cur, cur + f.cur.size(), 0xEE);
        std::fill(prev, prev + f.prev.size(), 0xDD);
        auto* map = new uint8_t[c.map.size()];
        std::copy(c.map.begin(), c.map.end(), map);
        auto* data = new uint8_t[c.data.size()];
        std::copy(c.data.begin(), c.data.end(), data);
        MveVideoBuffers b { cur, prev, f.cur.size(), 32, 4, 2, 1 };
        EXPECT_FALSE(mveDecodeBlocks(b, map, c.map.size(), data, c.data.size(), c.x, c.y, c.w, c.h));
        delete[] cur;
        delete[] prev;
        delete[] map;
        delete[] data;
    }
}

} // namespace
