// Feeds arbitrary bytes to the mouse cursor manager as an animated cursor description, whose frames name the
// pictures of the scratch directory (and others that are missing), then runs its animation back and forth and
// switches to a plain picture. The target reads the description on its own: the cursor must load exactly when
// its first line says "anim" with a usable frame count and turn time, and every frame line names a picture of
// the first one's size; a loaded cursor must then hold that many frames and turn, on a clock of the target's,
// the short way toward each target frame at the pace the turn time gives, showing each frame with its own
// size and hot spot.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "int/mousemgr.h"
#include "plib/vxw/mouse.h"
#include "support/fuzz_scratch.h"
#include "support/pcx_writer.h"
#include "support/scratch.h"

using namespace drovane;

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "cursor_anim: %s differs\n", what);
    std::abort();
}

unsigned now = 0;

int rate()
{
    return 1000;
}

unsigned clock_now()
{
    return now;
}

bool set_up()
{
    if (!test::fuzz_windows_open()) {
        return false;
    }
    mousemgrSetTimeCallback(rate, clock_now);
    std::vector<uint8_t> picture = test::pcx_file(test::pcx_test_image(12, 9));
    std::vector<uint8_t> tiny = test::pcx_file(test::pcx_test_image(1, 1));
    std::vector<uint8_t> turned = test::pcx_file(test::pcx_test_image(9, 12));
    return test::write_file(test::fuzz_dir().join("x.pcx"), picture)
        && test::write_file(test::fuzz_dir().join("y.pcx"), tiny)
        && test::write_file(test::fuzz_dir().join("v.pcx"), turned)
        && test::write_file(test::fuzz_dir().join("hand.mou"), picture);
}

// The pictures a frame can name (letter case aside) and their sizes; any other name is missing.
bool picture_size(std::string name, int* width, int* height)
{
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static const struct {
        const char* name;
        int width;
        int height;
    } pictures[] = {{"x.pcx", 12, 9}, {"y.pcx", 1, 1}, {"v.pcx", 9, 12}};
    for (const auto& p : pictures) {
        if (name == p.name) {
            *width = p.width;
            *height = p.height;
            return true;
        }
    }
    return false;
}

struct Frame {
    int width = 0;
    int height = 0;
    int hotx = 0;
    int hoty = 0;
};

struct Description {
    bool ok = false;
    // A frame named by a path: whether it loads is not this target's to say.
    bool unsure = false;
    float seconds = 0;
    std::vector<Frame> frames;
};

// A line as a reader of 80-byte lines gets it: up to 79 bytes or through its line end, cut at a NUL and at the
// first carriage return or line feed. False at the end of the file.
bool next_line(const uint8_t* data, size_t size, size_t* at, std::string* line)
{
    if (*at >= size) {
        return false;
    }
    size_t n = 0;
    while (n < 79 && *at + n < size && data[*at + n] != '\n') {
        n++;
    }
    if (n < 79 && *at + n < size) {
        n++;
    }
    line->assign(reinterpret_cast<const char*>(data + *at), n);
    *at += n;
    *line = line->substr(0, line->find('\0'));
    *line = line->substr(0, line->find_first_of("\r\n"));
    return true;
}

// A decimal number as the C library's scanning reads one into an int; false when there is none.
bool scan_int(const char** text, int* value)
{
    char* end = nullptr;
    long v = std::strtol(*text, &end, 10);
    if (end == *text) {
        return false;
    }
    *value = static_cast<int>(v);
    *text = end;
    return true;
}

Description read_description(const uint8_t* data, size_t size)
{
    Description out;
    size_t at = 0;
    std::string line;
    if (!next_line(data, size, &at, &line) || strncasecmp(line.c_str(), "anim", 4) != 0) {
        return out;
    }
    size_t blank = line.find(' ');
    if (blank == std::string::npos) {
        return out;
    }
    const char* text = line.c_str() + blank + 1;
    int count = 0;
    if (!scan_int(&text, &count)) {
        return out;
    }
    char* end = nullptr;
    out.seconds = std::strtof(text, &end);
    // The reader's bounds: frame numbers are signed bytes, and a turn lasts at most an hour.
    if (end == text || count < 1 || count > MOUSEMGR_MAX_FRAMES || !std::isfinite(out.seconds) || out.seconds < 0
        || out.seconds > MOUSEMGR_MAX_SECONDS) {
        return out;
    }
    for (int i = 0; i < count; i++) {
        if (!next_line(data, size, &at, &line) || line.empty()) {
            return out;
        }
        size_t space = line.find(' ');
        if (space == std::string::npos) {
            return out;
        }
        std::string name = line.substr(0, space);
        Frame frame;
        const char* hot = line.c_str() + space + 1;
        if (scan_int(&hot, &frame.hotx)) {
            scan_int(&hot, &frame.hoty);
        }
        if (name.find_first_of("/\\") != std::string::npos) {
            out.unsure = true;
            return out;
        }
        if (!picture_size(name, &frame.width, &frame.height)
            || (i > 0 && (frame.width != out.frames[0].width || frame.height != out.frames[0].height))) {
            return out;
        }
        out.frames.push_back(frame);
    }
    out.ok = true;
    return out;
}

