// Colour table files and the tables computed from them: lookups, intensity, mixes, blends, the stack.
#include "plib/color/color.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "support/palette_writer.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// An in-memory file system behind the colour module's file hooks.
std::map<std::string, std::vector<uint8_t>> files;

// Points into the files map, which owns the bytes, so an entry must not be replaced while a handle
// to it is open.
struct OpenFile {
    const std::vector<uint8_t>* bytes;
    size_t position;
};

void* memOpen(const char* name)
{
    auto it = files.find(name);
    if (it == files.end()) {
        return nullptr;
    }
    return new OpenFile{&it->second, 0};
}

int memRead(void* handle, void* buffer, size_t count)
{
    auto* file = static_cast<OpenFile*>(handle);
    size_t left = file->bytes->size() - file->position;
    // Near the end the read is cut short and at the end it returns 0, which is how the loader
    // notices a truncated file.
    size_t n = count < left ? count : left;
    memcpy(buffer, file->bytes->data() + file->position, n);
    file->position += n;
    return static_cast<int>(n);
}

// Hands out at most 1000 bytes a call, as a slow stream would.
int memReadDribble(void* handle, void* buffer, size_t count)
{
    // A short count does not mean the end of the file here, so the loader has to keep asking until
    // it has the whole block.
    return memRead(handle, buffer, count < 1000 ? count : 1000);
}

int memClose(void* handle)
{
    delete static_cast<OpenFile*>(handle);
    return 0;
}

// Together these show when a blend table is created, shared, kept in the cache or released.
int allocations = 0;
int releases = 0;

void* countingMalloc(size_t size)
{
    allocations++;
    return malloc(size);
}

void* countingRealloc(void* ptr, size_t size)
{
    return realloc(ptr, size);
}

void countingFree(void* ptr)
{
    releases++;
    free(ptr);
}

// Gives the palette index expected for a colour with channels from 0 to 31. It reads the module's
// current colorTable, so it is meaningful only after a load and follows each later load or pop.
int match(int r5, int g5, int b5)
{
    return colorTable[(r5 << 10) | (g5 << 5) | b5];
}

// Feeds the colour module from memory and counts its allocations. The module keeps its state
// between tests, so hooks, allocator and cached tables are reset on both sides of a test.
class ColorTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        files.clear();
        colorInitIO(memOpen, memRead, memClose);
        colorSetNameMangler(nullptr);
        colorRegisterAlloc(countingMalloc, countingRealloc, countingFree);
        colorsClose();
        // Zeroed after colorsClose, so tables released there do not count towards the test.
        allocations = 0;
        releases = 0;
        palette = test_palette();
        table = nearest_color_table(palette);
    }

    void TearDown() override
    {
        // Closed while the counting allocator is still registered, so cached tables go back
        // through the free function that matches their allocation.
        colorsClose();
        colorRegisterAlloc(nullptr, nullptr, nullptr);
    }

    // Replaces the one test file and loads it, returning the loader's verdict. After a failure the
    // previously loaded palette is still in force.
    bool load(const std::vector<uint8_t>& bytes)
    {
        files["test.pal"] = bytes;
        return loadColorTable("test.pal");
    }

    PaletteBytes palette;
    std::vector<uint8_t> table;
};

TEST_F(ColorTables, LoadsPaletteAndLooksUpColours)
{
    ASSERT_TRUE(load(color_table_file(palette, table)));
    EXPECT_EQ(0, memcmp(getColorPalette(), palette.data(), 768));
    EXPECT_EQ(0, memcmp(colorTable, table.data(), 32768));
    for (int i : {0, 1, 2, 100, 255}) {
        EXPECT_EQ(1, colorMappedColor(i)) << i;
    }
    EXPECT_EQ(table[0x7FFF], RGB2Color(0x7FFF));
    // Red sits in the top five bits, and entry 2 is pure red.
    EXPECT_EQ(2, RGB2Color(31 << 10));
    // Entry 253 is (60, 40, 20): halved to 5 bits.
    EXPECT_EQ(30 << 10 | 20 << 5 | 10, Color2RGB(253));
    // Entry 1 is white: 63 halves to 31 in each channel, which fills all 15 bits.
    EXPECT_EQ(0x7FFF, Color2RGB(1));
}

