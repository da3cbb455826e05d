// State the sound layer's files share.
#pragma once

namespace drovane {

extern bool gsound_initialized;
extern bool gsound_debug;
extern bool gsound_sfx_enabled;
extern int sndfx_volume;
extern int gsound_active_effect_counter;

// Writes to the debug output in debug mode only.
void gsound_debug_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace drovane
