// Game sound layer: start-up from the sound settings, the four volumes, music and speech.
#include "game/sound/gsound.h"

#include "compat.h"
#include "game/base/config.h"
#include "game/base/game_config.h"
#include "game/sound/gsound_local.h"
#include "game/sound/sfxcache.h"
#include "int/audio.h"
#include "int/audiof.h"
#include "int/movie.h"
#include "int/sound.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/input.h"
#include "plib/vxw/memory.h"
#include "pointer_registry.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace drovane {

// Starts the sound library from the game settings and runs one current music track and one current
// speech, each held in a tag pointer. A play call passes the initialized and enabled gates,
// allocates a sound, gives it file routines for compressed data, loads it and starts it; the
// library's end callback clears the tag. gsound_bkg_proc drives the library between gsound_init
// and gsound_exit. The last music request is remembered, so music can resume when it is switched
// on again, by the player's setting or by a volume leaving zero.
bool gsound_initialized = false;
bool gsound_debug = false;
bool gsound_sfx_enabled = false;
// The settable volumes for effects, music and speech run from 0 to 32767.
int sndfx_volume = 32767;
int gsound_active_effect_counter = 0;

namespace {

constexpr int kNameSize = 288;
// Upper limit for directory, name and the four characters of ".ACM" together.
constexpr int kPathMax = 260;
constexpr int kReadLimit = 0x40000;
constexpr int kFadeMs = 2000;

bool gsound_background_enabled = false;
bool gsound_speech_enabled = false;
int master_volume = 32767;
int background_volume = 32767;
int speech_volume = 32767;
char sound_music_path1[kNameSize] = "sound\\music\\";
char sound_music_path2[kNameSize] = "sound\\music\\";
// The current track, or null. A track that is fading out after a stop is no longer held here.
Sound* gsound_background_tag = nullptr;
Sound* gsound_speech_tag = nullptr;
// Nonzero makes music starts and stops fade over kFadeMs.
int gsound_background_fade = 0;
// Set to 1 when a zero volume switched the music off; a later volume change may then switch it on
// again.
int gsound_background_df_vol = 0;
// The last music asked for, kept even when the request was refused because music is off. Empty
// means there is nothing to restart.
char background_fname_requested[kNameSize];
int background_storage_requested = -1;
int background_loop_requested = -1;
// Bare name of the music file copied into the first directory, or empty when there is no copy to
// delete.
char background_fname_copied[kNameSize];
GSoundCallback gsound_background_callback_fp = nullptr;
GSoundCallback gsound_speech_callback_fp = nullptr;

// Scales the music setting for the mixer, cutting the fraction: 32767 becomes 30800.
int music_mixer_volume(int volume)
{
    return static_cast<int>(volume * 0.94);
}

// The user data is the sound itself: a track fading out after a new one started ends later, and must
// neither orphan the new track nor report it ended.
void gsound_internal_background_callback(void* userData, int reason)
{
    if (reason == SOUND_CALLBACK_ENDED && userData == gsound_background_tag) {
        // Cleared before the outside callback runs, so that callback can start the next track
        // without its new tag being wiped afterwards.
        gsound_background_tag = nullptr;
        if (gsound_background_callback_fp != nullptr) {
            gsound_background_callback_fp(userData, reason);
        }
    }
}

// Speech sounds are registered with null user data, so the outside callback gets null here, where
// the music one gets its sound.
void gsound_internal_speech_callback(void* userData, int reason)
{
    if (reason == SOUND_CALLBACK_ENDED) {
        gsound_speech_tag = nullptr;
        if (gsound_speech_callback_fp != nullptr) {
            gsound_speech_callback_fp(userData, reason);
        }
    }
}

// Stops the music, fading it out when fading is on; the pointer goes at once (the fade ends it).
int gsound_background_stop_sound()
{
    int rc = 0;
    if (gsound_background_tag != nullptr) {
        // Deleting is the fallback for both cases: fading is off, or the fade could not be
        // started. Once a fade runs, nothing is deleted here and rc stays 0.
        if (gsound_background_fade == 0 || soundFade(gsound_background_tag, kFadeMs, 0) != SOUND_NO_ERROR) {
            rc = soundDelete(gsound_background_tag);
        }
        gsound_background_tag = nullptr;
    }
    return rc;
}

// Music off because a volume went to zero.
void gsound_background_zero_volume_off()
{
    gsound_background_stop_sound();
    movieSetVolume(0);
    gsound_background_enabled = false;
    // Tells this switch-off from gsound_background_disable. The stored request is kept, so
    // gsound_background_switch_on can play it again.
    gsound_background_df_vol = 1;
}

// Tests by opening on the host file system, not in the game database, so a file that exists but
// cannot be opened counts as absent.
bool gsound_host_file_opens(const char* path)
{
    FILE* f = compat_fopen(path, "rb");
    if (f == nullptr) {
        return false;
    }
    std::fclose(f);
    return true;
}

int gsound_get_music_path(char* path, const char* key)
{
    char* value = nullptr;
    // Without the key, path keeps the default it held on entry.
    if (config_get_string(&game_config, "sound", key, &value)) {
        std::snprintf(path, kNameSize, "%s", value);
    }
    size_t len = std::strlen(path);
    // File names are appended directly, so the directory must end in a separator: "music" with the
    // track "a" would otherwise give "musica.ACM". The corrected value is also stored in the
    // settings.
    if (len == 0 || (path[len - 1] != '\\' && path[len - 1] != '/')) {
        std::string with = std::string(path) + "\\";
        if (!config_set_string(&game_config, "sound", key, with.c_str())) {
            gsound_debug_printf("Out of memory in gsound_get_music_path.\n");
            return -1;
        }
        if (!config_get_string(&game_config, "sound", key, &value)) {
            gsound_debug_printf("config_get_string failed in gsound_music_path.\n");
            return -1;
        }
        std::snprintf(path, kNameSize, "%s", value);
    }
    return 0;
}

// Copies the second directory's music file into the first; false on any failure.
bool gsound_background_find_with_copy(const char* name, std::string* out)
{
    // At most one copied track is tracked at a time, so the earlier copy goes before a new one is
    // made.
    if (background_fname_copied[0] != '\0') {
        gsound_background_remove_last_copy();
    }
    std::string src = std::string(sound_music_path2) + name + ".ACM";
    std::string dst = std::string(sound_music_path1) + name + ".ACM";
    FILE* in = compat_fopen(src.c_str(), "rb");
    if (in == nullptr) {
        gsound_debug_printf("Unable to find music file %s to copy down.\n", name);
        return false;
    }
    FILE* outFile = compat_fopen(dst.c_str(), "wb");
    if (outFile == nullptr) {
        gsound_debug_printf("Unable to open music file %s for copying to.", name);
        std::fclose(in);
        return false;
    }
    void* buffer = mem_malloc(8192);
    if (buffer == nullptr) {
        gsound_debug_printf("Out of memory in gsound_background_find_with_copy.\n");
        std::fclose(in);
        std::fclose(outFile);
        return false;
    }
    bool ok = true;
    for (;;) {
        size_t n = std::fread(buffer, 1, 8192, in);
        if (n == 0) {
            break;
        }
        if (std::fwrite(buffer, 1, n, outFile) != n) {
            gsound_debug_printf("Background sound file copy failed on write -- ");
            gsound_debug_printf("likely out of disc space.\n");
            ok = false;
            break;
        }
    }
    mem_free(buffer);
    std::fclose(in);
    // Buffered data may be written only at the close, so a full disc can show up here first.
    if (std::fclose(outFile) != 0) {
        ok = false;
    }
    if (!ok) {
        return false;
    }
    // Recorded only after a complete copy; gsound_background_remove_last_copy uses the name to
    // find the file to delete.
    std::snprintf(background_fname_copied, sizeof(background_fname_copied), "%s", name);
    *out = dst;
    return true;
}

bool gsound_background_find(const char* name, int storage, std::string* out)
{
    std::string first = std::string(sound_music_path1) + name + ".ACM";
    // A track held in memory may be read from either directory. Any other storage plays from the
    // first directory only, so a track found just in the second is copied down before it is used.
    // A track copied earlier is then found by the first test and not copied again.
    if (storage == GSOUND_MEMORY) {
        gsound_debug_printf(" finding background sound ");
        if (gsound_host_file_opens(first.c_str())) {
            *out = first;
            return true;
        }
        gsound_debug_printf("in 2nd path ");
        std::string second = std::string(sound_music_path2) + name + ".ACM";
        if (gsound_host_file_opens(second.c_str())) {
            *out = second;
            return true;
        }
        gsound_debug_printf("-- find failed ");
        return false;
    }
    if (gsound_host_file_opens(first.c_str())) {
        *out = first;
        return true;
    }
    gsound_debug_printf("by copy ");
    return gsound_background_find_with_copy(name, out);
}

// The music restart of enabling: on, with the movie volume, and the last request again.
void gsound_background_switch_on()
{
    movieSetVolume(music_mixer_volume(background_volume));
    // Must be set before the restart, as gsound_background_play refuses while music is disabled.
    gsound_background_enabled = true;
    gsound_background_restart_last(GSOUND_LOAD_THEN_LIMIT);
}

// Shared failure exit of the music calls: frees the sound and clears the tag, so no later call
// reaches a deleted sound. The -1 is for the caller to hand on.
int gsound_fail_background(Sound* sound)
{
    soundDelete(sound);
    gsound_background_tag = nullptr;
    return -1;
}

// The same failure exit for speech.
int gsound_fail_speech(Sound* sound)
{
    soundDelete(sound);
    gsound_speech_tag = nullptr;
    return -1;
}

// An unknown storage value sets neither storage bit. Play-once sounds also get the fire-and-forget
// bit.
int gsound_type_of(int storage, int loop)
{
    int type = storage == GSOUND_MEMORY ? SOUND_TYPE_MEMORY : storage == GSOUND_STREAMED ? SOUND_TYPE_STREAMING : 0;
    if (loop == GSOUND_PLAY_ONCE) {
        type |= SOUND_TYPE_FIRE_AND_FORGET;
    }
    return type;
}

// Load and read limit by play mode; false when the load fails.
bool gsound_load_with_limit(Sound* sound, const char* path, int playMode)
{
    // This mode sets the read limit before loading, the other modes after it. A failed limit is
    // only logged; a failed load is what ends the attempt.
    if (playMode == GSOUND_LIMIT_THEN_LOAD) {
        if (soundSetReadLimit(sound, kReadLimit) != SOUND_NO_ERROR) {
            gsound_debug_printf("unable to set read limit ");
        }
    }
    if (soundLoad(sound, path) != SOUND_NO_ERROR) {
        gsound_debug_printf("failed on call to soundLoad.\n");
        return false;
    }
    if (playMode != GSOUND_LIMIT_THEN_LOAD) {
        if (soundSetReadLimit(sound, kReadLimit) != SOUND_NO_ERROR) {
            gsound_debug_printf("unable to set read limit ");
        }
    }
    return true;
}

int gsound_background_start()
{
    int rc;
    // With fading on, the track begins at volume 1 and climbs to the scaled music volume in 2000
    // ms, and the fade call takes the place of soundPlay. Callers compare the result with
    // SOUND_NO_ERROR.
    if (gsound_background_fade != 0) {
        soundVolume(gsound_background_tag, 1);
        rc = soundFade(gsound_background_tag, kFadeMs, music_mixer_volume(background_volume));
    } else {
        soundVolume(gsound_background_tag, music_mixer_volume(background_volume));
        rc = soundPlay(gsound_background_tag);
    }
    return rc;
}

} // namespace

