// Game sound: music, speech and sound effects.
#pragma once

namespace drovane {

struct Object;
struct Sound;

// Plays a background music file, looping; 0 or -1.
int gsound_background_play(const char* name, int loop, int flags, int fade);

// Whether music or speech is switched on (fades then keep feeding the mixer).
bool gsound_background_is_enabled();
bool gsound_speech_is_enabled();

// Sound effects of animations. The name builder returns a shared buffer.
char* gsnd_build_character_sfx_name(Object* critter, int anim, int extra);
// The relative volume of an object's sound as heard by the player.
int gsound_compute_relative_volume(Object* object);
// A loaded effect, or null when effects are off, too many are active or the file is missing.
Sound* gsound_load_sound_volume(const char* name, Object* object, int volume);
void gsound_delete_sfx(Sound* sound);
// Plays the loaded effect (first argument) when effects are on; 0. A sequence call step.
int gsnd_anim_sound(void* sound, void* unused);

} // namespace drovane
