// Colour palette and the lookup tables computed from it, loaded from colour table files.
#include "plib/color/color.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace drovane {

// Turns a 256-entry palette and a 15-bit lookup table into shading, mixing and blending tables of
// palette indices. A load, through the file hooks or from memory, fills cmap, mappedColor and
// colorTable first; the intensity table, the mix tables and the existing blend tables follow in
// that order, since each step reads what came before. The palette setters leave the derived tables
// as they were. Blend tables are built on first request and counted, while pushed palettes wait on
// a small stack until they are popped or colorsClose runs.
static constexpr size_t kBlendTableSize = 16 * 256;
static constexpr size_t kBlendBlockSize = sizeof(int32_t) + kBlendTableSize;
static constexpr int kPaletteStackSize = 16;
// One saved palette is 33792 bytes: 256 mapped flags, 768 palette bytes and the 32768-byte 15-bit
// table, in that order. Push and pop both rely on these offsets.
static constexpr size_t kStackSlotSize = 256 + 768 + 32768;

static const char kNoErrors[] = "color: No errors\n";
static const char kNotFound[] = "color: color table not found\n";
static const char kTruncated[] = "color: color table truncated\n";
static const char kStackOverflow[] = "color: colorpalettestack overflow";
static const char kStackUnderflow[] = "color: colorpalettestack underflow";

// Entry 0 starts white so that something shows before the first load.
unsigned char cmap[768] = {63, 63, 63};
unsigned char colorTable[32768];
unsigned char intensityColorTable[256][256];
unsigned char colorMixAddTable[256][256];
unsigned char colorMixMulTable[256][256];

// 1 for a palette entry that holds a real colour, 0 for one whose file bytes were out of range. An
// unmapped entry gets an intensity row of zeros and leaves a mapped partner unchanged in a mix.
static unsigned char mappedColor[256];
// Each points at the table inside its block; the reference count sits just before it.
static unsigned char* blendTable[256];
static unsigned char* colorPaletteStack[kPaletteStackSize];
static int tos = 0;
static const char* errorStr = kNoErrors;

static ColorOpenFunc openFunc = nullptr;
static ColorReadFunc readFunc = nullptr;
static ColorCloseFunc closeFunc = nullptr;
static ColorNameMangleFunc colorNameMangler = nullptr;

static void* host_malloc(size_t size)
{
    return malloc(size);
}

static void host_free(void* ptr)
{
    free(ptr);
}

static ColorMallocFunc mallocPtr = host_malloc;
static ColorFreeFunc freePtr = host_free;

static bool colorsInited = false;
static bool colorsInitResult = false;

// The whole of the largest file, so that a load can be checked before any table changes.
static unsigned char fileBuffer[kColorTaggedFileSize];

// 5-bit component k (0 red, 1 green, 2 blue) of a palette entry; out-of-range entries count as 63.
static int component5(int index, int k)
{
    int value = cmap[index * 3 + k];
    return (value > 63 ? 63 : value) >> 1;
}

static unsigned char lookup15(int r, int g, int b)
{
    return colorTable[(r << 10) | (g << 5) | b];
}

// A table pointer minus 4 bytes is the start of its block, which is why freeColorBlendTable can
// hand this result to the free hook.
static int32_t* blend_count(unsigned char* table)
{
    return reinterpret_cast<int32_t*>(table - sizeof(int32_t));
}

static void compute_intensity_table()
{
    for (int i = 0; i < 256; i++) {
        unsigned char* row = intensityColorTable[i];
        if (!mappedColor[i]) {
            memset(row, 0, 256);
            continue;
        }
        int r = component5(i, 0);
        int g = component5(i, 1);
        int b = component5(i, 2);
        for (int j = 0; j < 128; j++) {
            // Both halves are filled together. With a red of 20, j = 64 gives 20 * 64 / 128 = 10
            // in the lower half and 20 + 11 * 64 / 128 = 25 in the upper. At j = 0 the lower half
            // is black and the upper half is the colour itself.
            row[j] = lookup15(r * j / 128, g * j / 128, b * j / 128);
            row[128 + j] = lookup15(r + (31 - r) * j / 128, g + (31 - g) * j / 128, b + (31 - b) * j / 128);
        }
    }
}

