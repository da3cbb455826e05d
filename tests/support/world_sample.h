// The world model's files of a small sample world: the eleven art lists, a few frames, the six
// prototype lists, some prototypes and the prototype messages, as archive members.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/message_writer.h"

namespace drovane::test {

struct WorldSampleFile {
    bool critter;       // a member of the critter archive, else of the master archive
    std::string path;   // backslash-separated member name
    std::vector<uint8_t> bytes;
};

// The sword (pid 1): a melee weapon drawn in a critter's hands with this weapon code.
constexpr int WORLD_SWORD_WEAPON_CODE = 1;
// Item prototypes beyond the sword (1) and the chest (2): a pistol (calibre 1, magazine 12) and its
// bullets (packs of 20), a vest (armour class 8), a tonic (heals WORLD_TONIC_HEALS hit points), money, a flare not
// yet lit (the number the rules light when it is used) and a lit flare (light 8 at half intensity).
constexpr int WORLD_PISTOL_PID = 0x0000003;
constexpr int WORLD_BULLETS_PID = 0x0000004;
constexpr int WORLD_VEST_PID = 0x0000005;
constexpr int WORLD_TONIC_PID = 0x0000006;
constexpr int WORLD_TONIC_HEALS = 5;
constexpr int WORLD_MONEY_PID = 0x0000029;
constexpr int WORLD_UNLIT_FLARE_PID = 0x000004F;
constexpr int WORLD_FLARE_PID = 0x00000CD;
// The experience the raider's kill gives.
constexpr int WORLD_RAIDER_EXPERIENCE = 3000;

// The texts of the sample's "proto.msg" beyond its name tables: what looking, examining, using and reading
// print, and the dialogue's stock lines.
std::vector<MessageEntry> world_sample_proto_texts();

// Message files go under "text\<language>\game\".
std::vector<WorldSampleFile> world_sample_files(const std::string& language = "english");

} // namespace drovane::test
