// The options menu, the preferences screen with its knobs, switches and sliders, the brightness steps, the
// pause window and the preferences' section of a saved game, on the sample data set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gconfig.h"
#include "game/shell/gmouse_local.h"
#include "game/shell/options.h"
#include "game/shell/text_object.h"
#include "game/sound/gsound.h"
#include "game/sound/moviefx.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/palette.h"
#include "int/sound.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/scratch.h"
#include "support/screen_shot.h"
#include "support/shell_game.h"
#include "support/sample_world.h"
#include "support/shell_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

class Options : public ShellGame {
protected:
    void TearDown() override
    {
        std::remove("data/prefs.sav");
        ShellGame::TearDown();
    }
    // The options menu, the preferences screen opened with 'p'; the script's steps act there, then Escape
    // leaves the menu.
    void preferences_screen(const std::function<void(InputScript&)>& script)
    {
        EXPECT_EQ(run([&](InputScript& s) {
            s.code('p');
            script(s);
            s.code(27);
        }, [] { return do_options(); }), 0);
    }
};

std::string config_file()
{
    std::ifstream in(GAME_CONFIG_FILE_NAME);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool file_exists(const char* name)
{
    return std::ifstream(name).good();
}

TEST_F(Options, StartUpClampsConfiguredValuesAndDefaultsWhatIsNoNumber)
{
    config_set_value(&game_config, "preferences", "game_difficulty", 9);
    config_set_value(&game_config, "preferences", "violence_level", -4);
    config_set_value(&game_config, "sound", "master_volume", 40000);
    config_set_string(&game_config, "preferences", "brightness", "2.0");
    config_set_string(&game_config, "preferences", "text_base_delay", "nan");
    config_set_string(&game_config, "preferences", "mouse_sensitivity", "0.5");
    init_options_menu();
    EXPECT_EQ(preferences.game_difficulty, 2);
    EXPECT_EQ(preferences.violence_level, 0);
    EXPECT_EQ(preferences.master_volume, 32767);
    EXPECT_EQ(preferences.gamma_value, GAMMA_MAX);
    EXPECT_EQ(preferences.text_delay, 3.5);
    EXPECT_EQ(preferences.mouse_sens, 1.0);
    // Untouched keys keep their defaults.
    EXPECT_EQ(preferences.combat_difficulty, 1);
    EXPECT_EQ(preferences.music_volume, 22281);
    EXPECT_EQ(preferences.target_highlight, 2);
}

// The text delay read from the configuration file at its fastest and slowest: a floating text stays the delay
// plus, for each of its lines, a line delay of 0.4 s for each second above the fastest (at most 2 s), counted
// on the background clock from the pass it was made in, and is gone at the next check after that.
TEST_F(Options, TheTextDelayTimesHowLongFloatingTextsStay)
{
    const char* long_text = "Welcome to the post, stranger. I keep the peace here, and I sell what I can spare.";
    struct Case {
        const char* delay;
        const char* text;
        int lines;
        uint32_t stays;
    } cases[] = {
        {"1.0", "Welcome!", 1, 1000},
        {"1.0", long_text, 4, 1000},
        {"6.0", "Welcome!", 1, 6000 + 2000},
        {"6.0", long_text, 4, 6000 + 4 * 2000},
    };
    double old_delay = 3.5;
    config_get_double(&game_config, "preferences", "text_base_delay", &old_delay);
    text_object_enable();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.delay) + " " + c.text);
        config_set_string(&game_config, "preferences", "text_base_delay", c.delay);
        init_options_menu();
        uint32_t made = driver.now() + 1000;
        driver.set_time(made);
        process_bk();
        ASSERT_EQ(text_object_create(nullptr, c.text, 101, colorTable[0x7FFF], -1, nullptr), 0);
        ASSERT_EQ(text_object_count(), 1);
        EXPECT_EQ(text_object_at(0)->linesCount, c.lines);
        driver.set_time(made + c.stays);
        process_bk();
        EXPECT_EQ(text_object_count(), 1) << "still there after " << c.stays << " ms";
        driver.set_time(made + c.stays + 1);
        process_bk();
        EXPECT_EQ(text_object_count(), 0) << "gone after " << c.stays + 1 << " ms";
        text_object_reset();
    }
    config_set_double(&game_config, "preferences", "text_base_delay", old_delay);
    init_options_menu();
}

