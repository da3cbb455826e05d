// The header of a saved game's "SAVE.DAT" as the slot list reads it: signature, versions, names, dates, map
// and the thumbnail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drovane::test {

struct SaveHeaderSpec {
    std::string signature = "DROVANE SAVE FILE";
    std::string character = "Tester";
    std::string description = "Near the door";
    int real_day = 16;
    int real_month = 12;
    int real_year = 2026;
    int real_time = 2010;
    int game_month = 7;
    int game_day = 5;
    int game_year = 2161;
    int32_t game_time = 302400;
    int elevation = 0;
    int map = 0;
    std::string map_name = "S13ENT.sav";
    // Every pixel of the 224 x 133 picture.
    uint8_t thumbnail = 0;
};

// The 30051 bytes of the header; texts longer than their fields are cut, shorter ones padded with zeros.
std::vector<uint8_t> save_header_bytes(const SaveHeaderSpec& spec);

} // namespace drovane::test
