#include "support/sample_look.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <string>

#include "game/world/art.h"
#include "support/art_writer.h"
#include "support/interface_art.h"
#include "support/palette_writer.h"
#include "support/vcr_writer.h"

namespace drovane::test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------------------
// Colours.

struct Rgb {
    int r;
    int g;
    int b;
};

Rgb scaled(Rgb c, double f)
{
    auto s = [f](int v) { return std::clamp(static_cast<int>(std::lround(v * f)), 0, 63); };
    return {s(c.r), s(c.g), s(c.b)};
}

uint8_t ink(Rgb c)
{
    return look_color(c.r, c.g, c.b);
}

uint32_t hash(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u
        + static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// ---------------------------------------------------------------------------------------------------------
// Squares. A square's share of the view is the half-open parallelogram spanned by the grid's steps, one
// column (48, -12) and one row (32, 24), from the point (0, 11) of the frame: a, b in [0, 384) below.

void square_coords(int x, int y, int* a, int* b)
{
    *a = 6 * x - 8 * (y - 11);
    *b = 3 * x + 12 * (y - 11);
}

// A smooth wave over the square that repeats with it, so neighbouring squares join without a seam.
double square_wave(int a, int b, int ka, int kb, double phase)
{
    return std::sin(2.0 * kPi * (static_cast<double>(a) * ka + static_cast<double>(b) * kb) / 384.0 + phase);
}

template <typename Paint>
std::vector<uint8_t> square_pixels(Paint paint)
{
    std::vector<uint8_t> pixels(LOOK_SQUARE_WIDTH * LOOK_SQUARE_HEIGHT, 0);
    for (int y = 0; y < LOOK_SQUARE_HEIGHT; y++) {
        for (int x = 0; x < LOOK_SQUARE_WIDTH; x++) {
            if (look_square_pixel(x, y)) {
                int a;
                int b;
                square_coords(x, y, &a, &b);
                pixels[y * LOOK_SQUARE_WIDTH + x] = paint(x, y, a, b);
            }
        }
    }
    return pixels;
}

const Rgb kGround[4] = {{25, 25, 12}, {38, 38, 12}, {12, 25, 0}, {25, 12, 12}};

// ---------------------------------------------------------------------------------------------------------
// A small painter for frames.

struct Frame {
    int width;
    int height;
    std::vector<uint8_t> pixels;

    Frame(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    void put(int x, int y, uint8_t color)
    {
        if (inside(x, y)) {
            pixels[static_cast<size_t>(y) * width + x] = color;
        }
    }
    uint8_t get(int x, int y) const { return inside(x, y) ? pixels[static_cast<size_t>(y) * width + x] : 0; }

    // A dark line around everything drawn (on see-through pixels next to drawn ones).
    void outline(uint8_t color)
    {
        std::vector<uint8_t> out = pixels;
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                if (get(x, y) != 0) {
                    continue;
                }
                bool next = get(x - 1, y) != 0 || get(x + 1, y) != 0 || get(x, y - 1) != 0 || get(x, y + 1) != 0;
                if (next) {
                    out[static_cast<size_t>(y) * width + x] = color;
                }
            }
        }
        pixels = out;
    }
};

struct P2 {
    double x;
    double y;
};

// Fills the convex hull of the points; lit on the side towards the upper left, shaded on the other.
void fill_hull(Frame& f, std::vector<P2> points, Rgb color)
{
    std::sort(points.begin(), points.end(), [](P2 a, P2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](P2 o, P2 a, P2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<P2> hull;
    for (int pass = 0; pass < 2; pass++) {
        size_t start = hull.size();
        for (P2 p : points) {
            while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0) {
                hull.pop_back();
            }
            hull.push_back(p);
        }
        hull.pop_back();
        std::reverse(points.begin(), points.end());
    }
    if (hull.size() < 3) {
        return;
    }
    double cx = 0;
    double cy = 0;
    double left = 1e9;
    double right = -1e9;
    for (P2 p : hull) {
        cx += p.x;
        cy += p.y;
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    cx /= static_cast<double>(hull.size());
    cy /= static_cast<double>(hull.size());
    double half = std::max(1.0, (right - left) / 2);
    double top = 1e9;
    double bottom = -1e9;
    for (P2 p : hull) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    uint8_t lit = ink(scaled(color, 1.25));
    uint8_t mid = ink(color);
    uint8_t dark = ink(scaled(color, 0.7));
    int y0 = std::max(0, static_cast<int>(std::floor(top)));
    int y1 = std::min(f.height - 1, static_cast<int>(std::ceil(bottom)));
    int x0 = std::max(0, static_cast<int>(std::floor(left)));
    int x1 = std::min(f.width - 1, static_cast<int>(std::ceil(right)));
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            P2 p = {x + 0.5, y + 0.5};
            bool in = true;
            for (size_t i = 0; i < hull.size() && in; i++) {
                in = cross(hull[i], hull[(i + 1) % hull.size()], p) >= -0.01;
            }
            if (!in) {
                continue;
            }
            double side = (p.x - cx) / half + (p.y - cy) / (2 * half);
            f.put(x, y, side < -0.45 ? lit : side > 0.35 ? dark : mid);
        }
    }
}

void fill_disc(Frame& f, P2 c, double r, Rgb color)
{
    std::vector<P2> points;
    for (int i = 0; i < 16; i++) {
        points.push_back({c.x + r * std::cos(i * kPi / 8), c.y + r * std::sin(i * kPi / 8)});
    }
    fill_hull(f, points, color);
}

// A limb: the hull of two discs.
void fill_limb(Frame& f, P2 a, P2 b, double r, Rgb color)
{
    std::vector<P2> points;
    for (int i = 0; i < 12; i++) {
        double t = i * kPi / 6;
        points.push_back({a.x + r * std::cos(t), a.y + r * std::sin(t)});
        points.push_back({b.x + r * std::cos(t), b.y + r * std::sin(t)});
    }
    fill_hull(f, points, color);
}

// ---------------------------------------------------------------------------------------------------------
// Critters. A critter stands at the frame's bottom centre (the hot spot, on the hex's centre) and faces one
// of the six directions; points are on the ground (gx to the screen's right, gy towards the viewer) at a
// height, seen from above at a slant, so ground depth shows half as tall on the screen.

