// The wrist computer on the sample data set: data disk pages, resting until an hour, healing counted over
// whole days of rest, a timed event that ends the rest and closes the device, resting until healed, and
// the device's pages and keys, every row answering a quick click anywhere on its text, and the archives' titles.
#include "game/screens/wristal.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/screens/wristal_local.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/shell/dbox.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/loadsave.h"
#include "game/sound/gmovie.h"
#include "game/sound/moviefx.h"
#include "game/world/map.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "int/movie.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/button.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/day_event_watch.h"
#include "support/debug_capture.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/pointer_click.h"
#include "support/scratch.h"
#include "support/screen_shot.h"
#include "support/shell_game.h"
#include "support/wristal_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kHour = 36000;

class Wristal : public SampleMapGame {
protected:
    void SetUp() override
    {
        SampleMapGame::SetUp();
        // Rests wait on the clock.
        driver.set_tick_step(1);
    }

    // Runs the device over the scripted passes; the script ends with many idle passes so that a rest in
    // progress is not cut by the Escape the script queues at its end.
    int run(int mode, const std::function<void(InputScript&)>& script, int idles = 0)
    {
        InputScript steps(driver);
        script(steps);
        for (int i = 0; i < idles; i++) {
            steps.idle();
        }
        return wristal(mode);
    }
    // Opens and closes the device, which clears what was rested so far.
    void fresh_device() { run(0, [](InputScript& s) { s.idle().code(KEY_CODE_ESCAPE); }); }

    // Resting is refused near critters of another team: the sample map's are made friends.
    static void befriend_all()
    {
        for (int t = 0; t < 40000; t++) {
            for (ObjectListNode* node = obj_list_at(t); node != nullptr; node = node->next) {
                if (fid_type(node->object->fid) == OBJ_TYPE_CRITTER) {
                    node->object->data.critter.combat.team = obj_dude->data.critter.combat.team;
                }
            }
        }
    }
    static int hits() { return critter_get_hits(obj_dude); }
    static int max_hits() { return stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS); }
    static int rate() { return stat_level(obj_dude, STAT_HEALING_RATE); }
    static void wound_to(int hp) { critter_adjust_hits(obj_dude, hp - hits()); }
};

TEST_F(Wristal, DataDisksNeverShowAnEmptyLastPage)
{
    struct Case {
        int lines, last;
    } cases[] = {{0, 0}, {1, 0}, {35, 0}, {36, 1}, {70, 1}, {71, 2}, {80, 2}, {105, 2}, {500, 14}};
    for (const Case& c : cases) {
        EXPECT_EQ(wrx_disk_last_page(c.lines, 35), c.last) << c.lines;
    }
    EXPECT_EQ(wrx_disk_last_page(40, 30), 1);
    EXPECT_EQ(wrx_disk_last_page(61, 30), 2);
    // A page holds 35 lines where the font leaves room, else the rows from line 3 to the bottom line.
    EXPECT_EQ(wrx_disk_page_lines(40), 35);
    EXPECT_EQ(wrx_disk_page_lines(38), 35);
    EXPECT_EQ(wrx_disk_page_lines(33), 30);
    EXPECT_EQ(wrx_disk_page_lines(2), 1);
}

TEST_F(Wristal, RestingUntilAnHourTakesTheTimeToItsNextStroke)
{
    struct Case {
        int hour, minute, target, hours, minutes;
    } cases[] = {
        {6, 0, 6, 24, 0}, {5, 30, 6, 0, 30}, {7, 30, 6, 22, 30}, {7, 0, 6, 23, 0}, {0, 0, 6, 6, 0},
        {11, 59, 12, 0, 1}, {18, 0, 12, 18, 0}, {23, 0, 0, 1, 0}, {0, 0, 0, 24, 0}, {12, 15, 0, 11, 45},
    };
    for (const Case& c : cases) {
        int hours = -1;
        int minutes = -1;
        wrx_rest_until(c.hour, c.minute, c.target, &hours, &minutes);
        EXPECT_EQ(hours, c.hours) << c.hour << ":" << c.minute << " until " << c.target;
        EXPECT_EQ(minutes, c.minutes) << c.hour << ":" << c.minute << " until " << c.target;
    }
}

