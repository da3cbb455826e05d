// Widgets of the managed windows: text regions, text input regions (a clickable text region posting an input
// code), update regions (a value reprinted every frame) and one status bar drawn from two images.
#pragma once

namespace drovane {

using TextInputDeleteFunc = void (*)(char* text, void* data);
using UpdateRegionFunc = void (*)(void* data);

// Update region types: input in the low byte, output in the next.
constexpr int UPDATE_INPUT_INT = 0x01;
constexpr int UPDATE_INPUT_FLOAT = 0x02;
constexpr int UPDATE_INPUT_SCALED = 0x04;
constexpr int UPDATE_INPUT_TEXT = 0x08;
constexpr int UPDATE_INPUT_NONE = 0x10;
constexpr int UPDATE_OUTPUT_INT = 0x0100;
constexpr int UPDATE_OUTPUT_FLOAT = 0x0200;
constexpr int UPDATE_OUTPUT_PERCENT = 0x0400;
constexpr int UPDATE_OUTPUT_CALLBACK = 0x0800;

constexpr int UPDATE_REGION_SLOTS = 32;
// Input code a click on text input region id puts into the input queue: this plus id.
constexpr int TEXT_INPUT_REGION_CODE_BASE = 1024;

// Text regions: identifiers from 1; operations on an invalid or free identifier give 0 and do nothing.
int win_add_text_region(int win, int x, int y, int width, int font, int justification, int flags, int background);
int win_print_text_region(int id, const char* text);
int win_print_substr_region(int id, const char* text, int length);
int win_update_text_region(int id);
int win_delete_text_region(int id);
int win_text_region_style(int id, int font, int justification, int flags, int background);
int win_center_str(int win, const char* text, int y, int flags);

// Text input regions. The text is not copied: the caller keeps it alive while the region exists.
int win_add_text_input_region(int textRegionId, char* text, int value1, int value2);
// Calls the delete callback, frees the text region, removes the button and frees the slot.
int win_delete_text_input_region(int id);
int win_delete_all_text_input_regions(int win);
int win_set_text_input_delete_func(int id, TextInputDeleteFunc func, void* data);
void textInputRegionDispatch(int button, int code);
void windowSelectTextInputRegion(int id);

// Update regions: a slot 0-31, or -1 when all are used.
int win_register_update(int win, int x, int y, UpdateRegionFunc updateFunc, UpdateRegionFunc drawFunc, void* data,
    int type, int flags);
int win_delete_update_region(int slot);
int win_delete_all_update_regions(int win);
// Reprints every update region; 1.
int update_widgets();
void win_do_updateregions();
int widgetDoInput();
int draw_widgets();

// Deletes every widget of the window (its input regions, text regions and update regions).
void win_delete_widgets(int win);
int initWidgets();
int widgetsClose();

// Forwarders on the current managed window.
int windowAddTextRegion(int x, int y, int width, int font, int justification, int flags, int background);
int windowPrintTextRegion(int id, const char* text);
int windowUpdateTextRegion(int id);
int windowDeleteTextRegion(int id);
int windowTextRegionStyle(int id, int font, int justification, int flags, int background);
int windowAddTextInputRegion(int textRegionId, char* text, int value1, int value2);
// id -1 deletes every input region of the current managed window (0 when none is current).
int windowDeleteTextInputRegion(int id);
int windowSetTextInputDeleteFunc(int id, TextInputDeleteFunc func, void* data);

// The status bar (the number arguments are not read).
void real_win_add_status_bar(int win, int number, const char* fillName, const char* backgroundName, int x, int y);
void real_win_set_status_bar(int number, int value, int end);
void real_win_update_status_bar(float startFraction, float endFraction);
int real_win_increment_status_bar(float fraction);
void real_win_get_status_info(int number, int* filled, int* start, int* end);
void real_win_modify_status_info(int number, int filled, int start, int end);
bool statusBarIsActive();

} // namespace drovane
