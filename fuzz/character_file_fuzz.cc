// Character files (".gcd"): a load either succeeds with a block the rules index safely, which saves and loads
// again, or fails with the player exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rules/critter.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/screens/editor.h"
#include "game/world/proto.h"
#include "support/rules_world.h"

using namespace drovane;

namespace {

test::RulesWorld* world = nullptr;

CritterProtoData* player_data()
{
    Proto* proto;
    if (proto_ptr(PROTO_PLAYER_PID, &proto) == -1)
        __builtin_trap();
    return &proto->critter.data;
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
    CritterProtoData before;
    std::memcpy(&before, player_data(), sizeof(before));
    char name_before[sizeof(pc_name)];
    std::memcpy(name_before, pc_name, sizeof(pc_name));

    if (pc_load_data("in.gcd") == -1) {
        if (std::memcmp(&before, player_data(), sizeof(before)) != 0
            || std::memcmp(name_before, pc_name, sizeof(pc_name)) != 0)
            __builtin_trap();
        return 0;
    }
    if (pc_name[PC_NAME_SIZE] != '\0' || character_points < 0)
        __builtin_trap();
    for (int stat = 0; stat < STAT_COUNT; stat++)
        stat_level(&world->player, stat);
    for (int skill = 0; skill < 18; skill++)
        skill_level(&world->player, skill);
    if (pc_save_data("out.gcd") == -1 || pc_load_data("out.gcd") == -1)
        __builtin_trap();
    return 0;
}
