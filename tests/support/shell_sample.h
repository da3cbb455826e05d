// The files the game shell reads beyond the world: the interface art list with plain frames for the main
// menu, the character selection and the pictures of the death and help screens, "misc.msg",
// "script.msg", the global variable file, the three ready-made characters and the start map. Used by the
// shell's tests and (with drawn pictures in place of the plain frames) by the sample data set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/sample_world.h"

namespace drovane::test {

// The name of interface art i in the world's interface art list.
std::string interface_art_name(int index);
// The member path of interface art i ("art/intrface/ifcNNN.frm").
std::string interface_art_path(int index);

// Plain colours the frames are drawn in; the menu buttons' up and down images differ in colour.
constexpr uint8_t SHELL_MENU_COLOR = 30;
constexpr uint8_t SHELL_BUTTON_UP_COLOR = 40;
constexpr uint8_t SHELL_BUTTON_DOWN_COLOR = 41;
constexpr uint8_t SHELL_SELECT_COLOR = 50;
constexpr uint8_t SHELL_FACE_COLOR = 70;

// The main menu's texts: the labels of its five buttons (messages 9 to 13) and the line under them.
extern const char* const SHELL_MENU_LABELS[5];
constexpr const char* SHELL_MENU_LINE = "Sample data set";
constexpr const char* SHELL_QUIT_QUESTION = "Are you sure you want to quit?";

// The message boxes and file pickers: "DBOX.MSG" labels and the sizes of their art.
constexpr const char* SHELL_DBOX_LABELS[4] = {"DONE", "YES", "NO", "CANCEL"};
constexpr int SHELL_SMALL_BOX_WIDTH = 260;
constexpr int SHELL_SMALL_BOX_HEIGHT = 125;
constexpr int SHELL_LARGE_BOX_WIDTH = 300;
constexpr int SHELL_LARGE_BOX_HEIGHT = 150;
constexpr int SHELL_PLATE_WIDTH = 100;
constexpr int SHELL_PLATE_HEIGHT = 24;
constexpr int SHELL_PICKER_WIDTH = 260;
constexpr int SHELL_LIST_PICKER_HEIGHT = 215;
constexpr int SHELL_SAVE_PICKER_HEIGHT = 240;
constexpr int SHELL_ARROW_WIDTH = 16;
constexpr int SHELL_ARROW_HEIGHT = 20;
// "DBOX.MSG" (messages 100 to 103).
std::string shell_dbox_messages();

// The options menu, the preferences screen and the pause window: "options.msg" and the sizes of their art.
constexpr int SHELL_OPTIONS_BUTTON_WIDTH = 150;
constexpr int SHELL_OPTIONS_BUTTON_HEIGHT = 30;
constexpr int SHELL_OPTIONS_WIDTH = 176;
constexpr int SHELL_OPTIONS_HEIGHT = 192;
constexpr int SHELL_PAUSE_WIDTH = 170;
constexpr int SHELL_PAUSE_HEIGHT = 80;
constexpr int SHELL_KNOB_SIZE = 46;      // 46 x 47, four frames
constexpr int SHELL_SWITCH_WIDTH = 22;   // 22 x 25, two frames
constexpr int SHELL_SLIDER_WIDTH = 21;   // 21 x 12
constexpr int SHELL_CHECK_SIZE = 16;
std::string shell_options_messages();
// A frame file of several frames of one size, frame i of colour colors[i].
std::vector<uint8_t> shell_frames(int width, int height, const std::vector<uint8_t>& colors);

// "credits.txt" and "quotes.txt" with every line style, and the explosion the credits play on "boom" (art 39,
// four frames of 40 x 40).
std::string shell_credits_text();
std::string shell_quotes_text();
// A subtitle file of the closing slides' narration: one line "N:text" for each text, numbered from 1.
std::string shell_narration_subtitles(const std::vector<std::string>& texts);
constexpr int SHELL_EXPLOSION_SIZE = 40;
constexpr uint8_t SHELL_EXPLOSION_COLOR = 80;

// The demo the main menu plays: "selfrun/demo1.sdf" naming "demo1.vcr" (the view scrolled right and then
// down over the start map) and "S13ENT.MAP".
std::vector<uint8_t> shell_demo_description();
std::vector<uint8_t> shell_demo_recording();

// A frame of one colour.
std::vector<uint8_t> shell_solid_frame(int width, int height, uint8_t color);

// "misc.msg" with the messages the shell reads.
std::string shell_misc_messages();
// "data/shelm13.gam": a comment, the section line and `count` variables, variable i holding i % 7 but for the
// world map's story variables 17, 18, 55 and 147 and the karma and its titles (155 to 158, 189 to 194), which
// hold 0, and the water countdown 101, which holds 2.
std::string shell_global_vars_text(int count = 620);
// The ready-made characters "premade/<row>.gcd" with their biographies.
struct PremadeSpec {
    const char* row;
    const char* name;
    std::vector<int> primaries;
    // The selection screen draws each line as it stands, one below the other, in a column 220 pixels wide.
    std::vector<const char*> story;
};
extern const PremadeSpec SHELL_PREMADES[3];
// A ready-made character's biography ("premade/<row>.bio"): its story, a line of the file for each line.
std::string shell_biography_text(const PremadeSpec& premade);

// "menuquit.vcr" at the archive's root: an input recording that presses Escape in the main menu, for
// runs of the whole program (DROVANE_REPLAY names it) that must end by themselves.
constexpr const char* SHELL_MENU_QUIT_RECORDING = "menuquit.vcr";
std::vector<uint8_t> shell_menu_quit_recording();

// Every shell file, with plain frames; the sample data set replaces the pictures with drawn ones.
std::vector<WorldFile> shell_sample_files();

} // namespace drovane::test
