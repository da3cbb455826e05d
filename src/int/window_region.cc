// Managed regions: named polygon regions of the managed windows, their procedures and C callbacks, activation by
// name and the region pass of the per-frame update.
#include "int/intrpret.h"
#include "int/memdbg.h"
#include "int/region.h"
#include "int/window_local.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// Slot whose regions got the last pass of checkAllRegions, or -1. That pass reads it to notice
// that the mouse has moved to another managed window, and then sends event 3 to the regions still
// marked inside in the old one. It is a slot in windows[], not a window id, and the slot may have
// been freed since.
int lastWin = -1;

// Accepts a null window, so callers pass windowCurrent() straight in and test only the result.
// Deleted regions leave null entries in the array, which are skipped; the first match wins.
Region* findRegion(ManagedWindow* mw, const char* name)
{
    if (mw == nullptr || name == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < mw->regionCount; i++) {
        Region* region = mw->regions[i];
        if (region != nullptr && windowNameEquals(region->name, name)) {
            return region;
        }
    }
    return nullptr;
}

// Runs the left callback, the right callback (when both is set) and the procedure of one event; false when a
// region was deleted along the way, which ends the caller's walk.
bool runRegionEvent(ManagedWindow* mw, Region* region, int event, bool both)
{
    // Deletions by name raise regionChanged, so a value that differs after a call means that
    // region may already be freed. It must not be read again, not even to look up the next
    // callback.
    int changed = mw->regionChanged;
    if (region->leftFunc != nullptr) {
        region->leftFunc(region, region->leftData, event);
        if (mw->regionChanged != changed) {
            return false;
        }
    }
    if (both && region->rightFunc != nullptr) {
        region->rightFunc(region, region->rightData, event);
        if (mw->regionChanged != changed) {
            return false;
        }
    }
    // event indexes procs directly, so it must be 0 to 3; the callers here pass 2 or 3. A
    // procedure number of 0 means that none is set.
    if (region->program != nullptr && region->procs[event] != 0) {
        executeProc(region->program, region->procs[event]);
        if (mw->regionChanged != changed) {
            return false;
        }
    }
    return true;
}

int slotOfWindow(int id)
{
    // Free slots carry the id -1, so without this test a search for "no window" would return the
    // first free slot.
    if (id == -1) {
        return -1;
    }
    for (int i = 0; i < MANAGED_WINDOW_MAX; i++) {
        if (windows[i].windowId == id) {
            return i;
        }
    }
    return -1;
}

// Gives -1 when the topmost window under the mouse is not a managed one.
int slotUnderMouse()
{
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    return slotOfWindow(win_get_top_win(x, y));
}

void addPoint(ManagedWindow* mw, int x, int y, bool scale)
{
    if (mw->currentRegion < 0 || mw->currentRegion >= mw->regionCount) {
        return;
    }
    // A reference to the array entry, so that a region allocated here is stored in the window and
    // found by the next point.
    Region*& region = mw->regions[mw->currentRegion];
    if (region == nullptr) {
        region = allocateRegion(1);
    }
    // The product is cut toward zero: with a scale of 1.5, 10 becomes 15 and 5 becomes 7.
    if (scale) {
        x = static_cast<int>(static_cast<float>(x) * mw->scaleX);
        y = static_cast<int>(static_cast<float>(y) * mw->scaleY);
    }
    regionAddPoint(region, x, y);
}

} // namespace

// Leaves regionChanged alone. windowDeleteRegion raises it before calling here, so that a walk in
// progress can tell that its regions are gone.
void windowFreeRegions(ManagedWindow* mw)
{
    for (int i = 0; i < mw->regionCount; i++) {
        if (mw->regions[i] != nullptr) {
            regionDelete(mw->regions[i]);
        }
    }
    if (mw->regions != nullptr) {
        myfree(mw->regions, __FILE__, __LINE__);
    }
    mw->regions = nullptr;
    mw->regionCount = 0;
    mw->currentRegion = 0;
}

// Takes the first empty entry before growing the array, so indexes of existing regions never
// shift. The entry chosen becomes currentRegion, which the point, end and name calls work on.
int windowStartRegion(int count)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    int index = -1;
    for (int i = 0; i < mw->regionCount; i++) {
        if (mw->regions[i] == nullptr) {
            index = i;
            break;
        }
    }
    if (index == -1) {
        mw->regions = static_cast<Region**>(
            myrealloc(mw->regions, sizeof(Region*) * static_cast<size_t>(mw->regionCount + 1), __FILE__, __LINE__));
        // The old count is the index of the new last entry: with 3 regions the new one gets index
        // 3 and the count becomes 4.
        index = mw->regionCount++;
    }
    // One more than the caller's points, which matches the closing point windowEndRegion appends.
    // With a count of 0 or less the entry stays null until addPoint allocates it, and another
    // start before any point takes the same entry again.
    mw->regions[index] = count > 0 ? allocateRegion(count + 1) : nullptr;
    mw->currentRegion = index;
    return 1;
}

