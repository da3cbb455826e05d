// Configuration files.
#include "game/base/config.h"


#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compat.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"

namespace drovane {

namespace {

// Buffer size for one line, so a single read yields at most 255 characters and the terminator.
constexpr int kLineSize = 256;
constexpr int kSectionCapacity = 10;
constexpr size_t kMaxArgumentPart = 259;

// Carries over from line to line and from one load to the next: a key met before a header goes to
// the last section parsed, or to "unknown" if there has been none. Setters and command-line
// arguments leave it alone.
char section[kLineSize] = "unknown";

// A fixed set instead of isspace, so neither the locale nor a negative char matters. Including
// '\r' lets files with CRLF line ends load cleanly even when opened in binary mode.
bool is_space(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// Trims white space at both ends of [begin, end) and copies it into out (which holds out_size bytes).
// False when the trimmed text does not fit.
bool copy_trimmed(const char* begin, const char* end, char* out, size_t out_size)
{
    while (begin < end && is_space(*begin)) {
        begin++;
    }
    while (end > begin && is_space(end[-1])) {
        end--;
    }
    size_t length = static_cast<size_t>(end - begin);
    // Equality is refused too, because the terminator needs the last byte. On refusal out is left
    // unwritten.
    if (length >= out_size) {
        return false;
    }
    std::memcpy(out, begin, length);
    out[length] = '\0';
    return true;
}

// decimal text to int as the C library's atoi reads it, clamped instead of overflowing.
int text_to_int(const char* text)
{
    // Text that does not start with a number gives 0, and anything after the digits is ignored:
    // "12abc" is 12, "3000000000" is clamped to 2147483647.
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Config is a table of tables: each section's value is itself an assoc_array of keys, which is
// what makes this cast valid.
assoc_array* find_section(Config* config, const char* name)
{
    int index = assoc_search(config, name);
    if (index == -1) {
        return nullptr;
    }
    return static_cast<assoc_array*>(config->entries[index].value);
}

void parse_line(Config* config, char* line)
{
    // The cut comes before any other parsing, so a value read from a file cannot contain ';'.
    char* comment = std::strchr(line, ';');
    if (comment != nullptr) {
        *comment = '\0';
    }
    // The bracket may stand anywhere in the line, so "a=[b]" selects section "b" and sets no key.
    // Without a closing ']' the line is still tried as key=value.
    char* open = std::strchr(line, '[');
    if (open != nullptr) {
        char* close = std::strchr(open + 1, ']');
        if (close != nullptr) {
            copy_trimmed(open + 1, close, section, sizeof(section));
            return;
        }
    }
    // The first '=' splits the line, so " path = a=b " gives key "path" and value "a=b".
    char* equals = std::strchr(line, '=');
    if (equals == nullptr) {
        return;
    }
    char key[kLineSize];
    char value[kLineSize];
    // The results can be ignored: the line has at most 255 characters, so each piece fits its
    // 256-byte buffer.
    copy_trimmed(line, equals, key, sizeof(key));
    copy_trimmed(equals + 1, line + std::strlen(line), value, sizeof(value));
    config_set_string(config, section, key, value);
}

// Writes the whole configuration through the given line writer; false when a write fails.
template <typename Print>
bool write_all(Config* config, Print print)
{
    // Sections and keys go out in table order, with a blank line after each section. Comments were
    // dropped on loading and are not written back.
    for (int s = 0; s < config->count; s++) {
        const assoc_pair& sec = config->entries[s];
        if (!print("[%s]\n", sec.key, nullptr)) {
            return false;
        }
        auto* keys = static_cast<assoc_array*>(sec.value);
        for (int k = 0; k < keys->count; k++) {
            // The entry's value is a pointer to the stored char*, not the text itself, hence the
            // extra dereference.
            char* text = *static_cast<char**>(keys->entries[k].value);
            if (!print("%s=%s\n", keys->entries[k].key, text)) {
                return false;
            }
        }
        if (!print("\n", nullptr, nullptr)) {
            return false;
        }
    }
    return true;
}

// Any failed write aborts the save; otherwise the result of the commit decides, so true is
// returned only after db_save_commit has succeeded.
bool save_host(Config* config, const char* path)
{
    DbSaveFile save;
    if (!db_save_begin(&save, path, true)) {
        return false;
    }
    bool ok = write_all(config, [&save](const char* format, const char* a, const char* b) {
        return db_save_printf(&save, format, a, b);
    });
    if (!ok) {
        db_save_abort(&save);
        return false;
    }
    return db_save_commit(&save);
}

bool save_database(Config* config, const char* path)
{
    if (!db_name_is_safe(path)) {
        return false;
    }
    DB_FILE* stream = db_fopen_save(path, "wt");
    if (stream == nullptr) {
        return false;
    }
    bool ok = write_all(config, [stream](const char* format, const char* a, const char* b) {
        return db_fprintf(stream, format, a, b) >= 0;
    });
    // After a failed write the stream is closed without db_fcommit, and the commit's own result is
    // otherwise the last word on success.
    if (!ok) {
        db_fclose(stream);
        return false;
    }
    return db_fcommit(stream) == 0;
}

} // namespace

bool config_init(Config* config)
{
    if (config == nullptr) {
        return false;
    }
    // The value size is that of a whole assoc_array, since config_set_string inserts each
    // section's key table as the value.
    return assoc_init(config, kSectionCapacity, sizeof(assoc_array), nullptr) == 0;
}

void config_exit(Config* config)
{
    if (config == nullptr || config->magic != ASSOC_MAGIC) {
        return;
    }
    // Works from the inside out: the strings are reached only through the key tables, and the key
    // tables only through config, so each level goes before the one that holds it.
    for (int s = 0; s < config->count; s++) {
        auto* keys = static_cast<assoc_array*>(config->entries[s].value);
        if (keys == nullptr) {
            continue;
        }
        for (int k = 0; k < keys->count; k++) {
            if (keys->entries[k].value != nullptr) {
                mem_free(*static_cast<char**>(keys->entries[k].value));
            }
        }
        assoc_free(keys);
    }
    assoc_free(config);
}

// fgets gives no length, and a NUL byte inside a line would hide its newline (the next line would then be taken
// for the tail of a long one and dropped). The buffer is filled with a non-NUL byte before each read, so the
// last NUL in it is the terminator fgets wrote.
static void line_prepare(char* line, size_t size)
{
    std::memset(line, 'x', size);
}

static bool line_whole(const char* line, size_t size)
{
    // For "ab\n" the last NUL is at index 3 with '\n' before it, so the line is whole. A line
    // filling the buffer has its terminator at the last byte and no newline before it. A last line
    // without a newline also counts as not whole, which is harmless because no read follows.
    const char* end = static_cast<const char*>(memrchr(line, '\0', size));
    return end != nullptr && end > line && end[-1] == '\n';
}

// Parses every line read_line gives (fgets-like: fills the buffer, false at the end).
template <typename ReadLine>
static void parse_lines(Config* config, ReadLine read_line)
{
    char line[kLineSize];
    bool continuation = false;
    for (line_prepare(line, sizeof(line)); read_line(line, static_cast<int>(sizeof(line)));
         line_prepare(line, sizeof(line))) {
        // The tail of an over-long line is dropped rather than read as a line of its own.
        bool whole = line_whole(line, sizeof(line));
        if (!continuation) {
            parse_line(config, line);
        }
        // A line of 600 bytes including its newline arrives as 255, 255 and 90: the first piece is
        // parsed, the other two are skipped, and the third, ending in the newline, clears the flag
        // for the next line.
        continuation = !whole;
    }
}

// Merges into what config already holds: file keys replace equal ones and the rest stay. A file
// that cannot be opened counts as an empty one and still returns true; only null arguments give
// false.
bool config_load(Config* config, const char* path, bool through_database)
{
    if (config == nullptr || path == nullptr) {
        return false;
    }
    if (through_database) {
        // Names from data files stay inside the patch directory and the archive.
        DB_FILE* stream = db_name_is_safe(path) ? db_fopen(path, "rb") : nullptr;
        if (stream == nullptr) {
            return true;
        }
        parse_lines(config, [stream](char* line, int size) { return db_fgets(line, size, stream) != nullptr; });
        db_fclose(stream);
    } else {
        FILE* stream = compat_fopen(path, "rt");
        if (stream == nullptr) {
            return true;
        }
        parse_lines(config, [stream](char* line, int size) { return std::fgets(line, size, stream) != nullptr; });
        std::fclose(stream);
    }
    return true;
}

bool config_save(Config* config, const char* path, bool through_database)
{
    // The magic check keeps an uninitialised table from being walked and written out.
    if (config == nullptr || path == nullptr || config->magic != ASSOC_MAGIC) {
        return false;
    }
    return through_database ? save_database(config, path) : save_host(config, path);
}

// Splits one "[section]key=value" argument; false when it is not one.
static bool split_argument(const char* arg, char (&section_name)[kLineSize], char (&key)[kMaxArgumentPart + 1],
                           char (&value)[kMaxArgumentPart + 1])
{
    if (arg == nullptr) {
        return false;
    }
    const char* open = std::strchr(arg, '[');
    if (open == nullptr) {
        return false;
    }
    const char* close = std::strchr(open + 1, ']');
    if (close == nullptr) {
        return false;
    }
    // The search starts after ']', so an '=' inside the section name does not split the argument.
    // "[sound]volume=5" gives "sound", "volume" and "5".
    const char* equals = std::strchr(close + 1, '=');
    if (equals == nullptr) {
        return false;
    }
    // Unlike in a file header, white space inside the brackets is kept as part of the name.
    size_t section_length = static_cast<size_t>(close - open - 1);
    if (section_length >= sizeof(section_name)) {
        return false;
    }
    std::memcpy(section_name, open + 1, section_length);
    section_name[section_length] = '\0';
    // Outside input: an over-long key or value is skipped, not cut into another key.
    return copy_trimmed(close + 1, equals, key, sizeof(key))
        && copy_trimmed(equals + 1, equals + 1 + std::strlen(equals + 1), value, sizeof(value));
}

bool config_cmd_line_parse(Config* config, int argc, char** argv)
{
    if (config == nullptr || (argc > 0 && argv == nullptr)) {
        return false;
    }
    // Arguments of another form, the program name usually among them, are passed over without
    // error. Settings applied before a failing one remain in place.
    for (int i = 0; i < argc; i++) {
        char section_name[kLineSize];
        char key[kMaxArgumentPart + 1];
        char value[kMaxArgumentPart + 1];
        if (!split_argument(argv[i], section_name, key, value)) {
            continue;
        }
        if (!config_set_string(config, section_name, key, value)) {
            return false;
        }
    }
    return true;
}

// Uses the same split as config_cmd_line_parse, so both agree on which arguments are settings.
bool config_cmd_line_is_setting(const char* arg)
{
    char section_name[kLineSize];
    char key[kMaxArgumentPart + 1];
    char value[kMaxArgumentPart + 1];
    return split_argument(arg, section_name, key, value);
}

// The caller receives the stored pointer, not a copy. It belongs to config and is valid only until
// the key is set again or config_exit runs, so it must not be freed.
bool config_get_string(Config* config, const char* section_name, const char* key, char** value)
{
    if (config == nullptr || section_name == nullptr || key == nullptr || value == nullptr) {
        return false;
    }
    assoc_array* keys = find_section(config, section_name);
    if (keys == nullptr) {
        return false;
    }
    int index = assoc_search(keys, key);
    if (index == -1) {
        return false;
    }
    *value = *static_cast<char**>(keys->entries[index].value);
    return true;
}

bool config_set_string(Config* config, const char* section_name, const char* key, const char* value)
{
    if (config == nullptr || section_name == nullptr || key == nullptr || value == nullptr) {
        return false;
    }
    assoc_array* keys = find_section(config, section_name);
    if (keys == nullptr) {
        assoc_array fresh;
        if (assoc_init(&fresh, kSectionCapacity, sizeof(char*), nullptr) == -1) {
            return false;
        }
        if (assoc_insert(config, section_name, &fresh) == -1) {
            assoc_free(&fresh);
            return false;
        }
        // The local table goes out of scope here, so keys has to point at the stored one.
        keys = find_section(config, section_name);
        if (keys == nullptr) {
            return false;
        }
    }
    // An existing key is removed and inserted anew, so the last duplicate in a file wins. Its
    // string is freed first because the entry holds the pointer to it.
    int index = assoc_search(keys, key);
    if (index != -1) {
        mem_free(*static_cast<char**>(keys->entries[index].value));
        assoc_delete(keys, key);
    }
    char* copy = mem_strdup(value);
    if (copy == nullptr) {
        return false;
    }
    if (assoc_insert(keys, key, &copy) == -1) {
        // The table did not take the copy, so it is still owned here.
        mem_free(copy);
        return false;
    }
    return true;
}

bool config_get_value(Config* config, const char* section_name, const char* key, int* value)
{
    char* text;
    if (value == nullptr || !config_get_string(config, section_name, key, &text)) {
        return false;
    }
    *value = text_to_int(text);
    return true;
}

bool config_get_values(Config* config, const char* section_name, const char* key, int* values, int count)
{
    // Lists have at least two numbers; config_get_value reads a single one.
    if (values == nullptr || count < 2) {
        return false;
    }
    char* text;
    if (!config_get_string(config, section_name, key, &text)) {
        return false;
    }
    // The commas are overwritten while splitting, so this works on a copy and leaves the stored
    // text intact. Only its first 255 characters are considered.
    char copy[kLineSize];
    std::strncpy(copy, text, sizeof(copy) - 1);
    copy[sizeof(copy) - 1] = '\0';

    char* piece = copy;
    for (int i = 0; i < count; i++) {
        char* comma = std::strchr(piece, ',');
        if (comma == nullptr) {
            // The last piece: it only counts when it completes the list.
            if (i == count - 1) {
                values[i] = text_to_int(piece);
                return true;
            }
            // Too few numbers: "1,2" with a count of 3 fails here after values[0] has been
            // written, so callers must not rely on the array being untouched on failure.
            return false;
        }
        *comma = '\0';
        values[i] = text_to_int(piece);
        piece = comma + 1;
    }
    // Reached when a comma follows the last wanted number; the surplus is ignored, so "1,2,3" with
    // a count of 2 gives 1 and 2.
    return true;
}

bool config_set_value(Config* config, const char* section_name, const char* key, int value)
{
    // The longest int text, "-2147483648", takes 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return config_set_string(config, section_name, key, text);
}

bool config_get_double(Config* config, const char* section_name, const char* key, double* value)
{
    char* text;
    if (value == nullptr || !config_get_string(config, section_name, key, &text)) {
        return false;
    }
    *value = std::strtod(text, nullptr);
    return true;
}

bool config_set_double(Config* config, const char* section_name, const char* key, double value)
{
    // Fixed point can run to 300+ digits for huge values.
    char text[400];
    // Six decimals are kept, so 0.1234567 is stored as "0.123457" and reads back rounded.
    std::snprintf(text, sizeof(text), "%.6f", value);
    return config_set_string(config, section_name, key, text);
}

bool configGetBool(Config* config, const char* section_name, const char* key, bool* value)
{
    int number;
    if (value == nullptr || !config_get_value(config, section_name, key, &number)) {
        return false;
    }
    *value = number != 0;
    return true;
}

bool configSetBool(Config* config, const char* section_name, const char* key, bool value)
{
    return config_set_value(config, section_name, key, value ? 1 : 0);
}

// Returns the live buffer, so the text changes when a later load parses another section header.
const char* config_current_section()
{
    return section;
}

} // namespace drovane
