// The drawn look of the sample world: floor squares that cover the view once, the house on the sample map,
// and the picture the screenshot key takes of it in a whole run of the program.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/rules/critter.h"
#include "game/world/art.h"
#include "game/world/light.h"
#include "game/world/map.h"
#include "game/world/obj_render.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/color/color.h"
#include "support/art_writer.h"
#include "support/db_fixture.h"
#include "support/debug_capture.h"
#include "support/interface_art.h"
#include "support/map_writer.h"
#include "support/palette_writer.h"
#include "support/scratch.h"
#include "support/playthrough.h"
#include "support/sample_copy.h"
#include "support/sample_look.h"
#include "support/sample_world.h"
#include "support/sample_world_fixture.h"
#include "support/win_fixture.h"

using namespace drovane;
using namespace drovane::test;

namespace {

bool contains(const std::vector<uint8_t>& colors, int color)
{
    return std::find(colors.begin(), colors.end(), color) != colors.end();
}

// Every square of the grid placed where the view puts it covers each point of the view's inside exactly once.
TEST(SampleLook, SquareShapesTileTheView)
{
    tile_geometry_init(100, 100, 200, 200);
    ASSERT_EQ(tile_set_reference(WORLD_ENTRANCE, 640, 380), 0);
    std::vector<int> cover(640 * 380, 0);
    int drawn = 0;
    for (int square = 0; square < 100 * 100; square++) {
        int x;
        int y;
        ASSERT_EQ(square_coord(square, &x, &y, 0), 0);
        if (x + LOOK_SQUARE_WIDTH < 0 || y + LOOK_SQUARE_HEIGHT < 0 || x >= 640 || y >= 380) {
            continue;
        }
        for (int py = 0; py < LOOK_SQUARE_HEIGHT; py++) {
            for (int px = 0; px < LOOK_SQUARE_WIDTH; px++) {
                int sx = x + px;
                int sy = y + py;
                if (look_square_pixel(px, py) && sx >= 0 && sy >= 0 && sx < 640 && sy < 380) {
                    cover[sy * 640 + sx]++;
                    drawn++;
                }
            }
        }
    }
    EXPECT_EQ(drawn, 640 * 380);
    int gaps = 0;
    int overlaps = 0;
    for (int y = 0; y < 380; y++) {
        for (int x = 0; x < 640; x++) {
            gaps += cover[y * 640 + x] == 0 ? 1 : 0;
            overlaps += cover[y * 640 + x] > 1 ? 1 : 0;
        }
    }
    EXPECT_EQ(gaps, 0);
    EXPECT_EQ(overlaps, 0);
    // A square's share: 48 x 24 + 12 x 32 pixels, all of the drawn art's pixels.
    std::vector<uint8_t> ground = look_ground_pixels();
    int opaque = 0;
    for (int py = 0; py < LOOK_SQUARE_HEIGHT; py++) {
        for (int px = 0; px < LOOK_SQUARE_WIDTH; px++) {
            bool in = look_square_pixel(px, py);
            opaque += in ? 1 : 0;
            EXPECT_EQ(ground[py * LOOK_SQUARE_WIDTH + px] != 0, in) << px << "," << py;
        }
    }
    EXPECT_EQ(opaque, 48 * 24 + 12 * 32);
}

TEST(SampleLook, ArtKeepsToTheSteadyColours)
{
    for (const std::vector<uint8_t>& pixels : {look_ground_pixels(), look_planks_pixels(), look_roof_pixels()}) {
        for (uint8_t p : pixels) {
            EXPECT_LE(p, LOOK_LAST_STEADY_COLOR);
        }
    }
    EXPECT_EQ(look_color(0, 0, 63), 4);
    EXPECT_EQ(look_color(63, 63, 63), 1);
    // Bright orange lies in the cycling range of the cube: the nearest steady colour stands in.
    EXPECT_LE(look_color(63, 38, 0), LOOK_LAST_STEADY_COLOR);
    for (const WorldFile& file : sample_look_files()) {
        if (file.path.size() < 4 || file.path.substr(file.path.size() - 4) != ".frm") {
            continue;
        }
        // Frame pixels follow the 62-byte header and each frame's 12-byte head; any steady index passes.
        size_t at = 62;
        while (at + 12 <= file.bytes.size()) {
            int width = file.bytes[at] << 8 | file.bytes[at + 1];
            int height = file.bytes[at + 2] << 8 | file.bytes[at + 3];
            at += 12;
            for (size_t i = 0; i < static_cast<size_t>(width) * height && at + i < file.bytes.size(); i++) {
                ASSERT_LE(file.bytes[at + i], LOOK_LAST_STEADY_COLOR) << file.path;
            }
            at += static_cast<size_t>(width) * height;
        }
    }
}

// The sample world with the drawn art and the house, brought up as the game does.
class SampleLookWorld : public SampleWorldFixture {
protected:
    std::vector<WorldFile> world_files() override
    {
        std::vector<WorldFile> files = sample_world_files(true);
        for (const WorldFile& file : sample_look_files()) {
            files.push_back(file);
        }
        MapSpec map = sample_world_scripted_spec(true);
        map.scripts = std::vector<uint8_t>(20, 0);
        map.scriptIndex = 0;
        for (ObjSpec& object : map.objects[0]) {
            object.sid = -1;
        }
        sample_look_dress(map);
        files.push_back({false, "MAPS/TEST.MAP", map_bytes(map)});
        return files;
    }
};

// Under uneven light (dusk, the player's own light) every point of the view's inside shows something: no
// floor square leaves a gap, whatever the light does across it.
TEST_F(SampleLookWorld, FullFloorLeavesNoGapUnderUnevenLight)
{
    char name[] = "test.map";
    ASSERT_EQ(map_load(name), 0);
    ASSERT_EQ(obj_turn_on(obj_dude, nullptr), 0);
    obj_set_light(obj_dude, 4, LIGHT_FULL, nullptr);
    light_set_ambient(0x8000, false);
    std::memset(display_buf, 0, 640 * 380);
    tile_refresh_display();
    int black = 0;
    for (int y = 40; y < 340; y++) {
        for (int x = 80; x < 560; x++) {
            black += display_buf[y * 640 + x] == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(black, 0);
}

// The house: walls on the four sides with the door in the wall of the last column, each wall blocking its
// hex, and the chest beside the door.
TEST_F(SampleLookWorld, HouseStandsAroundTheChestWithTheDoorInItsWall)
{
    char name[] = "test.map";
    ASSERT_EQ(map_load(name), 0);
    int walls = 0;
    Object* door = nullptr;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object->id == WORLD_DOOR_ID) {
            door = object;
        }
        if (((object->pid >> 24) & 0xF) != 3) {
            continue;
        }
        walls++;
        int row = object->tile / 200;
        int column = object->tile % 200;
        EXPECT_LE(column, LOOK_HOUSE_LAST_COLUMN);
        bool side = column == LOOK_HOUSE_FIRST_COLUMN || column == LOOK_HOUSE_LAST_COLUMN;
        bool end = row == LOOK_HOUSE_FIRST_ROW || row == LOOK_HOUSE_LAST_ROW;
        EXPECT_TRUE(side || end) << object->tile;
        EXPECT_NE(object->tile, WORLD_DOOR_TILE);
    }
    int rows = LOOK_HOUSE_LAST_ROW - LOOK_HOUSE_FIRST_ROW + 1;
    int columns = LOOK_HOUSE_LAST_COLUMN - LOOK_HOUSE_FIRST_COLUMN + 1;
    EXPECT_EQ(walls, 2 * rows + 2 * (columns - 2) - 1);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->tile, WORLD_DOOR_TILE);
    EXPECT_EQ(door->tile % 200, LOOK_HOUSE_LAST_COLUMN);
    // The chest stands outside, beside the door, where a player sees it and can step up to it: walls in
    // front would hide it inside.
    Object* chest = nullptr;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        chest = object->id == WORLD_CHEST_ID ? object : chest;
    }
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->tile, LOOK_CHEST_TILE);
    EXPECT_GT(chest->tile % 200, LOOK_HOUSE_LAST_COLUMN);
    EXPECT_LE(tile_dist(chest->tile, WORLD_DOOR_TILE), 2);
    int free_sides = 0;
    for (int rotation = 0; rotation < 6; rotation++) {
        int next = tile_num_in_direction(chest->tile, rotation, 1);
        free_sides += obj_blocking_at(nullptr, next, 0) == nullptr ? 1 : 0;
    }
    EXPECT_GE(free_sides, 3);
    // The door's art has a closed and an open frame; the critters wear their own bodies.
    CacheEntry* handle;
    Art* art = art_ptr_lock(door->fid, &handle);
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art_frame_max_frame(art), 2);
    art_ptr_unlock(handle);
}

