// Configuration files. The target reads the input itself: lines as a 256-byte line read gives them (at most 255
// bytes through a line feed; the rest of a longer line is dropped, not read as lines of its own), each cut at its
// first NUL and its first ';', then "[section]" headers and "key=value" pairs trimmed of white space at both ends,
// kept in case-blind name order with a later key replacing an earlier one. Every section, key and value the loader
// made must be those, found again under other letter case, and the current section must carry over from one load
// to the next. The same bytes as NUL-separated "[section]key=value" arguments are applied on both sides and
// compared again. The saved file must be exactly the text of those sections, and loading it back must give what
// the target's own reading of that text gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "config_text.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

using namespace drovane::fuzz;

namespace {

[[noreturn]] void fail(const char* stage, const char* what)
{
    std::fprintf(stderr, "config_load_fuzz: %s: %s\n", stage, what);
    std::abort();
}

struct Setting {
    std::string key;
    std::string value;
};

struct Section {
    std::string name;
    std::vector<Setting> settings;
};

using Sections = std::vector<Section>;

// The loader's section carries over between loads, as the engine's does; it starts where the engine's starts.
std::string current_section = "unknown";

unsigned char fold(unsigned char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<unsigned char>(ch - 'A' + 'a') : ch;
}

int compare_names(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        int d = fold(static_cast<unsigned char>(a[i])) - fold(static_cast<unsigned char>(b[i]));
        if (d != 0) {
            return d;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string other_case(const std::string& text)
{
    std::string out = text;
    for (char& ch : out) {
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        } else if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return out;
}

// Index of the name, or of where it would go (with found false).
template <typename T, typename Name>
size_t place_of(const std::vector<T>& list, const std::string& name, Name name_of, bool* found)
{
    size_t i = 0;
    while (i < list.size() && compare_names(name_of(list[i]), name) < 0) {
        i++;
    }
    *found = i < list.size() && compare_names(name_of(list[i]), name) == 0;
    return i;
}

// A section keeps the spelling it was made with; a key set again takes the new spelling.
void set(Sections& sections, const std::string& section, const std::string& key, const std::string& value)
{
    bool found;
    size_t s = place_of(sections, section, [](const Section& x) -> const std::string& { return x.name; }, &found);
    if (!found) {
        sections.insert(sections.begin() + static_cast<std::ptrdiff_t>(s), Section{section, {}});
    }
    std::vector<Setting>& settings = sections[s].settings;
    size_t k = place_of(settings, key, [](const Setting& x) -> const std::string& { return x.key; }, &found);
    if (found) {
        settings[k] = Setting{key, value};
    } else {
        settings.insert(settings.begin() + static_cast<std::ptrdiff_t>(k), Setting{key, value});
    }
}

void read_line(Sections& sections, std::string line)
{
    line = config_line_content(line);
    size_t open = line.find('[');
    if (open != std::string::npos) {
        size_t close = line.find(']', open + 1);
        if (close != std::string::npos) {
            current_section = config_trimmed(line.substr(open + 1, close - open - 1));
            return;
        }
    }
    size_t equals = line.find('=');
    if (equals != std::string::npos) {
        set(sections, current_section, config_trimmed(line.substr(0, equals)), config_trimmed(line.substr(equals + 1)));
    }
}

void read_text(Sections& sections, const std::string& text)
{
    bool tail = false; // the bytes read next continue a line that filled the buffer
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        size_t length = end == std::string::npos ? text.size() - at : end + 1 - at;
        bool whole = length <= 255 && end != std::string::npos;
        if (length > 255) {
            length = 255;
        }
        if (!tail) {
            read_line(sections, text.substr(at, length));
        }
        tail = !whole;
        at += length;
    }
}

// The parts of a "[section]key=value" argument, or false when it is not one the parse applies.
bool read_argument(const std::string& arg, std::string* section, std::string* key, std::string* value)
{
    size_t open = arg.find('[');
    size_t close = open == std::string::npos ? open : arg.find(']', open + 1);
    size_t equals = close == std::string::npos ? close : arg.find('=', close + 1);
    if (equals == std::string::npos) {
        return false;
    }
    *section = arg.substr(open + 1, close - open - 1);
    *key = config_trimmed(arg.substr(close + 1, equals - close - 1));
    *value = config_trimmed(arg.substr(equals + 1));
    return section->size() < 256 && key->size() <= 259 && value->size() <= 259;
}

std::string saved_text(const Sections& sections)
{
    std::string text;
    for (const Section& section : sections) {
        text += "[" + section.name + "]\n";
        for (const Setting& setting : section.settings) {
            text += setting.key + "=" + setting.value + "\n";
        }
        text += "\n";
    }
    return text;
}

void compare(Config* config, const Sections& want, const char* stage)
{
    if (config->count != static_cast<int>(want.size())) {
        fail(stage, "section count");
    }
    for (size_t s = 0; s < want.size(); s++) {
        if (want[s].name != config->entries[s].key) {
            fail(stage, "section name");
        }
        auto* keys = static_cast<assoc_array*>(config->entries[s].value);
        if (keys->count != static_cast<int>(want[s].settings.size())) {
            fail(stage, "key count");
        }
        for (size_t k = 0; k < want[s].settings.size(); k++) {
            const Setting& setting = want[s].settings[k];
            if (setting.key != keys->entries[k].key) {
                fail(stage, "key");
            }
            if (setting.value != *static_cast<char**>(keys->entries[k].value)) {
                fail(stage, "value");
            }
            char* text = nullptr;
            if (!config_get_string(config, other_case(want[s].name).c_str(), other_case(setting.key).c_str(), &text)
                || setting.value != text) {
                fail(stage, "value under other letter case");
            }
        }
    }
    if (current_section != config_current_section()) {
        fail(stage, "current section");
    }
}

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string in = test::fuzz_dir().join("in.cfg");
    FILE* f = std::fopen(in.c_str(), "wb");
    if (f == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    Config config;
    if (!config_init(&config)) {
        return 0;
    }
    Sections want;
    config_load(&config, in.c_str(), false);
    read_text(want, text);
    compare(&config, want, "load");

    // The same bytes as NUL-separated arguments.
    std::vector<std::string> args;
    size_t start = 0;
    while (start <= text.size() && args.size() < 64) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& a : args) {
        std::string section, key, value;
        bool setting = read_argument(a, &section, &key, &value);
        if (config_cmd_line_is_setting(a.c_str()) != setting) {
            fail("arguments", "which arguments are settings");
        }
        if (setting) {
            set(want, section, key, value);
        }
        argv.push_back(a.data());
    }
    if (!config_cmd_line_parse(&config, static_cast<int>(argv.size()), argv.data())) {
        fail("arguments", "parse refused");
    }
    compare(&config, want, "arguments");

    for (int s = 0; s < config.count; s++) {
        auto* keys = static_cast<assoc_array*>(config.entries[s].value);
        for (int k = 0; k < keys->count; k++) {
            int values[4];
            double d;
            bool b;
            config_get_values(&config, config.entries[s].key, keys->entries[k].key, values, 4);
            config_get_double(&config, config.entries[s].key, keys->entries[k].key, &d);
            configGetBool(&config, config.entries[s].key, keys->entries[k].key, &b);
        }
    }

    std::string out = test::fuzz_dir().join("out.cfg");
    if (!config_save(&config, out.c_str(), false)) {
        fail("save", "refused");
    }
    config_exit(&config);
    std::string saved = file_text(out);
    if (saved != saved_text(want)) {
        fail("save", "file text");
    }

    Config again;
    if (!config_init(&again)) {
        return 0;
    }
    Sections reread;
    config_load(&again, out.c_str(), false);
    read_text(reread, saved);
    compare(&again, reread, "saved file loaded");
    config_exit(&again);
    return 0;
}
