// The town map screen and the loading of the maps that the world map enters.
#include "game/screens/worldmap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/screens/worldmap_local.h"
#include "game/shell/dbox.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/shell/options.h"
#include "game/world/cycle.h"
#include "plib/vxw/button.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/press.h"
#include "plib/vxw/text.h"
#include "game/shell/intface.h"
#include "game/sound/gsound.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile_refresh.h"
#include "plib/color/color.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// Runs the town map screen and loads the map an entrance leads to. town_map saves the current map,
// locks the art, updates the known entrances and lets RegTMAPsels turn them into buttons; its loop
// then answers with a state, a town and an entrance slot. The images, button ids and code table
// are shared by these functions, so hot spots are deleted before the town changes and registered
// again afterwards. LoadTownMap takes a map name and swaps in a crater map where a town is
// destroyed.
constexpr int CRATER_TOWN_A = 11;
constexpr int CRATER_TOWN_B = 8;
constexpr int CRATER_ROW_A = 12;
constexpr int CRATER_ROW_B = 13;

// The tables check in worldmap_data.cc uses the same 164 x 25 size and the same 57 and 6 offsets
// to keep buttons inside the window, so a change here has to be made there too.
constexpr int HOT_W = 164;
constexpr int HOT_H = 25;
constexpr int HOT_SIZE = HOT_W * HOT_H;
constexpr int PICTURE_X = 20;
constexpr int PICTURE_Y = 20;
constexpr int PICTURE_W = 453;
constexpr int PICTURE_H = 444;
// Must stay clear of the town buttons, 500 to 511, and the town map button, 512. With seven slots
// the hot spots can take 514 to 520.
constexpr int FIRST_HOT_SPOT_CODE = 514;

// The order is that of tmapids below, since both index tmapbmp.
enum { T_FRAME, T_LABELS, T_PRESSED, T_NORMAL, T_BUTTON_UP, T_BUTTON_DOWN, T_MONTHS, T_DIGITS, T_COUNT };
// The month names are the wrist computer's, as on the world map.
constexpr int tmapids[T_COUNT] = {136, 137, 223, 168, 8, 9, 128, 82};

WmapImage tmapbmp[T_COUNT];
WmapImage tmap_pic;
// One byte per pixel. All hot spots share the up, down and mask images; only the hover image
// differs, as it carries the entrance's label.
unsigned char onbtn[HOT_SIZE];
unsigned char offbtn[HOT_SIZE];
unsigned char btnmsk[HOT_SIZE];
unsigned char hvrbtn[TOWN_SLOTS][HOT_SIZE];
// Button ids by slot, with -1 for a slot that has no button. Codes number only the registered
// buttons, so tcode_xref leads from a code back to its slot.
int TMSelBttns[TOWN_SLOTS];
struct ButtonPlace {
    int16_t x;
    int16_t y;
    int32_t id;
};
ButtonPlace brnpos[TOWN_SLOTS];
int tcode_xref[TOWN_SLOTS];
int hot_spot_count = 0;

// The row of TownHotSpots a town shows and the message of a slot's label: destroyed towns show their crater.
int town_row(int town, int slot, int* label)
{
    // Each crater has one label for the whole row, whatever the slot. Otherwise the message is
    // built from both numbers: town 3, slot 2 gives 200 + 30 + 2 = 232.
    if (town == 11 && game_get_global_var(18) != 0) {
        *label = 290;
        return 12;
    }
    if (town == 8 && game_get_global_var(17) != 0) {
        *label = 501;
        return 13;
    }
    *label = 200 + 10 * town + slot;
    return town;
}

// Copies the marker into a hot spot image at (69, 12), cut to the image.
void put_marker(unsigned char* dst, const WmapImage& marker, bool transparent)
{
    // At (69, 12) a 164 x 25 image has room for 95 x 13 pixels. A larger marker is cut there so
    // that it cannot write past the buffer.
    int width = std::min(marker.width, HOT_W - 69);
    int height = std::min(marker.height, HOT_H - 12);
    if (marker.data == nullptr || width <= 0 || height <= 0) {
        return;
    }
    if (transparent) {
        trans_buf_to_buf(marker.data, width, height, marker.width, dst + 12 * HOT_W + 69, HOT_W);
    } else {
        buf_to_buf(marker.data, width, height, marker.width, dst + 12 * HOT_W + 69, HOT_W);
    }
}

