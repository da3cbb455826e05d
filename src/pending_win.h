// pending: stand-ins for services of neighbouring modules that have not landed yet. Each goes as soon
// as its owner's header lands on main.
#pragma once

#include <cstddef>

#include "plib/vxw/rect.h"

namespace drovane {

// pending: archive database (plib/db/db.h). db_fopen, db_fread and db_fclose are defined by another
// stand-in until the database lands.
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

} // namespace drovane
