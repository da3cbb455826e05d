// Game start-up and shut-down.
// Up the layers: start-up and shut-down bring up and close every screen.
#include "game/shell/game.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "compat.h"
#include "game/world/anim.h"
#include "game/shell/display.h"
#include "game/base/fontmgr.h"
#include "game/base/game_bar.h"
#include "game/base/game_monitor.h"
#include "game/base/game_mouse.h"
#include "game/base/game_saves.h"
#include "game/base/game_text.h"
#include "game/base/game_shared.h"
#include "game/shell/game_main.h"
#include "game/shell/gconfig.h"
#include "game/shell/gmemory.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "game/shell/options.h"
#include "game/shell/text_object.h"
#include "game/shell/loadsave.h"
#include "game/sound/gmovie.h"
#include "game/sound/gsound.h"
#include "game/rules/actions.h"
#include "game/rules/combat.h"
#include "game/rules/combat_ai.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/party.h"
#include "game/screens/automap.h"
#include "game/screens/editor.h"
#include "game/screens/gdialog.h"
#include "game/screens/inventry.h"
#include "game/screens/worldmap.h"
#include "game/screens/wristal.h"
#include "game/world/map.h"
#include "game/world/object_listen.h"
#include "game/base/message.h"
#include "game/sound/moviefx.h"
#include "game/world/palette.h"
#include "game/rules/perk.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "game/rules/roll.h"
#include "game/scripts/scripts.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/world/tile_refresh.h"
#include "game/rules/trait.h"
#include "int/movie.h"
#include "int/window.h"
#include "plib/vxw/input.h"
#include "plib/color/color.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Starts the whole game in a fixed order, resets it between games and closes it down again.
// game_init first wires the shell's functions into the lower layers, then opens the configuration,
// the two archives, the window and the modules; from gmovie_init on, each result it tests goes
// through step_failed, which reports a failure and has game_unwind close what was reached.
// GameStage ties the two directions together: a start-up step names its stage, and the exit steps
// compare against it. game_exit runs the same unwinding, but only after a complete start-up. The
// splash picture and the screenshot handler are also here, along with the settings they read from
// game_config.
bool game_in_mapper = false;

static const char* const kMasterMissing =
    "Could not find the master datafile. Please make sure the DROVANE CD is in the drive and that you are "
    "running DROVANE from the directory you installed it to.";
static const char* const kCritterMissing =
    "Could not find the critter datafile. Please make sure the DROVANE CD is in the drive and that you are "
    "running DROVANE from the directory you installed it to.";

// The configured text of a key, null when missing or empty.
static const char* config_path(const char* key)
{
    // Stays null if the lookup fails, so a missing key and an empty value give callers the same
    // answer.
    char* value = nullptr;
    if (!config_get_string(&game_config, "system", key, &value) || value == nullptr || value[0] == '\0') {
        return nullptr;
    }
    return value;
}

static DB_DATABASE* open_archive(const char* dat_key, const char* patches_key)
{
    // A key that is not configured reaches db_init as a null path. Failure shows as DB_INVALID,
    // which game_init tests after each call.
    return db_init(config_path(dat_key), nullptr, config_path(patches_key), 1);
}

// "d1_res.ini" in the current directory; a missing file gives no settings.
static void read_video_settings(VideoModeSettings* settings)
{
    Config config;
    if (!config_init(&config)) {
        return;
    }
    config_load(&config, "d1_res.ini", false);
    int value;
    // Each setting is written only when its key is found, so whatever the caller put in the
    // structure beforehand acts as the default for that field.
    if (config_get_value(&config, "MAIN", "SCR_WIDTH", &value)) {
        settings->width = value;
    }
    if (config_get_value(&config, "MAIN", "SCR_HEIGHT", &value)) {
        settings->height = value;
    }
    bool windowed;
    if (configGetBool(&config, "MAIN", "WINDOWED", &windowed)) {
        settings->windowed = windowed ? 1 : 0;
    }
    if (config_get_value(&config, "MAIN", "SCALE_2X", &value)) {
        settings->scale_2x = value;
    }
    config_exit(&config);
}

