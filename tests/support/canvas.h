// An 8-bit pixel buffer for drawing tests, compared as rows of text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drovane::test {

struct Canvas {
    int width;
    int height;
    std::vector<uint8_t> pixels;

    Canvas(int w, int h, uint8_t fill = 0)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill)
    {
    }
    unsigned char* at(int x, int y) { return pixels.data() + static_cast<size_t>(y) * width + x; }
    uint8_t get(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Rows of text: '.' for 0, '1'..'9' and 'A'..'F' for 1 to 15, '#' above.
    std::vector<std::string> rows() const;
    // The inverse of rows(): '.' and any unknown character read as 0.
    static Canvas from_rows(const std::vector<std::string>& rows);
};

} // namespace drovane::test
