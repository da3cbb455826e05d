// Builds prototype files (".pro") of every type and item subtype, the six prototype lists and the
// prototype message files that proto_init reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/db_fixture.h"

namespace drovane::test {

// Every word a prototype file can hold; the pid's type chooses which are written.
struct ProtoFile {
    int pid = 0;
    int message_id = 100;
    int fid = 0;
    int light_distance = 0;
    int light_intensity = 0;
    int flags = 0;
    int ext_flags = 0;
    int sid = -1;
    // Items.
    int item_type = 5;
    int material = 0;
    int size = 1;
    int weight = 2;
    int cost = 3;
    int inventory_fid = -1;
    int sound_id = 'a';
    std::vector<int> subtype; // as many words as the item type takes
    int weapon_sound = 'w';
    // Critters: head fid, AI packet, team and the 92-word critter block.
    int head_fid = -1;
    int ai_packet = 0;
    int team = 0;
    std::vector<int> critter_block = std::vector<int>(92, 0);
    // Scenery: the subtype, its material and sound; data words as the subtype takes.
    int scenery_type = 0;
    std::vector<int> scenery_data;
    // Tiles and misc: four words.
    std::vector<int> tail = std::vector<int>(4, 0);
};

// Words of item subtype data in the file, by item type (weapon: without its sound byte).
int item_subtype_word_count(int item_type);
// Distinct subtype words starting at `first`.
std::vector<int> subtype_words(int item_type, int first = 1000);
// An item prototype of the item type with distinct subtype words.
ProtoFile item_proto(int pid, int item_type);
std::vector<uint8_t> proto_bytes(const ProtoFile& proto);

// The six type folders: items, critters, scenery, walls, tiles, misc.
extern const char* const proto_folders[6];
// A list file's text: one name a line (`final_newline` false leaves the last line open).
std::string proto_list_text(const std::vector<std::string>& names, bool final_newline = true);
// "proto.msg": 10 reads `none`, every other text proto_init asks for "<word> N".
std::string proto_main_message_text(const std::string& none, const std::string& word);
// The type's message file name ("pro_item.msg" and the like) and its text from {number, text} entries.
std::string proto_message_name(int type);
std::string proto_type_message_text(const std::vector<std::pair<int, std::string>>& texts);
// Writes the six list files (one name a line; `final_newline` false leaves the last line open).
bool write_proto_lists(const DbFixture& db, const std::vector<std::string> lists[6], bool final_newline = true);
// Writes "proto\<folder>\<name>" for the pid's type.
bool write_proto(const DbFixture& db, const std::string& name, const ProtoFile& proto);
// The seven message files under "text\<language>\game\": "proto.msg" with every text it is asked for,
// and the six type files with the given {number, text} entries (names and descriptions).
bool write_proto_messages(const DbFixture& db, const std::string& language,
    const std::vector<std::pair<int, std::string>> type_texts[6]);

} // namespace drovane::test
