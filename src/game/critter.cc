// Critters (only the critter data block is in place so far).
#include "game/critter.h"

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

// pending: adjusts hit points within the maximum, killing a critter that reaches 0.
int critter_adjust_hits(Object* critter, int amount)
{
    (void)critter;
    (void)amount;
    return 0;
}

} // namespace drovane
