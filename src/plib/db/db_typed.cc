// Typed big-endian values on database streams. Reads count every byte toward the read-progress callback:
// single values through db_fgetc, lists in chunks through db_fread.
#include "plib/db/db.h"
#include "plib/db/db_internal.h"

#include <cstring>

namespace drovane {

namespace {

// Reads `width` bytes most significant first. On failure the bytes read stay consumed and
// the value is not given.
int read_be(DB_FILE* stream, int width, uint32_t* value)
{
    // Bytes shift in from the right, so 0x12 then 0x34 gives 0x12, then 0x1234. `v` holds 32 bits,
    // which limits `width` to 4.
    uint32_t v = 0;
    for (int i = 0; i < width; i++) {
        // `c` stays an int until the check, so the -1 of a failed read is not mixed up with a byte
        // of 0xFF.
        int c = db_fgetc(stream);
        if (c == -1)
            return -1;
        v = (v << 8) | static_cast<uint32_t>(c);
    }
    *value = v;
    return 0;
}

// Writes the bytes of a value or of a chunk of a list as one write (one step of a save).
int write_bytes(DB_FILE* stream, const unsigned char* bytes, size_t size)
{
    // The null test must come first, since the next one reads the flags. A write refused here
    // returns before db_write_done, which hears only of writes that were tried.
    if (stream == nullptr || (stream->flags & DB_FLAG_HOST) == 0 || !db_write_allowed(stream))
        return -1;
    // With an item size of 1, fwrite returns a byte count, so a partial write compares unequal and
    // fails. The outcome goes to db_write_done either way.
    bool ok = fwrite(bytes, 1, size, stream->host) == size;
    db_write_done(stream, ok);
    return ok ? 0 : -1;
}

// The top byte goes first: for width 2 and 0x1234 the shifts are 8 and 0, giving 0x12, 0x34. Bits
// above `width` bytes are dropped.
void put_be(unsigned char* out, int width, uint32_t value)
{
    for (int i = 0; i < width; i++)
        out[i] = static_cast<unsigned char>(value >> ((width - 1 - i) * 8));
}

// The buffer limits `width` to 4. The value's bytes go out together, so a value is one step and
// not one per byte.
int write_be(DB_FILE* stream, int width, uint32_t value)
{
    unsigned char bytes[4];
    put_be(bytes, width, value);
    return write_bytes(stream, bytes, static_cast<size_t>(width));
}

// `Width` is the size in the stream and need not equal sizeof(T). The cast restores the sign of
// narrow types: byte 0xFF read as int8_t is -1. `*out` is left alone on failure.
template <typename T, int Width>
int read_value(DB_FILE* stream, T* out)
{
    uint32_t v;
    if (read_be(stream, Width, &v) != 0)
        return -1;
    *out = static_cast<T>(v);
    return 0;
}

// On failure the values read before the bad one are already in `arr`. A count of zero or less
// reads nothing and returns 0.
template <typename T, int Width>
int read_list(DB_FILE* stream, T* arr, int count)
{
    // A text member joins CR LF into one byte, which only the byte-at-a-time read does.
    if (stream == nullptr || (stream->flags & DB_FLAG_TEXT) != 0) {
        // A null stream takes this path too, so its flags are never looked at.
        for (int i = 0; i < count; i++) {
            if (read_value<T, Width>(stream, &arr[i]) != 0)
                return -1;
        }
        return 0;
    }
    // A chunk at a time: a map's squares are ten thousand values an elevation, and a call per byte was most
    // of a map load. The bytes of a value cut short stay consumed, as they do one at a time.
    unsigned char chunk[4096];
    int done = 0;
    while (done < count) {
        // Asks only for whole values, so none straddles two chunks. With Width 4 a chunk holds
        // 1024: 10000 values take nine full chunks and one of 784.
        int want = count - done < static_cast<int>(sizeof(chunk)) / Width ? count - done
                                                                          : static_cast<int>(sizeof(chunk)) / Width;
        size_t got = db_fread(chunk, 1, static_cast<size_t>(want) * Width, stream);
        // Rounds down: 10 bytes at Width 4 are 2 whole values, and the 2 odd bytes are not stored.
        int whole = static_cast<int>(got / Width);
        for (int i = 0; i < whole; i++) {
            uint32_t v = 0;
            for (int b = 0; b < Width; b++)
                v = (v << 8) | chunk[i * Width + b];
            arr[done + i] = static_cast<T>(v);
        }
        done += whole;
        // Tested after the whole values are stored, so a short read still delivers what it got.
        if (whole < want)
            return -1;
    }
    return 0;
}

// A count of zero or less writes nothing and returns 0, even for a null stream. When a later chunk
// fails, the earlier ones have already been written.
template <typename T, int Width>
int write_list(DB_FILE* stream, const T* arr, int count)
{
    // A chunk at a time: a whole map's squares are ten thousand values an elevation.
    unsigned char chunk[4096];
    size_t used = 0;
    for (int i = 0; i < count; i++) {
        put_be(chunk + used, Width, static_cast<uint32_t>(arr[i]));
        used += Width;
        // Flushes when another value would not fit, or after the last one. 1500 values at Width 4
        // go out as 4096 bytes and then 1904.
        if (used + Width > sizeof(chunk) || i == count - 1) {
            if (write_bytes(stream, chunk, used) != 0)
                return -1;
            used = 0;
        }
    }
    return 0;
}

uint32_t float_bits(float q)
{
    uint32_t bits;
    memcpy(&bits, &q, sizeof(bits));
    return bits;
}

float bits_float(uint32_t bits)
{
    float q;
    memcpy(&q, &bits, sizeof(q));
    return q;
}

} // namespace

int db_freadByte(DB_FILE* stream, unsigned char* c) { return read_value<unsigned char, 1>(stream, c); }
int db_freadShort(DB_FILE* stream, unsigned short* s) { return read_value<unsigned short, 2>(stream, s); }
int db_freadInt(DB_FILE* stream, int* i) { return read_value<int, 4>(stream, i); }
// Takes 4 bytes whatever the size of long. Where long is 64 bits the upper half becomes zero, so
// FF FF FF FF reads as 4294967295.
int db_freadLong(DB_FILE* stream, unsigned long* l) { return read_value<unsigned long, 4>(stream, l); }
int db_freadUInt8(DB_FILE* stream, uint8_t* value) { return read_value<uint8_t, 1>(stream, value); }
int db_freadInt8(DB_FILE* stream, int8_t* value) { return read_value<int8_t, 1>(stream, value); }
int db_freadUInt16(DB_FILE* stream, uint16_t* value) { return read_value<uint16_t, 2>(stream, value); }
int db_freadInt16(DB_FILE* stream, int16_t* value) { return read_value<int16_t, 2>(stream, value); }
int db_freadUInt32(DB_FILE* stream, uint32_t* value) { return read_value<uint32_t, 4>(stream, value); }
int db_freadInt32(DB_FILE* stream, int32_t* value) { return read_value<int32_t, 4>(stream, value); }

int db_freadFloat(DB_FILE* stream, float* q)
{
    uint32_t v;
    if (read_be(stream, 4, &v) != 0)
        return -1;
    *q = bits_float(v);
    return 0;
}

// A bool takes four bytes in the stream, and any nonzero value is true, not just 1.
int db_freadBool(DB_FILE* stream, bool* value)
{
    uint32_t v;
    if (read_be(stream, 4, &v) != 0)
        return -1;
    *value = v != 0;
    return 0;
}

int db_freadByteCount(DB_FILE* stream, unsigned char* c, int count) { return read_list<unsigned char, 1>(stream, c, count); }
int db_freadShortCount(DB_FILE* stream, unsigned short* s, int count) { return read_list<unsigned short, 2>(stream, s, count); }
int db_freadIntCount(DB_FILE* stream, int* i, int count) { return read_list<int, 4>(stream, i, count); }
int db_freadLongCount(DB_FILE* stream, unsigned long* l, int count) { return read_list<unsigned long, 4>(stream, l, count); }
int db_freadUInt8List(DB_FILE* stream, uint8_t* arr, int count) { return read_list<uint8_t, 1>(stream, arr, count); }
int db_freadInt8List(DB_FILE* stream, int8_t* arr, int count) { return read_list<int8_t, 1>(stream, arr, count); }
int db_freadInt16List(DB_FILE* stream, int16_t* arr, int count) { return read_list<int16_t, 2>(stream, arr, count); }
int db_freadInt32List(DB_FILE* stream, int32_t* arr, int count) { return read_list<int32_t, 4>(stream, arr, count); }

// Goes value by value through db_freadFloat, so it uses db_fgetc for each byte and not the chunks
// of read_list.
int db_freadFloatCount(DB_FILE* stream, float* q, int count)
{
    for (int i = 0; i < count; i++) {
        if (db_freadFloat(stream, &q[i]) != 0)
            return -1;
    }
    return 0;
}

int db_fwriteByte(DB_FILE* stream, unsigned char c) { return write_be(stream, 1, c); }
int db_fwriteShort(DB_FILE* stream, unsigned short s) { return write_be(stream, 2, s); }
int db_fwriteInt(DB_FILE* stream, int i) { return write_be(stream, 4, static_cast<uint32_t>(i)); }
// Keeps the low 32 bits, the same four bytes that db_freadLong takes.
int db_fwriteLong(DB_FILE* stream, unsigned long l) { return write_be(stream, 4, static_cast<uint32_t>(l)); }
int db_fwriteFloat(DB_FILE* stream, float q) { return write_be(stream, 4, float_bits(q)); }
int db_fwriteUInt16(DB_FILE* stream, uint16_t value) { return write_be(stream, 2, value); }
int db_fwriteInt16(DB_FILE* stream, int16_t value) { return write_be(stream, 2, static_cast<uint16_t>(value)); }
int db_fwriteUInt32(DB_FILE* stream, uint32_t value) { return write_be(stream, 4, value); }
int db_fwriteInt32(DB_FILE* stream, int32_t value) { return write_be(stream, 4, static_cast<uint32_t>(value)); }
int db_fwriteBool(DB_FILE* stream, bool value) { return write_be(stream, 4, value ? 1 : 0); }

// Success returns the byte written, 0 to 255, and not 0 as the other writers do. Callers must test
// for -1, not for nonzero.
int db_fwriteUInt8(DB_FILE* stream, uint8_t value)
{
    return write_be(stream, 1, value) == 0 ? value : -1;
}

// The unsigned copy keeps the result apart from the error code: writing -1 returns 255.
int db_fwriteInt8(DB_FILE* stream, int8_t value)
{
    uint8_t byte = static_cast<uint8_t>(value);
    return write_be(stream, 1, byte) == 0 ? byte : -1;
}

int db_fwriteByteCount(DB_FILE* stream, const unsigned char* c, int count) { return write_list<unsigned char, 1>(stream, c, count); }
int db_fwriteShortCount(DB_FILE* stream, const unsigned short* s, int count) { return write_list<unsigned short, 2>(stream, s, count); }
int db_fwriteIntCount(DB_FILE* stream, const int* i, int count) { return write_list<int, 4>(stream, i, count); }
int db_fwriteLongCount(DB_FILE* stream, const unsigned long* l, int count) { return write_list<unsigned long, 4>(stream, l, count); }
int db_fwriteUInt8List(DB_FILE* stream, const uint8_t* arr, int count) { return write_list<uint8_t, 1>(stream, arr, count); }
// The signed lists are viewed as their unsigned counterparts, which C++ allows and which leaves
// the bits as they are: -2 as int16_t goes out as FF FE.
int db_fwriteInt8List(DB_FILE* stream, const int8_t* arr, int count) { return write_list<uint8_t, 1>(stream, reinterpret_cast<const uint8_t*>(arr), count); }
int db_fwriteInt16List(DB_FILE* stream, const int16_t* arr, int count) { return write_list<uint16_t, 2>(stream, reinterpret_cast<const uint16_t*>(arr), count); }
int db_fwriteInt32List(DB_FILE* stream, const int32_t* arr, int count) { return write_list<uint32_t, 4>(stream, reinterpret_cast<const uint32_t*>(arr), count); }

// Each float is a write of its own, so a list of 10 makes 10 steps of a save. A failure leaves the
// floats before it written.
int db_fwriteFloatCount(DB_FILE* stream, const float* q, int count)
{
    for (int i = 0; i < count; i++) {
        if (db_fwriteFloat(stream, q[i]) != 0)
            return -1;
    }
    return 0;
}

} // namespace drovane
