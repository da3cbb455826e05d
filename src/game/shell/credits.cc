// The credits and quotes screen.
#include "game/shell/credits.h"

namespace drovane {

// pending: the scrolling credits and quotes from their text files.
void credits(const char* /*fileName*/, int /*backgroundFid*/, bool /*useReversedStyle*/)
{
}

} // namespace drovane
