// Mouse cursor manager.
#include "int/mousemgr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compat.h"
#include "platform.h"
#include "int/datafile.h"
#include "int/memdbg.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"

namespace drovane {

namespace {

// Loads mouse cursors by name, keeps them in a fixed cache and shows either a still picture or a
// turning animation. Each cache entry holds raw pixels and the palette they came with, and the
// pixels given to the mouse are converted copies. A request looks in the cache first, loads and
// inserts on a miss, then shows the result; mousemgrUpdate must be called repeatedly to move an
// animation along. The current animation and palette point into cache entries, so freeing an entry
// has to clear them.
enum { M_FREE = 0, M_STATIC = 1, M_ANIMATED = 2 };

struct MouseManagerStaticData {
    // Raw pixels, owned by the cache entry and left unconverted so they can be converted again.
    unsigned char* data;
    int hotx;
    int hoty;
    int width;
    int height;
};

struct MouseManagerAnimatedData {
    unsigned char** field_0; // converted frames
    unsigned char** frames; // raw frames
    int* hotx;
    int* hoty;
    int width;
    int height;
    // Time for one pass through the frames; dividing by frameCount gives the time per step.
    float seconds;
    unsigned int nextTime;
    // Step added to currentFrame, either 1 or -1.
    int direction;
    // Frame at which the stepping stops.
    signed char target;
    signed char frameCount;
    signed char currentFrame;
};

struct MouseManagerCacheEntry {
    // Points to static or animated data depending on type, and is owned by the entry.
    void* data;
    int type;
    unsigned char palette[256 * 3];
    // Insertion number, not a count of users. Lookups leave it alone, so eviction goes by age of
    // loading rather than last use.
    int ref;
    char firstName[32];
    char secondName[32];
};

constexpr int NAME_LENGTH = 31;
constexpr int LINE_SIZE = 80;

} // namespace

static MouseManagerCacheEntry Cache[MOUSEMGR_CACHE_SIZE];
// Goes up with each insertion and so stays above the numbers already stored, which the search for
// the oldest entry relies on.
static int curref = 1;
// Slot of the last lookup hit or insertion. cacheFind changes it, so even a plain lookup affects
// what mousemgrResetMouse redraws.
static int lastMouseIndex = 0;
// Converted pixels of the still cursor. The mouse reads this buffer while it is shown, so free it
// only after the mouse has another shape.
static unsigned char* curMouseBuf = nullptr;
// Borrowed from a cache entry, as is curPal; neither is freed through these pointers.
static MouseManagerAnimatedData* curAnim = nullptr;
static unsigned char* curPal = nullptr;
static int animating = 0;

static const char* defaultNameMangler(const char* name)
{
    return name;
}

static int defaultRateCallback()
{
    return 1000;
}

static unsigned int defaultTimeCallback()
{
    return get_time();
}

static MousemgrNameMangler mouseNameMangler = defaultNameMangler;
static MousemgrRateFunc rateCallback = defaultRateCallback;
static MousemgrTimeFunc currentTimeCallback = defaultTimeCallback;

static void copyName(char* dest, const char* name)
{
    // Longer names are cut to 31 characters. cacheFind compares no more than that, so two names
    // that agree in their first 31 characters, ignoring case, share an entry.
    snprintf(dest, NAME_LENGTH + 1, "%s", name);
}

// Names that come from scripts or description files stay inside the patch directory.
static const char* mangledName(const char* name)
{
    // Null tells the callers to treat the name as not found. The check is made on the name as
    // given, before the mangler turns it into a path.
    if (name == nullptr || !db_name_is_safe(name)) {
        return nullptr;
    }
    return mouseNameMangler(name);
}

// The caller owns the result. Conversion works in place, so it is done on a copy and the raw
// pixels survive for a later conversion.
static unsigned char* convertedCopy(const unsigned char* pixels, unsigned char* palette, int width, int height)
{
    size_t size = (size_t)width * (size_t)height;
    unsigned char* copy = static_cast<unsigned char*>(mymalloc(size, __FILE__, __LINE__));
    memcpy(copy, pixels, size);
    datafileConvertData(copy, palette, width, height);
    return copy;
}

// Rebuilds the shown copy of a frame from its raw pixels with the palette.
static void reconvertFrame(MouseManagerAnimatedData* anim, int index, const unsigned char* palette)
{
    // Starts from the raw pixels again, because field_0 already holds the outcome of an earlier
    // conversion.
    memcpy(anim->field_0[index], anim->frames[index], (size_t)anim->width * anim->height);
    datafileConvertData(anim->field_0[index], palette, anim->width, anim->height);
}

// Also used for a half-loaded animation. The arrays start zeroed, so frames not reached are null
// and must be skipped: myfree ends the process on null.
static void freeAnimatedData(MouseManagerAnimatedData* anim)
{
    for (int index = 0; index < anim->frameCount; index++) {
        if (anim->field_0[index] != nullptr) {
            myfree(anim->field_0[index], __FILE__, __LINE__);
        }
        if (anim->frames[index] != nullptr) {
            myfree(anim->frames[index], __FILE__, __LINE__);
        }
    }
    myfree(anim->field_0, __FILE__, __LINE__);
    myfree(anim->frames, __FILE__, __LINE__);
    myfree(anim->hotx, __FILE__, __LINE__);
    myfree(anim->hoty, __FILE__, __LINE__);
    myfree(anim, __FILE__, __LINE__);
}

// Releases what the entry owns and marks the slot free; on a slot that is already free it just
// resets the fields. A still cursor on screen is unaffected, since the mouse shows the separate
// copy in curMouseBuf.
static void freeCacheEntry(MouseManagerCacheEntry* entry)
{
    if (entry->type == M_STATIC) {
        MouseManagerStaticData* data = static_cast<MouseManagerStaticData*>(entry->data);
        myfree(data->data, __FILE__, __LINE__);
        myfree(data, __FILE__, __LINE__);
    } else if (entry->type == M_ANIMATED) {
        MouseManagerAnimatedData* anim = static_cast<MouseManagerAnimatedData*>(entry->data);
        // The current animation must not outlive its entry.
        if (curAnim == anim) {
            curAnim = nullptr;
            curPal = nullptr;
            animating = 0;
        }
        freeAnimatedData(anim);
    }
    entry->data = nullptr;
    entry->type = M_FREE;
    entry->firstName[0] = '\0';
}

static int cacheFind(const char* name)
{
    for (int index = 0; index < MOUSEMGR_CACHE_SIZE; index++) {
        MouseManagerCacheEntry* entry = &Cache[index];
        // A freed slot can keep an old secondName, so free slots must be skipped before names are
        // compared.
        if (entry->type == M_FREE) {
            continue;
        }
        if (compat_strnicmp(entry->firstName, name, NAME_LENGTH) == 0
            || compat_strnicmp(entry->secondName, name, NAME_LENGTH) == 0) {
            lastMouseIndex = index;
            return index;
        }
    }
    return -1;
}

// Takes ownership of data and returns its slot. A slot with the same first name is replaced, else
// the first free one is used, else the oldest entry is evicted. Pointers to an evicted or replaced
// entry's data are dead afterwards.
static int cacheInsert(void* data, int type, const unsigned char* palette, const char* name)
{
    int slot = -1;
    char shortName[NAME_LENGTH + 1];
    // Stored names are cut, so the new one must be cut the same way or a long name would not match
    // its own entry.
    copyName(shortName, name);
    for (int index = 0; index < MOUSEMGR_CACHE_SIZE; index++) {
        if (Cache[index].type != M_FREE && compat_stricmp(Cache[index].firstName, shortName) == 0) {
            slot = index;
            break;
        }
    }
    if (slot == -1) {
        for (int index = 0; index < MOUSEMGR_CACHE_SIZE; index++) {
            if (Cache[index].type == M_FREE) {
                slot = index;
                break;
            }
        }
    }
    if (slot == -1) {
        int oldest = curref;
        for (int index = 0; index < MOUSEMGR_CACHE_SIZE; index++) {
            // Keeps the lowest insertion number: with 5, 3 and 9 in the cache, the entry numbered
            // 3 goes.
            if (Cache[index].ref < oldest) {
                oldest = Cache[index].ref;
                slot = index;
            }
        }
    }
    if (slot == -1) {
        debug_printf("Mouse cache overflow!!!!\n");
        platform_exit(1);
        // A test's end that returns cannot resume here.
        std::abort();
    }

    MouseManagerCacheEntry* entry = &Cache[slot];
    // Must come before the fields are overwritten, as it needs the old type and data to free them
    // and to drop the current animation.
    freeCacheEntry(entry);
    entry->type = type;
    memcpy(entry->palette, palette, sizeof(entry->palette));
    entry->ref = curref++;
    copyName(entry->firstName, name);
    entry->secondName[0] = '\0';
    entry->data = data;
    lastMouseIndex = slot;
    return slot;
}

// Converts the raw pixels with the entry's palette and shows them at the given hotspot, which is
// not stored in the entry.
static void setStaticCursor(MouseManagerCacheEntry* entry, int hotx, int hoty)
{
    MouseManagerStaticData* data = static_cast<MouseManagerStaticData*>(entry->data);
    unsigned char* previous = curMouseBuf;
    curMouseBuf = convertedCopy(data->data, entry->palette, data->width, data->height);
    // The mouse keeps the buffer it is given: the old one goes only after the new one is in place.
    mouse_set_shape(curMouseBuf, data->width, data->height, data->width, hotx, hoty, 0);
    if (previous != nullptr) {
        myfree(previous, __FILE__, __LINE__);
    }
}

// The mouse gets the cached frame itself rather than a copy, so the animation must stay alive
// while it is shown.
static void showAnimFrame(MouseManagerAnimatedData* anim)
{
    int frame = anim->currentFrame;
    mouse_set_shape(anim->field_0[frame], anim->width, anim->height, anim->width, anim->hotx[frame],
        anim->hoty[frame], 0);
}

static void makeCurrentAnim(MouseManagerCacheEntry* entry)
{
    curAnim = static_cast<MouseManagerAnimatedData*>(entry->data);
    curPal = entry->palette;
    animating = 1;
}

static void stopAnimation()
{
    curPal = nullptr;
    curAnim = nullptr;
    animating = 0;
}

// Call this after the mouse has been given another shape, as it may still be reading the buffer
// before that.
static void freeCurMouseBuf()
{
    if (curMouseBuf != nullptr) {
        myfree(curMouseBuf, __FILE__, __LINE__);
        curMouseBuf = nullptr;
    }
}

void initMousemgr()
{
    mouse_set_sensitivity(1.0);
}

void mousemgrSetNameMangler(MousemgrNameMangler mangler)
{
    mouseNameMangler = mangler != nullptr ? mangler : defaultNameMangler;
}

// The two callbacks must agree: rateFunc gives the ticks in a second of the clock that timeFunc
// reads. Null restores the default for that callback.
void mousemgrSetTimeCallback(MousemgrRateFunc rateFunc, MousemgrTimeFunc timeFunc)
{
    rateCallback = rateFunc != nullptr ? rateFunc : defaultRateCallback;
    currentTimeCallback = timeFunc != nullptr ? timeFunc : defaultTimeCallback;
}

// Returns 1 on success and 0 if the name is refused or the picture cannot be loaded. For a cached
// animation the hotspot arguments are ignored, since its frames have their own.
int mouseSetMouseShape(const char* name, int hotx, int hoty)
{
    int index = cacheFind(name);
    if (index != -1 && Cache[index].type == M_ANIMATED) {
        makeCurrentAnim(&Cache[index]);
        return 1;
    }
    if (index == -1) {
        const char* path = mangledName(name);
        if (path == nullptr) {
            return 0;
        }
        int width;
        int height;
        unsigned char* pixels = loadRawDataFile(path, &width, &height);
        if (pixels == nullptr) {
            return 0;
        }
        MouseManagerStaticData* data =
            static_cast<MouseManagerStaticData*>(mymalloc(sizeof(MouseManagerStaticData), __FILE__, __LINE__));
        *data = MouseManagerStaticData{pixels, hotx, hoty, width, height};
        // The entry takes over both the record and its pixels.
        index = cacheInsert(data, M_STATIC, datafileGetPalette(), name);
    }
    // Uses the caller's hotspot. The entry keeps the one it was loaded with, which
    // mouseSetMousePointer and mousemgrResetMouse use.
    setStaticCursor(&Cache[index], hotx, hoty);
    animating = 0;
    return 1;
}

static bool hasMouExtension(const char* name)
{
    // The last dot counts, so "a.b.MOU" matches and a name without a dot does not.
    const char* dot = strrchr(name, '.');
    return dot != nullptr && compat_stricmp(dot + 1, "mou") == 0;
}

// Reads one line without its line end; false at the end of the file.
static bool readLine(DB_FILE* stream, char* line)
{
    if (db_fgets(line, LINE_SIZE, stream) == nullptr) {
        return false;
    }
    // Cuts at the first line-end character, whether the line ends in "\r\n", in "\n" or, as a last
    // line may, in neither.
    line[strcspn(line, "\r\n")] = '\0';
    return true;
}

static bool isAnimLine(const char* line)
{
    return compat_strnicmp(line, "anim", 4) == 0;
}

// Shows a cursor by name, whatever its kind. A cached one is shown directly, a .mou name goes to
// mouseSetMouseShape with hotspot 0, 0, and other names must be descriptions starting with "anim",
// which mouseSetFrame opens again and loads.
int mouseSetMousePointer(const char* name)
{
    int index = cacheFind(name);
    if (index != -1) {
        MouseManagerCacheEntry* entry = &Cache[index];
        stopAnimation();
        if (entry->type == M_STATIC) {
            MouseManagerStaticData* data = static_cast<MouseManagerStaticData*>(entry->data);
            setStaticCursor(entry, data->hotx, data->hoty);
        } else {
            MouseManagerAnimatedData* anim = static_cast<MouseManagerAnimatedData*>(entry->data);
            // Current frame and target are both 0, so the animation is shown at rest on its first
            // frame.
            anim->currentFrame = 0;
            anim->target = 0;
            makeCurrentAnim(entry);
            showAnimFrame(anim);
            // Freed last, once the mouse shows the animation frame instead.
            freeCurMouseBuf();
        }
        return 1;
    }

    if (hasMouExtension(name)) {
        return mouseSetMouseShape(name, 0, 0);
    }

    const char* path = mangledName(name);
    DB_FILE* stream = path != nullptr ? db_fopen(path, "r") : nullptr;
    if (stream == nullptr) {
        debug_printf("Can't find %s\n", path != nullptr ? path : name);
        return 0;
    }
    char line[LINE_SIZE];
    bool anim = readLine(stream, line) && line[0] != '\0' && isAnimLine(line);
    db_fclose(stream);
    if (!anim) {
        return 0;
    }
    int rc = mouseSetFrame(name, 0);
    if (rc == 0) {
        return 0;
    }
    copyName(Cache[lastMouseIndex].secondName, name);
    return 1;
}

// Compares the distance straight to the target with the distance around the end. From 6 to 1 of 8
// frames it is 5 back or 3 forward, so the result is 1 and the frames run 7, 0, 1. Equal distances
// take the way around the end.
static int shorterDirection(int current, int target, int count)
{
    if (target < current) {
        return current - target < target + count - current ? -1 : 1;
    }
    return target - current < current + count - target ? 1 : -1;
}

// Builds an animated cursor from an open description whose first line was read; null when the description or
// one of its frames is unusable.
static MouseManagerAnimatedData* loadAnimation(DB_FILE* stream, const char* firstLine, const char* path, int frame,
    unsigned char* palette)
{
    const char* blank = strchr(firstLine, ' ');
    if (blank == nullptr) {
        return nullptr;
    }
    int count = 0;
    float seconds = 0.0f;
    // Both numbers are required: "anim 8 1.5" means 8 frames and 1.5 seconds for a full turn.
    if (sscanf(blank + 1, "%d %f", &count, &seconds) != 2) {
        return nullptr;
    }
    // Frame numbers are signed bytes.
    if (count < 1 || count > MOUSEMGR_MAX_FRAMES || !std::isfinite(seconds) || seconds < 0.0f) {
        debug_printf("Bad frame count %d in %s\n", count, path);
        return nullptr;
    }
    if (seconds > MOUSEMGR_MAX_SECONDS) {
        debug_printf("Bad turn time %.0f in %s\n", static_cast<double>(seconds), path);
        return nullptr;
    }

    MouseManagerAnimatedData* anim =
        static_cast<MouseManagerAnimatedData*>(mycalloc(1, sizeof(MouseManagerAnimatedData), __FILE__, __LINE__));
    anim->field_0 = static_cast<unsigned char**>(mycalloc((size_t)count, sizeof(unsigned char*), __FILE__, __LINE__));
    anim->frames = static_cast<unsigned char**>(mycalloc((size_t)count, sizeof(unsigned char*), __FILE__, __LINE__));
    anim->hotx = static_cast<int*>(mycalloc((size_t)count, sizeof(int), __FILE__, __LINE__));
    anim->hoty = static_cast<int*>(mycalloc((size_t)count, sizeof(int), __FILE__, __LINE__));
    // Set before any frame is loaded, because freeAnimatedData uses it to clean up after a
    // failure.
    anim->frameCount = (signed char)count;
    anim->seconds = seconds;
    anim->nextTime = currentTimeCallback();
    anim->currentFrame = 0;
    anim->target = (signed char)frame;
    // The cursor starts at frame 0 and turns toward the requested one. With 8 frames, 3 is reached
    // forward, while 6 is reached backward through 7.
    anim->direction = frame < count / 2 ? 1 : -1;

    for (int index = 0; index < count; index++) {
        char line[LINE_SIZE];
        if (!readLine(stream, line) || line[0] == '\0') {
            // A short list would leave frames that were never loaded.
            debug_printf("Not enough frames in %s, got %d, needed %d", path, index, count);
            freeAnimatedData(anim);
            return nullptr;
        }
        char* space = strchr(line, ' ');
        if (space == nullptr) {
            debug_printf("Bad line %s in %s\n", line, path);
            freeAnimatedData(anim);
            return nullptr;
        }
        *space = '\0';
        int hotx = 0;
        int hoty = 0;
        // A hotspot number missing from the line stays 0.
        sscanf(space + 1, "%d %d", &hotx, &hoty);
        const char* framePath = mangledName(line);
        int width = 0;
        int height = 0;
        unsigned char* pixels = framePath != nullptr ? loadRawDataFile(framePath, &width, &height) : nullptr;
        // The mouse draws every frame at one size: a frame of another size would be read past its end.
        if (pixels == nullptr || (index > 0 && (width != anim->width || height != anim->height))) {
            debug_printf("Bad frame %s in %s\n", line, path);
            // These pixels are not yet in the animation, so freeAnimatedData would miss them.
            if (pixels != nullptr) {
                myfree(pixels, __FILE__, __LINE__);
            }
            freeAnimatedData(anim);
            return nullptr;
        }
        // Copied anew for each frame, so the caller ends up with the last frame's palette, and
        // that one goes into the cache entry.
        memcpy(palette, datafileGetPalette(), 768);
        anim->frames[index] = pixels;
        anim->field_0[index] = convertedCopy(pixels, palette, width, height);
        anim->hotx[index] = hotx;
        anim->hoty[index] = hoty;
        anim->width = width;
        anim->height = height;
    }
    return anim;
}

// Turns an animated cursor toward a frame, loading it first if needed. The frame is a target:
// mousemgrUpdate moves there step by step. For a cached still cursor the frame is ignored and the
// cursor is simply shown.
int mouseSetFrame(const char* name, int frame)
{
    int index = cacheFind(name);
    if (index != -1) {
        MouseManagerCacheEntry* entry = &Cache[index];
        if (entry->type == M_ANIMATED) {
            MouseManagerAnimatedData* anim = static_cast<MouseManagerAnimatedData*>(entry->data);
            anim->target = (signed char)frame;
            anim->direction = shorterDirection(anim->currentFrame, frame, anim->frameCount);
            // If this animation is already running, its current frame is on screen and nothing
            // needs redrawing.
            if (!animating || curAnim != anim) {
                reconvertFrame(anim, anim->currentFrame, entry->palette);
                showAnimFrame(anim);
                freeCurMouseBuf();
            }
            makeCurrentAnim(entry);
            // Setting the time to now lets the next update take a step without waiting.
            anim->nextTime = currentTimeCallback();
            return 1;
        }
        mouseSetMousePointer(name);
        return 1;
    }

    // The old animation stops before loading, so a failed load leaves none running while the mouse
    // keeps its last shape.
    if (animating) {
        stopAnimation();
    }

    const char* path = mangledName(name);
    DB_FILE* stream = path != nullptr ? db_fopen(path, "r") : nullptr;
    if (stream == nullptr) {
        debug_printf("mouseSetFrame: couldn't find %s\n", path != nullptr ? path : name);
        return 0;
    }
    char line[LINE_SIZE];
    if (!readLine(stream, line) || !isAnimLine(line)) {
        db_fclose(stream);
        // Only animated cursors are described by files; a failure to load the cursor is reported as one.
        return hasMouExtension(name) ? mouseSetMousePointer(name) : 0;
    }
    unsigned char palette[768];
    MouseManagerAnimatedData* anim = loadAnimation(stream, line, path, frame, palette);
    // Closed before the result is tested, so success and failure both release the stream.
    db_fclose(stream);
    if (anim == nullptr) {
        return 0;
    }
    index = cacheInsert(anim, M_ANIMATED, palette, name);
    MouseManagerCacheEntry* entry = &Cache[index];
    copyName(entry->secondName, name);
    makeCurrentAnim(entry);
    showAnimFrame(anim);
    freeCurMouseBuf();
    return 1;
}

// Moves the current animation by at most one frame per call, and does nothing before nextTime.
void mousemgrUpdate()
{
    if (!animating) {
        return;
    }
    if (curAnim == nullptr) {
        debug_printf("Animating == 1 but curAnim == 0\n");
        return;
    }
    unsigned int now = currentTimeCallback();
    if (now < curAnim->nextTime) {
        return;
    }
    // Ticks per frame: at 1000 ticks a second, 2 seconds and 8 frames give 250.
    double period = (double)rateCallback() * ((double)curAnim->seconds / curAnim->frameCount);
    // Counts from now rather than from the missed time, so a late call does not cause a burst of
    // steps to catch up.
    curAnim->nextTime = now + (unsigned int)(long long)period;
    // At the target the frame stays put, but animating remains set, so a new target is picked up
    // by later calls.
    if (curAnim->currentFrame == curAnim->target) {
        return;
    }
    int next = curAnim->currentFrame + curAnim->direction;
    // Wraps at both ends: with 8 frames, a step back from 0 gives 7 and a step forward from 7
    // gives 0.
    if (next < 0) {
        next = curAnim->frameCount - 1;
    } else if (next >= curAnim->frameCount) {
        next = 0;
    }
    curAnim->currentFrame = (signed char)next;
    reconvertFrame(curAnim, next, curPal);
    showAnimFrame(curAnim);
}

// Shows the last used cursor again, converting from the raw pixels with the palette stored in its
// entry. For an animation, every frame is converted, not just the visible one.
void mousemgrResetMouse()
{
    MouseManagerCacheEntry* entry = &Cache[lastMouseIndex];
    if (entry->type == M_STATIC) {
        if (curMouseBuf == nullptr) {
            debug_printf("Hm, current mouse type is M_STATIC, but no current mouse pointer\n");
            return;
        }
        MouseManagerStaticData* data = static_cast<MouseManagerStaticData*>(entry->data);
        setStaticCursor(entry, data->hotx, data->hoty);
    } else if (entry->type == M_ANIMATED) {
        if (curAnim == nullptr) {
            debug_printf("Hm, current mouse type is M_ANIMATED, but no current mouse pointer\n");
            return;
        }
        for (int index = 0; index < curAnim->frameCount; index++) {
            reconvertFrame(curAnim, index, entry->palette);
        }
        showAnimFrame(curAnim);
    }
}

void mousemgrClose()
{
    // The mouse lets go of its shape first, because the buffers freed below may be the ones it is
    // showing.
    mouse_set_shape(nullptr, 0, 0, 0, 0, 0, 0);
    freeCurMouseBuf();
    for (MouseManagerCacheEntry& entry : Cache) {
        freeCacheEntry(&entry);
    }
    stopAnimation();
}

void mouseHide()
{
    mouse_hide();
}

void mouseShow()
{
    mouse_show();
}

// Remains true after the target frame is reached; it tells that an animation is current, not that
// it is moving.
bool mousemgrAnimating()
{
    return animating != 0;
}

void mousemgrGetAnimState(int* current, int* target, int* direction, int* count)
{
    // With no current animation the four outputs are set to -1, which is not a valid frame count.
    if (curAnim == nullptr) {
        *current = *target = *direction = *count = -1;
        return;
    }
    *current = curAnim->currentFrame;
    *target = curAnim->target;
    *direction = curAnim->direction;
    *count = curAnim->frameCount;
}

} // namespace drovane
