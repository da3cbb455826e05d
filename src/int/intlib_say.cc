// Say opcodes: thin wrappers over the script dialogue state.
#include <cstring>

#include "int/dialog.h"
#include "int/intlib.h"
#include "int/intlib_local.h"
#include "int/memdbg.h"

namespace drovane {

// Handlers for the dialogue opcodes of scripts. A typical handler pops its arguments, last one
// first, converts strings through intlibValueText and passes them to a dialog call, whose result
// decides whether interpretError ends the script. That call throws, so nothing after it in a
// handler runs. Calls that start or fill a dialogue are bracketed by
// PROGRAM_FLAG_WAITING_FOR_OTHER. The start opcodes leave their position in this variable, which
// is shared by all programs, and op_sayend later hands it to dialogGo. intlibRegisterSayOpcodes
// ties the handlers to their opcode numbers.
static int sayStartingPosition = 0;

// A copy owned by the dialogue module, so the program's own texts are never freed from under it.
static char* copyMangled(const char* name)
{
    // The name is mapped first and the result duplicated, so the caller holds memory from the
    // memdbg layer and has to give it away or release it with myfree, as freeImages does.
    return mystrdup(intlibScriptFileName(name), __FILE__, __LINE__);
}

static void op_sayquit(Program* program)
{
    (void)program;
    if (dialogQuit() != 0) {
        interpretError("Error quitting option.");
    }
}

static void op_sayend(Program* program)
{
    // While this flag is set, interpret() returns at once for this program, so nothing dialogGo
    // does can run the same script again from inside its own opcode. It is cleared straight after
    // the call, since the script could not be run later with the flag still on.
    program->flags |= PROGRAM_FLAG_WAITING_FOR_OTHER;
    int rc = dialogGo(sayStartingPosition);
    program->flags &= ~PROGRAM_FLAG_WAITING_FOR_OTHER;
    // Only -2 puts the script into a wait, with checkDialog as the function that tells when it is
    // over. Other results let the script go on, and none of them raises an error.
    if (rc == -2) {
        intlibStartWait(program, checkDialog);
    }
}

static void startDialog(Program* program, int position)
{
    program->flags |= PROGRAM_FLAG_WAITING_FOR_OTHER;
    // Stored before dialogStart runs, so even a failed start replaces the earlier position. The
    // value stays until the next start opcode, and op_sayend reads it.
    sayStartingPosition = position;
    int rc = dialogStart(program);
    program->flags &= ~PROGRAM_FLAG_WAITING_FOR_OTHER;
    if (rc != 0) {
        interpretError("Error starting dialog.");
    }
}

static void op_saystart(Program* program)
{
    startDialog(program, 0);
}

static void op_saystartpos(Program* program)
{
    // The script supplies the position here, where op_saystart uses 0.
    startDialog(program, programStackPopInteger(program));
}

static void op_sayreplytitle(Program* program)
{
    const char* title = intlibValueText(program, programStackPopValue(program));
    if (dialogTitle(title) != 0) {
        interpretError("Error setting title.");
    }
}

static void op_saygotoreply(Program* program)
{
    const char* name = intlibValueText(program, programStackPopValue(program));
    if (dialogGotoReply(name) != 0) {
        // The name can be null, and printing a null pointer with %s is undefined, hence the
        // substitute text.
        interpretError("Error during goto, couldn't find reply target %s", name != nullptr ? name : "(null)");
    }
}

static void op_sayreply(Program* program)
{
    // The name was pushed last and so comes off first. Both pops are separate statements because
    // C++ does not fix the order in which call arguments are evaluated; popping inside the
    // dialogReply call could swap the two.
    ProgramValue nameValue = programStackPopValue(program);
    ProgramValue textValue = programStackPopValue(program);
    program->flags |= PROGRAM_FLAG_WAITING_FOR_OTHER;
    int rc = dialogReply(intlibValueText(program, textValue), intlibValueText(program, nameValue));
    program->flags &= ~PROGRAM_FLAG_WAITING_FOR_OTHER;
    if (rc != 0) {
        interpretError("Error setting option.");
    }
}

static void op_sayoption(Program* program)
{
    ProgramValue target = programStackPopValue(program);
    const char* text = intlibValueText(program, programStackPopValue(program));
    program->flags |= PROGRAM_FLAG_WAITING_FOR_OTHER;
    int rc = 0;
    // The type of the target picks the call: a string goes to dialogOption as text, an int goes to
    // dialogOptionProc as a number. Any other type ends the script.
    if (intlibIsString(target)) {
        rc = dialogOption(text, intlibValueText(program, target));
    } else if (target.opcode == VALUE_TYPE_INT) {
        rc = dialogOptionProc(text, target.integerValue);
    } else {
        // interpretError throws past the clearing below, so the flag has to be dropped here first.
        program->flags &= ~PROGRAM_FLAG_WAITING_FOR_OTHER;
        interpretError("Invalid arg 2 to sayOption");
    }
    program->flags &= ~PROGRAM_FLAG_WAITING_FOR_OTHER;
    if (rc != 0) {
        interpretError("Error setting option.");
    }
}

static void op_saymessage(Program* program)
{
    ProgramValue replyValue = programStackPopValue(program);
    ProgramValue textValue = programStackPopValue(program);
    program->flags |= PROGRAM_FLAG_WAITING_FOR_OTHER;
    // The time-out is asked for at each message, so a change affects later messages only.
    int rc = dialogMessage(intlibValueText(program, textValue), intlibValueText(program, replyValue), getTimeOut());
    program->flags &= ~PROGRAM_FLAG_WAITING_FOR_OTHER;
    if (rc != 0) {
        interpretError("Error setting option.");
    }
}

// Pops x, y, width, height and an image (a string, or the int 0 for none).
static void popWindowArgs(Program* program, const char* opcodeName, int* args, const char** image)
{
    // The image was pushed last, so it has to come off before the four integers.
    ProgramValue imageValue = programStackPopValue(program);
    *image = nullptr;
    // Filling from index 3 down restores script order: after pushing 10, 20, 300, 100 and an
    // image, args holds {10, 20, 300, 100}.
    for (int index = 3; index >= 0; index--) {
        args[index] = programStackPopInteger(program);
    }
    if (intlibIsString(imageValue)) {
        *image = intlibScriptFileName(intlibValueText(program, imageValue));
    } else if (imageValue.opcode != VALUE_TYPE_INT || imageValue.integerValue != 0) {
        interpretError("Invalid arg 5 given to %s", opcodeName);
    }
}

static void op_sayreplywindow(Program* program)
{
    int args[4];
    const char* image;
    popWindowArgs(program, "sayreplywindow", args, &image);
    if (dialogSetReplyWindow(args[0], args[1], args[2], args[3], image) != 0) {
        interpretError("Error setting reply window");
    }
}

static void op_sayoptionwindow(Program* program)
{
    int args[4];
    const char* image;
    popWindowArgs(program, "sayoptionwindow", args, &image);
    if (dialogSetOptionWindow(args[0], args[1], args[2], args[3], image) != 0) {
        interpretError("Error setting option window");
    }
}

static void op_sayborder(Program* program)
{
    int b = programStackPopInteger(program);
    int a = programStackPopInteger(program);
    if (dialogSetBorder(a, b) != 0) {
        interpretError("Error setting dialog border");
    }
}

// Releases the copies scrollButton made when the dialogue module did not take them. Null entries
// stand for images the script left out.
static void freeImages(char** images, int count)
{
    for (int index = 0; index < count; index++) {
        if (images[index] != nullptr) {
            myfree(images[index], __FILE__, __LINE__);
        }
    }
}

// Pops x, y and four images; every image handed on is a copy the dialogue module owns.
static void scrollButton(Program* program, const char* opcodeName,
    int (*set)(int, int, char*, char*, char*, char*, int), const char* failure)
{
    ProgramValue values[4];
    // The four images lie above y and x on the stack, so they are popped first, the last one into
    // values[3].
    for (int index = 3; index >= 0; index--) {
        values[index] = programStackPopValue(program);
    }
    int y = programStackPopInteger(program);
    int x = programStackPopInteger(program);

    // Every check comes before the first copy, so a script error leaves nothing allocated.
    for (int index = 0; index < 3; index++) {
        // An int is accepted only as 0, meaning no image. The number in the message counts the
        // images from 1 and leaves out x and y.
        if (values[index].opcode == VALUE_TYPE_INT && values[index].integerValue != 0) {
            interpretError("Invalid arg %d given to %s", index + 1, opcodeName);
        }
    }
    int flag = 0;
    // The fourth image may also be the int 0 or -1. Both mean no image, but -1 also sets flag to
    // 1; with a string or 0 the flag stays 0.
    if (!intlibIsString(values[3])) {
        if (values[3].opcode != VALUE_TYPE_INT || (values[3].integerValue != 0 && values[3].integerValue != -1)) {
            interpretError("Invalid arg 4 given to %s", opcodeName);
        }
        flag = values[3].integerValue == -1 ? 1 : 0;
    }
    // The names are checked in a loop of their own. Were checking and copying done together, an
    // error on the third name would lose the copies of the first two.
    for (int index = 0; index < 4; index++) {
        if (intlibIsString(values[index])) {
            intlibCheckScriptFileName(intlibValueText(program, values[index]));
        }
    }

    char* images[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int index = 0; index < 4; index++) {
        if (intlibIsString(values[index])) {
            images[index] = copyMangled(intlibValueText(program, values[index]));
        }
    }
    // On success the copies belong to the dialogue module and must not be touched again. On
    // failure they are still owned here, and they are freed before interpretError because it does
    // not return.
    if (set(x, y, images[0], images[1], images[2], images[3], flag) != 0) {
        freeImages(images, 4);
        interpretError("%s", failure);
    }
}

static void op_sayscrollup(Program* program)
{
    scrollButton(program, "sayscrollup", dialogSetScrollUp, "Error setting scroll up");
}

static void op_sayscrolldown(Program* program)
{
    scrollButton(program, "sayscrolldown", dialogSetScrollDown, "Error setting scroll down");
}

static void op_saysetspacing(Program* program)
{
    if (dialogSetSpacing(programStackPopInteger(program)) != 0) {
        interpretError("Error setting option spacing");
    }
}

// Colour components: a float, or the int 0 read as 0.0.
static void popColor(Program* program, const char* opcodeName, float* rgb)
{
    // Blue was pushed last, so the components are filled from index 2 down to 0.
    for (int index = 2; index >= 0; index--) {
        ProgramValue value = programStackPopValue(program);
        if (value.opcode == VALUE_TYPE_FLOAT) {
            rgb[index] = value.floatValue;
        } else if (value.opcode == VALUE_TYPE_INT && value.integerValue == 0) {
            rgb[index] = 0.0f;
        } else if (value.opcode == VALUE_TYPE_INT) {
            interpretError("Invalid type given to %s", opcodeName);
        } else {
            // Reached by values that are neither float nor int, such as strings; they count as
            // 0.0.
            rgb[index] = 0.0f;
        }
    }
}

static void op_sayoptioncolor(Program* program)
{
    float rgb[3];
    popColor(program, "sayoptioncolor", rgb);
    if (dialogSetOptionColor(rgb[0], rgb[1], rgb[2]) != 0) {
        interpretError("Error setting option color");
    }
}

static void op_sayreplycolor(Program* program)
{
    float rgb[3];
    popColor(program, "sayreplycolor", rgb);
    if (dialogSetReplyColor(rgb[0], rgb[1], rgb[2]) != 0) {
        interpretError("Error setting reply color");
    }
}

static void op_sayrestart(Program* program)
{
    (void)program;
    if (dialogRestart() != 0) {
        interpretError("Error restarting option");
    }
}

static void op_saygetlastpos(Program* program)
{
    programStackPushInteger(program, dialogGetExitPoint());
}

static void op_sayreplyflags(Program* program)
{
    // The two flag setters report failure as 0, the reverse of the other dialog setters called
    // here, where a nonzero result is the failure.
    if (dialogSetReplyFlags(programStackPopInteger(program)) == 0) {
        interpretError("Error setting reply flags");
    }
}

static void op_sayoptionflags(Program* program)
{
    if (dialogSetOptionFlags(programStackPopInteger(program)) == 0) {
        interpretError("Error setting option flags");
    }
}

static void op_saymessagetimeout(Program* program)
{
    setTimeOut(programStackPopValue(program).integerValue);
}

static void op_setoneoptpause(Program* program)
{
    int on = programStackPopInteger(program);
    bool set = (dialogGetMediaFlag() & 8) != 0;
    // Toggles only when the bit disagrees with the request, and the sense is inverted: nonzero
    // wants bit 8 clear, zero wants it set. With the bit set, an argument of 1 toggles it and 0
    // leaves it; with the bit clear, 0 toggles it and 1 leaves it.
    if (on != 0 ? set : !set) {
        dialogToggleMediaFlag(8);
    }
}

// The numbers are what compiled scripts contain, so a handler cannot be moved to another one
// without breaking them. interpretAddFunc overwrites the slot, so a later registration of the same
// number wins.
void intlibRegisterSayOpcodes()
{
    interpretAddFunc(0x804C, op_sayquit);
    interpretAddFunc(0x804D, op_sayend);
    interpretAddFunc(0x804E, op_saystart);
    interpretAddFunc(0x804F, op_saystartpos);
    interpretAddFunc(0x8050, op_sayreplytitle);
    interpretAddFunc(0x8051, op_saygotoreply);
    interpretAddFunc(0x8052, op_sayreply);
    interpretAddFunc(0x8053, op_sayoption);
    interpretAddFunc(0x8054, op_saymessage);
    interpretAddFunc(0x8055, op_sayreplywindow);
    interpretAddFunc(0x8056, op_sayoptionwindow);
    interpretAddFunc(0x8057, op_sayborder);
    interpretAddFunc(0x8058, op_sayscrollup);
    interpretAddFunc(0x8059, op_sayscrolldown);
    interpretAddFunc(0x805A, op_saysetspacing);
    interpretAddFunc(0x805B, op_sayoptioncolor);
    interpretAddFunc(0x805C, op_sayreplycolor);
    interpretAddFunc(0x805D, op_sayrestart);
    interpretAddFunc(0x805E, op_saygetlastpos);
    interpretAddFunc(0x805F, op_sayreplyflags);
    interpretAddFunc(0x8060, op_sayoptionflags);
    interpretAddFunc(0x8061, op_saymessagetimeout);
    // This number lies apart from the unbroken range 0x804C to 0x8061 above.
    interpretAddFunc(0x809E, op_setoneoptpause);
}

} // namespace drovane
