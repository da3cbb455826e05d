// The map world with the interface bar and the game mouse.
#include "support/shell_world.h"

#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/vxw/text.h"
#include "support/interface_art.h"
#include "support/message_writer.h"

namespace drovane::test {

ShellWorld::~ShellWorld()
{
    close();
}

// A false return can leave the world partly started. Once opened_ is set, close() or the
// destructor undoes the rest.
bool ShellWorld::open(bool bar, bool mouse)
{
    map.objects.interface_art = true;
    if (!map.open()) {
        return false;
    }
    if (!write_message_file(map.objects.master.patch_path(), "english", "game/intrface.msg",
                            interface_message_text())) {
        return false;
    }
    font = std::make_unique<ColumnFont>(SHELL_FONT_WIDTH, 1, SHELL_FONT_HEIGHT, 101);
    text_font(0);
    if (obj_move_to_tile(obj_dude, 20100, 0, nullptr) != 0) {
        return false;
    }
    // Set before the bar and the mouse start, so that close() still has work to do when either of
    // them fails.
    opened_ = true;
    if (bar && intface_init() != 0) {
        return false;
    }
    if (mouse && gmouse_init() != 0) {
        return false;
    }
    return true;
}

void ShellWorld::close()
{
    if (!opened_) {
        return;
    }
    // Cleared first, so the destructor does nothing after an explicit close().
    opened_ = false;
    // Taken down in the reverse order of open(): mouse, bar, font, map.
    gmouse_exit();
    intface_exit();
    font.reset();
    map.close();
}

} // namespace drovane::test
