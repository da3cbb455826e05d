// Program start-up: the configuration, the two archives, the window system in the mode of
// "d1_res.ini", the interface fonts, and the program's exit status with and without its data.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform.h"
#include "game/rules/perk.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/base/fontmgr.h"
#include "game/base/game_shared.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gconfig.h"
#include "game/screens/editor.h"
#include "game/screens/worldmap.h"
#include "game/world/map.h"
#include "game/base/message.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "int/window.h"
#include "plib/color/color.h"
#include "plib/vxw/input.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "support/aaf_writer.h"
#include "support/archive_writer.h"
#include "support/debug_capture.h"
#include "support/font_writer.h"
#include "support/game_start_fixture.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/message_writer.h"
#include "support/program_run.h"
#include "support/sample_world.h"
#include "support/scratch.h"
#include "support/shell_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

std::vector<uint8_t> text_font_file()
{
    std::vector<std::pair<int, int>> widths;
    for (int c = 0; c < 256; c++) {
        widths.emplace_back(c, 6);
    }
    return font_file(solid_font(256, 8, 0, widths));
}

// The screenshot texts of "misc.msg".
const char* const kShotTaken = "Screen shot taken.";
const char* const kShotFailed = "Screen shot failed.";

void add_misc_msg(ArchiveWriter& master)
{
    master.add("TEXT\\ENGLISH\\GAME\\MISC.MSG", message_text({{"3", "", kShotTaken}, {"8", "", kShotFailed}}));
}

