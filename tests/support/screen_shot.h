// Keeping a screen's own screenshot (F12) for looking at it: with DROVANE_SHOTS naming a directory, the picture
// of the moment the script reaches is kept there as NAME.bmp; otherwise the script is left as it was. With
// game_colours the game's palette is set first, as a new game fades it in; without, the picture keeps the
// colours the screen has.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/world/palette.h"
#include "plib/color/color.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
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

// The palette index the display shows at (x, y): what the windows have put on the screen so far, without the
// redraw of every window a screenshot makes first. -1 outside the screen or without one.
inline int shown_pixel(int x, int y)
{
    if (gSdlSurface == nullptr || x < 0 || y < 0 || x >= gSdlSurface->w || y >= gSdlSurface->h) {
        return -1;
    }
    return static_cast<const unsigned char*>(gSdlSurface->pixels)[y * gSdlSurface->pitch + x];
}

// Whether the display shows `text`, drawn in `font` and the palette index `color` from (x, y), and nothing
// else in that colour on its rows up to `band` pixels from x: the text itself and not a longer one.
inline bool text_shown(int x, int y, int band, int font, const char* text, int color)
{
    int old_font = text_curr();
    text_font(font);
    int width = text_width(text);
    int height = text_height();
    std::vector<unsigned char> drawn(static_cast<size_t>(band) * height, 0);
    text_to_buf(drawn.data(), text, band, band, 1);
    text_font(old_font);
    if (width <= 0 || width > band) {
        return false;
    }
    for (int row = 0; row < height; row++) {
        for (int column = 0; column < band; column++) {
            bool ink = drawn[static_cast<size_t>(row) * band + column] != 0;
            if (ink != (shown_pixel(x + column, y + row) == color)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace drovane::test
