// Widgets of the managed windows.
#include "int/widget.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "int/datafile.h"
#include "int/memdbg.h"
#include "int/sound.h"
#include "int/window.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// One slot of the growable region array. A region's id is its index plus one, so 0 is free to mean
// failure, and a deleted slot keeps its place until a later add takes it over.
struct TextRegion {
    int win;
    int inUse;
    int x;
    int y;
    // Width and height are in pixels and already include the extra pixel of a shadow when the
    // region was added with one.
    int width;
    int height;
    int justification;
    int flags;
    int background;
    int font;
};

// A clickable area laid over a text region. It refers to that region by id rather than by pointer,
// because the text region array can move when it grows.
struct TextInputRegion {
    int textRegionId;
    int inUse;
    int value1;
    int unused1;
    int length;
    // The caller's buffer, kept as a pointer and not copied, so it must outlive the region. The
    // delete function receives it back.
    char* text;
    int unused2;
    int unused3;
    int buttonId;
    TextInputDeleteFunc deleteFunc;
    int value2;
    void* deleteFuncData;
};

// One periodically refreshed value on a window. The data pointer is read again at each update, so
// what it points to must live as long as the region.
struct UpdateRegion {
    int win;
    int x;
    int y;
    // Two selectors in one number: the low byte says how to read the data, the next byte how to
    // show it.
    int type;
    int flags;
    void* data;
    UpdateRegionFunc updateFunc;
    UpdateRegionFunc drawFunc;
};

// The single status bar. It owns both bitmaps, which share the same width and height, so one
// offset addresses the same pixel in either.
struct StatusBar {
    unsigned char* background;
    unsigned char* fill;
    int win;
    int x;
    int y;
    int width;
    int height;
    // Filled, start and end are columns counted from the bar's left edge. They are stored
    // unclamped and limited only when drawn.
    int filled;
    int start;
    int end;
};

// Text flag bit that makes a new region one pixel wider and taller.
constexpr int SHADOW = 0x10000;

} // namespace

static TextRegion* textRegions = nullptr;
static int numTextRegions = 0;
static TextInputRegion* textInputRegions = nullptr;
static int numTextInputRegions = 0;
static UpdateRegion* updateRegions[UPDATE_REGION_SLOTS];
static StatusBar statusBar;
static int statusBarActive = 0;

// --- Text regions ---

static int fontHeight(int font)
{
    // The text height is that of the current font, so the wanted font is selected for the
    // measurement and the caller's font is put back afterwards.
    int previous = text_curr();
    text_font(font);
    int height = text_height();
    text_font(previous);
    return height;
}

static TextRegion* textRegion(int id)
{
    // Ids run from 1 to the array size. The returned pointer holds only until the next add, which
    // may reallocate the array.
    if (id < 1 || id > numTextRegions || !textRegions[id - 1].inUse) {
        return nullptr;
    }
    return &textRegions[id - 1];
}

int win_add_text_region(int win, int x, int y, int width, int font, int justification, int flags, int background)
{
    // The first free slot is reused before the array grows, so the id of a deleted region can come
    // to name a new one.
    int index = 0;
    while (index < numTextRegions && textRegions[index].inUse) {
        index++;
    }
    if (index == numTextRegions) {
        textRegions = static_cast<TextRegion*>(
            myrealloc(textRegions, sizeof(TextRegion) * (size_t)(numTextRegions + 1), __FILE__, __LINE__));
        numTextRegions++;
    }
    // With the shadow bit set, a width of 100 and a font height of 10 are stored as 101 and 11.
    int shadow = (flags & SHADOW) != 0 ? 1 : 0;
    textRegions[index] = TextRegion{win, 1, x, y, width + shadow, fontHeight(font) + shadow, justification, flags,
        background, font};
    return index + 1;
}

