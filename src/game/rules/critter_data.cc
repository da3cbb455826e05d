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

// Moves the critter data block between memory and a stream field by field, and wraps it into
// character files: the block, 32 name bytes, tagged skills, traits, then character points. Loading
// a character takes two steps: pc_read_data fills and checks a local copy, then pc_take_data hands
// it to the player's prototype, pc_name, the skill and trait modules and character_points. A bad
// file is thus refused before the player changes. Reading stops at the first failure with earlier
// fields already overwritten, so callers that must keep the old block read into a spare one.
// Readers and writers must keep the same field order.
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

// Reads straight into the caller's block, so a file that ends early leaves it partly replaced; the
// stream is closed on success and failure alike.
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
    // A failed write closes the stream without db_fcommit, so the old file stays in place.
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

// Bonus statistics, flags, body type, experience and kill type are not examined. pc_read_data
// calls this after it has overwritten some fields, so the verdict is on the final block.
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
    // "." and ".." hold no separator, so the search below would let them through; they need their
    // own test.
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    // One slash, backslash or colon anywhere refuses the name: "hero.gcd" passes, "saves/hero.gcd"
    // does not.
    return std::strpbrk(name, "/\\:") == nullptr;
}

// pc_take_data copies the tag array whole and passes on exactly two traits, so both sizes must
// match the constants of the skill and trait modules.
static_assert(sizeof(CharacterFileData::tags) / sizeof(int) == SKILL_TAG_COUNT);
static_assert(sizeof(CharacterFileData::traits) / sizeof(int) == PC_TRAIT_MAX);

int pc_read_data(const char* path, CharacterFileData* file)
{
    if (path == nullptr || file == nullptr)
        return -1;
    DB_FILE* stream = db_fopen(path, "rb");
    if (stream == nullptr)
        return -1;
    // Everything lands in this local first; *file is assigned only after the last check, which
    // keeps it unchanged on failure.
    CharacterFileData read;
    int result = -1;
    // The whole name field must be there; a name of 32 characters has no terminator and is kept whole.
    if (critter_read_data(stream, &read.data) == 0
        && db_fread(read.name, 1, PC_NAME_SIZE, stream) == static_cast<size_t>(PC_NAME_SIZE)
        && skill_read_tags(stream, read.tags) == 0 && trait_read(stream, read.traits) == 0
        && db_freadInt(stream, &read.points) == 0 && read.points >= 0) {
        // Loading sets these whatever the file holds, so the limits are checked on what the player gets.
        read.data.baseStats[29] = 100;
        // Body type, experience and kill type are forced to 0, so a file cannot bring in its own
        // values for them.
        read.data.bodyType = 0;
        read.data.experience = 0;
        read.data.killType = 0;
        // The array has 33 elements, so index 32 is the spare one behind the 32 bytes read.
        read.name[PC_NAME_SIZE] = '\0';
        if (critter_data_in_limits(read.data)) {
            *file = read;
            result = 0;
        }
    }
    db_fclose(stream);
    return result;
}

int pc_take_data(const CharacterFileData& file)
{
    Proto* proto;
    // Looked up before anything is assigned: when it fails, name, skills, traits and points are
    // still the old ones.
    if (proto_ptr(PROTO_PLAYER_PID, &proto) == -1)
        return -1;
    proto->critter.data = file.data;
    std::memcpy(pc_name, file.name, sizeof(pc_name));
    // The file is const, so skill_set_tags works on a local copy of the tags.
    int tags[SKILL_TAG_COUNT];
    std::memcpy(tags, file.tags, sizeof(tags));
    skill_set_tags(tags, SKILL_TAG_COUNT);
    trait_set(file.traits[0], file.traits[1]);
    character_points = file.points;
    return 0;
}

int pc_load_data(const char* path)
{
    Proto* proto;
    CharacterFileData file;
    // The prototype is looked up first, so no file is opened when there is no player block to
    // fill.
    if (proto_ptr(PROTO_PLAYER_PID, &proto) == -1 || pc_read_data(path, &file) == -1)
        return -1;
    return pc_take_data(file);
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
    // Same order as pc_read_data expects. The name goes out as exactly 32 bytes without the
    // terminator in the 33rd; the || chain stops at the first failed write.
    if (critter_write_data(stream, &proto->critter.data) == -1
        || db_fwrite(pc_name, 1, PC_NAME_SIZE, stream) != static_cast<size_t>(PC_NAME_SIZE)
        || skill_save(stream) == -1 || trait_save(stream) == -1 || db_fwriteInt(stream, character_points) == -1) {
        db_fclose(stream);
        return -1;
    }
    return db_fcommit(stream);
}

} // namespace drovane
