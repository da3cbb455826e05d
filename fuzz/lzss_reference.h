// An LZSS stream decoded on its own, one item at a time through a window of its own, for the targets that
// check the engine's decoders and the files that hold such streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The stream as the format defines it: a window of blanks written from 4078 on, flag bytes taken from
// bit 0 (1 = a literal), references of 3 to 18 bytes at an absolute window position, each byte copied
// after the one before it is written. The stream ends where its bytes do.
inline std::vector<unsigned char> reference_decode(const uint8_t* data, size_t size)
{
    unsigned char window[4096];
    std::memset(window, ' ', sizeof(window));
    unsigned int write = 4078;
    std::vector<unsigned char> out;
    auto put = [&](unsigned char c) {
        out.push_back(c);
        window[write] = c;
        write = (write + 1) % 4096;
    };
    size_t i = 0;
    while (i < size) {
        unsigned int flags = data[i++];
        for (int bit = 0; bit < 8 && i < size; bit++) {
            if ((flags >> bit) & 1) {
                put(data[i++]);
                continue;
            }
            if (size - i < 2)
                return out;
            unsigned int position = data[i] | ((data[i + 1] & 0xF0u) << 4);
            unsigned int length = (data[i + 1] & 0x0Fu) + 3;
            i += 2;
            for (unsigned int k = 0; k < length; k++)
                put(window[(position + k) % 4096]);
        }
    }
    return out;
}
