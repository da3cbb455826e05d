// The options menu, the preferences screen, the pause window and the brightness keys.
#pragma once

namespace drovane {

struct DB_FILE;

// The player's preferences. Written by the options module (start-up, the preferences screen, a loaded game);
// other modules read them.
struct PreferenceValues {
    int game_difficulty;
    int combat_difficulty;
    int violence_level;
    int target_highlight;
    int running_burning_guy;
    int combat_messages;
    int combat_taunts;
    int language_filter;
    int running;
    int subtitles;
    int item_highlight;
    int combat_speed;
    double text_delay;
    int master_volume;
    int music_volume;
    int sndfx_volume;
    int speech_volume;
    double gamma_value;
    double mouse_sens;
    int player_speedup;
};
extern PreferenceValues preferences;

constexpr int PREFERENCE_ROW_COUNT = 19;
constexpr double GAMMA_MIN = 1.0;
constexpr double GAMMA_MAX = 1.17999267578125;
// One sixteenth of the brightness range.
constexpr double GAMMA_STEP = 0.011249542236328125;
// The bytes of the preferences' section in a saved game.
constexpr int OPTIONS_SAVE_SIZE = 80;

// Starts the options module: the defaults, then the configuration's values, applied, and the grey table of the
// pause window. 0.
int init_options_menu();
// The options menu over the game: 1 when a game was saved or loaded from it, else 0 (also when it cannot open).
int do_options();
// Keeps every preference in its range (a value that is not a number takes its default) and applies them to the
// modules that use them.
void JustUpdate();
// Writes every preference into the configuration data; with save_file also into the configuration file.
void SavePrefs(bool save_file);
// The pause window over a greyed view (of the world map with world_map): 0, or -1 when it cannot open.
int PauseWindow(bool world_map);
// One brightness step up or down, written to the configuration file at once.
void IncGamma();
void DecGamma();
// The preferences' section of a saved game: 0 or -1. A failed load leaves the defaults in force.
int save_options(DB_FILE* stream);
int load_options(DB_FILE* stream);

} // namespace drovane
