// The sample map's play-through recording.
#include "support/playthru_input.h"

#include <algorithm>

#include "game/world/tile.h"
#include "plib/vxw/mouse.h"
#include "support/sample_world.h"

namespace drovane::test {

namespace {

constexpr uint32_t PASS_MS = 16;
// A motion longer than any screen is wide or high.
constexpr int CORNER_PUSH = 10000;
// The map view: the screen above the interface bar.
constexpr int VIEW_WIDTH = 640;
constexpr int VIEW_HEIGHT = 380;
// The item button on the interface bar (the bar's bottom 100 rows of the screen).
constexpr int ITEM_BUTTON_X = 360;
constexpr int ITEM_BUTTON_Y = 440;
// Points inside an object's picture, above its hex's centre: the middle of a critter's body, of the door,
// of an item lying on the ground.
constexpr int CRITTER_RISE = 24;
constexpr int DOOR_RISE = 30;
constexpr int ITEM_RISE = 5;
// The passes a round of the fight is given: the player's two punches and the raider's turn.
constexpr uint32_t ROUND_PASSES = 260;

} // namespace

InputPlan::InputPlan(int x, int y)
    : start_x_(x)
    , start_y_(y)
    , x_(x)
    , y_(y)
{
}

void InputPlan::add_key(uint32_t pass, int16_t key)
{
    planned_.push_back({pass, false, key, 0, 0, 0, false});
}

void InputPlan::add_mouse(uint32_t pass)
{
    planned_.push_back({pass, true, 0, x_, y_, buttons_, false});
}

InputPlan& InputPlan::key(uint32_t pass, int16_t key, bool ctrl)
{
    if (ctrl) {
        add_key(pass, REC_KEY_LCTRL);
    }
    add_key(pass, key);
    add_key(pass + 1, key);
    if (ctrl) {
        add_key(pass + 1, REC_KEY_LCTRL);
    }
    return *this;
}

InputPlan& InputPlan::hold(uint32_t pass, uint32_t release, int16_t key)
{
    add_key(pass, key);
    add_key(release, key);
    return *this;
}

InputPlan& InputPlan::point(uint32_t pass, int x, int y)
{
    x_ = x;
    y_ = y;
    add_mouse(pass);
    return *this;
}

InputPlan& InputPlan::click(uint32_t pass, bool right)
{
    int held = buttons_;
    buttons_ = right ? MOUSE_STATE_RIGHT_BUTTON_DOWN : MOUSE_STATE_LEFT_BUTTON_DOWN;
    add_mouse(pass);
    buttons_ = 0;
    add_mouse(pass + 2);
    buttons_ = held;
    return *this;
}

InputPlan& InputPlan::press(uint32_t pass)
{
    buttons_ = MOUSE_STATE_LEFT_BUTTON_DOWN;
    add_mouse(pass);
    return *this;
}

InputPlan& InputPlan::release(uint32_t pass)
{
    buttons_ = 0;
    add_mouse(pass);
    return *this;
}

InputPlan& InputPlan::warped(uint32_t pass, int x, int y)
{
    x_ = x;
    y_ = y;
    Planned warp{pass, true, 0, x, y, buttons_, false};
    warp.warp = true;
    planned_.push_back(warp);
    return *this;
}

InputPlan& InputPlan::shifted(uint32_t pass, int16_t key)
{
    add_key(pass, REC_KEY_LSHIFT);
    add_key(pass, key);
    add_key(pass + 1, key);
    add_key(pass + 1, REC_KEY_LSHIFT);
    return *this;
}

InputPlan& InputPlan::corner(uint32_t pass)
{
    x_ = 0;
    y_ = 0;
    add_mouse(pass);
    planned_.back().corner = true;
    return *this;
}

VcrWriter& InputPlan::writer()
{
    std::vector<Planned> sorted = planned_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Planned& a, const Planned& b) { return a.pass < b.pass; });
    writer_ = VcrWriter();
    writer_.start(0, 0, start_x_, start_y_);
    int x = start_x_;
    int y = start_y_;
    for (const Planned& p : sorted) {
        if (p.warp) {
            x = p.x;
            y = p.y;
        } else if (p.mouse && p.corner) {
            writer_.mouse(p.pass * PASS_MS, p.pass, -CORNER_PUSH, -CORNER_PUSH, p.buttons);
            x = 0;
            y = 0;
        } else if (p.mouse) {
            writer_.mouse(p.pass * PASS_MS, p.pass, p.x - x, p.y - y, p.buttons);
            x = p.x;
            y = p.y;
        } else {
            writer_.key(p.pass * PASS_MS, p.pass, p.key);
        }
    }
    return writer_;
}

