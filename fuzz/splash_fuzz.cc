// Feeds arbitrary bytes to the start-up splash as its picture file, shown through a blit that reads every pixel
// it is given.
#include <cstdint>
#include <string>

#include "game/base/config.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "plib/db/db.h"
#include "plib/vxw/vxw95.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

namespace {

volatile unsigned sink;

void reading_blit(unsigned char* src, int pitch, int, int x, int y, int width, int height, int, int)
{
    unsigned sum = 0;
    for (int row = 0; row < height; row++) {
        for (int col = 0; col < width; col++) {
            sum += src[(y + row) * pitch + x + col];
        }
    }
    sink = sum;
}

bool set_up()
{
    if (!config_init(&game_config)) {
        return false;
    }
    scr_blit = reading_blit;
    return test::fuzz_db_open();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = set_up();
    if (!ready) {
        return 0;
    }
    if (!test::fuzz_write_input("art/splash/splash0.rix", data, size)) {
        return 0;
    }
    config_set_value(&game_config, "system", "splash", 0);
    game_splash_screen();
    return 0;
}
