// Bitmap font loading: the byte parser and the file loader each give exactly the font a separate reading of
// the bytes finds here (header, glyph table, pixel data), refuse exactly the files it refuses, and every glyph
// draws inside the cells its own measures promise.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/text.h"
#include "support/scratch.h"

using namespace drovane;

namespace {

test::ScratchDir* dir = nullptr;

// The reader's limits on what a file may declare (refusals, not format rules).
constexpr int64_t kMaxGlyphs = 256;
constexpr int64_t kMaxGlyphSize = 4096;
constexpr int64_t kMaxPixelData = 16 * 1024 * 1024;
constexpr size_t kHeader = 20;
constexpr unsigned char kInk = 7;
constexpr unsigned char kPaper = 200;

struct Font {
    bool ok = false;
    int64_t count = 0;
    int64_t height = 0;
    int64_t spacing = 0;
    std::vector<int64_t> widths;
    std::vector<int64_t> offsets;
    std::vector<uint8_t> pixels;
};

int64_t le32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

int64_t row_bytes(int64_t width)
{
    return (width + 7) / 8;
}

// The pixel data ends with the last glyph's bitmap; every other bitmap must lie inside it.
Font read_font(const uint8_t* data, size_t size)
{
    Font f;
    if (size < kHeader) {
        return f;
    }
    const int64_t count = le32(data);
    const int64_t height = le32(data + 4);
    const int64_t spacing = le32(data + 8);
    if (count < 1 || count > kMaxGlyphs || height < 0 || height > kMaxGlyphSize || spacing < 0 ||
        spacing > kMaxGlyphSize) {
        return f;
    }
    const size_t table_end = kHeader + 8 * static_cast<size_t>(count);
    if (size < table_end) {
        return f;
    }
    for (int64_t i = 0; i < count; i++) {
        f.widths.push_back(le32(data + kHeader + 8 * i));
        f.offsets.push_back(le32(data + kHeader + 8 * i + 4));
    }
    const int64_t last_width = f.widths.back();
    const int64_t last_offset = f.offsets.back();
    if (last_width < 0 || last_width > kMaxGlyphSize || last_offset < 0) {
        return f;
    }
    const int64_t data_size = row_bytes(last_width) * height + last_offset;
    if (data_size > kMaxPixelData) {
        return f;
    }
    for (int64_t i = 0; i < count; i++) {
        const int64_t w = f.widths[static_cast<size_t>(i)];
        const int64_t at = f.offsets[static_cast<size_t>(i)];
        if (w < 0 || w > kMaxGlyphSize || at < 0 || at + row_bytes(w) * height > data_size) {
            return f;
        }
    }
    if (static_cast<int64_t>(size - table_end) < data_size) {
        return f;
    }
    f.pixels.assign(data + table_end, data + table_end + data_size);
    f.count = count;
    f.height = height;
    f.spacing = spacing;
    f.ok = true;
    return f;
}

void check_parsed(const Font& expected, int rc, const TextFont& parsed)
{
    if ((rc == 0) != expected.ok) {
        __builtin_trap();
    }
    if (rc != 0) {
        // A refused parse leaves the record empty.
        if (parsed.num != 0 || parsed.info != nullptr || parsed.data != nullptr) {
            __builtin_trap();
        }
        return;
    }
    if (parsed.num != expected.count || parsed.height != expected.height || parsed.spacing != expected.spacing ||
        parsed.info == nullptr) {
        __builtin_trap();
    }
    for (int64_t i = 0; i < expected.count; i++) {
        const FontInfo& g = parsed.info[i];
        if (g.width != expected.widths[static_cast<size_t>(i)] || g.offset != expected.offsets[static_cast<size_t>(i)]) {
            __builtin_trap();
        }
    }
    if (!expected.pixels.empty() &&
        (parsed.data == nullptr || std::memcmp(parsed.data, expected.pixels.data(), expected.pixels.size()) != 0)) {
        __builtin_trap();
    }
}

// The loaded font seen through its measures and through drawing each glyph alone.
void check_loaded(const Font& expected)
{
    int64_t widest = 0;
    for (int64_t w : expected.widths) {
        widest = w > widest ? w : widest;
    }
    if (text_curr() != 0 || text_height() != expected.height || text_spacing() != expected.spacing ||
        text_max() != widest + expected.spacing) {
        __builtin_trap();
    }
    std::vector<unsigned char> drawn;
    std::vector<unsigned char> wanted;
    for (int c = 0; c < 256; c++) {
        const int64_t width = c < expected.count ? expected.widths[static_cast<size_t>(c)] : 0;
        if (text_char_width(c) != width) {
            __builtin_trap();
        }
        // Code 0 ends a text; codes past the table draw nothing; a tall font of wide glyphs is left to the
        // parse check.
        const int64_t pitch = width > 0 ? width : 1;
        if (c == 0 || c >= expected.count || expected.height * pitch > (1 << 20)) {
            continue;
        }
        const size_t area = static_cast<size_t>(expected.height * pitch) + 1;
        drawn.assign(area, kPaper);
        wanted.assign(area, kPaper);
        const uint8_t* bits = expected.pixels.data() + expected.offsets[static_cast<size_t>(c)];
        for (int64_t y = 0; y < expected.height; y++) {
            for (int64_t x = 0; x < width; x++) {
                if ((bits[y * row_bytes(width) + x / 8] & (0x80 >> (x % 8))) != 0) {
                    wanted[static_cast<size_t>(y * pitch + x)] = kInk;
                }
            }
        }
        const char s[2] = {static_cast<char>(c), 0};
        text_to_buf(drawn.data(), s, static_cast<int>(width + expected.spacing), static_cast<int>(pitch), kInk);
        if (drawn != wanted) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    dir = new test::ScratchDir();
    db_init(nullptr, nullptr, dir->path().c_str(), 0);
    colorTable[0] = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Font expected = read_font(data, size);

    // An exact-size copy, so a read past the end is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    TextFont parsed{};
    const int parsed_rc = text_font_parse(bytes.data(), bytes.size(), &parsed);
    check_parsed(expected, parsed_rc, parsed);
    text_font_free(&parsed);

    test::write_file(dir->join("font0.fon"), bytes);
    const int rc = VXW_text_init();
    if ((rc == 0) != expected.ok) {
        __builtin_trap();
    }
    if (rc != 0) {
        return 0;
    }
    check_loaded(expected);

    // One cell per character, with a row and a column to spare for the shadow.
    const int cell = text_max();
    const int pitch = cell + 1;
    std::vector<unsigned char> buf(static_cast<size_t>(pitch) * static_cast<size_t>(text_height() + 1));
    char s[2] = {0, 0};
    for (int c = 1; c < 256; c++) {
        s[0] = static_cast<char>(c);
        text_to_buf(buf.data(), s, cell, pitch, 7 | TEXT_SHADOW | TEXT_UNDERLINE);
        text_to_buf(buf.data(), s, cell, pitch, 7 | TEXT_MONO | TEXT_SHADOW);
    }
    VXW_text_exit();
    return 0;
}
