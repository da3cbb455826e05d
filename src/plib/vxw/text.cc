// The current-font dispatch, the font manager registry and the built-in bitmap fonts.
#include "plib/vxw/text.h"

#include <cstdio>
#include <cstring>

#include "plib/db/db.h"
#include "plib/color/color.h"
#include "plib/vxw/memory.h"

namespace drovane {

// Text is drawn and measured through eight function pointers, which text_font repoints at the
// manager serving the chosen font number, so callers need not know what kind of font is current.
// Managers are kept as copies in a small table, and a font number leads to at most one of them.
// The built-in manager's operations all work on the font curr_font points to, filled by
// VXW_text_init from files that parse_font checks first. The selection is shared state: a change
// of font affects every later call until the next one.
static constexpr int kMaxManagers = 10;
static constexpr int kBuiltinFonts = 10;

// Limits on what a font file may declare: character codes reach only 256 glyphs, and the sizes are
// far beyond any real font while keeping every pixel offset well inside an int.
static constexpr int kMaxGlyphs = 256;
static constexpr int kMaxGlyphSize = 4096;
static constexpr int64_t kMaxPixelData = 16 * 1024 * 1024;

static FontMgr font_managers[kMaxManagers];
// Entries 0 to total_managers - 1 are in use and stay packed; removal shifts the later ones down.
static int total_managers = 0;
static int curr_font_num = -1;

static TextFont font[kBuiltinFonts];
// Never null: it points at a slot, not at allocated blocks, so the operations read it unchecked. A
// slot with num 0 has no glyphs and draws nothing.
static TextFont* curr_font = &font[0];

TextToBufFunc* text_to_buf = VXW_text_to_buf;
TextHeightFunc* text_height = VXW_text_height;
TextWidthFunc* text_width = VXW_text_width;
TextCharWidthFunc* text_char_width = VXW_text_char_width;
TextMonoWidthFunc* text_mono_width = VXW_text_mono_width;
TextSpacingFunc* text_spacing = VXW_text_spacing;
TextSizeFunc* text_size = VXW_text_size;
TextMaxFunc* text_max = VXW_text_max;

static const FontMgr VXW_font_mgr = {
    0,
    kBuiltinFonts - 1,
    VXW_text_font,
    VXW_text_to_buf,
    VXW_text_height,
    VXW_text_width,
    VXW_text_char_width,
    VXW_text_mono_width,
    VXW_text_spacing,
    VXW_text_size,
    VXW_text_max,
};

// Built byte by byte, so neither alignment nor the machine's byte order matters: 2C 01 00 00 gives
// 300. Each byte is widened to unsigned first, because shifting a high byte by 24 could overflow
// an int.
static int32_t read_le32(const unsigned char* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Emptying the record sets num to 0, which marks the slot as not loaded, and leaves no pointer to
// released memory.
void text_font_free(TextFont* f)
{
    mem_free(f->info);
    mem_free(f->data);
    *f = TextFont{};
}

// Reads a font through read(dst, n) -> whether all n bytes came. Every size and offset is checked
// against the pixel data before the font is accepted, so drawing never reads outside it.
template <typename Read>
static int parse_font(Read&& read, TextFont* out)
{
    *out = TextFont{};

    // Only the first twelve bytes are used; all twenty are read so that the glyph table follows at
    // the right place.
    unsigned char header[20];
    if (!read(header, sizeof(header))) {
        return -1;
    }
    const int32_t num = read_le32(header);
    const int32_t height = read_le32(header + 4);
    const int32_t spacing = read_le32(header + 8);
    // The bound on num also keeps the table read below within its fixed buffer.
    if (num <= 0 || num > kMaxGlyphs || height < 0 || height > kMaxGlyphSize || spacing < 0 ||
        spacing > kMaxGlyphSize) {
        return -1;
    }

    // The font is assembled here and copied to out only at the end, so every failure leaves out
    // empty.
    TextFont f{};
    f.num = num;
    f.height = height;
    f.spacing = spacing;
    f.info = static_cast<FontInfo*>(mem_malloc(sizeof(FontInfo) * static_cast<size_t>(num)));
    if (f.info == nullptr) {
        return -1;
    }
    unsigned char table[8 * kMaxGlyphs];
    if (!read(table, 8 * static_cast<size_t>(num))) {
        text_font_free(&f);
        return -1;
    }
    for (int i = 0; i < num; i++) {
        f.info[i].width = read_le32(table + 8 * i);
        f.info[i].offset = read_le32(table + 8 * i + 4);
    }

    // The last glyph is checked ahead of the others because the size of the pixel data is worked
    // out from it.
    const FontInfo& last = f.info[num - 1];
    if (last.width < 0 || last.width > kMaxGlyphSize || last.offset < 0) {
        text_font_free(&f);
        return -1;
    }
    // The data is taken to end where the last glyph ends. A last glyph 10 wide at offset 300 in a
    // font 12 high takes 2 bytes a row, so the size is 2 * 12 + 300 = 324.
    const int64_t size = static_cast<int64_t>((last.width + 7) / 8) * height + last.offset;
    if (size > kMaxPixelData) {
        text_font_free(&f);
        return -1;
    }
    // Glyphs may lie in any order or share bytes, as long as each ends within size.
    for (int i = 0; i < num; i++) {
        const FontInfo& g = f.info[i];
        if (g.width < 0 || g.width > kMaxGlyphSize || g.offset < 0 ||
            g.offset + static_cast<int64_t>((g.width + 7) / 8) * height > size) {
            text_font_free(&f);
            return -1;
        }
    }

    // A size of 0 is accepted with data left null: the check above then allows only glyphs without
    // a single bitmap byte, so nothing is read through it.
    if (size > 0) {
        f.data = static_cast<unsigned char*>(mem_malloc(static_cast<size_t>(size)));
        if (f.data == nullptr || !read(f.data, static_cast<size_t>(size))) {
            text_font_free(&f);
            return -1;
        }
    }
    *out = f;
    return 0;
}

int text_font_parse(const unsigned char* bytes, size_t size, TextFont* out)
{
    size_t pos = 0;
    auto read = [&](void* dst, size_t n) {
        // Compared with what remains, not as pos + n, which could wrap. Of 24 bytes the header
        // takes 20, so an 8-byte table entry no longer fits and the parse fails.
        if (n > size - pos) {
            return false;
        }
        std::memcpy(dst, bytes + pos, n);
        pos += n;
        return true;
    };
    return parse_font(read, out);
}

static int load_font(int n)
{
    // Releases what the slot held, so loading it again does not leak; a missing file then leaves
    // the slot empty.
    text_font_free(&font[n]);
    char name[32];
    std::snprintf(name, sizeof(name), "font%d.fon", n);
    DB_FILE* stream = db_fopen(name, "rb");
    if (stream == nullptr) {
        return -1;
    }
    auto read = [&](void* dst, size_t count) { return db_fread(dst, 1, count, stream) == count; };
    // The result is kept so that the stream is closed on success and failure alike.
    const int rc = parse_font(read, &font[n]);
    db_fclose(stream);
    return rc;
}

int VXW_text_init()
{
    // Missing or rejected fonts are tolerated; first keeps the lowest number that loaded.
    int first = -1;
    for (int i = 0; i < kBuiltinFonts; i++) {
        if (load_font(i) == -1) {
            font[i] = TextFont{};
        } else if (first == -1) {
            first = i;
        }
    }
    if (first == -1) {
        return -1;
    }
    // A second init without VXW_text_exit between finds the range 0 to 9 taken and ends here, with
    // every built-in font released.
    if (text_add_manager(&VXW_font_mgr) == -1) {
        for (TextFont& f : font) {
            text_font_free(&f);
        }
        return -1;
    }
    // Comes after registration, because text_font finds the manager through the registry.
    text_font(first);
    return 0;
}

void VXW_text_exit()
{
    for (TextFont& f : font) {
        text_font_free(&f);
    }
    curr_font = &font[0];

    // The built-in manager leaves with its fonts; otherwise a second init would find its range
    // taken and the window system could never start again.
    for (int i = 0; i < total_managers; i++) {
        // The built-in entry is recognised by its select function. The current number is reset
        // only if it lay in this range, so another manager's font stays selected.
        if (font_managers[i].text_font == VXW_text_font) {
            if (curr_font_num >= font_managers[i].low_font_num && curr_font_num <= font_managers[i].high_font_num) {
                curr_font_num = -1;
            }
            for (int j = i + 1; j < total_managers; j++) {
                font_managers[j - 1] = font_managers[j];
            }
            total_managers--;
            break;
        }
    }
}

int text_add_manager(const FontMgr* mgr)
{
    if (mgr == nullptr || total_managers >= kMaxManagers) {
        return -1;
    }
    for (int i = 0; i < total_managers; i++) {
        const FontMgr& m = font_managers[i];
        // Inclusive ranges: with 0 to 9 registered, 9 to 20 is refused and 10 to 20 accepted. A
        // range whose low end is above its high end skips the test, and find_manager never matches
        // it.
        if (mgr->low_font_num <= mgr->high_font_num && mgr->low_font_num <= m.high_font_num &&
            mgr->high_font_num >= m.low_font_num) {
            return -1;
        }
    }
    font_managers[total_managers++] = *mgr;
    return 0;
}

static int find_manager(int font_num)
{
    for (int i = 0; i < total_managers; i++) {
        if (font_num >= font_managers[i].low_font_num && font_num <= font_managers[i].high_font_num) {
            return i;
        }
    }
    return -1;
}

int text_remove_manager(int font_num)
{
    const int i = find_manager(font_num);
    if (i == -1) {
        return -1;
    }
    // The dispatch pointers still lead to the current font's manager, so it cannot be removed
    // until a font of another manager is selected.
    if (curr_font_num >= font_managers[i].low_font_num && curr_font_num <= font_managers[i].high_font_num) {
        return -1;
    }
    for (int j = i + 1; j < total_managers; j++) {
        font_managers[j - 1] = font_managers[j];
    }
    total_managers--;
    return 0;
}

void text_font(int font_num)
{
    const int i = find_manager(font_num);
    if (i == -1) {
        return;
    }
    const FontMgr& m = font_managers[i];
    // The number and the pointers are switched before the manager's own text_font runs, so that
    // call already sees its operations in place.
    curr_font_num = font_num;
    text_to_buf = m.text_to_buf;
    text_height = m.text_height;
    text_width = m.text_width;
    text_char_width = m.text_char_width;
    text_mono_width = m.text_mono_width;
    text_spacing = m.text_spacing;
    text_size = m.text_size;
    text_max = m.text_max;
    m.text_font(font_num);
}

int text_curr()
{
    return curr_font_num;
}

void VXW_text_font(int font_num)
{
    // A slot without glyphs is refused, and drawing goes on with the built-in font used before.
    if (font_num >= 0 && font_num < kBuiltinFonts && font[font_num].num != 0) {
        curr_font = &font[font_num];
    }
}

// The glyph of a character code, or null for a code the font does not have.
static const FontInfo* glyph(int c)
{
    // A character held in a signed char may arrive negative; the mask brings it back to its code,
    // so -28 becomes 228.
    c &= 0xFF;
    return c < curr_font->num ? &curr_font->info[c] : nullptr;
}

// Only ink is written, so the background shows through. The caller must have made sure that the
// glyph's width and the font's height fit at dst.
static void draw_glyph(unsigned char* dst, int pitch, const FontInfo& g, unsigned char color)
{
    const int row_bytes = (g.width + 7) / 8;
    const unsigned char* bits = curr_font->data + g.offset;
    for (int y = 0; y < curr_font->height; y++) {
        for (int i = 0; i < row_bytes; i++) {
            unsigned int byte = bits[i];
            // Padding bits past the glyph's width are never ink.
            const int last = g.width - 8 * i;
            // For a glyph 10 wide, the second byte has last = 2, and 0xFF00 >> 2 leaves 0xC0 in
            // the low byte: just the two leftmost bits survive.
            if (last < 8) {
                byte &= 0xFF00u >> last;
            }
            // Visit only the set bits, leftmost first.
            while (byte != 0) {
                // The byte sits in a 32-bit word, hence the 24. 0x28 has 26 leading zeros, giving
                // column 2; with that bit cleared, 0x08 gives column 4. The loop condition keeps
                // zero out, for which the builtin is undefined.
                const int bit = __builtin_clz(byte) - 24;
                dst[8 * i + bit] = color;
                byte &= ~(0x80u >> bit);
            }
        }
        bits += row_bytes;
        dst += pitch;
    }
}

// The shadow is a nested call made first, so the text covers it; it carries neither the shadow
// flag, which would recurse without end, nor the underline. It starts one row down, so buf needs
// room for one row more than the font's height.
void VXW_text_to_buf(unsigned char* buf, const char* s, int limit, int pitch, int flags)
{
    if (flags & TEXT_SHADOW) {
        flags &= ~TEXT_SHADOW;
        // The shadow keeps the fixed-width layout so that it lies under its own text.
        text_to_buf(buf + pitch + 1, s, limit, pitch, colorTable[0] | (flags & TEXT_MONO));
    }

    const unsigned char color = static_cast<unsigned char>(flags & TEXT_COLOR_MASK);
    const bool mono = (flags & TEXT_MONO) != 0;
    const int cell = mono ? text_max() : 0;
    const int spacing = curr_font->spacing;

    int x = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p != '\0'; p++) {
        const FontInfo* g = glyph(*p);
        // A code without a glyph takes no room, in mono layout too.
        if (g == nullptr) {
            continue;
        }
        // 64-bit ends: a limit near the top of int must stop the text, not wrap it.
        if (mono) {
            const int64_t end = int64_t{x} + cell;
            if (end > limit) {
                break;
            }
            // The cell includes the spacing, which is taken off before centring: with cell 9,
            // spacing 1 and a glyph 4 wide, it starts (9 - 1 - 4) / 2 = 2 pixels in.
            draw_glyph(buf + x + (cell - spacing - g->width) / 2, pitch, *g, color);
            x = static_cast<int>(end);
        } else {
            // The spacing after a glyph must fit too. With limit 20 and glyphs 6 wide plus 1, the
            // ends are 7, 14 and 21, so two are drawn.
            const int64_t end = int64_t{x} + g->width + spacing;
            if (end > limit) {
                break;
            }
            draw_glyph(buf + x, pitch, *g, color);
            x = static_cast<int>(end);
        }
    }

    // x includes the spacing after the last glyph, so the line runs under that as well. A height
    // of 0 would put the row before buf.
    if ((flags & TEXT_UNDERLINE) && x > 0 && curr_font->height > 0) {
        std::memset(buf + static_cast<ptrdiff_t>(curr_font->height - 1) * pitch, color, static_cast<size_t>(x));
    }
}

int VXW_text_height()
{
    return curr_font->height;
}

// Measures of absurdly long texts saturate instead of wrapping.
static int clamp_int(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
}

// Adds up the same advances as the proportional drawing loop, so a limit equal to this width lets
// the whole text through. Widths 5 and 6 with spacing 1 give 13.
int VXW_text_width(const char* s)
{
    int64_t width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p != '\0'; p++) {
        if (const FontInfo* g = glyph(*p)) {
            width += g->width + curr_font->spacing;
        }
    }
    return clamp_int(width);
}

// The bare glyph width, without the spacing that VXW_text_width adds.
int VXW_text_char_width(int c)
{
    const FontInfo* g = glyph(c);
    return g != nullptr ? g->width : 0;
}

// Counts every byte, including codes without a glyph, which drawing skips, so the result may
// exceed the width drawn.
int VXW_text_mono_width(const char* s)
{
    return clamp_int(int64_t{text_max()} * static_cast<int64_t>(std::strlen(s)));
}

int VXW_text_spacing()
{
    return curr_font->spacing;
}

int VXW_text_size(const char* s)
{
    // Width times height in pixels, asked through the dispatch and multiplied in 64 bits before
    // clamping.
    return clamp_int(int64_t{text_width(s)} * text_height());
}

// Scans the glyphs on every call. The spacing is included, so this is the full advance of a mono
// cell.
int VXW_text_max()
{
    int widest = 0;
    for (int i = 0; i < curr_font->num; i++) {
        if (curr_font->info[i].width > widest) {
            widest = curr_font->info[i].width;
        }
    }
    return widest + curr_font->spacing;
}

} // namespace drovane
