// The automap screen on the sample data set: where and in which colour the plan puts each dot, the detail
// switch and the keys, the scanner's messages, and the flags kept between openings.
#include "game/screens/automap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/sound/moviefx.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/debug_capture.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/scratch.h"
#include "support/shell_game.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Tests of the automap at two levels. Some place objects on chosen tiles, draw the plan straight
// into a window of their own and compare single pixels, with the tile-to-pixel helpers giving the
// expected spots. Others open the whole screen with scripted keys, sample what is on show between
// keys, and read the flags left after it closes. Those flags outlive one opening, so the order of
// the runs inside a test matters.
constexpr int kWidth = 519;
constexpr int kHeight = 480;

// Tiles are numbered row by row, 200 to a row: row 180, column 20 is tile 36020.
int tile_at(int row, int column)
{
    return row * 200 + column;
}

// Columns run from right to left, two pixels apart, so a higher column lies further left. Tile
// 36020 has column 20 and lands at x = 449 - 40 = 409.
int dot_x(int tile)
{
    return 449 - 2 * (tile % 200);
}

// The integer division recovers the row, and rows are two pixels apart: tile 36020 gives 8 + 2 *
// 180 = 368.
int dot_y(int tile)
{
    return 8 + 2 * (tile / 200);
}

class Automap : public SampleMapGame {
protected:

    // Creates an object of the given type and moves it to the tile. A pid of -1 keeps the one
    // obj_new gave. A failed creation is reported and yields a null pointer, so the test carries
    // on without the object.
    Object* put(int type, int tile, bool seen, int pid = -1)
    {
        Object* object = nullptr;
        EXPECT_EQ(obj_new(&object, art_id(type, 0, 0, 0, 0), -1), 0);
        if (object == nullptr) {
            return nullptr;
        }
        if (pid != -1) {
            object->pid = pid;
        }
        if (seen) {
            object->flags |= OBJECT_SEEN;
        }
        EXPECT_EQ(obj_move_to_tile(object, tile, 0, nullptr), 0);
        return object;
    }

    // Draws the plan with the flags given into a window of the screen's size and returns its pixels.
    std::vector<unsigned char> plan(int flags)
    {
        int window = win_add(0, 0, kWidth, kHeight, 0, 0);
        EXPECT_NE(window, -1);
        draw_top_down_map(window, 0, nullptr, flags);
        unsigned char* buf = win_get_buf(window);
        // The pixels are copied out before the window is deleted, since the buffer belongs to the
        // window.
        std::vector<unsigned char> pixels(buf, buf + kWidth * kHeight);
        win_delete(window);
        return pixels;
    }
    static int at(const std::vector<unsigned char>& pixels, int x, int y) { return pixels[y * kWidth + x]; }
    // Both pixels of a hexagon's dot.
    static void expect_dot(const std::vector<unsigned char>& pixels, int tile, int color, const char* what)
    {
        EXPECT_EQ(at(pixels, dot_x(tile), dot_y(tile)), color) << what;
        EXPECT_EQ(at(pixels, dot_x(tile) + 1, dot_y(tile)), color) << what;
    }

    // Runs the screen over the scripted passes.
    void run(bool scanner, const std::function<void(InputScript&)>& script)
    {
        // The steps must be laid down before automap is called, because that call returns only
        // once the screen has closed. Each script therefore ends with a closing key.
        InputScript steps(driver);
        script(steps);
        automap(true, scanner);
        EXPECT_EQ(steps.overruns(), 0) << "the screen stayed open past its script";
    }
};

TEST_F(Automap, DotsHaveTheirPlacesAndColours)
{
    const int green = colorTable[0x3E0];
    const int dark = colorTable[0x1E0];
    const int red = colorTable[0x7C00];
    const int back = colorTable[0x2108];
    // Each tile lies two rows from the next, so the dots are four pixels apart in height and
    // cannot touch. One tile gets both a wall and scenery, to show which of them wins.
    int wall = tile_at(180, 20);
    int scenery = tile_at(182, 30);
    int unseen = tile_at(184, 30);
    int both = tile_at(186, 40);
    int marker = tile_at(188, 50);
    int never = tile_at(190, 60);
    int item = tile_at(192, 70);
    put(OBJ_TYPE_WALL, wall, true);
    put(OBJ_TYPE_SCENERY, scenery, true);
    put(OBJ_TYPE_SCENERY, unseen, false);
    put(OBJ_TYPE_WALL, both, true);
    put(OBJ_TYPE_SCENERY, both, true);
    // A pid carries the object type in its top byte and a number below it, here 49 for the marker
    // and 344 for the scenery left out.
    put(OBJ_TYPE_SCENERY, marker, true, (OBJ_TYPE_SCENERY << 24) | 49);
    put(OBJ_TYPE_SCENERY, never, true, (OBJ_TYPE_SCENERY << 24) | 344);
    put(OBJ_TYPE_ITEM, item, true);

    std::vector<unsigned char> high = plan(AUTOMAP_WTH_HIGH_DETAIL);
    expect_dot(high, wall, green, "wall");
    // A dot is two pixels wide and one high: the wall fills x 409 and 410 at y 368, leaving 411
    // and the row below as background.
    EXPECT_EQ(at(high, dot_x(wall) + 2, dot_y(wall)), back);
    EXPECT_EQ(at(high, dot_x(wall), dot_y(wall) + 1), back);
    expect_dot(high, scenery, dark, "scenery");
    expect_dot(high, unseen, back, "unseen scenery");
    expect_dot(high, both, green, "a wall under scenery");
    expect_dot(high, marker, colorTable[0x7E48], "the marker scenery");
    expect_dot(high, never, back, "the scenery never drawn");
    expect_dot(high, item, back, "an item");

    std::vector<unsigned char> low = plan(0);
    expect_dot(low, wall, green, "wall in low detail");
    expect_dot(low, scenery, back, "scenery in low detail");
    expect_dot(low, marker, colorTable[0x7E48], "the marker in low detail");

    // The player, once seen, gets a cross; living critters show only with the scanner, the dead never.
    obj_dude->flags |= OBJECT_SEEN;
    Object* critter = nullptr;
    // Looks through all 200 * 200 tiles for a living critter on elevation 0 other than the player,
    // and stops at the first.
    for (int t = 0; t < 40000 && critter == nullptr; t++) {
        for (ObjectListNode* node = obj_list_at(t); node != nullptr && critter == nullptr; node = node->next) {
            Object* o = node->object;
            if (o != obj_dude && fid_type(o->fid) == OBJ_TYPE_CRITTER && o->elevation == 0 && !critter_is_dead(o)) {
                critter = o;
            }
        }
    }
    // Stops the test here on failure, since the pointer is used straight after.
    ASSERT_NE(critter, nullptr) << "the sample map has critters";
    // With the seen flag cleared, the red dot found later can come only from the scanner.
    critter->flags &= ~OBJECT_SEEN;
    std::vector<unsigned char> plain = plan(0);
    int x = dot_x(obj_dude->tile);
    int y = dot_y(obj_dude->tile);
    // The cross is five pixels: the centre and one on each side.
    for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}}) {
        EXPECT_EQ(at(plain, x + dx, y + dy), red) << dx << "," << dy;
    }
    expect_dot(plain, critter->tile, back, "a critter without the scanner");
    std::vector<unsigned char> scanned = plan(AUTOMAP_WITH_SCANNER);
    expect_dot(scanned, critter->tile, red, "a critter with the scanner");
    critter->data.critter.combat.results |= 0x80;  // dead
    scanned = plan(AUTOMAP_WITH_SCANNER);
    expect_dot(scanned, critter->tile, back, "a dead critter with the scanner");
}

