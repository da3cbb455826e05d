// Feeds arbitrary bytes to the mouse cursor manager as an animated cursor description, whose frames name the
// pictures of the scratch directory (and others that are missing), then runs its animation back and forth and
// switches to a plain picture.
#include <cstdint>
#include <string>
#include <vector>

#include "int/mousemgr.h"
#include "support/fuzz_scratch.h"
#include "support/pcx_writer.h"
#include "support/scratch.h"

using namespace drovane;

namespace {

bool set_up()
{
    if (!test::fuzz_windows_open()) {
        return false;
    }
    std::vector<uint8_t> picture = test::pcx_file(test::pcx_test_image(12, 9));
    std::vector<uint8_t> tiny = test::pcx_file(test::pcx_test_image(1, 1));
    return test::write_file(test::fuzz_dir().join("x.pcx"), picture)
        && test::write_file(test::fuzz_dir().join("y.pcx"), tiny)
        && test::write_file(test::fuzz_dir().join("hand.mou"), picture);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = set_up();
    // Each input under a name that has left the cursor manager's cache (of 32, by last use) since it was last used.
    static unsigned serial = 0;
    std::string name = "f" + std::to_string(serial++ % (2 * MOUSEMGR_CACHE_SIZE)) + ".ani";
    if (!ready || !test::fuzz_write_input(name, data, size)) {
        return 0;
    }
    mousemgrResetMouse();
    for (int frame : { 0, -1, 3, 1 }) {
        if (mouseSetFrame(name.c_str(), frame) == 0) {
            break;
        }
        for (int pass = 0; pass < 8; pass++) {
            mousemgrUpdate();
        }
    }
    mouseSetMousePointer(name.c_str());
    mousemgrUpdate();
    mouseSetMouseShape("hand.mou", 3, 4);
    return 0;
}
