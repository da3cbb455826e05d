// Script dialogue state: a stack of at most four dialogues opened by the say opcodes, with their title, option
// and reply window settings, scroll-button images, media flags and the exit point of the last closed one. There
// is no display of its own: showing a dialogue or a message reports failure.
#pragma once

#include "int/intrpret.h"

namespace drovane {

using DialogWinDrawCallback = void (*)(int value);

// Settings of a scroll button; the four image names are owned by the module.
struct DialogScrollButton {
    int x;
    int y;
    int flag;
    char* images[4];
};

// Results: 0 success, non-zero failure, unless stated.
void initDialog();
int dialogStart(Program* program);
int dialogRestart();
int dialogGotoReply(const char* name);
// Stores a copy of the text (null clears the title).
int dialogTitle(const char* text);
int dialogReply(const char* text, const char* name);
int dialogOption(const char* text, const char* replyName);
int dialogOptionProc(const char* text, int procedure);
int dialogMessage(const char* text, const char* reply, int timeout);
// -2 would mean the dialogue goes on; this system has no dialogue runner and answers -1.
int dialogGo(int position);
int dialogGetExitPoint();
int dialogQuit();
// Keeps its own copy of the image name (null for none).
int dialogSetOptionWindow(int x, int y, int width, int height, const char* image);
int dialogSetReplyWindow(int x, int y, int width, int height, const char* image);
int dialogSetBorder(int a, int b);
int dialogSetSpacing(int spacing);
int dialogSetOptionColor(float r, float g, float b);
int dialogSetReplyColor(float r, float g, float b);
// Each image slot frees its previous name and takes the given one, owned from then on (must be heap memory of
// the interpreter's allocator, or null).
int dialogSetScrollUp(int x, int y, char* image1, char* image2, char* image3, char* image4, int flag);
int dialogSetScrollDown(int x, int y, char* image1, char* image2, char* image3, char* image4, int flag);
// These two answer 1 on success.
int dialogSetOptionFlags(int flags);
int dialogSetReplyFlags(int flags);
// Frees the scroll-button and option-window images.
void dialogClose();
// Index of the top dialogue; -1 when none is open.
int dialogGetDialogDepth();
void dialogRegisterWinDrawCallbacks(DialogWinDrawCallback replyFunc, DialogWinDrawCallback optionsFunc);
int dialogToggleMediaFlag(int bits);
int dialogGetMediaFlag();

// Inspection.
const char* dialogGetTitle();
int dialogGetDefaultOption();
const DialogScrollButton* dialogGetScrollUp();
const DialogScrollButton* dialogGetScrollDown();
void dialogGetOptionWindow(int* x, int* y, int* width, int* height, const char** image);

} // namespace drovane
