// The sound mixer: sounds in memory or streamed from files through exchangeable callbacks, with loops,
// pauses, fades and end callbacks, played on the audio engine's buffers.
#include "int/sound.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio_engine.h"
#include "compat.h"
#include "plib/vxw/debug.h"

namespace drovane {

namespace {

// Keeps a linked list of sounds, feeds their audio from files into engine buffers and detects when
// they end. After soundInit, a sound usually goes through soundAllocate, optional setup, soundLoad
// and soundPlay. Loading fills the buffer once: a memory sound then needs no file, while a
// streamed one uses the buffer as a ring of chunks that soundUpdate tops up through soundContinue
// and refillStream, so soundUpdate must be called regularly. Fades are stepped in the same
// soundUpdate call; the timer thread only counts ticks in an atomic. Result codes pass through
// setError, which keeps the latest one in soundErrorno.
struct SoundFadeNode {
    Sound* sound;
    int step;
    int targetVolume;
    int currentVolume;
    SoundFadeNode* prev;
    SoundFadeNode* next;
    unsigned int passMark;
};

// A memory sound is read whole into two blocks (a staging copy and the engine's); a header that claims
// more than this is refused rather than allocated.
constexpr int kSoundMaxMemoryBytes = 64 * 1024 * 1024;

// Indexed directly by error code in soundError, so the order of the strings must follow the order
// of the codes.
const char* const errorMsgs[SOUND_ERROR_COUNT] = {
    "sound: No error",
    "sound: SOS driver not loaded",
    "sound: SOS invalid pointer",
    "sound: SOS detect initialized",
    "sound: SOS fail on file open",
    "sound: SOS memory fail",
    "sound: SOS invalid driver ID",
    "sound: SOS no driver found",
    "sound: SOS detection failure",
    "sound: SOS driver loaded",
    "sound: SOS invalid handle",
    "sound: SOS no handles",
    "sound: SOS paused",
    "sound: SOS not paused",
    "sound: SOS invalid data",
    "sound: SOS drv file fail",
    "sound: SOS invalid port",
    "sound: SOS invalid IRQ",
    "sound: SOS invalid DMA",
    "sound: SOS invalid DMA IRQ",
    "sound: no device",
    "sound: not initialized",
    "sound: no sound",
    "sound: function not supported",
    "sound: no buffers available",
    "sound: file not found",
    "sound: already playing",
    "sound: not playing",
    "sound: already paused",
    "sound: not paused",
    "sound: invalid handle",
    "sound: no memory available",
    "sound: unknown error",
};

void* soundDefaultMalloc(size_t size)
{
    return std::malloc(size);
}

void soundDefaultFree(void* ptr)
{
    std::free(ptr);
}

// Converts the path in a local copy, because the caller's name is const; a name longer than 259
// characters is cut. The file is opened read-only whatever mode is passed, and a failure gives -1,
// the same value that marks a sound without a file.
int defaultOpen(const char* name, int)
{
    char path[260];
    std::snprintf(path, sizeof(path), "%s", name);
    compat_windows_path_to_native(path);
    compat_resolve_path(path);
    return ::open(path, O_RDONLY);
}

int defaultClose(int handle)
{
    return ::close(handle);
}

int defaultRead(int handle, void* buffer, unsigned int size)
{
    return compat_read(handle, buffer, size);
}

int defaultWrite(int handle, const void* buffer, unsigned int size)
{
    return compat_write(handle, buffer, size);
}

long defaultSeek(int handle, long offset, int whence)
{
    return compat_lseek(handle, offset, whence);
}

long defaultTell(int handle)
{
    return compat_tell(handle);
}

long defaultFileSize(int handle)
{
    return compat_filelength(handle);
}

const char* defaultMangler(const char* name)
{
    return name;
}

// SDL returns 0 when it cannot create a timer, which fits gFadeSoundsTimerId, where 0 means that
// no timer runs.
int sdlAddTimer(uint32_t interval, uint32_t (*callback)(uint32_t, void*), void* param)
{
    return SDL_AddTimer(interval, callback, param);
}

bool sdlRemoveTimer(int id)
{
    return SDL_RemoveTimer(id) == SDL_TRUE;
}

struct DefaultStream {
    SoundOpenProc open;
    SoundCloseProc close;
    SoundReadProc read;
    SoundWriteProc write;
    SoundSeekProc seek;
    SoundTellProc tell;
    SoundFileLengthProc fileSize;
    int handle;
};

// The callbacks soundAllocate copies into each new sound. The handle of -1 is copied too, so a new
// sound starts with no file open.
DefaultStream defaultStream = {defaultOpen, defaultClose, defaultRead, defaultWrite, defaultSeek, defaultTell,
    defaultFileSize, -1};

// Sounds, stream buffers, staging blocks and fade nodes come from mallocPtr and go back through
// freePtr. The two must therefore stay a matching pair for as long as such a block is alive, and
// recycled fade nodes live until soundClose.
SoundMallocFunc mallocPtr = soundDefaultMalloc;
SoundFreeFunc freePtr = soundDefaultFree;

// Newest sound first. The list is empty whenever driverInit is false: soundAllocate refuses to add
// then, and soundClose empties it before clearing the flag.
Sound* soundMgrList = nullptr;
bool driverInit = false;
bool deviceInit = false;
int masterVol = 32767;
int sampleRate = 0;
int dataSize = 0;
int numBuffers = 0;

SoundFadeNode* fadeHead = nullptr;
// Finished fade nodes wait here, linked through next only, and soundFade takes from here before it
// allocates.
SoundFadeNode* fadeFreeList = nullptr;
int gFadeSoundsTimerId = 0;
// Written by the timer thread, taken by the main thread's update.
std::atomic<int> gFadeTicksDue{0};
// Shared by the passes of fadeSounds and soundUpdate. Each pass raises it and stamps what it has
// visited, so a node or sound whose stamp equals the current value is skipped.
unsigned int gPassMark = 0;

SoundAddTimerFunc gAddTimer = sdlAddTimer;
SoundRemoveTimerFunc gRemoveTimer = sdlRemoveTimer;

// Hands the code back so that callers can record and return it in one statement.
int setError(int err)
{
    soundErrorno = err;
    return err;
}

// Scales the sound's own volume by the master volume, in 64 bits because the product can exceed an
// int, then converts to the engine's range. A volume of 20000 under a master of 16000 gives
// 320000000 / 32767 = 9765, which becomes 38 for the engine. The stored volume is not touched, so
// a later change of the master starts from the full value again.
int engineVolume(const Sound* sound)
{
    int64_t v = static_cast<int64_t>(sound->volume) * masterVol / 32767;
    return soundVolumeHMItoDirectSound(static_cast<int>(std::clamp<int64_t>(v, INT_MIN, 32767)));
}

int ringSize(const Sound* sound)
{
    return sound->numChunks * sound->chunkSize;
}

// Bytes that sound together: 1 for 8-bit mono, 4 for 16-bit stereo.
int frameBytes(const Sound* sound)
{
    return (sound->bitsPerSample == 16 ? 2 : 1) * sound->channels;
}

// Reads size bytes of the sound's file into block. A looping sound repeats what it got from its start;
// anything else, or a file that yields nothing, is padded with silence. False when the read failed (-1).
bool readBlock(Sound* sound, unsigned char* block, int size)
{
    int got = sound->ioRead(sound->fileHandle, block, static_cast<unsigned int>(size));
    bool read = got >= 0;
    if (got < 0) {
        got = 0;
    }
    if (got > size) {
        got = size;
    }
    if (got < size) {
        bool looping = (sound->flags & SOUND_LOOPING) != 0 && (sound->flags & SOUND_FLAG_ONE_SHOT) == 0;
        if (looping && got > 0) {
            // Repeats the bytes already read until the block is full. With 3000 bytes read for a
            // block of 8000, copies go to 3000 and 6000, and the second is cut to 2000 bytes.
            for (int pos = got; pos < size; pos += got) {
                std::memcpy(block + pos, block, static_cast<size_t>(std::min(got, size - pos)));
            }
        } else {
            std::memset(block + got, 0, static_cast<size_t>(size - got));
        }
    }
    return read;
}

// Copies a block into the engine buffer at offset (flags as for the engine's lock).
int copyToEngine(Sound* sound, const unsigned char* block, unsigned int offset, unsigned int size,
    unsigned int lockFlags)
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int n1 = 0;
    unsigned int n2 = 0;
    if (!audioEngineSoundBufferLock(sound->engineBuffer, offset, size, &p1, &n1, &p2, &n2, lockFlags)) {
        return SOUND_ERROR;
    }
    // The engine may hand back the range as two spans. The first takes the start of the block and
    // the second the rest, and both lengths are capped so that no more than size bytes are read
    // from the block.
    n1 = std::min(n1, size);
    std::memcpy(p1, block, n1);
    if (p2 != nullptr && n1 < size) {
        std::memcpy(p2, block + n1, std::min(n2, size - n1));
    }
    if (!audioEngineSoundBufferUnlock(sound->engineBuffer, p1, n1, p2, n2)) {
        return SOUND_ERROR;
    }
    return SOUND_NO_ERROR;
}

// Fills the engine buffer from the sound's open file: the whole file for a memory sound, the first
// ring's worth for a stream. soundLoad calls it for a new file and soundRewind for a stream that
// starts over, so the engine buffer and the stream buffer are created only when missing. On most
// failures the file stays open in fileHandle, where the next soundLoad or soundDelete closes it.
int preloadBuffer(Sound* sound)
{
    if (!driverInit) {
        return SOUND_NOT_INITIALIZED;
    }
    long fileSize = sound->ioFileSize(sound->fileHandle);
    // The engine cannot hold an empty buffer, and an int must count the bytes.
    if (fileSize <= 0 || fileSize > INT_MAX - 4096) {
        return SOUND_ERROR;
    }
    sound->fileSize = static_cast<int>(fileSize);

    int size;
    if ((sound->type & SOUND_TYPE_STREAMING) != 0) {
        // A stream that was not asked to loop still needs the engine to run round the ring, so it
        // gets the looping flag together with the one-shot mark. Code that asks whether the sound
        // itself repeats must test both flags, as readBlock and refillStream do.
        if ((sound->flags & SOUND_LOOPING) == 0) {
            sound->flags |= SOUND_LOOPING | SOUND_FLAG_ONE_SHOT;
        }
        // Shrinks the ring for a short file, rounding up to whole chunks. With 4096-byte chunks, a
        // file of 10000 bytes gets 3 chunks, a ring of 12288 bytes. This has to come before the
        // size is taken and the engine buffer is created.
        if (sound->fileSize < ringSize(sound)) {
            sound->numChunks = (sound->fileSize + sound->chunkSize - 1) / sound->chunkSize;
        }
        size = ringSize(sound);
    } else {
        // A sound that was not marked as streaming counts as a memory sound from here on, even if
        // neither type was given.
        sound->type = (sound->type & ~(SOUND_TYPE_MEMORY | SOUND_TYPE_STREAMING)) | SOUND_TYPE_MEMORY;
        if (sound->fileSize > kSoundMaxMemoryBytes) {
            return SOUND_NO_MEMORY;
        }
        size = sound->fileSize;
    }
    // Whole frames, since the engine plays whole frames; the tail is silence.
    int frame = frameBytes(sound);
    // Rounds up to the next multiple of the frame: 10 bytes at 4 per frame become 12. readBlock is
    // asked for this rounded size and fills what the file lacks.
    size = (size + frame - 1) / frame * frame;

    auto* block = static_cast<unsigned char*>(mallocPtr(static_cast<size_t>(size)));
    if (block == nullptr) {
        return SOUND_NO_MEMORY;
    }
    if (!readBlock(sound, block, size) && (sound->type & SOUND_TYPE_MEMORY) != 0) {
        // A memory sound whose file cannot be read (a damaged effect) fails its load rather than playing
        // silence, so the caller can try another file.
        freePtr(block);
        return SOUND_ERROR;
    }

    if (sound->engineBuffer == -1) {
        sound->engineBuffer = audioEngineCreateSoundBuffer(static_cast<unsigned int>(size), sound->bitsPerSample,
            sound->channels, sound->rate);
        if (sound->engineBuffer == -1) {
            freePtr(block);
            return SOUND_ERROR;
        }
    }
    int rc = copyToEngine(sound, block, 0, static_cast<unsigned int>(size),
        AUDIO_ENGINE_SOUND_BUFFER_LOCK_FROM_WRITE_POS);
    freePtr(block);
    if (rc != SOUND_NO_ERROR) {
        return rc;
    }

    // The engine now holds all of a memory sound, so its file can go; rewinding it later only
    // moves the play position. A stream keeps its file open and gets a buffer of one chunk,
    // through which refillStream passes its data.
    if ((sound->type & SOUND_TYPE_MEMORY) != 0) {
        sound->ioClose(sound->fileHandle);
        sound->fileHandle = -1;
    } else if (sound->streamBuffer == nullptr) {
        sound->streamBuffer = static_cast<unsigned char*>(mallocPtr(static_cast<size_t>(sound->chunkSize)));
        if (sound->streamBuffer == nullptr) {
            return SOUND_NO_MEMORY;
        }
    }
    return SOUND_NO_ERROR;
}

// Takes the node out of the active list and puts it on the free list. Its next pointer then leads
// into the free list, so a walk over the active fades must not continue from it.
void unlinkFadeNode(SoundFadeNode* node)
{
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else {
        fadeHead = node->next;
    }
    if (node->next != nullptr) {
        node->next->prev = node->prev;
    }
    node->prev = nullptr;
    node->next = fadeFreeList;
    fadeFreeList = node;
}

SoundFadeNode* findFadeNode(Sound* sound)
{
    for (SoundFadeNode* node = fadeHead; node != nullptr; node = node->next) {
        if (node->sound == sound) {
            return node;
        }
    }
    return nullptr;
}

void removeFadeTimer()
{
    if (gFadeSoundsTimerId != 0) {
        gRemoveTimer(gFadeSoundsTimerId);
        gFadeSoundsTimerId = 0;
    }
}

// Takes a sound off the fade list; the timer goes with the last fade, or it would tick for ever.
void removeFadeSound(Sound* sound)
{
    SoundFadeNode* node = findFadeNode(sound);
    if (node != nullptr) {
        unlinkFadeNode(node);
    }
    sound->status &= ~SOUND_STATUS_IS_FADING;
    if (fadeHead == nullptr) {
        removeFadeTimer();
    }
}

// Moves each fade one step. After handling a node it searches again from the head for one without
// the current stamp, because soundDelete can run a callback that removes other sounds together
// with their nodes. The timer is dropped once no fade is left.
void fadeSounds()
{
    // Each node once per pass, even when a deletion reshapes the list under the walk.
    unsigned int mark = ++gPassMark;
    for (;;) {
        SoundFadeNode* node = fadeHead;
        while (node != nullptr && node->passMark == mark) {
            node = node->next;
        }
        if (node == nullptr) {
            break;
        }
        node->passMark = mark;
        Sound* sound = node->sound;
        int current = node->currentVolume;
        int target = node->targetVolume;
        int next = current + node->step;
        // A step that lands on the target or passes it ends the fade. From 1000 towards 0 in steps
        // of -300 the volume goes to 700, 400 and 100; the next value would be -200, so the fade
        // is over.
        bool reached = (current > target && next <= target) || (current < target && next >= target)
            || current == target;
        if (!reached) {
            node->currentVolume = next;
            soundVolume(sound, next);
            continue;
        }
        if (target == 0) {
            // A fire-and-forget sound that has faded to 0 is deleted. soundDelete unlinks the node
            // itself because the fading status is still set, so neither node nor sound may be
            // touched afterwards.
            if ((sound->type & SOUND_TYPE_FIRE_AND_FORGET) != 0) {
                if (sound->fileHandle != -1) {
                    sound->ioClose(sound->fileHandle);
                    sound->fileHandle = -1;
                }
                soundDelete(sound);
                continue;
            }
            soundStop(sound);
            soundVolume(sound, 0);
        }
        if (findFadeNode(sound) == node) {
            unlinkFadeNode(node);
            sound->status &= ~SOUND_STATUS_IS_FADING;
        }
    }
    if (fadeHead == nullptr) {
        removeFadeTimer();
    }
}

// Refills the played chunks of a streamed ring from its file.
int refillStream(Sound* sound)
{
    unsigned int p;
    if (!audioEngineSoundBufferGetCurrentPosition(sound->engineBuffer, &p, nullptr)) {
        return SOUND_ERROR;
    }
    // The play cursor only tells where it is in the ring, so the advance is the difference to the
    // last position, plus one ring if the cursor wrapped. In a ring of 32768, going from 30000 to
    // 2000 is an advance of 4768. More than one full lap between two calls cannot be told apart
    // from a short move, which is why updates must come more often than that.
    int ring = ringSize(sound);
    int advanced = static_cast<int>(p) - static_cast<int>(sound->lastPlayPosition);
    if (p < sound->lastPlayPosition) {
        advanced += ring;
    }
    sound->bytesPlayed += advanced;

    // Counts down to the last real byte once the loops of a stream have run out; a negative value
    // means that no end is set yet.
    if (sound->bytesToEnd >= 0) {
        sound->bytesToEnd -= advanced;
        if (sound->bytesToEnd <= 0) {
            sound->flags |= SOUND_FLAG_FINISHED;
        }
    }

    bool recordOnly = false;
    // A one-shot stream normally ends when as many bytes have been played as the file holds. With
    // SOUND_TYPE_END_WHEN_READ it ends sooner, on the first call after a read came up short,
    // without waiting for the rest of the ring to be heard.
    if ((sound->flags & SOUND_FLAG_ONE_SHOT) != 0) {
        if ((sound->type & SOUND_TYPE_END_WHEN_READ) == 0) {
            if (sound->bytesPlayed < sound->fileSize) {
                recordOnly = true;
            } else {
                sound->flags |= SOUND_FLAG_DATA_USED_UP | SOUND_FLAG_FINISHED;
            }
        } else if ((sound->flags & SOUND_FLAG_DATA_USED_UP) != 0) {
            sound->flags |= SOUND_FLAG_FINISHED;
        }
    }
    sound->lastPlayPosition = p;
    // For a repeating stream the count is brought back into the file's length: 12000 played bytes
    // of a 10000-byte file become 2000. A one-shot stream that has not finished skips this.
    if (!recordOnly) {
        while (sound->bytesPlayed > sound->fileSize) {
            sound->bytesPlayed -= sound->fileSize;
        }
    }

    // The cursor's chunk is still being heard, so only the chunks before it are refilled, and
    // nothing is done while the cursor stays in the same chunk.
    int c = static_cast<int>(p) / sound->chunkSize;
    if (c == sound->lastChunk) {
        return SOUND_NO_ERROR;
    }
    // Counts the chunks from lastChunk up to the cursor's chunk, across the end of the ring if
    // needed. With 8 chunks, lastChunk 6 and c 1 give 1 + 8 - 6 = 3, which are chunks 6, 7 and 0.
    int n = c > sound->lastChunk ? c - sound->lastChunk : c + sound->numChunks - sound->lastChunk;
    // Caps one refill at refillLimit bytes, rounded up to whole chunks. With chunks of 4096 and a
    // limit of 10000, 5 waiting chunks are cut to 3.
    if (static_cast<int64_t>(n) * sound->chunkSize >= sound->refillLimit) {
        n = (sound->refillLimit + sound->chunkSize - 1) / sound->chunkSize;
    }
    if (n < 1) {
        return SOUND_NO_ERROR;
    }

    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int n1 = 0;
    unsigned int n2 = 0;
    unsigned int want = static_cast<unsigned int>(n * sound->chunkSize);
    if (!audioEngineSoundBufferLock(sound->engineBuffer, static_cast<unsigned int>(sound->lastChunk * sound->chunkSize),
            want, &p1, &n1, &p2, &n2, 0)) {
        return SOUND_ERROR;
    }
    if (n1 + n2 < want) {
        debug_printf("locked memory region not big enough, wanted %d (%d * %d), got %d (%d + %d)\n", want, n,
            sound->chunkSize, n1 + n2, n1, n2);
        debug_printf("Resetting readBuffers from %d to %d\n", n, (n1 + n2) / sound->chunkSize);
        n = static_cast<int>((n1 + n2) / static_cast<unsigned int>(sound->chunkSize));
        if (n < 1) {
            debug_printf("No longer above read buffer size, returning\n");
            audioEngineSoundBufferUnlock(sound->engineBuffer, p1, n1, p2, n2);
            return SOUND_NO_ERROR;
        }
    }

    unsigned char* buf = sound->streamBuffer;
    const int chunk = sound->chunkSize;
    for (int i = 0; i < n; i++) {
        int chunkRingOffset = ((sound->lastChunk + i) % sound->numChunks) * chunk;
        // Once the file has run out, the ring is overwritten with silence; without that, the
        // engine would come round to old audio and play it again.
        if ((sound->flags & SOUND_FLAG_DATA_USED_UP) != 0) {
            std::memset(buf, 0, static_cast<size_t>(chunk));
        } else {
            // A failed read gives a negative count, which the clamp turns into 0, so it is handled
            // like the end of the file.
            int got = std::clamp(sound->ioRead(sound->fileHandle, buf, static_cast<unsigned int>(chunk)), 0, chunk);
            if (got < chunk && (sound->flags & SOUND_LOOPING) != 0 && (sound->flags & SOUND_FLAG_ONE_SHOT) == 0) {
                int r = 0;
                // Goes back to the start of the file as often as needed to fill the chunk, since a
                // very short file may fit into it several times.
                do {
                    // A count of -1 repeats without end. Otherwise each rewind uses up one, so a
                    // count of 2 allows two more passes over the file. At 0 the looping flag is
                    // cleared, which sends the code below down the path for a stream that has
                    // ended.
                    if (sound->loops != -1) {
                        if (sound->loops <= 0) {
                            sound->flags &= ~SOUND_LOOPING;
                            sound->loops = 0;
                            break;
                        }
                        sound->loops--;
                    }
                    sound->ioSeek(sound->fileHandle, 0, SEEK_SET);
                    if (sound->callback != nullptr) {
                        sound->callback(sound->callbackUserData, SOUND_CALLBACK_RESTARTED);
                    }
                    r = std::clamp(sound->ioRead(sound->fileHandle, buf + got, static_cast<unsigned int>(chunk - got)),
                        0, chunk - got);
                    got += r;
                    // A file that gives nothing after a rewind would restart for ever: pad with silence instead.
                } while (got < chunk && r > 0);
            }
            if (got < chunk) {
                std::memset(buf + got, 0, static_cast<size_t>(chunk - got));
                // Reached with looping off either because the stream is one-shot or because its
                // loops ran out a few lines above. Later chunks are then filled with silence
                // without reading the file.
                if ((sound->flags & SOUND_LOOPING) == 0 || (sound->flags & SOUND_FLAG_ONE_SHOT) != 0) {
                    sound->flags |= SOUND_FLAG_DATA_USED_UP;
                    if ((sound->flags & SOUND_FLAG_ONE_SHOT) == 0 && sound->bytesToEnd < 0) {
                        // A stream whose loops ran out: it ends once the play reaches the last real byte.
                        int end = chunkRingOffset + got;
                        // The distance from the cursor forward to the end of the real data, kept
                        // positive by the second modulo. In a ring of 32768 with the cursor at
                        // 9000 and the data ending at 5096, the difference is -3904, so 28864
                        // bytes are left to play.
                        sound->bytesToEnd = ((end - static_cast<int>(p)) % ring + ring) % ring;
                        if (sound->bytesToEnd == 0) {
                            sound->flags |= SOUND_FLAG_FINISHED;
                        }
                    }
                } else {
                    // Still looping, but the file gave nothing more: silence keeps the ring honest.
                }
            }
        }
        // Places the chunk in the locked range, which may come in two parts: wholly in the first,
        // wholly in the second, or split where the first one ends. With n1 at 6000 and 4096-byte
        // chunks, the second chunk puts 1904 bytes in the first part and 2192 in the second.
        unsigned int offset = static_cast<unsigned int>(i * chunk);
        if (offset + static_cast<unsigned int>(chunk) <= n1) {
            std::memcpy(static_cast<unsigned char*>(p1) + offset, buf, static_cast<size_t>(chunk));
        } else if (p2 == nullptr) {
            debug_printf("Hm, no second write pointer, but buffer not big enough, this shouldn't happen\n");
        } else if (offset >= n1) {
            std::memcpy(static_cast<unsigned char*>(p2) + (offset - n1), buf, static_cast<size_t>(chunk));
        } else {
            unsigned int first = n1 - offset;
            std::memcpy(static_cast<unsigned char*>(p1) + offset, buf, first);
            std::memcpy(p2, buf + first, static_cast<size_t>(chunk) - first);
        }
    }
    audioEngineSoundBufferUnlock(sound->engineBuffer, p1, n1, p2, n2);
    sound->lastChunk = c;
    return SOUND_NO_ERROR;
}

// Unlinks the sound and frees the structure alone. Its file, fade, engine buffer and stream buffer
// must already be gone, which soundDelete sees to.
void freeSound(Sound* sound)
{
    if (sound->prev != nullptr) {
        sound->prev->next = sound->next;
    } else {
        soundMgrList = sound->next;
    }
    if (sound->next != nullptr) {
        sound->next->prev = sound->prev;
    }
    freePtr(sound);
}

// Takes the head again each time instead of walking on, because an end callback may delete further
// sounds. It relies on soundDelete unlinking the head, which it does only while driverInit is
// true.
void deleteAllSounds()
{
    while (soundMgrList != nullptr) {
        soundDelete(soundMgrList);
    }
}

} // namespace

