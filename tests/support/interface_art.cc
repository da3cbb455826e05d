// The interface art of the game screen, drawn in code.
#include "support/interface_art.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "support/art_writer.h"
#include "support/message_writer.h"

namespace drovane::test {

namespace {

// The colour cube of the test palette (levels 0 to 5).
uint8_t cube(int r, int g, int b)
{
    // Levels 0, 0, 0 give index 37 and 5, 5, 5 give 37 + 180 + 30 + 5 = 252, so the cube fits a
    // byte. A level above 5 would run into the next row of the cube.
    return static_cast<uint8_t>(37 + 36 * r + 6 * g + b);
}

// An image of one palette index per pixel, row after row from the top. pixels holds width * height
// entries, which set relies on when it works out an index.
struct Picture {
    int width;
    int height;
    std::vector<uint8_t> pixels;
    Picture(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    // Points outside the picture are ignored. fill and frame draw through here, so shapes may hang
    // over an edge, as the label boxes of a cut-out do.
    void set(int x, int y, uint8_t c)
    {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            pixels[static_cast<size_t>(y) * width + x] = c;
        }
    }
    void fill(int x, int y, int w, int h, uint8_t c)
    {
        // A width or height of 0 or less draws nothing.
        for (int j = y; j < y + h; j++) {
            for (int i = x; i < x + w; i++) {
                set(i, j, c);
            }
        }
    }
    // The lines lie inside the w by h area, and what they enclose is left as it was.
    void frame(int x, int y, int w, int h, uint8_t c)
    {
        fill(x, y, w, 1, c);
        fill(x, y + h - 1, w, 1, c);
        fill(x, y, 1, h, c);
        fill(x + w - 1, y, 1, h, c);
    }
};

std::vector<uint8_t> frm_of(const Picture& picture, int shift_x = 0, int shift_y = 0)
{
    FrmSpec spec;
    FrameSpec frame;
    frame.width = picture.width;
    frame.height = picture.height;
    frame.pixels = picture.pixels;
    // One stored direction with one frame; the same shift goes into each of the six direction
    // slots below.
    spec.stored = {{frame}};
    for (int d = 0; d < 6; d++) {
        spec.shift_x[d] = shift_x;
        spec.shift_y[d] = shift_y;
    }
    return frm_bytes(spec);
}

// A pointer shape: the frame's own offsets put the pointer's hot spot, (width / 2 - x, height - y - 1), at
// (hot_x, hot_y) of the picture.
std::vector<uint8_t> pointer_of(const Picture& picture, int hot_x, int hot_y)
{
    FrmSpec spec;
    FrameSpec frame;
    frame.width = picture.width;
    frame.height = picture.height;
    // The formula above solved for the offsets. A 10 x 10 box with its hot spot at (5, 5) gets x =
    // 5 - 5 = 0 and y = 10 - 1 - 5 = 4, which lead back to 5 - 0 = 5 and 10 - 4 - 1 = 5.
    frame.x = picture.width / 2 - hot_x;
    frame.y = picture.height - 1 - hot_y;
    frame.pixels = picture.pixels;
    spec.stored = {{frame}};
    return frm_bytes(spec);
}

std::vector<uint8_t> frm_frames(const std::vector<Picture>& pictures, int fps)
{
    FrmSpec spec;
    spec.fps = fps;
    // All pictures become frames of one direction, played in the order given. Each frame takes its
    // own picture's size, so the sizes may differ.
    std::vector<FrameSpec> frames;
    for (const Picture& picture : pictures) {
        FrameSpec frame;
        frame.width = picture.width;
        frame.height = picture.height;
        frame.pixels = picture.pixels;
        frames.push_back(frame);
    }
    spec.stored = {frames};
    return frm_bytes(spec);
}

// A raised (released) or sunken (pressed) button face.
Picture button(int w, int h, bool pressed, uint8_t face)
{
    Picture p(w, h, face);
    // Pressing swaps the two edge colours. The bottom and right edges are drawn last, so the top
    // right and bottom left corners take their colour.
    p.fill(0, 0, w, 1, pressed ? 8 : 30);
    p.fill(0, 0, 1, h, pressed ? 8 : 30);
    p.fill(0, h - 1, w, 1, pressed ? 30 : 8);
    p.fill(w - 1, 0, 1, h, pressed ? 30 : 8);
    return p;
}

// Seven segments: a top, b upper right, c lower right, d bottom, e lower left, f upper left, g middle.
const char* const segments[10] = {"abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg",
                                  "abcdfg"};

// Tells whether a pixel of a 9 x 17 digit cell is inked. The ink stays within columns 1 to 7 and
// rows 1 to 15, so neighbouring digits never touch. Segments overlap where they meet: for a 1, b
// and c both cover row 8 and make one stroke from row 2 to row 14.
bool segment_ink(const char* on, int x, int y)
{
    for (const char* s = on; *s != '\0'; s++) {
        switch (*s) {
        case 'a':
            if (y >= 1 && y <= 2 && x >= 2 && x <= 6) return true;
            break;
        case 'b':
            if (x >= 6 && x <= 7 && y >= 2 && y <= 8) return true;
            break;
        case 'c':
            if (x >= 6 && x <= 7 && y >= 8 && y <= 14) return true;
            break;
        case 'd':
            if (y >= 14 && y <= 15 && x >= 2 && x <= 6) return true;
            break;
        case 'e':
            if (x >= 1 && x <= 2 && y >= 8 && y <= 14) return true;
            break;
        case 'f':
            if (x >= 1 && x <= 2 && y >= 2 && y <= 8) return true;
            break;
        case 'g':
            if (y >= 7 && y <= 8 && x >= 2 && x <= 6) return true;
            break;
        default:
            break;
        }
    }
    return false;
}

Picture numbers()
{
    Picture p(360, 17, BAR_DIGIT_BACKGROUND);
    // Three colour sets of 120 pixels side by side. In each, ten digits of 9 pixels take 0 to 89,
    // the rolling frames start at 90 and 99, the minus at 108 and the plus at 114. The digit 7 of
    // the last set starts at 240 + 63 = 303.
    for (int set = 0; set < 3; set++) {
        uint8_t ink = BAR_DIGIT_COLORS[set];
        int base = set * 120;
        for (int d = 0; d < 10; d++) {
            for (int y = 0; y < 17; y++) {
                for (int x = 0; x < 9; x++) {
                    if (segment_ink(segments[d], x, y)) {
                        p.set(base + 9 * d + x, y, ink);
                    }
                }
            }
        }
        // The two rolling frames: the digit half gone up, and half come in.
        for (int x = 2; x <= 6; x++) {
            p.set(base + 90 + x, 4, ink);
            p.set(base + 99 + x, 12, ink);
        }
        // Minus and plus.
        p.fill(base + 108 + 1, 8, 4, 1, ink);
        p.fill(base + 114 + 1, 8, 4, 1, ink);
        // The upright reaches row 6, where the minus has no ink; interface_counter_text tells the
        // two signs apart by that pixel.
        p.fill(base + 114 + 2, 6, 1, 5, ink);
        p.fill(base + 114 + 3, 6, 1, 5, ink);
    }
    return p;
}

Picture bar()
{
    Picture p(640, 100, BAR_PANEL_COLOR);
    p.fill(0, 0, 640, 2, 24);
    p.frame(20, 21, 173, 66, 8);
    // Leaves two pixels of panel between this area and the frame around it: the frame's left line
    // is at x 20 and the fill starts at 23.
    p.fill(23, 24, 167, 60, BAR_MONITOR_COLOR);
    p.frame(264, 23, 194, 73, 8);
    // The wells of the two counters, in the digits' own background colour. Each spans x 470 to
    // 509, which takes in the sign at 473 and the three digits from 479 to 505.
    p.fill(470, 37, 40, 24, BAR_DIGIT_BACKGROUND);
    p.fill(470, 72, 40, 24, BAR_DIGIT_BACKGROUND);
    p.fill(312, 11, 98, 11, 10);
    p.fill(462, 25, 4, 72, 10);
    return p;
}

// A pointer arrow, its tip at the top left corner.
Picture arrow(bool left)
{
    Picture p(12, 16);
    for (int y = 0; y < 16; y++) {
        // The width of the row: it grows by three pixels every four rows, from 1 at y 0 over 4 at
        // y 4 to 9 at y 11, then drops to a tail of 2 at y 12 and 1 at y 13.
        int run = y < 12 ? y / 1 * 3 / 4 + 1 : 12 - y + 2;
        for (int x = 0; x < run && x < 12; x++) {
            uint8_t c = x == 0 || x == run - 1 || y == 15 ? 5 : CURSOR_COLOR;
            // The left arrow is mirrored across the 12 columns, which puts its tip in the top
            // right corner.
            p.set(left ? 11 - x : x, y, c);
        }
    }
    return p;
}

Picture crosshair(uint8_t c)
{
    Picture p(16, 16);
    // An even size has no middle pixel, so both bars are two thick, on 7 and 8, and the square
    // from 3 to 12 sits evenly around them.
    p.fill(7, 0, 2, 16, c);
    p.fill(0, 7, 16, 2, c);
    p.frame(3, 3, 10, 10, c);
    return p;
}

// A hexagon outline in the 32 x 16 box of a tile.
Picture hexagon(uint8_t c)
{
    Picture p(32, 16);
    for (int x = 0; x < 32; x++) {
        // The distance from the flat part between x 8 and 23. Halved, it gives one row of fall for
        // two columns: at x 0 the top line is on row 4 and the bottom line on row 11, where the
        // upright sides meet them.
        int slope = x < 8 ? 8 - x : x > 23 ? x - 23 : 0;
        int top = slope / 2 + 0;
        p.set(x, top, c);
        p.set(x, 15 - top, c);
    }
    p.fill(0, 4, 1, 8, c);
    p.fill(31, 4, 1, 8, c);
    return p;
}

// An action icon: a framed tile with a mark of its own; the highlighted one is brighter.
Picture icon(int action, bool lit)
{
    static const uint8_t marks[9] = {cube(5, 0, 0), cube(2, 2, 2), cube(0, 3, 5), cube(0, 5, 5), cube(3, 0, 5),
                                     cube(5, 3, 0), cube(0, 5, 0), cube(2, 2, 2), cube(4, 4, 0)};
    Picture p(ACTION_ICON_SIZE, ACTION_ICON_SIZE, lit ? 28 : 12);
    p.frame(0, 0, ACTION_ICON_SIZE, ACTION_ICON_SIZE, lit ? 36 : 5);
    // The mark starts on row 6, 8 or 10 by action % 3 and ends on row 17 in each case. The action
    // must be 0 to 8, as it also indexes the colours.
    p.fill(6, 6 + (action % 3) * 2, 12, 12 - (action % 3) * 2, marks[action]);
    return p;
}

Picture box(int w, int h, uint8_t face)
{
    Picture p(w, h, face);
    p.frame(0, 0, w, h, 5);
    return p;
}

// The called-shot window: a panel with a sunken well for the critter's picture and a strip for each column of
// chances and names.
Picture called_shot_panel()
{
    Picture p(CALLED_SHOT_WIDTH, CALLED_SHOT_HEIGHT, CALLED_SHOT_PANEL_COLOR);
    p.frame(0, 0, CALLED_SHOT_WIDTH, CALLED_SHOT_HEIGHT, 8);
    p.frame(1, 1, CALLED_SHOT_WIDTH - 2, CALLED_SHOT_HEIGHT - 2, 30);
    p.fill(128, 31, 170, 225, 5);
    // One pixel outside the well on each side, so the border covers none of it.
    p.frame(127, 30, 172, 227, CALLED_SHOT_BORDER_COLOR);
    // The picture is the whole window here, so its corner is at (0, 0) of the window.
    called_shot_label_boxes(p.pixels.data(), p.width, p.height, 0, 0);
    p.frame(166, 264, 23, 24, CALLED_SHOT_BORDER_COLOR);
    return p;
}

} // namespace

// Draws the label boxes into a width by height piece of the called-shot window whose top left
// corner lies at (left, top) of that window. Boxes are placed in window coordinates and then
// shifted, so a cut-out gets just what the whole panel shows at that place.
void called_shot_label_boxes(uint8_t* pixels, int width, int height, int left, int top)
{
    // The left boxes run from before the figure at x 33 to past the longest name drawn from x 74; the right ones
    // mirror them, around the names that end at x 351.
    constexpr int BOX_WIDTH = 112;
    // Works on a copy because Picture owns its pixels and clips what falls outside the piece; the
    // result is copied back at the end.
    Picture p(width, height);
    p.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height);
    // Each box starts three rows above its y: the one for 36 covers rows 33 to 54. The inside is
    // filled as well as framed, so whatever was drawn there before is wiped.
    for (int y : {36, 102, 166, 230}) {
        for (int x : {30, CALLED_SHOT_WIDTH - 30 - BOX_WIDTH}) {
            p.fill(x - left + 1, y - 3 - top + 1, BOX_WIDTH - 2, 20, CALLED_SHOT_PANEL_COLOR);
            p.frame(x - left, y - 3 - top, BOX_WIDTH, 22, CALLED_SHOT_BORDER_COLOR);
        }
    }
    std::copy(p.pixels.begin(), p.pixels.end(), pixels);
}