int win_print_substr_region(int id, const char* text, int length)
{
    TextRegion* region = textRegion(id);
    if (region == nullptr || text == nullptr) {
        return 0;
    }
    int previous = text_curr();
    text_font(region->font);
    // The whole rectangle is painted with the background first, so a shorter text leaves nothing
    // of a longer one behind.
    win_fill(region->win, region->x, region->y, region->width, region->height, region->background);
    windowPrintBuf(region->win, text, length, region->width, win_height(region->win), region->x, region->y,
        region->flags | 0x2000000, region->justification);
    text_font(previous);
    return 1;
}

int win_print_text_region(int id, const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    return win_print_substr_region(id, text, (int)strlen(text));
}

int win_update_text_region(int id)
{
    TextRegion* region = textRegion(id);
    if (region == nullptr) {
        return 0;
    }
    Rect rect{region->x, region->y, region->x + region->width, region->y + text_height()};
    win_draw_rect(region->win, &rect);
    return 1;
}

int win_delete_text_region(int id)
{
    TextRegion* region = textRegion(id);
    if (region == nullptr) {
        return 0;
    }
    // Only the slot is released. Nothing is erased from the window, and the other ids stay valid
    // because no slot moves.
    region->inUse = 0;
    return 1;
}

int win_text_region_style(int id, int font, int justification, int flags, int background)
{
    TextRegion* region = textRegion(id);
    if (region == nullptr) {
        return 0;
    }
    // Only the stored style changes here. Text already in the window keeps its look until the
    // region is printed again.
    region->font = font;
    region->justification = justification;
    region->height = fontHeight(font);
    if ((region->flags & SHADOW) == 0 && (flags & SHADOW) != 0) {
        region->width++;
        region->height++;
    }
    region->flags = flags;
    region->background = background;
    return 1;
}

int win_center_str(int win, const char* text, int y, int flags)
{
    // The width is measured in the current font, so the caller selects the font first. In a window
    // 640 wide, a text 100 wide starts at x 270. A text wider than the window gets a negative x.
    win_print(win, text, 0, (win_width(win) - text_width(text)) / 2, y, flags);
    return 1;
}

// --- Text input regions ---

static TextInputRegion* textInputRegion(int id)
{
    if (id < 1 || id > numTextInputRegions || !textInputRegions[id - 1].inUse) {
        return nullptr;
    }
    return &textInputRegions[id - 1];
}

int win_add_text_input_region(int textRegionId, char* text, int value1, int value2)
{
    // The text region must exist already, since it supplies the window, position, width and font
    // of the button. Returns 0 without it, otherwise an id of 1 or more.
    TextRegion* region = textRegion(textRegionId);
    if (region == nullptr) {
        return 0;
    }
    int index = 0;
    while (index < numTextInputRegions && textInputRegions[index].inUse) {
        index++;
    }
    if (index == numTextInputRegions) {
        textInputRegions = static_cast<TextInputRegion*>(myrealloc(textInputRegions,
            sizeof(TextInputRegion) * (size_t)(numTextInputRegions + 1), __FILE__, __LINE__));
        numTextInputRegions++;
    }
    int id = index + 1;
    TextInputRegion* input = &textInputRegions[index];
    // A reused slot still holds the delete function and data of its former owner. Clearing it
    // keeps them from being called for the new region.
    memset(input, 0, sizeof(*input));
    input->textRegionId = textRegionId;
    input->inUse = 1;
    input->value1 = value1;
    // The length is taken once, here, and does not follow later changes to the buffer.
    input->length = text != nullptr ? (int)strlen(text) : 0;
    input->text = text;
    input->value2 = value2;
    // The up callback would swallow the code without the keep-code flag: a click must reach the input queue.
    input->buttonId = win_register_button(region->win, region->x, region->y, region->width, fontHeight(region->font),
        -1, -1, -1, TEXT_INPUT_REGION_CODE_BASE + id, nullptr, nullptr, nullptr, BUTTON_KEEP_CODE);
    // Registration can fail with -1. The region is still created then, and the same value tells
    // the delete code that there is no button to remove.
    if (input->buttonId != -1) {
        win_register_button_func(input->buttonId, nullptr, nullptr, nullptr, textInputRegionDispatch);
    }
    if (text != nullptr) {
        win_print_text_region(textRegionId, text);
    }
    return id;
}

