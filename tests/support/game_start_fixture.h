// A test of game start-up in a fresh current directory: the system error box and the window system's exit are
// recorded in place of showing a box and ending the process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "int/window.h"
#include "plib/vxw/win.h"
#include "support/scratch.h"

namespace drovane::test {

class GameStartTest : public ::testing::Test {
protected:
    ScratchDir dir;
    ScopedCwd cwd{dir.path()};
    char arg0[8] = "drovane";
    char* argv[1] = {arg0};
    // Static: the recorders are plain function pointers.
    static inline std::vector<std::string> boxes;
    static inline std::vector<int> exits;

    void SetUp() override
    {
        boxes.clear();
        exits.clear();
        win_set_system_error_box([](const char* text) { boxes.emplace_back(text); });
        windowSetExitFunc([](int status) { exits.push_back(status); });
    }
    void TearDown() override
    {
        win_set_system_error_box(nullptr);
        windowSetExitFunc(nullptr);
    }
};

} // namespace drovane::test