void gsound_debug_printf(const char* format, ...)
{
    if (!gsound_debug) {
        return;
    }
    // Messages longer than 511 characters are cut.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Passed as an argument, not as the format, so a percent sign in a file name is not read as a
    // conversion.
    debug_printf("%s", text);
}

int gsound_init()
{
    if (gsound_initialized) {
        gsound_debug_printf("Trying to initialize gsound twice.\n");
        return -1;
    }
    bool initialize = false;
    configGetBool(&game_config, "sound", "initialize", &initialize);
    // Sound turned off in the settings, or a missing key, counts as success. gsound_initialized
    // stays false, and the play calls and volume setters then refuse or do nothing.
    if (!initialize) {
        return 0;
    }
    bool debug = false;
    configGetBool(&game_config, "sound", "debug", &debug);
    gsound_debug = debug;
    gsound_debug_printf("Initializing sound system...");

    if (gsound_get_music_path(sound_music_path1, "music_path1") != 0
        || gsound_get_music_path(sound_music_path2, "music_path2") != 0) {
        return -1;
    }
    // Leaves room for a name of at least nine characters: 247 + 9 + 4 for ".ACM" is 260, the limit
    // gsound_background_play checks.
    if (std::strlen(sound_music_path1) > 247 || std::strlen(sound_music_path2) > 247) {
        gsound_debug_printf("Music paths way too long.\n");
        return -1;
    }

    // Registered before soundInit, so the library has the game's allocator from the start.
    soundRegisterAlloc(mem_malloc, mem_realloc, mem_free);
    if (soundInit(-1, 24, 0x8000, 0x8000, 22050) != SOUND_NO_ERROR) {
        gsound_debug_printf("failed!\n");
        return -1;
    }
    gsound_debug_printf("success.\n");

    initAudiof(gsound_compressed_query);
    initAudio(gsound_compressed_query);

    int cacheSize = 0;
    config_get_value(&game_config, "sound", "cache_size", &cacheSize);
    // The setting is in K. The largest value accepted, 262143, becomes 268434432 bytes after the
    // shift below, which still fits an int.
    if (cacheSize > 0x3FFFF) {
        debug_printf("\n!!! Config file needs adustment.  Please remove the ");
        debug_printf("cache_size line and run drovane again.  This will reset ");
        debug_printf("cache_size to the new default, which is expressed in K.\n");
        audioClose();
        audiofClose();
        soundClose();
        return -1;
    }
    // A failed effects cache is logged and start-up goes on; music and speech do not depend on it.
    if (sfxc_init(cacheSize << 10, "sound\\sfx\\") != 0) {
        gsound_debug_printf("Unable to initialize sound effects cache.\n");
    }

    // The default routines read through the game database. Music and speech replace them for their
    // own sounds with soundSetFileIO. On failure, what was started above is closed again.
    if (soundSetDefaultFileIO(gsound_open, gsound_close, gsound_read, gsound_write, gsound_seek, gsound_tell,
            gsound_filesize)
        != SOUND_NO_ERROR) {
        gsound_debug_printf("Failure setting sound I/O calls.\n");
        sfxc_exit();
        audioClose();
        audiofClose();
        soundClose();
        return -1;
    }

    add_bk_process(gsound_bkg_proc);
    // Raised before the settings below are applied, because the enable calls and the volume
    // setters do nothing while it is false.
    gsound_initialized = true;

    bool sounds = false;
    configGetBool(&game_config, "sound", "sounds", &sounds);
    gsound_debug_printf("Sounds are ");
    if (sounds) {
        gsound_sfx_enable();
    } else {
        gsound_debug_printf(" not ");
    }
    gsound_debug_printf("on.\n");

    bool music = false;
    configGetBool(&game_config, "sound", "music", &music);
    if (music && !gsound_background_enabled) {
        gsound_background_enable();
    }
    bool speech = false;
    configGetBool(&game_config, "sound", "speech", &speech);
    if (speech) {
        gsound_speech_enable();
    }

    // A key missing from the settings leaves the current volume in place. A zero master or music
    // volume switches off the music enabled above, but marks it so that a later raise can bring it
    // back.
    config_get_value(&game_config, "sound", "master_volume", &master_volume);
    gsound_set_master_volume(master_volume);
    config_get_value(&game_config, "sound", "music_volume", &background_volume);
    gsound_background_volume_set(background_volume);
    config_get_value(&game_config, "sound", "sndfx_volume", &sndfx_volume);
    if (sndfx_volume < 0 || sndfx_volume > 32767) {
        gsound_debug_printf("Error setting sfx volume.\n");
    }
    config_get_value(&game_config, "sound", "speech_volume", &speech_volume);
    gsound_speech_volume_set(speech_volume);

    gsound_background_fade = 0;
    background_fname_requested[0] = '\0';
    return 0;
}

