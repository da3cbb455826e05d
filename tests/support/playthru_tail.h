// The second half of the long play-through as input passes of a recording: from the start map, out through
// the grid to the world map, travel to the mill with the calendar running, its town map and the tower entered,
// the elevator up and down, a rest on the wrist computer's alarm page, the yard's grid out to the world map,
// travel home and its town map, the automap, the wrist computer's pages, the options menu, and the quit box
// back to the main menu, which is then left.
//
// The half begins from a known state wherever the steps before left the view and the pointer: the Home key
// centres the view on the player, whose hex the caller names, and every pointer move is absolute. Once home
// the player stands on the start map's entrance, so the later steps depend on nothing before.
//
// Travel rolls dice: a replay meets no encounter only with the world map's dice hooked to roll high
// (playthru_tail_hooks), as its tests do.
#pragma once

#include <cstdint>
#include <string>

#include "support/playthru_input.h"

namespace drovane {
struct WorldTravelTestHooks;
}

namespace drovane::test {

// The passes where each stage of the half starts.
struct PlaythruTailStages {
    uint32_t centre;      // Home: the view on the player
    uint32_t world_grid;  // a click on the start map's grid to the world map
    uint32_t travel;      // the mill's town button: the party travels, the calendar runs
    uint32_t enter;       // the button again: the party enters and the town map opens
    uint32_t tower;       // the tower's hot spot on the town map
    uint32_t lift_up;     // command mode, a click on the cabin, then floor 2 on the panel
    uint32_t lift_down;   // the cabin upstairs, then floor 1
    uint32_t rest;        // 'p' downstairs: the wrist computer's alarm page, three hours rested, closed
    uint32_t yard;        // a walk onto the tower yard's grid: the world map at the mill
    uint32_t home;        // the home town's button: the party travels back, the calendar runs
    uint32_t home_enter;  // the button again: the party enters, and the home town's map opens
    uint32_t home_spot;   // the start map's hot spot on it
    uint32_t automap;     // Tab, then Escape
    uint32_t wrist;       // 'p': the status page, the data disk, the alarm page (a rest refused beside a standing
                          // raider), closed
    uint32_t options;     // 'o': the options menu, the preferences, the difficulty knob, Done, Escape
    uint32_t quit;        // Ctrl-Q and yes: the main menu
    uint32_t leave;       // Escape in the main menu: the program ends
    uint32_t end;         // the first pass after the half
};

// The passes the floor keys come after the click on a cabin.
constexpr uint32_t TAIL_FLOOR_KEY = 400;
// The rest chosen on the alarm page: three hours.
constexpr int TAIL_REST_HOURS = 3;
// The elevator's arrival hexes upstairs and downstairs.
constexpr int TAIL_UPSTAIRS_TILE = 22504;
constexpr int TAIL_DOWNSTAIRS_TILE = 14104;

// Appends the half to `plan` from `start` with the player standing on `player_tile` of the start map (in move
// mode, as a new game or a load leaves it). Returns the stages; the half's input ends before `end`.
PlaythruTailStages playthru_tail(InputPlan& plan, uint32_t start, int player_tile);

// The world map's dice rolling high: no encounter on the way, and a town's target point fixed.
const WorldTravelTestHooks* playthru_tail_hooks();

// What a run of the half showed, taken at the stages' chosen passes. -1 (or empty) where a stage was not seen.
struct PlaythruTailSeen {
    // The start map after Home.
    int centred_tile = -1;
    int player_tile = -1;
    // The world map: the party's marker pixels and the frame's pixel, the time as the party set out.
    int world_party = -1;
    int world_frame = -1;
    int travel_start = -1;
    // Arrival at the mill: the time and the party's section column.
    int arrival_time = -1;
    int mill_column = -1;
    // The town map's marker pixels at the tower's hot spot.
    int town_marker = -1;
    // The tower: the entrance, the panel's car pixels, each floor reached.
    int tower_tile = -1;
    int tower_elevation = -1;
    int panel_car = -1;
    int upstairs_elevation = -1;
    int upstairs_tile = -1;
    int downstairs_elevation = -1;
    int downstairs_tile = -1;
    // Out of the tower's yard: the time and the party's section as the world map shows it.
    int yard_time = -1;
    int yard_column = -1;
    int yard_row = -1;
    // Home again.
    int home_tile = -1;
    int home_time = -1;
    // The wrist computer's box refusing a rest at home.
    bool rest_refused = false;
    // The automap: the seen house's wall pixels, the player's dot, closed again.
    int automap_walls = -1;
    int automap_player = -1;
    bool automap_closed = false;
    // The wrist computer: the alarm page's text pixels before the rest, the status page's at home.
    int status_text = -1;
    int alarm_text = -1;
    // The rest: the game time and a hash of the clock's pixels around it, and the device still open after it.
    int rest_before = -1;
    int rest_after = -1;
    int clock_before = -1;
    int clock_after = -1;
    bool wrist_open_after_rest = false;
    // The player's hit points around the rest, and their maximum.
    int rest_hp_before = -1;
    int rest_hp_after = -1;
    int max_hp = -1;
    // The options: the menu and the preferences seen, the difficulty before and after.
    bool options_menu = false;
    bool preferences = false;
    int difficulty_before = -1;
    int difficulty_after = -1;
    // The quit box seen, and the main menu shown after it.
    bool quit_box = false;
    bool menu_after_quit = false;
    // The world just before the quit, for comparing two runs.
    std::string digest;
};

// Looks at the program at the current wait; call it from a play-through's observer on every wait.
void playthru_tail_observe(const PlaythruTailStages& stages, PlaythruTailSeen* seen);

} // namespace drovane::test