// A new game floats the guard's greeting while its map loads behind black; the map then fades in. The greeting's
// time runs from the end of the fade, when it is first seen: at the fastest and the slowest delay it stays on the
// shown map for the whole of it, and is gone just after.
TEST_F(Options, TheNewGamesGreetingStaysItsWholeTimeOnTheMapFadedIn)
{
    struct Case {
        const char* delay;
        uint32_t stays;
    } cases[] = {{"1.0", 1000}, {"6.0", 6000 + 2000}};
    double old_delay = 3.5;
    config_get_double(&game_config, "preferences", "text_base_delay", &old_delay);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        config_set_string(&game_config, "preferences", "text_base_delay", c.delay);
        init_options_menu();
        process_bk();
        uint32_t started = driver.now();
        ASSERT_EQ(main_load_new("S13Ent.map"), 0);
        // The fades wait on the clock: the map is shown from the last one's end, well after the load began.
        uint32_t shown = driver.now();
        EXPECT_EQ(palette_fade_end_time(), shown);
        EXPECT_GT(shown - started, 1000u);
        EXPECT_EQ(std::memcmp(getSystemPalette(), cmap, sizeof(cmap)), 0) << "the map is shown";
        ASSERT_EQ(text_object_count(), 1);
        Object* speaker = obj_from_handle(text_object_at(0)->owner);
        ASSERT_NE(speaker, nullptr);
        EXPECT_EQ(speaker->id, WORLD_GUARD_ID);
        driver.set_time(shown + c.stays);
        process_bk();
        EXPECT_EQ(text_object_count(), 1) << "still there " << c.stays << " ms after the fade";
        driver.set_time(shown + c.stays + 1);
        process_bk();
        EXPECT_EQ(text_object_count(), 0) << "gone " << c.stays + 1 << " ms after the fade";
        // Back out of the world as the game's loop leaves it.
        obj_turn_off(obj_dude, nullptr);
        map_exit();
        EXPECT_EQ(game_reset(), 0);
    }
    config_set_double(&game_config, "preferences", "text_base_delay", old_delay);
    init_options_menu();
}

TEST_F(Options, BrightnessStepsSixteenTimesToItsTopAndSavesEachStep)
{
    config_set_double(&game_config, "preferences", "brightness", 1.0);
    for (int i = 0; i < 16; i++) {
        IncGamma();
    }
    EXPECT_DOUBLE_EQ(preferences.gamma_value, GAMMA_MAX);
    EXPECT_NE(config_file().find("brightness=1.17"), std::string::npos) << config_file();
    // At the top a further step changes nothing and writes no file.
    std::remove(GAME_CONFIG_FILE_NAME);
    IncGamma();
    EXPECT_DOUBLE_EQ(preferences.gamma_value, GAMMA_MAX);
    EXPECT_FALSE(file_exists(GAME_CONFIG_FILE_NAME));
    for (int i = 0; i < 20; i++) {
        DecGamma();
    }
    EXPECT_EQ(preferences.gamma_value, GAMMA_MIN);
    // A step starts from the configured value, not the variable.
    config_set_double(&game_config, "preferences", "brightness", 1.0);
    preferences.gamma_value = 1.1;
    IncGamma();
    EXPECT_DOUBLE_EQ(preferences.gamma_value, GAMMA_MIN + GAMMA_STEP);
}

