// Feeds arbitrary bytes to the start-up splash as its picture file, shown through a blit that reads every pixel
// it is given.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "game/config.h"
#include "game/game.h"
#include "game/gconfig.h"
#include "plib/db/db.h"
#include "plib/vxw/vxw95.h"

using namespace drovane;

namespace {

std::string root;
volatile unsigned sink;

void remove_scratch()
{
    std::remove((root + "/art/splash/splash0.rix").c_str());
    rmdir((root + "/art/splash").c_str());
    rmdir((root + "/art").c_str());
    rmdir(root.c_str());
}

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
    char pattern[] = "/tmp/splash_fuzz_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) {
        return false;
    }
    root = made;
    std::atexit(remove_scratch);
    mkdir((root + "/art").c_str(), 0755);
    mkdir((root + "/art/splash").c_str(), 0755);
    if (!config_init(&game_config)) {
        return false;
    }
    scr_blit = reading_blit;
    return db_init(nullptr, nullptr, root.c_str(), 0) != DB_INVALID;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = set_up();
    if (!ready) {
        return 0;
    }
    FILE* f = std::fopen((root + "/art/splash/splash0.rix").c_str(), "wb");
    if (f == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    config_set_value(&game_config, "system", "splash", 0);
    game_splash_screen();
    return 0;
}
