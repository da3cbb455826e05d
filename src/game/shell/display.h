// The message monitor of the interface bar.
#pragma once

namespace drovane {

// Adds a line of text to the message monitor.
void display_print(const char* text);

} // namespace drovane
