// Object rendering: blitters, the two object passes of a redraw, outlines and pixel hit tests.
#include "game/world/obj_render.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <vector>

#include "game/world/art.h"
#include "game/world/light.h"
#include "game/world/object.h"
#include "game/world/object_local.h"
#include "game/world/proto.h"
#include "game/base/game_text.h"
#include "game/world/tile.h"
#include "plib/color/color.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/rect.h"

namespace drovane {

namespace {

// Collected by obj_render_pre_roof through collect_outline and drawn later by
// obj_render_post_roof, so the two passes have to run in that order. The pointers are not owned
// here: an object in the list must still exist when the second pass reads it.
Object* outlinedObjects[OBJ_OUTLINE_MAX];
int outlineCount = 0;

constexpr int RED_BLEND_RGB = 0x7C00;
constexpr int WALL_BLEND_RGB = 0x635F;
constexpr int GLASS_BLEND_RGB = 0x27FF;
constexpr int STEAM_BLEND_RGB = 0x7FFF;
constexpr int ENERGY_BLEND_RGB = 0x77E1;

// A prototype that can't be found counts as no flags at all, which sends both see-through tests
// below to their last rule.
int extended_flags(Object* object)
{
    Proto* proto;
    if (proto_ptr(object->pid, &proto) == -1 || proto == nullptr) {
        return 0;
    }
    return proto->item.extendedFlags;
}

// Whether a wall or scenery object hides the player at the player's side and is drawn see-through.
bool see_through(Object* object)
{
    int type = (object->fid >> 24) & 0xF;
    // An object that already carries a translucency flag is drawn with that flag's own blend and
    // takes no part in the cut-out around the player. A player that is absent, hidden or on no
    // tile also leaves it solid.
    if ((type != OBJ_TYPE_SCENERY && type != OBJ_TYPE_WALL) || obj_dude == nullptr || obj_dude->tile == -1
        || (obj_dude->flags & OBJECT_HIDDEN) != 0 || (object->flags & OBJECT_TRANS_MASK) != 0) {
        return false;
    }
    // The prototype's flag bits choose which side of the object the player must stand on; the
    // first matching bit wins, so the order of these tests matters when several are set.
    unsigned int ext = static_cast<unsigned int>(extended_flags(object));
    int o = object->tile;
    int p = obj_dude->tile;
    bool transEnd = (object->flags & OBJECT_WALL_TRANS_END) != 0;
    if ((ext & 0x8000000) != 0 || (ext & 0x80000000) != 0) {
        // OBJECT_WALL_TRANS_END narrows the rule: with it set, a player for whom both tile tests
        // hold sees the object solid, while without it the front test alone is enough.
        return tile_in_front_of(o, p) && (!tile_to_right_of(o, p) || !transEnd);
    }
    if ((ext & 0x10000000) != 0) {
        return tile_in_front_of(o, p) || tile_to_right_of(p, o);
    }
    if ((ext & 0x20000000) != 0) {
        return tile_in_front_of(o, p) && tile_to_right_of(p, o);
    }
    return tile_to_right_of(p, o) && (!tile_in_front_of(p, o) || !transEnd);
}

// The hit test's own condition, which ignores the trans-end flag.
bool hit_see_through_condition(Object* object)
{
    unsigned int ext = static_cast<unsigned int>(extended_flags(object));
    int o = object->tile;
    int p = obj_dude != nullptr ? obj_dude->tile : -1;
    if ((ext & 0x8000000) != 0 || (ext & 0x80000000) != 0) {
        return tile_in_front_of(o, p);
    }
    if ((ext & 0x10000000) != 0) {
        return tile_in_front_of(o, p) || tile_to_right_of(p, o);
    }
    if ((ext & 0x20000000) != 0) {
        return tile_in_front_of(o, p) && tile_to_right_of(p, o);
    }
    return tile_to_right_of(p, o);
}

// The default drawing of a part of the object, by its translucency.
void draw_by_translucency(Object* object, unsigned char* src, int width, int height, int pitch, int x, int y, int light)
{
    unsigned int trans = object->flags & OBJECT_TRANS_MASK;
    int rgb = -1;
    unsigned char* gray = obj_common_gray_table();
    // An object carries one translucency kind in the masked bits. Kinds without a case here, no
    // flag included, leave rgb at -1 and get the plain darkened copy.
    switch (trans) {
    case OBJECT_TRANS_RED:
        rgb = RED_BLEND_RGB;
        break;
    case OBJECT_TRANS_WALL:
        rgb = WALL_BLEND_RGB;
        // The light passed in is replaced, so this blend looks the same on a dark tile as on a
        // bright one.
        light = LIGHT_FULL;
        break;
    case OBJECT_TRANS_GLASS:
        rgb = GLASS_BLEND_RGB;
        // Glass weighs its pixels by a different gray table than the other blends do.
        gray = obj_glass_gray_table();
        break;
    case OBJECT_TRANS_STEAM:
        rgb = STEAM_BLEND_RGB;
        break;
    case OBJECT_TRANS_ENERGY:
        rgb = ENERGY_BLEND_RGB;
        break;
    default:
        break;
    }
    if (rgb == -1) {
        dark_trans_buf_to_buf(src, width, height, pitch, back_buf, x, y, buf_full, light);
        return;
    }
    unsigned char* blend = getColorBlendTable(colorTable[rgb]);
    // Without a blend table the object is still drawn, only solid, rather than vanishing.
    if (blend == nullptr) {
        dark_trans_buf_to_buf(src, width, height, pitch, back_buf, x, y, buf_full, light);
        return;
    }
    dark_translucent_trans_buf_to_buf(src, width, height, pitch, back_buf, x, y, buf_full, light, blend, gray);
    // Gives back the table taken above; the same colour index must be passed to both calls.
    freeColorBlendTable(colorTable[rgb]);
}

// Once the array is full further objects are left out without an error, so they are still drawn
// but get no outline in this redraw.
void collect_outline(Object* object)
{
    if ((object->outline & OUTLINE_TYPE_MASK) != 0 && (object->outline & OUTLINE_DISABLED) == 0
        && outlineCount < OBJ_OUTLINE_MAX) {
        outlinedObjects[outlineCount++] = object;
    }
}

// Ambient light is a floor: with an ambient of 100 a tile lit at 60 gives 100, and one lit at 140
// gives 140.
int tile_light(int elevation, int tile, int ambient)
{
    return std::max(ambient, light_get_tile(elevation, tile));
}

// Traces the frame's shape in two sweeps, along rows for the left and right edges and along
// columns for the top and bottom ones. Pixels are painted just outside the ink, where clear meets
// opaque, so the outline may lie one pixel beyond the frame's box.
void draw_outline(Object* object, Rect* rect)
{
    CacheEntry* handle;
    Art* art = art_ptr_lock(object->fid, &handle);
    if (art == nullptr) {
        return;
    }
    int width = art_frame_width(art, object->frame, object->rotation);
    int height = art_frame_length(art, object->frame, object->rotation);
    unsigned char* pixels = art_frame_data(art, object->frame, object->rotation);
    Rect box;
    obj_render_box(object, art, &box);
    // Grown by one so that an object whose box ends right beside the redrawn area still gets the
    // part of its outline that falls there.
    Rect grown = {rect->left - 1, rect->top - 1, rect->right + 1, rect->bottom + 1};
    Rect clip;
    if (pixels == nullptr || rect_inside_bound(&box, &grown, &clip) == -1
        || rect_inside_bound(&clip, &buf_rect, &clip) == -1) {
        art_ptr_unlock(handle);
        return;
    }
    // The clip reaches one pixel around the frame, where the outline lies.
    Rect area = {std::max(box.left - 1, grown.left), std::max(box.top - 1, grown.top),
        std::min(box.right + 1, grown.right), std::min(box.bottom + 1, grown.bottom)};
    // Keeps paint inside back_buf: it tests against area alone before it computes an address.
    rect_inside_bound(&area, &buf_rect, &area);

    unsigned int kind = object->outline & OUTLINE_TYPE_MASK;
    bool translucent = (object->outline & OUTLINE_TRANSLUCENT) != 0;
    int first = 0;
    int last = 0;
    int band = 0;
    int blendRgb = -1;
    switch (kind) {
    case 1:
        first = 243;
        last = 247;
        // The colour range is spread down the sprite in bands of this many rows. A height below 5
        // gives 0, and the whole outline then keeps the first colour.
        band = height / 5;
        break;
    case 2:
        first = last = colorTable[0x7C00];
        blendRgb = RED_BLEND_RGB;
        break;
    case 4:
        first = last = colorTable[0x3DEF];
        blendRgb = WALL_BLEND_RGB;
        break;
    case 8:
        first = 229;
        last = 232;
        band = height / 4;
        break;
    case 16:
        first = last = colorTable[0x77A8];
        blendRgb = RED_BLEND_RGB;
        break;
    default:
        first = last = colorTable[0x7C1F];
        break;
    }
    unsigned char* blend = nullptr;
    // Kinds without a blend colour are drawn solid even when the translucent bit is set.
    if (translucent && blendRgb != -1) {
        blend = getColorBlendTable(colorTable[blendRgb]);
    }
    unsigned char* gray = obj_common_gray_table();
    std::vector<int> rowColor(height);
    int color = first;
    for (int row = 0; row < height; row++) {
        // Row 0 also matches, so the first band starts at first + 1. For kind 1 and a height of 50
        // the bands are 10 rows each and run 244, 245, 246, 247, then wrap to 243.
        if (band > 0 && row % band == 0) {
            color++;
            if (color > last) {
                color = first;
            }
        }
        rowColor[row] = color;
    }
    // Takes frame coordinates, which may be -1 or equal to the width or height, since the outline
    // lies outside the ink; the area test drops what must not be drawn.
    auto paint = [&](int fx, int fy, int c) {
        int sx = box.left + fx;
        int sy = box.top + fy;
        if (sx < area.left || sx > area.right || sy < area.top || sy > area.bottom) {
            return;
        }
        unsigned char* d = back_buf + sy * buf_full + sx;
        *d = blend != nullptr ? blend[gray[c] * 256 + *d] : static_cast<unsigned char>(c);
    };
    for (int y = 0; y < height; y++) {
        bool previous = false;
        for (int x = 0; x < width; x++) {
            bool opaque = pixels[y * width + x] != 0;
            // A change from ink to clear paints the current pixel and one from clear to ink the
            // pixel before it. For a row of 0 0 5 5 0 that gives columns 1 and 4.
            if (!opaque && previous) {
                paint(x, y, rowColor[y]);
            } else if (opaque && !previous) {
                paint(x - 1, y, rowColor[y]);
            }
            previous = opaque;
        }
        // Ink that reaches the frame's last column has no clear pixel after it in the data, so its
        // right edge is painted one column past the frame.
        if (previous) {
            paint(width, y, rowColor[y]);
        }
    }
    for (int x = 0; x < width; x++) {
        bool previous = false;
        for (int y = 0; y < height; y++) {
            bool opaque = pixels[y * width + x] != 0;
            if (!opaque && previous) {
                paint(x, y, rowColor[y]);
            } else if (opaque && !previous) {
                paint(x, y - 1, rowColor[y]);
            }
            previous = opaque;
        }
        if (previous) {
            // The row below the frame has no entry in rowColor, so it borrows the last row's
            // colour.
            paint(x, height, rowColor[height - 1]);
        }
    }
    if (blend != nullptr) {
        freeColorBlendTable(colorTable[blendRgb]);
    }
    art_ptr_unlock(handle);
}

// The object's box without storing its screen position (for outlines' redraw areas).
void outline_box(Object* object, Rect* rect, bool grow)
{
    *rect = Rect{0, 0, 0, 0};
    CacheEntry* handle;
    Art* art = art_ptr_lock(object->fid, &handle);
    if (art == nullptr) {
        return;
    }
    // Tile -1 is let through because obj_render_box then places the object by its stored screen
    // position. Other values off the grid leave the empty rectangle set above.
    if (object->tile != -1 && (object->tile < 0 || object->tile >= grid_size)) {
        art_ptr_unlock(handle);
        return;
    }
    // obj_render_box overwrites these for an object on a tile, so they are saved and put back;
    // asking for a redraw area must not move the recorded position.
    int sx = object->sx;
    int sy = object->sy;
    obj_render_box(object, art, rect);
    object->sx = sx;
    object->sy = sy;
    art_ptr_unlock(handle);
    // One pixel on each side takes in the outline that draw_outline paints around the box.
    if (grow) {
        rect->left--;
        rect->top--;
        rect->right++;
        rect->bottom++;
    }
}

} // namespace

unsigned char* obj_common_gray_table()
{
    return commonGrayTable;
}

unsigned char* obj_glass_gray_table()
{
    return glassGrayTable;
}

// Has no test for clear pixels: a source value of 0 goes through the blend like the others, and
// weight[0] decides what it does to the destination.
void translucent_trans_buf_to_buf(unsigned char* src, int width, int height, int srcPitch, unsigned char* dst, int x,
    int y, int dstPitch, unsigned char* blend, unsigned char* weight)
{
    unsigned char* out = dst + y * dstPitch + x;
    for (int row = 0; row < height; row++) {
        for (int column = 0; column < width; column++) {
            unsigned char& d = out[row * dstPitch + column];
            // The blend table is read as rows of 256, with the weight of the source colour
            // choosing the row and the colour already in the destination choosing the column.
            d = blend[weight[src[row * srcPitch + column]] * 256 + d];
        }
    }
}

namespace {

// Rows of the intensity table by level, built on first use inside a bracket. `identity` says the level
// leaves every colour below the cycling ones as it is, so a darkened copy is a transparent copy.
struct LightRows {
    unsigned char row[256][256];
    // Trusted only inside a bracket; the outermost begin clears the flags, so a row built from an
    // earlier state of intensityColorTable is not reused.
    bool built[256];
    bool identity[256];
};

LightRows light_rows;
// Counts nested begin calls. At 0 light_row rebuilds its row on every call, because nothing would
// tell it that the intensity table had changed.
int light_rows_depth = 0;
bool plain_light = false;
ObjRenderCopyObserver copy_observer = nullptr;

constexpr int CYCLING_FIRST = 229;

// Takes a level already within 0 to 255. The returned row lies in static storage, so it stays
// readable after the call, but a later call for the same level may rewrite it. It also fills in
// identity, which callers may read only after this call.
const unsigned char* light_row(int level)
{
    if (light_rows_depth == 0 || !light_rows.built[level]) {
        unsigned char* row = light_rows.row[level];
        bool identity = true;
        // The cycling colours keep their slots so that the palette can animate them.
        for (int pixel = 0; pixel < CYCLING_FIRST; pixel++) {
            row[pixel] = intensityColorTable[pixel][level];
            // Colour 0 is left out of the comparison because clear pixels are skipped by the
            // copies, so its entry has no effect on them.
            if (pixel != 0 && row[pixel] != pixel) {
                identity = false;
            }
        }
        for (int pixel = CYCLING_FIRST; pixel < 256; pixel++) {
            row[pixel] = static_cast<unsigned char>(pixel);
        }
        light_rows.identity[level] = identity;
        // Stays false outside a bracket, which makes the next call build the row again.
        light_rows.built[level] = light_rows_depth > 0;
    }
    return light_rows.row[level];
}

// One row of a darkened transparent copy through the level's row; eight source bytes at a time are
// tested for being all clear, the common case around a sprite.
void dark_row(const unsigned char* s, unsigned char* d, int width, const unsigned char* row)
{
    int column = 0;
    for (; column + 8 <= width; column += 8) {
        uint64_t eight;
        // Copying into an integer avoids an unaligned read through a cast pointer; a sprite row
        // can start at any address.
        std::memcpy(&eight, s + column, sizeof(eight));
        if (eight == 0) {
            continue;
        }
        for (int k = column; k < column + 8; k++) {
            unsigned char pixel = s[k];
            if (pixel != 0) {
                d[k] = row[pixel];
            }
        }
    }
    // Handles the columns left over after the blocks of eight. A width of 21 takes two blocks and
    // then 5 single pixels, so nothing past the row is read.
    for (; column < width; column++) {
        unsigned char pixel = s[column];
        if (pixel != 0) {
            d[column] = row[pixel];
        }
    }
}

using DarkRectFunc = void (*)(const unsigned char* src, int width, int height, int srcPitch, unsigned char* dst,
    int dstPitch, const unsigned char* row);

void dark_rect_plain(const unsigned char* src, int width, int height, int srcPitch, unsigned char* dst, int dstPitch,
    const unsigned char* row)
{
    for (int line = 0; line < height; line++) {
        dark_row(src + line * srcPitch, dst + line * dstPitch, width, row);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Tells the two choosers further down that the vector versions were compiled in, so that they name
// them only where they exist.
#define OBJ_RENDER_HAVE_VBMI 1
// 64 pixels at a time: two 128-entry permutes look the darkened colour up in the level's row (where the
// cycling colours keep their own), the high bit picks between them, and a masked store writes the ink only.
struct DarkTables {
    __m512i t0;
    __m512i t1;
    __m512i t2;
    __m512i t3;
};

// The permutes look at the low 7 bits of a pixel and ignore the top one, so both halves are looked
// up and the top bit selects between them. Pixel 200 is 128 + 72: slot 72 of the upper pair is
// entry 8 of t3, which is row[192 + 8].
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i dark_pixels(const DarkTables& tables,
    __m512i pixels)
{
    const __m512i low = _mm512_permutex2var_epi8(tables.t0, pixels, tables.t1);
    const __m512i high = _mm512_permutex2var_epi8(tables.t2, pixels, tables.t3);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(pixels), low, high);
}

// The masked store writes the ink only and leaves the rest of the destination alone, so a row's last
// 64 pixels may overlap the block before them: the overlap is written twice with the same colours.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void dark_rect_vbmi(const unsigned char* src, int width,
    int height, int srcPitch, unsigned char* dst, int dstPitch, const unsigned char* row)
{
    DarkTables tables;
    tables.t0 = _mm512_loadu_si512(row);
    tables.t1 = _mm512_loadu_si512(row + 64);
    tables.t2 = _mm512_loadu_si512(row + 128);
    tables.t3 = _mm512_loadu_si512(row + 192);
    // Narrow copies need their own path, since a full load would run past the row. A width of 5
    // gives the lane mask 11111 in binary. The limit is also what keeps the shift legal, as
    // shifting a 64-bit value by 64 is undefined.
    if (width < 64) {
        const __mmask64 lanes = (__mmask64{1} << width) - 1;
        for (int line = 0; line < height; line++) {
            const __m512i pixels = _mm512_maskz_loadu_epi8(lanes, src + line * srcPitch);
            _mm512_mask_storeu_epi8(dst + line * dstPitch, _mm512_test_epi8_mask(pixels, pixels),
                dark_pixels(tables, pixels));
        }
        return;
    }
    // Start of the final full block, pulled back so that it ends exactly at the row's end. At
    // width 100 this is 36, so the blocks start at 0 and 36; at width 128 it is 64 and they do not
    // overlap.
    const int last = width - 64;
    for (int line = 0; line < height; line++) {
        const unsigned char* s = src + line * srcPitch;
        unsigned char* d = dst + line * dstPitch;
        for (int x = 0;; x += 64) {
            if (x > last) {
                x = last;
            }
            const __m512i pixels = _mm512_loadu_si512(s + x);
            const __mmask64 ink = _mm512_test_epi8_mask(pixels, pixels);
            // A block with no ink is passed over without the lookup or the store.
            if (ink != 0) {
                _mm512_mask_storeu_epi8(d + x, ink, dark_pixels(tables, pixels));
            }
            if (x == last) {
                break;
            }
        }
    }
}

// A floor row whose level changes from pixel to pixel: 16 pixels at a time, each looked up in the intensity
// table at its own level by a gather. The gather reads four bytes ending at the wanted one, so that the
// last colour of the last level stays inside the table; clear pixels are neither read nor written.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void dark_levels_avx512(const unsigned char* src,
    unsigned char* dst, const int* cells, int count)
{
    // The table is addressed as one run of bytes in which colour * 256 + level finds an entry,
    // matching the shift by 8 below.
    const unsigned char* base = &intensityColorTable[0][0];
    const __m512i zero = _mm512_setzero_si512();
    const __m512i top = _mm512_set1_epi32(255);
    const __m512i back = _mm512_set1_epi32(3);
    for (int x = 0; x < count; x += 16) {
        const int left = count - x;
        // The final step may hold fewer than 16 pixels. With 3 left the mask is 111 in binary, and
        // neither source nor destination is touched beyond the count.
        const __mmask16 lanes = left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
        const __m128i pixels = _mm_maskz_loadu_epi8(lanes, src + x);
        const __mmask16 ink = _mm_test_epi8_mask(pixels, pixels);
        if (ink == 0) {
            continue;
        }
        // The masked forms throughout: the plain ones start from an undefined value, which GCC 12 warns of.
        __m512i level = _mm512_maskz_srai_epi32(ink, _mm512_maskz_loadu_epi32(ink, cells + x), 9);
        // Clamps to 0 to 255 just as dark_levels_plain does; a level outside that range would
        // spill into another colour's entries.
        level = _mm512_maskz_min_epi32(ink, _mm512_maskz_max_epi32(ink, level, zero), top);
        const __m512i colour = _mm512_maskz_slli_epi32(ink, _mm512_maskz_cvtepu8_epi32(ink, pixels), 8);
        // Colour 255 at level 255 is entry 65535, so the four bytes start at 65532 and end on it.
        // Pixels with ink are at least 1, which makes the smallest index 256 - 3 = 253; clear ones
        // could go below zero, but their lanes are masked off.
        const __m512i index = _mm512_sub_epi32(_mm512_or_si512(colour, level), back);
        const __m512i words = _mm512_mask_i32gather_epi32(zero, ink, index, base, 1);
        // On this little-endian target the last byte read is the top byte of the word, so shifting
        // by 24 leaves the wanted colour.
        _mm_mask_storeu_epi8(dst + x, ink, _mm512_maskz_cvtepi32_epi8(ink, _mm512_maskz_srli_epi32(ink, words, 24)));
    }
}
#endif

using DarkLevelsFunc = void (*)(const unsigned char* src, unsigned char* dst, const int* cells, int count);

// Defines the result that dark_levels_avx512 has to match pixel for pixel. Both read
// intensityColorTable directly, without the exception light_row makes for the cycling colours.
void dark_levels_plain(const unsigned char* src, unsigned char* dst, const int* cells, int count)
{
    for (int x = 0; x < count; x++) {
        unsigned char pixel = src[x];
        if (pixel != 0) {
            dst[x] = intensityColorTable[pixel][std::clamp(cells[x] >> 9, 0, 255)];
        }
    }
}

// Picks at run time because the vector code is compiled whatever CPU the program later runs on;
// executing it without these features would stop the program with an illegal instruction.
DarkLevelsFunc widest_dark_levels()
{
#if defined(OBJ_RENDER_HAVE_VBMI)
    // Fills in the feature data that the checks read. This function first runs from the
    // initializer of dark_levels, before main.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512vl")) {
        return dark_levels_avx512;
    }
#endif
    return dark_levels_plain;
}

