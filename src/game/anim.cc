// Animation; weak until the sequencer lands.
#include "game/anim.h"

namespace drovane {

// pending: ends every sequence and playback.
__attribute__((weak)) void anim_stop()
{
}

// pending: ends the object's first sequence.
__attribute__((weak)) int register_clear(Object* object)
{
    return object == nullptr ? -1 : 0;
}

// pending: turns the critter to the rotation and shows the standing frame of the art.
__attribute__((weak)) void dude_stand(Object* /*critter*/, int /*rotation*/, int /*fid*/)
{
}

// pending: advances each playback by one frame.
__attribute__((weak)) void object_animate()
{
}

// pending: plays the idle animation of a visible critter now and then.
__attribute__((weak)) void dude_fidget()
{
}


} // namespace drovane
