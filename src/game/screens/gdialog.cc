// The dialogue screen's flow: entering a conversation, the node a talk procedure builds, the review list,
// and the loop that waits for the player's choice.
#include "game/screens/gdialog.h"

#include <cstdio>
#include <cstring>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/rules/combat.h"
#include "game/scripts/scripts.h"
#include "game/screens/gdialog_local.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/path.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "int/intrpret.h"
#include "int/sound.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "game/sound/gsound.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Runs a conversation from the request to the teardown. gdialog_enter checks that the target can
// be talked to and runs its talk procedure; the script then builds a node in dialogBlock, first
// the reply, which empties the option list, then the options. gDialogGo or gDialogSayMessage hands
// that node to gDialogProcess, whose loop turns pages and passes a pick to gDialogProcessChoice;
// that runs the option's procedure, and the options it leaves behind decide whether the loop goes
// on. Barter and the ask-about box cut in through dialogue_switch_mode and dialogue_state.
ObjectHandle dialog_target = OBJ_HANDLE_NONE;
int dialogue_head = -1;

// Looks the handle up afresh on each call, so a caller that runs scripts must call again
// afterwards instead of keeping the pointer.
Object* gdialog_target()
{
    Object* target = obj_from_handle(dialog_target);
    return target != nullptr && !obj_is_dying(target) ? target : nullptr;
}

// The one node being shown. The next node is built over it, so its contents cannot be counted on
// once an option's procedure has run.
DialogueBlock dialogBlock;
ReviewEntry reviewList[GDIALOG_REVIEW_MAX];
// Number of entries in use; the latest recorded reply sits at curReviewSlot - 1.
int curReviewSlot = 0;
// Whether the node's reply took a review entry: a choice is recorded only beside its own reply, never over
// the last entry once the list is full.
static bool review_has_reply = false;
// Also the sign that the talk goes on: gDialogProcessChoice zeroes it, runs the procedure and ends
// the loop if it is still 0.
int gdNumOptions = 0;
int dialog_state_fix = 0;
int dialogue_just_started = 0;
int dialogue_state = GDIALOG_STATE_NONE;
int dialogue_switch_mode = GDIALOG_SWITCH_NONE;
// close_leftover_screen takes 1 to mean that a screen is open, and leaves 0 so that a second call
// takes down nothing.
int gdialog_state = -1;
// Depth of nested gDialogProcess calls: the outermost makes and deletes the windows, and option
// procedures run only at depth 1.
int gdReenterLevel = 0;
int gdBarterMod = 0;
// The view's centre at the start of the talk; recentre replaces it with the player's tile if he
// has moved.
int gdCenterTile = -1;
int gdPlayerTile = -1;
bool gdDialogTurnMouseOff = false;
bool gdDialogWentOff = false;
bool gdReplyTooBig = false;
int gReplyWin = -1;
int gOptionWin = -1;

const char* const gdialog_missing_text = "Error";