// Facing on the ground by direction: north-east, east, south-east, south-west, west, north-west.
const double kFacing[6][2] = {{0.5547, -0.8321}, {1, 0}, {0.5547, 0.8321}, {-0.5547, 0.8321}, {-1, 0},
    {-0.5547, -0.8321}};

struct Body {
    Rgb skin;
    Rgb hair;
    Rgb top;
    Rgb legs;
    Rgb boots;
    bool long_hair = false;
    bool helmet = false;
    bool hat = false;
    bool coat = false;
    double width = 1.0;
};

// Stand, walk, and the fight poses drawn from them; dead is the fall's last frame alone. Reach (picking up)
// and Use (working something before the body) move the right hand, furthest on the action frame.
enum class Pose { Stand, Walk, Lean, Punch, Aim, Fall, Blade, Dead, Reach, Use };

struct Figure {
    Frame& frame;
    double foot_x;
    double foot_y;
    double fx;
    double fy;

    P2 at(double gx, double gy, double h) const { return {foot_x + gx, foot_y + gy * 0.5 - h}; }
    // Ground offsets along the facing (forward) and to the critter's right.
    P2 body(double forward, double right, double h) const
    {
        double rx = -fy;
        double ry = fx;
        return at(forward * fx + right * rx, forward * fy + right * ry, h);
    }
};

constexpr int kHumanWidth = 24;
constexpr int kHumanHeight = 48;

Frame draw_human(const Body& body, int direction, Pose pose, int step)
{
    Frame frame(kHumanWidth, kHumanHeight);
    double fx = kFacing[direction][0];
    double fy = kFacing[direction][1];
    double lean = pose == Pose::Lean ? -2.5 : 0;
    double drop = 0;
    if (pose == Pose::Fall) {
        drop = step == 1 ? 9 : 0;
    }
    // Picking up stoops on the action frame, so the hand reaches the ground.
    if (pose == Pose::Reach && step == 1) {
        drop = 5;
    }
    Figure fig{frame, 12 + lean * fx, 44.5 - lean * fy * 0.5, fx, fy};
    // The right hand (-fy, fx) is nearer the viewer when it points south.
    bool right_near = fx > 0;
    double phase = 2 * kPi * step / 8;
    double swing = pose == Pose::Walk ? std::sin(phase) : 0;
    double width = body.width;

    if ((pose == Pose::Fall && step == 2) || pose == Pose::Dead) {
        // Lying on the ground along the facing, head away from the feet.
        auto lying = [&](double along, double right, double h) { return fig.body(9.5 - along * 0.8, right, h); };
        fill_limb(frame, lying(0, -1.5 * width, 1.5), lying(7, -1.5 * width, 1.5), 1.7, body.legs);
        fill_limb(frame, lying(0, 1.5 * width, 1.5), lying(7, 1.5 * width, 1.5), 1.7, body.legs);
        fill_hull(frame,
            {lying(7, -3.5 * width, 1), lying(7, 3.5 * width, 1), lying(17, -4 * width, 1), lying(17, 4 * width, 1),
                lying(7, 0, 4), lying(17, 0, 4)},
            body.top);
        fill_disc(frame, lying(20.5, 0, 2.5), 3.3, body.helmet ? Rgb{38, 38, 25} : body.hair);
        frame.outline(look_outline_color());
        return frame;
    }

    double hip = 17 - drop;
    double shoulder = 29 - drop * 1.4;
    double head = 35 - drop * 1.6;
    auto leg = [&](int side) {
        double forward = side * swing * 4;
        double lift = pose == Pose::Walk ? std::max(0.0, side * std::cos(phase)) * 2.5 : 0;
        P2 hip_point = fig.body(0, side * 2.2 * width, hip);
        P2 foot = fig.body(forward, side * 2.2 * width, lift + 1.5);
        if (drop > 0) {
            foot = fig.body(3, side * 3 * width, 1.5);
        }
        fill_limb(frame, hip_point, foot, 1.7 * width, body.legs);
        fill_limb(frame, foot, fig.body(forward + 1.5, side * 2.2 * width, lift + 1), 1.6, body.boots);
    };
    auto arm = [&](int side) {
        P2 shoulder_point = fig.body(0, side * 4.2 * width, shoulder - 1);
        double forward = -side * swing * 4.5;
        P2 hand = fig.body(forward, side * 4.8 * width, shoulder - 12);
        bool reaching = (pose == Pose::Punch && side == 1) || pose == Pose::Aim || (pose == Pose::Blade && side == 1);
        if (reaching) {
            hand = fig.body(8, side * 2.5 * width, shoulder - 3);
        }
        if (pose == Pose::Reach && side == 1) {
            hand = step == 1 ? fig.body(6, side * 2.5 * width, 2) : fig.body(5, side * 3.5 * width, shoulder - 10);
        }
        if (pose == Pose::Use && side == 1) {
            hand = step == 1 ? fig.body(8, side * 2 * width, hip + 3) : fig.body(5, side * 3 * width, hip + 1);
        }
        fill_limb(frame, shoulder_point, hand, 1.4, body.top);
        fill_disc(frame, hand, 1.4, body.skin);
        if (pose == Pose::Aim && side == 1) {
            fill_limb(frame, hand, fig.body(11, side * 2.5 * width, shoulder - 2), 1.1, Rgb{12, 12, 12});
        }
        if (pose == Pose::Blade && side == 1) {
            fill_limb(frame, hand, fig.body(13, side * 2.5 * width, shoulder + 9), 0.9, Rgb{50, 50, 50});
        }
    };
    int near = right_near ? 1 : -1;
    leg(-near);
    arm(-near);
    leg(near);
    // The torso: shoulders and hips on both sides, a little depth front to back.
    std::vector<P2> torso;
    for (double forward : {-3.4, 3.4}) {
        torso.push_back(fig.body(forward, -4 * width, shoulder));
        torso.push_back(fig.body(forward, 4 * width, shoulder));
        torso.push_back(fig.body(forward * 0.75, -3 * width, hip));
        torso.push_back(fig.body(forward * 0.75, 3 * width, hip));
        if (body.coat) {
            torso.push_back(fig.body(forward, -3.8 * width, hip - 8));
            torso.push_back(fig.body(forward, 3.8 * width, hip - 8));
        }
    }
    fill_hull(frame, torso, body.top);
    // A belt.
    P2 belt_left = fig.body(0, -3 * width, hip + 1);
    P2 belt_right = fig.body(0, 3 * width, hip + 1);
    fill_limb(frame, belt_left, belt_right, 0.8, scaled(body.legs, 0.6));
    arm(near);

    // The head: hair on the back of it and on top, the face on the front, eyes when it looks at the viewer.
    P2 c = fig.at(0, 0, head);
    fill_disc(frame, c, 3.9, body.skin);
    uint8_t hair = ink(body.hair);
    uint8_t hair_lit = ink(scaled(body.hair, 1.3));
    double sx = fx;
    double sy = fy * 0.5;
    double norm = std::sqrt(sx * sx + sy * sy);
    sx /= norm;
    sy /= norm;
    double threshold = 0.3 - 1.1 * fy;
    for (int y = 0; y < frame.height; y++) {
        for (int x = 0; x < frame.width; x++) {
            double dx = x + 0.5 - c.x;
            double dy = y + 0.5 - c.y;
            if (dx * dx + dy * dy > 3.9 * 3.9) {
                continue;
            }
            double front = (dx * sx + dy * sy) / 3.9;
            bool top = dy < -1.6;
            if (front < threshold || top) {
                frame.put(x, y, dx + dy < -2 ? hair_lit : hair);
            }
        }
    }
    if (body.long_hair) {
        // Down the back to the shoulders.
        fill_limb(frame, fig.body(-1.6, -2.5, head - 1), fig.body(-1.8, -2.5, shoulder - 3), 1.6, body.hair);
        fill_limb(frame, fig.body(-1.6, 2.5, head - 1), fig.body(-1.8, 2.5, shoulder - 3), 1.6, body.hair);
        if (fy > 0.1) {
            arm(near);
        }
    }
    if (fy > 0.1) {
        uint8_t eye = ink({4, 4, 8});
        for (int side : {-1, 1}) {
            P2 e = fig.body(2.6, side * 1.5, head + 0.3);
            frame.put(static_cast<int>(e.x), static_cast<int>(e.y), eye);
        }
    }
    if (body.helmet) {
        std::vector<P2> cap;
        for (int i = 0; i <= 8; i++) {
            double t = kPi + i * kPi / 8;
            cap.push_back({c.x + 4.4 * std::cos(t), c.y - 0.8 + 4.4 * std::sin(t)});
        }
        fill_hull(frame, cap, {38, 38, 25});
    }
    if (body.hat) {
        fill_hull(frame, {{c.x - 6, c.y - 1.5}, {c.x + 6, c.y - 1.5}, {c.x - 6, c.y - 2.5}, {c.x + 6, c.y - 2.5}},
            {25, 12, 0});
        fill_hull(frame, {{c.x - 3.5, c.y - 2}, {c.x + 3.5, c.y - 2}, {c.x - 3, c.y - 6.5}, {c.x + 3, c.y - 6.5}},
            {25, 12, 0});
    }
    frame.outline(look_outline_color());
    return frame;
}

