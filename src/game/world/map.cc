// The current map: start and stop of the map view, map variables, the map list, transitions, elevation
// changes and scrolling.
// Up the layers: a map change runs scripts and tells combat and the party.
#include "game/world/map.h"
#include "game/world/map_local.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "compat.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/rules/combat.h"
#include "game/base/config.h"
#include "game/world/cycle.h"
#include "game/base/game_config.h"
#include "game/base/game_shared.h"
#include "game/base/game_mouse.h"
#include "game/base/game_bar.h"
#include "game/base/message.h"
#include "game/world/object.h"
#include "game/world/obj_render.h"
#include "game/rules/party.h"
#include "game/scripts/scripts.h"
#include "game/base/game_text.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "int/intrpret.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/input.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/rect.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// Storage behind the public square pointers: square[0] to square[2] each point at one row here,
// one row per elevation, and iso_init hands those pointers to tile_init.
int square_grids[3][MAP_SQUARES];

// Pointer values that scripts stored in map variables, beside the integer arrays (never saved).
int32_t* map_global_pointers = nullptr;

MessageList map_msg_file;
// Gate for map_message: while this is false each lookup of a name or description yields nullptr
// and the list itself is not touched.
bool map_msg_loaded = false;
bool map_bk_enabled = false;
uint32_t map_last_scroll_time = 0;
// False until the first accepted scroll, so that the initial zero in map_last_scroll_time is not
// mistaken for the time of a real one.
bool map_scroll_started = false;
// Both edges are inclusive and the origin is 0,0, so the width is right - left + 1 and a
// coordinate can serve directly as a column or row of display_buf.
Rect map_display_rect;

// "map.msg" message numbers of each map's short name.
const short shrtnames[MAP_COUNT] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65,
};

// The other map indexes of the same town as the row's map; -1 for empty entries. The world's maps are
// data: every map stands alone until the world defines its towns.
short city_vs_city_idx_table[MAP_COUNT][5];
bool city_table_ready = false;

void map_city_table_init()
{
    // Built on first use, because the two lookups below may run before map_list_init. Column 0
    // holds the map itself, so a map always matches its own index.
    if (city_table_ready) {
        return;
    }
    for (int i = 0; i < MAP_COUNT; i++) {
        city_vs_city_idx_table[i][0] = static_cast<short>(i);
        for (int n = 1; n < 5; n++) {
            city_vs_city_idx_table[i][n] = -1;
        }
    }
    city_table_ready = true;
}

using MapScrollRefreshFunc = void (*)(Rect* rect);

void map_scroll_refresh_game(Rect* rect);
void map_scroll_refresh_mapper(Rect* rect);

// Starts on the game's variant so that scrolling has a valid target before map_list_init makes its
// choice.
MapScrollRefreshFunc map_scroll_refresh = map_scroll_refresh_game;

// Repaints one uncovered part of the view, in display_buf only; the caller still has to show the
// window. The strip is cut to the view first, since the clearing loop writes to the buffer without
// further checks.
static void map_scroll_refresh_strip(Rect* rect)
{
    Rect clipped;
    if (rect_inside_bound(rect, &map_display_rect, &clipped) == -1) {
        return;
    }
    int pitch = map_display_rect.right - map_display_rect.left + 1;
    for (int y = clipped.top; y <= clipped.bottom; y++) {
        std::memset(display_buf + y * pitch + clipped.left, 0, clipped.right - clipped.left + 1);
    }
    // The order is the depth order: floor, grid, the objects below the roof, the roof, then what
    // belongs above it. Each step paints over the earlier ones, so swapping two changes what hides
    // what.
    square_render_floor(&clipped, map_elevation);
    // Draws only while the grid is switched on.
    grid_render(&clipped, map_elevation);
    obj_render_pre_roof(&clipped, map_elevation);
    square_render_roof(&clipped, map_elevation);
    obj_render_post_roof(&clipped, map_elevation);
}

// The game's and the editor's variants behave alike.
void map_scroll_refresh_game(Rect* rect)
{
    map_scroll_refresh_strip(rect);
}

