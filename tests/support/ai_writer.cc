// AI packet and taunt file writer.
#include "support/ai_writer.h"

#include <algorithm>

#include "support/message_writer.h"

namespace drovane::test {

ConfigSection ai_packet_section(const AiPacketSpec& packet)
{
    static const char* const hit_keys[8] = {"hit_head_start", "hit_left_arm_start", "hit_right_arm_start",
        "hit_torso_start", "hit_right_leg_start", "hit_left_leg_start", "hit_eyes_start", "hit_groin_start"};
    std::vector<std::pair<std::string, std::string>> keys = {
        {"packet_num", std::to_string(packet.packet_num)},
        {"max_dist", std::to_string(packet.max_dist)},
        {"min_to_hit", std::to_string(packet.min_to_hit)},
        {"min_hp", std::to_string(packet.min_hp)},
        {"aggression", std::to_string(packet.aggression)},
        {"hurt_too_much", packet.hurt_too_much},
        {"secondary_freq", std::to_string(packet.secondary_freq)},
        {"called_freq", std::to_string(packet.called_freq)},
        {"font", std::to_string(packet.font)},
        {"color", std::to_string(packet.color)},
        {"outline_color", std::to_string(packet.outline_color)},
        {"chance", std::to_string(packet.chance)},
        {"run_start", std::to_string(packet.run_start)},
        {"move_start", std::to_string(packet.move_start)},
        {"attack_start", std::to_string(packet.attack_start)},
        {"miss_start", std::to_string(packet.miss_start)},
    };
    // hit_start is read by position, so its order has to stay that of hit_keys: with the default
    // numbers i = 2 writes hit_right_arm_start as 160.
    for (int i = 0; i < 8; i++) {
        keys.push_back({hit_keys[i], std::to_string(packet.hit_start[i])});
    }
    keys.push_back({"last_msg", std::to_string(packet.last_msg)});
    std::vector<std::pair<std::string, std::string>> kept;
    for (const auto& key : keys) {
        if (std::find(packet.omit.begin(), packet.omit.end(), key.first) == packet.omit.end()) {
            kept.push_back(key);
        }
    }
    return {packet.name, kept};
}

std::string ai_packets_text(const std::vector<AiPacketSpec>& packets)
{
    std::vector<ConfigSection> sections;
    for (const AiPacketSpec& packet : packets) {
        sections.push_back(ai_packet_section(packet));
    }
    return config_text(sections);
}

std::string ai_taunts_text(const AiPacketSpec& packet)
{
    static const char* const kinds[5] = {"run", "move", "attack", "miss", "hit"};
    // Each entry is the first number of its kind and the next entry is its end. The eight hit
    // locations share one word, so only the first of them is needed here.
    int bounds[5] = {packet.run_start, packet.move_start, packet.attack_start, packet.miss_start, packet.hit_start[0]};
    std::vector<MessageEntry> entries;
    // last_msg itself gets a text too. A run_start above last_msg gives no entries.
    for (int num = packet.run_start; num <= packet.last_msg; num++) {
        int kind = 4;
        // Looks for the half-open range holding num: with the defaults 125 lies in 120 to 129 and
        // becomes "attack 125", while 140 to 220 match no range and keep kind 4, "hit". This
        // relies on the starts rising from run to hit.
        for (int k = 0; k < 4; k++) {
            if (num >= bounds[k] && num < bounds[k + 1]) {
                kind = k;
            }
        }
        entries.push_back({std::to_string(num), "", std::string(kinds[kind]) + " " + std::to_string(num)});
    }
    return message_text(entries);
}

} // namespace drovane::test
