// The called-shot window on the started sample game, driven through the input seams: where it stands and what
// it shows, the to-hit figure of every location, the names lighting up under the pointer, picking a location
// for the attack, and every way out without one.
#include "game/rules/combat.h"
#include "game/base/game_shared.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/base/message.h"
#include "game/rules/actions.h"
#include "game/rules/item.h"
#include "game/rules/stat.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "game/sound/moviefx.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/interface_art.h"
#include "support/kept_game.h"
#include "support/sample_copy.h"
#include "support/sample_world.h"
#include "support/scratch.h"
#include "support/screen_shot.h"
#include "support/shell_sample.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// On the 640 x 480 screen of the sample set.
constexpr int WIN_X = (640 - 424) / 2;
constexpr int WIN_Y = 20;
const int ROW_Y[4] = {122, 188, 252, 316};
// The locations of the left and the right column, row by row.
const int LEFT[4] = {HIT_LOCATION_HEAD, HIT_LOCATION_EYES, HIT_LOCATION_RIGHT_ARM, HIT_LOCATION_RIGHT_LEG};
const int RIGHT[4] = {HIT_LOCATION_TORSO, HIT_LOCATION_GROIN, HIT_LOCATION_LEFT_ARM, HIT_LOCATION_LEFT_LEG};

// The attacks that reached the animations.
std::vector<Attack> attacks;
int record_attack(Attack* attack)
{
    attacks.push_back(*attack);
    return 0;
}

// What the interface bar answers for the player's attack.
int aim_mode = HIT_MODE_PUNCH;
bool aim_called = true;
int bar_attack(int* hit_mode, bool* aimed)
{
    *hit_mode = aim_mode;
    *aimed = aim_called;
    return 0;
}

// A figure of the number strip drawn at window (x, y): two digits, "--" for the minus glyph twice, '?' for a cell
// that is neither.
std::string figure_at(const unsigned char* buffer, int x, int y)
{
    auto at = [&](int cx, int cy) { return buffer[(y + cy) * 424 + x + cx]; };
    const uint8_t ink = BAR_DIGIT_COLORS[0];
    std::string text;
    for (int cell = 0; cell < 2; cell++) {
        char found = '?';
        for (int d = 0; d < 10 && found == '?'; d++) {
            bool same = true;
            for (int cy = 0; cy < 17 && same; cy++) {
                for (int cx = 0; cx < 9 && same; cx++)
                    same = at(9 * cell + cx, cy) == (interface_digit_ink(d, cx, cy) ? ink : BAR_DIGIT_BACKGROUND);
            }
            if (same)
                found = static_cast<char>('0' + d);
        }
        // The minus glyph is 6 pixels wide: a bar on row 8, columns 1 to 4.
        bool minus = true;
        for (int cy = 0; cy < 17 && minus; cy++) {
            for (int cx = 0; cx < 6 && minus; cx++)
                minus = at(9 * cell + cx, cy) == (cy == 8 && cx >= 1 && cx <= 4 ? ink : BAR_DIGIT_BACKGROUND);
        }
        text += minus ? '-' : found;
    }
    return text;
}

// The raider's name of the location in "combat.msg" (its art alias's block); null when missing.
const char* location_text(Object* critter, int location)
{
    MessageListItem item;
    item.num = 1000 + 10 * art_alias_num(fid_index(critter->fid)) + location;
    return message_search(&combat_message_file, &item) ? item.text : nullptr;
}

std::string figure_of(int chance)
{
    if (chance < 0)
        return "--";
    char text[16];
    std::snprintf(text, sizeof(text), "%02d", chance);
    return text;
}

