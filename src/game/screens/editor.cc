// The character editor's frame: the entry snapshot, building the window and its buttons, the event loop
// with its key map and click areas, the checks made when leaving, the clean-up and the saved section.
#include "game/screens/editor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/rules/perk.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/screens/editor_local.h"
#include "game/shell/dbox.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "game/world/cycle.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/palette.h"
#include "game/world/proto.h"
#include "int/sound.h"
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

// Runs one editor visit in creation mode or in game mode, chosen by glblmode. editor_design takes
// a snapshot of the player, opens the window, grants pending levels in game mode, runs the event
// loop and closes the window. Edits are made to the live player, so a cancel is undone by
// RestorePlayer from the snapshot, while tags and traits are held in temporary arrays that
// CharEditEnd stores when creation is finished. The globals are shared with the painting and
// editing functions called here, with info_line naming the entry on the information card. The
// snapshot must come before anything that can change the player.
int character_points = 0;

// Interface art numbers, addressed by position throughout: grphbmp, grphcpy, GInfo and grph_key
// use the same index, so inserting an entry shifts every literal index in this file.
const int grph_id[EDITOR_ART_COUNT] = {
    170, 175, 176, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194,
    195, 196, 197, 198, 199, 200, 8,   9,   204, 205, 206, 207, 208, 209, 210, 211, 212,
    213, 214, 122, 123, 124, 125, 219, 220, 221, 222, 178, 179, 180, 38,  215, 216,
};

// True in creation mode, false in game mode. It selects the background, the buttons, the keys and
// what is stored at the end, and is set before anything else in editor_design.
bool glblmode = false;
// The level up to which gains have been granted, not the player's current level; level_up_entry
// brings it up to date.
int last_level = 1;
// A perk is owed. It survives closing the editor and is saved, so the perk dialog comes back on
// the next game mode visit.
bool free_perk = false;
// One number space for every selectable entry: 0 to 6 primary statistics, from 7 the level block,
// from 10 the folder's rows, 40 to 42 its tabs, from 43 and from 51 the derived statistics, 61 to
// 78 skills, 79 the skill counter, 80 and 81 the skill and trait headings, 82 to 97 traits.
int info_line = 0;
int folder = 0;
int skill_cursor = 0;
int slider_y = 27;
// Tagged skills with -1 for a free slot; filled slots are expected at the front, as
// editor_count_tags looks only for the last one in use.
int temp_tag_skill[4] = {-1, -1, -1, -1};
// Tags still to be chosen, not tags already set.
int tagskill_count = 0;
int old_tags = 0;
int temp_trait[3] = {-1, -1, -1};
int trait_count = 0;
int edit_win = -1;
unsigned char* win_buf = nullptr;
MessageList editor_message_file;
uint32_t frame_time = 0;
int repFtime = 0;
int mouse_xpos = 0;
int mouse_ypos = 0;

CritterProtoData dude_data;
int hp_back = 0;
char name_save[PC_NAME_SIZE + 1];
int last_level_back = 1;
// Indexed by perk number, so PERK_COUNT must not exceed 64; the same bound holds for
// name_sort_list when it has a row per perk.
int perk_back[64];
bool free_perk_back = false;
int upsent_points_back = 0;
int tag_skill_back[4] = {-1, -1, -1, -1};
int trait_back[3] = {-1, -1, -1};
int skillsav[SKILL_COUNT];
int character_points_back = 0;

unsigned char* bckgnd = nullptr;
unsigned char* grphbmp[EDITOR_ART_COUNT];
unsigned char* grphcpy[EDITOR_ART_COUNT];
EditorArtInfo GInfo[EDITOR_ART_COUNT];

NameSortEntry name_sort_list[64];

