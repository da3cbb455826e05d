// The program's main flow: start-up, main menu, game loop and shut-down.
// Up the layers: a new game starts on the world map.
#include "game/shell/game_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fps_limiter.h"
#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/rules/roll.h"
#include "game/screens/worldmap.h"
#include "game/scripts/scripts.h"
#include "game/shell/credits.h"
#include "game/shell/dbox.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/shell/gmouse.h"
#include "game/shell/loadsave.h"
#include "game/shell/options.h"
#include "game/shell/select.h"
#include "game/shell/selfrun.h"
#include "game/sound/gmovie.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "game/world/cycle.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/palette.h"
#include "game/world/proto.h"
#include "platform.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "int/sound.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "plib/vxw/win_dialog.h"

namespace drovane {

static constexpr int kVersionMajor = 1;
static constexpr int kVersionMinor = 1;

int main_game_paused = 0;
bool main_show_death_scene = false;

static char** main_selfrun_list = nullptr;
static int main_selfrun_count = 0;
static int main_selfrun_index = 0;
// Alternates the idle action: 0 the next demo, 1 the intro movie.
static bool main_selfrun_toggle = false;

static char mainMap[12] = "S13Ent.map";

static int main_window = -1;
static unsigned char* main_window_buf = nullptr;
static bool main_window_created = false;
static bool main_window_hidden = false;
static CacheEntry* background_handle = nullptr;
static CacheEntry* button_up_handle = nullptr;
static CacheEntry* button_down_handle = nullptr;
static int buttons[MAIN_MENU_BUTTON_COUNT] = {-1, -1, -1, -1, -1};

static unsigned int main_menu_timeout = 120000;
bool in_main_menu = false;

static const int button_values[MAIN_MENU_BUTTON_COUNT] = {'i', 'n', 'l', 'c', 'e'};
static const int return_values[MAIN_MENU_BUTTON_COUNT] = {
    MAIN_MENU_INTRO, MAIN_MENU_NEW_GAME, MAIN_MENU_LOAD_GAME, MAIN_MENU_CREDITS, MAIN_MENU_EXIT};

static constexpr int kMenuWidth = 640;
static constexpr int kMenuHeight = 480;
static constexpr int kButtonSize = 26;
// The code a menu button gives while pressed.
static constexpr int kButtonPressCode = 1111;

// Without a screen a message box cannot be seen (and may wait for a click nobody gives).
static void print_error_box(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
}

static bool headless()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && std::strcmp(driver, "dummy") == 0;
}

static void free_selfrun_list()
{
    if (main_selfrun_list != nullptr) {
        selfrun_free_list(&main_selfrun_list);
    }
    main_selfrun_list = nullptr;
    main_selfrun_count = 0;
    main_selfrun_index = 0;
}

static void read_selfrun_list()
{
    free_selfrun_list();
    if (selfrun_get_list(&main_selfrun_list, &main_selfrun_count) == 0) {
        main_selfrun_index = 0;
    }
}

// The world's teardown after a game, a demo or a failed load: the player leaves the map, the map closes
// and every module returns to its state after start-up.
static void tear_down_world()
{
    if (obj_dude != nullptr) {
        obj_turn_off(obj_dude, nullptr);
    }
    map_exit();
    game_reset();
    // The game ends here (left for the menu, a death, the story's end, a demo's end), often with no screen of
    // its own to flush: what the player gave the old game stays with it.
    flush_all_input();
}

// Covers the whole screen in black while a map loads or a saved game is read.
static int open_black_window()
{
    int win = win_add(0, 0, screenGetWidth(), screenGetHeight(), colorTable[0], WIN_ON_TOP | WIN_MODAL);
    if (win != -1) {
        win_draw(win);
    }
    return win;
}

static void prepare_player_for_new_world()
{
    main_show_death_scene = false;
    game_user_wants_to_quit = QUIT_REQUEST_NONE;
    if (obj_dude != nullptr) {
        obj_dude->flags &= ~OBJECT_FLAT;
        obj_turn_on(obj_dude, nullptr);
    }
}