TEST_F(Wristal, HealingComesForEveryThreeHoursRested)
{
    ASSERT_GE(rate(), 1);
    ASSERT_GT(max_hits(), 9 * rate());
    fresh_device();
    // Outside the device the map's background processes would tick the clock on.
    int bk = map_disable_bk_processes();
    wound_to(1);
    int start = game_time();
    // Two half hours heal nothing; six heal once.
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(TimedRest(0, 30), 0);
    }
    EXPECT_EQ(hits(), 1);
    EXPECT_EQ(wrx_rest_time(), 60);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(TimedRest(0, 30), 0);
    }
    EXPECT_EQ(hits(), 1 + rate());
    EXPECT_EQ(wrx_rest_time(), 0);
    EXPECT_EQ(game_time() - start, 3 * kHour);

    // A whole day heals eight times and leaves nothing over; an hour counts sixty minutes.
    wound_to(1);
    start = game_time();
    EXPECT_EQ(TimedRest(24, 0), 0);
    EXPECT_EQ(hits(), 1 + 8 * rate());
    EXPECT_EQ(wrx_rest_time(), 0);
    EXPECT_EQ(game_time() - start, 24 * kHour);
    EXPECT_EQ(TimedRest(1, 0), 0);
    EXPECT_EQ(wrx_rest_time(), 60);
    EXPECT_EQ(TimedRest(1, 30), 0);
    EXPECT_EQ(wrx_rest_time(), 150);
    if (bk != 0) {
        map_enable_bk_processes();
    }
}

TEST_F(Wristal, ATimedEventThatAsksToStopEndsTheRestJustPastIt)
{
    static int fired = 0;
    static int fired_at = 0;
    fired = 0;
    QueueEventTypeDescription stop = {};
    stop.handlerProc = [](Object*, void*) {
        fired++;
        fired_at = game_time();
        return 1;
    };
    queue_set_type_description(EVENT_TYPE_DRUG, &stop);
    befriend_all();
    int start = game_time();
    ASSERT_EQ(queue_add(2 * kHour, obj_dude, nullptr, EVENT_TYPE_DRUG), 0);
    DebugCapture log;
    // Rest six hours from the alarm page (event 11: hot line code 517); the device closes by itself.
    EXPECT_EQ(run(1, [](InputScript& s) { s.idle().idle().code(517); }, 400), 0);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(wrx_bailed());
    EXPECT_NE(log.text().find("WRISTAL: Returning from Queue trigger...\n"), std::string::npos);
    // The event ran just past its time, and the clock stays there.
    EXPECT_EQ(fired_at, start + 2 * kHour + 1);
    EXPECT_EQ(game_time(), start + 2 * kHour + 1);
}

// Refused a rest, the player sees the refusal over the whole device: the screen above the box is the
// device's frame, not the map with the device's note alone drawn on it.
TEST_F(Wristal, ARefusedRestShowsItsBoxOverTheDeviceDrawnWhole)
{
    ASSERT_FALSE(critter_can_obj_dude_rest()) << "the sample map's critters keep the player from resting";
    int differing = -1;
    int checked = 0;
    run(1, [&](InputScript& s) {
        s.idle().then([&] {
            ASSERT_NE(wrx_win, -1);
            ASSERT_NE(win_get_top_win(320, 240), wrx_win) << "the box is up";
            const unsigned char* device = win_get_buf(wrx_win);
            const auto* screen = static_cast<const unsigned char*>(gSdlSurface->pixels);
            differing = 0;
            // The frame's top band, from the clock to the page's top edge, above the box at y 135.
            for (int y = 0; y < 130; y++) {
                for (int x = 0; x < 640; x++) {
                    differing += screen[y * gSdlSurface->pitch + x] != device[y * 640 + x] ? 1 : 0;
                    checked++;
                }
            }
        }).code(KEY_CODE_ESCAPE).idle().code(KEY_CODE_ESCAPE);
    });
    EXPECT_GT(checked, 0);
    // The pointer may cover a few pixels.
    EXPECT_LT(differing, 400);
}

TEST_F(Wristal, RestingUntilHealedEndsWithAStepBegunAtFullHealth)
{
    ASSERT_GE(rate(), 1);
    befriend_all();
    wound_to(max_hits() - 3 * rate());
    int start = game_time();
    // Event 16 (code 522): until healed.
    run(1, [](InputScript& s) { s.idle().idle().code(522); }, 10000);
    EXPECT_EQ(hits(), max_hits());
    // n = 3 lost rates x 3 hours = 9 hours, then 3-hour steps up to the one begun at full health.
    int rested = (game_time() - start) / kHour;
    EXPECT_EQ(rested % 3, 0);
    EXPECT_GE(rested, 9 + 3);
    EXPECT_FALSE(wrx_bailed());

    // At full health nothing happens.
    start = game_time();
    run(1, [](InputScript& s) { s.idle().idle().code(522); }, 50);
    EXPECT_EQ(game_time(), start);
}