static void compute_mix_tables()
{
    for (int a = 0; a < 256; a++) {
        int ra = component5(a, 0);
        int ga = component5(a, 1);
        int ba = component5(a, 2);
        for (int b = 0; b < 256; b++) {
            if (!mappedColor[a]) {
                unsigned char value = static_cast<unsigned char>(mappedColor[b] ? b : a);
                colorMixAddTable[a][b] = value;
                colorMixMulTable[a][b] = value;
                continue;
            }
            if (!mappedColor[b]) {
                colorMixAddTable[a][b] = static_cast<unsigned char>(a);
                colorMixMulTable[a][b] = static_cast<unsigned char>(a);
                continue;
            }
            int rb = component5(b, 0);
            int gb = component5(b, 1);
            int bb = component5(b, 2);
            // Components multiply as fractions of 32: 16 and 31 give 496 >> 5 = 15, and 31 with 31
            // gives 30.
            colorMixMulTable[a][b] = lookup15((ra * rb) >> 5, (ga * gb) >> 5, (ba * bb) >> 5);

            int red = ra + rb;
            int green = ga + gb;
            int blue = ba + bb;
            int most = red;
            if (green > most) {
                most = green;
            }
            if (blue > most) {
                most = blue;
            }
            if (most <= 31) {
                colorMixAddTable[a][b] = lookup15(red, green, blue);
            } else {
                // The brightest channel saturates; the excess brightens the colour towards white.
                int excess = most - 31;
                // Each channel loses the same excess, stopping at 0. Reds of 20 and 20 sum to 40,
                // so the excess is 9 and red becomes 31; a green sum of 6 becomes 0.
                red = red > excess ? red - excess : 0;
                green = green > excess ? green - excess : 0;
                blue = blue > excess ? blue - excess : 0;
                int w = lookup15(red, green, blue);
                // The excess is at most 62 - 31 = 31, so the level runs from 129 to 159 and stays
                // in the brighter half of the row.
                colorMixAddTable[a][b] = intensityColorTable[w][128 + excess];
            }
        }
    }
}

// Rows 0 to 7 move from the destination colour to colour c in sevenths; rows 8 to 13 ignore the
// destination and hold one shade of c each. Needs cmap, colorTable and the intensity table to be
// current.
static void build_blend_table(unsigned char* table, int c)
{
    int rc = component5(c, 0);
    int gc = component5(c, 1);
    int bc = component5(c, 2);

    for (int j = 0; j < 256; j++) {
        table[j] = static_cast<unsigned char>(j);
    }
    for (int k = 1; k < 8; k++) {
        unsigned char* row = table + k * 256;
        for (int j = 0; j < 256; j++) {
            int rj = component5(j, 0);
            int gj = component5(j, 1);
            int bj = component5(j, 2);
            row[j] = lookup15((k * rc + (7 - k) * rj) / 7, (k * gc + (7 - k) * gj) / 7, (k * bc + (7 - k) * bj) / 7);
        }
    }
    for (int t = 0; t < 6; t++) {
        // Gives levels 127, 146, 164, 182, 201 and 219 for t = 0 to 5, from just below the colour
        // itself to well on the way to white.
        int level = (t * 65536 / 7 + 65535) >> 9;
        memset(table + (8 + t) * 256, intensityColorTable[c][level], 256);
    }
    // Rows 14 and 15 have no defined meaning; a copy of the brightest row keeps stray levels harmless.
    memcpy(table + 14 * 256, table + 13 * 256, 256);
    memcpy(table + 15 * 256, table + 13 * 256, 256);
}

// Rebuilds in place, so pointers already handed out by getColorBlendTable stay valid and see the
// new palette.
static void rebuild_blend_tables()
{
    for (int c = 0; c < 256; c++) {
        if (blendTable[c] != nullptr) {
            build_blend_table(blendTable[c], c);
        }
    }
}

