// The game loop's key bindings and the shared quit box.
// Up the layers: the game loop's keys open the screens.
#include <cstdio>

#include "compat.h"
#include "game/base/message.h"
#include "game/rules/actions.h"
#include "game/rules/combat.h"
#include "game/screens/automap.h"
#include "game/screens/devivaru.h"
#include "game/screens/editor.h"
#include "game/screens/gdialog.h"
#include "game/screens/inventry.h"
#include "game/screens/wristal.h"
#include "game/scripts/scripts.h"
#include "game/shell/dbox.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "game/shell/loadsave.h"
#include "game/shell/options.h"
#include "game/sound/gsound.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/cycle.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/palette.h"
#include "game/world/tile_refresh.h"
#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "plib/color/color.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/press.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// The click of the interface's keys.
static void click()
{
    gsound_play_sfx_file("ib1p1xx1");
}

// Looks the number up in the shared misc.msg list. A number that is not there prints nothing, so
// callers need no check of their own.
static void print_misc_message(int num)
{
    MessageListItem item;
    item.num = num;
    if (message_search(&misc_message_file, &item)) {
        display_print(item.text);
    }
}

// Shows the game date as "month day, year time" on the monitor; nothing without "editor.msg".
static void print_game_date()
{
    int month = 0;
    int day = 0;
    int year = 0;
    // The date is read before the list is opened, so the early return below has nothing to
    // release.
    game_time_date(&month, &day, &year);
    MessageList list;
    if (!message_init(&list)) {
        return;
    }
    char path[COMPAT_MAX_PATH];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "editor.msg");
    if (message_load(&list, path)) {
        MessageListItem item;
        // Month names start at message 500 and months count from 1: month 1 reads message 500,
        // month 12 message 511.
        item.num = 500 + month - 1;
        if (message_search(&list, &item)) {
            char text[128];
            std::snprintf(text, sizeof(text), "%s %d, %d %s", item.text, day, year, game_time_hour_str());
            display_print(text);
        }
    }
    // Reached whether or not the load and the search worked, so every list that was initialised is
    // given back.
    message_exit(&list);
}

// Prints two lines on the monitor. getverstr returns the buffer it was given, which is why its
// call can stand as the argument; the second line carries the time this source was compiled.
static void show_version()
{
    char version[32];
    display_print(getverstr(version, sizeof(version)));
    display_print("Built " __DATE__ " " __TIME__);
}

// The help picture over the whole screen until any input.
static void game_help()
{
    // Background processes and colour cycling are each remembered before they are stopped, so that
    // the end of the function restarts only what was running when the key was pressed.
    bool bk_running = map_disable_bk_processes() != 0;
    gmouse_3d_off();
    gmouse_set_cursor(0);
    bool cycling = cycle_is_enabled();
    cycle_disable();

    // Its windows are not modal: the key that asked for it keeps its repeats back here itself.
    press_silence_keys_held();
    int cover = win_add(0, 0, screenGetWidth(), screenGetHeight(), 0, WIN_ON_TOP | WIN_HIDDEN);
    // Centred by halving what the screen has beyond 640x480: a 1024x768 screen puts the picture at
    // 192, 144. The cover window above blackens the border left around it.
    int win = win_add((screenGetWidth() - 640) / 2, (screenGetHeight() - 480) / 2, 640, 480, 0,
                      WIN_ON_TOP | WIN_HIDDEN);
    if (win != -1) {
        unsigned char* buffer = win_get_buf(win);
        CacheEntry* handle = nullptr;
        int width = 0;
        int height = 0;
        unsigned char* picture = art_lock(art_id(OBJ_TYPE_INTERFACE, 297, 0, 0, 0), &handle, &width, &height);
        if (buffer != nullptr && picture != nullptr) {
            // The screen goes black before the help palette is loaded, so the change of colours is
            // not seen on the game's picture.
            palette_set_to(black_palette);
            // Copies at most 640x480, while the source still steps by the picture's full width; a
            // smaller picture fills only the top left of the window. The window then holds its own
            // pixels, so the art can be unlocked at once.
            buf_to_buf(picture, width < 640 ? width : 640, height < 480 ? height : 480, width, buffer, 640);
            art_ptr_unlock(handle);
            loadColorTable("art\\intrface\\helpscrn.pal");
            palette_set_to(cmap);
            // Both windows are made hidden: showing them is what puts the picture on screen.
            if (cover != -1) {
                // The black is looked up after helpscrn.pal is loaded, because colour indices
                // belong to the palette in force.
                win_fill(cover, 0, 0, win_width(cover), win_height(cover), colorTable[0]);
                win_show(cover);
            }
            win_show(win);
            // A quit request ends the picture as well, so the game loop gets to see it without
            // waiting for a key.
            while (game_user_wants_to_quit == QUIT_REQUEST_NONE) {
                sharedFpsLimiter.mark();
                // Any code but -1 closes the picture, the mouse's -2 included.
                if (get_input() != -1) {
                    break;
                }
                renderPresent();
                sharedFpsLimiter.throttle();
            }
            // A button still held, or a second key, stays with the picture.
            flush_all_input();
            // Black again before the windows go, so the map underneath does not appear in the help
            // picture's colours; color.pal comes back further down.
            palette_set_to(black_palette);
        } else if (picture != nullptr) {
            // The art was locked but the window gave no buffer: the lock still has to be released.
            art_ptr_unlock(handle);
        }
        win_delete(win);
    }
    if (cover != -1) {
        win_delete(cover);
    }
    loadColorTable("color.pal");
    palette_set_to(cmap);

    if (cycling) {
        cycle_enable();
    }
    gmouse_3d_on();
    if (bk_running) {
        map_enable_bk_processes();
    }
}