// Runs as a background process from gsound_init until gsound_exit, and is where the library gets
// its regular update.
void gsound_bkg_proc()
{
    soundUpdate();
}

// Drops the sounds but keeps the library running and the speech and effects switches as they are.
void gsound_reset()
{
    if (!gsound_initialized) {
        return;
    }
    gsound_debug_printf("Resetting sound system...");
    if (gsound_speech_enabled && gsound_speech_tag != nullptr) {
        soundDelete(gsound_speech_tag);
        gsound_speech_tag = nullptr;
    }
    // Music that a zero volume had switched off becomes enabled again, so later requests are
    // accepted. The track this restarts is stopped just below.
    if (gsound_background_df_vol && !gsound_background_enabled) {
        gsound_background_switch_on();
    }
    if (gsound_background_enabled) {
        gsound_background_stop_sound();
    }
    // Cleared after the stop, which still follows the old fade setting.
    gsound_background_fade = 0;
    soundFlushAllSounds();
    sfxc_flush();
    gsound_active_effect_counter = 0;
    gsound_debug_printf("done.\n");
}

int gsound_exit()
{
    if (!gsound_initialized) {
        return -1;
    }
    // Removed first, so that no background pass can update the library once it is closed.
    remove_bk_process(gsound_bkg_proc);
    if (gsound_speech_enabled && gsound_speech_tag != nullptr) {
        soundDelete(gsound_speech_tag);
        gsound_speech_tag = nullptr;
    }
    if (gsound_background_enabled) {
        gsound_background_stop_sound();
    }
    // The copied music file does not outlive the sound system.
    gsound_background_remove_last_copy();
    soundClose();
    sfxc_exit();
    audiofClose();
    audioClose();
    gsound_background_tag = nullptr;
    gsound_speech_tag = nullptr;
    gsound_background_enabled = false;
    gsound_speech_enabled = false;
    gsound_sfx_enabled = false;
    gsound_background_df_vol = 0;
    gsound_active_effect_counter = 0;
    gsound_initialized = false;
    return 0;
}