int soundErrorno = 0;

// A null function selects the standard allocator. The realloc function is accepted but not used.
// Call this while no sound or recycled fade node exists, or a block would be freed by a different
// allocator than the one that made it.
void soundRegisterAlloc(SoundMallocFunc mallocProc, SoundReallocFunc, SoundFreeFunc freeProc)
{
    mallocPtr = mallocProc != nullptr ? mallocProc : soundDefaultMalloc;
    freePtr = freeProc != nullptr ? freeProc : soundDefaultFree;
}

int soundInit(int, int buffers, int, int size, int rate)
{
    // Every ring position is divided by the chunk size and every length by the rate.
    if (buffers <= 0 || size <= 0 || rate <= 0 || static_cast<int64_t>(buffers) * size > INT_MAX / 2) {
        return setError(SOUND_ERROR);
    }
    if (!audioEngineInit()) {
        debug_printf("soundInit: Unable to init audio engine\n");
        return setError(SOUND_SOS_DETECTION_FAILURE);
    }
    driverInit = true;
    deviceInit = true;
    masterVol = 32767;
    // These are defaults for sounds allocated from now on; existing sounds keep the rate and chunk
    // sizes they were given.
    sampleRate = rate;
    dataSize = size;
    numBuffers = buffers;
    // The master volume was just reset, so sounds that already have a buffer need their engine
    // volume worked out again.
    for (Sound* s = soundMgrList; s != nullptr; s = s->next) {
        if (s->engineBuffer != -1) {
            audioEngineSoundBufferSetVolume(s->engineBuffer, engineVolume(s));
        }
    }
    return setError(SOUND_NO_ERROR);
}