class CalledShot : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(KeptGame::enter()); }
    static void TearDownTestSuite() { KeptGame::leave(); }
    ScopedCwd cwd{KeptGame::path()};
    InputDriver input;
    char arg0[8] = "drovane";
    char* argv[1] = {arg0};
    Object* raider = nullptr;

    void SetUp() override
    {
        win_set_system_error_box([](const char*) {});
        if (KeptGame::up())
            input.set_time(KeptGame::clock);
        // Start-up's palette fade waits on the clock itself.
        input.set_tick_step(1);
        ASSERT_EQ(KeptGame::start(argv), 0);
        input.set_tick_step(0);
        // The start map: the house, its door and chest, the guard and the raider.
        char name[] = "s13ent.map";
        ASSERT_EQ(map_load(name), 0);
        for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
            if (object->id == WORLD_RAIDER_ID)
                raider = object;
        }
        ASSERT_NE(raider, nullptr);
        // The raider stands next to the player, in reach of a punch.
        ASSERT_EQ(obj_move_to_tile(raider, obj_dude->tile + 1, obj_dude->elevation, nullptr), 0);
        ASSERT_EQ(obj_dist(obj_dude, raider), 1);
        // Play shows the pointer.
        mouse_show();
        attacks.clear();
        aim_mode = HIT_MODE_PUNCH;
        aim_called = true;
        action_set_attack_hook(record_attack);
        intface_set_get_attack_hook(bar_attack);
        // The player's turn of a running combat.
        combat_state |= COMBAT_STATE_RUNNING | COMBAT_STATE_PLAYER_INPUT;
        obj_dude->data.critter.combat.ap = 10;
        game_user_wants_to_quit = 0;
    }
    void TearDown() override
    {
        game_user_wants_to_quit = 0;
        combat_state = COMBAT_STATE_PLAYER_INPUT;
        action_set_attack_hook(nullptr);
        intface_set_get_attack_hook(nullptr);
        win_set_system_error_box(nullptr);
        // The next test's clock starts a minute after this one's stopped.
        KeptGame::clock = input.now() + 60000;
    }

    // Runs the window over the raider (or another target) with the scripted passes; its result.
    int call(const std::function<void(InputScript&)>& script, Object* target = nullptr)
    {
        InputScript steps(input);
        script(steps);
        int result = combat_called_shot(target != nullptr ? target : raider, aim_mode);
        EXPECT_EQ(steps.overruns(), 0);
        return result;
    }
    // The window's buffer while it shows.
    static unsigned char* window()
    {
        return win_get_buf(win_get_top_win(WIN_X + 1, WIN_Y + 1));
    }
    // The arm of the player holding the sample pistol.
    void arm_player()
    {
        Object* pistol = nullptr;
        ASSERT_EQ(obj_pid_new(&pistol, WORLD_PISTOL_PID), 0);
        obj_disconnect(pistol, nullptr);
        ASSERT_EQ(item_add_force(obj_dude, pistol, 1), 0);
        pistol->flags |= OBJECT_IN_RIGHT_HAND;
        pistol->data.weapon.ammoQuantity = 12;
    }
    // Sets the raider's armour so that the player's chance at its torso is `want`.
    void tune_torso_chance(int want)
    {
        // A chance above 95 reads as 95: step down until the clamp no longer hides the rest.
        for (int i = 0; i < 4; i++) {
            int now = determine_to_hit(obj_dude, raider, HIT_LOCATION_TORSO, aim_mode);
            stat_set_bonus(raider, STAT_ARMOR_CLASS, stat_get_bonus(raider, STAT_ARMOR_CLASS) + now - want);
        }
        ASSERT_EQ(determine_to_hit(obj_dude, raider, HIT_LOCATION_TORSO, aim_mode), want);
    }
};