// Writes the section through the database's save stream and reads it back.
int round_trip(const std::function<void(DB_FILE*)>& write)
{
    DB_FILE* out = db_fopen_save("prefs.sav", "wb");
    if (out == nullptr) {
        return -2;
    }
    write(out);
    if (db_fcommit(out) != 0) {
        return -3;
    }
    DB_FILE* in = db_fopen("prefs.sav", "rb");
    if (in == nullptr) {
        return -2;
    }
    int result = load_options(in);
    db_fclose(in);
    return result;
}

TEST_F(Options, SavedGameSectionRoundTripsAndABadOneGivesTheDefaults)
{
    preferences.text_delay = 3.5;
    preferences.gamma_value = 1.0112495422363281;
    preferences.game_difficulty = 0;
    preferences.sndfx_volume = 1234;
    preferences.player_speedup = 1;
    EXPECT_EQ(round_trip([](DB_FILE* out) { EXPECT_EQ(save_options(out), 0); }), 0);
    EXPECT_EQ(preferences.text_delay, 3.5);
    EXPECT_EQ(preferences.gamma_value, static_cast<double>(1.0112495422363281f));
    EXPECT_EQ(preferences.game_difficulty, 0);
    EXPECT_EQ(preferences.sndfx_volume, 1234);
    EXPECT_EQ(preferences.player_speedup, 1);
    // The loaded values reach the configuration data.
    int volume = 0;
    config_get_value(&game_config, "sound", "sndfx_volume", &volume);
    EXPECT_EQ(volume, 1234);

    // Short by a value: the defaults, and -1.
    EXPECT_EQ(round_trip([](DB_FILE* out) {
        for (int i = 0; i < 19; i++) {
            db_fwriteInt32(out, 0);
        }
    }), -1);
    EXPECT_EQ(preferences.game_difficulty, 1);
    EXPECT_EQ(preferences.sndfx_volume, 22281);
    EXPECT_EQ(preferences.player_speedup, 0);

    // Damaged values: out of range ints are clamped, floats that are no number take their defaults.
    EXPECT_EQ(round_trip([](DB_FILE* out) {
        for (int i = 0; i < 13; i++) {
            db_fwriteInt32(out, 99);
        }
        db_fwriteFloat(out, std::nanf(""));
        for (int i = 0; i < 4; i++) {
            db_fwriteInt32(out, -7);
        }
        db_fwriteFloat(out, std::nanf(""));
        db_fwriteFloat(out, 9.0f);
    }), 0);
    EXPECT_EQ(preferences.game_difficulty, 2);
    EXPECT_EQ(preferences.violence_level, 3);
    EXPECT_EQ(preferences.combat_speed, 50);
    EXPECT_EQ(preferences.master_volume, 0);
    EXPECT_EQ(preferences.text_delay, 3.5);
    EXPECT_EQ(preferences.gamma_value, 1.0);
    EXPECT_EQ(preferences.mouse_sens, 2.5);
}