bool interface_digit_ink(int digit, int x, int y)
{
    // The range test has to come first, as it guards the index into the table.
    return digit >= 0 && digit <= 9 && segment_ink(segments[digit], x, y);
}

// A name's position in the list is its art number. Names given in first keep their places and the
// rest are made from the number: after three given names comes if003.frm. The result has
// INTERFACE_ART_COUNT entries, so surplus given names are dropped.
std::vector<std::string> interface_art_list(const std::vector<std::string>& first)
{
    std::vector<std::string> names;
    for (int i = 0; i < INTERFACE_ART_COUNT; i++) {
        if (static_cast<size_t>(i) < first.size()) {
            names.push_back(first[i]);
        } else {
            char name[16];
            std::snprintf(name, sizeof(name), "if%03d.frm", i);
            names.emplace_back(name);
        }
    }
    return names;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> interface_art_files(const std::vector<std::string>& names)
{
    // Keyed by art number, the position in names. The map sorts the numbers, so the files come out
    // in ascending order however the entries below are arranged.
    std::map<int, std::vector<uint8_t>> art;
    art[0] = frm_of(Picture(32, 16));
    art[1] = frm_of(Picture(48, 20));
    art[16] = frm_of(bar());
    art[6] = frm_of(button(22, 21, false, 20));
    // The released and the pressed face of a button have one size, here and in the pairs that
    // follow, so a press changes no outline.
    art[7] = frm_of(button(22, 21, true, 14));
    art[13] = frm_of(button(41, 19, false, 20));
    art[10] = frm_of(button(41, 19, true, 14));
    art[59] = frm_of(button(41, 19, false, cube(1, 1, 2)));
    art[58] = frm_of(button(41, 19, true, cube(0, 0, 1)));
    art[57] = frm_of(button(41, 19, false, cube(2, 1, 1)));
    art[56] = frm_of(button(41, 19, true, cube(1, 0, 0)));
    art[47] = frm_of(button(32, 21, false, 20));
    art[46] = frm_of(button(32, 21, true, 14));
    art[18] = frm_of(button(34, 34, false, 20));
    art[17] = frm_of(button(34, 34, true, 14));
    art[32] = frm_of(button(188, 67, false, 18));
    art[31] = frm_of(button(188, 67, true, 12));
    art[73] = frm_of(button(188, 67, false, 9));
    art[82] = frm_of(numbers());
    art[83] = frm_of(Picture(5, 5, BAR_GREEN_LIGHT));
    art[118] = frm_of(called_shot_panel());
    art[85] = frm_of(Picture(5, 5, BAR_RED_LIGHT));
    std::vector<Picture> end_frames;
    // The first frame is the bar's own panel there: the closed window shows nothing of itself.
    for (int i = 0; i < 4; i++) {
        Picture p(57, 58, BAR_PANEL_COLOR);
        // The filled part grows from the top: 0, 19, 38 and 58 rows. Multiplying before dividing
        // matters, as i / 3 alone would be 0 up to the last frame.
        p.fill(0, 0, 57, 58 * i / 3, 10);
        end_frames.push_back(p);
    }
    art[104] = frm_frames(end_frames, 10);
    art[105] = frm_of(button(38, 22, false, cube(1, 3, 1)));
    art[106] = frm_of(button(38, 22, true, cube(0, 2, 0)));
    art[107] = frm_of(button(38, 22, false, cube(3, 1, 1)));
    art[108] = frm_of(button(38, 22, true, cube(2, 0, 0)));
    Picture lit(57, 58);
    lit.frame(0, 0, 57, 58, BAR_GREEN_LIGHT);
    art[109] = frm_of(lit);
    Picture unlit(57, 58);
    unlit.frame(0, 0, 57, 58, BAR_RED_LIGHT);
    art[110] = frm_of(unlit);
    art[126] = frm_of(box(130, 21, 8));
    // The world cursor: hexagon, arrow, crosshair, target; the pointer shapes.
    art[249] = frm_of(hexagon(BAR_GREEN_LIGHT));
    art[250] = frm_of(arrow(false), 6, 15);
    art[285] = frm_of(arrow(true), -5, 15);
    art[251] = frm_of(crosshair(cube(5, 0, 0)), 0, 7);
    art[293] = frm_of(crosshair(cube(0, 3, 5)), 0, 7);
    // Over the map the world cursor is the only mark of the pointer, so its pointer shape is empty.
    art[266] = pointer_of(Picture(12, 16), 0, 0);
    for (int shape_art : {267, 268, 269, 279, 280, 281, 310}) {
        art[shape_art] = pointer_of(arrow(false), 0, 0);
    }
    for (int scroll = 270; scroll <= 277; scroll++) {
        // The hot spot is at the middle of the box; the blocked shapes below differ only in
        // colour.
        art[scroll] = pointer_of(box(10, 10, cube(0, 3, 5)), 5, 5);
    }
    for (int blocked = 328; blocked <= 335; blocked++) {
        art[blocked] = pointer_of(box(10, 10, cube(5, 0, 0)), 5, 5);
    }
    std::vector<Picture> wait;
    for (int i = 0; i < 4; i++) {
        Picture p(12, 12);
        p.fill(0, 0, 12, 12, 5);
        // The block visits the four quarters in turn, at (1, 1), (6, 1), (1, 6) and (6, 6), and
        // keeps a one-pixel border within the 12 x 12 square.
        p.fill(1 + (i % 2) * 5, 1 + (i / 2) * 5, 5, 5, CURSOR_COLOR);
        wait.push_back(p);
    }
    art[278] = frm_frames(wait, 10);
    art[295] = frm_frames(wait, 10);
    // The built hover images: room for the arrow and one icon, the arrow and eight icons, the crosshair and a
    // percentage.
    art[282] = frm_of(Picture(12 + ACTION_ICON_SIZE, ACTION_ICON_SIZE + 16));
    art[283] = frm_of(Picture(12 + ACTION_ICON_SIZE, 8 * ACTION_ICON_SIZE + 16));
    art[284] = frm_of(Picture(64, 20));
    // The plain icons by action; the highlighted one has the number just below, so action 0 uses
    // 253 and 252.
    const int action_nums[9] = {253, 255, 257, 259, 261, 263, 265, 302, 304};
    for (int action = 0; action < 9; action++) {
        art[action_nums[action]] = frm_of(icon(action, false));
        art[action_nums[action] - 1] = frm_of(icon(action, true));
    }
    // Item button overlays: attack icons, aim, the action-point label and digits, reload, use, use on.
    for (int attack : {40, 43, 44, 45, 117, 287}) {
        art[attack] = frm_of(box(30, 14, cube(4, 1, 0)));
    }
    art[288] = frm_of(box(12, 12, cube(5, 0, 0)));
    art[289] = frm_of(box(16, 10, 24));
    Picture digits(100, 10);
    for (int d = 0; d < 10; d++) {
        // Each digit is a bar in a cell of ten pixels: digit 3 covers x 31 to 34.
        digits.fill(10 * d + 1, 1, 1 + d % 8, 8, 36);
    }
    art[290] = frm_of(digits);
    art[291] = frm_of(box(24, 14, cube(0, 3, 3)));
    art[292] = frm_of(box(24, 14, cube(0, 4, 0)));
    art[294] = frm_of(box(24, 14, cube(0, 2, 4)));

    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const auto& [index, bytes] : art) {
        // Art numbers past the end of a shorter name list are left out.
        if (static_cast<size_t>(index) < names.size()) {
            files.emplace_back(names[index], bytes);
        }
    }
    return files;
}