int gsound_open(const char* name, int flags)
{
    // These routines only read, so a request carrying this flag bit is refused.
    if ((flags & 0x02) != 0) {
        return -1;
    }
    DB_FILE* stream = db_fopen(name, "rb");
    if (stream == nullptr) {
        return -1;
    }
    // The library works with int handles, so the stream pointer is exchanged for an int here and
    // turned back by intToPtr in the routines below. A handle of -1 means no file.
    return ptrToInt(stream);
}

int gsound_close(int handle)
{
    if (handle == -1) {
        return -1;
    }
    // The handle must not be used after this. Only the close passes true to intToPtr.
    return db_fclose(static_cast<DB_FILE*>(intToPtr(handle, true)));
}

int gsound_read(int handle, void* buffer, unsigned int size)
{
    if (handle == -1) {
        return -1;
    }
    // With an item size of 1 the result is the number of bytes read.
    return static_cast<int>(db_fread(buffer, 1, size, static_cast<DB_FILE*>(intToPtr(handle))));
}

int gsound_write(int /*handle*/, const void* /*buffer*/, unsigned int /*size*/)
{
    return -1;
}

long gsound_seek(int handle, long offset, int whence)
{
    if (handle == -1) {
        return -1;
    }
    DB_FILE* stream = static_cast<DB_FILE*>(intToPtr(handle));
    if (db_fseek(stream, offset, whence) != 0) {
        return -1;
    }
    // Answers the new position, not the zero of a successful db_fseek.
    return db_ftell(stream);
}

