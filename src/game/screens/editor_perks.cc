// The perk selection dialog over the character editor: the list of perks the player may take with its card,
// and the second steps of the perks that tag a fourth skill or exchange a trait.
#include <algorithm>
#include <cstdio>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/rules/perk.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/screens/editor_local.h"
#include "game/shell/game_main.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Shows a modal list of perks over the character editor and applies the one chosen. perks_dialog
// opens the window and calls run_list, the input loop shared by the perk, skill and trait lists;
// choose_perk then adds the perk and, for two of them, runs the loop again through tag_step or
// trait_step. Each redraw refills name_sort_list, from which the selection is read. Choices go
// into the editor's working copies, and cancelling a second step puts back the entry snapshot and
// removes the perk. The drawing helpers need the window and the locked background, which
// perks_dialog sets up and takes down.
unsigned char* pwin_buf = nullptr;
// The selected entry is crow + cline: with crow 4 and cline 2 it is entry 6 of name_sort_list.
int crow = 0;
int cline = 0;
int oldsline = -2;
int optrt_count = 0;

namespace {

constexpr int kWidth = 573;
constexpr int kHeight = 230;
// The movement code writes this height out as 10, 11 and 12 (last row, row count, first length
// that scrolls), so a change here has to be carried into step_down and run_list.
constexpr int kRows = 11;
constexpr int kListX = 45;
constexpr int kListY = 43;
constexpr int kListW = 192;
constexpr int kListH = 129;
constexpr int kIdleResetMs = 701;
// Perk numbers that choose_perk treats specially. They also index perk_back, the ranks held when
// the editor was entered.
constexpr int kTagPerk = 51;
constexpr int kTraitPerk = 52;
constexpr int kHitPointPerk = 28;
constexpr int kSkillPointPerk = 18;

enum ListKind { LIST_PERKS, LIST_SKILLS, LIST_TRAITS };

int pwin = -1;
// Points into locked art and is set just while the dialog is open; restore does nothing when it is
// null.
unsigned char* pbckgnd = nullptr;
int pbck_width = 0;

// Wipes a rectangle of the window by copying the background art over it, clipped to the window's
// right and bottom edges. The two buffers have different row lengths, pbck_width for the art and
// kWidth for the window, and mixing them up would skew the copy.
void restore(int x, int y, int width, int height)
{
    width = std::min(width, kWidth - x);
    height = std::min(height, kHeight - y);
    if (pbckgnd == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0) {
        return;
    }
    buf_to_buf(pbckgnd + y * pbck_width + x, width, height, pbck_width, pwin_buf + y * kWidth + x, kWidth);
}

void print(int x, int y, const char* text, int color)
{
    editor_print(pwin_buf, kWidth, kHeight, x, y, text, color);
}

// Clears the painters' memory of the last card. The dialog and both second steps call it before
// their first list is drawn, so that a card of the step before does not influence the new one.
void reset_card()
{
    old_fid2 = -1;
    old_str2[0] = '\0';
    frstc_draw2 = false;
}

void title(int message)
{
    int old = text_curr();
    text_font(103);
    // The previous step's heading is still in the window, so the background is put back first;
    // starting one row above the text and adding two to its height leaves a margin of one row on
    // both sides.
    restore(49, 15, 206, text_height() + 2);
    print(49, 16, editor_msg(message), editor_color(18979));
    text_font(old);
}

const char* safe(const char* text)
{
    return text != nullptr ? text : "";
}

// Fills name_sort_list with the entries of the list; their number.
int build(ListKind kind)
{
    int n = 0;
    if (kind == LIST_PERKS) {
        int perks[PERK_COUNT];
        // The count bounds the loop over the local array, so it is forced into the array's range
        // whatever perk_make_list returns.
        int count = std::clamp(perk_make_list(perks), 0, PERK_COUNT);
        for (int i = 0; i < count; i++) {
            name_sort_list[n++] = {perks[i], safe(perk_name(perks[i]))};
        }
    } else if (kind == LIST_SKILLS) {
        for (int s = 0; s < SKILL_COUNT; s++) {
            // Skills tagged already are left out, which keeps the fourth tag from repeating one of
            // the other three.
            if (std::find(temp_tag_skill, temp_tag_skill + 4, s) == temp_tag_skill + 4) {
                name_sort_list[n++] = {s, safe(skill_name(s))};
            }
        }
    } else if (optrt_count == 0) {
        for (int slot = 0; slot < 2; slot++) {
            if (temp_trait[slot] != -1) {
                name_sort_list[n++] = {temp_trait[slot], safe(trait_name(temp_trait[slot]))};
            }
        }
    } else {
        for (int t = 0; t < TRAIT_COUNT; t++) {
            // This compares with the entry snapshot and not with temp_trait, because the trait
            // just given up has already left temp_trait and would be offered again.
            if (t != trait_back[0] && t != trait_back[1]) {
                name_sort_list[n++] = {t, safe(trait_name(t))};
            }
        }
    }
    if (n > 1) {
        name_sort_rows(n);
    }
    return n;
}

void card(ListKind kind, int value)
{
    restore(270, 15, kWidth - 270, kHeight - 30);
    if (kind == LIST_PERKS) {
        char rank[16];
        int level = perk_level(value);
        std::snprintf(rank, sizeof(rank), "(%d)", level);
        // The rank is shown on the card from the first one held onwards; a perk not yet taken has
        // no subtitle.
        DrawCard2(72 + value, safe(perk_name(value)), level > 0 ? rank : nullptr, safe(perk_description(value)));
    } else if (kind == LIST_SKILLS) {
        DrawCard2(skill_pic(value), safe(skill_name(value)), nullptr, safe(skill_description(value)));
    } else {
        DrawCard2(trait_pic(value), safe(trait_name(value)), nullptr, safe(trait_description(value)));
    }
}

// Draws rows crow onwards of the first n entries of name_sort_list.
void draw_rows(ListKind kind, int n)
{
    restore(kListX, kListY, kListW, kListH);
    int old = text_curr();
    text_font(101);
    int h = text_height();
    // With an empty list this is zero or less, so the loop draws nothing and the cleared area
    // stays blank.
    int shown = std::min(n - crow, kRows);
    for (int i = 0; i < shown; i++) {
        const NameSortEntry& row = name_sort_list[crow + i];
        int color = editor_color(i == cline ? 32747 : 992);
        int y = kListY + i * (h + 2);
        // A tall font keeps to the list's area rather than drawing over the buttons.
        if (y + h > kListY + kListH) {
            break;
        }
        print(kListX, y, row.name, color);
        if (kind == LIST_PERKS && perk_level(row.value) > 0) {
            char rank[16];
            std::snprintf(rank, sizeof(rank), "(%d)", perk_level(row.value));
            print(207, y, rank, color);
        }
    }
    text_font(old);
}

// The selected entry's card, then the dialog on screen; n passed through.
int finish(ListKind kind, int n)
{
    if (crow + cline < n) {
        card(kind, name_sort_list[crow + cline].value);
    }
    win_draw(pwin);
    return n;
}

int ListDPerks()
{
    int n = build(LIST_PERKS);
    draw_rows(LIST_PERKS, n);
    return n;
}

int RedrwDPrks()
{
    return finish(LIST_PERKS, ListDPerks());
}

// Keeps the list's length in optrt_count. In the trait exchange the same variable holds the phase,
// which is why trait_step sets it before each of its lists.
int RedrwDMTagSkl()
{
    optrt_count = build(LIST_SKILLS);
    draw_rows(LIST_SKILLS, optrt_count);
    return finish(LIST_SKILLS, optrt_count);
}

// Leaves optrt_count alone, since build reads it to tell the held traits (0) from the ones on
// offer (any other value).
int RedrwDMPrk()
{
    int n = build(LIST_TRAITS);
    draw_rows(LIST_TRAITS, n);
    return finish(LIST_TRAITS, n);
}

// Redraws the list of the kind with its card; the number of entries.
int redraw(ListKind kind)
{
    switch (kind) {
    case LIST_PERKS:
        return RedrwDPrks();
    case LIST_SKILLS:
        return RedrwDMTagSkl();
    default:
        return RedrwDMPrk();
    }
}

// Scrolls while there are rows above and moves the highlight afterwards: from crow 2 and cline 5,
// two steps bring crow to 0 and the third brings cline to 4.
void step_up()
{
    if (crow > 0) {
        crow--;
    } else {
        cline = std::max(cline - 1, 0);
    }
}

// Up to 11 entries fit without scrolling, so just the highlight moves, stopping at the last entry,
// or at 0 for an empty list. Longer lists scroll first: with 15 entries crow climbs to 4, the
// start of the last page, and from then on the highlight moves down to row 10.
void step_down(int n)
{
    if (n < 12) {
        cline = std::max(0, std::min(cline + 1, n - 1));
    } else if (crow + 1 < n - 10) {
        crow++;
    } else {
        crow = n - 11;
        cline = std::min(cline + 1, 10);
    }
}

// Runs one list until a choice (true, the entry's value in *chosen) or a cancel (false). An empty list
// offers nothing to choose.
bool run_list(ListKind kind, int* chosen)
{
    crow = 0;
    cline = 0;
    oldsline = -2;
    int n = redraw(kind);
    while (true) {
        sharedFpsLimiter.mark();
        int code = get_input();
        if (code == 27 || code == 502 || game_user_wants_to_quit != 0) {
            return false;
        }
        // Two flags carry the outcome of the switch: moved asks for a redraw and forgets an
        // earlier click, choose asks to end the loop with the selected entry.
        bool choose = false;
        bool moved = true;
        switch (code) {
        case 13:
            // Enter plays the press sound itself, because no button was pressed; the button that
            // sends 500 has its own sound.
            gsound_play_sfx_file("ib1p1xx1");
            choose = true;
            moved = false;
            break;
        case 500:
            choose = true;
            moved = false;
            break;
        case 327:
            crow = 0;
            cline = 0;
            break;
        case 328:
            step_up();
            break;
        case 335:
            if (n >= 12) {
                // The last page starts 11 entries from the end: with 20 entries, crow 9 and cline
                // 10 select entry 19.
                crow = n - 11;
                cline = 10;
            } else {
                cline = std::max(n - 1, 0);
            }
            break;
        case 336:
            step_down(n);
            break;
        // A held arrow stays in this inner loop until a release code of either arrow or a request
        // to quit arrives. It redraws after each step, since the redraw at the bottom of the outer
        // loop is not reached while the button is down.
        case 572:
        case 573: {
            bool up = code == 572;
            repFtime = 4;
            int frames = 0;
            while (true) {
                if (editor_hold_pass(14.4, &frames)) {
                    if (up) {
                        step_up();
                    } else {
                        step_down(n);
                    }
                    n = redraw(kind);
                }
                editor_hold_wait(14.4, frames, false);
                int input = get_input();
                if (input == 574 || input == 575 || game_user_wants_to_quit != 0) {
                    break;
                }
            }
            break;
        }
        case 501: {
            moved = false;
            int x = 0;
            int y = 0;
            mouse_get_position(&x, &y);
            Rect r;
            if (win_get_rect(pwin, &r) == 0) {
                y -= r.top;
            }
            int old = text_curr();
            text_font(101);
            // The row follows from the height above which the list starts and the line spacing
            // used by draw_rows, so the same font must be set here. With a text height of 10, y =
            // 70 gives (70 - 43) / 12 = row 2.
            int row = std::max(0, (y - kListY) / (text_height() + 2));
            text_font(old);
            // A click below the last entry selects the last one. On an empty list this makes the
            // row -1, and the check below then ignores the click.
            if (row >= n) {
                row = n - 1;
            }
            if (row < 0) {
                break;
            }
            cline = row;
            // A second click on the same row chooses the entry; a first one marks the row and
            // shows its card.
            if (row == oldsline) {
                gsound_play_sfx_file("ib1p1xx1");
                choose = true;
            } else {
                oldsline = row;
            }
            n = redraw(kind);
            break;
        }
        default:
            moved = false;
            // Passes without a known input end the wait for a second click once the period has run
            // out. The period is counted from frame_time, which a click does not restart.
            if (elapsed_time(frame_time) >= kIdleResetMs) {
                oldsline = -2;
                frame_time = get_time();
            }
            break;
        }
        if (moved) {
            oldsline = -2;
            n = redraw(kind);
        }
        // An empty list has no entry at crow + cline, so a choice is dropped and the loop goes on
        // until a cancel.
        if (choose && crow + cline < n) {
            *chosen = name_sort_list[crow + cline].value;
            return true;
        }
        win_draw(pwin);
        renderPresent();
        sharedFpsLimiter.throttle();
    }
}

// The fourth tag: 1 when a skill was tagged, 0 when cancelled (the perk is taken back and stays owed).
int tag_step()
{
    title(155);
    reset_card();
    int skill = -1;
    if (run_list(LIST_SKILLS, &skill)) {
        // The first three slots hold the tags made earlier, so the new skill goes into the fourth,
        // and the whole set is then stored in the player.
        temp_tag_skill[3] = skill;
        skill_set_tags(temp_tag_skill, 4);
        return 1;
    }
    std::copy(tag_skill_back, tag_skill_back + 4, temp_tag_skill);
    skill_set_tags(tag_skill_back, 4);
    perk_sub(kTagPerk);
    return 0;
}

// The trait exchange: 1 when done, 0 when cancelled in either phase (the perk is taken back and stays owed).
int trait_step()
{
    reset_card();
    int held = (temp_trait[0] != -1 ? 1 : 0) + (temp_trait[1] != -1 ? 1 : 0);
    trait_count = held;
    bool cancelled = false;
    if (held > 0) {
        title(154);
        optrt_count = 0;
        int given = -1;
        if (run_list(LIST_TRAITS, &given)) {
            // Removes the given trait and closes the gap: from 3 and 7, giving up 3 moves 7 into
            // the first slot, and giving up 7 leaves 3 there. With a single trait held, both slots
            // end up empty.
            if (temp_trait[0] == given) {
                temp_trait[0] = temp_trait[1];
            }
            temp_trait[1] = -1;
            if (held == 1) {
                temp_trait[0] = -1;
            }
        } else {
            cancelled = true;
        }
    }
    if (!cancelled) {
        title(153);
        optrt_count = 1;
        int chosen = -1;
        if (run_list(LIST_TRAITS, &chosen)) {
            if (held > 0) {
                temp_trait[1] = chosen;
                trait_set(temp_trait[0], chosen);
            } else {
                temp_trait[0] = chosen;
                temp_trait[1] = -1;
                trait_set(chosen, -1);
            }
            return 1;
        }
    }
    // Giving up a trait in the first phase has already changed the working copy, so both it and
    // the stored traits go back to the entry snapshot before the perk is removed.
    std::copy(trait_back, trait_back + 3, temp_trait);
    trait_set(trait_back[0], trait_back[1]);
    perk_sub(kTraitPerk);
    return 0;
}

// Adds the perk and carries out what it brings at once. Which follow-up runs is found by comparing
// the current ranks with perk_back, not by looking at the argument. A result of 0 means that no
// perk was gained, either because it was refused or because its second step was cancelled.
int choose_perk(int perk)
{
    renderPresent();
    if (perk_add(perk) == -1) {
        debug_printf("\n*** Unable to add perk! ***\n");
        return 0;
    }
    if (perk_level(kTagPerk) != 0 && perk_back[kTagPerk] == 0) {
        return tag_step();
    }
    if (perk_level(kTraitPerk) != 0 && perk_back[kTraitPerk] == 0) {
        return trait_step();
    }
    if (perk_level(kHitPointPerk) != perk_back[kHitPointPerk]) {
        // The bonus raises the maximum by 4, and the current hit points are raised by the same
        // amount after it, so the perk does not leave the player looking wounded.
        stat_add_bonus(obj_dude, STAT_MAXIMUM_HIT_POINTS, 4);
        critter_adjust_hits(obj_dude, 4);
    } else if (perk_level(kSkillPointPerk) != perk_back[kSkillPointPerk]) {
        stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS) + 2);
    }
    return 1;
}

} // namespace

