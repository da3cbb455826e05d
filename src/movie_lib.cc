// MVE movie decoder: container, timing and audio.
#include "movie_lib.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio_engine.h"
#include "compat.h"
#include "movie_lib_video.h"
#include "platform.h"

namespace drovane {

namespace {

// Compared as 20 raw bytes, the closing zero included, by _MVE_rmPrepMovie. The three constants
// after it are checked against the 16-bit words at offsets 20, 22 and 24.
constexpr char kMveSignature[20] = { 'Q', 'u', 'o', 'r', 'v', 'a', 'l', 'e', 'n', ' ', 'M', 'V', 'E', ' ', 'F',
    'i', 'l', 'e', 0x1A, 0x00 };
constexpr int kMveHeaderSize = 26;
constexpr int kMveVersion = 0x0100;
constexpr int kMveCheck = 0x1133;
// One entry stays unused so that a full ring differs from an empty one: at most 59 records can
// wait.
constexpr int kMveRingSize = 60;

// Input.
void* _io_handle = nullptr;
uint8_t* _io_mem_buf = nullptr;
size_t _io_buf_size = 0;
// The 4-byte header of the chunk still to be read. It arrives at the tail of the chunk before it
// and is kept outside the read buffer, which the next read overwrites.
uint8_t _io_next_hdr[4];
// Points into _io_mem_buf, so it and any record data derived from it are valid only until the next
// readChunk.
const uint8_t* _rm_p = nullptr;
size_t _rm_chunk_len = 0;
// Offset of the next record within the chunk; it never passes _rm_chunk_len.
size_t _rm_len = 0;
bool _rm_active = false;
bool _rm_hold_frame = false; // a type-14 record in this chunk

int _rm_FrameCount = 0;
int _rm_FrameDropCount = 0;

// A negative position asks showFrameRecord to centre the picture on that axis.
int _rm_dx = 0;
int _rm_dy = 0;
int _sf_ScreenWidth = 640;
int _sf_ScreenHeight = 480;
bool _sf_PaletteFlag = false;
int _sf_WidthMode = 4;
// Audio records carry a mask of tracks; those without this bit are skipped. 0 matches none and
// plays the movie without sound.
unsigned int _rm_track_bit = 1;

// Timer, in microseconds of compat_timeGetTime.
bool _sync_active = false;
int64_t _sync_wait_quanta = 0; // the period
int64_t _sync_time = 0; // the deadline
// Set by audioStartRecord and read by showFrameRecord, which may then skip the picture.
bool _sync_late = false;
bool _sync_FrameDropped = false;
// Shared by the waits of one step, so that a damaged or odd timer cannot hold the caller for long.
// Each wait takes its time off, and _MVE_rmStepMovie refills it.
int64_t _sync_wait_left = kMveMaxStepWait; // waiting left to the current step

// Audio.
int gMveSoundBuffer = -1;
unsigned int gMveBufferBytes = 0;
bool _snd_stereo = false;
bool _snd_16bit = false;
bool _snd_compressed = false;
unsigned int _snd_write_pos = 0;
// Start positions of the queued audio records in the sound buffer, in order. audioDataRecord adds
// them and audioStartRecord takes one per call.
unsigned int _snd_ring[kMveRingSize];
int _snd_ring_write = 0;
int _snd_ring_read = 0;
// Byte length of the latest audio record on the chosen track, used as the distance between one
// start and the next.
unsigned int _gSoundTimeBase = 0;
int gMovieLibVolume = 0;
int gMovieLibPan = 0;
// Written as 16-bit samples too.
alignas(int16_t) uint8_t _snd_scratch[65536];

// Video.
SDL_Surface* gMovieSdlSurface1 = nullptr;
SDL_Surface* gMovieSdlSurface2 = nullptr;
// Width in bytes rather than pixels, so twice the pixel width for true colour.
int _mveBW = 0;
int _mveBH = 0;
int _mve_width_blocks = 0;
int _mve_height_blocks = 0;
int _mve_buffer_count = 1;
bool _mve_truecolor = false;
// Left, top, width and height in pixels of the part last decoded, which is what gets shown.
int _mve_region[4] = { 0, 0, 0, 0 };
std::vector<uint8_t> _mve_map;

// 256 entries of red, green and blue, each from 0 to 63. Palette and gradient records only fill
// it; showFrameRecord sends it out.
uint8_t _pal_tbl[768];

void* defaultMalloc(size_t size)
{
    return std::malloc(size);
}

void defaultFree(void* ptr)
{
    std::free(ptr);
}

// Stands in when no callback is set, so that showFrameRecord can call without a test.
void noShowFrame(SDL_Surface*, int, int, int, int, int, int, int, int)
{
}

MovieLibMallocFunc gMovieLibMallocProc = defaultMalloc;
MovieLibFreeFunc gMovieLibFreeProc = defaultFree;
MovieLibReadFunc gMovieLibReadProc = nullptr;
MovieLibWaitBreakFunc gMovieLibWaitBreakProc = nullptr;
MovieLibPaletteEntriesFunc gMovieLibPaletteProc = nullptr;
MovieLibShowFrameFunc _sf_ShowFrame = noShowFrame;

// Low byte first, whatever the machine: 0x34 0x12 reads as 0x1234.
uint16_t rd16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// A field of a record; 0 past the record's data, so short records read as zeros.
unsigned int field16(const uint8_t* data, size_t length, size_t offset)
{
    return offset + 2 <= length ? rd16(data + offset) : 0;
}

unsigned int field32(const uint8_t* data, size_t length, size_t offset)
{
    // All four bytes must be there; a record that holds only the low half reads as 0.
    return offset + 4 <= length ? rd16(data + offset) | (static_cast<unsigned int>(rd16(data + offset + 2)) << 16)
                                : 0;
}

int64_t nowMicros()
{
    return static_cast<int64_t>(compat_timeGetTime()) * 1000;
}

// Takes what was waited since start from the step's waiting budget.
void spendWait(int64_t start)
{
    _sync_wait_left = std::max<int64_t>(0, _sync_wait_left - std::max<int64_t>(0, nowMicros() - start));
}

void waitUntil(int64_t deadline)
{
    // A millisecond at a time: the clock counts whole milliseconds.
    int64_t start = nowMicros();
    // With the budget used up the deadline is now, and the loop below ends at once.
    deadline = std::min(deadline, start + _sync_wait_left);
    while (nowMicros() < deadline) {
        platform_delay(1);
        if (gMovieLibWaitBreakProc != nullptr && gMovieLibWaitBreakProc()) {
            break;
        }
    }
    spendWait(start);
}

bool readBytes(void* buffer, int count)
{
    return gMovieLibReadProc != nullptr && gMovieLibReadProc(_io_handle, buffer, count);
}

// Grows the read buffer to hold at least need bytes, allocating need + spare when it must grow.
bool ensureBuffer(size_t need, size_t spare)
{
    if (_io_mem_buf != nullptr && _io_buf_size >= need) {
        return true;
    }
    // The old buffer is freed before the new one is allocated, so its contents are lost and _rm_p
    // dangles until readChunk sets it again.
    if (_io_mem_buf != nullptr) {
        gMovieLibFreeProc(_io_mem_buf);
    }
    _io_mem_buf = static_cast<uint8_t*>(gMovieLibMallocProc(need + spare));
    _io_buf_size = _io_mem_buf != nullptr ? need + spare : 0;
    return _io_mem_buf != nullptr;
}

// Reads the chunk the remembered header announces, and the header of the one after it.
bool readChunk()
{
    // Taken from the separate header copy, so it survives the buffer being replaced. The 4 extra
    // bytes are the header of the following chunk.
    size_t length = rd16(_io_next_hdr);
    if (!ensureBuffer(length + 4, 100) || !readBytes(_io_mem_buf, static_cast<int>(length + 4))) {
        return false;
    }
    std::memcpy(_io_next_hdr, _io_mem_buf + length, 4);
    _rm_p = _io_mem_buf;
    _rm_chunk_len = length;
    _rm_len = 0;
    _rm_hold_frame = false;
    return true;
}

// Lets the last frame have its time on the screen before the timer is switched off. Clearing
// _sync_active beforehand avoids the wait, as movieLibAbort does.
void syncStop()
{
    if (_sync_active) {
        waitUntil(_sync_time);
        _sync_active = false;
    }
}

void soundRelease()
{
    if (gMveSoundBuffer != -1) {
        audioEngineSoundBufferStop(gMveSoundBuffer);
        audioEngineSoundBufferRelease(gMveSoundBuffer);
        gMveSoundBuffer = -1;
    }
}

// Refills the budget first, since the step may have spent it before the final wait. The read
// buffer and the surfaces stay until _MVE_ReleaseMem.
void stopMovie()
{
    _sync_wait_left = kMveMaxStepWait;
    syncStop();
    soundRelease();
    _rm_active = false;
}

void timerRecord(const uint8_t* data, size_t length)
{
    int64_t rate = field32(data, length, 0) & 0xFFFF;
    int64_t subdivision = field16(data, length, 4);
    // In microseconds: a rate of 8333 and a subdivision of 8 give 66664 + 4 = 66668, about 15
    // frames a second. The period is capped by kMveMaxTimerPeriod.
    int64_t period = std::min(rate * subdivision + subdivision / 2, kMveMaxTimerPeriod);
    if (!_sync_active) {
        _sync_active = true;
        _sync_wait_quanta = period;
        _sync_time = nowMicros() + period;
    } else if (period != _sync_wait_quanta) {
        waitUntil(_sync_time);
        _sync_wait_quanta = period;
        _sync_time = nowMicros() + period;
    }
}

void audioSetupRecord(const uint8_t* data, size_t length, int version)
{
    soundRelease();
    unsigned int flags = field16(data, length, 2);
    _snd_stereo = (flags & 1) != 0;
    _snd_compressed = version >= 1 && (flags & 4) != 0;
    // Compressed audio always decodes to 16-bit samples.
    _snd_16bit = (flags & 2) != 0 || _snd_compressed;
    int rate = static_cast<int>(field16(data, length, 4));
    // From version 1 on the size field is 32 bits wide.
    int64_t requested = version >= 1 ? field32(data, length, 6) : field16(data, length, 6);
    // Half as much again as asked for, rounded down to a multiple of 4 so that whole 16-bit stereo
    // frames fit: 10001 gives 15001 and then 15000.
    int64_t size = (requested * 3 / 2) & ~static_cast<int64_t>(3);
    // Stays 0 unless a buffer is created. A movie whose size is refused goes on without sound,
    // since the audio records test gMveSoundBuffer.
    gMveBufferBytes = 0;
    if (size > 0 && size <= kMveMaxAudioBuffer) {
        gMveSoundBuffer = audioEngineCreateSoundBuffer(static_cast<unsigned int>(size), _snd_16bit ? 16 : 8,
            _snd_stereo ? 2 : 1, rate);
        if (gMveSoundBuffer != -1) {
            gMveBufferBytes = static_cast<unsigned int>(size);
            // Silence, so that a play position running past the written sound plays nothing.
            void* all = nullptr;
            unsigned int allBytes = 0;
            if (audioEngineSoundBufferLock(gMveSoundBuffer, 0, 0, &all, &allBytes, nullptr, nullptr,
                    AUDIO_ENGINE_SOUND_BUFFER_LOCK_ENTIRE_BUFFER)) {
                std::memset(all, 0, allBytes);
                audioEngineSoundBufferUnlock(gMveSoundBuffer, all, allBytes, nullptr, 0);
            }
            // Volume and pan are kept outside the buffer, so values set before the movie, or
            // during an earlier one, apply to each new buffer.
            audioEngineSoundBufferSetVolume(gMveSoundBuffer, gMovieLibVolume);
            audioEngineSoundBufferSetPan(gMveSoundBuffer, gMovieLibPan);
        }
    }
    _snd_write_pos = 0;
    _snd_ring_write = 0;
    _snd_ring_read = 0;
}

// Decodes one audio record (or silence) into _snd_scratch in the engine's sample format. False when
// the record does not hold what it announces.
bool decodeAudio(const uint8_t* samples, size_t available, unsigned int n, bool silence)
{
    if (silence) {
        // For 8-bit sound 0x80 is the middle of the unsigned range; the flip at the end turns it
        // into 0.
        std::memset(_snd_scratch, _snd_16bit ? 0 : 0x80, n);
    } else if (!_snd_compressed) {
        if (available < n) {
            return false;
        }
        std::memcpy(_snd_scratch, samples, n);
    } else {
        static const int16_t* const table = [] {
            static int16_t t[256];
            static const int16_t kHigh[84] = { 47, 51, 56, 61, 66, 72, 79, 86, 94, 102, 112, 122, 133, 145, 158, 173,
                189, 206, 225, 245, 267, 292, 318, 348, 379, 414, 452, 493, 538, 587, 640, 699, 763, 832, 908, 991,
                1081, 1180, 1288, 1405, 1534, 1673, 1826, 1993, 2175, 2373, 2590, 2826, 3084, 3365, 3672, 4008, 4373,
                4772, 5208, 5683, 6202, 6767, 7385, 8059, 8794, 9597, 10472, 11428, 12471, 13609, 14851, 16206,
                17685, 19298, 21060, 22981, 25078, 27367, 29864, 32589, -29973, -26728, -23186, -19322, -15105,
                -10503, -5481, -1 };
            for (int k = 0; k < 44; k++) {
                t[k] = static_cast<int16_t>(k);
            }
            // Entries 44 to 127 come from kHigh. The upper half mirrors the lower with the sign
            // turned, entry 255 being -t[1] = -1.
            for (int k = 44; k < 128; k++) {
                t[k] = kHigh[k - 44];
            }
            t[128] = 1;
            t[129] = 1;
            for (int k = 130; k < 256; k++) {
                t[k] = static_cast<int16_t>(-t[256 - k]);
            }
            // Exchanges two entries: the mirroring above gave -19 to 237 and -18 to 238.
            t[237] = -18;
            t[238] = -19;
            return t;
        }();
        int channels = _snd_stereo ? 2 : 1;
        // Compressed data opens with one full 16-bit sample per channel, followed by one byte for
        // each further sample. For stereo and n = 16 that is 4 + 12 / 2 = 10 bytes. Testing n <
        // head first keeps the unsigned subtraction from wrapping.
        size_t head = static_cast<size_t>(channels) * 2;
        if (n < head || available < head + (n - head) / 2) {
            return false;
        }
        int16_t running[2] = { 0, 0 };
        auto* out = reinterpret_cast<int16_t*>(_snd_scratch);
        for (int c = 0; c < channels; c++) {
            running[c] = static_cast<int16_t>(rd16(samples + c * 2));
            out[c] = running[c];
        }
        size_t count = n / 2;
        for (size_t i = static_cast<size_t>(channels); i < count; i++) {
            int c = static_cast<int>(i % channels);
            // Each byte selects a difference that is added to the last sample of the same channel;
            // the samples alternate between channels. The cast folds the sum back into 16 bits, so
            // 32000 + 1000 becomes -32536.
            running[c] = static_cast<int16_t>(running[c] + table[samples[head + i - channels]]);
            out[i] = running[c];
        }
    }
    if (!_snd_16bit) {
        // Movie 8-bit audio is unsigned; the engine's is signed.
        for (unsigned int i = 0; i < n; i++) {
            _snd_scratch[i] ^= 0x80;
        }
    }
    return true;
}

void audioDataRecord(const uint8_t* data, size_t length, bool silence)
{
    unsigned int mask = field16(data, length, 2);
    if ((mask & _rm_track_bit) == 0) {
        return;
    }
    unsigned int n = field16(data, length, 4);
    // Kept before the checks below, so the timing follows the record even when its sound is not
    // queued.
    _gSoundTimeBase = n;
    if (gMveSoundBuffer == -1 || (_snd_ring_write + 1) % kMveRingSize == _snd_ring_read) {
        return;
    }
    // Bytes per sample frame. A record must hold whole frames and fit the buffer, or the channels
    // would shift or unplayed sound be overwritten. n comes from a 16-bit field, so it also fits
    // _snd_scratch.
    unsigned int frame = (_snd_16bit ? 2u : 1u) * (_snd_stereo ? 2u : 1u);
    if (n == 0 || n > gMveBufferBytes || n % frame != 0) {
        return;
    }
    if (!decodeAudio(data + std::min<size_t>(length, 6), length > 6 ? length - 6 : 0, n, silence)) {
        return;
    }
    unsigned int p = _snd_write_pos;
    void* region1 = nullptr;
    void* region2 = nullptr;
    unsigned int bytes1 = 0;
    unsigned int bytes2 = 0;
    if (!audioEngineSoundBufferLock(gMveSoundBuffer, p, n, &region1, &bytes1, &region2, &bytes2, 0)) {
        return;
    }
    // The lock can return two parts when the range runs over the end of the buffer. In a buffer of
    // 15000, 2000 bytes at 14000 split into 1000 at the end and 1000 at the start, and the write
    // position becomes 1000.
    bytes1 = std::min(bytes1, n);
    bytes2 = std::min(bytes2, n - bytes1);
    if (region1 != nullptr) {
        std::memcpy(region1, _snd_scratch, bytes1);
    }
    if (region2 != nullptr) {
        std::memcpy(region2, _snd_scratch + bytes1, bytes2);
    }
    _snd_write_pos = (p + bytes1 + bytes2) % gMveBufferBytes;
    audioEngineSoundBufferUnlock(gMveSoundBuffer, region1, bytes1, region2, bytes2);
    _snd_ring[_snd_ring_write] = p;
    _snd_ring_write = (_snd_ring_write + 1) % kMveRingSize;
}

// True when pos lies in the circular range [from, to) of the audio buffer.
bool inRange(unsigned int pos, unsigned int from, unsigned int to)
{
    // Turns the circle so that from lies at 0. With size 100, from 90 and to 10, position 95 gives
    // 5 < 20 and is inside, while 50 gives 60 and is not. Equal ends make an empty range. A sound
    // buffer must exist, as size is the divisor.
    unsigned int size = gMveBufferBytes;
    return (pos + size - from) % size < (to + size - from) % size;
}

bool pollAudio(unsigned int* status, unsigned int* play)
{
    return audioEngineSoundBufferGetStatus(gMveSoundBuffer, status)
        && audioEngineSoundBufferGetCurrentPosition(gMveSoundBuffer, play, nullptr);
}

void audioStartRecord()
{
    if (_sync_active) {
        // Waits a quarter of a period past the deadline before judging lateness. With a period of
        // 66000 the wait ends 16500 after the deadline, and the frame counts as late only when
        // more than 33000 beyond that.
        int64_t due = _sync_time + _sync_wait_quanta / 4;
        waitUntil(due);
        int64_t lateness = nowMicros() - due;
        // A wait the step's budget cut short starts the timer afresh rather than owing the rest to later steps.
        _sync_time = lateness < 0 ? nowMicros() + _sync_wait_quanta : _sync_time + _sync_wait_quanta;
        // The deadline normally advances from its old value, so small delays do not add up. A
        // frame after a dropped one is never marked late, which prevents two drops in a row.
        _sync_late = lateness > _sync_wait_quanta / 2 && !_sync_FrameDropped;
        _sync_FrameDropped = false;
    }
    if (gMveSoundBuffer == -1) {
        return;
    }
    unsigned int size = gMveBufferBytes;
    unsigned int status = 0;
    unsigned int play = 0;
    if (!pollAudio(&status, &play)) {
        return;
    }
    // One record length before the start of the oldest queued record. The loop waits while this
    // point is still ahead of the play position. In a buffer of 12000, a start at 4000 with length
    // 2000 gives 2000: at play 1000 it waits, at 2500 it goes on.
    unsigned int target = (_snd_ring[_snd_ring_read] + size - _gSoundTimeBase % size) % size;
    bool waited = false;
    unsigned int started = compat_timeGetTime();
    int64_t startedMicros = nowMicros();
    while ((status & AUDIO_ENGINE_SOUND_BUFFER_STATUS_PLAYING) != 0 && inRange(target, play, _snd_write_pos)) {
        // Two limits apply: one for this wait alone and what is left of the step's budget. Without
        // them a stalled play position would hold the loop for ever.
        if (compat_timeGetTime() - started >= kMveMaxAudioSyncWait || nowMicros() - startedMicros >= _sync_wait_left) {
            break;
        }
        waited = true;
        platform_delay(1);
        if (gMovieLibWaitBreakProc != nullptr && gMovieLibWaitBreakProc()) {
            break;
        }
        if (!pollAudio(&status, &play)) {
            // The time already waited is charged on this early way out too.
            spendWait(startedMicros);
            return;
        }
    }
    spendWait(startedMicros);
    if (waited) {
        // After waiting for the sound, the timer follows the sound: the next deadline is counted
        // from now and not from the old one.
        _sync_time = nowMicros() + _sync_wait_quanta * 5 / 4;
    }
    if ((status & AUDIO_ENGINE_SOUND_BUFFER_STATUS_PLAYING) == 0) {
        unsigned int start = _snd_ring[_snd_ring_read];
        // Playback starts only when the record's start lies in the part still unplayed, and it
        // loops because the buffer is refilled in a circle.
        if (inRange(start, play, _snd_write_pos)) {
            audioEngineSoundBufferSetCurrentPosition(gMveSoundBuffer, start);
            audioEngineSoundBufferPlay(gMveSoundBuffer, AUDIO_ENGINE_SOUND_BUFFER_PLAY_LOOPING);
        }
    } else {
        // The end of the record is acceptable from up to half a buffer behind the play position to
        // the write position. With size 12000, play 5000 and write 9000, that is from 11000 round
        // to 9000: an end at 7000 plays on, one at 10000 stops the sound.
        unsigned int unplayed = (_snd_write_pos + size - play) % size;
        unsigned int space = std::min(size - 1 - unplayed, size / 2);
        unsigned int end = (_snd_ring[_snd_ring_read] + _gSoundTimeBase) % size;
        unsigned int from = (play + size - space) % size;
        // Inclusive of the write position: the newest record ends exactly there.
        if (!inRange(end, from, _snd_write_pos) && end != _snd_write_pos) {
            audioEngineSoundBufferStop(gMveSoundBuffer);
        }
    }
    // Takes one record per call; an empty ring is left as it is.
    if (_snd_ring_read != _snd_ring_write) {
        _snd_ring_read = (_snd_ring_read + 1) % kMveRingSize;
    }
}

void freeSurfaces()
{
    if (gMovieSdlSurface1 != nullptr) {
        SDL_FreeSurface(gMovieSdlSurface1);
        gMovieSdlSurface1 = nullptr;
    }
    if (gMovieSdlSurface2 != nullptr) {
        SDL_FreeSurface(gMovieSdlSurface2);
        gMovieSdlSurface2 = nullptr;
    }
}

SDL_Surface* createSurface(int width, int height, bool truecolor)
{
    // True colour uses 16 bits with five per component; otherwise each pixel is one palette index.
    if (truecolor) {
        return SDL_CreateRGBSurface(0, width, height, 16, 0x7C00, 0x3E0, 0x1F, 0);
    }
    return SDL_CreateRGBSurface(0, width, height, 8, 0, 0, 0, 0);
}

void videoSetupRecord(const uint8_t* data, size_t length, int version)
{
    freeSurfaces();
    int widthBlocks = static_cast<int>(field16(data, length, 0));
    int heightBlocks = static_cast<int>(field16(data, length, 2));
    int count = version >= 1 ? static_cast<int>(field16(data, length, 4)) : 1;
    bool truecolor = version >= 2 && field16(data, length, 6) != 0;
    _mve_buffer_count = count;
    // Zeroed before the size is checked, so after a refused setup no earlier dimensions or region
    // remain in use.
    _mve_width_blocks = 0;
    _mve_height_blocks = 0;
    _mve_region[0] = _mve_region[1] = _mve_region[2] = _mve_region[3] = 0;
    // Sizes come in blocks of 8 pixels: 80 by 60 blocks with one buffer make 640 by 480. The sums
    // are 64-bit because three 16-bit factors can exceed an int, and a count of 0 gives no height
    // and is refused.
    int64_t width = static_cast<int64_t>(widthBlocks) * 8;
    int64_t height = static_cast<int64_t>(heightBlocks) * 8 * count;
    if (width == 0 || height == 0 || width > kMveMaxVideoSide || height > kMveMaxVideoSide) {
        return;
    }
    gMovieSdlSurface1 = createSurface(static_cast<int>(width), static_cast<int>(height), truecolor);
    gMovieSdlSurface2 = createSurface(static_cast<int>(width), static_cast<int>(height), truecolor);
    // Either both surfaces exist or neither does.
    if (gMovieSdlSurface1 == nullptr || gMovieSdlSurface2 == nullptr) {
        freeSurfaces();
        return;
    }
    _mve_truecolor = truecolor;
    _mveBW = static_cast<int>(truecolor ? width * 2 : width);
    _mveBH = static_cast<int>(height);
    _mve_width_blocks = widthBlocks;
    _mve_height_blocks = heightBlocks;
}

void videoRecord(const uint8_t* data, size_t length, int version)
{
    if (version < 3) {
        return;
    }
    int x = static_cast<int>(field16(data, length, 4));
    int y = static_cast<int>(field16(data, length, 6));
    int w = static_cast<int>(field16(data, length, 8));
    int h = static_cast<int>(field16(data, length, 10));
    unsigned int flags = field16(data, length, 12);
    // Swapped before decoding, so the last picture becomes the reference and the new one is
    // written to surface 1, the one showFrameRecord presents.
    if ((flags & 1) != 0) {
        std::swap(gMovieSdlSurface1, gMovieSdlSurface2);
    }
    if (gMovieSdlSurface1 == nullptr || gMovieSdlSurface2 == nullptr) {
        return;
    }
    // A region outside the frame is refused whole, so the shown region always lies on the surface.
    if (x + w > _mve_width_blocks || y + h > _mve_height_blocks) {
        return;
    }
    // True-colour video is not decoded: the surfaces and the region stay as they were.
    if (_mve_truecolor) {
        return;
    }
    if (SDL_LockSurface(gMovieSdlSurface1) != 0) {
        return;
    }
    if (SDL_LockSurface(gMovieSdlSurface2) != 0) {
        // The first surface is already locked at this point and must be released on this way out.
        SDL_UnlockSurface(gMovieSdlSurface1);
        return;
    }
    _mve_region[0] = x * 8;
    _mve_region[1] = y * 8 * _mve_buffer_count;
    _mve_region[2] = w * 8;
    _mve_region[3] = h * 8 * _mve_buffer_count;
    MveVideoBuffers buffers {};
    buffers.current = static_cast<uint8_t*>(gMovieSdlSurface1->pixels);
    buffers.previous = static_cast<uint8_t*>(gMovieSdlSurface2->pixels);
    buffers.pitch = gMovieSdlSurface1->pitch;
    buffers.size = static_cast<size_t>(gMovieSdlSurface1->pitch) * gMovieSdlSurface1->h;
    buffers.widthBlocks = _mve_width_blocks;
    buffers.heightBlocks = _mve_height_blocks;
    buffers.bufferCount = _mve_buffer_count;
    // The block data follows 14 bytes of header. The map comes from the latest type-15 record,
    // which has to arrive before this one.
    size_t streamLength = length > 14 ? length - 14 : 0;
    mveDecodeBlocks(buffers, _mve_map.data(), _mve_map.size(), data + std::min<size_t>(length, 14), streamLength,
        x, y, w, h);
    SDL_UnlockSurface(gMovieSdlSurface2);
    SDL_UnlockSurface(gMovieSdlSurface1);
}

void paletteRecord(const uint8_t* data, size_t length)
{
    unsigned int first = field16(data, length, 0);
    unsigned int count = field16(data, length, 2);
    if (first >= 256) {
        return;
    }
    // Limited by the record's count, by the 256 entries of the table and by the bytes present:
    // first 250 with a count of 20 leaves 6.
    count = std::min<unsigned int>({ count, 256 - first, static_cast<unsigned int>(length > 4 ? (length - 4) / 3 : 0) });
    for (unsigned int i = 0; i < count * 3; i++) {
        _pal_tbl[first * 3 + i] = data[4 + i] & 0x3F;
    }
}

// Gradients: red over the rows and blue over the columns of the first block, green over the rows of
// the second; entries run row by row.
void gradientRecord(const uint8_t* data, size_t length)
{
    unsigned int first = field16(data, length, 0);
    unsigned int rows = field16(data, length, 2);
    unsigned int cols = field16(data, length, 4);
    unsigned int index = first;
    for (unsigned int r = 0; r < rows && index < 256; r++) {
        for (unsigned int c = 0; c < cols && index < 256; c++, index++) {
            // Runs from 0 in the first row to 63 in the last; a single row gets 0, which also
            // avoids dividing by zero. Blue below reaches only 39, five eighths of 63.
            _pal_tbl[index * 3] = static_cast<uint8_t>(rows > 1 ? r * 63 / (rows - 1) : 0);
            _pal_tbl[index * 3 + 1] = 0;
            _pal_tbl[index * 3 + 2] = static_cast<uint8_t>(cols > 1 ? c * 63 * 5 / 8 / (cols - 1) : 0);
        }
    }
    // The second block has its own start, so it may overwrite entries of the first.
    first = field16(data, length, 6);
    rows = field16(data, length, 8);
    cols = field16(data, length, 10);
    index = first;
    for (unsigned int r = 0; r < rows && index < 256; r++) {
        for (unsigned int c = 0; c < cols && index < 256; c++, index++) {
            _pal_tbl[index * 3] = 0;
            _pal_tbl[index * 3 + 1] = static_cast<uint8_t>(rows > 1 ? r * 63 / (rows - 1) : 0);
            _pal_tbl[index * 3 + 2] = 0;
        }
    }
}

// An empty range (also one clipped away entirely) is not sent.
void sendPalette(unsigned int first, unsigned int count)
{
    // The callback gets the whole table along with the range, not a pointer to the first changed
    // entry.
    if (gMovieLibPaletteProc != nullptr && !_mve_truecolor && count != 0) {
        gMovieLibPaletteProc(_pal_tbl, static_cast<int>(first), static_cast<int>(count));
    }
}

void showFrameRecord(const uint8_t* data, size_t length, int version)
{
    // Counts held, dropped and hidden frames as well as shown ones.
    _rm_FrameCount++;
    unsigned int first = field16(data, length, 0);
    unsigned int count = field16(data, length, 2);
    bool noShow = version >= 1 && field16(data, length, 4) != 0;
    if (first >= 256) {
        count = 0;
    }
    count = std::min(count, 256 - std::min(first, 256u));
    bool paletteAfter = count != 0 && !_rm_hold_frame && !_sf_PaletteFlag;
    // The range goes out before the frame from the real table in every case: the picture must not be
    // presented while its new colours are still black.
    sendPalette(first, count);
    if (_rm_hold_frame) {
        return;
    }
    // Only a frame without palette changes may be dropped. The decoded picture stays on the
    // surface, so later frames can still build on it.
    if (_sync_late && count == 0) {
        _sync_FrameDropped = true;
        _rm_FrameDropCount++;
        return;
    }
    // Brings the width to a multiple of 16 plus 12: 640 gives 628, then 624, then 636. In mode 3
    // the width is first stretched by 4/3, so 640 gives 853 and ends as 844.
    int w4 = ((_mveBW * 4 / _sf_WidthMode - 12) & ~15) + 12;
    int x;
    if (_rm_dx < 0) {
        // For true colour x counts bytes, two to a pixel, as _mveBW does.
        x = _mve_truecolor ? ((_sf_ScreenWidth - w4 / 2) / 2) * 2 : (_sf_ScreenWidth - w4) / 2;
    } else {
        x = _mve_truecolor ? _rm_dx * 2 : _rm_dx;
    }
    x &= ~3;
    int y = _rm_dy < 0 ? (_sf_ScreenHeight - _mveBH) / 2 : _rm_dy;
    if (!noShow && gMovieSdlSurface1 != nullptr) {
        if (_sf_WidthMode == 4) {
            _sf_ShowFrame(gMovieSdlSurface1, _mveBW, _mveBH, _mve_region[0], _mve_region[1], _mve_region[2],
                _mve_region[3], x, y);
        } else {
            // Mode 3 passes the stretched width from the left edge, in place of the decoded
            // region's own columns.
            _sf_ShowFrame(gMovieSdlSurface1, _mveBW, _mveBH, 0, _mve_region[1], w4, _mve_region[3], x, y);
        }
    }
    if (paletteAfter) {
        sendPalette(first, count);
    }
}

} // namespace

// The read buffer is freed through whatever procedure is set at that time, so change the pair only
// while none is held, as after _MVE_ReleaseMem. Null restores the default.
void movieLibSetMemoryProcs(MovieLibMallocFunc mallocProc, MovieLibFreeFunc freeProc)
{
    gMovieLibMallocProc = mallocProc != nullptr ? mallocProc : defaultMalloc;
    gMovieLibFreeProc = freeProc != nullptr ? freeProc : defaultFree;
}

void movieLibSetWaitBreakProc(MovieLibWaitBreakFunc proc)
{
    gMovieLibWaitBreakProc = proc;
}

void movieLibSetReadProc(MovieLibReadFunc proc)
{
    gMovieLibReadProc = proc;
}

void movieLibSetPaletteEntriesProc(MovieLibPaletteEntriesFunc proc)
{
    gMovieLibPaletteProc = proc;
}

void _MVE_sfCallbacks(MovieLibShowFrameFunc proc)
{
    _sf_ShowFrame = proc != nullptr ? proc : noShowFrame;
}

void _MVE_rmCallbacks(void*)
{
}

void _MVE_sfSVGA(int screenWidth, int screenHeight, int, int paletteFlag)
{
    _sf_ScreenWidth = screenWidth;
    _sf_ScreenHeight = screenHeight;
    _sf_PaletteFlag = paletteFlag != 0;
}

void movieLibSetWidthMode(int mode)
{
    // Anything but 3 becomes 4, so the division in showFrameRecord never meets 0.
    _sf_WidthMode = mode == 3 ? 3 : 4;
}

int movieLibSetVolume(int volume)
{
    // The value is kept even when there is no buffer and -1 is returned; the next audio setup
    // applies it.
    gMovieLibVolume = volume;
    if (gMveSoundBuffer == -1) {
        return -1;
    }
    return audioEngineSoundBufferSetVolume(gMveSoundBuffer, volume) ? 0 : -1;
}

void movieLibSetPan(int pan)
{
    gMovieLibPan = pan;
    if (gMveSoundBuffer != -1) {
        audioEngineSoundBufferSetPan(gMveSoundBuffer, pan);
    }
}

// Call this before _MVE_rmStepMovie. It checks the header and loads the first chunk, leaving the
// records to the first step. Callbacks must be set beforehand, since without a read procedure it
// fails with MVE_BAD_HEADER.
int _MVE_rmPrepMovie(void* handle, int dx, int dy, int track)
{
    _io_handle = handle;
    _rm_dx = dx;
    _rm_dy = dy;
    // Tracks outside 0 to 15 select none, which gives a silent movie and keeps the shift in range.
    _rm_track_bit = track >= 0 && track < 16 ? 1u << track : 0;
    // 26 bytes of file header and the 4-byte header of the first chunk, which readChunk then uses.
    if (!ensureBuffer(30, 100) || !readBytes(_io_mem_buf, 30)) {
        syncStop();
        return MVE_BAD_HEADER;
    }
    const uint8_t* h = _io_mem_buf;
    if (std::memcmp(h, kMveSignature, 20) != 0 || rd16(h + 20) != kMveHeaderSize || rd16(h + 22) != kMveVersion
        || rd16(h + 24) != kMveCheck) {
        syncStop();
        return MVE_BAD_HEADER;
    }
    std::memcpy(_io_next_hdr, h + 26, 4);
    if (!readChunk()) {
        syncStop();
        return MVE_READ_FAILED;
    }
    _rm_active = true;
    _rm_FrameCount = 0;
    _rm_FrameDropCount = 0;
    _sync_late = false;
    _sync_FrameDropped = false;
    _mve_map.clear();
    return 0;
}

// Runs records until a frame record has been handled, so one call is one frame and does its own
// waiting. Returns 0 after a frame, MVE_END_OF_MOVIE at the end record, or an error after stopping
// the movie.
int _MVE_rmStepMovie()
{
    if (!_rm_active) {
        return MVE_NOT_PREPARED;
    }
    _sync_wait_left = kMveMaxStepWait;
    for (;;) {
        if (_rm_chunk_len - _rm_len < 4) {
            // A chunk must end with an end record; running off it is damage.
            stopMovie();
            return MVE_READ_FAILED;
        }
        const uint8_t* rec = _rm_p + _rm_len;
        // A record starts with a 16-bit length that leaves out these 4 bytes, then its type and
        // its version.
        size_t length = rd16(rec);
        int type = rec[2];
        int version = rec[3];
        if (_rm_chunk_len - _rm_len - 4 < length) {
            stopMovie();
            return MVE_READ_FAILED;
        }
        const uint8_t* data = rec + 4;
        // Advanced before the record is handled: type 1 loads a new chunk and sets the offset to
        // 0, and adding afterwards would skip its first records.
        _rm_len += 4 + length;
        switch (type) {
        case 0:
            // Timer and sound are still active here; _MVE_rmEndMovie stops them.
            return MVE_END_OF_MOVIE;
        case 1:
            if (!readChunk()) {
                stopMovie();
                return MVE_READ_FAILED;
            }
            break;
        case 2:
            timerRecord(data, length);
            break;
        case 3:
            audioSetupRecord(data, length, version);
            break;
        case 4:
            audioStartRecord();
            break;
        case 5:
            videoSetupRecord(data, length, version);
            break;
        case 7:
            showFrameRecord(data, length, version);
            return 0;
        case 8:
        case 9:
            audioDataRecord(data, length, type == 9);
            break;
        case 11:
            gradientRecord(data, length);
            break;
        case 12:
            paletteRecord(data, length);
            break;
        case 14:
            _rm_hold_frame = true;
            break;
        case 15:
            // Copied, because the video record that uses it may come after the buffer has been
            // overwritten by another chunk.
            _mve_map.assign(data, data + length);
            break;
        case 17:
            videoRecord(data, length, version);
            break;
        // Unknown types are passed over by their length.
        default:
            break;
        }
    }
}

void _MVE_rmFrameCounts(int* frames, int* dropped)
{
    if (frames != nullptr) {
        *frames = _rm_FrameCount;
    }
    if (dropped != nullptr) {
        *dropped = _rm_FrameDropCount;
    }
}

void _MVE_rmEndMovie()
{
    if (_rm_active) {
        stopMovie();
    }
}

void movieLibAbort()
{
    // With the timer marked inactive, the stop below skips its wait for the last deadline.
    _sync_active = false;
    _MVE_rmEndMovie();
}

void _MVE_ReleaseMem()
{
    // Comes first, as it stops a running movie before the buffer its records lie in is freed.
    _MVE_rmEndMovie();
    if (_io_mem_buf != nullptr) {
        gMovieLibFreeProc(_io_mem_buf);
    }
    _io_mem_buf = nullptr;
    _io_buf_size = 0;
    freeSurfaces();
    // The flag describes the surfaces just freed: the next movie's palette goes out until it sets up its own.
    _mve_truecolor = false;
    _mve_region[0] = _mve_region[1] = _mve_region[2] = _mve_region[3] = 0;
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<uint8_t>().swap(_mve_map);
}

// -1 when the movie has no sound buffer. The movie keeps ownership and releases it at the next
// audio setup or when it stops.
int movieLibSoundBuffer()
{
    return gMveSoundBuffer;
}

// The live table itself, with components from 0 to 63; later palette records change it under the
// caller.
const unsigned char* movieLibPalette()
{
    return _pal_tbl;
}

} // namespace drovane