void map_scroll_refresh_mapper(Rect* rect)
{
    map_scroll_refresh_strip(rect);
}

// Clears pointers and counts together with the memory. With a count of 0 the range check in
// map_set_var and map_get_var turns down each index, so the null arrays are not read.
void map_free_vars()
{
    mem_free(map_global_vars);
    mem_free(map_global_pointers);
    map_global_vars = nullptr;
    map_global_pointers = nullptr;
    num_map_global_vars = 0;
    mem_free(map_local_vars);
    mem_free(map_local_pointers);
    map_local_vars = nullptr;
    map_local_pointers = nullptr;
    num_map_local_vars = 0;
}

// A missing entry counts as the game, and the comparison ignores case. game_config has to be
// loaded before this is asked.
bool map_is_mapper()
{
    char* executable = nullptr;
    return config_get_string(&game_config, "system", "executable", &executable) && executable != nullptr
        && strcasecmp(executable, "mapper") == 0;
}

// Keeps the rule that at most one of the two arrays is non-zero at an index, which is how
// map_get_var later tells the kinds apart. Storing the integer 7 gives values 7 and pointers 0;
// storing a pointer gives values 0 and the pointer in the other array. The error text is a format
// that must take exactly one int, the index.
int map_set_var(int32_t* values, int32_t* pointers, int count, int index, ProgramValue& value, const char* error)
{
    if (index < 0 || index >= count) {
        debug_printf(error, index);
        return -1;
    }
    if (value.opcode == VALUE_TYPE_PTR) {
        pointers[index] = value.integerValue;
        values[index] = 0;
    } else {
        values[index] = value.integerValue;
        pointers[index] = 0;
    }
    return 0;
}

int map_get_var(int32_t* values, int32_t* pointers, int count, int index, ProgramValue& value, const char* error)
{
    if (index < 0 || index >= count) {
        debug_printf(error, index);
        return -1;
    }
    // A non-zero pointer slot decides the type. A stored null pointer therefore reads back as the
    // integer 0.
    if (pointers[index] != 0) {
        value.opcode = VALUE_TYPE_PTR;
        value.integerValue = pointers[index];
    } else {
        value.opcode = VALUE_TYPE_INT;
        value.integerValue = values[index];
    }
    return 0;
}

} // namespace

MapHeader map_data;
int map_elevation = 0;
int* square[3] = {square_grids[0], square_grids[1], square_grids[2]};
MapTransition map_state = {0, 0, 0, 0};
// -1 means the map has no script; map_set_elevation then skips the update scripts.
int map_script_id = -1;
int num_map_global_vars = 0;
int* map_global_vars = nullptr;
int num_map_local_vars = 0;
int* map_local_vars = nullptr;
int32_t* map_local_pointers = nullptr;
// -1 here and a null display_buf mean that no view is attached, the state before iso_init and
// again after iso_exit.
int display_win = -1;
unsigned char* display_buf = nullptr;

// Accepts only a bare file name, so that map_file_path cannot be led out of the MAPS directory by
// a separator, a drive colon or a dot entry. The length must stay below MAP_NAME_SIZE to leave
// room for the terminator in map_data.name. Only the exact names "." and ".." are refused; dots
// elsewhere are fine.
bool map_name_is_plain(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '@' || strlen(name) >= MAP_NAME_SIZE) {
        return false;
    }
    if (strchr(name, '\\') != nullptr || strchr(name, '/') != nullptr || strchr(name, ':') != nullptr) {
        return false;
    }
    return strcmp(name, "..") != 0 && strcmp(name, ".") != 0;
}

// ---- start and stop ----

