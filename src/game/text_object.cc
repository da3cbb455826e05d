// Floating texts over objects on the map view.
#include "game/text_object.h"

namespace drovane {

// Weak until floating texts land, so tests can stand in for them.

// pending: keeps the buffer, registers the background process that ages the texts.
__attribute__((weak)) int text_object_init(unsigned char* /*buffer*/, int /*width*/, int /*height*/)
{
    return 0;
}

// pending: removes all floating texts.
__attribute__((weak)) void text_object_reset()
{
}

// pending: removes all floating texts and their background process.
__attribute__((weak)) void text_object_exit()
{
}

// pending: lets floating texts age and show.
__attribute__((weak)) void text_object_enable()
{
}

// pending: stops floating texts.
__attribute__((weak)) void text_object_disable()
{
}

// pending: draws each floating text over its object.
__attribute__((weak)) void text_object_render(Rect* /*rect*/)
{
}

} // namespace drovane
