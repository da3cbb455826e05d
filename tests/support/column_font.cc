/*
 * Supplies the callbacks of a synthetic font whose metrics sit in file-level variables, because
 * the callbacks are plain functions with no object to read from. The constructor sets them before
 * it registers and selects the font, so a later ColumnFont changes the metrics of an earlier one.
 */
#include "support/column_font.h"

#include <cstring>

#include "plib/vxw/text.h"

namespace drovane::test {

namespace {

int char_width = 5;
int spacing = 1;
int height = 10;
int previous_font = -1;

void font(int) {}

int text_width_of(const char* s)
{
    int n = static_cast<int>(std::strlen(s));
    // Spacing goes between characters only: 3 characters of width 5 and spacing 1 take 17 columns.
    return n == 0 ? 0 : n * char_width + (n - 1) * spacing;
}

void draw(unsigned char* buf, const char* s, int limit, int pitch, int flags)
{
    int width = text_width_of(s);
    if (flags & TEXT_SHADOW) {
        width++;
    }
    width = width < limit ? width : limit;
    for (int y = 0; y < height - 1; y++) {
        for (int x = 0; x < width; x++) {
            // Column 249 gets 250 and column 250 starts again at 1, so a drawn pixel is never 0.
            buf[y * pitch + x] = static_cast<unsigned char>(1 + x % 250);
        }
    }
}

int font_height()
{
    return height;
}

int width_of_char(int)
{
    return char_width;
}

int font_spacing()
{
    return spacing;
}

int font_max()
{
    return char_width;
}

} // namespace

ColumnFont::ColumnFont(int w, int s, int h, int font_num) : font_num_(font_num)
{
    char_width = w;
    spacing = s;
    height = h;
    FontMgr mgr{font_num, font_num, font, draw, font_height, text_width_of, width_of_char, text_width_of,
                font_spacing, text_width_of, font_max};
    text_add_manager(&mgr);
    previous_font = text_curr();
    text_font(font_num);
}

ColumnFont::~ColumnFont()
{
    if (previous_font != -1) {
        // Selects the earlier font first, so the current font is not the one being removed.
        text_font(previous_font);
    }
    text_remove_manager(font_num_);
}

} // namespace drovane::test
