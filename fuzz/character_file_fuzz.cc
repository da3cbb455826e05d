// Character files (".gcd"): the target reads the input's 428 big-endian bytes on its own (the 92-word critter
// block, the 32-byte name, four tagged skills, two traits, the unspent points) and knows what the loader must
// refuse: a file cut short, a tag or trait outside its range or other than -1 (none), negative points, a base
// statistic outside the rules' limits or a negative skill. A load must refuse exactly those and then leave the
// player, name, tags, traits and points as they were. A load it takes gives the player every value the file
// holds but the four words loading sets (statistic 29 to 100, body type, experience and kill type to 0), and
// writes back the input's first 428 bytes with only those four words changed, and each of the player's
// statistics is the wide sum of the file's base, bonus and trait terms, clamped to the statistic's limits.
//
// Before each load the player is set apart from the input in every field it may take, so a value the reader
// reads but does not take shows as the previous character's.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/base/game_time.h"
#include "game/rules/critter.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/screens/editor.h"
#include "game/world/proto.h"
#include "support/db_fixture.h"
#include "support/rules_world.h"
#include "support/rules_writer.h"
#include "trait_rule.h"

using namespace drovane;

namespace {

// The file's layout, in 32-bit words and bytes.
constexpr size_t kBlockWords = 92;
constexpr size_t kNameAt = 4 * kBlockWords;
constexpr size_t kNameSize = 32;
constexpr size_t kTagsAt = kNameAt + kNameSize;
constexpr size_t kTraitsAt = kTagsAt + 16;
constexpr size_t kPointsAt = kTraitsAt + 8;
constexpr size_t kFileSize = kPointsAt + 4;
// Words of the block: base statistics from 1, skills from 71.
constexpr size_t kBaseAt = 1;
constexpr size_t kSkillsAt = 1 + 2 * 35;
constexpr int kSkills = 18;
constexpr int kTraits = 16;

// The words loading sets whatever the file holds, with the values it sets.
struct SetWord {
    size_t word;
    int32_t value;
};
constexpr SetWord kSetByLoad[] = {
    {kBaseAt + 29, 100}, // statistic 29
    {89, 0},             // body type
    {90, 0},             // experience
    {91, 0},             // kill type
};

static_assert(sizeof(CritterProtoData) == 4 * kBlockWords && PC_NAME_SIZE == kNameSize && SKILL_COUNT == kSkills
              && TRAIT_COUNT == kTraits && SKILL_TAG_COUNT == 4 && PC_TRAIT_MAX == 2);

test::RulesWorld* world = nullptr;
// Each base statistic's limits, from the rules rather than the game.
const std::array<test::StatLimits, 35> statLimits = test::stat_base_limits();

struct Character {
    bool whole = false; // the file holds all 428 bytes
    int32_t words[kBlockWords] = {};
    uint8_t name[kNameSize] = {};
    int32_t tags[4] = {};
    int32_t traits[2] = {};
    int32_t points = 0;
};

int32_t be32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16
                                | static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]));
}

// The input's fields; a short file reads as if padded with zeros.
Character read_character(const uint8_t* data, size_t size)
{
    uint8_t bytes[kFileSize] = {};
    std::memcpy(bytes, data, size < kFileSize ? size : kFileSize);
    Character c;
    c.whole = size >= kFileSize;
    for (size_t i = 0; i < kBlockWords; i++)
        c.words[i] = be32(bytes + 4 * i);
    std::memcpy(c.name, bytes + kNameAt, kNameSize);
    for (size_t i = 0; i < 4; i++)
        c.tags[i] = be32(bytes + kTagsAt + 4 * i);
    for (size_t i = 0; i < 2; i++)
        c.traits[i] = be32(bytes + kTraitsAt + 4 * i);
    c.points = be32(bytes + kPointsAt);
    return c;
}

// The block as loading gives it to the player.
void loaded_block(const Character& c, int32_t* words)
{
    std::memcpy(words, c.words, sizeof(c.words));
    for (const SetWord& set : kSetByLoad)
        words[set.word] = set.value;
}

bool must_take(const Character& c)
{
    if (!c.whole || c.points < 0)
        return false;
    for (int32_t tag : c.tags) {
        if (tag < -1 || tag >= kSkills)
            return false;
    }
    for (int32_t trait : c.traits) {
        if (trait < -1 || trait >= kTraits)
            return false;
    }
    int32_t words[kBlockWords];
    loaded_block(c, words);
    for (size_t stat = 0; stat < statLimits.size(); stat++) {
        int32_t value = words[kBaseAt + stat];
        if (value < statLimits[stat].low || value > statLimits[stat].high)
            return false;
    }
    for (int skill = 0; skill < kSkills; skill++) {
        if (words[kSkillsAt + static_cast<size_t>(skill)] < 0)
            return false;
    }
    return true;
}