static bool wants_quit(bool confirm)
{
    if (confirm) {
        game_quit_with_confirm();
    }
    // The answer is read from the shared request, not from the dialog, so a quit already requested
    // elsewhere counts as yes even when confirm is false.
    return game_user_wants_to_quit != QUIT_REQUEST_NONE;
}

// The shell's part of the interface lock.
static void game_ui_lock(int mouse_flags)
{
    gmouse_3d_off();
    gmouse_disable(mouse_flags);
    kb_disable();
    intface_disable();
}

static void game_ui_unlock()
{
    // Undoes game_ui_lock in exactly the reverse order, with kb_clear added as soon as the
    // keyboard is back on. A step added to one function needs its counterpart in the other.
    intface_enable();
    kb_enable();
    kb_clear();
    gmouse_enable();
    gmouse_3d_on();
}

// Called with the name of each incomplete registration; null means the debug log alone is told.
static GameHooksMissing missing_hook = nullptr;

void game_set_missing_hooks_hook(GameHooksMissing missing)
{
    missing_hook = missing;
}

// Asks each interface's own predicate whether it was registered and returns true only if all of
// them agree. It changes no registration, so it can be called repeatedly.
bool game_check_module_hooks()
{
    const struct {
        const char* name;
        bool (*registered)();
    } interfaces[] = {
        {"interface lock", game_ui_lock_is_set},
        {"message monitor", game_monitor_is_registered},
        {"interface bar", game_bar_is_registered},
        {"game mouse", game_mouse_is_registered},
        {"saves", game_saves_is_registered},
        {"floating texts", game_text_is_registered},
        {"combat input handler", combat_input_handler_is_set},
        {"inventory screen's held items", inven_screen_held_is_set},
    };
    bool all = true;
    for (const auto& entry : interfaces) {
        if (entry.registered()) {
            continue;
        }
        // The modules below would call into nothing, quietly: every missing one is told, not only the first.
        all = false;
        debug_printf("\nError: the shell's registration of the %s is missing or incomplete", entry.name);
        if (missing_hook != nullptr) {
            missing_hook(entry.name);
        }
    }
    return all;
}

// Hands the lower layers the shell functions they call, so that they need not include the shell
// themselves. Returns true when the interfaces are complete and, on the call that adds them, the
// destroy steps all went in. Calling it again sets the same tables again but does not add the
// destroy steps twice.
bool game_register_module_hooks()
{
    // This table and the ones below are static because their addresses are handed out: a local one
    // would be gone once this function returns.
    static const GameUiLock lock{game_ui_lock, game_ui_unlock};
    game_ui_set_lock(&lock);
    static const GameMonitor monitor{display_print};
    game_monitor_register(&monitor);
    // The members are filled by position, so this list must keep the order of the structure's
    // fields. Two neighbours of the same type, such as intface_end_window_open and
    // intface_end_window_close, could be swapped without the compiler noticing.
    static const GameBar bar{intface_init,
                             intface_reset,
                             intface_exit,
                             intface_show,
                             intface_update_hit_points,
                             intface_update_ac,
                             intface_update_move_points,
                             intface_update_items,
                             intface_update_ammo_lights,
                             refresh_box_bar_win,
                             intface_get_attack,
                             intface_is_item_right_hand,
                             intface_end_window_open,
                             intface_end_window_close,
                             intface_end_buttons_enable,
                             intface_end_buttons_disable};
    game_bar_register(&bar);
    // Also filled by position. The two lambdas read obj_mouse and obj_mouse_flat at each call;
    // storing the pointers here would freeze the values they had at registration, before
    // gmouse_init has run.
    static const GameMouse mouse{gmouse_set_cursor,
                                 gmouse_3d_get_mode,
                                 gmouse_3d_set_mode,
                                 gmouse_3d_on,
                                 gmouse_3d_off,
                                 gmouse_3d_refresh,
                                 gmouse_3d_reset_fid,
                                 gmouse_enable,
                                 gmouse_disable,
                                 gmouse_enable_scrolling,
                                 gmouse_disable_scrolling,
                                 gmouse_bk_process,
                                 gameMouseRefreshImmediately,
                                 [] { return obj_mouse; },
                                 [] { return obj_mouse_flat; },
                                 object_under_mouse};
    game_mouse_register(&mouse);
    static const GameSaves saves{MapDirEraseFile};
    game_saves_register(&saves);
    static const GameText texts{text_object_init,
                                text_object_reset,
                                text_object_exit,
                                text_object_render,
                                text_object_create,
                                text_object_count,
                                text_object_enable,
                                text_object_disable};
    game_text_register(&texts);
    combat_set_input_handler(game_handle_input);
    inven_set_screen_held(inven_screen_held);
    bool whole = game_check_module_hooks();
    // The destroy steps go in once, whoever calls first (the game's start, or a test program's).
    if (obj_listen_is_ready())
        return whole;
    // Each step is paired with the stage of an object's destruction it belongs to. Steps that
    // share a stage are registered in the order of this table, so moving a row can change
    // behaviour.
    const struct {
        ObjectDestroyStage stage;
        ObjectDestroyListener step;
    } steps[] = {
        {OBJ_DESTROY_ASKED, gmouse_remove_item_outline},
        // The damage reports first: a sequence that ends reports its damage, which must not reach the object.
        {OBJ_DESTROY_SEQUENCES, action_forget_object},
        {OBJ_DESTROY_SEQUENCES, anim_forget_object},
        {OBJ_DESTROY_REFERENCES, gmouse_forget_object},
        {OBJ_DESTROY_REFERENCES, combat_forget_object},
        {OBJ_DESTROY_REFERENCES, partyMemberForget},
        {OBJ_DESTROY_REFERENCES, scr_forget_object},
        {OBJ_DESTROY_REFERENCES, inven_forget_object},
    };
    bool all = true;
    for (const auto& entry : steps)
        all = obj_listen_destroy(entry.stage, entry.step) && all;
    // A step left out would leave references to destroyed objects standing: the table stays not ready, and
    // every destruction says so.
    if (all)
        obj_listen_ready();
    else
        debug_printf("\nError: the destroy steps could not all be registered");
    return whole && all;
}