constexpr int kRatWidth = 32;
constexpr int kRatHeight = 20;

Frame draw_rat(int direction, Pose pose, int step)
{
    Frame frame(kRatWidth, kRatHeight);
    double fx = kFacing[direction][0];
    double fy = kFacing[direction][1];
    Figure fig{frame, 16, 17.5, fx, fy};
    Rgb fur = {25, 25, 25};
    Rgb pink = {50, 25, 25};
    double phase = 2 * kPi * step / 8;
    double swing = pose == Pose::Walk ? std::sin(phase) * 1.6 : 0;
    bool lying = (pose == Pose::Fall && step == 2) || pose == Pose::Dead;
    // The tail first, curling behind.
    fill_limb(frame, fig.body(-5, 0, 2), fig.body(-10, 1.5, 1), 0.6, pink);
    fill_limb(frame, fig.body(-10, 1.5, 1), fig.body(-13, -0.5, 0.8), 0.5, pink);
    if (!lying) {
        for (double forward : {-3.0, 3.0}) {
            for (int side : {-1, 1}) {
                double s = (forward > 0 ? side : -side) * swing;
                fill_limb(frame, fig.body(forward, side * 1.8, 3), fig.body(forward + s, side * 2.2, 0.6), 0.8, pink);
            }
        }
    }
    double h = lying ? 2 : 4;
    std::vector<P2> trunk;
    for (int i = 0; i < 12; i++) {
        double t = i * kPi / 6;
        trunk.push_back(fig.body(6 * std::cos(t), 3 * std::sin(t), h + 2.2));
        trunk.push_back(fig.body(6 * std::cos(t), 3 * std::sin(t), h - 1.5));
    }
    fill_hull(frame, trunk, fur);
    std::vector<P2> snout = {fig.body(5, -2, h + 1.5), fig.body(5, 2, h + 1.5), fig.body(10, 0, h), fig.body(5, 0, h + 3.5),
        fig.body(5, 0, h - 1)};
    fill_hull(frame, snout, {38, 38, 38});
    fill_disc(frame, fig.body(5.5, -1.8, h + 3.6), 1.1, pink);
    fill_disc(frame, fig.body(5.5, 1.8, h + 3.6), 1.1, pink);
    if (fy > -0.1) {
        P2 eye = fig.body(8, fy > 0.5 ? 0 : 1, h + 1.5);
        frame.put(static_cast<int>(eye.x), static_cast<int>(eye.y), ink({4, 4, 4}));
    }
    frame.outline(look_outline_color());
    return frame;
}

// Per-frame moves of a walk, by direction: eight frames take a diagonal step of a hex (16 x 12) and eight the
// sideways one (32 x 0), so every direction walks at the same pace.
void walk_move(int direction, int frame, int* x, int* y)
{
    static const int sx[6] = {2, 4, 2, -2, -4, -2};
    static const int sy[6] = {-1, 0, 1, 1, 0, -1};
    *x = sx[direction];
    *y = sy[direction] * (frame % 2 == 0 ? 1 : 2);
}

using Painter = Frame (*)(int critter, int direction, Pose pose, int step);

