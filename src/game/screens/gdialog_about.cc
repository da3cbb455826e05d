// Leaving the scripted conversation without ending it: the switch into barter and back, with the objects the
// barter screen trades on, and the ask-about box with its keyword search in the script messages.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/reaction.h"
#include "game/rules/roll.h"
#include "game/scripts/scripts.h"
#include "game/screens/gdialog.h"
#include "game/screens/gdialog_local.h"
#include "game/screens/inventry.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "int/dialog.h"
#include "int/intrpret.h"
#include "int/window.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "plib/vxw/win_dialog.h"

namespace drovane {

// Handles the two detours out of a running talk, barter and the ask-about box. A key press or
// script call only sets dialogue_switch_mode; gdialog_head_mode_work then moves the mode on,
// swapping panels and making the table objects for barter, and the dialogue loop calls
// gdialog_run_barter or gdialog_run_about. Barter hands leftover goods back and asks for the
// return to talk. The ask box takes typed lines, finds an answer by keyword, name or chance, shows
// it through dialogBlock and puts the old reply back when it closes.
int about_win = -1;
// Holds the typed text, the cursor character and the terminator: at most 126 + 1 + 1 = 128 bytes.
char about_input_string[128];
// Stored in the input string itself, at index about_input_length, so it is drawn and measured with
// the text.
char about_input_cursor = '_';
// The node's reply while answers take its place in dialogBlock.
char about_restore_string[GDIALOG_REPLY_TEXT];

namespace {

constexpr int kProtoMessageNoBarter = 903;
constexpr int kProtoMessageNoAsk = 904;
// The map where nobody answers questions: game files build on it, so it holds whatever a world keeps there.
constexpr int kNoAskMap = 35;
constexpr int kKeyEnter = 13;
constexpr int kKeyBackspace = 8;
constexpr int kArtAboutBox = 238;
constexpr int kAboutMaxChars = 126;
constexpr int kAboutFieldWidth = 244;
constexpr int kAboutBlinkMs = 333;
constexpr int kLabelColor = 0x4A23;
constexpr int kInputColor = 0x3E0;
// Can-barter bit of a critter prototype's flags.
constexpr int kCritterFlagBarter = 0x02;

// Table for the player's goods, table for the merchant's, and a third object with the merchant's
// look. They are held by handle because scripts run during barter may destroy them.
ObjectHandle peon_table_obj = OBJ_HANDLE_NONE;
ObjectHandle barterer_table_obj = OBJ_HANDLE_NONE;
ObjectHandle barterer_temp_obj = OBJ_HANDLE_NONE;
int about_input_length = 0;
uint32_t about_blink_time = 0;
// Left, top, right and bottom of the input field, edges included: 265 - 22 + 1 = 244 wide and 45 -
// 32 + 1 = 14 high.
const int kAboutRect[4] = {22, 32, 265, 45};

bool target_is_critter()
{
    Object* target = gdialog_target();
    return target != nullptr && pid_type(target->pid) == OBJ_TYPE_CRITTER;
}

// Null when there is no target, when it has no script or when the script cannot be found.
Script* target_script()
{
    Script* script = nullptr;
    Object* target = gdialog_target();
    if (target == nullptr || target->sid == -1 || scr_ptr(target->sid, &script) == -1) {
        return nullptr;
    }
    return script;
}

bool target_barters()
{
    Proto* proto = nullptr;
    // The critter test comes first: it rules out a null target before the pid is read, and only a
    // critter's prototype has the critter data read below.
    if (!target_is_critter() || proto_ptr(gdialog_target()->pid, &proto) == -1) {
        return false;
    }
    return (proto->critter.data.flags & kCritterFlagBarter) != 0;
}

void refuse(int number)
{
    const char* text = gdialog_proto_message(number);
    if (text == nullptr) {
        debug_printf("\nError: gdialog: Can't find message!");
        return;
    }
    gdialog_display_msg(text);
}

// The barter request proper: only a critter whose prototype barters gets the barter panel.
void request_barter()
{
    // Only files the request; the talk panel stays until gdialog_head_mode_work replaces it. Until
    // then the BUILD_BARTER mode tells close_leftover_screen which panel is really up.
    gdialog_free_speech();
    dialogue_switch_mode = GDIALOG_SWITCH_BUILD_BARTER;
    dialogue_state = GDIALOG_STATE_BARTER;
    gdialog_show_windows(false);
}

// Makes a hidden object. On failure the empty handle makes gdialog_run_barter skip the trade.
ObjectHandle make_object(int fid, unsigned int extra_flags)
{
    Object* object = nullptr;
    if (obj_new(&object, fid, -1) == -1) {
        return OBJ_HANDLE_NONE;
    }
    object->flags |= OBJECT_HIDDEN | extra_flags;
    return obj_handle(object);
}

// The handle is cleared even if the object is already gone, so erasing twice does no harm.
void erase_object(ObjectHandle* handle)
{
    Object* object = obj_from_handle(*handle);
    if (object != nullptr) {
        obj_erase_object(object, nullptr);
    }
    *handle = OBJ_HANDLE_NONE;
}

// Moves the whole inventory across. With either side null nothing moves.
void return_all(Object* from, Object* to)
{
    if (from == nullptr || to == nullptr) {
        return;
    }
    while (from->inventory.length > 0) {
        // Slot 0 is taken every time, since a move removes it and shifts the rest. It is copied
        // because the move changes the array.
        InventoryItem slot = from->inventory.items[0];
        if (item_move_force(from, to, slot.item, slot.quantity) == -1) {
            // A refused move would leave the same slot in front and loop for ever.
            break;
        }
    }
}

MessageList* message_file(int list)
{
    MessageList* file = nullptr;
    return scr_get_dialog_msg_file(list, &file) == 0 ? file : nullptr;
}

// Null both for a null file and for a missing number, so the result of message_file can be passed
// unchecked.
const char* message_text(MessageList* file, int number)
{
    MessageListItem item;
    item.num = number;
    return file != nullptr && message_search(file, &item) ? item.text : nullptr;
}

// The keyword among messages first..first + 99 of the list: the number of its answer, or -1.
int keyword_answer(int list, int first, const std::string& word)
{
    // Keywords and answers lie 100 apart: a match at 1007 gives 1107. Case is ignored and gaps in
    // the numbers are skipped.
    MessageList* file = message_file(list);
    for (int number = first; number < first + 100 && file != nullptr; number++) {
        const char* text = message_text(file, number);
        if (text != nullptr && strcasecmp(text, word.c_str()) == 0) {
            return number + 100;
        }
    }
    return -1;
}

// One of the messages first..last of the list that exist and are not "error", picked at random; -1 for none.
int random_answer(int list, int first, int last)
{
    MessageList* file = message_file(list);
    std::vector<int> found;
    for (int number = first; number <= last && file != nullptr; number++) {
        const char* text = message_text(file, number);
        if (text != nullptr && strcasecmp(text, "error") != 0) {
            found.push_back(number);
        }
    }
    if (found.empty()) {
        return -1;
    }
    // The roll runs from 1 to the count, so 1 is taken off to make an index.
    return found[static_cast<size_t>(roll_random(1, static_cast<int>(found.size())) - 1)];
}

// Tries the words in the order typed, each against the target's own list, the map's keywords and
// the target's name, so an early word wins over later ones. If none fits, a random fallback is
// picked. On false the outputs are untouched.
bool search(const char* input, int* list_out, int* number_out)
{
    Script* script = target_script();
    // A script's message list is its index plus one; -1 stands for no script and skips the
    // searches in its own list.
    int own = script != nullptr ? script->index + 1 : -1;
    int map = map_get_index_number();
    std::vector<std::string> words;
    std::string word;
    for (const char* p = input;; p++) {
        // The terminator closes the last word as well as the loop. "guns, ammo" gives "guns" and
        // "ammo"; the empty word between comma and space is dropped.
        if (*p == '\0' || *p == ' ' || *p == '\t' || *p == '.' || *p == ',') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
            if (*p == '\0') {
                break;
            }
        } else {
            word += *p;
        }
    }
    for (const std::string& w : words) {
        int number = own != -1 ? keyword_answer(own, 1000, w) : -1;
        if (number != -1) {
            *list_out = own;
            *number_out = number;
            return true;
        }
        if (map >= 0) {
            // Each map has a block of 600 numbers in list 1: map 2 has its keywords at 2200 to
            // 2299 and their answers at 2300 to 2399.
            number = keyword_answer(1, 1000 + 600 * map, w);
            if (number != -1) {
                *list_out = 1;
                *number_out = number;
                return true;
            }
        }
        if (target_is_critter() && script != nullptr) {
            const char* name = critter_name(gdialog_target());
            if (name != nullptr && strcasecmp(name, w.c_str()) == 0) {
                // Answers to the target's name are 970 to 979, from its own list if it has any
                // there, otherwise from list 1.
                int list = own;
                number = random_answer(own, 970, 979);
                if (number == -1) {
                    list = 1;
                    number = random_answer(1, 970, 979);
                }
                if (number != -1) {
                    *list_out = list;
                    *number_out = number;
                    return true;
                }
            }
        }
    }
    // No word matched: one of the messages 980 to 999 is used, again with the target's own list
    // before list 1.
    int list = own;
    int number = own != -1 ? random_answer(own, 980, 999) : -1;
    if (number == -1) {
        list = 1;
        number = random_answer(1, 980, 999);
    }
    if (number == -1) {
        return false;
    }
    *list_out = list;
    *number_out = number;
    return true;
}

void answer(const char* input)
{
    int list = 0;
    int number = 0;
    if (!search(input, &list, &number)) {
        return;
    }
    const char* text = scr_get_msg_str_speech(list, number, 1);
    // Overwrites the node's reply; gdialog_run_about keeps a copy and puts it back.
    std::snprintf(dialogBlock.replyText, GDIALOG_MESSAGE_TEXT, "%s", text != nullptr ? text : gdialog_missing_text);
    dialogBlock.pageOffset = 0;
    // The window was hidden when the ask box was requested.
    if (gReplyWin != -1) {
        win_show(gReplyWin);
    }
    gDialogProcessReply();
}

void set_input_cursor_only()
{
    about_input_length = 0;
    about_input_string[0] = about_input_cursor;
    about_input_string[1] = '\0';
}

// A negative x centres the text: one 100 wide in a window of 300 starts at 100. Only a missing
// message gives -1; a label that would not fit is left out and still gives 0.
int label_text(MessageList* file, int number, int x, int y, int width)
{
    const char* text = message_text(file, number);
    if (text == nullptr) {
        return -1;
    }
    unsigned char* buf = win_get_buf(about_win);
    int pitch = win_width(about_win);
    if (x < 0) {
        x = (pitch - text_width(text)) / 2;
    }
    if (x >= 0 && y + text_height() <= win_height(about_win)) {
        text_to_buf(buf + y * pitch + x, text, std::min(width, pitch - x), pitch, colorTable[kLabelColor]);
    }
    return 0;
}

// Serves both a failed build and a normal close, so the art and the window are released only if
// they were obtained.
void close_box(CacheEntry* key, int old_font)
{
    endTextInput();
    if (key != nullptr) {
        art_ptr_unlock(key);
    }
    if (about_win != -1) {
        win_delete(about_win);
        about_win = -1;
    }
    text_font(old_font);
}

} // namespace

