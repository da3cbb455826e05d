// Feeds arbitrary bytes to the movie player as a movie's subtitle file, and plays a small movie of twelve frames
// with subtitles on, buffered, direct and scaled, so that every due line is printed under the picture.
// The target reads the file on its own (lines of at most 258 bytes as the line reader hands them out, cut at
// the first line feed and the first carriage return, the frame number before the first colon as atoi reads
// it, the text after it) and checks, for each run:
// - the lines reported as read and, in order, the lines without a colon reported as refused;
// - which texts are printed after each frame: every entry whose frame has come, from the front of the list
//   in file order, each once. A font of its own records what is printed: its glyphs have no width, so a
//   text is never wrapped and reaches the font whole (the first 255 bytes, what one printed line holds).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "int/movie.h"
#include "int/window.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/text.h"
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

// What happened during a run, in order: texts printed, frames ended, and debug lines.
struct Event {
    enum Kind { Print, Frame, Refused, ReadCount } kind;
    std::string text;
    int number;
};
std::vector<Event> events;

constexpr int kRecordingFont = 931;

void rec_font(int) { }
void rec_to_buf(unsigned char*, const char* s, int, int, int)
{
    events.push_back({ Event::Print, s, 0 });
}
int rec_height() { return 1; }
int rec_width(const char*) { return 1; }
int rec_char_width(int) { return 0; }
int rec_mono_width(const char*) { return 1; }
int rec_spacing() { return 0; }
int rec_size(const char*) { return 1; }
int rec_max() { return 1; }

int frame_ended(int frame)
{
    events.push_back({ Event::Frame, std::string(), frame });
    return 0;
}

int debug_seen(const char* text)
{
    static const char kRefused[] = "subtitle: couldn't parse ";
    int count = 0;
    char tail = 0;
    if (std::strncmp(text, kRefused, sizeof(kRefused) - 1) == 0) {
        events.push_back({ Event::Refused, text + sizeof(kRefused) - 1, 0 });
    } else if (std::sscanf(text, "Read %d subtitles%c", &count, &tail) == 2 && tail == '\n') {
        events.push_back({ Event::ReadCount, std::string(), count });
    }
    return 0;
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
    movieSetCallback(frame_ended);
    FontMgr recorder = { kRecordingFont, kRecordingFont, rec_font, rec_to_buf, rec_height, rec_width,
        rec_char_width, rec_mono_width, rec_spacing, rec_size, rec_max };
    if (text_add_manager(&recorder) != 0) {
        return false;
    }
    debug_register_func(debug_seen);
    return test::write_file(test::fuzz_dir().join("fuzz.mve"), w.bytes());
}

[[noreturn]] void fail(const char* what, int flags)
{
    std::fprintf(stderr, "movie_subtitles_fuzz: %s (flags %d)\n", what, flags);
    std::abort();
}

struct Line {
    bool parsed;
    int frame;
    std::string text;
};

// atoi as the C library reads it: blanks, a sign, digits, saturating as a long does and then cut to an int.
int c_atoi(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) {
        i++;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        i++;
    }
    unsigned long long value = 0;
    bool saturated = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; i++) {
        value = value * 10 + static_cast<unsigned>(s[i] - '0');
        if (value > 9223372036854775808ULL) {
            saturated = true;
            value = 9223372036854775808ULL;
        }
    }
    long long result;
    if (negative) {
        result = value >= 9223372036854775808ULL ? INT64_MIN : -static_cast<long long>(value);
    } else {
        result = saturated || value > 9223372036854775807ULL ? INT64_MAX : static_cast<long long>(value);
    }
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(result)));
}

std::vector<Line> read_lines(const uint8_t* data, size_t size)
{
    std::vector<Line> lines;
    size_t at = 0;
    while (at < size) {
        std::string piece;
        while (at < size && piece.size() < 258) {
            char ch = static_cast<char>(data[at++]);
            piece.push_back(ch);
            if (ch == '\n') {
                break;
            }
        }
        std::string line = piece.substr(0, piece.find('\0'));
        line = line.substr(0, line.find('\n'));
        line = line.substr(0, line.find('\r'));
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            lines.push_back({ false, 0, line });
        } else {
            lines.push_back({ true, c_atoi(line.substr(0, colon)), line.substr(colon + 1) });
        }
    }
    return lines;
}

void check_run(const std::vector<Line>& lines, int flags)
{
    size_t e = 0;
    for (const Line& line : lines) {
        if (line.parsed) {
            continue;
        }
        // The debug output holds 259 characters of a message.
        std::string said = ("subtitle: couldn't parse " + line.text + "\n").substr(0, 259);
        said = said.substr(sizeof("subtitle: couldn't parse ") - 1);
        if (e == events.size() || events[e].kind != Event::Refused || events[e].text != said) {
            fail("a line without a colon is not refused in its place", flags);
        }
        e++;
    }
    if (e == events.size() || events[e].kind != Event::ReadCount || events[e].number != static_cast<int>(lines.size())) {
        fail("the lines read are miscounted", flags);
    }
    e++;

    // After each frame: the texts of the entries that have come due, from the front of the list, each printed
    // once (an empty text prints nothing).
    std::vector<const Line*> pending;
    for (const Line& line : lines) {
        if (line.parsed) {
            pending.push_back(&line);
        }
    }
    size_t front = 0;
    int frames = 0;
    std::vector<std::string> printed;
    for (; e < events.size(); e++) {
        if (events[e].kind == Event::Print) {
            printed.push_back(events[e].text);
            continue;
        }
        if (events[e].kind != Event::Frame) {
            fail("a debug line comes during the run", flags);
        }
        frames++;
        std::vector<std::string> due;
        while (front < pending.size() && pending[front]->frame <= events[e].number) {
            std::string shown = pending[front]->text.substr(0, 255);
            if (!shown.empty()) {
                due.push_back(shown);
            }
            front++;
        }
        if (printed != due) {
            std::fprintf(stderr, "movie_subtitles_fuzz: after frame %d printed", events[e].number);
            for (const std::string& text : printed) {
                std::fprintf(stderr, " [%s]", text.c_str());
            }
            std::fprintf(stderr, ", expected");
            for (const std::string& text : due) {
                std::fprintf(stderr, " [%s]", text.c_str());
            }
            std::fprintf(stderr, "\n");
            fail("the subtitles printed differ", flags);
        }
        printed.clear();
    }
    if (!printed.empty() || frames == 0) {
        fail(frames == 0 ? "no frame is played" : "a subtitle is printed after the last frame", flags);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = set_up();
    static int win = ready ? createWindow("movie", 0, 0, 640, 480, 0, 0) : -1;
    if (win == -1 || !test::fuzz_write_input("fuzz.sve", data, size)) {
        return 0;
    }
    std::vector<Line> lines = read_lines(data, size);
    for (int flags : { 8, 8 | 4, 8 | 1 }) {
        text_font(kRecordingFont);
        events.clear();
        movieSetFlags(flags);
        if (movieRun(windowGetSpecificVXWID(win), "fuzz.mve") != 0) {
            fail("the movie does not start", flags);
        }
        for (int pass = 0; pass < 40 && moviePlaying(); pass++) {
            movieUpdate();
        }
        movieClose();
        check_run(lines, flags);
    }
    return 0;
}
