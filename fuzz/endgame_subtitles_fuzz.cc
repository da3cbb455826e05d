// Subtitle files of the closing slides' narration ("text\\<language>\\cuts\\<narration>.txt"): the input's
// subtitles as the slideshow reads them, each drawn into a 640 x 480 picture in the sample data set's font 101,
// as the slideshow draws them.
//
// The target reads the file itself: lines up to a line feed, the first 255 bytes of each kept up to a NUL and
// without the carriage returns that end it, the text after the first colon of each line that has one, at most 50
// subtitles. It breaks each subtitle into lines of at most 540 pixels by its own walk over the font's character
// widths, and paints its own picture: the lines stacked so that the last ends at the picture's foot, each without
// its trailing blanks, centred on its own width on a black box, in white. The slideshow's picture must equal it
// pixel for pixel, everywhere.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/base/fontmgr.h"
#include "game/shell/endgame.h"
#include "plib/color/color.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/text.h"
#include "sample_data/sample_draw.h"
#include "support/aaf_writer.h"
#include "support/fuzz_scratch.h"
#include "support/scratch.h"

using namespace drovane;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// What the picture holds before a subtitle is drawn: neither the box's black nor the text's white.
constexpr unsigned char kGround = 0x55;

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

std::vector<std::string> read_subtitles(const uint8_t* data, size_t size)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < size && out.size() < 50) {
        const void* feed = std::memchr(data + pos, '\n', size - pos);
        size_t end = feed != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(feed) - data) : size;
        std::string line(reinterpret_cast<const char*>(data + pos), std::min<size_t>(end - pos, 255));
        pos = feed != nullptr ? end + 1 : end;
        line = line.substr(0, line.find('\0'));
        while (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            out.push_back(line.substr(colon + 1));
        }
    }
    return out;
}

// Where each line of text starts, and its end, for lines of at most `width` pixels: a line that runs over
// breaks after its latest blank or hyphen, or before the character that ran over (a character wider than
// the width alone keeps a line of its own); empty when the text takes more than 63 lines.
std::vector<size_t> wrap(const std::string& text, int width)
{
    std::vector<size_t> starts { 0 };
    if (text_width(text.c_str()) < width) {
        starts.push_back(text.size());
        return starts;
    }
    int sum = 0;
    size_t blank = std::string::npos;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        sum += text_char_width(c) + text_spacing();
        if (sum > width) {
            size_t next = blank != std::string::npos ? blank + 1 : i;
            if (next <= starts.back()) {
                next = i + 1;
            }
            starts.push_back(next);
            sum = 0;
            blank = std::string::npos;
            i = next;
            continue;
        }
        if (std::isspace(c) || c == '-') {
            blank = i;
        }
        i++;
    }
    starts.push_back(text.size());
    return starts.size() > 64 ? std::vector<size_t> {} : starts;
}

void draw_expected(const std::string& text, unsigned char* picture)
{
    std::vector<size_t> starts = wrap(text, 540);
    if (starts.empty()) {
        return;
    }
    int h = text_height();
    int lines = static_cast<int>(starts.size()) - 1;
    for (int line = 0; line < lines; line++) {
        int y = kHeight - (lines - line) * h;
        if (y < 0) {
            continue;
        }
        std::string part = text.substr(starts[line], starts[line + 1] - starts[line]);
        part.erase(part.find_last_not_of(' ') + 1);
        int w = std::min(text_width(part.c_str()), kWidth);
        unsigned char* at = picture + y * kWidth + (kWidth - w) / 2;
        for (int r = 0; r < h; r++) {
            std::memset(at + r * kWidth, colorTable[0], static_cast<size_t>(w));
        }
        text_to_buf(at, part.c_str(), w, kWidth, colorTable[0x7FFF]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = set_up();
    if (!ready) {
        __builtin_trap();
    }
    std::vector<std::string> subtitles = endgame_read_subtitles(data, size);
    if (subtitles != read_subtitles(data, size)) {
        __builtin_trap();
    }
    text_font(101);
    static std::vector<unsigned char> picture(kWidth * kHeight);
    static std::vector<unsigned char> expected(kWidth * kHeight);
    for (const std::string& text : subtitles) {
        std::fill(picture.begin(), picture.end(), kGround);
        std::fill(expected.begin(), expected.end(), kGround);
        endgame_draw_subtitle(text.c_str(), picture.data());
        draw_expected(text, expected.data());
        if (picture != expected) {
            __builtin_trap();
        }
    }
    return 0;
}