// A critter killed standing (by a script, or hit points run out outside a fight) lies on the ground in a body
// of its own: art that exists, drawn below the height of a standing critter's chest.
TEST_F(SampleLookWorld, ACritterKilledStandingLiesInABodyOfItsOwn)
{
    char name[] = "test.map";
    ASSERT_EQ(map_load(name), 0);
    std::vector<Object*> critters;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object != obj_dude && fid_type(object->fid) == OBJ_TYPE_CRITTER) {
            critters.push_back(object);
        }
    }
    ASSERT_GE(critters.size(), 2u);
    DebugCapture log;
    for (Object* critter : critters) {
        critter_kill(critter, -1, false);
        CacheEntry* handle;
        Art* art = art_ptr_lock(critter->fid, &handle);
        ASSERT_NE(art, nullptr) << critter->pid;
        int width = art_frame_width(art, 0, critter->rotation);
        int height = art_frame_length(art, 0, critter->rotation);
        const unsigned char* pixels = art_frame_data(art, 0, critter->rotation);
        int top = height;
        for (int i = 0; i < width * height; i++) {
            top = pixels[i] != 0 ? std::min(top, i / width) : top;
        }
        art_ptr_unlock(handle);
        EXPECT_LT(top, height) << critter->pid << ": the body is drawn";
        EXPECT_GT(top, height / 2) << critter->pid << ": and lies on the ground";
    }
    EXPECT_EQ(log.text().find("Error"), std::string::npos) << log.text();
}

