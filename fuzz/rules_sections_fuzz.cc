// Save sections of the statistics, skills, perks and traits: the first byte picks the section, the rest is
// its data. A load either fails with the module unchanged or leaves values the rules index safely with.
#include <cstddef>
#include <cstdint>

#include "game/rules/perk.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "plib/db/db.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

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
    if (!test::fuzz_write_input("section.dat", data + 1, size - 1))
        return 0;
    DB_FILE* stream = db_fopen("section.dat", "rb");
    if (stream == nullptr)
        return 0;
    stat_pc_set_defaults();
    skill_reset();
    perk_reset();
    trait_reset();
    switch (data[0] % 5) {
    case 0:
        stat_load(stream);
        break;
    case 1:
        skill_load(stream);
        break;
    case 2:
        skill_use_slot_load(stream);
        break;
    case 3:
        perk_load(stream);
        break;
    default:
        trait_load(stream);
        break;
    }
    db_fclose(stream);

    int level = stat_pc_get(PC_STAT_LEVEL);
    if (level < 1 || level > PC_LEVEL_MAX || stat_pc_get(PC_STAT_EXPERIENCE) < 0)
        __builtin_trap();
    for (int perk = 0; perk < PERK_COUNT; perk++) {
        if (perk_level(perk) < 0)
            __builtin_trap();
    }
    int first;
    int second;
    trait_get(&first, &second);
    if (first < -1 || first >= 16 || second < -1 || second >= 16)
        __builtin_trap();
    int tags[4];
    skill_get_tags(tags, 4);
    for (int tag : tags) {
        if (tag < -1 || tag >= 18)
            __builtin_trap();
    }
    stat_pc_min_exp();
    stat_pc_add_experience(static_cast<int>(size) * 1000);
    for (int stat = 0; stat < 33; stat++)
        trait_adjust_stat(stat);
    for (int skill = 0; skill < 18; skill++) {
        trait_adjust_skill(skill);
        perk_adjust_skill(skill);
    }
    return 0;
}