// The targeted skill modes of the keys '2' to '8' and of the skill panel's results 2 to 8.
static const int kSkillModes[7] = {6, 7, 8, 4, 5, 9, 10};

static void use_skill_mode(int mode)
{
    gmouse_set_cursor(23);
    gmouse_3d_set_mode(mode);
}

static void open_skill_panel()
{
    // Result 1 uses skill 8 at once, with no target to pick. Results 2 to 8 index the mode table
    // from 0, so result 4 takes kSkillModes[2], which is mode 8. Other results do nothing, apart
    // from -1, which is logged.
    int result = devivaru_select();
    if (result == -1) {
        debug_printf("\n ** Error calling devivaru_select()! ** \n");
    } else if (result == 1) {
        action_skill_use(8);
    } else if (result >= 2 && result <= 8) {
        use_skill_mode(kSkillModes[result - 2]);
    }
}

// Opens the given page outside combat. During combat the device stays shut and a box with message
// 7 of misc.msg says so instead.
static void open_wrist_computer(bool in_combat, int page)
{
    if (!in_combat) {
        click();
        wristal(page);
        return;
    }
    gsound_play_sfx_file("iisxxxx1");
    MessageListItem item;
    const char* text = getmsg(&misc_message_file, &item, 7);
    dialog_out(text, nullptr, 0, 192, 116, colorTable[0x7E48], nullptr, colorTable[0x7E48], 0);
}

// Shared end of the four save and load keys: -1 is logged, 1 prints done_message on the monitor,
// and any other result is silent. A done_message of -1 means that success is silent too, as for
// the keys that pass mode 1.
static void save_or_load(int result, const char* error, int done_message)
{
    if (result == -1) {
        debug_printf("%s", error);
    } else if (result == 1 && done_message != -1) {
        print_misc_message(done_message);
    }
}

static constexpr const char* kSaveError = "\n ** Error calling SaveGame()! **\n";
static constexpr const char* kLoadError = "\n ** Error calling LoadGame()! **\n";

