// The character editor's file options: saving and loading character files, erasing the character, and the
// printed character sheet with its number grouping.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/perk.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/screens/editor.h"
#include "game/screens/editor_local.h"
#include "game/scripts/scripts.h"
#include "game/shell/dbox.h"
#include "game/shell/game_main.h"
#include "game/sound/gsound.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "plib/db/db.h"
#include "plib/db/db_access.h"
#include "plib/vxw/button.h"
#include "plib/vxw/input.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Runs the character editor's options window, where a character is saved, loaded, printed as a
// text sheet or erased. OptionWindow turns buttons and keys into calls of save_character,
// load_character, print_sheet and erase_character, and the results of the first three decide
// whether it closes. The two writing actions go through the same order: list the files, ask for a
// name, check it, ask before replacing, then write. The actions work on the player in obj_dude and
// on the editor's working copies temp_tag_skill and temp_trait, which have to be stored before a
// save and read again after a load or an erase.
char* itostndn(int value, char* out)
{
    // A negative value gives an empty text. Groups after the first are padded with zeros to three
    // digits, so 1005 becomes "1,005" and 1234567 becomes "1,234,567". Billions get no comma of
    // their own: 2147483647 becomes "2147,483,647", which with its terminator takes 13 bytes of
    // out.
    if (value < 0) {
        out[0] = '\0';
    } else if (value >= 1000000) {
        std::sprintf(out, "%d,%03d,%03d", value / 1000000, value / 1000 % 1000, value % 1000);
    } else if (value >= 1000) {
        std::sprintf(out, "%d,%03d", value / 1000, value % 1000);
    } else {
        std::sprintf(out, "%d", value);
    }
    return out;
}

// Appends n spaces in place, so the caller's buffer must hold the old length plus n plus the
// terminator. The first space overwrites the old terminator, which is why a new one is written at
// the end: "ab" with n = 3 ends at index 5. A zero or negative n leaves the text as it was.
char* AddSpaces(char* text, int n)
{
    size_t len = std::strlen(text);
    for (int i = 0; i < n; i++) {
        text[len + i] = ' ';
    }
    text[len + (n > 0 ? n : 0)] = '\0';
    return text;
}