DarkLevelsFunc dark_levels = widest_dark_levels();

// Separate from widest_dark_levels because the two vector versions need different features; a CPU
// without avx512vbmi can still use the wide floor rows.
DarkRectFunc widest_dark_rect()
{
#if defined(OBJ_RENDER_HAVE_VBMI)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw")) {
        return dark_rect_vbmi;
    }
#endif
    return dark_rect_plain;
}

DarkRectFunc dark_rect = widest_dark_rect();

} // namespace

// Calls may nest. Only the outermost one forgets the built rows, so an inner bracket keeps those
// its caller has already paid for. intensityColorTable must not change until the matching end, or
// rows already built would go stale.
void obj_render_light_rows_begin()
{
    if (light_rows_depth++ == 0) {
        std::memset(light_rows.built, 0, sizeof(light_rows.built));
    }
}

void obj_render_light_rows_end()
{
    // An end without a begin is ignored; a negative depth would make the next begin skip its
    // clearing.
    if (light_rows_depth > 0) {
        light_rows_depth--;
    }
}

// Takes a level, not a light value: a caller holding light has to shift it down by 9 first, as the
// blitters here do.
const unsigned char* obj_render_light_row(int level)
{
    return light_row(std::clamp(level, 0, 255));
}

// Switches dark_trans_buf_to_buf to its per-pixel loop, which bypasses the row cache and the
// dark_rect pointer.
void obj_render_set_plain_light(bool plain)
{
    plain_light = plain;
}