// A player whose healing stops during the rest (sickness taking the healing rate to nothing) never reaches
// full health: the rest ends after the first three-hour step that heals nothing instead of running on until
// Escape.
TEST_F(Wristal, RestingUntilHealedStopsAfterAStepThatHealsNothing)
{
    ASSERT_GE(rate(), 1);
    befriend_all();
    wound_to(max_hits() - 3 * rate());
    QueueEventTypeDescription sickness = {};
    sickness.handlerProc = [](Object* critter, void*) {
        stat_set_bonus(critter, STAT_HEALING_RATE, stat_get_bonus(critter, STAT_HEALING_RATE) - rate());
        return 0;
    };
    queue_set_type_description(EVENT_TYPE_DRUG, &sickness);
    ASSERT_EQ(queue_add(kHour, obj_dude, nullptr, EVENT_TYPE_DRUG), 0);
    int start = game_time();
    int before = hits();
    run(1, [](InputScript& s) { s.idle().idle().code(522); }, 10000);
    queue_set_type_description(EVENT_TYPE_DRUG, nullptr);
    EXPECT_EQ(rate(), 0);
    EXPECT_EQ(hits(), before);
    // The 9 hours worked out at the start, then one step that healed nothing.
    EXPECT_EQ(game_time() - start, (9 + 3) * kHour);
    EXPECT_FALSE(wrx_bailed());
}

// A game saved two hours before the clock's end and loaded again rests until healed: the rest heals the player
// and ends, the clock stays at its end, midnight past the end is never struck, and no day event runs again and
// again at the stopped clock (support/day_event_watch.h holds them so that a wrapping queue fails instead of
// hanging). Under the test build's sanitizers a rest sum that overflowed would stop the program here.
TEST_F(Wristal, AGameLoadedTwoHoursBeforeTheClocksEndRestsUntilHealedAndTheClockStaysAtItsEnd)
{
    ASSERT_GE(rate(), 1);
    // No slot or map copy left for a later test.
    struct FreshData {
        ~FreshData() { EXPECT_TRUE(KeptGame::fresh_data()); }
    } fresh_at_end;
    DayEventWatch watch;
    // The day events as a game that reached this time holds them, not the start's midnight long past.
    set_game_time(GAME_TIME_END - 2 * kHour);
    queue_clear_type(EVENT_TYPE_GAME_TIME, nullptr);
    queue_clear_type(EVENT_TYPE_MAP_UPDATE, nullptr);
    ASSERT_EQ(gtime_q_add(), 0);
    slot_cursor = 0;
    std::snprintf(LSData[0].description, sizeof(LSData[0].description), "%s", "The clock's end");
    ASSERT_EQ(SaveSlot(), 0);
    DebugCapture log;
    ASSERT_EQ(LoadSlot(0), 0);
    EXPECT_EQ(game_time(), GAME_TIME_END - 2 * kHour);
    EXPECT_NE(log.text().find("\nQUEUE: event of type 4 due"), std::string::npos) << "the midnight past the end";

    befriend_all();
    wound_to(max_hits() - 3 * rate());
    run(1, [](InputScript& s) { s.idle().idle().code(522); }, 10000);
    EXPECT_EQ(hits(), max_hits());
    EXPECT_EQ(game_time(), GAME_TIME_END);
    EXPECT_FALSE(wrx_bailed());
    EXPECT_TRUE(watch.midnights.empty());
    EXPECT_EQ(watch.most_runs_at_one_clock, 1);
    EXPECT_EQ(queue_next_time(), 0) << "nothing is left that the clock could reach";
}

// On a data disk's pages Page Down shows the next page and does nothing on the last; Page Up shows the page
// before, and on the first goes back to the status page. The sample disk has two pages.
// The screen row of the status page's first list line (text line 2), where the disk's title is, in the page's font.
int disk_title_y()
{
    text_font(101);
    return 46 + 2 * text_height() + text_height() / 2;
}