long gsound_tell(int handle)
{
    if (handle == -1) {
        return -1;
    }
    return db_ftell(static_cast<DB_FILE*>(intToPtr(handle)));
}

long gsound_filesize(int handle)
{
    if (handle == -1) {
        return -1;
    }
    return db_filelength(static_cast<DB_FILE*>(intToPtr(handle)));
}

// Serves as the tell routine of music and speech sounds, and reports no position for them.
long gsound_compressed_tell(int /*handle*/)
{
    return -1;
}

// Handed to both audio layers at start-up; it answers yes for every name, so all their files are
// taken as compressed.
bool gsound_compressed_query(char* /*name*/)
{
    return true;
}

int gsound_get_master_volume()
{
    return master_volume;
}

int gsound_set_master_volume(int volume)
{
    if (!gsound_initialized) {
        return -1;
    }
    // Music switched off by a zero volume returns only when both volumes are above zero. Say
    // master went to 0 with music at 10000: setting master to 20000 switches music on and plays
    // the last request again. With music at 0 it stays off.
    if (gsound_background_df_vol && volume != 0 && background_volume != 0) {
        if (!gsound_background_enabled) {
            gsound_background_switch_on();
        }
        gsound_background_df_vol = 0;
    }
    if (soundSetMasterVolume(volume) != SOUND_NO_ERROR) {
        gsound_debug_printf("Error setting master sound volume.\n");
        return -1;
    }
    // Stored only once the library has accepted it, so the getter answers the last volume that
    // took effect.
    master_volume = volume;
    // At zero the music is stopped altogether, not played silently.
    if (gsound_background_enabled && volume == 0) {
        gsound_background_zero_volume_off();
    }
    return 0;
}

// Only stores the value; sounds already playing are not touched here.
int gsound_set_sfx_volume(int volume)
{
    if (!gsound_initialized || volume < 0 || volume > 32767) {
        gsound_debug_printf("Error setting sfx volume.\n");
        return -1;
    }
    sndfx_volume = volume;
    return 0;
}

int gsound_get_sfx_volume()
{
    return sndfx_volume;
}

void gsound_background_volume_set(int volume)
{
    if (!gsound_initialized) {
        return;
    }
    if (volume < 0 || volume > 32767) {
        gsound_debug_printf("Requested background volume out of range.\n");
        return;
    }
    // Stored before the enabled test, so a volume set while music is off is kept for later.
    // gsound_background_switch_on below also reads it.
    background_volume = volume;
    // After a zero-volume switch-off, music is switched on whatever the new volume is. If this
    // volume or the master is still zero, the test at the end switches it off again and sets the
    // mark anew.
    if (gsound_background_df_vol) {
        if (!gsound_background_enabled) {
            gsound_background_switch_on();
        }
        gsound_background_df_vol = 0;
    } else if (!gsound_background_enabled) {
        return;
    }
    movieSetVolume(music_mixer_volume(volume));
    if (gsound_background_tag != nullptr) {
        soundVolume(gsound_background_tag, music_mixer_volume(volume));
    }
    if (volume == 0 || master_volume == 0) {
        gsound_background_zero_volume_off();
    }
}

int gsound_background_volume_get()
{
    return background_volume;
}

// Returns the old volume so a caller can put it back later. An out-of-range value changes nothing,
// yet the current volume is still returned.
int gsound_background_volume_get_set(int volume)
{
    int previous = background_volume;
    gsound_background_volume_set(volume);
    return previous;
}

void gsound_speech_volume_set(int volume)
{
    if (!gsound_initialized) {
        return;
    }
    if (volume < 0 || volume > 32767) {
        gsound_debug_printf("Requested speech volume out of range.\n");
        return;
    }
    // Kept even with no speech playing, for the next one. Unlike music, a zero speech volume does
    // not switch speech off.
    speech_volume = volume;
    if (gsound_speech_enabled && gsound_speech_tag != nullptr) {
        soundVolume(gsound_speech_tag, gsound_speech_mixer_volume(volume));
    }
}