namespace {

constexpr int kProtoMessageNoSight = 660;
constexpr int kProtoMessageTooFar = 661;
// In tiles and inclusive: a target 12 away can be talked to, one 13 away cannot.
constexpr int kTalkRange = 12;
constexpr int kPageStack = 13;
// Compared with "greater than", so a page turns by itself once 10000 ms have passed.
constexpr int kAutoPageMs = 9999;
constexpr int kCursorArrow = 1;
constexpr int kCursorTextUp = 2;
constexpr int kCursorTextDown = 3;

GdialogCallHook call_hook = nullptr;
int saved_font = -1;

// Null is copied as an empty text, and a text too long for dest is cut but still terminated.
void copy_text(char* dest, size_t size, const char* text)
{
    std::snprintf(dest, size, "%s", text != nullptr ? text : "");
}

// The test seam answers in the screen's place while it is set.
bool hooked(const char* operation, Program* program, int list, int number, const char* text, int procedure,
    int reaction, int* result)
{
    // On false *result is left unset, so callers read it only after true.
    if (call_hook == nullptr) {
        return false;
    }
    *result = call_hook({operation, program, list, number, text, procedure, reaction});
    return true;
}

// Appends to the node. With a null text the option is known by list and number alone; a full node
// is left as it was.
int add_option(int list, int number, const char* text, int procedure, int reaction)
{
    if (gdNumOptions >= GDIALOG_OPTION_MAX) {
        debug_printf("\nError: dialog: Ran out of options!");
        return -1;
    }
    DialogueOption& option = dialogBlock.options[gdNumOptions++];
    option.list = list;
    option.number = number;
    option.reaction = reaction;
    option.procedure = procedure;
    // -1 means no button, which delete_option_buttons skips.
    option.button = -1;
    option.top = 0;
    option.text[0] = '\0';
    if (text != nullptr) {
        // The byte 0x95 and a space take the first two characters of the field; a text too long
        // for the rest is cut.
        std::snprintf(option.text, sizeof(option.text), "%c %s", 0x95, text);
    }
    return 0;
}

// Gives a node without options one to pick. Its procedure is 0, so picking it runs nothing, leaves
// gdNumOptions at 0 and ends the loop.
void add_implicit_option()
{
    if (gdNumOptions == 0) {
        add_option(GDIALOG_LIST_IMPLICIT, GDIALOG_LIST_IMPLICIT, nullptr, 0, GDIALOG_REACTION_NEUTRAL);
    }
}

// The pointers are nulled after the free, so an entry can be cleared again or refilled without a
// double free.
void free_review_texts(ReviewEntry& entry)
{
    if (entry.replyText != nullptr) {
        mem_free(entry.replyText);
        entry.replyText = nullptr;
    }
    if (entry.optionText != nullptr) {
        mem_free(entry.optionText);
        entry.optionText = nullptr;
    }
}

// The text must not be null. The caller owns the copy and releases it with mem_free; it is null
// when memory runs out.
char* copy_to_heap(const char* text)
{
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(mem_malloc(length + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, length + 1);
    }
    return copy;
}

// Goes through the whole array and not just gdNumOptions, since set_reply and gDialogProcessChoice
// zero that count without touching the buttons.
void delete_option_buttons()
{
    for (int i = 0; i < GDIALOG_OPTION_MAX; i++) {
        if (dialogBlock.options[i].button != -1) {
            win_delete_button(dialogBlock.options[i].button);
            dialogBlock.options[i].button = -1;
        }
    }
}

// The reply window's arrows show while the reply has several pages.
void reply_arrow_up(int /*button*/, int /*code*/)
{
    if (gdReplyTooBig) {
        gmouse_set_cursor(kCursorTextUp);
    }
}

void reply_arrow_down(int /*button*/, int /*code*/)
{
    if (gdReplyTooBig) {
        gmouse_set_cursor(kCursorTextDown);
    }
}

void reply_arrow_restore(int /*button*/, int /*code*/)
{
    // Not tied to gdReplyTooBig: the reply may have become a single page while the arrow was
    // showing.
    gmouse_set_cursor(kCursorArrow);
}

// The buttons send the arrow key codes, so the loop handles a click and a key press in the same
// branch. If one cannot be registered, the keys still work.
void add_reply_button(int y, int code)
{
    int button = win_register_button(gReplyWin, 1, y, 377, 28, -1, -1, code, -1, nullptr, nullptr, nullptr, 0);
    if (button == -1) {
        return;
    }
    win_register_button_sound_func(button, gsound_red_butt_press, gsound_red_butt_release);
    win_register_button_func(button, code == KEY_CODE_UP ? reply_arrow_up : reply_arrow_down, reply_arrow_restore,
        nullptr, nullptr);
}

// On failure neither window is left, so gDialogProcess has only the font to put back. The two
// buttons fill the reply window's 58 rows between its edges: rows 1 to 28 and 29 to 56.
int create_windows()
{
    int x = gdialog_area_x();
    int y = gdialog_area_y();
    gReplyWin = win_add(x + 135, y + 225, 379, 58, 256, WIN_ON_TOP);
    if (gReplyWin == -1) {
        return -1;
    }
    add_reply_button(1, KEY_CODE_UP);
    add_reply_button(29, KEY_CODE_DOWN);
    gOptionWin = win_add(x + 127, y + 335, 393, 117, 256, WIN_ON_TOP);
    if (gOptionWin == -1) {
        win_delete(gReplyWin);
        gReplyWin = -1;
        return -1;
    }
    return 0;
}

void delete_windows()
{
    if (gReplyWin != -1) {
        win_delete(gReplyWin);
        gReplyWin = -1;
    }
    if (gOptionWin != -1) {
        win_delete(gOptionWin);
        gOptionWin = -1;
    }
}

// Re-centres the view after a conversation: on the player when he moved.
void recentre()
{
    if (obj_dude != nullptr && gdPlayerTile != obj_dude->tile) {
        gdCenterTile = obj_dude->tile;
    }
    // Nothing scrolls unless gdDialogWentOff was set after gdialog_enter cleared it.
    if (gdDialogWentOff && gdCenterTile != -1) {
        tile_scroll_to(gdCenterTile, 2);
    }
}

// Takes down the screen a conversation left open, as far as it got: the barter or control panel, then the
// screen itself (not while the barter panel is being built).
void close_leftover_screen()
{
    gdialog_free_speech();
    if (gdialog_state == 1) {
        // Tested before dialogue_state, because gdialog_run_barter already sets that to talk while
        // the change of panels is still pending.
        if (dialogue_switch_mode == GDIALOG_SWITCH_TO_TALK) {
            talk_to_destroy_barter_win();
        } else if (dialogue_switch_mode == GDIALOG_SWITCH_BUILD_BARTER) {
            // request_barter sets the barter state before gdialog_head_mode_work swaps the panels,
            // so the talk panel is the one still up.
            talk_to_destroy_dialogue_win();
        } else if (dialogue_state == GDIALOG_STATE_TALK) {
            talk_to_destroy_dialogue_win();
        } else {
            talk_to_destroy_barter_win();
        }
        if (dialogue_switch_mode != GDIALOG_SWITCH_BUILD_BARTER) {
            dialogue_switch_mode = GDIALOG_SWITCH_NONE;
            scr_dialogue_exit();
        }
    }
    gdialog_state = 0;
    dialogue_state = GDIALOG_STATE_NONE;
    dialogue_switch_mode = GDIALOG_SWITCH_NONE;
    recentre();
}

// With show false the text goes only to the debug log, as for talks entered from
// dialogue_system_enter.
void range_message(int number, bool show)
{
    const char* text = gdialog_proto_message(number);
    if (text == nullptr) {
        debug_printf("\nError: gdialog: Can't find message!");
        return;
    }
    if (show) {
        display_print(text);
    } else {
        debug_printf("%s", text);
    }
}

// The reply pages the loop has reached: page 0 starts at offset 0.
struct Pages {
    // Where each reached page starts in the reply; entries 0 to reached are valid, and shown is
    // never above reached.
    int offsets[kPageStack];
    int shown;
    int reached;
};

void draw_page(const Pages& pages)
{
    // pageOffset goes in as the start of the page to draw. After the draw it is read as the start
    // of the next page, or 0 when the reply ends here.
    dialogBlock.pageOffset = pages.offsets[pages.shown];
    gDialogProcessReply();
}

// Pushes the page after the last one reached; false when the reply ends there or the stack is full, so the
// thirteenth page counts as the last.
bool push_next_page(Pages& pages)
{
    // Only valid while the last page reached is the one on screen, since pageOffset belongs to the
    // page drawn last. If page 0 leaves 240, offsets[1] becomes 240 and page 1 is drawn; with
    // reached at 12 the stack is full and nothing is pushed.
    if (dialogBlock.pageOffset == 0 || pages.reached + 1 >= kPageStack) {
        return false;
    }
    pages.reached++;
    pages.offsets[pages.reached] = dialogBlock.pageOffset;
    pages.shown = pages.reached;
    draw_page(pages);
    return true;
}

// The same test as in push_next_page without the push; it decides whether the timer stays armed.
bool more_pages(const Pages& pages)
{
    return dialogBlock.pageOffset != 0 && pages.reached + 1 < kPageStack;
}

// Maps a key or click code to an option index: '3' gives 2. The first GDIALOG_KEYED_OPTIONS
// options answer only to digits, later ones only to click codes. The caller still has to compare
// the index with gdNumOptions.
int choice_index(int code)
{
    if (code >= '1' && code < '1' + GDIALOG_KEYED_OPTIONS) {
        return code - '1';
    }
    if (code >= GDIALOG_OPTION_CLICK + GDIALOG_KEYED_OPTIONS && code < GDIALOG_OPTION_CLICK + GDIALOG_OPTION_MAX) {
        return code - GDIALOG_OPTION_CLICK;
    }
    return -1;
}

} // namespace

