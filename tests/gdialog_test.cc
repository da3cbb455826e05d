// The dialogue screen on the sample data set: the guard's conversation from its script, the node's limits,
// choosing by key and by mouse, reply paging, the review, the range check, and the word wrap of its texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <climits>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>
#include <functional>
#include <map>
#include <string>

#include "game/rules/actions.h"
#include "game/rules/critter.h"
#include "game/rules/perk.h"
#include "game/rules/item.h"
#include "game/rules/reaction.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/screens/gdialog.h"
#include "game/screens/gdialog_local.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/sound/lips.h"
#include "game/sound/moviefx.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/palette.h"
#include "game/world/queue.h"
#include "int/intrpret.h"
#include "audio_engine.h"
#include "game/base/game_shared.h"
#include "game/base/game_vars.h"
#include "platform.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/column_font.h"
#include "support/cycle_shown.h"
#include "support/debug_capture.h"
#include "support/dialog_sample.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/pointer_click.h"
#include "support/screen_shot.h"
#include "support/sample_tower.h"
#include "support/sample_world.h"
#include "support/world_sample.h"
#include "support/object_free_check.h"
#include "support/object_place.h"
#include "support/scratch.h"
#include "support/script_probe.h"
#include "support/shell_game.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kGreen = 0x3E0;

class Dialogue : public SampleMapGame {
protected:
    Object* guard = nullptr;
    bool stopped = false;

    void SetUp() override
    {
        SampleMapGame::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        driver.set_tick_step(1);
        Script* script = nullptr;
        ASSERT_EQ(scr_ptr(WORLD_GUARD_SID, &script), 0);
        guard = obj_from_handle(script->owner);
        ASSERT_NE(guard, nullptr);
    }

    // Runs the script while the conversation is entered; a loop still open after it is stopped by a quit
    // request, which fails the test.
    void talk(const std::function<void(InputScript&)>& script, Object* target = nullptr)
    {
        InputScript steps(driver);
        script(steps);
        steps.then([this] {
            stopped = true;
            game_user_wants_to_quit = 3;
        });
        gdialog_enter(target != nullptr ? target : guard, 1);
        EXPECT_FALSE(stopped) << "the conversation stayed open past its script";
        game_user_wants_to_quit = 0;
    }

    // The screen opened as a conversation opens it, for nodes a test builds itself.
    int open_screen()
    {
        bk_was_running = map_disable_bk_processes();
        dialog_target = obj_handle(guard);
        dialog_state_fix = 1;
        dialogue_just_started = 1;
        return scr_dialogue_init(-1, 4);
    }
    int open_screen_with_head(int mood)
    {
        bk_was_running = map_disable_bk_processes();
        dialog_target = obj_handle(guard);
        dialog_state_fix = 1;
        dialogue_just_started = 1;
        dialogue_head = 0x8000000;
        return scr_dialogue_init(dialogue_head, mood);
    }
    void close_screen()
    {
        scr_dialogue_exit();
        if (bk_was_running != 0) {
            map_enable_bk_processes();
        }
        dialog_state_fix = 0;
        dialog_target = OBJ_HANDLE_NONE;
        dialogue_head = -1;
    }
    int bk_was_running = 0;

    static int option_top(int index)
    {
        int old = text_curr();
        text_font(101);
        int top = 5 + index * (text_height() + 2);
        text_font(old);
        return top;
    }

    // A click on the option's line in the option window.
    static void click_option(InputScript& s, int index)
    {
        s.then([index] {
            mouse_set_position(gdialog_area_x() + 127 + 40, gdialog_area_y() + 335 + option_top(index) + 2);
        });
        s.idle().press(true).press(false).idle();
    }

    static int ink(int win, int rgb)
    {
        int n = 0;
        unsigned char* buf = win_get_buf(win);
        for (int i = 0; i < win_width(win) * win_height(win); i++) {
            n += buf[i] == colorTable[rgb];
        }
        return n;
    }

    static std::string reply_of(int number)
    {
        return dialog_guard_text(number);
    }

    // The guard as if he stood on the tower's map: the start map is one where nobody answers questions, and
    // the tests of the ask-about box ask him elsewhere. The next test loads the start map again.
    static void stand_where_questions_are_answered()
    {
        map_data.index = sample::SAMPLE_TOWER_INDEX;
    }

    // Whether the reply window shows the text as the screen draws a message there: drawn again over itself it
    // changes nothing. The window is left as it was.
    static bool reply_window_shows(const char* text)
    {
        unsigned char* buf = win_get_buf(gReplyWin);
        if (buf == nullptr || text == nullptr) {
            return false;
        }
        std::vector<unsigned char> shown(buf, buf + win_width(gReplyWin) * win_height(gReplyWin));
        gdialog_display_msg(text);
        bool same = std::equal(shown.begin(), shown.end(), buf);
        std::copy(shown.begin(), shown.end(), buf);
        win_draw(gReplyWin);
        return same;
    }

    // The ask-about button of the control panel, -1 when the panel has none.
    static int ask_button()
    {
        Window* w = VXW_find(dialogueWindow);
        for (Button* b = w != nullptr ? w->button_list : nullptr; b != nullptr; b = b->next) {
            if (b->left_up_func == talk_to_pressed_about) {
                return b->id;
            }
        }
        return -1;
    }
};

TEST_F(Dialogue, TheGuardsConversationRunsFromItsScriptThroughAKeyedChoice)
{
    talk([&](InputScript& s) {
        s.wait_for([] { return gReplyWin != -1; });
        s.then([&] {
            EXPECT_TRUE(dialog_active());
            EXPECT_EQ(gdialog_state, 1);
            EXPECT_EQ(dialogue_state, GDIALOG_STATE_TALK);
            EXPECT_EQ(std::string(dialogBlock.replyText), reply_of(DIALOG_GREETING));
            ASSERT_EQ(gdNumOptions, 3);
            for (int i = 0; i < 3; i++) {
                EXPECT_NE(dialogBlock.options[i].button, -1) << i;
            }
            EXPECT_EQ(std::string(dialogBlock.options[1].text), "\x95 " + reply_of(DIALOG_ASK_TONIC));
            EXPECT_GT(ink(gReplyWin, kGreen), 50) << "the reply is drawn in green";
            EXPECT_GT(ink(gOptionWin, kGreen), 50);
        });
        keep_shot(s, "dialogue");
        s.code('2').idle();
        s.then([&] {
            EXPECT_EQ(std::string(dialogBlock.replyText), reply_of(DIALOG_TONIC));
            EXPECT_EQ(gdNumOptions, 1);
            ASSERT_EQ(curReviewSlot, 2);
            EXPECT_EQ(reviewList[0].replyNumber, DIALOG_GREETING);
            EXPECT_EQ(reviewList[0].optionList, DIALOG_GUARD_LIST);
            EXPECT_EQ(reviewList[0].optionNumber, DIALOG_ASK_TONIC);
            EXPECT_EQ(reviewList[1].replyNumber, DIALOG_TONIC);
            EXPECT_EQ(reviewList[1].optionList, GDIALOG_LIST_NONE);
        });
        // A number past the options chooses nothing.
        s.code('5').idle().then([] { EXPECT_EQ(gdNumOptions, 1); });
        s.code('1');
    });
    EXPECT_FALSE(dialog_active());
    EXPECT_EQ(gdialog_state, 0);
    EXPECT_EQ(dialogue_state, GDIALOG_STATE_NONE);
    EXPECT_EQ(gReplyWin, -1);
    EXPECT_EQ(gOptionWin, -1);
    EXPECT_EQ(dialogueBackWindow, -1);
    EXPECT_EQ(dialog_target, OBJ_HANDLE_NONE) << "end_dialogue forgets the target";
    EXPECT_EQ(curReviewSlot, 0) << "the review empties when the screen closes";
}

// The control panel's barter, ask-about and review buttons are drawn with their pictures (not only the labels
// beside them) and each answers the pointer: barter opens the wares and the barter panel's talk button comes
// back, ask-about opens its box and its Cancel closes it, review opens the review and its Done closes it.
TEST_F(Dialogue, TheControlPanelsButtonsAreDrawnAndAnswerThePointer)
{
    stand_where_questions_are_answered();
    const ButtonCallback funcs[] = {talk_to_pressed_barter, talk_to_pressed_about, talk_to_pressed_review};
    auto button_with = [](ButtonCallback func) {
        Window* w = VXW_find(dialogueWindow);
        for (Button* b = w != nullptr ? w->button_list : nullptr; b != nullptr; b = b->next) {
            if (b->left_up_func == func) {
                return b->id;
            }
        }
        return -1;
    };
    // How much of each button's picture the screen shows.
    std::vector<double> shown;
    bool trading = false;
    bool asking = false;
    bool reviewing = false;
    auto measure = [&] {
        for (ButtonCallback func : funcs) {
            shown.push_back(button_shown(button_with(func)));
        }
    };
    auto talking = [] { return gReplyWin != -1 && dialogue_switch_mode == GDIALOG_SWITCH_NONE && about_win == -1; };
    talk([&](InputScript& s) {
        s.wait_for([] { return gReplyWin != -1; }).idle();
        s.then(measure);
        pointer_click_found(s, [&] { return button_with(talk_to_pressed_barter); });
        s.wait_for([] { return i_wid != -1 && inven_window_mode == INVENTORY_WINDOW_TYPE_TRADE; });
        s.then([&] { trading = i_wid != -1; });
        pointer_click_code(s, 't');
        s.wait_for(talking).idle().then(measure);
        pointer_click_found(s, [&] { return button_with(talk_to_pressed_about); });
        s.wait_for([] { return about_win != -1; }).then([&] { asking = about_win != -1; });
        pointer_click_code(s, KEY_CODE_ESCAPE);
        s.wait_for(talking);
        pointer_click_found(s, [&] { return button_with(talk_to_pressed_review); });
        s.idle().then([&] { reviewing = win_get_top_win(320, 240) != dialogueBackWindow && win_get_top_win(320, 240) != -1; });
        pointer_click_code(s, KEY_CODE_ESCAPE);
        s.wait_for(talking).idle().then(measure).code('3');
    });
    ASSERT_EQ(shown.size(), 9u);
    for (size_t i = 0; i < shown.size(); i++) {
        EXPECT_GT(shown[i], 0.9) << "the picture of button " << i % 3 << " is on the screen (" << i / 3 << ")";
    }
    EXPECT_TRUE(trading);
    EXPECT_TRUE(asking);
    EXPECT_TRUE(reviewing);
}

TEST_F(Dialogue, AClickOnAnOptionChoosesIt)
{
    talk([&](InputScript& s) {
        s.wait_for([] { return gReplyWin != -1; });
        click_option(s, 2);
    });
    EXPECT_FALSE(dialog_active());
}

// The reply under the pointer is lit in light yellow after the palette's colour cycle ran on the map.
TEST_F(Dialogue, TheReplyUnderThePointerStaysLightAfterTheColourCycleRan)
{
    int lit = -1;
    CycledEntries turned = run_colour_cycle(driver, 4);
    talk([&](InputScript& s) {
        s.wait_for([] { return gReplyWin != -1; });
        s.then([] {
            mouse_set_position(gdialog_area_x() + 127 + 40, gdialog_area_y() + 335 + option_top(1) + 2);
        });
        s.idle().idle().then([&] {
            lit = ink(gOptionWin, 0x7FEB);
            EXPECT_TRUE(shows_steady(0x7FEB, turned));
        });
        click_option(s, 2);
    });
    EXPECT_GT(lit, 20);
}

