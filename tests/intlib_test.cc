// Script library core: the opcode map, key handlers, script sounds, palette fades, wait functions and the
// clean-up when a program is freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "audio_engine.h"
#include "int/dialog.h"
#include "int/intlib.h"
#include "int/intrpret.h"
#include "int/sound.h"
#include "plib/color/color.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vxw95.h"
#include "support/interp_env.h"
#include "support/intlib_ops.h"
#include "support/script_asm.h"
#include "support/win_fixture.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Gives each test a script environment of its own. A test assembles a program with ScriptAsm, runs
// it through run(), then judges it by what it left behind: the error text taken from interp_log()
// and the values that O_TEST_LOG put in interp_values(). Both stores gather across runs, so a test
// that loops over several programs clears what it reads at the top of each pass.
class Intlib : public ::testing::Test {
protected:
    void SetUp() override { interp_env_start(); }
    void TearDown() override
    {
        // Dialogs are closed while the script environment still exists.
        quit_dialogs();
        interp_env_stop();
    }

    // Loads the script, puts it on the list and runs its start code to the end.
    Program* run(ScriptAsm& script, const char* name = "lib.int")
    {
        // A failed load is recorded with EXPECT, since gtest's fatal ASSERT works only in
        // functions returning void. Null is still returned to the caller.
        Program* program = interp_run(script, name);
        EXPECT_NE(program, nullptr);
        return program;
    }

    std::string error() const { return script_error(interp_log()); }

    // Reads the integer member of each logged value in logging order without looking at its type,
    // so it suits only scripts that log ints.
    std::vector<int> loggedInts() const
    {
        std::vector<int> ints;
        for (const LoggedValue& value : interp_values()) {
            ints.push_back(value.value.integerValue);
        }
        return ints;
    }
};

} // namespace

TEST_F(Intlib, EveryLibraryOpcodeIsRegisteredButTheTwoEmptySlots)
{
    for (int opcode = 0x804C; opcode <= 0x80A0; opcode++) {
        SCOPED_TRACE(opcode);
        // The check below searches the whole log, so a message left from 0x807D would make the
        // later opcodes look undefined too.
        interp_log().clear();
        ScriptAsm a;
        a.beginInit();
        a.op((uint16_t)opcode);
        a.op(L_END_PROG);
        run(a);
        // No arguments are pushed, so a registered opcode may well fail with an error of its own.
        // Only this text counts as not registered.
        bool undefined = interp_log().find("Undefined opcode") != std::string::npos;
        EXPECT_EQ(undefined, opcode == 0x807D || opcode == 0x807E) << interp_log();
        quit_dialogs();
        clearPrograms();
    }
    // The loop also ran the mouse opcodes, so the pointer is shown again whatever they did to it.
    mouse_show();
    interp_log().clear();
    ScriptAsm a;
    a.beginInit();
    a.op(0x807D);
    run(a);
    EXPECT_EQ(error(), "Undefined opcode 807d.");
}