void draw_screen(int town)
{
    // The picture goes in first and the frame is laid over it with pixel 0 transparent, so the
    // picture shows through the frame's opening.
    if (tmap_pic.data != nullptr) {
        wmap_blit(tmap_pic, 0, 0, PICTURE_W, PICTURE_H, PICTURE_X, PICTURE_Y, false);
    }
    wmap_blit(tmapbmp[T_FRAME], 0, 0, WMAP_WIN_WIDTH, WMAP_WIN_HEIGHT, 0, 0, true);
    DrawTownLabels(tmapbmp[T_LABELS]);
    wmap_draw_time(tmapbmp[T_DIGITS], tmapbmp[T_MONTHS]);
    (void)town;
}

void delete_hot_spots()
{
    // Must run before RegTMAPsels is called again, because that function overwrites the ids with
    // -1 and the old buttons could no longer be deleted.
    for (int k = 0; k < TOWN_SLOTS; k++) {
        if (TMSelBttns[k] != -1) {
            win_delete_button(TMSelBttns[k]);
            TMSelBttns[k] = -1;
        }
    }
    hot_spot_count = 0;
}

bool lock_picture(int town)
{
    // The old picture is let go first, so after a failure no picture is locked and the caller
    // cannot go on showing the previous town.
    wmap_release(&tmap_pic);
    // The picture is read at its full size, so a smaller one is refused.
    if (!wmap_lock(156 + town, &tmap_pic) || tmap_pic.width < PICTURE_W || tmap_pic.height < PICTURE_H) {
        wmap_release(&tmap_pic);
        return false;
    }
    return true;
}

void release_town_screen()
{
    // Also called after a partial load, so it runs over images that were never locked and messages
    // that were never loaded.
    for (WmapImage& image : tmapbmp) {
        wmap_release(&image);
    }
    wmap_release(&tmap_pic);
    wmap_free_messages();
}

// Map names are matched as the file system matches them: without regard to case.
bool same_map(const char* a, const char* b)
{
    // An empty name in the tables matches nothing, not even another empty name.
    return a[0] != '\0' && strcasecmp(a, b) == 0;
}

} // namespace

void HvrOffBtn(int button, int /*event*/)
{
    // Restores the town picture where a hot spot's hover image was painted. The button is found by
    // its id; an id of -1 is ignored, since it would match each unused slot.
    int slot = -1;
    for (int k = 0; k < TOWN_SLOTS; k++) {
        if (TMSelBttns[k] == button && button != -1) {
            slot = k;
        }
    }
    if (slot == -1 || tmap_pic.data == nullptr || world_buf == nullptr) {
        return;
    }
    unsigned char mask[HOT_SIZE];
    for (int i = 0; i < HOT_SIZE; i++) {
        // Joins the marker's shape with the label's pixels, so that just the painted pixels are
        // put back and not the whole rectangle.
        mask[i] = btnmsk[i] | hvrbtn[slot][i];
    }
    int bx = brnpos[slot].x;
    int by = brnpos[slot].y;
    // Only the part of the button over the town picture is put back: a hot spot near its edge would read
    // beside it.
    int left = std::max(bx, PICTURE_X);
    int top = std::max(by, PICTURE_Y);
    int right = std::min(bx + HOT_W, PICTURE_X + PICTURE_W);
    int bottom = std::min(by + HOT_H, PICTURE_Y + PICTURE_H);
    if (right <= left || bottom <= top) {
        return;
    }
    // The same corner is expressed three times: relative to the picture, to the button's mask and
    // to the window. Each has its own row length.
    mask_buf_to_buf(tmap_pic.data + (top - PICTURE_Y) * tmap_pic.width + (left - PICTURE_X), right - left,
                    bottom - top, tmap_pic.width, mask + (top - by) * HOT_W + (left - bx), HOT_W,
                    world_buf + top * WMAP_WIN_WIDTH + left, WMAP_WIN_WIDTH);
    win_draw(world_win);
}

