// The skill panel.
#pragma once

namespace drovane {

// Shows the skill panel: 0 nothing chosen, 1 sneak, 2 to 8 the targeted skills, -1 on an error.
int devivaru_select();

} // namespace drovane
