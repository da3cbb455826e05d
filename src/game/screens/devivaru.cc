// The skill panel.
#include "game/screens/devivaru.h"

namespace drovane {

// pending: the skill panel; nothing is chosen yet.
int devivaru_select()
{
    return 0;
}

} // namespace drovane