// The player's effective statistic out of combat: base + bonus + both traits' terms, the years of game time
// for age, clamped to the statistic's limits.
int expected_level(const int32_t* words, const int32_t* traits, int stat)
{
    int64_t value = static_cast<int64_t>(words[kBaseAt + static_cast<size_t>(stat)])
        + words[kBaseAt + 35 + static_cast<size_t>(stat)];
    auto base = [words](int of) { return words[kBaseAt + static_cast<size_t>(of)]; };
    for (int i = 0; i < 2; i++)
        value += fuzz::trait_stat_term_rule(traits[i], stat, base, game_time_hour());
    if (stat == STAT_AGE)
        value += game_time() / 315360000;
    const test::StatLimits& limits = statLimits[static_cast<size_t>(stat)];
    return static_cast<int>(std::clamp<int64_t>(value, limits.low, limits.high));
}

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "character_file_fuzz: %s\n", what);
        __builtin_trap();
    }
}

CritterProtoData* player_data()
{
    Proto* proto;
    check(proto_ptr(PROTO_PLAYER_PID, &proto) == 0, "no player prototype");
    return &proto->critter.data;
}

// The player as the load may change it.
struct Player {
    int32_t words[kBlockWords];
    char name[PC_NAME_SIZE + 1];
    int tags[4];
    int traits[2];
    int points;
};

Player player_now()
{
    Player p;
    std::memcpy(p.words, player_data(), sizeof(p.words));
    std::memcpy(p.name, pc_name, sizeof(p.name));
    skill_get_tags(p.tags, 4);
    trait_get(&p.traits[0], &p.traits[1]);
    p.points = character_points;
    return p;
}

bool same(const Player& a, const Player& b)
{
    return std::memcmp(a.words, b.words, sizeof(a.words)) == 0 && std::memcmp(a.name, b.name, sizeof(a.name)) == 0
        && std::memcmp(a.tags, b.tags, sizeof(a.tags)) == 0 && std::memcmp(a.traits, b.traits, sizeof(a.traits)) == 0
        && a.points == b.points;
}

// A player whose every field differs from what loading the file would give: a tag or trait the file leaves
// empty is held, one it holds is empty; the name has no terminator.
void set_player_apart(const Character& c)
{
    int32_t words[kBlockWords];
    loaded_block(c, words);
    for (int32_t& word : words)
        word ^= 1;
    std::memcpy(player_data(), words, sizeof(words));
    for (size_t i = 0; i < kNameSize; i++)
        pc_name[i] = static_cast<char>(c.name[i] ^ 0xFF);
    pc_name[kNameSize] = '?';
    int tags[4];
    for (int i = 0; i < 4; i++)
        tags[i] = c.tags[i] == -1 ? kSkills - 1 - i : -1;
    skill_set_tags(tags, 4);
    trait_set(c.traits[0] == -1 ? kTraits - 1 : -1, c.traits[1] == -1 ? kTraits - 2 : -1);
    character_points = c.points ^ 1;
}

// What the engine wrote, as the database finds it.
std::vector<uint8_t> written(const char* path)
{
    DB_FILE* stream = db_fopen(path, "rb");
    check(stream != nullptr, "the written file cannot be opened");
    std::vector<uint8_t> bytes = test::read_all(stream);
    db_fclose(stream);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Never destroyed: the engine state it set up outlives every input.
    world = new test::RulesWorld();
    if (!world->open())
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!world->db.patch("in.gcd", std::vector<uint8_t>(data, data + size)))
        return 0;
    const Character file = read_character(data, size);
    set_player_apart(file);
    const Player before = player_now();

    const bool taken = pc_load_data("in.gcd") == 0;
    check(taken == must_take(file), taken ? "a file breaking a rule was taken" : "a good file was refused");
    if (!taken) {
        check(same(before, player_now()), "a refused file changed the player");
        return 0;
    }

    const Player after = player_now();
    int32_t words[kBlockWords];
    loaded_block(file, words);
    for (size_t i = 0; i < kBlockWords; i++)
        check(after.words[i] == words[i], "a word of the block is not the file's");
    check(std::memcmp(after.name, file.name, kNameSize) == 0 && after.name[kNameSize] == '\0',
        "the name is not the file's");
    for (int i = 0; i < 4; i++)
        check(after.tags[i] == file.tags[i], "a tagged skill is not the file's");
    check(after.traits[0] == file.traits[0] && after.traits[1] == file.traits[1], "a trait is not the file's");
    check(after.points == file.points, "the points are not the file's");
    // The player's statistics sum base, bonus and trait terms wide and clamp the whole to the limits.
    for (int stat = 0; stat < SAVEABLE_STAT_COUNT; stat++)
        check(stat_level(&world->player, stat) == expected_level(words, file.traits, stat),
            "a statistic is not the sum of the file's numbers");
    for (int skill = 0; skill < kSkills; skill++)
        skill_level(&world->player, skill);

    check(pc_save_data("out.gcd") == 0, "the loaded player cannot be saved");
    std::vector<uint8_t> expected(data, data + kFileSize);
    for (const SetWord& set : kSetByLoad) {
        for (size_t b = 0; b < 4; b++)
            expected[4 * set.word + b] = static_cast<uint8_t>(static_cast<uint32_t>(set.value) >> (24 - 8 * b));
    }
    check(written("out.gcd") == expected, "the file written back differs from the input");
    return 0;
}