// Brings the hook to operations defined outside this unit; the fields it has no arguments for are
// passed as null or 0.
bool gdialog_call_hooked(const char* operation, int list, int number, int* result)
{
    return hooked(operation, nullptr, list, number, nullptr, 0, 0, result);
}

void gdialog_set_call_hook(GdialogCallHook hook)
{
    call_hook = hook;
}

int gdialog_init()
{
    return 0;
}

int gdialog_reset()
{
    gdialog_free_speech();
    return 0;
}

int gdialog_exit()
{
    gdialog_free_speech();
    return 0;
}

bool dialog_active()
{
    return dialog_state_fix != 0;
}

bool gdialog_shows_talking_head()
{
    // The art type sits in bits 24 to 27: 0x08000005 shifted right by 24 and masked gives 8.
    return dialogue_head != -1 && (dialogue_head >> 24 & 0xF) == 8;
}

// -1 means the talk was refused before it began; once the talk procedure has been run the result
// is 0, however the talk ended.
int gdialog_enter(Object* target, int show)
{
    // Cleared before the checks, because dialogue_system_enter calls recentre even after a refusal
    // and an old flag would scroll the view.
    gdDialogWentOff = false;
    if (target == nullptr || combat_running()) {
        return -1;
    }
    Script* script;
    if (target->sid == -1 || scr_ptr(target->sid, &script) == -1) {
        return -1;
    }
    // Items and spatial scripts skip both the sight and the distance test.
    if (pid_type(target->pid) != OBJ_TYPE_ITEM && (target->sid >> 24) != SCRIPT_TYPE_SPATIAL) {
        // The path is searched with the sight-blocking test and its steps are not wanted; a length
        // of 0 means that nothing connects the two tiles.
        if (make_path_func(obj_dude, obj_dude->tile, target->tile, nullptr, 0, obj_sight_blocking_at) == 0) {
            range_message(kProtoMessageNoSight, show != 0);
            return -1;
        }
        if (tile_dist(obj_dude->tile, target->tile) > kTalkRange) {
            range_message(kProtoMessageTooFar, show != 0);
            return -1;
        }
    }

    // Noted before any script runs, since recentre compares the player's later tile with it.
    gdPlayerTile = obj_dude->tile;
    gdBarterMod = 0;
    gdCenterTile = tile_center_tile;
    int bk_was_running = map_disable_bk_processes();
    ObjectHandle speaker = obj_handle(target);
    dialog_target = speaker;
    // From here dialog_active() is true, which gdActivateBarter requires.
    dialog_state_fix = 1;
    dialogue_just_started = 1;

    // Any script the talk runs may destroy the speaker: one gone is as one whose script went, and whatever
    // screen its talk opened and could no longer close is taken down.
    ProcRun run = scr_run_obj_proc_as_set(target, SCRIPT_PROC_TALK);
    if (!run.self_lives) {
        close_leftover_screen();
        // A script may have named another target meanwhile; that one is kept.
        if (dialog_target == speaker) {
            dialog_target = OBJ_HANDLE_NONE;
        }
        gmouse_3d_on();
    } else if (run.script == nullptr || target->sid == -1) {
        gmouse_3d_on();
    } else if (!run.overridden() && dialogue_state == GDIALOG_STATE_BARTER) {
        // The conversation ended while bartering.
        close_leftover_screen();
    } else {
        dialogue_just_started = 0;
    }

    // Background processes are resumed only if they were running before, so a caller that had
    // stopped them finds them stopped.
    if (bk_was_running != 0) {
        map_enable_bk_processes();
    }
    scr_exec_map_update_scripts();
    // Dropped only after the map update scripts, which therefore still see dialog_active() as
    // true.
    dialog_state_fix = 0;
    return 0;
}

