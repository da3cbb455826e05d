// "wristal.msg" of the sample set: the wrist computer's texts, the sample's locations and quests, the movies'
// titles, and one data disk long enough for two pages.
#pragma once

#include <string>

namespace drovane::test {

// Lines of the sample data disk's text before its end marker (a paragraph break counts as one).
constexpr int WRISTAL_SAMPLE_DISK_LINES = 40;

// Line number (from 1) of the sample data disk's text: "**END-PAR**" for the paragraph break; null past the end.
const char* wristal_sample_disk_line(int number);

std::string wristal_sample_messages();

} // namespace drovane::test
