// The interface art of the game screen, drawn in code: the interface bar with its buttons, digits and lights,
// the pointer shapes, the world cursor's art and action icons, the indicator and end-turn art, and the
// called-shot window; with "intrface.msg". Colours are palette indices of the test palette (never a cycling colour).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace drovane::test {

constexpr int INTERFACE_ART_COUNT = 336;
// Colours of the bar.
constexpr uint8_t BAR_PANEL_COLOR = 15;
constexpr uint8_t BAR_MONITOR_COLOR = 43;
constexpr uint8_t BAR_DIGIT_COLORS[3] = {36, 205, 217};
constexpr uint8_t BAR_DIGIT_BACKGROUND = 5;
constexpr uint8_t BAR_GREEN_LIGHT = 67;
constexpr uint8_t BAR_RED_LIGHT = 217;
constexpr uint8_t CURSOR_COLOR = 36;
// The called-shot window's picture (art 118) and its panel colour.
constexpr int CALLED_SHOT_WIDTH = 424;
constexpr int CALLED_SHOT_HEIGHT = 309;
constexpr uint8_t CALLED_SHOT_PANEL_COLOR = 17;
constexpr uint8_t CALLED_SHOT_BORDER_COLOR = 8;
// Size of the action icons (normal and highlighted) and of the built hover images.
constexpr int ACTION_ICON_SIZE = 24;

// The names of the interface art list, index by index; the first entries keep the names given.
std::vector<std::string> interface_art_list(const std::vector<std::string>& first);
// Frame files of the interface art, each as (list name, bytes), for the names of interface_art_list.
std::vector<std::pair<std::string, std::vector<uint8_t>>> interface_art_files(
    const std::vector<std::string>& names);
// The lit segments of a digit cell of the number art (art 82), for checking drawn counters: true where
// digit d (0 to 9) has ink at (x, y) of its 9 x 17 cell.
bool interface_digit_ink(int digit, int x, int y);
// A counter of the bar as drawn with this art (sign and three digits, '?' for a cell that is no digit) and its
// colour set (0, 120 or 240; -1 when the sign cell shows none); bar is the 640 x 100 window buffer.
std::string interface_counter_text(const unsigned char* bar, int row, int* color_set);
// Draws the called-shot window's eight label boxes (to-hit figure and location name) onto a picture whose top left
// corner sits at window (left, top). The names reach into the critter picture's well, so each critter picture
// finishes the boxes the window's picture starts.
void called_shot_label_boxes(uint8_t* pixels, int width, int height, int left, int top);
// "intrface.msg": the indicator box texts 100 to 102.
std::string interface_message_text();

} // namespace drovane::test
