// Automap database: the target reads the header, the index and every entry itself and knows what the readers
// refuse: a file shorter than its header or longer than every slot holding a raw image, a version other than 1,
// a length other than the file's, an index value below -1 or an entry that does not lie wholly past the header
// and inside the file, apart from every other one, of a kind other than packed (1 to 10000 bytes) or raw
// (exactly 10000); the whole-file check refuses besides a packed entry whose stream gives fewer than 10000 bytes.
// A file it takes gives the header as read and each entry's image as its own decoding gives it, from the bytes
// and from the installed file; installed, the file holds the input's bytes. Recording an empty elevation into it
// then writes the input's bytes back except for that entry (appended when it was never recorded), the later
// entries' offsets and the length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/screens/automap_db.h"
#include "game/world/map.h"
#include "lzss_reference.h"
#include "support/object_world.h"
#include "support/scratch.h"

using namespace drovane;

namespace {

test::ObjectWorld* world = nullptr;
test::ScratchDir* dir = nullptr;

void fail(const char* what)
{
    std::fprintf(stderr, "automap_db_fuzz: %s\n", what);
    std::abort();
}

int32_t be32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16
        | static_cast<uint32_t>(p[2]) << 8 | p[3]);
}

void put_be32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; i++)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

struct Reading {
    bool parses = false;
    bool whole = false;
    int32_t offsets[AUTOMAP_MAPS][AUTOMAP_ELEVATIONS];
    // The image of every slot whose stream gives a whole one.
    std::vector<uint8_t> images[AUTOMAP_MAPS][AUTOMAP_ELEVATIONS];
};

Reading read(const uint8_t* data, size_t size)
{
    Reading r;
    const size_t largest = 797 + 198 * size_t { 10005 };
    if (size < 797 || size > largest || data[0] != 1 || be32(data + 1) < 0 || static_cast<size_t>(be32(data + 1)) != size)
        return r;
    std::vector<std::pair<size_t, size_t>> spans;
    bool unpacks = true;
    for (int slot = 0; slot < 198; slot++) {
        int32_t offset = be32(data + 5 + 4 * slot);
        r.offsets[slot / 3][slot % 3] = offset;
        if (offset == -1 || offset == 0)
            continue;
        if (offset < 797 || static_cast<size_t>(offset) + 5 > size)
            return r;
        int32_t length = be32(data + offset);
        uint8_t kind = data[offset + 4];
        bool fits = kind == 1 ? length > 0 && length <= 10000 : kind == 0 && length == 10000;
        if (!fits || static_cast<size_t>(length) > size - static_cast<size_t>(offset) - 5)
            return r;
        spans.push_back({ static_cast<size_t>(offset), static_cast<size_t>(offset) + 5 + static_cast<size_t>(length) });
        const uint8_t* body = data + offset + 5;
        std::vector<uint8_t> image = kind == 0 ? std::vector<uint8_t>(body, body + 10000) : reference_decode(body, static_cast<size_t>(length));
        if (image.size() < 10000) {
            unpacks = false;
            continue;
        }
        image.resize(10000);
        r.images[slot / 3][slot % 3] = image;
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); i++)
        if (spans[i].first < spans[i - 1].second)
            return r;
    r.parses = true;
    r.whole = unpacks;
    return r;
}

// The slot a recording goes to: the first recordable one with an entry, else the first recordable one not
// recorded yet; false when there is none.
bool pick_slot(const Reading& r, int* map, int* elevation)
{
    for (int pass = 0; pass < 2; pass++) {
        for (int m = 0; m < AUTOMAP_MAPS; m++) {
            for (int e = 0; e < AUTOMAP_ELEVATIONS; e++) {
                int32_t offset = r.offsets[m][e];
                if (YesWriteIndex(m, e) && (pass == 0 ? offset > 0 : offset == 0)) {
                    *map = m;
                    *elevation = e;
                    return true;
                }
            }
        }
    }
    return false;
}

