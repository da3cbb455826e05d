// Pictures for the script library's windows: a titled picture for the image displays and a framed 3 x 3 tile
// sheet for window frames, both 8-bit PCX with their own palettes (mapped onto the game palette on loading).
#include <string>

#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/pcx_writer.h"

namespace drovane::sample {

namespace {

// Palette entries of the pictures, 8-bit red, green, blue.
constexpr uint8_t kBack = 1;
constexpr uint8_t kInk = 2;
constexpr uint8_t kEdge = 3;
constexpr uint8_t kCorner = 4;

std::vector<uint8_t> palette()
{
    std::vector<uint8_t> p(768, 0);
    auto set = [&](int entry, int r, int g, int b) {
        p[entry * 3] = static_cast<uint8_t>(r);
        p[entry * 3 + 1] = static_cast<uint8_t>(g);
        p[entry * 3 + 2] = static_cast<uint8_t>(b);
    };
    set(kBack, 24, 40, 72);
    set(kInk, 240, 232, 200);
    set(kEdge, 200, 120, 40);
    set(kCorner, 250, 200, 80);
    return p;
}

test::PcxImage image_of(const Picture& picture)
{
    test::PcxImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.pixels = picture.pixels;
    image.palette = palette();
    return image;
}

} // namespace

void sample_add_scriptlib(SampleSet& set)
{
    // An odd width, so the lines carry a padding byte.
    Picture title(201, 100, kBack);
    title.fill_rect(0, 0, 201, 3, kEdge);
    title.fill_rect(0, 97, 201, 3, kEdge);
    int width = Picture::text_width("SCRIPT IMAGE", 2);
    title.text((201 - width) / 2, 45, "SCRIPT IMAGE", 2, kInk);
    set.master.add("ART\\INTRFACE\\SCRIPT.PCX", test::pcx_file(image_of(title)), test::MemberForm::Lzss);

    // Nine 8 x 8 tiles: corners, edges and a plain centre.
    Picture frame(24, 24, kBack);
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            if (r == 1 && c == 1) {
                continue;
            }
            bool corner = r != 1 && c != 1;
            frame.fill_rect(c * 8, r * 8, 8, 8, corner ? kCorner : kBack);
            if (!corner) {
                // The edge line on the outer side of the tile.
                frame.fill_rect(c * 8 + (c == 2 ? 5 : 0), r * 8 + (r == 2 ? 5 : 0), c == 1 ? 8 : 3, r == 1 ? 8 : 3,
                                kEdge);
            }
        }
    }
    set.master.add("ART\\INTRFACE\\FRAME3X3.PCX", test::pcx_file(image_of(frame)), test::MemberForm::Lzss);
}

} // namespace drovane::sample
