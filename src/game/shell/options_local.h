// What the options menu, the preferences screen and the pause window share.
#pragma once

namespace drovane {

struct PreferenceRow {
    short positions;
    short direction;  // knobs: 0 while clicks step up, 1 while they step down
    short knobX;
    short knobY;
    short minX;  // the labels' extent, found when the row is drawn: the row's click area
    short maxX;
    short labelIds[4];
    int value;
    char name[32];
    double minValue;
    double maxValue;
    int* valuePtr;  // null for the rows of doubles
};

extern PreferenceRow btndat[];

// Row numbers of the rows that hold doubles, and of the first slider.
constexpr int PREF_ROW_TEXT_DELAY = 12;
constexpr int PREF_ROW_BRIGHTNESS = 17;
constexpr int PREF_ROW_MOUSE = 18;
constexpr int PREF_FIRST_SLIDER = 11;
constexpr int PREF_FIRST_SWITCH = 5;

// Every preference at its default.
void options_set_defaults();
// The brightness step of the keys: up or down from the configured value, kept in range and saved at once.
void options_gamma_step(bool up);
// Redraws one row of the preferences screen (applying a slider at once).
void UpdateThing(int row);
// The preferences screen over the options menu.
void do_preferences();

} // namespace drovane
