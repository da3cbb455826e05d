// Text rendering of test canvases, so a failing drawing test prints the picture it drew.
#include "support/canvas.h"

namespace drovane::test {

static const char kDigits[] = "0123456789ABCDEF";

std::vector<std::string> Canvas::rows() const
{
    std::vector<std::string> out;
    for (int y = 0; y < height; y++) {
        std::string row;
        for (int x = 0; x < width; x++) {
            const uint8_t v = get(x, y);
            // Values from 16 up all become '#', which from_rows() reads as 0, so only pixels of 0
            // to 15 survive a round trip.
            row.push_back(v == 0 ? '.' : v < 16 ? kDigits[v] : '#');
        }
        out.push_back(row);
    }
    return out;
}

Canvas Canvas::from_rows(const std::vector<std::string>& rows)
{
    const int h = static_cast<int>(rows.size());
    // The first row sets the width: longer rows are cut to it, and shorter ones keep the canvas's
    // 0 fill at their end.
    const int w = h > 0 ? static_cast<int>(rows[0].size()) : 0;
    Canvas c(w, h);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w && x < static_cast<int>(rows[y].size()); x++) {
            const char ch = rows[y][x];
            uint8_t v = 0;
            if (ch >= '1' && ch <= '9') {
                v = static_cast<uint8_t>(ch - '0');
            } else if (ch >= 'A' && ch <= 'F') {
                // 'C' gives 67 - 65 + 10 = 12; lower-case letters match neither range and stay 0.
                v = static_cast<uint8_t>(ch - 'A' + 10);
            }
            *c.at(x, y) = v;
        }
    }
    return c;
}

} // namespace drovane::test
