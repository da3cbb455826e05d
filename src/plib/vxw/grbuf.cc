// Unclipped 8-bit drawing primitives: on every drawing path, so no locks, no allocation, no checks.
#include "plib/vxw/grbuf.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "plib/color/color.h"

namespace drovane {

// Copies, fills, recolours, scales, outlines and draws lines and boxes in 8-bit pixel rectangles,
// each given by a pointer and a pitch in bytes. The transparent copies go through one shared
// function pointer, trans_rect, set at start-up to the widest row loop the processor supports and
// changed afterwards only by grbuf_set_trans_path. Both scalers are instances of one template that
// works out its horizontal step once, then builds a scaled row and repeats it downwards. Its
// transparent instance normally hands that row to trans_rect. Boxes are built from the same
// horizontal and vertical line helpers that draw_line uses for straight lines.
void buf_to_buf(unsigned char* src, int width, int height, int src_pitch, unsigned char* dst, int dst_pitch)
{
    // A negative width cast to size_t would become an enormous byte count, so it has to be stopped
    // before memcpy. A height of zero or less needs no test, as the loop then does not run.
    if (width <= 0) {
        return;
    }
    for (int y = 0; y < height; y++) {
        std::memcpy(dst, src, static_cast<size_t>(width));
        src += src_pitch;
        dst += dst_pitch;
    }
}

// The transparent rectangle copy, row loop by row loop. Within a block, ink and clear are merged
// without branching: sprite runs are short and a branch per run would not be predictable. The
// 256- and 512-bit loops do skip wholly clear 64-byte blocks: leaving a destination line untouched
// saves claiming it for writing, which on large mostly clear sprites costs more than the odd
// mispredicted branch. A row's last vector may overlap the one before it, which is harmless because
// copying a transparent row twice gives the same bytes.
static void trans_rect_plain(const unsigned char* src, int width, int height, int src_pitch, unsigned char* dst,
                             int dst_pitch)
{
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            if (src[x] != 0) {
                dst[x] = src[x];
            }
        }
        src += src_pitch;
        dst += dst_pitch;
    }
}

#if defined(__SSE2__)
// The compare gives 0xFF where the source byte is 0 and 0x00 elsewhere, so the AND keeps the
// destination only under clear pixels and the OR adds the ink. Source bytes 0, 7 over destination
// bytes 3, 4 give 3, 7. All 16 destination bytes are read and written back, so they must all lie
// inside the row.
static inline void trans_sse2_at(const unsigned char* s, unsigned char* d)
{
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i clear = _mm_cmpeq_epi8(sv, _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_and_si128(clear, dv), sv));
}

static void trans_rect_sse2(const unsigned char* src, int width, int height, int src_pitch, unsigned char* dst,
                            int dst_pitch)
{
    // The closing vector starts at width - 16, which for a narrower row would lie before the row's
    // first pixel, so such rows take the byte loop.
    if (width < 16) {
        trans_rect_plain(src, width, height, src_pitch, dst, dst_pitch);
        return;
    }
    for (int y = 0; y < height; y++) {
        int x = 0;
        for (; x + 16 <= width; x += 16) {
            trans_sse2_at(src + x, dst + x);
        }
        // With width 20 the loop stops at x = 16 and this vector covers columns 4 to 19, so
        // columns 4 to 15 are merged a second time.
        if (x < width) {
            trans_sse2_at(src + width - 16, dst + width - 16);
        }
        src += src_pitch;
        dst += dst_pitch;
    }
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define GRBUF_HAVE_AVX2 1
// The target attribute lets the compiler emit AVX2 here whatever the build's baseline is, so these
// functions may run only after a processor check. The blend takes the destination byte where the
// clear mask is set and the source byte elsewhere.
__attribute__((target("avx2"))) static inline void trans_avx2_at(const unsigned char* s, unsigned char* d)
{
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i clear = _mm256_cmpeq_epi8(sv, _mm256_setzero_si256());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(sv, dv, clear));
}

