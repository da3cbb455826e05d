// The audio output device and its eight sound buffers, mixed on the platform's audio thread.
#pragma once

#include <cstdint>

struct SDL_AudioSpec;

namespace drovane {

constexpr int AUDIO_ENGINE_SOUND_BUFFERS = 8;

// Play flag: loop the buffer.
constexpr unsigned int AUDIO_ENGINE_SOUND_BUFFER_PLAY_LOOPING = 0x1;
// Lock flags: start at the write cursor; take the whole buffer.
constexpr unsigned int AUDIO_ENGINE_SOUND_BUFFER_LOCK_FROM_WRITE_POS = 0x1;
constexpr unsigned int AUDIO_ENGINE_SOUND_BUFFER_LOCK_ENTIRE_BUFFER = 0x2;
// Status bits.
constexpr unsigned int AUDIO_ENGINE_SOUND_BUFFER_STATUS_PLAYING = 0x1;
constexpr unsigned int AUDIO_ENGINE_SOUND_BUFFER_STATUS_LOOPING = 0x4;

// Opens the default output device (22050 Hz, 16-bit stereo wished; the platform may change all three)
// and starts it. False when the audio subsystem or the device cannot be started.
bool audioEngineInit();
void audioEngineExit();
void audioEnginePause();
void audioEngineResume();
// The device's obtained format; meaningful while a device is open.
const SDL_AudioSpec& audioEngineSpec();

// Every buffer operation returns false when no device is open, the index is outside 0..7 or the slot
// is not active; it holds the slot's lock for its whole duration.

// Takes the lowest free slot. -1 when no device is open, all eight are in use, the size is 0 or not a
// whole number of frames, or memory or the format converter cannot be had.
int audioEngineCreateSoundBuffer(unsigned int size, int bitsPerSample, int channels, int rate);
bool audioEngineSoundBufferRelease(int index);
// Volume 0 to 128; not range-checked.
bool audioEngineSoundBufferSetVolume(int index, int volume);
bool audioEngineSoundBufferGetVolume(int index, int* volume);
// Accepted and ignored: there is no panning.
bool audioEngineSoundBufferSetPan(int index, int pan);
// Flag bit 0 sets looping; without it looping stays as it was.
bool audioEngineSoundBufferPlay(int index, unsigned int flags);
bool audioEngineSoundBufferStop(int index);
// The write cursor runs rate / 150 bytes ahead of the play position while playing. Outputs may be null.
bool audioEngineSoundBufferGetCurrentPosition(int index, unsigned int* readPos, unsigned int* writePos);
bool audioEngineSoundBufferSetCurrentPosition(int index, unsigned int pos);
// Hands out one or two regions (the second when the range wraps) that stay valid until the slot is
// released; the lock is not held on return. Refuses a range longer than the buffer or starting past it.
bool audioEngineSoundBufferLock(int index, unsigned int writePos, unsigned int writeBytes, void** audioPtr1,
    unsigned int* audioBytes1, void** audioPtr2, unsigned int* audioBytes2, unsigned int flags);
bool audioEngineSoundBufferUnlock(int index, void* audioPtr1, unsigned int audioBytes1, void* audioPtr2,
    unsigned int audioBytes2);
// 0 stopped, 1 playing, 5 playing and looping. False (nothing written) for a null output.
bool audioEngineSoundBufferGetStatus(int index, unsigned int* status);

// The mixing callback: fills the block with the playing buffers in the device format. Runs on the audio
// thread; tests pause the device and call it directly.
void audioEngineMix(uint8_t* stream, int length);

// Test seam. With `caller_mixes` the next start opens no device and takes the wished format (22050 Hz, 16-bit
// stereo): nothing plays but what the caller mixes through audioEngineMix, so a sound lasts by the caller's
// clock rather than by the audio thread's. Null restores the device.
struct AudioEngineTestHooks {
    bool caller_mixes;
};
void audio_engine_set_test_hooks(const AudioEngineTestHooks* hooks);

} // namespace drovane