// The last option's button reaches down to four rows above the window's row 111, well below its text: the
// pointer there lights it and a click chooses it (the guard's last option ends the talk). Past that band
// nothing answers and the node stays.
TEST_F(Dialogue, TheLastOptionAnswersDownToTheFootOfTheOptionWindow)
{
    struct Case {
        int row;
        bool chosen;
    } cases[] = {{100, true}, {106, true}, {108, false}, {112, false}};
    for (const Case& c : cases) {
        int lit = -1;
        bool active_after = false;
        talk([&](InputScript& s) {
            s.wait_for([] { return gReplyWin != -1; });
            s.then([&] {
                ASSERT_EQ(gdNumOptions, 3);
                ASSERT_LT(option_top(2) + text_height(), 100) << "the band below the text is what is tried";
                mouse_set_position(gdialog_area_x() + 127 + 40, gdialog_area_y() + 335 + c.row);
            });
            s.idle().idle().then([&] { lit = ink(gOptionWin, 0x7FEB); });
            s.press(true).press(false).idle().then([&] { active_after = dialog_active(); });
            if (!c.chosen) {
                s.code('3');
            }
        });
        EXPECT_EQ(lit > 20, c.chosen) << c.row;
        EXPECT_EQ(active_after, !c.chosen) << c.row;
        EXPECT_FALSE(dialog_active()) << c.row;
    }
}

TEST_F(Dialogue, ZeroLeavesTheNodeWithoutAChoiceOrAReaction)
{
    DebugCapture log;
    talk([&](InputScript& s) {
        s.wait_for([] { return gReplyWin != -1; });
        s.code('0');
    });
    EXPECT_FALSE(dialog_active());
    EXPECT_EQ(log.text().find("Dialogue Reaction"), std::string::npos);
}

// Every option shown on screen can be chosen: the first nine by their number keys and by a click, later ones by a
// click, which gives them a code of their own; options below the window's bottom get no button and are not drawn.
TEST_F(Dialogue, EveryOptionShownCanBeChosenAndOnlyTheFirstNineByKey)
{
    // A small font in place of the interface fonts, so that more than nine options fit.
    text_remove_manager(100);
    ColumnFont small(4, 1, 5, 101);
    int old = text_curr();
    text_font(101);
    int line = text_height() + 2;
    text_font(old);
    int fits = 0;
    while (5 + fits * line <= 112 - (line - 2)) {
        fits++;
    }
    ASSERT_GT(fits, 9) << "the sample font shows more than nine one-line options";
    ASSERT_LT(fits, 30);

    ASSERT_EQ(open_screen(), 0);
    gDialogStart();
    gDialogReplyStr(nullptr, 0, "PICK ONE");
    for (int i = 0; i < 30; i++) {
        ASSERT_EQ(gDialogOptionStr(0, ("OPTION " + std::to_string(i + 1)).c_str(), nullptr, 50), 0);
    }
    InputScript steps(driver);
    steps.wait_for([] { return gOptionWin != -1; });
    steps.then([&] {
        for (int i = 0; i < 30; i++) {
            EXPECT_EQ(dialogBlock.options[i].button != -1, i < fits) << i;
        }
        // The keys beyond '9' are no choices.
        VXW_add_input_buffer(':');
    });
    steps.idle().then([] { EXPECT_EQ(gdNumOptions, 30); });
    click_option(steps, fits - 1);
    steps.then([this] {
        stopped = true;
        game_user_wants_to_quit = 3;
    });
    gDialogGo();
    EXPECT_FALSE(stopped);
    game_user_wants_to_quit = 0;
    ASSERT_EQ(curReviewSlot, 1);
    ASSERT_NE(reviewList[0].optionText, nullptr);
    EXPECT_EQ(std::string(reviewList[0].optionText), "\x95 OPTION " + std::to_string(fits));
    close_screen();
}

TEST_F(Dialogue, TheNodeRefusesAThirtyFirstOptionAndTheReviewAnEightyFirstReply)
{
    DebugCapture log;
    gDialogStart();
    gDialogReplyStr(nullptr, 0, "A");
    for (int i = 0; i < 30; i++) {
        ASSERT_EQ(gDialogOption(2, 100, nullptr, 50), 0);
    }
    EXPECT_EQ(gDialogOptionProc(2, 100, 1, 50), -1);
    EXPECT_EQ(gDialogOptionStr(0, "X", nullptr, 50), -1);
    EXPECT_EQ(gdNumOptions, 30);
    EXPECT_NE(log.text().find("\nError: dialog: Ran out of options!"), std::string::npos);

    gdialog_review_reset();
    for (int i = 0; i < 81; i++) {
        gDialogReplyStr(nullptr, 0, ("REPLY " + std::to_string(i)).c_str());
    }
    EXPECT_EQ(curReviewSlot, 80);
    EXPECT_STREQ(reviewList[79].replyText, "REPLY 79");
    EXPECT_STREQ(dialogBlock.replyText, "REPLY 80") << "the 81st reply is still the node's";
    EXPECT_NE(log.text().find("\nError: Ran out of review slots!"), std::string::npos);
    gdialog_review_reset();
}

// The choices made past the 80th reply leave the 80th entry as it was: the review stops there.
TEST_F(Dialogue, TheReviewRecordsNothingPastItsEightiethEntry)
{
    ASSERT_EQ(open_screen(), 0);
    gdialog_review_reset();
    for (int i = 0; i < 82; i++) {
        gDialogStart();
        gDialogReplyStr(nullptr, 0, ("REPLY " + std::to_string(i)).c_str());
        ASSERT_EQ(gDialogOptionStr(0, ("PICK " + std::to_string(i)).c_str(), nullptr, 50), 0);
        gDialogProcessChoice(0);
    }
    EXPECT_EQ(curReviewSlot, 80);
    EXPECT_STREQ(reviewList[79].replyText, "REPLY 79");
    ASSERT_NE(reviewList[79].optionText, nullptr);
    EXPECT_EQ(std::string(reviewList[79].optionText), "\x95 PICK 79");
    close_screen();
}

// Texts the game's data lacks show a placeholder and the conversation goes on; the review shows them too.
TEST_F(Dialogue, MissingTextsShowAPlaceholderAndTheConversationGoesOn)
{
    int exits = 0;
    static int* exit_count = nullptr;
    exit_count = &exits;
    platform_set_exit([](int) { (*exit_count)++; });
    ASSERT_EQ(open_screen(), 0);
    gDialogStart();
    gDialogReply(nullptr, 77, 5);
    gDialogOption(DIALOG_GUARD_LIST, 556, nullptr, 50);
    gDialogOption(77, 1, nullptr, 50);
    InputScript steps(driver);
    steps.wait_for([] { return gOptionWin != -1; });
    steps.then([] {
        EXPECT_STREQ(dialogBlock.replyText, gdialog_missing_text);
        EXPECT_EQ(std::string(dialogBlock.options[0].text), std::string("\x95 ") + gdialog_missing_text);
        EXPECT_EQ(std::string(dialogBlock.options[1].text), std::string("\x95 ") + gdialog_missing_text);
        EXPECT_NE(dialogBlock.options[1].button, -1);
    });
    // The review button, then out of the review.
    steps.then([] { mouse_set_position(gdialog_area_x() + 13 + 10, gdialog_area_y() + 290 + 154 + 10); });
    steps.idle().press(true).press(false).idle().code(KEY_CODE_ESCAPE).idle();
    steps.code('2');
    steps.then([this] {
        stopped = true;
        game_user_wants_to_quit = 3;
    });
    gDialogGo();
    EXPECT_FALSE(stopped);
    game_user_wants_to_quit = 0;
    EXPECT_EQ(exits, 0);
    close_screen();
    platform_set_exit(nullptr);
}

// A reply of three pages: space or ten seconds move on, Up goes back and stops the automatic paging, Down walks
// the stored pages and stops at the last.
// One word a line, three pages of lines in the reply window.
std::string three_page_reply()
{
    int old = text_curr();
    text_font(101);
    std::string word = "W";
    while (text_width(word.c_str()) < 200) {
        word += "W";
    }
    int lines = 0;
    for (int top = 10; top <= 58 - text_height(); top += text_height()) {
        lines++;
    }
    text_font(old);
    std::string text;
    for (int i = 0; i < 3 * lines - 1; i++) {
        text += (i > 0 ? " " : "") + word;
    }
    return text;
}

TEST_F(Dialogue, ALongReplyPagesBySpaceTimeAndArrows)
{
    std::string text = three_page_reply();
    ASSERT_EQ(open_screen(), 0);
    gDialogStart();
    gDialogReplyStr(nullptr, 0, text.c_str());
    gDialogOptionStr(0, "OK", nullptr, 50);
    std::vector<int> offsets;
    InputScript steps(driver);
    steps.wait_for([] { return gReplyWin != -1; });
    steps.then([&] {
        EXPECT_TRUE(gdReplyTooBig);
        offsets.push_back(dialogBlock.pageOffset);
    });
    steps.code(' ').idle().then([&] { offsets.push_back(dialogBlock.pageOffset); });
    steps.then([&] { driver.advance(10000); }).idle().then([&] { offsets.push_back(dialogBlock.pageOffset); });
    steps.code(KEY_CODE_UP).idle().then([&] { offsets.push_back(dialogBlock.pageOffset); });
    // Stopped: ten more seconds change nothing.
    steps.then([&] { driver.advance(10000); }).idle().then([&] { offsets.push_back(dialogBlock.pageOffset); });
    steps.code(KEY_CODE_DOWN).idle().then([&] { offsets.push_back(dialogBlock.pageOffset); });
    steps.code(KEY_CODE_DOWN).idle().then([&] { offsets.push_back(dialogBlock.pageOffset); });
    steps.code('1');
    steps.then([this] {
        stopped = true;
        game_user_wants_to_quit = 3;
    });
    gDialogGo();
    EXPECT_FALSE(stopped);
    game_user_wants_to_quit = 0;
    close_screen();
    // After drawing each page the offset names the next page's start, 0 after the last.
    ASSERT_EQ(offsets.size(), 7u);
    EXPECT_GT(offsets[0], 0);
    EXPECT_GT(offsets[1], offsets[0]);
    EXPECT_EQ(offsets[2], 0) << "the third page is the last";
    EXPECT_EQ(offsets[3], offsets[1]) << "Up shows page 2 again";
    EXPECT_EQ(offsets[4], offsets[1]) << "automatic paging stopped";
    EXPECT_EQ(offsets[5], 0) << "Down shows page 3";
    EXPECT_EQ(offsets[6], 0) << "Down on the last page does nothing";
}

