// The combat messages "combat.msg" with every number the combat lines use.
#pragma once

#include <string>

namespace drovane::test {

// 100-108 the player's attack and the flag joiner; 200/300/400 + bit the flags of the player, a male and a
// female critter (207/257/307/407, also the texts after a name on a death); 500/600/700 + n the lines of the player, a male and a
// female subject; 1000-1008 the body locations of art alias 0; 5000 + 100 x kill type + n (n 0 to 39) and
// 6500-6526 the critical texts. Numbers and names go in as "%s" and "%d".
std::string combat_message_text();

} // namespace drovane::test
