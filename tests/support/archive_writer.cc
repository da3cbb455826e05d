/*
 * Builds archive images in memory. The add calls only collect members, split into directory, file
 * name and bytes; packing and layout wait until build(), which leaves the members as they are and
 * can run again after more are added. build() sorts the members into nested maps ordered by
 * NoCase, packs each payload, works out the size of the directory and from it the payload offsets,
 * then writes directory and payloads in that same map order. The remaining functions make LZSS
 * streams, block sequences and repeatable test data.
 */
#include "support/archive_writer.h"

#include "compat.h"
#include "game/screens/lzs.h"
#include "support/bytes.h"
#include "support/scratch.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace drovane::test {

namespace {

// The reader's order, or the order of a tool that folds names to upper case before comparing.
// With twins, names equal but for case stay apart (in byte order), as in a damaged archive.
struct NoCase {
    // The two orders differ for characters between the upper-case and lower-case letters: '_'
    // (0x5F) comes before 'x' (0x78) but after 'X' (0x58), so "A_B" sorts before "AXB" in the
    // reader's order and after it when this is set.
    bool upper = false;
    bool twins = false;
    bool operator()(const std::string& a, const std::string& b) const
    {
        bool before;
        if (!upper) {
            int c = compat_stricmp(a.c_str(), b.c_str());
            if (c != 0 || !twins)
                return c < 0;
            before = false;
        } else {
            auto fold = [](char x, char y) {
                return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
            };
            before = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), fold);
            // The second comparison, with the names swapped, tells "greater" from "equal". Without
            // it a greater name would fall through to the byte comparison, and the map could see
            // both a < b and b < a.
            if (before || !twins || std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), fold))
                return before;
        }
        // Reached only with twins on and for names equal but for case. When twins is off such
        // names count as the same key, so they share one entry.
        return a < b;
    }
};

uint32_t flags_of(MemberForm form)
{
    switch (form) {
    case MemberForm::Stored:
        return 0x20;
    case MemberForm::Lzss:
        return 0x10;
    case MemberForm::LzssZero:
        return 0;
    default:
        return 0x40;
    }
}

} // namespace

// Each group of up to eight bytes follows a flag byte with every bit set, one bit per literal. The
// last group may be short but still gets a full 0xFF: 10 bytes become 1 + 8 + 1 + 2 = 12.
std::vector<uint8_t> lzss_literals(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < data.size(); i += 8) {
        out.push_back(0xFF);
        for (size_t k = i; k < i + 8 && k < data.size(); k++)
            out.push_back(data[k]);
    }
    return out;
}

