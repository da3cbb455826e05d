// The options menu, the preferences and their keeping, the pause window and the brightness keys.
#include "game/shell/options.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fps_limiter.h"
#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/base/message.h"
#include "game/rules/combat_ai.h"
#include "game/scripts/scripts.h"
#include "game/shell/dbox_local.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gconfig.h"
#include "game/shell/gmouse.h"
#include "game/shell/grey.h"
#include "game/shell/loadsave.h"
#include "game/shell/options_local.h"
#include "game/shell/text_object.h"
#include "game/sound/gsound.h"
#include "game/world/cycle.h"
#include "game/world/map.h"
#include "game/world/tile_refresh.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Holds the player's preferences in one shared struct and moves them between the configuration, a
// saved-game stream and the parts of the game that use them. Start-up and loading both begin from
// the defaults, read stored values over them, force them into range and then push them out through
// JustUpdate. Two modal windows follow: the options menu, which leads to saving, loading,
// preferences and quitting, and the pause window. Both run their own input loop, undo on closing
// what they switched off on opening, and accept the brightness keys, which change the
// configuration and write it out at once.
PreferenceValues preferences;

// Row order of the preferences screen; geometry of the knobs and switches, the sliders' track rows.
PreferenceRow btndat[PREFERENCE_ROW_COUNT] = {
    {3, 0, 76, 71, 0, 0, {203, 204, 205, 0}, 0, "game_difficulty", 0, 0, &preferences.game_difficulty},
    {3, 0, 76, 149, 0, 0, {206, 204, 208, 0}, 0, "combat_difficulty", 0, 0, &preferences.combat_difficulty},
    {4, 0, 76, 226, 0, 0, {214, 215, 204, 216}, 0, "violence_level", 0, 0, &preferences.violence_level},
    {3, 0, 76, 309, 0, 0, {202, 201, 213, 0}, 0, "target_highlight", 0, 0, &preferences.target_highlight},
    {2, 0, 76, 387, 0, 0, {202, 201, 0, 0}, 0, "running_burning_guy", 0, 0, &preferences.running_burning_guy},
    {2, 0, 299, 74, 0, 0, {211, 212, 0, 0}, 0, "combat_messages", 0, 0, &preferences.combat_messages},
    {2, 0, 299, 141, 0, 0, {202, 201, 0, 0}, 0, "combat_taunts", 0, 0, &preferences.combat_taunts},
    {2, 0, 299, 207, 0, 0, {202, 201, 0, 0}, 0, "language_filter", 0, 0, &preferences.language_filter},
    {2, 0, 299, 271, 0, 0, {209, 219, 0, 0}, 0, "running", 0, 0, &preferences.running},
    {2, 0, 299, 338, 0, 0, {202, 201, 0, 0}, 0, "subtitles", 0, 0, &preferences.subtitles},
    {2, 0, 299, 404, 0, 0, {202, 201, 0, 0}, 0, "item_highlight", 0, 0, &preferences.item_highlight},
    {2, 0, 374, 50, 0, 0, {207, 210, 0, 0}, 0, "combat_speed", 0.0, 50.0, &preferences.combat_speed},
    {3, 0, 374, 125, 0, 0, {217, 209, 218, 0}, 0, "text_base_delay", 1.0, 6.0, nullptr},
    {4, 0, 374, 196, 0, 0, {202, 221, 209, 222}, 0, "master_volume", 0, 32767.0, &preferences.master_volume},
    {4, 0, 374, 247, 0, 0, {202, 221, 209, 222}, 0, "music_volume", 0, 32767.0, &preferences.music_volume},
    {4, 0, 374, 298, 0, 0, {202, 221, 209, 222}, 0, "sndfx_volume", 0, 32767.0, &preferences.sndfx_volume},
    {4, 0, 374, 349, 0, 0, {202, 221, 209, 222}, 0, "speech_volume", 0, 32767.0, &preferences.speech_volume},
    {2, 0, 374, 400, 0, 0, {207, 223, 0, 0}, 0, "brightness", GAMMA_MIN, GAMMA_MAX, nullptr},
    {2, 0, 374, 451, 0, 0, {207, 218, 0, 0}, 0, "mouse_sensitivity", 1.0, 2.5, nullptr},
};