int gdActivateBarter(int modifier)
{
    int result;
    if (gdialog_call_hooked("gdActivateBarter", modifier, 0, &result)) {
        return result;
    }
    if (!dialog_active()) {
        return -1;
    }
    // Stored before the request, since gdialog_run_barter later hands it to barter_inventory.
    gdBarterMod = modifier;
    // Only a critter that barters gets the barter panel; anything else hears the refusal and stays in talk.
    if (target_script() != nullptr && target_is_critter()) {
        talk_to_pressed_barter(-1, 'b');
    }
    return 0;
}

void talk_to_pressed_barter(int /*button*/, int /*code*/)
{
    if (target_barters()) {
        request_barter();
    } else {
        refuse(kProtoMessageNoBarter);
    }
}

void talk_to_pressed_about(int /*button*/, int /*code*/)
{
    // The critter test guards reaction_get against a null target; a reaction level of 0 refuses
    // questions.
    if (!target_is_critter() || reaction_to_level(reaction_get(gdialog_target())) == 0
        || map_get_index_number() == kNoAskMap) {
        refuse(kProtoMessageNoAsk);
        return;
    }
    gdialog_free_speech();
    dialogue_switch_mode = GDIALOG_SWITCH_ASK_REQUESTED;
    gdialog_show_windows(false);
}

