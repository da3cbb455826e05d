// A digest of the running game for tests that compare the world before and after something (a saved game
// loaded again, a load refused): every object with its place, look and state, the player's inventory,
// statistics and name, the game time, the global variables, the event queue's length and the party.
#pragma once

#include <string>

namespace drovane::test {

std::string world_state_digest();

} // namespace drovane::test
