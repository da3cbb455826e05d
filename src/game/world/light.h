// Light grid: the light level of every hexagon of the three elevations, and the map's ambient light.
#pragma once

namespace drovane {

// Light levels are fractions of 65536 (full light).
constexpr int LIGHT_FULL = 0x10000;
// What every hexagon holds with no object light on it: one per cent of full light.
constexpr int LIGHT_BASE = 655;
constexpr int LIGHT_AMBIENT_MIN = 0x4000;
constexpr int LIGHT_AMBIENT_MAX = 0x10000;
constexpr int LIGHT_ELEVATIONS = 3;
constexpr int LIGHT_TILES = 40000;

// Each fills the whole grid with the base level; the ambient level is left alone.
int light_init();
void light_reset();
void light_exit();
void light_reset_tiles();

int light_get_ambient();
// The new level gains 6553 per rank of the player's light perk (9) and is kept within 16384..65536.
// The map view is redrawn only when refresh is set and the stored level actually changed.
void light_set_ambient(int level, bool refresh);
void light_increase_ambient(int amount, bool refresh);
void light_decrease_ambient(int amount, bool refresh);
// The ambient level again from the level last set, with the perk's ranks as they are now: a loaded game's map
// sets its light while the player's perks are still those of a reset game.
void light_renew_ambient(bool refresh);

// 0 outside elevations 0..2 or tiles 0..39999; otherwise the level, at most 65536.
int light_get_tile(int elevation, int tile);
// As light_get_tile but unlimited: overlapping lights can sum past 65536.
int light_get_tile_true(int elevation, int tile);
// The writers ignore positions outside the grid.
void light_set_tile(int elevation, int tile, int level);
void light_add_to_tile(int elevation, int tile, int amount);
void light_subtract_from_tile(int elevation, int tile, int amount);

} // namespace drovane
