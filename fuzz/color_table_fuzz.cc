// Feeds arbitrary bytes to the colour table loader through its file hooks. The target reads the file on its
// own (768 palette bytes, the 15-bit table, then either the tag and three tables of 65536 bytes, or nothing
// that counts) and computes the tables a file lacks by their rules. It checks:
// - refusal: a file shorter than palette and table, or tagged and shorter than the three tables, fails and
//   leaves every table as it was, also a blend table taken before;
// - otherwise the palette (an entry with a component above 63 black and unmapped), the mapped flags, the 15-bit
//   table, the intensity and mix tables (the file's, or computed), a blend table taken before the load (rebuilt)
//   and one taken after, all entry by entry;
// - a push and pop of the palette, which computes the intensity and mix tables again from the palette;
// - the lookups calculateColor, colorMixAdd, colorMixMul, RGB2Color and Color2RGB on the loaded tables.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plib/color/color.h"

using namespace drovane;

namespace {

const uint8_t* input = nullptr;
size_t input_size = 0;
size_t position = 0;
int handle_token = 0;

void* open_input(const char*)
{
    position = 0;
    return &handle_token;
}

// Hands out at most 4097 bytes a call, so the loader's piecewise reading is exercised too.
int read_input(void*, void* buffer, size_t count)
{
    size_t n = input_size - position;
    if (n > count) {
        n = count;
    }
    if (n > 4097) {
        n = 4097;
    }
    memcpy(buffer, input + position, n);
    position += n;
    return static_cast<int>(n);
}

int close_input(void*)
{
    return 0;
}

constexpr size_t kPalette = 768;
constexpr size_t kTable = 32768;
constexpr size_t kTag = kPalette + kTable;
constexpr size_t kTables = kTag + 4;
constexpr size_t kTagged = kTables + 3 * 65536;

// Every table the module holds, as read through its interface.
struct Tables {
    unsigned char cmap[768];
    unsigned char mapped[256];
    unsigned char rgb[32768];
    unsigned char intensity[65536];
    unsigned char add[65536];
    unsigned char mul[65536];
};

void take(Tables* t)
{
    memcpy(t->cmap, getColorPalette(), 768);
    for (int i = 0; i < 256; i++) {
        t->mapped[i] = static_cast<unsigned char>(colorMappedColor(i));
    }
    memcpy(t->rgb, colorTable, sizeof(t->rgb));
    memcpy(t->intensity, intensityColorTable, sizeof(t->intensity));
    memcpy(t->add, colorMixAddTable, sizeof(t->add));
    memcpy(t->mul, colorMixMulTable, sizeof(t->mul));
}

[[noreturn]] void fail(const char* what, size_t at)
{
    std::fprintf(stderr, "color_table_fuzz: %s (at %zu)\n", what, at);
    std::abort();
}

void same(const unsigned char* got, const unsigned char* expected, size_t size, const char* what)
{
    for (size_t i = 0; i < size; i++) {
        if (got[i] != expected[i]) {
            fail(what, i);
        }
    }
}

// Every table alike; a difference is named by its table and `when`.
void same_tables(const Tables& got, const Tables& expected, const char* when)
{
    const struct {
        const unsigned char* got;
        const unsigned char* expected;
        size_t size;
        const char* name;
    } tables[] = {
        {got.cmap, expected.cmap, sizeof(got.cmap), "palette entry"},
        {got.mapped, expected.mapped, sizeof(got.mapped), "mapped flag"},
        {got.rgb, expected.rgb, sizeof(got.rgb), "15-bit table entry"},
        {got.intensity, expected.intensity, sizeof(got.intensity), "intensity entry"},
        {got.add, expected.add, sizeof(got.add), "additive mix entry"},
        {got.mul, expected.mul, sizeof(got.mul), "multiplicative mix entry"},
    };
    for (const auto& table : tables) {
        same(table.got, table.expected, table.size, (std::string(table.name) + " " + when).c_str());
    }
}

int c5(const Tables& t, int index, int k)
{
    return t.cmap[index * 3 + k] >> 1;
}

unsigned char rgb15(const Tables& t, int r, int g, int b)
{
    return t.rgb[(r << 10) | (g << 5) | b];
}

// The intensity and mix tables a file without them gets, from the palette, mapped flags and 15-bit table.
void compute(Tables* t)
{
    for (int i = 0; i < 256; i++) {
        unsigned char* row = t->intensity + i * 256;
        int r = c5(*t, i, 0);
        int g = c5(*t, i, 1);
        int b = c5(*t, i, 2);
        for (int j = 0; j < 128; j++) {
            row[j] = t->mapped[i] ? rgb15(*t, r * j / 128, g * j / 128, b * j / 128) : 0;
            row[128 + j] = t->mapped[i]
                ? rgb15(*t, r + (31 - r) * j / 128, g + (31 - g) * j / 128, b + (31 - b) * j / 128)
                : 0;
        }
    }
    for (int a = 0; a < 256; a++) {
        for (int b = 0; b < 256; b++) {
            unsigned char add;
            unsigned char mul;
            if (!t->mapped[a]) {
                add = mul = static_cast<unsigned char>(t->mapped[b] ? b : a);
            } else if (!t->mapped[b]) {
                add = mul = static_cast<unsigned char>(a);
            } else {
                mul = rgb15(*t, (c5(*t, a, 0) * c5(*t, b, 0)) >> 5, (c5(*t, a, 1) * c5(*t, b, 1)) >> 5,
                    (c5(*t, a, 2) * c5(*t, b, 2)) >> 5);
                int sum[3];
                int most = 0;
                for (int k = 0; k < 3; k++) {
                    sum[k] = c5(*t, a, k) + c5(*t, b, k);
                    most = sum[k] > most ? sum[k] : most;
                }
                if (most <= 31) {
                    add = rgb15(*t, sum[0], sum[1], sum[2]);
                } else {
                    int excess = most - 31;
                    for (int& s : sum) {
                        s = s > excess ? s - excess : 0;
                    }
                    add = t->intensity[rgb15(*t, sum[0], sum[1], sum[2]) * 256 + 128 + excess];
                }
            }
            t->add[a * 256 + b] = add;
            t->mul[a * 256 + b] = mul;
        }
    }
}

// Rows 0 to 13 of colour c's blend table (rows 14 and 15 have no meaning).
void check_blend(const Tables& t, const unsigned char* table, int c)
{
    if (table == nullptr) {
        fail("no blend table", static_cast<size_t>(c));
    }
    for (int j = 0; j < 256; j++) {
        if (table[j] != j) {
            fail("blend row 0 is not the identity", static_cast<size_t>(j));
        }
    }
    for (int k = 1; k < 8; k++) {
        for (int j = 0; j < 256; j++) {
            unsigned char expected = rgb15(t, (k * c5(t, c, 0) + (7 - k) * c5(t, j, 0)) / 7,
                (k * c5(t, c, 1) + (7 - k) * c5(t, j, 1)) / 7, (k * c5(t, c, 2) + (7 - k) * c5(t, j, 2)) / 7);
            if (table[k * 256 + j] != expected) {
                fail("a blend row of sevenths differs", static_cast<size_t>(k * 256 + j));
            }
        }
    }
    static const int levels[6] = { 127, 146, 164, 182, 201, 219 };
    for (int r = 0; r < 6; r++) {
        for (int j = 0; j < 256; j++) {
            if (table[(8 + r) * 256 + j] != t.intensity[c * 256 + levels[r]]) {
                fail("a blend row of brightening differs", static_cast<size_t>((8 + r) * 256 + j));
            }
        }
    }
}

Tables before;
Tables got;
Tables expected;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    input = data;
    input_size = size;
    colorInitIO(open_input, read_input, close_input);

