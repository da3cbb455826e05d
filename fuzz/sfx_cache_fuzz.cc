// The effect list and cache over a sound file of any bytes: the file is listed under three names (as it is, and
// twice followed by zeros, so that the effects together or alone outgrow a cache kept near its smallest size),
// opened, read in pieces of varying length, sought from the start, the current place and the end, and closed.
// Input: the cache's size in KB above 256, the two paddings in 2 KB steps, the count of step bytes, the steps,
// then the file. Every result is checked against what the handle must do, and bytes read at one place of an
// effect, even or odd, must be the bytes read there before.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "audio_decoder.h"
#include "game/base/config.h"
#include "game/base/game_config.h"
#include "game/sound/sfxcache.h"
#include "game/sound/sfxlist.h"
#include "plib/vxw/memory.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

namespace {

void check(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

// Half a megabyte of zeros holds a billion samples of silence: reads start no further in than this, so that no
// input decodes for minutes; seeks go anywhere.
constexpr long kReadReach = 1L << 20;
constexpr unsigned kPieceMax = 1u << 16;

const char* const kNames[] = {
    "sound\\sfx\\EFFECT.ACM",
    "SOUND\\SFX\\effect.acm",
    "sound\\sfx\\PAD1.ACM",
    "sound\\sfx\\pad2.acm",
    "sound\\sfx\\missing.acm",
    "sound\\music\\EFFECT.ACM",
    "sound\\sfx\\",
    "",
};
constexpr int kNameCount = sizeof(kNames) / sizeof(kNames[0]);

struct Open {
    bool open = false;
    int tag = 0;
    long position = 0;
    long size = 0;
};

bool started = false;
uint8_t piece[kPieceMax];

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at;
    size_t end;
    int next() { return at < end ? data[at++] : 0; }
};

long pick_offset(Input& in, const Open& h)
{
    int kind = in.next() % 6;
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
    default:
        return static_cast<long>(low) * 64 - (1L << 21);
    }
}

// The place a seek must reach, or -1 when it must fail and leave the place alone.
long expected_seek(const Open& h, long offset, int whence)
{
    long base = whence == 1 ? h.position : whence == 2 ? h.size : 0;
    if (offset < 0) {
        return offset < -base ? -1 : base + offset;
    }
    if (whence == 2) {
        return h.size;
    }
    long left = h.size - h.position;
    return base + (offset < left ? offset : left);
}

void run(Input& in)
{
    Open handles[SFXC_HANDLE_COUNT];
    // The bytes of each effect decoded from its start, as far as reads have gone.
    std::map<int, std::vector<uint8_t>> known;
    while (in.at < in.end) {
        int op = in.next() % 8;
        int which = in.next() % (SFXC_HANDLE_COUNT + 2) - 1;
        bool legal = which >= 0 && which < SFXC_HANDLE_COUNT && handles[which].open;
        Open* h = legal ? &handles[which] : nullptr;
        switch (op) {
        case 0: {
            const char* name = kNames[in.next() % kNameCount];
            int tag = 0;
            bool listed = sfxl_name_to_tag(name, &tag) == 0;
            int first = 0;
            while (first < SFXC_HANDLE_COUNT && handles[first].open) {
                first++;
            }
            int got = sfxc_cached_open(name, 0);
            if (got == -1) {
                break;
            }
            // Only a listed effect opens, on the first free handle.
            check(listed && got == first);
            int full = 0;
            check(sfxl_size_full(tag, &full) == 0);
            handles[got] = Open{true, tag, 0, full};
            break;
        }
        case 1:
            check(sfxc_cached_close(which) == (legal ? 0 : -1));
            if (legal) {
                *h = Open{};
            }
            break;
        case 2: {
            unsigned count = static_cast<unsigned>(in.next() | (in.next() << 8)) % kPieceMax;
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
            if (got == -1) {
                break;
            }
            check(static_cast<unsigned>(got) <= count && got <= h->size - before);
            h->position += got;
            if (got == 0) {
                break;
            }
            std::vector<uint8_t>& bytes = known[h->tag];
            long have = static_cast<long>(bytes.size());
            long same = std::min(have, before + got) - before;
            if (same > 0) {
                check(std::memcmp(bytes.data() + before, piece, static_cast<size_t>(same)) == 0);
            }
            if (before <= have && before + got > have) {
                bytes.insert(bytes.end(), piece + (have - before), piece + got);
            }
            break;
        }
        case 3: {
            int whence = in.next() % 4;
            long offset = pick_offset(in, legal ? *h : Open{});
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
        default:
            break;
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    started = config_init(&game_config) && test::fuzz_db_open();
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
    size_t fileAt = 4 + steps < size ? 4 + steps : size;
    std::vector<uint8_t> file(data + fileAt, data + size);
    const char* paths[] = {"sound/sfx/EFFECT.ACM", "sound/sfx/PAD1.ACM", "sound/sfx/pad2.acm"};
    for (int i = 0; i < 3; i++) {
        std::vector<uint8_t> bytes = file;
        if (i > 0) {
            bytes.resize(bytes.size() + pads[i - 1]);
        }
        if (!test::fuzz_write_input(paths[i], bytes.data(), bytes.size())) {
            __builtin_trap();
        }
    }
    if (sfxc_init(cacheBytes, "sound\\sfx\\") != 0) {
        // Only an empty file keeps the list from starting.
        check(file.empty());
        return 0;
    }
    Input in{data, size, 4, fileAt};
    run(in);
    sfxc_exit();
    check(AudioDecoder_count() == 0);
    return 0;
}
