// Interface fonts: glyph pixels are coverage levels mixed into what lies below through the text
// colour's blend table.
// Up the layers: font buffers come from the interpreter's never-failing allocator, as the script windows' do.
#include "game/base/fontmgr.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "int/memdbg.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/db/db_reader.h"

namespace drovane {

// Loads up to sixteen big-endian font images into slots and measures and draws text with the one
// that is current. FMInit fills the slots through FMLoadFont and FMParseFont, FMtext_font switches
// between them, and FMExit releases their pixels. The measuring and drawing functions share the
// current-font pointer, which ready() tests before it is followed. Drawing steps across the row by
// the same advances as measuring, so a measured width tells how much room a string takes.
static InterfaceFontDescriptor gFontCache[FM_FONT_SLOTS];
static bool gFMInit;
static InterfaceFontDescriptor* gCurrentFont;
static int gCurrentFontNum;

// The values are positional and must stay in FontMgr's member order.
FontMgr alias_mgr = {
    FM_FIRST_FONT,     FM_LAST_FONT,      FMtext_font,      FMtext_to_buf,
    FMtext_height,     FMtext_width,      FMtext_char_width, FMtext_mono_width,
    FMtext_spacing,    FMtext_size,       FMtext_max,
};

// Builds the font in a local copy and hands it over at the end, so a failure leaves *font zeroed.
// *font is cleared without releasing pixels it already holds; a loaded font goes through
// FMFreeFont first.
int FMParseFont(const unsigned char* bytes, size_t size, InterfaceFontDescriptor* font)
{
    if (font == nullptr) {
        return -1;
    }
    std::memset(font, 0, sizeof(*font));
    DbReader r = db_reader(bytes, size);
    const unsigned char* magic = db_read_span(&r, 4);
    // The header is 4 bytes of magic, 8 of metrics and 256 glyph records of 8 bytes: 4 + 8 + 2048
    // = 2060.
    if (size < FM_HEADER_SIZE || magic == nullptr || std::memcmp(magic, "AAFF", 4) != 0) {
        return -1;
    }
    InterfaceFontDescriptor f{};
    db_read_be_int16(&r, &f.maxHeight);
    db_read_be_int16(&r, &f.letterSpacing);
    db_read_be_int16(&r, &f.wordSpacing);
    db_read_be_int16(&r, &f.lineSpacing);
    // Negative advances would walk left of where the text starts.
    if (f.maxHeight < 0 || f.letterSpacing < 0 || f.wordSpacing < 0) {
        return -1;
    }
    size_t data_size = size - FM_HEADER_SIZE;
    for (int c = 0; c < 256; c++) {
        InterfaceFontGlyph* g = &f.glyphs[c];
        db_read_be_int16(&r, &g->width);
        db_read_be_int16(&r, &g->height);
        db_read_be_int32(&r, &g->offset);
        if (g->width < 0 || g->height < 0 || g->height > f.maxHeight || g->offset < 0) {
            return -1;
        }
        // Summed in 64 bits because a large offset plus 32767 * 32767 pixels passes the 32-bit
        // signed range. A 10 by 12 glyph at offset 100 ends at 220, so the pixel data must hold at
        // least 220 bytes.
        uint64_t end = uint64_t(g->offset) + uint64_t(g->width) * uint64_t(g->height);
        if (g->width != 0 && g->height != 0 && end > data_size) {
            return -1;
        }
    }
    const unsigned char* pixels = db_read_span(&r, data_size);
    if (pixels == nullptr) {
        return -1;
    }
    // At least one byte is requested even without pixels, since a null data pointer marks an empty
    // slot to FMtext_font.
    f.data = static_cast<unsigned char*>(mymalloc(data_size > 0 ? data_size : 1, "src/game/base/fontmgr", __LINE__));
    if (f.data == nullptr) {
        return -1;
    }
    // The cap bounds the blend-table index in draw_glyph: with 13 as the highest level it ends at
    // 13 * 256 + 255 = 3583.
    for (size_t i = 0; i < data_size; i++) {
        unsigned char v = pixels[i];
        f.data[i] = v > FM_MAX_PIXEL ? FM_MAX_PIXEL : v;
    }
    *font = f;
    return 0;
}

void FMFreeFont(InterfaceFontDescriptor* font)
{
    if (font == nullptr) {
        return;
    }
    if (font->data != nullptr) {
        myfree(font->data, "src/game/base/fontmgr", __LINE__);
    }
    std::memset(font, 0, sizeof(*font));
}

static int FMLoadFont(int slot)
{
    char name[32];
    std::snprintf(name, sizeof(name), "font%d.aaf", slot);
    DB_FILE* stream = db_fopen(name, "rb");
    if (stream == nullptr) {
        return -1;
    }
    long length = db_filelength(stream);
    int rc = -1;
    if (length >= static_cast<long>(FM_HEADER_SIZE)) {
        std::vector<unsigned char> bytes(static_cast<size_t>(length));
        // A short read counts as failure, so a partly read file does not reach the parser.
        if (db_fread(bytes.data(), 1, bytes.size(), stream) == bytes.size()) {
            rc = FMParseFont(bytes.data(), bytes.size(), &gFontCache[slot]);
        }
    }
    db_fclose(stream);
    return rc;
}

int FMInit()
{
    int current = -1;
    // Missing or bad files are passed over, and loading goes on after the first success so that
    // later slots can be selected too.
    for (int slot = 0; slot < FM_FONT_SLOTS; slot++) {
        if (FMLoadFont(slot) == 0 && current == -1) {
            current = slot;
        }
    }
    if (current == -1) {
        return -1;
    }
    gFMInit = true;
    gCurrentFontNum = current;
    gCurrentFont = &gFontCache[current];
    return 0;
}

void FMExit()
{
    for (int slot = 0; slot < FM_FONT_SLOTS; slot++) {
        FMFreeFont(&gFontCache[slot]);
    }
    gFMInit = false;
    gCurrentFont = nullptr;
    gCurrentFontNum = 0;
}

void FMtext_font(int font_num)
{
    int slot = font_num - FM_FIRST_FONT;
    // An unknown number or an empty slot leaves the current font as it was, and the caller gets no
    // sign of it.
    if (slot < 0 || slot >= FM_FONT_SLOTS || gFontCache[slot].data == nullptr) {
        return;
    }
    gCurrentFontNum = slot;
    gCurrentFont = &gFontCache[slot];
}

static bool ready()
{
    return gFMInit && gCurrentFont != nullptr;
}

// Call only after ready() has answered true. A space takes wordSpacing instead of its glyph's
// width; the unsigned character keeps codes above 127 inside the 256 glyphs.
static int advance(unsigned char c)
{
    return c == ' ' ? gCurrentFont->wordSpacing : gCurrentFont->glyphs[c].width;
}

int FMtext_height()
{
    return ready() ? gCurrentFont->maxHeight + gCurrentFont->lineSpacing : 0;
}

int FMtext_width(const char* s)
{
    if (!ready() || s == nullptr) {
        return 0;
    }
    long long width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p != '\0'; p++) {
        // Letter spacing follows the last character as well: glyphs 5 and 6 wide with spacing 1
        // give 13. The 64-bit sum is capped at the largest int.
        width += gCurrentFont->letterSpacing + advance(*p);
    }
    return width > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(width);
}