bool obj_render_plain_light()
{
    return plain_light;
}

// Changes both pointers together. Passing true asks the CPU again rather than forcing the vector
// versions, so it is harmless where they can't run.
void obj_render_set_widest_dark(bool widest)
{
    dark_rect = widest ? widest_dark_rect() : dark_rect_plain;
    dark_levels = widest ? widest_dark_levels() : dark_levels_plain;
}

void obj_render_dark_by_levels(const unsigned char* src, unsigned char* dst, const int* cells, int count)
{
    // The loops behind the pointer stop at once for a count of 0; the test also spares that call.
    if (count > 0) {
        dark_levels(src, dst, cells, count);
    }
}

// One observer at a time: a new one replaces the last, and null turns observing off.
void obj_render_set_copy_observer(ObjRenderCopyObserver observer)
{
    copy_observer = observer;
}

// The observer is given positions in the destination rather than a pointer to it, and empty copies
// are not reported.
void obj_render_observe_copy(const unsigned char* src, int width, int height, int srcPitch, int x, int y)
{
    if (copy_observer != nullptr && width > 0 && height > 0) {
        copy_observer(src, width, height, srcPitch, x, y);
    }
}

void dark_trans_buf_to_buf(unsigned char* src, int width, int height, int srcPitch, unsigned char* dst, int x, int y,
    int dstPitch, int light)
{
    // The shift turns light into a table level: 65536 becomes 128, while 131072 would be 256 and
    // is held at 255, the last entry.
    int level = std::clamp(light >> 9, 0, 255);
    unsigned char* out = dst + y * dstPitch + x;
    // Placed before the branches so that the copy is reported whichever way it is drawn, the plain
    // loop included.
    obj_render_observe_copy(src, width, height, srcPitch, x, y);
    if (!plain_light) {
        const unsigned char* row = light_row(level);
        // Read after light_row, which sets it for this level. A level that changes no colour needs
        // no lookup, so the ordinary transparent copy gives the same pixels.
        if (light_rows.identity[level]) {
            trans_buf_to_buf(src, width, height, srcPitch, out, dstPitch);
            return;
        }
        if (width > 0 && height > 0) {
            dark_rect(src, width, height, srcPitch, out, dstPitch, row);
        }
        return;
    }
    // Must give the same pixels as the branch above, since the plain light switch is meant to
    // change the method and not the picture.
    for (int row = 0; row < height; row++) {
        const unsigned char* s = src + row * srcPitch;
        unsigned char* d = out + row * dstPitch;
        for (int column = 0; column < width; column++) {
            unsigned char pixel = s[column];
            if (pixel == 0) {
                continue;
            }
            // The cycling colours keep their slots so that the palette can animate them.
            d[column] = pixel >= 229 ? pixel : intensityColorTable[pixel][level];
        }
    }
}

