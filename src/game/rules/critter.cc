// Critters (only the critter data block is in place so far).
#include "game/rules/critter.h"

#include <algorithm>
#include <climits>

#include "game/rules/stat.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"

namespace drovane {

int critter_read_data(DB_FILE* stream, CritterProtoData* data)
{
    if (db_freadInt(stream, &data->flags) == -1)
        return -1;
    if (db_freadIntCount(stream, data->baseStats, SAVEABLE_STAT_COUNT) == -1)
        return -1;
    if (db_freadIntCount(stream, data->bonusStats, SAVEABLE_STAT_COUNT) == -1)
        return -1;
    if (db_freadIntCount(stream, data->skills, SKILL_COUNT) == -1)
        return -1;
    if (db_freadInt(stream, &data->bodyType) == -1)
        return -1;
    if (db_freadInt(stream, &data->experience) == -1)
        return -1;
    if (db_freadInt(stream, &data->killType) == -1)
        return -1;
    return 0;
}

int critter_write_data(DB_FILE* stream, CritterProtoData* data)
{
    if (db_fwriteInt(stream, data->flags) == -1)
        return -1;
    if (db_fwriteIntCount(stream, data->baseStats, SAVEABLE_STAT_COUNT) == -1)
        return -1;
    if (db_fwriteIntCount(stream, data->bonusStats, SAVEABLE_STAT_COUNT) == -1)
        return -1;
    if (db_fwriteIntCount(stream, data->skills, SKILL_COUNT) == -1)
        return -1;
    if (db_fwriteInt(stream, data->bodyType) == -1)
        return -1;
    if (db_fwriteInt(stream, data->experience) == -1)
        return -1;
    if (db_fwriteInt(stream, data->killType) == -1)
        return -1;
    return 0;
}

// pending: reads the character file (block, name, tagged skills, traits, character points).
int pc_load_data(const char* path)
{
    (void)path;
    return -1;
}

// pending: the player's name becomes "None" and the kill counts zero.
int critter_reset()
{
    return 0;
}

// pending: the player's name for the player, the script name of other critters.
char* critter_name(Object* critter)
{
    (void)critter;
    static char none[] = "None";
    return none;
}

// pending: a critter that reaches 0 hit points dies (critter_kill); until then only the stored value changes.
int critter_adjust_hits(Object* critter, int amount)
{
    if (critter == nullptr) {
        return 0;
    }
    long long hits = static_cast<long long>(critter->data.critter.hp) + amount;
    long long maximum = stat_level(critter, STAT_MAXIMUM_HIT_POINTS);
    critter->data.critter.hp = static_cast<int>(std::clamp<long long>(std::min(hits, maximum), INT_MIN, INT_MAX));
    return 0;
}

int critter_get_hits(Object* critter)
{
    return critter != nullptr ? critter->data.critter.hp : 0;
}

int critter_get_poison(Object* critter)
{
    return critter != nullptr ? critter->data.critter.poison : 0;
}

int critter_get_rads(Object* critter)
{
    return critter != nullptr ? critter->data.critter.radiation : 0;
}

// pending: a positive amount is cut by the poison resistance, and the poison events and messages follow.
int critter_adjust_poison(Object* critter, int amount)
{
    if (critter == nullptr || critter != obj_dude) {
        return -1;
    }
    long long level = static_cast<long long>(critter->data.critter.poison) + amount;
    critter->data.critter.poison = static_cast<int>(std::clamp<long long>(level, 0, INT_MAX));
    return 0;
}

// pending: a positive amount is cut by the radiation resistance; the check flag, the counter and the
// messages follow.
int critter_adjust_rads(Object* critter, int amount)
{
    if (critter == nullptr || critter != obj_dude) {
        return -1;
    }
    long long level = static_cast<long long>(critter->data.critter.radiation) + amount;
    critter->data.critter.radiation = static_cast<int>(std::clamp<long long>(level, 0, INT_MAX));
    return 0;
}

bool critter_is_crippled(Object* critter)
{
    constexpr int crippled = 0x4 | 0x8 | 0x10 | 0x20 | 0x40;
    return critter != nullptr && (critter->data.critter.combat.results & crippled) != 0;
}

int critter_is_active(Object* critter)
{
    // Results bits of a critter that cannot act: dead, knocked out, loses its next turn.
    constexpr int inactive = 0x80 | 0x1 | 0x8000;
    if (critter == nullptr)
        return 0;
    return (critter->data.critter.combat.results & inactive) == 0 ? 1 : 0;
}

// Timed events of critters; pending until critters land.

// pending: stands a knocked-out critter up (or only ends the knockout while it is not on the map).
int critter_wake_up(Object* /*critter*/, void* /*data*/)
{
    return 0;
}

// pending: ends the knockout of a critter left behind with the map; 1 removes the event.
int critter_wake_clear(Object* /*critter*/, void* /*data*/)
{
    return 1;
}

// pending: applies a dose of poison damage and queues the next.
int critter_check_poison(Object* /*critter*/, void* /*data*/)
{
    return 0;
}

// pending: applies or lifts a radiation effect.
int critter_process_rads(Object* /*critter*/, void* /*data*/)
{
    return 0;
}

// pending: reads a radiation payload; refused until its record is known.
int critter_load_rads(DB_FILE* /*stream*/, void** data)
{
    *data = nullptr;
    return -1;
}

// pending: writes a radiation payload.
int critter_save_rads(DB_FILE* /*stream*/, void* /*data*/)
{
    return -1;
}

// pending: tests the player's sneak skill and queues the next check.
int critter_sneak_check(Object* /*critter*/, void* /*data*/)
{
    return 0;
}

// pending: ends sneaking when the map is left; 1 removes the event.
int critter_sneak_clear(Object* /*critter*/, void* /*data*/)
{
    return 1;
}

static const CritterTestHooks* test_hooks = nullptr;

void critter_set_test_hooks(const CritterTestHooks* hooks)
{
    test_hooks = hooks;
}

// pending: the kill type from the critter's prototype.
int critter_kill_count_type(Object* critter)
{
    if (test_hooks != nullptr && test_hooks->kill_count_type != nullptr)
        return test_hooks->kill_count_type(critter);
    return -1;
}

// pending: adds the healing rate for each hour.
int critter_heal_hours(Object* critter, int hours)
{
    if (test_hooks != nullptr && test_hooks->heal_hours != nullptr)
        return test_hooks->heal_hours(critter, hours);
    return 0;
}

// pending: reads the critter's results word.
bool critter_is_dead(Object* critter)
{
    return critter != nullptr && (critter->data.critter.combat.results & 0x80) != 0;
}

// pending: the body type of the critter's prototype.
int critter_body_type(Object* critter)
{
    Proto* proto;
    if (critter == nullptr || proto_ptr(critter->pid, &proto) == -1)
        return 0;
    return proto->critter.data.bodyType;
}

// pending: knocked down (results 0x2) or dead (results 0x80).
bool critter_is_prone(Object* critter)
{
    if (critter == nullptr || fid_type(critter->fid) != OBJ_TYPE_CRITTER)
        return false;
    return (critter->data.critter.combat.results & 0x82) != 0;
}

// pending: one action point a hex, fewer with the perks that speed walking.
int critter_compute_ap_from_distance(Object* /*critter*/, int distance)
{
    return distance;
}

// pending: the bit of the player prototype's flags word.
bool is_pc_flag(int flag)
{
    if (test_hooks != nullptr && test_hooks->is_pc_flag != nullptr)
        return test_hooks->is_pc_flag(flag);
    return false;
}

// pending: sneaking (bit 0) also rolls the sneak skill and queues the sneak check; the indicator boxes are
// redrawn. Until then only the bit is set.
void pc_flag_on(int flag)
{
    Proto* proto;
    if (static_cast<unsigned>(flag) < 32 && proto_ptr(PROTO_PLAYER_PID, &proto) != -1) {
        proto->critter.data.flags |= 1 << flag;
    }
}

// pending: clears the bit of the player prototype's flags word.
void pc_flag_off(int flag)
{
    if (test_hooks != nullptr && test_hooks->pc_flag_off != nullptr)
        test_hooks->pc_flag_off(flag);
}


// pending: the daily check of the player's radiation level and its effects.
int critter_check_rads(Object* /*critter*/)
{
    return 0;
}

} // namespace drovane
