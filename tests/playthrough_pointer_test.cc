// The pointer's motion in order with the presses, in the whole program on the sample data set, live through the
// platform's event pump: a button let go with the pointer moved off at once, the release and the motion taken in by
// one read, acts where it was let go; and which press a screen ends on, and which press after it is that one's
// repeat, go by the order and the count the platform gave them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/rules/inven.h"
#include "game/rules/item.h"
#include "game/shell/dbox.h"
#include "game/shell/display.h"
#include "game/shell/game_main.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "plib/vxw/keycode.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vcr.h"
#include "support/handover_steps.h"
#include "support/playthrough.h"
#include "support/playthru_hands.h"
#include "support/playthru_input.h"
#include "support/scratch.h"
#include "support/shell_sample.h"
#include "support/world_sample.h"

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

struct SecondClickCase {
    const char* what;
    uint32_t gap;  // ms from DONE's press
    bool far;      // on the hex above the player, the platform counting it a first click; else at DONE again
    bool walks;
};

// The load screen's DONE clicked, and a second click 100 to 300 ms after DONE's press while the load runs (1.5 s):
// again at DONE's place, the platform counting it the run's second click, it is DONE's and the loaded player
// stands still; on a hex of the floor far from DONE, counted a first click, it is the loaded map's and walks him
// there, however soon after DONE.
TEST(PlaythroughPointer, AClickFarFromTheLoadScreensDoneIsTheLoadedMapsAtOnce)
{
    const SecondClickCase cases[] = {
        {"at DONE 100 ms later", 100, false, false},
        {"at DONE 200 ms later", 200, false, false},
        {"at DONE 300 ms later", 300, false, false},
        {"on the floor 200 ms later", 200, true, true},
    };
    for (const SecondClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.input().stamp_when_taken_in(true);
        play.record("hands.vcr", InputPlan().bytes());
        count_loads_and_saves();
        int tile_loaded = -1;
        int tile_later = -1;
        Hands hands(play);
        saved_in_tower(hands)
            .then([&] {
                slow_loads(&play.input());
                return true;
            })
            .tap(SDL_SCANCODE_F7)
            .until([] { return top_width() == 640 && button_of_code(500) != -1; }).passes(10)
            .move_to(first_slot_point).click().passes(20)
            .move_to(button_point(500))
            .then(left_button(play, true, 1)).mark()
            .since_mark(c.gap).then([&play, &c] {
                play.input().mouse_left_event(false, 1);
                if (c.far) {
                    int x = 0;
                    int y = 0;
                    int mx = 0;
                    int my = 0;
                    playthru_hex_point(kTowerStep, sample::SAMPLE_TOWER_ENTRANCE, &x, &y);
                    mouse_get_position(&mx, &my);
                    play.input().mouse_move(x - mx, y - my);
                }
                play.input().mouse_left_event(true, c.far ? 1 : 2);
                return true;
            })
            .passes(2).then(left_button(play, false, c.far ? 1 : 2))
            .until([] { return loads == 1 && map_alone(); })
            .then([&] {
                tile_loaded = obj_dude->tile;
                return true;
            })
            .mark().since_mark(2000)
            .then([&] {
                tile_later = obj_dude->tile;
                return true;
            });
        leave(hands);
        play.observe([&] { hands.tick(); });
        EXPECT_EQ(play.run(40000), 0);
        slow_loads(nullptr);
        display_set_print_hook(nullptr);
        EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
        EXPECT_TRUE(hands.done()) << hands.at();
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(tile_later, c.walks ? kTowerStep : sample::SAMPLE_TOWER_ENTRANCE) << "loaded at " << tile_loaded;
    }
}

// What each input pass left, by the pass's count: the top window's width, the player's tile, what he holds in the
// right hand and where the pointer is. A replay counts from the start record it replays, so its pass n is the
// recorder's pass n + 1.
struct PointerTrace {
    std::map<uint32_t, std::vector<int>> passes;

    void look()
    {
        if (obj_dude == nullptr) {
            return;
        }
        int x = 0;
        int y = 0;
        mouse_get_position(&x, &y);
        Object* right = inven_right_hand(obj_dude);
        passes[vcr_counter] = {top_width(), obj_dude->tile, right != nullptr ? right->pid : -1, x, y};
    }
};

