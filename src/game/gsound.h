// Game sound: music, speech and sound effects.
#pragma once

namespace drovane {

// Plays a background music file, looping; 0 or -1.
int gsound_background_play(const char* name, int loop, int flags, int fade);

} // namespace drovane
