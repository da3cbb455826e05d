// Message files of the statistics, skills, perks and traits, and critter prototypes with chosen numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/proto_writer.h"

namespace drovane::test {

// "stat.msg": names 100+i, descriptions 200+i, level words 301-310, player statistics 400/500+j, level-up 600.
std::string stat_message_text();
// The level word "stat.msg" gives a primary statistic's value, the value held within 1 to 10.
const char* stat_level_word(int value);
// The names the four files give (statistic 0 to 37, skill 0 to 17, perk 0 to 63, trait 0 to 15).
const char* stat_name_text(int stat);
const char* skill_name_text(int skill);
const char* perk_name_text(int perk);
const char* trait_name_text(int trait);
// "skill.msg": names, descriptions and what each grows with ("+ (AG+ST)/2"), and the texts of using skills (500-592); the ones
// that carry a number or a name hold one "%d" or "%s".
std::string skill_message_text();
// "perk.msg": names 101+i, descriptions 201+i.
std::string perk_message_text();
// "trait.msg": names 100+i, descriptions 200+i.
std::string trait_message_text();
// The four files, "item.msg" and "combat.msg" as {name, text}, to go under "text\<language>\game\".
std::vector<std::pair<std::string, std::string>> rules_message_files();

// A critter's chosen numbers: primary statistics, skill points, the body type and the kill type its deaths
// are counted under.
struct CritterNumbers {
    int pid = 0x1000001;
    std::array<int, 7> primaries = {5, 5, 5, 5, 5, 5, 5};
    std::array<int, 18> skills = {};
    int body_type = 0;
    int age = 25;
    int gender = 0;
    int kill_type = 0;
};

// The 92-word critter block: defaults, the primaries, the derived values worked out from them as the
// statistics rules do, and the skill points.
std::vector<int> critter_block(const CritterNumbers& numbers);
// A critter prototype file of those numbers.
ProtoFile critter_proto(const CritterNumbers& numbers);

// The range the rules allow each base statistic (0 to 34) a critter block may carry, lowest and highest.
struct StatLimits {
    int low;
    int high;
};
std::array<StatLimits, 35> stat_base_limits();

// A character file (".gcd", 428 big-endian bytes): the block, the name in 32 bytes, four tagged skills,
// two traits and the unspent character points.
std::vector<uint8_t> character_file_bytes(const std::vector<int>& block, const std::string& name,
    const std::array<int, 4>& tags, const std::array<int, 2>& traits, int points);

// The player: primaries ST 6, PE 7, EN 5, CH 5, IN 8, AG 5, LK 6; 3 points on skill 0.
CritterNumbers rules_player_numbers();
// A guard (0x1000001): strong and slow, points on the weapon skills; a trader (0x1000002): sharp and lucky,
// points on barter and steal.
CritterNumbers rules_guard_numbers();
CritterNumbers rules_trader_numbers();
// A raider (0x1000004): a woman (kill type 1) of middling numbers with points on unarmed fighting.
CritterNumbers rules_raider_numbers();

// The sample player: the player's numbers with tags 0, 8, 10 (and none), traits 2 and 13, and the bonus of
// two ranks of perk 2 (+4 melee damage) in the block, where perks keep their statistic changes.
std::vector<uint8_t> sample_player_character();

} // namespace drovane::test
