// pending: stand-ins for the video layer until their owners land on main.
#pragma once

namespace drovane {

// pending: the configuration module will read "d1_res.ini" (config_init, config_load, config_get_value).
// Reads one integer key of a section of a host key=value file; false when the file, section or key is missing.
bool pending_screen_ini_int(const char* path, const char* section, const char* key, int* value);

} // namespace drovane
