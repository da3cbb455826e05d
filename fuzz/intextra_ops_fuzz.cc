// Runs random well-formed scripts over the game opcodes that read and change the world on the sample map: each
// input is a list of steps, a byte choosing the opcode and one byte per argument choosing a value of the argument's kind (integers of
// interest, the map's objects, the script's owner or the last object a step gave). The script runs as the
// guard's own, or the map script's once the guard's is gone; the map is loaded again when neither is left and
// every so many inputs. A combat the steps asked for is fought after the run, the AI playing its turns and the
// player ending each at once, for a few rounds at most. Freed memory is poisoned at once, and freeing a live object's memory any other way than
// its destruction aborts, and so does the game's error box.
// Each step's integer result is logged. Of the steps the engine reaches from the start code, the target reads
// the rule of the opcodes whose result follows from their arguments alone (an art identifier's animation code,
// the tile in a direction, whether a roll's result is a success or a critical one, a random number's range)
// and checks every such step; the getters of an object's pid, art type, art identifier, tile and elevation,
// the player's values and whether a tile is in view it checks while no step before them could have changed
// what they read, against the world as it stood before the run. The model carries on past the steps that only
// read (distances and directions between tiles and objects, an object's traits, a critter's statistics, skills,
// poison and flight, what it carries, whether it is locked or open, the global and map variables) and the
// setters of the global and map variables and of locks, whose values it keeps for the getters after them; the opcodes that do nothing or always give one value it checks anywhere.
// An input may instead give its steps to a procedure of the guard's or the door's script, which the engine then
// runs from one of its own paths: an attack on the guard, a turn of combat, the player's use of the door, a talk
// with the guard. The steps may destroy the object, the other party or anything else, and what the engine does
// after the procedure must read none of it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/rules/combat.h"
#include "game/rules/object_behaviour.h"
#include "game/screens/gdialog.h"
#include "game/base/game_shared.h"
#include "game/base/game_vars.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/shell/game_main.h"
#include "game/sound/gsound.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "game/rules/roll.h"
#include "int/intextra.h"
#include "int/intrpret.h"
#include "int/intrpret_opcodes.h"
#include "platform.h"
#include "plib/vxw/win.h"
#include "support/game_ops.h"
#include "support/interp_env.h"
#include "support/object_free_check.h"
#include "support/opcode_world.h"
#include "support/sample_copy.h"
#include "support/sample_world.h"
#include "support/scratch.h"
#include "support/script_asm.h"
#include "support/script_probe.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int MAX_STEPS = 48;
constexpr int RELOAD_EVERY = 32;

const int interesting[] = {0, 1, 2, 3, -1, -2, 5, 6, 7, 8, 9, 10, 12, 47, 48, 49, 63, 64, 100, 200, 666, 669,
    1000, 20100, 20102, 20305, 20086, 20088, 39999, 40000, -40000, INT_MAX, INT_MIN, 0x1000000, 0x1000001,
    0x1000002, 0x2000002, 0x0000001, 0x0000002, 0x5000010, 0x7FF,
    // metarule codes, animation codes and flags, a day and a day and a minute of ticks, the violent-fall critter
    13, 14, 15, 16, 22, 20, 36, 37, 51, 55, 1010, 0x10, 0x11, 600, 864000, 1728600, 0x100002F,
    // the pids of items the chest holds three and seventy-five of
    4, 0x29};
constexpr int INTERESTING_COUNT = sizeof(interesting) / sizeof(interesting[0]);


bool opened = false;
int inputs = 0;
// The sample set lives here for the whole run.
ScratchDir* data_dir = nullptr;

uint32_t fade_tick = 0;
// Set when the game asks to end the program: the running script stops there and the input ends.
bool exit_requested = false;

void request_exit(int /*status*/)
{
    exit_requested = true;
    if (Program* program = interpretGetCurrentProgram()) {
        program->flags |= PROGRAM_FLAG_EXITED;
    }
}