int iso_init()
{
    // Limiting and blocking stay off while the view is being set up and are switched on again once
    // tiles and objects exist.
    tile_disable_scroll_limiting();
    tile_disable_scroll_blocking();
    int width = scr_size.right - scr_size.left + 1;
    // The edges are inclusive, hence the + 1, and the lowest 100 rows of the screen are left out
    // of the map window. A screen of 0..639 by 0..479 gives a window of 640 by 380.
    int height = scr_size.bottom - scr_size.top + 1 - 100;
    int win = win_add(0, 0, width, height, 256, WIN_DONT_RAISE | WIN_HIDDEN);
    if (win == -1) {
        debug_printf("win_add failed in iso_init\n");
        return -1;
    }
    // Must come before tile_init and obj_init, which are both given display_buf.
    if (map_display_attach(win) == -1) {
        return -1;
    }
    if (art_init() != 0) {
        debug_printf("art_init failed in iso_init\n");
        return -1;
    }
    debug_printf(">art_init\t\t");
    if (tile_init(square, 100, 100, 200, 200, display_buf, width, height, width, map_display_draw) != 0) {
        debug_printf("tile_init failed in iso_init\n");
        return -1;
    }
    debug_printf(">tile_init\t\t");
    if (obj_init(display_buf, width, height, width) != 0) {
        debug_printf("obj_init failed in iso_init\n");
        return -1;
    }
    debug_printf(">obj_init\t\t");
    cycle_init();
    debug_printf(">cycle_init\t\t");
    tile_enable_scroll_blocking();
    tile_enable_scroll_limiting();
    if (game_bar_init() != 0) {
        debug_printf("intface_init failed in iso_init\n");
        return -1;
    }
    debug_printf(">intface_init\t\t");
    map_setup_paths();
    return 0;
}

// Points the window number, its buffer and the view rectangle at the same window, so that drawing
// and scrolling agree on the size. A window at 0..639 by 0..379 gives the rectangle 0, 0, 639,
// 379, wherever on the screen it lies.
int map_display_attach(int win)
{
    display_win = win;
    display_buf = win_get_buf(win);
    if (display_buf == nullptr) {
        debug_printf("win_get_buf failed in iso_init\n");
        return -1;
    }
    Rect rect;
    if (win_get_rect(win, &rect) != 0) {
        debug_printf("win_get_rect failed in iso_init\n");
        return -1;
    }
    // The view's own coordinates: the strips and pixel moves of scrolling are measured in it.
    map_display_rect = Rect{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    return 0;
}

// Empties the subsystems but keeps the window and its buffer, so iso_init need not run again.
void iso_reset()
{
    map_free_vars();
    art_reset();
    tile_reset();
    obj_reset();
    cycle_reset();
    game_bar_reset();
}

// Takes things down in the reverse order of iso_init. The window goes after tiles and objects
// because they were set up with its buffer.
void iso_exit()
{
    game_bar_exit();
    cycle_exit();
    obj_exit();
    tile_exit();
    art_exit();
    if (display_win != -1) {
        win_delete(display_win);
        display_win = -1;
    }
    // The buffer came from the window, so the pointer is only dropped here, not freed.
    display_buf = nullptr;
    map_free_vars();
}

// Failing to load the texts is reported but does not stop the start: the name lookups then return
// nullptr or -1.
void map_list_init()
{
    map_scroll_refresh = map_is_mapper() ? map_scroll_refresh_mapper : map_scroll_refresh_game;
    map_city_table_init();
    if (!message_init(&map_msg_file)) {
        debug_printf("\nError initing map_msg_file!");
    } else {
        char path[260];
        std::snprintf(path, sizeof(path), "%smap.msg", "game\\");
        map_msg_loaded = message_load(&map_msg_file, path);
        if (!map_msg_loaded) {
            debug_printf("\nError loading map_msg_file!");
        }
    }
}

// Only hides the window; deleting it is left to iso_exit, so this has to run while display_win is
// still valid.
void map_exit()
{
    win_hide(display_win);
    game_mouse_set_cursor(1);
    game_mouse_remove_bk_process();
    if (!message_exit(&map_msg_file)) {
        debug_printf("\nError exiting map_msg_file!");
    }
    map_msg_loaded = false;
}

void map_setup_paths()
{
    char* patches = nullptr;
    if (!config_get_string(&game_config, "system", "master_patches", &patches) || patches == nullptr) {
        patches = const_cast<char*>("DATA");
    }
    char path[260];
    // The parent directory is made first, since MAPS is created inside it. Results are ignored
    // because the directories will usually exist already.
    std::snprintf(path, sizeof(path), "%s", patches);
    compat_mkdir(path);
    std::snprintf(path, sizeof(path), "%s/MAPS", patches);
    compat_mkdir(path);
}

// ---- the current map's name ----

char* map_file_path(const char* name)
{
    // One shared buffer: the next call overwrites the result, so a caller that needs the path for
    // longer must copy it, and nobody may free it.
    static char path[260];
    if (!map_name_is_plain(name)) {
        return nullptr;
    }
    std::snprintf(path, sizeof(path), "MAPS\\%s", name);
    return path;
}

void map_set_name(const char* name)
{
    // A refused name leaves the current one in place.
    if (!map_name_is_plain(name)) {
        return;
    }
    // strncpy fills the rest of the field with zeros, so nothing of a longer earlier name stays
    // behind. It stops one byte short, which is why the last byte is set separately.
    std::strncpy(map_data.name, name, MAP_NAME_SIZE - 1);
    map_data.name[MAP_NAME_SIZE - 1] = '\0';
}

void map_get_name(char* out)
{
    // The copy has no limit of its own: out must have room for MAP_NAME_SIZE bytes.
    std::strcpy(out, map_data.name);
}

void map_set_entrance_hex(int tile, int elevation, int rotation)
{
    map_data.enteringTile = tile;
    map_data.enteringElevation = elevation;
    map_data.enteringRotation = rotation;
}

int map_get_index_number()
{
    return map_data.index;
}

void map_fix_critter_combat_data()
{
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        // The top byte of pid is the object type. It is tested first because data.critter only has
        // meaning for critters. A whoHitMeCid of -1 means no attacker is on record, so the handle
        // is cleared to match.
        if ((object->pid >> 24) == OBJ_TYPE_CRITTER && object->data.critter.combat.whoHitMeCid == -1) {
            object->data.critter.combat.whoHitMe = OBJ_HANDLE_NONE;
        }
    }
}

