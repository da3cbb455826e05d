// A game on the sample set standing on its test map with the world map's data started, on a fake clock, and
// the pixels of the world map's view.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/screens/worldmap.h"
#include "game/screens/worldmap_data.h"
#include "game/world/map.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/win.h"
#include "support/fake_clock.h"
#include "support/shell_game.h"

namespace drovane::test {

class WorldMapGame : public ShellGame {
protected:
    std::unique_ptr<FakeClock> clock;
    void SetUp() override
    {
        ShellGame::SetUp();
        clock = std::make_unique<FakeClock>(5000);
        ASSERT_EQ(map_load("TEST.MAP"), 0);
        init_world_map();
        // Off the screen's edges: a pointer left on one by a test before would scroll the view on the first frame.
        mouse_set_position(320, 240);
    }
    void TearDown() override
    {
        KillWorldWin();
        clock.reset();
        ShellGame::TearDown();
    }
    // The world map's window, the topmost at the middle of its view.
    static unsigned char* window_buffer() { return win_get_buf(win_get_top_win(250, 250)); }
    // The view's pixels (the window's rows and columns the world picture shows).
    static std::string view_pixels()
    {
        std::string out;
        unsigned char* buf = window_buffer();
        for (int y = 21; y < 21 + 442; y++) {
            out.append(reinterpret_cast<const char*>(buf + y * 640 + 22), 450);
        }
        return out;
    }
};

} // namespace drovane::test