void start()
{
    // Freed blocks go back at once, where the sanitizer poisons them, instead of waiting in the allocator's
    // cache for the next object; and an object's memory freed outside its one destruction path aborts.
    object_free_check_start(true);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform_set_exit(request_exit);
    // The game shows its error box only where it gives up and ends, the player's progress lost: no input may
    // reach one.
    win_set_system_error_box([](const char* text) {
        std::fprintf(stderr, "error box: %s\n", text);
        std::abort();
    });
    data_dir = new ScratchDir();
    // The game finds its files in the working directory, but only while it runs: between inputs the fuzzer
    // reads and writes corpus files by the paths it was given, which may be relative.
    ScopedCwd cwd(data_dir->path());
    static char arg0[] = "drovane";
    static char* argv[] = {arg0, nullptr};
    bool built = sample_copy(data_dir->path());
    // The game palette times a fade at start-up: frames advance a fake tick instead of sleeping.
    platform_set_clock([] { return fade_tick; }, [](uint32_t ms) { fade_tick += ms; });
    opened = built && opcode_world_open(argv);
    // The interpreter's test clock stands still; counters that roll on the interface bar wait on the clock,
    // so time must pass with every wait.
    platform_set_clock([] { return fade_tick; }, [](uint32_t ms) { fade_tick += ms; });
    // Reloads need not decode the map's music.
    gsound_background_disable();
    if (!opened) {
        std::fprintf(stderr, "the sample map did not open (set built: %d)\n", built ? 1 : 0);
    }
    interpretSetRunLimit(5000);
    // Rolls follow from the inputs alone, so that a run replays.
    roll_set_seed(1);
}

void reload()
{
    // The start map again, as opcode_world_enter loads it.
    char name[] = "s13ent.map";
    map_load(name);
}

uint8_t next(const uint8_t*& data, const uint8_t* end)
{
    return data < end ? *data++ : 0;
}

void push_argument(ScriptAsm& code, char kind, uint8_t choice)
{
    switch (kind) {
    case 'i':
        code.pushInt(interesting[choice % INTERESTING_COUNT]);
        break;
    case 's': {
        // Plain text, an effect and a map of the set, and a name that tries to leave its folder.
        static const char* const texts[] = {"fuzz", "", "ib1p1xx1", "other.map", "..\\secret"};
        code.pushString(texts[choice % 5]);
        break;
    }
    case 'v':
        if (choice % 3 == 0) {
            code.pushString(choice % 2 == 0 ? "value" : "test.map");
        } else if (choice % 9 == 1) {
            push_object(code, opcode_world_object(WORLD_GUARD_ID)); // an object where any value fits
        } else {
            code.pushInt(interesting[choice % INTERESTING_COUNT]);
        }
        break;
    default:
        switch (choice % 7) {
        case 0:
            code.pushInt(0);
            break;
        case 1:
            push_object(code, obj_dude);
            break;
        case 2:
            push_object(code, opcode_world_object(WORLD_GUARD_ID));
            break;
        case 3:
            push_object(code, opcode_world_object(WORLD_DOOR_ID));
            break;
        case 4:
            push_object(code, opcode_world_object(WORLD_CHEST_ID));
            break;
        case 5:
            code.op(0x80BC); // self_obj
            break;
        default:
            code.fetchGlobal(0); // the last object a step gave
            break;
        }
        break;
    }
}

// The player's turns of the combat served after an input: each ends at once, and the combat itself after a few.
constexpr int PLAYER_TURNS = 4;
int player_turns = 0;

int player_input()
{
    if (++player_turns >= PLAYER_TURNS) {
        game_user_wants_to_quit = QUIT_REQUEST_LEAVE_COMBAT;
        return -1;
    }
    return ' ';
}

const CombatTestHooks combat_hooks = {
    .delete_critter = nullptr,
    .anim_begin = nullptr,
    .anim_finished = nullptr,
    .turn = nullptr,
    .player_input = player_input,
};

