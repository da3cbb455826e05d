// Records of the managed windows shared by their window, button, region, text and image files.
#pragma once

#include "int/window.h"

namespace drovane {

struct ManagedButton {
    int id;
    int width;
    int height;
    int x;
    int y;
    int flags;        // own flags: BUTTON_OWN_DISABLED
    int buttonFlags;  // as given to the window system
    char name[32];
    Program* program;
    unsigned char* pressed;
    unsigned char* up;
    unsigned char* hover;
    unsigned char* fourth;
    unsigned char* mask;
    int procs[4];     // press, release, on, off
    int rightProcs[2];
    ButtonCfunc leftFunc;
    ButtonCfunc rightFunc;
    void* leftData;
    void* rightData;
};

constexpr int BUTTON_OWN_DISABLED = 0x2;

struct ManagedWindow {
    char name[32] {};
    int windowId = -1; // -1: the slot is free
    int width = 0;
    int height = 0;
    Region** regions = nullptr;
    int currentRegion = 0;
    int regionCount = 0;
    int regionChanged = 0;
    ManagedButton* buttons = nullptr;
    int buttonCount = 0;
    int textX = 0;
    int textY = 0;
    int color = 0;
    int flags = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

extern ManagedWindow windows[MANAGED_WINDOW_MAX];
extern int currentWindow;
extern WindowDisplayFunc displayFunc;

// The current window's record when it is in use, else null.
ManagedWindow* windowCurrent();
bool windowNameEquals(const char* a, const char* b);

// Buttons and regions of a window being deleted.
void windowFreeButtons(ManagedWindow* mw);
void windowFreeRegions(ManagedWindow* mw);
// The region pass of updateWindows.
void checkAllRegions();
// Text attributes initWindow sets.
void windowInitTextAttributes();
// Copies a w x h block at (x, y) of the window, both clipped to the window and to the source.
void windowBlitClipped(ManagedWindow* mw, const unsigned char* src, int src_width, int src_height, int src_pitch,
                       int x, int y, int width, int height, bool transparent);

} // namespace drovane
