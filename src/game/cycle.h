// Palette colour cycling.
#pragma once

namespace drovane {

void cycle_init();
void cycle_reset();
void cycle_exit();

} // namespace drovane