// Each value of a loaded section reaches the part of the game that uses it, none in another's place. Over the four
// sections every two switches differ in one at least (switch k is on where bit c of k + 1 is set), and the
// volumes differ in each.
TEST_F(Options, EachLoadedPreferenceReachesTheGameInItsOwnPlace)
{
    struct Row {
        const char* name;
        int32_t high;
    };
    const Row rows[] = {{"game_difficulty", 2}, {"combat_difficulty", 2}, {"violence_level", 3},
        {"target_highlight", 2}, {"running_burning_guy", 1}, {"combat_messages", 1}, {"combat_taunts", 1},
        {"language_filter", 1}, {"running", 1}, {"subtitles", 1}, {"item_highlight", 1}, {"combat_speed", 50},
        {"player_speedup", 1}};
    const char* const volume_names[] = {"master_volume", "music_volume", "sndfx_volume", "speech_volume"};
    for (int c = 0; c < 4; c++) {
        SCOPED_TRACE("section " + std::to_string(c));
        int32_t values[13];
        for (int k = 0; k < 13; k++) {
            values[k] = ((k + 1) >> c & 1) != 0 ? rows[k].high : 0;
        }
        const int32_t volumes[4] = {1000 + 5000 * c, 2000 + 5000 * c, 3000 + 5000 * c, 4000 + 5000 * c};
        const float delay = 2.0f + static_cast<float>(c);
        const float gamma = 1.0f + 0.03125f * static_cast<float>(c + 1);
        const float mouse = 1.125f + 0.25f * static_cast<float>(c);
        EXPECT_EQ(round_trip([&](DB_FILE* out) {
            for (int32_t value : values) {
                db_fwriteInt32(out, value);
            }
            db_fwriteFloat(out, delay);
            for (int32_t volume : volumes) {
                db_fwriteInt32(out, volume);
            }
            db_fwriteFloat(out, gamma);
            db_fwriteFloat(out, mouse);
        }), 0);

        EXPECT_EQ(soundGetMasterVolume(), volumes[0]);
        EXPECT_EQ(gsound_get_master_volume(), volumes[0]);
        EXPECT_EQ(gsound_background_volume_get(), volumes[1]);
        EXPECT_EQ(gsound_get_sfx_volume(), volumes[2]);
        EXPECT_EQ(gsound_speech_volume_get(), volumes[3]);
        // The rules, the animations and the interface read the rest from the configuration.
        for (int k = 0; k < 13; k++) {
            int value = -1;
            EXPECT_TRUE(config_get_value(&game_config, "preferences", rows[k].name, &value)) << rows[k].name;
            EXPECT_EQ(value, values[k]) << rows[k].name;
        }
        for (int i = 0; i < 4; i++) {
            int value = -1;
            EXPECT_TRUE(config_get_value(&game_config, "sound", volume_names[i], &value)) << volume_names[i];
            EXPECT_EQ(value, volumes[i]) << volume_names[i];
        }
        // A line stays 0.4 s for each second of the delay past the first.
        const double line = (delay - 1.0) * 0.4;
        double configured = 0.0;
        EXPECT_TRUE(config_get_double(&game_config, "preferences", "text_line_delay", &configured));
        EXPECT_NEAR(configured, line, 1e-6);
        EXPECT_TRUE(config_get_double(&game_config, "preferences", "text_base_delay", &configured));
        EXPECT_NEAR(configured, delay, 1e-6);
        EXPECT_TRUE(config_get_double(&game_config, "preferences", "brightness", &configured));
        EXPECT_NEAR(configured, gamma, 1e-6);
        EXPECT_TRUE(config_get_double(&game_config, "preferences", "mouse_sensitivity", &configured));
        EXPECT_NEAR(configured, mouse, 1e-6);
        EXPECT_EQ(text_object_get_base_delay(), 2 + c);
        EXPECT_EQ(text_object_get_line_delay(), static_cast<int>(line));
        EXPECT_EQ(colorGetGamma(), gamma);
        EXPECT_EQ(mouse_get_sensitivity(), mouse);
        // The pointer's highlight follows the loaded switch, not the one configured before the load.
        EXPECT_EQ(gmouse_3d_item_highlight, values[10] != 0);
    }
}

TEST_F(Options, MenuClosesOnEscapeAndAConfirmedQuit)
{
    EXPECT_EQ(run([](InputScript& s) { s.code(27); }, [] { return do_options(); }), 0);
    EXPECT_EQ(run([](InputScript& s) { s.code('d'); }, [] { return do_options(); }), 0);
    // Save and load open their screens, which Escape closes, and come back to the menu.
    EXPECT_EQ(run([](InputScript& s) { s.code('s').code(27).code('l').code(27).code(27); }, [] { return do_options(); }), 0);
    // Its exit button asks; no stays, yes closes the menu at once.
    int exit_x = (640 - SHELL_OPTIONS_WIDTH) / 2 + 13 + 20;
    int exit_y = (480 - SHELL_OPTIONS_HEIGHT) / 2 - 60 + 17 + 3 * (SHELL_OPTIONS_BUTTON_HEIGHT + 3) + 10;
    EXPECT_EQ(run([&](InputScript& s) { s.click(exit_x, exit_y).code('n').code('e').code('y'); },
                  [] { return do_options(); }), 0);
    EXPECT_EQ(game_user_wants_to_quit, 2);
}

