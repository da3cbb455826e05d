// Interface font loading: the byte parser and the file loader each give exactly the font a separate reading
// of the bytes finds here (header, every glyph entry, every pixel), refuse exactly the files it refuses, and
// every glyph draws inside the area its own measures promise.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/base/fontmgr.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "support/palette_writer.h"
#include "support/scratch.h"

using namespace drovane;

namespace {

test::ScratchDir* dir = nullptr;
// A text colour and a background on which the coverage levels 1 to 13 all blend to different indices, so a
// drawn glyph shows each pixel's level.
int drawColor = 7;
unsigned char drawBackground = 0;

struct Glyph {
    int width = 0;
    int height = 0;
    int64_t offset = 0;
};

struct Font {
    bool ok = false;
    int height = 0;
    int letterSpacing = 0;
    int spaceWidth = 0;
    int lineSpacing = 0;
    Glyph glyphs[256];
    std::vector<uint8_t> pixels; // stored levels: above 13 reads as 13
};

constexpr size_t kHeader = 12;
constexpr size_t kEntries = 256 * 8;
constexpr unsigned char kTopLevel = 13;

int be16(const uint8_t* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] << 8 | p[1]));
}

int64_t be32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                                static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]));
}

// Refused: a short file, another magic, a negative height or advance, and a glyph that is negative, taller
// than the font or reaching past the pixel data (an empty glyph may point anywhere at or after its start).
Font read_font(const uint8_t* data, size_t size)
{
    Font f;
    if (size < kHeader + kEntries || std::memcmp(data, "AAFF", 4) != 0) {
        return f;
    }
    f.height = be16(data + 4);
    f.letterSpacing = be16(data + 6);
    f.spaceWidth = be16(data + 8);
    f.lineSpacing = be16(data + 10);
    if (f.height < 0 || f.letterSpacing < 0 || f.spaceWidth < 0) {
        return f;
    }
    const uint8_t* pixels = data + kHeader + kEntries;
    const int64_t available = static_cast<int64_t>(size - kHeader - kEntries);
    for (int c = 0; c < 256; c++) {
        const uint8_t* entry = data + kHeader + 8 * c;
        Glyph& g = f.glyphs[c];
        g.width = be16(entry);
        g.height = be16(entry + 2);
        g.offset = be32(entry + 4);
        if (g.width < 0 || g.height < 0 || g.height > f.height || g.offset < 0) {
            return f;
        }
        if (g.width > 0 && g.height > 0 && g.offset + static_cast<int64_t>(g.width) * g.height > available) {
            return f;
        }
    }
    f.pixels.assign(pixels, pixels + available);
    for (uint8_t& p : f.pixels) {
        if (p > kTopLevel) {
            p = kTopLevel;
        }
    }
    f.ok = true;
    return f;
}

void check_parsed(const Font& expected, int rc, const InterfaceFontDescriptor& parsed)
{
    if ((rc == 0) != expected.ok) {
        __builtin_trap();
    }
    if (rc != 0) {
        // A refused parse leaves the record empty.
        if (parsed.data != nullptr || parsed.maxHeight != 0 || parsed.glyphs[65].width != 0) {
            __builtin_trap();
        }
        return;
    }
    if (parsed.maxHeight != expected.height || parsed.letterSpacing != expected.letterSpacing ||
        parsed.wordSpacing != expected.spaceWidth || parsed.lineSpacing != expected.lineSpacing ||
        parsed.field_8 != 0 || parsed.data == nullptr) {
        __builtin_trap();
    }
    for (int c = 0; c < 256; c++) {
        const InterfaceFontGlyph& g = parsed.glyphs[c];
        const Glyph& e = expected.glyphs[c];
        if (g.width != e.width || g.height != e.height || g.offset != e.offset) {
            __builtin_trap();
        }
    }
    if (!expected.pixels.empty() && std::memcmp(parsed.data, expected.pixels.data(), expected.pixels.size()) != 0) {
        __builtin_trap();
    }
}

