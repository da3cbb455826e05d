// Script dialogue state.
#include "int/dialog.h"

#include <cstring>

#include "compat.h"
#include "int/memdbg.h"
#include "int/window.h"

namespace drovane {

namespace {

// Keeps a stack of up to four script dialogues, together with settings they share: the title,
// scroll buttons, option window and option flags. dialogStart pushes an entry, the option calls
// append to the current reply of the top entry, and dialogQuit frees that entry and pops it,
// keeping its position for dialogGetExitPoint. Functions that touch an entry first check that one
// is open, except appendOption, which relies on its callers. Titles, option texts and the option
// window image are copied on the way in, while scroll button images are stored as handed over and
// freed here.
constexpr int DIALOG_DEPTH = 4;

// The kind tells which union member is valid: 2 means an owned string, 1 a plain number. A wrong
// kind would make dialogQuit free a number as if it were a pointer.
struct DialogOption {
    char* text;
    union {
        char* replyName; // kind 2
        int procedure; // kind 1
    };
    int kind;
    int unused;
    short font;
    short flags;
};

// Owns its strings and its option array; dialogQuit releases them all.
struct DialogReply {
    char* text;
    char* name;
    char* extra;
    DialogOption* options;
    int unused1;
    int optionCount;
    int unused2;
};

struct Dialog {
    Program* program;
    DialogReply* replies;
    int replyCount;
    int currentReply;
    int position;
    int reserved1;
    int reserved2;
};

struct OptionWindow {
    int x;
    int y;
    int width;
    int height;
    char* image;
};

} // namespace

static Dialog dialog[DIALOG_DEPTH];
// Index of the top entry, -1 when no dialogue is open.
static int tods = -1;
// Lives outside the stack because it is read after the entry it came from has been popped.
static int topDialogReply = 0;
static int mediaFlag = 2;
// Stamped into each option as it is appended, so a change leaves earlier options as they were.
static short defaultOption = 0;
static OptionWindow optionWindow;
static char* replyTitleDefault = nullptr;
static DialogScrollButton upButton;
static DialogScrollButton downButton;
static DialogWinDrawCallback replyWinDrawCallback = nullptr;
static DialogWinDrawCallback optionsWinDrawCallback = nullptr;

static char* copyText(const char* text)
{
    return text != nullptr ? mystrdup(text, __FILE__, __LINE__) : nullptr;
}

// Takes the address so that it can null the pointer; a second call on the same field then does
// nothing.
static void freeText(char** text)
{
    if (*text != nullptr) {
        myfree(*text, __FILE__, __LINE__);
        *text = nullptr;
    }
}

void initDialog()
{
}

int dialogStart(Program* program)
{
    // The last slot is index 3, so a fifth nested start returns 1 and leaves the stack untouched.
    if (tods == DIALOG_DEPTH - 1) {
        return 1;
    }
    Dialog* entry = &dialog[++tods];
    entry->program = program;
    entry->replies = nullptr;
    entry->replyCount = 0;
    // No reply is current yet; while this is -1 the option calls add nothing.
    entry->currentReply = -1;
    entry->position = 1;
    entry->reserved1 = 1;
    return 0;
}

int dialogRestart()
{
    if (tods == -1) {
        return 1;
    }
    dialog[tods].position = 0;
    return 0;
}

int dialogGotoReply(const char* name)
{
    if (tods == -1) {
        return 1;
    }
    Dialog* entry = &dialog[tods];
    // A null name selects the first reply, index 0.
    if (name == nullptr) {
        entry->position = 0;
        return 0;
    }
    for (int index = 0; index < entry->replyCount; index++) {
        const char* replyName = entry->replies[index].name;
        // The first match wins, and replies without a name are skipped. When nothing matches, the
        // position stays as it was and the result is 1.
        if (replyName != nullptr && compat_stricmp(replyName, name) == 0) {
            entry->position = index;
            return 0;
        }
    }
    return 1;
}

int dialogTitle(const char* text)
{
    freeText(&replyTitleDefault);
    replyTitleDefault = copyText(text);
    return 0;
}

int dialogReply(const char*, const char*)
{
    return 0;
}

// Callers must have checked that a dialogue is open and has a current reply, because both serve as
// array indices here.
static DialogOption* appendOption(const char* text)
{
    Dialog* entry = &dialog[tods];
    DialogReply* reply = &entry->replies[entry->currentReply];
    // The array may move as it grows by one, so option pointers obtained earlier are no longer
    // valid.
    reply->options = static_cast<DialogOption*>(myrealloc(reply->options,
        sizeof(DialogOption) * (size_t)(reply->optionCount + 1), __FILE__, __LINE__));
    DialogOption* option = &reply->options[reply->optionCount++];
    // The grown part is uninitialised; zeroing leaves kind at 0 until the caller fills in the
    // union and sets it.
    memset(option, 0, sizeof(*option));
    option->text = copyText(text);
    option->font = (short)windowGetFont();
    option->flags = defaultOption;
    return option;
}

int dialogOption(const char* text, const char* replyName)
{
    if (tods == -1 || dialog[tods].currentReply == -1) {
        return 0;
    }
    DialogOption* option = appendOption(text);
    option->replyName = copyText(replyName);
    option->kind = 2;
    return 0;
}

int dialogOptionProc(const char* text, int procedure)
{
    // Unlike dialogOption, this reports a missing dialogue or reply, with 1.
    if (tods == -1 || dialog[tods].currentReply == -1) {
        return 1;
    }
    DialogOption* option = appendOption(text);
    option->procedure = procedure;
    option->kind = 1;
    return 0;
}

int dialogMessage(const char*, const char*, int)
{
    return -1;
}

int dialogGo(int)
{
    return -1;
}

int dialogGetExitPoint()
{
    // The position goes into the upper 16 bits and the lower half is 0: position 3 gives 0x30000.
    // The shift is done unsigned because shifting into the sign bit is a trap for signed values.
    return (int)((unsigned)topDialogReply << 16);
}

int dialogQuit()
{
    if (tods == -1) {
        return 0;
    }
    Dialog* entry = &dialog[tods];
    // Saved before the pop, since the exit point is asked for afterwards.
    topDialogReply = entry->position;
    for (int index = 0; index < entry->replyCount; index++) {
        DialogReply* reply = &entry->replies[index];
        for (int option = 0; option < reply->optionCount; option++) {
            freeText(&reply->options[option].text);
            // Only this kind owns a string in the union.
            if (reply->options[option].kind == 2) {
                freeText(&reply->options[option].replyName);
            }
        }
        if (reply->options != nullptr) {
            myfree(reply->options, __FILE__, __LINE__);
        }
        freeText(&reply->text);
        freeText(&reply->name);
        freeText(&reply->extra);
    }
    if (entry->replies != nullptr) {
        myfree(entry->replies, __FILE__, __LINE__);
        entry->replies = nullptr;
    }
    entry->replyCount = 0;
    // The title belongs to no single level, so quitting a nested dialogue clears it for the outer
    // ones too.
    freeText(&replyTitleDefault);
    tods--;
    return 0;
}

int dialogSetOptionWindow(int x, int y, int width, int height, const char* image)
{
    // A copy: scripts hand over texts that live in their own program.
    char* copy = copyText(image);
    // The new copy already exists at this point, so the caller may even pass the image pointer it
    // got from dialogGetOptionWindow.
    freeText(&optionWindow.image);
    optionWindow = OptionWindow{x, y, width, height, copy};
    return 0;
}

int dialogSetReplyWindow(int, int, int, int, const char*)
{
    return 0;
}

int dialogSetBorder(int, int)
{
    return 0;
}

int dialogSetSpacing(int)
{
    return 0;
}

int dialogSetOptionColor(float, float, float)
{
    return 0;
}

int dialogSetReplyColor(float, float, float)
{
    return 0;
}

// Takes ownership of the images, which must come from the mymalloc family because freeText
// releases them with myfree. A null image empties its slot.
static void setScrollButton(DialogScrollButton* button, int x, int y, char* image1, char* image2, char* image3,
    char* image4, int flag)
{
    button->x = x;
    button->y = y;
    button->flag = flag;
    char* images[4] = {image1, image2, image3, image4};
    for (int index = 0; index < 4; index++) {
        // Passing the stored pointer again keeps it; freeing it first would leave the button with
        // a dead image.
        if (button->images[index] != images[index]) {
            freeText(&button->images[index]);
        }
        button->images[index] = images[index];
    }
}

int dialogSetScrollUp(int x, int y, char* image1, char* image2, char* image3, char* image4, int flag)
{
    setScrollButton(&upButton, x, y, image1, image2, image3, image4, flag);
    return 0;
}

int dialogSetScrollDown(int x, int y, char* image1, char* image2, char* image3, char* image4, int flag)
{
    setScrollButton(&downButton, x, y, image1, image2, image3, image4, flag);
    return 0;
}

int dialogSetOptionFlags(int flags)
{
    defaultOption = (short)flags;
    return 1;
}

int dialogSetReplyFlags(int flags)
{
    defaultOption = (short)flags;
    return 1;
}

// Releases only the shared images and nulls them, so it can be called again. Dialogues still on
// the stack are left for dialogQuit.
void dialogClose()
{
    for (int index = 0; index < 4; index++) {
        freeText(&upButton.images[index]);
        freeText(&downButton.images[index]);
    }
    freeText(&optionWindow.image);
}

int dialogGetDialogDepth()
{
    // An index rather than a count: -1 with nothing open, 0 with one dialogue.
    return tods;
}

void dialogRegisterWinDrawCallbacks(DialogWinDrawCallback replyFunc, DialogWinDrawCallback optionsFunc)
{
    replyWinDrawCallback = replyFunc;
    optionsWinDrawCallback = optionsFunc;
}

int dialogToggleMediaFlag(int bits)
{
    // Bits are cleared only if all of them are set; otherwise all become set. From 2, toggling 3
    // gives 3, and toggling 3 again gives 0.
    if ((mediaFlag & bits) == bits) {
        mediaFlag &= ~bits;
    } else {
        mediaFlag |= bits;
    }
    return mediaFlag;
}

int dialogGetMediaFlag()
{
    return mediaFlag;
}

const char* dialogGetTitle()
{
    // Still owned here; the pointer goes stale at the next dialogTitle or at a dialogQuit that
    // closes a dialogue.
    return replyTitleDefault;
}

int dialogGetDefaultOption()
{
    return defaultOption;
}

const DialogScrollButton* dialogGetScrollUp()
{
    return &upButton;
}

const DialogScrollButton* dialogGetScrollDown()
{
    return &downButton;
}

void dialogGetOptionWindow(int* x, int* y, int* width, int* height, const char** image)
{
    *x = optionWindow.x;
    *y = optionWindow.y;
    *width = optionWindow.width;
    *height = optionWindow.height;
    *image = optionWindow.image;
}

} // namespace drovane