// A result of 1 says only that there is a current window; addPoint drops the point silently when
// no region has been started.
int windowAddRegionPoint(int x, int y, bool scale)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    addPoint(mw, x, y, scale);
    return 1;
}

int windowAddRegionRect(int left, int top, int right, int bottom, bool scale)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    // The corners go round the outline in order, so consecutive points form the sides. The fourth
    // side appears when windowEndRegion repeats the first point.
    addPoint(mw, left, top, scale);
    addPoint(mw, right, top, scale);
    addPoint(mw, right, bottom, scale);
    addPoint(mw, left, bottom, scale);
    return 1;
}

void windowEndRegion()
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr || mw->currentRegion < 0 || mw->currentRegion >= mw->regionCount) {
        return;
    }
    Region* region = mw->regions[mw->currentRegion];
    if (region == nullptr) {
        return;
    }
    // Closes the polygon by repeating its first point; a region without points has no points[0] to
    // read. The bound is set afterwards, once the outline is complete.
    if (region->count > 0) {
        regionAddPoint(region, region->points[0].x, region->points[0].y);
    }
    regionSetBound(region);
}

int windowAddRegionName(const char* name)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr || mw->currentRegion < 0 || mw->currentRegion >= mw->regionCount) {
        return 0;
    }
    Region* building = mw->regions[mw->currentRegion];
    if (building == nullptr) {
        return 0;
    }
    // Keeps names unique within the window: an older region of the same name is deleted and its
    // entry left null. The region being built is skipped, so giving it its own name again does not
    // delete it.
    for (int i = 0; i < mw->regionCount; i++) {
        Region* other = mw->regions[i];
        if (other != nullptr && other != building && windowNameEquals(other->name, name)) {
            regionDelete(other);
            mw->regions[i] = nullptr;
            mw->regionChanged++;
            break;
        }
    }
    regionAddName(building, name);
    return 1;
}

int windowAddRegionProc(const char* name, Program* program, int on, int off, int press, int release)
{
    Region* region = findRegion(windowCurrent(), name);
    if (region == nullptr) {
        return 0;
    }
    // The parameters come as on, off, press, release but are stored by event number: 0 press, 1
    // release, 2 on, 3 off. windowActivateRegion and runRegionEvent index by that number.
    region->program = program;
    region->procs[0] = press;
    region->procs[1] = release;
    region->procs[2] = on;
    region->procs[3] = off;
    return 1;
}

int windowAddRegionRightProc(const char* name, Program* program, int press, int release)
{
    Region* region = findRegion(windowCurrent(), name);
    if (region == nullptr) {
        return 0;
    }
    // The region has one program for both its left and right procedures, so the later of the two
    // calls decides which program runs them. Entries 0 and 1 answer to events 5 and 6 of
    // windowActivateRegion.
    region->program = program;
    region->rightProcs[0] = press;
    region->rightProcs[1] = release;
    return 1;
}

// A null callback removes the one in place, since the runners test for null before calling. data
// is handed back on each call.
int windowAddRegionCfunc(const char* name, RegionCfunc callback, void* data)
{
    Region* region = findRegion(windowCurrent(), name);
    if (region == nullptr) {
        return 0;
    }
    region->leftFunc = callback;
    region->leftData = data;
    return 1;
}

// Called with event - 5 by windowActivateRegion, and with the plain event number, after the left
// callback, by runRegionEvent.
int windowAddRegionRightCfunc(const char* name, RegionCfunc callback, void* data)
{
    Region* region = findRegion(windowCurrent(), name);
    if (region == nullptr) {
        return 0;
    }
    region->rightFunc = callback;
    region->rightData = data;
    return 1;
}

int windowSetRegionFlag(const char* name, int bits)
{
    Region* region = findRegion(windowCurrent(), name);
    if (region == nullptr) {
        return 0;
    }
    regionSetFlag(region, bits);
    return 1;
}

void* windowRegionGetUserData(const char* name)
{
    Region* region = findRegion(windowCurrent(), name);
    return region != nullptr ? regionGetUserData(region) : nullptr;
}

int windowRegionSetUserData(const char* name, void* data)
{
    // Looked up separately from the region so the results differ: -1 for no current window, 0 for
    // no such region, 1 when the data is stored.
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return -1;
    }
    Region* region = findRegion(mw, name);
    if (region == nullptr) {
        return 0;
    }
    regionSetUserData(region, data);
    return 1;
}

int windowCheckRegionExists(const char* name)
{
    return findRegion(windowCurrent(), name) != nullptr ? 1 : 0;
}

int windowDeleteRegion(const char* name)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    // A null name deletes the whole set of regions of the window.
    if (name == nullptr) {
        mw->regionChanged++;
        windowFreeRegions(mw);
        return 1;
    }
    for (int i = 0; i < mw->regionCount; i++) {
        Region* region = mw->regions[i];
        if (region != nullptr && windowNameEquals(region->name, name)) {
            regionDelete(region);
            // The entry is emptied rather than removed, so the other indexes, currentRegion among
            // them, stay valid; windowStartRegion fills the gap later.
            mw->regions[i] = nullptr;
            mw->regionChanged++;
            return 1;
        }
    }
    return 0;
}

