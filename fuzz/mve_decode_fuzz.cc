// Plays arbitrary bytes as a movie: every record kind, with sound on a dummy device and a clock that moves on
// every reading, for a bounded number of frames. Beside the decoder the target reads the movie itself: the
// header, the chunks and records, the video set-up, the block map and the sixteen block opcodes, the palette
// entries and gradients and the show-frame records. Each step must end as its own reading says (a frame, the
// end record, or a chunk cut short or damaged), each frame handed out must hold the pixels its reading paints,
// in the region and the place it computes, and each palette handed out must hold the colours it set. A frame
// may go unshown only where the timer was running and the frame carried no palette change.
#include "audio_engine.h"
#include "movie_lib.h"
#include "platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

bool readInput(void* handle, void* buffer, int count)
{
    auto* in = static_cast<Input*>(handle);
    if (count < 0 || in->size - in->pos < static_cast<size_t>(count)) {
        return false;
    }
    std::memcpy(buffer, in->data + in->pos, static_cast<size_t>(count));
    in->pos += static_cast<size_t>(count);
    return true;
}

unsigned int fakeNow = 0;

unsigned int tick()
{
    return fakeNow += 3;
}

[[noreturn]] void fail()
{
    __builtin_trap();
}

void expect(bool ok)
{
    if (!ok) {
        fail();
    }
}