TEST_F(Automap, KeysSwitchDetailAndCloseAndOnlyDetailLasts)
{
    int scenery = tile_at(182, 30);
    put(OBJ_TYPE_SCENERY, scenery, true);
    const int dark = colorTable[0x1E0];
    // Reads the scenery's left pixel from whichever window is on top at (320, 240). It gives -1
    // when that window lacks the plan's width, so another window's pixels are not mistaken for the
    // plan.
    auto dot = [&] {
        int window = win_get_top_win(320, 240);
        unsigned char* buf = win_get_buf(window);
        return buf != nullptr && win_width(window) == kWidth ? buf[dot_y(scenery) * kWidth + dot_x(scenery)] : -1;
    };
    // A new game starts in low detail.
    int seen = -1;
    // The idle pass comes first so that the screen has drawn itself before the pixel is read.
    run(false, [&](InputScript& s) { s.idle().then([&] { seen = dot(); }).code(KEY_CODE_ESCAPE); });
    EXPECT_NE(seen, dark);
    // Each closing key, with the detail letters in either case.
    struct Case {
        int close;
        int low_key;
        int high_key;
    } cases[] = {{KEY_CODE_ESCAPE, 'L', 'h'}, {'\t', 'l', 'H'}, {'a', 'L', 'H'}, {'A', 'l', 'h'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.close << " " << char(c.low_key) << " " << char(c.high_key));
        int low = -1;
        int high = -1;
        // From the second case on the screen opens in high detail, left over from the case before.
        // Pressing the low key first therefore tests a real change, and the high key then has
        // something to switch back.
        run(false, [&](InputScript& s) {
            s.idle().code(c.low_key).idle().then([&] { low = dot(); }).code(c.high_key).idle().then([&] {
                high = dot();
            }).code(c.close);
        });
        EXPECT_NE(low, dark);
        EXPECT_EQ(high, dark);
        EXPECT_EQ(automap_flags(), AUTOMAP_IN_GAME | AUTOMAP_WTH_HIGH_DETAIL);
    }
    // High detail stays on into the next opening, which shows the scenery at once.
    run(false, [&](InputScript& s) { s.idle().then([&] { seen = dot(); }).code(KEY_CODE_ESCAPE); });
    EXPECT_EQ(seen, dark);
    run(false, [&](InputScript& s) { s.idle().code('L').idle().then([&] { seen = dot(); }).code(KEY_CODE_ESCAPE); });
    EXPECT_NE(seen, dark);
    EXPECT_EQ(automap_flags(), AUTOMAP_IN_GAME);
}

TEST_F(Automap, TheScannerWantsAChargedSensorInHand)
{
    // No sensor: the box of message 17, and the scanner stays off.
    std::vector<std::string> boxes;
    for (int key : {'s', 'S'}) {
        run(false, [&](InputScript& s) {
            // The first escape closes the message box and the second the plan beneath it.
            s.idle().code(key).idle().then([&] {
                int window = win_get_top_win(320, 240);
                boxes.push_back(std::to_string(win_width(window)));
            }).code(KEY_CODE_ESCAPE).idle().code(KEY_CODE_ESCAPE);
        });
    }
    // Both entries are indexed below, so a wrong count has to end the test.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0], std::to_string(kWidth)) << "a message box stands above the plan";
    EXPECT_NE(boxes[1], std::to_string(kWidth)) << "S as s";
    EXPECT_EQ(automap_flags() & AUTOMAP_WITH_SCANNER, 0);
    // Opened by the sensor itself, the critters show.
    run(true, [&](InputScript& s) { s.idle().code(KEY_CODE_ESCAPE); });
    EXPECT_EQ(automap_flags() & AUTOMAP_WITH_SCANNER, AUTOMAP_WITH_SCANNER);
}

} // namespace
