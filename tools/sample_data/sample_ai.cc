// The combat AI's packets "data\ai.txt" and its taunts "combatai.msg": a guard's packet (number 0, the one
// critters without their own number use), a companion's and the raider's. With them the fight art the attack
// animations play on the sample map: dodging, being hit, punching, shooting and falling for the critter bodies,
// and the explosion of misc art 10 (and 2, of thrown explosives).
#include <iterator>
#include <string>
#include <vector>

#include "sample_data/sample_set.h"
#include "support/ai_writer.h"
#include "support/art_writer.h"
#include "support/message_writer.h"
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

// What a critter calls out over its head: for each number of the packet's ranges (running away, moving,
// attacking, being missed, being hit in each of the eight places) one of a few lines of that kind.
std::string taunts(const test::AiPacketSpec& packet)
{
    const std::vector<std::vector<std::string>> lines = {
        {"Not today!", "I'm out of here!", "Back off!"},
        {"Hold still!", "Here I come.", "Stay there!"},
        {"Take this!", "Have at you!", "Down you go!"},
        {"Missed me!", "Too slow!", "Close one."},
        {"My head!"}, {"My arm!"}, {"My arm!"}, {"Oof!"}, {"My leg!"}, {"My leg!"}, {"My eyes!"}, {"Ow!"},
    };
    std::vector<int> starts = {packet.run_start, packet.move_start, packet.attack_start, packet.miss_start};
    starts.insert(starts.end(), std::begin(packet.hit_start), std::end(packet.hit_start));
    std::vector<test::MessageEntry> entries;
    for (int num = packet.run_start; num <= packet.last_msg; num++) {
        size_t kind = 0;
        for (size_t k = 0; k < starts.size(); k++) {
            if (num >= starts[k]) {
                kind = k;
            }
        }
        const std::vector<std::string>& of_kind = lines[kind];
        entries.push_back({std::to_string(num), "", of_kind[static_cast<size_t>(num - starts[kind]) % of_kind.size()]});
    }
    return test::message_text(entries);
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
    // The raider fights to the end: nothing makes it run away.
    test::AiPacketSpec raider = guard;
    raider.name = "Raider";
    raider.packet_num = 2;
    raider.min_hp = 0;
    set.master.add("DATA\\AI.TXT", test::ai_packets_text({guard, companion, raider}));
    set.master.add("TEXT\\ENGLISH\\GAME\\COMBATAI.MSG", taunts(guard));

    // Unarmed, and with the sample pistol (weapon code 5): raising it, firing single shots and bursts,
    // lowering it. Unarmed also the hands reaching to the ground and to the middle, for picking up and using.
    struct Art {
        int anim;
        int weapon;
    };
    const Art arts[] = {{13, 0}, {14, 0}, {16, 0}, {20, 0}, {21, 0}, {0, 5}, {43, 5}, {44, 5}, {45, 5}, {46, 5},
        {43, 0}, {44, 0}, {45, 0}, {46, 0}, {10, 0}, {11, 0}};
    for (const char* body : {"HMJMPS", "HFJMPS", "MRAT"}) {
        for (const Art& art : arts) {
            char first;
            char second;
            if (art_get_code(art.anim, art.weapon, &first, &second) == -1) {
                continue;
            }
            std::string name = std::string("ART\\CRITTERS\\") + body + static_cast<char>(first - 'a' + 'A')
                + static_cast<char>(second - 'a' + 'A') + ".FRM";
            set.critter.add(name, fight_frames(24, 48));
        }
    }
    set.master.add("ART\\MISC\\MISC10.FRM", fight_frames(40, 30));
    set.master.add("ART\\MISC\\MISC2.FRM", fight_frames(40, 30));
}

} // namespace drovane::sample
