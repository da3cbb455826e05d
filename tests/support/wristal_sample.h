// "wristal.msg" of the sample set: the wrist computer's texts, the sample's locations and quests, and one
// data disk long enough for two pages.
#pragma once

#include <string>

namespace drovane::test {

// Lines of the sample data disk's text before its end marker (a paragraph break counts as one).
constexpr int WRISTAL_SAMPLE_DISK_LINES = 40;

std::string wristal_sample_messages();

} // namespace drovane::test