// Letter spacing is left out here, so the result can be less than FMtext_width gives for the same
// single character.
int FMtext_char_width(int c)
{
    return ready() ? advance(static_cast<unsigned char>(c)) : 0;
}

int FMtext_mono_width(const char* s)
{
    if (!ready() || s == nullptr) {
        return 0;
    }
    long long width = static_cast<long long>(FMtext_max()) * static_cast<long long>(std::strlen(s));
    return width > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(width);
}

int FMtext_spacing()
{
    return ready() ? gCurrentFont->letterSpacing : 0;
}

int FMtext_size(const char* s)
{
    long long size = static_cast<long long>(FMtext_width(s)) * FMtext_height();
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
}

// The cell width of monospaced text, taken from the font's height and not from its widest glyph.
// Height 12 with letter spacing 1 gives 13 when wordSpacing is positive; otherwise lineSpacing is
// added instead.
int FMtext_max()
{
    if (!ready()) {
        return 0;
    }
    if (gCurrentFont->wordSpacing > 0) {
        return gCurrentFont->maxHeight + gCurrentFont->letterSpacing;
    }
    return gCurrentFont->maxHeight + gCurrentFont->lineSpacing;
}

int FMtext_curr()
{
    // Slot 0 is also the answer while no font is loaded.
    return gCurrentFontNum;
}

