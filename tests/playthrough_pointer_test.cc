// The pointer's motion in order with the presses, in the whole program on the sample data set, live through the
// platform's event pump: a button let go with the pointer moved off at once, the release and the motion taken in by
// one read, acts where it was let go; and which press a screen ends on, and which press after it is that one's
// repeat, go by the order and the count the platform gave them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/shell/dbox.h"
#include "game/shell/game_main.h"
#include "game/world/object.h"
#include "plib/vxw/keycode.h"
#include "plib/vxw/vcr.h"
#include "support/handover_steps.h"
#include "support/playthrough.h"
#include "support/playthru_hands.h"
#include "support/playthru_input.h"
#include "support/shell_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

struct ButtonCase {
    const char* what;
    std::function<Hands&(Hands&)> open; // until the screen reads input
    int code;                           // the button's code
    bool (*acted)();                    // what the button does, done
};

// The options menu's and the automap's DONE over the map, the selection's TAKE and the quit box's YES: pressed,
// then let go with a move of 100 pixels off the button straight after, the release and the motion taken in by one
// read, or the motion a read later. Either way the button was let go over itself, so it acts.
TEST(PlaythroughPointer, AButtonLetGoWithAMoveOffAtOnceActs)
{
    const ButtonCase cases[] = {
        {"options menu's DONE",
         [](Hands& h) -> Hands& {
             return new_game(h).tap(SDL_SCANCODE_O).until([] { return top_width() == SHELL_OPTIONS_WIDTH; });
         },
         504, map_alone},
        {"automap's DONE",
         [](Hands& h) -> Hands& {
             return new_game(h).tap(SDL_SCANCODE_TAB).until([] { return !map_alone(); });
         },
         KEY_CODE_ESCAPE, map_alone},
        {"selection's TAKE",
         [](Hands& h) -> Hands& {
             return h.until(menu_reads).passes(5).tap(SDL_SCANCODE_N)
                 .until([] { return !in_main_menu && top_width() == 640 && !main_menu_is_shown(); });
         },
         't', in_start_map},
        {"quit box's YES",
         [](Hands& h) -> Hands& {
             return new_game(h).ctrl_tap(SDL_SCANCODE_Q).until([] { return top_width() == SHELL_LARGE_BOX_WIDTH; });
         },
         DBOX_FIRST_BUTTON, menu_reads},
    };
    for (const ButtonCase& c : cases) {
        for (bool same_read : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (same_read ? ", the motion in the release's read" : ", a read later"));
            Playthrough play;
            ASSERT_TRUE(play.built());
            play.input().stamp_when_taken_in(true);
            play.record("hands.vcr", InputPlan().bytes());
            bool acted = false;
            Hands hands(play);
            c.open(hands).passes(5).move_to(button_point(c.code)).passes(2)
                .then(left_button(play, true, 1)).passes(2)
                .then([&play, same_read] {
                    play.input().mouse_left_event(false, 1);
                    if (same_read) {
                        play.input().mouse_move(0, -100);
                    }
                    return true;
                })
                .passes(1).then([&play, same_read] {
                    if (!same_read) {
                        play.input().mouse_move(0, -100);
                    }
                    return true;
                })
                .passes(60).then([&] {
                    acted = c.acted();
                    return true;
                });
            if (c.acted == menu_reads) {
                hands.until(menu_reads).passes(5).tap(SDL_SCANCODE_ESCAPE);
            } else {
                leave(hands.until(map_alone));
            }
            play.observe([&] { hands.tick(); });
            EXPECT_EQ(play.run(20000), 0);
            EXPECT_TRUE(hands.done()) << hands.at();
            EXPECT_TRUE(acted) << "the release was judged where the pointer ended";
        }
    }
}

} // namespace
