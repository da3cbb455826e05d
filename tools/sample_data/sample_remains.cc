// Remains: what a critter dead for more than six days becomes when its map is entered again, the misc
// prototype 0x5000004 with its art (entry 4 of the misc art list) and its name. Its frames are piles of bones
// lying on the ground: 0 to 3 small, 3 to 6 a body's size, 6 to 9 a large creature's, each in its own pose.
#include <cmath>
#include <cstdint>
#include <vector>

#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/art_writer.h"
#include "support/proto_writer.h"
#include "support/sample_look.h"

namespace drovane::sample {

namespace {

constexpr int REMAINS_PID = 0x5000004;
constexpr int REMAINS_FID = 0x5000004;
constexpr int REMAINS_FRAMES = 10;
constexpr int REMAINS_WIDTH = 64;
constexpr int REMAINS_HEIGHT = 32;

void dot(Picture& p, double cx, double cy, double rx, double ry, uint8_t color)
{
    for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; y++) {
        for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; x++) {
            double dx = (x + 0.5 - cx) / rx;
            double dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) {
                p.fill_rect(x, y, 1, 1, color);
            }
        }
    }
}

// A long bone from (x0, y0) to (x1, y1), knobbed at both ends.
void bone(Picture& p, double x0, double y0, double x1, double y1, double r, uint8_t color)
{
    int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0) * 2) + 1;
    for (int i = 0; i <= steps; i++) {
        double t = static_cast<double>(i) / steps;
        dot(p, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r * 0.6, r * 0.6, color);
    }
    dot(p, x0, y0, r, r, color);
    dot(p, x1, y1, r, r, color);
}

// A skeleton lying on the ground seen from above at a slant (half as tall as wide), its skull to the left or
// right and its limbs splayed by the pose; scale 1 is a body of the player's size.
Picture skeleton(double scale, bool skull_right, int pose)
{
    Picture p(REMAINS_WIDTH, REMAINS_HEIGHT, 0);
    const uint8_t shade = grey(19);
    const uint8_t body = grey(26);
    const uint8_t lit = grey(31);
    const uint8_t hollow = grey(2);
    const double cx = REMAINS_WIDTH / 2.0;
    const double cy = REMAINS_HEIGHT / 2.0 + 1;
    const double s = skull_right ? 1 : -1;
    auto X = [&](double x) { return cx + s * x * scale; };
    auto Y = [&](double y) { return cy + y * scale * 0.5; };
    const double swing = pose * 2.5;
    // Legs from the hips, thigh and shin apiece, the far ones in shade.
    bone(p, X(-8), Y(-3), X(-17), Y(-9 + swing), 1.3 * scale, shade);
    bone(p, X(-17), Y(-9 + swing), X(-26), Y(-13 + swing), 1.1 * scale, shade);
    bone(p, X(-8), Y(3), X(-18), Y(8 + swing), 1.3 * scale, body);
    bone(p, X(-18), Y(8 + swing), X(-27), Y(6 + swing), 1.1 * scale, body);
    // Arms from the shoulders.
    bone(p, X(9), Y(-6), X(2 + pose), Y(-14 - swing), 1.0 * scale, shade);
    bone(p, X(2 + pose), Y(-14 - swing), X(-6), Y(-16 - swing), 0.9 * scale, shade);
    bone(p, X(9), Y(6), X(3 - pose), Y(14), 1.0 * scale, body);
    bone(p, X(3 - pose), Y(14), X(-5 + swing), Y(18), 0.9 * scale, body);
    // The spine, the ribs curving out from it on both sides, and the hips.
    bone(p, X(-8), Y(0), X(12), Y(0), 0.8 * scale, body);
    for (int i = 0; i < 4; i++) {
        double x = 1.5 + 2.6 * i;
        double half = 7.5 - i * 0.8;
        bone(p, X(x), Y(0), X(x - 1.5), Y(-half), 0.6 * scale, shade);
        bone(p, X(x), Y(0), X(x - 1.5), Y(half), 0.6 * scale, lit);
    }
    dot(p, X(-8), Y(-2), 2.2 * scale, 2.4 * scale, shade);
    dot(p, X(-8), Y(2), 2.2 * scale, 2.4 * scale, body);
    // The skull, lit from above, its eyes dark.
    dot(p, X(17), Y(0), 4.2 * scale, 3.6 * scale, body);
    dot(p, X(16), Y(-1.5), 2.8 * scale, 2 * scale, lit);
    dot(p, X(18.5), Y(-4), 0.9 * scale + 0.3, 0.8 * scale + 0.3, hollow);
    dot(p, X(18.5), Y(4), 0.9 * scale + 0.3, 0.8 * scale + 0.3, hollow);
    p.fill_rect(static_cast<int>(X(20.5)), static_cast<int>(Y(0)), 1, 1, hollow);
    picture_rim(p, test::look_outline_color());
    return p;
}

std::vector<uint8_t> remains_frames()
{
    test::FrmSpec spec;
    spec.stored.emplace_back();
    for (int frame = 0; frame < REMAINS_FRAMES; frame++) {
        double scale = frame < 3 ? 0.6 : (frame < 6 ? 1.0 : 1.3);
        Picture p = skeleton(scale, frame % 2 == 0, frame % 4);
        test::FrameSpec spec_frame;
        spec_frame.width = p.width;
        spec_frame.height = p.height;
        spec_frame.pixels = p.pixels;
        spec.stored[0].push_back(spec_frame);
    }
    // The pile's middle, not its bottom edge, lies on the hexagon.
    for (int& y : spec.shift_y) {
        y = REMAINS_HEIGHT / 2 - 2;
    }
    return test::frm_bytes(spec);
}

} // namespace

void sample_add_remains(SampleSet& set)
{
    set.master.add("ART\\MISC\\MISC4.FRM", remains_frames());
    test::ProtoFile remains;
    remains.pid = REMAINS_PID;
    remains.message_id = 200;
    remains.fid = REMAINS_FID;
    // Lying flat on the ground, walked over, seen and shot through.
    remains.flags = 0x8 | 0x10 | 0x20000000 | 0x80000000;
    set.master.add("PROTO\\MISC\\MISC4.PRO", test::proto_bytes(remains));
    set.master.add("TEXT\\ENGLISH\\GAME\\PRO_MISC.MSG",
        test::proto_type_message_text({{100, "Exit grid"}, {101, "The way out."}, {200, "Remains"},
            {201, "Bones, picked clean and bleached by the sun."}}));
}

} // namespace drovane::sample
