// Managed windows of the script library: sixteen named windows over the window manager, each with its own
// named buttons and polygon regions, a current window most operations act on, a stack of saved current
// windows, text and image output into the current window, and the program-wide start and end of the
// window system.
//
// Operations on the current window answer 1 for success and 0 (or -1, or null) otherwise.
#pragma once

#include "plib/vxw/rect.h"

namespace drovane {

struct Program;
struct Region;

constexpr int MANAGED_WINDOW_MAX = 16;

// Start and end.

// Starts the window system in the mode of the mode table row (0 to 11; the game uses 1, 640 by 480);
// returns only on success. A failure shows its text in the error box and ends the program with 1.
void initWindow(int mode_index, int flags);
// Deletes every managed window and shuts the window system down; the result of win_exit (0).
int windowClose();

using WindowCreateFunc = void (*)(int index, const char* name, int* flags);
using WindowSelectFunc = void (*)(int index, const char* name);
using WindowDeleteFunc = void (*)(int index, const char* name);
using WindowDisplayFunc = void (*)(int index, const char* name, unsigned char* pixels, int width, int height);
// Each non-null hook replaces its predecessor; null leaves it.
void windowSetWindowFuncs(WindowCreateFunc create, WindowSelectFunc select, WindowDeleteFunc del,
                          WindowDisplayFunc display);

// Whether the player wants to quit, asked by getInput on every input; `confirm` is set after a quit key
// (Ctrl-Q, Ctrl-X, Alt-X), when it may ask the player first. The game registers it at start-up; without
// one nothing quits. Null removes it.
using WindowQuitFunc = bool (*)(bool confirm);
void windowSetQuitFunc(WindowQuitFunc func);

// The text initWindow shows for a win_init result (empty for 0 and 8).
void windowInitErrorText(int result, int xres, int yres, char* out, int size);

// Windows.

// Slot index, or -1 when every slot is taken (or the window system refuses the window). Does not select it.
int createWindow(const char* name, int x, int y, int width, int height, int color, int flags);
// 1, or 0 when no slot has the name.
int deleteWindow(const char* name);
int selectWindowID(int index);
int selectWindow(const char* name);
int pushWindow(const char* name);
int popWindow();
int windowGetDefined(const char* name);
int resizeWindow(const char* name, int x, int y, int width, int height);
int scaleWindow(const char* name, int x, int y, int width, int height);

// Queries and drawing of the current window.
int windowGetID();
int windowGetVXWID();
int windowGetSpecificVXWID(int index);
const char* windowGetName();
unsigned char* windowGetBuffer();
int windowWidth();
int windowHeight();
int windowSX();
int windowSY();
int windowGetRect(Rect* rect);
int pointInWindow(int x, int y);
int windowHide();
int windowShow();
int windowDraw();
int windowDrawRect(int left, int top, int right, int bottom);
int windowDrawRectID(int index, int left, int top, int right, int bottom);
int windowGetXres();
int windowGetYres();

// Input and the per-frame update.
using WindowInputFunc = bool (*)(int key);
void windowAddInputFunc(WindowInputFunc func);
int getInput();
int updateWindows();
int windowEnableCheckRegion();
int windowDisableCheckRegion();
int windowSetHoldTime(int ms);

// Movies in the current window.
int windowPlayMovie(const char* path);
int windowPlayMovieRect(const char* path, int x, int y, int width, int height);
int windowSetMovieFlags(int flags);
int windowMoviePlaying();
void windowStopMovie();

// Buttons of the current window.

using ButtonCfunc = void (*)(void* data, int event);
using ButtonSoundFunc = void (*)(int id, int code);

int windowAddButton(const char* name, int x, int y, int width, int height, int flags);
int windowAddButtonMask(const char* name, unsigned char* mask);
int windowAddButtonProc(const char* name, Program* program, int on, int off, int press, int release);
int windowAddButtonRightProc(const char* name, Program* program, int press, int release);
int windowAddButtonCfunc(const char* name, ButtonCfunc callback, void* data);
int windowAddButtonRightCfunc(const char* name, ButtonCfunc callback, void* data);
int windowAddButtonText(const char* name, const char* text);
int windowAddButtonTextWithOffsets(const char* name, const char* text, int pressed_x, int pressed_y, int up_x,
                                   int up_y);
int windowAddButtonBuf(const char* name, unsigned char* up, unsigned char* pressed, unsigned char* hover, int width,
                       int height, int pitch);
int windowAddButtonGfx(const char* name, const char* pressed_file, const char* up_file, const char* hover_file);
int windowDeleteButton(const char* name);
void windowEnableButton(const char* name, int enable);
int windowGetButtonID(const char* name);
int windowSetButtonFlag(const char* name, int bits);
void windowRegisterButtonSoundFunc(ButtonSoundFunc press, ButtonSoundFunc release, ButtonSoundFunc disabled);

// Regions of the current window.

using RegionCfunc = void (*)(Region* region, void* data, int event);

int windowStartRegion(int count);
int windowAddRegionPoint(int x, int y, bool scale);
int windowAddRegionRect(int left, int top, int right, int bottom, bool scale);
void windowEndRegion();
int windowAddRegionName(const char* name);
int windowAddRegionProc(const char* name, Program* program, int on, int off, int press, int release);
int windowAddRegionRightProc(const char* name, Program* program, int press, int release);
int windowAddRegionCfunc(const char* name, RegionCfunc callback, void* data);
int windowAddRegionRightCfunc(const char* name, RegionCfunc callback, void* data);
int windowSetRegionFlag(const char* name, int bits);
void* windowRegionGetUserData(const char* name);
int windowRegionSetUserData(const char* name, void* data);
int windowCheckRegionExists(const char* name);
int windowDeleteRegion(const char* name);
int windowActivateRegion(const char* name, int event);
int windowCheckRegion(int index, int x, int y, int buttons);
int windowRefreshRegions();
// Unbinds the program from every button and region (a program-delete callback).
void windowRemoveProgramReferences(Program* program);

// Text.

int windowGetFont();
int windowSetFont(int font);
void windowResetTextAttributes();
int windowGetTextFlags();
int windowSetTextFlags(int flags);
int windowGetTextColor();
int windowGetHighlightColor();
int windowSetTextColor(float r, float g, float b);
int windowSetHighlightColor(float r, float g, float b);
// A colour fraction as a component 0 to 31. Scripts pass any float (negative, huge, NaN): the component must
// still index the colour table.
int windowColorComponent(float fraction);
int windowGotoXY(int x, int y);
int windowOutput(const char* text);
int windowPrint(const char* text, int width, int x, int y, int flags);
int windowPrintFont(const char* text, int width, int x, int y, int flags, int font);
int windowPrintRect(const char* text, int width, int justification);
int windowFormatMessage(const char* text, int x, int y, int width, int height, int justification);
int windowFormatMessageColor(const char* text, int x, int y, int width, int height, int justification, int flags);
// Lines are separately allocated; free them with windowFreeWordList. A null text gives a null list.
char** windowWordWrap(const char* text, int width, int start_width, int* count);
void windowFreeWordList(char** lines, int count);
void windowWrapLineWithSpacing(int win, const char* text, int width, int height, int x, int y, int flags,
                               int justification, int spacing);
void windowWrapLine(int win, const char* text, int width, int height, int x, int y, int flags, int justification);
void windowPrintBuf(int win, const char* text, int length, int width, int bottom, int x, int y, int flags,
                    int justification);

// Images, fills, scaling and alpha blending. Rectangles are clipped to the window and the source.

int windowFill(float r, float g, float b);
int windowFillRect(int x, int y, int width, int height, float r, float g, float b);
int windowDisplay(const char* name, int x, int y, int width, int height);
int windowDisplayBuf(unsigned char* pixels, int pitch, int source_height, int x, int y, int width, int height);
int windowDisplayTransBuf(unsigned char* pixels, int pitch, int source_height, int x, int y, int width,
                          int height);
int windowDisplayScaled(const char* name, int x, int y, int width, int height);
int windowDisplayBufScaled(unsigned char* pixels, int width_in, int height_in, int x, int y, int width,
                           int height);
void displayFile(const char* name);
void displayFileRaw(const char* name);
int windowDisplayRaw(const char* name);
void displayInWindow(unsigned char* pixels, int width, int height, int pitch);
// Nearest-neighbour copy of the whole source onto the whole destination.
void drawScaled(unsigned char* dst, int dst_width, int dst_height, int dst_pitch, unsigned char* src, int src_width,
                int src_height, int src_pitch);
void drawScaledBuf(unsigned char* dst, int dst_width, int dst_height, unsigned char* src, int src_width,
                   int src_height);
void fillBuf3x3(unsigned char* src, int src_width, int src_height, unsigned char* dst, int dst_width,
                int dst_height);
// Blends source over background through a run-length mask; the mask is trusted to cover width pixels per row.
void alphaBltBuf(unsigned char* src, int width, int height, int src_pitch, unsigned char* background,
                 unsigned char* mask, unsigned char* dst, int dst_pitch);
// Row c (a 6-bit component), column a (alpha): (c * a) >> 9. Built by initWindow.
extern unsigned char alphaBlendTable[64 * 256];
void windowBuildAlphaBlendTable();

} // namespace drovane
