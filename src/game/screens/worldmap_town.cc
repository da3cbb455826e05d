// The town map screen and the loading of the maps that the world map enters.
#include "game/screens/worldmap.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "game/screens/worldmap_local.h"
#include "game/shell/game.h"
#include "game/shell/intface.h"
#include "game/sound/gsound.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile_refresh.h"
#include "plib/color/color.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

constexpr int CRATER_TOWN_A = 11;
constexpr int CRATER_TOWN_B = 8;
constexpr int CRATER_ROW_A = 12;
constexpr int CRATER_ROW_B = 13;

// Map names are matched as the file system matches them: without regard to case.
bool same_map(const char* a, const char* b)
{
    return a[0] != '\0' && strcasecmp(a, b) == 0;
}

} // namespace

int LoadTownMap(const char* name, int code)
{
    const WorldTables* tables = wmap_tables();
    const char* load = name;
    bool crater = false;
    if (tables != nullptr && game_get_global_var(18) != 0 && same_map(tables->hotspots[CRATER_TOWN_A][0].name, name)) {
        load = tables->hotspots[CRATER_ROW_A][0].name;
        crater = true;
    } else if (tables != nullptr && game_get_global_var(17) != 0) {
        for (int slot = 0; slot <= 4; slot++) {
            const TownHotSpot& spot = tables->hotspots[CRATER_TOWN_B][slot];
            if (spot.x == 0 || spot.y == 0) {
                break;
            }
            if (same_map(spot.name, name)) {
                load = tables->hotspots[CRATER_ROW_B][0].name;
                crater = true;
                break;
            }
        }
    }
    if (crater) {
        code = 0;
        debug_printf("WORLD MAP: Loading special \"crater\" map, filename: %s, map index#: %d.\n", load, code);
    } else {
        debug_printf("WORLD MAP: Loading map, filename: %s, map index#: %d.\n", load, code);
    }

    if (world_win != -1 && world_buf != nullptr) {
        std::memset(world_buf, colorTable[0], 640 * 480);
        win_draw(world_win);
        renderPresent();
    }
    game_set_global_var(32, code);

    char copy[WMAP_NAME_SIZE * 2];
    std::snprintf(copy, sizeof(copy), "%s", load);
    if (map_load(copy) == -1) {
        debug_printf("\nWORLD MAP: ** Error loading town map! **\n");
        return -1;
    }
    PlayCityMapMusic();
    if (obj_dude != nullptr) {
        obj_turn_on(obj_dude, nullptr);
    }
    tile_refresh_display();
    if (bx_enable) {
        enable_box_bar_win();
    }
    debug_printf("WORLD MAP: Map load complete.\n\n");
    return 0;
}

} // namespace drovane