namespace {

const EditorTestHooks* test_hooks = nullptr;

// The faces that get text drawn on them, so they need a private copy.
constexpr int kCopied[] = {2, 6, 7, 10, 11, 25, 44, 45, 46, 47};
// The primary statistics' rows (the painters keep their own copy).
constexpr int kStatYpos[7] = {37, 70, 103, 136, 169, 202, 235};

CacheEntry* grph_key[EDITOR_ART_COUNT];
CacheEntry* bck_key = nullptr;
int fontsave = 0;
// True while the background processes are stopped by this editor, so they are restarted once and
// only if it stopped them.
bool bk_enable = false;
bool message_loaded = false;

// Folds only A to Z; button codes and the "no input" value pass through unchanged, so the result
// can be compared with letters directly.
int lower_code(int code)
{
    return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
}

// Safe on a partly loaded set: free accepts null, a null key means nothing is locked, and each
// slot is cleared so a later call finds nothing to release.
void release_art()
{
    for (int i = 0; i < EDITOR_ART_COUNT; i++) {
        std::free(grphcpy[i]);
        grphcpy[i] = nullptr;
        if (grph_key[i] != nullptr) {
            art_ptr_unlock(grph_key[i]);
        }
        grph_key[i] = nullptr;
        grphbmp[i] = nullptr;
    }
    if (bck_key != nullptr) {
        art_ptr_unlock(bck_key);
    }
    bck_key = nullptr;
    bckgnd = nullptr;
}

// Undoes the steps of CharEditStart that ran before a failure or at the exit.
void undo_start()
{
    release_art();
    if (message_loaded) {
        message_exit(&editor_message_file);
        message_loaded = false;
    }
    if (bk_enable) {
        map_enable_bk_processes();
        bk_enable = false;
    }
    cycle_enable();
    gmouse_set_cursor(1);
}

// A false return leaves the locks and copies made so far in the tables; the caller must run
// undo_start to release them.
bool lock_art()
{
    int width = 0;
    int height = 0;
    int background = glblmode ? 169 : 177;
    soundUpdate();
    bckgnd = art_lock(art_id(OBJ_TYPE_INTERFACE, background, 0, 0, 0), &bck_key, &width, &height);
    // CharEditStart copies 640 by 480 pixels from this art, so anything smaller would be read past
    // its end.
    if (bckgnd == nullptr || width < 640 || height < 480) {
        return false;
    }
    for (int i = 0; i < EDITOR_ART_COUNT; i++) {
        grphbmp[i] = art_lock(art_id(OBJ_TYPE_INTERFACE, grph_id[i], 0, 0, 0), &grph_key[i], &GInfo[i].width,
                              &GInfo[i].height);
        if (grphbmp[i] == nullptr) {
            return false;
        }
    }
    soundUpdate();
    // The locked art belongs to the cache and may be used elsewhere, so faces that receive text
    // are duplicated first. The buttons and painters must use grphcpy for these indexes.
    for (int i : kCopied) {
        size_t size = static_cast<size_t>(GInfo[i].width) * GInfo[i].height;
        grphcpy[i] = static_cast<unsigned char*>(std::malloc(size));
        if (grphcpy[i] == nullptr) {
            return false;
        }
        std::memcpy(grphcpy[i], grphbmp[i], size);
    }
    return true;
}

int add_button(int x, int y, int width, int height, int press, int release, unsigned char* up,
               unsigned char* down, int flags, ButtonCallback sound_press, ButtonCallback sound_release)
{
    int button = win_register_button(edit_win, x, y, width, height, -1, -1, press, release, up, down, nullptr,
                                      flags);
    if (button != -1 && (sound_press != nullptr || sound_release != nullptr)) {
        win_register_button_sound_func(button, sound_press, sound_release);
    }
    return button;
}

void add_area(int x, int y, int width, int height, int release)
{
    win_register_button(edit_win, x, y, width, height, -1, -1, -1, release, nullptr, nullptr, nullptr,
                        BUTTON_TRANSPARENT);
}

void register_buttons()
{
    if (glblmode) {
        // Name, age and gender stand side by side, each starting where the one before it ends.
        // Their faces are the private copies, while the masks come from the untouched art.
        int b = add_button(9, 0, GInfo[6].width, GInfo[6].height, -1, EDITOR_NAME, grphcpy[7], grphcpy[6],
                           BUTTON_TRANSPARENT, gsound_lrg_butt_press, nullptr);
        if (b != -1) {
            win_register_button_mask(b, grphbmp[5]);
        }
        int age_x = 9 + GInfo[6].width;
        b = add_button(age_x, 0, GInfo[25].width, GInfo[25].height, -1, EDITOR_AGE, grphcpy[2], grphcpy[25],
                       BUTTON_TRANSPARENT, gsound_lrg_butt_press, nullptr);
        if (b != -1) {
            win_register_button_mask(b, grphbmp[1]);
        }
        b = add_button(age_x + GInfo[25].width, 0, GInfo[11].width, GInfo[11].height, -1, EDITOR_GENDER,
                       grphcpy[10], grphcpy[11], BUTTON_TRANSPARENT, gsound_lrg_butt_press, nullptr);
        if (b != -1) {
            win_register_button_mask(b, grphbmp[9]);
        }
        int mark_h = GInfo[49].height;
        for (int i = 0; i < SKILL_COUNT; i++) {
            add_button(347, 26 + i * mark_h, GInfo[49].width, mark_h, -1, EDITOR_TAG_SKILL + i, grphbmp[48],
                       grphbmp[49], BUTTON_TRANSPARENT, gsound_red_butt_press, nullptr);
        }
        // Traits 0 to 7 fill the left column and 8 to 15 the right; trait 10 is the third mark at
        // x = 298. The click codes carry the trait number directly.
        for (int i = 0; i < 16; i++) {
            int x = i < 8 ? 23 : 298;
            int y = 352 + (i % 8) * (mark_h + 2);
            add_button(x, y, GInfo[49].width, mark_h, -1, EDITOR_TRAIT + i, grphbmp[48], grphbmp[49],
                       BUTTON_TRANSPARENT, gsound_red_butt_press, nullptr);
        }
        // These buttons send their code on the press, unlike the others here that report on
        // release, so editor_stat_hold is entered while the mouse button is still down. The minus
        // button starts on the last pixel row of the plus button.
        for (int k = 0; k < 7; k++) {
            int b2 = win_register_button(edit_win, 149, kStatYpos[k], GInfo[16].width, GInfo[16].height, -1,
                                         EDITOR_STAT_RELEASE, EDITOR_STAT_PLUS + k, EDITOR_STAT_RELEASE,
                                         grphbmp[15], grphbmp[16], nullptr, BUTTON_TRANSPARENT);
            if (b2 != -1) {
                win_register_button_sound_func(b2, gsound_red_butt_press, nullptr);
            }
            b2 = win_register_button(edit_win, 149, kStatYpos[k] + GInfo[16].height - 1, GInfo[14].width,
                                     GInfo[14].height, -1, EDITOR_STAT_RELEASE, EDITOR_STAT_MINUS + k,
                                     EDITOR_STAT_RELEASE, grphbmp[13], grphbmp[14], nullptr,
                                     BUTTON_TRANSPARENT);
            if (b2 != -1) {
                win_register_button_sound_func(b2, gsound_red_butt_press, nullptr);
            }
        }
        add_area(52, 324, 169, 20, EDITOR_AREA_TRAIT_HEADING);
        add_area(47, 353, 245, 100, EDITOR_AREA_TRAITS);
    } else {
        int b = add_button(11, 327, GInfo[8].width, GInfo[8].height, -1, EDITOR_FOLDER_TABS, nullptr, nullptr,
                           BUTTON_TRANSPARENT, nullptr, nullptr);
        if (b != -1) {
            win_register_button_mask(b, grphbmp[8]);
        }
        add_area(28, 363, 283, 105, EDITOR_AREA_FOLDER);
    }
    // The areas have no images: they only turn a click into a code, and select_area works out the
    // row from the mouse position. These serve both modes.
    add_area(19, 38, 125, 227, EDITOR_AREA_STATS);
    add_area(28, 280, 124, 32, EDITOR_AREA_LEVEL);
    add_area(191, 41, 122, 110, EDITOR_AREA_UPPER_DERIVED);
    add_area(191, 175, 122, 135, EDITOR_AREA_LOWER_DERIVED);
    add_area(376, 5, 223, 20, EDITOR_AREA_SKILL_HEADING);
    add_area(370, 27, 223, 195, EDITOR_AREA_SKILLS);
    add_area(396, 228, 171, 25, EDITOR_AREA_SKILL_COUNTER);
    const int xs[3] = {343, 455, 552};
    const int codes[3] = {EDITOR_OPTIONS, EDITOR_DONE, EDITOR_CANCEL};
    for (int i = 0; i < 3; i++) {
        add_button(xs[i], 454, GInfo[23].width, GInfo[23].height, -1, codes[i], grphbmp[23], grphbmp[24],
                   BUTTON_TRANSPARENT, gsound_red_butt_press, gsound_red_butt_release);
    }
}

// Returns 0 with the window open, or -1 with the art, messages, font, colour cycling and
// background processes put back. The box bar is disabled only on success, which CharEditEnd
// reverses.
int CharEditStart()
{
    fontsave = text_curr();
    old_tags = 0;
    karma_count = 0;
    bk_enable = false;
    old_fid1 = -1;
    old_fid2 = -1;
    frstc_draw1 = false;
    frstc_draw2 = false;
    old_str1[0] = '\0';
    old_str2[0] = '\0';
    first_skill_list = true;
    // Font 101 must be set before text_height is read, since the slider's position is counted in
    // rows of that font: with a height of 10, skill 3 puts it at 27 + 3 * 11 = 60.
    text_font(101);
    slider_y = 27 + skill_cursor * (text_height() + 1);
    editor_read_tags();
    editor_read_traits();
    // Only game mode has a running map to stop.
    if (!glblmode) {
        bk_enable = map_disable_bk_processes() != 0;
    }
    cycle_disable();
    gmouse_set_cursor(1);

    char path[260];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "editor.msg");
    if (!message_init(&editor_message_file) || !message_load(&editor_message_file, path)) {
        message_exit(&editor_message_file);
        if (bk_enable) {
            map_enable_bk_processes();
            bk_enable = false;
        }
        cycle_enable();
        text_font(fontsave);
        return -1;
    }
    message_loaded = true;
    if (!lock_art()) {
        undo_start();
        text_font(fontsave);
        return -1;
    }
    edit_win = win_add((screenGetWidth() - 640) / 2, (screenGetHeight() - 480) / 2, 640, 480,
                       WIN_COLOR_BACKGROUND, WIN_MODAL | WIN_DONT_RAISE);
    if (edit_win == -1) {
        undo_start();
        text_font(fontsave);
        return -1;
    }
    win_buf = win_get_buf(edit_win);
    buf_to_buf(bckgnd, 640, 480, 640, win_buf, 640);
    register_buttons();
    editor_draw_all();
    win_draw(edit_win);
    disable_box_bar_win();
    return 0;
}

