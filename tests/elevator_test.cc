// The elevator panel on the sample data set: the floor each kind starts on, choices by button and key, the
// gauge drawn and animated with the time each step takes, Escape, and the kinds and art it refuses.
#include "game/screens/elevator.h"

#include "game/rules/object_behaviour.h"
#include "game/scripts/scripts.h"
#include "game/shell/gmouse.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "platform.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/debug_capture.h"
#include "support/screen_shot.h"
#include "support/shell_game.h"
#include "support/worldmap_writer.h"

#include <string>
#include <vector>

using namespace drovane;
using namespace drovane::test;

namespace {

// A clock that moves a millisecond on every read, so the panel's busy waits end, and records every wait.
uint32_t clock_now = 0;
std::vector<uint32_t> waits;
// The panel's last pause runs the background processes, and with them the script, until it ends.
void settle(InputScript& s)
{
    for (int i = 0; i < 400; i++) {
        s.idle();
    }
}

// While set, every wait records the gauge frame the panel shows.
bool watch_gauge = false;
std::vector<int> gauge_frames;
int gauge_frame();

uint32_t read_clock()
{
    return clock_now++;
}

void wait_clock(uint32_t ms)
{
    waits.push_back(ms);
    clock_now += ms;
    // The four-floor gauge's steps wait about 69 ms; the frame limiter's waits are shorter.
    if (watch_gauge && ms > 50) {
        gauge_frames.push_back(gauge_frame());
    }
}

// The panel's window while it is open: the one under the screen's centre column above the bar.
int panel_window()
{
    return win_get_top_win(screenGetWidth() / 2, (screenGetHeight() - 101) / 2);
}

// The gauge frame the panel shows: the car's top row inside the shaft, as a frame number.
int gauge_frame()
{
    int win = panel_window();
    unsigned char* buf = win_get_buf(win);
    if (buf == nullptr || win_width(win) != ELEVATOR_PANEL_WIDTH) {
        return -1;
    }
    for (int row = 0; row < ELEVATOR_GAUGE_ROWS; row++) {
        if (buf[(41 + row) * ELEVATOR_PANEL_WIDTH + 121 + 10] == ELEVATOR_CAR_COLOR) {
            return row * 12 / (ELEVATOR_GAUGE_ROWS - ELEVATOR_GAUGE_CAR);
        }
    }
    return -1;
}

class Elevator : public ShellGame {
protected:
    void SetUp() override
    {
        ShellGame::SetUp();
        clock_now = 1000;
        waits.clear();
        gauge_frames.clear();
        watch_gauge = false;
        platform_set_clock(read_clock, wait_clock);
    }
    void TearDown() override
    {
        platform_set_clock(nullptr, nullptr);
        ShellGame::TearDown();
    }
};

TEST_F(Elevator, FloorsAreChosenByKeyAndButtonWithTheGaugeRunningAtItsPace)
{
    struct Case {
        int kind;
        int map;
        int elevation;
        int input;
        int startFrame;
        int endMap;
        int endElevation;
        int endTile;
        // Steps of the gauge and the wait of each.
        int steps;
        uint32_t stepWait;
    };
    const Case cases[] = {
        // Kind 7 on map 42 starts at its first floor ("3"); "6" is two floors on.
        {7, 42, 2, '6', 0, 43, 2, 14086, 72, 46},
        // Kind 0 on map 15 at elevation 1 is its fourth floor; "1" is three floors down.
        {0, 15, 1, '1', 12, 14, 0, 18940, 48, 69},
        // A lower-case key; the car is already there, so nothing moves.
        {1, 13, 0, 'g', 0, 13, 0, 20502, 0, 0},
        // The second floor's button of a two-floor kind.
        {1, 13, 0, 501, 0, 14, 0, 14912, 144, 23},
        // Kind 7 on map 42 at elevation 0 would stand two floors above its list: it is held at the first.
        {7, 42, 0, '3', 0, 42, 2, 14086, 0, 0},
        // A three-floor kind asked for elevation 5 stands at its top floor.
        {2, 60, 5, '3', 12, 34, 0, 17312, 0, 0},
    };
    for (const Case& c : cases) {
        int map = c.map;
        int elevation = c.elevation;
        int tile = -1;
        int frame = -2;
        waits.clear();
        DebugCapture log;
        EXPECT_EQ(run([&](InputScript& s) {
            s.then([&] { frame = gauge_frame(); });
            s.code(c.input);
            settle(s);
        }, [&] { return elevator_select(c.kind, &map, &elevation, &tile); }), 0);
        EXPECT_EQ(frame, c.startFrame) << "kind " << c.kind;
        EXPECT_EQ(map, c.endMap) << "kind " << c.kind;
        EXPECT_EQ(elevation, c.endElevation) << "kind " << c.kind;
        EXPECT_EQ(tile, c.endTile) << "kind " << c.kind;
        int steps = 0;
        for (uint32_t wait : waits) {
            // A step waits what is left of its time after the clock's own reads.
            if (wait + 5 >= c.stepWait && wait <= c.stepWait && c.stepWait != 0) {
                steps++;
            }
        }
        EXPECT_EQ(steps, c.steps) << "kind " << c.kind;
        EXPECT_NE(win_width(panel_window()), ELEVATOR_PANEL_WIDTH) << "the panel is gone";
    }
}

TEST_F(Elevator, TheGaugeSweepsFrameByFrameToTheChosenFloor)
{
    int map = 14;
    int elevation = 0;
    int tile = -1;
    watch_gauge = true;
    EXPECT_EQ(run([](InputScript& s) { settle(s.code('4')); },
                  [&] { return elevator_select(0, &map, &elevation, &tile); }), 0);
    watch_gauge = false;
    EXPECT_EQ(map, 15);
    EXPECT_EQ(elevation, 1);
    EXPECT_EQ(tile, 21340);
    // Four floors are four gauge frames each, crossed in quarter frames.
    ASSERT_EQ(gauge_frames.size(), 48u);
    EXPECT_EQ(gauge_frames.front(), 0);
    EXPECT_EQ(gauge_frames[3], 1);
    EXPECT_EQ(gauge_frames.back(), 12);
    for (size_t i = 1; i < gauge_frames.size(); i++) {
        EXPECT_LE(gauge_frames[i - 1], gauge_frames[i]) << i;
    }
}

TEST_F(Elevator, EscapeLeavesTheDestinationAsItWas)
{
    int map = 15;
    int elevation = 0;
    int tile = -1;
    EXPECT_EQ(run([](InputScript& s) { s.code(27); }, [&] { return elevator_select(0, &map, &elevation, &tile); }),
              0);
    EXPECT_EQ(map, 15);
    EXPECT_EQ(elevation, 0);
    EXPECT_EQ(tile, -1);
}

// The sample tower's panel, the one the player meets (and the README's picture): a button for each of its three
// floors and none below them, the car at the floor the player stands on.
TEST_F(Elevator, TheTowersPanelShowsItsThreeFloors)
{
    int map = sample::SAMPLE_TOWER_INDEX;
    int elevation = 2;
    int tile = -1;
    std::vector<std::vector<unsigned char>> cells;
    int frame = -1;
    EXPECT_EQ(run([&](InputScript& s) {
        s.idle().then([&] {
            int win = panel_window();
            unsigned char* buf = win_get_buf(win);
            ASSERT_NE(buf, nullptr);
            for (int i = 0; i < 4; i++) {
                std::vector<unsigned char> cell;
                for (int y = 0; y < 8; y++) {
                    const unsigned char* row = buf + (40 + 60 * i + 10 + y) * ELEVATOR_PANEL_WIDTH + 13 + 10;
                    cell.insert(cell.end(), row, row + 8);
                }
                cells.push_back(cell);
            }
            frame = gauge_frame();
        });
        keep_shot(s, "elevator");
        s.code(27);
    }, [&] { return elevator_select(sample::SAMPLE_LIFT_KIND, &map, &elevation, &tile); }), 0);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[1], cells[0]);
    EXPECT_EQ(cells[2], cells[0]);
    EXPECT_NE(cells[3], cells[0]) << "no fourth button";
    EXPECT_EQ(frame, 12) << "the car at the top of three floors";
}

