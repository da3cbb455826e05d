// Builds message-file text: "{number}{audio}{text}" entries, and the patch tree the loader reads them from.
#pragma once

#include <string>
#include <vector>

namespace drovane::test {

struct MessageEntry {
    std::string num;
    std::string audio;
    std::string text;
};

// One entry a line, each preceded by a comment line as real files have.
std::string message_text(const std::vector<MessageEntry>& entries);
// Writes the file at <root>/text/<language>/<name> ('/' separated name); false on failure.
bool write_message_file(const std::string& root, const std::string& language, const std::string& name,
    const std::string& contents);

} // namespace drovane::test