void dialogue_system_enter()
{
    if (game_state() != GAME_STATE_DIALOG_REQUESTED) {
        return;
    }
    game_state_update();
    gdDialogTurnMouseOff = true;
    soundUpdate();
    // The result is ignored: after a refusal the game still moves on to GAME_STATE_AFTER_DIALOG
    // and does not stay in the dialogue state.
    gdialog_enter(gdialog_target(), 0);
    soundUpdate();
    recentre();
    gdDialogTurnMouseOff = false;
    game_state_request(GAME_STATE_AFTER_DIALOG);
    game_state_update();
}

// The review keeps the whole conversation: it is emptied when the screen opens and closes, not per node.
int gDialogStart()
{
    int result;
    if (hooked("gDialogStart", nullptr, 0, 0, nullptr, 0, 0, &result)) {
        return result;
    }
    gdNumOptions = 0;
    return 0;
}

// Starts a new node: records the reply in the review, fills the block and empties the option list,
// so options have to be added after the reply. A null text means a numbered message.
static void set_reply(Program* program, int list, int number, const char* text)
{
    review_has_reply = curReviewSlot < GDIALOG_REVIEW_MAX;
    if (review_has_reply) {
        ReviewEntry& entry = reviewList[curReviewSlot++];
        free_review_texts(entry);
        entry.replyList = list;
        entry.replyNumber = number;
        // Marks the reply as unanswered until gDialogProcessChoice fills in the pick.
        entry.optionList = GDIALOG_LIST_NONE;
        entry.optionNumber = GDIALOG_LIST_NONE;
        if (text != nullptr) {
            entry.replyText = copy_to_heap(text);
        }
    } else {
        debug_printf("\nError: Ran out of review slots!");
    }
    // The options' procedure numbers index this program's table, so gDialogProcessChoice runs them
    // here.
    dialogBlock.program = program;
    dialogBlock.replyList = list;
    dialogBlock.replyNumber = number;
    dialogBlock.pageOffset = 0;
    // A literal reply longer than the field is cut to it.
    copy_text(dialogBlock.replyText, sizeof(dialogBlock.replyText), text);
    gdNumOptions = 0;
}