// Walking art: eight frames a direction whose moves add up to one hex step in every direction, so a walk keeps
// one pace whichever way it goes, and a standing frame whose feet are on the hot spot.
TEST(SampleLook, CrittersWalkAStepInEveryDirection)
{
    const char* const bodies[] = {"hmjmps", "hfjmps", "hmguar", "hmraid", "hmtrad", "mrat"};
    const int step_x[6] = {16, 32, 16, -16, -32, -16};
    const int step_y[6] = {-12, 0, 12, 12, 0, -12};
    std::vector<WorldFile> files = sample_look_files();
    auto find = [&](const std::string& path) -> const std::vector<uint8_t>* {
        for (const WorldFile& file : files) {
            if (file.path == path) {
                return &file.bytes;
            }
        }
        return nullptr;
    };
    auto be16 = [](const std::vector<uint8_t>& b, size_t at) { return static_cast<int16_t>(b[at] << 8 | b[at + 1]); };
    for (const char* body : bodies) {
        const std::vector<uint8_t>* walk = find(std::string("art/critters/") + body + "ab.frm");
        const std::vector<uint8_t>* stand = find(std::string("art/critters/") + body + "aa.frm");
        ASSERT_NE(walk, nullptr) << body;
        ASSERT_NE(stand, nullptr) << body;
        ASSERT_EQ(be16(*walk, 8), 8) << body;
        for (int d = 0; d < 6; d++) {
            size_t at = 62 + ((*walk)[34 + 4 * d] << 24 | (*walk)[35 + 4 * d] << 16 | (*walk)[36 + 4 * d] << 8
                | (*walk)[37 + 4 * d]);
            int x = 0;
            int y = 0;
            std::vector<uint8_t> first;
            std::vector<uint8_t> other;
            for (int f = 0; f < 8; f++) {
                int width = be16(*walk, at);
                int height = be16(*walk, at + 2);
                x += be16(*walk, at + 8);
                y += be16(*walk, at + 10);
                std::vector<uint8_t> pixels(walk->begin() + static_cast<long>(at) + 12,
                    walk->begin() + static_cast<long>(at) + 12 + width * height);
                if (f == 0) {
                    first = pixels;
                } else if (f == 2) {
                    other = pixels;
                }
                at += 12 + static_cast<size_t>(width) * height;
            }
            EXPECT_EQ(x, step_x[d]) << body << " " << d;
            EXPECT_EQ(y, step_y[d]) << body << " " << d;
            // The feet move: a later frame differs from the first.
            EXPECT_NE(first, other) << body << " " << d;
        }
        // The standing frame: the outline's lowest point is in the bottom rows, at the middle.
        int width = be16(*stand, 62);
        int height = be16(*stand, 64);
        bool foot = false;
        for (int y = height - 3; y < height; y++) {
            for (int x = width / 2 - 6; x <= width / 2 + 6; x++) {
                foot = foot || (*stand)[74 + y * width + x] == look_outline_color();
            }
        }
        EXPECT_TRUE(foot) << body;
    }
}