void soundClose()
{
    // Sounds go first, while driverInit is still true and the engine is still up, because
    // soundDelete checks the one and releases buffers in the other. Deleting them also moves their
    // fade nodes to the free list, which is why that list is freed afterwards.
    deleteAllSounds();
    removeFadeTimer();
    gFadeTicksDue = 0;
    while (fadeFreeList != nullptr) {
        SoundFadeNode* next = fadeFreeList->next;
        freePtr(fadeFreeList);
        fadeFreeList = next;
    }
    audioEngineExit();
    driverInit = false;
    deviceInit = false;
    soundErrorno = SOUND_NO_ERROR;
}

// Replaces only the callbacks that are given; a null one keeps its current value. Sounds copy the
// set when they are allocated, so existing sounds are not affected.
int soundSetDefaultFileIO(SoundOpenProc openProc, SoundCloseProc closeProc, SoundReadProc readProc,
    SoundWriteProc writeProc, SoundSeekProc seekProc, SoundTellProc tellProc, SoundFileLengthProc fileLengthProc)
{
    if (openProc != nullptr) {
        defaultStream.open = openProc;
    }
    if (closeProc != nullptr) {
        defaultStream.close = closeProc;
    }
    if (readProc != nullptr) {
        defaultStream.read = readProc;
    }
    if (writeProc != nullptr) {
        defaultStream.write = writeProc;
    }
    if (seekProc != nullptr) {
        defaultStream.seek = seekProc;
    }
    if (tellProc != nullptr) {
        defaultStream.tell = tellProc;
    }
    if (fileLengthProc != nullptr) {
        defaultStream.fileSize = fileLengthProc;
    }
    return setError(SOUND_NO_ERROR);
}

