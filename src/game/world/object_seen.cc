// The hexagons the player has been near, turned into the seen flag of the objects around them.
#include <algorithm>

#include "game/world/object.h"
#include "game/world/object_local.h"

namespace drovane {

namespace {

// Widens the tile bits set by obj_set_seen into a coarse mask, flags the objects standing under it
// on the player's elevation, then clears the bits. obj_save runs this first, so the flags reach
// the file.
unsigned char obj_seen_check[OBJ_SEEN_BYTES];

} // namespace

void obj_set_seen(int tile)
{
    if (tile >= 0 && tile < OBJ_GRID_TILES) {
        // Tile 19 is bit 3 of byte 2.
        obj_seen[tile >> 3] |= static_cast<unsigned char>(1 << (tile & 7));
    }
}

void obj_process_seen()
{
    std::fill(obj_seen_check, obj_seen_check + OBJ_SEEN_BYTES, 0);
    for (int b = 0; b < OBJ_SEEN_BYTES; b++) {
        if (obj_seen[b] == 0) {
            continue;
        }
        // A step of k is 25 bytes, or 200 tiles, from 16 steps back to 15 ahead; m adds two bytes,
        // 16 tiles, on either side.
        for (int k = -16; k < 16; k++) {
            int j = b + 25 * k;
            if (j < 0 || j >= OBJ_SEEN_BYTES) {
                continue;
            }
            for (int m = j - 2; m <= j + 2; m++) {
                if (m >= 0 && m < OBJ_SEEN_BYTES) {
                    obj_seen_check[m] = 0xFF;
                }
            }
        }
    }
    // Without a player, elevation 0 is used.
    int elevation = obj_dude != nullptr ? obj_dude->elevation : 0;
    for (int t = 0; t < OBJ_GRID_TILES; t++) {
        if ((obj_seen_check[t >> 3] & (1 << (t & 7))) == 0) {
            continue;
        }
        for (ObjectListNode* node = objectTable[t]; node != nullptr; node = node->next) {
            if (node->object->elevation == elevation) {
                node->object->flags |= OBJECT_SEEN;
            }
        }
    }
    std::fill(obj_seen, obj_seen + OBJ_SEEN_BYTES, 0);
}

} // namespace drovane
