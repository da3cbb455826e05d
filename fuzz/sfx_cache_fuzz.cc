// The effect list and cache over three sound files of any bytes, each listed under its own name (the second and
// third followed by zeros, so that the effects together or alone outgrow a cache kept near its smallest size):
// opened, read in pieces of varying length, sought from the start, the current place and the end, and closed.
// Input: the cache's size in KB above 256, the two paddings in 2 KB steps, the count of step bytes, the steps,
// then the lengths of the first two files (16 bits each) and the three files, the last taking what is left.
// The files differ, so bytes of the wrong effect show. Every result is checked against the target's own decode
// of each file's bytes (acm_reference.h; the padding reads as the zeros it decodes past the end): an effect's
// size (the header's samples, cut to what the stored bytes can hold, 0 for a header the decoder refuses), the
// bytes at every place, a read refused only where that decode runs dry, an open refused only where the effect
// and those held open cannot fit in the cache together. Seeks and reads land often on an effect's first or last
// byte, or one past either.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "acm_reference.h"
#include "audio_decoder.h"
#include "game/base/config.h"
#include "game/base/game_config.h"
#include "game/sound/sfxcache.h"
#include "game/sound/sfxlist.h"
#include "plib/vxw/memory.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

namespace {

// Stops the run at a failed check, naming its line.
void check(bool condition, int line = __builtin_LINE())
{
    if (!condition) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        __builtin_trap();
    }
}

// Half a megabyte of zeros holds a billion samples of silence: reads start no further in than this, so that no
// input decodes for minutes; seeks go anywhere.
constexpr long kReadReach = 1L << 20;
constexpr unsigned kPieceMax = 1u << 16;

// Each name with the file it stands for (-1: none listed).
struct Name {
    const char* text;
    int file;
};
const Name kNames[] = {
    {"sound\\sfx\\EFFECT.ACM", 0},
    {"SOUND\\SFX\\effect.acm", 0},
    {"sound\\sfx\\PAD1.ACM", 1},
    {"sound\\sfx\\pad2.acm", 2},
    {"sound\\sfx\\missing.acm", -1},
    {"sound\\music\\EFFECT.ACM", -1},
    {"sound\\sfx\\", -1},
    {"", -1},
};
constexpr int kNameCount = sizeof(kNames) / sizeof(kNames[0]);
constexpr int kFileCount = 3;
// Each file where the input is written.
const char* const kPaths[kFileCount] = {"sound/sfx/EFFECT.ACM", "sound/sfx/PAD1.ACM", "sound/sfx/pad2.acm"};

struct Open {
    bool open = false;
    int file = -1;
    long position = 0;
    long size = 0;
};

bool started = false;
uint8_t piece[kPieceMax];

// Each file's bytes as the input gives them, before its padding.
const uint8_t* written[kFileCount];
size_t writtenLength[kFileCount];
// Each file's length as stored, which is what the cache holds of it.
size_t stored[kFileCount];

// A file decoded from its start, as far as reads of the cache have gone.
struct Decode {
    std::optional<acm_ref::Decoder> decoder;
    long size = 0;
    bool dry = false; // the decode stopped short of the size
    std::vector<uint8_t> bytes;
};
Decode decodes[kFileCount];

// The samples a header may claim are cut to what the stored bytes can hold at the fewest bits a block takes
// (its scale, then 5 bits of coding a column, each column all zeros), and one block more.
long effect_size(const acm_ref::Header& header, size_t storedBytes)
{
    if (!header.ok) {
        return 0;
    }
    const long long columns = 1LL << header.levels;
    const long long body = storedBytes > 14 ? static_cast<long long>(storedBytes) - 14 : 0;
    const long long most = (body * 8 / (20 + 5 * columns) + 1) * header.rows * columns;
    return static_cast<long>(std::min<long long>(header.total, most) * 2);
}

Decode& decode(int file)
{
    Decode& d = decodes[file];
    if (!d.decoder) {
        d.decoder.emplace(written[file], writtenLength[file]);
        d.size = effect_size(d.decoder->header(), stored[file]);
    }
    return d;
}

// Decodes on to `end` or as far as the file goes.
void decode_to(Decode& d, long end)
{
    while (!d.dry && static_cast<long>(d.bytes.size()) < end) {
        long want = std::min<long>(4096, d.size - static_cast<long>(d.bytes.size()));
        std::vector<uint8_t> got = d.decoder->read(static_cast<size_t>(want));
        d.bytes.insert(d.bytes.end(), got.begin(), got.end());
        if (static_cast<long>(got.size()) < want) {
            d.dry = true;
        }
    }
}

void forget_decodes()
{
    for (Decode& d : decodes) {
        d = Decode{};
    }
}

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at;
    size_t end;
    int next() { return at < end ? data[at++] : 0; }
};

