// The fuzz targets' own reading of a configuration file's line, shared by the targets whose inputs are such files.
#pragma once

#include <string>

namespace drovane::fuzz {

// A line ends at its first NUL, and a ';' starts a comment.
inline std::string config_line_content(const std::string& line)
{
    std::string content = line.substr(0, line.find('\0'));
    return content.substr(0, content.find(';'));
}

// Names and values lose space, tab, line feed, vertical tab, form feed and carriage return at both ends.
inline std::string config_trimmed(const std::string& text)
{
    const char* space = " \t\n\v\f\r";
    size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

} // namespace drovane::fuzz
