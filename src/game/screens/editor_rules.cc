// The rules behind the editor's controls: primary statistics against character points, tags, traits, the
// name, age and gender windows, the rewards of a level-up, and skill points spent or taken back.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/rules/perk.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/screens/editor.h"
#include "game/screens/editor_local.h"
#include "game/screens/text_field.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/sound/gsound.h"
#include "game/world/object.h"
#include "plib/vxw/button.h"
#include "plib/vxw/input.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// Compared with the number of passes since a button went down. Pass 1 acts, passes 2 to 19 do
// nothing, and pass 20 and later ones act again, so nineteen early waits of 41 put about 779 tocks
// between the first step and the second.
constexpr double kHoldThreshold = 19.2;
// The age arrows begin to repeat sooner: passes 2 to 14 are idle and pass 15 acts, after about 574
// tocks.
constexpr double kAgeHoldThreshold = 14.4;
// Skill points never pile up past this.
constexpr int kMaxUnspentSkillPoints = 99;

void refuse(int title, int line)
{
    gsound_play_sfx_file("iisxxxx1");
    const char* text = editor_msg(line);
    editor_box(editor_msg(title), &text, 1, 192, 126, editor_color(32328), editor_color(32328), 0);
}

// A skill's refusal: its name as the title, two lines.
void refuse_skill(int skill, int line1, int line2)
{
    gsound_play_sfx_file("iisxxxx1");
    char title[80];
    const char* name = skill_name(skill);
    // The bounded print cuts a long name to fit the buffer, and a skill without a name leaves a
    // bare colon as the title.
    std::snprintf(title, sizeof(title), "%s:", name != nullptr ? name : "");
    const char* lines[2] = {editor_msg(line1), editor_msg(line2)};
    editor_box(title, lines, 2, 192, 126, editor_color(32328), editor_color(32328), 1);
}

// A small window beside the identity labels, filled with art 29; -1 when it cannot be opened.
int open_box_window(int x_offset)
{
    // The box takes its size from the art, so it needs both that art and an open editor window.
    // Callers return on -1 before they have changed anything.
    if (edit_win == -1 || grphbmp[EDITOR_ART_BOX] == nullptr) {
        return -1;
    }
    int width = GInfo[EDITOR_ART_BOX].width;
    int height = GInfo[EDITOR_ART_BOX].height;
    // The offset counts from the left edge of a 640 by 480 area centred on the screen. On a screen
    // 800 wide that edge lies at 80, so an offset of 17 puts the box at 97.
    int win = win_add((screenGetWidth() - 640) / 2 + x_offset, (screenGetHeight() - 480) / 2, width, height,
                      WIN_COLOR_BACKGROUND, WIN_MODAL | WIN_DONT_RAISE);
    if (win == -1) {
        return -1;
    }
    editor_blit(EDITOR_ART_BOX, win_get_buf(win), width, height, 0, 0, false);
    return win;
}

void box_label(int win, int x, int y)
{
    // The current font is shared by all text drawing, so the caller's font is put back afterwards.
    int old = text_curr();
    text_font(103);
    editor_print(win_get_buf(win), win_width(win), win_height(win), x, y, editor_msg(100), editor_color(18979));
    text_font(old);
}

void box_done_button(int win, int x, int y)
{
    // EDITOR_DONE sits in the last of the four code slots, where the age arrows also report their
    // release, so the window closes when the button is let go rather than when it is pressed.
    int b = win_register_button(win, x, y, GInfo[EDITOR_ART_RED_UP].width, GInfo[EDITOR_ART_RED_UP].height, -1,
                                -1, -1, EDITOR_DONE, grphbmp[EDITOR_ART_RED_UP], grphbmp[EDITOR_ART_RED_DOWN],
                                nullptr, BUTTON_TRANSPARENT);
    if (b != -1) {
        win_register_button_sound_func(b, gsound_red_butt_press, gsound_red_butt_release);
    }
}

// The age window's one step; true when the age changed.
bool age_step(int win, bool plus)
{
    // Whether the step worked is judged by comparing the base age before and after, so a refused
    // step at either limit counts as no change and the number is printed without the change flag.
    int before = stat_get_base(obj_dude, STAT_AGE);
    if (plus) {
        inc_stat(obj_dude, STAT_AGE);
    } else {
        dec_stat(obj_dude, STAT_AGE);
    }
    int after = stat_get_base(obj_dude, STAT_AGE);
    bool changed = after != before;
    PrintBigNum(55, 10, changed ? 1 : 0, after, before, win);
    PrintAgeBig();
    PrintBasicStat(7, false, 0);
    ListDrvdStats();
    win_draw(edit_win);
    win_draw(win);
    return changed;
}

} // namespace

