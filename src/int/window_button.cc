// Managed buttons: named window-system buttons of the managed windows, with drawn or loaded images, bound to
// script procedures and C callbacks.
#include <cstring>

#include "int/datafile.h"
#include "int/intrpret.h"
#include "int/memdbg.h"
#include "int/window_local.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// Button images are width x height; anything larger is refused rather than allocated from a script's numbers.
constexpr long long BUTTON_MAX_PIXELS = 16 * 1024 * 1024;

// A null window or null name gives null, so callers can pass windowCurrent() straight in and test
// one result. The pointer aims into mw->buttons and holds until a button is added to or removed
// from that window.
ManagedButton* findButton(ManagedWindow* mw, const char* name)
{
    if (mw == nullptr || name == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < mw->buttonCount; i++) {
        if (windowNameEquals(mw->buttons[i].name, name)) {
            return &mw->buttons[i];
        }
    }
    return nullptr;
}

void freeImage(unsigned char*& image)
{
    if (image != nullptr) {
        myfree(image, __FILE__, __LINE__);
        image = nullptr;
    }
}

void freeButtonImages(ManagedButton* b)
{
    freeImage(b->up);
    freeImage(b->pressed);
    freeImage(b->hover);
    freeImage(b->fourth);
    freeImage(b->mask);
}

unsigned char* allocImage(const ManagedButton* b)
{
    return static_cast<unsigned char*>(
        mycalloc(static_cast<size_t>(b->width), static_cast<size_t>(b->height), __FILE__, __LINE__));
}

// A line of the bevel; draw_line plots only between its ends, so ends inside keep it inside.
void bevelLine(unsigned char* buf, int w, int h, int x1, int y1, int x2, int y2, int color)
{
    // On small buttons the inset coordinates go negative: with w = 2, w - 3 is -1, and the line is
    // dropped instead of being drawn outside the buffer.
    if (x1 < 0 || y1 < 0 || x2 < 0 || y2 < 0 || x1 >= w || x2 >= w || y1 >= h || y2 >= h) {
        return;
    }
    draw_line(buf, w, x1, y1, x2, y2, color);
}

// Needs up and pressed allocated already. Both get a one-pixel black border around a light face.
// The up image has a two-pixel bevel, white at top and left and dark at bottom and right, while
// pressed has a single dark line at top and left, which makes it look sunk.
void drawDefaultImages(ManagedButton* b)
{
    int w = b->width;
    int h = b->height;
    int black = colorTable[0];
    int white = colorTable[0x7FFF];
    int light = intensityColorTable[white][89];
    int dark = intensityColorTable[white][44];

    unsigned char* up = b->up;
    buf_fill(up, w, h, w, black);
    if (w > 2 && h > 2) {
        buf_fill(up + w + 1, w - 2, h - 2, w, light);
    }
    bevelLine(up, w, h, 1, 1, w - 2, 1, white);
    bevelLine(up, w, h, 2, 2, w - 3, 2, white);
    bevelLine(up, w, h, 1, 2, 1, h - 3, white);
    bevelLine(up, w, h, 2, 3, 2, h - 4, white);
    bevelLine(up, w, h, 1, h - 2, w - 2, h - 2, dark);
    bevelLine(up, w, h, 2, h - 3, w - 3, h - 3, dark);
    bevelLine(up, w, h, w - 2, 2, w - 2, h - 3, dark);
    bevelLine(up, w, h, w - 3, 3, w - 3, h - 4, dark);
    bevelLine(up, w, h, w - 2, 1, w - 3, 2, light);
    bevelLine(up, w, h, 1, h - 2, 2, h - 3, light);

    unsigned char* pressed = b->pressed;
    buf_fill(pressed, w, h, w, black);
    if (w > 2 && h > 2) {
        buf_fill(pressed + w + 1, w - 2, h - 2, w, light);
    }
    bevelLine(pressed, w, h, 1, 1, w - 2, 1, dark);
    bevelLine(pressed, w, h, 1, 1, 1, h - 2, dark);
}

