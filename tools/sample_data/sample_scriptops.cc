// A script that uses the script library: it opens a framed window with the sample picture, a line of text and a
// "Done" button, and closes it on the button or on Escape; and an animated busy cursor of two frames.
#include <string>

#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/intlib_ops.h"
#include "support/pcx_writer.h"
#include "support/script_asm.h"

namespace drovane::sample {

namespace {

// The init part builds and shows the window, then ends; close, bound to both the button and key
// 27, takes it down again. Creating, selecting and deleting the window go by the name "demo", and
// the three button calls by "done", so each name must match throughout.
std::vector<uint8_t> demo_script()
{
    using namespace test;
    ScriptAsm a;
    // Declared ahead of the init part because the button and key calls push its number; its body
    // follows later, at beginProc(close).
    int close = a.procedure("close");
    a.beginInit();
    a.pushString("demo");
    for (int v : {120, 90, 400, 300}) {
        a.pushInt(v);
    }
    a.op(L_CREATEWIN);
    a.pushString("demo");
    a.op(L_SELECTWIN);
    a.pushString("art\\intrface\\frame3x3.pcx");
    a.op(L_FILLWIN3X3);
    a.pushString("art\\intrface\\script.pcx");
    // 201 x 100 is the size sample_add_scriptlib draws script.pcx at; a left edge of 100 centres
    // it in the 400 wide window, as (400 - 201) / 2 = 99.5.
    for (int v : {100, 30, 201, 100}) {
        a.pushInt(v);
    }
    a.op(L_DISPLAYGFX);
    a.pushInt(40);
    a.pushInt(160);
    a.op(L_GOTOXY);
    a.pushString("SCRIPT LIBRARY SAMPLE");
    a.op(L_PRINT);
    a.pushString("done");
    for (int v : {150, 230, 100, 30}) {
        a.pushInt(v);
    }
    a.op(L_ADDBUTTON);
    a.pushString("done");
    a.pushString("DONE");
    a.op(L_ADDBUTTONTEXT);
    a.pushString("done");
    for (int v : {0, 0, 0, close}) {
        a.pushInt(v);
    }
    a.op(L_ADDBUTTONPROC);
    a.pushInt(27);
    a.pushInt(close);
    a.op(L_ADDKEY);
    a.op(L_SHOWWIN);
    a.op(L_END_PROG);

    a.beginProc(close);
    a.pushInt(27);
    a.op(L_DELETEKEY);
    a.pushString("demo");
    a.op(L_DELETEWIN);
    a.ret();
    return a.build();
}

// Frame 0 fills the left six columns and frame 1 the right six, so the bar jumps from side to
// side.
test::PcxImage busy_frame(int frame)
{
    Picture picture(12, 12, 0);
    picture.fill_rect(frame == 0 ? 0 : 6, 0, 6, 12, 1);
    test::PcxImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.pixels = picture.pixels;
    image.palette.assign(768, 0);
    // Entry 1, the bar's colour, starts at byte 1 * 3.
    image.palette[3] = 250;
    image.palette[4] = 200;
    image.palette[5] = 80;
    return image;
}

} // namespace

void sample_add_scriptops(SampleSet& set)
{
    set.master.add("SCRIPTS\\LIBDEMO.INT", demo_script(), test::MemberForm::Lzss);
    set.master.add("ART\\INTRFACE\\BUSY0.PCX", test::pcx_file(busy_frame(0)), test::MemberForm::Lzss);
    set.master.add("ART\\INTRFACE\\BUSY1.PCX", test::pcx_file(busy_frame(1)), test::MemberForm::Lzss);
    set.master.add("ART\\INTRFACE\\BUSY.ANI",
                   std::string("anim 2 1.0\nart\\intrface\\busy0.pcx 6 6\nart\\intrface\\busy1.pcx 6 6\n"),
                   test::MemberForm::Stored);
}

} // namespace drovane::sample