TEST_F(Wristal, PageKeysTurnTheDataDisksPages)
{
    game_set_global_var(36, 1);
    // The page area as drawn.
    auto page = [] {
        int window = win_get_top_win(320, 240);
        const unsigned char* buf = win_get_buf(window);
        std::string pixels;
        for (int y = 82; y < 430; y++) {
            pixels.append(reinterpret_cast<const char*>(buf + y * win_width(window) + 254), 628 - 254);
        }
        return std::hash<std::string>()(pixels);
    };
    size_t status = 0;
    std::vector<size_t> seen;
    auto note = [&] { seen.push_back(page()); };
    run(0, [&](InputScript& s) {
        s.idle().code(500).idle().then([&] { status = page(); });
        // The disk's title on the status page's right column.
        s.click(450, disk_title_y()).idle().then(note);
        // A turn pauses a moment, running the script meanwhile: the clock is moved past the pause.
        for (int key : {337, 337, 329, 329}) {
            s.code(key).then([this] { driver.advance(300); }).idle().idle().then(note);
        }
        s.code(KEY_CODE_ESCAPE);
    });
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_NE(seen[0], status) << "the disk's first page";
    EXPECT_NE(seen[1], seen[0]) << "Page Down: the second page";
    EXPECT_EQ(seen[2], seen[1]) << "Page Down on the last page";
    EXPECT_EQ(seen[3], seen[0]) << "Page Up: the first page";
    EXPECT_EQ(seen[4], status) << "Page Up on the first page";
}

// Page by page, every line of the sample disk is drawn, whatever number of lines the font lets a page hold: the
// rows between the title and the bottom line that show green text add up to the disk's lines less its one
// paragraph break.
TEST_F(Wristal, EveryLineOfADataDiskShowsOnItsPages)
{
    game_set_global_var(36, 1);
    text_font(101);
    const int h = text_height();
    const int bottom = 410 / h - 1;
    // Rows with green text, and a hash of the page to tell a new page from the same one again.
    auto look = [&] {
        int window = win_get_top_win(320, 240);
        const unsigned char* buf = win_get_buf(window);
        int width = win_width(window);
        int rows = 0;
        std::string pixels;
        for (int line = 3; line < bottom; line++) {
            bool green = false;
            for (int y = 46 + line * h; y < 46 + (line + 1) * h; y++) {
                pixels.append(reinterpret_cast<const char*>(buf + y * width + 254), 628 - 254);
                for (int x = 254; x < 628 && !green; x++) {
                    green = buf[y * width + x] == colorTable[0x3E0];
                }
            }
            rows += green ? 1 : 0;
        }
        return std::make_pair(std::hash<std::string>()(pixels), rows);
    };
    std::vector<std::pair<size_t, int>> pages;
    run(0, [&](InputScript& s) {
        s.idle().code(500).idle();
        s.click(450, disk_title_y()).idle().then([&] { pages.push_back(look()); });
        for (int i = 0; i < 4; i++) {
            s.code(337).then([this] { driver.advance(300); }).idle().idle().then([&] { pages.push_back(look()); });
        }
        s.code(KEY_CODE_ESCAPE);
    });
    // Page Down on the last page stays there: each page counts once.
    ASSERT_GE(pages.size(), 2u);
    int shown = pages[0].second;
    for (size_t i = 1; i < pages.size(); i++) {
        shown += pages[i].first != pages[i - 1].first ? pages[i].second : 0;
    }
    EXPECT_EQ(shown, WRISTAL_SAMPLE_DISK_LINES - 1) << "rows a page: " << bottom - 3;
    // No line runs past the page's right edge, where it would be cut off.
    text_font(101);
    for (int n = 1; n <= WRISTAL_SAMPLE_DISK_LINES; n++) {
        EXPECT_LT(255 + text_width(wristal_sample_disk_line(n)), 628) << wristal_sample_disk_line(n);
    }
}

TEST_F(Wristal, ThePagesOpenAndTheKeysClose)
{
    for (int key : {int{KEY_CODE_ESCAPE}, 13, int{'p'}, int{'P'}, int{'z'}, int{'Z'}, 503}) {
        int below = win_get_top_win(320, 240);
        int device = -1;
        int result = run(0, [&](InputScript& s) {
            s.idle().then([&] { device = win_get_top_win(320, 240); });
            if (key == KEY_CODE_ESCAPE) {
                keep_shot(s, "wristal");
            }
            s.code(501).idle().code(502).idle().code(500).idle().code(504).idle().code(key);
        });
        EXPECT_EQ(result, 0) << key;
        EXPECT_NE(device, below) << key;
        EXPECT_EQ(win_width(device), -1) << key << ": the device's window is gone";
        EXPECT_EQ(win_get_top_win(320, 240), below) << key;
    }
}

