// The map world with the game screen's shell on it: the interface art, "intrface.msg", a column font as
// interface font 101 (characters 5 pixels wide, spacing 1, 10 high), the interface bar and the game mouse
// started, the player standing on the centre tile.
#pragma once

#include <memory>

#include "support/column_font.h"
#include "support/map_world.h"

namespace drovane::test {

constexpr int SHELL_FONT_WIDTH = 5;
constexpr int SHELL_FONT_HEIGHT = 10;

class ShellWorld {
public:
    ShellWorld() = default;
    ~ShellWorld();
    ShellWorld(const ShellWorld&) = delete;
    ShellWorld& operator=(const ShellWorld&) = delete;
    // The interface bar and the game mouse are started only when asked.
    bool open(bool bar = true, bool mouse = true);
    void close();
    MapWorld map;
    std::unique_ptr<ColumnFont> font;

private:
    bool opened_ = false;
};

} // namespace drovane::test
