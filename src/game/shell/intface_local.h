// State of the interface bar shared by its files.
#pragma once

#include "game/shell/intface.h"
#include "plib/vxw/rect.h"

namespace drovane {

struct CacheEntry;

constexpr int INTFACE_WIDTH = 640;
constexpr int INTFACE_HEIGHT = 100;
constexpr int ITEM_BUTTON_WIDTH = 188;
constexpr int ITEM_BUTTON_HEIGHT = 67;

// A locked interface art frame: the cache handle, its pixels and size.
struct IntfaceArt {
    CacheEntry* key = nullptr;
    unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
};

bool intface_art_lock(int num, IntfaceArt* art);
void intface_art_unlock(IntfaceArt* art);

extern unsigned char* interfaceBuffer;
extern bool intfaceEnabled;
extern bool intfaceHidden;
extern bool endWindowOpen;
extern bool insideInit;
extern int itemCurrentItem;
extern HandSlot itemButtonItems[2];
extern IntfaceArt numbersArt;
extern IntfaceArt greenLightArt;
extern IntfaceArt redLightArt;
extern unsigned char movePointBackground[90 * 5];
extern int last_points;
extern int last_points_color;
extern int last_ac;

extern const Rect movePointRect;
extern const Rect itemButtonRect;
extern const Rect endWindowRect;

// The end-turn buttons and the indicator strip.
void intface_end_buttons_release();
int construct_box_bar_win();
void deconstruct_box_bar_win();
extern bool box_status_flag;

} // namespace drovane
