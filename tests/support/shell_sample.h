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

// A frame of one colour.
std::vector<uint8_t> shell_solid_frame(int width, int height, uint8_t color);

// "misc.msg" with the messages the shell reads.
std::string shell_misc_messages();
// "data/shelm13.gam": a comment, the section line and `count` variables, variable i holding i % 7.
std::string shell_global_vars_text(int count = 620);
// The ready-made characters "premade/<row>.gcd" with their biographies.
struct PremadeSpec {
    const char* row;
    const char* name;
    std::vector<int> primaries;
};
extern const PremadeSpec SHELL_PREMADES[3];
// A ready-made character's biography ("premade/<row>.bio"): a few lines of story naming the character.
std::string shell_biography_text(const std::string& name);

// "menuquit.vcr" at the archive's root: an input recording that presses Escape in the main menu, for
// runs of the whole program (DROVANE_REPLAY names it) that must end by themselves.
constexpr const char* SHELL_MENU_QUIT_RECORDING = "menuquit.vcr";
std::vector<uint8_t> shell_menu_quit_recording();

// Every shell file, with plain frames; the sample data set replaces the pictures with drawn ones.
std::vector<WorldFile> shell_sample_files();

} // namespace drovane::test
