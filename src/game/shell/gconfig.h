// The game's main configuration ("drovane.cfg"): defaults, the file and the command line.
#pragma once

#include "game/base/config.h"
#include "game/base/game_config.h"

namespace drovane {

constexpr const char* GAME_CONFIG_FILE_NAME = "drovane.cfg";

// Defaults, then "drovane.cfg" beside the program (or in the current directory), then the command line.
// False when the configuration cannot be created or is already initialised (nothing done then).
bool gconfig_init(bool mapper, int argc, char** argv);
// Writes the file; false when not initialised or the write fails. Command-line settings the game has not
// changed since are written with the value they replaced, so a one-off override never persists.
bool gconfig_save();
// Optionally writes the file (the result is the write's; true without one), then releases the object.
bool gconfig_exit(bool save);
// The file gconfig_init chose; empty before.
const char* gconfig_file_name();

// Logs and prints the message, closes the window system, shows the error box and ends the program
// with status 1 (platform_exit).
void fatal_error(const char* format, const char* a, const char* b, int number);

} // namespace drovane
