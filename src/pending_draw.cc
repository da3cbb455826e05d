// pending: host-file stand-ins for db_fopen, db_fread and db_fclose.
#include "pending_draw.h"

#include <cstdio>
#include <string>

namespace drovane {

// Wraps a stdio stream in a heap object that db_fopen creates, db_fread reads through and
// db_fclose closes and deletes.
struct DB_FILE {
    std::FILE* file;
};

DB_FILE* db_fopen(const char* name, const char* mode)
{
    std::string path = name;
    // Works on a copy, so the caller's name stays unchanged: "fonts\a" is opened as "fonts/a".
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
