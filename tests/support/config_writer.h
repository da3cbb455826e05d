// Builds configuration-file text: "[section]" headers and "key=value" lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace drovane::test {

using ConfigSection = std::pair<std::string, std::vector<std::pair<std::string, std::string>>>;

// The text a save would write for these sections (in the given order).
std::string config_text(const std::vector<ConfigSection>& sections);

} // namespace drovane::test
