// Light grid: the light level of every hexagon of the three elevations, and the map's ambient light.
// Up the layers: the ambient light takes the player's night-vision perk.
#include "game/world/light.h"

#include <algorithm>

#include "game/rules/perk.h"
#include "game/world/tile_refresh.h"

namespace drovane {

namespace {

int tile_intensity[LIGHT_ELEVATIONS][LIGHT_TILES];
int ambient_light = LIGHT_AMBIENT_MAX;
// The level the last setter was given, before the perk's bonus: what light_renew_ambient starts from.
long long ambient_set_level = LIGHT_AMBIENT_MAX;

// The perk whose every rank brightens the ambient light by a tenth.
constexpr int LIGHT_PERK = 9;

bool light_in_grid(int elevation, int tile)
{
    return elevation >= 0 && elevation < LIGHT_ELEVATIONS && tile >= 0 && tile < LIGHT_TILES;
}

// Every setter adds the perk bonus, even a raise or lower by 0.
void light_store_ambient(long long level, bool refresh)
{
    ambient_set_level = level;
    long long bonus = 6553LL * perk_level(LIGHT_PERK);
    int next = static_cast<int>(std::clamp<long long>(level + bonus, LIGHT_AMBIENT_MIN, LIGHT_AMBIENT_MAX));
    int old = ambient_light;
    ambient_light = next;
    if (refresh && next != old) {
        tile_refresh_display();
    }
}

} // namespace

int light_init()
{
    light_reset_tiles();
    return 0;
}

void light_reset()
{
    light_reset_tiles();
}

void light_exit()
{
    light_reset_tiles();
}

void light_reset_tiles()
{
    std::fill(&tile_intensity[0][0], &tile_intensity[0][0] + LIGHT_ELEVATIONS * LIGHT_TILES, LIGHT_BASE);
}

int light_get_ambient()
{
    return ambient_light;
}

void light_set_ambient(int level, bool refresh)
{
    light_store_ambient(level, refresh);
}

void light_renew_ambient(bool refresh)
{
    light_store_ambient(ambient_set_level, refresh);
}

void light_increase_ambient(int amount, bool refresh)
{
    light_store_ambient(static_cast<long long>(ambient_light) + amount, refresh);
}

void light_decrease_ambient(int amount, bool refresh)
{
    light_store_ambient(static_cast<long long>(ambient_light) - amount, refresh);
}

int light_get_tile(int elevation, int tile)
{
    if (!light_in_grid(elevation, tile)) {
        return 0;
    }
    return std::min(tile_intensity[elevation][tile], LIGHT_FULL);
}

int light_get_tile_true(int elevation, int tile)
{
    if (!light_in_grid(elevation, tile)) {
        return 0;
    }
    return tile_intensity[elevation][tile];
}

void light_set_tile(int elevation, int tile, int level)
{
    if (light_in_grid(elevation, tile)) {
        tile_intensity[elevation][tile] = level;
    }
}

void light_add_to_tile(int elevation, int tile, int amount)
{
    if (light_in_grid(elevation, tile)) {
        tile_intensity[elevation][tile] += amount;
    }
}

void light_subtract_from_tile(int elevation, int tile, int amount)
{
    if (light_in_grid(elevation, tile)) {
        tile_intensity[elevation][tile] -= amount;
    }
}

} // namespace drovane
