// The art preload of a map just read: its objects' art, its floor and roof tiles, then its walls.
#include <algorithm>

#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_local.h"
#include "plib/vxw/memory.h"

namespace drovane {

namespace {

// The FIDs of the top-level objects of the last block read, in reading order.
int* preload_list = nullptr;
// Entries filled so far and also the next free slot; it stays at or below preload_list_room.
int preload_list_index = 0;
int preload_list_room = 0;

// Preload order of art types: critters, items, misc, scenery, tiles, walls.
constexpr int cd_order[6] = {1, 0, 3, 5, 4, 2};

// Types from 6 up rank last, after walls, so they never index past cd_order.
int preload_rank(int fid)
{
    int type = fid_type(fid);
    return type < 6 ? cd_order[type] : 6;
}

void preload_fid(int fid)
{
    CacheEntry* handle;
    // The lock is given back at once, as only the loading matters here. A FID that yields no art
    // has no handle to release and is passed over.
    if (art_ptr_lock(fid, &handle) != nullptr) {
        art_ptr_unlock(handle);
    }
}

} // namespace

bool obj_preload_start(int room)
{
    // Everything is reset before allocating, so a failed start leaves a null list with no room and
    // later adds do nothing.
    mem_free(preload_list);
    preload_list = nullptr;
    preload_list_index = 0;
    preload_list_room = 0;
    if (room == 0) {
        return true;
    }
    preload_list = static_cast<int*>(mem_malloc(sizeof(int) * room));
    if (preload_list == nullptr) {
        return false;
    }
    preload_list_room = room;
    return true;
}

void obj_preload_add(int fid)
{
    if (preload_list_index < preload_list_room) {
        preload_list[preload_list_index++] = fid;
    }
}

void obj_preload_art_cache(int flags)
{
    if (preload_list == nullptr) {
        return;
    }
    static unsigned char marks[4096];
    std::fill(marks, marks + 4096, 0);
    for (int elevation = 0; elevation < OBJ_ELEVATIONS; elevation++) {
        // A set bit skips an elevation: 2 for elevation 0, 4 for 1, 8 for 2.
        if ((flags & (2 << elevation)) != 0) {
            continue;
        }
        const int* squares = square[elevation];
        for (int i = 0; i < MAP_SQUARES; i++) {
            // A square packs two 12-bit tile indices, so 0x00050003 marks 3 and 5.
            marks[squares[i] & 0xFFF] = 1;
            marks[(squares[i] >> 16) & 0xFFF] = 1;
        }
    }

    // Entries equal on all four keys end side by side, which lets the loops below drop a repeat by
    // looking one entry back.
    std::sort(preload_list, preload_list + preload_list_index, [](int a, int b) {
        int ra = preload_rank(a);
        int rb = preload_rank(b);
        if (ra != rb) {
            return ra < rb;
        }
        if (fid_index(a) != fid_index(b)) {
            return fid_index(a) < fid_index(b);
        }
        if (fid_weapon_code(a) != fid_weapon_code(b)) {
            return fid_weapon_code(a) < fid_weapon_code(b);
        }
        return fid_anim_code(a) < fid_anim_code(b);
    });

    int wall_rank = cd_order[OBJ_TYPE_WALL];
    int i = 0;
    // Stops at the first wall and leaves i there, so the tiles can be loaded in between.
    for (; i < preload_list_index && preload_rank(preload_list[i]) < wall_rank; i++) {
        if (i == 0 || preload_list[i] != preload_list[i - 1]) {
            preload_fid(preload_list[i]);
        }
    }
    for (int index = 0; index < 4096; index++) {
        if (marks[index] != 0) {
            preload_fid(art_id(OBJ_TYPE_TILE, index, 0, 0, 0));
        }
    }
    // When nothing ranks below walls, first is 0 and this test keeps i - 1 from reading before the
    // list.
    for (int first = i; i < preload_list_index; i++) {
        if (i == first || preload_list[i] != preload_list[i - 1]) {
            preload_fid(preload_list[i]);
        }
    }
    mem_free(preload_list);
    preload_list = nullptr;
    preload_list_index = 0;
    preload_list_room = 0;
}

} // namespace drovane