// The smallest world (art lists and frames, prototypes, "map.msg") as archive members, named as the game asks
// for them; the member named skip is left out.
void add_world(ArchiveWriter& master, ArchiveWriter& critter, const std::string& skip = "")
{
    for (const WorldFile& file : sample_world_files()) {
        std::string name = file.path;
        std::replace(name.begin(), name.end(), '/', '\\');
        std::transform(name.begin(), name.end(), name.begin(),
            [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (name != skip) {
            (file.critter ? critter : master).add(name, file.bytes);
        }
    }
    // The shell's files but "misc.msg", which each test writes with its own texts.
    for (const WorldFile& file : shell_sample_files()) {
        std::string name = file.path;
        std::replace(name.begin(), name.end(), '/', '\\');
        std::transform(name.begin(), name.end(), name.begin(),
            [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (name != skip && name != "TEXT\\ENGLISH\\GAME\\MISC.MSG") {
            master.add(name, file.bytes);
        }
    }
}

// The game's data in dir: a master archive with a text font, an interface font, "misc.msg", a bad-word list and
// the world, and a critter archive with the critter art. The member named skip is left out.
void write_game_data(const ScratchDir& dir, const std::string& skip = "")
{
    ArchiveWriter master;
    master.add("FONT0.FON", text_font_file());
    AafFont aaf = solid_aaf(12, 5, 12, 7);
    aaf.space_width = 4;
    master.add("FONT1.AAF", aaf_file(aaf));
    if (skip != "TEXT\\ENGLISH\\GAME\\MISC.MSG") {
        add_misc_msg(master);
    }
    master.add("DATA\\BADWORDS.TXT", std::string("darn\nheck\n"));
    ArchiveWriter critter;
    add_world(master, critter, skip);
    ASSERT_TRUE(master.write(dir.join("master.dat")));
    ASSERT_TRUE(critter.write(dir.join("critter.dat")));
}

// Starts the built program as "drovane" in dir.
// Starts the built program as "drovane" in dir; it leaves from the main menu by itself.
ProgramRun run_program(const ScratchDir& dir, std::vector<std::string> args = {})
{
    return run_built_program("drovane", dir.path(), std::move(args), {QUIT_FROM_MENU});
}

TEST(Program, FreshMachineWithoutArchivesEndsWithStatusOne)
{
    ScratchDir dir;
    ProgramRun run = run_program(dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Could not find the master datafile."), std::string::npos) << run.err;
    EXPECT_FALSE(file_exists(dir.join("drovane.cfg")));
}

TEST(Program, WithItsDataStartsTheWindowSystemAndEndsCleanly)
{
    ScratchDir dir;
    write_game_data(dir);
    ASSERT_TRUE(write_file(dir.join("d1_res.ini"), "[MAIN]\nSCR_WIDTH=800\nSCR_HEIGHT=600\nWINDOWED=1\n"));
    ProgramRun run = run_program(dir, {"[sound]music=0"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Could not"), std::string::npos) << run.err;
    std::string cfg = read_text(dir.join("drovane.cfg"));
    EXPECT_NE(cfg.find("master_dat=master.dat"), std::string::npos);
    EXPECT_NE(cfg.find("music=1"), std::string::npos);  // the one-off setting is not kept
}

TEST(Program, MissingCritterArchiveIsReportedToo)
{
    ScratchDir dir;
    write_game_data(dir);
    ASSERT_EQ(std::remove(dir.join("critter.dat").c_str()), 0);
    ProgramRun run = run_program(dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Could not find the critter datafile."), std::string::npos) << run.err;
    EXPECT_FALSE(file_exists(dir.join("drovane.cfg")));
}

TEST(Program, CutArchiveOrDamagedMessagesSayWhatStoppedTheStart)
{
    // Half an archive, and a "misc.msg" whose entry never closes: each ends with status 1 and a line on
    // standard error that names what failed.
    ScratchDir cut;
    write_game_data(cut);
    std::vector<uint8_t> master = read_file(cut.join("master.dat"));
    master.resize(master.size() / 2);
    ASSERT_TRUE(write_file(cut.join("master.dat"), master));
    ProgramRun run = run_program(cut);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(run.err.find("DROVANE could not start") != std::string::npos
        || run.err.find("Could not find the master datafile.") != std::string::npos)
        << run.err;

    ScratchDir damaged;
    write_game_data(damaged);
    ASSERT_TRUE(write_file(damaged.join("data/text/english/game/misc.msg"), std::string("{100}{}{Unclosed")));
    run = run_program(damaged);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("message_load failed on"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("misc.msg"), std::string::npos) << run.err;
}

TEST(Program, MissingWorldFileEndsWithStatusOneWithoutSaving)
{
    ScratchDir dir;
    write_game_data(dir, "TEXT\\ENGLISH\\GAME\\PROTO.MSG");
    ProgramRun run = run_program(dir);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_FALSE(file_exists(dir.join("drovane.cfg")));
}

class GameInit : public GameStartTest {};

TEST_F(GameInit, BringsUpTheModeOfTheIniAndTheInterfaceFonts)
{
    write_game_data(dir);
    ASSERT_TRUE(write_file(dir.join("d1_res.ini"), "[MAIN]\nSCR_WIDTH=800\nSCR_HEIGHT=600\n"));
    std::string started;
    our_town = 4;
    character_points = 0;
    {
        DebugCapture start_log;
        ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0) << start_log.text();
        started = start_log.text();
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(win_active());
    EXPECT_EQ(screenGetWidth(), 800);
    EXPECT_EQ(screenGetHeight(), 600);
    EXPECT_EQ(windowGetXres(), 640);
    int splash = -1;
    ASSERT_TRUE(config_get_value(&game_config, "system", "splash", &splash));
    EXPECT_EQ(splash, 0);  // no picture: the key keeps its value
    EXPECT_EQ(text_curr(), 0);
    text_font(101);
    EXPECT_EQ(text_curr(), 101);
    EXPECT_EQ(text_height(), 12);
    EXPECT_EQ(text_width("  "), 8);
    text_font(0);

    // The module starts that exist so far, in their order: the bad-word list, the movie and sound layers, the
    // map view with art, tiles, objects and the interface bar, the prototypes, the animations, "misc.msg".
    EXPECT_EQ(message_bad_word_count(), 2);
    EXPECT_EQ(misc_message_file.count, 2);
    // (The player's character file is not read yet, which proto_init logs between its steps.)
    EXPECT_NE(started.find(">gsound_init\t>initMovie\t\t>gmovie_init\t>moviefx_init\t>art_init\t\t>tile_init\t\t"
                           ">obj_init\t\t>cycle_init\t\t>intface_init\t\t>iso_init\t"),
        std::string::npos)
        << started;
    EXPECT_NE(started.find(">proto_init\t>anim_init\t>scr_init\t>game_load_info\t>scr_game_init\t>init_world_map\t"
                           ">CharEditInit\t>wrx_init\t\t>InitLoadSave\t>gdialog_init\t>combat_init\t>automap_init\t"
                           ">message_init\t>message_load\t>scr_disable\t>init_options_menu\n"),
        std::string::npos)
        << started;
    EXPECT_LT(started.find(">iso_init\t"), started.find(">proto_init\t"));
    // The screens' starts reach their own modules.
    EXPECT_EQ(our_town, 0);
    EXPECT_EQ(character_points, 5);
    EXPECT_EQ(started.find("Failed on"), std::string::npos) << started;
    // The map view spans the screen above the 100 rows of the interface bar.
    ASSERT_NE(display_win, -1);
    Rect view;
    ASSERT_EQ(win_get_rect(display_win, &view), 0);
    EXPECT_EQ(view.left, 0);
    EXPECT_EQ(view.top, 0);
    EXPECT_EQ(view.right - view.left + 1, 800);
    EXPECT_EQ(view.bottom - view.top + 1, 500);
    EXPECT_NE(display_buf, nullptr);
    EXPECT_NE(obj_dude, nullptr);
    EXPECT_STREQ(proto_none_str, "nothing");
    // The rat, the guard, the trader and the raider, a name and a description each.
    EXPECT_EQ(proto_msg_files[1].count, 8);
    // The rules' message files are loaded at start-up.
    EXPECT_STREQ(stat_name(STAT_STRENGTH), "Strength");
    EXPECT_STREQ(skill_name(17), "Outdoors");
    EXPECT_STREQ(perk_name(0), "Sizing Up");
    EXPECT_STREQ(trait_name(15), "Born Talent");
    Proto* rat = nullptr;
    EXPECT_EQ(proto_ptr(0x1000001, &rat), 0);
    EXPECT_NE(rat, nullptr);

    // F12's screenshot goes to the next free "scr%.5d.bmp" of the current directory and says so in the words of
    // "misc.msg" in the message monitor; a failed one too.
    unsigned char pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char palette[768] = {0};
    auto newest_line = [] { return std::string(display_line((display_start() + DISPLAY_LINES - 1) % DISPLAY_LINES)); };
    EXPECT_EQ(game_screendump(4, 2, pixels, palette), 0);
    EXPECT_TRUE(file_exists(dir.join("scr00000.bmp")));
    EXPECT_NE(newest_line().find(kShotTaken), std::string::npos) << newest_line();
    EXPECT_EQ(game_screendump(0, 0, nullptr, palette), -1);
    EXPECT_NE(newest_line().find(kShotFailed), std::string::npos) << newest_line();

    EXPECT_TRUE(game_exit());
    EXPECT_EQ(misc_message_file.count, 0);
    EXPECT_EQ(message_bad_word_count(), 0);
    EXPECT_EQ(display_win, -1);
    EXPECT_EQ(obj_dude, nullptr);
    EXPECT_EQ(proto_main_msg_file.count, 0);
    EXPECT_FALSE(win_active());
    EXPECT_TRUE(file_exists(dir.join("drovane.cfg")));
    text_remove_manager(100);
}

std::vector<uint8_t> splash_file(uint8_t red)
{
    std::vector<uint8_t> bytes(10 + 768 + 640 * 480, 0);
    bytes[10 + 3] = red;  // entry 1
    bytes[10 + 4] = 20;
    bytes[10 + 5] = 90;   // above 6 bits: shown as 63
    return bytes;
}

TEST_F(GameInit, SplashTriesOnwardFromTheStoredIndexAndWrapsAfterNine)
{
    ArchiveWriter master;
    master.add("FONT0.FON", text_font_file());
    master.add("ART\\SPLASH\\SPLASH0.RIX", splash_file(10));
    master.add("ART\\SPLASH\\SPLASH5.RIX", splash_file(40));
    add_misc_msg(master);
    ArchiveWriter critter;
    add_world(master, critter);
    ASSERT_TRUE(master.write(dir.join("master.dat")));
    ASSERT_TRUE(critter.write(dir.join("critter.dat")));
    ASSERT_TRUE(write_file(dir.join("drovane.cfg"), "[system]\nsplash=7\n"));
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    int splash = -1;
    ASSERT_TRUE(config_get_value(&game_config, "system", "splash", &splash));
    EXPECT_EQ(splash, 1);  // 7, 8, 9, then 0 shows
    unsigned char* shown = getSystemPalette();
    EXPECT_EQ(shown[3], 10);
    EXPECT_EQ(shown[4], 20);
    EXPECT_EQ(shown[5], 63);
    game_splash_screen();
    ASSERT_TRUE(config_get_value(&game_config, "system", "splash", &splash));
    EXPECT_EQ(splash, 6);  // 1 to 4 missing, 5 shows
    EXPECT_EQ(getSystemPalette()[3], 40);
    game_exit();
    EXPECT_NE(read_text(dir.join("drovane.cfg")).find("splash=6"), std::string::npos);
    text_remove_manager(100);
}

// The colour the screen shows at its centre, as presented.
struct Shown {
    uint8_t r, g, b;
    bool operator==(const Shown& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::vector<Shown> presented;

Shown centre_colour()
{
    SDL_Surface* s = gSdlTextureSurface;
    SDL_LockSurface(s);
    const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + (s->h / 2) * s->pitch;
    uint32_t pixel = 0;
    std::memcpy(&pixel, row + (s->w / 2) * s->format->BytesPerPixel, s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    Shown c {};
    SDL_GetRGB(pixel, s->format, &c.r, &c.g, &c.b);
    return c;
}

// A splash after another picture fades in from black: the first frame presented with it is black, never the
// picture in the previous palette's colours, and the colours only rise to the picture's own.
TEST_F(GameInit, SplashFadesInFromBlack)
{
    ArchiveWriter master;
    master.add("FONT0.FON", text_font_file());
    std::vector<uint8_t> first = splash_file(60);
    std::vector<uint8_t> second = splash_file(40);
    std::fill(second.begin() + 10 + 768, second.end(), 1); // every pixel colour 1: (40, 20, 63)
    master.add("ART\\SPLASH\\SPLASH0.RIX", first);
    master.add("ART\\SPLASH\\SPLASH1.RIX", second);
    add_misc_msg(master);
    ArchiveWriter critter;
    add_world(master, critter);
    ASSERT_TRUE(master.write(dir.join("master.dat")));
    ASSERT_TRUE(critter.write(dir.join("critter.dat")));
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    // Picture 0 left its palette; picture 1 comes next. Each frame's wait records what was presented.
    presented.clear();
    platform_set_clock([] { return fade_tick; }, [](uint32_t ms) {
        presented.push_back(centre_colour());
        fade_tick += ms;
    });
    game_splash_screen();
    ASSERT_GE(presented.size(), 3u);
    EXPECT_EQ(presented.front(), (Shown { 0, 0, 0 }));
    EXPECT_EQ(presented.back(), (Shown { 160, 80, 252 }));
    for (size_t i = 1; i < presented.size(); i++) {
        EXPECT_LE(presented[i - 1].r, presented[i].r) << i;
        EXPECT_LE(presented[i - 1].b, presented[i].b) << i;
    }
    game_exit();
    text_remove_manager(100);
}

// A required file missing stops start-up at its step, which is named in the log; what started before it is
// closed again and nothing is saved.
TEST_F(GameInit, MissingRequiredFileFailsItsStep)
{
    struct Case {
        const char* missing;
        const char* log;
        const char* file;
    } cases[] = {
        {"ART\\TILES\\TILES.LST", "art_init failed in iso_init\nFailed on iso_init\n", "tiles\\tiles.lst\""},
        {"ART\\CRITTERS\\CRITTERS.LST", "art_init failed in iso_init\nFailed on iso_init\n",
            "critters\\critters.lst\""},
        {"TEXT\\ENGLISH\\GAME\\INTRFACE.MSG", "intface_init failed in iso_init\nFailed on iso_init\n",
            "intrface.msg\""},
        {"TEXT\\ENGLISH\\GAME\\PROTO.MSG", "Failed on proto_init\n", "proto.msg\""},
        {"TEXT\\ENGLISH\\GAME\\PRO_CRIT.MSG", "Failed on proto_init\n", "pro_crit.msg\""},
        {"TEXT\\ENGLISH\\GAME\\SCRIPT.MSG", "Error loading script message file!Failed on scr_game_init\n",
            "script.msg\""},
        {"DATA\\SHELM13.GAM", ">scr_init\tFailed on game_load_info\n", "\"data\\shelm13.gam\""},
        {"TEXT\\ENGLISH\\GAME\\COMBAT.MSG", ">gdialog_init\tFailed on combat_init\n", "combat.msg\""},
        {"TEXT\\ENGLISH\\GAME\\MISC.MSG", ">automap_init\t>message_init\tFailed on message_load\n",
            "misc.msg\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        moviefx_forget();
        write_game_data(dir, c.missing);
        DebugCapture log;
        testing::internal::CaptureStderr();
        EXPECT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), -1);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.text().find(c.log), std::string::npos) << log.text();
        // Standard error names the step that failed and the file that stopped it (in any letter case).
        std::string step = c.log;
        step = step.substr(step.rfind("Failed on ") + 10);
        step.pop_back();
        EXPECT_NE(err.find("DROVANE could not start: " + step + " failed"), std::string::npos) << err;
        std::string lower = err;
        for (char& ch : lower) {
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        EXPECT_NE(lower.find(c.file), std::string::npos) << err;
        EXPECT_EQ(log.text().find(">message_load"), std::string::npos) << log.text();
        EXPECT_FALSE(win_active());
        EXPECT_EQ(display_win, -1);
        EXPECT_EQ(obj_dude, nullptr);
        EXPECT_EQ(num_game_global_vars, 0);
        EXPECT_EQ(misc_message_file.count, 0);
        // Nothing is left to close, and the configuration is not written.
        EXPECT_FALSE(game_exit());
        EXPECT_FALSE(file_exists(dir.join("drovane.cfg")));
        text_remove_manager(100);
    }
}

// A checked step of the screens that fails stops start-up at once with its name in the log: no later step
// runs, and what started before it is closed again without saving.
TEST_F(GameInit, FailingScreenStepStopsStartUp)
{
    struct Case {
        const char* step;
        const char* log;
    } cases[] = {
        {"init_world_map", ">scr_game_init\tFailed on init_world_map\n"},
        {"gdialog_init", ">wrx_init\t\t>InitLoadSave\tFailed on gdialog_init\n"},
        {"automap_init", ">combat_init\tFailed on automap_init\n"},
    };
    write_game_data(dir);
    static const char* failing = nullptr;
    static std::vector<std::string> seen;
    const GameTestHooks hooks{[](const char* step, int result) {
        seen.emplace_back(step);
        return std::strcmp(step, failing) == 0 ? -1 : result;
    }};
    game_set_test_hooks(&hooks);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        moviefx_forget();
        failing = c.step;
        seen.clear();
        DebugCapture log;
        EXPECT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), -1);
        EXPECT_NE(log.text().find(c.log), std::string::npos) << log.text();
        EXPECT_EQ(log.text().find(std::string(">") + c.step), std::string::npos) << log.text();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), c.step);  // no checked step after it ran
        EXPECT_FALSE(win_active());
        EXPECT_EQ(obj_dude, nullptr);
        EXPECT_EQ(num_game_global_vars, 0);
        EXPECT_FALSE(game_exit());
        EXPECT_FALSE(file_exists(dir.join("drovane.cfg")));
        text_remove_manager(100);
    }
}

// Between games the modules return to their state after start-up: the event queue empties, the map view stays.
TEST_F(GameInit, ResetBetweenGamesKeepsTheStartedModules)
{
    write_game_data(dir);
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    int view = display_win;
    ASSERT_EQ(queue_add(100, obj_dude, nullptr, EVENT_TYPE_FLARE), 0);
    ASSERT_EQ(queue_find(obj_dude, EVENT_TYPE_FLARE), 1);
    game_user_wants_to_quit = QUIT_REQUEST_MAIN_MENU;
    // The screens' state of the game that ends returns to its start too.
    our_town = 4;
    character_points = 0;
    EXPECT_EQ(game_reset(), 0);
    EXPECT_EQ(queue_find(obj_dude, EVENT_TYPE_FLARE), 0);
    EXPECT_EQ(game_user_wants_to_quit, QUIT_REQUEST_NONE);
    EXPECT_EQ(our_town, 0);
    EXPECT_EQ(character_points, 5);
    EXPECT_EQ(display_win, view);
    EXPECT_NE(obj_dude, nullptr);
    EXPECT_STREQ(proto_none_str, "nothing");
    EXPECT_TRUE(game_exit());
    text_remove_manager(100);
}

// Every file under dir, by path.
std::set<std::string> files_in(const ScratchDir& dir)
{
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        files.insert(entry.path().string());
    }
    return files;
}

// A new game whose start map is missing: the load fails (its box answered) and leaves the world empty, and
// going back to the menu from there writes nothing (no saved map, no configuration).
TEST_F(GameInit, NewGameWithoutItsStartMapWritesNothing)
{
    write_game_data(dir, "MAPS\\S13ENT.MAP");
    InputDriver driver;
    ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
    std::set<std::string> before = files_in(dir);
    testing::internal::CaptureStderr();
    {
        InputScript box(driver);
        box.idle().code(27);
        EXPECT_EQ(main_load_new("S13Ent.map"), -1);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("map_load failed on \"maps\\S13Ent.map\""), std::string::npos) << err;
    EXPECT_STREQ(map_data.name, "");
    ASSERT_NE(obj_dude, nullptr);
    obj_turn_off(obj_dude, nullptr);
    map_exit();
    EXPECT_EQ(game_reset(), 0);
    EXPECT_EQ(files_in(dir), before);
    EXPECT_TRUE(game_exit());
    text_remove_manager(100);
}

TEST_F(GameInit, WindowSystemFailureShowsItsTextAndEnds)
{
    // Archives without a text font: the window system cannot start its text layer.
    ArchiveWriter empty;
    empty.add("README.TXT", std::string("x"));
    ASSERT_TRUE(empty.write(dir.join("master.dat")));
    ASSERT_TRUE(empty.write(dir.join("critter.dat")));
    EXPECT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), -1);
    EXPECT_EQ(boxes, std::vector<std::string>{"Couldn't find/load text fonts\n"});
    EXPECT_EQ(exits, std::vector<int>{1});
    EXPECT_FALSE(game_exit());
    EXPECT_FALSE(file_exists(dir.join("drovane.cfg")));
}

TEST(WindowInitText, ForEachResult)
{
    struct Case {
        int result;
        const char* text;
    } cases[] = {
        {1, "Error initializing video mode 640x480\n"},
        {2, "Not enough memory to initialize video mode\n"},
        {7, "Error initializing default database.\n"},
        {8, ""},
        {11, "Failure initializing input devices.\n"},
        {42, "Unknown error code 42\n"},
    };
    for (const Case& c : cases) {
        char text[260];
        windowInitErrorText(c.result, 640, 480, text, sizeof(text));
        EXPECT_STREQ(text, c.text) << c.result;
    }
}

// The program's own flow: each idle time-out of the menu and each 'd' plays the intro movie while there are no
// demos, then the menu comes back; Escape leaves with status 0. The clock runs a second a read while the menu
// waits, and each visit to the menu is answered by the next entry of `visits` (0: let it time out).
class MainFlow : public GameStartTest {
protected:
    static inline std::vector<int> visits;
    static inline int seen = 0;
    static inline bool was_in_menu = false;
    static inline uint32_t now = 0;

    static uint32_t tick()
    {
        if (in_main_menu && !was_in_menu) {
            int code = seen < static_cast<int>(visits.size()) ? visits[seen] : 27;
            seen++;
            if (code != 0) {
                VXW_add_input_buffer(code);
            }
        }
        was_in_menu = in_main_menu;
        now += in_main_menu ? 1000 : 1;
        return now;
    }
    static int count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            n++;
        }
        return n;
    }
};