// Must run before initWindow, so that the video settings are read from the file when the window is
// opened.
void game_register_platform_hooks()
{
    VXW95_set_mode_settings_func(read_video_settings);
    windowSetQuitFunc(wants_quit);
}

// How far start-up got: each stage is undone by the exit steps, a failed start-up undoes what it reached.
enum GameStage {
    // Stages are compared with >=, so their order must follow the start-up in game_init. A failure
    // at GAME_STAGE_ISO, for example, passes the tests for GAME_STAGE_MOVIEFX, GAME_STAGE_GMOVIE
    // and everything lower, but not the one for GAME_STAGE_GMOUSE. A stage inserted in the wrong
    // place would close a module that never started or leave one open.
    GAME_STAGE_NONE,
    GAME_STAGE_CONFIG,
    GAME_STAGE_DATABASES,
    GAME_STAGE_WINDOW,
    GAME_STAGE_PALETTE,
    GAME_STAGE_FONTS,
    GAME_STAGE_RULES,
    GAME_STAGE_SOUND,
    GAME_STAGE_GMOVIE,
    GAME_STAGE_MOVIEFX,
    GAME_STAGE_ISO,
    GAME_STAGE_GMOUSE,
    GAME_STAGE_PROTO,
    GAME_STAGE_ANIM,
    GAME_STAGE_SCRIPTS,
    GAME_STAGE_GLOBALS,
    GAME_STAGE_SCRIPT_GAME,
    GAME_STAGE_GDIALOG,
    GAME_STAGE_COMBAT,
    GAME_STAGE_AUTOMAP,
    GAME_STAGE_MISC_MESSAGES,
    GAME_STAGE_ALL,
};

// Holds only GAME_STAGE_NONE or GAME_STAGE_ALL: while start-up is under way it stays at none, and
// the stage reached is passed as an argument instead.
static GameStage game_stage = GAME_STAGE_NONE;