// Reduces a wheel movement to one step in its direction: 5 gives 1, -3 gives -1, 0 stays 0.
static int sign(int value)
{
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

static bool alt_held()
{
    return keys[KEY_NUM_LALT] != 0 || keys[KEY_NUM_RALT] != 0;
}

int game_handle_input(int code, bool in_combat)
{
    // Tested before the code is looked at, so a requested dialogue starts even on a pass without
    // input.
    if (game_state() == GAME_STATE_DIALOG_REQUESTED) {
        dialogue_system_enter();
    }

    // No input code is waiting; only then is the wheel looked at.
    if (code == -1) {
        if ((mouse_get_buttons() & MOUSE_EVENT_WHEEL) != 0) {
            int dx = 0;
            int dy = 0;
            mouseGetWheel(&dx, &dy);
            // The vertical sign is turned round: a dy of 3 becomes a step of -1, the same as the
            // Up key. However far the wheel turned, the map moves by one step a pass.
            map_scroll(sign(dx), -sign(dy));
        }
        return 0;
    }
    // A mouse event. It is handled before the scrolling test below, so the mouse code still gets
    // its events while the map scrolls.
    if (code == -2) {
        int buttons = mouse_get_buttons();
        int x = 0;
        int y = 0;
        mouse_get_position(&x, &y);
        // Only a fresh press decides whether the click began on the screen's edge; repeats of a
        // held button leave the answer alone, and the release clears it. The flag is set before
        // gmouse_handle_event runs for the same event.
        if ((buttons & MOUSE_EVENT_LEFT_BUTTON_DOWN) != 0 && (buttons & MOUSE_EVENT_LEFT_BUTTON_REPEAT) == 0) {
            gmouse_set_clicked_on_edge(x == scr_size.left || x == scr_size.right || y == scr_size.top
                                       || y == scr_size.bottom);
        } else if ((buttons & MOUSE_EVENT_LEFT_BUTTON_DOWN) == 0 && (buttons & MOUSE_EVENT_LEFT_BUTTON_UP) != 0) {
            gmouse_set_clicked_on_edge(false);
        }
        gmouse_handle_event(x, y, buttons);
        return 0;
    }
    // Keys are dropped while the mouse scrolls the map, the quit key among them.
    if (gmouse_is_scrolling()) {
        return 0;
    }

    // Read once for the whole switch: the cases that test it do nothing while the interface is
    // disabled.
    bool bar = intface_is_enabled();

    if (kb_is_quit_key(code)) {
        click();
        game_quit_with_confirm();
        return 0;
    }
    switch (code) {
    // Tab. With Alt held it is left alone, as Alt+Tab belongs to the system's window switching.
    case 9:
        if (bar && !alt_held()) {
            click();
            automap(true, false);
        }
        break;
    // The codes 12, 16, 19 and 22 are the ASCII control characters of Ctrl+L, Ctrl+P, Ctrl+S and
    // Ctrl+V.
    case 12:
    case KEY_CODE_F1 + 4:
        click();
        save_or_load(LoadGame(1), kLoadError, -1);
        break;
    case 16:
        click();
        PauseWindow(false);
        break;
    case 19:
    case KEY_CODE_F1 + 3:
        click();
        save_or_load(SaveGame(1), kSaveError, -1);
        break;
    case 22:
        click();
        show_version();
        break;
    case KEY_CODE_ESCAPE:
    case 'O':
    case 'o':
        if (bar) {
            click();
            do_options();
        }
        break;
    case '1':
    case '!':
        if (bar) {
            click();
            gmouse_set_cursor(23);
            action_skill_use(8);
        }
        break;
    case '2': case '@': case '3': case '#': case '4': case '$': case '5': case '%':
    case '6': case '^': case '7': case '&': case '8': case '*': {
        if (bar) {
            // Each digit stands beside its shifted character, so halving the position gives the
            // table index: '5' at 6 and '%' at 7 both give 3, which is mode 4. The search has no
            // end test, so every case label above must also be in this string, in the order of
            // kSkillModes.
            static const char kKeys[] = "2@3#4$5%6^7&8*";
            int slot = 0;
            while (kKeys[slot] != static_cast<char>(code)) {
                slot++;
            }
            click();
            use_skill_mode(kSkillModes[slot / 2]);
        }
        break;
    }
    case '+':
    case '=':
        IncGamma();
        break;
    case '-':
    case '_':
        DecGamma();
        break;
    case ',':
    case '<':
    case '.':
    case '>':
        // The rotation is registered only inside a sequence that opened; when register_begin
        // refuses, the key is ignored and register_end must not be called.
        if (obj_dude != nullptr && register_begin(2) == 0) {
            if (code == ',' || code == '<') {
                register_object_dec_rotation(obj_dude);
            } else {
                register_object_inc_rotation(obj_dude);
            }
            register_end();
        }
        break;
    case '/':
    case '?':
        click();
        print_game_date();
        break;
    case 'A':
    case 'a':
        // Only starts a fight: combat's player turn sends its keys through here too, and must not
        // start another from within.
        if (bar && !in_combat) {
            combat(nullptr);
        }
        break;
    case 'B':
    case 'b':
        if (bar) {
            click();
            intface_toggle_items(true);
        }
        break;
    case 'C':
    case 'c':
        if (bar) {
            click();
            // The background processes stand still while the character editor is open, and start
            // again only if they ran before.
            bool bk_running = map_disable_bk_processes() != 0;
            editor_design(false);
            if (bk_running) {
                map_enable_bk_processes();
            }
        }
        break;
    case 'I':
    case 'i':
        if (bar) {
            click();
            handle_inventory();
        }
        break;
    case 'M':
    case 'm':
        gmouse_3d_toggle_mode();
        break;
    case 'N':
    case 'n':
        if (bar) {
            click();
            intface_toggle_item_state();
        }
        break;
    case 'P':
    case 'p':
        if (bar) {
            open_wrist_computer(in_combat, 0);
        }
        break;
    case 'Z':
    case 'z':
        if (bar) {
            open_wrist_computer(in_combat, 1);
        }
        break;
    case 'S':
    case 's':
        if (bar) {
            click();
            open_skill_panel();
        }
        break;
    case KEY_CODE_F1:
        click();
        game_help();
        break;
    case KEY_CODE_F1 + 1:
        gsound_set_master_volume(gsound_get_master_volume() - 2047);
        break;
    case KEY_CODE_F1 + 2:
        gsound_set_master_volume(gsound_get_master_volume() + 2047);
        break;
    case KEY_CODE_F1 + 5:
        click();
        save_or_load(SaveGame(2), kSaveError, 5);
        break;
    case KEY_CODE_F1 + 6:
        click();
        save_or_load(LoadGame(2), kLoadError, 4);
        break;
    case KEY_CODE_HOME:
        if (obj_dude != nullptr) {
            // The view changes to the player's elevation first, so that the centring below works
            // on the level the player stands on.
            if (obj_dude->elevation != map_elevation) {
                map_set_elevation(obj_dude->elevation);
            }
            if (game_in_mapper) {
                tile_set_center(obj_dude->tile, 1);
            } else {
                tile_scroll_to(obj_dude->tile, 2);
            }
        }
        break;
    case KEY_CODE_UP:
        map_scroll(0, -1);
        break;
    case KEY_CODE_LEFT:
        map_scroll(-1, 0);
        break;
    case KEY_CODE_RIGHT:
        map_scroll(1, 0);
        break;
    case KEY_CODE_DOWN:
        map_scroll(0, 1);
        break;
    case -20:
        if (bar) {
            intface_use_item();
        }
        break;
    default:
        break;
    }
    return 0;
}

int game_quit_with_confirm()
{
    bool bk_running = map_disable_bk_processes() != 0;
    bool cursor_was_on = false;
    if (bk_running && gmouse_3d_is_on()) {
        gmouse_3d_off();
        cursor_was_on = true;
    }
    // The question needs a visible pointer; a hidden one is shown for the box and hidden again
    // afterwards.
    bool pointer_hidden = mouse_hidden();
    if (pointer_hidden) {
        mouse_show();
    }
    int old_cursor = gmouse_get_cursor();
    gmouse_set_cursor(1);

    // Stays -1 when message 0 is not found: no box appears and no quit is requested, so a caller
    // can tell this from an answer of 0.
    int result = -1;
    MessageListItem item;
    item.num = 0;
    if (message_search(&misc_message_file, &item)) {
        result = dialog_out(item.text, nullptr, 0, 169, 117, colorTable[0x7E48], nullptr, colorTable[0x7E48],
                            DIALOG_BOX_YES_NO);
        if (result != 0) {
            // Nothing is closed here. The request is what ends the loops that test it, such as
            // main_game_loop, which then tears the world down.
            game_user_wants_to_quit = QUIT_REQUEST_MAIN_MENU;
        }
    }

    // From here on the cursor shape, the pointer, the 3D cursor and the background processes are
    // put back, in the reverse of the order they were changed.
    gmouse_set_cursor(old_cursor);
    if (pointer_hidden) {
        mouse_hide();
    }
    if (cursor_was_on) {
        gmouse_3d_on();
    }
    if (bk_running) {
        map_enable_bk_processes();
    }
    return result;
}

} // namespace drovane