// The loaded font seen through its measures and through drawing each glyph alone.
void check_loaded(const Font& expected)
{
    if (FMtext_curr() != 0 || FMtext_height() != expected.height + expected.lineSpacing ||
        FMtext_spacing() != expected.letterSpacing || FMtext_leading() != expected.lineSpacing ||
        FMtext_space_width() != expected.spaceWidth) {
        __builtin_trap();
    }
    const int cell = expected.spaceWidth > 0 ? expected.height + expected.letterSpacing
                                             : expected.height + expected.lineSpacing;
    if (FMtext_max() != cell) {
        __builtin_trap();
    }

    const unsigned char* blend = getColorBlendTable(drawColor);
    if (blend == nullptr) {
        return;
    }
    std::vector<unsigned char> drawn;
    std::vector<unsigned char> wanted;
    for (int c = 0; c < 256; c++) {
        const Glyph& g = expected.glyphs[c];
        const int advance = c == ' ' ? expected.spaceWidth : g.width;
        if (FMtext_char_width(c) != advance) {
            __builtin_trap();
        }
        // Code 0 ends a text; a tall font of wide glyphs is left to the parse check.
        const int pitch = g.width > 0 ? g.width : 1;
        if (c == 0 || static_cast<int64_t>(expected.height) * pitch > (1 << 20)) {
            continue;
        }
        const int limit = advance + expected.letterSpacing > g.width ? advance + expected.letterSpacing : g.width;
        const size_t area = static_cast<size_t>(expected.height) * static_cast<size_t>(pitch) + 1;
        drawn.assign(area, drawBackground);
        wanted.assign(area, drawBackground);
        const int top = expected.height - g.height;
        for (int y = 0; y < g.height; y++) {
            for (int x = 0; x < g.width; x++) {
                const uint8_t level = expected.pixels[static_cast<size_t>(g.offset + y * g.width + x)];
                if (level != 0) {
                    wanted[static_cast<size_t>(top + y) * pitch + x] = blend[level * 256 + drawBackground];
                }
            }
        }
        const char s[2] = {static_cast<char>(c), 0};
        FMtext_to_buf(drawn.data(), s, limit, pitch, drawColor);
        if (drawn != wanted) {
            __builtin_trap();
        }
    }
    freeColorBlendTable(drawColor);
}

// Picks a colour and background on which the blend table tells every level apart.
void choose_draw_colors()
{
    for (int color = 1; color < 256; color++) {
        const unsigned char* blend = getColorBlendTable(color);
        if (blend == nullptr) {
            continue;
        }
        for (int bg = 0; bg < 256; bg++) {
            bool seen[256] = {};
            seen[bg] = true;
            bool distinct = true;
            for (int level = 1; level <= kTopLevel && distinct; level++) {
                const unsigned char out = blend[level * 256 + bg];
                distinct = !seen[out];
                seen[out] = true;
            }
            if (distinct) {
                drawColor = color;
                drawBackground = static_cast<unsigned char>(bg);
                freeColorBlendTable(color);
                return;
            }
        }
        freeColorBlendTable(color);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    dir = new test::ScratchDir();
    db_init(nullptr, nullptr, dir->path().c_str(), 0);
    std::vector<uint8_t> table = test::color_table_file(test::test_palette());
    colorLoadTableFromMemory(table.data(), table.size());
    choose_draw_colors();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Font expected = read_font(data, size);

    // An exact-size copy, so a read past the end is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    InterfaceFontDescriptor parsed;
    const int parsed_rc = FMParseFont(bytes.data(), bytes.size(), &parsed);
    check_parsed(expected, parsed_rc, parsed);
    FMFreeFont(&parsed);

    test::write_file(dir->join("font0.aaf"), bytes);
    const int rc = FMInit();
    if ((rc == 0) != expected.ok) {
        __builtin_trap();
    }
    if (rc != 0) {
        return 0;
    }
    check_loaded(expected);

    // One row of text_height rows, limit pixels wide, with a spare row and column for the shadow.
    const int limit = 64;
    const int pitch = limit + 1;
    const int rows = FMtext_height() > 0 ? FMtext_height() + 1 : 1;
    std::vector<unsigned char> buf(static_cast<size_t>(pitch) * static_cast<size_t>(rows + 32768));
    char s[3] = {0, 0, 0};
    for (int c = 1; c < 256; c++) {
        s[0] = static_cast<char>(c);
        s[1] = static_cast<char>(c);
        FMtext_to_buf(buf.data(), s, limit, pitch, 7 | 0x10000 | 0x20000);
        FMtext_to_buf(buf.data(), s, limit, pitch, 7 | 0x40000 | 0x10000);
    }
    FMExit();
    return 0;
}