int win_delete_text_input_region(int id)
{
    TextInputRegion* input = textInputRegion(id);
    if (input == nullptr) {
        return 0;
    }
    // The callback runs while the region is still marked in use. It may add regions too, which can
    // move the array and leave the old pointer dangling.
    if (input->deleteFunc != nullptr) {
        input->deleteFunc(input->text, input->deleteFuncData);
    }
    // The callback may have deleted regions itself: look again.
    input = &textInputRegions[id - 1];
    win_delete_text_region(input->textRegionId);
    // A deleted region must stop posting its code, and its slot can be reused.
    if (input->buttonId != -1) {
        win_delete_button(input->buttonId);
        input->buttonId = -1;
    }
    input->inUse = 0;
    return 1;
}

int win_delete_all_text_input_regions(int win)
{
    // The loop indexes the array and reads its size afresh on each pass, so delete functions that
    // add regions cannot leave it with a stale pointer or bound.
    for (int index = 0; index < numTextInputRegions; index++) {
        TextInputRegion* input = &textInputRegions[index];
        if (!input->inUse) {
            continue;
        }
        int regionId = input->textRegionId;
        // An input region stores no window of its own, so its window is found through its text
        // region's slot. The slot's in-use mark is not consulted, so an input region whose text
        // region was deleted earlier is still matched.
        if (regionId >= 1 && regionId <= numTextRegions && textRegions[regionId - 1].win == win) {
            win_delete_text_input_region(index + 1);
        }
    }
    return 1;
}

int win_set_text_input_delete_func(int id, TextInputDeleteFunc func, void* data)
{
    TextInputRegion* input = textInputRegion(id);
    if (input == nullptr) {
        return 0;
    }
    // Replaces any earlier function. A null function means deletion calls nothing.
    input->deleteFunc = func;
    input->deleteFuncData = data;
    return 1;
}

// Does nothing itself: the click takes effect through the key code that the button posts.
void textInputRegionDispatch(int, int)
{
}

void windowSelectTextInputRegion(int)
{
}

// --- Update regions ---

int win_register_update(int win, int x, int y, UpdateRegionFunc updateFunc, UpdateRegionFunc drawFunc, void* data,
    int type, int flags)
{
    // Unlike the text regions, these slots are fixed in number and numbered from 0. Slot 0 is
    // therefore a valid result, and -1 means that all are taken.
    for (int slot = 0; slot < UPDATE_REGION_SLOTS; slot++) {
        if (updateRegions[slot] == nullptr) {
            UpdateRegion* region = static_cast<UpdateRegion*>(mymalloc(sizeof(UpdateRegion), __FILE__, __LINE__));
            *region = UpdateRegion{win, x, y, type, flags, data, updateFunc, drawFunc};
            updateRegions[slot] = region;
            return slot;
        }
    }
    return -1;
}

int win_delete_update_region(int slot)
{
    if (slot < 0 || slot >= UPDATE_REGION_SLOTS || updateRegions[slot] == nullptr) {
        return 0;
    }
    myfree(updateRegions[slot], __FILE__, __LINE__);
    // A null pointer is what marks the slot as free for the next registration and makes the update
    // and draw loops pass over it.
    updateRegions[slot] = nullptr;
    return 1;
}

int win_delete_all_update_regions(int win)
{
    for (int slot = 0; slot < UPDATE_REGION_SLOTS; slot++) {
        if (updateRegions[slot] != nullptr && updateRegions[slot]->win == win) {
            win_delete_update_region(slot);
        }
    }
    return 1;
}

