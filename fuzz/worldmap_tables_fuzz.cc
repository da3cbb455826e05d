// World map tables ("worldmap.dat"). The sea mask, nearly all of the file, holds nothing the reader checks, so
// the input is the file without it: the target puts a pattern of its own in the mask's place (at the end of an
// input too short to reach it), so that mutations land on the values the reader does check.
//
// The target reads the file on its own and knows what the reader refuses: a file not exactly the format's size,
// another magic, a terrain or encounter chance class above 3 or an encounter type above 15, a town row whose
// entrances (its slots before the first with x or y 0) number none or seven, an entrance whose button would
// leave the town map window or whose map is not a plain file name, music that is not a plain name without a
// dot, a special map that is not a plain file name, a terrain class with no random map or one that is not a
// plain file name. The reader must refuse exactly those files; the tables it gives otherwise hold every value
// this reading finds: the three section tables and the sea mask byte for byte, every town slot's x, y, code and
// map name (slots after a row's end too), the music, the special and the random maps. A file it takes, read
// from the game's folder, gives the same tables.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/worldmap_data.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

namespace {

// The layout, in file order.
constexpr size_t kMagicSize = 4;
constexpr size_t kSections = 30 * 28;
constexpr size_t kMaskSize = 133 * 1500;
constexpr size_t kNameSize = 16;
constexpr int kTowns = 15;
constexpr int kSlots = 7;
constexpr size_t kSlotSize = 2 + 2 + 2 + kNameSize;
constexpr int kMusic = 66;
constexpr int kSpecials = 6;
constexpr int kTerrains = 4;
constexpr int kRandomMaps = 3;
constexpr size_t kMaskAt = kMagicSize + 3 * kSections;
constexpr size_t kFileSize =
    kMaskAt + kMaskSize + kTowns * kSlots * kSlotSize + (kMusic + kSpecials + kTerrains * kRandomMaps) * kNameSize;

// An entrance's button: 164 x 25, its corner 57 left of and 6 above the hot spot, inside the 640 x 480 window.
constexpr int kButtonWidth = 164;
constexpr int kButtonHeight = 25;
constexpr int kButtonLeft = 57;
constexpr int kButtonUp = 6;
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr int kMostEntrances = 6;

struct Spot {
    int x = 0;
    int y = 0;
    int code = 0;
    std::string name;
};

struct Tables {
    bool ok = false;
    std::vector<uint8_t> terra;
    std::vector<uint8_t> chance;
    std::vector<uint8_t> ecount;
    const uint8_t* mask = nullptr; // in the file
    Spot spots[kTowns][kSlots];
    std::string music[kMusic];
    std::string special[kSpecials];
    std::string random[kTerrains][kRandomMaps];
};

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "worldmap_tables_fuzz: %s\n", what);
    std::abort();
}

// A name is its field's bytes up to the first NUL; a full field has none.
std::string name_at(const uint8_t* p)
{
    size_t length = 0;
    while (length < kNameSize && p[length] != 0) {
        length++;
    }
    return std::string(reinterpret_cast<const char*>(p), length);
}

int be16_at(const uint8_t* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] << 8 | p[1]));
}

