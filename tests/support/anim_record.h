// Reads back the steps registered in the animation sequencer as short words, so tests can compare a
// sequence with the one an action should build.
#pragma once

#include <string>
#include <vector>

namespace drovane {
struct Object;
}

namespace drovane::test {

// The steps of the running sequence that names the object (as a step's object or first argument), one
// word each: "walk<ap>" or "run<ap>", "straight<tile>", "anim<code>", "hide<code>", "turn", "call" or
// "must" (calls), "sfx" (a sound that was found), "nosfx" (one that was not), "takeout", "fid", "show",
// "erase" (must-erase), "ping", or "kind<n>"; empty when none runs.
std::vector<std::string> sequence_words(Object* object);

// The steps of the sequence in a slot (the open one included), whatever its state.
std::vector<std::string> slot_words(int slot);

// The same for every running sequence, in slot order.
std::vector<std::vector<std::string>> all_sequence_words();

} // namespace drovane::test
