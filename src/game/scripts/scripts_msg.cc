// Game scripts: the dialogue message files of the scripts and the game-wide script message file.
// Up the layers: a spoken line plays through the dialogue screen's talking head.
#include <cstdio>
#include <cstring>

#include "game/screens/gdialog.h"
#include "game/scripts/scripts_local.h"
#include "game/world/proto.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"

namespace drovane {

MessageList script_message_file;

namespace {

MessageList script_dialog_msgs[SCRIPT_DIALOG_MESSAGE_LIST_CAPACITY];

char empty_text[1] = {'\0'};
char error_text[] = "Error";

// The prototype message that the pair (-2, -2) names.
constexpr int PROTO_MESSAGE_SPECIAL = 650;

bool dialog_name_is_plain(const char* name)
{
    if (name[0] == '\0') {
        return false;
    }
    for (const char* p = name; *p != '\0'; p++) {
        if (*p == '\\' || *p == '/' || *p == ':' || *p == '.' || *p == '@') {
            return false;
        }
    }
    return true;
}

// Steps 1 and 2 of a message request: true with *text set for the pairs that need no file.
bool scr_special_msg(int list, int number, char** text)
{
    if ((list == 0 && number == 0) || (list == -1 && number == -1)) {
        *text = empty_text;
        return true;
    }
    if (list == -2 && number == -2) {
        char* proto_text = proto_main_message(PROTO_MESSAGE_SPECIAL);
        *text = proto_text != nullptr ? proto_text : error_text;
        return true;
    }
    return false;
}

} // namespace

bool scr_message_init_all()
{
    for (MessageList& list : script_dialog_msgs) {
        if (!message_init(&list)) {
            return false;
        }
    }
    return true;
}

int scr_get_dialog_msg_file(int list, MessageList** out)
{
    *out = nullptr;
    // Only lists 1-1000 have a slot; the number comes from script data.
    if (list < 1 || list > SCRIPT_DIALOG_MESSAGE_LIST_CAPACITY) {
        return -1;
    }
    MessageList* slot = &script_dialog_msgs[list - 1];
    if (slot->count != 0) {
        *out = slot;
        return 0;
    }
    char name[16];
    if (scr_index_to_name(list - 1, name, sizeof(name)) == -1) {
        return -1;
    }
    char* dot = std::strrchr(name, '.');
    if (dot != nullptr) {
        *dot = '\0';
    }
    if (!dialog_name_is_plain(name)) {
        return -1;
    }
    char path[260];
    std::snprintf(path, sizeof(path), "dialog\\%s.msg", name);
    if (!message_load(slot, path)) {
        debug_printf("\nError loading script dialog message file!");
        // A partly read file must not count as loaded on the next request.
        message_exit(slot);
        message_init(slot);
        return -1;
    }
    if (!message_filter(slot)) {
        debug_printf("\nError filtering script dialog message file!");
        // Nor may an unfiltered one.
        message_exit(slot);
        message_init(slot);
        return -1;
    }
    *out = slot;
    return 0;
}

char* scr_get_msg_str(int list, int number)
{
    return scr_get_msg_str_speech(list, number, 0);
}

char* scr_get_msg_str_speech(int list, int number, int speak)
{
    char* text;
    if (scr_special_msg(list, number, &text)) {
        return text;
    }
    MessageList* file;
    if (scr_get_dialog_msg_file(list, &file) == -1) {
        debug_printf("\nERROR: message_str: can't find message file: List: %d!", list);
        return nullptr;
    }
    MessageListItem item;
    item.num = number;
    if (!message_search(file, &item)) {
        debug_printf("\nError: can't find message: List: %d, Num: %d!", list, number);
        return error_text;
    }
    if (speak != 0 && gdialog_shows_talking_head() && dialog_active()) {
        if (item.audio != nullptr && item.audio[0] != '\0') {
            gdialog_setup_speech(item.audio);
        } else {
            debug_printf("Missing speech name: %d\n", item.num);
        }
    }
    return item.text;
}

int scr_message_free()
{
    for (MessageList& list : script_dialog_msgs) {
        if (list.count == 0) {
            continue;
        }
        if (!message_exit(&list) || !message_init(&list)) {
            debug_printf("\nERROR in scr_message_free!");
            return -1;
        }
    }
    return 0;
}

} // namespace drovane