// Fights the combat the steps asked for, as the game loop would, and drops the other requests: those open
// screens that wait for the player.
void serve_combat()
{
    int flags = scripts_request_flags();
    STRUCT_664980 request = *scripts_request_combat_record();
    scripts_clear_state();
    if ((flags & SCRIPT_REQUEST_COMBAT) == 0 || exit_requested || game_user_wants_to_quit != 0) {
        return;
    }
    // Only critters in sight fight: the player, hidden on the test map, too.
    obj_turn_on(obj_dude, nullptr);
    player_turns = 0;
    combat_set_test_hooks(&combat_hooks);
    combat((flags & SCRIPT_REQUEST_COMBAT_NO_RECORD) != 0 ? nullptr : &request);
    combat_set_test_hooks(nullptr);
    // The next input starts on a fresh map with the player whole again, or few inputs would fight.
    obj_dude->data.critter.combat.results = 0;
    obj_dude->data.critter.hp = stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS);
    reload();
}

// The engine paths a procedure is reached by.
enum class Path { Start, Attack, Turn, Use, Talk, Count };

// The procedure of the guard (the door for a use) that holds an input's steps, and how the engine reaches it.
struct Reach {
    int owner;
    int proc;
};
const Reach reaches[] = {
    {WORLD_GUARD_ID, SCRIPT_PROC_DAMAGE},
    {WORLD_GUARD_ID, SCRIPT_PROC_COMBAT},
    {WORLD_GUARD_ID, SCRIPT_PROC_DESTROY},
    {WORLD_GUARD_ID, SCRIPT_PROC_COMBAT},
    {WORLD_DOOR_ID, SCRIPT_PROC_USE},
    {WORLD_GUARD_ID, SCRIPT_PROC_TALK},
};

// Fights a combat the two critters start, the AI playing, the player ending each turn at once.
void fight(Object* attacker, Object* defender)
{
    if (attacker == nullptr || defender == nullptr) {
        return;
    }
    obj_turn_on(obj_dude, nullptr);
    player_turns = 0;
    STRUCT_664980 request{};
    request.attacker = obj_handle(attacker);
    request.defender = obj_handle(defender);
    // At least a point of damage, so that the damage procedure runs.
    request.minDamage = 1;
    request.maxDamage = INT_MAX;
    combat_set_test_hooks(&combat_hooks);
    combat(&request);
    combat_set_test_hooks(nullptr);
    obj_dude->data.critter.combat.results = 0;
    obj_dude->data.critter.hp = stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS);
}

// Runs the engine path that reaches the procedure holding the steps.
void take_path(Path path)
{
    Object* guard = opcode_world_object(WORLD_GUARD_ID);
    Object* raider = opcode_world_object(WORLD_RAIDER_ID);
    switch (path) {
    case Path::Attack:
        fight(raider, guard);
        break;
    case Path::Turn:
        fight(guard, raider);
        break;
    case Path::Use:
        if (Object* door = opcode_world_object(WORLD_DOOR_ID)) {
            obj_use(obj_dude, door);
        }
        break;
    case Path::Talk:
        if (guard != nullptr && obj_move_to_tile(obj_dude, guard->tile + 2, guard->elevation, nullptr) == 0) {
            gdialog_enter(guard, 0);
        }
        break;
    default:
        break;
    }
}

// Gives the steps' program to the owner's script for the run of the path, and its own back afterwards when the
// script is still there; false when the owner or its script is missing.
bool run_on_path(ScriptAsm& code, const Reach& reach, Path path)
{
    Object* owner = opcode_world_object(reach.owner);
    if (owner == nullptr) {
        return false;
    }
    if (owner->sid == -1 && script_probe_give(owner) == -1) {
        return false;
    }
    int sid = owner->sid;
    Script* script;
    if (scr_ptr(sid, &script) == -1) {
        return false;
    }
    Script kept = *script;
    Program* program = script_probe_install(sid, code, "steps.int");
    if (program == nullptr) {
        return false;
    }
    take_path(path);
    if (scr_ptr(sid, &script) == 0 && script->program == program) {
        script->program = kept.program;
        script->flags = (script->flags & ~SCRIPT_FLAG_LOADED) | (kept.flags & SCRIPT_FLAG_LOADED);
        std::copy(kept.procs, kept.procs + SCRIPT_PROC_COUNT, script->procs);
    }
    // Ended, it goes with the next update of the programs.
    program->flags |= PROGRAM_FLAG_EXITED;
    return true;
}

