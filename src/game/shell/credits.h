// The credits and quotes screen.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace drovane {

// How a line shows, by its first character.
enum CreditsStyle {
    CREDITS_NAME,   // anything else: the whole line in the name font and colour
    CREDITS_TITLE,  // '@': the title font and colour
    CREDITS_GREY,   // '#': the name font in grey
};

struct CreditsLine {
    CreditsStyle style;
    std::string text;  // without its style character
};

// The lines of a credits or quotes file held in memory, in order, comment lines (';') left out. A line keeps
// at most 255 characters; the rest of a longer one is passed over.
std::vector<CreditsLine> credits_read_lines(const unsigned char* data, size_t size);

// Draws a line at x 0 of a buffer `width` pixels wide and as high as the taller of fonts 103 and 104, in the
// font and colour of its style (the reversed style swaps the title's and the names'); leaves the current font
// set. Returns the text's width, or -1 without drawing when the text is as wide as the buffer or wider.
int credits_draw_line(const CreditsLine& line, bool useReversedStyle, unsigned char* buffer, int width);

// Scrolls the text file of "text\\<language>\\" up the screen over the first frame of the background art
// (-1: none) until its end or a key; the reversed style swaps the title and name fonts, as the quotes use.
void credits(const char* fileName, int backgroundFid, bool useReversedStyle);

// One scroll step of a width x height screen: the scroll buffer moves up one row and takes the line's row
// (width line_width, at x) as its bottom row (null: an empty row); then the window gets the background with
// the scroll buffer over it, colour 0 showing the background.
void credits_scroll_step(unsigned char* window, const unsigned char* background, unsigned char* scroll,
                         const unsigned char* line_row, int x, int line_width, int width, int height);

} // namespace drovane
