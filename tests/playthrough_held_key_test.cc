// A key held on the map past its repeat delay, in the whole program on the sample data set, live through the
// platform's event pump: the screen it opens keeps it, however long it is held and whoever repeats it (the
// platform, the pump's own repeat, or a repeat taken in with the press), until the key is let go and given
// again, which closes the screen as a single press does.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "game/shell/display.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/win.h"
#include "support/handover_steps.h"
#include "support/playthrough.h"
#include "support/playthru_hands.h"
#include "support/playthru_input.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The platform's key repeat as a desktop commonly sets it: the first repeat after 400 ms, then 30 a second.
constexpr uint32_t kRepeatDelay = 400;
constexpr uint32_t kRepeatEvery = 33;

// Nothing over the map, the pause's place above the middle of the screen too.
bool nothing_over_map()
{
    return map_alone() && win_get_top_win(320, 180) == display_win;
}

enum class Repeat {
    Platform,  // the platform repeats the key
    Pump,      // the platform gives no repeats: the pump's own repeat does
    WithPress, // the platform repeats, and a repeat comes in the one read with the press, as it does when the
               // program was busy past the repeat delay
};

// The key held `ms` from its press, and let go; Ctrl held around it when `ctrl`.
Hands& hold(Hands& hands, InputDriver& input, int scancode, bool ctrl, uint32_t ms, Repeat repeat)
{
    auto pressed_at = std::make_shared<uint32_t>(0);
    auto next_repeat = std::make_shared<uint32_t>(0);
    return hands
        .then([=, &input] {
            if (ctrl) {
                input.key_down(SDL_SCANCODE_LCTRL);
            }
            input.key_down(scancode);
            *pressed_at = input.now();
            *next_repeat = kRepeatDelay;
            if (repeat == Repeat::WithPress) {
                input.key_down(scancode, true);
            }
            return true;
        })
        .then([=, &input] {
            uint32_t held = input.now() - *pressed_at;
            while (repeat != Repeat::Pump && *next_repeat < ms && *next_repeat <= held) {
                input.key_down(scancode, true);
                *next_repeat += kRepeatEvery;
            }
            if (held < ms) {
                return false;
            }
            input.key_up(scancode);
            if (ctrl) {
                input.key_up(SDL_SCANCODE_LCTRL);
            }
            return true;
        });
}

struct HeldCase {
    const char* what;
    int key;
    bool ctrl;
    uint32_t ms;
    Repeat repeat;
    int closer; // given once the key is let go: it closes the screen
};

// The screen opened by the held key stays up while the key is held and after it is let go, and the closing key
// given then closes it (the same key for the inventory and the automap).
void expect_held_key_keeps_its_screen(const HeldCase& c)
{
    SCOPED_TRACE(c.what);
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.record("hands.vcr", InputPlan().bytes());
    bool watch = false;
    bool opened = false;
    bool closed_early = false;
    bool up_after_release = false;
    bool closed = false;
    Hands hands(play);
    new_game(hands).then([&] { return watch = true; });
    hold(hands, play.input(), c.key, c.ctrl, c.ms, c.repeat)
        .passes(30)
        .then([&] {
            watch = false;
            up_after_release = !nothing_over_map();
            return true;
        });
    hands.tap(c.closer).passes(40).then([&] {
        closed = nothing_over_map();
        return true;
    });
    leave(hands);
    play.observe([&] {
        hands.tick();
        if (watch) {
            opened = opened || !nothing_over_map();
            closed_early = closed_early || (opened && nothing_over_map());
        }
    });
    EXPECT_EQ(play.run(20000), 0);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(closed_early) << "a repeat of the held key closed its screen";
    EXPECT_TRUE(up_after_release);
    EXPECT_TRUE(closed) << "the key given again left the screen up";
}

TEST(PlaythroughHeldKey, IOrTabHeldKeepsTheInventoryOrTheAutomapUntilGivenAgain)
{
    const HeldCase cases[] = {
        {"'i', 0.5 s", SDL_SCANCODE_I, false, 500, Repeat::Platform, SDL_SCANCODE_I},
        {"'i', 1 s", SDL_SCANCODE_I, false, 1000, Repeat::Platform, SDL_SCANCODE_I},
        {"'i', 1.5 s", SDL_SCANCODE_I, false, 1500, Repeat::Platform, SDL_SCANCODE_I},
        {"Tab, 0.5 s", SDL_SCANCODE_TAB, false, 500, Repeat::Platform, SDL_SCANCODE_TAB},
        {"Tab, 1 s", SDL_SCANCODE_TAB, false, 1000, Repeat::Platform, SDL_SCANCODE_TAB},
        {"Tab, 1.5 s", SDL_SCANCODE_TAB, false, 1500, Repeat::Platform, SDL_SCANCODE_TAB},
        {"'i', 1 s, the pump's repeat", SDL_SCANCODE_I, false, 1000, Repeat::Pump, SDL_SCANCODE_I},
        {"Tab, 1 s, the pump's repeat", SDL_SCANCODE_TAB, false, 1000, Repeat::Pump, SDL_SCANCODE_TAB},
        {"'i', a repeat read with the press", SDL_SCANCODE_I, false, 1000, Repeat::WithPress, SDL_SCANCODE_I},
        {"Tab, a repeat read with the press", SDL_SCANCODE_TAB, false, 1000, Repeat::WithPress, SDL_SCANCODE_TAB},
    };
    for (const HeldCase& c : cases) {
        expect_held_key_keeps_its_screen(c);
    }
}

