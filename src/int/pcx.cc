// PCX reader: 8 bits per pixel, run-length encoded, with the 256-colour palette of version 5 at the end.
#include <cstdint>
#include <cstring>

#include "int/datafile.h"
#include "int/memdbg.h"
#include "plib/db/db.h"
#include "plib/db/db_reader.h"

namespace drovane {

namespace {

constexpr size_t PCX_HEADER_SIZE = 128;
// One marker byte and 256 entries of three bytes.
constexpr size_t PCX_PALETTE_TAIL = 769;
// Headers are untrusted: nothing larger is allocated, whatever they claim.
constexpr int64_t PCX_MAX_PIXELS = 64 * 1024 * 1024;
constexpr long PCX_MAX_FILE = 256L * 1024 * 1024;
// One run of two bytes gives at most 63 pixels.
constexpr int64_t PCX_MAX_RUN = 63;

int read16_at(DbReader* r, size_t at)
{
    uint16_t v = 0;
    db_read_seek(r, at);
    db_read_le_uint16(r, &v);
    return v;
}

} // namespace

// Returns a new block that the caller releases with myfree, or null, in which case width and
// height are not written. The palette may be null, and it stays untouched when the file has none.
unsigned char* pcxDecode(const unsigned char* data, size_t size, int* width, int* height, unsigned char* palette)
{
    if (data == nullptr || size < PCX_HEADER_SIZE) {
        return nullptr;
    }
    DbReader r = db_reader(data, size);
    int version = data[1];
    // The header holds inclusive corners: 0 and 319 give a width of 320.
    int w = read16_at(&r, 8) - read16_at(&r, 4) + 1;
    int h = read16_at(&r, 10) - read16_at(&r, 6) + 1;
    int planes = data[65];
    int bytes_per_line = read16_at(&r, 66);
    int64_t line_length = static_cast<int64_t>(planes) * bytes_per_line;
    if (w <= 0 || h <= 0 || planes < 1 || planes > 4 || line_length < w) {
        return nullptr;
    }
    int64_t total = line_length * h;
    // Even with the longest runs the data must be able to fill the picture: 64000 pixels need at
    // least 1016 bytes after the header.
    if (total > PCX_MAX_PIXELS || total > PCX_MAX_RUN * static_cast<int64_t>(size - PCX_HEADER_SIZE)) {
        return nullptr;
    }

    // Sized by line_length and not by w, because the last row's padding is written too. Zeroed, so
    // that pixels missing from truncated data are 0.
    unsigned char* pixels = static_cast<unsigned char*>(mycalloc(static_cast<size_t>(total), 1, __FILE__, __LINE__));
    db_read_seek(&r, PCX_HEADER_SIZE);
    // Kept outside the row loop, so a run may continue into the next row.
    int runcount = 0;
    uint8_t runvalue = 0;
    bool ended = false;
    // Rows start width bytes apart: each row's padding is overwritten by the next row.
    for (int row = 0; row < h && !ended; row++) {
        unsigned char* dst = pixels + static_cast<int64_t>(row) * w;
        for (int64_t k = 0; k < line_length; k++) {
            // A loop and not a single test, because a run of length 0 yields no pixel and the next
            // code must be read.
            while (runcount == 0) {
                uint8_t b = 0;
                if (!db_read_uint8(&r, &b)) {
                    ended = true;
                    break;
                }
                // The bytes 0xC5 0x07 give five pixels of value 7; a byte below 0xC0 is one pixel
                // by itself.
                if ((b & 0xC0) == 0xC0) {
                    if (!db_read_uint8(&r, &runvalue)) {
                        ended = true;
                        break;
                    }
                    runcount = b & 0x3F;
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

    // The size check keeps the subtraction below from wrapping around.
    if (version == 5 && palette != nullptr && size >= PCX_PALETTE_TAIL) {
        DbReader tail = db_reader(data, size);
        uint8_t marker = 0;
        if (db_read_seek(&tail, size - PCX_PALETTE_TAIL) && db_read_uint8(&tail, &marker) && marker == 12) {
            db_read_bytes(&tail, palette, 768);
        }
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
    // Decodes only the bytes that were really read, so a short read is treated as a truncated
    // picture.
    unsigned char* pixels = pcxDecode(data, got, width, height, palette);
    myfree(data, __FILE__, __LINE__);
    return pixels;
}

} // namespace drovane
