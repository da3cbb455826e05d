// A font manager for layout tests: every character is a block of one width, and each drawn column holds its
// own number (1, 2, 3, ...) so a test can tell which columns of a line reached a buffer. The last row of the
// font is left 0, to tell opaque copies from transparent ones.
#pragma once

namespace drovane::test {

constexpr int COLUMN_FONT = 200;

struct ColumnFont {
    // Registers the manager for font COLUMN_FONT (or the number given) and selects it; removes it again on
    // destruction.
    ColumnFont(int char_width, int spacing, int height, int font_num = COLUMN_FONT);
    ~ColumnFont();
    ColumnFont(const ColumnFont&) = delete;
    ColumnFont& operator=(const ColumnFont&) = delete;

private:
    int font_num_;
};

} // namespace drovane::test