// Events 0 to 3 run the left callback and then the matching procedure; 4 runs the left callback
// alone. From 5 on the right callback gets event - 5, and 5 and 6 also have a procedure: event 6
// calls rightFunc with 1 and then runs rightProcs[1]. A found region gives 1 even when nothing was
// set to run.
int windowActivateRegion(const char* name, int event)
{
    ManagedWindow* mw = windowCurrent();
    Region* region = findRegion(mw, name);
    if (region == nullptr) {
        return 0;
    }
    int changed = mw->regionChanged;
    if (event >= 0 && event <= 4) {
        if (region->leftFunc != nullptr) {
            region->leftFunc(region, region->leftData, event);
            // The callback may have deleted this region, so its program and procedures are not
            // touched after a change.
            if (mw->regionChanged != changed) {
                return 1;
            }
        }
        if (event <= 3 && region->program != nullptr && region->procs[event] != 0) {
            executeProc(region->program, region->procs[event]);
        }
    } else if (event >= 5) {
        if (region->rightFunc != nullptr) {
            region->rightFunc(region, region->rightData, event - 5);
            if (mw->regionChanged != changed) {
                return 1;
            }
        }
        if (event <= 6 && region->program != nullptr && region->rightProcs[event - 5] != 0) {
            executeProc(region->program, region->rightProcs[event - 5]);
        }
    }
    return 1;
}

int windowCheckRegion(int index, int, int, int)
{
    if (index < 0 || index >= MANAGED_WINDOW_MAX || windows[index].windowId == -1) {
        return 0;
    }
    ManagedWindow* mw = &windows[index];
    int handled = 0;
    for (int i = 0; i < mw->regionCount; i++) {
        Region* region = mw->regions[i];
        if (region == nullptr || region->state[REGION_STATE_PENDING] == 0) {
            continue;
        }
        // Cleared before the callbacks run, so a mark they set again survives for the next pass
        // and a nested call does not repeat this event. After a deletion the walk stops, and
        // regions not yet reached keep their marks.
        region->state[REGION_STATE_PENDING] = 0;
        handled = 1;
        if (!runRegionEvent(mw, region, 2, true)) {
            break;
        }
    }
    return handled;
}

void checkAllRegions()
{
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    int buttons = mouse_get_buttons();
    int slot = slotOfWindow(win_get_top_win(x, y));
    // Over no managed window nothing runs and lastWin is kept, so the regions left behind get
    // their event 3 only once the mouse reaches another managed window.
    if (slot == -1) {
        return;
    }
    if (lastWin != -1 && lastWin != slot && windows[lastWin].windowId != -1) {
        ManagedWindow* mw = &windows[lastWin];
        for (int i = 0; i < mw->regionCount; i++) {
            Region* region = mw->regions[i];
            if (region == nullptr || region->state[REGION_STATE_INSIDE] == 0) {
                continue;
            }
            // Cleared first, so if a deletion ends the walk below, the next pass resumes with the
            // regions still marked and does not repeat this one. lastWin is left unchanged on that
            // return for the same reason.
            region->state[REGION_STATE_INSIDE] = 0;
            if (!runRegionEvent(mw, region, 3, true)) {
                return;
            }
        }
        // Moving from slot 2 to slot 5 takes two passes: this one sets -1, the next one records 5.
        lastWin = -1;
    } else {
        lastWin = slot;
    }
    windowCheckRegion(slot, x, y, buttons);
}

int windowRefreshRegions()
{
    int slot = slotUnderMouse();
    if (slot == -1) {
        return 0;
    }
    ManagedWindow* mw = &windows[slot];
    // Drops the inside marks without sending event 3, then runs the events still pending.
    for (int i = 0; i < mw->regionCount; i++) {
        if (mw->regions[i] != nullptr) {
            mw->regions[i]->state[REGION_STATE_INSIDE] = 0;
        }
    }
    return windowCheckRegion(slot, 0, 0, 0);
}

// Detaches a program from the buttons and regions that run its procedures, in every window in use.
// C callbacks stay in place. Right procedure numbers also stay, but windowActivateRegion runs none
// while the region's program is null.
void windowRemoveProgramReferences(Program* program)
{
    if (program == nullptr) {
        return;
    }
    for (ManagedWindow& mw : windows) {
        if (mw.windowId == -1) {
            continue;
        }
        for (int i = 0; i < mw.buttonCount; i++) {
            ManagedButton& b = mw.buttons[i];
            if (b.program == program) {
                b.program = nullptr;
                b.procs[0] = b.procs[1] = b.procs[2] = b.procs[3] = 0;
            }
        }
        for (int i = 0; i < mw.regionCount; i++) {
            Region* region = mw.regions[i];
            if (region != nullptr && region->program == program) {
                region->program = nullptr;
                region->procs[0] = region->procs[1] = region->procs[2] = region->procs[3] = 0;
            }
        }
    }
}

} // namespace drovane
