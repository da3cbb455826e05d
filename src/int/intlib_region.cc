// Region, button, mouse, named event, file list and string opcodes of the script library.
#include <cstdio>
#include <cstring>

#include "int/datafile.h"
#include "int/intlib.h"
#include "int/intlib_local.h"
#include "int/memdbg.h"
#include "int/mousemgr.h"
#include "int/nevs.h"
#include "int/window.h"
#include "plib/color/color.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win_dialog.h"

namespace drovane {

// Mangled names are copied out: a mangler may hand back one shared buffer.
constexpr int NAME_BUFFER_SIZE = 260;

// Pops the count, then the points from the top of the stack down, then the name. An odd count says
// that a name lies beneath the points: 9 means four points of two values each and one name. The
// script's last point is therefore added first.
static void op_addregion(Program* program)
{
    int count = programStackPopInteger(program);
    if (count < 2) {
        interpretError("addregion call without enough points!");
    }
    // The points must be on the stack before a region of that size is started.
    if ((long long)(count / 2) * 2 > program->stack.count) {
        interpretError("programStackPopValue: Stack underflow.");
    }
    intlibSelectProgramWindow(program);
    windowStartRegion(count / 2);
    for (int point = 0; point < count / 2; point++) {
        // Within a pair y was pushed last, so it comes off before x.
        int y = programStackPopInteger(program);
        int x = programStackPopInteger(program);
        windowAddRegionPoint(intlibGridX(x), intlibGridY(y), true);
    }
    // With the points gone, the name is on top. An even count means that none was pushed, which is
    // an error.
    if ((count & 1) != 0) {
        windowAddRegionName(programStackPopString(program));
    } else {
        interpretError("Unnamed regions not allowed\n");
    }
    windowEndRegion();
}

static void op_addregionflag(Program* program)
{
    // The flag was pushed after the name, so it must be popped first; the name is kept for the
    // error message.
    int flag = programStackPopInteger(program);
    const char* name = programStackPopString(program);
    if (!windowSetRegionFlag(name, flag)) {
        interpretError("Error setting flag on region %s", name);
    }
}

// Fills the array from its end, since the last value pushed comes off first. A script that pushes
// 10, 20, 30, 40 gets procedures[0] = 10 and procedures[3] = 40.
static void popProcedures(Program* program, int* procedures, int count)
{
    for (int index = count - 1; index >= 0; index--) {
        procedures[index] = programStackPopInteger(program);
    }
}

// The four procedures lie above the region's name on the stack. The program is passed along with
// them because a procedure number has a meaning only within its own program.
static void op_addregionproc(Program* program)
{
    int procedures[4];
    popProcedures(program, procedures, 4);
    const char* name = programStackPopString(program);
    intlibSelectProgramWindow(program);
    if (!windowAddRegionProc(name, program, procedures[0], procedures[1], procedures[2], procedures[3])) {
        interpretError("Error setting procedures to region %s\n", name);
    }
}

// Works as op_addregionproc does, but takes two procedures, so the script must push exactly that
// many above the name.
static void op_addregionrightproc(Program* program)
{
    int procedures[2];
    popProcedures(program, procedures, 2);
    const char* name = programStackPopString(program);
    intlibSelectProgramWindow(program);
    if (!windowAddRegionRightProc(name, program, procedures[0], procedures[1])) {
        interpretError("ErrorError setting right button procedures to region %s\n", name);
    }
}

static void op_deleteregion(Program* program)
{
    // Popped with its type tag because the script may give either -1 or a name. -1 is handed on as
    // a null name, and a string is resolved to its text.
    ProgramValue value = programStackPopValue(program);
    intlibSelectProgramWindow(program);
    if (value.integerValue == -1) {
        windowDeleteRegion(nullptr);
    } else {
        windowDeleteRegion(intlibValueText(program, value));
    }
}

static void op_activateregion(Program* program)
{
    int on = programStackPopInteger(program);
    const char* name = programStackPopString(program);
    windowActivateRegion(name, on);
}

static void op_checkregion(Program* program)
{
    const char* name = programStackPopString(program);
    // The result is reduced to 1 or 0, so a script can compare it with either.
    programStackPushInteger(program, windowCheckRegionExists(name) ? 1 : 0);
}

static void op_addbutton(Program* program)
{
    // Read from the end so that the array keeps the script's order. The entries at 0 and 2 are
    // scaled by width and those at 1 and 3 by height, so the order must not change.
    int rect[4];
    for (int index = 3; index >= 0; index--) {
        rect[index] = programStackPopInteger(program);
    }
    const char* name = programStackPopString(program);
    intlibSelectProgramWindow(program);
    windowAddButton(name, intlibGridX(rect[0]), intlibGridY(rect[1]), intlibGridX(rect[2]), intlibGridY(rect[3]), 0);
}

static void op_addbuttontext(Program* program)
{
    // Both arguments are strings, so a swapped order would raise no type error: the text is on top
    // and the button's name below it.
    const char* text = programStackPopString(program);
    const char* name = programStackPopString(program);
    if (!windowAddButtonText(name, text)) {
        interpretError("Error setting text to button %s\n", name);
    }
}

static void op_addbuttonflag(Program* program)
{
    int flag = programStackPopInteger(program);
    const char* name = programStackPopString(program);
    if (!windowSetButtonFlag(name, flag)) {
        interpretError("Error setting flag on button %s", name);
    }
}

static void op_addbuttongfx(Program* program)
{
    // Kept as tagged values until the name is popped, because each image may be a file name or the
    // integer 0.
    ProgramValue images[3];
    for (int index = 2; index >= 0; index--) {
        images[index] = programStackPopValue(program);
    }
    const char* name = programStackPopString(program);
    // One acceptable value among the three is enough. The integer 0 counts as acceptable and
    // stands for no image, so three zeros pass and reach the window code as three null names.
    bool usable = false;
    for (ProgramValue image : images) {
        if (intlibIsString(image) || (image.opcode == VALUE_TYPE_INT && image.integerValue == 0)) {
            usable = true;
        }
    }
    if (!usable) {
        interpretError("Invalid filename given to addbuttongfx");
    }
    char paths[3][NAME_BUFFER_SIZE];
    // An entry stays null for an image that is not a string and otherwise points into paths, so
    // both arrays must last until windowAddButtonGfx has returned.
    const char* files[3] = {nullptr, nullptr, nullptr};
    for (int index = 0; index < 3; index++) {
        const char* text = intlibValueText(program, images[index]);
        if (text != nullptr) {
            // Each name gets its own buffer; holding three returned pointers instead could leave
            // all of them showing the last name.
            snprintf(paths[index], NAME_BUFFER_SIZE, "%s", intlibScriptFileName(text));
            files[index] = paths[index];
        }
    }
    intlibSelectProgramWindow(program);
    if (!windowAddButtonGfx(name, files[0], files[1], files[2])) {
        interpretError("Error setting graphics to button %s\n", name);
    }
}

// The button counterpart of op_addregionproc, with the same stack layout: four procedures above
// the name.
static void op_addbuttonproc(Program* program)
{
    int procedures[4];
    popProcedures(program, procedures, 4);
    const char* name = programStackPopString(program);
    intlibSelectProgramWindow(program);
    if (!windowAddButtonProc(name, program, procedures[0], procedures[1], procedures[2], procedures[3])) {
        interpretError("Error setting procedures to button %s\n", name);
    }
}

static void op_addbuttonrightproc(Program* program)
{
    // As with regions, the right button takes two procedures where the general form takes four.
    int procedures[2];
    popProcedures(program, procedures, 2);
    const char* name = programStackPopString(program);
    intlibSelectProgramWindow(program);
    if (!windowAddButtonRightProc(name, program, procedures[0], procedures[1])) {
        interpretError("Error setting right button procedures to button %s\n", name);
    }
}

static void op_deletebutton(Program* program)
{
    ProgramValue value = programStackPopValue(program);
    intlibSelectProgramWindow(program);
    // Stays null only for the integer -1. Unlike op_deleteregion, other integers and other types
    // are reported as errors.
    const char* name = nullptr;
    if (intlibIsString(value)) {
        name = intlibValueText(program, value);
    } else if (value.opcode != VALUE_TYPE_INT || value.integerValue != -1) {
        interpretError("Invalid type given to delete button");
    }
    if (!windowDeleteButton(name)) {
        interpretError("Error deleting button");
    }
}

static void op_hidemouse(Program*)
{
    mouse_hide();
}

static void op_showmouse(Program*)
{
    mouse_show();
}

static void op_mouseshape(Program* program)
{
    int hoty = programStackPopInteger(program);
    int hotx = programStackPopInteger(program);
    // The name is checked but not mangled here, unlike the image names of op_addbuttongfx, so
    // mouseSetMouseShape gets it as the script wrote it.
    const char* name = intlibCheckScriptFileName(programStackPopString(program));
    if (!mouseSetMouseShape(name, hotx, hoty)) {
        interpretError("Error loading mouse shape.");
    }
}

static void op_refreshmouse(Program* program)
{
    int procedure = programStackPopInteger(program);
    // The script's procedure is a fallback: it runs only when windowRefreshRegions returns false.
    if (!windowRefreshRegions()) {
        executeProc(program, procedure);
    }
}

static void op_setglobalmousefunc(Program*)
{
    // The opcode is registered all the same, so a script that uses it gets an error with its name.
    interpretError("setglobalmousefunc not defined");
}

static void op_addNamedEvent(Program* program)
{
    int procedure = programStackPopInteger(program);
    const char* name = programStackPopString(program);
    // The last argument is the only difference from op_addNamedHandler, which passes 1.
    nevs_addevent(name, program, procedure, 0);
}

static void op_addNamedHandler(Program* program)
{
    int procedure = programStackPopInteger(program);
    const char* name = programStackPopString(program);
    nevs_addevent(name, program, procedure, 1);
}

static void op_clearNamed(Program* program)
{
    nevs_clearevent(programStackPopString(program));
}

static void op_signalNamed(Program* program)
{
    nevs_signal(programStackPopString(program));
}

// Shows a list of the files that match a pattern and pushes the chosen name. With no files, or no
// valid choice, it pushes the integer 0 instead, so a script has to allow for both types.
static void op_selectfilelist(Program* program)
{
    const char* pattern = intlibScriptFileName(programStackPopString(program));
    char patternCopy[NAME_BUFFER_SIZE];
    snprintf(patternCopy, sizeof(patternCopy), "%s", pattern);
    // The list dialogue runs other programs: the title is copied out of this one's strings first.
    char title[NAME_BUFFER_SIZE];
    snprintf(title, sizeof(title), "%s", programStackPopString(program));

    // Marks the program as held up while the list is built and shown. Both ways out clear the flag
    // before pushing a result.
    program->flags |= PROGRAM_FLAG_WAITING_FOR_OTHER;
    int count = 0;
    char** list = getFileList(patternCopy, &count);
    if (list == nullptr || count == 0) {
        // A list that exists but holds no entries still has to be freed.
        if (list != nullptr) {
            freeFileList(list);
        }
        program->flags &= ~PROGRAM_FLAG_WAITING_FOR_OTHER;
        programStackPushInteger(program, 0);
        return;
    }
    // Centres the title on the middle of a 640-wide screen: a title 100 pixels wide starts at 320
    // - 50 = 270.
    int x = 320 - text_width(title) / 2;
    int chosen = win_list_select(title, list, count, nullptr, x, 200, colorTable[0x7FFF] | 0x10000);
    program->flags &= ~PROGRAM_FLAG_WAITING_FOR_OTHER;
    char name[NAME_BUFFER_SIZE];
    // The name is copied out while the list exists, because the entry goes with freeFileList. The
    // same range test below keeps an unfilled buffer from being pushed.
    if (chosen >= 0 && chosen < count) {
        snprintf(name, sizeof(name), "%s", list[chosen]);
    }
    freeFileList(list);
    if (chosen >= 0 && chosen < count) {
        programStackPushString(program, name);
    } else {
        programStackPushInteger(program, 0);
    }
}

// Token buffer, kept between calls: tokens are copied out before the push moves the program's strings.
static char* tokenBuffer = nullptr;
// Counts the terminator too, so a buffer of size 5 holds a token of four characters.
static size_t tokenBufferSize = 0;

// No position is kept between calls: the script hands back the token it got last, and the search
// resumes behind it. With the text a,bc,d and a comma as delimiter, 0 gives a, then a gives bc, bc
// gives d, and d gives the integer 0.
static void op_tokenize(Program* program)
{
    int delimiter = programStackPopInteger(program);
    ProgramValue previousValue = programStackPopValue(program);
    const char* previous = nullptr;
    if (previousValue.opcode == VALUE_TYPE_INT) {
        // The integer 0 asks for the first token and leaves previous null, so the scan starts at
        // the beginning of the text.
        if (previousValue.integerValue != 0) {
            interpretError("Error, invalid arg 2 to tokenize. (only accept 0 for int value)");
        }
    } else if (intlibIsString(previousValue)) {
        previous = intlibValueText(program, previousValue);
    } else {
        interpretError("Error, invalid arg 2 to tokenize. (string)");
    }
    const char* text = programStackPopString(program);

    const char* start = text;
    if (previous != nullptr) {
        // Finds the first place where the previous token's text occurs, wherever in the text that
        // is.
        const char* found = strstr(text, previous);
        if (found == nullptr) {
            // A previous token that is not in the text: no more tokens.
            programStackPushInteger(program, 0);
            return;
        }
        const char* cursor = found + strlen(previous);
        // Runs on to the next delimiter, so any characters left between the match and that
        // delimiter are skipped.
        while (*cursor != '\0' && *cursor != (char)delimiter) {
            cursor++;
        }
        // No delimiter follows, so the previous token was the last one. The integer 0 tells the
        // script to stop.
        if (*cursor == '\0') {
            programStackPushInteger(program, 0);
            return;
        }
        start = cursor + 1;
    }
    // The token ends at the next delimiter or at the end of the text. When a delimiter follows at
    // once the length is 0 and the script gets an empty string, which differs in type from the
    // final 0.
    size_t length = 0;
    while (start[length] != '\0' && start[length] != (char)delimiter) {
        length++;
    }
    // The buffer only grows. Its size starts at 0 and at least 1 is needed, so the first call
    // allocates even for an empty token.
    if (length + 1 > tokenBufferSize) {
        tokenBuffer = static_cast<char*>(myrealloc(tokenBuffer, length + 1, __FILE__, __LINE__));
        tokenBufferSize = length + 1;
    }
    memcpy(tokenBuffer, start, length);
    tokenBuffer[length] = '\0';
    programStackPushString(program, tokenBuffer);
}

void intlibFreeTokenBuffer()
{
    if (tokenBuffer != nullptr) {
        myfree(tokenBuffer, __FILE__, __LINE__);
        tokenBuffer = nullptr;
    }
    // Resetting the size along with the pointer makes the next op_tokenize allocate again instead
    // of writing through null.
    tokenBufferSize = 0;
}

// Ties each handler to its opcode number. The numbers 0x8096 to 0x809D, which fall between
// op_signalNamed and op_selectfilelist, are taken by the key and sound opcodes in initIntlib.
void intlibRegisterRegionOpcodes()
{
    interpretAddFunc(0x807F, op_addregion);
    interpretAddFunc(0x8080, op_addregionflag);
    interpretAddFunc(0x8081, op_addregionproc);
    interpretAddFunc(0x8082, op_addregionrightproc);
    interpretAddFunc(0x8083, op_deleteregion);
    interpretAddFunc(0x8084, op_activateregion);
    interpretAddFunc(0x8085, op_checkregion);
    interpretAddFunc(0x8086, op_addbutton);
    interpretAddFunc(0x8087, op_addbuttontext);
    interpretAddFunc(0x8088, op_addbuttonflag);
    interpretAddFunc(0x8089, op_addbuttongfx);
    interpretAddFunc(0x808A, op_addbuttonproc);
    interpretAddFunc(0x808B, op_addbuttonrightproc);
    interpretAddFunc(0x808C, op_deletebutton);
    interpretAddFunc(0x808D, op_hidemouse);
    interpretAddFunc(0x808E, op_showmouse);
    interpretAddFunc(0x808F, op_mouseshape);
    interpretAddFunc(0x8090, op_refreshmouse);
    interpretAddFunc(0x8091, op_setglobalmousefunc);
    interpretAddFunc(0x8092, op_addNamedEvent);
    interpretAddFunc(0x8093, op_addNamedHandler);
    interpretAddFunc(0x8094, op_clearNamed);
    interpretAddFunc(0x8095, op_signalNamed);
    interpretAddFunc(0x809F, op_selectfilelist);
    interpretAddFunc(0x80A0, op_tokenize);
}

} // namespace drovane