// Opens one pass of a held button and tells whether to act on it. It stamps frame_time, which
// editor_hold_wait reads, so each pass calls the two in this order. The caller starts n at 0 and
// sets repFtime to its starting rate before the loop.
bool editor_hold_pass(double threshold, int* n)
{
    sharedFpsLimiter.mark();
    frame_time = get_time();
    // The counter stops one past the threshold, so a button held for a long time cannot overflow
    // it.
    if (*n <= threshold) {
        (*n)++;
    }
    if (*n == 1) {
        return true;
    }
    if (*n > threshold) {
        // Each repeating pass raises the rate by one up to 24. From a start of 4, the first repeat
        // runs at 5.
        repFtime = std::min(repFtime + 1, 24);
        return true;
    }
    return false;
}

// Closes the pass by waiting out what is left of its time. The inclusive flag matters only when n
// equals the threshold, which a whole count cannot do with the fractional limits used here.
void editor_hold_wait(double threshold, int n, bool inclusive)
{
    bool early = inclusive ? n <= threshold : n < threshold;
    // Past the threshold the wait shrinks as repFtime grows: 200 at a rate of 5, 100 at 10 and 41
    // at 24, the same as the early wait. The lower bound of 1 prevents a division by zero.
    uint32_t wait = early ? 41 : 1000 / std::max(repFtime, 1);
    uint32_t spent = elapsed_time(frame_time);
    // Both values are unsigned, so subtracting after a slow pass would wrap round to a huge wait
    // without this test.
    if (spent < wait) {
        block_for_tocks(wait - spent);
    }
    renderPresent();
    sharedFpsLimiter.throttle();
}

// Moves one point between the pool and statistic k. The pool changes only when inc_stat or
// dec_stat reports 0, which keeps the points and the statistics in balance. Returning false tells
// editor_stat_hold to stop repeating.
bool editor_stat_step(int k, bool plus)
{
    int before = stat_get_base_and_bonus(obj_dude, k);
    int points_before = character_points;
    bool changed = false;
    if (plus) {
        // The test uses the value with its bonus, so a statistic showing 10 takes no more points
        // even if its base is lower. inc_stat comes last because it makes the change, and must not
        // run when an earlier test fails.
        if (character_points > 0 && before <= 9 && inc_stat(obj_dude, k) == 0) {
            character_points--;
            changed = true;
        }
    } else if (dec_stat(obj_dude, k) == 0) {
        character_points++;
        changed = true;
    }
    info_line = k;
    PrintBasicStat(k, changed, before);
    PrintBigNum(126, 282, 1, character_points, points_before, edit_win);
    // Derived values are recalculated before the lists are drawn, or they would show figures from
    // before the step.
    stat_recalc_derived(obj_dude);
    ListDrvdStats();
    ListSkills(0);
    editor_draw_card();
    win_draw(edit_win);
    return changed;
}

void editor_stat_hold(int code)
{
    bool plus = code < EDITOR_STAT_MINUS;
    // The plus codes lie below the minus codes, and each range is indexed by statistic:
    // EDITOR_STAT_PLUS + 2 raises statistic 2.
    int k = plus ? code - EDITOR_STAT_PLUS : code - EDITOR_STAT_MINUS;
    repFtime = 4;
    int n = 0;
    while (true) {
        if (editor_hold_pass(kHoldThreshold, &n) && !editor_stat_step(k, plus)) {
            break;
        }
        editor_hold_wait(kHoldThreshold, n, false);
        int input = get_input();
        if (input == EDITOR_STAT_RELEASE || game_user_wants_to_quit != 0) {
            break;
        }
    }
}

