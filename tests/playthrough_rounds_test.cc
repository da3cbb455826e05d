// The play-through's long session between games: a saved game loaded, a trip out to the world map, several new
// games, then round after round of the quit box, the main menu's new game and the character selection's arrow,
// with keys still held from the round before. The program must stay up at the selection screen every time. A
// game that ends under a scene's interface lock leaves the keys working in the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/base/game_shared.h"
#include "game/base/game_ui.h"
#include "game/rules/combat.h"
#include "game/shell/game_main.h"
#include "game/shell/select.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/win.h"
#include "support/playthrough.h"
#include "support/playthru_input.h"
#include "support/sample_tower.h"
#include "support/sample_world.h"

using namespace drovane;
using namespace drovane::test;
using namespace drovane::sample;

namespace {

// Passes within a round, from the Ctrl-Q in the game.
constexpr uint32_t kYes = 10;
constexpr uint32_t kNewGame = 60;
constexpr uint32_t kRight = 100;
constexpr uint32_t kCheck = 125;
constexpr uint32_t kTake = 130;
constexpr uint32_t kRound = 190;

// How the player's hands leave the keys in a round.
struct Round {
    const char* what;
    bool ctrl_held;       // Ctrl and Q stay down until just before the quit box's yes
    uint32_t yes_up;      // passes after the round's start the yes key comes up (0: a tap)
    uint32_t q_up;        // the same for Q (0: a tap with Ctrl)
    int rights;           // right-arrow taps at the selection
    uint32_t right_up;    // passes after the round's start the only right arrow comes up (0: taps)
};

const Round kRounds[] = {
    {"taps", false, 0, 0, 1, 0},
    {"Ctrl-Q held while the quit box opens", true, 0, 0, 1, 0},
    {"yes held into the menu and past new game", false, kNewGame + 8, 0, 1, 0},
    {"Q held into the menu", false, 0, kNewGame + 8, 1, 0},
    {"right tapped four times", false, 0, 0, 4, 0},
    {"right held over the take", false, 0, 0, 1, kTake + 10},
};

bool in_map(const char* name)
{
    return obj_dude != nullptr && std::strcmp(map_data.name, name) == 0;
}

// The selection screen is the top window, and no menu loop runs.
bool at_selection()
{
    int window = win_get_top_win(320, 240);
    return !in_main_menu && window != -1 && window != main_menu_window() && window != display_win
        && win_width(window) == 640 && win_height(window) == 480;
}

void plan_round(Playthrough& play, uint32_t r, const Round& round)
{
    InputPlan& plan = play.plan();
    if (round.ctrl_held) {
        plan.hold(r, r + kYes - 2, REC_KEY_LCTRL).hold(r, r + kYes - 2, REC_KEY_Q);
    } else if (round.q_up != 0) {
        plan.hold(r, r + 2, REC_KEY_LCTRL).hold(r, r + round.q_up, REC_KEY_Q);
    } else {
        plan.key(r, REC_KEY_Q, true);
    }
    if (round.yes_up != 0) {
        plan.hold(r + kYes, r + round.yes_up, REC_KEY_Y);
    } else {
        plan.key(r + kYes, REC_KEY_Y);
    }
    plan.key(r + kNewGame, REC_KEY_N);
    if (round.right_up != 0) {
        plan.hold(r + kRight, r + round.right_up, REC_KEY_RIGHT);
    } else {
        for (int i = 0; i < round.rights; i++) {
            plan.key(r + kRight + 3 * i, REC_KEY_RIGHT);
        }
    }
    plan.key(r + kTake, REC_KEY_T);
}

TEST(PlaythroughRounds, QuitYesNewGameAndAnArrowKeepTheSelectionUpRoundAfterRound)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    // A first game saved, left, and loaded from the menu.
    play.key(30, REC_KEY_N).key(80, REC_KEY_T).key(140, REC_KEY_F6).key(160, REC_KEY_RETURN).key(180, REC_KEY_RETURN)
        .key(240, REC_KEY_Q, true).key(250, REC_KEY_Y)
        .key(300, REC_KEY_L).key(330, REC_KEY_RETURN);
    // From the loaded game out to the world map, and left from there.
    constexpr uint32_t kGrid = 400;
    constexpr uint32_t kWorldQuit = 900;
    int x = 0;
    int y = 0;
    playthru_hex_point(SAMPLE_WORLD_GRID, WORLD_ENTRANCE, &x, &y);
    play.plan().point(kGrid, x, y).click(kGrid + 4);
    play.key(kWorldQuit, REC_KEY_Q, true).key(kWorldQuit + 10, REC_KEY_Y);
    // Four new games, each left at once.
    uint32_t at = kWorldQuit + 60;
    for (int i = 0; i < 4; i++, at += 170) {
        play.key(at, REC_KEY_N).key(at + 50, REC_KEY_T).key(at + 110, REC_KEY_Q, true).key(at + 120, REC_KEY_Y);
    }
    // A fifth game to start the rounds from.
    play.key(at, REC_KEY_N).key(at + 50, REC_KEY_T);
    const uint32_t first_round = at + 120;
    constexpr int kPasses = 3;
    std::vector<uint32_t> starts;
    std::vector<const Round*> rounds;
    uint32_t r = first_round;
    for (int pass = 0; pass < kPasses; pass++) {
        for (const Round& round : kRounds) {
            plan_round(play, r, round);
            starts.push_back(r);
            rounds.push_back(&round);
            r += kRound;
        }
    }
    // Last, Escape held from the selection until the main menu is up, then a new game's selection again: the
    // menu must not take the key's release for a second Escape.
    const uint32_t back = r;
    constexpr uint32_t kBackUp = kRight + 60;
    constexpr uint32_t kAgain = kBackUp + 40;
    play.key(back, REC_KEY_Q, true).key(back + kYes, REC_KEY_Y).key(back + kNewGame, REC_KEY_N);
    play.plan().hold(back + kRight, back + kBackUp, Playthrough::KEY_ESCAPE);
    play.key(back + kAgain, REC_KEY_N);
    const uint32_t end = back + kAgain + 40;
    play.key(end, Playthrough::KEY_ESCAPE).key(end + kNewGame, Playthrough::KEY_ESCAPE);