// Each slot holds the handler of its own opcode: given sixteen floats, a handler pops its arguments last first
// and stops at the first one that must be an int or a string, so the values left tell how its argument list
// ends. The kinds come from the opcode tables: i int, s string, v any value, R a region (its count, an int,
// comes off first). Handlers that push a result on this path add one.
TEST_F(Intlib, EachLibraryOpcodeTakesItsOwnArguments)
{
    // Indexed by opcode minus 0x804C, so the order matters and the empty slots need their entries:
    // 0x807D is index 49. The last letter of a string is the argument popped first.
    static const char* const kinds[85] = {
        "", "", "", "i", "v", "v", "vv", "vv", "vv", "iiiiv", "iiiiv", "ii", "iivvvv", "iivvvv", "i", "vvv", "vvv",
        "", "", "i", "i", "v", // say
        "siiii", "s", "s", "siiii", "siiii", "", "vvv", "iiiivvv", "s", "s", "siiii", "s", "s", "i", "i", "ii", "v",
        "siiiii", "vii", "i", "i", "vvv", "vvv", // windows, text
        "", "s", "i", "siiii", "", "", // movies, empty slots
        "R", "si", "siiii", "sii", "v", "si", "s", "siiii", "ss", "si", "svvv", "siiii", "sii", "v", // regions, buttons
        "", "", "sii", "i", "", "si", "si", "s", "s", // mouse, events
        "ii", "i", "si", "i", "i", "i", "i", "i", // keys, sounds
        "i", "ss", "svi", // misc
    };
    // List an opcode here only if its handler gets through all its arguments when they are floats.
    // The test popped == length cannot tell this alone: it also holds for "i", whose handler stops
    // at its only argument.
    const std::map<int, int> pushes = {
        {0x805E, 1}, // saygetlastpos
    };
    // More than the longest list, the seven of "iiiivvv", so a handler cannot run out of values
    // before it meets a wrong type.
    constexpr int kFloats = 16;
    for (int index = 0; index < 85; index++) {
        int opcode = 0x804C + index;
        if (opcode == 0x807D || opcode == 0x807E) {
            continue;
        }
        std::string kind = kinds[index];
        // A region counts as one argument here, because its count is popped first and a float
        // already fails there.
        size_t length = kind == "R" ? 1 : kind.size();
        size_t trailing = 0;
        while (trailing < length && kind[length - 1 - trailing] == 'v') {
            trailing++;
        }
        // The trailing v arguments accept a float, and the next one is popped before it is
        // refused. "iiiivvv" gives min(7, 3 + 1) = 4 and leaves 12 values; "vvv" gives min(3, 4) =
        // 3 and leaves 13.
        int popped = static_cast<int>(std::min(length, trailing + 1));
        int pushed = popped == static_cast<int>(length) && pushes.count(opcode) != 0 ? pushes.at(opcode) : 0;

        interp_log().clear();
        ScriptAsm a;
        a.beginInit();
        for (int i = 0; i < kFloats; i++) {
            a.pushFloat(0.5f);
        }
        a.op(static_cast<uint16_t>(opcode));
        a.op(L_END_PROG);
        Program* program = run(a);
        // The stack is read even when the program ended with an error, and must be read before
        // clearPrograms(). For 0x805E nothing is popped and one value is pushed, so 17 are
        // expected.
        EXPECT_EQ(program->stack.count, kFloats - popped + pushed) << std::hex << opcode << " " << error();
        quit_dialogs();
        clearPrograms();
    }
}

TEST_F(Intlib, KeyHandlersRunTheirProcedureAndRefuseKeysOutOfRange)
{
    struct Case {
        int key;
        const char* error;
    };
    // The values on both sides of the range 0 to 255. The key -1 is left out because it binds the
    // any-key handler.
    for (Case c : {Case{256, "Key out of range"}, Case{-2, "Key out of range"}, Case{255, ""}, Case{0, ""}}) {
        SCOPED_TRACE(c.key);
        interp_log().clear();
        interp_values().clear();
        ScriptAsm a;
        // The procedure is declared first to get its number for the start code; its body follows
        // later with beginProc().
        int pressed = a.procedure("pressed");
        a.beginInit();
        a.pushInt(c.key);
        a.pushInt(pressed);
        a.op(L_ADDKEY);
        a.op(L_END_PROG);
        a.beginProc(pressed);
        a.pushInt(c.key);
        a.op(O_TEST_LOG);
        a.ret();
        Program* program = run(a);
        EXPECT_EQ(error(), c.error);
        if (c.error[0] == '\0') {
            EXPECT_TRUE(intLibDoInput(c.key));
            // A key that is in range but unbound: 0 when 255 is bound, 1 when 0 is bound.
            EXPECT_FALSE(intLibDoInput(c.key == 0 ? 1 : 0));
            EXPECT_FALSE(intLibDoInput(256));
            updatePrograms();
            EXPECT_EQ(loggedInts(), std::vector<int>{c.key});
            Program* owner;
            int procedure;
            intlibGetKeyHandler(c.key, &owner, &procedure);
            EXPECT_EQ(owner, program);
            EXPECT_EQ(procedure, pressed);
        }
        clearPrograms();
        // The mask keeps the probe in range for the refused keys as well: 256 becomes 0 and -2
        // becomes 254.
        EXPECT_FALSE(intLibDoInput(c.key & 0xFF)) << "a freed program's handler stays bound";
    }
}

