// Game sound; weak until the sound layer lands.
#include "game/gsound.h"

namespace drovane {

// pending: streams the music file through the mixer.
__attribute__((weak)) int gsound_background_play(const char* /*name*/, int /*loop*/, int /*flags*/, int /*fade*/)
{
    return -1;
}

// pending: whether background music is on.
__attribute__((weak)) bool gsound_background_is_enabled()
{
    return false;
}

// pending: whether speech is on.
__attribute__((weak)) bool gsound_speech_is_enabled()
{
    return false;
}

// pending: the effect name of the critter's art base, animation code and variant.
__attribute__((weak)) char* gsnd_build_character_sfx_name(Object* /*critter*/, int /*anim*/, int /*extra*/)
{
    static char none[] = "";
    return none;
}

// pending: full volume near the player, falling with distance.
__attribute__((weak)) int gsound_compute_relative_volume(Object* /*object*/)
{
    return 32767;
}

// pending: loads the effect through the effect cache.
__attribute__((weak)) Sound* gsound_load_sound_volume(const char* /*name*/, Object* /*object*/, int /*volume*/)
{
    return nullptr;
}

// pending: returns the effect to the effect cache.
__attribute__((weak)) void gsound_delete_sfx(Sound* /*sound*/)
{
}

// pending: plays the loaded effect when effects are on.
__attribute__((weak)) int gsnd_anim_sound(void* /*sound*/, void* /*unused*/)
{
    return 0;
}

} // namespace drovane