int RegTMAPsels(int window, int town)
{
    const WorldTables* tables = wmap_tables();
    int count = 0;
    // Cleared even when the tables are missing, so HvrOffBtn and delete_hot_spots never meet stale
    // ids.
    for (int& id : TMSelBttns) {
        id = -1;
    }
    for (int k = 0; k < TOWN_SLOTS && tables != nullptr; k++) {
        int label = 0;
        int row = town_row(town, k, &label);
        const TownHotSpot& spot = tables->hotspots[row][k];
        // An empty entry ends the row, while an unknown entrance below is just skipped and later
        // ones still get their buttons.
        if (spot.x == 0 || spot.y == 0) {
            break;
        }
        if (TwnSelKnwFlag[row][k] == 0) {
            continue;
        }
        // The hover image is built afresh: the normal marker, then the label centred across the
        // button. A label wider than 164 pixels starts at the left edge and is limited to the
        // button's width.
        std::memset(hvrbtn[k], 0, HOT_SIZE);
        put_marker(hvrbtn[k], tmapbmp[T_NORMAL], false);
        const char* text = wmap_message(label);
        if (text != nullptr) {
            int x = std::max((HOT_W - text_width(text)) / 2, 0);
            text_to_buf(hvrbtn[k] + x, text, HOT_W - x, HOT_W, colorTable[0x03E0] | TEXT_SHADOW);
        }
        int x = spot.x - 57;
        int y = spot.y - 6;
        // The code counts registered buttons, not slots. If only slots 0 and 2 are known they get
        // 514 and 515, and tcode_xref[1] is 2.
        int id = win_register_button(window, x, y, HOT_W, HOT_H, -1, -1, -1, FIRST_HOT_SPOT_CODE + count, onbtn,
                                     offbtn, hvrbtn[k], BUTTON_TRANSPARENT);
        // count has not moved yet, so a failed registration leaves no gap in the codes.
        if (id == -1) {
            continue;
        }
        win_register_button_mask(id, btnmsk);
        win_register_button_func(id, nullptr, HvrOffBtn, nullptr, nullptr);
        win_register_button_sound_func(id, gsound_med_butt_press, nullptr);
        debug_printf("button found count=%d, bcount=%d, btnid=%d\n", k, count, id);
        TMSelBttns[k] = id;
        brnpos[k] = ButtonPlace{static_cast<int16_t>(x), static_cast<int16_t>(y), id};
        tcode_xref[count] = k;
        count++;
    }
    debug_printf("button total bcount=%d\n", count);
    hot_spot_count = count;
    return count;
}

