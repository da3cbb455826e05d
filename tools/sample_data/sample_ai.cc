// The combat AI's packets "data\ai.txt" and its taunts "combatai.msg": a guard's packet (number 0, the one
// critters without their own number use) and a companion's.
#include "sample_data/sample_set.h"
#include "support/ai_writer.h"

namespace drovane::sample {

void sample_add_ai(SampleSet& set)
{
    test::AiPacketSpec guard;
    guard.name = "Guard";
    guard.packet_num = 0;
    guard.hurt_too_much = "blind,crippled_legs";
    guard.chance = 30;
    test::AiPacketSpec companion = guard;
    companion.name = "Companion";
    companion.packet_num = 1;
    companion.max_dist = 5;
    companion.min_hp = 10;
    companion.hurt_too_much = "crippled";
    companion.chance = 10;
    set.master.add("DATA\\AI.TXT", test::ai_packets_text({guard, companion}));
    set.master.add("TEXT\\ENGLISH\\GAME\\COMBATAI.MSG", test::ai_taunts_text(guard));
}

} // namespace drovane::sample
