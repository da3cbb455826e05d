// The world map's tables (the sample world with the start map as the home town's entrance and the sample's
// one music track for every map) and the elevator panel's art: the panels, their floor lists, the floor
// buttons and the gauge.
#include <algorithm>
#include <cctype>
#include <string>

#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/art_writer.h"
#include "support/message_writer.h"
#include "support/shell_sample.h"
#include "support/worldmap_writer.h"

namespace drovane::sample {

namespace {

using namespace test;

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

const char* const kTownNames[12] = {"HOME", "NORTHGATE", "RIDGE", "MILL", "STONEWELL", "FORD", "DUSTBOWL",
    "OLDTOWN", "WESTHAVEN", "SOUTHEND", "REDROCK", "LOWMARSH"};

// Terrain colours of the world picture: grassland, hills, desert, coast and sea.
uint8_t terrain_color(int terrain, bool water)
{
    if (water) {
        return cube(0, 1, 4);
    }
    static const uint8_t colors[4] = {cube(1, 3, 0), cube(3, 2, 1), cube(4, 4, 2), cube(2, 3, 3)};
    return colors[terrain];
}

// The world picture: each section in its terrain's colour with a darker rim, the sea where the mask has water,
// and each town a walled square with its name.
Picture world_picture(const WorldTables& tables)
{
    Picture p(WORLD_WIDTH, WORLD_HEIGHT, 0);
    for (int y = 0; y < WORLD_HEIGHT; y++) {
        for (int x = 0; x < WORLD_WIDTH; x++) {
            int terrain = tables.terra[y / WORLD_SECTION][x / WORLD_SECTION];
            bool water = x < WALKMASK_WIDTH && (tables.walkmask[y * WALKMASK_STRIDE + x / 8] & (0x80 >> (x % 8))) != 0;
            uint8_t color = terrain_color(terrain, water);
            if (!water && ((x + 2 * y) % 23 == 0 || (3 * x + y) % 31 == 0)) {
                color = grey(terrain == 2 ? 14 : 4);
            }
            p.pixels[static_cast<size_t>(y) * WORLD_WIDTH + x] = color;
        }
    }
    for (int t = 0; t < TOWN_COUNT; t++) {
        int x = city_location[t][0] * WORLD_SECTION + 13;
        int y = city_location[t][1] * WORLD_SECTION + 13;
        p.fill_rect(x, y, 24, 24, grey(2));
        p.fill_rect(x + 2, y + 2, 20, 20, cube(3, 1, 0));
        p.fill_rect(x + 6, y + 6, 12, 12, grey(20));
    }
    return p;
}

// The frame: stone round a transparent hole for the map view, with the town list's plate on the right and
// room for the date along the top.
Picture world_frame()
{
    Picture p(640, 480, grey(7));
    p.fill_rect(22, 21, 450, 442, 0);
    outline(p, 20, 19, 454, 446, grey(2), grey(16));
    outline(p, 0, 0, 640, 480, grey(16), grey(2));
    p.fill_rect(484, 8, 142, 25, grey(2));
    p.fill_rect(500, 50, 124, 340, grey(4));
    outline(p, 500, 50, 124, 340, grey(2), grey(14));
    p.text(506, 410, "TOWN MAP", 2, grey(26));
    p.text(540, 436, "", 2, grey(26));
    return p;
}

Picture town_labels()
{
    Picture p(82, 18 * TOWN_COUNT, 0);
    for (int t = 0; t < TOWN_COUNT; t++) {
        p.text(2, t * 18 + 4, kTownNames[t], 2, grey(26));
    }
    return p;
}

Picture marker(int width, int height, uint8_t color)
{
    Picture p(width, height, 0);
    p.fill_rect(1, 1, width - 2, height - 2, color);
    outline(p, 0, 0, width, height, grey(2), grey(2));
    return p;
}

// A place plate: the party standing on the world map and, on a town map, every entrance the player knows
// share it, so it carries no words, only a chevron pointing down (a town map names an entrance above its
// plate while the pointer is on it). The plate's middle, where the party stands, keeps its colour.
Picture place_marker(uint8_t color)
{
    Picture p = marker(25, 13, color);
    for (int row = 0; row < 5; row++) {
        p.fill_rect(8 + row, 4 + row, 2, 1, grey(2));
        p.fill_rect(15 - row, 4 + row, 2, 1, grey(2));
    }
    return p;
}

Picture cross(uint8_t color)
{
    Picture p(11, 11, 0);
    p.fill_rect(5, 0, 1, 11, color);
    p.fill_rect(0, 5, 11, 1, color);
    outline(p, 2, 2, 7, 7, color, color);
    return p;
}

// A town's picture: its ground, streets, and the houses of its entrances with each entrance's name by it.
Picture town_picture(int town, const WorldTables& tables)
{
    Picture p(453, 444, cube(1 + town % 3, 2 + town % 2, 1));
    for (int x = 40; x < 453; x += 90) {
        p.fill_rect(x, 0, 12, 444, grey(12));
    }
    for (int y = 50; y < 444; y += 110) {
        p.fill_rect(0, y, 453, 12, grey(12));
    }
    p.text(12, 12, kTownNames[town], 3, grey(26));
    for (int k = 0; k < TOWN_SLOTS; k++) {
        const TownHotSpot& spot = tables.hotspots[town][k];
        if (spot.x == 0 || spot.y == 0) {
            break;
        }
        int x = spot.x - 20 - 20;
        int y = spot.y - 20 - 30;
        if (x >= 0 && y >= 0 && x + 80 <= 453 && y + 28 <= 444) {
            p.fill_rect(x, y, 80, 28, grey(3));
            p.fill_rect(x + 3, y + 3, 74, 22, cube(3, 1, 1));
        }
    }
    return p;
}

std::string worldmap_messages()
{
    std::vector<test::MessageEntry> entries = {{"500", "", "The town is gone."}, {"1000", "", "GRASSLAND"},
        {"1001", "", "HILLS"}, {"1002", "", "DESERT"}, {"1003", "", "COAST"}, {"1004", "", "UNKNOWN TOWN"},
        {"290", "", "CRATER"}, {"501", "", "CRATER"}};
    // The names of a town's six entrances.
    const char* const entrances[6] = {"GATE", "MARKET", "OLD WELL", "SQUARE", "MILL ROAD", "BACK LANE"};
    for (int t = 0; t < TOWN_COUNT; t++) {
        for (int k = 0; k < 6; k++) {
            entries.push_back({std::to_string(200 + 10 * t + k), "", entrances[k]});
        }
    }
    return test::message_text(entries);
}

} // namespace

void sample_add_worldmap(SampleSet& set)
{
    WorldTables tables = test::sample_world_tables();
    // Every entrance and encounter leads to the away map, open country, but the home town's first and the
    // mill's first.
    for (auto& row : tables.hotspots) {
        for (TownHotSpot& spot : row) {
            if (spot.x != 0 && spot.y != 0) {
                test::worldmap_set_name(spot.name, "TEST.MAP");
            }
        }
    }
    // The home town's first entrance is its start map, from which a grid leads to the tower; the mill's first
    // is the tower itself.
    test::worldmap_set_name(tables.hotspots[0][0].name, "S13ENT.MAP");
    test::worldmap_set_name(tables.hotspots[SAMPLE_TOWER_TOWN][0].name, "TOWER.MAP");
    for (auto& name : tables.special) {
        test::worldmap_set_name(name, "TEST.MAP");
    }
    for (auto& row : tables.rand) {
        for (auto& name : row) {
            if (name[0] != '\0') {
                test::worldmap_set_name(name, "TEST.MAP");
            }
        }
    }
    for (auto& music : tables.music) {
        test::worldmap_set_name(music, "wind2");
    }
    set.master.add("DATA\\WORLDMAP.DAT", test::worldmap_tables_bytes(tables));
    set.master.add("TEXT\\ENGLISH\\GAME\\WORLDMAP.MSG", worldmap_messages());

    auto member = [](std::string name) {
        std::replace(name.begin(), name.end(), '/', '\\');
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return name;
    };
    auto picture = [&](int index, const Picture& p) {
        set.master.add(member(test::interface_art_path(index)), picture_frame(p), test::MemberForm::Lzss);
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

    picture(135, world_picture(tables));
    picture(136, world_frame());
    picture(137, town_labels());
    picture(138, marker(5, 5, cube(5, 0, 0)));
    picture(139, cross(cube(5, 1, 0)));
    picture(153, cross(cube(1, 5, 1)));
    picture(154, marker(7, 11, cube(5, 0, 0)));
    picture(155, marker(7, 11, cube(1, 0, 0)));
    picture(168, place_marker(WORLD_PARTY_COLOR));
    picture(223, place_marker(cube(5, 1, 0)));
    for (int t = 0; t < TOWN_COUNT; t++) {
        picture(156 + t, town_picture(t, tables));
    }
}

} // namespace drovane::sample