int gDialogReply(Program* program, int list, int number)
{
    int result;
    if (hooked("gDialogReply", program, list, number, nullptr, 0, 0, &result)) {
        return result;
    }
    set_reply(program, list, number, nullptr);
    return 0;
}

int gDialogReplyStr(Program* program, int list, const char* text)
{
    int result;
    if (hooked("gDialogReplyStr", program, list, 0, text, 0, 0, &result)) {
        return result;
    }
    // The list reaches only the hook. Null becomes an empty text, because set_reply would take
    // null for a numbered message.
    set_reply(program, GDIALOG_LIST_LITERAL, GDIALOG_LIST_LITERAL, text != nullptr ? text : "");
    return 0;
}

int gDialogOption(int list, int number, const char* procedureName, int reaction)
{
    int result;
    if (hooked("gDialogOption", nullptr, list, number, procedureName, 0, reaction, &result)) {
        return result;
    }
    // Procedure 0 means that picking this option runs nothing, which ends the loop.
    return add_option(list, number, nullptr, 0, reaction);
}

int gDialogOptionStr(int list, const char* text, const char* /*procedureName*/, int reaction)
{
    int result;
    if (hooked("gDialogOptionStr", nullptr, list, 0, text, 0, reaction, &result)) {
        return result;
    }
    return add_option(GDIALOG_LIST_LITERAL, GDIALOG_LIST_LITERAL, text != nullptr ? text : "", 0, reaction);
}

int gDialogOptionProc(int list, int number, int procedure, int reaction)
{
    int result;
    if (hooked("gDialogOptionProc", nullptr, list, number, nullptr, procedure, reaction, &result)) {
        return result;
    }
    return add_option(list, number, nullptr, procedure, reaction);
}

int gDialogOptionProcStr(int list, const char* text, int procedure, int reaction)
{
    int result;
    if (hooked("gDialogOptionProcStr", nullptr, list, 0, text, procedure, reaction, &result)) {
        return result;
    }
    return add_option(GDIALOG_LIST_LITERAL, GDIALOG_LIST_LITERAL, text != nullptr ? text : "", procedure,
        reaction);
}

