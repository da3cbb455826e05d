// The play-through's dialogue and barter leg: a new game on the sample map, the chest looted for its money,
// then the guard talked to in command mode: the question about the tonic, the review, goodbye; talked to
// again, the wares: the barter screen, the tonic onto the guard's table, its price in money onto the
// player's, the offer taken, back to the conversation, and the ask-about button, which on the start map only
// tells that the guard will not answer questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/rules/item.h"
#include "game/base/game_shared.h"
#include "game/screens/gdialog.h"
#include "game/screens/gdialog_local.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/scripts/scripts.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "int/intrpret.h"
#include "plib/color/color.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/win.h"
#include "support/dialog_sample.h"
#include "support/playthrough.h"
#include "support/playthru_input.h"
#include "support/sample_look.h"
#include "support/sample_world.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int16_t KEY_A = 4;
constexpr int16_t KEY_M = 16;
constexpr int16_t KEY_T = 23;
constexpr int16_t KEY_1 = 30;
constexpr int16_t KEY_2 = 31;
constexpr int16_t KEY_RETURN = 40;
// Digit keys of the recording: '1' to '9', then '0'.
constexpr int16_t digit_key(int d) { return d == 0 ? 39 : static_cast<int16_t>(29 + d); }

constexpr int kGreen = 0x3E0;
// The barter window on a 640 x 480 screen and its cells: the lists' first rows and the tables' first rows.
constexpr int kBarterX = 80;
constexpr int kBarterY = 290;
constexpr int kCellY = kBarterY + 30 + 20;
constexpr int kTableY = kBarterY + 20 + 20;
constexpr int kPlayerListX = kBarterX + 29 + 30;
constexpr int kGuardListX = kBarterX + 388 + 30;
constexpr int kPlayerTableX = kBarterX + 165 + 30;
constexpr int kGuardTableX = kBarterX + 250 + 30;
// The review button of the control panel (the panel's lower 190 rows of the screen).
constexpr int kReviewX = 13 + 25;
constexpr int kReviewY = 290 + 154 + 14;
// The ask-about button's middle.
constexpr int kAskX = 593 + 7;
constexpr int kAskY = 290 + 116 + 7;

// The passes of the leg.
constexpr uint32_t kLoot = 150;       // command mode, the chest: its loot screen, Take All, closed
constexpr uint32_t kTalk = 1300;      // the guard clicked: the player walks up and the conversation opens
constexpr uint32_t kGreeting = 2650;  // the greeting with its three options
constexpr uint32_t kAsk = 2660;       // '2': the tonic
constexpr uint32_t kReview = 2700;
constexpr uint32_t kReviewSeen = 2740;
constexpr uint32_t kBye = 2780;       // '1': thanks, the end
constexpr uint32_t kAgain = 2840;     // the guard clicked again
constexpr uint32_t kWares = 2940;     // '1': the wares and the barter screen
constexpr uint32_t kBarterSeen = 3000;
constexpr uint32_t kTonicDrag = 3010;
constexpr uint32_t kMoneyDrag = 3050;
constexpr uint32_t kOffered = 3120;
constexpr uint32_t kOffer = 3130;     // 'm'
constexpr uint32_t kTraded = 3160;
constexpr uint32_t kBack = 3180;      // 't': the conversation again
constexpr uint32_t kBackSeen = 3240;
constexpr uint32_t kAskAbout = 3250;  // the ask-about button clicked: the refusal, no box
constexpr uint32_t kAskOpen = 3270;
constexpr uint32_t kAnswered = 3320;
constexpr uint32_t kDone = 3360;      // '1': that is all
constexpr uint32_t kQuit = 3440;

// The price the guard asks for the tonic (cost 25) at the sample characters' barter skills.
constexpr int kPrice = 24;

int ink(int win, int rgb)
{
    int n = 0;
    const unsigned char* buf = win_get_buf(win);
    for (int i = 0; i < win_width(win) * win_height(win); i++) {
        n += buf[i] == colorTable[rgb] ? 1 : 0;
    }
    return n;
}

std::map<int, int> units(Object* owner)
{
    std::map<int, int> out;
    if (owner == nullptr) {
        return out;
    }
    for (int i = 0; i < owner->inventory.length; i++) {
        const InventoryItem& slot = owner->inventory.items[i];
        out[slot.item->pid] += slot.quantity;
    }
    return out;
}

int local_var(Object* critter, int n)
{
    ProgramValue value;
    if (critter == nullptr || scr_get_local_var(critter->sid, n, value) == -1) {
        return -1;
    }
    return value.integerValue;
}

