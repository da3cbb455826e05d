// The character editor's painters: big rolling digits, the identity labels, the statistics, the derived
// boxes, the skill and trait lists, the level box, the three folders and the information card.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/perk.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/screens/editor.h"
#include "game/screens/editor_local.h"
#include "game/screens/lzs_color.h"
#include "game/shell/game.h"
#include "game/shell/text_object.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Paints the character editor into the 640 by 480 buffer win_buf and its pop-up cards into
// pwin_buf. Painters that replace changing text copy their rectangle back from bckgnd before
// printing over it. The flag glblmode separates creation mode from a level-up, and info_line
// decides both which row is highlighted and which card is shown. The skill and trait lists hand
// the working choices to the rules before drawing, so the numbers follow them. Apart from rolling
// digits, which present themselves, the painters change only buffers and leave refreshing the
// window to the caller.
int old_fid1 = -1;
int old_fid2 = -1;
// Set once the first card of the main window has been drawn, because that first card appears
// without the sound played for later changes.
bool frstc_draw1 = false;
bool frstc_draw2 = false;
// Title of the last card per window, compared with the next title so that redrawing the same card
// stays silent. The size of 48 must match the limit in draw_card.
char old_str1[48];
char old_str2[48];
// Keeps the tag counter from rolling on the first creation-mode skill list, when old_tags does not
// yet describe a number on screen.
bool first_skill_list = true;
// Selectable rows of the karma folder, counting the karma total itself as row 0. draw_karma_folder
// sets it and DrawInfoWin checks rows against it.
int karma_count = 0;
int kills_count = 0;