// Refused a rest, the player goes on with the page shown: the refusal box, answered by the pointer, leaves the
// page on the screen as it was however the pointer then passes over it, and its lines still answer clicks.
// Asked over the status page, over the data disk and over a location's quests.
TEST_F(Wristal, ARefusedRestLeavesThePageShownAnsweringThePointer)
{
    ASSERT_FALSE(critter_can_obj_dude_rest()) << "the sample map's critters keep the player from resting";
    game_set_global_var(36, 1);
    text_font(101);
    const int h = text_height();
    const int green = colorTable[0x3E0];
    const int row = disk_title_y();
    const int back_row = 46 + (410 / h - 1) * h + h / 2;
    const int first_of_page_two = wrx_disk_page_lines(410 / h - 1) + 1;
    // What the display shows of the page area, and whether it shows a line of text at a text line.
    auto page = [] {
        std::string pixels;
        for (int y = 46; y < 456; y++) {
            for (int x = 254; x < 628; x++) {
                pixels.push_back(static_cast<char>(shown_pixel(x, y)));
            }
        }
        return pixels;
    };
    auto shows = [&](int x, int line, const std::string& text) {
        text_font(101);
        return text_shown(x, 46 + line * h, text_width(text.c_str()) + 6, 101, text.c_str(), green);
    };
    std::vector<std::string> failures;
    int checked = 0;
    auto expect = [&](bool ok, const std::string& what) {
        checked++;
        if (!ok) {
            failures.push_back(what);
        }
    };
    // The pointer out of the page, on the frame's bare left side.
    auto away = [](InputScript& s) { pointer_move_to(s, 150, 300); };
    // The refusal over the page shown: the box answered by the pointer, the pointer over every line of the page,
    // and the page as it was before.
    auto refuse = [&](InputScript& s, const std::string& over) {
        auto before = std::make_shared<std::string>();
        away(s);
        s.idle().then([before, page] { *before = page(); });
        pointer_click_code(s, 504);
        s.idle().then([&, over] { expect(win_get_top_win(320, 240) != wrx_win, over + ": the refusal box"); });
        pointer_click_code(s, DBOX_FIRST_BUTTON);
        s.idle();
        for (int y = 50; y < 450; y += 12) {
            pointer_move_to(s, y % 24 == 2 ? 300 : 470, y);
        }
        away(s);
        s.idle().then([&, before, over] { expect(page() == *before, over + ": the page as it was"); });
    };
    // A data disk's page turns after a short pause, which the script's clock is moved past.
    auto turned = [this](InputScript& s) { s.then([this] { driver.advance(300); }).idle().idle(); };
    run(0, [&](InputScript& s) {
        pointer_click_code(s, 500);
        s.idle();
        refuse(s, "status");
        pointer_click_at(s, 450, row);
        turned(s);
        away(s);
        s.idle().then([&] { expect(shows(255, 3, wristal_sample_disk_line(1)), "the disk's title opens its first page"); });
        refuse(s, "disk");
        pointer_click_at(s, 500, back_row);
        turned(s);
        away(s);
        s.idle().then([&] {
            expect(shows(255, 3, wristal_sample_disk_line(first_of_page_two)), "MORE turns to the second page");
        });
        pointer_click_at(s, 300, back_row);
        turned(s);
        pointer_click_at(s, 300, back_row);
        turned(s);
        away(s);
        s.idle().then([&] { expect(shows(262, 2, "SAMPLE TOWN"), "BACK twice: the status page"); });
        pointer_click_at(s, 300, row);
        away(s);
        s.idle().then([&] { expect(shows(262, 0, "SAMPLE TOWN QUESTS"), "the location opens its quests"); });
        refuse(s, "quests");
        pointer_click_at(s, 300, back_row);
        away(s);
        s.idle().then([&] { expect(shows(262, 2, "SAMPLE TOWN"), "BACK: the status page"); });
        s.code(KEY_CODE_ESCAPE);
    });
    std::string all;
    for (const std::string& f : failures) {
        all += f + "\n";
    }
    EXPECT_EQ(all, "");
    EXPECT_EQ(checked, 11) << "the script ran to its end";
}

