// Item prototypes with named fields, and "item.msg".
#include "support/item_writer.h"

#include "support/message_writer.h"

namespace drovane::test {

// Turns named fields into the flat word list that an item prototype carries after its common
// fields. Each typed builder starts from this one, with its own type number and 1 for size, weight
// and cost, then replaces the zeroed subtype words. Their order is the layout, so a word added or
// moved shifts all that follow. Callers may still adjust the common fields of the result.
ProtoFile plain_item_proto(int pid, int item_type, int size, int weight, int cost)
{
    ProtoFile proto;
    proto.pid = pid;
    proto.item_type = item_type;
    proto.size = size;
    proto.weight = weight;
    proto.cost = cost;
    proto.subtype.assign(item_subtype_word_count(item_type), 0);
    return proto;
}

ProtoFile weapon_proto(int pid, const WeaponSpec& s)
{
    ProtoFile proto = plain_item_proto(pid, 3, 1, 1, 1);
    proto.subtype = {s.anim_code, s.min_damage, s.max_damage, s.damage_type, s.range[0], s.range[1], s.projectile_pid,
        s.min_strength, s.ap[0], s.ap[1], s.crit_fail, s.perk, s.burst, s.caliber, s.ammo_pid, s.magazine};
    // One nibble per attack mode, then the flags: primary 6, secondary 7 and a big gun give 0x176.
    // The masks keep a mode above 15 from spilling into its neighbour.
    proto.ext_flags = (s.primary & 0xF) | ((s.secondary & 0xF) << 4) | (s.big_gun ? 0x100 : 0) | (s.two_handed ? 0x200 : 0);
    proto.weapon_sound = s.sound;
    return proto;
}

ProtoFile ammo_proto(int pid, int caliber, int pack)
{
    ProtoFile proto = plain_item_proto(pid, 4, 1, 1, 1);
    proto.subtype = {caliber, pack, 0, 0, 1, 1};
    return proto;
}

ProtoFile armour_proto(int pid, const ArmourSpec& s)
{
    ProtoFile proto = plain_item_proto(pid, 0, 1, 1, 1);
    proto.subtype = {s.ac};
    // All resistances come first and then all thresholds, not pairs by damage type.
    proto.subtype.insert(proto.subtype.end(), s.dr.begin(), s.dr.end());
    proto.subtype.insert(proto.subtype.end(), s.dt.begin(), s.dt.end());
    proto.subtype.insert(proto.subtype.end(), {s.perk, s.male_fid, s.female_fid});
    return proto;
}

ProtoFile drug_proto(int pid, const DrugSpec& s)
{
    ProtoFile proto = plain_item_proto(pid, 2, 1, 1, 1);
    // The words below are appended, so the zeroed ones must go first or they would push the stats
    // out of place. Each delay stands just before the amounts it applies to, and the total is 17
    // words.
    proto.subtype.clear();
    auto add = [&proto](const std::array<int, 3>& words) { proto.subtype.insert(proto.subtype.end(), words.begin(), words.end()); };
    add(s.stats);
    add(s.amounts);
    proto.subtype.push_back(s.delay1);
    add(s.amounts1);
    proto.subtype.push_back(s.delay2);
    add(s.amounts2);
    proto.subtype.insert(proto.subtype.end(), {s.addiction, s.withdrawal_perk, s.onset});
    return proto;
}

ProtoFile misc_item_proto(int pid, int cell_pid, int power_type, int charges)
{
    ProtoFile proto = plain_item_proto(pid, 5, 1, 1, 1);
    proto.subtype = {cell_pid, power_type, charges};
    return proto;
}

ProtoFile container_proto(int pid, int max_size)
{
    ProtoFile proto = plain_item_proto(pid, 1, 1, 1, 1);
    // max_size is what the container holds; its own size stays 1.
    proto.subtype = {max_size, 0};
    return proto;
}

std::string item_message_text()
{
    return message_text({
        {"1", "", "+%d %s."},
        {"2", "", "-%d %s."},
        {"3", "", "Withdrawal is over."},
        {"5", "", "%s has no charge left."},
        {"6", "", "%s is on."},
        {"7", "", "%s is off."},
        {"8", "", "Radiation %d."},
        {"9", "", "Carry it to switch it on."},
        {"10", "", "No noticeable effect."},
    });
}

} // namespace drovane::test
