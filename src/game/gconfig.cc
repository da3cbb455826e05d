// The game's main configuration.
#include "game/gconfig.h"

namespace drovane {

// pending: gconfig_init fills it with the defaults, "drovane.cfg" and the command line.
Config game_config{};

} // namespace drovane