std::vector<uint8_t> lzss_pack(const std::vector<uint8_t>& data)
{
    // Gives the packer one byte more than the input to write in. A negative result means it
    // produced no usable stream, and the literal form is used instead.
    std::vector<uint8_t> out(data.size() + 1);
    int n = CompLZS(data.data(), out.data(), static_cast<int>(data.size()));
    if (n < 0)
        return lzss_literals(data);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::vector<uint8_t> pack_blocks(const std::vector<uint8_t>& data, MemberForm form)
{
    std::vector<uint8_t> out;
    size_t index = 0;
    // Cuts the data every 16384 bytes, so 40000 bytes give blocks of 16384, 16384 and 7232. Empty
    // data gives no blocks at all.
    for (size_t at = 0; at < data.size(); at += 16384, index++) {
        std::vector<uint8_t> chunk(data.begin() + static_cast<long>(at),
            data.begin() + static_cast<long>(std::min(data.size(), at + 16384)));
        bool pack = form == MemberForm::Blocks || (form == MemberForm::MixedBlocks && index % 2 == 0);
        std::vector<uint8_t> packed;
        if (pack) {
            packed = lzss_pack(chunk);
            // A packed size must stay below 0x8000, because that bit of the header marks a stored
            // block. Blocks also stores a chunk that packing does not shorten, whereas MixedBlocks
            // keeps it packed, so that its even blocks hold a packed stream even for data that
            // does not compress.
            if (packed.size() >= 0x8000 || (form == MemberForm::Blocks && packed.size() >= chunk.size()))
                pack = false;
        }
        // A full stored block has the header 0x8000 | 0x4000 = 0xC000, written high byte first as
        // C0 00.
        unsigned int header = pack ? static_cast<unsigned int>(packed.size())
                                   : 0x8000 | static_cast<unsigned int>(chunk.size());
        out.push_back(static_cast<uint8_t>(header >> 8));
        out.push_back(static_cast<uint8_t>(header));
        const std::vector<uint8_t>& body = pack ? packed : chunk;
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

void ArchiveWriter::add(const std::string& name, const std::vector<uint8_t>& data, MemberForm form)
{
    // Only the last backslash splits the name, so the directory keeps its inner ones as a single
    // name: "ART\CRITTERS\NAME.FRM" goes to directory "ART\CRITTERS". Forward slashes are not
    // separators here.
    size_t split = name.rfind('\\');
    Member m;
    m.dir = split == std::string::npos ? "." : name.substr(0, split);
    m.file = split == std::string::npos ? name : name.substr(split + 1);
    m.data = data;
    m.form = form;
    members_.push_back(std::move(m));
}

void ArchiveWriter::add_raw(const std::string& name, uint32_t flags, uint32_t length,
    const std::vector<uint8_t>& payload, uint32_t packed_length)
{
    // Goes through add for the splitting of the name, then marks the member just appended as raw,
    // which makes build() copy its bytes and entry words unchanged.
    add(name, payload, MemberForm::Stored);
    Member& m = members_.back();
    m.raw = true;
    m.raw_flags = flags;
    m.raw_length = length;
    m.raw_packed = packed_length;
}

void ArchiveWriter::add(const std::string& name, const std::string& text, MemberForm form)
{
    add(name, bytes_of(text), form);
}

std::vector<uint8_t> ArchiveWriter::build() const
{
    // Directory name -> file name -> member index; the root "." sorts first.
    using Files = std::map<std::string, size_t, NoCase>;
    // The comparator carries run-time settings, so every inner map has to be given it explicitly.
    // Creating a directory with dirs[name] would make a Files map with both settings off.
    std::map<std::string, Files, NoCase> dirs(NoCase{upper_order_, case_twins_});
    // The root is entered even when no member lies in it, so an archive with no members still has
    // one directory.
    dirs.emplace(".", Files(NoCase{upper_order_, case_twins_}));
    std::vector<std::vector<uint8_t>> payloads(members_.size());
    for (size_t i = 0; i < members_.size(); i++) {
        auto dir = dirs.emplace(members_[i].dir, Files(NoCase{upper_order_, case_twins_})).first;
        // A later member under the same key replaces the index but not the key, so the spelling of
        // the name stays that of the first one added. The replaced member's payload is still made,
        // yet never written, since output follows the maps.
        dir->second[members_[i].file] = i;
        const Member& m = members_[i];
        if (m.raw) {
            payloads[i] = m.data;
            continue;
        }
        switch (m.form) {
        case MemberForm::Stored:
            payloads[i] = m.data;
            break;
        case MemberForm::Lzss:
        case MemberForm::LzssZero:
            payloads[i] = lzss_pack(m.data);
            break;
        default:
            payloads[i] = pack_blocks(m.data, m.form);
            break;
        }
    }

    // Counts the bytes before the first payload: 16 for the header, then for each directory its
    // length byte, name and 16-byte table header, and for each file its length byte, name and four
    // words. A lone "A.TXT" in the root gives 16 + 18 + 22 = 56. Any change to what is written
    // below must be matched here, or every offset shifts.
    size_t dir_size = 16;
    for (const auto& [dir, files] : dirs) {
        dir_size += 1 + dir.size() + 16;
        for (const auto& [file, index] : files)
            dir_size += 1 + file.size() + 16;
    }

    std::vector<uint8_t> out;
    put_be32(out, static_cast<uint32_t>(dirs.size()));
    put_be32(out, static_cast<uint32_t>(dirs.size()));
    put_be32(out, 0);
    put_be32(out, 0);
    for (const auto& [dir, files] : dirs) {
        // Names are preceded by a single length byte, so directory and file names must not exceed
        // 255 bytes.
        out.push_back(static_cast<uint8_t>(dir.size()));
        out.insert(out.end(), dir.begin(), dir.end());
    }
    // Indexed by member, not by output order, so the table loop below can look up each offset
    // through the same index.
    std::vector<uint32_t> offsets(members_.size());
    uint32_t offset = static_cast<uint32_t>(dir_size);
    for (const auto& [dir, files] : dirs) {
        for (const auto& [file, index] : files) {
            offsets[index] = offset;
            offset += static_cast<uint32_t>(payloads[index].size());
        }
    }
    for (const auto& [dir, files] : dirs) {
        put_be32(out, static_cast<uint32_t>(files.size()));
        put_be32(out, static_cast<uint32_t>(files.size()));
        put_be32(out, 16);
        put_be32(out, 0);
        for (const auto& [file, index] : files) {
            out.push_back(static_cast<uint8_t>(file.size()));
            out.insert(out.end(), file.begin(), file.end());
            const Member& m = members_[index];
            put_be32(out, m.raw ? m.raw_flags : flags_of(m.form));
            put_be32(out, offsets[index]);
            put_be32(out, m.raw ? m.raw_length : static_cast<uint32_t>(m.data.size()));
            put_be32(out, m.raw ? m.raw_packed : static_cast<uint32_t>(payloads[index].size()));
        }
    }
    // Has to walk the maps exactly as the offset loop did, since the offsets were summed up in
    // that order.
    for (const auto& [dir, files] : dirs) {
        for (const auto& [file, index] : files)
            out.insert(out.end(), payloads[index].begin(), payloads[index].end());
    }
    return out;
}

bool ArchiveWriter::write(const std::string& path) const
{
    return write_file(path, build());
}

std::vector<uint8_t> bytes_of(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> random_bytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> out(size);
    // A xorshift state of zero would stay zero for good; adding 1 keeps seed 0 from starting
    // there.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x >> 24);
    }
    return out;
}

std::vector<uint8_t> text_bytes(size_t size, uint32_t seed)
{
    static const char* const words[] = { "the", "river", "stone", "market", "lantern", "north", "road", "is",
        "long", "and", "you", "feel", "tired", "caravan", "leaves", "at", "dawn", "merchant", "sells", "bread",
        "\n", "guard", "says", "move", "along", "traveller", "." };
    std::vector<uint8_t> out;
    out.reserve(size);
    uint32_t x = seed * 2654435761u + 7;
    while (out.size() < size) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const char* w = words[x % (sizeof(words) / sizeof(words[0]))];
        // Both this loop and the space after it stop at the requested size, so the last word may
        // be cut short but the length is exact.
        for (const char* c = w; *c != '\0' && out.size() < size; c++)
            out.push_back(static_cast<uint8_t>(*c));
        if (out.size() < size)
            out.push_back(' ');
    }
    return out;
}

} // namespace drovane::test