// The window's place, picture, critter picture and colours; the figure of every location's chance in its row and
// column, two digits or the minus sign for a chance below 0.
TEST_F(CalledShot, ShowsTheChanceOfEveryLocationInItsRow)
{
    arm_player();
    struct Case {
        const char* what;
        int hit_mode;
        int torso;
    } cases[] = {
        // Guns count the whole penalty: head 15, eyes -5, arms and groin 25, legs 35.
        {"gun", HIT_MODE_RIGHT_WEAPON_PRIMARY, 55},
        // Fists count half: head 7, eyes -3, arms and groin 12, legs 17.
        {"fists", HIT_MODE_PUNCH, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        aim_mode = c.hit_mode;
        tune_torso_chance(c.torso);
        std::vector<std::string> left(4);
        std::vector<std::string> right(4);
        Rect rect{};
        int cursor = -1;
        bool mouse_on = true;
        unsigned char corner = 0;
        unsigned char panel = 0;
        std::vector<unsigned char> picture_column;
        EXPECT_EQ(call([&](InputScript& s) {
            s.idle().then([&] {
                unsigned char* buffer = window();
                ASSERT_EQ(win_get_rect(win_get_top_win(WIN_X + 1, WIN_Y + 1), &rect), 0);
                for (int row = 0; row < 4; row++) {
                    left[row] = figure_at(buffer, 33, ROW_Y[row] - 86);
                    right[row] = figure_at(buffer, 373, ROW_Y[row] - 86);
                }
                corner = buffer[0];
                panel = buffer[5 * 424 + 5];
                for (int y = 0; y < 225; y++)
                    picture_column.push_back(buffer[(31 + y) * 424 + 128 + 85]);
                cursor = gmouse_get_cursor();
                mouse_on = gmouse_is_enabled();
            }).code(27);
        }), -1);
        EXPECT_EQ(rect.left, WIN_X);
        EXPECT_EQ(rect.top, WIN_Y);
        EXPECT_EQ(rect.right - rect.left + 1, 424);
        EXPECT_EQ(rect.bottom - rect.top + 1, 309);
        for (int row = 0; row < 4; row++) {
            SCOPED_TRACE(row);
            EXPECT_EQ(left[row], figure_of(determine_to_hit(obj_dude, raider, LEFT[row], aim_mode)));
            EXPECT_EQ(right[row], figure_of(determine_to_hit(obj_dude, raider, RIGHT[row], aim_mode)));
        }
        EXPECT_EQ(left[1], "--") << "the eyes are out of reach";
        EXPECT_EQ(corner, 8);
        EXPECT_EQ(panel, CALLED_SHOT_PANEL_COLOR);
        // The raider's picture: the called-shot frame of its art alias, copied into the well.
        CacheEntry* handle = nullptr;
        int width = 0;
        int height = 0;
        unsigned char* data = art_lock(art_id(OBJ_TYPE_CRITTER, fid_index(raider->fid), 64, 0, 0), &handle, &width,
            &height);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(width, 170);
        ASSERT_EQ(height, 225);
        for (int y = 0; y < 225; y++)
            ASSERT_EQ(picture_column[y], data[y * width + 85]) << y;
        art_ptr_unlock(handle);
        // The game mouse is off and the arrow shows while the window is up; the mouse is back afterwards.
        EXPECT_EQ(cursor, 1);
        EXPECT_FALSE(mouse_on);
        EXPECT_TRUE(gmouse_is_enabled());
        EXPECT_TRUE(attacks.empty());
    }
}

// Names of the locations from "combat.msg" in font 101, the left column from x 74 and the right one ending at
// x 351: each lights up alone while the pointer is on its button and goes back when it leaves. What changes in the
// window between the two is exactly the name's ink at its place.
TEST_F(CalledShot, NamesLightUpUnderThePointer)
{
    const int normal = colorTable[992];
    const int lit = colorTable[0x7C00];
    ASSERT_NE(normal, lit);
    using Pixels = std::vector<unsigned char>;
    std::vector<Pixels> hovered(8);
    std::vector<Pixels> left_again(8);
    call([&](InputScript& s) {
        for (int code = 0; code < 8; code++) {
            int x = code < 4 ? 33 + 10 : 348;
            s.move(WIN_X + x, WIN_Y + ROW_Y[code % 4] - 82 + 5).idle().then([&, code] {
                hovered[code].assign(window(), window() + 424 * 309);
            });
            s.move(WIN_X + 212, WIN_Y + 5).idle().then([&, code] {
                left_again[code].assign(window(), window() + 424 * 309);
            });
        }
        s.code(27);
    });
    text_font(101);
    const int text_h = text_height();
    for (int code = 0; code < 8; code++) {
        SCOPED_TRACE(code);
        ASSERT_EQ(hovered[code].size(), 424u * 309u);
        const char* name = location_text(raider, code < 4 ? LEFT[code % 4] : RIGHT[code % 4]);
        ASSERT_NE(name, nullptr);
        int width = text_width(name);
        int x = code < 4 ? 74 : 351 - width;
        int y = ROW_Y[code % 4] - 86;
        // The name drawn in both colours on a blank band: the pixels that differ are its ink.
        Pixels in_normal(424 * text_h, 0);
        Pixels in_lit(424 * text_h, 0);
        text_to_buf(in_normal.data() + x, name, width, 424, normal);
        text_to_buf(in_lit.data() + x, name, width, 424, lit);
        Pixels want(424 * 309, 0);
        int ink = 0;
        for (int i = 0; i < 424 * text_h; i++) {
            if (in_normal[i] != in_lit[i]) {
                want[y * 424 + i] = 1;
                ink++;
            }
        }
        ASSERT_GT(ink, 0);
        Pixels changed(424 * 309, 0);
        for (int i = 0; i < 424 * 309; i++)
            changed[i] = hovered[code][i] != left_again[code][i] ? 1 : 0;
        EXPECT_TRUE(changed == want) << name;
        EXPECT_TRUE(left_again[code] == left_again[0]) << "back as it was";
    }
}

// The sample set's picture of a critter is a figure on the well's plain ground, not noise, and every location
// name beside it stays clear of the figure.
TEST_F(CalledShot, SamplePictureIsAFigureClearOfTheNames)
{
    std::vector<unsigned char> shown;
    call([&](InputScript& s) {
        s.idle().then([&] { shown.assign(window(), window() + 424 * 309); });
        keep_shot(s, "called-shot");
        s.code(27);
    });
    ASSERT_EQ(shown.size(), 424u * 309u);
    auto at = [&](int x, int y) { return shown[y * 424 + x]; };
    // The well's ground is the colour of the picture's corners; a drawn figure takes few colours.
    const int ground = at(128, 31);
    EXPECT_EQ(at(297, 31), ground);
    EXPECT_EQ(at(128, 255), ground);
    std::set<int> colors;
    for (int y = 31; y < 256; y++)
        for (int x = 128; x < 298; x++)
            colors.insert(at(x, y));
    EXPECT_LE(colors.size(), 24u);
    EXPECT_NE(at(128 + 85, 31 + 100), ground) << "the figure's middle";
    text_font(101);
    const int text_h = text_height();
    const int normal = colorTable[992];
    for (int code = 0; code < 8; code++) {
        SCOPED_TRACE(code);
        const char* name = location_text(raider, code < 4 ? LEFT[code % 4] : RIGHT[code % 4]);
        ASSERT_NE(name, nullptr);
        int width = text_width(name);
        int left = code < 4 ? 74 : 351 - width;
        int right = left + width - 1;
        int y = ROW_Y[code % 4] - 86;
        // The figure's columns on the name's rows: inside the well, neither ground, the name's ink nor its box.
        int figure_left = 298;
        int figure_right = 127;
        for (int row = y; row < y + text_h; row++) {
            for (int x = 128; x < 298; x++) {
                int c = at(x, row);
                if (c != ground && c != normal && c != CALLED_SHOT_PANEL_COLOR && c != CALLED_SHOT_BORDER_COLOR) {
                    figure_left = std::min(figure_left, x);
                    figure_right = std::max(figure_right, x);
                }
            }
        }
        if (code < 4)
            EXPECT_LT(right + 1, figure_left) << name;
        else
            EXPECT_LT(figure_right + 1, left) << name;
    }
}

// Every location name lies inside its label box as the window shows it (the window's picture with the critter's
// picture over the well), for each critter picture of the sample set.
TEST_F(CalledShot, EveryNameFitsInsideItsBox)
{
    Object* guard = nullptr;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object->id == WORLD_GUARD_ID)
            guard = object;
    }
    ASSERT_NE(guard, nullptr);
    text_font(101);
    const int text_h = text_height();
    for (Object* target : {raider, guard, obj_dude}) {
        SCOPED_TRACE(target == raider ? "raider" : target == guard ? "guard" : "player");
        std::vector<unsigned char> shown;
        call([&](InputScript& s) {
            s.idle().then([&] { shown.assign(window(), window() + 424 * 309); }).code(27);
        }, target);
        ASSERT_EQ(shown.size(), 424u * 309u);
        auto border = [&](int x, int y) { return shown[y * 424 + x] == CALLED_SHOT_BORDER_COLOR; };
        for (int code = 0; code < 8; code++) {
            const char* name = location_text(target, code < 4 ? LEFT[code % 4] : RIGHT[code % 4]);
            ASSERT_NE(name, nullptr);
            SCOPED_TRACE(name);
            int width = text_width(name);
            int x = code < 4 ? 74 : 351 - width;
            int y = ROW_Y[code % 4] - 86;
            // The box's borders, found from a point between the figure and the name: along the row just under
            // the top border, and up and down that point's column.
            int inside_x = code < 4 ? 60 : 360;
            int box_left = inside_x;
            int box_right = inside_x;
            int box_top = y;
            int box_bottom = y;
            while (box_left > 0 && !border(box_left, y - 1))
                box_left--;
            while (box_right < 423 && !border(box_right, y - 1))
                box_right++;
            while (box_top > 0 && !border(inside_x, box_top))
                box_top--;
            while (box_bottom < 308 && !border(inside_x, box_bottom))
                box_bottom++;
            EXPECT_LT(box_left, x);
            EXPECT_GT(box_right, x + width - 1);
            EXPECT_LT(box_top, y);
            EXPECT_GT(box_bottom, y + text_h - 1);
        }
    }
}