int gDialogGo()
{
    int result;
    if (hooked("gDialogGo", nullptr, 0, 0, nullptr, 0, 0, &result)) {
        return result;
    }
    // gDialogSayMessage leaves this mark once its reply has been shown; until a new reply is set
    // there is nothing to run.
    if (dialogBlock.replyList == GDIALOG_LIST_IMPLICIT) {
        return 0;
    }
    add_implicit_option();
    result = gDialogProcess();
    gdNumOptions = 0;
    return result;
}

int gDialogSayMessage()
{
    int result;
    if (hooked("gDialogSayMessage", nullptr, 0, 0, nullptr, 0, 0, &result)) {
        return result;
    }
    mouse_show();
    if (dialogBlock.replyList != GDIALOG_LIST_IMPLICIT) {
        add_implicit_option();
        gDialogProcess();
    }
    gdNumOptions = 0;
    // Marks the reply as spent, so a following gDialogGo or gDialogSayMessage does not show it
    // again.
    dialogBlock.replyList = GDIALOG_LIST_IMPLICIT;
    return 0;
}

void gdialogSetBarterMod(int modifier)
{
    int result;
    // The modifier travels in the hook's list field.
    if (hooked("gdialogSetBarterMod", nullptr, modifier, 0, nullptr, 0, 0, &result)) {
        return;
    }
    gdBarterMod = modifier;
}

// Records the pick, lets the head react and runs the option's procedure. The index must be below
// gdNumOptions. Returns 0 when a next node was built and drawn, -1 when the talk is over.
int gDialogProcessChoice(int index)
{
    mouse_hide();
    delete_option_buttons();
    // A copy, independent of the slot that the next node's options may refill.
    DialogueOption option = dialogBlock.options[index];

    if (curReviewSlot > 0 && review_has_reply) {
        ReviewEntry& entry = reviewList[curReviewSlot - 1];
        if (entry.optionText != nullptr) {
            mem_free(entry.optionText);
            entry.optionText = nullptr;
        }
        // A literal option is stored as text, including its 0x95 prefix; a numbered one needs only
        // its list and number.
        if (option.list == GDIALOG_LIST_LITERAL) {
            entry.optionList = GDIALOG_LIST_LITERAL;
            entry.optionNumber = GDIALOG_LIST_LITERAL;
            entry.optionText = copy_to_heap(option.text);
        } else {
            entry.optionList = option.list;
            entry.optionNumber = option.number;
        }
    } else if (curReviewSlot >= GDIALOG_REVIEW_MAX) {
        debug_printf("\nError: Ran out of review slots!");
    }

    can_start_new_fidget = 0;
    gdialog_free_speech();

    int reaction;
    switch (option.reaction) {
    case GDIALOG_REACTION_GOOD:
        reaction = -1;
        break;
    case GDIALOG_REACTION_NEUTRAL:
        reaction = 0;
        break;
    case GDIALOG_REACTION_BAD:
        reaction = 1;
        break;
    default:
        debug_printf("\nError: dialog: Empathy Perk: invalid reaction!");
        reaction = GDIALOG_REACTION_NEUTRAL;
        break;
    }

    demo_copy_title(gReplyWin);
    demo_copy_options(gOptionWin);
    win_draw(gReplyWin);
    win_draw(gOptionWin);
    gDialogProcessHighlight(index, true);
    talk_to_critter_reacts(reaction);

    // Zeroed before the procedure runs, so that any count found afterwards belongs to a new node.
    gdNumOptions = 0;
    // A script removed during the conversation leaves no program to run the procedure in.
    if (gdReenterLevel < 2 && option.procedure != 0 && interpretIsProgram(dialogBlock.program)) {
        // May come back into gDialogProcess through gDialogGo. At that second depth no procedure
        // is run, so a pick there just ends the inner loop.
        executeProcedure(dialogBlock.program, option.procedure);
    }
    mouse_show();
    if (gdNumOptions == 0) {
        return -1;
    }
    gDialogProcessUpdate();
    return 0;
}

