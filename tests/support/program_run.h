// Runs a program built beside the test binary, as a user would start it, for tests of whole programs.
#pragma once

#include <string>
#include <vector>

namespace drovane::test {

struct ProgramRun {
    int status = -1;  // exit status; -1 when it did not start or did not exit normally
    std::string out;
    std::string err;
};

// Starts the program `name` from the test binary's directory with `name` as its argv[0] (a bare name,
// so "drovane.cfg" is kept in dir), in dir, on SDL's dummy drivers; waits for it to end. Each `env` entry
// "NAME=value" then sets a variable and a bare "NAME" removes one.
// The environment entry that has the game replay the recording which leaves from the main menu.
constexpr const char* QUIT_FROM_MENU = "DROVANE_REPLAY=menuquit.vcr";

ProgramRun run_built_program(const std::string& name, const std::string& dir, std::vector<std::string> args = {},
                             const std::vector<std::string>& env = {});

} // namespace drovane::test
