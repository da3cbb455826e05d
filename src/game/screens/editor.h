// Character editor.
#pragma once

namespace drovane {

// Unspent character points of the character screen.
extern int character_points;

// The editor's state at start-up and at every game reset.
void CharEditInit();
// Called whenever the player character is rebuilt.
void editor_reset();

// The character editor, in creation mode or for a level-up; 0 when done, 1 when cancelled.
int editor_design(bool isCreationMode);

} // namespace drovane