// With a transparent image only its non-zero pixels react; then the window system takes the new images.
void updateImages(ManagedButton* b)
{
    // The up image doubles as the hit mask here and takes the place of a mask set earlier with
    // windowAddButtonMask, so a separate mask for such a button has to be added after its images
    // and text.
    if (b->buttonFlags & BUTTON_TRANSPARENT) {
        win_register_button_mask(b->id, b->up);
    }
    win_register_button_image(b->id, b->up, b->pressed, b->hover, false);
}

// Draws the text into one image in the box of w x h at (x, y), cut to the image.
void textOnImage(unsigned char* image, int bw, int bh, const char* text, int x, int y, int w, int h,
                 unsigned char* scratch)
{
    // A start left of or above the image is moved to the edge, so text wider than the button
    // begins at column 0 and loses its right end. The box then shrinks to what is left: 40 wide at
    // x = 70 in an 80 wide image gives cw = 10.
    if (x < 0) {
        x = 0;
    }
    if (y < 0) {
        y = 0;
    }
    int cw = w < bw - x ? w : bw - x;
    int ch = h < bh - y ? h : bh - y;
    if (cw <= 0 || ch <= 0) {
        return;
    }
    // The scratch buffer is cleared in full, w by h + 1, since it is reused for both images and
    // the copy below does not fill the spare row.
    std::memset(scratch, 0, static_cast<size_t>(w) * static_cast<size_t>(h + 1));
    if (image != nullptr) {
        buf_to_buf(image + y * bw + x, cw, ch, bw, scratch, cw);
    }
    text_to_buf(scratch, text, cw, cw, windowGetTextColor() | windowGetTextFlags());
    if (image != nullptr) {
        trans_buf_to_buf(scratch, cw, ch, cw, image + y * bw + x, bw);
    }
}

int addButtonText(const char* name, const char* text, bool centred_offsets, int pressed_x, int pressed_y, int up_x,
                  int up_y)
{
    ManagedButton* b = findButton(windowCurrent(), name);
    if (b == nullptr) {
        return 0;
    }
    if (text == nullptr) {
        text = "";
    }
    int w = text_width(text) + 1;
    int h = text_height() + 1;
    if (w > 0 && h > 0) {
        // One spare row: a drop shadow reaches one row below the font.
        unsigned char* scratch = static_cast<unsigned char*>(
            mymalloc(static_cast<size_t>(w) * static_cast<size_t>(h + 1), __FILE__, __LINE__));
        // A button 100 wide with text 39 wide gives w = 40 and base_x = 30. With centred_offsets
        // the up text starts at 30 and the pressed text at 32, two pixels further right and down,
        // so the label seems to move when pressed.
        int base_x = (b->width - w) / 2;
        int base_y = (b->height - h) / 2;
        if (centred_offsets) {
            up_x = 0;
            up_y = 0;
            pressed_x = 2;
            pressed_y = 2;
        }
        textOnImage(b->up, b->width, b->height, text, base_x + up_x, base_y + up_y, w, h, scratch);
        textOnImage(b->pressed, b->width, b->height, text, base_x + pressed_x, base_y + pressed_y, w, h, scratch);
        myfree(scratch, __FILE__, __LINE__);
    }
    updateImages(b);
    return 1;
}

// Runs the left or right procedure and callback of every managed button `button` of the window last hit.
static void runButtonProcs(int button, int event, bool right)
{
    int win = win_last_button_winID();
    if (win == -1) {
        return;
    }
    for (int i = 0; i < MANAGED_WINDOW_MAX; i++) {
        // Callbacks may delete buttons or the window: counts and pointers are read again after each call.
        for (int j = 0; windows[i].windowId == win && j < windows[i].buttonCount; j++) {
            ManagedButton* b = &windows[i].buttons[j];
            if (b->id != button) {
                continue;
            }
            // A disabled button stays registered with the window system, so its events still
            // arrive here. It is put back to its rest state, and neither the script procedure nor
            // the callback runs.
            if (b->flags & BUTTON_OWN_DISABLED) {
                win_set_button_rest_state(button, false, 0);
                continue;
            }
            if (b->program != nullptr) {
                // The event indexes the arrays filled by windowAddButtonProc and
                // windowAddButtonRightProc: 0 press, 1 release, 2 on, 3 off, the last two for the
                // left side alone. A procedure number of 0 means none is bound.
                int proc = right ? b->rightProcs[event] : b->procs[event];
                if (proc != 0) {
                    executeProc(b->program, proc);
                }
            }
            ButtonCfunc func = right ? b->rightFunc : b->leftFunc;
            if (func != nullptr) {
                func(right ? b->rightData : b->leftData, event);
            }
        }
    }
}

