// Feeds arbitrary bytes to the movie player as a movie's subtitle file, and plays a small movie of twelve frames
// with subtitles on, buffered and direct, so that every due line is printed under the picture.
#include <cstdint>
#include <vector>

#include "int/movie.h"
#include "int/window.h"
#include "plib/vxw/win.h"
#include "support/fuzz_scratch.h"
#include "support/mve_writer.h"
#include "support/scratch.h"

using namespace drovane;

namespace {

char subtitlePath[] = "fuzz.sve";

char* subtitleFor(const char*)
{
    return subtitlePath;
}

bool set_up()
{
    if (!test::fuzz_windows_open()) {
        return false;
    }
    test::MveWriter w;
    w.beginChunk();
    w.videoSetup(2, 2);
    w.endChunk();
    for (int f = 0; f < 12; f++) {
        std::vector<uint8_t> pixels(16 * 16, static_cast<uint8_t>(f + 1));
        w.beginChunk();
        w.frame(test::mve_pack_blocks(test::mve_frame_blocks(pixels, 16, 16)), 2, 2);
        w.showFrame();
        w.endChunk();
    }
    w.beginChunk();
    w.endMovie();
    w.endChunk();
    initMovie();
    movieSetSubtitleFunc(subtitleFor);
    return test::write_file(test::fuzz_dir().join("fuzz.mve"), w.bytes());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = set_up();
    static int win = ready ? createWindow("movie", 0, 0, 640, 480, 0, 0) : -1;
    if (win == -1 || !test::fuzz_write_input("fuzz.sve", data, size)) {
        return 0;
    }
    for (int flags : { 8, 8 | 4, 8 | 1 }) {
        movieSetFlags(flags);
        if (movieRun(windowGetSpecificVXWID(win), "fuzz.mve") != 0) {
            continue;
        }
        for (int pass = 0; pass < 40 && moviePlaying(); pass++) {
            movieUpdate();
        }
        movieClose();
    }
    return 0;
}