void editor_toggle_tag(int skill)
{
    // Kept from before the toggle, because editor_count_tags below refreshes the count.
    old_tags = tagskill_count;
    int slot = -1;
    for (int i = 0; i < 3; i++) {
        if (temp_tag_skill[i] == skill) {
            slot = i;
            break;
        }
    }
    if (slot != -1) {
        // Later tags move down so that the free slots stay at the end. Removing 5 from {5, 8, 12}
        // gives {8, 12, -1}.
        for (int i = slot; i < 2; i++) {
            temp_tag_skill[i] = temp_tag_skill[i + 1];
        }
        // The count stands for tags still free to place, so a new one needs it above zero and goes
        // into the first slot holding -1.
        temp_tag_skill[2] = -1;
    } else if (tagskill_count > 0) {
        for (int i = 0; i < 3; i++) {
            if (temp_tag_skill[i] == -1) {
                temp_tag_skill[i] = skill;
                break;
            }
        }
    } else {
        refuse(140, 141);
    }
    editor_count_tags();
    info_line = 61 + skill;
    PrintBasicStat(7, false, 0);
    ListDrvdStats();
    ListSkills(2);
    editor_draw_card();
    win_draw(edit_win);
}

void editor_toggle_trait(int trait)
{
    if (trait == temp_trait[0]) {
        // The second trait moves into the first slot, so slot 1 is filled only while slot 0 is.
        // The adding branch below relies on this when it tests slot 0 alone.
        temp_trait[0] = temp_trait[1];
        temp_trait[1] = -1;
    } else if (trait == temp_trait[1]) {
        temp_trait[1] = -1;
    } else if (trait_count > 0) {
        if (temp_trait[0] == -1) {
            temp_trait[0] = trait;
        } else {
            temp_trait[1] = trait;
        }
    } else {
        refuse(148, 149);
    }
    editor_count_traits();
    info_line = 82 + trait;
    // The list stores the working traits, so their effects apply before the numbers are redrawn.
    trait_set(temp_trait[0], temp_trait[1]);
    ListTraits();
    ListSkills(0);
    stat_recalc_derived(obj_dude);
    PrintBigNum(126, 282, 0, character_points, 0, edit_win);
    PrintBasicStat(7, false, 0);
    ListDrvdStats();
    editor_draw_card();
    win_draw(edit_win);
}

// Pays for each level after last_level up to and including level. It reads last_level without
// advancing it, so a second call with the same values would pay again. A level above the maximum
// grants nothing, not even the levels below it.
void editor_grant_levels(int level)
{
    if (level == last_level || level > PC_LEVEL_MAX) {
        return;
    }
    for (int i = last_level + 1; i <= level; i++) {
        // The new total starts from the stored points, so several levels add up across passes.
        // With 10 unspent, intelligence 6 and one rank of perk 18, the sum is 10 + 5 + 12 + 2 =
        // 29, or 24 with trait 15.
        int points = stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS) + 5
                     + 2 * stat_get_base(obj_dude, STAT_INTELLIGENCE) + 2 * perk_level(18);
        if (trait_level(15) != 0) {
            points = std::max(0, points - 5);
        }
        // The cap applies to the total, not to the gain: 95 unspent plus a gain of 17 is stored as
        // 99.
        stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, std::min(points, kMaxUnspentSkillPoints));

        // Counts perks held at any rank, not their ranks, and stops at seven because that already
        // rules out another.
        int held = 0;
        for (int p = 0; p < PERK_COUNT && held <= 6; p++) {
            if (perk_level(p) > 0) {
                held++;
            }
        }
        // Without trait 14 a perk falls on levels 3, 6, 9 and so on; with it, on 4, 8, 12.
        int every = trait_level(14) != 0 ? 4 : 3;
        if (held <= 6 && i % every == 0) {
            free_perk = true;
        }
    }
}

bool editor_skill_step(bool plus)
{
    int s = skill_cursor;
    int before = stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS);
    bool changed = false;
    if (plus) {
        if (before > 0) {
            int result = skill_inc_point(obj_dude, s);
            // Only -3 brings up a message. Other failures leave changed false and end the hold
            // silently.
            if (result == -3) {
                refuse_skill(s, 132, 133);
            }
            changed = result == 0;
        } else {
            gsound_play_sfx_file("iisxxxx1");
            editor_box(editor_msg(136), nullptr, 0, 192, 126, editor_color(32328), editor_color(32328), 1);
        }
    } else if (skill_level(obj_dude, s) > skillsav[s]) {
        int result = skill_dec_point(obj_dude, s);
        if (result == -2) {
            refuse_skill(s, 134, 135);
        }
        changed = result == 0;
    } else {
        refuse_skill(s, 134, 135);
    }
    info_line = 61 + s;
    editor_draw_card();
    ListSkills(1);
    // The unspent points are read again here, since the step may have altered them; before
    // supplies the old figure for the change.
    PrintBigNum(522, 228, changed ? 1 : 0, stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), before, edit_win);
    win_draw(edit_win);
    return changed;
}

