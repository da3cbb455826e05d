// Text output of the managed windows: attributes, printing at the text position, word wrap and justified lines.
#include <cstring>

#include "int/memdbg.h"
#include "int/window_local.h"
#include "plib/color/color.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// One set of text attributes serves all the managed windows; only the text position and scale
// belong to a window. This is the font last given to windowSetFont, which can differ from the text
// library's own current font while windowPrintFont is at work.
int currentFont = 100;
// Colour components run from 0 to 31, five bits each, as colorIndex packs them.
int currentTextColorR = 0;
int currentTextColorG = 0;
int currentTextColorB = 0;
int currentHighlightColorR = 0;
int currentHighlightColorG = 0;
int currentHighlightColorB = 0;
int currentTextFlags = 0x2010000;

// Packs three 5-bit components into a 15-bit table index: red 31, green 0, blue 1 gives 31 * 1024
// + 1 = 31745. A component above 31 would spill into its neighbour; windowColorComponent keeps
// them in range.
int colorIndex(int r, int g, int b)
{
    return colorTable[(r << 10) | (g << 5) | b];
}

// The colour forms the low part of a flags word; callers OR the drawing flags onto it.
int textColorWord()
{
    return colorIndex(currentTextColorR, currentTextColorG, currentTextColorB);
}

// Only the space counts as a place to wrap; tabs are treated like letters.
bool isBlank(char c)
{
    return c == ' ';
}

// One line, justified in the box of width box_width at x, clipped to the window.
void printLine(int win, const char* text, int length, int box_width, int x, int row, int flags, int justification)
{
    unsigned char* window_buf = win_get_buf(win);
    int window_width = win_width(win);
    int window_height = win_height(win);
    if (window_buf == nullptr || text == nullptr || length <= 0) {
        return;
    }
    char line[256];
    // The line buffer holds 255 characters and the terminator; the rest of a longer line is not
    // drawn.
    int n = length > 255 ? 255 : length;
    std::memcpy(line, text, static_cast<size_t>(n));
    line[n] = '\0';

    int w = text_width(line);
    int h = text_height();
    if (w <= 0 || h <= 0) {
        return;
    }
    // The shadow needs one more column and one more row than the plain text.
    if (flags & TEXT_SHADOW) {
        w++;
        h++;
    }
    // The text is drawn into a zeroed buffer of its own first, so that cutting it to the box and
    // the window is a matter of choosing columns and rows. w stays its pitch even when fewer
    // columns are copied.
    unsigned char* drawn = static_cast<unsigned char*>(
        mycalloc(static_cast<size_t>(w), static_cast<size_t>(h), __FILE__, __LINE__));
    text_to_buf(drawn, line, w, w, flags);

    int src_x = 0;
    int cols = w;
    int dst_x = x;
    // 1 aligns to the right edge: in a box of 100 at x 10, text 60 wide starts at 50. Text 130
    // wide loses its first 30 columns, so its end stays visible.
    if (justification == 1) {
        if (box_width < w) {
            src_x = w - box_width;
            cols = box_width;
        } else {
            dst_x = x + box_width - w;
        }
    } else if (justification == 2) {
        if (box_width < w) {
            src_x = (w - box_width) / 2;
            cols = box_width;
        } else {
            dst_x = x + (box_width - w) / 2;
        }
    } else {
        cols = w < box_width ? w : box_width;
    }

    // The bottom is cut while row still holds the caller's value; the top cut then takes off the
    // rows above 0. With row -3 and a height of 12, drawing starts at source row 3 and 9 rows
    // remain.
    if (row + h > window_height) {
        h = window_height - row;
    }
    int src_y = 0;
    int dst_y = row;
    if (dst_y < 0) {
        src_y = -dst_y;
        h += dst_y;
        dst_y = 0;
    }
    if (dst_x < 0) {
        // dst_x is negative here, so this moves the source to the right by the columns that fall
        // outside the window.
        src_x -= dst_x;
        cols += dst_x;
        dst_x = 0;
    }
    if (dst_x + cols > window_width) {
        cols = window_width - dst_x;
    }
    // Text wholly outside the window leaves a zero or negative size, and no pointer is formed from
    // it.
    if (h > 0 && cols > 0) {
        unsigned char* src = drawn + src_y * w + src_x;
        unsigned char* dst = window_buf + dst_y * window_width + dst_x;
        if (flags & TEXT_NO_FILL) {
            trans_buf_to_buf(src, cols, h, w, dst, window_width);
        } else {
            buf_to_buf(src, cols, h, w, dst, window_width);
        }
    }
    myfree(drawn, __FILE__, __LINE__);
}

} // namespace