void doButtonProc(int button, int event)
{
    runButtonProcs(button, event, false);
}

void doRightButtonProc(int button, int event)
{
    runButtonProcs(button, event, true);
}

void doButtonPress(int id, int)
{
    doButtonProc(id, 0);
}

void doButtonRelease(int id, int)
{
    doButtonProc(id, 1);
}

void doButtonOn(int id, int)
{
    doButtonProc(id, 2);
}

void doButtonOff(int id, int)
{
    doButtonProc(id, 3);
}

void doRightButtonPress(int id, int)
{
    doRightButtonProc(id, 0);
}

void doRightButtonRelease(int id, int)
{
    doRightButtonProc(id, 1);
}

// The caller must have deleted the window-system button and freed the images, because the entry is
// overwritten by its neighbours. The later entries keep their order and their image pointers, but
// a ManagedButton pointer at or past index no longer refers to the same button.
void removeButtonAt(ManagedWindow* mw, int index)
{
    for (int j = index; j < mw->buttonCount - 1; j++) {
        mw->buttons[j] = mw->buttons[j + 1];
    }
    mw->buttonCount--;
    if (mw->buttonCount == 0) {
        myfree(mw->buttons, __FILE__, __LINE__);
        mw->buttons = nullptr;
    }
}

} // namespace

// Frees the images and the array but does not call win_delete_button; windowDeleteButton does that
// for each button beforehand. Null and zero are left behind, so windowAddButton can start a new
// array afterwards.
void windowFreeButtons(ManagedWindow* mw)
{
    for (int i = 0; i < mw->buttonCount; i++) {
        freeButtonImages(&mw->buttons[i]);
    }
    if (mw->buttons != nullptr) {
        myfree(mw->buttons, __FILE__, __LINE__);
    }
    mw->buttons = nullptr;
    mw->buttonCount = 0;
}

// Creates a button in the current window or replaces one of the same name. A replaced button
// starts over, with its old images, procedures and callbacks gone. Returns 0 when there is no
// window or name, the size is refused or registration fails.
int windowAddButton(const char* name, int x, int y, int width, int height, int flags)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr || name == nullptr) {
        return 0;
    }
    // Positions and sizes are multiplied by the window's scale and cut to whole pixels, so 25 at a
    // scale of 1.5 becomes 37. The size check follows because the scaled size is what gets
    // allocated.
    x = static_cast<int>(static_cast<float>(x) * mw->scaleX);
    width = static_cast<int>(static_cast<float>(width) * mw->scaleX);
    y = static_cast<int>(static_cast<float>(y) * mw->scaleY);
    height = static_cast<int>(static_cast<float>(height) * mw->scaleY);
    // The product is taken in 64 bits: 65536 x 65536 does not fit an int, but here it gives
    // 4294967296 and is refused.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > BUTTON_MAX_PIXELS) {
        return 0;
    }

    int index = -1;
    for (int i = 0; i < mw->buttonCount; i++) {
        if (windowNameEquals(mw->buttons[i].name, name)) {
            index = i;
            break;
        }
    }
    if (index != -1) {
        win_delete_button(mw->buttons[index].id);
        freeButtonImages(&mw->buttons[index]);
    } else {
        mw->buttons = static_cast<ManagedButton*>(myrealloc(
            mw->buttons, sizeof(ManagedButton) * static_cast<size_t>(mw->buttonCount + 1), __FILE__, __LINE__));
        index = mw->buttonCount++;
    }

    ManagedButton* b = &mw->buttons[index];
    // Both paths need the clearing: a grown array may hold anything in its new entry, and a reused
    // entry still has the old bindings. It also leaves the last byte of name at zero, which ends a
    // name that strncpy had to cut.
    std::memset(b, 0, sizeof(*b));
    std::strncpy(b->name, name, sizeof(b->name) - 1);
    b->x = x;
    b->y = y;
    b->width = width;
    b->height = height;
    b->buttonFlags = flags;
    b->up = allocImage(b);
    b->pressed = allocImage(b);
    if ((flags & BUTTON_TRANSPARENT) == 0) {
        drawDefaultImages(b);
    }

    b->id = win_register_button(mw->windowId, x, y, width, height, -1, -1, -1, -1, b->up, b->pressed, nullptr,
                                flags);
    // The images are freed before the entry goes, as removeButtonAt does not free them. An old
    // button of the same name is gone by now as well.
    if (b->id == -1) {
        freeButtonImages(b);
        removeButtonAt(mw, index);
        return 0;
    }
    win_register_button_func(b->id, doButtonOn, doButtonOff, doButtonPress, doButtonRelease);
    if (flags & BUTTON_TRANSPARENT) {
        win_register_button_mask(b->id, b->up);
    }
    return 1;
}

