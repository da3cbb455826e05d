// The dialogue screen.
#include "game/screens/gdialog.h"

#include "game/shell/game.h"

namespace drovane {

int gdialog_init()
{
    return 0;
}

// pending: stops the talking head's speech if it plays; no speech plays yet.
int gdialog_reset()
{
    return 0;
}

// pending: stops the talking head's speech if it plays; no speech plays yet.
int gdialog_exit()
{
    return 0;
}

// pending: set from the start to the end of a conversation.
bool dialog_active()
{
    return false;
}

// pending: runs the conversation's screen loop.
int gdialog_enter(Object* /*target*/, int /*flags*/)
{
    return -1;
}

// pending: whether the head shown has art type 8.
bool gdialog_shows_talking_head()
{
    return false;
}

// pending: loads the speech and its lip-sync data for the head.
void gdialog_setup_speech(const char* /*audioFileName*/)
{
}

// pending: runs the requested conversation; until the screen exists the request is dropped.
void dialogue_system_enter()
{
    if (game_state() == GAME_STATE_DIALOG_REQUESTED) {
        game_state_update();
        game_state_request(GAME_STATE_AFTER_DIALOG);
    }
}

Object* dialog_target = nullptr;
int dialogue_head = -1;

static GdialogCallHook call_hook = nullptr;

void gdialog_set_call_hook(GdialogCallHook hook)
{
    call_hook = hook;
}

static int gdialog_call(const char* operation, Program* program, int list, int number, const char* text,
    int procedure, int reaction, int result)
{
    if (call_hook == nullptr) {
        return result;
    }
    return call_hook({operation, program, list, number, text, procedure, reaction});
}

// pending: sets the review slot counter and the option count to 0.
int gDialogStart()
{
    return gdialog_call("gDialogStart", nullptr, 0, 0, nullptr, 0, 0, 0);
}

// pending: records a review entry and makes the message the node's reply, without options.
int gDialogReply(Program* program, int list, int number)
{
    return gdialog_call("gDialogReply", program, list, number, nullptr, 0, 0, 0);
}

// pending: the same with a copy of the literal text.
int gDialogReplyStr(Program* program, int list, const char* text)
{
    return gdialog_call("gDialogReplyStr", program, list, 0, text, 0, 0, 0);
}

// pending: appends an option that runs no procedure.
int gDialogOption(int list, int number, const char* procedureName, int reaction)
{
    return gdialog_call("gDialogOption", nullptr, list, number, procedureName, 0, reaction, 0);
}

// pending: appends a literal option that runs no procedure.
int gDialogOptionStr(int list, const char* text, const char* /*procedureName*/, int reaction)
{
    return gdialog_call("gDialogOptionStr", nullptr, list, 0, text, 0, reaction, 0);
}

// pending: appends an option that runs the procedure when chosen.
int gDialogOptionProc(int list, int number, int procedure, int reaction)
{
    return gdialog_call("gDialogOptionProc", nullptr, list, number, nullptr, procedure, reaction, 0);
}

// pending: appends a literal option that runs the procedure when chosen.
int gDialogOptionProcStr(int list, const char* text, int procedure, int reaction)
{
    return gdialog_call("gDialogOptionProcStr", nullptr, list, 0, text, procedure, reaction, 0);
}

// pending: adds the implicit option when there is none and runs the dialogue loop.
int gDialogGo()
{
    return gdialog_call("gDialogGo", nullptr, 0, 0, nullptr, 0, 0, 0);
}

// pending: shows the reply with its continue option and waits for it.
int gDialogSayMessage()
{
    return gdialog_call("gDialogSayMessage", nullptr, 0, 0, nullptr, 0, 0, 0);
}

// pending: opens the dialogue screen with the head and its mood.
int scr_dialogue_init(int head, int mood)
{
    return gdialog_call("scr_dialogue_init", nullptr, head, mood, nullptr, 0, 0, 0);
}

// pending: closes the dialogue screen; -1 while the barter panel is being built.
int scr_dialogue_exit()
{
    return gdialog_call("scr_dialogue_exit", nullptr, 0, 0, nullptr, 0, 0, 0);
}

// pending: selects the background picture behind the head.
int gdialog_set_background(int index)
{
    return gdialog_call("gdialog_set_background", nullptr, index, 0, nullptr, 0, 0, index);
}

// pending: keeps the modifier for the next barter screen.
void gdialogSetBarterMod(int modifier)
{
    gdialog_call("gdialogSetBarterMod", nullptr, modifier, 0, nullptr, 0, 0, 0);
}

// pending: asks the talking head's background work to switch to the barter screen.
int gdActivateBarter(int modifier)
{
    return gdialog_call("gdActivateBarter", nullptr, modifier, 0, nullptr, 0, 0, -1);
}

// pending: stops the talking head's animation and lip sync.
void gDialogDisableBK()
{
    gdialog_call("gDialogDisableBK", nullptr, 0, 0, nullptr, 0, 0, 0);
}

// pending: restarts the talking head's animation.
void gDialogEnableBK()
{
    gdialog_call("gDialogEnableBK", nullptr, 0, 0, nullptr, 0, 0, 0);
}

// pending: plays the head's change to the mood.
void talk_to_critter_reacts(int mood)
{
    gdialog_call("talk_to_critter_reacts", nullptr, mood, 0, nullptr, 0, 0, 0);
}

} // namespace drovane
