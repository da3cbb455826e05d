// Feeds arbitrary bytes to the movie palette effects as a movie's effect list (its ".cfg" file), then runs the
// effects over a range of frames with the movie's palette changing between them.
#include <cstdint>
#include <vector>

#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "game/sound/moviefx.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = config_init(&game_config) && test::fuzz_db_open() && moviefx_init() == 0;
    if (!ready || !test::fuzz_write_input("art/cuts/fuzz.cfg", data, size)) {
        return 0;
    }
    if (moviefx_start("art\\cuts\\fuzz.mve") == 0) {
        std::vector<unsigned char> palette(768);
        for (int frame = 0; frame < 64; frame++) {
            for (size_t i = 0; i < palette.size(); i++) {
                palette[i] = static_cast<unsigned char>((i + static_cast<size_t>(frame)) % 64);
            }
            if (frame % 8 == 0) {
                moviefx_palette_func(palette.data(), frame % 4, 255 - frame % 3);
            }
            moviefx_callback_func(frame);
        }
    }
    moviefx_stop();
    return 0;
}
