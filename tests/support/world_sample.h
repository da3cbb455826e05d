// The world model's files of a small sample world: the eleven art lists, a few frames, the six
// prototype lists, some prototypes and the prototype messages, as archive members.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drovane::test {

struct WorldSampleFile {
    bool critter;       // a member of the critter archive, else of the master archive
    std::string path;   // backslash-separated member name
    std::vector<uint8_t> bytes;
};

// Message files go under "text\<language>\game\".
std::vector<WorldSampleFile> world_sample_files(const std::string& language = "english");

} // namespace drovane::test
