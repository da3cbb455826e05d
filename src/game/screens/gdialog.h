// The dialogue screen: conversations with talking heads.
#pragma once

#include "game/world/object.h"

namespace drovane {

struct Object;
struct Program;

// The screen's start, reset and exit: nothing to start; the reset and the exit stop a talking head's speech. 0.
int gdialog_init();
int gdialog_reset();
int gdialog_exit();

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

// The object being talked to, none for none; set by the script opcodes and by the entry from the game. Held by
// handle: any script the dialogue runs may destroy it.
extern ObjectHandle dialog_target;
// The object talked to now; null for none, and for one destroyed (or being destroyed) since it was named.
Object* gdialog_target();
// Art identifier of the talking head (type 8), -1 for none.
extern int dialogue_head;

// ---- the node a talk procedure builds: one reply, its options, then the loop that waits for a choice ----

// Empties the node; 0.
int gDialogStart();
// The critter's reply: message number of a script message list, or a literal text (list ignored); 0.
int gDialogReply(Program* program, int list, int number);
int gDialogReplyStr(Program* program, int list, const char* text);
// Options without a procedure (the name is not used) and with one (an index of the node program's procedure
// table); 0, or -1 when the node holds 30 options already.
int gDialogOption(int list, int number, const char* procedureName, int reaction);
int gDialogOptionStr(int list, const char* text, const char* procedureName, int reaction);
int gDialogOptionProc(int list, int number, int procedure, int reaction);
int gDialogOptionProcStr(int list, const char* text, int procedure, int reaction);
// Runs the dialogue loop for the node until the player has chosen.
int gDialogGo();
// Shows the reply with the single continue option.
int gDialogSayMessage();
// Opens and closes the dialogue screen; 0 or -1.
int scr_dialogue_init(int head, int mood);
int scr_dialogue_exit();
// Selects the head's background picture (-1 keeps the current one); the index.
int gdialog_set_background(int index);
// The price modifier of the next barter screen.
void gdialogSetBarterMod(int modifier);
// Switches the running conversation to the barter screen; -1 when it cannot.
int gdActivateBarter(int modifier);
// Stop and restart the talking head's background work around a movie.
void gDialogDisableBK();
void gDialogEnableBK();
// The talking head reacts to the player's words: -1 good, 0 neutral, 1 bad.
void talk_to_critter_reacts(int reaction);
// The barter screen asks the conversation to return to talk.
void barter_end_to_talk_to();

// Test seam for the script opcodes: while a hook is set, each operation of the list above hands its arguments
// to it (unused fields 0 or null) and gives the hook's result in place of the screen; null restores the screen.
struct GdialogCall {
    const char* operation;
    Program* program;
    int list;
    int number;
    const char* text;
    int procedure;
    int reaction;
};
using GdialogCallHook = int (*)(const GdialogCall& call);
void gdialog_set_call_hook(GdialogCallHook hook);

} // namespace drovane
