// Writers for the game scripts' files.
#include "support/script_writer.h"

namespace drovane::test {

namespace {

// Turns script records, saved state, timer payloads and script list lines into the bytes or text
// of their files. Numbers pass through this one writer, high byte first, so 0x01000002 becomes 01
// 00 00 02 and -1 becomes four FF bytes. Records are gathered into extents of 16 and extents into
// lists by script_block_bytes; the remaining writers stand alone.
void be32(std::vector<uint8_t>& out, int value)
{
    uint32_t v = static_cast<uint32_t>(value);
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

} // namespace

void append_script_record(std::vector<uint8_t>& out, const ScriptRec& rec)
{
    // The shift is done unsigned so that a sid with its top bit set gives a type from 128 to 255,
    // not a negative one.
    int type = static_cast<int>(static_cast<uint32_t>(rec.sid) >> 24);
    be32(out, rec.sid);
    be32(out, rec.reserved1);
    // The extra words sit between the second word and the common 14: type 1 writes 2 + 2 + 14 = 18
    // words, type 2 writes 17, other types 16.
    if (type == 1 || type == 2) {
        be32(out, rec.builtTile);
    }
    if (type == 1) {
        be32(out, rec.radius);
    }
    // The literal 0 fills a word that ScriptRec has no field for; dropping it would shift every
    // later word.
    for (int word : {rec.flags, rec.index, 0, rec.ownerId, rec.localVarsOffset, rec.localVarsCount, rec.returnValue,
             rec.action, rec.fixedParam, rec.actionNum, rec.overrides, rec.reserved18, rec.howMuch,
             rec.runInfoFlags}) {
        be32(out, word);
    }
}

std::vector<uint8_t> script_block_bytes(const std::vector<ScriptRec> (&lists)[5])
{
    std::vector<uint8_t> out;
    // Clearing the fields that default to -1 makes a blank record 16 zero words.
    ScriptRec blank;
    blank.builtTile = 0;
    blank.radius = 0;
    blank.index = 0;
    blank.ownerId = 0;
    blank.localVarsOffset = 0;
    blank.actionNum = 0;
    for (const std::vector<ScriptRec>& list : lists) {
        be32(out, static_cast<int>(list.size()));
        // A list of 18 makes two extents: one with 16 used slots, then one with 2 used and 14
        // blank. An empty list writes its count alone.
        for (size_t first = 0; first < list.size(); first += 16) {
            size_t used = list.size() - first < 16 ? list.size() - first : 16;
            for (size_t i = 0; i < 16; i++) {
                append_script_record(out, i < used ? list[first + i] : blank);
            }
            // Two words close each extent: its used slots, then a zero.
            be32(out, static_cast<int>(used));
            be32(out, 0);
        }
    }
    return out;
}

std::vector<uint8_t> empty_script_block()
{
    // Five counts of four bytes make 20.
    return std::vector<uint8_t>(20, 0);
}

std::vector<uint8_t> script_state_bytes(const std::vector<int>& globals, uint8_t warning)
{
    std::vector<uint8_t> out;
    for (int value : globals) {
        be32(out, value);
    }
    out.push_back(warning);
    return out;
}

std::vector<uint8_t> script_timer_bytes(int sid, int fixedParam)
{
    std::vector<uint8_t> out;
    be32(out, sid);
    be32(out, fixedParam);
    return out;
}

std::string script_list_line(const std::string& name, int localVars, bool mapInit, bool mapExit)
{
    std::string line = name + ".int";
    // Name "guard" with 3 variables and map_init gives "guard.int # map_init local_vars=3"; with
    // nothing to tell, the "#" is left out too.
    if (localVars > 0 || mapInit || mapExit) {
        line += " #";
        if (mapInit) {
            line += " map_init";
        }
        if (mapExit) {
            line += " map_exit";
        }
        if (localVars > 0) {
            line += " local_vars=" + std::to_string(localVars);
        }
    }
    return line;
}

std::string script_list_text(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

} // namespace drovane::test
