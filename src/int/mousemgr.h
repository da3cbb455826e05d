// Mouse cursor manager: named static and animated cursors from image and description files, kept in a cache of
// 32 entries, converted to the screen palette and handed to the mouse.
#pragma once

namespace drovane {

using MousemgrNameMangler = const char* (*)(const char* name);
// Clock units per second, and the clock now.
using MousemgrRateFunc = int (*)();
using MousemgrTimeFunc = unsigned int (*)();

constexpr int MOUSEMGR_CACHE_SIZE = 32;
constexpr int MOUSEMGR_MAX_FRAMES = 127;
// The longest turn of an animated cursor a description may ask for, in seconds: an hour, so that a frame's
// period always fits the clock.
constexpr float MOUSEMGR_MAX_SECONDS = 3600.0f;

void initMousemgr();
void mousemgrSetNameMangler(MousemgrNameMangler mangler);
// A null argument installs the default (1000 units a second; get_time).
void mousemgrSetTimeCallback(MousemgrRateFunc rateFunc, MousemgrTimeFunc timeFunc);
// A static cursor from an image file with the hot spot: 1, or 0 when the image cannot be loaded.
int mouseSetMouseShape(const char* name, int hotx, int hoty);
// A cursor by name: a cached one, a ".mou" image, or an animated one from its description file. 1, or 0.
int mouseSetMousePointer(const char* name);
// An animated cursor turning the short way toward the frame: 1, or 0.
int mouseSetFrame(const char* name, int frame);
// One animation step when due; called once per managed-window update.
void mousemgrUpdate();
// Converts the current cursor again through its palette (after the screen palette changed).
void mousemgrResetMouse();
// Restores the default cursor and empties the cache.
void mousemgrClose();
void mouseHide();
void mouseShow();

// Inspection for tests: whether an animated cursor is current, and its current frame, target and direction.
bool mousemgrAnimating();
void mousemgrGetAnimState(int* current, int* target, int* direction, int* count);

} // namespace drovane