static void load_game_palette_and_fade_in()
{
    loadColorTable("color.pal");
    palette_fade_to(cmap);
}

// A box for damaged game data met on the way into the world, in the colours of the game's other error boxes.
static void show_data_error(const char* text)
{
    bool hidden = mouse_hidden();
    if (hidden) {
        mouse_show();
    }
    gsound_play_sfx_file("iisxxxx1");
    dialog_out(text, nullptr, 0, 169, 116, colorTable[0x7E48], nullptr, colorTable[0x7E48], DIALOG_BOX_LARGE);
    if (hidden) {
        mouse_hide();
    }
}

int main_load_new(const char* map_name)
{
    prepare_player_for_new_world();
    mouse_hide();
    int win = open_black_window();
    load_game_palette_and_fade_in();
    map_init();
    gmouse_set_cursor(0);
    mouse_show();
    if (map_load(map_name) != 0) {
        // Without its start map the world has nothing to play or save: the player is told, and the caller
        // goes back to the menu, from where a saved game still loads.
        std::fprintf(stderr, "DROVANE: map_load failed on \"maps\\%s\": the new game has no map.\n", map_name);
        char text[300];
        load_error_text(map_name, text, sizeof(text));
        gmouse_set_cursor(1);
        show_data_error(text);
        palette_fade_to(black_palette);
        if (win != -1) {
            win_delete(win);
        }
        return -1;
    }
    PlayCityMapMusic();
    // Out to black, not white: the covering window then goes without a flash and the map fades in from black.
    palette_fade_to(black_palette);
    if (win != -1) {
        win_delete(win);
    }
    load_game_palette_and_fade_in();
    return 0;
}