static int truncatedInt(double value)
{
    // Converting a double outside the int range is undefined in C++, so such values are limited
    // first. The negated comparison also catches NaN, which fails every ordering test and yields
    // 0. For example, 3e9 gives 2147483647 and -2.9 gives -2.
    if (!(value > -2147483648.0)) {
        return value != value ? 0 : INT32_MIN;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    return (int)value;
}

int update_widgets()
{
    double value = 0.0;
    for (int slot = 0; slot < UPDATE_REGION_SLOTS; slot++) {
        UpdateRegion* region = updateRegions[slot];
        if (region == nullptr) {
            continue;
        }
        // The first switch turns the data into a number and the second formats it. Text input is
        // printed directly and never reaches the second switch, so its output type does not
        // matter.
        switch (region->type & 0xFF) {
        case UPDATE_INPUT_INT:
            value = *static_cast<int*>(region->data);
            break;
        case UPDATE_INPUT_FLOAT:
            value = *static_cast<float*>(region->data);
            break;
        case UPDATE_INPUT_SCALED:
            // The divisor is the long-standing one, not 65536.
            value = *static_cast<float*>(region->data) / 65636.0;
            break;
        case UPDATE_INPUT_NONE:
            break;
        case UPDATE_INPUT_TEXT:
            win_print(region->win, static_cast<char*>(region->data), 0, region->x, region->y, region->flags);
            continue;
        default:
            debug_printf("Invalid input type given to win_register_update\n");
            continue;
        }

        char text[80];
        switch (region->type & 0xFF00) {
        case UPDATE_OUTPUT_INT:
            snprintf(text, sizeof(text), " %d ", truncatedInt(value));
            break;
        case UPDATE_OUTPUT_FLOAT:
            snprintf(text, sizeof(text), " %f ", value);
            break;
        case UPDATE_OUTPUT_PERCENT:
            // The value is a fraction: 0.5 is shown as 50.00%, with the number padded to six
            // characters so that the text keeps its width as the value changes.
            snprintf(text, sizeof(text), " %6.2f%% ", value * 100.0);
            break;
        case UPDATE_OUTPUT_CALLBACK:
            // The region is not touched after this call, so the function may delete its own update
            // region.
            if (region->updateFunc != nullptr) {
                region->updateFunc(region->data);
            }
            continue;
        default:
            debug_printf("Invalid output type given to win_register_update\n");
            continue;
        }
        win_print(region->win, text, 0, region->x, region->y, region->flags | 0x1000000);
    }
    return 1;
}

void win_do_updateregions()
{
    update_widgets();
}

int widgetDoInput()
{
    update_widgets();
    return 0;
}

int draw_widgets()
{
    for (UpdateRegion* region : updateRegions) {
        // Only callback regions have a drawing step of their own. The numeric and text kinds are
        // printed by update_widgets instead.
        if (region != nullptr && (region->type & 0xFF00) == UPDATE_OUTPUT_CALLBACK && region->drawFunc != nullptr) {
            region->drawFunc(region->data);
        }
    }
    return 1;
}

// --- Whole ---

void win_delete_widgets(int win)
{
    // Input regions go first: this runs their delete functions, removes their buttons and releases
    // the text regions beneath them. The loop after it then releases the window's remaining plain
    // text regions.
    win_delete_all_text_input_regions(win);
    for (int index = 0; index < numTextRegions; index++) {
        if (textRegions[index].win == win) {
            textRegions[index].inUse = 0;
        }
    }
    win_delete_all_update_regions(win);
}

static void releaseStatusBar()
{
    if (statusBar.background != nullptr) {
        myfree(statusBar.background, __FILE__, __LINE__);
    }
    if (statusBar.fill != nullptr) {
        myfree(statusBar.fill, __FILE__, __LINE__);
    }
    // Zeroing the struct clears the freed pointers, so a second call finds nothing to free.
    memset(&statusBar, 0, sizeof(statusBar));
    statusBarActive = 0;
}

static void freeRegionArrays()
{
    if (textRegions != nullptr) {
        myfree(textRegions, __FILE__, __LINE__);
        textRegions = nullptr;
    }
    // With the counts at zero, each id from before fails the range check, and the next add starts
    // again from id 1.
    numTextRegions = 0;
    if (textInputRegions != nullptr) {
        myfree(textInputRegions, __FILE__, __LINE__);
        textInputRegions = nullptr;
    }
    numTextInputRegions = 0;
}

int initWidgets()
{
    // A restart frees what an earlier run left instead of leaking it.
    freeRegionArrays();
    for (UpdateRegion*& region : updateRegions) {
        if (region != nullptr) {
            myfree(region, __FILE__, __LINE__);
            region = nullptr;
        }
    }
    releaseStatusBar();
    return 0;
}

int widgetsClose()
{
    freeRegionArrays();
    releaseStatusBar();
    return 0;
}

// --- Forwarders ---

int windowAddTextRegion(int x, int y, int width, int font, int justification, int flags, int background)
{
    int win = windowGetVXWID();
    // Failure is -1 here, while win_add_text_region reports ids from 1 upward.
    if (windowGetID() == -1 || win == -1) {
        return -1;
    }
    return win_add_text_region(win, x, y, width, font, justification, flags, background);
}

int windowPrintTextRegion(int id, const char* text)
{
    return win_print_text_region(id, text);
}

int windowUpdateTextRegion(int id)
{
    return win_update_text_region(id);
}

int windowDeleteTextRegion(int id)
{
    return win_delete_text_region(id);
}

int windowTextRegionStyle(int id, int font, int justification, int flags, int background)
{
    return win_text_region_style(id, font, justification, flags, background);
}

int windowAddTextInputRegion(int textRegionId, char* text, int value1, int value2)
{
    return win_add_text_input_region(textRegionId, text, value1, value2);
}

int windowDeleteTextInputRegion(int id)
{
    // An id of -1 stands for all input regions of the current window. Any other value names a
    // single region.
    if (id != -1) {
        return win_delete_text_input_region(id);
    }
    int win = windowGetVXWID();
    if (windowGetID() == -1 || win == -1) {
        return 0;
    }
    return win_delete_all_text_input_regions(win);
}

int windowSetTextInputDeleteFunc(int id, TextInputDeleteFunc func, void* data)
{
    return win_set_text_input_delete_func(id, func, data);
}

// --- Status bar ---

static int clampColumns(int value)
{
    // Keeps a column count within the bar. With a width of 200, -5 becomes 0 and 250 becomes 200.
    if (value < 0) {
        return 0;
    }
    return value > statusBar.width ? statusBar.width : value;
}

static void drawStatusBar()
{
    // Pixels are written straight into the window's buffer, one byte each, row after row. Without
    // a buffer there is nothing to draw into.
    unsigned char* buffer = win_get_buf(statusBar.win);
    if (buffer == nullptr) {
        return;
    }
    int winWidth = win_width(statusBar.win);
    int winHeight = win_height(statusBar.win);
    int filled = clampColumns(statusBar.filled);
    // Only the part of the bar that lies inside the window is drawn.
    for (int row = 0; row < statusBar.height; row++) {
        int y = statusBar.y + row;
        if (y < 0 || y >= winHeight) {
            continue;
        }
        for (int column = 0; column < statusBar.width; column++) {
            int x = statusBar.x + column;
            if (x < 0 || x >= winWidth) {
                continue;
            }
            // Columns left of the filled count come from the fill bitmap and the rest from the
            // background. Both are redrawn on each call, so the bar can shrink as well as grow.
            const unsigned char* source = column < filled ? statusBar.fill : statusBar.background;
            buffer[(size_t)y * winWidth + x] = source[(size_t)row * statusBar.width + column];
        }
    }
    Rect rect{statusBar.x, statusBar.y, statusBar.x + statusBar.width, statusBar.y + statusBar.height};
    win_draw_rect(statusBar.win, &rect);
}

void real_win_add_status_bar(int win, int, const char* fillName, const char* backgroundName, int x, int y)
{
    // The old bar goes first, so if loading fails or the sizes differ, no status bar is active
    // afterwards.
    releaseStatusBar();
    int fillWidth = 0;
    int fillHeight = 0;
    int backgroundWidth = 0;
    int backgroundHeight = 0;
    unsigned char* fill = fillName != nullptr ? loadRawDataFile(fillName, &fillWidth, &fillHeight) : nullptr;
    unsigned char* background =
        backgroundName != nullptr ? loadRawDataFile(backgroundName, &backgroundWidth, &backgroundHeight) : nullptr;
    // The sizes must match because drawing indexes both bitmaps with the one stored width and
    // height. On success the status bar takes ownership of the two buffers, and on any other path
    // they are freed below.
    if (fill != nullptr && background != nullptr && fillWidth == backgroundWidth && fillHeight == backgroundHeight) {
        statusBar = StatusBar{background, fill, win, x, y, fillWidth, fillHeight, 0, 0, 0};
        statusBarActive = 1;
        return;
    }
    if (fill != nullptr) {
        myfree(fill, __FILE__, __LINE__);
    }
    if (background != nullptr) {
        myfree(background, __FILE__, __LINE__);
    }
    if (fill != nullptr && background != nullptr) {
        debug_printf("status bar dimensions not the same\n");
    }
}

void real_win_set_status_bar(int, int value, int end)
{
    if (!statusBarActive) {
        return;
    }
    // The value becomes both the filled part and the base from which later increments are
    // measured.
    statusBar.filled = value;
    statusBar.start = value;
    statusBar.end = end;
    drawStatusBar();
}

void real_win_update_status_bar(float startFraction, float endFraction)
{
    if (!statusBarActive) {
        return;
    }
    // Fractions of the full width become columns. On a bar 200 wide, 0.25 and 0.75 give a start of
    // 50 and an end of 150, with 50 columns filled.
    statusBar.start = truncatedInt((double)startFraction * statusBar.width);
    statusBar.filled = statusBar.start;
    statusBar.end = truncatedInt((double)endFraction * statusBar.width);
    drawStatusBar();
    // Refills streamed sounds and detects their end, so playback is serviced each time a bar is
    // advanced during long work.
    soundUpdate();
}

int real_win_increment_status_bar(float fraction)
{
    if (!statusBarActive) {
        return 0;
    }
    // The fraction covers the span from start to end, not the whole bar, and is measured from
    // start each time, so calls do not add up. With start 50, end 150 and a fraction of 0.5, 100
    // columns are filled. Subtracting as doubles avoids int overflow for extreme bounds.
    statusBar.filled = truncatedInt(statusBar.start + (double)truncatedInt((double)fraction * ((double)statusBar.end - statusBar.start)));
    drawStatusBar();
    soundUpdate();
    return 0;
}

void real_win_get_status_info(int, int* filled, int* start, int* end)
{
    // Without an active bar all three results are -1. The pointers are written unconditionally, so
    // none may be null.
    if (!statusBarActive) {
        *filled = *start = *end = -1;
        return;
    }
    *filled = statusBar.filled;
    *start = statusBar.start;
    *end = statusBar.end;
}

void real_win_modify_status_info(int, int filled, int start, int end)
{
    if (!statusBarActive) {
        return;
    }
    // The values are only stored. They become visible with the next call that draws the bar.
    statusBar.filled = filled;
    statusBar.start = start;
    statusBar.end = end;
}

bool statusBarIsActive()
{
    return statusBarActive != 0;
}

} // namespace drovane