WorldMapContext town_map(WorldMapContext ctx)
{
    // A state of -1 keeps the loop going and is also the answer when the screen can't be shown. 1
    // reports quitting or a fatal error, 2 an entrance chosen and 3 the town map button.
    WorldMapContext answer{-1, 0, 0};
    if (ctx.town < 0 || ctx.town >= TOWN_COUNT || game_user_wants_to_quit != 0 || wmap_tables_load() == -1) {
        return answer;
    }
    const char* saveError = wmap_map_message(1000);
    // The map being left is saved before anything else is touched. A failure is shown to the
    // player and ends the game through game_user_wants_to_quit.
    if (map_save_in_game(true) == -1) {
        debug_printf("\nWORLD MAP: ** Error saving map! **\n");
        gmouse_disable(0);
        gmouse_set_cursor(1);
        gsound_play_sfx_file("iisxxxx1");
        const char* body[1] = {saveError != nullptr ? saveError : ""};
        dialog_out("", body, 1, 169, 116, colorTable[0x7E48], nullptr, colorTable[0x7E48], 1);
        gmouse_enable();
        game_user_wants_to_quit = 2;
        answer.state = 1;
        return answer;
    }
    for (int i = 0; i < T_COUNT; i++) {
        // The early returns from here on all lie before the interface is hidden and the processes
        // are stopped, so release_town_screen is all the undoing they need.
        if (!wmap_lock(tmapids[i], &tmapbmp[i])) {
            debug_printf("\n *** WORLD MAP: Error loading town map graphics! ***\n");
            release_town_screen();
            answer.state = 1;
            return answer;
        }
    }
    int town = ctx.town;
    if (!lock_picture(town)) {
        debug_printf("\n *** WORLD MAP: Error loading town map graphics! ***\n");
        release_town_screen();
        return answer;
    }
    text_font(101);
    std::memset(onbtn, 0, HOT_SIZE);
    std::memset(offbtn, 0, HOT_SIZE);
    std::memset(btnmsk, 0, HOT_SIZE);
    put_marker(onbtn, tmapbmp[T_NORMAL], false);
    put_marker(offbtn, tmapbmp[T_PRESSED], false);
    // The pressed marker is copied whole and the normal one laid over it without its zero pixels,
    // so the mask covers every pixel that either of them paints.
    put_marker(btnmsk, tmapbmp[T_PRESSED], false);
    put_marker(btnmsk, tmapbmp[T_NORMAL], true);
    if (!wmap_load_messages()) {
        release_town_screen();
        return answer;
    }
    if (!wmap_make_window()) {
        debug_printf("\n *** WORLD MAP: Error adding town map window! ***\n");
        release_town_screen();
        return answer;
    }
    wmap_make_buttons(tmapbmp[T_BUTTON_UP].data, tmapbmp[T_BUTTON_DOWN].data);

    // Must come before RegTMAPsels, which gives buttons only to entrances whose flag is set.
    UpdateTownStatus();
    RegTMAPsels(world_win, town);
    intface_hide();
    win_fill(display_win, 0, 0, win_width(display_win), win_height(display_win), colorTable[0]);
    win_draw(display_win);
    draw_screen(town);
    win_draw(world_win);
    // This screen's own record: under the world map the processes and cycling are already off and stay so.
    bool bkEnable = map_disable_bk_processes() != 0;
    // Read before cycling is turned off, so that the end of the screen turns it on again only if
    // it was on.
    bool cycleEnable = cycle_is_enabled();
    cycle_disable();
    gmouse_set_cursor(1);
    // The town shows from here. A click given before, while the screen was made or as the world map closed, was
    // not aimed at it: it stays silent until let go, so it enters no map through a plate drawn where it fell.
    // Keys given meanwhile still act.
    renderPresent();
    press_silence_buttons_until_now();

    while (answer.state == -1) {
        sharedFpsLimiter.mark();
        int input = get_input();
        if (input >= WMAP_FIRST_TOWN_CODE && input < WMAP_FIRST_TOWN_CODE + TOWN_COUNT) {
            int next = input - WMAP_FIRST_TOWN_CODE;
            // Buttons of towns not yet found do nothing.
            if ((first_visit_flag & (1 << next)) != 0) {
                // The buttons go before the picture, because HvrOffBtn reads the picture that
                // lock_picture releases.
                delete_hot_spots();
                if (!lock_picture(next)) {
                    debug_printf("\n *** WORLD MAP: Error loading town map graphic! ***\n");
                    // Leaves with state -1 and no picture, which is why the final redraw below
                    // tests tmap_pic.data.
                    break;
                }
                town = next;
                RegTMAPsels(world_win, town);
                draw_screen(town);
                win_draw(world_win);
            }
        } else if (input >= FIRST_HOT_SPOT_CODE && input < FIRST_HOT_SPOT_CODE + hot_spot_count) {
            // The answer carries the slot, not the button's position in the count. Setting the
            // state ends the loop after one more frame.
            answer = WorldMapContext{2, static_cast<int16_t>(town),
                static_cast<int16_t>(tcode_xref[input - FIRST_HOT_SPOT_CODE])};
            debug_printf("The tparm is %d\n", answer.entrance);
        } else if (input == WMAP_TOWN_MAP_CODE) {
            answer = WorldMapContext{3, static_cast<int16_t>(town), 0};
        } else if (input == '=' || input == '+') {
            IncGamma();
        } else if (input == '-' || input == '_') {
            DecGamma();
        } else if (kb_is_quit_key(input)) {
            game_quit_with_confirm();
        } else if (input == KEY_CODE_F12) {
            dump_screen();
        }
        // Tested after the input, so a request to quit replaces an entrance chosen in the same
        // pass.
        if (game_user_wants_to_quit != 0) {
            answer = WorldMapContext{1, static_cast<int16_t>(town), 0};
            break;
        }
        win_draw(world_win);
        renderPresent();
        sharedFpsLimiter.throttle();
    }

    delete_hot_spots();
    if (tmap_pic.data != nullptr) {
        // With the buttons gone their markers would vanish from the last picture, so they are
        // drawn by hand at the same place. For a hot spot at (100, 100) that is (112, 106), the
        // button's corner (43, 94) plus (69, 12).
        draw_screen(town);
        const WorldTables* tables = wmap_tables();
        for (int k = 0; k < TOWN_SLOTS; k++) {
            int label = 0;
            int row = town_row(town, k, &label);
            // No null check is needed, since the screen does not open unless wmap_tables_load has
            // succeeded.
            const TownHotSpot& spot = tables->hotspots[row][k];
            if (spot.x == 0 || spot.y == 0) {
                break;
            }
            if (TwnSelKnwFlag[row][k] != 0) {
                WmapImage marker = tmapbmp[T_NORMAL];
                wmap_blit(marker, 0, 0, std::min(marker.width, HOT_W - 69), std::min(marker.height, HOT_H - 12),
                          spot.x - 57 + 69, spot.y - 6 + 12, true);
            }
        }
        win_draw(world_win);
        renderPresent();
    }
    // Only after the last redraw, which still uses these images.
    release_town_screen();
    if (bkEnable) {
        map_enable_bk_processes();
    }
    if (cycleEnable) {
        cycle_enable();
    }
    // Drops clicks and keys left over from this screen, so the next one does not act on them.
    flush_all_input();
    return answer;
}

