// Writes "data\ai.txt" (one section of 26 keys a packet) and "combatai.msg" text for tests, fuzz seeds
// and the sample data set.
#pragma once

#include <string>
#include <vector>

#include "support/config_writer.h"

namespace drovane::test {

struct AiPacketSpec {
    std::string name;
    int packet_num = 0;
    int max_dist = 8;
    int min_to_hit = 40;
    int min_hp = 5;
    int aggression = 50;
    std::string hurt_too_much = "blind";
    int secondary_freq = 4;
    int called_freq = 6;
    int font = 101;
    int color = 215;
    int outline_color = 0;
    int chance = 100;
    // Taunt numbers: run, move, attack, miss, then the eight hit locations, then the last.
    int run_start = 100;
    int move_start = 110;
    int attack_start = 120;
    int miss_start = 130;
    int hit_start[8] = {140, 150, 160, 170, 180, 190, 200, 210};
    int last_msg = 220;
    // Keys left out of the section (to exercise the loader's refusal).
    std::vector<std::string> omit;
};

// The section of one packet, keys in the loader's order.
ConfigSection ai_packet_section(const AiPacketSpec& packet);
std::string ai_packets_text(const std::vector<AiPacketSpec>& packets);
// "combatai.msg" with one text for every number of the packet's ranges ("<kind> <number>").
std::string ai_taunts_text(const AiPacketSpec& packet);

} // namespace drovane::test
