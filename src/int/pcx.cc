// PCX reader: 8 bits per pixel, run-length encoded, with the 256-colour palette of version 5 at the end.
#include <cstdint>
#include <cstring>

#include "int/datafile.h"
#include "int/memdbg.h"
#include "plib/db/db.h"

namespace drovane {

namespace {

constexpr size_t PCX_HEADER_SIZE = 128;
constexpr size_t PCX_PALETTE_TAIL = 769;
// Headers are untrusted: nothing larger is allocated, whatever they claim.
constexpr int64_t PCX_MAX_PIXELS = 64 * 1024 * 1024;
constexpr long PCX_MAX_FILE = 256L * 1024 * 1024;
// One run of two bytes gives at most 63 pixels.
constexpr int64_t PCX_MAX_RUN = 63;

int read16(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}

} // namespace

unsigned char* pcxDecode(const unsigned char* data, size_t size, int* width, int* height, unsigned char* palette)
{
    if (data == nullptr || size < PCX_HEADER_SIZE) {
        return nullptr;
    }
    int version = data[1];
    int w = read16(data + 8) - read16(data + 4) + 1;
    int h = read16(data + 10) - read16(data + 6) + 1;
    int planes = data[65];
    int bytes_per_line = read16(data + 66);
    int64_t line_length = static_cast<int64_t>(planes) * bytes_per_line;
    if (w <= 0 || h <= 0 || planes < 1 || planes > 4 || line_length < w) {
        return nullptr;
    }
    int64_t total = line_length * h;
    if (total > PCX_MAX_PIXELS || total > PCX_MAX_RUN * static_cast<int64_t>(size - PCX_HEADER_SIZE)) {
        return nullptr;
    }

    unsigned char* pixels = static_cast<unsigned char*>(mycalloc(static_cast<size_t>(total), 1, __FILE__, __LINE__));
    size_t pos = PCX_HEADER_SIZE;
    int runcount = 0;
    unsigned char runvalue = 0;
    bool ended = false;
    // Rows start width bytes apart: each row's padding is overwritten by the next row.
    for (int row = 0; row < h && !ended; row++) {
        unsigned char* dst = pixels + static_cast<int64_t>(row) * w;
        for (int64_t k = 0; k < line_length; k++) {
            while (runcount == 0) {
                if (pos >= size) {
                    ended = true;
                    break;
                }
                unsigned char b = data[pos++];
                if ((b & 0xC0) == 0xC0) {
                    if (pos >= size) {
                        ended = true;
                        break;
                    }
                    runcount = b & 0x3F;
                    runvalue = data[pos++];
                } else {
                    runcount = 1;
                    runvalue = b;
                }
            }
            if (ended) {
                break;
            }
            dst[k] = runvalue;
            runcount--;
        }
    }

    if (version == 5 && palette != nullptr && size >= PCX_PALETTE_TAIL && data[size - PCX_PALETTE_TAIL] == 12) {
        std::memcpy(palette, data + size - PCX_PALETTE_TAIL + 1, 768);
    }
    *width = w;
    *height = h;
    return pixels;
}

unsigned char* loadPCX(const char* path, int* width, int* height, unsigned char* palette)
{
    DB_FILE* stream = db_fopen(path, "rb");
    if (stream == nullptr) {
        return nullptr;
    }
    long length = db_filelength(stream);
    if (length < static_cast<long>(PCX_HEADER_SIZE) || length > PCX_MAX_FILE) {
        db_fclose(stream);
        return nullptr;
    }
    unsigned char* data = static_cast<unsigned char*>(mymalloc(static_cast<size_t>(length), __FILE__, __LINE__));
    size_t got = db_fread(data, 1, static_cast<size_t>(length), stream);
    db_fclose(stream);
    unsigned char* pixels = pcxDecode(data, got, width, height, palette);
    myfree(data, __FILE__, __LINE__);
    return pixels;
}

} // namespace drovane
