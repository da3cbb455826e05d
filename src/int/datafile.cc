// Image and data file loading for the script library.
#include "int/datafile.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "int/memdbg.h"
#include "plib/color/color.h"
#include "plib/db/db.h"

namespace drovane {

namespace {

// Loads images by name and remaps their pixels onto the game palette, reads whole files into heap
// blocks and lists files in sorted order. Image loads share loadImage: the name goes through
// mangleName, a pcx extension selects loadPCX, and other names go to the installed loadFunc. The
// loaders are handed the one static buffer pal for the palette, so a later load can overwrite the
// colours an earlier caller still points to.
DatafileMangleFunc mangleName = defaultMangleName;
DatafileLoadFunc loadFunc = nullptr;
// 256 entries of three bytes; entry i starts at 3 * i.
unsigned char pal[768];

unsigned char* loadImage(const char* name, int* width, int* height)
{
    if (name == nullptr) {
        return nullptr;
    }
    const char* path = mangleName(name);
    if (path == nullptr) {
        return nullptr;
    }
    const char* dot = std::strrchr(path, '.');
    // The extension is compared without regard to case. Other files, and names without a dot,
    // yield null unless a load function is installed.
    if (dot != nullptr && strcasecmp(dot + 1, "pcx") == 0) {
        return loadPCX(path, width, height, pal);
    }
    if (loadFunc != nullptr) {
        return loadFunc(path, pal, width, height);
    }
    return nullptr;
}

// Palettes are delivered red, green, blue, as PCX files store them, and the colour table is indexed
// red << 10 | green << 5 | blue: the first byte of an entry is red.
void convert(unsigned char* pixels, const unsigned char* palette, int width, int height, int shift)
{
    if (pixels == nullptr || palette == nullptr || width <= 0 || height <= 0) {
        return;
    }
    unsigned char remap[256];
    // Index 0 stays 0 whatever colour the palette gives it.
    remap[0] = 0;
    for (int i = 1; i < 256; i++) {
        const unsigned char* p = palette + 3 * i;
        // Each component is reduced to 5 bits. With shift 3, red 255, green 128, blue 0 become 31,
        // 16, 0 and the index 31744 + 512 = 32256; the mask keeps the index below 32768.
        remap[i] = colorTable[(((p[0] >> shift) & 31) << 10) | (((p[1] >> shift) & 31) << 5) | ((p[2] >> shift) & 31)];
    }
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; i++) {
        pixels[i] = remap[pixels[i]];
    }
}

int compare(const void* a, const void* b)
{
    // qsort passes pointers to the elements, which are themselves char pointers, hence the extra
    // dereference.
    return std::strcmp(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
}

} // namespace

const char* defaultMangleName(const char* name)
{
    return name;
}

void datafileSetFilenameFunc(DatafileMangleFunc func)
{
    // Null restores the default, so mangleName can be called without a check.
    mangleName = func != nullptr ? func : defaultMangleName;
}

void setBitmapLoadFunc(DatafileLoadFunc func)
{
    loadFunc = func;
}

unsigned char* loadRawDataFile(const char* name, int* width, int* height)
{
    return loadImage(name, width, height);
}

unsigned char* loadDataFile(const char* name, int* width, int* height)
{
    unsigned char* pixels = loadImage(name, width, height);
    if (pixels != nullptr) {
        datafileConvertData(pixels, pal, *width, *height);
    }
    return pixels;
}

unsigned char* load256Palette(const char* name)
{
    int width = 0;
    int height = 0;
    unsigned char* pixels = loadImage(name, &width, &height);
    if (pixels == nullptr) {
        return nullptr;
    }
    // Only the palette is wanted. The returned pointer is the static buffer, which the caller must
    // not free.
    myfree(pixels, __FILE__, __LINE__);
    return pal;
}

unsigned char* datafileGetPalette()
{
    return pal;
}

void datafileConvertData(unsigned char* pixels, const unsigned char* palette, int width, int height)
{
    // Shift 3 takes 8-bit components to 5 bits: 255 becomes 31.
    convert(pixels, palette, width, height, 3);
}

void datafileConvertDataVGA(unsigned char* pixels, const unsigned char* palette, int width, int height)
{
    // Shift 1 does the same for 6-bit components: 63 becomes 31.
    convert(pixels, palette, width, height, 1);
}

unsigned char* datafileLoadBlock(const char* name, int* size)
{
    if (name == nullptr) {
        return nullptr;
    }
    DB_FILE* stream = db_fopen(mangleName(name), "rb");
    if (stream == nullptr) {
        return nullptr;
    }
    long length = db_filelength(stream);
    if (length < 0 || length > 0x7FFFFFFF) {
        db_fclose(stream);
        if (size != nullptr) {
            *size = 0;
        }
        return nullptr;
    }
    // At least one byte is requested, so an empty file gives a block with size 0 rather than a
    // null that would look like failure.
    unsigned char* block = static_cast<unsigned char*>(
        mymalloc(static_cast<size_t>(length > 0 ? length : 1), __FILE__, __LINE__));
    // The size reported is what was actually read, which may be less than the file length.
    size_t got = db_fread(block, 1, static_cast<size_t>(length), stream);
    db_fclose(stream);
    if (size != nullptr) {
        *size = static_cast<int>(got);
    }
    return block;
}

void trimBuffer(unsigned char* buffer, int* width, int* height)
{
    if (buffer == nullptr || width == nullptr || height == nullptr || *width <= 0 || *height <= 0) {
        return;
    }
    int w = *width;
    int h = *height;
    size_t gathered = 0;
    unsigned char* out = static_cast<unsigned char*>(
        mymalloc(static_cast<size_t>(w) * static_cast<size_t>(h), __FILE__, __LINE__));
    // Packs the leading nonzero bytes of each row together and ends at the first row that starts
    // with 0. Rows of four 5 6 0 7, 8 0 0 0 and 0 9 9 9 gather 5 6 8, which then overwrite the
    // front of the buffer.
    for (int row = 0; row < h; row++) {
        const unsigned char* src = buffer + static_cast<size_t>(row) * static_cast<size_t>(w);
        if (src[0] == 0) {
            break;
        }
        for (int x = 0; x < w && src[x] != 0; x++) {
            out[gathered++] = src[x];
        }
    }
    std::memcpy(buffer, out, gathered);
    myfree(out, __FILE__, __LINE__);
}

char** getFileList(const char* pattern, int* count)
{
    char** list = nullptr;
    int n = db_get_file_list(pattern, &list, nullptr, 0);
    if (n <= 0 || list == nullptr) {
        if (count != nullptr) {
            *count = 0;
        }
        // A list can exist even when the count is not positive, so it is released before null is
        // returned.
        if (list != nullptr) {
            db_free_file_list(&list, nullptr);
        }
        return nullptr;
    }
    std::qsort(list, static_cast<size_t>(n), sizeof(char*), compare);
    if (count != nullptr) {
        *count = n;
    }
    return list;
}

void freeFileList(char** list)
{
    if (list != nullptr) {
        // Clears only the local copy of the pointer; the caller's own one is stale afterwards.
        db_free_file_list(&list, nullptr);
    }
}

} // namespace drovane