    // A blend table held across the load: it is rebuilt from the new tables, or left alone by a refusal.
    int held = size > 0 ? data[size - 1] : 0;
    unsigned char* held_table = getColorBlendTable(held);
    std::vector<unsigned char> held_before(held_table, held_table + 14 * 256);
    take(&before);

    bool tagged = size >= kTables && data[kTag] == 0x43 && data[kTag + 1] == 0x57 && data[kTag + 2] == 0x45
        && data[kTag + 3] == 0x4E;
    bool whole = size >= kTag && (!tagged || size >= kTagged);
    if (loadColorTable("color.pal") != whole) {
        fail(whole ? "a whole file is refused" : "a short file loads", size);
    }
    take(&got);
    if (!whole) {
        same_tables(got, before, "changed by a refusal");
        same(held_table, held_before.data(), held_before.size(), "a refusal changes a blend table");
        freeColorBlendTable(held);
        colorsClose();
        return 0;
    }

    for (int i = 0; i < 256; i++) {
        const uint8_t* entry = data + i * 3;
        bool mapped = entry[0] <= 63 && entry[1] <= 63 && entry[2] <= 63;
        expected.mapped[i] = mapped ? 1 : 0;
        for (int k = 0; k < 3; k++) {
            expected.cmap[i * 3 + k] = mapped ? entry[k] : 0;
        }
    }
    memcpy(expected.rgb, data + kPalette, kTable);
    same(got.cmap, expected.cmap, 768, "palette entry");
    same(got.mapped, expected.mapped, 256, "mapped flag");
    same(got.rgb, expected.rgb, 32768, "15-bit table entry");
    compute(&expected);
    if (tagged) {
        same(got.intensity, data + kTables, 65536, "intensity entry (from the file)");
        same(got.add, data + kTables + 65536, 65536, "additive mix entry (from the file)");
        same(got.mul, data + kTables + 2 * 65536, 65536, "multiplicative mix entry (from the file)");
    } else {
        same(got.intensity, expected.intensity, 65536, "intensity entry (computed)");
        same(got.add, expected.add, 65536, "additive mix entry (computed)");
        same(got.mul, expected.mul, 65536, "multiplicative mix entry (computed)");
    }
    check_blend(got, held_table, held);
    int fresh = (held * 7 + 1) & 0xFF;
    check_blend(got, getColorBlendTable(fresh), fresh);
    freeColorBlendTable(fresh);

    // The lookups read the loaded tables.
    for (int i = 0; i < 256; i++) {
        int b = (i * 37 + held) & 0xFF;
        int level = (i * 11) & 0xFF;
        if (calculateColor(level << 9, i) != got.intensity[i * 256 + level] || colorMixAdd(i, b) != got.add[i * 256 + b]
            || colorMixMul(i, b) != got.mul[i * 256 + b]) {
            fail("a lookup misreads its table", static_cast<size_t>(i));
        }
        int rgb = (i * 131 + held * 7) & 0x7FFF;
        if (RGB2Color(rgb) != got.rgb[rgb]
            || Color2RGB(i) != (c5(got, i, 0) << 10 | c5(got, i, 1) << 5 | c5(got, i, 2))) {
            fail("a colour conversion differs", static_cast<size_t>(i));
        }
    }

    // Popping the palette computes the intensity and mix tables from it, also for a file that held them.
    if (!colorPushColorPalette() || !colorPopColorPalette()) {
        fail("the palette stack refuses", 0);
    }
    take(&got);
    same_tables(got, expected, "after a pop");
    check_blend(got, held_table, held);

    freeColorBlendTable(held);
    colorsClose();
    return 0;
}