// Every frame of an art file of the built sample set, direction by direction.
struct SetFrame {
    int width;
    int height;
    std::vector<uint8_t> pixels;
};
struct SetArt {
    int fps = 0;
    int action = 0;
    int frames = 0;
    std::vector<std::vector<SetFrame>> directions;
};

bool read_set_art(const std::string& archive, const std::string& name, SetArt* out)
{
    DB_DATABASE* db = db_init(archive.c_str(), nullptr, nullptr, 1);
    if (db == DB_INVALID) {
        return false;
    }
    std::vector<uint8_t> b;
    DB_FILE* stream = db_fopen(name.c_str(), "rb");
    if (stream != nullptr) {
        b = read_all(stream);
        db_fclose(stream);
    }
    db_close(db);
    if (b.size() < 62) {
        return false;
    }
    auto be16 = [&](size_t at) { return static_cast<int16_t>(b[at] << 8 | b[at + 1]); };
    out->fps = be16(4);
    out->action = be16(6);
    out->frames = be16(8);
    for (int d = 0; d < 6; d++) {
        size_t at = 62 + static_cast<size_t>(b[34 + 4 * d] << 24 | b[35 + 4 * d] << 16 | b[36 + 4 * d] << 8
            | b[37 + 4 * d]);
        std::vector<SetFrame> frames;
        for (int f = 0; f < out->frames; f++) {
            if (at + 12 > b.size()) {
                return false;
            }
            SetFrame frame{be16(at), be16(at + 2), {}};
            size_t size = static_cast<size_t>(frame.width) * frame.height;
            if (at + 12 + size > b.size()) {
                return false;
            }
            frame.pixels.assign(b.begin() + static_cast<long>(at) + 12, b.begin() + static_cast<long>(at + 12 + size));
            frames.push_back(frame);
            at += 12 + size;
        }
        out->directions.push_back(frames);
    }
    return true;
}

std::string critter_art_name(const std::string& body, int anim, int weapon)
{
    char first;
    char second;
    if (art_get_code(anim, weapon, &first, &second) == -1) {
        return "";
    }
    return "art\\critters\\" + body + first + second + ".frm";
}