TEST_F(ColorTables, OutOfRangeEntryIsBlackAndUnmapped)
{
    // 64 is one above the 6-bit maximum. A single bad component spoils the whole entry, so the
    // valid 10 beside it is dropped as well.
    palette[7 * 3] = 64;
    palette[7 * 3 + 1] = 10;
    ASSERT_TRUE(load(color_table_file(palette, table)));
    unsigned char r, g, b;
    getColorPaletteEntry(7, &r, &g, &b);
    EXPECT_EQ(0, r + g + b);
    EXPECT_EQ(0, colorMappedColor(7));
    for (int level = 0; level < 256; level++) {
        ASSERT_EQ(0, intensityColorTable[7][level]) << level;
    }
    for (int other : {0, 1, 2, 200}) {
        // An unmapped entry has no colour to contribute, so mixing with it returns the other
        // index, on either side.
        EXPECT_EQ(other, colorMixAdd(7, other));
        EXPECT_EQ(other, colorMixMul(7, other));
        EXPECT_EQ(other, colorMixAdd(other, 7));
        EXPECT_EQ(other, colorMixMul(other, 7));
    }
    EXPECT_EQ(7, colorMixAdd(7, 7));
}

TEST_F(ColorTables, ComputedIntensityRunsFromBlackThroughColourToWhite)
{
    ASSERT_TRUE(load(color_table_file(palette, table)));
    // Entry 253 is (60, 40, 20) in 6 bits, (30, 20, 10) in 5.
    EXPECT_EQ(match(0, 0, 0), intensityColorTable[253][0]);
    // Below level 128 the colour is scaled by level / 128, so level 64 halves (30, 20, 10).
    EXPECT_EQ(match(15, 10, 5), intensityColorTable[253][64]);
    EXPECT_EQ(match(30, 20, 10), intensityColorTable[253][128]);
    // Level 128 + 64: half way to white, (30 + 1 * 64 / 128, 20 + 11 * 64 / 128, 10 + 21 * 64 / 128).
    EXPECT_EQ(match(30, 25, 20), intensityColorTable[253][192]);
    // The top level stops just short of white: 20 + 11 * 127 / 128 truncates to 30, and the other
    // channels end there too.
    EXPECT_EQ(match(30, 30, 30), intensityColorTable[253][255]);

    // Light runs from 0 to 131071 with 512 units to a level: 32768 / 512 = 64, and 65536 gives
    // level 128, the plain colour.
    EXPECT_EQ(intensityColorTable[253][64], calculateColor(32768, 253));
    EXPECT_EQ(intensityColorTable[253][0], calculateColor(0, 253));
    EXPECT_EQ(intensityColorTable[253][128], calculateColor(65536, 253));
    EXPECT_EQ(intensityColorTable[253][255], calculateColor(131071, 253));
    // Out-of-range light and index bits stay inside the table.
    EXPECT_EQ(intensityColorTable[253][255], calculateColor(1 << 30, 253));
    EXPECT_EQ(intensityColorTable[253][0], calculateColor(-5000, 253));
    // Only the low eight bits of the index count, so 0x100 | 253 selects entry 253.
    EXPECT_EQ(intensityColorTable[253][64], calculateColor(32768, 0x100 | 253));
}

TEST_F(ColorTables, ComputedMixes)
{
    ASSERT_TRUE(load(color_table_file(palette, table)));
    int white = match(31, 31, 31);
    // White on white saturates every channel at 62: the white match brightened by 31 levels.
    EXPECT_EQ(intensityColorTable[white][159], colorMixAdd(1, 1));
    // Red plus blue stays below saturation.
    EXPECT_EQ(match(31, 0, 31), colorMixAdd(2, 4));
    // Red plus (30, 20, 10): red channel 61, so everything drops by 30 and the result brightens by 30.
    EXPECT_EQ(intensityColorTable[match(31, 0, 0)][158], colorMixAdd(2, 253));
    // Channels are multiplied and divided by 32, so even white darkens a little: (30, 20, 10)
    // becomes (29, 19, 9).
    EXPECT_EQ(match(30 * 31 >> 5, 20 * 31 >> 5, 10 * 31 >> 5), colorMixMul(1, 253));
    EXPECT_EQ(match(0, 0, 0), colorMixMul(2, 3));
}

