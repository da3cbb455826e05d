// Writes 8-bit run-length PCX images, with the version-5 palette at the end, for the image loader's tests.
#pragma once

#include <cstdint>
#include <vector>

namespace drovane::test {

struct PcxImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;   // width x height, rows top to bottom
    std::vector<uint8_t> palette;  // 768 bytes, red, green, blue
};

struct PcxOptions {
    int version = 5;
    int bytes_per_line = 0;       // 0: the width rounded up to even, as the format asks
    int planes = 1;
    int xmin = 0;
    int ymin = 0;
    bool with_palette = true;     // appends the marker byte and 768 palette bytes
    uint8_t palette_marker = 12;
    uint8_t pad_value = 0;        // bytes of a line beyond the width
    // Header fields written as given instead of derived (-1: derived).
    int xmax = -1;
    int ymax = -1;
};

// A palette of 256 distinct colours.
std::vector<uint8_t> pcx_test_palette();
// An image whose pixels cycle through many values, runs included.
PcxImage pcx_test_image(int width, int height);
std::vector<uint8_t> pcx_file(const PcxImage& image, const PcxOptions& options = {});

} // namespace drovane::test
