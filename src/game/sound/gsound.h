// Game sound: volumes, music, speech and sound effects over the mixer.
#pragma once

namespace drovane {

struct Object;
struct Sound;

using GSoundCallback = void (*)(void* userData, int reason);

// Play modes, storage and loop codes of the music and speech calls.
enum {
    GSOUND_PRELOAD = 10,
    GSOUND_LIMIT_THEN_LOAD = 11,
    GSOUND_LOAD_THEN_LIMIT = 12,
    GSOUND_MEMORY = 13,
    GSOUND_STREAMED = 14,
    GSOUND_PLAY_ONCE = 15,
    GSOUND_LOOP = 16,
};

// Start-up, update, reset, exit.
int gsound_init();
void gsound_bkg_proc();
void gsound_reset();
int gsound_exit();

// The mixer's default file callbacks over the archive database.
int gsound_open(const char* name, int flags);
int gsound_close(int handle);
int gsound_read(int handle, void* buffer, unsigned int size);
int gsound_write(int handle, const void* buffer, unsigned int size);
long gsound_seek(int handle, long offset, int whence);
long gsound_tell(int handle);
long gsound_filesize(int handle);
long gsound_compressed_tell(int handle);
bool gsound_compressed_query(char* name);

// Volumes, 0 to 32767.
int gsound_get_master_volume();
int gsound_set_master_volume(int volume);
int gsound_set_sfx_volume(int volume);
int gsound_get_sfx_volume();
void gsound_background_volume_set(int volume);
int gsound_background_volume_get();
int gsound_background_volume_get_set(int volume);
void gsound_speech_volume_set(int volume);
int gsound_speech_volume_get();
int gsound_speech_volume_get_set(int volume);
// The mixer volume speech plays at for a speech volume setting.
int gsound_speech_mixer_volume(int volume);

// Music. The name has no extension.
int gsound_background_play(const char* name, int playMode, int storage, int loop);
int gsound_background_play_level_music(const char* name, int playMode);
int gsound_background_play_preloaded();
int gsound_background_stop();
void gsound_background_restart_last(int playMode);
void gsound_background_pause();
void gsound_background_unpause();
void gsound_background_enable();
void gsound_background_disable();
bool gsound_background_is_enabled();
void gsound_background_fade_set(int fade);
int gsound_background_fade_get();
int gsound_background_fade_get_set(int fade);
void gsound_background_callback_set(GSoundCallback callback);
GSoundCallback gsound_background_callback_get();
GSoundCallback gsound_background_callback_get_set(GSoundCallback callback);
int gsound_background_length_get();
// The current music and speech sounds, or null.
Sound* gsound_background_sound();
Sound* gsound_speech_sound();
// Deletes the music file last copied into the first music directory.
void gsound_background_remove_last_copy();

// Speech, from "sound\speech\".
int gsound_speech_play(const char* name, int playMode, int storage, int loop);
int gsound_speech_play_preloaded();
void gsound_speech_stop();
void gsound_speech_pause();
void gsound_speech_unpause();
void gsound_speech_enable();
void gsound_speech_disable();
bool gsound_speech_is_enabled();
void gsound_speech_callback_set(GSoundCallback callback);
GSoundCallback gsound_speech_callback_get();
GSoundCallback gsound_speech_callback_get_set(GSoundCallback callback);
int gsound_speech_length_get();

// Sound effects, at most four loaded at once.
Sound* gsound_load_sound(const char* name, Object* object);
Sound* gsound_load_sound_volume(const char* name, Object* object, int volume);
int gsound_play_sfx_file(const char* name);
int gsound_play_sfx_file_volume(const char* name, int volume);
int gsound_play_sound(Sound* sound);
// Plays the loaded effect (first argument); 0. An animation step.
int gsnd_anim_sound(void* sound, void* unused);
void gsound_delete_sfx(Sound* sound);
void gsound_sfx_enable();
void gsound_sfx_disable();
bool gsound_sfx_is_enabled();
// The relative volume of an object's sound as heard by the player, 10922 to 32767.
int gsound_compute_relative_volume(Object* object);
// Full volume within the hearer's perception in hexagons, falling to a third at twice it.
int gsound_distance_volume(int distance, int perception);
// Effects loaded and not yet ended or deleted.
int gsound_active_effect_count();
void gsound_active_effect_reset();

// Effect names; each returns the one shared buffer (null where noted).
char* gsnd_build_character_sfx_name(Object* critter, int anim, int extra);
char* gsnd_build_ambient_sfx_name(const char* name);
char* gsnd_build_interface_sfx_name(const char* name);
char* gsnd_build_weapon_sfx_name(int action, Object* weapon, int hitMode, Object* target);
char* gsnd_build_scenery_sfx_name(int type, int action, const char* name);
char* gsnd_build_open_sfx_name(Object* object, int action);

// Button click callbacks (button and key code ignored).
void gsound_red_butt_press(int button, int key);
void gsound_red_butt_release(int button, int key);
void gsound_toggle_butt_press(int button, int key);
void gsound_toggle_butt_release(int button, int key);
void gsound_med_butt_press(int button, int key);
void gsound_med_butt_release(int button, int key);
void gsound_lrg_butt_press(int button, int key);
void gsound_lrg_butt_release(int button, int key);

// Test seam: stand-ins for the loading and deleting of effects by name, so the animation player's tests
// can count them without a sound device (null members, or a null table, restore the real ones).
struct GsoundSfxTestHooks {
    Sound* (*load_sound_volume)(const char* name, Object* object, int volume);
    void (*delete_sfx)(Sound* sound);
};
void gsound_set_sfx_test_hooks(const GsoundSfxTestHooks* hooks);

} // namespace drovane