// Runs the world until a quit request, then tears it down and brings the menu back.
static void main_game_loop()
{
    bool was_hidden = mouse_hidden();
    if (was_hidden) {
        mouse_show();
    }
    main_game_paused = 0;
    scr_enable();
    while (game_user_wants_to_quit == QUIT_REQUEST_NONE) {
        sharedFpsLimiter.mark();
        game_handle_input(get_input(), false);
        scripts_check_state();
        map_check_state();
        main_game_paused = 0;
        if (obj_dude != nullptr && (obj_dude->data.critter.combat.results & 0x81) != 0) {
            main_show_death_scene = true;
            game_user_wants_to_quit = QUIT_REQUEST_MAIN_MENU;
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    scr_disable();
    if (was_hidden) {
        mouse_hide();
    }
    palette_fade_to(white_palette);

    tear_down_world();
    if (main_show_death_scene) {
        main_death_scene();
        main_show_death_scene = false;
    }
    main_menu_create();
}

// The demo or recording just played leaves the world for the menu.
static void end_selfrun()
{
    palette_fade_to(white_palette);
    tear_down_world();
    main_menu_create();
}

// Starts the world of a demo or a recording; false (told in a box, the demo forgotten) when its character or
// its map cannot be loaded, for a demo on another character or no map would not replay what was recorded.
static bool start_selfrun_world(const char* map_name)
{
    main_menu_hide(true);
    main_menu_destroy();
    gsound_background_stop();
    roll_set_seed(static_cast<int>(0xBEEFFEED));
    game_reset();
    flush_all_input();
    const char* character = "premade\\combat.gcd";
    if (proto_dude_init(character) == -1) {
        char text[300];
        load_error_text(character, text, sizeof(text));
        load_game_palette_and_fade_in();
        gmouse_set_cursor(1);
        show_data_error(text);
        selfrun_cancel();
        return false;
    }
    if (main_load_new(map_name) == -1) {
        selfrun_cancel();
        return false;
    }
    return true;
}

static void play_idle_action()
{
    if (main_selfrun_toggle || main_selfrun_count == 0) {
        main_menu_hide(true);
        gmovie_play(2, GAME_MOVIE_PAUSE_MUSIC);
    } else {
        SelfrunData data {};
        if (selfrun_prep_playback(main_selfrun_list[main_selfrun_index], &data) == 0) {
            if (start_selfrun_world(data.mapFileName)) {
                selfrun_playback_loop(&data);
            }
            end_selfrun();
        }
        main_selfrun_index++;
        if (main_selfrun_index >= main_selfrun_count) {
            main_selfrun_index = 0;
        }
    }
    main_selfrun_toggle = !main_selfrun_toggle;
}

bool main_recording_name_is_plain(const char* name)
{
    size_t length = 0;
    for (const char* p = name; *p != '\0'; p++, length++) {
        unsigned char c = static_cast<unsigned char>(*p);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain || length >= 8) {
            return false;
        }
    }
    return length > 0;
}

static void record_demo()
{
    char** maps = nullptr;
    int count = db_get_file_list("maps\\*.map", &maps, nullptr, 0);
    if (count <= 0) {
        return;
    }
    int choice = win_list_select("Select Map", maps, count, nullptr, 80, 80, 0x10104);
    if (choice >= 0 && choice < count) {
        char name[16] = "";
        if (win_get_str(name, 11, "Enter name for recording (8 characters max, no extension):", 100, 100) == 0
            && main_recording_name_is_plain(name)) {
            SelfrunData data {};
            if (selfrun_prep_recording(name, maps[choice], &data) == 0) {
                db_free_file_list(&maps, nullptr);
                if (start_selfrun_world(data.mapFileName)) {
                    selfrun_recording_loop(&data);
                }
                end_selfrun();
                read_selfrun_list();
                return;
            }
        }
    }
    db_free_file_list(&maps, nullptr);
}

static void load_saved_game()
{
    int win = win_add(0, 0, screenGetWidth(), screenGetHeight(), colorTable[0], WIN_ON_TOP | WIN_MODAL);
    main_menu_hide(true);
    main_menu_destroy();
    gsound_background_stop();
    prepare_player_for_new_world();
    mouse_hide();
    map_init();
    gmouse_set_cursor(0);
    mouse_show();
    load_game_palette_and_fade_in();
    int loaded = LoadGame(0);
    if (loaded == -1) {
        debug_printf("\n ** Error running LoadGame()! **\n");
        loaded = 0;
    }
    if (loaded == 0) {
        palette_fade_to(white_palette);
        if (win != -1) {
            win_delete(win);
        }
        tear_down_world();
        main_menu_create();
        return;
    }
    if (win != -1) {
        win_delete(win);
    }
    main_game_loop();
}

// Starts the program's own input recorder or a replay of one, when the environment asks for it; the name
// is a plain file inside the patch directory (the recorder refuses anything else).
static void start_input_recording()
{
    const char* replay = std::getenv("DROVANE_REPLAY");
    if (replay != nullptr && replay[0] != '\0') {
        if (!vcr_play(replay, 0, nullptr)) {
            debug_printf("Could not replay %s\n", replay);
        }
        return;
    }
    const char* record = std::getenv("DROVANE_RECORD");
    if (record != nullptr && record[0] != '\0' && !vcr_record(record)) {
        debug_printf("Could not record into %s\n", record);
    }
}

static void stop_input_recording()
{
    if (vcr_status() != VCR_STATE_IDLE) {
        vcr_stop();
        vcr_update();
    }
}

int vxw_main(int argc, char** argv)
{
    if (headless()) {
        win_set_system_error_box(print_error_box);
    }
    if (!autorun_mutex_create()) {
        return 1;
    }
    if (game_init("DROVANE", false, 0, 0, argc, argv) == -1) {
        return 1;
    }
    start_input_recording();

    read_selfrun_list();
    gmovie_play(0, GAME_MOVIE_FADE_IN);
    gmovie_play(2, 0);

    if (main_menu_create() == 0) {
        bool language_filter = true;
        configGetBool(&game_config, "preferences", "language_filter", &language_filter);

        bool done = false;
        while (!done) {
            // Stale keys stay out of the menu through the hand-over, which also lets through what the player
            // gave as the screen before it ended (a key pressed during its fade-out).
            flush_all_input();
            gsound_background_play_level_music("mainmenu", 11);
            main_menu_show(true);
            mouse_show();
            int choice = main_menu_loop();
            mouse_hide();
            switch (choice) {
            case MAIN_MENU_INTRO:
                main_menu_hide(true);
                gmovie_play(2, GAME_MOVIE_PAUSE_MUSIC);
                break;
            case MAIN_MENU_NEW_GAME:
                main_menu_hide(true);
                main_menu_destroy();
                if (select_character() == 2) {
                    gmovie_play(5, GAME_MOVIE_STOP_MUSIC);
                    roll_set_seed(-1);
                    if (main_load_new(mainMap) == 0) {
                        main_game_loop();
                    } else {
                        tear_down_world();
                        main_menu_create();
                    }
                } else {
                    main_menu_create();
                }
                break;
            case MAIN_MENU_LOAD_GAME:
                load_saved_game();
                break;
            case MAIN_MENU_TIMEOUT:
                debug_printf("Main menu timed-out\n");
                play_idle_action();
                break;
            case MAIN_MENU_SELFRUN:
                play_idle_action();
                break;
            case MAIN_MENU_CREDITS:
                main_menu_hide(true);
                credits("credits.txt", -1, false);
                break;
            case MAIN_MENU_QUOTES:
                if (!language_filter) {
                    main_menu_hide(true);
                    credits("quotes.txt", -1, true);
                }
                break;
            case MAIN_MENU_RECORD:
                record_demo();
                break;
            case MAIN_MENU_EXIT:
            default:
                main_menu_hide(true);
                main_menu_destroy();
                gsound_background_stop();
                done = true;
                break;
            }
        }
    }

    gsound_background_stop();
    free_selfrun_list();
    stop_input_recording();
    game_exit();
    autorun_mutex_destroy();
    return 0;
}

// Releases whatever of the menu exists; safe on a half-built menu.
static void release_menu_parts()
{
    for (int& button : buttons) {
        if (button != -1) {
            win_delete_button(button);
            button = -1;
        }
    }
    if (button_down_handle != nullptr) {
        art_ptr_unlock(button_down_handle);
        button_down_handle = nullptr;
    }
    if (button_up_handle != nullptr) {
        art_ptr_unlock(button_up_handle);
        button_up_handle = nullptr;
    }
    if (main_window != -1) {
        win_delete(main_window);
        main_window = -1;
    }
    main_window_buf = nullptr;
}

int main_menu_create()
{
    if (main_window_created) {
        return 0;
    }
    int x = (screenGetWidth() - kMenuWidth) / 2;
    int y = (screenGetHeight() - kMenuHeight) / 2;
    main_window = win_add(x, y, kMenuWidth, kMenuHeight, 0, WIN_ON_TOP | WIN_HIDDEN);
    if (main_window == -1) {
        return -1;
    }
    win_hide(main_window);
    main_window_buf = win_get_buf(main_window);

    int width = 0;
    int height = 0;
    unsigned char* background
        = art_lock(art_id(OBJ_TYPE_INTERFACE, 140, 0, 0, 0), &background_handle, &width, &height);
    if (background == nullptr) {
        release_menu_parts();
        return -1;
    }
    buf_to_buf(background, width < kMenuWidth ? width : kMenuWidth, height < kMenuHeight ? height : kMenuHeight,
               width, main_window_buf, kMenuWidth);
    art_ptr_unlock(background_handle);
    background_handle = nullptr;

    int old_font = text_curr();
    text_font(100);
    int version_color = colorTable[0x52D4] | TEXT_NO_FILL | TEXT_CLIP;
    MessageListItem item;
    win_print(main_window, getmsg(&misc_message_file, &item, 14), 0, 15, 460, version_color);
    char version[32];
    getverstr(version, sizeof(version));
    win_print(main_window, version, 0, 615 - text_width(version), 460, version_color);

    unsigned char* up = art_ptr_lock_data(art_id(OBJ_TYPE_INTERFACE, 299, 0, 0, 0), 0, 0, &button_up_handle);
    unsigned char* down = art_ptr_lock_data(art_id(OBJ_TYPE_INTERFACE, 300, 0, 0, 0), 0, 0, &button_down_handle);
    if (up == nullptr || down == nullptr) {
        text_font(old_font);
        release_menu_parts();
        return -1;
    }
    for (int i = 0; i < MAIN_MENU_BUTTON_COUNT; i++) {
        buttons[i] = win_register_button(main_window, 425, 45 + 41 * i, kButtonSize, kButtonSize, -1, -1,
                                         kButtonPressCode, button_values[i], up, down, nullptr, 32);
        if (buttons[i] == -1) {
            text_font(old_font);
            release_menu_parts();
            return -1;
        }
        win_register_button_mask(buttons[i], up);
    }

    text_font(104);
    int label_color = colorTable[0x5263] | TEXT_NO_FILL | TEXT_CLIP;
    for (int i = 0; i < MAIN_MENU_BUTTON_COUNT; i++) {
        const char* label = getmsg(&misc_message_file, &item, 9 + i);
        win_print(main_window, label, 0, 520 - text_width(label) / 2, 46 + 41 * i, label_color);
    }
    text_font(old_font);

    main_window_created = true;
    main_window_hidden = true;
    return 0;
}

void main_menu_destroy()
{
    if (!main_window_created) {
        return;
    }
    release_menu_parts();
    main_window_created = false;
}

void main_menu_hide(bool fade)
{
    if (!main_window_created || main_window_hidden) {
        return;
    }
    soundUpdate();
    if (fade) {
        palette_fade_to(black_palette);
        soundUpdate();
    }
    win_hide(main_window);
    main_window_hidden = true;
}

void main_menu_show(bool fade)
{
    if (!main_window_created || !main_window_hidden) {
        return;
    }
    // A menu that fades in starts from black: whatever is still on screen (the splash, when no opening movie
    // faded it out) fades out first, so the menu never shows in another picture's colours.
    if (fade && std::memcmp(getSystemPalette(), black_palette, sizeof(black_palette)) != 0) {
        palette_fade_to(black_palette);
    }
    win_show(main_window);
    if (fade) {
        load_game_palette_and_fade_in();
    }
    main_window_hidden = false;
}

bool main_menu_is_shown()
{
    return main_window_created && !main_window_hidden;
}

bool main_menu_is_enabled()
{
    return true;
}

int main_menu_window()
{
    return main_window;
}

void main_menu_set_timeout(unsigned int minutes)
{
    main_menu_timeout = minutes * 60000;
}

unsigned int main_menu_get_timeout()
{
    return main_menu_timeout / 60000;
}

int main_menu_loop()
{
    in_main_menu = true;
    bool was_hidden = mouse_hidden();
    if (was_hidden) {
        mouse_show();
    }
    uint32_t start = platform_ticks();
    int choice = -1;
    while (choice == -1) {
        sharedFpsLimiter.mark();
        int code = get_input();
        for (int i = 0; i < MAIN_MENU_BUTTON_COUNT; i++) {
            if (code == button_values[i] || code == button_values[i] - 'a' + 'A') {
                gsound_play_sfx_file("nmselec1");
                choice = return_values[i];
                if (i == 3 && (keys[KEY_NUM_LSHIFT] != 0 || keys[KEY_NUM_RSHIFT] != 0)) {
                    choice = MAIN_MENU_QUOTES;
                }
                break;
            }
        }
        if (choice == -1) {
            if (code == 18) {
                choice = MAIN_MENU_RECORD;
            } else if (code == '+' || code == '=') {
                IncGamma();
            } else if (code == '-' || code == '_') {
                DecGamma();
            } else if (code == 'd' || code == 'D') {
                choice = MAIN_MENU_SELFRUN;
            } else if (code == kButtonPressCode) {
                if ((mouse_get_buttons() & MOUSE_EVENT_LEFT_BUTTON_REPEAT) == 0) {
                    gsound_play_sfx_file("nmselec0");
                }
                continue;
            }
        }
        if (choice == -1) {
            if (code == KEY_CODE_ESCAPE || game_user_wants_to_quit == QUIT_REQUEST_PROGRAM) {
                gsound_play_sfx_file("nmselec1");
                choice = MAIN_MENU_EXIT;
            } else {
                if (game_user_wants_to_quit == QUIT_REQUEST_MAIN_MENU) {
                    game_user_wants_to_quit = QUIT_REQUEST_NONE;
                }
                if (platform_ticks() - start >= main_menu_timeout) {
                    choice = MAIN_MENU_TIMEOUT;
                }
            }
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    if (was_hidden) {
        mouse_hide();
    }
    in_main_menu = false;
    flush_all_input();
    return choice;
}

// The death picture with one of the narrator's lines, until the line ends or any input.
static bool main_death_voiceover_done = false;

static void main_death_voiceover_callback(void* /*user_data*/, int /*reason*/)
{
    main_death_voiceover_done = true;
}

void main_death_scene()
{
    art_flush();
    cycle_disable();
    gmouse_set_cursor(0);
    bool was_hidden = mouse_hidden();
    if (was_hidden) {
        mouse_show();
    }
    auto restore = [&] {
        if (was_hidden) {
            mouse_hide();
        }
        gmouse_set_cursor(1);
        cycle_enable();
    };

    int win = win_add((screenGetWidth() - kMenuWidth) / 2, (screenGetHeight() - kMenuHeight) / 2, kMenuWidth,
                      kMenuHeight, 0, WIN_ON_TOP);
    if (win == -1) {
        restore();
        return;
    }
    CacheEntry* handle = nullptr;
    int width = 0;
    int height = 0;
    unsigned char* picture = art_lock(art_id(OBJ_TYPE_INTERFACE, 309, 0, 0, 0), &handle, &width, &height);
    if (picture == nullptr) {
        win_delete(win);
        restore();
        return;
    }
    // The click or key that ended the fight does not end the scene, nor does a button still held.
    flush_all_input();

    buf_to_buf(picture, width < kMenuWidth ? width : kMenuWidth, height < kMenuHeight ? height : kMenuHeight, width,
               win_get_buf(win), kMenuWidth);
    art_ptr_unlock(handle);
    win_draw(win);
    loadColorTable("art\\intrface\\death.pal");
    palette_fade_to(cmap);

    static const char* const kNarrator[4] = {"narrator\\death1", "narrator\\death2", "narrator\\death3",
                                             "narrator\\death4"};
    main_death_voiceover_done = false;
    gsound_speech_callback_set(main_death_voiceover_callback);
    uint32_t limit = 0xFFFFFFFF;
    if (gsound_speech_play(kNarrator[roll_random(1, 4) - 1], 10, 14, 15) == -1) {
        limit = 3000;
    }
    gsound_speech_play_preloaded();
    uint32_t start = platform_ticks();
    bool any_input = false;
    while (true) {
        sharedFpsLimiter.mark();
        if (get_input() != -1) {
            any_input = true;
            break;
        }
        if (main_death_voiceover_done || platform_ticks() - start >= limit) {
            break;
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    gsound_speech_callback_set(nullptr);
    gsound_speech_stop();
    if (!any_input) {
        platform_delay(500);
    }
    palette_fade_to(black_palette);
    loadColorTable("color.pal");
    win_delete(win);
    restore();
    flush_all_input();
}

bool autorun_mutex_create()
{
    return true;
}

void autorun_mutex_destroy()
{
}

char* getverstr(char* buffer, size_t size)
{
    if (buffer != nullptr && size > 0) {
        std::snprintf(buffer, size, "DROVANE %d.%d", kVersionMajor, kVersionMinor);
    }
    return buffer;
}

} // namespace drovane
