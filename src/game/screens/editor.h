// Character editor: creating a character before a new game, and spending the rewards of a level-up.
#pragma once

namespace drovane {

struct DB_FILE;

// Unspent character points of creation mode; written by the editor, the options window and the resets.
extern int character_points;

// The editor's state at start-up and at every game reset.
void CharEditInit();
// Called whenever the player character is rebuilt.
void editor_reset();

// The character editor, in creation mode or for a level-up; 0 when done, 1 when cancelled, -1 when the
// screen cannot be built.
int editor_design(bool isCreationMode);

// Saved-game section of the editor: last_level as a big-endian int32, then free_perk as one byte
// (EDITOR_SAVE_SIZE bytes). 0, or -1 as soon as a write or read fails; a failed or refused load leaves the
// editor's state as it was.
constexpr int EDITOR_SAVE_SIZE = 5;
int editor_save(DB_FILE* stream);
int editor_load(DB_FILE* stream);

// Test seam: message boxes of the editor go to box instead of the screen, and answer its result.
struct EditorTestHooks {
    int (*box)(const char* title, const char** lines, int count, int flags);
};
void editor_set_test_hooks(const EditorTestHooks* hooks);

} // namespace drovane