TEST_F(ColorTables, TaggedFileBringsItsOwnTablesAndPopRecomputesThem)
{
    // Constant fills are easy to tell from computed tables, which vary with colour and level.
    std::vector<uint8_t> intensity(65536, 7), add(65536, 8), mul(65536, 9);
    ASSERT_TRUE(load(tagged_color_table_file(palette, table, intensity, add, mul)));
    EXPECT_EQ(7, intensityColorTable[200][3]);
    EXPECT_EQ(8, colorMixAdd(5, 6));
    EXPECT_EQ(9, colorMixMul(5, 6));

    // The stack does not bring back the file's own tables: after the pop they are computed from
    // the palette, so the 7, 8 and 9 are gone.
    ASSERT_TRUE(colorPushColorPalette());
    ASSERT_TRUE(colorPopColorPalette());
    EXPECT_EQ(match(30, 20, 10), intensityColorTable[253][128]);
    EXPECT_EQ(match(31, 0, 31), colorMixAdd(2, 4));
}

TEST_F(ColorTables, ReadsThroughHooksThatDeliverInPieces)
{
    std::vector<uint8_t> intensity(65536, 7), add(65536, 8), mul(65536, 9);
    files["test.pal"] = tagged_color_table_file(palette, table, intensity, add, mul);
    colorInitIO(memOpen, memReadDribble, memClose);
    ASSERT_TRUE(loadColorTable("test.pal"));
    // The last cell of the table is filled only if reading went on through many short pieces.
    EXPECT_EQ(9, colorMixMulTable[255][255]);
}

TEST_F(ColorTables, ShortAndTruncatedFiles)
{
    std::vector<uint8_t> good = color_table_file(palette, table);
    std::vector<uint8_t> intensity(65536, 7), add(65536, 8), mul(65536, 9);
    std::vector<uint8_t> tagged = tagged_color_table_file(palette, table, intensity, add, mul);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    // The palette and colour table take 768 + 32768 = 33536 bytes and a tag four more, so the
    // tables start at 33540. Once the tag is complete all its tables must follow; a partial or
    // foreign tag counts as a plain file, and its tables are computed.
    std::vector<Case> cases = {
        {"empty", {}, false},
        {"half a palette", std::vector<uint8_t>(good.begin(), good.begin() + 400), false},
        {"one byte short of the colour table", std::vector<uint8_t>(good.begin(), good.end() - 1), false},
        {"tag and half the intensity table", std::vector<uint8_t>(tagged.begin(), tagged.begin() + 33540 + 30000),
         false},
        {"tag and one byte short", std::vector<uint8_t>(tagged.begin(), tagged.end() - 1), false},
        {"exactly the colour table", good, true},
        {"part of a tag", std::vector<uint8_t>(tagged.begin(), tagged.begin() + 33538), true},
        {"other bytes after the colour table", [&] {
             std::vector<uint8_t> b = good;
             b.insert(b.end(), {'X', 'Y', 'Z', 'W', 1, 2, 3});
             return b;
         }(),
         true},
    };

    // A palette with red at 0, so a failed load shows up as a change.
    PaletteBytes marker = palette;
    // The first byte then tells which palette is in force: 63 for the marker, 0 for a case that
    // loaded.
    marker[0] = 63;
    std::vector<uint8_t> marker_file = color_table_file(marker, table);

    for (const Case& c : cases) {
        // Reloaded for each case so that a successful case does not hide what a later failure
        // leaves behind.
        ASSERT_TRUE(load(marker_file));
        std::vector<uint8_t> before(intensityColorTable[0], intensityColorTable[0] + 65536);
        EXPECT_EQ(c.loads, load(c.bytes)) << c.what;
        if (c.loads) {
            EXPECT_EQ(0, getColorPalette()[0]) << c.what;
            EXPECT_EQ(match(30, 20, 10), intensityColorTable[253][128]) << c.what;
        } else {
            EXPECT_STREQ("color: color table truncated\n", colorError()) << c.what;
            EXPECT_EQ(63, getColorPalette()[0]) << c.what;
            // A truncated file must not leave a half-replaced state: palette and intensity table
            // are those of the marker.
            EXPECT_EQ(0, memcmp(before.data(), intensityColorTable, 65536)) << c.what;
        }
    }
}

