// Object appearance setters and object light: spreading one light over the grid with its shadows.
#include <algorithm>

#include "game/world/art.h"
#include "game/world/light.h"
#include "game/world/object.h"
#include "game/world/object_local.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "plib/vxw/rect.h"

namespace drovane {

// Tile number offsets from a light to the 36 cells of each of its six wedges, indexed by the
// parity of the light's tile number, direction and cell. A hexagon's neighbours have different
// offsets on even and odd tiles, hence the two sets. obj_light_table_init must fill it before any
// light is spread, since obj_adjust_light and obj_shade_take_off both read it.
int light_offsets[2][6][LIGHT_CELLS];

namespace {

// The wedge layout follows from this: row r holds 8 - r cells, so 8 + 7 + ... + 1 = 36 in all, and
// the rows start at cells 0, 8, 15, 21, 26, 30, 33 and 35. Changing the radius means redoing
// light_distance and the shadow rules as well.
constexpr int LIGHT_MAX_DISTANCE = 8;

// Distance from the light of each wedge cell, row by row.
constexpr int light_distance[LIGHT_CELLS] = {1, 2, 3, 4, 5, 6, 7, 8, 2, 3, 4, 5, 6, 7, 8, 3, 4, 5,
    6, 7, 8, 4, 5, 6, 7, 8, 5, 6, 7, 8, 6, 7, 8, 7, 8, 8};

// Shadow marks of the spread in progress, per direction and cell.
unsigned char light_blocked[6][LIGHT_CELLS];

// Width and height of a light's redraw area by radius.
constexpr int light_rect_width(int d)
{
    return 96 + 64 * d;
}

constexpr int light_rect_height(int d)
{
    return 42 + 32 * d;
}

// Whether cell p of wedge i lies in the shadow of nearer cells. B reads this wedge, N the next one.
bool light_cell_shadowed(int p, int i)
{
    const unsigned char* w = light_blocked[i];
    // Wedge 5 borders wedge 0, so the next wedge is taken modulo 6.
    const unsigned char* n = light_blocked[(i + 1) % 6];
    auto B = [w](int q) { return w[q] != 0; };
    auto N = [n](int q) { return n[q] != 0; };
    // Each mark read below belongs to a cell with a lower index and a smaller distance than p. So
    // the current spread has already written it, even when a small radius skips the far cells, and
    // light_blocked needs no clearing between lights.
    switch (p) {
    case 0: return false;
    // Row 0 runs straight along the direction, so a cell there is dark as soon as the one before
    // it is blocked, and the shadow carries on to the end of the row.
    case 1: return B(0);
    case 2: return B(1);
    case 3: return B(2);
    case 4: return B(3);
    case 5: return B(4);
    case 6: return B(5);
    case 7: return B(6);
    // The first cell of row 1 lies between the two nearest cells of this wedge and the next, and
    // both must be blocked to darken it.
    case 8: return B(0) && N(0);
    case 9: return B(1) && B(8);
    case 10: return B(2) && B(9);
    case 11: return B(3) && B(10);
    case 12: return B(4) && B(11);
    case 13: return B(5) && B(12);
    case 14: return B(6) && B(13);
    case 15: return B(8) && N(1);
    case 16: return (B(9) && B(15)) || B(8);
    case 17: return ((B(9) || B(10)) && (B(8) || B(16))) || ((B(15) || B(10)) && B(9));
    case 18: return ((B(0) || B(9) || B(10) || B(11)) && B(17)) || (B(10) && B(16)) || B(9);
    case 19: return (B(18) && B(12)) || B(10) || B(9) || ((B(17) || B(18)) && B(11));
    case 20:
        return ((B(16) || B(17) || B(18) || B(19)) && B(11)) || ((B(2) || B(11) || B(12)) && (B(8) || B(9))) || B(10);
    case 21: return (B(8) && N(1)) || (B(15) && N(2));
    case 22: return ((B(21) || B(15)) && B(16)) || (B(15) && (B(21) || B(9))) || (B(8) && (N(1) || B(21) || B(15)));
    case 23: return (B(9) && B(15)) || B(3) || B(16) || (B(17) && B(22));
    case 24:
        return (B(23) && B(18)) || B(8) || ((B(16) || B(15) || B(23)) && B(9)) || ((B(15) || B(23) || B(22)) && B(17))
            || ((B(0) || B(9) || B(10) || B(17) || B(18)) && B(16));
    case 25:
        return ((B(15) || B(8) || B(16) || B(23) || B(24)) && B(9)) || ((B(23) || B(24) || B(16) || B(8)) && B(18))
            || B(17) || (B(8) && B(1)) || (B(24) && (B(0) || B(19))) || ((B(17) || B(24) || B(16) || B(8)) && B(10));
    case 26: return (N(1) && B(8)) || (B(15) && N(2)) || (B(21) && N(3));
    case 27:
        return (B(8) && N(1)) || B(15) || (B(21) && (B(16) || B(8))) || ((B(21) || B(15) || N(0) || B(26)) && B(22));
    case 28:
        return ((B(21) || B(22) || N(0) || B(27)) && B(16)) || ((B(9) || B(16) || B(23)) && B(15)) || (B(23) && B(27))
            || B(8) || ((B(9) || B(23) || B(17)) && B(22));
    case 29: return (B(17) && B(22)) || (B(9) && B(15)) || B(23) || B(8) || B(16) || (B(24) && B(28));
    case 30: return (N(1) && B(8)) || (B(15) && N(2)) || (B(21) && N(3)) || (B(26) && N(4));
    case 31: return ((B(22) || B(8) || B(27)) && B(26)) || (B(8) && N(1)) || B(15) || B(21) || (B(27) && B(30));
    case 32:
        return ((B(9) || B(8) || B(16) || B(23) || B(28)) && B(15)) || ((B(28) || B(16) || B(8)) && B(21))
            || ((B(0) || B(31)) && B(28)) || B(22) || (B(8) && N(1)) || ((B(16) || B(8) || B(23) || B(28)) && B(27));
    case 33: return (B(30) && N(5)) || (B(15) && N(2)) || (B(8) && N(1)) || (B(21) && N(3)) || (B(26) && N(4));
    case 34:
        return ((B(16) || B(22) || B(27) || B(31)) && B(26)) || ((B(30) || B(26) || N(2)) && (B(15) || B(8))) || B(21);
    case 35:
        return (B(21) && N(3)) || (N(1) && B(8)) || (B(15) && N(2)) || (B(26) && N(4)) || (B(30) && N(5))
            || (B(33) && N(6));
    default: return false;
    }
}

// Whether light from direction i reaches cell p through a standing wall, by its orientation bits.
bool light_passes_wall(int extended_flags, int i, int p)
{
    // The first matching bit group decides, so the order of the tests matters when a wall has more
    // than one bit set.
    unsigned int ext = static_cast<unsigned int>(extended_flags);
    if ((ext & (0x40000000u | 0x8000000u)) != 0) {
        // Cells 0 to 7 are row 0, the straight line. In direction 0 cell 7 still gets light while
        // cell 8, the start of row 1, does not. The bound of 16 leaves out rows 0 and 1 and the
        // first cell of row 2.
        return i == 4 || i == 5 || (i == 0 && p <= 7) || (i == 3 && p >= 16);
    }
    if ((ext & 0x10000000u) != 0) {
        return i == 0 || i == 5;
    }
    if ((ext & 0x20000000u) != 0) {
        return i == 0 || i == 1 || i == 4 || i == 5 || (i == 3 && p >= 16);
    }
    // Walls with none of the bits above end up here, including those whose proto could not be read
    // and gave 0.
    return i == 0 || i == 1 || (i == 5 && p >= 8);
}

// Looks the bits up by the type in the pid, while the caller picks walls by the type in the fid.
// The two can differ, so types other than walls are handled too.
int wall_extended_flags(const Object* wall)
{
    Proto* proto;
    if (proto_ptr(wall->pid, &proto) == -1 || proto == nullptr) {
        return 0;
    }
    switch (pid_type(wall->pid)) {
    case OBJ_TYPE_ITEM:
    case OBJ_TYPE_CRITTER:
    case OBJ_TYPE_SCENERY:
    case OBJ_TYPE_WALL:
        return proto->wall.extendedFlags;
    case OBJ_TYPE_MISC:
        return proto->misc.data.extendedFlags;
    default:
        return 0;
    }
}

// The object's rectangle before and after a change of its look.
template <typename Change>
int obj_change_look(Object* object, Rect* rect, Change change)
{
    // Taken before the change runs, because the old rectangle can't be worked out once the fid,
    // frame or rotation has been overwritten.
    Rect before;
    if (rect != nullptr) {
        obj_bound(object, &before);
    }
    int fid = object->fid;
    int frame = object->frame;
    int rotation = object->rotation;
    int rc = change();
    // Setting the same look again is not reported as a grid change, but the rectangle is still
    // filled in below.
    if (rc == 0 && (object->fid != fid || object->frame != frame || object->rotation != rotation)) {
        obj_note_grid_change(object);
    }
    // When the change fails, the caller's rectangle is left as it was.
    if (rc == 0 && rect != nullptr) {
        Rect after;
        obj_bound(object, &after);
        rect_min_bound(&before, &after, rect);
    }
    return rc;
}

// The light's area when it is spread, else the object's own rectangle.
void obj_light_area(Object* object, bool remove, Rect* rect)
{
    // A result of -1 means no light was spread and rect was not written, so the object's own
    // bounds must fill it.
    if (obj_adjust_light(object, remove, rect) == -1 && rect != nullptr) {
        obj_bound(object, rect);
    }
}

// Locks the art just long enough to read its frame count. Each successful lock is paired with an
// unlock, and on failure count is left unset.
bool obj_frame_count(Object* object, int* count)
{
    CacheEntry* handle;
    Art* art = art_ptr_lock(object->fid, &handle);
    if (art == nullptr) {
        return false;
    }
    *count = art_frame_max_frame(art);
    art_ptr_unlock(handle);
    return true;
}

// The next or previous frame of the object's art, wrapping at either end.
int obj_step_frame(Object* object, Rect* rect, bool forward)
{
    if (object == nullptr) {
        return -1;
    }
    int count;
    if (!obj_frame_count(object, &count)) {
        return -1;
    }
    return obj_change_look(object, rect, [&] {
        if (forward) {
            int next = object->frame + 1;
            // With 4 frames, frame 3 gives 4 and wraps to 0. A stored frame beyond the count wraps
            // to 0 as well.
            object->frame = next >= count ? 0 : next;
        } else {
            int next = object->frame - 1;
            // With 4 frames, frame 0 gives -1 and becomes 3.
            object->frame = next < 0 ? count - 1 : next;
        }
        return 0;
    });
}

// The player's area takes in the egg's, which is drawn with it.
void obj_add_egg_area(Object* object, Rect* rect)
{
    // The egg's area is joined to what rect already holds, so callers must have filled rect first.
    if (object == obj_dude && obj_egg != nullptr && rect != nullptr) {
        Rect egg_rect;
        obj_bound(obj_egg, &egg_rect);
        rect_min_bound(rect, &egg_rect, rect);
    }
}

// False for no object, or one without light intensity (its lighting flag is cleared then).
bool obj_has_light(Object* object)
{
    if (object == nullptr) {
        return false;
    }
    if (object->lightIntensity <= 0) {
        object->flags &= ~OBJECT_LIGHTING;
        return false;
    }
    return true;
}

} // namespace

// Walks the wedges once around the centre tile and once around the tile after it. Two consecutive
// tile numbers have opposite parity, so both halves of light_offsets get filled. Fails with -1
// when either tile is off the grid.
int obj_light_table_init()
{
    int centre = tile_center_tile;
    for (int k = 0; k < 2; k++) {
        int c = centre + k;
        if (c < 0 || c >= OBJ_GRID_TILES) {
            return -1;
        }
        for (int i = 0; i < 6; i++) {
            int cell = 0;
            for (int r = 0; r < LIGHT_MAX_DISTANCE; r++) {
                // Row r starts r steps away in the next direction, and its cells then run along
                // direction i. Cell 8, with r = 1 and s = 1, is one step each way, at distance 2.
                int row_start = tile_num_in_direction(c, (i + 1) % 6, r);
                // Starting at 1 leaves the hexagons straight along the next direction to the next
                // wedge, so neighbouring wedges don't both light them.
                for (int s = 1; s <= LIGHT_MAX_DISTANCE - r; s++) {
                    light_offsets[c & 1][i][cell++] = tile_num_in_direction(row_start, i, s) - c;
                }
            }
        }
    }
    return 0;
}

// Adds or removes the light of one object, going outward cell by cell and stopping at shadows. A
// remove cancels an earlier add only if the object's tile, light values and surroundings are the
// same as they were then, so callers remove before they change anything and add afterwards.
// Returns -1, with rect untouched, when the object has no light to spread.
int obj_adjust_light(Object* object, bool remove, Rect* rect)
{
    if (object == nullptr || object->lightIntensity <= 0 || (object->flags & OBJECT_HIDDEN) != 0
        || (object->flags & OBJECT_LIGHTING) == 0 || object->tile < 0 || object->tile >= OBJ_GRID_TILES
        || object->elevation < 0 || object->elevation >= OBJ_ELEVATIONS) {
        return -1;
    }
    // Add and remove share the whole walk and differ just in this call, which keeps their amounts
    // equal.
    void (*apply)(int, int, int) = remove ? light_subtract_from_tile : light_add_to_tile;
    int c = object->tile;
    int e = object->elevation;

    // Limited before anything is added, so that an add and the later remove always use the same
    // amounts (and a negative radius from a file cannot reach the step division).
    object->lightDistance = std::clamp(object->lightDistance, 0, LIGHT_MAX_DISTANCE);
    object->lightIntensity = std::min(object->lightIntensity, LIGHT_FULL);
    int D = object->lightDistance;
    int I = object->lightIntensity;

    // The light's own hexagon gets the full intensity and is never shadowed.
    apply(e, c, I);

    Rect area;
    bool want_area = rect != nullptr;
    if (want_area) {
        obj_bound(object, &area);
    }

    // The drop per hexagon, sized so that the level would come down to about LIGHT_BASE one step
    // beyond the radius. With D = 3 and I = LIGHT_BASE + 400 the step is 100, and a cell at
    // distance 3 gets LIGHT_BASE + 100. The + 1 also keeps a radius of 0 from dividing by zero.
    int Z = (I - LIGHT_BASE) / (D + 1);
    const int parity = c & 1;
    // Cells are the outer loop and directions the inner one, because the shadow rules read the
    // next wedge too. With the loops swapped, that wedge would still hold marks from an earlier
    // light.
    for (int p = 0; p < LIGHT_CELLS; p++) {
        if (light_distance[p] > D) {
            continue;
        }
        for (int i = 0; i < 6; i++) {
            if (light_cell_shadowed(p, i)) {
                // A shadowed cell is marked as blocked itself, which passes the shadow on to the
                // cells behind it.
                light_blocked[i][p] = 1;
                continue;
            }
            int h = c + light_offsets[parity][i][p];
            if (h < 0 || h >= OBJ_GRID_TILES) {
                // Cells off the grid block nothing, and the mark is written so that an old one
                // does not linger.
                light_blocked[i][p] = 0;
                continue;
            }
            bool lit = true;
            unsigned char mark = 0;
            // The list is expected in rising order of elevation: lower objects are passed over and
            // the first higher one ends the search.
            for (ObjectListNode* node = objectTable[h]; node != nullptr; node = node->next) {
                Object* other = node->object;
                if ((other->flags & OBJECT_HIDDEN) != 0 || other->elevation < e) {
                    continue;
                }
                if (other->elevation > e) {
                    break;
                }
                // Objects standing in the light are drawn with it, so their bounds join the redraw
                // area even where they reach beyond the lit hexagons.
                if (want_area) {
                    Rect bound;
                    obj_bound(other, &bound);
                    rect_min_bound(&area, &bound, &area);
                }
                bool passes_light = (other->flags & OBJECT_LIGHT_THRU) != 0;
                if (fid_type(other->fid) == OBJ_TYPE_WALL) {
                    // Whether a wall's own hexagon is lit and whether the wall shades what lies
                    // behind are separate questions. This one depends on the wall's orientation
                    // and the light's direction, the mark below on OBJECT_LIGHT_THRU. A wall can
                    // therefore be lit and still cast a shadow.
                    if ((other->flags & OBJECT_FLAT) == 0 && !light_passes_wall(wall_extended_flags(other), i, p)) {
                        lit = false;
                    }
                    if (!passes_light) {
                        mark = 1;
                        break;
                    }
                } else if (!passes_light) {
                    mark = 1;
                    // Anything else that blocks light keeps its own hexagon dark just for
                    // directions 1 to 3. From the other directions the hexagon is lit and the
                    // cells behind it are shaded.
                    if (i >= 1 && i <= 3) {
                        lit = false;
                    }
                    break;
                }
            }
            if (lit) {
                apply(e, h, I - light_distance[p] * Z);
            }
            // Written even when 0, since this clears the mark an earlier light may have left.
            light_blocked[i][p] = mark;
        }
    }

    if (want_area) {
        int tx = 0;
        int ty = 0;
        tile_coord(c, &tx, &ty, e);
        Rect light_area;
        // The area is centred on the point 16 right and 8 down from the tile's coordinates. For D
        // = 2 it is 224 by 106, so it starts at tx - 96 and ty - 45.
        light_area.left = tx + 16 - light_rect_width(D) / 2;
        light_area.top = ty + 8 - light_rect_height(D) / 2;
        light_area.right = light_area.left + light_rect_width(D);
        light_area.bottom = light_area.top + light_rect_height(D);
        rect_min_bound(&light_area, &area, rect);
    }
    return 0;
}

// The flags are passed in rather than read from the object, so that callers can ask about the
// state before and after a change. A wall counts even when it lets light through, as it may still
// leave its own hexagon unlit.
bool obj_casts_shadow(const Object* object, unsigned int flags)
{
    return object != nullptr && (flags & OBJECT_HIDDEN) == 0
        && (fid_type(object->fid) == OBJ_TYPE_WALL || (flags & OBJECT_LIGHT_THRU) == 0);
}

// Removes the lights of other objects that reach this hexagon and lists them in change. Call it
// while the grid still looks as it did when they were spread, then make the change and call
// obj_shade_put_back.
void obj_shade_take_off(ShadeChange* change, int tile, int elevation, const Object* skip)
{
    if (tile < 0 || tile >= OBJ_GRID_TILES || elevation < 0 || elevation >= OBJ_ELEVATIONS) {
        return;
    }
    // The lights whose wedge cells hold this hexagon: a light at c reaches c + light_offsets[c & 1][i][p].
    for (int parity = 0; parity < 2; parity++) {
        for (int i = 0; i < 6; i++) {
            for (int p = 0; p < LIGHT_CELLS; p++) {
                // Runs the offset table backwards, from the lit hexagon to the possible light. An
                // offset holds for one parity of the light's tile, so a result with the other
                // parity is no match.
                int c = tile - light_offsets[parity][i][p];
                if (c < 0 || c >= OBJ_GRID_TILES || (c & 1) != parity) {
                    continue;
                }
                for (ObjectListNode* node = objectTable[c]; node != nullptr; node = node->next) {
                    Object* light = node->object;
                    if (light->elevation < elevation) {
                        continue;
                    }
                    if (light->elevation > elevation) {
                        break;
                    }
                    // The changing object's own light is left to the caller. The radius is limited
                    // as in obj_adjust_light, and a light already listed is passed over, since
                    // taking it off twice would subtract too much.
                    if (light == skip || std::clamp(light->lightDistance, 0, LIGHT_MAX_DISTANCE) < light_distance[p]
                        || std::find(change->lights.begin(), change->lights.end(), light) != change->lights.end()) {
                        continue;
                    }
                    // Objects without an active light return -1 and are not listed, so just what
                    // was removed gets added back.
                    if (obj_adjust_light(light, true, nullptr) == 0) {
                        change->lights.push_back(light);
                    }
                }
            }
        }
    }
}

void obj_shade_take_off_around(ShadeChange* change, const Object* object, unsigned int flags_after)
{
    // Both states are asked because hiding an object ends its shadow and showing it starts one. If
    // it casts none in either state, the surrounding lights stay as they are.
    if (obj_casts_shadow(object, object->flags) || obj_casts_shadow(object, flags_after)) {
        obj_shade_take_off(change, object->tile, object->elevation, object);
    }
}

void obj_shade_put_back(ShadeChange* change, Rect* rect)
{
    for (Object* light : change->lights) {
        Rect area;
        // Spreads the light afresh against the changed grid, so its shadows may now fall
        // differently. The areas are joined to rect, which must already hold a valid rectangle.
        if (obj_adjust_light(light, false, rect != nullptr ? &area : nullptr) == 0 && rect != nullptr) {
            rect_min_bound(rect, &area, rect);
        }
    }
    // Emptying the list keeps a second call from adding the same lights again.
    change->lights.clear();
}

// Changes flags while keeping the light grid in step: lights come off under the old flags and go
// back under the new ones. The light areas are joined to rect, so it must hold a valid rectangle
// on entry.
void obj_change_flags(Object* object, unsigned int set, unsigned int clear, Rect* rect)
{
    if (object == nullptr) {
        return;
    }
    // A flag given in both set and clear ends up cleared.
    unsigned int after = (object->flags | set) & ~clear;
    // Only these flags bear on the object's light and its shadow.
    if (((object->flags ^ after) & (OBJECT_HIDDEN | OBJECT_LIGHT_THRU | OBJECT_LIGHTING)) == 0) {
        object->flags = after;
        return;
    }
    ShadeChange shade;
    obj_shade_take_off_around(&shade, object, after);
    Rect area;
    // The object's own light comes off before the flags change, because obj_adjust_light refuses a
    // hidden or unlit object and would leave the old light behind.
    if (obj_adjust_light(object, true, rect != nullptr ? &area : nullptr) == 0 && rect != nullptr) {
        rect_min_bound(rect, &area, rect);
    }
    bool shown_or_hidden = ((object->flags ^ after) & OBJECT_HIDDEN) != 0;
    object->flags = after;
    if (shown_or_hidden) {
        obj_note_grid_change(object);
    }
    if (obj_adjust_light(object, false, rect != nullptr ? &area : nullptr) == 0 && rect != nullptr) {
        rect_min_bound(rect, &area, rect);
    }
    obj_shade_put_back(&shade, rect);
}

int obj_change_fid(Object* object, int fid, Rect* rect)
{
    if (object == nullptr) {
        return -1;
    }
    // Walls shade by their own rules: art that turns an object into a wall or out of one changes its shadow.
    ShadeChange shade;
    // Hidden objects are passed over when light is spread, so their art has no bearing on shadows.
    if ((fid_type(object->fid) == OBJ_TYPE_WALL) != (fid_type(fid) == OBJ_TYPE_WALL)
        && (object->flags & OBJECT_HIDDEN) == 0) {
        obj_shade_take_off(&shade, object->tile, object->elevation, object);
    }
    int rc = obj_change_look(object, rect, [&] {
        object->fid = fid;
        return 0;
    });
    // Comes after the new fid is stored, so that the lights see the new art. By then
    // obj_change_look has filled rect, ready for the light areas to be joined to it.
    obj_shade_put_back(&shade, rect);
    return rc;
}

int obj_set_frame(Object* object, int frame, Rect* rect)
{
    if (object == nullptr) {
        return -1;
    }
    int count;
    // The frame is checked against the current art, and a bad one changes neither the object nor
    // rect.
    if (!obj_frame_count(object, &count) || frame < 0 || frame >= count) {
        return -1;
    }
    return obj_change_look(object, rect, [&] {
        object->frame = frame;
        return 0;
    });
}

int obj_inc_frame(Object* object, Rect* rect)
{
    return obj_step_frame(object, rect, true);
}

int obj_dec_frame(Object* object, Rect* rect)
{
    return obj_step_frame(object, rect, false);
}

int obj_set_rotation(Object* object, int rotation, Rect* rect)
{
    if (object == nullptr || rotation < 0 || rotation > 5) {
        return -1;
    }
    return obj_change_look(object, rect, [&] {
        object->rotation = rotation;
        return 0;
    });
}

int obj_inc_rotation(Object* object, Rect* rect)
{
    if (object == nullptr) {
        return -1;
    }
    return obj_change_look(object, rect, [&] {
        // A stored rotation above 5 wraps to 0 like 5 does, without adding past the largest int.
        object->rotation = object->rotation >= 5 ? 0 : object->rotation + 1;
        return 0;
    });
}

int obj_dec_rotation(Object* object, Rect* rect)
{
    if (object == nullptr) {
        return -1;
    }
    int next = object->rotation - 1;
    if (next < 0) {
        next = 5;
    }
    // Rotation 0 has become 5 by now, and a stored 6 steps down to 5. From 7 upward the result is
    // still out of range and is refused, whereas obj_inc_rotation wraps such values to 0.
    if (next > 5) {
        return -1;
    }
    return obj_change_look(object, rect, [&] {
        object->rotation = next;
        return 0;
    });
}

int obj_turn_on_outline(Object* object, Rect* rect)
{
    if (object == nullptr) {
        return -1;
    }
    obj_bound(object, rect);
    object->outline &= ~OUTLINE_DISABLED;
    return 0;
}

int obj_turn_off_outline(Object* object, Rect* rect)
{
    if (object == nullptr) {
        return -1;
    }
    // The disabled bit is set just on objects that have an outline type, so the others keep their
    // outline field unchanged.
    if ((object->outline & OUTLINE_TYPE_MASK) != 0) {
        object->outline |= OUTLINE_DISABLED;
    }
    obj_bound(object, rect);
    return 0;
}

// Shows a hidden object, or returns -1 if it is already shown. Surrounding lights come off while
// it is still hidden and go back once it can shade them.
int obj_turn_on(Object* object, Rect* rect)
{
    if (object == nullptr || (object->flags & OBJECT_HIDDEN) == 0) {
        return -1;
    }
    object->outline &= ~OUTLINE_DISABLED;
    ShadeChange shade;
    obj_shade_take_off_around(&shade, object, object->flags & ~OBJECT_HIDDEN);
    object->flags &= ~OBJECT_HIDDEN;
    obj_note_grid_change(object);
    // Must follow the clearing of OBJECT_HIDDEN, as a hidden object spreads no light. It also
    // fills rect, to which the next two calls add their areas.
    obj_light_area(object, false, rect);
    obj_shade_put_back(&shade, rect);
    obj_add_egg_area(object, rect);
    return 0;
}

int obj_turn_off(Object* object, Rect* rect)
{
    if (object == nullptr || (object->flags & OBJECT_HIDDEN) != 0) {
        return -1;
    }
    ShadeChange shade;
    obj_shade_take_off_around(&shade, object, object->flags | OBJECT_HIDDEN);
    // The reverse of obj_turn_on: the object's own light has to come off before the hidden flag is
    // set, or obj_adjust_light would refuse and the light would stay in the grid.
    obj_light_area(object, true, rect);
    object->flags |= OBJECT_HIDDEN;
    obj_note_grid_change(object);
    obj_shade_put_back(&shade, rect);
    if ((object->outline & OUTLINE_TYPE_MASK) != 0) {
        object->outline |= OUTLINE_DISABLED;
    }
    obj_add_egg_area(object, rect);
    return 0;
}

int obj_turn_on_light(Object* object, Rect* rect)
{
    if (!obj_has_light(object)) {
        return -1;
    }
    // Already on: adding the light again would count it twice. rect is not written in this case.
    if ((object->flags & OBJECT_LIGHTING) != 0) {
        return 0;
    }
    object->flags |= OBJECT_LIGHTING;
    obj_light_area(object, false, rect);
    return 0;
}

int obj_turn_off_light(Object* object, Rect* rect)
{
    if (!obj_has_light(object)) {
        return -1;
    }
    if ((object->flags & OBJECT_LIGHTING) != 0) {
        // The flag is cleared after the removal, because obj_adjust_light does nothing without it.
        obj_light_area(object, true, rect);
        object->flags &= ~OBJECT_LIGHTING;
    } else {
        obj_bound(object, rect);
    }
    return 0;
}

// Replaces the object's light and switches it on, or puts it out when intensity is 0 or less.
// Putting out returns -1 if there was no light to begin with.
int obj_set_light(Object* object, int distance, int intensity, Rect* rect)
{
    if (object == nullptr) {
        return -1;
    }
    bool had_light = true;
    bool removed = false;
    Rect removed_area;
    if (object->lightIntensity <= 0) {
        object->flags &= ~OBJECT_LIGHTING;
        had_light = false;
    } else if ((object->flags & OBJECT_LIGHTING) != 0) {
        // The old light is taken off while its old distance and intensity are still stored, as the
        // amounts to subtract are worked out from them.
        obj_light_area(object, true, rect != nullptr ? &removed_area : nullptr);
        object->flags &= ~OBJECT_LIGHTING;
        removed = true;
    }

    if (intensity <= 0) {
        object->lightIntensity = 0;
        object->lightDistance = 0;
        if (rect != nullptr) {
            if (removed) {
                *rect = removed_area;
            } else {
                obj_bound(object, rect);
            }
        }
        return had_light ? 0 : -1;
    }

    object->lightIntensity = intensity;
    object->lightDistance = std::clamp(distance, 0, LIGHT_MAX_DISTANCE);
    object->flags |= OBJECT_LIGHTING;
    if (rect != nullptr) {
        Rect added;
        obj_light_area(object, false, &added);
        if (removed) {
            // The redraw has to cover both lights: shrinking a radius from 8 to 2 also changes the
            // hexagons that just the old light reached.
            rect_min_bound(&removed_area, &added, rect);
        } else {
            *rect = added;
        }
    } else {
        obj_adjust_light(object, false, nullptr);
    }
    return 0;
}

// Gives the light on the object's hexagon, kept between the ambient level and LIGHT_FULL. The
// player's own light is left out, so carrying a light does not count towards this level.
int obj_get_visible_light(Object* object)
{
    if (object == nullptr) {
        return 0;
    }
    long long level = light_get_tile_true(object->elevation, object->tile);
    if (object == obj_dude) {
        level -= object->lightIntensity;
    }
    int ambient = light_get_ambient();
    if (level < ambient) {
        return ambient;
    }
    return static_cast<int>(std::min<long long>(level, LIGHT_FULL));
}

// Builds the light grid from scratch instead of adjusting it. The reset has to come first, since
// each spread adds to what the tiles already hold.
void obj_rebuild_all_light()
{
    light_reset_tiles();
    for (int tile = 0; tile < OBJ_GRID_TILES; tile++) {
        for (ObjectListNode* node = objectTable[tile]; node != nullptr; node = node->next) {
            obj_adjust_light(node->object, false, nullptr);
        }
    }
}

} // namespace drovane
