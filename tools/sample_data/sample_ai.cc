// The combat AI's packets "data\ai.txt" and its taunts "combatai.msg": a guard's packet (number 0, the one
// critters without their own number use) and a companion's. With them the fight art the attack animations
// play on the sample map: dodging, being hit, punching and falling for the two critter bodies, and the
// explosion of misc art 10 (and 2, of thrown explosives).
#include "sample_data/sample_set.h"
#include "support/ai_writer.h"
#include "support/art_writer.h"
#include "game/world/art.h"

namespace drovane::sample {

namespace {

// Three frames a direction with the action on the second, for critter art and explosions.
std::vector<uint8_t> fight_frames(int width, int height)
{
    test::FrmSpec spec = test::frm_six_directions(3, width, height);
    spec.action_frame = 1;
    return test::frm_bytes(spec);
}

} // namespace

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

    for (const char* body : {"HMJMPS", "HFJMPS", "MRAT"}) {
        for (int anim : {13, 14, 16, 20, 21}) {
            char first;
            char second;
            art_get_code(anim, 0, &first, &second);
            std::string name = std::string("ART\\CRITTERS\\") + body + static_cast<char>(first - 'a' + 'A')
                + static_cast<char>(second - 'a' + 'A') + ".FRM";
            set.critter.add(name, fight_frames(24, 48));
        }
    }
    set.master.add("ART\\MISC\\MISC10.FRM", fight_frames(40, 30));
    set.master.add("ART\\MISC\\MISC2.FRM", fight_frames(40, 30));
}

} // namespace drovane::sample
