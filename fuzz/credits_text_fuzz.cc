// Credits and quotes files ("credits.txt", "quotes.txt", one format): the input's lines as the screen reads
// them, each drawn into the screen's line buffer in the credits' and then the quotes' fonts and colours, with the
// sample data set's interface fonts 103 and 104. The scrolling itself, one screen step a pixel row, is left out.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/base/fontmgr.h"
#include "game/shell/credits.h"
#include "plib/vxw/text.h"
#include "sample_data/sample_draw.h"
#include "support/aaf_writer.h"
#include "support/fuzz_scratch.h"
#include "support/scratch.h"

using namespace drovane;

namespace {

constexpr int kWidth = 640;

// The sample set's fonts 103 and 104, served through the interface font manager as in the game.
bool set_up()
{
    if (!test::fuzz_windows_open()
        || !test::write_file(test::fuzz_dir().join("font3.aaf"), test::aaf_file(sample::sample_interface_font(2, 7)))
        || !test::write_file(test::fuzz_dir().join("font4.aaf"), test::aaf_file(sample::sample_interface_font(3, 7)))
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
    std::vector<CreditsLine> lines = credits_read_lines(data, size);
    size_t feeds = 0;
    for (size_t i = 0; i < size; i++) {
        feeds += data[i] == '\n' ? 1 : 0;
    }
    if (lines.size() > feeds + 1) {
        __builtin_trap();
    }
    text_font(103);
    int height = text_height();
    text_font(104);
    height = text_height() > height ? text_height() : height;
    std::vector<unsigned char> buffer(static_cast<size_t>(kWidth) * static_cast<size_t>(height));
    for (const CreditsLine& line : lines) {
        if (line.text.size() > 255 || std::memchr(line.text.data(), '\0', line.text.size()) != nullptr) {
            __builtin_trap();
        }
        for (bool quotes : {false, true}) {
            std::fill(buffer.begin(), buffer.end(), 0);
            int width = credits_draw_line(line, quotes, buffer.data(), kWidth);
            if (width >= kWidth || width < -1) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
