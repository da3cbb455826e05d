// Reading a message box's lines back from its window: the box centres each line in font 101, so a line is
// found by its rows alone.
#pragma once

#include <vector>

#include "plib/vxw/text.h"
#include "plib/vxw/win.h"

namespace drovane::test {

// Whether the box window shows `text` as one of its centred lines in the palette index `color`: on some row,
// the text's cell holds that colour exactly where the text has ink, so a longer or different text fails.
inline bool box_shows(int window, const char* text, int color)
{
    const unsigned char* buffer = win_get_buf(window);
    int width = win_width(window);
    int height = win_height(window);
    int old_font = text_curr();
    text_font(101);
    int text_w = text_width(text);
    int text_h = text_height();
    std::vector<unsigned char> ink(static_cast<size_t>(text_w > 0 ? text_w : 1) * (text_h > 0 ? text_h : 1), 0);
    if (text_w > 0) {
        text_to_buf(ink.data(), text, text_w, text_w, 1);
    }
    text_font(old_font);
    if (buffer == nullptr || text_w <= 0 || text_w > width) {
        return false;
    }
    int x = (width - text_w) / 2;
    for (int y = 0; y + text_h <= height; y++) {
        bool same = true;
        for (int row = 0; same && row < text_h; row++) {
            for (int column = -1; same && column <= text_w; column++) {
                // One column either side: a longer text would colour them.
                bool want = column >= 0 && column < text_w && ink[static_cast<size_t>(row) * text_w + column] != 0;
                int at = x + column;
                bool have = at >= 0 && at < width && buffer[(y + row) * width + at] == color;
                same = want == have;
            }
        }
        if (same) {
            return true;
        }
    }
    return false;
}

} // namespace drovane::test