void gdialog_barter_objects_erase()
{
    erase_object(&peon_table_obj);
    erase_object(&barterer_table_obj);
    erase_object(&barterer_temp_obj);
}

// Carries out a filed request one step per call. Modes other than the three below are left alone,
// so calling it again while a screen runs changes nothing.
void gdialog_head_mode_work()
{
    switch (dialogue_switch_mode) {
    case GDIALOG_SWITCH_BUILD_BARTER: {
        dialogue_switch_mode = GDIALOG_SWITCH_RUN_BARTER;
        talk_to_destroy_dialogue_win();
        dialogue_state = GDIALOG_STATE_BARTER;
        talk_to_create_barter_win();
        // The tables must exist before the loop sees RUN_BARTER and calls gdialog_run_barter,
        // which looks them up by handle.
        peon_table_obj = make_object(-1, 0);
        barterer_table_obj = make_object(-1, 0);
        Object* target = gdialog_target();
        barterer_temp_obj = make_object(target != nullptr ? target->fid : -1, OBJECT_TEMPORARY);
        break;
    }
    case GDIALOG_SWITCH_ASK_REQUESTED:
        // Nothing is built here: gdialog_run_about makes its own window.
        dialogue_switch_mode = GDIALOG_SWITCH_RUN_ASK;
        break;
    case GDIALOG_SWITCH_TO_TALK:
        dialogue_switch_mode = GDIALOG_SWITCH_NONE;
        talk_to_destroy_barter_win();
        talk_to_create_dialogue_win();
        gdialog_show_windows(true);
        break;
    default:
        break;
    }
}

