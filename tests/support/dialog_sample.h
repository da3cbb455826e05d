// The conversations of the sample data set: the guard's, with its script and talk procedure, its message file
// with the replies, options and ask-about answers, its prototype marked as one that barters, and the map with a
// tonic in the guard's inventory; and the tower keeper's. Tests and the sample-data program share these files
// and numbers.
#pragma once

#include <vector>

#include "support/sample_world.h"

namespace drovane::test {

// The guard's message list: its script is line 1 of the script list.
constexpr int DIALOG_GUARD_LIST = 2;
// The talking head "elder" (heads list line 0) and the picture behind it (background list line 2).
constexpr int DIALOG_GUARD_HEAD = 0;
constexpr int DIALOG_GUARD_MOOD = 4;
// Replies and options of the conversation.
constexpr int DIALOG_GREETING = 100;   // the first reply, spoken: speech "greet"
constexpr int DIALOG_ASK_WARES = 101;  // option 1: opens the barter screen
constexpr int DIALOG_ASK_TONIC = 102;  // option 2 (a good reaction)
constexpr int DIALOG_GOODBYE = 103;    // option 3: ends the conversation (a bad reaction)
constexpr int DIALOG_WARES = 104;      // the reply to option 1
constexpr int DIALOG_DONE = 105;       // its one option
constexpr int DIALOG_TONIC = 106;      // the reply to option 2
constexpr int DIALOG_THANKS = 107;     // its one option
// Ask-about: the guard knows "tonic" (message 1000, answered by 1100) and the words of his own lines (1001 on,
// answered by 1101 on); its name gets 970, anything else 980.
constexpr const char* DIALOG_KEYWORD = "tonic";
constexpr int DIALOG_KEYWORD_ANSWER = 1100;
constexpr int DIALOG_NAME_ANSWER = 970;
constexpr int DIALOG_DEFAULT_ANSWER = 980;
constexpr const char* DIALOG_SPEECH = "greet";
// The global variable of the sample town's quest "Talk to the guard." (the wrist computer's second line of the
// town): the guard's talk sets it to 2, done.
constexpr int DIALOG_GUARD_QUEST_VAR = 8;

// The tower's keeper (support/sample_tower.h places her): script list line KEEPER_SCRIPT, "keeper.int", with
// the four local variables of a critter's reaction, her name "Keeper" by that line, and her messages
// "text/english/dialog/keeper.msg". She talks without a head: a greeting with two options (the tower, whose
// reply has one option, and goodbye). The start map is one where nobody answers questions; on the tower she
// does: her keywords from message 1000 (the first "lift"), answered 100 higher, her name and a default answer.
constexpr int KEEPER_SCRIPT = 5;
constexpr int KEEPER_LIST = KEEPER_SCRIPT + 1;
constexpr const char* KEEPER_NAME = "Keeper";
constexpr int KEEPER_GREETING = 100;
constexpr int KEEPER_ASK_TOWER = 101;
constexpr int KEEPER_GOODBYE = 102;
constexpr int KEEPER_TOWER = 103;
constexpr int KEEPER_THANKS = 104;
constexpr const char* KEEPER_KEYWORD = "lift";
constexpr int KEEPER_KEYWORD_ANSWER = 1100;

// The texts of the guard's messages and of the keeper's, by number.
const char* dialog_guard_text(int number);
const char* dialog_keeper_text(int number);
// "scripts/scripts.lst" giving the guard the four local variables of a critter's reaction, "scripts/guard.int"
// with the conversation (its first one gives the guard a tonic to sell), "text/english/dialog/guard.msg" and
// "proto/critters/guard.pro" with the barter flag and the elder's head; and the keeper's script and messages.
std::vector<WorldFile> dialog_sample_files();

} // namespace drovane::test