// Reads a counter back from the pixels of a 640-wide bar, with row as the counter's top row. The
// text is a sign and three digits, such as +025, and a cell that matches no digit gives a question
// mark. color_set must not be null; it receives 0, 120 or 240, or -1 when no sign is found.
std::string interface_counter_text(const unsigned char* bar, int row, int* color_set)
{
    auto at = [&](int x, int y) { return bar[(row + y) * 640 + x]; };
    std::string text;
    *color_set = -1;
    for (int set = 0; set < 3; set++) {
        // Pixel (1, 8) of the sign is inked in both minus and plus, so it gives the colour; (2, 6)
        // is inked only in the plus. The three colours must differ, or more than one sign would be
        // added.
        if (at(473 + 1, 8) == BAR_DIGIT_COLORS[set]) {
            *color_set = set * 120;
            text += at(473 + 2, 6) == BAR_DIGIT_COLORS[set] ? '+' : '-';
        }
    }
    if (*color_set == -1) {
        return "?";
    }
    uint8_t ink = BAR_DIGIT_COLORS[*color_set / 120];
    for (int cell = 0; cell < 3; cell++) {
        char found = '?';
        for (int d = 0; d < 10 && found == '?'; d++) {
            bool same = true;
            for (int y = 0; y < 17 && same; y++) {
                for (int x = 0; x < 9 && same; x++) {
                    // The whole cell has to match, background included, so a digit caught halfway
                    // through rolling is not mistaken for another.
                    uint8_t want = interface_digit_ink(d, x, y) ? ink : BAR_DIGIT_BACKGROUND;
                    same = at(479 + 9 * cell + x, y) == want;
                }
            }
            if (same) {
                found = static_cast<char>('0' + d);
            }
        }
        text += found;
    }
    return text;
}

std::string interface_message_text()
{
    return message_text({{"100", "", "SNEAK"}, {"101", "", "LEVEL"}, {"102", "", "ADDICT"}});
}

} // namespace drovane::test
