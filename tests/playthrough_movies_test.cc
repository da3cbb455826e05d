// The pictures between the main menu and what it starts, in the whole program on the sample data set: the
// intro started by the pointer plays to its end each time and gives the pointer back where it was.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "game/shell/game_main.h"
#include "int/movie.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "support/playthrough.h"
#include "support/pointer_click.h"
#include "support/screen_shot.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Steps run from the program's waits, at most one an input pass, so a press and its release are read apart.
class Steps {
public:
    using Step = std::function<bool()>;
    explicit Steps(InputDriver& driver) : driver_(driver) {}

    Steps& then(Step step)
    {
        steps_.push_back(std::move(step));
        return *this;
    }
    // The pointer moved onto the button that gives `code`, a pass resting there, the left button pressed and,
    // on the next pass, released.
    Steps& click_code(int code)
    {
        auto phase = std::make_shared<int>(0);
        InputDriver* d = &driver_;
        return then([d, code, phase] {
            int x = 0;
            int y = 0;
            int id = button_of_code(code);
            switch (*phase) {
            case 0: {
                if (id == -1 || !button_hit_point(id, &x, &y)) {
                    return false;
                }
                int mx = 0;
                int my = 0;
                mouse_get_position(&mx, &my);
                if (mx != x || my != y) {
                    d->mouse_move(x - mx, y - my);
                    return false;
                }
                *phase = 1;
                return false;
            }
            case 1:
                d->mouse_left(true);
                *phase = 2;
                return false;
            default:
                d->mouse_left(false);
                *phase = 0;
                return true;
            }
        });
    }
    void tick()
    {
        if (index_ >= steps_.size() || vcr_counter == last_pass_) {
            return;
        }
        last_pass_ = vcr_counter;
        if (steps_[index_]()) {
            index_++;
        }
    }
    size_t done() const { return index_; }
    size_t count() const { return steps_.size(); }

private:
    InputDriver& driver_;
    std::vector<Step> steps_;
    size_t index_ = 0;
    uint32_t last_pass_ = UINT32_MAX;
};

int frames_shown = 0;
void count_frame(unsigned char*, int, int, int, int, int, int, int)
{
    frames_shown++;
}

// The colour the window shows at (x, y) of the screen, as presented.
SDL_Color presented(int x, int y)
{
    SDL_Surface* s = gSdlTextureSurface;
    uint32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                s->format->BytesPerPixel);
    SDL_Color c {};
    SDL_GetRGB(value, s->format, &c.r, &c.g, &c.b);
    return c;
}

// Whether the screen, and the picture presented from it, show the pointer's picture where the pointer is.
bool pointer_drawn()
{
    unsigned char* shape = nullptr;
    int width = 0;
    int height = 0;
    int full = 0;
    int hotx = 0;
    int hoty = 0;
    unsigned char trans = 0;
    mouse_get_shape(&shape, &width, &height, &full, &hotx, &hoty, &trans);
    Rect rect;
    mouse_get_rect(&rect);
    int opaque = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            unsigned char pixel = shape[y * full + x];
            if (pixel == trans) {
                continue;
            }
            opaque++;
            if (shown_pixel(rect.left + x, rect.top + y) != pixel) {
                return false;
            }
            SDL_Color want = gSdlSurface->format->palette->colors[pixel];
            SDL_Color got = presented(rect.left + x, rect.top + y);
            if (want.r != got.r || want.g != got.g || want.b != got.b) {
                return false;
            }
        }
    }
    return opaque > 0;
}

// A click on INTRO plays the whole movie, the second time as the first, and back in the menu the pointer is
// drawn on the button it clicked before it moves at all.
TEST(PlaythroughMovies, IntroByThePointerPlaysToItsEndEachTimeAndThePointerComesBackDrawn)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.record("intro.vcr", play.plan().bytes());
    Steps steps(play.input());
    std::vector<int> frames;
    std::vector<bool> drawn_back;
    int clicked_x = -1;
    int clicked_y = -1;
    for (int round = 0; round < 2; round++) {
        steps.then([] { return main_menu_is_shown() && button_of_code('i') != -1; })
            .click_code('i')
            .then([&] {
                frames_shown = 0;
                mouse_get_position(&clicked_x, &clicked_y);
                return true;
            })
            .then([] { return !main_menu_is_shown(); })
            .then([] { return main_menu_is_shown() && !mouse_hidden(); })
            .then([&] {
                frames.push_back(frames_shown);
                drawn_back.push_back(true);
                return true;
            })
            // Twenty passes of the pointer resting where it clicked.
            .then([&, passes = std::make_shared<int>(0)] {
                int x = 0;
                int y = 0;
                mouse_get_position(&x, &y);
                bool ok = x == clicked_x && y == clicked_y && pointer_drawn();
                if (!ok) {
                    drawn_back.back() = false;
                }
                return ++*passes >= 20;
            });
    }
    steps.then([] { return main_menu_is_shown(); }).click_code('e');

    movieSetCaptureFrameFunc(count_frame);
    play.observe([&] { steps.tick(); });
    EXPECT_EQ(play.run(40000), 0);
    movieSetCaptureFrameFunc(nullptr);
    EXPECT_FALSE(play.overran()) << "stopped at step " << steps.done() << " of " << steps.count();
    EXPECT_EQ(frames, (std::vector<int>{4, 4}));
    EXPECT_EQ(drawn_back, (std::vector<bool>{true, true}));
}

// The colours of the ink the intro's title is drawn in, as each of its frames is shown.
std::vector<std::vector<int>> ink_at_frames;
void keep_ink(unsigned char*, int, int, int, int, int, int, int)
{
    const unsigned char* p = getSystemPalette() + 100 * 3;
    ink_at_frames.push_back({p[0], p[1], p[2]});
}

// The intro at start-up, after the studio's movie, fades in from black over its first two frames: the first is
// shown halfway there in its own colours, not in the palette that was up before it.
TEST(PlaythroughMovies, TheStartUpIntroShowsItsFirstFrameInItsOwnColours)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    ink_at_frames.clear();
    movieSetCaptureFrameFunc(keep_ink);
    play.observe([&] {
        if (in_main_menu) {
            movieSetCaptureFrameFunc(nullptr);
            VXW_add_input_buffer(27);
        }
    });
    EXPECT_EQ(play.run(40000), 0);
    movieSetCaptureFrameFunc(nullptr);
    EXPECT_FALSE(play.overran());
    // The studio's two frames come first, in full colour: no effect fades that movie in. Then the intro's
    // ink, (63, 62, 56): half of it on its first frame (the effect's first of two steps), then all of it.
    ASSERT_EQ(ink_at_frames.size(), 6u);
    EXPECT_EQ(ink_at_frames[0], (std::vector<int>{63, 62, 56}));
    EXPECT_EQ(ink_at_frames[2], (std::vector<int>{31, 31, 28}));
    EXPECT_EQ(ink_at_frames[5], (std::vector<int>{63, 62, 56}));
}

} // namespace
