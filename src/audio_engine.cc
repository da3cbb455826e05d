// The audio output device and its eight sound buffers, mixed on the platform's audio thread.
#include "audio_engine.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "compat.h"
#include "plib/vxw/vxw95.h"

namespace drovane {

namespace {

// Keeps a fixed set of sound buffers and adds the playing ones into each output block. SDL calls
// audioEngineCallback on its audio thread; audioEngineMix lays down silence, and mixSlot converts
// each playing slot's frames to the device format and adds them. The control functions reach a
// slot through withActiveSlot, under the same per-slot lock as the mixer. A buffer is created
// after audioEngineInit, filled through audioEngineSoundBufferLock and then played. Release it
// before audioEngineExit, because calls on it fail once the device is closed.
struct SoundBufferSlot {
    bool active;
    // Length of data in bytes: above 0 and a whole number of frames, as checked at creation. The
    // mixer's subtraction and modulo rely on both.
    unsigned int size;
    int bitsPerSample;
    int channels;
    int rate;
    // Owned by the slot, as is stream; both are freed on release.
    uint8_t* data;
    int volume;
    bool playing;
    bool looping;
    // Byte offset of the next frame to convert. It equals size after a sound has played to its end
    // without looping.
    unsigned int position;
    // Converts from the slot's format to the device's, and keeps converted bytes that did not fit
    // one output block for the next.
    SDL_AudioStream* stream;
};

// Never destroyed: the audio thread may still take a lock while static destructors run at exit.
std::recursive_mutex* const gLocks = new std::recursive_mutex[AUDIO_ENGINE_SOUND_BUFFERS];

// -1 means closed. SDL returns 0 for a failed open, so 0 cannot clash with a real device and is
// free to mark the caller-mixed engine.
int gAudioEngineDevice = -1;
// The open engine without a device, mixed by a test.
constexpr int kCallerMixedDevice = 0;
// Kept as a pointer, not a copy, so the hooks must outlive their use here.
const AudioEngineTestHooks* gTestHooks = nullptr;
// The format actually obtained, which may differ from the one asked for. New converters are built
// to it, so it must be set before a buffer is created.
SDL_AudioSpec gAudioEngineSpec;
SoundBufferSlot gAudioEngineSoundBuffers[AUDIO_ENGINE_SOUND_BUFFERS];

bool soundBufferIsValid(int index)
{
    return gAudioEngineDevice != -1 && index >= 0 && index < AUDIO_ENGINE_SOUND_BUFFERS;
}

// Runs op on the buffer under its lock; false for a bad index or a buffer not in use.
template <typename Op>
bool withActiveSlot(int index, Op op)
{
    if (!soundBufferIsValid(index)) {
        return false;
    }
    // Held while op runs, so the mixer cannot see a half-made change or use data being freed. The
    // active test has to come after it, since another thread may release the slot.
    std::lock_guard<std::recursive_mutex> guard(gLocks[index]);
    SoundBufferSlot* slot = &gAudioEngineSoundBuffers[index];
    if (!slot->active) {
        return false;
    }
    return op(slot);
}

// Mixes one playing slot into the output block; the caller holds its lock.
void mixSlot(SoundBufferSlot* slot, uint8_t* stream, int length)
{
    // The converter reads 8-bit samples for every width but 16, so a frame is sized by that too.
    unsigned int frame = static_cast<unsigned int>((slot->bitsPerSample == 16 ? 2 : 1) * slot->channels);
    uint8_t scratch[1024];
    int written = 0;
    // Feeds one source frame per pass and takes whatever the converter has ready. That may be 0
    // bytes while it buffers, in which case the loop just feeds the next frame.
    while (written < length) {
        // A position set off the frame grid, or left at the end, must not read past the data.
        if (slot->position > slot->size - frame) {
            if (!slot->looping) {
                slot->playing = false;
                return;
            }
            slot->position %= slot->size;
            // The modulo alone is not enough: with size 8, frame 4 and position 6 it leaves 6,
            // where only 2 bytes remain, so playback restarts at 0.
            if (slot->position > slot->size - frame) {
                slot->position = 0;
            }
        }
        int chunk = length - written < 1024 ? length - written : 1024;
        SDL_AudioStreamPut(slot->stream, slot->data + slot->position, static_cast<int>(frame));
        slot->position += frame;

        int got = SDL_AudioStreamGet(slot->stream, scratch, chunk);
        if (got == -1) {
            return;
        }
        // Adds to what earlier slots left in the block, scaled by this slot's volume.
        SDL_MixAudioFormat(stream + written, scratch, gAudioEngineSpec.format, static_cast<Uint32>(got),
            slot->volume);

        if (slot->position >= slot->size) {
            if (slot->looping) {
                slot->position %= slot->size;
            } else {
                slot->playing = false;
                return;
            }
        }
        written += got;
    }
}

void audioEngineCallback(void*, Uint8* stream, int length)
{
    audioEngineMix(stream, length);
}

} // namespace

void audioEngineMix(uint8_t* stream, int length)
{
    // Mixing adds to the block, so it must start out as silence in the device's own format.
    std::memset(stream, gAudioEngineSpec.silence, static_cast<size_t>(length));
    // While the flag is off the block stays silent and no slot advances, so sounds resume where
    // they were.
    if (!VXW95_isActive) {
        return;
    }
    for (int index = 0; index < AUDIO_ENGINE_SOUND_BUFFERS; index++) {
        // One slot is locked at a time, so a control call waits at most for the mixing of its own
        // slot.
        std::lock_guard<std::recursive_mutex> guard(gLocks[index]);
        SoundBufferSlot* slot = &gAudioEngineSoundBuffers[index];
        if (slot->active && slot->playing) {
            mixSlot(slot, stream, length);
        }
    }
}

bool audioEngineInit()
{
    // Probing the drivers on a machine without a sound device prints a page of driver messages (ALSA's among
    // them); the player gets one line instead, once.
    static bool told_no_sound = false;
    // Sets a fixed format and touches no SDL device; the caller then pulls blocks through
    // audioEngineMix.
    if (gTestHooks != nullptr && gTestHooks->caller_mixes) {
        SDL_zero(gAudioEngineSpec);
        gAudioEngineSpec.freq = 22050;
        gAudioEngineSpec.format = AUDIO_S16LSB;
        gAudioEngineSpec.channels = 2;
        gAudioEngineSpec.samples = 1024;
        gAudioEngineDevice = kCallerMixedDevice;
        return true;
    }
    int saved_stderr = compat_stderr_silence();
    SDL_AudioDeviceID device = 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want;
        SDL_zero(want);
        want.freq = 22050;
        want.format = AUDIO_S16LSB;
        want.channels = 2;
        want.samples = 1024;
        want.callback = audioEngineCallback;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &gAudioEngineSpec,
            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    }
    // Must come before the message below, which would otherwise be silenced with the drivers'
    // output.
    compat_stderr_restore(saved_stderr);
    if (device == 0) {
        gAudioEngineDevice = -1;
        if (!told_no_sound) {
            told_no_sound = true;
            std::fprintf(stderr, "drovane: no sound device could be opened (%s); running without sound\n",
                SDL_GetError());
        }
        return false;
    }
    gAudioEngineDevice = static_cast<int>(device);
    // SDL opens a device paused, so the callback starts here, once the format and the device
    // number are in place.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void audioEngineExit()
{
    // No SDL subsystem was started in this mode, so there is none to shut down.
    if (gAudioEngineDevice == kCallerMixedDevice) {
        gAudioEngineDevice = -1;
        return;
    }
    if (gAudioEngineDevice != -1) {
        SDL_CloseAudioDevice(static_cast<SDL_AudioDeviceID>(gAudioEngineDevice));
        gAudioEngineDevice = -1;
    }
    // Checked apart from the device, because a failed open in audioEngineInit leaves the subsystem
    // running with no device.
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// Does nothing when the engine is closed or mixed by the caller, as there is no SDL device to
// pause.
void audioEnginePause()
{
    if (gAudioEngineDevice != -1 && gAudioEngineDevice != kCallerMixedDevice) {
        SDL_PauseAudioDevice(static_cast<SDL_AudioDeviceID>(gAudioEngineDevice), 1);
    }
}

void audioEngineResume()
{
    if (gAudioEngineDevice != -1 && gAudioEngineDevice != kCallerMixedDevice) {
        SDL_PauseAudioDevice(static_cast<SDL_AudioDeviceID>(gAudioEngineDevice), 0);
    }
}

// Takes effect at the next audioEngineInit, which is where the hooks are consulted.
void audio_engine_set_test_hooks(const AudioEngineTestHooks* hooks)
{
    gTestHooks = hooks;
}

const SDL_AudioSpec& audioEngineSpec()
{
    return gAudioEngineSpec;
}

// Claims the first free slot and returns its index, or -1 when the engine is closed, the format is
// refused, memory runs out or all slots are taken. The data is not cleared, so fill it before
// playing.
int audioEngineCreateSoundBuffer(unsigned int size, int bitsPerSample, int channels, int rate)
{
    if (gAudioEngineDevice == -1) {
        return -1;
    }
    // The callback reads whole frames and divides by the size: refuse what it cannot play.
    int frameBytes = (bitsPerSample == 16 ? 2 : 1) * channels;
    // The order matters: a channel count of 0 is caught before the modulo would divide by a frame
    // of 0 bytes. For 16-bit stereo the size must be a multiple of 4.
    if (channels <= 0 || rate <= 0 || size == 0 || size % static_cast<unsigned int>(frameBytes) != 0) {
        return -1;
    }
    for (int index = 0; index < AUDIO_ENGINE_SOUND_BUFFERS; index++) {
        std::lock_guard<std::recursive_mutex> guard(gLocks[index]);
        SoundBufferSlot* slot = &gAudioEngineSoundBuffers[index];
        if (slot->active) {
            continue;
        }
        auto* data = static_cast<uint8_t*>(std::malloc(size));
        if (data == nullptr) {
            return -1;
        }
        // Widths other than 16 are taken as signed 8-bit samples, in step with the frame size used
        // by mixSlot.
        SDL_AudioStream* stream = SDL_NewAudioStream(bitsPerSample == 16 ? AUDIO_S16LSB : AUDIO_S8,
            static_cast<Uint8>(channels), rate, gAudioEngineSpec.format, gAudioEngineSpec.channels,
            gAudioEngineSpec.freq);
        if (stream == nullptr) {
            std::free(data);
            return -1;
        }
        // The slot's fields are set only after both allocations succeed, so a failure leaves the
        // slot free.
        slot->active = true;
        slot->size = size;
        slot->volume = SDL_MIX_MAXVOLUME;
        slot->playing = false;
        slot->bitsPerSample = bitsPerSample;
        slot->looping = false;
        slot->position = 0;
        slot->channels = channels;
        slot->rate = rate;
        slot->data = data;
        slot->stream = stream;
        return index;
    }
    return -1;
}

bool audioEngineSoundBufferRelease(int index)
{
    return withActiveSlot(index, [&](SoundBufferSlot* slot) {
        slot->active = false;
        slot->playing = false;
        std::free(slot->data);
        slot->data = nullptr;
        SDL_FreeAudioStream(slot->stream);
        slot->stream = nullptr;
        return true;
    });
}

bool audioEngineSoundBufferSetVolume(int index, int volume)
{
    return withActiveSlot(index, [&](SoundBufferSlot* slot) {
        slot->volume = volume;
        return true;
    });
}

bool audioEngineSoundBufferGetVolume(int index, int* volume)
{
    return withActiveSlot(index, [&](SoundBufferSlot* slot) {
        if (volume != nullptr) {
            *volume = slot->volume;
        }
        return true;
    });
}

// The pan value is ignored; the result just tells whether the buffer is in use.
bool audioEngineSoundBufferSetPan(int index, int)
{
    return withActiveSlot(index, [](SoundBufferSlot*) { return true; });
}

// Playback goes on from the current position. A sound that ran to its end without looping must be
// moved back first, or the mixer stops it again at once.
bool audioEngineSoundBufferPlay(int index, unsigned int flags)
{
    return withActiveSlot(index, [&](SoundBufferSlot* slot) {
        slot->playing = true;
        if ((flags & AUDIO_ENGINE_SOUND_BUFFER_PLAY_LOOPING) != 0) {
            slot->looping = true;
        }
        return true;
    });
}

bool audioEngineSoundBufferStop(int index)
{
    return withActiveSlot(index, [&](SoundBufferSlot* slot) {
        slot->playing = false;
        return true;
    });
}

bool audioEngineSoundBufferGetCurrentPosition(int index, unsigned int* readPos, unsigned int* writePos)
{
    return withActiveSlot(index, [&](SoundBufferSlot* slot) {
        if (readPos != nullptr) {
            *readPos = slot->position;
        }
        if (writePos != nullptr) {
            // While playing, the write position leads the read position by rate / 150 and wraps at
            // the end: rate 22050, position 100 and size 200 give (100 + 147) % 200 = 47.
            if (slot->playing) {
                *writePos = (slot->position + static_cast<unsigned int>(slot->rate / 150)) % slot->size;
            } else {
                *writePos = slot->position;
            }
        }
        return true;
    });
}

bool audioEngineSoundBufferSetCurrentPosition(int index, unsigned int pos)
{
    return withActiveSlot(index, [&](SoundBufferSlot* slot) {
        // Keeps the offset inside the data; a pos equal to the size becomes 0.
        slot->position = pos % slot->size;
        return true;
    });
}

// Hands out pointers straight into the slot's data, as two regions when the range wraps past the
// end. They hold until the buffer is released, while the mutex is held only during this call.
bool audioEngineSoundBufferLock(int index, unsigned int writePos, unsigned int writeBytes, void** audioPtr1,
    unsigned int* audioBytes1, void** audioPtr2, unsigned int* audioBytes2, unsigned int flags)
{
    return withActiveSlot(index, [&](SoundBufferSlot* slot) {
        if (audioBytes1 == nullptr) {
            return false;
        }
        if ((flags & AUDIO_ENGINE_SOUND_BUFFER_LOCK_FROM_WRITE_POS) != 0) {
            // Takes this slot's lock a second time on the same thread, which is why the locks are
            // recursive.
            if (!audioEngineSoundBufferGetCurrentPosition(index, nullptr, &writePos)) {
                return false;
            }
        }
        if ((flags & AUDIO_ENGINE_SOUND_BUFFER_LOCK_ENTIRE_BUFFER) != 0) {
            writeBytes = slot->size;
        }
        // A longer range would hand out a second region running past the data.
        if (writePos >= slot->size || writeBytes > slot->size) {
            return false;
        }
        // With size 1000, writePos 900 and writeBytes 300, the first region has 100 bytes from
        // offset 900 and the second 200 from the start.
        if (writePos + writeBytes > slot->size) {
            if (audioPtr1 != nullptr) {
                *audioPtr1 = slot->data + writePos;
            }
            *audioBytes1 = slot->size - writePos;
            if (audioPtr2 != nullptr) {
                *audioPtr2 = slot->data;
            }
            if (audioBytes2 != nullptr) {
                *audioBytes2 = writeBytes - (slot->size - writePos);
            }
        } else {
            if (audioPtr1 != nullptr) {
                *audioPtr1 = slot->data + writePos;
            }
            *audioBytes1 = writeBytes;
            if (audioPtr2 != nullptr) {
                *audioPtr2 = nullptr;
            }
            if (audioBytes2 != nullptr) {
                *audioBytes2 = 0;
            }
        }
        return true;
    });
}

// Nothing to copy back, since the caller wrote directly into the slot's data.
bool audioEngineSoundBufferUnlock(int index, void*, unsigned int, void*, unsigned int)
{
    return withActiveSlot(index, [](SoundBufferSlot*) { return true; });
}

bool audioEngineSoundBufferGetStatus(int index, unsigned int* status)
{
    return withActiveSlot(index, [&](SoundBufferSlot* slot) {
        if (status == nullptr) {
            return false;
        }
        *status = 0;
        if (slot->playing) {
            *status |= AUDIO_ENGINE_SOUND_BUFFER_STATUS_PLAYING;
            // Looping is reported only for a playing buffer; a stopped one has status 0.
            if (slot->looping) {
                *status |= AUDIO_ENGINE_SOUND_BUFFER_STATUS_LOOPING;
            }
        }
        return true;
    });
}

} // namespace drovane