    bool loaded = false;
    bool menu_after_back = false;
    int again = -2;
    bool world = false;
    uint32_t last_pass = 0;
    std::vector<int> shown(starts.size(), -2);
    play.observe([&] {
        last_pass = vcr_counter;
        loaded = loaded || (vcr_counter > 330 && vcr_counter < kGrid && in_map("S13ENT.SAV"));
        if (vcr_counter > kGrid + 100 && vcr_counter < kWorldQuit) {
            int window = win_get_top_win(320, 240);
            world = world || (obj_dude != nullptr && window != display_win && win_width(window) == 640);
        }
        for (size_t i = 0; i < starts.size(); i++) {
            if (vcr_counter == starts[i] + kCheck) {
                shown[i] = at_selection() ? premade_index : -1;
            }
        }
        menu_after_back = menu_after_back || (vcr_counter == back + kBackUp - 5 && in_main_menu);
        if (vcr_counter == back + kAgain + 30) {
            again = at_selection() ? premade_index : -1;
        }
    });
    EXPECT_EQ(play.run(60000), 0);
    EXPECT_FALSE(play.overran()) << play.waits();
    EXPECT_EQ(play.input().quit_count(), 0) << "status " << play.input().last_exit_status();
    EXPECT_GE(last_pass, end + kNewGame) << "the program ended before the last round was over";
    EXPECT_TRUE(menu_after_back) << "Escape is still held when the menu opens";
    EXPECT_EQ(again, 0) << "the selection after the held Escape";
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(world);
    for (size_t i = 0; i < starts.size(); i++) {
        SCOPED_TRACE(std::string("round ") + std::to_string(i + 1) + ": " + rounds[i]->what);
        EXPECT_EQ(shown[i], rounds[i]->rights % PREMADE_COUNT) << "-1: not at the selection";
    }
}

// The same rounds by live keys through the platform's event pump, as a player's hands give them: a held key
// sends the platform's own repeated presses besides the program's repeat, and keys come up while the next
// screen is already reading.
struct LiveKey {
    uint32_t pass;
    int scancode;
    bool down;
    bool repeat;
};

struct LiveRound {
    const char* what;
    int held;            // the key held long (0: none)
    uint32_t from;       // passes after the round's start it goes down
    uint32_t until;      // and comes up
    int rights;          // right-arrow taps, -1 when the held right arrow moves the row as it likes
};

// A platform repeats a held key after about half a second, then every few frames.
constexpr uint32_t kLiveRepeatDelay = 30;
constexpr uint32_t kLiveRepeatEvery = 3;

const LiveRound kLiveRounds[] = {
    {"taps", 0, 0, 0, 1},
    {"Q held with Ctrl while the quit box opens", REC_KEY_Q, 0, kYes - 2, 1},
    {"yes held into the menu", REC_KEY_Y, kYes, kNewGame + 20, 1},
    {"new game held into the selection", REC_KEY_N, kNewGame, kRight + 10, 1},
    {"right held at the selection", REC_KEY_RIGHT, kRight, kTake - 6, -1},
};

