// The game shell's files: the pictures of the main menu, the character selection, the help and death
// screens, "misc.msg", "script.msg", the global variable file, three ready-made characters with their
// stories, and the start map of a new game.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/art_writer.h"
#include "support/shell_sample.h"

namespace drovane::sample {

namespace {

void ellipse(Picture& p, int cx, int cy, int rx, int ry, uint8_t color)
{
    for (int y = -ry; y <= ry; y++) {
        for (int x = -rx; x <= rx; x++) {
            if (x * x * ry * ry + y * y * rx * rx <= rx * rx * ry * ry) {
                p.fill_rect(cx + x, cy + y, 1, 1, color);
            }
        }
    }
}

void frame_box(Picture& p, int x, int y, int w, int h, int thickness, uint8_t color)
{
    p.fill_rect(x, y, w, thickness, color);
    p.fill_rect(x, y + h - thickness, w, thickness, color);
    p.fill_rect(x, y, thickness, h, color);
    p.fill_rect(x + w - thickness, y, thickness, h, color);
}

// A dark stone backdrop: grey bands with a lighter frame.
Picture backdrop()
{
    Picture p(640, 480, grey(3));
    for (int y = 0; y < 480; y++) {
        p.fill_rect(0, y, 640, 1, grey(2 + (y / 40) % 3));
    }
    frame_box(p, 4, 4, 632, 472, 3, grey(14));
    return p;
}

Picture menu_background()
{
    Picture p = backdrop();
    p.text(40, 60, "DROVANE", 10, cube(5, 3, 0));
    p.text(44, 160, "A SAMPLE WORLD", 3, grey(24));
    // The plate behind the five buttons and their labels.
    p.fill_rect(410, 32, 220, 230, grey(6));
    frame_box(p, 410, 32, 220, 230, 2, cube(3, 2, 0));
    return p;
}

// A round button on a size x size square, or on a taller picture of the given height.
Picture round_button(int size, uint8_t face, uint8_t rim, int height = 0)
{
    Picture p(size, height > size ? height : size, 0);
    ellipse(p, size / 2, size / 2, size / 2 - 1, size / 2 - 1, rim);
    ellipse(p, size / 2, size / 2, size / 2 - 3, size / 2 - 3, face);
    return p;
}

Picture arrow(bool left, uint8_t color)
{
    Picture p(20, 18, 0);
    for (int column = 0; column < 14; column++) {
        int half = left ? column / 2 : (13 - column) / 2;
        p.fill_rect(3 + column, 9 - half, 1, 2 * half + 1, color);
    }
    return p;
}

Picture select_background()
{
    Picture p = backdrop();
    p.fill_rect(40, 30, 560, 300, grey(1));
    frame_box(p, 38, 28, 564, 304, 2, cube(0, 3, 1));
    p.text(100, 326, "TAKE", 2, grey(26));
    p.text(454, 323, "MODIFY", 2, grey(26));
    p.text(99, 428, "CREATE", 2, grey(26));
    p.text(480, 428, "BACK", 2, grey(26));
    p.text(220, 380, "CHOOSE YOUR CHARACTER", 2, cube(4, 3, 0));
    return p;
}

Picture face(uint8_t skin, uint8_t hair)
{
    Picture p(100, 120, 0);
    ellipse(p, 50, 112, 45, 22, cube(1, 2, 3));  // shoulders
    ellipse(p, 50, 55, 32, 42, skin);
    ellipse(p, 50, 22, 32, 16, hair);
    ellipse(p, 38, 52, 5, 4, grey(31));
    ellipse(p, 62, 52, 5, 4, grey(31));
    ellipse(p, 38, 52, 2, 2, grey(0));
    ellipse(p, 62, 52, 2, 2, grey(0));
    p.fill_rect(40, 78, 20, 3, cube(3, 1, 1));
    return p;
}

Picture help_screen()
{
    Picture p = backdrop();
    p.text(40, 40, "KEYS", 6, cube(5, 4, 1));
    // Every key of the map, in two columns.
    const char* const left[] = {
        "I       INVENTORY", "C       CHARACTER", "S       SKILLS", "1 TO 8  USE A SKILL", "P       WRIST COMPUTER",
        "Z       REST", "TAB     AUTOMAP", "O ESC   OPTIONS", "CTRL-S  SAVE (F4)", "CTRL-L  LOAD (F5)",
        "F6 F7   QUICK SAVE, LOAD", "F1      THIS HELP",
    };
    const char* const right[] = {
        "A       START COMBAT", "SPACE   END TURN", "ENTER   END COMBAT", "B       SWAP HANDS", "N       NEXT ACTION",
        "M       POINTER MODE", ", .     TURN", "ARROWS  SCROLL", "HOME    CENTRE", "/       DATE AND TIME",
        "+ -     BRIGHTNESS", "F2 F3   VOLUME", "CTRL-P  PAUSE", "F12     SCREENSHOT", "CTRL-Q  QUIT",
    };
    int y = 100;
    for (const char* line : left) {
        p.text(30, y, line, 2, grey(28));
        y += 24;
    }
    y = 100;
    for (const char* line : right) {
        p.text(340, y, line, 2, grey(28));
        y += 24;
    }
    return p;
}

Picture death_screen()
{
    Picture p(640, 480, cube(1, 0, 0));
    p.text(120, 200, "YOU HAVE DIED", 6, cube(5, 1, 0));
    return p;
}

// A bar button: a raised (or, pressed, sunken) face with its label in the middle, one line or two
// (split at a line break).
Picture bar_button(int w, int h, const char* label, int scale, bool pressed)
{
    Picture p(w, h, pressed ? grey(9) : grey(13));
    p.fill_rect(0, 0, w, 1, pressed ? grey(4) : grey(22));
    p.fill_rect(0, 0, 1, h, pressed ? grey(4) : grey(22));
    p.fill_rect(0, h - 1, w, 1, pressed ? grey(22) : grey(4));
    p.fill_rect(w - 1, 0, 1, h, pressed ? grey(22) : grey(4));
    int shift = pressed ? 1 : 0;
    std::vector<std::string> lines;
    std::string text = label;
    for (size_t start = 0;;) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    const int line_height = 5 * scale;
    const int gap = 2 * scale;
    const int total = static_cast<int>(lines.size()) * (line_height + gap) - gap;
    int y = (h - total) / 2 + shift;
    for (const std::string& line_text : lines) {
        p.text((w - Picture::text_width(line_text, scale)) / 2 + shift, y, line_text, scale,
               pressed ? cube(4, 3, 0) : cube(5, 5, 2));
        y += line_height + gap;
    }
    return p;
}

// A word over the item button (the screen darkens it on the pressed image): no background, so the
// button shows through.
Picture item_button_word(const char* word)
{
    Picture p(Picture::text_width(word, 2) + 2, 12, 0);
    p.text(1, 1, word, 2, cube(5, 5, 2));
    return p;
}

// The aim mark beside an aimed attack: a small crosshair.
Picture aim_mark()
{
    Picture p(12, 12, 0);
    p.fill_rect(5, 0, 2, 12, cube(5, 1, 0));
    p.fill_rect(0, 5, 12, 2, cube(5, 1, 0));
    return p;
}

// The action-point digits, 0 to 9 in cells ten pixels wide.
Picture item_button_digits()
{
    Picture p(100, 12, 0);
    for (int d = 0; d < 10; d++) {
        p.text(10 * d + 2, 1, std::string(1, static_cast<char>('0' + d)), 2, cube(5, 5, 2));
    }
    return p;
}

void line(Picture& p, int x0, int y0, int x1, int y1, int thickness, uint8_t color)
{
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; i++) {
        int x = x0 + (steps == 0 ? 0 : (x1 - x0) * i / steps);
        int y = y0 + (steps == 0 ? 0 : (y1 - y0) * i / steps);
        p.fill_rect(x, y, thickness, thickness, color);
    }
}

// An action icon of the world cursor's menus: a framed 24 x 24 tile with a picture of the action; the
// highlighted one is lit.
Picture action_icon(int action, bool lit)
{
    const int n = 24;
    Picture p(n, n, lit ? grey(16) : grey(6));
    frame_box(p, 0, 0, n, n, 1, lit ? cube(5, 5, 2) : grey(2));
    uint8_t ink = lit ? grey(31) : grey(26);
    switch (action) {
    case 0:  // cancel: a red cross
        line(p, 5, 5, 17, 17, 2, cube(5, 0, 0));
        line(p, 17, 5, 5, 17, 2, cube(5, 0, 0));
        break;
    case 1:  // drop: an arrow down onto the ground
        p.fill_rect(11, 3, 3, 10, ink);
        line(p, 6, 10, 12, 16, 2, ink);
        line(p, 18, 10, 12, 16, 2, ink);
        p.fill_rect(4, 19, 17, 2, cube(3, 2, 0));
        break;
    case 2:  // use an item on: a box and an arrow into it
        frame_box(p, 12, 10, 9, 9, 1, cube(4, 3, 1));
        line(p, 3, 7, 10, 14, 1, ink);
        p.fill_rect(8, 14, 3, 1, ink);
        p.fill_rect(10, 11, 1, 4, ink);
        break;
    case 3:  // look: an eye
        ellipse(p, 12, 12, 9, 5, ink);
        ellipse(p, 12, 12, 3, 3, cube(0, 2, 4));
        ellipse(p, 12, 12, 1, 1, grey(0));
        break;
    case 4:  // rotate: a ring with an arrow head
        ellipse(p, 12, 12, 8, 8, cube(0, 4, 2));
        ellipse(p, 12, 12, 5, 5, lit ? grey(16) : grey(6));
        p.fill_rect(14, 3, 7, 7, lit ? grey(16) : grey(6));
        p.fill_rect(12, 2, 2, 7, cube(0, 4, 2));
        line(p, 13, 2, 17, 5, 1, cube(0, 4, 2));
        line(p, 13, 8, 17, 5, 1, cube(0, 4, 2));
        break;
    case 5:  // talk: a speech bubble
        ellipse(p, 12, 10, 9, 6, ink);
        line(p, 7, 14, 4, 20, 2, ink);
        for (int x : {8, 12, 16}) {
            p.fill_rect(x - 1, 9, 2, 2, grey(2));
        }
        break;
    case 6:  // use or pick up: an open hand
        p.fill_rect(7, 11, 11, 9, cube(5, 4, 2));
        for (int finger = 0; finger < 4; finger++) {
            p.fill_rect(7 + finger * 3, 4 + (finger == 0 || finger == 3 ? 2 : 0), 2, 8, cube(5, 4, 2));
        }
        line(p, 18, 13, 21, 9, 2, cube(5, 4, 2));
        break;
    case 7:  // unload: rounds falling out of a magazine
        frame_box(p, 4, 4, 8, 14, 1, ink);
        for (int round = 0; round < 3; round++) {
            p.fill_rect(15 + round * 2, 6 + round * 5, 3, 4, cube(5, 4, 1));
        }
        break;
    case 8:  // use a skill: a star
        line(p, 12, 3, 12, 20, 2, cube(5, 5, 0));
        line(p, 3, 11, 20, 11, 2, cube(5, 5, 0));
        line(p, 6, 5, 18, 17, 1, cube(5, 5, 0));
        line(p, 18, 5, 6, 17, 1, cube(5, 5, 0));
        break;
    default:  // no action of its own
        p.text(10, 7, "?", 2, ink);
        break;
    }
    return p;
}

// A box panel: stone with a raised rim, the text area a shade darker.
Picture box_panel(int width, int height, int button_row)
{
    Picture p(width, height, grey(8));
    frame_box(p, 0, 0, width, height, 2, grey(18));
    frame_box(p, 2, 2, width - 4, height - 4, 1, grey(4));
    p.fill_rect(12, 12, width - 24, button_row - 18, grey(5));
    frame_box(p, 12, 12, width - 24, button_row - 18, 1, cube(3, 2, 0));
    return p;
}

// The recess a button and its label sit in.
Picture plate()
{
    Picture p(test::SHELL_PLATE_WIDTH, test::SHELL_PLATE_HEIGHT, grey(3));
    frame_box(p, 0, 0, test::SHELL_PLATE_WIDTH, test::SHELL_PLATE_HEIGHT, 1, grey(12));
    return p;
}

// A picker: the list area (55, 49, 190 x 124) dark, the arrows' slot at (36, 44), the name field of the save
// picker at (55, 188).
Picture picker(int height, bool save)
{
    Picture p(test::SHELL_PICKER_WIDTH, height, grey(8));
    frame_box(p, 0, 0, test::SHELL_PICKER_WIDTH, height, 2, grey(18));
    p.fill_rect(53, 47, 194, 136, grey(2));
    frame_box(p, 52, 46, 196, 138, 1, cube(3, 2, 0));
    p.fill_rect(34, 42, 20, 2 * test::SHELL_ARROW_HEIGHT + 4, grey(4));
    if (save) {
        p.fill_rect(55, 188, 190, 14, grey(2));
        frame_box(p, 54, 187, 192, 16, 1, cube(3, 2, 0));
    }
    return p;
}

// An arrow pointing up or down on a 16 x 20 button.
Picture scroll_arrow(bool up, uint8_t color)
{
    Picture p(test::SHELL_ARROW_WIDTH, test::SHELL_ARROW_HEIGHT, grey(6));
    frame_box(p, 0, 0, test::SHELL_ARROW_WIDTH, test::SHELL_ARROW_HEIGHT, 1, grey(14));
    for (int row = 0; row < 7; row++) {
        int y = up ? 6 + row : 13 - row;
        p.fill_rect(8 - row, y, 2 * row, 1, color);
    }
    return p;
}

// The options menu's panel, with room for five buttons of 150 x 30 from (13, 17).
Picture options_panel()
{
    Picture p(test::SHELL_OPTIONS_WIDTH, test::SHELL_OPTIONS_HEIGHT, grey(8));
    frame_box(p, 0, 0, test::SHELL_OPTIONS_WIDTH, test::SHELL_OPTIONS_HEIGHT, 2, grey(18));
    frame_box(p, 2, 2, test::SHELL_OPTIONS_WIDTH - 4, test::SHELL_OPTIONS_HEIGHT - 4, 1, cube(3, 2, 0));
    return p;
}

// A wide menu button: a raised plate, or sunk when pressed.
Picture wide_button(bool pressed)
{
    int w = test::SHELL_OPTIONS_BUTTON_WIDTH;
    int h = test::SHELL_OPTIONS_BUTTON_HEIGHT;
    Picture p(w, h, pressed ? grey(4) : grey(11));
    p.fill_rect(0, 0, w, 2, pressed ? grey(1) : grey(20));
    p.fill_rect(0, 0, 2, h, pressed ? grey(1) : grey(20));
    p.fill_rect(0, h - 2, w, 2, pressed ? grey(14) : grey(2));
    p.fill_rect(w - 2, 0, 2, h, pressed ? grey(14) : grey(2));
    return p;
}

Picture pause_panel()
{
    Picture p(test::SHELL_PAUSE_WIDTH, test::SHELL_PAUSE_HEIGHT, grey(8));
    frame_box(p, 0, 0, test::SHELL_PAUSE_WIDTH, test::SHELL_PAUSE_HEIGHT, 2, grey(18));
    return p;
}

// The preferences screen: a column of knobs, one of switches and one of sliders, each setting on a dark
// plate, and the three buttons along the bottom.
Picture preferences_background()
{
    Picture p = backdrop();
    const int knob_tops[5] = {66, 143, 222, 304, 382};
    for (int top : knob_tops) {
        p.fill_rect(23, top - 20, 160, 74, grey(1));
        frame_box(p, 22, top - 21, 162, 76, 1, cube(3, 2, 0));
    }
    const int switch_tops[6] = {66, 133, 200, 264, 331, 397};
    for (int top : switch_tops) {
        p.fill_rect(196, top - 19, 168, 53, grey(1));
        frame_box(p, 195, top - 20, 170, 55, 1, cube(3, 2, 0));
    }
    const int tracks[8] = {50, 125, 196, 247, 298, 349, 400, 451};
    for (int row : tracks) {
        p.fill_rect(382, row - 32, 246, 46, grey(1));
        // The track the knob slides along.
        p.fill_rect(384, row + 5, 240, 2, grey(16));
    }
    p.fill_rect(18, 444, 350, 28, grey(1));
    return p;
}

// A round knob with its pointer at one of four positions (left, up, right, down-right).
Picture knob(int position)
{
    Picture p(test::SHELL_KNOB_SIZE, 47, 0);
    ellipse(p, 23, 21, 18, 18, grey(22));
    ellipse(p, 23, 21, 15, 15, grey(12));
    const int dx[4] = {-1, 0, 1, 1};
    const int dy[4] = {0, -1, 0, 1};
    for (int i = 2; i < 14; i++) {
        p.fill_rect(23 + dx[position] * i - 1, 21 + dy[position] * i - 1, 3, 3, cube(5, 4, 1));
    }
    return p;
}

// A two-way lever: thrown left (0) or right (1).
Picture lever(int value)
{
    Picture p(test::SHELL_SWITCH_WIDTH, 25, 0);
    ellipse(p, 11, 12, 10, 10, grey(18));
    ellipse(p, 11, 12, 7, 7, grey(8));
    p.fill_rect(value == 0 ? 3 : 11, 10, 8, 5, cube(5, 4, 1));
    return p;
}

Picture slider_knob(bool dragging)
{
    Picture p(test::SHELL_SLIDER_WIDTH, 12, dragging ? cube(5, 4, 1) : cube(4, 2, 0));
    frame_box(p, 0, 0, test::SHELL_SLIDER_WIDTH, 12, 1, grey(2));
    return p;
}

Picture check_box(bool on)
{
    Picture p(test::SHELL_CHECK_SIZE, test::SHELL_CHECK_SIZE, grey(2));
    frame_box(p, 0, 0, test::SHELL_CHECK_SIZE, test::SHELL_CHECK_SIZE, 2, grey(18));
    if (on) {
        p.fill_rect(4, 4, 8, 8, cube(5, 4, 1));
    }
    return p;
}

// What covers the fifth knob when its setting is not offered.
Picture knob_cover()
{
    Picture p(190, 85, grey(3));
    for (int y = 0; y < 85; y++) {
        p.fill_rect(0, y, 190, 1, grey(2 + (356 + y) / 40 % 3));
    }
    return p;
}

// A burst growing from a spark to a ball of fire over four frames.
Picture explosion(int frame)
{
    int size = test::SHELL_EXPLOSION_SIZE;
    Picture p(size, size, 0);
    int r = 5 + frame * 5;
    ellipse(p, size / 2, size / 2, r, r, frame % 2 ? cube(5, 1, 0) : cube(4, 2, 0));
    ellipse(p, size / 2, size / 2, r / 2, r / 2, cube(5, 5, 2));
    return p;
}

std::vector<uint8_t> frames_of_pictures(const std::vector<Picture>& pictures)
{
    test::FrmSpec spec;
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

} // namespace

void sample_add_shell(SampleSet& set)
{
    auto member = [](std::string name) {
        for (char& c : name) {
            c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return name;
    };
    for (const test::WorldFile& file : test::shell_sample_files()) {
        // The plain frames of the tests give way to the drawn pictures below.
        // The world layer brings "script.msg" with the sample map's scripts.
        if (file.path.rfind("art/intrface/", 0) == 0 || file.path == "text/english/game/script.msg") {
            continue;
        }
        std::string name = file.path;
        for (char& c : name) {
            c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        set.master.add(name, file.bytes);
    }
    auto picture = [&](int index, const Picture& p) {
        set.master.add(member(test::interface_art_path(index)), picture_frame(p), test::MemberForm::Lzss);
    };
    picture(140, menu_background());
    picture(299, round_button(26, cube(4, 2, 0), cube(2, 1, 0)));
    picture(300, round_button(26, cube(2, 1, 0), cube(1, 0, 0)));
    picture(174, select_background());
    picture(122, arrow(true, cube(4, 4, 1)));
    picture(123, arrow(true, cube(2, 2, 0)));
    picture(124, arrow(false, cube(4, 4, 1)));
    picture(125, arrow(false, cube(2, 2, 0)));
    // The small red buttons are 15 x 16, as the screens that use them read them.
    picture(8, round_button(15, cube(4, 2, 0), cube(2, 1, 0), 16));
    picture(9, round_button(15, cube(2, 1, 0), cube(1, 0, 0), 16));
    // No colour of a face is one the palette cycle turns (red 5 with green 2 and up), or it would flicker.
    picture(201, face(cube(4, 3, 3), cube(2, 1, 0)));
    picture(202, face(cube(4, 3, 2), cube(4, 4, 0)));
    picture(203, face(cube(3, 2, 1), grey(4)));
    // The interface bar's buttons, each with its own label (the skill panel and hand swap buttons share
    // their art), and the action icons of the world cursor.
    struct Labelled {
        int up;
        int down;
        int width;
        int height;
        const char* label;
        int scale;
    };
    const Labelled bar[] = {
        {47, 46, 32, 21, "INV", 2}, {18, 17, 34, 34, "OPT", 2}, {13, 10, 41, 19, "MAP", 2},
        {59, 58, 41, 19, "PIP", 2}, {57, 56, 41, 19, "CHA", 2}, {105, 106, 38, 22, "END\nTURN", 1},
        {107, 108, 38, 22, "END\nCOMBAT", 1},
    };
    for (const Labelled& b : bar) {
        picture(b.up, bar_button(b.width, b.height, b.label, b.scale, false));
        picture(b.down, bar_button(b.width, b.height, b.label, b.scale, true));
    }
    // The item button's overlays: the attack of the hand in words, the aim mark, the action-point label
    // and digits, reload, use and use on.
    const std::pair<int, const char*> attacks[] = {
        {287, "PUNCH"}, {117, "THROW"}, {45, "THRUST"}, {44, "SWING"}, {43, "SINGLE"}, {40, "BURST"},
    };
    for (const auto& [art, word] : attacks) {
        picture(art, item_button_word(word));
    }
    picture(291, item_button_word("RELOAD"));
    picture(292, item_button_word("USE"));
    picture(294, item_button_word("USE ON"));
    picture(288, aim_mark());
    picture(289, item_button_word("AP"));
    picture(290, item_button_digits());
    for (int pressed = 0; pressed < 2; pressed++) {
        Picture knob(22, 21, 0);
        ellipse(knob, 11, 10, 10, 9, pressed ? cube(1, 0, 0) : cube(2, 1, 0));
        ellipse(knob, 11, 10, 8, 7, pressed ? cube(2, 1, 0) : cube(4, 3, 0));
        picture(6 + pressed, knob);
    }
    const int action_icons[9] = {253, 255, 257, 259, 261, 263, 265, 302, 304};
    for (int action = 0; action < 9; action++) {
        picture(action_icons[action], action_icon(action, false));
        picture(action_icons[action] - 1, action_icon(action, true));
    }
    picture(218, box_panel(test::SHELL_SMALL_BOX_WIDTH, test::SHELL_SMALL_BOX_HEIGHT, 81));
    picture(217, box_panel(test::SHELL_LARGE_BOX_WIDTH, test::SHELL_LARGE_BOX_HEIGHT, 98));
    picture(209, plate());
    picture(224, picker(test::SHELL_LIST_PICKER_HEIGHT, false));
    picture(225, picker(test::SHELL_SAVE_PICKER_HEIGHT, true));
    picture(181, scroll_arrow(true, cube(5, 4, 1)));
    picture(182, scroll_arrow(true, cube(3, 2, 0)));
    picture(199, scroll_arrow(false, cube(5, 4, 1)));
    picture(200, scroll_arrow(false, cube(3, 2, 0)));
    picture(220, options_panel());
    picture(221, wide_button(false));
    picture(222, wide_button(true));
    picture(208, pause_panel());
    picture(240, preferences_background());
    picture(241, slider_knob(false));
    picture(247, slider_knob(true));
    picture(244, check_box(true));
    picture(245, check_box(false));
    picture(246, knob_cover());
    set.master.add(member(test::interface_art_path(242)), frames_of_pictures({knob(0), knob(1), knob(2), knob(3)}),
                   test::MemberForm::Lzss);
    set.master.add(member(test::interface_art_path(243)), frames_of_pictures({lever(0), lever(1)}),
                   test::MemberForm::Lzss);
    set.master.add(member(test::interface_art_path(39)),
                   frames_of_pictures({explosion(0), explosion(1), explosion(2), explosion(3)}), test::MemberForm::Lzss);
    // The menu's demo only in the sample set: the tests of the menu's idle flow count on having none.
    set.master.add("SELFRUN\\DEMO1.SDF", test::shell_demo_description());
    set.master.add("SELFRUN\\DEMO1.VCR", test::shell_demo_recording());
    picture(297, help_screen());
    picture(309, death_screen());
}

} // namespace drovane::sample
