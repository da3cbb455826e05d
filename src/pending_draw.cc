// pending: host-allocator stand-ins for mem_malloc and mem_free.
#include "pending_draw.h"

#include <cstdlib>

namespace drovane {

void* mem_malloc(size_t size) { return size == 0 ? nullptr : std::malloc(size); }
void mem_free(void* ptr) { std::free(ptr); }

} // namespace drovane

namespace drovane {

unsigned char intensityColorTable[256][256];
unsigned char colorTable[32768];

} // namespace drovane

#include <cstdio>
#include <string>

namespace drovane {

struct DB_FILE {
    std::FILE* file;
};

DB_FILE* db_fopen(const char* name, const char* mode)
{
    std::string path = name;
    for (char& ch : path) {
        if (ch == '\\') {
            ch = '/';
        }
    }
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (f == nullptr) {
        return nullptr;
    }
    return new DB_FILE{f};
}

size_t db_fread(void* ptr, size_t size, size_t count, DB_FILE* stream)
{
    return std::fread(ptr, size, count, stream->file);
}

int db_fclose(DB_FILE* stream)
{
    if (stream == nullptr) {
        return -1;
    }
    std::fclose(stream->file);
    delete stream;
    return 0;
}

} // namespace drovane
