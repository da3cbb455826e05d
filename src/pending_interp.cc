// pending: stand-ins for the input layer's clock and mouse until their owner lands on main.
#include "pending_interp.h"

#include <SDL.h>

namespace drovane {

static unsigned int (*timeFunc)() = nullptr;

unsigned int get_time()
{
    return timeFunc != nullptr ? timeFunc() : SDL_GetTicks();
}

void pending_interp_set_time_func(unsigned int (*func)())
{
    timeFunc = func;
}

void mouse_show()
{
}

} // namespace drovane
