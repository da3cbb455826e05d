// The game's main configuration object; owned here so that the modules reading it need nothing of the shell.
#include "game/base/game_config.h"

namespace drovane {

Config game_config{};

} // namespace drovane
