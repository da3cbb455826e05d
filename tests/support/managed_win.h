// A window system started the way the game starts it, through the managed windows (640 x 480), with a colour
// table whose black, white and their shades are distinct. Every managed window is closed afterwards.
#pragma once

#include "support/win_fixture.h"

namespace drovane::test {

struct ManagedWinSystem {
    ManagedWinSystem();
    ~ManagedWinSystem();
    ManagedWinSystem(const ManagedWinSystem&) = delete;
    ManagedWinSystem& operator=(const ManagedWinSystem&) = delete;
    WinSystem sys;
};

} // namespace drovane::test