__attribute__((target("avx2"))) static void trans_rect_avx2(const unsigned char* src, int width, int height,
                                                            int src_pitch, unsigned char* dst, int dst_pitch)
{
    if (width < 32) {
        trans_rect_sse2(src, width, height, src_pitch, dst, dst_pitch);
        return;
    }
    for (int y = 0; y < height; y++) {
        int x = 0;
        // A row of 100 pixels takes one 64-byte block, then one 32-byte vector at column 64, and
        // ends with a vector over columns 68 to 99 that overlaps the one before it.
        for (; x + 64 <= width; x += 64) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x + 32));
            const __m256i clear_a = _mm256_cmpeq_epi8(a, _mm256_setzero_si256());
            const __m256i clear_b = _mm256_cmpeq_epi8(b, _mm256_setzero_si256());
            // The mask has one bit per byte, and 32 set bits read as a signed int are -1. ANDing
            // the two halves first lets one test cover all 64 bytes.
            if (_mm256_movemask_epi8(_mm256_and_si256(clear_a, clear_b)) == -1) {
                continue;
            }
            unsigned char* d = dst + x;
            const __m256i da = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
            const __m256i db = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 32));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(a, da, clear_a));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), _mm256_blendv_epi8(b, db, clear_b));
        }
        if (x + 32 <= width) {
            trans_avx2_at(src + x, dst + x);
            x += 32;
        }
        if (x < width) {
            trans_avx2_at(src + width - 32, dst + width - 32);
        }
        src += src_pitch;
        dst += dst_pitch;
    }
}
#endif

#if defined(GRBUF_HAVE_AVX2)
#define GRBUF_HAVE_AVX512 1
// A masked store writes only the ink bytes, with no read of the destination. An empty mask still
// claims the destination line, so a clear block stores nothing. The row's end is a shorter mask,
// never a read past it.
__attribute__((target("avx512f,avx512bw"))) static void trans_rect_avx512(const unsigned char* src, int width,
                                                                          int height, int src_pitch,
                                                                          unsigned char* dst, int dst_pitch)
{
    // A width of 200 gives tail 8, a mask of 0xFF and whole 192: one pair of vectors, one single
    // vector at column 128, then the masked end at column 192. The shift count stays at 1 to 63
    // because a tail of 0 is handled apart; a shift by 64 would be undefined. The width must be
    // positive, since a negative remainder would make the shift count negative.
    const int tail = width % 64;
    const __mmask64 tail_mask = tail == 0 ? ~__mmask64{0} : (__mmask64{1} << tail) - 1;
    const int whole = width - tail;
    for (int y = 0; y < height; y++) {
        int x = 0;
        for (; x + 128 <= whole; x += 128) {
            const __m512i a = _mm512_loadu_si512(src + x);
            const __m512i b = _mm512_loadu_si512(src + x + 64);
            const __mmask64 ink_a = _mm512_test_epi8_mask(a, a);
            const __mmask64 ink_b = _mm512_test_epi8_mask(b, b);
            if (ink_a != 0) {
                _mm512_mask_storeu_epi8(dst + x, ink_a, a);
            }
            if (ink_b != 0) {
                _mm512_mask_storeu_epi8(dst + x + 64, ink_b, b);
            }
        }
        // The pair loop leaves at most one full 64-byte vector before the tail, so a single test
        // is enough here.
        if (x < whole) {
            const __m512i sv = _mm512_loadu_si512(src + x);
            const __mmask64 ink = _mm512_test_epi8_mask(sv, sv);
            if (ink != 0) {
                _mm512_mask_storeu_epi8(dst + x, ink, sv);
            }
        }
        if (tail != 0) {
            // Bytes outside the mask are not read from memory and come back as 0. They therefore
            // test as clear, and the ink mask cannot reach past the row's end in the store below.
            const __m512i sv = _mm512_maskz_loadu_epi8(tail_mask, src + whole);
            const __mmask64 ink = _mm512_test_epi8_mask(sv, sv);
            if (ink != 0) {
                _mm512_mask_storeu_epi8(dst + whole, ink, sv);
            }
        }
        src += src_pitch;
        dst += dst_pitch;
    }
}
#endif

using TransRectFunc = void (*)(const unsigned char*, int, int, int, unsigned char*, int);

// Tests run from widest to narrowest and the first match wins. The AVX loops are returned only
// when the processor reports support, while the SSE2 loop needs no test because it is compiled
// only when the build already assumes SSE2.
static TransRectFunc widest_trans_rect()
{
#if defined(GRBUF_HAVE_AVX2)
    // Chosen during static initialisation, possibly before the processor model is read.
    __builtin_cpu_init();
#endif
#if defined(GRBUF_HAVE_AVX512)
    if (__builtin_cpu_supports("avx512bw")) {
        return trans_rect_avx512;
    }
#endif
#if defined(GRBUF_HAVE_AVX2)
    if (__builtin_cpu_supports("avx2")) {
        return trans_rect_avx2;
    }
#endif
#if defined(__SSE2__)
    return trans_rect_sse2;
#else
    return trans_rect_plain;
#endif
}

