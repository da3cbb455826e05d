// The program's main flow: start-up, main menu, game loop and shut-down.
#pragma once

namespace drovane {

// Runs the whole program; 0 after a normal end, 1 when start-up failed.
int vxw_main(int argc, char** argv);

} // namespace drovane
