// Managed windows: the sixteen slots, the current window and its stack, input, the per-frame update, and
// the start and end of the window system.
#include "int/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "int/intlib.h"
#include "int/intrpret.h"
#include "int/memdbg.h"
#include "int/mousemgr.h"
#include "int/movie.h"
#include "int/widget.h"
#include "int/window_local.h"
#include "platform.h"
#include "plib/db/db.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// Pairs a screen size with the function that sets it. Several rows share init_mode_640_480_16
// under different sizes, so the size can't be worked out from the function.
struct ModeSize {
    int width;
    int height;
    VideoModeFunc mode;
};

// Indexed by the mode_index given to initWindow, which repeats the bound 12 in its range check; a
// change in the number of rows must be made in both places.
const ModeSize sizes[12] = {
    {320, 200, init_mode_320_200},     {640, 480, init_mode_640_480},   {640, 240, init_mode_640_480_16},
    {320, 400, init_mode_320_400},     {640, 200, init_mode_640_480_16}, {640, 400, init_mode_640_400},
    {800, 300, init_mode_640_480_16},  {800, 600, init_mode_800_600},   {1024, 384, init_mode_640_480_16},
    {1024, 768, init_mode_1024_768},   {1280, 512, init_mode_640_480_16}, {1280, 1024, init_mode_1280_1024},
};

int xres;
int yres;

// Holds slot indices, not window manager ids. An entry can be -1, when pushWindow ran while
// nothing was selected.
int winStack[MANAGED_WINDOW_MAX];
// Index of the top entry, so -1 means empty and 15 means full.
int winTOS = -1;

// Grown by one element on each windowAddInputFunc and freed in windowClose, which also zeroes the
// count.
WindowInputFunc* inputFunc = nullptr;
int numInputFunc = 0;

WindowCreateFunc createWindowFunc = nullptr;
WindowSelectFunc selectWindowFunc = nullptr;
WindowDeleteFunc deleteWindowFunc = nullptr;

int checkRegionEnable = 1;
// Flipped by getInput each time the quit hook answers true: from the initial 1, the first such
// answer gives 0 and the second gives 1 again.
int said_quit = 1;
WindowQuitFunc quitFunc = nullptr;

void deleteWindowAt(int index);

} // namespace

// A null buffer or a size below 1 leaves everything untouched; longer texts are cut to fit and
// stay terminated. Only code 1 uses x and y.
void windowInitErrorText(int result, int x, int y, char* out, int size)
{
    if (out == nullptr || size <= 0) {
        return;
    }
    switch (result) {
    case 0:
    case WIN_ERR_MODE_SPECIAL:
        out[0] = '\0';
        break;
    case 1:
        std::snprintf(out, static_cast<size_t>(size), "Error initializing video mode %dx%d\n", x, y);
        break;
    case 2:
        std::snprintf(out, static_cast<size_t>(size), "Not enough memory to initialize video mode\n");
        break;
    case 3:
        std::snprintf(out, static_cast<size_t>(size), "Couldn't find/load text fonts\n");
        break;
    case 4:
        std::snprintf(out, static_cast<size_t>(size), "Attempt to initialize window system twice\n");
        break;
    case 5:
        std::snprintf(out, static_cast<size_t>(size), "Window system not initialized\n");
        break;
    case 6:
        std::snprintf(out, static_cast<size_t>(size), "Current windows are too big for new resolution\n");
        break;
    case 7:
        std::snprintf(out, static_cast<size_t>(size), "Error initializing default database.\n");
        break;
    case 9:
        std::snprintf(out, static_cast<size_t>(size), "Program already running.\n");
        break;
    case 10:
        std::snprintf(out, static_cast<size_t>(size), "Program title not set.\n");
        break;
    case 11:
        std::snprintf(out, static_cast<size_t>(size), "Failure initializing input devices.\n");
        break;
    default:
        std::snprintf(out, static_cast<size_t>(size), "Unknown error code %d\n", result);
        break;
    }
}

// A slot is free exactly when its windowId is -1. Other code must test that before trusting the
// remaining fields.
ManagedWindow windows[MANAGED_WINDOW_MAX];
// A slot index. Deleting a window does not reset it, so read it through windowCurrent, which turns
// an index whose slot is free into null.
int currentWindow = -1;
WindowDisplayFunc displayFunc = nullptr;

// Ignores case. Null equals nothing, not even another null, while two empty names are equal.
bool windowNameEquals(const char* a, const char* b)
{
    // Stored names keep 31 characters, so only those are compared.
    return a != nullptr && b != nullptr && strncasecmp(a, b, 31) == 0;
}

