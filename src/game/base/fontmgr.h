// Interface fonts ("font%d.aaf"): anti-aliased fonts served as text fonts 100 to 110.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plib/vxw/text.h"

namespace drovane {

constexpr int FM_FONT_SLOTS = 16;
constexpr int FM_FIRST_FONT = 100;
constexpr int FM_LAST_FONT = 110;
constexpr size_t FM_HEADER_SIZE = 2060;
// Pixel values above this are no blend-table row the colour module fills; they draw as it.
constexpr unsigned char FM_MAX_PIXEL = 13;

struct InterfaceFontGlyph {
    int16_t width;
    int16_t height;
    int32_t offset;
};

struct InterfaceFontDescriptor {
    int16_t maxHeight;
    int16_t letterSpacing;
    int16_t wordSpacing;
    int16_t lineSpacing;
    int32_t field_8;
    InterfaceFontGlyph glyphs[256];
    unsigned char* data;
};

// Parses a font image into *font. Pixel data comes from the interpreter's memory layer. Fails (-1,
// *font empty) on a bad magic, a short file, negative metrics, or a glyph larger than the font or
// reaching outside the pixel data.
int FMParseFont(const unsigned char* bytes, size_t size, InterfaceFontDescriptor* font);
void FMFreeFont(InterfaceFontDescriptor* font);

// 0 when at least one slot loaded (the lowest becomes current), -1 when none did.
int FMInit();
void FMExit();

void FMtext_font(int font_num);
int FMtext_height();
int FMtext_width(const char* s);
int FMtext_char_width(int c);
int FMtext_mono_width(const char* s);
int FMtext_spacing();
int FMtext_size(const char* s);
int FMtext_max();
void FMtext_to_buf(unsigned char* buf, const char* s, int limit, int pitch, int flags);
// The slot number (font number - 100) of the current font.
int FMtext_curr();
int FMtext_leading();
int FMtext_space_width();

// The manager record handed to text_add_manager.
extern FontMgr alias_mgr;

} // namespace drovane
