// Lip-sync files: the target reads the input's big-endian words on its own (the version; then version 1's
// 360-byte record or version 2's 44-byte header; any other version reads on with the counts the record already
// held) and the phonemes and markers after them. It knows what the reader must refuse: fewer than four bytes, a
// header cut short, a negative count, or more phonemes, or markers of eight bytes, than the rest of the file
// holds. A read it takes must leave every field of the record the header gives as the input holds it, every
// other field as it was, and arrays of the counts holding the input's phonemes and markers; a refused one
// leaves no arrays.
//
// Each input is read twice. Before each read every field the header gives is set apart from the input's value,
// so one the reader reads but does not keep shows. The first read starts from no counts, the second from the
// counts the input's last two bytes give, so an unknown version reads on with counts the fuzzer steers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/sound/lips.h"

using namespace drovane;

namespace {

// The record's whole-number fields, in the target's own order.
enum Field {
    VERSION,
    WORD1,
    FLAGS,
    WORD4,
    LENGTH,
    START_OFFSET,
    PHONEME_COUNT,
    WORD10,
    MARKER_COUNT,
    SPACING,
    WORD14, // to WORD14 + 5
    FIELD_COUNT = WORD14 + 6,
};

// Name (8), three extensions (4 each) and the path (260): one run of bytes in both versions' headers.
constexpr size_t kTextSize = 8 + 3 * 4 + 260;

struct Record {
    int32_t fields[FIELD_COUNT];
    uint8_t text[kTextSize];
};

struct Place {
    Field field;
    size_t at;
};

// Version 1 keeps the record as it stood in memory: the words at 12, 20, 24 and 48 were pointers and are
// passed over.
constexpr Place kVersion1[] = {
    {VERSION, 0}, {WORD1, 4}, {FLAGS, 8}, {WORD4, 16}, {LENGTH, 28}, {START_OFFSET, 32}, {PHONEME_COUNT, 36},
    {WORD10, 40}, {MARKER_COUNT, 44}, {SPACING, 52}, {Field(WORD14), 56}, {Field(WORD14 + 1), 60},
    {Field(WORD14 + 2), 64}, {Field(WORD14 + 3), 68}, {Field(WORD14 + 4), 72}, {Field(WORD14 + 5), 76},
};
constexpr size_t kVersion1Text = 80;
constexpr size_t kVersion1End = kVersion1Text + kTextSize;
// Version 2 gives the name and the first extension only.
constexpr Place kVersion2[] = {
    {VERSION, 0}, {WORD1, 4}, {FLAGS, 8}, {WORD4, 12}, {LENGTH, 16}, {PHONEME_COUNT, 20}, {WORD10, 24},
    {MARKER_COUNT, 28},
};
constexpr size_t kVersion2Text = 32;
constexpr size_t kVersion2TextSize = 12;
constexpr size_t kVersion2End = kVersion2Text + kVersion2TextSize;
constexpr Place kOther[] = {{VERSION, 0}};
constexpr size_t kOtherEnd = 4;

static_assert(sizeof(LipSyncFile::name) + sizeof(LipSyncFile::ext1) + sizeof(LipSyncFile::ext2)
                  + sizeof(LipSyncFile::ext3) + sizeof(LipSyncFile::path)
              == kTextSize);

int32_t be32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16
                                | static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]));
}

int32_t* field_of(LipSyncFile& lip, int field)
{
    int32_t* fields[FIELD_COUNT] = {&lip.version, &lip.word1, &lip.flags, &lip.word4, &lip.length,
        &lip.startOffset, &lip.phonemeCount, &lip.word10, &lip.markerCount, &lip.spacing, &lip.words14to19[0],
        &lip.words14to19[1], &lip.words14to19[2], &lip.words14to19[3], &lip.words14to19[4], &lip.words14to19[5]};
    return fields[field];
}

// The record's text fields in file order.
struct TextPart {
    char* at;
    size_t size;
};

void text_parts(LipSyncFile& lip, TextPart* parts)
{
    parts[0] = {lip.name, sizeof(lip.name)};
    parts[1] = {lip.ext1, sizeof(lip.ext1)};
    parts[2] = {lip.ext2, sizeof(lip.ext2)};
    parts[3] = {lip.ext3, sizeof(lip.ext3)};
    parts[4] = {lip.path, sizeof(lip.path)};
}

Record record_of(LipSyncFile& lip)
{
    Record r;
    for (int f = 0; f < FIELD_COUNT; f++)
        r.fields[f] = *field_of(lip, f);
    TextPart parts[5];
    text_parts(lip, parts);
    size_t at = 0;
    for (const TextPart& part : parts) {
        std::memcpy(r.text + at, part.at, part.size);
        at += part.size;
    }
    return r;
}

