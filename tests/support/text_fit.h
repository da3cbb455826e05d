// Whether a screen's text stays in its panels: the pixels of the text colours inside a scanned area of a
// window's buffer that lie outside every panel a screen lets its text use.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace drovane::test {

struct TextBox {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// The stray text pixels found: how many, and the box around them (empty when none).
struct StrayText {
    int count = 0;
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    std::string describe() const
    {
        char text[96];
        std::snprintf(text, sizeof(text), "%d text pixels outside the panels, within (%d, %d)-(%d, %d)", count, left,
                      top, right, bottom);
        return count == 0 ? std::string("none") : std::string(text);
    }
};

// Scans `area` of a buffer `pitch` pixels wide for pixels of any of `colors` that no box holds.
inline StrayText text_outside(const unsigned char* buf, int pitch, const TextBox& area, const std::vector<int>& colors,
                              const std::vector<TextBox>& boxes)
{
    StrayText stray;
    for (int y = area.y; y < area.y + area.h; y++) {
        for (int x = area.x; x < area.x + area.w; x++) {
            int pixel = buf[y * pitch + x];
            if (std::find(colors.begin(), colors.end(), pixel) == colors.end()) {
                continue;
            }
            if (std::any_of(boxes.begin(), boxes.end(), [&](const TextBox& b) { return b.holds(x, y); })) {
                continue;
            }
            if (stray.count == 0) {
                stray.left = stray.right = x;
                stray.top = stray.bottom = y;
            }
            stray.count++;
            stray.left = std::min(stray.left, x);
            stray.right = std::max(stray.right, x);
            stray.top = std::min(stray.top, y);
            stray.bottom = std::max(stray.bottom, y);
        }
    }
    return stray;
}

} // namespace drovane::test