// Does its size checks before the first table changes, so a refused buffer leaves the old palette
// whole. A buffer without the tag, or with fewer than four bytes after the 15-bit table, counts as
// untagged and has its derived tables computed.
bool colorLoadTableFromMemory(const unsigned char* data, size_t size)
{
    if (data == nullptr || size < kColorTableFileSize) {
        errorStr = kTruncated;
        return false;
    }
    const unsigned char* tag = data + kColorTableFileSize;
    bool tagged = size >= kColorTableFileSize + kColorTableTagSize
        && (tag[0] | tag[1] << 8 | tag[2] << 16 | static_cast<unsigned int>(tag[3]) << 24) == kColorTableTag;
    if (tagged && size < kColorTaggedFileSize) {
        errorStr = kTruncated;
        return false;
    }

    for (int i = 0; i < 256; i++) {
        const unsigned char* entry = data + i * 3;
        if (entry[0] > 63 || entry[1] > 63 || entry[2] > 63) {
            cmap[i * 3] = 0;
            cmap[i * 3 + 1] = 0;
            cmap[i * 3 + 2] = 0;
            mappedColor[i] = 0;
        } else {
            memcpy(cmap + i * 3, entry, 3);
            mappedColor[i] = 1;
        }
    }
    memcpy(colorTable, data + kColorPaletteSize, kColorTableSize);

    if (tagged) {
        const unsigned char* tables = tag + kColorTableTagSize;
        memcpy(intensityColorTable, tables, 65536);
        memcpy(colorMixAddTable, tables + 65536, 65536);
        memcpy(colorMixMulTable, tables + 2 * 65536, 65536);
    } else {
        compute_intensity_table();
        compute_mix_tables();
    }
    rebuild_blend_tables();
    return true;
}

// Reads until count bytes are in or the hook gives nothing more; the number of bytes read.
static size_t read_fully(void* handle, unsigned char* buffer, size_t count)
{
    size_t done = 0;
    while (done < count) {
        int got = readFunc(handle, buffer + done, count - done);
        if (got <= 0) {
            break;
        }
        // A hook that reports more bytes than were asked for is held to the rest of the request,
        // so done never passes count.
        done += static_cast<size_t>(got) < count - done ? static_cast<size_t>(got) : count - done;
    }
    return done;
}

// Reads in up to three steps, because the tag decides whether the precomputed tables follow. A
// short read just leaves size small, and colorLoadTableFromMemory decides whether that is an
// error. The shared fileBuffer means two loads must not overlap.
bool loadColorTable(const char* path)
{
    if (colorNameMangler != nullptr) {
        path = colorNameMangler(path);
    }
    if (openFunc == nullptr || readFunc == nullptr || closeFunc == nullptr || path == nullptr) {
        errorStr = kNotFound;
        return false;
    }
    void* handle = openFunc(path);
    if (handle == nullptr) {
        errorStr = kNotFound;
        return false;
    }

    size_t size = read_fully(handle, fileBuffer, kColorTableFileSize);
    if (size == kColorTableFileSize) {
        size += read_fully(handle, fileBuffer + size, kColorTableTagSize);
        if (size == kColorTableFileSize + kColorTableTagSize) {
            const unsigned char* tag = fileBuffer + kColorTableFileSize;
            if ((tag[0] | tag[1] << 8 | tag[2] << 16 | static_cast<unsigned int>(tag[3]) << 24) == kColorTableTag) {
                size += read_fully(handle, fileBuffer + size, kColorTaggedFileSize - size);
            }
        }
    }
    closeFunc(handle);
    return colorLoadTableFromMemory(fileBuffer, size);
}

bool initColors()
{
    if (colorsInited) {
        return colorsInitResult;
    }
    colorsInited = true;

    colorGamma(1.0);
    colorsInitResult = loadColorTable("color.pal");
    if (colorsInitResult) {
        setSystemPalette(cmap);
    }
    return colorsInitResult;
}

// A blend table that a caller still holds survives this with its count lowered, and goes when the
// last holder calls freeColorBlendTable.
void colorsClose()
{
    for (int c = 0; c < 256; c++) {
        freeColorBlendTable(c);
    }
    for (int i = 0; i < tos; i++) {
        free(colorPaletteStack[i]);
        colorPaletteStack[i] = nullptr;
    }
    tos = 0;
}

void colorInitIO(ColorOpenFunc open, ColorReadFunc read, ColorCloseFunc close)
{
    openFunc = open;
    readFunc = read;
    closeFunc = close;
}

void colorSetNameMangler(ColorNameMangleFunc mangler)
{
    colorNameMangler = mangler;
}

// A block is released through the hook set at that moment, so change the hooks only while no blend
// table exists.
void colorRegisterAlloc(ColorMallocFunc malloc_func, ColorReallocFunc /*realloc_func*/, ColorFreeFunc free_func)
{
    mallocPtr = malloc_func != nullptr ? malloc_func : host_malloc;
    freePtr = free_func != nullptr ? free_func : host_free;
}

