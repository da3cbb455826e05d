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

static const TextObjectTestHooks* test_hooks = nullptr;

void text_object_set_test_hooks(const TextObjectTestHooks* hooks)
{
    test_hooks = hooks;
}

// pending: wraps the text at 200 pixels and floats it over the object until it ages out.
int text_object_create(Object* object, char* text, int font, int color, int outline_color, Rect* rect)
{
    if (test_hooks != nullptr && test_hooks->create != nullptr) {
        return test_hooks->create(object, text, font, color, outline_color, rect);
    }
    return -1;
}

// pending: the number of live floating texts.
int text_object_count()
{
    if (test_hooks != nullptr && test_hooks->count != nullptr) {
        return test_hooks->count();
    }
    return 0;
}

} // namespace drovane
