// The world map's tables (the sample world with the start map as the home town's entrance and the sample's
// one music track for every map) and the elevator panel's art: the panels, their floor lists, the floor
// buttons and the gauge.
#include <algorithm>
#include <cctype>
#include <string>

#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/art_writer.h"
#include "support/shell_sample.h"
#include "support/worldmap_writer.h"

namespace drovane::sample {

namespace {

using namespace test;

uint8_t cube(int r, int g, int b)
{
    return static_cast<uint8_t>(37 + r * 36 + g * 6 + b);
}

uint8_t grey(int level)
{
    return static_cast<uint8_t>(5 + level);
}

std::vector<uint8_t> frame_of_picture(const Picture& picture)
{
    test::FrmSpec spec;
    test::FrameSpec frame;
    frame.width = picture.width;
    frame.height = picture.height;
    frame.pixels = picture.pixels;
    spec.stored.push_back({frame});
    return test::frm_bytes(spec);
}

void outline(Picture& p, int x, int y, int w, int h, uint8_t top_left, uint8_t bottom_right)
{
    p.fill_rect(x, y, w, 1, top_left);
    p.fill_rect(x, y, 1, h, top_left);
    p.fill_rect(x, y + h - 1, w, 1, bottom_right);
    p.fill_rect(x + w - 1, y, 1, h, bottom_right);
}

// The elevator's panel: a steel plate with the gauge's shaft on the right and the labels of up to four floors
// beside their buttons (floor i's button at (13, 40 + 60 i)).
Picture elevator_panel(const char* labels)
{
    Picture p(ELEVATOR_PANEL_WIDTH, ELEVATOR_PANEL_HEIGHT, grey(9));
    outline(p, 0, 0, p.width, p.height, grey(16), grey(2));
    outline(p, 3, 3, p.width - 6, p.height - 6, grey(2), grey(16));
    p.text(14, 14, "ELEVATOR", 2, grey(26));
    for (int i = 0; labels[i] != '\0'; i++) {
        p.text(13 + ELEVATOR_BUTTON_SIZE + 10, 40 + 60 * i + 12, std::string(1, labels[i]), 3, grey(26));
    }
    p.fill_rect(119, 39, ELEVATOR_GAUGE_WIDTH + 4, ELEVATOR_GAUGE_ROWS + 4, grey(2));
    return p;
}

// A floor list: a strip across the panel's foot naming where the floors lead.
Picture elevator_list(const char* text)
{
    Picture p(ELEVATOR_PANEL_WIDTH, ELEVATOR_LIST_HEIGHT, grey(5));
    outline(p, 0, 0, p.width, p.height, grey(16), grey(2));
    p.text(12, 8, text, 2, cube(2, 5, 2));
    return p;
}

Picture elevator_button(bool pressed)
{
    Picture p(ELEVATOR_BUTTON_SIZE, ELEVATOR_BUTTON_SIZE, 0);
    p.fill_rect(2, 2, ELEVATOR_BUTTON_SIZE - 4, ELEVATOR_BUTTON_SIZE - 4, pressed ? cube(5, 1, 0) : cube(3, 0, 0));
    outline(p, 1, 1, ELEVATOR_BUTTON_SIZE - 2, ELEVATOR_BUTTON_SIZE - 2, pressed ? grey(2) : grey(18),
            pressed ? grey(18) : grey(2));
    return p;
}

// Thirteen frames of the shaft, the car a step lower in each.
Picture elevator_gauge()
{
    Picture p(ELEVATOR_GAUGE_WIDTH, ELEVATOR_GAUGE_ROWS * 13, grey(3));
    for (int f = 0; f < 13; f++) {
        int top = f * ELEVATOR_GAUGE_ROWS;
        p.fill_rect(ELEVATOR_GAUGE_WIDTH / 2 - 1, top, 2, ELEVATOR_GAUGE_ROWS, grey(12));
        int car = top + f * (ELEVATOR_GAUGE_ROWS - ELEVATOR_GAUGE_CAR) / 12;
        p.fill_rect(4, car, ELEVATOR_GAUGE_WIDTH - 8, ELEVATOR_GAUGE_CAR, ELEVATOR_CAR_COLOR);
    }
    return p;
}

} // namespace

void sample_add_worldmap(SampleSet& set)
{
    WorldTables tables = test::sample_world_tables();
    test::worldmap_set_name(tables.hotspots[0][0].name, "TEST.MAP");
    for (auto& music : tables.music) {
        test::worldmap_set_name(music, "wind2");
    }
    set.master.add("DATA\\WORLDMAP.DAT", test::worldmap_tables_bytes(tables));

    auto member = [](std::string name) {
        std::replace(name.begin(), name.end(), '/', '\\');
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return name;
    };
    auto picture = [&](int index, const Picture& p) {
        set.master.add(member(test::interface_art_path(index)), frame_of_picture(p), test::MemberForm::Lzss);
    };
    picture(141, elevator_button(true));
    picture(142, elevator_button(false));
    picture(149, elevator_gauge());
    picture(143, elevator_panel("1234"));
    picture(144, elevator_panel("123"));
    picture(146, elevator_panel("123"));
    picture(148, elevator_panel("123"));
    picture(150, elevator_list("G GROUND  1 LOWER"));
    picture(145, elevator_list("3 AND 4"));
    picture(147, elevator_list("3 AND 4"));
    picture(151, elevator_list("3  4  6"));
    picture(152, elevator_list("4  5  6"));
}

} // namespace drovane::sample