// What the sample set shows when a critter picks something up, uses something or fights: its own figure in
// every frame (the standing figure's colours, its outline, a figure's share of the frame), never a block of
// pixels; and the explosions are a burst of fire. The pick-up and use art keep their timing: three frames,
// the action on the second.
TEST(SampleLookSet, FightArtDrawsTheBodyAndExplosionsBurn)
{
    ScratchDir dir;
    ASSERT_TRUE(sample_copy(dir.path()));
    const std::string critters = dir.join("critter.dat");
    struct Anim {
        int anim;
        int weapon;
    };
    const Anim anims[] = {{10, 0}, {11, 0}, {13, 0}, {14, 0}, {16, 0}, {20, 0}, {21, 0}, {43, 0}, {44, 0},
        {45, 0}, {46, 0}, {0, 5}, {43, 5}, {44, 5}, {45, 5}, {46, 5}};
    const uint8_t outline = look_outline_color();
    for (const char* body : {"hmjmps", "hfjmps", "mrat", "hmguar", "hmraid", "hmtrad"}) {
        SetArt stand;
        ASSERT_TRUE(read_set_art(critters, critter_art_name(body, 0, 0), &stand)) << body;
        std::vector<uint8_t> own;
        for (const std::vector<SetFrame>& direction : stand.directions) {
            for (uint8_t p : direction[0].pixels) {
                if (p != 0 && !contains(own, p)) {
                    own.push_back(p);
                }
            }
        }
        for (const Anim& anim : anims) {
            std::string name = critter_art_name(body, anim.anim, anim.weapon);
            if (name.empty()) {
                continue;  // no art code: the animation falls back to another
            }
            SetArt art;
            bool player_or_rat = std::string(body) == "hmjmps" || std::string(body) == "hfjmps"
                || std::string(body) == "mrat";
            if (!read_set_art(critters, name, &art)) {
                // Only the player's bodies and the rat pick up and use things.
                EXPECT_FALSE(player_or_rat) << name << " is missing";
                continue;
            }
            if (anim.anim == 10 || anim.anim == 11) {
                EXPECT_EQ(art.frames, 3) << name;
                EXPECT_EQ(art.action, 1) << name;
                EXPECT_EQ(art.fps, 10) << name;
            }
            for (size_t d = 0; d < art.directions.size(); d++) {
                for (size_t f = 0; f < art.directions[d].size(); f++) {
                    const SetFrame& frame = art.directions[d][f];
                    size_t drawn = 0;
                    size_t of_body = 0;
                    bool outlined = false;
                    for (uint8_t p : frame.pixels) {
                        drawn += p != 0 ? 1 : 0;
                        of_body += p != 0 && contains(own, p) ? 1 : 0;
                        outlined = outlined || p == outline;
                    }
                    std::string at = name + " direction " + std::to_string(d) + " frame " + std::to_string(f);
                    ASSERT_GT(drawn, 0u) << at;
                    EXPECT_LT(drawn * 4, frame.pixels.size() * 3) << at;
                    // A held weapon may add a colour of its own, never most of the figure.
                    EXPECT_GE(of_body * 10, drawn * 9) << at;
                    EXPECT_TRUE(outlined) << at;
                }
            }
        }
    }

    // Fire: every colour warm or the grey-brown of smoke (red never below green, green never below blue),
    // mostly red over blue, and a burst in the frame, not the frame filled.
    const PaletteBytes palette = sample_palette();
    for (const char* name : {"art\\misc\\misc10.frm", "art\\misc\\misc2.frm"}) {
        SetArt art;
        ASSERT_TRUE(read_set_art(dir.join("master.dat"), name, &art)) << name;
        EXPECT_EQ(art.frames, 3) << name;
        EXPECT_EQ(art.action, 1) << name;
        for (size_t d = 0; d < art.directions.size(); d++) {
            for (size_t f = 0; f < art.directions[d].size(); f++) {
                const SetFrame& frame = art.directions[d][f];
                std::string at = std::string(name) + " direction " + std::to_string(d) + " frame " + std::to_string(f);
                size_t drawn = 0;
                size_t warm = 0;
                size_t cold = 0;
                for (uint8_t p : frame.pixels) {
                    if (p == 0) {
                        continue;
                    }
                    int r = palette[p * 3];
                    int g = palette[p * 3 + 1];
                    int b = palette[p * 3 + 2];
                    drawn++;
                    warm += r > b ? 1 : 0;
                    cold += r < g || g < b ? 1 : 0;
                }
                ASSERT_GT(drawn, 0u) << at;
                EXPECT_LT(drawn * 10, frame.pixels.size() * 8) << at;
                EXPECT_EQ(cold, 0u) << at;
                EXPECT_GE(warm * 2, drawn) << at;
            }
        }
    }
}

