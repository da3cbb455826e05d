// The game's main configuration.
#include "game/shell/gconfig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// Builds game_config in layers, each written over the one before: built-in defaults, then the
// file, then the command line, and last a check that replaces path values leading outside the
// game's tree. What the command line set is kept in overrides with the value it displaced, so that
// a save can put the old values back for the length of the write. gconfig_save and gconfig_exit do
// nothing until gconfig_init has succeeded, and gconfig_exit makes a new gconfig_init possible.
// fatal_error stands apart and uses none of this state.
constexpr size_t kFileNameSize = 260;

// Set only at the end of a successful gconfig_init and cleared by gconfig_exit; it stops a second
// init from building over a live configuration.
bool initialised;
// Keeps its text after gconfig_exit; the next gconfig_init chooses it again.
char file_name[kFileNameSize];

// A setting the command line made: what it set and what it replaced (absent when there was no key).
struct Override {
    std::string section;
    std::string key;
    std::string value;
    // False when the command line added a key that neither the defaults nor the file had;
    // write_file then deletes the key instead of restoring previous.
    bool had_previous;
    std::string previous;
};

// write_file keeps pointers to the elements, so the vector must not change while it runs.
std::vector<Override> overrides;

struct IntDefault {
    const char* key;
    int value;
};

struct StringDefault {
    const char* key;
    const char* value;
};

struct DoubleDefault {
    const char* key;
    double value;
};

// Runs before the file is loaded, so a key missing from the file keeps the value given here. The
// "mapper" section is filled only when the mapper runs.
void set_defaults(bool mapper)
{
    config_set_string(&game_config, "system", "executable", mapper ? "mapper" : "game");
    static const StringDefault system_strings[] = {
        {"master_dat", "master.dat"},
        {"master_patches", "data"},
        {"critter_dat", "critter.dat"},
        {"critter_patches", "data"},
        {"language", "english"},
    };
    for (const StringDefault& d : system_strings) {
        config_set_string(&game_config, "system", d.key, d.value);
    }
    static const IntDefault system_ints[] = {
        {"scroll_lock", 0}, {"interrupt_walk", 1}, {"art_cache_size", 8}, {"color_cycling", 1},
        {"hashing", 1},     {"splash", 0},         {"free_space", 20480},
    };
    for (const IntDefault& d : system_ints) {
        config_set_value(&game_config, "system", d.key, d.value);
    }

    static const IntDefault preference_ints[] = {
        {"game_difficulty", 1}, {"combat_difficulty", 1}, {"violence_level", 3}, {"target_highlight", 2},
        {"item_highlight", 1},  {"running_burning_guy", 1}, {"combat_messages", 1}, {"combat_taunts", 1},
        {"language_filter", 0}, {"running", 0},           {"subtitles", 0},       {"combat_speed", 0},
        {"player_speed", 0},
    };
    for (const IntDefault& d : preference_ints) {
        config_set_value(&game_config, "preferences", d.key, d.value);
    }
    static const DoubleDefault preference_doubles[] = {
        {"text_base_delay", 3.5},
        {"text_line_delay", 1.399994},
        {"brightness", 1.0},
        {"mouse_sensitivity", 1.0},
    };
    for (const DoubleDefault& d : preference_doubles) {
        config_set_double(&game_config, "preferences", d.key, d.value);
    }

    static const IntDefault sound_ints[] = {
        {"initialize", 1},         {"device", -1},           {"port", -1},
        {"irq", -1},               {"dma", -1},              {"sounds", 1},
        {"music", 1},              {"speech", 1},            {"master_volume", 22281},
        {"music_volume", 22281},   {"sndfx_volume", 22281},  {"speech_volume", 22281},
        {"cache_size", 448},
    };
    for (const IntDefault& d : sound_ints) {
        config_set_value(&game_config, "sound", d.key, d.value);
    }
    config_set_string(&game_config, "sound", "music_path1", "sound\\music\\");
    config_set_string(&game_config, "sound", "music_path2", "sound\\music\\");

    config_set_string(&game_config, "debug", "mode", "environment");
    static const char* const debug_keys[] = {
        "show_tile_num", "show_script_messages", "show_load_info", "output_map_data_info",
    };
    for (const char* key : debug_keys) {
        config_set_value(&game_config, "debug", key, 0);
    }

    if (mapper) {
        static const char* const mapper_keys[] = {
            "override_librarian", "use_art_not_protos",    "rebuild_protos",    "fix_map_objects",
            "fix_map_inventory",  "ignore_rebuild_errors", "show_pid_numbers", "save_text_maps",
            "run_mapper_as_game",
        };
        for (const char* key : mapper_keys) {
            config_set_value(&game_config, "mapper", key, 0);
        }
        config_set_value(&game_config, "mapper", "default_f8_as_game", 1);
    }
}