// Frames a second of a walk and a run.
constexpr int kWalkFps = 16;
constexpr int kRunFps = 20;

// `pace` multiplies a walk's per-frame moves. A walk at 16 frames a second covers two hexes a second; running
// art covers twice the distance a frame at 20 frames a second, well over half as fast again.
std::vector<uint8_t> critter_art(int critter, Painter paint, Pose pose, int frames, bool walking, int action_frame,
    int pace = 1, int fps = 10)
{
    FrmSpec spec;
    spec.action_frame = action_frame;
    spec.fps = fps;
    for (int d = 0; d < 6; d++) {
        std::vector<FrameSpec> direction;
        for (int f = 0; f < frames; f++) {
            Frame frame = paint(critter, d, pose, f);
            FrameSpec spec_frame;
            spec_frame.width = frame.width;
            spec_frame.height = frame.height;
            spec_frame.pixels = frame.pixels;
            if (walking) {
                walk_move(d, f, &spec_frame.x, &spec_frame.y);
                spec_frame.x *= pace;
                spec_frame.y *= pace;
            }
            direction.push_back(spec_frame);
        }
        spec.stored.push_back(direction);
        spec.source[d] = d;
    }
    return frm_bytes(spec);
}

// The bodies: the player's two, the guard, the raider and the trader; the rat draws apart.
const char* const kBodyNames[5] = {"hmjmps", "hfjmps", "hmguar", "hmraid", "hmtrad"};

Body body_of(int critter)
{
    Body body;
    switch (critter) {
    case 0:  // the player: a blue jumpsuit
        body = {{50, 38, 25}, {25, 12, 0}, {12, 25, 50}, {12, 25, 50}, {12, 12, 12}};
        break;
    case 1:  // the player: a blue jumpsuit, long fair hair
        body = {{50, 38, 25}, {50, 38, 12}, {12, 25, 50}, {12, 25, 50}, {12, 12, 12}};
        body.long_hair = true;
        body.width = 0.9;
        break;
    case 2:  // the guard: green and grey, a helmet
        body = {{50, 38, 25}, {12, 12, 0}, {25, 38, 12}, {25, 25, 12}, {12, 12, 0}};
        body.helmet = true;
        body.width = 1.1;
        break;
    case 3:  // the raider: red leather, shaven
        body = {{38, 25, 12}, {38, 25, 12}, {38, 12, 0}, {25, 12, 12}, {12, 0, 0}};
        break;
    default:  // the trader: a long tan coat and a hat
        body = {{50, 38, 25}, {12, 12, 12}, {50, 38, 12}, {25, 25, 12}, {25, 12, 0}};
        body.hat = true;
        body.coat = true;
        break;
    }
    return body;
}

Frame paint_critter(int critter, int direction, Pose pose, int step)
{
    // The fight art repeats a few poses: each is drawn once.
    static std::map<std::array<int, 4>, Frame> drawn;
    std::array<int, 4> key = {critter, direction, static_cast<int>(pose), step};
    auto found = drawn.find(key);
    if (found != drawn.end()) {
        return found->second;
    }
    Frame frame = critter == 5 ? draw_rat(direction, pose, step) : draw_human(body_of(critter), direction, pose, step);
    drawn.emplace(key, frame);
    return frame;
}

// The fight art the sample set gives every body (anim, weapon): three frames each, the action on the second.
struct FightArt {
    int anim;
    int weapon;
    Pose pose;
};
const FightArt kFightArt[] = {{13, 0, Pose::Lean}, {14, 0, Pose::Lean}, {16, 0, Pose::Punch}, {20, 0, Pose::Fall},
    {21, 0, Pose::Fall}, {0, 5, Pose::Aim}, {43, 5, Pose::Aim}, {44, 5, Pose::Aim}, {45, 5, Pose::Aim},
    {46, 5, Pose::Aim}, {43, 0, Pose::Punch}, {44, 0, Pose::Punch}, {45, 0, Pose::Punch}, {46, 0, Pose::Punch},
    // Walking, dodging, taking out and putting away with the pistol and the sword; standing and striking
    // with the sword.
    {13, 5, Pose::Lean}, {38, 5, Pose::Aim}, {39, 5, Pose::Aim}, {0, 1, Pose::Blade}, {13, 1, Pose::Lean},
    {38, 1, Pose::Blade}, {39, 1, Pose::Blade}, {41, 1, Pose::Blade}, {42, 1, Pose::Blade}};
// Walk art for each weapon code the sample items carry besides none.
const int kWalkWeapons[] = {5, 1};

// ---------------------------------------------------------------------------------------------------------
// Walls, the door, the chest and the sword. A wall piece stands on one hex: pieces along a hex column run
// down to the right (16 x 12 a hex), pieces along a hex row run up to the right (48 x -12 every two hexes,
// in steps of 32 and 16), and each piece covers exactly its hex's share of the wall's line, so a wall is one
// face. Both lines pass 4 pixels above the hex centres of the house's even columns, where they meet.

constexpr int kWallHeight = 84;
constexpr int kWallTop = 5;
// A darker course below the line hides where the floor inside meets the ground outside.
constexpr int kPlinth = 3;
constexpr int kDoorHeight = 54;

const Rgb kStoneLit = {50, 50, 38};
const Rgb kStoneFace = {38, 38, 25};
const Rgb kStoneSide = {38, 25, 25};
const Rgb kMortar = {25, 25, 12};

struct WallPiece {
    // Screen columns of the piece relative to the hex centre, and the bottom line at each.
    int left;
    int right;
    int (*base)(int x);  // relative to the hex centre, downwards positive
    Rgb face;
    int brick;           // brick length in columns
    int period;          // columns a hex of the line takes: the bricks repeat with it
};

