// Feeds arbitrary bytes as a compressed sound file through both audio readers (length, reads, seeks) and
// through the mixer (memory and streamed sounds loaded, played and mixed), not only through the decoder.
// Each reader is followed by a decoding of the target's own (acm_reference.h): the open is refused exactly when
// the header is; the length is the header's sample count, cut to what a file of its size can hold, in bytes;
// every read gives the bytes the target decodes there, and every seek (from the start, the current position and
// the end) and tell the position it expects.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "audio_engine.h"
#include "int/audio.h"
#include "int/audiof.h"
#include "int/sound.h"
#include "plib/vxw/vxw95.h"
#include "support/fuzz_scratch.h"

#include "acm_reference.h"

using namespace drovane;

namespace {

std::string hostPath;
bool mixerUp = false;

bool compressed(char*)
{
    return true;
}

int noTimer(uint32_t, uint32_t (*)(uint32_t, void*), void*)
{
    return 1;
}

bool noRemove(int)
{
    return true;
}

bool set_up()
{
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    hostPath = test::fuzz_dir().join("sound/fuzz.acm");
    if (!test::fuzz_db_open()) {
        return false;
    }
    initAudio(compressed);
    initAudiof(compressed);
    soundSetTimerFuncs(noTimer, noRemove);
    mixerUp = soundInit(0, 4, 0, 4096, 22050) == 0;
    if (mixerUp) {
        VXW95_isActive = true;
        soundSetDefaultFileIO(audioOpen, audioCloseFile, audioRead, audioWrite, audioSeek, audioTell, audioFileSize);
    }
    return true;
}

[[noreturn]] void fail(const char* reader, const char* what)
{
    std::fprintf(stderr, "audio_stream: %s: %s differs\n", reader, what);
    std::abort();
}

// What a reader must do with the file: its own decoder over the bytes, restarted as the reader restarts its
// own, and the position and length it must report.
struct Expected {
    const uint8_t* data;
    size_t size;
    std::unique_ptr<acm_ref::Decoder> decoder;
    long length = 0;
    long position = 0;

    Expected(const uint8_t* d, size_t n) : data(d), size(n) { restart(); }

    void restart()
    {
        decoder = std::make_unique<acm_ref::Decoder>(data, size);
        const acm_ref::Header& h = decoder->header();
        // A header claiming more samples than the file can hold is cut to that: every block holds at least its
        // scale and a coding a column, and one block more may come from the padding past the end.
        long long columns = 1LL << h.levels;
        long long bits = (size > 14 ? static_cast<long long>(size) - 14 : 0) * 8;
        long long most = (bits / (20 + 5 * columns) + 1) * h.rows * columns;
        length = static_cast<long>(std::min<long long>(h.total, most) * 2);
        position = 0;
    }

    std::vector<uint8_t> read(unsigned int count)
    {
        long room = std::max(0L, length - position);
        std::vector<uint8_t> got = decoder->read(std::min<unsigned long>(count, static_cast<unsigned long>(room)));
        position += static_cast<long>(got.size());
        return got;
    }

    void discard(long count, long piece)
    {
        while (count > 0) {
            long want = std::min(count, piece);
            long got = static_cast<long>(read(static_cast<unsigned int>(want)).size());
            if (got <= 0 || got < want) {
                return;
            }
            count -= got;
        }
    }

    long seek(long offset, int whence)
    {
        long target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? position + offset : length + offset;
        target = std::clamp(target, 0L, length);
        if (target < position) {
            restart();
            if (target == 0) {
                return 0;
            }
            discard(target, 4096);
        } else if (target > position) {
            discard(target - position, 1024);
        }
        return position;
    }
};

// Length, uneven reads, seeks back and forth, past either end, relative and from the end, each compared with the
// expected.
void exercise(int (*open)(const char*, int), int (*close)(int), int (*read)(int, void*, unsigned int),
    long (*seek)(int, long, int), long (*tell)(int), long (*length)(int), const char* name, const uint8_t* data,
    size_t dataSize, const char* reader)
{
    Expected expected(data, dataSize);
    int handle = open(name, 0x200);
    if ((handle != -1) != expected.decoder->header().ok) {
        fail(reader, "refusal");
    }
    if (handle == -1) {
        return;
    }
    long size = length(handle);
    if (size != expected.length) {
        fail(reader, "length");
    }
    static uint8_t buffer[6000];
    auto compareRead = [&](unsigned int count) {
        int got = read(handle, buffer, count);
        std::vector<uint8_t> want = expected.read(count);
        if (got != static_cast<int>(want.size()) || (got > 0 && std::memcmp(buffer, want.data(), want.size()) != 0)) {
            fail(reader, "read");
        }
        return got;
    };
    auto compareSeek = [&](long offset, int whence) {
        if (seek(handle, offset, whence) != expected.seek(offset, whence)) {
            fail(reader, "seek");
        }
    };
    unsigned int piece = 7;
    long total = 0;
    for (int i = 0; i < 64 && total < (1L << 20); i++) {
        int got = compareRead(piece);
        if (got <= 0) {
            break;
        }
        total += got;
        piece = piece * 5 % sizeof(buffer) + 1;
    }
    compareSeek(0, SEEK_SET);
    compareRead(100);
    compareSeek(size / 2, SEEK_SET);
    compareRead(100);
    compareSeek(-10, SEEK_CUR);
    compareSeek(size + 1000, SEEK_SET);
    compareRead(100);
    // From the end: a point in the last third, the last sample, past the end, the end itself and past the start;
    // in this order only the first seek decodes from the start again.
    compareSeek(-(size / 3) - 1, SEEK_END);
    compareRead(100);
    compareSeek(-2, SEEK_END);
    compareRead(100);
    compareSeek(1000, SEEK_END);
    compareRead(100);
    compareSeek(0, SEEK_END);
    compareRead(100);
    compareSeek(-size - 1000, SEEK_END);
    compareRead(100);
    if (tell(handle) != expected.position) {
        fail(reader, "tell");
    }
    close(handle);
}

void mix(int type)
{
    Sound* sound = soundAllocate(type, SOUND_16BIT);
    if (sound == nullptr) {
        return;
    }
    if (soundLoad(sound, "sound\\fuzz.acm") == 0) {
        soundLength(sound);
        soundLoop(sound, 2);
        soundPlay(sound);
        static uint8_t out[4096];
        for (int i = 0; i < 8; i++) {
            audioEngineMix(out, sizeof(out));
            soundUpdate();
        }
        soundSetPosition(sound, 1000);
        audioEngineMix(out, sizeof(out));
        soundStop(sound);
    }
    soundDelete(sound);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = set_up();
    if (!ready) {
        return 0;
    }
    if (!test::fuzz_write_input("sound/fuzz.acm", data, size)) {
        return 0;
    }

    exercise(audioOpen, audioCloseFile, audioRead, audioSeek, audioTell, audioFileSize, "sound\\fuzz.acm", data, size,
        "audio");
    exercise(audiofOpen, audiofCloseFile, audiofRead, audiofSeek, audiofTell, audiofFileSize, hostPath.c_str(), data,
        size, "audiof");
    // A header may claim millions of samples of padding: keep the mixer's share of each input bounded.
    int handle = audioOpen("sound\\fuzz.acm", 0x200);
    long decoded = handle != -1 ? audioFileSize(handle) : -1;
    if (handle != -1) {
        audioCloseFile(handle);
    }
    if (mixerUp && decoded >= 0 && decoded <= (1L << 20)) {
        mix(SOUND_TYPE_MEMORY);
        mix(SOUND_TYPE_STREAMING);
    }
    return 0;
}
