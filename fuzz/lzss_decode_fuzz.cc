// Decodes arbitrary bytes as an LZSS stream through every decoder, with output buffers of
// several sizes; the buffer and memory decoders must agree byte for byte.
#include "plib/db/db_lzss.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace drovane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the output capacity so that cut-off paths are reached too.
    size_t cap = size > 0 ? (static_cast<size_t>(data[0]) * 97) % 20000 : 0;
    std::vector<unsigned char> mem(cap + 1);
    size_t used = 0;
    size_t from_mem = lzss_decode_mem(data, size, mem.data(), cap, &used);
    if (from_mem > cap || used > size)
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
    if (static_cast<size_t>(from_file) != from_mem || memcmp(buf.data(), mem.data(), from_mem) != 0)
        abort();
    // The stream is used up exactly, whatever it held.
    if (ftell(in) != static_cast<long>(size))
        abort();

    rewind(in);
    FILE* out = tmpfile();
    if (out != nullptr) {
        lzss_decode_to_file(in, out, static_cast<unsigned int>(size));
        fclose(out);
    }
    fclose(in);
    return 0;
}
