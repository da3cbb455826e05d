// A click on the map while a letter key the map does not use is held and repeating, in the whole program on the
// sample data set, live through the platform's event pump: the player walks to the hex clicked, wherever the
// click falls among the key's repeats.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "game/world/object.h"
#include "support/handover_steps.h"
#include "support/playthrough.h"
#include "support/playthru_hands.h"
#include "support/playthru_input.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr uint32_t kRepeatDelay = 400;
constexpr uint32_t kRepeatEvery = 33;

// 'x' held `hold_ms` with the platform's repeats; a click (press and release in one read, as a quick click comes)
// given `click_ms` after the key's press.
bool walks_with_key_held(uint32_t click_ms, uint32_t hold_ms)
{
    Playthrough play;
    EXPECT_TRUE(play.built());
    if (!play.built()) {
        return false;
    }
    play.record("hands.vcr", InputPlan().bytes());
    InputDriver& input = play.input();
    auto pressed_at = std::make_shared<uint32_t>(0);
    auto next_repeat = std::make_shared<uint32_t>(kRepeatDelay);
    auto clicked = std::make_shared<bool>(false);
    int start_tile = -1;
    int end_tile = -1;
    Hands hands(play);
    new_game(hands).point(560, 120).passes(10).then([&] {
        start_tile = obj_dude->tile;
        input.key_down(SDL_SCANCODE_X);
        *pressed_at = input.now();
        return true;
    });
    hands.then([=, &input] {
        uint32_t held = input.now() - *pressed_at;
        while (*next_repeat < hold_ms && *next_repeat <= held) {
            input.key_down(SDL_SCANCODE_X, true);
            *next_repeat += kRepeatEvery;
        }
        if (!*clicked && held >= click_ms) {
            input.mouse_button_event(SDL_BUTTON_LEFT, true, 1);
            input.mouse_button_event(SDL_BUTTON_LEFT, false, 1);
            *clicked = true;
        }
        if (held < hold_ms) {
            return false;
        }
        input.key_up(SDL_SCANCODE_X);
        return true;
    });
    hands.passes(150).then([&] {
        end_tile = obj_dude->tile;
        return true;
    });
    leave(hands);
    play.observe([&] { hands.tick(); });
    EXPECT_EQ(play.run(20000), 0);
    EXPECT_TRUE(hands.done()) << hands.at();
    return start_tile != -1 && end_tile != start_tile;
}

TEST(PlaythroughKeyClick, AClickWithAnUnusedKeyRepeatingWalks)
{
    // The click at each few milliseconds across one repeat period, and once before the first repeat.
    for (uint32_t click_ms : {300u, 1000u, 1004u, 1008u, 1012u, 1016u, 1020u, 1024u, 1028u}) {
        SCOPED_TRACE("click " + std::to_string(click_ms) + " ms into the hold");
        EXPECT_TRUE(walks_with_key_held(click_ms, click_ms + 300));
    }
}

} // namespace
