// Travel over the world picture: speed, the party's line, terrain, the sea mask, time with the event queue,
// the daily check with its encounters, the story deadlines and the script-driven jump.
#include "game/screens/worldmap_travel.h"
#include "game/base/game_shared.h"

#include <climits>
#include <cstdlib>

#include "game/rules/party.h"
#include "game/rules/perk.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/sound/gmovie.h"
#include "game/screens/worldmap.h"
#include "game/screens/worldmap_data.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "plib/vxw/debug.h"

namespace drovane {

// Moves the party across the world picture pixel by pixel and settles what the journey costs.
// wmap_start_line sets up a line, world_move_step walks it, and wmap_travel_iteration wraps the
// steps in terrain pace, the clock with its event queue, the route image and the daily check.
// worldmap_script_jump walks a line to its end in one call, without sea test or encounters. Line,
// position, speed and day counter are shared globals, so speed and line must be set before
// iterating, and a new line replaces the one in progress. wmap_timed_events handles the deadlines
// and may itself cause a jump.
int deltaLineX = 0;
int deltaLineY = 0;
int x_line_inc = 1;
int y_line_inc = 1;
// Signed remainder that decides when the shorter axis moves; it carries over from step to step, so
// it must start at 0 with a new line.
int line_error = 0;
// Counts calls of world_move_step on this line, including the call that finds it complete.
int line_index = 0;

namespace {

constexpr int SKILL_OUTDOORSMAN = 17;
constexpr int PERK_FAST_TRAVEL = 43;
constexpr int PERK_ENCOUNTER_LUCK = 41;
constexpr int STAT_LUCK = 6;
// Movies of the deadlines, played with a fade each way and the music paused.
constexpr int MOVIE_WATER_DEATH = 6;
constexpr int MOVIE_FIRST_DESTRUCTION = 3;
constexpr int MOVIE_SECOND_DESTRUCTION = 4;
constexpr int MOVIE_FLAGS = GAME_MOVIE_FADE_IN | GAME_MOVIE_FADE_OUT | GAME_MOVIE_PAUSE_MUSIC;
// In the units of game_time(). The test is strictly greater: a start of 1000 has passed at 3410,
// not at 3409.
constexpr int DESTRUCTION_DELAY = 2409;
constexpr int ALL_SPECIALS = (1 << SPECIAL_COUNT) - 1;

// Holds a copy of the hooks; a null member sends that call to the game's own function.
WorldTravelTestHooks hooks{};

int roll(int low, int high)
{
    return wmap_roll(low, high);
}

void heal_party()
{
    if (hooks.heal != nullptr) {
        hooks.heal(24);
    } else {
        partyMemberRestingHeal(24);
    }
}

int luck()
{
    return hooks.luck != nullptr ? hooks.luck() : stat_level(obj_dude, STAT_LUCK);
}

int roll_3d6()
{
    int sum = roll(1, 6);
    sum += roll(1, 6);
    return sum + roll(1, 6);
}

// A deadline compares the clock with a variable holding a time; the difference may not fit an int.
bool deadline_passed(int var)
{
    int start = game_get_global_var(var);
    // Zero means that no deadline is running, which is why wmap_timed_events writes 0 back once it
    // has handled one.
    return start != 0 && static_cast<long long>(game_time()) - start > DESTRUCTION_DELAY;
}

void add_clamped(int var, int amount)
{
    int value = game_get_global_var(var) + amount;
    game_set_global_var(var, value < -100 ? -100 : (value > 100 ? 100 : value));
}

// Advances the clock by one iteration's time, running the queue's events due on the way. The clock only
// moves forward: an event due before the time already reached runs at the present time. True when an event
// asked travel to stop.
bool pass_time()
{
    // The sum is made in 64 bits and capped at INT_MAX, so a late clock cannot wrap to a negative
    // time.
    long long target = static_cast<long long>(game_time()) + time_adder;
    int until = target > INT_MAX ? INT_MAX : static_cast<int>(target);
    int next = queue_next_time();
    if (next != 0 && next <= until) {
        // The clock goes one tick past the event before the queue runs. With the clock at 1000,
        // 7200 to add and an event at 3000, the queue runs at 3001. If it asks for a stop, the
        // rest of the 7200 is not spent; otherwise the clock goes on to 8200.
        if (next + 1LL > game_time()) {
            set_game_time(next == INT_MAX ? next : next + 1);
        }
        if (queue_process() != 0) {
            debug_printf("\nWORLDMAP: Exiting from Queue trigger...\n");
            return true;
        }
    }
    // Running the queue may have moved the clock already, so it is set only when that takes it
    // forward.
    if (until > game_time()) {
        set_game_time(until);
    }
    return false;
}

// One step and its sea test: 0 stepped, 1 the line was complete, 2 water sent the party back.
int travel_step()
{
    if (world_move_step() == 1) {
        return 1;
    }
    if (wmap_sea_blocked(world_xpos, world_ypos)) {
        // world_move_step saved the position just before moving, so this takes back exactly one
        // step. The line's index and error are not rewound.
        world_xpos = old_world_xpos;
        world_ypos = old_world_ypos;
        return 2;
    }
    return 0;
}

void mark_route(WorldTravel* travel)
{
    // A countdown from 2 to 0 lets every third call through, starting with the first after
    // wmap_travel_start. The revealed area is updated at that pace too, even when there is no
    // route image.
    if (travel->routeCounter > 0) {
        travel->routeCounter--;
        return;
    }
    if (travel->route != nullptr && world_xpos >= 0 && world_xpos < WORLD_WIDTH && world_ypos >= 0
        && world_ypos < WORLD_HEIGHT) {
        // Eight pixels share a byte, leftmost in the top bit: x = 13 is byte 1 of its row, mask
        // 0x80 >> 5 = 0x04.
        travel->route[world_ypos * WMAP_ROUTE_STRIDE + world_xpos / 8] |= 0x80 >> (world_xpos % 8);
    }
    UpdVisualArea();
    travel->routeCounter = 2;
}

// Jumps home and loads the home town's entrance after a destruction; true when the map failed to load.
bool return_home()
{
    worldmap_script_jump(0, 0);
    // The jump returns early when the party is already in town 0, before it would load the tables,
    // so they can still be null here.
    const WorldTables* tables = wmap_tables();
    if (tables == nullptr) {
        return true;
    }
    return LoadTownMap(tables->hotspots[0][0].name, tables->hotspots[0][0].code) == -1;
}

} // namespace

int wmap_roll(int low, int high)
{
    return hooks.roll != nullptr ? hooks.roll(low, high) : roll_random(low, high);
}

void wmap_set_test_hooks(const WorldTravelTestHooks* value)
{
    // Null puts back an empty set, and with it the game's own dice, healing and luck.
    hooks = value != nullptr ? *value : WorldTravelTestHooks{};
}

// Sets how many iterations make a day and how many ticks each costs. Skill 50 gives 90 iterations
// of 864000 / 90 = 9600 ticks; above 100 it stays at 120 of 7200. Each perk rank takes a quarter
// off the ticks but leaves the iterations alone, so rank 1 at skill 50 pays 7200 and the daily
// check comes after less game time.
void wmap_set_speed(int skill, int perk)
{
    if (skill > 100) {
        wmap_day = 120;
        time_adder = 7200;
    } else {
        wmap_day = static_cast<int>(static_cast<double>(skill) / 100.0 * 60.0 + 60.0);
        time_adder = static_cast<int>(864000.0 / wmap_day);
    }
    time_adder = static_cast<int>((1.0 - 0.25 * perk) * time_adder);
}

void wmap_compute_speed()
{
    wmap_set_speed(skill_level(obj_dude, SKILL_OUTDOORSMAN), perk_level(PERK_FAST_TRAVEL));
}

void wmap_start_line(int x, int y)
{
    line_error = 0;
    line_index = 0;
    old_world_xpos = world_xpos;
    old_world_ypos = world_ypos;
    target_xpos = x;
    target_ypos = y;
    deltaLineX = std::abs(x - world_xpos);
    x_line_inc = x < world_xpos ? -1 : 1;
    deltaLineY = std::abs(y - world_ypos);
    y_line_inc = y < world_ypos ? -1 : 1;
}

// Moves one pixel on the longer axis and, when the error calls for it, one on the shorter. With
// distances of 2 in x and 4 in y, y moves on all four steps and x on the first and third. The
// fifth call finds the index past the longer distance and returns 1 without moving; a line of zero
// length does so on its first call.
int world_move_step()
{
    line_index++;
    old_world_xpos = world_xpos;
    old_world_ypos = world_ypos;
    if (deltaLineX > deltaLineY) {
        if (deltaLineX < line_index) {
            return 1;
        }
        line_error += deltaLineY;
        if (line_error > deltaLineX) {
            world_ypos += y_line_inc;
            line_error -= deltaLineX;
        }
        world_xpos += x_line_inc;
        return 0;
    }
    if (deltaLineY < line_index) {
        return 1;
    }
    line_error += deltaLineX;
    if (line_error > 0) {
        world_xpos += x_line_inc;
        line_error -= deltaLineY;
    }
    world_ypos += y_line_inc;
    return 0;
}

void TargetTown(int town)
{
    if (town < 0 || town >= TOWN_COUNT) {
        return;
    }
    // Each coordinate takes two rolls, the size of the offset and then its sign, so a set of test
    // dice must supply four values in this order. A town out of range leaves the current line as
    // it was.
    int x = city_location[town][0] * WORLD_SECTION + 25;
    int r = roll(0, 16);
    x = roll(0, 1) != 0 ? x + r : x - r;
    int y = city_location[town][1] * WORLD_SECTION + 25;
    r = roll(0, 16);
    y = roll(0, 1) != 0 ? y + r : y - r;
    wmap_start_line(x, y);
}

int wmap_terrain_at(int x, int y)
{
    const WorldTables* tables = wmap_tables();
    int column = x / WORLD_SECTION;
    int row = y / WORLD_SECTION;
    // Division rounds toward zero, so x = -10 would give column 0; the signs of x and y are
    // therefore tested as well as the column and row.
    if (tables == nullptr || x < 0 || y < 0 || column >= WORLD_COLUMNS || row >= WORLD_ROWS) {
        return 0;
    }
    return tables->terra[row][column];
}

int wmap_town_at(int x, int y)
{
    if (x < 0 || y < 0) {
        return -1;
    }
    for (int town = 0; town < TOWN_COUNT; town++) {
        if (city_location[town][0] == x / WORLD_SECTION && city_location[town][1] == y / WORLD_SECTION) {
            return town;
        }
    }
    return -1;
}

bool wmap_sea_blocked(int x, int y)
{
    const WorldTables* tables = wmap_tables();
    // Points outside the mask, and the whole of row 0, count as open. Inside it a set bit means
    // water.
    if (tables == nullptr || x < 0 || x >= WALKMASK_WIDTH || y <= 0 || y >= WORLD_HEIGHT) {
        return false;
    }
    return (tables->walkmask[y * WALKMASK_STRIDE + x / 8] & (0x80 >> (x % 8))) != 0;
}

void wmap_travel_start(WorldTravel* travel)
{
    // A zero countdown makes the first iteration on slow ground step at once. wmap_mile is not
    // touched here, so a day partly travelled carries on.
    travel->countdown = 0;
    travel->routeCounter = 0;
    travel->special = -1;
}

bool wmap_daily_check(int* special)
{
    *special = -1;
    wmap_mile = 0;
    // Healing and the first three dice come before the town test, so a day that ends in a town
    // still heals and uses up those rolls.
    heal_party();
    int sum = roll_3d6();
    if (wmap_town_at(world_xpos, world_ypos) != -1) {
        return false;
    }
    const WorldTables* tables = wmap_tables();
    int chance = 0;
    int column = world_xpos / WORLD_SECTION;
    int row = world_ypos / WORLD_SECTION;
    if (tables != nullptr && column >= 0 && column < WORLD_COLUMNS && row >= 0 && row < WORLD_ROWS) {
        chance = tables->chance[row][column];
    }
    // Highest 3d6 total that brings an encounter for each chance class, which must be 0 to 3. The
    // odds are 10, 20, 56 and 81 in 216.
    static const int most[4] = {5, 6, 8, 9};
    if (sum > most[chance]) {
        return false;
    }
    // A saved mask may carry bits beyond the six specials; only those six decide whether any is left.
    for (;;) {
        // A special needs 18 or more: with luck 5 and no perk rank only three sixes reach it. This
        // is rolled again after drawing a special already met, so a repeat may end as a random
        // encounter.
        int v = roll_3d6() - 5 + luck() + 2 * perk_level(PERK_ENCOUNTER_LUCK);
        if (v < 18 || (encounter_specials & ALL_SPECIALS) == ALL_SPECIALS) {
            return true;
        }
        int r = roll(1, 100);
        // Shares of 30, 20, 20, 10, 10 and 10 percent for specials 0 to 5.
        int k = r <= 30 ? 0 : (r <= 50 ? 1 : (r <= 70 ? 2 : (r <= 80 ? 3 : (r <= 90 ? 4 : 5))));
        if ((encounter_specials & (1 << k)) == 0) {
            debug_printf("\nWORLD MAP: specail index #%d\n", k);
            encounter_specials |= 1 << k;
            *special = k;
            return true;
        }
    }
}

int wmap_travel_iteration(WorldTravel* travel)
{
    int terrain = wmap_terrain_at(world_xpos, world_ypos);
    int step = 0;
    bool costsTime = true;
    // Terrain 1 steps on every second iteration and pays time on both.
    if (terrain == 1) {
        travel->countdown--;
        if (travel->countdown <= 0) {
            step = travel_step();
            travel->countdown = 2;
        }
    } else if (terrain == 2) {
        step = travel_step();
        travel->countdown--;
        // On terrain 2 every fourth iteration gains a second step and costs no time, making five
        // steps for three payments. A line that has ended or met water gets no second step.
        if (travel->countdown <= 0 && step == 0) {
            step = travel_step();
            travel->countdown = 4;
            costsTime = false;
        }
    } else {
        step = travel_step();
        travel->countdown = 0;
    }

    // A queue stop returns before the route and day counter are touched; the step already taken
    // stands. An iteration that costs no time does not look at the queue either.
    if (costsTime && pass_time()) {
        return WMAP_TRAVEL_QUEUE;
    }
    mark_route(travel);

    wmap_mile++;
    if (wmap_mile >= wmap_day) {
        // An encounter outranks arrival or water on the same iteration. A completed line reports
        // completion again when travel is resumed.
        if (wmap_daily_check(&travel->special)) {
            return WMAP_TRAVEL_ENCOUNTER;
        }
    }
    if (step == 1) {
        return WMAP_TRAVEL_ARRIVED;
    }
    return step == 2 ? WMAP_TRAVEL_BLOCKED : WMAP_TRAVEL_GOING;
}

int wmap_timed_events()
{
    if (game_get_global_var(10) == 0 && game_get_global_var(101) != 2) {
        debug_printf("\nWORLD MAP: Shelm water time ran out (death).\n");
        wmap_disable_buttons();
        wmap_blank_window();
        gmovie_play(MOVIE_WATER_DEATH, MOVIE_FLAGS);
        // The deadline is the player's death: the game ends and the main menu comes back.
        game_user_wants_to_quit = QUIT_REQUEST_MAIN_MENU;
        return WMAP_TIMED_LEAVE;
    }

    bool loaded = false;
    bool loadFailed = false;
    if (deadline_passed(147)) {
        debug_printf("\nWORLD MAP: Doing first destruction event.\n");
        gmovie_play(MOVIE_FIRST_DESTRUCTION, MOVIE_FLAGS);
        game_set_global_var(308, 2);
        // Each destruction sets its own flag, 17 or 18, and tests the other's, so the party is
        // sent home by whichever comes second. If both fall due in one frame, the first sets 17
        // below and the second then finds it.
        if (game_get_global_var(18) != 0) {
            bool failed = return_home();
            loadFailed = loadFailed || failed;
            loaded = loaded || !failed;
        }
        stat_pc_add_experience(10000);
        add_clamped(155, 5);
        const char* text = wmap_message(500);
        if (text != nullptr) {
            display_print(text);
        }
        game_set_global_var(147, 0);
        game_set_global_var(17, 1);
    }
    if (deadline_passed(55)) {
        debug_printf("\nWORLD MAP: Doing second destruction event.\n");
        gmovie_play(MOVIE_SECOND_DESTRUCTION, MOVIE_FLAGS);
        game_set_global_var(309, 2);
        if (game_get_global_var(17) != 0) {
            bool failed = return_home();
            loadFailed = loadFailed || failed;
            loaded = loaded || !failed;
        }
        stat_pc_add_experience(10000);
        add_clamped(155, 10);
        game_set_global_var(55, 0);
        game_set_global_var(18, 1);
    }
    // A failed load is only logged; the rewards and flags above stand, and the result is
    // WMAP_TIMED_NONE unless the other load succeeded.
    if (loadFailed) {
        debug_printf("\n** WORLD MAP: Error running specail event! **\n");
    }
    return loaded ? WMAP_TIMED_MAP_LOADED : WMAP_TIMED_NONE;
}

int worldmap_script_jump(int town, int /*reserved*/)
{
    if (static_cast<unsigned>(town) >= TOWN_COUNT) {
        return -1;
    }
    // The unsigned casts turn a negative position into a huge section number, which matches no
    // town.
    if (static_cast<unsigned>(world_xpos) / WORLD_SECTION == static_cast<unsigned>(city_location[town][0])
        && static_cast<unsigned>(world_ypos) / WORLD_SECTION == static_cast<unsigned>(city_location[town][1])) {
        return 0;
    }
    // The world's content is read when it is first needed; without it every section is open country.
    if (wmap_tables() == nullptr) {
        wmap_tables_load();
    }
    TargetTown(town);
    wmap_compute_speed();
    wmap_mile = 0;
    int countdown = 0;
    // Ends because the line has a fixed length and each terrain keeps stepping along it. Healing
    // still comes once per wmap_day iterations, but the encounter dice are not rolled.
    for (;;) {
        int terrain = wmap_terrain_at(world_xpos, world_ypos);
        int done = 0;
        if (terrain == 1) {
            countdown--;
            if (countdown <= 0) {
                done = world_move_step();
                countdown = 2;
            }
            inc_game_time(time_adder);
        } else if (terrain == 2) {
            done = world_move_step();
            countdown--;
            if (countdown <= 0 && done == 0) {
                done = world_move_step();
                countdown = 4;
            }
        } else {
            done = world_move_step();
            inc_game_time(time_adder);
            countdown = 0;
        }
        wmap_mile++;
        if (wmap_mile >= wmap_day) {
            wmap_mile = 0;
            heal_party();
        }
        if (done == 1) {
            return 0;
        }
    }
}

} // namespace drovane