// Beside the program when its path names a directory (either separator), else the current directory.
void choose_file_name(int argc, char** argv)
{
    const char* program = argc > 0 && argv != nullptr ? argv[0] : nullptr;
    const char* slash = program != nullptr ? std::strrchr(program, '/') : nullptr;
    const char* backslash = program != nullptr ? std::strrchr(program, '\\') : nullptr;
    // A path can hold both separators, and the later one ends the directory: in a/b\game the
    // backslash wins.
    const char* sep = slash > backslash ? slash : backslash;
    if (sep != nullptr) {
        int dir_length = static_cast<int>(sep - program);
        // The separator found is reused. For /opt/game/run the directory length is 9 and the
        // result is /opt/game/drovane.cfg.
        int n = std::snprintf(file_name, sizeof(file_name), "%.*s%c%s", dir_length, program, *sep,
                              GAME_CONFIG_FILE_NAME);
        // snprintf returns the length it wanted, so 260 or more means the path was cut. A cut path
        // would name another file, hence the fall back to the bare name.
        if (n > 0 && static_cast<size_t>(n) < sizeof(file_name)) {
            return;
        }
    }
    std::snprintf(file_name, sizeof(file_name), "%s", GAME_CONFIG_FILE_NAME);
}

// Copies the text out, so the result outlives later changes to the config. On false, out is left
// as it was.
bool get_text(Config* config, const char* section, const char* key, std::string* out)
{
    char* value = nullptr;
    if (!config_get_string(config, section, key, &value) || value == nullptr) {
        return false;
    }
    *out = value;
    return true;
}

// Applies the command line and remembers what each setting replaced.
void apply_command_line(int argc, char** argv)
{
    overrides.clear();
    Config line{};
    if (!config_init(&line)) {
        return;
    }
    // Parsing into a separate config first gives a list of just the command line's settings, which
    // can then be compared with game_config one by one.
    config_cmd_line_parse(&line, argc, argv);
    // The parse skips what it does not understand; the player hears of it, since a mistyped setting would
    // otherwise pass unnoticed.
    for (int i = 1; i < argc && argv != nullptr; i++) {
        if (argv[i] != nullptr && !config_cmd_line_is_setting(argv[i])) {
            std::fprintf(stderr, "drovane: ignoring the argument \"%s\": a setting is given as [section]key=value\n",
                         argv[i]);
        }
    }
    for (int s = 0; s < line.count; s++) {
        const char* section = line.entries[s].key;
        auto* keys = static_cast<assoc_array*>(line.entries[s].value);
        for (int k = 0; keys != nullptr && k < keys->count; k++) {
            Override o;
            o.section = section;
            o.key = keys->entries[k].key;
            if (!get_text(&line, section, o.key.c_str(), &o.value)) {
                continue;
            }
            // Must be read before the set below replaces it. With language=german given over a
            // stored english, value is german and previous is english.
            o.had_previous = get_text(&game_config, section, o.key.c_str(), &o.previous);
            // Only a setting that was really applied is remembered.
            if (config_set_string(&game_config, section, o.key.c_str(), o.value.c_str())) {
                overrides.push_back(o);
            }
        }
    }
    // The overrides hold copies of the strings, so the temporary config can go.
    config_exit(&line);
}