// Both trans_buf_to_buf and the transparent scale call through this pointer, so changing it
// affects both. The loops it may hold must give identical bytes and accept a source pitch of 0,
// which the scale uses to repeat one row.
static TransRectFunc trans_rect = widest_trans_rect();

bool grbuf_set_trans_path(GrbufTransPath path)
{
    switch (path) {
    case GrbufTransPath::kWidest:
        trans_rect = widest_trans_rect();
        return true;
    case GrbufTransPath::kPlain:
        trans_rect = trans_rect_plain;
        return true;
    case GrbufTransPath::kSse2:
#if defined(__SSE2__)
        trans_rect = trans_rect_sse2;
        return true;
#else
        return false;
#endif
    case GrbufTransPath::kAvx2:
#if defined(GRBUF_HAVE_AVX2)
        // When the test fails, control falls through to the return of false with trans_rect
        // untouched, so the earlier choice stays in force.
        if (__builtin_cpu_supports("avx2")) {
            trans_rect = trans_rect_avx2;
            return true;
        }
#endif
        return false;
    case GrbufTransPath::kAvx512:
#if defined(GRBUF_HAVE_AVX512)
        if (__builtin_cpu_supports("avx512bw")) {
            trans_rect = trans_rect_avx512;
            return true;
        }
#endif
        return false;
    }
    return false;
}

void trans_buf_to_buf(unsigned char* src, int width, int height, int src_pitch, unsigned char* dst, int dst_pitch)
{
    // The row loops rely on a positive width: the AVX-512 one derives a shift count from it before
    // it looks at any row.
    if (width <= 0 || height <= 0) {
        return;
    }
    trans_rect(src, width, height, src_pitch, dst, dst_pitch);
}

// Same copy as buf_to_buf with the destination given first and the size last. The pointers and the
// pitches are of the same types in both orders, so the compiler will not notice a call that mixes
// them up.
void srcCopy(unsigned char* dst, int dst_pitch, unsigned char* src, int src_pitch, int width, int height)
{
    buf_to_buf(src, width, height, src_pitch, dst, dst_pitch);
}

void transSrcCopy(unsigned char* dst, int dst_pitch, unsigned char* src, int src_pitch, int width, int height)
{
    trans_buf_to_buf(src, width, height, src_pitch, dst, dst_pitch);
}

void mask_buf_to_buf(unsigned char* src, int width, int height, int src_pitch, unsigned char* mask, int mask_pitch,
                     unsigned char* dst, int dst_pitch)
{
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            if (mask[x] != 0) {
                dst[x] = src[x];
            }
        }
        src += src_pitch;
        mask += mask_pitch;
        dst += dst_pitch;
    }
}

void buf_fill(unsigned char* buf, int width, int height, int pitch, int color)
{
    if (width <= 0) {
        return;
    }
    for (int y = 0; y < height; y++) {
        std::memset(buf, color & 0xFF, static_cast<size_t>(width));
        buf += pitch;
    }
}

void buf_texture(unsigned char*, int, int, int, void*, int, int) {}

// Works in place: the old pixel value picks the table row and the entry at 147 replaces it, so
// running it twice brightens an already brightened image.
void lighten_buf(unsigned char* buf, int width, int height, int pitch)
{
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            buf[x] = intensityColorTable[buf[x]][147];
        }
        buf += pitch;
    }
}

void swap_color_buf(unsigned char* buf, int width, int height, int pitch, int color_a, int color_b)
{
    // Only the low byte of a colour counts, matching the 8-bit pixels; without the mask a value
    // such as 0x105 would never equal a pixel.
    const int a = color_a & 0xFF;
    const int b = color_b & 0xFF;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // The else keeps a pixel just changed from a to b from being changed straight back.
            // With a = 3 and b = 8, the pixels 3, 8, 5 become 8, 3, 5.
            if (buf[x] == a) {
                buf[x] = static_cast<unsigned char>(b);
            } else if (buf[x] == b) {
                buf[x] = static_cast<unsigned char>(a);
            }
        }
        buf += pitch;
    }
}

// Widest destination row scaled through the stack tables below; wider rows take the run loop.
static constexpr int kScaleRowMax = 4096;