// The mask must hold b->width * b->height bytes, the scaled size from windowAddButton and not the
// size passed to it. It is copied, so the caller keeps its own buffer.
int windowAddButtonMask(const char* name, unsigned char* mask)
{
    ManagedButton* b = findButton(windowCurrent(), name);
    if (b == nullptr || mask == nullptr) {
        return 0;
    }
    unsigned char* copy = allocImage(b);
    std::memcpy(copy, mask, static_cast<size_t>(b->width) * static_cast<size_t>(b->height));
    // The new mask is registered before the old one is freed, so the window system is not left
    // holding a freed pointer in between.
    win_register_button_mask(b->id, copy);
    freeImage(b->mask);
    b->mask = copy;
    return 1;
}

int windowAddButtonProc(const char* name, Program* program, int on, int off, int press, int release)
{
    ManagedButton* b = findButton(windowCurrent(), name);
    if (b == nullptr) {
        return 0;
    }
    b->program = program;
    b->procs[0] = press;
    b->procs[1] = release;
    b->procs[2] = on;
    b->procs[3] = off;
    return 1;
}

// Both sides of the button share one program, so binding right procedures from another program
// also changes the one in which the left procedures run.
int windowAddButtonRightProc(const char* name, Program* program, int press, int release)
{
    ManagedButton* b = findButton(windowCurrent(), name);
    if (b == nullptr) {
        return 0;
    }
    b->program = program;
    b->rightProcs[0] = press;
    b->rightProcs[1] = release;
    return 1;
}

int windowAddButtonCfunc(const char* name, ButtonCfunc callback, void* data)
{
    ManagedButton* b = findButton(windowCurrent(), name);
    if (b == nullptr) {
        return 0;
    }
    b->leftFunc = callback;
    b->leftData = data;
    return 1;
}

int windowAddButtonRightCfunc(const char* name, ButtonCfunc callback, void* data)
{
    ManagedButton* b = findButton(windowCurrent(), name);
    if (b == nullptr) {
        return 0;
    }
    b->rightFunc = callback;
    b->rightData = data;
    win_register_right_button(b->id, -1, -1, doRightButtonPress, doRightButtonRelease);
    return 1;
}

int windowAddButtonText(const char* name, const char* text)
{
    return addButtonText(name, text, true, 0, 0, 0, 0);
}

int windowAddButtonTextWithOffsets(const char* name, const char* text, int pressed_x, int pressed_y, int up_x,
                                   int up_y)
{
    return addButtonText(name, text, false, pressed_x, pressed_y, up_x, up_y);
}