// Mixes first and darkens afterwards, so the light level acts on the background showing through as
// well as on the sprite's own colour.
void dark_translucent_trans_buf_to_buf(unsigned char* src, int width, int height, int srcPitch, unsigned char* dst,
    int x, int y, int dstPitch, int light, unsigned char* blend, unsigned char* weight)
{
    int level = std::clamp(light >> 9, 0, 255);
    unsigned char* out = dst + y * dstPitch + x;
    for (int row = 0; row < height; row++) {
        for (int column = 0; column < width; column++) {
            unsigned char pixel = src[row * srcPitch + column];
            if (pixel == 0) {
                continue;
            }
            unsigned char& d = out[row * dstPitch + column];
            unsigned char mixed = blend[weight[pixel] * 256 + d];
            d = intensityColorTable[mixed][level];
        }
    }
}

// Draws lit pixels faded by a mask: 0 shows the source fully, and 128 or more shows the background
// instead. The destination must already hold what lies behind the object, because the fade reads
// it.
void intensity_mask_buf_to_buf(unsigned char* src, int width, int height, int srcPitch, unsigned char* dst,
    int dstPitch, unsigned char* mask, int maskPitch, int light)
{
    int level = std::clamp(light >> 9, 0, 255);
    for (int row = 0; row < height; row++) {
        for (int column = 0; column < width; column++) {
            unsigned char pixel = src[row * srcPitch + column];
            if (pixel == 0) {
                continue;
            }
            unsigned char& d = dst[row * dstPitch + column];
            unsigned char c = intensityColorTable[pixel][level];
            // Capped at 128 so that 128 - m below can't become a negative index.
            int m = std::min<int>(mask[row * maskPitch + column], 128);
            if (m == 0) {
                d = c;
            } else {
                // The two levels add up to 128. A mask of 32 takes the source colour at level 32
                // and the background at level 96.
                d = colorMixAddTable[intensityColorTable[c][m]][intensityColorTable[d][128 - m]];
            }
        }
    }
}