TEST_F(Intlib, AnyKeyHandlerTakesEveryKeyAndGoesWithItsProgram)
{
    ScriptAsm a;
    int any = a.procedure("any");
    int own = a.procedure("own");
    a.beginInit();
    a.pushInt(65);
    a.pushInt(own);
    a.op(L_ADDKEY);
    // Key 65 has its own procedure by now, so binding -1 afterwards shows which of the two wins.
    a.pushInt(-1);
    a.pushInt(any);
    a.op(L_ADDKEY);
    a.op(L_END_PROG);
    a.beginProc(any);
    a.pushInt(1);
    a.op(O_TEST_LOG);
    a.ret();
    a.beginProc(own);
    a.pushInt(2);
    a.op(O_TEST_LOG);
    a.ret();
    Program* program = run(a);

    EXPECT_TRUE(intLibDoInput(65));
    EXPECT_TRUE(intLibDoInput(200));
    // Only -1 has a special meaning when binding; as input, a negative key is not taken even by
    // the any-key handler.
    EXPECT_FALSE(intLibDoInput(-2));
    updatePrograms();
    EXPECT_EQ(loggedInts(), (std::vector<int>{1, 1})) << "only the any-key procedure runs";

    // Freeing the program unbinds the any-key handler as well as the key's own.
    removeProgramReferences(program);
    Program* owner;
    int procedure;
    intlibGetAnyKeyHandler(&owner, &procedure);
    EXPECT_EQ(owner, nullptr);
    EXPECT_FALSE(intLibDoInput(65));
    EXPECT_FALSE(intLibDoInput(200));
}

TEST_F(Intlib, AnyKeyProcedureZeroTakesKeysAndRunsNothingUntilDeleted)
{
    ScriptAsm a;
    a.beginInit();
    a.pushInt(-1);
    a.pushInt(0);
    a.op(L_ADDKEY);
    a.op(L_END_PROG);
    ScriptAsm b;
    b.beginInit();
    // The valid delete comes before the bad key on purpose: the error ends the script but does not
    // undo it. Program b also removes a handler that program a bound, so deleting is not limited
    // to the owner.
    b.pushInt(-1);
    b.op(L_DELETEKEY);
    b.pushInt(300);
    b.op(L_DELETEKEY);
    b.op(L_END_PROG);

    run(a);
    EXPECT_TRUE(intLibDoInput(10));
    updatePrograms();
    EXPECT_TRUE(interp_values().empty());
    run(b, "b.int");
    EXPECT_EQ(error(), "Key out of range");
    EXPECT_FALSE(intLibDoInput(10)) << "the any-key handler was deleted before the bad key";
}