// Letters, digits, '_' and '-', with dots where allowed but never first.
bool plain(const std::string& name, bool dots)
{
    if (name.empty() || name[0] == '.') {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
            || (dots && c == '.');
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool all_at_most(const std::vector<uint8_t>& bytes, int most)
{
    for (uint8_t b : bytes) {
        if (b > most) {
            return false;
        }
    }
    return true;
}

bool button_inside(const Spot& spot)
{
    int left = spot.x - kButtonLeft;
    int top = spot.y - kButtonUp;
    return left >= 0 && left + kButtonWidth <= kWindowWidth && top >= 0 && top + kButtonHeight <= kWindowHeight;
}

bool town_row_ok(const Spot* row)
{
    int entrances = 0;
    while (entrances < kSlots && row[entrances].x != 0 && row[entrances].y != 0) {
        if (!button_inside(row[entrances]) || !plain(row[entrances].name, true)) {
            return false;
        }
        entrances++;
    }
    return entrances >= 1 && entrances <= kMostEntrances;
}

Tables read_tables(const uint8_t* file, size_t size)
{
    Tables t;
    if (size != kFileSize || std::memcmp(file, "WMAP", kMagicSize) != 0) {
        return t;
    }
    const uint8_t* p = file + kMagicSize;
    for (std::vector<uint8_t>* table : {&t.terra, &t.chance, &t.ecount}) {
        table->assign(p, p + kSections);
        p += kSections;
    }
    t.mask = p;
    p += kMaskSize;
    for (auto& row : t.spots) {
        for (Spot& spot : row) {
            spot.x = be16_at(p);
            spot.y = be16_at(p + 2);
            spot.code = be16_at(p + 4);
            spot.name = name_at(p + 6);
            p += kSlotSize;
        }
    }
    for (std::string& name : t.music) {
        name = name_at(p);
        p += kNameSize;
    }
    for (std::string& name : t.special) {
        name = name_at(p);
        p += kNameSize;
    }
    for (auto& row : t.random) {
        for (std::string& name : row) {
            name = name_at(p);
            p += kNameSize;
        }
    }

    if (!all_at_most(t.terra, 3) || !all_at_most(t.chance, 3) || !all_at_most(t.ecount, 15)) {
        return t;
    }
    for (const auto& row : t.spots) {
        if (!town_row_ok(row)) {
            return t;
        }
    }
    for (const std::string& name : t.music) {
        if (!plain(name, false)) {
            return t;
        }
    }
    for (const std::string& name : t.special) {
        if (!plain(name, true)) {
            return t;
        }
    }
    for (const auto& row : t.random) {
        bool any = false;
        for (const std::string& name : row) {
            if (!name.empty()) {
                if (!plain(name, true)) {
                    return t;
                }
                any = true;
            }
        }
        if (!any) {
            return t;
        }
    }
    t.ok = true;
    return t;
}

// The engine's name field holds a terminated name equal to this reading's.
bool same_name(const char* field, const std::string& name)
{
    return std::memchr(field, '\0', WMAP_NAME_SIZE + 1) != nullptr && name == field;
}

void check_tables(const Tables& want, const WorldTables& got)
{
    if (std::memcmp(got.terra, want.terra.data(), kSections) != 0) {
        fail("terrain classes");
    }
    if (std::memcmp(got.chance, want.chance.data(), kSections) != 0) {
        fail("encounter chance classes");
    }
    if (std::memcmp(got.ecount, want.ecount.data(), kSections) != 0) {
        fail("encounter types");
    }
    if (std::memcmp(got.walkmask, want.mask, kMaskSize) != 0) {
        fail("sea mask");
    }
    for (int town = 0; town < kTowns; town++) {
        for (int slot = 0; slot < kSlots; slot++) {
            const Spot& w = want.spots[town][slot];
            const TownHotSpot& g = got.hotspots[town][slot];
            if (g.x != w.x || g.y != w.y || g.code != w.code) {
                fail("an entrance's position or code");
            }
            if (!same_name(g.name, w.name)) {
                fail("an entrance's map");
            }
        }
    }
    for (int i = 0; i < kMusic; i++) {
        if (!same_name(got.music[i], want.music[i])) {
            fail("music");
        }
    }
    for (int i = 0; i < kSpecials; i++) {
        if (!same_name(got.special[i], want.special[i])) {
            fail("a special map");
        }
    }
    for (int terrain = 0; terrain < kTerrains; terrain++) {
        for (int i = 0; i < kRandomMaps; i++) {
            if (!same_name(got.rand[terrain][i], want.random[terrain][i])) {
                fail("a random map");
            }
        }
    }
}

// The mask's stand-in: no byte equal to the one before it or to the one a row above.
std::vector<uint8_t> mask_pattern()
{
    std::vector<uint8_t> mask(kMaskSize);
    for (size_t i = 0; i < mask.size(); i++) {
        mask[i] = static_cast<uint8_t>(i * 37 + i / 133 * 11 + 5);
    }
    return mask;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Its folder made once; each input is then written in place.
    if (!test::fuzz_db_open() || !test::fuzz_write_input("data/worldmap.dat", nullptr, 0)) {
        fail("the database does not open");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> mask = mask_pattern();
    static const std::string path = test::fuzz_dir().join("data/worldmap.dat");
    // The file ends where its buffer ends, so that a read past its end is caught. The buffer is kept from input
    // to input: memory of this size is mapped afresh at every allocation, which costs more than all the rest.
    static std::unique_ptr<uint8_t[]> buffer;
    static size_t capacity = 0;
    const size_t fileSize = size + kMaskSize;
    if (capacity < fileSize) {
        capacity = fileSize;
        buffer = std::make_unique<uint8_t[]>(capacity);
    }
    uint8_t* file = buffer.get() + capacity - fileSize;
    size_t at = size < kMaskAt ? size : kMaskAt;
    std::copy(data, data + at, file);
    std::copy(mask.begin(), mask.end(), file + at);
    std::copy(data + at, data + size, file + at + kMaskSize);
    const Tables want = read_tables(file, fileSize);

    static WorldTables got;
    int rc = wmap_tables_read(file, fileSize, &got);
    if ((rc == 0) != want.ok) {
        fail(want.ok ? "a good file refused" : "a file the reader must refuse taken");
    }
    if (rc != 0) {
        return 0;
    }
    check_tables(want, got);

    // Taken from the game's folder, the file gives the same tables. The loader refuses only through the reader
    // above, and its two buffers of the file's size cost twenty times the rest of an input, so refused files
    // are not loaded again.
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(file, 1, fileSize, out) != fileSize || std::fclose(out) != 0) {
        fail("the input cannot be written");
    }
    wmap_tables_reset();
    if (wmap_tables_load() != 0 || wmap_tables() == nullptr) {
        fail("a good file refused from the folder");
    }
    check_tables(want, *wmap_tables());
    wmap_tables_reset();
    return 0;
}