// Shows the node and loops until a pick leads nowhere, '0' is pressed or the game is quitting.
// Returns -1 only when the windows cannot be made.
int gDialogProcess()
{
    if (gdReenterLevel == 0) {
        saved_font = text_curr();
        text_font(101);
        if (create_windows() == -1) {
            // The depth has not been raised yet, so putting back the font is all the undoing
            // needed.
            text_font(saved_font);
            return -1;
        }
    }
    gdReenterLevel++;
    gDialogProcessUpdate();

    Pages pages{};
    // The first page has just been drawn; an offset other than 0 means that text remains.
    gdReplyTooBig = dialogBlock.pageOffset != 0;
    // While armed, the timer or the space bar turns pages; the first use of an arrow disarms it
    // and leaves paging to the reader.
    bool armed = gdReplyTooBig;
    uint32_t shown_at = get_time();

    while (true) {
        sharedFpsLimiter.mark();
        int code = convertMouseWheelToArrowKey(get_input());
        if (kb_is_quit_key(code)) {
            game_quit_with_confirm();
        }
        if (game_user_wants_to_quit != 0) {
            break;
        }

        int ax = gdialog_area_x();
        int ay = gdialog_area_y();
        // The rectangle is the reply window's: 135 + 379 = 514 and 225 + 58 = 283.
        if (code == -2 && !mouse_in(ax + 135, ay + 225, ax + 514, ay + 283)) {
            if (gmouse_get_cursor() != kCursorArrow) {
                gmouse_set_cursor(kCursorArrow);
            }
        } else {
            // Pressing 'b' or 'a' only files a request; the other screen runs from here once
            // gdialog_head_mode_work has moved the mode on. The code just read is dropped.
            if (dialogue_switch_mode == GDIALOG_SWITCH_RUN_BARTER) {
                gdialog_run_barter();
                continue;
            }
            if (dialogue_switch_mode == GDIALOG_SWITCH_RUN_ASK) {
                gdialog_run_about();
                continue;
            }
            if (code == 'b') {
                talk_to_pressed_barter(-1, code);
            } else if (code == 'a') {
                talk_to_pressed_about(-1, code);
            }
        }

        if (gdReplyTooBig) {
            if (armed && (elapsed_time(shown_at) > kAutoPageMs || code == ' ')) {
                push_next_page(pages);
                shown_at = get_time();
                armed = more_pages(pages);
            } else if (code == KEY_CODE_UP && pages.shown > 0) {
                pages.shown--;
                draw_page(pages);
                armed = false;
            } else if (code == KEY_CODE_DOWN) {
                // Pages already reached are redrawn from their stored offsets; only past the last
                // of them is a new one pushed.
                if (pages.shown < pages.reached) {
                    pages.shown++;
                    draw_page(pages);
                } else if (push_next_page(pages)) {
                    shown_at = get_time();
                }
                armed = false;
            }
        }

        if (code >= GDIALOG_OPTION_HOVER && code < GDIALOG_OPTION_HOVER + GDIALOG_OPTION_MAX) {
            gDialogProcessHighlight(code - GDIALOG_OPTION_HOVER, true);
        } else if (code >= GDIALOG_OPTION_LEAVE && code < GDIALOG_OPTION_LEAVE + GDIALOG_OPTION_MAX) {
            gDialogProcessHighlight(code - GDIALOG_OPTION_LEAVE, false);
        } else if (code == '0') {
            // '0' leaves without a pick: no procedure runs and the review entry stays unanswered.
            delete_option_buttons();
            break;
        } else {
            int index = choice_index(code);
            if (index != -1 && index < gdNumOptions) {
                // The next node starts at page 0, so offsets of the old reply must not survive.
                pages = Pages{};
                if (gDialogProcessChoice(index) == -1) {
                    break;
                }
                shown_at = get_time();
                gdReplyTooBig = dialogBlock.pageOffset != 0;
                armed = gdReplyTooBig;
            }
        }

        renderPresent();
        sharedFpsLimiter.throttle();
    }

    gdReenterLevel--;
    // An inner loop leaves the windows and the font to the outermost one, which still uses them.
    if (gdReenterLevel == 0) {
        delete_option_buttons();
        delete_windows();
        text_font(saved_font);
    }
    return 0;
}

// Clears the slots past curReviewSlot too. With review_has_reply false, a pick made before the
// next reply is not recorded.
void gdialog_review_reset()
{
    for (ReviewEntry& entry : reviewList) {
        entry.replyList = 0;
        entry.replyNumber = 0;
        entry.optionList = 0;
        entry.optionNumber = 0;
        free_review_texts(entry);
    }
    curReviewSlot = 0;
    review_has_reply = false;
}

} // namespace drovane
