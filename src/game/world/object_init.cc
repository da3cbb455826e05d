// Object module start-up and shut-down: the drawing tables, the player and the see-through mask.
// Up the layers: start-up brings up the player's script and the party it heads; shut-down ends the party.
#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "game/world/art.h"
#include "game/world/light.h"
#include "game/world/object.h"
#include "game/world/object_local.h"
#include "game/rules/party.h"
#include "game/scripts/scripts.h"
#include "game/base/game_text.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "platform.h"
#include "plib/color/color.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"

namespace drovane {

// The drawing geometry and tables below are shared with the rest of the object module. obj_init
// sizes them from the screen, obj_build_tables fills them and obj_exit frees them, after which
// obj_init accepts a new start. In between, obj_reset empties the world but leaves the tables, the
// player and the mask in place. The hexagon counts must be set before the tables are allocated,
// since each allocated table holds updateHexArea entries.
Rect updateAreaPixelBounds;
int updateHexWidth = 0;
int updateHexHeight = 0;
int updateHexArea = 0;
int* offsetTable[2] = {nullptr, nullptr};
int* offsetDivTable = nullptr;
int* offsetModTable = nullptr;
int* orderTable[2] = {nullptr, nullptr};
ObjectListNode** renderTable = nullptr;
unsigned char* back_buf = nullptr;
Rect buf_rect;
int buf_size = 0;
int buf_full = 0;
unsigned char commonGrayTable[256];
unsigned char glassGrayTable[256];

namespace {

// Until it is set, obj_reset and obj_exit return at once. obj_init sets it last, or just before
// undoing a failed start.
bool objInitialized = false;

// The colours mixed into translucent objects, as 15-bit colours looked up in the colour table.
constexpr int WALL_BLEND_RGB = 0x635F;
constexpr int GLASS_BLEND_RGB = 0x27FF;
constexpr int STEAM_BLEND_RGB = 0x7FFF;
constexpr int ENERGY_BLEND_RGB = 0x77E1;
constexpr int RED_BLEND_RGB = 0x7C00;
constexpr int blend_colours[5] = {WALL_BLEND_RGB, GLASS_BLEND_RGB, STEAM_BLEND_RGB, ENERGY_BLEND_RGB, RED_BLEND_RGB};
// Entry i belongs to blend_colours[i]. obj_exit releases it under that same colour, so the two
// arrays must keep the same order and length.
unsigned char* blend_tables[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};

// Each pointer is nulled as it goes, because obj_init reads a non-null offsetTable as a running
// module and refuses to start.
void obj_free_tables()
{
    for (int p = 0; p < 2; p++) {
        mem_free(offsetTable[p]);
        offsetTable[p] = nullptr;
        mem_free(orderTable[p]);
        orderTable[p] = nullptr;
    }
    mem_free(offsetDivTable);
    offsetDivTable = nullptr;
    mem_free(offsetModTable);
    offsetModTable = nullptr;
    mem_free(renderTable);
    renderTable = nullptr;
}

// Fills offsetTable[parity of the centre] with the tile offsets of every cell of the update area.
bool obj_fill_offsets()
{
    int parity = tile_center_tile & 1;
    int* table = offsetTable[parity];
    int t0 = tile_num(-320, -240, 0, false);
    // A corner off the map counts as success and leaves the zeros that obj_build_tables put in the
    // table.
    if (t0 == -1) {
        return true;
    }
    int x;
    int y;
    tile_coord(t0, &x, &y, 0);
    x += 16;
    y += 8;
    int step = x <= -320 ? 16 : -16;
    for (int row = 0; row < updateHexHeight; row++) {
        int row_x = row == 0 ? x : (row % 2 == 1 ? x + step : x - step);
        int row_y = y + 12 * row;
        for (int column = 0; column < updateHexWidth; column++) {
            int t = tile_num(row_x + 32 * column, row_y, 0, false);
            if (t == -1) {
                return false;
            }
            // Stored as a difference from the corner tile, so the entry is not tied to the place
            // where the table was built: corner 5000 and cell tile 5203 give 203.
            table[row * updateHexWidth + column] = t - t0;
        }
    }
    return true;
}

bool obj_build_tables()
{
    for (int p = 0; p < 2; p++) {
        offsetTable[p] = static_cast<int*>(mem_malloc(sizeof(int) * updateHexArea));
        orderTable[p] = static_cast<int*>(mem_malloc(sizeof(int) * updateHexArea));
        if (offsetTable[p] == nullptr || orderTable[p] == nullptr) {
            return false;
        }
        std::fill(offsetTable[p], offsetTable[p] + updateHexArea, 0);
    }
    for (int pass = 0; pass < 2; pass++) {
        if (!obj_fill_offsets()) {
            return false;
        }
        // Moving the centre by one tile flips its low bit, so the second pass fills the other
        // table: centre 20100 fills table 0, then 20101 fills table 1. The centre also moves after
        // the second pass.
        if (tile_set_center(tile_center_tile + 1, 2) == -1) {
            return false;
        }
    }
    offsetDivTable = static_cast<int*>(mem_malloc(sizeof(int) * updateHexArea));
    offsetModTable = static_cast<int*>(mem_malloc(sizeof(int) * updateHexArea));
    renderTable = static_cast<ObjectListNode**>(mem_malloc(sizeof(ObjectListNode*) * updateHexArea));
    if (offsetDivTable == nullptr || offsetModTable == nullptr || renderTable == nullptr) {
        return false;
    }
    for (int i = 0; i < updateHexArea; i++) {
        // Splits a cell index into row and column ahead of time: with 41 cells per row, cell 100
        // is row 2, column 18.
        offsetDivTable[i] = i / updateHexWidth;
        offsetModTable[i] = i % updateHexWidth;
        renderTable[i] = nullptr;
    }
    for (int p = 0; p < 2; p++) {
        int* order = orderTable[p];
        const int* offsets = offsetTable[p];
        std::iota(order, order + updateHexArea, 0);
        // The result lists cell indices by rising tile offset, and equal offsets keep their cell
        // order: offsets 5, 2, 5 give the order 1, 0, 2.
        std::stable_sort(order, order + updateHexArea, [offsets](int a, int b) { return offsets[a] < offsets[b]; });
    }
    return true;
}

void obj_build_gray_tables()
{
    for (int i = 0; i < 256; i++) {
        int c = Color2RGB(i);
        int r = (c >> 10) & 0x1F;
        int g = (c >> 5) & 0x1F;
        int b = c & 0x1F;
        // The weights sum to 10, so with 5-bit channels the largest result is 310 / 40 = 7. Pure
        // red of 31 gives 0 here and 93 / 40 = 2 in the common table.
        glassGrayTable[i] = static_cast<unsigned char>((r + 5 * g + 4 * b) / 40);
        commonGrayTable[i] = static_cast<unsigned char>((b + 3 * r + 6 * g) / 40);
    }
    glassGrayTable[0] = 0;
    commonGrayTable[0] = 0;
}

} // namespace

void obj_end_program(int status)
{
    platform_exit(status);
}

int obj_init(unsigned char* buffer, int width, int height, int pitch)
{
    // Checked first: clearing the list heads of a live world would lose its objects.
    if (offsetTable[0] != nullptr || offsetTable[1] != nullptr) {
        return -1;
    }
    updateAreaPixelBounds = Rect{-320, -240, width + 320, height + 240};
    std::fill(obj_seen, obj_seen + OBJ_SEEN_BYTES, 0);
    // A 640 by 480 screen gives 1281 / 32 + 1 = 41 columns and 961 / 12 + 1 = 81 rows, 3321 cells
    // in all.
    updateHexWidth = (width + 641) / 32 + 1;
    updateHexHeight = (height + 481) / 12 + 1;
    updateHexArea = updateHexWidth * updateHexHeight;
    std::fill(objectTable, objectTable + OBJ_GRID_TILES, nullptr);
    floatingObjects = nullptr;

    if (!obj_build_tables()) {
        obj_free_tables();
        return -1;
    }
    if (light_init() == -1 || game_text_init(buffer, width, height) == -1) {
        obj_free_tables();
        return -1;
    }
    if (obj_light_table_init() == -1) {
        game_text_exit();
        obj_free_tables();
        return -1;
    }

    obj_build_gray_tables();
    for (int i = 0; i < 5; i++) {
        blend_tables[i] = getColorBlendTable(colorTable[blend_colours[i]]);
    }

    back_buf = buffer;
    // The right and bottom edges are inclusive, hence the minus one. buf_full takes the pitch,
    // which may differ from the width.
    buf_rect = Rect{0, 0, width - 1, height - 1};
    buf_size = width * height;
    buf_full = pitch;

    // From here on a failure undoes the whole start, so that a later obj_init begins afresh.
    auto fail = [] {
        // obj_exit returns at once unless the flag is set, so it is raised first.
        objInitialized = true;
        obj_exit();
        return -1;
    };
    if (obj_new(&obj_dude, art_id(OBJ_TYPE_CRITTER, art_shelm_guy_num, 0, 0, 0), PID_PLAYER) == -1) {
        // obj_exit would otherwise touch the flags of a player that was not created.
        obj_dude = nullptr;
        return fail();
    }
    // OBJECT_NO_REMOVE keeps the player through obj_remove_all. OBJECT_TEMPORARY keeps it out of
    // the map's object block, as obj_save_dude writes it separately.
    obj_dude->flags |= OBJECT_LIGHT_THRU | OBJECT_NO_REMOVE | OBJECT_TEMPORARY | OBJECT_HIDDEN;
    obj_set_light(obj_dude, 4, LIGHT_FULL, nullptr);
    if (partyMemberAdd(obj_dude) == -1) {
        debug_printf("\n  Error: Can't add Player into party!");
        obj_end_program(1);
        // Only a stand-in for the process end comes back here.
        return fail();
    }

    ObjectListNode* node = static_cast<ObjectListNode*>(mem_malloc(sizeof(ObjectListNode)));
    Object* egg = static_cast<Object*>(mem_malloc(sizeof(Object)));
    if (node == nullptr || egg == nullptr) {
        mem_free(node);
        mem_free(egg);
        return fail();
    }
    obj_set_defaults(egg);
    obj_mark_live(egg);
    egg->fid = art_id(OBJ_TYPE_INTERFACE, 2, 0, 0, 0);
    node->object = egg;
    node->next = nullptr;
    obj_insert(node);
    egg->id = new_obj_id();
    egg->inventory = Inventory{0, 0, nullptr};
    egg->flags |= OBJECT_LIGHT_THRU | OBJECT_NO_REMOVE | OBJECT_TEMPORARY | OBJECT_HIDDEN;
    obj_egg = egg;

    objInitialized = true;
    return 0;
}

void obj_reset()
{
    if (!objInitialized) {
        return;
    }
    game_text_reset();
    obj_remove_all();
    std::fill(obj_seen, obj_seen + OBJ_SEEN_BYTES, 0);
    light_reset();
}

void obj_exit()
{
    if (!objInitialized) {
        return;
    }
    // The party ends with the objects that started it: its members, kept through every emptying of the world,
    // would stay in the lists, to be dropped unfreed when the lists start again, and their scripts with them.
    partyMemberClear();
    // With the flag still set, obj_remove_all would pass over the player and the mask, and they
    // would outlive the module.
    if (obj_dude != nullptr) {
        obj_dude->flags &= ~OBJECT_NO_REMOVE;
    }
    if (obj_egg != nullptr) {
        obj_egg->flags &= ~OBJECT_NO_REMOVE;
    }
    obj_remove_all();
    obj_dude = nullptr;
    obj_egg = nullptr;
    game_text_exit();
    for (int i = 0; i < 5; i++) {
        if (blend_tables[i] != nullptr) {
            freeColorBlendTable(colorTable[blend_colours[i]]);
            blend_tables[i] = nullptr;
        }
    }
    light_exit();
    obj_free_tables();
    objInitialized = false;
}

} // namespace drovane
