// Unclipped drawing on 8-bit buffers: copies, fills, scaling, outlines, lines and boxes.
// A buffer rectangle is (pointer to its first pixel, width, height, pitch in bytes). None of these
// clips: the caller keeps every addressed pixel inside its buffers. Pixel value 0 is transparent in
// every transparent variant.
#pragma once

namespace drovane {

void buf_to_buf(unsigned char* src, int width, int height, int src_pitch, unsigned char* dst, int dst_pitch);
// As buf_to_buf, but source pixels of value 0 are not copied.
void trans_buf_to_buf(unsigned char* src, int width, int height, int src_pitch, unsigned char* dst, int dst_pitch);

// The row loops of the transparent copies. The widest the processor offers is used from start-up; the
// others stay selectable so that every loop is checked to give the same bytes as the plain one.
enum class GrbufTransPath { kWidest, kPlain, kSse2, kAvx2, kAvx512 };
// False, with the current loop kept, when this build or processor lacks the one asked for.
bool grbuf_set_trans_path(GrbufTransPath path);

void srcCopy(unsigned char* dst, int dst_pitch, unsigned char* src, int src_pitch, int width, int height);
void transSrcCopy(unsigned char* dst, int dst_pitch, unsigned char* src, int src_pitch, int width, int height);
// Copies the source pixel (0 included) wherever the mask byte is non-zero.
void mask_buf_to_buf(unsigned char* src, int width, int height, int src_pitch, unsigned char* mask, int mask_pitch,
                     unsigned char* dst, int dst_pitch);
void buf_fill(unsigned char* buf, int width, int height, int pitch, int color);
// Kept for callers that texture backgrounds; draws nothing.
void buf_texture(unsigned char* buf, int width, int height, int pitch, void* texture, int tx, int ty);
// Each pixel becomes its brighter shade from the intensity table (level 147).
void lighten_buf(unsigned char* buf, int width, int height, int pitch);
// Exchanges the colours a and b.
void swap_color_buf(unsigned char* buf, int width, int height, int pitch, int color_a, int color_b);
// Pixel-replicating scale in 16.16 fixed point; when sizes do not divide evenly the last destination
// column or row can stay unwritten, and a shrink drops source rows and columns.
void cscale(unsigned char* src, int src_width, int src_height, int src_pitch, unsigned char* dst, int dst_width,
            int dst_height, int dst_pitch);
// As cscale, skipping source pixels of value 0.
void trans_cscale(unsigned char* src, int src_width, int src_height, int src_pitch, unsigned char* dst,
                  int dst_width, int dst_height, int dst_pitch);
// One-pixel outline around the non-zero pixels. Reads and writes one pixel left of the first column
// and one row above the first row where a run starts there: images need a transparent margin.
void buf_outline(unsigned char* buf, int width, int height, int pitch, int color);

// Lines are drawn from both ends and the middle, four pixels per step: horizontal lines stop one short
// of their right end, a vertical line skips its middle pixel when its rows meet there, and a line
// whose major length leaves 3 over a multiple of 4 has a one-pixel gap.
void draw_line(unsigned char* buf, int pitch, int x1, int y1, int x2, int y2, int color);
void draw_box(unsigned char* buf, int pitch, int left, int top, int right, int bottom, int color);
// Top and left in ul_color, bottom and right in lr_color (raised or sunken bevels).
void draw_shaded_box(unsigned char* buf, int pitch, int left, int top, int right, int bottom, int ul_color,
                     int lr_color);

} // namespace drovane
