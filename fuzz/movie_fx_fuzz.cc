// Feeds arbitrary bytes to the movie palette effects as a movie's effect list (its ".cfg" file), then runs the
// effects over a range of frames with the movie's palette changing between them, and at the edges of every
// effect the list holds. The target reads the list on its own (sections, keys, values, comments, long lines)
// and builds the effects it describes: the start must fail exactly when it describes none, and every frame must
// be faded, or left alone, and every palette change passed on or held back, as those effects say.
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "game/sound/moviefx.h"
#include "game/world/palette.h"
#include "config_text.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

using namespace drovane::fuzz;

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "movie_fx: %s differs\n", what);
    std::abort();
}

std::string lower(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Section and key names compare without regard to letter case.
using Sections = std::map<std::string, std::map<std::string, std::string>>;

// The configuration as the format reads: a line is read up to 255 bytes (the rest of a longer one is dropped)
// and ends at a NUL; ';' starts a comment; "[name]" anywhere on a line names the section; "key = value" sets a
// key, both trimmed, the last setting winning. Lines before any section name go to the section the previous
// file ended in.
Sections parse_config(const uint8_t* data, size_t size, std::string section)
{
    Sections out;
    size_t at = 0;
    while (at < size) {
        const uint8_t* newline = static_cast<const uint8_t*>(std::memchr(data + at, '\n', size - at));
        size_t end = newline != nullptr ? static_cast<size_t>(newline - data) + 1 : size;
        size_t kept = end - at < 255 ? end - at : 255;
        std::string line(reinterpret_cast<const char*>(data + at), kept);
        at = end;
        line = config_line_content(line);
        size_t open = line.find('[');
        size_t close = open != std::string::npos ? line.find(']', open + 1) : std::string::npos;
        if (close != std::string::npos) {
            section = config_trimmed(line.substr(open + 1, close - open - 1));
            continue;
        }
        size_t equals = line.find('=');
        if (equals != std::string::npos) {
            std::string key = lower(config_trimmed(line.substr(0, equals)));
            out[lower(section)][key] = config_trimmed(line.substr(equals + 1));
        }
    }
    return out;
}

const std::string* lookup(const Sections& config, const std::string& section, const char* key)
{
    auto s = config.find(lower(section));
    if (s == config.end()) {
        return nullptr;
    }
    auto k = s->second.find(key);
    return k != s->second.end() ? &k->second : nullptr;
}

// A number as the C library's decimal reading gives it, held to the int range.
int number(const std::string& text)
{
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// A list of count numbers separated by commas: text past the count-th is ignored, fewer is a failure.
bool numbers(const std::string* text, int count, std::vector<int>* out)
{
    if (text == nullptr) {
        return false;
    }
    std::string rest = *text;
    out->clear();
    for (int i = 0; i < count; i++) {
        size_t comma = rest.find(',');
        if (comma == std::string::npos && i < count - 1) {
            return false;
        }
        out->push_back(number(rest.substr(0, comma)));
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    return true;
}

struct Effect {
    long long start;
    long long end;
    int steps;
    bool fade_in;
    unsigned char colour[3];
};

// The effects in the order they are looked up: the last listed first.
std::vector<Effect> read_effects(const Sections& config)
{
    std::vector<Effect> out;
    const std::string* total_text = lookup(config, "info", "total_effects");
    int total = total_text != nullptr ? number(*total_text) : 0;
    // The reader's bound on the count (a refusal, not a format rule).
    if (total <= 0 || total > 10000) {
        return out;
    }
    std::vector<int> frames;
    if (!numbers(lookup(config, "info", "effect_frames"), total, &frames)) {
        return out;
    }
    for (int frame : frames) {
        std::string section = std::to_string(frame);
        const std::string* type = lookup(config, section, "fade_type");
        std::vector<int> colour;
        const std::string* steps = lookup(config, section, "fade_steps");
        if (type == nullptr || (lower(*type) != "in" && lower(*type) != "out")
            || !numbers(lookup(config, section, "fade_color"), 3, &colour) || steps == nullptr) {
            continue;
        }
        Effect e{frame, 0, number(*steps), lower(*type) == "in", {}};
        e.end = e.start + e.steps - 1;
        for (int i = 0; i < 3; i++) {
            e.colour[i] = static_cast<unsigned char>(colour[i]);
        }
        out.insert(out.begin(), e);
    }
    return out;
}

struct Model {
    std::vector<Effect> effects;
    bool inside = false;
    unsigned char source[768] = {};
    unsigned char screen[768];

    int frame(long long frame)
    {
        for (const Effect& e : effects) {
            if (e.start <= frame && frame <= e.end) {
                long long step = frame - e.start + 1;
                for (int i = 0; i < 768; i++) {
                    long long s = source[i];
                    long long c = e.colour[i % 3];
                    long long v = e.fade_in ? c - (c - s) * step / e.steps : s - (s - c) * step / e.steps;
                    screen[i] = static_cast<unsigned char>(v);
                }
                inside = true;
                return 1;
            }
        }
        inside = false;
        return 0;
    }

    // Inside a fade the movie's colours wait for the next frame's fade (no movie plays here to fade them now).
    void colours(const unsigned char* palette, int first, int last)
    {
        std::memcpy(source + first * 3, palette, static_cast<size_t>(last - first + 1) * 3);
        if (!inside) {
            std::memcpy(screen + first * 3, palette, static_cast<size_t>(last - first + 1) * 3);
        }
    }
};

void check_frame(Model& model, long long frame)
{
    if (frame < INT_MIN || frame > INT_MAX) {
        return;
    }
    if (moviefx_callback_func(static_cast<int>(frame)) != model.frame(frame)) {
        fail("effect found for a frame");
    }
    if (std::memcmp(current_palette, model.screen, 768) != 0) {
        fail("palette of a frame");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = config_init(&game_config) && test::fuzz_db_open() && moviefx_init() == 0;
    if (!ready || !test::fuzz_write_input("art/cuts/fuzz.cfg", data, size)) {
        return 0;
    }
    Model model;
    model.effects = read_effects(parse_config(data, size, config_current_section()));
    for (int i = 0; i < 768; i++) {
        current_palette[i] = static_cast<unsigned char>(i * 5 + 1);
    }
    std::memcpy(model.screen, current_palette, 768);
    int started = moviefx_start("art\\cuts\\fuzz.mve");
    if ((started == 0) != !model.effects.empty()) {
        fail("start");
    }
    if (std::memcmp(current_palette, model.screen, 768) != 0) {
        fail("palette at the start");
    }
    if (started == 0) {
        for (const Effect& e : model.effects) {
            model.inside = model.inside || e.start <= 1;
        }
        std::vector<unsigned char> palette(768);
        for (int frame = 0; frame < 64; frame++) {
            for (size_t i = 0; i < palette.size(); i++) {
                palette[i] = static_cast<unsigned char>((i + static_cast<size_t>(frame)) % 64);
            }
            if (frame % 8 == 0) {
                int first = frame % 4;
                int last = 255 - frame % 3;
                moviefx_palette_func(palette.data(), first, last);
                model.colours(palette.data(), first, last);
                if (std::memcmp(current_palette, model.screen, 768) != 0) {
                    fail("palette passed on");
                }
            }
            check_frame(model, frame);
        }
        // Each effect at its edges and its middle, frames outside any movie's length included.
        size_t probed = 0;
        for (size_t k = 0; k < model.effects.size() && probed < 64; k++, probed++) {
            const Effect e = model.effects[k];
            for (long long frame : {e.start - 1, e.start, (e.start + e.end) / 2, e.end, e.end + 1}) {
                check_frame(model, frame);
            }
        }
    }
    moviefx_stop();
    return 0;
}