// Runs the trade, returns what was left over and leaves a request to go back to talk.
void gdialog_run_barter()
{
    dialogue_state = GDIALOG_STATE_BARTER;
    Object* player_table = obj_from_handle(peon_table_obj);
    Object* merchant_table = obj_from_handle(barterer_table_obj);
    Object* merchant = gdialog_target();
    // If the merchant or a table is gone there is no trade, but the steps below still clear up and
    // return to talk.
    if (merchant != nullptr && player_table != nullptr && merchant_table != nullptr) {
        barter_inventory(dialogueWindow, merchant, player_table, merchant_table, gdBarterMod);
    }
    // Whatever is left on the tables goes back to its owner, looked up again after the barter's scripts.
    return_all(obj_from_handle(peon_table_obj), obj_dude);
    return_all(obj_from_handle(barterer_table_obj), gdialog_target());
    return_all(obj_from_handle(barterer_temp_obj), gdialog_target());
    // Kept across the teardown so that the test below sees the state as the trade left it,
    // whatever closing the panel does to it.
    int state = dialogue_state;
    talk_to_destroy_barter_win();
    dialogue_state = state;
    // Still in barter means that the trade simply ended; after barter_end_to_talk_to the state is
    // talk and the request is already filed.
    if (dialogue_state == GDIALOG_STATE_BARTER) {
        dialogue_switch_mode = GDIALOG_SWITCH_TO_TALK;
        dialogue_state = GDIALOG_STATE_TALK;
    } else if (dialogue_switch_mode == GDIALOG_SWITCH_RUN_BARTER) {
        // The state was changed without a request; left at RUN_BARTER, the loop would open the
        // barter again.
        dialogue_switch_mode = GDIALOG_SWITCH_TO_TALK;
    }
}

// Called during a trade, it sets both state and mode, which gdialog_run_barter then leaves as they
// are.
void barter_end_to_talk_to()
{
    dialogQuit();
    dialogClose();
    updatePrograms();
    updateWindows();
    dialogue_state = GDIALOG_STATE_TALK;
    dialogue_switch_mode = GDIALOG_SWITCH_TO_TALK;
}

