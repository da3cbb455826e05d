// Window, image, text and movie opcodes of the script library.
#include <cstdio>
#include <cstring>

#include "int/datafile.h"
#include "int/intlib.h"
#include "int/intlib_local.h"
#include "int/memdbg.h"
#include "int/window.h"
#include "plib/color/color.h"

namespace drovane {

// Longest movie name with its terminator, ".mve" included.
constexpr int MOVIE_NAME_SIZE = 128;

// Gives windowOutput the signature that interpretOutputFunc takes, so op_selectwin can install it
// as the output function.
static int outputToWindow(char* text)
{
    return windowOutput(text);
}

// Pops four integers, last one first, so rect ends up in script order, and passes each through
// intlibCoord. With grid set, entries 0 and 2 are then converted as horizontal values and 1 and 3
// as vertical ones. Creating, resizing and scaling windows use the grid; fills, images and movies
// do not.
static void popRect(Program* program, int* rect, bool grid)
{
    for (int index = 3; index >= 0; index--) {
        rect[index] = intlibCoord(programStackPopInteger(program));
    }
    if (grid) {
        rect[0] = intlibGridX(rect[0]);
        rect[1] = intlibGridY(rect[1]);
        rect[2] = intlibGridX(rect[2]);
        rect[3] = intlibGridY(rect[3]);
    }
}

static void op_createwin(Program* program)
{
    int rect[4];
    popRect(program, rect, true);
    // The name was pushed before the rectangle, so it can only be popped after popRect has taken
    // the four numbers.
    const char* name = programStackPopString(program);
    if (createWindow(name, rect[0], rect[1], rect[2], rect[3], colorTable[0], 0) == -1) {
        interpretError("Couldn't create window.");
    }
}

static void op_deletewin(Program* program)
{
    const char* name = programStackPopString(program);
    if (!deleteWindow(name)) {
        interpretError("Error deleting window %s\n", name);
    }
    // Reached only when the deletion worked, since interpretError throws. The program moves on to
    // whichever window popWindow returns.
    program->windowId = popWindow();
}

static void op_selectwin(Program* program)
{
    const char* name = programStackPopString(program);
    int index = pushWindow(name);
    // The index is tested before it is stored, so a failed selection never leaves -1 in windowId.
    if (index == -1) {
        interpretError("Error selecing window %s\n", name);
    }
    program->windowId = index;
    // The output function is one setting for the whole interpreter, not one per program, so this
    // selection affects other scripts as well.
    interpretOutputFunc(outputToWindow);
}

static void op_resizewin(Program* program)
{
    int rect[4];
    popRect(program, rect, true);
    const char* name = programStackPopString(program);
    if (resizeWindow(name, rect[0], rect[1], rect[2], rect[3]) == -1) {
        interpretError("Couldn't resize window.");
    }
}

static void op_scalewin(Program* program)
{
    int rect[4];
    popRect(program, rect, true);
    const char* name = programStackPopString(program);
    if (scaleWindow(name, rect[0], rect[1], rect[2], rect[3]) == -1) {
        interpretError("Couldn't scale window.");
    }
}

static void op_showwin(Program* program)
{
    // windowDraw takes no window argument and works on the selected window, so the program's own
    // window has to be selected first. The other drawing handlers that call this do so for the
    // same reason.
    intlibSelectProgramWindow(program);
    windowDraw();
}

// A fill colour component: the ints 1 and 0 read as 1.0 and 0.0, a float as it is, any other payload unchanged.
static float fillComponent(ProgramValue value, const char* message)
{
    if (value.opcode == VALUE_TYPE_INT) {
        if (value.integerValue == 1) {
            return 1.0f;
        }
        if (value.integerValue != 0) {
            interpretError("%s", message);
        }
        // Only 0 gets here: 1 has already returned, and other ints have thrown.
        return 0.0f;
    }
    return value.floatValue;
}

static void popFillColor(Program* program, const char* opcodeName, float* rgb)
{
    static const char* const names[3] = {"red", "green", "blue"};
    char message[80];
    for (int index = 2; index >= 0; index--) {
        ProgramValue value = programStackPopValue(program);
        // The message is prepared before the value is tested, because fillComponent knows neither
        // the component nor the opcode. Blue is popped first, so when several values are bad, the
        // last one pushed is the one reported.
        snprintf(message, sizeof(message), "Invalid %s value given to %s", names[index], opcodeName);
        rgb[index] = fillComponent(value, message);
    }
}

static void op_fillwin(Program* program)
{
    float rgb[3];
    popFillColor(program, "fillwin", rgb);
    intlibSelectProgramWindow(program);
    windowFill(rgb[0], rgb[1], rgb[2]);
}

static void op_fillrect(Program* program)
{
    float rgb[3];
    // The colour lies above the rectangle on the stack, so it has to be popped first.
    popFillColor(program, "fillrect", rgb);
    int rect[4];
    popRect(program, rect, false);
    intlibSelectProgramWindow(program);
    windowFillRect(rect[0], rect[1], rect[2], rect[3], rgb[0], rgb[1], rgb[2]);
}

static void op_fillwin3x3(Program* program)
{
    const char* name = intlibScriptFileName(programStackPopString(program));
    intlibSelectProgramWindow(program);
    int width;
    int height;
    unsigned char* image = loadDataFile(name, &width, &height);
    // interpretError does not return, so the code below can rely on a loaded image.
    if (image == nullptr) {
        interpretError("cannot load 3x3 file '%s'", name);
    }
    unsigned char* buffer = windowGetBuffer();
    // Without a buffer nothing is drawn, but the image is still freed below. Buffer and size both
    // come from the window selected above.
    if (buffer != nullptr) {
        fillBuf3x3(image, width, height, buffer, windowWidth(), windowHeight());
    }
    // The loaded image belongs to this handler and is needed only for the fill.
    myfree(image, __FILE__, __LINE__);
}

static void op_display(Program* program)
{
    const char* name = intlibScriptFileName(programStackPopString(program));
    intlibSelectProgramWindow(program);
    displayFile(name);
}

static void op_displayraw(Program* program)
{
    const char* name = intlibScriptFileName(programStackPopString(program));
    intlibSelectProgramWindow(program);
    displayFileRaw(name);
}

static void op_displaygfx(Program* program)
{
    int rect[4];
    popRect(program, rect, false);
    const char* name = intlibScriptFileName(programStackPopString(program));
    windowDisplay(name, rect[0], rect[1], rect[2], rect[3]);
}

static void op_loadpalettetable(Program* program)
{
    const char* name = intlibCheckScriptFileName(programStackPopString(program));
    if (!loadColorTable(name)) {
        // The text goes in as an argument rather than as the format, so a percent sign in it is
        // printed and not interpreted.
        interpretError("%s", colorError());
    }
}

static void op_gotoxy(Program* program)
{
    // y was pushed last, so it comes off before x.
    int y = intlibCoord(programStackPopInteger(program));
    int x = intlibCoord(programStackPopInteger(program));
    intlibSelectProgramWindow(program);
    windowGotoXY(x, y);
}

// Formats a value for printing; false for kinds that print nothing.
static bool formatValue(Program* program, ProgramValue value, char* text, size_t size, const char** out)
{
    // Numbers are written into text and out is pointed at it, so 1.5 gives "1.50000". A string is
    // not copied: out points at the program's own text, whatever its length. When the kind cannot
    // be printed, out is left unset, so callers may read it only after a true result.
    if (value.opcode == VALUE_TYPE_FLOAT) {
        snprintf(text, size, "%.5f", value.floatValue);
    } else if (value.opcode == VALUE_TYPE_INT) {
        snprintf(text, size, "%d", value.integerValue);
    } else if (intlibIsString(value)) {
        *out = intlibValueText(program, value);
        // A string whose text cannot be found counts as nothing to print.
        return *out != nullptr;
    } else {
        return false;
    }
    *out = text;
    return true;
}

static void op_print(Program* program)
{
    ProgramValue value = programStackPopValue(program);
    intlibSelectProgramWindow(program);
    // Needed for numbers only, and large enough for them: the longest float has a sign, 39 digits,
    // a point and 5 decimals, 46 characters in all. Strings bypass the buffer, so they are printed
    // at full length.
    char text[80];
    const char* output;
    if (formatValue(program, value, text, sizeof(text), &output)) {
        windowOutput(output);
    }
}

static void op_format(Program* program)
{
    int args[5];
    for (int index = 4; index >= 0; index--) {
        // All five numbers, including the last, go through intlibCoord. They lie above the text on
        // the stack.
        args[index] = intlibCoord(programStackPopInteger(program));
    }
    const char* text = programStackPopString(program);
    if (!windowFormatMessage(text, args[0], args[1], args[2], args[3], args[4])) {
        interpretError("Error formatting message\n");
    }
}

static void op_printrect(Program* program)
{
    intlibSelectProgramWindow(program);
    int justification = programStackPopInteger(program);
    // Justification is pushed last and tested as soon as it is popped; a value above 2 ends the
    // script before the width and the text are taken.
    if (justification > 2) {
        interpretError("Invalid arg 3 given to printrect, expecting int");
    }
    int width = intlibCoord(programStackPopInteger(program));
    ProgramValue value = programStackPopValue(program);
    char text[80];
    const char* output;
    if (!formatValue(program, value, text, sizeof(text), &output)) {
        // A value that cannot be printed becomes an empty text, and windowPrintRect is still
        // called, whereas op_print skips the output altogether.
        text[0] = '\0';
    } else if (output != text) {
        // Only a string arrives here, since a number already sits in text and copying a buffer
        // onto itself with snprintf is undefined. The copy keeps at most 79 characters; longer
        // strings are cut.
        snprintf(text, sizeof(text), "%s", output);
    }
    if (!windowPrintRect(text, width, justification)) {
        interpretError("Error in printrect");
    }
}

static void op_setfont(Program* program)
{
    if (!windowSetFont(programStackPopInteger(program))) {
        interpretError("Error setting font");
    }
}

static void op_settextflags(Program* program)
{
    if (!windowSetTextFlags(programStackPopInteger(program))) {
        interpretError("Error setting text flags");
    }
}

// Text colour components: a float, or the int 0 read as 0.0.
static void popTextColor(Program* program, const char* opcodeName, float* rgb)
{
    for (int index = 2; index >= 0; index--) {
        ProgramValue value = programStackPopValue(program);
        if (value.opcode == VALUE_TYPE_INT) {
            // Zero is the only int allowed. Unlike fillComponent, this does not take the int 1 as
            // 1.0, so a script has to write 1.0.
            if (value.integerValue != 0) {
                interpretError("Invalid type given to %s", opcodeName);
            }
            rgb[index] = 0.0f;
        } else {
            rgb[index] = value.floatValue;
        }
    }
}

static void op_settextcolor(Program* program)
{
    float rgb[3];
    popTextColor(program, "settextcolor", rgb);
    if (!windowSetTextColor(rgb[0], rgb[1], rgb[2])) {
        interpretError("Error setting text color");
    }
}

static void op_sethighlightcolor(Program* program)
{
    float rgb[3];
    popTextColor(program, "sethighlightcolor", rgb);
    if (!windowSetHighlightColor(rgb[0], rgb[1], rgb[2])) {
        interpretError("Error setting text highlight color");
    }
}

// Copies a movie name into the buffer with ".mve" added when it has no extension; a name that does not fit
// ends the script instead of overrunning the buffer.
static void movieName(const char* name, char* buffer)
{
    intlibCheckScriptFileName(name);
    size_t length = strlen(name);
    // A dot anywhere in the name counts as an extension, even one in a directory part.
    bool extension = strchr(name, '.') != nullptr;
    // The terminator needs a place too, hence >=. Without an extension 123 characters still fit,
    // as 123 + 4 = 127 plus the terminator fills the 128 bytes, and 124 are refused. With an
    // extension the limit is 127.
    if (length + (extension ? 0 : 4) >= (size_t)MOVIE_NAME_SIZE) {
        interpretError("Movie name too long: %s", name);
    }
    snprintf(buffer, MOVIE_NAME_SIZE, "%s%s", name, extension ? "" : ".mve");
}

static void op_playmovie(Program* program)
{
    char name[MOVIE_NAME_SIZE];
    movieName(programStackPopString(program), name);
    intlibSelectProgramWindow(program);
    // The wait is set up before the movie starts. If playing then fails, the error ends the whole
    // run and interpret() marks the program as exited, so the script does not go on past this
    // opcode.
    intlibStartWait(program, checkMovie);
    // The extension is already in place when the name is mangled, so the filename function sees
    // the complete name.
    if (!windowPlayMovie(interpretMangleName(name))) {
        interpretError("Error playing movie");
    }
}

static void op_playmovierect(Program* program)
{
    int rect[4];
    // The rectangle was pushed after the movie name and has to be popped before it.
    popRect(program, rect, false);
    char name[MOVIE_NAME_SIZE];
    movieName(programStackPopString(program), name);
    intlibSelectProgramWindow(program);
    intlibStartWait(program, checkMovie);
    if (!windowPlayMovieRect(interpretMangleName(name), rect[0], rect[1], rect[2], rect[3])) {
        interpretError("Error playing movie");
    }
}

static void op_stopmovie(Program* program)
{
    windowStopMovie();
    // interpret() clears this flag when the run ends, so it concerns only the current run and a
    // later one starts without it.
    program->flags |= PROGRAM_FLAG_YIELD;
}

static void op_movieflags(Program* program)
{
    if (!windowSetMovieFlags(programStackPopInteger(program))) {
        interpretError("Error setting movie flags\n");
    }
}

// As with the dialogue opcodes, these numbers are fixed by compiled scripts. Each registration
// also turns off the inline handling of its slot, so the handler given here is the one called.
void intlibRegisterWindowOpcodes()
{
    interpretAddFunc(0x8062, op_createwin);
    interpretAddFunc(0x8063, op_deletewin);
    interpretAddFunc(0x8064, op_selectwin);
    interpretAddFunc(0x8065, op_resizewin);
    interpretAddFunc(0x8066, op_scalewin);
    interpretAddFunc(0x8067, op_showwin);
    interpretAddFunc(0x8068, op_fillwin);
    interpretAddFunc(0x8069, op_fillrect);
    interpretAddFunc(0x806A, op_fillwin3x3);
    interpretAddFunc(0x806B, op_display);
    interpretAddFunc(0x806C, op_displaygfx);
    interpretAddFunc(0x806D, op_displayraw);
    interpretAddFunc(0x806E, op_loadpalettetable);
    // 0x806F and 0x8070 are not registered here, so the numbering jumps from 0x806E to this one.
    interpretAddFunc(0x8071, op_gotoxy);
    interpretAddFunc(0x8072, op_print);
    interpretAddFunc(0x8073, op_format);
    interpretAddFunc(0x8074, op_printrect);
    interpretAddFunc(0x8075, op_setfont);
    interpretAddFunc(0x8076, op_settextflags);
    interpretAddFunc(0x8077, op_settextcolor);
    interpretAddFunc(0x8078, op_sethighlightcolor);
    interpretAddFunc(0x8079, op_stopmovie);
    interpretAddFunc(0x807A, op_playmovie);
    interpretAddFunc(0x807B, op_movieflags);
    interpretAddFunc(0x807C, op_playmovierect);
}

} // namespace drovane