// The other screens the map opens on a key that would end them, the key held 1 s: the screen stays up and its
// closing key closes it. (The quit box, save and load screens take no action on their opening keys.)
TEST(PlaythroughHeldKey, TheOtherScreensAKeyOpensOnTheMapStayWhileItIsHeld)
{
    const HeldCase cases[] = {
        {"character editor, 'c'", SDL_SCANCODE_C, false, 1000, Repeat::Platform, SDL_SCANCODE_ESCAPE},
        {"skill panel, 's'", SDL_SCANCODE_S, false, 1000, Repeat::Platform, SDL_SCANCODE_ESCAPE},
        {"wrist computer, 'p'", SDL_SCANCODE_P, false, 1000, Repeat::Platform, SDL_SCANCODE_ESCAPE},
        {"options, 'o'", SDL_SCANCODE_O, false, 1000, Repeat::Platform, SDL_SCANCODE_ESCAPE},
        {"options, Escape", SDL_SCANCODE_ESCAPE, false, 1000, Repeat::Platform, SDL_SCANCODE_ESCAPE},
        {"help, F1", SDL_SCANCODE_F1, false, 1000, Repeat::Platform, SDL_SCANCODE_ESCAPE},
        {"pause, Ctrl-P", SDL_SCANCODE_P, true, 1000, Repeat::Platform, SDL_SCANCODE_ESCAPE},
    };
    for (const HeldCase& c : cases) {
        expect_held_key_keeps_its_screen(c);
    }
}

// 'i' or Tab held 1 s with its first repeat read with the press (the recorder writes that repeat in the pass of
// the press), recorded by the program's own recorder and replayed: the live run keeps the screen up until the key
// is given again, and every pass of the replay ends with the same top window as the live run's.
TEST(PlaythroughHeldKey, AReplayOfAHeldKeyKeepsItsScreenAsTheLiveRunDid)
{
    const HeldCase cases[] = {
        {"'i'", SDL_SCANCODE_I, false, 1000, Repeat::WithPress, SDL_SCANCODE_I},
        {"Tab", SDL_SCANCODE_TAB, false, 1000, Repeat::WithPress, SDL_SCANCODE_TAB},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> recording;
        PassLooks live_tops;
        bool watch = false;
        bool opened = false;
        bool closed_early = false;
        {
            Playthrough live;
            ASSERT_TRUE(live.built());
            live.record("mine.vcr", InputPlan().bytes());
            Hands hands(live);
            new_game(hands).then([&] { return watch = true; });
            hold(hands, live.input(), c.key, c.ctrl, c.ms, c.repeat)
                .passes(30)
                .then([&] {
                    watch = false;
                    return true;
                })
                .tap(c.closer)
                .passes(40);
            leave(hands);
            live.observe([&] {
                hands.tick();
                if (obj_dude != nullptr) {
                    live_tops[vcr_counter] = {top_width()};
                }
                if (watch) {
                    opened = opened || !nothing_over_map();
                    closed_early = closed_early || (opened && nothing_over_map());
                }
            });
            EXPECT_EQ(live.run(20000), 0);
            EXPECT_TRUE(hands.done()) << hands.at();
            recording = read_file(live.dir().join("data/mine.vcr"));
        }
        EXPECT_FALSE(closed_early) << "a repeat of the held key closed its screen";
        ASSERT_FALSE(recording.empty());

        expect_replay_alike(live_tops, replay_looks(recording, [] { return std::vector<int>{top_width()}; }),
                            "the top window's width");
    }
}

// The save screen opened from the map, Return held 1 s on its first slot: the description box that Return opens
// stays up, and no game is saved, until Escape cancels it.
TEST(PlaythroughHeldKey, ReturnHeldOnASaveSlotKeepsTheDescriptionBoxOpen)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.record("hands.vcr", InputPlan().bytes());
    static int saves = 0;
    saves = 0;
    display_set_print_hook([](const char* text) { saves += std::strcmp(text, "Game saved.") == 0 ? 1 : 0; });
    bool watch = false;
    bool opened = false;
    bool closed_early = false;
    bool up_after_release = false;
    bool cancelled = false;
    auto description_up = [] { return top_width() == 640 && box_width() != 640; };
    Hands hands(play);
    new_game(hands)
        .ctrl_tap(SDL_SCANCODE_S)
        .until([] { return top_width() == 640; })
        .passes(10)
        .then([&] { return watch = true; });
    hold(hands, play.input(), SDL_SCANCODE_RETURN, false, 1000, Repeat::Platform)
        .passes(30)
        .then([&] {
            watch = false;
            up_after_release = description_up();
            return true;
        })
        .tap(SDL_SCANCODE_ESCAPE)
        .passes(20)
        .then([&] {
            cancelled = top_width() == 640 && box_width() == 640;
            return true;
        })
        .tap(SDL_SCANCODE_ESCAPE)
        .until(in_start_map)
        .passes(20);
    leave(hands);
    play.observe([&] {
        hands.tick();
        if (watch) {
            opened = opened || description_up();
            closed_early = closed_early || (opened && !description_up());
        }
    });
    EXPECT_EQ(play.run(20000), 0);
    display_set_print_hook(nullptr);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(closed_early) << "a repeat of Return accepted the description";
    EXPECT_TRUE(up_after_release);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(saves, 0);
}

} // namespace