// The review shows the conversation from one entry on: Up and Down (and the arrow buttons, which give the same
// codes) move that entry one back or on, never before the first nor past the last; with no entries the page stays
// empty. The entry on top is told by the ink of its reply's first line, each reply being of its own width.
TEST_F(Dialogue, ReviewArrowsScrollOneEntryWithinTheConversation)
{
    const std::vector<std::string> replies = {"I", "II II", "III III III"};
    ASSERT_EQ(open_screen(), 0);
    int old = text_curr();
    text_font(101);
    const int height = text_height();
    // The reply colour's pixels of one text drawn alone: what the review's first reply line must show.
    std::vector<int> alone;
    for (const std::string& reply : replies) {
        const unsigned char ink = colorTable[0x300];
        std::vector<unsigned char> scratch(300 * height, static_cast<unsigned char>(ink + 1));
        text_to_buf(scratch.data(), reply.c_str(), 300, 300, ink);
        alone.push_back(static_cast<int>(std::count(scratch.begin(), scratch.end(), ink)));
    }
    text_font(old);
    ASSERT_LT(alone[0], alone[1]);
    ASSERT_LT(alone[1], alone[2]);

    // The review's first reply line: below the speaker's name at row 76.
    auto first_line_ink = [height] {
        int win = win_get_top_win(gdialog_area_x() + 300, gdialog_area_y() + 200);
        unsigned char* buf = win_get_buf(win);
        int n = 0;
        for (int y = 76 + height + 2; y < 76 + 2 * height + 2; y++) {
            for (int x = 88; x < 422; x++) {
                n += buf[y * win_width(win) + x] == colorTable[0x300];
            }
        }
        return n;
    };
    auto button = [](int x, int y) {
        return [x, y](InputScript& s) {
            s.then([x, y] { mouse_set_position(gdialog_area_x() + x, gdialog_area_y() + y); });
            s.idle().press(true).press(false).idle();
        };
    };
    auto key = [](int code) { return [code](InputScript& s) { s.code(code).idle(); }; };
    struct Case {
        const char* what;
        std::function<void(InputScript&)> press;
        int shown;
    } cases[] = {
        {"up at the first", key(328), 0},
        {"down", key(336), 1},
        {"down to the last", key(336), 2},
        {"down at the last", key(336), 2},
        {"up", key(328), 1},
        {"down button", button(475 + 17, 191 + 18), 2},
        {"up button", button(475 + 17, 152 + 17), 1},
    };

    gdialog_review_reset();
    for (const std::string& reply : replies) {
        gDialogReplyStr(nullptr, 0, reply.c_str());
    }
    ASSERT_EQ(curReviewSlot, 3);
    std::vector<int> seen;
    {
        InputScript steps(driver);
        steps.idle().then([&] { seen.push_back(first_line_ink()); });
        for (const Case& c : cases) {
            c.press(steps);
            steps.then([&] { seen.push_back(first_line_ink()); });
        }
        steps.code(KEY_CODE_ESCAPE);
        talk_to_pressed_review(-1, -1);
        EXPECT_EQ(steps.overruns(), 0);
    }
    ASSERT_EQ(seen.size(), std::size(cases) + 1);
    EXPECT_EQ(seen[0], alone[0]) << "the review opens at the first entry";
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(seen[i + 1], alone[cases[i].shown]);
    }

    gdialog_review_reset();
    seen.clear();
    {
        InputScript steps(driver);
        steps.idle().code(336).idle().then([&] { seen.push_back(first_line_ink()); });
        steps.code(328).idle().then([&] { seen.push_back(first_line_ink()); }).code(KEY_CODE_ESCAPE);
        talk_to_pressed_review(-1, -1);
        EXPECT_EQ(steps.overruns(), 0);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 0})) << "an empty review stays empty";
    close_screen();
}

// The reply window's lower half gives Down and its upper half Up, paging the reply as the keys do.
TEST_F(Dialogue, ClicksOnTheReplyWindowPageTheReply)
{
    ASSERT_EQ(open_screen(), 0);
    gDialogStart();
    gDialogReplyStr(nullptr, 0, three_page_reply().c_str());
    gDialogOptionStr(0, "OK", nullptr, 50);
    auto click_row = [](InputScript& s, int row) {
        s.then([row] { mouse_set_position(gdialog_area_x() + 135 + 100, gdialog_area_y() + 225 + row); });
        s.idle().press(true).press(false).idle();
    };
    std::vector<int> offsets;
    auto note = [&] { offsets.push_back(dialogBlock.pageOffset); };
    InputScript steps(driver);
    steps.wait_for([] { return gReplyWin != -1; }).then(note);
    click_row(steps, 40);
    steps.then(note);
    click_row(steps, 10);
    steps.then(note);
    steps.code('1');
    steps.then([this] {
        stopped = true;
        game_user_wants_to_quit = 3;
    });
    gDialogGo();
    EXPECT_FALSE(stopped);
    game_user_wants_to_quit = 0;
    close_screen();
    ASSERT_EQ(offsets.size(), 3u);
    EXPECT_GT(offsets[1], offsets[0]) << "the lower half shows the second page";
    EXPECT_EQ(offsets[2], offsets[0]) << "the upper half shows the first page again";
}

TEST_F(Dialogue, ATargetOutOfReachIsNotTalkedTo)
{
    DebugCapture log;
    ASSERT_EQ(obj_move_to_tile(guard, obj_dude->tile + 13, obj_dude->elevation, nullptr), 0);
    // -1 until the program's first conversation, 0 after: either way the refusal leaves it as it was.
    int state = gdialog_state;
    EXPECT_EQ(gdialog_enter(guard, 0), -1);
    EXPECT_FALSE(dialog_active());
    EXPECT_EQ(gdialog_state, state);
    EXPECT_NE(gdialog_state, 1);
    EXPECT_NE(log.text().find("That one is too far away to talk to."), std::string::npos);
}

// The talking head's process is the conversation's: the pause a script's movie makes around itself
// (gDialogDisableBK, then gDialogEnableBK) keeps it within a conversation and starts none outside one.
TEST_F(Dialogue, AMoviesPauseOfTheTalkingHeadStartsNoneOutsideAConversation)
{
    ASSERT_FALSE(bk_process_active(head_bk));
    gDialogDisableBK();
    gDialogEnableBK();
    EXPECT_FALSE(bk_process_active(head_bk));

    bool during = false;
    talk([&](InputScript& s) {
        s.wait_for([] { return gReplyWin != -1; });
        s.then([&] {
            gDialogDisableBK();
            gDialogEnableBK();
            during = bk_process_active(head_bk);
        });
        s.code('2').idle().code('1');
    });
    EXPECT_TRUE(during);
    EXPECT_FALSE(dialog_active());
    EXPECT_FALSE(bk_process_active(head_bk));
}

// A critter without a script may be talked to, but there is nothing to say: the player runs up to the raider
// from afar, the talk is asked for, and no conversation opens and no line is printed.
TEST_F(Dialogue, TheScriptlessRaiderTalkedToFromAfarSaysNothing)
{
    Object* raider = find_object_by_id(WORLD_RAIDER_ID);
    ASSERT_NE(raider, nullptr);
    ASSERT_EQ(raider->sid, -1);
    ASSERT_GT(obj_dist(obj_dude, raider), 8);
    static std::vector<std::string> printed;
    printed.clear();
    display_set_print_hook([](const char* text) { printed.emplace_back(text); });
    int state = gdialog_state;
    ASSERT_EQ(action_talk_to(obj_dude, raider), 0);
    bool asked = false;
    for (int pass = 0; pass < 1000 && !asked; pass++) {
        driver.advance(20);
        get_input();
        asked = (scripts_request_flags() & SCRIPT_REQUEST_DIALOG) != 0;
    }
    EXPECT_TRUE(asked);
    EXPECT_LE(obj_dist(obj_dude, raider), 8);
    scripts_check_state();
    display_set_print_hook(nullptr);
    EXPECT_EQ(scripts_request_flags() & SCRIPT_REQUEST_DIALOG, 0);
    EXPECT_FALSE(dialog_active());
    EXPECT_EQ(gdialog_state, state);
    EXPECT_TRUE(printed.empty()) << printed.front();
}

// A speaker its own script destroys as the conversation opens, or from the procedure of the option chosen,
// leaves no screen open behind the talk it could not end, and nothing names it; one left alone ends its talk.
TEST_F(Dialogue, ASpeakerDestroyedDuringTheTalkEndsTheConversation)
{
    const struct {
        const char* name;
        ProbeTalk when;
    } cases[] = {{"left_alone", ProbeTalk::Never}, {"on_open", ProbeTalk::OnOpen}, {"in_option", ProbeTalk::InOption}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Object* speaker = nullptr;
        ASSERT_EQ(obj_pid_new(&speaker, guard->pid), 0);
        ASSERT_EQ(obj_move_to_tile(speaker, obj_dude->tile + 2, obj_dude->elevation, nullptr), 0);
        ASSERT_NE(script_probe_give(speaker), -1);
        ScriptAsm code = script_probe_talker(c.when);
        ASSERT_NE(script_probe_install(speaker->sid, code), nullptr);
        ObjectHandle handle = obj_handle(speaker);
        bool chose = false;
        {
            ObjectFreeCheck check;
            talk(
                [&](InputScript& s) {
                    if (c.when == ProbeTalk::OnOpen) {
                        return;
                    }
                    s.wait_for([] { return gReplyWin != -1; });
                    s.then([&] {
                        EXPECT_EQ(std::string(dialogBlock.replyText), "WELL MET");
                        EXPECT_EQ(gdialog_target(), obj_from_handle(handle));
                        chose = true;
                    });
                    s.code('1');
                },
                speaker);
            EXPECT_EQ(object_free_check_strays(), 0);
        }
        EXPECT_EQ(chose, c.when != ProbeTalk::OnOpen);
        EXPECT_EQ(obj_from_handle(handle) == nullptr, c.when != ProbeTalk::Never);
        EXPECT_FALSE(dialog_active());
        EXPECT_EQ(gdialog_target(), nullptr);
        EXPECT_EQ(gdialog_state, 0);
        EXPECT_EQ(dialogue_state, GDIALOG_STATE_NONE);
        EXPECT_EQ(dialogue_switch_mode, GDIALOG_SWITCH_NONE);
        EXPECT_EQ(dialogueBackWindow, -1);
        EXPECT_EQ(dialogueWindow, -1);
        EXPECT_EQ(gReplyWin, -1);
        EXPECT_EQ(gOptionWin, -1);
        Object* left = obj_from_handle(handle);
        if (left != nullptr) {
            obj_erase_object(left, nullptr);
        }
    }
    // The guard is talked to as before.
    talk([&](InputScript& s) {
        s.wait_for([] { return gReplyWin != -1; });
        s.then([&] { EXPECT_EQ(std::string(dialogBlock.replyText), reply_of(DIALOG_GREETING)); });
        s.code('0');
    });
    EXPECT_EQ(gdialog_state, 0);
}

// A wrapped text starts 10 pixels right of the position given; its later lines start at the position itself.
TEST_F(Dialogue, WordWrapIndentsOnlyTheFirstLine)
{
    int old = text_curr();
    text_font(101);
    constexpr int kPitch = 200;
    std::vector<unsigned char> buf(kPitch * 60, 0);
    int w = text_width("AAA BBB");
    // Room for "AAA BBB" on each line, the first one included.
    TextRect rect{0, 0, w + 11, 60};
    int top = text_to_rect_func(buf.data() + 5, &rect, "AAA BBB AAA BBB AAA", nullptr, 12, kPitch, 1);
    ASSERT_EQ(top, 36);
    int first_column[3];
    for (int line = 0; line < 3; line++) {
        first_column[line] = -1;
        for (int x = 0; x < kPitch && first_column[line] == -1; x++) {
            for (int y = 12 * line; y < 12 * line + 12; y++) {
                if (buf[y * kPitch + x] != 0) {
                    first_column[line] = x;
                    break;
                }
            }
        }
    }
    EXPECT_EQ(first_column[0], first_column[1] + 10);
    EXPECT_EQ(first_column[2], first_column[1]);
    EXPECT_GE(first_column[1], 5);
    EXPECT_LT(first_column[1], 5 + 3);
    text_font(old);
}

