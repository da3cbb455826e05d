// Temporary stand-ins for neighbours of the input layer that have not landed yet.
// Each goes away as its owner lands the real declaration.
#pragma once

#include "plib/vxw/rect.h"

namespace drovane {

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

// pending: audio engine.
void audioEnginePause();
void audioEngineResume();

} // namespace drovane