TEST_F(MainFlow, IdleTimeOutAndDemoKeyPlayTheIntroWithoutDemos)
{
    write_game_data(dir);
    visits = {0, 'd', 0, 27};
    seen = 0;
    was_in_menu = false;
    platform_set_clock(tick, [](uint32_t ms) { now += ms; });
    // As the program's entry has it: the window is taken as active.
    bool was_active = VXW95_isActive;
    VXW95_isActive = true;
    DebugCapture log;
    char* args[] = {arg0, nullptr};
    EXPECT_EQ(vxw_main(1, args), 0);
    VXW95_isActive = was_active;
    EXPECT_EQ(seen, 4);
    const std::string& text = log.text();
    EXPECT_EQ(count(text, "Main menu timed-out\n"), 2) << text;
    // The logo and the intro at start-up, then the intro for each idle action.
    EXPECT_EQ(count(text, "Playing movie: studio.mve\n"), 1) << text;
    EXPECT_EQ(count(text, "Playing movie: intro.mve\n"), 4) << text;
    size_t timed_out = text.find("Main menu timed-out\n");
    ASSERT_NE(timed_out, std::string::npos);
    EXPECT_NE(text.find("Playing movie: intro.mve\n", timed_out), std::string::npos);
    text_remove_manager(100);
}

TEST(GameShell, VersionTextAndQuitRequestStartClear)
{
    char buffer[32];
    EXPECT_STREQ(getverstr(buffer, sizeof(buffer)), "DROVANE 1.1");
    EXPECT_EQ(game_user_wants_to_quit, QUIT_REQUEST_NONE);
    EXPECT_TRUE(autorun_mutex_create());
}

} // namespace
