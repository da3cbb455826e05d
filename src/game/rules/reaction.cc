// Reactions: how well a critter is disposed towards the player, kept in its script's first local variables.
// Up the layers: a critter's reaction is kept in its script's local variables.
#include "game/rules/reaction.h"

#include <algorithm>
#include <climits>

#include "game/rules/perk.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/base/game_shared.h"
#include "game/base/game_vars.h"
#include "game/world/object.h"
#include "int/intrpret.h"

namespace drovane {

namespace {

// Script locals: the value, the level kept for scripts, the met mark, and a marker scripts set.
constexpr int LOCAL_VALUE = 0;
constexpr int LOCAL_LEVEL = 1;
constexpr int LOCAL_MET = 2;
constexpr int LOCAL_MARKER = 3;

constexpr int PERK_REACTION_BONUS = 10;
constexpr int PERK_STANDING_PLUS = 39;

bool read_local(int sid, int index, int* value)
{
    ProgramValue local;
    if (scr_get_local_var(sid, index, local) == -1) {
        return false;
    }
    *value = local.integerValue;
    return true;
}

int write_local(int sid, int index, int value)
{
    ProgramValue local;
    local.opcode = VALUE_TYPE_INT;
    local.integerValue = value;
    return scr_set_local_var(sid, index, local);
}

// Reads local 0, adds the change and writes it back; false when it cannot be read.
bool add_to_value(int sid, long long change)
{
    int value;
    if (!read_local(sid, LOCAL_VALUE, &value)) {
        return false;
    }
    write_local(sid, LOCAL_VALUE, static_cast<int>(std::clamp<long long>(value + change, INT_MIN, INT_MAX)));
    return true;
}

int level_for_scripts(int value)
{
    return value > 75 ? 3 : value > 25 ? 2 : 1;
}

bool reaction_first_meeting(int sid)
{
    write_local(sid, LOCAL_VALUE, 50);
    write_local(sid, LOCAL_LEVEL, 2);
    write_local(sid, LOCAL_MET, 1);
    if (!add_to_value(sid, 5LL * stat_level(obj_dude, STAT_CHARISMA) - 25)) {
        return false;
    }
    if (!add_to_value(sid, 10LL * perk_level(PERK_REACTION_BONUS))) {
        return false;
    }
    long long standing = game_get_global_var(155);
    if (perk_level(PERK_STANDING_PLUS) > 0) {
        standing = standing < 0 ? -standing : standing;
    } else {
        int marker;
        if (!read_local(sid, LOCAL_MARKER, &marker)) {
            return false;
        }
        if (marker == 1) {
            standing = -standing;
        }
    }
    if (!add_to_value(sid, standing)) {
        return false;
    }
    if (game_get_global_var(158) > 2 && !add_to_value(sid, -30)) {
        return false;
    }
    long long good = game_get_global_var(159);
    long long bad = game_get_global_var(160);
    if ((3 * good < bad || game_get_global_var(157) == 1) && !add_to_value(sid, 20)) {
        return false;
    }
    if ((2 * bad < good || game_get_global_var(156) == 1) && !add_to_value(sid, -20)) {
        return false;
    }
    int value;
    if (!read_local(sid, LOCAL_VALUE, &value)) {
        return false;
    }
    write_local(sid, LOCAL_LEVEL, level_for_scripts(value));
    return true;
}

} // namespace

int reaction_get(Object* critter)
{
    int sid = critter->sid;
    int met;
    if (!read_local(sid, LOCAL_MET, &met)) {
        return -1;
    }
    if (met == 0 && !reaction_first_meeting(sid)) {
        return -1;
    }
    int value;
    return read_local(sid, LOCAL_VALUE, &value) ? value : -1;
}

int reaction_set(Object* critter, int value)
{
    // A write that fails is reported rather than taken for done.
    return write_local(critter->sid, LOCAL_VALUE, value) == -1 ? -1 : 0;
}

int reaction_to_level(int value)
{
    return level_for_scripts(value) - 1;
}

int reaction_to_level_internal(int sid, int value)
{
    write_local(sid, LOCAL_LEVEL, level_for_scripts(value));
    return 0;
}

int level_to_reaction()
{
    return 0;
}

int reaction_roll(int /*a*/, int /*b*/, int /*c*/)
{
    return 0;
}

int reaction_influence(int /*a*/, int /*b*/, int /*c*/)
{
    return 0;
}

} // namespace drovane