const std::vector<uint8_t>& InputPlan::bytes()
{
    return writer().bytes();
}

void playthru_hex_point(int tile, int centre, int* x, int* y)
{
    tile_geometry_init(100, 100, 200, 200);
    tile_set_reference(centre, VIEW_WIDTH, VIEW_HEIGHT);
    tile_coord(tile, x, y, 0);
    *x += 16;
    *y += 8;
}

// Each stage leaves room for the walks and animations of the one before at the sample art's pace (a hex
// takes about 56 passes on a diagonal, 112 sideways); art that walks slower needs the stages moved.
const PlaythruStages& playthru_stages()
{
    static const PlaythruStages stages = {150, 900, 1500, 1600, 2800, 3500, 5200};
    return stages;
}

void playthru_attack_point(int* x, int* y)
{
    playthru_hex_point(WORLD_RAIDER_TILE, WORLD_ENTRANCE, x, y);
    *y -= CRITTER_RISE;
}

std::vector<uint8_t> playthru_recording()
{
    const PlaythruStages& at = playthru_stages();
    const int centre = WORLD_ENTRANCE;
    auto hex = [&](int tile, int rise, int* x, int* y) {
        playthru_hex_point(tile, centre, x, y);
        *y -= rise;
    };
    int x = 0;
    int y = 0;
    InputPlan plan;
    plan.key(30, REC_KEY_N).key(80, REC_KEY_T);

    // Move mode: walk most of the way to the door.
    hex(WORLD_DOOR_TILE + 4, 0, &x, &y);
    plan.point(at.walk, x, y).click(at.walk + 4);

    // Command mode (the right button), then the door: the player steps up to it and opens it.
    hex(WORLD_DOOR_TILE, DOOR_RISE, &x, &y);
    plan.click(at.door, true).point(at.door + 6, x, y).click(at.door + 10);

    // The pointer rests on the guard: its name goes to the monitor and floats over it.
    hex(WORLD_GUARD_TILE, CRITTER_RISE, &x, &y);
    plan.point(at.look, x, y);

    // The sword the map script left by the entrance: the player fetches it.
    hex(WORLD_LAMP_TILE, ITEM_RISE, &x, &y);
    plan.point(at.pick_up, x, y).click(at.pick_up + 4);

    // Move mode again, and a walk up to the raider: the player fights with bare hands.
    hex(WORLD_RAIDER_TILE - 1, 0, &x, &y);
    plan.click(at.approach, true).point(at.approach + 6, x, y).click(at.approach + 10);

    // The item button (the empty hand's punch): attack mode, and combat starts. Then, round after round,
    // two punches at the raider and the end of the turn; a click outside the player's turn does nothing.
    plan.point(at.fight, ITEM_BUTTON_X, ITEM_BUTTON_Y).click(at.fight + 4);
    playthru_attack_point(&x, &y);
    plan.point(at.fight + 50, x, y);
    for (uint32_t pass = at.fight + 70; pass + ROUND_PASSES < at.quit; pass += ROUND_PASSES) {
        plan.click(pass).click(pass + 70).key(pass + 140, REC_KEY_SPACE);
    }

    plan.key(at.quit, REC_KEY_Q, true).key(at.quit + 10, REC_KEY_Y).key(at.quit + 60, REC_KEY_ESCAPE);
    return plan.bytes();
}

} // namespace drovane::test
