// Message files and the bad-word filter.
// Up the layers: the bad-word filter draws its replacement symbols from the rules' dice.
#include "game/base/message.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "compat.h"
#include "game/base/config.h"
#include "game/base/game_config.h"
#include "game/rules/roll.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"

namespace drovane {

// Loads numbered messages from brace-delimited files into sorted lists, finds them by number and
// masks listed words in them. message_load builds a path from the language setting, reads three
// fields per entry and passes them to add_entry, which keeps the numbers ascending so that find
// can search by halves. Lists own their strings, and lookups hand out pointers to them.
// message_filter masks nothing until init_message has filled the shared word table.
const char* const msg_path = "game\\";

namespace {

constexpr int kFieldSize = MESSAGE_FIELD_MAX + 1;
constexpr int kBadWordLine = 78;
constexpr char kSymbols[] = "!@#$%&*@#*!&$%#&%#*%!$&%@*$@&";
// sizeof counts the terminator too, hence the 1 taken off: 30 bytes give 29 symbols.
constexpr int kSymbolCount = sizeof(kSymbols) - 1;
static_assert(kSymbolCount == 29, "the filter cycles 29 symbols");

// bad_word[i] and bad_len[i] belong together for i below bad_total; free_bad_words relies on that
// count to know which pointers are set.
int bad_total = 0;
char** bad_word = nullptr;
int* bad_len = nullptr;
char bad_copy[kFieldSize];

enum class FieldError {
    None,
    Eof,
    Delimiters,
    TooLong,
};

void report(FieldError error)
{
    switch (error) {
    case FieldError::Eof:
        debug_printf("\nError reading message file - EOF reached.\n");
        break;
    case FieldError::Delimiters:
        debug_printf("\nError reading message file - mismatched delimiters.\n");
        break;
    case FieldError::TooLong:
        debug_printf("\nError reading message file - text exceeds limit.\n");
        break;
    case FieldError::None:
        break;
    }
}

// Reads a field's characters up to its closing brace. Line ends are dropped (carriage returns too,
// so files with either kind of line end load the same).
FieldError read_field(DB_FILE* stream, char* out)
{
    int length = 0;
    for (;;) {
        int ch = db_fgetc(stream);
        if (ch == -1) {
            return FieldError::Eof;
        }
        // Only a closing brace ends the field, so an opening brace inside it is kept as text.
        if (ch == '}') {
            out[length] = '\0';
            return FieldError::None;
        }
        if (ch == '\n' || ch == '\r') {
            continue;
        }
        // Tested before storing, which keeps the last byte of the buffer for the terminator:
        // exactly MESSAGE_FIELD_MAX characters fit, and one more fails.
        if (length == MESSAGE_FIELD_MAX) {
            return FieldError::TooLong;
        }
        out[length++] = static_cast<char>(ch);
    }
}

// Skips to the next field's opening brace and reads the field.
FieldError next_field(DB_FILE* stream, char* out)
{
    for (;;) {
        int ch = db_fgetc(stream);
        if (ch == -1) {
            return FieldError::Eof;
        }
        // Other characters between fields are skipped, but a closing brace with no field open
        // means the braces no longer pair up.
        if (ch == '}') {
            return FieldError::Delimiters;
        }
        if (ch == '{') {
            return read_field(stream, out);
        }
    }
}

// An optional sign and decimal digits only; a sign alone is 0. False for anything else or overflow.
bool parse_number(const char* text, int* out)
{
    if (*text == '\0') {
        return false;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        text++;
    }
    long long value = 0;
    for (; *text != '\0'; text++) {
        if (*text < '0' || *text > '9') {
            return false;
        }
        value = value * 10 + (*text - '0');
        // Checked at each digit so that a long run cannot overflow the sum. The limit is one above
        // INT_MAX to let "-2147483648" through; "2147483648" also passes here and is refused after
        // the sign is applied.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            return false;
        }
    }
    value = negative ? -value : value;
    if (value > INT_MAX || value < INT_MIN) {
        return false;
    }
    *out = static_cast<int>(value);
    return true;
}

// Binary search: the index when found, else -1 with *place set to where the number belongs.
int find(const MessageList* list, int num, int* place)
{
    int low = 0;
    int high = list->count - 1;
    // Needs ascending numbers. On a miss, low ends at the first larger entry: for 250 in 100, 200,
    // 300, mid 1 moves low to 2, mid 2 moves high to 1, and the place is 2.
    while (low <= high) {
        int mid = low + (high - low) / 2;
        int current = list->entries[mid].num;
        if (num == current) {
            *place = mid;
            return mid;
        }
        if (num > current) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    *place = low;
    return -1;
}

// Copies both strings before touching the list, so a failure leaves the list as it was. A number
// already present has its strings replaced, which keeps numbers unique and lets a later file
// override an earlier one.
bool add_entry(MessageList* list, int num, const char* audio, const char* text)
{
    char* audio_copy = mem_strdup(audio);
    char* text_copy = mem_strdup(text);
    if (audio_copy == nullptr || text_copy == nullptr) {
        mem_free(audio_copy);
        mem_free(text_copy);
        return false;
    }
    int place;
    if (find(list, num, &place) != -1) {
        MessageListItem& item = list->entries[place];
        mem_free(item.audio);
        mem_free(item.text);
        item.audio = audio_copy;
        item.text = text_copy;
        return true;
    }
    size_t bytes = sizeof(MessageListItem) * (static_cast<size_t>(list->count) + 1);
    auto* entries = static_cast<MessageListItem*>(
        list->entries == nullptr ? mem_malloc(bytes) : mem_realloc(list->entries, bytes));
    if (entries == nullptr) {
        mem_free(audio_copy);
        mem_free(text_copy);
        return false;
    }
    // Stored at once, because growing the block may have moved it and left the old pointer stale.
    list->entries = entries;
    // Opens a gap at place; the ranges overlap, so memmove is needed. With 3 entries and place 1,
    // entries 1 and 2 move up by one; with place 3 nothing moves.
    std::memmove(&entries[place + 1], &entries[place], sizeof(MessageListItem) * static_cast<size_t>(list->count - place));
    entries[place].num = num;
    entries[place].audio = audio_copy;
    entries[place].text = text_copy;
    list->count++;
    return true;
}

// The language names a directory under "text": a value with separators or ".." would leave it.
bool language_is_safe(const char* language)
{
    if (*language == '\0' || std::strcmp(language, ".") == 0 || std::strcmp(language, "..") == 0) {
        return false;
    }
    return std::strpbrk(language, "\\/:@") == nullptr;
}

// Resets the pointers and the count as well, so it can run again or before a reload.
void free_bad_words()
{
    if (bad_word != nullptr) {
        for (int i = 0; i < bad_total; i++) {
            mem_free(bad_word[i]);
        }
        mem_free(bad_word);
    }
    mem_free(bad_len);
    bad_word = nullptr;
    bad_len = nullptr;
    bad_total = 0;
}

// ASCII letters only: digits, punctuation and accented characters count as word boundaries for the
// filter.
bool is_letter(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

} // namespace

// Sets the list empty without freeing anything, so it is meant for a fresh list; one that holds
// entries goes through message_exit.
bool message_init(MessageList* list)
{
    if (list != nullptr) {
        list->count = 0;
        list->entries = nullptr;
    }
    return true;
}

// Leaves the list empty and ready to load again. Pointers obtained from message_search or getmsg
// for this list are dead afterwards.
bool message_exit(MessageList* list)
{
    if (list == nullptr) {
        return false;
    }
    for (int i = 0; i < list->count; i++) {
        mem_free(list->entries[i].audio);
        mem_free(list->entries[i].text);
    }
    mem_free(list->entries);
    list->entries = nullptr;
    list->count = 0;
    return true;
}

bool message_make_path(char* path, size_t size, const char* name)
{
    if (path == nullptr || name == nullptr || size == 0) {
        return false;
    }
    char* language;
    if (!config_get_string(&game_config, "system", "language", &language)) {
        return false;
    }
    // With language "english" and name "game\misc.msg" this gives "text\english\game\misc.msg".
    std::snprintf(path, size, "%s\\%s\\%s", "text", language, name);
    return true;
}

// Merges the file into the list without clearing it first, so several files can share one list. An
// entry reads {number}{audio}{text}, for example {100}{}{Hello}. On an error, entries added before
// it stay in the list and the result is false.
bool message_load(MessageList* list, const char* name)
{
    if (list == nullptr || name == nullptr) {
        return false;
    }
    char path[COMPAT_MAX_PATH];
    if (!message_make_path(path, sizeof(path), name)) {
        return false;
    }
    char* language;
    // The result can be ignored: message_make_path has just read the same setting successfully.
    config_get_string(&game_config, "system", "language", &language);
    // Names from settings or scripts stay inside the data tree.
    if (!language_is_safe(language) || !db_name_is_safe(path)) {
        return false;
    }
    DB_FILE* stream = db_fopen(path, "rt");
    if (stream == nullptr) {
        return false;
    }

    char number[kFieldSize];
    char audio[kFieldSize];
    char text[kFieldSize];
    bool ok = true;
    for (;;) {
        int ch = db_fgetc(stream);
        // Between entries the end of the file is the normal finish; inside an entry, read_field
        // and next_field report it as an error.
        if (ch == -1) {
            break;
        }
        if (ch == '}') {
            report(FieldError::Delimiters);
            ok = false;
            break;
        }
        if (ch != '{') {
            continue;
        }
        FieldError error = read_field(stream, number);
        if (error != FieldError::None) {
            report(error);
            ok = false;
            break;
        }
        error = next_field(stream, audio);
        if (error != FieldError::None) {
            report(error);
            debug_printf("\nError loading audio field.\n");
            ok = false;
            break;
        }
        error = next_field(stream, text);
        if (error != FieldError::None) {
            report(error);
            debug_printf("\nError loading text field.\n");
            ok = false;
            break;
        }
        int num;
        if (!parse_number(number, &num)) {
            debug_printf("\nError parsing number.\n");
            ok = false;
            break;
        }
        if (!add_entry(list, num, audio, text)) {
            debug_printf("\nError adding message.\n");
            ok = false;
            break;
        }
    }
    // Must come before the close, since the offset is taken from the open stream.
    if (!ok) {
        debug_printf("Error loading message file %s at offset %x.", path, static_cast<unsigned int>(db_ftell(stream)));
    }
    db_fclose(stream);
    return ok;
}

// Takes item->num and fills in audio and text with the list's own strings, which the caller must
// not free. They last until the list is emptied or that number is loaded again. On a miss the item
// is unchanged.
bool message_search(MessageList* list, MessageListItem* item)
{
    if (list == nullptr || item == nullptr || list->count == 0) {
        return false;
    }
    int place;
    int index = find(list, item->num, &place);
    if (index == -1) {
        return false;
    }
    item->audio = list->entries[index].audio;
    item->text = list->entries[index].text;
    return true;
}

// A miss, including a null or empty list, gives the shared text "Error" rather than null;
// item->audio then keeps its earlier value.
char* getmsg(MessageList* list, MessageListItem* item, int num)
{
    static char error_text[] = "Error";
    if (item == nullptr) {
        return error_text;
    }
    item->num = num;
    if (!message_search(list, item)) {
        item->text = error_text;
        debug_printf("\n ** String not found @ getmsg(), MESSAGE **\n");
    }
    return item->text;
}

// Overwrites the texts in place, one symbol per character, so lengths do not change. Having
// nothing to filter, or the setting being other than 1, still counts as success.
bool message_filter(MessageList* list)
{
    if (list == nullptr) {
        return false;
    }
    if (list->count == 0 || bad_total == 0) {
        return true;
    }
    int language_filter = 0;
    config_get_value(&game_config, "preferences", "language_filter", &language_filter);
    if (language_filter != 1) {
        return true;
    }

    // Turns the roll into an index from 0. It runs on across words and messages, going from 28
    // back to 0.
    int k = roll_random(1, kSymbolCount) - 1;
    for (int e = 0; e < list->count; e++) {
        char* text = list->entries[e].text;
        size_t length = std::strlen(text);
        // Texts set by callers may be longer than any loaded field; only what fits the copy is filtered.
        if (length > static_cast<size_t>(MESSAGE_FIELD_MAX)) {
            length = MESSAGE_FIELD_MAX;
        }
        // The copy keeps the text's offsets, so a match found in it can be masked at the same
        // place in the original. Upper case on both sides makes the match ignore case.
        std::memcpy(bad_copy, text, length);
        bad_copy[length] = '\0';
        compat_strupr(bad_copy);

        for (int w = 0; w < bad_total; w++) {
            int word_length = bad_len[w];
            // A blank line in the word file is stored with length 0; strstr would find it at every
            // position, even at the terminator.
            if (word_length == 0) {
                continue;
            }
            for (char* found = std::strstr(bad_copy, bad_word[w]); found != nullptr;
                 found = std::strstr(found + 1, bad_word[w])) {
                size_t at = static_cast<size_t>(found - bad_copy);
                // Whole words only: for a listed "DARN", "darn!" is masked, while "darned" and
                // "goshdarn" stay. The search then resumes one character on.
                if (at > 0 && is_letter(bad_copy[at - 1])) {
                    continue;
                }
                if (is_letter(bad_copy[at + word_length])) {
                    continue;
                }
                // Symbols go into the text, not the copy, so later words are still compared with
                // the unmasked letters.
                for (int i = 0; i < word_length; i++) {
                    text[at + i] = kSymbols[k];
                    k = (k + 1) % kSymbolCount;
                }
            }
        }
    }
    return true;
}

// Reads the file twice: once to count lines and size both arrays, then to store upper-case words.
// Any earlier table is dropped first, and a file without lines fails like a missing one.
int init_message()
{
    free_bad_words();
    DB_FILE* stream = db_fopen("data\\badwords.txt", "rt");
    if (stream == nullptr) {
        return -1;
    }
    char line[kBadWordLine + 2];
    int lines = 0;
    while (db_fgets(line, sizeof(line), stream) != nullptr) {
        lines++;
    }
    if (lines == 0) {
        db_fclose(stream);
        return -1;
    }
    bad_word = static_cast<char**>(mem_malloc(sizeof(char*) * static_cast<size_t>(lines)));
    bad_len = static_cast<int*>(mem_malloc(sizeof(int) * static_cast<size_t>(lines)));
    if (bad_word == nullptr || bad_len == nullptr) {
        db_fclose(stream);
        // bad_total is still 0 here, so only the arrays are released and their unset pointers are
        // not read.
        free_bad_words();
        return -1;
    }
    db_rewind(stream);
    int count = 0;
    while (count < lines && db_fgets(line, sizeof(line), stream) != nullptr) {
        size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\n') {
            line[--length] = '\0';
        }
        // A list saved with CR LF line ends would otherwise never match.
        if (length > 0 && line[length - 1] == '\r') {
            line[--length] = '\0';
        }
        char* word = mem_strdup(line);
        if (word == nullptr) {
            db_fclose(stream);
            // Tells free_bad_words how many words were stored, so that it frees those and leaves
            // the unset slots alone.
            bad_total = count;
            free_bad_words();
            return -1;
        }
        compat_strupr(word);
        bad_word[count] = word;
        bad_len[count] = static_cast<int>(length);
        count++;
    }
    bad_total = count;
    db_fclose(stream);
    return 0;
}

void exit_message()
{
    free_bad_words();
}

int message_bad_word_count()
{
    return bad_total;
}

} // namespace drovane
