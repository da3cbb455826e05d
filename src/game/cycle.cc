// Palette colour cycling; weak until it lands.
#include "game/cycle.h"

namespace drovane {

// pending: reads the cycling keys and registers the cycling background process.
__attribute__((weak)) void cycle_init()
{
}

// pending: restarts the cycling periods.
__attribute__((weak)) void cycle_reset()
{
}

// pending: removes the cycling background process.
__attribute__((weak)) void cycle_exit()
{
}


} // namespace drovane