int gsound_speech_volume_get()
{
    return speech_volume;
}

// Scales the speech setting for the mixer, lower than music: 32767 becomes 22609.
int gsound_speech_mixer_volume(int volume)
{
    return static_cast<int>(volume * 0.69);
}

int gsound_speech_volume_get_set(int volume)
{
    int previous = speech_volume;
    gsound_speech_volume_set(volume);
    return previous;
}

int gsound_background_play(const char* name, int playMode, int storage, int loop)
{
    if (name == nullptr) {
        return -1;
    }
    // Remembered before the checks. A request made while music is disabled returns -1, but starts
    // when music is enabled.
    std::snprintf(background_fname_requested, sizeof(background_fname_requested), "%s", name);
    background_storage_requested = storage;
    background_loop_requested = loop;

    if (!gsound_initialized || !gsound_background_enabled) {
        return -1;
    }
    gsound_debug_printf("Loading background sound file %s%s...", name, ".acm");
    // The old track stops before the new name is checked, so a request that fails from here on
    // leaves no music.
    gsound_background_stop_sound();

    // Music names come from maps and scripts: keep them inside the music directories.
    if (!db_name_is_safe(name)) {
        gsound_debug_printf("'failed because the file could not be found.\n");
        return -1;
    }

    int type = gsound_type_of(storage, loop);
    // Looping adds the bit 0x20: 0x0A becomes 0x2A.
    int format = loop == GSOUND_LOOP ? 0x2A : 0x0A;
    gsound_background_tag = soundAllocate(type, format);
    if (gsound_background_tag == nullptr) {
        gsound_debug_printf("failed because sound could not be allocated.\n");
        return -1;
    }
    // Kept apart from the tag, which the end callback may clear, so the failure exits still have
    // the sound to delete.
    Sound* sound = gsound_background_tag;
    if (soundSetFileIO(sound, audiofOpen, audiofCloseFile, audiofRead, nullptr, audiofSeek, gsound_compressed_tell,
            audiofFileSize)
        != SOUND_NO_ERROR) {
        gsound_debug_printf("failed because file IO could not be set for compression.\n");
        return gsound_fail_background(sound);
    }
    if (soundSetChannel(sound, 3) != SOUND_NO_ERROR) {
        gsound_debug_printf("failed because the channel could not be set.\n");
        return gsound_fail_background(sound);
    }

    size_t nameLen = std::strlen(name);
    // Both directories are checked because the search below may use either one; the 4 is for
    // ".ACM".
    if (std::strlen(sound_music_path1) + nameLen + 4 > kPathMax
        || std::strlen(sound_music_path2) + nameLen + 4 > kPathMax) {
        gsound_debug_printf("Full background path too long.\n");
        return gsound_fail_background(sound);
    }
    std::string path;
    if (!gsound_background_find(name, storage, &path)) {
        gsound_debug_printf("'failed because the file could not be found.\n");
        return gsound_fail_background(sound);
    }

    if (loop == GSOUND_LOOP && soundLoop(sound, 0xFFFF) != SOUND_NO_ERROR) {
        gsound_debug_printf("failed because looping could not be set.\n");
        return gsound_fail_background(sound);
    }
    // Not fatal: the track can still play, but its end would then not be reported.
    if (soundSetCallback(sound, gsound_internal_background_callback, sound) != SOUND_NO_ERROR) {
        gsound_debug_printf("soundSetCallback failed for background sound\n");
    }
    if (!gsound_load_with_limit(sound, path.c_str(), playMode)) {
        return gsound_fail_background(sound);
    }
    // The loaded track waits in the tag, without its volume set, for
    // gsound_background_play_preloaded.
    if (playMode == GSOUND_PRELOAD) {
        return 0;
    }
    if (gsound_background_start() != SOUND_NO_ERROR) {
        gsound_debug_printf("Unable to play background sound.\n");
        gsound_debug_printf("failed starting to play.\n");
        return gsound_fail_background(sound);
    }
    gsound_debug_printf("succeeded.\n");
    return 0;
}

// Streamed and looping, so the track plays from the first directory and may be copied there first.
int gsound_background_play_level_music(const char* name, int playMode)
{
    return gsound_background_play(name, playMode, GSOUND_STREAMED, GSOUND_LOOP);
}