// One scaled row by runs: each source pixel fills the columns its 16.16 range covers.
static void scale_row_runs(const unsigned char* s, int src_width, int64_t h_step, unsigned char* d)
{
    int64_t acc = 0;
    int col = 0;
    for (int x = 0; x < src_width; x++) {
        acc += h_step;
        const int end = static_cast<int>(acc >> 16);
        // When shrinking, some source pixels do not move the accumulator past a whole column and
        // draw nothing. Starting the next run at the previous end leaves neither gaps nor
        // overlaps.
        if (end > col) {
            std::memset(d + col, s[x], static_cast<size_t>(end - col));
        }
        col = end;
    }
}

// Pixel doubling, the common enlargement.
static void scale_row_double(const unsigned char* s, int src_width, unsigned char* d)
{
    int x = 0;
#if defined(__SSE2__)
    // Interleaving a vector with itself turns a, b, c into a, a, b, b, c, c, so 16 source pixels
    // become two 16-byte stores. The byte loop below finishes the remainder, or does the whole row
    // in a build without SSE2.
    for (; x + 16 <= src_width; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x), _mm_unpacklo_epi8(v, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x + 16), _mm_unpackhi_epi8(v, v));
    }
#endif
    for (; x < src_width; x++) {
        d[2 * x] = s[x];
        d[2 * x + 1] = s[x];
    }
}

// How a source row becomes a scaled row. The choice depends only on the horizontal step and the
// span, so it is made once per call and holds for all rows.
enum class ScaleMode { kSame, kDouble, kMap, kRuns };

// Adds up the steps in 16.16 fixed point along both axes; the whole part of the sum before and
// after a source pixel bounds the destination cells it fills. Going from 4 columns to 2 gives a
// step of 0.5 and ends of 0, 1, 1, 2, so source columns 1 and 3 survive and 0 and 2 are dropped.
template <bool kTrans>
static void scale(unsigned char* src, int src_width, int src_height, int src_pitch, unsigned char* dst,
                  int dst_width, int dst_height, int dst_pitch)
{
    if (src_width <= 0 || src_height <= 0) {
        return;
    }
    // The division rounds down, so the accumulated sum cannot pass the destination size. Scaling 3
    // columns to 10 gives a step of 218453 and a final sum of 655359, hence a span of 9 with
    // column 9 unwritten. The 64-bit cast matters because a width of 32768 shifted by 16 no longer
    // fits an int.
    const int64_t h_step = (static_cast<int64_t>(dst_width) << 16) / src_width;
    const int64_t v_step = (static_cast<int64_t>(dst_height) << 16) / src_height;
    // Every source row writes the same columns 0 .. span - 1.
    const int span = static_cast<int>((h_step * src_width) >> 16);
    if (span <= 0) {
        return;
    }

    ScaleMode mode = ScaleMode::kRuns;
    int32_t map[kScaleRowMax];
    if (h_step == 65536) {
        mode = ScaleMode::kSame;
    } else if (h_step == 2 * 65536) {
        mode = ScaleMode::kDouble;
    } else if (span <= kScaleRowMax) {
        // The source column of every destination column, shared by all rows.
        mode = ScaleMode::kMap;
        int64_t acc = 0;
        int col = 0;
        for (int x = 0; x < src_width; x++) {
            acc += h_step;
            const int end = static_cast<int>(acc >> 16);
            for (; col < end; col++) {
                map[col] = x;
            }
        }
    }

    // The transparent scale builds each row once here, then copies it into every covered row
    // skipping zeros; too wide a row is scaled per destination row instead.
    unsigned char row_buf[kTrans ? kScaleRowMax : 1];
    // The map and the row buffer hold kScaleRowMax entries, so a wider transparent row must not be
    // built there. It also cannot be built in the destination first, as its zeros would overwrite
    // pixels that have to stay.
    const bool trans_direct = kTrans && span > kScaleRowMax;

    int64_t acc = 0;
    for (int y = 0; y < src_height; y++) {
        const int first = static_cast<int>(acc >> 16);
        acc += v_step;
        const int end = static_cast<int>(acc >> 16);
        // A source row that covers no destination row is dropped, as happens when shrinking. A
        // zero or negative destination height ends here for every row, so nothing is written.
        if (end <= first) {
            continue;
        }
        const unsigned char* s = src + static_cast<ptrdiff_t>(y) * src_pitch;
        unsigned char* first_row = dst + static_cast<ptrdiff_t>(first) * dst_pitch;

        if (trans_direct) {
            for (int r = first; r < end; r++) {
                unsigned char* d = dst + static_cast<ptrdiff_t>(r) * dst_pitch;
                int64_t h_acc = 0;
                int col = 0;
                for (int x = 0; x < src_width; x++) {
                    h_acc += h_step;
                    const int col_end = static_cast<int>(h_acc >> 16);
                    // Clear pixels write nothing, but col still advances below, so the pixels
                    // after them keep their proper columns.
                    if (s[x] != 0 && col_end > col) {
                        std::memset(d + col, s[x], static_cast<size_t>(col_end - col));
                    }
                    col = col_end;
                }
            }
            continue;
        }

        // The opaque scale builds the row straight in its first destination row and copies it down
        // from there. The transparent one needs a separate row, so that zeros can be skipped when
        // it is merged.
        unsigned char* row = kTrans ? row_buf : first_row;
        switch (mode) {
        case ScaleMode::kSame:
            if (kTrans) {
                // At equal width the source row already is the scaled row, so the buffer is
                // bypassed. The const_cast is only there to fit the type of row; trans_rect takes
                // it as const and nothing writes through it.
                row = const_cast<unsigned char*>(s);
            } else {
                std::memcpy(row, s, static_cast<size_t>(span));
            }
            break;
        case ScaleMode::kDouble:
            scale_row_double(s, src_width, row);
            break;
        case ScaleMode::kMap: {
            // Four gathered pixels go out as one word: fewer stores when shrinking, where every row is
            // gathered afresh.
            int j = 0;
            for (; j + 4 <= span; j += 4) {
                const unsigned char four[4] = {s[map[j]], s[map[j + 1]], s[map[j + 2]], s[map[j + 3]]};
                std::memcpy(row + j, four, sizeof(four));
            }
            for (; j < span; j++) {
                row[j] = s[map[j]];
            }
            break;
        }
        case ScaleMode::kRuns:
            scale_row_runs(s, src_width, h_step, row);
            break;
        }

        if (kTrans) {
            // The same row into every covered row: a source pitch of 0.
            trans_rect(row, span, end - first, 0, first_row, dst_pitch);
        } else {
            for (int r = first + 1; r < end; r++) {
                std::memcpy(dst + static_cast<ptrdiff_t>(r) * dst_pitch, first_row, static_cast<size_t>(span));
            }
        }
    }
}

