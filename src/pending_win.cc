// pending: stand-ins for services of neighbouring modules that have not landed yet.
#include "pending_win.h"

#include <cstdlib>
#include <cstring>

namespace drovane {

// pending: rectangle lists.
rectdata* rect_malloc()
{
    return static_cast<rectdata*>(std::malloc(sizeof(rectdata)));
}

void rect_free(rectdata* node)
{
    std::free(node);
}

void VXW_rect_exit()
{
}

void rect_clip_list(rectdata** list, const Rect* r)
{
    rectdata** link = list;
    while (*link != nullptr) {
        rectdata* n = *link;
        Rect a = n->rect;
        if (a.left > r->right || a.top > r->bottom || a.right < r->left || a.bottom < r->top) {
            link = &n->next;
            continue;
        }
        rectdata* after = n->next;
        std::free(n);
        int band_top = a.top > r->top ? a.top : r->top;
        int band_bottom = a.bottom < r->bottom ? a.bottom : r->bottom;
        Rect pieces[4];
        int count = 0;
        if (a.top < r->top) {
            pieces[count++] = Rect{a.left, a.top, a.right, r->top - 1};
        }
        if (a.bottom > r->bottom) {
            pieces[count++] = Rect{a.left, r->bottom + 1, a.right, a.bottom};
        }
        if (a.left < r->left) {
            pieces[count++] = Rect{a.left, band_top, r->left - 1, band_bottom};
        }
        if (a.right > r->right) {
            pieces[count++] = Rect{r->right + 1, band_top, a.right, band_bottom};
        }
        for (int i = 0; i < count; i++) {
            rectdata* p = rect_malloc();
            p->rect = pieces[i];
            *link = p;
            link = &p->next;
        }
        *link = after;
    }
}

int rect_inside_bound(const Rect* a, const Rect* b, Rect* out)
{
    Rect ca = *a;
    *out = ca;
    if (b->right < ca.left || ca.right < b->left || b->bottom < ca.top || ca.bottom < b->top) {
        return -1;
    }
    out->left = ca.left > b->left ? ca.left : b->left;
    out->top = ca.top > b->top ? ca.top : b->top;
    out->right = ca.right < b->right ? ca.right : b->right;
    out->bottom = ca.bottom < b->bottom ? ca.bottom : b->bottom;
    return 0;
}

// pending: buffer drawing primitives.
void buf_to_buf(unsigned char* src, int width, int height, int src_pitch, unsigned char* dst, int dst_pitch)
{
    for (int y = 0; y < height; y++) {
        std::memcpy(dst + y * dst_pitch, src + y * src_pitch, width);
    }
}

void trans_buf_to_buf(unsigned char* src, int width, int height, int src_pitch, unsigned char* dst, int dst_pitch)
{
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            if (src[y * src_pitch + x] != 0) {
                dst[y * dst_pitch + x] = src[y * src_pitch + x];
            }
        }
    }
}

void buf_fill(unsigned char* buf, int width, int height, int pitch, int color)
{
    for (int y = 0; y < height; y++) {
        std::memset(buf + y * pitch, color & 0xFF, width);
    }
}

void buf_texture(unsigned char*, int, int, int, void*, int, int)
{
}

void lighten_buf(unsigned char* buf, int width, int height, int pitch)
{
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            buf[y * pitch + x] = static_cast<unsigned char>(buf[y * pitch + x] + 1);
        }
    }
}

void draw_line(unsigned char* buf, int pitch, int x1, int y1, int x2, int y2, int color)
{
    int steps = std::abs(x2 - x1) > std::abs(y2 - y1) ? std::abs(x2 - x1) : std::abs(y2 - y1);
    for (int i = 0; i <= steps; i++) {
        int x = steps == 0 ? x1 : x1 + (x2 - x1) * i / steps;
        int y = steps == 0 ? y1 : y1 + (y2 - y1) * i / steps;
        buf[y * pitch + x] = static_cast<unsigned char>(color);
    }
}

void draw_box(unsigned char* buf, int pitch, int left, int top, int right, int bottom, int color)
{
    draw_shaded_box(buf, pitch, left, top, right, bottom, color, color);
}

void draw_shaded_box(unsigned char* buf, int pitch, int left, int top, int right, int bottom, int ul_color,
                     int lr_color)
{
    draw_line(buf, pitch, left, top, right, top, ul_color);
    draw_line(buf, pitch, left, bottom, right, bottom, lr_color);
    draw_line(buf, pitch, left, top, left, bottom, ul_color);
    draw_line(buf, pitch, right, top, right, bottom, lr_color);
}

