// Builds archive files in code: a directory of associative-array tables followed by member
// data stored, as one LZSS stream, or as blocks of 16384 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drovane::test {

enum class MemberForm {
    Stored,      // flags 0x20
    Lzss,        // flags 0x10
    LzssZero,    // flags 0: the older mark of one LZSS stream
    Blocks,      // flags 0x40, each block packed when that is shorter
    StoredBlocks,// flags 0x40, every block stored
    MixedBlocks, // flags 0x40, even blocks packed, odd blocks stored
};

// An LZSS stream of the bytes: the game's packer where it gains, literals otherwise.
std::vector<uint8_t> lzss_pack(const std::vector<uint8_t>& data);
// A stream of literals only (one flag byte per eight bytes).
std::vector<uint8_t> lzss_literals(const std::vector<uint8_t>& data);
// The blocks of a member of blocks: each a 2-byte big-endian header and its bytes.
std::vector<uint8_t> pack_blocks(const std::vector<uint8_t>& data, MemberForm form);

class ArchiveWriter {
public:
    // name: a backslash path such as "ART\\CRITTERS\\NAME.FRM"; a bare name goes to the root. A member added
    // again under a name (any case) takes the earlier one's place.
    void add(const std::string& name, const std::vector<uint8_t>& data, MemberForm form = MemberForm::Stored);
    void add(const std::string& name, const std::string& text, MemberForm form = MemberForm::Stored);
    // A member whose entry and data are given as they are, to forge damaged or hostile ones.
    void add_raw(const std::string& name, uint32_t flags, uint32_t length, const std::vector<uint8_t>& payload,
        uint32_t packed_length);
    // Directory and file names in the order of a tool that folds them to upper case: names holding one of
    // [ \\ ] ^ _ or a backtick then sort apart from the reader's own (lower-case) order.
    void fold_upper_order(bool on) { upper_order_ = on; }
    // Directory or file names equal but for case are written as two entries, as no sound archive holds them.
    void keep_case_twins(bool on) { case_twins_ = on; }
    // The whole archive file.
    std::vector<uint8_t> build() const;
    bool write(const std::string& path) const;

private:
    struct Member {
        std::string dir;
        std::string file;
        std::vector<uint8_t> data;
        MemberForm form;
        bool raw = false;
        uint32_t raw_flags = 0;
        uint32_t raw_length = 0;
        uint32_t raw_packed = 0;
    };
    std::vector<Member> members_;
    bool upper_order_ = false;
    bool case_twins_ = false;
};

// Bytes of a string.
std::vector<uint8_t> bytes_of(const std::string& text);
// Deterministic pseudo-random bytes.
std::vector<uint8_t> random_bytes(size_t size, uint32_t seed);
// Text-like bytes: words from a small vocabulary, as screens and scripts hold.
std::vector<uint8_t> text_bytes(size_t size, uint32_t seed);

} // namespace drovane::test