TEST_F(Dialogue, WordWrapBreaksAtTheLastBlankThatFitsAndStopsOnAWordTooLong)
{
    int old = text_curr();
    text_font(101);
    std::vector<unsigned char> buf(200 * 60, 0);
    int w = text_width("AAA BBB");
    // The width is the first line's room, 10 pixels less than the rectangle's (the later lines' room).
    struct Case {
        const char* text;
        int width;
        int lines;
        bool too_long;
    } cases[] = {
        {"AAA BBB", w + 1, 1, false},       // fits whole
        {"AAA BBB CCC", w + 1, 2, false},   // breaks after BBB
        {"AAA BBB CCC DDD", w + 1, 2, false},
        {"AAA BBB CCC DDD", w, 3, false},   // "AAA BBB" is not narrower than the room: after AAA
        {"AAAAAAAAAAAAAAAA BB", 20, 0, true},
        {"NOBLANKS", 5, 1, false},          // no blank: drawn whole, clipped
    };
    for (const Case& c : cases) {
        DebugCapture log;
        TextRect rect{0, 0, c.width + 10, 60};
        int top = text_to_rect_func(buf.data(), &rect, c.text, nullptr, 10, 200, 1);
        EXPECT_EQ(top, c.lines * 10) << c.text << " " << c.width;
        EXPECT_EQ(log.text().find("word too long") != std::string::npos, c.too_long) << c.text;
    }
    // Paged: the offset stops at the first undrawn line, and is 0 once the text ended.
    int offset = 0;
    TextRect rect{0, 0, w + 11, 10 + text_height()};
    text_to_rect_func(buf.data(), &rect, "AAA BBB CCC DDD EEE FFF", &offset, 10, 200, 1);
    EXPECT_EQ(offset, static_cast<int>(std::strlen("AAA BBB CCC DDD ")));
    rect = TextRect{0, 0, w + 11, 60};
    text_to_rect_func(buf.data(), &rect, "AAA BBB CCC DDD EEE FFF", &offset, 10, 200, 1);
    EXPECT_EQ(offset, 0);
    text_font(old);
}

// Each line is fitted to the room it is drawn in, the first one too, 10 pixels further in: at every width, in a
// buffer that ends where the rectangle does (as a reply window's does), every word of the text is drawn whole.
TEST_F(Dialogue, WordWrapDrawsEveryWordWholeAtAnyWidth)
{
    int old = text_curr();
    text_font(101);
    const std::string text = dialog_guard_text(1109);
    const int white = colorTable[0x7FFF];
    // The ink of the words alone, on black: blanks draw none.
    int want = 0;
    int widest = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = std::min(text.find(' ', at), text.size());
        std::string word = text.substr(at, end - at);
        int w = text_width(word.c_str());
        std::vector<unsigned char> cell(static_cast<size_t>(w) * text_height(), 0);
        text_to_buf(cell.data(), word.c_str(), w, w, white);
        want += static_cast<int>(cell.size() - std::count(cell.begin(), cell.end(), 0));
        widest = std::max(widest, w);
        at = end + 1;
    }
    ASSERT_GT(want, 0);
    for (int width = widest + 11; width <= 400; width++) {
        std::vector<unsigned char> buf(static_cast<size_t>(width) * 300, 0);
        TextRect rect{0, 0, width, 300};
        DebugCapture log;
        text_to_rect_func(buf.data(), &rect, text.c_str(), nullptr, text_height(), width, white);
        EXPECT_EQ(static_cast<int>(buf.size() - std::count(buf.begin(), buf.end(), 0)), want) << "at width " << width;
        EXPECT_EQ(log.text(), "") << "at width " << width;
    }
    text_font(old);
}

} // namespace

namespace {

constexpr int kElder = 0x8000000;  // heads list line 0

int weapon_code(int fid)
{
    return (fid >> 12) & 0xF;
}

int anim_code(int fid)
{
    return (fid >> 16) & 0xFF;
}

// Which fidget variant a head chooses: the idle seconds push the roll up, three variants reset them.
TEST_F(Dialogue, TheFidgetChoiceLeansOnTheIdleTimeAndTheLipsFollowTheMood)
{
    struct Case {
        int mood;
        int idle;
        int variant;
        int idle_after;
        int lips;
    } cases[] = {
        {4, 200, 3, 0, 10},   // three neutral variants: r > 76 gives the third, and the idle time restarts
        {1, 200, 2, 200, 9},  // two good variants: r > 67 gives the second
        {7, 0, 1, 0, 11},     // one bad variant: always it
    };
    for (const Case& c : cases) {
        dialogue_seconds_since_last_input = c.idle;
        talk_to_set_up_fidget(kElder, c.mood);
        EXPECT_EQ(anim_code(fidgetFID), c.mood);
        EXPECT_EQ(weapon_code(fidgetFID), c.variant) << c.mood;
        EXPECT_EQ(dialogue_seconds_since_last_input, c.idle_after) << c.mood;
        EXPECT_NE(gdialog_head_fidget_art(), nullptr) << c.mood;
        EXPECT_EQ(anim_code(lipsFID), c.lips) << c.mood;
    }
    gdialog_head_release();
}

// A choice's reaction plays the transition of the table and moves the head to the new mood; a neutral one does
// nothing, and so does any value a script passes outside -1 to 1.
TEST_F(Dialogue, ReactionsMoveTheHeadBetweenMoods)
{
    ASSERT_EQ(open_screen_with_head(4), 0);
    struct Step {
        int reaction;
        int mood_after;
        bool transition;
    } steps[] = {
        {0, 4, false}, {1, 7, true}, {1, 7, true}, {-1, 4, true}, {-1, 1, true}, {-1, 1, true}, {1, 4, true},
        {INT_MAX, 4, false}, {INT_MIN, 4, false}, {2, 4, false},
    };
    for (const Step& step : steps) {
        DebugCapture log;
        talk_to_critter_reacts(step.reaction);
        EXPECT_EQ(fidgetAnim, step.mood_after) << step.reaction;
        EXPECT_EQ(log.text().find("Starting transition") != std::string::npos, step.transition) << step.reaction;
        if (step.transition) {
            EXPECT_NE(log.text().find("Finished transition"), std::string::npos);
            EXPECT_EQ(log.text().find("Error locking transition"), std::string::npos) << step.reaction;
        }
    }
    close_screen();
}

// The head rests ten seconds after the first fidget of a run, then four to seven; resting ends with a new fidget.
TEST_F(Dialogue, TheHeadFidgetsThenRestsForItsWaitingTime)
{
    ASSERT_EQ(open_screen_with_head(4), 0);
    tocksWaiting = 10000;
    dialogue_seconds_since_last_input = 0;
    Art* fidget = gdialog_head_fidget_art();
    ASSERT_NE(fidget, nullptr);
    int frames = 0;
    for (int pass = 0; pass < 50 && can_start_new_fidget == 0; pass++) {
        driver.advance(200);
        head_bk();
        if (gdialog_head_shown_art == fidget) {
            frames = std::max(frames, gdialog_head_shown_frame + 1);
        }
    }
    EXPECT_EQ(can_start_new_fidget, 1);
    EXPECT_EQ(frames, 6) << "every frame of the sample fidget was shown";
    EXPECT_EQ(gdialog_head_shown_frame, 0) << "it rests on its first frame";
    driver.advance(9000);
    head_bk();
    EXPECT_EQ(can_start_new_fidget, 1) << "still resting after nine seconds";
    driver.advance(1100);
    head_bk();
    EXPECT_EQ(can_start_new_fidget, 0);
    EXPECT_EQ(dialogue_seconds_since_last_input, 0) << "ten idle seconds, then the three variants reset them";
    EXPECT_GE(tocksWaiting, 4000);
    EXPECT_LE(tocksWaiting, 7000);
    EXPECT_EQ(tocksWaiting % 1000, 0);
    close_screen();
}

// A conversation that ends with the head resting (as the end of speech leaves it) does not make the next one's
// head start at rest.
TEST_F(Dialogue, ANewConversationsHeadStartsWithAFidget)
{
    ASSERT_EQ(open_screen_with_head(4), 0);
    can_start_new_fidget = 1;
    close_screen();
    ASSERT_EQ(open_screen_with_head(4), 0);
    EXPECT_EQ(can_start_new_fidget, 0);
    close_screen();
}

// Speech moves the mouth: each phoneme the lip-sync file reaches shows its lip frame, a phoneme outside the table
// shows the rest frame, and the end of the speech rests the head.
TEST_F(Dialogue, LipSyncShowsTheMouthOfEachPhonemeInTime)
{
    ASSERT_EQ(open_screen_with_head(4), 0);
    audioEnginePause();
    dialogue_head = kElder;
    gdialog_setup_speech(DIALOG_SPEECH);
    ASSERT_TRUE(gdialog_speech_playing);
    ASSERT_EQ(lip_info.phonemeCount, 6);
    Art* lips = gdialog_head_lips_art();
    ASSERT_NE(lips, nullptr);
    std::vector<int> shown;
    std::vector<int> expected;
    for (int pass = 0; pass < 400 && gdialog_speech_playing; pass++) {
        std::vector<uint8_t> out(1024);
        audioEngineMix(out.data(), static_cast<int>(out.size()));
        lips_draw_head = 0;
        head_phoneme_drawn = head_phoneme_current;
        gdialog_head_shown_art = nullptr;
        head_bk();
        if (gdialog_head_shown_art == lips && gdialog_speech_playing) {
            shown.push_back(gdialog_head_shown_frame);
            expected.push_back(head_phoneme_lookup[head_phoneme_current]);
        }
    }
    EXPECT_FALSE(gdialog_speech_playing) << "the speech ended";
    EXPECT_EQ(shown, expected);
    EXPECT_GE(shown.size(), 3u) << "the mouth moved with the phonemes";
    EXPECT_EQ(gdialog_head_shown_art, lips);
    EXPECT_EQ(gdialog_head_shown_frame, 0) << "the mouth closes at the end";
    EXPECT_EQ(can_start_new_fidget, 1);
    EXPECT_EQ(dialogue_seconds_since_last_input, 3);

    // A phoneme a damaged file gives outside the table shows the rest frame.
    gdialog_setup_speech(DIALOG_SPEECH);
    ASSERT_TRUE(gdialog_speech_playing);
    for (int phoneme : {4, 47, 200, 9}) {
        head_phoneme_current = static_cast<unsigned char>(phoneme);
        head_phoneme_drawn = 255;
        lips_draw_head = 0;
        head_bk();
        int frame = phoneme < 42 ? head_phoneme_lookup[phoneme] : 0;
        EXPECT_EQ(gdialog_head_shown_frame, frame) << phoneme;
    }
    gdialog_free_speech();
    audioEngineResume();
    close_screen();
}

} // namespace

