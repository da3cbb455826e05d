// Configuration-file writer for tests and fuzz seeds.
#include "support/config_writer.h"

namespace drovane::test {

std::string config_text(const std::vector<ConfigSection>& sections)
{
    std::string text;
    for (const ConfigSection& section : sections) {
        text += "[" + section.first + "]\n";
        for (const auto& [key, value] : section.second) {
            text += key + "=" + value + "\n";
        }
        text += "\n";
    }
    return text;
}

} // namespace drovane::test