void editor_skill_hold(int code)
{
    bool plus = code == EDITOR_SKILL_PLUS;
    int release = plus ? EDITOR_SKILL_PLUS_RELEASE : EDITOR_SKILL_MINUS_RELEASE;
    repFtime = 4;
    int n = 0;
    while (true) {
        // A refused step ends the hold at once, so its message box is not raised again on each
        // repeat while the button stays down.
        if (editor_hold_pass(kHoldThreshold, &n) && !editor_skill_step(plus)) {
            break;
        }
        editor_hold_wait(kHoldThreshold, n, false);
        int input = get_input();
        if (input == release || game_user_wants_to_quit != 0) {
            break;
        }
    }
}

void editor_name_window()
{
    int win = open_box_window(17);
    if (win == -1) {
        return;
    }
    unsigned char* buf = win_get_buf(win);
    int width = win_width(win);
    int height = win_height(win);
    editor_blit(EDITOR_ART_NAME_FIELD, buf, width, height, 13, 13, true);
    editor_blit(EDITOR_ART_BOX_BUTTON, buf, width, height, 13, 40, true);
    box_label(win, 50, 44);
    box_done_button(win, 26, 44);
    win_draw(win);

    char text[TEXT_FIELD_MAX + 1];
    const char* name = critter_name(obj_dude);
    // The name "None" is treated as no name, so the field opens empty instead of offering it for
    // editing.
    std::snprintf(text, sizeof(text), "%s", name != nullptr && std::strcmp(name, "None") != 0 ? name : "");
    int old = text_curr();
    text_font(103);
    // A cancelled entry or an empty one leaves the old name in place.
    if (get_input_str(win, EDITOR_DONE, text, 11, 23, 19, editor_color(992), 100, 0) != -1 && text[0] != '\0') {
        critter_pc_set_name(text);
        PrintBigname();
        win_draw(edit_win);
    }
    text_font(old);
    win_delete(win);
    // Input left over from the box is dropped so that the editor does not act on it.
    flush_all_input();
}