// The initialiser is positional, so its values must stay in the field order of PreferenceValues.
// Besides filling the whole struct, it supplies the fallback that clamp_preferences uses for a
// floating-point preference that is not a number.
static const PreferenceValues kDefaults = {1, 1, 3, 2, 1, 1, 1, 0, 0, 0, 1, 0, 3.5, 22281, 22281, 22281, 22281,
                                           1.0, 1.0, 0};

// Rows 13 to 16 of btndat are the four volumes, which are kept under "sound"; the other rows go
// under "preferences". Inserting a row before them means changing these bounds and the row numbers
// in SavePrefs as well.
static const char* section_of(int row)
{
    return row >= 13 && row <= 16 ? "sound" : "preferences";
}

void options_set_defaults()
{
    preferences = kDefaults;
}

static int clamp_int(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

// A value that is not a number (a damaged saved game) takes its default.
static double clamp_double(double value, double low, double high, double fallback)
{
    // Comparisons with a NaN are false, so without this test the value would pass both range
    // checks below and be returned unchanged.
    if (std::isnan(value)) {
        return fallback;
    }
    return value < low ? low : value > high ? high : value;
}

// Derives the line delay from the base delay, mapping 1.0 to 6.0 onto 0.0 to 2.0. A base delay of
// 3.5 gives 2.5 * 0.2 * 2.0 = 1.0. It is computed on demand and has no field of its own in the
// preferences.
static double line_delay(double text_delay)
{
    double delay = (text_delay - 1.0) * 0.2 * 2.0;
    return delay < 0.0 ? 0.0 : delay > 2.0 ? 2.0 : delay;
}

// Every preference back within its range.
static void clamp_preferences()
{
    // The limits repeat those of the btndat rows and of the choice counts there: a row with three
    // positions holds 0 to 2. Change both places together.
    PreferenceValues& p = preferences;
    p.game_difficulty = clamp_int(p.game_difficulty, 0, 2);
    p.combat_difficulty = clamp_int(p.combat_difficulty, 0, 2);
    p.violence_level = clamp_int(p.violence_level, 0, 3);
    p.target_highlight = clamp_int(p.target_highlight, 0, 2);
    p.running_burning_guy = clamp_int(p.running_burning_guy, 0, 1);
    p.combat_messages = clamp_int(p.combat_messages, 0, 1);
    p.combat_taunts = clamp_int(p.combat_taunts, 0, 1);
    p.language_filter = clamp_int(p.language_filter, 0, 1);
    p.running = clamp_int(p.running, 0, 1);
    p.subtitles = clamp_int(p.subtitles, 0, 1);
    p.item_highlight = clamp_int(p.item_highlight, 0, 1);
    p.player_speedup = clamp_int(p.player_speedup, 0, 1);
    p.combat_speed = clamp_int(p.combat_speed, 0, 50);
    p.master_volume = clamp_int(p.master_volume, 0, 32767);
    p.music_volume = clamp_int(p.music_volume, 0, 32767);
    p.sndfx_volume = clamp_int(p.sndfx_volume, 0, 32767);
    p.speech_volume = clamp_int(p.speech_volume, 0, 32767);
    p.text_delay = clamp_double(p.text_delay, 1.0, 6.0, kDefaults.text_delay);
    p.gamma_value = clamp_double(p.gamma_value, GAMMA_MIN, GAMMA_MAX, kDefaults.gamma_value);
    p.mouse_sens = clamp_double(p.mouse_sens, 1.0, 2.5, kDefaults.mouse_sens);
}

// Hands the current preferences to the text, pointer, combat, sound, mouse and colour code. It
// clamps first because callers may arrive with raw values, as init_options_menu does straight
// after reading the configuration. It writes nothing to the configuration.
void JustUpdate()
{
    clamp_preferences();
    const PreferenceValues& p = preferences;
    text_object_set_base_delay(p.text_delay);
    gmouse_3d_synch_item_highlight();
    text_object_set_line_delay(line_delay(p.text_delay));
    combatai_refresh_messages();
    scr_message_free();
    gsound_set_master_volume(p.master_volume);
    gsound_background_volume_set(p.music_volume);
    gsound_set_sfx_volume(p.sndfx_volume);
    gsound_speech_volume_set(p.speech_volume);
    mouse_set_sensitivity(p.mouse_sens);
    colorGamma(p.gamma_value);
}

// Copies the preferences into the in-memory configuration, and on to its file only when save_file
// is true. Values are written as they stand, so a caller with unchecked values must clamp them
// first.
void SavePrefs(bool save_file)
{
    // These are row numbers in btndat. Row 12 is absent because its valuePtr is null, and this
    // loop dereferences the pointer untested; rows 17 and 18 are absent for the same reason. Those
    // three are doubles and are written by name below.
    static const int kIntRows[] = {0, 1, 2, 3, 5, 4, 6, 7, 8, 9, 10, 11};
    for (int row : kIntRows) {
        config_set_value(&game_config, "preferences", btndat[row].name, *btndat[row].valuePtr);
    }
    config_set_double(&game_config, "preferences", "text_base_delay", preferences.text_delay);
    // Written from the base delay each time, so the two stored delays agree. init_options_menu
    // reads back only the base delay.
    config_set_double(&game_config, "preferences", "text_line_delay", line_delay(preferences.text_delay));
    config_set_value(&game_config, "preferences", "player_speedup", preferences.player_speedup);
    for (int row = 13; row <= 16; row++) {
        config_set_value(&game_config, "sound", btndat[row].name, *btndat[row].valuePtr);
    }
    config_set_double(&game_config, "preferences", "brightness", preferences.gamma_value);
    config_set_double(&game_config, "preferences", "mouse_sensitivity", preferences.mouse_sens);
    if (save_file) {
        gconfig_save();
    }
}

// Builds the preferences at start-up: defaults first, then the configuration's values over them,
// then JustUpdate to clamp and apply the result. The return values of the reads are not examined,
// and the function returns 0.
int init_options_menu()
{
    for (int row = 0; row < PREF_FIRST_SWITCH; row++) {
        btndat[row].direction = 0;
    }
    options_set_defaults();
    for (int row = 0; row < PREFERENCE_ROW_COUNT; row++) {
        // Rows without a pointer hold floating-point preferences, which the config_get_double
        // calls below read by name.
        if (btndat[row].valuePtr != nullptr) {
            config_get_value(&game_config, section_of(row), btndat[row].name, btndat[row].valuePtr);
        }
    }
    config_get_double(&game_config, "preferences", "text_base_delay", &preferences.text_delay);
    config_get_double(&game_config, "preferences", "brightness", &preferences.gamma_value);
    config_get_double(&game_config, "preferences", "mouse_sensitivity", &preferences.mouse_sens);
    config_get_value(&game_config, "preferences", "player_speedup", &preferences.player_speedup);
    JustUpdate();
    InitGreyTable(0, 255);
    return 0;
}

// Moves the brightness one step and applies and stores it at once. The starting point is the
// configuration's value, not the one in preferences, and both hold the same number afterwards. At
// the limit in the requested direction it returns early, so holding the key down there does not
// rewrite the file.
void options_gamma_step(bool up)
{
    double value = GAMMA_MIN;
    config_get_double(&game_config, "preferences", "brightness", &value);
    // A NaN would fail both limit tests below, and neither key could ever move the brightness
    // again. Starting from the minimum lets the up key work.
    if (std::isnan(value)) {
        value = GAMMA_MIN;
    }
    if (up ? value < GAMMA_MAX : value > GAMMA_MIN) {
        value += up ? GAMMA_STEP : -GAMMA_STEP;
    } else {
        return;
    }
    // The test above looks at the value before the step, so a value less than one step from a
    // limit can overshoot it; the clamp brings it back to the limit.
    preferences.gamma_value = clamp_double(value, GAMMA_MIN, GAMMA_MAX, GAMMA_MIN);
    colorGamma(preferences.gamma_value);
    config_set_double(&game_config, "preferences", "brightness", preferences.gamma_value);
    gconfig_save();
}

void IncGamma()
{
    options_gamma_step(true);
}

void DecGamma()
{
    options_gamma_step(false);
}

// The brightness keys of the options windows: true when the code was one.
static bool gamma_key(int code)
{
    if (code == '+' || code == '=') {
        options_gamma_step(true);
        return true;
    }
    if (code == '-' || code == '_') {
        options_gamma_step(false);
        return true;
    }
    return false;
}

// Writes 20 values: 13 integers, the text delay, four volumes, then brightness and mouse
// sensitivity. Nothing in the stream names them, so the order here and in load_options must stay
// identical; note that combat_speed comes before player_speedup. Returns 0, or -1 if a write
// failed.
int save_options(DB_FILE* stream)
{
    const PreferenceValues& p = preferences;
    const int32_t first[] = {p.game_difficulty, p.combat_difficulty, p.violence_level, p.target_highlight,
                             p.running_burning_guy, p.combat_messages, p.combat_taunts, p.language_filter,
                             p.running, p.subtitles, p.item_highlight, p.combat_speed, p.player_speedup};
    const int32_t volumes[] = {p.master_volume, p.music_volume, p.sndfx_volume, p.speech_volume};
    bool ok = true;
    for (int32_t value : first) {
        // Once a write has failed, ok stays false and the short circuit skips the remaining
        // writes.
        ok = ok && db_fwriteInt32(stream, value) != -1;
    }
    // Doubles go out as floats, so a value such as 1.1 comes back slightly different after a load.
    ok = ok && db_fwriteFloat(stream, static_cast<float>(p.text_delay)) != -1;
    for (int32_t value : volumes) {
        ok = ok && db_fwriteInt32(stream, value) != -1;
    }
    ok = ok && db_fwriteFloat(stream, static_cast<float>(p.gamma_value)) != -1;
    ok = ok && db_fwriteFloat(stream, static_cast<float>(p.mouse_sens)) != -1;
    if (!ok) {
        debug_printf("\nOPTION MENU: Error save option data!\n");
        return -1;
    }
    return 0;
}

// Loaded preferences, kept within their ranges, to the configuration and the game. The pointer's highlight and the
// AI's word filter read theirs from the configuration, so the game hears of them after it is written.
static void pass_on_loaded()
{
    // The clamp comes first because SavePrefs copies values unchecked; left to JustUpdate, it
    // would happen after the configuration had received them.
    clamp_preferences();
    // Passing false updates the configuration in memory only, so loading a game does not by itself
    // write the player's configuration file.
    SavePrefs(false);
    JustUpdate();
}

// Reads the preferences in the order save_options wrote them. Success and failure both end in
// pass_on_loaded, so the game is left with a complete, clamped set either way; the return value of
// -1 only reports that the defaults were used.
int load_options(DB_FILE* stream)
{
    options_set_defaults();
    PreferenceValues& p = preferences;
    int* first[] = {&p.game_difficulty, &p.combat_difficulty, &p.violence_level, &p.target_highlight,
                    &p.running_burning_guy, &p.combat_messages, &p.combat_taunts, &p.language_filter, &p.running,
                    &p.subtitles, &p.item_highlight, &p.combat_speed, &p.player_speedup};
    int* volumes[] = {&p.master_volume, &p.music_volume, &p.sndfx_volume, &p.speech_volume};
    float text_delay = 0.0f;
    float gamma = 0.0f;
    float mouse = 0.0f;
    bool ok = true;
    // Stores a value only while every read so far has succeeded. After the first failure, later
    // calls neither touch the stream nor change their targets.
    auto read = [&](int* target) {
        int32_t value = 0;
        ok = ok && db_freadInt32(stream, &value) != -1;
        if (ok) {
            *target = value;
        }
    };
    for (int* target : first) {
        read(target);
    }
    ok = ok && db_freadFloat(stream, &text_delay) != -1;
    for (int* target : volumes) {
        read(target);
    }
    ok = ok && db_freadFloat(stream, &gamma) != -1;
    ok = ok && db_freadFloat(stream, &mouse) != -1;
    if (!ok) {
        debug_printf("\nOPTION MENU: Error loading option data!, using defaults.\n");
        // Integers read before the failure are already in preferences. Resetting again keeps the
        // result from being half loaded and half default.
        options_set_defaults();
        pass_on_loaded();
        return -1;
    }
    p.text_delay = text_delay;
    p.gamma_value = gamma;
    p.mouse_sens = mouse;
    pass_on_loaded();
    return 0;
}

// The options menu.

namespace {

// Button i shows message i and sends code 500 + i, so the codes run from 500 to 504 and must match
// the cases in do_options.
constexpr int kMenuButtons = 5;

// Owns what the menu acquires, with flags for what must be undone. open_menu can therefore return
// false at any step and leave the cleanup to the destructor.
struct OptionsMenu {
    int window = -1;
    // Taken when the object is created, before open_menu selects its own fonts, so the destructor
    // can put the caller's font back.
    int old_font = text_curr();
    MessageList messages;
    bool messages_loaded = false;
    DboxArt background;
    DboxArt released;
    DboxArt pressed;
    // Two images per button: index i * 2 is released, i * 2 + 1 pressed. The window's buttons are
    // given pointers into these vectors, so they must not be resized while the window exists.
    std::vector<unsigned char> images[kMenuButtons * 2];
    bool bk_ran = false;
    bool cursor_was_on = false;

    ~OptionsMenu()
    {
        // The window goes first, while the button images still exist: members are destroyed only
        // after this body has run.
        if (window != -1) {
            win_delete(window);
        }
        text_font(old_font);
        if (messages_loaded) {
            message_exit(&messages);
        }
        dbox_unlock(&pressed);
        dbox_unlock(&released);
        dbox_unlock(&background);
        if (cursor_was_on) {
            gmouse_3d_on();
        }
        if (bk_ran) {
            map_enable_bk_processes();
        }
    }
};

// On success the caller owns the list and must call message_exit. On failure the list has already
// been released here or was never initialised, so the caller must not release it.
bool load_options_messages(MessageList* list)
{
    if (!message_init(list)) {
        return false;
    }
    char path[64];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "options.msg");
    if (!message_load(list, path)) {
        message_exit(list);
        return false;
    }
    return true;
}

// Loads the art, draws the labels and registers the buttons. On false the partly filled object is
// left for its destructor to clean up.
bool open_menu(OptionsMenu& m)
{
    if (!load_options_messages(&m.messages)) {
        return false;
    }
    m.messages_loaded = true;
    // One width and height serve both states from here on, so pressed art of another size is
    // refused; copying it with the released size would read the wrong number of bytes.
    if (!dbox_lock(220, &m.background) || !dbox_lock(222, &m.pressed) || !dbox_lock(221, &m.released)
        || m.pressed.width != m.released.width || m.pressed.height != m.released.height) {
        return false;
    }
    int bw = m.released.width;
    int bh = m.released.height;
    for (int i = 0; i < kMenuButtons * 2; i++) {
        const DboxArt& art = i % 2 == 0 ? m.released : m.pressed;
        // Each button gets its own copy of the art because its label is drawn into the pixels; the
        // locked art stays unlabelled for the next button.
        m.images[i].assign(art.data, art.data + static_cast<size_t>(bw) * bh);
    }
    m.window = win_add((screenGetWidth() - m.background.width) / 2,
                       (screenGetHeight() - m.background.height) / 2 - 60, m.background.width,
                       m.background.height, WIN_COLOR_BACKGROUND, WIN_MODAL | WIN_DONT_RAISE);
    if (m.window == -1) {
        return false;
    }
    // Recorded only after the window exists, so an earlier failure does not switch on processes
    // that this menu never stopped.
    m.bk_ran = map_disable_bk_processes() != 0;
    if (gmouse_3d_is_on()) {
        gmouse_3d_off();
        m.cursor_was_on = true;
    }
    gmouse_set_cursor(1);
    unsigned char* buffer = win_get_buf(m.window);
    int width = m.background.width;
    dbox_blit(m.background, buffer, width, m.background.height, 0, 0, false);

    text_font(103);
    int h = text_height();
    for (int i = 0; i < kMenuButtons; i++) {
        MessageListItem item;
        const char* label = getmsg(&m.messages, &item, i);
        int x = (bw - text_width(label)) / 2;
        // A label wider than the button would give a negative offset and start writing before its
        // row; it begins at the left edge instead, with bw - x as the width limit.
        if (x < 0) {
            x = 0;
        }
        int y = (bh - h) / 2 + 1;
        for (int state = 0; state < 2; state++) {
            unsigned char* image = m.images[i * 2 + state].data();
            // The text is drawn only if its full height fits in the image. With bh 30 and h 20, y
            // is 6 and the text ends at 26; with h 30, y is 1 and the label is left out.
            if (y >= 0 && y + h <= bh) {
                text_to_buf(image + y * bw + x, label, bw - x, bw, colorTable[state == 0 ? 18979 : 14723]);
            }
        }
        // Buttons are stacked with a gap of three pixels. For a height of 33 the tops are 17, 53,
        // 89, 125 and 161.
        int top = 17 + i * (bh + 3);
        if (!dbox_fits(13, top, bw, bh, width, m.background.height)) {
            return false;
        }
        int button = win_register_button(m.window, 13, top, bw, bh, -1, -1, -1, 500 + i, m.images[i * 2].data(),
                                         m.images[i * 2 + 1].data(), nullptr, BUTTON_TRANSPARENT);
        if (button == -1) {
            return false;
        }
        win_register_button_sound_func(button, gsound_lrg_butt_press, gsound_lrg_butt_release);
    }
    text_font(101);
    win_draw(m.window);
    return true;
}

} // namespace

