// Writes object records, object trees, a map's object block and the player's save record, word by word,
// so tests and fuzz seeds can build well-formed and forged blocks alike.
#pragma once

#include <cstdint>
#include <vector>

namespace drovane::test {

constexpr int UNSET_WORD = static_cast<int>(0xCCCCCCCC);

struct ObjSlot;

struct ObjSpec {
    int id = 1;
    int tile = 0;
    int x = 0;
    int y = 0;
    int sx = 0;
    int sy = 0;
    int frame = 0;
    int rotation = 0;
    int fid = 0;
    uint32_t flags = 0;
    int elevation = 0;
    int pid = -1;
    int cid = -1;
    int lightDistance = 0;
    int lightIntensity = 0;
    uint32_t outline = 0;
    int sid = -1;
    int scriptIndex = -1;
    // Update block: the flags word, then the type words the object's type carries (the caller picks them).
    int updateFlags = 0;
    std::vector<int> typeWords;
    // Slots: quantity and the item's tree.
    std::vector<ObjSlot> items;
    // Forged inventory counts; -1 writes the number of items.
    int length = -1;
    int capacity = -1;
};

struct ObjSlot {
    int quantity;
    ObjSpec item;
};

// Type words of the update block, in their order on disk.
std::vector<int> critter_words(int hp, int whoHitCid = -1, int team = 0, int aiPacket = 0);
std::vector<int> exit_grid_words(int map, int tile, int elevation, int rotation);
std::vector<int> weapon_words(int rounds, int ammoPid);

// One record with its update block, then its slots as trees.
void put_object_tree(std::vector<uint8_t>& out, const ObjSpec& spec);
// The map's object block: the total (-1: the sum of the counts) and for each elevation its count and trees.
std::vector<uint8_t> object_block_bytes(const std::vector<ObjSpec> (&elevations)[3], int total = -1);
// The player's record in a save: the player's tree and the view's centre tile.
std::vector<uint8_t> dude_record_bytes(const ObjSpec& dude, int centerTile);

} // namespace drovane::test