// Closes the modules started up to the stage, in the order of the exit steps; saves the configuration
// only after a whole start-up. The result of closing the configuration.
static bool game_unwind(GameStage reached, bool save_config)
{
    // Cleared before anything closes, so a second game_exit does nothing, and game_init may be
    // tried again after a failed start.
    game_stage = GAME_STAGE_NONE;
    if (reached >= GAME_STAGE_WINDOW) {
        tile_disable_refresh();
    }
    if (reached >= GAME_STAGE_MISC_MESSAGES) {
        message_exit(&misc_message_file);
    }
    if (reached >= GAME_STAGE_COMBAT) {
        combat_exit();
    }
    if (reached >= GAME_STAGE_GDIALOG) {
        gdialog_exit();
    }
    if (reached >= GAME_STAGE_SCRIPT_GAME) {
        scr_game_exit();
    }
    if (reached >= GAME_STAGE_GLOBALS) {
        game_free_global_vars();
    }
    if (reached >= GAME_STAGE_SCRIPTS) {
        scr_exit();
    }
    if (reached >= GAME_STAGE_ANIM) {
        anim_exit();
    }
    if (reached >= GAME_STAGE_PROTO) {
        proto_exit();
    }
    if (reached >= GAME_STAGE_GMOUSE) {
        gmouse_exit();
    }
    if (reached >= GAME_STAGE_ISO) {
        iso_exit();
    }
    if (reached >= GAME_STAGE_MOVIEFX) {
        moviefx_exit();
    }
    if (reached >= GAME_STAGE_GMOVIE) {
        gmovie_exit();
    }
    if (reached >= GAME_STAGE_SOUND) {
        movieClose();
        gsound_exit();
    }
    if (reached >= GAME_STAGE_RULES) {
        combat_ai_exit();
        critter_exit();
        item_exit();
        queue_exit();
        perk_exit();
        stat_exit();
        skill_exit();
        trait_exit();
        roll_exit();
        exit_message();
    }
    // The automap closes after the rules although it starts after combat. The test still uses its
    // own stage, so a start that failed earlier, say at GAME_STAGE_SCRIPTS, skips it.
    if (reached >= GAME_STAGE_AUTOMAP) {
        automap_exit();
    }
    if (reached >= GAME_STAGE_PALETTE) {
        palette_exit();
    }
    if (reached >= GAME_STAGE_FONTS) {
        FMExit();
    }
    if (reached >= GAME_STAGE_WINDOW) {
        windowClose();
    }
    if (reached >= GAME_STAGE_DATABASES) {
        db_exit();
        // The handles are dead once db_exit has run; resetting them keeps a stale one from passing
        // the DB_INVALID tests.
        master_db_handle = DB_INVALID;
        critter_db_handle = DB_INVALID;
    }
    // The configuration closes last, as it was opened first. Its result is the one game_exit
    // passes on; with nothing reached the answer is false.
    if (reached >= GAME_STAGE_CONFIG) {
        return gconfig_exit(save_config);
    }
    return false;
}

// Null, or a null step_result inside, leaves the real results of the steps in force.
static const GameTestHooks* test_hooks = nullptr;
// The count of file reads when the last checked step ended: a failed step that read since names the last file.
static unsigned step_reads = 0;

void game_set_test_hooks(const GameTestHooks* hooks)
{
    test_hooks = hooks;
}

// A checked step: its progress text after a success; after a failure its name is logged and what start-up
// reached is closed again, the failed step's own exit included, since a start that fails halfway may leave some
// of its parts up.
static bool step_failed(const char* step, int result, GameStage reached, const char* progress_end = "\t",
    const char* file = nullptr)
{
    // The step has already run, since its result came in as an argument; the hook can only replace
    // that result, for instance to force a failure and exercise the unwinding.
    if (test_hooks != nullptr && test_hooks->step_result != nullptr) {
        result = test_hooks->step_result(step, result);
    }
    // Compares the running count of reads with the one kept at the previous step. If that was 12
    // and is now 15, this step read files and the last name is worth reporting; if it is still 12,
    // the name belongs to an earlier step and is not used.
    unsigned reads = 0;
    const char* last_read = db_last_read_name(&reads);
    bool read_since = reads != step_reads;
    step_reads = reads;
    // Zero is the only success; any other value, positive ones included, stops the start-up.
    if (result == 0) {
        debug_printf(">%s%s", step, progress_end);
        return false;
    }
    debug_printf("Failed on %s\n", step);
    // A step that names no file of its own was most likely stopped by the last one it read.
    if (file == nullptr && read_since) {
        file = last_read;
    }
    // The debug log may go nowhere: standard error tells the player which step, and which file, stopped it.
    if (file != nullptr) {
        std::fprintf(stderr, "DROVANE could not start: %s failed on \"%s\".\n", step, file);
    } else {
        std::fprintf(stderr, "DROVANE could not start: %s failed.\n", step);
    }
    // Closing comes after the message, because last_read was supplied by the database layer that
    // is shut down here. A failed start never saves the configuration.
    game_unwind(reached, false);
    return true;
}

