// A conversation's reply clicked on a slow frame, in the whole program on the sample data set: the pointer comes
// off the reply above and the press arrives in the same pass, live through the platform's event pump. The click
// answers at once with the reply under the pointer, and with nothing else.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/gdialog_local.h"
#include "game/screens/inventry_local.h"
#include "game/scripts/scripts.h"
#include "game/shell/game_main.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/win.h"
#include "support/dialog_sample.h"
#include "support/playthrough.h"
#include "support/playthru_hands.h"
#include "support/playthru_input.h"
#include "support/sample_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

bool menu_reads()
{
    return in_main_menu && main_menu_is_shown();
}

bool in_start_map()
{
    return obj_dude != nullptr && std::strcmp(map_data.name, "S13ENT.MAP") == 0;
}

int top_width()
{
    return win_width(win_get_top_win(320, 240));
}

// A point inside the button of reply `option` of the conversation shown.
void reply_point(int option, int* x, int* y)
{
    Rect rect{};
    win_get_rect(gOptionWin, &rect);
    *x = rect.left + 100;
    *y = rect.top + dialogBlock.options[option].top + 3;
}

// How far the pointer stands from a reply row's point.
void reply_offset(int option, int* dx, int* dy)
{
    int x = 0;
    int y = 0;
    reply_point(option, &x, &y);
    int mx = 0;
    int my = 0;
    mouse_get_position(&mx, &my);
    *dx = x - mx;
    *dy = y - my;
}

// The guard's greeting, its first reply hovered, then a move onto the second (the tonic) and a press taken in one
// pass: the tonic's answer comes at the release, and stays (the press chose nothing more, least of all the wares
// of the reply left, which open the barter screen).
TEST(PlaythroughReplyClick, AReplyClickedAsThePointerArrivesFromTheOneAboveAnswersAtOnce)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.record("hands.vcr", InputPlan().bytes());
    InputDriver& input = play.input();
    bool talking = false;
    bool landed = false;
    int64_t released_at = -1;
    int64_t answered_at = -1;
    std::string reply_after;
    int options_after = -1;
    bool bartered = false;
    Hands steps(play);
    steps.then([] { return menu_reads(); }).passes(5).tap(SDL_SCANCODE_N)
        .then([] { return !in_main_menu && top_width() == 640 && !main_menu_is_shown(); })
        .passes(20).tap(SDL_SCANCODE_T)
        .then(in_start_map).passes(40)
        .then([] {
            Object* guard = find_map_object(WORLD_GUARD_ID);
            if (guard != nullptr) {
                obj_move_to_tile(obj_dude, guard->tile - 2, guard->elevation, nullptr);
                scripts_request_dialog(guard);
            }
            return true;
        })
        .then([&] { return talking = gdialog_state == 1 && gdNumOptions == 3; })
        .passes(10)
        .point_to([](int* x, int* y) {
            reply_point(0, x, y);
            return true;
        })
        .passes(5)
        .then([&] {
            int dx = 0;
            int dy = 0;
            reply_offset(1, &dx, &dy);
            input.mouse_move(dx, dy);
            input.mouse_left(true);
            return true;
        })
        .passes(1)
        .then([&] {
            int dx = 0;
            int dy = 0;
            reply_offset(1, &dx, &dy);
            landed = dx == 0 && dy == 0;
            return true;
        })
        .passes(1).left(false)
        .then([&] {
            released_at = vcr_counter;
            return true;
        })
        .passes(30)
        .then([&] {
            reply_after = dialogBlock.replyText;
            options_after = gdNumOptions;
            return true;
        })
        // Its one reply ends the talk; back to the menu and out.
        .tap(SDL_SCANCODE_1).then([] { return gdialog_state == 0; }).passes(20)
        .then([&] {
            input.key_down(SDL_SCANCODE_LCTRL);
            input.key_tap(SDL_SCANCODE_Q);
            input.key_up(SDL_SCANCODE_LCTRL);
            return true;
        })
        .passes(20).tap(SDL_SCANCODE_Y).then(menu_reads).passes(5).tap(SDL_SCANCODE_ESCAPE);
    const std::string tonic = dialog_guard_text(DIALOG_TONIC);
    play.observe([&] {
        steps.tick();
        bartered = bartered || i_wid != -1;
        if (answered_at == -1 && gdialog_state == 1 && tonic == dialogBlock.replyText) {
            answered_at = vcr_counter;
        }
    });
    EXPECT_EQ(play.run(20000), 0);
    EXPECT_FALSE(play.overran()) << "stopped at step " << steps.at();
    EXPECT_TRUE(steps.done()) << steps.at();
    EXPECT_TRUE(talking);
    EXPECT_TRUE(landed) << "the move and the press came in one pass onto the second reply";
    ASSERT_NE(answered_at, -1) << "the click was lost";
    EXPECT_LE(answered_at, released_at + 2) << "answered at the release";
    EXPECT_EQ(reply_after, tonic);
    EXPECT_EQ(options_after, 1);
    EXPECT_FALSE(bartered) << "the reply left was chosen too";
}

} // namespace