// What the screenshot key saves in the map: the floor between squares, the wall, the player's outline at its
// feet and the interface bar below.
TEST(SampleLookShot, ScreenshotKeyTakesTheSampleMap)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    for (const LookShotKey& k : look_shot_keys()) {
        play.key(k.pass, k.key, k.ctrl);
    }
    struct Point {
        int x;
        int y;
    };
    std::vector<Point> corners;
    Point wall = {-1, -1};
    Rect player = {0, 0, -1, -1};
    bool in_map = false;
    play.observe([&] {
        if (obj_dude == nullptr || std::strcmp(map_data.name, "S13ENT.MAP") != 0 || game_user_wants_to_quit != 0) {
            return;
        }
        in_map = true;
        // Where squares meet, on the open ground below the player and the house.
        corners.clear();
        for (int square = 0; square < 100 * 100; square++) {
            int x;
            int y;
            square_coord(square, &x, &y, 0);
            for (Point p : {Point{x, y + 11}, Point{x + 48, y - 1}, Point{x + 32, y + 35}}) {
                if (p.x >= 200 && p.x < 600 && p.y >= 270 && p.y < 370) {
                    corners.push_back(p);
                }
            }
        }
        // The face of the door's wall, two hexes before the door, halfway up.
        int tx;
        int ty;
        tile_coord(WORLD_DOOR_TILE - 2 * 200, &tx, &ty, 0);
        wall = {tx + 16, ty + 8 - 40};
        CacheEntry* handle;
        Art* art = art_ptr_lock(obj_dude->fid, &handle);
        if (art != nullptr) {
            obj_render_box(obj_dude, art, &player);
            art_ptr_unlock(handle);
        }
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_FALSE(play.overran());
    ASSERT_TRUE(in_map);

    SDL_Surface* shot = SDL_LoadBMP(play.dir().join("scr00000.bmp").c_str());
    ASSERT_NE(shot, nullptr) << SDL_GetError();
    ASSERT_EQ(shot->w, 640);
    ASSERT_EQ(shot->h, 480);
    ASSERT_EQ(shot->format->BitsPerPixel, 8);
    auto at = [&](int x, int y) { return static_cast<const uint8_t*>(shot->pixels)[y * shot->pitch + x]; };

    std::vector<uint8_t> ground = look_ground_colors();
    ASSERT_GE(corners.size(), 20u);
    for (Point p : corners) {
        for (Point q : {p, Point{p.x - 1, p.y}, Point{p.x, p.y - 1}, Point{p.x - 1, p.y - 1}}) {
            EXPECT_TRUE(contains(ground, at(q.x, q.y))) << q.x << "," << q.y << ": " << int(at(q.x, q.y));
        }
    }
    ASSERT_GE(wall.x, 0);
    ASSERT_LT(wall.x, 640);
    ASSERT_GE(wall.y, 0);
    for (int dy = 0; dy < 8; dy++) {
        EXPECT_TRUE(contains(look_wall_colors(), at(wall.x, wall.y + dy))) << dy << ": " << int(at(wall.x, wall.y + dy));
    }
    // The player's feet: its outline in the bottom rows of its frame, around the middle.
    ASSERT_GT(player.right, player.left);
    ASSERT_LT(player.bottom, 380);
    int middle = (player.left + player.right) / 2;
    int outline = 0;
    for (int y = player.bottom - 2; y <= player.bottom; y++) {
        for (int x = middle - 6; x <= middle + 6; x++) {
            outline += at(x, y) == look_outline_color() ? 1 : 0;
        }
    }
    EXPECT_GE(outline, 3);
    // The interface bar below the map: its panel and its message monitor.
    EXPECT_EQ(at(5, 470), BAR_PANEL_COLOR);
    EXPECT_EQ(at(180, 455), BAR_MONITOR_COLOR);
    SDL_FreeSurface(shot);
}

} // namespace