int floor_div(int a, int b)
{
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// Along a column: through (0, -4) with slope 3/4.
int base_down(int x)
{
    return -10 + floor_div(3 * (x + 8), 4);
}
// Along a row, for an even column: through (0, -4) rising 1 in 4; for an odd one 8 pixels lower.
int base_up_even(int x)
{
    return -floor_div(x + 16, 4);
}
int base_up_odd(int x)
{
    return 6 - floor_div(x + 8, 4);
}

// Paints a piece into a frame whose bottom row is hex-centre row `bottom` and whose first column is `left`.
void paint_wall(Frame& f, const WallPiece& piece, int left, int bottom, int from, int to, int door)
{
    uint8_t lit = ink(kStoneLit);
    uint8_t face = ink(piece.face);
    uint8_t shade = ink(scaled(piece.face, 0.8));
    uint8_t mortar = ink(kMortar);
    uint8_t wood = ink({38, 25, 12});
    uint8_t wood_dark = ink({25, 12, 0});
    uint8_t dark = ink({12, 12, 0});
    uint8_t plinth = ink(scaled(piece.face, 0.6));
    for (int x = std::max(piece.left, from); x < std::min(piece.right, to); x++) {
        int fx = x - left;
        int base = piece.base(x) - bottom + f.height - 1;
        int c = (x - piece.left) % piece.period;
        // The door fills its own hex's share of the line, the middle 16 columns.
        int d = x + 8;
        bool in_door = door != 0 && d >= 0 && d < 16;
        for (int h = -kPlinth; h < kWallHeight + kWallTop; h++) {
            int y = base - h;
            uint8_t color;
            if (h < 0) {
                color = h == -kPlinth ? mortar : plinth;
            } else if (h >= kWallHeight) {
                color = lit;
            } else {
                int course = h / 8;
                int joint = (c + (course % 2) * piece.brick / 2) % piece.brick;
                color = (h % 8 == 7 || joint == 0) ? mortar : ((hash(c, course, piece.brick) % 5 == 0) ? shade : face);
            }
            if (in_door && h >= 0 && h < kDoorHeight) {
                int edge = std::min(d, 15 - d);
                if (door == 2) {
                    // Open: the leaf swung in, seen edge on at the hinge.
                    color = d < 3 ? wood_dark : 0;
                    if (h == kDoorHeight - 1 || d == 15) {
                        color = dark;
                    }
                } else if (edge == 0 || h == kDoorHeight - 1) {
                    color = dark;
                } else {
                    color = (d % 4 == 0) ? wood_dark : wood;
                    if (d == 12 && h >= 24 && h <= 26) {
                        color = lit;  // the handle
                    }
                }
            }
            f.put(fx, y, color);
        }
    }
}

std::vector<uint8_t> piece_art(const std::vector<WallPiece>& pieces, int from, int to, int frames)
{
    int left = 1000;
    int right = -1000;
    int bottom = -1000;
    int top = 1000;
    for (const WallPiece& piece : pieces) {
        left = std::min(left, std::max(piece.left, from));
        right = std::max(right, std::min(piece.right, to));
        for (int x = std::max(piece.left, from); x < std::min(piece.right, to); x++) {
            bottom = std::max(bottom, piece.base(x) + kPlinth);
            top = std::min(top, piece.base(x));
        }
    }
    int width = right - left;
    // Even widths centre on the hex with a shift; the frame is placed by its centre column.
    FrmSpec spec;
    std::vector<FrameSpec> stored;
    for (int frame_index = 0; frame_index < frames; frame_index++) {
        Frame f(width, bottom - top + kWallHeight + kWallTop + 1);
        for (const WallPiece& piece : pieces) {
            int door = frames > 1 ? frame_index + 1 : 0;
            paint_wall(f, piece, left, bottom, from, to, &piece == &pieces.front() ? door : 0);
        }
        FrameSpec frame;
        frame.width = f.width;
        frame.height = f.height;
        frame.pixels = f.pixels;
        stored.push_back(frame);
    }
    spec.stored.push_back(stored);
    for (int d = 0; d < 6; d++) {
        spec.shift_x[d] = left + width / 2;
        spec.shift_y[d] = bottom;
    }
    return frm_bytes(spec);
}

const WallPiece kDown = {-8, 8, base_down, kStoneFace, 8, 16};
const WallPiece kUpEven = {-16, 8, base_up_even, kStoneSide, 12, 24};
const WallPiece kUpOdd = {-8, 16, base_up_odd, kStoneSide, 12, 24};
// The door's frame also holds the wall a hex to each side, drawn as those walls draw it, so that the whole
// door with its surround answers to the pointer.
const WallPiece kDoorWall = {-24, 24, base_down, kStoneFace, 8, 16};

// Wall art by list index: corner posts, a piece down a column, pieces along a row for even and odd columns.
enum WallArt { WALL_CORNER_LEFT, WALL_DOWN, WALL_UP_EVEN, WALL_UP_ODD, WALL_CORNER_RIGHT };

std::vector<uint8_t> chest_art()
{
    Frame f(30, 24);
    uint8_t band = ink({12, 12, 12});
    fill_hull(f, {{2, 8}, {16, 15}, {16, 23}, {2, 16}}, {38, 25, 12});
    fill_hull(f, {{16, 15}, {28, 8}, {28, 16}, {16, 23}}, {25, 12, 0});
    fill_hull(f, {{2, 8}, {14, 2}, {28, 8}, {16, 15}}, {50, 38, 12});
    for (int x = 2; x < 16; x += 6) {
        for (int y = 0; y < 8; y++) {
            f.put(x + 2, 9 + (x + 2 - 2) / 2 + y, band);
        }
    }
    f.put(15, 18, ink({63, 63, 25}));
    f.outline(look_outline_color());
    FrmSpec spec;
    FrameSpec frame;
    frame.width = f.width;
    frame.height = f.height;
    frame.pixels = f.pixels;
    spec.stored.push_back({frame});
    for (int d = 0; d < 6; d++) {
        spec.shift_y[d] = 6;
    }
    return frm_bytes(spec);
}

std::vector<uint8_t> sword_art()
{
    Frame f(30, 12);
    fill_limb(f, {5, 8}, {22, 3}, 0.9, {50, 50, 50});
    fill_limb(f, {22, 3}, {27, 1.5}, 1.0, {25, 12, 0});
    fill_limb(f, {20, 1}, {23, 6}, 0.7, {38, 38, 12});
    f.outline(look_outline_color());
    FrmSpec spec;
    FrameSpec frame;
    frame.width = f.width;
    frame.height = f.height;
    frame.pixels = f.pixels;
    spec.stored.push_back({frame});
    return frm_bytes(spec);
}

std::vector<uint8_t> square_art(const std::vector<uint8_t>& pixels)
{
    FrmSpec spec;
    FrameSpec frame;
    frame.width = LOOK_SQUARE_WIDTH;
    frame.height = LOOK_SQUARE_HEIGHT;
    frame.pixels = pixels;
    spec.stored.push_back({frame});
    return frm_bytes(spec);
}

void critter_file(std::vector<WorldFile>& files, const std::string& base, int anim, int weapon,
    const std::vector<uint8_t>& bytes)
{
    char first;
    char second;
    if (art_get_code(anim, weapon, &first, &second) == -1) {
        return;
    }
    files.push_back({true, "art/critters/" + base + first + second + ".frm", bytes});
}

int wall_fid(int art)
{
    return 0x3000000 | art;
}

} // namespace

