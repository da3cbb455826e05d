// Bitmap font loading: the byte parser and the file loader each give exactly the font a separate reading of
// the bytes finds here (header, glyph table, pixel data), refuse exactly the files it refuses, and every glyph
// draws inside the cells its own measures promise. Whole texts, proportional and in fixed-width cells, with
// shadow and underline, are drawn where this reading lays them out.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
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
    int64_t cut = 0; // the first ignored header word: how far short of its whole advance a text is limited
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
    f.cut = static_cast<uint32_t>(le32(data + 12));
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

int64_t widest_glyph(const Font& f)
{
    int64_t widest = 0;
    for (int64_t w : f.widths) {
        widest = w > widest ? w : widest;
    }
    return widest;
}

struct Placed {
    int64_t code;
    int64_t at;
};

// Where each character of text goes within limit: proportionally a glyph starts where the one before it ended
// with the spacing; in fixed width every drawn character takes a cell of the widest glyph and the spacing, the
// glyph centred in the cell less its spacing (rounded left). Codes without a glyph take no room. The advance
// drawn is left in *end.
std::vector<Placed> lay_out(const Font& f, const std::vector<int>& text, int64_t limit, bool mono, int64_t* end)
{
    const int64_t cell = widest_glyph(f) + f.spacing;
    std::vector<Placed> placed;
    int64_t x = 0;
    for (int c : text) {
        if (c >= f.count) {
            continue;
        }
        const int64_t w = f.widths[static_cast<size_t>(c)];
        const int64_t next = x + (mono ? cell : w + f.spacing);
        if (next > limit) {
            break;
        }
        placed.push_back({c, mono ? x + (cell - f.spacing - w) / 2 : x});
        x = next;
    }
    *end = x;
    return placed;
}

void paint(const Font& f, const std::vector<Placed>& placed, int64_t dx, int64_t dy, int64_t pitch,
           unsigned char color, std::vector<unsigned char>& out)
{
    for (const Placed& p : placed) {
        const int64_t w = f.widths[static_cast<size_t>(p.code)];
        const uint8_t* bits = f.pixels.data() + f.offsets[static_cast<size_t>(p.code)];
        for (int64_t y = 0; y < f.height; y++) {
            for (int64_t x = 0; x < w; x++) {
                if ((bits[y * row_bytes(w) + x / 8] & (0x80 >> (x % 8))) != 0) {
                    out[static_cast<size_t>((y + dy) * pitch + p.at + x + dx)] = color;
                }
            }
        }
    }
}

// Draws text (codes 1 to 255) within limit and compares every pixel with this reading's layout. The canvas is
// exactly the text's rows and limit, with a row and a column more for the shadow, so a pixel put outside it is
// caught too. Canvases larger than most are skipped.
void check_text(const Font& f, const std::vector<int>& text, int64_t limit, int flags, int64_t most)
{
    const int64_t pitch = limit + 1;
    if (pitch * (f.height + 1) > most) {
        return;
    }
    const bool mono = (flags & TEXT_MONO) != 0;
    int64_t end = 0;
    const std::vector<Placed> placed = lay_out(f, text, limit, mono, &end);
    std::vector<unsigned char> wanted(static_cast<size_t>(pitch * (f.height + 1)), kPaper);
    // The shadow keeps the text's cells and has no underline of its own; the text is drawn over it.
    if ((flags & TEXT_SHADOW) != 0) {
        paint(f, placed, 1, 1, pitch, colorTable[0], wanted);
    }
    paint(f, placed, 0, 0, pitch, kInk, wanted);
    if ((flags & TEXT_UNDERLINE) != 0 && end > 0 && f.height > 0) {
        std::memset(wanted.data() + (f.height - 1) * pitch, kInk, static_cast<size_t>(end));
    }

    std::vector<unsigned char> drawn(wanted.size(), kPaper);
    std::string s;
    for (int c : text) {
        s.push_back(static_cast<char>(c));
    }
    text_to_buf(drawn.data(), s.c_str(), static_cast<int>(limit), static_cast<int>(pitch), kInk | flags);
    if (drawn != wanted) {
        __builtin_trap();
    }
}

// The loaded font seen through its measures and through drawing each glyph alone.
void check_loaded(const Font& expected)
{
    const int64_t widest = widest_glyph(expected);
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
        // Alone in its fixed-width cell, which is all the room it is given.
        check_text(expected, {c}, widest + expected.spacing, TEXT_MONO, 1 << 16);
    }
}

// Every code from 1 to 255 as one text, limited short of its whole advance by the cut.
void check_texts(const Font& f)
{
    std::vector<int> text;
    for (int c = 1; c < 256; c++) {
        text.push_back(c);
    }
    for (const int flags : {0, TEXT_SHADOW | TEXT_UNDERLINE, TEXT_MONO, TEXT_MONO | TEXT_SHADOW | TEXT_UNDERLINE}) {
        int64_t whole = 0;
        lay_out(f, text, INT32_MAX, (flags & TEXT_MONO) != 0, &whole);
        check_text(f, text, whole - f.cut % (whole + 1), flags, 1 << 20);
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
    check_texts(expected);
    VXW_text_exit();
    return 0;
}
