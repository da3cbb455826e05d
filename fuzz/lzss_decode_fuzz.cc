// Decodes arbitrary bytes as an LZSS stream through every decoder, with output buffers of several sizes.
// The target decodes the bytes on its own too, one item at a time through a window of its own: the memory
// and buffer decoders must give its output cut at their capacity, and the file decoder all of it.
#include "plib/db/db_lzss.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lzss_reference.h"

using namespace drovane;

namespace {

// The file decoder leaves the window's last 18 bytes as the previous stream left them (a stream writes
// them before it reads them): a stream of 18 blanks first makes them blanks like the rest.
void blank_file_window()
{
    static const unsigned char blanks[] = {0xFF, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0xFF, ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', 0x03, ' ', ' '};
    FILE* in = tmpfile();
    FILE* out = tmpfile();
    if (in != nullptr && out != nullptr) {
        fwrite(blanks, 1, sizeof(blanks), in);
        rewind(in);
        lzss_decode_to_file(in, out, sizeof(blanks));
        if (ftell(out) != 18)
            abort();
    }
    if (in != nullptr)
        fclose(in);
    if (out != nullptr)
        fclose(out);
}

// memcmp over n bytes, where a pointer of an empty vector may be null.
bool same_bytes(const unsigned char* a, const unsigned char* b, size_t n)
{
    return n == 0 || std::memcmp(a, b, n) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> expected = reference_decode(data, size);

    // The first byte picks the output capacity so that cut-off paths are reached too.
    size_t cap = size > 0 ? (static_cast<size_t>(data[0]) * 97) % 20000 : 0;
    size_t want = expected.size() < cap ? expected.size() : cap;
    std::vector<unsigned char> mem(cap + 1);
    size_t used = 0;
    size_t from_mem = lzss_decode_mem(data, size, mem.data(), cap, &used);
    if (from_mem != want || !same_bytes(mem.data(), expected.data(), want) || used > size)
        abort();
    // A decode that was not cut short takes the whole stream.
    if (expected.size() < cap && used != size)
        abort();

    FILE* in = tmpfile();
    if (in == nullptr)
        return 0;
    if (size > 0)
        fwrite(data, 1, size, in);
    fputc(0x5A, in);
    rewind(in);
    std::vector<unsigned char> buf(cap + 1);
    int from_file = lzss_decode_to_buf(in, buf.data(), static_cast<unsigned int>(size), cap);
    if (static_cast<size_t>(from_file) != want || !same_bytes(buf.data(), expected.data(), want))
        abort();
    // The stream is used up exactly, whatever it held.
    if (ftell(in) != static_cast<long>(size))
        abort();

    blank_file_window();
    rewind(in);
    FILE* out = tmpfile();
    if (out != nullptr) {
        lzss_decode_to_file(in, out, static_cast<unsigned int>(size));
        if (ftell(in) != static_cast<long>(size))
            abort();
        long written = ftell(out);
        if (written != static_cast<long>(expected.size()))
            abort();
        std::vector<unsigned char> got(expected.size());
        rewind(out);
        if (fread(got.data(), 1, got.size(), out) != got.size() || got != expected)
            abort();
        fclose(out);
    }
    fclose(in);
    return 0;
}