// The colours of a critter's standing art (facing south-east).
std::set<int> standing_colours(Object* critter)
{
    std::set<int> colours;
    CacheEntry* handle = nullptr;
    int width = 0;
    int height = 0;
    unsigned char* data = art_lock(art_id(OBJ_TYPE_CRITTER, fid_index(critter->fid), 0, 0, 2), &handle, &width,
        &height);
    if (data == nullptr)
        return colours;
    colours.insert(data, data + width * height);
    art_ptr_unlock(handle);
    colours.erase(0);
    return colours;
}

// The window shows its target's own figure: the raider, the guard and the player each have their own picture,
// its torso in the target's own clothes.
TEST_F(CalledShot, ShowsTheTargetsOwnFigure)
{
    Object* guard = nullptr;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object->id == WORLD_GUARD_ID)
            guard = object;
    }
    ASSERT_NE(guard, nullptr);
    std::vector<std::vector<unsigned char>> wells;
    for (Object* target : {raider, guard, obj_dude}) {
        std::vector<unsigned char> well;
        call([&](InputScript& s) {
            s.idle().then([&] {
                for (int y = 31; y < 256; y++)
                    well.insert(well.end(), window() + y * 424 + 128, window() + y * 424 + 298);
            }).code(27);
        }, target);
        ASSERT_EQ(well.size(), 170u * 225u);
        wells.push_back(well);
    }
    EXPECT_TRUE(wells[0] != wells[1]) << "the raider and the guard";
    EXPECT_TRUE(wells[0] != wells[2]) << "the raider and the player";
    EXPECT_TRUE(wells[1] != wells[2]) << "the guard and the player";
    // Each torso in a colour of the target's own standing art, not the player's torso colour.
    Object* targets[2] = {raider, guard};
    for (int i = 0; i < 2; i++) {
        int torso = wells[i][100 * 170 + 85];
        EXPECT_EQ(standing_colours(targets[i]).count(torso), 1u) << i;
        EXPECT_NE(torso, wells[2][100 * 170 + 85]) << i;
    }
}

