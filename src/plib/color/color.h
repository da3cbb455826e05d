// The colour palette and the tables computed from it (15-bit lookup, intensity, mixes, blends), and the
// system palette that is on screen with its gamma and fades.
#pragma once

#include <cstddef>

namespace drovane {

// Colour table files: palette, 15-bit table, then optionally a tag and three precomputed tables.
inline constexpr size_t kColorPaletteSize = 768;
inline constexpr size_t kColorTableSize = 32768;
inline constexpr size_t kColorTableFileSize = kColorPaletteSize + kColorTableSize; // 33536
inline constexpr size_t kColorTableTagSize = 4;
inline constexpr size_t kColorTaggedFileSize = kColorTableFileSize + kColorTableTagSize + 3 * 65536; // 230148
// The tag bytes "CWEN" read as a little-endian 32-bit value.
inline constexpr unsigned int kColorTableTag = 0x4E455743;

// The colour palette of the tables: 256 entries of red, green, blue, each 0 to 63. Not what is on screen.
extern unsigned char cmap[768];
// Palette index for each 15-bit colour red << 10 | green << 5 | blue.
extern unsigned char colorTable[32768];
// [index][level]: 0 to 127 from black up to the colour, 128 the colour, 129 to 255 towards white.
extern unsigned char intensityColorTable[256][256];
// [a][b]: the additive and multiplicative mix of two palette indices.
extern unsigned char colorMixAddTable[256][256];
extern unsigned char colorMixMulTable[256][256];

// File access: open gives a handle or null; read gives the number of bytes read; close gives 0.
using ColorOpenFunc = void* (*)(const char* name);
using ColorReadFunc = int (*)(void* handle, void* buffer, size_t count);
using ColorCloseFunc = int (*)(void* handle);
using ColorNameMangleFunc = const char* (*)(const char* name);
using ColorMallocFunc = void* (*)(size_t size);
using ColorReallocFunc = void* (*)(void* ptr, size_t size);
using ColorFreeFunc = void (*)(void* ptr);
using ColorFadeBkFunc = void (*)();

// Once per run: gamma 1.0, loads "color.pal" and shows its palette. Later calls give the first result.
bool initColors();
// Drops the module's reference of every blend table and empties the palette stack.
void colorsClose();
void colorInitIO(ColorOpenFunc open, ColorReadFunc read, ColorCloseFunc close);
void colorSetNameMangler(ColorNameMangleFunc mangler);
// Allocator of blend tables; the resize function is not used.
void colorRegisterAlloc(ColorMallocFunc malloc_func, ColorReallocFunc realloc_func, ColorFreeFunc free_func);

// Loads a colour table file through the file hooks. False (with colorError set and every table as it
// was) when the file cannot be opened or is too short for what it declares.
bool loadColorTable(const char* path);
// Replaces the tables from the bytes of a colour table file; the same checks as loadColorTable.
bool colorLoadTableFromMemory(const unsigned char* data, size_t size);
const char* colorError();

unsigned char* getColorPalette();
// Copies 768 bytes into cmap and marks every entry mapped; no table is recomputed.
void setColorPalette(const unsigned char* palette);
void setColorPaletteEntry(int index, unsigned char r, unsigned char g, unsigned char b);
void getColorPaletteEntry(int index, unsigned char* r, unsigned char* g, unsigned char* b);
// 1 when the palette entry is a real colour, 0 when unmapped.
int colorMappedColor(int index);

int RGB2Color(int rgb15);
int Color2RGB(int index);
// Shades a colour by light in 16.16 fixed point (65536 the colour itself, up to 131071 brighter).
int calculateColor(int light, int index);
int colorMixAdd(int a, int b);
int colorMixMul(int a, int b);

// The 16 x 256 blend table of a colour (row x 256 + destination index), counted; null when it cannot be
// allocated or the index is not 0 to 255.
unsigned char* getColorBlendTable(int index);
void freeColorBlendTable(int index);

// A stack of 16 saved palettes with their 15-bit tables. Pop recomputes every derived table.
bool colorPushColorPalette();
bool colorPopColorPalette();

// The system palette: what is on screen, stored as given and sent through the gamma table.
void setSystemPalette(const unsigned char* palette);
void setBlackSystemPalette();
unsigned char* getSystemPalette();
// Stores and sends entries first to last inclusive (three bytes each).
void setSystemPaletteEntries(const unsigned char* entries, int first, int last);
void getSystemPaletteEntry(int index, unsigned char* r, unsigned char* g, unsigned char* b);
// Each 6-bit component c is sent as c to the power gamma, clamped to 0 to 63.
void colorGamma(double gamma);
double colorGetGamma();
// Shows steps + 1 frames going from one palette to the other; the system palette ends as the target.
void fadeSystemPalette(const unsigned char* from, const unsigned char* to, int steps);
void colorSetFadeBkFunc(ColorFadeBkFunc func);

} // namespace drovane