// ---- transitions and elevation ----

static const MapTestHooks* test_hooks = nullptr;

void map_set_test_hooks(const MapTestHooks* hooks)
{
    // Only the pointer is kept, so the hooks must outlive their use. Passing null brings back the
    // normal behaviour.
    test_hooks = hooks;
}

// Records the wish to leave and returns; the map is not changed inside this call. The request is
// copied, so the caller's structure may go away afterwards.
int map_leave_map(MapTransition* transition)
{
    if (test_hooks != nullptr && test_hooks->leave_map != nullptr)
        return test_hooks->leave_map(transition);
    if (transition == nullptr) {
        return -1;
    }
    map_state = *transition;
    // 0 is also what map_state holds when nothing has been requested, so a request for map 0 is
    // stored as -2 to stay distinguishable.
    if (map_state.map == 0) {
        map_state.map = -2;
    }
    // A running combat is asked to end through the quit request instead of being cut off here.
    if (combat_running()) {
        game_user_wants_to_quit = QUIT_REQUEST_LEAVE_COMBAT;
    }
    return 0;
}

int map_set_elevation(int elevation)
{
    if (test_hooks != nullptr && test_hooks->set_elevation != nullptr)
        return test_hooks->set_elevation(elevation);
    // A negative elevation would index before the square and light grids.
    if (elevation < 0 || elevation > 2) {
        return -1;
    }
    game_mouse_3d_off();
    game_mouse_set_cursor(0);
    // Set before the player, the party and the scripts are dealt with, so that they all work with
    // the new elevation.
    map_elevation = elevation;
    if (obj_dude != nullptr) {
        // Drops the player's registered animations before the standing pose is set, so that none
        // from the old elevation plays on.
        register_clear(obj_dude);
        dude_stand(obj_dude, obj_dude->rotation, obj_dude->fid);
    }
    partyMemberSyncPosition();
    if (map_script_id != -1) {
        scr_exec_map_update_scripts();
    }
    game_mouse_3d_on();
    return 0;
}

int map_is_elevation_empty(int elevation)
{
    // An elevation that does not exist counts as empty, and the check also keeps the index inside
    // the flag table.
    if (elevation < 0 || elevation > 2) {
        return 1;
    }
    return (map_data.flags & map_data_elev_flags[elevation]) != 0 ? 1 : 0;
}

