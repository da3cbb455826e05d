// The game's main configuration ("drovane.cfg").
#pragma once

#include "game/config.h"

namespace drovane {

// Written by gconfig_init at start-up; read by every module that has settings.
extern Config game_config;

} // namespace drovane
