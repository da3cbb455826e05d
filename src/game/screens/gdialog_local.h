// State and routines the dialogue screen's files share: the node, the review list, the mode switches, the
// windows, the talking head and the ask-about box.
#pragma once

namespace drovane {

struct Art;
struct CacheEntry;
struct Object;
struct Program;

constexpr int GDIALOG_OPTION_MAX = 30;
constexpr int GDIALOG_REVIEW_MAX = 80;
constexpr int GDIALOG_REPLY_TEXT = 2700;
constexpr int GDIALOG_MESSAGE_TEXT = 900;
// Lists below -2 hold text in place of a message number.
constexpr int GDIALOG_LIST_LITERAL = -4;
constexpr int GDIALOG_LIST_NONE = -3;
constexpr int GDIALOG_LIST_CONTINUE = -2;
constexpr int GDIALOG_LIST_IMPLICIT = -1;
constexpr int GDIALOG_REACTION_GOOD = 49;
constexpr int GDIALOG_REACTION_NEUTRAL = 50;
constexpr int GDIALOG_REACTION_BAD = 51;

// Options from the tenth on have no number key: a click on one gives this code plus its index.
constexpr int GDIALOG_OPTION_CLICK = 1400;
constexpr int GDIALOG_OPTION_HOVER = 1200;
constexpr int GDIALOG_OPTION_LEAVE = 1300;
constexpr int GDIALOG_KEYED_OPTIONS = 9;

// Shown where a message a reply, an option or the review needs is missing.
extern const char* const gdialog_missing_text;

struct DialogueOption {
    int list;
    int number;
    int reaction;
    int procedure;
    int button;
    int top;
    char text[GDIALOG_MESSAGE_TEXT];
};

struct DialogueBlock {
    Program* program;
    int replyList;
    int replyNumber;
    int pageOffset;
    char replyText[GDIALOG_REPLY_TEXT];
    DialogueOption options[GDIALOG_OPTION_MAX];
};

struct ReviewEntry {
    int replyList;
    int replyNumber;
    char* replyText;
    int optionList;
    int optionNumber;
    char* optionText;
};

enum DialogueSwitchMode {
    GDIALOG_SWITCH_NONE = 0,
    GDIALOG_SWITCH_TO_TALK = 1,
    GDIALOG_SWITCH_BUILD_BARTER = 2,
    GDIALOG_SWITCH_RUN_BARTER = 3,
    GDIALOG_SWITCH_ASK_REQUESTED = 5,
    GDIALOG_SWITCH_RUN_ASK = 6,
};

enum DialogueState {
    GDIALOG_STATE_NONE = 0,
    GDIALOG_STATE_TALK = 1,
    GDIALOG_STATE_BARTER = 4,
};

// Flow (gdialog.cc).
extern DialogueBlock dialogBlock;
extern ReviewEntry reviewList[GDIALOG_REVIEW_MAX];
extern int curReviewSlot;
extern int gdNumOptions;
extern int dialog_state_fix;
extern int dialogue_just_started;
extern int dialogue_state;
extern int dialogue_switch_mode;
extern int gdialog_state;
extern int gdReenterLevel;
extern int gdBarterMod;
extern int gdCenterTile;
extern int gdPlayerTile;
extern bool gdDialogTurnMouseOff;
extern bool gdDialogWentOff;
extern bool gdReplyTooBig;
extern int gReplyWin;
extern int gOptionWin;
int gDialogProcess();
int gDialogProcessChoice(int index);
// The test seam of gdialog.h, for the operations of the other files: true when it answered.
bool gdialog_call_hooked(const char* operation, int list, int number, int* result);
// Clears every review entry and frees their texts.
void gdialog_review_reset();

// Drawing (gdialog_draw.cc).
extern int dialogueBackWindow;
extern int dialogueWindow;
extern unsigned char* headWindowBuffer;
// The 640 x 480 area every window of the screen is placed in.
int gdialog_area_x();
int gdialog_area_y();
void gDialogProcessUpdate();
void gDialogProcessReply();
void gDialogProcessHighlight(int index, bool on);
int gDialogRefreshOptionsRect(int win, int top, int bottom);
void demo_copy_title(int win);
void demo_copy_options(int win);
void gdialog_display_msg(const char* text);
int talk_to_create_dialogue_win();
void talk_to_destroy_dialogue_win();
int talk_to_create_barter_win();
void talk_to_destroy_barter_win();
void talk_to_pressed_review(int button, int code);
// Where the wrapping stopped: the byte offset of the first undrawn line, 0 when the text ended. With a null
// offset the text is drawn from its start. Returns the rectangle's new top.
struct TextRect {
    int left;
    int top;
    int right;
    int bottom;
};
int text_to_rect_func(unsigned char* buffer, TextRect* rect, const char* text, int* pageOffset, int lineHeight,
    int pitch, int color);
// Whether the reply and option windows are shown (the ask-about box and barter hide them).
void gdialog_show_windows(bool shown);
// Draws the frame around the head area back over a new head frame.
void gdialog_draw_frame_pieces();
// The text of a message of the prototype message file, null when missing.
const char* gdialog_proto_message(int number);

// The talking head (gdialog_head.cc).
extern int fidgetAnim;
extern int can_start_new_fidget;
extern int tocksWaiting;
extern int dialogue_seconds_since_last_input;
extern int backgroundIndex;
extern bool gdialog_speech_playing;
extern const unsigned char head_phoneme_lookup[48];
void head_bk();
void talk_to_set_up_fidget(int head, int mood);
void talk_to_play_transition(int code);
void talk_to_display_frame(Art* art, int frame);
void gdialog_free_speech();
// Forgets the fidget and lip art (unlocking it) when the screen closes or has no head.
void gdialog_head_release();
void gdialog_head_clear_fidget();
// The art and frame composed into the head area last (null art: the map view).
extern Art* gdialog_head_shown_art;
extern int gdialog_head_shown_frame;
// The locked fidget and lip art, null when none.
Art* gdialog_head_fidget_art();
Art* gdialog_head_lips_art();
extern int fidgetFID;
extern int fidgetFrameCounter;
extern int lipsFID;

// Ask-about and barter entry (gdialog_about.cc): the box's window (-1 closed) and its input with the cursor.
extern int about_win;
extern char about_input_string[128];
void talk_to_pressed_barter(int button, int code);
void talk_to_pressed_about(int button, int code);
void gdialog_run_barter();
void gdialog_run_about();
void gdialog_head_mode_work();
// Erases the barter panel's three temporary objects.
void gdialog_barter_objects_erase();
bool gdialog_control_panel_up();
void about_update_display(bool redraw);

} // namespace drovane
