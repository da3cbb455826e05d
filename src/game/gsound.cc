// Game sound; weak until the sound layer lands.
#include "game/gsound.h"

namespace drovane {

// pending: streams the music file through the mixer.
__attribute__((weak)) int gsound_background_play(const char* /*name*/, int /*loop*/, int /*flags*/, int /*fade*/)
{
    return -1;
}


} // namespace drovane