// What the target knows of a step whose result it reads on its own.
struct Step {
    int opcode = 0;
    int ints[3] = {};
    // The object argument's fields before the run: later steps may destroy it.
    bool object = false;
    int pid = 0;
    int elevation = 0;
    int tile = 0;
    int fid = 0;
    bool known = true; // the object argument is one the target knows before the run
    bool first = false; // no step before it may have changed the world
    // The result the model gives for the opcodes read as the steps are built.
    bool wanted = false;
    int want = 0;
};

// The opcodes whose result the target reads; those taking an object or reading the world hold only while every
// step before them did too.
bool modelled(int opcode)
{
    switch (opcode) {
    case 0x8100:
    case 0x80EC:
    case 0x80D4:
    case 0x8149:
    case 0x80C8:
    case 0x814A:
    case 0x80AF:
    case 0x80B0:
    case 0x80A6:
    case 0x80F8:
    case 0x80D5:
    case 0x80B4:
    case 0x80D2:
    case 0x80D3:
    case 0x814C:
    case 0x80F3:
    case 0x80CA:
    case 0x80BA:
    case 0x80C5:
    case 0x80C6:
    case 0x80C3:
    case 0x80C4:
    case 0x8128:
    case 0x80AD:
    case 0x80B5:
    case 0x812D:
    case 0x812E:
    case 0x812F:
    case 0x8130:
    case 0x8123:
    case 0x8151:
    case 0x80AA:
        return true;
    default:
        return false;
    }
}

// The world as the first steps read it.
struct Before {
    int pc_stats[5] = {};
    int view_centre = 0;
};

// The grid: 200 by 200 hexes; a step's offset by direction for even and odd columns.
constexpr int GRID = 200;
constexpr int STEP_OFFSET[2][6] = {{-1, GRID - 1, GRID, GRID + 1, 1, -GRID}, {-GRID - 1, -1, GRID, 1, 1 - GRID, -GRID}};

// tile_num_in_direction as a script sees it; false where the target does not follow the walk (off the grid).
bool tile_in_direction(int tile, int rotation, int distance, int* result)
{
    if (tile == -1 || rotation < 0 || rotation > 5 || distance == 0) {
        *result = -1;
        return true;
    }
    if (distance < 0) {
        *result = tile < -1 ? -1 : tile;
        return true;
    }
    if (tile < 0 || tile >= GRID * GRID) {
        return false;
    }
    for (int step = 0; step < distance; step++) {
        int row = tile / GRID;
        int column = tile % GRID;
        if (row == 0 || row == GRID - 1 || column == 0 || column == GRID - 1) {
            break;
        }
        tile += STEP_OFFSET[column & 1][rotation];
    }
    *result = tile;
    return true;
}

// A tile's box corner on the screen, less the view's offset, which cancels in every difference: columns run
// mirrored, each pair of them climbs (48, -12) and each row goes (16, 12) down.
void tile_point(int tile, int* x, int* y)
{
    int j = GRID - 1 - tile % GRID;
    int i = tile / GRID;
    *x = 48 * (j / 2) + 32 * (j % 2) + 16 * i;
    *y = -12 * (j / 2) + 12 * i;
}