void check_recording(const uint8_t* data, size_t size, const Reading& r)
{
    int map;
    int elevation;
    if (!pick_slot(r, &map, &elevation))
        return;
    map_data.index = map;
    map_elevation = elevation;
    if (automap_wrx_save() != 1)
        fail("a recording into a whole file failed");
    std::vector<uint8_t> out = test::read_file(automap_db_path());

    int32_t offset = r.offsets[map][elevation];
    size_t at = offset > 0 ? static_cast<size_t>(offset) : size;
    size_t old_end = offset > 0 ? at + 5 + static_cast<size_t>(be32(data + offset)) : size;
    if (out.size() < at + 5)
        fail("the recording is cut short");
    int32_t length = be32(out.data() + at);
    uint8_t kind = out[at + 4];
    if (length <= 0 || length > 10000 || out.size() < at + 5 + static_cast<size_t>(length))
        fail("the recorded entry does not fit");
    const uint8_t* body = out.data() + at + 5;
    std::vector<uint8_t> image = kind == 0 ? std::vector<uint8_t>(body, body + length) : reference_decode(body, static_cast<size_t>(length));
    if ((kind != 0 && kind != 1) || image.size() < 10000 || std::any_of(image.begin(), image.begin() + 10000, [](uint8_t c) { return c != 0; }))
        fail("the recorded entry is not the empty elevation");

    // The input again with that entry in place of the old one, the later offsets moved and the length set.
    std::vector<uint8_t> expected(data, data + at);
    expected.insert(expected.end(), out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at) + 5 + length);
    expected.insert(expected.end(), data + old_end, data + size);
    int32_t delta = static_cast<int32_t>(5 + length) - static_cast<int32_t>(old_end - at);
    put_be32(expected, 1, static_cast<int32_t>(expected.size()));
    for (int slot = 0; slot < 198; slot++) {
        int32_t value = r.offsets[slot / 3][slot % 3];
        if (slot == map * 3 + elevation)
            put_be32(expected, 5 + 4 * static_cast<size_t>(slot), static_cast<int32_t>(at));
        else if (offset > 0 && value > offset)
            put_be32(expected, 5 + 4 * static_cast<size_t>(slot), value + delta);
    }
    if (out != expected)
        fail("the recording changed more than its entry, the later offsets and the length");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    world = new test::ObjectWorld();
    if (!world->open())
        fail("the world did not open");
    dir = new test::ScratchDir();
    if (!automap_db_set_path(dir->join("patches").c_str()))
        fail("no database path");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reading r = read(data, size);
    AutomapHeader header;
    if ((automap_db_parse(data, size, &header) == 0) != r.parses)
        fail("the parse takes or refuses against the format's rules");
    if ((automap_db_check(data, size) == 0) != r.whole)
        fail("the whole-file check takes or refuses against the format's rules");
    if (!r.parses)
        return 0;
    if (header.version != 1 || static_cast<size_t>(header.dataSize) != size)
        fail("header");
    std::vector<unsigned char> image(AUTOMAP_IMAGE_SIZE);
    for (int map = 0; map < AUTOMAP_MAPS; map++) {
        for (int elevation = 0; elevation < AUTOMAP_ELEVATIONS; elevation++) {
            if (header.offsets[map][elevation] != r.offsets[map][elevation])
                fail("an index value differs from the file's");
            const std::vector<uint8_t>& own = r.images[map][elevation];
            int got = automap_db_image(data, size, &header, map, elevation, image.data());
            if ((got == 0) != !own.empty() || (got == 0 && own != std::vector<uint8_t>(image.begin(), image.end())))
                fail("an entry's image differs from the file's");
        }
    }
    if (!r.whole) {
        std::vector<uint8_t> before = test::read_file(automap_db_path());
        if (automap_db_install(data, size) == 0 || test::read_file(automap_db_path()) != before)
            fail("a file with an entry that does not unpack was installed");
        return 0;
    }

    if (automap_db_install(data, size) != 0 || test::read_file(automap_db_path()) != std::vector<uint8_t>(data, data + size))
        fail("the installed file differs from the input");
    std::vector<unsigned char> copy;
    if (automap_db_copy(&copy) != 0 || copy != std::vector<unsigned char>(data, data + size))
        fail("the slot's copy differs from the input");
    AutomapHeader* listed = nullptr;
    if (ReadAMList(&listed) != 0)
        fail("the installed file's header was refused");
    for (int map = 0; map < AUTOMAP_MAPS; map++) {
        for (int elevation = 0; elevation < AUTOMAP_ELEVATIONS; elevation++) {
            if (listed->offsets[map][elevation] != r.offsets[map][elevation])
                fail("an index value read from the file differs");
            const std::vector<uint8_t>& own = r.images[map][elevation];
            int got = AM_ReadEntry(map, elevation, image.data());
            if ((got == 0) != !own.empty() || (got == 0 && own != std::vector<uint8_t>(image.begin(), image.end())))
                fail("an entry read from the file differs");
        }
    }
    check_recording(data, size, r);
    return 0;
}
