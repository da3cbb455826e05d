// Floating texts over objects on the map view.
#include "game/shell/text_object.h"

namespace drovane {

// Weak until floating texts land, so tests can stand in for them.

// pending: keeps the buffer, registers the background process that ages the texts.
int text_object_init(unsigned char* /*buffer*/, int /*width*/, int /*height*/)
{
    return 0;
}

// pending: removes all floating texts.
void text_object_reset()
{
}

// pending: removes all floating texts and their background process.
void text_object_exit()
{
}

// pending: lets floating texts age and show.
void text_object_enable()
{
}

// pending: stops floating texts.
void text_object_disable()
{
}

// pending: draws each floating text over its object.
void text_object_render(Rect* /*rect*/)
{
}


// pending: wraps, draws and queues the text over the object.
int text_object_create(Object* /*object*/, char* /*text*/, int /*font*/, int /*color*/, int /*outline*/,
    Rect* /*rect*/)
{
    return -1;
}

} // namespace drovane
