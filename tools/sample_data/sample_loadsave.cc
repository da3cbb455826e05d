// The save and load screens' files: the screen's background with its list panel, picture frame and
// information panel, the description box, the empty picture, and "LSGAME.MSG".
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/art_writer.h"
#include "support/message_writer.h"
#include "support/shell_sample.h"

namespace drovane::sample {

namespace {

void frame_box(Picture& p, int x, int y, int w, int h, int thickness, uint8_t color)
{
    p.fill_rect(x, y, w, thickness, color);
    p.fill_rect(x, y + h - thickness, w, thickness, color);
    p.fill_rect(x, y, thickness, h, color);
    p.fill_rect(x + w - thickness, y, thickness, h, color);
}

// Dark stone with a gold rim; the slot list on a black panel at (55, 87) 230 x 353 (its row above it black too,
// since the list is cleared with that pixel), the picture's frame around (366, 58), the information panel at
// (396, 254) 164 x 60 and the plates under Done and Cancel.
Picture background()
{
    Picture p(640, 480, grey(3));
    for (int y = 0; y < 480; y += 24) {
        p.fill_rect(0, y, 640, 1, grey(5));
    }
    frame_box(p, 0, 0, 640, 480, 4, cube(4, 3, 0));
    p.fill_rect(20, 16, 300, 30, grey(1));
    frame_box(p, 20, 16, 300, 30, 2, cube(3, 2, 0));
    p.fill_rect(50, 82, 240, 363, grey(0));
    frame_box(p, 48, 80, 244, 367, 2, cube(3, 2, 0));
    frame_box(p, 360, 52, 236, 145, 3, cube(4, 3, 0));
    p.fill_rect(390, 248, 176, 72, grey(1));
    frame_box(p, 388, 246, 180, 76, 2, cube(3, 2, 0));
    p.fill_rect(385, 344, 110, 26, grey(1));
    p.fill_rect(489, 344, 110, 26, grey(1));
    return p;
}

// The description box: a title band, a dark field at (24, 35) for the text, and the two button plates.
Picture description_box()
{
    Picture p(290, 100, grey(6));
    frame_box(p, 0, 0, 290, 100, 3, cube(4, 3, 0));
    p.fill_rect(20, 30, 250, 20, grey(0));
    frame_box(p, 18, 28, 254, 24, 2, cube(3, 2, 0));
    return p;
}

// A slot with no game: a dark frame with a large cross, 275 x 173 at (340, 39) over the picture's place.
Picture empty_picture()
{
    Picture p(275, 173, grey(1));
    frame_box(p, 20, 13, 235, 147, 3, cube(4, 3, 0));
    for (int i = 0; i < 133; i++) {
        int x = 26 + i * 223 / 133;
        p.fill_rect(x, 19 + i, 3, 3, cube(3, 1, 0));
        p.fill_rect(26 + 223 - (x - 26) - 3, 19 + i, 3, 3, cube(3, 1, 0));
    }
    return p;
}

std::string lsgame_messages()
{
    const char* months[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    std::vector<test::MessageEntry> m = {
        {"100", "", "LOAD GAME"}, {"101", "", "QUICK LOAD"}, {"102", "", "SAVE GAME"}, {"103", "", "QUICK SAVE"},
        {"104", "", "DONE"}, {"105", "", "CANCEL"},
        {"106", "", "Error!"}, {"107", "", "Unable to read the saved games"}, {"108", "", "from the save folder."},
        {"109", "", "SAVE"}, {"110", "", "LOAD"}, {"111", "", "EMPTY"}, {"112", "", "DAMAGED"},
        {"114", "", "An empty slot."}, {"115", "", "This save cannot be read."},
        {"130", "", "DESCRIPTION"}, {"131", "", "Save over this game?"},
        {"132", "", "Error!"}, {"133", "", "The game was not saved."},
        {"134", "", "Error!"}, {"135", "", "The game could not be loaded."}, {"136", "", "This save is damaged."},
        {"140", "", "Game saved."}, {"141", "", "Game loaded."},
    };
    for (int i = 0; i < 12; i++) {
        m.push_back({std::to_string(117 + i), "", months[i]});
    }
    return test::message_text(m);
}

} // namespace

void sample_add_loadsave(SampleSet& set)
{
    auto member = [](std::string name) {
        std::replace(name.begin(), name.end(), '/', '\\');
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return name;
    };
    set.master.add(member(test::interface_art_path(237)), picture_frame(background()), test::MemberForm::Lzss);
    set.master.add(member(test::interface_art_path(238)), picture_frame(description_box()), test::MemberForm::Lzss);
    set.master.add(member(test::interface_art_path(239)), picture_frame(empty_picture()), test::MemberForm::Lzss);
    set.master.add("TEXT\\ENGLISH\\GAME\\LSGAME.MSG", lsgame_messages());
}

} // namespace drovane::sample