// The knob of game difficulty, clicked at its middle three times from 1: 2, then back down to 1 and 0; Done
// writes the configuration file.
TEST_F(Options, KnobStepsUpThenTurnsBack)
{
    std::vector<int> seen;
    auto note = [&] { seen.push_back(preferences.game_difficulty); };
    preferences_screen([&](InputScript& s) {
        keep_shot(s, "preferences");
        for (int i = 0; i < 3; i++) {
            s.click(76 + 23, 71 + 21).then(note);
        }
        s.code(504);
    });
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 0}));
    EXPECT_NE(config_file().find("game_difficulty=0"), std::string::npos);
}

TEST_F(Options, KnobLabelsChoosePositions)
{
    text_font(101);
    int h = text_height();
    // Violence (row 2, knob at (76, 226)): the label above, the one left below, right below and right lower.
    struct Case {
        int x;
        int y;
        int value;
    } cases[] = {
        {76 + 20, 226 - 2, 1}, {76 - 5, 226 + 10 + h / 2, 0}, {76 + 50, 226 + 10 + h / 2, 2},
        {76 + 50, 226 + 31 + h, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        preferences_screen([&](InputScript& s) { s.click(c.x, c.y).code(504); });
        EXPECT_EQ(preferences.violence_level, c.value);
    }
}

TEST_F(Options, SwitchLabelsAndLevers)
{
    preferences.combat_messages = 0;
    preferences.combat_taunts = 1;
    preferences.subtitles = 0;
    // The left label: long combat messages (1) on their row, off (0) on any other; the lever flips.
    preferences_screen([](InputScript& s) {
        s.click(297, 74 - 2).click(297, 141 - 2).click(299 + 11, 338 + 12).code(504);
    });
    EXPECT_EQ(preferences.combat_messages, 1);
    EXPECT_EQ(preferences.combat_taunts, 0);
    EXPECT_EQ(preferences.subtitles, 1);
}

TEST_F(Options, CancelPutsTheOldValuesBackAndWritesOnlyAfterAChange)
{
    preferences_screen([](InputScript& s) { s.code(528); });
    EXPECT_FALSE(file_exists(GAME_CONFIG_FILE_NAME));
    preferences_screen([](InputScript& s) { s.click(99, 92).code(27); });
    EXPECT_EQ(preferences.game_difficulty, 1);
    EXPECT_NE(config_file().find("game_difficulty=1"), std::string::npos);
}

TEST_F(Options, DefaultsThenDoneWritesEveryDefault)
{
    preferences.master_volume = 5;
    preferences.game_difficulty = 2;
    preferences.player_speedup = 1;
    preferences_screen([](InputScript& s) { s.code(527).code(504); });
    std::string text = config_file();
    EXPECT_NE(text.find("master_volume=22281"), std::string::npos) << text;
    EXPECT_NE(text.find("speech_volume=22281"), std::string::npos);
    EXPECT_NE(text.find("game_difficulty=1"), std::string::npos);
    EXPECT_NE(text.find("player_speedup=0"), std::string::npos);
    EXPECT_EQ(preferences.player_speedup, 0);
}

TEST_F(Options, HiddenFifthKnobIgnoresClicks)
{
    game_set_global_var(603, 0);
    preferences.running_burning_guy = 1;
    preferences_screen([](InputScript& s) { s.click(99, 387 + 21).code(504); });
    EXPECT_EQ(preferences.running_burning_guy, 1);
    game_set_global_var(603, 1);
    preferences_screen([](InputScript& s) { s.click(99, 387 + 21).code(504); });
    EXPECT_EQ(preferences.running_burning_guy, 0);
}

// Dragging the text delay's knob to the far left gives the longest delay; the speed-up box flips.
TEST_F(Options, SliderDragAndCheckBox)
{
    preferences_screen([](InputScript& s) {
        s.move(500, 125).idle().press(true);
        s.then([] { mouse_set_position(300, 125); }).idle().press(false).idle();
        s.click(383 + 5, 68 + 5).code(504);
    });
    EXPECT_EQ(preferences.text_delay, 6.0);
    EXPECT_EQ(preferences.player_speedup, 1);
    EXPECT_NE(config_file().find("text_base_delay=6"), std::string::npos) << config_file();
}

// The pointer's speed reaches the pointer over the slider's whole range, by each road a speed comes: the
// slider dragged (its right end is the top speed), a saved game's section, the configuration at start.
TEST_F(Options, EverySpeedThePreferencesOfferReachesThePointer)
{
    struct Case {
        int pointer_x;  // where the slider's knob is dragged to (its right end from 609 on)
        double speed;
    };
    const Case cases[] = {{463, 1.5}, {536, 2.0}, {639, 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        mouse_set_sensitivity(1.0);
        preferences_screen([&](InputScript& s) {
            s.move(390, 455).idle().press(true);
            s.then([&] { mouse_set_position(c.pointer_x, 455); }).idle().press(false).idle();
            s.code(504);
        });
        EXPECT_EQ(preferences.mouse_sens, c.speed);
        EXPECT_EQ(mouse_get_sensitivity(), c.speed) << "dragged";

        mouse_set_sensitivity(1.0);
        EXPECT_EQ(round_trip([&](DB_FILE* out) {
            for (int i = 0; i < 13; i++) {
                db_fwriteInt32(out, 0);
            }
            db_fwriteFloat(out, 3.5f);
            for (int i = 0; i < 4; i++) {
                db_fwriteInt32(out, 22281);
            }
            db_fwriteFloat(out, 1.0f);
            db_fwriteFloat(out, static_cast<float>(c.speed));
        }), 0);
        EXPECT_EQ(mouse_get_sensitivity(), c.speed) << "loaded";

        mouse_set_sensitivity(1.0);
        config_set_double(&game_config, "preferences", "mouse_sensitivity", c.speed);
        init_options_menu();
        EXPECT_EQ(mouse_get_sensitivity(), c.speed) << "configured";
    }
    // The pointer moves at that speed: 4 pixels of motion take it 10.
    mouse_set_position(320, 240);
    driver.mouse_move(4, 0);
    driver.step();
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    EXPECT_EQ(x, 330);
    mouse_set_sensitivity(1.0);
}

TEST_F(Options, PauseWindowWaitsForAKeyOrItsButton)
{
    int pause_x = (640 - SHELL_PAUSE_WIDTH) / 2;
    int pause_y = (480 - SHELL_PAUSE_HEIGHT) / 2 - 54;
    for (int code : {27, 13, int('a'), 504}) {
        SCOPED_TRACE(code);
        bool waited = false;
        EXPECT_EQ(run([&](InputScript& s) {
            s.then([&] { driver.mouse_move(4, 4); }).idle().idle().then([&] {
                waited = win_width(win_get_top_win(pause_x + 5, pause_y + 5)) == SHELL_PAUSE_WIDTH;
            }).code(code);
        }, [] { return PauseWindow(false); }), 0);
        EXPECT_TRUE(waited);
    }
    EXPECT_EQ(run([&](InputScript& s) { s.click(pause_x + 26 + 5, pause_y + 46 + 5); },
                  [] { return PauseWindow(false); }), 0);
}

} // namespace
