// The sound mixer: sounds in memory or streamed from files through exchangeable callbacks, with loops,
// pauses, fades and end callbacks, played on the audio engine's buffers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace drovane {

// Error codes: every operation's result, also left in soundErrorno.
enum {
    SOUND_NO_ERROR = 0,
    SOUND_SOS_DRIVER_NOT_LOADED = 1,
    SOUND_SOS_DETECTION_FAILURE = 8,
    SOUND_NO_DEVICE = 20,
    SOUND_NOT_INITIALIZED = 21,
    SOUND_NO_SOUND = 22,
    SOUND_FUNC_NOT_SUPPORTED = 23,
    SOUND_NO_BUFFERS_AVAILABLE = 24,
    SOUND_FILE_NOT_FOUND = 25,
    SOUND_ALREADY_PLAYING = 26,
    SOUND_NOT_PLAYING = 27,
    SOUND_ALREADY_PAUSED = 28,
    SOUND_NOT_PAUSED = 29,
    SOUND_INVALID_HANDLE = 30,
    SOUND_NO_MEMORY = 31,
    SOUND_ERROR = 32,
    SOUND_ERROR_COUNT = 33,
};

// Type bits, given at allocation.
enum {
    SOUND_TYPE_MEMORY = 0x01,
    SOUND_TYPE_STREAMING = 0x02,
    SOUND_TYPE_FIRE_AND_FORGET = 0x04,
    SOUND_TYPE_INFINITE = 0x10,
    SOUND_TYPE_END_WHEN_READ = 0x20,
};

// Flag bits.
enum {
    SOUND_FLAG_ALLOCATED = 0x02,
    SOUND_16BIT = 0x08,
    SOUND_8BIT = 0x10,
    SOUND_LOOPING = 0x20,
    SOUND_FLAG_FINISHED = 0x80,
    SOUND_FLAG_ONE_SHOT = 0x100,
    SOUND_FLAG_DATA_USED_UP = 0x200,
};

// Status bits.
enum {
    SOUND_STATUS_DONE = 0x01,
    SOUND_STATUS_IS_PLAYING = 0x02,
    SOUND_STATUS_IS_FADING = 0x04,
    SOUND_STATUS_IS_PAUSED = 0x08,
};

// End callback reasons.
enum {
    SOUND_CALLBACK_ENDED = 1,
    SOUND_CALLBACK_RESTARTED = 1024,
};

using SoundOpenProc = int (*)(const char* name, int flags);
using SoundCloseProc = int (*)(int handle);
using SoundReadProc = int (*)(int handle, void* buffer, unsigned int size);
using SoundWriteProc = int (*)(int handle, const void* buffer, unsigned int size);
using SoundSeekProc = long (*)(int handle, long offset, int whence);
using SoundTellProc = long (*)(int handle);
using SoundFileLengthProc = long (*)(int handle);
using SoundCallback = void (*)(void* userData, int reason);
using SoundMallocFunc = void* (*)(size_t size);
using SoundReallocFunc = void* (*)(void* ptr, size_t size);
using SoundFreeFunc = void (*)(void* ptr);

struct Sound {
    SoundOpenProc ioOpen;
    SoundCloseProc ioClose;
    SoundReadProc ioRead;
    SoundWriteProc ioWrite;
    SoundSeekProc ioSeek;
    SoundTellProc ioTell;
    SoundFileLengthProc ioFileSize;
    int fileHandle;
    unsigned char* streamBuffer;
    int engineBuffer;
    int bitsPerSample;
    int channels;
    int rate;
    int flags;
    int status;
    int type;
    int pausePosition;
    int volume;
    int loops;
    int fileSize;
    int bytesPlayed;
    int refillLimit;
    int lastChunk;
    unsigned int lastPlayPosition;
    int numChunks;
    int chunkSize;
    void* callbackUserData;
    SoundCallback callback;
    Sound* next;
    Sound* prev;
    // Bytes of real data still ahead of the play position once a stream whose loops ran out has used up
    // its file; -1 while unknown.
    int bytesToEnd;
    // Pass marks, so that a callback deleting other sounds cannot derail the update's walk of the list.
    unsigned int updateMark;
};

// Last error code of the mixer (written by every operation, main thread only).
extern int soundErrorno;

void soundRegisterAlloc(SoundMallocFunc mallocProc, SoundReallocFunc reallocProc, SoundFreeFunc freeProc);
// Starts the audio engine: 8 when it cannot. Chunk count, chunk size and rate must be positive (32).
int soundInit(int unused1, int numBuffers, int unused2, int dataSize, int rate);
void soundClose();
int soundSetDefaultFileIO(SoundOpenProc openProc, SoundCloseProc closeProc, SoundReadProc readProc,
    SoundWriteProc writeProc, SoundSeekProc seekProc, SoundTellProc tellProc, SoundFileLengthProc fileLengthProc);
int soundSetMasterVolume(int volume);
// The master volume every sound is scaled by (0 to 32767).
int soundGetMasterVolume();
const char* soundError(int err);
int numSoundsPlaying();
// Once per frame on the main thread: the due fade steps, then refills and end detection.
void soundUpdate();
int soundFlushAllSounds();

Sound* soundAllocate(int type, int flags);
int soundLoad(Sound* sound, const char* name);
int soundSetFileIO(Sound* sound, SoundOpenProc openProc, SoundCloseProc closeProc, SoundReadProc readProc,
    SoundWriteProc writeProc, SoundSeekProc seekProc, SoundTellProc tellProc, SoundFileLengthProc fileLengthProc);
int soundPlay(Sound* sound);
int soundStop(Sound* sound);
int soundRewind(Sound* sound);
int soundDelete(Sound* sound);
int soundPause(Sound* sound);
int soundUnpause(Sound* sound);
int soundLoop(Sound* sound, int loops);
int soundVolume(Sound* sound, int volume);
int soundGetVolume(Sound* sound);
int soundSetCallback(Sound* sound, SoundCallback callback, void* userData);
int soundSetChannel(Sound* sound, int channels);
int soundSetReadLimit(Sound* sound, int readLimit);
int soundSetData(Sound* sound, unsigned char* data, int size);
bool soundPlaying(Sound* sound);
bool soundDone(Sound* sound);
bool soundFading(Sound* sound);
bool soundPaused(Sound* sound);
int soundFlags(Sound* sound, int mask);
int soundType(Sound* sound, int mask);
int soundLength(Sound* sound);
int soundGetPosition(Sound* sound);
int soundSetPosition(Sound* sound, int position);
int soundFade(Sound* sound, int duration, int targetVolume);
int soundContinue(Sound* sound);

// Mixer volume (0 to 32767) to engine volume (0 to 128).
int soundVolumeHMItoDirectSound(int volume);

// The fade timer's callback (timer thread): counts one due fade step and asks to fire again in 40 ms.
uint32_t doTimerEvent(uint32_t interval, void* param);

// Test seams: the timer the fades start and stop (null restores the platform's), and the running timer.
using SoundAddTimerFunc = int (*)(uint32_t interval, uint32_t (*callback)(uint32_t, void*), void* param);
using SoundRemoveTimerFunc = bool (*)(int id);
void soundSetTimerFuncs(SoundAddTimerFunc addTimer, SoundRemoveTimerFunc removeTimer);
int soundFadeTimerId();

} // namespace drovane
