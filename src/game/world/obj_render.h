// Object rendering: the pixel blitters shared with floors and roofs, the two object passes of a redraw,
// outlines, and which objects lie under a screen point.
#pragma once

namespace drovane {

struct Art;
struct Object;
struct Rect;

// One entry of a hit list.
struct ObjectWithFlags {
    int flags;
    Object* object;
};

// Hit flags of obj_intersects_with.
constexpr int OBJ_HIT_OPAQUE = 1;
constexpr int OBJ_HIT_TRANSLUCENT = 2;
constexpr int OBJ_HIT_SEE_THROUGH = 5;

constexpr int OBJ_OUTLINE_MAX = 100;

// dst = blend[weight[src] * 256 + dst] for every pixel, colour 0 included.
void translucent_trans_buf_to_buf(unsigned char* src, int width, int height, int srcPitch, unsigned char* dst, int x,
    int y, int dstPitch, unsigned char* blend, unsigned char* weight);
// Source 0 is skipped; 1 to 228 darkened to light >> 9; the cycling colours 229 to 255 copied unchanged.
void dark_trans_buf_to_buf(unsigned char* src, int width, int height, int srcPitch, unsigned char* dst, int x, int y,
    int dstPitch, int light);
// Blended with the background, then darkened.
void dark_translucent_trans_buf_to_buf(unsigned char* src, int width, int height, int srcPitch, unsigned char* dst,
    int x, int y, int dstPitch, int light, unsigned char* blend, unsigned char* weight);
// A darkened copy faded into the background by the mask (128 shows the source fully).
void intensity_mask_buf_to_buf(unsigned char* src, int width, int height, int srcPitch, unsigned char* dst,
    int dstPitch, unsigned char* mask, int maskPitch, int light);

// Between begin and end (nested calls count), the darkening of each light level is read once from the
// intensity table into a row of its own and kept: the table must not change meanwhile. A redraw brackets
// itself with them; outside, each copy reads the rows afresh.
void obj_render_light_rows_begin();
void obj_render_light_rows_end();
// The darkening of one light level for every colour, as the intensity table holds it, except that the
// cycling colours keep their own: row[pixel] == intensityColorTable[pixel][level] for pixel < 229.
const unsigned char* obj_render_light_row(int level);
// One row of a floor lit unevenly: each non-clear source pixel becomes its darkening at the level
// cells[i] >> 9 (kept within 0..255), the cycling colours included.
void obj_render_dark_by_levels(const unsigned char* src, unsigned char* dst, const int* cells, int count);
// True makes the darkened copies take the plain per-pixel path, for checking the wide one against it.
void obj_render_set_plain_light(bool plain);
bool obj_render_plain_light();
// False keeps the darkened copies off the processor's widest instructions (the portable row loop).
void obj_render_set_widest_dark(bool widest);

// Called with each source rectangle the map view copies into the view (floors, objects, roofs), for
// benchmarks that replay the same copies; null for none.
using ObjRenderCopyObserver = void (*)(const unsigned char* src, int width, int height, int srcPitch, int x, int y);
void obj_render_set_copy_observer(ObjRenderCopyObserver observer);
void obj_render_observe_copy(const unsigned char* src, int width, int height, int srcPitch, int x, int y);

// The screen box of the object's current frame of the art; stores its top-left as the object's screen
// position. The art must be locked by the caller.
void obj_render_box(Object* object, Art* art, Rect* out);

void obj_render_pre_roof(Rect* rect, int elevation);
void obj_render_post_roof(Rect* rect, int elevation);
void obj_render_object(Object* object, Rect* rect, int light);

// 0, or -1 for a null object, one already outlined or one that is never highlighted.
int obj_outline_object(Object* object, int outline, Rect* rect);
int obj_remove_outline(Object* object, Rect* rect);
// 0 (no hit) or one of the hit flags.
int obj_intersects_with(Object* object, int x, int y);
// The number of objects under the point, nearer ones later; *out holds them (null when none).
int obj_create_intersect_list(int x, int y, int elevation, int type, ObjectWithFlags** out);
void obj_delete_intersect_list(ObjectWithFlags** list);

// The gray (weight) tables of the translucent kinds, from the current palette.
unsigned char* obj_common_gray_table();
unsigned char* obj_glass_gray_table();

} // namespace drovane
