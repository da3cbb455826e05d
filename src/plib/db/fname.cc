// File-name utilities.
#include "plib/db/fname.h"

#include <cstring>

namespace drovane {

// Builds file names with a new extension and tells which characters a typed file name may hold;
// the unsized strmfe only works out a size and passes on to the sized one.
int isdoschar(int ch)
{
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
        return 1;
    }
    static const char kExtra[] = "#@!$`'~^&()-_=[]{}";
    // strchr would find the terminator for 0, hence the separate test.
    return ch != 0 && std::strchr(kExtra, ch) != nullptr ? 1 : 0;
}

char* strmfe(char* out, const char* name, const char* ext)
{
    size_t base = std::strcspn(name, ".");
    // Room for "map.dat" with "bak": 3 + 1 + 3 + 1 = 8 bytes.
    return strmfe(out, base + 1 + std::strlen(ext) + 1, name, ext);
}

char* strmfe(char* out, size_t out_size, const char* name, const char* ext)
{
    if (out_size == 0) {
        return out;
    }
    size_t length = 0;
    auto put = [&](const char* text, size_t count) {
        size_t room = out_size - 1 - length;
        if (count > room) {
            count = room;
        }
        // memmove: out may be the very buffer that holds name.
        std::memmove(out + length, text, count);
        length += count;
    };
    size_t base = std::strcspn(name, ".");
    put(name, base);
    put(".", 1);
    put(ext, std::strlen(ext));
    out[length] = '\0';
    return out;
}

} // namespace drovane