// Gives inclusive edges, hence the - 1 and + 1 throughout. For an object on a tile it also stores
// the result in sx and sy, so even a caller that only wants the box changes the object.
void obj_render_box(Object* object, Art* art, Rect* out)
{
    int width = art_frame_width(art, object->frame, object->rotation);
    int height = art_frame_length(art, object->frame, object->rotation);
    // An object on no tile is placed by its stored screen position, which is its input here and
    // not its output.
    if (object->tile == -1) {
        *out = Rect{object->sx, object->sy, object->sx + width - 1, object->sy + height - 1};
        return;
    }
    int tx = 0;
    int ty = 0;
    tile_coord(object->tile, &tx, &ty, object->elevation);
    int xshift = 0;
    int yshift = 0;
    art_frame_offset(art, object->rotation, &xshift, &yshift);
    // The frame hangs from its foot: the bottom edge comes from the tile and the top follows from
    // the height. With ty 200, no offsets and a height of 60 the box runs from 149 to 208.
    out->bottom = ty + yshift + 8 + object->y;
    // Centres the frame 16 pixels right of the tile's corner. With tx 100, no offsets and a width
    // of 40, left is 96 and right is 135.
    out->left = tx + xshift + 16 + object->x - width / 2;
    out->top = out->bottom - height + 1;
    out->right = out->left + width - 1;
    object->sx = out->left;
    object->sy = out->top;
}