// Each of the eight buttons picks its location: the window closes and the attack goes to that location.
TEST_F(CalledShot, EachButtonAttacksItsLocation)
{
    for (int code = 0; code < 8; code++) {
        SCOPED_TRACE(code);
        int row = code % 4;
        int x = code < 4 ? 33 + 10 : 348;
        int want = code < 4 ? LEFT[row] : RIGHT[row];
        attacks.clear();
        obj_dude->data.critter.combat.ap = 10;
        int shown_win = -1;
        int result = call([&](InputScript& s) {
            s.idle().then([&] { shown_win = win_get_top_win(WIN_X + 1, WIN_Y + 1); });
            // The release is read on the pass after the script lets go.
            s.click(WIN_X + x, WIN_Y + ROW_Y[row] - 82 + 5).idle();
        });
        EXPECT_EQ(result, want);
        ASSERT_EQ(attacks.size(), 1u);
        EXPECT_EQ(attacks[0].attacker, obj_dude);
        EXPECT_EQ(attacks[0].oops, raider);
        EXPECT_EQ(attacks[0].hitMode, HIT_MODE_PUNCH);
        EXPECT_EQ(attacks[0].defenderHitLocation, want);
        // An aimed punch costs its aimed price; the window is gone.
        EXPECT_EQ(obj_dude->data.critter.combat.ap, 10 - item_mp_cost(obj_dude, HIT_MODE_PUNCH, true));
        EXPECT_NE(win_get_top_win(WIN_X + 1, WIN_Y + 1), shown_win);
    }
}

