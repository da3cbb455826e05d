// Item prototypes of every item type with named fields, and "item.msg", for the item rules' tests, the
// sample worlds and the benchmarks.
#pragma once

#include <array>
#include <string>

#include "support/proto_writer.h"

namespace drovane::test {

struct WeaponSpec {
    int anim_code = 0;
    int min_damage = 1;
    int max_damage = 2;
    int damage_type = 0;
    std::array<int, 2> range = {1, 1};
    int projectile_pid = -1;
    int min_strength = 0;
    std::array<int, 2> ap = {3, 4};
    int crit_fail = 0;
    int perk = -1;
    int burst = 1;
    int caliber = 0;
    int ammo_pid = -1;
    int magazine = 0;
    // Attack types (0 to 8) of the primary and secondary attack.
    int primary = 0;
    int secondary = 0;
    bool big_gun = false;
    bool two_handed = false;
    int sound = 'w';
};

struct DrugSpec {
    std::array<int, 3> stats = {-1, -1, -1};
    std::array<int, 3> amounts = {0, 0, 0};
    int delay1 = 0;
    std::array<int, 3> amounts1 = {0, 0, 0};
    int delay2 = 0;
    std::array<int, 3> amounts2 = {0, 0, 0};
    int addiction = 0;
    int withdrawal_perk = -1;
    int onset = 0;
};

struct ArmourSpec {
    int ac = 0;
    std::array<int, 7> dr = {};
    std::array<int, 7> dt = {};
    int perk = -1;
    int male_fid = -1;
    int female_fid = -1;
};

// Each has size 1, weight 1 and cost 1 unless the caller changes them on the result.
ProtoFile weapon_proto(int pid, const WeaponSpec& spec);
ProtoFile ammo_proto(int pid, int caliber, int pack);
ProtoFile armour_proto(int pid, const ArmourSpec& spec);
ProtoFile drug_proto(int pid, const DrugSpec& spec);
ProtoFile misc_item_proto(int pid, int cell_pid, int power_type, int charges);
ProtoFile container_proto(int pid, int max_size);
ProtoFile plain_item_proto(int pid, int item_type, int size, int weight, int cost);

// "item.msg": 1 and 2 a statistic rose or fell ("%d" the change, "%s" the statistic), 3 withdrawal over,
// 5 to 9 the devices ("%s" the item, 8 "%d" the reading), 10 no effect.
std::string item_message_text();

} // namespace drovane::test