namespace {

// Types the text into the ask-about box and sends it.
void ask(InputScript& s, const std::string& text)
{
    for (char c : text) {
        s.code(static_cast<unsigned char>(c));
    }
    s.code(13).idle();
}

// Whether `line`, drawn at (x, y) over the window's background in the palette index `color`, gives exactly the
// window's pixels in that row band from a column before x to the right edge (the font mixes its colour into what
// lies under it, so the background is part of the picture).
bool row_shows(const std::vector<unsigned char>& drawn, const std::vector<unsigned char>& background, int width,
               const std::string& line, int x, int y, int color)
{
    int h = text_height();
    int height = static_cast<int>(drawn.size()) / width;
    // A line the window cannot hold whole is not shown: a cut one would match its own cut drawing.
    if (x < 0 || x + text_width(line.c_str()) > width || y < 0 || y + h > height) {
        return false;
    }
    std::vector<unsigned char> mine = background;
    text_to_buf(mine.data() + y * width + x, line.c_str(), width - x, width, color);
    for (int row = y; row < y + h; row++) {
        for (int column = std::max(0, x - 1); column < width; column++) {
            if (mine[row * width + column] != drawn[row * width + column]) {
                return false;
            }
        }
    }
    return true;
}

// The text as the reply window shows it from row y on: its first line `indent` pixels right of x, the others at x,
// one text height apart, in the current font and the palette index `color`. Each line read is the longest run of the
// text's next words that its row shows exactly; reading stops at a row that shows none, so a line cut at the
// window's edge ends it. The lines read, joined by blanks. The window gets its background back for a moment,
// to draw the candidates on.
std::string drawn_text(const std::string& text, int x, int y, int indent, int color)
{
    unsigned char* buf = win_get_buf(gReplyWin);
    int width = win_width(gReplyWin);
    size_t size = static_cast<size_t>(width) * win_height(gReplyWin);
    if (buf == nullptr) {
        return "";
    }
    std::vector<unsigned char> drawn(buf, buf + size);
    demo_copy_title(gReplyWin);
    std::vector<unsigned char> background(buf, buf + size);
    std::copy(drawn.begin(), drawn.end(), buf);
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        size_t end = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::string read;
    size_t next = 0;
    for (int row = y, line = 0; next < words.size(); row += text_height(), line++) {
        size_t taken = 0;
        for (size_t count = words.size() - next; count > 0 && taken == 0; count--) {
            std::string candidate = words[next];
            for (size_t i = 1; i < count; i++) {
                candidate += " " + words[next + i];
            }
            if (row_shows(drawn, background, width, candidate, x + (line == 0 ? indent : 0), row, color)) {
                read += (read.empty() ? "" : " ") + candidate;
                taken = count;
            }
        }
        if (taken == 0) {
            break;
        }
        next += taken;
    }
    return read;
}

// Map 35, the sample set's start map, is the one where nobody answers questions: there the ask-about button,
// clicked by the pointer, and its key only draw the refusal in the reply window and the talk goes on at its node;
// on the maps beside it in number and on the tower both open the box, at the greeting and at the tonic's reply,
// and the question about the tonic is answered.
TEST_F(Dialogue, OnlyTheStartMapsNumberWithholdsAnswersByButtonAndByKey)
{
    const char* refusal = gdialog_proto_message(904);
    ASSERT_NE(refusal, nullptr);
    auto talking = [] { return gReplyWin != -1 && dialogue_switch_mode == GDIALOG_SWITCH_NONE && about_win == -1; };
    struct Asked {
        bool open = false;
        bool refused = false;
        std::string answer;
        std::string after;
    };
    for (int index : {sample::SAMPLE_START_INDEX - 1, sample::SAMPLE_START_INDEX, sample::SAMPLE_START_INDEX + 1,
             sample::SAMPLE_TOWER_INDEX}) {
        SCOPED_TRACE("map " + std::to_string(index));
        map_data.index = index;
        bool answers = index != sample::SAMPLE_START_INDEX;
        std::vector<Asked> asked;
        // Asks about the tonic by the pointer or the key; where the box opens, the question is typed and the box
        // closed again.
        auto ask_tonic = [&](InputScript& s, bool by_pointer) {
            s.then([&] { asked.emplace_back(); });
            if (by_pointer) {
                pointer_click_found(s, ask_button);
            } else {
                s.code('a');
            }
            s.idle().idle().then([&] {
                asked.back().open = about_win != -1;
                asked.back().refused = about_win == -1 && reply_window_shows(refusal);
            });
            if (answers) {
                ask(s, DIALOG_KEYWORD);
                s.then([&] { asked.back().answer = dialogBlock.replyText; });
                s.code(KEY_CODE_ESCAPE);
            }
            s.wait_for(talking).then([&] { asked.back().after = dialogBlock.replyText; });
        };
        talk([&](InputScript& s) {
            s.wait_for([] { return gReplyWin != -1; }).idle();
            ask_tonic(s, true);
            ask_tonic(s, false);
            s.code('2').wait_for(talking).idle();
            ask_tonic(s, true);
            ask_tonic(s, false);
            s.code('1');
        });
        const int replies[] = {DIALOG_GREETING, DIALOG_GREETING, DIALOG_TONIC, DIALOG_TONIC};
        ASSERT_EQ(asked.size(), 4u);
        for (size_t i = 0; i < asked.size(); i++) {
            SCOPED_TRACE(i % 2 == 0 ? "by the pointer" : "by the key");
            EXPECT_EQ(asked[i].open, answers) << i;
            if (answers) {
                EXPECT_EQ(asked[i].answer, dialog_guard_text(DIALOG_KEYWORD_ANSWER)) << i;
                EXPECT_EQ(asked[i].after, dialog_guard_text(replies[i])) << i << ": the node's reply comes back";
            } else {
                EXPECT_TRUE(asked[i].refused) << i << ": the reply window tells the refusal";
                EXPECT_EQ(asked[i].after, dialog_guard_text(replies[i])) << i << ": the node goes on";
            }
        }
    }
}

// On the tower of a new game stands the keeper, who talks and answers questions there: her greeting, the box
// by the pointer and by the key, her keywords, her name and her default answer, and back to her greeting.
TEST_F(Dialogue, TheTowersKeeperAnswersQuestions)
{
    ASSERT_EQ(map_load("TOWER.MAP"), 0);
    // The tower's index as the game's map list gives it (this fixture loads maps without the list).
    map_data.index = sample::SAMPLE_TOWER_INDEX;
    Script* script = nullptr;
    ASSERT_EQ(scr_ptr(sample::SAMPLE_KEEPER_SID, &script), 0);
    Object* keeper = obj_from_handle(script->owner);
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(keeper->tile, sample::SAMPLE_KEEPER_TILE);
    EXPECT_STREQ(critter_name(keeper), KEEPER_NAME);
    // Where a player who came up the tower's path stands to talk to her.
    ASSERT_EQ(obj_move_to_tile(obj_dude, sample::SAMPLE_KEEPER_TILE + 2, keeper->elevation, nullptr), 0);
    std::string greeting;
    std::vector<bool> open;
    std::vector<std::string> answers;
    std::string after;
    talk(
        [&](InputScript& s) {
            s.wait_for([] { return gReplyWin != -1; }).idle().then([&] { greeting = dialogBlock.replyText; });
            pointer_click_found(s, ask_button);
            s.idle().idle().then([&] { open.push_back(about_win != -1); });
            for (const char* question : {KEEPER_KEYWORD, "what about the guard", "Keeper", "xyzzy"}) {
                ask(s, question);
                s.then([&] { answers.push_back(dialogBlock.replyText); });
            }
            s.code(KEY_CODE_ESCAPE).wait_for([] { return about_win == -1; });
            s.code('a').idle().idle().then([&] { open.push_back(about_win != -1); });
            ask(s, "flare");
            s.then([&] { answers.push_back(dialogBlock.replyText); });
            s.code(KEY_CODE_ESCAPE).wait_for([] { return about_win == -1; }).idle();
            s.then([&] { after = dialogBlock.replyText; });
            s.code('2');
        },
        keeper);
    EXPECT_EQ(greeting, dialog_keeper_text(KEEPER_GREETING));
    EXPECT_EQ(open, std::vector<bool>({true, true}));
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[0], dialog_keeper_text(KEEPER_KEYWORD_ANSWER));
    EXPECT_EQ(answers[1], dialog_keeper_text(1103)) << "the guard";
    EXPECT_EQ(answers[2], dialog_keeper_text(DIALOG_NAME_ANSWER));
    EXPECT_EQ(answers[3], dialog_keeper_text(DIALOG_DEFAULT_ANSWER));
    EXPECT_EQ(answers[4], dialog_keeper_text(1104)) << "the flare";
    EXPECT_EQ(after, dialog_keeper_text(KEEPER_GREETING));
}

// The ask-about box takes printable characters only, looks the words up in the guard's messages (its keywords,
// then its name, then a default answer) and puts the conversation's reply back when it closes.
TEST_F(Dialogue, AskAboutAnswersFromTheGuardsMessagesAndStoresOnlyPrintableText)
{
    stand_where_questions_are_answered();
    std::string name = critter_name(guard);
    std::vector<std::string> answers;
    std::string typed;
    talk([&](InputScript& s) {
        s.wait_for([] { return gReplyWin != -1; });
        s.code('a').wait_for([] { return about_win != -1; });
        // Control and extended keys are no text.
        s.codes({'t', 1, 8 + 256, KEY_CODE_LEFT, 'o'}).idle().then([&] { typed = about_input_string; });
        s.codes({8, 8}).idle();
        ask(s, "well, tonic");
        s.then([&] { answers.push_back(dialogBlock.replyText); });
        ask(s, name);
        s.then([&] { answers.push_back(dialogBlock.replyText); });
        ask(s, "xyzzy");
        s.then([&] { answers.push_back(dialogBlock.replyText); });
        s.code(KEY_CODE_ESCAPE).wait_for([] { return about_win == -1; });
        s.then([&] { answers.push_back(dialogBlock.replyText); });
        s.code('3');
    });
    EXPECT_EQ(typed.substr(0, 2), "to") << "only the printable keys were stored";
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0], dialog_guard_text(DIALOG_KEYWORD_ANSWER)) << "the second word answered";
    EXPECT_EQ(answers[1], dialog_guard_text(DIALOG_NAME_ANSWER));
    EXPECT_EQ(answers[2], dialog_guard_text(DIALOG_DEFAULT_ANSWER));
    EXPECT_EQ(answers[3], dialog_guard_text(DIALOG_GREETING)) << "the reply comes back";
}