// The alarm page shown, resting turns to refused (the critters of another team are back): the refusal clears the
// page, and a click where its choices were rests no more.
TEST_F(Wristal, ARefusalOverTheAlarmPageTakesItsChoicesAway)
{
    ASSERT_FALSE(critter_can_obj_dude_rest());
    std::vector<std::pair<Object*, int>> teams;
    for (int t = 0; t < 40000; t++) {
        for (ObjectListNode* node = obj_list_at(t); node != nullptr; node = node->next) {
            if (fid_type(node->object->fid) == OBJ_TYPE_CRITTER) {
                teams.push_back({node->object, node->object->data.critter.combat.team});
            }
        }
    }
    auto restore_teams = [&] {
        for (const auto& [critter, team] : teams) {
            critter->data.critter.combat.team = team;
        }
    };
    befriend_all();
    // Where the first choice (ten minutes, code 510) was while the page showed.
    int choice_x = -1;
    int choice_y = -1;
    bool refused = false;
    int start = 0;
    int after = 0;
    run(0, [&](InputScript& s) {
        pointer_click_code(s, 504);
        s.idle().then([&] {
            button_hit_point(button_of_code(510), &choice_x, &choice_y);
            restore_teams();
        });
        pointer_click_code(s, 504);
        s.idle().then([&] { refused = win_get_top_win(320, 240) != wrx_win; });
        pointer_click_code(s, DBOX_FIRST_BUTTON);
        s.idle().then([&] { start = game_time(); });
        s.then([&] { mouse_set_position(choice_x, choice_y); }).idle().press(true).press(false);
        s.idle().idle().then([&] { after = game_time(); });
        s.code(KEY_CODE_ESCAPE);
    }, 40);
    restore_teams();
    ASSERT_NE(choice_y, -1) << "the alarm page's choices were there";
    EXPECT_TRUE(refused);
    EXPECT_NE(start, 0);
    EXPECT_EQ(after, start) << "no rest beside the critters of another team";
}

// A row the page draws: the line of a button and the extent of the text drawn on it, as the display shows it.
struct DrawnRow {
    int code;
    int left, right, top, bottom;
};

// The rows of the device's page: for each text line button, each piece of text drawn across its line (the status
// page's line holds a location on the left and a data disk on the right). Ink is whatever differs from the
// device's frame picture there; the pointer must be off the page.
std::vector<DrawnRow> drawn_rows()
{
    std::vector<DrawnRow> rows;
    Window* w = VXW_find(wrx_win);
    const unsigned char* frame = wrxbmp[WRX_ART_FRAME];
    if (w == nullptr || frame == nullptr) {
        return rows;
    }
    auto ink = [frame](int x, int y) { return shown_pixel(x, y) != frame[y * 640 + x]; };
    for (const Button* b = w->button_list; b != nullptr; b = b->next) {
        if (b->up != nullptr || b->left_up_code < 507 || b->left_up_code > 528) {
            continue;
        }
        // The text lines by the button: runs of rows with ink, taking the one its line lies on.
        int top = -1;
        int bottom = -1;
        for (int y = b->rect.top - 6; y <= b->rect.bottom + 6; y++) {
            bool any = false;
            for (int x = 254; x < 628 && !any; x++) {
                any = ink(x, y);
            }
            if (any && top != -1 && y == bottom + 1) {
                bottom = y;
            } else if (any && (top == -1 || bottom < b->rect.top)) {
                top = y;
                bottom = y;
            }
        }
        if (top == -1 || bottom < b->rect.top) {
            // A line the page leaves blank (the status page keeps one past its rows) is no row.
            continue;
        }
        // Pieces of text across the line: ink columns apart by more than a word's space.
        int left = -1;
        int last = -1;
        auto piece = [&] {
            DrawnRow row{b->left_up_code, left, last, -1, -1};
            for (int y = top; y <= bottom; y++) {
                for (int x = left; x <= last; x++) {
                    if (ink(x, y)) {
                        row.top = row.top == -1 ? y : row.top;
                        row.bottom = y;
                    }
                }
            }
            rows.push_back(row);
        };
        for (int x = 254; x < 628; x++) {
            bool any = false;
            for (int y = top; y <= bottom && !any; y++) {
                any = ink(x, y);
            }
            if (!any) {
                continue;
            }
            if (left != -1 && x - last > 20) {
                piece();
                left = -1;
            }
            left = left == -1 ? x : left;
            last = x;
        }
        piece();
    }
    return rows;
}

