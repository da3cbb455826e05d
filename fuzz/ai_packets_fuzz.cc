// "data\ai.txt" as the combat AI reads it: a load either fails with no packet kept or gives a table whose
// every packet has a name, and look-ups and taunt choices on it stay in bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/base/config.h"
#include "game/rules/combat_ai.h"
#include "game/shell/gconfig.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "support/ai_writer.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    test::AiPacketSpec packet;
    packet.name = "Fuzz";
    std::string taunts = test::ai_taunts_text(packet);
    if (!test::fuzz_write_input("text/english/game/combatai.msg", reinterpret_cast<const uint8_t*>(taunts.data()), taunts.size())
        || !test::fuzz_db_open() || !config_init(&game_config)) {
        __builtin_trap();
    }
    config_set_string(&game_config, "system", "language", "english");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!test::fuzz_write_input("data/ai.txt", data, size)) {
        return 0;
    }
    int result = combat_ai_init();
    if (result == -1 && (combat_ai_num() != 0 || cap != nullptr)) {
        __builtin_trap();
    }
    Object critter{};
    critter.pid = 0x1000001;
    critter.fid = art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0);
    for (int i = 0; i < combat_ai_num(); i++) {
        if (cap[i].name == nullptr) {
            __builtin_trap();
        }
        combat_ai_name(cap[i].packet_num);
        critter.data.critter.combat.aiPacket = cap[i].packet_num;
        for (int kind = 0; kind < 5; kind++) {
            if (register_begin(ANIMATION_REQUEST_RESERVED) == 0) {
                combatai_msg_at(&critter, kind * 2 % 9, kind, 0);
                register_end();
            }
        }
    }
    anim_reset();
    combat_ai_exit();
    return 0;
}