// On a slow frame the pointer goes from one name to the next and the press comes in the same pass: the name left
// goes dark and the click picks the location under the pointer, on the first click and only that one.
TEST_F(CalledShot, AQuickMoveAndClickFromOneNameToTheNextAttacksTheNext)
{
    struct Case {
        const char* what;
        int from;  // button codes: 0 to 3 the left column, 4 to 7 the right
        int to;
    } cases[] = {
        {"down the left column", 1, 2},
        {"up the right column", 7, 6},
    };
    auto point = [](int code) {
        return std::pair<int, int>{WIN_X + (code < 4 ? 33 + 10 : 348), WIN_Y + ROW_Y[code % 4] - 82 + 5};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        attacks.clear();
        obj_dude->data.critter.combat.ap = 10;
        std::vector<unsigned char> before;
        std::vector<unsigned char> lit;
        std::vector<unsigned char> left;
        int result = call([&](InputScript& s) {
            // From clear of every name (the last case's click left the pointer on one).
            s.move(WIN_X + 212, WIN_Y + 5).idle().then([&] { before.assign(window(), window() + 424 * 309); });
            s.move(point(c.from).first, point(c.from).second).idle().then([&] {
                lit.assign(window(), window() + 424 * 309);
            });
            s.then([&] {
                mouse_set_position(point(c.to).first, point(c.to).second);
                input.mouse_left(true);
            });
            s.then([&] { left.assign(window(), window() + 424 * 309); }).press(false).idle();
        });
        int row = c.to % 4;
        int want = c.to < 4 ? LEFT[row] : RIGHT[row];
        EXPECT_EQ(result, want);
        ASSERT_EQ(attacks.size(), 1u);
        EXPECT_EQ(attacks[0].defenderHitLocation, want);
        EXPECT_TRUE(lit != before) << "the first name lit under the pointer";
        EXPECT_TRUE(left == before) << "and went dark as the pointer left it";
    }
}