uint8_t look_color(int r, int g, int b)
{
    static const PaletteBytes palette = sample_palette();
    // Found once per colour: the art asks for the same few colours many times over.
    static std::vector<uint8_t> known(64 * 64 * 64, 0);
    r = std::clamp(r, 0, 63);
    g = std::clamp(g, 0, 63);
    b = std::clamp(b, 0, 63);
    uint8_t& slot = known[(r * 64 + g) * 64 + b];
    if (slot != 0) {
        return slot;
    }
    int best = 1;
    int best_distance = 1 << 30;
    for (int i = 1; i <= LOOK_LAST_STEADY_COLOR; i++) {
        int dr = palette[i * 3] - r;
        int dg = palette[i * 3 + 1] - g;
        int db = palette[i * 3 + 2] - b;
        int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    slot = static_cast<uint8_t>(best);
    return slot;
}

bool look_square_pixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= LOOK_SQUARE_WIDTH || y >= LOOK_SQUARE_HEIGHT) {
        return false;
    }
    int a;
    int b;
    square_coords(x, y, &a, &b);
    return a >= 0 && a < 384 && b >= 0 && b < 384;
}

std::vector<uint8_t> look_ground_pixels()
{
    uint8_t colors[4];
    for (int i = 0; i < 4; i++) {
        colors[i] = ink(kGround[i]);
    }
    return square_pixels([&](int x, int y, int a, int b) {
        double patch = square_wave(a, b, 1, 2, 0.3) + square_wave(a, b, 3, -1, 1.7) * 0.7
            + square_wave(a, b, 2, 3, 4.1) * 0.5;
        uint32_t grain = hash(a, b, 7) % 100;
        (void)x;
        (void)y;
        if (patch > 0.9 && grain < 45) {
            return colors[2];
        }
        if (grain < 8 || (patch < -1.0 && grain < 30)) {
            return colors[3];
        }
        if (grain > 90) {
            return colors[1];
        }
        return colors[0];
    });
}

std::vector<uint8_t> look_planks_pixels()
{
    uint8_t wood = ink({38, 25, 12});
    uint8_t light = ink({50, 38, 25});
    uint8_t seam = ink({25, 12, 0});
    return square_pixels([&](int, int, int a, int b) {
        // Six boards along the row direction, their ends staggered.
        int board = b / 64;
        if (b % 64 < 8) {
            return seam;
        }
        if ((a + board * 128) % 384 < 5) {
            return seam;
        }
        return (hash(a / 24, board, 3) % 3 == 0) ? light : wood;
    });
}

std::vector<uint8_t> look_roof_pixels()
{
    uint8_t tile = ink({38, 12, 12});
    uint8_t lit = ink({50, 25, 12});
    uint8_t gap = ink({25, 0, 0});
    return square_pixels([&](int, int, int a, int b) {
        // Rows of shingles across the slope, every other row's joints half a shingle along.
        int row = b / 48;
        if (b % 48 >= 40) {
            return gap;
        }
        if ((a + (row % 2) * 24) % 48 < 5) {
            return gap;
        }
        return b % 48 < 12 ? lit : tile;
    });
}

uint8_t look_outline_color()
{
    return look_color(4, 4, 4);
}

std::vector<uint8_t> look_wall_colors()
{
    return {ink(kStoneFace), ink(scaled(kStoneFace, 0.8)), ink(kMortar)};
}

std::vector<uint8_t> look_ground_colors()
{
    std::vector<uint8_t> colors;
    for (const Rgb& c : kGround) {
        colors.push_back(ink(c));
    }
    return colors;
}

// The called-shot picture's frame of the 170 x 225 well, finishing the window's label boxes that reach into it.
std::vector<uint8_t> called_shot_frame(const Frame& f)
{
    FrmSpec spec;
    FrameSpec frame;
    frame.width = f.width;
    frame.height = f.height;
    frame.pixels = f.pixels;
    called_shot_label_boxes(frame.pixels.data(), frame.width, frame.height, 128, 31);
    spec.stored.push_back({frame});
    return frm_bytes(spec);
}