// Sets black text and black highlight with the default flags; the font is left as it is.
void windowInitTextAttributes()
{
    currentTextColorR = 0;
    currentTextColorG = 0;
    currentTextColorB = 0;
    currentHighlightColorR = 0;
    currentHighlightColorG = 0;
    currentHighlightColorB = 0;
    currentTextFlags = 0x2010000;
}

int windowGetFont()
{
    return currentFont;
}

int windowSetFont(int font)
{
    currentFont = font;
    text_font(font);
    return 1;
}

// Unlike the initial state the text becomes full white; highlight colour and font are not touched.
void windowResetTextAttributes()
{
    currentTextColorR = 31;
    currentTextColorG = 31;
    currentTextColorB = 31;
    currentTextFlags = 0x2010000;
}

int windowGetTextFlags()
{
    return currentTextFlags;
}

int windowSetTextFlags(int flags)
{
    currentTextFlags = flags;
    return 1;
}

int windowColorComponent(float fraction)
{
    float value = fraction * 31.0f;
    // Written as a negated comparison so that a NaN also gives 0. Otherwise the value is cut down,
    // 0.5 becoming 15, and anything from 1.0 up gives 31.
    if (!(value > 0.0f)) {
        return 0;
    }
    return value >= 31.0f ? 31 : static_cast<int>(value);
}

int windowGetTextColor()
{
    return textColorWord();
}

int windowGetHighlightColor()
{
    return colorIndex(currentHighlightColorR, currentHighlightColorG, currentHighlightColorB);
}

int windowSetTextColor(float r, float g, float b)
{
    currentTextColorR = windowColorComponent(r);
    currentTextColorG = windowColorComponent(g);
    currentTextColorB = windowColorComponent(b);
    return 1;
}

int windowSetHighlightColor(float r, float g, float b)
{
    currentHighlightColorR = windowColorComponent(r);
    currentHighlightColorG = windowColorComponent(g);
    currentHighlightColorB = windowColorComponent(b);
    return 1;
}

// The position is stored already scaled, so the output calls use it as it is. At a scale of 2,
// (10, 20) is kept as (20, 40).
int windowGotoXY(int x, int y)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    mw->textX = static_cast<int>(static_cast<float>(x) * mw->scaleX);
    mw->textY = static_cast<int>(static_cast<float>(y) * mw->scaleY);
    return 1;
}

// Prints at the stored position and does not advance it; a second call draws over the same place
// unless windowGotoXY comes between.
int windowOutput(const char* text)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr || text == nullptr) {
        return 0;
    }
    win_print(mw->windowId, text, 0, mw->textX, mw->textY, textColorWord() | currentTextFlags);
    return 1;
}

// Only the position is scaled, not the width. The colour and flags come wholly from the caller,
// and the current attributes are not used.
int windowPrint(const char* text, int width, int x, int y, int flags)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr || text == nullptr) {
        return 0;
    }
    x = static_cast<int>(static_cast<float>(x) * mw->scaleX);
    y = static_cast<int>(static_cast<float>(y) * mw->scaleY);
    win_print(mw->windowId, text, width, x, y, flags);
    return 1;
}

int windowPrintFont(const char* text, int width, int x, int y, int flags, int font)
{
    // The caller's font is put back whether or not the print succeeded, and currentFont is never
    // changed.
    int old_font = text_curr();
    text_font(font);
    int result = windowPrint(text, width, x, y, flags);
    text_font(old_font);
    return result;
}

int windowPrintRect(const char* text, int width, int justification)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    if (text == nullptr) {
        return 1;
    }
    // The width is scaled here because textX and textY already are. The height given is that of
    // the whole window, counted from textY, so printLine still has to clip at the bottom edge.
    int box_width = static_cast<int>(static_cast<float>(width) * mw->scaleX);
    windowWrapLineWithSpacing(mw->windowId, text, box_width, mw->height, mw->textX, mw->textY,
                              textColorWord() | TEXT_NO_FILL, justification, 0);
    return 1;
}

// Takes window coordinates as they are, with no scaling, and the current text colour without
// currentTextFlags.
int windowFormatMessage(const char* text, int x, int y, int width, int height, int justification)
{
    return windowFormatMessageColor(text, x, y, width, height, justification, textColorWord() | TEXT_NO_FILL);
}

int windowFormatMessageColor(const char* text, int x, int y, int width, int height, int justification, int flags)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    if (text != nullptr) {
        windowWrapLineWithSpacing(mw->windowId, text, width, height, x, y, flags, justification, 0);
    }
    return 1;
}

