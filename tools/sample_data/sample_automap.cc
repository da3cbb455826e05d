// The automap's and the wrist computer's files: the automap window with its detail switch, the wrist
// computer's frame, month names, note, alarm button, front picture and idle sprite, and "wristal.msg" with a
// location, its quests and one data disk.
#include <algorithm>
#include <cctype>
#include <string>

#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/art_writer.h"
#include "support/message_writer.h"
#include "support/shell_sample.h"
#include "support/wristal_sample.h"

namespace drovane::sample {

namespace {

const uint8_t kBody = grey(7);
const uint8_t kLight = grey(16);
const uint8_t kDark = grey(1);
const uint8_t kScreen = grey(0);
const uint8_t kLabel = cube(4, 4, 2);
const uint8_t kGreen = cube(0, 4, 0);

void rim(Picture& p, int x, int y, int w, int h, uint8_t top_left, uint8_t bottom_right)
{
    p.fill_rect(x, y, w, 1, top_left);
    p.fill_rect(x, y, 1, h, top_left);
    p.fill_rect(x, y + h - 1, w, 1, bottom_right);
    p.fill_rect(x + w - 1, y, 1, h, bottom_right);
}

// A sunken screen: dark inside, shadow above and left.
void screen(Picture& p, int x, int y, int w, int h)
{
    p.fill_rect(x, y, w, h, kScreen);
    rim(p, x - 1, y - 1, w + 2, h + 2, kDark, kLight);
}

// The automap window: a dark plan where the dots fall (x 49 to 451, y 6 to 408), the button labels beside
// their red buttons and the detail switch's words.
Picture automap_background()
{
    Picture p(519, 480, kBody);
    rim(p, 0, 0, 519, 480, kLight, kDark);
    screen(p, 46, 4, 408, 408);
    p.text(470, 20, "AUTO", 2, kLabel);
    p.text(476, 36, "MAP", 2, kLabel);
    p.text(462, 326, "HIGH", 1, kLabel);
    p.text(466, 420, "LOW", 1, kLabel);
    p.text(131, 459, "SCAN", 1, kLabel);
    p.text(297, 459, "DONE", 1, kLabel);
    return p;
}

// The detail switch: a lever in a slot, up for high detail, down (pressed) for low.
Picture detail_switch(bool down)
{
    Picture p(42, 74, kBody);
    rim(p, 0, 0, 42, 74, kLight, kDark);
    p.fill_rect(18, 6, 6, 62, kDark);
    int y = down ? 44 : 6;
    p.fill_rect(8, y, 26, 24, down ? grey(10) : grey(14));
    rim(p, 8, y, 26, 24, kLight, kDark);
    p.fill_rect(12, y + 11, 18, 2, kDark);
    return p;
}

// The wrist computer's body: the page screen, the clock and date windows, the note's place and the labels of
// the page buttons at x 53.
Picture wrist_frame()
{
    Picture p(640, 480, kBody);
    rim(p, 0, 0, 640, 480, kLight, kDark);
    screen(p, 254, 46, 374, 410);
    screen(p, 18, 15, 124, 21);
    screen(p, 153, 15, 40, 21);
    p.fill_rect(32, 83, 80, 120, grey(5));
    p.text(40, 140, "NO NOTE", 1, grey(9));
    const char* const labels[] = {"STATUS", "MAPS", "ARCHIVES", "CLOSE"};
    const int rows[] = {341, 395, 422, 449};
    for (int i = 0; i < 4; i++) {
        p.text(74, rows[i] + 5, labels[i], 1, kLabel);
    }
    p.text(60, 60, "DROVANE", 2, kLabel);
    return p;
}

// Month names, 29 x 15 each, January at the top.
Picture month_names()
{
    const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV",
                                  "DEC"};
    Picture p(29, 15 * 12, kScreen);
    for (int m = 0; m < 12; m++) {
        p.text(2, 15 * m + 4, months[m], 2, kGreen);
    }
    return p;
}

// The note: a yellow paper with a line for its number.
Picture note()
{
    Picture p(80, 120, cube(5, 5, 3));
    rim(p, 0, 0, 80, 120, cube(4, 4, 2), cube(3, 3, 1));
    p.text(8, 8, "DAYS", 2, cube(2, 1, 0));
    return p;
}

// The note's digits, 12 x 16 each, 0 to 9.
Picture note_digits()
{
    Picture p(120, 16, cube(5, 5, 3));
    for (int d = 0; d < 10; d++) {
        p.text(12 * d + 2, 3, std::string(1, static_cast<char>('0' + d)), 2, cube(3, 0, 0));
    }
    return p;
}

Picture alarm_button(bool down)
{
    Picture p(28, 26, down ? grey(6) : grey(11));
    rim(p, 0, 0, 28, 26, down ? kDark : kLight, down ? kLight : kDark);
    p.fill_rect(9, 7, 10, 10, down ? cube(3, 2, 0) : cube(5, 4, 0));
    p.fill_rect(13, 9, 2, 5, kDark);
    return p;
}

// The front page's picture, under which a special date is announced.
Picture front_picture()
{
    Picture p(240, 100, kScreen);
    rim(p, 0, 0, 240, 100, kGreen, kGreen);
    p.text(40, 30, "DROVANE", 4, kGreen);
    p.text(60, 70, "WRIST COMPUTER", 1, kGreen);
    return p;
}

// The idle screen's sprite: a small green diamond on transparent ground.
Picture idle_sprite()
{
    Picture p(24, 24, 0);
    for (int y = 0; y < 24; y++) {
        int half = y < 12 ? y : 23 - y;
        p.fill_rect(12 - half, y, 2 * half, 1, kGreen);
    }
    return p;
}

} // namespace

void sample_add_automap(SampleSet& set)
{
    auto picture = [&](int index, const Picture& p) {
        std::string name = test::interface_art_path(index);
        std::replace(name.begin(), name.end(), '/', '\\');
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        set.master.add(name, picture_frame(p), test::MemberForm::Lzss);
    };
    picture(171, automap_background());
    picture(172, detail_switch(false));
    picture(173, detail_switch(true));
    picture(127, wrist_frame());
    picture(128, month_names());
    picture(129, note());
    picture(130, note_digits());
    picture(131, alarm_button(true));
    picture(132, alarm_button(false));
    picture(133, front_picture());
    picture(226, idle_sprite());
    std::string messages = test::wristal_sample_messages();
    set.master.add("TEXT\\ENGLISH\\GAME\\WRISTAL.MSG", std::vector<uint8_t>(messages.begin(), messages.end()));
}

} // namespace drovane::sample
