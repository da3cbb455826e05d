// Script library core: opcode registration, key handlers, script sounds, palette fades and program clean-up.
// Up the layers: the script library starts, closes and clears the game's opcode library with its own.
#include "int/intlib.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "int/dialog.h"
#include "int/intextra.h"
#include "int/intlib_local.h"
#include "int/intrpret_local.h"
#include "int/memdbg.h"
#include "int/nevs.h"
#include "int/sound.h"
#include "int/window.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vxw95.h"

namespace drovane {

namespace {

// Keeps the script library's shared state in file-level tables and lets scripts reach it through
// opcodes that initIntlib registers. A key press enters through intLibDoInput, which runs the
// procedure a script stored with op_addkey. Sounds live in a fixed slot table: soundStartInterpret
// fills a slot and returns a handle, and the other sound opcodes turn that handle back into the
// slot. The fades all end in fadePalette, which blocks until the target palette is set. The key
// tables hold plain program pointers, so removeProgramReferences has to run before a program's
// memory is released.
struct KeyHandler {
    Program* program;
    int procedure;
};

} // namespace

// Indexed by key code. A null program marks a key without a handler, which is also the state at
// start-up.
static KeyHandler inputProc[256];
// While this is set it takes precedence over the whole inputProc table.
static Program* anyKeyProg = nullptr;
static int anyKeyOffset = 0;
// A null entry is a free slot. The mixer callback is given the address of an entry, so the table
// must stay where it is while sounds exist.
static Sound* interpretSounds[INTLIB_SOUND_SLOTS];
// Grown by one entry at a time. A null entry is skipped when the callbacks run and reused by the
// next registration.
static IntlibProgramDeleteCallback* callbacks = nullptr;
static int numCallbacks = 0;
static unsigned char blackPal[768];
// Written only by op_fadein and op_fadeout; the interpretFade functions called directly leave it
// as it was.
static unsigned char currentlyFadedIn = 0;
static int TimeOut = 0;

// --- Shared helpers ---

const char* intlibValueText(Program* program, ProgramValue value)
{
    // Other kinds give null instead of an error, so a caller can treat an integer argument as no
    // text given.
    if (!intlibIsString(value)) {
        return nullptr;
    }
    return interpretGetString(program, value.opcode, value.integerValue);
}

// Scaled coordinates saturate far off the screen instead of wrapping to its other side; the bound stays exact
// in a float, which the managed windows scale coordinates by.
static int saturated(long long value)
{
    // This is 16777216, so 20000000 becomes 16777216 and -20000000 becomes -16777216.
    constexpr long long limit = 1 << 24;
    return value > limit ? (int)limit : value < -limit ? (int)-limit : (int)value;
}

int intlibCoord(int value)
{
    return saturated(value);
}

int intlibGridX(int x)
{
    // The product is widened first so that a large x cannot overflow. Adding 639 rounds a
    // non-negative result up: at a width of 800, x = 1 gives 1439 / 640 = 2, while x = 320 gives
    // exactly 400.
    return saturated(((long long)x * windowGetXres() + 639) / 640);
}

int intlibGridY(int y)
{
    // Rounds as intlibGridX does, with the grid height: at a height of 600, y = 1 gives 1079 / 480
    // = 2 and y = 240 gives 300.
    return saturated(((long long)y * windowGetYres() + 479) / 480);
}

const char* intlibCheckScriptFileName(const char* name)
{
    // Null is tested first, so the name check never receives it and the message has something to
    // print.
    if (name == nullptr || !db_name_is_safe(name)) {
        interpretError("Invalid file name %s", name != nullptr ? name : "(null)");
    }
    return name;
}

const char* intlibScriptFileName(const char* name)
{
    // The check comes before the mangling, so it judges the name as the script wrote it.
    return interpretMangleName(intlibCheckScriptFileName(name));
}

void intlibSelectProgramWindow(Program* program)
{
    selectWindowID(program->windowId);
}

void intlibStartWait(Program* program, InterpretCheckWaitFunc func)
{
    // The wait function may be saved into a frame and read back: the interpreter must know it as its own.
    interpretNoteWaitFunc(func);
    // The flag and the function belong together: the flag marks the program as waiting and the
    // function tells when the wait is over.
    program->flags |= PROGRAM_FLAG_WAITING;
    program->checkWaitFunc = func;
}

// --- Wait functions, time-out ---

int checkDialog(Program* program)
{
    // The yield flag is set again on each poll. A depth of -1 means no dialogue, so depth 0 still
    // keeps the program waiting.
    program->flags |= PROGRAM_FLAG_YIELD;
    return dialogGetDialogDepth() != -1;
}

int checkMovie(Program*)
{
    // An open dialogue above depth 0 prolongs the wait even when no movie is playing; at depth 0
    // or below the movie alone decides.
    if (dialogGetDialogDepth() > 0) {
        return 1;
    }
    return windowMoviePlaying();
}

int getTimeOut()
{
    return TimeOut;
}

void setTimeOut(int value)
{
    TimeOut = value;
}

// --- Key handlers ---

bool intLibDoInput(int key)
{
    // Codes outside the table are refused before any lookup, so the any-key handler does not see
    // them either.
    if (key < 0 || key > 255) {
        return false;
    }
    // The key counts as taken even when the stored procedure is 0: nothing runs, but the handlers
    // for single keys are not tried.
    if (anyKeyProg != nullptr) {
        if (anyKeyOffset != 0) {
            executeProc(anyKeyProg, anyKeyOffset);
        }
        return true;
    }
    KeyHandler* handler = &inputProc[key];
    if (handler->program != nullptr) {
        // As with the any-key handler, procedure 0 swallows the key without running anything.
        if (handler->procedure != 0) {
            executeProc(handler->program, handler->procedure);
        }
        return true;
    }
    return false;
}

void intlibGetKeyHandler(int key, Program** program, int* procedure)
{
    *program = inputProc[key & 0xFF].program;
    *procedure = inputProc[key & 0xFF].procedure;
}

void intlibGetAnyKeyHandler(Program** program, int* procedure)
{
    *program = anyKeyProg;
    *procedure = anyKeyOffset;
}

// The procedure lies on top of the stack, above the key. Key -1 installs the any-key handler, and
// a new handler simply replaces the one before it, whichever program owned that.
static void op_addkey(Program* program)
{
    int procedure = programStackPopInteger(program);
    int key = programStackPopInteger(program);
    if (key == -1) {
        anyKeyProg = program;
        anyKeyOffset = procedure;
    } else if (key >= 0 && key <= 255) {
        inputProc[key].program = program;
        inputProc[key].procedure = procedure;
    } else {
        interpretError("Key out of range");
    }
}

// Takes the same key values as op_addkey, with -1 for the any-key handler, and clears the entry
// whichever program installed it.
static void op_deletekey(Program* program)
{
    int key = programStackPopInteger(program);
    if (key == -1) {
        anyKeyProg = nullptr;
        anyKeyOffset = 0;
    } else if (key >= 0 && key <= 255) {
        inputProc[key].program = nullptr;
        inputProc[key].procedure = 0;
    } else {
        interpretError("Key out of range");
    }
}

// --- Script sounds ---

static const char* const soundErrorNames[] = {
    "SOUND_NO_DEVICE",
    "SOUND_NOT_INITIALIZED",
    "SOUND_NO_SOUND",
    "SOUND_FUNC_NOT_SUPPORTED",
    "SOUND_NO_BUFFERS_AVAILABLE",
    "SOUND_FILE_NOT_FOUND",
    "SOUND_ALREADY_PLAYING",
    "SOUND_NOT_PLAYING",
    "SOUND_ALREADY_PAUSED",
    "SOUND_NOT_PAUSED",
    "SOUND_INVALID_HANDLE",
    "SOUND_NO_MEMORY",
    "SOUND_ERROR",
};

// The mixer reports the end of a sound it deletes itself: the slot is free again.
static void soundCallbackInterpret(void* userData, int reason)
{
    // The user data is the address of the slot itself, as soundStartInterpret registered it; other
    // reasons leave the slot alone.
    if (reason == SOUND_CALLBACK_ENDED) {
        *static_cast<Sound**>(userData) = nullptr;
    }
}

// Takes the first free slot and ties the sound to it before loading and playing. Each failure
// returns -1 and leaves the slot empty, so a failed start uses up nothing.
int soundStartInterpret(const char* name, int flags)
{
    int slot = 0;
    while (slot < INTLIB_SOUND_SLOTS && interpretSounds[slot] != nullptr) {
        slot++;
    }
    if (slot == INTLIB_SOUND_SLOTS) {
        return -1;
    }

    // A sound that does not loop is fire-and-forget: the mixer deletes it at its end and the
    // callback frees the slot. A looping one keeps its slot until op_sounddelete or
    // soundCloseInterpret.
    bool looping = (flags & INTLIB_SOUND_LOOP) != 0;
    int type;
    if ((flags & INTLIB_SOUND_STREAMED) != 0) {
        type = looping ? SOUND_TYPE_STREAMING : SOUND_TYPE_STREAMING | SOUND_TYPE_FIRE_AND_FORGET;
    } else {
        type = looping ? SOUND_TYPE_MEMORY : SOUND_TYPE_MEMORY | SOUND_TYPE_FIRE_AND_FORGET;
    }
    int format;
    if ((flags & INTLIB_SOUND_16BIT) != 0) {
        format = looping ? SOUND_16BIT | SOUND_LOOPING : SOUND_16BIT;
    } else {
        format = looping ? SOUND_8BIT | SOUND_LOOPING : SOUND_8BIT;
    }

    Sound* sound = soundAllocate(type, format);
    if (sound == nullptr) {
        return -1;
    }
    // The slot is filled before the callback is set and the sound played, so an end reported early
    // clears an entry that is already in place.
    interpretSounds[slot] = sound;
    soundSetCallback(sound, soundCallbackInterpret, &interpretSounds[slot]);
    if (looping) {
        soundLoop(sound, 0xFFFF);
    }
    if ((flags & INTLIB_SOUND_CHANNEL_2) != 0) {
        soundSetChannel(sound, 2);
    }
    if ((flags & INTLIB_SOUND_CHANNEL_3) != 0) {
        soundSetChannel(sound, 3);
    }

    // The slot is cleared by hand after the delete, whether or not the callback has already done
    // so.
    if (soundLoad(sound, name) != SOUND_NO_ERROR) {
        soundDelete(sound);
        interpretSounds[slot] = nullptr;
        return -1;
    }

    int rc = soundPlay(sound);
    // Only codes in this range are failures with a name. soundErrorNames must keep the order of
    // the codes, since the distance from SOUND_NO_DEVICE is its index.
    if (rc >= SOUND_NO_DEVICE && rc <= SOUND_ERROR) {
        debug_printf("soundPlay error: %s\n", soundErrorNames[rc - SOUND_NO_DEVICE]);
        soundDelete(sound);
        interpretSounds[slot] = nullptr;
        return -1;
    }
    // Slot 5 becomes 0xA0000005. The slot numbers 0 to 31 do not overlap the handle bits, so
    // masking them off gives the slot back.
    return slot | INTLIB_SOUND_HANDLE_BITS;
}

Sound* intlibSoundFromHandle(int handle)
{
    // The failure value -1 has the handle bits set as well, so it needs its own test.
    if (handle == -1 || (handle & INTLIB_SOUND_HANDLE_BITS) == 0) {
        return nullptr;
    }
    int slot = handle & ~INTLIB_SOUND_HANDLE_BITS;
    // A made-up handle such as 0xA0000020 yields slot 32, one past the table.
    if (slot < 0 || slot >= INTLIB_SOUND_SLOTS) {
        return nullptr;
    }
    return interpretSounds[slot];
}

static void deleteSoundSlot(int slot)
{
    // An empty slot is skipped, which lets soundCloseInterpret walk the whole table without
    // checking.
    Sound* sound = interpretSounds[slot];
    if (sound == nullptr) {
        return;
    }
    if (soundPlaying(sound)) {
        soundStop(sound);
    }
    // The end callback could clear the slot during the delete: it must not run on a slot taken again.
    soundSetCallback(sound, nullptr, nullptr);
    soundDelete(sound);
    interpretSounds[slot] = nullptr;
}

void soundCloseInterpret()
{
    for (int slot = 0; slot < INTLIB_SOUND_SLOTS; slot++) {
        deleteSoundSlot(slot);
    }
}

static void op_soundplay(Program* program)
{
    int flags = programStackPopInteger(program);
    const char* name = programStackPopString(program);
    // The script gets a value in either case: a handle, or -1 when no sound started.
    programStackPushInteger(program, soundStartInterpret(intlibScriptFileName(name), flags));
}

static void op_soundpause(Program* program)
{
    Sound* sound = intlibSoundFromHandle(programStackPopInteger(program));
    if (sound == nullptr) {
        return;
    }
    // Memory sounds are stopped and the others paused. op_soundresume makes the same distinction
    // to undo it, so the two must change together.
    if (soundType(sound, SOUND_TYPE_MEMORY)) {
        soundStop(sound);
    } else {
        soundPause(sound);
    }
}

static void op_soundresume(Program* program)
{
    Sound* sound = intlibSoundFromHandle(programStackPopInteger(program));
    if (sound == nullptr) {
        return;
    }
    if (soundType(sound, SOUND_TYPE_MEMORY)) {
        soundPlay(sound);
    } else {
        soundUnpause(sound);
    }
}

static void op_soundrewind(Program* program)
{
    Sound* sound = intlibSoundFromHandle(programStackPopInteger(program));
    // Only a sound that is playing is restarted; a paused or stopped one is left as it is.
    if (sound != nullptr && soundPlaying(sound)) {
        soundStop(sound);
        soundPlay(sound);
    }
}

static void op_sounddelete(Program* program)
{
    int handle = programStackPopInteger(program);
    // The lookup validates the handle, so the masked value below is a valid slot index.
    if (intlibSoundFromHandle(handle) != nullptr) {
        deleteSoundSlot(handle & ~INTLIB_SOUND_HANDLE_BITS);
    }
}

// --- Palette fades ---

static void fadePalette(const unsigned char* from, const unsigned char* to, float ms, bool background)
{
    // The source is often the system palette itself, which every step overwrites.
    unsigned char start[768];
    // The target is copied too, so a change to the caller's array during background work does not
    // disturb a running fade.
    unsigned char end[768];
    memcpy(start, from, sizeof(start));
    memcpy(end, to, sizeof(end));

    uint32_t last = get_time();
    // A NaN or a time below one millisecond sets the target at once.
    if (ms >= 1.0f) {
        // Converting a float beyond the int range is undefined, so very long times are capped
        // first.
        int duration = ms >= (float)INT_MAX ? INT_MAX : (int)ms;
        long long elapsed = 0;
        unsigned char step[768];
        for (;;) {
            if (background) {
                process_bk();
            }
            // The clock is read after the background work, so the time that work took counts
            // towards the fade. The unsigned difference stays right when the counter wraps.
            uint32_t now = get_time();
            uint32_t delta = now - last;
            if (elapsed >= duration) {
                break;
            }
            if (delta == 0) {
                // No time has passed, so the same palette is not presented again; background work
                // still gets its turn on each pass.
                continue;
            }
            for (int index = 0; index < 768; index++) {
                long long difference = (long long)start[index] - end[index];
                // Moves each component in proportion to the time gone: from 63 to 0 over 1000 ms,
                // at 500 ms, 63 - 63 * 500 / 1000 = 63 - 31 = 32. The product is 64-bit because a
                // long duration would overflow an int.
                step[index] = (unsigned char)(start[index] - difference * elapsed / duration);
            }
            setSystemPalette(step);
            renderPresent();
            elapsed += delta;
            last = now;
        }
    }
    // Sets the exact target in the end, since the last step may fall short of it; an instant fade
    // consists of this alone.
    setSystemPalette(end);
    renderPresent();
}

void interpretFadePalette(const unsigned char* from, const unsigned char* to, int, float ms)
{
    fadePalette(from, to, ms, true);
}

void interpretFadeIn(float ms)
{
    fadePalette(blackPal, cmap, ms, true);
}

void interpretFadeInNoBK(float ms)
{
    fadePalette(blackPal, cmap, ms, false);
}

static void fadeOut(float ms, bool background)
{
    // The state is read before hiding, so a cursor that was already hidden does not appear after
    // the fade.
    bool hidden = mouse_hidden();
    mouse_hide();
    fadePalette(getSystemPalette(), blackPal, ms, background);
    if (!hidden) {
        mouse_show();
    }
}

void interpretFadeOut(float ms)
{
    fadeOut(ms, true);
}

void interpretFadeOutNoBK(float ms)
{
    fadeOut(ms, false);
}

int intlibGetFadeIn()
{
    return currentlyFadedIn;
}

static void op_fadein(Program* program)
{
    int time = programStackPopInteger(program);
    // The flag marks the program as held up while the fade blocks, because the fade runs
    // background work in the meantime. It must be cleared again on the way out.
    program->flags |= PROGRAM_FLAG_WAITING_FOR_OTHER;
    // The screen goes black at once, before the first timed step is drawn.
    setSystemPalette(blackPal);
    interpretFadePalette(blackPal, cmap, 0, (float)time);
    currentlyFadedIn = 1;
    program->flags &= ~PROGRAM_FLAG_WAITING_FOR_OTHER;
}

static void op_fadeout(Program* program)
{
    int time = programStackPopInteger(program);
    program->flags |= PROGRAM_FLAG_WAITING_FOR_OTHER;
    interpretFadeOut((float)time);
    program->flags &= ~PROGRAM_FLAG_WAITING_FOR_OTHER;
    currentlyFadedIn = 0;
}

// --- Start-up, update, close ---

int initIntlib()
{
    windowAddInputFunc(intLibDoInput);
    intlibRegisterSayOpcodes();
    intlibRegisterWindowOpcodes();
    interpretAddFunc(0x806F, op_fadein);
    interpretAddFunc(0x8070, op_fadeout);
    intlibRegisterRegionOpcodes();
    interpretAddFunc(0x8096, op_addkey);
    interpretAddFunc(0x8097, op_deletekey);
    interpretAddFunc(0x8098, op_soundplay);
    interpretAddFunc(0x8099, op_soundpause);
    interpretAddFunc(0x809A, op_soundresume);
    // Stopping a script sound is pausing it.
    interpretAddFunc(0x809B, op_soundpause);
    interpretAddFunc(0x809C, op_soundrewind);
    interpretAddFunc(0x809D, op_sounddelete);
    // Only the dialogue and a movie, both driven by background work, may end an unbudgeted run early.
    interpretMarkBackgroundWait(checkDialog);
    interpretMarkBackgroundWait(checkMovie);
    nevs_initonce();
    return initIntExtra();
}

int updateIntLib()
{
    nevs_update();
    updateIntExtra();
    return 0;
}

void intlibClose()
{
    dialogClose();
    intExtraClose();
    soundCloseInterpret();
    intlibFreeTokenBuffer();
    nevs_close();
    if (callbacks != nullptr) {
        myfree(callbacks, __FILE__, __LINE__);
        callbacks = nullptr;
    }
    // The count is reset with the pointer: registration and clean-up both walk this many entries
    // of the array.
    numCallbacks = 0;
}

void interpretRegisterProgramDeleteCallback(IntlibProgramDeleteCallback callback)
{
    // A free entry is reused before the array grows. Duplicates are not looked for, so a callback
    // registered twice is called twice.
    for (int index = 0; index < numCallbacks; index++) {
        if (callbacks[index] == nullptr) {
            callbacks[index] = callback;
            return;
        }
    }
    callbacks = static_cast<IntlibProgramDeleteCallback*>(
        myrealloc(callbacks, sizeof(*callbacks) * (size_t)(numCallbacks + 1), __FILE__, __LINE__));
    callbacks[numCallbacks++] = callback;
}

void removeProgramReferences(Program* program)
{
    // The procedure number may stay behind, because intLibDoInput looks at it only when the
    // program is set.
    for (KeyHandler& handler : inputProc) {
        if (handler.program == program) {
            handler.program = nullptr;
        }
    }
    // A key press after the program is gone would otherwise start a procedure of freed memory.
    if (anyKeyProg == program) {
        anyKeyProg = nullptr;
        anyKeyOffset = 0;
    }
    intExtraRemoveProgramReferences(program);
    for (int index = 0; index < numCallbacks; index++) {
        if (callbacks[index] != nullptr) {
            callbacks[index](program);
        }
    }
}

} // namespace drovane