// The window is deleted before undo_start because its buttons refer to the art and copies freed
// there. A cancelled visit stores nothing here; editor_design calls RestorePlayer afterwards.
void CharEditEnd(bool done)
{
    win_delete(edit_win);
    edit_win = -1;
    win_buf = nullptr;
    undo_start();
    intface_redraw();
    text_font(fontsave);
    // In creation mode the tags and traits live only in the temporary arrays until now. Three tags
    // are written, matching the three that editor_count_tags expects in this mode.
    if (glblmode && done) {
        skill_set_tags(temp_tag_skill, 3);
        trait_set(temp_trait[0], temp_trait[1]);
        info_line = 0;
        critter_adjust_hits(obj_dude, 1000);
    }
    enable_box_bar_win();
}

// Each row's band reaches past its 22 pixels by a margin that shrinks from 5 to 3.5 down the
// column. Row 0 covers 32 to 64 and row 1 starts at 65.25, so y = 65 belongs to neither and gives
// -1, which leaves the selection as it was.
int stat_band(int y)
{
    for (int k = 0; k < 7; k++) {
        double m = 5 - 0.25 * k;
        if (kStatYpos[k] - m <= y && y <= kStatYpos[k] + 22 + m) {
            return k;
        }
    }
    return -1;
}

// The entry under the pointer for the click areas.
void select_area(int code)
{
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    Rect r;
    // Row positions are counted from the window's corner, so the screen position is made relative
    // to it first.
    if (win_get_rect(edit_win, &r) == 0) {
        x -= r.left;
        y -= r.top;
    }
    mouse_xpos = x;
    mouse_ypos = y;
    text_font(101);
    int h = text_height();
    switch (code) {
    case EDITOR_AREA_STATS: {
        int k = stat_band(y);
        if (k != -1) {
            info_line = k;
        }
        break;
    }
    case EDITOR_AREA_LEVEL:
        info_line = glblmode ? 7 : 7 + std::max(0, y - 280) / 10;
        break;
    case EDITOR_AREA_FOLDER:
        info_line = 10 + std::max(0, y - 364) / (h + 1);
        // Only the third folder page has two columns, the right one numbered ten higher.
        if (folder == 2 && x > 174) {
            info_line += 10;
        }
        break;
    case EDITOR_AREA_UPPER_DERIVED:
        info_line = 43 + std::max(0, y - 41) / 13;
        break;
    case EDITOR_AREA_LOWER_DERIVED:
        info_line = 51 + std::max(0, y - 175) / 13;
        break;
    case EDITOR_AREA_SKILL_HEADING:
        info_line = 80;
        break;
    case EDITOR_AREA_SKILLS:
        // The factor is 12 / 130, the inverse of 195 pixels over 18 rows. y = 100 gives 73 *
        // 0.0923 = 6.7, so skill 6 and info_line 67. The clamp keeps the result within 0 to 17.
        skill_cursor = std::min(17, std::max(0, static_cast<int>((y - 27) * 0.092307694)));
        info_line = 61 + skill_cursor;
        break;
    case EDITOR_AREA_SKILL_COUNTER:
        info_line = 79;
        break;
    case EDITOR_AREA_TRAIT_HEADING:
        info_line = 81;
        break;
    case EDITOR_AREA_TRAITS: {
        int row = 7;
        // Bands overlap when the four pixels above a row meet the end of the previous one; the
        // first match wins, so the upper row is chosen. A click that matches none counts as the
        // last row.
        for (int r2 = 0; r2 < 8; r2++) {
            double top = 353 + r2 * (h + 3.56);
            if (top - 4 <= y && y <= top + h) {
                row = r2;
                break;
            }
        }
        info_line = (x > 168 ? 90 : 82) + row;
        break;
    }
    case EDITOR_FOLDER_TABS:
        gsound_play_sfx_file("ib3p1xx1");
        // The tabs are one button, so the page is told apart by x: up to 110 the first, up to 207
        // the second, beyond that the third.
        if (x > 207) {
            folder = 2;
            info_line = 41;
        } else if (x > 110) {
            folder = 1;
            info_line = 42;
        } else {
            folder = 0;
            info_line = 40;
        }
        break;
    default:
        break;
    }
    if (glblmode) {
        ListTraits();
    }
    ListSkills(0);
    if (!glblmode) {
        PrintLevelWin();
    }
    PrintBasicStat(7, false, 0);
    ListDrvdStats();
    if (code == EDITOR_FOLDER_TABS || (!glblmode && code == EDITOR_AREA_FOLDER)) {
        DrawFolder();
    }
    editor_draw_card();
    win_draw(edit_win);
}