// The tower's cabin asks for the panel when used, and not when looked at: the pointer resting on the cabin
// looks at it, and after a ride it rests there on the floor below.
TEST_F(Elevator, TheCabinAsksForThePanelWhenUsedNotWhenLookedAt)
{
    ASSERT_EQ(map_load("TOWER.MAP"), 0);
    Object* cabin = nullptr;
    for (Object* object = obj_find_first_at(0); object != nullptr; object = obj_find_next_at()) {
        if (object->pid == sample::SAMPLE_LIFT_PID) {
            cabin = object;
        }
    }
    ASSERT_NE(cabin, nullptr);
    obj_look_at(obj_dude, cabin);
    EXPECT_EQ(scripts_request_flags() & SCRIPT_REQUEST_ELEVATOR, 0) << "looking at the cabin";
    obj_use(obj_dude, cabin);
    EXPECT_NE(scripts_request_flags() & SCRIPT_REQUEST_ELEVATOR, 0) << "using the cabin";
}

TEST_F(Elevator, UnknownKindsAreRefusedBeforeAnythingChanges)
{
    gmouse_set_cursor(3);
    for (int kind : {12, -1, 1000}) {
        int map = 1;
        int elevation = 2;
        int tile = -1;
        EXPECT_EQ(elevator_select(kind, &map, &elevation, &tile), -1);
        EXPECT_EQ(map, 1);
        EXPECT_EQ(elevation, 2);
        EXPECT_EQ(gmouse_get_cursor(), 3) << "kind " << kind;
    }
}

} // namespace