// The guard answers the words of his own lines that a newcomer tries (his greeting names the post, the peace
// and what he can spare for sale), alone or inside a question, each by his own answer and none by the default
// one, whatever their case; and his talk marks the town's quest of talking to him done.
TEST_F(Dialogue, TheGuardAnswersTheWordsOfHisOwnLinesAndHisQuestIsDone)
{
    stand_where_questions_are_answered();
    const char* words[] = {"post", "peace", "sale", "sell", "spare", "raider", "raiders", "house", "chest",
                           "Founder", "ROAD"};
    game_set_global_var(DIALOG_GUARD_QUEST_VAR, 1);
    std::vector<std::string> answers;
    talk([&](InputScript& s) {
        s.wait_for([] { return gReplyWin != -1; });
        s.code('a').wait_for([] { return about_win != -1; });
        for (const char* word : words) {
            ask(s, word);
            s.then([&] { answers.push_back(dialogBlock.replyText); });
        }
        ask(s, "tell me about the post");
        s.then([&] { answers.push_back(dialogBlock.replyText); });
        s.code(KEY_CODE_ESCAPE).wait_for([] { return about_win == -1; });
        s.code('3');
    });
    ASSERT_EQ(answers.size(), std::size(words) + 1);
    for (size_t i = 0; i < answers.size(); i++) {
        SCOPED_TRACE(i < std::size(words) ? words[i] : "a word inside a question");
        const char* own = dialog_guard_text(1101 + static_cast<int>(i % std::size(words)));
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(answers[i], own);
        EXPECT_NE(answers[i], dialog_guard_text(DIALOG_DEFAULT_ANSWER));
    }
    EXPECT_EQ(game_get_global_var(DIALOG_GUARD_QUEST_VAR), 2) << "the quest list crosses the talk out";
}

// Each of those answers is drawn whole in the reply window: read back from the window's pixels, its lines give
// the answer letter for letter. The first line, drawn further in, keeps the last letters of its last word (the
// chest's answer once showed "WHA" where the message says "What").
TEST_F(Dialogue, TheGuardsAnswersAreDrawnWholeInTheReplyWindow)
{
    const char* words[] = {"post", "peace", "sale", "sell", "spare", "raider", "raiders", "house", "chest",
                           "Founder", "ROAD"};
    stand_where_questions_are_answered();
    std::vector<std::string> shown;
    talk([&](InputScript& s) {
        s.wait_for([] { return gReplyWin != -1; });
        s.code('a').wait_for([] { return about_win != -1; });
        for (size_t i = 0; i < std::size(words); i++) {
            ask(s, words[i]);
            s.then([&shown, i] {
                shown.push_back(drawn_text(dialog_guard_text(1101 + static_cast<int>(i)), 5, 10, 10,
                                           colorTable[kGreen]));
            });
        }
        s.code(KEY_CODE_ESCAPE).wait_for([] { return about_win == -1; });
        s.code('3');
    });
    ASSERT_EQ(shown.size(), std::size(words));
    for (size_t i = 0; i < shown.size(); i++) {
        EXPECT_EQ(shown[i], dialog_guard_text(1101 + static_cast<int>(i))) << words[i];
    }
}

TEST_F(Dialogue, TheAskAboutFieldStopsAtItsWidth)
{
    stand_where_questions_are_answered();
    int length = 0;
    talk([&](InputScript& s) {
        s.wait_for([] { return gReplyWin != -1; });
        s.code('a').wait_for([] { return about_win != -1; });
        s.codes(std::vector<int>(140, 'M')).idle().then([&] { length = static_cast<int>(std::strlen(about_input_string)); });
        s.code(KEY_CODE_ESCAPE).wait_for([] { return about_win == -1; });
        s.code('3');
    });
    int old = text_curr();
    text_font(101);
    std::string field(static_cast<size_t>(length), 'M');
    EXPECT_LT(text_width(field.c_str()), 244);
    EXPECT_GE(text_width((field + "M").c_str()) + text_char_width('M'), 244) << "one more would not fit";
    text_font(old);
    EXPECT_LE(length - 1, 126);
}

// A critter that dislikes the player, or an object that is no critter, will not be asked; nor will an object that
// does not barter get the barter panel.
TEST_F(Dialogue, AskAboutAndBarterAreRefusedWhereTheyDoNotApply)
{
    stand_where_questions_are_answered();
    Script* chest_script = nullptr;
    ASSERT_EQ(scr_ptr(WORLD_CHEST_SID, &chest_script), 0);
    Object* chest = obj_from_handle(chest_script->owner);
    struct Case {
        Object* target;
        int reaction;
        int key;
    } cases[] = {{guard, 20, 'a'}, {chest, 50, 'a'}, {chest, 50, 'b'}};
    for (const Case& c : cases) {
        ProgramValue value;
        value.opcode = VALUE_TYPE_INT;
        value.integerValue = c.reaction;
        scr_set_local_var(guard->sid, 0, value);
        value.integerValue = 1;
        scr_set_local_var(guard->sid, 2, value);
        ASSERT_EQ(open_screen(), 0);
        dialog_target = obj_handle(c.target);
        gDialogStart();
        gDialogReplyStr(nullptr, 0, "HELLO");
        gDialogOptionStr(0, "BYE", nullptr, 50);
        int mode = -1;
        int state = -1;
        InputScript steps(driver);
        steps.wait_for([] { return gReplyWin != -1; });
        steps.code(c.key).idle().idle().then([&] {
            mode = dialogue_switch_mode;
            state = dialogue_state;
        });
        steps.code('1');
        gDialogGo();
        EXPECT_EQ(mode, GDIALOG_SWITCH_NONE) << c.key << " " << c.reaction;
        EXPECT_EQ(state, GDIALOG_STATE_TALK) << c.key;
        EXPECT_EQ(about_win, -1);
        close_screen();
    }
    // The barter opcode's entry does the same for an object that does not barter.
    ASSERT_EQ(open_screen(), 0);
    dialog_target = obj_handle(chest);
    EXPECT_EQ(gdActivateBarter(5), 0);
    EXPECT_EQ(dialogue_switch_mode, GDIALOG_SWITCH_NONE);
    EXPECT_EQ(dialogue_state, GDIALOG_STATE_TALK);
    close_screen();
    EXPECT_EQ(gdActivateBarter(5), -1) << "outside a conversation";
}

} // namespace

namespace {

Object* make_item(int pid, int quantity, Object* owner)
{
    Object* item = nullptr;
    if (obj_pid_new(&item, pid) == -1) {
        return nullptr;
    }
    obj_disconnect(item, nullptr);
    if (item_add_force(owner, item, quantity) == -1) {
        obj_erase_object(item, nullptr);
        return nullptr;
    }
    return item;
}

Object* make_table()
{
    Object* table = nullptr;
    obj_new(&table, -1, -1);
    return table;
}

// Units of each prototype an owner holds.
std::map<int, int> units(Object* owner)
{
    std::map<int, int> out;
    for (int i = 0; i < owner->inventory.length; i++) {
        out[owner->inventory.items[i].item->pid] += owner->inventory.items[i].quantity;
    }
    return out;
}

// The price of the merchant's table: money at its value, the rest scaled by the barter level, which both sides'
// barter skills, the modifiers and the perk set and which stays within 10 and 300.
TEST_F(Dialogue, ThePriceScalesGoodsByTheBarterLevelAndTakesMoneyAtItsValue)
{
    Object* table = make_table();
    ASSERT_NE(make_item(WORLD_TONIC_PID, 7, table), nullptr);
    ASSERT_NE(make_item(WORLD_MONEY_PID, 30, table), nullptr);
    ASSERT_EQ(item_total_cost(table), 205);
    btable = table;
    int skills = skill_level(obj_dude, SKILL_BARTER) - skill_level(guard, SKILL_BARTER);
    struct Case {
        int level;
        int price;
    } cases[] = {{100, 205}, {150, 30 + 17500 / 150}, {-75, 30 + 1750}, {350, 30 + 17500 / 300}, {301, 88},
        {10, 1780}, {9, 1780}};
    for (const Case& c : cases) {
        barter_mod = c.level - 100 - skills;
        EXPECT_EQ(barter_compute_value(obj_dude, guard), c.price) << c.level;
    }
    barter_mod = 0;
    btable = nullptr;
    obj_erase_object(table, nullptr);
}

// The barter screen needs the dialogue's barter panel: without one it refuses and the process goes on.
TEST_F(Dialogue, BarterWithoutItsPanelRefuses)
{
    Object* player_table = make_table();
    Object* merchant_table = make_table();
    EXPECT_EQ(barter_inventory(-1, guard, player_table, merchant_table, 0), -1);
    EXPECT_EQ(i_wid, -1);
    obj_erase_object(player_table, nullptr);
    obj_erase_object(merchant_table, nullptr);
}

// The play-through of the trade: the guard's first option opens the barter screen, the tonic is dragged to his
// table, money is offered: one coin short is refused and changes nothing, the exact price buys it; "t" goes back
// to the conversation with the tables empty, and no item or coin was made or lost.
TEST_F(Dialogue, TheGuardSellsTheTonicForItsExactPrice)
{
    while (obj_dude->inventory.length > 0) {
        Object* item = obj_dude->inventory.items[0].item;
        item_remove_mult(obj_dude, item, obj_dude->inventory.items[0].quantity);
        obj_erase_object(item, nullptr);
    }
    Object* money = make_item(WORLD_MONEY_PID, 200, obj_dude);
    ASSERT_NE(money, nullptr);
    std::map<int, int> player_before;
    std::map<int, int> guard_before;
    std::map<int, int> refused_player;
    std::map<int, int> refused_guard;
    std::map<int, int> player_after;
    std::map<int, int> guard_after;
    int price = -1;
    bool barter_open = false;
    std::string reply_after;
    auto both = [&] {
        std::map<int, int> sum = units(obj_dude);
        for (Object* owner : {guard, ptable, btable}) {
            if (owner != nullptr) {
                for (auto [pid, n] : units(owner)) {
                    sum[pid] += n;
                }
            }
        }
        return sum;
    };
    std::map<int, int> total_before;
    talk([&](InputScript& s) {
        s.wait_for([] { return gReplyWin != -1; });
        s.then([&] {
            total_before = both();
            guard_before = units(guard);
            player_before = units(obj_dude);
        });
        s.code('1').wait_for([] { return i_wid != -1 && inven_window_mode == 3; });
        s.then([&] {
            barter_open = true;
            EXPECT_EQ(dialogue_state, GDIALOG_STATE_BARTER);
            ASSERT_EQ(target_pud->length, 1);
            EXPECT_EQ(target_pud->items[0].item->pid, WORLD_TONIC_PID);
        });
        // The tonic from the guard's list onto his table.
        s.then([] { mouse_set_position(gdialog_area_x() + 80 + 388 + 30, gdialog_area_y() + 290 + 30 + 20); });
        s.idle().press(true).idle();
        s.then([] { mouse_set_position(gdialog_area_x() + 80 + 250 + 30, gdialog_area_y() + 290 + 20 + 20); });
        s.idle().press(false).idle().idle();
        s.then([&] {
            ASSERT_EQ(btable->inventory.length, 1) << "the tonic lies on the guard's table";
        });
        keep_shot(s, "barter");
        s.then([&] {
            price = barter_compute_value(obj_dude, guard);
            ASSERT_GT(price, 0);
            item_move_force(obj_dude, ptable, money, price - 1);
            refused_player = units(obj_dude);
            refused_guard = units(guard);
        });
        s.code('m').idle().then([&] {
            EXPECT_EQ(units(obj_dude), refused_player) << "a refused offer changes nothing";
            EXPECT_EQ(units(guard), refused_guard);
            EXPECT_EQ(btable->inventory.length, 1);
            EXPECT_EQ(both(), total_before);
            Object* coins = obj_dude->inventory.items[0].item;
            item_move_force(obj_dude, ptable, coins, 1);
        });
        s.code('m').idle().then([&] {
            EXPECT_EQ(ptable->inventory.length, 0) << "the offer was taken";
            EXPECT_EQ(btable->inventory.length, 0);
            EXPECT_EQ(both(), total_before) << "nothing made or lost";
        });
        s.code('t').wait_for([] { return gReplyWin != -1 && dialogue_switch_mode == GDIALOG_SWITCH_NONE; });
        s.then([&] {
            reply_after = dialogBlock.replyText;
            player_after = units(obj_dude);
            guard_after = units(guard);
        });
        s.code('1');
    });
    EXPECT_TRUE(barter_open);
    EXPECT_EQ(reply_after, dialog_guard_text(DIALOG_WARES)) << "the conversation's node comes back";
    EXPECT_EQ(player_after[WORLD_TONIC_PID], 1);
    EXPECT_EQ(player_after[WORLD_MONEY_PID], 200 - price);
    EXPECT_EQ(guard_after[WORLD_TONIC_PID], 0);
    EXPECT_EQ(guard_after[WORLD_MONEY_PID], guard_before[WORLD_MONEY_PID] + price);
    EXPECT_EQ(units(obj_dude), player_after);
}

// The barter screen's cells on the screen: the first rows of the two lists and of the two tables.
int barter_x(int cell_x)
{
    return gdialog_area_x() + 80 + cell_x + 30;
}

constexpr int kPlayerListCell = 29;
constexpr int kGuardListCell = 388;
constexpr int kPlayerTableCell = 165;
constexpr int kGuardTableCell = 250;

// A drag with the left button between two barter cells, the lists' rows (list) or the tables' (table).
void barter_drag(InputScript& s, int from_x, bool from_list, int to_x, bool to_list)
{
    int from_y = gdialog_area_y() + 290 + (from_list ? 30 : 20) + 20;
    int to_y = gdialog_area_y() + 290 + (to_list ? 30 : 20) + 20;
    s.then([=] { mouse_set_position(barter_x(from_x), from_y); }).idle().press(true).idle();
    s.then([=] { mouse_set_position(barter_x(to_x), to_y); }).idle().press(false).idle().idle();
}

// Opens the guard's wares: the greeting's first option.
void open_wares(InputScript& s)
{
    s.wait_for([] { return gReplyWin != -1; });
    s.code('1').wait_for([] { return i_wid != -1 && inven_window_mode == INVENTORY_WINDOW_TYPE_TRADE; });
}

// Back to the conversation and out of it.
void leave_wares(InputScript& s)
{
    s.code('t').wait_for([] { return gReplyWin != -1 && dialogue_switch_mode == GDIALOG_SWITCH_NONE; });
    s.code('1');
}

// The barter screen's scroll keys move the first row of the player's list (Up, Down), the guard's list (397,
// 401), the player's table (329, 337) and the guard's table (388, 374) one row, never past either end.
TEST_F(Dialogue, BarterScrollKeysMoveEachListAndTable)
{
    // Two of each item a side: one of four of them goes on the tables, so that every list and table holds more
    // entries than the screen's three rows (the guard keeps back at most one weapon).
    const int pids[] = {0x0000002, WORLD_BULLETS_PID, WORLD_VEST_PID, WORLD_TONIC_PID, WORLD_MONEY_PID,
        WORLD_PISTOL_PID, WORLD_LAMP_PID};
    std::vector<Object*> mine;
    std::vector<Object*> his;
    for (int pid : pids) {
        mine.push_back(make_item(pid, 2, obj_dude));
        his.push_back(make_item(pid, 2, guard));
        ASSERT_NE(mine.back(), nullptr);
        ASSERT_NE(his.back(), nullptr);
    }
    struct Case {
        int key;
        int rows[4];  // the player's list, the guard's list, the player's table, the guard's table
    } cases[] = {
        {328, {0, 0, 0, 0}},
        {336, {1, 0, 0, 0}},
        {328, {0, 0, 0, 0}},
        {401, {0, 1, 0, 0}},
        {397, {0, 0, 0, 0}},
        {329, {0, 0, 0, 0}},
        {337, {0, 0, 1, 0}},
        {337, {0, 0, 1, 0}},
        {329, {0, 0, 0, 0}},
        {388, {0, 0, 0, 0}},
        {374, {0, 0, 0, 1}},
        {374, {0, 0, 0, 1}},
        {388, {0, 0, 0, 0}},
    };
    std::vector<std::vector<int>> seen;
    talk([&](InputScript& s) {
        open_wares(s);
        s.then([&] {
            for (size_t i = 0; i < 4; i++) {
                item_move_force(obj_dude, ptable, mine[i], 1);
                item_move_force(guard, btable, his[i], 1);
            }
        });
        for (const Case& c : cases) {
            s.code(c.key).idle().then([&] {
                seen.push_back({inven_stack_offset[curr_stack], target_stack_offset[target_curr_stack], ptable_offset,
                    btable_offset});
            });
        }
        leave_wares(s);
    });
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(testing::Message() << "step " << i << ", key " << cases[i].key);
        EXPECT_EQ(seen[i], std::vector<int>(cases[i].rows, cases[i].rows + 4));
    }
}