// The checks before leaving creation mode with Done; false keeps the editor open.
bool creation_done_allowed()
{
    int title = -1;
    // Points must be exactly 0, so an overspent, negative total is refused as well. Only the first
    // failed check is reported; the message after each title is its explanation.
    if (character_points != 0) {
        title = 118;
    } else if (tagskill_count > 0) {
        title = 142;
    } else {
        for (int k = 0; k < 7; k++) {
            if (stat_get_base_and_bonus(obj_dude, k) > 10) {
                title = 157;
                break;
            }
        }
    }
    if (title == -1) {
        return true;
    }
    gsound_play_sfx_file("iisxxxx1");
    const char* line = editor_msg(title + 1);
    editor_box(editor_msg(title), &line, 1, 192, 126, editor_color(32328), editor_color(32328), 0);
    win_draw(edit_win);
    return false;
}

void level_up_entry()
{
    int level = stat_pc_get(PC_STAT_LEVEL);
    // Runs before last_level is overwritten, while that still holds the level granted so far.
    editor_grant_levels(level);
    // The levels are granted once whatever the dialog does; an owed perk stays owed until one is taken.
    last_level = level;
    if (free_perk) {
        folder = 0;
        DrawFolder();
        win_draw(edit_win);
        int result = perks_dialog();
        if (result == 1) {
            free_perk = false;
        } else if (result == -1) {
            debug_printf("\n *** Error running perks dialog! ***\n");
        }
        DrawFolder();
    }
    // A perk may just have been taken, so derived values are computed again before the lists that
    // show them are drawn.
    stat_recalc_derived(obj_dude);
    ListSkills(0);
    PrintBasicStat(7, false, 0);
    ListDrvdStats();
    editor_draw_card();
    win_draw(edit_win);
}