ManagedWindow* windowCurrent()
{
    if (currentWindow < 0 || currentWindow >= MANAGED_WINDOW_MAX || windows[currentWindow].windowId == -1) {
        return nullptr;
    }
    return &windows[currentWindow];
}

void initWindow(int mode_index, int flags)
{
    interpretRegisterProgramDeleteCallback(windowRemoveProgramReferences);
    // The game passes 1. A mode outside the table has no size nor function: it cannot be started, and fails as a
    // mode that the video layer refuses (named 0x0).
    bool known = mode_index >= 0 && mode_index < 12;
    xres = known ? sizes[mode_index].width : 0;
    yres = known ? sizes[mode_index].height : 0;
    windowInitTextAttributes();

    // createWindow and the look-ups recognise a free slot by the -1, so this marking has to come
    // before any window is created.
    for (ManagedWindow& mw : windows) {
        mw.windowId = -1;
        mw.name[0] = '\0';
    }

    int rc = known ? win_init(sizes[mode_index].mode, VXW95_reset_mode, flags) : 1;
    if (rc == 0) {
        windowSetFont(100);
        initMousemgr();
        mousemgrSetNameMangler(interpretMangleName);
        windowBuildAlphaBlendTable();
        return;
    }
    // The special mode error ends the program with the same exit code but without a message box.
    if (rc != WIN_ERR_MODE_SPECIAL) {
        char text[260];
        windowInitErrorText(rc, xres, yres, text, sizeof(text));
        VXWSystemError(text);
    }
    platform_exit(1);
}

// Windows go first because deleteWindowAt still needs the window manager, which win_exit shuts
// down last. The window hooks and the quit function stay registered, and the delete hook runs for
// each live window.
int windowClose()
{
    // By slot, not by name: a window named "" would find an earlier slot freed here first.
    for (int i = 0; i < MANAGED_WINDOW_MAX; i++) {
        if (windows[i].windowId != -1) {
            deleteWindowAt(i);
        }
    }
    if (inputFunc != nullptr) {
        myfree(inputFunc, __FILE__, __LINE__);
        inputFunc = nullptr;
    }
    numInputFunc = 0;
    currentWindow = -1;
    winTOS = -1;
    mousemgrClose();
    db_exit();
    win_exit();
    return 0;
}

void windowSetWindowFuncs(WindowCreateFunc create, WindowSelectFunc select, WindowDeleteFunc del,
                          WindowDisplayFunc display)
{
    if (create != nullptr) {
        createWindowFunc = create;
    }
    if (select != nullptr) {
        selectWindowFunc = select;
    }
    if (del != nullptr) {
        deleteWindowFunc = del;
    }
    if (display != nullptr) {
        displayFunc = display;
    }
}

int createWindow(const char* name, int x, int y, int width, int height, int color, int flags)
{
    if (name == nullptr) {
        return -1;
    }
    int index = -1;
    // Stops at the first slot that is free or already has the name. With slots 0 and 1 live and
    // the name held by 1, the old window in 1 is deleted and slot 1 is reused.
    for (int i = 0; i < MANAGED_WINDOW_MAX; i++) {
        if (windows[i].windowId == -1) {
            index = i;
            break;
        }
        if (windowNameEquals(windows[i].name, name)) {
            // The slots before i are all live under other names, otherwise the loop would have
            // ended earlier. The search in deleteWindow runs in the same order and so ends at this
            // slot.
            deleteWindow(name);
            index = i;
            break;
        }
    }
    if (index == -1) {
        return -1;
    }

    ManagedWindow* mw = &windows[index];
    std::strncpy(mw->name, name, sizeof(mw->name) - 1);
    mw->name[sizeof(mw->name) - 1] = '\0';
    mw->width = width;
    mw->height = height;
    mw->scaleX = 1.0f;
    mw->scaleY = 1.0f;
    // Nothing is freed here: deleteWindowAt has already released the buttons and regions of the
    // slot's previous window.
    mw->regions = nullptr;
    mw->regionCount = 0;
    mw->currentRegion = 0;
    mw->regionChanged = 0;
    mw->buttons = nullptr;
    mw->buttonCount = 0;

    flags |= WIN_USE_DEFAULTS | WIN_ALIGN4;
    // The hook gets the flags with the two forced bits already set and may change them; its result
    // goes to win_add and into the slot. At this point windowId is still -1, so the hook can't
    // draw into the new window.
    if (createWindowFunc != nullptr) {
        createWindowFunc(index, mw->name, &flags);
    }
    mw->windowId = win_add(x, y, width, height, color, flags);
    mw->textX = 0;
    mw->textY = 0;
    mw->color = color;
    mw->flags = flags;
    if (mw->windowId == -1) {
        // A slot that kept the name would shadow a live window of that name in later look-ups.
        mw->name[0] = '\0';
        return -1;
    }
    return index;
}