// ---- map variables ----

int map_set_global_var(int index, ProgramValue& value)
{
    return map_set_var(map_global_vars, map_global_pointers, num_map_global_vars, index, value,
        "ERROR: attempt to reference map var out of range: %d");
}

int map_get_global_var(int index, ProgramValue& value)
{
    return map_get_var(map_global_vars, map_global_pointers, num_map_global_vars, index, value,
        "ERROR: attempt to reference map var out of range: %d");
}

int map_set_local_var(int index, ProgramValue& value)
{
    return map_set_var(map_local_vars, map_local_pointers, num_map_local_vars, index, value,
        "ERROR: attempt to reference local var out of range: %d");
}

int map_get_local_var(int index, ProgramValue& value)
{
    return map_get_var(map_local_vars, map_local_pointers, num_map_local_vars, index, value,
        "ERROR: attempt to reference local var out of range: %d");
}

// Appends count zeroed slots and returns the index of the first. With 12 variables, a count of 3
// returns 12, fills slots 12 to 14 and leaves 15 in total. The return value is the same when
// nothing was added, so only num_map_local_vars shows whether the slots exist.
int map_malloc_local_var(int count)
{
    int first = num_map_local_vars;
    if (count <= 0 || count > (1 << 20)) {
        return first;
    }
    size_t size = sizeof(int32_t) * static_cast<size_t>(first + count);
    int* values = static_cast<int*>(mem_realloc(map_local_vars, size));
    if (values == nullptr) {
        debug_printf("\nError: Ran out of memory!");
        return first;
    }
    // Stored at once, because the old block may already be gone after the reallocation. If the
    // second one fails, the value array is merely longer than the count says.
    map_local_vars = values;
    int32_t* pointers = static_cast<int32_t*>(mem_realloc(map_local_pointers, size));
    if (pointers == nullptr) {
        debug_printf("\nError: Ran out of memory!");
        return first;
    }
    map_local_pointers = pointers;
    for (int i = first; i < first + count; i++) {
        map_local_vars[i] = 0;
        map_local_pointers[i] = 0;
    }
    // Raised last, so that the range checks admit a slot only when both arrays have it and it is
    // zeroed.
    num_map_local_vars = first + count;
    return first;
}

// Sizes the global or local arrays to count zeroed slots; false when memory runs out.
bool map_alloc_vars(bool globals, int count)
{
    int** values = globals ? &map_global_vars : &map_local_vars;
    int32_t** pointers = globals ? &map_global_pointers : &map_local_pointers;
    int* number = globals ? &num_map_global_vars : &num_map_local_vars;
    // The old contents are dropped, not carried over as in map_malloc_local_var.
    mem_free(*values);
    mem_free(*pointers);
    *values = nullptr;
    *pointers = nullptr;
    *number = 0;
    // No variables is a valid result: null arrays, a count of 0 and success.
    if (count <= 0) {
        return true;
    }
    *values = static_cast<int*>(mem_malloc(sizeof(int) * static_cast<size_t>(count)));
    *pointers = static_cast<int32_t*>(mem_malloc(sizeof(int32_t) * static_cast<size_t>(count)));
    // Both arrays or neither: if one allocation fails the other is given back, and the count is
    // still 0.
    if (*values == nullptr || *pointers == nullptr) {
        mem_free(*values);
        mem_free(*pointers);
        *values = nullptr;
        *pointers = nullptr;
        return false;
    }
    std::memset(*values, 0, sizeof(int) * static_cast<size_t>(count));
    std::memset(*pointers, 0, sizeof(int32_t) * static_cast<size_t>(count));
    *number = count;
    return true;
}

// Gives the global variables a new pointer array after their values were replaced from a ".GAM" file.
bool map_match_global_pointers()
{
    // The old pointers belonged to the replaced values. A zeroed array makes map_get_var read each
    // slot as an integer again.
    mem_free(map_global_pointers);
    map_global_pointers = nullptr;
    if (num_map_global_vars <= 0) {
        return true;
    }
    size_t size = sizeof(int32_t) * static_cast<size_t>(num_map_global_vars);
    map_global_pointers = static_cast<int32_t*>(mem_malloc(size));
    if (map_global_pointers == nullptr) {
        return false;
    }
    std::memset(map_global_pointers, 0, size);
    return true;
}