// Under each table its money line: the player's table shows what its goods are worth, the merchant's the price
// he asks for his (his goods scaled by the barter level), and each follows the goods as they move.
TEST_F(Dialogue, EachTableShowsItsValueAndTheMerchantsThePriceHeAsks)
{
    ASSERT_NE(make_item(WORLD_MONEY_PID, 200, obj_dude), nullptr);
    struct Seen {
        int worth;
        int price;
        int cost;
        bool player_line;
        bool merchant_line;
    };
    std::vector<Seen> seen;
    auto look = [&] {
        Rect r;
        win_get_rect(i_wid, &r);
        int y = r.top + 20 + 4 + 48 * 3;
        int worth = item_total_cost(ptable);
        int price = barter_compute_value(obj_dude, guard);
        std::string worth_text = "$" + std::to_string(worth);
        std::string price_text = "$" + std::to_string(price);
        seen.push_back({worth, price, item_total_cost(btable),
            text_shown(r.left + 165 + 4, y, 64, 101, worth_text.c_str(), colorTable[0x7FFF]),
            text_shown(r.left + 250 + 4, y, 64, 101, price_text.c_str(), colorTable[0x7FFF])});
    };
    talk([&](InputScript& s) {
        open_wares(s);
        s.idle().then(look);
        barter_drag(s, kGuardListCell, true, kGuardTableCell, false);  // the tonic onto his table
        s.then(look);
        // Seven coins onto the player's table; the table's scroll key redraws it.
        s.then([] { item_move_force(obj_dude, ptable, obj_dude->inventory.items[0].item, 7); });
        s.code(329).idle().then(look);
        barter_drag(s, kGuardTableCell, false, kGuardListCell, true);  // and back
        s.then(look);
        leave_wares(s);
    });
    ASSERT_EQ(seen.size(), 4u);
    for (size_t i = 0; i < seen.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(seen[i].player_line) << "the player's table shows $" << seen[i].worth;
        EXPECT_TRUE(seen[i].merchant_line) << "the merchant's table shows $" << seen[i].price;
    }
    EXPECT_EQ(seen[0].price, 0);
    EXPECT_GT(seen[1].price, 0);
    EXPECT_NE(seen[1].price, seen[1].cost) << "the price asked is not the goods' own value";
    EXPECT_EQ(seen[2].worth, 7);
    EXPECT_EQ(seen[3].price, 0);
}

// With the examine hand: over an item the pointer becomes the item's pick picture, and off it the hand comes
// back; the action menu opened by a held button leaves nothing of itself on the screen when it closes.
TEST_F(Dialogue, TheExamineHandComesBackOffAnItemAndTheMenuLeavesNoBlock)
{
    ASSERT_NE(make_item(WORLD_TONIC_PID, 3, obj_dude), nullptr);
    auto shape = [] {
        unsigned char* buf = nullptr;
        int width = 0;
        int height = 0;
        int full = 0;
        int hot_x = 0;
        int hot_y = 0;
        unsigned char trans = 0;
        mouse_get_shape(&buf, &width, &height, &full, &hot_x, &hot_y, &trans);
        return std::vector<unsigned char>(buf, buf + (buf != nullptr ? full : 0));
    };
    std::vector<unsigned char> hand;
    std::vector<unsigned char> over_item;
    std::vector<unsigned char> after;
    // The barter window as the screen shows it, but for the pointer's corner.
    auto window_shown = [] {
        Rect r;
        win_get_rect(i_wid, &r);
        int px = 0;
        int py = 0;
        mouse_get_position(&px, &py);
        std::vector<int> pixels;
        for (int y = r.top; y <= r.bottom; y++) {
            for (int x = r.left; x <= r.right; x++) {
                bool pointer = x >= px - 40 && x < px + 40 && y >= py - 40 && y < py + 40;
                pixels.push_back(pointer ? -1 : shown_pixel(x, y));
            }
        }
        return pixels;
    };
    std::vector<int> before_menu;
    std::vector<int> after_menu;
    int menu_entries = 0;
    const int row_x = barter_x(kPlayerListCell);
    const int row_y = gdialog_area_y() + 290 + 30 + 20;
    talk([&](InputScript& s) {
        open_wares(s);
        // The right button: the examine hand.
        s.then([this] { driver.mouse_right(true); }).idle().then([this] { driver.mouse_right(false); }).idle();
        // Off every button: between the player's list arrows and his table.
        const int off_x = gdialog_area_x() + 80 + 150;
        const int off_y = gdialog_area_y() + 290 + 140;
        pointer_move_to(s, off_x, off_y);
        s.idle().then([&] { hand = shape(); });
        pointer_move_to(s, row_x, row_y);
        s.idle().then([&] { over_item = shape(); });
        pointer_move_to(s, off_x, off_y);
        s.idle().then([&] { after = shape(); });
        // The menu: held on the row past the repeat time, released where it opened.
        pointer_move_to(s, row_x, row_y);
        s.idle().then([&] { before_menu = window_shown(); });
        s.press(true).idle().then([this] { driver.advance(300); }).idle().idle();
        s.then([&] { menu_entries = gmouse_3d_menu_count(); });
        s.press(false).idle().idle().then([&] { after_menu = window_shown(); });
        leave_wares(s);
    });
    ASSERT_FALSE(hand.empty());
    EXPECT_NE(over_item, hand) << "over an item the pointer is its pick picture";
    EXPECT_EQ(after, hand) << "off the item the examine hand comes back";
    EXPECT_GT(menu_entries, 1);
    ASSERT_EQ(after_menu.size(), before_menu.size());
    int changed = 0;
    for (size_t i = 0; i < before_menu.size(); i++) {
        changed += before_menu[i] != -1 && after_menu[i] != -1 && before_menu[i] != after_menu[i] ? 1 : 0;
    }
    EXPECT_EQ(changed, 0) << "the menu left pixels of itself behind";
}

