// The world map screen.
#include "game/screens/worldmap.h"

#include "game/screens/worldmap_local.h"

#include <cstring>

#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/win.h"

namespace drovane {

int world_win = -1;
unsigned char* world_buf = nullptr;
int town_buttons[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int town_map_button = -1;
bool bx_enable = false;

// pending: runs the town map screen until a choice is made.
WorldMapResult town_map(WorldMapResult request)
{
    return WorldMapResult{-1, request.town};
}

// pending: runs the world map screen until the party enters a map.
WorldMapResult world_map(WorldMapResult request)
{
    return request;
}

// pending: closes the world map window.
void KillWorldWin()
{
}

void wmap_disable_buttons()
{
    for (int id : town_buttons) {
        if (id != -1) {
            win_disable_button(id);
        }
    }
    if (town_map_button != -1) {
        win_disable_button(town_map_button);
    }
}

void wmap_blank_window()
{
    if (world_win != -1 && world_buf != nullptr) {
        std::memset(world_buf, colorTable[0], 640 * 480);
        win_draw(world_win);
    }
}

const char* wmap_message(int /*number*/)
{
    return nullptr;
}

} // namespace drovane