namespace {

constexpr int kPickerX = 168;
constexpr int kPickerY = 80;
constexpr int kBoxX = 169;
constexpr int kBoxY = 126;
// The button count ties three series together in OptionWindow: labels are messages 600 to 604,
// input codes are 500 to 504, and the face array holds two pictures per button.
constexpr int kButtons = 5;

// Callers pass 15-bit colours; they become palette entries here, so a palette index must not be
// passed in.
int box(const char* title, const char** lines, int count, int title_color, int line_color, int flags)
{
    return editor_box(title, lines, count, kBoxX, kBoxY, editor_color(title_color), editor_color(line_color), flags);
}

void refuse_sound()
{
    gsound_play_sfx_file("iisxxxx1");
}

// The file name as the boxes show it: upper case.
std::string upper(const std::string& name)
{
    std::string out = name;
    for (char& c : out) {
        // toupper is undefined for negative values other than EOF, so the character goes through
        // unsigned char first; names with bytes above 127 depend on this.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// The names matching the pattern; -1 (after the refusal box) when no list can be made.
int list_files(const char* pattern, char*** list)
{
    *list = nullptr;
    int count = db_get_file_list(pattern, list, nullptr, 0);
    if (count == -1) {
        refuse_sound();
        box(editor_msg(615), nullptr, 0, 32328, 32328, 0);
    }
    return count;
}

// A typed or picked name becomes a path only when it is a plain name, so it stays in the patch directory.
bool make_path(const char* name, const char* extension, std::string* path)
{
    // On a refused name the path is left untouched, and both callers then return to the options
    // window without writing.
    if (!dbox_plain_name(name, false)) {
        return false;
    }
    *path = std::string(name) + extension;
    return true;
}

// Asks before writing over an existing file; true to go on.
bool may_replace(const std::string& path, bool exists)
{
    if (!exists) {
        return true;
    }
    std::string title = upper(path) + " " + editor_msg(609);
    const char* line = editor_msg(610);
    // Any answer but 1 counts as a refusal, so closing the box some other way keeps the existing
    // file.
    return box(title.c_str(), &line, 1, 32328, 32328, DIALOG_BOX_YES_NO) == 1;
}

// Tests for a file by opening it for reading and closing it again; print_sheet uses the answer to
// decide whether to ask before replacing.
bool readable(const std::string& path)
{
    DB_FILE* stream = db_fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        return false;
    }
    db_fclose(stream);
    return true;
}

// Asks for a sheet's name and writes it; 1 when the options window closes, 0 to stay. Level-up mode shows
// nothing on success.
int print_sheet()
{
    char** list = nullptr;
    int count = list_files("*.TXT", &list);
    if (count == -1) {
        return 0;
    }
    char name[DBOX_NAME_SIZE + 1];
    std::snprintf(name, sizeof(name), "%s", editor_msg(616));
    int picked = save_file_dialog(editor_msg(602), list, name, count, kPickerX, kPickerY, 0);
    // The list is needed by the picker alone, so it is freed before the result is looked at; that
    // way none of the early returns below has to free it.
    db_free_file_list(&list, nullptr);
    std::string path;
    if (picked != 0 || !make_path(name, ".TXT", &path)) {
        return 0;
    }
    if (!may_replace(path, readable(path))) {
        return 0;
    }
    // The options window closes after the write whether it succeeded or not, since the return
    // below is 1 in both cases; save_character differs and stays open after a failure.
    if (Save_as_ASCII(path.c_str()) == 0) {
        if (glblmode) {
            std::string title = upper(path) + editor_msg(607);
            box(title.c_str(), nullptr, 0, 992, 992, 0);
        }
    } else {
        refuse_sound();
        std::string title = std::string(editor_msg(611)) + upper(path) + "!";
        box(title.c_str(), nullptr, 0, 32328, glblmode ? 992 : 32328, 1);
    }
    return 1;
}

// 1 when the options window closes, 0 to stay.
int save_character()
{
    char** list = nullptr;
    int count = list_files("*.GCD", &list);
    if (count == -1) {
        return 0;
    }
    char name[DBOX_NAME_SIZE + 1];
    std::snprintf(name, sizeof(name), "%s", editor_msg(617));
    int picked = save_file_dialog(editor_msg(600), list, name, count, kPickerX, kPickerY, 0);
    db_free_file_list(&list, nullptr);
    std::string path;
    if (picked != 0 || !make_path(name, ".GCD", &path)) {
        return 0;
    }
    if (!may_replace(path, db_access(path.c_str()) != 0)) {
        return 0;
    }
    // The editor keeps tag and trait choices in working copies while the character is built. They
    // are stored in the player here because pc_save_data is given nothing but the path, and
    // without this step the file would miss the current choices.
    skill_set_tags(temp_tag_skill, 4);
    trait_set(temp_trait[0], temp_trait[1]);
    if (pc_save_data(path.c_str()) == 0) {
        std::string title = upper(path) + editor_msg(607);
        box(title.c_str(), nullptr, 0, 992, 992, 1);
        return 1;
    }
    refuse_sound();
    std::string title = upper(path) + editor_msg(611) + "!";
    box(title.c_str(), nullptr, 0, 32328, 32328, 1);
    return 0;
}

// 1 when the options window closes, 0 to stay, -1 when the picker fails.
int load_character()
{
    char** list = nullptr;
    int count = list_files("*.GCD", &list);
    if (count == -1) {
        return 0;
    }
    char name[DBOX_NAME_SIZE + 1] = "";
    int picked = file_dialog(editor_msg(601), list, name, count, kPickerX, kPickerY, 0);
    db_free_file_list(&list, nullptr);
    // A failed picker is kept apart from a cancelled one: -1 makes OptionWindow close and return
    // -1, while any other nonzero result just returns to the window.
    if (picked == -1) {
        return -1;
    }
    if (picked != 0) {
        return 0;
    }
    // The file is read and checked whole before the player is reset, so a refused one leaves the character
    // being built as it was.
    CharacterFileData file;
    // The picked name is used as it stands, with no extension added, unlike the names typed for
    // saving. Both a name that is not plain and a file that cannot be read end in the same refusal
    // box, before anything has changed.
    if (!dbox_plain_name(name, true) || pc_read_data(name, &file) == -1) {
        refuse_sound();
        std::string title = std::string(editor_msg(612)) + name + "!";
        box(title.c_str(), nullptr, 0, 32328, 32328, 0);
        return 0;
    }
    // The order matters from here on. The reset clears the old character before the file's data
    // goes in, the bonuses and perks are cleared after that, and the derived statistics are then
    // computed again so that they rest on the cleared values.
    ResetPlayer();
    pc_take_data(file);
    stat_recalc_derived(obj_dude);
    stat_pc_set_defaults();
    for (int stat = 0; stat < SAVEABLE_STAT_COUNT; stat++) {
        stat_set_bonus(obj_dude, stat, 0);
    }
    perk_reset();
    stat_recalc_derived(obj_dude);
    // The working copies still describe the previous character at this point; reading them from
    // the player keeps the tag and trait panels, and a later save, in step with the loaded one.
    editor_read_tags();
    editor_read_traits();
    stat_recalc_derived(obj_dude);
    // Hit points are adjusted after the last recalculation, so that they are set against the new
    // character's statistics.
    critter_adjust_hits(obj_dude, 1000);
    ResetScreen();
    return 1;
}

// Resets the player once the question is answered with yes, then reads the tags and traits again,
// because the working copies would otherwise bring the erased choices back at the next save. It
// returns nothing, and the options window stays open afterwards.
void erase_character()
{
    const char* lines[2] = {editor_msg(605), editor_msg(606)};
    if (box("", lines, 2, 992, 992, DIALOG_BOX_YES_NO) != 1) {
        return;
    }
    ResetPlayer();
    editor_read_tags();
    editor_read_traits();
    stat_recalc_derived(obj_dude);
    ResetScreen();
}

// A skill's or kill type's name, a space, then dots to 16 characters.
std::string dotted(const char* name)
{
    std::string out = std::string(name != nullptr ? name : "") + " ";
    // A name of 16 characters or more gets its space but no dots and is not cut, so its column
    // shifts right; "Small Guns" takes 11 with the space and gets five dots.
    while (out.size() < 16) {
        out += '.';
    }
    return out;
}

// The attribute lets the compiler check the arguments against the format text, but it cannot do so
// for strings fetched at run time, which is why messages are passed as %s arguments and not as the
// format.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* fmt, ...)
{
    // Text beyond 511 characters is cut, since vsnprintf keeps one byte for the terminator. This
    // limits one formatted piece, not the whole sheet.
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    return buffer;
}

// Centres a line on an 80-column page, set two columns to the left: a 20-character line gets (80 -
// 20) / 2 - 2 = 28 spaces. Lines of 75 characters or more get none and start at the margin.
void centred(std::string& sheet, const std::string& line)
{
    int spaces = (80 - static_cast<int>(line.size())) / 2 - 2;
    if (spaces > 0) {
        sheet.append(static_cast<size_t>(spaces), ' ');
    }
    sheet += line + "\n";
}

std::string grouped(int value)
{
    char text[32];
    return itostndn(value, text);
}

// Fills on the right up to the width; a longer text is left whole, so a long name pushes the
// following column along instead of being cut.
void pad(std::string& text, size_t width)
{
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
}

} // namespace

// Builds the whole sheet in memory and opens the file at the end, so the target is not touched
// while the text is being gathered. Returns 0 once the file is committed and -1 when opening,
// writing or committing fails.
int Save_as_ASCII(const char* path)
{
    std::string sheet = "\n\n";
    centred(sheet, editor_msg(620));
    centred(sheet, editor_msg(621));
    int month = 0;
    int day = 0;
    int year = 0;
    game_time_date(&month, &day, &year);
    // The month names follow message 499, so month 1 takes message 500. The hour is a single
    // number padded to four digits, as in 0830 for 830.
    centred(sheet, format("%.2d %s %d  %.4d %s", day, editor_msg(499 + month), year, game_time_hour(),
                          editor_msg(622)));
    sheet += "\n";

    std::string line = format("%s %s", editor_msg(642), critter_name(obj_dude));
    pad(line, 27);
    line += format("%s %d", editor_msg(643), stat_level(obj_dude, STAT_AGE));
    line += format("%s %s", editor_msg(644), editor_msg(stat_level(obj_dude, STAT_GENDER) == 1 ? 646 : 645));
    sheet += line + "\n";
    std::string experience = grouped(stat_pc_get(PC_STAT_EXPERIENCE));
    line = format("%s %.2d %s %s ", editor_msg(647), stat_pc_get(PC_STAT_LEVEL), editor_msg(648), experience.c_str());
    // The experience text and its filling take 12 columns together, so "1,234" gets 7 spaces more.
    // The max keeps a longer text from giving a negative count, which would turn into a huge
    // size_t.
    line.append(static_cast<size_t>(std::max(0, 12 - static_cast<int>(experience.size()))), ' ');
    line += format("%s %s", editor_msg(649), grouped(stat_pc_min_exp()).c_str());
    sheet += line + "\n\n";

    sheet += std::string(editor_msg(623)) + "\n";
    auto st = [](int stat) { return stat_level(obj_dude, stat); };
    sheet += format("%s %.2d %s %.3d/%.3d %s %.2d\n", editor_msg(624), st(0), editor_msg(625),
                    critter_get_hits(obj_dude), st(STAT_MAXIMUM_HIT_POINTS), editor_msg(626), st(0));
    sheet += format("%s %.2d %s %.3d %s %.2d\n", editor_msg(627), st(1), editor_msg(628), st(9), editor_msg(629),
                    st(14));
    sheet += format("%s %.2d %s %.2d %s %.3d%%\n", editor_msg(630), st(2), editor_msg(631), st(8), editor_msg(632),
                    st(15));
    sheet += format("%s %.2d %s %.2d %s %.3d lbs.\n", editor_msg(633), st(3), editor_msg(634), st(11),
                    editor_msg(635), st(12));
    sheet += format("%s %.2d %s %.3d%%\n", editor_msg(636), st(4), editor_msg(637), st(24));
    sheet += format("%s %.2d %s %.3d%%\n", editor_msg(638), st(5), editor_msg(639), st(31));
    sheet += format("%s %.2d %s %.3d%%\n", editor_msg(640), st(6), editor_msg(641), st(32));
    sheet += "\n\n";

    if (temp_trait[0] != -1) {
        sheet += std::string(editor_msg(650)) + "\n";
        for (int slot = 0; slot < 2; slot++) {
            if (temp_trait[slot] != -1) {
                sheet += format("  %s\n", trait_name(temp_trait[slot]));
            }
        }
    }
    // A first pass looks for any perk taken, so that the heading is left out when there is none;
    // ranks above 1 are then shown in brackets.
    bool any_perk = false;
    for (int perk = 0; perk < PERK_COUNT; perk++) {
        any_perk = any_perk || perk_level(perk) > 0;
    }
    if (any_perk) {
        sheet += std::string(editor_msg(651)) + "\n";
        for (int perk = 0; perk < PERK_COUNT; perk++) {
            int rank = perk_level(perk);
            if (rank > 1) {
                sheet += format("  %s (%d)\n", perk_name(perk), rank);
            } else if (rank == 1) {
                sheet += format("  %s\n", perk_name(perk));
            }
        }
    }
    sheet += std::string("\n") + editor_msg(652) + "\n\n" + editor_msg(653) + "\n";

    // Skills and kills share the rows but advance separately: kill skips kinds with no count and
    // moves on after one is printed. The right column therefore has no gaps, and once the kinds
    // run out the remaining rows show the skill alone.
    int kill = 0;
    for (int skill = 0; skill < SKILL_COUNT; skill++) {
        while (kill < KILL_TYPE_COUNT && critter_kill_count(kill) <= 0) {
            kill++;
        }
        std::string name = dotted(skill_name(skill));
        if (kill < KILL_TYPE_COUNT) {
            sheet += format("  %s %.3d%%        %s %.3d\n", name.c_str(), skill_level(obj_dude, skill),
                            dotted(critter_kill_name(kill)).c_str(), critter_kill_count(kill));
            kill++;
        } else {
            sheet += format("  %s %.3d%%\n", name.c_str(), skill_level(obj_dude, skill));
        }
    }
    sheet += std::string("\n\n") + editor_msg(654) + "\n";

    Inventory& inventory = obj_dude->inventory;
    for (int i = 0; i < inventory.length; i++) {
        std::string item = format("  %sx %s", grouped(inventory.items[i].quantity).c_str(),
                                  object_name(inventory.items[i].item));
        pad(item, 25);
        sheet += item;
        // Three items go on a row, and the last item ends its row even when it is not full: five
        // items break after indices 2 and 4. An empty inventory adds no line.
        if (i % 3 == 2 || i == inventory.length - 1) {
            sheet += "\n";
        }
    }
    sheet += format("\n%s %d lbs.\n\n\n", editor_msg(655), item_total_weight(obj_dude));

    DB_FILE* stream = db_fopen_save(path, "wt");
    if (stream == nullptr) {
        return -1;
    }
    // The element size is 1, so the result counts bytes and a short write shows as a difference.
    // In that case the stream is closed without being committed.
    if (db_fwrite(sheet.data(), 1, sheet.size(), stream) != sheet.size()) {
        db_fclose(stream);
        return -1;
    }
    return db_fcommit(stream) == 0 ? 0 : -1;
}

int OptionWindow()
{
    // Level-up mode offers no saving, loading or erasing, so the sheet is asked for directly and
    // no window opens.
    if (!glblmode) {
        print_sheet();
        return 0;
    }
    const EditorArtInfo& back = GInfo[EDITOR_ART_OPTIONS_BACK];
    const EditorArtInfo& face = GInfo[EDITOR_ART_OPTIONS_DOWN];
    // Both states of a button are copied with the size of the pressed picture, so pictures of
    // different sizes would be read past their end or drawn skewed; the window is refused instead.
    if (grphbmp[EDITOR_ART_OPTIONS_BACK] == nullptr || face.width != GInfo[EDITOR_ART_OPTIONS_UP].width
        || face.height != GInfo[EDITOR_ART_OPTIONS_UP].height) {
        return -1;
    }
    bool full = screenGetWidth() == 640 && screenGetHeight() == 480;
    int win = win_add(full ? 238 : (screenGetWidth() - back.width) / 2,
                      full ? 90 : (screenGetHeight() - back.height) / 2, back.width, back.height,
                      WIN_COLOR_BACKGROUND, WIN_MODAL | WIN_DONT_RAISE);
    if (win == -1) {
        return -1;
    }
    unsigned char* buf = win_get_buf(win);
    editor_blit(EDITOR_ART_OPTIONS_BACK, buf, back.width, back.height, 0, 0, false);
    size_t size = static_cast<size_t>(face.width) * face.height;
    // Labels are drawn into private copies, since the shared art serves all five buttons. The
    // buttons receive pointers into these strings, so the array has to outlive the window, which
    // is deleted before the function returns.
    std::string faces[kButtons * 2];
    int old = text_curr();
    text_font(103);
    for (int i = 0; i < kButtons; i++) {
        faces[i * 2].assign(reinterpret_cast<char*>(grphbmp[EDITOR_ART_OPTIONS_UP]), size);
        faces[i * 2 + 1].assign(reinterpret_cast<char*>(grphbmp[EDITOR_ART_OPTIONS_DOWN]), size);
        const char* label = editor_msg(600 + i);
        int x = face.width / 2 - text_width(label) / 2;
        for (int state = 0; state < 2; state++) {
            editor_print(reinterpret_cast<unsigned char*>(faces[i * 2 + state].data()), face.width, face.height,
                         std::max(0, x), 7, label, editor_color(state == 0 ? 18979 : 14723));
        }
        int b = win_register_button(win, 13, 17 + i * (face.height + 3), face.width, face.height, -1, -1, -1,
                                    500 + i, reinterpret_cast<unsigned char*>(faces[i * 2].data()),
                                    reinterpret_cast<unsigned char*>(faces[i * 2 + 1].data()), nullptr,
                                    BUTTON_TRANSPARENT);
        if (b != -1) {
            win_register_button_sound_func(b, gsound_lrg_butt_press, nullptr);
        }
    }
    text_font(old);
    win_draw(win);

    int result = 0;
    bool open = true;
    while (open) {
        sharedFpsLimiter.mark();
        int code = get_input();
        // Only capital letters are folded to lower case, so button codes from 500 up pass through
        // unchanged and a shortcut works with or without shift.
        int key = code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
        if (code == 504 || code == 27 || game_user_wants_to_quit != 0) {
            open = false;
        } else if (code == 13 || key == 'd') {
            gsound_play_sfx_file("ib1p1xx1");
            open = false;
        } else if (code == 500 || key == 's') {
            open = save_character() == 0;
        } else if (code == 501 || key == 'l') {
            int loaded = load_character();
            // A failed picker closes the window as a finished load does, because both are nonzero,
            // but it also makes the result -1.
            if (loaded == -1) {
                result = -1;
            }
            open = loaded == 0;
        } else if (code == 502 || key == 'p') {
            open = print_sheet() == 0;
        } else if (code == 503 || key == 'e') {
            erase_character();
        }
        win_draw(win);
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    win_delete(win);
    // Drops keys and clicks left in the queue so that they do not act on the editor once the
    // window is gone.
    flush_all_input();
    return result;
}

} // namespace drovane
