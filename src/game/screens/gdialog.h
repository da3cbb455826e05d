// The dialogue screen: conversations with talking heads.
#pragma once

namespace drovane {

struct Object;

// True while a conversation runs.
bool dialog_active();
// Starts a conversation with the object; 0 or -1.
int gdialog_enter(Object* target, int flags);
// True while the screen shows an animated talking head (art type 8).
bool gdialog_shows_talking_head();
// Hands a speech file name to the head's speech player.
void gdialog_setup_speech(const char* audioFileName);

// Enters the requested dialogue from the game loop (game state 5): runs it in state 4, then asks for 2.
void dialogue_system_enter();

} // namespace drovane
