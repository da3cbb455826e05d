// State and routines the character editor's files share: the mode, the working tags and traits, the
// entry snapshot, the locked art, and the rules, painters, perk dialog and file options that act on them.
#pragma once

#include <cstdint>

#include "game/base/message.h"
#include "game/rules/critter.h"

namespace drovane {

struct CacheEntry;

// Input codes of the editor's buttons and areas.
constexpr int EDITOR_DONE = 500;
constexpr int EDITOR_OPTIONS = 501;
constexpr int EDITOR_CANCEL = 502;
constexpr int EDITOR_STAT_PLUS = 503;
constexpr int EDITOR_STAT_MINUS = 510;
constexpr int EDITOR_NAME = 517;
constexpr int EDITOR_STAT_RELEASE = 518;
constexpr int EDITOR_AGE = 519;
constexpr int EDITOR_GENDER = 520;
constexpr int EDITOR_SKILL_PLUS = 521;
constexpr int EDITOR_SKILL_PLUS_RELEASE = 522;
constexpr int EDITOR_SKILL_MINUS = 523;
constexpr int EDITOR_SKILL_MINUS_RELEASE = 524;
constexpr int EDITOR_AREA_STATS = 525;
constexpr int EDITOR_AREA_LEVEL = 526;
constexpr int EDITOR_AREA_FOLDER = 527;
constexpr int EDITOR_AREA_UPPER_DERIVED = 528;
constexpr int EDITOR_AREA_LOWER_DERIVED = 529;
constexpr int EDITOR_AREA_SKILL_HEADING = 530;
constexpr int EDITOR_AREA_SKILLS = 531;
constexpr int EDITOR_AREA_SKILL_COUNTER = 532;
constexpr int EDITOR_AREA_TRAIT_HEADING = 533;
constexpr int EDITOR_AREA_TRAITS = 534;
constexpr int EDITOR_FOLDER_TABS = 535;
constexpr int EDITOR_TAG_SKILL = 536;
constexpr int EDITOR_TRAIT = 555;

// The entry numbers whose card is shown (info_line).
constexpr int EDITOR_LINE_NONE = 98;
constexpr int EDITOR_LINE_LAST_CARD = 97;

// Interface art of the editor, indices into grph_id.
constexpr int EDITOR_ART_COUNT = 50;
enum EditorArt {
    EDITOR_ART_DIGITS = 0,
    EDITOR_ART_AGE_MASK = 1,
    EDITOR_ART_AGE_UP = 2,
    EDITOR_ART_SCROLL_DOWN = 3,
    EDITOR_ART_SCROLL_DOWN_PRESSED = 4,
    EDITOR_ART_NAME_MASK = 5,
    EDITOR_ART_NAME_DOWN = 6,
    EDITOR_ART_NAME_UP = 7,
    EDITOR_ART_FOLDER_MASK = 8,
    EDITOR_ART_GENDER_MASK = 9,
    EDITOR_ART_GENDER_UP = 10,
    EDITOR_ART_GENDER_DOWN = 11,
    EDITOR_ART_SLIDER = 12,
    EDITOR_ART_MINUS_UP = 13,
    EDITOR_ART_MINUS_DOWN = 14,
    EDITOR_ART_PLUS_UP = 15,
    EDITOR_ART_PLUS_DOWN = 16,
    EDITOR_ART_SCROLL_UP = 21,
    EDITOR_ART_SCROLL_UP_PRESSED = 22,
    EDITOR_ART_RED_UP = 23,
    EDITOR_ART_RED_DOWN = 24,
    EDITOR_ART_AGE_DOWN = 25,
    EDITOR_ART_AGE_DECOR = 26,
    EDITOR_ART_BOX = 29,
    EDITOR_ART_BOX_BUTTON = 30,
    EDITOR_ART_FEMALE_UP = 31,
    EDITOR_ART_FEMALE_DOWN = 32,
    EDITOR_ART_MALE_UP = 33,
    EDITOR_ART_MALE_DOWN = 34,
    EDITOR_ART_NAME_FIELD = 35,
    EDITOR_ART_AGE_MINUS_UP = 36,
    EDITOR_ART_AGE_MINUS_DOWN = 37,
    EDITOR_ART_AGE_PLUS_UP = 38,
    EDITOR_ART_AGE_PLUS_DOWN = 39,
    EDITOR_ART_OPTIONS_BACK = 41,
    EDITOR_ART_OPTIONS_UP = 42,
    EDITOR_ART_OPTIONS_DOWN = 43,
    EDITOR_ART_KARMA_TABS = 44,
    EDITOR_ART_KILLS_TABS = 45,
    EDITOR_ART_PERKS_TABS = 46,
    EDITOR_ART_MARK_UP = 48,
    EDITOR_ART_MARK_DOWN = 49,
};

extern const int grph_id[EDITOR_ART_COUNT];

struct EditorArtInfo {
    int width;
    int height;
};

// Module state: the visit's mode and the selections.
extern bool glblmode;
extern int last_level;
extern bool free_perk;
extern int info_line;
extern int folder;
extern int skill_cursor;
extern int slider_y;
extern int temp_tag_skill[4];
extern int tagskill_count;
extern int old_tags;
extern int temp_trait[3];
extern int trait_count;
extern int edit_win;
extern unsigned char* win_buf;
extern MessageList editor_message_file;
extern uint32_t frame_time;
extern int repFtime;
extern int mouse_xpos;
extern int mouse_ypos;

// The entry snapshot that a cancel returns the player to.
extern CritterProtoData dude_data;
extern int hp_back;
extern char name_save[PC_NAME_SIZE + 1];
extern int last_level_back;
extern int perk_back[64];
extern bool free_perk_back;
extern int upsent_points_back;
extern int tag_skill_back[4];
extern int trait_back[3];
extern int skillsav[SKILL_COUNT];
extern int character_points_back;

// The locked art of the visit; grphcpy holds private copies of the faces text is drawn on.
extern unsigned char* bckgnd;
extern unsigned char* grphbmp[EDITOR_ART_COUNT];
extern unsigned char* grphcpy[EDITOR_ART_COUNT];
extern EditorArtInfo GInfo[EDITOR_ART_COUNT];

// The painters' memory.
extern int old_fid1;
extern int old_fid2;
extern bool frstc_draw1;
extern bool frstc_draw2;
extern char old_str1[48];
extern char old_str2[48];
extern bool first_skill_list;
extern int karma_count;
extern int kills_count;

struct NameSortEntry {
    int value;
    const char* name;
};
extern NameSortEntry name_sort_list[64];
// Sorts the first count rows by name.
void name_sort_rows(int count);

// Text in the current font at (x, y) of a buffer, clipped to it; nothing when the line does not fit.
void editor_print(unsigned char* buf, int pitch, int height, int x, int y, const char* text, int color);
// Copies art i (the private copy when there is one) to (x, y) of a buffer, clipped; transparent skips 0.
void editor_blit(int art, unsigned char* buf, int pitch, int height, int x, int y, bool transparent);

// The text of the number in "editor.msg"; an empty text when missing.
const char* editor_msg(int num);
// The palette entry of a 15-bit colour.
int editor_color(int rgb15);
// Shows a refusal or notice box (through the test hook when one is set); the box's result.
int editor_box(const char* title, const char** lines, int count, int x, int y, int title_color, int line_color,
               int flags);

// Snapshot and reset (editor.cc).
void editor_take_snapshot();
void RestorePlayer();
void ResetScreen();
// Reads the stored tags and traits into the working copies and counts the free slots.
void editor_read_tags();
void editor_read_traits();
void editor_count_tags();
void editor_count_traits();

// The rules behind the controls (editor_rules.cc).
// One attempt on primary statistic k; true when it changed.
bool editor_stat_step(int k, bool plus);
// Runs the held plus or minus of a primary statistic from its press code.
void editor_stat_hold(int code);
void editor_toggle_tag(int skill);
void editor_toggle_trait(int trait);
// Grants the skill points and perks of the levels gained since last_level; last_level is not changed.
void editor_grant_levels(int level);
// One skill point on the selected skill; true when it changed.
bool editor_skill_step(bool plus);
void editor_skill_hold(int code);
void editor_name_window();
void editor_age_window();
void editor_gender_window();
// Paces one pass of a held button: n counts frames up to past the threshold; true when this pass acts.
bool editor_hold_pass(double threshold, int* n);
// Waits out the rest of a held pass (frame_time was set by editor_hold_pass).
void editor_hold_wait(double threshold, int n, bool inclusive);

// The painters (editor_draw.cc); each does nothing while no editor window is open.
void PrintBigNum(int x, int y, int flags, int value, int previous, int window);
void PrintBigname();
void PrintAgeBig();
void PrintGender();
void PrintBasicStat(int k, bool animate, int previous);
void ListDrvdStats();
void ListSkills(int mode);
void ListTraits();
void PrintLevelWin();
void DrawFolder();
void DrawInfoWin();
int DrawCard(int picture, const char* title, const char* subtitle, const char* text);
int DrawCard2(int picture, const char* title, const char* subtitle, const char* text);
// Draws the fixed texts and the first state of every panel.
void editor_draw_all();
// The card when info_line selects one.
void editor_draw_card();

// The perk dialog (editor_perks.cc): 1 chosen, 0 nothing chosen, -1 not opened. pwin_buf is the open
// dialog's buffer (573 x 230), null while it is closed.
extern unsigned char* pwin_buf;
int perks_dialog();
// The dialog's list: first shown row, selected row within the shown rows, the row of the last single click
// (-2 for none), and the tag step's entry count or the trait exchange's phase.
extern int crow;
extern int cline;
extern int oldsline;
extern int optrt_count;

// The options window and the printed sheet (editor_file.cc).
int OptionWindow();
int Save_as_ASCII(const char* path);
char* itostndn(int value, char* out);
char* AddSpaces(char* text, int n);

} // namespace drovane
