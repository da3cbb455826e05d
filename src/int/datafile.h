// Image and data files of the script library: the loader chosen by extension, palette remapping onto the game
// palette, whole-file blocks and sorted file lists. Every file is read through the archive database.
#pragma once

#include <cstddef>

namespace drovane {

using DatafileMangleFunc = const char* (*)(const char* name);
// Loads an image that is not PCX: pixels (owned by the caller, from mymalloc) or null; the palette goes to pal.
using DatafileLoadFunc = unsigned char* (*)(const char* name, unsigned char* pal, int* width, int* height);

const char* defaultMangleName(const char* name);
void datafileSetFilenameFunc(DatafileMangleFunc func);
void setBitmapLoadFunc(DatafileLoadFunc func);

// Pixels with the image's own palette indices (the palette is then datafileGetPalette()), or null.
unsigned char* loadRawDataFile(const char* name, int* width, int* height);
// Pixels mapped onto the current game palette, or null.
unsigned char* loadDataFile(const char* name, int* width, int* height);
unsigned char* load256Palette(const char* name);
unsigned char* datafileGetPalette();
// Maps the pixels in place through the colour table; the palette holds 8-bit red, green, blue triples.
void datafileConvertData(unsigned char* pixels, const unsigned char* palette, int width, int height);
// The same for 6-bit components.
void datafileConvertDataVGA(unsigned char* pixels, const unsigned char* palette, int width, int height);
unsigned char* datafileLoadBlock(const char* name, int* size);
void trimBuffer(unsigned char* buffer, int* width, int* height);

// 8-bit run-length PCX. The palette argument receives the file's 256-entry palette when it has one.
unsigned char* loadPCX(const char* path, int* width, int* height, unsigned char* palette);
// The same over a file held in memory.
unsigned char* pcxDecode(const unsigned char* data, size_t size, int* width, int* height, unsigned char* palette);

char** getFileList(const char* pattern, int* count);
void freeFileList(char** list);

} // namespace drovane