// pending: text layer. Every character is a 5 x 8 block in a 6-pixel cell.
static void pending_text_to_buf(unsigned char* buf, const char* text, int width, int pitch, int flags)
{
    int x = 0;
    for (const char* p = text; *p != '\0' && x + 5 <= width; p++, x += 6) {
        for (int y = 0; y < 8; y++) {
            std::memset(buf + y * pitch + x, flags & 0xFF, 5);
        }
    }
}
static int pending_text_height()
{
    return 8;
}
static int pending_text_width(const char* text)
{
    return 6 * static_cast<int>(std::strlen(text));
}
static int pending_text_mono_width(const char* text)
{
    return 8 * static_cast<int>(std::strlen(text));
}

void (*text_to_buf)(unsigned char*, const char*, int, int, int) = pending_text_to_buf;
int (*text_height)() = pending_text_height;
int (*text_width)(const char*) = pending_text_width;
int (*text_mono_width)(const char*) = pending_text_mono_width;

int VXW_text_init()
{
    return 0;
}

void VXW_text_exit()
{
}

// pending: video layer; the screen is a plain 640 x 480 array.
unsigned char pending_screen[640 * 480];

static void pending_show_rect(unsigned char* src, int src_pitch, int, int src_x, int src_y, int width, int height,
                              int dst_x, int dst_y)
{
    buf_to_buf(src + src_y * src_pitch + src_x, width, height, src_pitch, pending_screen + dst_y * 640 + dst_x, 640);
}

ScreenBlitFunc scr_blit = pending_show_rect;
Rect scr_size{0, 0, 639, 479};
char VXW95_title[256];
SDL_Window* gSdlWindow;

void VXW95_reset_mode()
{
}

void reset_mode()
{
}

int init_mode_640_480()
{
    scr_size = Rect{0, 0, 639, 479};
    scr_blit = pending_show_rect;
    return 0;
}

// pending: colour tables.
unsigned char colorTable[32768];

void colorInitIO(ColorOpenFunc, ColorReadFunc, ColorCloseFunc)
{
}

void colorRegisterAlloc(void* (*)(size_t), void* (*)(void*, size_t), void (*)(void*))
{
}

bool initColors()
{
    return true;
}

void colorsClose()
{
}

// pending: guarded memory and debug output.
void* mem_malloc(size_t size)
{
    return std::malloc(size);
}

void* mem_realloc(void* ptr, size_t size)
{
    return std::realloc(ptr, size);
}

void mem_free(void* ptr)
{
    std::free(ptr);
}

int VXW_debug_init()
{
    return 0;
}

// pending: archive database.
int db_total()
{
    return 1;
}

int db_init(const char*, const char*, const char*, int)
{
    return 0;
}

DB_FILE* db_fopen(const char*, const char*)
{
    return nullptr;
}

size_t db_fread(void*, size_t, size_t, DB_FILE*)
{
    return 0;
}

int db_fclose(DB_FILE*)
{
    return -1;
}

// pending: input layer and mouse.
static int mouse_x;
static int mouse_y;
static int mouse_bits;
static bool mouse_shown;
static int cursor_width = 8;
static int cursor_height = 8;
static int show_count;
static int queue[40];
static int queue_len;

void pending_mouse_set(int x, int y, int buttons)
{
    mouse_x = x;
    mouse_y = y;
    mouse_bits = buttons;
}

void pending_mouse_set_cursor(bool shown, int width, int height)
{
    mouse_shown = shown;
    cursor_width = width;
    cursor_height = height;
}

int pending_mouse_show_count()
{
    return show_count;
}

int pending_input_pop()
{
    if (queue_len == 0) {
        return -1;
    }
    int code = queue[0];
    std::memmove(queue, queue + 1, sizeof(int) * (queue_len - 1));
    queue_len--;
    return code;
}

int VXW_input_init(int)
{
    queue_len = 0;
    return 0;
}

void VXW_input_exit()
{
}

void VXW_add_input_buffer(int code)
{
    if (code != -1 && queue_len < 40) {
        queue[queue_len++] = code;
    }
}

void VXW_do_bk_process()
{
}

void mouse_info()
{
}

int mouse_get_buttons()
{
    return mouse_bits;
}

bool mouse_click_in(int left, int top, int right, int bottom)
{
    return mouse_x >= left && mouse_x <= right && mouse_y >= top && mouse_y <= bottom;
}

void mouse_get_position(int* x, int* y)
{
    *x = mouse_x;
    *y = mouse_y;
}

bool mouse_hidden()
{
    return !mouse_shown;
}

void mouse_get_rect(Rect* rect)
{
    *rect = Rect{mouse_x, mouse_y, mouse_x + cursor_width - 1, mouse_y + cursor_height - 1};
}

bool mouse_in(int left, int top, int right, int bottom)
{
    return mouse_x <= right && mouse_x + cursor_width - 1 >= left && mouse_y <= bottom
        && mouse_y + cursor_height - 1 >= top;
}

void mouse_show()
{
    show_count++;
}

int vcr_update()
{
    return 0;
}

} // namespace drovane
