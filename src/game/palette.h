// The game palette: fades and the palettes the game switches between.
#pragma once

namespace drovane {

void palette_init();
void palette_reset();
void palette_exit();

} // namespace drovane