void map_free_all_vars()
{
    map_free_vars();
}

// ---- map list ----

char* map_message(int num)
{
    if (!map_msg_loaded) {
        return nullptr;
    }
    MessageListItem item;
    item.num = num;
    return message_search(&map_msg_file, &item) ? item.text : nullptr;
}


int map_get_name_idx(char* out, int index)
{
    if (out == nullptr) {
        return -1;
    }
    // Emptied before the checks, so a failed call leaves an empty string and not old text. out
    // needs room for MAP_NAME_SIZE bytes; longer names are cut.
    out[0] = '\0';
    if (index < 0 || index > MAP_COUNT) {
        return -1;
    }
    char* name = map_message(index);
    if (name == nullptr) {
        return -1;
    }
    std::snprintf(out, MAP_NAME_SIZE, "%s", name);
    return 0;
}

char* map_get_elev_idx(int map, int elevation)
{
    if (map < 0 || map >= MAP_COUNT || elevation < 0 || elevation > 2) {
        return nullptr;
    }
    // Three messages in a row per map, one for each elevation: map 2 at elevation 1 reads message
    // 200 + 6 + 1 = 207.
    return map_message(200 + 3 * map + elevation);
}

char* map_get_short_name(int index)
{
    if (index < 0 || index >= MAP_COUNT) {
        return nullptr;
    }
    return map_message(shrtnames[index]);
}

char* map_get_description_idx(int index)
{
    if (index <= 0) {
        return nullptr;
    }
    // Map 5 reads message 105. Index 0 was turned away above, so map 0 has no description.
    return map_message(100 + index);
}

char* map_get_description()
{
    return map_get_description_idx(map_data.index);
}

int is_map_idx_same(int a, int b)
{
    map_city_table_init();
    // The lower bound on b matters beyond the table's size: a b of -1 would otherwise match the
    // empty entries.
    if (a < 0 || a >= MAP_COUNT || b < 0 || b >= MAP_COUNT) {
        return 0;
    }
    for (int n = 0; n < 5; n++) {
        if (city_vs_city_idx_table[a][n] == b) {
            return 1;
        }
    }
    return 0;
}

// n = 0 gives the map itself and 1 to 4 its companions. -1 stands both for an empty entry and for
// arguments out of range.
int get_map_idx_same(int a, int n)
{
    map_city_table_init();
    if (a < 0 || a >= MAP_COUNT || n < 0 || n > 4) {
        return -1;
    }
    return city_vs_city_idx_table[a][n];
}

// Finds a map's index from its file name, in either case and with either extension: "town.sav"
// becomes "TOWN.MAP" and is compared with the list. The list entries are not converted, so they
// match only if written in capitals. The first match wins.
int map_match_map_name(const char* name)
{
    if (name == nullptr) {
        return -1;
    }
    char upper[MAP_NAME_SIZE * 2];
    std::snprintf(upper, sizeof(upper), "%s", name);
    for (char* p = upper; *p != '\0'; p++) {
        *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    }
    char* sav = strstr(upper, ".SAV");
    if (sav != nullptr) {
        // Both extensions have four characters, so the swap fits in place and the terminator stays
        // where it was.
        std::memcpy(sav, ".MAP", 4);
    }
    for (int index = 0; index < MAP_COUNT; index++) {
        char* entry = map_message(index);
        if (entry != nullptr && strcmp(entry, upper) == 0) {
            return index;
        }
    }
    return -1;
}

// ---- drawing and scrolling ----

void map_display_draw(Rect* rect)
{
    win_draw_rect(display_win, rect);
}