// Directories that reads, writes and deletions go under must stay inside the game's own tree,
// whoever wrote the value (file or command line).
void confine_paths()
{
    struct PathKey {
        const char* section;
        const char* key;
        const char* fallback;
        // The value must be one directory name: separators, a colon and ".." are refused as well.
        bool single_name;
    };
    static const PathKey keys[] = {
        {"system", "master_patches", "data", false},
        {"system", "critter_patches", "data", false},
        {"system", "language", "english", true},
        {"sound", "music_path1", "sound\\music\\", false},
        {"sound", "music_path2", "sound\\music\\", false},
    };
    for (const PathKey& p : keys) {
        std::string value;
        if (!get_text(&game_config, p.section, p.key, &value)) {
            continue;
        }
        bool safe = value.empty() || db_name_is_safe(value.c_str());
        if (safe && p.single_name) {
            safe = value.find_first_of("/\\:") == std::string::npos && value != "..";
        }
        if (!safe) {
            debug_printf("\ngconfig: [%s]%s names a place outside the game, using \"%s\"\n", p.section, p.key,
                         p.fallback);
            config_set_string(&game_config, p.section, p.key, p.fallback);
        }
    }
}

// A missing section or key is no error. The section stays even when its last key goes.
void delete_key(const char* section, const char* key)
{
    int index = assoc_search(&game_config, section);
    if (index == -1) {
        return;
    }
    auto* keys = static_cast<assoc_array*>(game_config.entries[index].value);
    int k = assoc_search(keys, key);
    if (k == -1) {
        return;
    }
    // The entry holds a pointer to the string, so the string is freed first; after assoc_delete
    // nothing would point to it.
    char** value = static_cast<char**>(keys->entries[k].value);
    if (value != nullptr) {
        mem_free(*value);
    }
    assoc_delete(keys, key);
}

bool write_file()
{
    // Command-line values still in force go out as what they replaced, then come back.
    std::vector<const Override*> swapped;
    for (const Override& o : overrides) {
        std::string current;
        // A value changed since start-up no longer equals the override and is written as it
        // stands. With german given on the command line over english, the file gets english; if
        // the game has since set french, it gets french.
        if (!get_text(&game_config, o.section.c_str(), o.key.c_str(), &current) || current != o.value) {
            continue;
        }
        if (o.had_previous) {
            config_set_string(&game_config, o.section.c_str(), o.key.c_str(), o.previous.c_str());
        } else {
            delete_key(o.section.c_str(), o.key.c_str());
        }
        swapped.push_back(&o);
    }
    bool ok = config_save(&game_config, file_name, false);
    // Only the swapped keys come back, whether or not the save worked. Reapplying all overrides
    // would undo changes made since start-up.
    for (const Override* o : swapped) {
        config_set_string(&game_config, o->section.c_str(), o->key.c_str(), o->value.c_str());
    }
    return ok;
}

} // namespace

bool gconfig_init(bool mapper, int argc, char** argv)
{
    if (initialised) {
        return false;
    }
    if (!config_init(&game_config)) {
        return false;
    }
    set_defaults(mapper);
    choose_file_name(argc, argv);
    // The result is not looked at: without a file to load, start-up goes on with the defaults.
    config_load(&game_config, file_name, false);
    apply_command_line(argc, argv);
    // Has to follow both the file and the command line, since either may have set a path.
    confine_paths();
    initialised = true;
    return true;
}

bool gconfig_save()
{
    if (!initialised) {
        return false;
    }
    return write_file();
}

bool gconfig_exit(bool save)
{
    if (!initialised) {
        return false;
    }
    bool result = true;
    if (save) {
        // Must come before config_exit and the clearing of overrides, which release what it reads.
        // A failed write does not stop the release.
        result = write_file();
    }
    config_exit(&game_config);
    overrides.clear();
    initialised = false;
    return result;
}

const char* gconfig_file_name()
{
    return file_name;
}

// format may use two strings and then an integer, in that order; arguments it leaves out are
// ignored. Text past 259 characters is cut.
void fatal_error(const char* format, const char* a, const char* b, int number)
{
    char message[260];
    std::snprintf(message, sizeof(message), format != nullptr ? format : "", a, b, number);
    debug_printf("\n");
    // Printed through %s because a or b may have brought percent signs into the message.
    debug_printf("%s", message);
    win_exit();
    std::printf("\n\n\n\n\n   %s\n\n\n\n\n", message);
    VXWSystemError(message);
    platform_exit(1);
}

} // namespace drovane