void cscale(unsigned char* src, int src_width, int src_height, int src_pitch, unsigned char* dst, int dst_width,
            int dst_height, int dst_pitch)
{
    scale<false>(src, src_width, src_height, src_pitch, dst, dst_width, dst_height, dst_pitch);
}

void trans_cscale(unsigned char* src, int src_width, int src_height, int src_pitch, unsigned char* dst,
                  int dst_width, int dst_height, int dst_pitch)
{
    scale<true>(src, src_width, src_height, src_pitch, dst, dst_width, dst_height, dst_pitch);
}

void buf_outline(unsigned char* buf, int width, int height, int pitch, int color)
{
    const unsigned char c = static_cast<unsigned char>(color);

    // Each pass decides by the content before that pass: an outline pixel it has just set must not
    // start a new run. Nothing outside the rectangle is touched, even for images without a margin.
    for (int y = 1; y < height - 1; y++) {
        // Horizontal pass, leaving out the first and last rows. With outline colour 9, the row 0 0
        // 5 5 0 0 becomes 0 9 5 5 9 0.
        unsigned char* row = buf + static_cast<ptrdiff_t>(y) * pitch;
        unsigned char prev = 0;
        for (int x = 0; x < width; x++) {
            const unsigned char cur = row[x];
            if (cur == 0) {
                const bool before_run = x + 1 < width && row[x + 1] != 0;
                if (prev != 0 || before_run) {
                    row[x] = c;
                }
            }
            prev = cur;
        }
    }

    // The vertical pass sees the pixels set by the horizontal one as content, so corners are
    // filled too: with a non-zero colour, a lone pixel with room around it ends up as a 3 by 3
    // block.
    for (int x = 0; x < width; x++) {
        unsigned char prev = 0;
        for (int y = 0; y < height; y++) {
            unsigned char* p = buf + static_cast<ptrdiff_t>(y) * pitch + x;
            const unsigned char cur = *p;
            if (cur == 0) {
                if (prev != 0) {
                    *p = c;
                }
            } else if (prev == 0 && y > 0) {
                // This marks the pixel above the start of a run, in a row the scan has already
                // passed, so the new pixel is not read again in this pass. The y > 0 test keeps
                // the write inside the rectangle.
                p[-pitch] = c;
            }
            prev = cur;
        }
    }
}