void live_hold(std::vector<LiveKey>& keys, uint32_t from, uint32_t until, int scancode)
{
    keys.push_back({from, scancode, true, false});
    for (uint32_t pass = from + kLiveRepeatDelay; pass < until; pass += kLiveRepeatEvery) {
        keys.push_back({pass, scancode, true, true});
    }
    keys.push_back({until, scancode, false, false});
}

void live_tap(std::vector<LiveKey>& keys, uint32_t pass, int scancode)
{
    live_hold(keys, pass, pass + 1, scancode);
}

void live_round(std::vector<LiveKey>& keys, uint32_t r, const LiveRound& round)
{
    keys.push_back({r, REC_KEY_LCTRL, true, false});
    if (round.held == REC_KEY_Q) {
        live_hold(keys, r, r + round.until, REC_KEY_Q);
        keys.push_back({r + round.until, REC_KEY_LCTRL, false, false});
    } else {
        live_tap(keys, r, REC_KEY_Q);
        keys.push_back({r + 1, REC_KEY_LCTRL, false, false});
    }
    if (round.held == REC_KEY_Y) {
        live_hold(keys, r + round.from, r + round.until, REC_KEY_Y);
    } else {
        live_tap(keys, r + kYes, REC_KEY_Y);
    }
    if (round.held == REC_KEY_N) {
        live_hold(keys, r + round.from, r + round.until, REC_KEY_N);
    } else {
        live_tap(keys, r + kNewGame, REC_KEY_N);
    }
    if (round.held == REC_KEY_RIGHT) {
        live_hold(keys, r + round.from, r + round.until, REC_KEY_RIGHT);
    } else {
        for (int i = 0; i < round.rights; i++) {
            live_tap(keys, r + kRight + 3 * i, REC_KEY_RIGHT);
        }
    }
    live_tap(keys, r + kTake, REC_KEY_T);
}

TEST(PlaythroughRounds, LiveHeldAndRepeatedKeysBetweenGamesKeepTheSelectionUp)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    std::vector<LiveKey> keys;
    live_tap(keys, 30, REC_KEY_N);
    live_tap(keys, 80, REC_KEY_T);
    for (uint32_t at = 140; at < 140 + 3 * 170; at += 170) {
        keys.push_back({at, REC_KEY_LCTRL, true, false});
        live_tap(keys, at, REC_KEY_Q);
        keys.push_back({at + 1, REC_KEY_LCTRL, false, false});
        live_tap(keys, at + kYes, REC_KEY_Y);
        live_tap(keys, at + kNewGame, REC_KEY_N);
        live_tap(keys, at + kNewGame + 50, REC_KEY_T);
    }
    const uint32_t first_round = 140 + 3 * 170;
    constexpr int kPasses = 3;
    std::vector<uint32_t> starts;
    std::vector<const LiveRound*> rounds;
    uint32_t r = first_round;
    for (int pass = 0; pass < kPasses; pass++) {
        for (const LiveRound& round : kLiveRounds) {
            live_round(keys, r, round);
            starts.push_back(r);
            rounds.push_back(&round);
            r += kRound;
        }
    }
    const uint32_t end = r;
    keys.push_back({end, REC_KEY_LCTRL, true, false});
    live_tap(keys, end, REC_KEY_Q);
    keys.push_back({end + 1, REC_KEY_LCTRL, false, false});
    live_tap(keys, end + kYes, REC_KEY_Y);
    live_tap(keys, end + kNewGame, Playthrough::KEY_ESCAPE);
    std::stable_sort(keys.begin(), keys.end(), [](const LiveKey& a, const LiveKey& b) { return a.pass < b.pass; });

    size_t next = 0;
    uint32_t last_pass = 0;
    std::vector<int> shown(starts.size(), -2);
    play.observe([&] {
        if (vcr_status() != VCR_STATE_RECORDING) {
            return;
        }
        last_pass = vcr_counter;
        // Keys due at the next pass reach the platform's queue now; the next pump takes them.
        while (next < keys.size() && keys[next].pass <= vcr_counter + 1) {
            const LiveKey& key = keys[next++];
            if (key.down) {
                play.input().key_down(key.scancode, key.repeat);
            } else {
                play.input().key_up(key.scancode);
            }
        }
        for (size_t i = 0; i < starts.size(); i++) {
            if (vcr_counter == starts[i] + kCheck) {
                shown[i] = at_selection() ? premade_index : -1;
            }
        }
    });
    play.record("live.vcr", InputPlan().bytes());
    EXPECT_EQ(play.run(60000), 0);
    EXPECT_FALSE(play.overran()) << play.waits();
    EXPECT_EQ(play.input().quit_count(), 0) << "status " << play.input().last_exit_status();
    EXPECT_GE(last_pass, end + kNewGame) << "the program ended before the last round was over";
    for (size_t i = 0; i < starts.size(); i++) {
        SCOPED_TRACE(std::string("round ") + std::to_string(i + 1) + ": " + rounds[i]->what);
        if (rounds[i]->rights < 0) {
            EXPECT_GE(shown[i], 0) << "-1: not at the selection";
        } else {
            EXPECT_EQ(shown[i], rounds[i]->rights % PREMADE_COUNT) << "-1: not at the selection";
        }
    }
}