// Draws what lies inside both rect and the buffer. Each path out after the lock gives the art
// back, and a new early return has to do the same. A see-through object is split around the egg's
// mask; the rest go through draw_by_translucency in one piece.
void obj_render_object(Object* object, Rect* rect, int light)
{
    if (back_buf == nullptr) {
        return;
    }
    int type = (object->fid >> 24) & 0xF;
    if (art_get_disable(type)) {
        return;
    }
    CacheEntry* handle;
    Art* art = art_ptr_lock(object->fid, &handle);
    if (art == nullptr) {
        return;
    }
    int width = art_frame_width(art, object->frame, object->rotation);
    unsigned char* pixels = art_frame_data(art, object->frame, object->rotation);
    Rect box;
    obj_render_box(object, art, &box);
    Rect clipped;
    // Tests pixels before any address is formed from them; the second clip against buf_rect is
    // what keeps the blits inside back_buf.
    if (pixels == nullptr || rect_inside_bound(&box, rect, &clipped) == -1
        || rect_inside_bound(&clipped, &buf_rect, &clipped) == -1) {
        art_ptr_unlock(handle);
        return;
    }
    // Turns a screen position into an address in the frame. It is valid only for points inside
    // box, which the clipped rectangles guarantee.
    auto src_at = [&](int x, int y) { return pixels + (y - box.top) * width + (x - box.left); };
    auto draw_part = [&](int left, int top, int right, int bottom) {
        // Strips around the mask may come out empty, as when the overlap touches an edge of the
        // clipped area; those are dropped here.
        if (right < left || bottom < top) {
            return;
        }
        draw_by_translucency(object, src_at(left, top), right - left + 1, bottom - top + 1, width, left, top, light);
    };
    // Interface art is copied as it is, with neither light nor translucency.
    if (type == OBJ_TYPE_INTERFACE) {
        trans_buf_to_buf(src_at(clipped.left, clipped.top), clipped.right - clipped.left + 1,
            clipped.bottom - clipped.top + 1, width, back_buf + clipped.top * buf_full + clipped.left, buf_full);
        art_ptr_unlock(handle);
        return;
    }
    if (see_through(object) && obj_egg != nullptr) {
        CacheEntry* maskHandle;
        Art* mask = art_ptr_lock(obj_egg->fid, &maskHandle);
        if (mask != nullptr) {
            Rect maskBox;
            obj_render_box(obj_egg, mask, &maskBox);
            Rect overlap;
            unsigned char* maskPixels = art_frame_data(mask, 0, 0);
            // When the mask misses the visible part, control falls through to the ordinary drawing
            // below and the object stays whole.
            if (maskPixels != nullptr && rect_inside_bound(&maskBox, &clipped, &overlap) != -1) {
                // Four strips surround the overlap without sharing a pixel. For a clipped area of
                // 0 to 99 both ways and an overlap of x 30 to 69, y 40 to 79, they are rows 0 to
                // 39, the columns 0 to 29 and 70 to 99 beside it, and rows 80 to 99.
                draw_part(clipped.left, clipped.top, clipped.right, overlap.top - 1);
                draw_part(clipped.left, overlap.top, overlap.left - 1, overlap.bottom);
                draw_part(overlap.right + 1, overlap.top, clipped.right, overlap.bottom);
                draw_part(clipped.left, overlap.bottom + 1, clipped.right, clipped.bottom);
                int maskWidth = maskBox.right - maskBox.left + 1;
                intensity_mask_buf_to_buf(src_at(overlap.left, overlap.top), overlap.right - overlap.left + 1,
                    overlap.bottom - overlap.top + 1, width, back_buf + overlap.top * buf_full + overlap.left, buf_full,
                    maskPixels + (overlap.top - maskBox.top) * maskWidth + (overlap.left - maskBox.left), maskWidth,
                    light);
                // Both locks are released, as the mask's art was locked on top of the object's.
                art_ptr_unlock(maskHandle);
                art_ptr_unlock(handle);
                return;
            }
            art_ptr_unlock(maskHandle);
        }
    }
    draw_part(clipped.left, clipped.top, clipped.right, clipped.bottom);
    art_ptr_unlock(handle);
}