int deleteWindow(const char* name)
{
    int index = -1;
    // Free slots count too: their names are empty, so the empty name finds the first slot that has none.
    for (int i = 0; i < MANAGED_WINDOW_MAX; i++) {
        if (windowNameEquals(windows[i].name, name)) {
            index = i;
            break;
        }
    }
    if (index == -1) {
        return 0;
    }
    deleteWindowAt(index);
    return 1;
}

namespace {

// The delete hook runs first, while the name and window id are still valid. Widgets are looked up
// by window id, so they are removed before win_delete ends that id. A slot that is already free
// skips both calls but still gets the hook and the clean-up.
void deleteWindowAt(int index)
{
    ManagedWindow* mw = &windows[index];
    if (deleteWindowFunc != nullptr) {
        deleteWindowFunc(index, mw->name);
    }
    int id = mw->windowId;
    if (id != -1) {
        win_delete_widgets(id);
        win_delete(id);
    }
    mw->windowId = -1;
    mw->name[0] = '\0';
    windowFreeButtons(mw);
    windowFreeRegions(mw);
}

} // namespace

int selectWindowID(int index)
{
    if (index < 0 || index >= MANAGED_WINDOW_MAX || windows[index].windowId == -1) {
        return 0;
    }
    currentWindow = index;
    // Called after currentWindow changes, so the hook can already use the operations on the
    // current window. It also runs when the slot was selected before.
    if (selectWindowFunc != nullptr) {
        selectWindowFunc(index, windows[index].name);
    }
    return 1;
}

int selectWindow(const char* name)
{
    if (name == nullptr) {
        return -1;
    }
    // The current window is tried first; if it matches, its index is returned without calling the
    // select hook.
    ManagedWindow* cur = windowCurrent();
    if (cur != nullptr && windowNameEquals(cur->name, name)) {
        return currentWindow;
    }
    for (int i = 0; i < MANAGED_WINDOW_MAX; i++) {
        if (windows[i].windowId != -1 && windowNameEquals(windows[i].name, name)) {
            selectWindowID(i);
            return i;
        }
    }
    return -1;
}

int pushWindow(const char* name)
{
    // Checked before selecting, so a push onto a full stack leaves the current window as it was.
    if (winTOS >= MANAGED_WINDOW_MAX - 1) {
        return -1;
    }
    int saved = currentWindow;
    int index = selectWindow(name);
    if (index == -1) {
        return -1;
    }
    // Drops an older entry for the saved window, so an index is on the stack at most once. With 2,
    // 5, 3 stacked and 5 saved, the 5 is taken out, 3 moves down, and the stack becomes 2, 3, 5.
    for (int i = 0; i <= winTOS; i++) {
        if (winStack[i] == saved) {
            for (int j = i; j < winTOS; j++) {
                winStack[j] = winStack[j + 1];
            }
            winTOS--;
            break;
        }
    }
    winStack[++winTOS] = saved;
    return index;
}

int popWindow()
{
    if (winTOS < 0) {
        return -1;
    }
    // The entry is used up even if the selection below fails.
    int index = winStack[winTOS--];
    // An entry saved while no window was current names no slot: nothing to select.
    if (index < 0 || index >= MANAGED_WINDOW_MAX) {
        return -1;
    }
    // Selects by name, so a slot freed since the push is looked up under its empty name. Unless a
    // live window has an empty name too, that gives -1 and the current window stays.
    return selectWindow(windows[index].name);
}

int windowGetDefined(const char* name)
{
    for (const ManagedWindow& mw : windows) {
        if (mw.windowId != -1 && windowNameEquals(mw.name, name)) {
            return 1;
        }
    }
    return 0;
}

int resizeWindow(const char*, int, int, int, int)
{
    return -1;
}

int scaleWindow(const char*, int, int, int, int)
{
    return -1;
}

// Returns the raw slot index without checking that the slot is still live, unlike windowGetVXWID.
int windowGetID()
{
    return currentWindow;
}

int windowGetVXWID()
{
    ManagedWindow* mw = windowCurrent();
    return mw != nullptr ? mw->windowId : -1;
}

// A free slot gives -1 too, since that is the id it stores.
int windowGetSpecificVXWID(int index)
{
    if (index < 0 || index >= MANAGED_WINDOW_MAX) {
        return -1;
    }
    return windows[index].windowId;
}

const char* windowGetName()
{
    ManagedWindow* mw = windowCurrent();
    return mw != nullptr ? mw->name : nullptr;
}

unsigned char* windowGetBuffer()
{
    ManagedWindow* mw = windowCurrent();
    return mw != nullptr ? win_get_buf(mw->windowId) : nullptr;
}

