// Character editor.
#pragma once

namespace drovane {

struct DB_FILE;

// Unspent character points of the character screen.
extern int character_points;

// The editor's state at start-up and at every game reset.
void CharEditInit();
// Called whenever the player character is rebuilt.
void editor_reset();

// Saved-game section: the last level the editor granted (int32) and whether a perk is owed (byte); 0 or -1.
int editor_save(DB_FILE* stream);
int editor_load(DB_FILE* stream);

// The character editor, in creation mode or for a level-up; 0 when done, 1 when cancelled.
int editor_design(bool isCreationMode);

} // namespace drovane