// Draws in two passes so that flat objects on any visited tile lie under the upright ones. The
// first pass draws the flat ones and remembers where each tile's list goes on; the second resumes
// there. Both rely on a tile's list being sorted by elevation, with flat objects ahead of the
// others on the same one.
void obj_render_pre_roof(Rect* rect, int elevation)
{
    if (back_buf == nullptr || elevation < 0 || elevation > 2) {
        return;
    }
    Rect clipped;
    if (rect_inside_bound(rect, &buf_rect, &clipped) == -1) {
        return;
    }
    if (offsetTable[0] == nullptr) {
        return;
    }
    int ambient = light_get_ambient();
    // Starts 320 pixels left of and 240 above the area, because art can reach into it from objects
    // standing outside.
    int origin = tile_num(clipped.left - 320, clipped.top - 240, elevation, true);
    // The limits carry the same margin on the far sides. For a 640 by 480 area they are (479 +
    // 481) / 12 = 80 rows and (639 + 641) / 32 = 40 columns.
    int rowLimit = (clipped.bottom - clipped.top + 481) / 12;
    int columnLimit = (clipped.right - clipped.left + 641) / 32;
    // The cell order and the offsets come in two sets, and both lookups must use the same one.
    int parity = tile_center_tile & 1;
    const int* offsets = offsetTable[parity];
    // Starts a fresh list for this redraw. The early returns above leave the previous list in
    // place.
    outlineCount = 0;
    int remembered = 0;
    for (int i = 0; i < updateHexArea; i++) {
        int cell = orderTable[parity][i];
        if (offsetDivTable[cell] >= rowLimit || offsetModTable[cell] >= columnLimit) {
            continue;
        }
        int tile = origin + offsets[cell];
        if (tile < 0 || tile >= grid_size) {
            continue;
        }
        ObjectListNode* node = obj_list_at(tile);
        if (node == nullptr) {
            continue;
        }
        int light = tile_light(elevation, tile, ambient);
        for (; node != nullptr; node = node->next) {
            Object* object = node->object;
            // Objects on lower elevations come first in the list and are stepped over.
            if (object->elevation < elevation) {
                continue;
            }
            if (object->elevation == elevation && (object->flags & OBJECT_FLAT) != 0) {
                if ((object->flags & OBJECT_HIDDEN) == 0) {
                    obj_render_object(object, &clipped, light);
                    collect_outline(object);
                }
                // A hidden flat object is passed over here too, so it does not end the flat part
                // of the list.
                continue;
            }
            // At most one node per visited cell, so renderTable needs no more than updateHexArea
            // entries. The node may already belong to a higher elevation, in which case the second
            // pass draws nothing for it.
            renderTable[remembered++] = node;
            break;
        }
    }
    for (int i = 0; i < remembered; i++) {
        ObjectListNode* node = renderTable[i];
        // The nodes that follow share the first one's tile, so one light value serves the rest of
        // the list.
        int light = tile_light(elevation, node->object->tile, ambient);
        for (; node != nullptr; node = node->next) {
            Object* object = node->object;
            if (object->elevation > elevation) {
                break;
            }
            if (object->elevation == elevation && (object->flags & OBJECT_HIDDEN) == 0) {
                obj_render_object(object, &clipped, light);
                collect_outline(object);
            }
        }
    }
}

// Finishes the redraw that obj_render_pre_roof began, using the outlines it gathered. Outlines go
// first, then text, then floating objects, so each covers the one before it.
void obj_render_post_roof(Rect* rect, int /*elevation*/)
{
    if (back_buf == nullptr) {
        return;
    }
    Rect clipped;
    if (rect_inside_bound(rect, &buf_rect, &clipped) == -1) {
        return;
    }
    for (int i = 0; i < outlineCount; i++) {
        draw_outline(outlinedObjects[i], &clipped);
    }
    game_text_render(&clipped);
    for (ObjectListNode* node = obj_floating_list(); node != nullptr; node = node->next) {
        if ((node->object->flags & OBJECT_HIDDEN) == 0) {
            // Floating objects ignore the light of the map and are drawn at full light.
            obj_render_object(node->object, &clipped, LIGHT_FULL);
        }
    }
}

