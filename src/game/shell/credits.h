// The credits and quotes screen.
#pragma once

namespace drovane {

// Scrolls the text file of "text\\<language>\\" until its end or a key; quotes pick one at random.
void credits(const char* fileName, int backgroundFid, bool useReversedStyle);

} // namespace drovane