void about_update_display(bool redraw)
{
    if (about_win == -1) {
        return;
    }
    int old_font = text_curr();
    text_font(101);
    unsigned char* buf = win_get_buf(about_win);
    int pitch = win_width(about_win);
    int field_width = kAboutFieldWidth;
    int field_height = 14;
    if (kAboutRect[0] + field_width <= pitch && kAboutRect[1] + field_height <= win_height(about_win)) {
        buf_fill(buf + kAboutRect[1] * pitch + kAboutRect[0], field_width, field_height, pitch, colorTable[0]);
        const char* shown = about_input_string;
        // Drops characters from the front until the rest fits, so the end of the text with the
        // cursor stays visible.
        while (*shown != '\0' && text_width(shown) >= field_width) {
            shown++;
        }
        text_to_buf(buf + kAboutRect[1] * pitch + kAboutRect[0], shown, field_width, pitch, colorTable[kInputColor]);
        // False fills only the window's buffer, for the first drawing, when win_draw shows the
        // whole box at once.
        if (redraw) {
            Rect rect{kAboutRect[0], kAboutRect[1], kAboutRect[2], kAboutRect[3]};
            win_draw_rect(about_win, &rect);
        }
    }
    text_font(old_font);
}

void gdialog_run_about()
{
    int old_font = text_curr();
    // A box is already open: ask mode is ended, or the loop would call this again on its next
    // pass.
    if (about_win != -1) {
        win_msg("Unable to create dialog box.", gdialog_area_x() + 200, gdialog_area_y() + 200, colorTable[0x7FFF]);
        text_font(old_font);
        dialogue_switch_mode = GDIALOG_SWITCH_NONE;
        return;
    }
    CacheEntry* key = nullptr;
    int width = 0;
    int height = 0;
    unsigned char* data = art_lock(art_id(OBJ_TYPE_INTERFACE, kArtAboutBox, 0, 0, 0), &key, &width, &height);
    MessageList dbox;
    bool dbox_loaded = false;
    if (data != nullptr && message_init(&dbox)) {
        char path[260];
        std::snprintf(path, sizeof(path), "%s%s", msg_path, "dbox.msg");
        dbox_loaded = message_load(&dbox, path);
        if (!dbox_loaded) {
            // Released at once, so that dbox_loaded alone tells later whether the list needs
            // freeing.
            message_exit(&dbox);
        }
    }
    if (data != nullptr && dbox_loaded) {
        // Centred in the 640-wide dialogue area: a box 300 wide starts 170 from its left edge.
        about_win = win_add(gdialog_area_x() + (640 - width) / 2, gdialog_area_y() + 356, width, height,
            colorTable[0], WIN_MODAL | WIN_ON_TOP);
    }
    unsigned char* buf = about_win != -1 ? win_get_buf(about_win) : nullptr;
    bool built = buf != nullptr;
    if (built) {
        buf_to_buf(data, width, height, width, buf, width);
        text_font(103);
        // A single missing label stops the build and sends it to the failure branch.
        built = label_text(&misc_message_file, 6000, -1, 7, width) == 0 && label_text(&dbox, 100, 56, 57, 100) == 0
            && label_text(&dbox, 103, 181, 57, 100) == 0;
    }
    // The labels are already drawn into the window, so their texts are no longer needed.
    if (dbox_loaded) {
        message_exit(&dbox);
    }
    if (!built) {
        close_box(key, old_font);
        win_msg("Unable to create dialog box.", gdialog_area_x() + 200, gdialog_area_y() + 200, colorTable[0x7FFF]);
        dialogue_switch_mode = GDIALOG_SWITCH_NONE;
        // talk_to_pressed_about hid the talk windows, so they have to come back even though no box
        // opened.
        gdialog_show_windows(true);
        return;
    }
    CacheEntry* button_keys[2] = {};
    unsigned char* up = art_ptr_lock_data(art_id(OBJ_TYPE_INTERFACE, 8, 0, 0, 0), 0, 0, &button_keys[0]);
    unsigned char* down = art_ptr_lock_data(art_id(OBJ_TYPE_INTERFACE, 9, 0, 0, 0), 0, 0, &button_keys[1]);
    // Without the button art the box still works, as the buttons only send the Enter and Escape
    // codes.
    if (up != nullptr && down != nullptr) {
        int enter = win_register_button(about_win, 34, 58, 15, 16, -1, -1, -1, kKeyEnter, up, down, nullptr,
            BUTTON_TRANSPARENT);
        int escape = win_register_button(about_win, 160, 58, 15, 16, -1, -1, -1, KEY_CODE_ESCAPE, up, down,
            nullptr, BUTTON_TRANSPARENT);
        for (int button : {enter, escape}) {
            if (button != -1) {
                win_register_button_sound_func(button, gsound_med_butt_press, gsound_med_butt_release);
            }
        }
    }

    std::snprintf(about_restore_string, sizeof(about_restore_string), "%s", dialogBlock.replyText);
    about_input_cursor = '_';
    set_input_cursor_only();
    about_update_display(false);
    win_draw(about_win);
    beginTextInput();
    about_blink_time = get_time();

    while (about_win != -1) {
        sharedFpsLimiter.mark();
        int code = get_input();
        if (game_user_wants_to_quit != 0) {
            break;
        }
        if (code == kKeyEnter) {
            // Cuts off the cursor, which would otherwise be searched as part of the last word:
            // "gun_" becomes "gun".
            about_input_string[about_input_length] = '\0';
            if (about_input_length > 0) {
                answer(about_input_string);
            }
            // The box stays open with an empty field for the next question.
            set_input_cursor_only();
            about_update_display(true);
        } else if (code == KEY_CODE_ESCAPE) {
            gdialog_free_speech();
            break;
        } else if (code == kKeyBackspace) {
            if (about_input_length > 0) {
                // The cursor takes the place of the removed character: "gun_" becomes "gu_".
                about_input_length--;
                about_input_string[about_input_length] = about_input_cursor;
                about_input_string[about_input_length + 1] = '\0';
                about_update_display(true);
            }
        } else if (code >= 32 && code <= 126 && about_input_length < kAboutMaxChars) {
            // Only printable characters are text: control and extended key codes are never stored.
            int font = text_curr();
            // Measured in the font the field is drawn with, because the labels left font 103
            // selected. The width includes the cursor.
            text_font(101);
            bool fits = text_width(about_input_string) + text_char_width(code) < kAboutFieldWidth;
            text_font(font);
            if (fits) {
                // The character replaces the cursor, which moves one along: "gu_" and an n give
                // "gun_".
                about_input_string[about_input_length++] = static_cast<char>(code);
                about_input_string[about_input_length] = about_input_cursor;
                about_input_string[about_input_length + 1] = '\0';
                about_update_display(true);
            }
        }
        if (elapsed_time(about_blink_time) > static_cast<uint32_t>(kAboutBlinkMs)) {
            about_blink_time = get_time();
            about_input_cursor = about_input_cursor == '_' ? ' ' : '_';
            // The blink swaps the stored character between '_' and a space, leaving the typed text
            // and its length alone.
            about_input_string[about_input_length] = about_input_cursor;
            about_update_display(true);
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }

    for (CacheEntry* button_key : button_keys) {
        if (button_key != nullptr) {
            art_ptr_unlock(button_key);
        }
    }
    close_box(key, old_font);
    std::snprintf(dialogBlock.replyText, sizeof(dialogBlock.replyText), "%s", about_restore_string);
    dialogue_switch_mode = GDIALOG_SWITCH_NONE;
    if (!gdialog_control_panel_up()) {
        talk_to_create_dialogue_win();
    }
    gdialog_show_windows(true);
    // Back to the first page, since an answer may have left an offset that does not belong to the
    // restored reply.
    dialogBlock.pageOffset = 0;
    gDialogProcessReply();
    // Keys still waiting would reach the dialogue loop, where a digit picks an option and '0' ends
    // the talk.
    flush_all_input();
}

} // namespace drovane