// Refuses an object that already has an outline type, so changing one means calling
// obj_remove_outline first. On -1 neither the object nor rect is touched.
int obj_outline_object(Object* object, int outline, Rect* rect)
{
    if (object == nullptr || (object->outline & OUTLINE_TYPE_MASK) != 0 || (object->flags & OBJECT_NO_HIGHLIGHT) != 0) {
        return -1;
    }
    unsigned int word = static_cast<unsigned int>(outline);
    if ((object->flags & OBJECT_HIDDEN) != 0) {
        // A hidden object keeps its outline word but with the disabled bit set, and
        // collect_outline then leaves it out.
        word |= OUTLINE_DISABLED;
    }
    object->outline = word;
    if (rect != nullptr) {
        outline_box(object, rect, (word & OUTLINE_TYPE_MASK) != 0);
    }
    return 0;
}

// Succeeds for an object without an outline too; rect is then its plain box.
int obj_remove_outline(Object* object, Rect* rect)
{
    if (object == nullptr) {
        return -1;
    }
    // The area is worked out before the word is cleared, because its type bits decide whether the
    // one-pixel border is included. Done the other way round, the old outline's border would be
    // missing from it.
    if (rect != nullptr) {
        outline_box(object, rect, (object->outline & OUTLINE_TYPE_MASK) != 0);
    }
    object->outline = 0;
    return 0;
}

// Answers 0 for a miss or the kind of hit, judged by the frame's pixels and not by its box. Like
// drawing, it refreshes the object's stored screen position through obj_render_box.
int obj_intersects_with(Object* object, int x, int y)
{
    // The egg is tested even while hidden, since it serves here as the shape of the cut-out.
    if (object == nullptr || (object != obj_egg && (object->flags & OBJECT_HIDDEN) != 0)) {
        return 0;
    }
    CacheEntry* handle;
    Art* art = art_ptr_lock(object->fid, &handle);
    if (art == nullptr) {
        return 0;
    }
    int width = art_frame_width(art, object->frame, object->rotation);
    unsigned char* pixels = art_frame_data(art, object->frame, object->rotation);
    Rect box;
    obj_render_box(object, art, &box);
    // The bounds come first in the chain, so the pixel is read only when it lies inside the frame.
    bool inside = pixels != nullptr && x >= box.left && x <= box.right && y >= box.top && y <= box.bottom
        && pixels[(y - box.top) * width + (x - box.left)] != 0;
    art_ptr_unlock(handle);
    if (!inside) {
        return 0;
    }
    unsigned int trans = object->flags & OBJECT_TRANS_MASK;
    if (trans != 0) {
        // OBJECT_TRANS_NONE sits in the same mask but marks a solid object, so it counts as
        // opaque.
        return trans == OBJECT_TRANS_NONE ? OBJ_HIT_OPAQUE : OBJ_HIT_TRANSLUCENT;
    }
    int type = (object->fid >> 24) & 0xF;
    if (type == OBJ_TYPE_SCENERY || type == OBJ_TYPE_WALL) {
        // Calls itself for the egg. The first test stops the egg from asking about itself, so this
        // goes one level deep.
        if (object != obj_egg && hit_see_through_condition(object) && obj_intersects_with(obj_egg, x, y) != 0) {
            return OBJ_HIT_SEE_THROUGH;
        }
    }
    return OBJ_HIT_OPAQUE;
}

// Returns how many objects lie under the point and stores them in *out, which stays null when
// there are none. The caller owns the array and releases it with obj_delete_intersect_list.
int obj_create_intersect_list(int x, int y, int elevation, int type, ObjectWithFlags** out)
{
    *out = nullptr;
    int count = 0;
    if (elevation < 0 || elevation > 2) {
        return 0;
    }
    if (offsetTable[0] == nullptr) {
        return 0;
    }
    int origin = tile_num(x - 320, y - 240, elevation, true);
    int parity = tile_center_tile & 1;
    const int* offsets = offsetTable[parity];
    for (int i = 0; i < updateHexArea; i++) {
        int cell = orderTable[parity][i];
        // A fixed window around the point: 30 rows of 12 pixels by 20 columns of 32, the steps
        // obj_render_pre_roof divides by, cover 640 by 360 pixels from the origin.
        if (offsetDivTable[cell] >= 30 || offsetModTable[cell] >= 20) {
            continue;
        }
        int tile = origin + offsets[cell];
        if (tile < 0 || tile >= grid_size) {
            continue;
        }
        for (ObjectListNode* node = obj_list_at(tile); node != nullptr; node = node->next) {
            Object* object = node->object;
            // Depends on the same sorting by elevation as the drawing passes; nothing further down
            // the list can match.
            if (object->elevation > elevation) {
                break;
            }
            if (object->elevation != elevation || object == obj_egg || (object->flags & OBJECT_HIDDEN) != 0) {
                continue;
            }
            if (type != -1 && ((object->fid >> 24) & 0xF) != type) {
                continue;
            }
            int flags = obj_intersects_with(object, x, y);
            if (flags == 0) {
                continue;
            }
            // Grows by one entry per hit, and the block may move, so *out is replaced each time.
            // When memory runs out the list keeps what it had and this object is left out.
            ObjectWithFlags* grown = static_cast<ObjectWithFlags*>(mem_realloc(*out, sizeof(ObjectWithFlags) * (count + 1)));
            if (grown == nullptr) {
                continue;
            }
            *out = grown;
            (*out)[count].flags = flags;
            (*out)[count].object = object;
            count++;
        }
    }
    return count;
}

// Accepts the null list left by a search without hits, and clears the caller's pointer so that a
// second call does nothing.
void obj_delete_intersect_list(ObjectWithFlags** list)
{
    if (list == nullptr || *list == nullptr) {
        return;
    }
    mem_free(*list);
    *list = nullptr;
}

} // namespace drovane
