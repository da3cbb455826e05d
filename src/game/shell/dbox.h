// Modal message boxes over any screen.
#pragma once

namespace drovane {

// Box flags.
constexpr int DIALOG_BOX_YES_NO = 0x10;

// Shows a box with a title and body lines at (x, y): 1 for yes (or done), 0 for no, -1 when the box
// cannot be shown.
int dialog_out(const char* title, const char** body, int bodyLength, int x, int y, int titleColor,
               const char* a8, int bodyColor, int flags);

} // namespace drovane
