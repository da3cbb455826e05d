// Script library core: the opcode map 0x804C-0x80A0, key handlers, script sounds, palette fades, the message
// timeout, the movie and dialogue wait functions, program-delete callbacks, start-up, update and close.
#pragma once

#include "int/intrpret.h"

namespace drovane {

using IntlibProgramDeleteCallback = void (*)(Program* program);

// Script sound handles: the slot index with these bits; -1 for failure.
constexpr int INTLIB_SOUND_HANDLE_BITS = (int)0xA0000000;
constexpr int INTLIB_SOUND_SLOTS = 32;

// Script sound flags of op_soundplay.
constexpr int INTLIB_SOUND_LOOP = 0x0001;
constexpr int INTLIB_SOUND_16BIT = 0x0002;
constexpr int INTLIB_SOUND_STREAMED = 0x0200;
constexpr int INTLIB_SOUND_CHANNEL_2 = 0x1000;
constexpr int INTLIB_SOUND_CHANNEL_3 = 0x2000;

// Registers the library's input function and opcodes, starts the named events and the game's opcodes; the game
// opcodes' registration result.
int initIntlib();
// Fires pending named events.
int updateIntLib();
void intlibClose();
// Stops, deletes and clears every script sound slot.
void soundCloseInterpret();
// Stores the callback in the first free entry of the program-delete callbacks.
void interpretRegisterProgramDeleteCallback(IntlibProgramDeleteCallback callback);
// Clears the program from every table that names it: key handlers (the any-key handler too), game opcode
// tables, registered callbacks.
void removeProgramReferences(Program* program);

// Offers an input code to the script key handlers; true when a handler took it.
bool intLibDoInput(int key);

// Starts a script sound: a handle (slot | 0xA0000000) or -1.
int soundStartInterpret(const char* name, int flags);
// The sound in a handle's slot; null for a bad handle or an empty slot.
struct Sound;
Sound* intlibSoundFromHandle(int handle);

// Palette fades over a time in milliseconds, presenting each step; palettes are 768 bytes of 6-bit components.
void interpretFadePalette(const unsigned char* from, const unsigned char* to, int unused, float ms);
void interpretFadeIn(float ms);
void interpretFadeInNoBK(float ms);
void interpretFadeOut(float ms);
void interpretFadeOutNoBK(float ms);
int intlibGetFadeIn();

int getTimeOut();
void setTimeOut(int value);

// Wait functions: non-zero while the program must keep waiting.
int checkDialog(Program* program);
int checkMovie(Program* program);

// Key handler entry of a key code 0-255, for inspection.
void intlibGetKeyHandler(int key, Program** program, int* procedure);
void intlibGetAnyKeyHandler(Program** program, int* procedure);

} // namespace drovane