int FMtext_leading()
{
    return ready() ? gCurrentFont->lineSpacing : 0;
}

int FMtext_space_width()
{
    return ready() ? gCurrentFont->wordSpacing : 0;
}

// Draws glyph c with its left edge at column x of the text row at buf; columns outside
// [0, limit) are cut, so a glyph wider than its cell stays inside the caller's area.
static void draw_glyph(unsigned char* buf, int x, int limit, int pitch, unsigned char c, const unsigned char* blend)
{
    const InterfaceFontGlyph* g = &gCurrentFont->glyphs[c];
    const unsigned char* src = gCurrentFont->data + g->offset;
    // Glyphs stand on the bottom row of the font: one 9 high in a font 12 high starts at row 3.
    // The parser refuses taller glyphs, so the row offset is not negative.
    unsigned char* row = buf + static_cast<ptrdiff_t>(gCurrentFont->maxHeight - g->height) * pitch;
    for (int y = 0; y < g->height; y++) {
        for (int col = 0; col < g->width; col++) {
            int dx = x + col;
            if (dx < 0 || dx >= limit) {
                continue;
            }
            unsigned char p = src[col];
            if (p != 0) {
                // The coverage level picks the table row and the pixel below picks the column:
                // level 5 over colour 40 reads entry 1320. Level 0 leaves the pixel untouched.
                row[dx] = blend[p * 256 + row[dx]];
            }
        }
        src += g->width;
        row += pitch;
    }
}

void FMtext_to_buf(unsigned char* buf, const char* s, int limit, int pitch, int flags)
{
    if (!ready() || buf == nullptr || s == nullptr) {
        return;
    }
    // The shadow goes first so that the text covers it. Its flag is removed for the inner call,
    // which ends the recursion after one level, while mono and underline carry over. It lies one
    // row down and one column right, so the buffer needs room for an extra row and column beyond
    // the text area.
    if ((flags & TEXT_SHADOW) != 0) {
        int shadow = (flags & ~(TEXT_COLOR_MASK | TEXT_SHADOW)) | colorTable[0];
        FMtext_to_buf(buf + pitch + 1, s, limit, pitch, shadow);
        flags &= ~TEXT_SHADOW;
    }

    int color = flags & TEXT_COLOR_MASK;
    unsigned char* blend = getColorBlendTable(color);
    // Without its blend table the text cannot be mixed in; nothing is drawn.
    if (blend == nullptr) {
        return;
    }

    bool mono = (flags & TEXT_MONO) != 0;
    int cell = mono ? FMtext_max() : 0;
    int spacing = gCurrentFont->letterSpacing;
    int x = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p != '\0'; p++) {
        int w = advance(*p);
        int end = mono ? x + cell : x + w + spacing;
        // Text stops at the first character that does not fit whole, spacing included: at x 14,
        // width 5 and spacing 2 end at 21, past a limit of 20.
        if (end > limit) {
            break;
        }
        // Centres the glyph in its cell: cell 13, width 6 and spacing 1 start it 3 columns in. A
        // glyph wider than the cell gets a negative shift and may overlap its neighbours.
        int at = mono ? x + (cell - w - spacing) / 2 : x;
        draw_glyph(buf, at, limit, pitch, *p, blend);
        x = end;
    }

    // The line covers just the characters drawn and is written solid, not blended. With x at 0
    // there is nothing to underline.
    if ((flags & TEXT_UNDERLINE) != 0 && x > 0 && gCurrentFont->maxHeight > 0) {
        std::memset(buf + static_cast<ptrdiff_t>(gCurrentFont->maxHeight - 1) * pitch, color, static_cast<size_t>(x));
    }
    // Pairs with getColorBlendTable above; a new exit after the null test must release the table
    // too.
    freeColorBlendTable(color);
}

} // namespace drovane