struct Anim {
    int count = 0;
    int current = 0;
    int target = 0;
    int direction = 0;
    unsigned next = 0;
    unsigned period = 0;

    // The short way round the ring of frames; a tie turns forwards when the target is ahead, else backwards.
    void turn_to(int frame)
    {
        target = static_cast<signed char>(frame);
        if (target < current) {
            direction = current - target < target + count - current ? -1 : 1;
        } else {
            direction = target - current < current + count - target ? 1 : -1;
        }
    }

    void update()
    {
        if (now < next) {
            return;
        }
        next = now + period;
        if (current == target) {
            return;
        }
        current = (current + direction + count) % count;
    }
};

// The size and hot spot of the picture the mouse shows.
struct Shown {
    int width = 0;
    int height = 0;
    int hotx = 0;
    int hoty = 0;
};

Shown shown_shape()
{
    Shown shown;
    unsigned char* buf = nullptr;
    int full = 0;
    unsigned char trans = 0;
    mouse_get_shape(&buf, &shown.width, &shown.height, &full, &shown.hotx, &shown.hoty, &trans);
    return shown;
}

void check_state(const Anim& anim, const Description& d)
{
    int current = 0;
    int target = 0;
    int direction = 0;
    int count = 0;
    mousemgrGetAnimState(&current, &target, &direction, &count);
    if (!mousemgrAnimating() || count != anim.count || current != anim.current || target != anim.target
        || direction != anim.direction) {
        fail("animation state");
    }
    Shown shown = shown_shape();
    // The mouse holds a hot spot within its own bounds.
    const Frame& f = d.frames[static_cast<size_t>(anim.current)];
    if (shown.width != f.width || shown.height != f.height
        || shown.hotx != std::clamp(f.hotx, -MOUSE_MAX_HOT_SPOT, MOUSE_MAX_HOT_SPOT)
        || shown.hoty != std::clamp(f.hoty, -MOUSE_MAX_HOT_SPOT, MOUSE_MAX_HOT_SPOT)) {
        fail("frame shown");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = set_up();
    // Each input under a name of its own, never cached before (a refused description leaves nothing in the
    // cache, so a name used again could find a cursor loaded long ago); the cache of 32 fills and drops its
    // oldest entries.
    static unsigned long long serial = 0;
    static std::string previous;
    if (!previous.empty()) {
        std::remove(test::fuzz_dir().join(previous).c_str());
    }
    std::string name = "f" + std::to_string(serial++) + ".ani";
    previous = name;
    if (!ready || !test::fuzz_write_input(name, data, size)) {
        return 0;
    }
    const Description d = read_description(data, size);
    now = 1000;
    mousemgrResetMouse();
    Anim anim;
    anim.count = static_cast<int>(d.frames.size());
    if (anim.count > 0) {
        anim.period = static_cast<unsigned>(static_cast<long long>(rate() * (static_cast<double>(d.seconds) / anim.count)));
    }
    bool first = true;
    for (int frame : { 0, -1, 3, 1 }) {
        int set = mouseSetFrame(name.c_str(), frame);
        if (d.unsure) {
            return 0;
        }
        if (set != (d.ok ? 1 : 0)) {
            fail("load");
        }
        if (set == 0) {
            if (mousemgrAnimating()) {
                fail("animating after a failed load");
            }
            break;
        }
        if (first) {
            anim.target = static_cast<signed char>(frame);
            anim.direction = frame < anim.count / 2 ? 1 : -1;
            first = false;
        } else {
            anim.turn_to(frame);
        }
        anim.next = now;
        check_state(anim, d);
        for (int pass = 0; pass < 8; pass++) {
            now += 150;
            mousemgrUpdate();
            anim.update();
            check_state(anim, d);
        }
    }
    if (mouseSetMousePointer(name.c_str()) != (d.ok ? 1 : 0)) {
        fail("pointer set by name");
    }
    if (d.ok) {
        anim.current = 0;
        anim.target = 0;
        check_state(anim, d);
    }
    mousemgrUpdate();
    if (mouseSetMouseShape("x.pcx", 3, 4) != 1 || mousemgrAnimating()) {
        fail("plain picture");
    }
    Shown shown = shown_shape();
    if (shown.width != 12 || shown.height != 9 || shown.hotx != 3 || shown.hoty != 4) {
        fail("plain picture's shape");
    }
    return 0;
}