// A scripted scene locks the interface, and the player dies in it: the game ends under the lock. The menu after it
// and the next game take the player's keys again, live through the platform's pump.
TEST(PlaythroughRounds, AGameEndedUnderAScenesLockLeavesTheKeysWorkingInTheNext)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    enum Phase { kMenu, kSelection, kScene, kDying, kMenuAgain, kSelectionAgain, kNextGame, kLastMenu };
    Phase phase = kMenu;
    int waited = 0;
    bool locked = false;
    bool locked_in_next = true;
    bool keys_off_in_next = true;
    int games = 0;
    bool asked = false;
    std::vector<int> up;  // scancodes to release on the next input pass
    uint32_t pressed_at = 0;
    // A tap while a screen waits for it, down for one input pass; again only when the screen has not answered
    // in thirty passes.
    auto tap = [&](int scancode, bool ctrl = false) {
        if (ctrl) {
            play.input().key_down(REC_KEY_LCTRL);
            up.push_back(REC_KEY_LCTRL);
        }
        play.input().key_down(scancode);
        up.push_back(scancode);
        pressed_at = vcr_counter;
    };
    play.observe([&] {
        if (vcr_status() != VCR_STATE_RECORDING) {
            return;
        }
        if (!up.empty()) {
            if (vcr_counter <= pressed_at) {
                return;
            }
            for (int scancode : up) {
                play.input().key_up(scancode);
            }
            up.clear();
        }
        waited++;
        bool now = pressed_at == 0 || vcr_counter >= pressed_at + 30;
        switch (phase) {
        case kMenu:
        case kMenuAgain:
            // The splash screen before the menu fills the screen as the selection does.
            if (main_menu_is_shown()) {
                asked = true;
                if (now) {
                    tap(REC_KEY_N);
                }
            } else if (asked && at_selection()) {
                asked = false;
                phase = phase == kMenu ? kSelection : kSelectionAgain;
            }
            break;
        case kSelection:
        case kSelectionAgain:
            if (!at_selection() && in_map("S13ENT.MAP")) {
                games++;
                waited = 0;
                if (phase == kSelection) {
                    phase = kScene;
                } else {
                    phase = kNextGame;
                    locked_in_next = game_ui_is_disabled();
                    keys_off_in_next = kb_is_disabled();
                }
            } else if (now && at_selection()) {
                tap(REC_KEY_T);
            }
            break;
        case kScene:
            // The scene's lock, as its script takes it; then the player dies before the scene gives it back.
            if (waited == 10) {
                game_ui_disable(0);
                locked = kb_is_disabled();
            } else if (waited == 20) {
                obj_dude->data.critter.combat.results |= DAM_DEAD;
                phase = kDying;
            }
            break;
        case kDying:
            if (main_menu_is_shown()) {
                phase = kMenuAgain;
            }
            break;
        case kNextGame:
            // Ctrl-Q, and yes in the quit box.
            if (main_menu_is_shown()) {
                phase = kLastMenu;
            } else if (now && waited > 10) {
                tap(asked ? REC_KEY_Y : REC_KEY_Q, !asked);
                asked = !asked;
            }
            break;
        case kLastMenu:
            if (now) {
                tap(Playthrough::KEY_ESCAPE);
            }
            break;
        }
    });
    play.record("lock.vcr", InputPlan().bytes());
    EXPECT_EQ(play.run(), 0);
    EXPECT_FALSE(play.overran()) << "stopped in phase " << phase << " after " << play.waits() << " waits";
    EXPECT_TRUE(locked) << "the scene's lock turned the keys off";
    EXPECT_EQ(games, 2);
    EXPECT_EQ(phase, kLastMenu) << "the next game was left by its keys";
    EXPECT_FALSE(locked_in_next);
    EXPECT_FALSE(keys_off_in_next);
}

} // namespace