namespace {

constexpr int kStatYpos[7] = {37, 70, 103, 136, 169, 202, 235};
// Statistic shown in each of the ten derived rows. This table, ndrvd, kDerivedLabel and
// kDerivedPercent are read with the same row number, so a row must be moved in all four together.
constexpr int ndinfoxlt[10] = {9, 8, 12, 11, 24, 32, 31, 13, 14, 15};
constexpr int ndrvd[10] = {18, 19, 20, 21, 22, 23, 83, 24, 25, 26};
constexpr int kDerivedLabel[10] = {302, 301, 311, 304, 305, 306, 307, 308, 309, 310};
constexpr bool kDerivedPercent[10] = {false, false, false, false, true, true, true, false, false, true};
// Global variables behind the karma titles. The position j here also selects messages 1001 + j and
// 1101 + j and the picture at 1 + j in the next table, so the order matters.
constexpr int karma_var_table[9] = {156, 157, 158, 189, 190, 191, 192, 193, 194};
constexpr int karma_pic_table[10] = {48, 49, 51, 50, 52, 53, 53, 53, 53, 52};
// Conditions in the order of messages 314 to 318. The readers use the first five entries, and the
// closing 0 is padding.
constexpr int kConditionFlags[6] = {DAM_BLIND, DAM_CRIP_ARM_RIGHT, DAM_CRIP_ARM_LEFT, DAM_CRIP_LEG_RIGHT,
                                    DAM_CRIP_LEG_LEFT, 0};
constexpr int kDigitWidth = 14;
constexpr int kDigitHeight = 24;
// Position in the digit strip of the glyph shown briefly between the old and the new digit of a
// roll.
constexpr int kBlankGlyph = 11;
constexpr int kRollMs = 123;

// Handles of the two buttons beside the skill slider, -1 while a button is not registered.
int slider_plus = -1;
int slider_minus = -1;

// Most painters test this first, so they can be called without a window and then draw nothing.
bool open()
{
    return edit_win != -1 && win_buf != nullptr && bckgnd != nullptr;
}

// Copies a rectangle of the background into the window.
void restore(int x, int y, int width, int height)
{
    // Clips at the right and lower edges only. A negative origin draws nothing, rather than being
    // shifted into view.
    width = std::min(width, 640 - x);
    height = std::min(height, 480 - y);
    if (x < 0 || y < 0 || width <= 0 || height <= 0) {
        return;
    }
    buf_to_buf(bckgnd + y * 640 + x, width, height, 640, win_buf + y * 640 + x, 640);
}

void print(int x, int y, const char* text, int color)
{
    editor_print(win_buf, 640, 480, x, y, text, color);
}

int line_color(bool selected)
{
    return editor_color(selected ? 32747 : 992);
}

// The parameter set is a pixel offset into the strip, not an index: digit 3 of the first set
// starts at 42, which is 14 * 3. A glyph that would cross any edge is skipped whole, not clipped.
void glyph(unsigned char* buf, int pitch, int height, int x, int y, int set, int digit)
{
    unsigned char* strip = grphbmp[EDITOR_ART_DIGITS];
    int strip_w = GInfo[EDITOR_ART_DIGITS].width;
    int src_x = set + kDigitWidth * digit;
    if (strip == nullptr || src_x + kDigitWidth > strip_w || GInfo[EDITOR_ART_DIGITS].height < kDigitHeight
        || x < 0 || y < 0 || x + kDigitWidth > pitch || y + kDigitHeight > height) {
        return;
    }
    buf_to_buf(strip + src_x, kDigitWidth, kDigitHeight, strip_w, buf + y * pitch + x, pitch);
}

// Refreshes the digits' rectangle, presents it and waits out a roll step.
void roll_pause(int window, int x, int y, bool wait)
{
    Rect r{x, y, x + 2 * kDigitWidth, y + kDigitHeight};
    win_draw_rect(window, &r);
    renderPresent();
    if (wait) {
        // The clock starts after presenting, so the glyph is visible for the full step. Measuring
        // again in the loop covers a wait that ends early. This blocks the caller and overwrites
        // the shared frame_time.
        frame_time = get_time();
        uint32_t spent = elapsed_time(frame_time);
        while (spent < kRollMs) {
            block_for_tocks(kRollMs - spent);
            spent = elapsed_time(frame_time);
        }
    }
}

// Draws text onto a fresh copy of a face at row 6.
void label_face(int face, const char* text, int x, int color)
{
    if (grphcpy[face] == nullptr || grphbmp[face] == nullptr) {
        return;
    }
    int width = GInfo[face].width;
    int height = GInfo[face].height;
    // Starting from the untouched art removes the previous text; without it, a new name would be
    // printed over the old one.
    std::memcpy(grphcpy[face], grphbmp[face], static_cast<size_t>(width) * height);
    // Text wider than the face gives a negative x, which editor_print would refuse. On a 100 pixel
    // face, a 120 pixel text with extra 3 gives 50 - 60 + 3 = -7, so it starts at 0 instead.
    editor_print(grphcpy[face], width, height, std::max(0, x), 6, text, color);
}

// Puts both faces of an identity label in place: in creation mode the button shows them, in level-up mode
// the normal face is drawn as an image.
void place_face(int normal, int x)
{
    // The lettered copy reaches the window because editor_blit prefers a face's copy to its
    // original.
    editor_blit(normal, win_buf, 640, 480, x, 0, true);
}

// Letters both faces but places only the normal one in the window; the pressed face just waits in
// its copy. Both use the same x, taken from the normal face, so the text does not shift sideways
// when pressed.
void identity_label(int pressed, int normal, const char* text, int extra, int x)
{
    int old = text_curr();
    // The font must be chosen before text_width is called, since the centring depends on it.
    text_font(103);
    int tx = GInfo[normal].width / 2 - text_width(text) / 2 + extra;
    label_face(pressed, text, tx, editor_color(14723));
    label_face(normal, text, tx, editor_color(18979));
    text_font(old);
    place_face(normal, x);
}

// Resetting each handle to -1 is what lets register_slider create that button again at a new
// height.
void delete_slider()
{
    if (slider_plus != -1) {
        win_delete_button(slider_plus);
        slider_plus = -1;
    }
    if (slider_minus != -1) {
        win_delete_button(slider_minus);
        slider_minus = -1;
    }
}

// Creates only the buttons that are missing, at heights taken from slider_y. An existing button is
// not moved, so a new position needs delete_slider first and an up-to-date slider_y.
void register_slider()
{
    if (slider_plus == -1) {
        slider_plus = win_register_button(edit_win, 614, slider_y - 7, GInfo[EDITOR_ART_PLUS_DOWN].width,
                                          GInfo[EDITOR_ART_PLUS_DOWN].height, -1, EDITOR_SKILL_PLUS_RELEASE,
                                          EDITOR_SKILL_PLUS, EDITOR_SKILL_PLUS_RELEASE, grphbmp[EDITOR_ART_PLUS_UP],
                                          grphbmp[EDITOR_ART_PLUS_DOWN], nullptr, BUTTON_TRANSPARENT);
        if (slider_plus != -1) {
            win_register_button_sound_func(slider_plus, gsound_red_butt_press, nullptr);
        }
    }
    if (slider_minus == -1) {
        slider_minus = win_register_button(edit_win, 614, slider_y + GInfo[EDITOR_ART_MINUS_DOWN].height - 8,
                                           GInfo[EDITOR_ART_MINUS_DOWN].width, GInfo[EDITOR_ART_MINUS_UP].height,
                                           -1, EDITOR_SKILL_MINUS_RELEASE, EDITOR_SKILL_MINUS,
                                           EDITOR_SKILL_MINUS_RELEASE, grphbmp[EDITOR_ART_MINUS_UP],
                                           grphbmp[EDITOR_ART_MINUS_DOWN], nullptr, BUTTON_TRANSPARENT);
        if (slider_minus != -1) {
            win_register_button_sound_func(slider_minus, gsound_red_butt_press, nullptr);
        }
    }
}

// The held perks in index order (at most count), and how many are held in all.
int held_perks(int* list, int count)
{
    int held = 0;
    for (int p = 0; p < PERK_COUNT; p++) {
        if (perk_level(p) > 0) {
            // Counting goes on after the list is full, so the result can exceed count. Callers
            // must limit it before using it to index the list.
            if (held < count) {
                list[held] = p;
            }
            held++;
        }
    }
    return held;
}

// The karma titles shown: the global variable indexes j of the non-zero entries, in order.
int karma_titles(int* titles)
{
    int count = 0;
    for (int j = 0; j < 9; j++) {
        int var = karma_var_table[j];
        // A variable beyond the loaded globals counts as zero, and its title is left out.
        if (var < num_game_global_vars && game_global_vars[var] != 0) {
            titles[count++] = j;
        }
    }
    return count;
}

// Rebuilds name_sort_list from the kill types with a non-zero count and records the number in
// kills_count. Painter and card both call it, so a given row stands for the same kill type in
// both.
int collect_kills()
{
    int count = 0;
    for (int type = 0; type < KILL_TYPE_COUNT; type++) {
        if (critter_kill_count(type) != 0) {
            name_sort_list[count].value = type;
            name_sort_list[count].name = critter_kill_name(type);
            count++;
        }
    }
    if (count > 1) {
        name_sort_rows(count);
    }
    kills_count = count;
    return count;
}

void draw_perks_folder(int h)
{
    int perks[7];
    int held = held_perks(perks, 7);
    // The array holds seven entries while held is the full total, so the excess is reported and
    // not drawn.
    int lines = std::min(held, 7);
    if (held > 7) {
        debug_printf("\n ** To many perks! %d total **\n", held);
    }
    for (int n = 0; n < lines; n++) {
        char text[80];
        const char* name = perk_name(perks[n]);
        int rank = perk_level(perks[n]);
        if (rank > 1) {
            std::snprintf(text, sizeof(text), "%s (%d)", name != nullptr ? name : "", rank);
        } else {
            std::snprintf(text, sizeof(text), "%s", name != nullptr ? name : "");
        }
        print(34, 364 + n * (h + 1), text, line_color(info_line == 10 + n));
    }
    int y0 = 369 + 7 * h;
    const char* heading = editor_msg(156);
    int w = text_width(heading);
    print(31 + (280 - w) / 2, y0, heading, editor_color(992));
    int line_y = y0 + h / 2;
    // Length of the rule on each side of the heading. With w = 100 it is 73: the left rule runs
    // from 34 to 107, the text from 121 to 221 and the right rule from 235 to 308, leaving 14
    // pixels on both sides. A heading of 245 pixels or more gets no rules.
    int half = (246 - w) / 2;
    if (half > 0) {
        draw_line(win_buf, 640, 34, line_y, 34 + half, line_y, editor_color(992));
        int right = 45 + (280 - w) / 2 + w;
        draw_line(win_buf, 640, right, line_y, std::min(639, right + half), line_y, editor_color(992));
    }
    int y = y0 + h + 1;
    for (int slot = 0; slot < 2; slot++) {
        if (temp_trait[slot] == -1) {
            continue;
        }
        const char* name = trait_name(temp_trait[slot]);
        print(34, y, name != nullptr ? name : "", line_color(info_line == 18 + slot));
        y += h + 1;
    }
}

void draw_karma_folder(int h)
{
    char text[80];
    // The total reads as 0 when the globals are not loaded or too few to contain it.
    int karma = game_global_vars != nullptr && num_game_global_vars > 155 ? game_global_vars[155] : 0;
    std::snprintf(text, sizeof(text), "%s%d", editor_msg(1000), karma);
    print(34, 362, text, line_color(info_line == 10));
    int titles[9];
    int count = karma_titles(titles);
    for (int i = 0; i < count; i++) {
        print(34, 363 + h + i * (h + 1), editor_msg(1001 + titles[i]), line_color(info_line == 11 + i));
    }
    // One more than the titles, for the karma total above them.
    karma_count = count + 1;
}

void draw_kills_folder(int h)
{
    int count = collect_kills();
    for (int r = 0; r < count; r++) {
        // Ten rows per column: r = 12 lands in the right column at 362 + 2 * (h + 1).
        int column = r < 10 ? 0 : 1;
        int y = 362 + (r % 10) * (h + 1);
        int color = line_color(info_line == 10 + r);
        char number[16];
        std::snprintf(number, sizeof(number), "%d", critter_kill_count(name_sort_list[r].value));
        print(column == 0 ? 34 : 191, y, name_sort_list[r].name != nullptr ? name_sort_list[r].name : "", color);
        print(column == 0 ? 136 : 293, y, number, color);
    }
}

// The leftmost column (below 150) of the picture holding a dark pixel, or -1.
int dark_column(const unsigned char* data, int width, int height)
{
    int limit = std::min(width, 150);
    // Columns form the outer loop, so the first hit is the leftmost dark pixel whatever its
    // height.
    for (int x = 0; x < limit; x++) {
        for (int y = 0; y < height; y++) {
            if (HighRGB(data[y * width + x]) <= 1) {
                return x;
            }
        }
    }
    return -1;
}

// Layout of an information card in one particular window, together with pointers to that window's
// memory of its last card. Sharing draw_card this way keeps the two windows from affecting each
// other's change sound.
struct CardPlace {
    int picture_x, picture_y;
    int title_x, title_y;
    int subtitle_x;
    int line_right;
    int text_y;
    int line_step;
    // Wrap widths for the text: narrow when the picture's dark part starts within its first 8
    // columns, extra to be added to the dark column otherwise, and wide when no dark pixel was
    // found.
    int narrow, extra, wide;
    int* old_fid;
    char* old_str;
    bool* first;
};

// Draws picture, title, optional subtitle, double rule and wrapped text, in that order. It returns
// -1 with nothing drawn if the picture cannot be locked, and -1 after the picture and heading are
// drawn if the text cannot be wrapped; neither case updates the remembered card. The title must
// not be null, since it is compared as a string.
int draw_card(unsigned char* buf, int pitch, int height, const CardPlace& place, int picture, const char* title,
              const char* subtitle, const char* text)
{
    CacheEntry* key = nullptr;
    int pw = 0;
    int ph = 0;
    unsigned char* data = art_lock(art_id(OBJ_TYPE_SKILLDEX, picture, 0, 0, 0), &key, &pw, &ph);
    if (data == nullptr) {
        return -1;
    }
    int w = std::min(pw, pitch - place.picture_x);
    int hh = std::min(ph, height - place.picture_y);
    if (w > 0 && hh > 0) {
        trans_buf_to_buf(data, w, hh, pw, buf + place.picture_y * pitch + place.picture_x, pitch);
    }
    // The scan has to happen before the unlock, while the picture data is still held.
    int c = ph > 0 ? dark_column(data, pw, ph) : -1;
    art_ptr_unlock(key);
    // Lets the text run up to 8 pixels short of the picture's dark part. In the main window, c =
    // 40 gives 168: text from 348 ends at 516 and the dark part begins at 484 + 40 = 524. With c =
    // 5 the width is 136, and with no dark column it is 278.
    int wrap = c == -1 ? place.wide : (c < 8 ? place.narrow : c + place.extra);

    int old = text_curr();
    text_font(102);
    int title_h = text_height();
    int title_w = text_width(title);
    editor_print(buf, pitch, height, place.title_x, place.title_y, title, editor_color(0));
    if (subtitle != nullptr) {
        text_font(101);
        // Lines up the bottom of the smaller subtitle 4 pixels above the bottom of the title,
        // using the heights of both fonts.
        int sub_y = place.title_y - 4 + title_h - text_height();
        editor_print(buf, pitch, height, place.subtitle_x + title_w, sub_y, subtitle, editor_color(0));
    }
    int line_y = place.title_y + title_h;
    draw_line(buf, pitch, place.title_x, line_y, place.line_right, line_y, editor_color(0));
    draw_line(buf, pitch, place.title_x, line_y + 1, place.line_right, line_y + 1, editor_color(0));

    text_font(101);
    short starts[WORD_WRAP_MAX];
    short count = 0;
    if (word_wrap(text, wrap, starts, &count) == -1) {
        text_font(old);
        return -1;
    }
    int h = text_height();
    // The entries are line boundaries, so count entries make count - 1 lines and the last one only
    // ends the text.
    for (int i = 0; i + 1 < count; i++) {
        char line[256];
        // A line longer than 255 characters is cut to fit the local buffer and its terminator.
        int len = std::min(starts[i + 1] - starts[i], static_cast<int>(sizeof(line)) - 1);
        std::memcpy(line, text + starts[i], len);
        line[len] = '\0';
        editor_print(buf, pitch, height, place.title_x, place.text_y + i * (h + place.line_step), line,
                     editor_color(0));
    }
    text_font(old);
    // Plays the sound only when picture or title differs from the last card in this window, and
    // not for the window's first card.
    if ((picture != *place.old_fid || std::strcmp(title, place.old_str) != 0) && *place.first) {
        gsound_play_sfx_file("isdxxxx1");
    }
    *place.old_fid = picture;
    std::snprintf(place.old_str, 48, "%s", title);
    *place.first = true;
    return 0;
}

// Turns a missing name or description from the rules into an empty text, so that formatting and
// wrapping get a valid string.
const char* safe(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

// The height check uses the current font, so callers choose the font first. Text too long for the
// row is cut at the right edge, while text that would cross the lower edge is not drawn at all.
void editor_print(unsigned char* buf, int pitch, int height, int x, int y, const char* text, int color)
{
    if (buf == nullptr || text == nullptr || x < 0 || y < 0 || x >= pitch || y + text_height() > height) {
        return;
    }
    text_to_buf(buf + y * pitch + x, text, pitch - x, pitch, color);
}

void editor_blit(int art, unsigned char* buf, int pitch, int height, int x, int y, bool transparent)
{
    // The writable copy carries lettering added at run time; the plain art is used when there is
    // no copy.
    unsigned char* src = grphcpy[art] != nullptr ? grphcpy[art] : grphbmp[art];
    if (src == nullptr || buf == nullptr || x < 0 || y < 0) {
        return;
    }
    int w = std::min(GInfo[art].width, pitch - x);
    int h = std::min(GInfo[art].height, height - y);
    if (w <= 0 || h <= 0) {
        return;
    }
    if (transparent) {
        trans_buf_to_buf(src, w, h, GInfo[art].width, buf + y * pitch + x, pitch);
    } else {
        buf_to_buf(src, w, h, GInfo[art].width, buf + y * pitch + x, pitch);
    }
}

// Flag 1 rolls from previous to value, and flag 2 takes the digits from the second half of the
// strip. A roll blocks for about 123 ms per changed digit and refreshes the window itself; without
// it, the caller must refresh.
void PrintBigNum(int x, int y, int flags, int value, int previous, int window)
{
    if (window == -1 || grphbmp[EDITOR_ART_DIGITS] == nullptr) {
        return;
    }
    unsigned char* buf = win_get_buf(window);
    int pitch = win_width(window);
    int height = win_height(window);
    if (buf == nullptr) {
        return;
    }
    int set = (flags & 2) != 0 ? GInfo[EDITOR_ART_DIGITS].width / 2 : 0;
    // There are only two places, so if either number lies outside 0 to 99, the display shows 99 at
    // once, without rolling.
    if (value > 99 || value < 0 || previous > 99 || previous < 0) {
        glyph(buf, pitch, height, x, y, set, 9);
        glyph(buf, pitch, height, x + kDigitWidth, y, set, 9);
        return;
    }
    int tens = value / 10;
    int ones = value % 10;
    if ((flags & 1) == 0) {
        glyph(buf, pitch, height, x, y, set, tens);
        glyph(buf, pitch, height, x + kDigitWidth, y, set, ones);
        return;
    }
    // Each place rolls only if its digit changes, ones first. Going from 7 to 8 rolls the ones
    // alone; going from 19 to 20 rolls both places, one after the other.
    if (ones != previous % 10) {
        glyph(buf, pitch, height, x + kDigitWidth, y, set, kBlankGlyph);
        roll_pause(window, x, y, true);
        glyph(buf, pitch, height, x + kDigitWidth, y, set, ones);
        roll_pause(window, x, y, false);
    }
    if (tens != previous / 10) {
        glyph(buf, pitch, height, x, y, set, kBlankGlyph);
        roll_pause(window, x, y, true);
        glyph(buf, pitch, height, x, y, set, tens);
        roll_pause(window, x, y, false);
    }
    // A value that rolled nothing still shows both places.
    glyph(buf, pitch, height, x, y, set, tens);
    glyph(buf, pitch, height, x + kDigitWidth, y, set, ones);
}

void PrintBigname()
{
    if (!open()) {
        return;
    }
    char name[PC_NAME_SIZE + 1];
    // Works on a local copy, so shortening the label leaves the character's own name alone.
    std::snprintf(name, sizeof(name), "%s", safe(critter_name(obj_dude)));
    int old = text_curr();
    text_font(103);
    // Measured in font 103, the one identity_label prints with; another font would make the limit
    // wrong.
    if (text_width(name) > 100) {
        int len = static_cast<int>(std::strlen(name));
        int cut = len;
        char prefix[PC_NAME_SIZE + 1];
        for (int i = 0; i < len; i++) {
            std::memcpy(prefix, name, i + 1);
            prefix[i + 1] = '\0';
            if (text_width(prefix) > 100) {
                // Keeps the character that passed the limit, so the name can end slightly wider
                // than 100 pixels.
                cut = i + 1;
                break;
            }
        }
        name[cut] = '\0';
        // Falls back to the last whole word. If "Red Dog Walker" is cut to "Red Dog Wal", the
        // label becomes "Red Dog " with its trailing space. A name without a space keeps the plain
        // cut.
        char* space = std::strrchr(name, ' ');
        if (space != nullptr) {
            space[1] = '\0';
        }
    }
    text_font(old);
    identity_label(EDITOR_ART_NAME_DOWN, EDITOR_ART_NAME_UP, name, 3, 9);
}

void PrintAgeBig()
{
    if (!open()) {
        return;
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%s %d", editor_msg(104), stat_level(obj_dude, STAT_AGE));
    // The three identity labels stand side by side from x = 9, each starting where the widths of
    // the ones before it end.
    identity_label(EDITOR_ART_AGE_DOWN, EDITOR_ART_AGE_UP, text, 1, 9 + GInfo[EDITOR_ART_NAME_DOWN].width);
}

void PrintGender()
{
    if (!open()) {
        return;
    }
    // Any level other than 1 is treated as 0, so only messages 107 and 108 can be chosen.
    int gender = stat_level(obj_dude, STAT_GENDER) == 1 ? 1 : 0;
    identity_label(EDITOR_ART_GENDER_DOWN, EDITOR_ART_GENDER_UP, editor_msg(107 + gender), 0,
                   9 + GInfo[EDITOR_ART_NAME_DOWN].width + GInfo[EDITOR_ART_AGE_DOWN].width);
}

// Draws primary statistic k from 0 to 6, or all seven without animation when k is 7. The value
// previous must lie within 0 to 99 even when nothing rolls, because PrintBigNum checks it.
void PrintBasicStat(int k, bool animate, int previous)
{
    if (!open()) {
        return;
    }
    if (k == 7) {
        for (int i = 0; i < 7; i++) {
            PrintBasicStat(i, false, 0);
        }
        return;
    }
    int old = text_curr();
    text_font(101);
    int effective = stat_level(obj_dude, k);
    // Creation mode shows base plus bonus, which may differ from the effective level; the word
    // beside the number always follows the effective level.
    int value = glblmode ? stat_get_base_and_bonus(obj_dude, k) : effective;
    // Rolling is limited to creation mode, and a value above 10 switches to the second digit set.
    int flags = (glblmode && animate ? 1 : 0) | (value > 10 ? 2 : 0);
    PrintBigNum(58, kStatYpos[k], flags, value, previous, edit_win);
    // Level 5 gives message 204, and level 11 or higher stays at 210. The description used in a
    // level-up is capped at 10 instead.
    const char* word = glblmode ? editor_msg(std::min(199 + effective, 210))
                                : safe(stat_level_description(std::min(effective, 10)));
    restore(103, kStatYpos[k] + 8, 40, text_height());
    print(103, kStatYpos[k] + 8, word, line_color(info_line == k));
    text_font(old);
}

void ListDrvdStats()
{
    if (!open()) {
        return;
    }
    int old = text_curr();
    text_font(101);
    int h = text_height();
    restore(194, 46, 118, 108);
    char text[80];
    int max_hp = stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS);
    // A character being created is shown at full health, whatever the current hit points are.
    int hp = glblmode ? max_hp : critter_get_hits(obj_dude);
    std::snprintf(text, sizeof(text), "%s %d/%d", editor_msg(300), hp, max_hp);
    print(194, 46, text, line_color(info_line == 43));
    int results = obj_dude->data.critter.combat.results;
    bool present[7] = {critter_get_poison(obj_dude) > 0, critter_get_rads(obj_dude) > 0, false, false, false,
                       false, false};
    for (int i = 0; i < 5; i++) {
        present[2 + i] = (results & kConditionFlags[i]) != 0;
    }
    for (int i = 1; i <= 7; i++) {
        bool selected = info_line == 43 + i;
        // All the conditions stay listed; an absent one is merely printed in a different pair of
        // colours, so its row can still be selected.
        int color = present[i - 1] ? (selected ? 32747 : 992) : (selected ? 15845 : 1313);
        print(194, 46 + i * (h + 3), editor_msg(311 + i), editor_color(color));
    }
    restore(194, 179, 116, 130);
    for (int r = 0; r < 10; r++) {
        int y = 179 + r * (h + 3);
        int color = line_color(info_line == 51 + r);
        print(194, y, editor_msg(kDerivedLabel[r]), color);
        std::snprintf(text, sizeof(text), kDerivedPercent[r] ? "%d%%" : "%d", stat_level(obj_dude, ndinfoxlt[r]));
        print(288, y, text, color);
    }
    text_font(old);
}

// Mode 0 rebuilds the slider buttons in a level-up, and mode 2 rolls the tag counter in creation
// mode. In other modes the buttons stay where they were, so a moved skill_cursor needs mode 0 for
// them to follow.
void ListSkills(int mode)
{
    // The working tags reach the rules first, so the values shown follow them.
    skill_set_tags(temp_tag_skill, 4);
    // Tested only after the tags are set, so the rules are updated even without a window.
    if (!open()) {
        return;
    }
    if (!glblmode && mode == 0) {
        delete_slider();
    }
    int old = text_curr();
    restore(370, 0, 270, 252);
    text_font(103);
    print(380, 5, editor_msg(117), editor_color(18979));
    if (glblmode) {
        print(422, 233, editor_msg(138), editor_color(18979));
        // Rolls from old_tags to tagskill_count, so the caller must have the earlier count in
        // old_tags by now.
        bool roll = mode == 2 && !first_skill_list;
        PrintBigNum(522, 228, roll ? 1 : 0, tagskill_count, old_tags, edit_win);
        first_skill_list = false;
    } else {
        print(400, 233, editor_msg(112), editor_color(18979));
        PrintBigNum(522, 228, 0, stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), 0, edit_win);
    }
    text_font(101);
    int h = text_height();
    for (int s = 0; s < SKILL_COUNT; s++) {
        int y = 27 + s * (h + 1);
        bool tagged = skill_is_tagged(s);
        bool selected = info_line == 61 + s;
        int color = selected ? (tagged ? 32767 : 32747) : (tagged ? 21140 : 992);
        print(380, y, safe(skill_name(s)), editor_color(color));
        char value[16];
        std::snprintf(value, sizeof(value), "%d%%", skill_level(obj_dude, s));
        print(573, y, value, editor_color(color));
    }
    if (!glblmode) {
        // Must be set before the slider picture and the buttons are placed, as both use it. With
        // skill_cursor = 3 and a text height of 10 it is 27 + 33 = 60, and the picture is drawn at
        // 49.
        slider_y = 27 + skill_cursor * (h + 1);
        editor_blit(EDITOR_ART_SLIDER, win_buf, 640, 480, 592, slider_y - 11, true);
        if (mode == 0) {
            register_slider();
        }
    }
    text_font(old);
}

void ListTraits()
{
    // The working traits reach the rules even when there is no window to draw in.
    trait_set(temp_trait[0], temp_trait[1]);
    if (!open()) {
        return;
    }
    int old = text_curr();
    restore(47, 353, 245, 100);
    text_font(101);
    int h = text_height();
    for (int column = 0; column < 2; column++) {
        // Kept as a fraction so that the step of h + 3.56 does not lose its remainder. With h = 10
        // the rows fall at 353, 366, 380 and 393, each cut to a whole pixel only for printing.
        double y = 353;
        for (int r = 0; r < 8; r++) {
            int t = column * 8 + r;
            bool chosen = temp_trait[0] == t || temp_trait[1] == t;
            bool selected = info_line == 82 + t;
            int color = selected ? (chosen ? 32767 : 32747) : (chosen ? 21140 : 992);
            print(column == 0 ? 47 : 199, static_cast<int>(y), safe(trait_name(t)), editor_color(color));
            y += h + 3.56;
        }
    }
    text_font(old);
}

void PrintLevelWin()
{
    if (!open()) {
        return;
    }
    int old = text_curr();
    text_font(101);
    int h = text_height();
    restore(32, 280, 124, 32);
    char text[80];
    char number[32];
    std::snprintf(text, sizeof(text), "%s %d", editor_msg(113), stat_pc_get(PC_STAT_LEVEL));
    print(32, 280, text, line_color(info_line == 7));
    std::snprintf(text, sizeof(text), "%s %s", editor_msg(114),
                  itostndn(stat_pc_get(PC_STAT_EXPERIENCE), number));
    print(32, 281 + h, text, line_color(info_line == 8));
    // A result of -1 means there is no next threshold to show, so dashes take the place of the
    // number.
    if (stat_pc_min_exp() == -1) {
        std::snprintf(text, sizeof(text), "%s %s", editor_msg(115), "------");
    } else {
        std::snprintf(text, sizeof(text), "%s %s", editor_msg(115), itostndn(stat_pc_min_exp(), number));
    }
    print(32, 282 + 2 * h, text, line_color(info_line == 9));
    text_font(old);
}

// Draws only during a level-up, since ListTraits uses this part of the screen in creation mode.
// The tab labels come from the strip copies, which editor_draw_all must have lettered beforehand.
void DrawFolder()
{
    if (!open() || glblmode) {
        return;
    }
    int old = text_curr();
    text_font(101);
    int h = text_height();
    restore(34, 360, 280, 120);
    static const int kStrip[3] = {EDITOR_ART_PERKS_TABS, EDITOR_ART_KARMA_TABS, EDITOR_ART_KILLS_TABS};
    if (folder >= 0 && folder <= 2) {
        editor_blit(kStrip[folder], win_buf, 640, 480, 11, 327, false);
    }
    switch (folder) {
    case 0:
        draw_perks_folder(h);
        break;
    case 1:
        draw_karma_folder(h);
        break;
    case 2:
        draw_kills_folder(h);
        break;
    default:
        debug_printf("\n ** Unknown folder type! **\n");
        break;
    }
    text_font(old);
}

// Turns info_line into a card by ranges, so the line numbers must agree with those the painters
// highlight. An out-of-range line returns before the wipe and leaves the previous card on screen.
void DrawInfoWin()
{
    if (!open() || info_line < 0 || info_line > EDITOR_LINE_LAST_CARD) {
        return;
    }
    restore(345, 267, 277, 170);
    int line = info_line;
    char title[128];
    char subtitle[128];
    if (line <= 6) {
        DrawCard(stat_picture(line), safe(stat_name(line)), nullptr, safe(stat_description(line)));
    } else if (line == 7) {
        if (glblmode) {
            DrawCard(7, editor_msg(120), nullptr, editor_msg(121));
        } else {
            DrawCard(7, safe(stat_pc_name(PC_STAT_LEVEL)), nullptr, safe(stat_pc_description(PC_STAT_LEVEL)));
        }
    } else if (line == 8 || line == 9) {
        // The card area has already been wiped, so in creation mode these two lines leave it
        // blank.
        if (glblmode) {
            return;
        }
        if (line == 8) {
            DrawCard(8, safe(stat_pc_name(PC_STAT_EXPERIENCE)), nullptr,
                     safe(stat_pc_description(PC_STAT_EXPERIENCE)));
        } else {
            DrawCard(9, editor_msg(122), nullptr, editor_msg(123));
        }
    } else if (line <= 42) {
        int n = line - 10;
        if (folder == 0) {
            int perks[7];
            // Limited to the seven perks that are drawn, so that rows and cards agree.
            int held = std::min(held_perks(perks, 7), 7);
            if (n < held) {
                DrawCard(72 + perks[n], safe(perk_name(perks[n])), nullptr, safe(perk_description(perks[n])));
            } else if ((line == 18 || line == 19) && temp_trait[line - 18] != -1) {
                int t = temp_trait[line - 18];
                DrawCard(trait_pic(t), safe(trait_name(t)), nullptr, safe(trait_description(t)));
            } else if (line >= 17 && line <= 20) {
                DrawCard(54, editor_msg(146), nullptr, editor_msg(147));
            } else {
                DrawCard(71, editor_msg(124), nullptr, editor_msg(127));
            }
        } else if (folder == 1) {
            int titles[9];
            int count = karma_titles(titles);
            if (n == 0) {
                DrawCard(48, editor_msg(1000), nullptr, editor_msg(1100));
            } else if (n >= 1 && n < karma_count && n - 1 < count) {
                int j = titles[n - 1];
                DrawCard(karma_pic_table[1 + j], editor_msg(1001 + j), nullptr, editor_msg(1101 + j));
            } else {
                DrawCard(47, editor_msg(125), nullptr, editor_msg(128));
            }
        } else {
            // Collected again because the row number means nothing without the current sorted
            // list.
            int count = collect_kills();
            if (n < count) {
                std::snprintf(title, sizeof(title), "%s %s", safe(name_sort_list[n].name), editor_msg(126));
                DrawCard(46, title, nullptr, safe(critter_kill_info(name_sort_list[n].value)));
            } else {
                DrawCard(46, editor_msg(126), nullptr, editor_msg(129));
            }
        }
    } else if (line == 43) {
        DrawCard(stat_picture(STAT_MAXIMUM_HIT_POINTS), editor_msg(300), nullptr,
                 safe(stat_description(STAT_MAXIMUM_HIT_POINTS)));
    } else if (line <= 50) {
        DrawCard(11 + line - 44, editor_msg(312 + line - 44), nullptr, editor_msg(400 + line - 44));
    } else if (line <= 60) {
        int r = line - 51;
        DrawCard(ndrvd[r], safe(stat_name(ndinfoxlt[r])), nullptr, safe(stat_description(ndinfoxlt[r])));
    } else if (line <= 78) {
        int s = line - 61;
        std::snprintf(subtitle, sizeof(subtitle), "%s %d%% %s", editor_msg(137), skill_base(s),
                      safe(skill_attribute(s)));
        DrawCard(skill_pic(s), safe(skill_name(s)), subtitle, safe(skill_description(s)));
    } else if (line == 79) {
        DrawCard(27, editor_msg(glblmode ? 144 : 130), nullptr, editor_msg(glblmode ? 145 : 131));
    } else if (line == 80) {
        DrawCard(27, editor_msg(150), nullptr, editor_msg(151));
    } else if (line == 81) {
        DrawCard(27, editor_msg(146), nullptr, editor_msg(147));
    } else {
        int t = line - 82;
        DrawCard(trait_pic(t), safe(trait_name(t)), nullptr, safe(trait_description(t)));
    }
}

void editor_draw_card()
{
    if (info_line <= EDITOR_LINE_LAST_CARD) {
        DrawInfoWin();
    }
}

int DrawCard(int picture, const char* title, const char* subtitle, const char* text)
{
    if (!open()) {
        return -1;
    }
    // The values follow the field order of CardPlace, so adding or moving a field means changing
    // this list and the one in DrawCard2.
    CardPlace place{484, 309, 348, 272, 356, 613, 315, 0, 136, 128, 278, &old_fid1, old_str1, &frstc_draw1};
    return draw_card(win_buf, 640, 480, place, picture, title, subtitle, text);
}

int DrawCard2(int picture, const char* title, const char* subtitle, const char* text)
{
    if (pwin_buf == nullptr) {
        return -1;
    }
    CardPlace place{413, 64, 280, 27, 288, 545, 70, 1, 133, 125, 275, &old_fid2, old_str2, &frstc_draw2};
    // The pop-up buffer is taken to be 573 by 230 pixels, and all clipping relies on that size.
    return draw_card(pwin_buf, 573, 230, place, picture, title, subtitle, text);
}

// Repaints every part that suits the current mode. It does not restore the whole background; each
// painter called here clears what it needs.
void editor_draw_all()
{
    if (!open()) {
        return;
    }
    int old = text_curr();
    text_font(103);
    int label = editor_color(18979);
    print(475, 454, editor_msg(100), label);
    print(571, 454, editor_msg(102), label);
    print(363, 454, editor_msg(glblmode ? 101 : 103), label);
    if (glblmode) {
        print(14, 286, editor_msg(116), label);
        print(52, 326, editor_msg(139), label);
        print(422, 233, editor_msg(138), label);
        PrintBigNum(126, 282, 0, character_points, 0, edit_win);
    } else {
        // Each strip carries the three labels, its own folder's lit.
        static const int kStrips[3] = {EDITOR_ART_PERKS_TABS, EDITOR_ART_KARMA_TABS, EDITOR_ART_KILLS_TABS};
        static const int kCentres[3] = {61, 159, 257};
        for (int f = 0; f < 3; f++) {
            int strip = kStrips[f];
            // A strip without a writable copy keeps its plain art, since the labels must not be
            // written into the original.
            if (grphcpy[strip] == nullptr) {
                continue;
            }
            for (int i = 0; i < 3; i++) {
                const char* text = editor_msg(109 + i);
                // Centres each label on its tab: a 40 pixel text on centre 61 starts at 41. The
                // labels go straight onto the copy, so a repeated call prints the same text in the
                // same place.
                editor_print(grphcpy[strip], GInfo[strip].width, GInfo[strip].height,
                             kCentres[i] - text_width(text) / 2, 5, text, editor_color(i == f ? 18979 : 14723));
            }
        }
        PrintLevelWin();
    }
    text_font(old);
    PrintBasicStat(7, false, 0);
    ListDrvdStats();
    ListSkills(0);
    editor_draw_card();
    PrintBigname();
    PrintAgeBig();
    PrintGender();
    // Traits and folders share the lower left of the screen, so exactly one of them is drawn.
    if (glblmode) {
        ListTraits();
    } else {
        DrawFolder();
    }
}

} // namespace drovane