struct Seen {
    // The first conversation.
    std::string greeting;
    int options = -1;
    int reply_ink = 0;
    int option_ink = 0;
    std::string answer;
    int answer_options = -1;
    int reviewed = -1;
    int review_ink = 0;
    bool review_open = false;
    bool ended = false;
    int reaction = -1;
    int met = -1;
    int guard_tonics = -1;
    // The trade.
    bool bartering = false;
    int guard_offers = -1;
    int price = -1;
    int on_player_table = -1;
    int on_guard_table = -1;
    std::map<int, int> before;
    std::map<int, int> after;
    std::map<int, int> guard_before;
    std::map<int, int> guard_after;
    std::string back_reply;
    // The ask-about button back in the conversation.
    bool asking = false;
    bool refused = false;
    bool refusal_found = false;
    std::string after_asking;
    bool over = false;
};

TEST(PlaythroughDialogue, AskTheGuardReadTheReviewThenBuyTheTonic)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    InputPlan& plan = play.plan();
    int x = 0;
    int y = 0;
    play.key(30, REC_KEY_N).key(80, REC_KEY_T);
    playthru_hex_point(LOOK_CHEST_TILE, WORLD_ENTRANCE, &x, &y);
    plan.click(kLoot, true).point(kLoot + 6, x, y - 8).click(kLoot + 10);
    plan.shifted(kTalk - 100, KEY_A);
    play.key(kTalk - 50, REC_KEY_ESCAPE);
    playthru_hex_point(WORLD_GUARD_TILE, WORLD_ENTRANCE, &x, &y);
    plan.point(kTalk, x, y - 24).click(kTalk + 4);
    play.key(kAsk, KEY_2);
    plan.point(kReview, kReviewX, kReviewY).click(kReview + 4);
    play.key(kReviewSeen + 10, REC_KEY_ESCAPE).key(kBye, KEY_1);
    plan.point(kAgain, x, y - 24).click(kAgain + 4);
    play.key(kWares, KEY_1);
    // The tonic from the guard's list onto his table; the money (the player's third row: vest, bullets,
    // money, pistol) onto the player's table, with the price typed into the quantity window.
    plan.point(kTonicDrag, kGuardListX, kCellY).press(kTonicDrag + 4).point(kTonicDrag + 8, kGuardTableX, kTableY)
        .release(kTonicDrag + 12);
    plan.point(kMoneyDrag, kPlayerListX, kCellY + 48 * 2).press(kMoneyDrag + 4)
        .point(kMoneyDrag + 8, kPlayerTableX, kTableY).release(kMoneyDrag + 12);
    play.key(kMoneyDrag + 30, digit_key(kPrice / 10)).key(kMoneyDrag + 34, digit_key(kPrice % 10));
    play.key(kMoneyDrag + 40, KEY_RETURN);
    play.key(kOffer, KEY_M).key(kBack, KEY_T);
    plan.point(kAskAbout, kAskX, kAskY).click(kAskAbout + 4);
    play.key(kDone, KEY_1);
    play.key(kQuit, REC_KEY_Q, true).key(kQuit + 10, REC_KEY_Y).key(kQuit + 60, REC_KEY_ESCAPE);

    Seen seen;
    Object* guard = nullptr;
    play.observe([&] {
        if (obj_dude == nullptr || std::strcmp(map_data.name, "S13ENT.MAP") != 0 || game_user_wants_to_quit != 0) {
            return;
        }
        if (guard == nullptr) {
            for (Object* object = obj_find_first_at(0); object != nullptr; object = obj_find_next_at()) {
                guard = object->id == WORLD_GUARD_ID ? object : guard;
            }
        }
        if (vcr_counter == kGreeting && gReplyWin != -1) {
            seen.greeting = dialogBlock.replyText;
            seen.options = gdNumOptions;
            seen.reply_ink = ink(gReplyWin, kGreen);
            seen.option_ink = ink(gOptionWin, kGreen);
        }
        if (vcr_counter == kReview - 10 && gReplyWin != -1) {
            seen.answer = dialogBlock.replyText;
            seen.answer_options = gdNumOptions;
        }
        if (vcr_counter == kReviewSeen) {
            int top = win_get_top_win(320, 100);
            seen.review_open = top != -1 && top != dialogueBackWindow && top != gReplyWin;
            seen.reviewed = curReviewSlot;
            // The review lists the guard's lines in green.
            seen.review_ink = top != -1 ? ink(top, kGreen) : 0;
        }
        if (vcr_counter == kAgain - 10) {
            seen.ended = !dialog_active() && gReplyWin == -1;
            seen.reaction = local_var(guard, 0);
            seen.met = local_var(guard, 2);
            seen.guard_tonics = guard != nullptr ? units(guard)[WORLD_TONIC_PID] : -1;
            seen.before = units(obj_dude);
            seen.guard_before = units(guard);
        }
        if (vcr_counter == kBarterSeen) {
            seen.bartering = i_wid != -1 && inven_window_mode == INVENTORY_WINDOW_TYPE_TRADE;
            seen.guard_offers = target_pud != nullptr ? target_pud->length : -1;
        }
        if (vcr_counter == kOffered && ptable != nullptr && btable != nullptr) {
            seen.price = barter_compute_value(obj_dude, guard);
            seen.on_player_table = item_caps_total(ptable);
            seen.on_guard_table = btable->inventory.length;
        }
        if (vcr_counter == kTraded) {
            seen.after = units(obj_dude);
            seen.guard_after = units(guard);
        }
        if (vcr_counter == kBackSeen && gReplyWin != -1) {
            seen.back_reply = dialogBlock.replyText;
        }
        if (vcr_counter == kAskOpen) {
            seen.asking = about_win != -1;
        }
        if (vcr_counter == kAnswered && gReplyWin != -1) {
            // The reply window shows the refusal when drawing it there again changes nothing.
            const char* refusal = gdialog_proto_message(904);
            seen.refusal_found = refusal != nullptr;
            unsigned char* buf = win_get_buf(gReplyWin);
            std::vector<unsigned char> shown(buf, buf + win_width(gReplyWin) * win_height(gReplyWin));
            gdialog_display_msg(refusal);
            seen.refused = std::equal(shown.begin(), shown.end(), buf);
            std::copy(shown.begin(), shown.end(), buf);
            win_draw(gReplyWin);
        }
        if (vcr_counter == kDone - 10 && gReplyWin != -1 && about_win == -1) {
            seen.after_asking = dialogBlock.replyText;
        }
        if (vcr_counter + 2 == kQuit) {
            seen.over = !dialog_active() && i_wid == -1;
        }
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_FALSE(play.overran()) << play.waits();

    // The greeting in green with its three options, the answer to the question, and the review of both.
    EXPECT_EQ(seen.greeting, dialog_guard_text(DIALOG_GREETING));
    EXPECT_EQ(seen.options, 3);
    EXPECT_GT(seen.reply_ink, 50);
    EXPECT_GT(seen.option_ink, 50);
    EXPECT_EQ(seen.answer, dialog_guard_text(DIALOG_TONIC));
    EXPECT_EQ(seen.answer_options, 1);
    EXPECT_TRUE(seen.review_open);
    EXPECT_EQ(seen.reviewed, 2);
    EXPECT_GT(seen.review_ink, 50);
    // The guard's script kept what the first talk did: met, a good reaction, and a tonic to sell.
    EXPECT_TRUE(seen.ended);
    EXPECT_EQ(seen.met, 1);
    EXPECT_EQ(seen.reaction, 60);
    EXPECT_EQ(seen.guard_tonics, 1);
    // The barter screen offered the tonic; the offer matched the rules' price to the unit.
    EXPECT_TRUE(seen.bartering);
    EXPECT_EQ(seen.guard_offers, 1);
    EXPECT_EQ(seen.price, kPrice);
    EXPECT_EQ(seen.on_player_table, kPrice);
    EXPECT_EQ(seen.on_guard_table, 1);
    // The tonic and the money changed hands and nothing else.
    EXPECT_EQ(seen.before[WORLD_MONEY_PID], 75);
    EXPECT_EQ(seen.after[WORLD_MONEY_PID], 75 - kPrice);
    EXPECT_EQ(seen.after[WORLD_TONIC_PID], 1);
    EXPECT_EQ(seen.guard_after[WORLD_TONIC_PID], 0);
    EXPECT_EQ(seen.guard_after[WORLD_MONEY_PID], seen.guard_before[WORLD_MONEY_PID] + kPrice);
    for (int pid : {WORLD_VEST_PID, WORLD_BULLETS_PID, WORLD_PISTOL_PID}) {
        EXPECT_EQ(seen.after[pid], seen.before[pid]) << pid;
    }
    // Back in the conversation at the wares' reply, then its end.
    EXPECT_EQ(seen.back_reply, dialog_guard_text(DIALOG_WARES));
    // On the start map, as the README says, the guard answers no questions: the button opens no box, the
    // reply window tells so and the talk goes on to its end.
    EXPECT_FALSE(seen.asking);
    EXPECT_TRUE(seen.refusal_found);
    EXPECT_TRUE(seen.refused);
    EXPECT_EQ(seen.after_asking, dialog_guard_text(DIALOG_WARES));
    EXPECT_TRUE(seen.over);
}

} // namespace
