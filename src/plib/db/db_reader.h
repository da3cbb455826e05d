// Bounds-checked reads over a whole file held in memory, for every loader of a whole-file format: a read
// past the end fails and reads nothing, never past the buffer. Once a read fails every later one fails
// too, so a loader may read a run of fields and check once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace drovane {

struct DbReader {
    const unsigned char* data;
    size_t size;
    size_t pos;
    bool failed;
};

inline DbReader db_reader(const void* data, size_t size)
{
    return DbReader{static_cast<const unsigned char*>(data), data != nullptr ? size : 0, 0, false};
}

// Bytes not read yet (0 after a failure).
inline size_t db_reader_left(const DbReader* r)
{
    return r->failed ? 0 : r->size - r->pos;
}

// The next n bytes, consumed; null (and the reader failed) when fewer are left.
inline const unsigned char* db_read_span(DbReader* r, size_t n)
{
    if (r->failed || r->size - r->pos < n) {
        r->failed = true;
        return nullptr;
    }
    const unsigned char* p = r->data + r->pos;
    r->pos += n;
    return p;
}

inline bool db_read_skip(DbReader* r, size_t n)
{
    return db_read_span(r, n) != nullptr;
}

// Moves to an offset from the start; an offset past the end fails.
inline bool db_read_seek(DbReader* r, size_t pos)
{
    if (r->failed || pos > r->size) {
        r->failed = true;
        return false;
    }
    r->pos = pos;
    return true;
}

inline bool db_read_bytes(DbReader* r, void* out, size_t n)
{
    const unsigned char* p = db_read_span(r, n);
    if (p != nullptr && n != 0) {
        std::memcpy(out, p, n);
    }
    return p != nullptr;
}

// Unsigned values of `width` bytes, most significant first (be) or last (le); out is left alone on failure.
inline bool db_read_be(DbReader* r, int width, uint32_t* out)
{
    const unsigned char* p = db_read_span(r, static_cast<size_t>(width));
    if (p == nullptr) {
        return false;
    }
    uint32_t v = 0;
    for (int i = 0; i < width; i++) {
        v = (v << 8) | p[i];
    }
    *out = v;
    return true;
}

inline bool db_read_le(DbReader* r, int width, uint32_t* out)
{
    const unsigned char* p = db_read_span(r, static_cast<size_t>(width));
    if (p == nullptr) {
        return false;
    }
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; i--) {
        v = (v << 8) | p[i];
    }
    *out = v;
    return true;
}

inline bool db_read_uint8(DbReader* r, uint8_t* out)
{
    const unsigned char* p = db_read_span(r, 1);
    if (p != nullptr) {
        *out = *p;
    }
    return p != nullptr;
}

// The next line of a text file: the bytes up to a line feed, which is consumed with them. At most `max` of them
// are kept (the rest of a longer line is passed over) and a NUL byte ends the text early, so the line reads the
// same as a C string; carriage returns before the line end are dropped. False, and the line empty, once no
// byte is left.
inline bool db_read_text_line(DbReader* r, std::string* line, size_t max)
{
    line->clear();
    size_t left = db_reader_left(r);
    if (left == 0) {
        return false;
    }
    const unsigned char* start = r->data + r->pos;
    const void* feed = std::memchr(start, '\n', left);
    size_t length = feed != nullptr ? static_cast<size_t>(static_cast<const unsigned char*>(feed) - start) : left;
    db_read_skip(r, feed != nullptr ? length + 1 : length);
    size_t kept = length < max ? length : max;
    const void* nul = std::memchr(start, '\0', kept);
    if (nul != nullptr) {
        kept = static_cast<size_t>(static_cast<const unsigned char*>(nul) - start);
    }
    while (kept > 0 && start[kept - 1] == '\r') {
        kept--;
    }
    line->assign(reinterpret_cast<const char*>(start), kept);
    return true;
}

template <typename T, int Width, bool Big>
inline bool db_read_value(DbReader* r, T* out)
{
    uint32_t v;
    if (!(Big ? db_read_be(r, Width, &v) : db_read_le(r, Width, &v))) {
        return false;
    }
    *out = static_cast<T>(v);
    return true;
}

inline bool db_read_be_uint16(DbReader* r, uint16_t* out) { return db_read_value<uint16_t, 2, true>(r, out); }
inline bool db_read_be_int16(DbReader* r, int16_t* out) { return db_read_value<int16_t, 2, true>(r, out); }
inline bool db_read_be_uint32(DbReader* r, uint32_t* out) { return db_read_value<uint32_t, 4, true>(r, out); }
inline bool db_read_be_int32(DbReader* r, int32_t* out) { return db_read_value<int32_t, 4, true>(r, out); }
inline bool db_read_le_uint16(DbReader* r, uint16_t* out) { return db_read_value<uint16_t, 2, false>(r, out); }
inline bool db_read_le_int16(DbReader* r, int16_t* out) { return db_read_value<int16_t, 2, false>(r, out); }
inline bool db_read_le_uint32(DbReader* r, uint32_t* out) { return db_read_value<uint32_t, 4, false>(r, out); }
inline bool db_read_le_int32(DbReader* r, int32_t* out) { return db_read_value<int32_t, 4, false>(r, out); }

} // namespace drovane