// The called-shot window's picture of a body (each body is its own art alias, so the window shows the target's
// own figure): the figure standing face on in the body's clothes, on the dark of the window's well, narrow
// enough that the location names either side stay clear of it.
std::vector<uint8_t> called_shot_art(const Body& b)
{
    Frame f(170, 225);
    uint8_t well = ink({6, 6, 12});
    std::fill(f.pixels.begin(), f.pixels.end(), well);
    Frame body(170, 225);
    auto round = [](double cx, double cy, double rx, double ry) {
        std::vector<P2> points;
        for (int i = 0; i < 16; i++) {
            double a = i * 3.14159265 / 8;
            points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
        }
        return points;
    };
    fill_hull(body, {{62, 150}, {83, 150}, {80, 215}, {62, 215}}, b.legs);   // legs
    fill_hull(body, {{87, 150}, {108, 150}, {108, 215}, {90, 215}}, b.legs);
    if (b.coat) {
        fill_hull(body, {{58, 56}, {112, 56}, {116, 190}, {54, 190}}, b.top);  // a coat to the knees
    } else {
        fill_hull(body, {{58, 56}, {112, 56}, {110, 150}, {60, 150}}, b.top); // torso and groin
    }
    fill_hull(body, {{40, 58}, {58, 56}, {50, 128}, {36, 126}}, b.top);      // arms
    fill_hull(body, {{112, 56}, {130, 58}, {134, 126}, {120, 128}}, b.top);
    fill_hull(body, round(43, 134, 7, 8), b.skin);                            // hands
    fill_hull(body, round(127, 134, 7, 8), b.skin);
    fill_hull(body, {{78, 42}, {92, 42}, {92, 58}, {78, 58}}, b.skin);       // neck
    if (b.long_hair) {
        fill_hull(body, {{68, 16}, {102, 16}, {104, 56}, {66, 56}}, b.hair);
    }
    fill_hull(body, round(85, 28, 15, 19), b.skin);                           // head
    if (b.helmet) {
        fill_hull(body, round(85, 14, 17, 10), b.hair);
    } else if (b.hat) {
        fill_hull(body, {{60, 12}, {110, 12}, {110, 16}, {60, 16}}, b.hair);
        fill_hull(body, round(85, 9, 13, 7), b.hair);
    } else {
        fill_hull(body, round(85, 14, 14, 8), b.hair);                        // hair
    }
    fill_hull(body, round(79, 28, 2, 2), {6, 6, 6});                          // eyes
    fill_hull(body, round(91, 28, 2, 2), {6, 6, 6});
    fill_hull(body, {{62, 215}, {82, 215}, {84, 222}, {58, 222}}, b.boots);   // boots
    fill_hull(body, {{88, 215}, {108, 215}, {112, 222}, {86, 222}}, b.boots);
    body.outline(look_outline_color());
    for (size_t i = 0; i < f.pixels.size(); i++) {
        if (body.pixels[i] != 0) {
            f.pixels[i] = body.pixels[i];
        }
    }
    return called_shot_frame(f);
}

// The rat's picture: its standing frame facing the viewer, each pixel a 5 x 5 block, in the middle of the well.
std::vector<uint8_t> rat_called_shot_art()
{
    constexpr int kScale = 5;
    Frame f(170, 225);
    std::fill(f.pixels.begin(), f.pixels.end(), ink({6, 6, 12}));
    Frame rat = draw_rat(2, Pose::Stand, 0);
    rat.outline(look_outline_color());
    int left = (f.width - rat.width * kScale) / 2;
    int top = (f.height - rat.height * kScale) / 2;
    for (int y = 0; y < rat.height * kScale; y++) {
        for (int x = 0; x < rat.width * kScale; x++) {
            uint8_t pixel = rat.get(x / kScale, y / kScale);
            if (pixel != 0) {
                f.put(left + x, top + y, pixel);
            }
        }
    }
    return called_shot_frame(f);
}