int windowAddButtonBuf(const char* name, unsigned char* up, unsigned char* pressed, unsigned char* hover, int width,
                       int height, int pitch)
{
    ManagedButton* b = findButton(windowCurrent(), name);
    if (b == nullptr) {
        return 0;
    }
    if (width > 0 && height > 0 && pitch >= width) {
        // The hover image is allocated the first time one is supplied and stays null until then.
        // The images array below is built after this step, so it picks up the new pointer.
        if (hover != nullptr && b->hover == nullptr) {
            b->hover = allocImage(b);
        }
        unsigned char* sources[3] = {up, pressed, hover};
        unsigned char* images[3] = {b->up, b->pressed, b->hover};
        for (int i = 0; i < 3; i++) {
            if (sources[i] != nullptr && images[i] != nullptr) {
                std::memset(images[i], 0, static_cast<size_t>(b->width) * static_cast<size_t>(b->height));
                drawScaled(images[i], b->width, b->height, b->width, sources[i], width, height, pitch);
            }
        }
    }
    updateImages(b);
    return 1;
}

int windowAddButtonGfx(const char* name, const char* pressed_file, const char* up_file, const char* hover_file)
{
    ManagedButton* b = findButton(windowCurrent(), name);
    if (b == nullptr) {
        return 0;
    }
    if (hover_file != nullptr && b->hover == nullptr) {
        b->hover = allocImage(b);
    }
    const char* files[3] = {pressed_file, up_file, hover_file};
    unsigned char* images[3] = {b->pressed, b->up, b->hover};
    for (int i = 0; i < 3; i++) {
        if (files[i] == nullptr || images[i] == nullptr) {
            continue;
        }
        int w = 0;
        int h = 0;
        unsigned char* loaded = loadDataFile(files[i], &w, &h);
        // A picture that does not load leaves that image's pixels unchanged, and the result is
        // still 1: the return value tells whether the button was found.
        if (loaded != nullptr) {
            drawScaledBuf(images[i], b->width, b->height, loaded, w, h);
            myfree(loaded, __FILE__, __LINE__);
        }
    }
    updateImages(b);
    return 1;
}

int windowDeleteButton(const char* name)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr) {
        return 0;
    }
    if (name == nullptr) {
        for (int i = 0; i < mw->buttonCount; i++) {
            win_delete_button(mw->buttons[i].id);
        }
        windowFreeButtons(mw);
        return 1;
    }
    for (int i = 0; i < mw->buttonCount; i++) {
        if (windowNameEquals(mw->buttons[i].name, name)) {
            win_delete_button(mw->buttons[i].id);
            freeButtonImages(&mw->buttons[i]);
            removeButtonAt(mw, i);
            // The loop has to end here, as removeButtonAt has shifted the entries or freed the
            // array.
            return 1;
        }
    }
    return 0;
}

void windowEnableButton(const char* name, int enable)
{
    ManagedWindow* mw = windowCurrent();
    if (mw == nullptr || name == nullptr) {
        return;
    }
    for (int i = 0; i < mw->buttonCount; i++) {
        if (windowNameEquals(mw->buttons[i].name, name)) {
            if (enable) {
                mw->buttons[i].flags &= ~BUTTON_OWN_DISABLED;
            } else {
                mw->buttons[i].flags |= BUTTON_OWN_DISABLED;
            }
        }
    }
}

int windowGetButtonID(const char* name)
{
    ManagedButton* b = findButton(windowCurrent(), name);
    return b != nullptr ? b->id : -1;
}

// Sets bits in flags, not in buttonFlags, so what the window system was told stays the same. Bits
// are added and not cleared; BUTTON_OWN_DISABLED comes off again through windowEnableButton.
int windowSetButtonFlag(const char* name, int bits)
{
    ManagedButton* b = findButton(windowCurrent(), name);
    if (b == nullptr) {
        return 0;
    }
    b->flags |= bits;
    return 1;
}

void windowRegisterButtonSoundFunc(ButtonSoundFunc, ButtonSoundFunc, ButtonSoundFunc)
{
}

} // namespace drovane
