// The skill panel.
#pragma once

namespace drovane {

// Shows the skill panel: 0 nothing chosen, 1 sneak, 2 to 8 the targeted skills, -1 on an error.
int devivaru_select();
// Builds the panel; 0, or -1 with everything it took released.
int devivaru_start();

} // namespace drovane