// "b" in the conversation opens the guard's wares as the barter button does; "t" talks again.
TEST_F(Dialogue, TheBarterKeyOpensTheWares)
{
    bool trading = false;
    talk([&](InputScript& s) {
        s.wait_for([] { return gReplyWin != -1; });
        s.code('b').wait_for([] { return i_wid != -1 && inven_window_mode == INVENTORY_WINDOW_TYPE_TRADE; });
        s.then([&] { trading = i_wid != -1 && inven_window_mode == INVENTORY_WINDOW_TYPE_TRADE; });
        // Back at the greeting: its third option says goodbye.
        s.code('t').wait_for([] { return gReplyWin != -1 && dialogue_switch_mode == GDIALOG_SWITCH_NONE; });
        s.code('3');
    });
    EXPECT_TRUE(trading);
}

// Escape leaves the barter screen for the conversation as "t" does.
TEST_F(Dialogue, EscapeLeavesTheBarterScreen)
{
    bool closed = false;
    talk([&](InputScript& s) {
        open_wares(s);
        s.code(KEY_CODE_ESCAPE).wait_for([] {
            return gReplyWin != -1 && dialogue_switch_mode == GDIALOG_SWITCH_NONE;
        });
        s.then([&] { closed = i_wid == -1 && gReplyWin != -1; });
        s.code('1');
    });
    EXPECT_TRUE(closed);
}

// The quit keys ask in the conversation and on the barter screen alike; yes ends both with the quit request.
TEST_F(Dialogue, QuitKeysAskInTheConversationAndOnTheBarterScreen)
{
    for (bool barter : {false, true}) {
        for (int code : {17, 24, 324}) {
            SCOPED_TRACE(testing::Message() << (barter ? "barter" : "talk") << ", key " << code);
            Rect box{-1, -1, -1, -1};
            {
                InputScript steps(driver);
                if (barter) {
                    open_wares(steps);
                } else {
                    steps.wait_for([] { return gReplyWin != -1; });
                }
                steps.code(code).idle().then([&] { win_get_rect(win_get_top_win(169 + 10, 117 + 10), &box); });
                steps.code('y').idle().idle();
                gdialog_enter(guard, 1);
            }
            EXPECT_EQ(game_user_wants_to_quit, QUIT_REQUEST_MAIN_MENU);
            game_user_wants_to_quit = 0;
            flush_input_buffer();
            EXPECT_EQ(box.left, 169);
            EXPECT_EQ(box.top, 117);
            EXPECT_EQ(i_wid, -1);
            EXPECT_EQ(gReplyWin, -1);
        }
    }
}

// A container opened in either list of the barter screen (Use in the action menu) is left by that side's body
// picture: 2500 for the player's list, 2501 for the guard's.
TEST_F(Dialogue, BarterBodyPicturesLeaveOpenedContainers)
{
    Object* mine = make_item(0x0000002, 1, obj_dude);
    Object* his = make_item(0x0000002, 1, guard);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(his, nullptr);
    ASSERT_NE(make_item(WORLD_TONIC_PID, 1, mine), nullptr);
    ASSERT_NE(make_item(WORLD_VEST_PID, 1, his), nullptr);
    for (bool target : {false, true}) {
        SCOPED_TRACE(target ? "guard" : "player");
        Object* opened = target ? his : mine;
        bool inside = false;
        bool left = false;
        int y = 0;
        talk([&](InputScript& s) {
            open_wares(s);
            s.then([this] { driver.mouse_right(true); }).idle().then([this] { driver.mouse_right(false); }).idle();
            // Held on the box's row until the menu opens, then one entry down to Use.
            s.then([&, target] {
                Inventory* list = target ? target_pud : pud;
                int first = target ? target_stack_offset[0] : inven_stack_offset[0];
                int row = 0;
                for (int i = 0; i < list->length; i++) {
                    if (list->items[i].item == opened) {
                        row = i - first;
                    }
                }
                y = gdialog_area_y() + 290 + 50 + 48 * row;
                mouse_set_position(barter_x(target ? kGuardListCell : kPlayerListCell), y);
            });
            s.idle().press(true).idle();
            s.then([this] { driver.advance(300); }).idle().idle();
            s.then([&, target] { mouse_set_position(barter_x(target ? kGuardListCell : kPlayerListCell), y + 11); });
            s.idle().press(false).idle();
            s.then([&, target] {
                inside = target ? target_curr_stack == 1 && target_pud == &opened->inventory
                                : curr_stack == 1 && pud == &opened->inventory;
            });
            s.code(target ? INVEN_TARGET_BODY : INVEN_PLAYER_BODY).idle().then([&, target] {
                left = target ? target_curr_stack == 0 && target_pud == &guard->inventory
                              : curr_stack == 0 && pud == &obj_dude->inventory;
            });
            leave_wares(s);
        });
        EXPECT_TRUE(inside);
        EXPECT_TRUE(left);
    }
}

// What the guard wears and holds stays out of the barter screen's list and comes back marked as before; a
// weapon carried but not held is kept back the same way.
TEST_F(Dialogue, BarterKeepsTheMerchantsWornAndHeldItemsOutOfItsList)
{
    struct Case {
        const char* name;
        bool worn_and_held;
    } cases[] = {{"worn vest and pistol in hand", true}, {"pistol carried", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* vest = c.worn_and_held ? make_item(WORLD_VEST_PID, 1, guard) : nullptr;
        Object* pistol = make_item(WORLD_PISTOL_PID, 1, guard);
        ASSERT_NE(pistol, nullptr);
        if (vest != nullptr) {
            vest->flags |= OBJECT_WORN;
            pistol->flags |= OBJECT_IN_RIGHT_HAND;
        }
        std::vector<int> listed;
        talk([&](InputScript& s) {
            open_wares(s);
            s.then([&] {
                for (int i = 0; i < target_pud->length; i++) {
                    listed.push_back(target_pud->items[i].item->pid);
                }
            });
            leave_wares(s);
        });
        EXPECT_EQ(listed, std::vector<int>{WORLD_TONIC_PID});
        EXPECT_EQ(item_count(guard, pistol), 1);
        EXPECT_EQ((pistol->flags & OBJECT_IN_RIGHT_HAND) != 0, c.worn_and_held);
        if (vest != nullptr) {
            EXPECT_EQ(item_count(guard, vest), 1);
            EXPECT_NE(vest->flags & OBJECT_WORN, 0u);
            item_remove_mult(guard, vest, 1);
            obj_erase_object(vest, nullptr);
        }
        item_remove_mult(guard, pistol, 1);
        obj_erase_object(pistol, nullptr);
    }
}

// A merchant's held item destroyed while the barter screen has it out of his list (by a script) is not put
// back, even when a new object has taken its memory.
TEST_F(Dialogue, BarterPutsNoDestroyedItemBackIntoTheMerchantsList)
{
    Object* pistol = make_item(WORLD_PISTOL_PID, 1, guard);
    ASSERT_NE(pistol, nullptr);
    pistol->flags |= OBJECT_IN_RIGHT_HAND;
    Object* newcomer = nullptr;
    talk([&](InputScript& s) {
        open_wares(s);
        s.then([&] {
            ASSERT_EQ(obj_erase_object(pistol, nullptr), 0);
            ASSERT_EQ(obj_pid_new(&newcomer, WORLD_PISTOL_PID), 0);
            EXPECT_EQ(newcomer, pistol) << "the newcomer took other memory: the test shows less than it should";
        });
        leave_wares(s);
    });
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(item_count(guard, newcomer), 0);
    EXPECT_EQ(newcomer->owner, nullptr);
    obj_erase_object(newcomer, nullptr);
}

// Items dragged from either table go back to their owner's list, a stack in the number the quantity window
// gives; nothing changes hands.
TEST_F(Dialogue, DragsFromTheTablesGoBackToTheirOwners)
{
    while (obj_dude->inventory.length > 0) {
        Object* item = obj_dude->inventory.items[0].item;
        item_remove_mult(obj_dude, item, obj_dude->inventory.items[0].quantity);
        obj_erase_object(item, nullptr);
    }
    ASSERT_NE(make_item(WORLD_MONEY_PID, 50, obj_dude), nullptr);
    std::map<int, int> player_before;
    std::map<int, int> guard_before;
    int guard_table = -1;
    int player_table = -1;
    int guard_table_after = -1;
    int player_table_after = -1;
    talk([&](InputScript& s) {
        open_wares(s);
        s.then([&] {
            player_before = units(obj_dude);
            guard_before = units(guard);
        });
        barter_drag(s, kGuardListCell, true, kGuardTableCell, false);
        // All 50 onto the table (the quantity window's All, then Done).
        barter_drag(s, kPlayerListCell, true, kPlayerTableCell, false);
        s.code(5000).code(13).idle();
        s.then([&] {
            guard_table = btable->inventory.length;
            player_table = item_caps_total(ptable);
        });
        barter_drag(s, kGuardTableCell, false, kGuardListCell, true);
        // 20 of them back, then the other 30.
        barter_drag(s, kPlayerTableCell, false, kPlayerListCell, true);
        s.code('2').code('0').code(13).idle();
        s.then([&] { player_table_after = item_caps_total(ptable); });
        barter_drag(s, kPlayerTableCell, false, kPlayerListCell, true);
        s.code(5000).code(13).idle();
        s.then([&] { guard_table_after = btable->inventory.length; });
        leave_wares(s);
    });
    EXPECT_EQ(guard_table, 1);
    EXPECT_EQ(player_table, 50);
    EXPECT_EQ(guard_table_after, 0);
    EXPECT_EQ(player_table_after, 30);
    EXPECT_EQ(units(obj_dude), player_before);
    EXPECT_EQ(units(guard), guard_before);
}

// An offer holding a lit explosive is refused whatever it is worth; taken off the table, the same offer buys.
TEST_F(Dialogue, AnOfferWithALitExplosiveIsRefused)
{
    while (obj_dude->inventory.length > 0) {
        Object* item = obj_dude->inventory.items[0].item;
        item_remove_mult(obj_dude, item, obj_dude->inventory.items[0].quantity);
        obj_erase_object(item, nullptr);
    }
    Object* money = make_item(WORLD_MONEY_PID, 500, obj_dude);
    Object* charge = make_item(WORLD_FLARE_PID, 1, obj_dude);  // a charge with its timer set
    ASSERT_NE(money, nullptr);
    ASSERT_NE(charge, nullptr);
    // Its timer runs: an explosion event waits in the queue.
    ASSERT_EQ(queue_add(1000, charge, nullptr, EVENT_TYPE_EXPLOSION), 0);
    int refused_table = -1;
    int bought = -1;
    talk([&](InputScript& s) {
        open_wares(s);
        s.then([&] {
            Object* tonic = inven_pid_is_carried_ptr(guard, WORLD_TONIC_PID);
            ASSERT_NE(tonic, nullptr);
            item_move_force(guard, btable, tonic, 1);
            item_move_force(obj_dude, ptable, money, 500);
            item_move_force(obj_dude, ptable, charge, 1);
        });
        s.code('m').idle().then([&] {
            refused_table = ptable->inventory.length + btable->inventory.length;
            item_move_force(ptable, obj_dude, charge, 1);
        });
        s.code('m').idle().then([&] { bought = inven_pid_quantity_carried(obj_dude, WORLD_TONIC_PID); });
        leave_wares(s);
    });
    queue_remove(charge);
    EXPECT_EQ(refused_table, 3);
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(item_count(obj_dude, charge), 1);
}

} // namespace
