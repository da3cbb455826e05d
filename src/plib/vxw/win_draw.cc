// Drawing on a window's buffer by window identifier, and the scheme colours of the window furniture.
// Coordinates come from callers (and scripts), so every operation keeps to the window's buffer.
#include "plib/vxw/win.h"
#include "plib/vxw/win_internal.h"

namespace drovane {

// A second copy of the starting values, from which win_no_texture restores the changeable table
// below.
static constexpr int default_wcolor[6] = {0x294A, 0x3DEF, 0x2108, 0x5294, 0x7FEB, 0x7C00};

int VXW_wcolor[6] = {0x294A, 0x3DEF, 0x2108, 0x5294, 0x7FEB, 0x7C00};

int VXW_resolve_color(int color)
{
    // With bits 8 to 15 clear, the value already is a palette index.
    if ((color & 0xFF00) == 0) {
        return color;
    }
    int n = color & 0xFF;
    // No texture is ever loaded, so the background value is scheme colour 1.
    if (n == 0) {
        n = 1;
    }
    // Values beyond the six scheme colours come back unchanged; win_fill then rejects them as
    // larger than 255.
    if (n > 6) {
        return color;
    }
    // The scheme colour is a 15-bit index into colorTable. For 0x2000104 the fourth entry, 0x5294,
    // is looked up and its palette index takes the low 16 bits, while 0x2000000 stays.
    return (color & ~0xFFFF) | colorTable[VXW_wcolor[n - 1] & 0x7FFF];
}

// Window 0 has no buffer, so drawing on it is skipped just like drawing on an unknown identifier.
static Window* drawable(int id)
{
    Window* w = VXW_find(id);
    return w != nullptr && w->buf != nullptr ? w : nullptr;
}

static bool inside(const Window* w, int x, int y)
{
    return x >= 0 && y >= 0 && x < w->width && y < w->height;
}

void win_fill(int id, int x, int y, int width, int height, int color)
{
    Window* w = drawable(id);
    if (w == nullptr) {
        return;
    }
    int c = VXW_resolve_color(color);
    if (c < 0 || c > 255) {
        return;
    }
    // The edges are long long so that x + width cannot overflow. With x -5 and width 20, columns 0
    // to 14 are filled. A size of zero or less ends at the test below.
    long long left = x < 0 ? 0 : x;
    long long top = y < 0 ? 0 : y;
    long long right = static_cast<long long>(x) + width;
    long long bottom = static_cast<long long>(y) + height;
    if (right > w->width) {
        right = w->width;
    }
    if (bottom > w->height) {
        bottom = w->height;
    }
    if (right <= left || bottom <= top) {
        return;
    }
    buf_fill(w->buf + top * w->width + left, static_cast<int>(right - left), static_cast<int>(bottom - top),
             w->width, c);
}

void win_line(int id, int x1, int y1, int x2, int y2, int color)
{
    Window* w = drawable(id);
    // A line is skipped, not clipped, when an end lies outside. With both ends inside the
    // rectangle, everything between them is inside too.
    if (w == nullptr || !inside(w, x1, y1) || !inside(w, x2, y2)) {
        return;
    }
    draw_line(w->buf, w->width, x1, y1, x2, y2, VXW_resolve_color(color));
}

void win_box(int id, int x1, int y1, int x2, int y2, int color)
{
    Window* w = drawable(id);
    if (w == nullptr || !inside(w, x1, y1) || !inside(w, x2, y2)) {
        return;
    }
    // The corners may come in either order; they are sorted before drawing.
    int left = x1 < x2 ? x1 : x2;
    int right = x1 < x2 ? x2 : x1;
    int top = y1 < y2 ? y1 : y2;
    int bottom = y1 < y2 ? y2 : y1;
    draw_box(w->buf, w->width, left, top, right, bottom, VXW_resolve_color(color));
}

void win_shaded_box(int id, int left, int top, int right, int bottom, int ul_color, int lr_color)
{
    Window* w = drawable(id);
    if (w == nullptr || !inside(w, left, top) || !inside(w, right, bottom)) {
        return;
    }
    draw_shaded_box(w->buf, w->width, left, top, right, bottom, VXW_resolve_color(ul_color),
                    VXW_resolve_color(lr_color));
}

void win_border(int id)
{
    Window* w = drawable(id);
    // The bands and bevels need 11 pixels each way.
    if (w == nullptr || w->width < 11 || w->height < 11) {
        return;
    }
    int width = w->width;
    int height = w->height;
    unsigned char* buf = w->buf;

    // Four bands, 5 pixels wide. The top and bottom ones leave out the corners, which the side
    // bands cover, so no pixel is lightened twice. The box and bevels are drawn over them
    // afterwards.
    lighten_buf(buf + 5, width - 10, 5, width);
    lighten_buf(buf, 5, height, width);
    lighten_buf(buf + width - 5, 5, height, width);
    lighten_buf(buf + (height - 5) * width + 5, width - 10, 5, width);

    draw_box(buf, width, 0, 0, width - 1, height - 1, colorTable[0]);
    draw_shaded_box(buf, width, 1, 1, width - 2, height - 2, VXW_resolve_color(0x102), VXW_resolve_color(0x103));
    draw_shaded_box(buf, width, 5, 5, width - 6, height - 6, VXW_resolve_color(0x103), VXW_resolve_color(0x102));
}

// The low 16 bits of flags are the colour, the higher ones options. Width 0 means the text's own
// width.
void win_print(int id, const char* text, int width, int x, int y, int flags)
{
    Window* w = drawable(id);
    if (w == nullptr || text == nullptr) {
        return;
    }
    if (width == 0) {
        width = (flags & 0x40000) != 0 ? text_mono_width(text) : text_width(text);
    }
    if (x < 0 || y < 0 || width <= 0 || x >= w->width) {
        return;
    }
    // In a window 100 wide, a text of 50 at x 60 is dropped, or cut to 40 when the 0x4000000 bit
    // is set. The height is never cut: the whole line must fit.
    if (width > w->width - x) {
        if ((flags & 0x4000000) == 0) {
            return;
        }
        width = w->width - x;
    }
    int th = text_height();
    if (th > w->height - y) {
        return;
    }
    // The drop shadow lies one pixel right of and below the text: it needs that room in the buffer.
    int limit = width;
    if ((flags & TEXT_SHADOW) != 0) {
        if (th >= w->height - y) {
            return;
        }
        // Only the text gives up the shadow's column; the background fill keeps the full width. A
        // width of 40 at x 60 in a window 100 wide leaves 39 for the text.
        if (limit > w->width - x - 1) {
            limit = w->width - x - 1;
        }
    }

    unsigned char* dst = w->buf + y * w->width + x;
    if ((flags & 0x2000000) == 0) {
        buf_fill(dst, width, th, w->width, w->color);
    }
    // Only the colour part is resolved, so the option bits reach text_to_buf unchanged.
    if ((flags & 0xFF00) != 0) {
        flags = (flags & ~0xFFFF) | (VXW_resolve_color(flags & 0xFFFF) & 0xFFFF);
    }
    text_to_buf(dst, text, limit, w->width, flags);

    if ((flags & 0x1000000) != 0 && (w->flags & WIN_HIDDEN) == 0) {
        // The refresh takes screen coordinates, so the window's position is added.
        Rect r{w->rect.left + x, w->rect.top + y, w->rect.left + x + width, w->rect.top + y + th};
        VXW_win_refresh(w, &r, nullptr);
    }
}

void win_text(int id, char** lines, int count, int width, int x, int y, int flags)
{
    Window* w = drawable(id);
    if (w == nullptr || lines == nullptr) {
        return;
    }
    int th = text_height();
    for (int i = 0; i < count; i++, y += th) {
        const char* line = lines[i];
        if (line != nullptr && line[0] != '\0') {
            win_print(id, line, width, x, y, flags);
        } else if (width != 0) {
            // An empty or null line becomes a two-row separator: at y 26 with text 10 high, rows
            // 31 and 32. Width 0 gives it no extent, so the line stays blank.
            win_line(id, x, y + th / 2, x + width - 1, y + th / 2, 0x103);
            win_line(id, x, y + th / 2 + 1, x + width - 1, y + th / 2 + 1, 0x102);
        }
    }
}

void win_no_texture()
{
    if (!VXW_win_init_flag) {
        return;
    }
    // Changes only the table: pixels already drawn hold palette indices and keep their colours
    // until they are drawn again.
    for (int i = 0; i < 6; i++) {
        VXW_wcolor[i] = default_wcolor[i];
    }
}

} // namespace drovane