// One visit's event loop: 0 done, 1 cancelled.
int run_loop()
{
    while (true) {
        sharedFpsLimiter.mark();
        frame_time = get_time();
        int code = get_input();
        // Treated as a cancel, so a quit in the middle of an edit also goes through RestorePlayer.
        if (game_user_wants_to_quit != 0) {
            return 1;
        }
        int key = lower_code(code);
        if (code == EDITOR_DONE || code == 13 || key == 'd') {
            // The Done button makes its own sound, so only the keys need one played here.
            if (code != EDITOR_DONE) {
                gsound_play_sfx_file("ib1p1xx1");
            }
            if (!glblmode || creation_done_allowed()) {
                return 0;
            }
        } else if (code == EDITOR_CANCEL || code == 27 || key == 'c') {
            return 1;
        } else if (kb_is_quit_key(code)) {
            game_quit_with_confirm();
        } else if (code == 390) {
            dump_screen();
        } else if (code >= EDITOR_AREA_STATS && code <= EDITOR_FOLDER_TABS) {
            select_area(code);
        } else if (glblmode) {
            if (code == EDITOR_NAME || key == 'n') {
                editor_name_window();
            } else if (code == EDITOR_AGE || key == 'a') {
                editor_age_window();
            } else if (code == EDITOR_GENDER || key == 's') {
                editor_gender_window();
            } else if (code >= EDITOR_STAT_PLUS && code < EDITOR_NAME) {
                editor_stat_hold(code);
            } else if (code == EDITOR_OPTIONS || key == 'o') {
                OptionWindow();
                win_draw(edit_win);
            } else if (code >= EDITOR_TAG_SKILL && code < EDITOR_TAG_SKILL + SKILL_COUNT) {
                editor_toggle_tag(code - EDITOR_TAG_SKILL);
            } else if (code >= EDITOR_TRAIT && code < EDITOR_TRAIT + 16) {
                editor_toggle_trait(code - EDITOR_TRAIT);
            }
        } else {
            if (code == EDITOR_OPTIONS || key == 'p') {
                OptionWindow();
                win_draw(edit_win);
            } else if (code == EDITOR_SKILL_PLUS || code == EDITOR_SKILL_MINUS) {
                editor_skill_hold(code);
            } else if (code == '+' || code == 333 || key == 'n') {
                editor_skill_step(true);
            } else if (code == '-' || code == 331 || key == 'j') {
                editor_skill_step(false);
            }
        }
        win_draw(edit_win);
        renderPresent();
        sharedFpsLimiter.throttle();
    }
}

} // namespace