int gsound_background_play_preloaded()
{
    if (!gsound_initialized || !gsound_background_enabled || gsound_background_tag == nullptr) {
        return -1;
    }
    // Accepts only a track that has not been started: one that is playing, paused or finished
    // gives -1.
    if (soundPlaying(gsound_background_tag) || soundPaused(gsound_background_tag)
        || soundDone(gsound_background_tag)) {
        return -1;
    }
    gsound_debug_printf(" playing ");
    if (gsound_background_start() != SOUND_NO_ERROR) {
        gsound_debug_printf("Unable to play background sound.\n");
        return gsound_fail_background(gsound_background_tag);
    }
    return 0;
}

// Having nothing to stop counts as success.
int gsound_background_stop()
{
    if (!gsound_initialized || !gsound_background_enabled || gsound_background_tag == nullptr) {
        return 0;
    }
    return gsound_background_stop_sound();
}

// Loads the last request anew with its stored storage and loop values. A failure is only logged,
// as the callers carry on without music.
void gsound_background_restart_last(int playMode)
{
    if (background_fname_requested[0] == '\0') {
        return;
    }
    // A copy, since the play call stores the request again over it.
    char name[kNameSize];
    std::snprintf(name, sizeof(name), "%s", background_fname_requested);
    if (gsound_background_play(name, playMode, background_storage_requested, background_loop_requested) != 0) {
        gsound_debug_printf(" background restart failed ");
    }
}

// Does nothing without a current track, so gmovie_play can pause and unpause without asking
// whether music is on.
void gsound_background_pause()
{
    if (gsound_background_tag != nullptr) {
        soundPause(gsound_background_tag);
    }
}

void gsound_background_unpause()
{
    if (gsound_background_tag != nullptr) {
        soundUnpause(gsound_background_tag);
    }
}

void gsound_background_enable()
{
    if (gsound_initialized && !gsound_background_enabled) {
        gsound_background_switch_on();
    }
}

// The last request stays stored, so gsound_background_enable can load it again.
void gsound_background_disable()
{
    if (gsound_initialized && gsound_background_enabled) {
        gsound_background_stop_sound();
        movieSetVolume(0);
        gsound_background_enabled = false;
    }
}

bool gsound_background_is_enabled()
{
    return gsound_background_enabled;
}

// Affects the next start or stop, not a fade already running. gsound_reset sets it back to 0.
void gsound_background_fade_set(int fade)
{
    gsound_background_fade = fade;
}

int gsound_background_fade_get()
{
    return gsound_background_fade;
}

int gsound_background_fade_get_set(int fade)
{
    int previous = gsound_background_fade;
    gsound_background_fade = fade;
    return previous;
}

// There is a single slot, so a new callback replaces the old one; the get_set form hands back the
// old one for restoring. Null means no report.
void gsound_background_callback_set(GSoundCallback callback)
{
    gsound_background_callback_fp = callback;
}

GSoundCallback gsound_background_callback_get()
{
    return gsound_background_callback_fp;
}

GSoundCallback gsound_background_callback_get_set(GSoundCallback callback)
{
    GSoundCallback previous = gsound_background_callback_fp;
    gsound_background_callback_fp = callback;
    return previous;
}

int gsound_background_length_get()
{
    return soundLength(gsound_background_tag);
}

void gsound_background_remove_last_copy()
{
    if (background_fname_copied[0] == '\0') {
        return;
    }
    // The copy lives in the first directory; a fixed directory here could name the second one's original.
    std::string path = std::string(sound_music_path1) + background_fname_copied + ".ACM";
    if (compat_remove(path.c_str()) != 0) {
        gsound_debug_printf("Deleting old music file failed.\n");
    }
    // Forgotten even when the delete failed, so each copy is tried only once.
    background_fname_copied[0] = '\0';
}