TEST_F(Intlib, ProgramDeleteCallbacksFillFreeEntriesAndRunInOrder)
{
    // Static so that the lambdas can reach it without a capture. It outlives the test body, hence
    // the clear that follows.
    static std::vector<int> calls;
    calls.clear();
    interpretRegisterProgramDeleteCallback([](Program*) { calls.push_back(1); });
    interpretRegisterProgramDeleteCallback([](Program*) { calls.push_back(2); });
    ScriptAsm a;
    a.beginInit();
    a.op(L_END_PROG);
    Program* program = run(a);
    // Drops anything recorded while the program was loaded and run, so only the explicit removal
    // counts.
    calls.clear();
    removeProgramReferences(program);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST_F(Intlib, WaitFunctionsFollowTheDialogueDepth)
{
    ScriptAsm a;
    a.beginInit();
    a.op(L_END_PROG);
    Program* program = run(a);
    // Cleared first, so that finding the flag set afterwards proves checkDialog() set it.
    program->flags &= ~PROGRAM_FLAG_YIELD;
    EXPECT_EQ(checkDialog(program), 0);
    EXPECT_NE(program->flags & PROGRAM_FLAG_YIELD, 0u) << "the dialogue wait ends the current run";
    ASSERT_EQ(dialogStart(program), 0);
    EXPECT_NE(checkDialog(program), 0);
    EXPECT_EQ(checkMovie(program), 0) << "one dialogue and no movie";
    ASSERT_EQ(dialogStart(program), 0);
    EXPECT_NE(checkMovie(program), 0) << "two dialogues hold a movie wait";
}

// --- Sounds ---

namespace {

// The read position belongs to the file, not to the handle: opening a name again rewinds it for
// each handle on that name.
struct MemFile {
    std::vector<uint8_t> data;
    size_t pos = 0;
};

std::map<std::string, MemFile> files;
// A handle is an index into this list. The pointers lead into the map's nodes, which stay put when
// other names are added, but clearing files leaves them dangling, so both are cleared together.
std::vector<MemFile*> handles;

int memOpen(const char* name, int)
{
    auto it = files.find(name);
    if (it == files.end()) {
        // This is the failure that "missing.raw" relies on to get -1 as its sound handle.
        return -1;
    }
    it->second.pos = 0;
    handles.push_back(&it->second);
    return (int)handles.size() - 1;
}

int memClose(int)
{
    // The entry stays in the list, since erasing it would shift the indexes of later handles.
    return 0;
}

int memRead(int handle, void* buffer, unsigned int size)
{
    MemFile* file = handles.at(handle);
    // A read near the end is cut short: with 2048 bytes and the position at 2000, asking for 100
    // gives 48, and the next read gives 0. The subtraction cannot wrap because memSeek() keeps the
    // position within the data.
    size_t count = std::min<size_t>(size, file->data.size() - file->pos);
    memcpy(buffer, file->data.data() + file->pos, count);
    file->pos += count;
    return (int)count;
}

int memWrite(int, const void*, unsigned int)
{
    return -1;
}

long memSeek(int handle, long offset, int whence)
{
    MemFile* file = handles.at(handle);
    long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (long)file->pos : (long)file->data.size();
    // Clamped to the data: from position 20, SEEK_CUR with -50 ends at 0, and SEEK_END with 10
    // stays at the end.
    file->pos = (size_t)std::clamp<long>(base + offset, 0, (long)file->data.size());
    return 0;
}

long memTell(int handle)
{
    return (long)handles.at(handle)->pos;
}

long memSize(int handle)
{
    return (long)handles.at(handle)->data.size();
}

// Adds the sound library to the script environment, fed from files held in memory. Tests push
// playback forward themselves with mix(), so when a sound ends depends on the bytes mixed.
class IntlibSound : public Intlib {
protected:
    void SetUp() override
    {
        Intlib::SetUp();
        files.clear();
        handles.clear();
        // The short file is for sounds that should run out, the long one for sounds that must
        // outlast the test's steps.
        files["beep.raw"].data.assign(2048, 0x40);
        files["long.raw"].data.assign(64 * 1024, 0x40);
        ASSERT_EQ(soundInit(0, 4, 0, 4096, 22050), 0);
        audioEnginePause();
        VXW95_isActive = true;
        soundSetDefaultFileIO(memOpen, memClose, memRead, memWrite, memSeek, memTell, memSize);
    }
    void TearDown() override
    {
        // The script environment goes down while the sound library is still open; soundClose()
        // comes last.
        Intlib::TearDown();
        soundClose();
    }

    // Runs the opcode on the handle (or, for L_SOUNDPLAY, plays the name with the flags) and logs what it pushed.
    void playScript(ScriptAsm& a, const char* name, int flags)
    {
        a.pushString(name);
        a.pushInt(flags);
        a.op(L_SOUNDPLAY);
        a.op(O_TEST_LOG);
    }
    // Runs one opcode in a program of its own, so the sound must outlive the script that started
    // it. No error is expected, not even for a bad handle.
    void handleOp(uint16_t opcode, int handle)
    {
        ScriptAsm a;
        a.beginInit();
        a.pushInt(handle);
        a.op(opcode);
        a.op(L_END_PROG);
        run(a, "op.int");
        EXPECT_EQ(error(), "");
    }
    void mix(int bytes)
    {
        std::vector<uint8_t> out((size_t)bytes * 2);
        audioEngineMix(out.data(), (int)out.size());
        // Lets the sound library catch up with what was just mixed; callers look at the slots only
        // after this.
        soundUpdate();
    }
};

} // namespace

TEST_F(IntlibSound, HandlesNameTheirSlotAndFailuresGiveMinusOne)
{
    ScriptAsm a;
    a.beginInit();
    playScript(a, "beep.raw", 0);
    playScript(a, "long.raw", INTLIB_SOUND_LOOP);
    playScript(a, "missing.raw", 0);
    a.op(L_END_PROG);
    run(a);
    EXPECT_EQ(error(), "");
    // A handle is the tag bits with the slot number: the first sound gets slot 0, so the tag
    // alone, and the second gets the tag with 1.
    EXPECT_EQ(loggedInts(), (std::vector<int>{INTLIB_SOUND_HANDLE_BITS, INTLIB_SOUND_HANDLE_BITS | 1, -1}));
    Sound* looping = intlibSoundFromHandle(INTLIB_SOUND_HANDLE_BITS | 1);
    ASSERT_NE(looping, nullptr);
    EXPECT_NE(soundFlags(looping, SOUND_LOOPING), 0);
    EXPECT_NE(soundType(looping, SOUND_TYPE_MEMORY), 0);
    EXPECT_EQ(soundType(looping, SOUND_TYPE_FIRE_AND_FORGET), 0);
    // Without the loop flag a script sound is marked fire and forget, and its slot empties when it
    // ends.
    EXPECT_NE(soundType(intlibSoundFromHandle(INTLIB_SOUND_HANDLE_BITS), SOUND_TYPE_FIRE_AND_FORGET), 0);

    // Handles without the tag bits, out of range or for an empty slot are ignored.
    for (int handle : {-1, 1, INTLIB_SOUND_HANDLE_BITS | 2, INTLIB_SOUND_HANDLE_BITS | 40}) {
        EXPECT_EQ(intlibSoundFromHandle(handle), nullptr) << handle;
        handleOp(L_SOUNDDELETE, handle);
    }
    EXPECT_NE(intlibSoundFromHandle(INTLIB_SOUND_HANDLE_BITS | 1), nullptr);
}

TEST_F(IntlibSound, NamesOutsideThePatchDirectoryEndTheScript)
{
    // One name for each way out: an @ prefix, an absolute path, a leading parent step, and a path
    // that goes down one directory and up two, ending one above the start.
    for (const char* name : {"@/etc/passwd", "/etc/passwd", "..\\secret.raw", "sound\\..\\..\\x.raw"}) {
        SCOPED_TRACE(name);
        interp_log().clear();
        ScriptAsm a;
        a.beginInit();
        playScript(a, name, 0);
        a.op(L_END_PROG);
        run(a);
        EXPECT_EQ(error(), std::string("Invalid file name ") + name);
        // The name is refused before a slot is taken.
        EXPECT_EQ(intlibSoundFromHandle(INTLIB_SOUND_HANDLE_BITS), nullptr);
    }
}

TEST_F(IntlibSound, AnEndedSoundFreesItsSlotForTheNextStart)
{
    ASSERT_EQ(soundStartInterpret("beep.raw", 0), INTLIB_SOUND_HANDLE_BITS);
    ASSERT_EQ(soundStartInterpret("long.raw", INTLIB_SOUND_LOOP), INTLIB_SOUND_HANDLE_BITS | 1);
    // The pass limit makes a sound that never ends fail the next check instead of hanging the
    // test.
    for (int pass = 0; pass < 8 && intlibSoundFromHandle(INTLIB_SOUND_HANDLE_BITS) != nullptr; pass++) {
        mix(4096);
    }
    EXPECT_EQ(intlibSoundFromHandle(INTLIB_SOUND_HANDLE_BITS), nullptr);
    EXPECT_EQ(soundStartInterpret("beep.raw", 0), INTLIB_SOUND_HANDLE_BITS) << "the lowest free slot";
    // Slot 0 was just refilled and slot 1 still loops, so the next free one is 2.
    EXPECT_EQ(soundStartInterpret("beep.raw", 0), INTLIB_SOUND_HANDLE_BITS | 2);
    soundCloseInterpret();
    for (int slot = 0; slot < 3; slot++) {
        EXPECT_EQ(intlibSoundFromHandle(INTLIB_SOUND_HANDLE_BITS | slot), nullptr);
    }
}

TEST_F(IntlibSound, StopPausesAStreamAndStopsAMemorySound)
{
    // Both sounds loop, so neither can end by itself and be mistaken for a stopped one.
    int stream = soundStartInterpret("long.raw", INTLIB_SOUND_STREAMED | INTLIB_SOUND_LOOP);
    int memory = soundStartInterpret("long.raw", INTLIB_SOUND_LOOP);
    ASSERT_NE(stream, -1);
    ASSERT_NE(memory, -1);
    Sound* streamed = intlibSoundFromHandle(stream);
    Sound* inMemory = intlibSoundFromHandle(memory);
    EXPECT_NE(soundType(streamed, SOUND_TYPE_STREAMING), 0);

    handleOp(L_SOUNDSTOP, stream);
    handleOp(L_SOUNDSTOP, memory);
    EXPECT_TRUE(soundPaused(streamed));
    // A stopped memory sound is neither paused nor playing, which is what sets it apart from the
    // paused stream.
    EXPECT_FALSE(soundPaused(inMemory));
    EXPECT_FALSE(soundPlaying(inMemory));

    handleOp(L_SOUNDRESUME, stream);
    handleOp(L_SOUNDRESUME, memory);
    EXPECT_FALSE(soundPaused(streamed));
    EXPECT_TRUE(soundPlaying(inMemory));

    handleOp(L_SOUNDPAUSE, memory);
    EXPECT_FALSE(soundPlaying(inMemory));
    handleOp(L_SOUNDREWIND, memory); // not playing: nothing happens
    EXPECT_FALSE(soundPlaying(inMemory));

    handleOp(L_SOUNDDELETE, stream);
    EXPECT_EQ(intlibSoundFromHandle(stream), nullptr);
    EXPECT_NE(intlibSoundFromHandle(memory), nullptr);
}

// --- Fades ---

namespace {

// Global because the background process is a plain function with no argument to carry it.
std::vector<int> fadeSeen;

// Each background pass records the red of entry 1 and lets 10 ms pass.
void fadeProbe()
{
    // The palette holds three bytes per entry, so index 3 is the first byte of entry 1.
    fadeSeen.push_back(getSystemPalette()[3]);
    // The fade measures its time on this clock, so with 10 ms per pass a 100 ms fade takes the
    // same steps on any machine.
    interp_set_clock(interp_clock() + 10);
}

class IntlibFade : public Intlib {
protected:
    void SetUp() override
    {
        Intlib::SetUp();
        ASSERT_EQ(sys_.init_result(), 0);
        fadeSeen.clear();
        unsigned char palette[768];
        // Every component starts at 60, so whichever byte a test reads tells how far the fade has
        // gone.
        memset(palette, 60, sizeof(palette));
        setColorPalette(palette);
        memcpy(cmap, palette, sizeof(palette));
        setSystemPalette(palette);
    }
    void TearDown() override
    {
        // Removed here rather than in the test, so it also goes when a fatal assertion leaves the
        // test early.
        remove_bk_process(fadeProbe);
        Intlib::TearDown();
    }

    void fadeScript(uint16_t opcode, int ms)
    {
        ScriptAsm a;
        a.beginInit();
        a.pushInt(ms);
        a.op(opcode);
        a.op(L_END_PROG);
        run(a, "fade.int");
        EXPECT_EQ(error(), "");
    }

    // As a member it is built before SetUp() and destroyed after TearDown(), so the window system
    // spans the whole test.
    WinSystem sys_;
};

} // namespace

TEST_F(IntlibFade, FadeOutStepsByElapsedTimeAndEndsBlack)
{
    add_bk_process(fadeProbe);
    fadeScript(L_FADEOUT, 100);
    // Each pass shows the step computed in the pass before: 60 - 60 * e / 100 for e = 0, 10, ... 90.
    std::vector<int> expected{60, 60, 54, 48, 42, 36, 30, 24, 18, 12, 6};
    // Eleven values: the untouched 60, then the ten steps, where e = 10 gives 60 - 6 = 54 and e =
    // 90 gives 6. The final black is set after the last pass, so only the palette check below sees
    // it.
    EXPECT_EQ(fadeSeen, expected);
    EXPECT_EQ(getSystemPalette()[3], 0);
    EXPECT_EQ(intlibGetFadeIn(), 0);
    EXPECT_FALSE(mouse_hidden()) << "the pointer was visible before";
}

TEST_F(IntlibFade, ZeroTimeSetsTheTargetAtOnceAndFadeInMarksItself)
{
    fadeScript(L_FADEOUT, 0);
    EXPECT_EQ(getSystemPalette()[100], 0);
    fadeScript(L_FADEIN, 0);
    EXPECT_EQ(getSystemPalette()[100], 60);
    EXPECT_EQ(intlibGetFadeIn(), 1);
    // A negative time is taken like zero: the call returns with the target palette in place.
    fadeScript(L_FADEIN, -5);
    EXPECT_EQ(getSystemPalette()[100], 60);
}

TEST_F(IntlibFade, FadeOutLeavesAHiddenPointerHidden)
{
    mouse_hide();
    fadeScript(L_FADEOUT, 0);
    EXPECT_TRUE(mouse_hidden());
    mouse_show();
    // Called directly, without a script, and with the pointer visible this time: the fade must
    // leave it visible.
    interpretFadeOutNoBK(0);
    EXPECT_FALSE(mouse_hidden());
}