// The direction from one tile of the grid to another: the compass bearing of the line between their points,
// in sectors of 60 degrees.
int tile_direction(int from, int to)
{
    int x1, y1, x2, y2;
    tile_point(from, &x1, &y1);
    tile_point(to, &x2, &y2);
    int dx = x2 - x1;
    int dy = y2 - y1;
    if (dx == 0) {
        return dy >= 0 ? 2 : 0;
    }
    int theta = static_cast<int>(std::atan2(-static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / M_PI);
    int bearing = 90 - theta;
    if (bearing < 0) {
        bearing = 450 - theta;
    }
    return std::min(bearing / 60, 5);
}

bool on_grid(int tile)
{
    return tile >= 0 && tile < GRID * GRID;
}

// The steps of the walk from one tile to another, each towards the other's direction; false off the grid or
// for a walk that does not arrive.
bool tile_distance(int from, int to, int* result)
{
    if (!on_grid(from) || !on_grid(to)) {
        return false;
    }
    int steps = 0;
    for (int tile = from; tile != to; steps++) {
        if (!on_grid(tile) || steps > 2 * GRID) {
            return false;
        }
        tile += STEP_OFFSET[(tile % GRID) & 1][tile_direction(tile, to)];
    }
    *result = steps;
    return true;
}

constexpr int FAR = 9999;

// What the model knows of the world the steps change: the variables the setters gave values (no value for a
// map variable given one that is not an integer).
struct Model {
    std::map<int, int> globals;
    std::map<int, std::optional<int>> map_vars;
    // Locks the setters changed, and whether one changed an object the target does not know.
    std::map<const Object*, bool> locked;
    bool locks_lost = false;
};

// The word holding an item's or a scenery object's locked bit; null for other objects.
const int* lock_word(const Object* who)
{
    switch (who->pid >> 24) {
    case 0:
        return &who->data.flags;
    case 2:
        return &who->data.door.openFlags;
    default:
        return nullptr;
    }
}

constexpr int LOCKED = 0x2000000;

// An object argument as it stood before the run; null for none.
struct ObjectArg {
    const Object* object = nullptr;
    bool known = true;
};

// The result of a step the model reads as the steps are built, and the model's changes by a setter; false
// where the result is not the target's to read. `first` is whether every step before it is one the model follows.
bool model_step(int opcode, const int* ints, const ObjectArg* objects, uint8_t value_choice, bool first,
    Model& model, int* result)
{
    // Not implemented, and the trait setters: one answer whatever the world.
    switch (opcode) {
    case 0x80AD:
    case 0x80B5:
    case 0x813C:
        *result = 0;
        return true;
    case 0x8102:
    case 0x8103:
        *result = -1;
        return true;
    case 0x80D2:
        if (ints[0] == -1 || ints[1] == -1) {
            *result = FAR;
            return true;
        }
        return tile_distance(ints[0], ints[1], result);
    case 0x814C:
        if (!on_grid(ints[0]) || !on_grid(ints[1])) {
            return false;
        }
        *result = tile_direction(ints[0], ints[1]);
        return true;
    default:
        break;
    }
    if (!first) {
        return false;
    }
    const Object* who = objects[0].object;
    switch (opcode) {
    case 0x812E:
    case 0x812F:
        if (!objects[0].known) {
            model.locks_lost = true;
        } else if (who != nullptr && lock_word(who) != nullptr) {
            model.locked[who] = opcode == 0x812E;
        }
        return false;
    case 0x812D: {
        if (who == nullptr || !objects[0].known) {
            *result = 0;
            return objects[0].known;
        }
        if (model.locks_lost) {
            return false;
        }
        auto kept = model.locked.find(who);
        const int* word = lock_word(who);
        *result = kept != model.locked.end() ? kept->second : word != nullptr && (*word & LOCKED) != 0;
        return true;
    }
    case 0x80C6:
        if (num_game_global_vars > 0 && ints[0] >= 0 && ints[0] < num_game_global_vars) {
            model.globals[ints[0]] = ints[1];
        }
        return false;
    case 0x80C5: {
        if (num_game_global_vars == 0) {
            *result = -1;
        } else if (ints[0] < 0 || ints[0] >= num_game_global_vars) {
            *result = 0;
        } else {
            auto kept = model.globals.find(ints[0]);
            *result = kept != model.globals.end() ? kept->second : game_global_vars[ints[0]];
        }
        return true;
    }
    case 0x80C4: {
        ProgramValue stored;
        if (map_get_global_var(ints[0], stored) == 0) {
            // The value argument's kinds as the arguments push them.
            std::optional<int> value;
            if (value_choice % 3 != 0 && value_choice % 9 != 1) {
                value = interesting[value_choice % INTERESTING_COUNT];
            }
            model.map_vars[ints[0]] = value;
        }
        return false;
    }
    case 0x80C3: {
        auto kept = model.map_vars.find(ints[0]);
        if (kept != model.map_vars.end()) {
            if (!kept->second) {
                return false;
            }
            *result = *kept->second;
            return true;
        }
        ProgramValue stored;
        if (map_get_global_var(ints[0], stored) == -1) {
            *result = -1;
            return true;
        }
        if (stored.opcode != VALUE_TYPE_INT) {
            return false;
        }
        *result = stored.integerValue;
        return true;
    }
    case 0x8128:
        *result = 0;
        return true;
    default:
        break;
    }
    if (!objects[0].known || !objects[1].known) {
        return false;
    }
    switch (opcode) {
    case 0x80D3: {
        const Object* other = objects[1].object;
        *result = FAR;
        if (who == nullptr || other == nullptr || who->elevation != other->elevation || who->tile == -1
            || other->tile == -1) {
            return true;
        }
        return tile_distance(who->tile, other->tile, result);
    }
    case 0x80F3: {
        // has_trait(type, who, trait): the object's argument is the second.
        const int type = ints[0];
        const int trait = ints[1];
        const bool critter = who != nullptr && (who->pid >> 24) == 1;
        if (who == nullptr || (type != 0 && type != 1 && type != 2)) {
            *result = 0;
            return true;
        }
        if (type != 1) {
            return false; // the player's perks and traits
        }
        switch (trait) {
        case 5:
            *result = critter ? who->data.critter.combat.aiPacket : 0;
            return true;
        case 6:
            *result = critter ? who->data.critter.combat.team : 0;
            return true;
        case 10:
            *result = who->rotation;
            return true;
        case 666:
            *result = (who->flags & 0x1) == 0 ? 1 : 0;
            return true;
        case 669:
            return false; // the weight of what it holds
        default:
            *result = 0;
            return true;
        }
    }
    case 0x8130:
        // Open while it shows a frame other than the first.
        *result = who != nullptr && who->frame != 0 ? 1 : 0;
        return true;
    case 0x8123:
        *result = who != nullptr && (who->pid >> 24) == 1 ? who->data.critter.poison : 0;
        return true;
    case 0x8151:
        *result = who != nullptr && (who->pid >> 24) == 1 && (who->data.critter.combat.maneuver & 0x4) != 0 ? 1 : 0;
        return true;
    case 0x80AA:
        // The skill as the rules give it before the run, of critters only.
        *result = who != nullptr && (who->pid >> 24) == 1 ? skill_level(const_cast<Object*>(who), ints[0]) : 0;
        return true;
    case 0x80CA:
        if (who == nullptr) {
            *result = -1;
            return true;
        }
        // The statistic as the rules give it before the run: the opcode must ask for the right one of the right
        // critter.
        *result = stat_level(const_cast<Object*>(who), ints[0]);
        return true;
    case 0x80BA: {
        // The units of the items of that pid in the top-level slots.
        long long total = 0;
        if (who != nullptr) {
            for (int i = 0; i < who->inventory.length; i++) {
                if (who->inventory.items[i].item->pid == ints[0]) {
                    total += who->inventory.items[i].quantity;
                }
            }
        }
        *result = static_cast<int>(std::min<long long>(total, INT_MAX));
        return true;
    }
    default:
        return false;
    }
}

// The result the rule gives; false where the step's result is not the target's to read.
bool expected_result(const Step& step, const Before& before, int* result)
{
    const bool o = step.object;
    const int x = step.ints[0];
    switch (step.opcode) {
    case 0x814A:
        *result = (x >> 16) & 0xFF;
        return true;
    case 0x80AF:
        *result = x == 2 || x == 3 ? 1 : x == 0 || x == 1 ? 0 : -1;
        return true;
    case 0x80B0:
        *result = x == 0 || x == 3 ? 1 : x == 1 || x == 2 ? 0 : -1;
        return true;
    case 0x80D5:
        return tile_in_direction(x, step.ints[1], step.ints[2], result);
    default:
        break;
    }
    if (!step.first || !step.known) {
        return false;
    }
    switch (step.opcode) {
    case 0x8100:
        *result = o ? step.pid : -1;
        return true;
    case 0x80EC:
        *result = o ? step.elevation : 0;
        return true;
    case 0x80D4:
        *result = o ? step.tile : -1;
        return true;
    case 0x8149:
        *result = o ? step.fid : 0;
        return true;
    case 0x80C8:
        *result = o ? (step.fid >> 24) & 0xF : -1;
        return true;
    case 0x80A6:
        *result = x >= 0 && x < 5 ? before.pc_stats[x] : 0;
        return true;
    case 0x80F8: {
        long long d = static_cast<long long>(before.view_centre) - x;
        *result = (d < 0 ? -d : d) % GRID <= 4 || (d >= -999 && d <= 999) ? 1 : 0;
        return true;
    }
    default:
        return false;
    }
}

void check(bool condition, const Step& step, int got, int wanted)
{
    if (!condition) {
        std::fprintf(stderr, "intextra_ops_fuzz: opcode 0x%X (%d, %d, %d) gave %d, the rule %d\n", step.opcode,
            step.ints[0], step.ints[1], step.ints[2], got, wanted);
        std::abort();
    }
}

// Compares the logged results of the start code's steps with the rule.
void check_results(const std::vector<Step>& steps, const Before& before)
{
    size_t logged = 0;
    for (const LoggedValue& value : interp_values()) {
        if (value.program != "probe.int") {
            continue;
        }
        if (logged >= steps.size()) {
            break;
        }
        const Step& step = steps[logged++];
        int got = value.value.integerValue;
        if (step.wanted) {
            check(value.value.opcode == VALUE_TYPE_INT && got == step.want, step, got, step.want);
            continue;
        }
        if (step.opcode == 0x80B4) {
            int low = step.ints[0];
            int high = step.ints[1];
            // The recorder is idle: a number from the range.
            check(low > high || (got >= low && got <= high), step, got, low);
            continue;
        }
        int wanted = 0;
        if (expected_result(step, before, &wanted)) {
            check(got == wanted, step, got, wanted);
        }
    }
}

} // namespace

