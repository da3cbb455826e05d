// Save sections of the statistics, skills, perks and traits: the first byte picks the section, the rest is
// its data. The target reads the section's big-endian words on its own and knows what each loader refuses: a
// section cut short; a player statistic outside its limits (unspent points, experience and the last counter
// below 0, the level below 1, the other counter outside -20 to 20); a tag other than -1 or a skill; a negative
// perk rank; a trait other than -1 or one of the sixteen. The use-time stamps take any words.
//
// Before each load the module holds values apart from the input's, loaded from a section of its own and
// checked through the save. A load it takes leaves the getters giving the input's values and the save writing
// back the input's words, but for the level, which the load cuts to the last one (21); a refused load leaves
// the module as it was. The rules then read what was taken: the experience table for the next level and the
// levels added experience raises, the trait terms and the perks' skill terms.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/base/game_time.h"
#include "game/rules/critter.h"
#include "game/rules/perk.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "plib/db/db.h"
#include "support/fuzz_scratch.h"
#include "support/scratch.h"
#include "trait_rule.h"

using namespace drovane;

namespace {

enum Section { kStats, kTags, kStamps, kPerks, kTraits, kSectionCount };

// Words in each section.
constexpr size_t kWords[kSectionCount] = {5, 4, 18 * 3, 64, 2};
constexpr int kSkills = 18;
constexpr int kTraitCount = 16;
constexpr int kLastLevel = 21;
static_assert(PC_STAT_COUNT == 5 && SKILL_TAG_COUNT == 4 && PERK_COUNT == 64 && PC_TRAIT_MAX == 2
              && PC_LEVEL_MAX == kLastLevel && SKILL_COUNT == kSkills && TRAIT_COUNT == kTraitCount);

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "rules_sections_fuzz: %s\n", what);
        __builtin_trap();
    }
}

int32_t be32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16
                                | static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]));
}

std::vector<uint8_t> bytes_of(const std::vector<int32_t>& words)
{
    std::vector<uint8_t> out;
    for (int32_t word : words) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(word) >> shift));
    }
    return out;
}

bool valid_word(Section section, size_t i, int32_t word)
{
    switch (section) {
    case kStats:
        if (i == 1)
            return word >= 1;
        if (i == 3)
            return word >= -20 && word <= 20;
        return word >= 0;
    case kTags:
        return word >= -1 && word < kSkills;
    case kPerks:
        return word >= 0;
    case kTraits:
        return word >= -1 && word < kTraitCount;
    default:
        return true;
    }
}

// A valid value other than the word, for the module to hold before the load.
int32_t apart(Section section, size_t i, int32_t word)
{
    switch (section) {
    case kStats:
        // The level the load would keep is never 1 and 2 at once.
        return i == 1 ? (std::min(word, kLastLevel) == 1 ? 2 : 1) : (word == 0 ? 1 : 0);
    case kTags:
    case kTraits:
        return word == -1 ? 0 : -1;
    case kPerks:
        return word == 0 ? 1 : 0;
    default:
        return word ^ 1;
    }
}

// Each section's loader and saver, in the order of the section numbers.
struct SectionIo {
    int (*load)(DB_FILE*);
    int (*save)(DB_FILE*);
};
const SectionIo kIo[kSectionCount] = {{stat_load, stat_save}, {skill_load, skill_save},
    {skill_use_slot_load, skill_use_slot_save}, {perk_load, perk_save}, {trait_load, trait_save}};

int load(Section section, const std::string& name)
{
    DB_FILE* stream = db_fopen(name.c_str(), "rb");
    check(stream != nullptr, "a section written cannot be opened");
    int result = kIo[section].load(stream);
    db_fclose(stream);
    return result;
}

