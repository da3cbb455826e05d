// What the test entry (test_main.cc) offers the test programs.
#pragma once

namespace drovane::test {

// Stand-ins a whole program runs under. Declare one at namespace scope with a function that sets the
// hooks; the test entry runs it before every test, after putting every seam back to the engine's own,
// so each test starts with the program's stand-ins whatever the test before it set.
class ProgramStandIns {
public:
    explicit ProgramStandIns(void (*install)());
};

} // namespace drovane::test
