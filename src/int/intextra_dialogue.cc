// Game opcodes: dialogue and barter.
// Up the layers: the dialogue opcodes drive the dialogue screen the scripts build node by node.
#include "int/intextra_args.h"
#include "int/intextra_local.h"

#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/perk.h"
#include "game/rules/reaction.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/screens/gdialog.h"
#include "game/base/game_shared.h"
#include "game/base/game_state.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "plib/vxw/debug.h"

namespace drovane {

// Interpreter handlers that pop their arguments from the calling script's stack and forward them
// to the dialogue screen. start_gdialog settles head, background and mood and calls
// scr_dialogue_init. gsay_start then opens the say phase, the reply and option handlers fill it
// through set_reply and add_option, and gsay_end passes control to gDialogGo. The handlers share
// dialogue_mood, dialogue_head and dialog_target. Pops run from the last pushed argument to the
// first, and handlers pop everything before they can return, so a refused request still leaves the
// stack balanced.
int dialogue_mood = 4;

namespace {

constexpr int PERK_SMOOTH_TALKER = 49;
// The built-in continue option: message pair -2, -2.
constexpr int CONTINUE_MESSAGE = -2;
constexpr int REACTION_NEUTRAL = 50;
constexpr int MOOD_GOOD = 1;
constexpr int MOOD_NEUTRAL = 4;
constexpr int MOOD_BAD = 7;
constexpr int ART_TYPE_HEAD = 8;

const char* program_name(Program* program)
{
    return program->name != nullptr ? program->name : "";
}

bool value_is_string(const ProgramValue& value)
{
    // The dynamic bit is masked out, so a string counts as one with or without it.
    return (value.opcode & ~VALUE_TYPE_DYNAMIC_BIT) == VALUE_TYPE_STRING;
}

const char* value_text(Program* program, const ProgramValue& value)
{
    const char* text = interpretGetString(program, value.opcode, value.integerValue);
    // An unreadable string becomes an empty one, so callers never pass a null text on.
    return text != nullptr ? text : "";
}

// The reply of gsay_reply and gsay_message; a value of another kind ends the program with the opcode's text.
void set_reply(Program* program, int list, const ProgramValue& msg, const char* name, int argument)
{
    // A string is shown as it is, while an integer goes on together with list as a message pair.
    if (value_is_string(msg)) {
        gDialogReplyStr(program, list, value_text(program, msg));
    } else if (msg.opcode == VALUE_TYPE_INT) {
        gDialogReply(program, list, msg.integerValue);
    } else {
        // argument only fills the error text: gsay_reply passes 0 and gsay_message passes 1.
        interpretError("script error: %s: invalid arg %d to %s", program_name(program), argument, name);
    }
}

// Adds an option as gsay_option and giq_option do. A procedure index is checked against the program's procedure
// table now: the dialogue loop runs it in this program when the player chooses the option.
void add_option(Program* program, int list, const ProgramValue& msg, const ProgramValue& proc, int reaction,
    const char* name, bool iqOption)
{
    // The message and the procedure can each be a string or an integer, which gives four dialogue
    // calls. A procedure given by name is passed on here without being looked up.
    if (value_is_string(proc)) {
        const char* procName = value_text(program, proc);
        if (value_is_string(msg)) {
            gDialogOptionStr(list, value_text(program, msg), procName, reaction);
        } else if (msg.opcode == VALUE_TYPE_INT) {
            gDialogOption(list, msg.integerValue, procName, reaction);
        } else {
            interpretError("script error: %s: invalid arg %d to %s", program_name(program), 1, name);
        }
        return;
    }
    if (proc.opcode == VALUE_TYPE_INT) {
        // The message kind is tested before the index, so a bad message ends the program even when
        // the index is bad too. The last branch below relies on this: whatever is not a string
        // there must be an integer.
        if (!value_is_string(msg) && msg.opcode != VALUE_TYPE_INT) {
            interpretError("script error: %s: invalid arg %d to %s", program_name(program), 1, name);
        }
        // Valid indices run from 0 to procedureCount - 1. With 5 procedures, 4 is accepted, while
        // 5 and -1 are logged and the option is left out; the script itself carries on.
        if (proc.integerValue < 0 || proc.integerValue >= program->procedureCount) {
            debug_printf("\nScript Error: %s: op_%s: no procedure %d", program_name(program), name,
                proc.integerValue);
            return;
        }
        if (value_is_string(msg)) {
            gDialogOptionProcStr(list, value_text(program, msg), proc.integerValue, reaction);
        } else {
            gDialogOptionProc(list, msg.integerValue, proc.integerValue, reaction);
        }
        return;
    }
    // Reached only when the procedure is neither a string nor an integer. giq_option names itself
    // in the error, and gsay_option falls to the sayOption text.
    if (iqOption) {
        interpretError("script error: %s: invalid arg %d to %s", program_name(program), 3, name);
    }
    interpretError("Invalid arg 3 to sayOption");
}

void op_start_gdialog(Program* program)
{
    int background = programStackPopInteger(program);
    int head = programStackPopInteger(program);
    int mood = programStackPopInteger(program);
    Object* who = opPopObject(program);
    // The first argument the script pushed is discarded, but it must still be popped to keep the
    // stack balanced.
    programStackPopInteger(program);
    if (combat_running()) {
        return;
    }
    if (who == nullptr) {
        dbg_error(program, "start_gdialog", DBG_ERROR_OBJ_NULL);
        return;
    }
    // Cleared before the remaining checks and before the head argument is read, so a head from an
    // earlier conversation cannot carry over.
    dialogue_head = -1;
    Proto* proto;
    // The prototype is fetched only to prove that it exists; a critter without one starts no
    // dialogue.
    if (pid_type(who->pid) == OBJ_TYPE_CRITTER && proto_ptr(who->pid, &proto) == -1) {
        return;
    }
    // A head of -1 means none, and then the script's own mood argument stands.
    if (head != -1) {
        dialogue_head = art_id(ART_TYPE_HEAD, head, 0, 0, 0);
    }
    gdialog_set_background(background);
    dialogue_mood = mood;
    // With a head the mood comes from how the one the game asked to talk to feels about the player; a target
    // destroyed since it was named gives no mood.
    Object* asked = gdialog_target();
    if (dialogue_head != -1 && asked != nullptr) {
        // Indexed by reaction level: 0 gives 7, 1 gives 4 and 2 gives 1. A level outside 0 to 2
        // leaves the script's mood in place.
        static const int moods[3] = {MOOD_BAD, MOOD_NEUTRAL, MOOD_GOOD};
        int level = reaction_to_level(reaction_get(asked));
        if (level >= 0 && level <= 2) {
            dialogue_mood = moods[level];
        }
    }
    // The target is the object found from the running program, not the popped who, which served
    // only the null and prototype checks above.
    dialog_target = obj_handle(scr_find_obj_from_program(program));
    scr_dialogue_init(dialogue_head, dialogue_mood);
}

void op_end_dialogue(Program*)
{
    // When the exit reports -1 the target is kept, so dialog_target is cleared only for a
    // conversation that did end.
    if (scr_dialogue_exit() != -1) {
        dialog_target = OBJ_HANDLE_NONE;
    }
}

void op_dialogue_reaction(Program* program)
{
    int mood = programStackPopInteger(program);
    dialogue_mood = mood;
    talk_to_critter_reacts(mood);
}

void op_barter_offer(Program* program)
{
    programStackPopInteger(program);
    programStackPopInteger(program);
    programStackPopInteger(program);
}

void op_barter_asking(Program* program)
{
    programStackPopInteger(program);
    programStackPopInteger(program);
    programStackPopInteger(program);
}

void op_dialogue_system_enter(Program* program)
{
    Script* script;
    if (scr_ptr(scr_find_sid_from_program(program), &script) == -1) {
        return;
    }
    Object* self = opSelf(program);
    if (self == nullptr) {
        return;
    }
    // The activity test applies to critters alone; an object of another type passes it and may
    // start a dialogue.
    if (pid_type(self->pid) == OBJ_TYPE_CRITTER && !critter_is_active(self)) {
        return;
    }
    if (combat_running()) {
        return;
    }
    // The target is recorded only once the state request has been accepted, so a refused request
    // leaves the previous one untouched.
    if (game_state_request(GAME_STATE_DIALOG) != -1) {
        dialog_target = obj_handle(self);
    }
}

void op_gsay_start(Program* program)
{
    opGuardBegin(program);
    if (gDialogStart() != 0) {
        // The guard is closed before interpretError, because that call ends the program and the
        // closing call below would not be reached.
        opGuardEnd(program);
        interpretError("Error starting dialog.");
    }
    opGuardEnd(program);
}

void op_gsay_end(Program* program)
{
    opGuardBegin(program);
    gDialogGo();
    opGuardEnd(program);
}

void op_gsay_reply(Program* program)
{
    opGuardBegin(program);
    // Popped as a raw value, not an integer, because the message may be a string; set_reply sorts
    // out the kind.
    ProgramValue msg = programStackPopValue(program);
    int list = programStackPopInteger(program);
    set_reply(program, list, msg, "gsay_reply", 0);
    opGuardEnd(program);
}

void op_gsay_option(Program* program)
{
    opGuardBegin(program);
    int reaction = programStackPopInteger(program);
    ProgramValue proc = programStackPopValue(program);
    ProgramValue msg = programStackPopValue(program);
    int list = programStackPopInteger(program);
    add_option(program, list, msg, proc, reaction, "gsay_option", false);
    opGuardEnd(program);
}

// The reaction argument is dropped: the continue option always reacts neutrally.
void op_gsay_message(Program* program)
{
    opGuardBegin(program);
    programStackPopInteger(program);
    ProgramValue msg = programStackPopValue(program);
    int list = programStackPopInteger(program);
    set_reply(program, list, msg, "gsay_message", 1);
    // The reply needs something to click, so a continue option with no procedure is added before
    // gDialogSayMessage is called.
    gDialogOption(CONTINUE_MESSAGE, CONTINUE_MESSAGE, nullptr, REACTION_NEUTRAL);
    gDialogSayMessage();
    opGuardEnd(program);
}

// A negative iq offers the option to players at or below -iq: the lines for dim characters.
void op_giq_option(Program* program)
{
    opGuardBegin(program);
    int reaction = programStackPopInteger(program);
    ProgramValue proc = programStackPopValue(program);
    ProgramValue msg = programStackPopValue(program);
    int list = programStackPopInteger(program);
    // iq was pushed first and so comes off last. All five arguments are popped before the test,
    // even when the option is then withheld.
    int iq = programStackPopInteger(program);
    int playerIq = 0;
    if (obj_dude != nullptr) {
        // Perk ranks add to intelligence. Intelligence 5 with one rank counts as 6: an iq of 6 is
        // met, but an iq of -5 is not, since 6 is above 5. Without a player the value stays 0,
        // which meets zero and negative limits only.
        playerIq = stat_level(obj_dude, STAT_INTELLIGENCE) + perk_level(PERK_SMOOTH_TALKER);
    }
    bool offered = iq >= 0 ? playerIq >= iq : playerIq <= -iq;
    if (offered) {
        add_option(program, list, msg, proc, reaction, "giq_option", true);
    }
    opGuardEnd(program);
}

void op_gdialog_barter(Program* program)
{
    int modifier = programStackPopInteger(program);
    // A failed barter is only logged, and the script continues.
    if (gdActivateBarter(modifier) == -1) {
        debug_printf("\nScript Error: gdialog_barter: failed");
    }
}

void op_gdialog_set_barter_mod(Program* program)
{
    gdialogSetBarterMod(programStackPopInteger(program));
}

} // namespace

void intExtraRegisterDialogue()
{
    interpretAddFunc(0x80DE, op_start_gdialog);
    interpretAddFunc(0x80DF, op_end_dialogue);
    interpretAddFunc(0x80E0, op_dialogue_reaction);
    interpretAddFunc(0x80E5, op_barter_offer);
    interpretAddFunc(0x80E6, op_barter_asking);
    interpretAddFunc(0x80F9, op_dialogue_system_enter);
    interpretAddFunc(0x811C, op_gsay_start);
    interpretAddFunc(0x811D, op_gsay_end);
    interpretAddFunc(0x811E, op_gsay_reply);
    interpretAddFunc(0x811F, op_gsay_option);
    interpretAddFunc(0x8120, op_gsay_message);
    interpretAddFunc(0x8121, op_giq_option);
    interpretAddFunc(0x8129, op_gdialog_barter);
    interpretAddFunc(0x814E, op_gdialog_set_barter_mod);
}

} // namespace drovane