// Runs the menu until result leaves -1. Returns 1 when SaveGame or LoadGame returned 1, and 0 when
// the menu was closed, a quit was confirmed or the menu could not open. Any other outcome of
// saving or loading keeps the menu open.
int do_options()
{
    OptionsMenu m;
    if (!open_menu(m)) {
        debug_printf("\nOPTION MENU: Error loading option dialog data!\n");
        return 0;
    }
    int result = -1;
    while (result == -1) {
        sharedFpsLimiter.mark();
        // A quit confirmed in the box closes the menu at the next pass.
        if (game_user_wants_to_quit != 0) {
            result = 0;
            break;
        }
        int code = get_input();
        // The quit keys work as the quit button.
        if (kb_is_quit_key(code)) {
            code = 503;
        }
        switch (code) {
        case 27:
        case 504:
            result = 0;
            break;
        case 'O':
        case 'o':
        case 'D':
        case 'd':
        case 13:
            // The menu's buttons have press sounds registered on them; a key press does not go
            // through a button, so the sound is played here.
            gsound_play_sfx_file("ib1p1xx1");
            result = 0;
            break;
        case 'S':
        case 's':
        case 500:
            if (SaveGame(1) == 1) {
                result = 1;
            }
            break;
        case 'L':
        case 'l':
        case 501:
            if (LoadGame(1) == 1) {
                result = 1;
            }
            break;
        case 'P':
        case 'p':
            gsound_play_sfx_file("ib1p1xx1");
            [[fallthrough]];
        case 502:
            do_preferences();
            break;
        case 'E':
        case 'e':
        case 503:
            // The answer is not taken from this call. A confirmed quit shows up in
            // game_user_wants_to_quit, tested at the top of the loop.
            game_quit_with_confirm();
            break;
        case 390:
            dump_screen();
            break;
        default:
            gamma_key(code);
            break;
        }
        if (result != -1) {
            break;
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    // The menu goes before the frame that ends it: a game loaded from it is never shown under it.
    win_delete(m.window);
    // Keeps the destructor of m from deleting the same window a second time.
    m.window = -1;
    renderPresent();
    flush_all_input();
    return result;
}

// The pause window.

int PauseWindow(bool world_map)
{
    bool bk_ran = false;
    bool cursor_was_on = false;
    int old_font = text_curr();
    if (world_map) {
        gmouse_set_cursor(1);
        mouse_hide();
        int win = win_get_top_win(22, 21);
        // The greyed area is 450 by 442 pixels at offset (22, 21), so the window must measure at
        // least 472 by 463; a smaller one would be written past its edge.
        if (win != -1 && win_width(win) >= 22 + 450 && win_height(win) >= 21 + 442) {
            // The start address skips 21 full rows and 22 pixels: in a window 640 wide that is 21
            // * 640 + 22 = 13462 bytes. The window's width, not 450, is the row stride.
            grey_buf(win_get_buf(win) + 21 * win_width(win) + 22, 450, 442, win_width(win));
            win_draw(win);
        }
        mouse_show();
    } else {
        bk_ran = map_disable_bk_processes() != 0;
        cycle_disable();
        if (gmouse_3d_is_on()) {
            gmouse_3d_off();
            cursor_was_on = true;
        }
        gmouse_set_cursor(1);
        mouse_hide();
        tile_refresh_display();
        int win = display_win;
        if (win != -1 && win_get_buf(win) != nullptr) {
            grey_buf(win_get_buf(win), win_width(win), win_height(win), win_width(win));
            win_draw(win);
        }
        mouse_show();
    }
    // Undoes the branch above. Map processes, colour cycling and the 3D pointer were touched only
    // off the world map, so only then are they put back; the pointer and the processes return only
    // if they were on before. Redrawing the tiles removes the grey.
    auto restore = [&] {
        if (!world_map) {
            tile_refresh_display();
            if (cursor_was_on) {
                gmouse_3d_on();
            }
            if (bk_ran) {
                map_enable_bk_processes();
            }
            cycle_enable();
            gmouse_set_cursor(1);
        }
        text_font(old_font);
    };

    DboxArt background;
    DboxArt frame;
    DboxArt up;
    DboxArt down;
    MessageList messages;
    if (!dbox_lock(208, &background) || !dbox_lock(209, &frame) || !dbox_lock(8, &up) || !dbox_lock(9, &down)) {
        dbox_unlock(&down);
        dbox_unlock(&up);
        dbox_unlock(&frame);
        dbox_unlock(&background);
        debug_printf("\n** Error loading pause window graphics! **\n");
        restore();
        return -1;
    }
    bool messages_loaded = load_options_messages(&messages);
    // Must run once after the art is locked, and after the window is deleted, since the button was
    // given pointers to the up and down art.
    auto release = [&] {
        dbox_unlock(&down);
        dbox_unlock(&up);
        dbox_unlock(&frame);
        dbox_unlock(&background);
        if (messages_loaded) {
            message_exit(&messages);
        }
    };
    int width = background.width;
    int height = background.height;
    // On the world map the box is shifted left and sits lower than elsewhere. On a 640 by 480
    // screen, a 240 by 120 box lands at (135, 156) there and at (200, 126) otherwise.
    int x = world_map ? (screenGetWidth() - width) / 2 - 65 : (screenGetWidth() - width) / 2;
    int y = world_map ? (screenGetHeight() - height) / 2 - 24 : (screenGetHeight() - height) / 2 - 54;
    // Without messages no window is opened, so both failures meet in the single check below.
    int window = messages_loaded ? win_add(x, y, width, height, WIN_COLOR_BACKGROUND, WIN_MODAL | WIN_DONT_RAISE)
                                 : -1;
    if (window == -1) {
        release();
        debug_printf("\n** Error opening pause window! **\n");
        restore();
        return -1;
    }
    unsigned char* buffer = win_get_buf(window);
    dbox_blit(background, buffer, width, height, 0, 0, false);
    dbox_blit(frame, buffer, width, height, 13, 42, true);
    MessageListItem item;
    text_font(103);
    dbox_print(buffer, width, height, getmsg(&messages, &item, 300), 52, 45, colorTable[18979]);
    text_font(104);
    const char* title = getmsg(&messages, &item, 301);
    dbox_print(buffer, width, height, title, (width - text_width(title)) / 2 + 2, 10, colorTable[18979]);
    if (dbox_fits(26, 46, up.width, up.height, width, height)) {
        int button = win_register_button(window, 26, 46, up.width, up.height, -1, -1, -1, 504, up.data, down.data,
                                         nullptr, BUTTON_TRANSPARENT);
        if (button != -1) {
            win_register_button_sound_func(button, gsound_red_butt_press, gsound_red_butt_release);
        }
    }
    win_draw(window);

    while (true) {
        sharedFpsLimiter.mark();
        int code = get_input();
        // Tested after get_input, so a quit raised while input was being fetched ends the pause in
        // the same pass.
        if (game_user_wants_to_quit != 0) {
            break;
        }
        // Brightness keys are handled first, because any code other than -1 and -2 that reaches
        // the next test closes the window, including 504 from the button.
        if (code == '+' || code == '=' || code == '-' || code == '_') {
            gamma_key(code);
        } else if (code != -1 && code != -2) {
            break;
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    renderPresent();
    win_delete(window);
    release();
    restore();
    // Drops input still queued, so that keys pressed during the pause are not acted on by the
    // caller.
    flush_all_input();
    return 0;
}

} // namespace drovane
