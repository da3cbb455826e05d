// Image and data files: the PCX reader against an independent decoder, hostile headers, the loader choice by
// extension, palette remapping, whole-file blocks and sorted file lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#ifdef DROVANE_HAVE_SDL_IMAGE
#include <SDL_image.h>
#endif

#include "int/datafile.h"
#include "int/memdbg.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "support/db_fixture.h"
#include "support/pcx_writer.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The palette is pre-filled with 0xAB, so a test can tell a palette the decoder wrote from one it
// left alone. Width and height start at -1 for the same reason.
struct Decoded {
    int width = -1;
    int height = -1;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette = std::vector<uint8_t>(768, 0xAB);
    bool ok = false;
};

// The pixels are copied into a vector so that the decoder's buffer, which the caller owns, can be
// released here through myfree. A null result leaves ok false and pixels empty.
Decoded decode(const std::vector<uint8_t>& file)
{
    Decoded d;
    unsigned char* pixels = pcxDecode(file.data(), file.size(), &d.width, &d.height, d.palette.data());
    if (pixels != nullptr) {
        d.ok = true;
        d.pixels.assign(pixels, pixels + static_cast<size_t>(d.width) * d.height);
        myfree(pixels, __FILE__, __LINE__);
    }
    return d;
}

class Datafile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(db.open(), DB_INVALID); }
    // Both hooks are global to the process, so they are cleared after each test. Otherwise a
    // loader or name mapping installed by one test would still be active in the next.
    void TearDown() override
    {
        setBitmapLoadFunc(nullptr);
        datafileSetFilenameFunc(nullptr);
    }
    DbFixture db;
};

} // namespace

#ifdef DROVANE_HAVE_SDL_IMAGE
// The writer and the reader are each held against SDL2_image, so neither is only checked against the other.
TEST(Pcx, DecodesAsSdlImageDoes)
{
    struct Case {
        int width;
        int height;
        // The last two cases give rows more bytes than pixels: 12 for a width of 7 leaves five
        // padding bytes, and 202 for 200 leaves two.
        int bytes_per_line;
    } cases[] = {{1, 1, 0}, {7, 3, 0}, {13, 9, 0}, {64, 2, 0}, {640, 4, 0}, {7, 5, 12}, {200, 3, 202}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " bpl " +
                     std::to_string(c.bytes_per_line));
        PcxImage image = pcx_test_image(c.width, c.height);
        PcxOptions options;
        options.bytes_per_line = c.bytes_per_line;
        // The padding gets a fixed value so that a decoder copying it into the image produces
        // visibly wrong pixels.
        options.pad_value = 0xEE;
        std::vector<uint8_t> file = pcx_file(image, options);

        // The final argument of 1 makes IMG_Load_RW close the stream itself. The stream only
        // points into the vector, so file must stay alive and unchanged during the load.
        SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
        ASSERT_NE(surface, nullptr) << IMG_GetError();
        ASSERT_EQ(surface->format->BitsPerPixel, 8);
        ASSERT_EQ(surface->w, c.width);
        ASSERT_EQ(surface->h, c.height);

        Decoded d = decode(file);
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(d.width, c.width);
        ASSERT_EQ(d.height, c.height);
        const uint8_t* rows = static_cast<const uint8_t*>(surface->pixels);
        for (int y = 0; y < c.height; y++) {
            // SDL rows are pitch bytes apart, which may be more than the width, while decoded rows
            // are exactly width apart. That is why each row is compared separately instead of the
            // whole buffer at once.
            ASSERT_EQ(0, std::memcmp(rows + y * surface->pitch, d.pixels.data() + y * c.width, c.width)) << "row " << y;
            // Comparing with the source image as well ties the writer's input to both decoders'
            // output.
            ASSERT_EQ(0, std::memcmp(d.pixels.data() + y * c.width, image.pixels.data() + y * c.width, c.width));
        }
        SDL_Palette* palette = surface->format->palette;
        ASSERT_NE(palette, nullptr);
        for (int i = 0; i < palette->ncolors && i < 256; i++) {
            ASSERT_EQ(palette->colors[i].r, d.palette[i * 3]) << i;
            ASSERT_EQ(palette->colors[i].g, d.palette[i * 3 + 1]) << i;
            ASSERT_EQ(palette->colors[i].b, d.palette[i * 3 + 2]) << i;
        }
        SDL_FreeSurface(surface);
    }
}
#endif

