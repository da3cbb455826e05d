// Feeds arbitrary bytes as a compressed sound file through both audio readers (length, reads, seeks) and
// through the mixer (memory and streamed sounds loaded, played and mixed), not only through the decoder.
#include <cstdint>
#include <string>

#include <SDL.h>

#include "audio_engine.h"
#include "int/audio.h"
#include "int/audiof.h"
#include "int/sound.h"
#include "plib/vxw/vxw95.h"
#include "support/fuzz_scratch.h"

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

// Length, uneven reads, seeks back and forth, past the end and relative.
void exercise(int (*open)(const char*, int), int (*close)(int), int (*read)(int, void*, unsigned int),
    long (*seek)(int, long, int), long (*tell)(int), long (*length)(int), const char* name)
{
    int handle = open(name, 0x200);
    if (handle == -1) {
        return;
    }
    long size = length(handle);
    static uint8_t buffer[6000];
    unsigned int piece = 7;
    long total = 0;
    for (int i = 0; i < 64 && total < (1L << 20); i++) {
        int got = read(handle, buffer, piece);
        if (got <= 0) {
            break;
        }
        total += got;
        piece = piece * 5 % sizeof(buffer) + 1;
    }
    seek(handle, 0, SEEK_SET);
    read(handle, buffer, 100);
    seek(handle, size / 2, SEEK_SET);
    read(handle, buffer, 100);
    seek(handle, -10, SEEK_CUR);
    seek(handle, size + 1000, SEEK_SET);
    read(handle, buffer, 100);
    tell(handle);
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

    exercise(audioOpen, audioCloseFile, audioRead, audioSeek, audioTell, audioFileSize, "sound\\fuzz.acm");
    exercise(audiofOpen, audiofCloseFile, audiofRead, audiofSeek, audiofTell, audiofFileSize, hostPath.c_str());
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
