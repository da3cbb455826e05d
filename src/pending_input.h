// Temporary stand-ins for neighbours of the input layer that have not landed yet.
// Each goes away as its owner lands the real declaration.
#pragma once

#include <cstddef>
#include <cstdint>

namespace drovane {

// pending: Rect from plib/vxw/rect.h.
struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

using ScreenBlitFunc = void (*)(unsigned char* src, int srcPitch, int srcHeight, int srcX, int srcY, int width,
                                int height, int destX, int destY);
using ScreenTransBlitFunc = void (*)(unsigned char* src, int srcPitch, int srcHeight, int srcX, int srcY, int width,
                                     int height, int destX, int destY, unsigned char trans);

// pending: video and presentation.
extern Rect scr_size;
extern ScreenBlitFunc scr_blit;
extern ScreenBlitFunc mouse_blit;
extern ScreenTransBlitFunc mouse_blit_trans;
extern bool VXW95_isActive;
int screenGetWidth();
int screenGetHeight();
void handleWindowSizeChanged();
void renderPresent();

// pending: frame limiter.
class FpsLimiter {
public:
    explicit FpsLimiter(unsigned int fps = 60);
    void mark();
    void throttle() const;

private:
    unsigned int _fps;
    unsigned int _ticks;
};

// pending: palette and colour tables.
unsigned char* getSystemPalette();
extern unsigned char colorTable[32768];

// pending: window manager.
void win_refresh_all(Rect* rect);
void win_get_mouse_buf(unsigned char* buffer);
int win_check_all_buttons();
int VXW_check_menu_bars(int code);
int win_get_rect(int id, Rect* rect);
int win_add(int x, int y, int width, int height, int color, int flags);
void win_delete(int id);
void win_border(int id);
void win_print(int id, const char* text, int width, int x, int y, int flags);
int win_register_text_button(int id, int x, int y, int mouseEnterEventCode, int mouseExitEventCode,
                             int mouseDownEventCode, int mouseUpEventCode, const char* text, int flags);
void win_draw(int id);

// pending: current-font dispatch.
using TextHeightFunc = int();
using TextWidthFunc = int(const char* s);
extern TextHeightFunc* text_height;
extern TextWidthFunc* text_width;

// pending: audio engine.
void audioEnginePause();
void audioEngineResume();

// pending: guarded memory.
void* mem_malloc(size_t size);
void mem_free(void* ptr);

} // namespace drovane