int game_init(const char* title, bool mapper, int font, int window_flags, int argc, char** argv)
{
    // A second start while the game is up is refused before anything is touched, so the running
    // game is unaffected.
    if (game_stage != GAME_STAGE_NONE) {
        return -1;
    }
    game_register_platform_hooks();
    game_register_module_hooks();
    // No stage has been reached yet, so this failure returns without unwinding.
    if (gmemory_init() == -1) {
        return -1;
    }
    gconfig_init(mapper, argc, argv);
    game_in_mapper = mapper;

    int hashing = 0;
    // Has to be settled before the archives are opened below. A missing key leaves hashing at 0,
    // which means off.
    if (config_get_value(&game_config, "system", "hashing", &hashing) && hashing != 0) {
        db_enable_hash_table();
    }

    master_db_handle = open_archive("master_dat", "master_patches");
    if (master_db_handle == DB_INVALID) {
        VXWSystemError(kMasterMissing);
        // Unwinds to the configuration only: no database was opened, so db_exit must not run.
        game_unwind(GAME_STAGE_CONFIG, false);
        return -1;
    }
    critter_db_handle = open_archive("critter_dat", "critter_patches");
    if (critter_db_handle == DB_INVALID) {
        db_select(master_db_handle);
        VXWSystemError(kCritterMissing);
        // Here the master archive is already open, so the database stage is included and db_exit
        // closes it.
        game_unwind(GAME_STAGE_DATABASES, false);
        return -1;
    }

    db_select(master_db_handle);
    win_set_minimized_title(title);
    initWindow(1, window_flags);
    // Only a replaced exit seam comes back from a failed start.
    if (!win_active()) {
        // The window stage is left out, since there is no window for windowClose to close.
        game_unwind(GAME_STAGE_DATABASES, false);
        return -1;
    }
    // Comes before the splash screen, which sets and fades the palette.
    palette_init();
    if (!mapper) {
        game_splash_screen();
    }

    FMInit();
    // The manager is added before text_font, so that the requested font may be one it provides.
    text_add_manager(&alias_mgr);
    text_font(font);

    register_screendump(KEY_CODE_F12, game_screendump);
    register_pause(-1, nullptr);
    tile_disable_refresh();
    KillOldMaps();

    roll_init();
    init_message();
    skill_init();
    stat_init();
    perk_init();
    trait_init();
    item_init();
    queue_init();
    critter_init();
    // The start-up goes on without taunts or packets.
    combat_ai_init();
    inven_reset_dude();

    // The game runs without sound.
    if (gsound_init() != 0) {
        debug_printf("Sound initialization failed.\n");
    }
    debug_printf(">gsound_init\t");
    initMovie();
    debug_printf(">initMovie\t\t");
    // Moves the baseline past the files read by the unchecked steps above; otherwise a gmovie_init
    // that fails without reading would be blamed on the last of them. The same call follows the
    // other runs of unchecked steps below.
    db_last_read_name(&step_reads);

    if (step_failed("gmovie_init", gmovie_init(), GAME_STAGE_GMOVIE)) {
        return -1;
    }
    if (step_failed("moviefx_init", moviefx_init(), GAME_STAGE_MOVIEFX)) {
        return -1;
    }
    if (step_failed("iso_init", iso_init(), GAME_STAGE_ISO)) {
        return -1;
    }
    if (step_failed("gmouse_init", gmouse_init(), GAME_STAGE_GMOUSE)) {
        return -1;
    }
    if (step_failed("proto_init", proto_init(), GAME_STAGE_PROTO)) {
        return -1;
    }
    anim_init();
    debug_printf(">anim_init\t");
    db_last_read_name(&step_reads);
    if (step_failed("scr_init", scr_init(), GAME_STAGE_SCRIPTS)) {
        return -1;
    }
    // Names its file outright, so the player's message does not depend on which file happened to
    // be read last.
    if (step_failed("game_load_info", game_load_info(), GAME_STAGE_GLOBALS, "\t", "data\\shelm13.gam")) {
        return -1;
    }
    if (step_failed("scr_game_init", scr_game_init(), GAME_STAGE_SCRIPT_GAME)) {
        return -1;
    }
    // Has no stage of its own because game_unwind holds no exit step for it; a failure undoes
    // everything up to scr_game_init.
    if (step_failed("init_world_map", init_world_map(), GAME_STAGE_SCRIPT_GAME)) {
        return -1;
    }
    CharEditInit();
    debug_printf(">CharEditInit\t");
    wrx_init();
    debug_printf(">wrx_init\t\t");
    InitLoadSave();
    debug_printf(">InitLoadSave\t");
    db_last_read_name(&step_reads);
    if (step_failed("gdialog_init", gdialog_init(), GAME_STAGE_GDIALOG)) {
        return -1;
    }
    if (step_failed("combat_init", combat_init(), GAME_STAGE_COMBAT)) {
        return -1;
    }
    if (step_failed("automap_init", automap_init(), GAME_STAGE_AUTOMAP)) {
        return -1;
    }

    char path[COMPAT_MAX_PATH];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "misc.msg");
    // The message functions return true for success while step_failed expects 0, hence the
    // conversion. Both steps share one stage, so message_exit runs whichever of them fails.
    if (step_failed("message_init", message_init(&misc_message_file) ? 0 : -1, GAME_STAGE_MISC_MESSAGES, "\t",
            path)) {
        return -1;
    }
    if (step_failed("message_load", message_load(&misc_message_file, path) ? 0 : -1, GAME_STAGE_MISC_MESSAGES, "\t",
            path)) {
        return -1;
    }
    scr_disable();
    debug_printf(">scr_disable\t");
    if (step_failed("init_options_menu", init_options_menu(), GAME_STAGE_MISC_MESSAGES, "\n")) {
        return -1;
    }
    // Set only when every checked step has succeeded; from here on game_exit will close the game
    // and save the configuration.
    game_stage = GAME_STAGE_ALL;
    return 0;
}