// A crash inside an input is written while the working directory is the scratch folder: unless told
// otherwise, crash inputs go beside the directory the fuzzer was started in.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The sample world is built once here, not inside the first input, whose time limit it would eat into.
    start();
    for (int i = 1; i < *argc; i++) {
        if (std::string((*argv)[i]).rfind("-artifact_prefix=", 0) == 0) {
            return 0;
        }
    }
    char here[4096];
    if (getcwd(here, sizeof(here)) == nullptr) {
        return 0;
    }
    static std::string prefix = std::string("-artifact_prefix=") + here + "/";
    static std::vector<char*> args(*argv, *argv + *argc);
    args.push_back(prefix.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!opened || size > 4096) {
        return 0;
    }
    ScopedCwd cwd(data_dir->path());
    Script* script;
    if (++inputs % RELOAD_EVERY == 0
        || (scr_ptr(WORLD_GUARD_SID, &script) == -1 && scr_ptr(map_script_id, &script) == -1)) {
        reload();
    }
    int sid = scr_ptr(WORLD_GUARD_SID, &script) == 0 ? WORLD_GUARD_SID : map_script_id;
    if (scr_ptr(sid, &script) == -1) {
        return 0;
    }
    const uint8_t* end = data + size;
    ScriptAsm code;
    // An input whose first byte is odd ends with an attack on the object its last byte names, so that many
    // inputs fight the combat they asked for after steps that may destroy either side. Its next bits choose the
    // engine path that runs the steps, or none: they are then the start code.
    const uint8_t* last = end - 1;
    const uint8_t mode = next(data, end);
    const bool attack = size > 1 && (mode & 1) != 0;
    if (attack) {
        end = last;
    }
    const int choice = (mode >> 1) % (1 + static_cast<int>(sizeof(reaches) / sizeof(reaches[0])));
    const Reach* reach = choice == 0 ? nullptr : &reaches[choice - 1];
    static const Path paths[] = {Path::Attack, Path::Turn, Path::Attack, Path::Turn, Path::Use, Path::Talk};
    const Path path = reach == nullptr ? Path::Start : paths[choice - 1];
    int body = -1;
    int idle = -1;
    if (reach != nullptr) {
        idle = code.procedure("idle");
        body = code.procedure(script_probe_proc_name(reach->proc));
    }
    code.beginInit();
    // Global 0: the last object a step gave (none at first).
    code.op(OP_SET_GLOBAL);
    code.pushInt(0);
    if (reach != nullptr) {
        // The procedures wait for the engine; entry 1 answers for those the program lacks, doing nothing.
        code.op(OP_STOP_PROG);
        code.beginProc(0);
        code.ret();
        code.beginProc(idle);
        code.ret();
        code.beginProc(body);
    }
    // The objects an argument may name, as they stand before the run; the script's owner only for the guard's.
    Object* const self = sid == WORLD_GUARD_SID ? scr_owner(script) : nullptr;
    const bool self_known = self != nullptr;
    Object* const choices[5] = {nullptr, obj_dude, opcode_world_object(WORLD_GUARD_ID),
        opcode_world_object(WORLD_DOOR_ID), opcode_world_object(WORLD_CHEST_ID)};
    std::vector<Step> logged_steps;
    bool untouched = true;
    Model model;
    for (int step = 0; step < MAX_STEPS && data < end; step++) {
        const OpcodeInfo* info = intExtraOpcodeInfo(WORLD_OPCODES[next(data, end) % WORLD_OPCODE_COUNT]);
        Step read;
        read.opcode = info->opcode;
        int ints = 0;
        int objects = 0;
        ObjectArg object_args[2];
        uint8_t value_choice = 0;
        for (const char* kind = info->args; *kind != '\0'; kind++) {
            const uint8_t choice = next(data, end);
            push_argument(code, *kind, choice);
            if (*kind == 'i' && ints < 3) {
                read.ints[ints++] = interesting[choice % INTERESTING_COUNT];
            } else if (*kind == 'v') {
                value_choice = choice;
            } else if (*kind == 'o') {
                int which = choice % 7;
                // The last object a step gave is none until a step gives one, which none of the first does.
                const Object* object = which < 5 ? choices[which] : which == 5 ? self : nullptr;
                read.known = which != 5 || self_known;
                if (objects < 2) {
                    object_args[objects++] = ObjectArg{object, read.known};
                }
                read.object = object != nullptr;
                if (object != nullptr) {
                    read.pid = object->pid;
                    read.elevation = object->elevation;
                    read.tile = object->tile;
                    read.fid = object->fid;
                }
            }
        }
        read.wanted = model_step(info->opcode, read.ints, object_args, value_choice, untouched, model, &read.want);
        untouched = untouched && modelled(info->opcode);
        read.first = untouched;
        code.op(static_cast<uint16_t>(info->opcode));
        if (info->result == 'o') {
            code.storeGlobal(0);
        } else if (info->result == 'i' || info->result == 'v') {
            // Logged for the check after the run.
            code.op(O_TEST_LOG);
            logged_steps.push_back(read);
        } else if (info->result != '-') {
            code.op(OP_POP);
        }
    }
    if (attack) {
        // attack(target, called shot, rounds, bonuses and damage limits, results): a plain request.
        push_argument(code, 'o', *last);
        for (int value : {0, 1, 0, 0, INT_MAX, 0, 1}) {
            code.pushInt(value);
        }
        code.op(0x80D0);
    }
    exit_requested = false;
    if (reach != nullptr) {
        code.ret();
        if (!run_on_path(code, *reach, path)) {
            reload();
        }
    } else {
        code.op(OP_EXIT_PROG);
        Before before;
        for (int i = 0; i < 5; i++) {
            before.pc_stats[i] = stat_pc_get(i);
        }
        before.view_centre = tile_center_tile;
        interp_values().clear();
        run_as_script(sid, code);
        check_results(logged_steps, before);
    }
    serve_combat();
    // A game that asked to end, or to leave for the main menu, goes no further: the next input starts on
    // the map loaded afresh.
    if (exit_requested || game_user_wants_to_quit != 0) {
        exit_requested = false;
        game_user_wants_to_quit = 0;
        reload();
    }
    // Ended programs go; the guard's own stays with its script.
    updatePrograms();
    interp_values().clear();
    interp_log().clear();
    return 0;
}