int soundSetMasterVolume(int volume)
{
    if (volume < 0 || volume > 32767) {
        return setError(SOUND_ERROR);
    }
    masterVol = volume;
    for (Sound* s = soundMgrList; s != nullptr; s = s->next) {
        if (s->engineBuffer != -1) {
            audioEngineSoundBufferSetVolume(s->engineBuffer, engineVolume(s));
        }
    }
    return setError(SOUND_NO_ERROR);
}

int soundGetMasterVolume()
{
    return masterVol;
}

// Passing -1 asks for the message of the latest recorded code.
const char* soundError(int err)
{
    if (err == -1) {
        err = soundErrorno;
    }
    if (err < 0 || err >= SOUND_ERROR_COUNT) {
        return "sound: unknown error";
    }
    return errorMsgs[err];
}

int numSoundsPlaying()
{
    int count = 0;
    for (Sound* s = soundMgrList; s != nullptr; s = s->next) {
        if ((s->status & SOUND_STATUS_IS_PLAYING) != 0) {
            count++;
        }
    }
    return count;
}

// The regular call that keeps the mixer going: it applies the fade ticks that are due and then
// services the sounds one by one. Fades and stream refills run here on the caller's thread, so the
// lists need no lock against the timer.
void soundUpdate()
{
    // Takes the count and resets it in one atomic step, so that a tick arriving in between is not
    // lost. After a late call with 5 ticks due, the fades make 5 steps at once.
    int ticks = gFadeTicksDue.exchange(0);
    for (int i = 0; i < ticks && fadeHead != nullptr; i++) {
        fadeSounds();
    }
    // Each sound once, even when an end callback deletes others.
    unsigned int mark = ++gPassMark;
    // soundContinue may free the sound it is given, so the search restarts at the head instead of
    // following a next pointer. A sound allocated by a callback has a stamp of 0 and is still
    // visited in this pass.
    for (;;) {
        Sound* s = soundMgrList;
        while (s != nullptr && s->updateMark == mark) {
            s = s->next;
        }
        if (s == nullptr) {
            break;
        }
        s->updateMark = mark;
        soundContinue(s);
    }
}