// Returns separately allocated lines, to be released with windowFreeWordList and the count given
// here. Empty text gives null and a count of 0. start_width is the space already taken on the
// first line; later lines start from 0.
char** windowWordWrap(const char* text, int width, int start_width, int* count)
{
    int n = 0;
    char** lines = nullptr;
    if (text == nullptr) {
        if (count != nullptr) {
            *count = 0;
        }
        return nullptr;
    }
    auto add_line = [&](const char* from, const char* to) {
        lines = static_cast<char**>(myrealloc(lines, sizeof(char*) * static_cast<size_t>(n + 1), __FILE__, __LINE__));
        size_t length = static_cast<size_t>(to - from);
        char* line = static_cast<char*>(mymalloc(length + 1, __FILE__, __LINE__));
        std::memcpy(line, from, length);
        line[length] = '\0';
        lines[n++] = line;
    };

    const char* line_start = text;
    const char* p = text;
    long long acc = start_width;
    while (true) {
        if (*p == '\0') {
            if (p > line_start) {
                add_line(line_start, p);
            }
            break;
        }
        // acc includes the character at p when it is compared; the spacing is added only after the
        // character has been accepted. A newline ends the line whether or not it fits.
        acc += text_char_width(static_cast<unsigned char>(*p));
        if (*p != '\n' && acc <= width) {
            acc += text_spacing();
            p++;
            continue;
        }

        const char* brk = p;
        if (*p != '\n') {
            const char* q = p;
            // Steps back from the character that did not fit until the width is within the box,
            // then on to the blank before that word. With characters 10 wide, no spacing and a box
            // of 80, "hello world" overflows at the r, steps back to the o of "world" and breaks
            // at the blank, giving "hello" and "world".
            while (acc > width && q > line_start) {
                acc -= text_char_width(static_cast<unsigned char>(*q));
                q--;
            }
            brk = q;
            if (*brk != '\n' && !isBlank(*brk) && brk != line_start) {
                const char* r = brk - 1;
                while (r > line_start && !isBlank(*r)) {
                    r--;
                }
                brk = r > line_start ? r : line_start;
            }
            if (brk == line_start && *brk != '\n' && !isBlank(*brk)) {
                // The first word is wider than the box: split it where it stops fitting, keeping at least one
                // character, or the same line would be broken at the same place for ever.
                brk = acc <= width ? q + 1 : line_start + 1;
            }
        }
        add_line(line_start, brk);
        p = brk;
        // One newline is consumed per break, so two in a row give an empty line between. The
        // blanks that follow are dropped, and the next line starts at a visible character.
        if (*p == '\n') {
            p++;
        }
        while (isBlank(*p)) {
            p++;
        }
        line_start = p;
        acc = 0;
    }
    if (count != nullptr) {
        *count = n;
    }
    return lines;
}

void windowFreeWordList(char** lines, int count)
{
    if (lines == nullptr) {
        return;
    }
    for (int i = 0; i < count; i++) {
        myfree(lines[i], __FILE__, __LINE__);
    }
    myfree(lines, __FILE__, __LINE__);
}

void windowWrapLineWithSpacing(int win, const char* text, int width, int height, int x, int y, int flags,
                               int justification, int spacing)
{
    if (text == nullptr) {
        return;
    }
    int count = 0;
    char** lines = windowWordWrap(text, width, 0, &count);
    int font_height = text_height();
    for (int i = 0; i < count; i++) {
        // Computed in 64 bits, since many lines or a large spacing could overflow an int; the test
        // below keeps the cast back in range.
        long long row = static_cast<long long>(y) + static_cast<long long>(i) * (spacing + font_height);
        // Only lines that fit whole are drawn: with y 10, height 30 and a font 12 high, the rows
        // 10 and 22 are printed, while 34 would end at 46, past 40.
        if (static_cast<long long>(y) + height >= row + font_height && row <= 0x7FFFFFFF) {
            printLine(win, lines[i], static_cast<int>(std::strlen(lines[i])), width, x, static_cast<int>(row),
                      flags, justification);
        }
    }
    windowFreeWordList(lines, count);
}

void windowWrapLine(int win, const char* text, int width, int height, int x, int y, int flags, int justification)
{
    windowWrapLineWithSpacing(win, text, width, height, x, y, flags, justification, 0);
}

void windowPrintBuf(int win, const char* text, int length, int width, int bottom, int x, int y, int flags,
                    int justification)
{
    if (text == nullptr || length <= 0) {
        return;
    }
    // bottom is a window row, not a height; a line that would cross it is left out whole.
    if (y + text_height() > bottom) {
        return;
    }
    // The text may end before length or have no terminator within it; strnlen never reads past
    // length.
    int available = static_cast<int>(strnlen(text, static_cast<size_t>(length)));
    printLine(win, text, available, width, x, y, flags, justification);
}

} // namespace drovane