std::vector<uint8_t> look_hand_art(const std::string& base, bool to_ground, const FrmSpec& layout)
{
    const std::string bases[6] = {"hmjmps", "hfjmps", kBodyNames[2], kBodyNames[3], kBodyNames[4], "mrat"};
    std::string name = base;
    std::transform(name.begin(), name.end(), name.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string* found = std::find(std::begin(bases), std::end(bases), name);
    if (found == std::end(bases)) {
        return {};
    }
    int critter = static_cast<int>(found - std::begin(bases));
    FrmSpec spec = layout;
    for (size_t d = 0; d < spec.stored.size(); d++) {
        for (size_t f = 0; f < spec.stored[d].size(); f++) {
            Frame frame = paint_critter(critter, static_cast<int>(d % 6), to_ground ? Pose::Reach : Pose::Use,
                static_cast<int>(f));
            FrameSpec& out = spec.stored[d][f];
            out.width = frame.width;
            out.height = frame.height;
            out.pixels = frame.pixels;
        }
    }
    return frm_bytes(spec);
}

std::vector<WorldFile> sample_look_files()
{
    // Drawn once: the sample set is built many times over in a test program.
    static std::vector<WorldFile> files;
    if (!files.empty()) {
        return files;
    }
    auto text = [](const std::vector<std::string>& lines) {
        std::string t = art_list_text(lines);
        return std::vector<uint8_t>(t.begin(), t.end());
    };
    // Each critter is its own art alias: its own called-shot picture, and its own block of location names.
    files.push_back({true, "art/critters/critters.lst",
        text({"hmjmps", "hfjmps,1", "mrat,2", std::string(kBodyNames[2]) + ",3", std::string(kBodyNames[3]) + ",4",
            std::string(kBodyNames[4]) + ",5"})});
    files.push_back({false, "art/walls/walls.lst",
        text({"wall.frm", "walldown.frm", "wallupe.frm", "wallupo.frm", "wallpost.frm"})});
    files.push_back({false, "art/tiles/tiles.lst",
        text({"floor.frm", "blank.frm", "grid001.frm", "grass.frm", "roof.frm", "planks.frm"})});

    files.push_back({false, "art/tiles/grass.frm", square_art(look_ground_pixels())});
    files.push_back({false, "art/tiles/roof.frm", square_art(look_roof_pixels())});
    files.push_back({false, "art/tiles/planks.frm", square_art(look_planks_pixels())});

    // Wall art: the corner posts hold both lines' ends; a left post cuts the row's line at the column's face.
    files.push_back({false, "art/walls/wall.frm", piece_art({kUpEven, kDown}, -8, 8, 1)});
    files.push_back({false, "art/walls/walldown.frm", piece_art({kDown}, -8, 8, 1)});
    files.push_back({false, "art/walls/wallupe.frm", piece_art({kUpEven}, -16, 8, 1)});
    files.push_back({false, "art/walls/wallupo.frm", piece_art({kUpOdd}, -8, 16, 1)});
    files.push_back({false, "art/walls/wallpost.frm", piece_art({kUpEven, kDown}, -16, 8, 1)});
    // The door: closed, then open.
    files.push_back({false, "art/scenery/door.frm", piece_art({kDoorWall}, -24, 24, 2)});
    files.push_back({false, "art/items/rock.frm", chest_art()});
    files.push_back({false, "art/items/sword.frm", sword_art()});
    for (int critter = 0; critter < 5; critter++) {
        files.push_back({true, std::string("art/critters/") + kBodyNames[critter] + "na.frm",
            called_shot_art(body_of(critter))});
    }
    files.push_back({true, "art/critters/mratna.frm", rat_called_shot_art()});

    const std::string bases[6] = {"hmjmps", "hfjmps", kBodyNames[2], kBodyNames[3], kBodyNames[4], "mrat"};
    const int painters[6] = {0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; i++) {
        int critter = painters[i];
        critter_file(files, bases[i], 0, 0, critter_art(critter, paint_critter, Pose::Stand, 1, false, 0));
        critter_file(files, bases[i], 1, 0, critter_art(critter, paint_critter, Pose::Walk, 8, true, 0, 1, kWalkFps));
        for (int weapon : kWalkWeapons) {
            critter_file(files, bases[i], 1, weapon,
                critter_art(critter, paint_critter, Pose::Walk, 8, true, 0, 1, kWalkFps));
        }
        // Running, one file whatever is held: an approach from afar is a run, which without its art falls back
        // to the walk's pace and takes a quarter of a minute across the start map.
        critter_file(files, bases[i], 19, 0, critter_art(critter, paint_critter, Pose::Walk, 8, true, 0, 2, kRunFps));
        for (const FightArt& fight : kFightArt) {
            critter_file(files, bases[i], fight.anim, fight.weapon,
                critter_art(critter, paint_critter, fight.pose, 3, false, 1));
        }
        // The body of a critter killed outside a fight's fall (code 63, whatever it holds).
        critter_file(files, bases[i], 63, 0, critter_art(critter, paint_critter, Pose::Dead, 1, false, 0));
    }
    return files;
}

std::vector<LookShotKey> look_shot_keys()
{
    constexpr int16_t N = 17;
    constexpr int16_t T = 23;
    constexpr int16_t Q = 20;
    constexpr int16_t Y = 28;
    constexpr int16_t RIGHT = 79;
    constexpr int16_t UP = 82;
    constexpr int16_t ESCAPE = 41;
    return {
        {30, N, false},                   // the main menu: a new game
        {80, T, false},                   // the selection: take the first character
        {120, RIGHT, false},              // in the map: towards the house
        {126, RIGHT, false},
        {132, RIGHT, false},
        {138, RIGHT, false},
        {144, RIGHT, false},
        {150, RIGHT, false},
        {156, UP, false},
        {162, UP, false},
        {168, UP, false},
        {174, UP, false},
        {LOOK_SHOT_PASS, LOOK_KEY_F12, false},
        {230, Q, true},                   // quit to the menu
        {240, Y, false},                  // yes in the quit box
        {290, ESCAPE, false},             // and leave
    };
}

std::vector<uint8_t> look_shot_recording()
{
    constexpr int16_t CTRL = 224;
    VcrWriter recording;
    recording.start(0, 0, 320, 240);
    for (const LookShotKey& k : look_shot_keys()) {
        // A replayed key record toggles its key: the release repeats the key number.
        if (k.ctrl) {
            recording.key(k.pass * 16, k.pass, CTRL);
        }
        recording.key(k.pass * 16, k.pass, k.key);
        recording.key((k.pass + 1) * 16, k.pass + 1, k.key);
        if (k.ctrl) {
            recording.key((k.pass + 1) * 16, k.pass + 1, CTRL);
        }
    }
    return recording.bytes();
}

void sample_look_dress(MapSpec& map)
{
    std::vector<int>& squares = map.squares[0];
    // The world sample's loose roof block gives way to the house's roof.
    for (int row = WORLD_ROOF_FIRST; row <= WORLD_ROOF_LAST; row++) {
        for (int column = WORLD_ROOF_FIRST; column <= WORLD_ROOF_LAST; column++) {
            squares[row * 100 + column] = square_word(WORLD_FLOOR_INDEX, 1);
        }
    }
    // Planks on the squares inside the walls, the roof one square row further to the front wall's top.
    for (int row = LOOK_HOUSE_FIRST_ROW / 2; row <= LOOK_HOUSE_LAST_ROW / 2; row++) {
        for (int column = LOOK_HOUSE_FIRST_COLUMN / 2; column < LOOK_HOUSE_LAST_COLUMN / 2; column++) {
            int floor = row < LOOK_HOUSE_LAST_ROW / 2 ? LOOK_PLANKS_INDEX : WORLD_FLOOR_INDEX;
            squares[row * 100 + column] = square_word(floor, WORLD_ROOF_INDEX);
        }
    }

    int id = LOOK_WALL_FIRST_ID;
    auto wall = [&](int row, int column, int art) {
        map.objects[0].push_back(
            ObjSpec().with_id(id++).with_tile(row * 200 + column).with_fid(wall_fid(art)).with_pid(0x3000001));
    };
    for (int row = LOOK_HOUSE_FIRST_ROW; row <= LOOK_HOUSE_LAST_ROW; row++) {
        bool end = row == LOOK_HOUSE_FIRST_ROW || row == LOOK_HOUSE_LAST_ROW;
        // The door stands in the wall of the last column.
        if (row * 200 + LOOK_HOUSE_LAST_COLUMN != WORLD_DOOR_TILE) {
            wall(row, LOOK_HOUSE_LAST_COLUMN, end ? WALL_CORNER_LEFT : WALL_DOWN);
        }
        wall(row, LOOK_HOUSE_FIRST_COLUMN, end ? WALL_CORNER_RIGHT : WALL_DOWN);
    }
    for (int row : {LOOK_HOUSE_FIRST_ROW, LOOK_HOUSE_LAST_ROW}) {
        for (int column = LOOK_HOUSE_FIRST_COLUMN + 1; column < LOOK_HOUSE_LAST_COLUMN; column++) {
            wall(row, column, column % 2 == 0 ? WALL_UP_EVEN : WALL_UP_ODD);
        }
    }

    for (std::vector<ObjSpec>& objects : map.objects) {
        for (ObjSpec& object : objects) {
            if (object.id == WORLD_GUARD_ID) {
                object.fid = LOOK_GUARD_FID;
            } else if (object.id == WORLD_RAIDER_ID) {
                object.fid = LOOK_RAIDER_FID;
            } else if (object.id == WORLD_COMPANION_ID) {
                object.fid = LOOK_TRADER_FID;
            } else if (object.id == WORLD_CHEST_ID) {
                object.tile = LOOK_CHEST_TILE;
            }
        }
    }
}

} // namespace drovane::test