// With 8 bytes per line and 7 pixels, the second row must start at index 7. If the padding byte
// were kept, index 7 would hold 0xEE and later rows would shift.
TEST(Pcx, OddWidthRowsArePackedWidthApart)
{
    PcxImage image = pcx_test_image(7, 4);
    PcxOptions options;
    options.bytes_per_line = 8;
    options.pad_value = 0xEE;
    Decoded d = decode(pcx_file(image, options));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 7);
    EXPECT_EQ(d.pixels, image.pixels);
    EXPECT_EQ(d.palette, image.palette);
}

TEST(Pcx, PaletteOnlyFromVersionFiveWithItsMarker)
{
    PcxImage image = pcx_test_image(4, 2);
    struct Case {
        int version;
        uint8_t marker;
        bool taken;
    } cases[] = {{5, 12, true}, {5, 11, false}, {3, 12, false}};
    for (const Case& c : cases) {
        PcxOptions options;
        options.version = c.version;
        options.palette_marker = c.marker;
        Decoded d = decode(pcx_file(image, options));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.palette == image.palette, c.taken) << c.version << " " << int(c.marker);
        // A palette that is not accepted does not fail the decode: the pixels still come back, and
        // the caller's 768 bytes keep their earlier contents.
        if (!c.taken) {
            EXPECT_EQ(d.palette, std::vector<uint8_t>(768, 0xAB));
        }
    }
}

TEST(Pcx, RunsCrossRowsAndStopAtTheEnds)
{
    // 4 x 2, bytes per line 4: one run of 8 fills both rows.
    PcxImage image = pcx_test_image(4, 2);
    PcxOptions options;
    options.with_palette = false;
    std::vector<uint8_t> file = pcx_file(image, options);
    // Cutting at 128 bytes keeps just the PCX header, so the bytes appended next are the entire
    // pixel data.
    file.resize(128);
    // The top two bits mark a run and the low six give its length: 0xC8 is 0xC0 plus 8, so the
    // value 5 is repeated eight times.
    file.push_back(0xC8);
    file.push_back(5);
    Decoded d = decode(file);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, std::vector<uint8_t>(8, 5));

    // A run longer than the image: the rest is dropped.
    file.resize(128);
    // 0xFF is the longest run, 63 pixels. The image takes 8 of them and the other 55 must not be
    // written past its end.
    file.push_back(0xFF);
    file.push_back(7);
    d = decode(file);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, std::vector<uint8_t>(8, 7));

    // Data ending inside the image, and a run marker as the last byte: what is missing stays 0.
    for (std::vector<uint8_t> tail : {std::vector<uint8_t>{0xC3, 9}, std::vector<uint8_t>{1, 2, 0xC5}}) {
        file.resize(128);
        file.insert(file.end(), tail.begin(), tail.end());
        d = decode(file);
        ASSERT_TRUE(d.ok);
        std::vector<uint8_t> expected(8, 0);
        if (tail[0] == 0xC3) {
            expected[0] = expected[1] = expected[2] = 9;
        } else {
            expected[0] = 1;
            expected[1] = 2;
        }
        EXPECT_EQ(d.pixels, expected);
    }
}

