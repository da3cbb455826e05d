// Palette colour cycling.
#include "game/world/cycle.h"

#include <cstdint>
#include <initializer_list>

#include "game/base/config.h"
#include "game/base/game_config.h"
#include "game/world/palette.h"
#include "plib/color/color.h"
#include "plib/vxw/input.h"

namespace drovane {

namespace {

// Colour lists in 8-bit components; divided to the palette's 6 bits once per run.
unsigned char slime[] = {0, 108, 0, 11, 115, 7, 27, 123, 15, 43, 131, 27};
unsigned char monitors[] = {107, 107, 111, 99, 103, 127, 87, 107, 143, 0, 147, 163, 107, 187, 255};
unsigned char fire_slow[] = {255, 0, 0, 215, 0, 0, 147, 43, 11, 255, 119, 0, 255, 59, 0};
unsigned char fire_fast[] = {71, 0, 0, 123, 0, 0, 179, 0, 0, 123, 0, 0, 71, 0, 0};
unsigned char shoreline[] = {83, 63, 43, 75, 59, 43, 67, 55, 39, 63, 51, 39, 55, 47, 35, 51, 43, 35};

// One rotating run of palette entries. The list holds three bytes per entry, so a run covers bytes
// / 3 entries from first_entry: the 12 bytes of slime fill 229 to 232 and monitors follows at 233.
// Lengthening a list means moving the runs behind it.
struct ColorCycle {
    unsigned char* colors;
    int bytes;
    int first_entry;
    // Byte index of the colour that goes to first_entry next; it stays a multiple of 3 so that no
    // colour is split.
    int offset;
};

ColorCycle slime_cycle = {slime, sizeof(slime), 229, 0};
ColorCycle monitors_cycle = {monitors, sizeof(monitors), 233, 0};
ColorCycle fire_slow_cycle = {fire_slow, sizeof(fire_slow), 238, 0};
ColorCycle fire_fast_cycle = {fire_fast, sizeof(fire_fast), 243, 0};
ColorCycle shoreline_cycle = {shoreline, sizeof(shoreline), 248, 0};

constexpr int BLINK_ENTRY = 254;

bool cycle_initialized = false;
bool cycle_enabled = false;
bool lists_converted = false;
int cycle_speed_factor = 1;

uint32_t last_cycle_slow = 0;
uint32_t last_cycle_medium = 0;
uint32_t last_cycle_fast = 0;
uint32_t last_cycle_very_fast = 0;

unsigned char blink_red = 0;
signed char blink_step = -4;

// Copies the list into the palette from offset onwards, wrapping round, then steps offset back one
// colour so the colours move up one entry next time. With 12 bytes, offset 0 writes the list in
// order and becomes 9; the next call puts bytes 9 to 11 first and bytes 0 to 8 after them.
void rotate(ColorCycle* cycle, unsigned char* palette)
{
    unsigned char* out = palette + cycle->first_entry * 3;
    int tail = cycle->bytes - cycle->offset;
    for (int i = 0; i < tail; i++) {
        out[i] = cycle->colors[cycle->offset + i];
    }
    for (int i = 0; i < cycle->offset; i++) {
        out[tail + i] = cycle->colors[i];
    }
    cycle->offset -= 3;
    if (cycle->offset < 0) {
        cycle->offset = cycle->bytes - 3;
    }
}

// Stamps last only when the period has passed, so time keeps adding up over calls that come too
// early.
bool timer_due(uint32_t now, uint32_t* last, int period)
{
    if (elapsed_tocks(now, *last) < static_cast<uint32_t>(period)) {
        return false;
    }
    *last = now;
    return true;
}

} // namespace

void cycle_init()
{
    if (cycle_initialized) {
        return;
    }

    // Cycling stays on when the key cannot be read. When it is switched off nothing is registered,
    // and cycle_reset and cycle_exit then do nothing.
    bool on = true;
    if (configGetBool(&game_config, "system", "color_cycling", &on) && !on) {
        return;
    }

    // A second start after cycle_exit must not divide the lists again.
    if (!lists_converted) {
        for (ColorCycle* cycle : {&slime_cycle, &monitors_cycle, &fire_slow_cycle, &fire_fast_cycle, &shoreline_cycle}) {
            for (int i = 0; i < cycle->bytes; i++) {
                cycle->colors[i] /= 4;
            }
        }
        lists_converted = true;
    }

    add_bk_process(cycle_colors);
    cycle_initialized = true;
    cycle_enabled = true;

    int factor = 1;
    if (!config_get_value(&game_config, "system", "cycle_speed_factor", &factor)) {
        factor = 1;
    }
    change_cycle_speed(factor);
}

void cycle_reset()
{
    if (!cycle_initialized) {
        return;
    }
    // Zeroed stamps let each group fire as soon as the clock is past its period; list offsets and
    // the blink level carry on from where they were.
    last_cycle_slow = 0;
    last_cycle_medium = 0;
    last_cycle_fast = 0;
    last_cycle_very_fast = 0;
    // Registering again keeps a single entry: every game reset came here, and each added one more.
    remove_bk_process(cycle_colors);
    add_bk_process(cycle_colors);
    cycle_enabled = true;
}

void cycle_exit()
{
    if (!cycle_initialized) {
        return;
    }
    remove_bk_process(cycle_colors);
    cycle_initialized = false;
    cycle_enabled = false;
}

void cycle_disable()
{
    cycle_enabled = false;
}

void cycle_enable()
{
    cycle_enabled = true;
}

bool cycle_is_enabled()
{
    return cycle_enabled;
}

void change_cycle_speed(int factor)
{
    cycle_speed_factor = factor;
    config_set_value(&game_config, "system", "cycle_speed_factor", factor);
}

int get_cycle_speed()
{
    return cycle_speed_factor;
}

void cycle_colors()
{
    if (!cycle_enabled) {
        return;
    }

    unsigned char* palette = getSystemPalette();
    uint32_t now = get_time();
    bool changed = false;

    // The factor stretches the period, so a factor of 2 makes this group wait 400 tocks instead of
    // 200.
    if (timer_due(now, &last_cycle_slow, cycle_speed_factor * 200)) {
        rotate(&slime_cycle, palette);
        rotate(&shoreline_cycle, palette);
        rotate(&fire_slow_cycle, palette);
        changed = true;
    }

    if (timer_due(now, &last_cycle_medium, cycle_speed_factor * 142)) {
        rotate(&fire_fast_cycle, palette);
        changed = true;
    }

    if (timer_due(now, &last_cycle_fast, cycle_speed_factor * 100)) {
        rotate(&monitors_cycle, palette);
        changed = true;
    }

    if (timer_due(now, &last_cycle_very_fast, cycle_speed_factor * 33)) {
        // The level moves in steps of 4 and lands exactly on 0 and 60, where the step changes
        // sign. It starts at 0 with step -4, so the first pass flips the step to 4 and writes 4. A
        // limit that is not a multiple of the step would be passed without turning.
        if (blink_red == 0 || blink_red == 60) {
            blink_step = static_cast<signed char>(-blink_step);
        }
        blink_red = static_cast<unsigned char>(blink_red + blink_step);
        palette[BLINK_ENTRY * 3] = blink_red;
        palette[BLINK_ENTRY * 3 + 1] = 0;
        palette[BLINK_ENTRY * 3 + 2] = 0;
        changed = true;
    }

    // One update covers all the groups, and it is skipped when no timer fired.
    if (changed) {
        palette_set_entries(palette + 229 * 3, 229, 255);
    }
}

} // namespace drovane
