// Writer of lip-sync files (".LIP"), in both versions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace drovane::test {

struct LipMarker {
    int type;
    int position;
};

struct LipFile {
    int version = 2;
    int word1 = 0;
    int flags = 0;
    int word4 = 0;
    int length = 0;
    int word10 = 0;
    std::string name = "TEST";
    // Fields version 1 alone keeps: its record as it stood in memory, with the words that held pointers
    // (sound, extra block, phonemes, markers) and the extensions and path after the name.
    int startOffset = 0;
    int spacing = 0;
    std::array<int, 6> words{};
    std::array<int, 4> pointers{};
    std::string ext1 = "ACM";
    std::string ext2 = "TXT";
    std::string ext3 = "LIP";
    std::string path;
    std::vector<uint8_t> phonemes;
    std::vector<LipMarker> markers;
    // Counts written in the header; kLipRealCount writes the real sizes.
    static constexpr int kLipRealCount = INT32_MIN;
    int phonemeCount = kLipRealCount;
    int markerCount = kLipRealCount;
};

// Version 2: the 44-byte header; version 1: the whole 360-byte record. Then phonemes and markers.
std::vector<uint8_t> lip_bytes(const LipFile& file);

} // namespace drovane::test