const char* colorError()
{
    return errorStr;
}

unsigned char* getColorPalette()
{
    return cmap;
}

void setColorPalette(const unsigned char* palette)
{
    if (palette == nullptr) {
        return;
    }
    memmove(cmap, palette, sizeof(cmap));
    memset(mappedColor, 1, sizeof(mappedColor));
}

void setColorPaletteEntry(int index, unsigned char r, unsigned char g, unsigned char b)
{
    if (index < 0 || index > 255) {
        return;
    }
    cmap[index * 3] = r;
    cmap[index * 3 + 1] = g;
    cmap[index * 3 + 2] = b;
}

void getColorPaletteEntry(int index, unsigned char* r, unsigned char* g, unsigned char* b)
{
    if (index < 0 || index > 255) {
        return;
    }
    *r = cmap[index * 3];
    *g = cmap[index * 3 + 1];
    *b = cmap[index * 3 + 2];
}

int colorMappedColor(int index)
{
    return mappedColor[index & 0xFF];
}

int RGB2Color(int rgb15)
{
    return colorTable[rgb15 & 0x7FFF];
}

int Color2RGB(int index)
{
    index &= 0xFF;
    return ((cmap[index * 3] >> 1) & 31) << 10 | ((cmap[index * 3 + 1] >> 1) & 31) << 5
        | ((cmap[index * 3 + 2] >> 1) & 31);
}

// One level spans 512 units of light: 65536 >> 9 is 128, the colour itself, and 32768 gives 64,
// half as bright.
int calculateColor(int light, int index)
{
    // Lights outside 0 to 131071 and indices with bits above 0xFF would read past the table.
    int level = light >> 9;
    if (level < 0) {
        level = 0;
    } else if (level > 255) {
        level = 255;
    }
    return intensityColorTable[index & 0xFF][level];
}

int colorMixAdd(int a, int b)
{
    return colorMixAddTable[a & 0xFF][b & 0xFF];
}

int colorMixMul(int a, int b)
{
    return colorMixMulTable[a & 0xFF][b & 0xFF];
}

// The first request sets the count to 1 for the module and then adds 1 for the caller, so it ends
// at 2. Each later request adds 1, and each must be matched by a freeColorBlendTable.
unsigned char* getColorBlendTable(int index)
{
    if (index < 0 || index > 255) {
        return nullptr;
    }
    if (blendTable[index] == nullptr) {
        unsigned char* block = static_cast<unsigned char*>(mallocPtr(kBlendBlockSize));
        if (block == nullptr) {
            return nullptr;
        }
        unsigned char* table = block + sizeof(int32_t);
        *blend_count(table) = 1;
        blendTable[index] = table;
        build_blend_table(table, index);
    }
    *blend_count(blendTable[index]) += 1;
    return blendTable[index];
}

void freeColorBlendTable(int index)
{
    if (index < 0 || index > 255 || blendTable[index] == nullptr) {
        return;
    }
    int32_t* count = blend_count(blendTable[index]);
    if (*count == 1) {
        freePtr(count);
        blendTable[index] = nullptr;
    } else {
        *count -= 1;
    }
}

bool colorPushColorPalette()
{
    if (tos >= kPaletteStackSize) {
        errorStr = kStackOverflow;
        return false;
    }
    unsigned char* slot = static_cast<unsigned char*>(malloc(kStackSlotSize));
    if (slot == nullptr) {
        return false;
    }
    memcpy(slot, mappedColor, 256);
    memcpy(slot + 256, cmap, 768);
    memcpy(slot + 256 + 768, colorTable, 32768);
    colorPaletteStack[tos++] = slot;
    return true;
}

// Mix and intensity tables that came precomputed from a tagged file are replaced by computed ones
// here.
bool colorPopColorPalette()
{
    if (tos == 0) {
        errorStr = kStackUnderflow;
        return false;
    }
    unsigned char* slot = colorPaletteStack[--tos];
    colorPaletteStack[tos] = nullptr;
    memcpy(mappedColor, slot, 256);
    memcpy(cmap, slot + 256, 768);
    memcpy(colorTable, slot + 256 + 768, 32768);
    free(slot);

    compute_intensity_table();
    compute_mix_tables();
    rebuild_blend_tables();
    return true;
}

} // namespace drovane
