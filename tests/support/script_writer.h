// Writers for the game scripts' files: the script block of a map file and the script list "scripts.lst".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drovane::test {

// One script record of a block; the type comes from the sid's top byte.
struct ScriptRec {
    int sid = 0;
    int reserved1 = 0;
    int builtTile = -1; // spatial and timed scripts
    int radius = -1;    // spatial scripts
    int flags = 0;
    int index = 0;
    int ownerId = -1;
    int localVarsOffset = -1;
    int localVarsCount = 0;
    int returnValue = 0;
    int action = 0;
    int fixedParam = 0;
    int actionNum = -1;
    int overrides = 0;
    int reserved18 = 0;
    int howMuch = 0;
    int runInfoFlags = 0;
};

// The record's bytes: 16 words, 17 for a timed script, 18 for a spatial one.
void append_script_record(std::vector<uint8_t>& out, const ScriptRec& rec);
// A block of five lists in type order, each its count and its extents of 16 slots; unused slots are blank
// type-0 records, as the engine writes them.
std::vector<uint8_t> script_block_bytes(const std::vector<ScriptRec> (&lists)[5]);
// An empty block: five zero counts.
std::vector<uint8_t> empty_script_block();

// The scripts' section of a saved game: the game global variables as big-endian words, then the warning byte.
std::vector<uint8_t> script_state_bytes(const std::vector<int>& globals, uint8_t warning);
// A timed script event's payload: the script's identifier and its fixed parameter.
std::vector<uint8_t> script_timer_bytes(int sid, int fixedParam);

// A script list line: "name.int" and, when any are given, "# " with the run information.
std::string script_list_line(const std::string& name, int localVars = 0, bool mapInit = false,
    bool mapExit = false);
// Joins lines with "\n".
std::string script_list_text(const std::vector<std::string>& lines);

} // namespace drovane::test
