// The game mouse: pointer shapes, cursor modes, the two world cursor objects and the images they show.
// Up the layers: mouse clicks open the inventory and the skill screens.
#include "game/shell/gmouse.h"

#include <cstring>

#include "game/base/config.h"
#include "game/rules/actions.h"
#include "game/rules/combat.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/screens/devivaru.h"
#include "game/screens/inventry.h"
#include "game/shell/gconfig.h"
#include "game/shell/gmouse_local.h"
#include "game/shell/intface.h"
#include "game/sound/gsound.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/obj_render.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/color/color.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/rect.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"

namespace drovane {

// Drives two pointers: the mouse cursor, with shapes 0 to 26, and a cursor in the world made of
// obj_mouse and obj_mouse_flat, whose look follows the current mode. gmouse_init creates the
// objects and locks the art that the build functions later paint over in place; gmouse_exit gives
// both back. A build function clears its image, copies icons or text into it and, for the pick,
// menu and to-hit images, sets offsets that put the hot spot on the mouse position. Mode changes,
// showing and hiding join the touched rectangles and refresh them in one go.
Object* obj_mouse = nullptr;
Object* obj_mouse_flat = nullptr;
// The object gmouse_remove_item_outline will act on, or OBJ_HANDLE_NONE; other objects it is given
// are left alone.
ObjectHandle outlined_object = OBJ_HANDLE_NONE;

bool gmouse_initialized;
bool gmouse_3d_initialized;
int gmouse_enabled;
// Separate from gmouse_enabled because gmouse_disable can leave scrolling on.
int gmouse_scrolling_enabled = 1;
int gmouse_click_to_scroll;
bool gmouse_clicked_on_edge;
// -1 until gmouse_set_cursor first succeeds, and again after gmouse_exit.
int gmouse_current_cursor = -1;
int gmouse_bk_last_cursor = -1;
int gmouse_3d_current_mode;
bool gmouse_3d_item_highlight = true;
bool gmouse_3d_hover_test;
int gmouse_3d_last_mouse_x = -1;
int gmouse_3d_last_mouse_y = -1;
uint32_t gmouse_3d_last_move_time;

// Art of the flat cursor for each mode. Modes 3 to 10 share 293, so the art alone does not tell
// them apart.
const int gmouse_3d_mode_nums[GMOUSE_MODE_COUNT] = {249, 250, 251, 293, 293, 293, 293, 293, 293, 293, 293};
const int gmouse_skill_table[7] = {6, 7, 9, 10, 11, 12, 13};

// These are cached art frames painted over in place. They stay locked from gmouse_init to
// gmouse_exit; without the lock the cache could drop the painted pixels.
GmouseImage gmouse_menu_image;
GmouseImage gmouse_pick_image;
GmouseImage gmouse_to_hit_image;
GmouseImage gmouse_hex_text_image;

namespace {

// Indexed by shape. The last two entries, 278 and 295, are the wait shapes 25 and 26, the ones
// that are animated.
const int gmouse_cursor_nums[GMOUSE_CURSOR_COUNT] = {
    266, 267, 268, 269, 270, 271, 272, 273, 274, 275, 276, 277, 330, 331,
    329, 328, 332, 334, 333, 335, 279, 280, 281, 293, 310, 278, 295,
};
// Indexed by action. The number one below an entry is the same icon lit up: action 0 is 253 plain
// and 252 lit.
const int gmouse_3d_action_nums[9] = {253, 255, 257, 259, 261, 263, 265, 302, 304};

// The lock that keeps gmouse_current_cursor_data valid; it must be held as long as the mouse shows
// that picture.
CacheEntry* gmouse_current_cursor_key;
// The picture of the current shape and its hot spot as handed to the mouse.
unsigned char* gmouse_current_cursor_data;
// Read back from the mouse after the shape was set, so that gmouse_shape_shown compares like with
// like.
int gmouse_current_cursor_hot_x;
int gmouse_current_cursor_hot_y;
uint32_t gmouse_wait_cursor_time;
int gmouse_wait_cursor_frame;
int gmouse_mapper_mode;
// While 0, gmouse_3d_set_mode ignores its calls; moving, showing and hiding the world cursor still
// work.
int gmouse_3d_modes_enabled = 1;

GmouseImage gmouse_hex_base_image;

// Only the first gmouse_3d_menu_available_actions entries count.
int gmouse_3d_menu_frame_actions[GMOUSE_MENU_MAX];
unsigned char gmouse_3d_menu_available_actions;
unsigned char gmouse_3d_menu_current_action_index;
// Where the icon column starts inside the menu image, and the icons' size.
int menu_icons_x;
int menu_icons_y;
// Taken from the first icon. The height is the row step for the whole column, so
// gmouse_3d_highlight_menu_frame finds the rows where the build drew them.
int menu_icon_width;
int menu_icon_height;

GmouseActions default_actions()
{
    return GmouseActions{dude_move, dude_run, action_get_an_object, action_talk_to, action_loot_container,
                         action_use_an_object, action_use_an_item_on_object, action_use_skill_on,
                         action_skill_use, obj_examine, obj_look_at, combat_attack_this, combat_to_hit,
                         use_inventory_on, devivaru_select};
}

GmouseActions current_actions = default_actions();

// On false nothing stays locked. data points into the cached frame and is good only while key is
// held.
bool lock_image(int num, GmouseImage* image)
{
    image->art = art_ptr_lock(gmouse_art(num), &image->key);
    if (image->art == nullptr) {
        image->key = nullptr;
        return false;
    }
    image->data = art_frame_data(image->art, 0, 0);
    image->width = art_frame_width(image->art, 0, 0);
    image->height = art_frame_length(image->art, 0, 0);
    // An empty frame gives the build functions nothing to paint in, so it counts as a failure.
    if (image->data == nullptr || image->width <= 0 || image->height <= 0) {
        art_ptr_unlock(image->key);
        *image = GmouseImage{};
        return false;
    }
    return true;
}

// Does no harm on an image that was not locked, which lets gmouse_init clean up after failing part
// way.
void unlock_image(GmouseImage* image)
{
    if (image->key != nullptr) {
        art_ptr_unlock(image->key);
    }
    *image = GmouseImage{};
}

void unlock_images()
{
    unlock_image(&gmouse_menu_image);
    unlock_image(&gmouse_pick_image);
    unlock_image(&gmouse_to_hit_image);
    unlock_image(&gmouse_hex_base_image);
    unlock_image(&gmouse_hex_text_image);
}

// Leaves the flag as it was when the setting is missing.
void read_item_highlight()
{
    int value = 0;
    if (config_get_value(&game_config, "preferences", "item_highlight", &value)) {
        gmouse_3d_item_highlight = value != 0;
    }
}

// The built image's offsets put its hot spot under the point a world object is moved to.
void set_image_offsets(GmouseImage* image)
{
    // The inverse of the hot spot sum in gmouse_set_cursor. A 40 by 60 image with its hot spot at
    // (0, 31) gets offsets 20 - 0 = 20 and 59 - 31 = 28.
    image->art->xOffsets[0] = static_cast<int16_t>(image->width / 2 - image->hot_x);
    image->art->yOffsets[0] = static_cast<int16_t>(image->height - 1 - image->hot_y);
    // The frame's own shift is zeroed so that the offsets above alone place the picture.
    ArtFrame* frame = frame_ptr(image->art, 0, 0);
    if (frame != nullptr) {
        frame->x = 0;
        frame->y = 0;
    }
}

// A copy of the art frame into the image at (x, y), clipped to the image.
void copy_art(GmouseImage* image, unsigned char* src, int width, int height, int x, int y)
{
    // The source rows keep their full length when width is clipped below. A 40 wide icon put at x
    // 30 of a 60 wide image copies 30 pixels a row but still steps 40 through src.
    int pitch = width;
    if (x < 0 || y < 0) {
        return;
    }
    if (x + width > image->width) {
        width = image->width - x;
    }
    if (y + height > image->height) {
        height = image->height - y;
    }
    if (width > 0 && height > 0) {
        buf_to_buf(src, width, height, pitch, image->data + y * image->width + x, image->width);
    }
}

// Holds one art lock for a scope, so that early returns give it back. lock overwrites key without
// releasing it, so release must be called before the same object locks other art. Copying is
// barred because two copies would unlock one key twice.
struct LockedArt {
    CacheEntry* key = nullptr;
    unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    bool lock(int num)
    {
        data = art_lock(gmouse_art(num), &key, &width, &height);
        return data != nullptr;
    }
    void release()
    {
        if (data != nullptr) {
            art_ptr_unlock(key);
        }
        data = nullptr;
        key = nullptr;
    }
    LockedArt() = default;
    LockedArt(const LockedArt&) = delete;
    LockedArt& operator=(const LockedArt&) = delete;
    ~LockedArt() { release(); }
};

int refresh_rect(Rect* rect)
{
    tile_refresh_rect(rect, map_elevation);
    return 0;
}

// Adds to area what a show, hide or art change touched when it changed something (result 0): an object already
// in that state fills in no rectangle. Whether area now holds anything.
bool add_changed(bool has_area, Rect* area, int result, const Rect* changed)
{
    // Callers pass an unset rectangle, so changed must not be read when the call reported no
    // change.
    if (result != 0) {
        return has_area;
    }
    if (has_area) {
        rect_min_bound(area, changed, area);
    } else {
        *area = *changed;
    }
    return true;
}

// Whether the mouse still shows the current shape's picture with its hot spot. A screen that sets its own pointer
// (another picture, or the same art with a hot spot of its own) does not tell the game mouse; the shape set again
// at its return must replace that pointer, whose picture the screen may free.
bool gmouse_shape_shown()
{
    unsigned char* picture = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    int hot_x = 0;
    int hot_y = 0;
    unsigned char trans = 0;
    mouse_get_shape(&picture, &width, &height, &pitch, &hot_x, &hot_y, &trans);
    // Compares the address of the picture, not its pixels. The hot spot test catches the same
    // locked art shown with a different hot spot.
    return gmouse_current_cursor_data != nullptr && picture == gmouse_current_cursor_data
        && hot_x == gmouse_current_cursor_hot_x && hot_y == gmouse_current_cursor_hot_y;
}

} // namespace

int gmouse_art(int num)
{
    return art_id(6, num, 0, 0, 0);
}

// The reference stays good across gmouse_set_actions, but the members behind it may change.
const GmouseActions& gmouse_actions()
{
    return current_actions;
}

void gmouse_set_actions(const GmouseActions* actions)
{
    // Each call starts from the defaults, so a member left null returns to its default and not to
    // an earlier replacement. A null table restores them all.
    GmouseActions defaults = default_actions();
    current_actions = defaults;
    if (actions == nullptr) {
        return;
    }
#define GMOUSE_TAKE(member) \
    if (actions->member != nullptr) current_actions.member = actions->member
    GMOUSE_TAKE(dude_move);
    GMOUSE_TAKE(dude_run);
    GMOUSE_TAKE(get_an_object);
    GMOUSE_TAKE(talk_to);
    GMOUSE_TAKE(loot_container);
    GMOUSE_TAKE(use_an_object);
    GMOUSE_TAKE(use_an_item_on_object);
    GMOUSE_TAKE(use_skill_on);
    GMOUSE_TAKE(skill_use);
    GMOUSE_TAKE(examine);
    GMOUSE_TAKE(look_at);
    GMOUSE_TAKE(attack);
    GMOUSE_TAKE(to_hit);
    GMOUSE_TAKE(use_inventory_on);
    GMOUSE_TAKE(select_skill);
#undef GMOUSE_TAKE
}

// Marks the hover at this point as dealt with. The mark is cleared by a mode change, gmouse_3d_on,
// gmouse_3d_refresh and gmouse_reset.
void gmouse_hover_done(int x, int y, uint32_t when)
{
    gmouse_3d_hover_test = true;
    gmouse_3d_last_mouse_x = x;
    gmouse_3d_last_mouse_y = y;
    gmouse_3d_last_move_time = when;
}

int gmouse_init()
{
    // A second run would overwrite the object pointers and the image keys, and the first set could
    // no longer be released.
    if (gmouse_initialized) {
        return -1;
    }
    if (obj_new(&obj_mouse, gmouse_art(0), -1) != 0) {
        return -1;
    }
    if (obj_new(&obj_mouse_flat, gmouse_art(1), -1) != 0) {
        obj_erase_object(obj_mouse, nullptr);
        obj_mouse = nullptr;
        return -1;
    }
    obj_mouse_flat->outline = 0x40000002;
    // The chain stops at the first failure. Images it did not reach have a null key, which
    // unlock_images passes over.
    if (!lock_image(283, &gmouse_menu_image) || !lock_image(282, &gmouse_pick_image)
        || !lock_image(284, &gmouse_to_hit_image) || !lock_image(0, &gmouse_hex_base_image)
        || !lock_image(1, &gmouse_hex_text_image)) {
        unlock_images();
        obj_erase_object(obj_mouse, nullptr);
        obj_erase_object(obj_mouse_flat, nullptr);
        obj_mouse = nullptr;
        obj_mouse_flat = nullptr;
        return -1;
    }
    obj_mouse->flags |= 0xA0000414;
    obj_mouse_flat->flags |= 0xA0000414;
    obj_toggle_flat(obj_mouse_flat, nullptr);
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    // Works before gmouse_3d_initialized is set, because the move asks only for obj_mouse_flat.
    gmouse_3d_move_to(x, y, map_elevation, nullptr);
    read_item_highlight();
    gmouse_initialized = true;
    gmouse_3d_initialized = true;
    gmouse_enabled = 1;
    // Comes after gmouse_initialized is set, since gmouse_set_cursor refuses to run without it.
    gmouse_set_cursor(1);
    return 0;
}

void gmouse_exit()
{
    if (!gmouse_initialized) {
        return;
    }
    mouse_hide();
    // Done before the art is unlocked further down, so the mouse does not keep a pointer into
    // released cache memory.
    mouse_set_shape(nullptr, 0, 0, 0, 0, 0, 0);
    unlock_images();
    for (Object** object : {&obj_mouse, &obj_mouse_flat}) {
        if (*object != nullptr) {
            // The cursor objects are kept through every reset of the world; here they go.
            (*object)->flags &= ~(OBJECT_TEMPORARY | OBJECT_NO_REMOVE);
            obj_erase_object(*object, nullptr);
            *object = nullptr;
        }
    }
    if (gmouse_current_cursor_key != nullptr) {
        art_ptr_unlock(gmouse_current_cursor_key);
        gmouse_current_cursor_key = nullptr;
    }
    gmouse_current_cursor_data = nullptr;
    outlined_object = OBJ_HANDLE_NONE;
    gmouse_initialized = false;
    gmouse_3d_initialized = false;
    gmouse_enabled = 0;
    gmouse_current_cursor = -1;
    gmouse_3d_current_mode = 0;
}

int gmouse_reset()
{
    if (!gmouse_initialized || !gmouse_3d_initialized) {
        return -1;
    }
    // Must precede gmouse_3d_set_mode, which ignores the call while modes are disabled.
    gmouse_3d_enable_modes();
    gmouse_3d_reset_fid();
    if (gmouse_3d_current_mode != 0) {
        gmouse_3d_set_mode(0);
    }
    gmouse_3d_on();
    gmouse_3d_last_mouse_x = -1;
    gmouse_3d_last_mouse_y = -1;
    gmouse_3d_hover_test = false;
    gmouse_3d_last_move_time = get_time();
    read_item_highlight();
    if (!gmouse_enabled) {
        gmouse_enable();
    }
    // Needed even after the step above: gmouse_enable is skipped when the mouse is already
    // enabled, and scrolling may have been switched off on its own.
    gmouse_scrolling_enabled = 1;
    // Follows gmouse_enable, which sets shape 0.
    gmouse_set_cursor(1);
    gmouse_clicked_on_edge = false;
    gmouse_wait_cursor_time = 0;
    gmouse_wait_cursor_frame = 0;
    return 0;
}

void gmouse_enable()
{
    // An already enabled mouse is left alone, so scrolling switched off by
    // gmouse_disable_scrolling stays off.
    if (gmouse_enabled) {
        return;
    }
    if (gmouse_initialized) {
        gmouse_set_cursor(0);
    }
    gmouse_scrolling_enabled = 1;
    gmouse_enabled = 1;
    gmouse_bk_last_cursor = -1;
}

// Bit 0 of flags decides whether scrolling goes on while the mouse is disabled. A second call
// changes nothing, so the first caller's choice stands until gmouse_enable.
void gmouse_disable(int flags)
{
    if (!gmouse_enabled) {
        return;
    }
    if (gmouse_initialized) {
        gmouse_set_cursor(0);
    }
    gmouse_enabled = 0;
    gmouse_scrolling_enabled = flags & 1;
}

bool gmouse_is_enabled()
{
    return gmouse_enabled != 0;
}

void gmouse_enable_scrolling()
{
    gmouse_scrolling_enabled = 1;
}

void gmouse_disable_scrolling()
{
    gmouse_scrolling_enabled = 0;
}

bool gmouse_scrolling_is_enabled()
{
    return gmouse_scrolling_enabled != 0;
}

void gmouse_set_click_to_scroll(int on)
{
    // An edge click noted under the old setting must not carry over to the new one; setting the
    // same value again keeps it.
    if (on != gmouse_click_to_scroll) {
        gmouse_click_to_scroll = on;
        gmouse_clicked_on_edge = false;
    }
}

int gmouse_get_click_to_scroll()
{
    return gmouse_click_to_scroll;
}

void gmouse_set_clicked_on_edge(bool on)
{
    gmouse_clicked_on_edge = on;
}

void gmouse_set_mapper_mode(int mode)
{
    gmouse_mapper_mode = mode;
}

// Returns 0 only when the mouse took a picture. -1 stands for a bad shape, a shape already shown,
// a wait frame not yet due, or a failure of the art or the mouse; the recorded shape and its lock
// then stay as they were.
int gmouse_set_cursor(int shape)
{
    if (!gmouse_initialized || shape < 0 || shape >= GMOUSE_CURSOR_COUNT) {
        return -1;
    }
    // Shape 1 is set afresh on every call, and the wait shapes must get past this test to reach
    // their next frame.
    if (shape == gmouse_current_cursor && shape != 1 && shape != 25 && shape != 26 && gmouse_shape_shown()) {
        return -1;
    }
    CacheEntry* key = nullptr;
    Art* art = art_ptr_lock(gmouse_art(gmouse_cursor_nums[shape]), &key);
    if (art == nullptr) {
        return -1;
    }
    int frame = 0;
    if (shape > 24) {
        // Wait shapes hide the world cursor. Leaving them for another shape does not bring it
        // back; that takes a call to gmouse_3d_on.
        if (gmouse_3d_is_on()) {
            gmouse_3d_off();
        }
        int fps = art_frame_fps(art);
        // 10 frames a second give 100 ms a frame, which is also the delay for art without a usable
        // rate.
        uint32_t delay = fps > 0 ? 1000 / fps : 100;
        uint32_t now = get_time();
        // One clock and one frame counter for both wait shapes: switching between them, or to one from
        // another shape, neither hurries the next frame nor starts the cycle again.
        if (elapsed_tocks(now, gmouse_wait_cursor_time) < delay) {
            art_ptr_unlock(key);
            return -1;
        }
        gmouse_wait_cursor_time = now;
        int last = art_frame_max_frame(art);
        // The counter runs from 1 to last and the frame drawn is one less. With last at 3, the
        // counter goes 0, 1, 2, 3, 1 and the frames are 0, 1, 2, 0.
        gmouse_wait_cursor_frame = gmouse_wait_cursor_frame >= last ? 1 : gmouse_wait_cursor_frame + 1;
        frame = gmouse_wait_cursor_frame - 1;
    }
    unsigned char* data = art_frame_data(art, frame, 0);
    int width = art_frame_width(art, frame, 0);
    int height = art_frame_length(art, frame, 0);
    int offset_x = 0;
    int offset_y = 0;
    art_frame_hot(art, frame, 0, &offset_x, &offset_y);
    // Art offsets count from the bottom middle of the frame, the hot spot from its top left. A 20
    // by 16 frame with offsets 4 and 5 gets 10 - 4 = 6 and 16 - 5 - 1 = 10.
    int hot_x = width / 2 - offset_x;
    int hot_y = height - offset_y - 1;
    if (data == nullptr || mouse_set_shape(data, width, height, width, hot_x, hot_y, 0) != 0) {
        art_ptr_unlock(key);
        return -1;
    }
    // The mouse cuts hot spots from odd art: keep the one it took.
    mouse_get_hotspot(&hot_x, &hot_y);
    // The old art is unlocked only now that the mouse has moved on to the new picture. When the
    // same art is set again, two locks are held for a moment and the older one goes here.
    if (gmouse_current_cursor_key != nullptr) {
        art_ptr_unlock(gmouse_current_cursor_key);
    }
    gmouse_current_cursor_key = key;
    gmouse_current_cursor_data = data;
    gmouse_current_cursor_hot_x = hot_x;
    gmouse_current_cursor_hot_y = hot_y;
    gmouse_current_cursor = shape;
    return 0;
}

int gmouse_get_cursor()
{
    return gmouse_current_cursor;
}

void gmouse_3d_enable_modes()
{
    gmouse_3d_modes_enabled = 1;
}

void gmouse_3d_disable_modes()
{
    gmouse_3d_modes_enabled = 0;
}

bool gmouse_3d_modes_are_enabled()
{
    return gmouse_3d_modes_enabled != 0;
}

int gmouse_3d_get_mode()
{
    return gmouse_3d_current_mode;
}

void gmouse_3d_set_mode(int mode)
{
    if (!gmouse_3d_initialized || !gmouse_3d_modes_enabled || mode == gmouse_3d_current_mode || mode < 0
        || mode >= GMOUSE_MODE_COUNT) {
        return;
    }
    Rect rect;
    Rect more;
    gmouse_3d_reset_fid();
    // Taken before the art changes, so that the refresh at the end also covers the place of the
    // old picture.
    obj_bound(obj_mouse_flat, &rect);
    obj_change_fid(obj_mouse_flat, gmouse_art(gmouse_3d_mode_nums[mode]), &more);
    rect_min_bound(&rect, &more, &rect);
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    // The mode is passed in because gmouse_3d_current_mode must still hold the old one for the
    // outline tests below. A failed move, such as a point on no tile in mode 0, does not stop the
    // mode change.
    if (gmouse_3d_move_to_mode(x, y, map_elevation, &more, mode) == 0) {
        rect_min_bound(&rect, &more, &rect);
    }
    // The flat cursor has its outline in mode 0 only, so it is switched off just when that mode is
    // left.
    if (mode == 0) {
        obj_turn_on_outline(obj_mouse_flat, nullptr);
    } else if (gmouse_3d_current_mode == 0) {
        obj_turn_off_outline(obj_mouse_flat, nullptr);
    }
    // The combat outlines go with mode 2: drawn on entering it, removed on leaving it, untouched
    // by changes between other modes.
    if (mode == 2) {
        combat_outline_on();
    } else if (gmouse_3d_current_mode == 2) {
        combat_outline_off();
    }
    gmouse_3d_current_mode = mode;
    gmouse_3d_hover_test = false;
    gmouse_3d_last_move_time = get_time();
    refresh_rect(&rect);
}

void gmouse_3d_toggle_mode()
{
    // Cycles through 0, 1 and 2. A higher mode falls back into that range: 3 leads to 1, and 10
    // leads to 2.
    int mode = (gmouse_3d_current_mode + 1) % 3;
    if (mode == 2) {
        if (combat_running()) {
            Object* item = nullptr;
            // In combat, mode 2 is skipped only for a current item whose type is not 3. With no
            // item, or when the query fails, it stays.
            if (intface_get_current_item(&item) == 0 && item != nullptr && item_get_type(item) != 3) {
                mode = 0;
            }
        } else {
            mode = 0;
        }
    }
    gmouse_3d_set_mode(mode);
}

// -1 also means that the object already has this art.
int gmouse_3d_set_fid(int fid)
{
    if (!gmouse_3d_initialized || !art_exists(fid) || obj_mouse->fid == fid) {
        return -1;
    }
    return obj_change_fid(obj_mouse, fid, nullptr);
}

int gmouse_3d_get_fid()
{
    return gmouse_3d_initialized ? obj_mouse->fid : -1;
}

// Undoes gmouse_3d_set_fid and the switch to art 1 made by gmouse_3d_build_hex_frame.
void gmouse_3d_reset_fid()
{
    int fid = gmouse_art(0);
    if (gmouse_3d_initialized && art_exists(fid) && obj_mouse->fid != fid) {
        obj_change_fid(obj_mouse, fid, nullptr);
    }
}

void gmouse_3d_on()
{
    if (!gmouse_3d_initialized) {
        return;
    }
    Rect area;
    Rect changed;
    // area has no value until any turns true, so it must not be refreshed before that.
    bool any = add_changed(false, &area, obj_turn_on(obj_mouse, &changed), &changed);
    any = add_changed(any, &area, obj_turn_on(obj_mouse_flat, &changed), &changed);
    if (gmouse_3d_current_mode != 0) {
        obj_turn_off_outline(obj_mouse_flat, nullptr);
    }
    int fid = gmouse_art(gmouse_3d_mode_nums[gmouse_3d_current_mode]);
    // Brings the flat object back in line with the mode if it was given other art in the meantime.
    if (obj_mouse_flat->fid != fid) {
        any = add_changed(any, &area, obj_change_fid(obj_mouse_flat, fid, &changed), &changed);
    }
    if (any) {
        refresh_rect(&area);
    }
    gmouse_3d_hover_test = false;
    // Dates the last move 250 ms back, so a wait measured from it is already that far along.
    gmouse_3d_last_move_time = get_time() - 250;
}

void gmouse_3d_off()
{
    if (!gmouse_3d_initialized) {
        return;
    }
    Rect area;
    Rect changed;
    bool any = add_changed(false, &area, obj_turn_off(obj_mouse, &changed), &changed);
    // Both objects are always turned off; the refresh follows if at least one of them was showing.
    if (add_changed(any, &area, obj_turn_off(obj_mouse_flat, &changed), &changed)) {
        refresh_rect(&area);
    }
}

bool gmouse_3d_is_on()
{
    // Asks the flat object alone, as gmouse_3d_on and gmouse_3d_off switch both together.
    return obj_mouse_flat != nullptr && (obj_mouse_flat->flags & OBJECT_HIDDEN) == 0;
}

// Places the world cursor for the given mode, which may differ from the current one. In mode 0 the
// flat object snaps to the tile under the point and obj_mouse goes with it; in other modes only
// the flat object moves, following the point itself. rect may be null, and is not written on -1.
int gmouse_3d_move_to_mode(int x, int y, int elevation, Rect* rect, int mode)
{
    if (obj_mouse_flat == nullptr) {
        return -1;
    }
    Rect first = {};
    if (mode == 0) {
        int tile = tile_num(x, y, elevation);
        if (tile == -1) {
            return -1;
        }
        if (obj_move_to_tile(obj_mouse_flat, tile, elevation, &first) != 0) {
            return -1;
        }
        int sx = 0;
        int sy = 0;
        // Trouble from here on is not reported: the flat object has already moved, and its area
        // must still reach the caller.
        if (tile_coord(tile, &sx, &sy, elevation) == 0) {
            Rect second;
            if (obj_move(obj_mouse, sx + 16, sy + 15, elevation, &second) == 0) {
                rect_min_bound(&first, &second, &first);
            }
        }
    } else {
        CacheEntry* key = nullptr;
        // If the art cannot be locked, both offsets stay 0 and the object goes to the bare point.
        Art* art = art_ptr_lock(obj_mouse_flat->fid, &key);
        int offset_x = 0;
        int offset_y = 0;
        if (art != nullptr) {
            // Goes by the art the object has now, not by mode, so the art must be changed before
            // the move, as gmouse_3d_set_mode does.
            if (obj_mouse_flat->fid == gmouse_art(gmouse_3d_mode_nums[2])) {
                // The attack crosshair aims with its centre, whatever offsets its frames carry: the point under it
                // is the one the click attacks. The object stands on the bottom middle of its picture.
                int width = 0;
                int height = 0;
                art_frame_width_length(art, obj_mouse_flat->frame, 0, &width, &height);
                // For a picture 21 high this gives 21 - 1 - 10 = 10: the bottom row lies 10 below
                // the point, which puts the middle row on it.
                offset_y = height - 1 - height / 2;
            } else {
                int hot_x = 0;
                int hot_y = 0;
                art_frame_offset(art, 0, &offset_x, &offset_y);
                art_frame_hot(art, obj_mouse_flat->frame, 0, &hot_x, &hot_y);
                offset_x += hot_x;
                offset_y += hot_y;
            }
            art_ptr_unlock(key);
        }
        if (obj_move(obj_mouse_flat, x + offset_x, y + offset_y, elevation, &first) != 0) {
            return -1;
        }
    }
    if (rect != nullptr) {
        *rect = first;
    }
    return 0;
}

int gmouse_3d_move_to(int x, int y, int elevation, Rect* rect)
{
    return gmouse_3d_move_to_mode(x, y, elevation, rect, gmouse_3d_current_mode);
}

// Draws one action icon with an arrow beside it. All art is locked before the image is cleared, so
// on -1 the earlier picture is still whole.
int gmouse_3d_build_pick_frame(int x, int y, int action, int max_x, int max_y)
{
    if (action < 0 || action >= 9 || gmouse_pick_image.data == nullptr) {
        return -1;
    }
    LockedArt icon;
    if (!icon.lock(gmouse_3d_action_nums[action])) {
        return -1;
    }
    LockedArt arrow;
    if (!arrow.lock(250)) {
        return -1;
    }
    // The picture sits right of the pointer unless it would cross max_x. With x 600, a 40 wide
    // icon, a 20 wide arrow and max_x 640, the sum is 660, so it goes left with hot_x 60 and
    // covers 540 to 599.
    bool left = x + icon.width + arrow.width > max_x;
    if (left) {
        arrow.release();
        if (!arrow.lock(285)) {
            return -1;
        }
    }
    GmouseImage& image = gmouse_pick_image;
    std::memset(image.data, 0, static_cast<size_t>(image.width) * image.height);
    int shift = 0;
    if (y + icon.height - 1 >= max_y) {
        // Raises the icon off the bottom edge while the arrow stays level with the pointer. With y
        // 470, height 40 and max_y 480 the shift is 31: the picture starts at 439 and its last
        // icon row is 478.
        shift = y + icon.height - max_y + 1;
    }
    if (left) {
        copy_art(&image, icon.data, icon.width, icon.height, 0, 0);
        copy_art(&image, arrow.data, arrow.width, arrow.height, icon.width, shift);
        image.hot_x = icon.width + arrow.width;
    } else {
        copy_art(&image, arrow.data, arrow.width, arrow.height, 0, shift);
        copy_art(&image, icon.data, icon.width, icon.height, arrow.width, 0);
        image.hot_x = 0;
    }
    image.hot_y = shift;
    // Needs the hot spot set above, from which it works out the offsets.
    set_image_offsets(&image);
    return 0;
}

void gmouse_3d_pick_frame_hot(int* x, int* y)
{
    *x = gmouse_pick_image.hot_x;
    *y = gmouse_pick_image.hot_y;
}

// Draws a column of action icons with an arrow, the first icon lit as the current choice. Like the
// pick frame, it gathers all its art before touching the image.
int gmouse_3d_build_menu_frame(int x, int y, const int* actions, int count, int max_x, int max_y)
{
    if (actions == nullptr || count <= 0 || count > GMOUSE_MENU_MAX || gmouse_menu_image.data == nullptr) {
        return -1;
    }
    // Checked in full first, because the actions index gmouse_3d_action_nums here and again when
    // an entry is highlighted.
    for (int i = 0; i < count; i++) {
        if (actions[i] < 0 || actions[i] >= 9) {
            return -1;
        }
    }
    LockedArt icons[GMOUSE_MENU_MAX];
    for (int i = 0; i < count; i++) {
        // Entry 0 takes the lit icon, matching the current index of 0 set at the end.
        int num = gmouse_3d_action_nums[actions[i]] - (i == 0 ? 1 : 0);
        if (!icons[i].lock(num)) {
            return -1;
        }
    }
    LockedArt arrow;
    if (!arrow.lock(250)) {
        return -1;
    }
    bool left = x + arrow.width + icons[0].width > max_x;
    if (left) {
        arrow.release();
        if (!arrow.lock(285)) {
            return -1;
        }
    }
    GmouseImage& image = gmouse_menu_image;
    std::memset(image.data, 0, static_cast<size_t>(image.width) * image.height);
    menu_icon_width = icons[0].width;
    menu_icon_height = icons[0].height;
    int column_height = count * menu_icon_height;
    int shift = 0;
    if (y + column_height - 1 >= max_y) {
        // Same rule as for a single icon, but for the whole column: 4 icons of 40 at y 400 with
        // max_y 480 give 400 + 160 - 480 + 1 = 81, so the column covers 319 to 478.
        shift = y + column_height - max_y + 1;
    }
    int icons_x = left ? 0 : arrow.width;
    int arrow_x = left ? menu_icon_width : 0;
    copy_art(&image, arrow.data, arrow.width, arrow.height, arrow_x, shift);
    for (int i = 0; i < count; i++) {
        copy_art(&image, icons[i].data, icons[i].width, icons[i].height, icons_x, i * menu_icon_height);
    }
    menu_icons_x = icons_x;
    menu_icons_y = 0;
    image.hot_x = left ? menu_icon_width + arrow.width : 0;
    image.hot_y = shift;
    set_image_offsets(&image);
    // The list is stored only after the picture is done. A failed build therefore leaves the
    // former list in step with the former picture.
    for (int i = 0; i < count; i++) {
        gmouse_3d_menu_frame_actions[i] = actions[i];
    }
    gmouse_3d_menu_available_actions = static_cast<unsigned char>(count);
    gmouse_3d_menu_current_action_index = 0;
    gsound_play_sfx_file("iaccuxx1");
    return 0;
}

void gmouse_3d_menu_frame_hot(int* x, int* y)
{
    *x = gmouse_menu_image.hot_x;
    *y = gmouse_menu_image.hot_y;
}

int gmouse_3d_highlight_menu_frame(int index)
{
    // The cast turns a negative index into a huge one, so one test covers both ends. Until a menu
    // has been built the count is 0 and every index fails.
    if (static_cast<unsigned int>(index) >= gmouse_3d_menu_available_actions || gmouse_menu_image.data == nullptr) {
        return -1;
    }
    LockedArt normal;
    LockedArt lit;
    int current = gmouse_3d_menu_current_action_index;
    // Both icons are locked before either is drawn, so a failure cannot leave the menu with no lit
    // entry.
    if (!normal.lock(gmouse_3d_action_nums[gmouse_3d_menu_frame_actions[current]])
        || !lit.lock(gmouse_3d_action_nums[gmouse_3d_menu_frame_actions[index]] - 1)) {
        return -1;
    }
    // The plain icon goes first: when index is already the current entry, the lit one drawn after
    // it covers the same row and stays.
    copy_art(&gmouse_menu_image, normal.data, normal.width, normal.height, menu_icons_x,
             menu_icons_y + current * menu_icon_height);
    copy_art(&gmouse_menu_image, lit.data, lit.width, lit.height, menu_icons_x,
             menu_icons_y + index * menu_icon_height);
    gmouse_3d_menu_current_action_index = static_cast<unsigned char>(index);
    return 0;
}

int gmouse_3d_menu_count()
{
    return gmouse_3d_menu_available_actions;
}

// Gives -1 for an index outside the built menu.
int gmouse_3d_menu_action(int index)
{
    return index >= 0 && index < gmouse_3d_menu_available_actions ? gmouse_3d_menu_frame_actions[index] : -1;
}

int gmouse_3d_menu_current()
{
    return gmouse_3d_menu_current_action_index;
}

// Paints the crosshair with text to its right. When the text does not fit, the crosshair alone
// still counts as success.
int gmouse_3d_build_to_hit_frame(const char* text, int color)
{
    GmouseImage& image = gmouse_to_hit_image;
    if (image.data == nullptr) {
        return -1;
    }
    LockedArt crosshair;
    if (!crosshair.lock(251)) {
        return -1;
    }
    std::memset(image.data, 0, static_cast<size_t>(image.width) * image.height);
    copy_art(&image, crosshair.data, crosshair.width, crosshair.height, 0, 0);
    // The pointer stays on the crosshair's centre, where the plain crosshair had it, whatever offsets the
    // image's art was made with.
    image.hot_x = crosshair.width / 2;
    image.hot_y = crosshair.height / 2;
    set_image_offsets(&image);
    int old_font = text_curr();
    text_font(101);
    int x = crosshair.width + 1;
    if (x < image.width && 1 + text_height() <= image.height) {
        // Starts at row 1, one column clear of the crosshair, which leaves room for the outline.
        // The width passed ends at the image's right edge.
        text_to_buf(image.data + image.width + x, text, image.width - x, image.width, color);
        // The outline reads a pixel left of and above each run: keep it inside the image.
        if (crosshair.width + 2 < image.width && image.height > 2) {
            buf_outline(image.data + image.width + crosshair.width, image.width - crosshair.width - 1,
                        image.height - 2, image.width, colorTable[0]);
        }
    }
    // The font is shared by all text drawing, so the caller's choice is put back.
    text_font(old_font);
    return 0;
}

int gmouse_3d_build_hex_frame(const char* text, int color)
{
    GmouseImage& image = gmouse_hex_text_image;
    if (image.data == nullptr) {
        return 0;
    }
    // Cleared before the text is looked at, so null or empty text leaves a blank image; the
    // object's art is then not switched.
    std::memset(image.data, 0, static_cast<size_t>(image.width) * image.height);
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    int old_font = text_curr();
    text_font(101);
    int width = text_width(text);
    int height = text_height();
    // Centres the text: 20 wide in a 32 wide image starts at 6. Text wider than the image would
    // start left of it, so it is moved to 0 and given only the image's width.
    int x = (image.width - width) / 2;
    int y = (image.height - height) / 2;
    x = x < 0 ? 0 : x;
    y = y < 0 ? 0 : y;
    if (y + height <= image.height) {
        text_to_buf(image.data + y * image.width + x, text, image.width - x, image.width, color);
    }
    // The outline reads a pixel left of and above each run: keep it inside the image.
    if (image.width > 2 && image.height > 2) {
        buf_outline(image.data + image.width + 1, image.width - 2, image.height - 2, image.width, colorTable[0]);
    }
    text_font(old_font);
    // Art 1 is the frame just painted, held as gmouse_hex_text_image. obj_mouse shows it until
    // gmouse_3d_reset_fid puts art 0 back.
    obj_change_fid(obj_mouse, gmouse_art(1), nullptr);
    return 0;
}

void gmouse_3d_synch_item_highlight()
{
    read_item_highlight();
}

void gmouse_remove_item_outline(Object* object)
{
    // Only the object on record is touched, so the call can be made for an object that may not be
    // outlined.
    if (object != nullptr && obj_handle(object) == outlined_object) {
        Rect rect;
        if (obj_remove_outline(object, &rect) == 0) {
            refresh_rect(&rect);
        }
        // Forgotten even when the outline could not be removed, so the handle does not outlast
        // this call.
        outlined_object = OBJ_HANDLE_NONE;
    }
}

// Drops the remembered position, hover mark and move time before running one pass of
// gmouse_bk_process, so that the pass does not rely on what was found under the pointer earlier.
void gmouse_3d_refresh()
{
    gmouse_3d_last_mouse_x = -1;
    gmouse_3d_last_mouse_y = -1;
    gmouse_3d_hover_test = false;
    gmouse_3d_last_move_time = 0;
    gmouse_bk_process();
}

void gameMouseRefreshImmediately()
{
    // The pass comes before renderPresent, so that what it draws is part of the picture presented.
    gmouse_bk_process();
    renderPresent();
}

} // namespace drovane
