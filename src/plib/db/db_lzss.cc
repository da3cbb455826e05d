// LZSS decoder over host files and memory. The buffer decoder copies references straight out
// of its own output (the window is always the last 4096 bytes written), so it needs the
// window array only for the file and item-at-a-time forms.
#include "plib/db/db_lzss.h"

#include <cstdint>
#include <cstring>

namespace drovane {

namespace {

constexpr int DECODE_BUFFER_SIZE = 1024;
// A whole group is a flag byte and eight references at most.
constexpr size_t GROUP_MAX_INPUT = 17;
constexpr size_t GROUP_MAX_OUTPUT = 8 * LZSS_MAX_MATCH;

unsigned char ring_buffer[LZSS_WINDOW_SIZE];
int ring_buffer_index;

unsigned char decode_buffer[DECODE_BUFFER_SIZE];
int decode_buffer_position;
int decode_buffer_end;
unsigned int decode_bytes_left;

enum class Core { NeedInput, Done, Full };

void reset_input(unsigned int length)
{
    decode_buffer_position = 0;
    decode_buffer_end = 0;
    decode_bytes_left = length;
}

// Keeps at least a whole group buffered while the file still holds stream bytes.
void refill(FILE* in)
{
    int buffered = decode_buffer_end - decode_buffer_position;
    if (decode_bytes_left == 0 || buffered > 16)
        return;
    if (buffered > 0)
        memmove(decode_buffer, decode_buffer + decode_buffer_position, buffered);
    decode_buffer_position = 0;
    decode_buffer_end = buffered;
    size_t want = DECODE_BUFFER_SIZE - buffered;
    if (want > decode_bytes_left)
        want = decode_bytes_left;
    size_t got = fread(decode_buffer + buffered, 1, want, in);
    decode_buffer_end += static_cast<int>(got);
    decode_bytes_left -= static_cast<unsigned int>(got);
    // A file that ends early: nothing more will come.
    if (got < want)
        decode_bytes_left = 0;
}

// Copies a reference whose window position lies `distance` bytes behind output index o.
// With `room` bytes free from o on, a copy may write up to 7 bytes past its end (later
// output overwrites them) to move whole words.
inline void copy_reference(unsigned char* out, size_t o, size_t distance, size_t len, size_t room)
{
    unsigned char* dst = out + o;
    if (o >= distance) {
        const unsigned char* src = dst - distance;
        if (distance >= 8 && room >= len + 8) {
            // Each word reads bytes written at least 8 places earlier.
            for (size_t i = 0; i < len; i += 8) {
                uint64_t word;
                memcpy(&word, src + i, 8);
                memcpy(dst + i, &word, 8);
            }
        } else if (distance >= len) {
            memcpy(dst, src, len);
        } else if (distance == 1) {
            memset(dst, src[0], len);
        } else {
            for (size_t i = 0; i < len; i++)
                dst[i] = src[i];
        }
        return;
    }
    // Window bytes not yet written by this stream are the initial blanks.
    for (size_t i = 0; i < len; i++) {
        ptrdiff_t idx = static_cast<ptrdiff_t>(o + i) - static_cast<ptrdiff_t>(distance);
        dst[i] = idx >= 0 ? out[idx] : 0x20;
    }
}

inline size_t reference_distance(size_t o, unsigned int position)
{
    size_t write_index = (LZSS_START_INDEX + o) & (LZSS_WINDOW_SIZE - 1);
    size_t distance = (write_index - position) & (LZSS_WINDOW_SIZE - 1);
    return distance == 0 ? LZSS_WINDOW_SIZE : distance;
}

// Decodes groups from [p, end) into out[o, cap). Unless `last`, stops before a group while
// fewer than a whole group's bytes are buffered, so that the caller can refill.
Core decode_groups(const unsigned char*& p, const unsigned char* end, bool last, unsigned char* out, size_t& o,
    size_t cap)
{
    for (;;) {
        size_t avail = static_cast<size_t>(end - p);
        if (avail >= GROUP_MAX_INPUT && cap - o >= GROUP_MAX_OUTPUT) {
            unsigned int flags = *p++;
            for (int bit = 0; bit < 8; bit++, flags >>= 1) {
                if (flags & 1) {
                    out[o++] = *p++;
                } else {
                    unsigned int b0 = p[0];
                    unsigned int b1 = p[1];
                    p += 2;
                    size_t len = (b1 & 0x0F) + 3;
                    copy_reference(out, o, reference_distance(o, b0 | ((b1 & 0xF0) << 4)), len, cap - o);
                    o += len;
                }
            }
            continue;
        }
        if (!last && avail < GROUP_MAX_INPUT)
            return Core::NeedInput;
        if (avail == 0)
            return Core::Done;
        unsigned int flags = *p++;
        for (int bit = 0; bit < 8; bit++, flags >>= 1) {
            if (p == end)
                return Core::Done;
            if (flags & 1) {
                if (o == cap)
                    return Core::Full;
                out[o++] = *p++;
            } else {
                if (end - p < 2) {
                    p = end;
                    return Core::Done;
                }
                unsigned int b0 = p[0];
                unsigned int b1 = p[1];
                p += 2;
                size_t len = (b1 & 0x0F) + 3;
                bool cut = len > cap - o;
                if (cut)
                    len = cap - o;
                copy_reference(out, o, reference_distance(o, b0 | ((b1 & 0xF0) << 4)), len, cap - o);
                o += len;
                if (cut)
                    return Core::Full;
            }
        }
    }
}

void ring_put(unsigned char c)
{
    ring_buffer[ring_buffer_index] = c;
    ring_buffer_index = (ring_buffer_index + 1) & (LZSS_WINDOW_SIZE - 1);
}

void reset_ring()
{
    memset(ring_buffer, ' ', LZSS_START_INDEX);
    ring_buffer_index = LZSS_START_INDEX;
}

} // namespace

int lzss_decode_to_buf(FILE* in, unsigned char* dest, unsigned int length, size_t dest_size)
{
    if (in == nullptr || (dest == nullptr && dest_size != 0))
        return 0;
    reset_input(length);
    size_t o = 0;
    for (;;) {
        refill(in);
        const unsigned char* p = decode_buffer + decode_buffer_position;
        Core state = decode_groups(p, decode_buffer + decode_buffer_end, decode_bytes_left == 0, dest, o, dest_size);
        decode_buffer_position = static_cast<int>(p - decode_buffer);
        if (state != Core::NeedInput)
            break;
    }
    // Leave the file just after the stream even when the output was cut short.
    if (decode_bytes_left > 0) {
        fseek(in, static_cast<long>(decode_bytes_left), SEEK_CUR);
        decode_bytes_left = 0;
    }
    return static_cast<int>(o);
}

void lzss_decode_to_file(FILE* in, FILE* out, unsigned int length)
{
    if (in == nullptr || out == nullptr)
        return;
    reset_ring();
    reset_input(length);
    int left = static_cast<int>(length);
    for (;;) {
        refill(in);
        if (decode_buffer_position == decode_buffer_end)
            break;
        unsigned int flags = decode_buffer[decode_buffer_position++];
        left--;
        for (int bit = 0; bit < 8; bit++, flags >>= 1) {
            if (decode_buffer_position == decode_buffer_end)
                break;
            int before = left;
            lzss_decode_chunk_to_file(flags & 1, out, &left);
            if (left == before)
                break;
        }
    }
}

void lzss_decode_chunk_to_buf(int bit, unsigned char** out, unsigned char* out_end, int* left)
{
    int buffered = decode_buffer_end - decode_buffer_position;
    if (bit) {
        if (buffered < 1)
            return;
        unsigned char c = decode_buffer[decode_buffer_position++];
        *left -= 1;
        ring_put(c);
        if (*out < out_end)
            *(*out)++ = c;
        return;
    }
    if (buffered < 2) {
        decode_buffer_position = decode_buffer_end;
        return;
    }
    unsigned int b0 = decode_buffer[decode_buffer_position];
    unsigned int b1 = decode_buffer[decode_buffer_position + 1];
    decode_buffer_position += 2;
    *left -= 2;
    unsigned int position = b0 | ((b1 & 0xF0) << 4);
    int len = (b1 & 0x0F) + 3;
    for (int i = 0; i < len; i++) {
        unsigned char c = ring_buffer[(position + i) & (LZSS_WINDOW_SIZE - 1)];
        ring_put(c);
        if (*out < out_end)
            *(*out)++ = c;
    }
}

void lzss_decode_chunk_to_file(int bit, FILE* out, int* left)
{
    unsigned char item[LZSS_MAX_MATCH];
    unsigned char* cursor = item;
    lzss_decode_chunk_to_buf(bit, &cursor, item + sizeof(item), left);
    if (cursor > item)
        fwrite(item, 1, static_cast<size_t>(cursor - item), out);
}

size_t lzss_decode_mem(const unsigned char* in, size_t in_size, unsigned char* out, size_t out_size, size_t* in_used)
{
    size_t o = 0;
    const unsigned char* p = in;
    if (in != nullptr && (out != nullptr || out_size == 0))
        decode_groups(p, in + in_size, true, out, o, out_size);
    if (in_used != nullptr)
        *in_used = static_cast<size_t>(p - in);
    return o;
}

} // namespace drovane
