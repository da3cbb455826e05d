// Traits of the player.
#pragma once

namespace drovane {

void trait_reset();

} // namespace drovane