unsigned u16(const uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

// The target's own reading of the movie.
struct Reference {
    const uint8_t* in = nullptr;
    size_t size = 0;
    size_t pos = 0;
    std::vector<uint8_t> chunk;
    size_t next = 0; // the next record in the chunk
    uint8_t nextHeader[4] = {};
    bool held = false; // a type-14 record in this chunk

    bool surfaces = false;
    bool truecolor = false;
    int widthBlocks = 0;
    int heightBlocks = 0;
    int count = 1;
    int rowBytes = 0;
    int height = 0;
    std::vector<uint8_t> current;
    std::vector<uint8_t> previous;
    int region[4] = {};
    std::vector<uint8_t> map;
    uint8_t palette[768] = {};
    bool timer = false;
    int frames = 0;
};

Reference ref;

// What a step hands out, as the hooks see it and as the reference expects it.
struct Event {
    int kind; // 0 palette, 1 frame
    int args[8];
    bool operator==(const Event& o) const { return kind == o.kind && std::equal(args, args + 8, o.args); }
};

std::vector<Event> seen;
std::vector<Event> expected;
int widthMode = 4;

bool readRef(void* out, size_t n)
{
    if (ref.size - ref.pos < n) {
        return false;
    }
    std::memcpy(out, ref.in + ref.pos, n);
    ref.pos += n;
    return true;
}

bool refChunk()
{
    size_t length = u16(ref.nextHeader);
    ref.chunk.resize(length + 4);
    if (!readRef(ref.chunk.data(), length + 4)) {
        return false;
    }
    std::memcpy(ref.nextHeader, ref.chunk.data() + length, 4);
    ref.chunk.resize(length);
    ref.next = 0;
    ref.held = false;
    return true;
}

int refPrep()
{
    static const char signature[20] = "Quorvalen MVE File\x1A";
    uint8_t head[30];
    if (!readRef(head, 30) || std::memcmp(head, signature, 20) != 0 || u16(head + 20) != 26 || u16(head + 22) != 0x100
        || u16(head + 24) != 0x1133) {
        return -8;
    }
    std::memcpy(ref.nextHeader, head + 26, 4);
    if (!refChunk()) {
        return -2;
    }
    ref.map.clear();
    return 0;
}

// A record's field: zero past the record's end.
unsigned field(const uint8_t* d, size_t n, size_t at)
{
    return at + 2 <= n ? u16(d + at) : 0;
}

void refVideoSetup(const uint8_t* d, size_t n, int version)
{
    ref.surfaces = false;
    ref.count = version >= 1 ? static_cast<int>(field(d, n, 4)) : 1;
    ref.widthBlocks = 0;
    ref.heightBlocks = 0;
    std::fill(ref.region, ref.region + 4, 0);
    long long w = field(d, n, 0) * 8LL;
    long long h = field(d, n, 2) * 8LL * ref.count;
    // Frames larger than 4096 pixels a side are refused.
    if (w == 0 || h == 0 || w > 4096 || h > 4096) {
        return;
    }
    ref.surfaces = true;
    ref.truecolor = version >= 2 && field(d, n, 6) != 0;
    ref.rowBytes = static_cast<int>(ref.truecolor ? w * 2 : w);
    ref.height = static_cast<int>(h);
    ref.widthBlocks = static_cast<int>(field(d, n, 0));
    ref.heightBlocks = static_cast<int>(field(d, n, 2));
    ref.current.assign(static_cast<size_t>(ref.rowBytes) * ref.height, 0);
    ref.previous.assign(ref.current.size(), 0);
}

// The 8x8 block at byte offset `at` of the current frame, painted by one opcode from the stream s (n bytes
// left). False when the stream runs short or a copy's source leaves the frame: the block stays as it was.
bool refBlock(int op, size_t at, const uint8_t* s, size_t n, size_t* used)
{
    int pitch = ref.rowBytes;
    uint8_t* dst = ref.current.data() + at;
    auto copy = [&](const std::vector<uint8_t>& from, int dx, int dy) {
        long long src = static_cast<long long>(at) + static_cast<long long>(dy) * pitch + dx;
        if (src < 0 || src + 7LL * pitch + 8 > static_cast<long long>(from.size())) {
            return false;
        }
        for (int r = 0; r < 8; r++) {
            std::memmove(dst + r * pitch, from.data() + src + r * pitch, 8);
        }
        return true;
    };
    // The painting opcodes give each pixel from its row and column.
    uint8_t px[8][8];
    size_t need = 0;
    switch (op) {
    case 0:
        *used = 0;
        return copy(ref.previous, 0, 0);
    case 1:
    case 6:
        *used = 0;
        return true;
    case 2:
    case 3: {
        if (n < 1) {
            return false;
        }
        *used = 1;
        int b = s[0];
        int dx = b < 56 ? 8 + b % 7 : -14 + (b - 56) % 29;
        int dy = b < 56 ? b / 7 : 8 + (b - 56) / 29;
        return op == 2 ? copy(ref.current, dx, dy) : copy(ref.current, -dx, -dy);
    }
    case 4:
        if (n < 1) {
            return false;
        }
        *used = 1;
        return copy(ref.previous, (s[0] & 15) - 8, (s[0] >> 4) - 8);
    case 5:
        if (n < 2) {
            return false;
        }
        *used = 2;
        return copy(ref.previous, static_cast<int8_t>(s[0]), static_cast<int8_t>(s[1]));
    case 7:
        if (n < 4) {
            return false;
        }
        need = s[0] <= s[1] ? 10 : 4;
        break;
    case 8:
        if (n < 12) {
            return false;
        }
        need = s[0] <= s[1] ? 16 : 12;
        break;
    case 9:
        if (n < 8) {
            return false;
        }
        need = s[0] <= s[1] ? (s[2] <= s[3] ? 20 : 8) : 12;
        break;
    case 10:
        if (n < 24) {
            return false;
        }
        need = s[0] <= s[1] ? 32 : 24;
        break;
    case 11:
        need = 64;
        break;
    case 12:
        need = 16;
        break;
    case 13:
        need = 4;
        break;
    case 14:
        need = 1;
        break;
    default:
        need = 2;
        break;
    }
    if (n < need) {
        return false;
    }
    *used = need;
    auto bit = [](uint8_t byte, int i) { return (byte >> i) & 1; };
    auto two = [](uint8_t byte, int i) { return (byte >> (2 * i)) & 3; };
    for (int r = 0; r < 8; r++) {
        for (int c = 0; c < 8; c++) {
            int square = (r / 2) * 4 + c / 2;
            uint8_t v = 0;
            switch (op) {
            case 7:
                v = need == 10 ? s[bit(s[2 + r], c)] : s[bit(s[2 + square / 8], square % 8)];
                break;
            case 8:
                if (need == 16) {
                    // Quadrants top-left, bottom-left, top-right, bottom-right: colours, then a half-byte a row.
                    const uint8_t* q = s + 4 * ((c / 4) * 2 + r / 4);
                    v = q[bit(q[2 + (r % 4) / 2], (r % 2) * 4 + c % 4)];
                } else if (s[6] <= s[7]) {
                    const uint8_t* h = s + (c / 4) * 6;
                    v = h[bit(h[2 + r / 2], (r % 2) * 4 + c % 4)];
                } else {
                    const uint8_t* h = s + (r / 4) * 6;
                    v = h[bit(h[2 + r % 4], c)];
                }
                break;
            case 9:
                if (need == 20) {
                    v = s[two(s[4 + 2 * r + c / 4], c % 4)];
                } else if (need == 8) {
                    v = s[two(s[4 + square / 4], square % 4)];
                } else if (s[2] <= s[3]) {
                    v = s[two(s[4 + r], c / 2)];
                } else {
                    v = s[two(s[4 + (r / 2) * 2 + c / 4], c % 4)];
                }
                break;
            case 10:
                if (need == 32) {
                    const uint8_t* q = s + 8 * ((c / 4) * 2 + r / 4);
                    v = q[two(q[4 + r % 4], c % 4)];
                } else if (s[12] <= s[13]) {
                    const uint8_t* h = s + (c / 4) * 12;
                    v = h[two(h[4 + r], c % 4)];
                } else {
                    const uint8_t* h = s + (r / 4) * 12;
                    v = h[two(h[4 + (r % 4) * 2 + c / 4], c % 4)];
                }
                break;
            case 11:
                v = s[r * 8 + c];
                break;
            case 12:
                v = s[square];
                break;
            case 13:
                v = s[(r / 4) * 2 + c / 4];
                break;
            case 14:
                v = s[0];
                break;
            default:
                v = s[(r + c) & 1];
                break;
            }
            px[r][c] = v;
        }
    }
    for (int r = 0; r < 8; r++) {
        std::memcpy(dst + r * pitch, px[r], 8);
    }
    return true;
}

void refVideo(const uint8_t* d, size_t n, int version)
{
    if (version < 3) {
        return;
    }
    int x = static_cast<int>(field(d, n, 4));
    int y = static_cast<int>(field(d, n, 6));
    int w = static_cast<int>(field(d, n, 8));
    int h = static_cast<int>(field(d, n, 10));
    if (field(d, n, 12) & 1) {
        std::swap(ref.current, ref.previous);
    }
    // A region outside the frame is refused whole; true colour is not decoded.
    if (!ref.surfaces || x + w > ref.widthBlocks || y + h > ref.heightBlocks || ref.truecolor) {
        return;
    }
    ref.region[0] = x * 8;
    ref.region[1] = y * 8 * ref.count;
    ref.region[2] = w * 8;
    ref.region[3] = h * 8 * ref.count;
    const uint8_t* s = d + std::min<size_t>(n, 14);
    size_t left = n > 14 ? n - 14 : 0;
    size_t m = 0;
    int skip = 0;
    for (int by = 0; by < h; by++) {
        for (int pair = 0; pair < w / 2; pair++) {
            if (skip > 0) {
                skip--;
                continue;
            }
            if (m >= ref.map.size()) {
                return;
            }
            int ops = ref.map[m++];
            // Opcode 6 leaves its own block and the next (low half-byte + 1) pairs; the pair's other block
            // still takes its opcode.
            if ((ops & 15) == 6 || (ops >> 4) == 6) {
                skip = (ops & 15) + 1;
            }
            for (int half = 0; half < 2; half++) {
                int op = half == 0 ? ops & 15 : ops >> 4;
                size_t at = static_cast<size_t>((y + by) * 8 * ref.count) * ref.rowBytes + (x + pair * 2 + half) * 8;
                size_t used = 0;
                if (!refBlock(op, at, s, left, &used)) {
                    return;
                }
                s += used;
                left -= used;
            }
        }
    }
}

void refPalette(const uint8_t* d, size_t n)
{
    unsigned first = field(d, n, 0);
    unsigned count = field(d, n, 2);
    for (unsigned i = 0; first + i < 256 && i < count && 4 + 3 * i + 3 <= n; i++) {
        for (int k = 0; k < 3; k++) {
            ref.palette[(first + i) * 3 + k] = d[4 + 3 * i + k] & 63;
        }
    }
}

// Red down the rows and blue across the columns of the first block, green down the rows of the second,
// entries row by row; a single row or column stays at 0.
void refGradients(const uint8_t* d, size_t n)
{
    for (int g = 0; g < 2; g++) {
        unsigned index = field(d, n, g * 6);
        unsigned rows = field(d, n, g * 6 + 2);
        unsigned cols = field(d, n, g * 6 + 4);
        for (unsigned r = 0; r < rows && index < 256; r++) {
            for (unsigned c = 0; c < cols && index < 256; c++, index++) {
                unsigned down = rows > 1 ? r * 63 / (rows - 1) : 0;
                unsigned across = cols > 1 ? c * 315 / 8 / (cols - 1) : 0;
                ref.palette[index * 3] = static_cast<uint8_t>(g == 0 ? down : 0);
                ref.palette[index * 3 + 1] = static_cast<uint8_t>(g == 0 ? 0 : down);
                ref.palette[index * 3 + 2] = static_cast<uint8_t>(g == 0 ? across : 0);
            }
        }
    }
}

void expectPalette(unsigned first, unsigned count)
{
    if (count != 0 && !ref.truecolor) {
        expected.push_back({ 0, { static_cast<int>(first), static_cast<int>(count) } });
    }
}

// A show-frame record: the events it hands out when the frame is not dropped.
void refShow(const uint8_t* d, size_t n, int version)
{
    ref.frames++;
    unsigned first = field(d, n, 0);
    unsigned count = first < 256 ? std::min(field(d, n, 2), 256 - first) : 0;
    expectPalette(first, count);
    if (ref.held) {
        return;
    }
    bool noShow = version >= 1 && field(d, n, 4) != 0;
    if (!noShow && ref.surfaces) {
        int w4 = ((ref.rowBytes * 4 / widthMode - 12) & ~15) + 12;
        int x = (ref.truecolor ? (640 - w4 / 2) / 2 * 2 : (640 - w4) / 2) & ~3;
        int y = (480 - ref.height) / 2;
        Event e { 1, { ref.rowBytes, ref.height, ref.region[0], ref.region[1], ref.region[2], ref.region[3], x, y } };
        if (widthMode == 3) {
            e.args[2] = 0;
            e.args[4] = w4;
        }
        expected.push_back(e);
    }
    expectPalette(first, count);
}

int refStep()
{
    for (;;) {
        if (ref.chunk.size() - ref.next < 4) {
            return -2;
        }
        const uint8_t* rec = ref.chunk.data() + ref.next;
        size_t n = u16(rec);
        if (ref.chunk.size() - ref.next - 4 < n) {
            return -2;
        }
        ref.next += 4 + n;
        const uint8_t* d = rec + 4;
        switch (rec[2]) {
        case 0:
            return -1;
        case 1:
            if (!refChunk()) {
                return -2;
            }
            break;
        case 2:
            ref.timer = true;
            break;
        case 5:
            refVideoSetup(d, n, rec[3]);
            break;
        case 7:
            refShow(d, n, rec[3]);
            return 0;
        case 11:
            refGradients(d, n);
            break;
        case 12:
            refPalette(d, n);
            break;
        case 14:
            ref.held = true;
            break;
        case 15:
            ref.map.assign(d, d + n);
            break;
        case 17:
            refVideo(d, n, rec[3]);
            break;
        default:
            break;
        }
    }
}

void showFrame(SDL_Surface* s, int rowBytes, int height, int left, int top, int width, int regionHeight, int x, int y)
{
    // The reference has stepped already: the frame must hold what it painted.
    expect(s->pitch == ref.rowBytes && s->h == ref.height
        && std::memcmp(s->pixels, ref.current.data(), ref.current.size()) == 0);
    seen.push_back({ 1, { rowBytes, height, left, top, width, regionHeight, x, y } });
}

void palette(unsigned char* table, int first, int count)
{
    expect(std::memcmp(table, ref.palette, sizeof(ref.palette)) == 0);
    seen.push_back({ 0, { first, count } });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (drovane::audioEngineInit()) {
            drovane::audioEnginePause();
        }
        drovane::platform_set_clock(tick, [](uint32_t) {});
        drovane::movieLibSetReadProc(readInput);
        drovane::movieLibSetPaletteEntriesProc(palette);
        drovane::_MVE_sfCallbacks(showFrame);
        drovane::movieLibSetVolume(128);
        return true;
    }();
    (void)ready;
    Input in { data, size, 0 };
    widthMode = size > 0 && (data[size - 1] & 1) ? 3 : 4;
    drovane::movieLibSetWidthMode(widthMode);
    ref = Reference {};
    // The palette table outlives a movie: the reference starts from what the last one left.
    std::memcpy(ref.palette, drovane::movieLibPalette(), sizeof(ref.palette));
    ref.in = data;
    ref.size = size;
    int result = drovane::_MVE_rmPrepMovie(&in, -1, -1, 0);
    expect(result == refPrep());
    int dropped = 0;
    for (int frame = 0; result == 0 && frame < 64; frame++) {
        seen.clear();
        expected.clear();
        int want = refStep();
        result = drovane::_MVE_rmStepMovie();
        expect(result == want);
        int frames = 0;
        int nowDropped = 0;
        drovane::_MVE_rmFrameCounts(&frames, &nowDropped);
        expect(frames == ref.frames);
        if (nowDropped != dropped) {
            // Only a late frame without a palette change is dropped, and only while the timer runs.
            expect(nowDropped == dropped + 1 && ref.timer && !ref.held
                && std::all_of(expected.begin(), expected.end(), [](const Event& e) { return e.kind == 1; }));
            dropped = nowDropped;
            expected.clear();
        }
        expect(seen == expected);
    }
    drovane::_MVE_ReleaseMem();
    return 0;
}
