// The game's main configuration object, read by every module that has settings. The shell fills it at
// start-up (defaults, "drovane.cfg", the command line) and writes it back at shut-down.
#pragma once

#include "game/base/config.h"

namespace drovane {

extern Config game_config;

} // namespace drovane