// Where a seek counts from, as the cache takes `whence` (any other value counts from the start).
long seek_base(const Open& h, int whence)
{
    return whence == 1 ? h.position : whence == 2 ? h.size : 0;
}

// Near an edge of the effect: its first byte, its end or the current place, up to two bytes either side.
long edge_place(int pick, const Open& h)
{
    const long edges[] = {0, h.size, h.position};
    return edges[(pick >> 4) % 3] + (pick & 0xF) % 5 - 2;
}

long pick_offset(Input& in, const Open& h, int whence)
{
    int kind = in.next() % 8;
    int low = in.next() | (in.next() << 8);
    switch (kind) {
    case 0:
        return static_cast<int16_t>(low);
    case 1:
        return static_cast<long>(static_cast<int16_t>(low)) * 2;
    case 2:
        return h.size + static_cast<int16_t>(low);
    case 3:
        return -h.size + static_cast<int16_t>(low);
    case 4: {
        const long extremes[] = {LONG_MIN, LONG_MAX, INT_MIN, INT_MAX, -1L - INT_MAX, 1L + INT_MAX, 0, -1};
        return extremes[low % 8];
    }
    case 5:
        return static_cast<long>(low) * 64 - (1L << 21);
    default:
        // The offset that lands there, from wherever the seek counts.
        return edge_place(low, h) - seek_base(h, whence);
    }
}

// The place a seek must reach, or -1 when it must fail and leave the place alone.
long expected_seek(const Open& h, long offset, int whence)
{
    long base = seek_base(h, whence);
    if (offset < 0) {
        return offset < -base ? -1 : base + offset;
    }
    if (whence == 2) {
        return h.size;
    }
    long left = h.size - h.position;
    return base + (offset < left ? offset : left);
}

// True when an open of the file must succeed: the cache holds it already for another handle, or it fits beside
// the effects held open (each once, however many handles hold it), which nothing may evict.
bool must_open(const Open* handles, int file, long cacheBytes)
{
    bool held[kFileCount] = {};
    for (int i = 0; i < SFXC_HANDLE_COUNT; i++) {
        if (handles[i].open) {
            held[handles[i].file] = true;
        }
    }
    if (held[file]) {
        return true;
    }
    long used = 0;
    for (int f = 0; f < kFileCount; f++) {
        used += held[f] ? static_cast<long>(stored[f]) : 0;
    }
    return static_cast<long>(stored[file]) <= cacheBytes - used;
}

void run(Input& in, long cacheBytes)
{
    Open handles[SFXC_HANDLE_COUNT];
    while (in.at < in.end) {
        int op = in.next() % 8;
        int which = in.next() % (SFXC_HANDLE_COUNT + 2) - 1;
        bool legal = which >= 0 && which < SFXC_HANDLE_COUNT && handles[which].open;
        Open* h = legal ? &handles[which] : nullptr;
        switch (op) {
        case 0: {
            const Name& name = kNames[in.next() % kNameCount];
            int tag = 0;
            check((sfxl_name_to_tag(name.text, &tag) == 0) == (name.file != -1));
            int first = 0;
            while (first < SFXC_HANDLE_COUNT && handles[first].open) {
                first++;
            }
            int got = sfxc_cached_open(name.text, 0);
            if (got == -1) {
                check(name.file == -1 || first == SFXC_HANDLE_COUNT || !must_open(handles, name.file, cacheBytes));
                break;
            }
            // Only a listed effect opens, on the first free handle, with the size the audio reader decodes.
            check(name.file != -1 && got == first);
            Decode& d = decode(name.file);
            int full = -1;
            check(sfxl_size_full(tag, &full) == 0 && full == d.size);
            handles[got] = Open{true, name.file, 0, d.size};
            break;
        }
        case 1:
            check(sfxc_cached_close(which) == (legal ? 0 : -1));
            if (legal) {
                *h = Open{};
            }
            break;
        case 2:
        case 7: {
            unsigned count = 0;
            if (op == 2) {
                count = static_cast<unsigned>(in.next() | (in.next() << 8)) % kPieceMax;
            } else {
                // To the effect's end, up to two bytes short of it or past it.
                long left = (legal ? h->size - h->position : 0) + in.next() % 5 - 2;
                count = static_cast<unsigned>(std::clamp<long>(left, 0, kPieceMax));
            }
            if (legal && h->position > kReadReach) {
                break;
            }
            int got = sfxc_cached_read(which, piece, count);
            if (!legal) {
                check(got == -1);
                break;
            }
            long before = h->position;
            check(sfxc_cached_tell(which) == (got == -1 ? before : before + got));
            long want = std::min<long>(count, h->size - before);
            if (want <= 0) {
                check(got == 0);
                break;
            }
            // Samples come whole: a read ends on an even place, so a piece ending on an odd one stops a byte
            // short, and one starting on an odd place begins with the second byte of its sample.
            long end = (before + want) & ~1L;
            Decode& d = decode(h->file);
            decode_to(d, end);
            if (static_cast<long>(d.bytes.size()) < end) {
                check(got == -1);
                break;
            }
            check(got == end - before);
            check(got == 0 || std::memcmp(d.bytes.data() + before, piece, static_cast<size_t>(got)) == 0);
            h->position += got;
            break;
        }
        case 3: {
            int whence = in.next() % 4;
            long offset = pick_offset(in, legal ? *h : Open{}, whence);
            long got = sfxc_cached_seek(which, offset, whence);
            if (!legal) {
                check(got == -1);
                break;
            }
            long want = expected_seek(*h, offset, whence);
            check(got == want);
            if (got != -1) {
                h->position = got;
            }
            break;
        }
        case 4:
            sfxc_flush();
            break;
        case 5:
            check(sfxc_cached_write(which, piece, 4) == -1);
            break;
        case 6: {
            // Tags the list names and tags it must refuse, by name and size.
            int tag = static_cast<int8_t>(in.next());
            char* name = nullptr;
            int result = sfxl_name(tag, &name);
            check(result == (sfxl_tag_is_legal(tag) ? 0 : 2));
            if (result == 0) {
                int back = 0;
                check(sfxl_name_to_tag(name, &back) == 0 && back == tag);
                mem_free(name);
                int full = 0;
                int cached = 0;
                check(sfxl_size_full(tag, &full) == 0 && sfxl_size_cached(tag, &cached) == 0);
                check(full >= 0 && cached > 0);
            }
            break;
        }
        }
        for (int i = 0; i < SFXC_HANDLE_COUNT; i++) {
            const Open& o = handles[i];
            check(sfxc_cached_tell(i) == (o.open ? o.position : -1));
            check(sfxc_cached_file_size(i) == (o.open ? o.size : 0));
            check(!o.open || (o.position >= 0 && o.position <= o.size));
        }
    }
    for (int i = 0; i < SFXC_HANDLE_COUNT; i++) {
        if (handles[i].open) {
            check(sfxc_cached_close(i) == 0);
        }
    }
}

