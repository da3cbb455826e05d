/*
 * Builds prototype data in memory and writes it through DbFixture::patch. proto_bytes() lays a
 * ProtoFile out word by word, the pid's top byte choosing the layout, and write_proto() uses the
 * same byte to choose the folder. The list and message writers produce the text files that go with
 * them, all indexed by type in the order of proto_folders.
 */
#include "support/proto_writer.h"

#include "support/bytes.h"
#include "support/message_writer.h"

namespace drovane::test {

const char* const proto_folders[6] = { "items", "critters", "scenery", "walls", "tiles", "misc" };

// An item type outside 0 to 6 gives 0, so subtype_words() then returns an empty list.
int item_subtype_word_count(int item_type)
{
    static const int words[7] = { 18, 2, 17, 16, 6, 3, 1 };
    return item_type >= 0 && item_type < 7 ? words[item_type] : 0;
}

// Consecutive values make a swapped or shifted word visible: type 5 from 1000 gives 1000, 1001,
// 1002.
std::vector<int> subtype_words(int item_type, int first)
{
    std::vector<int> out;
    for (int i = 0; i < item_subtype_word_count(item_type); i++)
        out.push_back(first + i);
    return out;
}

ProtoFile item_proto(int pid, int item_type)
{
    ProtoFile proto;
    proto.pid = pid;
    proto.item_type = item_type;
    proto.subtype = subtype_words(item_type);
    return proto;
}

// Vectors are written at whatever length they have, so a test can make a short or long file by
// resizing them. With the default block a critter takes 3 + 5 + 3 + 92 words, 412 bytes.
std::vector<uint8_t> proto_bytes(const ProtoFile& p)
{
    std::vector<uint8_t> out;
    put_be32(out, p.pid);
    put_be32(out, p.message_id);
    put_be32(out, p.fid);
    int type = (p.pid >> 24) & 0xFF;
    // Types 0 to 3 share these five words; the others go straight from the fid to their tail.
    if (type <= 3) {
        put_be32(out, p.light_distance);
        put_be32(out, p.light_intensity);
        put_be32(out, p.flags);
        put_be32(out, p.ext_flags);
        put_be32(out, p.sid);
    }
    switch (type) {
    case 0:
        put_be32(out, p.item_type);
        put_be32(out, p.material);
        put_be32(out, p.size);
        put_be32(out, p.weight);
        put_be32(out, p.cost);
        put_be32(out, p.inventory_fid);
        out.push_back(static_cast<uint8_t>(p.sound_id));
        for (int word : p.subtype)
            put_be32(out, word);
        // Only item type 3 has this extra byte, after its subtype words.
        if (p.item_type == 3)
            out.push_back(static_cast<uint8_t>(p.weapon_sound));
        break;
    case 1:
        put_be32(out, p.head_fid);
        put_be32(out, p.ai_packet);
        put_be32(out, p.team);
        for (int word : p.critter_block)
            put_be32(out, word);
        break;
    case 2:
        put_be32(out, p.scenery_type);
        put_be32(out, p.material);
        out.push_back(static_cast<uint8_t>(p.sound_id));
        for (int word : p.scenery_data)
            put_be32(out, word);
        break;
    case 3:
        put_be32(out, p.material);
        break;
    default:
        for (int word : p.tail)
            put_be32(out, word);
        break;
    }
    return out;
}

// The names "a" and "b" without a final newline give "a", a line break and "b"; an empty list
// gives empty text either way.
std::string proto_list_text(const std::vector<std::string>& names, bool final_newline)
{
    std::string text;
    for (size_t i = 0; i < names.size(); i++) {
        text += names[i];
        if (i + 1 < names.size() || final_newline)
            text += "\n";
    }
    return text;
}

// Stops at the first failed write, leaving the earlier lists in place.
bool write_proto_lists(const DbFixture& db, const std::vector<std::string> lists[6], bool final_newline)
{
    for (int type = 0; type < 6; type++) {
        std::string folder = proto_folders[type];
        if (!db.patch("proto/" + folder + "/" + folder + ".lst", proto_list_text(lists[type], final_newline)))
            return false;
    }
    return true;
}

bool write_proto(const DbFixture& db, const std::string& name, const ProtoFile& proto)
{
    int type = (proto.pid >> 24) & 0xFF;
    // A type above 5 has no folder, so the file goes under "items" and the array is not read past
    // its end.
    std::string folder = type < 6 ? proto_folders[type] : "items";
    return db.patch("proto/" + folder + "/" + name, proto_bytes(proto));
}

std::string proto_main_message_text(const std::string& none, const std::string& word)
{
    std::vector<MessageEntry> main = { { "10", "", none } };
    // Both ends are included, so 100 to 107 gives eight entries.
    const int ranges[][2] = { { 100, 107 }, { 150, 156 }, { 200, 205 }, { 250, 256 }, { 300, 313 }, { 350, 351 },
        { 400, 402 } };
    for (const auto& range : ranges) {
        for (int n = range[0]; n <= range[1]; n++)
            main.push_back({ std::to_string(n), "", word + " " + std::to_string(n) });
    }
    return message_text(main);
}

std::string proto_message_name(int type)
{
    return std::string("pro_") + std::string(proto_folders[type]).substr(0, 4) + ".msg";
}

std::string proto_type_message_text(const std::vector<std::pair<int, std::string>>& texts)
{
    std::vector<MessageEntry> entries;
    for (const auto& [num, text] : texts)
        entries.push_back({ std::to_string(num), "", text });
    return message_text(entries);
}

// type_texts must hold six lists, one per type; an empty one still writes its file.
bool write_proto_messages(const DbFixture& db, const std::string& language,
    const std::vector<std::pair<int, std::string>> type_texts[6])
{
    if (!db.patch("text/" + language + "/game/proto.msg", proto_main_message_text("none", "text")))
        return false;
    for (int type = 0; type < 6; type++) {
        if (!db.patch("text/" + language + "/game/" + proto_message_name(type), proto_type_message_text(type_texts[type])))
            return false;
    }
    return true;
}

} // namespace drovane::test
