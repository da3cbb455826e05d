// The guard's conversation in the sample data set.
#include "support/dialog_sample.h"

#include <iterator>
#include <string>

#include "int/intrpret_opcodes.h"
#include "support/game_ops.h"
#include "support/map_writer.h"
#include "support/message_writer.h"
#include "support/script_writer.h"
#include "support/world_sample.h"

namespace drovane::test {

namespace {

// Builds the files that give two characters of the sample world a conversation: script bytes,
// message lists and an altered prototype. The two text tables feed both the message files and the
// lookups by number, so a test compares against the very words the game is given. The script
// builders refer to those texts by number through reply and option. dialog_sample_files gathers
// the results, and the order of its script list has to agree with the message list numbers the
// scripts push.
constexpr uint16_t OP_START_GDIALOG = 0x80DE;
constexpr uint16_t OP_END_DIALOGUE = 0x80DF;
constexpr uint16_t OP_GSAY_START = 0x811C;
constexpr uint16_t OP_GSAY_END = 0x811D;
constexpr uint16_t OP_GSAY_REPLY = 0x811E;
constexpr uint16_t OP_GSAY_OPTION = 0x811F;
constexpr uint16_t OP_GDIALOG_BARTER = 0x8129;
constexpr uint16_t OP_OBJ_IS_CARRYING_OBJ_PID = 0x80BA;
constexpr uint16_t OP_ADD_OBJ_TO_INVEN = 0x80D8;
constexpr uint16_t OP_SET_LOCAL_VAR = 0x80C2;
constexpr uint16_t OP_SET_GLOBAL_VAR = 0x80C6;
constexpr int kReactionGood = 49;
constexpr int kReactionNeutral = 50;
constexpr int kReactionBad = 51;
constexpr int kBackground = 2;

struct Text {
    int number;
    const char* audio;
    const char* text;
};

// Numbers must be unique within a table: the lookup stops at the first match, while the message
// file gets every row. Two words with one answer need two pairs, as with "sale" (1003, 1103) and
// "sell" (1004, 1104), because the answer is found from the keyword's own number.
const Text kTexts[] = {
    {DIALOG_GREETING, DIALOG_SPEECH, "Welcome to the post, stranger. I keep the peace here, and I sell what I can spare."},
    {DIALOG_ASK_WARES, "", "What do you have for sale?"},
    {DIALOG_ASK_TONIC, "", "Tell me about that tonic."},
    {DIALOG_GOODBYE, "", "Goodbye."},
    {DIALOG_WARES, "", "Have a look. Money talks, and so do good goods."},
    {DIALOG_DONE, "", "That is all."},
    {DIALOG_TONIC, "", "Bitter stuff, but it keeps you on your feet. The price depends on your haggling."},
    {DIALOG_THANKS, "", "Thanks."},
    {DIALOG_NAME_ANSWER, "", "That is me. I have kept this post for ten years."},
    {DIALOG_DEFAULT_ANSWER, "", "I know nothing about that."},
    {1000, "", DIALOG_KEYWORD},
    {DIALOG_KEYWORD_ANSWER, "", "Brewed in the hills from roots. A swallow heals a scratch."},
    // The words of the guard's own lines a newcomer asks about; each answer is its keyword's number + 100.
    {1001, "", "post"},
    {1101, "", "This post watches the road north. Travellers stop here for water and news."},
    {1002, "", "peace"},
    {1102, "", "Raiders come down from the hills now and then. I see them off."},
    {1003, "", "sale"},
    {1103, "", "A tonic, mostly. Ask to see my wares and we can haggle."},
    {1004, "", "sell"},
    {1104, "", "A tonic, mostly. Ask to see my wares and we can haggle."},
    {1005, "", "spare"},
    {1105, "", "Not much. What the hills give and the raiders leave."},
    {1006, "", "raider"},
    {1106, "", "They hide in the hills and prey on the road. Keep your weapon close."},
    {1007, "", "raiders"},
    {1107, "", "They hide in the hills and prey on the road. Keep your weapon close."},
    {1008, "", "house"},
    {1108, "", "The founder built that house. Nobody has lived in it since he went away."},
    {1009, "", "chest"},
    {1109, "", "The chest by the house was the founder's. What is left in it, I cannot say."},
    {1010, "", "founder"},
    {1110, "", "He founded this town and took the old road north. He never came back."},
    {1011, "", "road"},
    {1111, "", "The old road runs north into the hills. Travel it armed."},
};

// The tower keeper's lines. She knows the tower, the lift and the mill around her, the guard who will not
// answer questions on the start map, and the flare on her floor.
const Text kKeeperTexts[] = {
    {KEEPER_GREETING, "", "Mind the stairs, traveller. I keep this tower and its lift. Ask me about anything you see."},
    {KEEPER_ASK_TOWER, "", "What is this tower?"},
    {KEEPER_GOODBYE, "", "Goodbye."},
    {KEEPER_TOWER, "", "It watched the road in the old days. Now it keeps the mill's grain dry, and the lift still runs to the top."},
    {KEEPER_THANKS, "", "Thank you."},
    {DIALOG_NAME_ANSWER, "", "I am the keeper. I have tended this tower since I was a girl."},
    {DIALOG_DEFAULT_ANSWER, "", "I cannot help you there. Ask me about the tower, the lift, the mill or the guard."},
    {1000, "", KEEPER_KEYWORD},
    {KEEPER_KEYWORD_ANSWER, "", "Step into the cabin and pick a floor. The old winch still pulls it up."},
    {1001, "", "tower"},
    {1101, "", "Three floors of stone. From the top one you see the whole valley."},
    {1002, "", "mill"},
    {1102, "", "The mill stands below the tower. Its wheel has not turned since the river moved."},
    {1003, "", "guard"},
    {1103, "", "He keeps the post by the founder's house. He will trade with you, but he answers no questions there."},
    {1004, "", "flare"},
    {1104, "", "I keep a flare on the floor here for dark nights. Take it and strike it, and the dark gives way."},
    {1005, "", "flares"},
    {1105, "", "I keep a flare on the floor here for dark nights. Take it and strike it, and the dark gives way."},
    {1006, "", "founder"},
    {1106, "", "He built the house by the post and took the old road north. He never came back."},
};

// The four values go on the stack in the order list, message, target, reaction. A procedure of 0
// or less means the option has none to run: a string is pushed in its place, so the opcode still
// finds four values.
void option(ScriptAsm& a, int number, int procedure, int reaction, int list = DIALOG_GUARD_LIST)
{
    a.pushInt(list);
    a.pushInt(number);
    if (procedure > 0) {
        a.pushInt(procedure);
    } else {
        a.pushString("");
    }
    a.pushInt(reaction);
    a.op(OP_GSAY_OPTION);
}

// Emits OP_GSAY_START itself, so a reply's options must come after this call. The default list is
// the guard's; keeper code has to pass KEEPER_LIST each time, since both lists use number 100 and
// leaving it out would pick the guard's greeting.
void reply(ScriptAsm& a, int number, int list = DIALOG_GUARD_LIST)
{
    a.op(OP_GSAY_START);
    a.pushInt(list);
    a.pushInt(number);
    a.op(OP_GSAY_REPLY);
}

// The three hooks share wares and tonic by reference, so they may run only while this function
// does. The declare hook has to run first: until then both numbers are 0, and option would push a
// string in place of the procedure.
std::vector<uint8_t> guard_talking()
{
    int wares = 0;
    int tonic = 0;
    GuardTalk talk;
    talk.declare = [&](ScriptAsm& a) {
        wares = a.procedure("wares");
        tonic = a.procedure("tonic");
    };
    // start_gdialog(0, self, neutral, the elder, the post); the greeting with three options; the end.
    talk.talk = [&](ScriptAsm& a) {
        // The tonic for sale: made for the guard's first conversation.
        ScriptAsm::Label make = a.label();
        ScriptAsm::Label have = a.label();
        // The address of make lies under the result of the carrying test until OP_IF uses them.
        // With a tonic in hand the script goes on to the jump to have; without one it lands on
        // make.
        a.pushLabel(make);
        a.op(OP_SELF_OBJ);
        a.pushInt(WORLD_TONIC_PID);
        a.op(OP_OBJ_IS_CARRYING_OBJ_PID);
        a.op(OP_IF);
        a.jump(have);
        a.bind(make);
        // This self object stays on the stack while OP_CREATE_OBJECT_SID uses the four values
        // above it, then serves with the new tonic as the arguments of OP_ADD_OBJ_TO_INVEN.
        a.op(OP_SELF_OBJ);
        a.pushInt(WORLD_TONIC_PID);
        a.pushInt(0);
        a.pushInt(0);
        a.pushInt(-1);
        a.op(OP_CREATE_OBJECT_SID);
        a.op(OP_ADD_OBJ_TO_INVEN);
        // The guard is glad of a visitor: met (local 2), reaction 60 (local 0).
        for (int var : {2, 0}) {
            // Written in the tonic branch only, so a talk that finds him already carrying one
            // leaves his reaction as it stands.
            a.pushInt(var);
            a.pushInt(var == 2 ? 1 : 60);
            a.op(OP_SET_LOCAL_VAR);
        }
        // Both paths meet here, so the quest variable is set and the dialogue opened whichever way
        // the tonic test went.
        a.bind(have);
        // Talking to him is the town's quest of that name done.
        a.pushInt(DIALOG_GUARD_QUEST_VAR);
        a.pushInt(2);
        a.op(OP_SET_GLOBAL_VAR);
        a.pushInt(0);
        a.op(OP_SELF_OBJ);
        a.pushInt(DIALOG_GUARD_MOOD);
        a.pushInt(DIALOG_GUARD_HEAD);
        a.pushInt(kBackground);
        a.op(OP_START_GDIALOG);
        reply(a, DIALOG_GREETING);
        option(a, DIALOG_ASK_WARES, wares, kReactionNeutral);
        option(a, DIALOG_ASK_TONIC, tonic, kReactionGood);
        option(a, DIALOG_GOODBYE, 0, kReactionBad);
        // Closes the greeting and its options. The wares and tonic procedures emit neither
        // OP_GSAY_END nor OP_END_DIALOGUE; that is left to the talk that opened the dialogue.
        a.op(OP_GSAY_END);
        a.op(OP_END_DIALOGUE);
    };
    // The wares: a reply with one option, and the barter screen at once.
    talk.procedures = [&](ScriptAsm& a) {
        a.beginProc(wares);
        reply(a, DIALOG_WARES);
        option(a, DIALOG_DONE, 0, kReactionNeutral);
        a.pushInt(0);
        a.op(OP_GDIALOG_BARTER);
        a.ret();
        a.beginProc(tonic);
        reply(a, DIALOG_TONIC);
        option(a, DIALOG_THANKS, 0, kReactionNeutral);
        a.ret();
    };
    return sample_world_guard_program(talk);
}

// The keeper talks without a head, against the sky and the ridge: the greeting with its two options; the
// tower's reply with its one.
std::vector<uint8_t> keeper_talking()
{
    ScriptAsm a;
    // A procedure the script lacks (looking at her) runs the first one: an empty one of its own.
    int rest = a.procedure("keeper_rest");
    int talk = a.procedure("talk_p_proc");
    // All numbers are handed out before any code is emitted, since talk pushes the number of tower
    // ahead of tower's own body.
    int tower = a.procedure("tower");
    a.beginInit();
    a.op(OP_STOP_PROG);
    a.beginProc(0);
    a.ret();
    a.beginProc(rest);
    a.ret();
    a.beginProc(talk);
    a.pushInt(0);
    a.op(OP_SELF_OBJ);
    a.pushInt(DIALOG_GUARD_MOOD);
    a.pushInt(-1);
    a.pushInt(1);
    a.op(OP_START_GDIALOG);
    reply(a, KEEPER_GREETING, KEEPER_LIST);
    option(a, KEEPER_ASK_TOWER, tower, kReactionNeutral, KEEPER_LIST);
    option(a, KEEPER_GOODBYE, 0, kReactionNeutral, KEEPER_LIST);
    a.op(OP_GSAY_END);
    a.op(OP_END_DIALOGUE);
    a.ret();
    a.beginProc(tower);
    reply(a, KEEPER_TOWER, KEEPER_LIST);
    option(a, KEEPER_THANKS, 0, kReactionNeutral, KEEPER_LIST);
    a.ret();
    return a.build();
}

std::string texts_message(const Text* texts, size_t count)
{
    std::vector<MessageEntry> entries;
    for (size_t i = 0; i < count; i++) {
        entries.push_back({std::to_string(texts[i].number), texts[i].audio, texts[i].text});
    }
    return message_text(entries);
}

std::vector<uint8_t> bytes_of(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

// Returns null for a number the table lacks, so check before building a string from the result.
// Keywords can be looked up too: 1004 gives "sell" and 1104 its answer.
const char* dialog_guard_text(int number)
{
    for (const Text& t : kTexts) {
        if (t.number == number) {
            return t.text;
        }
    }
    return nullptr;
}

// The same numbers mean other texts here: 1000 gives "lift", where the guard's table has "tonic".
const char* dialog_keeper_text(int number)
{
    for (const Text& t : kKeeperTexts) {
        if (t.number == number) {
            return t.text;
        }
    }
    return nullptr;
}

std::vector<WorldFile> dialog_sample_files()
{
    std::vector<WorldFile> files;
    // The guard and the keeper keep their reactions to the player in local variables 0 to 3.
    std::string list = script_list_text(
        {script_list_line("town", 0, true), script_list_line("guard", 4), script_list_line("chest"),
         script_list_line("ending"), script_list_line("lift"), script_list_line("keeper", 4),
         script_list_line("tower", 0, true)});
    files.push_back({false, "scripts/scripts.lst", bytes_of(list)});
    files.push_back({false, "scripts/guard.int", guard_talking()});
    files.push_back({false, "text/english/dialog/guard.msg", bytes_of(texts_message(kTexts, std::size(kTexts)))});
    files.push_back({false, "scripts/keeper.int", keeper_talking()});
    files.push_back(
        {false, "text/english/dialog/keeper.msg", bytes_of(texts_message(kKeeperTexts, std::size(kKeeperTexts)))});

    // The guard barters (flag 0x02 of its critter flags) and shows the elder's head.
    for (const WorldSampleFile& file : world_sample_files()) {
        // The sample's paths use backslashes, while the files made here use forward slashes. The
        // size test covers the highest index written, 47; a shorter prototype is passed over, and
        // the result then holds no guard.pro.
        if (file.path == "proto\\critters\\guard.pro" && file.bytes.size() >= 48) {
            std::vector<uint8_t> bytes = file.bytes;
            bytes[32] = 0x08;
            bytes[33] = bytes[34] = bytes[35] = 0;
            // The OR keeps the other flags of this byte: 0x20 would become 0x22.
            bytes[47] |= 0x02;
            files.push_back({false, "proto/critters/guard.pro", bytes});
        }
    }

    return files;
}

} // namespace drovane::test
