// The dialogue screen's files: the back picture with the head's frame, the control and barter panels, the
// review screen, the ask-about box and their buttons, the highlights over the head, the talking head "elder"
// with its fidgets, mood changes and mouths, the pictures behind it, and the guard's conversation: the guard
// keeps the post and trades (a reply with three options, answers for the ask-about box, and a tonic to buy).
#include <algorithm>
#include <cctype>
#include <string>

#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/art_writer.h"
#include "support/dialog_sample.h"
#include "support/map_writer.h"
#include "support/message_writer.h"
#include "support/sample_world.h"
#include "support/shell_sample.h"
#include "support/world_sample.h"

namespace drovane::sample {

namespace {

const uint8_t kPanel = grey(8);
const uint8_t kWell = grey(2);
const uint8_t kEdgeLight = grey(16);
const uint8_t kEdgeDark = grey(1);
const uint8_t kLabel = cube(4, 4, 2);
const uint8_t kBack = cube(1, 1, 0);

std::vector<uint8_t> frm(const Picture& picture, int fps = 10)
{
    test::FrmSpec spec;
    spec.fps = fps;
    test::FrameSpec frame;
    frame.width = picture.width;
    frame.height = picture.height;
    frame.pixels = picture.pixels;
    spec.stored.push_back({frame});
    return test::frm_bytes(spec);
}

std::vector<uint8_t> frm_frames(const std::vector<Picture>& pictures, int fps)
{
    test::FrmSpec spec;
    spec.fps = fps;
    std::vector<test::FrameSpec> frames;
    for (const Picture& picture : pictures) {
        test::FrameSpec frame;
        frame.width = picture.width;
        frame.height = picture.height;
        frame.pixels = picture.pixels;
        frames.push_back(frame);
    }
    spec.stored.push_back(frames);
    return test::frm_bytes(spec);
}

void outline(Picture& p, int x, int y, int w, int h, uint8_t top_left, uint8_t bottom_right)
{
    p.fill_rect(x, y, w, 1, top_left);
    p.fill_rect(x, y, 1, h, top_left);
    p.fill_rect(x, y + h - 1, w, 1, bottom_right);
    p.fill_rect(x + w - 1, y, 1, h, bottom_right);
}

void well(Picture& p, int x, int y, int w, int h)
{
    p.fill_rect(x, y, w, h, kWell);
    outline(p, x - 1, y - 1, w + 2, h + 2, kEdgeDark, kEdgeLight);
}

void label(Picture& p, int x, int y, const std::string& text, int scale = 1)
{
    p.text(x, y, text, scale, kLabel);
}

Picture panel(int w, int h)
{
    Picture p(w, h, kPanel);
    outline(p, 0, 0, w, h, kEdgeLight, kEdgeDark);
    outline(p, 2, 2, w - 4, h - 4, kEdgeDark, kEdgeLight);
    return p;
}

// A round-cornered push button; pressed, it is darker and its rim turns.
Picture button(int w, int h, bool down, const std::string& text = "")
{
    Picture p(w, h, 0);
    p.fill_rect(1, 0, w - 2, h, down ? grey(5) : grey(11));
    p.fill_rect(0, 1, w, h - 2, down ? grey(5) : grey(11));
    outline(p, 1, 1, w - 2, h - 2, down ? kEdgeDark : kEdgeLight, down ? kEdgeLight : kEdgeDark);
    if (!text.empty()) {
        int tw = Picture::text_width(text, 1);
        p.text((w - tw) / 2, (h - kGlyphRows) / 2 + (down ? 1 : 0), text, 1, kLabel);
    }
    return p;
}

// A button with an arrow pointing up or down.
Picture arrow(int w, int h, bool up, bool down)
{
    Picture p = button(w, h, down);
    int cx = w / 2;
    for (int row = 0; row < 7; row++) {
        int y = up ? h / 2 - 3 + row : h / 2 + 3 - row;
        p.fill_rect(cx - row, y, 2 * row + 1, 1, kLabel);
    }
    return p;
}

// The screen behind everything: the head's frame at the top, the reply well below it.
Picture back_picture()
{
    Picture p(640, 480, kBack);
    for (int y = 0; y < 480; y += 8) {
        p.fill_rect(0, y, 640, 1, cube(1, 1, 1));
    }
    // The frame around the head area (126, 14)-(514, 214), ten pixels wide, with corner blocks.
    p.fill_rect(126, 14, 388, 200, cube(2, 1, 0));
    outline(p, 126, 14, 388, 200, kEdgeLight, kEdgeDark);
    outline(p, 135, 23, 370, 182, kEdgeDark, kEdgeLight);
    for (int x : {126, 488}) {
        for (int y : {14, 188}) {
            p.fill_rect(x + 3, y + 3, 20, 20, cube(3, 2, 0));
            outline(p, x + 3, y + 3, 20, 20, kEdgeLight, kEdgeDark);
        }
    }
    well(p, 135, 225, 379, 58);
    label(p, 20, 30, "TALKING", 2);
    return p;
}

// The control panel: the option well, the barter and ask-about buttons' places, the review button's.
Picture control_panel()
{
    Picture p = panel(640, 190);
    well(p, 127, 45, 393, 117);
    label(p, 540, 45, "BARTER");
    label(p, 540, 120, "ASK");
    label(p, 15, 144, "REVIEW");
    label(p, 130, 10, "CHOOSE A REPLY: 1-9 OR CLICK", 1);
    return p;
}

// The barter panel: both lists, both tables, the bodies, the offer and talk buttons' places.
Picture barter_panel()
{
    Picture p = panel(640, 190);
    well(p, 15, 25, 60, 100);
    well(p, 560, 25, 60, 100);
    label(p, 18, 15, "YOU");
    label(p, 563, 15, "TRADER");
    well(p, 80 + 29, 30, 64, 144);
    well(p, 80 + 388, 30, 64, 144);
    well(p, 80 + 165, 20, 64, 144);
    well(p, 80 + 250, 20, 64, 144);
    label(p, 80 + 168, 10, "OFFER");
    label(p, 80 + 253, 10, "ASKED");
    label(p, 60, 166, "OFFER");
    label(p, 545, 165, "TALK");
    return p;
}

Picture review_picture()
{
    Picture p = panel(640, 480);
    well(p, 80, 70, 360, 370);
    label(p, 90, 30, "REVIEW", 2);
    return p;
}

Picture about_box()
{
    Picture p = panel(290, 85);
    well(p, 22, 32, 244, 14);
    return p;
}

// The highlights over the head's frame: a soft band of light along its top and of shade along its bottom,
// as tall as the frame's wood so that neither covers the head. The lower a pixel's value, the more it
// blends: the band is strongest in its middle and fades out towards its edges.
Picture highlight(int w, int h)
{
    Picture p(w, h, 0);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            int d = std::min({x, y, w - 1 - x, h - 1 - y});
            p.pixels[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(std::max(200, 255 - d * 20));
        }
    }
    return p;
}

// The elder's face: 120 x 150, with eyes, brows and a mouth of the shape given (0 rest, 1-8 the mouths).
constexpr int kFaceW = 120;
constexpr int kFaceH = 150;

struct Face {
    int eyes = 0;   // 0 open, 1 closed, 2 left, 3 right
    int mouth = 0;  // lip frame
    int mood = 4;   // 1 good, 4 neutral, 7 bad
    int tilt = 0;   // head moved sideways in pixels
};

Picture face(const Face& f)
{
    Picture p(kFaceW, kFaceH, 0);
    const uint8_t skin = cube(4, 3, 2);
    const uint8_t hair = cube(4, 4, 4);
    const uint8_t dark = cube(1, 0, 0);
    int ox = f.tilt;
    // Shoulders and neck, then the head.
    p.fill_rect(10, 125, 100, 25, cube(1, 2, 3));
    p.fill_rect(48 + ox / 2, 105, 24, 22, skin);
    p.fill_rect(25 + ox, 20, 70, 90, skin);
    p.fill_rect(30 + ox, 12, 60, 10, skin);
    p.fill_rect(22 + ox, 8, 76, 14, hair);
    p.fill_rect(20 + ox, 20, 6, 40, hair);
    p.fill_rect(94 + ox, 20, 6, 40, hair);
    p.fill_rect(35 + ox, 95, 50, 15, hair);  // beard
    // Brows by mood.
    int brow = f.mood == 7 ? 2 : f.mood == 1 ? -2 : 0;
    p.fill_rect(35 + ox, 38 + brow, 18, 3, hair);
    p.fill_rect(67 + ox, 38 - brow, 18, 3, hair);
    // Eyes.
    for (int ex : {38, 70}) {
        if (f.eyes == 1) {
            p.fill_rect(ex + ox, 48, 12, 2, dark);
        } else {
            p.fill_rect(ex + ox, 45, 12, 7, cube(5, 5, 5));
            int px = f.eyes == 2 ? 0 : f.eyes == 3 ? 8 : 4;
            p.fill_rect(ex + ox + px, 46, 4, 5, dark);
        }
    }
    p.fill_rect(58 + ox, 55, 5, 18, cube(3, 2, 1));  // nose
    // The mouth: width and opening by lip frame, corners by mood.
    static const int kOpen[9] = {1, 3, 6, 4, 8, 2, 5, 7, 3};
    static const int kWide[9] = {20, 16, 18, 24, 14, 26, 12, 20, 22};
    int m = std::clamp(f.mouth, 0, 8);
    int mw = kWide[m];
    int mh = kOpen[m];
    int mx = 60 + ox - mw / 2;
    p.fill_rect(mx, 82, mw, mh, dark);
    if (f.mood == 1) {
        p.fill_rect(mx - 3, 80, 3, 2, dark);
        p.fill_rect(mx + mw, 80, 3, 2, dark);
    } else if (f.mood == 7) {
        p.fill_rect(mx - 3, 82 + mh, 3, 2, dark);
        p.fill_rect(mx + mw, 82 + mh, 3, 2, dark);
    }
    return p;
}

std::vector<Picture> fidget(int mood, int variant)
{
    std::vector<Picture> frames;
    int eyes[4][6] = {{0, 1, 0, 0, 1, 0}, {0, 2, 2, 0, 3, 3}, {0, 0, 1, 1, 0, 0}, {0, 3, 0, 2, 0, 1}};
    for (int i = 0; i < 6; i++) {
        Face f;
        f.mood = mood;
        f.eyes = eyes[variant % 4][i];
        f.tilt = variant == 2 ? (i < 3 ? i : 5 - i) * 2 : 0;
        frames.push_back(face(f));
    }
    return frames;
}

std::vector<Picture> transition(int from, int to)
{
    std::vector<Picture> frames;
    for (int i = 0; i < 4; i++) {
        Face f;
        f.mood = i < 2 ? from : to;
        f.eyes = i == 1 ? 1 : 0;
        f.mouth = i == 2 ? 3 : 0;
        frames.push_back(face(f));
    }
    return frames;
}

std::vector<Picture> mouths(int mood)
{
    std::vector<Picture> frames;
    for (int m = 0; m < 9; m++) {
        Face f;
        f.mood = mood;
        f.mouth = m;
        frames.push_back(face(f));
    }
    return frames;
}

// What the head is seen against: sky, a far ridge and the post's wall.
Picture background(int variant)
{
    Picture p(388, 200, cube(2, 3, 5));
    p.fill_rect(0, 120, 388, 80, cube(2, 2, 1));
    for (int x = 0; x < 388; x += 4) {
        int h = 10 + (x * 7 % 23);
        p.fill_rect(x, 120 - h, 4, h, cube(1, 2, 1));
    }
    p.fill_rect(0, 150, 388, 6, variant == 2 ? cube(3, 2, 1) : cube(2, 1, 1));
    return p;
}

std::string member(std::string name)
{
    std::replace(name.begin(), name.end(), '/', '\\');
    std::transform(name.begin(), name.end(), name.begin(),
        [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

} // namespace

void sample_add_dialog(SampleSet& set)
{
    auto picture = [&](int index, const std::vector<uint8_t>& bytes) {
        set.master.add(member(test::interface_art_path(index)), bytes, test::MemberForm::Lzss);
    };
    picture(103, frm(back_picture()));
    picture(99, frm(control_panel()));
    picture(111, frm(barter_panel()));
    picture(102, frm(review_picture()));
    picture(238, frm(about_box()));
    picture(96, frm(button(14, 14, false)));
    picture(95, frm(button(14, 14, true)));
    picture(97, frm(button(51, 29, false, "REVIEW")));
    picture(98, frm(button(51, 29, true, "REVIEW")));
    picture(89, frm(arrow(35, 35, true, false)));
    picture(90, frm(arrow(35, 35, true, true)));
    picture(87, frm(arrow(35, 37, false, false)));
    picture(88, frm(arrow(35, 37, false, true)));
    picture(91, frm(button(82, 46, false, "DONE")));
    picture(92, frm(button(82, 46, true, "DONE")));
    picture(100, frm(arrow(23, 24, true, false)));
    picture(101, frm(arrow(23, 24, true, true)));
    picture(93, frm(arrow(24, 25, false, false)));
    picture(94, frm(arrow(24, 25, false, true)));
    picture(115, frm(highlight(80, 9)));
    picture(116, frm(highlight(120, 8)));

    // The elder: two good, three neutral and one bad fidget (the heads list's counts), the six mood changes,
    // the two reactions and a mouth for every lip frame of each mood.
    const std::string heads = "art\\heads\\";
    set.master.add(member(heads + "eldergf1.frm"), frm_frames(fidget(1, 0), 8));
    set.master.add(member(heads + "eldergf2.frm"), frm_frames(fidget(1, 1), 8));
    set.master.add(member(heads + "eldernf1.frm"), frm_frames(fidget(4, 0), 8));
    set.master.add(member(heads + "eldernf2.frm"), frm_frames(fidget(4, 1), 8));
    set.master.add(member(heads + "eldernf3.frm"), frm_frames(fidget(4, 2), 8));
    set.master.add(member(heads + "elderbf1.frm"), frm_frames(fidget(7, 3), 8));
    set.master.add(member(heads + "eldergv.frm"), frm_frames(transition(1, 1), 10));
    set.master.add(member(heads + "eldergn.frm"), frm_frames(transition(1, 4), 10));
    set.master.add(member(heads + "elderng.frm"), frm_frames(transition(4, 1), 10));
    set.master.add(member(heads + "eldernb.frm"), frm_frames(transition(4, 7), 10));
    set.master.add(member(heads + "elderbn.frm"), frm_frames(transition(7, 4), 10));
    set.master.add(member(heads + "elderbv.frm"), frm_frames(transition(7, 7), 10));
    set.master.add(member(heads + "eldergp.frm"), frm_frames(mouths(1), 10));
    set.master.add(member(heads + "eldernp.frm"), frm_frames(mouths(4), 10));
    set.master.add(member(heads + "elderbp.frm"), frm_frames(mouths(7), 10));

    set.master.add(member("art/backgrnd/backgrnd.lst"), test::art_list_text({"back.frm", "back1.frm", "post.frm"}));
    set.master.add(member("art/backgrnd/back1.frm"), frm(background(1)));
    set.master.add(member("art/backgrnd/post.frm"), frm(background(2)));

    for (const test::WorldFile& file : test::dialog_sample_files()) {
        set.master.add(member(file.path), file.bytes);
    }
}

} // namespace drovane::sample