// The width passed to createWindow, kept in the slot; the window manager is not asked.
int windowWidth()
{
    ManagedWindow* mw = windowCurrent();
    return mw != nullptr ? mw->width : 0;
}

int windowHeight()
{
    ManagedWindow* mw = windowCurrent();
    return mw != nullptr ? mw->height : 0;
}

int windowGetRect(Rect* rect)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr || rect == nullptr) {
        return 0;
    }
    // win_get_rect reports success as 0, which is turned into the 1 used by this interface.
    return win_get_rect(mw->windowId, rect) == 0 ? 1 : 0;
}

// 0 can mean either no current window or a window at the left edge; windowGetRect tells the two
// apart.
int windowSX()
{
    Rect r;
    if (!windowGetRect(&r)) {
        return 0;
    }
    return r.left;
}

int windowSY()
{
    Rect r;
    if (!windowGetRect(&r)) {
        return 0;
    }
    return r.top;
}

int pointInWindow(int x, int y)
{
    Rect r;
    if (!windowGetRect(&r)) {
        return 0;
    }
    // All four edges count as inside: with left 10 and right 19, both x 10 and x 19 match.
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom ? 1 : 0;
}

// Applies op to the current window; 0 when there is none.
static int onCurrentWindow(void (*op)(int))
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    op(mw->windowId);
    return 1;
}

int windowHide()
{
    return onCurrentWindow(win_hide);
}

int windowShow()
{
    return onCurrentWindow(win_show);
}

int windowDraw()
{
    return onCurrentWindow(win_draw);
}

int windowDrawRect(int left, int top, int right, int bottom)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    Rect r{left, top, right, bottom};
    win_draw_rect(mw->windowId, &r);
    return 1;
}

// Addresses the window by slot, so the current selection is neither used nor changed.
int windowDrawRectID(int index, int left, int top, int right, int bottom)
{
    if (index < 0 || index >= MANAGED_WINDOW_MAX || windows[index].windowId == -1) {
        return 0;
    }
    Rect r{left, top, right, bottom};
    win_draw_rect(windows[index].windowId, &r);
    return 1;
}

int windowGetXres()
{
    return xres;
}

int windowGetYres()
{
    return yres;
}

// Functions are asked in the order added. A function added twice is asked twice, and a null one
// takes a place but is skipped by getInput.
void windowAddInputFunc(WindowInputFunc func)
{
    inputFunc = static_cast<WindowInputFunc*>(
        myrealloc(inputFunc, sizeof(*inputFunc) * static_cast<size_t>(numInputFunc + 1), __FILE__, __LINE__));
    inputFunc[numInputFunc++] = func;
}

void windowSetQuitFunc(WindowQuitFunc func)
{
    quitFunc = func;
}

int getInput()
{
    int code = get_input();
    bool confirm = kb_is_quit_key(code);
    // Asked on every call, whatever the code. When it answers true the input functions are not
    // called: the first time the caller gets 27, the second time -1, and so on in turn.
    if (quitFunc != nullptr && quitFunc(confirm)) {
        said_quit = 1 - said_quit;
        return said_quit != 0 ? -1 : 27;
    }
    // The first function to return true swallows the code, and the rest are not asked. Count and
    // array are read afresh on each pass, so a function added from within a callback is reached in
    // the same call.
    for (int i = 0; i < numInputFunc; i++) {
        if (inputFunc[i] != nullptr && inputFunc[i](code)) {
            return -1;
        }
    }
    return code;
}

// Update regions are reprinted last, after the movie, mouse and region steps, so they show values
// those steps changed in this frame.
int updateWindows()
{
    movieUpdate();
    mousemgrUpdate();
    if (checkRegionEnable) {
        checkAllRegions();
    }
    return update_widgets();
}

int windowEnableCheckRegion()
{
    checkRegionEnable = 1;
    return 1;
}

int windowDisableCheckRegion()
{
    checkRegionEnable = 0;
    return 1;
}

int windowSetHoldTime(int)
{
    return 1;
}

// movieRun reports success as 0, inverted here; a 0 from this function means either no current
// window or a movie that did not start.
int windowPlayMovie(const char* path)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    return movieRun(mw->windowId, path) == 0 ? 1 : 0;
}

int windowPlayMovieRect(const char* path, int x, int y, int width, int height)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    return movieRunRect(mw->windowId, path, x, y, width, height) == 0 ? 1 : 0;
}

int windowSetMovieFlags(int flags)
{
    return movieSetFlags(flags) == 0 ? 1 : 0;
}

int windowMoviePlaying()
{
    return moviePlaying();
}

void windowStopMovie()
{
    movieStop();
}

} // namespace drovane