// Puts the modules back to their starting state without closing the window, fonts or archives, so
// it relies on a completed game_init. Only the result of init_options_menu is returned; the other
// steps' results are not looked at.
int game_reset()
{
    // A lock a scripted scene took ends with its game: the game after it (and the menu between) takes keys.
    game_ui_enable();
    tile_disable_refresh();
    palette_reset();
    roll_reset();
    skill_reset();
    stat_reset();
    perk_reset();
    trait_reset();
    item_reset();
    queue_reset();
    anim_reset();
    KillOldMaps();
    critter_reset();
    combat_ai_reset();
    inven_reset_dude();
    gsound_reset();
    movieStop();
    moviefx_reset();
    gmovie_reset();
    iso_reset();
    gmouse_reset();
    proto_reset();
    scr_reset();
    // Global variables are loaded again between scr_reset and scr_game_reset, the same place they
    // have in start-up between scr_init and scr_game_init.
    game_load_info();
    scr_game_reset();
    init_world_map();
    CharEditInit();
    wrx_init();
    ResetLoadSave();
    gdialog_reset();
    combat_reset();
    // A request that ended the last game would otherwise still be standing, and wants_quit would
    // answer yes at once in the next one.
    game_user_wants_to_quit = QUIT_REQUEST_NONE;
    automap_reset();
    return init_options_menu();
}

// Returns what closing the configuration gave, or false without closing anything when start-up
// never completed or the game was already closed.
bool game_exit()
{
    if (game_stage != GAME_STAGE_ALL) {
        return false;
    }
    return game_unwind(GAME_STAGE_ALL, true);
}

static constexpr int kSplashWidth = 640;
static constexpr int kSplashHeight = 480;
// 256 colours of three bytes each: 256 x 3 = 768.
static constexpr int kSplashPaletteSize = 768;