static inline void plot(unsigned char* buf, int pitch, int x, int y, unsigned char c)
{
    buf[static_cast<ptrdiff_t>(y) * pitch + x] = c;
}

// Pixels x_a .. x_b - 1 of row y; the right end point is not drawn.
static void hline(unsigned char* buf, int pitch, int x_a, int x_b, int y, unsigned char c)
{
    if (x_a > x_b) {
        std::swap(x_a, x_b);
    }
    if (x_b > x_a) {
        std::memset(buf + static_cast<ptrdiff_t>(y) * pitch + x_a, c, static_cast<size_t>(x_b - x_a));
    }
}

// Column x from both ends towards the middle; a middle row where they meet is not drawn.
static void vline(unsigned char* buf, int pitch, int x, int y_a, int y_b, unsigned char c)
{
    if (y_a > y_b) {
        std::swap(y_a, y_b);
    }
    while (y_a < y_b) {
        plot(buf, pitch, x, y_a, c);
        plot(buf, pitch, x, y_b, c);
        y_a++;
        y_b--;
    }
}

// Vertical and horizontal lines go to the helpers. Other lines are drawn by four cursors that
// share one error term, each covering about a quarter of the length.
void draw_line(unsigned char* buf, int pitch, int x1, int y1, int x2, int y2, int color)
{
    const unsigned char c = static_cast<unsigned char>(color);
    if (x1 == x2) {
        vline(buf, pitch, x1, y1, y2, c);
        return;
    }
    // Ordering the ends by x means the cursors move in fixed x directions and only the sign of the
    // y step varies. Each y must be swapped along with its x, or the slope would be reversed.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = x2 - x1;
    const int dy = std::abs(y2 - y1);
    if (dy == 0) {
        hline(buf, pitch, x1, x2, y1, c);
        return;
    }
    const int sy = y2 > y1 ? 1 : -1;

    // Cursors: a from A towards B, b from B towards A, m1 from M towards B, m2 from M towards A.
    int ax = x1, ay = y1;
    int bx = x2, by = y2;
    int m1x = x1 + dx / 2, m1y = y1 + sy * (dy / 2);
    int m2x = m1x, m2y = m1y;
    plot(buf, pitch, ax, ay, c);
    plot(buf, pitch, bx, by, c);
    plot(buf, pitch, m1x, m1y, c);

    const bool x_major = dx > dy;
    const int major = x_major ? dx : dy;
    const int minor = x_major ? dy : dx;
    // A non-negative error means a diagonal step, which adds minor - major; otherwise the step
    // follows the major axis and adds minor. From (0,0) to (8,2) the error starts at -2, a
    // straight step raises it to 0 and a diagonal one takes it to -6. At 45 degrees it never goes
    // negative, so all steps are diagonal.
    int err = minor - major / 2;
    // In that example the starting points cover columns 0, 8 and 4, and the two steps add 1, 7, 5,
    // 3 and then 2, 6, 6, 2.
    for (int i = major / 4; i > 0; i--) {
        if (err >= 0) {
            ax++, ay += sy;
            bx--, by -= sy;
            m1x++, m1y += sy;
            m2x--, m2y -= sy;
            err += minor - major;
        } else if (x_major) {
            ax++, bx--, m1x++, m2x--;
            err += minor;
        } else {
            ay += sy, by -= sy, m1y += sy, m2y -= sy;
            err += minor;
        }
        plot(buf, pitch, ax, ay, c);
        plot(buf, pitch, bx, by, c);
        plot(buf, pitch, m1x, m1y, c);
        plot(buf, pitch, m2x, m2y, c);
    }
}

void draw_shaded_box(unsigned char* buf, int pitch, int left, int top, int right, int bottom, int ul_color,
                     int lr_color)
{
    const unsigned char ul = static_cast<unsigned char>(ul_color);
    const unsigned char lr = static_cast<unsigned char>(lr_color);
    if (left != right) {
        hline(buf, pitch, left, right, top, ul);
        hline(buf, pitch, left, right, bottom, lr);
    }
    // The order decides the corners. The horizontal edges stop one short of the right end, and the
    // vertical edges are drawn over them. In a box with distinct sides and rows, both left corners
    // therefore take ul and both right corners take lr.
    vline(buf, pitch, left, top, bottom, ul);
    vline(buf, pitch, right, top, bottom, lr);
}

void draw_box(unsigned char* buf, int pitch, int left, int top, int right, int bottom, int color)
{
    draw_shaded_box(buf, pitch, left, top, right, bottom, color, color);
}

} // namespace drovane
