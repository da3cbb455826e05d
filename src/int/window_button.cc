// Managed buttons and regions: named window-system buttons and polygon regions bound to script procedures.
#include "int/region.h"
#include "int/window_local.h"

namespace drovane {

// pending (this file): buttons and regions of the managed windows.
void windowFreeButtons(ManagedWindow* mw)
{
    mw->buttons = nullptr;
    mw->buttonCount = 0;
}
void windowFreeRegions(ManagedWindow* mw)
{
    mw->regions = nullptr;
    mw->regionCount = 0;
}
void checkAllRegions() {}
int windowAddButton(const char*, int, int, int, int, int) { return 0; }
int windowAddButtonMask(const char*, unsigned char*) { return 0; }
int windowAddButtonProc(const char*, Program*, int, int, int, int) { return 0; }
int windowAddButtonRightProc(const char*, Program*, int, int) { return 0; }
int windowAddButtonCfunc(const char*, ButtonCfunc, void*) { return 0; }
int windowAddButtonRightCfunc(const char*, ButtonCfunc, void*) { return 0; }
int windowAddButtonText(const char*, const char*) { return 0; }
int windowAddButtonTextWithOffsets(const char*, const char*, int, int, int, int) { return 0; }
int windowAddButtonBuf(const char*, unsigned char*, unsigned char*, unsigned char*, int, int, int) { return 0; }
int windowAddButtonGfx(const char*, const char*, const char*, const char*) { return 0; }
int windowDeleteButton(const char*) { return 0; }
void windowEnableButton(const char*, int) {}
int windowGetButtonID(const char*) { return -1; }
int windowSetButtonFlag(const char*, int) { return 0; }
void windowRegisterButtonSoundFunc(ButtonSoundFunc, ButtonSoundFunc, ButtonSoundFunc) {}
int windowStartRegion(int) { return 0; }
int windowAddRegionPoint(int, int, bool) { return 0; }
int windowAddRegionRect(int, int, int, int, bool) { return 0; }
void windowEndRegion() {}
int windowAddRegionName(const char*) { return 0; }
int windowAddRegionProc(const char*, Program*, int, int, int, int) { return 0; }
int windowAddRegionRightProc(const char*, Program*, int, int) { return 0; }
int windowAddRegionCfunc(const char*, RegionCfunc, void*) { return 0; }
int windowAddRegionRightCfunc(const char*, RegionCfunc, void*) { return 0; }
int windowSetRegionFlag(const char*, int) { return 0; }
void* windowRegionGetUserData(const char*) { return nullptr; }
int windowRegionSetUserData(const char*, void*) { return -1; }
int windowCheckRegionExists(const char*) { return 0; }
int windowDeleteRegion(const char*) { return 0; }
int windowActivateRegion(const char*, int) { return 0; }
int windowCheckRegion(int, int, int, int) { return 0; }
int windowRefreshRegions() { return 0; }
void windowRemoveProgramReferences(Program*) {}

} // namespace drovane