// Never null: a missing message gives an empty string, so callers can pass the result on without a
// test.
const char* editor_msg(int num)
{
    MessageListItem item;
    item.num = num;
    if (message_search(&editor_message_file, &item) && item.text != nullptr) {
        return item.text;
    }
    return "";
}

int editor_color(int rgb15)
{
    // The mask keeps the index within 15 bits, the range of a red, green and blue value of five
    // bits each.
    return colorTable[rgb15 & 0x7FFF];
}

int editor_box(const char* title, const char** lines, int count, int x, int y, int title_color, int line_color,
               int flags)
{
    // With a hook set no dialog opens, and its return value stands for the player's answer.
    // Position and colours are not passed to it.
    if (test_hooks != nullptr && test_hooks->box != nullptr) {
        return test_hooks->box(title, lines, count, flags);
    }
    return dialog_out(title, lines, count, x, y, title_color, nullptr, line_color, flags);
}

// Keeps only the pointer, so the structure must outlive its use; null brings back the real
// dialogs.
void editor_set_test_hooks(const EditorTestHooks* hooks)
{
    test_hooks = hooks;
}

// Sorts the first count rows, which must not exceed the list's 64, by byte value, so capitals come
// before small letters. A null name is compared as an empty string and goes to the front, as
// strcmp may not be given null.
void name_sort_rows(int count)
{
    std::sort(name_sort_list, name_sort_list + count, [](const NameSortEntry& a, const NameSortEntry& b) {
        return std::strcmp(a.name != nullptr ? a.name : "", b.name != nullptr ? b.name : "") < 0;
    });
}