int soundFlushAllSounds()
{
    if (!driverInit) {
        return setError(SOUND_NOT_INITIALIZED);
    }
    deleteAllSounds();
    return setError(SOUND_NO_ERROR);
}

Sound* soundAllocate(int type, int flags)
{
    if (!driverInit) {
        setError(SOUND_NOT_INITIALIZED);
        return nullptr;
    }
    auto* sound = static_cast<Sound*>(mallocPtr(sizeof(Sound)));
    if (sound == nullptr) {
        setError(SOUND_NO_MEMORY);
        return nullptr;
    }
    // The cleared structure is the base the rest relies on: null buffers and callback, no status
    // bits, positions at 0. The fields set below are those for which 0 would be wrong or the
    // defaults apply.
    std::memset(sound, 0, sizeof(*sound));
    sound->ioOpen = defaultStream.open;
    sound->ioClose = defaultStream.close;
    sound->ioRead = defaultStream.read;
    sound->ioWrite = defaultStream.write;
    sound->ioSeek = defaultStream.seek;
    sound->ioTell = defaultStream.tell;
    sound->ioFileSize = defaultStream.fileSize;
    sound->fileHandle = defaultStream.handle;
    sound->type = type;
    sound->flags = flags | SOUND_FLAG_ALLOCATED;
    sound->bitsPerSample = (flags & SOUND_16BIT) != 0 ? 16 : 8;
    sound->channels = 1;
    sound->rate = sampleRate;
    sound->chunkSize = dataSize;
    sound->numChunks = numBuffers;
    sound->refillLimit = numBuffers * dataSize;
    // -1 marks a sound without an engine buffer; checkLoaded refuses such a sound until soundLoad
    // or soundSetData has created one.
    sound->engineBuffer = -1;
    sound->volume = 32767;
    sound->bytesToEnd = -1;
    if ((type & SOUND_TYPE_INFINITE) != 0) {
        sound->loops = -1;
        sound->flags |= SOUND_LOOPING;
    }
    sound->prev = nullptr;
    sound->next = soundMgrList;
    if (soundMgrList != nullptr) {
        soundMgrList->prev = sound;
    }
    soundMgrList = sound;
    setError(SOUND_NO_ERROR);
    return sound;
}

// Opens the file through the sound's own callbacks and fills the engine buffer from it. Looping,
// channels and file callbacks have to be set beforehand, because the buffer's format and the
// one-shot mark are settled during the preload.
int soundLoad(Sound* sound, const char* name)
{
    if (!driverInit) {
        return setError(SOUND_NOT_INITIALIZED);
    }
    if (sound == nullptr) {
        return setError(SOUND_NO_SOUND);
    }
    if (sound->fileHandle != -1) {
        // A file left by a failed load (callers try other names on the same sound) goes before the next opens.
        sound->ioClose(sound->fileHandle);
        sound->fileHandle = -1;
    }
    sound->fileHandle = sound->ioOpen(defaultMangler(name), 0x200);
    if (sound->fileHandle == -1) {
        return setError(SOUND_FILE_NOT_FOUND);
    }
    return setError(preloadBuffer(sound));
}

// Changes the callbacks of this one sound, with null keeping the current one. It belongs before
// soundLoad, since a handle opened by one set of functions would otherwise be read and closed by
// another.
int soundSetFileIO(Sound* sound, SoundOpenProc openProc, SoundCloseProc closeProc, SoundReadProc readProc,
    SoundWriteProc writeProc, SoundSeekProc seekProc, SoundTellProc tellProc, SoundFileLengthProc fileLengthProc)
{
    if (!driverInit) {
        return setError(SOUND_NOT_INITIALIZED);
    }
    if (sound == nullptr) {
        return setError(SOUND_NO_SOUND);
    }
    if (openProc != nullptr) {
        sound->ioOpen = openProc;
    }
    if (closeProc != nullptr) {
        sound->ioClose = closeProc;
    }
    if (readProc != nullptr) {
        sound->ioRead = readProc;
    }
    if (writeProc != nullptr) {
        sound->ioWrite = writeProc;
    }
    if (seekProc != nullptr) {
        sound->ioSeek = seekProc;
    }
    if (tellProc != nullptr) {
        sound->ioTell = tellProc;
    }
    if (fileLengthProc != nullptr) {
        sound->ioFileSize = fileLengthProc;
    }
    return setError(SOUND_NO_ERROR);
}

namespace {

// The common guard of the per-sound operations that need an engine buffer.
int checkLoaded(Sound* sound)
{
    if (!driverInit) {
        return SOUND_NOT_INITIALIZED;
    }
    if (sound == nullptr || sound->engineBuffer == -1) {
        return SOUND_NO_SOUND;
    }
    return SOUND_NO_ERROR;
}

} // namespace