TEST(Pcx, HostileHeadersAreRefusedBeforeAllocating)
{
    PcxImage image = pcx_test_image(8, 8);
    struct Case {
        const char* what;
        PcxOptions options;
    };
    // Every case starts from default options and changes just the fields it names, so a refusal
    // can be traced to those fields.
    auto with = [](auto change) {
        PcxOptions o;
        change(o);
        return o;
    };
    // With an origin of 0, the huge case is 65536 by 65536, or 2^32 pixels, a product that wraps
    // to 0 in 32 bits. In the last case 60001 rows of 8 need 480008 pixels, while two bytes of run
    // data yield at most 63.
    Case cases[] = {
        {"xmax before xmin", with([](PcxOptions& o) { o.xmin = 10; o.xmax = 5; })},
        {"ymax before ymin", with([](PcxOptions& o) { o.ymin = 10; o.ymax = 5; })},
        {"no planes", with([](PcxOptions& o) { o.planes = 0; })},
        {"too many planes", with([](PcxOptions& o) { o.planes = 5; })},
        {"line shorter than width", with([](PcxOptions& o) { o.bytes_per_line = 4; })},
        {"huge image from a small file", with([](PcxOptions& o) { o.xmax = 65535; o.ymax = 65535; o.bytes_per_line = 65535; })},
        {"more pixels than the data can hold", with([](PcxOptions& o) { o.ymax = 60000; })},
    };
    for (const Case& c : cases) {
        Decoded d = decode(pcx_file(image, c.options));
        EXPECT_FALSE(d.ok) << c.what;
    }
    std::vector<uint8_t> header_only = pcx_file(image);
    // One byte short of the 128-byte header, with every field that remains still valid.
    header_only.resize(127);
    EXPECT_FALSE(decode(header_only).ok);
}

TEST_F(Datafile, LoaderIsChosenByExtension)
{
    PcxImage image = pcx_test_image(3, 2);
    std::vector<uint8_t> file = pcx_file(image);
    // The same valid PCX bytes are stored under all four names, so any difference in the results
    // comes from the name alone.
    ASSERT_TRUE(db.patch("upper.PCX", file));
    ASSERT_TRUE(db.patch("lower.pcx", file));
    ASSERT_TRUE(db.patch("other.bmp", file));
    ASSERT_TRUE(db.patch("noext", file));

    for (const char* name : {"upper.PCX", "lower.pcx"}) {
        int w = 0;
        int h = 0;
        unsigned char* pixels = loadRawDataFile(name, &w, &h);
        ASSERT_NE(pixels, nullptr) << name;
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
        EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 6), image.pixels);
        // Loading also fills a shared palette, which datafileGetPalette exposes. The raw loader
        // leaves the pixels as indices into it.
        EXPECT_EQ(0, std::memcmp(datafileGetPalette(), image.palette.data(), 768));
        myfree(pixels, __FILE__, __LINE__);
    }
    int w = 0;
    int h = 0;
    // Without a bitmap hook, a name lacking the PCX extension yields null even though its contents
    // would decode.
    EXPECT_EQ(loadRawDataFile("other.bmp", &w, &h), nullptr);
    EXPECT_EQ(loadRawDataFile("noext", &w, &h), nullptr);
    EXPECT_EQ(loadRawDataFile("missing.pcx", &w, &h), nullptr);
    EXPECT_EQ(load256Palette("missing.pcx"), nullptr);

    // Static storage lets the lambda write to it without a capture, and only a captureless lambda
    // converts to a plain function pointer.
    static std::string asked;
    setBitmapLoadFunc([](const char* name, unsigned char*, int* width, int* height) -> unsigned char* {
        asked = name;
        *width = 1;
        *height = 1;
        // Allocated with mycalloc because the test releases the result with myfree, as it does for
        // PCX pixels.
        return static_cast<unsigned char*>(mycalloc(1, 1, __FILE__, __LINE__));
    });
    // The name is mapped before the loader is chosen: "alias" has no extension, yet it reaches the
    // bitmap hook as "other.bmp". Other names pass through unchanged.
    datafileSetFilenameFunc([](const char* name) -> const char* { return std::strcmp(name, "alias") == 0 ? "other.bmp" : name; });
    unsigned char* pixels = loadRawDataFile("alias", &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(asked, "other.bmp");
    myfree(pixels, __FILE__, __LINE__);
    // The returned pointer is the shared palette itself, not a copy, so it must not be freed.
    EXPECT_EQ(load256Palette("lower.pcx"), datafileGetPalette());
}