// The last used slot i leaves 3 - i free, or 4 if none is used. Creation mode takes one off
// because only three tags may be chosen there: with two set, i = 1 gives 2, then 1 left to choose.
void editor_count_tags()
{
    tagskill_count = 4;
    for (int i = 3; i >= 0; i--) {
        if (temp_tag_skill[i] != -1) {
            tagskill_count = 3 - i;
            break;
        }
    }
    if (glblmode) {
        tagskill_count--;
    }
}

// Slots left out of two, judged from the second slot first; this relies on the first being filled
// before it.
void editor_count_traits()
{
    if (temp_trait[1] != -1) {
        trait_count = 0;
    } else if (temp_trait[0] != -1) {
        trait_count = 1;
    } else {
        trait_count = 2;
    }
}

void editor_read_tags()
{
    skill_get_tags(temp_tag_skill, 4);
    editor_count_tags();
}

void editor_read_traits()
{
    trait_get(&temp_trait[0], &temp_trait[1]);
    editor_count_traits();
}

void editor_take_snapshot()
{
    Proto* proto = nullptr;
    if (proto_ptr(obj_dude->pid, &proto) == 0) {
        critter_copy(&dude_data, &proto->critter.data);
    }
    hp_back = critter_get_hits(obj_dude);
    std::snprintf(name_save, sizeof(name_save), "%s", critter_name(obj_dude));
    last_level_back = last_level;
    for (int p = 0; p < PERK_COUNT; p++) {
        perk_back[p] = perk_level(p);
    }
    free_perk_back = free_perk;
    character_points_back = character_points;
    upsent_points_back = stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS);
    skill_get_tags(tag_skill_back, 4);
    trait_get(&trait_back[0], &trait_back[1]);
    // Skill levels on entry are recorded in game mode only; RestorePlayer does not use them.
    if (!glblmode) {
        for (int s = 0; s < SKILL_COUNT; s++) {
            skillsav[s] = skill_level(obj_dude, s);
        }
    }
}