void set_record(LipSyncFile& lip, const Record& r)
{
    for (int f = 0; f < FIELD_COUNT; f++)
        *field_of(lip, f) = r.fields[f];
    TextPart parts[5];
    text_parts(lip, parts);
    size_t at = 0;
    for (const TextPart& part : parts) {
        std::memcpy(part.at, r.text + at, part.size);
        at += part.size;
    }
}

// Where the input's version puts its header's fields, and where the header ends.
struct Header {
    const Place* places;
    size_t placeCount;
    size_t textAt;
    size_t textSize;
    size_t end;
};

Header header_of(const uint8_t* data, size_t size)
{
    int32_t version = size >= 4 ? be32(data) : 0;
    if (version == 1)
        return {kVersion1, sizeof(kVersion1) / sizeof(Place), kVersion1Text, kTextSize, kVersion1End};
    if (version == 2)
        return {kVersion2, sizeof(kVersion2) / sizeof(Place), kVersion2Text, kVersion2TextSize, kVersion2End};
    return {kOther, 1, 0, 0, kOtherEnd};
}

// The record a read gives: the header's fields over `base`, whose counts an unknown version reads on with.
Record over(const Record& base, const Header& h, const uint8_t* data)
{
    Record r = base;
    for (size_t i = 0; i < h.placeCount; i++)
        r.fields[h.places[i].field] = be32(data + h.places[i].at);
    std::memcpy(r.text, data + h.textAt, h.textSize);
    return r;
}

// A record differing from what the header gives in every field it gives; the rest keep `base`'s values.
Record apart(const Record& base, const Header& h, const uint8_t* data)
{
    Record r = over(base, h, data);
    for (size_t i = 0; i < h.placeCount; i++)
        r.fields[h.places[i].field] ^= 1;
    for (size_t i = 0; i < h.textSize; i++)
        r.text[i] ^= 0xFF;
    return r;
}

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "lips_fuzz: %s\n", what);
        __builtin_trap();
    }
}

// One read over a record that differs from the header; `counts` are those an unknown version reads on with.
void read_once(const uint8_t* data, size_t size, int32_t phonemes, int32_t markers)
{
    const Header h = header_of(data, size);
    const bool headerWhole = size >= h.end;

    // Fields no header gives hold a pattern of their own, so a read that touches them shows.
    Record base;
    for (int f = 0; f < FIELD_COUNT; f++)
        base.fields[f] = 0x5A000000 + f;
    for (size_t i = 0; i < kTextSize; i++)
        base.text[i] = static_cast<uint8_t>('a' + i % 26);
    base.fields[PHONEME_COUNT] = phonemes;
    base.fields[MARKER_COUNT] = markers;
    set_record(lip_info, headerWhole ? apart(base, h, data) : base);
    lip_info.sound = nullptr;
    lip_info.extraBlock = nullptr;

    bool mustTake = false;
    Record expected{};
    size_t left = 0;
    if (headerWhole) {
        expected = over(base, h, data);
        left = size - h.end;
        int64_t pc = expected.fields[PHONEME_COUNT];
        int64_t mc = expected.fields[MARKER_COUNT];
        mustTake = pc >= 0 && mc >= 0 && pc <= static_cast<int64_t>(left)
            && mc <= (static_cast<int64_t>(left) - pc) / 8;
    }

    const bool taken = lips_read_bytes(data, size) == 0;
    check(taken == mustTake, taken ? "a file breaking a rule was taken" : "a good file was refused");
    if (!taken) {
        check(lip_info.phonemes == nullptr && lip_info.markers == nullptr, "a refused file left arrays");
        return;
    }
    Record got = record_of(lip_info);
    for (int f = 0; f < FIELD_COUNT; f++)
        check(got.fields[f] == expected.fields[f], "a field of the record is not the header's or the one before");
    check(std::memcmp(got.text, expected.text, kTextSize) == 0, "a text field is not the header's or the one before");
    check(lip_info.sound == nullptr && lip_info.extraBlock == nullptr, "a pointer was read from the file");
    check(lip_info.phonemes != nullptr && lip_info.markers != nullptr, "a taken file has no arrays");
    const uint8_t* p = data + h.end;
    for (int32_t i = 0; i < expected.fields[PHONEME_COUNT]; i++)
        check(lip_info.phonemes[i] == *p++, "a phoneme is not the file's");
    for (int32_t i = 0; i < expected.fields[MARKER_COUNT]; i++, p += 8) {
        check(lip_info.markers[i].type == be32(p), "a marker's type is not the file's");
        check(lip_info.markers[i].position == be32(p + 4), "a marker's position is not the file's");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    read_once(data, size, 0, 0);
    // The second read starts with any arrays the first one left.
    read_once(data, size, size >= 2 ? data[size - 2] : 0, size >= 1 ? data[size - 1] % 16 : 0);
    lips_free_speech();
    return 0;
}