// The section as the module saves it, read from the host file.
std::vector<uint8_t> saved(Section section)
{
    DB_FILE* stream = db_fopen("out.dat", "wb");
    check(stream != nullptr, "the save cannot be opened");
    int result = kIo[section].save(stream);
    db_fclose(stream);
    check(result == 0, "the section cannot be saved");
    std::ifstream in(test::fuzz_dir().join("out.dat"), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The getters' view of the module against the words it must hold (the stamps have none but the save).
void check_getters(Section section, const std::vector<int32_t>& words)
{
    switch (section) {
    case kStats:
        for (int i = 0; i < PC_STAT_COUNT; i++)
            check(stat_pc_get(i) == words[static_cast<size_t>(i)], "a player statistic is not the section's");
        break;
    case kTags: {
        int tags[SKILL_TAG_COUNT];
        skill_get_tags(tags, SKILL_TAG_COUNT);
        for (size_t i = 0; i < 4; i++)
            check(tags[i] == words[i], "a tag is not the section's");
        break;
    }
    case kPerks:
        for (int perk = 0; perk < PERK_COUNT; perk++)
            check(perk_level(perk) == words[static_cast<size_t>(perk)], "a perk's rank is not the section's");
        break;
    case kTraits: {
        int first;
        int second;
        trait_get(&first, &second);
        check(first == words[0] && second == words[1], "a trait is not the section's");
        for (int trait = 0; trait <= kTraitCount; trait++) {
            int held = trait >= 0 && trait < kTraitCount && (trait == words[0] || trait == words[1]) ? 1 : 0;
            check(trait_level(trait) == held, "a trait's level is not the section's");
        }
        break;
    }
    default:
        break;
    }
}

// Experience needed to leave a level: the table's entry L(L+1)/2 thousands.
long long leave_level(int level)
{
    return 1000LL * level * (level + 1) / 2;
}

// The rules on the statistics taken: the next level's experience, and the levels added experience raises.
void check_experience(int32_t level, int32_t experience, int points)
{
    check(stat_pc_min_exp() == (level < kLastLevel ? leave_level(level) : -1),
        "the next level's experience is not the table's");
    long long total = std::min<long long>(static_cast<long long>(experience) + points, INT32_MAX);
    int reached = level;
    while (reached < kLastLevel && total >= leave_level(reached))
        reached++;
    stat_pc_add_experience(points);
    check(stat_pc_get(PC_STAT_EXPERIENCE) == total, "added experience is not the sum");
    check(stat_pc_get(PC_STAT_LEVEL) == reached, "added experience raised the wrong levels");
}

// The terms of the player's traits with no player on the map (every base value 0).
void check_trait_terms(int32_t first, int32_t second)
{
    for (int stat = -1; stat <= 33; stat++) {
        long long expected = 0;
        if (stat >= 0 && stat <= 32) {
            for (int trait : {first, second})
                expected += fuzz::trait_stat_term_rule(trait, stat, [](int) { return 0; }, game_time_hour());
        }
        check(trait_adjust_stat(stat) == expected, "a trait's statistic term is not the table's");
    }
    auto holds = [first, second](int trait) { return first == trait || second == trait; };
    for (int skill = 0; skill < kSkills; skill++) {
        int expected = 0;
        if (holds(15) != holds(14))
            expected += holds(15) ? -10 : 10;
        if (holds(10))
            expected += skill == 6 || skill == 7 || skill == 14 || skill == 15 ? 15 : skill <= 5 ? -10 : 0;
        check(trait_adjust_skill(skill) == expected, "a trait's skill term is not the table's");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!test::fuzz_db_open())
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const Section section = static_cast<Section>(data[0] % kSectionCount);
    const size_t count = kWords[section];
    const uint8_t* body = data + 1;
    const size_t length = size - 1;

    // The input's words, a short section padded with zeros; whether the loader must take it.
    std::vector<int32_t> words(count, 0);
    bool valid = length >= 4 * count;
    for (size_t i = 0; i < count; i++) {
        if (4 * i + 4 <= length)
            words[i] = be32(body + 4 * i);
        valid = valid && valid_word(section, i, words[i]);
    }
    std::vector<int32_t> taken = words;
    if (section == kStats)
        taken[1] = std::min(taken[1], kLastLevel);

    stat_pc_set_defaults();
    skill_reset();
    perk_reset();
    trait_reset();
    std::vector<int32_t> before(count);
    for (size_t i = 0; i < count; i++)
        before[i] = apart(section, i, taken[i]);
    const std::vector<uint8_t> before_bytes = bytes_of(before);
    if (!test::fuzz_write_input("apart.dat", before_bytes.data(), before_bytes.size())
        || !test::fuzz_write_input("section.dat", body, length)) {
        return 0;
    }
    check(load(section, "apart.dat") == 0, "a valid section was refused");
    check(saved(section) == before_bytes, "a valid section does not save back as loaded");

    const bool loaded = load(section, "section.dat") == 0;
    check(loaded == valid, loaded ? "a section breaking a rule was taken" : "a valid section was refused");
    const std::vector<int32_t>& held = loaded ? taken : before;
    check(saved(section) == bytes_of(held),
        loaded ? "the section saved back is not the input's" : "a refused section changed the module");
    check_getters(section, held);

    if (section == kStats) {
        check_experience(held[1], held[2], static_cast<int>(size) * 1000);
    } else if (section == kTraits) {
        check_trait_terms(held[0], held[1]);
    } else if (section == kPerks) {
        for (int skill = 0; skill < kSkills; skill++)
            perk_adjust_skill(skill);
    }
    return 0;
}
