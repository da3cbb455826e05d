// Opcode words of the script library (0x804C-0x80A0) for assembled test programs, a reader for the text of the
// last script error in the captured debug output, and a reset of the dialogue stack.
#pragma once

#include <cstdint>
#include <string>

#include "int/dialog.h"

namespace drovane::test {

enum LibOp : uint16_t {
    // The core op_exit_prog, which ends a program's start code.
    L_END_PROG = 0x8010,
    L_SAYQUIT = 0x804C,
    L_SAYEND = 0x804D,
    L_SAYSTART = 0x804E,
    L_SAYSTARTPOS = 0x804F,
    L_SAYREPLYTITLE = 0x8050,
    L_SAYGOTOREPLY = 0x8051,
    L_SAYREPLY = 0x8052,
    L_SAYOPTION = 0x8053,
    L_SAYMESSAGE = 0x8054,
    L_SAYREPLYWINDOW = 0x8055,
    L_SAYOPTIONWINDOW = 0x8056,
    L_SAYBORDER = 0x8057,
    L_SAYSCROLLUP = 0x8058,
    L_SAYSCROLLDOWN = 0x8059,
    L_SAYSETSPACING = 0x805A,
    L_SAYOPTIONCOLOR = 0x805B,
    L_SAYREPLYCOLOR = 0x805C,
    L_SAYRESTART = 0x805D,
    L_SAYGETLASTPOS = 0x805E,
    L_SAYREPLYFLAGS = 0x805F,
    L_SAYOPTIONFLAGS = 0x8060,
    L_SAYMESSAGETIMEOUT = 0x8061,
    L_CREATEWIN = 0x8062,
    L_DELETEWIN = 0x8063,
    L_SELECTWIN = 0x8064,
    L_RESIZEWIN = 0x8065,
    L_SCALEWIN = 0x8066,
    L_SHOWWIN = 0x8067,
    L_FILLWIN = 0x8068,
    L_FILLRECT = 0x8069,
    L_FILLWIN3X3 = 0x806A,
    L_DISPLAY = 0x806B,
    L_DISPLAYGFX = 0x806C,
    L_DISPLAYRAW = 0x806D,
    L_LOADPALETTETABLE = 0x806E,
    L_FADEIN = 0x806F,
    L_FADEOUT = 0x8070,
    L_GOTOXY = 0x8071,
    L_PRINT = 0x8072,
    L_FORMAT = 0x8073,
    L_PRINTRECT = 0x8074,
    L_SETFONT = 0x8075,
    L_SETTEXTFLAGS = 0x8076,
    L_SETTEXTCOLOR = 0x8077,
    L_SETHIGHLIGHTCOLOR = 0x8078,
    L_STOPMOVIE = 0x8079,
    L_PLAYMOVIE = 0x807A,
    L_MOVIEFLAGS = 0x807B,
    L_PLAYMOVIERECT = 0x807C,
    L_ADDREGION = 0x807F,
    L_ADDREGIONFLAG = 0x8080,
    L_ADDREGIONPROC = 0x8081,
    L_ADDREGIONRIGHTPROC = 0x8082,
    L_DELETEREGION = 0x8083,
    L_ACTIVATEREGION = 0x8084,
    L_CHECKREGION = 0x8085,
    L_ADDBUTTON = 0x8086,
    L_ADDBUTTONTEXT = 0x8087,
    L_ADDBUTTONFLAG = 0x8088,
    L_ADDBUTTONGFX = 0x8089,
    L_ADDBUTTONPROC = 0x808A,
    L_ADDBUTTONRIGHTPROC = 0x808B,
    L_DELETEBUTTON = 0x808C,
    L_HIDEMOUSE = 0x808D,
    L_SHOWMOUSE = 0x808E,
    L_MOUSESHAPE = 0x808F,
    L_REFRESHMOUSE = 0x8090,
    L_SETGLOBALMOUSEFUNC = 0x8091,
    L_ADDNAMEDEVENT = 0x8092,
    L_ADDNAMEDHANDLER = 0x8093,
    L_CLEARNAMED = 0x8094,
    L_SIGNALNAMED = 0x8095,
    L_ADDKEY = 0x8096,
    L_DELETEKEY = 0x8097,
    L_SOUNDPLAY = 0x8098,
    L_SOUNDPAUSE = 0x8099,
    L_SOUNDRESUME = 0x809A,
    L_SOUNDSTOP = 0x809B,
    L_SOUNDREWIND = 0x809C,
    L_SOUNDDELETE = 0x809D,
    L_SETONEOPTPAUSE = 0x809E,
    L_SELECTFILELIST = 0x809F,
    L_TOKENIZE = 0x80A0,
};

// The message of the first script error in the log ("" when there was none), as interpretError formatted it.
inline std::string script_error(const std::string& log)
{
    static const std::string prefix = "Error during execution: ";
    size_t start = log.find(prefix);
    if (start == std::string::npos) {
        return "";
    }
    start += prefix.size();
    size_t end = log.find("\nCurrent script:", start);
    return log.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Quits every open dialogue, so that the next script starts with none.
inline void quit_dialogs()
{
    while (dialogGetDialogDepth() != -1) {
        dialogQuit();
    }
}

} // namespace drovane::test
