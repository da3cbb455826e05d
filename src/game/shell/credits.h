// The credits and quotes screen.
#pragma once

namespace drovane {

// Scrolls the text file of "text\\<language>\\" up the screen over the first frame of the background art
// (-1: none) until its end or a key; the reversed style swaps the title and name fonts, as the quotes use.
void credits(const char* fileName, int backgroundFid, bool useReversedStyle);

// One scroll step of a width x height screen: the scroll buffer moves up one row and takes the line's row
// (width line_width, at x) as its bottom row (null: an empty row); then the window gets the background with
// the scroll buffer over it, colour 0 showing the background.
void credits_scroll_step(unsigned char* window, const unsigned char* background, unsigned char* scroll,
                         const unsigned char* line_row, int x, int line_width, int width, int height);

} // namespace drovane