int soundPlay(Sound* sound)
{
    int rc = checkLoaded(sound);
    if (rc != SOUND_NO_ERROR) {
        return setError(rc);
    }
    // A sound that has played to its end starts over from the beginning; for a stream this also
    // refills the ring, which holds silence or old data by then.
    if ((sound->status & SOUND_STATUS_DONE) != 0) {
        rc = soundRewind(sound);
        if (rc != SOUND_NO_ERROR) {
            return setError(rc);
        }
    }
    audioEngineSoundBufferSetVolume(sound->engineBuffer, engineVolume(sound));
    // The looping flag here concerns the engine's buffer. One-shot streams carry it as well, so
    // their ring keeps turning until refillStream marks the end.
    unsigned int flags = (sound->flags & SOUND_LOOPING) != 0 ? AUDIO_ENGINE_SOUND_BUFFER_PLAY_LOOPING : 0;
    if (!audioEngineSoundBufferPlay(sound->engineBuffer, flags)) {
        return setError(SOUND_ERROR);
    }
    unsigned int pos = 0;
    audioEngineSoundBufferGetCurrentPosition(sound->engineBuffer, &pos, nullptr);
    // Starts the refill count at the chunk under the cursor, so the first refill happens only when
    // the cursor has left it.
    sound->lastChunk = static_cast<int>(pos) / sound->chunkSize;
    sound->status |= SOUND_STATUS_IS_PLAYING;
    return setError(SOUND_NO_ERROR);
}

int soundStop(Sound* sound)
{
    int rc = checkLoaded(sound);
    if (rc != SOUND_NO_ERROR) {
        return setError(rc);
    }
    if ((sound->status & SOUND_STATUS_IS_PLAYING) == 0) {
        return setError(SOUND_NOT_PLAYING);
    }
    if (!audioEngineSoundBufferStop(sound->engineBuffer)) {
        return setError(SOUND_ERROR);
    }
    sound->status &= ~SOUND_STATUS_IS_PLAYING;
    return setError(SOUND_NO_ERROR);
}

int soundRewind(Sound* sound)
{
    int rc = checkLoaded(sound);
    if (rc != SOUND_NO_ERROR) {
        return setError(rc);
    }
    if ((sound->type & SOUND_TYPE_STREAMING) != 0) {
        // The ring is rewritten whole: keep the audio thread off it meanwhile.
        bool playing = (sound->status & SOUND_STATUS_IS_PLAYING) != 0;
        if (playing) {
            audioEngineSoundBufferStop(sound->engineBuffer);
        }
        sound->ioSeek(sound->fileHandle, 0, SEEK_SET);
        // Puts the stream's bookkeeping back to the start together with the engine cursor. If one
        // of these values stayed behind, the next refillStream would measure its advance from the
        // old place or end the sound at once.
        sound->flags &= ~(SOUND_FLAG_FINISHED | SOUND_FLAG_DATA_USED_UP);
        sound->lastChunk = 0;
        sound->lastPlayPosition = 0;
        sound->bytesPlayed = 0;
        sound->bytesToEnd = -1;
        if (!audioEngineSoundBufferSetCurrentPosition(sound->engineBuffer, 0)) {
            return setError(SOUND_ERROR);
        }
        rc = preloadBuffer(sound);
        // Playing resumes even if the preload failed; the error is returned afterwards.
        if (playing) {
            unsigned int flags = (sound->flags & SOUND_LOOPING) != 0 ? AUDIO_ENGINE_SOUND_BUFFER_PLAY_LOOPING : 0;
            audioEngineSoundBufferPlay(sound->engineBuffer, flags);
        }
        if (rc != SOUND_NO_ERROR) {
            return setError(rc);
        }
    } else if (!audioEngineSoundBufferSetCurrentPosition(sound->engineBuffer, 0)) {
        return setError(SOUND_ERROR);
    }
    sound->status &= ~SOUND_STATUS_DONE;
    return setError(SOUND_NO_ERROR);
}

// Releases what the sound owns and then the sound itself, so the pointer is dead after a
// successful call. A sound with an engine buffer still reports its end if the callback has not run
// yet, and this happens before the buffer and the structure are released.
int soundDelete(Sound* sound)
{
    if (!driverInit) {
        return setError(SOUND_NOT_INITIALIZED);
    }
    if (sound == nullptr) {
        return setError(SOUND_NO_SOUND);
    }
    if (sound->fileHandle != -1) {
        sound->ioClose(sound->fileHandle);
        sound->fileHandle = -1;
    }
    if ((sound->status & SOUND_STATUS_IS_FADING) != 0) {
        removeFadeSound(sound);
    }
    if (sound->engineBuffer != -1) {
        if (sound->callback != nullptr) {
            SoundCallback callback = sound->callback;
            // Cleared before the call, so that the end is reported once even if the callback leads
            // back into the mixer.
            sound->callback = nullptr;
            callback(sound->callbackUserData, SOUND_CALLBACK_ENDED);
        }
        audioEngineSoundBufferRelease(sound->engineBuffer);
        sound->engineBuffer = -1;
    }
    if (sound->streamBuffer != nullptr) {
        freePtr(sound->streamBuffer);
        sound->streamBuffer = nullptr;
    }
    freeSound(sound);
    return setError(SOUND_NO_ERROR);
}

int soundPause(Sound* sound)
{
    int rc = checkLoaded(sound);
    if (rc != SOUND_NO_ERROR) {
        return setError(rc);
    }
    if ((sound->status & SOUND_STATUS_IS_PAUSED) != 0) {
        return setError(SOUND_ALREADY_PAUSED);
    }
    if ((sound->status & SOUND_STATUS_IS_PLAYING) == 0) {
        return setError(SOUND_NOT_PLAYING);
    }
    unsigned int pos = 0;
    audioEngineSoundBufferGetCurrentPosition(sound->engineBuffer, &pos, nullptr);
    // The position is read before the engine stops; soundUnpause sets the cursor back to it.
    sound->pausePosition = static_cast<int>(pos);
    sound->status |= SOUND_STATUS_IS_PAUSED;
    if (!audioEngineSoundBufferStop(sound->engineBuffer)) {
        return setError(SOUND_ERROR);
    }
    sound->status &= ~SOUND_STATUS_IS_PLAYING;
    return setError(SOUND_NO_ERROR);
}

int soundUnpause(Sound* sound)
{
    int rc = checkLoaded(sound);
    if (rc != SOUND_NO_ERROR) {
        return setError(rc);
    }
    if ((sound->status & SOUND_STATUS_IS_PLAYING) != 0 || (sound->status & SOUND_STATUS_IS_PAUSED) == 0) {
        return setError(SOUND_NOT_PAUSED);
    }
    if (!audioEngineSoundBufferSetCurrentPosition(sound->engineBuffer, static_cast<unsigned int>(sound->pausePosition))) {
        return setError(SOUND_ERROR);
    }
    sound->status &= ~SOUND_STATUS_IS_PAUSED;
    sound->pausePosition = 0;
    // soundPlay sets the engine volume again, so a change of volume made during the pause takes
    // effect here at the latest.
    return soundPlay(sound);
}

// A count of -1 repeats without end, 0 turns looping off, and a positive count is the number of
// extra passes a stream makes in refillStream. For a stream, call it before soundLoad:
// preloadBuffer marks an unlooped stream as one-shot, and this function does not remove that mark.
int soundLoop(Sound* sound, int loops)
{
    if (!driverInit) {
        return setError(SOUND_NOT_INITIALIZED);
    }
    if (sound == nullptr) {
        return setError(SOUND_NO_SOUND);
    }
    if (loops != 0) {
        sound->flags |= SOUND_LOOPING;
    } else {
        sound->flags &= ~SOUND_LOOPING;
    }
    sound->loops = loops;
    return setError(SOUND_NO_ERROR);
}