// The cancel button (input code 27), Escape, backspace and a quit request close the window: -1 and no attack.
TEST_F(CalledShot, CancelAttacksNothing)
{
    struct Case {
        const char* what;
        std::function<void(InputScript&)> script;
    } cases[] = {
        {"cancel button", [](InputScript& s) { s.click(WIN_X + 170 + 7, WIN_Y + 268 + 8).idle(); }},
        {"escape", [](InputScript& s) { s.code(27); }},
        {"backspace", [](InputScript& s) { s.code(8); }},
        {"quit request", [](InputScript& s) { s.then([] { game_user_wants_to_quit = 2; }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int windows_before = win_get_top_win(WIN_X + 1, WIN_Y + 1);
        EXPECT_EQ(call([&](InputScript& s) { s.idle(); c.script(s); }), -1);
        EXPECT_TRUE(attacks.empty());
        EXPECT_EQ(obj_dude->data.critter.combat.ap, 10);
        EXPECT_EQ(win_get_top_win(WIN_X + 1, WIN_Y + 1), windows_before);
        EXPECT_TRUE(gmouse_is_enabled());
        game_user_wants_to_quit = 0;
    }
}

// A script or an event may destroy the target while the window waits: the choice then attacks nothing, least
// of all a new object made in the target's memory.
TEST_F(CalledShot, ATargetDestroyedWhileTheWindowWaitsIsNotAttacked)
{
    Object* newcomer = nullptr;
    int fid = raider->fid;
    int result = call([&](InputScript& s) {
        s.idle().then([&] {
            ASSERT_EQ(obj_erase_object(raider, nullptr), 0);
            ASSERT_EQ(obj_new(&newcomer, fid, -1), 0);
            obj_move_to_tile(newcomer, obj_dude->tile + 1, obj_dude->elevation, nullptr);
        });
        s.click(WIN_X + 33 + 10, WIN_Y + ROW_Y[0] - 82 + 5).idle();
    });
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(attacks.empty());
    EXPECT_EQ(obj_dude->data.critter.combat.ap, 10);
    raider = nullptr;
}

// The window leaves the game interface and the font as it found them: the interface enabled for its loop and
// disabled again after when it was; font 101 inside.
TEST_F(CalledShot, InterfaceAndFontComeBackAsTheyWere)
{
    text_font(100);
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled);
        if (disabled)
            game_ui_disable(0);
        else
            game_ui_enable();
        bool inside = true;
        int font = -1;
        call([&](InputScript& s) {
            s.then([&] {
                inside = game_ui_is_disabled();
                font = text_curr();
            }).code(27);
        });
        EXPECT_FALSE(inside);
        EXPECT_EQ(font, 101);
        EXPECT_EQ(game_ui_is_disabled(), disabled);
        EXPECT_EQ(text_curr(), 100);
    }
    game_ui_enable();
}

// The player's attack: an aimed one opens the window and strikes where the player points; an unaimed one goes to
// the torso without a window; a cancelled one spends nothing.
TEST_F(CalledShot, PlayersAimedAttackGoesThroughTheWindow)
{
    struct Case {
        const char* what;
        bool aimed;
        int click_row;  // -1 cancels
        size_t attacks;
        int location;
    } cases[] = {
        {"aimed at the head", true, 0, 1, HIT_LOCATION_HEAD},
        {"aimed at the legs", true, 3, 1, HIT_LOCATION_RIGHT_LEG},
        {"aimed, cancelled", true, -1, 0, -1},
        {"not aimed", false, -2, 1, HIT_LOCATION_TORSO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        attacks.clear();
        aim_called = c.aimed;
        obj_dude->data.critter.combat.ap = 10;
        bool window_shown = false;
        const int under = win_get_top_win(WIN_X + 1, WIN_Y + 1);
        {
            InputScript steps(input);
            steps.idle().then([&] { window_shown = win_get_top_win(WIN_X + 1, WIN_Y + 1) != under; });
            if (c.click_row >= 0)
                steps.click(WIN_X + 43, WIN_Y + ROW_Y[c.click_row] - 82 + 5).idle();
            else if (c.click_row == -1)
                steps.code(27);
            EXPECT_EQ(combat_attack_this(raider), 0);
            EXPECT_EQ(steps.overruns(), 0);
            EXPECT_EQ(steps.done() > 0, c.aimed) << "only an aimed attack runs a loop";
        }
        EXPECT_EQ(window_shown, c.aimed);
        ASSERT_EQ(attacks.size(), c.attacks);
        if (c.attacks > 0)
            EXPECT_EQ(attacks[0].defenderHitLocation, c.location);
        else
            EXPECT_EQ(obj_dude->data.critter.combat.ap, 10);
    }
}

// A cancel button picture smaller than the 15 x 16 the button reads keeps the window shut: nothing is read past
// the picture and nothing is attacked.
TEST_F(CalledShot, SmallCancelPictureKeepsTheWindowShut)
{
    // The patch directory's copy comes before the archive's.
    std::filesystem::path patch = std::filesystem::path(KeptGame::path()) / "data" / "art" / "intrface";
    std::filesystem::create_directories(patch);
    std::vector<uint8_t> small = shell_solid_frame(15, 10, 20);
    std::ofstream(patch / interface_art_name(8), std::ios::binary)
        .write(reinterpret_cast<const char*>(small.data()), static_cast<std::streamsize>(small.size()));
    // The suite's later tests see the set's picture again, whatever ends this one.
    struct Unpatch {
        std::filesystem::path file;
        ~Unpatch()
        {
            std::filesystem::remove(file);
            db_reset_hash_tables();
            art_flush();
        }
    } unpatch{patch / interface_art_name(8)};
    // The databases learn of patch files when they look at the directory again, and the art cache lets go of
    // the pictures an earlier test read.
    ASSERT_EQ(db_reset_hash_tables(), 0);
    art_flush();
    const int under = win_get_top_win(WIN_X + 1, WIN_Y + 1);
    bool shown = false;
    EXPECT_EQ(call([&](InputScript& s) {
        s.then([&] { shown = win_get_top_win(WIN_X + 1, WIN_Y + 1) != under; });
    }), -1);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(attacks.empty());
    EXPECT_EQ(obj_dude->data.critter.combat.ap, 10);
    EXPECT_TRUE(gmouse_is_enabled());
}

} // namespace