int gsound_speech_play(const char* name, int playMode, int storage, int loop)
{
    if (!gsound_initialized || !gsound_speech_enabled || name == nullptr) {
        return -1;
    }
    gsound_debug_printf("Loading speech sound file %s%s...", name, ".ACM");
    // A new speech cuts off the running one at once, without a fade. Unlike music, the request is
    // not remembered.
    if (gsound_speech_tag != nullptr) {
        soundDelete(gsound_speech_tag);
        gsound_speech_tag = nullptr;
    }
    if (!db_name_is_safe(name)) {
        gsound_debug_printf("failed because the file could not be found.\n");
        return -1;
    }
    int type = gsound_type_of(storage, loop);
    int format = loop == GSOUND_LOOP ? 0x2A : 0x0A;
    gsound_speech_tag = soundAllocate(type, format);
    if (gsound_speech_tag == nullptr) {
        gsound_debug_printf("failed because sound could not be allocated.\n");
        return -1;
    }
    Sound* sound = gsound_speech_tag;
    // Speech reads through the audio routines and is looked up in the game database below, while
    // music uses the audiof routines and host files.
    if (soundSetFileIO(sound, audioOpen, audioCloseFile, audioRead, nullptr, audioSeek, gsound_compressed_tell,
            audioFileSize)
        != SOUND_NO_ERROR) {
        gsound_debug_printf("failed because file IO could not be set for compression.\n");
        return gsound_fail_speech(sound);
    }
    if (std::strlen("sound\\speech\\") + std::strlen(name) + 4 > kPathMax) {
        gsound_debug_printf("Full background path too long.\n");
        return gsound_fail_speech(sound);
    }
    gsound_debug_printf(" finding speech sound ");
    std::string path = std::string("sound\\speech\\") + name + ".ACM";
    dir_entry_s de;
    if (db_dir_entry(path.c_str(), &de) != 0) {
        gsound_debug_printf("-- find failed ");
        gsound_debug_printf("failed because the file could not be found.\n");
        return gsound_fail_speech(sound);
    }
    if (loop == GSOUND_LOOP && soundLoop(sound, 0xFFFF) != SOUND_NO_ERROR) {
        gsound_debug_printf("failed because looping could not be set.\n");
        return gsound_fail_speech(sound);
    }
    if (soundSetCallback(sound, gsound_internal_speech_callback, nullptr) != SOUND_NO_ERROR) {
        gsound_debug_printf("soundSetCallback failed for speech sound\n");
    }
    if (!gsound_load_with_limit(sound, path.c_str(), playMode)) {
        return gsound_fail_speech(sound);
    }
    // Returns before the volume is set; gsound_speech_play_preloaded sets it when the speech
    // starts.
    if (playMode == GSOUND_PRELOAD) {
        return 0;
    }
    soundVolume(sound, gsound_speech_mixer_volume(speech_volume));
    if (soundPlay(sound) != SOUND_NO_ERROR) {
        gsound_debug_printf("Unable to play speech sound.\n");
        gsound_debug_printf("failed starting to play.\n");
        return gsound_fail_speech(sound);
    }
    gsound_debug_printf("succeeded.\n");
    return 0;
}

int gsound_speech_play_preloaded()
{
    if (!gsound_initialized || !gsound_speech_enabled || gsound_speech_tag == nullptr) {
        return -1;
    }
    // As with music, only a loaded speech that was never started may be played here.
    if (soundPlaying(gsound_speech_tag) || soundPaused(gsound_speech_tag) || soundDone(gsound_speech_tag)) {
        return -1;
    }
    gsound_debug_printf(" playing ");
    // Taken at the start, so it uses the speech volume in force now, not the one at loading.
    soundVolume(gsound_speech_tag, gsound_speech_mixer_volume(speech_volume));
    if (soundPlay(gsound_speech_tag) != SOUND_NO_ERROR) {
        gsound_debug_printf("Unable to play speech sound.\n");
        return gsound_fail_speech(gsound_speech_tag);
    }
    return 0;
}

void gsound_speech_stop()
{
    if (gsound_initialized && gsound_speech_enabled && gsound_speech_tag != nullptr) {
        soundDelete(gsound_speech_tag);
        gsound_speech_tag = nullptr;
    }
}

void gsound_speech_pause()
{
    if (gsound_speech_tag != nullptr) {
        soundPause(gsound_speech_tag);
    }
}

void gsound_speech_unpause()
{
    if (gsound_speech_tag != nullptr) {
        soundUnpause(gsound_speech_tag);
    }
}

// Only opens the gate for later speeches; nothing is restarted, unlike with music.
void gsound_speech_enable()
{
    if (gsound_initialized) {
        gsound_speech_enabled = true;
    }
}

void gsound_speech_disable()
{
    if (gsound_initialized && gsound_speech_enabled) {
        // The speech goes before the switch drops, since gsound_speech_stop, gsound_reset and
        // gsound_exit delete it only while speech is enabled.
        if (gsound_speech_tag != nullptr) {
            soundDelete(gsound_speech_tag);
            gsound_speech_tag = nullptr;
        }
        gsound_speech_enabled = false;
    }
}

bool gsound_speech_is_enabled()
{
    return gsound_speech_enabled;
}

void gsound_speech_callback_set(GSoundCallback callback)
{
    gsound_speech_callback_fp = callback;
}

GSoundCallback gsound_speech_callback_get()
{
    return gsound_speech_callback_fp;
}

GSoundCallback gsound_speech_callback_get_set(GSoundCallback callback)
{
    GSoundCallback previous = gsound_speech_callback_fp;
    gsound_speech_callback_fp = callback;
    return previous;
}

// The sound still belongs to this module. The pointer may be null, and should not be kept past the
// next play or stop or the end of the track.
Sound* gsound_background_sound()
{
    return gsound_background_tag;
}

Sound* gsound_speech_sound()
{
    return gsound_speech_tag;
}

int gsound_speech_length_get()
{
    return soundLength(gsound_speech_tag);
}

} // namespace drovane
