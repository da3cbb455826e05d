// The message monitor.
#include "game/shell/display.h"

#include "plib/vxw/debug.h"

namespace drovane {

// pending: word-wraps the text into the monitor's lines and redraws it; until then the text goes to
// the debug output so it is not lost.
void display_print(const char* text)
{
    if (text != nullptr) {
        debug_printf("%s\n", text);
    }
}

} // namespace drovane
