// Configurations: sections of text settings read from and written to "[section]" / "key=value" files,
// with overrides from the command line.
#pragma once

#include "plib/assoc/assoc.h"

namespace drovane {

// A table of sections; each section's value is its own table of value-text pointers.
using Config = assoc_array;

bool config_init(Config* config);
void config_exit(Config* config);
// A file that cannot be opened loads as success and changes nothing.
bool config_load(Config* config, const char* path, bool through_database);
// Host files are written beside the old one and renamed over it, so a failed save keeps the old copy.
bool config_save(Config* config, const char* path, bool through_database);
// Applies every "[section]key=value" argument; false when a setting cannot be stored.
bool config_cmd_line_parse(Config* config, int argc, char** argv);
// True when the parse above would apply the argument; the others it skips.
bool config_cmd_line_is_setting(const char* arg);

// The stored text itself, valid until the key is set again or the configuration is released.
bool config_get_string(Config* config, const char* section, const char* key, char** value);
bool config_set_string(Config* config, const char* section, const char* key, const char* value);
bool config_get_value(Config* config, const char* section, const char* key, int* value);
// Reads a comma-separated list into values[0..count-1]; count must be at least 2. With fewer pieces
// than count, all but the last piece are stored and the result is false.
bool config_get_values(Config* config, const char* section, const char* key, int* values, int count);
bool config_set_value(Config* config, const char* section, const char* key, int value);
bool config_get_double(Config* config, const char* section, const char* key, double* value);
bool config_set_double(Config* config, const char* section, const char* key, double value);
bool configGetBool(Config* config, const char* section, const char* key, bool* value);
bool configSetBool(Config* config, const char* section, const char* key, bool value);

// The loader's current section, kept from one load to the next ("unknown" at first).
const char* config_current_section();

} // namespace drovane
