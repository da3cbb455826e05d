// Subtitle files of the closing slides' narration ("text\\<language>\\cuts\\<narration>.txt"): the input's
// subtitles as the slideshow reads them, each drawn into a 640 x 480 picture in the sample data set's font 101,
// as the slideshow draws them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/base/fontmgr.h"
#include "game/shell/endgame.h"
#include "plib/vxw/text.h"
#include "sample_data/sample_draw.h"
#include "support/aaf_writer.h"
#include "support/fuzz_scratch.h"
#include "support/scratch.h"

using namespace drovane;

namespace {

bool set_up()
{
    if (!test::fuzz_windows_open()
        || !test::write_file(test::fuzz_dir().join("font1.aaf"), test::aaf_file(sample::sample_small_interface_font(7)))
        || FMInit() != 0) {
        return false;
    }
    text_add_manager(&alias_mgr);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = set_up();
    if (!ready) {
        __builtin_trap();
    }
    std::vector<std::string> subtitles = endgame_read_subtitles(data, size);
    if (subtitles.size() > 50) {
        __builtin_trap();
    }
    std::vector<unsigned char> picture(640 * 480);
    text_font(101);
    for (const std::string& text : subtitles) {
        if (text.size() > 254 || std::memchr(text.data(), '\0', text.size()) != nullptr) {
            __builtin_trap();
        }
        endgame_draw_subtitle(text.c_str(), picture.data());
    }
    return 0;
}