int LoadTownMap(const char* name, int code)
{
    const WorldTables* tables = wmap_tables();
    const char* load = name;
    bool crater = false;
    // Global variable 18 diverts only the first entrance of town 11, and variable 17 the first
    // five of town 8. With both set, a name that is not town 11's still reaches the second test.
    // Without tables the name is loaded as given.
    if (tables != nullptr && game_get_global_var(18) != 0 && same_map(tables->hotspots[CRATER_TOWN_A][0].name, name)) {
        load = tables->hotspots[CRATER_ROW_A][0].name;
        crater = true;
    } else if (tables != nullptr && game_get_global_var(17) != 0) {
        for (int slot = 0; slot <= 4; slot++) {
            const TownHotSpot& spot = tables->hotspots[CRATER_TOWN_B][slot];
            if (spot.x == 0 || spot.y == 0) {
                break;
            }
            if (same_map(spot.name, name)) {
                load = tables->hotspots[CRATER_ROW_B][0].name;
                crater = true;
                break;
            }
        }
    }
    if (crater) {
        // The caller's code belongs to the entrance of the intact town, so a crater map gets 0
        // instead.
        code = 0;
        debug_printf("WORLD MAP: Loading special \"crater\" map, filename: %s, map index#: %d.\n", load, code);
    } else {
        debug_printf("WORLD MAP: Loading map, filename: %s, map index#: %d.\n", load, code);
    }

    if (world_win != -1 && world_buf != nullptr) {
        // Blanks the window while the map loads, provided the world map window exists; maps can
        // also be loaded without it.
        std::memset(world_buf, colorTable[0], 640 * 480);
        win_draw(world_win);
        renderPresent();
    }
    // Set before map_load, so the variable already holds the new value while the map loads.
    game_set_global_var(32, code);

    // map_load gets a local copy instead of a pointer into the shared tables. Table names have at
    // most 16 characters and fit; a longer name from a caller is cut at 31.
    char copy[WMAP_NAME_SIZE * 2];
    std::snprintf(copy, sizeof(copy), "%s", load);
    if (map_load(copy) == -1) {
        debug_printf("\nWORLD MAP: ** Error loading town map! **\n");
        return -1;
    }
    // Needs the new map in place, because the music is chosen by the current map's index. The
    // result is ignored, so a map without music still counts as loaded.
    PlayCityMapMusic();
    if (obj_dude != nullptr) {
        obj_turn_on(obj_dude, nullptr);
    }
    tile_refresh_display();
    // Brings the box bar back only if it was shown when the world map opened.
    if (bx_enable) {
        enable_box_bar_win();
    }
    debug_printf("WORLD MAP: Map load complete.\n\n");
    return 0;
}

} // namespace drovane