int soundVolume(Sound* sound, int volume)
{
    if (!driverInit) {
        return setError(SOUND_NOT_INITIALIZED);
    }
    if (sound == nullptr) {
        return setError(SOUND_NO_SOUND);
    }
    // The value is stored as given and limited only on its way to the engine. Without a buffer it
    // just waits there until soundPlay applies it.
    sound->volume = volume;
    if (sound->engineBuffer != -1 && !audioEngineSoundBufferSetVolume(sound->engineBuffer, engineVolume(sound))) {
        return setError(SOUND_ERROR);
    }
    return setError(SOUND_NO_ERROR);
}

int soundGetVolume(Sound* sound)
{
    if (!driverInit) {
        return setError(SOUND_NOT_INITIALIZED);
    }
    if (sound == nullptr) {
        return setError(SOUND_NO_SOUND);
    }
    return sound->volume;
}

int soundSetCallback(Sound* sound, SoundCallback callback, void* userData)
{
    if (!driverInit) {
        return setError(SOUND_NOT_INITIALIZED);
    }
    if (sound == nullptr) {
        return setError(SOUND_NO_SOUND);
    }
    sound->callback = callback;
    sound->callbackUserData = userData;
    return setError(SOUND_NO_ERROR);
}

int soundSetChannel(Sound* sound, int channels)
{
    if (!driverInit) {
        return setError(SOUND_NOT_INITIALIZED);
    }
    if (sound == nullptr) {
        return setError(SOUND_NO_SOUND);
    }
    // The value 3 selects two channels; other values leave the setting as it is. It must come
    // before the engine buffer is created, because the channel count is fixed at that point.
    if (channels == 3) {
        sound->channels = 2;
    }
    return setError(SOUND_NO_ERROR);
}

// The limit is in bytes per refill, and refillStream rounds it up to whole chunks.
int soundSetReadLimit(Sound* sound, int readLimit)
{
    if (!driverInit) {
        return setError(SOUND_NOT_INITIALIZED);
    }
    if (sound == nullptr) {
        return setError(SOUND_NO_DEVICE);
    }
    sound->refillLimit = readLimit;
    return setError(SOUND_NO_ERROR);
}

// Fills the engine buffer from the caller's memory instead of a file, creating it at the given
// size if there is none. The bytes are copied, so the caller keeps ownership of data.
int soundSetData(Sound* sound, unsigned char* data, int size)
{
    if (!driverInit) {
        return setError(SOUND_NOT_INITIALIZED);
    }
    if (sound == nullptr) {
        return setError(SOUND_NO_SOUND);
    }
    if (size <= 0) {
        return setError(SOUND_ERROR);
    }
    if (sound->engineBuffer == -1) {
        sound->engineBuffer = audioEngineCreateSoundBuffer(static_cast<unsigned int>(size), sound->bitsPerSample,
            sound->channels, sound->rate);
        if (sound->engineBuffer == -1) {
            return setError(SOUND_ERROR);
        }
    }
    return setError(copyToEngine(sound, data, 0, static_cast<unsigned int>(size),
        AUDIO_ENGINE_SOUND_BUFFER_LOCK_FROM_WRITE_POS));
}

namespace {

// Shared by the status queries. A sound without a buffer answers false and leaves the reason in
// soundErrorno, so a false alone does not tell the two cases apart.
bool statusBit(Sound* sound, int bit)
{
    int rc = checkLoaded(sound);
    if (rc != SOUND_NO_ERROR) {
        setError(rc);
        return false;
    }
    return (sound->status & bit) != 0;
}

} // namespace

bool soundPlaying(Sound* sound)
{
    return statusBit(sound, SOUND_STATUS_IS_PLAYING);
}

bool soundDone(Sound* sound)
{
    return statusBit(sound, SOUND_STATUS_DONE);
}

bool soundFading(Sound* sound)
{
    return statusBit(sound, SOUND_STATUS_IS_FADING);
}

bool soundPaused(Sound* sound)
{
    return statusBit(sound, SOUND_STATUS_IS_PAUSED);
}

int soundFlags(Sound* sound, int mask)
{
    int rc = checkLoaded(sound);
    if (rc != SOUND_NO_ERROR) {
        setError(rc);
        return 0;
    }
    return sound->flags & mask;
}

int soundType(Sound* sound, int mask)
{
    int rc = checkLoaded(sound);
    if (rc != SOUND_NO_ERROR) {
        setError(rc);
        return 0;
    }
    return sound->type & mask;
}

int soundLength(Sound* sound)
{
    int rc = checkLoaded(sound);
    if (rc != SOUND_NO_ERROR) {
        return setError(rc);
    }
    int bytesPerSecond = sound->bitsPerSample / 8 * sound->rate;
    if (bytesPerSecond <= 0) {
        return setError(SOUND_ERROR);
    }
    return (sound->fileSize + bytesPerSecond - 1) / bytesPerSecond;
}

// For a memory sound this is the offset in its buffer. For a stream, the way the cursor has gone
// since the last refill is added to bytesPlayed. With 50000 played, a last position of 30000 and
// the cursor at 2000 in a ring of 32768, the result is 50000 + 2000 - 30000 + 32768 = 54768.
int soundGetPosition(Sound* sound)
{
    int rc = checkLoaded(sound);
    if (rc != SOUND_NO_ERROR) {
        setError(rc);
        return 0;
    }
    unsigned int pos = 0;
    audioEngineSoundBufferGetCurrentPosition(sound->engineBuffer, &pos, nullptr);
    if ((sound->type & SOUND_TYPE_STREAMING) == 0) {
        return static_cast<int>(pos);
    }
    int result = sound->bytesPlayed + static_cast<int>(pos) - static_cast<int>(sound->lastPlayPosition);
    if (pos < sound->lastPlayPosition) {
        result += ringSize(sound);
    }
    return result;
}

int soundSetPosition(Sound* sound, int position)
{
    int rc = checkLoaded(sound);
    if (rc != SOUND_NO_ERROR) {
        return setError(rc);
    }
    if ((sound->type & SOUND_TYPE_STREAMING) == 0) {
        if (!audioEngineSoundBufferSetCurrentPosition(sound->engineBuffer, static_cast<unsigned int>(position))) {
            return setError(SOUND_ERROR);
        }
        return setError(SOUND_NO_ERROR);
    }

    // Streams: the file is read again from the chunk holding the position, placed at the ring chunk the
    // position maps to, and the ring is refilled whole from there (quietly, while the buffer is stopped).
    position = std::clamp(position, 0, sound->fileSize);
    int chunk = sound->chunkSize;
    // With chunks of 4096 and 8 in the ring, position 50000 lies in file chunk 12 and so in ring
    // chunk 4. The file is read from 49152, and the cursor goes to 16384 + 848 = 17232.
    int ringChunk = (position / chunk) % sound->numChunks;
    bool playing = (sound->status & SOUND_STATUS_IS_PLAYING) != 0;
    if (playing) {
        audioEngineSoundBufferStop(sound->engineBuffer);
    }
    sound->ioSeek(sound->fileHandle, position - position % chunk, SEEK_SET);
    sound->flags &= ~(SOUND_FLAG_FINISHED | SOUND_FLAG_DATA_USED_UP);
    sound->bytesToEnd = -1;
    int size = ringSize(sound);
    auto* block = static_cast<unsigned char*>(mallocPtr(static_cast<size_t>(size)));
    if (block == nullptr) {
        return setError(SOUND_NO_MEMORY);
    }
    readBlock(sound, block, size);
    // The block is as long as the ring but starts at ringChunk, so unless that is 0 it runs over
    // the end; copyToEngine puts the remainder in the second span.
    rc = copyToEngine(sound, block, static_cast<unsigned int>(ringChunk * chunk), static_cast<unsigned int>(size), 0);
    freePtr(block);
    unsigned int enginePos = static_cast<unsigned int>(ringChunk * chunk + position % chunk);
    audioEngineSoundBufferSetCurrentPosition(sound->engineBuffer, enginePos);
    // These three must agree with the new cursor, or the next refillStream would take the jump for
    // played audio and refill the wrong chunks.
    sound->bytesPlayed = position;
    sound->lastPlayPosition = enginePos;
    sound->lastChunk = ringChunk;
    if (playing) {
        audioEngineSoundBufferPlay(sound->engineBuffer, AUDIO_ENGINE_SOUND_BUFFER_PLAY_LOOPING);
    }
    if (rc != SOUND_NO_ERROR) {
        return setError(rc);
    }
    return soundContinue(sound);
}

