// State and drawing that the world map and town map screens share: the window they both draw in, its
// buttons, "worldmap.msg", and the date, time and town labels both show.
#pragma once

#include "game/base/message.h"
#include "game/world/art.h"

namespace drovane {

constexpr int WMAP_WIN_WIDTH = 640;
constexpr int WMAP_WIN_HEIGHT = 480;
constexpr int WMAP_TOWN_MAP_CODE = 512;
constexpr int WMAP_FIRST_TOWN_CODE = 500;

// The world map window (-1 while it does not exist) and its 640 x 480 buffer.
extern int world_win;
extern unsigned char* world_buf;
// The twelve town buttons and the town map button (-1 while not registered).
extern int town_buttons[12];
extern int town_map_button;
// Whether the interface bar's box bar was shown when the world map opened.
extern bool bx_enable;

// A locked interface image with its size.
struct WmapImage {
    unsigned char* data;
    CacheEntry* key;
    int width;
    int height;
};

// Locks interface art `index` (false, logged by the caller, when it is missing); release unlocks it.
bool wmap_lock(int index, WmapImage* image);
void wmap_release(WmapImage* image);

// Creates the window when it does not exist; false when it cannot be made.
bool wmap_make_window();
// Registers the town buttons and the town map button once, else gives them the images and enables them.
void wmap_make_buttons(unsigned char* up, unsigned char* down);

// Loads "worldmap.msg" for a screen; false when it is missing. Released by wmap_free_messages.
bool wmap_load_messages();
void wmap_free_messages();

// Copies part of an image into the window, cut to the window; transparent skips pixel 0.
void wmap_blit(const WmapImage& image, int sx, int sy, int width, int height, int dx, int dy, bool transparent);
// The labels of the found towns (labels: 12 stacked 82 x 18 images).
void DrawTownLabels(const WmapImage& labels);
// The day, month, year and time of day (digits: a strip of 9 x 17 digits; months: 15 rows apart).
void wmap_draw_time(const WmapImage& digits, const WmapImage& months);

// Loads the world's tables; when they are refused the player is told in a box and false comes back, so that
// an exit to the world map says why it leads nowhere. (A town map is always followed by the world map, which
// tells it once.)
bool wmap_tables_or_box();

// Text of "map.msg" (the town names on the world map).
const char* wmap_map_message(int number);

} // namespace drovane