// A quick hand: the pointer comes from the frame's bare side onto the point in the same pass that reads the
// press, and lets go on the next. The codes the passes give are kept from the device's loop.
std::vector<int> quick_click(InputDriver& driver, int x, int y, bool* reached)
{
    std::vector<int> codes;
    auto pass = [&] {
        int code = get_input();
        if (code != -1 && code != -2) {
            codes.push_back(code);
        }
    };
    mouse_set_position(150, 300);
    pass();
    pass();
    codes.clear();
    int px = 0;
    int py = 0;
    mouse_get_position(&px, &py);
    driver.mouse_move(x - px, y - py);
    driver.mouse_left(true);
    pass();
    mouse_get_position(&px, &py);
    *reached = px == x && py == y;
    driver.mouse_left(false);
    pass();
    for (int extra = 0; extra < 8; extra++) {
        int code = get_input();
        if (code == -1) {
            break;
        }
        if (code != -2) {
            codes.push_back(code);
        }
    }
    mouse_set_position(150, 300);
    pass();
    return codes;
}

// Every line of every page answers a click anywhere on its drawn text: at the text's top, middle and bottom rows,
// with the pointer arriving as the button goes down.
TEST_F(Wristal, EveryRowAnswersOverTheWholeHeightOfItsText)
{
    befriend_all();
    wound_to(max_hits() - 1);
    game_set_global_var(36, 1);
    std::vector<std::string> failures;
    std::vector<std::string> pages;
    auto check = [&](InputScript& s, const std::string& page) {
        s.then([] { mouse_set_position(150, 300); }).idle().then([&, page] {
            std::vector<DrawnRow> rows = drawn_rows();
            pages.push_back(page + ":" + std::to_string(rows.size()));
            disable_bk();
            for (const DrawnRow& row : rows) {
                std::string where = page + " row " + std::to_string(row.code);
                int x = (row.left + row.right) / 2;
                for (int y : {row.top, (row.top + row.bottom) / 2, row.bottom}) {
                    bool reached = false;
                    std::vector<int> codes = quick_click(driver, x, y, &reached);
                    if (!reached || codes != std::vector<int>{row.code}) {
                        std::string got;
                        for (int c : codes) {
                            got += " " + std::to_string(c);
                        }
                        failures.push_back(where + " at (" + std::to_string(x) + ", " + std::to_string(y) + ") of text "
                                           + std::to_string(row.top) + ".." + std::to_string(row.bottom) + ": gave"
                                           + (got.empty() ? " nothing" : got) + (reached ? "" : " (not reached)"));
                    }
                }
            }
            enable_bk();
        });
    };
    auto turned = [this](InputScript& s) { s.then([this] { driver.advance(300); }).idle().idle(); };
    run(0, [&](InputScript& s) {
        s.code(500).idle();
        check(s, "status");
        pointer_click_at(s, 300, disk_title_y());
        s.idle();
        check(s, "quests");
        s.code(528).idle();
        pointer_click_at(s, 450, disk_title_y());
        turned(s);
        check(s, "disk");
        s.code(501).idle();
        check(s, "automaps");
        s.code(502).idle();
        check(s, "archives");
        s.code(504).idle();
        check(s, "alarm");
        s.code(KEY_CODE_ESCAPE);
    }, 10);
    std::string all;
    for (const std::string& f : failures) {
        all += f + "\n";
    }
    EXPECT_EQ(all, "");
    std::string seen;
    for (const std::string& p : pages) {
        seen += p + " ";
    }
    // The start of a new game lists no map and no film yet; the other pages have their rows.
    EXPECT_EQ(seen, "status:3 quests:1 disk:2 automaps:0 archives:0 alarm:13 ");
}

// Whether text line `line` of the device's page shows `text` in green where a list prints it: the text's cell
// holds green exactly where the text has ink, one column either side too, so another or a longer text fails.
bool page_line_shows(int line, const char* text)
{
    const unsigned char* buf = win_get_buf(wrx_win);
    if (buf == nullptr) {
        return false;
    }
    text_font(101);
    const int w = text_width(text);
    const int h = text_height();
    std::vector<unsigned char> ink(static_cast<size_t>(w) * h, 0);
    text_to_buf(ink.data(), text, w, w, 1);
    const int x = WRX_PAGE_X + 8;
    const int y = WRX_PAGE_Y + line * h;
    const int green = colorTable[0x3E0];
    for (int row = 0; row < h; row++) {
        for (int column = -1; column <= w; column++) {
            bool want = column >= 0 && column < w && ink[static_cast<size_t>(row) * w + column] != 0;
            if ((buf[(y + row) * WRX_WIDTH + x + column] == green) != want) {
                return false;
            }
        }
    }
    return true;
}

