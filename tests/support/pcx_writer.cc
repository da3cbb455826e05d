/*
 * Builds indexed test images and turns them into PCX bytes in memory. An image goes through a
 * 128-byte header, then its rows, each padded to the line length and run-length encoded on its
 * own, then a marker and the palette. The options are written without being checked against the
 * image, so a header can be made to disagree with the data that follows it.
 */
#include "support/pcx_writer.h"

#include <cstddef>

#include "support/bytes.h"

namespace drovane::test {

namespace {

// Runs of up to 63 equal bytes; a lone byte below 0xC0 stands for itself.
void encode_line(std::vector<uint8_t>& out, const std::vector<uint8_t>& line)
{
    size_t i = 0;
    while (i < line.size()) {
        uint8_t value = line[i];
        size_t run = 1;
        // The count has to fit the low six bits of the marker byte: 100 bytes of 7 become FF 07
        // (63) and E5 07 (37).
        while (i + run < line.size() && line[i + run] == value && run < 63) {
            run++;
        }
        // A lone value from 0xC0 up would read as a marker, so it takes two bytes: 0xC8 is written
        // as C1 C8.
        if (run == 1 && value < 0xC0) {
            out.push_back(value);
        } else {
            out.push_back(static_cast<uint8_t>(0xC0 | run));
            out.push_back(value);
        }
        i += run;
    }
}

} // namespace

std::vector<uint8_t> pcx_test_palette()
{
    std::vector<uint8_t> palette(768);
    // Red is the index itself, which keeps all entries distinct; entry 100 is 100, 188, 155.
    for (int i = 0; i < 256; i++) {
        palette[i * 3] = static_cast<uint8_t>(i);
        palette[i * 3 + 1] = static_cast<uint8_t>((i * 7) & 0xFF);
        palette[i * 3 + 2] = static_cast<uint8_t>(255 - i);
    }
    return palette;
}

PcxImage pcx_test_image(int width, int height)
{
    PcxImage image;
    image.width = width;
    image.height = height;
    image.palette = pcx_test_palette();
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Column 12 of row 3 gets 12 / 5 * 37 + 3 * 11 = 107.
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // Runs of 5 along the row, values up to 255 so the run marker range is used too.
            image.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((x / 5 * 37 + y * 11) & 0xFF);
        }
    }
    return image;
}

std::vector<uint8_t> pcx_file(const PcxImage& image, const PcxOptions& options)
{
    // Rounds up to even: width 5 gives 6, width 8 stays 8.
    int bpl = options.bytes_per_line > 0 ? options.bytes_per_line : (image.width + 1) & ~1;
    std::vector<uint8_t> out;
    out.push_back(10);
    out.push_back(static_cast<uint8_t>(options.version));
    out.push_back(1);
    out.push_back(8);
    put_le16(out, options.xmin);
    put_le16(out, options.ymin);
    // The maxima are inclusive: 320 pixels from xmin 0 end at 319.
    put_le16(out, options.xmax >= 0 ? options.xmax : options.xmin + image.width - 1);
    put_le16(out, options.ymax >= 0 ? options.ymax : options.ymin + image.height - 1);
    put_le16(out, 72);
    put_le16(out, 72);
    // The header's 48-byte palette stays zero; the 256 colours go at the end of the file.
    out.resize(out.size() + 48, 0);
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(options.planes));
    put_le16(out, bpl);
    put_le16(out, 1);
    put_le16(out, 0);
    put_le16(out, 0);
    out.resize(128, 0);

    std::vector<uint8_t> line;
    for (int y = 0; y < image.height; y++) {
        // Every plane repeats the same pixels as a separately encoded line.
        for (int plane = 0; plane < options.planes; plane++) {
            line.assign(static_cast<size_t>(bpl), options.pad_value);
            // A line length below the width cuts the row short instead of writing past the line.
            for (int x = 0; x < image.width && x < bpl; x++) {
                line[x] = image.pixels[static_cast<size_t>(y) * image.width + x];
            }
            encode_line(out, line);
        }
    }
    if (options.with_palette) {
        out.push_back(options.palette_marker);
        std::vector<uint8_t> palette = image.palette;
        // Exactly 768 bytes, so the marker sits 769 bytes before the end whatever size the image's
        // palette has.
        palette.resize(768, 0);
        out.insert(out.end(), palette.begin(), palette.end());
    }
    return out;
}

} // namespace drovane::test