TEST_F(ColorTables, MissingFileHooksAndNameMangler)
{
    EXPECT_FALSE(loadColorTable("absent.pal"));
    EXPECT_STREQ("color: color table not found\n", colorError());

    files["real.pal"] = color_table_file(palette, table);
    // No file is called asked.pal, so the load can succeed only through the replaced name.
    colorSetNameMangler([](const char*) { return "real.pal"; });
    EXPECT_TRUE(loadColorTable("asked.pal"));
    colorSetNameMangler(nullptr);

    // Without hooks a load fails with the same error as a missing file instead of calling a null
    // pointer.
    colorInitIO(nullptr, nullptr, nullptr);
    EXPECT_FALSE(loadColorTable("real.pal"));
    EXPECT_STREQ("color: color table not found\n", colorError());
}

TEST_F(ColorTables, BlendTableRows)
{
    ASSERT_TRUE(load(color_table_file(palette, table)));
    unsigned char* blend = getColorBlendTable(253);
    ASSERT_NE(nullptr, blend);
    for (int j = 0; j < 256; j++) {
        // Rows are 256 bytes each and indexed by the colour underneath. Row 0 keeps that colour,
        // row 7 is the blend colour alone, and the rows between mix the two in sevenths.
        ASSERT_EQ(j, blend[j]) << j;
        ASSERT_EQ(match(30, 20, 10), blend[7 * 256 + j]) << j;
    }
    // Row 3 over white (31, 31, 31): (3 * 30 + 4 * 31) / 7 and so on.
    EXPECT_EQ(match(214 / 7, 184 / 7, 154 / 7), blend[3 * 256 + 1]);
    const int levels[6] = {127, 146, 164, 182, 201, 219};
    for (int t = 0; t < 6; t++) {
        // Rows 8 to 13 show entry 253 itself, from just under its plain colour at level 128 up
        // towards white. The offset 17 is a sample of the colour underneath.
        EXPECT_EQ(intensityColorTable[253][levels[t]], blend[(8 + t) * 256 + 17]) << t;
    }
    EXPECT_EQ(0, memcmp(blend + 13 * 256, blend + 14 * 256, 256));
    EXPECT_EQ(0, memcmp(blend + 13 * 256, blend + 15 * 256, 256));

    // Indices outside 0 to 255 yield null, so no reference is taken and none has to be given back.
    EXPECT_EQ(nullptr, getColorBlendTable(256));
    EXPECT_EQ(nullptr, getColorBlendTable(-1));
    freeColorBlendTable(253);
}

TEST_F(ColorTables, BlendTablesAreCountedAndFollowTheLoadedPalette)
{
    ASSERT_TRUE(load(color_table_file(palette, table)));
    unsigned char* first = getColorBlendTable(2);
    unsigned char* second = getColorBlendTable(2);
    EXPECT_EQ(first, second);
    // The second request shares the first table and only adds a reference, so each get needs its
    // own free.
    EXPECT_EQ(1, allocations);
    freeColorBlendTable(2);
    freeColorBlendTable(2);
    // Dropping the last reference keeps the table cached; the memory goes back in colorsClose.
    EXPECT_EQ(0, releases);
    // Still cached: no new allocation.
    EXPECT_EQ(first, getColorBlendTable(2));
    EXPECT_EQ(1, allocations);
    freeColorBlendTable(2);

    // Entry 2 becomes green: the cached table is rebuilt.
    PaletteBytes green = palette;
    // Entry 2 starts at byte 2 * 3 = 6, so these lines turn its red off and its green on.
    green[6] = 0;
    green[7] = 63;
    ASSERT_TRUE(load(color_table_file(green, nearest_color_table(green))));
    // Read through the old pointer: the table is rebuilt in place, so callers need not fetch it
    // again after a load.
    EXPECT_EQ(match(0, 31, 0), first[7 * 256]);

    colorsClose();
    EXPECT_EQ(1, releases);
    // Closing twice must not release the same table again.
    colorsClose();
    EXPECT_EQ(1, releases);
}