// The archives list each movie seen, from the first after the intro, by its title, every other line in the
// table's order: the new game's movie as it plays, and others as a saved game's flags mark them seen; a movie
// not seen is not listed. The same game saved, its flags cleared and loaded again lists them the same.
TEST_F(Wristal, TheArchivesListEachMovieSeenByItsTitleAfterASaveAndALoadToo)
{
    struct FreshData {
        ~FreshData() { EXPECT_TRUE(KeptGame::fresh_data()); }
    } fresh_at_end;
    // The new game's movie, cut short at once (it counts as seen all the same).
    game_user_wants_to_quit = 1;
    EXPECT_EQ(gmovie_play(5, 0), 0);
    game_user_wants_to_quit = 0;
    // The intro (not listed), waking and the ending, by their flags.
    unsigned char flags[MOVIE_COUNT] = {};
    flags[2] = 1;
    flags[3] = 1;
    flags[5] = 1;
    flags[13] = 1;
    DB_FILE* out = db_fopen("movies.sav", "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(db_fwrite(flags, 1, sizeof(flags), out), sizeof(flags));
    db_fclose(out);
    DB_FILE* in = db_fopen("movies.sav", "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(gmovie_load(in), 0);
    db_fclose(in);

    const char* const titles[] = {"WAKING", "SETTING OUT", "THE ENDING"};
    // What the page shows on each of its first five list lines: the title there, "-" for none of them.
    auto archives = [&] {
        std::string shown;
        run(0, [&](InputScript& s) {
            s.then([] { mouse_set_position(150, 300); }).idle().code(502).idle().then([&] {
                for (int k = 0; k < 5; k++) {
                    const char* found = "-";
                    for (const char* title : titles) {
                        found = page_line_shows(2 + 2 * k, title) ? title : found;
                    }
                    shown += std::string(found) + "|";
                }
                shown += std::to_string(drawn_rows().size());
            });
            s.code(KEY_CODE_ESCAPE);
        });
        return shown;
    };
    const std::string listed = "WAKING|SETTING OUT|THE ENDING|-|-|3";
    EXPECT_EQ(archives(), listed);

    slot_cursor = 0;
    std::snprintf(LSData[0].description, sizeof(LSData[0].description), "%s", "Movies seen");
    ASSERT_EQ(SaveSlot(), 0);
    gmovie_reset();
    EXPECT_EQ(archives(), "-|-|-|-|-|0");
    ASSERT_EQ(LoadSlot(0), 0);
    EXPECT_EQ(archives(), listed);
}
// A movie chosen in the archives by a double click plays to its end, as by a single click: the click that chose
// it is the device's last, and its quick repeat belongs to it, not to the movie.
TEST_F(Wristal, AMovieChosenInTheArchivesByADoubleClickPlaysToItsEnd)
{
    game_user_wants_to_quit = 1;
    EXPECT_EQ(gmovie_play(5, 0), 0);
    game_user_wants_to_quit = 0;
    static int frames = 0;
    movieSetCaptureFrameFunc([](unsigned char*, int, int, int, int, int, int, int) { frames++; });
    text_font(101);
    const int x = WRX_PAGE_X + 8 + text_width("SETTING OUT") / 2;
    const int y = WRX_PAGE_Y + 2 * text_height() + text_height() / 2;
    driver.set_double_click_time(500);
    std::vector<int> shown;
    for (int clicks : {1, 2}) {
        frames = 0;
        run(0, [&](InputScript& s) {
            s.then([] { mouse_set_position(150, 300); }).idle().code(502).idle();
            pointer_move_to(s, x, y);
            s.idle();
            // The platform's events, each taken in by a pass, counted as a player's quick clicks are.
            for (int c = 1; c <= clicks; c++) {
                s.then([this, c] { driver.mouse_left_event(true, c); });
                s.then([this, c] { driver.mouse_left_event(false, c); });
            }
            // Nothing more is given until the movie has come and gone.
            s.wait_for([] { return frames > 0 && !moviePlaying(); }).idle().code(KEY_CODE_ESCAPE);
        });
        shown.push_back(frames);
    }
    movieSetCaptureFrameFunc(nullptr);
    ASSERT_GT(shown[0], 1) << "a single click played the movie";
    EXPECT_EQ(shown[1], shown[0]) << "the second click of a double click cut the movie short";
}
} // namespace

