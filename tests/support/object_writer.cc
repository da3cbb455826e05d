// Writes object records, object trees, a map's object block and the player's save record.
#include "support/object_writer.h"

#include "support/bytes.h"

namespace drovane::test {

// The parameters are not in disk order: critter_words(30, -1, 2, 5) gives 0, 0, 0, 0, 5, 2, -1,
// 30, 0, 0.
std::vector<int> critter_words(int hp, int whoHitCid, int team, int aiPacket)
{
    // Damage taken last turn first, then maneuver, action points, results, AI packet, team, who hit it,
    // hit points, radiation and poison.
    return {0, 0, 0, 0, aiPacket, team, whoHitCid, hp, 0, 0};
}

std::vector<int> exit_grid_words(int map, int tile, int elevation, int rotation)
{
    return {map, tile, elevation, rotation};
}

std::vector<int> weapon_words(int rounds, int ammoPid)
{
    return {rounds, ammoPid};
}

// Appends 18 record words, four words of counts and flags, the type words, then the slots. An
// object without type words or items takes 22 * 4 = 88 bytes; nothing checks that typeWords suits
// the pid.
void put_object_tree(std::vector<uint8_t>& out, const ObjSpec& s)
{
    int record[] = {s.id, s.tile, s.x, s.y, s.sx, s.sy, s.frame, s.rotation, s.fid, static_cast<int>(s.flags),
        s.elevation, s.pid, s.cid, s.lightDistance, s.lightIntensity, static_cast<int>(s.outline), s.sid,
        s.scriptIndex};
    for (int word : record) {
        put_be32(out, static_cast<uint32_t>(word));
    }
    int items = static_cast<int>(s.items.size());
    // A forged count changes only this word: length 5 with two items still writes two slots.
    put_be32(out, static_cast<uint32_t>(s.length == -1 ? items : s.length));
    put_be32(out, static_cast<uint32_t>(s.capacity == -1 ? items : s.capacity));
    put_be32(out, 0);
    put_be32(out, static_cast<uint32_t>(s.updateFlags));
    for (int word : s.typeWords) {
        put_be32(out, static_cast<uint32_t>(word));
    }
    // Depth first, each quantity just before its item's tree. The recursion ends because a spec
    // owns its items by value and so can't contain itself.
    for (const auto& [quantity, item] : s.items) {
        put_be32(out, static_cast<uint32_t>(quantity));
        put_object_tree(out, item);
    }
}

// Lists of 2, 0 and 1 objects give the total 3, then 2 and two trees, 0, then 1 and one tree.
// Carried items are not counted.
std::vector<uint8_t> object_block_bytes(const std::vector<ObjSpec> (&elevations)[3], int total)
{
    std::vector<uint8_t> out;
    int sum = 0;
    for (const auto& list : elevations) {
        sum += static_cast<int>(list.size());
    }
    put_be32(out, static_cast<uint32_t>(total == -1 ? sum : total));
    for (const auto& list : elevations) {
        put_be32(out, static_cast<uint32_t>(list.size()));
        for (const ObjSpec& spec : list) {
            put_object_tree(out, spec);
        }
    }
    return out;
}

std::vector<uint8_t> dude_record_bytes(const ObjSpec& dude, int centerTile)
{
    std::vector<uint8_t> out;
    put_object_tree(out, dude);
    put_be32(out, static_cast<uint32_t>(centerTile));
    return out;
}

} // namespace drovane::test