std::string hostPaths[kFileCount];
const uint8_t zeros[255 * 2048] = {};

// The file's bytes and its padding straight from the input: a copy of each into a block of its own, up to half a
// megabyte of zeros, took a tenth of every input.
bool write_effect(int file, const uint8_t* bytes, size_t length, size_t pad)
{
    std::FILE* out = std::fopen(hostPaths[file].c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    bool written = std::fwrite(bytes, 1, length, out) == length && std::fwrite(zeros, 1, pad, out) == pad;
    return std::fclose(out) == 0 && written;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    started = config_init(&game_config) && test::fuzz_db_open();
    for (int i = 0; i < kFileCount; i++) {
        hostPaths[i] = test::fuzz_dir().join(kPaths[i]);
        started = started && test::fuzz_write_input(kPaths[i], nullptr, 0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!started || size < 4) {
        return 0;
    }
    int cacheBytes = 0x40001 + data[0] * 1024;
    size_t pads[2] = {static_cast<size_t>(data[1]) * 2048, static_cast<size_t>(data[2]) * 2048};
    size_t steps = data[3];
    size_t stepsEnd = std::min(4 + steps, size);
    // The first two files' lengths, then the files, each cut short where the input ends.
    size_t at = std::min(stepsEnd + 4, size);
    size_t lengths[kFileCount - 1] = {};
    for (int i = 0; i < kFileCount - 1; i++) {
        size_t field = stepsEnd + 2 * static_cast<size_t>(i);
        lengths[i] = field + 1 < size ? data[field] | (data[field + 1] << 8) : 0;
    }
    bool anyEmpty = false;
    for (int i = 0; i < kFileCount; i++) {
        size_t length = i < kFileCount - 1 ? std::min(lengths[i], size - at) : size - at;
        size_t pad = i > 0 ? pads[i - 1] : 0;
        written[i] = data + at;
        writtenLength[i] = length;
        stored[i] = length + pad;
        anyEmpty = anyEmpty || stored[i] == 0;
        if (!write_effect(i, data + at, length, pad)) {
            __builtin_trap();
        }
        at += length;
    }
    if (sfxc_init(cacheBytes, "sound\\sfx\\") != 0) {
        // Only an empty file keeps the list from starting.
        check(anyEmpty);
        return 0;
    }
    Input in{data, size, 4, stepsEnd};
    run(in, cacheBytes);
    sfxc_exit();
    forget_decodes();
    check(AudioDecoder_count() == 0);
    return 0;
}