int perks_dialog()
{
    crow = 0;
    cline = 0;
    reset_card();
    CacheEntry* key = nullptr;
    int height = 0;
    pbckgnd = art_lock(art_id(OBJ_TYPE_INTERFACE, 86, 0, 0, 0), &key, &pbck_width, &height);
    // The window copy and restore read a full 573 by 230 area from the art, so a smaller picture
    // is unlocked and treated as missing.
    if (pbckgnd != nullptr && (pbck_width < kWidth || height < kHeight)) {
        art_ptr_unlock(key);
        pbckgnd = nullptr;
    }
    if (pbckgnd != nullptr) {
        int x = screenGetWidth() == 640 && screenGetHeight() == 480 ? 33 : (screenGetWidth() - kWidth) / 2;
        int y = screenGetWidth() == 640 && screenGetHeight() == 480 ? 91 : (screenGetHeight() - kHeight) / 2;
        pwin = win_add(x, y, kWidth, kHeight, WIN_COLOR_BACKGROUND, WIN_MODAL | WIN_DONT_RAISE);
    }
    // pwin is -1 whenever the dialog is closed, so one test covers missing art and a window that
    // could not be made. In the second case the art is still locked and has to be released here.
    if (pbckgnd == nullptr || pwin == -1) {
        if (pbckgnd != nullptr) {
            art_ptr_unlock(key);
            pbckgnd = nullptr;
        }
        std::printf("\n *** Error running perks dialog window ***");
        return -1;
    }
    pwin_buf = win_get_buf(pwin);
    buf_to_buf(pbckgnd, kWidth, kHeight, pbck_width, pwin_buf, kWidth);

    int codes[2] = {500, 502};
    int xs[2] = {48, 153};
    for (int i = 0; i < 2; i++) {
        int b = win_register_button(pwin, xs[i], 186, GInfo[EDITOR_ART_RED_UP].width,
                                    GInfo[EDITOR_ART_RED_UP].height, -1, -1, -1, codes[i],
                                    grphbmp[EDITOR_ART_RED_UP], grphbmp[EDITOR_ART_RED_DOWN], nullptr,
                                    BUTTON_TRANSPARENT);
        if (b != -1) {
            win_register_button_sound_func(b, gsound_red_butt_press, gsound_red_butt_release);
        }
    }
    const EditorArtInfo& arrow = GInfo[EDITOR_ART_SCROLL_UP_PRESSED];
    // Code 572 starts the repeat in run_list and 574 ends it; the down arrow below uses 573 and
    // 575 in the same way.
    int up = win_register_button(pwin, 25, 46, arrow.width, arrow.height, -1, 574, 572, 574,
                                 grphbmp[EDITOR_ART_SCROLL_UP], grphbmp[EDITOR_ART_SCROLL_UP_PRESSED], nullptr,
                                 BUTTON_TRANSPARENT);
    int down = win_register_button(pwin, 25, 47 + arrow.height, arrow.width, arrow.height, -1, 575, 573, 575,
                                   grphbmp[EDITOR_ART_SCROLL_DOWN], grphbmp[EDITOR_ART_SCROLL_DOWN_PRESSED],
                                   nullptr, BUTTON_TRANSPARENT);
    for (int b : {up, down}) {
        if (b != -1) {
            win_register_button_sound_func(b, gsound_red_butt_press, nullptr);
        }
    }
    // A button without pictures covers the whole list and reports any click as 501; run_list works
    // out the row from the mouse position.
    win_register_button(pwin, kListX, kListY, kListW, kListH, -1, -1, -1, 501, nullptr, nullptr, nullptr,
                        BUTTON_TRANSPARENT);
    int old = text_curr();
    text_font(103);
    print(49, 16, editor_msg(152), editor_color(18979));
    print(69, 186, editor_msg(100), editor_color(18979));
    print(171, 186, editor_msg(102), editor_color(18979));
    text_font(old);

    frame_time = get_time();
    int perk = -1;
    int result = run_list(LIST_PERKS, &perk) ? choose_perk(perk) : 0;

    // The perk may have changed skills and statistics shown by the editor, so its panels are
    // redrawn whatever the result.
    ListSkills(0);
    PrintBasicStat(7, false, 0);
    ListDrvdStats();
    if (!glblmode) {
        DrawFolder();
    }
    editor_draw_card();
    win_draw(edit_win);
    art_ptr_unlock(key);
    // Clearing these after the unlock and the window's removal matters for the next opening, which
    // relies on pwin being -1 when no window has been made.
    pbckgnd = nullptr;
    win_delete(pwin);
    pwin = -1;
    pwin_buf = nullptr;
    flush_all_input();
    return result;
}

} // namespace drovane
