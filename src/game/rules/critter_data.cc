// The critter data block of prototypes and save section 6, and the player's character files (".gcd").
// Up the layers: a character file carries the character editor's unspent points.
#include <cstring>

#include "game/rules/critter.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/screens/editor.h"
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

int critter_load_data(CritterProtoData* data, const char* path)
{
    DB_FILE* stream = db_fopen(path, "rb");
    if (stream == nullptr)
        return -1;
    int result = critter_read_data(stream, data);
    db_fclose(stream);
    return result;
}

int critter_save_data(CritterProtoData* data, const char* path)
{
    // Written aside and renamed over the old file only when whole.
    DB_FILE* stream = db_fopen_save(path, "wb");
    if (stream == nullptr)
        return -1;
    if (critter_write_data(stream, data) == -1) {
        db_fclose(stream);
        return -1;
    }
    return db_fcommit(stream);
}

void critter_copy(CritterProtoData* to, CritterProtoData* from)
{
    std::memcpy(to, from, sizeof(CritterProtoData));
}

bool critter_data_in_limits(const CritterProtoData& data)
{
    for (int stat = 0; stat < SAVEABLE_STAT_COUNT; stat++) {
        if (!stat_in_range(stat, data.baseStats[stat]))
            return false;
    }
    for (int skill = 0; skill < SKILL_COUNT; skill++) {
        if (data.skills[skill] < 0)
            return false;
    }
    return true;
}

bool critter_is_plain_file_name(const char* name)
{
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strpbrk(name, "/\\:") == nullptr;
}

namespace {

// What a character file replaces, kept so that a refused file leaves the player as he was.
struct PlayerSnapshot {
    CritterProtoData data;
    char name[PC_NAME_SIZE + 1];
    int tags[SKILL_TAG_COUNT];
    int traits[2];
    int points;
};

void take_snapshot(const CritterProtoData& data, PlayerSnapshot* snapshot)
{
    snapshot->data = data;
    std::memcpy(snapshot->name, pc_name, sizeof(snapshot->name));
    skill_get_tags(snapshot->tags, SKILL_TAG_COUNT);
    trait_get(&snapshot->traits[0], &snapshot->traits[1]);
    snapshot->points = character_points;
}

void restore_snapshot(CritterProtoData* data, const PlayerSnapshot& snapshot)
{
    *data = snapshot.data;
    std::memcpy(pc_name, snapshot.name, sizeof(snapshot.name));
    skill_set_tags(const_cast<int*>(snapshot.tags), SKILL_TAG_COUNT);
    trait_set(snapshot.traits[0], snapshot.traits[1]);
    character_points = snapshot.points;
}

int read_character(DB_FILE* stream, CritterProtoData* data)
{
    if (critter_read_data(stream, data) == -1)
        return -1;
    // Statistic 29 is set after loading whatever the file holds.
    data->baseStats[29] = 100;
    if (!critter_data_in_limits(*data))
        return -1;
    char name[PC_NAME_SIZE];
    // The whole field must be there; a name of 32 characters has no terminator and is kept whole.
    if (db_fread(name, 1, PC_NAME_SIZE, stream) != static_cast<size_t>(PC_NAME_SIZE))
        return -1;
    std::memset(pc_name, 0, sizeof(pc_name));
    std::memcpy(pc_name, name, PC_NAME_SIZE);
    if (skill_load(stream) == -1 || trait_load(stream) == -1)
        return -1;
    if (db_freadInt(stream, &character_points) == -1 || character_points < 0)
        return -1;
    return 0;
}

} // namespace

int pc_load_data(const char* path)
{
    Proto* proto;
    if (path == nullptr || proto_ptr(PROTO_PLAYER_PID, &proto) == -1)
        return -1;
    DB_FILE* stream = db_fopen(path, "rb");
    if (stream == nullptr)
        return -1;
    CritterProtoData* data = &proto->critter.data;
    PlayerSnapshot snapshot;
    take_snapshot(*data, &snapshot);
    if (read_character(stream, data) == -1) {
        restore_snapshot(data, snapshot);
        db_fclose(stream);
        return -1;
    }
    data->baseStats[29] = 100;
    data->bodyType = 0;
    data->experience = 0;
    data->killType = 0;
    db_fclose(stream);
    return 0;
}

int pc_save_data(const char* path)
{
    Proto* proto;
    if (path == nullptr || proto_ptr(PROTO_PLAYER_PID, &proto) == -1)
        return -1;
    // Written aside and renamed over the old file only when whole, so a failed save keeps the old one.
    DB_FILE* stream = db_fopen_save(path, "wb");
    if (stream == nullptr)
        return -1;
    if (critter_write_data(stream, &proto->critter.data) == -1
        || db_fwrite(pc_name, 1, PC_NAME_SIZE, stream) != static_cast<size_t>(PC_NAME_SIZE)
        || skill_save(stream) == -1 || trait_save(stream) == -1 || db_fwriteInt(stream, character_points) == -1) {
        db_fclose(stream);
        return -1;
    }
    return db_fcommit(stream);
}

} // namespace drovane