TEST_F(ColorTables, FailedBlendAllocationGivesNull)
{
    ASSERT_TRUE(load(color_table_file(palette, table)));
    colorRegisterAlloc([](size_t) -> void* { return nullptr; }, nullptr, countingFree);
    EXPECT_EQ(nullptr, getColorBlendTable(9));
    // Puts the counting functions back before the remaining cleanup runs.
    colorRegisterAlloc(countingMalloc, countingRealloc, countingFree);
}

TEST_F(ColorTables, PaletteStack)
{
    ASSERT_TRUE(load(color_table_file(palette, table)));
    // Held across the pushes, the load and the pops, to show that restoring a palette also updates
    // a table in use.
    unsigned char* blend = getColorBlendTable(2);
    for (int i = 0; i < 16; i++) {
        ASSERT_TRUE(colorPushColorPalette()) << i;
    }
    // The stack holds 16 palettes; the seventeenth push is refused and leaves the saved ones
    // intact, as the pops below confirm.
    EXPECT_FALSE(colorPushColorPalette());
    EXPECT_STREQ("color: colorpalettestack overflow", colorError());

    PaletteBytes green = palette;
    green[6] = 0;
    green[7] = 63;
    // Above 63, so entry 9 becomes unmapped; the pops must bring back its mapped flag along with
    // its colour.
    green[9 * 3] = 70;
    ASSERT_TRUE(load(color_table_file(green, nearest_color_table(green))));
    EXPECT_EQ(0, colorMappedColor(9));

    for (int i = 0; i < 16; i++) {
        ASSERT_TRUE(colorPopColorPalette()) << i;
    }
    EXPECT_EQ(0, memcmp(getColorPalette(), palette.data(), 768));
    EXPECT_EQ(0, memcmp(colorTable, table.data(), 32768));
    EXPECT_EQ(1, colorMappedColor(9));
    // Entry 2 is red again, and the table held since the start follows it.
    EXPECT_EQ(match(31, 0, 0), blend[7 * 256]);

    EXPECT_FALSE(colorPopColorPalette());
    EXPECT_STREQ("color: colorpalettestack underflow", colorError());
    freeColorBlendTable(2);
}

TEST_F(ColorTables, SettingThePaletteMapsEveryEntryAndRecomputesNothing)
{
    // Makes entry 9 start out unmapped, so that the change made by setColorPalette can be seen.
    palette[9 * 3] = 99;
    ASSERT_TRUE(load(color_table_file(palette, table)));
    EXPECT_EQ(0, colorMappedColor(9));
    unsigned char before = intensityColorTable[2][128];

    PaletteBytes other(768, 10);
    setColorPalette(other.data());
    EXPECT_EQ(1, colorMappedColor(9));
    // The intensity table still belongs to the loaded palette. Code that needs matching tables
    // after setting a palette has to trigger the computation itself, as the push and pop below do.
    EXPECT_EQ(before, intensityColorTable[2][128]);

    setColorPaletteEntry(4, 1, 2, 3);
    unsigned char r, g, b;
    getColorPaletteEntry(4, &r, &g, &b);
    EXPECT_EQ(1, r);
    EXPECT_EQ(2, g);
    EXPECT_EQ(3, b);
    // Out-of-range indices are ignored.
    setColorPaletteEntry(300, 1, 2, 3);
    // The outputs are left untouched for a bad index, so r keeps the 1 read from entry 4.
    getColorPaletteEntry(-1, &r, &g, &b);
    EXPECT_EQ(1, r);

    // Components above 63 set by hand do not push lookups past the 15-bit table.
    setColorPaletteEntry(5, 255, 255, 255);
    // A push followed by a pop keeps the palette but recomputes the tables from it.
    ASSERT_TRUE(colorPushColorPalette());
    ASSERT_TRUE(colorPopColorPalette());
    EXPECT_EQ(match(31, 31, 31), intensityColorTable[5][128]);
    // Halving 255 gives 127, which does not fit in five bits; each channel is held at 31, so the
    // entry counts as white.
    EXPECT_EQ(0x7FFF, Color2RGB(5));
}

} // namespace