// Moves the view one step and repaints only the uncovered edges. Returns 0 when it moved, -2 when
// called too soon and -1 when there is no shift or the new centre is refused. dx and dy are meant
// to be -1, 0 or 1: the centre shifts by their size, but the pixel copy below always covers one
// step.
int map_scroll(int dx, int dy)
{
    uint32_t now = get_time();
    // The unsigned difference stays right when the clock wraps around. After a scroll at 1000, a
    // call at 1032 is refused and one at 1033 goes through.
    if (map_scroll_started && now - map_last_scroll_time <= 32) {
        return -2;
    }
    // Noted before the move is tried, so a refused move starts the waiting time as well.
    map_last_scroll_time = now;
    map_scroll_started = true;
    int shiftX = 32 * dx;
    int shiftY = 24 * dy;
    if (shiftX == 0 && shiftY == 0) {
        return -1;
    }
    game_mouse_3d_off();
    int x;
    int y;
    if (tile_coord(tile_center_tile, &x, &y, map_elevation) == -1) {
        return -1;
    }
    int center = tile_num(x + 16 + shiftX, y + 8 + shiftY, map_elevation);
    // Settled before any pixel is copied: if the centre is refused, the buffer still shows the old
    // view.
    if (center == -1 || tile_set_center(center, 0) == -1) {
        return -1;
    }
    int width = map_display_rect.right - map_display_rect.left + 1;
    int height = map_display_rect.bottom - map_display_rect.top + 1;
    // What remains visible after the step. In a view of 640 by 380, dx = 1 and dy = 0 keep 608
    // bytes of each of the 380 rows, copied from column 32 to column 0.
    int rowBytes = dx != 0 ? width - 32 : width;
    int rows = dy != 0 ? height - 24 : height;
    // The view moves with the shift, so what stays visible moves against it.
    int srcX = dx > 0 ? 32 : 0;
    int dstX = dx < 0 ? 32 : 0;
    int srcY = dy > 0 ? 24 : 0;
    int dstY = dy < 0 ? 24 : 0;
    // The row order protects rows not yet read. Moving down copies rows upwards, so the top goes
    // first; moving up needs the bottom first. Overlap within a single row, as in a purely
    // sideways move, is handled by memmove.
    if (dy > 0) {
        for (int r = 0; r < rows; r++) {
            std::memmove(display_buf + (dstY + r) * width + dstX, display_buf + (srcY + r) * width + srcX, rowBytes);
        }
    } else {
        for (int r = rows - 1; r >= 0; r--) {
            std::memmove(display_buf + (dstY + r) * width + dstX, display_buf + (srcY + r) * width + srcX, rowBytes);
        }
    }
    if (dx != 0) {
        Rect strip = map_display_rect;
        if (dx > 0) {
            // With inclusive edges this covers 33 columns, 607 to 639 in a view 640 wide, one more
            // than was uncovered. Repainting that extra column does no harm.
            strip.left = map_display_rect.right - 32;
        } else {
            strip.right = map_display_rect.left + 32;
        }
        map_scroll_refresh(&strip);
    }
    // On a diagonal step this strip overlaps the side strip in one corner, which is simply painted
    // twice.
    if (dy != 0) {
        Rect strip = map_display_rect;
        if (dy > 0) {
            strip.top = map_display_rect.bottom - 24;
        } else {
            strip.bottom = map_display_rect.top + 24;
        }
        map_scroll_refresh(&strip);
    }
    // Shown once, after the copy and both strips, so the window goes straight from the old view to
    // the finished new one.
    win_draw(display_win);
    return 0;
}

void map_enable_bk_processes()
{
    // Keeps a second call from registering the same background processes twice.
    if (map_bk_enabled) {
        return;
    }
    game_text_enable();
    game_mouse_enable();
    add_bk_process(object_animate);
    add_bk_process(dude_fidget);
    scr_enable_critters();
    map_bk_enabled = true;
}

// Undoes map_enable_bk_processes in reverse order. The result is 1 only if the processes were
// running, so a caller can tell whether it should switch them on again afterwards.
int map_disable_bk_processes()
{
    if (!map_bk_enabled) {
        return 0;
    }
    scr_disable_critters();
    remove_bk_process(dude_fidget);
    remove_bk_process(object_animate);
    game_mouse_disable(0);
    game_text_disable();
    map_bk_enabled = false;
    return 1;
}

} // namespace drovane