void editor_age_window()
{
    // Steps change the character directly, so this copy is what Escape restores. Accepting needs
    // no further write.
    int before = stat_get_base(obj_dude, STAT_AGE);
    int win = open_box_window(GInfo[EDITOR_ART_NAME_DOWN].width + 9);
    if (win == -1) {
        return;
    }
    unsigned char* buf = win_get_buf(win);
    int width = win_width(win);
    int height = win_height(win);
    editor_blit(EDITOR_ART_AGE_DECOR, buf, width, height, 8, 7, true);
    editor_blit(EDITOR_ART_BOX_BUTTON, buf, width, height, 13, 40, true);
    box_label(win, 50, 44);
    PrintBigNum(55, 10, 0, before, 0, win);
    box_done_button(win, 26, 44);
    // Each arrow sends its start code, 501 or 502, in one slot and its end code, 503 or 504, in
    // two, so either of two events stops the hold.
    int plus = win_register_button(win, 105, 13, GInfo[EDITOR_ART_AGE_MINUS_DOWN].width,
                                   GInfo[EDITOR_ART_AGE_MINUS_DOWN].height, -1, 503, 501, 503,
                                   grphbmp[EDITOR_ART_AGE_PLUS_UP], grphbmp[EDITOR_ART_AGE_PLUS_DOWN], nullptr,
                                   BUTTON_TRANSPARENT);
    int minus = win_register_button(win, 19, 13, GInfo[EDITOR_ART_AGE_PLUS_DOWN].width,
                                    GInfo[EDITOR_ART_AGE_PLUS_DOWN].height, -1, 504, 502, 504,
                                    grphbmp[EDITOR_ART_AGE_MINUS_UP], grphbmp[EDITOR_ART_AGE_MINUS_DOWN], nullptr,
                                    BUTTON_TRANSPARENT);
    for (int b : {plus, minus}) {
        if (b != -1) {
            win_register_button_sound_func(b, gsound_med_butt_press, nullptr);
        }
    }
    win_draw(win);
    while (true) {
        sharedFpsLimiter.mark();
        frame_time = get_time();
        int code = get_input();
        if (code == 13 || code == EDITOR_DONE) {
            // The Done button has its own click sounds, so only the Enter key plays one here.
            if (code == 13) {
                gsound_play_sfx_file("ib1p1xx1");
            }
            break;
        }
        if (code == 27 || game_user_wants_to_quit != 0) {
            stat_set_base(obj_dude, STAT_AGE, before);
            PrintAgeBig();
            PrintBasicStat(7, false, 0);
            ListDrvdStats();
            win_draw(edit_win);
            break;
        }
        if (code == '+' || code == 'n' || code == 'N' || code == 333) {
            age_step(win, true);
        } else if (code == '-' || code == 'j' || code == 'J' || code == 331) {
            age_step(win, false);
        } else if (code == 501 || code == 502) {
            bool up = code == 501;
            int release = up ? 503 : 504;
            repFtime = 4;
            int n = 0;
            while (true) {
                // Unlike the statistic hold, a step that changes nothing does not end this loop,
                // which runs until an end code or a request to quit. After a quit, the outer loop
                // restores the old age.
                if (editor_hold_pass(kAgeHoldThreshold, &n)) {
                    age_step(win, up);
                }
                editor_hold_wait(kAgeHoldThreshold, n, true);
                int input = get_input();
                if (input == 503 || input == 504 || input == release || game_user_wants_to_quit != 0) {
                    break;
                }
            }
        }
        win_draw(win);
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    win_delete(win);
    flush_all_input();
}

void editor_gender_window()
{
    int win = open_box_window(GInfo[EDITOR_ART_NAME_DOWN].width + GInfo[EDITOR_ART_AGE_DOWN].width + 9);
    if (win == -1) {
        return;
    }
    unsigned char* buf = win_get_buf(win);
    int width = win_width(win);
    int height = win_height(win);
    editor_blit(EDITOR_ART_BOX_BUTTON, buf, width, height, 15, 44, true);
    box_label(win, 52, 48);
    box_done_button(win, 28, 48);
    int buttons[2];
    buttons[0] = win_register_button(win, 22, 2, GInfo[EDITOR_ART_MALE_DOWN].width,
                                     GInfo[EDITOR_ART_MALE_DOWN].height, -1, -1, 501, -1,
                                     grphbmp[EDITOR_ART_MALE_UP], grphbmp[EDITOR_ART_MALE_DOWN], nullptr,
                                     BUTTON_TRANSPARENT | BUTTON_TOGGLE | BUTTON_TOGGLE_ON_PRESS | BUTTON_NO_UNCHECK);
    buttons[1] = win_register_button(win, 71, 3, GInfo[EDITOR_ART_FEMALE_DOWN].width,
                                     GInfo[EDITOR_ART_FEMALE_DOWN].height, -1, -1, 502, -1,
                                     grphbmp[EDITOR_ART_FEMALE_UP], grphbmp[EDITOR_ART_FEMALE_DOWN], nullptr,
                                     BUTTON_TRANSPARENT | BUTTON_TOGGLE | BUTTON_TOGGLE_ON_PRESS | BUTTON_NO_UNCHECK);
    if (buttons[0] != -1 && buttons[1] != -1) {
        win_group_radio_buttons(2, buttons);
        // Anything but 1 selects the first button, which keeps the index within the two-entry
        // array.
        int gender = stat_get_base(obj_dude, STAT_GENDER) == 1 ? 1 : 0;
        win_set_button_rest_state(buttons[gender], true, 0);
        for (int b : buttons) {
            win_register_button_sound_func(b, gsound_red_butt_press, nullptr);
        }
    }
    win_draw(win);
    while (true) {
        sharedFpsLimiter.mark();
        int code = get_input();
        if (code == EDITOR_DONE || code == 27 || game_user_wants_to_quit != 0) {
            break;
        }
        if (code == 13) {
            gsound_play_sfx_file("ib1p1xx1");
            break;
        }
        if (code == 501 || code == 502) {
            // The codes follow the button order, so 501 stores gender 0 and 502 stores 1. The
            // choice takes effect on the press, and every way out of the window keeps it.
            stat_set_base(obj_dude, STAT_GENDER, code - 501);
            PrintBasicStat(7, false, 0);
            ListDrvdStats();
            win_draw(edit_win);
        }
        win_draw(win);
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    PrintGender();
    win_draw(edit_win);
    win_delete(win);
    flush_all_input();
}

} // namespace drovane