// Starts a fade from the current volume or redirects one that is already running, reusing its node
// so that a sound has no more than one. It also starts the sound if it is not playing, and the
// shared timer if none runs.
int soundFade(Sound* sound, int duration, int targetVolume)
{
    if (!deviceInit) {
        return setError(SOUND_NOT_INITIALIZED);
    }
    if (sound == nullptr) {
        return setError(SOUND_NO_SOUND);
    }
    SoundFadeNode* node = nullptr;
    if ((sound->status & SOUND_STATUS_IS_FADING) != 0) {
        node = findFadeNode(sound);
    }
    bool fresh = node == nullptr;
    if (fresh) {
        if (fadeFreeList != nullptr) {
            node = fadeFreeList;
            fadeFreeList = node->next;
        } else {
            node = static_cast<SoundFadeNode*>(mallocPtr(sizeof(SoundFadeNode)));
            if (node == nullptr) {
                return setError(SOUND_NO_MEMORY);
            }
        }
        node->sound = sound;
        node->prev = nullptr;
        node->next = fadeHead;
        if (fadeHead != nullptr) {
            fadeHead->prev = node;
        }
        fadeHead = node;
    }
    // Stamped with the current pass, so a fade started by a callback inside fadeSounds makes its
    // first step in the next pass.
    node->passMark = gPassMark;
    node->targetVolume = targetVolume;
    node->currentVolume = sound->volume;
    // A step that truncates to 0 would never reach the target, and a duration of 0 would divide by it.
    int64_t ms = duration > 0 ? duration : 1;
    int64_t step = (static_cast<int64_t>(targetVolume) - sound->volume) * 1000 / (ms * 40);
    if (step == 0 && targetVolume != sound->volume) {
        step = targetVolume > sound->volume ? 1 : -1;
    }
    node->step = static_cast<int>(std::clamp<int64_t>(step, INT_MIN / 2, INT_MAX / 2));
    sound->status |= SOUND_STATUS_IS_FADING;

    if ((sound->status & SOUND_STATUS_IS_PLAYING) == 0) {
        int rc = soundPlay(sound);
        if (rc != SOUND_NO_ERROR) {
            // The node was already linked and must come off again, or the fade list would keep
            // stepping a sound that did not start.
            removeFadeSound(sound);
            return setError(rc);
        }
    }
    if (gFadeSoundsTimerId == 0) {
        gFadeSoundsTimerId = gAddTimer(40, doTimerEvent, nullptr);
        if (gFadeSoundsTimerId == 0) {
            return setError(SOUND_ERROR);
        }
    }
    return setError(SOUND_NO_ERROR);
}

// Services one playing sound: tops up a stream, or finishes a sound that refillStream has marked
// or that the engine no longer reports as playing. A fire-and-forget sound is deleted at its end,
// so the caller must not use the pointer afterwards unless it knows the sound is of another type.
int soundContinue(Sound* sound)
{
    int rc = checkLoaded(sound);
    if (rc != SOUND_NO_ERROR) {
        return setError(rc);
    }
    if ((sound->status & SOUND_STATUS_IS_PLAYING) == 0 || (sound->status & SOUND_STATUS_IS_PAUSED) != 0
        || (sound->status & SOUND_STATUS_DONE) != 0) {
        return setError(SOUND_NO_ERROR);
    }
    unsigned int status;
    if (!audioEngineSoundBufferGetStatus(sound->engineBuffer, &status)) {
        debug_printf("Error in soundContinue, %x\n", 0);
        return setError(SOUND_ERROR);
    }
    if ((sound->flags & SOUND_FLAG_FINISHED) == 0
        && (status & (AUDIO_ENGINE_SOUND_BUFFER_STATUS_PLAYING | AUDIO_ENGINE_SOUND_BUFFER_STATUS_LOOPING)) != 0) {
        if ((sound->type & SOUND_TYPE_STREAMING) != 0) {
            return setError(refillStream(sound));
        }
        return setError(SOUND_NO_ERROR);
    }

    if (sound->callback != nullptr) {
        SoundCallback callback = sound->callback;
        // The callback is used up by the end of the sound. A sound that is played again needs
        // soundSetCallback again to report its next end.
        sound->callback = nullptr;
        callback(sound->callbackUserData, SOUND_CALLBACK_ENDED);
    }
    if ((sound->type & SOUND_TYPE_FIRE_AND_FORGET) != 0) {
        if (sound->fileHandle != -1) {
            sound->ioClose(sound->fileHandle);
            sound->fileHandle = -1;
        }
        return soundDelete(sound);
    }
    // The sound stays loaded, and this mark makes the next soundPlay rewind it first.
    sound->status |= SOUND_STATUS_DONE;
    audioEngineSoundBufferStop(sound->engineBuffer);
    sound->status &= ~SOUND_STATUS_IS_PLAYING;
    return setError(SOUND_NO_ERROR);
}

// Maps 0 to 32767 onto 0 to 128, dropping the fraction: 16384 becomes 64, and values below 256
// become 0.
int soundVolumeHMItoDirectSound(int volume)
{
    volume = std::clamp(volume, 0, 32767);
    return static_cast<int>(static_cast<double>(volume) / 32767.0 * 128.0);
}

// SDL runs this on its timer thread, so it touches nothing but the atomic counter. The return
// value is the next interval in milliseconds; returning 0 would stop the timer.
uint32_t doTimerEvent(uint32_t, void*)
{
    gFadeTicksDue.fetch_add(1);
    return 40;
}

// Switch only while no fade timer runs, because the id of a running timer is passed to whichever
// remove function is set at that time.
void soundSetTimerFuncs(SoundAddTimerFunc addTimer, SoundRemoveTimerFunc removeTimer)
{
    gAddTimer = addTimer != nullptr ? addTimer : sdlAddTimer;
    gRemoveTimer = removeTimer != nullptr ? removeTimer : sdlRemoveTimer;
}

int soundFadeTimerId()
{
    return gFadeSoundsTimerId;
}

} // namespace drovane