// PCX palettes hold red, green, blue and the colour table is indexed red << 10 | green << 5 | blue, so the
// first byte of an entry gives the high bits: an image shows its own colours.
TEST_F(Datafile, RemapUsesRedFirstAndKeepsZero)
{
    PcxImage image;
    image.width = 3;
    image.height = 1;
    image.pixels = {0, 1, 2};
    image.palette.assign(768, 0);
    image.palette[0] = 200; // entry 0 is never remapped
    image.palette[3] = 248; // entry 1: pure red
    image.palette[4] = 16;
    image.palette[5] = 8;
    image.palette[6] = 8;   // entry 2: mostly blue
    image.palette[7] = 16;
    image.palette[8] = 248;
    ASSERT_TRUE(db.patch("red.pcx", pcx_file(image)));

    // Dropping the low three bits turns 248, 16, 8 into 31, 2, 1, which is slot 31809. Entry 2
    // gives 1, 2, 31, slot 1119. Reading blue first would swap 77 and 88.
    colorTable[31 << 10 | 2 << 5 | 1] = 77;
    colorTable[1 << 10 | 2 << 5 | 31] = 88;
    int w = 0;
    int h = 0;
    unsigned char* pixels = loadDataFile("red.pcx", &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 3), (std::vector<uint8_t>{0, 77, 88}));
    myfree(pixels, __FILE__, __LINE__);

    // 6-bit components shift by one.
    unsigned char vga[768] = {};
    // 62, 4 and 2 halve to 31, 2 and 1, the same slot as before. It is set to 99 so that the
    // result cannot be mistaken for the earlier 77.
    vga[3] = 62;
    vga[4] = 4;
    vga[5] = 2;
    colorTable[31 << 10 | 2 << 5 | 1] = 99;
    unsigned char one[2] = {1, 0};
    // The conversion works in place on a 2 by 1 image, and index 0 again stays 0.
    datafileConvertDataVGA(one, vga, 2, 1);
    EXPECT_EQ(one[0], 99);
    EXPECT_EQ(one[1], 0);
}

TEST_F(Datafile, BlocksAndSortedFileLists)
{
    ASSERT_TRUE(db.patch("block.bin", std::string("hello")));
    int size = -1;
    unsigned char* block = datafileLoadBlock("block.bin", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(0, std::memcmp(block, "hello", 5));
    myfree(block, __FILE__, __LINE__);
    size = -1;
    // A missing file returns null and leaves size untouched, hence the reset to -1 just before.
    EXPECT_EQ(datafileLoadBlock("none.bin", &size), nullptr);
    EXPECT_EQ(size, -1);

    ASSERT_TRUE(db.patch("b.txt", std::string("b")));
    ASSERT_TRUE(db.patch("C.txt", std::string("C")));
    ASSERT_TRUE(db.patch("a.txt", std::string("a")));
    int count = 0;
    char** list = getFileList("*.txt", &count);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names(list, list + count);
    // The order is by byte value, not alphabetical without case: 'C' is 0x43 and comes before 'a'
    // at 0x61. The files were added in a different order, so the sorting shows.
    EXPECT_EQ(names, (std::vector<std::string>{"C.txt", "a.txt", "b.txt"}));
    freeFileList(list);
    // No match gives a null list and sets count to 0, replacing the 3 left by the previous call.
    EXPECT_EQ(getFileList("*.none", &count), nullptr);
    EXPECT_EQ(count, 0);
}

// The rows are 1 2 0 9, 3 4 5 6 and 0 7 7 7. They contribute two, four and no bytes, packed at the
// front as 1 to 6. Bytes from index 6 on keep their old values, and the width and height are not
// changed.
TEST(DataTrim, GathersRowsUpToTheirFirstZero)
{
    unsigned char buffer[12] = {1, 2, 0, 9, 3, 4, 5, 6, 0, 7, 7, 7};
    int w = 4;
    int h = 3;
    trimBuffer(buffer, &w, &h);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 12), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 5, 6, 0, 7, 7, 7}));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
}