void RestorePlayer()
{
    // Surplus ranks are removed before missing ones are added back: a perk at 2 that was at 1
    // loses one rank. The break on -1 keeps a refused change from looping for ever.
    for (int p = 0; p < PERK_COUNT; p++) {
        while (perk_level(p) > perk_back[p]) {
            if (perk_sub(p) == -1) {
                break;
            }
        }
    }
    for (int p = 0; p < PERK_COUNT; p++) {
        while (perk_level(p) < perk_back[p]) {
            if (perk_add(p) == -1) {
                break;
            }
        }
    }
    // Copied after the perk calls, so any change they made to the player's base data is replaced
    // by the snapshot.
    Proto* proto = nullptr;
    if (proto_ptr(obj_dude->pid, &proto) == 0) {
        critter_copy(&proto->critter.data, &dude_data);
    }
    critter_pc_set_name(name_save);
    last_level = last_level_back;
    free_perk = free_perk_back;
    // The points go back with the statistics they paid for.
    character_points = character_points_back;
    stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, upsent_points_back);
    skill_set_tags(tag_skill_back, 4);
    trait_set(trait_back[0], trait_back[1]);
    editor_read_tags();
    editor_read_traits();
    stat_recalc_derived(obj_dude);
    // Hit points are changed by a difference, so it is taken last, after the derived statistics
    // are back: 42 now and 30 saved gives -12.
    critter_adjust_hits(obj_dude, hp_back - critter_get_hits(obj_dude));
}

// Puts the selection back to the first entry and the first folder page, then redraws what the
// current mode shows. The window must be open.
void ResetScreen()
{
    info_line = 0;
    skill_cursor = 0;
    folder = 0;
    slider_y = 27;
    if (glblmode) {
        PrintBigNum(126, 282, 0, character_points, 0, edit_win);
    } else {
        DrawFolder();
        PrintLevelWin();
    }
    PrintBigname();
    PrintAgeBig();
    PrintGender();
    if (glblmode) {
        ListTraits();
    }
    ListSkills(0);
    PrintBasicStat(7, false, 0);
    ListDrvdStats();
    editor_draw_card();
    win_draw(edit_win);
}

void CharEditInit()
{
    info_line = 0;
    skill_cursor = 0;
    slider_y = 27;
    free_perk = false;
    folder = 0;
    temp_trait[0] = -1;
    temp_trait[1] = -1;
    trait_back[0] = -1;
    trait_back[1] = -1;
    character_points = 5;
    last_level = 1;
}

void editor_reset()
{
    character_points = 5;
    last_level = 1;
}

// Writes the level first and then the owed perk as one byte; editor_load must read them in the
// same order.
int editor_save(DB_FILE* stream)
{
    if (db_fwriteInt32(stream, last_level) == -1) {
        return -1;
    }
    if (db_fwriteByte(stream, free_perk ? 1 : 0) == -1) {
        return -1;
    }
    return 0;
}

int editor_load(DB_FILE* stream)
{
    int32_t level = 0;
    unsigned char owed = 0;
    // Read into locals first, so a short stream or a bad value returns -1 with the current state
    // unchanged.
    if (db_freadInt32(stream, &level) == -1 || db_freadByte(stream, &owed) == -1) {
        return -1;
    }
    if (level < 1 || owed > 1) {
        return -1;
    }
    last_level = level;
    free_perk = owed == 1;
    return 0;
}

// Returns 0 for done, 1 for cancelled and -1 if the window could not be built. In the last case
// the loop never ran, so there is nothing to restore.
int editor_design(bool isCreationMode)
{
    glblmode = isCreationMode;
    editor_take_snapshot();
    if (CharEditStart() == -1) {
        debug_printf("\n ** Error loading character editor data! **\n");
        return -1;
    }
    if (!glblmode) {
        level_up_entry();
    }
    int result = run_loop();

    win_draw(edit_win);
    renderPresent();
    sharedFpsLimiter.throttle();
    // Runs while the window is still up, so the screen is already black when CharEditEnd removes
    // it.
    if (result == 0 && glblmode) {
        proto_dude_update_gender();
        palette_fade_to(black_palette);
    }
    CharEditEnd(result == 0);
    // Comes after CharEditEnd, which has no tags or traits to store on a cancel; the restore then
    // brings the live player back, including levels and perks granted on entry.
    if (result == 1) {
        RestorePlayer();
    }
    // Cleared after a cancel too, although last_level goes back then, so the next game mode visit
    // can grant the levels again.
    if (is_pc_flag(PC_FLAG_LEVEL_UP)) {
        pc_flag_off(PC_FLAG_LEVEL_UP);
    }
    intface_update_hit_points(false);
    flush_all_input();
    return result;
}

} // namespace drovane