// Shows the configured picture, or the next one that exists, and stores the number to try next
// time. Needs the window, the palette and the master archive; without a picture or memory it
// returns quietly and leaves the setting alone.
void game_splash_screen()
{
    int index = 0;
    config_get_value(&game_config, "system", "splash", &index);

    DB_FILE* stream = nullptr;
    char path[64];
    // Tries up to ten numbers, going back to 0 after 9. From 8 the order is 8, 9, 0, 1 and so on
    // up to 7, so gaps in the numbering are skipped.
    for (int tries = 0; tries < 10 && stream == nullptr; tries++) {
        std::snprintf(path, sizeof(path), "art\\splash\\splash%d.rix", index);
        stream = db_fopen(path, "rb");
        if (stream == nullptr) {
            index = index >= 9 ? 0 : index + 1;
        }
    }
    if (stream == nullptr) {
        return;
    }

    auto* palette = static_cast<unsigned char*>(mem_malloc(kSplashPaletteSize));
    auto* pixels = static_cast<unsigned char*>(mem_malloc(kSplashWidth * kSplashHeight));
    if (palette == nullptr || pixels == nullptr) {
        mem_free(palette);
        mem_free(pixels);
        db_fclose(stream);
        return;
    }
    // A short file shows what it holds; the rest stays black rather than whatever the memory held.
    std::memset(palette, 0, kSplashPaletteSize);
    std::memset(pixels, 0, kSplashWidth * kSplashHeight);
    // Black on screen and as the fade's start, so the picture never shows in the previous palette's colours.
    palette_set_to(black_palette);
    // The file is read as 10 bytes that are skipped, then 768 bytes of palette, then 640 x 480 =
    // 307200 bytes of pixels, one per point.
    db_fseek(stream, 10, SEEK_SET);
    db_fread(palette, 1, kSplashPaletteSize, stream);
    db_fread(pixels, 1, kSplashWidth * kSplashHeight, stream);
    db_fclose(stream);
    for (int i = 0; i < kSplashPaletteSize; i++) {
        // Palette levels run from 0 to 63, so a larger byte such as 200 is cut to 63.
        palette[i] = palette[i] > 63 ? 63 : palette[i];
    }

    // Centred; a screen smaller than the picture shows its middle.
    int screen_width = screenGetWidth();
    int screen_height = screenGetHeight();
    int width = screen_width < kSplashWidth ? screen_width : kSplashWidth;
    int height = screen_height < kSplashHeight ? screen_height : kSplashHeight;
    if (width > 0 && height > 0 && scr_blit != nullptr) {
        // At 800 x 600 the whole picture is copied to (80, 60). At 320 x 240 the copy is 320 x 240
        // from (160, 120) in the picture to (0, 0) on screen. One of the two offsets is zero in
        // each direction, so neither goes negative.
        scr_blit(pixels, kSplashWidth, kSplashHeight, (kSplashWidth - width) / 2, (kSplashHeight - height) / 2, width,
                 height, (screen_width - width) / 2, (screen_height - height) / 2);
    }
    // The pixels are already on screen under a black palette; this fade is what makes them appear.
    palette_fade_to(palette);
    mem_free(palette);
    mem_free(pixels);
    // Stores the number after the one shown, not after the one configured. After 9 it stores 10,
    // and if there is no such file the next search wraps to 0. The INT_MAX test avoids a signed
    // overflow. The new value reaches the disk only if the configuration is saved at exit.
    config_set_value(&game_config, "system", "splash", index == INT_MAX ? 0 : index + 1);
}

static void show_misc_message(int num)
{
    MessageListItem item;
    // The item is just working space for the lookup; the text is shown before it goes out of
    // scope.
    display_print(getmsg(&misc_message_file, &item, num));
}

// Registered for F12 in game_init. Leaves the writing to default_screendump and adds a line in the
// message display, number 3 for success or 8 for failure, passing the outcome on as 0 or -1.
int game_screendump(int width, int height, unsigned char* pixels, unsigned char* palette)
{
    if (default_screendump(width, height, pixels, palette) != 0) {
        show_misc_message(8);
        return -1;
    }
    show_misc_message(3);
    return 0;
}

} // namespace drovane
