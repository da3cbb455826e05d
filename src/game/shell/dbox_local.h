// What the message box and the file pickers share.
#pragma once

#include "game/base/message.h"

namespace drovane {

struct CacheEntry;

struct DboxArt {
    CacheEntry* handle = nullptr;
    unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
};

// Locks interface art index; false when it cannot be read.
bool dbox_lock(int index, DboxArt* art);
void dbox_unlock(DboxArt* art);
// Loads "DBOX.MSG" into a fresh list; false (the list left empty) when it cannot be read.
bool dbox_load_messages(MessageList* list);
// The box window at (x, y) of a 640 x 480 layout, moved to stay centred on other screen sizes.
int dbox_add_window(int x, int y, int width, int height);
// Copies the art at (x, y) of a buffer of width x height, cut to the buffer.
void dbox_blit(const DboxArt& art, unsigned char* buffer, int width, int height, int x, int y, bool transparent);
// Whether the rectangle lies inside a window of the size (buttons are drawn unclipped).
bool dbox_fits(int x, int y, int width, int height, int window_width, int window_height);
// Text at (x, y) in the current font, left out when it does not fit the buffer's rows.
void dbox_print(unsigned char* buffer, int pitch, int height, const char* text, int x, int y, int color);

} // namespace drovane
