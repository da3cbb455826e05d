// Modal message boxes and the two file pickers over any screen.
#pragma once

namespace drovane {

// Box flags.
constexpr int DIALOG_BOX_LARGE = 0x01;
constexpr int DIALOG_BOX_SMALL = 0x02;
constexpr int DIALOG_BOX_NO_HORIZONTAL_CENTERING = 0x04;
constexpr int DIALOG_BOX_NO_VERTICAL_CENTERING = 0x08;
constexpr int DIALOG_BOX_YES_NO = 0x10;
constexpr int DIALOG_BOX_0x20 = 0x20;  // no default first button

// Input codes of the boxes' buttons.
constexpr int DBOX_FIRST_BUTTON = 500;
constexpr int DBOX_SECOND_BUTTON = 501;
constexpr int DBOX_LIST_AREA = 502;
constexpr int DBOX_DOWN_RELEASED = 503;
constexpr int DBOX_DOWN_PRESSED = 504;
constexpr int DBOX_UP_RELEASED = 505;
constexpr int DBOX_UP_PRESSED = 506;

// The pickers' list: rows shown at once, and the size of a name in the out buffer.
constexpr int DBOX_LIST_ROWS = 12;
constexpr int DBOX_NAME_SIZE = 16;
// The longest name a picker takes or returns (without extension): the file lists hold 8.3 names, so a longer
// name could be saved but would never be offered for loading.
constexpr int DBOX_NAME_MAX = 8;

// Shows a box with a title and body lines at (x, y) of a 640 x 480 screen: 1 for the first button (or
// Enter, or Y in a yes/no box), 0 for the second (Escape, N), -1 when the box cannot be built. A quit
// request of the game loop ends the box with 0, so it never confirms anything by itself.
int dialog_out(const char* title, const char** body, int bodyLength, int x, int y, int titleColor,
               const char* a8, int bodyColor, int flags);

// Lets the player choose one of the names: 0 with the name copied into name (DBOX_NAME_SIZE bytes), 1
// when cancelled or nothing was chosen, -1 when the picker cannot be built. Only a plain name is returned:
// up to DBOX_NAME_MAX file-name characters, with an optional extension of up to 3; any other list entry
// cannot be chosen.
int file_dialog(const char* title, char** fileList, char* name, int fileListLength, int x, int y, int flags);
// Lets the player choose or type a name; name holds the initial name on entry. 0 with the name (at most
// DBOX_NAME_MAX file-name characters, no extension) written to name, 1 when cancelled or the name is empty,
// -1 when the picker cannot be built. Initial and listed names pass through the same filter as typed keys;
// such an offered name is replaced by the first key typed, and edited by erasing.
int save_file_dialog(const char* title, char** fileList, char* name, int fileListLength, int x, int y,
                     int flags);

// Whether the name is a plain file name a picker may hand back: 1 to DBOX_NAME_MAX file-name characters, then
// optionally a dot and 1 to 3 more when extension_allowed.
bool dbox_plain_name(const char* name, bool extension_allowed);

} // namespace drovane
