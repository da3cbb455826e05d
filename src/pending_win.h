// pending: stand-ins for services of neighbouring modules that have not landed yet. Each goes as soon
// as its owner's header lands on main.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_Window;

namespace drovane {

// pending: rectangles and rectangle lists (plib/vxw/rect.h).
struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
struct rectdata {
    Rect rect;
    rectdata* next;
};
rectdata* rect_malloc();
void rect_free(rectdata* node);
void VXW_rect_exit();
void rect_clip_list(rectdata** list, const Rect* r);
int rect_inside_bound(const Rect* a, const Rect* b, Rect* out);

// pending: buffer drawing primitives (plib/vxw/grbuf.h).
void buf_to_buf(unsigned char* src, int width, int height, int src_pitch, unsigned char* dst, int dst_pitch);
void trans_buf_to_buf(unsigned char* src, int width, int height, int src_pitch, unsigned char* dst, int dst_pitch);
void buf_fill(unsigned char* buf, int width, int height, int pitch, int color);
void buf_texture(unsigned char* buf, int width, int height, int pitch, void* texture, int tx, int ty);
void lighten_buf(unsigned char* buf, int width, int height, int pitch);
void draw_line(unsigned char* buf, int pitch, int x1, int y1, int x2, int y2, int color);
void draw_box(unsigned char* buf, int pitch, int left, int top, int right, int bottom, int color);
void draw_shaded_box(unsigned char* buf, int pitch, int left, int top, int right, int bottom, int ul_color,
                     int lr_color);

// pending: text layer (current-font dispatch).
int VXW_text_init();
void VXW_text_exit();
extern void (*text_to_buf)(unsigned char* buf, const char* text, int width, int pitch, int flags);
extern int (*text_height)();
extern int (*text_width)(const char* text);
extern int (*text_mono_width)(const char* text);

// pending: video layer.
using ScreenBlitFunc = void (*)(unsigned char* src, int src_pitch, int src_height, int src_x, int src_y, int width,
                                int height, int dst_x, int dst_y);
extern ScreenBlitFunc scr_blit;
extern Rect scr_size;
extern char VXW95_title[256];
extern SDL_Window* gSdlWindow;
void VXW95_reset_mode();
void reset_mode();
int init_mode_640_480();

// pending: colour tables.
extern unsigned char colorTable[32768];
using ColorOpenFunc = void* (*)(const char* name);
using ColorReadFunc = int (*)(void* handle, void* buf, size_t count);
using ColorCloseFunc = int (*)(void* handle);
void colorInitIO(ColorOpenFunc open, ColorReadFunc read, ColorCloseFunc close);
void colorRegisterAlloc(void* (*alloc)(size_t), void* (*realloc_)(void*, size_t), void (*free_)(void*));
bool initColors();
void colorsClose();

// pending: guarded memory and debug output.
void* mem_malloc(size_t size);
void* mem_realloc(void* ptr, size_t size);
void mem_free(void* ptr);
int VXW_debug_init();

// pending: archive database.
struct DB_FILE;
int db_total();
int db_init(const char* archive, const char* prefix, const char* patch, int show_cursor);
DB_FILE* db_fopen(const char* name, const char* mode);
size_t db_fread(void* ptr, size_t size, size_t count, DB_FILE* stream);
int db_fclose(DB_FILE* stream);

// pending: input layer, mouse and input playback.
int VXW_input_init(int flags);
void VXW_input_exit();
void VXW_add_input_buffer(int code);
void VXW_do_bk_process();
void mouse_info();
int mouse_get_buttons();
bool mouse_click_in(int left, int top, int right, int bottom);
void mouse_get_position(int* x, int* y);
bool mouse_hidden();
void mouse_get_rect(Rect* rect);
bool mouse_in(int left, int top, int right, int bottom);
void mouse_show();
int vcr_update();

// pending: test hooks on the stand-in mouse and input queue until the real input layer lands.
void pending_mouse_set(int x, int y, int buttons);
void pending_mouse_set_cursor(bool shown, int width, int height);
int pending_input_pop();
int pending_mouse_show_count();
extern unsigned char pending_screen[640 * 480];

} // namespace drovane
