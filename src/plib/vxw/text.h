// Text drawing through the current-font dispatch, the font manager registry and the built-in bitmap
// fonts 0 to 9 ("font%d.fon").
#pragma once

#include <cstddef>
#include <cstdint>

namespace drovane {

// The colour-and-style word of every text drawing call.
using TextFlags = int;
constexpr int TEXT_COLOR_MASK = 0x000000FF;  // palette index of the text colour
constexpr int TEXT_SCHEME_MASK = 0x0000FF00; // window calls: the low byte is a scheme colour number
constexpr int TEXT_SHADOW = 0x00010000;      // drop shadow one pixel right and down, in black
constexpr int TEXT_UNDERLINE = 0x00020000;   // fill the last row under the drawn width
constexpr int TEXT_MONO = 0x00040000;        // every character takes the widest cell, centred
constexpr int TEXT_REFRESH = 0x01000000;     // window calls: refresh the area afterwards
constexpr int TEXT_NO_FILL = 0x02000000;     // window calls: keep the background under the text
constexpr int TEXT_CLIP = 0x04000000;        // window calls: cut at the window's right edge

using TextFontFunc = void(int font_num);
// Draws s with its top-left at buf; the text stays within limit pixels of buf on every row.
using TextToBufFunc = void(unsigned char* buf, const char* s, int limit, int pitch, int flags);
using TextHeightFunc = int();
using TextWidthFunc = int(const char* s);
using TextCharWidthFunc = int(int c);
using TextMonoWidthFunc = int(const char* s);
using TextSpacingFunc = int();
using TextSizeFunc = int(const char* s);
using TextMaxFunc = int();

// A font manager: the inclusive range of font numbers it serves and its nine operations.
struct FontMgr {
    int32_t low_font_num;
    int32_t high_font_num;
    TextFontFunc* text_font;
    TextToBufFunc* text_to_buf;
    TextHeightFunc* text_height;
    TextWidthFunc* text_width;
    TextCharWidthFunc* text_char_width;
    TextMonoWidthFunc* text_mono_width;
    TextSpacingFunc* text_spacing;
    TextSizeFunc* text_size;
    TextMaxFunc* text_max;
};

// The current-font dispatch: the operations of the current font's manager, installed by text_font.
// Every caller measures and draws through these. Before any font is selected they answer for an
// empty font (nothing drawn, every measure 0).
extern TextToBufFunc* text_to_buf;
extern TextHeightFunc* text_height;
extern TextWidthFunc* text_width;
extern TextCharWidthFunc* text_char_width;
extern TextMonoWidthFunc* text_mono_width;
extern TextSpacingFunc* text_spacing;
extern TextSizeFunc* text_size;
extern TextMaxFunc* text_max;

// Loads fonts 0 to 9, registers the built-in manager and selects the lowest loaded font.
// -1 when no font loads or the manager cannot be registered.
int VXW_text_init();
// Releases the built-in fonts and unregisters their manager, so a later init can register it again.
void VXW_text_exit();

// -1 for null, a full registry (10) or a range overlapping a registered one; else copies mgr in.
int text_add_manager(const FontMgr* mgr);
// -1 when no manager serves font_num or when the current font lies in its range; else removes it.
int text_remove_manager(int font_num);
// Selects a font: nothing when no manager serves the number.
void text_font(int font_num);
// The current font number, -1 until one is selected.
int text_curr();

// One glyph of a bitmap font: its width in pixels and where its bitmap starts in the pixel data.
struct FontInfo {
    int32_t width;
    int32_t offset;
};

// A bitmap font: glyph bitmaps are height rows of (width + 7) / 8 bytes, most significant bit leftmost.
// A font with no glyphs is not loaded.
struct TextFont {
    int32_t num;
    int32_t height;
    int32_t spacing;
    FontInfo* info;
    unsigned char* data;
};

// Parses a "font%d.fon" image. On success fills *font with blocks from mem_malloc and gives 0; on any
// short, oversized or inconsistent data gives -1 and leaves *font empty.
int text_font_parse(const unsigned char* bytes, size_t size, TextFont* font);
// Releases what a parse or load allocated and empties the record.
void text_font_free(TextFont* font);

// The built-in manager's operations, on the current built-in font.
void VXW_text_font(int font_num);
void VXW_text_to_buf(unsigned char* buf, const char* s, int limit, int pitch, int flags);
int VXW_text_height();
int VXW_text_width(const char* s);
int VXW_text_char_width(int c);
int VXW_text_mono_width(const char* s);
int VXW_text_spacing();
int VXW_text_size(const char* s);
int VXW_text_max();

} // namespace drovane
