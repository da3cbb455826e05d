// Keeping a screen's own screenshot (F12) for looking at it: with DROVANE_SHOTS naming a directory, the picture
// of the moment the script reaches is kept there as NAME.bmp; otherwise the script is left as it was. With
// game_colours the game's palette is set first, as a new game fades it in; without, the picture keeps the
// colours the screen has.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/world/palette.h"
#include "plib/color/color.h"
#include "plib/vxw/kb.h"
#include "support/input_script.h"

namespace drovane::test {

inline void keep_shot(InputScript& s, const std::string& name, bool game_colours = true)
{
    const char* out = std::getenv("DROVANE_SHOTS");
    if (out == nullptr) {
        return;
    }
    std::string target = std::string(out) + "/" + name + ".bmp";
    if (game_colours) {
        s.then([] {
            loadColorTable("color.pal");
            palette_set_to(cmap);
        });
    }
    s.code(KEY_CODE_F12).idle().then([target] { std::rename("scr00000.bmp", target.c_str()); });
}

} // namespace drovane::test