// The pistol in the player's pack once the start map is up, in the live run and its replay alike.
struct PistolGiven {
    bool given = false;

    void look()
    {
        if (given || !in_start_map()) {
            return;
        }
        Object* item = nullptr;
        if (obj_pid_new(&item, WORLD_PISTOL_PID) == 0) {
            obj_disconnect(item, nullptr);
            item_add_force(obj_dude, item, 1);
        }
        given = true;
    }
};

// A live run recorded by the program's own recorder and replayed: the options menu's DONE and the automap's DONE
// each clicked and the pointer moved off at once (the release and the motion in one read), then in the inventory
// the pistol flicked from the pack onto the right hand (press, motion and release in one read). The replay reads
// the same in the same passes: every pass ends with the same screen up, the player on the same tile holding the
// same, and the pointer at the same place.
TEST(PlaythroughPointer, AReplayOfQuickClicksAndAFlickEqualsTheLiveRun)
{
    constexpr int kWinX = 80;
    auto click_and_move_off = [](Playthrough& play) {
        return [&play] {
            play.input().mouse_left_event(false, 1);
            play.input().mouse_move(0, -100);
            return true;
        };
    };
    std::vector<uint8_t> recording;
    PointerTrace live_trace;
    bool wielded = false;
    {
        Playthrough live;
        ASSERT_TRUE(live.built());
        live.input().stamp_when_taken_in(true);
        live.record("mine.vcr", InputPlan().bytes());
        PistolGiven pistol;
        Hands hands(live);
        new_game(hands)
            .tap(SDL_SCANCODE_O).until([] { return top_width() == SHELL_OPTIONS_WIDTH; }).passes(5)
            .move_to(button_point(504)).passes(2)
            .then(left_button(live, true, 1)).passes(2).then(click_and_move_off(live))
            .until(map_alone).passes(10)
            .tap(SDL_SCANCODE_TAB).until([] { return !map_alone(); }).passes(5)
            .move_to(button_point(KEY_CODE_ESCAPE)).passes(2)
            .then(left_button(live, true, 1)).passes(2).then(click_and_move_off(live))
            .until(map_alone).passes(10)
            .tap(SDL_SCANCODE_I).until([] { return !map_alone(); }).passes(5)
            .point(kWinX + 70, 55).passes(2)
            .then([&live] {
                live.input().mouse_left_event(true, 1);
                live.input().mouse_move(280 - 70, 310 - 55);
                live.input().mouse_left_event(false, 1);
                return true;
            })
            .passes(10).then([&] {
                Object* right = inven_right_hand(obj_dude);
                wielded = right != nullptr && right->pid == WORLD_PISTOL_PID;
                return true;
            })
            .tap(SDL_SCANCODE_ESCAPE).until(map_alone).passes(10);
        leave(hands);
        live.observe([&] {
            pistol.look();
            hands.tick();
            live_trace.look();
        });
        EXPECT_EQ(live.run(20000), 0);
        EXPECT_TRUE(hands.done()) << hands.at();
        recording = read_file(live.dir().join("data/mine.vcr"));
    }
    EXPECT_TRUE(wielded) << "the flick left the pistol in the pack";
    ASSERT_FALSE(recording.empty());

    PointerTrace replay_trace;
    Playthrough replayed;
    ASSERT_TRUE(replayed.built());
    ASSERT_TRUE(write_file(replayed.dir().join("data/mine.vcr"), recording));
    PistolGiven pistol;
    replayed.replay("mine.vcr");
    replayed.observe([&] {
        pistol.look();
        replay_trace.look();
    });
    EXPECT_EQ(replayed.run(20000), 0);

    ASSERT_GT(live_trace.passes.size(), 100u);
    size_t compared = 0;
    for (const auto& [pass, live] : live_trace.passes) {
        auto replay = replay_trace.passes.find(pass - 1);
        if (replay == replay_trace.passes.end()) {
            continue;
        }
        compared++;
        ASSERT_EQ(replay->second, live) << "the recorder's pass " << pass
                                        << " (the top window's width, the tile, the right hand, the pointer)";
    }
    EXPECT_GT(compared, live_trace.passes.size() * 9 / 10);
}

} // namespace
