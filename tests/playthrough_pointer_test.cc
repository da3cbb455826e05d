// The pointer's motion in order with the presses, in the whole program on the sample data set, live through the
// platform's event pump: a button let go with the pointer moved off at once, the release and the motion taken in by
// one read, acts where it was let go; and which press a screen ends on, and which press after it is that one's
// repeat, go by the order and the count the platform gave them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/rules/inven.h"
#include "game/rules/item.h"
#include "game/shell/dbox.h"
#include "game/shell/display.h"
#include "game/shell/game_main.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/tile.h"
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

// What each input pass left: the top window's width, the player's tile, what he holds in the right hand and where
// the pointer is.
std::vector<int> screen_tile_hand_pointer()
{
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    Object* right = inven_right_hand(obj_dude);
    return {top_width(), obj_dude->tile, right != nullptr ? right->pid : -1, x, y};
}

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
    PassLooks live_looks;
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
            if (obj_dude != nullptr) {
                live_looks[vcr_counter] = screen_tile_hand_pointer();
            }
        });
        EXPECT_EQ(live.run(20000), 0);
        EXPECT_TRUE(hands.done()) << hands.at();
        recording = read_file(live.dir().join("data/mine.vcr"));
    }
    EXPECT_TRUE(wielded) << "the flick left the pistol in the pack";
    ASSERT_FALSE(recording.empty());

    PistolGiven pistol;
    expect_replay_alike(live_looks, replay_looks(recording, screen_tile_hand_pointer, [&] { pistol.look(); }),
                        "the top window's width, the tile, the right hand, the pointer");
}

// Where the pointer points at a hex with the view as it is now.
std::function<bool(int*, int*)> hex_point(int tile)
{
    return [tile](int* x, int* y) {
        playthru_hex_point(tile, tile_center_tile, x, y);
        return true;
    };
}

// A run by a Shift-click, Shift let go, then a plain click on a hex not walked to before: the player walks. (A
// second click on the hex of the last walk order runs whatever the keys: a player who clicks his goal again has
// him run there.)
TEST(PlaythroughPointer, APlainClickAfterAShiftClickRunWalks)
{
    constexpr int kRunGoal = WORLD_ENTRANCE + 8 * 200;
    constexpr int kWalkGoal = WORLD_ENTRANCE + 4 * 200;
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.input().stamp_when_taken_in(true);
    play.record("hands.vcr", InputPlan().bytes());
    std::set<int> ran;
    std::set<int> walked;
    std::set<int>* anims = nullptr;
    Hands hands(play);
    new_game(hands)
        .key_down(SDL_SCANCODE_LSHIFT).passes(2).point_to(hex_point(kRunGoal)).passes(2)
        .click().then([&] {
            anims = &ran;
            return true;
        })
        .passes(2).key_up(SDL_SCANCODE_LSHIFT)
        .until([] { return obj_dude->tile == kRunGoal; }).passes(10)
        .then([&] {
            anims = nullptr;
            return true;
        })
        .point_to(hex_point(kWalkGoal)).passes(2).click().then([&] {
            anims = &walked;
            return true;
        })
        .until([] { return obj_dude->tile == kWalkGoal; }).passes(10)
        .then([&] {
            anims = nullptr;
            return true;
        });
    leave(hands);
    play.observe([&] {
        hands.tick();
        if (anims != nullptr && obj_dude != nullptr) {
            anims->insert(fid_anim_code(obj_dude->fid));
        }
    });
    EXPECT_EQ(play.run(20000), 0);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    ran.erase(0);
    walked.erase(0);
    EXPECT_EQ(ran, std::set<int>({19}));
    EXPECT_EQ(walked.count(19), 0u) << "the plain click ran";
    EXPECT_FALSE(walked.empty());
}

// The options menu open and the pointer on DONE: 'i' given a pass before DONE's click is the menu's, which has no
// use for it, so the map comes back with nothing over it; 'i' given with the click, the two taken in by one read,
// waits for the click's end and is the map's: the inventory opens.
TEST(PlaythroughPointer, AKeyGivenJustBeforeAClosingClickIsTheScreensAKeyWithItTheNexts)
{
    for (bool one_read : {false, true}) {
        SCOPED_TRACE(one_read ? "'i' and the press in one read" : "'i' a pass before the press");
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.input().stamp_when_taken_in(true);
        play.record("hands.vcr", InputPlan().bytes());
        bool inventory = false;
        Hands hands(play);
        new_game(hands)
            .tap(SDL_SCANCODE_O).until([] { return top_width() == SHELL_OPTIONS_WIDTH; }).passes(5)
            .move_to(button_point(504)).passes(2)
            .key_down(SDL_SCANCODE_I);
        if (!one_read) {
            hands.passes(1);
        }
        hands.then(left_button(play, true, 1)).key_up(SDL_SCANCODE_I).passes(5).then(left_button(play, false, 1))
            .until([] { return top_width() != SHELL_OPTIONS_WIDTH; }).passes(30)
            .then([&] {
                inventory = !map_alone();
                return true;
            });
        if (one_read) {
            hands.tap(SDL_SCANCODE_ESCAPE);
        }
        hands.until(map_alone).passes(10);
        leave(hands);
        play.observe([&] { hands.tick(); });
        EXPECT_EQ(play.run(20000), 0);
        EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
        EXPECT_TRUE(hands.done()) << hands.at();
        EXPECT_EQ(inventory, one_read);
    }
}

} // namespace
