// Message lists: numbered texts loaded from the language's message files, and the bad-word filter.
#pragma once

#include <cstddef>

namespace drovane {

struct MessageListItem {
    int num;
    // Owned by the list (a lookup fills a caller's request with the list's own strings).
    char* audio;
    char* text;
};

struct MessageList {
    int count;
    // Ascending by number; null when empty.
    MessageListItem* entries;
};

// The game's message files sit under this prefix of the message directory ("%s%s" with a file name).
extern const char* const msg_path;

// A text field holds at most this many characters.
constexpr int MESSAGE_FIELD_MAX = 1023;

bool message_init(MessageList* list);
bool message_exit(MessageList* list);
// Merges "text\<language>\<name>" into the list; a later entry of the same number replaces an
// earlier one. False on any error, with the entries read before it kept.
bool message_load(MessageList* list, const char* name);
bool message_search(MessageList* list, MessageListItem* item);
// The text of the number, or "Error" when it is missing.
char* getmsg(MessageList* list, MessageListItem* item, int num);
bool message_make_path(char* path, size_t size, const char* name);
// Masks bad words in every text when the language filter preference is on.
bool message_filter(MessageList* list);

// Loads "data\badwords.txt"; 0, or -1 when it cannot be loaded.
int init_message();
void exit_message();
// The number of bad words loaded.
int message_bad_word_count();

} // namespace drovane
